/*
 * Debugs the active document under node: a child process is started with its inspector open, a
 * communicator connects to that inspector, and a JavaScript debugger is attached to the
 * communicator. A run goes from Start to StartNodeDebugging, which starts node when the host
 * setting names the local machine, builds a new debugger and communicator pair, connects, sets the
 * breakpoints and lets the script go. Stepping, pausing and breakpoint calls go to the current
 * debugger and do nothing while there is none. The starter clears its process pointer before
 * letting the process go, so null means none is held.
 */
#include "Glance/Debugger/NodeJSDebugHandler.h"

#include "Glance/Debugger/JSDebugger.h"
#include "Glance/LiveView/ChromeCommunicator.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IOutputBar.h"
#include "Interface/IPreferences.h"
#include "Lib/MessageBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QHostAddress>
#include <QMainWindow>
#include <QTcpSocket>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace TE {
namespace Glance {

namespace {

// Used twice in CNodeJSServerStarter::Start, for the launch and then afresh for the inspector's
// port, so that call can hold its caller for about 20 seconds.
constexpr int kStartTimeoutMsecs = 10000;
constexpr int kDefaultInspectorPort = 9229;
// The local machine as the "Host:" setting names it.
const char kLocalHostMarker[] = "//localhost";

void PostOutput(SDK::IApplication *app, const QString &text)
{
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    if (SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr)
        output->AddTimedString(text, -1);
}

} // namespace

CNodeJSServerStarter::CNodeJSServerStarter(SDK::IApplication *app)
    : m_pApp(app)
{}

CNodeJSServerStarter::~CNodeJSServerStarter()
{
    Stop();
}

// True means that the program was launched, not that its inspector answers: when the port stays
// closed for 10 seconds or node ends early, the result is still true and the connection that
// follows has to find out.
bool CNodeJSServerStarter::Start(const QString &script, const QString &program, int port)
{
    Stop();
    m_sError.clear();
    // Created without a parent, so whoever clears m_pProcess also has to schedule the process for
    // deletion.
    auto *process = new QProcess;
    process->setProgram(program);
    // The inspector listens on the loopback interface only, and node waits for the
    // debugger before the script's first statement: the breakpoints are set before any
    // line of the script runs.
    process->setArguments({QStringLiteral("--inspect-brk=127.0.0.1:%1").arg(port), script});
    connect(process, &QProcess::readyReadStandardError, this, &CNodeJSServerStarter::OnReadyReadStandardError);
    connect(process, &QProcess::readyReadStandardOutput, this, &CNodeJSServerStarter::OnReadyReadStandardOutput);
    m_pProcess = process;
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(kStartTimeoutMsecs)) {
        m_sError = process->errorString();
        m_pProcess = nullptr;
        process->disconnect(this);
        process->deleteLater();
        return false;
    }
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CNodeJSServerStarter::OnProcessFinished);
    // On a busy machine node takes a while to open its inspector: wait for the port
    // (while the process lives) so that the connection does not come too early.
    QElapsedTimer clock;
    clock.start();
    // Event handling in the loop can run OnProcessFinished or Stop, which clear m_pProcess and
    // release the object. The local pointer is therefore only compared here, not dereferenced.
    while (m_pProcess == process && clock.elapsed() < kStartTimeoutMsecs) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(200))
            break;
        // Lets the output and exit slots run between tries. User input is held back, so no click
        // or key can begin another run inside this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    }
    return true;
}

// The pointer is cleared and the signals cut before the kill, so OnProcessFinished does not run
// during the wait and release the process a second time. Output not read by then is lost. The wait
// ends after 5 seconds at the latest.
void CNodeJSServerStarter::Stop()
{
    QProcess *process = m_pProcess;
    if (!process)
        return;
    m_pProcess = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
    process->deleteLater();
}

void CNodeJSServerStarter::Post(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        PostOutput(m_pApp, QString::fromUtf8(bytes));
}

void CNodeJSServerStarter::OnReadyReadStandardError()
{
    if (m_pProcess)
        Post(m_pProcess->readAllStandardError());
}

void CNodeJSServerStarter::OnReadyReadStandardOutput()
{
    if (m_pProcess)
        Post(m_pProcess->readAllStandardOutput());
}

// Runs when node ends by itself, as Stop cuts this connection first. Deletion is deferred because
// the process is still emitting the signal that led here.
void CNodeJSServerStarter::OnProcessFinished()
{
    QProcess *process = m_pProcess;
    if (!process)
        return;
    // What it wrote last still reaches the output window.
    Post(process->readAllStandardError());
    Post(process->readAllStandardOutput());
    m_pProcess = nullptr;
    process->disconnect(this);
    process->deleteLater();
}

const wchar_t *const CNodeJSDebugHandler::DefaultHost = L"http://localhost:9229";

CNodeJSDebugHandler::CNodeJSDebugHandler(SDK::IApplication *app)
    : CJSDebugHandler(nullptr, app)
    , m_starter(app)
{}

CNodeJSDebugHandler::~CNodeJSDebugHandler()
{
    m_starter.Stop();
    delete m_pDebugger;
    delete m_pCommunicator;
}

// Without a preferences manager both variables stay null, and StartNodeDebugging falls back to
// "node" and DefaultHost.
void CNodeJSDebugHandler::LoadSettings()
{
    SDK::IASManager *preferences = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!preferences)
        return;
    SDK::IPreferenceTab *tab = preferences->AddTab(L"Debuggers/NodeJS");
    const QString found = QStandardPaths::findExecutable(QStringLiteral("node"));
    const std::wstring program = found.isEmpty() ? std::wstring(L"node") : found.toStdWString();
    m_pNodePath = preferences->AddFileVariable(L"nodejs_command", tab, program, L"Path to node.exe:", std::wstring(),
                                               L"All Files (*)", 0, -1, -1);
    if (m_pNodePath && m_pNodePath->GetViewInfo())
        m_pNodePath->GetViewInfo()->SetCaption(L"Path to node.exe:", 1);
    m_pHost = preferences->AddTextVariable(L"nodejs_host", tab, DefaultHost, L"Host:", 0, 0, -1, -1);
}

void CNodeJSDebugHandler::Output(const QString &text) const
{
    PostOutput(m_pApp, text);
}

// One command for two cases: a paused script is resumed and gives true, anything else goes to
// StartNodeDebugging and gives false, however that run turns out.
bool CNodeJSDebugHandler::Start()
{
    if (m_pDebugger && m_pDebugger->IsPaused()) {
        m_pDebugger->Resume();
        return true;
    }
    StartNodeDebugging(QString());
    return false;
}

void CNodeJSDebugHandler::StartNodeDebugging(const QString &)
{
    if (!m_pApp)
        return;
    SDK::IView *view = m_pApp->GetActiveView();
    SDK::IDocument *document = view ? view->GetDocument() : nullptr;
    if (!document)
        return;
    // The document's title serves as the script's path. The ending is matched by case, so "app.js"
    // runs and "app.JS" is passed over without a message.
    const QString script = QString::fromStdWString(document->GetTitle());
    if (!script.endsWith(QLatin1String(".js"), Qt::CaseSensitive))
        return;
    const QString base = m_pHost ? QString::fromStdWString(m_pHost->GetString()) : QString::fromWCharArray(DefaultHost);
    if (base.contains(QLatin1String(kLocalHostMarker), Qt::CaseSensitive)) {
        const QString program = m_pNodePath ? QString::fromStdWString(m_pNodePath->GetString()) : QStringLiteral("node");
        const int port = QUrl(base, QUrl::TolerantMode).port(kDefaultInspectorPort);
        if (!m_starter.Start(script, program, port)) {
            Output(QStringLiteral("Cannot start nodejs: ") + program + QStringLiteral(": ") + m_starter.GetError());
            SDK::IMainFrame *frame = m_pApp->GetMainFrame();
            Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                              QMessageBox::Warning,
                              QStringLiteral("Warning"),
                              QStringLiteral("Cannot start nodejs"),
                              QMessageBox::Ok,
                              QMessageBox::Ok);
            return;
        }
    }
    // Each run gets a fresh pair. The debugger is deleted first, while the communicator it was
    // attached to still exists.
    delete m_pDebugger;
    m_pDebugger = nullptr;
    delete m_pCommunicator;
    m_pCommunicator = new CChromeCommunicator;
    m_pDebugger = new CJSDebugger;
    // Attached before connecting: ConnectToNode turns the debugger domain on and runs the event
    // loop, so events can arrive before it returns.
    m_pDebugger->Attach(m_pCommunicator, m_pApp, this);
    // Node waits for its debugger to go once the script has ended: the end of the
    // script's context ends the connection, and node with it.
    CChromeCommunicator *communicator = m_pCommunicator;
    // Shared because the handler below outlives this function; -1 means that no context has been
    // seen.
    auto mainContext = std::make_shared<int>(-1);
    QObject::connect(communicator, &CChromeCommunicator::sigDebuggerEvent, communicator,
                     [communicator, mainContext](const QJsonObject &event) {
                         const QString method = event.value(QStringLiteral("method")).toString();
                         const QJsonObject params = event.value(QStringLiteral("params")).toObject();
                         // Only the first context counts as the script's. If 1 is created and then
                         // 2, the end of 2 changes nothing and the end of 1 disconnects. The
                         // fallback -2 keeps an event without an id from matching.
                         if (method == QLatin1String("Runtime.executionContextCreated") && *mainContext < 0) {
                             *mainContext = params.value(QStringLiteral("context")).toObject().value(QStringLiteral("id")).toInt(-1);
                         } else if (method == QLatin1String("Runtime.executionContextDestroyed") && *mainContext >= 0
                                    && params.value(QStringLiteral("executionContextId")).toInt(-2) == *mainContext) {
                             // Queued, so that the socket is not closed in the middle of
                             // delivering this event; the call is dropped if the communicator is
                             // deleted first.
                             QMetaObject::invokeMethod(communicator, [communicator] { communicator->Disconnect(); },
                                                       Qt::QueuedConnection);
                         }
                     });
    if (!m_pCommunicator->ConnectToNode(script, base)) {
        Output(QStringLiteral("Cannot connect to NodeJS server"));
        return;
    }
    // The script waits: its breakpoints go in by its URL, then it runs.
    m_pDebugger->SetAllBreakpoints();
    m_pDebugger->RunIfWaiting();
}

bool CNodeJSDebugHandler::StepInto()
{
    if (m_pDebugger)
        m_pDebugger->StepInto();
    return false;
}

bool CNodeJSDebugHandler::StepOver()
{
    if (m_pDebugger)
        m_pDebugger->StepOver();
    return false;
}

// Ends our own node process, if one runs, before telling the debugger to stop; for an inspector we
// did not start only the second step applies.
bool CNodeJSDebugHandler::Stop()
{
    if (m_starter.IsRunning())
        m_starter.Stop();
    if (m_pDebugger)
        m_pDebugger->Stop();
    return false;
}

bool CNodeJSDebugHandler::Pause()
{
    if (m_pDebugger)
        m_pDebugger->Pause();
    return false;
}

bool CNodeJSDebugHandler::IsDebugging()
{
    return (m_pDebugger && m_pDebugger->IsPaused()) || m_starter.IsRunning();
}

void CNodeJSDebugHandler::ExpandVariable(Stepper::SVariableItem *item)
{
    if (m_pDebugger && item && m_pDebugger->IsPaused())
        m_pDebugger->ExpandItem(*item);
}

// Without a debugger nothing is kept here; StartNodeDebugging sets all breakpoints once it has
// connected.
void CNodeJSDebugHandler::AddBreakpoint(const std::wstring &file, int line)
{
    if (m_pDebugger)
        m_pDebugger->SetBreakpoint(file, line);
}

void CNodeJSDebugHandler::RemoveBreakpoint(const std::wstring &file, int line)
{
    if (m_pDebugger)
        m_pDebugger->UpdateBreakpoints(file, line);
}

void CNodeJSDebugHandler::RemoveAllBreakpoints()
{
    if (m_pDebugger)
        m_pDebugger->RemoveBreakpoints();
}

void CNodeJSDebugHandler::SetVariableValue(Stepper::SVariableItem *item)
{
    if (m_pDebugger && item)
        m_pDebugger->SetVariableValue(*item);
}

} // namespace Glance
} // namespace TE
