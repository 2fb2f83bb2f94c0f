/*
 * Finds help topics for the word at the caret and for the tag around it. GetTopics looks the word
 * up in the index, then the name StripPluginPrefix makes of it, then the function TagAtCaret
 * reports. The tag comes from the semantic parser of the active document, which TagModelAtCaret
 * returns only when its code area holds the caret. Failures while reading the caret count as no
 * tag, so the topics of the word itself are still offered.
 */
#include "SavvoDynHelpHandler.h"

#include "SavvoSemanticParser.h"

#include "Interface/IApplication.h"

namespace TE {
namespace Savvo {

namespace {

const wchar_t kPluginPrefix[] = L"savvo_";

DynHelp::SFrameworkHelpOptions Options()
{
    DynHelp::SFrameworkHelpOptions options;
    options.className = L"CSavvoDynHelpHandler";
    options.indexFile = L"Plugins/SavvoData/savvohlp.xml";
    options.titleSuffix = L" : Savvo";
    options.grammar = &DynHelp::ReadTopicIndexElement;
    options.namespaceStep = false;
    options.docsSection = L"Savvo";
    options.docsName = L"DocsAddress";
    options.docsDefault = L"https://www.savvo-templates.org/docs/en/";
    return options;
}

// The parsed template's tag model at the caret of the active view; null when the caret
// is outside every tag.
boost::shared_ptr<CSavvoSemanticParser> TagModelAtCaret(SDK::IApplication *app, Base::CTextPoint &caret)
{
    SyntaxParser::GRDocumentPtr parsed;
    if (!DynHelp::ParsedDocumentAtCaret(app, parsed, caret))
        return {};
    // The cast gives null when the document has no such component, as with a document of another
    // language; that counts as no tag.
    const auto model = boost::dynamic_pointer_cast<CSavvoSemanticParser>(parsed->GetComponent(L"CSavvoSemanticParser"));
    if (!model || !model->GetCodeArea()->Contains(caret.x, caret.y))
        return {};
    return model;
}

} // namespace

CSavvoDynHelpHandler::CSavvoDynHelpHandler(SDK::IApplication *app, CSavvoRegionSet &regions)
    : CFrameworkHelpHandler(app, Options())
    , m_regions(regions)
{}

std::wstring CSavvoDynHelpHandler::StripPluginPrefix(const std::wstring &symbol)
{
    const std::wstring prefix = kPluginPrefix;
    if (symbol.compare(0, prefix.size(), prefix) != 0 || symbol.size() <= prefix.size())
        return {};
    // The type word's first character is skipped, so that it is never empty.
    const std::wstring::size_type underscore = symbol.find(L'_', prefix.size() + 1);
    return underscore == std::wstring::npos ? std::wstring() : symbol.substr(underscore + 1);
}

void CSavvoDynHelpHandler::Reload(SDK::IApplication *app)
{
    CFrameworkHelpHandler::Reload(app);
    m_settings.RegisterPreferences(app);
}

std::wstring CSavvoDynHelpHandler::TagAtCaret() const
{
    try {
        Base::CTextPoint caret;
        const boost::shared_ptr<CSavvoSemanticParser> model = TagModelAtCaret(m_pApp, caret);
        if (!model)
            return {};
        const std::vector<SSavvoSymbol> path = SymbolPathAt(model->GetSavvoSymbolTree(), caret);
        const SyntaxParser::ISynRegion *named = m_regions.Main(EMain::Extra17);
        // Walked from the back to meet the innermost symbol first. Symbols of other kinds are
        // passed over until one of the named kind is found, and its name is the answer even when
        // empty.
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            // The empty test must come first, as front() needs a character; "/foreach" gives
            // "foreach".
            if (it->kind == named)
                return !it->name.empty() && it->name.front() == L'/' ? it->name.substr(1) : it->name;
        }
    } catch (...) {
        // Nothing known at the caret: no tag topics.
    }
    return {};
}

void CSavvoDynHelpHandler::GetTopics(const std::wstring &symbol,
                                     DynHelp::HelpTopics &topics,
                                     const std::wstring &context)
{
    if (!context.empty() || !m_pApp)
        return;
    // Without an editing view there is no word to help with.
    try {
        if (!m_pApp->GetActiveViewEdit())
            return;
    } catch (...) {
        return;
    }
    // Taken before the index is locked, so the work on the parsed document is done outside the
    // lock.
    const std::wstring tag = TagAtCaret();
    // Held to the end of the method, because the index reference and the iterators below are used
    // until then.
    const auto lock = LockIndex();
    const DynHelp::THelpIndex &index = GetIndex();
    const auto direct = index.equal_range(ToLowerText(symbol));
    for (auto it = direct.first; it != direct.second; ++it)
        AppendTopic(topics, it->second, false);
    const std::wstring made = StripPluginPrefix(symbol);
    if (!made.empty()) {
        const auto found = index.find(made);
        if (found != index.end())
            AppendTopic(topics, found->second, false);
    }
    // A tag equal to the word was already served by the first lookup; going on would list its
    // topics twice.
    if (tag.empty() || tag == symbol)
        return;
    const auto enclosing = index.equal_range(ToLowerText(tag));
    for (auto it = enclosing.first; it != enclosing.second; ++it)
        AppendTopic(topics, it->second, false);
}

bool CSavvoDynHelpHandler::FindSymbolAtCaret()
{
    // In PHP and HTML text the language alone decides; the tag model is consulted only for other
    // languages.
    const std::wstring language = DynHelp::LanguageAtCaret(m_pApp);
    if (language == L"PHP" || language == L"HTML")
        return true;
    try {
        Base::CTextPoint caret;
        return bool(TagModelAtCaret(m_pApp, caret));
    } catch (...) {
        return false;
    }
}

} // namespace Savvo
} // namespace TE
