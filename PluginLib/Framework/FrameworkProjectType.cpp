/*
 * Offers a framework in the new-project dialog and passes creation on to a wizard it does not own.
 * Until Init has supplied the application and the wizard, the icon is a null one and creation
 * reports 0. The picture is cached, and once released it does not come back.
 */
#include "PluginLib/Framework/FrameworkProjectType.h"

#include "Interface/IApplication.h"
#include "Interface/IResourceManager.h"
#include "PluginLib/Framework/FrameworkWizard.h"

namespace TE {
namespace PluginLib {

CFrameworkProjectType::CFrameworkProjectType(SProjectTypeTexts texts)
    : m_texts(std::move(texts))
{}

CFrameworkProjectType::~CFrameworkProjectType() = default;

void CFrameworkProjectType::Init(SDK::IApplication *app, CFrameworkWizard *wizard)
{
    m_pApp = app;
    m_pWizard = wizard;
}

QPixmap CFrameworkProjectType::GetImage()
{
    // Read when the new-project dialog first shows it.
    if (!m_bImageRead && !m_bReleased) {
        // Set before the load, so a picture that cannot be read is not tried again at each call.
        m_bImageRead = true;
        m_image = QPixmap(QString::fromStdWString(m_texts.imageResource));
    }
    return m_image;
}

int CFrameworkProjectType::CreateProject(const std::wstring &name, const std::wstring &folder, const std::wstring &url)
{
    return m_pWizard && m_pWizard->CreateProject(name, folder, url) ? 1 : 0;
}

QIcon CFrameworkProjectType::GetIcon()
{
    SDK::IResourceManager *resources = m_pApp ? m_pApp->GetResourceManager() : nullptr;
    return resources ? resources->GetIcon(m_texts.iconKey) : QIcon();
}

void CFrameworkProjectType::ReleaseResources()
{
    // Dropping the picture alone would not do: a first GetImage after this call would still load
    // it.
    m_bReleased = true;
    m_image = QPixmap();
}

} // namespace PluginLib
} // namespace TE
