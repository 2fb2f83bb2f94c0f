#pragma once
// Positions in the call trees of a document's PHP code: whether a range holds a
// position, and the innermost call around one.

#include "Interface/IGRStructure.h"
#include "Lib/buffer/TextPoint.h"

namespace TE {
namespace PluginLib {

// Whether the position lies in the range, both ends included.
inline bool RangeHolds(const SyntaxParser::SGRRange &range, const Base::CTextPoint &pos)
{
    return !(pos < range.start) && !(range.end < pos);
}

// From the node, down through the first child whose range (range(node)) holds the
// position, as long as there is one: the innermost call there.
template<typename Tree, typename RangeOf>
int InnermostCallAt(const Tree &tree, int node, const Base::CTextPoint &pos, RangeOf range)
{
    for (int child = tree.GetFirstChild(node); child != Tree::npos;) {
        if (RangeHolds(range(tree[child]), pos)) {
            node = child;
            child = tree.GetFirstChild(child);
        } else {
            child = tree.GetNextSibling(child);
        }
    }
    return node;
}

} // namespace PluginLib
} // namespace TE
