#pragma once
// The Kinetra plug-in's help source: the kit's topic handler over
// "Plugins/KinetraData/rjshelp.xml". React in JavaScript and TypeScript: the member rule, then the
// types the symbol model gives a dotted context without topics.

#include "Components/RJSACItemsGetter.h"

#include "JavaScript/TopicHelpHandler.h"

namespace TE {
namespace Kinetra {

class CRJSDynHelpHandler final : public JavaScript::CTopicHelpHandler
{
public:
    // The symbol model (the document manager's, not owned) gives the types of dotted
    // contexts; without one there is no such lookup.
    CRJSDynHelpHandler(CRJSACItemsGetter *model, SDK::IApplication *app);
    static JavaScript::STopicHelpRow Row();
};

} // namespace Kinetra
} // namespace TE
