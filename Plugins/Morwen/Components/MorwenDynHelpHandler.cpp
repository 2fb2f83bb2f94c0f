#include "MorwenDynHelpHandler.h"

namespace TE {
namespace Morwen {

namespace {

DynHelp::SFrameworkHelpOptions Options()
{
    DynHelp::SFrameworkHelpOptions options;
    options.className = L"CMorwenDynHelpHandler";
    options.indexFile = L"Plugins/MorwenData/Morwen_help.xml";
    options.titleSuffix = L" : Morwen";
    options.grammar = &DynHelp::ReadMorwenIndexElement;
    // "Facades\Cache\get" is looked up under "get" first, then as it is written.
    options.namespaceStep = true;
    options.docsSection = L"Morwen";
    options.docsName = L"DocsAddress";
    options.docsDefault = L"https://www.morwen-php.org/api/";
    return options;
}

} // namespace

CMorwenDynHelpHandler::CMorwenDynHelpHandler(SDK::IApplication *app)
    : CFrameworkHelpHandler(app, Options())
{}

} // namespace Morwen
} // namespace TE
