#pragma once
// The Blade bracket pair at the caret, in the colours of "Editor:Pair highlighting"; a
// bracket without its partner is highlighted alone.

#include "PluginLib/Language/BracketChecks.h"

namespace TE {
namespace Morwen {

class CBladeHighlightHandler final : public PluginLib::CBracketPairHighlighter
{
public:
    explicit CBladeHighlightHandler(SyntaxParser::IGRDocument *document)
        : CBracketPairHighlighter(document, L"Blade", false)
    {}
};

} // namespace Morwen
} // namespace TE
