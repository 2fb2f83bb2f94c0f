#pragma once
// The Panora plug-in's component: the JavaScript kit's, made from Panora's row.

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Panora {

// The plug-in's row.
PluginLib::SJsPluginTraits PanoraTraits();

class CVJSComponent : public PluginLib::CJsComponent
{
public:
    CVJSComponent();
};

} // namespace Panora
} // namespace TE
