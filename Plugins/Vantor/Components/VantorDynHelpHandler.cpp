/*
 * Answers help requests for a PHP symbol from an index of topics read from XML. As the index
 * loads, StartElement turns elements into entries, each with a display text and an "online" path;
 * GetTopics and GetHelpLink then look entries up by lower-cased name while they hold the index
 * lock. FindSymbolAtCaret has to come before the GetTopics calls of a search, because it empties
 * m_aux, the record of classes already searched that steers the recursion through base classes.
 * The version classes differ only in the constant they pass to the shared base.
 */
#include "Plugins/Vantor/Components/VantorDynHelpHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "Interface/ITERegistryManager.h"
#include "PluginLib/ComponentQuery.h"

#include <QString>

namespace TE {
namespace Vantor {

using namespace TE::DynHelp;
using TE::SyntaxParser::IParserComponent;

const wchar_t kVantorApiAddressKey[] = L"Vantor";
const wchar_t kVantorApiAddressName[] = L"ApiAddress";
// Ends in a slash because MakeOnlineLink appends an entry's path with nothing in between; an
// address from the setting is joined the same way.
const wchar_t kVantorApiAddressDefault[] = L"https://api.vantor.org/api/";

namespace {

const wchar_t kParserComponent[] = L"IParserComponent";

const SVantorHelpVersion kVantor6
    = {L"CVantor6DynHelpHandler", L"Plugins/VantorData/dpl6.xml", L" : Vantor6", false};
const SVantorHelpVersion kVantor7
    = {L"CVantor7DynHelpHandler", L"Plugins/VantorData/dpl7.xml", L" : Vantor7", true};
const SVantorHelpVersion kVantor8
    = {L"CVantor8DynHelpHandler", L"Plugins/VantorData/dpl8.xml", L" : Vantor8", true};
const SVantorHelpVersion kVantor9
    = {L"CVantor9DynHelpHandler", L"Plugins/VantorData/dpl9.xml", L" : Vantor9", true};

// A text shorter than the start does not match; an empty start matches any text.
bool StartsWith(const std::wstring &text, const std::wstring &start)
{
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

// The version is copied, but its texts stay pointers, so they must outlive the handler, as the
// constants above do.
CVantorDynHelpHandler::CVantorDynHelpHandler(TE::SDK::IApplication *app,
                                             const SVantorHelpVersion &version)
    : CHelpHandlerBase(app)
    , m_version(version)
{}

void CVantorDynHelpHandler::Reload(TE::SDK::IApplication *)
{
    ReloadHelpIndex(m_version.indexFile);
    // Forgets the last class read; otherwise topics standing before the first class in a later
    // load would be shown as its members.
    m_sContext.clear();
}

void CVantorDynHelpHandler::StartElement(const TE::XML::SXmlElement &element)
{
    const std::wstring name = element.GetAttr(L"name");
    SHelpIndexEntry entry;
    if (!m_version.classes) {
        if (element.name != L"topic")
            return;
        entry.display = element.GetAttr(L"dispname");
    } else if (element.name == L"class" || element.name == L"interface") {
        // Every topic after it in the file belongs to it, up to the next class or
        // interface.
        m_sContext = name;
        entry.display = name + (element.name == L"class" ? L" class" : L" interface");
    } else if (element.name == L"topic") {
        // With class "Node", a topic named "save" and shown as "save()" becomes "Node::save
        // save()". GetClassTopics depends on this form: class, "::", name, blank.
        const std::wstring shown = element.GetAttr(L"dispname");
        entry.display = m_sContext.empty() ? shown : m_sContext + L"::" + name + L" " + shown;
    } else {
        return;
    }
    entry.links[L"online"] = element.GetAttr(L"location");
    // Filed under the bare name, so one key can hold the same member of several classes; lookups
    // therefore walk a range and tell the entries apart by display text.
    AddEntry(name, std::move(entry));
}

std::wstring CVantorDynHelpHandler::MakeOnlineLink(const SHelpIndexEntry &entry) const
{
    const std::wstring path = FindMappedString(entry, L"online");
    // An entry without a page has no link, not the reference's front page.
    if (path.empty())
        return {};
    // Trimming makes a setting of blanks count as empty, so the default applies.
    std::wstring address;
    if (TE::SDK::ITERegistryManager *settings = m_pApp ? m_pApp->GetRegistryManager() : nullptr)
        address = QString::fromStdWString(
                      settings->GetValue(kVantorApiAddressKey, kVantorApiAddressName))
                      .trimmed()
                      .toStdWString();
    if (address.empty())
        address = kVantorApiAddressDefault;
    return address + path;
}

void CVantorDynHelpHandler::AppendTopic(HelpTopics &topics,
                                        const SHelpIndexEntry &entry,
                                        bool qualified) const
{
    // The "::" in front is more than decoration: GetTopics recognizes the topics of classes by it
    // when it decides whether to fall back to plain ones.
    const std::wstring title = entry.display + m_version.titleSuffix;
    topics.emplace_back(qualified ? L"::" + title : title, MakeOnlineLink(entry));
}

std::wstring CVantorDynHelpHandler::GetHelpLink(const std::wstring &symbol,
                                                const std::wstring &title)
{
    const auto lock = LockIndex();
    const std::wstring lowerTitle = ToLowerText(title);
    const auto range = m_index.equal_range(ToLowerText(symbol));
    for (auto it = range.first; it != range.second; ++it) {
        // Compares only the beginning, because a title carries the version suffix after the
        // display text. The first entry that fits gives the link.
        if (StartsWith(lowerTitle, ToLowerText(it->second.display)))
            return MakeOnlineLink(it->second);
    }
    return {};
}

std::wstring CVantorDynHelpHandler::HookNameFor(const std::wstring &documentTitle,
                                                const std::wstring &symbol)
{
    // Titles are paths here: only the file name tells a module file, so that a folder
    // such as "a.module/" makes nothing of "b.php".
    const std::wstring::size_type slash = documentTitle.find_last_of(L'/');
    const std::wstring fileName
        = slash == std::wstring::npos ? documentTitle : documentTitle.substr(slash + 1);
    static const std::wstring kModule = L".module";
    const std::wstring::size_type dot = fileName.find(kModule);
    // The first ".module" must also be the end of the name: for "mymodule.module" 8 + 7 is its
    // length 15, while "mymodule.module.bak" has 19 characters and is refused.
    if (dot == std::wstring::npos || dot + kModule.size() != fileName.size())
        return {};
    const std::wstring module = ToLowerText(fileName.substr(0, dot));
    const std::wstring function = ToLowerText(symbol);
    if (!StartsWith(function, module))
        return {};
    // The rest keeps its underscore, so none is added after "hook". A function named exactly like
    // the module gives plain "hook".
    return L"hook" + function.substr(module.size());
}

std::wstring CVantorDynHelpHandler::ActiveDocumentTitle() const
{
    try {
        TE::SDK::IView *view = m_pApp ? m_pApp->GetActiveView() : nullptr;
        TE::SDK::IDocument *document = view ? view->GetDocument() : nullptr;
        return document ? document->GetTitle() : std::wstring();
    } catch (const TE::Base::CException &) {
        // No active view: no module file.
        return {};
    }
}

void CVantorDynHelpHandler::AppendHookTopic(const std::wstring &symbol, HelpTopics &topics) const
{
    // Reads the index without locking it, so the caller must hold the lock, as GetTopics does.
    const std::wstring hook = HookNameFor(ActiveDocumentTitle(), symbol);
    if (hook.empty())
        return;
    // The first entry of the hook in file order.
    const auto found = m_index.lower_bound(hook);
    // lower_bound also stops at the next greater key; without the comparison a missing "hook_menu"
    // could bring up "hook_menu_alter".
    if (found != m_index.end() && found->first == hook)
        AppendTopic(topics, found->second, false);
}

std::vector<std::wstring> CVantorDynHelpHandler::ClassBases(const std::wstring &className) const
{
    try {
        const sweak_ptr<IParserComponent> parser
            = TE::SDK::QueryComponent<IParserComponent>(m_pApp, kParserComponent);
        TE::SyntaxParser::ICodeStructure *structure = parser.get()->GetCodeStructure();
        TE::SyntaxParser::ISymbolTable *table = structure ? structure->GetSymbolTable(0) : nullptr;
        TE::SyntaxParser::IRegionKinds *kinds = parser.get()->GetRegionKinds();
        if (!table || !kinds)
            return {};
        const auto classKind = kinds->GetPhpSymbolKind(TE::SyntaxParser::IRegionKinds::SymbolClass);
        // The first symbol with the name decides. A class not found has no bases, which ends the
        // climb there.
        for (const TE::SyntaxParser::SymbolEntryPtr &symbol : table->GetSymbolsOfKind(classKind)) {
            if (symbol && symbol->GetName() == className)
                return symbol->GetInfo().GetBases();
        }
    } catch (const TE::Base::CException &) {
        // Without the parser the class has no known bases.
    }
    return {};
}

void CVantorDynHelpHandler::GetClassTopics(const std::wstring &key,
                                           HelpTopics &topics,
                                           const std::wstring &context)
{
    // The key must already be lower case; only the context is lowered here. The blank in the test
    // below marks the end of the member's name.
    const std::wstring member = ToLowerText(context) + L"::" + key;
    const auto range = m_index.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        const std::wstring shown = ToLowerText(it->second.display);
        if (shown == member || StartsWith(shown, member + L" "))
            AppendTopic(topics, it->second, true);
    }
}

void CVantorDynHelpHandler::GetTopics(const std::wstring &symbol,
                                      HelpTopics &topics,
                                      const std::wstring &context)
{
    // The search calls itself for base classes with this lock held, so the same thread must be
    // able to take it again.
    const auto lock = LockIndex();
    // The index keys are lower case; the symbol may come in any case.
    const std::wstring key = ToLowerText(symbol);
    const auto range = m_index.equal_range(key);

    // Without classes in the index a search with a class context has no answer; one without gives
    // all topics of the name, then the hook's.
    if (!m_version.classes) {
        if (!context.empty())
            return;
        for (auto it = range.first; it != range.second; ++it)
            AppendTopic(topics, it->second, true);
        AppendHookTopic(key, topics);
        return;
    }

    // The classes searched so far in this search (emptied by FindSymbolAtCaret).
    std::map<std::wstring, std::wstring> &visited = m_aux;
    const HelpTopics::size_type start = topics.size();
    // A filled record means a call for a base class or a further search for the same caret. For
    // "save" in Node with base Entity, the Node call finds it empty and the Entity call finds Node
    // in it.
    const bool nested = !visited.empty();
    if (!context.empty()) {
        // Stops endless recursion on circular bases and searches a base reached by two ways once.
        if (visited.count(context))
            return;
        visited.emplace(context, std::wstring());
        GetClassTopics(key, topics, context);
        for (const std::wstring &base : ClassBases(context))
            GetTopics(symbol, topics, base);
        // The fallback is left to the outermost call; otherwise a base without the member would
        // add plain topics before the other bases were searched.
        if (nested)
            return;
    } else {
        if (nested)
            return;
        // A hook topic added here counts as found below, so the symbol's plain topics then stay
        // out.
        AppendHookTopic(key, topics);
    }

    // Nothing found for the class chain: the symbol's topics without a class, unless
    // an earlier search already found a class's own topic.
    if (topics.size() != start)
        return;
    for (const HelpTopic &topic : topics) {
        if (StartsWith(topic.first, L"::"))
            return;
    }
    for (auto it = range.first; it != range.second; ++it)
        AppendTopic(topics, it->second, false);
}

bool CVantorDynHelpHandler::FindSymbolAtCaret()
{
    // Names left from the previous caret would make the next search look nested: it would skip
    // those classes and the fallback.
    m_aux.clear();
    return IsPhpAtCaret(m_pApp);
}

CVantor6DynHelpHandler::CVantor6DynHelpHandler(TE::SDK::IApplication *app)
    : CVantorDynHelpHandler(app, kVantor6)
{}

CVantor7DynHelpHandler::CVantor7DynHelpHandler(TE::SDK::IApplication *app)
    : CVantorDynHelpHandler(app, kVantor7)
{}

CVantor8DynHelpHandler::CVantor8DynHelpHandler(TE::SDK::IApplication *app)
    : CVantorDynHelpHandler(app, kVantor8)
{}

CVantor9DynHelpHandler::CVantor9DynHelpHandler(TE::SDK::IApplication *app)
    : CVantorDynHelpHandler(app, kVantor9)
{}

} // namespace Vantor
} // namespace TE
