/*
 * Supplies the dialog's texts for this project type and owns the wizard and the creator it joins.
 */
#include "KesmicProjectType.h"

namespace TE {
namespace Kesmic {

namespace {

PluginLib::SProjectTypeTexts Texts()
{
    PluginLib::SProjectTypeTexts texts;
    texts.name = L"Empty Kesmic Site";
    texts.description = L"Empty project based on Kesmic CMS";
    texts.imageResource = L":/res/ksproject.bmp";
    texts.iconKey = L"kesmic";
    return texts;
}

} // namespace

CKesmicProjectType::CKesmicProjectType()
    : CFrameworkProjectType(Texts())
{}

void CKesmicProjectType::Init(SDK::IApplication *app)
{
    CFrameworkProjectType::Init(app, &m_wizard);
    // Each receives the other's address: the wizard to start the creator, the creator to read the
    // wizard's values.
    m_wizard.Init(app, &m_creator);
    m_creator.Init(app, &m_wizard);
}

} // namespace Kesmic
} // namespace TE
