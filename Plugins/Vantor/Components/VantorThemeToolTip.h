#pragma once
// The function tooltip inside a call of theme(): the signatures of the functions that
// implement the named theme hook in the site (each theme's own, then the default
// "theme_" one), the parameter under the caret in bold.

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IGRPhpTrees.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

// The text between the first quote after the first "theme" and the next quote of either
// kind; empty when one of the three is missing.
std::wstring ExtractThemeHookName(const std::wstring &text);

class CVantorThemeToolTip : public SyntaxParser::IFunctionToolTipHandler
{
public:
    explicit CVantorThemeToolTip(SDK::IApplication *app);
    ~CVantorThemeToolTip() override;

    void Release() override {}
    int IsAlive() override { return 10; }
    bool PrepareByName(const std::wstring &, const std::wstring &) override { return false; }
    bool Prepare(int column, int line, bool onlyArguments) override;
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &) override { return {}; }
    std::wstring GetText() override { return m_sText; }
    Editor::CViewIterator GetStartPos() override;
    Editor::CViewTextRange GetHotRange() override;
    std::wstring GetName() override { return L"CVantorThemeToolTip"; }

    // Whether the innermost call at the position is theme(); keeps its record.
    bool FindThemeCall(int column, int line);
    // -1 outside the call's argument list; else the argument holding the position, or
    // the number of arguments when none does.
    int GetArgumentIndex(const Base::CTextPoint &pos) const;
    // The hook name of the theme() call on the caret's line; empty when none.
    std::wstring GetHookName();
    std::wstring BuildText(int argumentIndex);

    const SyntaxParser::SPhpCallRecord &GetCall() const { return m_call; }

    int m_nValid = 10;
    int m_nValid2 = 10;

private:
    SDK::IApplication *m_pApp;
    SyntaxParser::SPhpCallRecord m_call;
    std::wstring m_sText;
    SyntaxParser::SGRRange m_hot;
};

} // namespace Vantor
} // namespace TE
