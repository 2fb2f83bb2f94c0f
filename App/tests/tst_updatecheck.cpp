// The update check against a version server on 127.0.0.1: which answers bring up the
// new-version dialog, and that no request goes out when the check is switched off.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/StdComponent/CheckForUpdates.h"
#include "Components/TEPreferences/ASManager.h"
#include "Lib/MessageBox.h"
#include "Lib/tests/TestHttpServer.h"

#include <QDialog>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs the update checker against a local server and records the dialogs it raises. For each test,
// init() builds a registry, a preference manager and the server, and puts plain pointers to the
// first two on the application object, which is handed to the checker. A test then sets the
// server's answer or a stored setting, starts a checker, and compares m_shown and what the server
// recorded. cleanup() clears those pointers before destroying what they point to.
class CUpdateTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;

    TE::SDK::IASManager *m_pPrefs = nullptr;
    TE::SDK::IASManager *GetASManager() override { return m_pPrefs; }
};

// The cast holds because main() creates a CUpdateTestApp before any test runs.
CUpdateTestApp *App()
{
    return static_cast<CUpdateTestApp *>(qApp);
}

struct SShown
{
    QString title;
    QStringList labels;
};

} // namespace

class tst_updatecheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void switchedOffSendsNothing();
    void noAddressSendsNothing();
    void unreachableServerIsQuiet();

private:
    // Starts a checker as the main frame does and waits for its request to end.
    void RunCheck();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CTERegistryManager> m_pRegistry;
    std::unique_ptr<TE::SDK::CASManager> m_pPrefs;
    std::unique_ptr<TestHttp::CTestServer> m_pServer;
    QList<SShown> m_shown;
};

void tst_updatecheck::init()
{
    // The rows of answers_data() are newer or older than this version, so changing it changes what
    // they mean.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.6.0"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_pRegistry = std::make_unique<CTERegistryManager>();
    m_pRegistry->Init(App(),
                      L"Software\\Tessel\\TesselIDE\\",
                      new QSettings(m_dir->filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
    App()->m_pRegistry = m_pRegistry.get();
    // Built after the registry pointer is set, since stored preference values are read from there.
    m_pPrefs = std::make_unique<TE::SDK::CASManager>(App());
    App()->m_pPrefs = m_pPrefs.get();
    m_pServer = std::make_unique<TestHttp::CTestServer>();
    QVERIFY(m_pServer->Listen());
    // The server has to be listening by now, because its address goes into the registry.
    m_pRegistry->SetValue(L"Update", L"VersionAddress", m_pServer->WUrl(QStringLiteral("/version")));
    // The "&" is there so that answers() can see it escaped.
    m_pRegistry->SetValue(L"Update", L"DownloadPage", L"http://127.0.0.1:9/get?a=1&b=2");
    m_shown.clear();
    // The answerer copies the texts while the dialog exists and then accepts it, so no test waits
    // for a user.
    TE::Base::SetDialogAnswerer([this](QDialog &dialog) {
        SShown shown;
        shown.title = dialog.windowTitle();
        for (QLabel *label : dialog.findChildren<QLabel *>())
            shown.labels << label->text();
        m_shown << shown;
        dialog.accept();
    });
}

void tst_updatecheck::cleanup()
{
    // The answerer captures this test object, so it is removed before anything else is taken down.
    TE::Base::SetDialogAnswerer({});
    m_pServer.reset();
    App()->m_pPrefs = nullptr;
    m_pPrefs.reset();
    App()->m_pRegistry = nullptr;
    m_pRegistry.reset();
    m_dir.reset();
}

void tst_updatecheck::RunCheck()
{
    CCheckForUpdates checker(App());
    checker.Start();
    // The macro keeps the event loop running, which the reply needs, and the checker stays alive
    // on the stack meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(!checker.IsRequestRunning(), 20000);
}

void tst_updatecheck::answers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("offered");
    QTest::newRow("patch newer") << QByteArray("2.6.1") << true;
    // The second part decides: 7 is above 6, and the missing third part does not matter.
    QTest::newRow("minor newer, two parts") << QByteArray("2.7") << true;
    QTest::newRow("major only") << QByteArray("3") << true;
    // Compared as text, "2.10.0" would sort before "2.6.0"; as numbers, 10 is above 6.
    QTest::newRow("numbers, not text") << QByteArray("2.10.0") << true;
    QTest::newRow("trailing line end") << QByteArray("2.6.2\n") << true;
    QTest::newRow("same") << QByteArray("2.6.0") << false;
    QTest::newRow("older") << QByteArray("2.5.9") << false;
    QTest::newRow("older major") << QByteArray("1.9.9") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("garbled") << QByteArray("x") << false;
    // The 2.9 inside the page would be newer than 2.6.0, but it must not be picked out of the
    // markup.
    QTest::newRow("html page") << QByteArray("<html>2.9</html>") << false;
}

void tst_updatecheck::answers()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, offered);
    TestHttp::Route route;
    route.body = body;
    m_pServer->SetRoute("/version", route);

    RunCheck();

    QCOMPARE(m_pServer->Chain(), QList<QByteArray>{"/version"});
    // A failed comparison leaves the test here, so first() below is not called on an empty list.
    QCOMPARE(m_shown.size(), offered ? 1 : 0);
    if (offered) {
        QCOMPARE(m_shown.first().title, QStringLiteral("Tessel Update"));
        QVERIFY(m_shown.first().labels.contains(QStringLiteral("A new version of Tessel is available!")));
        // The download page is the link's target and text, escaped for the rich text.
        const QString page = QStringLiteral("http://127.0.0.1:9/get?a=1&amp;b=2");
        QVERIFY(m_shown.first().labels.contains(QStringLiteral("Please visit <a href=\"%1\">%1</a> and download new version").arg(page)));
    }
}

void tst_updatecheck::switchedOffSendsNothing()
{
    TestHttp::Route route;
    // Newer than 2.6.0, so a request that did go out would also bring up a dialog.
    route.body = "9.0.0";
    m_pServer->SetRoute("/version", route);
    // The user's stored choice, read when the preference is declared.
    m_pRegistry->SetValue(L"Variables", L"te_checkforupdates", L"INT:0");
    // The manager from init() was built before the choice was stored, so a new one has to read it.
    m_pPrefs = std::make_unique<TE::SDK::CASManager>(App());
    // The assignment above destroyed the old manager, which the application still points to until
    // this line.
    App()->m_pPrefs = m_pPrefs.get();

    CCheckForUpdates checker(App());
    checker.Start();
    QVERIFY(!checker.IsRequestRunning());
    // Gives a connection started late the time to reach the server and be counted.
    QTest::qWait(300);
    QCOMPARE(m_pServer->Connections(), 0);
    QVERIFY(m_shown.isEmpty());
    QVERIFY(m_pPrefs->FindVariable(L"te_checkforupdates"));
}

void tst_updatecheck::noAddressSendsNothing()
{
    m_pRegistry->SetValue(L"Update", L"VersionAddress", L"");
    CCheckForUpdates checker(App());
    checker.Start();
    QVERIFY(!checker.IsRequestRunning());
    QTest::qWait(200);
    QCOMPARE(m_pServer->Connections(), 0);
    // The check is still switched on, so it was the empty address that held the request back.
    QCOMPARE(m_pPrefs->FindVariable(L"te_checkforupdates")->GetInt(), 1);
}

void tst_updatecheck::unreachableServerIsQuiet()
{
    // The registry keeps the address of the closed server; the request must still end, or
    // RunCheck() fails on its timeout.
    m_pServer->Close();
    RunCheck();
    QVERIFY(m_shown.isEmpty());
}

int main(int argc, char **argv)
{
    CUpdateTestApp app(argc, argv);
    tst_updatecheck test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatecheck.moc"
