/*
 * Fixes the tool bar extension at 20 pixels and scales small icons from 16, so 1.5 gives 24; other
 * metrics keep the base style's values.
 */
#include "App/App/TEStyle.h"

#include "Interface/IApplication.h"

int CTEStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_ToolBarExtensionExtent)
        return 20;
    if (metric == PM_SmallIconSize) {
        if (TE::SDK::IApplication *app = TE::SDK::GetApplication())
            return int(app->GetScaleFactor() * 16);
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
