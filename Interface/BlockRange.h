#pragma once

namespace TE {
namespace SDK {

// A collapsed block as the collapsing manager hands it out and the recent files keep
// it: start column, start line, end column, end line.
struct SBlockRange
{
    int nStartX = 0;
    int nStartY = 0;
    int nEndX = 0;
    int nEndY = 0;
};

} // namespace SDK
} // namespace TE
