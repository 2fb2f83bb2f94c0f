/*
 * Gathers plug-ins into one list sorted by display name and takes them through start-up and the
 * restoring and saving of their states. LoadPlugins and AddPlugins fill the list, InitPlugins then
 * attaches and initialises its members, and LoadPluginStates and SavePluginStates work on those
 * that came through. Calls at these stages are guarded: an exception becomes a line queued for the
 * output window, and the next plug-in gets its turn. The manager also registers the PHP path
 * preference and hooks in the menu command that opens the plug-ins dialog.
 */
#include "App/App/PluginManager.h"

#include "App/App/PluginsActivateDialog.h"

#include "Interface/IApplication.h"
#include "Interface/IDebuggerComponent.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IOutputBar.h"
#include "Interface/IPreferences.h"
#include "Lib/Trace.h"
#include "Lib/sweak_ptr.h"

#include <QDir>
#include <QLibrary>
#include <QMainWindow>

#include <algorithm>
#include <exception>

using namespace TE::SDK;

namespace {
QString pluginName(IPlugin *plugin)
{
    return QString::fromStdWString(plugin->GetPluginName());
}

// The text of what a plug-in threw.
QString exceptionText(std::exception_ptr thrown)
{
    // An exception_ptr cannot be inspected directly; rethrowing it lets the catch clauses sort it
    // by type.
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QStringLiteral("an exception without text") : text;
    } catch (...) {
        return QStringLiteral("an exception of unknown type");
    }
}
} // namespace

CPluginManager::CPluginManager(IApplication *app)
    : m_pApp(app)
{}

// Catches everything, not just std::exception, since a plug-in may throw any type. InitPlugins
// bars a plug-in on false; the state calls ignore the result, so a failed LoadState does not
// prevent a later SaveState.
template<typename Step>
bool CPluginManager::Guarded(IPlugin *plugin, const char *step, Step call)
{
    try {
        call();
        return true;
    } catch (...) {
        ReportFailure(FileOf(plugin), step, exceptionText(std::current_exception()));
        return false;
    }
}

QString CPluginManager::FileOf(IPlugin *plugin) const
{
    // Plug-ins handed to AddPlugins have no entry here and are reported by display name instead.
    const auto found = m_files.find(plugin);
    return found != m_files.end() ? found->second : pluginName(plugin);
}

void CPluginManager::ReportFailure(const QString &file, const char *step, const QString &text)
{
    const QString line
        = QStringLiteral("Plug-in %1 failed in %2 and was skipped: %3").arg(file, QLatin1String(step), text);
    // The trace gets the line at once; the queue holds it until PostFailures finds an output
    // window.
    TE::Base::Trace(line);
    m_failureLines.push_back(line.toStdWString());
    PostFailures();
}

void CPluginManager::PostFailures()
{
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    IOutputBar *output = frame ? frame->GetOutputBar() : nullptr;
    // Until the main frame has built its output bar the lines wait here.
    if (!output)
        return;
    for (const std::wstring &line : m_failureLines)
        output->PostString(line, 1);
    // Clearing after posting keeps a line from showing twice, as PostFailures runs after each
    // failure and again from LoadPluginStates.
    m_failureLines.clear();
}

bool CPluginManager::IsFailed(IPlugin *plugin) const
{
    return m_failed.count(plugin) != 0;
}

IPlugin *CPluginManager::LoadPluginFile(const QString &path)
{
    // resolve loads the library on first use and gives null if that fails, so a file that is no
    // library ends as a null result, not an exception.
    QLibrary library(path);
    auto entry = reinterpret_cast<GetPluginComponentFn>(library.resolve("GetPluginComponent"));
    if (!entry)
        entry = reinterpret_cast<GetPluginComponentFn>(library.resolve("_GetPluginComponent"));
    // The library stays loaded: QLibrary objects do not unload on destruction.
    return entry ? entry() : nullptr;
}

void CPluginManager::SortPlugins(std::vector<IPlugin *> &plugins)
{
    // Plug-ins whose names differ only in case compare equal and keep their relative order.
    std::stable_sort(plugins.begin(), plugins.end(), [](IPlugin *a, IPlugin *b) {
        return QString::compare(pluginName(a), pluginName(b), Qt::CaseInsensitive) < 0;
    });
}

void CPluginManager::LoadPlugins()
{
    // The folder name is appended without a separator, so GetAppPath has to end in one:
    // "/opt/app/" gives "/opt/app/Plugins".
    const QDir folder(QString::fromStdWString(m_pApp->GetAppPath()) + QStringLiteral("Plugins"));
    if (!folder.exists())
        return;
    const QStringList entries = folder.entryList(QDir::Files, QDir::Unsorted);
    for (const QString &entry : entries) {
        IPlugin *plugin = nullptr;
        // There is no plug-in object to name if its entry function throws, so the failure is
        // reported under the file name.
        try {
            plugin = LoadPluginFile(folder.path() + QLatin1Char('/') + entry);
        } catch (...) {
            ReportFailure(entry, "GetPluginComponent", exceptionText(std::current_exception()));
        }
        if (plugin) {
            m_plugins.push_back(plugin);
            m_files[plugin] = entry;
        }
    }
    SortPlugins(m_plugins);
}

// Null entries are dropped here, which lets the other methods use the list without checking. The
// whole list is sorted again, so these mix with plug-ins already loaded.
void CPluginManager::AddPlugins(const std::vector<IPlugin *> &plugins)
{
    for (IPlugin *plugin : plugins) {
        if (plugin)
            m_plugins.push_back(plugin);
    }
    SortPlugins(m_plugins);
}

// A plug-in that throws in one of its initialisation steps is left half-made: it gets
// none of its later calls, and the others go on without it.
void CPluginManager::InitPlugins()
{
    // The failed set is checked before each step: a plug-in that throws in AttachApplication gets
    // neither InitComponent nor PostInitComponent.
    const auto step = [this](IPlugin *plugin, const char *name, auto call) {
        if (!IsFailed(plugin) && !Guarded(plugin, name, call))
            m_failed.insert(plugin);
    };
    for (IPlugin *plugin : m_plugins) {
        step(plugin, "AttachApplication", [&] { plugin->AttachApplication(m_pApp); });
        step(plugin, "InitComponent", [&] { plugin->InitComponent(m_pApp); });
    }
    // A separate pass, so that each plug-in's PostInitComponent runs after all of them have had
    // their turn at InitComponent.
    for (IPlugin *plugin : m_plugins)
        step(plugin, "PostInitComponent", [&] { plugin->PostInitComponent(m_pApp); });
}

void CPluginManager::LoadPluginStates()
{
    // Failures from loading and initialisation may still be queued; this posts them if the output
    // window exists by now.
    PostFailures();
    for (IPlugin *plugin : m_plugins) {
        if (!IsFailed(plugin))
            Guarded(plugin, "LoadState", [&] { plugin->LoadState(); });
    }
    // Raised even if some plug-ins failed, so listeners must not take it to mean that every state
    // was restored.
    sigStatesLoaded();
}

void CPluginManager::SavePluginStates()
{
    for (IPlugin *plugin : m_plugins) {
        if (!IsFailed(plugin))
            Guarded(plugin, "SaveState", [&] { plugin->SaveState(); });
    }
}

// The match is exact, including case, and the first one wins. Plug-ins that failed to initialise
// are found too; callers can check IsFailed.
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

// Has to run before the main frame raises sigMainFrameCreated, because the menu is hooked from
// that signal.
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
    // The connection holds a bare pointer to this manager, which must therefore outlive the
    // frame's signal.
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
    // Without an application or a main frame the dialog simply opens with no parent.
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
