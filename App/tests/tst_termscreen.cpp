// The terminal's screen: what the escape sequences of TERM=xterm do to a grid of cells,
// the alternate screen, the lines that scroll off, resizing, and streams that are
// broken, cut anywhere or huge.

#include "Components/StdComponent/TermScreen.h"

#include <QProcess>
#include <QtTest>

using TE::SDK::CTermScreen;

namespace {

// "\e" stands for ESC in the table, so that the rows stay readable.
QString Esc(const char *text)
{
    // Only the two characters backslash and e are replaced. Escapes such as \a, \b or \x18 in the
    // callers' literals are already real control characters, while "\\e\\b" becomes ESC, a
    // backslash and the letter b: the string terminator followed by text, not a backspace.
    return QString::fromUtf8(text).replace(QLatin1String("\\e"), QStringLiteral("\x1b"));
}

// Row and column count from 0, unlike the parameters of the sequences. The column may equal the
// width: after ten characters on a 10-column row it is "0,10", which tells a full row with its
// wrap still pending from a cursor on the last cell.
QString Cursor(const CTermScreen &screen)
{
    return QStringLiteral("%1,%2").arg(screen.CursorRow()).arg(screen.CursorColumn());
}

// Turns lines taken from the screen into plain strings. A cell whose ch is 0 adds nothing, and
// fromUcs4 turns a code point outside the BMP into its surrogate pair.
QStringList Texts(const std::vector<CTermScreen::Line> &lines)
{
    QStringList texts;
    for (const CTermScreen::Line &line : lines) {
        QString text;
        for (const CTermScreen::Cell &cell : line.cells)
            text += cell.ch ? QString::fromUcs4(&cell.ch, 1) : QString();
        // Unused cells to the right may hold spaces, so they are cut off; a row of "3" in a
        // 10-column screen compares equal to "3".
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        texts << text;
    }
    return texts;
}

} // namespace

// Every test builds its own CTermScreen, so screen state never passes from one to the next. The
// one thing shared is the list behind Covered(), which terminfo_data fills and terminfoIsCovered
// reads.
class tst_termscreen : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void attributes();
    void alternateScreen_data();
    void alternateScreen();
    void scrolledOffLines();
    void wrapMarksLines();
    void resize();
    void replies();
    void cutAnywhere();
    void brokenAndHuge_data();
    void brokenAndHuge();
    void terminfo_data();
    void terminfo();
    // Has to stay below terminfo: slots run in the order they are declared, and the list this test
    // checks is filled while the rows of terminfo are built. Run by itself it finds that list
    // empty and fails.
    void terminfoIsCovered();
};

// Each row gives a stream for a fresh screen, the text expected and the cursor expected. Blank
// rows at the end and spaces at the end of a row are left out of the text, but blank rows above
// text stay as empty lines, so "\n\n   X" is an X in row 2, column 3.
void tst_termscreen::sequences_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("cursor");

    // A screen of 5 rows and 10 columns.
    const auto row = [](const char *name, const char *input, const char *screen, const char *cursor) {
        QTest::newRow(name) << Esc(input) << QString::fromUtf8(screen) << QString::fromLatin1(cursor);
    };
    row("plain lines", "ab\r\ncd", "ab\ncd", "1,2");
    // LF moves down only: the cursor stays in column 2, so "cd" fills columns 2 and 3 and leaves
    // it at 4.
    row("LF keeps the column", "ab\ncd", "ab\n  cd", "1,4");
    row("window title vanishes", "a\\e]0;title\ab", "ab", "0,2");
    row("title ended by ST", "a\\e]2;title\\e\\b", "ab", "0,2");
    row("cursor position", "\\e[3;4HX", "\n\n   X", "2,4");
    row("cursor position without parameters", "abc\\e[HX", "Xbc", "0,1");
    // 99;99 is held to row 4, column 9. X fills that last cell, and the cursor then reports column
    // 10 because the wrap waits for another character.
    row("cursor position clamped", "\\e[99;99HX", "\n\n\n\n         X", "4,10");
    row("f moves like H", "\\e[2;2fX", "\n X", "1,2");
    // From (2,2) up to (1,2) for X, down two from (1,3) to (3,3) for Y, forward three from (3,4)
    // to (3,7) for Z, then back nine from column 8, which stops at column 0 for W.
    row("up down forward back", "\\e[3;3H\\e[AX\\e[2BY\\e[3CZ\\e[9DW", "\n  X\n\nW  Y   Z", "3,1");
    row("up stops at the top", "\\e[2;1H\\e[9AX", "X", "0,1");
    // Both moves also go to column 0: two lines down puts c at (2,0), one line up puts d at (1,0).
    row("next and previous line", "ab\\e[2Ec\\e[Fd", "ab\nd\nc", "1,1");
    row("column absolute", "abcdef\\e[3GX\\e[9`Y", "abXdef  Y", "0,9");
    row("line absolute", "ab\\e[4dX", "ab\n\n\n  X", "3,3");
    // The cursor's own cell is erased too: columns 2 and 3 of the second row go, and all of the
    // third. The next row erases the other way and again takes the cursor's cell, which leaves
    // only the last b.
    row("erase below", "aaaa\r\nbbbb\r\ncccc\\e[2;3H\\e[J", "aaaa\nbb", "1,2");
    row("erase above", "aaaa\r\nbbbb\r\ncccc\\e[2;3H\\e[1J", "\n   b\ncccc", "1,2");
    row("erase all", "aaaa\r\nbbbb\\e[2J", "", "1,4");
    row("erase to the line end", "abcdef\\e[1;3H\\e[K", "ab", "0,2");
    row("erase to the line start", "abcdef\\e[1;3H\\e[1K", "   def", "0,2");
    row("erase the line", "abcdef\\e[1;3H\\e[2K", "", "0,2");
    // Erasing blanks cells in place, so "ef" does not move. Deleting, in the row below, pulls the
    // rest of the line to the left instead.
    row("erase characters", "abcdef\\e[1;2H\\e[3X", "a   ef", "0,1");
    row("delete characters", "abcdef\r\\e[2P", "cdef", "0,0");
    row("insert blanks", "abc\r\\e[2@X", "X abc", "0,1");
    row("insert blanks push off the end", "0123456789\r\\e[3@", "   0123456", "0,0");
    // X and Y push "abc" to the right, giving "XYabc". With insert mode off again Z overwrites the
    // a.
    row("insert mode", "abc\r\\e[4hXY\\e[4lZ", "XYZbc", "0,3");
    row("backspace", "abc\b\bX", "aXc", "0,2");
    // The first tab goes from column 1 to 8. After b there is no stop left before the edge, so the
    // second tab halts in column 9, where c still fits.
    row("tab stops, the last one at the right edge", "a\tb\tc", "a       bc", "0,10");
    // All stops are cleared before one is set at column 3. From column 0 the tab can then land
    // only there, which shows both halves working.
    row("tab set and clear", "\\e[3g\\e[1;4H\\eH\r\tX", "   X", "0,4");
    row("back tab", "\\e[1;10H\\e[ZX", "        X", "0,9");
    // Two blank lines enter at row 1 and push the rest down; 4 and 5 leave at the bottom and are
    // lost.
    row("insert lines", "1\r\n2\r\n3\r\n4\r\n5\\e[2;1H\\e[2L", "1\n\n\n2\n3", "1,0");
    row("delete lines", "1\r\n2\r\n3\r\n4\r\n5\\e[2;1H\\e[2M", "1\n4\n5", "1,0");
    // The region is rows 1 to 3. The line inserted at row 2 pushes 3 down and 4 out of the region,
    // while 5 below it must not move.
    row("insert lines within the region", "1\r\n2\r\n3\r\n4\r\n5\\e[2;4r\\e[3;1H\\e[L", "1\n2\n\n3\n5", "2,0");
    row("delete lines within the region", "1\r\n2\r\n3\r\n4\r\n5\\e[2;4r\\e[2;1H\\e[M", "1\n3\n4\n\n5", "1,0");
    // The cursor stands in row 4, outside the region of rows 1 and 2, so inserting a line does
    // nothing at all.
    row("lines outside the region stay", "1\r\n2\r\n3\r\n4\r\n5\\e[2;3r\\e[5;1H\\e[L", "1\n2\n3\n4\n5", "4,0");
    // LF on the region's last row scrolls only the region: 2 leaves, 3 and 4 move up, and X is
    // written in the blank row above 5. The next row shows the same in reverse, with 4 pushed out
    // at the bottom.
    row("scroll region scrolls", "1\r\n2\r\n3\r\n4\r\n5\\e[2;4r\\e[4;1H\nX", "1\n3\n4\nX\n5", "3,1");
    row("reverse index at the region top", "1\r\n2\r\n3\r\n4\r\n5\\e[2;4r\\e[2;1H\\eMX", "1\nX\n2\n3\n5", "1,1");
    // Scrolling moves the text and leaves the cursor: 3 goes from row 2 to row 0 and back to row
    // 1, while the cursor stays at (2,1).
    row("scroll up and down", "1\r\n2\r\n3\\e[2S\\e[1T", "\n3", "2,1");
    row("index and next line", "ab\\eDc\\eEd", "ab\n  c\nd", "2,1");
    row("save and restore the cursor", "ab\\e7\\e[4;4Hc\\e8d", "abd\n\n\n   c", "0,3");
    row("CSI s and u save and restore", "ab\\e[s\\e[4;4Hc\\e[ud", "abd\n\n\n   c", "0,3");
    row("repeat the last character", "ab\\e[3b", "abbbb", "0,5");
    row("wrap at the right edge", "0123456789ab", "0123456789\nab", "1,2");
    // Filling the last column does not move to the next row yet. Otherwise a line exactly as wide
    // as the screen, followed by CR LF, would leave an empty row behind it.
    row("no wrap until the next character", "0123456789", "0123456789", "0,10");
    row("CR after a full line stays on it", "0123456789\rX", "X123456789", "0,1");
    // Without autowrap 9, a, b and c are all written to column 9, so c remains. The cursor reports
    // 9 and not 10, as no wrap is pending.
    row("autowrap off", "\\e[?7l0123456789abc", "012345678c", "0,9");
    // In origin mode rows count from the top of the region: row 1 is screen row 1 counted from 0,
    // and row 9 is held to the region's bottom, screen row 3.
    row("origin mode", "\\e[2;4r\\e[?6h\\e[1;1HX\\e[9;1HY", "\nX\n\nY", "3,1");
    // The temporary byte array lives until the end of the whole call, and the lambda copies the
    // text into a QString within it, so passing constData() is valid here.
    row("line drawing set", "\\e(0lqk\\e(Bq", QString::fromUtf8("\u250c\u2500\u2510q").toUtf8().constData(), "0,4");
    // G1 is given the line drawing set first; SO then selects it for one q and SI returns to G0,
    // where q is a plain letter.
    row("shift out to G1", "\\e)0\x0eq\x0fq", QString::fromUtf8("\u2500q").toUtf8().constData(), "0,2");
    row("alignment test", "\\e#8", "EEEEEEEEEE\nEEEEEEEEEE\nEEEEEEEEEE\nEEEEEEEEEE\nEEEEEEEEEE", "0,0");
    row("full reset", "abc\\e[2;3r\\ec", "", "0,0");
    row("soft reset keeps the text", "abc\\e[!pd", "abcd", "0,4");
    row("private modes show nothing", "a\\e[?25l\\e[?2004h\\e[?1h\\e=b\\e[?1l\\e>", "ab", "0,2");
    row("window operations show nothing", "a\\e[22;0;0tb\\e[23;0;0t", "ab", "0,2");
    row("cursor shape shows nothing", "a\\e[2 qb", "ab", "0,2");
    row("device control string dropped", "a\\eP1$r0m\\e\\b", "ab", "0,2");
    // Two wide characters and an x take 2 + 2 + 1 = 5 columns. The second column of a wide
    // character adds nothing to the text, so no gap shows.
    row("wide characters take two columns", "\xe4\xb8\xad\xe6\x96\x87x", "\xe4\xb8\xad\xe6\x96\x87x", "0,5");
    // The mark takes no column of its own, so the cursor ends at 2 and not 3.
    row("combining mark joins its character", "e\xcc\x81x", "e\xcc\x81x", "0,2");
    // In a QString this is a surrogate pair. When the stream is fed one QChar at a time its halves
    // arrive in separate calls, and the screen has to join them into one character of two columns.
    row("emoji outside the BMP", "\xf0\x9f\x98\x80x", "\xf0\x9f\x98\x80x", "0,3");
}

// Feeds every row twice, whole and then split, because output from a process can be cut at any
// point. A sequence begun in one Feed must be finished by the next with the same result.
void tst_termscreen::sequences()
{
    QFETCH(QString, input);
    QFETCH(QString, screen);
    QFETCH(QString, cursor);
    CTermScreen whole(5, 10);
    whole.Feed(input);
    QCOMPARE(whole.Text(), screen);
    QCOMPARE(Cursor(whole), cursor);
    // The same stream one character at a time.
    CTermScreen bytes(5, 10);
    // One QChar is one UTF-16 unit, which is the finest cut possible and splits surrogate pairs as
    // well as sequences.
    for (const QChar c : input)
        bytes.Feed(QString(c));
    QCOMPARE(bytes.Text(), screen);
    QCOMPARE(Cursor(bytes), cursor);
}

// Each letter from a to q is printed under the attributes in force at that point, so column n
// shows the state after the sequences before the n-th letter. Attributes carry over from letter to
// letter until something ends them. The 17 letters fit in 20 columns, so all stay in row 0.
void tst_termscreen::attributes()
{
    CTermScreen screen(3, 20);
    screen.Feed(Esc("a\\e[1;31mb\\e[0mc\\e[7md\\e[27me\\e[7;7mf\\e[m"
                    "\\e[38;5;196mg\\e[38;2;1;2;3mh\\e[39;44mi\\e[49;4;3;9mj\\e[22;23;24;29mk"
                    "\\e[92ml\\e[1m\\e[22mm\\e[2mn\\e[8mo\\e[28mp\\e[0;5mq"));
    const auto cell = [&screen](int column) { return screen.Row(0).cells[size_t(column)].attr; };
    QCOMPARE(cell(0), CTermScreen::Attr());
    QCOMPARE(cell(1).fg, CTermScreen::Rgb(255, 0, 0));
    QCOMPARE(cell(1).flags, quint16(CTermScreen::Bold));
    // SGR 0 has to drop the colour as well as the bold flag, hence the comparison with a whole
    // default Attr and not only its flags.
    QCOMPARE(cell(2), CTermScreen::Attr());
    QCOMPARE(cell(3).flags, quint16(CTermScreen::Reverse));
    // 27 ends reverse video; 7 twice stays reversed.
    QCOMPARE(cell(4).flags, quint16(0));
    QCOMPARE(cell(5).flags, quint16(CTermScreen::Reverse));
    // 196 lies in the 6 x 6 x 6 colour cube that starts at 16: 196 - 16 = 180 = 5 * 36, so red is
    // at its highest step and green and blue are 0.
    QCOMPARE(cell(6).fg, CTermScreen::Rgb(255, 0, 0));
    QCOMPARE(cell(7).fg, CTermScreen::Rgb(1, 2, 3));
    // 39 ends the foreground of the letter before while 44 sets a background in the same sequence;
    // a default colour has its own marker value and is not a fixed RGB.
    QCOMPARE(cell(8).fg, CTermScreen::kDefaultColour);
    QCOMPARE(cell(8).bg, CTermScreen::Rgb(0, 0, 255));
    QCOMPARE(cell(9).bg, CTermScreen::kDefaultColour);
    QCOMPARE(cell(9).flags, quint16(CTermScreen::Underline | CTermScreen::Italic | CTermScreen::Strike));
    QCOMPARE(cell(10).flags, quint16(0));
    QCOMPARE(cell(11).fg, CTermScreen::Rgb(0, 255, 0));
    // 22 ends bold here and dim elsewhere; the letter is printed after both 1 and 22, so no flag
    // remains.
    QCOMPARE(cell(12).flags, quint16(0));
    QCOMPARE(cell(13).flags, quint16(CTermScreen::Dim));
    // Flags add up: dim was set for n and is still on when 8 makes o invisible. 28 then removes
    // only invisible, so p is dim again.
    QCOMPARE(cell(14).flags, quint16(CTermScreen::Dim | CTermScreen::Invisible));
    QCOMPARE(cell(15).flags, quint16(CTermScreen::Dim));
    // The 0 in "0;5" acts before the 5, as parameters apply from left to right: dim goes and blink
    // alone is left.
    QCOMPARE(cell(16).flags, quint16(CTermScreen::Blink));

    // Erasing paints with the current background.
    screen.Feed(Esc("\\e[2;1H\\e[42m\\e[K\\e[0m"));
    // Column 19 was never written to, so its green can come only from the erase.
    QCOMPARE(screen.Row(1).cells[19].attr.bg, CTermScreen::Rgb(0, 255, 0));

    // The palette is read when a sequence names a colour.
    std::array<CTermScreen::Colour, 8> palette{};
    // The other seven entries stay zero. The red here differs from the default one, so the two
    // checks below can tell which palette a cell was coloured with.
    palette[1] = CTermScreen::Rgb(1, 1, 1);
    screen.SetPalette(palette);
    screen.Feed(Esc("\\e[3;1H\\e[31mr"));
    QCOMPARE(screen.Row(2).cells[0].attr.fg, CTermScreen::Rgb(1, 1, 1));
    // Cells hold the finished colour, not its number, so text printed before the palette changed
    // keeps the old red.
    QCOMPARE(screen.Row(0).cells[1].attr.fg, CTermScreen::Rgb(255, 0, 0));
}

// restoresCursor is false for 47, which switches screens without saving a position. In the last
// row 1048 saves before the switch and restores after the way back, which together does what 1049
// does alone.
void tst_termscreen::alternateScreen_data()
{
    QTest::addColumn<QString>("enter");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("restoresCursor");
    QTest::newRow("1049") << Esc("\\e[?1049h") << Esc("\\e[?1049l") << true;
    QTest::newRow("1049 as smcup and rmcup send it") << Esc("\\e[?1049h\\e[22;0;0t") << Esc("\\e[?1049l\\e[23;0;0t") << true;
    QTest::newRow("47") << Esc("\\e[?47h") << Esc("\\e[?47l") << false;
    QTest::newRow("1047 with 1048") << Esc("\\e[?1048h\\e[?1047h") << Esc("\\e[?1047l\\e[?1048l") << true;
}

// Plays a pager over a shell screen: enter, draw, scroll, leave. The text from before must come
// back unchanged whichever pair of sequences is used.
void tst_termscreen::alternateScreen()
{
    QFETCH(QString, enter);
    QFETCH(QString, leave);
    QFETCH(bool, restoresCursor);
    CTermScreen screen(5, 10);
    screen.Feed(QStringLiteral("$ ls\r\na b\r\n$ "));
    // Text and cursor are copied before the switch, since the main screen cannot be read through
    // Text() while the alternate one is shown.
    const QString before = screen.Text();
    const QString cursor = Cursor(screen);
    screen.Feed(enter);
    QVERIFY(screen.AlternateScreen());
    // A pager draws a page over the whole screen and scrolls it.
    screen.Feed(Esc("\\e[H\\e[2J"));
    QCOMPARE(screen.Text(), QString());
    // Each number ends with CR LF, so after twelve the cursor is on a thirteenth line. Five rows
    // show 9 to 12 and the empty last one, where the colon goes; eight lines have scrolled off.
    for (int i = 1; i <= 12; ++i)
        screen.Feed(QStringLiteral("%1\r\n").arg(i));
    screen.Feed(Esc("\\e[7m:\\e[27m"));
    QCOMPARE(screen.Text(), QStringLiteral("9\n10\n11\n12\n:"));
    screen.Feed(leave);
    QVERIFY(!screen.AlternateScreen());
    QCOMPARE(screen.Text(), before);
    if (restoresCursor)
        QCOMPARE(Cursor(screen), cursor);
    // Nothing the pager showed is kept for scrolling back.
    QCOMPARE(Texts(screen.TakeScrolledOff()), QStringList());
    // Entering again starts from a clean alternate screen only for 1049; the main screen
    // is untouched either way.
    screen.Feed(enter + QStringLiteral("x") + leave);
    QCOMPARE(screen.Text(), before);
}

void tst_termscreen::scrolledOffLines()
{
    CTermScreen screen(3, 10);
    screen.Feed(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5"));
    QCOMPARE(screen.Text(), QStringLiteral("3\n4\n5"));
    // Five lines on three rows push out two. Taking them hands them over in the order they left
    // and empties the store, so the second call gives nothing.
    QCOMPARE(Texts(screen.TakeScrolledOff()), (QStringList{"1", "2"}));
    QCOMPARE(Texts(screen.TakeScrolledOff()), QStringList());
    // Inside a scroll region that does not start at the top nothing is kept.
    screen.Feed(Esc("\\e[2;3r\\e[3;1H\n\n"));
    // The region is rows 1 and 2. Two line feeds on its last row push 4 and 5 out of it, and since
    // row 0 still stands above, they are discarded.
    QCOMPARE(Texts(screen.TakeScrolledOff()), QStringList());
    // A region from the top keeps its lines, as an xterm does.
    screen.Feed(Esc("\\e[1;2r\\e[2;1H\n"));
    // The region is now rows 0 and 1 with 3 in the top row, so one line feed sends 3 to the
    // scrolled-off lines.
    QCOMPARE(Texts(screen.TakeScrolledOff()), QStringList{"3"});
    // Deleted lines are gone.
    screen.Feed(Esc("\\e[r\\e[1;1H\\e[M"));
    QCOMPARE(Texts(screen.TakeScrolledOff()), QStringList());
    screen.Feed(Esc("\\e[3J"));
    // The request to clear the history is a flag that is reset when read: the first call reports
    // it and the second must not.
    QVERIFY(screen.TakeHistoryCleared());
    QVERIFY(!screen.TakeHistoryCleared());
}

// Rows of four columns split "abcdefg" after d. Row 0 is marked because its text runs on into row
// 1; row 1 ends with a CR LF and is not.
void tst_termscreen::wrapMarksLines()
{
    CTermScreen screen(3, 4);
    screen.Feed(QStringLiteral("abcdefg\r\nhi"));
    QVERIFY(screen.Row(0).wrapped);
    QVERIFY(!screen.Row(1).wrapped);
    QCOMPARE(screen.Text(), QStringLiteral("abcd\nefg\nhi"));
    // Erasing the end of a line ends its wrap.
    screen.Feed(Esc("\\e[1;2H\\e[K"));
    QVERIFY(!screen.Row(0).wrapped);
}

void tst_termscreen::resize()
{
    CTermScreen screen(5, 10);
    screen.Feed(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5"));
    // Smaller: the top rows leave so that the cursor's row stays.
    screen.Resize(3, 4);
    // The cursor was in row 4 and only three rows remain, so rows 0 and 1 leave and the cursor's
    // row becomes 2. The rows that leave count as scrolled off, as if output had pushed them.
    QCOMPARE(screen.Text(), QStringLiteral("3\n4\n5"));
    QCOMPARE(Cursor(screen), QStringLiteral("2,1"));
    QCOMPARE(Texts(screen.TakeScrolledOff()), (QStringList{"1", "2"}));
    // Larger: blank rows below; the scroll region is the whole screen again.
    screen.Resize(6, 500);
    QCOMPARE(screen.Rows(), 6);
    QCOMPARE(screen.Columns(), 500);
    QCOMPARE(screen.ScrollBottom(), 5);
    // The cursor is at column 1 behind the 5. 498 x's fill columns 1 to 498, y takes the last one,
    // 499, and z wraps to the next row.
    screen.Feed(QString(498, QLatin1Char('x')) + QStringLiteral("yz"));
    QCOMPARE(screen.RowText(2), QStringLiteral("5") + QString(498, QLatin1Char('x')) + QStringLiteral("y"));
    QCOMPARE(screen.RowText(3), QStringLiteral("z"));
    // Blank rows below the cursor go before any text does.
    CTermScreen prompt(10, 10);
    prompt.Feed(QStringLiteral("$ "));
    // Eight rows must go and all of them lie blank below the prompt, so nothing scrolls off and
    // the cursor keeps row 0.
    prompt.Resize(2, 10);
    QCOMPARE(prompt.Text(), QStringLiteral("$"));
    QCOMPARE(Cursor(prompt), QStringLiteral("0,2"));
    // 1 x 1 and 0 x 0 (kept at 1 x 1) take any output.
    screen.Resize(0, 0);
    // Sizes below 1 are raised to 1, so there is a cell for the cursor to stand on at any time.
    QCOMPARE(screen.Rows(), 1);
    QCOMPARE(screen.Columns(), 1);
    // Counts, positions and a region far larger than the grid, and a wide character that needs two
    // columns where there is one. Every one of them must stay within the single cell.
    screen.Feed(Esc("abc\\e[5;5H\\e[2L\\e[3M\\e[4@\\e[5P\\e[9X\\e[2;9r\\e[S\\e[T\xe4\xb8\xad\\e[?1049hq\\e[?1049l"));
    QCOMPARE(screen.Rows(), 1);
    // Wider than allowed is kept at the limit.
    screen.Resize(100000, 100000);
    QCOMPARE(screen.Rows(), CTermScreen::kMaxRows);
    QCOMPARE(screen.Columns(), CTermScreen::kMaxColumns);
    // Resized while on the alternate screen: both screens take the new size.
    CTermScreen alternate(5, 10);
    alternate.Feed(Esc("main\\e[?1049hpager"));
    alternate.Resize(3, 20);
    // X goes to row 2, column 19, a cell that exists only in the new size. Leaving then shows the
    // main screen, which has to have been resized along with it.
    alternate.Feed(Esc("\\e[3;20HX\\e[?1049l"));
    QCOMPARE(alternate.Text(), QStringLiteral("main"));
    QCOMPARE(Cursor(alternate), QStringLiteral("0,4"));
}

// Answers are collected for the caller to send and do not appear on the screen. The report counts
// from 1, so the cursor at (1,2) is reported as 2;3. "\e[c" and "\e[0c" mean the same and give two
// equal answers; "\e[>c" gives none.
void tst_termscreen::replies()
{
    CTermScreen screen(5, 10);
    screen.Feed(Esc("ab\\e[2;3H\\e[6n\\e[5n\\e[c\\e[0c\\e[>c"));
    QCOMPARE(screen.TakeReplies(), QByteArray("\x1b[2;3R\x1b[0n\x1b[?1;2c\x1b[?1;2c"));
    QCOMPARE(screen.TakeReplies(), QByteArray());
}

void tst_termscreen::cutAnywhere()
{
    // A stream with every kind of sequence gives the same screen fed whole, in chunks of
    // every size, and one character at a time.
    const QString stream = Esc("\\e]0;a title\a\\e[?1049h\\e[1;24r\\e[m\\e[H\\e[2J\\e[1;31mred\\e[0m\r\n"
                               "\\e[3;5Hmid\\e[K\\e[2;1H\\e[2L\\e[4;1H\\e[M\\e[7mrev\\e[27m\\e(0qq\\e(B"
                               "\\e[5;1H\xe4\xb8\xad\xe6\x96\x87\\e[3@\\e[2P\\e[?1049l\\e[?25h");
    CTermScreen whole(8, 20);
    whole.Feed(stream);
    // Chunk lengths run from 1 to 11, which moves the cuts through the sequences; mid() returns a
    // shorter last piece when the length does not divide the stream.
    for (int chunk = 1; chunk < 12; ++chunk) {
        CTermScreen cut(8, 20);
        for (int at = 0; at < stream.size(); at += chunk)
            cut.Feed(stream.mid(at, chunk));
        QCOMPARE(cut.Text(), whole.Text());
        QCOMPARE(Cursor(cut), Cursor(whole));
    }
    QCOMPARE(whole.Title(), QStringLiteral("a title"));
}

// Input that no sane program sends. The expected text is what remains once the broken or oversized
// sequence has done its work or been dropped.
void tst_termscreen::brokenAndHuge_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");

    const QString esc = QStringLiteral("\x1b");
    // The number is far beyond an int, so reading it must not overflow. The move is held to the
    // last column, and x lands in column 9 behind nine blanks.
    QTest::newRow("a million digits") << esc + QStringLiteral("[") + QString(1000000, QLatin1Char('9')) + QStringLiteral("Cx")
                                      << QStringLiteral("         x");
    QTest::newRow("a million parameters") << esc + QStringLiteral("[") + QStringLiteral("1;").repeated(1000000)
                                                 + QStringLiteral("mx")
                                          << QStringLiteral("x");
    // The counts for lines and characters act on an empty screen and change nothing. The tabs stop
    // at column 9, where x is printed, and repeating it wraps and scrolls until all 50 cells hold
    // an x.
    QTest::newRow("huge counts") << Esc("\\e[99999999L\\e[99999999M\\e[99999999@\\e[99999999P\\e[99999999X"
                                        "\\e[99999999S\\e[99999999T\\e[99999999Ix\\e[99999999b")
                                 << QStringLiteral("xxxxxxxxxx\nxxxxxxxxxx\nxxxxxxxxxx\nxxxxxxxxxx\nxxxxxxxxxx");
    // The text never gets out of the title, so the screen stays empty until the terminator that
    // the test sends afterwards.
    QTest::newRow("a title that never ends") << esc + QStringLiteral("]0;") + QString(1000000, QLatin1Char('t'))
                                             << QString();
    QTest::newRow("a device control string that never ends")
        << esc + QStringLiteral("P") + QString(1000000, QLatin1Char('d')) << QString();
    QTest::newRow("ESC alone many times") << esc.repeated(100000) + QStringLiteral("[mx") << QStringLiteral("x");
    QTest::newRow("CSI with nonsense inside") << Esc("\\e[1;2?3x\\e[12$$$$$$$$$$$$$$$$$$$$$mab") << QStringLiteral("ab");
    // CAN drops the half-read sequence, and the x after it is plain text, not its final character.
    QTest::newRow("CSI cancelled by CAN") << Esc("\\e[31\x18x") << QStringLiteral("x");
    QTest::newRow("CSI ended by a new ESC") << Esc("\\e[31\\e[32mx") << QStringLiteral("x");
    QTest::newRow("control characters inside CSI act") << Esc("a\\e[2\r\nCb") << QStringLiteral("a\n  b");
    QTest::newRow("bad scroll region") << Esc("\\e[9;2r\\e[0;0r\\e[99999;99999rx") << QStringLiteral("x");
    QTest::newRow("negative-looking parameters") << Esc("\\e[-5;-5Hx") << QStringLiteral("x");
    // The code point U+009B does not start a sequence here, so "1m" is printed. The surrogates
    // come low before high and form no pair; neither leaves a trace in the text.
    QTest::newRow("C1 controls and lone surrogates") << QString(QChar(0x9b)) + QStringLiteral("1m")
                                                            + QString(QChar(0xdc00)) + QString(QChar(0xd800))
                                                            + QStringLiteral("x")
                                                     << QStringLiteral("1mx");
    QTest::newRow("private marker after parameters") << Esc("\\e[1?2hx") << QStringLiteral("x");
    QTest::newRow("unknown modes") << Esc("\\e[?99999h\\e[99999l\\e[?1000;1006hx") << QStringLiteral("x");
    // With nothing saved, each restore leaves the cursor where a new screen has it, at the top
    // left.
    QTest::newRow("restore without save") << Esc("\\e8\\e[u\\e[?1048l\\e[?1049lx") << QStringLiteral("x");
    QTest::newRow("repeat with nothing printed") << Esc("\\e[5bx") << QStringLiteral("x");
    // Index 999 and components of 999 do not fit a colour, and the sequences also stop where an
    // index or a colour form is still due. Only the text is compared here.
    QTest::newRow("colour numbers out of range") << Esc("\\e[38;5;999;48;2;999;999;999;38;5m\\e[38mx")
                                                 << QStringLiteral("x");
}

// The closing feed ends an open string with ESC and backslash, cancels any half-read sequence with
// CAN and resets the attributes. It prints nothing, so the text compared is that of the row's
// input alone.
void tst_termscreen::brokenAndHuge()
{
    QFETCH(QString, input);
    QFETCH(QString, after);
    CTermScreen screen(5, 10);
    screen.Feed(input);
    // The terminal goes on working: plain text after the stream lands where it should.
    screen.Feed(Esc("\\e\\\x18\\e[m"));
    QCOMPARE(screen.Text(), after);
    QVERIFY(screen.Rows() == 5 && screen.Columns() == 10);
}

namespace {

// What terminfo says a capability of TERM=xterm is: "cup 1 2" runs tput -T xterm cup 1 2.
QString Capability(const QString &call)
{
    // Asks the terminfo database of the machine, so the test follows the entry that real programs
    // get. The name and each parameter have to be separate arguments, hence the split at spaces.
    QProcess tput;
    tput.start(QStringLiteral("tput"), QStringList{QStringLiteral("-T"), QStringLiteral("xterm")} + call.split(QLatin1Char(' ')));
    // A tput that is absent or hangs gives an empty string after at most ten seconds; the caller
    // treats empty as a failure.
    if (!tput.waitForFinished(10000))
        return QString();
    return QString::fromLatin1(tput.readAllStandardOutput());
}

// The capabilities of the entry that the table below runs, and those that do nothing
// here on purpose: printer control, memory lock, meta mode, left and right margins,
// the visible bell, and the old colour forms that ncurses uses only without setaf.
const QStringList kIgnored = {"mc0", "mc4", "mc5", "meml", "memu", "smm", "rmm", "mgc", "smglp", "smglr", "smgrp",
                              "flash", "bel", "setb", "setf", "u6", "u8", "acsc"};

// A static inside the function exists from the first call on, whichever test asks first. Names are
// added per call, so one that several rows use is in the list several times.
QStringList &Covered()
{
    static QStringList names;
    return names;
}

} // namespace

// Building a row also records the capabilities it runs, so a new row counts as covered at once.
// Parameters are those of terminfo and count from 0: "cup 1 2" is row 1, column 2.
void tst_termscreen::terminfo_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("cursor");

    // The screen starts with rows of a to e and the cursor after the e's (4,4). A call
    // that is not a capability ("=X") is text.
    const auto row = [](const char *name, const QStringList &calls, const char *screen, const char *cursor) {
        // Only the word before the first space is the name: "cup 1 2" adds "cup". Text calls are
        // passed over.
        for (const QString &call : calls) {
            if (!call.startsWith(QLatin1Char('=')))
                Covered() << call.section(QLatin1Char(' '), 0, 0);
        }
        QTest::newRow(name) << calls << QString::fromUtf8(screen) << QString::fromLatin1(cursor);
    };
    const QString all = QStringLiteral("aaaa\nbbbb\ncccc\ndddd\neeee");
    row("cup", {"cup 1 2", "=X"}, "aaaa\nbbXb\ncccc\ndddd\neeee", "1,3");
    row("home", {"home", "=X"}, "Xaaa\nbbbb\ncccc\ndddd\neeee", "0,1");
    row("clear", {"clear"}, "", "0,0");
    row("cuu1", {"cuu1", "=X"}, "aaaa\nbbbb\ncccc\nddddX\neeee", "3,5");
    row("cuu", {"cuu 3", "=X"}, "aaaa\nbbbbX\ncccc\ndddd\neeee", "1,5");
    row("cud1", {"home", "cud1", "=X"}, "aaaa\nXbbb\ncccc\ndddd\neeee", "1,1");
    row("cud", {"home", "cud 2", "=X"}, "aaaa\nbbbb\nXccc\ndddd\neeee", "2,1");
    row("cub1", {"cup 0 3", "cub1", "=X"}, "aaXa\nbbbb\ncccc\ndddd\neeee", "0,3");
    row("cub", {"cup 0 3", "cub 2", "=X"}, "aXaa\nbbbb\ncccc\ndddd\neeee", "0,2");
    row("cuf1", {"home", "cuf1", "=X"}, "aXaa\nbbbb\ncccc\ndddd\neeee", "0,2");
    row("cuf", {"home", "cuf 3", "=X"}, "aaaX\nbbbb\ncccc\ndddd\neeee", "0,4");
    row("hpa", {"hpa 6", "=X"}, "aaaa\nbbbb\ncccc\ndddd\neeee  X", "4,7");
    row("vpa", {"vpa 1", "=X"}, "aaaa\nbbbbX\ncccc\ndddd\neeee", "1,5");
    row("cr and nel", {"cr", "=X", "cup 1 2", "nel", "=Y"}, "aaaa\nbbbb\nYccc\ndddd\nXeee", "2,1");
    row("el", {"cup 1 1", "el"}, "aaaa\nb\ncccc\ndddd\neeee", "1,1");
    row("el1", {"cup 1 1", "el1"}, "aaaa\n  bb\ncccc\ndddd\neeee", "1,1");
    row("ed", {"cup 1 1", "ed"}, "aaaa\nb", "1,1");
    row("il1", {"cup 1 0", "il1"}, "aaaa\n\nbbbb\ncccc\ndddd", "1,0");
    row("il", {"cup 1 0", "il 2"}, "aaaa\n\n\nbbbb\ncccc", "1,0");
    row("dl1", {"cup 1 0", "dl1"}, "aaaa\ncccc\ndddd\neeee", "1,0");
    row("dl", {"cup 1 0", "dl 2"}, "aaaa\ndddd\neeee", "1,0");
    row("dch1", {"cup 0 1", "dch1"}, "aaa\nbbbb\ncccc\ndddd\neeee", "0,1");
    row("dch", {"cup 0 1", "dch 2"}, "aa\nbbbb\ncccc\ndddd\neeee", "0,1");
    row("ich", {"cup 0 1", "ich 2"}, "a  aaa\nbbbb\ncccc\ndddd\neeee", "0,1");
    row("ech", {"cup 0 1", "ech 2"}, "a  a\nbbbb\ncccc\ndddd\neeee", "0,1");
    // X is inserted and makes the row "aXaaa"; after rmir the Y overwrites the a in column 2.
    row("smir and rmir", {"cup 0 1", "smir", "=X", "rmir", "=Y"}, "aXYaa\nbbbb\ncccc\ndddd\neeee", "0,3");
    row("csr and ind", {"csr 1 3", "cup 3 0", "ind", "=X"}, "aaaa\ncccc\ndddd\nX\neeee", "3,1");
    row("csr and ri", {"csr 1 3", "cup 1 0", "ri", "=X"}, "aaaa\nX\nbbbb\ncccc\neeee", "1,1");
    row("indn", {"csr 1 3", "cup 1 0", "indn 2"}, "aaaa\ndddd\n\n\neeee", "1,0");
    row("rin", {"csr 1 3", "cup 1 0", "rin 1"}, "aaaa\n\nbbbb\ncccc\neeee", "1,0");
    // 88 is the character code of X and 3 is the total number printed, not the number of copies
    // after a first one.
    row("rep", {"home", "rep 88 3"}, "XXXa\nbbbb\ncccc\ndddd\neeee", "0,3");
    row("sc and rc", {"sc", "home", "=X", "rc", "=Y"}, "Xaaa\nbbbb\ncccc\ndddd\neeeeY", "4,5");
    row("smcup and rmcup", {"smcup", "clear", "=pager", "rmcup", "=X"}, "aaaa\nbbbb\ncccc\ndddd\neeeeX", "4,5");
    row("smacs and rmacs", {"smacs", "=qx", "rmacs", "=q"}, "aaaa\nbbbb\ncccc\ndddd\neeee─│q", "4,7");
    row("ht", {"home", "ht", "=X"}, "aaaa    X\nbbbb\ncccc\ndddd\neeee", "0,9");
    row("tbc and hts", {"tbc", "cup 0 2", "hts", "home", "ht", "=X"}, "aaXa\nbbbb\ncccc\ndddd\neeee", "0,3");
    row("cbt", {"cup 0 9", "cbt", "=X"}, "aaaa    X\nbbbb\ncccc\ndddd\neeee", "0,9");
    // Without autowrap the last column is written over; with it back the next character
    // still goes there, the one after it to the next line.
    row("rmam and smam", {"rmam", "=123456789", "smam", "=xy"}, "bbbb\ncccc\ndddd\neeee12345x\ny", "4,1");
    // The region and insert mode are set first so that the reset has something to undo: if insert
    // mode were still on, the X would push the row to "Xaaaa".
    row("is2 and rs2 keep the text", {"csr 1 2", "smir", "is2", "rs2", "cup 0 0", "=X"}, "Xaaa\nbbbb\ncccc\ndddd\neeee", "0,1");
    row("rs1 clears", {"rs1"}, "", "0,0");
    row("u7 and u9 only answer", {"u7", "u9"}, all.toUtf8().constData(), "4,4");
    row("colours and attributes print nothing", {"bold", "dim", "blink", "invis", "rev", "smso", "rmso", "smul", "rmul",
                                                  "sitm", "ritm", "setaf 1", "setab 2", "op", "sgr 1 1 1 1 1 1 1 0 0", "sgr0",
                                                  "civis", "cnorm", "cvvis", "smkx", "rmkx"},
        all.toUtf8().constData(), "4,4");
}

// Starts from the screen that the table describes and feeds the calls in order: text as it stands,
// capabilities as the bytes tput prints for them.
void tst_termscreen::terminfo()
{
    QFETCH(QStringList, calls);
    QFETCH(QString, screen);
    QFETCH(QString, cursor);
    CTermScreen terminal(5, 10);
    terminal.Feed(QStringLiteral("aaaa\r\nbbbb\r\ncccc\r\ndddd\r\neeee"));
    for (const QString &call : calls) {
        if (call.startsWith(QLatin1Char('='))) {
            terminal.Feed(call.mid(1));
            continue;
        }
        const QString bytes = Capability(call);
        // Empty output means that tput failed or the entry has no such capability. The test stops
        // with the call's name, as feeding nothing would only show up later as a puzzling
        // difference.
        QVERIFY2(!bytes.isEmpty(), qPrintable(call));
        terminal.Feed(bytes);
    }
    QCOMPARE(terminal.Text(), screen);
    QCOMPARE(Cursor(terminal), cursor);
}

// Compares the table with the entry itself, so a capability that a newer terminfo adds shows up by
// name instead of going unnoticed.
void tst_termscreen::terminfoIsCovered()
{
    // Every string capability of the entry, apart from the keys, is run above or left
    // alone on purpose.
    QProcess infocmp;
    // With -1 infocmp prints one capability per line, which lets the loop below take them apart
    // line by line.
    infocmp.start(QStringLiteral("infocmp"), {QStringLiteral("-1"), QStringLiteral("xterm")});
    QVERIFY(infocmp.waitForFinished(10000));
    QStringList missing;
    for (const QString &line : QString::fromLatin1(infocmp.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed();
        // String capabilities have the form name=value. Comment lines start with #, and booleans
        // and numbers contain no equals sign.
        if (entry.startsWith(QLatin1Char('#')) || !entry.contains(QLatin1Char('=')))
            continue;
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        if (name.startsWith(QLatin1Char('k')) || kIgnored.contains(name) || Covered().contains(name))
            continue;
        missing << name;
    }
    // Guards against a list that was never filled, where the comparison below would name nearly
    // the whole entry.
    QVERIFY(Covered().size() > 50);
    QCOMPARE(missing, QStringList());

    // The capabilities that work alone.
    CTermScreen terminal(5, 10);
    terminal.Feed(Capability(QStringLiteral("smkx")));
    QVERIFY(terminal.ApplicationCursorKeys());
    terminal.Feed(Capability(QStringLiteral("rmkx")));
    QVERIFY(!terminal.ApplicationCursorKeys());
    terminal.Feed(Capability(QStringLiteral("civis")));
    QVERIFY(!terminal.CursorVisible());
    terminal.Feed(Capability(QStringLiteral("cnorm")));
    QVERIFY(terminal.CursorVisible());
    // "ab" leaves the cursor in column 2, reported as 3. The answers come in the order of the
    // questions.
    terminal.Feed(QStringLiteral("ab") + Capability(QStringLiteral("u7")) + Capability(QStringLiteral("u9")));
    QCOMPARE(terminal.TakeReplies(), QByteArray("\x1b[1;3R\x1b[?1;2c"));
    // Each call gets a new screen, so no attribute leaks from one check into the next; the x makes
    // the current attributes readable from a cell.
    const auto attrAfter = [](const QStringList &calls) {
        CTermScreen one(2, 10);
        for (const QString &call : calls)
            one.Feed(Capability(call));
        one.Feed(QStringLiteral("x"));
        return one.Row(0).cells[0].attr;
    };
    QCOMPARE(attrAfter({"bold"}).flags, quint16(CTermScreen::Bold));
    QCOMPARE(attrAfter({"dim"}).flags, quint16(CTermScreen::Dim));
    QCOMPARE(attrAfter({"blink"}).flags, quint16(CTermScreen::Blink));
    QCOMPARE(attrAfter({"invis"}).flags, quint16(CTermScreen::Invisible));
    QCOMPARE(attrAfter({"rev"}).flags, quint16(CTermScreen::Reverse));
    QCOMPARE(attrAfter({"smso"}).flags, quint16(CTermScreen::Reverse));
    QCOMPARE(attrAfter({"smso", "rmso"}).flags, quint16(0));
    QCOMPARE(attrAfter({"smul"}).flags, quint16(CTermScreen::Underline));
    QCOMPARE(attrAfter({"smul", "rmul"}).flags, quint16(0));
    QCOMPARE(attrAfter({"sitm"}).flags, quint16(CTermScreen::Italic));
    QCOMPARE(attrAfter({"sitm", "ritm"}).flags, quint16(0));
    QCOMPARE(attrAfter({"bold", "sgr0"}).flags, quint16(0));
    // The nine parameters are standout, underline, reverse, blink, dim, bold, invisible, protected
    // and alternate character set. The second and sixth are on.
    QCOMPARE(attrAfter({"sgr 0 1 0 0 0 1 0 0 0"}).flags, quint16(CTermScreen::Underline | CTermScreen::Bold));
    QCOMPARE(attrAfter({"setaf 1"}).fg, CTermScreen::Rgb(255, 0, 0));
    QCOMPARE(attrAfter({"setab 2"}).bg, CTermScreen::Rgb(0, 255, 0));
    QCOMPARE(attrAfter({"setaf 1", "setab 2", "op"}), CTermScreen::Attr());
}

QTEST_GUILESS_MAIN(tst_termscreen)
#include "tst_termscreen.moc"
