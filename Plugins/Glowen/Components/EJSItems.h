#pragma once
// Glowen's completion items: group "EJS", types "Base" and "EJSMember".

#include "JavaScript/JsItems.h"

namespace TE {
namespace Glowen {

class CEJSACItemBase : public PluginLib::CJsItemBase
{
public:
    CEJSACItemBase(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsItemBase(name, icon, app, L"EJS")
    {}
};

class CEJSFunctionItem : public PluginLib::CJsFunctionItem
{
public:
    CEJSFunctionItem(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsFunctionItem(name, icon, app, L"EJS")
    {}
};

} // namespace Glowen
} // namespace TE
