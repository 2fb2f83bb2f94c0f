/*
 * Checks two text readers behind the common IReader interface: CSimpleReader goes from the start
 * of a text to its end, CBackSimpleReader from the end to the start. Both cut the text into lines
 * and hold a position. Next moves it in the reader's own direction and Prev against it, and
 * GetChar reads the character there, so many tests compare the characters visited with an expected
 * string. The readers differ over a lone carriage return: it ends a line for the forward reader
 * and simply disappears for the backward one.
 */
#include "Lib/Exceptions.h"
#include "Lib/GRBase/reader.h"

#include <QtTest>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

// Lets a position be a column of test data. The macro has to stand outside any namespace and
// before the first use of the type with QFETCH or addColumn.
Q_DECLARE_METATYPE(CTextPoint)

namespace TE {
namespace Base {
// Lets QCOMPARE print positions.
char *toString(const CTextPoint &pos)
{
    // QCOMPARE finds this function through the namespace of its argument, so it must stay in
    // TE::Base. The text is allocated here and freed by QtTest.
    return QTest::toString(QStringLiteral("(%1, %2)").arg(pos.x).arg(pos.y));
}
} // namespace Base
} // namespace TE

namespace {

const QString kEmoji = QString::fromUcs4(U"\U0001F600"); // two UTF-16 units

std::wstring W(const QString &text)
{
    // Where wchar_t has 32 bits a surrogate pair becomes one element, where it has 16 bits it
    // stays two. Expected wide strings go through the same conversion, so the comparisons hold on
    // both.
    return text.toStdWString();
}

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The units Next (or Prev) visits until it returns false.
QString Walk(IReader &reader, bool (IReader::*step)())
{
    QString seen;
    // Moves before it reads, because a new or reset reader stands on no character. A walk started
    // on a character therefore leaves that one out.
    while ((reader.*step)())
        seen += QChar(static_cast<ushort>(reader.GetChar()));
    return seen;
}

QStringList Lines(const IReader &reader)
{
    QStringList lines;
    // The length of a line includes its line feed: for "ab\n" it is 3, and the text from column 0
    // to 3 is the whole line.
    for (int y = 0; y < reader.GetLinesCount(); ++y)
        lines << Q(reader.GetText(CTextPoint(0, y), CTextPoint(reader.GetLineLength(y), y)));
    return lines;
}

QString Reversed(const QString &text)
{
    QString out;
    // Turns the text round unit by unit, so surrogate pairs come out low half first, just as the
    // backward reader visits them.
    for (int i = text.size() - 1; i >= 0; --i)
        out += text.at(i);
    return out;
}

// What a call threw: "none", "reader" (the readers' own error) or the message of a
// base critical error.
QString Outcome(const std::function<void()> &call)
{
    // Two unrelated classes share the name: the plain one comes from TE::SyntaxParser, the other
    // from TE::Base. Any other exception passes through and fails the test.
    try {
        call();
    } catch (const CCriticalError &) {
        return QStringLiteral("reader");
    } catch (const TE::Base::CCriticalError &e) {
        return QString::fromStdString(e.GetMessage());
    }
    return QStringLiteral("none");
}

std::unique_ptr<IReader> MakeReader(bool backward, const QString &text)
{
    // Rows choose the reader with a flag, so one test body can serve both directions.
    if (backward)
        return std::make_unique<CBackSimpleReader>(W(text));
    return std::make_unique<CSimpleReader>(W(text));
}

int g_released = 0;
struct CountedReader : CSimpleReader
{
    using CSimpleReader::CSimpleReader;
    // Counts destructions, so that releaseDeletes can see that the object is really gone.
    ~CountedReader() override { ++g_released; }
};

} // namespace

class tst_readers : public QObject
{
    Q_OBJECT

private slots:
    void forward_data();
    void forward();
    void backward_data();
    void backward();
    void getText_data();
    void getText();
    void getTextErrors_data();
    void getTextErrors();
    void assertionNamesExpressionAndFile();
    void readerErrorFormat();
    void firstTextLine_data();
    void firstTextLine();
    void setPos_data();
    void setPos();
    void setPosOutsideText_data();
    void setPosOutsideText();
    void backwardSetPosKeepsPosition();
    void endPos_data();
    void endPos();
    void noCharacterAtResetPosition();
    void setTextReplacesAndResets();
    void defaultReader();
    void component();
    void releaseDeletes();
};

void tst_readers::forward_data()
{
    QTest::addColumn<QString>("text");
    // Lines keep their line feed but no trace of a carriage return.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("visits");
    QTest::addColumn<QString>("whole");

    QTest::newRow("crlf") << "ab\r\ncd" << QStringList{"ab\n", "cd"} << "ab\ncd" << "ab\ncd";
    // A lone carriage return cuts the line but leaves no character, so the whole text no longer
    // shows where the cut was.
    QTest::newRow("cr only") << "a\rb" << QStringList{"a", "b"} << "ab" << "ab";
    // Two carriage returns leave an empty line that must not end the reading.
    QTest::newRow("cr cr") << "a\r\rb" << QStringList{"a", "", "b"} << "ab" << "ab";
    QTest::newRow("leading cr") << "\rb" << QStringList{"", "b"} << "b" << "b";
    QTest::newRow("trailing cr") << "a\r" << QStringList{"a", ""} << "a" << "a";
    QTest::newRow("lf only") << "a\nb\n\nc" << QStringList{"a\n", "b\n", "\n", "c"}
                             << "a\nb\n\nc" << "a\nb\n\nc";
    QTest::newRow("x lf") << "x\n" << QStringList{"x\n", ""} << "x\n" << "x\n";
    // Even an empty text has one line, which is empty.
    QTest::newRow("empty") << "" << QStringList{""} << "" << "";
    QTest::newRow("supplementary")
        << "a" + kEmoji + "\r\nb" << QStringList{"a" + kEmoji + "\n", "b"}
        << "a" + kEmoji + "\nb" << "a" + kEmoji + "\nb";
    // Without a carriage return the text is taken as it is: its surrogates stay pairs.
    QTest::newRow("supplementary, lf only")
        << kEmoji + "\n" + kEmoji << QStringList{kEmoji + "\n", kEmoji} << kEmoji + "\n" + kEmoji
        << kEmoji + "\n" + kEmoji;
    // "d\r\r\ne" is the tricky part: the first carriage return ends "d", and the second belongs to
    // the line feed, which leaves a line of just "\n".
    QTest::newRow("mixed ends") << "a\r\nb\rc\nd\r\r\ne"
                                << QStringList{"a\n", "b", "c\n", "d", "\n", "e"} << "a\nbc\nd\ne"
                                << "a\nbc\nd\ne";
}

void tst_readers::forward()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, visits);
    QFETCH(QString, whole);

    CSimpleReader reader(W(text));
    QCOMPARE(Lines(reader), lines);
    QCOMPARE(Q(reader.GetWholeText()), whole);
    // Compared as wide strings on purpose. With a 32-bit wchar_t, a pair wrongly left as two
    // elements would look the same once converted to QString.
    QCOMPARE(reader.GetWholeText(), W(whole)); // supplementary characters intact

    QCOMPARE(Walk(reader, &IReader::Next), visits);
    const CTextPoint last = reader.GetPos();
    // At the end Next keeps answering false and does not move the position, so the reader still
    // stands on the last character.
    QVERIFY(!reader.Next());
    QCOMPARE(reader.GetPos(), last);

    // Back from the last character to the first.
    QCOMPARE(Walk(reader, &IReader::Prev), Reversed(visits).mid(1));
    // After the failed Prev the reader still stands on the first character; an empty text has none
    // to read.
    if (!visits.isEmpty())
        QCOMPARE(reader.GetChar(), wchar_t(visits.at(0).unicode()));

    reader.Reset();
    // Column -1 is the place before the first character, from which Next reaches (0, 0).
    QCOMPARE(reader.GetPos(), CTextPoint(-1, 0));
    QCOMPARE(Walk(reader, &IReader::Next), visits);
}

void tst_readers::backward_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("visits");

    QTest::newRow("crlf") << "ab\r\ncd" << QStringList{"ab\n", "cd"} << "dc\nba";
    QTest::newRow("lf only") << "ab\ncd" << QStringList{"ab\n", "cd"} << "dc\nba";
    // The carriage return is dropped without cutting the line, whereas the forward reader makes
    // two lines of this text.
    QTest::newRow("cr only") << "a\rb" << QStringList{"ab"} << "ba";
    QTest::newRow("cr cr") << "a\r\rb" << QStringList{"ab"} << "ba";
    QTest::newRow("blank line") << "a\n\nb" << QStringList{"a\n", "\n", "b"} << "b\n\na";
    QTest::newRow("x lf") << "x\n" << QStringList{"x\n", ""} << "\nx";
    QTest::newRow("empty") << "" << QStringList{""} << "";
    QTest::newRow("supplementary") << "a" + kEmoji + "\nb" << QStringList{"a" + kEmoji + "\n", "b"}
                                   << "b\n" + Reversed(kEmoji) + "a";
    // "b\rc\n" becomes the single line "bc\n", and the final line feed leaves an empty line behind
    // it.
    QTest::newRow("mixed ends") << "a\r\nb\rc\n" << QStringList{"a\n", "bc\n", ""} << "\ncb\na";
}

void tst_readers::backward()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, visits);

    CBackSimpleReader reader(W(text));
    QCOMPARE(Lines(reader), lines);
    const QString joined = lines.join(QString());
    QCOMPARE(reader.GetWholeText(), W(joined));
    // The backward reader starts just past the last character: (2, 1) for "ab\r\ncd", (0, 1) for
    // "x\n".
    QCOMPARE(reader.GetPos(),
             CTextPoint(lines.last().size(), lines.size() - 1));

    QCOMPARE(Walk(reader, &IReader::Next), visits);
    QVERIFY(!reader.Next());

    // Prev walks forwards again and stops on the last character, not past it.
    QCOMPARE(Walk(reader, &IReader::Prev), Reversed(visits).mid(1));
    if (!visits.isEmpty())
        QCOMPARE(reader.GetChar(), wchar_t(visits.at(0).unicode()));
}

void tst_readers::getText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("start");
    QTest::addColumn<CTextPoint>("end");
    QTest::addColumn<QString>("expected");

    const QString three = QStringLiteral("ab\r\ncd\r\nef");
    QTest::newRow("empty range") << three << CTextPoint(1, 0) << CTextPoint(1, 0) << "";
    // The end is not part of the range: (2, 0) is the line feed, which is left out.
    QTest::newRow("one line") << three << CTextPoint(0, 0) << CTextPoint(2, 0) << "ab";
    // From the line feed at (2, 0) up to the start of the next line, which yields just the line
    // feed.
    QTest::newRow("line feed alone") << three << CTextPoint(2, 0) << CTextPoint(0, 1) << "\n";
    QTest::newRow("two lines") << three << CTextPoint(1, 0) << CTextPoint(1, 1) << "b\nc";
    QTest::newRow("whole middle line") << three << CTextPoint(1, 0) << CTextPoint(1, 2)
                                       << "b\ncd\ne";
    QTest::newRow("to end") << three << CTextPoint(0, 0) << CTextPoint(2, 2) << "ab\ncd\nef";
    QTest::newRow("supplementary")
        << "a" + kEmoji + "b" << CTextPoint(1, 0) << CTextPoint(3, 0) << kEmoji;
}

void tst_readers::getText()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, start);
    QFETCH(CTextPoint, end);
    QFETCH(QString, expected);

    CSimpleReader forward(W(text));
    QCOMPARE(forward.GetText(start, end), W(expected));
    // No carriage returns and no lone ones: both readers cut the lines alike.
    CBackSimpleReader backward(W(text));
    QCOMPARE(backward.GetText(start, end), W(expected));
}

void tst_readers::getTextErrors_data()
{
    QTest::addColumn<bool>("backward");
    QTest::addColumn<CTextPoint>("start");
    QTest::addColumn<CTextPoint>("end");
    QTest::addColumn<QString>("outcome");

    // The forward reader's assertion carries its own source expression in the message, so a change
    // to that expression has to be repeated here.
    const QString assertion = QStringLiteral("Critical error: nEnd.y < (int)m_string.size()");
    for (const bool backward : {false, true}) {
        const char *kind = backward ? "backward: " : "forward: ";
        auto row = [kind](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromLatin1(kind) + QLatin1String(name)));
        };
        row("end before start on a line") << backward << CTextPoint(2, 0) << CTextPoint(1, 0)
                                          << "reader";
        row("end on an earlier line") << backward << CTextPoint(0, 1) << CTextPoint(2, 0)
                                      << "reader";
        row("end line past the text") << backward << CTextPoint(0, 0) << CTextPoint(0, 2)
                                       << (backward ? QStringLiteral("reader") : assertion);
        row("end column past its line") << backward << CTextPoint(0, 0) << CTextPoint(4, 0)
                                        << "reader";
        row("start column past its line") << backward << CTextPoint(4, 0) << CTextPoint(0, 1)
                                          << "reader";
        row("negative start") << backward << CTextPoint(-1, 0) << CTextPoint(1, 0) << "reader";
        row("negative start line") << backward << CTextPoint(0, -1) << CTextPoint(1, 0)
                                   << "reader";
        // Valid for line 0 although longer than the last line.
        row("end column beyond the last line's length")
            << backward << CTextPoint(0, 0) << CTextPoint(3, 0) << "none";
    }
}

void tst_readers::getTextErrors()
{
    QFETCH(bool, backward);
    QFETCH(CTextPoint, start);
    QFETCH(CTextPoint, end);
    QFETCH(QString, outcome);

    const auto reader = MakeReader(backward, QStringLiteral("ab\r\nc"));
    // Moves away from the start, so that a refused call that reset the position would be noticed.
    reader->Next();
    const CTextPoint pos = reader->GetPos();

    QCOMPARE(Outcome([&] { reader->GetText(start, end); }), outcome);
    // A refused range leaves the reader as it was.
    QCOMPARE(reader->GetWholeText(), std::wstring(L"ab\nc"));
    QCOMPARE(reader->GetPos(), pos);
}

void tst_readers::assertionNamesExpressionAndFile()
{
    CSimpleReader reader(L"x");
    try {
        reader.GetText(CTextPoint(0, 0), CTextPoint(0, 1));
        QFAIL("no error");
    } catch (const TE::Base::CCriticalError &e) {
        // Cuts the name at the first dot, so the check does not depend on the file's extension.
        QCOMPARE(QString::fromStdString(e.GetSourceFile()).section(QLatin1Char('.'), 0, 0),
                 QStringLiteral("Lib/GRBase/reader"));
        QVERIFY(e.GetLine() > 0);
    }
}

void tst_readers::readerErrorFormat()
{
    CSimpleReader reader(L"abc");
    try {
        reader.GetText(CTextPoint(2, 0), CTextPoint(1, 0));
        QFAIL("no error");
    } catch (const CCriticalError &e) {
        // The range error carries no message of its own; its text is the format with an empty
        // string in place of %s.
        QCOMPARE(e.GetMessage(), std::wstring());
        QCOMPARE(e.GetFormat(), std::wstring(L"Critical error:\r\n%s\r\n"));
        QCOMPARE(e.GetText(), std::wstring(L"Critical error:\r\n\r\n"));
    }
    // With a message the same format gives "Critical error:", then "gone" on a line of its own.
    QCOMPARE(CCriticalError(L"gone").GetText(), std::wstring(L"Critical error:\r\ngone\r\n"));
}

void tst_readers::firstTextLine_data()
{
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Blank lines are skipped, and the line found comes back whole, with its indentation and its
    // line feed.
    QTest::newRow("blank then text") << false << "  \n\tfoo\n" << "\tfoo\n";
    // Neither line has any text, so the last one, a single space without a line feed, is the
    // answer.
    QTest::newRow("all blank gives the last") << false << " \n " << " ";
    QTest::newRow("only line") << false << "  " << "  ";
    QTest::newRow("line feeds only before text") << false << "\n\nx" << "x";
    QTest::newRow("lone cr ends a blank line") << false << " \r\tz" << "\tz";
    // The line feed opens an empty second line; as both are blank, that last one is returned.
    QTest::newRow("trailing empty line") << false << "\t\n" << "";
    QTest::newRow("empty") << false << "" << "";
    QTest::newRow("backward: first line") << true << "  \n\tfoo" << "  \n";
}

void tst_readers::firstTextLine()
{
    QFETCH(bool, backward);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(MakeReader(backward, text)->GetFirstTextLine(), W(expected));
}

void tst_readers::setPos_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("target");
    // SetPos puts the reader one character before the target, so that the following Next lands on
    // the target itself.
    QTest::addColumn<CTextPoint>("placed");
    QTest::addColumn<QString>("next"); // empty: Next returns false
    QTest::addColumn<QString>("prev"); // empty: Prev returns false

    const QString crlf = QStringLiteral("ab\r\ncd");
    QTest::newRow("start") << crlf << CTextPoint(0, 0) << CTextPoint(-1, 0) << "a" << "";
    // Placed on "a" at (0, 0), which is already the first character, so Prev has nowhere to go.
    QTest::newRow("inside a line") << crlf << CTextPoint(1, 0) << CTextPoint(0, 0) << "b" << "";
    QTest::newRow("line feed") << crlf << CTextPoint(2, 0) << CTextPoint(1, 0) << "\n" << "a";
    QTest::newRow("start of a line") << crlf << CTextPoint(0, 1) << CTextPoint(2, 0) << "c"
                                     << "b";
    // The place just past the last character is a valid target. The reader stands on "d", so Next
    // fails and Prev finds "c".
    QTest::newRow("end of the text") << crlf << CTextPoint(2, 1) << CTextPoint(1, 1) << ""
                                     << "c";
    QTest::newRow("after an empty line")
        << "a\r\rb" << CTextPoint(0, 2) << CTextPoint(-1, 1) << "b" << "a";
}

void tst_readers::setPos()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, target);
    QFETCH(CTextPoint, placed);
    QFETCH(QString, next);
    QFETCH(QString, prev);

    CSimpleReader reader(W(text));
    // Two steps first, so that SetPos has to work from a position other than the starting one.
    reader.Next();
    reader.Next();
    reader.SetPos(target);
    QCOMPARE(reader.GetPos(), placed);
    if (next.isEmpty()) {
        QVERIFY(!reader.Next());
    } else {
        QVERIFY(reader.Next());
        QCOMPARE(reader.GetChar(), wchar_t(next.at(0).unicode()));
        QCOMPARE(reader.GetPos(), target);
    }

    // Set again because the Next above may have moved the reader.
    reader.SetPos(target);
    if (prev.isEmpty()) {
        QVERIFY(!reader.Prev());
    } else {
        QVERIFY(reader.Prev());
        QCOMPARE(reader.GetChar(), wchar_t(prev.at(0).unicode()));
    }
}

void tst_readers::setPosOutsideText_data()
{
    QTest::addColumn<CTextPoint>("target");

    QTest::newRow("column past the line") << CTextPoint(4, 0);
    // GetPos itself reports (-1, 0) after a reset, but that position is refused as a target.
    QTest::newRow("negative column") << CTextPoint(-1, 0);
    QTest::newRow("line past the text") << CTextPoint(0, 2);
    QTest::newRow("negative line") << CTextPoint(0, -1);
}

void tst_readers::setPosOutsideText()
{
    QFETCH(CTextPoint, target);

    CSimpleReader reader(L"ab\r\ncd");
    reader.Next();
    QCOMPARE(Outcome([&] { reader.SetPos(target); }), QStringLiteral("reader"));
    // The refused call leaves the reader where the one Next put it.
    QCOMPARE(reader.GetPos(), CTextPoint(0, 0));
}

void tst_readers::backwardSetPosKeepsPosition()
{
    CBackSimpleReader reader(L"ab\ncd");
    reader.Next();
    // Has no effect on the backward reader and raises no error: it stays on "d" at (1, 1), and
    // Next goes on to "c".
    reader.SetPos(CTextPoint(0, 0));
    QCOMPARE(reader.GetPos(), CTextPoint(1, 1));
    QVERIFY(reader.Next());
    QCOMPARE(reader.GetChar(), L'c');
}

void tst_readers::endPos_data()
{
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("expected");

    QTest::newRow("crlf") << false << "ab\r\ncd" << CTextPoint(2, 1);
    // The end lies just past the last character, here at the start of the empty line that the line
    // feed opens.
    QTest::newRow("ends with line feed") << false << "x\n" << CTextPoint(0, 1);
    QTest::newRow("ends with cr") << false << "a\r" << CTextPoint(0, 1);
    QTest::newRow("empty") << false << "" << CTextPoint(0, 0);
    QTest::newRow("supplementary") << false << kEmoji << CTextPoint(2, 0);
    // For the backward reader the end is where its walk finishes, at the start of the text.
    QTest::newRow("backward") << true << "ab\ncd" << CTextPoint(0, 0);
}

void tst_readers::endPos()
{
    QFETCH(bool, backward);
    QFETCH(QString, text);
    QFETCH(CTextPoint, expected);

    QCOMPARE(MakeReader(backward, text)->GetEndPos(), expected);
}

void tst_readers::noCharacterAtResetPosition()
{
    CSimpleReader forward(L"ab");
    // A new reader has no current character, at (-1, 0) for the forward one and past the last
    // character for the backward one, and GetChar throws instead of returning a filler.
    QCOMPARE(Outcome([&] { forward.GetChar(); }), QStringLiteral("reader"));
    CBackSimpleReader backward(L"ab");
    QCOMPARE(Outcome([&] { backward.GetChar(); }), QStringLiteral("reader"));
    // The text has one line, so 1 and -1 are the nearest line numbers outside it on either side.
    QCOMPARE(Outcome([&] { forward.GetLineLength(1); }), QStringLiteral("reader"));
    QCOMPARE(Outcome([&] { backward.GetLineLength(-1); }), QStringLiteral("reader"));
}

void tst_readers::setTextReplacesAndResets()
{
    CSimpleReader forward(L"abc");
    forward.Next();
    forward.Next();
    forward.SetText(L"xy\nz");
    QCOMPARE(forward.GetLinesCount(), 2);
    // The walk begins with "x" although the reader stood on the second character before: SetText
    // goes back to the start as well.
    QCOMPARE(Walk(forward, &IReader::Next), QStringLiteral("xy\nz"));

    CBackSimpleReader backward(L"abc");
    backward.Next();
    backward.SetText(L"xy\r\nz");
    // Past the end of the new text, whose last line is "z"; the position from the old text is
    // gone.
    QCOMPARE(backward.GetPos(), CTextPoint(1, 1));
    QCOMPARE(Walk(backward, &IReader::Next), QStringLiteral("z\nyx"));
}

void tst_readers::defaultReader()
{
    CSimpleReader reader;
    // Behaves like a reader of an empty text: one empty line and nothing to visit.
    QCOMPARE(reader.GetLinesCount(), 1);
    QCOMPARE(reader.GetPos(), CTextPoint(-1, 0));
    QVERIFY(!reader.Next());
    QCOMPARE(reader.GetWholeText(), std::wstring());
}

void tst_readers::component()
{
    boost::shared_ptr<TE::SDK::IComponent1<IGRDocument>> forward(new CSimpleReader(L"a"));
    boost::shared_ptr<TE::SDK::IComponent1<IGRDocument>> backward(new CBackSimpleReader(L"a"));
    for (const auto &component : {forward, backward}) {
        // Both readers have to accept a null argument here.
        component->InitComponent(nullptr);
        QCOMPARE(component->GetComponentName(), std::wstring(L"IReader"));
        // The component and the reader are one object seen through two interfaces, so the cast
        // must succeed and shares ownership with the original pointer.
        const auto reader = boost::dynamic_pointer_cast<IReader>(component);
        QVERIFY(reader);
        QCOMPARE(reader->m_nValid, 10);
    }
}

void tst_readers::releaseDeletes()
{
    g_released = 0;
    // Held by a plain pointer because Release destroys the object itself; a smart pointer would
    // delete it a second time.
    IReader *reader = new CountedReader(L"abc");
    reader->Release();
    QCOMPARE(g_released, 1);
}

QTEST_GUILESS_MAIN(tst_readers)
#include "tst_readers.moc"
