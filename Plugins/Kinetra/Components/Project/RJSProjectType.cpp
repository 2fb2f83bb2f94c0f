/*
 * Fills the single row from which the project type, its wizard and its creator all take their
 * texts and the command to run.
 */
#include "Components/Project/RJSProjectType.h"

namespace TE {
namespace Kinetra {

PluginLib::SJsProjectRow KinetraProjectRow()
{
    PluginLib::SJsProjectRow row;
    row.typeName = L"Empty React Project";
    row.description = L"Empty project based on React Library";
    row.picture = L":/res/reactproject.png";
    row.iconKey = L"kinetra";
    row.framework = L"React";
    row.headerImage = L"Plugins/KinetraData/rjs_head.png";
    row.pageName = L"NPX folder";
    row.pageDescription = L"Choose NPX location";
    row.toolName = L"NPX";
    row.testedEntry = L"npx";
    row.sourceFile = "Components/Project/RJSProjectCreator";
    row.program = L"npx";
    // With --yes npx installs the package without asking, so the run does not wait for an answer.
    row.programArguments = {L"--yes", L"create-react-app"};
    return row;
}

CRJSProjectType::CRJSProjectType()
    : CJsProjectTypeOf(KinetraProjectRow())
{}

} // namespace Kinetra
} // namespace TE
