#pragma once
// The parsed document of the document shown in the active view, and the positions of its
// PHP calls.

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/ViewLine.h"
#include "Lib/buffer/TextPoint.h"

namespace TE {
namespace SDK {
class IApplication;
}
namespace Editor {
class IViewEdit;
}

namespace Vantor {

// The active view's document, else the document manager's active one; empty when there
// is none or it is not parsed. Throws what the component lookup throws.
SyntaxParser::GRDocumentPtr ActiveParsedDocument(SDK::IApplication *app);

// The active view's editing object; throws CNoSuchActiveViewEditException when there is
// none (some hosts answer null instead of throwing).
Editor::IViewEdit *RequireActiveEdit(SDK::IApplication *app);

// An iterator over the view's buffer at the document position.
Editor::CViewIterator ViewIteratorAt(Editor::IViewEdit *edit, const Base::CTextPoint &pos);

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

} // namespace Vantor
} // namespace TE
