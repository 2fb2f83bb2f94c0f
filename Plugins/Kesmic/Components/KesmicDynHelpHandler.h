#pragma once
// The dynamic help of the two Kesmic editions: each loads its edition's help index
// (Plugins/KesmicData/kesmichlp.xml, kesmic4hlp.xml) and answers for the word at the
// caret through the class at the caret and its parents. Only edition 3 warns about a
// malformed index.

#include "PluginLib/Framework/FrameworkHelpHandler.h"

namespace TE {
namespace Kesmic {

class CKesmicDynHelpHandler3 : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CKesmicDynHelpHandler3(SDK::IApplication *app);
};

class CKesmicDynHelpHandler4 : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CKesmicDynHelpHandler4(SDK::IApplication *app);
};

} // namespace Kesmic
} // namespace TE
