// The text library over the editor's buffers: document and line iterators (the line
// break is one character), view iterators over a view's lines, character types.

#include "App/tests/TestApp.h"
#include "Lib/buffer/CharTypes.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/EditorTestKit.h"
#include "Outside/Editor/tests/TestWnd.h"

#include <QtTest>

using namespace TE::Editor;
using TE::CTextPoint;

// The macro specialises a Qt template and has to stand outside every namespace. Without it the
// type could not be a column of test data.
Q_DECLARE_METATYPE(TE::CTextPoint)

namespace {
// Compared with endsWith, because the reported text has a prefix in front of the message, such as
// "Critical error: ".
const char kIncrement[] = "Can't increment Doc Iterator!!!";
const char kDecrement[] = "Can't decrement Doc Iterator!!!";
} // namespace

class TestTextIterators : public QObject
{
    Q_OBJECT

private:
    // One editor serves all the tests. It is declared before the buffer, so it also outlives it.
    CEditor m_editor;
    BufferPtr m_buffer; // "ab" / "c"

    BufferPtr Make(const QString &text) { return BufferPtr(m_editor.CreateBuffer(W(text))); }
    CTextIterator At(int x, int y) { return m_buffer->CreateIterator(x, y); }

private slots:
    void init() { m_buffer = Make("ab\nc"); }
    void cleanup() { m_buffer.reset(); }

    // The text has four characters counting the line break, so four steps lead from 0,0 to the end
    // at 1,1. Each character is read before the step that leaves it: "a", "b", the line feed at
    // 2,0, then "c".
    void stepsForwardOverTheLineBreak()
    {
        CTextIterator it = At(0, 0);
        QStringList visited;
        QString chars;
        for (int step = 0; step < 4; ++step) {
            chars += QChar(it.GetChar().m_ch);
            ++it;
            visited << PointText(it.GetPos());
        }
        QCOMPARE(visited, (QStringList{"1,0", "2,0", "0,1", "1,1"}));
        QCOMPARE(chars, QStringLiteral("ab\nc"));
        QVERIFY(CriticalMessage([&]() { ++it; }).endsWith(kIncrement));
        // The failed step must leave the iterator at the end, not one past it.
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("1,1"));
    }

    void stepsBackwardOverTheLineBreak()
    {
        CTextIterator it = At(0, 1);
        --it;
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("2,0"));
        // The position after the last column of a line stands for its line break and reads as a
        // line feed, code 10.
        QCOMPARE(int(it.GetChar().m_ch), 10);
        CTextIterator first = At(0, 0);
        QVERIFY(CriticalMessage([&]() { --first; }).endsWith(kDecrement));
        QCOMPARE(PointText(first.GetPos()), QStringLiteral("0,0"));
    }

    // The distance is the first position minus the second, in characters. From 0,0 to 1,1 there
    // are "a", "b", the line break and "c", which gives 4, or -4 the other way round.
    void compare_data()
    {
        QTest::addColumn<CTextPoint>("a");
        QTest::addColumn<CTextPoint>("b");
        QTest::addColumn<int>("distance");
        QTest::newRow("same line") << CTextPoint(2, 0) << CTextPoint(0, 0) << 2;
        QTest::newRow("over the line break") << CTextPoint(1, 1) << CTextPoint(0, 0) << 4;
        QTest::newRow("backwards") << CTextPoint(0, 0) << CTextPoint(1, 1) << -4;
        QTest::newRow("line break to next line") << CTextPoint(0, 1) << CTextPoint(2, 0) << 1;
        QTest::newRow("equal") << CTextPoint(1, 1) << CTextPoint(1, 1) << 0;
    }

    void compare()
    {
        QFETCH(CTextPoint, a);
        QFETCH(CTextPoint, b);
        QFETCH(int, distance);
        QCOMPARE(At(a.x, a.y).Compare(At(b.x, b.y)), distance);
    }

    // Counted from the start of the text, the positions run from 0 to 4. From 1,1, which is number
    // 4, a shift of -5 would land on -1 and fails, as does +5 from the start.
    void shifts_data()
    {
        QTest::addColumn<CTextPoint>("start");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("expected"); // empty: the shift fails
        QTest::newRow("+3 onto the next line") << CTextPoint(0, 0) << 3 << "0,1";
        QTest::newRow("+4 to the end") << CTextPoint(0, 0) << 4 << "1,1";
        QTest::newRow("+5 past the end") << CTextPoint(0, 0) << 5 << "";
        QTest::newRow("-3 onto the previous line") << CTextPoint(0, 1) << -3 << "0,0";
        QTest::newRow("-1 onto the line break") << CTextPoint(0, 1) << -1 << "2,0";
        QTest::newRow("-5 before the start") << CTextPoint(1, 1) << -5 << "";
    }

    void shifts()
    {
        QFETCH(CTextPoint, start);
        QFETCH(int, shift);
        QFETCH(QString, expected);
        const CTextIterator it = At(start.x, start.y);
        QString result;
        const QString error = CriticalMessage([&]() {
            // A negative shift is turned into a subtraction of its positive size, so the rows
            // cover operator+ and operator- alike. If the shift fails, result stays empty.
            result = PointText((shift >= 0 ? it + shift : it - (-shift)).GetPos());
        });
        if (expected.isEmpty()) {
            QVERIFY(!error.isEmpty());
            QCOMPARE(PointText(it.GetPos()), PointText(start));
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(result, expected);
        }
    }

    // From 0,0 a shift of 3 lands on 0,1, and from 1,0 it lands on 1,1, so both rows cross the
    // line break going out and coming back.
    void shiftRoundTrip_data()
    {
        QTest::addColumn<CTextPoint>("start");
        QTest::newRow("start of text") << CTextPoint(0, 0);
        QTest::newRow("inside the first line") << CTextPoint(1, 0);
    }

    void shiftRoundTrip()
    {
        QFETCH(CTextPoint, start);
        const CTextIterator it = At(start.x, start.y);
        const CTextIterator there = it + 3;
        QCOMPARE(there.Compare(it), 3);
        QCOMPARE(PointText((there - 3).GetPos()), PointText(start));
        CTextIterator moved = it;
        moved += 3;
        // Adding a negative count has to step back just as operator- does.
        moved += -3;
        QCOMPARE(PointText(moved.GetPos()), PointText(start));
    }

    // Over a text whose middle lines are crossed whole (an empty one among them): from
    // every position, every shift in range lands where stepping one character at a time
    // lands, Compare gives the shift back, and the opposite shift returns; shifts out of
    // range fail and leave the iterator where it was.
    void everyStartAndShiftRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("three lines") << "ab\ncde\nf";
        QTest::newRow("empty middle lines") << "ab\n\ncde\n\nf\n";
    }

    void everyStartAndShiftRoundTrips()
    {
        QFETCH(QString, text);
        BufferPtr buffer = Make(text);
        // Every position in text order, found by stepping.
        std::vector<CTextPoint> positions;
        // The loop has no condition because the end position belongs in the list too: it is
        // recorded first and the loop left after it, as one more increment would fail.
        for (CTextIterator it = buffer->GetBegin();; ++it) {
            positions.push_back(it.GetPos());
            if (it.IsEnd())
                break;
        }
        // There is a position before each character and one after the last: "ab\ncde\nf" has 8
        // characters and 9 positions.
        QCOMPARE(int(positions.size()), text.size() + 1);
        const int count = int(positions.size());
        for (int from = 0; from < count; ++from) {
            const CTextIterator start = buffer->CreateIterator(positions[from].x, positions[from].y);
            // Shifts go as far as the number of positions each way, so every start, the first and
            // the last included, also meets shifts that leave the text on either side.
            for (int shift = -count; shift <= count; ++shift) {
                const int to = from + shift;
                const QString where = QStringLiteral("from %1 by %2").arg(PointText(positions[from])).arg(shift);
                QString reached;
                // A shift out of range fails on the first line of the lambda, so reached stays
                // empty and the checks below it are not run. QVERIFY2 returns only from the
                // lambda, but a failed check is still recorded against the test.
                const QString error = CriticalMessage([&]() {
                    const CTextIterator moved = shift >= 0 ? start + shift : start - (-shift);
                    reached = PointText(moved.GetPos());
                    QVERIFY2(moved.Compare(start) == shift, qPrintable(where));
                    QVERIFY2(start.Compare(moved) == -shift, qPrintable(where));
                    const CTextIterator back = shift >= 0 ? moved - shift : moved + (-shift);
                    QVERIFY2(back == start, qPrintable(where));
                    CTextIterator assigned = start;
                    // Takes the shift with its sign, unlike the binary operators above, and must
                    // land in the same place.
                    assigned += shift;
                    QVERIFY2(assigned == moved, qPrintable(where));
                });
                if (to < 0 || to >= count) {
                    QVERIFY2(!error.isEmpty(), qPrintable(where));
                    QCOMPARE(PointText(start.GetPos()), PointText(positions[from]));
                } else {
                    QVERIFY2(error.isEmpty(), qPrintable(where + QStringLiteral(": ") + error));
                    QCOMPARE(reached, PointText(positions[to]));
                }
            }
        }
    }

    void supplementaryCharacterCountsTwoUnits()
    {
        // The literal is split before "b" because b is a hexadecimal digit and would otherwise be
        // read as part of the last escape.
        BufferPtr buffer = Make(QString::fromUtf8("a\xF0\x9F\x98\x80" "b"));
        CTextIterator it = buffer->GetBegin();
        // "a" and "b" take one unit each and the character between them takes two, so the line is
        // 4 long.
        QCOMPARE(it.GetCurLineLength(), 4);
        QCOMPARE(buffer->GetEnd().Compare(it), 4);
        ++it;
        QVERIFY(QChar::isHighSurrogate(it.GetChar().m_ch));
        ++it;
        QVERIFY(QChar::isLowSurrogate(it.GetChar().m_ch));
        ++it;
        QCOMPARE(int(it.GetChar().m_ch), int('b'));
        // The range from column 1 to column 3 covers both halves of the pair and gives the whole
        // character back.
        QCOMPARE(Q(buffer->GetText(buffer->CreateIterator(1, 0), it)), QString::fromUtf8("\xF0\x9F\x98\x80"));
        QCOMPARE(PointText((buffer->GetBegin() + 3).GetPos()), QStringLiteral("3,0"));
    }

    void positionsOutsideTheTextFail()
    {
        CTextIterator it = At(1, 0);
        QVERIFY(CriticalMessage([&]() { it.SetPos(0, 2); }).endsWith("pt.y < GetLinesCount()"));
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("1,0"));
        QVERIFY(CriticalMessage([&]() { it.MoveLinesDown(2); }).endsWith("ValidPos(m_pos.x, m_pos.y + nCount)"));
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("1,0"));
        QVERIFY(CriticalMessage([&]() { it.MoveLinesUp(1); }).endsWith("ValidPos(m_pos.x, m_pos.y - nCount)"));
        QVERIFY(CriticalMessage([&]() { it.MoveLinesDown(-1); }).endsWith("ValidPos(m_pos.x, m_pos.y + nCount)"));
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("1,0"));
        QVERIFY(CriticalMessage([&]() { m_buffer->CreateIterator(0, 5); }).endsWith("pt.y < GetLinesCount()"));
    }

    // Stepping on from the last line gives the end iterator once; a second step fails. Going back
    // from the first line fails in the same way.
    void lineIteratorsReachTheEndOnce()
    {
        CDocLineIterator line = m_buffer->GetLastLine();
        QCOMPARE(Q((*line).GetText()), QStringLiteral("c"));
        ++line;
        QVERIFY(line == m_buffer->GetLinesEnd());
        QVERIFY(CriticalMessage([&]() { ++line; }).endsWith(kIncrement));
        CDocLineIterator first = m_buffer->GetFirstLine();
        QCOMPARE(PointText(first.GetLineEnd().GetPos()), QStringLiteral("2,0"));
        QVERIFY(CriticalMessage([&]() { --first; }).endsWith(kDecrement));
    }

    void viewLineRejectsLineFeeds()
    {
        // The message quotes the condition as it is written in the source, so the line feed
        // appears there as a backslash and an n.
        QCOMPARE(CriticalMessage([]() { CViewLine line(std::u16string(u"a\nb")); }),
                 QStringLiteral("Critical error: tsLine.find(_T('\\n')) == npos"));
        QCOMPARE(CViewLine(std::u16string(u"abc")).size(), 3);
    }

    void viewIteratorsMapToDocumentPositions()
    {
        BufferPtr buffer = Make(QString::fromUtf8("first line\n\xF0\x9F\x98\x80 x\n\nlast"));
        CTestWnd wnd;
        EditPtr edit(buffer->CreateViewEdit(&wnd, nullptr));
        IViewBuffer *view = edit->GetViewBuffer();
        QCOMPARE(edit->GetViewLines()->GetCount(), 4);
        for (CTextIterator doc = buffer->GetBegin();; ++doc) {
            // Stepping by units also stops between the two halves of the surrogate pair on the
            // second line. That is no valid position, so it is skipped; the end of the text is
            // valid, so the loop still finishes.
            if (!buffer->IsValidPos(doc.GetPos()))
                continue;
            CViewIterator it = view->CreateIterator();
            it.SetDocIterator(doc);
            QCOMPARE(PointText(it.GetDocIterator().GetPos()), PointText(doc.GetPos()));
            if (doc.IsEnd())
                break;
        }
        CViewIterator it = view->CreateIterator();
        // A point to the left of and far below the text is brought to the start of the last line,
        // 0,3.
        it.MoveToPoint(-5, 100000, false, true);
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("0,3"));
        const QRect cell = view->CreateIterator(0, false).GetCharRect();
        // The cell is the one at the end of the first line, which has ten characters, so a point
        // just inside it gives column 10.
        it.MoveToPoint(cell.left() + 1, 0, false, false);
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("10,0"));
        // With the third argument true the column may pass the end of the line: three character
        // widths further on is column 13, though the line ends at 10.
        it.MoveToPoint(cell.left() + 3 * edit->GetFontMetrics()->GetCharWidth() + 1, 0, true, false);
        QCOMPARE(PointText(it.GetPos()), QStringLiteral("13,0"));
    }

    void wrappedLinesShowAsSeveralViewLines()
    {
        BufferPtr buffer = Make(QStringLiteral("word ").repeated(40) + "\nshort");
        CTestWnd wnd;
        wnd.resize(200, 300);
        EditPtr edit(buffer->CreateViewEdit(&wnd, nullptr));
        edit->GetViewSettings()->SetWordWrap(1);
        wnd.show();
        // Unwrapped, the text has two view lines, so more than two means that the long first line
        // has been broken up. Wrapping happens some time after the window is shown, hence the
        // wait.
        QVERIFY(QTest::qWaitFor([&]() { return edit->GetViewLines()->GetCount() > 2; }));
        IViewBuffer *view = edit->GetViewBuffer();
        const int count = edit->GetViewLines()->GetCount();
        QCOMPARE(PointText(view->GetViewLineStart(count - 1)), QStringLiteral("0,1"));
        QVERIFY(view->GetViewLineStart(1).x > 0);
        // The end of the line, after its last column, is included, and every column must survive
        // the way to the view and back, wherever the line is broken.
        for (int x = 0; x <= buffer->GetLineLength(0); ++x) {
            CViewIterator it = view->CreateIterator();
            it.SetDocIterator(buffer->CreateIterator(x, 0));
            QCOMPARE(PointText(it.GetDocIterator().GetPos()), PointText(CTextPoint(x, 0)));
        }
    }

    // The non-breaking space and the line feed count as delimiters, not as spaces; only the plain
    // space and the tab do among these rows.
    void charTypes_data()
    {
        QTest::addColumn<QString>("ch");
        QTest::addColumn<QString>("type");
        QTest::newRow("underscore") << "_" << "word";
        QTest::newRow("digit") << "7" << "word";
        QTest::newRow("latin letter") << "q" << "word";
        QTest::newRow("cyrillic letter") << QString::fromUtf8("\xD0\x96") << "word";
        QTest::newRow("space") << " " << "space";
        QTest::newRow("tab") << "\t" << "space";
        QTest::newRow("non-breaking space") << QString(QChar(0xA0)) << "delimiter";
        QTest::newRow("line feed") << "\n" << "delimiter";
        QTest::newRow("dot") << "." << "delimiter";
    }

    void charTypes()
    {
        QFETCH(QString, ch);
        QFETCH(QString, type);
        TE::Base::CCharTypes<TE::Base::CCommonCharTypesService> types;
        const char16_t unit = ch.at(0).unicode();
        const TE::Base::ICharType *expected = type == "word"    ? types.GetWordType()
                                              : type == "space" ? types.GetSpaceType()
                                                                : types.GetDelimitersType();
        // Types are compared by address: a lookup must return the very object that the matching
        // getter returns.
        QCOMPARE(types.GetCharType(unit), expected);
        // All three questions are asked for every character, so exactly one of them may be
        // answered with yes.
        QCOMPARE(types.IsWordChar(unit), type == "word");
        QCOMPARE(types.IsSpace(unit), type == "space");
        QCOMPARE(types.IsDelimiter(unit), type == "delimiter");
    }
};

TESSEL_TEST_APP_MAIN(TestTextIterators)
#include "tst_textiterators.moc"
