/*
 * Sets up the help handlers of the two editions, which share one set of options and differ in
 * class name, index file and title suffix; the base class does the work from these options.
 */
#include "CakeDynHelpHandler.h"

namespace TE {
namespace Tortel {

namespace {

DynHelp::SFrameworkHelpOptions Options(const wchar_t *className, const wchar_t *indexFile, const wchar_t *titleSuffix)
{
    DynHelp::SFrameworkHelpOptions options;
    options.className = className;
    options.indexFile = indexFile;
    options.titleSuffix = titleSuffix;
    // Both editions pass the same reader, so their index files must keep the same element format.
    options.grammar = &DynHelp::ReadTortelIndexElement;
    options.namespaceStep = false;
    options.warnOnMalformed = true;
    return options;
}

} // namespace

CTortelDynHelpHandler3::CTortelDynHelpHandler3(SDK::IApplication *app)
    : CFrameworkHelpHandler(
        app, Options(L"CTortelDynHelpHandler3", L"Plugins/TortelData/tortel_help.xml", L" : Tortel3"))
{}

CTortelDynHelpHandler4::CTortelDynHelpHandler4(SDK::IApplication *app)
    : CFrameworkHelpHandler(
        app, Options(L"CTortelDynHelpHandler4", L"Plugins/TortelData/tortel4_help.xml", L" : Tortel4"))
{}

} // namespace Tortel
} // namespace TE
