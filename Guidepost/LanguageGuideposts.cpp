/*
 * Decides for each language handler whether the caret is in its territory, which topics fit the
 * word there, and what address an entry leads to. FindSymbolAtCaret compares the caret's region or
 * factory, GetTopics collects the entries, and MakeLink builds their addresses. The HTML and CSS
 * handlers may replace the word with text from the lexer states, while the JavaScript ones search
 * a class and its bases. These share m_visited, which FindSymbolAtCaret empties, so it must run
 * before the GetTopics calls of a query.
 */
#include "Guidepost/LanguageGuideposts.h"

#include "Guidepost/ActiveCaret.h"
#include "Interface/IApplication.h"
#include "Interface/IGRDocumentParts.h"

#include <initializer_list>

namespace TE {
namespace DynHelp {

using TE::SyntaxParser::SLexerState;

namespace {

bool RegionIsOneOf(TE::SDK::IApplication *app, std::initializer_list<const wchar_t *> names)
{
    const std::wstring region = RegionAtCaret(app);
    // No region at the caret matches no handler.
    if (region.empty())
        return false;
    for (const wchar_t *name : names) {
        if (region == name)
            return true;
    }
    return false;
}

// The language at the active caret and its lexer states there, innermost last; false
// when there is no caret, no parsed document or no state information.
bool StatesAtCaret(TE::SDK::IApplication *app,
                   std::wstring &language,
                   std::vector<SLexerState> &stack)
{
    SActiveCaret at;
    if (!GetActiveCaret(app, at) || !at.parsed)
        return false;
    TE::SyntaxParser::IStatesInfo *states = at.parsed->GetStatesInfo();
    if (!states)
        return false;
    // The language comes first, because the state stack is asked for by language.
    language = states->GetLanguageAt(at.caret);
    stack = states->GetStateStack(language, at.caret);
    return true;
}

} // namespace

// --- HTML ----------------------------------------------------------------------------------

bool CHtmlGuidpost::FindSymbolAtCaret()
{
    return RegionIsOneOf(m_pApp, {L"HTML"});
}

void CHtmlGuidpost::GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &)
{
    std::wstring language;
    std::vector<SLexerState> stack;
    // A caret in another language embedded in the page gets no HTML topics.
    if (!StatesAtCaret(m_pApp, language, stack) || language != L"HTML")
        return;
    std::wstring word = symbol;
    // Searched from the innermost state outwards, so the nearest tag name replaces the word: with
    // the text "/table" the topics are those of "table". Without such a state the word itself is
    // looked up.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->region == L"Tag Name") {
            word = it->text;
            // A closing tag's name.
            if (!word.empty() && word[0] == L'/')
                word.erase(0, 1);
            break;
        }
    }
    AddAllTopics(word, topics);
}

std::wstring CHtmlGuidpost::MakeLink(const std::wstring &, const SHelpIndexEntry &entry)
{
    if (m_settings.IsMozilla()) {
        return std::wstring(L"https://") + HelpSites::Mozilla + L"/en-US/docs/Web/HTML/Element/"
               + GetEntryLink(entry, GetSourceLinkName(HelpSites::Mozilla));
    }
    return std::wstring(L"https://") + HelpSites::W3C + L"/TR/html5/"
           + GetEntryLink(entry, GetSourceLinkName(HelpSites::W3C));
}

// --- MySQL ---------------------------------------------------------------------------------

bool CMySQLGuidpost::FindSymbolAtCaret()
{
    // The PHP region counts as well, so MySQL help is also offered in PHP code.
    return FactoryAtCaret(m_pApp) == L"SQL" || RegionIsOneOf(m_pApp, {L"PHP"});
}

std::wstring CMySQLGuidpost::MakeLink(const std::wstring &, const SHelpIndexEntry &entry)
{
    return std::wstring(L"https://") + HelpSites::MySQL + L"/doc/refman/5.0/en/"
           + GetEntryLink(entry, GetSourceLinkName(HelpSites::MySQL));
}

// --- JavaScript ----------------------------------------------------------------------------

bool CJSGuidepostBase::FindSymbolAtCaret()
{
    // Contexts left from the previous query would otherwise be skipped as already visited, and
    // CNodeJSGuidpost would not see its first context as the first.
    m_visited.clear();
    return RegionIsOneOf(m_pApp, {L"JS", L"TS"});
}

std::wstring CJSGuidepostBase::MakeLink(const std::wstring &, const SHelpIndexEntry &entry)
{
    return GetEntryLink(entry, std::wstring());
}

size_t CJSGuidepostBase::AddContextTopics(const std::wstring &key,
                                          const std::wstring &context,
                                          HelpTopics &topics)
{
    // Each class is searched once per query. This ends the recursion when base names form a cycle,
    // and keeps a base shared by two classes from adding its topics twice.
    if (!m_visited.insert(context).second)
        return 0;
    const size_t start = topics.size();
    const std::wstring lowerClass = Lower(context);
    for (const SHelpIndexEntry &entry : Entries(key)) {
        if (IsMemberOf(entry.display, lowerClass, key))
            topics.emplace_back(entry.display + GetTitleSuffix(), MakeLink(key, entry));
    }
    // The class's own members come before those of its bases.
    for (const std::wstring &base : FindBaseNames(context, 1))
        AddContextTopics(key, base, topics);
    // Topics added by the recursive calls are counted too: with 2 topics at the start, one from
    // the class and one from a base, the size is 4 and the result 2.
    return topics.size() - start;
}

void CJSCanvasGuidepost::GetTopics(const std::wstring &symbol,
                                   HelpTopics &topics,
                                   const std::wstring &context)
{
    const std::wstring key = Lower(symbol);
    // With a context only members of that class or its bases are added; there is no fallback to
    // all topics.
    if (context.empty())
        AddAllTopics(key, topics);
    else
        AddContextTopics(key, context, topics);
}

void CNodeJSGuidpost::GetTopics(const std::wstring &symbol,
                                HelpTopics &topics,
                                const std::wstring &context)
{
    const std::wstring key = Lower(symbol);
    if (context.empty()) {
        AddAllTopics(key, topics);
        return;
    }
    // Must be read before AddContextTopics, which puts the context into m_visited. Only the first
    // context of a query may fall back to all topics: if two contexts in turn find nothing, the
    // first call adds them and the second adds none, so the list is not doubled.
    const bool firstContext = m_visited.empty();
    if (AddContextTopics(key, context, topics) == 0 && firstContext)
        AddAllTopics(key, topics);
}

// --- CSS, SCSS, QSS ------------------------------------------------------------------------

bool CCSSGuidpost::FindSymbolAtCaret()
{
    return RegionIsOneOf(m_pApp, {L"CSS", L"SCSS", L"LESS"});
}

void CCSSGuidpost::GetTopics(const std::wstring &symbol, HelpTopics &topics, const std::wstring &)
{
    // An exception while asking for the active view counts as having no view: no topics are added.
    try {
        if (!m_pApp || !m_pApp->GetActiveView())
            return;
    } catch (...) {
        return;
    }
    std::wstring language;
    std::vector<SLexerState> stack;
    if (!StatesAtCaret(m_pApp, language, stack))
        return;
    // The enclosing state is the one just before the last: with three states and "Param Value"
    // innermost, the text of index 1 is looked up. The size check keeps that index valid.
    std::wstring word = symbol;
    // In a value: the property it belongs to.
    if (stack.size() > 1 && stack.back().region == L"Param Value")
        word = stack[stack.size() - 2].text;
    AddAllTopics(word, topics);
}

std::wstring CCSSGuidpost::MakeLink(const std::wstring &, const SHelpIndexEntry &entry)
{
    if (m_settings.IsMozilla()) {
        const std::wstring page = GetEntryLink(entry, GetSourceLinkName(HelpSites::Mozilla));
        // No slash is put between host and page, so the stored page has to begin with one. An
        // entry without a Mozilla page falls back to its W3C link.
        if (!page.empty())
            return std::wstring(L"https://") + HelpSites::Mozilla + page;
        return L"https://" + GetEntryLink(entry, HelpSites::W3CLinkName);
    }
    // Only the scheme is put in front, so the stored link must include the host.
    return L"https://" + GetEntryLink(entry, GetSourceLinkName(HelpSites::W3C));
}

bool CSCSSGuidepost::FindSymbolAtCaret()
{
    // Plain CSS regions are accepted too, so this handler can answer beside CCSSGuidpost.
    return RegionIsOneOf(m_pApp, {L"SCSS", L"CSS"});
}

std::wstring CSCSSGuidepost::MakeLink(const std::wstring &, const SHelpIndexEntry &entry)
{
    return GetEntryLink(entry, std::wstring());
}

bool CQSSGuidepost::FindSymbolAtCaret()
{
    return RegionIsOneOf(m_pApp, {L"QSS"});
}

std::wstring CQSSGuidepost::MakeLink(const std::wstring &, const SHelpIndexEntry &entry)
{
    // The link stored under the empty name is used as it is, with no site put in front.
    return GetEntryLink(entry, std::wstring());
}

} // namespace DynHelp
} // namespace TE
