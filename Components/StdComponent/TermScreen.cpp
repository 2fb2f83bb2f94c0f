/*
 * Turns a stream of terminal output into a grid of character cells. Feed joins surrogate pairs and
 * runs a state machine kept in members, so a sequence may begin in one call and end in the next.
 * Plain characters go to Print, control codes to Control, and finished sequences to EscapeFinal,
 * CsiDispatch or OscDispatch. These move the cursor and change the attributes, the scroll region
 * and the active one of two screens, reached through Screen(). Replies, scrolled-off rows and the
 * history-cleared flag gather until a Take method hands them out and resets them. A wide character
 * fills two cells, the second with ch 0.
 */
#include "Components/StdComponent/TermScreen.h"

#include <QChar>
#include <QStringList>

#include <algorithm>

namespace TE {
namespace SDK {

namespace {

// Limits that keep a hostile or broken stream from costing memory or time.
constexpr int kMaxParams = 32;
// Low enough that the next digit cannot overflow an int: 99999 * 10 + 9 is 999999, which is then
// cut back to the limit.
constexpr int kMaxParamValue = 99999;
// Counted in UTF-16 units. Text past the limit is dropped, but the parser goes on reading up to
// the terminator.
constexpr int kMaxOscLength = 4096;
// Rows waiting for TakeScrolledOff; beyond this the oldest are discarded.
constexpr size_t kMaxScrolledOff = 20000;

// Tells which characters take two columns. Print, which lays out the cells, and ResizeBuffer,
// which looks for cut characters, must agree on this answer.
bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
           || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
           || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
           || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
           || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Characters that take no column of their own. The joiners and the byte order mark are listed by
// hand because their Unicode category is not one of the two mark categories tested below.
bool IsZeroWidth(char32_t c)
{
    if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF)
        return true;
    const QChar::Category category = QChar::category(uint(c));
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// The DEC special graphics set (ESC ( 0): line drawing for the characters _ to ~.
char32_t LineDrawing(char32_t c)
{
    static const char16_t table[] = {
        0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B, 0x2518,
        0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534,
        0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,
    };
    // The table has 32 entries, one for each code from 0x5F to 0x7E; a change to either bound
    // needs a matching change there.
    if (c >= 0x5F && c <= 0x7E)
        return table[c - 0x5F];
    return c;
}

} // namespace

// The size is clamped to at least one row and one column, so the cursor always has a cell to stand
// on and clamps such as 0 to m_nColumns - 1 have a valid range.
CTermScreen::CTermScreen(int rows, int columns)
    : m_nRows(std::clamp(rows, 1, kMaxRows))
    , m_nColumns(std::clamp(columns, 1, kMaxColumns))
{
    m_palette = {Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(255, 255, 0),
                 Rgb(0, 0, 255), Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
    m_nBottom = m_nRows - 1;
    m_main.assign(size_t(m_nRows), BlankLine());
    m_alternate.assign(size_t(m_nRows), BlankLine());
    m_tabStops.assign(size_t(m_nColumns), false);
    // Default tab stops stand at columns 0, 8, 16 and so on, counted from zero.
    for (int c = 0; c < m_nColumns; c += 8)
        m_tabStops[size_t(c)] = true;
}

// --- the cells -----------------------------------------------------------------------------

CTermScreen::Cell CTermScreen::Blank() const
{
    // Erasing paints with the current background, as an xterm does.
    Cell cell;
    cell.attr.bg = m_attr.bg;
    return cell;
}

CTermScreen::Line CTermScreen::BlankLine() const
{
    Line line;
    line.cells.assign(size_t(m_nColumns), Blank());
    return line;
}

// Blanks the half-open range from..to after cutting it to the row, so callers may pass an end
// beyond the last column.
void CTermScreen::ClearCells(int row, int from, int to)
{
    Line &line = Screen()[size_t(row)];
    from = std::max(from, 0);
    to = std::min(to, m_nColumns);
    const Cell blank = Blank();
    for (int c = from; c < to; ++c)
        line.cells[size_t(c)] = blank;
    // A row whose end has been erased no longer runs on into the next one.
    if (to >= m_nColumns)
        line.wrapped = false;
}

// Gives the row without its trailing blanks. Cells with ch 0 are the right halves of wide
// characters and add nothing, so the text can have fewer characters than the row has columns.
QString CTermScreen::RowText(int row) const
{
    const Line &line = Screen()[size_t(row)];
    int end = int(line.cells.size());
    while (end > 0 && IsBlank(line.cells[size_t(end - 1)]))
        --end;
    QString text;
    for (int c = 0; c < end; ++c) {
        const Cell &cell = line.cells[size_t(c)];
        if (cell.ch == 0)
            continue;
        text += QString::fromUcs4(&cell.ch, 1);
        if (cell.mark)
            text += QString::fromUcs4(&cell.mark, 1);
    }
    return text;
}

// Only the empty rows at the end are dropped; those between filled rows stay, so line numbers in
// the text match screen rows.
QString CTermScreen::Text() const
{
    QStringList rows;
    for (int r = 0; r < m_nRows; ++r)
        rows << RowText(r);
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows.join(QLatin1Char('\n'));
}

// Moves the rows out instead of copying their cells, then clears the queue, so each row is handed
// out once.
std::vector<CTermScreen::Line> CTermScreen::TakeScrolledOff()
{
    std::vector<Line> lines(std::make_move_iterator(m_scrolledOff.begin()), std::make_move_iterator(m_scrolledOff.end()));
    m_scrolledOff.clear();
    return lines;
}

// Reports an erase of the history once: reading the flag also resets it.
bool CTermScreen::TakeHistoryCleared()
{
    const bool cleared = m_bHistoryCleared;
    m_bHistoryCleared = false;
    return cleared;
}

QByteArray CTermScreen::TakeReplies()
{
    QByteArray replies;
    replies.swap(m_replies);
    return replies;
}

// --- moving and scrolling ------------------------------------------------------------------

void CTermScreen::ScrollUp(int count, bool keep)
{
    std::vector<Line> &screen = Screen();
    const int height = m_nBottom - m_nTop + 1;
    count = std::clamp(count, 0, height);
    for (int k = 0; k < count; ++k) {
        // Only lines leaving the whole main screen at its top are kept for scrolling back.
        if (keep && !m_bAlternate && m_nTop == 0) {
            m_scrolledOff.push_back(std::move(screen[size_t(m_nTop)]));
            if (m_scrolledOff.size() > kMaxScrolledOff)
                m_scrolledOff.pop_front();
        }
    }
    // The rows move towards the top, so a forward move reads each one before it is overwritten.
    // With the region at rows 2 to 5 and a count of 1, rows 3 to 5 go to 2 to 4 and row 5 becomes
    // blank.
    std::move(screen.begin() + m_nTop + count, screen.begin() + m_nBottom + 1, screen.begin() + m_nTop);
    for (int r = m_nBottom - count + 1; r <= m_nBottom; ++r)
        screen[size_t(r)] = BlankLine();
}

// The mirror of ScrollUp: the rows move down, so they are moved from the last to the first to keep
// a row from being overwritten before it is read. Rows pushed past the bottom margin are lost.
void CTermScreen::ScrollDown(int count)
{
    std::vector<Line> &screen = Screen();
    const int height = m_nBottom - m_nTop + 1;
    count = std::clamp(count, 0, height);
    std::move_backward(screen.begin() + m_nTop, screen.begin() + m_nBottom + 1 - count, screen.begin() + m_nBottom + 1);
    for (int r = m_nTop; r < m_nTop + count; ++r)
        screen[size_t(r)] = BlankLine();
}

// Line feed. The region scrolls only when the cursor is exactly on its bottom margin; below the
// margin the cursor just moves down and stops at the last row.
void CTermScreen::Index()
{
    m_bWrapPending = false;
    if (m_nRow == m_nBottom)
        ScrollUp(1);
    else if (m_nRow < m_nRows - 1)
        ++m_nRow;
}

// Scrolls only when the cursor is exactly on the top margin; above it, the cursor moves up as far
// as row 0.
void CTermScreen::ReverseIndex()
{
    m_bWrapPending = false;
    if (m_nRow == m_nTop)
        ScrollDown(1);
    else if (m_nRow > 0)
        --m_nRow;
}

// Takes zero-based positions. In origin mode the row counts from the top margin and cannot leave
// the region: with margins 4 and 9, row 2 becomes 6 and row 20 becomes 9.
void CTermScreen::MoveTo(int row, int column)
{
    m_bWrapPending = false;
    if (m_bOrigin)
        m_nRow = std::clamp(row + m_nTop, m_nTop, m_nBottom);
    else
        m_nRow = std::clamp(row, 0, m_nRows - 1);
    m_nColumn = std::clamp(column, 0, m_nColumns - 1);
}

void CTermScreen::SaveCursor(Saved &saved) const
{
    saved.row = m_nRow;
    saved.column = m_nColumn;
    saved.attr = m_attr;
    saved.origin = m_bOrigin;
    saved.wrapPending = m_bWrapPending;
    saved.charsets = m_charsets;
    saved.shift = m_nShift;
}

// The screen may have shrunk since the save, so the position is clamped. A pending wrap is
// restored only in the last column, the one place where it has a meaning.
void CTermScreen::RestoreCursor(const Saved &saved)
{
    m_nRow = std::clamp(saved.row, 0, m_nRows - 1);
    m_nColumn = std::clamp(saved.column, 0, m_nColumns - 1);
    m_attr = saved.attr;
    m_bOrigin = saved.origin;
    m_bWrapPending = saved.wrapPending && m_nColumn == m_nColumns - 1;
    m_charsets = saved.charsets;
    m_nShift = saved.shift;
}

// Only changes which buffer Screen() refers to. The cursor and attributes are shared by both
// screens, so callers that want them kept save them first.
void CTermScreen::SwitchScreen(bool alternate)
{
    if (m_bAlternate == alternate)
        return;
    m_bAlternate = alternate;
    m_bWrapPending = false;
}

// Resets modes, margins, attributes, character sets and the saved cursor, but leaves the cells and
// the cursor position alone.
void CTermScreen::SoftReset()
{
    m_bCursorVisible = true;
    m_bInsert = false;
    m_bOrigin = false;
    m_bAutoWrap = true;
    m_bApplicationCursor = false;
    m_nTop = 0;
    m_nBottom = m_nRows - 1;
    m_attr = Attr();
    m_charsets = {{'B', 'B'}};
    m_nShift = 0;
    m_saved = Saved();
    m_bWrapPending = false;
}

void CTermScreen::FullReset()
{
    // This has to come first: it restores the default attributes, and BlankLine below fills the
    // rows with the current background.
    SoftReset();
    m_bAlternate = false;
    m_bBracketedPaste = false;
    m_main.assign(size_t(m_nRows), BlankLine());
    m_alternate.assign(size_t(m_nRows), BlankLine());
    m_savedForAlternate = Saved();
    m_nRow = m_nColumn = 0;
    m_tabStops.assign(size_t(m_nColumns), false);
    for (int c = 0; c < m_nColumns; c += 8)
        m_tabStops[size_t(c)] = true;
}

// Fits one buffer to a new size and updates cursorRow to follow its row. Rows are cut or padded,
// never re-wrapped. The member sizes still hold the old values here, so the new ones come in as
// parameters.
void CTermScreen::ResizeBuffer(std::vector<Line> &buffer, int rows, int columns, int &cursorRow, bool keepHistory)
{
    for (Line &line : buffer) {
        if (int(line.cells.size()) > columns) {
            line.cells.resize(size_t(columns));
            // A wide character cut in half leaves its left half blank.
            if (IsWide(line.cells.back().ch)) {
                line.cells.back().ch = U' ';
                line.cells.back().mark = 0;
            }
            line.wrapped = false;
        } else if (int(line.cells.size()) < columns) {
            line.cells.resize(size_t(columns), Cell());
        }
        // Column 0 has nothing to its left, so it cannot hold the right half of a wide character.
        if (!line.cells.empty() && line.cells.front().ch == 0)
            line.cells.front().ch = U' ';
    }
    const int old = int(buffer.size());
    if (rows < old) {
        // Blank rows below the cursor go first; then the top rows leave, so that the
        // cursor's row stays on the screen.
        int remove = old - rows;
        // Going from 24 rows to 10 with the cursor on row 20, 14 rows must go: the 3 below the
        // cursor are cut first, then 11 leave at the top, and the cursor ends on row 9, the new
        // last row.
        const int below = std::max(0, old - 1 - cursorRow);
        const int fromBottom = std::min(remove, below);
        buffer.resize(size_t(old - fromBottom));
        remove -= fromBottom;
        for (int k = 0; k < remove; ++k) {
            if (keepHistory) {
                m_scrolledOff.push_back(std::move(buffer[size_t(k)]));
                if (m_scrolledOff.size() > kMaxScrolledOff)
                    m_scrolledOff.pop_front();
            }
        }
        buffer.erase(buffer.begin(), buffer.begin() + remove);
        cursorRow -= remove;
    } else if (rows > old) {
        Line blank;
        blank.cells.assign(size_t(columns), Cell());
        buffer.resize(size_t(rows), blank);
    }
    cursorRow = std::clamp(cursorRow, 0, rows - 1);
}

// An unchanged size returns early, which keeps the margins and a pending wrap; a real change
// resets both. The two buffers are always resized together, so switching screens later needs no
// adjustment.
void CTermScreen::Resize(int rows, int columns)
{
    rows = std::clamp(rows, 1, kMaxRows);
    columns = std::clamp(columns, 1, kMaxColumns);
    if (rows == m_nRows && columns == m_nColumns)
        return;
    // While the alternate screen is shown, m_nRow belongs to it, and the main screen's row is the
    // one saved on entering. Each buffer must be resized around its own cursor.
    int mainRow = m_bAlternate ? m_savedForAlternate.row : m_nRow;
    int alternateRow = m_bAlternate ? m_nRow : 0;
    ResizeBuffer(m_main, rows, columns, mainRow, true);
    ResizeBuffer(m_alternate, rows, columns, alternateRow, false);
    m_nRows = rows;
    m_nColumns = columns;
    if (m_bAlternate) {
        m_savedForAlternate.row = mainRow;
        m_nRow = alternateRow;
    } else {
        m_nRow = mainRow;
    }
    m_nColumn = std::min(m_nColumn, columns - 1);
    m_bWrapPending = false;
    m_nTop = 0;
    m_nBottom = rows - 1;
    m_saved.row = std::min(m_saved.row, rows - 1);
    m_saved.column = std::min(m_saved.column, columns - 1);
    m_savedForAlternate.row = std::min(m_savedForAlternate.row, rows - 1);
    m_savedForAlternate.column = std::min(m_savedForAlternate.column, columns - 1);
    const int oldColumns = int(m_tabStops.size());
    // Stops in the columns that remain are kept, including any the program set. Going from 80 to
    // 100 columns adds the default ones at 80, 88 and 96.
    m_tabStops.resize(size_t(columns), false);
    for (int c = oldColumns; c < columns; ++c)
        m_tabStops[size_t(c)] = c % 8 == 0;
}

// --- the parser -----------------------------------------------------------------------------

void CTermScreen::Feed(const QString &text)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            m_highSurrogate = c;
            continue;
        }
        // A low surrogate with no high one before it is dropped. A high one followed by an
        // ordinary character is forgotten when m_highSurrogate is cleared below.
        if (QChar::isLowSurrogate(c)) {
            if (!m_highSurrogate)
                continue;
            c = QChar::surrogateToUcs4(char16_t(m_highSurrogate), char16_t(c));
        }
        m_highSurrogate = 0;

        // CAN and SUB end any sequence; ESC starts a new one anywhere but in a string,
        // where it may begin the string's terminator.
        if (c == 0x18 || c == 0x1A) {
            m_state = State::Ground;
            continue;
        }
        switch (m_state) {
        case State::Ground:
            if (c == 0x1B)
                m_state = State::Escape, m_sIntermediate.clear();
            else if (c < 0x20 || c == 0x7F)
                Control(c);
            else if (c >= 0x80 && c < 0xA0)
                ;   // C1 controls are not used in UTF-8 output.
            else
                Print(c);
            break;
        case State::Escape:
        case State::EscapeIntermediate:
            if (c == 0x1B) {
                m_state = State::Escape;
                m_sIntermediate.clear();
            } else if (c < 0x20) {
                // Control codes inside a sequence act at once and leave the sequence open, so a
                // line feed between ESC and its final character still moves the cursor.
                Control(c);
            } else if (c >= 0x20 && c <= 0x2F) {
                if (m_sIntermediate.size() < 4)
                    m_sIntermediate += QChar(char16_t(c));
                m_state = State::EscapeIntermediate;
            } else if (m_state == State::Escape && c == U'[') {
                m_state = State::Csi;
                m_params.clear();
                m_bParamStarted = false;
                m_bParamsFull = false;
                m_private = 0;
                m_sIntermediate.clear();
            } else if (m_state == State::Escape && c == U']') {
                m_state = State::Osc;
                m_sOsc.clear();
            } else if (m_state == State::Escape && (c == U'P' || c == U'X' || c == U'^' || c == U'_')) {
                // Device control, start of string, privacy message, application command:
                // read up to their terminator and dropped.
                m_state = State::String;
            } else {
                // The state is reset before dispatching; the handler does not have to care about
                // the parser.
                m_state = State::Ground;
                EscapeFinal(c);
            }
            break;
        case State::Csi:
            if (c == 0x1B) {
                m_state = State::Escape;
                m_sIntermediate.clear();
            } else if (c < 0x20) {
                Control(c);
            } else if (c >= U'0' && c <= U'9') {
                // Digits are not allowed after an intermediate character; the rest of the sequence
                // is then read and thrown away.
                if (!m_sIntermediate.isEmpty()) {
                    m_state = State::CsiIgnore;
                    break;
                }
                if (!m_bParamStarted) {
                    m_bParamStarted = true;
                    if (m_params.empty())
                        m_params.push_back(0);
                }
                // Once the list is full, further digits must not be added to the last parameter
                // that was kept.
                if (m_bParamsFull)
                    break;
                int &value = m_params.back();
                // The maximum with 0 turns a "not given" -1 into a start value. For "1;;3" the
                // list becomes 1, -1, 3.
                value = std::min(kMaxParamValue, std::max(value, 0) * 10 + int(c - U'0'));
            } else if (c == U';' || c == U':') {
                if (!m_sIntermediate.isEmpty()) {
                    m_state = State::CsiIgnore;
                    break;
                }
                // A value of -1 is "not given"; parameters past the limit are dropped.
                if (m_params.empty())
                    m_params.push_back(-1);
                if (m_params.size() < size_t(kMaxParams))
                    m_params.push_back(-1);
                else
                    m_bParamsFull = true;
                m_bParamStarted = true;
            } else if (c >= U'<' && c <= U'?') {
                // A private marker such as "?" counts only as the first character after the
                // bracket, and only once; anywhere else it spoils the sequence.
                if (m_bParamStarted || m_private || !m_sIntermediate.isEmpty())
                    m_state = State::CsiIgnore;
                else
                    m_private = c;
            } else if (c >= 0x20 && c <= 0x2F) {
                if (m_sIntermediate.size() < 4)
                    m_sIntermediate += QChar(char16_t(c));
            } else if (c >= 0x40 && c <= 0x7E) {
                m_state = State::Ground;
                CsiDispatch(c);
            } else if (c == 0x7F) {
                // Ignored inside a sequence.
            } else {
                // Not part of any sequence: the sequence is dropped, the character shown.
                m_state = State::Ground;
                Print(c);
            }
            break;
        // Swallows a malformed sequence up to its final character, so that its remains are not
        // printed as text.
        case State::CsiIgnore:
            if (c == 0x1B)
                m_state = State::Escape, m_sIntermediate.clear();
            else if (c < 0x20)
                Control(c);
            else if (c >= 0x40 && c <= 0x7E)
                m_state = State::Ground;
            break;
        case State::Osc:
            if (c == 0x07) {
                m_state = State::Ground;
                OscDispatch();
            } else if (c == 0x1B) {
                // ESC may be the first half of the terminator ESC \, so the decision waits for the
                // next character.
                m_state = State::OscEscape;
            } else if (m_sOsc.size() < kMaxOscLength) {
                m_sOsc += QString::fromUcs4(&c, 1);
            }
            break;
        case State::OscEscape:
            if (c == U'\\') {
                m_state = State::Ground;
                OscDispatch();
            } else {
                // Another sequence starts: the unfinished command is dropped.
                m_state = State::Escape;
                m_sIntermediate.clear();
                --i;
                if (QChar::requiresSurrogates(c))
                    --i;
            }
            break;
        case State::String:
            if (c == 0x1B)
                m_state = State::StringEscape;
            else if (c == 0x07)
                m_state = State::Ground;
            break;
        case State::StringEscape:
            // Unlike a window command, a dropped string goes on after an ESC that is not followed
            // by a backslash. A second ESC may itself begin the terminator, so the state stays as
            // it is.
            m_state = c == U'\\' ? State::Ground : (c == 0x1B ? State::StringEscape : State::String);
            break;
        }
    }
}

// Carries out a single control code. It is called from the ground state and also from within
// unfinished sequences, so it must not change the parser state.
void CTermScreen::Control(char32_t c)
{
    switch (c) {
    case 0x08:   // BS
        if (m_bWrapPending)
            m_bWrapPending = false;
        if (m_nColumn > 0)
            --m_nColumn;
        break;
    case 0x09: { // HT
        m_bWrapPending = false;
        // The search starts one column to the right, so a cursor already on a stop moves on to the
        // next one. With no stop left it halts in the last column.
        int column = m_nColumn + 1;
        while (column < m_nColumns - 1 && !m_tabStops[size_t(column)])
            ++column;
        m_nColumn = std::min(column, m_nColumns - 1);
        break;
    }
    case 0x0A:
    case 0x0B:
    case 0x0C:
        Index();
        break;
    case 0x0D:
        m_nColumn = 0;
        m_bWrapPending = false;
        break;
    case 0x0E:
        // Selects which of the two character sets Print consults; EscapeFinal decides what each
        // set contains.
        m_nShift = 1;
        break;
    case 0x0F:
        m_nShift = 0;
        break;
    default:
        // BEL, NUL and the rest: nothing to show.
        break;
    }
}

// Writes one character at the cursor. Filling the last column does not wrap at once: the cursor
// stays there with m_bWrapPending set, and the next character with a width makes the move. In 80
// columns the 80th character thus leaves the cursor in column 79, and a full last row does not
// scroll until more text arrives.
void CTermScreen::Print(char32_t c)
{
    if (m_charsets[size_t(m_nShift)] == '0')
        c = LineDrawing(c);
    std::vector<Line> &screen = Screen();
    if (IsZeroWidth(c)) {
        // A mark goes on the character before it.
        int column = m_bWrapPending ? m_nColumn : m_nColumn - 1;
        if (column >= 0) {
            // The cell before the cursor may be the right half of a wide character, in which case
            // the mark belongs to the cell on its left. A cell holds one mark, so a later one
            // replaces it.
            Cell &cell = screen[size_t(m_nRow)].cells[size_t(column)];
            if (cell.ch == 0 && column > 0)
                screen[size_t(m_nRow)].cells[size_t(column - 1)].mark = c;
            else
                cell.mark = c;
        }
        return;
    }
    // On a screen one column wide a wide character is given a single cell, since two would never
    // fit.
    const int width = IsWide(c) && m_nColumns > 1 ? 2 : 1;
    if (m_bWrapPending && m_bAutoWrap) {
        // Records that the line continues on the next row because it was too long, not because of
        // a line feed. It must be set before Index, which may scroll the row away.
        screen[size_t(m_nRow)].wrapped = true;
        Index();
        m_nColumn = 0;
    }
    m_bWrapPending = false;
    if (width == 2 && m_nColumn == m_nColumns - 1) {
        // No room for both halves: the character goes to the next line.
        if (m_bAutoWrap) {
            ClearCells(m_nRow, m_nColumn, m_nColumn + 1);
            // This has to follow ClearCells, which resets the flag when it clears up to the end of
            // the row.
            screen[size_t(m_nRow)].wrapped = true;
            Index();
            m_nColumn = 0;
        } else {
            return;
        }
    }
    // Taken only now because the wraps above can change m_nRow.
    Line &line = screen[size_t(m_nRow)];
    if (m_bInsert) {
        auto at = line.cells.begin() + m_nColumn;
        // The cells to the right shift, and the resize cuts off what is pushed past the edge,
        // which keeps the row at m_nColumns cells.
        line.cells.insert(at, size_t(width), Blank());
        line.cells.resize(size_t(m_nColumns));
    }
    // Overwriting half of a wide character blanks its other half.
    if (line.cells[size_t(m_nColumn)].ch == 0 && m_nColumn > 0)
        line.cells[size_t(m_nColumn - 1)].ch = U' ';
    const int after = m_nColumn + width;
    if (after < m_nColumns && line.cells[size_t(after)].ch == 0)
        line.cells[size_t(after)].ch = U' ';
    Cell cell;
    cell.ch = c;
    cell.attr = m_attr;
    line.cells[size_t(m_nColumn)] = cell;
    if (width == 2) {
        Cell half = cell;
        half.ch = 0;
        line.cells[size_t(m_nColumn + 1)] = half;
    }
    // Kept for the repeat sequence (CSI b). Zero-width marks return earlier and so are never what
    // gets repeated.
    m_lastPrinted = c;
    if (after >= m_nColumns) {
        m_nColumn = m_nColumns - 1;
        m_bWrapPending = m_bAutoWrap;
    } else {
        m_nColumn = after;
    }
}

// Handles the last character of an escape sequence that is not CSI, OSC or a string. With
// intermediates present the character has another meaning, so that branch returns before the
// switch: ESC ( 0 picks a character set, while a plain ESC c resets the terminal.
void CTermScreen::EscapeFinal(char32_t c)
{
    if (!m_sIntermediate.isEmpty()) {
        const QChar first = m_sIntermediate.at(0);
        if (first == QLatin1Char('(') || first == QLatin1Char(')')) {
            // "(" sets the first character set and ")" the second. Any choice other than "0" is
            // treated as plain text.
            m_charsets[first == QLatin1Char('(') ? 0 : 1] = c == U'0' ? '0' : 'B';
        } else if (first == QLatin1Char('#') && c == U'8') {
            // Screen alignment test: the screen filled with "E".
            for (Line &line : Screen()) {
                for (Cell &cell : line.cells)
                    cell = Cell{U'E', 0, Attr()};
                line.wrapped = false;
            }
            MoveTo(0, 0);
        }
        return;
    }
    switch (c) {
    case U'7':
        SaveCursor(m_saved);
        break;
    case U'8':
        RestoreCursor(m_saved);
        break;
    case U'D':
        Index();
        break;
    case U'E':
        Index();
        m_nColumn = 0;
        break;
    case U'M':
        ReverseIndex();
        break;
    case U'H':
        m_tabStops[size_t(m_nColumn)] = true;
        break;
    case U'c':
        FullReset();
        break;
    default:
        // ESC = and ESC > (keypad modes), ESC \ (a lone terminator), ESC l, ESC m, ...
        break;
    }
}

// Missing, empty and zero parameters all give the fallback, so a count with fallback 1 is at least
// 1 and CSI 0 A moves one row, as CSI A does.
int CTermScreen::Param(int index, int fallback) const
{
    if (index < 0 || size_t(index) >= m_params.size() || m_params[size_t(index)] <= 0)
        return fallback;
    return m_params[size_t(index)];
}

// Carries out a finished control sequence. Private and intermediate forms are dealt with first and
// return, because the same final character means something else there: CSI ? 6 h sets origin mode,
// while a plain CSI h looks only for mode 4.
void CTermScreen::CsiDispatch(char32_t final)
{
    if (m_private == U'?') {
        if (final == U'h' || final == U'l') {
            for (int value : m_params)
                PrivateMode(value, final == U'h');
        }
        return;
    }
    if (m_private) {
        // ESC [ > c (secondary device attributes) and the like get no answer.
        return;
    }
    if (!m_sIntermediate.isEmpty()) {
        if (m_sIntermediate == QLatin1String("!") && final == U'p')
            SoftReset();
        // ESC [ n SP q (cursor shape) and the rest: nothing to do.
        return;
    }
    const int n = Param(0, 1);
    std::vector<Line> &screen = Screen();
    switch (final) {
    case U'A':
        m_bWrapPending = false;
        // The cursor stops at the top margin if it starts at or below it, otherwise at row 0. With
        // the margin at 5, moving up 10 from row 8 ends on row 5, but from row 3 on row 0.
        m_nRow = std::max(m_nRow - n, m_nRow >= m_nTop ? m_nTop : 0);
        break;
    case U'B':
    case U'e':
        m_bWrapPending = false;
        m_nRow = std::min(m_nRow + n, m_nRow <= m_nBottom ? m_nBottom : m_nRows - 1);
        break;
    case U'C':
    case U'a':
        m_bWrapPending = false;
        m_nColumn = std::min(m_nColumn + n, m_nColumns - 1);
        break;
    case U'D':
        m_bWrapPending = false;
        m_nColumn = std::max(m_nColumn - n, 0);
        break;
    case U'E':
        m_bWrapPending = false;
        m_nRow = std::min(m_nRow + n, m_nRow <= m_nBottom ? m_nBottom : m_nRows - 1);
        m_nColumn = 0;
        break;
    case U'F':
        m_bWrapPending = false;
        m_nRow = std::max(m_nRow - n, m_nRow >= m_nTop ? m_nTop : 0);
        m_nColumn = 0;
        break;
    case U'G':
    case U'`':
        m_bWrapPending = false;
        m_nColumn = std::clamp(n - 1, 0, m_nColumns - 1);
        break;
    case U'd':
        MoveTo(n - 1, m_nColumn);
        break;
    case U'H':
    case U'f':
        // Parameters count from 1 and MoveTo from 0; with none given, the cursor goes to the top
        // left corner.
        MoveTo(Param(0, 1) - 1, Param(1, 1) - 1);
        break;
    case U'I':
        // Larger counts change nothing once the last column is reached, so the loop is bounded by
        // the width.
        for (int k = 0; k < std::min(n, m_nColumns); ++k)
            Control(0x09);
        break;
    case U'Z':
        m_bWrapPending = false;
        for (int k = 0; k < std::min(n, m_nColumns) && m_nColumn > 0; ++k) {
            // Steps left before looking, so that a cursor standing on a stop goes to the one
            // before it.
            --m_nColumn;
            while (m_nColumn > 0 && !m_tabStops[size_t(m_nColumn)])
                --m_nColumn;
        }
        break;
    case U'J': {
        const int mode = Param(0, 0);
        m_bWrapPending = false;
        if (mode == 0) {
            ClearCells(m_nRow, m_nColumn, m_nColumns);
            for (int r = m_nRow + 1; r < m_nRows; ++r)
                ClearCells(r, 0, m_nColumns);
        } else if (mode == 1) {
            for (int r = 0; r < m_nRow; ++r)
                ClearCells(r, 0, m_nColumns);
            ClearCells(m_nRow, 0, m_nColumn + 1);
        } else if (mode == 2) {
            for (int r = 0; r < m_nRows; ++r)
                ClearCells(r, 0, m_nColumns);
        } else if (mode == 3) {
            // Leaves the screen itself alone. The flag tells whoever has already taken rows that
            // those are to go as well.
            m_scrolledOff.clear();
            m_bHistoryCleared = true;
        }
        break;
    }
    case U'K': {
        const int mode = Param(0, 0);
        m_bWrapPending = false;
        if (mode == 0)
            ClearCells(m_nRow, m_nColumn, m_nColumns);
        else if (mode == 1)
            ClearCells(m_nRow, 0, m_nColumn + 1);
        else if (mode == 2)
            ClearCells(m_nRow, 0, m_nColumns);
        break;
    }
    case U'L':
    case U'M':
        // Lines inserted or deleted at the cursor, inside the scroll region only.
        if (m_nRow >= m_nTop && m_nRow <= m_nBottom) {
            const int top = m_nTop;
            // Borrows the scroll routines by moving the top margin to the cursor for the moment.
            // With margins 2 to 10 and the cursor on row 5, inserting 2 lines moves rows 5 to 8
            // down to 7 to 10 and blanks 5 and 6. The real margin must be put back afterwards.
            m_nTop = m_nRow;
            if (final == U'L')
                ScrollDown(n);
            else
                ScrollUp(n, false);
            m_nTop = top;
            m_nColumn = 0;
            m_bWrapPending = false;
        }
        break;
    case U'P': {
        Line &line = screen[size_t(m_nRow)];
        // Limited to the cells from the cursor to the edge, so the erase stays inside the row; the
        // resize then adds blanks on the right.
        const int count = std::clamp(n, 0, m_nColumns - m_nColumn);
        line.cells.erase(line.cells.begin() + m_nColumn, line.cells.begin() + m_nColumn + count);
        line.cells.resize(size_t(m_nColumns), Blank());
        m_bWrapPending = false;
        break;
    }
    case U'@': {
        Line &line = screen[size_t(m_nRow)];
        const int count = std::clamp(n, 0, m_nColumns - m_nColumn);
        // Inserted cells make the row too long for a moment; the resize drops the surplus on the
        // right.
        line.cells.insert(line.cells.begin() + m_nColumn, size_t(count), Blank());
        line.cells.resize(size_t(m_nColumns));
        m_bWrapPending = false;
        break;
    }
    case U'X':
        ClearCells(m_nRow, m_nColumn, m_nColumn + std::clamp(n, 0, m_nColumns));
        m_bWrapPending = false;
        break;
    case U'S':
        ScrollUp(n);
        break;
    case U'T':
        // With more parameters it is a mouse-tracking request, not a scroll.
        if (m_params.size() <= 1)
            ScrollDown(n);
        break;
    case U'b':
        if (m_lastPrinted) {
            // At most one screenful of repeats, so that a huge count cannot hold up the parser.
            const int count = std::clamp(n, 0, m_nRows * m_nColumns);
            for (int k = 0; k < count; ++k)
                Print(m_lastPrinted);
        }
        break;
    case U'r': {
        const int top = Param(0, 1) - 1;
        const int bottom = std::min(Param(1, m_nRows), m_nRows) - 1;
        // A region needs at least two rows; anything smaller is ignored and the old margins stay.
        // On 24 rows, "5;30" becomes rows 4 to 23, counted from zero.
        if (top < bottom) {
            m_nTop = top;
            m_nBottom = bottom;
            MoveTo(0, 0);
        }
        break;
    }
    case U's':
        SaveCursor(m_saved);
        break;
    case U'u':
        RestoreCursor(m_saved);
        break;
    case U'g': {
        const int mode = Param(0, 0);
        if (mode == 0)
            m_tabStops[size_t(m_nColumn)] = false;
        else if (mode == 3)
            std::fill(m_tabStops.begin(), m_tabStops.end(), false);
        break;
    }
    case U'h':
    case U'l':
        for (int value : m_params) {
            if (value == 4)
                m_bInsert = final == U'h';
        }
        break;
    case U'm':
        SelectGraphicRendition();
        break;
    case U'n':
        if (Param(0, 0) == 5) {
            m_replies += "\x1b[0n";
        } else if (Param(0, 0) == 6) {
            // The reply counts from 1 and, in origin mode, from the top margin, matching what
            // MoveTo accepts, so a program can send the position back unchanged.
            const int row = m_bOrigin ? m_nRow - m_nTop : m_nRow;
            m_replies += "\x1b[" + QByteArray::number(row + 1) + ';' + QByteArray::number(m_nColumn + 1) + 'R';
        }
        break;
    case U'c':
        if (Param(0, 0) == 0)
            m_replies += "\x1b[?1;2c";
        break;
    default:
        // Window operations (t), printing (i) and the rest: nothing to do.
        break;
    }
}

// Sets or resets one private mode. CsiDispatch calls it once for each parameter, so a single
// sequence can switch several modes.
void CTermScreen::PrivateMode(int mode, bool set)
{
    switch (mode) {
    case 1:
        m_bApplicationCursor = set;
        break;
    case 6:
        m_bOrigin = set;
        // Changing the origin also sends the cursor home: to the top margin when set, to row 0
        // when reset.
        MoveTo(0, 0);
        break;
    case 7:
        m_bAutoWrap = set;
        if (!set)
            m_bWrapPending = false;
        break;
    case 25:
        m_bCursorVisible = set;
        break;
    case 47:
        SwitchScreen(set);
        break;
    case 1047:
        if (set) {
            SwitchScreen(true);
        } else if (m_bAlternate) {
            // Cleared before leaving, while Screen() still refers to the alternate buffer; after
            // the switch this would wipe the main screen.
            for (int r = 0; r < m_nRows; ++r)
                ClearCells(r, 0, m_nColumns);
            SwitchScreen(false);
        }
        break;
    case 1048:
        if (set)
            SaveCursor(m_savedForAlternate);
        else
            RestoreCursor(m_savedForAlternate);
        break;
    case 1049:
        // The test of m_bAlternate keeps a repeated request from overwriting the main screen's
        // saved cursor with one from the alternate screen. The clearing comes after the switch so
        // that it reaches the alternate buffer.
        if (set && !m_bAlternate) {
            SaveCursor(m_savedForAlternate);
            SwitchScreen(true);
            for (int r = 0; r < m_nRows; ++r)
                ClearCells(r, 0, m_nColumns);
        } else if (!set && m_bAlternate) {
            SwitchScreen(false);
            RestoreCursor(m_savedForAlternate);
        }
        break;
    case 2004:
        m_bBracketedPaste = set;
        break;
    default:
        // Mouse reporting, cursor blinking, focus events and the rest are not offered.
        break;
    }
}

// Maps an index to a colour: 0 to 15 from the eight base colours, which repeat from 8 on, 16 to
// 231 from a 6 x 6 x 6 cube, and 232 to 255 from a grey ramp running from 8 to 238. Anything else
// gives the default colour.
CTermScreen::Colour CTermScreen::PaletteColour(int index) const
{
    if (index < 0)
        return kDefaultColour;
    if (index < 16)
        return m_palette[size_t(index % 8)];
    if (index < 232) {
        const int cube = index - 16;
        // The six levels are 0, 95, 135, 175, 215 and 255. Index 196 is cube entry 180, which
        // splits into 5, 0, 0 and gives pure red.
        const auto level = [](int v) { return v == 0 ? 0 : 55 + v * 40; };
        return Rgb(level(cube / 36), level(cube / 6 % 6), level(cube % 6));
    }
    if (index < 256) {
        const int grey = 8 + (index - 232) * 10;
        return Rgb(grey, grey, grey);
    }
    return kDefaultColour;
}

// Applies the parameters from left to right to the attributes that later characters receive; cells
// already written do not change. No parameters at all, like a 0, resets everything.
void CTermScreen::SelectGraphicRendition()
{
    if (m_params.empty()) {
        m_attr = Attr();
        return;
    }
    const auto at = [this](size_t k) { return m_params[k] < 0 ? 0 : m_params[k]; };
    for (size_t k = 0; k < m_params.size(); ++k) {
        const int code = at(k);
        switch (code) {
        case 0: m_attr = Attr(); break;
        case 1: m_attr.flags |= Bold; break;
        case 2: m_attr.flags |= Dim; break;
        case 3: m_attr.flags |= Italic; break;
        case 4: m_attr.flags |= Underline; break;
        case 5: m_attr.flags |= Blink; break;
        case 7: m_attr.flags |= Reverse; break;
        case 8: m_attr.flags |= Invisible; break;
        case 9: m_attr.flags |= Strike; break;
        case 21: m_attr.flags |= Underline; break;
        case 22: m_attr.flags &= ~(Bold | Dim); break;
        case 23: m_attr.flags &= ~Italic; break;
        case 24: m_attr.flags &= ~Underline; break;
        case 25: m_attr.flags &= ~Blink; break;
        case 27: m_attr.flags &= ~Reverse; break;
        case 28: m_attr.flags &= ~Invisible; break;
        case 29: m_attr.flags &= ~Strike; break;
        case 39: m_attr.fg = kDefaultColour; break;
        case 49: m_attr.bg = kDefaultColour; break;
        case 38:
        case 48: {
            // 38;5;n (a palette entry) and 38;2;r;g;b (a colour of its own).
            Colour colour = kDefaultColour;
            bool known = false;
            if (k + 2 < m_params.size() && at(k + 1) == 5) {
                colour = PaletteColour(std::min(at(k + 2), 255));
                // Skips the parameters used here, and the loop adds one more: in "38;5;196;1" k
                // goes from 0 to 2 and then to 3, where 1 turns on bold.
                k += 2;
                known = true;
            } else if (k + 4 < m_params.size() && at(k + 1) == 2) {
                colour = Rgb(std::min(at(k + 2), 255), std::min(at(k + 3), 255), std::min(at(k + 4), 255));
                k += 4;
                known = true;
            } else {
                // With an incomplete or unknown colour form there is no telling where it ends, so
                // the remaining parameters are skipped instead of being read as codes.
                k = m_params.size();
            }
            if (known)
                (code == 38 ? m_attr.fg : m_attr.bg) = colour;
            break;
        }
        default:
            if (code >= 30 && code <= 37)
                m_attr.fg = PaletteColour(code - 30);
            else if (code >= 90 && code <= 97)
                m_attr.fg = PaletteColour(code - 90 + 8);
            else if (code >= 40 && code <= 47)
                m_attr.bg = PaletteColour(code - 40);
            else if (code >= 100 && code <= 107)
                m_attr.bg = PaletteColour(code - 100 + 8);
            break;
        }
    }
}

// Runs once the terminator has been read. The text is split at the first semicolon only, so a
// title may contain more of them; a command without one is ignored.
void CTermScreen::OscDispatch()
{
    // "0;title" and "2;title" name the window; colour and clipboard commands are not
    // offered.
    const int semicolon = m_sOsc.indexOf(QLatin1Char(';'));
    if (semicolon < 0)
        return;
    const QStringRef command = m_sOsc.leftRef(semicolon);
    if (command == QLatin1String("0") || command == QLatin1String("2"))
        m_sTitle = m_sOsc.mid(semicolon + 1);
}

} // namespace SDK
} // namespace TE
