#include "Outside/Parser/CodeAreaPainter.h"

#include "Interface/IEditorBuffer.h"
#include "Outside/Parser/ParseDriver.h"

#include <algorithm>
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

} // namespace

bool CCodeAreaPainter::Paint(const CParseDriver &driver,
                             const Areas &areas,
                             Editor::IColouring *colouring)
{
    if (!colouring) {
        m_painted.clear();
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
