#pragma once
// The Kinetra plug-in's component: the JavaScript kit's, made from Kinetra's row, with
// its own Plugins Manager row and document manager over the kit's.

#include "Components/RJSACItemsGetter.h"

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Kinetra {

class CRJSComponent;

// The plug-in's row; with the component, its data is loaded when the document manager
// starts.
PluginLib::SJsPluginTraits KinetraTraits(CRJSComponent *component = nullptr);

class CRJSActivateHandler : public PluginLib::CJsActivateHandler
{
public:
    using CJsActivateHandler::CJsActivateHandler;
};

// Owns the plug-in's completion data.
class CRJSDocumentManager : public PluginLib::CJsDocumentManager
{
public:
    using CJsDocumentManager::CJsDocumentManager;

    CRJSACItemsGetter &GetItemsGetter() { return m_items; }

private:
    CRJSACItemsGetter m_items;
};

class CRJSComponent : public PluginLib::CJsComponent
{
public:
    CRJSComponent();

    // The document manager's completion data.
    CRJSACItemsGetter &GetItemsGetter();
};

} // namespace Kinetra
} // namespace TE
