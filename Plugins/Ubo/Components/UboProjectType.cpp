/*
 * Describes the empty Ubo site project and ties its parts together: Init gives the wizard the
 * creator it runs, and the creator the wizard whose values it reads. Both are members, so these
 * pointers stay valid together.
 */
#include "UboProjectType.h"

namespace TE {
namespace Ubo {

namespace {

PluginLib::SProjectTypeTexts Texts()
{
    PluginLib::SProjectTypeTexts texts;
    texts.name = L"Empty Ubo Site";
    texts.description = L"Empty project based on Ubo Framework";
    texts.imageResource = L":/res/uboproject.bmp";
    texts.iconKey = L"ubo";
    return texts;
}

} // namespace

CUboProjectType::CUboProjectType()
    : CFrameworkProjectType(Texts())
{}

void CUboProjectType::Init(SDK::IApplication *app)
{
    CFrameworkProjectType::Init(app, &m_wizard);
    m_wizard.Init(app, &m_creator);
    m_creator.Init(app, &m_wizard);
}

} // namespace Ubo
} // namespace TE
