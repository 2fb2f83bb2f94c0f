// Colour schemes in the real program: a scheme picked on "Editor/Colors" and applied
// repaints an open editor at once, and the choice holds after a restart.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QtTest>

// Drives the real program through scripted steps and checks what a user would see: the colour of a
// pixel in the open view and the schemes listed in the preferences. Both tests fill a sandbox,
// build a JSON list of steps, run it with runSteps() and read the results by step index. A second
// runSteps() on the same AppSandbox acts as the restart, so what it shows must come from files the
// first run left behind. The box therefore has to outlive both runs.
class tst_ColorSchemesProgram : public QObject
{
    Q_OBJECT

private slots:
    void pickedSchemeRepaintsOpenViewAndSurvivesRestart();
    void editedBackgroundSavedAsNewScheme_data();
    void editedBackgroundSavedAsNewScheme();
};

void tst_ColorSchemesProgram::pickedSchemeRepaintsOpenViewAndSurvivesRestart()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // cleanPath() folds the "/.." away, so root is the parent of appDir(). The open step needs a
    // full path to the file that is written below as work/a.php.
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/a.php"), "<?php\necho 1;\n");
    QVERIFY(QDir().mkpath(box.userDataDir() + QStringLiteral("/ColorSchemes")));
    {
        // The number is the colour in decimal with red in the highest byte: 1193046 is 0x123456,
        // hence the #123456 expected below. The enclosing block closes the file, which flushes it
        // before the program starts.
        QFile scheme(box.userDataDir() + QStringLiteral("/ColorSchemes/Deep Sea.tecs"));
        QVERIFY(scheme.open(QIODevice::WriteOnly));
        scheme.write("Editor:Background:COLOR:TR:1193046\r\n");
    }

    QJsonObject pick = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    pick[QStringLiteral("modal")] = QJsonObject{{QStringLiteral("button"), QStringLiteral("accept")},
                                                {QStringLiteral("page"), QStringLiteral("Colors")},
                                                {QStringLiteral("scheme"), QStringLiteral("Deep Sea")}};
    const QJsonObject pixel = step(QStringLiteral("viewPixel"), {});
    QJsonArray steps;
    // Results keep the index of their step: 0 opens the file, 1 reads the pixel, 2 runs the
    // dialog, 3 reads the pixel again without reopening the file.
    steps << open(root + QStringLiteral("/work/a.php"), QStringLiteral("a")) << pixel << pick << pixel;
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    // White at this point shows that a scheme file lying in the folder is not applied until it is
    // picked.
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("pixel")).toString(), QStringLiteral("#ffffff"));
    const QJsonObject modal = resultAt(run, 2).value(QStringLiteral("modal")).toObject();
    QVERIFY(modal.value(QStringLiteral("schemes")).toArray().contains(QStringLiteral("Deep Sea")));
    QVERIFY(modal.value(QStringLiteral("schemes")).toArray().contains(QStringLiteral("Tessel")));
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("pixel")).toString(), QStringLiteral("#123456"));
    QCOMPARE(messageTexts(run), QStringList{});

    // The next start applies the stored scheme before the file opens.
    QJsonArray again;
    again << open(root + QStringLiteral("/work/a.php"), QStringLiteral("a")) << pixel;
    const SRun next = runSteps(box, again);
    QVERIFY2(next.ok, next.stderrText.right(2000).constData());
    QCOMPARE(resultAt(next, 1).value(QStringLiteral("pixel")).toString(), QStringLiteral("#123456"));
    QFile file(box.userDataDir() + QStringLiteral("/ColorSchemes/Deep Sea.tecs"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Applying the scheme must leave its first record as it was written, line ending included.
    // startsWith() lets further records follow it.
    QVERIFY(file.readAll().startsWith("Editor:Background:COLOR:TR:1193046\r\n"));
}

void tst_ColorSchemesProgram::editedBackgroundSavedAsNewScheme_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("words") << QStringLiteral("Teal Night");
    // The whole name before the file's extension, dots included.
    QTest::newRow("dots") << QStringLiteral("v1.2");
}

void tst_ColorSchemesProgram::editedBackgroundSavedAsNewScheme()
{
    QFETCH(QString, name);
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/a.php"), "<?php\necho 1;\n");

    QJsonObject edit = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    edit[QStringLiteral("modal")] = QJsonObject{{QStringLiteral("button"), QStringLiteral("accept")},
                                                {QStringLiteral("page"), QStringLiteral("Colors")},
                                                {QStringLiteral("group"), QStringLiteral("Editor")},
                                                {QStringLiteral("backColor"), QStringLiteral("Aquamarine (0x008080)")},
                                                {QStringLiteral("saveAs"), true}};
    const QJsonObject pixel = step(QStringLiteral("viewPixel"), {});
    QJsonArray steps;
    steps << open(root + QStringLiteral("/work/a.php"), QStringLiteral("a")) << edit << pixel;
    // Answers the name prompt that comes up while the edit step is still running, which is why it
    // is passed beside the steps and not as one of them.
    const QJsonObject named{{QStringLiteral("type"), name}, {QStringLiteral("button"), QStringLiteral("ok")}};
    const SRun run = runSteps(box, steps, {}, {{QStringLiteral("dialogs"), QJsonArray{named}}}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("modal")).toObject().value(QStringLiteral("colorPicked")).toBool());
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("pixel")).toString(), QStringLiteral("#008080"));
    QFile file(box.userDataDir() + QStringLiteral("/ColorSchemes/") + name + QStringLiteral(".tecs"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 0x008080 is 128 * 256 + 128 = 32896. The record may stand anywhere in the saved file, so
    // contains() is enough.
    QVERIFY(file.readAll().contains("Editor:Background:COLOR:TR:32896\r\n"));
    QCOMPARE(messageTexts(run), QStringList{});

    // After a restart the scheme is listed under its name and still the one applied.
    QJsonObject look = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    // The dialog is rejected, so looking at the list does not apply a scheme again.
    look[QStringLiteral("modal")] = QJsonObject{{QStringLiteral("button"), QStringLiteral("reject")},
                                                {QStringLiteral("page"), QStringLiteral("Colors")}};
    QJsonArray again;
    // The pixel is read before the dialog opens, so its colour comes from the stored choice and
    // not from anything the dialog does.
    again << open(root + QStringLiteral("/work/a.php"), QStringLiteral("a")) << pixel << look;
    const SRun next = runSteps(box, again, {}, {}, {}, onTestDisplay());
    QVERIFY2(next.ok, next.stderrText.right(2000).constData());
    QCOMPARE(resultAt(next, 1).value(QStringLiteral("pixel")).toString(), QStringLiteral("#008080"));
    const QJsonObject shown = resultAt(next, 2).value(QStringLiteral("modal")).toObject();
    QVERIFY(shown.value(QStringLiteral("schemes")).toArray().contains(name));
    QCOMPARE(shown.value(QStringLiteral("schemeSelected")).toString(), name);
}

// No GUI application is needed in the test process: the views and dialogs belong to the program
// that runSteps() starts.
QTEST_GUILESS_MAIN(tst_ColorSchemesProgram)

#include "tst_colorschemesprogram.moc"
