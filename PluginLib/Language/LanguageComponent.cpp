#include "Language/LanguageComponent.h"

#include "ComponentQuery.h"
#include "Interface/IApplication.h"
#include "Interface/IColorSettings.h"
#include "Interface/IDocManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/ITemplateManager.h"
#include "Language/LanguageRegions.h"
#include "Lib/Trace.h"

#include <QString>

namespace TE {
namespace PluginLib {

using SyntaxParser::IParserComponent;
using SyntaxParser::ISynRegion;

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
    SyntaxParser::IGRDocManager *documents
        = SDK::QueryComponent<IParserComponent>(app, L"IParserComponent")->GetDocManager();
    SyntaxParser::IParserMaker *maker
        = SDK::QueryComponent<IParserComponent>(app, L"IParserComponent")->GetParserMaker();
    // A language without a factory, file type or template of its own (a template
    // language inside HTML) registers none.
    if (SyntaxParser::GRFactoryPtr factory = MakeFactory(app, maker))
        documents->AddFactory(factory);
    if (SDK::IFileType *type = MakeFileType()) {
        if (SDK::IDocManager *docs = app->GetDocManager())
            docs->RegisterFileType(type);
    }
    SDK::IMainFrame *frame = m_traits.templateName.empty() ? nullptr : app->GetMainFrame();
    if (frame) {
        if (SDK::ITemplateManager *templates = frame->GetTemplateManager())
            templates->AddTemplate(m_traits.templateName, std::wstring(), m_traits.templateExtension,
                                   std::wstring(), m_traits.templateIcon);
    }
    std::wstring preset = app->GetAppPath();
    if (!preset.empty() && preset.back() != L'/')
        preset += L'/';
    RegisterColors(m_traits.colorGroup, preset + m_traits.colorPreset, m_traits.takeStyle);
}

void CLanguageComponent::RegisterColors(const std::wstring &group, const std::wstring &presetPath, bool takeStyle)
{
    m_colors.Register(m_pApp, m_regions, group, presetPath, takeStyle, m_traits.pluginName);
}

void CLanguageComponent::OnAppClosing()
{
    for (boost::signals2::connection &connection : m_aConnections)
        connection.disconnect();
    m_aConnections.clear();
    m_colors.Release();
    m_icon.Release();
}

} // namespace PluginLib
} // namespace TE
