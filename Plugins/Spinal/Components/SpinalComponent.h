#pragma once
// The Spinal plug-in's component: the JavaScript kit's, made from Spinal's row, with
// its own Plugins Manager row and document manager over the kit's.

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Spinal {

// The plug-in's row.
PluginLib::SJsPluginTraits SpinalTraits();

class CBJSActivateHandler : public PluginLib::CJsActivateHandler
{
public:
    using CJsActivateHandler::CJsActivateHandler;
};

class CBJSDocumentManager : public PluginLib::CJsDocumentManager
{
public:
    using CJsDocumentManager::CJsDocumentManager;
};

class CBJSComponent : public PluginLib::CJsComponent
{
public:
    CBJSComponent();
};

} // namespace Spinal
} // namespace TE
