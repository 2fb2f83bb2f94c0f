/*
 * Keeps the colours, styles and font flags of the text inside Scintilla itself, as style bytes and
 * indicators. A style byte holds the font flags in its low bits and a slot number above them, and
 * a slot stands for one pair of text colour and style. SetColors and WriteChar ask TakeSlot for a
 * slot and fall back to indicators when it returns 0; ReadChar puts both sources together again.
 * When slots run out, the text is searched for those it no longer uses, so a slot has to be
 * written to the text before the next one is asked for.
 */
#include "Outside/Editor/Colouring.h"

#include "Outside/Editor/EditorIndicators.h"
#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/SciDocument.h"
#include "Outside/Editor/SciText.h"

#include <algorithm>
#include <vector>

namespace TE {
namespace Editor {

namespace {
constexpr int kFontStyleMask = FontBold | FontItalic | FontUnderline;
static_assert(kFontStyleMask == CPaintStyles::kFontMask, "font flags fill the low bits of a style");
// Slots 1..31; slot 4 would be styles 32..39, Scintilla's own.
constexpr int kSlotCount = 30;
constexpr int kReservedSlot = 4;

long NumberValue(int value)
{
    // The extra bit keeps a stored 0 apart from the 0 that Scintilla reports where the indicator
    // is absent.
    return (long(value) & Indicator::kValueMask) | Indicator::kValueBit;
}

// A small style number rides in the text colour's value, above the bits Scintilla draws
// the colour from: coloured text then keeps one run where it would keep two. Other
// numbers, and a style on uncoloured text, take the style indicator.
constexpr int kPackedStyleShift = 25;
constexpr long kPackedStyleMask = 0x3F;

// A style number as the indicators keep it.
int StoredStyle(int style)
{
    // Slots keep the number cut down the same way as the indicator, so a style reads back alike
    // whichever of the two holds it.
    return int(long(style) & Indicator::kValueMask);
}

bool Packs(std::uint32_t color, int style)
{
    return color != kNoColor && style >= 0 && style <= kPackedStyleMask;
}

long TextColorValue(std::uint32_t color, int style)
{
    const long packed = Packs(color, style) ? long(style) << kPackedStyleShift : 0;
    // Style 5 adds 5 << 25, which is 0x0A000000. A style that does not fit adds nothing here, and
    // the callers put it in the style indicator instead.
    return ToSciColor(color) | Indicator::kValueBit | packed;
}

int PackedStyle(long textValue)
{
    return int((textValue >> kPackedStyleShift) & kPackedStyleMask);
}
} // namespace

int CPaintStyles::SlotOf(size_t index)
{
    // Index 0 gives slot 1 and index 2 gives slot 3; from index 3 on the reserved slot is stepped
    // over, so 3 gives 5 and 29 gives 31.
    const int slot = int(index) + 1;
    return slot >= kReservedSlot ? slot + 1 : slot;
}

int CPaintStyles::IndexOf(int slot)
{
    // Slot 0 means text without a slot, so it has no index, and neither has the reserved one.
    if (slot <= 0 || slot == kReservedSlot)
        return -1;
    return slot > kReservedSlot ? slot - 2 : slot - 1;
}

// Returns the slot of the pair, taking a free one if the pair is new, or 0 when all are in use. A
// new slot is announced through sigTaken before it is returned.
int CPaintStyles::Find(std::uint32_t color, int style)
{
    const auto same
        = [&](const SSlot &s) { return s.taken && s.color == color && s.style == style; };
    // Painting tends to repeat one pair, so the last hit is tried before the search. The taken
    // flag is part of the test because a sweep may have released that entry.
    if (m_nLast < m_slots.size() && same(m_slots[m_nLast]))
        return SlotOf(m_nLast);
    size_t free = m_slots.size();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (same(m_slots[i])) {
            m_nLast = i;
            return SlotOf(i);
        }
        // The first gap is only remembered, since the pair itself may still turn up further on and
        // must not get a second slot.
        if (!m_slots[i].taken && free == m_slots.size())
            free = i;
    }
    if (free == m_slots.size()) {
        if (m_slots.size() >= size_t(kSlotCount)) {
            ++m_nMisses;
            return 0;
        }
        m_slots.push_back(SSlot{color, style, true});
    } else {
        m_slots[free] = SSlot{color, style, true};
    }
    m_nLast = free;
    const int slot = SlotOf(free);
    sigTaken(slot, color);
    return slot;
}

bool CPaintStyles::WantsSweep() const
{
    // The first colour without a slot looks at once, later ones after twice as many
    // each time: the look reads the whole text's style bytes.
    return m_slots.size() >= size_t(kSlotCount) && m_nMisses > 0
           && (m_nMisses & (m_nMisses - 1)) == 0;
}

// Releases the taken slots that are not marked in used, and tells whether it released one. That
// answer relies on the miss count being above 0 on entry, which WantsSweep ensures; when nothing
// is released the count stays, so the next sweep waits for it to double.
bool CPaintStyles::Sweep(const std::vector<bool> &used)
{
    const int misses = m_nMisses;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const int slot = SlotOf(i);
        if (m_slots[i].taken && (size_t(slot) >= used.size() || !used[size_t(slot)])) {
            m_slots[i].taken = false;
            m_nMisses = 0;
        }
    }
    return m_nMisses != misses;
}

const CPaintStyles::SSlot *CPaintStyles::Get(int slot) const
{
    // Gives null for slot 0, the reserved slot, and a slot that was never taken or has been
    // released.
    const int index = IndexOf(slot);
    return index >= 0 && size_t(index) < m_slots.size() && m_slots[size_t(index)].taken
               ? &m_slots[size_t(index)]
               : nullptr;
}

std::vector<int> CPaintStyles::Taken() const
{
    std::vector<int> taken;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].taken)
            taken.push_back(SlotOf(i));
    }
    return taken;
}

CColouring::CColouring(const CSciDocument &doc, const CSciText &text, IDocBuffer &buffer)
    : m_doc(doc)
    , m_text(text)
    , m_buffer(buffer)
{}

QsciScintillaBase *CColouring::Engine() const
{
    return m_doc.Engine();
}

void CColouring::ToBytes(
    int startX, int startY, int endX, int endY, long &start, long &length) const
{
    const long a = m_text.ToBytes(CTextPoint(startX, startY));
    const long b = m_text.ToBytes(CTextPoint(endX, endY));
    // The two points may come in either order; the result starts at the earlier one and its length
    // is never negative.
    start = std::min(a, b);
    length = std::max(a, b) - start;
}

// With set false the range loses the indicator and value is ignored. Callers use this to wipe what
// an earlier paint left, so one call covers both cases.
void CColouring::Fill(int indicator, long start, long length, bool set, long value)
{
    if (length <= 0)
        return;
    Sci(Engine(), QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
    if (set) {
        Sci(Engine(), QsciScintillaBase::SCI_SETINDICATORVALUE, static_cast<unsigned long>(value));
        Sci(Engine(),
            QsciScintillaBase::SCI_INDICATORFILLRANGE,
            static_cast<unsigned long>(start),
            length);
    } else {
        Sci(Engine(),
            QsciScintillaBase::SCI_INDICATORCLEARRANGE,
            static_cast<unsigned long>(start),
            length);
    }
}

namespace {

// The cells and styles of one piece of a restyled range: one pair for every kind of
// restyling, so that each kind does not keep room of its own.
struct SRestyleRoom
{
    std::vector<char> cells;
    std::vector<char> styles;
};

// The buffers are shared by every Restyle on the thread, so a map function must not start another
// Restyle: it would overwrite the cells still being read.
SRestyleRoom &RestyleRoom()
{
    static thread_local SRestyleRoom room;
    return room;
}

} // namespace

// Runs each style byte of the range through map and writes back the pieces in which one changed. A
// map that returns its argument therefore only reads the text, which is how TakeSlot uses it.
template<typename TMap> void CColouring::Restyle(long start, long length, TMap map)
{
    // In pieces: a range over a whole large text never takes a copy of it.
    constexpr long kPiece = 32 * 1024;
    std::vector<char> &cells = RestyleRoom().cells;
    std::vector<char> &styles = RestyleRoom().styles;
    for (long at = start; at < start + length;) {
        // A range of 70000 bytes goes in pieces of 32768, 32768 and 4464.
        const long size = std::min(kPiece, start + length - at);
        // Scintilla delivers a character byte and a style byte for each position, followed by two
        // zero bytes.
        cells.resize(size_t(2 * size + 2));
        Engine()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, at, at + size, cells.data());
        styles.resize(size_t(size));
        bool changed = false;
        for (long i = 0; i < size; ++i) {
            // Slots from 16 up give bytes above 127, which a signed char would turn into negative
            // numbers.
            const auto old = static_cast<unsigned char>(cells[size_t(2 * i + 1)]);
            const auto now = static_cast<unsigned char>(map(old));
            styles[size_t(i)] = static_cast<char>(now);
            changed = changed || now != old;
        }
        if (changed) {
            Sci(Engine(), QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(at), 0);
            SciS(Engine(),
                 QsciScintillaBase::SCI_SETSTYLINGEX,
                 static_cast<unsigned long>(size),
                 styles.data());
        }
        at += size;
    }
}

// Finds a slot for the pair, and if there is none may sweep the whole text and try once more. A
// sweep knows a slot is in use only by its bytes in the text, so the caller must write the
// returned slot before calling again.
int CColouring::TakeSlot(std::uint32_t color, int style)
{
    const int slot = m_styles->Find(color, style);
    if (slot != 0 || !m_styles->WantsSweep())
        return slot;
    std::vector<bool> used(CPaintStyles::kSlotLimit, false);
    Restyle(0, Sci(Engine(), QsciScintillaBase::SCI_GETLENGTH), [&used](int old) {
        used[size_t(old >> CPaintStyles::kFontBits)] = true;
        return old;
    });
    return m_styles->Sweep(used) ? m_styles->Find(color, style) : 0;
}

long CColouring::ValueAt(int indicator, long pos) const
{
    return Sci(Engine(), QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, pos);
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
    if (length <= 0)
        return;
    // A text colour takes a slot while there is one; the indicator keeps the rest.
    const int slot = color != kNoColor ? TakeSlot(color, StoredStyle(style)) : 0;
    const bool inSlot = slot != 0;
    // ReadChar lets indicators override the slot, so the colour and style indicators are cleared
    // whenever a slot carries the pair.
    Fill(Indicator::TextColor,
         start,
         length,
         color != kNoColor && !inSlot,
         TextColorValue(color, style));
    Fill(Indicator::BackColor,
         start,
         length,
         bkColor != kNoColor,
         ToSciColor(bkColor) | Indicator::kValueBit);
    Fill(Indicator::Style,
         start,
         length,
         style != 0 && !inSlot && !Packs(color, style),
         NumberValue(style));
    const int slotBits = slot << CPaintStyles::kFontBits;
    // Only the slot part changes: a byte of 11, slot 1 with flags 3, becomes 43 for slot 5. Slot 0
    // removes the slot an earlier colour left behind.
    Restyle(start, length, [slotBits](int old) { return (old & kFontStyleMask) | slotBits; });
    // Tells ReadChar that the indicators are worth asking.
    m_bPainted = true;
}

void CColouring::SetFontStyle(int startX, int startY, int endX, int endY, int fontStyle)
{
    long start = 0;
    long length = 0;
    ToBytes(startX, startY, endX, endY, start, length);
    if (length <= 0)
        return;
    // These flags fit in the style byte beside the slot; strike-out has no bit there and goes to
    // an indicator. Both replace the earlier state, so a flag that is not passed is removed.
    const int flags = fontStyle & kFontStyleMask;
    Restyle(start, length, [flags](int old) { return (old & ~kFontStyleMask) | flags; });
    Fill(Indicator::Strike, start, length, (fontStyle & FontStrike) != 0, Indicator::kValueBit);
    m_bPainted = true;
}

// Returns the bytes to style 0 and removes the indicators listed here. Error underlines are not
// among them and stay.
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
    Sci(Engine(), QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0);
    Sci(Engine(), QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(length), 0);
}

void CColouring::Recolor(int startX, int startY, int endX, int endY)
{
    long start = 0;
    long length = 0;
    ToBytes(startX, startY, endX, endY, start, length);
    ClearBytes(start, length);
    // Sent after the clearing, and also when the range was empty.
    m_buffer.sigStylesReset();
}

void CColouring::ClearAll()
{
    // The style bytes are zeroed before the slots are dropped; a byte left behind would take on
    // the colour of whichever pair got its slot next.
    ClearBytes(0, Sci(Engine(), QsciScintillaBase::SCI_GETLENGTH));
    m_styles->Clear();
    m_bPainted = false;
    m_buffer.sigStylesReset();
}

// Makes ranges the only error underlines on the lines from firstLine up to but not including
// endLine. An empty list removes them there, and other lines are not touched.
void CColouring::SetErrorUnderlines(int firstLine,
                                    int endLine,
                                    const std::vector<std::pair<CTextPoint, CTextPoint>> &ranges)
{
    using Base = QsciScintillaBase;
    const long lines = Sci(Engine(), Base::SCI_GETLINECOUNT);
    const long length = Sci(Engine(), Base::SCI_GETLENGTH);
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
        // Touching runs are joined as well as overlapping ones, because Scintilla reports them as
        // one: 10-20, 20-25 and 30-35 become 10-25 and 30-35.
        if (!merged.empty() && run.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }

    // The runs there now; an unchanged set is left alone, so that a paint that asks
    // again does not cause another paint.
    std::vector<std::pair<long, long>> present;
    for (long pos = from; pos < to;) {
        long end = Sci(Engine(), Base::SCI_INDICATOREND, Indicator::ErrorRange, pos);
        // An end that does not lie past pos would keep the loop in place, so the rest is then
        // taken as one run.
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

// Gives new text the slot of the character before it, provided the character after it has a slot
// too. It must run once the text is in the buffer, as pos + length is read as the following
// character. Text added at the very start or end keeps its style.
void CColouring::Inserted(long pos, long length)
{
    const long end = pos + length;
    if (pos <= 0 || length <= 0 || end >= Sci(Engine(), QsciScintillaBase::SCI_GETLENGTH))
        return;
    if ((StyleByteAt(Engine(), end) & ~kFontStyleMask) == 0)
        return;
    const int slotBits = StyleByteAt(Engine(), pos - 1) & ~kFontStyleMask;
    if (slotBits != 0)
        Restyle(pos, length, [slotBits](int old) { return (old & kFontStyleMask) | slotBits; });
}

// Leaves the style bytes and indicators as they are, unlike ClearAll, so it suits only a text that
// no longer carries slots.
void CColouring::Forget()
{
    m_styles->Clear();
    m_bPainted = false;
}

// Fills in what is found at pos and leaves other fields as the caller set them, so data should
// arrive with its defaults.
void CColouring::ReadChar(long pos, SDocCharData &data) const
{
    const int styleByte = StyleByteAt(Engine(), pos);
    data.m_nFontStyle = styleByte & kFontStyleMask;
    if (const CPaintStyles::SSlot *slot = m_styles->Get(styleByte >> CPaintStyles::kFontBits)) {
        data.m_nColor = slot->color;
        data.m_nStyle = slot->style;
    }
    // Slots are read before this check, so colours kept in them do not depend on the flag.
    if (!m_bPainted)
        return;
    const long text = ValueAt(Indicator::TextColor, pos);
    if (text)
        data.m_nColor = FromSciColor(text & Indicator::kValueMask);
    if (const long back = ValueAt(Indicator::BackColor, pos))
        data.m_nBkColor = FromSciColor(back & Indicator::kValueMask);
    // A packed 0 can mean no style or one too large to pack, so the style indicator is asked next.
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

// Stores a whole character so that ReadChar can return it. Unlike SetColors it replaces the
// complete style byte, font flags included, and clears the indicator of each field that is unset.
void CColouring::WriteChar(long pos, int length, const SDocCharData &data)
{
    if (length <= 0)
        return;
    const int slot
        = data.m_nColor != kNoColor ? TakeSlot(data.m_nColor, StoredStyle(data.m_nStyle)) : 0;
    const bool inSlot = slot != 0;
    Fill(Indicator::TextColor,
         pos,
         length,
         data.m_nColor != kNoColor && !inSlot,
         TextColorValue(data.m_nColor, data.m_nStyle));
    Fill(Indicator::BackColor,
         pos,
         length,
         data.m_nBkColor != kNoColor,
         ToSciColor(data.m_nBkColor) | Indicator::kValueBit);
    Fill(Indicator::Style,
         pos,
         length,
         data.m_nStyle != 0 && !inSlot && !Packs(data.m_nColor, data.m_nStyle),
         NumberValue(data.m_nStyle));
    Fill(Indicator::Strike,
         pos,
         length,
         (data.m_nFontStyle & FontStrike) != 0,
         Indicator::kValueBit);
    Fill(Indicator::ViewCol, pos, length, data.m_nViewCol != 0, NumberValue(data.m_nViewCol));
    Fill(Indicator::ViewLine, pos, length, data.m_nViewLine != 0, NumberValue(data.m_nViewLine));
    Fill(Indicator::Linked, pos, length, data.m_bLinked != 0, Indicator::kValueBit);
    // SCI_SETSTYLING works from the position set here, so the two calls belong together.
    Sci(Engine(), QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(pos), 0);
    Sci(Engine(),
        QsciScintillaBase::SCI_SETSTYLING,
        static_cast<unsigned long>(length),
        (slot << CPaintStyles::kFontBits) | (data.m_nFontStyle & kFontStyleMask));
    m_bPainted = true;
}

} // namespace Editor
} // namespace TE
