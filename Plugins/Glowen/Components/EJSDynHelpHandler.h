#pragma once
// The Glowen plug-in's help source: the kit's topic handler over "Plugins/GlowenData/ejshelp.xml".
// Ember: "create" and "extend" with a context give their first topic; other words the
// member rule, then the types the symbol model gives a dotted context without topics.

#include "Components/EJSACItemsGetter.h"

#include "JavaScript/TopicHelpHandler.h"

namespace TE {
namespace Glowen {

class CEJSDynHelpHandler final : public JavaScript::CTopicHelpHandler
{
public:
    // The symbol model (the document manager's, not owned) gives the types of dotted
    // contexts; without one there is no such lookup.
    CEJSDynHelpHandler(CEJSACItemsGetter *model, SDK::IApplication *app);
    static JavaScript::STopicHelpRow Row();
};

} // namespace Glowen
} // namespace TE
