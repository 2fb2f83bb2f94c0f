/*
 * Turns the semantic parser's block tree into the list of ranges the base class marks as invalid,
 * two for each block without a partner.
 */
#include "SavvoCodeValidator.h"

#include "SavvoSemanticParser.h"

namespace TE {
namespace Savvo {

CSavvoCodeValidator::CSavvoCodeValidator(SDK::IApplication *app,
                                         const boost::shared_ptr<CSavvoSemanticParser> &parser,
                                         std::uint32_t baseText,
                                         std::uint32_t baseBack)
    : CBracketValidator(app, L"Savvo", L"CSavvoCodeValidator")
    , m_pParser(parser)
    , m_base{baseText, baseBack}
{}

std::vector<SyntaxParser::SGRRange> CSavvoCodeValidator::InvalidRanges()
{
    std::vector<SyntaxParser::SGRRange> ranges;
    const CSavvoBlockTree *tree = m_pParser ? m_pParser->GetBlockTree() : nullptr;
    // With no parser or no tree there is nothing to mark, so the list is empty.
    if (!tree)
        return ranges;
    // The walk begins after the root, which is therefore never tested itself. It ends when Next
    // gives npos.
    for (int node = tree->Next(tree->Root()); node != CSavvoBlockTree::npos; node = tree->Next(node)) {
        const SSavvoBlock &block = (*tree)[node];
        if (block.paired)
            continue;
        ranges.push_back({block.openerStart, block.openerEnd});
        ranges.push_back({block.closerStart, block.closerEnd});
    }
    return ranges;
}

} // namespace Savvo
} // namespace TE
