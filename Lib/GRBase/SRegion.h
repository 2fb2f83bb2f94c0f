#pragma once
// A closed region of text as the region maker hands it to the region handlers.

#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

namespace TE {
namespace SyntaxParser {

class ISynRegion;

struct SRegion
{
    SRegion() = default;
    SRegion(const CTextPoint &start, const CTextPoint &end, ISynRegion *kind, int context)
        : m_ptStart(start)
        , m_ptEnd(end)
        , m_pKind(kind)
        , m_nContext(context)
    {}
    SRegion(const SRegion &) = default;
    SRegion &operator=(const SRegion &) = default;
    ~SRegion() { m_nValid = Base::IBase::Dead; }

    int m_nValid = Base::IBase::Alive;
    CTextPoint m_ptStart;
    // The position after the last character.
    CTextPoint m_ptEnd;
    // Null while the region is open, or for text that belongs to no region.
    ISynRegion *m_pKind = nullptr;
    // The context of the state that closed the region.
    int m_nContext = 0;
};

} // namespace SyntaxParser
} // namespace TE
