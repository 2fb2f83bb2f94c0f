#pragma once
// The tooltip of a function tag in a Savvo template: the signature of the PHP function
// that implements it ("savvo_function_" and the tag's name) as the project's symbols
// give it, the current parameter in bold, then its description. On the function name
// no parameter is bold; right at its end, the first one.

#include "SavvoSemanticParser.h"

#include "Interface/IFunctionHelpTTManager.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Savvo {

class CSavvoFunctionTTHandler final : public SyntaxParser::IFunctionToolTipHandler
{
public:
    CSavvoFunctionTTHandler(SDK::IApplication *app, const boost::shared_ptr<CSavvoSemanticParser> &semantic);
    ~CSavvoFunctionTTHandler() override;

    bool PrepareByName(const std::wstring &, const std::wstring &) override { return false; }
    // A function tag at the position whose PHP implementation the project holds; with
    // onlyArguments only at the end of its name.
    bool Prepare(int column, int line, bool onlyArguments) override;
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &) override { return {}; }
    std::wstring GetText() override { return m_sText; }
    // The tag's name start (or its name end, reached through the arguments).
    Editor::CViewIterator GetStartPos() override;
    // The caret of the active view.
    Editor::CViewTextRange GetHotRange() override;
    std::wstring GetName() override { return L"CSavvoFunctionTTHandler"; }

    // The signature of the PHP function of that name: the last declaration's; empty
    // when the project declares none. parameter: the one in bold, -1 for none.
    std::wstring BuildText(const std::wstring &function, int parameter) const;
    const SSavvoScope &GetScope() const { return m_scope; }

    int m_nAlive = 10;
    int m_nAlive2 = 10;

private:
    SDK::IApplication *m_pApp;
    boost::shared_ptr<CSavvoSemanticParser> m_pSemantic;
    std::wstring m_sText;
    SSavvoScope m_scope;
    bool m_bAnchored = false;
    Base::CTextPoint m_anchor;
};

} // namespace Savvo
} // namespace TE
