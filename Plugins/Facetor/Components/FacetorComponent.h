#pragma once
// The Facetor plug-in's component: the JavaScript kit's, made from Facetor's row.

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Facetor {

// The plug-in's row.
PluginLib::SJsPluginTraits FacetorTraits();

class CAJSComponent : public PluginLib::CJsComponent
{
public:
    CAJSComponent();
};

} // namespace Facetor
} // namespace TE
