#include "Components/RJSDynHelpHandler.h"

namespace TE {
namespace Kinetra {

CRJSDynHelpHandler::CRJSDynHelpHandler(JavaScript::TMemberType memberType, SDK::IApplication *app)
    : CTopicHelpHandler(app, Row(), std::move(memberType))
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
