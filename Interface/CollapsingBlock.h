#pragma once
// One collapsible block of a document, as the block finders make it and the collapsing
// manager keeps it.

#include "Lib/buffer/TextPoint.h"

#include <string>

namespace TE {
namespace Editor {

struct SCollapsingBlock
{
    // First and last position of the block.
    CTextPoint m_start;
    CTextPoint m_end;
    // Where the collapsed display begins and ends; the finders make them the block's.
    CTextPoint m_shownStart;
    CTextPoint m_shownEnd;
    int m_nCollapsed = 0;
    // Scratch flag of the removal pass; in GetBlockAtViewLine's answer: no block.
    int m_nMark = 0;
    int m_nValid = 1;
    int m_nPixel1 = 0;
    int m_nPixel2 = 0;
    // The block's text, refreshed when the margin toggles it.
    std::wstring m_sText;
    // What a collapsed block shows in place of its hidden text.
    std::wstring m_sPlaceholder;

    bool IsMultiLine() const { return m_start.y != m_end.y; }
};

} // namespace Editor
} // namespace TE
