#pragma once
// Morwen's dynamic help: the framework's class and namespace reference of
// "Plugins/MorwenData/Morwen_help.xml", in PHP code, through the class at the caret and
// its parents as the parser knows them (the skeleton's class chain).

#include "PluginLib/Framework/FrameworkHelpHandler.h"

namespace TE {
namespace Morwen {

class CMorwenDynHelpHandler : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CMorwenDynHelpHandler(SDK::IApplication *app);
};

} // namespace Morwen
} // namespace TE
