#pragma once
// Marks the brackets of a Savvo template that have no partner, in the colours of
// "Editor:Invalid code": after every parse the marks of the last one are painted back in
// the tag colours and the new ones painted. Before an edit the buffer has them painted
// back; when the buffer's colours are reset they are forgotten.

#include "PluginLib/Language/BracketChecks.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace TE {
namespace Savvo {

class CSavvoSemanticParser;

class CSavvoCodeValidator : public PluginLib::CBracketValidator
{
public:
    // baseText, baseBack: the colours of tag text, which marks are painted back with.
    CSavvoCodeValidator(SDK::IApplication *app,
                        const boost::shared_ptr<CSavvoSemanticParser> &parser,
                        std::uint32_t baseText,
                        std::uint32_t baseBack);

protected:
    // The opener and the closer of every unpaired block of the semantic parser.
    std::vector<SyntaxParser::SGRRange> InvalidRanges() override;
    PluginLib::SMarkColors RestoreColors(const SyntaxParser::SGRRange &) override { return m_base; }

private:
    boost::shared_ptr<CSavvoSemanticParser> m_pParser;
    PluginLib::SMarkColors m_base;
};

} // namespace Savvo
} // namespace TE
