#pragma once
// The tooltip of a store API name written inside a PHP string: over a resource (or its
// alias) the resource and its alias, over "resource.method" the method's parameters and
// description. Names compare without regard to case.

#include "Interface/IFunctionHelpTTManager.h"

#include <boost/signals2/connection.hpp>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace Shopvale {

class CShopvaleACItemsGetter;
class CShopvaleDocManager;

class CShopvaleTTHandler : public SyntaxParser::IFunctionToolTipHandler
{
public:
    CShopvaleTTHandler(SDK::IApplication *app,
                       SyntaxParser::IGRDocument *document,
                       const CShopvaleACItemsGetter *getter,
                       CShopvaleDocManager *manager);

    bool PrepareByName(const std::wstring &, const std::wstring &) override { return false; }
    // While the plug-in is on, inside a PHP string: the dotted name that ends with the
    // word at the position. True when it names a resource or one of its methods.
    bool Prepare(int column, int line, bool onlyArguments) override;
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &) override { return {}; }
    std::wstring GetText() override { return TextOf(m_sChain); }
    // The prepared position in the active view, and the one character after it.
    Editor::CViewIterator GetStartPos() override;
    Editor::CViewTextRange GetHotRange() override;
    std::wstring GetName() override { return L"CShopvaleTTHandler"; }

    // The tooltip of a dotted name: split at its first dot into resource and method.
    std::wstring TextOf(const std::wstring &chain) const;
    const std::wstring &GetChain() const { return m_sChain; }

private:
    SDK::IApplication *m_pApp;
    SyntaxParser::IGRDocument *m_pDocument;
    const CShopvaleACItemsGetter *m_pGetter;
    CShopvaleDocManager *m_pManager;
    Base::CTextPoint m_pos{0, 0};
    std::wstring m_sChain;
    boost::signals2::scoped_connection m_gone;
};

} // namespace Shopvale
} // namespace TE
