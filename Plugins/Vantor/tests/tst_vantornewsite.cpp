// The typical 6.x site behind the wizard's Finish, against real peers: a private MariaDB
// holds the site's database (made by the test, as the user would), "php -S" serves the
// new site, and the install script runs the plug-in's own 6.x sources, whose front page
// is then asked for. Also the refusals of bad data and bad values.

#include "Plugins/Vantor/Components/VantorExeption.h"
#include "Plugins/Vantor/Components/VantorNewSiteCreator.h"
#include "Plugins/Vantor/Components/VantorProjectWizards.h"
#include "Plugins/Vantor/tests/CreatorTestKit.h"

#include "App/tests/MariaDbServer.h"
#include "App/tests/TestFrame.h"
#include "Interface/IOutputBar.h"
#include "Lib/MessageBox.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TE::Vantor;

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Copies the tree below source into target.
bool CopyTree(const QString &source, const QString &target)
{
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = target + QLatin1Char('/') + QDir(source).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(file, copy))
            return false;
    }
    return true;
}

// The page at the address, as PHP's own client reads it.
QString Fetch(const QString &url)
{
    QProcess php;
    php.start(QStringLiteral("php"),
              {QStringLiteral("-r"), QStringLiteral("readfile($argv[1]);"), url});
    php.waitForFinished(60000);
    return QString::fromUtf8(php.readAllStandardOutput());
}

// The output bar's lines as the creator posts them.
class COutputRecorder : public TE::SDK::IOutputBar
{
public:
    void AddTimedString(QString text, int) override { lines << text; }
    void PostString(std::wstring text, int kind) override
    {
        lines << QStringLiteral("%1 %2").arg(kind).arg(Q(text));
    }
    TE::SDK::IBar *GetBar() override { return nullptr; }
    QStringList lines;
};

class COutputFrame : public CTestFrame
{
public:
    TE::SDK::IOutputBar *GetOutputBar() override { return &output; }
    COutputRecorder output;
};

const QString kData = QStringLiteral("Plugins/VantorData/Vantor6/");
// The database account: the percent-encoding of the settings line carries it through.
const QString kUser = QStringLiteral("t'user");
const QString kPassword = QStringLiteral("p@ss:w/rd'\\%");

} // namespace

class tst_vantornewsite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typicalSiteTwice();
    void noModules();
    void memoryShortage();
    void badData_data();
    void badData();
    void hostileValues_data();
    void hostileValues();
    void failedCopiesListed();

private:
    // The wizard's Finish with the values a user types; the project is "site" in the
    // test's folder, served at url.
    std::wstring Finish(const QString &url,
                        const QStringList &modules,
                        const QString &theme = QStringLiteral("BLUEMARINE"),
                        const QString &database = QStringLiteral("typical"));
    QString Folder() const { return m_dir->path() + QStringLiteral("/site/"); }
    QString Built(const QString &relative) const
    {
        return qEnvironmentVariable("TESSEL_BIN_DIR") + QLatin1Char('/') + kData + relative;
    }
    // Another database of the test's account.
    bool AddDatabase(const QString &name)
    {
        QString sql = QStringLiteral("CREATE DATABASE %1;").arg(name);
        for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")})
            sql += QStringLiteral(" GRANT ALL PRIVILEGES ON %1.* TO %2@%3;")
                       .arg(name, MariaDbServer::quoted(kUser), MariaDbServer::quoted(host));
        return m_db.execute(sql);
    }
    QStringList Rows(const QString &sql)
    {
        QString rows;
        if (!m_db.execute(sql, &rows))
            return {QStringLiteral("query failed: ") + m_db.lastError()};
        return rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int ScriptRequests(const QString &log) const
    {
        return QString::fromUtf8(Read(log)).count(
            QRegularExpression(QStringLiteral("GET /tetempinst-[0-9a-f]{32}\\.php")));
    }

    MariaDbServer m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    CVantorNewSiteWizard m_wizard;
    std::unique_ptr<CNewSiteCreator> m_pCreator;
    QStringList m_messages;
    QStringList m_dialogs;
};

void tst_vantornewsite::initTestCase()
{
    QVERIFY2(m_db.start(), qPrintable(m_db.lastError()));
    QVERIFY(m_db.addDatabaseUser(QStringLiteral("typical"), kUser, kPassword));
    m_wizard.Init(App(), nullptr);
    m_pCreator = std::make_unique<CNewSiteCreator>(&m_wizard);
    m_pCreator->SetApplication(App());
    m_wizard.SetCreator(m_pCreator.get());
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_messages << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
    TE::Base::SetDialogAnswerer([this](QDialog &dialog) {
        m_dialogs << QLatin1String(dialog.metaObject()->className());
        dialog.accept();
    });
}

void tst_vantornewsite::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(Folder()));
    m_messages.clear();
    m_dialogs.clear();
}

void tst_vantornewsite::cleanup()
{
    App()->m_sAppPath.clear();
    App()->m_pMainFrame = nullptr;
    m_dir.reset();
}

std::wstring tst_vantornewsite::Finish(const QString &url,
                                       const QStringList &modules,
                                       const QString &theme,
                                       const QString &database)
{
    m_wizard.ShowWizard(L"site", Folder().toStdWString(), url.toStdWString());
    // The wizard's boxes follow the folders of "temods" by name.
    const QStringList offered = QDir(Q(App()->GetAppPath()) + kData + QStringLiteral("temods"))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QString result = QStringLiteral("<root>\n<page>\n");
    const auto control = [&result](const QString &name, const QString &value) {
        result += QStringLiteral("<control name='") + name + QStringLiteral("' value='")
                  + Attr(value) + QStringLiteral("'/>\n");
    };
    control(QStringLiteral("dbname"), database);
    control(QStringLiteral("dbusname"), kUser);
    control(QStringLiteral("dbpass"), kPassword);
    control(QStringLiteral("dbhost"), m_db.host());
    control(QStringLiteral("dbport"), QString::number(m_db.port()));
    control(QStringLiteral("adminlogin"), QStringLiteral("ad'min"));
    control(QStringLiteral("adminpass"), QStringLiteral("s'ecret\\"));
    control(QStringLiteral("adminmail"), QStringLiteral("o'k@example.org"));
    control(QStringLiteral("projecturl"), url);
    for (int i = 0; i < offered.size(); ++i)
        control(QStringLiteral("predefmod%1").arg(i),
                modules.contains(offered.at(i)) ? QStringLiteral("1") : QStringLiteral("0"));
    control(QStringLiteral("theme"), theme);
    result += QStringLiteral("</page>\n</root>");
    return m_wizard.OnFinish(result.toStdWString());
}

void tst_vantornewsite::typicalSiteTwice()
{
    const QString log = m_dir->filePath(QStringLiteral("php.log"));
    CPhpServer php;
    QVERIFY(php.Start(Folder(), {}, log));
    // The address typed without its final "/", then with it: the same script address.
    QString url = php.Url();
    url.chop(1);
    QCOMPARE(Q(Finish(url, {QStringLiteral("home"), QStringLiteral("forum")})), QString());
    QCOMPARE(Q(m_pCreator->GetInstallUrl()).section(QLatin1Char('/'), 0, -2), url);
    QTRY_COMPARE_WITH_TIMEOUT(ScriptRequests(log), 1, 60000);
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(m_dialogs, QStringList());

    // The sources without the Savvo engine; the other engines and the themes are there.
    const QStringList files = Files(Folder());
    QVERIFY(!files.contains(QStringLiteral("themes/engines/savvo")));
    QVERIFY(files.filter(QStringLiteral("savvo")).isEmpty());
    QVERIFY(files.contains(QStringLiteral("themes/engines/phptemplate/phptemplate.engine")));
    QVERIFY(files.contains(QStringLiteral("themes/garland/screenshot.png")));
    QCOMPARE(Read(Folder() + QStringLiteral("index.php")),
             Read(Built(QStringLiteral("Src/index.php"))));
    // "forum" overlays the site's own forum module, whose other files stay; "home" has a
    // folder of its own among the shared modules.
    QCOMPARE(Read(Folder() + QStringLiteral("modules/forum/forum.module")),
             Read(Built(QStringLiteral("temods/forum/forum.module"))));
    QVERIFY(Read(Built(QStringLiteral("Src/modules/forum/forum.module")))
            != Read(Built(QStringLiteral("temods/forum/forum.module"))));
    QCOMPARE(Read(Folder() + QStringLiteral("modules/forum/forum.css")),
             Read(Built(QStringLiteral("Src/modules/forum/forum.css"))));
    QCOMPARE(Read(Folder() + QStringLiteral("modules/forum/forum.install")),
             Read(Built(QStringLiteral("temods/forum/forum.install"))));
    QCOMPARE(Files(Folder() + QStringLiteral("sites/all/modules")),
             (QStringList{QStringLiteral("home"),
                          QStringLiteral("home/home.info"),
                          QStringLiteral("home/home.install"),
                          QStringLiteral("home/home.module")}));
    // No script is left; the settings line points at the database.
    QVERIFY(files.filter(QStringLiteral("tetempinst")).isEmpty());
    const QStringList settings
        = QString::fromUtf8(Read(Folder() + QStringLiteral("sites/default/settings.php")))
              .split('\n');
    QVERIFY(settings.contains(
        QStringLiteral(
            "$db_url = 'mysql://t%27user:p%40ss%3Aw%2Frd%27%5C%25@127.0.0.1:%1/typical'; ")
            .arg(m_db.port())));
    QVERIFY(settings.contains(QStringLiteral("$db_prefix = ''; ")));
    QVERIFY(settings.contains(
        QStringLiteral("//   $db_url = 'mysql://username:password@localhost/databasename';")));

    // The site installed itself: the account, the modules, the theme, the front page.
    QCOMPARE(
        Rows(QStringLiteral("SELECT name, mail, pass = MD5('s''ecret\\\\') FROM typical.users;")),
        QStringList{QStringLiteral("ad'min\to'k@example.org\t1")});
    QCOMPARE(Rows(QStringLiteral(
                 "SELECT name FROM typical.system WHERE status = 1 ORDER BY type, name;")),
             (QStringList{QStringLiteral("forum"),
                          QStringLiteral("home"),
                          QStringLiteral("node"),
                          QStringLiteral("system"),
                          QStringLiteral("user"),
                          QStringLiteral("bluemarine")}));
    QCOMPARE(
        Rows(QStringLiteral("SELECT value FROM typical.variable WHERE name = 'theme_default';")),
        QStringList{QStringLiteral("s:10:\"bluemarine\";")});
    QCOMPARE(
        Rows(QStringLiteral("SELECT COUNT(*) FROM typical.blocks WHERE theme = 'bluemarine';")),
        QStringList{"3"});
    const QString front = Fetch(php.Url());
    QVERIFY2(front.contains(QStringLiteral("<body class=\"bluemarine\">"))
                 && front.contains(QStringLiteral("Welcome to your new site."))
                 && front.contains(QStringLiteral("About us")),
             qPrintable(front));
    QVERIFY2(Fetch(php.Url() + QStringLiteral("?q=forum"))
                 .contains(QStringLiteral("Questions and answers")),
             "no forum boards");

    // A second run over the same site and database: what exists is passed over, the
    // sources' files are copied anew and the user's own files stay.
    QVERIFY(Write(Folder() + QStringLiteral("index.php"), "<?php // edited\n"));
    QVERIFY(Write(Folder() + QStringLiteral("notes.txt"), "mine\n"));
    QCOMPARE(Q(Finish(php.Url(), {QStringLiteral("home"), QStringLiteral("forum")})), QString());
    QTRY_COMPARE_WITH_TIMEOUT(ScriptRequests(log), 2, 60000);
    QCOMPARE(Q(m_pCreator->GetInstallUrl()).section(QLatin1Char('/'), 0, -2), url);
    QVERIFY(Files(Folder()).filter(QStringLiteral("tetempinst")).isEmpty());
    QCOMPARE(Read(Folder() + QStringLiteral("index.php")), Read(Built(QStringLiteral("Src/index.php"))));
    QCOMPARE(Read(Folder() + QStringLiteral("notes.txt")), QByteArray("mine\n"));
    QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM typical.users;")), QStringList{"1"});
    QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM typical.node;")), QStringList{"3"});
    QCOMPARE(Rows(QStringLiteral("SELECT title FROM typical.node WHERE nid = 3;")),
             QStringList{QStringLiteral("Caf\u00e9 news")});
    QCOMPARE(m_messages, QStringList());
}

void tst_vantornewsite::noModules()
{
    QVERIFY(AddDatabase(QStringLiteral("bare")));
    CPhpServer php;
    QVERIFY(php.Start(Folder()));
    QCOMPARE(Q(Finish(php.Url(), {}, QStringLiteral("GARLAND"), QStringLiteral("bare"))),
             QString());
    QVERIFY(QFileInfo(Folder() + QStringLiteral("sites/all/modules")).isDir());
    QCOMPARE(Files(Folder() + QStringLiteral("sites/all/modules")), QStringList());
    QCOMPARE(
        Rows(QStringLiteral("SELECT name FROM bare.system WHERE status = 1 ORDER BY type, name;")),
        (QStringList{QStringLiteral("node"),
                     QStringLiteral("system"),
                     QStringLiteral("user"),
                     QStringLiteral("garland")}));
    QCOMPARE(Rows(QStringLiteral("SELECT value FROM bare.variable WHERE name = 'theme_default';")),
             QStringList{QStringLiteral("s:7:\"garland\";")});
}

void tst_vantornewsite::memoryShortage()
{
    CPhpServer php;
    QVERIFY(php.Start(Folder(), {QStringLiteral("-d"), QStringLiteral("memory_limit=8M")}));
    QCOMPARE(Q(Finish(php.Url(), {QStringLiteral("home")})),
             QStringLiteral("Cannot create vantor project because error:\nCritical error: Cannot "
                            "execute installation script\n"
                            "You must increase your PHP memory limit\nSet variable 'memory_limit' "
                            "in you php.ini to16M, "
                            "restart Apache and push 'FINISH' button again.\n"));
    QVERIFY(Files(Folder()).filter(QStringLiteral("tetempinst")).isEmpty());
    QCOMPARE(m_dialogs, QStringList());
}

void tst_vantornewsite::badData_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("dump"); // empty: none
    QTest::addColumn<bool>("sources");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("left"); // in the project folder afterwards

    QTest::newRow("no dump") << "bad_nodump" << QString() << true
                             << "Critical error: cannot open dump file" << QStringList();
    QTest::newRow("a bad statement")
        << "bad_statement"
        << "CREATE TABLE probe (id INT);\nINSERT INTO probe\nVALUES (1);\nSELEKT 1;\n"
        << true << "Critical error: Error while fill db:: You have an error in your SQL syntax"
        << QStringList();
    QTest::newRow("no sources") << "bad_sources"
                                << "CREATE TABLE probe (id INT);\n"
                                << false
                                << "Critical error: Can't correct settings.php: can't open file"
                                << QStringList{QStringLiteral("sites"),
                                               QStringLiteral("sites/all"),
                                               QStringLiteral("sites/all/modules")};
}

void tst_vantornewsite::badData()
{
    QFETCH(QString, database);
    QFETCH(QString, dump);
    QFETCH(bool, sources);
    QFETCH(QString, error);
    QFETCH(QStringList, left);
    QVERIFY(AddDatabase(database));
    const QString app = m_dir->filePath(QStringLiteral("app")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(app + kData + QStringLiteral("temods")));
    if (!dump.isEmpty())
        QVERIFY(Write(app + kData + QStringLiteral("dbdump.sql"), dump.toUtf8()));
    if (sources) {
        QVERIFY(CopyTree(Built(QStringLiteral("Src")), app + kData + QStringLiteral("Src")));
        QVERIFY(CopyTree(Built(QStringLiteral("temods")), app + kData + QStringLiteral("temods")));
    }
    App()->m_sAppPath = app;
    const QString answer = Q(Finish(QStringLiteral("http://127.0.0.1:9/"),
                                    {QStringLiteral("home")},
                                    QStringLiteral("GARLAND"),
                                    database));
    QVERIFY2(
        answer.startsWith(QStringLiteral("Cannot create vantor project because error:\n") + error),
        qPrintable(answer));
    QVERIFY(answer.endsWith(QLatin1Char('\n')));
    QCOMPARE(Files(Folder()), left);
    // The statements before the bad one have run.
    if (dump.contains(QLatin1String("SELEKT")))
        QCOMPARE(Rows(QStringLiteral("SELECT id FROM %1.probe;").arg(database)), QStringList{"1"});
}

void tst_vantornewsite::hostileValues_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("error");

    QTest::newRow("quote in the theme") << "GARLAND'); DROP TABLE users; --"
                                        << "Critical error: Unknown theme";
    QTest::newRow("path in the theme") << "../garland"
                                       << "Critical error: Unknown theme";
    QTest::newRow("no theme") << ""
                              << "Critical error: Unknown theme";
}

void tst_vantornewsite::hostileValues()
{
    QFETCH(QString, theme);
    QFETCH(QString, error);
    const QString answer = Q(Finish(QStringLiteral("http://127.0.0.1:9/"),
                                    {QStringLiteral("home")},
                                    theme,
                                    QStringLiteral("never_made")));
    QCOMPARE(answer,
             QStringLiteral("Cannot create vantor project because error:\n") + error
                 + QLatin1Char('\n'));
    // Refused before anything is written or asked of the database server.
    QCOMPARE(Files(Folder()), QStringList());
}

void tst_vantornewsite::failedCopiesListed()
{
    // A folder where the sources have a file: that copy fails, the others are made and
    // the failure is told in the output bar.
    QVERIFY(QDir().mkpath(Folder() + QStringLiteral("index.php")));
    COutputFrame frame;
    App()->m_pMainFrame = &frame;
    CPhpServer php;
    QVERIFY(php.Start(Folder()));
    const QString answer = Q(Finish(php.Url(), {QStringLiteral("home")}));
    App()->m_pMainFrame = nullptr;
    QCOMPARE(answer, QString());
    QCOMPARE(m_pCreator->GetFailedCopies(),
             QStringList{QDir::cleanPath(Folder() + QStringLiteral("index.php"))});
    QCOMPARE(frame.output.lines,
             QStringList{QStringLiteral("1 Vantor: cannot copy ")
                         + QDir::cleanPath(Folder() + QStringLiteral("index.php"))});
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("includes/bootstrap.inc")));
}

int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_vantornewsite test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vantornewsite.moc"
