#pragma once
// The Morwen plug-in: the Morwen framework's completion library, switched on and off by
// one row ("Morwen") and kept under "Plugins"/"Morwen", and its Blade templates (files
// whose name holds ".blade.php"), which are coloured, checked and pair-highlighted
// whether the plug-in is on or not. The "Plug&ins" > "Morwen" sub-menu holds the site
// command and a separator.

#include "BladeRegions.h"

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"
#include "PluginLib/Language/LanguageColors.h"

#include <string>
#include <vector>

namespace TE {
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
    const std::vector<std::wstring> &GetKeywords() const { return m_aKeywords; }

    CBladeRegionSet &GetRegionSet() { return m_regions; }
    const PluginLib::CLanguageColors &GetColors() const { return m_colors; }

protected:
    // The keywords, the Blade document factory and the region colours.
    void InitExtras(SDK::IApplication *app) override;
    // Switched on: the project manager's current library becomes "bootstrap.css".
    void AfterEditionOn(const std::wstring &key) override;
    void ReleaseExtras() override;
    // The help handler, parked until the plug-in is switched on.
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override;

private:
    CBladeRegionSet m_regions;
    PluginLib::CLanguageColors m_colors;
    std::vector<std::wstring> m_aKeywords;
};

class CMorwenActivateHandler final : public PluginLib::CEditionActivateHandler
{
public:
    explicit CMorwenActivateHandler(CMorwenComponent *owner);
};

} // namespace Morwen
} // namespace TE
