// Completion of controller properties in the real program: in a controller of a Flintor
// application, typing "$this->" lists the autoloaded library beside the built-in
// properties, and typing the quote of "$this->load->view(" lists the application's views.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the smallest tree the test needs and returns the project file's path. The && chain stops
// at the first write that fails, and the empty string returned then is what the caller checks. The
// library mylib and the helper url are both autoloaded, so the test can tell the two kinds apart.
QString WriteApplication(const QString &folder)
{
    const bool ok
        = writeAll(folder + QStringLiteral("/system/core/Flintor.php"),
                   "<?php\ndefine('CI_VERSION', '3.1.13');\n")
          && writeAll(folder + QStringLiteral("/application/config/autoload.php"),
                      "<?php\n$autoload['libraries'] = array('mylib');\n$autoload['helper'] = array('url');\n")
          && writeAll(folder + QStringLiteral("/application/views/welcome.php"), "<p>Welcome</p>\n")
          && writeAll(folder + QStringLiteral("/application/controllers/Home.php"),
                      "<?php\nclass Home extends CI_Controller {\n\tpublic function index() {\n\n\t}\n}\n")
          && writeAll(folder + QStringLiteral("/app.tepprj"),
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"app\">\n"
                      "<settings/>\n</project>\n");
    return ok ? folder + QStringLiteral("/app.tepprj") : QString();
}

} // namespace

class tst_FlintorCIProgram : public QObject
{
    Q_OBJECT

private slots:
    void propertiesAndViewsComplete();
};

void tst_FlintorCIProgram::propertiesAndViewsComplete()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("app"));
    const QString project = WriteApplication(folder);
    QVERIFY(!project.isEmpty());

    AppSandbox box;
    QVERIFY(box.isValid());
    // TESSEL_BIN_DIR has to be set for the test run: without it the path starts at /Plugins and
    // the plugin is looked for in the wrong place.
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libFlintor.so")));

    // Types the keys in document c and waits for the given state, here an open completion list.
    const auto complete = [](const QString &keys, const QString &until) {
        return step(QStringLiteral("complete"),
                    {{QStringLiteral("doc"), QStringLiteral("c")},
                     {QStringLiteral("keys"), typingKeys(keys)},
                     {QStringLiteral("until"), until}});
    };
    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),                  // 0
        open(folder + QStringLiteral("/application/controllers/Home.php"), QStringLiteral("c")), // 1
        setCaret(QStringLiteral("c"), 3, 0),                                                   // 2
        complete(QStringLiteral("$this->"), QStringLiteral("list")),                           // 3
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("c")},
              {QStringLiteral("keys"), QJsonArray{QStringLiteral("Escape")}},
              {QStringLiteral("until"), QStringLiteral("noList")}}), // 4
        step(QStringLiteral("type"),
             {{QStringLiteral("doc"), QStringLiteral("c")}, {QStringLiteral("keys"), typingKeys(QStringLiteral("\n"))}}), // 5
        complete(QStringLiteral("$this->load->view(\""), QStringLiteral("list")), // 6
        step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("c")}}), // 7
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QStringList properties = textsOf(resultAt(run, 3).value(QStringLiteral("entries")));
    for (const char *name : {"mylib", "load", "db", "session"})
        QVERIFY2(properties.contains(QLatin1String(name)), qPrintable(properties.join(' ')));
    // url is autoloaded as a helper, which gives functions and no controller property, so it must
    // stay out of the list.
    QVERIFY2(!properties.contains(QStringLiteral("url")), qPrintable(properties.join(' ')));
    const QStringList views = textsOf(resultAt(run, 6).value(QStringLiteral("entries")));
    QVERIFY2(views.contains(QStringLiteral("welcome")), qPrintable(views.join(' ')));
    const QString text = resultAt(run, 7).value(QStringLiteral("text")).toString();
    // The typed call must still be in the text as it was entered, with the list open and nothing
    // completed into it.
    QVERIFY2(text.contains(QStringLiteral("$this->load->view(\"")), qPrintable(text));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

// The test process needs no GUI application of its own; the windows belong to the program that
// runSteps() starts.
QTEST_GUILESS_MAIN(tst_FlintorCIProgram)
#include "tst_flintorciprogram.moc"
