#pragma once
// The Scintilla indicators the editor uses. Indicator values live in the document (they
// move with the text and cost nothing where nothing was painted); their look is set per
// view.

#include <cstdint>

namespace TE {
namespace Editor {
namespace Indicator {

enum : int {
    TextColor = 8,  // value: text colour
    BackColor = 9,  // value: background colour
    Style = 10,     // value: the style number of a colour operation (not drawn)
    Strike = 11,    // struck-out characters
    ViewCol = 12,   // value: linked view column (not drawn)
    ViewLine = 13,  // value: linked view line (not drawn)
    Linked = 14,    // linked flag (not drawn)
    PairHighlight = 15,
    InvalidCode = 16,
    ErrorRange = 17,
    FindMarker = 18,
    PairText = 19,  // value: text colour of a highlighted pair
    PairFont = 20,  // value: the style a highlighted pair's character had before (not drawn)
};

// Values carry this bit so that a value of 0 still marks the character.
constexpr long kValueBit = 0x1000000;
constexpr long kValueMask = 0xFFFFFF;

} // namespace Indicator

// 0xRRGGBB to Scintilla's 0xBBGGRR and back.
inline long ToSciColor(std::uint32_t rgb)
{
    return long(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}
inline std::uint32_t FromSciColor(long bgr)
{
    return std::uint32_t(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
}

} // namespace Editor
} // namespace TE
