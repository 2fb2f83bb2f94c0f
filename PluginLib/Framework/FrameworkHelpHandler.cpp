/*
 * Answers help lookups for a framework's symbols from an index of names, display texts and link
 * locations. Reload refills the index, with the plug-in's grammar turning XML elements into
 * entries. GetTopics first looks for the word as a member of the context class and its ancestors,
 * and falls back to a plain name lookup only when no class topic turns up. The set of visited
 * classes is shared by the recursive calls and is cleared by FindSymbolAtCaret, which therefore
 * has to run before each new lookup.
 */
#include "PluginLib/Framework/FrameworkHelpHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/FrameworkCommands.h"

namespace TE {
namespace DynHelp {

using TE::SyntaxParser::IParserComponent;

namespace {

const wchar_t kParserComponent[] = L"IParserComponent";

bool StartsWith(const std::wstring &text, const std::wstring &start)
{
    // A text shorter than start compares as unequal, so no length test is needed.
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

CFrameworkHelpHandler::CFrameworkHelpHandler(TE::SDK::IApplication *app,
                                             const SFrameworkHelpOptions &options)
    : CHelpHandlerBase(app)
    , m_options(options)
{
    SetWarnOnMalformed(options.warnOnMalformed);
}

// Keeps what follows the last backslash: "app\http\request" gives "request", and a name without
// one comes back whole.
std::wstring CFrameworkHelpHandler::ShortName(const std::wstring &symbol)
{
    const std::wstring::size_type slash = symbol.find_last_of(L'\\');
    return slash == std::wstring::npos ? symbol : symbol.substr(slash + 1);
}

void CFrameworkHelpHandler::Reload(TE::SDK::IApplication *)
{
    ReloadHelpIndex(m_options.indexFile);
    if (m_options.clearContextAfterLoad)
        m_sContext.clear();
}

void CFrameworkHelpHandler::StartElement(const TE::XML::SXmlElement &element)
{
    // Without a grammar the elements are ignored and add no entries.
    if (m_options.grammar)
        m_options.grammar(*this, element);
}

void CFrameworkHelpHandler::AddIndexEntry(const std::wstring &name,
                                          const std::wstring &display,
                                          const std::wstring &location)
{
    SHelpIndexEntry entry;
    entry.display = display;
    // MakeLink looks the location up under this same key, so the two must change together.
    entry.links[L"online"] = location;
    AddEntry(name, std::move(entry));
}

void CFrameworkHelpHandler::AppendTopic(HelpTopics &topics,
                                        const SHelpIndexEntry &entry,
                                        bool throughClass) const
{
    const std::wstring title = entry.display + m_options.titleSuffix;
    // The leading "::" is more than display: GetTopics searches the topics for it to learn whether
    // a class lookup has already succeeded.
    topics.emplace_back(throughClass ? L"::" + title : title, MakeLink(entry));
}

// Expects member in lower case. "foo::get" accepts the displays "Foo::get" and "Foo::get method"
// but not "Foo::getAll", because a blank must follow the name.
bool CFrameworkHelpHandler::ShowsMember(const SHelpIndexEntry &entry, const std::wstring &member)
{
    const std::wstring shown = ToLowerText(entry.display);
    return shown == member || StartsWith(shown, member + L" ");
}

std::wstring CFrameworkHelpHandler::DocsAddress() const
{
    // An empty default means no address is looked up, and links then consist of the location
    // alone. The pointer itself must not be null.
    if (!*m_options.docsDefault)
        return {};
    return TE::PluginLib::CGoToSiteCmd::ReadAddress(m_pApp, m_options.docsSection, m_options.docsName,
                                                    m_options.docsDefault)
        .toString()
        .toStdWString();
}

std::wstring CFrameworkHelpHandler::MakeLink(const SHelpIndexEntry &entry) const
{
    // Joined without a separator, so any slash needed between them must be part of the address or
    // the location.
    return DocsAddress() + FindMappedString(entry, L"online");
}

std::vector<std::wstring> CFrameworkHelpHandler::ClassParents(const std::wstring &className) const
{
    if (!m_pApp)
        return {};
    try {
        const sweak_ptr<IParserComponent> parser
            = TE::SDK::QueryComponent<IParserComponent>(m_pApp, kParserComponent);
        TE::SyntaxParser::IGRPhpServices *php = parser.get()->GetPhpServices();
        TE::SyntaxParser::IGRSymbolStore *store = php ? php->GetSymbolStore(0) : nullptr;
        TE::SyntaxParser::IRegionKinds *kinds = parser.get()->GetRegionKinds();
        if (!store || !kinds)
            return {};
        const auto classKind = kinds->GetPhpSymbolKind(TE::SyntaxParser::IRegionKinds::SymbolClass);
        for (const TE::SyntaxParser::GRSymbolPtr &symbol : store->GetSymbolsOfKind(classKind)) {
            // The comparison is case-sensitive, and the first symbol with this name decides, even
            // when it has no class information.
            if (!symbol || symbol->GetName() != className)
                continue;
            const TE::SyntaxParser::IGRClassInfo *info = symbol->GetClassInfo();
            return info ? info->GetParents() : std::vector<std::wstring>();
        }
    } catch (const TE::Base::CException &) {
        // Without the parser a class has no known parents.
    }
    return {};
}

void CFrameworkHelpHandler::GetTopics(const std::wstring &symbol,
                                      HelpTopics &topics,
                                      const std::wstring &context)
{
    // Nested calls lock again while the outer lock is still held, so the lock must allow re-entry
    // on the same thread.
    const auto lock = LockIndex();
    const HelpTopics::size_type start = topics.size();
    // An empty set identifies the first call of a lookup; it has to be read before the context is
    // inserted below.
    const bool outermost = m_visited.empty();
    // The index keys are lower case; the component lowers the word, a caller may not.
    const std::wstring whole = ToLowerText(symbol);
    const std::wstring name = m_options.namespaceStep ? ShortName(whole) : whole;
    const auto candidates = m_index.equal_range(name);

    if (!context.empty()) {
        // Stops cycles in the parent chain and keeps an ancestor reached by two routes from adding
        // its topics twice.
        if (m_visited.count(context))
            return;
        m_visited.insert(context);
        // For context "Foo" and symbol "bar" this is "foo::bar", which is matched against the
        // displays of the entries keyed "bar".
        const std::wstring member = ToLowerText(context) + L"::" + name;
        for (auto it = candidates.first; it != candidates.second; ++it) {
            if (ShowsMember(it->second, member))
                AppendTopic(topics, it->second, true);
        }
        for (const std::wstring &parent : ClassParents(context))
            GetTopics(symbol, topics, parent);
    }
    // Nested calls end here, so the plain lookup runs at most once, after the whole ancestry has
    // been searched without a result.
    if (!outermost || topics.size() > start)
        return;
    // Nothing was added by this call, so a "::" topic found here was already in the caller's list;
    // it too rules out the plain lookup.
    for (const HelpTopic &topic : topics) {
        if (StartsWith(topic.first, L"::"))
            return;
    }
    for (auto it = candidates.first; it != candidates.second; ++it)
        AppendTopic(topics, it->second, false);
    // True only when the namespace was cut off: "app\foo" is looked up as "foo" above and then
    // under its full name here.
    if (name != whole) {
        const auto full = m_index.equal_range(whole);
        for (auto it = full.first; it != full.second; ++it)
            AppendTopic(topics, it->second, false);
    }
}

bool CFrameworkHelpHandler::FindSymbolAtCaret()
{
    m_visited.clear();
    return IsPhpAtCaret(m_pApp);
}

} // namespace DynHelp
} // namespace TE
