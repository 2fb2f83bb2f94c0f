// A plug-in built only for tests. It records the events the program raises and what it
// sees of the program as JSON (TESSEL_PROBE_OUT), traces its own lifecycle, and closes
// the program once it has started (TESSEL_PROBE_QUIT). Built twice under two names so
// tests can see the order of the plug-in passes.

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPlugin.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IThreadManager.h"
#include "Interface/SDKImpl.h"
#include "Lib/Trace.h"

#include <QApplication>
#include <QStyle>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

using namespace TE::SDK;
using TE::Base::Trace;

namespace {

// A menu as JSON: its entries in order, "-" for a separator, sub-menus nested.
QJsonArray dumpMenu(const QList<QAction *> &actions)
{
    QJsonArray items;
    for (QAction *action : actions) {
        if (action->isSeparator()) {
            items.append(QStringLiteral("-"));
            continue;
        }
        QJsonObject item;
        item[QStringLiteral("text")] = action->text();
        if (action->menu())
            item[QStringLiteral("items")] = dumpMenu(action->menu()->actions());
        if (!action->shortcut().isEmpty())
            item[QStringLiteral("shortcut")] = action->shortcut().toString(QKeySequence::PortableText);
        item[QStringLiteral("icon")] = !action->icon().isNull();
        item[QStringLiteral("enabled")] = action->isEnabled();
        items.append(item);
    }
    return items;
}

const wchar_t kName[] = PROBE_NAME;
const wchar_t kStateName[] = PROBE_STATE_NAME;
constexpr bool kMainProbe = PROBE_MAIN;

// Runs until asked to stop, then says so in the trace.
class CProbeJob : public IThread
{
public:
    IThreadCtrl *m_pCtrl = nullptr;

    void Release() override { delete this; }
    void Run() override
    {
        while (!(m_pCtrl && m_pCtrl->IsStopRequested()))
            QThread::msleep(10);
        Trace(QStringLiteral("probe thread stopped"));
    }
    void OnEnd() override {}
    int GetState() override { return 0; }
    std::wstring GetName() override { return L"CProbeJob"; }
};

class CProbePlugin : public CStorageImpl<IPlugin>
{
public:
    std::wstring GetPluginName() override { return kName; }
    std::wstring GetClassName() override { return L"CProbePlugin"; }
    QIcon GetIcon() override { return {}; }
    std::vector<IPluginActivateHandler *> GetActivateHandlers() override { return {}; }

    void AttachApplication(IApplication *app) override
    {
        m_pApp = app;
        TraceStep("attach");
        if (!kMainProbe)
            return;
        app->sigFirstRun.connect([this](IApplication *) { Event("sigFirstRun"); });
        app->sigAppStarted.connect([this] { OnStarted(); });
        app->sigAppClosing.connect([this] { Event("sigAppClosing"); });
        IMainFrame *frame = app->GetMainFrame();
        frame->sigMainFrameCreated.connect([this](IMainFrame *) { Event("sigMainFrameCreated"); });
        frame->sigMainFrameAddBars.connect([this](IMainFrame *) { Event("sigMainFrameAddBars"); });
        frame->sigFillLiteMenu.connect([this](IMenu *) { Event("sigFillLiteMenu"); });
        frame->sigFillMenu.connect([this](IMenu *) { Event("sigFillMenu"); });
        frame->sigAfterFillMenu.connect([this](IMenu *) { Event("sigAfterFillMenu"); });
        frame->sigFillDSMenu.connect([this](IMenu *) { Event("sigFillDSMenu"); });
        frame->sigFillContextMenus.connect(
            [this](IContextMenuManager *) { Event("sigFillContextMenus"); });
        frame->sigFillMDIMenu.connect([this](IContextMenu *) { Event("sigFillMDIMenu"); });
        frame->sigFillToolBar.connect([this](IToolBar *) { Event("sigFillToolBar"); });
        frame->sigMainFrameLoaded.connect([this](IMainFrame *) { Event("sigMainFrameLoaded"); });
    }

    void InitComponent(IApplication *app) override
    {
        TraceStep("init");
        if (!kMainProbe)
            return;
        // Counts the runs in a preference of its own: proves variables survive restarts.
        IASManager *prefs = app->GetASManager();
        IPreferenceVariable *runs
            = prefs->AddIntVariable(L"probe_runs", prefs->AddTab(L"Probe/Settings"), 0, L"Runs:");
        runs->SetInt(runs->GetInt() + 1);
    }

    void PostInitComponent(IApplication *) override { TraceStep("postinit"); }

    void SaveState() override
    {
        TraceStep("save state");
        m_pApp->GetRegistryManager()->SetValue(L"Plugins", kStateName, m_bActive ? L"active" : L"none");
    }

    void LoadState() override
    {
        m_bActive = m_pApp->GetRegistryManager()->GetValue(L"Plugins", kStateName) == L"active";
        TraceStep(m_bActive ? "load state active" : "load state off");
    }

private:
    void TraceStep(const char *step)
    {
        Trace(QStringLiteral("plugin %1 %2").arg(QString::fromWCharArray(kName), QLatin1String(step)));
    }

    void Event(const char *name)
    {
        Trace(QStringLiteral("event ") + QLatin1String(name));
        m_events.append(QLatin1String(name));
        WriteReport();
    }

    void OnStarted()
    {
        if (qEnvironmentVariableIsSet("TESSEL_PROBE_THREAD")) {
            auto *job = new CProbeJob;
            job->m_pCtrl = m_pApp->GetThreadManager()->CreateThread(job, true);
            job->m_pCtrl->Start();
        }
        Event("sigAppStarted");
        if (qEnvironmentVariableIsSet("TESSEL_PROBE_REFRESH")) {
            MeasureRefresh();
            return;
        }
        if (qEnvironmentVariableIsSet("TESSEL_PROBE_QUIT"))
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    }

    // A burst of key releases must lead to one refresh of the command states.
    void MeasureRefresh()
    {
        IMainFrame *frame = m_pApp->GetMainFrame();
        m_refreshes = 0;
        frame->sigCommandStatesUpdated.connect([this] { ++m_refreshes; });
        for (int i = 0; i < 5; ++i) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(frame->GetMainWindow(), &release);
        }
        QTimer::singleShot(500, qApp, [this] {
            m_measuredRefreshes = m_refreshes;
            WriteReport();
            QCoreApplication::quit();
        });
    }

    void WriteReport()
    {
        const QString path = qEnvironmentVariable("TESSEL_PROBE_OUT");
        if (path.isEmpty())
            return;
        QJsonObject report;
        report[QStringLiteral("events")] = m_events;
        QJsonArray plugins;
        for (const std::wstring &name : m_pApp->GetPluginNames())
            plugins.append(QString::fromStdWString(name));
        report[QStringLiteral("plugins")] = plugins;
        QJsonObject texts;
        for (const wchar_t *english : {L"&File", L"&Help", L"Preferences...", L"No such text in any file"})
            texts[QString::fromWCharArray(english)] = m_pApp->LoadQString(english);
        report[QStringLiteral("texts")] = texts;
        IASManager *prefs = m_pApp->GetASManager();
        if (IPreferenceVariable *language = prefs->FindVariable(L"te_ls_language"))
            report[QStringLiteral("language")] = QString::fromStdWString(language->GetString());
        if (IPreferenceVariable *runs = prefs->FindVariable(L"probe_runs"))
            report[QStringLiteral("runs")] = runs->GetInt();
        report[QStringLiteral("active")] = m_bActive;
        report[QStringLiteral("refreshes")] = m_measuredRefreshes;
        // Plug-ins are found by their exact display name.
        report[QStringLiteral("foundExact")] = m_pApp->GetPlugin(kName) == this;
        report[QStringLiteral("foundOtherCase")]
            = m_pApp->GetPlugin(QString::fromWCharArray(kName).toLower().toStdWString()) != nullptr;
        if (IMainFrame *frame = m_pApp->GetMainFrame()) {
            QMainWindow *window = frame->GetMainWindow();
            report[QStringLiteral("menus")] = dumpMenu(window->menuBar()->actions());
            QJsonObject toolBars;
            for (QToolBar *toolBar : window->findChildren<QToolBar *>())
                toolBars[toolBar->objectName()] = dumpMenu(toolBar->actions());
            report[QStringLiteral("toolbars")] = toolBars;
        }
        report[QStringLiteral("scaleX10")] = m_pApp->GetScaleFactorX10();
        report[QStringLiteral("smallIcon")] = qApp->style()->pixelMetric(QStyle::PM_SmallIconSize);
        report[QStringLiteral("appPath")] = QString::fromStdWString(m_pApp->GetAppPath());
        report[QStringLiteral("userDataPath")] = QString::fromStdWString(m_pApp->GetUserDataPath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(report).toJson());
    }

    IApplication *m_pApp = nullptr;
    int m_refreshes = 0;
    int m_measuredRefreshes = -1;
    QJsonArray m_events;
    bool m_bActive = false;
};

CProbePlugin g_probe;

} // namespace

TESSEL_PLUGIN_ENTRY(&g_probe)
