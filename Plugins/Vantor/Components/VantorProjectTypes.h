#pragma once
// The kinds of new project the plug-in offers: "Empty Vantor Site" (a 7.x, 8.x or 9.x
// release, downloaded and installed) and "Typical Vantor Site" (a 6.x site). Each type
// owns its wizard and its creator; "Create Project" offers both.

#include "Interface/IPortfolio.h"
#include "Interface/SDKImpl.h"

#include <QPixmap>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

class CSiteThemesList;
class CVantorEmptySiteWizard;
class CVantorNewSiteWizard;
class CVantorProjectCreatorBase;

class CVantorProjectTypeBase : public Portfolio::IProjectType
{
public:
    CVantorProjectTypeBase();
    virtual ~CVantorProjectTypeBase();

    std::wstring GetProjectFolder() override { return m_sFolder; }
    QIcon GetIcon() override;
    QPixmap GetImage() override { return m_image; }

protected:
    QPixmap m_image;
    std::wstring m_sFolder;
    SDK::IApplication *m_pApp = nullptr;
    std::unique_ptr<CVantorProjectCreatorBase> m_pCreator;
};

class CVantorEmptySiteProjectType : public CVantorProjectTypeBase
{
public:
    CVantorEmptySiteProjectType();
    ~CVantorEmptySiteProjectType() override;

    void Init(SDK::IApplication *app, CSiteThemesList *themes);
    int CreateProject(const std::wstring &name, const std::wstring &folder, const std::wstring &url) override;
    std::wstring GetDescription() override
    {
        return L"Empty project based on original latest Vantor 7.x/8.x/9.x installation";
    }
    std::wstring GetName() override { return L"Empty Vantor Site"; }

    CVantorEmptySiteWizard *GetWizard() const { return m_pWizard.get(); }

private:
    std::unique_ptr<CVantorEmptySiteWizard> m_pWizard;
};

class CVantorNewSiteProjectType : public CVantorProjectTypeBase
{
public:
    CVantorNewSiteProjectType();
    ~CVantorNewSiteProjectType() override;

    void Init(SDK::IApplication *app, CSiteThemesList *themes);
    int CreateProject(const std::wstring &name, const std::wstring &folder, const std::wstring &url) override;
    std::wstring GetDescription() override
    {
        return L"Typical project with typical pages based on latest Vantor 6.x installation";
    }
    std::wstring GetName() override { return L"Typical Vantor Site"; }

    CVantorNewSiteWizard *GetWizard() const { return m_pWizard.get(); }

private:
    std::unique_ptr<CVantorNewSiteWizard> m_pWizard;
};

// "Create Project": the new-project dialog offering exactly the plug-in's two types.
class CCreateVantorProjectCmd : public SDK::CEmptyCmd
{
public:
    CCreateVantorProjectCmd(SDK::IApplication *app, std::vector<boost::shared_ptr<Portfolio::IProjectType>> types);
    void Execute(int) override;
    std::wstring GetName() override { return L"CCreateVantorProjectCmd"; }

private:
    SDK::IApplication *m_pApp;
    std::vector<boost::shared_ptr<Portfolio::IProjectType>> m_types;
};

} // namespace Vantor
} // namespace TE
