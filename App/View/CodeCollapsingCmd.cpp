/*
 * Runs the menu commands that collapse or expand blocks in the active view. Each Execute asks
 * ActiveManager for that view's collapsing manager, and the single-block commands then look up the
 * innermost block at the selection start. The block state is kept by the manager, so a command
 * only tells it what to change and, apart from Expand All, asks for a repaint afterwards. A
 * CWorkError ends the command quietly.
 */
#include "App/View/CodeCollapsingCmd.h"

#include "App/View/CodeColapsing/CodeColapsingManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IEditor.h"
#include "Interface/IViewEdit.h"

#include <algorithm>
#include <set>

using TE::SDK::SHotKey;

namespace {
constexpr int kMinus = Qt::Key_Minus;
constexpr int kPlus = Qt::Key_Plus;
constexpr int kEqual = Qt::Key_Equal;
} // namespace

CCodeCollapsingCmd::CCodeCollapsingCmd(TE::SDK::IApplication *app,
                                       const std::wstring &text,
                                       const TE::SDK::HotKeys &hotKeys)
    : CEmptyCmd(text)
    , m_pApp(app)
    , m_hotKeys(hotKeys)
{}

namespace {

// Null counts as not live, so callers can pass a view edit straight from the lookup.
bool IsLive(const TE::Base::IBase *object)
{
    return object && object->m_nValid == TE::Base::IBase::Alive;
}

} // namespace

void CCodeCollapsingCmd::Update(TE::SDK::ICommandUI *ui)
{
    // Stays 0 when the application, the editor or its settings are missing, so the command is
    // greyed out unless the setting was really read.
    int enabled = 0;
    try {
        auto editor = m_pApp ? m_pApp->GetComponentAs<TE::Editor::IEditor>(L"IEditor") : nullptr;
        if (TE::Editor::IEditorSettings *settings = editor ? editor->GetSettings() : nullptr)
            enabled = settings->IsCodeCollapsing();
    } catch (const TE::Base::CException &) {
        enabled = 0;
    }
    ui->Enable(enabled);
}

// The view is written as soon as a standard view is found, even if the manager then comes out
// null, and is left untouched otherwise. Callers therefore start with a null view, and a non-null
// manager implies a non-null view.
CCodeColapsingManager *CCodeCollapsingCmd::ActiveManager(TE::SDK::IStandartView **view)
{
    auto *standard = m_pApp ? dynamic_cast<TE::SDK::IStandartView *>(m_pApp->GetActiveView()) : nullptr;
    if (!standard)
        return nullptr;
    if (view)
        *view = standard;
    return dynamic_cast<CCodeColapsingManager *>(standard->GetCodeColapsingManager());
}

// Uses m_pApp unchecked: the callers here come after ActiveManager has returned a manager, which
// needs a non-null application.
void CCodeCollapsingCmd::RefreshActive()
{
    if (TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit()) {
        if (IsLive(edit))
            edit->GetPositioning()->GetScroller()->Refresh(0);
    }
}

// The start of the caret's selection.
static TE::CTextPoint SelectionStart(TE::Editor::IViewEdit *edit)
{
    TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    // A selection made backwards has its caret before its anchor, so the smaller of the two is
    // taken.
    return std::min(caret->GetDocAnchor(), caret->GetDocCaret());
}

void CCollapseBlockCmd::Execute(int)
{
    try {
        TE::SDK::IStandartView *view = nullptr;
        CCodeColapsingManager *manager = ActiveManager(&view);
        TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (!manager || !IsLive(edit) || manager->GetBlocks().empty())
            return;
        const TE::CTextPoint at = SelectionStart(edit);
        const int index = manager->FindInnermostBlock(at.x, at.y);
        // A negative index means no block at that position. If the innermost block is already
        // collapsed the command stops, without trying the block around it.
        if (index < 0 || manager->GetBlocks()[size_t(index)].m_nCollapsed)
            return;
        manager->SetCollapsed(index, 1);
        RefreshActive();
    } catch (const TE::Base::CWorkError &) {
        // No active view: nothing to collapse.
    }
}

void CExpandBlockCmd::Execute(int)
{
    try {
        CCodeColapsingManager *manager = ActiveManager();
        TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
        if (!manager || !IsLive(edit) || manager->GetBlocks().empty())
            return;
        const TE::CTextPoint at = SelectionStart(edit);
        const int index = manager->FindInnermostBlock(at.x, at.y);
        // Only the innermost block counts here too: when it is open, a collapsed block elsewhere
        // is left alone.
        if (index < 0 || !manager->GetBlocks()[size_t(index)].m_nCollapsed)
            return;
        manager->SetCollapsed(index, 0);
        RefreshActive();
    } catch (const TE::Base::CWorkError &) {
        // No active view edit: nothing to expand.
    }
}

void CCollapseAllBlocksCmd::Execute(int)
{
    try {
        TE::SDK::IStandartView *view = nullptr;
        CCodeColapsingManager *manager = ActiveManager(&view);
        if (!manager)
            return;
        // A block starting on a line where another ends ("} else {") stays open, and
        // blocks hidden inside a collapsed one are left as they are.
        std::set<int> endLines;
        for (const auto &block : manager->GetBlocks())
            endLines.insert(block.m_end.y);
        bool collapsed = true;
        // Passes repeat until one collapses nothing. The list is fetched again by index on each
        // turn, so no reference to a block is used after SetCollapsed.
        while (collapsed) {
            collapsed = false;
            for (size_t i = 0; i < manager->GetBlocks().size(); ++i) {
                const auto &block = manager->GetBlocks()[i];
                if (block.m_nCollapsed || !block.IsMultiLine() || endLines.count(block.m_start.y)
                    || !manager->IsPosShown(block.m_start.x, block.m_start.y))
                    continue;
                manager->SetCollapsed(int(i), 1);
                collapsed = true;
            }
        }
        // The scroll bars and the repaint are done once, after the last block, instead of once per
        // block. The view is non-null because a manager was found.
        if (TE::Editor::IViewEdit *edit = view->GetViewEdit()) {
            if (IsLive(edit)) {
                edit->GetPositioning()->GetScroller()->UpdateScrollBars();
                edit->GetPositioning()->GetScroller()->Refresh(0);
            }
        }
    } catch (const TE::Base::CWorkError &) {
        // No active view.
    }
}

void CExpandAllBlocksCmd::Execute(int)
{
    try {
        // No repaint is requested here; the command relies on ExpandAll alone.
        if (CCodeColapsingManager *manager = ActiveManager())
            manager->ExpandAll();
    } catch (const TE::Base::CWorkError &) {
        // No active view.
    }
}

CCollapseBlockCmd::CCollapseBlockCmd(TE::SDK::IApplication *app)
    : CCodeCollapsingCmd(app, L"Collapse Block", {SHotKey{kMinus, SHotKey::Ctrl}})
{}

CExpandBlockCmd::CExpandBlockCmd(TE::SDK::IApplication *app)
    : CCodeCollapsingCmd(app, L"Expand Block", {SHotKey{kPlus, SHotKey::Ctrl}})
{}

CCollapseAllBlocksCmd::CCollapseAllBlocksCmd(TE::SDK::IApplication *app)
    : CCodeCollapsingCmd(app, L"Collapse All Blocks", {SHotKey{kMinus, SHotKey::Ctrl | SHotKey::Shift}})
{}

CExpandAllBlocksCmd::CExpandAllBlocksCmd(TE::SDK::IApplication *app)
    // Shift and "=" give the "+" of the main keyboard, which arrives as "=" with Shift.
    : CCodeCollapsingCmd(app,
                         L"Expand All Blocks",
                         {SHotKey{kPlus, SHotKey::Ctrl | SHotKey::Shift}, SHotKey{kEqual, SHotKey::Ctrl | SHotKey::Shift}})
{}
