// Panora's completion in the real program on the test's display, with the probe: with
// the plug-in switched on, typing "Vue." in a JavaScript file lists Vue's static members
// and objects, and "@" in a start tag of an HTML file lists the DOM events.

#include "App/tests/ProbeRun.h"
#include "PluginLib/JavaScript/tests/JsProgramSteps.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Both languages are checked in one run of the program, since each start is costly in steps: the
// script comes first, then the page.
class tst_PanoraProgram : public QObject
{
    Q_OBJECT

private slots:
    void listsAtTheCaret();
};

void tst_PanoraProgram::listsAtTheCaret()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    const QString page = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(CreatorTest::WriteFileAt(script, QByteArray("var a = 1;\n\n")));
    QVERIFY(CreatorTest::WriteFileAt(page, QByteArray("<p>\n<div ></div>\n</p>\n")));
    AppSandbox box;
    // The plug-in has to be in the sandbox before runSteps() starts the program with it.
    QVERIFY(InstallJsPlugin(
        box, QStringLiteral("libPanora.so"), QStringLiteral("Panora"), QStringLiteral("active")));
    // The checks below fetch results by the numbers at the right, 3 and 7, so a step put in or
    // taken out shifts them. Each list is closed with Escape before the next part begins.
    const QJsonArray steps{
        open(script, QStringLiteral("js")),                                                // 0
        setLine(QStringLiteral("js"), 1, QStringLiteral("Vue")),                           // 1
        setCaret(QStringLiteral("js"), 1, 3),                                              // 2
        completeStep(QStringLiteral("js"), {QStringLiteral(".")}, QStringLiteral("list")), // 3
        completeStep(
            QStringLiteral("js"), {QStringLiteral("Escape")}, QStringLiteral("noList")),     // 4
        open(page, QStringLiteral("html")),                                                  // 5
        setCaret(QStringLiteral("html"), 1, 5),                                              // 6
        completeStep(QStringLiteral("html"), {QStringLiteral("@")}, QStringLiteral("list")), // 7
        completeStep(
            QStringLiteral("html"), {QStringLiteral("Escape")}, QStringLiteral("noList")), // 8
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QStringList code = textsOf(resultAt(run, 3).value(QStringLiteral("entries")));
    // The lists are checked for a few names, not compared whole, so other entries in them do not
    // matter.
    for (const char *name : {"nextTick", "config", "extend", "version"})
        QVERIFY2(code.contains(QLatin1String(name)), qPrintable(code.join(QLatin1Char(' '))));
    // Instance members are not offered after the class's name.
    QVERIFY2(!code.contains(QStringLiteral("$watch")), qPrintable(code.join(QLatin1Char(' '))));
    const QStringList html = textsOf(resultAt(run, 7).value(QStringLiteral("entries")));
    for (const char *name : {"click", "input", "keydown"})
        QVERIFY2(html.contains(QLatin1String(name)), qPrintable(html.join(QLatin1Char(' '))));
    // The run must also leave no messages, which would catch a plug-in that lists correctly but
    // complains.
    QCOMPARE(messageTexts(run), QStringList());
}

// The editor runs under the probe on its own display, so the test process needs no GUI
// application.
QTEST_GUILESS_MAIN(tst_PanoraProgram)
#include "tst_panoraprogram.moc"
