#pragma once
// The Glowen plug-in's help source: the kit's topic handler over "Plugins/GlowenData/ejshelp.xml".
// Ember: "create" and "extend" with a context give their first topic; other words the
// member rule, then the types the symbol model gives a dotted context without topics.

#include "JavaScript/TopicHelpHandler.h"

namespace TE {
namespace Glowen {

class CEJSDynHelpHandler final : public JavaScript::CTopicHelpHandler
{
public:
    // memberType: the type of a dotted name in the plug-in's symbol model.
    CEJSDynHelpHandler(JavaScript::TMemberType memberType, SDK::IApplication *app);
    static JavaScript::STopicHelpRow Row();
};

} // namespace Glowen
} // namespace TE
