#pragma once
// The Volt bracket pair at the caret, when it has both brackets, in the colours of
// "Editor:Pair highlighting".

#include "PluginLib/Language/BracketChecks.h"

namespace TE {
namespace Raptel {

class CVoltHighlightHandler final : public PluginLib::CBracketPairHighlighter
{
public:
    explicit CVoltHighlightHandler(SyntaxParser::IGRDocument *document)
        : CBracketPairHighlighter(document, L"Volt", true)
    {}
};

} // namespace Raptel
} // namespace TE
