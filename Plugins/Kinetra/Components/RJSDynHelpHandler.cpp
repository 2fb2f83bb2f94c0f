/*
 * Feeds the kit's topic handler a static row, so the base can be built from it and KinetraTraits
 * can read its class name without an instance.
 */
#include "Components/RJSDynHelpHandler.h"

namespace TE {
namespace Kinetra {

CRJSDynHelpHandler::CRJSDynHelpHandler(CRJSACItemsGetter *model, SDK::IApplication *app)
    : CTopicHelpHandler(app, Row(), JavaScript::MemberTypesOf(model))
{}

JavaScript::STopicHelpRow CRJSDynHelpHandler::Row()
{
    return JavaScript::FrameworkHelpRow(
        L"CRJSDynHelpHandler", L"Plugins/KinetraData/rjshelp.xml", L" : Kinetra");
}

} // namespace Kinetra
} // namespace TE
