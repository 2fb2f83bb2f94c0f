#pragma once
// The template areas a semantic parser found: it opens a range where an area starts
// and closes it where the area ends.

#include "Lib/GRBase/ICodeArea.h"

#include <climits>

namespace TE {
namespace SyntaxParser {

class CCodeArea : public ICodeArea
{
public:
    struct SRange
    {
        CTextPoint m_ptStart;
        CTextPoint m_ptEnd;
        // 1 once the area's end was seen.
        int m_nClosed = 0;
    };

    CCodeArea();
    ~CCodeArea() override;
    CCodeArea(const CCodeArea &) = default;
    CCodeArea &operator=(const CCodeArea &) = default;

    bool Contains(int x, int y) const override;
    std::vector<SCodeRange> GetRanges() const override;
    std::wstring GetName() const override;
    // The style source's colours; (0, 0xFFFFFF, 2) without one.
    SSynStyle GetStyle() const override;

    // An area that opens at start and, until closed, reaches as far as end.
    void OpenRange(const CTextPoint &start,
                   const CTextPoint &end = CTextPoint(INT_MAX, INT_MAX));
    // Ends the last range at end; does nothing without a range.
    void CloseRange(const CTextPoint &end);
    void Clear() { m_aRanges.clear(); }
    void SetName(const std::wstring &name) { m_sName = name; }
    void SetStyleSource(const ISynRegion *source) { m_pStyleSource = source; }

    int m_nValid = Base::IBase::Alive;
    std::vector<SRange> m_aRanges;

private:
    std::wstring m_sName;
    const ISynRegion *m_pStyleSource = nullptr;
};

} // namespace SyntaxParser
} // namespace TE
