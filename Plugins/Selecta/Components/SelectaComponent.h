#pragma once
// The Selecta plug-in's component: the JavaScript kit's, made from Selecta's row.

#include "Components/JQACItemsGetter.h"
#include "Components/JQApiDescriptionKeeper.h"
#include "Components/JQUIACItemsGetter.h"

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Selecta {

class CJQComponent;

// The plug-in's row; its data loaders and completion handlers use the component's data
// holders.
PluginLib::SJsPluginTraits SelectaTraits(CJQComponent *component);

class CJQComponent : public PluginLib::CJsComponent
{
public:
    CJQComponent();

    // The UI add-on's icon, the resource manager's "bootstrap" icon (empty when none is
    // registered), and whether "Bootstrap Plugin" is loaded and on (asked anew each time).
    QIcon GetUIIcon() const { return GetIconOf(L"selectaui"); }
    QIcon GetBootstrapIcon() const { return GetRegisteredIcon(L"bootstrap"); }
    bool IsBootstrapPluginActive() const { return IsPluginActive(L"Bootstrap Plugin"); }

    // The completion data, read once when the document manager starts, in this order:
    // the library's, the descriptions, the UI add-on's.
    CJQACItemsGetter &GetItemsGetter() { return m_items; }
    CJQApiDescriptionKeeper &GetDescriptionKeeper() { return m_descriptions; }
    CJQUIACItemsGetter &GetUIItemsGetter() { return m_ui; }

private:
    CJQACItemsGetter m_items;
    CJQApiDescriptionKeeper m_descriptions;
    CJQUIACItemsGetter m_ui;
};

} // namespace Selecta
} // namespace TE
