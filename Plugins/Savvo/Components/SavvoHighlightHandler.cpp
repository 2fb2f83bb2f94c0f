/*
 * Finds the bracket pair to highlight by walking down the semantic parser's block tree from the
 * root, at each level into the first child that covers the position. Unpaired blocks are walked
 * through too, since a paired one may lie inside them, and the deepest paired block seen wins.
 */
#include "SavvoHighlightHandler.h"

#include "SavvoSemanticParser.h"


namespace TE {
namespace Savvo {

using Base::CTextPoint;
using SyntaxParser::SGRRange;

CSavvoHighlightHandler::CSavvoHighlightHandler(const boost::shared_ptr<CSavvoSemanticParser> &parser)
    : CBracketPairHighlighter(nullptr, L"Savvo")
    , m_pParser(parser)
{}

std::vector<SGRRange> CSavvoHighlightHandler::GetHighlights(const CTextPoint &pos)
{
    const CSavvoBlockTree *tree = m_pParser ? m_pParser->GetBlockTree() : nullptr;
    if (!tree)
        return {};
    int result = tree->Root();
    int current = tree->Root();
    for (;;) {
        int found = SyntaxParser::CGRTree<SSavvoBlock>::npos;
        for (int child = tree->GetFirstChild(current); child != found; child = tree->GetNextSibling(child)) {
            const SSavvoBlock &block = (*tree)[child];
            // closerEnd lies one past the closer: with an end at column 20, a position at 20 is
            // outside and one at 19 still inside. An end of (0, 0) marks a block without a closer,
            // which covers everything after its opener.
            const CTextPoint lastCloser(block.closerEnd.x - 1, block.closerEnd.y);
            if (block.openerStart < pos && (block.closerEnd == CTextPoint(0, 0) || !(lastCloser < pos))) {
                found = child;
                break;
            }
        }
        if (found == SyntaxParser::CGRTree<SSavvoBlock>::npos)
            break;
        if ((*tree)[found].paired)
            result = found;
        current = found;
    }
    const SSavvoBlock &block = (*tree)[result];
    // Still the root when no paired block was met.
    if (!block.paired)
        return {};
    return {SGRRange{block.openerStart, block.openerEnd}, SGRRange{block.closerStart, block.closerEnd}};
}

} // namespace Savvo
} // namespace TE
