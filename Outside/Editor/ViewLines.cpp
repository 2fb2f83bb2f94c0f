/*
 * Turns Scintilla's display lines into view lines: characters, pixel rectangles and the document
 * ranges they stand for. A request goes through a bounded cache; on a miss the display line is
 * mapped to a document line and a column range, then the records are filled from Scintilla's point
 * positions. Wrap columns are found by searching those positions and are cached per document line.
 * Const methods fill both caches, and a cached view line is not checked against the document, so
 * Invalidate has to come between a change and the next read.
 */
#include "Outside/Editor/ViewLines.h"

#include "Outside/Editor/EditorBuffer.h"
#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/SciText.h"

#include <algorithm>

namespace TE {
namespace Editor {

using Base = QsciScintillaBase;
using TE::Base::SViewZone;

namespace {
constexpr size_t kCacheLimit = 512;
// Only measured, for the placeholder's width; the character put in the line is kPlaceholderChar.
const char kPlaceholderText[] = "...";
} // namespace

CViewLines::CViewLines(QsciScintillaBase *view, CEditorBuffer &buffer)
    : m_pView(view)
    , m_buffer(buffer)
{}

void CViewLines::Invalidate()
{
    m_cache.clear();
    m_wrapStarts.clear();
}

int CViewLines::LineHeight() const
{
    return std::max(1, int(Sci(m_pView, Base::SCI_TEXTHEIGHT, 0)));
}

int CViewLines::CharWidth() const
{
    return std::max(1, int(SciS(m_pView, Base::SCI_TEXTWIDTH, Base::STYLE_DEFAULT, "x")));
}

int CViewLines::TextLeft() const
{
    int left = int(Sci(m_pView, Base::SCI_GETMARGINLEFT));
    const int margins = int(Sci(m_pView, Base::SCI_GETMARGINS));
    for (int margin = 0; margin < margins; ++margin)
        left += int(Sci(m_pView, Base::SCI_GETMARGINWIDTHN, margin));
    return left;
}

int CViewLines::DisplayHeight(int docLine) const
{
    // From the folding and wrapping state, which the view lines follow; Scintilla wraps
    // lines out of sight later.
    const long first = Sci(m_pView, Base::SCI_VISIBLEFROMDOCLINE, docLine);
    const long next = Sci(m_pView, Base::SCI_VISIBLEFROMDOCLINE, docLine + 1);
    return std::max(1, int(next - first));
}

// Points are viewport coordinates and move with scrolling, so callers take differences or add the
// scroll offset.
int CViewLines::PointX(long pos) const
{
    return int(Sci(m_pView, Base::SCI_POINTXFROMPOSITION, 0, pos));
}

int CViewLines::PointY(long pos) const
{
    return int(Sci(m_pView, Base::SCI_POINTYFROMPOSITION, 0, pos));
}

int CViewLines::GetCount()
{
    return GetLinesCount();
}

// The display line of the document line one past the last equals the number of display lines, with
// wrapping counted in and hidden lines left out.
int CViewLines::GetLinesCount() const
{
    return int(Sci(m_pView, Base::SCI_VISIBLEFROMDOCLINE, m_buffer.GetLinesCount()));
}

int CViewLines::GetWidth()
{
    return int(Sci(m_pView, Base::SCI_GETSCROLLWIDTH));
}

std::shared_ptr<const CViewLine> CViewLines::GetLine(int index)
{
    return GetViewLine(index);
}

CViewLineIterator CViewLines::GetBegin()
{
    return CViewLineIterator(*this, 0);
}

CViewLineIterator CViewLines::GetEnd()
{
    return CViewLineIterator(*this, GetLinesCount());
}

// Finds the columns where the parts of a wrapped document line begin, from the y of its
// characters. The reference points into m_wrapStarts and does not outlive Invalidate.
const std::vector<int> &CViewLines::WrapStarts(int docLine, int wrapCount) const
{
    auto found = m_wrapStarts.find(docLine);
    // The size test catches a line that now wraps into another number of parts. A new layout with
    // the same number passes it, so Invalidate has to drop the entry.
    if (found != m_wrapStarts.end() && int(found->second.size()) == wrapCount)
        return found->second;
    const CSciText &text = m_buffer.GetSciText();
    const int length = text.GetLineLength(docLine);
    const int height = LineHeight();
    const int top = PointY(text.ToBytes(CTextPoint(0, docLine)));
    auto sublineOf = [&](int column) {
        // An invalid column counts with the next valid one.
        CTextPoint pt(column, docLine);
        while (!text.IsValid(pt))
            ++pt.x;
        return (PointY(text.ToBytes(pt)) - top) / height;
    };
    std::vector<int> starts{0};
    for (int subline = 1; subline < wrapCount; ++subline) {
        int low = starts.back() + 1;
        int high = length;
        // Binary search for the first column on this subline or below; it relies on y not
        // decreasing along the line. With 25 columns and the second part starting at column 10,
        // low and high go 1..25, 1..13, 8..13, 8..10, 10..10.
        while (low < high) {
            const int mid = (low + high) / 2;
            if (sublineOf(mid) >= subline)
                high = mid;
            else
                low = mid + 1;
        }
        starts.push_back(low);
    }
    return m_wrapStarts[docLine] = starts;
}

CViewLines::SSpan CViewLines::Span(int line) const
{
    SSpan span;
    span.nDocLine = int(Sci(m_pView, Base::SCI_DOCLINEFROMVISIBLE, line));
    span.nSubline = line - int(Sci(m_pView, Base::SCI_VISIBLEFROMDOCLINE, span.nDocLine));
    const int length = m_buffer.GetLineLength(span.nDocLine);
    const int wrapCount = DisplayHeight(span.nDocLine);
    span.nStartCol = 0;
    span.nEndCol = length;
    if (wrapCount > 1) {
        const std::vector<int> &starts = WrapStarts(span.nDocLine, wrapCount);
        span.nStartCol = starts[size_t(span.nSubline)];
        span.bLastSubline = span.nSubline + 1 >= wrapCount;
        if (!span.bLastSubline)
            span.nEndCol = starts[size_t(span.nSubline) + 1];
    }
    // The placeholder follows the end of the text, so only the last subline looks for a collapsed
    // block.
    if (span.bLastSubline) {
        const long level = Sci(m_pView, Base::SCI_GETFOLDLEVEL, span.nDocLine);
        if ((level & Base::SC_FOLDLEVELHEADERFLAG) && !Sci(m_pView, Base::SCI_GETFOLDEXPANDED, span.nDocLine)) {
            // Level -1 makes Scintilla use the header's own level. A header without lines below it
            // keeps nLastHidden at -1.
            const int last = int(Sci(m_pView, Base::SCI_GETLASTCHILD, span.nDocLine, -1));
            if (last > span.nDocLine)
                span.nLastHidden = last;
        }
    }
    return span;
}

std::shared_ptr<const CViewLine> CViewLines::GetViewLine(int line) const
{
    auto found = m_cache.find(line);
    if (found != m_cache.end())
        return found->second;
    // Dropping everything bounds the cache without tracking use; a line that a caller still holds
    // lives on through its shared pointer.
    if (m_cache.size() >= kCacheLimit)
        m_cache.clear();
    std::shared_ptr<const CViewLine> built = Build(line);
    m_cache.emplace(line, built);
    return built;
}

std::shared_ptr<const CViewLine> CViewLines::Build(int line) const
{
    TE_ASSERT(0 <= line && line < GetLinesCount());
    const SSpan span = Span(line);
    const CSciText &text = m_buffer.GetSciText();
    const int docLine = span.nDocLine;
    const bool folded = span.nLastHidden > docLine;

    QString shown = text.GetLineText(docLine).mid(span.nStartCol, span.nEndCol - span.nStartCol);
    const int textLength = shown.size();
    if (folded)
        shown += QChar(kPlaceholderChar);
    auto viewLine = std::make_shared<CViewLine>(shown.toStdU16String());

    const int height = LineHeight();
    const int top = line * height;
    // Added to a viewport x, this takes out margins and horizontal scrolling, so cached rectangles
    // stay right when the view scrolls sideways. With the text at 50 and an offset of 30, viewport
    // x 40 becomes 40 + 30 - 50 = 20.
    const int shift = int(Sci(m_pView, Base::SCI_GETXOFFSET)) - TextLeft();
    viewLine->m_metrics = SLineMetrics{height, CharWidth()};
    viewLine->m_docStart = CTextPoint(span.nStartCol, docLine);
    viewLine->m_bStepBack = !span.bLastSubline;
    viewLine->m_bStartsDocLine = span.nSubline == 0;

    const int lineLength = text.GetLineLength(docLine);
    qreal right = 0;
    for (int i = 0; i < textLength; ++i) {
        SViewCharData &record = (*viewLine)[i];
        const CTextPoint pt(span.nStartCol + i, docLine);
        record.m_nDocCol = pt.x;
        record.m_nDocLine = docLine;
        // An invalid column still has a record; it gets no width and sits at the right edge of the
        // character before it.
        if (!text.IsValid(pt)) {
            record.m_rect = QRectF(right, top, 0, height);
            continue;
        }
        const long pos = text.ToBytes(pt);
        const qreal left = PointX(pos) + shift;
        CTextPoint next(pt.x + 1, docLine);
        while (next.x < span.nEndCol && !text.IsValid(next))
            ++next.x;
        qreal nextLeft = 0;
        // The next character's x gives the width only while it is on the same row. At a wrap that
        // position is already at the left of the row below, so the character itself is measured.
        if (next.x < span.nEndCol || (span.bLastSubline && next.x == lineLength)) {
            nextLeft = PointX(text.ToBytes(next)) + shift;
        } else {
            const QByteArray bytes = text.GetText(pt, next).toUtf8();
            nextLeft = left + SciS(m_pView, Base::SCI_TEXTWIDTH, Base::STYLE_DEFAULT, bytes.constData());
        }
        record.m_rect = QRectF(left, top, std::max<qreal>(0, nextLeft - left), height);
        right = record.m_rect.right();
    }

    viewLine->m_zones.push_back(
        SViewZone{0, span.nStartCol, docLine, span.nEndCol, docLine, SViewZone::Plain});
    if (span.bLastSubline) {
        int endLine = docLine;
        int endCol = lineLength;
        int viewEnd = textLength;
        if (folded) {
            endLine = span.nLastHidden;
            endCol = text.GetLineLength(endLine);
            SViewCharData &placeholder = (*viewLine)[textLength];
            // The same formula as CViewLook::GetPlaceholderSize; a change to one needs the other.
            const qreal width = SciS(m_pView, Base::SCI_TEXTWIDTH, Base::STYLE_DEFAULT, kPlaceholderText) + 4;
            placeholder.m_rect = QRectF(right + viewLine->m_metrics.nCharWidth, top, width, height);
            placeholder.m_nDocCol = lineLength;
            placeholder.m_nDocLine = docLine;
            right = placeholder.m_rect.right();
            viewLine->m_zones.push_back(
                SViewZone{textLength, lineLength, docLine, endCol, endLine, SViewZone::SinglePosition});
            viewEnd = textLength + 1;
        }
        viewLine->m_zones.push_back(SViewZone{viewEnd, endCol, endLine, endCol + 1, endLine, SViewZone::LineEnd});
        viewLine->m_lineEnd.m_nDocCol = endCol;
        viewLine->m_lineEnd.m_nDocLine = endLine;
    } else {
        // A part that is not the last gets no line-end zone: its end is the start column of the
        // next part.
        viewLine->m_lineEnd.m_nDocCol = span.nEndCol;
        viewLine->m_lineEnd.m_nDocLine = docLine;
    }
    viewLine->m_lineEnd.m_ch = 10;
    viewLine->m_lineEnd.m_rect = QRectF(right, top, 0, height);
    return viewLine;
}

int CViewLines::GetLineLength(int line) const
{
    return GetViewLine(line)->size();
}

// A column outside the line gives a default record, but the line itself must exist, as GetViewLine
// builds it.
SViewCharData CViewLines::GetCharData(int column, int line) const
{
    const std::shared_ptr<const CViewLine> viewLine = GetViewLine(line);
    return column >= 0 && column < viewLine->size() ? (*viewLine)[column] : SViewCharData();
}

CTextPoint CViewLines::GetViewLineStart(int line) const
{
    const int docLine = int(Sci(m_pView, Base::SCI_DOCLINEFROMVISIBLE, line));
    // An unwrapped line starts at column 0, so the work of Span can be skipped.
    if (DisplayHeight(docLine) <= 1)
        return CTextPoint(0, docLine);
    const SSpan span = Span(line);
    return CTextPoint(span.nStartCol, docLine);
}

bool CViewLines::IsStepBackLine(int line) const
{
    const int docLine = int(Sci(m_pView, Base::SCI_DOCLINEFROMVISIBLE, line));
    if (DisplayHeight(docLine) <= 1)
        return false;
    return !Span(line).bLastSubline;
}

CViewLines::DocSequence &CViewLines::GetDocSequence() const
{
    return m_buffer;
}

// The ends become document positions and the buffer supplies the text, not the characters of the
// view lines.
std::wstring CViewLines::GetText(const CViewIterator &from, const CViewIterator &to, const std::wstring &separator)
{
    return m_buffer.GetRangeText(from.GetDocIterator().GetPos(), to.GetDocIterator().GetPos(), separator);
}

int CViewLines::ViewLineOf(const CTextPoint &pos) const
{
    const CSciText &text = m_buffer.GetSciText();
    int line = pos.y;
    // Inside a collapsed block: the view line of its first line.
    while (line > 0 && !Sci(m_pView, Base::SCI_GETLINEVISIBLE, line))
        --line;
    const int first = int(Sci(m_pView, Base::SCI_VISIBLEFROMDOCLINE, line));
    // A hidden position has been moved to the block's first line, and an unwrapped line has one
    // view line; neither needs pixel positions.
    if (line != pos.y || DisplayHeight(line) <= 1)
        return first;
    const long start = text.ToBytes(CTextPoint(0, line));
    return first + (PointY(text.ToBytes(pos)) - PointY(start)) / LineHeight();
}

CViewIterator CViewLines::IteratorAt(const CTextPoint &pos)
{
    CViewIterator it(*this, 0, true);
    it.SetDocIterator(m_buffer.CreateIterator(pos));
    return it;
}

} // namespace Editor
} // namespace TE
