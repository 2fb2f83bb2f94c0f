#pragma once
// The Spinal plug-in's help source: the kit's topic handler over "Plugins/SpinalData/bjshelp.xml".
// Backbone: every dotted context is read in the "Backbone" namespace.

#include "JavaScript/TopicHelpHandler.h"

namespace TE {
namespace Spinal {

class CBJSDynHelpHandler final : public JavaScript::CTopicHelpHandler
{
public:
    explicit CBJSDynHelpHandler(SDK::IApplication *app);
    static JavaScript::STopicHelpRow Row();
};

} // namespace Spinal
} // namespace TE
