/*
 * Runs the completion list of a document: gathers items, narrows them to the word before the
 * caret, shows them and puts the chosen one into the text. A typed character or an explicit
 * request goes through CollectItems to OpenList, which fixes the word's start and leaves filtering
 * and display to Refilter. Further typing and caret moves refilter the stored items until the
 * caret leaves that word. Choosing a row hides the list, completes the item and may open a
 * follow-up list. The list belongs to one edit at a time, held in m_pListEdit, and exceptions
 * thrown by handlers during collection are caught so that the others still get their turn.
 */
#include "Outside/Parser/ACManager.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "Interface/IWnd.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Editor/CompletionList.h"
#include "Outside/Parser/ACItems.h"
#include "Outside/Parser/ACLibraries.h"
#include "Outside/Parser/JsCompletion.h"
#include "Outside/Parser/MarkupCompletion.h"
#include "Outside/Parser/PhpCompletion.h"
#include "Outside/Parser/Scopes.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

CTextPoint CaretOf(Editor::IViewEdit *edit)
{
    return edit->GetPositioning()->GetCaret()->GetDocCaret();
}

// Runs from column 0 up to the caret, so an index into the result is also a column of the line.
std::wstring LineBefore(Editor::IViewEdit *edit, const CTextPoint &caret)
{
    return edit->GetDocBuffer()->GetRangeText(CTextPoint(0, caret.y), caret, L"\n");
}

} // namespace

CACManager::CACManager(const SCompletionServices &services)
    : m_services(services)
{}

CACManager::~CACManager()
{
    // The signal connections go first, so that no signal can call into the manager while its list
    // is being destroyed.
    m_connections.clear();
    m_views.clear();
    // The list goes with the document: nothing stays on screen.
    m_pList.reset();
}

void CACManager::InitComponent(IGRDocument *document)
{
    m_pDocument = document;
    if (!document)
        return;
    // Views opened later arrive through the signal; those that already exist are walked below, as
    // the signal will not announce them again.
    m_connections.emplace_back(document->sigView.connect([this](SDK::IView *view) { Watch(view); }));
    SDK::IStandartDocument *editorDocument = document->GetDocument();
    if (editorDocument && editorDocument->m_nValid == Base::IBase::Alive) {
        for (SDK::IView *view : editorDocument->GetViews())
            Watch(view);
    }
}

void CACManager::AddHandler(const ACHandlerPtr &handler)
{
    if (handler)
        m_handlers.push_back(handler);
}

void CACManager::RemoveHandler(const std::wstring &name)
{
    // Removes the first handler of that name only. One that throws when asked for its name is
    // passed over and stays registered.
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        std::wstring handlerName;
        try {
            handlerName = (*it)->GetName();
        } catch (...) {
            continue;
        }
        if (handlerName == name) {
            m_handlers.erase(it);
            return;
        }
    }
}

// One component that says yes is enough. A component that is not of the expected interface is
// ignored, and without a document the answer is no.
bool CACManager::InCommentOrString(const CTextPoint &pos)
{
    if (!m_pDocument)
        return false;
    for (const auto &component : m_pDocument->GetComponents(L"ICommentManager")) {
        if (auto *comments = dynamic_cast<ICommentManager *>(component.get()); comments && comments->IsInComment(pos))
            return true;
    }
    for (const auto &component : m_pDocument->GetComponents(L"IStringAreas")) {
        if (auto *strings = dynamic_cast<IStringAreas *>(component.get()); strings && strings->IsInString(pos))
            return true;
    }
    return false;
}

// typed is null for an explicit request; otherwise it points to the character just entered, and an
// empty result then mostly means that the character opens nothing. The order matters: trigger
// test, refresh of the parse, handlers, then the layer's own items. quiet holds back only the
// layer's own items; handlers are asked in comments and strings too.
ACItems CACManager::CollectItems(const CTextPoint &caret, const wchar_t *typed)
{
    if (!m_pDocument)
        return {};
    m_bHyphenWords = false;
    // A copy, so that a handler which adds or removes handlers while being called does not disturb
    // the loops.
    const std::vector<ACHandlerPtr> handlers = m_handlers;
    std::wstring before;
    std::wstring language;
    bool php = false;
    bool script = false;
    bool quiet = false;
    auto readPlace = [&]() {
        IGRLanguagePart *part = m_pDocument->GetLanguageAt(caret);
        language = part ? part->GetName() : std::wstring();
        php = language == L"PHP";
        script = language == L"JS" || language == L"TS";
        quiet = InCommentOrString(caret);
        // At most 200 characters of the caret's line are read: at column 250 the text starts at
        // column 50, at column 30 it starts at 0.
        if (boost::shared_ptr<IReader> reader = m_pDocument->GetReader())
            before = reader->GetText(CTextPoint(caret.x > 200 ? caret.x - 200 : 0, caret.y), caret);
    };
    // Where the caret is in HTML or a style sheet; the text before it may run over lines.
    auto markupPlace = [&]() { return MarkupPlaceAt(*m_pDocument, language, caret); };
    // Whether the typed character opens the layer's own list here.
    bool ownTrigger = false;
    if (typed) {
        bool trigger = false;
        // Every handler is asked, also after one said yes.
        for (const ACHandlerPtr &handler : handlers) {
            try {
                if (handler->IsTriggerChar(typed))
                    trigger = true;
            } catch (...) {
                // A throwing handler does not open a request.
            }
        }
        // The layer's own: "->" and "::" in PHP code, "." in JavaScript, "<" in HTML and
        // ":" in QSS selectors. Other keys cost nothing here, so typing stays free of
        // parsing.
        const wchar_t c = typed[0];
        // The character alone does not decide: a ">" in PHP may be a comparison, so the text
        // before the caret is checked as well.
        if (c == L'>' || c == L':' || c == L'.' || c == L'<') {
            readPlace();
            if (quiet)
                ownTrigger = false;
            else if (php)
                ownTrigger = (c == L'>' || c == L':') && CPhpCompletion::IsOwnTrigger(before);
            else if (script)
                ownTrigger = c == L'.' && CJsCompletion::IsOwnTrigger(before);
            else if ((c == L'<' && language == L"HTML") || (c == L':' && language == L"QSS"))
                ownTrigger = markupPlace().kind != SMarkupPlace::None;
        }
        // Ordinary letters leave here, before the refresh. OnChar takes the empty result as the
        // cue to refilter a list that is already open.
        if (!trigger && !ownTrigger)
            return {};
    }
    // Edits typed a moment ago are parsed first: the symbols at the caret are current.
    m_pDocument->Refresh(false);
    // Read again even if the trigger test did so, because the refresh may have changed the
    // language part and the comment and string areas at the caret.
    readPlace();
    // The layer adds its names and the libraries' items on an explicit request and where
    // the typed character opens its own list; a request only handlers opened ("<" or "/"
    // in a script, "." in PHP code) shows what the handlers give.
    if (typed && !ownTrigger)
        quiet = true;
    ACItems items;
    for (const ACHandlerPtr &handler : handlers) {
        // Each handler fills its own list, so whatever it gave before throwing can be dropped
        // without touching the items of the others.
        ACItems offered;
        try {
            if (!handler->FillItems(caret.x, caret.y))
                continue;
            if (typed)
                handler->GetItemsForChar(offered, caret, *typed);
            else
                handler->GetItems(offered, caret.x, caret.y);
        } catch (...) {
            // Skipped for this request, with what it gave so far.
            continue;
        }
        items.insert(items.end(), offered.begin(), offered.end());
    }
    // A plug-in whose language is written here completes it alone.
    if (!quiet && m_services.parser) {
        try {
            quiet = m_services.parser->sigLanguageQuery(language, caret);
        } catch (...) {
            // A throwing handler leaves the parser's own completions in.
        }
    }
    if (!quiet) {
        // The libraries' top-level names make no sense after a member access, so after "->" in PHP
        // or "." in a script they are left out and the language completion alone adds the members.
        // In markup the place decides what is offered, and the libraries are left out as well.
        const SMarkupPlace place = markupPlace();
            const bool member = php      ? AnalyzePhpAccess(before).kind != SPhpAccess::Names
                            : script ? AnalyzeJsAccess(before).kind != SJsAccess::Names
                                     : false;
        if (place.kind != SMarkupPlace::None) {
            if (m_services.web)
                AppendMarkupItems(*m_services.web, place, items);
            // Tells OpenList that "-" belongs to the word here, so that "background-c" is taken as
            // one word and not as "c".
            m_bHyphenWords = true;
        } else if (!member && m_services.libraries) {
            m_services.libraries->AppendItems(items);
        }
        try {
            if (php && m_services.php)
                m_services.php->AppendItems(*m_pDocument, caret, handlers, items);
            else if (script && m_services.js)
                m_services.js->AppendItems(*m_pDocument, caret, handlers, items);
        } catch (...) {
            // A member handler that threw: the rest stands.
        }
    }
    return DropDuplicates(items);
}

// Asks only the handlers that recognise the chosen item as theirs what can follow it. The layer
// adds nothing of its own here, so an item no handler claims gives an empty list.
ACItems CACManager::CollectItemsAfter(const ACItemPtr &chosen, const CTextPoint &caret)
{
    ACItems items;
    m_bHyphenWords = false;
    if (!chosen)
        return items;
    const std::vector<ACHandlerPtr> handlers = m_handlers;
    for (const ACHandlerPtr &handler : handlers) {
        ACItems offered;
        try {
            if (!handler->IsMyItem(chosen))
                continue;
            handler->GetItemsFor(offered, caret.x, caret.y, chosen);
        } catch (...) {
            continue;
        }
        items.insert(items.end(), offered.begin(), offered.end());
    }
    return DropDuplicates(items);
}

// The first of several equal items stays. Handler items are collected first, so they win over
// equal ones from the libraries or the language completions. Null items are dropped here, which
// lets the later steps use each item unchecked.
ACItems CACManager::DropDuplicates(const ACItems &items)
{
    // Equal items share their text in practice: each is compared with the kept items of
    // the same lower-case text only, so long lists stay fast.
    ACItems kept;
    kept.reserve(items.size());
    std::unordered_map<std::wstring, std::vector<size_t>> byText;
    for (const ACItemPtr &item : items) {
        if (!item)
            continue;
        std::vector<size_t> &same = byText[item->GetDescriptionRef()];
        bool duplicate = false;
        for (size_t index : same) {
            // A comparison that throws counts as not equal: a possible double is shown rather than
            // an item lost.
            try {
                if (kept[index]->IsEqual(item)) {
                    duplicate = true;
                    break;
                }
            } catch (...) {
            }
        }
        if (duplicate)
            continue;
        same.push_back(kept.size());
        kept.push_back(item);
    }
    return kept;
}

// Keeps the items whose description starts with the lower-cased word, ordered by description;
// equal descriptions keep their incoming order. An empty word keeps them all. The collected pairs
// point into the items, which must stay alive until the result is built.
ACItems CACManager::Filter(const ACItems &items, const std::wstring &word)
{
    const std::wstring lower = Lower(word);
    std::vector<std::pair<const std::wstring *, const ACItemPtr *>> matching;
    matching.reserve(items.size());
    for (const ACItemPtr &item : items) {
        const std::wstring &description = item->GetDescriptionRef();
        // "$" of a static property shown after "::" is not typed by the user.
        const size_t skip = !description.empty() && description[0] == L'$' && (lower.empty() || lower[0] != L'$') ? 1 : 0;
        // For "$name" and the typed "na" the comparison starts at 1 and matches; for the typed
        // "$na" it starts at 0 and matches too.
        if (description.compare(skip, lower.size(), lower) == 0 && description.size() >= skip + lower.size())
            matching.emplace_back(&description, &item);
    }
    std::stable_sort(matching.begin(), matching.end(),
                     [](const auto &a, const auto &b) { return *a.first < *b.first; });
    ACItems shown;
    shown.reserve(matching.size());
    for (const auto &entry : matching)
        shown.push_back(*entry.second);
    return shown;
}

// If any getter throws, the half-filled entry is thrown away and the description stands in as the
// text. The item still yields a row, which keeps the rows in step with m_shown.
Editor::CCompletionList::SEntry CACManager::EntryOf(const ACItemPtr &item)
{
    Editor::CCompletionList::SEntry entry;
    try {
        entry.icon = item->GetIcon();
        entry.text = QString::fromStdWString(item->GetText());
        entry.toolTip = QString::fromStdWString(item->GetToolTip());
        entry.group = QString::fromStdWString(item->GetGroup());
        entry.type = QString::fromStdWString(item->GetType());
    } catch (...) {
        entry = Editor::CCompletionList::SEntry();
        entry.text = QString::fromStdWString(item->GetDescriptionRef());
    }
    return entry;
}

void CACManager::Watch(SDK::IView *view)
{
    auto *standard = dynamic_cast<SDK::IStandartView *>(view);
    WatchEdit(standard ? standard->GetViewEdit() : nullptr);
}

void CACManager::WatchEdit(Editor::IViewEdit *edit)
{
    Editor::IWnd *wnd = edit ? edit->GetWnd() : nullptr;
    if (!wnd)
        return;
    // Connecting twice would handle each key twice. A first connection that is no longer connected
    // means the edit behind this address is gone, so a new edit at the same address is connected
    // afresh.
    auto known = m_views.find(edit);
    if (known != m_views.end() && !known->second.empty() && known->second.front().connected())
        return;
    std::vector<boost::signals2::scoped_connection> connections;
    connections.emplace_back(edit->sigCaretMoved.connect([this, edit]() {
        // While Choose inserts text the caret moves too; m_bBusy keeps those moves from filtering
        // again.
        if (m_pListEdit == edit && !m_bBusy)
            Refilter();
    }));
    connections.emplace_back(wnd->sigChar.connect([this, edit](char16_t unit) { OnChar(edit, wchar_t(unit)); }));
    connections.emplace_back(
        wnd->sigKeyDown.connect([this, edit](int key, int modifiers) { return OnKey(edit, key, modifiers); }));
    // Only the edit that owns the list may hide it, so a focus or size change in another view
    // leaves it alone.
    auto hide = [this, edit]() {
        if (m_pListEdit == edit)
            HideList();
    };
    connections.emplace_back(wnd->sigKillFocus.connect(hide));
    connections.emplace_back(wnd->sigSize.connect(hide));
    connections.emplace_back(wnd->sigLButtonDown.connect([hide](int, int, int) { hide(); }));
    connections.emplace_back(wnd->sigContextMenu.connect([hide](int, int) { hide(); }));
    m_views[edit] = std::move(connections);
}

void CACManager::OnChar(Editor::IViewEdit *edit, wchar_t c)
{
    if (m_bBusy || !edit || edit->m_nValid != Base::IBase::Alive)
        return;
    // Handlers take the character as a string, hence the closing zero.
    const wchar_t typed[2] = {c, 0};
    ACItems items;
    try {
        items = CollectItems(CaretOf(edit), typed);
    } catch (const Base::CException &) {
        items.clear();
    }
    if (!items.empty())
        OpenList(edit, items);
    else if (m_pListEdit == edit)
        Refilter();
}

bool CACManager::ShowList(Editor::IViewEdit *edit)
{
    if (!edit || edit->m_nValid != Base::IBase::Alive)
        return false;
    // An edit that has not been watched so far is connected first; otherwise its keys would not
    // reach the list.
    WatchEdit(edit);
    ACItems items;
    try {
        items = CollectItems(CaretOf(edit), nullptr);
    } catch (const Base::CException &) {
        items.clear();
    }
    return OpenList(edit, items);
}

// Stores the unfiltered items and the word's start, which Refilter measures against from then on.
// The result can be false even with items, when none of them matches the word already typed.
bool CACManager::OpenList(Editor::IViewEdit *edit, const ACItems &items)
{
    if (items.empty()) {
        HideList();
        return false;
    }
    const CTextPoint caret = CaretOf(edit);
    m_all = items;
    m_pListEdit = edit;
    m_wordStart = WordStartBefore(LineBefore(edit, caret), caret, true, m_bHyphenWords);
    Refilter();
    return IsListVisible();
}

// Filters m_all anew each time instead of narrowing m_shown, so deleting a character brings items
// back. Whenever the edit is gone, the word was left or nothing matches, the list is hidden and
// its state cleared.
void CACManager::Refilter()
{
    Editor::IViewEdit *edit = m_pListEdit;
    if (!edit)
        return;
    auto known = m_views.find(edit);
    const bool watched = known != m_views.end() && !known->second.empty() && known->second.front().connected();
    if (edit->m_nValid != Base::IBase::Alive || (!watched && known != m_views.end())) {
        HideList();
        return;
    }
    const CTextPoint caret = CaretOf(edit);
    const std::wstring line = LineBefore(edit, caret);
    const CTextPoint start = WordStartBefore(line, caret, true, m_bHyphenWords);
    // The caret left the word: another line, before its start, or a character that is
    // no part of a word typed after it.
    if (caret.y != m_wordStart.y || start.x != m_wordStart.x) {
        HideList();
        return;
    }
    // With the word starting at column 4 and the caret at 7, three characters are taken. QString
    // counts in UTF-16 units, whereas the width of wchar_t depends on the platform.
    const std::wstring word = QString::fromStdWString(line).mid(start.x, caret.x - start.x).toStdWString();
    m_shown = Filter(m_all, word);
    if (m_shown.empty()) {
        HideList();
        return;
    }
    if (!m_pList) {
        m_pList = std::make_unique<Editor::CCompletionList>();
        m_pList->onChosen = [this](int row) { Choose(row); };
    }
    // Entries go in the same order as m_shown, because the row the list reports back is used as an
    // index into it.
    std::vector<Editor::CCompletionList::SEntry> entries;
    entries.reserve(m_shown.size());
    for (const ACItemPtr &item : m_shown)
        entries.push_back(EntryOf(item));
    m_pList->SetEntries(entries);
    QWidget *widget = edit->GetWnd() ? edit->GetWnd()->GetWidget() : nullptr;
    if (!widget) {
        HideList();
        return;
    }
    // Anchored at the word's start and not at the caret, so the list does not wander while typing.
    // With the character's top at 40 and a line height of 16 it opens at 56, just below the line,
    // converted to screen coordinates.
    const QRect at = edit->GetCharRect(m_wordStart);
    const int lineHeight = edit->GetLineHeight();
    m_pList->ShowAt(widget->mapToGlobal(QPoint(at.left(), at.top() + lineHeight)), lineHeight);
}

bool CACManager::IsListVisible()
{
    return m_pList && m_pList->isVisible();
}

// Also forgets the edit and both item lists, so copy whatever is still needed before calling it.
void CACManager::HideList()
{
    if (m_pList)
        m_pList->HideAll();
    m_pListEdit = nullptr;
    m_shown.clear();
    m_all.clear();
}

// Returns 1 for a key the list used and 0 for the rest, including every key while the list is
// hidden or belongs to another edit.
int CACManager::OnKey(Editor::IViewEdit *edit, int key, int modifiers)
{
    if (!IsListVisible() || edit != m_pListEdit)
        return 0;
    const bool plain = (modifiers & ~Editor::IWnd::Shift) == 0;
    switch (key) {
    case Qt::Key_Up:
        m_pList->MoveSelection(-1);
        return 1;
    case Qt::Key_Down:
        m_pList->MoveSelection(1);
        return 1;
    case Qt::Key_PageUp:
        m_pList->MoveSelection(-m_pList->PageSize());
        return 1;
    case Qt::Key_PageDown:
        m_pList->MoveSelection(m_pList->PageSize());
        return 1;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        // Shift is ignored, so Shift+Enter still chooses; with another modifier, such as
        // Ctrl+Enter, the key is not used.
        if (!plain)
            return 0;
        Choose(m_pList->Selected());
        return 1;
    case Qt::Key_Escape:
        HideList();
        return 1;
    default:
        return 0;
    }
}

void CACManager::Choose(int row)
{
    Editor::IViewEdit *edit = m_pListEdit;
    if (!edit || row < 0 || size_t(row) >= m_shown.size())
        return;
    // The item is held by its own pointer and the edit by a local, since HideList clears m_shown
    // and m_pListEdit before either is used.
    const ACItemPtr item = m_shown[size_t(row)];
    HideList();
    // Stays set through the insertion, so that OnChar and the caret signal do not open or refilter
    // a list over half-done text. The catch below takes everything, so the reset is reached after
    // a throw as well.
    m_bBusy = true;
    try {
        if (auto *own = dynamic_cast<CACTextItem *>(item.get()))
            own->CompleteIn(edit);
        else
            item->Complete();
    } catch (...) {
        // A failing item leaves the text as it was (its undo group closed itself).
    }
    m_bBusy = false;
    if (edit->m_nValid != Base::IBase::Alive)
        return;
    // Collected after the insertion, because the caret now stands behind the new text and the
    // follow-up items depend on that place.
    ACItems follow;
    try {
        follow = CollectItemsAfter(item, CaretOf(edit));
    } catch (...) {
        follow.clear();
    }
    if (!follow.empty())
        OpenList(edit, follow);
}

} // namespace SyntaxParser
} // namespace TE
