/*
 * Runs a shell in a child process and shows its screen inside a read-out text view. Each chunk of
 * output is fed to m_screen, the answers to the program's queries are written back, and Render
 * copies the result into the text document. The document holds the lines that scrolled off, up to
 * m_nScreenPos, followed by the current screen, which is replaced on each render. Keys and pasted
 * text take the other way: they become bytes for the shell and show up only when the program
 * echoes them. While m_bBusy is set, caret moves made by the view itself are not undone by
 * OnCursorPoschanged.
 */
#include "Components/StdComponent/Terminal.h"

#include "Components/StdComponent/ConsoleProcess.h"
#include "Interface/IApplication.h"
#include "Interface/IEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

#include <boost/pointer_cast.hpp>

namespace TE {
namespace SDK {

namespace {

// Stands between two rows that are one line of text broken at the right edge. It starts a new row
// on the view but stays inside the same text block.
const QChar kLineSeparator(0x2028);
// QTextCursor::selectedText() gives this character where one block ends and the next begins.
const QChar kParagraphEnd(0x2029);
// The document keeps this many lines that scrolled off, and the screen.
constexpr int kHistoryBlocks = 5000;

QString WithoutSoftBreaks(QString text)
{
    text.remove(kLineSeparator);
    return text;
}

// The desktop's fixed-pitch font; where the desktop names a font that is not fixed-pitch,
// the first fixed-pitch font found, since the screen is a grid of equal cells.
QFont TerminalFont()
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch())
        return system;
    // pointSize() is -1 for a font whose size is set in pixels, hence the fixed 10 in that case.
    const int points = system.pointSize() > 0 ? system.pointSize() : 10;
    for (const char *family : {"monospace", "DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Courier New"}) {
        QFont candidate(QString::fromLatin1(family), points);
        candidate.setStyleHint(QFont::TypeWriter);
        candidate.setFixedPitch(true);
        // QFontInfo describes the font that was really matched, so a family that is not installed
        // is judged by its substitute.
        if (QFontInfo(candidate).fixedPitch())
            return candidate;
    }
    QFont any = system;
    any.setStyleHint(QFont::TypeWriter);
    any.setFixedPitch(true);
    return any;
}

// The editor's clipboard, or none outside the program.
TE::Editor::IClipboard *EditorClipboard()
{
    IApplication *app = GetApplication();
    if (!app)
        return nullptr;
    // An exception from the component lookup counts as having no editor clipboard; DoCopy and
    // DoPaste then use the desktop's clipboard.
    try {
        auto editor = boost::dynamic_pointer_cast<TE::Editor::IEditor>(app->GetComponent(L"IEditor"));
        return editor ? editor->GetClipboard() : nullptr;
    } catch (const TE::Base::CException &) {
        return nullptr;
    }
}

} // namespace

// Before C++17 a static constexpr array that is indexed at run time, as UpdatePalette does, needs
// this definition outside the class to link.
constexpr CTerminal::Colour CTerminal::kAnsiColours[8];

CTerminal::CTerminal(QWidget *parent)
    : QTextEdit(parent)
{
    m_colours[White] = QColor(255, 255, 255);
    m_colours[Black] = QColor(0, 0, 0);
    m_colours[Red] = QColor(255, 0, 0);
    m_colours[Green] = QColor(0, 255, 0);
    m_colours[Blue] = QColor(0, 0, 255);
    m_colours[Yellow] = QColor(255, 255, 0);
    m_colours[Magenta] = QColor(255, 0, 255);
    m_colours[Cyan] = QColor(0, 255, 255);

    setLineWrapMode(QTextEdit::NoWrap);
    // Render rewrites part of the document for each chunk of output, and those edits must not pile
    // up as undo steps.
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFont(TerminalFont());
    m_defaultFormat = currentCharFormat();
    m_defaultFormat.setFont(font());
    // Explicit colours, so that reverse video has something to swap.
    m_defaultFormat.setForeground(palette().color(QPalette::Text));
    m_defaultFormat.setBackground(palette().color(QPalette::Base));
    m_currentFormat = m_defaultFormat;
    connect(this, &QTextEdit::cursorPositionChanged, this, &CTerminal::OnCursorPoschanged);
    // Fixed scroll bars, so that showing one never changes the size of the screen.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Draws the still empty screen, so that the document, m_nScreenPos and the caret position
    // agree before any output comes.
    Render();
}

CTerminal::~CTerminal()
{
    // Signals are cut off first, so that nothing the process emits while closing reaches a view
    // that is half destroyed.
    if (m_pProcess) {
        m_pProcess->disconnect(this);
        m_pProcess->Close();
        m_pProcess.reset();
    }
}

bool CTerminal::StartProcess(const std::wstring &shellPath, const std::wstring &folder)
{
    auto process = std::make_unique<CConsoleProcess>();
    CConsoleProcess *raw = process.get();
    // The size is set and the signal connected before Start, so the shell begins with the right
    // grid and its first output is not missed.
    raw->SetSize(m_screen.Rows(), m_screen.Columns());
    // One chunk at a time: the reader waits until this view has applied it.
    connect(raw, &CConsoleProcess::sigDataRead, this, [this, raw](const QString &text) {
        OnDataRead(text);
        // Called only after the chunk has been fed and drawn. The connection is queued, so this
        // runs in the view's thread and not in the emitter's.
        raw->ChunkTaken();
    }, Qt::QueuedConnection);
    // On failure the local pointer destroys the process, and m_pProcess keeps what it had.
    if (!raw->Start(shellPath, folder))
        return false;
    m_pProcess = std::move(process);
    return true;
}

void CTerminal::Detach()
{
    // The process is neither closed nor released here; the view only stops listening to it.
    // Closing is left to the destructor.
    hide();
    if (m_pProcess)
        m_pProcess->disconnect(this);
}

int CTerminal::ShellPid() const
{
    return m_pProcess ? int(m_pProcess->GetShellPid()) : -1;
}

void CTerminal::SendCommand(const std::wstring &command)
{
    // The command is sent in the local 8-bit encoding and ended with a carriage return, the byte
    // the Enter key sends. "ls" goes out as "ls\r", and "ls\r" is sent unchanged.
    QByteArray bytes = QString::fromStdWString(command).toLocal8Bit();
    if (bytes.isEmpty() || !m_pProcess)
        return;
    if (!bytes.endsWith('\r'))
        bytes += '\r';
    m_pProcess->Write(bytes);
}

void CTerminal::WriteToShell(const QByteArray &bytes)
{
    if (m_pProcess && !bytes.isEmpty())
        m_pProcess->Write(bytes);
}

// --- output ---------------------------------------------------------------------------

void CTerminal::OnDataRead(const QString &sMess)
{
    m_bBusy = true;
    // Must come before Feed: the screen turns a colour number into RGB when it reads the sequence,
    // so cells that are already written keep the colour they got.
    UpdatePalette();
    m_screen.Feed(sMess);
    WriteToShell(m_screen.TakeReplies());
    Render();
    m_bBusy = false;
}

void CTerminal::UpdatePalette()
{
    std::array<CTermScreen::Colour, 8> palette;
    for (size_t k = 0; k < palette.size(); ++k) {
        // kAnsiColours translates the ANSI number k into an index of m_colours, whose order is
        // different.
        const QColor colour = m_colours[kAnsiColours[k]];
        palette[k] = CTermScreen::Rgb(colour.red(), colour.green(), colour.blue());
    }
    m_screen.SetPalette(palette);
}

QTextCharFormat CTerminal::FormatFor(const CTermScreen::Attr &attr)
{
    // Packs the attributes into one number: the foreground in bits 0 to 24, the background in bits
    // 25 to 49, the flags from bit 50. Each colour needs 25 bits because bit 24 tells an explicit
    // black (0x01000000) from the default colour (0).
    const quint64 key = quint64(attr.fg & 0x1ffffff) | (quint64(attr.bg & 0x1ffffff) << 25) | (quint64(attr.flags) << 50);
    const auto found = m_formats.find(key);
    if (found != m_formats.end())
        return found->second;
    QTextCharFormat format = m_defaultFormat;
    const auto colour = [](CTermScreen::Colour value, const QBrush &fallback) {
        return value == CTermScreen::kDefaultColour ? fallback.color() : QColor::fromRgb(QRgb(value & 0xffffff));
    };
    QColor foreground = colour(attr.fg, m_defaultFormat.foreground());
    QColor background = colour(attr.bg, m_defaultFormat.background());
    // The order of these three steps matters. The swap comes first, so that Dim mixes the colours
    // as they will be drawn: a foreground channel of 200 on a background of 0 becomes 100.
    // Invisible comes last, so that the text takes the final background.
    if (attr.flags & CTermScreen::Reverse)
        std::swap(foreground, background);
    if (attr.flags & CTermScreen::Dim)
        foreground = QColor((foreground.red() + background.red()) / 2, (foreground.green() + background.green()) / 2,
                            (foreground.blue() + background.blue()) / 2);
    if (attr.flags & CTermScreen::Invisible)
        foreground = background;
    format.setForeground(foreground);
    format.setBackground(background);
    if (attr.flags & CTermScreen::Bold)
        format.setFontWeight(QFont::Medium);
    if (attr.flags & CTermScreen::Italic)
        format.setFontItalic(true);
    if (attr.flags & CTermScreen::Underline)
        format.setFontUnderline(true);
    if (attr.flags & CTermScreen::Strike)
        format.setFontStrikeOut(true);
    // The cached format includes the font and the default colours, so m_formats has to be cleared
    // whenever m_defaultFormat changes.
    m_formats.emplace(key, format);
    return format;
}

void CTerminal::AppendLine(QTextCursor &cursor, const CTermScreen::Line &line, int caretColumn, int *caret)
{
    // The blanks at the end are left out, up to the caret.
    const CTermScreen::Attr plain;
    // After this loop, end is one past the last cell that shows something, or 0 for a blank row.
    int end = int(line.cells.size());
    while (end > 0 && CTermScreen::IsBlank(line.cells[size_t(end - 1)]))
        --end;
    int column = 0;
    QString run;
    CTermScreen::Attr runAttr;
    // Neighbouring cells with equal attributes are collected in run and inserted with one call.
    // Since runAttr describes the text already collected, it may change only after a flush.
    const auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run, FormatFor(runAttr));
        run.clear();
    };
    const auto caretHere = [&] {
        // The collected text is not in the document yet, so its length is added to the cursor's
        // position. Both count UTF-16 units, which is why a column number would not do: a
        // character may take two units, and a combining mark adds more.
        if (caret && column == caretColumn)
            *caret = cursor.position() + run.size();
    };
    for (; column < end; ++column) {
        caretHere();
        const CTermScreen::Cell &cell = line.cells[size_t(column)];
        // The right half of a wide character adds no text. The caret check above has already run,
        // so a caret on this half lands after the whole character.
        if (cell.ch == 0)
            continue;
        if (cell.attr != runAttr) {
            flush();
            runAttr = cell.attr;
        }
        run += QString::fromUcs4(&cell.ch, 1);
        if (cell.mark)
            run += QString::fromUcs4(&cell.mark, 1);
    }
    // The caret stands beyond the visible text, so plain spaces are added to reach it. With 80
    // cells holding "ab" and the caret at column 5, end is 2 and three spaces follow. With a wrap
    // pending the caret column is 80, past the last cell, and the padding stops at the row's width
    // with 78 spaces.
    if (caret && caretColumn >= end) {
        flush();
        runAttr = plain;
        if (caretColumn < int(line.cells.size()))
            run = QString(caretColumn - end, QLatin1Char(' '));
        else
            run = QString(std::max(0, int(line.cells.size()) - end), QLatin1Char(' '));
        flush();
        *caret = cursor.position();
        return;
    }
    flush();
}

void CTerminal::Render()
{
    // The old value is restored at the end, because some callers, such as OnDataRead, have already
    // set the flag and still need it afterwards.
    const bool wasBusy = m_bBusy;
    m_bBusy = true;
    QTextCursor cursor(document());
    // Groups all the edits below, so that the document handles them as one change when the block
    // ends.
    cursor.beginEditBlock();
    // m_nScreenPos is the end of the history text, before the break that follows it. Removing from
    // here takes that break away too; it is put back below, once the last history line is known.
    cursor.setPosition(m_nScreenPos);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The old history is emptied before the newly scrolled-off lines are taken, so those lines
    // begin the new history.
    if (m_screen.TakeHistoryCleared()) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        m_nScreenPos = 0;
        m_nHistoryLines = 0;
        m_bHistoryOpen = false;
    }
    // A soft break keeps the next row in the same block, so a wrapped line stays one paragraph and
    // is joined again on copying. Otherwise a new block starts.
    const auto separate = [&cursor](bool soft) {
        if (soft)
            cursor.insertText(QString(kLineSeparator), QTextCharFormat());
        else
            cursor.insertBlock();
    };
    const std::vector<CTermScreen::Line> gone = m_screen.TakeScrolledOff();
    for (const CTermScreen::Line &line : gone) {
        // m_bHistoryOpen still belongs to the line before this one: it tells whether that line
        // goes on here. The first history line gets no break before it.
        if (m_nHistoryLines > 0)
            separate(m_bHistoryOpen);
        AppendLine(cursor, line, -1, nullptr);
        m_bHistoryOpen = line.wrapped;
        ++m_nHistoryLines;
    }
    m_nScreenPos = cursor.position();
    // The oldest lines go once there are too many.
    const int excess = document()->blockCount() - kHistoryBlocks;
    // At this point the document holds only history. With 5003 blocks the excess is 3, and the
    // selection covers the first three blocks with their ends.
    if (excess > 0) {
        QTextCursor top(document());
        top.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
        const int removed = top.selectionEnd() - top.selectionStart();
        top.removeSelectedText();
        // Text was removed before the screen's start, so the stored position moves back by the
        // same number of characters.
        m_nScreenPos -= removed;
        // A block may hold several wrapped rows, so this count can be higher than the rows really
        // left. Render only asks whether it is above zero.
        m_nHistoryLines = std::max(0, m_nHistoryLines - excess);
        cursor.setPosition(m_nScreenPos);
    }
    if (m_nHistoryLines > 0)
        separate(m_bHistoryOpen);
    int caret = -1;
    for (int row = 0; row < m_screen.Rows(); ++row) {
        if (row > 0)
            separate(m_screen.Row(row - 1).wrapped);
        const bool here = row == m_screen.CursorRow();
        AppendLine(cursor, m_screen.Row(row), here ? m_screen.CursorColumn() : -1, here ? &caret : nullptr);
    }
    cursor.endEditBlock();
    // The last valid position is one less than characterCount(), which also counts the final
    // paragraph end.
    if (caret < 0)
        caret = document()->characterCount() - 1;
    QTextCursor shown(document());
    shown.setPosition(std::min(caret, document()->characterCount() - 1));
    setTextCursor(shown);
    // This is where OnCursorPoschanged returns the caret to. The move just above raised that
    // signal while the stored position was still the old one, which is harmless because m_bBusy is
    // set.
    m_nOutputPos = shown.position();
    setCursorWidth(m_screen.CursorVisible() ? 1 : 0);
    // The screen is at the bottom of the view.
    QTextCursor last(document());
    last.movePosition(QTextCursor::End);
    // The result is not used. Asking for the last block's rectangle makes the layout reach that
    // far, so that the scroll bar's maximum below covers the whole document.
    document()->documentLayout()->blockBoundingRect(last.block());
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    m_bBusy = wasBusy;
}

QSize CTerminal::FittingSize() const
{
    // The height of a line as the document lays it out, measured in a document of the
    // view's font.
    QTextDocument probe;
    // Without a margin the probe's height is that of its two lines alone; the real document's
    // margin is subtracted from the viewport below.
    probe.setDocumentMargin(0);
    probe.setDefaultFont(font());
    probe.setPlainText(QStringLiteral("M\nM"));
    const qreal lineHeight = std::max<qreal>(1, probe.documentLayout()->documentSize().height() / 2);
    const qreal advance = std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')));
    const qreal margin = document()->documentMargin();
    // Room for the caret after the last column.
    const qreal width = viewport()->width() - 2 * margin - 1;
    const qreal height = viewport()->height() - 2 * margin;
    // The width is the number of columns and the height the number of rows. Parts of a cell are
    // dropped: 792 usable pixels at 8.5 per character give 93 columns. A tiny view still gets one
    // cell.
    return QSize(std::max(1, int(width / advance)), std::max(1, int(height / lineHeight)));
}

void CTerminal::UpdateScreenSize()
{
    // A view that was never shown has no size of its own yet: the screen keeps its own.
    if (!isVisible())
        return;
    const QSize fits = FittingSize();
    // Limited to what the screen accepts. Otherwise a huge view would differ from the screen's
    // size on each call, and the shell would be told a larger size than the screen has.
    const int rows = std::min(fits.height(), CTermScreen::kMaxRows);
    const int columns = std::min(fits.width(), CTermScreen::kMaxColumns);
    if (rows == m_screen.Rows() && columns == m_screen.Columns())
        return;
    // The screen, the shell and the document are changed together, so that programs draw for the
    // same grid the view shows.
    m_screen.Resize(rows, columns);
    if (m_pProcess)
        m_pProcess->SetSize(rows, columns);
    Render();
}

void CTerminal::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    UpdateScreenSize();
}

void CTerminal::showEvent(QShowEvent *event)
{
    // Resizing while hidden leaves the screen as it was, so the size is brought up to date when
    // the view appears.
    QTextEdit::showEvent(event);
    UpdateScreenSize();
}

void CTerminal::OnCursorPoschanged()
{
    if (m_bBusy)
        return;
    if (textCursor().position() != m_nOutputPos) {
        QTextCursor cursor = textCursor();
        // The caret marks the program's cursor, so any other move is undone. The position is
        // limited in case the document has become shorter, and m_bBusy keeps this move from
        // calling the method again.
        cursor.setPosition(std::min(m_nOutputPos, document()->characterCount() - 1));
        m_bBusy = true;
        setTextCursor(cursor);
        m_bBusy = false;
    }
}

// --- keys ------------------------------------------------------------------------------

QByteArray CTerminal::KeyBytes(int key, Qt::KeyboardModifiers modifiers, const QString &text, bool applicationCursor)
{
    // The xterm modifier number is 1 plus the bits of the held keys. Ctrl alone gives 5, so
    // Ctrl+Right sends ESC [1;5C and Ctrl+Delete sends ESC [3;5~. With no modifier mod stays empty
    // and the short form is used.
    const int bits = (modifiers & Qt::ShiftModifier ? 1 : 0) + (modifiers & Qt::AltModifier ? 2 : 0)
                     + (modifiers & Qt::ControlModifier ? 4 : 0);
    const QByteArray mod = bits ? QByteArray::number(1 + bits) : QByteArray();
    const QByteArray esc("\x1b");
    // Cursor keys in xterm form: ESC [ letter (ESC O letter in the application form), or
    // ESC [ 1 ; mod letter when modified.
    const auto cursorKey = [&](char letter) {
        if (mod.isEmpty())
            return esc + (applicationCursor ? 'O' : '[') + letter;
        return esc + "[1;" + mod + letter;
    };
    // F1 to F4: ESC O letter, or ESC [ 1 ; mod letter when modified.
    const auto pfKey = [&](char letter) { return mod.isEmpty() ? esc + 'O' + letter : esc + "[1;" + mod + letter; };
    const auto tilde = [&](int number) { return esc + '[' + QByteArray::number(number) + (mod.isEmpty() ? QByteArray() : ';' + mod) + '~'; };
    switch (key) {
    case Qt::Key_Backspace:
        return QByteArray(1, char(127));
    case Qt::Key_Insert:
        return tilde(2);
    case Qt::Key_Delete:
        return tilde(3);
    case Qt::Key_Home:
        return cursorKey('H');
    case Qt::Key_End:
        return cursorKey('F');
    case Qt::Key_Left:
        return cursorKey('D');
    case Qt::Key_Up:
        return cursorKey('A');
    case Qt::Key_Right:
        return cursorKey('C');
    case Qt::Key_Down:
        return cursorKey('B');
    case Qt::Key_PageUp:
        return tilde(5);
    case Qt::Key_PageDown:
        return tilde(6);
    case Qt::Key_F1:
        return pfKey('P');
    case Qt::Key_F2:
        return pfKey('Q');
    case Qt::Key_F3:
        return pfKey('R');
    case Qt::Key_F4:
        return pfKey('S');
    case Qt::Key_F5:
        return tilde(15);
    case Qt::Key_F6:
        return tilde(17);
    case Qt::Key_F7:
        return tilde(18);
    case Qt::Key_F8:
        return tilde(19);
    case Qt::Key_F9:
        return tilde(20);
    case Qt::Key_F10:
        return tilde(21);
    case Qt::Key_F11:
        return tilde(23);
    case Qt::Key_F12:
        return tilde(24);
    case Qt::Key_Backtab:
        // Qt reports Shift+Tab as this key of its own; a plain Tab goes out through its text at
        // the end.
        return esc + "[Z";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QByteArray("\r");
    default:
        break;
    }
    // Ctrl with a letter or one of @[\]^_ gives its control character.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        // Ctrl+C gives 'C' - 'A' + 1 = 3. The next test counts from '@', so Ctrl+[ gives 27, the
        // escape character.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QByteArray(1, char(key - Qt::Key_A + 1));
        if (key >= Qt::Key_At && key <= Qt::Key_Underscore)
            return QByteArray(1, char(key - Qt::Key_At));
        // An array of one zero byte is not empty, so it passes the emptiness checks and is sent.
        if (key == Qt::Key_Space)
            return QByteArray(1, '\0');
    }
    // Other keys send their text in UTF-8, with ESC before it when Alt is held. A key without
    // text, such as Shift alone, gives an empty array, which callers take as nothing to send.
    QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty() && (modifiers & Qt::AltModifier))
        bytes.prepend(esc);
    return bytes;
}

bool CTerminal::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // A style or a zoom changed the font: the cells have another size.
        m_defaultFormat.setFont(font());
        m_currentFormat.setFont(font());
        // The cached formats still carry the old font.
        m_formats.clear();
        const bool handled = QTextEdit::event(event);
        // A changed grid has already been drawn by UpdateScreenSize, but with an unchanged grid
        // only this Render applies the new font.
        if (!m_bBusy) {
            UpdateScreenSize();
            Render();
        }
        return handled;
    }
    // The shell gets the keys it needs before the window's shortcuts do; function keys
    // and Alt combinations are left to the window, except that a full-screen program (on
    // the alternate screen) gets the function keys too.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        const bool function = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35 && !m_screen.AlternateScreen();
        // Accepting the override makes Qt deliver the key to keyPressEvent instead of triggering a
        // shortcut. Keys that would send nothing are left alone.
        if (!alt && !function && !KeyBytes(key->key(), key->modifiers(), key->text(), m_screen.ApplicationCursorKeys()).isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void CTerminal::keyPressEvent(QKeyEvent *event)
{
    // Other modifier bits, such as the one for the keypad, are dropped so that the exact
    // comparisons below work.
    const Qt::KeyboardModifiers modifiers
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    // DoCopy returns false when nothing is selected, and Ctrl+C then goes on to the shell as byte
    // 3. With a selection it copies and the shell does not see the key.
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert) && DoCopy())
        return;
    // With an empty clipboard DoPaste returns false, and the key itself is sent to the shell.
    if (((modifiers == Qt::ControlModifier && key == Qt::Key_V) || (modifiers == Qt::ShiftModifier && key == Qt::Key_Insert))
        && DoPaste())
        return;
    WriteToShell(KeyBytes(key, event->modifiers(), event->text(), m_screen.ApplicationCursorKeys()));
}

void CTerminal::keyReleaseEvent(QKeyEvent *)
{
}

// --- selection, copy and paste -----------------------------------------------------------

void CTerminal::ShowSelection(int from, int to)
{
    // The selection is drawn as an extra selection, because the view's own text cursor has to stay
    // where the program's cursor is. Equal ends leave the list empty, which removes the selection.
    QList<QTextEdit::ExtraSelection> selections;
    if (from != to) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(from);
        selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
        selection.format = currentCharFormat();
        selection.format.setBackground(palette().color(QPalette::Highlight));
        selection.format.setForeground(palette().color(QPalette::HighlightedText));
        selections << selection;
    }
    setExtraSelections(selections);
}

void CTerminal::mousePressEvent(QMouseEvent *event)
{
    // QTextEdit does not get the press, so it neither moves the caret nor starts a selection of
    // its own. An anchor below zero means no drag is going on.
    if (event->button() == Qt::LeftButton)
        m_nSelectionAnchor = cursorForPosition(event->pos()).position();
}

void CTerminal::mouseMoveEvent(QMouseEvent *event)
{
    if (m_nSelectionAnchor < 0)
        return;
    ShowSelection(m_nSelectionAnchor, cursorForPosition(event->pos()).position());
}

void CTerminal::mouseReleaseEvent(QMouseEvent *event)
{
    // The second press of a double click does not come through mousePressEvent, so the anchor is
    // still -1 at its release and the word just selected stays selected.
    if (m_nSelectionAnchor < 0)
        return;
    ShowSelection(m_nSelectionAnchor, cursorForPosition(event->pos()).position());
    m_nSelectionAnchor = -1;
}

void CTerminal::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextCursor word = cursorForPosition(event->pos());
    word.select(QTextCursor::WordUnderCursor);
    if (word.hasSelection())
        ShowSelection(word.anchor(), word.position());
}

bool CTerminal::DoCopy()
{
    const QList<QTextEdit::ExtraSelection> selections = extraSelections();
    if (selections.isEmpty())
        return false;
    // Rows broken at the right edge are joined and real line ends become "\n": "abc" wrapped into
    // "def", followed by a line "g", is copied as "abcdef\ng".
    std::wstring text = WithoutSoftBreaks(selections.first().cursor.selectedText())
                            .replace(kParagraphEnd, QLatin1Char('\n'))
                            .toStdWString();
    if (TE::Editor::IClipboard *clipboard = EditorClipboard())
        clipboard->Execute(TE::Editor::IClipboard::SetTextOp, text, 0);
    else
        QGuiApplication::clipboard()->setText(QString::fromStdWString(text));
    return true;
}

bool CTerminal::DoPaste()
{
    std::wstring text;
    if (TE::Editor::IClipboard *clipboard = EditorClipboard())
        clipboard->Execute(TE::Editor::IClipboard::GetTextOp, text, 0);
    else
        text = QGuiApplication::clipboard()->text().toStdWString();
    if (text.empty())
        return false;
    WriteToShell(QString::fromStdWString(text).toUtf8());
    return true;
}

void CTerminal::ShowContextMenu(int x, int y)
{
    IApplication *app = GetApplication();
    const auto text = [app](const wchar_t *english) {
        return app ? app->LoadQString(english) : QString::fromWCharArray(english);
    };
    QMenu menu(this);
    connect(menu.addAction(text(L"Copy")), &QAction::triggered, this, [this] { DoCopy(); });
    connect(menu.addAction(text(L"Paste")), &QAction::triggered, this, [this] { DoPaste(); });
    // The coordinates are screen coordinates, as QMenu::exec expects, and the call returns only
    // when the menu has closed.
    menu.exec(QPoint(x, y));
}

// --- zoom ------------------------------------------------------------------------------

void CTerminal::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (!(event->modifiers() & Qt::ControlModifier) || delta == 0) {
        QTextEdit::wheelEvent(event);
        return;
    }
    const int size = font().pointSize() + (delta > 0 ? 1 : -1);
    // Sizes below 3 points are ignored, but the event is still accepted, so that Ctrl with the
    // wheel does not scroll a parent.
    if (size >= 3)
        SetPointSize(size);
    event->accept();
}

void CTerminal::SetPointSize(int size)
{
    QFont bigger = font();
    bigger.setPointSize(size);
    // This raises the FontChange event, whose handler fits the grid and draws the screen if the
    // view is not busy.
    setFont(bigger);
    m_defaultFormat.setFontPointSize(size);
    m_currentFormat.setFontPointSize(size);
    QTextCharFormat sized;
    sized.setFontPointSize(size);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    m_bBusy = true;
    // Render rewrites only the screen, so the lines in the history get the new size here.
    all.mergeCharFormat(sized);
    m_formats.clear();
    // Fewer or more characters fit now.
    UpdateScreenSize();
    Render();
    m_bBusy = false;
}

} // namespace SDK
} // namespace TE
