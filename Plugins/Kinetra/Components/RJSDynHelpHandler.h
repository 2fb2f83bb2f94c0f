#pragma once
// The Kinetra plug-in's help source: the kit's topic handler over
// "Plugins/KinetraData/rjshelp.xml". React in JavaScript and TypeScript: the member rule, then the
// types the symbol model gives a dotted context without topics.

#include "JavaScript/TopicHelpHandler.h"

namespace TE {
namespace Kinetra {

class CRJSDynHelpHandler final : public JavaScript::CTopicHelpHandler
{
public:
    // memberType: the type of a dotted name in the plug-in's symbol model.
    CRJSDynHelpHandler(JavaScript::TMemberType memberType, SDK::IApplication *app);
    static JavaScript::STopicHelpRow Row();
};

} // namespace Kinetra
} // namespace TE
