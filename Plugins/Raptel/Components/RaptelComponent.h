#pragma once
// The Raptel plug-in: the Raptel framework and its Volt templates. One on/off row
// ("Raptel", kept as "active"/"none") with the completion library "Raptel"; the
// "Raptel" sub-menu with the site command and a separator; the Volt language: its
// region set, document factory, file type ".volt", the new-file template "Volt" and the
// colour group "Volt", whose saved colours are taken over with their styles. No project
// is taken for a Raptel project: switching is the user's.

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"
#include "PluginLib/Language/LanguageColors.h"

#include "RaptelCorrespondingFileHandler.h"
#include "RaptelDocManager.h"
#include "VoltRegions.h"

namespace TE {
namespace Raptel {

class CRaptelComponent : public PluginLib::CFrameworkComponent
{
public:
    CRaptelComponent();
    ~CRaptelComponent() override;

    // The traits of the plug-in (names, the one row, menu, site address).
    static PluginLib::SFrameworkTraits Traits();

    CVoltRegionSet &GetRegionSet() { return m_regions; }
    const std::vector<PluginLib::CLanguageColors::ColorBinding> &GetColorBindings() const
    {
        return m_colors.GetColorBindings();
    }
    const std::vector<PluginLib::CLanguageColors::ColorBinding> &GetFontBindings() const
    {
        return m_colors.GetFontBindings();
    }
    // The colour variables' values copied into the Volt regions.
    void ApplyColors() { m_colors.Apply(); }

    CRaptelDocManager &GetDocManager() { return m_docManager; }
    // The document manager's framework-project notifications: on when off, off when on.
    void OnFrameworkProjectOpened() { SetActive(true); }
    void OnFrameworkProjectClosed() { SetActive(false); }

protected:
    // The help handler, parked until the plug-in is switched on.
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override;
    // "Go to Corresponding File" between controllers and views, then the document
    // manager that gives Volt documents their completion.
    void InitDocManager(SDK::IApplication *app) override;
    void AfterEditionOn(const std::wstring &key) override;
    void BeforeEditionOff(const std::wstring &key) override;
    // The Volt language: factory, file type, template, colours.
    void InitExtras(SDK::IApplication *app) override;
    void ReleaseExtras() override;

private:
    CVoltRegionSet m_regions;
    PluginLib::CLanguageColors m_colors;
    CRaptelCorrespondingFileHandler m_navigation;
    CRaptelDocManager m_docManager;
    boost::signals2::scoped_connection m_frameworkOpened;
    boost::signals2::scoped_connection m_frameworkClosed;
};

// The plug-in's row in the Plugins Manager.
class CRaptelActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CRaptelActivateHandler(CRaptelComponent *owner)
        : CEditionActivateHandler(owner, L"Raptel")
    {}
};

} // namespace Raptel
} // namespace TE
