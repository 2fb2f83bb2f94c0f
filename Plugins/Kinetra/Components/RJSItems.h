#pragma once
// Kinetra's completion items: group "RJS", types "Base" and "RJSMember".

#include "JavaScript/JsItems.h"

namespace TE {
namespace Kinetra {

class CRJSACItemBase : public PluginLib::CJsItemBase
{
public:
    CRJSACItemBase(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsItemBase(name, icon, app, L"RJS")
    {}
};

class CRJSFunctionItem : public PluginLib::CJsFunctionItem
{
public:
    CRJSFunctionItem(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsFunctionItem(name, icon, app, L"RJS")
    {}
};

} // namespace Kinetra
} // namespace TE
