#pragma once
// The Facetry plug-in's component: the JavaScript kit's, made from Facetry's row, with
// its own Plugins Manager row and document manager over the kit's.

#include "Components/ATSACItemsGetter.h"

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Facetry {

class CATSComponent;

// The plug-in's row; with the component, its data is loaded when the document manager
// starts.
PluginLib::SJsPluginTraits FacetryTraits(CATSComponent *component = nullptr);

class CATSActivateHandler : public PluginLib::CJsActivateHandler
{
public:
    using CJsActivateHandler::CJsActivateHandler;
};

// Owns the plug-in's completion data.
class CATSDocumentManager : public PluginLib::CJsDocumentManager
{
public:
    using CJsDocumentManager::CJsDocumentManager;

    CATSACItemsGetter &GetItemsGetter() { return m_items; }

private:
    CATSACItemsGetter m_items;
};

class CATSComponent : public PluginLib::CJsComponent
{
public:
    CATSComponent();

    // The document manager's completion data.
    CATSACItemsGetter &GetItemsGetter();
};

} // namespace Facetry
} // namespace TE
