// The Kesmic plug-in in the real program on the test's display: the "Kesmic" sub-menu,
// a new site through "Create Project" (the new-project dialog offering the Kesmic type
// alone, the wizard filled and finished) against a local HTTPS server with a throw-away
// CA and a private MariaDB, the configuration on disk as php reads it; "Kesmic 4" ticked
// in the Plugins Manager is on again after a restart.

#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"
#include "PluginLib/tests/SiteProgramHelpers.h"
#include "Plugins/Kesmic/tests/KesmicReleases.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {







} // namespace

// One test makes two runs of the program over the same sandbox. The first creates the site and
// ticks an edition, and the second starts from the configuration file and the site folder the
// first left behind, so neither the runs nor the checks between them can change places.
class tst_KesmicProgram : public QObject
{
    Q_OBJECT

private slots:
    void newSiteThroughTheMenu();
};

void tst_KesmicProgram::newSiteThroughTheMenu()
{
    // Owns the database, the sandbox and the folder used below. db and box are references into it,
    // so it has to live until the last check.
    SiteProgram::CNewSiteSetup setup;
    // The list offers both editions, but only the 4.0.3 archive gets contents here. That is why
    // the wizard below has to click "CMS 4.0.3".
    QVERIFY2(
        setup.Start(
            QStringLiteral("libKesmic.so"),
            "<?xml version=\"1.0\"?>\n<root>\n"
            "  <kesmic30 link=\"k3.zip\" ver=\"3-9-28-stable-full_package-\"/>\n"
            "  <kesmic40 link=\"kesmic-4.0.3.zip\" ver=\"4-0-3-stable-full_package-\"/>\n</root>\n",
            QStringLiteral("kesmic-4.0.3.zip"),
            StubRelease(QStringLiteral("4.x"))),
        qPrintable(setup.Error()));
    MariaDbServer &db = setup.Db();
    AppSandbox &box = setup.Box();
    const QString www = setup.Www();
    const QString site = www + QStringLiteral("/site/");
    const QProcessEnvironment env = setup.Env();

    const QJsonObject newProject = SiteProgram::NewProjectDialog(
        QStringLiteral("site"), www, QStringLiteral("http://localhost/site/"));
    // The values carry a single quote, a backslash, a dollar sign and double quotes on purpose:
    // each can end or alter a PHP string literal if it is written unescaped. The C++ literal
    // "p'w\\x$y" is the text p'w\x$y, and php has to read back exactly that.
    const QJsonObject wizard{
        {QStringLiteral("fill"),
         setup.WithDatabase(
             QJsonObject{{QStringLiteral("dbusname"), QStringLiteral("o'k\\u")},
                         {QStringLiteral("dbpass"), QStringLiteral("p'w\\x$y")},
                         {QStringLiteral("adminpass"), QStringLiteral("s'ecret")},
                         {QStringLiteral("adminmail"), QStringLiteral("admin@example.org")},
                         {QStringLiteral("sitename"), QStringLiteral("My \"Kesmic\" site")}})},
        {QStringLiteral("click"), QJsonArray{QStringLiteral("CMS 4.0.3")}},
        {QStringLiteral("button"), QStringLiteral("finish")},
        {QStringLiteral("closeIfOpen"), true}};
    // resultAt picks results by position in this array, so a step put in between shifts every
    // index below. The Plugins Manager comes last so that its rows show the state after the site
    // was created, before its own tick takes effect.
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Kesmic")},
              {QStringLiteral("text"), QStringLiteral("-")}}), // 0
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Kesmic/Create Project")}}), // 1
        pluginsManagerStep({{QStringLiteral("Kesmic 4"), true}}),                           // 2
    };
    // The dialog answers are listed in the order the dialogs appear: the new-project dialog first,
    // then the wizard it leads to.
    const SRun run = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{newProject, wizard}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(textsOf(resultAt(run, 0).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Create Module"),
                          QStringLiteral("Create Component"), QStringLiteral("Go to www.kesmic.org")}));
    QVERIFY2(resultAt(run, 1).value(QStringLiteral("found")).toBool(), "no Create Project");
    QVERIFY(resultAt(run, 1).value(QStringLiteral("enabled")).toBool());

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    // The exact size also catches an unexpected third dialog.
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(textsOf(dialogs.at(0).toObject().value(QStringLiteral("rows"))), QStringList{QStringLiteral("Create Empty Kesmic Site")});
    const QJsonObject shown = dialogs.at(1).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QStringList masked = textsOf(shown.value(QStringLiteral("masked")));
    // Sorted so that the order of the fields in the wizard does not matter. The comparison is
    // still exact, so a password field that loses its mask fails, and so does a plain field that
    // gains one.
    masked.sort();
    QCOMPARE(masked, (QStringList{QStringLiteral("adminpass"), QStringLiteral("dbpass"), QStringLiteral("rootpass")}));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(), qPrintable(messageTexts(run).join('\n')));
    // A wizard that closed may still have shown a message on the way, so the list has to be empty
    // as well.
    QCOMPARE(messageTexts(run), QStringList());

    // The configured site and its project file; no installer left.
    const QJsonObject values = PhpConfiguration(site + QStringLiteral("configuration.php"));
    // The private server listens on its own port, so the port has to be part of the host value.
    QCOMPARE(values.value("host").toString(), QStringLiteral("127.0.0.1:%1").arg(db.port()));
    QCOMPARE(values.value("user").toString(), QStringLiteral("o'k\\u"));
    QCOMPARE(values.value("password").toString(), QStringLiteral("p'w\\x$y"));
    QCOMPARE(values.value("db").toString(), QStringLiteral("site"));
    QCOMPARE(values.value("sitename").toString(), QStringLiteral("My \"Kesmic\" site"));
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("installation")));
    QVERIFY(QFileInfo::exists(site + QStringLiteral("site.tepprj")));
    // Passwords belong in the site's configuration only: the administrator's must not stay in the
    // program's settings, nor the database's in the project file.
    QVERIFY(!readAll(box.configFile()).contains("s'ecret"));
    QVERIFY(!readAll(site + QStringLiteral("site.tepprj")).contains("p'w"));
    // The Plugins Manager's rows as it opened: both, none ticked (opening a site does not
    // switch an edition on).
    QCOMPARE(pluginRowsSeen(resultAt(run, 2), QStringLiteral("Kesmic")),
             (QStringList{QStringLiteral("Kesmic 3"), QStringLiteral("Kesmic 4")}));
    QCOMPARE(pluginRowsSeen(resultAt(run, 2), QString(), EPluginRows::Ticked), QStringList());

    // After a restart the edition is on again, and its completion in a PHP view.
    const QString page = site + QStringLiteral("page.php");
    QVERIFY(writeAll(page, "<?php\n$in = KIn\n"));
    const QJsonArray second{
        pluginsManagerStep({}),              // 0
        open(page, QStringLiteral("p")),     // 1
        setCaret(QStringLiteral("p"), 1, 9), // 2
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")), // 3
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Escape")}, QStringLiteral("noList")), // 4
    };
    // The same sandbox is used again, so the program starts with the settings the first run saved.
    // No dialog answers are passed, as none is expected.
    const SRun again = runSteps(box, second, {}, {}, {}, onTestDisplay());
    QVERIFY2(again.ok, again.stderrText.constData());
    QCOMPARE(pluginRowsSeen(resultAt(again, 0), QString(), EPluginRows::Ticked),
             QStringList{QStringLiteral("Kesmic 4")});
    const QStringList entries = textsOf(resultAt(again, 3).value(QStringLiteral("entries")));
    // Looks for one entry only, since the list may hold other names with the same beginning.
    QVERIFY2(entries.contains(QStringLiteral("KInput")), qPrintable(entries.join(QLatin1Char(' '))));
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    // The stored value is "Kesmic4" without a space, while the row in the Plugins Manager reads
    // "Kesmic 4".
    QCOMPARE(settings.value(QStringLiteral("Plugins/Kesmic")).toString(), QStringLiteral("Kesmic4"));
}

// This process needs no windows of its own, because the interface under test runs in the started
// program.
QTEST_GUILESS_MAIN(tst_KesmicProgram)
#include "tst_kesmicprogram.moc"
