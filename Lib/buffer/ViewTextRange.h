#pragma once
// A range of a view: begin is the anchor, end the caret (the end may lie before the
// begin). Further ranges of a multiple selection ride along as sub-ranges.

#include <utility>
#include <vector>

namespace TE {
namespace Base {

template<typename TIterator>
class CViewTextRangeT
{
public:
    CViewTextRangeT(const TIterator &begin, const TIterator &end)
        : m_begin(begin)
        , m_end(end)
    {}
    explicit CViewTextRangeT(const TIterator &at)
        : m_begin(at)
        , m_end(at)
    {}

    const TIterator &GetBegin() const { return m_begin; }
    const TIterator &GetEnd() const { return m_end; }
    void SetBegin(const TIterator &it) { m_begin = it; }
    void SetEnd(const TIterator &it) { m_end = it; }
    // Anchor and caret.
    const TIterator &GetAnchor() const { return m_begin; }
    const TIterator &GetCaret() const { return m_end; }

    // The ends in text order.
    const TIterator &GetStart() const { return m_end < m_begin ? m_end : m_begin; }
    const TIterator &GetFinish() const { return m_end < m_begin ? m_begin : m_end; }

    bool IsEmpty() const { return m_begin == m_end; }
    // Collapses the range onto the caret.
    void Collapse() { m_begin = m_end; }

    bool operator==(const CViewTextRangeT &other) const
    {
        return m_begin == other.m_begin && m_end == other.m_end;
    }
    bool operator!=(const CViewTextRangeT &other) const { return !(*this == other); }

    TIterator m_begin;
    TIterator m_end;
    std::vector<std::pair<TIterator, TIterator>> m_subRanges;
    bool m_bCopied = false;
    bool m_bReversed = false;
};

} // namespace Base
} // namespace TE
