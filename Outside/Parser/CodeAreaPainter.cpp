#include "Outside/Parser/CodeAreaPainter.h"

#include "Interface/IEditorBuffer.h"
#include "Outside/Parser/ParseDriver.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

bool SameRange(const SCodeRange &a, const SCodeRange &b)
{
    return a.m_ptStart == b.m_ptStart && a.m_ptEnd == b.m_ptEnd;
}

// The range clamped to the text; empty ranges and ranges before the text give false.
bool Clamp(const CParseDriver &driver, SCodeRange &range)
{
    const int lines = driver.GetLinesCount();
    if (lines <= 0 || range.m_ptStart.y < 0 || range.m_ptStart.x < 0)
        return false;
    const CTextPoint last(std::max(0, driver.GetLineLength(lines - 1)), lines - 1);
    if (last < range.m_ptEnd)
        range.m_ptEnd = last;
    if (range.m_ptStart.y >= lines)
        return false;
    if (range.m_ptStart.x > driver.GetLineLength(range.m_ptStart.y))
        range.m_ptStart.x = driver.GetLineLength(range.m_ptStart.y);
    return range.m_ptStart < range.m_ptEnd;
}

struct SPaintRange
{
    SCodeRange range;
    // The area's style, or none: the regions' own colours come back.
    bool inArea = false;
    SSynStyle style;
};

void PaintRanges(const CParseDriver &driver,
                 std::vector<SPaintRange> &ranges,
                 Editor::IColouring *colouring)
{
    if (ranges.empty())
        return;
    for (const SPaintRange &p : ranges) {
        const CTextPoint &start = p.range.m_ptStart;
        const CTextPoint &end = p.range.m_ptEnd;
        if (p.inArea)
            colouring->SetColors(start,
                                 end,
                                 std::uint32_t(p.style.nFirst),
                                 std::uint32_t(p.style.nSecond),
                                 p.style.nFlags);
        else
            colouring->SetColors(start, end, Editor::kNoColor, Editor::kNoColor, 0);
    }
    // The regions inside the ranges, each clipped to the range it stands in. Both come
    // in the order of their starts: a range ending before a region's start ends before
    // every later one's.
    std::stable_sort(ranges.begin(), ranges.end(), [](const SPaintRange &a, const SPaintRange &b) {
        return a.range.m_ptStart < b.range.m_ptStart;
    });
    size_t first = 0;
    driver.ForEachOrderedRegion(
        [](const ISynRegion *kind) { return kind != nullptr; },
        [&](const SRegion &region) {
            while (first < ranges.size() && !(region.m_ptStart < ranges[first].range.m_ptEnd))
                ++first;
            for (size_t i = first; i < ranges.size() && ranges[i].range.m_ptStart < region.m_ptEnd;
                 ++i) {
                const SPaintRange &p = ranges[i];
                const CTextPoint start = std::max(region.m_ptStart, p.range.m_ptStart);
                const CTextPoint end = std::min(region.m_ptEnd, p.range.m_ptEnd);
                if (!(start < end))
                    continue;
                const SSynStyle style = region.m_pKind->GetStyle();
                colouring->SetColors(start,
                                     end,
                                     std::uint32_t(style.nFirst),
                                     std::uint32_t(p.inArea ? p.style.nSecond : style.nSecond),
                                     style.nFlags);
            }
        },
        true);
}

using Painted = std::map<std::wstring, std::vector<SCodeRange>>;

bool Before(const SCodeRange &a, const SCodeRange &b)
{
    return a.m_ptStart < b.m_ptStart || (a.m_ptStart == b.m_ptStart && a.m_ptEnd < b.m_ptEnd);
}

// What a list of ranges in document order holds outside the lines first..last: the
// ranges wholly above, those wholly below moved by shift lines, and of the others the
// ends that lie outside (an end inside the lines as (-1, -1)).
std::vector<SCodeRange> Outside(const std::vector<SCodeRange> &ranges, int first, int last, int shift)
{
    const CTextPoint inside(-1, -1);
    std::vector<SCodeRange> outside;
    outside.reserve(ranges.size());
    for (SCodeRange range : ranges) {
        if (range.m_ptEnd.y < first) {
            outside.push_back(range);
            continue;
        }
        if (range.m_ptStart.y > last)
            range.m_ptStart.y += shift;
        else if (range.m_ptStart.y >= first)
            range.m_ptStart = inside;
        if (range.m_ptEnd.y > last)
            range.m_ptEnd.y += shift;
        else
            range.m_ptEnd = inside;
        outside.push_back(range);
    }
    return outside;
}

bool SameList(const std::vector<SCodeRange> &a, const std::vector<SCodeRange> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameRange);
}

// Whether the areas outside the lines first..last (of the new text) are those painted
// before, moved with the text: the lines' count changed by shift, all of it there.
bool SameOutside(const Painted &before, const Painted &now, int first, int last, int shift)
{
    if (before.size() != now.size())
        return false;
    for (auto b = before.begin(), n = now.begin(); b != before.end(); ++b, ++n) {
        if (b->first != n->first)
            return false;
        if (!SameList(Outside(b->second, first, last - shift, shift), Outside(n->second, first, last, 0)))
            return false;
    }
    return true;
}

} // namespace

bool CCodeAreaPainter::Paint(const CParseDriver &driver,
                             const Areas &areas,
                             Editor::IColouring *colouring)
{
    if (!colouring) {
        Forget();
        return false;
    }
    std::map<std::wstring, std::vector<SCodeRange>> painted;
    std::vector<SPaintRange> paint;
    for (const auto &entry : areas) {
        if (!entry.second)
            continue;
        const SSynStyle style = entry.second->GetStyle();
        std::vector<SCodeRange> &ranges = painted[entry.first];
        for (SCodeRange range : entry.second->GetRanges()) {
            if (!Clamp(driver, range))
                continue;
            ranges.push_back(range);
            paint.push_back({range, true, style});
        }
    }
    for (auto &entry : painted)
        std::stable_sort(entry.second.begin(), entry.second.end(), Before);
    const int lines = driver.GetLinesCount();
    const CParseDriver::SColouredLines &coloured = driver.GetLastColoured();
    if (!coloured.whole && m_nLines >= 0 && lines > 0
        && SameOutside(m_painted, painted, std::max(0, coloured.first), coloured.last, lines - m_nLines)) {
        m_painted = std::move(painted);
        m_nLines = lines;
        if (coloured.first < 0)
            return false;
        // Only the repainted lines: back to the regions' own colours, then the areas
        // over them.
        SCodeRange span;
        span.m_ptStart = CTextPoint(0, coloured.first);
        span.m_ptEnd = coloured.last + 1 < lines ? CTextPoint(0, coloured.last + 1) : CTextPoint(INT_MAX, INT_MAX);
        if (!Clamp(driver, span))
            return false;
        std::vector<SPaintRange> back{{span, false, SSynStyle()}};
        std::vector<SPaintRange> over;
        for (const auto &entry : m_painted) {
            const SSynStyle style = areas.at(entry.first)->GetStyle();
            for (const SCodeRange &range : entry.second) {
                SCodeRange part;
                part.m_ptStart = std::max(range.m_ptStart, span.m_ptStart);
                part.m_ptEnd = std::min(range.m_ptEnd, span.m_ptEnd);
                if (part.m_ptStart < part.m_ptEnd)
                    over.push_back({part, true, style});
            }
        }
        try {
            PaintRanges(driver, back, colouring);
            PaintRanges(driver, over, colouring);
        } catch (...) {
        }
        return true;
    }
    // What was in an area and is no longer: painted back first, so that an area that
    // moved over it keeps its background.
    std::vector<SPaintRange> back;
    for (const auto &entry : m_painted) {
        const auto now = painted.find(entry.first);
        for (SCodeRange range : entry.second) {
            const bool kept
                = now != painted.end()
                  && std::any_of(now->second.begin(), now->second.end(), [&](const SCodeRange &r) {
                         return SameRange(r, range);
                     });
            if (!kept && Clamp(driver, range))
                back.push_back({range, false, SSynStyle()});
        }
    }
    m_painted = std::move(painted);
    m_nLines = lines;
    if (back.empty() && paint.empty())
        return false;
    try {
        // What left an area first, so that an area that moved over it keeps its
        // background.
        PaintRanges(driver, back, colouring);
        PaintRanges(driver, paint, colouring);
    } catch (...) {
        // A buffer that cannot be painted keeps its colours; parsing goes on.
    }
    return true;
}

} // namespace SyntaxParser
} // namespace TE
