/*
 * Holds the Angular project type as one row of dialog texts, pictures and command parts. The
 * constructor passes the row to the kit's base, which the header binds to this plug-in's wizard
 * and creator.
 */
#include "Components/Project/ATSProjectType.h"

namespace TE {
namespace Facetry {

PluginLib::SJsProjectRow FacetryProjectRow()
{
    PluginLib::SJsProjectRow row;
    row.typeName = L"Empty Angular Project";
    row.description = L"Empty project based on Angular Framework";
    row.picture = L":/res/angularproject.png";
    row.iconKey = L"facetor";
    row.framework = L"Angular";
    row.headerImage = L"Plugins/FacetryData/ats_head.png";
    row.pageName = L"Type of installation";
    row.pageDescription = L"To set up your project select installation type";
    row.toolName = L"NPM";
    row.testedEntry = L"npm";
    row.globalCaption = L"Install Angular CLI global. Required root/Administrator rights.";
    row.sourceFile = "Components/Project/ATSProjectCreator";
    row.installPackage = L"@angular/cli";
    // The program comes from the package above, so the two change together; with its argument the
    // command begins "ng new".
    row.program = L"ng";
    row.programArguments = {L"new"};
    return row;
}

CATSProjectType::CATSProjectType()
    : CJsProjectTypeOf(FacetryProjectRow())
{}

} // namespace Facetry
} // namespace TE
