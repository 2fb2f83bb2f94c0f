/*
 * Converts between view positions, document positions and pixels. CViewIterator takes its stepping
 * from CCharIterator; GetDocIterator maps the current column through the zones of its view line,
 * and SetDocIterator searches the view lines for the zone holding a document position. MoveToPoint
 * and GetCharRect translate between pixels and view columns using the character rectangles. The
 * line is fetched from the sequence at each call, so a position found earlier has to be found
 * again once the view's lines have changed.
 */
#pragma once
// Iterators over the lines of a text as a view shows them: positions are (view column,
// view line); each view line maps its columns to document positions through its zones
// and carries the pixel geometry of its characters (text-area coordinates, line y
// starting at y x line height).

#include "Lib/Exceptions.h"
#include "Lib/buffer/Iterator.h"
#include "Lib/buffer/LineSequence.h"
#include "Lib/buffer/TextPoint.h"

#include <QRect>
#include <QRectF>

#include <algorithm>
#include <vector>

namespace TE {
namespace Base {

// A piece of document text shown in a view line: document positions from start
// (inclusive) to end (exclusive) appear from the view column nViewStart on.
struct SViewZone
{
    // The type decides how view columns run over the document: Plain and LineEnd count forward
    // from the start column, Reversed counts down from the column before the end, and
    // SinglePosition shows one document position in all its columns.
    enum Type : unsigned char { Plain = 0, Reversed = 1, SinglePosition = 2, LineEnd = 3 };

    int nViewStart = 0;
    int nDocStartCol = 0;
    int nDocStartLine = 0;
    int nDocEndCol = 0;
    int nDocEndLine = 0;
    unsigned char nType = Plain;

    CTextPoint GetDocStart() const { return CTextPoint(nDocStartCol, nDocStartLine); }
    CTextPoint GetDocEnd() const { return CTextPoint(nDocEndCol, nDocEndLine); }
    // The end is excluded, so of two adjoining zones just the second one holds the position where
    // they meet.
    bool Contains(const CTextPoint &pt) const { return !(pt < GetDocStart()) && pt < GetDocEnd(); }
};

// TLine is the editor's view line: CLine records (CharType with m_rect and m_ch), the
// line's metrics (m_metrics.nLineHeight, m_metrics.nCharWidth), the document position
// where it starts (m_docStart), its zones, the whole-line and step-back flags and the
// record of its line end (m_lineEnd).
template<typename TLine>
class CViewIterator
    : public CCharIterator<typename TLine::CharType, IViewLineSequence<TLine>, CViewIterator<TLine>>
{
    using Base = CCharIterator<typename TLine::CharType, IViewLineSequence<TLine>, CViewIterator<TLine>>;
    using DocChar = typename TLine::DocCharType;

public:
    using DocIterator = CTextIterator<DocChar>;
    using CharType = typename TLine::CharType;

    CViewIterator(IViewLineSequence<TLine> &buffer, int nLine, bool bBegin)
        : Base(buffer, nLine, bBegin)
    {}
    CViewIterator(const CViewIterator &) = default;
    CViewIterator &operator=(const CViewIterator &it)
    {
        Base::operator=(it);
        return *this;
    }

    // The shared pointer keeps the line alive while the caller reads it, even if the sequence lets
    // go of its own.
    std::shared_ptr<const TLine> GetViewLine() const
    {
        return this->m_buffer.GetViewLine(this->m_pos.y);
    }

    // Picks the zone with the greatest nViewStart not after the column and applies the offset d in
    // it. For view start 4, document columns 10 to 15 and view column 6, d is 2: a Plain zone
    // gives 10 + 2 = 12, a Reversed one 15 - 2 - 1 = 12.
    DocIterator GetDocIterator() const
    {
        const std::shared_ptr<const TLine> line = GetViewLine();
        DocIterator it(this->m_buffer.GetDocSequence(), 0, true);
        it.SetPos(line->m_docStart);
        // A whole-line view line has no finer mapping: each of its columns stands for the line's
        // document start.
        if (line->m_bWholeLine)
            return it;
        // Columns past the last character, as MoveToPoint can set them, are treated as the line
        // end.
        const int c = std::min(this->m_pos.x, line->size());
        SViewZone zone;
        bool found = false;
        for (const SViewZone &candidate : line->m_zones) {
            // With >= the later of two zones that start at the same view column wins.
            if (candidate.nViewStart <= c && (!found || candidate.nViewStart >= zone.nViewStart)) {
                zone = candidate;
                found = true;
            }
        }
        const int d = c - zone.nViewStart;
        int column = 0;
        switch (zone.nType) {
        case SViewZone::Plain:
        case SViewZone::LineEnd:
            column = zone.nDocStartCol + d;
            break;
        case SViewZone::Reversed:
            column = zone.nDocEndCol - d - 1;
            break;
        case SViewZone::SinglePosition:
            column = zone.nDocStartCol;
            break;
        default:
            throw CCriticalError("DocZone Type error!!!", __LINE__, __FILE__);
        }
        it.SetPos(column, zone.nDocStartLine);
        return it;
    }

    // Finds a nearby view line by binary search, goes back to a line that is sure to come early
    // enough, then scans forward for the first zone containing the target. The search relies on
    // the view lines being ordered by their document starts.
    void SetDocIterator(const DocIterator &docIt)
    {
        const CTextPoint target = docIt.GetPos();
        IViewLineSequence<TLine> &lines = this->m_buffer;
        const int count = lines.GetLinesCount();

        // The first view line starting at or after the target.
        int low = 0;
        int high = count;
        while (low < high) {
            const int mid = (low + high) / 2;
            if (lines.GetViewLineStart(mid) < target)
                low = mid + 1;
            else
                high = mid;
        }
        int index = std::min(low, count - 1);
        // The line found may already belong to the next document line. With starts (0, 0), (40,
        // 0), (0, 1) and target (50, 0) the search gives index 2, and this step brings it back to
        // 1.
        if (index > 0 && lines.GetViewLineStart(index).y > target.y)
            --index;
        const int docLine = lines.GetViewLineStart(index).y;
        // One document line can fill several view lines, so the scan has to begin before the first
        // of them; step-back lines are passed over as well.
        while (index > 0 && (lines.GetViewLineStart(index).y == docLine || lines.IsStepBackLine(index)))
            --index;

        for (; index < count; ++index) {
            // Lines that start on a later document line end the scan; the target is then in no
            // zone and the function throws.
            if (lines.GetViewLineStart(index).y > target.y)
                break;
            const std::shared_ptr<const TLine> line = lines.GetViewLine(index);
            for (const SViewZone &zone : line->m_zones) {
                if (!zone.Contains(target))
                    continue;
                // The position is first touched here, so a target that no zone contains leaves the
                // iterator where it was.
                this->m_pos = CTextPoint(0, index);
                *this += zone.nViewStart;
                switch (zone.nType) {
                case SViewZone::Plain:
                case SViewZone::LineEnd:
                    *this += target.x - zone.nDocStartCol;
                    break;
                // The inverse of the Reversed case in GetDocIterator: with the end column 15,
                // target column 12 gives the offset 15 - 12 - 1 = 2.
                case SViewZone::Reversed:
                    *this += zone.nDocEndCol - target.x - 1;
                    break;
                case SViewZone::SinglePosition:
                    break;
                default:
                    throw CCriticalError("DocZone Type error!!!", __LINE__, __FILE__);
                }
                // On a step-back line the iterator does not rest at the line end but goes one
                // character back.
                if (line->m_bStepBack && this->IsLineEnd())
                    --*this;
                return;
            }
        }
        throw CCriticalError("DocZones Error!!!", __LINE__, __FILE__);
    }

    // The line end of the current view line.
    QRect GetLineRect()
    {
        const std::shared_ptr<const TLine> line = GetViewLine();
        const int height = line->m_metrics.nLineHeight;
        const int top = this->m_pos.y * height;
        int right = 0;
        if (line->size() > 0) {
            right = int((*line)[line->size() - 1].m_rect.right());
            // Takes over the view line's own line-end record, so that dereferencing at the line
            // end gives it from now on; this is why the method is not const. The code is set to 10
            // again to keep it a line break.
            this->m_lineBreak = line->m_lineEnd;
            this->m_lineBreak.m_ch = 10;
        }
        return QRect(right, top, 0, height);
    }

    // The cell of the position; after the line end, cells of the character width.
    QRect GetCharRect() const
    {
        const std::shared_ptr<const TLine> line = GetViewLine();
        const int height = line->m_metrics.nLineHeight;
        const int top = this->m_pos.y * height;
        const int cell = line->m_metrics.nCharWidth;
        if (this->m_pos.x < line->size()) {
            const QRectF &rect = (*line)[this->m_pos.x].m_rect;
            // At least one pixel wide, so that a character without width still has a cell.
            return QRect(int(rect.left()), top, std::max(1, int(rect.width())), height);
        }
        const int right = line->size() > 0 ? int((*line)[line->size() - 1].m_rect.right()) : 0;
        // With 10 characters ending at pixel 80 and a cell of 8, column 12 begins at 80 + 8 * 2 =
        // 96.
        return QRect(right + cell * (this->m_pos.x - line->size()), top, cell, height);
    }

    // Points left of or above the text count as 0, and points below it go to the last line.
    // bNearest chooses the closest gap between characters, otherwise the character under the point
    // is taken. bVirtual allows columns beyond the line end.
    void MoveToPoint(int px, int py, bool bVirtual, bool bNearest)
    {
        IViewLineSequence<TLine> &lines = this->m_buffer;
        px = std::max(0, px);
        py = std::max(0, py);
        const int height = std::max(1, lines.GetViewLine(0)->m_metrics.nLineHeight);
        const int index = std::min(py / height, lines.GetLinesCount() - 1);
        const std::shared_ptr<const TLine> line = lines.GetViewLine(index);

        int low = 0;
        int high = line->size();
        // Finds the first character whose edge is not left of px, so edges must not decrease along
        // the line. With cells 10 wide and px 17, the right edges 10 and 20 give column 1, the
        // centres 5, 15 and 25 give column 2.
        while (low < high) {
            const int mid = (low + high) / 2;
            const QRectF &rect = (*line)[mid].m_rect;
            const qreal edge = bNearest ? rect.center().x() : rect.right();
            if (edge >= px)
                high = mid;
            else
                low = mid + 1;
        }
        int column = low;
        if (bVirtual && column == line->size() && line->size() > 0) {
            const qreal right = (*line)[line->size() - 1].m_rect.right();
            // Whole cells are counted: with the text ending at 80, a cell of 8 and px 100, int(20
            // / 8) adds 2 columns. An empty line stays at column 0.
            if (px > right)
                column += int((px - right) / std::max(1, line->m_metrics.nCharWidth));
        }
        this->m_pos = CTextPoint(column, index);
    }

    // Word moves, with TCharTypes telling word characters (ICharTypes::IsWordChar).
    template<typename TCharTypes>
    void MoveToWordStart(const TCharTypes &types)
    {
        // Looks at the character before the position and stops at the view line's start, even if
        // the word began on the line above. In "foo bar" column 6 moves to 4.
        while (this->m_pos.x > 0 && types.IsWordChar((*GetViewLine())[this->m_pos.x - 1].m_ch))
            --this->m_pos.x;
    }
    template<typename TCharTypes>
    void MoveToWordEnd(const TCharTypes &types)
    {
        const std::shared_ptr<const TLine> line = GetViewLine();
        // Stops on the first character that is not part of a word, or at the line end; in "foo
        // bar" column 1 moves to 3, and column 3 stays.
        while (this->m_pos.x < line->size() && types.IsWordChar((*line)[this->m_pos.x].m_ch))
            ++this->m_pos.x;
    }
};

template<typename TLine>
class CViewLineIterator : public CLineIteratorBase<IViewLineSequence<TLine>, CViewIterator<TLine>>
{
    using Base = CLineIteratorBase<IViewLineSequence<TLine>, CViewIterator<TLine>>;

public:
    CViewLineIterator(IViewLineSequence<TLine> &buffer, int nLine)
        : Base(buffer, nLine)
    {}

    // Returns a copy of the whole line, so changes to it do not reach the view; GetViewLine avoids
    // the copy.
    TLine operator*() const
    {
        TE_ASSERT(0 <= this->m_pos && this->m_pos < (int)this->m_buffer.size());
        return *this->m_buffer.GetViewLine(this->m_pos);
    }
    CViewLineIterator &operator++()
    {
        Base::operator++();
        return *this;
    }
    CViewLineIterator &operator--()
    {
        Base::operator--();
        return *this;
    }
    // The result may be the end position, which can be compared but not dereferenced.
    CViewLineIterator operator+(int nLines) const
    {
        TE_ASSERT(0 <= this->m_pos + nLines && this->m_pos + nLines <= (int)this->m_buffer.size());
        return CViewLineIterator(this->m_buffer, this->m_pos + nLines);
    }
};

} // namespace Base
} // namespace TE
