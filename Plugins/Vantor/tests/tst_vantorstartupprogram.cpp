// Vantor reads its data files after the main window shows, or when a document first needs
// them: hook completion asked the moment the window is up, in a module file of a version
// 7 site, lists exactly what it lists once the program has settled, and the data is read
// once, after the main window was built.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

class tst_VantorStartupProgram : public QObject
{
    Q_OBJECT

private slots:
    void hooksRightAfterTheWindowShows();
};

namespace {

struct SAnswers
{
    QStringList hooks;
    QStringList trace;
};

bool Ask(const QString &project, const QString &module, int settleMs, SAnswers &answers)
{
    AppSandbox box;
    if (!box.isValid() || !installVantor(box))
        return false;
    QJsonArray steps;
    if (settleMs > 0)
        steps.append(waitMs(settleMs));
    const int first = steps.size();
    steps.append(step(QStringLiteral("project"), {{QStringLiteral("path"), project}}));
    steps.append(open(module, QStringLiteral("m")));
    steps.append(setCaret(QStringLiteral("m"), 1, 0));
    steps.append(
        completeStep(QStringLiteral("m"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")));
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    if (!run.ok) {
        qWarning("%s", run.stderrText.right(3000).constData());
        return false;
    }
    for (int i = 0; i < steps.size(); ++i) {
        if (resultAt(run, i).contains(QStringLiteral("error"))) {
            qWarning("step %d failed", i);
            return false;
        }
    }
    answers.hooks = textsOf(resultAt(run, first + 3).value(QStringLiteral("entries")));
    answers.trace = run.trace;
    return true;
}

} // namespace

void tst_VantorStartupProgram::hooksRightAfterTheWindowShows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.path() + QStringLiteral("/site7");
    const QString project = writeVantorSite(site, kVantor7Info);
    QVERIFY(!project.isEmpty());
    const QString module = site + QStringLiteral("/sites/all/modules/mymod/mymod.module");
    QVERIFY(writeAll(module, "<?php\n\nfunction mymod_help() {\n  \n}\n"));

    SAnswers early;
    QVERIFY(Ask(project, module, 0, early));
    SAnswers settled;
    QVERIFY(Ask(project, module, 3000, settled));

    // Version 7's hooks, all of them, the moment the window is up.
    for (const char *hook : {"menu", "block_info", "define", "function"})
        QVERIFY2(early.hooks.contains(QLatin1String(hook)),
                 qPrintable(early.hooks.join(QLatin1Char(' '))));
    QVERIFY(!early.hooks.contains(QStringLiteral("entity_presave")));
    QCOMPARE(early.hooks, settled.hooks);

    // The data waited for the main window, and was read once.
    for (const SAnswers *answers : {&early, &settled}) {
        const int built = traceIndex(answers->trace, QStringLiteral("mainframe build"));
        const int loaded = traceIndex(answers->trace, QStringLiteral("Vantor: data loaded"));
        QVERIFY2(built >= 0 && loaded > built, qPrintable(answers->trace.join(QLatin1Char('|'))));
        QCOMPARE(answers->trace.count(QStringLiteral("Vantor: data loaded")), 1);
    }
}

QTEST_GUILESS_MAIN(tst_VantorStartupProgram)
#include "tst_vantorstartupprogram.moc"
