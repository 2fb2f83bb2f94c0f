#pragma once
// The Glowen plug-in's component: the JavaScript kit's, made from Glowen's row, with
// its own Plugins Manager row and document manager over the kit's.

#include "JavaScript/JsComponent.h"

namespace TE {
namespace Glowen {

// The plug-in's row.
PluginLib::SJsPluginTraits GlowenTraits();

class CEJSActivateHandler : public PluginLib::CJsActivateHandler
{
public:
    using CJsActivateHandler::CJsActivateHandler;
};

class CEJSDocumentManager : public PluginLib::CJsDocumentManager
{
public:
    using CJsDocumentManager::CJsDocumentManager;
};

class CEJSComponent : public PluginLib::CJsComponent
{
public:
    CEJSComponent();
};

} // namespace Glowen
} // namespace TE
