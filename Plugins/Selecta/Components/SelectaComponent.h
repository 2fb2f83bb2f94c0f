#pragma once
// The Selecta plug-in's component: the JavaScript kit's, made from Selecta's row.

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Selecta {

// The plug-in's row.
PluginLib::SJsPluginTraits SelectaTraits();

class CJQComponent : public PluginLib::CJsComponent
{
public:
    CJQComponent();

    // The UI add-on's icon, the resource manager's "bootstrap" icon (empty when none is
    // registered), and whether "Bootstrap Plugin" is loaded and on (asked anew each time).
    QIcon GetUIIcon() const { return GetIconOf(L"selectaui"); }
    QIcon GetBootstrapIcon() const { return GetRegisteredIcon(L"bootstrap"); }
    bool IsBootstrapPluginActive() const { return IsPluginActive(L"Bootstrap Plugin"); }
};

} // namespace Selecta
} // namespace TE
