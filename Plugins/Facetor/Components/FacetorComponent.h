#pragma once
// The Facetor plug-in's component: the JavaScript kit's, made from Facetor's row.

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Facetor {

class CAJSACItemsGetter;
class CAJSApiDescriptionKeeper;

// The plug-in's row.
PluginLib::SJsPluginTraits FacetorTraits();
// The plug-in's data, shared by every document's handlers.
CAJSACItemsGetter &FacetorItems();
CAJSApiDescriptionKeeper &FacetorDescriptions();

class CAJSComponent : public PluginLib::CJsComponent
{
public:
    CAJSComponent();
};

} // namespace Facetor
} // namespace TE
