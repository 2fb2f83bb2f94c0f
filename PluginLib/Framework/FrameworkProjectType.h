#pragma once
// A framework's kind of new project for the project manager: name, description, icon
// (the resource manager's key) and picture; creating one runs the plug-in's wizard.

#include "Interface/IPortfolio.h"

#include <QPixmap>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

class CFrameworkWizard;

struct SProjectTypeTexts
{
    std::wstring name;            // "Empty Kesmic Site"
    std::wstring description;     // "Empty project based on Kesmic CMS"
    std::wstring imageResource;   // ":/res/ksproject.bmp"
    std::wstring iconKey;         // "kesmic"
};

class CFrameworkProjectType : public Portfolio::IProjectType
{
public:
    explicit CFrameworkProjectType(SProjectTypeTexts texts);
    virtual ~CFrameworkProjectType();

    // Keeps the application and the wizard.
    void Init(SDK::IApplication *app, CFrameworkWizard *wizard);

    // The wizard's run; true when the site was created.
    int CreateProject(const std::wstring &name, const std::wstring &folder, const std::wstring &url) override;
    std::wstring GetProjectFolder() override { return m_sFolder; }
    QIcon GetIcon() override;
    // The picture, read at the first call; none once the resources are released.
    QPixmap GetImage() override;
    std::wstring GetDescription() override { return m_texts.description; }
    std::wstring GetName() override { return m_texts.name; }

    CFrameworkWizard *GetWizard() const { return m_pWizard; }
    // Drops the picture (the application is closing).
    void ReleaseResources();

private:
    SProjectTypeTexts m_texts;
    std::wstring m_sFolder;
    SDK::IApplication *m_pApp = nullptr;
    QPixmap m_image;
    bool m_bImageRead = false;
    bool m_bReleased = false;
    CFrameworkWizard *m_pWizard = nullptr;
};

} // namespace PluginLib
} // namespace TE
