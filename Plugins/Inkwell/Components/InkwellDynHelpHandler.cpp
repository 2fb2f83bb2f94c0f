/*
 * Sets the options with which the framework help handler reads Inkwell's index and labels its
 * topics. Options is static because the constructor calls it before the base class is built.
 */
#include "InkwellDynHelpHandler.h"

namespace TE {
namespace Inkwell {

DynHelp::SFrameworkHelpOptions CInkwellDynHelpHandler::Options()
{
    DynHelp::SFrameworkHelpOptions options;
    options.className = L"CInkwellDynHelpHandler";
    options.indexFile = L"Plugins/InkwellData/inkwellhlp.xml";
    options.titleSuffix = L" : Inkwell";
    options.grammar = &DynHelp::ReadFlintor3IndexElement;
    options.namespaceStep = false;
    options.warnOnMalformed = true;
    return options;
}

CInkwellDynHelpHandler::CInkwellDynHelpHandler(SDK::IApplication *app)
    : CFrameworkHelpHandler(app, Options())
{}

} // namespace Inkwell
} // namespace TE
