#include "Outside/Editor/Colouring.h"

#include "Outside/Editor/EditorIndicators.h"
#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/SciText.h"

#include <algorithm>

namespace TE {
namespace Editor {

namespace {
constexpr int kFontStyleMask = FontBold | FontItalic | FontUnderline;

long NumberValue(int value)
{
    return (long(value) & Indicator::kValueMask) | Indicator::kValueBit;
}

// A small style number rides in the text colour's value, above the bits Scintilla draws
// the colour from: coloured text then keeps one run where it would keep two. Other
// numbers, and a style on uncoloured text, take the style indicator.
constexpr int kPackedStyleShift = 25;
constexpr long kPackedStyleMask = 0x3F;

bool Packs(std::uint32_t color, int style)
{
    return color != kNoColor && style >= 0 && style <= kPackedStyleMask;
}

long TextColorValue(std::uint32_t color, int style)
{
    const long packed = Packs(color, style) ? long(style) << kPackedStyleShift : 0;
    return ToSciColor(color) | Indicator::kValueBit | packed;
}

int PackedStyle(long textValue)
{
    return int((textValue >> kPackedStyleShift) & kPackedStyleMask);
}
} // namespace

CColouring::CColouring(QsciScintillaBase *engine, const CSciText &text, IDocBuffer &buffer)
    : m_pEngine(engine)
    , m_text(text)
    , m_buffer(buffer)
{}

void CColouring::ToBytes(int startX, int startY, int endX, int endY, long &start, long &length) const
{
    const long a = m_text.ToBytes(CTextPoint(startX, startY));
    const long b = m_text.ToBytes(CTextPoint(endX, endY));
    start = std::min(a, b);
    length = std::max(a, b) - start;
}

void CColouring::Fill(int indicator, long start, long length, bool set, long value)
{
    if (length <= 0)
        return;
    Sci(m_pEngine, QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
    if (set) {
        Sci(m_pEngine, QsciScintillaBase::SCI_SETINDICATORVALUE, static_cast<unsigned long>(value));
        Sci(m_pEngine, QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), length);
    } else {
        Sci(m_pEngine, QsciScintillaBase::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), length);
    }
}

long CColouring::ValueAt(int indicator, long pos) const
{
    return Sci(m_pEngine, QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, pos);
}

void CColouring::SetColors(int startX,
                           int startY,
                           int endX,
                           int endY,
                           std::uint32_t color,
                           std::uint32_t bkColor,
                           int style)
{
    long start = 0;
    long length = 0;
    ToBytes(startX, startY, endX, endY, start, length);
    Fill(Indicator::TextColor, start, length, color != kNoColor, TextColorValue(color, style));
    Fill(Indicator::BackColor, start, length, bkColor != kNoColor, ToSciColor(bkColor) | Indicator::kValueBit);
    Fill(Indicator::Style, start, length, style != 0 && !Packs(color, style), NumberValue(style));
    m_bPainted = true;
}

void CColouring::SetFontStyle(int startX, int startY, int endX, int endY, int fontStyle)
{
    long start = 0;
    long length = 0;
    ToBytes(startX, startY, endX, endY, start, length);
    if (length <= 0)
        return;
    Sci(m_pEngine, QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0);
    Sci(m_pEngine, QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(length), fontStyle & kFontStyleMask);
    Fill(Indicator::Strike, start, length, (fontStyle & FontStrike) != 0, Indicator::kValueBit);
    m_bPainted = true;
}

void CColouring::ClearBytes(long start, long length)
{
    if (length <= 0)
        return;
    for (int indicator : {Indicator::TextColor,
                          Indicator::BackColor,
                          Indicator::Style,
                          Indicator::Strike,
                          Indicator::ViewCol,
                          Indicator::ViewLine,
                          Indicator::Linked})
        Fill(indicator, start, length, false, 0);
    Sci(m_pEngine, QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0);
    Sci(m_pEngine, QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(length), 0);
}

void CColouring::Recolor(int startX, int startY, int endX, int endY)
{
    long start = 0;
    long length = 0;
    ToBytes(startX, startY, endX, endY, start, length);
    ClearBytes(start, length);
    m_buffer.sigStylesReset();
}

void CColouring::ClearAll()
{
    ClearBytes(0, Sci(m_pEngine, QsciScintillaBase::SCI_GETLENGTH));
    m_bPainted = false;
    m_buffer.sigStylesReset();
}

void CColouring::SetErrorUnderlines(int firstLine,
                                    int endLine,
                                    const std::vector<std::pair<CTextPoint, CTextPoint>> &ranges)
{
    using Base = QsciScintillaBase;
    const long lines = Sci(m_pEngine, Base::SCI_GETLINECOUNT);
    const long length = Sci(m_pEngine, Base::SCI_GETLENGTH);
    if (firstLine < 0 || firstLine >= lines || endLine <= firstLine)
        return;
    const long from = m_text.ToBytes(CTextPoint(0, firstLine));
    const long to = endLine >= lines ? length : m_text.ToBytes(CTextPoint(0, endLine));

    // The wanted runs, clipped to the lines and merged.
    std::vector<std::pair<long, long>> wanted;
    for (const auto &range : ranges) {
        long start = 0;
        long size = 0;
        ToBytes(range.first.x, range.first.y, range.second.x, range.second.y, start, size);
        const long a = std::max(from, start);
        const long b = std::min(to, start + size);
        if (a < b)
            wanted.emplace_back(a, b);
    }
    std::sort(wanted.begin(), wanted.end());
    std::vector<std::pair<long, long>> merged;
    for (const auto &run : wanted) {
        if (!merged.empty() && run.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }

    // The runs there now; an unchanged set is left alone, so that a paint that asks
    // again does not cause another paint.
    std::vector<std::pair<long, long>> present;
    for (long pos = from; pos < to;) {
        long end = Sci(m_pEngine, Base::SCI_INDICATOREND, Indicator::ErrorRange, pos);
        if (end <= pos)
            end = to;
        end = std::min(end, to);
        if (ValueAt(Indicator::ErrorRange, pos))
            present.emplace_back(pos, end);
        pos = end;
    }
    if (present == merged)
        return;
    Fill(Indicator::ErrorRange, from, to - from, false, 0);
    for (const auto &run : merged)
        Fill(Indicator::ErrorRange, run.first, run.second - run.first, true, Indicator::kValueBit);
}

void CColouring::Forget()
{
    m_bPainted = false;
}

void CColouring::ReadChar(long pos, SDocCharData &data) const
{
    data.m_nFontStyle = int(Sci(m_pEngine, QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)))
                        & kFontStyleMask;
    if (!m_bPainted)
        return;
    const long text = ValueAt(Indicator::TextColor, pos);
    if (text)
        data.m_nColor = FromSciColor(text & Indicator::kValueMask);
    if (const long back = ValueAt(Indicator::BackColor, pos))
        data.m_nBkColor = FromSciColor(back & Indicator::kValueMask);
    if (const int packed = PackedStyle(text))
        data.m_nStyle = packed;
    else if (const long style = ValueAt(Indicator::Style, pos))
        data.m_nStyle = int(style & Indicator::kValueMask);
    if (ValueAt(Indicator::Strike, pos))
        data.m_nFontStyle |= FontStrike;
    if (const long column = ValueAt(Indicator::ViewCol, pos))
        data.m_nViewCol = int(column & Indicator::kValueMask);
    if (const long line = ValueAt(Indicator::ViewLine, pos))
        data.m_nViewLine = int(line & Indicator::kValueMask);
    data.m_bLinked = ValueAt(Indicator::Linked, pos) ? 1 : 0;
}

void CColouring::WriteChar(long pos, int length, const SDocCharData &data)
{
    if (length <= 0)
        return;
    Fill(Indicator::TextColor,
         pos,
         length,
         data.m_nColor != kNoColor,
         TextColorValue(data.m_nColor, data.m_nStyle));
    Fill(Indicator::BackColor, pos, length, data.m_nBkColor != kNoColor, ToSciColor(data.m_nBkColor) | Indicator::kValueBit);
    Fill(Indicator::Style,
         pos,
         length,
         data.m_nStyle != 0 && !Packs(data.m_nColor, data.m_nStyle),
         NumberValue(data.m_nStyle));
    Fill(Indicator::Strike, pos, length, (data.m_nFontStyle & FontStrike) != 0, Indicator::kValueBit);
    Fill(Indicator::ViewCol, pos, length, data.m_nViewCol != 0, NumberValue(data.m_nViewCol));
    Fill(Indicator::ViewLine, pos, length, data.m_nViewLine != 0, NumberValue(data.m_nViewLine));
    Fill(Indicator::Linked, pos, length, data.m_bLinked != 0, Indicator::kValueBit);
    Sci(m_pEngine, QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(pos), 0);
    Sci(m_pEngine, QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(length), data.m_nFontStyle & kFontStyleMask);
    m_bPainted = true;
}

} // namespace Editor
} // namespace TE
