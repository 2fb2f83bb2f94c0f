#pragma once
// The dynamic help of Inkwell: it loads Plugins/InkwellData/inkwellhlp.xml ("class" and
// "topic" elements) and answers, for PHP code, the topics of the word at the caret
// through the class at the caret and its parents. Symbols are looked up as they are;
// a malformed index warns.

#include "PluginLib/Framework/FrameworkHelpHandler.h"

namespace TE {
namespace Inkwell {

class CInkwellDynHelpHandler : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CInkwellDynHelpHandler(SDK::IApplication *app);

    static DynHelp::SFrameworkHelpOptions Options();
};

} // namespace Inkwell
} // namespace TE
