#pragma once
// The brackets of Twig code: "{", "(" and "[" open, ")", "]" and a lone "}" close (a
// closer pairs only with an opener of its shape). A bracket without a partner is painted
// in "Editor:Invalid code"; the pair at the caret is highlighted, whether or not both
// brackets are there. Tag delimiters are never brackets.

#include "PluginLib/Language/BracketChecks.h"

namespace TE {
namespace Twig {

class CTwigCodeValidator final : public PluginLib::CBracketValidator
{
public:
    explicit CTwigCodeValidator(SDK::IApplication *app)
        : CBracketValidator(app, L"Twig", L"CTwigCodeValidator")
    {}
};

class CTwigHighlightHandler final : public PluginLib::CBracketPairHighlighter
{
public:
    explicit CTwigHighlightHandler(SyntaxParser::IGRDocument *document)
        : CBracketPairHighlighter(document, L"Twig", false)
    {}
};

} // namespace Twig
} // namespace TE
