#include "Components/EJSDynHelpHandler.h"

namespace TE {
namespace Glowen {

CEJSDynHelpHandler::CEJSDynHelpHandler(CEJSACItemsGetter *model, SDK::IApplication *app)
    : CTopicHelpHandler(app, Row(), JavaScript::MemberTypesOf(model))
{}

JavaScript::STopicHelpRow CEJSDynHelpHandler::Row()
{
    JavaScript::STopicHelpRow row = JavaScript::FrameworkHelpRow(
        L"CEJSDynHelpHandler", L"Plugins/GlowenData/ejshelp.xml", L" : Glowen");
    // "Ember.Object.create": the first topic of these words serves every context.
    row.firstTopicWords = {L"create", L"extend"};
    return row;
}

} // namespace Glowen
} // namespace TE
