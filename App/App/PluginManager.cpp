#include "App/App/PluginManager.h"

#include "App/App/PluginsActivateDialog.h"

#include "Interface/IApplication.h"
#include "Interface/IDebuggerComponent.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IPreferences.h"
#include "Lib/Trace.h"
#include "Lib/sweak_ptr.h"

#include <QDir>
#include <QLibrary>
#include <QMainWindow>

#include <algorithm>

using namespace TE::SDK;

namespace {
QString pluginName(IPlugin *plugin)
{
    return QString::fromStdWString(plugin->GetPluginName());
}

// A plug-in that fails one step is reported and the others go on.
template<typename Step>
void guarded(IPlugin *plugin, const char *what, Step step)
{
    try {
        step();
    } catch (const std::exception &e) {
        TE::Base::Trace(QStringLiteral("plugin %1 failed in %2: %3")
                            .arg(pluginName(plugin), QLatin1String(what), QString::fromUtf8(e.what())));
    } catch (...) {
        TE::Base::Trace(QStringLiteral("plugin %1 failed in %2").arg(pluginName(plugin), QLatin1String(what)));
    }
}
} // namespace

CPluginManager::CPluginManager(IApplication *app)
    : m_pApp(app)
{}

IPlugin *CPluginManager::LoadPluginFile(const QString &path)
{
    QLibrary library(path);
    auto entry = reinterpret_cast<GetPluginComponentFn>(library.resolve("GetPluginComponent"));
    if (!entry)
        entry = reinterpret_cast<GetPluginComponentFn>(library.resolve("_GetPluginComponent"));
    // The library stays loaded: QLibrary objects do not unload on destruction.
    return entry ? entry() : nullptr;
}

void CPluginManager::SortPlugins(std::vector<IPlugin *> &plugins)
{
    std::stable_sort(plugins.begin(), plugins.end(), [](IPlugin *a, IPlugin *b) {
        return QString::compare(pluginName(a), pluginName(b), Qt::CaseInsensitive) < 0;
    });
}

void CPluginManager::LoadPlugins()
{
    const QDir folder(QString::fromStdWString(m_pApp->GetAppPath()) + QStringLiteral("Plugins"));
    if (!folder.exists())
        return;
    const QStringList entries = folder.entryList(QDir::Files, QDir::Unsorted);
    for (const QString &entry : entries) {
        if (IPlugin *plugin = LoadPluginFile(folder.path() + QLatin1Char('/') + entry))
            m_plugins.push_back(plugin);
    }
    SortPlugins(m_plugins);
}

void CPluginManager::AddPlugins(const std::vector<IPlugin *> &plugins)
{
    for (IPlugin *plugin : plugins) {
        if (plugin)
            m_plugins.push_back(plugin);
    }
    SortPlugins(m_plugins);
}

void CPluginManager::InitPlugins()
{
    for (IPlugin *plugin : m_plugins) {
        guarded(plugin, "attach", [&] { plugin->AttachApplication(m_pApp); });
        guarded(plugin, "init", [&] { plugin->InitComponent(m_pApp); });
    }
    for (IPlugin *plugin : m_plugins)
        guarded(plugin, "post-init", [&] { plugin->PostInitComponent(m_pApp); });
}

void CPluginManager::LoadPluginStates()
{
    for (IPlugin *plugin : m_plugins)
        guarded(plugin, "load state", [&] { plugin->LoadState(); });
    sigStatesLoaded();
}

void CPluginManager::SavePluginStates()
{
    for (IPlugin *plugin : m_plugins)
        guarded(plugin, "save state", [&] { plugin->SaveState(); });
}

IPlugin *CPluginManager::GetPlugin(const std::wstring &name) const
{
    for (IPlugin *plugin : m_plugins) {
        if (plugin->GetPluginName() == name)
            return plugin;
    }
    return nullptr;
}

std::vector<std::wstring> CPluginManager::GetPluginNames() const
{
    std::vector<std::wstring> names;
    names.reserve(m_plugins.size());
    for (IPlugin *plugin : m_plugins)
        names.push_back(plugin->GetPluginName());
    return names;
}

void CPluginManager::RegisterPhpPath()
{
    IASManager *prefs = m_pApp->GetASManager();
    IPreferenceTab *tab = prefs->AddTab(L"PHP/Settings");
    sweak_ptr<IDebuggerComponent> debugger(
        boost::dynamic_pointer_cast<IDebuggerComponent>(m_pApp->GetComponent(L"IDebuggerComponent")));
    const std::wstring phpPath = debugger.get()->GetPhpPath();
    // The interpreter is an executable found on PATH: no file-name extension to filter by.
    IPreferenceVariable *var
        = prefs->AddFileVariable(L"PhpExeFile", tab, phpPath, L"Path to php:", L"", L"", 0, -1, -1);
    var->GetViewInfo()->SetCaption(L"Path to php:", 0);
    if (IMainFrame *frame = m_pApp->GetMainFrame())
        frame->sigMainFrameCreated.connect([this](IMainFrame *f) { OnMainFrameCreated(f); });
}

void CPluginManager::OnMainFrameCreated(IMainFrame *frame)
{
    frame->sigFillMenu.connect([this](IMenu *menu) { OnFillMenu(menu); });
}

void CPluginManager::OnFillMenu(IMenu *menu)
{
    MenuItemPtr plugins = menu->GetMenuItem({L"Plug&ins"});
    plugins->InsertSeparator(-1);
    ICommand *command = new CActivatePluginsCmd(L"Plugins Manager", L"", this);
    plugins->InsertCommand(command, -1);
}

// ---------------------------------------------------------------------------------------

CActivatePluginsCmd::CActivatePluginsCmd(const std::wstring &text,
                                         const std::wstring &icon,
                                         CPluginManager *manager)
    : CEmptyCmd(text, icon)
    , m_pManager(manager)
{}

CActivatePluginsCmd::~CActivatePluginsCmd() = default;

void CActivatePluginsCmd::Execute(int)
{
    QWidget *parent = nullptr;
    if (IApplication *app = m_pManager->GetApplication()) {
        if (IMainFrame *frame = app->GetMainFrame())
            parent = frame->GetMainWindow();
    }
    CPluginsActivateDialog dialog(parent, m_pManager);
    dialog.exec();
}

std::wstring CActivatePluginsCmd::GetName()
{
    return L"CActivatePluginsCmd";
}
