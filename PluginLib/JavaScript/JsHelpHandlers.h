#pragma once
// The help handlers of the JavaScript library plug-ins, one class each on the topic
// handler: Selecta two (the library and its UI library), Panora, Facetor and Cometel one.
// Each answers the class name it is activated by.

#include "PluginLib/JavaScript/JsPluginTraits.h"
#include "PluginLib/JavaScript/TopicHelpHandler.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace JavaScript {

// A handler made from its class's row (THandler::Row()).
template<typename THandler> class CRowHelpHandler : public CTopicHelpHandler
{
public:
    explicit CRowHelpHandler(SDK::IApplication *app)
        : CTopicHelpHandler(app, THandler::Row())
    {}

protected:
    CRowHelpHandler(SDK::IApplication *app, STopicHelpRow row)
        : CTopicHelpHandler(app, std::move(row))
    {}
};

class CJQDynHelpHandler : public CRowHelpHandler<CJQDynHelpHandler>
{
public:
    using CRowHelpHandler::CRowHelpHandler;
    static STopicHelpRow Row();
};

// The UI library's: Selecta's in all but its file, suffix and class name.
class CJQUIDynHelpHandler final : public CJQDynHelpHandler
{
public:
    explicit CJQUIDynHelpHandler(SDK::IApplication *app)
        : CJQDynHelpHandler(app, Row())
    {}
    static STopicHelpRow Row();
};

class CVJSDynHelpHandler final : public CRowHelpHandler<CVJSDynHelpHandler>
{
public:
    using CRowHelpHandler::CRowHelpHandler;
    static STopicHelpRow Row();
};

class CAJSDynHelpHandler final : public CRowHelpHandler<CAJSDynHelpHandler>
{
public:
    using CRowHelpHandler::CRowHelpHandler;
    static STopicHelpRow Row();
};

// Relative locations are pages of the documentation site, the setting
// "Plugins"/"CometelDocsAddress".
class CMJSDynHelpHandler final : public CRowHelpHandler<CMJSDynHelpHandler>
{
public:
    using CRowHelpHandler::CRowHelpHandler;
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
