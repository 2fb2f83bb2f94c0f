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

const QChar kEsc(0x1b);
const QChar kBel(0x07);
const QChar kLineSeparator(0x2028);
const QChar kParagraphEnd(0x2029);

QString WithoutSoftBreaks(QString text)
{
    text.remove(kLineSeparator);
    return text;
}

// The editor's clipboard, or none outside the program.
TE::Editor::IClipboard *EditorClipboard()
{
    IApplication *app = GetApplication();
    if (!app)
        return nullptr;
    try {
        auto editor = boost::dynamic_pointer_cast<TE::Editor::IEditor>(app->GetComponent(L"IEditor"));
        return editor ? editor->GetClipboard() : nullptr;
    } catch (const TE::Base::CException &) {
        return nullptr;
    }
}

int LineStart(const QTextCursor &cursor)
{
    QTextCursor start(cursor);
    start.clearSelection();
    start.movePosition(QTextCursor::StartOfLine);
    return start.position();
}

} // namespace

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
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_defaultFormat = currentCharFormat();
    m_defaultFormat.setFont(font());
    // Explicit colours, so that reverse video has something to swap.
    m_defaultFormat.setForeground(palette().color(QPalette::Text));
    m_defaultFormat.setBackground(palette().color(QPalette::Base));
    m_currentFormat = m_defaultFormat;
    connect(this, &QTextEdit::cursorPositionChanged, this, &CTerminal::OnCursorPoschanged);
}

CTerminal::~CTerminal()
{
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
    // One chunk at a time: the reader waits until this view has applied it.
    connect(raw, &CConsoleProcess::sigDataRead, this, [this, raw](const QString &text) {
        OnDataRead(text);
        raw->ChunkTaken();
    }, Qt::QueuedConnection);
    if (!raw->Start(shellPath, folder))
        return false;
    m_pProcess = std::move(process);
    return true;
}

void CTerminal::Detach()
{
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
    const QString chunk = m_sPending + sMess;
    m_sPending.clear();
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            Insert(cursor, run);
        run.clear();
    };

    const int size = chunk.size();
    int i = 0;
    while (i < size) {
        const QChar c = chunk.at(i);
        if (c != kEsc && c != QLatin1Char('\r') && c != QLatin1Char('\b') && c != QLatin1Char('\n')
            && c != kBel) {
            run += c;
            ++i;
            continue;
        }
        flush();
        if (c == kBel) {
            ++i;
        } else if (c == QLatin1Char('\n')) {
            NewLine(cursor);
            ++i;
        } else if (c == QLatin1Char('\r')) {
            if (i + 1 < size && chunk.at(i + 1) == QLatin1Char('\n')) {
                NewLine(cursor);
                i += 2;
            } else {
                cursor.movePosition(QTextCursor::StartOfLine);
                ++i;
            }
        } else if (c == QLatin1Char('\b')) {
            const int start = LineStart(cursor);
            if (cursor.position() > start)
                cursor.movePosition(QTextCursor::PreviousCharacter);
            ++i;
        } else {
            if (i + 1 == size) {
                m_sPending = chunk.mid(i);
                break;
            }
            const QChar next = chunk.at(i + 1);
            if (next == QLatin1Char(']')) {
                // An operating-system command (the window title, ...): shown nowhere. It
                // ends at BEL or at ESC "\".
                int end = i + 2;
                while (end < size && chunk.at(end) != kBel
                       && !(chunk.at(end) == kEsc && end + 1 < size && chunk.at(end + 1) == QLatin1Char('\\')))
                    ++end;
                if (end >= size) {
                    m_sPending = chunk.mid(i);
                    break;
                }
                i = chunk.at(end) == kBel ? end + 1 : end + 2;
            } else if (next == QLatin1Char('[')) {
                const int after = ControlSequence(cursor, chunk, i + 2);
                if (after < 0) {
                    m_sPending = chunk.mid(i);
                    break;
                }
                i = after;
            } else if (next == QLatin1Char('(') || next == QLatin1Char(')')) {
                // A character-set choice: ESC "(" and one more character.
                if (i + 2 >= size) {
                    m_sPending = chunk.mid(i);
                    break;
                }
                i += 3;
            } else {
                // ESC 7, ESC 8, ESC =, ESC >, ...: nothing to show.
                i += 2;
                while (i < size && chunk.at(i).isDigit())
                    ++i;
            }
        }
    }
    flush();
    setTextCursor(cursor);
    m_nOutputPos = cursor.position();
    ensureCursorVisible();
    m_bBusy = false;
}

void CTerminal::NewLine(QTextCursor &cursor)
{
    cursor.movePosition(QTextCursor::EndOfLine);
    if (!cursor.movePosition(QTextCursor::NextCharacter)) {
        cursor.insertBlock();
        return;
    }
    // The next visual line: past a soft break it continues this line.
}

void CTerminal::Insert(QTextCursor &cursor, const QString &text)
{
    const int column = cursor.position() - LineStart(cursor);
    QString out;
    const int first = std::max(0, Columns - column);
    out = text.left(first);
    for (int at = first; at < text.size(); at += Columns) {
        out += kLineSeparator;
        out += text.mid(at, Columns);
    }
    // Overwrite as many characters as the text has, within this line of output.
    QTextDocument *doc = document();
    const int last = doc->characterCount() - 1;
    int end = cursor.position();
    int passed = 0;
    while (passed < text.size() && end < last) {
        const QChar ch = doc->characterAt(end);
        if (ch == kParagraphEnd)
            break;
        if (ch != kLineSeparator)
            ++passed;
        ++end;
    }
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(out, m_currentFormat);
}

void CTerminal::MoveToColumn(QTextCursor &cursor, int column)
{
    cursor.movePosition(QTextCursor::StartOfLine);
    const int start = cursor.position();
    cursor.movePosition(QTextCursor::EndOfLine);
    const int length = cursor.position() - start;
    if (length < column)
        cursor.insertText(QString(column - length, QLatin1Char(' ')), m_currentFormat);
    else
        cursor.setPosition(start + column);
}

int CTerminal::ControlSequence(QTextCursor &cursor, const QString &chunk, int from)
{
    const int size = chunk.size();
    int i = from;
    // A private sequence ("?25l", "?2004h", ">c"): read and left without effect.
    bool isPrivate = false;
    if (i < size && QStringLiteral("?<=>").contains(chunk.at(i))) {
        isPrivate = true;
        ++i;
    }
    QList<int> parameters;
    QString digits;
    QChar final;
    while (i < size) {
        const QChar c = chunk.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
        } else if (c == QLatin1Char(';')) {
            if (!digits.isEmpty())
                parameters << digits.toInt();
            digits.clear();
        } else if (c.unicode() >= 0x20 && c.unicode() <= 0x2f) {
            // Intermediate characters.
        } else {
            final = c;
            break;
        }
        ++i;
    }
    if (final.isNull())
        return -1;
    if (!digits.isEmpty())
        parameters << digits.toInt();
    const int after = i + 1;
    if (isPrivate)
        return after;

    const int last = parameters.isEmpty() ? 0 : parameters.last();
    const int n = parameters.isEmpty() ? 1 : std::max(1, parameters.last());
    switch (final.toLatin1()) {
    case 'K': {
        QTextCursor range(cursor);
        if (last == 1) {
            range.movePosition(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        } else if (last == 2) {
            range.movePosition(QTextCursor::StartOfLine);
            range.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        } else {
            range.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        }
        range.removeSelectedText();
        cursor.setPosition(range.position());
        break;
    }
    case 'J': {
        QTextCursor range(cursor);
        if (last == 1) {
            range.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        } else if (last == 2 || last == 3) {
            range.select(QTextCursor::Document);
        } else {
            range.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        range.removeSelectedText();
        cursor.setPosition(range.position());
        break;
    }
    case 'H':
    case 'f': {
        int row = 0;
        int column = 0;
        if (parameters.size() == 2) {
            row = std::max(parameters.at(0) - 1, 0);
            column = std::max(parameters.at(1) - 1, 0);
        }
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, row);
        MoveToColumn(cursor, column);
        break;
    }
    case 'A': {
        const int column = cursor.position() - LineStart(cursor);
        cursor.movePosition(QTextCursor::Up, QTextCursor::MoveAnchor, n);
        MoveToColumn(cursor, column);
        break;
    }
    case 'C': {
        const int column = cursor.position() - LineStart(cursor);
        MoveToColumn(cursor, column + n);
        break;
    }
    case 'D': {
        const int start = LineStart(cursor);
        cursor.setPosition(std::max(start, cursor.position() - n));
        break;
    }
    case 'G':
        MoveToColumn(cursor, std::max(n - 1, 0));
        break;
    case 'P':
        for (int k = 0; k < n; ++k) {
            while (document()->characterAt(cursor.position()) == kLineSeparator)
                cursor.deleteChar();
            const QChar at = document()->characterAt(cursor.position());
            if (at == kParagraphEnd || cursor.atEnd())
                break;
            cursor.deleteChar();
        }
        break;
    case 'm':
        SelectGraphicRendition(parameters);
        break;
    case '@':
        cursor.insertText(QString(n, QLatin1Char(' ')), m_currentFormat);
        cursor.setPosition(cursor.position() - n);
        break;
    default:
        break;
    }
    return after;
}

void CTerminal::SelectGraphicRendition(const QList<int> &parameters)
{
    // "ESC [ m" resets, as in every terminal.
    const QList<int> codes = parameters.isEmpty() ? QList<int>{0} : parameters;
    for (int k = 0; k < codes.size(); ++k) {
        const int code = codes.at(k);
        if (code == 0) {
            m_currentFormat = m_defaultFormat;
        } else if (code == 1) {
            m_currentFormat.setFontWeight(QFont::Medium);
        } else if (code == 22) {
            m_currentFormat.setFontWeight(QFont::Normal);
        } else if (code == 4) {
            m_currentFormat.setFontUnderline(true);
        } else if (code == 24) {
            m_currentFormat.setFontUnderline(false);
        } else if (code == 7 || code == 27) {
            const QBrush foreground = m_currentFormat.foreground();
            m_currentFormat.setForeground(m_currentFormat.background());
            m_currentFormat.setBackground(foreground);
        } else if (code >= 30 && code <= 37) {
            m_currentFormat.setForeground(m_colours[kAnsiColours[code - 30]]);
        } else if (code >= 90 && code <= 97) {
            m_currentFormat.setForeground(m_colours[kAnsiColours[code - 90]]);
        } else if (code >= 40 && code <= 47) {
            m_currentFormat.setBackground(m_colours[kAnsiColours[code - 40]]);
        } else if (code >= 100 && code <= 107) {
            m_currentFormat.setBackground(m_colours[kAnsiColours[code - 100]]);
        } else if (code == 39) {
            m_currentFormat.setForeground(m_defaultFormat.foreground());
        } else if (code == 49) {
            m_currentFormat.setBackground(m_defaultFormat.background());
        } else if (code == 38 || code == 48) {
            // 256-colour and true-colour choices: their numbers are skipped.
            if (k + 1 < codes.size())
                k += codes.at(k + 1) == 5 ? 2 : (codes.at(k + 1) == 2 ? 4 : 0);
        }
    }
}

void CTerminal::OnCursorPoschanged()
{
    if (m_bBusy)
        return;
    if (textCursor().position() != m_nOutputPos) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::min(m_nOutputPos, document()->characterCount() - 1));
        m_bBusy = true;
        setTextCursor(cursor);
        m_bBusy = false;
    }
}

// --- keys ------------------------------------------------------------------------------

QByteArray CTerminal::KeyBytes(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const int bits = (modifiers & Qt::ShiftModifier ? 1 : 0) + (modifiers & Qt::AltModifier ? 2 : 0)
                     + (modifiers & Qt::ControlModifier ? 4 : 0);
    const QByteArray mod = bits ? QByteArray::number(1 + bits) : QByteArray();
    const QByteArray esc("\x1b");
    // Cursor keys in xterm form: ESC [ letter, or ESC [ 1 ; mod letter when modified.
    const auto cursorKey = [&](char letter) { return esc + '[' + (mod.isEmpty() ? QByteArray() : "1;" + mod) + letter; };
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
        return esc + "OP";
    case Qt::Key_F2:
        return esc + "OQ";
    case Qt::Key_F3:
        return esc + "OR";
    case Qt::Key_F4:
        return esc + "OS";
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
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QByteArray("\r");
    default:
        break;
    }
    // Ctrl with a letter or one of @[\]^_ gives its control character.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QByteArray(1, char(key - Qt::Key_A + 1));
        if (key >= Qt::Key_At && key <= Qt::Key_Underscore)
            return QByteArray(1, char(key - Qt::Key_At));
        if (key == Qt::Key_Space)
            return QByteArray(1, '\0');
    }
    QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty() && (modifiers & Qt::AltModifier))
        bytes.prepend(esc);
    return bytes;
}

bool CTerminal::event(QEvent *event)
{
    // The shell gets the keys it needs before the window's shortcuts do; function keys
    // and Alt combinations are left to the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        const bool function = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
        if (!alt && !function && !KeyBytes(key->key(), key->modifiers(), key->text()).isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void CTerminal::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert) && DoCopy())
        return;
    if (((modifiers == Qt::ControlModifier && key == Qt::Key_V) || (modifiers == Qt::ShiftModifier && key == Qt::Key_Insert))
        && DoPaste())
        return;
    WriteToShell(KeyBytes(key, event->modifiers(), event->text()));
}

void CTerminal::keyReleaseEvent(QKeyEvent *)
{
}

// --- selection, copy and paste -----------------------------------------------------------

void CTerminal::ShowSelection(int from, int to)
{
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
    if (size >= 3)
        SetPointSize(size);
    event->accept();
}

void CTerminal::SetPointSize(int size)
{
    QFont bigger = font();
    bigger.setPointSize(size);
    setFont(bigger);
    m_defaultFormat.setFontPointSize(size);
    m_currentFormat.setFontPointSize(size);
    QTextCharFormat sized;
    sized.setFontPointSize(size);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    m_bBusy = true;
    all.mergeCharFormat(sized);
    m_bBusy = false;
}

} // namespace SDK
} // namespace TE
