#include "JavaScript/DeclaredType.h"

#include "ComponentQuery.h"
#include "Interface/IApplication.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IScopes.h"
#include "Interface/IStatesRegistry.h"

namespace TE {
namespace PluginLib {

using namespace SyntaxParser;

namespace {
// The symbol store's table of JavaScript scopes.
constexpr int kJavaScriptTable = 1;
} // namespace

SDeclaredType FindDeclaredType(IGRDocument &document,
                               SDK::IApplication *app,
                               const Base::CTextPoint &pos,
                               const std::wstring &name)
{
    SDeclaredType result;
    ILanguageKeeper *languages = document.GetLanguageKeeper();
    if (!languages)
        return result;
    const std::vector<SEnclosingSymbol> enclosing
        = languages->GetEnclosingSymbols(languages->GetLanguageAt(pos), pos);
    IParserComponent *parser
        = SDK::QueryComponent<IParserComponent>(app, L"IParserComponent").get();
    ISymbolStore *store = parser->GetSymbolStore();
    auto *table = store ? dynamic_cast<IScopeTable *>(store->GetTable(kJavaScriptTable)) : nullptr;
    ILanguageInfo *info = parser->GetLanguageInfo();
    if (!table || !info)
        return result;
    const int variableKind = info->GetDeclaredVariableKind();
    for (const SScopeSymbol &symbol :
         table->GetScopeSymbols(table->GetScope(document, enclosing))) {
        if (static_cast<int>(symbol.GetKind()) == variableKind && symbol.GetName() == name) {
            result.found = true;
            result.typeName = symbol.GetTypeName();
            break;
        }
    }
    return result;
}

} // namespace PluginLib
} // namespace TE
