#pragma once
// The Kinetra plug-in's component: the JavaScript kit's, made from Kinetra's row, with
// its own Plugins Manager row and document manager over the kit's.

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Kinetra {

// The plug-in's row.
PluginLib::SJsPluginTraits KinetraTraits();

class CRJSActivateHandler : public PluginLib::CJsActivateHandler
{
public:
    using CJsActivateHandler::CJsActivateHandler;
};

class CRJSDocumentManager : public PluginLib::CJsDocumentManager
{
public:
    using CJsDocumentManager::CJsDocumentManager;
};

class CRJSComponent : public PluginLib::CJsComponent
{
public:
    CRJSComponent();
};

} // namespace Kinetra
} // namespace TE
