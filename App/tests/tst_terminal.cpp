// The terminal view: how output chunks are shown (escape sequences, breaks at the
// terminal's width, chunks cut anywhere), the bytes keys send, copying, zoom, and a real
// bash on a pseudo-terminal.

#include "App/tests/TestApp.h"
#include "Components/StdComponent/ConsoleProcess.h"
#include "Components/StdComponent/Terminal.h"
#include "Components/StdComponent/TerminalsManager.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <csignal>

using TE::SDK::CConsoleProcess;
using TE::SDK::CTerminal;

namespace {

// U+2028 parts lines inside one text block, so a line broken at the terminal's width is still one
// paragraph. Paragraph ends are U+2029, which keeps the two kinds of break apart in the tests
// below.
const QString kSoft = QString(QChar(0x2028));

// The document's text with soft breaks kept and paragraph ends as "\n".
QString RawText(const CTerminal &terminal)
{
    // toPlainText() would turn both kinds of break into "\n"; the raw text still tells them apart.
    QString text = terminal.document()->toRawText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    return text;
}

// The text the view shows, without the blank rows at the bottom of the screen.
QString Shown(const CTerminal &terminal)
{
    QString text = RawText(terminal);
    // Blank lines that a program printed last are dropped too, not just unused rows: "ab\n\n\n"
    // gives "ab". Lines that hold blanks stay.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The format of the character at position.
QTextCharFormat FormatAt(CTerminal &terminal, int position)
{
    // charFormat() reports the character before the cursor's position, so the cursor must end at
    // position + 1. The position has to be that of a visible character, not of a paragraph end.
    QTextCursor cursor(terminal.document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

// Tells whether a process is still running, counting a zombie as gone. It reads Linux's /proc,
// where the state letter follows the command name in parentheses, so a zombie's stat holds ") Z ".
// If the process vanishes between the two reads, the text is empty and the answer is true once
// more; callers that poll get the right answer on the next try.
bool ProcessExists(int pid)
{
    return pid > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid))
           && !QString::fromLatin1(
                   [pid] {
                       QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
                       return status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
                   }())
                   .contains(QLatin1String(") Z "));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Most tests hand text straight to OnDataRead(), which needs no process and
// gives the same result each time. The tests that start a shell must poll with QTRY_ macros, as
// its output arrives through the event loop. WriteShell() is no slot, so it is not run as a test.
class tst_terminal : public QObject
{
    Q_OBJECT

private slots:
    void output_data();
    void output();
    void formats();
    void reverseVideo();
    void longLineBreaksAndCopiesWhole();
    void splitCharacterComesOutWhole();
    void scrolledOffLinesStayAbove();
    void alternateScreenLeavesTheViewAsItWas();
    void hostileOutputAndSizes();
    void keys_data();
    void keys();
    void functionKeysGoToFullScreenPrograms();
    void zoomStopsAtThreePoints();
    void realShell();
    void closingReapsTheShell();
    void shellThatCannotStart();
    void defaultShell();

private:
    // A wrapper that runs bash without start-up files and with a known prompt.
    QString WriteShell(QTemporaryDir &dir, const QByteArray &body = {});
};

// Each string in "chunks" becomes one OnDataRead() call, so a row with two strings shows what
// happens when a read ends in the middle of something. "expected" is compared with Shown(), that
// is, without the line ends at the bottom.
void tst_terminal::output_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QString>("expected");

    const QString esc = QStringLiteral("\x1b");
    QTest::newRow("plain lines") << QStringList{QStringLiteral("ab\r\ncd")} << QStringLiteral("ab\ncd");
    // The "\a" ends the title; the "b" behind it is ordinary text again and must show.
    QTest::newRow("window title vanishes") << QStringList{QStringLiteral("a") + esc + QStringLiteral("]0;title\ab")}
                                           << QStringLiteral("ab");
    // The half title must neither show nor be forgotten at the end of the first chunk, or "tle"
    // would come out as text.
    QTest::newRow("window title cut between reads")
        << QStringList{QStringLiteral("a") + esc + QStringLiteral("]0;ti"), QStringLiteral("tle\ab")}
        << QStringLiteral("ab");
    // The caret stays where it was: its line is filled up to it.
    QTest::newRow("2J empties") << QStringList{QStringLiteral("abc\r\ndef"), esc + QStringLiteral("[2J")}
                                << QStringLiteral("\n   ");
    // Rows and columns count from 1: the caret goes to the "c" of the first line, and K erases
    // from there, the caret's own cell included.
    QTest::newRow("K deletes to the line end")
        << QStringList{QStringLiteral("abcdef\r\nxyz"), esc + QStringLiteral("[1;3H") + esc + QStringLiteral("[K")}
        << QStringLiteral("ab\nxyz");
    // CR only moves the caret, so "AB" overwrites to "ABcdef" first; K then removes "cdef".
    QTest::newRow("CR then K") << QStringList{QStringLiteral("abcdef\rAB") + esc + QStringLiteral("[K")}
                               << QStringLiteral("AB");
    QTest::newRow("5;10H pads with blanks")
        << QStringList{QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6"), esc + QStringLiteral("[5;10HX")}
        << QStringLiteral("1\n2\n3\n4\n5        X\n6");
    // The sequence ends at its "l", so the "b" right after it is text.
    QTest::newRow("cursor visibility shows nothing")
        << QStringList{QStringLiteral("a") + esc + QStringLiteral("[?25lb") + esc + QStringLiteral("[?25h")}
        << QStringLiteral("ab");
    QTest::newRow("bracketed paste mode shows nothing")
        << QStringList{esc + QStringLiteral("[?2004h$ ") + esc + QStringLiteral("[?2004l")} << QStringLiteral("$ ");
    // The parameter itself is cut: "3" and "1" must join to 31. Starting afresh with the second
    // chunk would show "1mRED".
    QTest::newRow("sequence cut between reads")
        << QStringList{QStringLiteral("x") + esc + QStringLiteral("[3"), QStringLiteral("1mRED") + esc + QStringLiteral("[0m")}
        << QStringLiteral("xRED");
    QTest::newRow("ESC alone at the end of a read")
        << QStringList{QStringLiteral("x") + esc, QStringLiteral("[1my")} << QStringLiteral("xy");
    // The pair must give one line break, though the CR is handled before the LF is known.
    QTest::newRow("CR LF cut between reads") << QStringList{QStringLiteral("ab\r"), QStringLiteral("\ncd")}
                                             << QStringLiteral("ab\ncd");
    // Backspace moves the caret and erases nothing: from column 4 it goes back to column 2, where
    // X replaces "b" and "c" stays.
    QTest::newRow("backspace overwrites") << QStringList{QStringLiteral("abc\b\bX")} << QStringLiteral("aXc");
    // "HELLO" is longer than the "hi" it replaces. The last three characters must lengthen the
    // line instead of eating the line end and "world".
    QTest::newRow("overwriting stays in its line")
        << QStringList{QStringLiteral("hi\r\nworld"), esc + QStringLiteral("[1;1HHELLO")}
        << QStringLiteral("HELLO\nworld");
    // The rest of the line closes up to the left, so the caret's column now holds "c".
    QTest::newRow("P deletes characters")
        << QStringList{QStringLiteral("abcdef\r"), esc + QStringLiteral("[2P")} << QStringLiteral("cdef");
    // Two blanks push "abc" to the right, giving "  abc"; the caret does not move, so X replaces
    // the first blank.
    QTest::newRow("at sign inserts blanks")
        << QStringList{QStringLiteral("abc\r"), esc + QStringLiteral("[2@X")} << QStringLiteral("X abc");
    QTest::newRow("G moves to a column") << QStringList{QStringLiteral("abcdef"), esc + QStringLiteral("[3GX")}
                                         << QStringLiteral("abXdef");
    // Without a number the move is one row. The caret stands in column 3 after "xy", so Z replaces
    // the "c" above.
    QTest::newRow("A moves up keeping the column")
        << QStringList{QStringLiteral("abcd\r\nxy"), esc + QStringLiteral("[AZ")} << QStringLiteral("abZd\nxy");
}

void tst_terminal::output()
{
    QFETCH(QStringList, chunks);
    QFETCH(QString, expected);
    // A new terminal for each row, so no caret position, colour or half sequence carries over from
    // the row before.
    CTerminal terminal;
    for (const QString &chunk : chunks)
        terminal.OnDataRead(chunk);
    QCOMPARE(Shown(terminal), expected);
}

void tst_terminal::formats()
{
    CTerminal terminal;
    // Positions in the text: "a" is 0, "RED" 1 to 3, "ok" 4 and 5. The "G" added below gets 6.
    terminal.OnDataRead(QStringLiteral("a\x1b[1;31mRED\x1b[0mok"));
    QCOMPARE(Shown(terminal), QStringLiteral("aREDok"));
    const QTextCharFormat red = FormatAt(terminal, 1);
    QCOMPARE(red.foreground().color(), QColor(255, 0, 0));
    // realShell() expects the same colour and weight from a real program's output, so a change to
    // either value must be made in both tests.
    QCOMPARE(red.fontWeight(), 57);
    const QTextCharFormat plain = FormatAt(terminal, 4);
    // Compared with the text before the sequence rather than with a fixed colour, so the default
    // colour can change without touching this test.
    QCOMPARE(plain.foreground().color(), FormatAt(terminal, 0).foreground().color());
    QCOMPARE(plain.fontWeight(), int(QFont::Normal));

    // A colour changed by a style sheet holds for later output.
    terminal.setProperty("textGreenColor", QColor(1, 2, 3));
    terminal.OnDataRead(QStringLiteral("\x1b[32mG"));
    QCOMPARE(FormatAt(terminal, 6).foreground().color(), QColor(1, 2, 3));
}

void tst_terminal::reverseVideo()
{
    // 7 turns reverse video on (twice stays on), 27 turns it off, as in an xterm.
    CTerminal terminal;
    terminal.OnDataRead(QStringLiteral("a\x1b[7mb\x1b[7mc\x1b[27md"));
    const QTextCharFormat a = FormatAt(terminal, 0);
    const QTextCharFormat b = FormatAt(terminal, 1);
    const QTextCharFormat c = FormatAt(terminal, 2);
    const QTextCharFormat d = FormatAt(terminal, 3);
    QCOMPARE(b.foreground().color(), a.background().color());
    QCOMPARE(b.background().color(), a.foreground().color());
    // If the two default colours were equal, the swap checked here would prove nothing.
    QVERIFY(a.foreground().color() != a.background().color());
    // A second 7 must not swap the colours back.
    QCOMPARE(c.foreground().color(), b.foreground().color());
    QCOMPARE(d.foreground().color(), a.foreground().color());
    QCOMPARE(d.background().color(), a.background().color());
}

void tst_terminal::longLineBreaksAndCopiesWhole()
{
    CTerminal terminal;
    // The number of columns follows from the view's size and font, so the terminal is shown first
    // and the width is asked for, not assumed.
    terminal.resize(900, 300);
    terminal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&terminal));
    const int columns = terminal.ScreenColumns();
    QVERIFY(columns > 20);
    // The prompt takes 2 cells. With 100 columns the line has 108 characters: 98 fit beside the
    // prompt, then comes the soft break, and 10 are left for the next row.
    const QString line = QString(columns + 8, QLatin1Char('x'));
    terminal.OnDataRead(QStringLiteral("$ ") + line + QStringLiteral("\r\n$ "));
    QCOMPARE(RawText(terminal).section(QLatin1Char('\n'), 0, 1),
             QStringLiteral("$ ") + QString(columns - 2, QLatin1Char('x')) + kSoft + QString(10, QLatin1Char('x'))
                 + QStringLiteral("\n$ "));

    // The user drags over the long line and copies it.
    const auto pointAt = [&terminal](int position) {
        QTextCursor cursor(terminal.document());
        cursor.setPosition(position);
        return terminal.cursorRect(cursor).center();
    };
    QWidget *viewport = terminal.viewport();
    // The drag starts at position 2, the first "x" behind the prompt.
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(2));
    QTest::mouseMove(viewport, pointAt(50));
    // The soft break takes up a position of its own, hence the + 1: with 108 characters the end is
    // at 2 + 108 + 1 = 111. The selection must reach the point of release, not stop at the last
    // move.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(2 + line.size() + 1));
    // Emptied so that text from an earlier copy cannot pass for the result.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&terminal, Qt::Key_C, Qt::ControlModifier);
    // The soft break must be left out of the copy, or a long command pasted elsewhere would come
    // apart.
    QCOMPARE(QGuiApplication::clipboard()->text(), line);
    // The caret stays where the output ended.
    QCOMPARE(terminal.textCursor().position(), RawText(terminal).indexOf(QStringLiteral("\n$ ")) + 3);

    // A click without moving clears the selection: Ctrl+C is for the shell then.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(5));
    // The user's selection is shown as an extra selection, apart from the text cursor, which marks
    // the shell's caret. With nothing selected DoCopy() has to return false.
    QVERIFY(terminal.extraSelections().isEmpty());
    QVERIFY(!terminal.DoCopy());
}

void tst_terminal::splitCharacterComesOutWhole()
{
    // The process is not started; only its decoder is used. Both calls must go to the same object,
    // because it keeps the unfinished bytes between them.
    CConsoleProcess process;
    CTerminal terminal;
    const QByteArray euro = QString(QChar(0x20AC)).toUtf8();
    QCOMPARE(euro.size(), 3);
    // The first read ends two bytes into the three-byte character. These bytes must wait for the
    // third one instead of coming out as replacement characters.
    terminal.OnDataRead(process.Decode("a" + euro.left(2)));
    terminal.OnDataRead(process.Decode(euro.mid(2) + "b"));
    QCOMPARE(Shown(terminal), QStringLiteral("a") + QChar(0x20AC) + QStringLiteral("b"));
}

void tst_terminal::scrolledOffLinesStayAbove()
{
    CTerminal terminal;
    // A terminal that was not shown has 24 rows; the line counts below rest on that.
    QCOMPARE(terminal.ScreenRows(), 24);
    QString lines;
    for (int i = 1; i <= 30; ++i)
        lines += QStringLiteral("%1\r\n").arg(i);
    terminal.OnDataRead(lines + QStringLiteral("$ "));
    QStringList expected;
    for (int i = 1; i <= 30; ++i)
        expected << QString::number(i);
    expected << QStringLiteral("$ ");
    QCOMPARE(Shown(terminal), expected.join(QLatin1Char('\n')));
    // The screen is the document's last 24 lines; the caret is on the prompt.
    QCOMPARE(terminal.document()->blockCount(), 7 + 24);
    QCOMPARE(terminal.textCursor().block().text(), QStringLiteral("$ "));
    QCOMPARE(terminal.textCursor().positionInBlock(), 2);
    // Clearing the screen keeps what scrolled off; ESC [3J forgets it too.
    terminal.OnDataRead(QStringLiteral("\x1b[H\x1b[2J$ "));
    QCOMPARE(Shown(terminal), expected.mid(0, 7).join(QLatin1Char('\n')) + QStringLiteral("\n$ "));
    terminal.OnDataRead(QStringLiteral("\x1b[3J"));
    QCOMPARE(Shown(terminal), QStringLiteral("$ "));
    // The oldest lines go when there are too many; the newest stay whole.
    QString many;
    for (int i = 1; i <= 7000; ++i)
        many += QStringLiteral("line %1\r\n").arg(i);
    terminal.OnDataRead(many);
    terminal.OnDataRead(QStringLiteral("$ "));
    QCOMPARE(terminal.document()->blockCount(), 5000 + 24);
    const QStringList shown = Shown(terminal).split(QLatin1Char('\n'));
    // The screen holds lines 6978 to 7000 and the prompt; the 5000 lines before it stay.
    QCOMPARE(shown.first(), QStringLiteral("line 1978"));
    // 5000 + 24 lines are shown, so this is index 4999, the last line above the screen: 1978 +
    // 4999 = 6977.
    QCOMPARE(shown.value(shown.size() - 25), QStringLiteral("line 6977"));
    QCOMPARE(shown.value(shown.size() - 2), QStringLiteral("line 7000"));
    QCOMPARE(shown.last(), QStringLiteral("$ "));
    // Removing lines from the top shifts the positions in the document; the caret must still be on
    // the prompt.
    QCOMPARE(terminal.textCursor().block().text(), QStringLiteral("$ "));
}

void tst_terminal::alternateScreenLeavesTheViewAsItWas()
{
    CTerminal terminal;
    terminal.OnDataRead(QStringLiteral("$ ls\r\na b c\r\n$ \x1b[1;32mgreen\x1b[0m less file"));
    const QString before = RawText(terminal);
    const int caret = terminal.textCursor().position();
    const QTextCharFormat green = FormatAt(terminal, before.indexOf(QLatin1String("green")));
    // A pager: the alternate screen, a page drawn, scrolled, a prompt, then back.
    QString pager = QStringLiteral("\r\n\x1b[?1049h\x1b[22;0;0t\x1b[?1h\x1b=\x1b[H\x1b[2J");
    // 60 lines are more than the 24 rows, so the pager's screen has to scroll. What it loses must
    // not join the lines kept above the main screen.
    for (int i = 1; i <= 60; ++i)
        pager += QStringLiteral("line %1\r\n").arg(i);
    pager += QStringLiteral("\x1b[7m:\x1b[27m\x1b[K");
    terminal.OnDataRead(pager);
    QVERIFY(terminal.AlternateScreen());
    QVERIFY(Shown(terminal).endsWith(QLatin1String("line 60\n:")));
    // While the alternate screen is on, the main screen's text is out of the document, not just
    // out of view.
    QVERIFY(!RawText(terminal).contains(QLatin1String("a b c")));
    terminal.OnDataRead(QStringLiteral("\r\x1b[K\x1b[?1l\x1b>\x1b[?1049l\x1b[23;0;0t"));
    QVERIFY(!terminal.AlternateScreen());
    // The main screen is back, its colours too, and nothing of the pager stayed.
    QString shownBefore = before;
    // The raw text still has the blank rows of the screen, which Shown() leaves out, so they are
    // cut here before comparing.
    while (shownBefore.endsWith(QLatin1Char('\n')))
        shownBefore.chop(1);
    QCOMPARE(Shown(terminal), shownBefore);
    QVERIFY(!RawText(terminal).contains(QLatin1String("line")));
    QCOMPARE(FormatAt(terminal, before.indexOf(QLatin1String("green"))).foreground().color(), green.foreground().color());
    // One more than before, because the pager's output began with a line break on the main screen:
    // the caret is now at the start of the next line, one paragraph end further on.
    QCOMPARE(terminal.textCursor().position(), caret + 1);
}

void tst_terminal::hostileOutputAndSizes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CTerminal terminal;
    terminal.resize(600, 300);
    terminal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&terminal));
    QVERIFY(terminal.StartProcess(WriteShell(dir).toStdWString(), dir.path().toStdWString()));
    // The prompt shows that the shell is ready to read a command.
    QTRY_VERIFY_WITH_TIMEOUT(RawText(terminal).contains(QLatin1String("$ ")), 10000);
    // Sequences far too long, broken, and endless, straight from a program.
    const QString script = dir.filePath(QStringLiteral("hostile.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // In the raw string the backslashes reach the script unchanged, and printf turns them into
    // control characters. In order: a parameter of 3000000 digits, a title of the same length, a
    // colour sequence of 200000 semicolons, counts far beyond the screen, a long device control
    // string and random bytes. The last line cancels whatever sequence is still open and resets
    // the terminal, so that "survived" is read as text.
    file.write(R"(printf '\033[%s' $(head -c 3000000 /dev/zero | tr '\0' 9); printf 'A'
printf '\033]0;%s' $(head -c 3000000 /dev/zero | tr '\0' t); printf '\a'
head -c 200000 /dev/zero | tr '\0' ';' | sed 's/^/\x1b[/;s/$/m/'
printf '\033[99999999L\033[99999999@\033[99999999b\033[?1049h\033[99999;99999r\033[99999S'
printf '\033[?1049l\033P%s' $(head -c 100000 /dev/zero | tr '\0' d); printf '\033\\'
head -c 300000 /dev/urandom | tr -d '\033'
printf '\030\033\\\033c\033[0m\nsurvived\n'
)");
    file.close();
    terminal.SendCommand(QStringLiteral("sh '%1'").arg(script).toStdWString());
    QTRY_VERIFY_WITH_TIMEOUT(Shown(terminal).contains(QLatin1String("\nsurvived")), 60000);
    // Squeezed to one cell and widened to 500 columns and more, with output flowing.
    terminal.SendCommand(L"seq 100000");
    terminal.resize(1, 1);
    QTRY_COMPARE(terminal.ScreenColumns(), 1);
    QCOMPARE(terminal.ScreenRows(), 1);
    QTest::qWait(100);
    // Asks for the width of 520 characters, so that at least 500 columns remain once the view has
    // taken its own share.
    terminal.resize(QFontMetrics(terminal.font()).horizontalAdvance(QLatin1Char('M')) * 520, 300);
    QTRY_VERIFY(terminal.ScreenColumns() >= 500);
    terminal.SendCommand(L"echo cols=$(tput cols)");
    // The typed command is echoed as "cols=$(tput cols)", so only the program's output can match
    // with a number. The column count is read again on each try.
    QTRY_VERIFY_WITH_TIMEOUT(Shown(terminal).contains(QStringLiteral("\ncols=%1\n").arg(terminal.ScreenColumns())), 60000);
    terminal.resize(600, 300);
    terminal.SendCommand(L"echo back");
    // The line ends on both sides rule out the echoed command "echo back".
    QTRY_VERIFY_WITH_TIMEOUT(Shown(terminal).contains(QLatin1String("\nback\n")), 20000);
}

// Each row gives a key press as Qt reports it and the bytes the program must receive. "text" is
// what Qt would type for the key and is empty where there is none.
void tst_terminal::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The program asked for the application form of the cursor keys (ESC [ ? 1 h).
    QTest::addColumn<bool>("application");

    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << QStringLiteral("\r") << QByteArray("\r") << false;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << 0 << QStringLiteral("\r") << QByteArray("\r") << false;
    // Backspace sends DEL (0x7f), not the BS character (0x08).
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << QString() << QByteArray("\x7f") << false;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << QString() << QByteArray("\x1b[5~") << false;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << QString() << QByteArray("\x1b[6~") << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << QString() << QByteArray("\x1bOP") << false;
    QTest::newRow("F4") << int(Qt::Key_F4) << 0 << QString() << QByteArray("\x1bOS") << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << QString() << QByteArray("\x1b[A") << false;
    // A modifier goes into a second parameter, 1 plus 4 for Ctrl, which makes 5; Shift adds 1,
    // which makes 2. The key then needs the long form, with a 1 in front.
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << QString() << QByteArray("\x1b[1;5A") << false;
    QTest::newRow("Shift+Home") << int(Qt::Key_Home) << int(Qt::ShiftModifier) << QString() << QByteArray("\x1b[1;2H") << false;
    QTest::newRow("End") << int(Qt::Key_End) << 0 << QString() << QByteArray("\x1b[F") << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << QString() << QByteArray("\x1b[3~") << false;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << QStringLiteral("c") << QByteArray("\x03") << false;
    // The text is empty here, while Ctrl+C has "c", so the control character must come from the
    // key: "D" is 0x44, and its low five bits give 0x04.
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier) << QString() << QByteArray("\x04") << false;
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << QStringLiteral("a") << QByteArray("a") << false;
    // Text goes out as UTF-8, so this one character makes two bytes.
    QTest::newRow("non-ASCII") << int(Qt::Key_Eacute) << 0 << QStringLiteral("\u00e9") << QByteArray("\xc3\xa9") << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << QString() << QByteArray("\x1b[B") << false;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << QString() << QByteArray("\x1b[H") << false;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << QString() << QByteArray("\x1b[15~") << false;
    QTest::newRow("F12") << int(Qt::Key_F12) << 0 << QString() << QByteArray("\x1b[24~") << false;
    // With a modifier F1 changes from the "ESC O" form to the "ESC [" form, since only the latter
    // takes parameters. F5 has that form already and just gets a second number.
    QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << QString() << QByteArray("\x1b[1;2P") << false;
    QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << int(Qt::ControlModifier) << QString() << QByteArray("\x1b[15;5~") << false;
    QTest::newRow("Shift+Page Up") << int(Qt::Key_PageUp) << int(Qt::ShiftModifier) << QString() << QByteArray("\x1b[5;2~") << false;
    // Qt reports Shift+Tab as a key of its own, Key_Backtab. Its sequence already implies Shift,
    // so no modifier parameter is added.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << QString() << QByteArray("\x1b[Z") << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << QStringLiteral("\x1b") << QByteArray("\x1b") << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << QStringLiteral("\t") << QByteArray("\t") << false;
    QTest::newRow("application Up") << int(Qt::Key_Up) << 0 << QString() << QByteArray("\x1bOA") << true;
    QTest::newRow("application Down") << int(Qt::Key_Down) << 0 << QString() << QByteArray("\x1bOB") << true;
    QTest::newRow("application Right") << int(Qt::Key_Right) << 0 << QString() << QByteArray("\x1bOC") << true;
    QTest::newRow("application Left") << int(Qt::Key_Left) << 0 << QString() << QByteArray("\x1bOD") << true;
    QTest::newRow("application Home") << int(Qt::Key_Home) << 0 << QString() << QByteArray("\x1bOH") << true;
    QTest::newRow("application End") << int(Qt::Key_End) << 0 << QString() << QByteArray("\x1bOF") << true;
    // With a modifier the cursor keys use the long form even in application mode. Page Down, F1
    // and Delete below do not depend on the mode at all.
    QTest::newRow("application Ctrl+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << QString() << QByteArray("\x1b[1;5D") << true;
    QTest::newRow("application Page Down") << int(Qt::Key_PageDown) << 0 << QString() << QByteArray("\x1b[6~") << true;
    QTest::newRow("application F1") << int(Qt::Key_F1) << 0 << QString() << QByteArray("\x1bOP") << true;
    QTest::newRow("application Delete") << int(Qt::Key_Delete) << 0 << QString() << QByteArray("\x1b[3~") << true;
    // Alt puts an ESC before the character. The literal is in two parts because "b" is a hex digit
    // and would otherwise be read as part of the "\x1b" escape.
    QTest::newRow("Alt+b") << int(Qt::Key_B) << int(Qt::AltModifier) << QStringLiteral("b") << QByteArray("\x1b" "b") << false;
}

void tst_terminal::functionKeysGoToFullScreenPrograms()
{
    // A function key is the window's shortcut at the shell's prompt, the program's while
    // a full-screen program runs.
    CTerminal terminal;
    // Qt sends ShortcutOverride before it looks for a shortcut; a widget that accepts it gets the
    // key as an ordinary key press instead.
    const auto claimed = [&terminal](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::ShortcutOverride, key, modifiers);
        // Events start out as accepted, so without this each key would seem to be claimed.
        event.ignore();
        QCoreApplication::sendEvent(&terminal, &event);
        return event.isAccepted();
    };
    QVERIFY(!claimed(Qt::Key_F5, Qt::NoModifier));
    QVERIFY(claimed(Qt::Key_Up, Qt::NoModifier));
    // Alt with a letter is left to the window in both modes, as the same check below shows.
    QVERIFY(!claimed(Qt::Key_X, Qt::AltModifier));
    terminal.OnDataRead(QStringLiteral("\x1b[?1049h"));
    QVERIFY(claimed(Qt::Key_F5, Qt::NoModifier));
    QVERIFY(claimed(Qt::Key_F10, Qt::ShiftModifier));
    QVERIFY(!claimed(Qt::Key_X, Qt::AltModifier));
    terminal.OnDataRead(QStringLiteral("\x1b[?1049l"));
    QVERIFY(!claimed(Qt::Key_F5, Qt::NoModifier));
}

void tst_terminal::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, application);
    // KeyBytes() is static and is told the cursor key mode, so no terminal or shell is needed.
    QCOMPARE(CTerminal::KeyBytes(key, Qt::KeyboardModifiers(modifiers), text, application), bytes);
}

void tst_terminal::zoomStopsAtThreePoints()
{
    CTerminal terminal;
    QFont small = terminal.font();
    // Starting at 4 points, the first step down reaches the limit of 3 and the second one has to
    // stop there.
    small.setPointSize(4);
    terminal.setFont(small);
    terminal.OnDataRead(QStringLiteral("abc"));
    const auto wheel = [&terminal](int delta, Qt::KeyboardModifiers modifiers) {
        // A delta of 120 is one notch of a usual wheel. The event goes to the viewport, where a
        // scrolling view gets its wheel events.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(terminal.viewport(), &event);
    };
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(terminal.font().pointSize(), 3);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(terminal.font().pointSize(), 3);
    // Characters already shown carry a size of their own, so zooming must change their formats as
    // well as the widget's font.
    QCOMPARE(FormatAt(terminal, 1).fontPointSize(), 3.0);
    wheel(120, Qt::ControlModifier);
    QCOMPARE(terminal.font().pointSize(), 4);
    QCOMPARE(FormatAt(terminal, 1).fontPointSize(), 4.0);
    // Without Ctrl the wheel must leave the size alone.
    wheel(120, Qt::NoModifier);
    QCOMPARE(terminal.font().pointSize(), 4);
}

// Writes the script to a fixed name in the folder, so a second call for the same folder replaces
// the first script. Returns the path, or an empty string if the file cannot be opened.
QString tst_terminal::WriteShell(QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("shell.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // With exec, bash takes the place of sh and keeps its process id, so ShellPid() is the pid of
    // bash itself. As no start-up file is read, none can change the prompt "$ " that the tests
    // wait for.
    file.write(body.isEmpty() ? QByteArray("#!/bin/sh\nPS1='$ ' exec /bin/bash --norc --noprofile\n") : body);
    file.close();
    // The script is started as a program and so needs the execute permission.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void tst_terminal::realShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The blank in the name checks that the folder reaches the shell in one piece.
    const QString folder = dir.filePath(QStringLiteral("my project"));
    QVERIFY(QDir().mkpath(folder));
    const QString shell = WriteShell(dir);

    CTerminal terminal;
    terminal.resize(900, 500);
    terminal.show();
    QVERIFY(terminal.StartProcess(shell.toStdWString(), folder.toStdWString()));
    const int pid = terminal.ShellPid();
    QVERIFY(ProcessExists(pid));
    // Reads the document again on each call, as the QTRY_ macros need. Comparing whole lines tells
    // a program's output from the echoed command, which has the prompt in front.
    const auto lines = [&terminal] { return RawText(terminal).split(QLatin1Char('\n')); };
    QTRY_VERIFY_WITH_TIMEOUT(RawText(terminal).contains(QLatin1String("$ ")), 10000);

    // The shell runs in the folder, on a terminal of the expected kind and of the size
    // of the view.
    const auto size = [&terminal] { return QStringLiteral("%1 %2").arg(terminal.ScreenRows()).arg(terminal.ScreenColumns()); };
    QVERIFY(terminal.ScreenColumns() > 40 && terminal.ScreenRows() > 10);
    QCOMPARE(QSize(terminal.ScreenColumns(), terminal.ScreenRows()), terminal.FittingSize());
    terminal.SendCommand(L"pwd; echo \"$TERM\" $(stty size)");
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QDir(folder).canonicalPath()), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("xterm ") + size()), 10000);

    // A resize reaches the program in the foreground as SIGWINCH, with the new size.
    terminal.SendCommand(L"sh -c 'trap \"echo winch \\$(stty size)\" WINCH; echo waiting; while :; do sleep 0.1; done'");
    // "waiting" is printed after the trap is set, so the resize cannot come too early.
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("waiting")), 10000);
    const QString before = size();
    terminal.resize(600, 300);
    QTRY_VERIFY(size() != before);
    QCOMPARE(QSize(terminal.ScreenColumns(), terminal.ScreenRows()), terminal.FittingSize());
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("winch ") + size()), 10000);
    QTest::keyClick(&terminal, Qt::Key_C, Qt::ControlModifier);
    terminal.resize(900, 500);

    // Typed keys and Return run the command once.
    QTest::keyClicks(&terminal, QStringLiteral("echo hi"));
    QTest::keyClick(&terminal, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(lines().count(QStringLiteral("hi")), 1, 10000);
    // A second run would show up a little later, so the count is checked again after a pause.
    QTest::qWait(300);
    QCOMPARE(lines().count(QStringLiteral("hi")), 1);

    // Coloured output.
    terminal.SendCommand(L"printf '\\033[1;31mRED\\033[0m\\n'; echo after");
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("after")), 10000);
    const QString text = RawText(terminal);
    // The line ends keep the echoed command from matching. If the text is not found, -1 + 1 gives
    // 0, which the next check rejects.
    const int red = text.indexOf(QStringLiteral("\nRED\n")) + 1;
    QVERIFY(red > 0);
    QCOMPARE(FormatAt(terminal, red).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(FormatAt(terminal, red).fontWeight(), 57);
    const int after = text.indexOf(QStringLiteral("\nafter\n")) + 1;
    QCOMPARE(FormatAt(terminal, after).fontWeight(), int(QFont::Normal));
    QVERIFY(FormatAt(terminal, after).foreground().color() != QColor(255, 0, 0));

    // A line 8 characters wider than the terminal breaks at its width.
    const int columns = terminal.ScreenColumns();
    // "%.0s" takes one argument and prints nothing of it, so each number from seq yields one "y":
    // 108 of them on 100 columns. arg() replaces only the "%1".
    terminal.SendCommand(QStringLiteral("printf 'y%.0s' $(seq %1); echo").arg(columns + 8).toStdWString());
    QTRY_VERIFY_WITH_TIMEOUT(RawText(terminal).contains(QString(columns, QLatin1Char('y')) + kSoft + QString(8, QLatin1Char('y')) + QLatin1Char('\n')),
                             10000);

    // Ctrl+C stops a running command and the prompt comes back.
    terminal.SendCommand(L"sleep 30");
    // Gives the shell time to start sleep, so that Ctrl+C reaches the command and not the prompt.
    QTest::qWait(500);
    QTest::keyClick(&terminal, Qt::Key_C, Qt::ControlModifier);
    // The echoed command shows the sum, not 42, so "done42" can only be output. The wait of 5
    // seconds is shorter than the sleep, so it succeeds only if the sleep was stopped.
    terminal.SendCommand(L"echo done$((40+2))");
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("done42")), 5000);

    // After exit the last output stays and nothing more happens.
    terminal.SendCommand(L"exit");
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pid), 10000);
    QVERIFY(RawText(terminal).contains(QLatin1String("done42")));
    // Sending to a shell that has ended must do nothing: no output and no crash.
    terminal.SendCommand(L"echo never");
    QTest::qWait(200);
    QVERIFY(!RawText(terminal).contains(QLatin1String("\nnever")));
}

void tst_terminal::closingReapsTheShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shell = WriteShell(dir);
    int pid = -1;
    {
        CTerminal terminal;
        QVERIFY(terminal.StartProcess(shell.toStdWString(), dir.path().toStdWString()));
        pid = terminal.ShellPid();
        QTRY_VERIFY_WITH_TIMEOUT(RawText(terminal).contains(QLatin1String("$ ")), 10000);
        // Output keeps coming while the terminal goes.
        terminal.SendCommand(L"while :; do echo busy; done");
        QTest::qWait(200);
    }
    // Reaped: not even a zombie is left.
    QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
}

void tst_terminal::shellThatCannotStart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CTerminal terminal;
    // A program that is missing must be reported by StartProcess() itself, and no pid may be left
    // behind.
    QVERIFY(!terminal.StartProcess(dir.filePath(QStringLiteral("missing")).toStdWString(), dir.path().toStdWString()));
    QCOMPARE(terminal.ShellPid(), -1);

    // A shell that dies at once leaves a quiet terminal.
    const QString dying = WriteShell(dir, "#!/bin/sh\necho bye\nexit 3\n");
    CTerminal quiet;
    // This one does start, so the result is true although the script soon exits with 3.
    QVERIFY(quiet.StartProcess(dying.toStdWString(), dir.path().toStdWString()));
    QTRY_VERIFY_WITH_TIMEOUT(RawText(quiet).contains(QLatin1String("bye")), 10000);
    // Nothing is compared after this: the test passes if writing to the ended shell and the events
    // that follow do no harm.
    quiet.SendCommand(L"echo more");
    QTest::qWait(200);
}

void tst_terminal::defaultShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = WriteShell(dir);
    const QString plain = dir.filePath(QStringLiteral("not-a-program"));
    // Creates an empty file without execute permission: it exists but cannot be a shell.
    QVERIFY(QFile(plain).open(QIODevice::WriteOnly));
    // The variable belongs to the whole process, so its value is kept here and put back at the
    // end.
    const QByteArray saved = qgetenv("SHELL");
    qputenv("SHELL", program.toLocal8Bit());
    QCOMPARE(QString::fromStdWString(CTerminalsManager::DefaultShell()), program);
    qputenv("SHELL", plain.toLocal8Bit());
    // A SHELL that cannot be run counts the same as none at all: both give /bin/bash.
    QCOMPARE(QString::fromStdWString(CTerminalsManager::DefaultShell()), QStringLiteral("/bin/bash"));
    qunsetenv("SHELL");
    QCOMPARE(QString::fromStdWString(CTerminalsManager::DefaultShell()), QStringLiteral("/bin/bash"));
    qputenv("SHELL", saved);
}

int main(int argc, char **argv)
{
    // The application object has to exist before a test creates a widget, and it must outlive them
    // all. The tests need CTestApp, hence a main() written out here instead of Qt's ready-made
    // macro.
    CTestApp app(argc, argv);
    tst_terminal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminal.moc"
