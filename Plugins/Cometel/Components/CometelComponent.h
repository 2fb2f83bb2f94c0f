#pragma once
// The Cometel plug-in's component: the JavaScript kit's, made from Cometel's row, with
// the completion data its handlers share.

#include "Components/MJSACItemsGetter.h"

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Cometel {

class CMJSComponent;

// The plug-in's row; the document rows reach the component's data.
PluginLib::SJsPluginTraits CometelTraits(CMJSComponent *component = nullptr);

class CMJSComponent : public PluginLib::CJsComponent
{
public:
    CMJSComponent();

    CMJSACItemsGetter &GetItemsGetter() { return m_items; }

private:
    CMJSACItemsGetter m_items;
};

} // namespace Cometel
} // namespace TE
