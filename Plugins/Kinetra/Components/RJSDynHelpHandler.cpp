#include "Components/RJSDynHelpHandler.h"

namespace TE {
namespace Kinetra {

namespace {

JavaScript::TMemberType MemberTypes(const CRJSACItemsGetter *model)
{
    if (!model)
        return {};
    return [model](const std::wstring &dotted) { return model->GetMemberType(dotted); };
}

} // namespace

CRJSDynHelpHandler::CRJSDynHelpHandler(CRJSACItemsGetter *model, SDK::IApplication *app)
    : CTopicHelpHandler(app, Row(), MemberTypes(model))
{}

JavaScript::STopicHelpRow CRJSDynHelpHandler::Row()
{
    JavaScript::STopicHelpRow row;
    row.className = L"CRJSDynHelpHandler";
    row.helpFile = L"Plugins/KinetraData/rjshelp.xml";
    row.titleSuffix = L" : Kinetra";
    row.languages = {L"JS", L"TS"};
    row.rule = JavaScript::ETopicRule::Member;
    return row;
}

} // namespace Kinetra
} // namespace TE
