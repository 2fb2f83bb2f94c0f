/*
 * Keeps the list of collapsible blocks for a document and derives from it which lines the view
 * shows. Handlers find the blocks in the parsed document; edits shift or drop them until a later
 * parse triggers a new search. After a change of blocks or collapsed states, UpdateVisibility
 * rebuilds the line tables and SyncFolds brings the editor's own folds into line, while
 * sigBlockChanged tells listeners. The list must stay sorted by block start, since the lookups use
 * binary search and the table building relies on outer blocks coming first.
 */
#include "App/View/CodeColapsing/CodeColapsingManager.h"

#include "App/View/CodeColapsing/CCViewItems.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IEditor.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/IGRStructure.h"
#include "Interface/IViewEdit.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <iterator>

using TE::CTextPoint;
using TE::Editor::SBlockRange;
using TE::Editor::SCollapsingBlock;

namespace {

// The manager does not own the view. Methods that need it test it with this and otherwise fall
// back to the document or do nothing.
bool Alive(const TE::Base::IBase *object)
{
    return object && object->m_nValid == TE::Base::IBase::Alive;
}

// Compares starts only, so blocks with the same start count as equal and keep the order in which
// the handlers gave them.
bool StartLess(const SCollapsingBlock &a, const SCollapsingBlock &b)
{
    return a.m_start < b.m_start;
}

// The blocks whose start is exactly pos.
std::pair<std::vector<SCollapsingBlock>::iterator, std::vector<SCollapsingBlock>::iterator>
StartingAt(std::vector<SCollapsingBlock> &blocks, const CTextPoint &pos)
{
    // Binary search, valid only while the list is sorted by start. The iterators die with any
    // change to the length of the list.
    SCollapsingBlock key;
    key.m_start = pos;
    return std::equal_range(blocks.begin(), blocks.end(), key, StartLess);
}

bool IsBlank(const std::wstring &text)
{
    // An empty text counts as blank, which lets SyncFolds fold the last line of a block that ends
    // exactly at the line's end.
    return std::all_of(text.begin(), text.end(), [](wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\r'; });
}

} // namespace

CCodeColapsingManager::CCodeColapsingManager(TE::SDK::IDocument *document)
    : m_pDocument(document)
    , m_pStdDocument(dynamic_cast<TE::SDK::IStandartDocument *>(document))
    , m_pApp(TE::SDK::GetApplication())
{
    try {
        auto editor = m_pApp ? m_pApp->GetComponentAs<TE::Editor::IEditor>(L"IEditor") : nullptr;
        if (TE::Editor::IEditorSettings *settings = editor ? editor->GetSettings() : nullptr) {
            m_nEnabled = settings->IsCodeCollapsing();
            m_settingChanged = settings->sigCodeCollapsingChanged.connect([this](int enabled) {
                m_nEnabled = enabled;
                if (!enabled)
                    ExpandAll();
                if (Alive(m_pEdit))
                    m_pEdit->GetScreenItems()->Refresh();
            });
        }
    } catch (const TE::Base::CException &) {
        // Without an editor nothing is collapsed.
    }
    // The order matters for blocks with the same start: FindAll keeps those of an earlier handler
    // in front.
    m_handlers.emplace_back(new CCCBracketMngr(m_pStdDocument));
    m_handlers.emplace_back(new CCSSCCHandler(m_pStdDocument));
    m_handlers.emplace_back(new CSCSSCCHandler(m_pStdDocument));
    m_handlers.emplace_back(new CLESSCCHandler(m_pStdDocument));
    m_handlers.emplace_back(new CJSCCHandler(m_pStdDocument));
    m_handlers.emplace_back(new CJSonCCHandler(m_pStdDocument));
    m_handlers.emplace_back(new CTSCCHandler(m_pStdDocument));
    m_handlers.emplace_back(new CCCHTMLTagMngr(m_pStdDocument));

    // The tooltip manager shares ownership, so the handler can outlive this object; the destructor
    // cuts its pointer back with Forget.
    m_tooltip = boost::make_shared<CCCToolTipHandler>(this, m_pApp);
    try {
        TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        if (TE::SDK::IToolTipManager *tooltips = frame ? frame->GetToolTipManager() : nullptr) {
            tooltips->AddHandler(m_tooltip, false);
            m_bTooltipAdded = true;
        }
    } catch (const TE::Base::CException &) {
        // Without a tooltip manager there is no block tooltip.
    }
}

CCodeColapsingManager::~CCodeColapsingManager()
{
    // The slots capture this, so the connections go before anything else is taken down.
    m_settingChanged.disconnect();
    m_connections.clear();
    m_parsedConnections.clear();
    m_tooltip->Forget();
    if (m_bTooltipAdded && m_tooltip->m_nValid == TE::Base::IBase::Alive) {
        try {
            TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
            if (TE::SDK::IToolTipManager *tooltips = frame ? frame->GetToolTipManager() : nullptr)
                tooltips->RemoveHandler(m_tooltip);
        } catch (const std::exception &) {
            // The tooltip manager went first; the handler knows no manager any more.
        }
    }
}

TE::Editor::IDocBuffer *CCodeColapsingManager::Buffer()
{
    // A live view's buffer wins over the document's. The result is null when there is neither a
    // view nor a standard document, and callers have to check for it.
    if (Alive(m_pEdit))
        return m_pEdit->GetDocBuffer();
    return m_pStdDocument ? m_pStdDocument->GetBuffer() : nullptr;
}

int CCodeColapsingManager::LineCount()
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    return buffer ? buffer->GetLinesCount() : 0;
}

std::wstring CCodeColapsingManager::GetText(const CTextPoint &from, const CTextPoint &to)
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    if (!buffer || buffer->GetLinesCount() <= 0)
        return std::wstring();
    // Bounds outside the text are clamped, and a reversed range gives an empty string. Lines are
    // joined by a single line feed, which is what the tooltip counts.
    const CTextPoint a = buffer->ClampPos(from);
    const CTextPoint b = buffer->ClampPos(to);
    return b < a ? std::wstring() : buffer->GetText(a, b, L"\n");
}

void CCodeColapsingManager::Recount()
{
    // The count is stored and not computed on demand, so code that alters m_nCollapsed has to call
    // this before DropBlocks or OnTextRemoving compare against it.
    m_nCollapsedCount = int(std::count_if(m_blocks.begin(), m_blocks.end(), [](const SCollapsingBlock &block) {
        return block.m_nCollapsed != 0;
    }));
}

int CCodeColapsingManager::FindBlock(int column, int line, SCollapsingBlock &block)
{
    const CTextPoint pos(column, line);
    const auto range = StartingAt(m_blocks, pos);
    // Several blocks can share a start, and the first of them may be open, so the whole range is
    // searched for a collapsed one.
    for (auto it = range.first; it != range.second; ++it) {
        if (it->m_shownStart == pos && it->m_nCollapsed) {
            block = *it;
            return 1;
        }
    }
    return 0;
}

int CCodeColapsingManager::IsPosShown(int column, int line)
{
    // Before the first search or collapse there is nothing to hide, and lines beyond the table
    // count as shown.
    if (!m_nActive)
        return 1;
    if (line < 0 || line >= int(m_aVisibility.size()))
        return 1;
    const int state = m_aVisibility[size_t(line)];
    if (state == 0)
        return 0;
    if (state == 1)
        return 1;
    for (const SCollapsingBlock &block : m_blocks) {
        if (!block.m_nCollapsed)
            continue;
        if ((line == block.m_end.y && column < block.m_end.x)
            || (line == block.m_shownStart.y && column >= block.m_shownStart.x))
            return 0;
    }
    return 1;
}

int CCodeColapsingManager::FindBlockContaining(int column, int line, SCollapsingBlock &block)
{
    // Both bounds belong to the block. The list is ordered by start, so a collapsed block that
    // starts earlier is found before one nested in it.
    for (const SCollapsingBlock &candidate : m_blocks) {
        if (!candidate.m_nCollapsed || candidate.m_shownStart.y > line || line > candidate.m_shownEnd.y)
            continue;
        if (line == candidate.m_shownStart.y && column < candidate.m_shownStart.x)
            return 0;
        if (line == candidate.m_shownEnd.y && column > candidate.m_shownEnd.x)
            return 0;
        block = candidate;
        return 1;
    }
    return 0;
}

int CCodeColapsingManager::FindInnermostBlock(int column, int line)
{
    const CTextPoint pos(column, line);
    int found = -1;
    for (int i = 0; i < int(m_blocks.size()); ++i) {
        const SCollapsingBlock &block = m_blocks[size_t(i)];
        if (!block.IsMultiLine() || pos < block.m_start || block.m_end < pos)
            continue;
        if (found < 0)
            found = i;
        else {
            const SCollapsingBlock &candidate = m_blocks[size_t(found)];
            if (!(block.m_start < candidate.m_start) && !(candidate.m_end < block.m_end))
                found = i;
        }
    }
    return found;
}

int CCodeColapsingManager::DocLineOfViewLine(int viewLine)
{
    if (!Alive(m_pEdit))
        return viewLine;
    TE::Editor::IViewLines *lines = m_pEdit->GetViewLines();
    const int count = lines->GetCount();
    if (count <= 0)
        return 0;
    const auto line = lines->GetLine(std::clamp(viewLine, 0, count - 1));
    return line ? line->m_docStart.y : 0;
}

SCollapsingBlock CCodeColapsingManager::GetBlockAtViewLine(int viewLine)
{
    const int line = DocLineOfViewLine(viewLine);
    SCollapsingBlock key;
    // Column 0 sorts before any block on the line, so the scan begins with the line's first block
    // and takes the first one that spans lines.
    key.m_start = CTextPoint(0, line);
    for (auto it = std::lower_bound(m_blocks.begin(), m_blocks.end(), key, StartLess);
         it != m_blocks.end() && it->m_start.y == line; ++it) {
        if (it->IsMultiLine())
            return *it;
    }
    SCollapsingBlock none;
    // The set mark is the sign for "no block" that the margin's Paint tests.
    none.m_nMark = 1;
    none.m_nValid = 1;
    return none;
}

std::wstring CCodeColapsingManager::GetBlockText(const CTextPoint &pos)
{
    SCollapsingBlock block;
    return FindBlock(pos.x, pos.y, block) ? block.m_sPlaceholder : std::wstring();
}

void CCodeColapsingManager::Attach(TE::Editor::IViewEdit *edit)
{
    // Slots for the former view go first. The recorded folds belonged to that view, so they are
    // forgotten and UpdateVisibility lays them anew in the next one; the blocks themselves stay.
    m_connections.clear();
    m_parsedConnections.clear();
    m_folds.clear();
    m_pEdit = edit;
    m_nTextConnected = 0;
    m_bUpdatePending = false;
    if (!edit) {
        m_nAttached = 0;
        return;
    }
    try {
        if (TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer()) {
            m_connections.emplace_back(buffer->sigReset.connect([this] {
                // The whole text was replaced: nothing known still holds.
                DropBlocks();
                m_folds.clear();
                UpdateVisibility();
                m_nFindNeeded = 1;
            }));
            // Carries out the update that OnTextRemoving put off, now that the buffer has its new
            // lines.
            m_connections.emplace_back(buffer->sigTextChanged.connect([this] {
                if (m_bUpdatePending) {
                    m_bUpdatePending = false;
                    UpdateVisibility();
                }
            }));
            // Set only after both connections exist: if connecting throws, OnTextRemoving updates
            // at once and does not wait for a signal.
            m_nTextConnected = 1;
        }
        // Attaching the same view twice in a row must not give it a second margin.
        if (m_pItemEdit != edit) {
            m_pItemEdit = edit;
            edit->GetScreenItems()->AddItem(new CccViewItem(this, edit), TE::Editor::IScreenItems::Collapsing);
        }
        ConnectParser();
        UpdateVisibility();
    } catch (const std::exception &) {
        // Collapsing then works without the buffer's and the parser's signals.
    }
    m_nAttached = 1;
}

void CCodeColapsingManager::ConnectParser()
{
    if (!m_pApp || !m_pStdDocument)
        return;
    auto parser = m_pApp->GetComponentAs<TE::SyntaxParser::IParserComponent>(L"IParserComponent");
    TE::SyntaxParser::IGRDocManager *manager = parser ? parser->GetDocManager() : nullptr;
    if (!manager)
        return;
    try {
        if (auto parsed = manager->GetDocument(m_pStdDocument))
            ConnectParsedDocument(parsed);
    } catch (const TE::Base::CException &) {
        // Not parsed yet: the creation signal below connects later.
    }
    m_connections.emplace_back(
        manager->sigDocumentCreated.connect([this](const TE::SyntaxParser::GRDocumentPtr &parsed) {
            // The signal comes from the parser's document manager, so documents other than this
            // one are filtered out.
            if (parsed && parsed->GetDocument() == m_pStdDocument)
                ConnectParsedDocument(parsed);
        }));
}

void CCodeColapsingManager::ConnectParsedDocument(const boost::shared_ptr<TE::SyntaxParser::IGRDocument> &parsed)
{
    // Dropping the old connections first leaves one parsed document as the source of signals, even
    // when it is created anew.
    m_parsedConnections.clear();
    m_parsedConnections.emplace_back(parsed->sigParsed.connect([this](TE::SyntaxParser::IGRDocument *) {
        AfterParse();
    }));
    m_parsedConnections.emplace_back(parsed->sigReset.connect([this](TE::SyntaxParser::IGRDocument *) {
        DropBlocks();
        UpdateVisibility();
        m_nFindNeeded = 1;
        if (Alive(m_pEdit))
            m_pEdit->GetScreenItems()->Refresh();
    }));
    // The document may have been parsed already, so its blocks are taken now. The flag has to be
    // set after the call, because AfterParse clears it, and it makes the next parse search again.
    AfterParse();
    m_nFindNeeded = 1;
}

void CCodeColapsingManager::DropBlocks()
{
    // Read before the count is reset, so listeners hear of the drop only if something was
    // collapsed. The line tables are left alone; both callers rebuild them next.
    const bool hadCollapsed = m_nCollapsedCount > 0;
    m_blocks.clear();
    m_nCollapsedCount = 0;
    if (hadCollapsed)
        FireChanged(nullptr);
}

void CCodeColapsingManager::RestoreCollapsed(const std::vector<SCollapsingBlock> &collapsed)
{
    for (const SCollapsingBlock &old : collapsed) {
        const auto range = StartingAt(m_blocks, old.m_start);
        for (auto it = range.first; it != range.second; ++it) {
            // Start and end must both match. Edits shift the stored bounds, so an untouched block
            // is recognised at its new place, while one whose range differs in the new search
            // comes back open.
            if (it->m_end == old.m_end) {
                it->m_nCollapsed = old.m_nCollapsed;
                break;
            }
        }
    }
}

void CCodeColapsingManager::FindAll(TE::SyntaxParser::IGRDocument &parsed,
                                    const std::vector<TE::SyntaxParser::CGRArea> &areas,
                                    ICollapsingText &text)
{
    // Each finder gives its blocks mostly in text order; merged, they stand as one
    // stable sort of all of them would put them. The blocks are large: each is moved
    // once at most.
    std::vector<SCollapsingBlock> found;
    for (const auto &handler : m_handlers) {
        std::vector<SCollapsingBlock> own;
        handler->FindBlocksIn(parsed, areas, text, own);
        if (own.empty())
            continue;
        // The merge below needs sorted input; the check spares the usual case a sort.
        if (!std::is_sorted(own.begin(), own.end(), StartLess))
            std::stable_sort(own.begin(), own.end(), StartLess);
        if (found.empty()) {
            found.swap(own);
            continue;
        }
        std::vector<SCollapsingBlock> merged;
        merged.reserve(found.size() + own.size());
        // On equal starts std::merge takes from the first range, so blocks of earlier handlers
        // stay ahead.
        std::merge(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()),
                   std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()),
                   std::back_inserter(merged), StartLess);
        found.swap(merged);
    }
    m_blocks.swap(found);
}

void CCodeColapsingManager::SearchBlocks()
{
    // Copies are taken before the list is cleared, as they are all that remembers the collapsed
    // states. Without a parsed document the list stays empty and those states are gone.
    std::vector<SCollapsingBlock> collapsed;
    for (const SCollapsingBlock &block : m_blocks) {
        if (block.m_nCollapsed)
            collapsed.push_back(block);
    }
    m_blocks.clear();
    TE::Editor::IDocBuffer *buffer = Buffer();
    auto parsed = buffer ? CCodeCollapsingHandler::ParsedDocument(m_pStdDocument) : nullptr;
    if (parsed) {
        // The areas are read once for all finders.
        const std::vector<TE::SyntaxParser::CGRArea> areas = parsed->GetAreas();
        CParsedCollapsingText text(*parsed);
        FindAll(*parsed, areas, text);
    }
    RestoreCollapsed(collapsed);
}

// Does the search on a document and text given by the caller, and unlike SearchBlocks also brings
// the count and the line tables up to date and marks the search as done.
void CCodeColapsingManager::SearchIn(TE::SyntaxParser::IGRDocument &parsed, ICollapsingText &text)
{
    std::vector<SCollapsingBlock> collapsed;
    for (const SCollapsingBlock &block : m_blocks) {
        if (block.m_nCollapsed)
            collapsed.push_back(block);
    }
    m_blocks.clear();
    const std::vector<TE::SyntaxParser::CGRArea> areas = parsed.GetAreas();
    FindAll(parsed, areas, text);
    RestoreCollapsed(collapsed);
    Recount();
    m_nActive = 1;
    m_nFindNeeded = 0;
    UpdateVisibility();
}

void CCodeColapsingManager::Refresh()
{
    SearchBlocks();
    Recount();
    if (Alive(m_pEdit)) {
        // At least 1, because the next line divides by it: a text area 600 high with lines of 18
        // gives 33 lines to a page.
        m_nLineHeight = std::max(1, m_pEdit->GetFontMetrics()->GetLineHeight());
        m_nPageLines = m_pEdit->GetScreenItems()->GetTextArea().height() / m_nLineHeight;
    }
    m_nActive = 1;
    UpdateVisibility();
}

void CCodeColapsingManager::AfterParse()
{
    // A parse leads to a search only if an edit, a reset or a new connection asked for one;
    // otherwise the shifted blocks remain in use.
    if (m_nFindNeeded)
        Refresh();
    if (!m_pending.empty() && m_blocks.empty()) {
        // Blocks handed over before the parser knew the text wait for a parse that
        // finds blocks.
        m_nFindNeeded = 1;
        return;
    }
    if (m_pending.empty()) {
        if (Alive(m_pEdit))
            m_pEdit->GetScreenItems()->Refresh();
    } else {
        // The list is passed by value, so m_pending keeps its contents until it is cleared below.
        SetCollapsedBlocks(m_pending);
        if (Alive(m_pEdit)) {
            m_pEdit->GetScreenItems()->Refresh();
            TE::Editor::IScroller *scroller = m_pEdit->GetPositioning()->GetScroller();
            scroller->EnsureVisible(TE::Editor::IScroller::ModeSelection);
        }
    }
    m_pending.clear();
    m_nFindNeeded = 0;
}

void CCodeColapsingManager::UpdateScrollBars()
{
    if (Alive(m_pEdit))
        m_pEdit->GetPositioning()->GetScroller()->UpdateScrollBars();
}

void CCodeColapsingManager::FireChanged(const SCollapsingBlock *block)
{
    // A null block tells listeners that the change is not tied to a single block.
    sigBlockChanged(block);
}

void CCodeColapsingManager::ShowCaretOf(const SCollapsingBlock &block)
{
    // The line tables must already reflect the collapse, since the test below reads them;
    // SetCollapsed therefore calls this after UpdateVisibility.
    if (!Alive(m_pEdit) || !block.m_nCollapsed)
        return;
    TE::Editor::ICaret *caret = m_pEdit->GetPositioning()->GetCaret();
    const CTextPoint anchor = caret->GetDocAnchor();
    const CTextPoint at = caret->GetDocCaret();
    // The editor hides whole lines: a caret on a folded line would be out of sight.
    auto hidden = [this](const CTextPoint &pos) {
        return !IsPosShown(pos.x, pos.y) || !m_pEdit->IsLineShown(pos.y);
    };
    // One hidden end of the selection is enough to move the caret to the block's start, where the
    // placeholder stands.
    if (hidden(anchor) || hidden(at))
        caret->SetDocCaret(block.m_start);
}

void CCodeColapsingManager::SetCollapsed(int index, int collapsed)
{
    if (index < 0 || index >= int(m_blocks.size()))
        return;
    m_blocks[size_t(index)].m_nCollapsed = collapsed ? 1 : 0;
    Recount();
    m_nActive = 1;
    UpdateVisibility();
    // Listeners get a copy, which stays valid even if the list changes while they run.
    const SCollapsingBlock block = m_blocks[size_t(index)];
    ShowCaretOf(block);
    FireChanged(&block);
    UpdateScrollBars();
}

void CCodeColapsingManager::ToggleBlockAtY(int y)
{
    int line = 0;
    if (Alive(m_pEdit)) {
        m_nLineHeight = std::max(1, m_pEdit->GetFontMetrics()->GetLineHeight());
        // Widget pixels become text pixels first, so scrolling is accounted for: a text y of 95
        // with lines of 18 is row 5, which is then mapped to its document line.
        const int textY = m_pEdit->GetPositioning()->GetScroller()->WidgetToText(QPoint(0, y)).y();
        line = DocLineOfViewLine(std::max(0, textY) / m_nLineHeight);
    } else {
        line = std::max(0, y) / m_nLineHeight;
    }
    int index = -1;
    for (int i = 0; i < int(m_blocks.size()); ++i) {
        // Picks the line's first block that spans lines, the same choice as GetBlockAtViewLine, so
        // a click acts on the block whose box is drawn.
        if (m_blocks[size_t(i)].m_start.y == line && m_blocks[size_t(i)].IsMultiLine()) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    SCollapsingBlock &block = m_blocks[size_t(index)];
    if (!block.m_nCollapsed) {
        // A collapsed block starting on this block's last line would hide it: open it.
        for (size_t j = size_t(index) + 1; j < m_blocks.size() && m_blocks[j].m_start.y <= block.m_end.y; ++j) {
            if (m_blocks[j].m_nCollapsed && m_blocks[j].m_start.y == block.m_end.y) {
                m_blocks[j].m_nCollapsed = 0;
                Recount();
                UpdateVisibility();
                FireChanged(&m_blocks[j]);
            }
        }
    }
    // Edits move a block's bounds but leave m_sText as it was, so the text is read again at each
    // toggle.
    m_blocks[size_t(index)].m_sText = GetText(m_blocks[size_t(index)].m_start, m_blocks[size_t(index)].m_end);
    SetCollapsed(index, m_blocks[size_t(index)].m_nCollapsed ? 0 : 1);
}

int CCodeColapsingManager::ExpandAt(const CTextPoint &pos)
{
    const SCollapsingBlock *first = nullptr;
    size_t firstIndex = 0;
    for (size_t i = 0; i < m_blocks.size() && !(pos < m_blocks[i].m_start); ++i) {
        SCollapsingBlock &block = m_blocks[i];
        // Opens the whole chain of collapsed blocks around the position, since one left closed
        // would still hide it. A position exactly on a block's start or end does not open it.
        if (block.m_nCollapsed && block.IsMultiLine() && block.m_start < pos && pos < block.m_end) {
            block.m_nCollapsed = 0;
            if (!first) {
                first = &block;
                firstIndex = i;
            }
        }
    }
    if (!first)
        return 0;
    Recount();
    UpdateVisibility();
    m_nActive = 1;
    // Listeners are told once, with the block that starts first.
    const SCollapsingBlock block = m_blocks[firstIndex];
    FireChanged(&block);
    UpdateScrollBars();
    return 1;
}

void CCodeColapsingManager::OnTextInserted(const CTextPoint &start, const CTextPoint &end, const std::wstring &text)
{
    const int d = end.y - start.y;
    const int c = end.x - start.x;
    for (SCollapsingBlock &block : m_blocks) {
        if (block.m_start.y > start.y && d != 0) {
            block.m_start.y += d;
            block.m_shownStart.y += d;
        }
        if (block.m_end.y > start.y && d != 0) {
            block.m_end.y += d;
            block.m_shownEnd.y += d;
        }
        // Text inserted exactly at a block's start pushes the block along, while text at its end
        // leaves the end in place, so a block does not grow at its edges. Bounds moved by the
        // tests above now lie below start.y and are not moved twice.
        if (block.m_start.y == start.y && block.m_start.x >= start.x) {
            block.m_start.y += d;
            block.m_shownStart.y += d;
            block.m_start.x = std::max(0, block.m_start.x + c);
            block.m_shownStart.x = std::max(0, block.m_shownStart.x + c);
        }
        if (block.m_end.y == start.y && block.m_end.x > start.x) {
            block.m_end.y += d;
            block.m_shownEnd.y += d;
            block.m_end.x = std::max(0, block.m_end.x + c);
            block.m_shownEnd.x = std::max(0, block.m_shownEnd.x + c);
        }
    }
    // The editor's folds moved with their lines.
    for (SFold &fold : m_folds) {
        // An insertion above a fold moves it whole; one on its header or inside it only pushes its
        // last line down.
        if (fold.nHeader > start.y) {
            fold.nHeader += d;
            fold.nLast += d;
        } else if (fold.nLast >= start.y) {
            fold.nLast += d;
        }
    }
    const std::wstring inserted = text.empty() ? GetText(start, end) : text;
    for (const auto &handler : m_handlers) {
        // A trigger only asks for a new search; AfterParse runs it once the parser has caught up.
        if (handler->IsInsertTrigger(inserted)) {
            m_nFindNeeded = 1;
            break;
        }
    }
    // Text typed within a line moves no line: the line states stay as they are.
    if (d != 0 || int(m_aVisibility.size()) != LineCount())
        UpdateVisibility();
}

void CCodeColapsingManager::OnTextRemoving(const CTextPoint &start, const CTextPoint &end)
{
    // The text has to be read now, while the buffer still holds it; the removal triggers below
    // need it.
    const std::wstring removed = GetText(start, end);
    const int d = std::abs(end.y - start.y);
    const int c = start.x - end.x;
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        SCollapsingBlock &block = m_blocks[i];
        block.m_nMark = 0;
        // Blocks that lie in the removed range or have a bound cut by it are marked for dropping;
        // a removal strictly inside a block keeps it. Dropped blocks return only through a later
        // search.
        if (!(block.m_start < start) && !(end < block.m_end))
            block.m_nMark = 1;
        else if (!(block.m_start < start) && block.m_start < end)
            block.m_nMark = 1;
        else if (start < block.m_end && !(end < block.m_end))
            block.m_nMark = 1;
        else if (!(block.m_shownStart < start) && block.m_shownStart < end)
            block.m_nMark = 1;
        else if (block.m_nCollapsed && !(start < block.m_end) && block.m_end.y == start.y) {
            // The next block would join this one's last line: it opens.
            for (size_t j = i + 1; j < m_blocks.size(); ++j) {
                if (m_blocks[j].m_nCollapsed && !(m_blocks[j].m_start < end) && m_blocks[j].m_start.y == end.y) {
                    m_blocks[j].m_nCollapsed = 0;
                    break;
                }
            }
        }
        if (block.m_nMark)
            continue;
        // A bound at or after the removed text moves with what follows it, its shown
        // bound along when on the same line.
        auto shift = [&](CTextPoint &bound, CTextPoint &shown) {
            if (bound < end)
                return;
            if (bound.y == end.y) {
                bound.x += c;
                if (shown.y == bound.y)
                    shown.x += c;
            }
            bound.y -= d;
            shown.y -= d;
        };
        shift(block.m_start, block.m_shownStart);
        shift(block.m_end, block.m_shownEnd);
    }
    const size_t before = m_blocks.size();
    // remove_if keeps the order of the remaining blocks, so the list stays sorted.
    m_blocks.erase(std::remove_if(m_blocks.begin(), m_blocks.end(),
                                  [](const SCollapsingBlock &block) { return block.m_nMark != 0; }),
                   m_blocks.end());
    // Still the count from before the removal, as Recount has not run yet; it shows below whether
    // a collapsed block was opened or dropped.
    const int collapsedBefore = m_nCollapsedCount;
    Recount();
    // Folds whose lines the removal touches are taken down and laid out again.
    for (SFold &fold : m_folds) {
        if (fold.nHeader > end.y) {
            fold.nHeader -= d;
            fold.nLast -= d;
        } else if (fold.nLast >= start.y) {
            fold.nLast = std::max(fold.nHeader, fold.nLast - d);
            // The cleared text no longer matches the placeholder of a wanted fold, so SyncFolds
            // does not take this one as already laid.
            fold.sText.clear();
            m_bFoldsStale = true;
        }
    }
    for (const auto &handler : m_handlers) {
        if (handler->IsRemoveTrigger(removed)) {
            m_nFindNeeded = 1;
            break;
        }
    }
    const bool changed = before != m_blocks.size() || collapsedBefore != m_nCollapsedCount;
    // The removal comes before the text goes: the line states and the folds follow once
    // the buffer has the lines to come.
    if (d != 0 || changed) {
        // The tables are sized by the buffer's line count, which is still the old one here.
        // Without the buffer's signal no later moment is known, so the update runs at once.
        if (m_nTextConnected)
            m_bUpdatePending = true;
        else
            UpdateVisibility();
    }
    if (changed)
        FireChanged(nullptr);
}

void CCodeColapsingManager::SetCollapsedBlocks(std::vector<SBlockRange> blocks)
{
    for (const SBlockRange &range : blocks) {
        // Only the start of a range is looked up; its end is ignored, and a range that fits no
        // block is skipped. Blocks already collapsed stay so.
        const auto found = StartingAt(m_blocks, CTextPoint(range.nStartX, range.nStartY));
        for (auto it = found.first; it != found.second; ++it) {
            it->m_nCollapsed = 1;
            const SCollapsingBlock block = *it;
            Recount();
            m_nActive = 1;
            UpdateVisibility();
            FireChanged(&block);
        }
    }
    Recount();
    m_nActive = 1;
    UpdateVisibility();
}

void CCodeColapsingManager::SetPendingBlocks(std::vector<SBlockRange> blocks)
{
    m_pending = std::move(blocks);
    // Blocks are known already, so the ranges are applied now; otherwise they stay in m_pending
    // until AfterParse finds some.
    if (!m_pending.empty() && !m_blocks.empty()) {
        // The parse that found the blocks is over: the next may never come.
        std::vector<SBlockRange> pending;
        pending.swap(m_pending);
        SetCollapsedBlocks(pending);
    }
}

void CCodeColapsingManager::ExpandAll()
{
    bool any = false;
    for (SCollapsingBlock &block : m_blocks) {
        if (!block.m_nCollapsed)
            continue;
        block.m_nCollapsed = 0;
        any = true;
    }
    m_nActive = 1;
    Recount();
    UpdateVisibility();
    if (Alive(m_pEdit) && !m_folds.empty()) {
        m_pEdit->ExpandAll();
        m_folds.clear();
    }
    // Listeners hear of it once, and only if a block was really open to change.
    if (any) {
        FireChanged(nullptr);
        UpdateScrollBars();
    }
    if (Alive(m_pEdit))
        m_pEdit->GetPositioning()->GetScroller()->Refresh(0);
}

void CCodeColapsingManager::CollapseAll()
{
    // Nested blocks are collapsed as well, so opening an outer one shows its inner blocks still
    // closed.
    for (SCollapsingBlock &block : m_blocks) {
        if (!block.m_nCollapsed)
            block.m_nCollapsed = 1;
    }
    Recount();
    m_nActive = 1;
    UpdateVisibility();
    FireChanged(nullptr);
    UpdateScrollBars();
}

std::vector<SBlockRange> CCodeColapsingManager::GetCollapsedBlocks()
{
    std::vector<SBlockRange> out;
    for (const SCollapsingBlock &block : m_blocks) {
        // The ranges come in text order, with the column before the line, in the form that
        // SetCollapsedBlocks and SetPendingBlocks accept.
        if (block.m_nCollapsed)
            out.push_back(SBlockRange{block.m_start.x, block.m_start.y, block.m_end.x, block.m_end.y});
    }
    return out;
}

int CCodeColapsingManager::IsLineVisible(int line)
{
    // Unlike IsPosShown, this throws for a line outside the table, so callers that may hold
    // outdated lines have to catch it. Partly hidden lines count as visible.
    if (!(int(m_aVisibility.size()) > line) || line < 0)
        throw TE::Base::CCriticalError("int(m_aVisibility.size()) > itLine", __LINE__, __FILE__);
    return m_aVisibility[size_t(line)] != 0 ? 1 : 0;
}

int CCodeColapsingManager::IsLineFullyShown(int line)
{
    if (!(int(m_aVisibility.size()) > line) || line < 0)
        throw TE::Base::CCriticalError("int(m_aVisibility.size()) > itLine", __LINE__, __FILE__);
    // State 1 alone qualifies: the first and last lines of a collapsed block are shown only in
    // part.
    return m_aVisibility[size_t(line)] == 1 ? 1 : 0;
}

int CCodeColapsingManager::MapLine(int index, int toVisible)
{
    if (!m_nActive)
        return index;
    if (toVisible)
        return index >= 0 && index < int(m_aLineMap.size()) ? m_aLineMap[size_t(index)] : 0;
    for (int line = 0; line < int(m_aLineMap.size()); ++line) {
        if (m_aVisibility[size_t(line)] != 0 && m_aLineMap[size_t(line)] == index)
            return line;
    }
    return 0;
}

int CCodeColapsingManager::GetFirstVisibleLine()
{
    if (!Alive(m_pEdit))
        return 0;
    return DocLineOfViewLine(m_pEdit->GetPositioning()->GetScroller()->GetFirstVisibleLine());
}

int CCodeColapsingManager::GetEndVisibleLine()
{
    if (!Alive(m_pEdit))
        return LineCount();
    const int last = DocLineOfViewLine(m_pEdit->GetPositioning()->GetScroller()->GetLastVisibleLine());
    // The end is exclusive and never beyond the document; without a view the whole document counts
    // as visible.
    return std::min(LineCount(), last + 1);
}

void CCodeColapsingManager::UpdateVisibility()
{
    const int lines = std::max(0, LineCount());
    m_aVisibility.assign(size_t(lines), 1);
    CTextPoint lastEnd(-1, -1);
    for (const SCollapsingBlock &block : m_blocks) {
        // A block that starts before or at the end of the last one applied is skipped, since the
        // outer block already hides it. This works because the list is sorted by start.
        if (!block.m_nCollapsed || !(lastEnd < block.m_start))
            continue;
        const int first = block.m_shownStart.y;
        const int last = block.m_shownEnd.y;
        // May replace a 3 left by a block that ends on this line; IsPosShown still finds both, as
        // it checks the columns of each collapsed block.
        if (first >= 0 && first < lines)
            m_aVisibility[size_t(first)] = 2;
        for (int line = std::max(0, first + 1); line < last && line < lines; ++line)
            m_aVisibility[size_t(line)] = 0;
        if (last != first && last >= 0 && last < lines)
            m_aVisibility[size_t(last)] = 3;
        lastEnd = block.m_end;
    }
    m_aLineMap.assign(size_t(lines), 0);
    int index = 0;
    for (int line = 0; line < lines; ++line) {
        if (m_aVisibility[size_t(line)] != 0)
            m_aLineMap[size_t(line)] = index++;
    }
    // The tables come first, then the editor's folds, so both describe the same collapsed blocks.
    SyncFolds();
}

void CCodeColapsingManager::SyncFolds()
{
    if (!Alive(m_pEdit))
        return;
    TE::Editor::IDocBuffer *buffer = m_pEdit->GetDocBuffer();
    const int lines = buffer ? buffer->GetLinesCount() : 0;
    std::vector<SFold> wanted;
    CTextPoint lastEnd(-1, -1);
    for (const SCollapsingBlock &block : m_blocks) {
        if (!block.m_nCollapsed || !(lastEnd < block.m_start))
            continue;
        lastEnd = block.m_end;
        const int header = block.m_shownStart.y;
        int last = block.m_shownEnd.y - 1;
        if (block.m_shownEnd.y < lines) {
            const int length = buffer->GetLineLength(block.m_shownEnd.y);
            const CTextPoint tail(std::min(block.m_shownEnd.x, length), block.m_shownEnd.y);
            if (IsBlank(buffer->GetText(tail, CTextPoint(length, tail.y), L"\n")))
                last = block.m_shownEnd.y;
        }
        last = std::min(last, lines - 1);
        if (header >= 0 && last > header)
            wanted.push_back(SFold{header, last, block.m_sPlaceholder});
    }
    // Typical updates leave the folds unchanged, and returning here spares the view a new layout.
    if (wanted == m_folds)
        return;
    // Take the old folds down, then lay the wanted ones. After an edit through folded
    // lines the editor's folds may no longer be where they were laid: all go.
    if (m_bFoldsStale) {
        m_pEdit->ExpandAll();
        m_bFoldsStale = false;
    } else {
        for (const SFold &fold : m_folds) {
            if (fold.nHeader >= 0 && fold.nHeader < lines)
                m_pEdit->ExpandLines(fold.nHeader);
        }
    }
    m_folds.clear();
    for (const SFold &fold : wanted) {
        try {
            m_pEdit->CollapseLines(fold.nHeader, fold.nLast, fold.sText);
            // Only folds that were really laid are recorded, so a failed one makes the lists
            // differ and is tried again at the next update.
            m_folds.push_back(fold);
        } catch (const TE::Base::CException &) {
            // A fold the editor cannot lay out stays open.
        }
    }
}

int CCodeColapsingManager::CountShownLines()
{
    return int(std::count_if(m_aVisibility.begin(), m_aVisibility.end(), [](int state) { return state != 0; }));
}

int CCodeColapsingManager::CountShownLinesInPage()
{
    const int first = GetFirstVisibleLine();
    // Limited by the table as well, which can be shorter than the buffer until the next update.
    const int end = std::min(GetEndVisibleLine(), int(m_aVisibility.size()));
    int count = 0;
    for (int line = std::max(0, first); line < end; ++line)
        count += m_aVisibility[size_t(line)] != 0 ? 1 : 0;
    return count;
}

std::unique_ptr<TE::Editor::IFiller> CCodeColapsingManager::CreateFiller(int wordWrap, int viewWidth)
{
    // Callers have to expect null when there is no live view. The filler keeps plain pointers to
    // this manager and the view's buffer and metrics, so it must not outlive them.
    if (!Alive(m_pEdit))
        return nullptr;
    TE::Editor::IFontMetrics *metrics = m_pEdit->GetFontMetrics();
    if (wordWrap) {
        const int width = viewWidth > 0 ? viewWidth : m_pEdit->GetViewSettings()->GetViewWidth();
        return std::make_unique<CCodeColapsingWWFiller>(this, m_pEdit->GetDocBuffer(), metrics, width);
    }
    return std::make_unique<CCodeColapsingFiller>(this, m_pEdit->GetDocBuffer(), metrics);
}

TE::SyntaxParser::CTagTree &CCodeColapsingManager::GetXmlTagTree()
{
    for (const auto &handler : m_handlers) {
        // Both the name and the type have to fit. The returned reference points into a handler
        // owned by this manager and is valid as long as the manager is.
        if (handler->GetName() == L"XML") {
            if (auto *tags = dynamic_cast<CCCHTMLTagMngr *>(handler.get()))
                return tags->GetTagTree();
        }
    }
    throw TE::Base::CCriticalError("Can't find XML CC Handler!!!", __LINE__, __FILE__);
}
