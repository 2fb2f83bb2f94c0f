// View edits: keys against application hotkeys, Escape, undo and redo with the caret,
// undo groups, edits through ranges, bad positions, handler exceptions, collapsed lines,
// margin items and point queries.

#include "App/tests/TestApp.h"
#include "Lib/MessageBox.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/EditorTestKit.h"
#include "Outside/Editor/tests/TestWnd.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QClipboard>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QtTest>

using namespace TE::Editor;
using TE::CTextPoint;

Q_DECLARE_METATYPE(TE::CTextPoint)

namespace {

// A view's window inside a main window that may carry actions with shortcuts.
struct SView
{
    // The main window takes ownership of the test window as its central widget. The view edit
    // comes last because it is made from the buffer and placed in that window.
    SView(IEditor &editor, const QString &text)
        : buffer(editor.CreateBuffer(W(text)))
        , wnd(new CTestWnd)
    {
        window.setCentralWidget(wnd);
        window.resize(640, 480);
        edit.reset(buffer->CreateViewEdit(wnd, nullptr));
    }

    // Shown, active and with the keyboard focus in the editing widget.
    bool Focus()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        // A widget has the keyboard focus only in an active window, so the window is shown and
        // activated first; asking for the focus earlier would not make hasFocus true yet.
        Widget()->setFocus();
        return QTest::qWaitFor([this]() { return Widget()->hasFocus(); });
    }

    QWidget *Widget() const { return edit->GetEditWidget(); }
    ICaret *Caret() const { return edit->GetPositioning()->GetCaret(); }
    QString Text() const { return Q(buffer->GetText()); }
    // Document positions become view iterators, which is what the edits take. The anchor may lie
    // after the caret, giving a range selected backwards.
    CViewTextRange Range(const CTextPoint &anchor, const CTextPoint &caret) const
    {
        auto *lines = static_cast<IViewBuffer *>(edit->GetViewBuffer());
        CViewIterator a = lines->CreateIterator();
        a.SetDocIterator(buffer->CreateIterator(anchor));
        CViewIterator b = lines->CreateIterator();
        b.SetDocIterator(buffer->CreateIterator(caret));
        return CViewTextRange(a, b);
    }

    // The order matters on destruction, which runs from the bottom up: the view edit goes first,
    // then the main window with the test window inside it, and the buffer last.
    BufferPtr buffer;
    QMainWindow window;
    CTestWnd *wnd;
    EditPtr edit;
};

// A margin item that records what the editor asks of it.
class CRecordingItem : public IViewScreenItem
{
public:
    // The flag belongs to the caller, because the item is gone by the time a test wants to know
    // whether it was released.
    explicit CRecordingItem(bool *released)
        : m_pReleased(released)
    {}
    void Release() override
    {
        *m_pReleased = true;
        // The item deletes itself, so it has to be created with new and must not be used after its
        // release.
        delete this;
    }
    int GetWidth() override { return 7; }
    void SetLeft(int x) override { left = x; }
    void Paint(QPainter *painter, const QRect &rect) override
    {
        painted = rect;
        painter->fillRect(rect, Qt::green);
    }
    void OnClick(int x, int y, int) override { clicks << QPoint(x, y); }
    std::wstring GetName() override { return L"CRecordingItem"; }

    // The value -1 and the invalid rectangle below mean that the editor has not yet placed or
    // painted the item.
    int left = -1;
    QRect painted;
    QList<QPoint> clicks;

private:
    bool *m_pReleased;
};

} // namespace

class TestViewEdit : public QObject
{
    Q_OBJECT

private:
    CEditor m_editor;

private slots:
    // An answerer may capture locals of the test that set it, so it is removed after each test,
    // even one that failed half way.
    void cleanup() { TE::Base::SetMessageBoxAnswerer({}); }

    void controlLetterTypesNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Qt numbers its letter keys in alphabetical order, so "Q", 16 letters after "A", gives
        // Key_A + 16, which is Key_Q. Z and V are not in the list: the tests below use them with
        // Ctrl to undo and to paste.
        for (char letter : QByteArray("QWERGHJKBNMOPFS"))
            QTest::newRow(QByteArray("Ctrl+") + letter) << int(Qt::Key_A + (letter - 'A')) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier);
    }

    // Some keyboards and platforms give a Ctrl+letter press a text of its own; none of it may end
    // up in the buffer.
    void controlLetterTypesNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        SView view(m_editor, "abc");
        QVERIFY(view.Focus());
        QTest::keyClick(view.Widget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(view.Text(), QStringLiteral("abc"));
        // A plain letter must still arrive. Without this check, a view that receives no keys at
        // all would pass too.
        QTest::keyClick(view.Widget(), Qt::Key_Z);
        QCOMPARE(view.Text(), QStringLiteral("zabc"));
    }

    // In the rows marked true the window's action runs and the text stays as it was: had Ctrl+Z
    // reached the editor, the typed "x" would be gone. Delete is the opposite case: the editor
    // keeps it, removes the "a" after the caret, and the action does not run.
    void windowShortcutsWin_data()
    {
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("triggered");
        QTest::addColumn<QString>("text");
        // The editor's text is "xabc" with the caret after the typed "x".
        QTest::newRow("Ctrl+Z, Scintilla's undo") << QKeySequence(Qt::CTRL | Qt::Key_Z) << true << "xabc";
        QTest::newRow("Ctrl+L, Scintilla's line cut") << QKeySequence(Qt::CTRL | Qt::Key_L) << true << "xabc";
        QTest::newRow("Ctrl+Q, unbound") << QKeySequence(Qt::CTRL | Qt::Key_Q) << true << "xabc";
        QTest::newRow("F5") << QKeySequence(Qt::Key_F5) << true << "xabc";
        QTest::newRow("Delete types: the editor keeps it") << QKeySequence(Qt::Key_Delete) << false << "xbc";
    }

    void windowShortcutsWin()
    {
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, triggered);
        QFETCH(QString, text);
        SView view(m_editor, "abc");
        auto *action = new QAction(&view.window);
        action->setShortcut(shortcut);
        // Being a child of the window is not enough; the action has to be added to a widget for
        // its shortcut to work.
        view.window.addAction(action);
        int runs = 0;
        connect(action, &QAction::triggered, this, [&runs]() { ++runs; });
        QVERIFY(view.Focus());
        // Gives the editor something to undo and puts the caret between "x" and "a", which the
        // expected texts rely on.
        QTest::keyClick(view.Widget(), Qt::Key_X);
        // A key sequence holds each key and its modifiers in one number. The mask splits it into
        // the two arguments that keyClick wants.
        const int key = shortcut[0];
        QTest::keyClick(view.Widget(), Qt::Key(key & ~Qt::KeyboardModifierMask), Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        QCOMPARE(runs, triggered ? 1 : 0);
        QCOMPARE(view.Text(), text);
    }

    void escapeCollapsesTheSelection()
    {
        SView view(m_editor, "abcdef");
        QVERIFY(view.Focus());
        view.Caret()->SetDocSelection(CTextPoint(1, 0), CTextPoint(4, 0));
        QVERIFY(view.edit->GetPositioning()->HasSelection());
        int selectionEvents = 0;
        // Connected after the selection was made, so only what Escape causes is counted.
        boost::signals2::scoped_connection c = view.edit->sigSelectionChanged.connect([&]() { ++selectionEvents; });
        QTest::keyClick(view.Widget(), Qt::Key_Escape);
        QCOMPARE(view.edit->GetPositioning()->HasSelection(), 0);
        // The selection collapses onto the caret's end, column 4, and not onto the anchor at 1.
        QCOMPARE(PointText(view.Caret()->GetDocAnchor()), QStringLiteral("4,0"));
        QCOMPARE(PointText(view.Caret()->GetDocCaret()), QStringLiteral("4,0"));
        QCOMPARE(selectionEvents, 1);
    }

    void undoAndRedoRestoreTextAndCaret()
    {
        SView view(m_editor, "hello");
        QVERIFY(view.Focus());
        view.Caret()->SetDocCaret(CTextPoint(5, 0));
        QTest::keyClicks(view.Widget(), " world");
        // The caret is moved away first, so finding it at 5 after the undo shows that the undo put
        // it there. The six typed characters go in one step, and the redo leaves the caret behind
        // them at 11.
        view.Caret()->SetDocCaret(CTextPoint(0, 0));
        view.edit->Undo();
        QCOMPARE(view.Text(), QStringLiteral("hello"));
        QCOMPARE(PointText(view.Caret()->GetDocCaret()), QStringLiteral("5,0"));
        view.edit->Redo();
        QCOMPARE(view.Text(), QStringLiteral("hello world"));
        QCOMPARE(PointText(view.Caret()->GetDocCaret()), QStringLiteral("11,0"));
    }

    // Typed keys merge into runs; a caret moved by other means, a line break, a paste
    // and a click end them. Every step is a key event; "|" undoes one step.
    void typingUndoesByRuns_data()
    {
        // A script lists what to type or press, and texts holds the expected text after each "|",
        // in order. Steps in angle brackets are single keys or clicks; anything else is typed
        // letter by letter.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("words") << QStringList{"abc def ghi", "|"} << QStringList{""};
        QTest::newRow("after an arrow") << QStringList{"abc", "<Left>", "x", "|", "|"} << QStringList{"abc", ""};
        // The caret ends where it was, yet the run is broken: the undo takes back "d" alone.
        QTest::newRow("arrow away and back") << QStringList{"abc", "<Left>", "<Right>", "d", "|"}
                                             << QStringList{"abc"};
        // The line break closes the run it follows and belongs to it. The first undo removes "def"
        // and leaves the break, the second removes "abc" together with the break.
        QTest::newRow("line break") << QStringList{"abc", "<Return>", "def", "|", "|"}
                                    << QStringList{"abc\n", ""};
        // Two erased characters form one run: with the caret before "d" the keys remove "c" and
        // "b", and one undo brings both back.
        QTest::newRow("erasing") << QStringList{"abcd", "<Left>", "<Backspace>", "<Backspace>", "|", "|"}
                                 << QStringList{"abcd", ""};
        QTest::newRow("paste") << QStringList{"ab", "<Paste>", "|"} << QStringList{"ab"};
        // The paste is a step between two runs: the first undo removes "cd" and keeps the pasted
        // text, the second removes only the paste.
        QTest::newRow("typing after a paste") << QStringList{"ab", "<Paste>", "cd", "|", "|"}
                                              << QStringList{"abXY Z", "ab"};
        // The click does not move the caret, but it still ends the run.
        QTest::newRow("click at the caret") << QStringList{"abc", "<Click>", "d", "|"} << QStringList{"abc"};
        QTest::newRow("caret set and back") << QStringList{"abc", "<Home>", "<End>", "d", "|"} << QStringList{"abc"};
    }

    void typingUndoesByRuns()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, texts);
        SView view(m_editor, "");
        QVERIFY(view.Focus());
        // The paste steps need a known clipboard. The space inside the text shows that a paste is
        // undone whole, not word by word.
        QApplication::clipboard()->setText(QStringLiteral("XY Z"));
        int completed = 0;
        int keys = 0;
        boost::signals2::scoped_connection c
            = view.edit->sigChangeCompleted.connect([&](IURBase *) { ++completed; });
        QStringList seen;
        for (const QString &step : script) {
            const QString before = view.Text();
            if (step == QLatin1String("|")) {
                // Undo goes through the key the user would press, so it takes the same path into
                // the editor as the typing does.
                QTest::keyClick(view.Widget(), Qt::Key_Z, Qt::ControlModifier);
                seen << view.Text();
                continue;
            }
            if (step == QLatin1String("<Left>"))
                QTest::keyClick(view.Widget(), Qt::Key_Left);
            else if (step == QLatin1String("<Right>"))
                QTest::keyClick(view.Widget(), Qt::Key_Right);
            else if (step == QLatin1String("<Home>"))
                QTest::keyClick(view.Widget(), Qt::Key_Home);
            else if (step == QLatin1String("<End>"))
                QTest::keyClick(view.Widget(), Qt::Key_End);
            else if (step == QLatin1String("<Return>"))
                QTest::keyClick(view.Widget(), Qt::Key_Return);
            else if (step == QLatin1String("<Backspace>"))
                QTest::keyClick(view.Widget(), Qt::Key_Backspace);
            else if (step == QLatin1String("<Paste>"))
                QTest::keyClick(view.Widget(), Qt::Key_V, Qt::ControlModifier);
            else if (step == QLatin1String("<Click>")) {
                // The click has to hit the caret's own place, so its point is asked from Scintilla
                // and moved 2 pixels down, inside the line. It goes to the viewport, which is the
                // widget that receives the mouse in a scroll area, and the position is compared
                // afterwards to show that the caret stayed.
                auto *sci = static_cast<QsciScintilla *>(view.Widget());
                const long pos = sci->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
                const QPoint at(int(sci->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)),
                                int(sci->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2);
                QTest::mouseClick(sci->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), pos);
            } else {
                QTest::keyClicks(view.Widget(), step);
                keys += step.size();
                // A lost key would otherwise surface only later, as a confusing undo result.
                QCOMPARE(view.Text().size(), before.size() + step.size());
            }
        }
        QCOMPARE(seen, texts);
        // Only typed characters are counted in keys. Return, Backspace and a paste change the text
        // as well, so there may be more completed changes than that.
        QVERIFY(completed >= keys);
    }

    void changeCompletedOncePerKey()
    {
        SView view(m_editor, "");
        QVERIFY(view.Focus());
        int completed = 0;
        boost::signals2::scoped_connection c
            = view.edit->sigChangeCompleted.connect([&](IURBase *) { ++completed; });
        QTest::keyClicks(view.Widget(), "abc def");
        // Seven characters including the space make seven completed changes, even though they
        // merge into one undo run. Moving the caret adds none, and Backspace adds the eighth.
        QCOMPARE(completed, 7);
        QTest::keyClick(view.Widget(), Qt::Key_Left);
        QCOMPARE(completed, 7);
        QTest::keyClick(view.Widget(), Qt::Key_Backspace);
        QCOMPARE(completed, 8);
        // The caret stood before "f", so Backspace took the "e".
        QCOMPARE(view.Text(), QStringLiteral("abc df"));
        QTest::keyClick(view.Widget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view.Text(), QStringLiteral("abc def"));
    }

    void editGroupIsOneUndoStep_data()
    {
        QTest::addColumn<bool>("endExplicitly");
        QTest::newRow("ended") << true;
        QTest::newRow("ended by its destruction") << false;
    }

    void editGroupIsOneUndoStep()
    {
        QFETCH(bool, endExplicitly);
        SView view(m_editor, "middle\nline");
        {
            // The inner block sets the group's lifetime: in the second row no End is called, and
            // leaving the block has to close the group instead.
            std::unique_ptr<IUndoGroup> group = view.edit->GetUndoGroup();
            group->Begin(view.edit.get(), 0);
            CViewTextRange start = view.Range(CTextPoint(0, 0), CTextPoint(0, 0));
            // Each edit returns its record, and adding the record to the group makes the edit part
            // of the single step.
            group->Add(view.edit->InsertText(start, L"<", 0));
            group->Add(view.edit->DeleteRange(view.Range(CTextPoint(0, 1), CTextPoint(4, 1))));
            CViewTextRange end = view.Range(CTextPoint(0, 1), CTextPoint(0, 1));
            group->Add(view.edit->InsertText(end, L"row>", 0));
            if (endExplicitly)
                group->End(1);
        }
        QCOMPARE(view.Text(), QStringLiteral("<middle\nrow>"));
        view.edit->Undo();
        QCOMPARE(view.Text(), QStringLiteral("middle\nline"));
        // One undo has taken back all three edits, and the text the buffer was created with is not
        // itself a step that can be undone.
        QCOMPARE(view.edit->CanUndo(), 0);
    }

    void undoRecordsStayValid()
    {
        // Callers may keep the record of an edit and add to it long after, even once
        // its view edit has gone.
        IURBase *orphan = nullptr;
        {
            // The block destroys this view edit and its buffer, while the record of its edit is
            // kept in orphan.
            SView gone(m_editor, "x");
            CViewTextRange start = gone.Range(CTextPoint(0, 0), CTextPoint(0, 0));
            orphan = gone.edit->InsertText(start, L"y", 0);
        }
        SView view(m_editor, "");
        CViewTextRange start = view.Range(CTextPoint(0, 0), CTextPoint(0, 0));
        IURBase *first = view.edit->InsertText(start, L"a", 0);
        IURBase *last = first;
        // Far more edits, and their records, than anything keeps around by number.
        for (int i = 1; i <= 200; ++i) {
            // After the first "a" and i - 1 insertions the text is i characters long, so column i
            // is its end and every "b" is appended.
            CViewTextRange end = view.Range(CTextPoint(i, 0), CTextPoint(i, 0));
            last = view.edit->InsertText(end, L"b", 0);
        }
        // Removes the "a", which leaves exactly the 200 inserted characters.
        last = view.edit->DeleteRange(view.Range(CTextPoint(0, 0), CTextPoint(1, 0)));
        const QString text = view.Text();
        QCOMPARE(text, QString(200, QLatin1Char('b')));
        // The records are linked across views and even in a circle, from first to orphan and back
        // to first. None of this may change the text or keep the undo below from reaching its end.
        first->Add(last);
        first->AddRecord(orphan);
        orphan->Add(first);
        QCOMPARE(view.Text(), text);
        while (view.edit->CanUndo())
            view.edit->Undo();
        QCOMPARE(view.Text(), QString());
    }

    void editsThroughRangesMoveTheSelection()
    {
        SView view(m_editor, "abcdef");
        // The anchor is at 3 and the caret at 1, so this selects "bc" backwards; inserting
        // replaces it and "abcdef" becomes "aXYZWdef".
        CViewTextRange range = view.Range(CTextPoint(3, 0), CTextPoint(1, 0));
        view.edit->InsertText(range, L"XYZW", 0);
        QCOMPARE(view.Text(), QStringLiteral("aXYZWdef"));
        // The edit moves the caller's range onto the inserted text, from 1 to 5, and the view's
        // selection with it. DeleteRange below relies on that and removes just the four new
        // characters.
        QCOMPARE(PointText(range.GetBegin().GetDocIterator().GetPos()), QStringLiteral("1,0"));
        QCOMPARE(PointText(range.GetEnd().GetDocIterator().GetPos()), QStringLiteral("5,0"));
        QCOMPARE(PointText(view.Caret()->GetDocAnchor()), QStringLiteral("1,0"));
        QCOMPARE(PointText(view.Caret()->GetDocCaret()), QStringLiteral("5,0"));
        view.edit->DeleteRange(range);
        QCOMPARE(view.Text(), QStringLiteral("adef"));
        QCOMPARE(PointText(view.Caret()->GetDocAnchor()), QStringLiteral("1,0"));
        QCOMPARE(PointText(view.Caret()->GetDocCaret()), QStringLiteral("1,0"));
    }

    void badPositionsThrowAndLeaveTheCaret_data()
    {
        QTest::addColumn<CTextPoint>("position");
        QTest::addColumn<QString>("error");
        QTest::newRow("line after the last") << CTextPoint(0, 2) << "pt.y < GetLinesCount()";
        QTest::newRow("negative line") << CTextPoint(0, -1) << "0 <= pt.y";
        QTest::newRow("column after the line end") << CTextPoint(3, 0) << "pt.x <= GetLineLength(pt.y)";
        QTest::newRow("negative column") << CTextPoint(-1, 1) << "0 <= pt.x";
        QTest::newRow("inside a surrogate pair") << CTextPoint(2, 1) << "IsValid(pt)";
    }

    void badPositionsThrowAndLeaveTheCaret()
    {
        QFETCH(CTextPoint, position);
        QFETCH(QString, error);
        SView view(m_editor, QString::fromUtf8("ab\nc\xF0\x9F\x98\x80"));
        view.Caret()->SetDocSelection(CTextPoint(0, 0), CTextPoint(1, 0));
        // The first position is valid and only the second is bad, so this also shows that a
        // selection is not half applied. The selection set before must still be there after both
        // attempts.
        QVERIFY(CriticalMessage([&]() { view.Caret()->SetDocSelection(CTextPoint(0, 1), position); }).contains(error));
        QVERIFY(CriticalMessage([&]() { view.Caret()->SetDocCaret(position); }).contains(error));
        QCOMPARE(PointText(view.Caret()->GetDocAnchor()), QStringLiteral("0,0"));
        QCOMPARE(PointText(view.Caret()->GetDocCaret()), QStringLiteral("1,0"));
    }

    void changeCompletedEditsUndoWithTheChange()
    {
        SView view(m_editor, "x");
        QVERIFY(view.Focus());
        view.Caret()->SetDocCaret(CTextPoint(1, 0));
        QList<IURBase *> changes;
        // Connected alongside the handler below, which edits the text while a change is being
        // completed.
        boost::signals2::scoped_connection asked = view.edit->sigEditsAfterChange.connect([]() { return 1; });
        // The key makes "xa", and the handler appends ";" at column 2 and adds its record to the
        // change it was given. That joins the two edits, so the single undo below returns to "x".
        boost::signals2::scoped_connection c = view.edit->sigChangeCompleted.connect([&](IURBase *change) {
            changes << change;
            CViewTextRange end = view.Range(CTextPoint(2, 0), CTextPoint(2, 0));
            change->Add(view.edit->InsertText(end, L";", 0));
            view.Caret()->SetDocCaret(CTextPoint(2, 0));
        });
        QTest::keyClick(view.Widget(), Qt::Key_A);
        QCOMPARE(view.Text(), QStringLiteral("xa;"));
        // The handler's own insertion does not raise the signal a second time; if it did, the
        // handler would insert again and again.
        QCOMPARE(changes.size(), 1);
        view.edit->Undo();
        QCOMPARE(view.Text(), QStringLiteral("x"));
    }

    void widgetEditsRaiseBufferSignalsAtOnce()
    {
        SView view(m_editor, "ab");
        QVERIFY(view.Focus());
        view.Caret()->SetDocCaret(CTextPoint(2, 0));
        QStringList log;
        // The log keeps the order of the signals. A line break typed at the end of "ab" is
        // reported as the range from 2,0 to 0,1, followed by the general change signal.
        boost::signals2::scoped_connection inserted = view.buffer->sigTextInserted.connect(
            [&](const CTextIterator &start, const CTextIterator &end) {
                log << QStringLiteral("inserted %1-%2").arg(PointText(start.GetPos()), PointText(end.GetPos()));
            });
        boost::signals2::scoped_connection removing = view.buffer->sigTextRemoving.connect(
            [&](const CTextIterator &start, const CTextIterator &end) {
                log << QStringLiteral("removing %1-%2").arg(PointText(start.GetPos()), PointText(end.GetPos()));
            });
        boost::signals2::scoped_connection changed = view.buffer->sigTextChanged.connect([&]() { log << "text"; });
        QTest::keyClick(view.Widget(), Qt::Key_Return);
        QCOMPARE(log, (QStringList{"inserted 2,0-0,1", "text"}));
        // Undo through the widget's own slot.
        QVERIFY(QMetaObject::invokeMethod(view.Widget(), "undo"));
        // On removal the range is announced before the text goes, so the positions still fit the
        // buffer when the listener reads them.
        QCOMPARE(log, (QStringList{"inserted 2,0-0,1", "text", "removing 2,0-0,1", "text"}));
        // An edit past every flush point still reaches the listeners on the next turn.
        static_cast<QsciScintilla *>(view.Widget())->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "x");
        // A message sent straight to Scintilla is reported only later, so the check keeps running
        // the event loop until the two further entries have come.
        QTRY_COMPARE(log.size(), 6);
        QCOMPARE(log.mid(4), (QStringList{"inserted 0,0-1,0", "text"}));
    }

    void keyEventsCanConsumeKeys()
    {
        SView view(m_editor, "");
        QVERIFY(view.Focus());
        // A handler that returns 1 consumes the key and nothing is typed for it; 0 lets the key
        // through. The argument is the key code, not the character.
        boost::signals2::scoped_connection c = view.edit->sigKeyPressed.connect([](int key) { return key == Qt::Key_B ? 1 : 0; });
        QTest::keyClicks(view.Widget(), "abc");
        QCOMPARE(view.Text(), QStringLiteral("ac"));
    }

    // Tab and Shift+Tab on a selection indent and unindent its lines as one undo step;
    // the selection keeps its text. Without a selection Tab types a tab.
    void tabKeysIndentTheSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CTextPoint>("anchor");
        QTest::addColumn<CTextPoint>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<CTextPoint>("resultAnchor");
        QTest::addColumn<CTextPoint>("resultCaret");
        // Plain int constants, because a value streamed into a test row must have exactly the type
        // of its column.
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        // clang-format off
        QTest::newRow("part of one line") << "ab" << CTextPoint(1, 0) << CTextPoint(2, 0) << int(Qt::Key_Tab) << none
            << "\tab" << CTextPoint(2, 0) << CTextPoint(3, 0);
        // The selection ends at column 0 of the third line, so no character of that line is
        // selected and it gets no tab. The anchor at the very start stays there, in front of the
        // new tab.
        QTest::newRow("two lines, the third untouched") << "a\nb\nc" << CTextPoint(0, 0) << CTextPoint(0, 2)
            << int(Qt::Key_Tab) << none << "\ta\n\tb\nc" << CTextPoint(0, 0) << CTextPoint(0, 2);
        // The empty line gets no tab, while the caret in the last line moves from column 1 to 2
        // along with its text.
        QTest::newRow("empty lines stay empty") << "a\n\nb" << CTextPoint(0, 0) << CTextPoint(1, 2)
            << int(Qt::Key_Tab) << none << "\ta\n\n\tb" << CTextPoint(0, 0) << CTextPoint(2, 2);
        QTest::newRow("backtab") << "\tab\n\tcd" << CTextPoint(2, 0) << CTextPoint(1, 1) << int(Qt::Key_Backtab)
            << shift << "ab\ncd" << CTextPoint(1, 0) << CTextPoint(0, 1);
        // One tab is removed. The end at column 3 moves to 2 with its text, while the end at
        // column 1, inside the indentation, stays in its column.
        QTest::newRow("shift+tab, caret in the indentation") << "\t\tab" << CTextPoint(1, 0) << CTextPoint(3, 0)
            << int(Qt::Key_Tab) << shift << "\tab" << CTextPoint(1, 0) << CTextPoint(2, 0);
        QTest::newRow("no selection: a tab") << "ab" << CTextPoint(1, 0) << CTextPoint(1, 0) << int(Qt::Key_Tab)
            << none << "a\tb" << CTextPoint(2, 0) << CTextPoint(2, 0);
        // clang-format on
    }

    void tabKeysIndentTheSelection()
    {
        QFETCH(QString, text);
        QFETCH(CTextPoint, anchor);
        QFETCH(CTextPoint, caret);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, result);
        QFETCH(CTextPoint, resultAnchor);
        QFETCH(CTextPoint, resultCaret);

        SView view(m_editor, text);
        QVERIFY(view.Focus());
        view.Caret()->SetDocSelection(anchor, caret);
        QTest::keyClick(view.Widget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(view.Text(), result);
        QCOMPARE(view.Caret()->GetDocAnchor(), resultAnchor);
        QCOMPARE(view.Caret()->GetDocCaret(), resultCaret);
        // A single undo must restore every line that was indented or unindented, not only the last
        // one.
        view.edit->Undo();
        QCOMPARE(view.Text(), text);
    }

    void overwriteModeShowsInStatus()
    {
        SView view(m_editor, "abc");
        QVERIFY(view.Focus());
        QCOMPARE(Q(view.edit->GetOverwriteText()), QStringLiteral("INS"));
        int moves = 0;
        // The Insert key moves no caret, yet the signal is raised once, so a listener that shows
        // the caret's position can refresh the mode text too.
        boost::signals2::scoped_connection c = view.edit->sigCaretMoved.connect([&]() { ++moves; });
        QTest::keyClick(view.Widget(), Qt::Key_Insert);
        QCOMPARE(Q(view.edit->GetOverwriteText()), QStringLiteral("OVR"));
        QCOMPARE(moves, 1);
        view.Caret()->SetDocCaret(CTextPoint(0, 0));
        QTest::keyClick(view.Widget(), Qt::Key_Z);
        // The typed letter replaces the "a" instead of pushing it aside, so the mode is really in
        // force and not just displayed.
        QCOMPARE(view.Text(), QStringLiteral("zbc"));
    }

    void handlerExceptionsBecomeWarnings()
    {
        QStringList boxes;
        // Stands in for the message box, which would wait for a user. It records the title and
        // text and answers with Ok.
        TE::Base::SetMessageBoxAnswerer([&boxes](const QString &title, const QString &text, int) {
            boxes << title + ": " + text;
            return int(QMessageBox::Ok);
        });
        SView view(m_editor, "");
        QVERIFY(view.Focus());
        // Only the "a" key throws, so the "b" after it shows that the view goes on working.
        // Letting an exception pass through Qt's event delivery is not supported, so it has to be
        // caught before that.
        boost::signals2::scoped_connection c = view.wnd->sigKeyDown.connect([](int key, int) -> int {
            if (key == Qt::Key_A)
                throw TE::Base::CWorkError("boom", __LINE__, __FILE__);
            return 0;
        });
        QTest::keyClicks(view.Widget(), "ab");
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().startsWith("Warning: "));
        QVERIFY(boxes.first().contains("boom"));
        // The failed handler does not swallow its key: the "a" is typed as well.
        QCOMPARE(view.Text(), QStringLiteral("ab"));
    }

    void collapsedLinesShowAsPlaceholder()
    {
        SView view(m_editor, "a {\n b\n c\n}\nend");
        IViewLines *lines = view.edit->GetViewLines();
        QCOMPARE(lines->GetCount(), 5);
        view.edit->CollapseLines(0, 2, L"...");
        QCOMPARE(view.edit->IsLineShown(1), 0);
        QCOMPARE(view.edit->IsLineShown(2), 0);
        QCOMPARE(view.edit->IsLineShown(3), 1);
        QCOMPARE(lines->GetCount(), 3);
        std::shared_ptr<const CViewLine> first = lines->GetLine(0);
        // The header "a {" has three characters, and one placeholder character at index 3 stands
        // for everything that is hidden.
        QCOMPARE(first->size(), 4);
        QCOMPARE((*first)[3].m_ch, kPlaceholderChar);
        IViewBuffer *buffer = view.edit->GetViewBuffer();
        CViewIterator it = buffer->CreateIterator();
        // The placeholder's place in the view maps to the end of the header line in the document.
        it.SetPos(3, 0);
        QCOMPARE(PointText(it.GetDocIterator().GetPos()), QStringLiteral("3,0"));
        // A position inside a hidden line has no place of its own and is shown at the placeholder.
        it.SetDocIterator(view.buffer->CreateIterator(1, 1));
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("3,0"));
        it.SetDocIterator(view.buffer->CreateIterator(0, 3));
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("0,1"));
        view.edit->ExpandLines(0);
        QCOMPARE(view.edit->IsLineShown(1), 1);
        QCOMPARE(lines->GetCount(), 5);
    }

    void marginItemsPaintAndTakeClicks()
    {
        SView view(m_editor, "one\ntwo");
        bool released = false;
        // The view takes the item over and later frees it through Release, so the test does not
        // delete it.
        auto *item = new CRecordingItem(&released);
        const int textLeft = view.edit->GetScreenItems()->GetTextArea().left();
        view.edit->GetScreenItems()->AddItem(item, IScreenItems::LineTracker);
        // The text area gives up exactly the 7 pixels that the item reports as its width.
        QCOMPARE(view.edit->GetScreenItems()->GetTextArea().left(), textLeft + 7);
        QVERIFY(view.Focus());
        QVERIFY(QTest::qWaitFor([item]() { return item->painted.isValid(); }));
        QCOMPARE(item->painted.left(), item->left);
        QCOMPARE(item->painted.width(), 7);
        // The item works in the coordinates of the test window. The point is mapped to the editing
        // widget and then to its viewport, where the click is sent, and must come back to OnClick
        // as it started.
        const QPoint inItem = view.Widget()->mapFrom(view.wnd, QPoint(item->left + 3, 5));
        auto *scintilla = static_cast<QsciScintilla *>(view.Widget());
        QTest::mouseClick(scintilla->viewport(), Qt::LeftButton, Qt::NoModifier, scintilla->viewport()->mapFrom(view.Widget(), inItem));
        QCOMPARE(item->clicks.size(), 1);
        QCOMPARE(item->clicks.first(), QPoint(item->left + 3, 5));
        // Destroying the view edit releases the item; the pointer must not be used after this.
        view.edit.reset();
        QVERIFY(released);
    }

    void scrollsThroughTheWindowsBars()
    {
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        BufferPtr buffer(m_editor.CreateBuffer(W(lines.join('\n'))));
        CScrollingWnd wnd;
        wnd.resize(400, 300);
        EditPtr edit(buffer->CreateViewEdit(&wnd, nullptr));
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        IScroller *scroller = edit->GetPositioning()->GetScroller();
        const int height = edit->GetLineHeight();
        QCOMPARE(edit->GetViewLines()->GetCount(), 200);

        // The user moves the window's bar: the text follows.
        wnd.vertical.SetPos(50 * height, false);
        // Moving the bar is followed by its signal, sent by hand here, as a user's drag would
        // cause it.
        wnd.vertical.sigScroll();
        QCOMPARE(scroller->GetFirstVisibleLine(), 50);
        QVERIFY(scroller->GetLastVisibleLine() > 50);
        QVERIFY(scroller->GetLastVisibleLine() < 200);

        // The editor scrolls to the caret: the bar follows.
        edit->GetPositioning()->GetCaret()->SetDocCaret(CTextPoint(0, 150));
        QVERIFY(scroller->GetFirstVisibleLine() > 100);
        // The bar is back in step with the text, again in pixels: the first visible line times the
        // line height.
        QCOMPARE(wnd.vertical.GetPos(), scroller->GetFirstVisibleLine() * height);
        scroller->UpdateScrollBars();
        QVERIFY(wnd.vertical.updates > 0);
    }

    void paintedColoursShow_data()
    {
        // A style number that rides along with the colour, and ones that cannot.
        // A view made after the paint, too.
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("newView");
        QTest::newRow("no style") << 0 << false;
        QTest::newRow("small style") << 2 << false;
        QTest::newRow("largest small style") << 63 << false;
        QTest::newRow("large style") << 1000 << false;
        QTest::newRow("negative style") << -1 << false;
        QTest::newRow("view made after") << 2 << true;
    }

    void paintedColoursShow()
    {
        QFETCH(int, style);
        QFETCH(bool, newView);
        SView view(m_editor, "MMMM MMMM");
        view.buffer->GetColouring()->SetColors(0, 0, 4, 0, 0xFF0000, 0x00FFFF, style);
        // The new view edit is created before reset destroys the old one, so the colours have to
        // come from the buffer and not from the view that was open during the painting.
        if (newView)
            view.edit.reset(view.buffer->CreateViewEdit(view.wnd, nullptr));
        QVERIFY(view.Focus());
        // The style is kept in 24 bits: 1000 stays 1000, while -1 reads back as 0xFFFFFF.
        QCOMPARE(view.buffer->GetCharData(1, 0).m_nStyle, style & 0xFFFFFF);
        auto countIn = [&](const QImage &image, const QRect &cell, auto accept) {
            int count = 0;
            // The bounds are inclusive because QRect::bottom and QRect::right name the last pixel
            // inside the rectangle.
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    count += accept(image.pixelColor(x, y)) ? 1 : 0;
            return count;
        };
        // The limits are loose, since smoothed glyph edges mix the two colours and few pixels have
        // the exact value.
        auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
        auto cyan = [](const QColor &c) { return c.red() < 40 && c.green() > 220 && c.blue() > 220; };
        // The picture is taken again until it fits, as painting may lag behind. Column 1 lies in
        // the painted word and must show both the red and the cyan; column 6 lies in the second
        // word and must show neither.
        QTRY_VERIFY([&]() {
            const QImage image = view.wnd->grab().toImage();
            const QRect painted = view.edit->GetCharRect(CTextPoint(1, 0));
            const QRect plain = view.edit->GetCharRect(CTextPoint(6, 0));
            return countIn(image, painted, red) > 0 && countIn(image, painted, cyan) > 0
                   && countIn(image, plain, red) == 0 && countIn(image, plain, cyan) == 0;
        }());
    }

    void hiddenViewKeepsNoLayouts()
    {
        SView view(m_editor, "first\nsecond line");
        QVERIFY(view.Focus());
        auto *sci = qobject_cast<QsciScintillaBase *>(view.Widget());
        QVERIFY(sci);
        QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE),
                 long(QsciScintillaBase::SC_CACHE_PAGE));
        // Hiding the window drops the cache of line layouts, and showing it again restores the
        // page cache, so views that nobody sees do not hold that memory.
        view.window.hide();
        QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE),
                 long(QsciScintillaBase::SC_CACHE_NONE));
        QVERIFY(view.Focus());
        QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE),
                 long(QsciScintillaBase::SC_CACHE_PAGE));
        // Hidden with the widget alone, as a tab that is not current.
        view.Widget()->hide();
        QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE),
                 long(QsciScintillaBase::SC_CACHE_NONE));
    }

    void pointQueriesAgree()
    {
        SView view(m_editor, "first\nsecond line");
        QVERIFY(view.Focus());
        const QRect cell = view.edit->GetCharRect(CTextPoint(3, 1));
        QVERIFY(cell.width() > 0);
        QCOMPARE(cell.height(), view.edit->GetLineHeight());
        // The point lies a quarter of the cell to the left of its middle, clearly nearer to column
        // 3 than to column 4, so rounding to the nearest column cannot change the answer.
        QCOMPARE(PointText(view.edit->GetPosFromPoint(cell.center() - QPoint(cell.width() / 4, 0))), QStringLiteral("3,1"));
        // The caret's reported place is the cell of its position.
        view.Caret()->SetDocCaret(CTextPoint(3, 1));
        IScroller *scroller = view.edit->GetPositioning()->GetScroller();
        QCOMPARE(scroller->GetCaretPos(), cell.topLeft());
        // The two conversions must undo each other exactly, with no pixel lost on the way.
        QCOMPARE(scroller->TextToWidget(scroller->WidgetToText(QPoint(40, 30))), QPoint(40, 30));
    }
};

TESSEL_TEST_APP_MAIN(TestViewEdit)
#include "tst_viewedit.moc"
