#pragma once
// A position in a text: x is the column, y the line, both counted from 0.
// Columns count UTF-16 code units.

namespace TE {
namespace Base {

struct CTextPoint
{
    int x = 0;
    int y = 0;

    constexpr CTextPoint() = default;
    constexpr CTextPoint(int column, int line)
        : x(column)
        , y(line)
    {}

    constexpr bool operator==(const CTextPoint &other) const
    {
        return x == other.x && y == other.y;
    }
    constexpr bool operator!=(const CTextPoint &other) const { return !(*this == other); }
    // Ordered by line, then by column.
    constexpr bool operator<(const CTextPoint &other) const
    {
        return y < other.y || (y == other.y && x < other.x);
    }
};

} // namespace Base

using Base::CTextPoint;

} // namespace TE
