#pragma once
// The root of a language plug-in: a static component on the SDK's component storage
// that registers the plug-in's icon, its document factory with the parser's document
// manager, its file type, a new-file template and the colour preferences of its
// regions (a colour and a font-style variable per region, copied into the regions
// whenever the preferences are saved). It keeps no state of its own between runs.
// On the application's closing event it lets go of its connections and icon, so that
// its static destructor touches nothing that is already gone.

#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"
#include "Language/LanguageColors.h"
#include "PluginLib/PluginIcon.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace SDK {
class IFileType;
class IPreferenceVariable;
} // namespace SDK
namespace SyntaxParser {
class ISynRegion;
class IParserMaker;
} // namespace SyntaxParser

namespace PluginLib {

class CRegionSet;

struct SLanguageTraits
{
    std::wstring pluginName;
    std::wstring className;
    std::wstring iconResource;
    std::wstring iconKey;
    // The new-file template: name, extension and icon key.
    std::wstring templateName;
    std::wstring templateExtension;
    std::wstring templateIcon;
    // The colour group and its preset file below the application folder.
    std::wstring colorGroup;
    std::wstring colorPreset;
    // Whether a saved colour's style is taken over with its colours.
    bool takeStyle = false;
};

class CLanguageComponent : public SDK::CStorageImpl<SDK::IPlugin>
{
public:
    using ColorBinding = CLanguageColors::ColorBinding;

    CLanguageComponent(SLanguageTraits traits, CRegionSet &regions);
    ~CLanguageComponent() override;

    std::wstring GetPluginName() override { return m_traits.pluginName; }
    std::wstring GetClassName() override { return m_traits.className; }
    // Keeps the application, registers the icon under its key and follows the
    // resource manager's icon reloads.
    void AttachApplication(SDK::IApplication *app) override;
    // The factory, the file type, the template, the colours. Without "IParserComponent"
    // the lookup's critical error stops it before anything is registered.
    void InitComponent(SDK::IApplication *app) override;
    QIcon GetIcon() override { return m_icon.Get(); }
    void PostInitComponent(SDK::IApplication *) override {}
    void SaveState() override {}
    void LoadState() override {}
    std::vector<SDK::IPluginActivateHandler *> GetActivateHandlers() override { return {}; }

    // A colour variable (group ":" region name) and a font variable (full name "_fnt",
    // default 0) per region, in the region set's order; the colours follow every save
    // of the preferences; the preset file is registered with the colour settings.
    void RegisterColors(const std::wstring &group, const std::wstring &presetPath, bool takeStyle);
    // Copies the variables' current values into the regions.
    void ApplyColors() { m_colors.Apply(); }
    void ReloadIcon() { m_icon.Reload(); }

    const std::vector<ColorBinding> &GetColorBindings() const { return m_colors.GetColorBindings(); }
    const std::vector<ColorBinding> &GetFontBindings() const { return m_colors.GetFontBindings(); }
    CRegionSet &GetRegionSet() const { return m_regions; }
    const SLanguageTraits &GetLanguageTraits() const { return m_traits; }
    SDK::IApplication *GetApp() const { return m_pApp; }

protected:
    // The language's document factory over the parser maker.
    virtual SyntaxParser::GRFactoryPtr MakeFactory(SDK::IApplication *app, SyntaxParser::IParserMaker *maker) = 0;
    // The registered file type (the document manager takes it over).
    virtual SDK::IFileType *MakeFileType() = 0;

private:
    void OnAppClosing();

    SLanguageTraits m_traits;
    CRegionSet &m_regions;
    SDK::IApplication *m_pApp = nullptr;
    CPluginIcon m_icon;
    CLanguageColors m_colors;
    std::vector<boost::signals2::connection> m_aConnections;
};

} // namespace PluginLib
} // namespace TE
