#pragma once
// The dynamic help of the two Tortel editions: each loads its edition's help index
// (Plugins/TortelData/tortel_help.xml, tortel4_help.xml) and answers for the word at the
// caret through the class at the caret and its parents. Symbols are looked up as they
// are (no namespace step); a malformed index warns.

#include "PluginLib/Framework/FrameworkHelpHandler.h"

namespace TE {
namespace Tortel {

class CTortelDynHelpHandler3 : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CTortelDynHelpHandler3(SDK::IApplication *app);
};

class CTortelDynHelpHandler4 : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CTortelDynHelpHandler4(SDK::IApplication *app);
};

} // namespace Tortel
} // namespace TE
