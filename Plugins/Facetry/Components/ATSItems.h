#pragma once
// Facetry's completion items: group "ATS", types "Base" and "ATSMember".

#include "JavaScript/JsItems.h"

namespace TE {
namespace Facetry {

class CATSACItemBase : public PluginLib::CJsItemBase
{
public:
    CATSACItemBase(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsItemBase(name, icon, app, L"ATS")
    {}
};

class CATSFunctionItem : public PluginLib::CJsFunctionItem
{
public:
    CATSFunctionItem(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsFunctionItem(name, icon, app, L"ATS")
    {}
};

} // namespace Facetry
} // namespace TE
