#pragma once
// Cometel's completion items: group "MJS", types "Base" and "MJSMember".

#include "JavaScript/JsItems.h"

namespace TE {
namespace Cometel {

class CMJSACItemBase final : public PluginLib::CJsItemBase
{
public:
    CMJSACItemBase(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsItemBase(name, icon, app, L"MJS")
    {}
};

class CMJSFunctionItem final : public PluginLib::CJsFunctionItem
{
public:
    CMJSFunctionItem(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsFunctionItem(name, icon, app, L"MJS")
    {}
};

} // namespace Cometel
} // namespace TE
