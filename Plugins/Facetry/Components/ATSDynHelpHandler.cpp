#include "Components/ATSDynHelpHandler.h"

namespace TE {
namespace Facetry {

CATSDynHelpHandler::CATSDynHelpHandler(SDK::IApplication *app)
    : CTopicHelpHandler(app, Row())
{}

JavaScript::STopicHelpRow CATSDynHelpHandler::Row()
{
    JavaScript::STopicHelpRow row;
    row.className = L"CATSDynHelpHandler";
    row.helpFile = L"Plugins/FacetryData/atshelp.xml";
    row.titleSuffix = L" : Facetry";
    row.languages = {L"JS", L"TS"};
    row.rule = JavaScript::ETopicRule::Member;
    row.languages.push_back(L"HTML");
    row.htmlDirectives = true;
    return row;
}

} // namespace Facetry
} // namespace TE
