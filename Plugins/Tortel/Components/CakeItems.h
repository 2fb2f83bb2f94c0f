#pragma once
// The completion item every Tortel handler offers: its name with the plug-in's icon,
// group "Cake", type "Base", written in place of the word at the caret of the active
// view.

#include "PluginLib/Framework/WordReplaceACItem.h"

namespace TE {
namespace Tortel {

class CCakeItemBase : public PluginLib::CActiveViewACItem
{
public:
    CCakeItemBase(const std::wstring &text, const QIcon &icon, SDK::IApplication *app)
        : CActiveViewACItem(text, icon, L"Cake", L"Base", app)
    {}
};

class CCakeItemFactory : public PluginLib::CPluginItemFactory
{
public:
    CCakeItemFactory()
        : CPluginItemFactory(L"Cake", L"Base")
    {}
    SyntaxParser::ACItemPtr CreateItem(const std::wstring &text) const override;
};

} // namespace Tortel
} // namespace TE
