#pragma once
// The dynamic help of the two Ubo editions: each loads its edition's help index
// (Plugins/UboData/ubohelp1.xml, ubohelp2.xml) and answers for the word at the caret
// through the class at the caret and its parents. The symbol is looked up as it is
// written; a malformed index of either edition shows the warning.

#include "PluginLib/Framework/FrameworkHelpHandler.h"

namespace TE {
namespace Ubo {

class CUboDynHelpHandler1 : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CUboDynHelpHandler1(SDK::IApplication *app);
};

class CUboDynHelpHandler2 : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CUboDynHelpHandler2(SDK::IApplication *app);
};

} // namespace Ubo
} // namespace TE
