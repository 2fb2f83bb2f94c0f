/*
 * Fills the completion lists for facades, "Class@method" actions and Blade words, and answers the
 * parser when it asks which language holds at a position. Each completer works in two steps:
 * Applies reads the text before the caret and remembers what it found, and Fill adds the items for
 * it. Fill therefore belongs right after an Applies that returned true for the same caret. The
 * handlers run their completers this way, one after another, into one shared list.
 */
#include "MorwenACHandlers.h"

#include "BladeSemanticParser.h"

#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <QChar>

namespace TE {
namespace Morwen {

using Base::CTextPoint;
using SyntaxParser::ACItems;

namespace {

const wchar_t kParserComponent[] = L"IParserComponent";

// Callers dereference the result at once, so the parser component has to be registered before any
// of them runs.
SyntaxParser::IParserComponent *Parser(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, kParserComponent).get();
}

bool IsWordChar(wchar_t c)
{
    return c == L'_' || QChar(static_cast<uint>(c)).isLetterOrNumber();
}

boost::shared_ptr<SyntaxParser::IReader> ReaderOf(SyntaxParser::IGRDocument *document)
{
    return document ? document->GetReader() : boost::shared_ptr<SyntaxParser::IReader>();
}

// The caret line from its start to the caret; empty when the caret lies outside the text.
std::wstring
LineBefore(const boost::shared_ptr<SyntaxParser::IReader> &reader, int column, int line)
{
    if (!reader || column <= 0 || line < 0)
        return std::wstring();
    try {
        return reader->GetText(CTextPoint(0, line), CTextPoint(column, line));
    } catch (...) {
        return std::wstring();
    }
}

// Adds nothing while the project has no cache or the cache has no symbol index.
void AddMembers(SDK::IApplication *app, ACItems &items, const std::wstring &className)
{
    SyntaxParser::ISymbolStore *cache = Parser(app)->GetProjectCache();
    SyntaxParser::IClassMemberProvider *index = cache ? cache->GetSymbolIndex() : nullptr;
    if (index)
        index->AddClassMembers(items, className, 1, nullptr);
}

} // namespace

// --- CMorwenFacadeCompleter ------------------------------------------------------------

CMorwenFacadeCompleter::CMorwenFacadeCompleter(
    SDK::IApplication *app,
    SMorwenFacadeStore *store,
    const boost::shared_ptr<SyntaxParser::IReader> &reader)
    : m_pApp(app)
    , m_pBack(boost::make_shared<SyntaxParser::CBackSimpleReader>(std::wstring()))
    , m_pReader(reader)
    , m_pStore(store)
{}

bool CMorwenFacadeCompleter::Applies(int column, int line)
{
    // Cleared first, so that a failed call leaves no classes of an earlier caret for Fill.
    m_aClasses.clear();
    if (!m_pReader || !m_pStore || line < 0)
        return false;
    std::wstring text;
    try {
        text = m_pReader->GetText(CTextPoint(0, std::max(0, line - 3)), CTextPoint(column, line));
    } catch (...) {
        return false;
    }
    m_pBack->SetText(text);
    const std::vector<std::wstring> chain
        = m_parser.GetNameChain(m_pBack, L"::", L"$", std::wstring());
    // A lookup takes place just for a chain of exactly one name; with none or several the class
    // list stays empty.
    if (chain.size() == 1)
        m_aClasses = m_pStore->FindClasses(chain.front());
    return !m_aClasses.empty();
}

void CMorwenFacadeCompleter::Fill(ACItems &items)
{
    for (const std::wstring &name : m_aClasses)
        AddMembers(m_pApp, items, ShortClassName(name));
}

// --- CMorwenActionCompleter ------------------------------------------------------------

CMorwenActionCompleter::CMorwenActionCompleter(
    SDK::IApplication *app, const boost::shared_ptr<SyntaxParser::IReader> &reader)
    : m_pApp(app)
    , m_pReader(reader)
{}

// Walks back twice from the caret: over the part of the method name already typed, then over the
// class name before the "@". A namespace is left out, because a backslash is no word character.
bool CMorwenActionCompleter::Applies(int column, int line)
{
    m_sClass.clear();
    const std::wstring text = LineBefore(m_pReader, column, line);
    size_t at = text.size();
    while (at > 0 && IsWordChar(text[at - 1]))
        --at;
    if (at == 0 || text[at - 1] != L'@')
        return false;
    size_t start = at - 1;
    while (start > 0 && IsWordChar(text[start - 1]))
        --start;
    // For "Home@in" at is 5 and start is 0, so the length is 5 - 1 - 0 = 4 and the class is
    // "Home". A bare "@" gives an empty name, and the completer does not apply.
    m_sClass = text.substr(start, at - 1 - start);
    return !m_sClass.empty();
}

void CMorwenActionCompleter::Fill(ACItems &items)
{
    if (!m_sClass.empty())
        AddMembers(m_pApp, items, m_sClass);
}

// --- CBladeWordCompleter ---------------------------------------------------------------

CBladeWordCompleter::CBladeWordCompleter(SDK::IApplication *app,
                                         const boost::shared_ptr<SyntaxParser::IReader> &reader,
                                         const std::vector<std::wstring> *keywords,
                                         SyntaxParser::IGRDocument *document,
                                         SDK::IPlugin *component)
    : m_pApp(app)
    , m_pReader(reader)
    , m_pKeywords(keywords)
    , m_pDocument(document)
    , m_pComponent(component)
{}

// The character in front of the word being typed decides the mode: "{{ $us" offers variables,
// "@fo" keywords, and anything else nothing.
bool CBladeWordCompleter::Applies(int column, int line)
{
    m_nMode = None;
    const std::wstring text = LineBefore(m_pReader, column, line);
    if (text.empty())
        return false;
    size_t index = text.size() - 1;
    // Stops at index 0 without testing that character here; the checks below look at it, so "@if"
    // at the very start of a line is found as well.
    while (index > 0 && IsWordChar(text[index]))
        --index;
    if (text[index] == L'@')
        m_nMode = Keywords;
    else if (text[index] == L'$')
        m_nMode = Variables;
    return m_nMode != None;
}

void CBladeWordCompleter::Fill(ACItems &items)
{
    if (m_nMode == None)
        return;
    SyntaxParser::IItemMaker *maker = Parser(m_pApp)->GetItemFactory();
    if (!maker)
        return;
    const QIcon icon = m_pComponent ? m_pComponent->GetIcon() : QIcon();
    if (m_nMode == Keywords) {
        if (m_pKeywords) {
            for (const std::wstring &keyword : *m_pKeywords)
                items.push_back(maker->CreateItem(keyword, icon));
        }
        return;
    }
    boost::shared_ptr<CBladeSemanticParser> semantic;
    if (m_pDocument) {
        // The names come from the document's own semantic parser and date from its last complete
        // pass, so a variable typed since then is missing until the next one.
        for (const auto &component : m_pDocument->GetComponents(CBladeSemanticParser::Name())) {
            if ((semantic = boost::dynamic_pointer_cast<CBladeSemanticParser>(component)))
                break;
        }
    }
    if (!semantic)
        return;
    // With their "$": the list's filter takes the "$" typed as the start of the word,
    // and choosing a name replaces that word.
    for (const std::wstring &name : semantic->GetVariableNames())
        items.push_back(maker->CreateItem(L"$" + name, icon));
}

// --- CBladeLanguageResponder -----------------------------------------------------------

CBladeLanguageResponder::CBladeLanguageResponder(SDK::IApplication *app,
                                                 SyntaxParser::IGRDocument *document)
    : m_pApp(app)
    , m_pDocument(document)
{
    // The slot captures this, so the connection must not outlive the responder.
    m_connection = Parser(app)->sigLanguageQuery.connect(
        [this](const std::wstring &language, const CTextPoint &pos) {
            return OnLanguageQuery(language, pos);
        });
}

// Returns true when a position asked about as PHP really lies in Blade code; queries for other
// languages get false.
bool CBladeLanguageResponder::OnLanguageQuery(const std::wstring &language,
                                              const CTextPoint &pos) const
{
    if (language != L"PHP" || !m_pDocument)
        return false;
    // Every Blade template answers the query: only the one being edited speaks, or a
    // Blade echo elsewhere would silence the parser in another file at that position.
    if (Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr) {
        // With no active view this test is skipped, and the language at the position decides
        // alone.
        if (edit->GetDocument() != m_pDocument->GetDocument())
            return false;
    }
    SyntaxParser::IGRLanguagePart *part = m_pDocument->GetLanguageAt(pos);
    // The name is the same one under which CBladeSemanticParser publishes its code area; the two
    // must stay equal.
    return part && part->GetName() == L"Blade";
}

// --- the handlers ------------------------------------------------------------------------

CMorwenACHandler::CMorwenACHandler(SDK::IApplication *app,
                                   SMorwenFacadeStore *store,
                                   SyntaxParser::IGRDocument *document)
    : m_facades(app, store, ReaderOf(document))
    , m_actions(app, ReaderOf(document))
{}

// The ":" leads to the facade members and the "@" to the controller methods. A null pointer
// triggers nothing.
bool CMorwenACHandler::IsTriggerChar(const wchar_t *c)
{
    return c && (*c == L':' || *c == L'@' || *c == L'\\');
}

// The completers do not exclude each other: each one that applies appends to the same list.
void CMorwenACHandler::GetItems(ACItems &items, int column, int line)
{
    if (m_facades.Applies(column, line))
        m_facades.Fill(items);
    if (m_actions.Applies(column, line))
        m_actions.Fill(items);
}

CBladeACHandler::CBladeACHandler(SDK::IApplication *app,
                                 SyntaxParser::IGRDocument *document,
                                 const std::vector<std::wstring> *keywords,
                                 SMorwenFacadeStore *store,
                                 SDK::IPlugin *component)
    : m_words(app, ReaderOf(document), keywords, document, component)
    , m_responder(app, document)
    , m_facades(app, store, ReaderOf(document))
{}

// The "$" and "@" serve the word completer, the ":" the facade completer.
bool CBladeACHandler::IsTriggerChar(const wchar_t *c)
{
    return c && (*c == L'$' || *c == L':' || *c == L'@');
}

// Words come first in the list, then facade members. Applies runs anew on each call, so nothing
// found at an earlier caret is reused.
void CBladeACHandler::GetItems(ACItems &items, int column, int line)
{
    if (m_words.Applies(column, line))
        m_words.Fill(items);
    if (m_facades.Applies(column, line))
        m_facades.Fill(items);
}

} // namespace Morwen
} // namespace TE
