/*
 * Builds Cometel's completion items by passing group and type down the constructors: plain items
 * get the type "Base", function items "MJSMember", both in group "MJS".
 */
#include "Components/MJSItems.h"

namespace TE {
namespace Cometel {

CMJSACItemBase::CMJSACItemBase(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
    : CMJSACItemBase(name, icon, app, L"Base")
{}

CMJSACItemBase::CMJSACItemBase(const std::wstring &name,
                               const QIcon &icon,
                               SDK::IApplication *app,
                               const std::wstring &type)
    : CActiveViewACItem(name, icon, L"MJS", type, app, L"-")
{}

CMJSFunctionItem::CMJSFunctionItem(const std::wstring &name,
                                   const QIcon &icon,
                                   SDK::IApplication *app)
    : CMJSACItemBase(name, icon, app, L"MJSMember")
{
    // Gives the function item its brackets, so that get is written as get().
    SetSuffix(L"()", L'(');
}

} // namespace Cometel
} // namespace TE
