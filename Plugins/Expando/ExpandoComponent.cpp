/*
 * Puts the abbreviation engine into the program's menu and carries out its two commands. The
 * application first attaches the component, which registers the icon, and then initialises it,
 * which starts the engine and subscribes to the main frame's menu signal. When that signal comes,
 * a submenu is added with one command that runs the engine and one that opens the syntax page. The
 * expand command points to the engine inside the component, so the component has to outlive the
 * menu.
 */
#include "Plugins/Expando/ExpandoComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IResourceManager.h"
#include "Interface/ITERegistryManager.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace TE {
namespace Expando {

void CExpandoComponent::AttachApplication(SDK::IApplication *app)
{
    m_pApp = app;
    m_icon = QIcon(QStringLiteral(":/res/expando.ico"));
    if (app && app->GetResourceManager())
        app->GetResourceManager()->AddIcon(L"expando", m_icon);
}

void CExpandoComponent::InitComponent(SDK::IApplication *app)
{
    m_pApp = app;
    m_engine.Init(app);
    if (app && app->GetMainFrame())
        app->GetMainFrame()->sigFillMenu.connect([this](SDK::IMenu *menu) { FillMenu(menu); });
}

void CExpandoComponent::FillMenu(SDK::IMenu *menu)
{
    SDK::MenuItemPtr plugins = menu->GetMenuItem({L"Plug&ins"});
    // A menu without this entry is left as it is.
    if (!plugins)
        return;
    SDK::MenuItemPtr submenu = plugins->InsertSubMenu(new SDK::CEmptyCmd(L"Expando", L"expando", 0), -1);
    if (!submenu)
        return;
    SDK::ICommand *expand = new CZCExpandCmd(m_pApp, &m_engine);
    submenu->InsertCommand(expand, -1, 0);
    submenu->InsertSeparator(-1);
    SDK::ICommand *site = new CGoToZCSiteCmd(m_pApp);
    submenu->InsertCommand(site, -1, 0);
}

CZCExpandCmd::CZCExpandCmd(SDK::IApplication *app, CZCEngine *engine)
    : CEmptyCmd(L"Expand abbreviation")
    , m_pApp(app)
    , m_pEngine(engine)
{}

SDK::HotKeys CZCExpandCmd::GetDefaultHotKeys()
{
    SDK::SHotKey key;
    key.nKey = 69; // E
    key.nModifiers = SDK::SHotKey::Ctrl;
    return {key};
}

void CZCExpandCmd::Execute(int)
{
    if (m_pEngine)
        m_pEngine->Expand();
}

CGoToZCSiteCmd::CGoToZCSiteCmd(SDK::IApplication *app)
    : CEmptyCmd(L"Expando abbreviation syntax")
    , m_pApp(app)
{}

QUrl CGoToZCSiteCmd::GetAddress() const
{
    if (!m_pApp)
        return QUrl();
    try {
        if (SDK::ITERegistryManager *settings = m_pApp->GetRegistryManager()) {
            const QUrl address(QString::fromStdWString(settings->GetValue(L"Expando", L"SiteAddress")).trimmed());
            // The scheme and host tests turn away values that QUrl accepts as valid but that are
            // no web address: "syntax.html" has no scheme and "http:" has no host. Such values
            // lead to the shipped page.
            if (address.isValid() && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))
                && !address.host().isEmpty())
                return address;
        }
    } catch (...) {
    }
    // The folder is joined without a separator, so the application path has to end with one.
    const QString page = QString::fromStdWString(m_pApp->GetAppPath()) + QStringLiteral("Plugins/ExpandoData/syntax.html");
    return QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
}

void CGoToZCSiteCmd::Execute(int)
{
    QDesktopServices::openUrl(GetAddress());
}

} // namespace Expando
} // namespace TE

namespace {
// The one instance lives as long as the library, which keeps the "this" captured for the menu
// signal and the engine pointer valid.
TE::Expando::CExpandoComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
