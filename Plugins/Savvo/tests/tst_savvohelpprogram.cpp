// Savvo's dynamic help in the real program with the probe: the plug-in on, the caret on
// a function of a template, the "Dynamic Help" bar lists the engine's topic, and
// clicking it opens the topic's page below the documentation address.
#include "App/tests/ProbeRun.h"

#include <QSettings>
#include <QtTest>

// Starts the program in a sandbox and drives it with a fixed list of probe steps. The test first
// prepares the sandbox (plug-in library, settings, template), then runs all the steps in one go,
// and only afterwards reads the answers back by step number. The checks therefore depend on the
// position of each step in the list.
class tst_SavvoHelpProgram : public QObject
{
    Q_OBJECT

private slots:
    void helpBarOpensTheTopicOfTheTagFunction();
};

void tst_SavvoHelpProgram::helpBarOpensTheTopicOfTheTagFunction()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libSavvo.so")));
    {
        // The block ends the QSettings before the program starts, because its destructor writes
        // pending values to the file the program will read.
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/Savov"), QStringLiteral("active"));
    }
    box.writeFile(QStringLiteral("work/list.tpl"), "<ul>\n{foreach from=$items item=row}<li>{$row}</li>{/foreach}\n</ul>\n");
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    const QString topic = QStringLiteral("foreach : Savvo");
    // The numbers are the indexes given to resultAt below; a step inserted before 4, 6 or 7 shifts
    // them and the checks would read another step's answer.
    const QJsonArray steps{
        open(root + QStringLiteral("/work/list.tpl"), QStringLiteral("t")), // 0
        step(QStringLiteral("type"), {{QStringLiteral("doc"), QStringLiteral("t")}, {QStringLiteral("keys"), QJsonArray()}}),
        step(QStringLiteral("recordUrls")),                                  // 2
        // On "foreach" of the opening tag.
        setCaret(QStringLiteral("t"), 1, 4),                                 // 3
        step(QStringLiteral("helpBar"),
             {{QStringLiteral("expect"), topic}, {QStringLiteral("ms"), 20000}, {QStringLiteral("click"), topic}}), // 4
        waitMs(300),
        step(QStringLiteral("openedUrls")), // 6
        step(QStringLiteral("helpHandlers")), // 7
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject bar = resultAt(run, 4);
    QVERIFY2(strings(bar.value(QStringLiteral("topics"))).contains(topic),
             qPrintable(strings(bar.value(QStringLiteral("topics"))).join('|')));
    QVERIFY(bar.value(QStringLiteral("clicked")).toBool());
    // The whole list is compared, so a second address opened by the same click fails too.
    QCOMPARE(strings(resultAt(run, 6).value(QStringLiteral("urls"))),
             QStringList{"https://www.savvo-templates.org/docs/en/language.function.foreach.html"});
    QVERIFY2(strings(resultAt(run, 7).value(QStringLiteral("handlers"))).contains(QStringLiteral("CSavvoDynHelpHandler")),
             qPrintable(strings(resultAt(run, 7).value(QStringLiteral("active"))).join(',')));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

QTEST_GUILESS_MAIN(tst_SavvoHelpProgram)
#include "tst_savvohelpprogram.moc"
