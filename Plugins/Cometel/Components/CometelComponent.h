#pragma once
// The Cometel plug-in's component: the JavaScript kit's, made from Cometel's row.

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Cometel {

// The plug-in's row.
PluginLib::SJsPluginTraits CometelTraits();

class CMJSComponent : public PluginLib::CJsComponent
{
public:
    CMJSComponent();
};

} // namespace Cometel
} // namespace TE
