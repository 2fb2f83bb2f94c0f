/*
 * Joins the project type's wizard and creator: the wizard gets the creator it runs, the creator
 * gets the wizard and the executor, so Init has to come before a project is made.
 */
#include "MorwenProjectType.h"

namespace TE {
namespace Morwen {

namespace {

PluginLib::SProjectTypeTexts Texts()
{
    PluginLib::SProjectTypeTexts texts;
    texts.name = L"Empty Morwen Project";
    texts.description = L"Empty project based on Morwen Framework";
    texts.imageResource = L":/res/morwen_project.png";
    texts.iconKey = L"morwen";
    return texts;
}

} // namespace

CMorwenProjectType::CMorwenProjectType()
    : CFrameworkProjectType(Texts())
{}

void CMorwenProjectType::Init(SDK::IApplication *app, PluginLib::CTaskExecutor *executor)
{
    CFrameworkProjectType::Init(app, &m_wizard);
    m_wizard.Init(app, &m_creator);
    m_creator.Init(app, &m_wizard, executor);
}

} // namespace Morwen
} // namespace TE
