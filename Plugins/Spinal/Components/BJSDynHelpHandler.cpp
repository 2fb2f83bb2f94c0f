#include "Components/BJSDynHelpHandler.h"

namespace TE {
namespace Spinal {

CBJSDynHelpHandler::CBJSDynHelpHandler(SDK::IApplication *app)
    : CTopicHelpHandler(app, Row())
{}

JavaScript::STopicHelpRow CBJSDynHelpHandler::Row()
{
    JavaScript::STopicHelpRow row;
    row.className = L"CBJSDynHelpHandler";
    row.helpFile = L"Plugins/SpinalData/bjshelp.xml";
    row.titleSuffix = L" : Spinal";
    row.languages = {L"JS", L"TS"};
    row.rule = JavaScript::ETopicRule::Member;
    row.contextNamespace = L"Backbone";
    return row;
}

} // namespace Spinal
} // namespace TE
