/*
 * Sets up the shared framework help handler for the two Ubo editions. Both constructors pass the
 * same options and differ only in class name, index file and title suffix; the lookup itself is
 * the base class's work.
 */
#include "UboDynHelpHandler.h"

namespace TE {
namespace Ubo {

namespace {

// Returned by value, so a constructor can build it in its initializer list, before the base
// exists.
DynHelp::SFrameworkHelpOptions
Options(const wchar_t *className, const wchar_t *indexFile, const wchar_t *titleSuffix)
{
    DynHelp::SFrameworkHelpOptions options;
    options.className = className;
    options.indexFile = indexFile;
    options.titleSuffix = titleSuffix;
    options.grammar = &DynHelp::ReadUboIndexElement;
    options.namespaceStep = false;
    options.warnOnMalformed = true;
    // The class the index ended in stays the context.
    options.clearContextAfterLoad = false;
    return options;
}

} // namespace

CUboDynHelpHandler1::CUboDynHelpHandler1(SDK::IApplication *app)
    : CFrameworkHelpHandler(
        app, Options(L"CUboDynHelpHandler1", L"Plugins/UboData/ubohelp1.xml", L" : Ubo1"))
{}

CUboDynHelpHandler2::CUboDynHelpHandler2(SDK::IApplication *app)
    : CFrameworkHelpHandler(
        app, Options(L"CUboDynHelpHandler2", L"Plugins/UboData/ubohelp2.xml", L" : Ubo2"))
{}

} // namespace Ubo
} // namespace TE
