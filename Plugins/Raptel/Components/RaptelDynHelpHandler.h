#pragma once
// Raptel's dynamic help: the framework's class and interface reference of
// "Plugins/RaptelData/raptel_help.xml", in PHP code. A word gives the first topic under
// it; asked in a class, the first topic of that class alone, titled with a leading "::".

#include "PluginLib/Framework/FrameworkHelpHandler.h"

namespace TE {
namespace Raptel {

class CRaptelDynHelpHandler : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CRaptelDynHelpHandler(SDK::IApplication *app);

    // At most one topic: without a context the first entry of the word; with one the
    // first entry shown as "<context>::<word>" alone or followed by a blank, as a "::"
    // topic. Parents are not asked.
    void GetTopics(const std::wstring &symbol,
                   DynHelp::HelpTopics &topics,
                   const std::wstring &context) override;
};

} // namespace Raptel
} // namespace TE
