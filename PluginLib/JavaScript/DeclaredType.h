#pragma once
// The declared type of a JavaScript variable at a place: the first variable of that name
// among the symbols of the scope there, as the parser lists them.

#include "Lib/buffer/TextPoint.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace PluginLib {

struct SDeclaredType
{
    // A variable of that name is declared in scope.
    bool found = false;
    // Its type's name as the parser read it (possibly dotted, possibly empty).
    std::wstring typeName;
};

// Asks the document for the symbols enclosing the position in the language there, and
// the parser component ("IParserComponent") for the scope they name, its symbols and the
// kind a declared variable has. Throws CCriticalError when the parser component is
// missing.
SDeclaredType FindDeclaredType(SyntaxParser::IGRDocument &document,
                               SDK::IApplication *app,
                               const Base::CTextPoint &pos,
                               const std::wstring &name);

} // namespace PluginLib
} // namespace TE
