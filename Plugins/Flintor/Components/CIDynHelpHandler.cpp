/*
 * Sets up one help handler per edition on a common base that does the work. The two differ only in
 * class name, index file, title suffix and the function that reads an index element.
 */
#include "CIDynHelpHandler.h"

namespace TE {
namespace Flintor {

namespace {

// The class names passed in are the same strings the plug-in's traits give for each edition's help
// handler, so both places must change together.
DynHelp::SFrameworkHelpOptions Options(const wchar_t *className,
                                       const wchar_t *indexFile,
                                       const wchar_t *titleSuffix,
                                       DynHelp::HelpGrammar grammar)
{
    DynHelp::SFrameworkHelpOptions options;
    options.className = className;
    options.indexFile = indexFile;
    options.titleSuffix = titleSuffix;
    options.grammar = grammar;
    options.namespaceStep = false;
    options.warnOnMalformed = true;
    return options;
}

} // namespace

CCI3DynHelpHandler::CCI3DynHelpHandler(SDK::IApplication *app)
    : CFrameworkHelpHandler(app,
                            Options(L"CCI3DynHelpHandler", L"Plugins/FlintorData/cihelp.xml", L" : Flintor3",
                                    &DynHelp::ReadFlintor3IndexElement))
{}

CCI4DynHelpHandler::CCI4DynHelpHandler(SDK::IApplication *app)
    : CFrameworkHelpHandler(app,
                            Options(L"CCI4DynHelpHandler", L"Plugins/FlintorData/cihelp4.xml", L" : Flintor4",
                                    &DynHelp::ReadFlintor4IndexElement))
{}

} // namespace Flintor
} // namespace TE
