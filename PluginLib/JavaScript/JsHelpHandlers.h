#pragma once
// The help handlers of the JavaScript library plug-ins, one class each on the topic
// handler: Selecta two (the library and its UI library), Panora, Facetor and Cometel one.
// Each answers the class name it is activated by.

#include "PluginLib/JavaScript/JsPluginSpec.h"
#include "PluginLib/JavaScript/TopicHelpHandler.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace JavaScript {

class CJQDynHelpHandler : public CTopicHelpHandler
{
public:
    explicit CJQDynHelpHandler(SDK::IApplication *app);
    static STopicHelpRow Row();

protected:
    CJQDynHelpHandler(SDK::IApplication *app, STopicHelpRow row);
};

class CJQUIDynHelpHandler final : public CJQDynHelpHandler
{
public:
    explicit CJQUIDynHelpHandler(SDK::IApplication *app);
    static STopicHelpRow Row();
};

class CVJSDynHelpHandler final : public CTopicHelpHandler
{
public:
    explicit CVJSDynHelpHandler(SDK::IApplication *app);
    static STopicHelpRow Row();
};

class CAJSDynHelpHandler final : public CTopicHelpHandler
{
public:
    explicit CAJSDynHelpHandler(SDK::IApplication *app);
    static STopicHelpRow Row();
};

// Relative locations are pages of the documentation site, the setting
// "Plugins"/"CometelDocsAddress".
class CMJSDynHelpHandler final : public CTopicHelpHandler
{
public:
    explicit CMJSDynHelpHandler(SDK::IApplication *app);
    static STopicHelpRow Row();
};

// A plug-in row's help entry for the handler class: its class name and its maker.
template<typename THandler> PluginLib::SJsHelpRow HelpRow()
{
    return {THandler::Row().className, [](SDK::IApplication *app) -> DynHelp::GuidepostHandlerPtr {
                return boost::make_shared<THandler>(app);
            }};
}

} // namespace JavaScript
} // namespace TE
