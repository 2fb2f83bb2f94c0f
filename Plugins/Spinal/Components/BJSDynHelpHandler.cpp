/*
 * Builds the row that configures the kit's topic handler; Row is static because the constructor
 * needs it before the base object exists.
 */
#include "Components/BJSDynHelpHandler.h"

namespace TE {
namespace Spinal {

CBJSDynHelpHandler::CBJSDynHelpHandler(SDK::IApplication *app)
    : CTopicHelpHandler(app, Row())
{}

JavaScript::STopicHelpRow CBJSDynHelpHandler::Row()
{
    JavaScript::STopicHelpRow row = JavaScript::FrameworkHelpRow(
        L"CBJSDynHelpHandler", L"Plugins/SpinalData/bjshelp.xml", L" : Spinal");
    row.contextNamespace = L"Backbone";
    return row;
}

} // namespace Spinal
} // namespace TE
