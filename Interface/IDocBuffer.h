#pragma once
// The text buffer of a document as the editor keeps it: lines of characters (the line
// break not stored, counted as one character), positions as (UTF-16 column, line).
// Character records carry the colours that callers paint; the buffer keeps only what
// was written, so reading an unpainted character gives the defaults.

#include "Interface/Signals.h"
#include "Lib/Exceptions.h"
#include "Lib/buffer/Iterator.h"
#include "Lib/buffer/Line.h"
#include "Lib/buffer/LineSequence.h"
#include "Lib/buffer/TextPoint.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace TE {
namespace Editor {

// A colour field that holds no colour (the view's default shows).
constexpr std::uint32_t kNoColor = 0xFFFFFFFFu;

// Font style flags of characters and colour settings.
enum EFontStyle : int { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrike = 8 };

struct SDocCharData
{
    char16_t m_ch = 0;
    std::uint32_t m_nColor = kNoColor;   // text colour, 0xRRGGBB
    std::uint32_t m_nBkColor = kNoColor; // background colour, 0xRRGGBB
    int m_nStyle = 0;
    int m_nFontStyle = 0; // EFontStyle flags
    int m_nViewCol = 0;
    int m_nViewLine = 0;
    std::uint8_t m_bLinked = 0;
};

using CDocLine = TE::Base::CDocLine<SDocCharData>;
using CTextIterator = TE::Base::CTextIterator<SDocCharData>;
using CDocLineIterator = TE::Base::CDocLineIterator<SDocCharData>;

// A position made in a buffer; a change context moves it as the buffer's positions move.
struct SDocPosition
{
    int nOffset = 0; // UTF-16 units from the start of the text, line breaks counting one
    int nColumn = 0;
    int nLine = 0;

    CTextPoint GetPoint() const { return CTextPoint(nColumn, nLine); }
};

class IDocBuffer : public TE::Base::IBase, public TE::Base::IDocLineSequence<SDocCharData>
{
public:
    // One edit: the text start..removed end was replaced by start..inserted end.
    class IChangeContext
    {
    public:
        virtual CTextPoint GetStart() = 0;
        virtual CTextPoint GetRemovedEnd() = 0;  // before the edit
        virtual CTextPoint GetInsertedEnd() = 0; // after the edit
        virtual int GetStartOffset() = 0;
        virtual int GetRemovedLength() = 0;
        virtual int GetInsertedLength() = 0;
        // Moves a position made before the edit: positions at or after an insertion
        // point move after the inserted text, positions inside removed text go to its
        // start. Gives it back as offset, column and line.
        virtual void Move(SDocPosition &position) = 0;

    protected:
        virtual ~IChangeContext() = default;
    };

    // The whole text was replaced (SetText, reload).
    TE::SDK::Signal<void()> sigReset;
    // After every edit.
    TE::SDK::Signal<void(IChangeContext *context)> sigChanged;
    // After text was inserted: the range of the new text, then start and length.
    TE::SDK::Signal<void(const CTextIterator &start, const CTextIterator &end)> sigTextInserted;
    TE::SDK::Signal<void(const CTextIterator &start, int count)> sigTextInsertedCount;
    // Before text is removed: the range going, then start and length.
    TE::SDK::Signal<void(const CTextIterator &start, const CTextIterator &end)> sigTextRemoving;
    TE::SDK::Signal<void(const CTextIterator &start, int count)> sigTextRemovingCount;
    // After each edit, after the signals above.
    TE::SDK::Signal<void()> sigTextChanged;
    // Before the text changes: painters put their marks back afterwards.
    TE::SDK::Signal<void()> sigStyleChanging;
    // The colours were reset wholesale: painters forget their marks.
    TE::SDK::Signal<void()> sigStylesReset;

    // Text from one position to another (the character at to excluded), lines joined by
    // the separator.
    virtual std::wstring GetRangeText(const CTextPoint &from,
                                      const CTextPoint &to,
                                      const std::wstring &separator) = 0;
    virtual std::wstring GetWholeText(const std::wstring &separator) = 0;
    // Length of the whole text in UTF-16 units, line breaks counting one.
    virtual int GetTextLength() = 0;
    virtual int ToOffset(const CTextPoint &pt) = 0;
    virtual CTextPoint FromOffset(int offset) = 0;
    // A position inside the text and not between the halves of a surrogate pair.
    virtual bool IsValidPos(const CTextPoint &pt) = 0;
    // The nearest valid position: line and column brought inside the text, never between
    // the halves of a surrogate pair; (0, 0) when there are no lines.
    CTextPoint ClampPos(const CTextPoint &pt)
    {
        const int lines = GetLinesCount();
        if (lines <= 0)
            return CTextPoint(0, 0);
        const int line = std::clamp(pt.y, 0, lines - 1);
        CTextPoint at(std::clamp(pt.x, 0, std::max(0, GetLineLength(line))), line);
        if (at.x > 0 && !IsValidPos(at))
            at.x -= 1;
        return at;
    }

    // Edits of the buffer itself (no view, no caret); bad positions throw.
    virtual void InsertText(const CTextPoint &at, const std::wstring &text) = 0;
    virtual void RemoveText(const CTextPoint &from, const CTextPoint &to) = 0;

    std::wstring GetText(const CTextIterator &from,
                         const CTextIterator &to,
                         const std::wstring &separator = L"\n")
    {
        return GetRangeText(from.GetPos(), to.GetPos(), separator);
    }
    std::wstring GetText(const CTextPoint &from,
                         const CTextPoint &to,
                         const std::wstring &separator = L"\n")
    {
        return GetRangeText(from, to, separator);
    }
    std::wstring GetText(const std::wstring &separator = L"\n") { return GetWholeText(separator); }

    SDocPosition MakePosition(const CTextPoint &pt)
    {
        return SDocPosition{ToOffset(pt), pt.x, pt.y};
    }

    CTextIterator CreateIterator(int x, int y) { return CTextIterator(*this, CTextPoint(x, y)); }
    CTextIterator CreateIterator(const CTextPoint &pt) { return CTextIterator(*this, pt); }
    CTextIterator GetBegin() { return CTextIterator(*this, 0, true); }
    CTextIterator GetEnd() { return CTextIterator(*this, GetLinesCount() - 1, false); }
    CTextIterator GetFirstLineBegin() { return CTextIterator(*this, 0, true); }
    CTextIterator GetLastLineBegin() { return CTextIterator(*this, GetLinesCount() - 1, true); }
    CDocLineIterator GetFirstLine() { return CDocLineIterator(*this, 0); }
    CDocLineIterator GetLastLine() { return CDocLineIterator(*this, GetLinesCount() - 1); }
    // One past the last line.
    CDocLineIterator GetLinesEnd() { return CDocLineIterator(*this, GetLinesCount()); }
};

} // namespace Editor
} // namespace TE
