/*
 * Configures the shared framework help for Raptel and picks at most one topic for a word. The
 * constructor passes the options to the base class, and GetTopics then searches the base's index
 * under its lock, using lower-case keys.
 */
#include "RaptelDynHelpHandler.h"

namespace TE {
namespace Raptel {

namespace {

DynHelp::SFrameworkHelpOptions Options()
{
    DynHelp::SFrameworkHelpOptions options;
    options.className = L"CRaptelDynHelpHandler";
    options.indexFile = L"Plugins/RaptelData/raptel_help.xml";
    options.titleSuffix = L" : Raptel";
    options.grammar = &DynHelp::ReadRaptelIndexElement;
    options.namespaceStep = false;
    options.docsSection = L"Raptel";
    options.docsName = L"DocsAddress";
    options.docsDefault = L"https://docs.raptel.io/en/latest/api/";
    return options;
}

} // namespace

CRaptelDynHelpHandler::CRaptelDynHelpHandler(SDK::IApplication *app)
    : CFrameworkHelpHandler(app, Options())
{}

void CRaptelDynHelpHandler::GetTopics(const std::wstring &symbol,
                                      DynHelp::HelpTopics &topics,
                                      const std::wstring &context)
{
    // Held until return, because the iterators below point into the shared index.
    const auto lock = LockIndex();
    const std::wstring key = ToLowerText(symbol);
    const auto range = GetIndex().equal_range(key);
    if (range.first == range.second)
        return;
    if (context.empty()) {
        AppendTopic(topics, range.first->second, false);
        return;
    }
    // "Find" asked in "Model" becomes "model::find", and the entries under "find" are tried in
    // index order. If none shows that member, topics stays unchanged instead of falling back to
    // the first entry.
    const std::wstring member = ToLowerText(context) + L"::" + key;
    for (auto it = range.first; it != range.second; ++it) {
        if (ShowsMember(it->second, member)) {
            AppendTopic(topics, it->second, true);
            return;
        }
    }
}

} // namespace Raptel
} // namespace TE
