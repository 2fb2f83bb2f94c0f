/*
 * Keeps the Raptel switch and carries out what it turns on or off. The Plugins Manager row, the
 * stored state and the project signals all end in Switch, reached through m_switch, which holds
 * the flag. Init must come before LoadState, since switching needs the application and the
 * registered library.
 */
#include "RaptelSwitch.h"

#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace Raptel {

namespace {

const wchar_t kLibrary[] = L"Raptel";
const wchar_t kHelpClass[] = L"CRaptelDynHelpHandler";

SyntaxParser::IParserComponent *Parser(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
}

} // namespace

QIcon CRaptelActivateHandler::GetIcon()
{
    return m_pOwner->GetIcon();
}

bool CRaptelActivateHandler::IsActive()
{
    return m_pOwner->IsActive();
}

void CRaptelActivateHandler::Activate(bool)
{
    m_pOwner->SwitchActive();
}

CRaptelSwitch::CRaptelSwitch()
    : m_switch(L"Raptel")
    , m_row(this)
{
    // Connected in the constructor, so project signals need the application set by Init before
    // they are raised.
    m_projectOpened = m_docManager.sigFrameworkProjectOpened.connect([this]() { OnFrameworkProjectOpened(); });
    m_projectClosed = m_docManager.sigFrameworkProjectClosed.connect([this]() { OnFrameworkProjectClosed(); });
}

void CRaptelSwitch::Init(SDK::IApplication *app, SDK::IPlugin *component)
{
    m_pApp = app;
    m_pComponent = component;
    m_navigation.Init(app);
    m_docManager.Init(app);
    // The relative path is appended directly, so the application path has to end in a separator.
    Parser(app)->GetACLibraries()->AddLibrary(kLibrary, app->GetAppPath() + L"Plugins/RaptelData/raptel_ac.xml");
}

void CRaptelSwitch::Disconnect()
{
    m_docManager.Disconnect();
}

QIcon CRaptelSwitch::GetIcon() const
{
    // Before Init there is no component to ask, and the icon is empty.
    return m_pComponent ? m_pComponent->GetIcon() : QIcon();
}

void CRaptelSwitch::LoadState()
{
    m_switch.Load(m_pApp, [this](bool on) { Switch(on); });
}

void CRaptelSwitch::SwitchActive()
{
    m_switch.Toggle([this](bool on) { Switch(on); });
}

void CRaptelSwitch::OnFrameworkProjectOpened()
{
    // SwitchActive toggles, so without this test a second opened project would switch the plug-in
    // off again.
    if (!IsActive())
        SwitchActive();
}

void CRaptelSwitch::OnFrameworkProjectClosed()
{
    if (IsActive())
        SwitchActive();
}

void CRaptelSwitch::Switch(bool on)
{
    // Both lookups come before any change, so that a failed one changes nothing.
    SyntaxParser::IACLibraries *libraries = Parser(m_pApp)->GetACLibraries();
    PluginLib::SwitchHelpHandler(m_pApp, kHelpClass, on);
    if (on) {
        libraries->ActivateLibrary(kLibrary, GetIcon());
        m_docManager.Enable();
    } else {
        // Switching off reverses the order of switching on: the document manager is disabled
        // before its library goes.
        m_docManager.Disable();
        libraries->DeactivateLibrary(kLibrary);
    }
}

} // namespace Raptel
} // namespace TE
