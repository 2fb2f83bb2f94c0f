#pragma once
// Savvo's dynamic help: the template engine's reference of
// "Plugins/SavvoData/savvohlp.xml" (flat "topic" elements) in the HTML and PHP text of a
// template and inside its tags. Besides the word at the caret it offers the topics of
// the function whose tag holds the caret and, for an engine plug-in function
// ("savvo_function_mailto"), the topic of the template function it makes ("mailto").
// Links are the documentation address (a setting) followed by the topic's location.

#include "SavvoRegions.h"

#include "Interface/IGuidepost.h"
#include "PluginLib/Framework/FrameworkHelpHandler.h"

namespace TE {
namespace Savvo {

// The help's settings: nothing to declare, the documentation address is read where it
// is used.
class CSavvoGuidepostSettings final : public DynHelp::IGuidepostSettings
{
public:
    void RegisterPreferences(SDK::IApplication *) override {}
};

class CSavvoDynHelpHandler : public DynHelp::CFrameworkHelpHandler
{
public:
    CSavvoDynHelpHandler(SDK::IApplication *app, CSavvoRegionSet &regions);

    // Nothing with a context or without an active editing view. Otherwise every topic of the
    // word; the first of the template function an engine plug-in function names; then,
    // with the caret inside a tag whose function is another word, every topic of that
    // function (a closing tag's "/" dropped).
    void GetTopics(const std::wstring &symbol,
                   DynHelp::HelpTopics &topics,
                   const std::wstring &context) override;
    // The index read afresh, then the settings declared.
    void Reload(SDK::IApplication *app) override;
    // The caret's language is "PHP" or "HTML", or the caret is inside a Savvo tag.
    bool FindSymbolAtCaret() override;

    // The template function an engine plug-in function makes: "savvo_" + type word + "_"
    // + name gives the name ("savvo_modifier_upper": "upper"); empty for any other
    // symbol. The type word is at least one character.
    static std::wstring StripPluginPrefix(const std::wstring &symbol);

private:
    // The function of the innermost named tag holding the caret in the active
    // document; empty when the caret is in no tag or nothing is known there.
    std::wstring TagAtCaret() const;

    CSavvoRegionSet &m_regions;
    CSavvoGuidepostSettings m_settings;
};

} // namespace Savvo
} // namespace TE
