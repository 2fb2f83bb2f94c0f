/*
 * Configures the shared framework help handler for two editions, which differ in class name, index
 * file, title suffix and the warning flag.
 */
#include "KesmicDynHelpHandler.h"

namespace TE {
namespace Kesmic {

namespace {

DynHelp::SFrameworkHelpOptions
Options(const wchar_t *className, const wchar_t *indexFile, const wchar_t *titleSuffix, bool warn)
{
    DynHelp::SFrameworkHelpOptions options;
    options.className = className;
    options.indexFile = indexFile;
    options.titleSuffix = titleSuffix;
    // Both index files are read by the same element function, so they have to keep to one format.
    options.grammar = &DynHelp::ReadKesmicIndexElement;
    // Both editions look a namespaced symbol up under its short name first.
    options.namespaceStep = true;
    options.warnOnMalformed = warn;
    return options;
}

} // namespace

CKesmicDynHelpHandler3::CKesmicDynHelpHandler3(SDK::IApplication *app)
    : CFrameworkHelpHandler(
        app,
        Options(
            L"CKesmicDynHelpHandler3", L"Plugins/KesmicData/kesmichlp.xml", L" : Kesmic 3", true))
{}

// Passes false for the warning, unlike edition 3, so a malformed index is not reported.
CKesmicDynHelpHandler4::CKesmicDynHelpHandler4(SDK::IApplication *app)
    : CFrameworkHelpHandler(
        app,
        Options(
            L"CKesmicDynHelpHandler4", L"Plugins/KesmicData/kesmic4hlp.xml", L" : Kesmic 4", false))
{}

} // namespace Kesmic
} // namespace TE
