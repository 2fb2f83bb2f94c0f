/*
 * Supplies the texts of the project type and ties its wizard and creator together.
 */
#include "CIProjectType.h"

namespace TE {
namespace Flintor {

namespace {

PluginLib::SProjectTypeTexts Texts()
{
    PluginLib::SProjectTypeTexts texts;
    texts.name = L"Empty Flintor Site";
    texts.description = L"Empty project based on Flintor Framework";
    texts.imageResource = L":/res/ciproject.bmp";
    texts.iconKey = L"flintor";
    return texts;
}

} // namespace

CCIProjectType::CCIProjectType()
    : CFrameworkProjectType(Texts())
{}

void CCIProjectType::Init(SDK::IApplication *app)
{
    CFrameworkProjectType::Init(app, &m_wizard);
    // Wizard and creator each keep a pointer to the other, so both must live as long as either is
    // used; as members of one object they do.
    m_wizard.Init(app, &m_creator);
    m_creator.Init(app, &m_wizard);
}

} // namespace Flintor
} // namespace TE
