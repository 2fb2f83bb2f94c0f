#pragma once
// Selecta's completion items: the kit's JavaScript items in the group "JQ".

#include "PluginLib/JavaScript/JsItems.h"

namespace TE {
namespace Selecta {

// Inserts its text; type "Base".
class CJQACItemBase : public PluginLib::CJsItemBase
{
public:
    CJQACItemBase(const std::wstring &text, const QIcon &icon, SDK::IApplication *app)
        : CJsItemBase(text, icon, app, L"JQ")
    {}
};

// Inserts its text and "()" unless a "(" follows the word; type "JQMember".
class CJQFunctionItem : public PluginLib::CJsFunctionItem
{
public:
    CJQFunctionItem(const std::wstring &text, const QIcon &icon, SDK::IApplication *app)
        : CJsFunctionItem(text, icon, app, L"JQ")
    {}
};

// Inserts its text; the list matches the typed word against the path; type "JQPath".
class CJQPathItem : public PluginLib::CJsPathItem
{
public:
    CJQPathItem(const std::wstring &text,
                const std::wstring &path,
                const QIcon &icon,
                SDK::IApplication *app)
        : CJsPathItem(text, path, icon, app, L"JQ")
    {}
};

// Inserts its text in double quotes unless a quote precedes the word; type "Base".
class CJQStringACItem : public PluginLib::CJsStringItem
{
public:
    CJQStringACItem(const std::wstring &text, const QIcon &icon, SDK::IApplication *app)
        : CJsStringItem(text, icon, app, L"JQ")
    {}
};

} // namespace Selecta
} // namespace TE
