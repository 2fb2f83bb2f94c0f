/*
 * Adds a menu command that tests the project's database on a worker thread and reports the result
 * in the output bar. The command calls ConnectToProjectDatabase, which looks up the record, starts
 * the worker and returns; the worker queues Finish back through m_pContext. A set m_worker means a
 * test is under way, and it blocks a second one until Finish clears it. ShutDown waits for the
 * worker before it destroys the context the worker posts to.
 */
#include "Outside/MySQLClient/MySQLClientPlugin.h"

#include "Outside/MySQLClient/DBConnector.h"
#include "Outside/MySQLClient/ProjectDBConnectionManager.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IOutputBar.h"
#include "Lib/Trace.h"

#include <QCoreApplication>

namespace TE {
namespace SQLClient {

namespace {
// One fixed name is enough because m_worker admits a single opening at a time; addDatabase
// replaces an existing connection of the same name.
const char kConnectionName[] = "TesselProjectDatabase";
} // namespace

CMySQLClientPlugin::CMySQLClientPlugin()
    : m_manager(new CProjectDBConnectionManager)
{
    AddComponent(m_manager);
}

CMySQLClientPlugin::~CMySQLClientPlugin()
{
    // A process that ends without the program's shut-down: a worker still waiting for
    // a server is left to the end of the process.
    if (m_worker && m_worker->isRunning())
        (void)m_worker.release();
}

void CMySQLClientPlugin::InitComponent(SDK::IApplication *app)
{
    m_pApp = app;
    // Created here so that it belongs to the thread that calls InitComponent; queued calls to
    // Finish run in that thread.
    m_pContext = std::make_unique<QObject>();
    if (!app)
        return;
    if (SDK::IMainFrame *frame = app->GetMainFrame())
        m_fillMenu = frame->sigFillMenu.connect([this](SDK::IMenu *menu) { FillMenu(menu); });
    m_closing = app->sigAppClosing.connect([this] { ShutDown(); });
}

void CMySQLClientPlugin::FillMenu(SDK::IMenu *menu)
{
    SDK::MenuItemPtr plugins = menu->GetMenuItem({L"Plug&ins"});
    if (!plugins)
        return;
    SDK::MenuItemPtr submenu = plugins->InsertSubMenu(new SDK::CEmptyCmd(L"MySQL", L"", 0), -1);
    if (!submenu)
        return;
    SDK::ICommand *connect = new CConnectProjectDBCmd(this);
    submenu->InsertCommand(connect, -1, 0);
}

void CMySQLClientPlugin::Post(const QString &line)
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr;
    if (!output)
        return;
    output->PostString(line.toStdWString(), -1);
    if (SDK::IDocBarManager *bars = frame->GetDocBarManager()) {
        if (SDK::IBar *bar = output->GetBar())
            bars->ShowBar(bar, 1, 0);
    }
}

void CMySQLClientPlugin::ConnectToProjectDatabase()
{
    // The context is null before InitComponent and after ShutDown, so no worker can start then.
    if (m_worker || !m_pContext)
        return;
    std::optional<SDBConnectionInfo> found = m_manager->FindConnection([this](const QString &line) { Post(line); });
    if (!found) {
        Post(QStringLiteral("No database connection is known for this project"));
        return;
    }
    QObject *context = m_pContext.get();
    // The record moves into the lambda, so the worker shares no data with the caller; mutable lets
    // it overwrite the password afterwards.
    m_worker.reset(QThread::create([this, context, info = std::move(*found)]() mutable {
        const SConnectOutcome outcome = OpenConnection(info, QLatin1String(kConnectionName));
        const QString line = OutcomeText(info, outcome);
        // Comes after OpenConnection, which still needs the password.
        info.sPassword.assign(info.sPassword.size(), L'\0');
        // Qt drops this queued call if the context is destroyed before it is delivered.
        QMetaObject::invokeMethod(context, [this, line] { Finish(line); }, Qt::QueuedConnection);
    }));
    m_worker->start();
}

void CMySQLClientPlugin::Finish(const QString &line)
{
    if (m_worker) {
        // Finish can run while the thread is still leaving its lambda, so wait for its end before
        // deleting the QThread.
        m_worker->wait();
        m_worker.reset();
    }
    Post(line);
}

void CMySQLClientPlugin::ShutDown()
{
    // A worker ends within the driver's time-outs; its outcome is not posted any more.
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
    // Discards a Finish that is queued but not yet delivered, and makes later connect requests
    // return at once.
    m_pContext.reset();
    // Read before DropHandlers so that the trace reports how many there were.
    const std::size_t count = m_manager->HandlerCount();
    m_manager->DropHandlers();
    TE::Base::Trace(QStringLiteral("MySQL client: connection handlers dropped: %1").arg(count));
    m_fillMenu.disconnect();
    m_closing.disconnect();
}

CConnectProjectDBCmd::CConnectProjectDBCmd(CMySQLClientPlugin *plugin)
    : CEmptyCmd(L"Connect to Project Database")
    , m_pPlugin(plugin)
{}

void CConnectProjectDBCmd::Execute(int)
{
    m_pPlugin->ConnectToProjectDatabase();
}

void CConnectProjectDBCmd::Update(SDK::ICommandUI *ui)
{
    // One opening at a time.
    if (ui)
        ui->Enable(!m_pPlugin->IsConnecting());
}

} // namespace SQLClient
} // namespace TE

namespace {
// Static storage keeps the pointer given to the entry macro valid until the module's static
// objects are destroyed.
TE::SQLClient::CMySQLClientPlugin g_client;
}

TESSEL_PLUGIN_ENTRY(&g_client)
