#pragma once
// The screen of a terminal as an xterm keeps it: a grid of cells with their attributes,
// the cursor, the scroll region, the modes programs switch, the alternate screen that
// full-screen programs draw on, and the lines that scrolled off the top of the main
// screen. Output is fed as text; a sequence cut between two feeds is completed by the
// next one. It knows nothing of widgets: the terminal view draws it.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <deque>
#include <vector>

namespace TE {
namespace SDK {

class CTermScreen
{
public:
    // A colour: 0 is the view's default; otherwise 0x01000000 | RGB.
    using Colour = quint32;
    static constexpr Colour kDefaultColour = 0;
    static constexpr Colour Rgb(int r, int g, int b)
    {
        return 0x01000000u | (quint32(r & 255) << 16) | (quint32(g & 255) << 8) | quint32(b & 255);
    }

    enum Flag : quint16 {
        Bold = 1,
        Dim = 2,
        Italic = 4,
        Underline = 8,
        Blink = 16,
        Reverse = 32,
        Invisible = 64,
        Strike = 128,
    };

    struct Attr
    {
        Colour fg = kDefaultColour;
        Colour bg = kDefaultColour;
        quint16 flags = 0;
        bool operator==(const Attr &other) const { return fg == other.fg && bg == other.bg && flags == other.flags; }
        bool operator!=(const Attr &other) const { return !(*this == other); }
    };

    struct Cell
    {
        // 0 for the right half of a wide character.
        char32_t ch = U' ';
        // One combining mark drawn on the character, or 0.
        char32_t mark = 0;
        Attr attr;
    };

    struct Line
    {
        std::vector<Cell> cells;
        // The text goes on in the next line: it was broken at the right edge.
        bool wrapped = false;
    };

    // A cell that shows nothing: a space whose attributes draw nothing on it.
    static bool IsBlank(const Cell &cell)
    {
        return cell.ch == U' ' && cell.mark == 0 && cell.attr.bg == kDefaultColour
               && !(cell.attr.flags & (Reverse | Underline | Strike));
    }

    static constexpr int kMaxRows = 500;
    static constexpr int kMaxColumns = 1000;

    CTermScreen(int rows = 24, int columns = 80);

    // The eight colours ANSI codes 0 to 7 name (black, red, green, yellow, blue,
    // magenta, cyan, white); read when a sequence names one.
    void SetPalette(const std::array<Colour, 8> &colours) { m_palette = colours; }

    void Feed(const QString &text);
    // Rows and columns are kept within 1 and the maximum.
    void Resize(int rows, int columns);

    int Rows() const { return m_nRows; }
    int Columns() const { return m_nColumns; }
    int CursorRow() const { return m_nRow; }
    // The column the next character goes to (Columns() when a wrap is pending).
    int CursorColumn() const { return m_bWrapPending ? m_nColumns : m_nColumn; }
    bool CursorVisible() const { return m_bCursorVisible; }
    bool AlternateScreen() const { return m_bAlternate; }
    bool ApplicationCursorKeys() const { return m_bApplicationCursor; }
    bool BracketedPaste() const { return m_bBracketedPaste; }
    int ScrollTop() const { return m_nTop; }
    int ScrollBottom() const { return m_nBottom; }

    const Line &Row(int row) const { return Screen()[size_t(row)]; }
    // The row's characters without the blanks at its end.
    QString RowText(int row) const;
    // Every row's text, rows joined with "\n", blank rows at the end left out.
    QString Text() const;

    // The lines that left the top of the main screen since the last call, oldest first.
    std::vector<Line> TakeScrolledOff();
    // True once after a program asked to forget the lines that scrolled off (ESC [3J).
    bool TakeHistoryCleared();
    // What the terminal answers to queries (cursor position, device attributes), to be
    // written to the program.
    QByteArray TakeReplies();
    // The window title the program set last.
    QString Title() const { return m_sTitle; }

private:
    enum class State { Ground, Escape, EscapeIntermediate, Csi, CsiIgnore, Osc, String, StringEscape, OscEscape };

    struct Saved
    {
        int row = 0;
        int column = 0;
        Attr attr;
        bool origin = false;
        bool wrapPending = false;
        std::array<char, 2> charsets{{'B', 'B'}};
        int shift = 0;
    };

    std::vector<Line> &Screen() { return m_bAlternate ? m_alternate : m_main; }
    const std::vector<Line> &Screen() const { return m_bAlternate ? m_alternate : m_main; }

    void Control(char32_t c);
    void Print(char32_t c);
    void EscapeFinal(char32_t c);
    void CsiDispatch(char32_t final);
    void PrivateMode(int mode, bool set);
    void SelectGraphicRendition();
    void OscDispatch();

    Line BlankLine() const;
    Cell Blank() const;
    void ClearCells(int row, int from, int to);
    // Lines leaving the top of the whole main screen are kept for scrolling back when keep.
    void ScrollUp(int count, bool keep = true);
    void ScrollDown(int count);
    void Index();
    void ReverseIndex();
    void MoveTo(int row, int column);
    void SaveCursor(Saved &saved) const;
    void RestoreCursor(const Saved &saved);
    void SwitchScreen(bool alternate);
    void SoftReset();
    void FullReset();
    void ResizeBuffer(std::vector<Line> &buffer, int rows, int columns, int &cursorRow, bool keepHistory);
    int Param(int index, int fallback) const;
    Colour PaletteColour(int index) const;

    int m_nRows;
    int m_nColumns;
    std::vector<Line> m_main;
    std::vector<Line> m_alternate;
    bool m_bAlternate = false;
    std::deque<Line> m_scrolledOff;
    bool m_bHistoryCleared = false;
    QByteArray m_replies;
    QString m_sTitle;
    std::array<Colour, 8> m_palette;

    int m_nRow = 0;
    int m_nColumn = 0;
    bool m_bWrapPending = false;
    Attr m_attr;
    int m_nTop = 0;
    int m_nBottom = 0;
    bool m_bOrigin = false;
    bool m_bAutoWrap = true;
    bool m_bInsert = false;
    bool m_bCursorVisible = true;
    bool m_bApplicationCursor = false;
    bool m_bBracketedPaste = false;
    std::vector<bool> m_tabStops;
    std::array<char, 2> m_charsets{{'B', 'B'}};
    int m_nShift = 0;
    Saved m_saved;
    Saved m_savedForAlternate;
    char32_t m_lastPrinted = 0;

    // The parser.
    State m_state = State::Ground;
    std::vector<int> m_params;
    bool m_bParamStarted = false;
    bool m_bParamsFull = false;
    char32_t m_private = 0;
    QString m_sIntermediate;
    QString m_sOsc;
    char32_t m_highSurrogate = 0;
};

} // namespace SDK
} // namespace TE
