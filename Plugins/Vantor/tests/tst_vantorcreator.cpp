// The empty-site creator behind the wizard's Finish, against real peers: the release
// list and archives from a local HTTPS server with a throw-away CA, a private MariaDB
// for the user and the database, and "php -S" serving the new site, whose stand-in
// installer reports what the install script handed it. Also the script texts with
// hostile values through "php -l", and the 6.x settings line.

#include "Plugins/Vantor/Components/HtmlErrorDlg.h"
#include "Plugins/Vantor/Components/VantorExeption.h"
#include "Plugins/Vantor/Components/VantorProjectCreator.h"
#include "Plugins/Vantor/Components/VantorProjectWizards.h"
#include "Plugins/Vantor/tests/CreatorTestKit.h"
#include "Plugins/Vantor/tests/VantorReleases.h"

#include "App/App/TERegistryManager.h"
#include "App/tests/MariaDbServer.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"
#include "Interface/IStatusBar.h"
#include "Lib/MessageBox.h"
#include "Lib/tests/TestHttpsServer.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <memory>
#include <set>

using namespace TE::Vantor;

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The status bar's progress as the creator drives it; Stop is pressed once the progress
// has moved, when the test asks for it.
class CStopBar : public TE::SDK::IStatusBar
{
public:
    void StartProgress(int, int, const std::wstring &text) override
    {
        started << Q(text);
        running = true;
    }
    void DisableStop() override {}
    void SetCurrentProgress(int) override {}
    void SetProgressPercents(int) override {}
    void StepProgress() override { ++steps; }
    void EndProgress() override { running = false; }
    bool IsStopRequested() override { return pressStop && steps > 0; }
    bool IsInProgress() override { return running; }
    QStringList started;
    int steps = 0;
    bool running = false;
    bool pressStop = false;
};

class CBarFrame : public CTestFrame
{
public:
    TE::SDK::IStatusBar *GetStatusBar() override { return &bar; }
    CStopBar bar;
};

// A creator whose fields a test fills, to see the scripts and the settings line.
class CScriptCreator : public CVantorEmptyProjectCreator
{
public:
    CScriptCreator()
        : CVantorEmptyProjectCreator(nullptr)
    {}
    void Fill(const std::wstring &hostile, const std::vector<std::wstring> &modules)
    {
        m_sDBName = m_sDBUser = m_sDBPassword = m_sHost = m_sPort = hostile;
        m_sSiteLogin = m_sSitePassword = m_sSiteMail = hostile;
        m_sProfile = L"standard";
        m_sTheme = L"zircon";
        m_modules = modules;
    }
    void SetDatabase(const std::wstring &user, const std::wstring &password, const std::wstring &host,
                     const std::wstring &port, const std::wstring &name)
    {
        m_sDBUser = user;
        m_sDBPassword = password;
        m_sHost = host;
        m_sPort = port;
        m_sDBName = name;
    }
    using CVantorProjectCreatorBase::CorrectSettingsFile;
    using CVantorProjectCreatorBase::FillDatabase;
    using CVantorProjectCreatorBase::ReadDumpFile;
    void SetPort(int port) { m_nPort = port; }
};

const QString kHostile = QStringLiteral("o'k\\u\"$x");

} // namespace

class tst_vantorcreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // First, while the server has no list.
    void cachedList();
    void refusedDownloads_data();
    void refusedDownloads();

    void installs_data();
    void installs();
    void htmlAnswer();
    void serverGoneMidRequest();
    void noWebServer();
    void badAdministratorPassword();
    void stoppedOrTimedOut_data();
    void stoppedOrTimedOut();

    void scriptsPassPhpLint();
    void settingsLine();
    void dumpTwice();
    void installAnswers_data();
    void installAnswers();

private:
    // The wizard's Finish with the values a user types; the project is "site" in the
    // test's folder, served at url.
    std::wstring Finish(const QString &release, const QStringList &modules, const QString &theme, const QString &url,
                        const QString &database = QStringLiteral("site_db"), const QString &rootPassword = QString());
    void ServeList(const QByteArray &list) { QVERIFY(m_https.Serve(QStringLiteral("/download/frameworks2/frameworks.xml"), list)); }
    bool ServeZip(const QString &path, const std::vector<SZipEntry> &entries);
    QByteArray List() const;
    QString Folder() const { return m_dir->path() + QStringLiteral("/site/"); }
    // The site's files besides the release's own and the installer's report.
    QStringList Leftovers() const;

    TestHttps::CHttpsServer m_https;
    MariaDbServer m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CTERegistryManager> m_pRegistry;
    CVantorEmptySiteWizard m_wizard;
    std::unique_ptr<CVantorEmptyProjectCreator> m_pCreator;
    QStringList m_messages;
    QStringList m_dialogs;
};

void tst_vantorcreator::initTestCase()
{
    QVERIFY2(m_https.Start(), qPrintable(m_https.Error()));
    QVERIFY(TestHttps::CHttpsServer::TrustInThisProcess(m_https.CaFile()));
    QVERIFY2(m_db.start(), qPrintable(m_db.lastError()));
    m_wizard.Init(App(), nullptr);
    m_pCreator = std::make_unique<CVantorEmptyProjectCreator>(&m_wizard);
    m_pCreator->SetApplication(App());
    m_wizard.SetCreator(m_pCreator.get());
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_messages << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
    TE::Base::SetDialogAnswerer([this](QDialog &dialog) {
        QString seen = QLatin1String(dialog.metaObject()->className());
        if (auto *view = dialog.findChild<QTextBrowser *>())
            seen += QStringLiteral(": ") + view->toPlainText() + (view->isReadOnly() ? " (read-only)" : " (editable)");
        m_dialogs << seen;
        dialog.accept();
    });
}

void tst_vantorcreator::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(Folder()));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("userdata"))));
    App()->m_sUserData = m_dir->filePath(QStringLiteral("userdata")) + QLatin1Char('/');
    m_pRegistry = std::make_unique<CTERegistryManager>();
    m_pRegistry->Init(App(), L"Software\\Tessel\\TesselIDE\\",
                      new QSettings(m_dir->filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
    App()->m_pRegistry = m_pRegistry.get();
    m_pRegistry->SetValue(L"Network", L"DownloadServer", m_https.Url(QStringLiteral("/")).toStdWString());
    QVERIFY(m_https.ClearRoutes());
    m_messages.clear();
    m_dialogs.clear();
}

void tst_vantorcreator::cleanup()
{
    App()->m_pRegistry = nullptr;
    m_pRegistry.reset();
    m_dir.reset();
}

bool tst_vantorcreator::ServeZip(const QString &path, const std::vector<SZipEntry> &entries)
{
    const QString zip = m_dir->filePath(QStringLiteral("made.zip"));
    QFile::remove(zip);
    return WriteZip(zip, entries) && m_https.Serve(path, Read(zip));
}

QByteArray tst_vantorcreator::List() const
{
    return "<?xml version=\"1.0\"?>\n<root>\n"
           "  <vantor7 link=\"vantor-7.98.zip\" ver=\"7.98\"/>\n"
           "  <vantor8 link=\"vantor-8.9.20.zip\" ver=\"8.9.20\"/>\n"
           "  <vantor9 link=\"vantor-9.5.1.zip\" ver=\"9.5.1\"/>\n</root>\n";
}

std::wstring tst_vantorcreator::Finish(const QString &release, const QStringList &modules, const QString &theme,
                                       const QString &url, const QString &database, const QString &rootPassword)
{
    m_wizard.ShowWizard(L"o'k\\site", Folder().toStdWString(), url.toStdWString());
    QString result = QStringLiteral("<root>\n<page>\n");
    const auto control = [&result](const QString &name, const QString &value) {
        result += QStringLiteral("<control name='") + name + QStringLiteral("' value='") + Attr(value) + QStringLiteral("'/>\n");
    };
    control(QStringLiteral("vantorver"), QStringLiteral("Vantor ") + release);
    control(QStringLiteral("dbname"), database);
    control(QStringLiteral("dbusname"), QStringLiteral("site'user\\"));
    control(QStringLiteral("dbpass"), QStringLiteral("p'w\\\"x"));
    control(QStringLiteral("rootname"), m_db.adminUser());
    control(QStringLiteral("rootpass"), rootPassword.isEmpty() ? m_db.adminPassword() : rootPassword);
    control(QStringLiteral("dbhost"), m_db.host());
    control(QStringLiteral("dbport"), QString::number(m_db.port()));
    control(QStringLiteral("tabprefix"), QString());
    control(QStringLiteral("profile"), QStringLiteral("Minimal Profile"));
    control(QStringLiteral("adminlogin"), QStringLiteral("ad'min\\"));
    control(QStringLiteral("adminpass"), QStringLiteral("s'ecret\\"));
    control(QStringLiteral("adminmail"), QStringLiteral("o'k@example.org"));
    control(QStringLiteral("projecturl"), url);
    for (const QString &module : modules)
        control(QStringLiteral("module"), module);
    control(QStringLiteral("theme"), theme);
    result += QStringLiteral("</page>\n</root>");
    return m_wizard.OnFinish(result.toStdWString());
}

QStringList tst_vantorcreator::Leftovers() const
{
    QStringList left;
    for (const QString &name : Files(Folder())) {
        if (name.startsWith(QLatin1String("tetempinst")) || name == QLatin1String("web.teconfig"))
            left << name;
    }
    return left;
}

void tst_vantorcreator::installs_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("modules");      // as the check boxes give them
    QTest::addColumn<QStringList>("installed");    // as the installer receives them
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("themeDownloaded");

    QTest::newRow("7.x") << "7.98" << QStringList{"FORUM", "BLOG"} << QStringList{"forum", "blog"} << "garland"
                         << false;
    QTest::newRow("8.x") << "8.9.20" << QStringList{"BLOCK", "TOUR"} << QStringList{"block", "tour"} << "olivero"
                         << false;
    QTest::newRow("9.x, a theme fetched apart") << "9.5.1" << QStringList{"ACTIVITY TRACKER", "BLOCK"}
                                                << QStringList{"activity_tracker", "block"} << "zircon" << true;
}

void tst_vantorcreator::installs()
{
    QFETCH(QString, release);
    QFETCH(QStringList, modules);
    QFETCH(QStringList, installed);
    QFETCH(QString, theme);
    QFETCH(bool, themeDownloaded);
    const int version = release.left(1).toInt();

    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/vantor-%1.zip").arg(release), StubRelease(release)));
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks/Vantor8/themes/zircon.zip"), StubTheme(QStringLiteral("zircon"))));
    // The folder of the settings keeps its permissions through the installation.
    QFileDevice::Permissions folderBefore;
    if (version != 7) {
        QVERIFY(QDir().mkpath(Folder() + QStringLiteral("sites/default")));
        QVERIFY(QFile::setPermissions(Folder() + QStringLiteral("sites/default"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        folderBefore = QFile::permissions(Folder() + QStringLiteral("sites/default"));
    }
    CPhpServer php;
    QVERIFY(php.Start(Folder()));

    const std::wstring database = (QStringLiteral("db`") + QString::number(version)).toStdWString();
    QCOMPARE(Q(Finish(release, modules, theme, php.Url(), Q(database))), QString());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));

    // The release is at the project root; its archive is gone, the list kept.
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("index.php")));
    QVERIFY(!QFileInfo::exists(App()->m_sUserData + QStringLiteral("dpl%1tmp.zip").arg(version)));
    QCOMPARE(Read(App()->m_sUserData + QStringLiteral("framework.xml")), List());
    QCOMPARE(QFileInfo::exists(Folder() + QStringLiteral("themes/zircon/zircon.info.yml")), themeDownloaded);
    const QStringList requests = m_https.Requests();
    QCOMPARE(requests.contains(QStringLiteral("/download/frameworks/Vantor8/themes/zircon.zip")), themeDownloaded);

    // What the installer received, intact.
    const QJsonObject report = QJsonDocument::fromJson(Read(Folder() + QStringLiteral("install-result.json"))).object();
    QVERIFY2(!report.isEmpty(), "the installer did not run");
    const QJsonObject forms = report.value("settings").toObject().value("forms").toObject();
    const QJsonObject mysql = forms.value("install_settings_form").toObject().value("mysql").toObject();
    QCOMPARE(mysql.value("database").toString(), Q(database));
    QCOMPARE(mysql.value("username").toString(), QStringLiteral("site'user\\"));
    QCOMPARE(mysql.value("password").toString(), QStringLiteral("p'w\\\"x"));
    QCOMPARE(mysql.value("port").toString(), QString::number(m_db.port()));
    const QJsonObject configure = forms.value("install_configure_form").toObject();
    QCOMPARE(configure.value("site_name").toString(), QStringLiteral("o'k\\site"));
    QCOMPARE(configure.value("site_mail").toString(), QStringLiteral("o'k@example.org"));
    const QJsonObject account = configure.value("account").toObject();
    QCOMPARE(account.value("name").toString(), QStringLiteral("ad'min\\"));
    QCOMPARE(account.value("pass").toObject().value("pass1").toString(), QStringLiteral("s'ecret\\"));
    QCOMPARE(report.value("settings").toObject().value("parameters").toObject().value("profile").toString(),
             QStringLiteral("minimal"));
    QStringList got;
    for (const QJsonValue &module : report.value("modules").toArray())
        got << module.toString();
    QCOMPARE(got, installed);
    QCOMPARE(report.value("default").toString(), theme);
    QVERIFY(report.value("config_parked").toBool());

    // Afterwards: the configuration back as shipped, no script, no parked copy, the
    // permissions as they were.
    QCOMPARE(Read(Folder() + QStringLiteral("web.config")), StubWebConfig());
    QCOMPARE(Leftovers(), QStringList());
    if (version != 7) {
        QCOMPARE(QFile::permissions(Folder() + QStringLiteral("sites/default")), folderBefore);
        QCOMPARE(QFile::permissions(Folder() + QStringLiteral("sites/default/settings.php")),
                 QFile::permissions(Folder() + QStringLiteral("sites/default/default.settings.php")));
        QVERIFY(report.value("settings_perms").toInt() & 02);
        QVERIFY(report.value("folder_perms").toInt() & 02);
    }

    // The user and the database: the site's account logs in to it.
    {
        QSqlDatabase login = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("check"));
        login.setHostName(m_db.host());
        login.setPort(m_db.port());
        login.setUserName(QStringLiteral("site'user\\"));
        login.setPassword(QStringLiteral("p'w\\\"x"));
        login.setDatabaseName(Q(database));
        QVERIFY2(login.open(), qPrintable(login.lastError().text()));
        login.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    QString users;
    QVERIFY(m_db.execute(QStringLiteral("SELECT CONCAT(User, '@', Host) FROM mysql.user WHERE Host = '%';"), &users));
    QCOMPARE(users.trimmed(), QString());
    // The creator's connections are gone.
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void tst_vantorcreator::htmlAnswer()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/vantor-8.9.20.zip"),
                     StubRelease(QStringLiteral("8.9.20"), EStubInstaller::Html)));
    CPhpServer php;
    QVERIFY(php.Start(Folder()));
    QCOMPARE(Q(Finish(QStringLiteral("8.9.20"), {}, QStringLiteral("olivero"), php.Url())),
             QStringLiteral("Cannot create vantor project because error:\nCritical error: Cannot execute installation script\n"));
    QCOMPARE(m_dialogs.size(), 1);
    QVERIFY2(m_dialogs.at(0).startsWith(QLatin1String("TE::Vantor::CHtmlErrorDlg: Installer failed")), qPrintable(m_dialogs.at(0)));
    QVERIFY(m_dialogs.at(0).endsWith(QLatin1String("(read-only)")));
    QCOMPARE(Read(Folder() + QStringLiteral("web.config")), StubWebConfig());
    QCOMPARE(Leftovers(), QStringList());

    // The wizard stays open; a second Finish runs the whole creation again over what
    // the first one left, the user and the database included.
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/vantor-8.9.20.zip"), StubRelease(QStringLiteral("8.9.20"))));
    QCOMPARE(Q(Finish(QStringLiteral("8.9.20"), {}, QStringLiteral("olivero"), php.Url())), QString());
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("install-result.json")));
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(Leftovers(), QStringList());
}

void tst_vantorcreator::serverGoneMidRequest()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/vantor-9.5.1.zip"),
                     StubRelease(QStringLiteral("9.5.1"), EStubInstaller::KillServer)));
    CPhpServer php;
    QVERIFY(php.Start(Folder()));
    QCOMPARE(Q(Finish(QStringLiteral("9.5.1"), {}, QStringLiteral("olivero"), php.Url())), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!php.IsRunning(), 30000);
    // The project is made; the user learns that the site is not installed, and where.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.at(0).startsWith(QLatin1String("Warning: The site is not installed")), qPrintable(m_messages.at(0)));
    QVERIFY(m_messages.at(0).contains(php.Url() + QStringLiteral("tetempinst-")));
    QCOMPARE(Read(Folder() + QStringLiteral("web.config")), StubWebConfig());
    QCOMPARE(Leftovers(), QStringList());
    QCOMPARE(QFile::permissions(Folder() + QStringLiteral("sites/default/settings.php")),
             QFile::permissions(Folder() + QStringLiteral("sites/default/default.settings.php")));
}

void tst_vantorcreator::noWebServer()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/vantor-8.9.20.zip"), StubRelease(QStringLiteral("8.9.20"))));
    const QString url = QStringLiteral("http://127.0.0.1:%1/site").arg(FreePort());
    QCOMPARE(Q(Finish(QStringLiteral("8.9.20"), {}, QStringLiteral("olivero"), url)), QString());
    QCOMPARE(m_messages.size(), 1);
    // The address got its "/" before the script's name.
    QVERIFY2(m_messages.at(0).contains(url + QStringLiteral("/tetempinst-")), qPrintable(m_messages.at(0)));
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("index.php")));
    QCOMPARE(Leftovers(), QStringList());
}

void tst_vantorcreator::badAdministratorPassword()
{
    ServeList(List());
    const int before = m_https.Requests().size();
    const QString answer = Q(Finish(QStringLiteral("8.9.20"), {}, QStringLiteral("olivero"), QStringLiteral("http://127.0.0.1:1/"),
                                    QStringLiteral("site_db"), QStringLiteral("wrong")));
    const QString prefix = QStringLiteral("Cannot create vantor project because error:\nCritical error: MySQL connection failed:: ");
    QVERIFY2(answer.startsWith(prefix) && answer.size() > prefix.size() + 1 && answer.endsWith(QLatin1Char('\n')),
             qPrintable(answer));
    QVERIFY2(answer.contains(QLatin1String("Access denied")), qPrintable(answer));
    // Nothing is fetched or written before the database is there.
    QCOMPARE(m_https.Requests().size(), before);
    QCOMPARE(Files(Folder()), QStringList());
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void tst_vantorcreator::stoppedOrTimedOut_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("why");
    QTest::newRow("Stop pressed") << true << "(stopped)";
    QTest::newRow("its own time-out") << false << "(no answer in time)";
}

void tst_vantorcreator::stoppedOrTimedOut()
{
    QFETCH(bool, stop);
    QFETCH(QString, why);
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/vantor-8.9.20.zip"),
                     StubRelease(QStringLiteral("8.9.20"), EStubInstaller::Hang)));
    // The request's own limit, not the transfer time-out of other downloads.
    m_pRegistry->SetValue(L"Vantor", L"InstallTimeout", stop ? L"3600" : L"2");
    CPhpServer php;
    QVERIFY(php.Start(Folder()));
    CBarFrame frame;
    frame.bar.pressStop = stop;
    App()->m_pMainFrame = &frame;
    const std::wstring answer = Finish(QStringLiteral("8.9.20"), {}, QStringLiteral("olivero"), php.Url());
    App()->m_pMainFrame = nullptr;
    QCOMPARE(Q(answer), QString());
    QCOMPARE(frame.bar.started.size(), 1);
    QVERIFY(frame.bar.started.at(0).contains(php.Url() + QStringLiteral("tetempinst-")));
    QVERIFY(!frame.bar.running);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.at(0).startsWith(QLatin1String("Warning: The site is not installed"))
                 && m_messages.at(0).endsWith(why + QLatin1Char('.')),
             qPrintable(m_messages.at(0)));
    QCOMPARE(Read(Folder() + QStringLiteral("web.config")), StubWebConfig());
    QCOMPARE(Leftovers(), QStringList());
}

void tst_vantorcreator::refusedDownloads_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("zipSlip");
    QTest::addColumn<QStringList>("requests");   // what the creator asked of the server

    const QString listPath = QStringLiteral("/download/frameworks2/frameworks.xml");
    const QString zipPath = QStringLiteral("/download/frameworks2/vantor-8.9.20.zip");
    QTest::newRow("no list, no copy") << QByteArray() << false << QStringList{listPath};
    QTest::newRow("no element for the version")
        << QByteArray("<root><vantor7 link=\"vantor-7.98.zip\" ver=\"7.98\"/></root>") << false << QStringList{listPath};
    QTest::newRow("a release leaving its folder")
        << QByteArray("<root><vantor8 link=\"vantor-8.9.20.zip\" ver=\"8.9.20\"/></root>") << true
        << QStringList{listPath, zipPath};
    QTest::newRow("a wrong size")
        << QByteArray("<root><vantor8 link=\"vantor-8.9.20.zip\" ver=\"8.9.20\" size=\"12\"/></root>") << false
        << QStringList{listPath, zipPath};
}

void tst_vantorcreator::refusedDownloads()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, zipSlip);
    QFETCH(QStringList, requests);
    QFile::remove(m_dir->filePath(QStringLiteral("log")));
    if (!list.isEmpty())
        ServeList(list);
    else
        QFile::remove(App()->m_sUserData + QStringLiteral("framework.xml"));
    std::vector<SZipEntry> release = StubRelease(QStringLiteral("8.9.20"));
    if (zipSlip)
        release.push_back({QStringLiteral("vantor-8.9.20/../../outside.php"), "<?php\n", false, 0100644});
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/vantor-8.9.20.zip"), release));
    const int before = m_https.Requests().size();

    QCOMPARE(Q(Finish(QStringLiteral("8.9.20"), {}, QStringLiteral("olivero"), QStringLiteral("http://127.0.0.1:1/"))),
             QStringLiteral("Cannot create vantor project because error:\nCritical error: Cannot download Vantor\n"));
    QCOMPARE(m_https.Requests().mid(before), requests);
    QCOMPARE(Files(Folder()), QStringList());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("outside.php"))));
    QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/../outside.php")));
    if (list.isEmpty())
        QFile::remove(App()->m_sUserData + QStringLiteral("framework.xml"));
}

void tst_vantorcreator::cachedList()
{
    // No list on the server: the copy's whole addresses are used, an http one among them
    // refused when the server is https.
    const QString good = m_https.Url(QStringLiteral("/elsewhere/v8.zip"));
    QVERIFY(ServeZip(QStringLiteral("/elsewhere/v8.zip"), StubRelease(QStringLiteral("8.9.20"))));
    const QByteArray copy = "<root><vantor8 link=\"nothing.zip\" bkurl=\"" + good.toUtf8()
                            + "\" ver=\"8.9.20\"/><vantor9 bkurl=\"http://127.0.0.1:1/v9.zip\" ver=\"9.5.1\"/></root>\n";
    QFile file(App()->m_sUserData + QStringLiteral("framework.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(copy);
    file.close();
    QCOMPARE(Q(m_pCreator->GetReleaseLink8()), good);
    QCOMPARE(Q(m_pCreator->GetReleaseLink9()), QString());
    QCOMPARE(Read(App()->m_sUserData + QStringLiteral("framework.xml")), copy);
    QVERIFY(m_pCreator->DownloadRelease8(Folder().toStdWString()));
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("autoload.php")));
}

void tst_vantorcreator::scriptsPassPhpLint()
{
    const std::wstring hostile = L"a'b\\c\\'d\"e$f?>g</script>\nh";
    CScriptCreator creator;
    creator.Fill(hostile, {L"activity tracker", L"block"});
    const std::wstring folder = (m_dir->path() + QLatin1Char('/')).toStdWString();
    const std::vector<std::wstring> names = {creator.WriteInstallScript7(folder), creator.WriteInstallScript8(folder),
                                             creator.WriteInstallScript9(folder), creator.WriteInstallScript(folder)};
    for (const std::wstring &name : names) {
        QVERIFY2(QRegularExpression(QStringLiteral("^tetempinst-[0-9a-f]{32}\\.php$")).match(Q(name)).hasMatch(),
                 qPrintable(Q(name)));
        QCOMPARE(PhpLint(m_dir->path() + QLatin1Char('/') + Q(name)), QString());
    }
    QCOMPARE(std::set<std::wstring>(names.begin(), names.end()).size(), std::size_t(4));

    // The values come back from PHP as typed.
    const QString probe = m_dir->filePath(QStringLiteral("probe.php"));
    QFile out(probe);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QStringList lines = creator.InstallScript8();
    // Only the settings array: lines 6 to 41.
    out.write(("<?php\n" + lines.mid(5, 36).join('\n') + "\necho json_encode($settings);\n").toUtf8());
    out.close();
    QProcess php;
    php.start(QStringLiteral("php"), {probe});
    QVERIFY(php.waitForFinished(60000));
    const QJsonObject settings = QJsonDocument::fromJson(php.readAllStandardOutput()).object();
    QCOMPARE(settings.value("forms").toObject().value("install_settings_form").toObject().value("mysql").toObject()
                 .value("password").toString(),
             Q(hostile));
    // Blanks of module names become "_" for 8.x and 9.x, not for 7.x.
    QVERIFY(lines.contains(QStringLiteral("\t\t$modules1 = array( 'activity_tracker', 'block', );")));
    QVERIFY(creator.InstallScript7().contains(QStringLiteral("\t\t$modules1 = array( 'activity tracker', 'block', );")));
    QCOMPARE(creator.InstallScript7().size(), 49);
    QCOMPARE(lines.size(), 51);
    QCOMPARE(creator.InstallScript9().size(), 53);
}

void tst_vantorcreator::settingsLine()
{
    CScriptCreator creator;
    creator.SetDatabase(L"u@s:e/r", L"p'w@x", L"db.host", L"3307", L"site");
    const QString path = Folder() + QStringLiteral("sites/default/settings.php");
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?php\n$db_url = 'mysql://username:password@localhost/databasename';\n"
               " $db_url = 'kept';\n$db_prefix = '';\n");
    file.close();
    creator.CorrectSettingsFile(Folder().toStdWString());
    QCOMPARE(QString::fromUtf8(Read(path)),
             QStringLiteral("<?php\n$db_url = 'mysql://u%40s%3Ae%2Fr:p%27w%40x@db.host:3307/site'; \n"
                            " $db_url = 'kept';\n$db_prefix = ''; \n"));
    QCOMPARE(PhpLint(path), QString());
    QVERIFY(QFile::remove(path));
    QVERIFY_EXCEPTION_THROWN(creator.CorrectSettingsFile(Folder().toStdWString()), CVantorExeption);
}

void tst_vantorcreator::dumpTwice()
{
    QVERIFY(m_db.addDatabaseUser(QStringLiteral("typical"), QStringLiteral("t'user"), QStringLiteral("t\\pw")));
    const QString app = m_dir->filePath(QStringLiteral("app")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(app + QStringLiteral("Plugins/VantorData/Vantor6")));
    QFile dump(app + QStringLiteral("Plugins/VantorData/Vantor6/dbdump.sql"));
    QVERIFY(dump.open(QIODevice::WriteOnly));
    dump.write("-- a comment; it is no statement;\n"
               "CREATE TABLE node (id INT PRIMARY KEY, title VARCHAR(20));\n"
               "INSERT INTO node\nVALUES (1, 'caf\xc3\xa9');\n"
               "INSERT INTO node VALUES (2, 'two');\n"
               "INSERT INTO node VALUES (3, 'unfinished')\n");
    dump.close();
    App()->m_sAppPath = app;
    CScriptCreator creator;
    creator.SetApplication(App());
    creator.SetDatabase(L"t'user", L"t\\pw", m_db.host().toStdWString(), std::wstring(), L"typical");
    creator.SetPort(m_db.port());
    QCOMPARE(creator.ReadDumpFile().size(), std::size_t(3));
    // The second run meets the table and the rows that exist.
    creator.FillDatabase();
    creator.FillDatabase();
    QString rows;
    QVERIFY(m_db.execute(QStringLiteral("SELECT id, title FROM typical.node ORDER BY id;"), &rows));
    QCOMPARE(rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("1\tcaf\u00e9"), QStringLiteral("2\ttwo")}));
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());

    QVERIFY(dump.remove());
    QString thrown;
    try {
        creator.FillDatabase();
    } catch (const TE::PluginLib::CProjectException &error) {
        thrown = Q(error.GetText());
    }
    App()->m_sAppPath.clear();
    QCOMPARE(thrown, QStringLiteral("Critical error: cannot open dump file"));
}

void tst_vantorcreator::installAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("error");     // empty: accepted
    QTest::addColumn<bool>("shown");

    QTest::newRow("all ok") << "all ok" << "" << false;
    QTest::newRow("all ok and a line feed") << "all ok\n" << "Critical error: Cannot execute installation script" << true;
    QTest::newRow("need memory")
        << "need memory :32M"
        << "Critical error: Cannot execute installation script\nYou must increase your PHP memory limit\n"
           "Set variable 'memory_limit' in you php.ini to32M, restart Apache and push 'FINISH' button again."
        << false;
    QTest::newRow("need memory, no limit")
        << "need memory"
        << "Critical error: Cannot execute installation script\nYou must increase your PHP memory limit\n"
           "Set variable 'memory_limit' in you php.ini to, restart Apache and push 'FINISH' button again."
        << false;
    QTest::newRow("a PHP error") << "<b>Parse error</b>" << "Critical error: Cannot execute installation script" << true;
}

void tst_vantorcreator::installAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QString, error);
    QFETCH(bool, shown);
    QString thrown;
    try {
        m_pCreator->CheckInstallAnswer(answer.toStdWString());
    } catch (const CVantorExeption &exception) {
        thrown = Q(exception.GetText());
    }
    QCOMPARE(thrown, error);
    QCOMPARE(m_dialogs.size(), shown ? 1 : 0);
    QVERIFY(m_messages.isEmpty());
}

int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_vantorcreator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vantorcreator.moc"
