#pragma once
// A view's lines as the text library walks them: one view line per line shown (a
// wrapped document line shows as several), one record per shown character with its
// rectangle in text-area coordinates (x from the start of the text, y = view line x
// line height), and zones mapping view columns to document positions.

#include "Interface/IDocBuffer.h"
#include "Lib/buffer/Line.h"
#include "Lib/buffer/LineSequence.h"
#include "Lib/buffer/TextPoint.h"
#include "Lib/buffer/ViewIteratorNew.h"
#include "Lib/buffer/ViewTextRange.h"

#include <QRectF>

#include <cstdint>
#include <string>
#include <vector>

namespace TE {
namespace Editor {

// The character code of a collapsed block's placeholder: not a real character.
constexpr char16_t kPlaceholderChar = 1;

struct SViewCharData
{
    QRectF m_rect;
    int m_nDocCol = 0;
    int m_nDocLine = 0;
    int m_nRtlCol = -1; // the document column of a right-to-left character, else -1
    char16_t m_ch = 0;
    std::uint8_t m_bLinked = 0;
};

struct SLineMetrics
{
    int nLineHeight = 0;
    int nCharWidth = 0;
};

// Where a view line shows a collapsed block's placeholder, and the block.
struct SPlaceholderRecord
{
    int nViewCol = 0;
    int nReserved = 0;
    int nStartCol = 0;
    int nStartLine = 0;
    int nEndCol = 0;
    int nEndLine = 0;
};

class CViewLine : public TE::Base::CLine<SViewCharData>
{
public:
    using DocCharType = SDocCharData;

    CViewLine() = default;
    explicit CViewLine(const std::u16string &text)
        : CLine(text)
    {}

    SLineMetrics m_metrics;
    CTextPoint m_docStart;                  // where the view line starts in the document
    std::vector<TE::Base::SViewZone> m_zones;
    bool m_bWholeLine = false;              // every column shows the start position
    bool m_bStepBack = false;               // continues on the next view line (wrapped)
    bool m_bStartsDocLine = true;
    SViewCharData m_lineEnd;                // rectangle and document position of the line end
    std::vector<SPlaceholderRecord> m_placeholders;
};

using IViewLineSequence = TE::Base::IViewLineSequence<CViewLine>;
using CViewIterator = TE::Base::CViewIterator<CViewLine>;
using CViewLineIterator = TE::Base::CViewLineIterator<CViewLine>;
using CViewTextRange = TE::Base::CViewTextRangeT<CViewIterator>;

} // namespace Editor
} // namespace TE
