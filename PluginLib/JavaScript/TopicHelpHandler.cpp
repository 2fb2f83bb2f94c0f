/*
 * Turns a symbol into help topics by filtering an in-memory index of a help file. Reload fills the
 * index through StartElement, one entry per topic element, and GetTopics later picks entries from
 * it by the row's rule. FindSymbolAtCaret has to run before GetTopics, because it notes the
 * caret's language that the HTML branches test. FrameworkTopics and MemberTopics do the work of
 * the Member rule and rely on the index lock GetTopics holds.
 */
#include "PluginLib/JavaScript/TopicHelpHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IGRStructure.h"
#include "Interface/IViewEdit.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/FrameworkCommands.h"

#include <QChar>
#include <QUrl>

#include <algorithm>

namespace TE {
namespace JavaScript {

namespace {

bool StartsWith(const std::wstring &text, const std::wstring &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// Shown as the name, or as the name and a blank and more.
bool ShownAs(const std::wstring &shown, const std::wstring &name)
{
    // The blank marks the end of the name: "a.on" takes "a.on (x)" but not "a.once".
    return shown == name || StartsWith(shown, name + L" ");
}

// Cuts "vm." out wherever it stands, also inside a longer name: "myvm.x" becomes "myx".
std::wstring WithoutVm(std::wstring text)
{
    for (std::wstring::size_type at = text.find(L"vm."); at != std::wstring::npos;
         at = text.find(L"vm.", at))
        text.erase(at, 3);
    return text;
}

// A location with a scheme ("https://", "mailto:") stands as it is.
bool HasScheme(const std::wstring &location)
{
    const QUrl url(QString::fromStdWString(location), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.isRelative();
}

// The active view's document, which is the active standard document.
SDK::IStandartDocument *ActiveDocument(SDK::IApplication *app)
{
    Editor::IViewEdit *edit = app->GetActiveViewEdit();
    if (SDK::IStandartDocument *document = edit ? edit->GetDocument() : nullptr)
        return document;
    SDK::IDocManager *documents = app->GetDocManager();
    return documents ? documents->GetActiveStandartDocument() : nullptr;
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

STopicHelpRow FrameworkHelpRow(const std::wstring &className,
                               const std::wstring &helpFile,
                               const std::wstring &titleSuffix)
{
    STopicHelpRow row;
    row.className = className;
    row.helpFile = helpFile;
    row.titleSuffix = titleSuffix;
    row.languages = {L"JS", L"TS"};
    row.rule = ETopicRule::Member;
    return row;
}

// The body reads m_row because row has already been moved from. Without a site name m_sSite stays
// empty, and StartElement leaves locations as they are. The address is read just this once, so a
// changed setting reaches only a handler made afterwards.
CTopicHelpHandler::CTopicHelpHandler(SDK::IApplication *app, STopicHelpRow row)
    : CHelpHandlerBase(app)
    , m_row(std::move(row))
{
    // Read here, on the GUI thread: loading runs on the help loader's.
    if (!m_row.siteName.empty())
        m_sSite = PluginLib::CGoToSiteCmd::ReadAddress(
                      app, m_row.siteSection, m_row.siteName, m_row.defaultSite)
                      .toString()
                      .toStdWString();
}

// memberType may be empty; FrameworkTopics tests it before a call. One made by MemberTypesOf holds
// a bare pointer to the model, so the model must outlive this handler's lookups.
CTopicHelpHandler::CTopicHelpHandler(SDK::IApplication *app,
                                     STopicHelpRow row,
                                     TMemberType memberType)
    : CTopicHelpHandler(app, std::move(row))
{
    m_memberType = std::move(memberType);
}

void CTopicHelpHandler::Reload(SDK::IApplication *)
{
    // A fresh index put in place under the lock: a second load lists no topic twice.
    ReloadHelpIndex(m_row.helpFile);
}

void CTopicHelpHandler::StartElement(const TE::XML::SXmlElement &element)
{
    if (element.name != L"topic")
        return;
    DynHelp::SHelpIndexEntry entry;
    entry.display = element.GetAttr(L"dispname");
    std::wstring location = element.GetAttr(L"location");
    // The two are joined as plain text with no slash put in, so one of them has to bring it. An
    // empty location becomes the site address itself.
    if (!m_sSite.empty() && !HasScheme(location))
        location = m_sSite + location;
    entry.links[L"online"] = location;
    AddEntry(element.GetAttr(L"name"), std::move(entry));
}

std::wstring CTopicHelpHandler::LookupKey(const std::wstring &symbol) const
{
    return m_row.lowerCaseLookup ? ToLowerText(symbol) : symbol;
}

void CTopicHelpHandler::AppendTopic(DynHelp::HelpTopics &topics,
                                    const DynHelp::SHelpIndexEntry &entry) const
{
    // The suffix is added only here, so the rules compare the bare display name.
    topics.emplace_back(entry.display + m_row.titleSuffix, FindMappedString(entry, L"online"));
}

void CTopicHelpHandler::GetTopics(const std::wstring &symbol,
                                  DynHelp::HelpTopics &topics,
                                  const std::wstring &context)
{
    // Held to the end of the call: candidates are iterators into m_index, and a reload on the
    // loader's thread would otherwise replace the index while they are walked.
    const auto lock = LockIndex();
    const std::wstring lowerContext = ToLowerText(context);
    std::wstring key = LookupKey(symbol);
    auto candidates = m_index.equal_range(key);
    // Captures candidates by reference, so a branch that assigns a new range before calling choose
    // filters that new range.
    auto choose = [&](auto keep) {
        for (auto it = candidates.first; it != candidates.second; ++it) {
            if (keep(ToLowerText(it->second.display)))
                AppendTopic(topics, it->second);
        }
    };
    auto all = [](const std::wstring &) { return true; };

    switch (m_row.rule) {
    case ETopicRule::All:
        choose(all);
        return;
    case ETopicRule::Member:
        FrameworkTopics(key, context, topics);
        return;
    case ETopicRule::Selecta:
        if (!context.empty()) {
            // The display name is lowered but key is not, so this rule counts on a row with
            // lowerCaseLookup set. With the context "A.B" and the key "on", "A.B.on" and "A.B.on
            // (x)" are kept.
            choose([&](const std::wstring &shown) {
                return ShownAs(shown, lowerContext + L"." + key);
            });
            return;
        }
        if (CaretInJsString()) {
            const std::wstring word = WordAtCaret(m_pApp);
            // The new range replaces the symbol's even when it is empty; there is no return to the
            // symbol's own entries. An empty word, as when reading failed, leaves them in place.
            if (!word.empty() && word != symbol)
                candidates = m_index.equal_range(ToLowerText(word));
        }
        choose(all);
        return;
    case ETopicRule::Panora:
        if (m_sCaretLanguage == L"HTML") {
            // "v-on:click" is looked up as "v-on" and matches "v-on directive". Without a colon
            // find gives npos, and substr then takes the whole key.
            const std::wstring directive = key.substr(0, key.find(L':'));
            candidates = m_index.equal_range(directive);
            const std::wstring shownName = ToLowerText(directive);
            choose([&](const std::wstring &shown) {
                return shown == shownName + L" directive" || shown == shownName + L" attribute"
                       || shown == shownName + L" component";
            });
            return;
        }
        if (candidates.first == candidates.second) {
            // key itself is changed, since the Vue filter below compares with it: "emit" without
            // entries is tried and matched as "$emit".
            key = L"$" + key;
            candidates = m_index.equal_range(key);
        }
        if (context != L"Vue") {
            choose(all);
            return;
        }
        // For the key "$on", "vm.$on" is kept because cutting "vm." leaves exactly the key, while
        // "vm.$on (x)" is not. For "set", "Vue.set" passes through ShownAs.
        choose([&](const std::wstring &shown) {
            const std::wstring lookup = ToLowerText(key);
            return WithoutVm(shown) == lookup || ShownAs(shown, lowerContext + L"." + lookup);
        });
        return;
    }
}

std::size_t CTopicHelpHandler::MemberTopics(const std::wstring &key,
                                            const std::wstring &context,
                                            DynHelp::HelpTopics &topics) const
{
    const std::wstring word = ToLowerText(key);
    const std::wstring member = ToLowerText(context) + L"." + word;
    const std::size_t before = topics.size();
    const auto candidates = m_index.equal_range(key);
    for (auto it = candidates.first; it != candidates.second; ++it) {
        const std::wstring shown = ToLowerText(it->second.display);
        // For "A.Model" and "fetch", the display names "fetch", "A.Model.fetch" and "A.Model.fetch
        // (x)" are kept, while "A.View.fetch" is dropped.
        if (shown == word || ShownAs(shown, member))
            AppendTopic(topics, it->second);
    }
    // The difference, not the size, since topics may already hold entries from elsewhere.
    return topics.size() - before;
}

// The branches are tried in a fixed order, and the first three return even when they found
// nothing: HTML, a row with a namespace, an empty context. Only what is left goes through the
// chain of member types.
void CTopicHelpHandler::FrameworkTopics(const std::wstring &key,
                                        const std::wstring &context,
                                        DynHelp::HelpTopics &topics) const
{
    const auto candidates = m_index.equal_range(key);
    if (m_row.htmlDirectives && m_sCaretLanguage == L"HTML") {
        const std::wstring word = ToLowerText(key);
        for (auto it = candidates.first; it != candidates.second; ++it) {
            const std::wstring shown = ToLowerText(it->second.display);
            if (shown == word + L" directive" || shown == word + L" attribute"
                || shown == word + L" component")
                AppendTopic(topics, it->second);
        }
        return;
    }
    const std::wstring &space = m_row.contextNamespace;
    // Such a row never reaches firstTopicWords or the member types. For the namespace "Lib", the
    // context "app.View" is looked up as "Lib.View", and a bare "app" gives nothing.
    if (!space.empty()) {
        // Only a dotted context or the namespace itself names something of the framework.
        if (context == space || StartsWith(context, space + L"."))
            MemberTopics(key, context, topics);
        else if (!context.empty() && context.find(L'.') != std::wstring::npos)
            MemberTopics(key, space + context.substr(context.find(L'.')), topics);
        return;
    }
    if (context.empty()) {
        for (auto it = candidates.first; it != candidates.second; ++it)
            AppendTopic(topics, it->second);
        return;
    }
    const bool firstOnly
        = std::find(m_row.firstTopicWords.begin(), m_row.firstTopicWords.end(), key)
          != m_row.firstTopicWords.end();
    // The contexts looked at: a type that leads back to one of them ends the search.
    std::vector<std::wstring> tried;
    std::wstring qualifier = context;
    // Suppose "Component.props" has no topic and the model gives "Props": the second round looks
    // up "Props", and as that holds no dot, the search ends there whether or not it found one.
    for (;;) {
        // Noted before the model is asked, so a type equal to the current name also stops the
        // loop.
        tried.push_back(qualifier);
        if (firstOnly) {
            if (candidates.first != candidates.second) {
                AppendTopic(topics, candidates.first->second);
                return;
            }
        } else if (MemberTopics(key, qualifier, topics) > 0) {
            return;
        }
        if (!m_memberType || qualifier.find(L'.') == std::wstring::npos)
            return;
        std::wstring type = m_memberType(qualifier);
        if (type.empty() || std::find(tried.begin(), tried.end(), type) != tried.end())
            return;
        qualifier = std::move(type);
    }
}

CTopicHelpHandler::SActiveCaret CTopicHelpHandler::ActiveCaret(SDK::IApplication *app)
{
    if (!app)
        throw Base::CCriticalError("No application", __LINE__, __FILE__);
    Editor::IViewEdit *edit = app->GetActiveViewEdit();
    Editor::IPositioning *positioning = edit ? edit->GetPositioning() : nullptr;
    Editor::ICaret *caret = positioning ? positioning->GetCaret() : nullptr;
    SDK::IStandartDocument *document = ActiveDocument(app);
    if (!caret || !document)
        throw Base::CCriticalError("No active editing view", __LINE__, __FILE__);
    const sweak_ptr<SyntaxParser::IParserComponent> parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent");
    SyntaxParser::IGRDocManager *parsed = parser.get()->GetDocManager();
    SActiveCaret active;
    active.caret = caret->GetDocCaret();
    // Without a document manager the pointer is null as well, so the one test below covers both a
    // missing manager and an unparsed document.
    active.document = parsed ? parsed->FindDocument(document) : SyntaxParser::GRDocumentPtr();
    if (!active.document)
        throw Base::CCriticalError("No parsed document", __LINE__, __FILE__);
    return active;
}

std::wstring CTopicHelpHandler::LanguageAtCaret()
{
    const SActiveCaret active = ActiveCaret(m_pApp);
    if (m_row.caretLanguage == ECaretLanguage::Ranges) {
        SyntaxParser::ILanguageKeeper *ranges = active.document->GetLanguageRanges();
        return ranges ? ranges->GetLanguageAt(active.caret) : std::wstring();
    }
    return active.document->GetAreaAt(active.caret).GetLanguage();
}

bool CTopicHelpHandler::FindSymbolAtCaret()
{
    try {
        // Stored even when the row does not serve the language. On failure it is cleared, so that
        // GetTopics does not work with the language of an earlier caret.
        m_sCaretLanguage = LanguageAtCaret();
    } catch (...) {
        // No view, document or parser (the view's exception is no CException).
        m_sCaretLanguage.clear();
        return false;
    }
    return !m_sCaretLanguage.empty()
           && std::find(m_row.languages.begin(), m_row.languages.end(), m_sCaretLanguage)
                  != m_row.languages.end();
}

bool CTopicHelpHandler::CaretInJsString() const
{
    try {
        const SActiveCaret active = ActiveCaret(m_pApp);
        const sweak_ptr<SyntaxParser::IStringAreasKeeper> strings
            = SDK::QueryComponent<SyntaxParser::IStringAreasKeeper>(active.document.get(),
                                                                    L"CJSStringAreasKeeper");
        // When the caret or the component can't be read, the answer is "outside a string", and the
        // Selecta rule keeps to the symbol's own entries.
        return !strings.expired() && !strings.get()->GetAreaAt(active.caret).IsEmpty();
    } catch (...) {
        return false;
    }
}

std::wstring CTopicHelpHandler::WordAtCaret(SDK::IApplication *app)
{
    try {
        Editor::IViewEdit *edit = app ? app->GetActiveViewEdit() : nullptr;
        Editor::IPositioning *positioning = edit ? edit->GetPositioning() : nullptr;
        Editor::ICaret *caret = positioning ? positioning->GetCaret() : nullptr;
        SDK::IStandartDocument *document = app ? ActiveDocument(app) : nullptr;
        Editor::IEditorBuffer *buffer = document ? document->GetBuffer() : nullptr;
        Editor::IDocBuffer *text = buffer ? buffer->GetDocBuffer() : nullptr;
        if (!caret || !text)
            return {};
        const Base::CTextPoint at = caret->GetDocCaret();
        const Base::CTextPoint anchor = caret->GetDocAnchor();
        // A selection is returned untrimmed, its lines joined by "\n". Made backwards, its caret
        // lies before its anchor, so the two are put in text order for GetRangeText.
        if (!(at == anchor)) {
            const bool forward = anchor.y < at.y || (anchor.y == at.y && anchor.x < at.x);
            return text->GetRangeText(forward ? anchor : at, forward ? at : anchor, L"\n");
        }
        // x may equal the line's length: the caret then stands behind the last character, and the
        // word to its left is still found.
        if (at.y < 0 || at.y >= text->GetLinesCount() || at.x < 0
            || at.x > text->GetLineLength(at.y))
            return {};
        const QString line = QString::fromStdWString(text->GetRangeText(
            Base::CTextPoint(0, at.y), Base::CTextPoint(text->GetLineLength(at.y), at.y), L"\n"));
        auto inWord = [&](int i) {
            const QChar c = line.at(i);
            return IsWordChar(c) || c == QLatin1Char('@') || c == QLatin1Char('-');
        };
        // In "-foo-bar-" with the caret at 3, the run grows to 0 up to 9, and the trimming leaves
        // 1 up to 8, "foo-bar". A run of only "-" or "@" shrinks to an empty word.
        int start = at.x;
        int end = at.x;
        while (start > 0 && inWord(start - 1))
            --start;
        while (end < line.size() && inWord(end))
            ++end;
        while (start < end && !IsWordChar(line.at(start)))
            ++start;
        while (end > start && !IsWordChar(line.at(end - 1)))
            --end;
        return line.mid(start, end - start).toStdWString();
    } catch (...) {
        return {};
    }
}

} // namespace JavaScript
} // namespace TE
