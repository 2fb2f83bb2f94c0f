// Morwen's dynamic help in the real program with the probe: the plug-in on, a project
// whose class extends one of the framework's, the caret on a method the child only
// inherits; the "Dynamic Help" bar shows the parent's topic.
#include "App/tests/ProbeRun.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_MorwenHelpProgram : public QObject
{
    Q_OBJECT

private slots:
    void parentMethodShowsItsTopicForTheChild();
};

void tst_MorwenHelpProgram::parentMethodShowsItsTopicForTheChild()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("blog"));
    // Neither class declares find(), so the topic has to come from the plug-in's index by way of
    // "Post extends Model".
    QVERIFY(writeAll(folder + QStringLiteral("/app/Post.php"), "<?php\nclass Model {}\nclass Post extends Model {}\n"));
    QVERIFY(writeAll(folder + QStringLiteral("/page.php"), "<?php\n$post = Post::find(1);\n"));
    const QString project = folder + QStringLiteral("/blog.tepprj");
    QVERIFY(writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"blog\">\n<settings/>\n</project>\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libMorwen.so")));
    {
        // The inner scope matters: QSettings writes its changes out at the latest when destroyed,
        // so the plug-in is stored as active before the program starts.
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/Morwen"), QStringLiteral("active"));
    }
    // Title as the bar shows it: the parent's class and method, the description, then the
    // handler's title suffix.
    const QString topic = QStringLiteral("Model::find finds a model by its key : Morwen");
    // The numbers beside the steps are the indexes resultAt() takes; a step put in before the end
    // shifts those after it.
    const QJsonArray steps{
        openProjectStep(project),                                            // 0
        step(QStringLiteral("waitReady"), {{QStringLiteral("ms"), 30000}}),   // 1
        open(folder + QStringLiteral("/page.php"), QStringLiteral("p")),      // 2
        step(QStringLiteral("type"), {{QStringLiteral("doc"), QStringLiteral("p")}, {QStringLiteral("keys"), QJsonArray()}}),
        // On "find" of Post::find.
        setCaret(QStringLiteral("p"), 1, 15),                                 // 4
        step(QStringLiteral("helpBar"), {{QStringLiteral("expect"), topic}, {QStringLiteral("ms"), 20000}}), // 5
        step(QStringLiteral("helpHandlers")),                                 // 6
    };
    // The steps run in the program as one batch; the results are looked at after it has ended.
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject bar = resultAt(run, 5);
    // Looks for the topic among those listed, so further topics in the bar do not fail the test.
    QVERIFY2(strings(bar.value(QStringLiteral("topics"))).contains(topic),
             qPrintable(strings(bar.value(QStringLiteral("topics"))).join('|')));
    QVERIFY2(strings(resultAt(run, 6).value(QStringLiteral("handlers"))).contains(QStringLiteral("CMorwenDynHelpHandler")),
             qPrintable(strings(resultAt(run, 6).value(QStringLiteral("active"))).join(',')));
    // Any message the program showed fails the test, even with the right topic in the bar.
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

QTEST_GUILESS_MAIN(tst_MorwenHelpProgram)
#include "tst_morwenhelpprogram.moc"
