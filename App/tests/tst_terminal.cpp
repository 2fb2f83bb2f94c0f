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

const QString kSoft = QString(QChar(0x2028));

// The document's text with soft breaks kept and paragraph ends as "\n".
QString RawText(const CTerminal &terminal)
{
    QString text = terminal.document()->toRawText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    return text;
}

// The format of the character at position.
QTextCharFormat FormatAt(CTerminal &terminal, int position)
{
    QTextCursor cursor(terminal.document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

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

class tst_terminal : public QObject
{
    Q_OBJECT

private slots:
    void output_data();
    void output();
    void formats();
    void reverseTwiceRestoresTheColours();
    void longLineBreaksAndCopiesWhole();
    void splitCharacterComesOutWhole();
    void keys_data();
    void keys();
    void zoomStopsAtThreePoints();
    void realShell();
    void closingReapsTheShell();
    void shellThatCannotStart();
    void defaultShell();

private:
    // A wrapper that runs bash without start-up files and with a known prompt.
    QString WriteShell(QTemporaryDir &dir, const QByteArray &body = {});
};

void tst_terminal::output_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QString>("expected");

    const QString esc = QStringLiteral("\x1b");
    QTest::newRow("plain lines") << QStringList{QStringLiteral("ab\r\ncd")} << QStringLiteral("ab\ncd");
    QTest::newRow("window title vanishes") << QStringList{QStringLiteral("a") + esc + QStringLiteral("]0;title\ab")}
                                           << QStringLiteral("ab");
    QTest::newRow("window title cut between reads")
        << QStringList{QStringLiteral("a") + esc + QStringLiteral("]0;ti"), QStringLiteral("tle\ab")}
        << QStringLiteral("ab");
    QTest::newRow("2J empties") << QStringList{QStringLiteral("abc\r\ndef"), esc + QStringLiteral("[2J")}
                                << QStringLiteral("");
    QTest::newRow("K deletes to the line end")
        << QStringList{QStringLiteral("abcdef\r\nxyz"), esc + QStringLiteral("[1;3H") + esc + QStringLiteral("[K")}
        << QStringLiteral("ab\nxyz");
    QTest::newRow("CR then K") << QStringList{QStringLiteral("abcdef\rAB") + esc + QStringLiteral("[K")}
                               << QStringLiteral("AB");
    QTest::newRow("5;10H pads with blanks")
        << QStringList{QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6"), esc + QStringLiteral("[5;10HX")}
        << QStringLiteral("1\n2\n3\n4\n5        X\n6");
    QTest::newRow("cursor visibility shows nothing")
        << QStringList{QStringLiteral("a") + esc + QStringLiteral("[?25lb") + esc + QStringLiteral("[?25h")}
        << QStringLiteral("ab");
    QTest::newRow("bracketed paste mode shows nothing")
        << QStringList{esc + QStringLiteral("[?2004h$ ") + esc + QStringLiteral("[?2004l")} << QStringLiteral("$ ");
    QTest::newRow("sequence cut between reads")
        << QStringList{QStringLiteral("x") + esc + QStringLiteral("[3"), QStringLiteral("1mRED") + esc + QStringLiteral("[0m")}
        << QStringLiteral("xRED");
    QTest::newRow("ESC alone at the end of a read")
        << QStringList{QStringLiteral("x") + esc, QStringLiteral("[1my")} << QStringLiteral("xy");
    QTest::newRow("CR LF cut between reads") << QStringList{QStringLiteral("ab\r"), QStringLiteral("\ncd")}
                                             << QStringLiteral("ab\ncd");
    QTest::newRow("backspace overwrites") << QStringList{QStringLiteral("abc\b\bX")} << QStringLiteral("aXc");
    QTest::newRow("overwriting stays in its line")
        << QStringList{QStringLiteral("hi\r\nworld"), esc + QStringLiteral("[1;1HHELLO")}
        << QStringLiteral("HELLO\nworld");
    QTest::newRow("P deletes characters")
        << QStringList{QStringLiteral("abcdef\r"), esc + QStringLiteral("[2P")} << QStringLiteral("cdef");
    QTest::newRow("at sign inserts blanks")
        << QStringList{QStringLiteral("abc\r"), esc + QStringLiteral("[2@X")} << QStringLiteral("X abc");
    QTest::newRow("G moves to a column") << QStringList{QStringLiteral("abcdef"), esc + QStringLiteral("[3GX")}
                                         << QStringLiteral("abXdef");
    QTest::newRow("A moves up keeping the column")
        << QStringList{QStringLiteral("abcd\r\nxy"), esc + QStringLiteral("[AZ")} << QStringLiteral("abZd\nxy");
}

void tst_terminal::output()
{
    QFETCH(QStringList, chunks);
    QFETCH(QString, expected);
    CTerminal terminal;
    for (const QString &chunk : chunks)
        terminal.OnDataRead(chunk);
    QCOMPARE(RawText(terminal), expected);
}

void tst_terminal::formats()
{
    CTerminal terminal;
    terminal.OnDataRead(QStringLiteral("a\x1b[1;31mRED\x1b[0mok"));
    QCOMPARE(RawText(terminal), QStringLiteral("aREDok"));
    const QTextCharFormat red = FormatAt(terminal, 1);
    QCOMPARE(red.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(red.fontWeight(), 57);
    const QTextCharFormat plain = FormatAt(terminal, 4);
    QCOMPARE(plain.foreground().color(), FormatAt(terminal, 0).foreground().color());
    QCOMPARE(plain.fontWeight(), int(QFont::Normal));

    // A colour changed by a style sheet holds for later output.
    terminal.setProperty("textGreenColor", QColor(1, 2, 3));
    terminal.OnDataRead(QStringLiteral("\x1b[32mG"));
    QCOMPARE(FormatAt(terminal, 6).foreground().color(), QColor(1, 2, 3));
}

void tst_terminal::reverseTwiceRestoresTheColours()
{
    CTerminal terminal;
    terminal.OnDataRead(QStringLiteral("a\x1b[7mb\x1b[7mc"));
    const QTextCharFormat a = FormatAt(terminal, 0);
    const QTextCharFormat b = FormatAt(terminal, 1);
    const QTextCharFormat c = FormatAt(terminal, 2);
    QCOMPARE(b.foreground().color(), a.background().color());
    QCOMPARE(b.background().color(), a.foreground().color());
    QVERIFY(a.foreground().color() != a.background().color());
    QCOMPARE(c.foreground().color(), a.foreground().color());
    QCOMPARE(c.background().color(), a.background().color());
}

void tst_terminal::longLineBreaksAndCopiesWhole()
{
    CTerminal terminal;
    terminal.resize(900, 300);
    terminal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&terminal));
    const QString line = QString(90, QLatin1Char('x'));
    terminal.OnDataRead(QStringLiteral("$ ") + line + QStringLiteral("\r\n$ "));
    QCOMPARE(RawText(terminal), QStringLiteral("$ ") + QString(80, QLatin1Char('x')) + kSoft + QString(10, QLatin1Char('x'))
                                    + QStringLiteral("\n$ "));

    // The user drags over the long line and copies it.
    const auto pointAt = [&terminal](int position) {
        QTextCursor cursor(terminal.document());
        cursor.setPosition(position);
        return terminal.cursorRect(cursor).center();
    };
    QWidget *viewport = terminal.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(2));
    QTest::mouseMove(viewport, pointAt(50));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(93));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&terminal, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), line);
    // The caret stays where the output ended.
    QCOMPARE(terminal.textCursor().position(), RawText(terminal).size());

    // A click without moving clears the selection: Ctrl+C is for the shell then.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(5));
    QVERIFY(terminal.extraSelections().isEmpty());
    QVERIFY(!terminal.DoCopy());
}

void tst_terminal::splitCharacterComesOutWhole()
{
    CConsoleProcess process;
    CTerminal terminal;
    const QByteArray euro = QString(QChar(0x20AC)).toUtf8();
    QCOMPARE(euro.size(), 3);
    terminal.OnDataRead(process.Decode("a" + euro.left(2)));
    terminal.OnDataRead(process.Decode(euro.mid(2) + "b"));
    QCOMPARE(RawText(terminal), QStringLiteral("a") + QChar(0x20AC) + QStringLiteral("b"));
}

void tst_terminal::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << QStringLiteral("\r") << QByteArray("\r");
    QTest::newRow("Enter") << int(Qt::Key_Enter) << 0 << QStringLiteral("\r") << QByteArray("\r");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << QString() << QByteArray("\x7f");
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << QString() << QByteArray("\x1b[5~");
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << QString() << QByteArray("\x1b[6~");
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << QString() << QByteArray("\x1bOP");
    QTest::newRow("F4") << int(Qt::Key_F4) << 0 << QString() << QByteArray("\x1bOS");
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << QString() << QByteArray("\x1b[A");
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << QString() << QByteArray("\x1b[1;5A");
    QTest::newRow("Shift+Home") << int(Qt::Key_Home) << int(Qt::ShiftModifier) << QString() << QByteArray("\x1b[1;2H");
    QTest::newRow("End") << int(Qt::Key_End) << 0 << QString() << QByteArray("\x1b[F");
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << QString() << QByteArray("\x1b[3~");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << QStringLiteral("c") << QByteArray("\x03");
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier) << QString() << QByteArray("\x04");
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << QStringLiteral("a") << QByteArray("a");
    QTest::newRow("non-ASCII") << int(Qt::Key_Eacute) << 0 << QStringLiteral("\u00e9") << QByteArray("\xc3\xa9");
    QTest::newRow("Alt+b") << int(Qt::Key_B) << int(Qt::AltModifier) << QStringLiteral("b") << QByteArray("\x1b" "b");
}

void tst_terminal::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CTerminal::KeyBytes(key, Qt::KeyboardModifiers(modifiers), text), bytes);
}

void tst_terminal::zoomStopsAtThreePoints()
{
    CTerminal terminal;
    QFont small = terminal.font();
    small.setPointSize(4);
    terminal.setFont(small);
    terminal.OnDataRead(QStringLiteral("abc"));
    const auto wheel = [&terminal](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(terminal.viewport(), &event);
    };
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(terminal.font().pointSize(), 3);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(terminal.font().pointSize(), 3);
    QCOMPARE(FormatAt(terminal, 1).fontPointSize(), 3.0);
    wheel(120, Qt::ControlModifier);
    QCOMPARE(terminal.font().pointSize(), 4);
    QCOMPARE(FormatAt(terminal, 1).fontPointSize(), 4.0);
    wheel(120, Qt::NoModifier);
    QCOMPARE(terminal.font().pointSize(), 4);
}

QString tst_terminal::WriteShell(QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("shell.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(body.isEmpty() ? QByteArray("#!/bin/sh\nPS1='$ ' exec /bin/bash --norc --noprofile\n") : body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void tst_terminal::realShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("my project"));
    QVERIFY(QDir().mkpath(folder));
    const QString shell = WriteShell(dir);

    CTerminal terminal;
    terminal.resize(900, 500);
    terminal.show();
    QVERIFY(terminal.StartProcess(shell.toStdWString(), folder.toStdWString()));
    const int pid = terminal.ShellPid();
    QVERIFY(ProcessExists(pid));
    const auto lines = [&terminal] { return RawText(terminal).split(QLatin1Char('\n')); };
    QTRY_VERIFY_WITH_TIMEOUT(RawText(terminal).contains(QLatin1String("$ ")), 10000);

    // The shell runs in the folder, on a terminal of the expected kind and size.
    terminal.SendCommand(L"pwd; echo \"$TERM\" $(stty size)");
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QDir(folder).canonicalPath()), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("xterm 100 82")), 10000);

    // Typed keys and Return run the command once.
    QTest::keyClicks(&terminal, QStringLiteral("echo hi"));
    QTest::keyClick(&terminal, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(lines().count(QStringLiteral("hi")), 1, 10000);
    QTest::qWait(300);
    QCOMPARE(lines().count(QStringLiteral("hi")), 1);

    // Coloured output.
    terminal.SendCommand(L"printf '\\033[1;31mRED\\033[0m\\n'; echo after");
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("after")), 10000);
    const QString text = RawText(terminal);
    const int red = text.indexOf(QStringLiteral("\nRED\n")) + 1;
    QVERIFY(red > 0);
    QCOMPARE(FormatAt(terminal, red).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(FormatAt(terminal, red).fontWeight(), 57);
    const int after = text.indexOf(QStringLiteral("\nafter\n")) + 1;
    QCOMPARE(FormatAt(terminal, after).fontWeight(), int(QFont::Normal));
    QVERIFY(FormatAt(terminal, after).foreground().color() != QColor(255, 0, 0));

    // A 90-character line breaks at the width.
    terminal.SendCommand(L"printf 'y%.0s' $(seq 90); echo");
    QTRY_VERIFY_WITH_TIMEOUT(RawText(terminal).contains(QString(82, QLatin1Char('y')) + kSoft + QString(8, QLatin1Char('y')) + QLatin1Char('\n')),
                             10000);

    // Ctrl+C stops a running command and the prompt comes back.
    terminal.SendCommand(L"sleep 30");
    QTest::qWait(500);
    QTest::keyClick(&terminal, Qt::Key_C, Qt::ControlModifier);
    terminal.SendCommand(L"echo done$((40+2))");
    QTRY_VERIFY_WITH_TIMEOUT(lines().contains(QStringLiteral("done42")), 5000);

    // After exit the last output stays and nothing more happens.
    terminal.SendCommand(L"exit");
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pid), 10000);
    QVERIFY(RawText(terminal).contains(QLatin1String("done42")));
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
    QVERIFY(!terminal.StartProcess(dir.filePath(QStringLiteral("missing")).toStdWString(), dir.path().toStdWString()));
    QCOMPARE(terminal.ShellPid(), -1);

    // A shell that dies at once leaves a quiet terminal.
    const QString dying = WriteShell(dir, "#!/bin/sh\necho bye\nexit 3\n");
    CTerminal quiet;
    QVERIFY(quiet.StartProcess(dying.toStdWString(), dir.path().toStdWString()));
    QTRY_VERIFY_WITH_TIMEOUT(RawText(quiet).contains(QLatin1String("bye")), 10000);
    quiet.SendCommand(L"echo more");
    QTest::qWait(200);
}

void tst_terminal::defaultShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = WriteShell(dir);
    const QString plain = dir.filePath(QStringLiteral("not-a-program"));
    QVERIFY(QFile(plain).open(QIODevice::WriteOnly));
    const QByteArray saved = qgetenv("SHELL");
    qputenv("SHELL", program.toLocal8Bit());
    QCOMPARE(QString::fromStdWString(CTerminalsManager::DefaultShell()), program);
    qputenv("SHELL", plain.toLocal8Bit());
    QCOMPARE(QString::fromStdWString(CTerminalsManager::DefaultShell()), QStringLiteral("/bin/bash"));
    qunsetenv("SHELL");
    QCOMPARE(QString::fromStdWString(CTerminalsManager::DefaultShell()), QStringLiteral("/bin/bash"));
    qputenv("SHELL", saved);
}

int main(int argc, char **argv)
{
    CTestApp app(argc, argv);
    tst_terminal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminal.moc"
