#pragma once
// The Kesmic plug-in: editions "Kesmic 3" and "Kesmic 4" (completion library and help
// handler each), the "Kesmic" sub-menu, the "Empty Kesmic Site" project type, and the
// release of an opened site detected for the wizards. For an open site it also gives the
// database client the site's connection, has the parser read the template files, and
// types variables assigned from factory calls.

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"

#include "KesmicCSManager.h"
#include "KesmicComponentWizard.h"
#include "KesmicModuleCreator.h"

#include <memory>

namespace TE {
namespace Kesmic {

class CKesmicDocManager;

class CKesmicComponent : public PluginLib::CFrameworkComponent
{
public:
    CKesmicComponent();
    ~CKesmicComponent() override;

    // The traits of the plug-in (names, editions, menu, site address).
    static PluginLib::SFrameworkTraits Traits();

protected:
    // Detects the site's release; the edition stays as it is.
    std::wstring DetectEdition(const std::wstring &folder) override;
    boost::shared_ptr<Portfolio::IProjectType> MakeProjectType() override;
    // Both editions' help handlers, parked.
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override;
    void InitDocManager(SDK::IApplication *app) override;
    void InitExtras(SDK::IApplication *app) override;
    std::unique_ptr<SQLClient::IProjectDBConnectionHandler> MakeDBConnectionHandler() override;
    void ReleaseExtras() override;
    // "Create Module" and "Create Component", after "Create Project".
    std::vector<SDK::ICommand *> MakeExtraCommands() override;

private:
    CKesmicCSManager m_csManager;
    CKesmicModuleCreator m_moduleCreator;
    CKesmicComponentWizard m_componentWizard;
    std::unique_ptr<CKesmicDocManager> m_pDocManager;
};

// The Plugins Manager's rows of the two editions.
class CKesmic3ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CKesmic3ActivateHandler(CKesmicComponent *owner)
        : CEditionActivateHandler(owner, L"Kesmic3")
    {}
};

class CKesmic4ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CKesmic4ActivateHandler(CKesmicComponent *owner)
        : CEditionActivateHandler(owner, L"Kesmic4")
    {}
};

} // namespace Kesmic
} // namespace TE
