#pragma once
// The bracket pair around the caret in a Savvo template, from the semantic parser's
// blocks, in the colours of "Editor:Pair highlighting".

#include "PluginLib/Language/BracketChecks.h"

#include <boost/shared_ptr.hpp>

namespace TE {
namespace Savvo {

class CSavvoSemanticParser;

class CSavvoHighlightHandler : public PluginLib::CBracketPairHighlighter
{
public:
    explicit CSavvoHighlightHandler(const boost::shared_ptr<CSavvoSemanticParser> &parser);

    // The innermost paired block whose opener starts before the position and whose
    // closer has not ended before it: its opener and closer; empty when there is none.
    std::vector<SyntaxParser::SGRRange> GetHighlights(const Base::CTextPoint &pos) override;

private:
    boost::shared_ptr<CSavvoSemanticParser> m_pParser;
};

} // namespace Savvo
} // namespace TE
