#pragma once
// The Spinal plug-in's component: the JavaScript kit's, made from Spinal's row, with
// its own Plugins Manager row and document manager over the kit's.

#include "Components/BJSACItemsGetter.h"

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Spinal {

class CBJSComponent;

// The plug-in's row; with the component, its data is loaded when the document manager
// starts.
PluginLib::SJsPluginTraits SpinalTraits(CBJSComponent *component = nullptr);

class CBJSActivateHandler : public PluginLib::CJsActivateHandler
{
public:
    using CJsActivateHandler::CJsActivateHandler;
};

// Owns the plug-in's completion data.
class CBJSDocumentManager : public PluginLib::CJsDocumentManager
{
public:
    using CJsDocumentManager::CJsDocumentManager;

    CBJSACItemsGetter &GetItemsGetter() { return m_items; }

private:
    CBJSACItemsGetter m_items;
};

class CBJSComponent : public PluginLib::CJsComponent
{
public:
    CBJSComponent();

    // The document manager's completion data.
    CBJSACItemsGetter &GetItemsGetter();
};

} // namespace Spinal
} // namespace TE
