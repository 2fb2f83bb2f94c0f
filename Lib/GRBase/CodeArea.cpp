/*
 * Keeps a list of text ranges in opening order: OpenRange appends one with a provisional end,
 * CloseRange sets the real end on the newest, and the queries count a range whether or not it was
 * closed.
 */
#include "Lib/GRBase/CodeArea.h"

namespace TE {
namespace SyntaxParser {

CCodeArea::CCodeArea() = default;

CCodeArea::~CCodeArea()
{
    m_nValid = Base::IBase::Dead;
}

bool CCodeArea::Contains(int x, int y) const
{
    const CTextPoint pos(x, y);
    for (const SRange &range : m_aRanges) {
        // Two negated less-than tests include both ends, so a range with equal ends holds one
        // position.
        if (!(pos < range.m_ptStart) && !(range.m_ptEnd < pos))
            return true;
    }
    return false;
}

std::vector<SCodeRange> CCodeArea::GetRanges() const
{
    std::vector<SCodeRange> ranges;
    ranges.reserve(m_aRanges.size());
    for (const SRange &range : m_aRanges)
        ranges.push_back({range.m_ptStart, range.m_ptEnd});
    return ranges;
}

std::wstring CCodeArea::GetName() const
{
    return m_sName;
}

SSynStyle CCodeArea::GetStyle() const
{
    if (m_pStyleSource)
        return m_pStyleSource->GetStyle();
    SSynStyle style;
    style.nFirst = 0;
    style.nSecond = 0xFFFFFF;
    style.nFlags = 2;
    return style;
}

void CCodeArea::OpenRange(const CTextPoint &start, const CTextPoint &end)
{
    m_aRanges.push_back({start, end, 0});
}

void CCodeArea::CloseRange(const CTextPoint &end)
{
    if (m_aRanges.empty())
        return;
    // A second close without a new open moves the same end again.
    m_aRanges.back().m_ptEnd = end;
    m_aRanges.back().m_nClosed = 1;
}

} // namespace SyntaxParser
} // namespace TE
