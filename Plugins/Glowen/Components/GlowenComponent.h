#pragma once
// The Glowen plug-in's component: the JavaScript kit's, made from Glowen's row, with
// its own Plugins Manager row and document manager over the kit's.

#include "Components/EJSACItemsGetter.h"

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Glowen {

class CEJSComponent;

// The plug-in's row; with the component, its data is loaded when the document manager
// starts.
PluginLib::SJsPluginTraits GlowenTraits(CEJSComponent *component = nullptr);

class CEJSActivateHandler : public PluginLib::CJsActivateHandler
{
public:
    using CJsActivateHandler::CJsActivateHandler;
};

// Owns the plug-in's completion data.
class CEJSDocumentManager : public PluginLib::CJsDocumentManager
{
public:
    using CJsDocumentManager::CJsDocumentManager;

    CEJSACItemsGetter &GetItemsGetter() { return m_items; }

private:
    CEJSACItemsGetter m_items;
};

class CEJSComponent : public PluginLib::CJsComponent
{
public:
    CEJSComponent();

    // The document manager's completion data.
    CEJSACItemsGetter &GetItemsGetter();
};

} // namespace Glowen
} // namespace TE
