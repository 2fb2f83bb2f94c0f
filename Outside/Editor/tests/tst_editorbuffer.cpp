// Editor buffers: text, line ends, edit signals and their order, modification state,
// views and clones of one text, colours painted over ranges, many documents read and
// painted through the one shared reader until they are shown or edited.

#include "App/tests/TestApp.h"
#include "Interface/IEditor.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/EditorBuffer.h"
#include "Outside/Editor/EditorIndicators.h"
#include "Outside/Editor/tests/EditorTestKit.h"
#include "Outside/Editor/tests/TestWnd.h"

#include <Qsci/qsciscintilla.h>

#include <QtTest>

using namespace TE::Editor;
using TE::CTextPoint;

// Checks the editor's text buffers from outside: text, positions, signals, colours and undo are
// compared with expected values after each edit. A test builds its buffers from one shared
// CEditor, acts on them directly, through their colouring object or through a view, and reads the
// result back; a slot ending in _data feeds rows to the slot it is named after. SLog turns signals
// into strings, so that their order and contents compare as one list. PaintedRuns and HasEngine
// look beneath the interface, at how colours are stored and whether a document has an engine.
// Points are column first, then line, both from zero, with columns in UTF-16 units.
Q_DECLARE_METATYPE(TE::CTextPoint)
Q_DECLARE_METATYPE(std::wstring)

class TestEditorBuffer : public QObject
{
    Q_OBJECT

private:
    // The buffers of every test come from this one editor. They are locals of the test functions,
    // so they are destroyed before it.
    CEditor m_editor;

    // The raw pointer goes straight into a BufferPtr, which frees the buffer when the test
    // returns, also when a failed QCOMPARE returns early. Tests that need exact wide text call
    // CreateBuffer themselves instead of going through QString.
    BufferPtr Make(const QString &text) { return BufferPtr(m_editor.CreateBuffer(W(text))); }

    // The painted runs of the colour indicators over the whole text.
    static int PaintedRuns(IEditorBuffer &buffer)
    {
        // The static_cast checks nothing, so the buffer passed in must really be a CEditorBuffer,
        // as those made by CEditor are.
        QsciScintilla *engine = static_cast<CEditorBuffer &>(buffer).GetEngine();
        // Scintilla counts in bytes of its own encoding, not in the columns used elsewhere here.
        // The loop below only hands such positions back to Scintilla, so nothing is converted.
        const long length = engine->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        int painted = 0;
        // Each indicator is walked by itself, so a stretch carrying both a background and a style
        // run counts twice. Neighbouring runs of different values count apart as well.
        for (int indicator : {Indicator::TextColor, Indicator::BackColor, Indicator::Style}) {
            for (long pos = 0; pos < length;) {
                // The walk also stops at the unpainted gaps between runs; their value is 0 and
                // they are not counted. A background over the first 9 of 15 characters gives the
                // stretches 0-9 and 9-15, of which one counts.
                if (engine->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, pos))
                    ++painted;
                const long end
                    = engine->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, pos);
                // An end that is not past pos would ask about the same place for ever; jumping to
                // the length ends the loop instead.
                pos = end > pos ? end : length;
            }
        }
        return painted;
    }

    // Logs the buffer's edit signals, with the text as each handler saw it.
    struct SLog
    {
        // The handlers hold this and a reference to the buffer, so a log must stay where it was
        // made and the buffer must outlive it. Tests declare the log after the buffer for that
        // reason.
        explicit SLog(IEditorBuffer &buffer)
        {
            // Joining with a bar makes line breaks visible in the expected strings. The handlers
            // copy this lambda because the local one is gone when the constructor returns.
            auto text = [&buffer]() { return Q(buffer.GetText(L"|")); };
            connections.emplace_back(buffer.sigStyleChanging.connect([this]() { entries << "style"; }));
            connections.emplace_back(buffer.sigTextRemoving.connect(
                [this, text](const CTextIterator &start, const CTextIterator &end) {
                    // The text is read inside the handler, so the entry shows whether the signal
                    // came before or after the characters went away.
                    entries << QStringLiteral("removing %1-%2 [%3]").arg(PointText(start.GetPos()), PointText(end.GetPos()), text());
                }));
            // The same edit announced as a start and a length. A line break counts as one and a
            // surrogate pair as two.
            connections.emplace_back(buffer.sigTextRemovingCount.connect([this](const CTextIterator &start, int count) {
                entries << QStringLiteral("removing %1 +%2").arg(PointText(start.GetPos())).arg(count);
            }));
            connections.emplace_back(buffer.sigTextInserted.connect(
                [this, text](const CTextIterator &start, const CTextIterator &end) {
                    entries << QStringLiteral("inserted %1-%2 [%3]").arg(PointText(start.GetPos()), PointText(end.GetPos()), text());
                }));
            connections.emplace_back(buffer.sigTextInsertedCount.connect([this](const CTextIterator &start, int count) {
                entries << QStringLiteral("inserted %1 +%2").arg(PointText(start.GetPos())).arg(count);
            }));
            connections.emplace_back(buffer.sigChanged.connect([this](IDocBuffer::IChangeContext *context) {
                // Removed and inserted lengths are both written, so a plain insertion reads as -0
                // and a plain removal as +0.
                entries << QStringLiteral("changed %1 -%2 +%3")
                               .arg(PointText(context->GetStart()))
                               .arg(context->GetRemovedLength())
                               .arg(context->GetInsertedLength());
            }));
            connections.emplace_back(buffer.sigTextChanged.connect([this]() { entries << "text"; }));
            connections.emplace_back(buffer.sigReset.connect([this]() { entries << "reset"; }));
        }
        QStringList entries;
        // Declared after entries and therefore destroyed first: the handlers are disconnected
        // before the list they write to goes away.
        std::vector<boost::signals2::scoped_connection> connections;
    };

private slots:
    void joinsLinesWithSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lf to crlf") << "a\nb" << "\r\n" << "a\r\nb";
        QTest::newRow("lf kept") << "a\nb" << "\n" << "a\nb";
        // A CR LF pair is one line end and a lone CR is another, so this text has three lines and
        // gets two separators.
        QTest::newRow("crlf read as lines") << "a\r\nb\rc" << "\n" << "a\nb\nc";
        // A line end at the close of the text opens an empty last line, which is why a separator
        // follows the "a" and nothing follows the separator.
        QTest::newRow("empty last line") << "a\n" << "\r\n" << "a\r\n";
        QTest::newRow("empty text") << "" << "\r\n" << "";
        // The four UTF-8 bytes are one character outside the basic plane, held as a surrogate pair
        // in UTF-16. Both halves must come through together, right before a line end.
        QTest::newRow("supplementary kept") << QString::fromUtf8("x\xF0\x9F\x98\x80\ny") << "\r\n"
                                            << QString::fromUtf8("x\xF0\x9F\x98\x80\r\ny");
    }

    void joinsLinesWithSeparator()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        BufferPtr buffer = Make(text);
        QCOMPARE(Q(buffer->GetText(W(separator))), expected);
    }

    void everyCharacterGoesIn_data()
    {
        // Test data travels in a QVariant, which is why std::wstring is declared as a metatype at
        // the top. A wstring column can carry NULs inside the text.
        QTest::addColumn<std::wstring>("text");
        QTest::addColumn<int>("lines");
        // The length is given because the literal would otherwise end at its first NUL. Nine takes
        // in the literal's own terminator, so this text ends in two NULs.
        QTest::newRow("NUL inside") << std::wstring(L"ab\0cd\nx\0", 9) << 2;
        QTest::newRow("NUL first and last") << std::wstring(L"\0a\0", 3) << 1;
        QTest::newRow("only NULs") << std::wstring(4, L'\0') << 1;
        QTest::newRow("leading U+FEFF") << std::wstring(L"\uFEFFabc\n") << 2;
        QTest::newRow("supplementary after NUL") << std::wstring(L"\0\U0001F600") << 1;
    }

    // A C string would end the text at its first NUL, and QString's conversion from
    // wide text drops a leading U+FEFF: the buffer keeps both.
    void everyCharacterGoesIn()
    {
        QFETCH(std::wstring, text);
        QFETCH(int, lines);
        // The text goes in by three routes, since each could lose characters on its own: SetText
        // on an empty buffer, CreateBuffer, and InsertText between two brackets.
        BufferPtr created = Make(QString());
        created->SetText(text);
        QCOMPARE(created->GetText(L"\n"), text);
        QCOMPARE(created->GetLinesCount(), lines);
        BufferPtr made(m_editor.CreateBuffer(text));
        QCOMPARE(made->GetText(L"\n"), text);
        BufferPtr inserted = Make(QStringLiteral("[]"));
        inserted->InsertText(CTextPoint(1, 0), text);
        QCOMPARE(inserted->GetText(L"\n"), L"[" + text + L"]");
        // The "x" stands for the opening bracket and keeps a U+FEFF from coming first, where the
        // conversion would drop it; the 1 added is the closing bracket. QString counts UTF-16
        // units as the buffer does, whatever the width of wchar_t. For the row "NUL inside" this
        // gives 10 + 1 = 11.
        QCOMPARE(inserted->GetTextLength(), int(QString::fromStdWString(L"x" + text).size()) + 1);
    }

    // A text whose line ends differ gives each line its own back, through edits; lines
    // made since take the line end asked for.
    void mixedLineEndsAreKept()
    {
        // All three kinds of line end occur, and CR LF twice, so an end given to the wrong line
        // shows in the comparisons below.
        BufferPtr buffer(m_editor.CreateBuffer(L"one\r\ntwo\nthree\rfour\r\nfive"));
        QCOMPARE(buffer->GetLinesCount(), 5);
        QCOMPARE(buffer->GetTextWithLineEnds(L"\r\n"), std::wstring(L"one\r\ntwo\nthree\rfour\r\nfive"));
        // Inside a line.
        buffer->InsertText(CTextPoint(0, 1), L"2:");
        // From here the bar is the line end asked for. It appears only behind lines that have no
        // end of their own, so the expected strings show which ends were kept.
        QCOMPARE(buffer->GetTextWithLineEnds(L"|"), std::wstring(L"one\r\n2:two\nthree\rfour\r\nfive"));
        // Whole lines before a line: theirs are new, the line keeps its own.
        buffer->InsertText(CTextPoint(0, 2), L"a\nb\n");
        // The point 0,2 is the start of "three", so "a" and "b" are the new lines and take the
        // bar, while "three" still ends in CR.
        QCOMPARE(buffer->GetTextWithLineEnds(L"|"), std::wstring(L"one\r\n2:two\na|b|three\rfour\r\nfive"));
        // A line split: its own end goes with its second part.
        buffer->InsertText(CTextPoint(2, 1), L"\n");
        // "2:two" had LF. After the split "2:" takes the bar and "two" carries the LF on.
        QCOMPARE(buffer->GetTextWithLineEnds(L"|"), std::wstring(L"one\r\n2:|two\na|b|three\rfour\r\nfive"));
        // Lines joined: the joined line ends as the last of them did.
        buffer->RemoveText(CTextPoint(3, 0), CTextPoint(1, 2));
        // The range runs from the end of "one" to behind the "t" of "two", so three lines become
        // "onewo". Its LF comes from "two"; the CR LF of "one" is gone with the removed text.
        QCOMPARE(buffer->GetTextWithLineEnds(L"|"), std::wstring(L"onewo\na|b|three\rfour\r\nfive"));
        buffer->RemoveText(CTextPoint(0, 1), CTextPoint(0, 4));
        QCOMPARE(buffer->GetTextWithLineEnds(L"|"), std::wstring(L"onewo\nfour\r\nfive"));
        // The plain text knows one separator only.
        QCOMPARE(buffer->GetText(L"\n"), std::wstring(L"onewo\nfour\nfive"));
        // A new text brings its own line ends.
        buffer->SetText(L"x\ry\r\n");
        QCOMPARE(buffer->GetTextWithLineEnds(L"\n"), std::wstring(L"x\ry\r\n"));
        // A text whose ends are alike keeps none of the last one's.
        buffer->SetText(L"p\r\nq\r\n");
        // Had a line end of the text set before survived, a CR or CR LF would stand here in place
        // of a bar.
        QCOMPARE(buffer->GetTextWithLineEnds(L"|"), std::wstring(L"p|q|"));
    }

    void alikeLineEndsTakeTheOneAskedFor()
    {
        BufferPtr buffer(m_editor.CreateBuffer(L"a\r\nb\r\n"));
        // The text came in with CR LF, yet LF is returned: when all ends are alike, the caller's
        // choice wins over what was read. Compare mixedLineEndsAreKept.
        QCOMPARE(buffer->GetTextWithLineEnds(L"\n"), std::wstring(L"a\nb\n"));
        QCOMPARE(buffer->GetTextWithLineEnds(L"\r\n"), std::wstring(L"a\r\nb\r\n"));
    }

    void readsRangesAndLines()
    {
        BufferPtr buffer = Make(QString::fromUtf8("ab\nc\xF0\x9F\x98\x80\n"));
        QCOMPARE(buffer->GetLinesCount(), 3);
        // "c" is one unit and the character after it two, which makes three.
        QCOMPARE(buffer->GetLineLength(1), 3);
        QCOMPARE(buffer->GetLineLength(2), 0);
        // Line lengths 2, 3 and 0 plus two line breaks of one unit each.
        QCOMPARE(buffer->GetTextLength(), 7);
        // The end is exclusive: 3,1 lies behind the surrogate pair, so the pair is taken whole.
        // The separator asked for replaces the line break inside the range too.
        QCOMPARE(Q(buffer->GetText(CTextPoint(1, 0), CTextPoint(3, 1), L"\r\n")),
                 QString::fromUtf8("b\r\nc\xF0\x9F\x98\x80"));
        // The iterators are passed with the later one first, and the text between them still comes
        // back in reading order.
        QCOMPARE(Q(buffer->GetText(buffer->CreateIterator(1, 1), buffer->CreateIterator(1, 0))),
                 QStringLiteral("b\nc"));
        QCOMPARE(buffer->ToOffset(CTextPoint(0, 2)), 7);
        QCOMPARE(PointText(buffer->FromOffset(4)), QStringLiteral("1,1"));
        // Between the halves of the pair is no position.
        QVERIFY(!buffer->IsValidPos(CTextPoint(2, 1)));
        // Using such a point is reported as a critical message that names the failed check, so
        // callers must have a valid position before they edit.
        QVERIFY(CriticalMessage([&]() { buffer->InsertText(CTextPoint(2, 1), L"x"); }).contains("IsValid"));
    }

    void editSignals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<CTextPoint>("from");
        // Only removals use this column; the insertion rows leave it at its default.
        QTest::addColumn<CTextPoint>("to");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QStringList>("expected");
        // The order is part of the contract: the style signal first, then the edit as a range, as
        // a count and as a change context, and the general text signal last. The insertion
        // handlers already see the new text.
        QTest::newRow("insert in a line")
            << "ab|cd" << true << CTextPoint(1, 0) << CTextPoint() << "X"
            << QStringList{"style", "inserted 1,0-2,0 [aXb|cd]", "inserted 1,0 +1", "changed 1,0 -0 +1", "text"};
        // Three characters go in at 2,0. The break moves the end to the next line, behind the "Y"
        // at 1,1, and counts as one in the length.
        QTest::newRow("insert a line break")
            << "ab|cd" << true << CTextPoint(2, 0) << CTextPoint() << "X\nY"
            << QStringList{"style", "inserted 2,0-1,1 [abX|Y|cd]", "inserted 2,0 +3", "changed 2,0 -0 +3", "text"};
        // The bracketed text is still whole, so listeners can read what is about to go. The range
        // covers "b", the break and "c", which makes the length 3.
        QTest::newRow("remove across lines: announced before")
            << "ab|cd" << false << CTextPoint(1, 0) << CTextPoint(1, 1) << ""
            << QStringList{"style", "removing 1,0-1,1 [ab|cd]", "removing 1,0 +3", "changed 1,0 -3 +0", "text"};
        QTest::newRow("remove a surrogate pair")
            << QString::fromUtf8("a\xF0\x9F\x98\x80z") << false << CTextPoint(1, 0) << CTextPoint(3, 0) << ""
            << QStringList{"style", QString::fromUtf8("removing 1,0-3,0 [a\xF0\x9F\x98\x80z]"), "removing 1,0 +2",
                           "changed 1,0 -2 +0", "text"};
    }

    void editSignals()
    {
        QFETCH(QString, text);
        QFETCH(bool, insert);
        QFETCH(CTextPoint, from);
        QFETCH(CTextPoint, to);
        QFETCH(QString, inserted);
        QFETCH(QStringList, expected);
        // The bar in the rows stands for a line break, as it does in the log. The log is attached
        // after the buffer is built, so creating it leaves no entries.
        BufferPtr buffer = Make(QString(text).replace('|', '\n'));
        SLog log(*buffer);
        if (insert)
            buffer->InsertText(from, W(inserted));
        else
            buffer->RemoveText(from, to);
        QCOMPARE(log.entries, expected);
    }

    void changeContextMovesPositions_data()
    {
        QTest::addColumn<CTextPoint>("position");
        QTest::addColumn<CTextPoint>("expected");
        // "abc|def": "XY|" goes in at 1,1 ("abc|dXY|ef"), then 1,0 .. 1,2 goes out ("af").
        QTest::newRow("before the edit") << CTextPoint(0, 0) << CTextPoint(0, 0);
        // The removal covers the insertion point, so the position ends at 1,0 whether the
        // insertion left it in place or pushed it behind the new text.
        QTest::newRow("at the insertion point") << CTextPoint(1, 1) << CTextPoint(1, 0);
        // The end of "def" first goes to 2,2, behind "ef". The removal then takes out all up to
        // the "f", which leaves the position at 2,0, the end of "af".
        QTest::newRow("after the edit") << CTextPoint(3, 1) << CTextPoint(2, 0);
    }

    void changeContextMovesPositions()
    {
        QFETCH(CTextPoint, position);
        QFETCH(CTextPoint, expected);
        BufferPtr buffer = Make("abc\ndef");
        // A position is a plain value holding a point and an offset. It does not follow the text
        // by itself; the handler has to pass it to Move for each change.
        SDocPosition pos = buffer->MakePosition(position);
        boost::signals2::scoped_connection moved = buffer->sigChanged.connect(
            [&pos](IDocBuffer::IChangeContext *context) { context->Move(pos); });
        buffer->InsertText(CTextPoint(1, 1), L"XY\n");
        buffer->RemoveText(CTextPoint(1, 0), CTextPoint(1, 2));
        QCOMPARE(Q(buffer->GetText()), QStringLiteral("af"));
        QCOMPARE(PointText(pos.GetPoint()), PointText(expected));
        // Move must keep the offset in step with the point, not only the point.
        QCOMPARE(pos.nOffset, buffer->ToOffset(expected));
    }

    void setTextResetsWithoutEditSignals()
    {
        BufferPtr buffer = Make("old");
        SLog log(*buffer);
        buffer->SetText(L"new\r\ntext");
        // Replacing the whole text sends no removing, inserted or changed signals. A listener that
        // keeps positions has to start afresh on reset.
        QCOMPARE(log.entries, (QStringList{"reset", "text"}));
        QCOMPARE(Q(buffer->GetText()), QStringLiteral("new\ntext"));
        CTestWnd wnd;
        EditPtr edit(buffer->CreateViewEdit(&wnd, nullptr));
        // The old text cannot be brought back with undo.
        QVERIFY(!edit->CanUndo());
    }

    void modifyTrackerFollowsSavePoint()
    {
        BufferPtr buffer = Make("abc");
        IModifyTracker *tracker = buffer->GetModifyTracker();
        QCOMPARE(tracker->IsModified(), 0);
        QList<int> states;
        boost::signals2::scoped_connection c = tracker->sigModified.connect([&](int modified) { states << modified; });
        buffer->InsertText(CTextPoint(3, 0), L"d");
        buffer->InsertText(CTextPoint(4, 0), L"e");
        QCOMPARE(tracker->IsModified(), 1);
        // Two edits give one signal, because it reports a change of state and the second insertion
        // found the buffer modified already.
        QCOMPARE(states, (QList<int>{1}));
        tracker->SetSaved();
        QCOMPARE(tracker->IsModified(), 0);
        QCOMPARE(states, (QList<int>{1, 0}));
        CTestWnd wnd;
        EditPtr edit(buffer->CreateViewEdit(&wnd, nullptr));
        edit->Undo();
        // Undo leaves the saved state behind, so the buffer counts as modified again although the
        // text went backwards. The view was made after both insertions and can still undo, so the
        // history belongs to the document.
        QCOMPARE(states, (QList<int>{1, 0, 1}));
        edit->Redo();
        // Redo arrives exactly at the save point, which clears the modified state without another
        // SetSaved.
        QCOMPARE(states, (QList<int>{1, 0, 1, 0}));
    }

    void viewsOfOneBufferShowOneText()
    {
        BufferPtr buffer = Make("shared");
        CTestWnd first;
        CTestWnd second;
        EditPtr a(buffer->CreateViewEdit(&first, nullptr));
        EditPtr b(buffer->CreateViewEdit(&second, nullptr));
        // Reads the text from the widget and not from the buffer, to see what each view really
        // displays.
        auto shown = [](IViewEdit *edit) { return static_cast<QsciScintilla *>(edit->GetEditWidget())->text(); };
        QCOMPARE(shown(b.get()), QStringLiteral("shared"));
        // The caret of a new view stands at the start with nothing selected, so this range is
        // empty and the insertion only adds "un" in front.
        CViewTextRange range = a->GetPositioning()->GetCaret()->GetSelection();
        a->InsertText(range, L"un", 0);
        QCOMPARE(shown(b.get()), QStringLiteral("unshared"));
        QCOMPARE(Q(buffer->GetText()), QStringLiteral("unshared"));
    }

    void cloneEditsMastersText()
    {
        BufferPtr master = Make("master");
        BufferPtr clone = Make("");
        clone->SetCloneMode(1);
        CTestDocument masterDocument(master.get());
        CTestDocument cloneDocument(clone.get());
        CTestFrame frame(&masterDocument);
        CTestView view(&cloneDocument, &frame);
        // The clone finds the master through the window of its first view.
        EditPtr edit(clone->CreateViewEdit(&view, nullptr));
        QCOMPARE(Q(clone->GetText()), QStringLiteral("master"));
        // Column 6 is the end of "master", so the typed letters go behind it.
        edit->GetPositioning()->GetCaret()->SetDocCaret(CTextPoint(6, 0));
        SLog masterLog(*master);
        QTest::keyClicks(edit->GetEditWidget(), "ed");
        QCOMPARE(Q(master->GetText()), QStringLiteral("mastered"));
        // The master has no view of its own and hears of what is typed in the clone's.
        QVERIFY(masterLog.entries.contains(QStringLiteral("inserted 7,0-8,0 [mastered]")));
        QStringList cloneLog;
        boost::signals2::scoped_connection c = clone->sigTextInserted.connect(
            [&](const CTextIterator &start, const CTextIterator &end) {
                cloneLog << PointText(start.GetPos()) + "-" + PointText(end.GetPos());
            });
        master->InsertText(CTextPoint(0, 0), L"re");
        QCOMPARE(Q(clone->GetText()), QStringLiteral("remastered"));
        // The clone tells its own listeners as the edit happens.
        QCOMPARE(cloneLog, QStringList{"0,0-2,0"});
        // One undo history for both.
        edit->Undo();
        // The last edit was "re", made through the master. Undo in the clone's view takes back
        // that one and leaves the typed letters.
        QCOMPARE(Q(master->GetText()), QStringLiteral("mastered"));
    }

    void colorsReadBackWhereWritten()
    {
        BufferPtr buffer = Make("abcdef\nxyz");
        IColouring *colouring = buffer->GetColouring();
        // The range is given as start column and line, then end column and line, with the end
        // exclusive: columns 1 and 2 are painted and column 3 reads back as none.
        colouring->SetColors(1, 0, 3, 0, 0xFF0000, 0x00FF00, 5);
        colouring->SetFontStyle(2, 0, 2, 1, FontBold | FontStrike);
        auto at = [&](int x, int y) { return buffer->GetCharData(x, y); };
        QCOMPARE(at(1, 0).m_nColor, 0xFF0000u);
        QCOMPARE(at(2, 0).m_nBkColor, 0x00FF00u);
        QCOMPARE(at(2, 0).m_nStyle, 5);
        QCOMPARE(at(3, 0).m_nColor, kNoColor);
        QCOMPARE(at(0, 0).m_nColor, kNoColor);
        QCOMPARE(at(2, 0).m_nFontStyle, FontBold | FontStrike);
        QCOMPARE(at(1, 1).m_nFontStyle, FontBold | FontStrike);
        QCOMPARE(at(2, 1).m_nFontStyle, 0);
        QCOMPARE(int(at(2, 0).m_ch), int('c'));

        // Marks move with their text.
        buffer->InsertText(CTextPoint(0, 0), L"__");
        // Two characters went in front, so the "b" painted at column 1 is now at column 3. Column
        // 1 holds an inserted character, which has no colour.
        QCOMPARE(at(3, 0).m_nColor, 0xFF0000u);
        QCOMPARE(at(1, 0).m_nColor, kNoColor);

        // Written through an iterator, read back through another.
        CTextIterator it = buffer->CreateIterator(0, 1);
        // This is a copy, so changing its fields paints nothing until it is assigned back through
        // the iterator.
        SDocCharData data = *it;
        data.m_nColor = 0x123456;
        data.m_nFontStyle = FontItalic;
        *it = data;
        QCOMPARE(buffer->CreateIterator(0, 1).GetChar().m_nColor, 0x123456u);
        QCOMPARE(buffer->CreateIterator(0, 1).GetChar().m_nFontStyle, int(FontItalic));
        // Assigning through an iterator paints one character and leaves its neighbour alone.
        QCOMPARE(buffer->CreateIterator(1, 1).GetChar().m_nColor, kNoColor);

        QList<int> resets;
        boost::signals2::scoped_connection c = buffer->sigStylesReset.connect([&]() { resets << 1; });
        colouring->Recolor(0, 0, 0, 1);
        QCOMPARE(at(3, 0).m_nColor, kNoColor);
        QCOMPARE(buffer->CreateIterator(0, 1).GetChar().m_nColor, 0x123456u);
        QCOMPARE(resets.size(), 1);
    }

    void paintKeepsFewRuns_data()
    {
        // Pieces of one line painted one after another, five numbers each: start and end
        // column, text and background colour, style; then the indicator runs the paint
        // takes (text colours are in the style bytes) and the style read back at column 3.
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("styleAt3");
        // Cast to an unsigned 32-bit value in the test, -1 becomes 0xFFFFFFFF and is passed where
        // other tests pass kNoColor.
        const int none = -1;
        const int red = 0xFF0000;
        QTest::newRow("neighbours alike")
            << QList<int>{0, 2, red, none, 2, 2, 3, red, none, 2, 3, 9, red, none, 2} << 0 << 2;
        QTest::newRow("the whole text") << QList<int>{0, 12, 0x00FF00, none, 1} << 0 << 1;
        QTest::newRow("no style") << QList<int>{0, 5, 0x00FF00, none, 0} << 0 << 0;
        // Text colours add no indicator runs, so a change of colour in the middle costs none
        // either.
        QTest::newRow("two colours")
            << QList<int>{0, 3, red, none, 2, 3, 9, 0x0000FF, none, 2} << 0 << 2;
        // A background is held in an indicator; one piece in one colour makes one run.
        QTest::newRow("background too") << QList<int>{0, 9, red, 0x00FFFF, 2} << 1 << 2;
        // 1000 does not fit into a byte, but together with a text colour it still needs no
        // indicator and must read back whole.
        QTest::newRow("large style") << QList<int>{0, 9, red, none, 1000} << 0 << 1000;
        // With no text colour to go with, the style number needs an indicator run of its own. The
        // row "colour taken off" gets there by a second paint that removes the red and keeps style
        // 4.
        QTest::newRow("style without colour") << QList<int>{0, 9, none, none, 3} << 1 << 3;
        QTest::newRow("repainted smaller")
            << QList<int>{0, 9, red, none, 1000, 0, 9, red, none, 7} << 0 << 7;
        QTest::newRow("colour taken off")
            << QList<int>{0, 9, red, none, 4, 0, 9, none, none, 4} << 1 << 4;
    }

    void paintKeepsFewRuns()
    {
        QFETCH(QList<int>, pieces);
        QFETCH(int, runs);
        QFETCH(int, styleAt3);
        BufferPtr buffer = Make("abcdefghijkl\nmn");
        IColouring *colouring = buffer->GetColouring();
        // The list is flat, five numbers to a piece; i + 4 must be inside it, so an incomplete
        // last piece would be left out.
        for (int i = 0; i + 4 < pieces.size(); i += 5)
            colouring->SetColors(pieces[i],
                                 0,
                                 pieces[i + 1],
                                 0,
                                 std::uint32_t(pieces[i + 2]),
                                 std::uint32_t(pieces[i + 3]),
                                 pieces[i + 4]);

        QCOMPARE(PaintedRuns(*buffer), runs);

        // Every character reads back what was painted over it last.
        for (int column = 0; column < 13; ++column) {
            // Starts with the values of an unpainted character, which stay for columns outside all
            // pieces. Column 12 is the line break behind the twelve letters.
            SDocCharData expected;
            for (int i = 0; i + 4 < pieces.size(); i += 5) {
                // No break out of the loop here: a later piece overwrites an earlier one, just as
                // the later paint does in the buffer.
                if (pieces[i] <= column && column < pieces[i + 1]) {
                    expected.m_nColor = std::uint32_t(pieces[i + 2]);
                    expected.m_nBkColor = std::uint32_t(pieces[i + 3]);
                    expected.m_nStyle = pieces[i + 4];
                }
            }
            const SDocCharData got = buffer->GetCharData(column, 0);
            QCOMPARE(got.m_nColor, expected.m_nColor);
            QCOMPARE(got.m_nBkColor, expected.m_nBkColor);
            QCOMPARE(got.m_nStyle, expected.m_nStyle);
        }
        QCOMPARE(buffer->GetCharData(3, 0).m_nStyle, styleAt3);

        // The marks move with their text, the style with them.
        buffer->InsertText(CTextPoint(0, 0), L"__");
        // The two inserted characters move the old column 3 to column 5. They stand at the start
        // of the text and take no style themselves.
        QCOMPARE(buffer->GetCharData(5, 0).m_nStyle, styleAt3);
        QCOMPARE(buffer->GetCharData(1, 0).m_nStyle, 0);
    }

    void manyColoursReadBack_data()
    {
        QTest::addColumn<int>("colours");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("runs");
        QTest::newRow("all in slots") << 30 << 2 << 0;
        // Thirty colours found slots in the row above, so ten of these forty go into indicators.
        // All ten differ, so neighbours cannot merge and each is a run.
        QTest::newRow("slots taken, small style") << 40 << 2 << 10;
        // The same ten colour runs, and one more: the large style number of those ten columns
        // needs an indicator, and being alike it forms a single run.
        QTest::newRow("slots taken, large style") << 40 << 500 << 11;
    }

    void manyColoursReadBack()
    {
        QFETCH(int, colours);
        QFETCH(int, style);
        QFETCH(int, runs);
        BufferPtr buffer = Make(QString(colours, QLatin1Char('x')) + "\nend");
        IColouring *colouring = buffer->GetColouring();
        // Set before the colours on purpose: painting a colour over a character must leave its
        // font flags alone.
        colouring->SetFontStyle(0, 0, colours, 0, FontBold);
        // Each index gives a different colour that is not zero, and all forty fit into 24 bits.
        auto colourOf = [](int i) { return std::uint32_t(0x010203 * (i + 1)); };
        for (int i = 0; i < colours; ++i)
            colouring->SetColors(i, 0, i + 1, 0, colourOf(i), kNoColor, style);
        // Sets the flags, does not add to them: column 1 reads back as italic only, no longer
        // bold.
        colouring->SetFontStyle(1, 0, 2, 0, FontItalic);
        QCOMPARE(PaintedRuns(*buffer), runs);
        for (int i = 0; i < colours; ++i) {
            const SDocCharData data = buffer->GetCharData(i, 0);
            QCOMPARE(data.m_nColor, colourOf(i));
            QCOMPARE(data.m_nStyle, style);
            QCOMPARE(data.m_nFontStyle, i == 1 ? int(FontItalic) : int(FontBold));
        }
        QCOMPARE(buffer->GetCharData(0, 1).m_nColor, kNoColor);

        // Taken off again, the colours read as none; the font flags stay.
        colouring->SetColors(0, 0, colours, 0, kNoColor, kNoColor, 0);
        // Covers both kinds of storage, since in the rows with forty colours the last ten were in
        // indicators.
        for (int i = 0; i < colours; ++i) {
            QCOMPARE(buffer->GetCharData(i, 0).m_nColor, kNoColor);
            QCOMPARE(buffer->GetCharData(i, 0).m_nStyle, 0);
            QCOMPARE(buffer->GetCharData(i, 0).m_nFontStyle,
                     i == 1 ? int(FontItalic) : int(FontBold));
        }
    }

    void insertedTextTakesColourBefore_data()
    {
        // Where text comes in, and whether the colours are in indicators because the
        // document's slots are all taken.
        QTest::addColumn<CTextPoint>("at");
        QTest::addColumn<bool>("slotsTaken");
        QTest::addColumn<std::uint32_t>("color");
        QTest::addColumn<int>("style");
        const std::uint32_t red = 0xFF0000;
        const std::uint32_t blue = 0x0000FF;
        for (bool taken : {false, true}) {
            const QByteArray kind = taken ? " (indicators)" : " (slots)";
            // The expected results are the same for both kinds of storage, so which one a colour
            // landed in must not be noticeable to someone typing.
            QTest::newRow("inside a painted word" + kind) << CTextPoint(1, 0) << taken << red << 2;
            // Text at the end of a painted word stays plain when plain text follows; otherwise
            // colour would run on behind the word.
            QTest::newRow("after it, before plain text" + kind)
                << CTextPoint(3, 0) << taken << kNoColor << 0;
            // With paint on both sides the new text goes with the word before it, the blue one,
            // not with the red one after it.
            QTest::newRow("between two painted words" + kind)
                << CTextPoint(3, 1) << taken << blue << 5;
            QTest::newRow("at the text's start" + kind)
                << CTextPoint(0, 0) << taken << kNoColor << 0;
            QTest::newRow("inside plain text" + kind) << CTextPoint(6, 0) << taken << kNoColor << 0;
            // The character before this place is the line break, which is unpainted, so the new
            // text stays plain although a painted word follows.
            QTest::newRow("before a painted word" + kind)
                << CTextPoint(0, 1) << taken << kNoColor << 0;
            QTest::newRow("at the text's end" + kind) << CTextPoint(7, 1) << taken << kNoColor << 0;
        }
    }

    void insertedTextTakesColourBefore()
    {
        QFETCH(CTextPoint, at);
        QFETCH(bool, slotsTaken);
        QFETCH(std::uint32_t, color);
        QFETCH(int, style);
        BufferPtr buffer = Make("abc def\nxyz abc");
        IColouring *colouring = buffer->GetColouring();
        // The filler colours all go onto one character of "def" and are cleared again, so the text
        // the rows look at starts out plain in either case.
        if (slotsTaken) {
            for (int i = 0; i < 30; ++i)
                colouring->SetColors(5, 0, 6, 0, std::uint32_t(0x100 + i), kNoColor, 0);
            colouring->Recolor(5, 0, 6, 0);
        }
        colouring->SetColors(0, 0, 3, 0, 0xFF0000, kNoColor, 2);
        colouring->SetColors(0, 1, 3, 1, 0x0000FF, kNoColor, 5);
        colouring->SetColors(3, 1, 7, 1, 0xFF0000, kNoColor, 2);
        // Bold covers the same word as the first colour, so the row that inserts inside that word
        // can tell colour and font flags apart.
        colouring->SetFontStyle(0, 0, 3, 0, FontBold);
        buffer->InsertText(at, L"++");
        for (int i = 0; i < 2; ++i) {
            const SDocCharData data = buffer->GetCharData(at.x + i, at.y);
            QCOMPARE(data.m_nColor, color);
            QCOMPARE(data.m_nStyle, style);
            // Font flags are not taken over, not even in the middle of the bold word where the
            // colour is.
            QCOMPARE(data.m_nFontStyle, 0);
        }
        // The painted text keeps its marks.
        const int shift = at.y == 0 && at.x <= 1 ? 2 : 0;
        // Column 2 is the "c" of the bold word. It moves by two only when the text went in before
        // it on the same line, at columns 0 or 1.
        QCOMPARE(buffer->GetCharData(2 + shift, 0).m_nColor, 0xFF0000u);
        QCOMPARE(buffer->GetCharData(2 + shift, 0).m_nFontStyle, int(FontBold));
    }

    void slotsFreeWithTheColours_data()
    {
        QTest::addColumn<bool>("newText");
        QTest::newRow("all colours cleared") << false;
        QTest::newRow("text replaced") << true;
    }

    void slotsFreeWithTheColours()
    {
        QFETCH(bool, newText);
        BufferPtr buffer = Make("abcdef");
        IColouring *colouring = buffer->GetColouring();
        for (int i = 0; i < 30; ++i)
            colouring->SetColors(0, 0, 6, 0, std::uint32_t(0x100 + i), kNoColor, 0);
        // Both ways of losing all colours must release the slots along with them.
        if (newText)
            buffer->SetText(L"uvwxyz");
        else
            colouring->ClearAll();
        QCOMPARE(buffer->GetCharData(1, 0).m_nColor, kNoColor);
        colouring->SetColors(0, 0, 3, 0, 0xABCDEF, kNoColor, 2);
        // No run means the new colour found a slot. Had the thirty old colours kept theirs, it
        // would have gone to an indicator.
        QCOMPARE(PaintedRuns(*buffer), 0);
        QCOMPARE(buffer->GetCharData(1, 0).m_nColor, 0xABCDEFu);
        QCOMPARE(buffer->GetCharData(4, 0).m_nColor, kNoColor);
    }

    void slotsNoLongerUsedAreTakenAgain()
    {
        // A new colour scheme paints the text over: the old colours' slots go to new ones.
        BufferPtr buffer = Make(QString(30, QLatin1Char('x')));
        IColouring *colouring = buffer->GetColouring();
        // One colour to a character, so all thirty are in use at once and no slot is left over.
        for (int i = 0; i < 30; ++i)
            colouring->SetColors(i, 0, i + 1, 0, std::uint32_t(0x100 + i), kNoColor, 0);
        colouring->SetColors(0, 0, 30, 0, 0x00AA00, kNoColor, 1);
        QCOMPARE(buffer->GetCharData(5, 0).m_nColor, 0x00AA00u);
        // By now no character shows one of the thirty old colours, so this one must find a slot,
        // which the count of zero runs confirms.
        colouring->SetColors(0, 0, 30, 0, 0x0000BB, kNoColor, 3);
        QCOMPARE(PaintedRuns(*buffer), 0);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(buffer->GetCharData(i, 0).m_nColor, 0x0000BBu);
            QCOMPARE(buffer->GetCharData(i, 0).m_nStyle, 3);
        }
        // The other freed slots take new colours too.
        for (int i = 0; i < 29; ++i)
            colouring->SetColors(i, 0, i + 1, 0, std::uint32_t(0x200 + i), kNoColor, 0);
        // 29 new colours and the one left on the last character make thirty, exactly as many as
        // there are slots.
        QCOMPARE(PaintedRuns(*buffer), 0);
        QCOMPARE(buffer->GetCharData(7, 0).m_nColor, 0x207u);
        QCOMPARE(buffer->GetCharData(29, 0).m_nColor, 0x0000BBu);
    }

    void cloneReadsMastersColours()
    {
        BufferPtr master = Make("painted");
        master->GetColouring()->SetColors(0, 0, 3, 0, 0x112233, kNoColor, 2);
        BufferPtr clone = Make("");
        // Sets the master directly, with no view or window involved, unlike cloneEditsMastersText.
        clone->SetMaster(master.get());
        QCOMPARE(clone->GetCharData(1, 0).m_nColor, 0x112233u);
        QCOMPARE(clone->GetCharData(1, 0).m_nStyle, 2);
        clone->GetColouring()->SetColors(3, 0, 5, 0, 0x445566, kNoColor, 0);
        // Painting through the clone lands in the master, since both work on one text. Column 5 is
        // the exclusive end of the range and stays plain.
        QCOMPARE(master->GetCharData(4, 0).m_nColor, 0x445566u);
        QCOMPARE(master->GetCharData(5, 0).m_nColor, kNoColor);
    }

    void lineRecordsFollowTheirLines()
    {
        BufferPtr buffer = Make("one\ntwo\nthree");
        CDocLineIterator line = buffer->GetFirstLine() + 1;
        (*line).Info().m_sInitialText = L"two";
        (*line).Info().m_nChangeFlag2 = 1;
        (*buffer->GetFirstLine()).Info().m_sInitialText = L"one";
        // Whole lines inserted before a line push its record down.
        buffer->InsertText(CTextPoint(0, 0), L"zero\n");
        QCOMPARE(Q(buffer->GetLine(1).GetInfo().m_sInitialText), QStringLiteral("one"));
        QCOMPARE(Q(buffer->GetLine(2).GetInfo().m_sInitialText), QStringLiteral("two"));
        QCOMPARE(buffer->GetLine(2).GetInfo().m_nChangeFlag2, 1);
        QVERIFY(buffer->GetLine(0).GetInfo().m_sInitialText.empty());
        // Whole lines removed take their records with them.
        buffer->RemoveText(CTextPoint(0, 1), CTextPoint(0, 2));
        QCOMPARE(Q(buffer->GetLine(1).GetInfo().m_sInitialText), QStringLiteral("two"));
        QCOMPARE(Q((*(buffer->GetFirstLine() + 1)).GetText()), QStringLiteral("two"));
        // Lines joined inside keep the first line's record.
        buffer->RemoveText(CTextPoint(2, 1), CTextPoint(1, 2));
        QCOMPARE(Q(buffer->GetText(L"|")), QStringLiteral("zero|twhree"));
        // The line now reads "twhree" while its record still says "two": editing a line does not
        // update the initial text, and the record of "three" is dropped.
        QCOMPARE(Q(buffer->GetLine(1).GetInfo().m_sInitialText), QStringLiteral("two"));
        QCOMPARE(buffer->GetLinesCount(), 2);
    }

    // Needs a CEditorBuffer, like PaintedRuns. Showing or editing a buffer gives it an engine, so
    // a test expecting false must do neither beforehand.
    static bool HasEngine(IEditorBuffer &buffer)
    {
        return static_cast<CEditorBuffer &>(buffer).GetSciDocument().HasOwnEngine();
    }

    // Documents read and painted in turns each keep their own text and colours; none
    // makes an engine of its own until it is shown or edited.
    void documentsReadInTurnsKeepTheirOwn()
    {
        // Chosen to differ in what could leak from one document to the next: mixed and alike line
        // ends, a NUL, an empty text, a leading U+FEFF and a surrogate pair.
        const std::vector<std::wstring> texts{L"plain\ntext",
                                              L"caf\u00e9 \U0001F600\r\nzwei",
                                              std::wstring(L"nul\0inside", 10),
                                              std::wstring(),
                                              L"\uFEFFlead\rcr\n"};
        // The same texts as GetText returns them when asked for LF: CR LF and CR have become LF,
        // and all else is unchanged.
        const std::vector<std::wstring> stored{L"plain\ntext",
                                               L"caf\u00e9 \U0001F600\nzwei",
                                               std::wstring(L"nul\0inside", 10),
                                               std::wstring(),
                                               L"\uFEFFlead\ncr\n"};
        std::vector<BufferPtr> buffers;
        for (const std::wstring &text : texts)
            buffers.emplace_back(m_editor.CreateBuffer(text));
        // The second round comes back to each document after all the others had their turn, so
        // text and colours must survive being left and visited again.
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < buffers.size(); ++i) {
                IEditorBuffer &buffer = *buffers[i];
                // The empty text has no first character to paint.
                if (buffer.GetLineLength(0) > 0)
                    buffer.GetColouring()->SetColors(
                        0, 0, 1, 0, 0x100 + unsigned(i), kNoColor, int(i));
            }
        }
        for (size_t i = 0; i < buffers.size(); ++i) {
            IEditorBuffer &buffer = *buffers[i];
            QCOMPARE(buffer.GetText(L"\n"), stored[i]);
            if (buffer.GetLineLength(0) > 0) {
                // Colour and style both depend on the index, so paint that ended up in another
                // document would not match.
                QCOMPARE(buffer.GetCharData(0, 0).m_nColor, 0x100 + unsigned(i));
                QCOMPARE(buffer.GetCharData(0, 0).m_nStyle, int(i));
                QCOMPARE(buffer.GetCharData(1, 0).m_nColor, kNoColor);
            }
            // Painting is not an edit: it neither marks the document as modified nor gives it an
            // engine.
            QCOMPARE(buffer.GetModifyTracker()->IsModified(), 0);
            QVERIFY(!HasEngine(buffer));
        }
        QCOMPARE(buffers[1]->GetLineText(0), std::wstring(L"caf\u00e9 \U0001F600"));
        QCOMPARE(buffers[1]->GetLinesCount(), 2);
        QCOMPARE(buffers[2]->GetLineLength(0), 10);
        // This text mixes CR and LF, so its own line ends come back although LF was asked for.
        QCOMPARE(buffers[4]->GetTextWithLineEnds(L"\n"), texts[4]);

        // Shown: the view shows the text and the colours painted before.
        CTestWnd wnd;
        EditPtr edit(buffers[1]->CreateViewEdit(&wnd, nullptr));
        QVERIFY(HasEngine(*buffers[1]));
        QCOMPARE(static_cast<QsciScintilla *>(edit->GetEditWidget())->text(),
                 QStringLiteral("caf\u00e9 \U0001F600\nzwei"));
        QCOMPARE(buffers[1]->GetCharData(0, 0).m_nColor, 0x101u);
        // Moving the text into the new engine must leave no undo step; otherwise the first undo
        // would empty the document.
        QVERIFY(!edit->CanUndo());
        SLog log(*buffers[1]);
        edit->GetPositioning()->GetCaret()->SetDocCaret(CTextPoint(0, 1));
        QTest::keyClicks(edit->GetEditWidget(), "x");
        QCOMPARE(Q(buffers[1]->GetText(L"|")), QStringLiteral("caf\u00e9 \U0001F600|xzwei"));
        QVERIFY(
            log.entries.contains(QStringLiteral("inserted 0,1-1,1 [caf\u00e9 \U0001F600|xzwei]")));
        QCOMPARE(buffers[1]->GetModifyTracker()->IsModified(), 1);
        // The others are as they were, and still have no engine.
        QCOMPARE(Q(buffers[0]->GetText(L"|")), QStringLiteral("plain|text"));
        QCOMPARE(buffers[0]->GetCharData(0, 0).m_nColor, 0x100u);
        QVERIFY(!HasEngine(*buffers[0]));

        // Edited through the buffer: an engine of its own, the edit signals as always.
        SLog edited(*buffers[0]);
        buffers[0]->InsertText(CTextPoint(5, 0), L"!");
        QVERIFY(HasEngine(*buffers[0]));
        // The engine is made in the course of this edit, yet the log starts with the style signal,
        // so making it sends nothing of its own to the listeners.
        QCOMPARE(edited.entries.first(), QStringLiteral("style"));
        QVERIFY(edited.entries.contains(QStringLiteral("inserted 5,0-6,0 [plain!|text]")));
        QCOMPARE(buffers[0]->GetCharData(0, 0).m_nColor, 0x100u);
        QCOMPARE(buffers[0]->GetModifyTracker()->IsModified(), 1);
    }

    // Read in turns with others so often that moving the reader costs more than an
    // engine, documents get engines of their own and behave as before; the last one left
    // keeps the reader.
    void documentsReadInTurnsOftenGetEnginesOfTheirOwn()
    {
        BufferPtr first = Make("first\ntext");
        BufferPtr second = Make("second\ntext");
        BufferPtr third = Make("third\ntext");
        second->GetColouring()->SetColors(0, 0, 3, 0, 0x123456, kNoColor, 0);
        // Each round reads the three documents one after another, so the reader has to move for
        // every one that still depends on it. The loop runs one round more than kReaderMoves, to
        // get past the point where an engine is the cheaper choice.
        for (int i = 0; i <= CSciDocument::kReaderMoves; ++i) {
            QCOMPARE(first->GetLineText(i % 2), std::wstring(i % 2 ? L"text" : L"first"));
            QCOMPARE(second->GetLineLength(i % 2), i % 2 ? 4 : 6);
            QCOMPARE(third->GetLineText(i % 2), std::wstring(i % 2 ? L"text" : L"third"));
        }
        QVERIFY(HasEngine(*first));
        QVERIFY(HasEngine(*second));
        // Once the other two have engines, nobody else here needs the reader, so it no longer
        // moves away from the third document.
        QVERIFY(!HasEngine(*third));
        // Painted while the document still used the reader; the colour must go along into its own
        // engine.
        QCOMPARE(second->GetCharData(2, 0).m_nColor, 0x123456u);
        SLog log(*first);
        first->InsertText(CTextPoint(0, 0), L"the ");
        QVERIFY(log.entries.contains(QStringLiteral("inserted 0,0-4,0 [the first|text]")));
        QCOMPARE(first->GetModifyTracker()->IsModified(), 1);
        QList<int> states;
        boost::signals2::scoped_connection c = second->GetModifyTracker()->sigModified.connect(
            [&](int modified) { states << modified; });
        second->GetModifyTracker()->SetSaved();
        // SetSaved sends its signal even though the document was not modified, also after the
        // change to an engine.
        QCOMPARE(states, QList<int>{0});
    }

    // Handlers of one document's edit read and paint others that have no engine; every
    // document ends as it should.
    void handlersReadOtherDocumentsDuringAnEdit()
    {
        BufferPtr edited = Make("edited text");
        BufferPtr first = Make("first\nother");
        BufferPtr second = Make("second");
        QStringList seen;
        // Reads and also paints the other two, so the shared reader is moved about in the middle
        // of the edit that is being announced.
        auto readOthers = [&]() {
            seen << Q(first->GetText(L"|")) + "/" + Q(second->GetText(L"|"));
            first->GetColouring()->SetColors(0, 1, 2, 1, 0xABCDEF, kNoColor, 1);
            second->GetColouring()->SetFontStyle(0, 0, 3, 0, FontBold);
        };
        // The connections are declared after the buffers and the list, so they are cut before
        // anything the handler uses is destroyed.
        boost::signals2::scoped_connection a = edited->sigStyleChanging.connect(readOthers);
        boost::signals2::scoped_connection b = edited->sigTextRemoving.connect(
            [&](const CTextIterator &, const CTextIterator &) { readOthers(); });
        boost::signals2::scoped_connection c = edited->sigTextChanged.connect(readOthers);
        // The reader is on the edited document when its engine is made.
        QCOMPARE(edited->GetLineLength(0), 11);
        edited->RemoveText(CTextPoint(0, 0), CTextPoint(7, 0));
        edited->InsertText(CTextPoint(0, 0), L"new ");
        CTestWnd wnd;
        EditPtr edit(edited->CreateViewEdit(&wnd, nullptr));
        edit->GetPositioning()->GetCaret()->SetDocCaret(CTextPoint(8, 0));
        QTest::keyClicks(edit->GetEditWidget(), "s");
        QCOMPARE(Q(edited->GetText()), QStringLiteral("new texts"));
        // The removal calls the handler three times, by the style, removing and text signals. The
        // insertion and the typed "s" call it twice each, as neither removes anything: 3 + 2 + 2 =
        // 7. The undo comes after this check because it edits the text too.
        QCOMPARE(seen.size(), 7);
        // As a set, the seven readings shrink to one value, so each of them saw both other
        // documents whole.
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()),
                 QSet<QString>{QStringLiteral("first|other/second")});
        QCOMPARE(first->GetCharData(1, 1).m_nColor, 0xABCDEFu);
        QCOMPARE(first->GetCharData(0, 0).m_nColor, kNoColor);
        QCOMPARE(second->GetCharData(2, 0).m_nFontStyle, int(FontBold));
        edit->Undo();
        QCOMPARE(Q(edited->GetText()), QStringLiteral("new text"));
    }

    // A save without an edit tells the listeners as an edited buffer's save does.
    void savedWithoutAnEditTellsItsListeners()
    {
        BufferPtr buffer = Make("abc");
        IModifyTracker *tracker = buffer->GetModifyTracker();
        QList<int> states;
        boost::signals2::scoped_connection c
            = tracker->sigModified.connect([&](int modified) { states << modified; });
        tracker->SetSaved();
        // The state was 0 before and is 0 now, and the signal is still sent once.
        QCOMPARE(states, QList<int>{0});
        QCOMPARE(tracker->IsModified(), 0);
        buffer->SetText(L"reloaded");
        QCOMPARE(tracker->IsModified(), 0);
        buffer->InsertText(CTextPoint(0, 0), L"x");
        tracker->SetSaved();
        // Only the insertion and the second save added entries; SetText between them left the
        // document unmodified and sent no signal here.
        QCOMPARE(states, (QList<int>{0, 1, 0}));
    }

    // Closing the document the reader was on leaves the others readable.
    void closedDocumentLeavesTheOthersReadable()
    {
        BufferPtr kept = Make("kept");
        BufferPtr closed = Make("closed\ntext");
        // Asking for the line count is a read, which puts the reader on this document just before
        // it is closed.
        QCOMPARE(closed->GetLinesCount(), 2);
        closed.reset();
        QCOMPARE(Q(kept->GetText()), QStringLiteral("kept"));
        // A document made after the closing must work as well, and reading it must not disturb the
        // one that was kept.
        BufferPtr later = Make("later");
        QCOMPARE(Q(later->GetText()), QStringLiteral("later"));
        QCOMPARE(Q(kept->GetText()), QStringLiteral("kept"));
        later->SetReadOnly(1);
        QCOMPARE(later->IsReadOnly(), 1);
        // Being read-only belongs to a single document, even where several are read through the
        // same reader.
        QCOMPARE(kept->IsReadOnly(), 0);
        // A refused replacement returns false and leaves the text as it was, so callers have to
        // check the result.
        QVERIFY(!later->ReplaceWholeText(L"refused"));
        QCOMPARE(Q(later->GetText()), QStringLiteral("later"));
    }
};

// The moc include below has to stay: the Q_OBJECT class is defined in this source file, so its
// generated meta-object code must be compiled here.
TESSEL_TEST_APP_MAIN(TestEditorBuffer)
#include "tst_editorbuffer.moc"
