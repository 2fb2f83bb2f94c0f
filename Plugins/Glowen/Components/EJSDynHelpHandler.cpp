#include "Components/EJSDynHelpHandler.h"

namespace TE {
namespace Glowen {

namespace {

JavaScript::TMemberType MemberTypes(const CEJSACItemsGetter *model)
{
    if (!model)
        return {};
    return [model](const std::wstring &dotted) { return model->GetMemberType(dotted); };
}

} // namespace

CEJSDynHelpHandler::CEJSDynHelpHandler(CEJSACItemsGetter *model, SDK::IApplication *app)
    : CTopicHelpHandler(app, Row(), MemberTypes(model))
{}

JavaScript::STopicHelpRow CEJSDynHelpHandler::Row()
{
    JavaScript::STopicHelpRow row;
    row.className = L"CEJSDynHelpHandler";
    row.helpFile = L"Plugins/GlowenData/ejshelp.xml";
    row.titleSuffix = L" : Glowen";
    row.languages = {L"JS", L"TS"};
    row.rule = JavaScript::ETopicRule::Member;
    // "Ember.Object.create": the first topic of these words serves every context.
    row.firstTopicWords = {L"create", L"extend"};
    return row;
}

} // namespace Glowen
} // namespace TE
