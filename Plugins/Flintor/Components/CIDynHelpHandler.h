#pragma once
// The dynamic help of the two Flintor editions: each loads its edition's help index
// (Plugins/FlintorData/cihelp.xml, cihelp4.xml) and answers for the word at the caret
// through the class at the caret and its parents. Symbols are looked up as they are
// (no namespace step); a malformed index warns in both editions.

#include "PluginLib/Framework/FrameworkHelpHandler.h"

namespace TE {
namespace Flintor {

class CCI3DynHelpHandler : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CCI3DynHelpHandler(SDK::IApplication *app);
};

class CCI4DynHelpHandler : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CCI4DynHelpHandler(SDK::IApplication *app);
};

} // namespace Flintor
} // namespace TE
