/*
 * Fills the row that describes the empty project, its wizard page and its installation, and
 * constructs the project type from it.
 */
#include "Components/Project/EJSProjectType.h"

namespace TE {
namespace Glowen {

PluginLib::SJsProjectRow GlowenProjectRow()
{
    PluginLib::SJsProjectRow row;
    row.typeName = L"Empty Glowen Project";
    row.description = L"Empty project based on Glowen Framework";
    row.picture = L":/res/ember_project.png";
    row.iconKey = L"glowen";
    row.framework = L"Glowen";
    row.headerImage = L"Plugins/GlowenData/ejs_head.png";
    row.pageName = L"Type of installation";
    row.pageDescription = L"To set up your project select installation type";
    row.toolName = L"NPM";
    row.testedEntry = L"npm";
    row.globalCaption = L"Install Glowen CLI global. Required root/Administrator rights.";
    row.sourceFile = "Components/Project/EJSProjectCreator";
    // The npm package and the program it brings have different names: ember-cli is installed, then
    // ember runs with the argument new.
    row.installPackage = L"ember-cli";
    row.globalOptionFirst = true;
    row.program = L"ember";
    row.programArguments = {L"new"};
    return row;
}

CEJSProjectType::CEJSProjectType()
    : CJsProjectTypeOf(GlowenProjectRow())
{}

} // namespace Glowen
} // namespace TE
