#pragma once
// The Morwen plug-in: the Morwen framework's completion library, switched on and off by
// one row ("Morwen") and kept under "Plugins"/"Morwen", and its Blade templates (files
// whose name holds ".blade.php"), which are coloured, checked and pair-highlighted
// whether the plug-in is on or not. The "Plug&ins" > "Morwen" sub-menu holds "Create
// Project" (the new-project dialog for "Empty Morwen Project"), the site command and a
// separator.

#include "BladeRegions.h"
#include "MorwenDocManager.h"
#include "MorwenFacadeStore.h"
#include "MorwenProjectLoader.h"

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"
#include "PluginLib/Language/LanguageColors.h"

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace PluginLib {
class CTaskExecutor;
}

namespace Morwen {

class CMorwenComponent : public PluginLib::CFrameworkComponent
{
public:
    CMorwenComponent();
    ~CMorwenComponent() override;

    static PluginLib::SFrameworkTraits Traits();

    // A framework project was opened: on when off. Closed: off when on.
    void OnFrameworkProjectOpened();
    void OnFrameworkProjectClosed();

    // The keywords of "Plugins/MorwenData/blade.xml" below the application folder, in
    // file order, appended to the list; a missing or broken file adds what was read
    // before the failure, without a message.
    void LoadKeywords(SDK::IApplication *app);
    // The keywords, read after the main window shows or here, whichever comes first.
    const std::vector<std::wstring> &GetKeywords() const;

    CBladeRegionSet &GetRegionSet() { return m_regions; }
    const PluginLib::CLanguageColors &GetColors() const { return m_colors; }
    // Runs the project creator's commands; null before the component starts and after
    // it is released.
    PluginLib::CTaskExecutor *GetTaskExecutor() const { return m_pExecutor.get(); }
    // Which class each facade of the open project stands for.
    SMorwenFacadeStore &GetFacadeStore() { return m_facades; }
    // Null before InitComponent.
    CMorwenDocManager *GetDocManager() const { return m_pDocManager.get(); }
    CMorwenProjectLoader &GetProjectLoader() { return m_loader; }

protected:
    // The facade store answering the parser's alias query, its project value, and the
    // documents' handlers.
    void InitDocManager(SDK::IApplication *app) override;
    // Switched off: the facade handlers and scanners leave the documents.
    void BeforeEditionOff(const std::wstring &key) override;
    // The keywords, the Blade document factory and the region colours.
    void InitExtras(SDK::IApplication *app) override;
    // Switched on: the project manager's current library becomes "bootstrap.css", and
    // every parsed document is equipped.
    void AfterEditionOn(const std::wstring &key) override;
    void ReleaseExtras() override;
    // "Empty Morwen Project", its creator on the component's task executor.
    boost::shared_ptr<Portfolio::IProjectType> MakeProjectType() override;
    // The help handler, parked until the plug-in is switched on.
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override;

private:
    std::unique_ptr<PluginLib::CTaskExecutor> m_pExecutor;
    CBladeRegionSet m_regions;
    PluginLib::CLanguageColors m_colors;
    std::vector<std::wstring> m_aKeywords;
    SMorwenFacadeStore m_facades;
    CMorwenProjectLoader m_loader;
    std::unique_ptr<CMorwenDocManager> m_pDocManager;
    std::vector<boost::signals2::scoped_connection> m_projectEvents;
};

class CMorwenActivateHandler final : public PluginLib::CEditionActivateHandler
{
public:
    explicit CMorwenActivateHandler(CMorwenComponent *owner);
};

} // namespace Morwen
} // namespace TE
