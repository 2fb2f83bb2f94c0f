#pragma once
// The help handlers of the JavaScript library plug-ins, one class each on the topic
// handler: Selecta two (the library and its UI library), Panora, Facetor and Cometel one.
// Each answers the class name it is activated by.

#include "PluginLib/JavaScript/TopicHelpHandler.h"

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
// "Plugins"/"CometelDocumentation".
class CMJSDynHelpHandler final : public CTopicHelpHandler
{
public:
    explicit CMJSDynHelpHandler(SDK::IApplication *app);
    static STopicHelpRow Row();
};

} // namespace JavaScript
} // namespace TE
