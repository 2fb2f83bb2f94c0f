#pragma once
// Panora's completion items: group "VJS", types "Base" and "VJSMember".

#include "JavaScript/JsItems.h"

namespace TE {
namespace Panora {

class CVJSACItemBase final : public PluginLib::CJsItemBase
{
public:
    CVJSACItemBase(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsItemBase(name, icon, app, L"VJS")
    {}
};

class CVJSFunctionItem final : public PluginLib::CJsFunctionItem
{
public:
    CVJSFunctionItem(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsFunctionItem(name, icon, app, L"VJS")
    {}
};

} // namespace Panora
} // namespace TE
