// The find and replace dialog, the search commands, incremental search and the "Search
// Result" bar's menu, worked in the real program as the user works them.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fields name what to do in the dialog before its state is taken; without fields the step is
// only a look. The state comes back under "dialog" in the result of that step, which dialogOf()
// unpacks, while the editor's "anchor" and "caret", the result "lines" and the "active" document
// stand beside it in the same result.
QJsonObject dialogStep(const QJsonObject &fields = {})
{
    return step(QStringLiteral("findDialog"), fields);
}

// Unlike a dialog step, the bar's "text", "counter", "marker" and "visible" stand directly in the
// step's result, so they are read with resultAt() and not with dialogOf().
QJsonObject isBar(const QJsonObject &fields = {})
{
    return step(QStringLiteral("isBar"), fields);
}

// Columns come before lines, both counted from 0, and the anchor before the caret. On "foo
// bar\nbaz qux\n" the values 4, 0, 3, 1 select from the "b" of "bar" to the end of "baz", which is
// "bar\nbaz".
QJsonObject select(const QString &doc, int anchorColumn, int anchorLine, int caretColumn, int caretLine)
{
    return step(QStringLiteral("select"), {{QStringLiteral("doc"), doc},
                                           {QStringLiteral("anchor"), QJsonArray{anchorColumn, anchorLine}},
                                           {QStringLiteral("caret"), QJsonArray{caretColumn, caretLine}}});
}

// A "&Search" entry; forced, as the user finds it enabled once the idle refresh ran.
QJsonObject search(const QString &text)
{
    // The final true is what forces the entry. Without it a step that follows directly on an open
    // or a selection could meet the entry still disabled.
    return menuCommand(QStringLiteral("Search"), text, true);
}

// A result without a dialog state gives an empty object, and lookups in that yield false, 0 or an
// empty string. Tests that expect something absent or off therefore also check run.ok or a value
// that has to be present.
QJsonObject dialogOf(const SRun &run, int index)
{
    return resultAt(run, index).value(QStringLiteral("dialog")).toObject();
}

// The checked radio button of a dialog state.
QString checkedScope(const QJsonObject &dialog)
{
    // The keys are the button labels with their "&", so the returned name compares directly with
    // kCurrent and the other scope constants. When no button is checked the result is an empty
    // string, which equals none of them.
    const QJsonObject radios = dialog.value(QStringLiteral("radios")).toObject();
    for (auto it = radios.begin(); it != radios.end(); ++it) {
        if (it.value().toObject().value(QStringLiteral("checked")).toBool())
            return it.key();
    }
    return QString();
}

// The group is one of the maps in the dialog state, such as "radios", "labels", "buttons" or
// "checks". A name that is not in the group reads as disabled, so a changed label makes a test
// fail where it expects true, but not where it expects false.
bool enabled(const QJsonObject &dialog, const QString &group, const QString &name)
{
    return dialog.value(group).toObject().value(name).toObject().value(QStringLiteral("enabled")).toBool();
}

// The name is the key of an edit box in the dialog state: "what" for the text to find, "where" for
// the folders.
QString boxText(const QJsonObject &dialog, const char *name)
{
    return dialog.value(QLatin1String(name)).toObject().value(QStringLiteral("text")).toString();
}

// Column first, then line, both from 0, as the probe reports anchor and caret. setCaret() takes
// its two numbers the other way round, the line before the column.
QJsonArray point(int column, int line)
{
    return QJsonArray{column, line};
}

// An entry that is not a string becomes an empty string instead of being dropped, so the list
// keeps the length and the positions of the array.
QStringList texts(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &value : array)
        list << value.toString();
    return list;
}

// The scope labels exactly as the dialog has them, mnemonic "&" included. They serve twice: as the
// value of "radio" in a step that chooses a scope, and as the key under "radios" when the state is
// read back.
const QString kCurrent = QStringLiteral("Current &document");
const QString kAllOpen = QStringLiteral("All &open documents");
const QString kSelected = QStringLiteral("Selected te&xt");
const QString kCustom = QStringLiteral("Cus&tom");

// The bytes of a UTF-8 text in another encoding, as iconv writes them.
QByteArray iconv(const QString &text, const QString &encoding)
{
    // The bytes come from a separate program so that the expected file contents do not depend on
    // the conversions under test. An empty array means failure: iconv could not be started, did
    // not finish, or met a character the target encoding lacks.
    QProcess process;
    process.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), encoding});
    if (!process.waitForStarted())
        return QByteArray();
    process.write(text.toUtf8());
    // iconv reads its standard input to the end. Without closing the channel it would go on
    // waiting for more and waitForFinished() would run into its timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished() || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// The encoding of an open document in a "searchState" result; empty when it is not open.
QString encodingOf(const QJsonObject &result, const QString &path)
{
    // A document opened from a file carries its full path as title, so the path is what is
    // compared.
    for (const QJsonValue &document : result.value(QStringLiteral("state")).toObject().value(QStringLiteral("documents")).toArray()) {
        if (document.toObject().value(QStringLiteral("title")).toString() == path)
            return document.toObject().value(QStringLiteral("encoding")).toString();
    }
    return QString();
}

// Files in legacy encodings whose bytes tell them: Russian in KOI8-R, Japanese in Shift_JIS.
const QString kRussian = QString::fromUtf8(
    "<?php\n"
    "// Проверка поиска в файле, который не открыт в редакторе.\n"
    "$имя = 'Мир';\n"
    "echo \"Привет, \" . $имя; // приветствие\n"
    "// Ещё одна строка русского текста, чтобы кодировку было видно.\n");
// The characters 表 and ソ are chosen with care: in Shift_JIS their second byte is that of "\". The
// fourth line has ソース at column 15, which closedFilesAreFoundInTheirEncodings() relies on, and
// replacement tests count on the text having five lines.
const QString kJapanese = QString::fromUtf8(
    "<?php\n"
    "// 表示するテキストの検索のテストです。\n"
    "$name = '日本語の文字列を画面に表示します';\n"
    "echo $name; // ソースの表示\n"
    "// もう一行、日本語の文章を書いておきます。\n");
// This scope can be chosen only while a project is open; projectScopeFollowsTheProject() checks
// that closing the project disables it.
const QString kProject = QStringLiteral("Current pro&ject");

} // namespace

// The tests share one pattern: a list of steps goes to runSteps(), which works them in the real
// program, and the results are then read by the index of the step, counted from 0. Adding,
// removing or moving a step shifts the indexes after it, so the checks below the list have to
// follow. Runs given the same AppSandbox share stored settings and history; the tests that need
// this name the box, the others let runSteps() provide for itself.
class tst_FindDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the others, and skips the test functions when it fails.
    void initTestCase();
    void runnerPicksScopeAndText();
    void keysOpenTheDialogAtOnce();
    void projectScopeFollowsTheProject();
    // A slot ending in "_data" is not a test of its own: Qt Test calls it to fill the table for
    // the slot of the same name, which then runs once for each row.
    void whereRules_data();
    void whereRules();
    void closingTheLastDocumentMovesToCustom();
    void damagedStoredStateOpensWithDefaults();
    void replaceAllInFilesAsksFirst();
    void damagedHistoryIsKept();
    void returnReplacesAndShiftReturnFindsBackwards();
    void emptyFindAllDoesNothing();
    void regularExpressionMenu_data();
    void regularExpressionMenu();
    void incrementalSearchCountsAndWraps();
    void searchMenuAndCommandStates();
    void findNextTakesTheSelectionAsPlainText();
    void findNextWalksTheOpenDocuments();
    void findNextInFoldersOpensTheFile();
    void findNextMessagesAndErrors();
    void replaceAllOpensReplacedDocuments_data();
    void replaceAllOpensReplacedDocuments();
    void closedFilesAreFoundInTheirEncodings();
    void closedFilesAreReplacedInTheirEncodings();
    void goToLine();
    void resultMenuAndDoubleClick();
    void controllerOpensTheDialogOnAFolder();
    void chosenFolderJoinsTheList_data();
    void chosenFolderJoinsTheList();
    void copyFileNameCommands_data();
    void copyFileNameCommands();

private:
    // Creates the folders on the way and replaces a file that is already there, so tests and rows
    // may use the same name again. The file is opened without text mode, so "\r\n" reaches the
    // disk as written. A failing QVERIFY here records the failure but leaves only this helper, not
    // the test that called it.
    void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as an empty array, the same as an empty file. The checks
    // made with it expect contents, so a missing file still shows up as a difference.
    QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // One folder for the whole test object, deleted with it. Files of earlier tests stay in it, so
    // a test that searches folders uses a subfolder of its own; otherwise the counts of files
    // searched would depend on what ran before.
    QTemporaryDir m_dir;
};

void tst_FindDialog::initTestCase()
{
    // The other slots build their paths from this folder, so none of them has a meaning without
    // it.
    QVERIFY(m_dir.isValid());
}

void tst_FindDialog::runnerPicksScopeAndText()
{
    const QString a = m_dir.path() + QStringLiteral("/runner.php");
    write(a, "foo bar\nbaz qux\n");
    // The key travels inside a dialog step, so the result of this step already shows the dialog
    // after Escape. Step 4 below is checked that way.
    const QJsonObject close = dialogStep({{QStringLiteral("key"), QJsonObject{{QStringLiteral("keys"), QStringLiteral("Escape")}}}});
    // A separate run, because what is tested is the state with nothing open. Index 0 is the menu
    // command and index 1 the look at the dialog.
    const SRun empty = runSteps(QJsonArray{search(QStringLiteral("Find &in Files...")), dialogStep()});
    QVERIFY2(empty.ok, empty.stderrText.constData());
    // Nothing open: the folder scope, the document scopes disabled.
    QCOMPARE(checkedScope(dialogOf(empty, 1)), kCustom);
    QVERIFY(!enabled(dialogOf(empty, 1), QStringLiteral("radios"), kCurrent));
    QVERIFY(dialogOf(empty, 1).value(QStringLiteral("visible")).toBool());

    // The steps fall into four openings of the dialog, looked at in steps 3, 7, 12 and 15. Each
    // opening is closed with Escape before the next, so that the command has to choose the text
    // and the scope afresh.
    const SRun run = runSteps(QJsonArray{
        open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 0, 1), search(QStringLiteral("&Find")), dialogStep(),
        close,
        // A selection over two lines.
        select(QStringLiteral("a"), 4, 0, 3, 1), search(QStringLiteral("&Replace")), dialogStep(), close,
        // With the preference off the previous text stays.
        step(QStringLiteral("setPref"), {{QStringLiteral("name"), QStringLiteral("te_findtextatcursor")},
                                         {QStringLiteral("value"), 0}}),
        select(QStringLiteral("a"), 4, 1, 7, 1), search(QStringLiteral("&Find")), dialogStep(),
        // Find in files with documents open and no project: all open documents.
        close, search(QStringLiteral("Find &in Files...")), dialogStep()});
    QVERIFY2(run.ok, run.stderrText.constData());
    QJsonObject shown = resultAt(run, 3);
    QCOMPARE(boxText(dialogOf(run, 3), "what"), QStringLiteral("foo"));
    QCOMPARE(shown.value(QStringLiteral("anchor")).toArray(), point(0, 0));
    QCOMPARE(shown.value(QStringLiteral("caret")).toArray(), point(3, 0));
    QCOMPARE(checkedScope(dialogOf(run, 3)), kCurrent);
    // The marker holds the text whose occurrences are marked in the editor, and it follows the
    // find box as soon as the dialog opens.
    QCOMPARE(dialogOf(run, 3).value(QStringLiteral("marker")).toString(), QStringLiteral("foo"));
    // Escape hides the dialog and empties the marker.
    QVERIFY(!dialogOf(run, 4).value(QStringLiteral("visible")).toBool());
    QCOMPARE(dialogOf(run, 4).value(QStringLiteral("marker")).toString(), QString());

    // The selection runs over a line end, and both happen at once: its text goes into the find box
    // with the line break, and the scope moves to the selected text. Tab 1 is the replace side,
    // where the box for the new text is shown.
    QCOMPARE(boxText(dialogOf(run, 7), "what"), QStringLiteral("bar\nbaz"));
    QCOMPARE(checkedScope(dialogOf(run, 7)), kSelected);
    QCOMPARE(dialogOf(run, 7).value(QStringLiteral("tab")).toInt(), 1);
    QVERIFY(dialogOf(run, 7).value(QStringLiteral("replace")).toObject().value(QStringLiteral("shown")).toBool());

    QCOMPARE(boxText(dialogOf(run, 12), "what"), QStringLiteral("bar\nbaz"));
    QVERIFY(!dialogOf(run, 12).value(QStringLiteral("replace")).toObject().value(QStringLiteral("shown")).toBool());
    QCOMPARE(checkedScope(dialogOf(run, 15)), kAllOpen);
}

// The first search command after the window shows makes the dialog: the keyboard is in
// its find box, and the text searched for there comes back the next time it opens.
void tst_FindDialog::keysOpenTheDialogAtOnce()
{
    // The steps use key sequences and not menu commands, since what is tested is that the
    // shortcuts work right after the start, when no dialog has been made yet.
    const QJsonObject escape = dialogStep(
        {{QStringLiteral("key"), QJsonObject{{QStringLiteral("keys"), QStringLiteral("Escape")}}}});
    const QString a = m_dir.path() + QStringLiteral("/keys.php");
    write(a, "hay needle\n");
    // The search commands want a document.
    const SRun run = runSteps(QJsonArray{
        open(a, QStringLiteral("a")),
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+F")}}),
        dialogStep(),
        dialogStep({{QStringLiteral("type"), QStringLiteral("needle")},
                    {QStringLiteral("click"), QStringLiteral("&Find next")}}),
        escape,
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+H")}}),
        dialogStep()});
    QVERIFY2(run.ok, run.stderrText.constData());
    // "handled" tells that a command took the key sequence. Without this check a lost key would
    // show only as a dialog that is not visible.
    QVERIFY(resultAt(run, 1).value(QStringLiteral("handled")).toBool());
    const QJsonObject first = dialogOf(run, 2);
    QVERIFY(first.value(QStringLiteral("visible")).toBool());
    QCOMPARE(first.value(QStringLiteral("tab")).toInt(), 0);
    QVERIFY(
        first.value(QStringLiteral("what")).toObject().value(QStringLiteral("focused")).toBool());
    QVERIFY(!dialogOf(run, 4).value(QStringLiteral("visible")).toBool());

    // Ctrl+H opens the same dialog on its other tab. The list of the find box then has exactly one
    // entry: "needle", which was searched for, and not the other words of the document.
    QVERIFY(resultAt(run, 5).value(QStringLiteral("handled")).toBool());
    const QJsonObject again = dialogOf(run, 6);
    QVERIFY(again.value(QStringLiteral("visible")).toBool());
    QCOMPARE(again.value(QStringLiteral("tab")).toInt(), 1);
    QVERIFY(
        again.value(QStringLiteral("what")).toObject().value(QStringLiteral("focused")).toBool());
    QCOMPARE(texts(again.value(QStringLiteral("what"))
                       .toObject()
                       .value(QStringLiteral("items"))
                       .toArray()),
             QStringList{QStringLiteral("needle")});
}

void tst_FindDialog::projectScopeFollowsTheProject()
{
    // The project lives in its own subfolder. Its file is a minimal one with nothing but a name,
    // which is enough for the project scope to become available.
    const QString site = m_dir.path() + QStringLiteral("/site");
    write(site + QStringLiteral("/a.php"), "hit\n");
    const QString file = site + QStringLiteral("/site.tepprj");
    write(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n</project>\n");
    const QJsonObject project = step(QStringLiteral("project"), {{QStringLiteral("path"), file}});
    // The "closing" value tells the two cases apart: 0 is the user closing the project, 1 the
    // project going away because the application closes.
    const QJsonObject closeProject = step(QStringLiteral("closeProject"), {{QStringLiteral("closing"), 0}});
    const QJsonObject closeWithApp = step(QStringLiteral("closeProject"), {{QStringLiteral("closing"), 1}});
    // The project is opened twice, once for each way of closing it. The closing steps return the
    // dialog state themselves, so steps 3 and 7 are read without a dialog step after them. In both
    // cases the dialog stays open while the project goes.
    const SRun run = runSteps(QJsonArray{project, search(QStringLiteral("Find &in Files...")), dialogStep(),
                                         closeProject, project, search(QStringLiteral("Find &in Files...")),
                                         dialogStep(), closeWithApp});
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(checkedScope(dialogOf(run, 2)), kProject);
    // Closing the project moves the choice to the folders.
    QCOMPARE(checkedScope(dialogOf(run, 3)), kCustom);
    // The choice has to move because the button it was on is disabled now; a checked but disabled
    // scope could not be searched.
    QVERIFY(!enabled(dialogOf(run, 3), QStringLiteral("radios"), kProject));
    QCOMPARE(checkedScope(dialogOf(run, 6)), kProject);
    // The application closing leaves the choice alone.
    QCOMPARE(checkedScope(dialogOf(run, 7)), kProject);
}

void tst_FindDialog::whereRules_data()
{
    // Three flags per scope are enough because controls change together: "folders" governs four of
    // them and "types" two. The project row is the one where they differ, since a project brings
    // its own files but these can still be narrowed by type.
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("folders");    // "Where:", its box and the folder button; subfolders
    QTest::addColumn<bool>("types");      // "File types:" and its box
    QTest::addColumn<bool>("findAll");
    QTest::newRow("current document") << kCurrent << false << false << true;
    QTest::newRow("all open documents") << kAllOpen << false << false << true;
    QTest::newRow("selection: no find all") << kSelected << false << false << false;
    QTest::newRow("custom") << kCustom << true << true << true;
    QTest::newRow("project") << kProject << false << true << true;
}

// Works each row on the same setup, with a project and a document both open, so that every scope
// in the table is enabled and can be chosen. Only the "radio" field differs from row to row.
void tst_FindDialog::whereRules()
{
    QFETCH(QString, scope);
    QFETCH(bool, folders);
    QFETCH(bool, types);
    QFETCH(bool, findAll);
    const QString a = m_dir.path() + QStringLiteral("/where/a.php");
    write(a, "x\n");
    const QString file = m_dir.path() + QStringLiteral("/where/where.tepprj");
    write(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"where\">\n</project>\n");
    const SRun run = runSteps(QJsonArray{step(QStringLiteral("project"), {{QStringLiteral("path"), file}}),
                                         open(a, QStringLiteral("a")), search(QStringLiteral("&Find")),
                                         dialogStep({{QStringLiteral("radio"), scope}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject dialog = dialogOf(run, 3);
    // Confirms first that the scope was really chosen. If the button had refused the click, the
    // checks below would compare the rules of another scope.
    QCOMPARE(checkedScope(dialog), scope);
    QCOMPARE(enabled(dialog, QStringLiteral("labels"), QStringLiteral("Where:")), folders);
    QCOMPARE(dialog.value(QStringLiteral("where")).toObject().value(QStringLiteral("enabled")).toBool(), folders);
    QCOMPARE(enabled(dialog, QStringLiteral("buttons"), QStringLiteral("SelectFolderBtn")), folders);
    QCOMPARE(enabled(dialog, QStringLiteral("checks"), QStringLiteral("&Search in subfolders")), folders);
    QCOMPARE(enabled(dialog, QStringLiteral("labels"), QStringLiteral("File types:")), types);
    QCOMPARE(dialog.value(QStringLiteral("filetypes")).toObject().value(QStringLiteral("enabled")).toBool(), types);
    QCOMPARE(enabled(dialog, QStringLiteral("buttons"), QStringLiteral("Find &All")), findAll);
}

// The dialog stays open through the whole script while the documents go, come back and go again.
// Steps 4 and 6 read its state after the first two changes; steps 8 to 12 then use the search
// commands with no view left.
void tst_FindDialog::closingTheLastDocumentMovesToCustom()
{
    const QString a = m_dir.path() + QStringLiteral("/last.php");
    write(a, "x\n");
    const SRun run = runSteps(QJsonArray{open(a, QStringLiteral("a")), search(QStringLiteral("&Find")),
                                         dialogStep({{QStringLiteral("radio"), kAllOpen}}),
                                         closeDocs({QStringLiteral("a")}), step(QStringLiteral("searchState")),
                                         open(a, QStringLiteral("a")), step(QStringLiteral("searchState")),
                                         // The views go while the dialog is open: its buttons and the
                                         // incremental search find nothing and break nothing.
                                         closeDocs({QStringLiteral("a")}),
                                         dialogStep({{QStringLiteral("radio"), kCustom},
                                                     {QStringLiteral("click"), QStringLiteral("&Find next")}}),
                                         dialogStep({{QStringLiteral("click"), QStringLiteral("Find &Previous")}}),
                                         search(QStringLiteral("Incremental Find")), isBar(),
                                         search(QStringLiteral("Find &Next"))});
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(checkedScope(dialogOf(run, 2)), kAllOpen);
    const QJsonObject closed = dialogOf(run, 4);
    // The scope was "All open documents" in step 2. With the last document closed that button is
    // disabled, so the choice falls to the folders, and the "Where:" controls are enabled with it.
    QCOMPARE(checkedScope(closed), kCustom);
    for (const QString &scope : {kCurrent, kAllOpen, kSelected})
        QVERIFY2(!enabled(closed, QStringLiteral("radios"), scope), qPrintable(scope));
    QVERIFY(enabled(closed, QStringLiteral("labels"), QStringLiteral("Where:")));
    // Opening a document again enables the three document scopes. Whether the choice moves back is
    // not checked here.
    for (const QString &scope : {kCurrent, kAllOpen, kSelected})
        QVERIFY2(enabled(dialogOf(run, 6), QStringLiteral("radios"), scope), qPrintable(scope));
    QVERIFY(dialogOf(run, 9).value(QStringLiteral("visible")).toBool());
    QVERIFY(!resultAt(run, 11).value(QStringLiteral("found")).toBool());
    // Steps 8 to 12 are the ones that run without a document. A step that could not do its work
    // reports "error" in its result, and none of them may.
    for (int index = 8; index < 13; ++index)
        QVERIFY2(!resultAt(run, index).contains(QStringLiteral("error")), qPrintable(QString::number(index)));
    // The folder scope without folders has nothing to search: each button says so.
    const QString nothing = QStringLiteral("Specified text hasn't been found");
    // Two messages for the two buttons in steps 8 and 9. The incremental search and the "Find
    // Next" command of the menu add none, or the list would be longer.
    QCOMPARE(messageTexts(run), (QStringList{nothing, nothing}));
}

void tst_FindDialog::damagedStoredStateOpensWithDefaults()
{
    // The box is made here, ahead of the run, because the settings file must be in place before
    // the program starts and reads it.
    AppSandbox box;
    QVERIFY(box.isValid());
    {
        // The inner block matters: QSettings writes its values out at the latest when it is
        // destroyed, so the file is complete before runSteps() starts the program. QSettings does
        // not have to create the folder, mkpath() has done so.
        QDir().mkpath(QFileInfo(box.configFile()).path());
        QSettings stored(box.configFile(), QSettings::IniFormat);
        // Four kinds of damage: a width and a height far larger than the dialog should open with,
        // a scope number out of range, and options that do not read as a number.
        stored.setValue(QStringLiteral("Dialogs/FindnReplace/dlgwidth"), QStringLiteral("2000"));
        stored.setValue(QStringLiteral("Dialogs/FindnReplace/dlgheight"), QStringLiteral("2000"));
        stored.setValue(QStringLiteral("FindReplace/FindWhere"), QStringLiteral("9"));
        stored.setValue(QStringLiteral("FindReplace/FindOptions"), QStringLiteral("-1x"));
    }
    const QString a = m_dir.path() + QStringLiteral("/damaged.php");
    write(a, "x\n");
    const SRun run = runSteps(box, QJsonArray{open(a, QStringLiteral("a")), search(QStringLiteral("&Find")),
                                              dialogStep()});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject dialog = dialogOf(run, 2);
    QVERIFY(dialog.value(QStringLiteral("visible")).toBool());
    // The size the dialog opens with when nothing is stored (450 by 200 as far as its
    // content allows).
    const SRun fresh = runSteps(QJsonArray{open(a, QStringLiteral("a")), search(QStringLiteral("&Find")), dialogStep()});
    QVERIFY2(fresh.ok, fresh.stderrText.constData());
    const QJsonObject plain = dialogOf(fresh, 2);
    // Guards the two comparisons below: if the plain dialog were itself about 2000 wide, equal
    // sizes would not show that the stored ones had been ignored.
    QVERIFY(plain.value(QStringLiteral("width")).toInt() < 1000);
    QCOMPARE(dialog.value(QStringLiteral("width")).toInt(), plain.value(QStringLiteral("width")).toInt());
    QCOMPARE(dialog.value(QStringLiteral("height")).toInt(), plain.value(QStringLiteral("height")).toInt());
    // A scope outside 0 to 4 reads as the current document.
    QCOMPARE(checkedScope(dialog), kCurrent);
}

// Two runs share one sandbox: the first answers the question with "No" and must leave the file
// alone, the second answers "Yes" and must change it.
void tst_FindDialog::replaceAllInFilesAsksFirst()
{
    const QString folder = m_dir.path() + QStringLiteral("/replace");
    const QString file = folder + QStringLiteral("/r.txt");
    const QByteArray original = "one cat\ntwo cats\n";
    write(file, original);
    AppSandbox box;
    QVERIFY(box.isValid());
    const QJsonObject replaceAll = dialogStep({{QStringLiteral("click"), QStringLiteral("Replace A&ll")}});
    // The last argument holds the answers to message boxes in the order they appear. The run ends
    // through "Exit" in the menu, the way a user leaves the program.
    const SRun run = runSteps(box,
                              QJsonArray{search(QStringLiteral("Repl&ace in Files...")),
                                         dialogStep({{QStringLiteral("radio"), kCustom},
                                                     {QStringLiteral("whereText"), folder},
                                                     {QStringLiteral("type"), QStringLiteral("cat")},
                                                     {QStringLiteral("replaceType"), QStringLiteral("lion")}}),
                                         replaceAll, menuCommand(QStringLiteral("File"), QStringLiteral("E&xit"))},
                              {QStringLiteral("No")});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QStringList messages = messageTexts(run);
    // One message exactly: after "No" there is no second one with a count, which a replace that
    // went ahead would show.
    QVERIFY2(messages.size() == 1, qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(messages.first(), QStringLiteral("Some un-opened files can be changed, and you won't have an ability "
                                              "to undo this changes\r\nDo you want to continue?"));
    QCOMPARE(read(file), original);
    // The request was stored before the question.
    const QByteArray stored = read(box.userDataDir() + QStringLiteral("/find.xml"));
    // Both texts are in the history although nothing was replaced. The next run depends on it.
    QVERIFY2(stored.contains("lion") && stored.contains("cat"), stored.constData());

    // No "type" or "replaceType" here: "cat" and "lion" come back from the history that the first
    // run stored in this sandbox. With a new sandbox the boxes would be empty and the file would
    // stay as it is.
    const SRun yes = runSteps(box, QJsonArray{search(QStringLiteral("Repl&ace in Files...")),
                                              dialogStep({{QStringLiteral("radio"), kCustom},
                                                          {QStringLiteral("whereText"), folder}}),
                                              replaceAll},
                              {QStringLiteral("Yes")});
    QVERIFY2(yes.ok, yes.stderrText.constData());
    // "cats" becomes "lions", since the whole-word option is not set and the hit is only the first
    // three letters.
    QCOMPARE(read(file), QByteArray("one lion\ntwo lions\n"));
}

// A find history that does not read (a raw escape character in it, as a hand edit leaves
// it): its bytes are kept beside it, the user is told, and what read comes back.
void tst_FindDialog::damagedHistoryIsKept()
{
    // The first item is sound and the second holds the raw character 0x1b, which XML 1.0 does not
    // allow. That gives one entry to rescue and one place where reading has to stop.
    const QByteArray damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<finddata>\r\n<flags value = \"2\"/>\r\n"
                               "<find>\r\n\t<item value = \"kept\"/>\r\n\t<item value = \"esc\x1b\"/>\r\n</find>\r\n</finddata>\r\n";
    AppSandbox box;
    QVERIFY(box.isValid());
    // This path inside the sandbox is the folder that userDataDir() returns, so the program finds
    // the file as its own history.
    box.writeFile(QStringLiteral("data/Tessel/TesselIDE/find.xml"), damaged);
    const QString file = box.userDataDir() + QStringLiteral("/find.xml");
    // Waiting is the only step: the history is read when the program starts, without the dialog
    // being opened.
    const SRun run = runSteps(box, QJsonArray{waitMs(200)});
    QVERIFY2(run.ok, run.stderrText.constData());
    // The position can be counted in the bytes above. The damaged item is on the sixth line; after
    // the tab in column 1, "<item value = " fills columns 2 to 15, the quote is in 16, "esc" in 17
    // to 19, and the escape character in 20.
    QCOMPARE(messageTexts(run), QStringList{file + QStringLiteral(" could not be read: Unexpected ''. (line 6, column 20)"
                                                                  "; it was kept as ")
                                            + file + QStringLiteral(".broken")});
    // The copy has to match byte for byte, so that nothing of the user's file is lost even though
    // it could not be read.
    QCOMPARE(read(file + QStringLiteral(".broken")), damaged);
    // The history has been written anew by the time the program ends. It has the item read before
    // the error and nothing of the damaged one.
    const QByteArray written = read(file);
    QVERIFY2(written.contains("<item value = \"kept\"/>") && !written.contains("esc"), written.constData());
    // An independent parser confirms that the new file is well-formed. waitForFinished() also
    // returns false when xmllint cannot be started, so a missing tool fails the test here and not
    // at the exit code.
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    QVERIFY(lint.waitForFinished(60000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
    // Told once: the next start reads the file written and says nothing.
    const SRun again = runSteps(box, QJsonArray{waitMs(200)});
    QVERIFY2(again.ok, again.stderrText.constData());
    QCOMPARE(messageTexts(again), QStringList());
}

// Runs one script twice, once with Return in the replace box and once with a click on the button,
// and compares the two outcomes before it checks them against fixed values.
void tst_FindDialog::returnReplacesAndShiftReturnFindsBackwards()
{
    const QString a = m_dir.path() + QStringLiteral("/keys.php");
    write(a, "cat cat cat cat cat\n");
    // "in" names where the key is sent: the find box ("what"), the replace box ("replace") or the
    // dialog itself. The same key can mean something different in each.
    auto key = [](const QString &keys, const QString &in) {
        return dialogStep({{QStringLiteral("key"), QJsonObject{{QStringLiteral("keys"), keys}, {QStringLiteral("in"), in}}}});
    };
    const QJsonObject replaceButton = dialogStep({{QStringLiteral("click"), QStringLiteral("R&eplace")}});
    // Return in the replace box does what the replace button does.
    auto replaceTwice = [&](const QJsonObject &press) {
        // Only the two "press" steps vary, so both runs have the same indexes: 4 and 5 are the
        // presses, 6 the text after them, 7 to 10 the keys that search on.
        return runSteps(QJsonArray{
            open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 0, 0), search(QStringLiteral("&Replace")),
            dialogStep({{QStringLiteral("type"), QStringLiteral("cat")}, {QStringLiteral("replaceType"), QStringLiteral("dog")}}),
            press, press, step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("a")}}),
            key(QStringLiteral("Return"), QStringLiteral("what")), key(QStringLiteral("Return"), QStringLiteral("what")),
            key(QStringLiteral("Shift+Return"), QStringLiteral("what")),
            key(QStringLiteral("Shift+Return"), QStringLiteral("dialog"))});
    };
    const SRun keys = replaceTwice(key(QStringLiteral("Return"), QStringLiteral("replace")));
    QVERIFY2(keys.ok, keys.stderrText.constData());
    const SRun button = replaceTwice(replaceButton);
    QVERIFY2(button.ok, button.stderrText.constData());
    const QString replaced = resultAt(keys, 6).value(QStringLiteral("text")).toString();
    QVERIFY2(replaced.startsWith(QStringLiteral("dog ")), qPrintable(replaced));
    QCOMPARE(replaced, resultAt(button, 6).value(QStringLiteral("text")).toString());
    QCOMPARE(resultAt(keys, 5).value(QStringLiteral("anchor")), resultAt(button, 5).value(QStringLiteral("anchor")));
    // Each press replaces the selected hit and goes to the next. Five words start at columns 0, 4,
    // 8, 12 and 16; after two presses the first two are "dog" and the selection is on the "cat" at
    // column 8.
    QCOMPARE(replaced, QStringLiteral("dog dog cat cat cat\n"));
    QCOMPARE(resultAt(keys, 5).value(QStringLiteral("anchor")).toArray(), point(8, 0));
    // Return in the find box goes forward; Shift+Return in the find box, then in the
    // dialog, goes back a hit each time.
    QCOMPARE(resultAt(keys, 7).value(QStringLiteral("anchor")).toArray(), point(12, 0));
    // The hits left are at 8, 12 and 16. Starting from 8, Return twice reaches 12 and 16, and
    // Shift+Return twice goes back to 12 and 8.
    QCOMPARE(resultAt(keys, 8).value(QStringLiteral("anchor")).toArray(), point(16, 0));
    QCOMPARE(resultAt(keys, 9).value(QStringLiteral("anchor")).toArray(), point(12, 0));
    QCOMPARE(resultAt(keys, 10).value(QStringLiteral("anchor")).toArray(), point(8, 0));
    QCOMPARE(resultAt(keys, 10).value(QStringLiteral("caret")).toArray(), point(11, 0));
}

// The button is enabled and does get clicked, yet no search starts. The dialog staying visible is
// the sign of that, because a real find all hides it, as resultMenuAndDoubleClick() checks.
void tst_FindDialog::emptyFindAllDoesNothing()
{
    const QString a = m_dir.path() + QStringLiteral("/empty.php");
    write(a, "x\n");
    const SRun run = runSteps(QJsonArray{open(a, QStringLiteral("a")), search(QStringLiteral("&Find")),
                                         dialogStep({{QStringLiteral("type"), QString()},
                                                     {QStringLiteral("click"), QStringLiteral("Find &All")},
                                                     {QStringLiteral("wait"), true}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 2).value(QStringLiteral("clickedEnabled")).toBool());
    QVERIFY(dialogOf(run, 2).value(QStringLiteral("visible")).toBool());
    // The lines are joined before comparing, so an empty result window passes whether it reports
    // no line or one empty line.
    QCOMPARE(texts(resultAt(run, 2).value(QStringLiteral("lines")).toArray()).join(QString()), QString());
}

void tst_FindDialog::regularExpressionMenu_data()
{
    // "entry" is the menu text, "text" what it puts into the find box, and "cursor" the position
    // of the text cursor afterwards, counted in characters from 0.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    // The cursor lands where the user goes on typing. For the bracket and group entries that is
    // before the closing character: "[^]" has three characters and the cursor is at 2. The other
    // entries leave it at the end, as with the four characters of ".*" in its quotes.
    QTest::newRow("not in range: between the brackets") << QStringLiteral("[^ ]  Character not in range")
                                                        << QStringLiteral("[^]") << 2;
    QTest::newRow("group: between the brackets") << QStringLiteral("()  Group") << QStringLiteral("()") << 1;
    QTest::newRow("in range") << QStringLiteral("[]  Character in range") << QStringLiteral("[]") << 1;
    QTest::newRow("any character: after it") << QStringLiteral(".  Any character") << QStringLiteral(".") << 1;
    QTest::newRow("word boundary") << QStringLiteral("\\b Word boundry") << QStringLiteral("\\b") << 2;
    QTest::newRow("double quoted") << QStringLiteral("\".*\"  Double quoted string") << QStringLiteral("\".*\"") << 4;
}

// The find box is emptied first, so that afterwards it holds the inserted text and nothing else.
// "Find in Files" opens the dialog because it works without a document.
void tst_FindDialog::regularExpressionMenu()
{
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    const SRun run = runSteps(QJsonArray{search(QStringLiteral("Find &in Files...")),
                                         dialogStep({{QStringLiteral("type"), QString()},
                                                     {QStringLiteral("check"), QJsonArray{QStringLiteral("Use regular expressions")}},
                                                     {QStringLiteral("regexp"), entry}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("triggered")).toBool());
    const QJsonObject what = dialogOf(run, 1).value(QStringLiteral("what")).toObject();
    QCOMPARE(what.value(QStringLiteral("text")).toString(), text);
    QCOMPARE(what.value(QStringLiteral("cursor")).toInt(), cursor);
    // The button that opens this menu is usable once regular expressions are switched on, which
    // the step did before it used the menu.
    QVERIFY(enabled(dialogOf(run, 1), QStringLiteral("buttons"), QStringLiteral("RegExpHelpBtn")));
}

void tst_FindDialog::incrementalSearchCountsAndWraps()
{
    const QString a = m_dir.path() + QStringLiteral("/inc.php");
    write(a, "aaaa\nAA\n");
    // Return and Shift+Return are sent to the bar, not to the editor, so the keyboard stays in it
    // between the steps.
    const QJsonObject next = isBar({{QStringLiteral("keys"), QJsonArray{QStringLiteral("Return")}}});
    const QJsonObject previous = isBar({{QStringLiteral("keys"), QJsonArray{QStringLiteral("Shift+Return")}}});
    // "type" adds to what was typed before: step 3 makes the text "a" and step 4 makes it "aa".
    // Steps 5 to 8 walk the hits, 9 and 10 wrap backwards from the start of the text, 11 makes the
    // text one that is absent, 12 searches for it and 13 closes the bar.
    const SRun run = runSteps(
        QJsonArray{open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 0, 0),
                   search(QStringLiteral("Incremental Find")), isBar({{QStringLiteral("type"), QStringLiteral("a")}}),
                   isBar({{QStringLiteral("type"), QStringLiteral("a")}}),
                   next, next, next, previous,
                   // Before the first: Shift+Return wraps to the last.
                   setCaret(QStringLiteral("a"), 0, 0), previous,
                   isBar({{QStringLiteral("keys"), QJsonArray{QStringLiteral("End"), QStringLiteral("z")}}}),
                   isBar({{QStringLiteral("click"), QStringLiteral("isBtnNext")}}),
                   isBar({{QStringLiteral("keys"), QJsonArray{QStringLiteral("Escape")}}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 4).value(QStringLiteral("visible")).toBool());
    // While the text is extended the search holds on to the place where it began, so after the
    // second "a" the counter is again at its first hit, 1/3, instead of having moved on.
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("counter")).toString(), QStringLiteral("1/6"));
    // Case folded: "AA" on the second line counts too; no overlaps.
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("counter")).toString(), QStringLiteral("1/3"));
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("anchor")).toArray(), point(0, 0));
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("caret")).toArray(), point(2, 0));
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("marker")).toString(), QStringLiteral("aa"));
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("counter")).toString(), QStringLiteral("2/3"));
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("anchor")).toArray(), point(2, 0));
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("counter")).toString(), QStringLiteral("3/3"));
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("anchor")).toArray(), point(0, 1));
    // After the last, Return wraps to the first.
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("counter")).toString(), QStringLiteral("1/3"));
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("anchor")).toArray(), point(0, 0));
    // The step before stood on the first hit, so going back from there wraps to the last. Step 10
    // repeats this after the caret was set in the editor, which shows that the search starts at
    // the caret and not at the hit it last remembered.
    QCOMPARE(resultAt(run, 8).value(QStringLiteral("counter")).toString(), QStringLiteral("3/3"));
    QCOMPARE(resultAt(run, 10).value(QStringLiteral("counter")).toString(), QStringLiteral("3/3"));
    QCOMPARE(resultAt(run, 10).value(QStringLiteral("anchor")).toArray(), point(0, 1));
    // An absent text: "0/0" and a collapsed selection, no message while typing.
    const QJsonObject absent = resultAt(run, 11);
    QCOMPARE(absent.value(QStringLiteral("text")).toString(), QStringLiteral("aaz"));
    QCOMPARE(absent.value(QStringLiteral("counter")).toString(), QStringLiteral("0/0"));
    QCOMPARE(absent.value(QStringLiteral("anchor")).toArray(), absent.value(QStringLiteral("caret")).toArray());
    // Typing "z" leaves no hit and asks nothing; the one message in the run comes from step 12,
    // where the button for the next hit is clicked. A message at each key would interrupt the
    // typing.
    QCOMPARE(resultAt(run, 11).value(QStringLiteral("asked")).toInt(), 0);
    const QStringList messages = messageTexts(run);
    QCOMPARE(messages, QStringList{QStringLiteral("Specified text hasn't been found")});
    QCOMPARE(run.messages.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Warning"));
    // Escape does three things at once: it hides the bar, empties the marker in the editor and
    // gives the keyboard back to the editor.
    const QJsonObject closed = resultAt(run, 13);
    QVERIFY(!closed.value(QStringLiteral("visible")).toBool());
    QCOMPARE(closed.value(QStringLiteral("marker")).toString(), QString());
    QVERIFY(closed.value(QStringLiteral("editorFocused")).toBool());

    // Find closes the bar and opens the dialog on what the bar selected; a selection over
    // two lines opens the bar on it.
    const SRun find = runSteps(QJsonArray{open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 0, 0),
                                          search(QStringLiteral("Incremental Find")),
                                          isBar({{QStringLiteral("type"), QStringLiteral("aa")}}),
                                          search(QStringLiteral("&Find")), isBar(), dialogStep(),
                                          dialogStep({{QStringLiteral("key"), QJsonObject{{QStringLiteral("keys"), QStringLiteral("Escape")}}}}),
                                          select(QStringLiteral("a"), 2, 0, 2, 1),
                                          search(QStringLiteral("Incremental Find")), isBar()});
    QVERIFY2(find.ok, find.stderrText.constData());
    QVERIFY(!resultAt(find, 5).value(QStringLiteral("visible")).toBool());
    QVERIFY(dialogOf(find, 6).value(QStringLiteral("visible")).toBool());
    QCOMPARE(boxText(dialogOf(find, 6), "what"), QStringLiteral("aa"));
    const QJsonObject lines = resultAt(find, 10);
    QVERIFY(lines.value(QStringLiteral("visible")).toBool());
    QCOMPARE(lines.value(QStringLiteral("text")).toString(), QStringLiteral("aa\nAA"));
    QCOMPARE(lines.value(QStringLiteral("counter")).toString(), QStringLiteral("1/1"));
    QCOMPARE(lines.value(QStringLiteral("anchor")).toArray(), point(2, 0));
    QCOMPARE(lines.value(QStringLiteral("caret")).toArray(), point(2, 1));
    QCOMPARE(lines.value(QStringLiteral("marker")).toString(), QStringLiteral("aa\nAA"));
}

void tst_FindDialog::searchMenuAndCommandStates()
{
    // The wait gives the idle refresh time to set the states of the commands, because here, unlike
    // in the steps made with search(), the states themselves are tested.
    const SRun run = runSteps(QJsonArray{waitMs(300), step(QStringLiteral("menusTitled"), {{QStringLiteral("title"), QStringLiteral("&Search")}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    // The lite menu set has only the in-files commands; the full set has them all.
    QStringList sets;
    for (const QJsonValue &menu : resultAt(run, 1).value(QStringLiteral("menus")).toArray())
        sets << texts(menu.toArray()).join(QLatin1Char('|'));
    // Sorting makes the comparison independent of the order in which the menus are found. "&"
    // sorts before "F", so the full set is the first of the two.
    sets.sort();
    QCOMPARE(sets, (QStringList{QStringLiteral("&Find|&Replace|Find &Next|Find &Previous|Go to line|Find &in Files...|"
                                               "Repl&ace in Files...|Incremental Find"),
                                QStringLiteral("Find &in Files...|Repl&ace in Files...")}));
    // From here on this name hides the search() helper inside this function, so steps for a
    // further run would have to be made above this line.
    QJsonArray search;
    for (const QJsonValue &menu : run.probe.value(QStringLiteral("menus")).toArray()) {
        if (menu.toObject().value(QStringLiteral("text")).toString() == QLatin1String("&Search"))
            search = menu.toObject().value(QStringLiteral("items")).toArray();
    }
    QStringList entries;
    for (const QJsonValue &item : search) {
        const QJsonObject entry = item.toObject();
        // An entry that is a plain string, not an object, is taken over as it is. The expected
        // list has none, so one that turned up would make the comparison fail.
        if (item.isString()) {
            entries << item.toString();
            continue;
        }
        entries << entry.value(QStringLiteral("text")).toString() + QLatin1Char('|')
                       + entry.value(QStringLiteral("shortcut")).toString() + QLatin1Char('|')
                       + (entry.value(QStringLiteral("enabled")).toBool() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    // No document: only the in-files commands, go to line and incremental find stay on.
    QCOMPARE(entries, (QStringList{QStringLiteral("&Find|Ctrl+F|off"), QStringLiteral("&Replace|Ctrl+H|off"),
                                   QStringLiteral("Find &Next|F3|off"), QStringLiteral("Find &Previous|Shift+F3|off"),
                                   QStringLiteral("Go to line|Ctrl+G|on"),
                                   QStringLiteral("Find &in Files...|Ctrl+Shift+F|on"),
                                   QStringLiteral("Repl&ace in Files...|Ctrl+Shift+H|on"),
                                   QStringLiteral("Incremental Find|Ctrl+I|on")}));
    // The main toolbar carries find, replace and find in files.
    QStringList buttons;
    const QJsonObject toolBars = run.probe.value(QStringLiteral("toolbars")).toObject();
    // The texts of all toolbars go into one list, and only the three search buttons are looked
    // for, so other buttons may come and go without touching this test.
    for (auto it = toolBars.begin(); it != toolBars.end(); ++it) {
        for (const QJsonValue &item : it.value().toArray())
            buttons << item.toObject().value(QStringLiteral("text")).toString();
    }
    QVERIFY2(buttons.contains(QStringLiteral("&Find")) && buttons.contains(QStringLiteral("&Replace"))
                 && buttons.contains(QStringLiteral("Find &in Files...")),
             qPrintable(buttons.join(QLatin1Char('|'))));
}

void tst_FindDialog::findNextTakesTheSelectionAsPlainText()
{
    // The first line holds a trap: as a regular expression "f.o" also matches the "foo" at column
    // 4, so a search that took the selection as an expression would stop there.
    const QString a = m_dir.path() + QStringLiteral("/next.php");
    write(a, "f.o foo\nfoo f.o\n");
    // Step 2 leaves the regular expressions switched on and another text in the box, then closes
    // the dialog. "Find Next" in step 4 has to override both with the selection.
    const SRun run = runSteps(QJsonArray{
        open(a, QStringLiteral("a")), search(QStringLiteral("&Find")),
        dialogStep({{QStringLiteral("type"), QStringLiteral("x")},
                    {QStringLiteral("check"), QJsonArray{QStringLiteral("Use regular expressions")}},
                    {QStringLiteral("key"), QJsonObject{{QStringLiteral("keys"), QStringLiteral("Escape")}}}}),
        select(QStringLiteral("a"), 0, 0, 3, 0), search(QStringLiteral("Find &Next")),
        search(QStringLiteral("&Find")), dialogStep()});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(!dialogOf(run, 2).value(QStringLiteral("visible")).toBool());
    // "f.o" as plain text: the next one is on the second line, not "foo".
    const QJsonObject found = resultAt(run, 6);
    QCOMPARE(found.value(QStringLiteral("anchor")).toArray(), point(4, 1));
    QCOMPARE(found.value(QStringLiteral("caret")).toArray(), point(7, 1));
    QCOMPARE(boxText(dialogOf(run, 6), "what"), QStringLiteral("f.o"));
    // The option stays off when the dialog opens again, so what the dialog shows agrees with the
    // way the text was last searched for.
    QVERIFY(!dialogOf(run, 6).value(QStringLiteral("checks")).toObject().value(QStringLiteral("Use regular expressions"))
                 .toObject().value(QStringLiteral("checked")).toBool());
}

void tst_FindDialog::findNextWalksTheOpenDocuments()
{
    const QString a = m_dir.path() + QStringLiteral("/walk/a.php");
    const QString b = m_dir.path() + QStringLiteral("/walk/b.php");
    write(a, "one hit\nno\n");
    write(b, "none\nthe hit\n");
    const QJsonObject next = dialogStep({{QStringLiteral("click"), QStringLiteral("&Find next")}});
    // The caret is set in a and a is brought to the front, because b was opened last. The walk
    // then has a known start: steps 6 and 7 find one hit each, and step 8 comes round to where it
    // began.
    const SRun run = runSteps(QJsonArray{
        open(a, QStringLiteral("a")), open(b, QStringLiteral("b")), setCaret(QStringLiteral("a"), 0, 0),
        step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("a")}}), search(QStringLiteral("&Find")),
        dialogStep({{QStringLiteral("radio"), kAllOpen}, {QStringLiteral("type"), QStringLiteral("hit")}}), next, next,
        next, step(QStringLiteral("searchState"))});
    QVERIFY2(run.ok, run.stderrText.constData());
    // a's hit, then b's: its window comes to the front with the hit selected.
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("active")).toString(), a);
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("anchor")).toArray(), point(4, 0));
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("active")).toString(), b);
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("anchor")).toArray(), point(4, 1));
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("caret")).toArray(), point(7, 1));
    // The third press finds nothing new and says so once. The last hit stays selected in b, as the
    // two checks below show.
    QCOMPARE(messageTexts(run), QStringList{QStringLiteral("Initial point of the search has been reached.")});
    QCOMPARE(resultAt(run, 9).value(QStringLiteral("active")).toString(), b);
    QCOMPARE(resultAt(run, 9).value(QStringLiteral("caret")).toArray(), point(7, 1));
}

// The end of a find next shows over the find dialog while it is up, else over the main
// window; a search that fails tells why in the "Search Result" window.
void tst_FindDialog::findNextMessagesAndErrors()
{
    const QString a = m_dir.path() + QStringLiteral("/messages.php");
    write(a, "cat\n");
    // Step 3 searches with the dialog open, steps 5 and 6 with it closed, and step 8 with it open
    // again and an expression that does not compile, so the parent of each message can be told.
    const SRun run = runSteps(QJsonArray{
        open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 0, 0), search(QStringLiteral("&Find")),
        dialogStep({{QStringLiteral("type"), QStringLiteral("dog")}, {QStringLiteral("click"), QStringLiteral("&Find next")}}),
        dialogStep({{QStringLiteral("key"), QJsonObject{{QStringLiteral("keys"), QStringLiteral("Escape")}}}}),
        search(QStringLiteral("Find &Next")), search(QStringLiteral("Find &Next")), search(QStringLiteral("&Find")),
        dialogStep({{QStringLiteral("check"), QJsonArray{QStringLiteral("Use regular expressions")}},
                    {QStringLiteral("type"), QStringLiteral("(")},
                    {QStringLiteral("click"), QStringLiteral("&Find next")},
                    {QStringLiteral("wait"), true}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(!dialogOf(run, 4).value(QStringLiteral("visible")).toBool());
    QStringList shown;
    // "parent" is the class of the window the message belongs to. Joined with the text it shows in
    // one comparison both what was said and over which window.
    for (const QJsonValue &message : run.messages)
        shown << message.toObject().value(QStringLiteral("text")).toString() + QLatin1Char('|')
                     + message.toObject().value(QStringLiteral("parent")).toString();
    const QString none = QStringLiteral("Specified text hasn't been found|");
    // The word at the caret is found, then the search comes back to where it began.
    QCOMPARE(shown, (QStringList{none + QStringLiteral("CFindReplaceDlg"),
                                 QStringLiteral("Initial point of the search has been reached.|CMainFrame"),
                                 none + QStringLiteral("CFindReplaceDlg")}));
    const QStringList lines = texts(resultAt(run, 8).value(QStringLiteral("lines")).toArray());
    // Three lines: a heading, the reason and the file the search was in. The wording of the reason
    // is left open, and only its presence is checked.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("Error!!!!"));
    QVERIFY(!lines.at(1).isEmpty());
    QCOMPARE(lines.at(2), QStringLiteral("Last file: ") + a);
}

void tst_FindDialog::findNextInFoldersOpensTheFile()
{
    // Two folders, searched in their order: the file without a hit comes first.
    const QString folder = m_dir.path() + QStringLiteral("/nextfolder");
    // The names of the subfolders give the order in "whereText", where ";" separates the folders.
    // The file in "one" is searched and passed over, and only the one with the hit may end up
    // open.
    const QString file = folder + QStringLiteral("/two/f.txt");
    const QByteArray bytes = "first\r\nthe hit\r\n";
    write(file, bytes);
    write(folder + QStringLiteral("/one/g.txt"), "nothing\n");
    const QJsonObject next = dialogStep({{QStringLiteral("click"), QStringLiteral("&Find next")}});
    const SRun run = runSteps(QJsonArray{
        search(QStringLiteral("Find &in Files...")),
        dialogStep({{QStringLiteral("radio"), kCustom},
                    {QStringLiteral("whereText"), folder + QStringLiteral("/one;") + folder + QStringLiteral("/two")},
                    {QStringLiteral("type"), QStringLiteral("hit")}}),
        next, next, step(QStringLiteral("searchState"))});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject found = resultAt(run, 2);
    QCOMPARE(found.value(QStringLiteral("active")).toString(), file);
    QCOMPARE(found.value(QStringLiteral("anchor")).toArray(), point(4, 1));
    QCOMPARE(found.value(QStringLiteral("caret")).toArray(), point(7, 1));
    QCOMPARE(documentTitles(found), QStringList{file});
    QCOMPARE(messageTexts(run), QStringList{QStringLiteral("Initial point of the search has been reached.")});
    QCOMPARE(documentTitles(resultAt(run, 4)), QStringList{file});
    // Opening for a hit must not write anything: the bytes are the same, "\r\n" included.
    QCOMPARE(read(file), bytes);
}

void tst_FindDialog::replaceAllOpensReplacedDocuments_data()
{
    // The rows are the two ways of replacing in closed files: writing the files directly, or
    // opening the changed ones and leaving the saving to the user.
    QTest::addColumn<bool>("openReplaced");
    QTest::newRow("files written") << false;
    QTest::newRow("replaced files opened") << true;
}

void tst_FindDialog::replaceAllOpensReplacedDocuments()
{
    QFETCH(bool, openReplaced);
    // The flag becomes part of the folder name, "openreplaced0" or "openreplaced1", so each row
    // searches only its own two files.
    const QString folder = m_dir.path() + QStringLiteral("/openreplaced") + QString::number(openReplaced);
    const QString file = folder + QStringLiteral("/r.txt");
    const QByteArray bytes = "one cat\r\ntwo cats\r\n";
    write(file, bytes);
    write(folder + QStringLiteral("/s.txt"), "no\n");
    QJsonObject fill{{QStringLiteral("radio"), kCustom},
                     {QStringLiteral("whereText"), folder},
                     {QStringLiteral("type"), QStringLiteral("cat")},
                     {QStringLiteral("replaceType"), QStringLiteral("lion")}};
    // The option is named in the step only for the second row. In the first row the box is left
    // alone, and the check after the run confirms that it is off there.
    if (openReplaced)
        fill[QStringLiteral("check")] = QJsonArray{QStringLiteral("Open &replaced document")};
    AppSandbox box;
    QVERIFY(box.isValid());
    QJsonArray steps{search(QStringLiteral("Repl&ace in Files...")), dialogStep(fill),
                     dialogStep({{QStringLiteral("click"), QStringLiteral("Replace A&ll")}}),
                     step(QStringLiteral("searchState"))};
    // Only with the option on is there an active document to take the text from. This extra step
    // has index 4 and leaves the indexes before it unchanged.
    if (openReplaced)
        steps.append(step(QStringLiteral("active"), {{QStringLiteral("as"), QStringLiteral("r")}}));
    const SRun run = runSteps(box, steps, {QStringLiteral("Yes")});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(dialogOf(run, 1).value(QStringLiteral("checks")).toObject().value(QStringLiteral("Open &replaced document"))
                .toObject().value(QStringLiteral("checked")).toBool() == openReplaced);
    const QJsonObject after = resultAt(run, 3);
    const QStringList lines = texts(after.value(QStringLiteral("lines")).toArray());
    // In these lines the line number counts from 1 and the column from 0: the "cat" of "two cats"
    // is on the second line after four characters, so "(2,4)". The text shown is the line after
    // the replacement.
    QVERIFY2(lines.contains(file + QStringLiteral("(2,4):two lions")), qPrintable(lines.join(QLatin1Char('\n'))));
    const QJsonArray documents = after.value(QStringLiteral("state")).toObject().value(QStringLiteral("documents")).toArray();
    if (openReplaced) {
        // Only the file with replacements is opened; it stays modified and unsaved.
        QCOMPARE(documentTitles(after), QStringList{file});
        QVERIFY(documents.at(0).toObject().value(QStringLiteral("modified")).toInt() != 0);
        QCOMPARE(after.value(QStringLiteral("active")).toString(), file);
        // The editor's text is reported with "\n", although the file has "\r\n". The file on disk
        // still has its old contents, since nothing has been saved.
        QCOMPARE(resultAt(run, 4).value(QStringLiteral("text")).toString(), QStringLiteral("one lion\ntwo lions\n"));
        QCOMPARE(read(file), bytes);
    } else {
        QCOMPARE(documentTitles(after), QStringList());
        // Written directly, the file keeps its "\r\n" line ends; only the hits differ.
        QCOMPARE(read(file), QByteArray("one lion\r\ntwo lions\r\n"));
    }
    QCOMPARE(read(folder + QStringLiteral("/s.txt")), QByteArray("no\n"));
    // Message 0 is the question that was answered with "Yes"; message 1 is the report after the
    // work. The count is of hits, not of files: one in each of the two lines.
    QCOMPARE(run.messages.at(1).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Replace"));
    QCOMPARE(messageTexts(run).value(1), QStringLiteral("2 occurence(s) replaced."));
}

// Find all and find next read files that are not open in the encodings the program opens
// them in; a hit opens its file in that encoding.
void tst_FindDialog::closedFilesAreFoundInTheirEncodings()
{
    const QString folder = m_dir.path() + QStringLiteral("/legacy");
    const QString russian = folder + QStringLiteral("/ru.php");
    const QString japanese = folder + QStringLiteral("/ja.php");
    // A control character in the Russian file leaves the detector's guess to be confirmed
    // when the file is opened.
    const QByteArray koi8 = iconv(kRussian + QStringLiteral("// \x01\n"), QStringLiteral("KOI8-R"));
    const QByteArray sjis = iconv(kJapanese, QStringLiteral("SHIFT_JIS"));
    QVERIFY2(!koi8.isEmpty() && !sjis.isEmpty(), "iconv makes the files");
    write(russian, koi8);
    write(japanese, sjis);
    // Fills the dialog and clicks in a single step. The waiting is asked for only with "Find All",
    // which goes on after the click and fills the result window; the other button is checked by
    // what it opens.
    auto find = [&](const QString &text, const QString &button, bool toggleCase) {
        QJsonObject fill{{QStringLiteral("radio"), kCustom},
                         {QStringLiteral("whereText"), folder},
                         {QStringLiteral("type"), text},
                         {QStringLiteral("click"), button}};
        if (button == QStringLiteral("Find &All"))
            fill[QStringLiteral("wait")] = true;
        // The "check" field clicks the box. The first call with true switches match case on, the
        // second switches it off again, and the third call leaves it off.
        if (toggleCase)
            fill[QStringLiteral("check")] = QJsonArray{QStringLiteral("&Match case")};
        return dialogStep(fill);
    };
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(
        box,
        QJsonArray{// A case-sensitive ASCII find: "\" is the second byte of 表 and ソ in Shift_JIS,
                   // yet no character of the text.
                   search(QStringLiteral("Find &in Files...")),
                   find(QStringLiteral("\\"), QStringLiteral("Find &All"), true),
                   search(QStringLiteral("Find &in Files...")),
                   find(QString::fromUtf8("привет"), QStringLiteral("Find &All"), true),
                   step(QStringLiteral("doubleClickResult"), {{QStringLiteral("line"), 1}}),
                   step(QStringLiteral("searchState")),
                   search(QStringLiteral("Find &in Files...")),
                   find(QString::fromUtf8("ソース"), QStringLiteral("&Find next"), false),
                   step(QStringLiteral("searchState"))},
        {},
        QJsonObject{{QStringLiteral("dialogs"), QJsonArray{QJsonObject{{QStringLiteral("button"), QStringLiteral("cancel")}}}}});
    QVERIFY2(run.ok, run.stderrText.constData());
    // Both files are searched and nothing is found. A search over the raw bytes would have stopped
    // at the second byte of 表 or ソ.
    const QStringList ascii = texts(resultAt(run, 1).value(QStringLiteral("lines")).toArray());
    QVERIFY2(ascii.contains(QStringLiteral("Total found: 0    Matching files: 0    Total files searched: 2")),
             qPrintable(ascii.join(QLatin1Char('\n'))));

    const QStringList lines = texts(resultAt(run, 3).value(QStringLiteral("lines")).toArray());
    // With case ignored, "привет" is found twice on this line, in "Привет" and at the start of
    // "приветствие". Find all lists a line once for each hit in it, so the same line is expected
    // two times.
    const QString hitLine = russian + QString::fromUtf8("(4):echo \"Привет, \" . $имя; // приветствие");
    // Four lines: the heading, the two hits and the totals.
    QVERIFY2(lines.size() == 4, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.mid(1, 2), (QStringList{hitLine, hitLine}));
    QCOMPARE(lines.at(3), QStringLiteral("Total found: 2    Matching files: 1    Total files searched: 2"));
    // The hit opens the file as the program opens it: asked about, with the detected
    // encoding offered, and the caret put at the hit.
    const QJsonArray asked = run.docs.value(QStringLiteral("dialogs")).toArray();
    // Two files were opened but only one dialog came up, the one for the Russian file. It was
    // cancelled, and the file is nevertheless open in KOI8-R afterwards.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).toObject().value(QStringLiteral("selected")).toString(), QStringLiteral("KOI8-R"));
    const QJsonObject went = resultAt(run, 4);
    QCOMPARE(went.value(QStringLiteral("active")).toString(), russian);
    QCOMPARE(went.value(QStringLiteral("caret")).toArray(), point(6, 3));
    QCOMPARE(encodingOf(resultAt(run, 5), russian), QStringLiteral("KOI8-R"));
    // Find next opens the file in the encoding it was searched in, without asking.
    const QJsonObject next = resultAt(run, 7);
    QCOMPARE(next.value(QStringLiteral("active")).toString(), japanese);
    // "echo $name; // " has 15 characters, so ソース covers columns 15 to 18. Counted are characters;
    // in Shift_JIS bytes the end would be at 21.
    QCOMPARE(next.value(QStringLiteral("anchor")).toArray(), point(15, 3));
    QCOMPARE(next.value(QStringLiteral("caret")).toArray(), point(18, 3));
    QCOMPARE(encodingOf(resultAt(run, 8), japanese), QStringLiteral("Shift_JIS"));
    QCOMPARE(read(russian), koi8);
    QCOMPARE(read(japanese), sjis);
}

// Replace all in files that are not open changes the bytes of the hits alone, in each file's
// encoding, and leaves a file whose encoding cannot hold the new text as it is.
void tst_FindDialog::closedFilesAreReplacedInTheirEncodings()
{
    const QString folder = m_dir.path() + QStringLiteral("/legacyreplace");
    const QString russian = folder + QStringLiteral("/ru.php");
    const QString japanese = folder + QStringLiteral("/ja.php");
    // Shift_JIS holds Cyrillic letters as well.
    const QString japaneseText = kJapanese + QString::fromUtf8("// Мир\r\n");
    const QByteArray koi8 = iconv(kRussian, QStringLiteral("KOI8-R"));
    const QByteArray sjis = iconv(japaneseText, QStringLiteral("SHIFT_JIS"));
    QVERIFY2(!koi8.isEmpty() && !sjis.isEmpty(), "iconv makes the files");
    write(russian, koi8);
    write(japanese, sjis);
    AppSandbox box;
    QVERIFY(box.isValid());
    // Returns four steps, so with the lists put together the first replace has the indexes 0 to 3
    // and the second 4 to 7. The search states are at 3 and 7.
    auto replaceAll = [&](const QString &find, const QString &replace) {
        return QJsonArray{search(QStringLiteral("Repl&ace in Files...")),
                          dialogStep({{QStringLiteral("radio"), kCustom},
                                      {QStringLiteral("whereText"), folder},
                                      {QStringLiteral("type"), find},
                                      {QStringLiteral("replaceType"), replace}}),
                          dialogStep({{QStringLiteral("click"), QStringLiteral("Replace A&ll")}}),
                          step(QStringLiteral("searchState"))};
    };
    // The first replace works in both files. The second looks for the word the first one wrote, so
    // it depends on that having been saved in the right encoding.
    QJsonArray steps = replaceAll(QString::fromUtf8("мир"), QString::fromUtf8("свет"));
    for (const QJsonValue &more : replaceAll(QString::fromUtf8("свет"), QString::fromUtf8("世界")))
        steps.append(more);
    // Each run asks first and tells the count after.
    const SRun run = runSteps(box, steps, {QStringLiteral("Yes"), QStringLiteral("Ok"), QStringLiteral("Yes")});
    QVERIFY2(run.ok, run.stderrText.constData());
    // The expected texts are built apart from the program and converted by iconv. The Russian one
    // takes only the first replacement, the Japanese one ends with the second, so there "Мир" goes
    // straight to 世界.
    QString russianAfter = kRussian;
    russianAfter.replace(QString::fromUtf8("Мир"), QString::fromUtf8("свет"));
    QString japaneseAfter = japaneseText;
    japaneseAfter.replace(QString::fromUtf8("Мир"), QString::fromUtf8("世界"));
    const QStringList first = texts(resultAt(run, 3).value(QStringLiteral("lines")).toArray());
    // As elsewhere the line counts from 1 and the column from 0: "$имя = '" has eight characters,
    // so the word begins at 8. The column is in characters, not in bytes.
    QVERIFY2(first.contains(russian + QString::fromUtf8("(3,8):$имя = 'свет';")), qPrintable(first.join(QLatin1Char('\n'))));
    QVERIFY2(first.contains(japanese + QString::fromUtf8("(6,3):// свет")), qPrintable(first.join(QLatin1Char('\n'))));
    // 世界 has no place in KOI8-R: that file stays as the first run left it.
    QCOMPARE(read(russian), iconv(russianAfter, QStringLiteral("KOI8-R")));
    QCOMPARE(read(japanese), iconv(japaneseAfter, QStringLiteral("SHIFT_JIS")));
    const QStringList second = texts(resultAt(run, 7).value(QStringLiteral("lines")).toArray());
    QVERIFY2(second.contains(QStringLiteral("Skipped, the file cannot be written back unchanged: ") + russian),
             qPrintable(second.join(QLatin1Char('\n'))));
    // The skipped file still counts as searched but not as matching, so two files were searched
    // and one replacement was made.
    QVERIFY2(second.contains(QStringLiteral("Total replaced: 1    Matching files: 1    Total files searched: 2")),
             qPrintable(second.join(QLatin1Char('\n'))));
    // Nothing was opened in the editor on the way; the files were changed on disk alone.
    QCOMPARE(documentTitles(resultAt(run, 7)), QStringList());
}

void tst_FindDialog::goToLine()
{
    const QString a = m_dir.path() + QStringLiteral("/lines.php");
    // 249 numbered lines and a last one without a line end make 250, the upper limit that the
    // label of the dialog must show.
    QByteArray text;
    for (int line = 1; line < 250; ++line)
        text += "line " + QByteArray::number(line) + '\n';
    text += "last";
    write(a, text);
    AppSandbox box;
    QVERIFY(box.isValid());
    // One answer for each time the dialog opens, used in order. The mix is deliberate: both
    // limits, one beyond each of them, text that is no number, a valid line after the refused
    // ones, and a number typed but cancelled.
    QJsonArray answers;
    for (const char *typed : {"250", "1", "0", "251", "abc", "7"})
        answers.append(QJsonObject{{QStringLiteral("type"), QLatin1String(typed)}, {QStringLiteral("button"), QStringLiteral("ok")}});
    answers.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("9")}, {QStringLiteral("button"), QStringLiteral("cancel")}});
    QJsonArray steps{open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 3, 2)};
    // Each answer takes two steps, the command that opens the dialog and a look at the caret.
    // After the two steps before the loop, answer i is typed in step 2 + 2i and its caret is read
    // in step 3 + 2i.
    for (int i = 0; i < answers.size(); ++i) {
        steps.append(search(QStringLiteral("Go to line")));
        steps.append(step(QStringLiteral("activeCaret")));
    }
    const SRun run = runSteps(box, steps, {}, QJsonObject{{QStringLiteral("dialogs"), answers}});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    // As many dialogs as answers: each command opened one, and a refused number did not bring up a
    // second that would have used up the next answer.
    QCOMPARE(dialogs.size(), answers.size());
    const QJsonObject first = dialogs.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("Go to line"));
    QVERIFY(first.value(QStringLiteral("modal")).toBool());
    QCOMPARE(texts(first.value(QStringLiteral("labels")).toArray()), QStringList{QStringLiteral("Line number (1 - 250)")});
    QCOMPARE(texts(first.value(QStringLiteral("buttons")).toArray()), (QStringList{QStringLiteral("&OK"), QStringLiteral("&Cancel")}));
    auto caretAfter = [&run](int answer) { return resultAt(run, 3 + 2 * answer).value(QStringLiteral("caret")).toArray(); };
    QCOMPARE(caretAfter(0), point(0, 249));
    QCOMPARE(caretAfter(1), point(0, 0));
    // 0, 251 and text that is not a number move nothing.
    QCOMPARE(caretAfter(2), point(0, 0));
    QCOMPARE(caretAfter(3), point(0, 0));
    QCOMPARE(caretAfter(4), point(0, 0));
    QCOMPARE(caretAfter(5), point(0, 6));
    // Anchor and caret are in the same place: going to a line selects nothing.
    QCOMPARE(resultAt(run, 3 + 2 * 5).value(QStringLiteral("anchor")).toArray(), point(0, 6));
    // Cancel moves nothing either.
    QCOMPARE(caretAfter(6), point(0, 6));
}

void tst_FindDialog::resultMenuAndDoubleClick()
{
    const QString a = m_dir.path() + QStringLiteral("/menu.php");
    write(a, "one\n  two needle\n");
    const SRun run = runSteps(QJsonArray{
        open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 0, 0), search(QStringLiteral("&Find")),
        dialogStep({{QStringLiteral("type"), QStringLiteral("needle")},
                    {QStringLiteral("click"), QStringLiteral("Find &All")},
                    {QStringLiteral("wait"), true}}),
        step(QStringLiteral("resultMenu")),
        step(QStringLiteral("doubleClickResult"), {{QStringLiteral("line"), 1}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QStringList lines = texts(resultAt(run, 3).value(QStringLiteral("lines")).toArray());
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.at(1), a + QStringLiteral("(2):  two needle"));
    // Find all hides the dialog.
    QVERIFY(!dialogOf(run, 3).value(QStringLiteral("visible")).toBool());
    // "-" stands for a separator. The entry that stops a search is in the menu at all times but
    // disabled here, because step 3 waited for the search to end.
    QCOMPARE(texts(resultAt(run, 4).value(QStringLiteral("items")).toArray()),
             (QStringList{QStringLiteral("Go to"), QStringLiteral("-"), QStringLiteral("Copy Selected"),
                          QStringLiteral("-"), QStringLiteral("Copy Line"), QStringLiteral("-"),
                          QStringLiteral("Clear All"), QStringLiteral("-"),
                          QStringLiteral("Stop Find All (disabled)"), QStringLiteral("-")}));
    const QJsonObject went = resultAt(run, 5);
    // The double click leads to the hit and not just to its line: "  two " has six characters, so
    // the caret is at column 6. It had been at the start of the text before.
    QCOMPARE(went.value(QStringLiteral("caret")).toArray(), point(6, 1));
    QCOMPARE(went.value(QStringLiteral("active")).toString(), a);
}

void tst_FindDialog::controllerOpensTheDialogOnAFolder()
{
    const QString folder = m_dir.path() + QStringLiteral("/ctl");
    QDir().mkpath(folder);
    // The first step makes no call and only reports the state: the controller is there before any
    // dialog has been shown. Steps 1 and 3 then open and close the dialog through it, without a
    // menu command.
    const SRun run = runSteps(QJsonArray{step(QStringLiteral("controller")),
                                         step(QStringLiteral("controller"), {{QStringLiteral("call"), QStringLiteral("FindInFolder")},
                                                                             {QStringLiteral("path"), folder}}),
                                         dialogStep(),
                                         step(QStringLiteral("controller"), {{QStringLiteral("call"), QStringLiteral("CloseDialog")}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 0).value(QStringLiteral("found")).toBool());
    QVERIFY(!resultAt(run, 0).value(QStringLiteral("visible")).toBool());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("visible")).toBool());
    // The given folder goes into the "Where:" box, and the scope moves to the folders, since the
    // box has no effect with another one.
    QCOMPARE(checkedScope(dialogOf(run, 2)), kCustom);
    QCOMPARE(boxText(dialogOf(run, 2), "where"), folder);
    QVERIFY(!resultAt(run, 3).value(QStringLiteral("visible")).toBool());
}

void tst_FindDialog::chosenFolderJoinsTheList_data()
{
    // The folder is not known when the table is made readable, so "<d>" holds its place; the test
    // puts the real path into the listed, chosen and expected texts alike.
    QTest::addColumn<QString>("listed");   // "<d>" stands for the test's folder
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unrelated: appended") << QStringLiteral("<d>/one") << QStringLiteral("<d>/two")
                                         << QStringLiteral("ok") << QStringLiteral("<d>/one;<d>/two");
    // The chosen folder takes the place of the whole list: "<d>/two" goes as well, although it has
    // nothing to do with the chosen one.
    QTest::newRow("contains a listed folder: replaces the list")
        << QStringLiteral("<d>/one/inner;<d>/two") << QStringLiteral("<d>/one") << QStringLiteral("ok")
        << QStringLiteral("<d>/one");
    // Here the narrower folder wins over the wider one. The comparison ignores case: the listed
    // "ONE" is not a folder the test creates, and still counts as the parent of "one/inner".
    QTest::newRow("inside a listed folder, other case: replaces the list")
        << QStringLiteral("<d>/ONE") << QStringLiteral("<d>/one/inner") << QStringLiteral("ok")
        << QStringLiteral("<d>/one/inner");
    QTest::newRow("cancelled: nothing changes") << QStringLiteral("<d>/one") << QStringLiteral("<d>/two")
                                                << QStringLiteral("cancel") << QStringLiteral("<d>/one");
}

void tst_FindDialog::chosenFolderJoinsTheList()
{
    QFETCH(QString, listed);
    QFETCH(QString, chosen);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    const QString root = m_dir.path() + QStringLiteral("/folders");
    for (const char *sub : {"/one/inner", "/two"})
        QDir().mkpath(root + QLatin1String(sub));
    // Takes the text by value because replace() changes the string it is called on; the fetched
    // values stay as they are in the table.
    auto in = [&root](QString text) { return text.replace(QStringLiteral("<d>"), root); };
    // The program's folder dialog is answered by typing the path and pressing the button named in
    // the row, so the cancelled row types a folder as well and shows that it is dropped.
    const QJsonArray answers{QJsonObject{{QStringLiteral("type"), in(chosen)}, {QStringLiteral("button"), button}}};
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box,
                              QJsonArray{search(QStringLiteral("Find &in Files...")),
                                         dialogStep({{QStringLiteral("radio"), kCustom},
                                                     {QStringLiteral("whereText"), in(listed)},
                                                     {QStringLiteral("clickName"), QStringLiteral("SelectFolderBtn")}})},
                              {}, QJsonObject{{QStringLiteral("dialogs"), answers}});
    QVERIFY2(run.ok, run.stderrText.constData());
    // Makes sure that the button did open the dialog. The cancelled row expects an unchanged list,
    // which it would also see if nothing had happened.
    QCOMPARE(run.docs.value(QStringLiteral("dialogs")).toArray().size(), 1);
    QCOMPARE(boxText(dialogOf(run, 1), "where"), in(expected));
}

void tst_FindDialog::copyFileNameCommands_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("copied"); // "<real>" stands for the canonical folder
    // The three commands differ in what they do with links: the name is the same either way, while
    // the two with a path give the folder the link leads to.
    QTest::newRow("name") << QStringLiteral("Copy file name to clipboard") << QStringLiteral("x.php");
    QTest::newRow("folder, links resolved") << QStringLiteral("Copy file path to clipboard") << QStringLiteral("<real>");
    QTest::newRow("full path, links resolved") << QStringLiteral("Copy file name and path to clipboard")
                                               << QStringLiteral("<real>/x.php");
}

void tst_FindDialog::copyFileNameCommands()
{
    QFETCH(QString, entry);
    QFETCH(QString, copied);
    // The temporary folder may itself be reached through a link, so its canonical path is taken
    // first. Otherwise the expected text could differ from the resolved one in its first part.
    const QString real = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/real");
    write(real + QStringLiteral("/x.php"), "x\n");
    const QString link = m_dir.path() + QStringLiteral("/link");
    // The rows share the folder, so from the second row on the link is already there and the call
    // changes nothing; the link made first leads to the same place.
    QFile::link(real, link);
    // The file is opened through the link, so that resolving it has a visible effect. The same
    // command then runs once on this document and once on a new one without a file.
    const SRun run = runSteps(QJsonArray{open(link + QStringLiteral("/x.php"), QStringLiteral("a")),
                                         step(QStringLiteral("tabMenu"), {{QStringLiteral("run"), entry}}),
                                         step(QStringLiteral("new")),
                                         step(QStringLiteral("tabMenu"), {{QStringLiteral("run"), entry}})});
    QVERIFY2(run.ok, qPrintable(run.trace.join(QLatin1Char('\n')) + QString::fromUtf8(run.stderrText)));
    const QJsonObject saved = resultAt(run, 1);
    QVERIFY2(texts(saved.value(QStringLiteral("items")).toArray()).contains(entry),
             qPrintable(texts(saved.value(QStringLiteral("items")).toArray()).join(QLatin1Char('|'))));
    QCOMPARE(saved.value(QStringLiteral("clipboard")).toString(), copied.replace(QStringLiteral("<real>"), real));
    // A document never saved: the name command copies its title, the others nothing.
    const QString title = resultAt(run, 2).value(QStringLiteral("title")).toString();
    // For the two path commands an empty text is expected, although step 1 had copied a path:
    // nothing of the earlier document may be reported for the new one.
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("clipboard")).toString(),
             entry == QLatin1String("Copy file name to clipboard") ? title : QString());
}

// The test process needs no window system of its own; the windows belong to the program that
// runSteps() starts. The .moc include after it is needed because the class with Q_OBJECT is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_FindDialog)
#include "tst_finddialog.moc"
