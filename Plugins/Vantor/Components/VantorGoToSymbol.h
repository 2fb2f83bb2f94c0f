#pragma once
// Declarations of theme functions for names written in strings: when the declarations
// of a name are looked up while the caret stands in a PHP string, those of "theme_" and
// the name are added (theme('node_teaser') leads to theme_node_teaser).

#include "Interface/ISymbolStore.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

class CVantorGoToSymbol
{
public:
    // Joins the parser's declaration search while the finder lives.
    void Connect(SDK::IApplication *app);
    void OnFindDeclarations(const std::wstring &name,
                            std::vector<SyntaxParser::SSymbolData> &declarations);

private:
    SDK::IApplication *m_pApp = nullptr;
    boost::signals2::scoped_connection m_connection;
};

} // namespace Vantor
} // namespace TE
