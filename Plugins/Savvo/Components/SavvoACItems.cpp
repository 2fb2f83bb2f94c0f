/*
 * Gives Savvo completion items the view they write into and the call form of a method's text.
 */
#include "SavvoACItems.h"

#include "Interface/IApplication.h"
#include "Interface/IViewEdit.h"

namespace TE {
namespace Savvo {

CSavvoACItemBase::CSavvoACItemBase(SDK::IApplication *app,
                                   const QIcon &icon,
                                   const std::wstring &text,
                                   const std::wstring &type,
                                   const std::wstring &wordChars)
    : CWordReplaceACItem(text, icon, L"Savvo", type, wordChars)
    , m_pApp(app)
{}

Editor::IViewEdit *CSavvoACItemBase::TargetEdit()
{
    // The view is looked up on each call and not stored, so an item follows a change of the active
    // view.
    return m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
}

CSavvoObjectFunc::CSavvoObjectFunc(SDK::IApplication *app, const QIcon &icon, const std::wstring &name)
    : CSavvoACItemBase(app, icon, name, L"ObjectFunc")
{
    // The list filters by the name; the text shows the call.
    m_sText = name + L"()";
}

} // namespace Savvo
} // namespace TE
