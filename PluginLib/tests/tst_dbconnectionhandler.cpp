// The connection-handler base and its registration with the database client: the
// record a fresh and a filled handler give, and what the registration makes and keeps
// with no client, with a client holding the manager, without it, and with a component
// of the manager's name that is not one.
#include "PluginLib/DBConnectionHandler.h"

#include "App/tests/StubPlugin.h"
#include "App/tests/TestApp.h"
#include "Interface/IPlugin.h"

#include <QtTest>

#include <boost/make_shared.hpp>

using TE::SQLClient::IProjectDBConnectionHandler;
using TE::SQLClient::SDBConnectionInfo;

namespace {

// Runs the handler registration against a fake host application, a stub client plug-in and a
// manager that owns what it is handed, then counts objects to see who kept the handler. The
// counters are shared by all CCountedHandler objects: construction raises both, destruction lowers
// g_alive alone, so a handler built and dropped can be told from one that was not built. The
// registration test zeroes them per row, because the record tests build handlers too.
int g_alive = 0;
int g_made = 0;

class CCountedHandler final : public TE::PluginLib::CDBConnectionHandler
{
public:
    explicit CCountedHandler(TE::SDK::IApplication *app)
        : CDBConnectionHandler(app)
    {
        ++g_alive;
        ++g_made;
    }
    ~CCountedHandler() override { --g_alive; }
    bool ReadConnection() override
    {
        // Five distinct values and no socket, so that a field which lands in the wrong place of
        // the record shows up in recordKeepsTheFieldOrder.
        m_sUserName = L"u1";
        m_sPassword = L"pw";
        m_sHost = L"db.local";
        m_sPort = L"3307";
        m_sDBName = L"site1";
        return true;
    }
};

class CManager final : public TE::SQLClient::IProjectDBConnectionManager
{
public:
    void InitComponent(TE::SDK::IPlugin *) override {}
    std::wstring GetComponentName() override { return L"IProjectDBConnectionManager"; }
    // The raw pointer passes into a unique_ptr here: from this call on the manager destroys the
    // handler.
    void AddConnectionHandler(IProjectDBConnectionHandler *handler) override { m_handlers.emplace_back(handler); }
    std::vector<std::unique_ptr<IProjectDBConnectionHandler>> m_handlers;
};

// Holds the manager's name, not its interface.
class CImpostor final : public TE::SDK::IComponent1<TE::SDK::IPlugin>
{
public:
    void InitComponent(TE::SDK::IPlugin *) override {}
    std::wstring GetComponentName() override { return L"IProjectDBConnectionManager"; }
};

class CHost final : public CTestApplication<CNoQtBase>
{
public:
    TE::SDK::IPlugin *GetPlugin(const std::wstring &name) override
    {
        // With no client set the test stops before GetPluginName, and every lookup gives null.
        return m_pClient && name == m_pClient->GetPluginName() ? m_pClient : nullptr;
    }
    TE::SDK::IPlugin *m_pClient = nullptr;
};

} // namespace

class tst_DBConnectionHandler : public QObject
{
    Q_OBJECT

private slots:
    void freshHandlerGivesEmptyRecord();
    void recordKeepsTheFieldOrder();
    void registration_data();
    void registration();
};

void tst_DBConnectionHandler::freshHandlerGivesEmptyRecord()
{
    // ReadConnection is not called, so the record shows the fields as construction left them; a
    // null application is enough for this.
    CCountedHandler handler(nullptr);
    const SDBConnectionInfo info = handler.GetConnection();
    for (const std::wstring *text : {&info.sUserName, &info.sPassword, &info.sHost, &info.sPort, &info.sSocket, &info.sDatabase})
        QVERIFY(text->empty());
}

void tst_DBConnectionHandler::recordKeepsTheFieldOrder()
{
    CCountedHandler handler(nullptr);
    QVERIFY(handler.ReadConnection());
    const SDBConnectionInfo info = handler.GetConnection();
    QCOMPARE(info.sUserName, std::wstring(L"u1"));
    QCOMPARE(info.sPassword, std::wstring(L"pw"));
    QCOMPARE(info.sHost, std::wstring(L"db.local"));
    QCOMPARE(info.sPort, std::wstring(L"3307"));
    // The socket sits between port and database: a record filled by position without it would put
    // "site1" here.
    QVERIFY(info.sSocket.empty());
    QCOMPARE(info.sDatabase, std::wstring(L"site1"));
}

void tst_DBConnectionHandler::registration_data()
{
    QTest::addColumn<bool>("client");
    QTest::addColumn<QString>("component");
    QTest::addColumn<int>("made");
    // Checked twice, as the manager's list size and as the number of live handlers; made 1 with
    // kept 0 is a handler built and destroyed again.
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("thrown");
    // The stub does get its manager in this row, but the host does not know the stub, so the
    // missing client alone must stop the registration.
    QTest::newRow("no client: nothing made") << false << "manager" << 0 << 0 << "";
    QTest::newRow("client with its manager") << true << "manager" << 1 << 1 << "";
    QTest::newRow("client without the manager")
        << true << "" << 1 << 0 << "Critical error: Can't find component IProjectDBConnectionManager";
    QTest::newRow("a component of that name, not a manager") << true << "impostor" << 1 << 0 << "Bad sweak pointer";
}

void tst_DBConnectionHandler::registration()
{
    QFETCH(bool, client);
    QFETCH(QString, component);
    QFETCH(int, made);
    QFETCH(int, kept);
    QFETCH(QString, thrown);

    g_alive = g_made = 0;
    auto manager = boost::make_shared<CManager>();
    CStubPlugin mysql(L"MySQL Plugin");
    if (component == QLatin1String("manager"))
        mysql.AddComponent(manager);
    else if (component == QLatin1String("impostor"))
        mysql.AddComponent(boost::make_shared<CImpostor>());
    CHost host;
    if (client)
        host.m_pClient = &mysql;

    QString text;
    try {
        TE::PluginLib::RegisterDBConnectionHandler<CCountedHandler>(&host);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    }
    // A row without expected text fails on any exception message; the others need only a part of
    // the message to match.
    QVERIFY2(thrown.isEmpty() ? text.isEmpty() : text.contains(thrown), qPrintable(text));
    QCOMPARE(g_made, made);
    QCOMPARE(int(manager->m_handlers.size()), kept);
    // A handler that found no manager is not left behind.
    QCOMPARE(g_alive, kept);
    // Dropping the manager's pointers must bring the count to zero, which shows that the manager
    // held the handlers alone.
    manager->m_handlers.clear();
    QCOMPARE(g_alive, 0);
}

QTEST_GUILESS_MAIN(tst_DBConnectionHandler)

#include "tst_dbconnectionhandler.moc"
