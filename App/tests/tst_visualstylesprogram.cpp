// Visual styles, style import and hotkeys in the real program on a real display: the
// user switches the style from View > Visual Style, imports a style zip from the
// preferences page and assigns a hotkey that works at once and after a restart.

#include "App/tests/ProbeRun.h"
#include "Lib/tests/ZipFixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QSettings>
#include <QtTest>

// Drives the real program by lists of JSON steps handed to runSteps and checks the answers that
// come back. Step n is answered at resultAt(run, n), so inserting a step shifts the index of the
// later checks. The tests each start from an AppSandbox of their own, and its config file and user
// data folder are what carries a style or hotkey from one run to the next. chooseUserStyle fills
// these two places before the start, as if an earlier run had done it.
class tst_VisualStylesProgram : public QObject
{
    Q_OBJECT

private slots:
    void switchImportAndHotkey();
    void sizesFollowTheScreen_data();
    void sizesFollowTheScreen();
    void barsMadeAtStartTakeTheStyle();
};

namespace {

// The answer gives the style in force under "style" and, under "sheetHas", whether its style sheet
// contains the text to find. A colour or size that occurs in one style's sheet thus identifies it.
QJsonObject look(const QString &find)
{
    return step(QStringLiteral("look"), {{QStringLiteral("find"), find}});
}

// A style of the user's with the sheet, chosen in an earlier run; false when it cannot be written.
bool chooseUserStyle(AppSandbox &box, const QString &name, const QByteArray &sheet)
{
    // The same layout, userstyles/<name>/style.qss, that an imported zip ends up in, so the
    // program finds this style as it would an imported one.
    const QString folder = box.userDataDir() + QStringLiteral("/userstyles/") + name;
    QFile file(folder + QStringLiteral("/style.qss"));
    // The order counts: || stops at the first failure, and the file can only be opened once its
    // folder exists. write() returns the bytes taken or -1, so a short write fails too.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(sheet) != sheet.size())
        return false;
    file.close();
    QDir().mkpath(QFileInfo(box.configFile()).path());
    QSettings stored(box.configFile(), QSettings::IniFormat);
    // The stored value is the name of the style's folder; the two must match.
    stored.setValue(QStringLiteral("Variables/applook_style"), name);
    // Writes the file now and brings status() up to date, so that the return value covers the
    // writing itself.
    stored.sync();
    return stored.status() == QSettings::NoError;
}

// Joins two things in one step: the menu command that opens the dialog and, under "modal", what to
// do inside it. The caller gives the page and its actions; the accept button is added here to a
// copy, since without it the changes would not be confirmed.
QJsonObject preferences(const QJsonObject &modal)
{
    QJsonObject opened = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    QJsonObject answer = modal;
    answer[QStringLiteral("button")] = QStringLiteral("accept");
    opened[QStringLiteral("modal")] = answer;
    return opened;
}

// Missing keys read as empty in Qt's JSON classes, so an answer without a document list counts as
// 0 instead of failing here.
int documentCount(const QJsonObject &result)
{
    return result.value(QStringLiteral("state")).toObject().value(QStringLiteral("documents")).toArray().size();
}

} // namespace

void tst_VisualStylesProgram::switchImportAndHotkey()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString zip = box.userDataDir() + QStringLiteral("/../Harbor.zip");
    // The ".." in the zip's path can only be followed once the folder before it exists, so this
    // comes before WriteZip.
    QDir().mkpath(box.userDataDir());
    // A folder entry first, with the directory bit in its octal mode 040755, then the sheet inside
    // it. The colour is defined once as @harbor and used by that name in the rule.
    QVERIFY(WriteZip(zip, {{QStringLiteral("Harbor/"), {}, false, 040755},
                           {QStringLiteral("Harbor/style.qss"),
                            "testylevars { @harbor = #123456; }\nQStatusBar { background: @harbor; }\n"}}));

    // The checks below use these positions: 0 to 2 for the menu, 3 and 4 for the import, 5 to 8
    // for the hotkey. "state" has to stay before "keys", because it gives the document count that
    // the key press is measured against.
    const QJsonArray steps{
        look(QStringLiteral("#007acc")),
        step(QStringLiteral("menu"), {{"menu", "View"}, {"sub", "Visual Style"}, {"text", "Daylight"}}),
        look(QStringLiteral("#0063b1")),
        preferences({{"page", "Visual styles"}, {"import", zip}}),
        look(QStringLiteral("#123456")),
        preferences({{"page", "HotKeys"}, {"hotkey", QJsonObject{{"command", "JSON"}, {"keys", "Ctrl+Shift+Y"}}}}),
        step(QStringLiteral("state")),
        step(QStringLiteral("keys"), {{"keys", "Ctrl+Shift+Y"}}),
        step(QStringLiteral("active"), {{"as", "n"}}),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    // Fewer answers than steps would mean the run ended early; checked before the answers are read
    // by index.
    QCOMPARE(run.results.size(), steps.size());

    // The default style first, then the one picked from the menu.
    QCOMPARE(resultAt(run, 0).value("style").toString(), QStringLiteral("VSCode"));
    QVERIFY(resultAt(run, 0).value("sheetHas").toBool());
    const QJsonObject menu = resultAt(run, 1);
    QVERIFY(menu.value("found").toBool());
    const QJsonArray items = menu.value("items").toArray();
    QVERIFY(items.contains(QStringLiteral("VSCode")));
    QVERIFY(items.contains(QStringLiteral("Refresh current style")));
    QCOMPARE(resultAt(run, 2).value("style").toString(), QStringLiteral("Daylight"));
    QVERIFY(resultAt(run, 2).value("sheetHas").toBool());

    // The zip imported from the page becomes a style of the user's and is applied.
    const QJsonObject imported = resultAt(run, 3).value("modal").toObject();
    QVERIFY2(imported.value("styles").toArray().contains(QStringLiteral("Harbor")),
             QJsonDocument(resultAt(run, 3)).toJson().constData());
    QCOMPARE(resultAt(run, 4).value("style").toString(), QStringLiteral("Harbor"));
    QVERIFY(resultAt(run, 4).value("sheetHas").toBool());
    QVERIFY(QFile::exists(box.userDataDir() + QStringLiteral("/userstyles/Harbor/style.qss")));

    // The new hotkey works at once.
    const QJsonObject assigned = resultAt(run, 5).value("modal").toObject();
    QVERIFY(assigned.value("commandFound").toBool());
    QCOMPARE(assigned.value("current").toString(), QStringLiteral("Ctrl+Shift+Y"));
    // Compared as a difference, so the test does not depend on how many documents the program
    // opens at start.
    const int before = documentCount(resultAt(run, 6));
    QVERIFY(resultAt(run, 7).value("handled").toBool());
    QCOMPARE(documentCount(resultAt(run, 8)), before + 1);
    QVERIFY(messageTexts(run).isEmpty());

    // After a restart: the imported style is still the one in force and the hotkey works.
    const QJsonArray again{look(QStringLiteral("#123456")),
                           step(QStringLiteral("state")),
                           step(QStringLiteral("keys"), {{"keys", "Ctrl+Shift+Y"}}),
                           step(QStringLiteral("active"), {{"as", "m"}})};
    // The same box again: what the second run knows of the style and the hotkey comes from what
    // the first one stored.
    const SRun next = runSteps(box, again, {}, {}, {}, onTestDisplay());
    QVERIFY2(next.ok, next.stderrText.constData());
    QCOMPARE(resultAt(next, 0).value("style").toString(), QStringLiteral("Harbor"));
    QVERIFY(resultAt(next, 0).value("sheetHas").toBool());
    // Counted anew, since the restarted program need not open with the number of documents the
    // first run ended with.
    const int restarted = documentCount(resultAt(next, 1));
    QVERIFY(resultAt(next, 2).value("handled").toBool());
    QCOMPARE(documentCount(resultAt(next, 3)), restarted + 1);
}

void tst_VisualStylesProgram::sizesFollowTheScreen_data()
{
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("padding");
    QTest::newRow("1.0") << "96" << "min-height: 10px" << "padding: 3px 5px;";
    // 120 / 96 = 1.25, so 10px gives 12.5 and becomes 12, 3px gives 3.75 and stays 3, 5px gives
    // 6.25 and becomes 6. Fractions are dropped, not rounded.
    QTest::newRow("1.25") << "120" << "min-height: 12px" << "padding: 3px 6px;";
    // 144 / 96 = 1.5: 10px becomes 15, 3px gives 4.5 and becomes 4, 5px gives 7.5 and becomes 7.
    QTest::newRow("1.5") << "144" << "min-height: 15px" << "padding: 4px 7px;";
}

void tst_VisualStylesProgram::sizesFollowTheScreen()
{
    QFETCH(QString, dpi);
    QFETCH(QString, height);
    QFETCH(QString, padding);
    AppSandbox box;
    QVERIFY(box.isValid());
    // Pixel sizes are expected to grow with the screen. The point size must stay 9pt in all three
    // rows, because points already depend on the resolution and would otherwise be scaled twice.
    QVERIFY(chooseUserStyle(box, QStringLiteral("Sized"), "QToolBar { min-height: 10px; padding: 3px 5px; font-size: 9pt; }\n"));
    QProcessEnvironment screen;
    // Qt reads this variable when the program starts and takes it as the logical resolution, so
    // one display can stand for several.
    screen.insert(QStringLiteral("QT_FONT_DPI"), dpi);
    const SRun run = runSteps(box, {look(height), look(padding), look(QStringLiteral("font-size: 9pt"))}, {}, {}, {},
                              screen);
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(resultAt(run, 0).value("style").toString(), QStringLiteral("Sized"));
    QVERIFY(resultAt(run, 0).value("sheetHas").toBool());
    QVERIFY(resultAt(run, 1).value("sheetHas").toBool());
    QVERIFY(resultAt(run, 2).value("sheetHas").toBool());
}

// The bars the components make while the main frame is built (the project, help, find
// and output bars, in their docks' groups) are drawn in the chosen style like the rest.
void tst_VisualStylesProgram::barsMadeAtStartTakeTheStyle()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(chooseUserStyle(box, QStringLiteral("Harbour"), "QTabBar::tab { background: #123456; }\n"));
    const SRun run = runSteps(box, {look(QStringLiteral("QTabBar::tab"))}, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject looked = resultAt(run, 0);
    QCOMPARE(looked.value("style").toString(), QStringLiteral("Harbour"));
    QVERIFY(looked.value("sheetHas").toBool());
    const QJsonArray colours = looked.value("barTabColours").toArray();
    // With an empty list the loop below would check nothing and pass, so at least one bar has to
    // be reported.
    QVERIFY2(!colours.isEmpty(), QJsonDocument(looked).toJson().constData());
    for (const QJsonValue &colour : colours)
        QVERIFY2(colour.toString() == QStringLiteral("#123456"), QJsonDocument(looked).toJson().constData());
}

// The widgets live in the program under test, so this process needs no GUI application of its own.
QTEST_GUILESS_MAIN(tst_VisualStylesProgram)
#include "tst_visualstylesprogram.moc"
