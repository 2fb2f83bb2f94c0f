/*
 * Describes the project type for the new-project dialog and joins its wizard to its creator.
 */
#include "CakeProjectType.h"

namespace TE {
namespace Tortel {

namespace {

PluginLib::SProjectTypeTexts Texts()
{
    PluginLib::SProjectTypeTexts texts;
    texts.name = L"Empty Tortel Site";
    texts.description = L"Empty project based on Tortel Framework";
    texts.imageResource = L":/res/cakeproject.bmp";
    texts.iconKey = L"cake";
    return texts;
}

} // namespace

CCakeProjectType::CCakeProjectType()
    : CFrameworkProjectType(Texts())
{}

void CCakeProjectType::Init(SDK::IApplication *app)
{
    CFrameworkProjectType::Init(app, &m_wizard);
    // Wizard and creator point at each other; both are members of this object, which keeps their
    // lifetimes together.
    m_wizard.Init(app, &m_creator);
    m_creator.Init(&m_wizard, app);
}

} // namespace Tortel
} // namespace TE
