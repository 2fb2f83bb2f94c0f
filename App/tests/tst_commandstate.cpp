// Commands judged at the moment the user runs them, in the real program on a real
// display when the test has one: a hotkey pressed right after typing, before the idle
// refresh of the command states, and the "&Edit" menu's entries on a focused view.

#include "App/tests/ProbeRun.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Whether the program ran where onTestDisplay put it.
bool ranOnDisplay(const SRun &run)
{
    return run.probe.value(QStringLiteral("platform")).toString() == testDisplayPlatform();
}

// Keys typed into the focused view of a document, one right after the other.
QJsonObject typeKeys(const QString &doc, const QStringList &keys)
{
    // All the keys travel in one step, so the script puts no wait between them. Their order in the
    // list is the order of typing.
    return step(
        QStringLiteral("type"),
        {{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
}

// The column comes first, then the line: QPoint(5, 0) becomes [5, 0], which is column 5 of the
// first line.
QJsonArray pointJson(const QPoint &columnLine)
{
    return QJsonArray{columnLine.x(), columnLine.y()};
}

QPoint jsonPoint(const QJsonValue &value)
{
    // A value that is missing or not an array turns into an empty array, and reading past its end
    // gives -1. The result is then (-1, -1), which equals none of the positions the rows expect,
    // so an absent position fails the comparison.
    const QJsonArray xy = value.toArray();
    return QPoint(xy.at(0).toInt(-1), xy.at(1).toInt(-1));
}

// These texts are both the entry to click and the keys of the "enabled" and "checked" objects in
// the result. The lookup is by exact string, so the ampersands have to stay as the menu has them.
const QString kUndo = QStringLiteral("&Undo");
const QString kRedo = QStringLiteral("&Redo");
const QString kCut = QStringLiteral("Cu&t");
const QString kCopy = QStringLiteral("&Copy");
const QString kPaste = QStringLiteral("&Paste");
const QString kDelete = QStringLiteral("&Delete");
const QString kSelectAll = QStringLiteral("Select &All");
const QString kIndent = QStringLiteral("&Indent");
const QString kOutdent = QStringLiteral("&Outdent");
const QString kOverwrite = QStringLiteral("O&verwrite Mode");

} // namespace

// Qt Test pairs each test with the function of the same name ending in _data and runs it once per
// row. Every row writes its own file and starts from a new AppSandbox, so rows share only the
// temporary directory.
class tst_CommandState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveHotKeyRightAfterTyping_data();
    void saveHotKeyRightAfterTyping();
    void editMenu_data();
    void editMenu();

private:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Lives as long as the test object and holds the files of every row. The "save/" and "edit/"
    // prefixes and the row names keep those files apart.
    QTemporaryDir m_dir;
};

void tst_CommandState::initTestCase()
{
    // Qt Test calls initTestCase before the other tests and skips them when it fails, so no row
    // runs without a directory to write to.
    QVERIFY(m_dir.isValid());
}

void tst_CommandState::saveHotKeyRightAfterTyping_data()
{
    QTest::addColumn<QJsonArray>("steps"); // after the file is opened as "d"
    // The exact bytes expected on disk at the end. Each row starts from "abc\n" and its keys go in
    // at the start of the text.
    QTest::addColumn<QByteArray>("saved");

    // Has to be the same name that saveHotKeyRightAfterTyping gives the document when it opens the
    // file.
    const QString d = QStringLiteral("d");
    // Ctrl+S comes before any refresh could have enabled Save.
    QTest::newRow("typed, saved at once")
        << QJsonArray{typeKeys(d, {"x", "Ctrl+S"})} << QByteArray("xabc\n");
    // Typing and the button press share one step, so no wait step separates them. The "button"
    // field also makes the test check that the press took place.
    QTest::newRow("typed, saved from the toolbar at once")
        << QJsonArray{step(QStringLiteral("type"),
                           {{QStringLiteral("doc"), d},
                            {QStringLiteral("keys"), QJsonArray{"x"}},
                            {QStringLiteral("toolbar"), QStringLiteral("Main Toolbar")},
                            {QStringLiteral("button"), QStringLiteral("&Save")}})}
        << QByteArray("xabc\n");
    // The second save must work as well. "a" gives "aabc" and "b" after it gives "ababc"; had only
    // the first save been done, the file would still hold "aabc\n".
    QTest::newRow("faster than any refresh")
        << QJsonArray{typeKeys(d, {"a", "Ctrl+S", "b", "Ctrl+S"})} << QByteArray("ababc\n");
    // The refresh after the undo greyed Save: the document is as saved again.
    QTest::newRow("undone to the saved text, typed, saved at once")
        << QJsonArray{typeKeys(d, {"x"}),
                      waitMs(400),
                      typeKeys(d, {"Ctrl+Z"}),
                      waitMs(400),
                      typeKeys(d, {"y", "Ctrl+S"})}
        << QByteArray("yabc\n");
}

void tst_CommandState::saveHotKeyRightAfterTyping()
{
    QFETCH(QJsonArray, steps);
    QFETCH(QByteArray, saved);

    // The spaces are replaced after the row name is filled in and before path() adds the
    // directory, so only the file's own name changes: "cut off" style names would read "cut_off",
    // and the directory stays as it is.
    const QString file
        = path(QStringLiteral("save/%1.txt").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(writeAll(file, "abc\n"));
    // Opening the file is step 0, so the steps of the row start at 1 and result i belongs to
    // script entry i.
    QJsonArray script{open(file, QStringLiteral("d"))};
    for (const QJsonValue &value : steps)
        script.append(value);
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY(run.ok);
    // A run on some other platform fails here, since it would say nothing about focus and keys on
    // the intended display.
    QVERIFY(ranOnDisplay(run));
    for (int i = 1; i < run.results.size(); ++i) {
        const QJsonObject result = resultAt(run, i);
        if (result.value(QStringLiteral("op")).toString() == QLatin1String("type"))
            QVERIFY2(result.value(QStringLiteral("focused")).toBool(),
                     "the view did not get the focus");
        // The script is asked whether a button was due, not the result. A result without "clicked"
        // reads as false and so fails.
        if (script.at(i).toObject().contains(QStringLiteral("button")))
            QVERIFY(result.value(QStringLiteral("clicked")).toBool());
    }
    // In this row the steps are 0 open, 1 type "x", 2 wait, 3 undo, 4 wait, 5 type and save.
    // Result 3 shows that the undo brought the document back to its unmodified state, which is the
    // starting point the row needs.
    if (QByteArray(QTest::currentDataTag()).startsWith("undone"))
        QVERIFY(!resultAt(run, 3).value(QStringLiteral("modified")).toBool());
    QCOMPARE(readAll(file), saved);
    // The last step of each row ends with a save, so the document must count as unmodified again,
    // in addition to the file having the right bytes.
    QVERIFY(!resultAt(run, run.results.size() - 1).value(QStringLiteral("modified")).toBool());
    QCOMPARE(run.messages.size(), 0);
}

void tst_CommandState::editMenu_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("prepare"); // typed first
    QTest::addColumn<QPoint>("anchor");       // (column, line); none when negative
    // Used only together with an anchor. A caret equal to the anchor means no selection.
    QTest::addColumn<QPoint>("caret");
    QTest::addColumn<QString>("clipboard"); // empty: an empty clipboard
    QTest::addColumn<QStringList>("keys");  // typed on the selection
    QTest::addColumn<QString>("run");       // the entry clicked; none when empty
    // The entries enabled while the menu is open, after "prepare" and "keys" but before "run"
    // acts. They must be listed in menu order, from Undo to Overwrite Mode, because the lists are
    // compared in order.
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QPoint>("resultAnchor");
    QTest::addColumn<QPoint>("resultCaret");
    QTest::addColumn<QString>("resultClipboard");
    QTest::addColumn<bool>("overwrite");

    const QPoint none(-1, -1);
    // What a selection in unindented text enables when the clipboard has text. Undo and Redo are
    // absent because nothing was edited, and Outdent because the line has no indentation to
    // remove.
    const QStringList selected{kCut, kCopy, kPaste, kDelete, kSelectAll, kIndent, kOverwrite};
    // clang-format off
    QTest::newRow("copy keeps the text")
        << "alpha beta" << QStringList() << QPoint(0, 0) << QPoint(5, 0) << "old" << QStringList() << kCopy
        << selected << "alpha beta" << QPoint(0, 0) << QPoint(5, 0) << "alpha" << false;
    QTest::newRow("cut")
        << "alpha beta" << QStringList() << QPoint(0, 0) << QPoint(5, 0) << "old" << QStringList() << kCut
        << selected << " beta" << QPoint(0, 0) << QPoint(0, 0) << "alpha" << false;
    // The selection runs backwards, from column 5 to column 0. "XY" takes the place of "alpha",
    // and anchor and caret both end after it at column 2.
    QTest::newRow("paste over the selection")
        << "alpha beta" << QStringList() << QPoint(5, 0) << QPoint(0, 0) << "XY" << QStringList() << kPaste
        << selected << "XY beta" << QPoint(2, 0) << QPoint(2, 0) << "XY" << false;
    QTest::newRow("delete leaves the clipboard")
        << "alpha beta" << QStringList() << QPoint(0, 0) << QPoint(5, 0) << "old" << QStringList() << kDelete
        << selected << " beta" << QPoint(0, 0) << QPoint(0, 0) << "old" << false;
    // Without a selection Cut, Copy, Delete and Indent are greyed. Two characters pasted at column
    // 1 move the caret to column 3.
    QTest::newRow("paste at the caret")
        << "ab" << QStringList() << QPoint(1, 0) << QPoint(1, 0) << "XY" << QStringList() << kPaste
        << QStringList{kPaste, kSelectAll, kOverwrite} << "aXYb" << QPoint(3, 0) << QPoint(3, 0) << "XY" << false;
    // As in every Scintilla editor, the caret goes to the start.
    QTest::newRow("select all")
        << "alpha beta" << QStringList() << QPoint(3, 0) << QPoint(3, 0) << "" << QStringList() << kSelectAll
        << QStringList{kSelectAll, kOverwrite} << "alpha beta" << QPoint(10, 0) << QPoint(0, 0) << "" << false;
    // Greyed entries do nothing even when run.
    QTest::newRow("nothing selected: copy and cut cannot act")
        << "abc" << QStringList() << QPoint(1, 0) << QPoint(1, 0) << "old" << QStringList() << kCut
        << QStringList{kPaste, kSelectAll, kOverwrite} << "abc" << QPoint(1, 0) << QPoint(1, 0) << "old" << false;
    QTest::newRow("empty clipboard: paste cannot act")
        << "abc" << QStringList() << QPoint(0, 0) << QPoint(3, 0) << "" << QStringList() << kPaste
        << QStringList{kCut, kCopy, kDelete, kSelectAll, kIndent, kOverwrite} << "abc" << QPoint(0, 0) << QPoint(3, 0)
        << "" << false;
    // No position is set here, yet the result is still (0, 0), the only place in an empty text.
    QTest::newRow("empty text: nothing to select")
        << "" << QStringList() << none << none << "" << QStringList() << kSelectAll
        << QStringList{kOverwrite} << "" << QPoint(0, 0) << QPoint(0, 0) << "" << false;
    // The enabled list has Undo but not Redo, since it shows the states before the undo runs.
    QTest::newRow("undo typing")
        << "abc" << QStringList{"x"} << none << none << "" << QStringList() << kUndo
        << QStringList{kUndo, kSelectAll, kOverwrite} << "abc" << QPoint(0, 0) << QPoint(0, 0) << "" << false;
    QTest::newRow("redo")
        << "abc" << QStringList{"x", "Ctrl+Z"} << none << none << "" << QStringList() << kRedo
        << QStringList{kRedo, kSelectAll, kOverwrite} << "xabc" << QPoint(1, 0) << QPoint(1, 0) << "" << false;
    // A selection that ends at the start of a line leaves that line alone.
    QTest::newRow("indent the selected lines")
        << "a\nb\nc" << QStringList() << QPoint(0, 0) << QPoint(0, 2) << "" << QStringList() << kIndent
        << QStringList{kCut, kCopy, kDelete, kSelectAll, kIndent, kOverwrite} << "\ta\n\tb\nc" << QPoint(0, 0)
        << QPoint(0, 2) << "" << false;
    // Each line loses its tab, so both ends of the selection move one column left: the anchor from
    // 1 to 0, the caret from 2 to 1.
    QTest::newRow("outdent the selected lines")
        << "\ta\n\tb" << QStringList() << QPoint(1, 0) << QPoint(2, 1) << "" << QStringList() << kOutdent
        << QStringList{kCut, kCopy, kDelete, kSelectAll, kIndent, kOutdent, kOverwrite} << "a\nb" << QPoint(0, 0)
        << QPoint(1, 1) << "" << false;
    QTest::newRow("overwrite mode")
        << "ab" << QStringList() << QPoint(0, 0) << QPoint(0, 0) << "" << QStringList() << kOverwrite
        << QStringList{kSelectAll, kOverwrite} << "ab" << QPoint(0, 0) << QPoint(0, 0) << "" << true;
    // The keys of the entries, typed in the view.
    QTest::newRow("tab on a selection indents")
        << "ab\ncd" << QStringList() << QPoint(1, 0) << QPoint(1, 1) << "" << QStringList{"Tab"} << QString()
        << QStringList{kUndo, kCut, kCopy, kDelete, kSelectAll, kIndent, kOutdent, kOverwrite} << "\tab\n\tcd"
        << QPoint(2, 0) << QPoint(2, 1) << "" << false;
    // The menu opens after the key has worked: Undo is now enabled, while Outdent is greyed
    // because "ab" has no tab left.
    QTest::newRow("shift+tab on a selection outdents")
        << "\tab" << QStringList() << QPoint(1, 0) << QPoint(2, 0) << "" << QStringList{"Shift+Tab"} << QString()
        << QStringList{kUndo, kCut, kCopy, kDelete, kSelectAll, kIndent, kOverwrite} << "ab" << QPoint(0, 0)
        << QPoint(1, 0) << "" << false;
    // A tab counts as one column in these positions, so the caret goes from 1 to 2.
    QTest::newRow("tab without a selection types a tab")
        << "ab" << QStringList() << QPoint(1, 0) << QPoint(1, 0) << "" << QStringList{"Tab"} << QString()
        << QStringList{kUndo, kSelectAll, kOverwrite} << "a\tb" << QPoint(2, 0) << QPoint(2, 0) << "" << false;
    QTest::newRow("delete key without a selection deletes the next character")
        << "ab" << QStringList() << QPoint(0, 0) << QPoint(0, 0) << "" << QStringList{"Del"} << QString()
        << QStringList{kUndo, kSelectAll, kOverwrite} << "b" << QPoint(0, 0) << QPoint(0, 0) << "" << false;
    // Switching the mode changes no text, so Undo stays greyed.
    QTest::newRow("insert key toggles overwrite")
        << "ab" << QStringList() << QPoint(0, 0) << QPoint(0, 0) << "" << QStringList{"Ins"} << QString()
        << QStringList{kSelectAll, kOverwrite} << "ab" << QPoint(0, 0) << QPoint(0, 0) << "" << true;
    // clang-format on
}

void tst_CommandState::editMenu()
{
    QFETCH(QString, text);
    QFETCH(QStringList, prepare);
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, caret);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, keys);
    QFETCH(QString, run);
    QFETCH(QStringList, enabled);
    QFETCH(QString, result);
    QFETCH(QPoint, resultAnchor);
    QFETCH(QPoint, resultCaret);
    QFETCH(QString, resultClipboard);
    QFETCH(bool, overwrite);

    const QString file
        = path(QStringLiteral("edit/%1.txt").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(writeAll(file, text.toUtf8()));
    QJsonObject edit{{QStringLiteral("doc"), QStringLiteral("d")},
                     {QStringLiteral("prepare"), QJsonArray::fromStringList(prepare)},
                     {QStringLiteral("keys"), QJsonArray::fromStringList(keys)},
                     {QStringLiteral("run"), run}};
    // Rows without a position leave both fields out, so the script asks for no selection.
    if (anchor.x() >= 0) {
        edit[QStringLiteral("anchor")] = pointJson(anchor);
        edit[QStringLiteral("caret")] = pointJson(caret);
    }
    if (!clipboard.isEmpty())
        edit[QStringLiteral("clipboard")] = clipboard;
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun out
        = runSteps(box,
                   {open(file, QStringLiteral("d")), step(QStringLiteral("editMenu"), edit)},
                   {},
                   {},
                   {},
                   onTestDisplay());
    QVERIFY(out.ok);
    QVERIFY(ranOnDisplay(out));
    const QJsonObject done = resultAt(out, 1);
    QVERIFY2(done.value(QStringLiteral("focused")).toBool(), "the view did not get the focus");
    // An entry must be found exactly when the row names one; rows that only type keys expect
    // false.
    QCOMPARE(done.value(QStringLiteral("found")).toBool(), !run.isEmpty());

    // The states the open menu showed.
    QStringList shown;
    const QJsonObject states = done.value(QStringLiteral("enabled")).toObject();
    for (const QString &entry :
         {kUndo, kRedo, kCut, kCopy, kPaste, kDelete, kSelectAll, kIndent, kOutdent, kOverwrite}) {
        // An absent entry would read as greyed and could pass unnoticed, so its presence is
        // checked first.
        QVERIFY2(states.contains(entry), qPrintable(entry));
        if (states.value(entry).toBool())
            shown << entry;
    }
    QCOMPARE(shown, enabled);
    // The check mark is read before the entry runs. The Insert key row expects it set, because the
    // key came first; the "overwrite mode" row expects it clear, because its click comes later.
    QCOMPARE(done.value(QStringLiteral("checked")).toObject().value(kOverwrite).toBool(),
             overwrite && run.isEmpty());

    QCOMPARE(done.value(QStringLiteral("text")).toString(), result);
    QCOMPARE(jsonPoint(done.value(QStringLiteral("anchor"))), resultAnchor);
    QCOMPARE(jsonPoint(done.value(QStringLiteral("caret"))), resultCaret);
    QCOMPARE(done.value(QStringLiteral("clipboard")).toString(), resultClipboard);
    // The mode at the end, after the click, so it is true in both overwrite rows.
    QCOMPARE(done.value(QStringLiteral("overwrite")).toBool(), overwrite);
}

// This process needs no GUI application object of its own; the views and menus belong to the
// program that runSteps drives.
QTEST_GUILESS_MAIN(tst_CommandState)
#include "tst_commandstate.moc"
