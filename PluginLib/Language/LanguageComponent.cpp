/*
 * Takes a language plug-in from start to close through the calls it receives. AttachApplication
 * sets up the icon and the closing signal, InitComponent registers the language and then its
 * colours, and OnAppClosing lets go of the connections while the application still exists. What
 * differs between languages comes from the traits and the two Make methods.
 */
#include "Language/LanguageComponent.h"

#include "ComponentQuery.h"
#include "Interface/IApplication.h"
#include "Language/LanguageRegions.h"

namespace TE {
namespace PluginLib {

using SyntaxParser::IParserComponent;

// The region set is held by reference and must outlive the component.
CLanguageComponent::CLanguageComponent(SLanguageTraits traits, CRegionSet &regions)
    : m_traits(std::move(traits))
    , m_regions(regions)
{}

CLanguageComponent::~CLanguageComponent()
{
    // The connections know when their signals are gone already.
    for (boost::signals2::connection &connection : m_aConnections)
        connection.disconnect();
}

void CLanguageComponent::AttachApplication(SDK::IApplication *app)
{
    m_pApp = app;
    m_icon.Attach(app, m_traits.iconResource, m_traits.iconKey);
    if (app)
        m_aConnections.push_back(app->sigAppClosing.connect([this] { OnAppClosing(); }));
}

void CLanguageComponent::InitComponent(SDK::IApplication *app)
{
    m_pApp = app;
    SyntaxParser::IParserMaker *maker
        = SDK::QueryComponent<IParserComponent>(app, L"IParserComponent")->GetParserMaker();
    // A language without a factory, file type or template of its own (a template
    // language inside HTML) registers none.
    RegisterLanguage(app, MakeFactory(app, maker), MakeFileType(), m_traits.templateName,
                     m_traits.templateExtension, m_traits.templateIcon);
    // RegisterColors works on m_pApp, set at the top of this method; with no application stored it
    // registers nothing.
    RegisterColors(m_traits.colorGroup, AppFilePath(app, m_traits.colorPreset), m_traits.takeStyle);
}

void CLanguageComponent::RegisterColors(const std::wstring &group, const std::wstring &presetPath, bool takeStyle)
{
    m_colors.Register(m_pApp, m_regions, group, presetPath, takeStyle, m_traits.pluginName);
}

void CLanguageComponent::OnAppClosing()
{
    // A slot may disconnect itself while its signal is running, as happens here with
    // sigAppClosing.
    for (boost::signals2::connection &connection : m_aConnections)
        connection.disconnect();
    m_aConnections.clear();
    m_colors.Release();
    m_icon.Release();
}

} // namespace PluginLib
} // namespace TE
