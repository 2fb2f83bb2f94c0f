/*
 * Ties the dialog entry for an empty Inkwell site to its wizard and creator, which keep bare
 * pointers to each other and so live together as members of one project type.
 */
#include "WPProjectType.h"

namespace TE {
namespace Inkwell {

namespace {

PluginLib::SProjectTypeTexts Texts()
{
    PluginLib::SProjectTypeTexts texts;
    texts.name = L"Empty Inkwell Site";
    texts.description = L"Empty project based on Inkwell CMS";
    texts.imageResource = L":/res/wp_project.bmp";
    texts.iconKey = L"inkwell";
    return texts;
}

} // namespace

CWPProjectType::CWPProjectType()
    : CFrameworkProjectType(Texts())
{}

void CWPProjectType::Init(SDK::IApplication *app)
{
    CFrameworkProjectType::Init(app, &m_wizard);
    m_wizard.Init(app, &m_creator);
    m_creator.Init(app, &m_wizard);
}

} // namespace Inkwell
} // namespace TE
