#pragma once
// The Facetry plug-in's component: the JavaScript kit's, made from Facetry's row, with
// its own Plugins Manager row and document manager over the kit's.

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Facetry {

// The plug-in's row.
PluginLib::SJsPluginTraits FacetryTraits();

class CATSActivateHandler : public PluginLib::CJsActivateHandler
{
public:
    using CJsActivateHandler::CJsActivateHandler;
};

class CATSDocumentManager : public PluginLib::CJsDocumentManager
{
public:
    using CJsDocumentManager::CJsDocumentManager;
};

class CATSComponent : public PluginLib::CJsComponent
{
public:
    CATSComponent();
};

} // namespace Facetry
} // namespace TE
