#include "TwigACItems.h"

#include "Interface/IApplication.h"

namespace TE {
namespace Twig {

namespace {
const wchar_t kWordChars[] = L"-";
}

CTwigACItemBase::CTwigACItemBase(SDK::IApplication *app, const QIcon &icon, const std::wstring &text,
                                 const std::wstring &type)
    : CActiveViewACItem(text, icon, L"Twig", type, app, kWordChars)
{}

void CTwigFunctionACItem::Complete()
{
    m_bParenFollows = false;
    if (Editor::IViewEdit *edit = TargetEdit()) {
        try {
            m_bParenFollows = CharAfterWord(edit, kWordChars) == QLatin1Char('(');
        } catch (const Base::CException &) {
            return;
        }
    }
    CTwigACItemBase::Complete();
}

} // namespace Twig
} // namespace TE
