/*
 * Looks a variable up by name in the scope at a position and hands back its type name, reading a
 * document without a language keeper as "not found".
 */
#include "JavaScript/DeclaredType.h"

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "JavaScript/JsContext.h"

namespace TE {
namespace PluginLib {

SDeclaredType FindDeclaredType(SyntaxParser::IGRDocument &document,
                               SDK::IApplication *app,
                               const Base::CTextPoint &pos,
                               const std::wstring &name)
{
    SDeclaredType result;
    SyntaxParser::ILanguageKeeper *languages = document.GetLanguageKeeper();
    if (!languages)
        return result;
    SyntaxParser::SScopeSymbol symbol;
    // The language is asked for at the position itself, so the lookup follows the part the caret
    // is in.
    result.found
        = FindDeclaredVariable(&document, app, languages->GetLanguageAt(pos), pos, name, symbol);
    if (result.found)
        result.typeName = symbol.GetTypeName();
    return result;
}

} // namespace PluginLib
} // namespace TE
