// Hook completion in the real program, driven by the probe on the test's display: in a
// module file of a version 7 site, Ctrl+Space at the outer level lists the hooks, Enter
// on "menu" writes its stub with the caret in the body, and one Ctrl+Z takes it back.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

class tst_VantorHooksProgram : public QObject
{
    Q_OBJECT

private slots:
    void hookStubFromTheList();
};

void tst_VantorHooksProgram::hookStubFromTheList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box));

    const QString site = dir.path() + QStringLiteral("/site7");
    const QString project = writeVantorSite(site, kVantor7Info);
    QVERIFY(!project.isEmpty());
    const QString module = site + QStringLiteral("/sites/all/modules/mymod/mymod.module");
    const QByteArray text = "<?php\n\nfunction mymod_help() {\n  \n}\n";
    QVERIFY(writeAll(module, text));

    const QJsonArray script{
        step(QStringLiteral("project"),
             {{QStringLiteral("path"), project}}),              // 0
        open(module, QStringLiteral("m")),                                                     // 1
        setCaret(QStringLiteral("m"), 3, 2),                                                   // 2
        completeStep(QStringLiteral("m"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")), // 3
        completeStep(QStringLiteral("m"), {QStringLiteral("Escape")}, QStringLiteral("noList")),   // 4
        setCaret(QStringLiteral("m"), 1, 0),                                                   // 5
        completeStep(QStringLiteral("m"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")), // 6
        completeStep(QStringLiteral("m"), {}, QStringLiteral("list"), QStringLiteral("menu")),     // 7
        completeStep(QStringLiteral("m"), {QStringLiteral("Ctrl+Z")}),                             // 8
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i)));

    // In a function body: no hooks.
    const QStringList inBody = textsOf(resultAt(run, 3).value(QStringLiteral("entries")));
    QVERIFY2(!inBody.contains(QStringLiteral("menu")), qPrintable(inBody.join(QLatin1Char(' '))));
    // At the outer level: version 7's hooks.
    const QStringList outer = textsOf(resultAt(run, 6).value(QStringLiteral("entries")));
    for (const char *hook : {"menu", "block_info", "define", "function"})
        QVERIFY2(outer.contains(QLatin1String(hook)), qPrintable(outer.join(QLatin1Char(' '))));
    QVERIFY(!outer.contains(QStringLiteral("entity_presave")));

    const QJsonObject chosen = resultAt(run, 7);
    QVERIFY(chosen.value(QStringLiteral("chosen")).toBool());
    QCOMPARE(
        chosen.value(QStringLiteral("text")).toString(),
        QStringLiteral(
            "<?php\n/**\n* Implementation of hook_menu().\n*/\nfunction mymod_menu() {\n  \n}\n"
            "function mymod_help() {\n  \n}\n"));
    QCOMPARE(chosen.value(QStringLiteral("caret")).toArray(), (QJsonArray{2, 5}));
    // One undo step.
    QCOMPARE(resultAt(run, 8).value(QStringLiteral("text")).toString(), QString::fromUtf8(text));
}

QTEST_GUILESS_MAIN(tst_VantorHooksProgram)
#include "tst_vantorhooksprogram.moc"
