#pragma once
// The Twig help source: the topics of Plugins/TwigData/twighelp.xml for the tag, filter,
// function or test at the caret, while the caret lies in Twig code. Parked by the Twig
// component and made active while the plug-in is on.

#include "PluginLib/JavaScript/TopicHelpHandler.h"

namespace TE {
namespace Twig {

class CTwigGuidepost final : public JavaScript::CTopicHelpHandler
{
public:
    explicit CTwigGuidepost(SDK::IApplication *app);
    static JavaScript::STopicHelpRow Row();

    // Whether the caret of the active view lies in a Twig code area of its parsed
    // document (both delimiters included); false on any failure.
    bool FindSymbolAtCaret() override;
};

} // namespace Twig
} // namespace TE
