// Ubo's code intelligence in the real program on the test's display, in a fixture Ubo
// application: "Go to Corresponding File" (Ctrl+Alt+O) from inside an action opens its
// view, from the view back to the controller at the action's line, from an action without
// a view to the layout; typing "$this->" in a model lists the behavior it declares and
// the behavior class's members.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonArray KeysOf(const QString &text)
{
    QJsonArray keys;
    for (const QChar c : text)
        keys.append(c == QLatin1Char(' ') ? QStringLiteral("Space") : QString(c));
    return keys;
}

QJsonObject Navigate()
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+Alt+O")}, {QStringLiteral("report"), true}});
}

const char kController[] = "<?php\n"
                           "class SiteController extends Controller\n"
                           "{\n"
                           "    public function actionIndex()\n"
                           "    {\n"
                           "        $this->render('index');\n"
                           "    }\n"
                           "    public function actionAbout()\n"
                           "    {\n"
                           "        return 1;\n"
                           "    }\n"
                           "}\n";

const char kPost[] = "<?php\n"
                     "class Post\n"
                     "{\n"
                     "    public function behaviors()\n"
                     "    {\n"
                     "        return array('ts' => array('class' => 'zii.behaviors.TimeStamp'));\n"
                     "    }\n"
                     "    public function run()\n"
                     "    {\n"
                     "        \n"
                     "    }\n"
                     "}\n";

} // namespace

class tst_UboCodeProgram : public QObject
{
    Q_OBJECT

private slots:
    void navigationAndBehaviors();
};

void tst_UboCodeProgram::navigationAndBehaviors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("shop"));
    const QString p = app + QStringLiteral("/protected");
    writeAll(p + QStringLiteral("/uboc.php"), "<?php\n");
    writeAll(p + QStringLiteral("/controllers/SiteController.php"), kController);
    writeAll(p + QStringLiteral("/views/site/index.php"), "<p>index</p>\n");
    writeAll(p + QStringLiteral("/views/layouts/main.php"), "<html></html>\n");
    writeAll(p + QStringLiteral("/models/Post.php"), kPost);
    writeAll(p + QStringLiteral("/components/TimeStamp.php"),
             "<?php\nclass TimeStamp\n{\n    public function touchStamp()\n    {\n    }\n}\n");
    const QString project = app + QStringLiteral("/shop.tepprj");
    writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"shop\">\n<settings/>\n</project>\n");
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libUbo.so")));

    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),         // 0
        step(QStringLiteral("waitReady")),                                            // 1
        open(p + QStringLiteral("/controllers/SiteController.php"), QStringLiteral("c")), // 2
        setCaret(QStringLiteral("c"), 5, 8),                                          // 3
        Navigate(),                                                                   // 4
        Navigate(),                                                                   // 5
        step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("c")}}), // 6
        setCaret(QStringLiteral("c"), 9, 8),                                          // 7
        Navigate(),                                                                   // 8
        open(p + QStringLiteral("/models/Post.php"), QStringLiteral("m")),            // 9
        setCaret(QStringLiteral("m"), 9, 8),                                          // 10
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("m")},
              {QStringLiteral("keys"), KeysOf(QStringLiteral("$this->"))},
              {QStringLiteral("until"), QStringLiteral("list")}}), // 11
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const auto active = [&](int at) {
        return QDir::cleanPath(resultAt(run, at).value(QStringLiteral("active")).toString());
    };
    QCOMPARE(active(4), p + QStringLiteral("/views/site/index.php"));
    QCOMPARE(active(5), p + QStringLiteral("/controllers/SiteController.php"));
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("caret")).toArray(), (QJsonArray{33, 3}));
    QCOMPARE(active(8), p + QStringLiteral("/views/layouts/main.php"));
    const QStringList entries = textsOf(resultAt(run, 11).value(QStringLiteral("entries")));
    const int ts = entries.indexOf(QStringLiteral("ts"));
    QVERIFY2(ts >= 0, qPrintable(entries.join(QLatin1Char(' '))));
    QVERIFY2(entries.contains(QStringLiteral("touchStamp")), qPrintable(entries.join(QLatin1Char(' '))));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

QTEST_GUILESS_MAIN(tst_UboCodeProgram)
#include "tst_ubocodeprogram.moc"
