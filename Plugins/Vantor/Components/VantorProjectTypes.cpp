/*
 * Ties each kind of new project to its own wizard and creator, and opens the new-project dialog
 * over a given set of kinds. Init has to run before CreateProject: it builds the pair and links
 * the two by plain pointers, the creator being constructed with the wizard and the wizard being
 * told its creator. CreateProject then only shows the wizard and passes on its answer.
 */
#include "Plugins/Vantor/Components/VantorProjectTypes.h"

#include "Plugins/Vantor/Components/VantorNewSiteCreator.h"
#include "Plugins/Vantor/Components/VantorProjectCreator.h"
#include "Plugins/Vantor/Components/VantorProjectWizards.h"

#include "Interface/IApplication.h"
#include "Interface/IResourceManager.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace Vantor {

CVantorProjectTypeBase::CVantorProjectTypeBase()
    : m_image(QStringLiteral(":/res/project.bmp"))
{}

// Defined here, where the creator's header is included, because the unique_ptr member needs the
// complete type to delete it.
CVantorProjectTypeBase::~CVantorProjectTypeBase() = default;

QIcon CVantorProjectTypeBase::GetIcon()
{
    if (m_pApp && m_pApp->GetResourceManager())
        return m_pApp->GetResourceManager()->GetIcon(L"vantor");
    return QIcon();
}

CVantorEmptySiteProjectType::CVantorEmptySiteProjectType() = default;
CVantorEmptySiteProjectType::~CVantorEmptySiteProjectType() = default;

void CVantorEmptySiteProjectType::Init(SDK::IApplication *app, CSiteThemesList *themes)
{
    m_pApp = app;
    m_pWizard = std::make_unique<CVantorEmptySiteWizard>();
    m_pWizard->Init(app, themes);
    auto creator = std::make_unique<CVantorEmptyProjectCreator>(m_pWizard.get());
    creator->SetApplication(app);
    // The wizard keeps a plain pointer. Moving the unique_ptr into m_pCreator changes the owner
    // but not the object's address, so that pointer stays valid.
    m_pWizard->SetCreator(creator.get());
    m_pCreator = std::move(creator);
}

int CVantorEmptySiteProjectType::CreateProject(const std::wstring &name, const std::wstring &folder, const std::wstring &url)
{
    return m_pWizard && m_pWizard->ShowWizard(name, folder, url);
}

CVantorNewSiteProjectType::CVantorNewSiteProjectType() = default;
CVantorNewSiteProjectType::~CVantorNewSiteProjectType() = default;

void CVantorNewSiteProjectType::Init(SDK::IApplication *app, CSiteThemesList *themes)
{
    m_pApp = app;
    m_pWizard = std::make_unique<CVantorNewSiteWizard>();
    m_pWizard->Init(app, themes);
    auto creator = std::make_unique<CNewSiteCreator>(m_pWizard.get());
    creator->SetApplication(app);
    m_pWizard->SetCreator(creator.get());
    m_pCreator = std::move(creator);
}

int CVantorNewSiteProjectType::CreateProject(const std::wstring &name, const std::wstring &folder, const std::wstring &url)
{
    // The bool becomes 1 when a site was created and 0 otherwise; 0 also comes back when Init has
    // not run and there is no wizard.
    return m_pWizard && m_pWizard->ShowWizard(name, folder, url);
}

CCreateVantorProjectCmd::CCreateVantorProjectCmd(SDK::IApplication *app,
                                                 std::vector<boost::shared_ptr<Portfolio::IProjectType>> types)
    : CEmptyCmd(L"Create Project")
    , m_pApp(app)
    , m_types(std::move(types))
{}

void CCreateVantorProjectCmd::Execute(int)
{
    if (!m_pApp)
        return;
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, L"IPMComponent")->GetPortfolio())
        projects->NewProject(m_types);
}

} // namespace Vantor
} // namespace TE
