/*
 * Starts from the kit's framework help row for the topic file, adds HTML to its languages and
 * turns on its directives, then builds the handler from the result.
 */
#include "Components/ATSDynHelpHandler.h"

namespace TE {
namespace Facetry {

CATSDynHelpHandler::CATSDynHelpHandler(SDK::IApplication *app)
    : CTopicHelpHandler(app, Row())
{}

JavaScript::STopicHelpRow CATSDynHelpHandler::Row()
{
    JavaScript::STopicHelpRow row = JavaScript::FrameworkHelpRow(
        L"CATSDynHelpHandler", L"Plugins/FacetryData/atshelp.xml", L" : Facetry");
    row.languages.push_back(L"HTML");
    row.htmlDirectives = true;
    return row;
}

} // namespace Facetry
} // namespace TE
