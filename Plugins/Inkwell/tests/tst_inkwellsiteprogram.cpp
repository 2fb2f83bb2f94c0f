// The Inkwell plug-in in the real program on the test's display: the "Inkwell" sub-menu,
// a site (a folder holding "wp-content") opened as a project switching "Inkwell" on
// (ticked in the Plugins Manager, its completion in a PHP view), closing it switching
// it off again; "Connect to Project Database" of the MySQL client opening the database
// a site's wp-config.php names on a private MariaDB.

#include "App/tests/MariaDbServer.h"
#include "App/tests/PluginProgramSteps.h"
#include "PluginLib/Framework/Creator/ConfigRewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Matches the row name exactly, case included. With tickedOnly a row that is present but unticked
// drops out, so an empty list alone can't tell "off" from "not there"; the test therefore asks
// both ways before the site is opened.
QStringList InkwellRows(const QJsonObject &result, bool tickedOnly)
{
    return pluginRowNames(result, [](const QString &name) { return name == QLatin1String("Inkwell"); }, tickedOnly);
}

// A site folder with wp-content and a project file; the project file's path.
QString Site(const QString &folder)
{
    // Creating the deepest folder also creates the site folder itself, which has to exist before
    // the project file is written into it. Either failure should reach the caller as an empty
    // path, which both tests check.
    if (!QDir().mkpath(folder + QStringLiteral("/wp-content/themes/plain")))
        return {};
    return writeProjectFile(folder, QStringLiteral("site"));
}

} // namespace

class tst_InkwellSiteProgram : public QObject
{
    Q_OBJECT

private slots:
    // Each slot builds its own temporary site, so neither depends on the other having run.
    void openedSiteSwitchesThePlugin();
    void connectsToTheSiteDatabase();
};

// The whole script runs first and the answers are read afterwards by step index. The numbers
// behind the steps are those indices: inserting a step shifts every resultAt() below it.
void tst_InkwellSiteProgram::openedSiteSwitchesThePlugin()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = Site(dir.filePath(QStringLiteral("site")));
    QVERIFY(!site.isEmpty());
    // Lies in the theme folder Site() has made, so the write needs no mkpath of its own.
    const QString page = dir.filePath(QStringLiteral("site/wp-content/themes/plain/index.php"));
    QVERIFY(writeAll(page, "<?php\nthe_ti\n"));

    AppSandbox box;
    QVERIFY(box.isValid());
    // With TESSEL_BIN_DIR unset the path would start at "/Plugins", so the variable has to be set
    // for the test to find the library.
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libInkwell.so")));
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Inkwell")},
              {QStringLiteral("text"), QStringLiteral("-")}}),                                    // 0
        pluginsManagerStep(),                                                                         // 1
        step(QStringLiteral("project"), {{QStringLiteral("path"), site}}),                        // 2
        pluginsManagerStep(),                                                                         // 3
        open(page, QStringLiteral("p")),                                                          // 4
        setCaret(QStringLiteral("p"), 1, 6),                                                      // 5
        completeStep(QStringLiteral("p"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")),    // 6
        completeStep(QStringLiteral("p"), {QStringLiteral("Escape")}, QStringLiteral("noList")),      // 7
        closeDocs({QStringLiteral("p")}),                                                         // 8
        step(QStringLiteral("closeProject"), {}),                                                 // 9
        pluginsManagerStep(),                                                                         // 10
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(textsOf(resultAt(run, 0).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to www.inkwell.org")}));
    // Listed but not ticked: the pair shows that the plug-in was loaded and still off before the
    // site was opened.
    QCOMPARE(InkwellRows(resultAt(run, 1), false), QStringList{QStringLiteral("Inkwell")});
    QCOMPARE(InkwellRows(resultAt(run, 1), true), QStringList());
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("projectFile")).toString(), site);
    QCOMPARE(InkwellRows(resultAt(run, 3), true), QStringList{QStringLiteral("Inkwell")});
    // Only membership is checked, so further entries in the completion list do no harm.
    const QStringList entries = textsOf(resultAt(run, 6).value(QStringLiteral("entries")));
    QVERIFY2(entries.contains(QStringLiteral("the_title")), qPrintable(entries.join(QLatin1Char(' '))));
    QCOMPARE(InkwellRows(resultAt(run, 10), true), QStringList());
    QCOMPARE(messageTexts(run), QStringList());

    // Off when the program closed.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    // Read after the run has ended. A missing key would give an empty string and fail, so "none"
    // must really have been written.
    QCOMPARE(settings.value(QStringLiteral("Plugins/Inkwell")).toString(), QStringLiteral("none"));
}

void tst_InkwellSiteProgram::connectsToTheSiteDatabase()
{
    // Quote, backslash and "$": read back as PHP reads the literal.
    const QString password = QStringLiteral("p'w\\x$y");
    // Must stay alive until the connection below is done; its port goes into the site's
    // configuration.
    MariaDbServer server;
    QVERIFY2(server.start(), qPrintable(server.lastError()));
    QVERIFY2(server.addDatabaseUser(QStringLiteral("inksite"), QStringLiteral("inku"), password),
             qPrintable(server.lastError()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("site"));
    const QString project = Site(folder);
    QVERIFY(!project.isEmpty());
    // The commented-out DB_NAME comes first on purpose: a reader that took comments for code would
    // find "old" and miss the expected database. The password needs quoting because its raw "'"
    // would end the PHP literal after "p". Both values go into one arg() call, so text in the
    // password is never taken for a place marker.
    QVERIFY(writeAll(folder + QStringLiteral("/wp-config.php"),
                     QStringLiteral("<?php\n// define( 'DB_NAME', 'old' );\n"
                                    "define( 'DB_NAME', 'inksite' );\n"
                                    "define( 'DB_USER', 'inku' );\n"
                                    "define( 'DB_PASSWORD', '%1' );\n"
                                    "define( 'DB_HOST', '127.0.0.1:%2' );\n"
                                    "$table_prefix = 'wp_';\n")
                         .arg(TE::PluginLib::PhpSingleQuoted(password), QString::number(server.port()))
                         .toUtf8()));
    QString failure;
    // The test hands over only the project file, so database, user, password and port have to come
    // from the wp-config.php beside it.
    const QStringList lines = connectToProjectDatabase({QStringLiteral("libInkwell.so")}, project, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(lines, QStringList{QStringLiteral("Connected to inksite on 127.0.0.1:%1 as inku").arg(server.port())});
}

// No GUI application is needed in this process; the windows belong to the program under test.
QTEST_GUILESS_MAIN(tst_InkwellSiteProgram)
#include "tst_inkwellsiteprogram.moc"
