// Kesmic's code intelligence in the real program, "Kesmic 4" on: in a site's PHP page a
// variable assigned from a factory call completes the members of the class the call
// returns, the "Dynamic Help" bar shows the edition's topic of the word at the caret, and
// "Connect to Project Database" of the MySQL client opens the database configuration.php
// names on a private MariaDB; in a template's include tag "Complete Word" offers the
// include types between the quotes of "type".

#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Outside/MySQLClient/tests/ClientSteps.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Goes to two places that must agree: the database user made on the private server and the
// generated configuration.php. It holds no quote or backslash, so it can stand inside a
// single-quoted PHP string as it is.
const QString kPassword = QStringLiteral("k4-Wq9z-secret");

// The keys that type the text, as the keyboard gives them.
QJsonArray KeysOf(const QString &text)
{
    QJsonArray keys;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            keys.append(QStringLiteral("Return"));
        else if (c == QLatin1Char(' '))
            keys.append(QStringLiteral("Space"));
        else
            keys.append(QString(c));
    }
    return keys;
}

// A Kesmic site as a project of the program: its marker, its configuration and a page.
QString WriteSite(const QString &folder, const QByteArray &configuration)
{
    const bool ok
        = writeAll(folder + QStringLiteral("/kesmic.xml"),
                   "<?xml version=\"1.0\"?>\n<extension/>\n")
          && writeAll(folder + QStringLiteral("/configuration.php"), configuration)
          && writeAll(folder + QStringLiteral("/page.php"), "<?php\n\n")
          && writeAll(folder + QStringLiteral("/site.tepprj"),
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                      "<settings/>\n</project>\n");
    return ok ? folder + QStringLiteral("/site.tepprj") : QString();
}

// Prepares the sandbox before the program starts: the plug-in's library, the stored edition and,
// with client set, the MySQL client too. A false result means that a library could not be
// installed.
bool Install(AppSandbox &box, bool client)
{
    // TESSEL_BIN_DIR has to name the build's output folder; when it is unset the path begins at
    // /Plugins/.
    const QString plugins = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/");
    if (!box.installPlugin(plugins + QStringLiteral("libKesmic.so")))
        return false;
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    // The value is the edition's key, written without a blank. The row's name "Kesmic 4" would not
    // match and would leave both editions off. QSettings writes it out at the latest when it is
    // destroyed on return, ahead of the program's start.
    settings.setValue(QStringLiteral("Plugins/Kesmic"), QStringLiteral("Kesmic4"));
    return !client || box.installPlugin(plugins + QStringLiteral("libMySQLClient.so"));
}

} // namespace

// Each test builds its own sandbox and runs the program once with a prepared list of steps, then
// judges the results afterwards. Nothing is shared between the tests, so their order does not
// matter.
class tst_KesmicSiteProgram : public QObject
{
    Q_OBJECT

private slots:
    void factoryCallCompletesAndHelpAnswers();
    void includeTagTypesComplete();
    void connectsToTheSiteDatabase();
    void noClientNoHandler();
};

// Follows one edit through completion and help: the assignment is typed, the variable's members
// are listed on the next line, and the caret then goes back onto the factory's method for the help
// bar.
void tst_KesmicSiteProgram::factoryCallCompletesAndHelpAnswers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site"));
    const QString project = WriteSite(site, "<?php\nclass JConfig {\n}\n");
    QVERIFY(!project.isEmpty());
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(Install(box, false));

    // Every use types into the document opened as "p", at the place where the caret was left by
    // the step before.
    const auto type = [](const QString &text) {
        return step(
            QStringLiteral("type"),
            {{QStringLiteral("doc"), QStringLiteral("p")}, {QStringLiteral("keys"), KeysOf(text)}});
    };
    // Results are fetched by position, so the numbers beside the steps must stay right when a step
    // is added or removed. Columns follow from the text: "$app = " fills 0 to 6, the 24 characters
    // of the call go in at 7 and end at 31, where "();" continues. "getApplication" covers 17 to
    // 30, so column 20 lies inside it. Escape closes the list before the caret moves away.
    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}), // 0
        open(site + QStringLiteral("/page.php"), QStringLiteral("p")),        // 1
        setCaret(QStringLiteral("p"), 1, 0),                                  // 2
        type(QStringLiteral("$app = ")),                                      // 3
        // The keyboard steps give no capitals: the call goes in as one edit.
        step(QStringLiteral("insert"),
             {{QStringLiteral("doc"), QStringLiteral("p")},
              {QStringLiteral("line"), 1},
              {QStringLiteral("column"), 7},
              {QStringLiteral("text"), QStringLiteral("JFactory::getApplication")}}), // 4
        setCaret(QStringLiteral("p"), 1, 31),                                         // 5
        type(QStringLiteral("();")),                                                  // 6
        type(QStringLiteral("\n")),                                                   // 7
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("p")},
              {QStringLiteral("keys"), KeysOf(QStringLiteral("$app->"))},
              {QStringLiteral("until"), QStringLiteral("list")}}), // 8
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("p")},
              {QStringLiteral("keys"), QJsonArray{QStringLiteral("Escape")}},
              {QStringLiteral("until"), QStringLiteral("noList")}}), // 9
        // On "getApplication".
        setCaret(QStringLiteral("p"), 1, 20), // 10
        step(QStringLiteral("helpBar"),
             {{QStringLiteral("expect"),
               QStringLiteral("KFactory::getApplication method : Kesmic 4")},
              {QStringLiteral("ms"), 20000}}),                                        // 11
        step(QStringLiteral("helpHandlers")),                                         // 12
        step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("p")}}), // 13
    };
    // The steps run to the end before any check below, so the results describe moments of one
    // finished run.
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QStringList entries = textsOf(resultAt(run, 8).value(QStringLiteral("entries")));
    const QString typed = resultAt(run, 13).value(QStringLiteral("text")).toString();
    // Only the beginning is compared, because the page's own last line break still follows the
    // typed text. This also proves that the inserted call and the typed parts met in the right
    // order.
    QVERIFY2(typed.startsWith(QStringLiteral("<?php\n$app = JFactory::getApplication();\n$app->")),
             qPrintable(typed));
    for (const char *member : {"getInput", "getMenu", "enqueueMessage", "redirect"})
        QVERIFY2(entries.contains(QLatin1String(member)),
                 qPrintable(entries.join(QLatin1Char(' '))));
    // getApplication belongs to the factory, not to what it returns. Its presence would mean that
    // the list came from the class named in the call.
    QVERIFY2(!entries.contains(QStringLiteral("getApplication")),
             qPrintable(entries.join(QLatin1Char(' '))));
    const QJsonObject bar = resultAt(run, 11);
    QVERIFY2(bar.value(QStringLiteral("found")).toBool(), qPrintable(QJsonDocument(bar).toJson()));
    // The topic must also be among those the bar lists, besides being reported as found within the
    // 20 seconds allowed.
    QVERIFY(strings(bar.value(QStringLiteral("topics")))
                .contains(QStringLiteral("KFactory::getApplication method : Kesmic 4")));
    const QStringList active = strings(resultAt(run, 12).value(QStringLiteral("active")));
    QVERIFY2(active.contains(QStringLiteral("CKesmicDynHelpHandler4")),
             qPrintable(active.join(',')));
    // The edition that is off must not answer as well, or the bar could mix topics of both.
    QVERIFY2(!active.contains(QStringLiteral("CKesmicDynHelpHandler3")),
             qPrintable(active.join(',')));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

// Both attributes of one tag are completed in turn, to show that each gets its own list and that
// choosing an entry changes nothing but the text between its quotes.
void tst_KesmicSiteProgram::includeTagTypesComplete()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site"));
    const QString project = WriteSite(site, "<?php\nclass JConfig {\n}\n");
    QVERIFY(!project.isEmpty());
    const QString folder = site + QStringLiteral("/templates/plain");
    // The one position declared here, "sidebar", is what the name attribute should offer later. It
    // serves as a marker that tells the two lists apart.
    QVERIFY(writeAll(folder + QStringLiteral("/templateDetails.xml"),
                     "<?xml version=\"1.0\"?>\n<extension type=\"template\">\n"
                     "<positions><position>sidebar</position></positions>\n</extension>\n"));
    QVERIFY(writeAll(folder + QStringLiteral("/index.php"),
                     "<?php defined('_JEXEC') or die; ?>\n"
                     "<jdoc:include type=\"\" name=\"\" />\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(Install(box, false));

    // Without a third argument the field "choose" is left out, so the list is only opened or
    // closed and no entry is picked.
    const auto complete = [](const QJsonArray &keys, const QString &until, const QString &choose = {}) {
        QJsonObject fields{{QStringLiteral("doc"), QStringLiteral("t")},
                           {QStringLiteral("keys"), keys},
                           {QStringLiteral("until"), until}};
        if (!choose.isEmpty())
            fields[QStringLiteral("choose")] = choose;
        return step(QStringLiteral("complete"), fields);
    };
    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),         // 0
        open(folder + QStringLiteral("/index.php"), QStringLiteral("t")),             // 1
        // Between the quotes of type.
        setCaret(QStringLiteral("t"), 1, 20),                                         // 2
        complete({QStringLiteral("Ctrl+Space")}, QStringLiteral("list"), QStringLiteral("modules")), // 3
        // The edit's pass now; then between the quotes of name, seven further on.
        step(QStringLiteral("refresh"), {{QStringLiteral("doc"), QStringLiteral("t")}}), // 4
        setCaret(QStringLiteral("t"), 1, 35),                                         // 5
        complete({QStringLiteral("Ctrl+Space")}, QStringLiteral("list")),             // 6
        complete({QStringLiteral("Escape")}, QStringLiteral("noList")),               // 7
        step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("t")}}), // 8
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject types = resultAt(run, 3);
    const QStringList entries = textsOf(types.value(QStringLiteral("entries")));
    for (const char *type : {"component", "head", "installation", "message", "module", "modules"})
        QVERIFY2(entries.contains(QLatin1String(type)), qPrintable(entries.join(QLatin1Char(' '))));
    // "sidebar" is a value for name, so finding it here would mean the attribute at the caret was
    // mistaken.
    for (const char *other : {"sidebar", "xhtml", "style"})
        QVERIFY2(!entries.contains(QLatin1String(other)), qPrintable(entries.join(QLatin1Char(' '))));
    QVERIFY(types.value(QStringLiteral("chosen")).toBool());
    const QStringList positions = textsOf(resultAt(run, 6).value(QStringLiteral("entries")));
    QVERIFY2(positions.contains(QStringLiteral("sidebar")), qPrintable(positions.join(QLatin1Char(' '))));
    QVERIFY2(!positions.contains(QStringLiteral("modules")), qPrintable(positions.join(QLatin1Char(' '))));
    // The whole text is compared: "modules" stands in type exactly once, and name is still empty
    // because its list was closed with Escape.
    QCOMPARE(resultAt(run, 8).value(QStringLiteral("text")).toString(),
             QStringLiteral("<?php defined('_JEXEC') or die; ?>\n"
                            "<jdoc:include type=\"modules\" name=\"\" />\n"));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

// The server has to run first, since its port is written into the site's configuration. From there
// on the program gets the host, user, password and database from that file alone; the steps pass
// none of them.
void tst_KesmicSiteProgram::connectsToTheSiteDatabase()
{
    MariaDbServer server;
    QVERIFY2(server.start(), qPrintable(server.lastError()));
    QVERIFY2(server.addDatabaseUser(QStringLiteral("ksite"), QStringLiteral("ku"), kPassword),
             qPrintable(server.lastError()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray configuration = QStringLiteral("<?php\nclass JConfig {\n"
                                                    "\tpublic $host = '127.0.0.1:%1';\n"
                                                    "\tpublic $user = 'ku';\n"
                                                    "\tpublic $password = '%2';\n"
                                                    "\tpublic $db = 'ksite';\n"
                                                    "\tpublic $dbprefix = 'k_';\n}\n")
                                         .arg(QString::number(server.port()), kPassword)
                                         .toUtf8();
    const QString project = WriteSite(dir.filePath(QStringLiteral("site")), configuration);
    QVERIFY(!project.isEmpty());
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(Install(box, true));
    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
        connectCommand(),
        waitOutput(1),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // The list is compared as a whole, so a second line from the client, such as an error or
    // another connection, fails the test too.
    QCOMPARE(
        clientLines(run.probe),
        QStringList{QStringLiteral("Connected to ksite on 127.0.0.1:%1 as ku").arg(server.port())});
    // The plug-in's one handler, held by the client until the end.
    const int closing = traceIndex(run.trace, QStringLiteral("app closing"));
    QVERIFY(closing > 0);
    // The order matters: a handler dropped before "app closing" would mean that the client let go
    // of it while the program was still in use.
    QVERIFY(traceIndex(run.trace, QStringLiteral("MySQL client: connection handlers dropped: 1"))
            > closing);
}

// The plug-in is installed without the MySQL client and the program gets no steps, so it only
// starts and closes. This covers the case where there is no one to take the connection handler.
void tst_KesmicSiteProgram::noClientNoHandler()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(Install(box, false));
    const SRun run = runSteps(box, {});
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // Proves that the plug-in was really loaded. Without it, the search for unwanted lines below
    // would also pass on a program that never started it.
    QVERIFY(strings(run.probe.value(QStringLiteral("plugins")))
                .contains(QStringLiteral("Kesmic Plugin")));
    QVERIFY(traceIndex(run.trace, QStringLiteral("app closing")) > 0);
    // Nothing was handed to a client, and nothing failed on the way.
    for (const QString &line : run.trace + strings(run.probe.value(QStringLiteral("output"))))
        QVERIFY2(!line.contains(QLatin1String("connection handlers"))
                     && !line.contains(QLatin1String("failed")),
                 qPrintable(line));
}

// This process needs no GUI application of its own, since the windows belong to the program that
// runSteps starts.
QTEST_GUILESS_MAIN(tst_KesmicSiteProgram)
#include "tst_kesmicsiteprogram.moc"
