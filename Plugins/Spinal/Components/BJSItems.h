#pragma once
// Spinal's completion items: group "BJS", types "Base" and "BJSMember".

#include "JavaScript/JsItems.h"

namespace TE {
namespace Spinal {

class CBJSACItemBase : public PluginLib::CJsItemBase
{
public:
    CBJSACItemBase(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsItemBase(name, icon, app, L"BJS")
    {}
};

class CBJSFunctionItem : public PluginLib::CJsFunctionItem
{
public:
    CBJSFunctionItem(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsFunctionItem(name, icon, app, L"BJS")
    {}
};

} // namespace Spinal
} // namespace TE
