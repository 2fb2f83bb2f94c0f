#pragma once
// The code collapsing manager of a view, as the editor and the system call it. The view
// owns it; the editor attaches its view edit to it, reports every edit (insertions
// after, removals before the text changes) and shows the blocks it collapses as folded
// lines: the lines after a collapsed block's first line are hidden and its placeholder
// shows after that line.

#include "Interface/BlockRange.h"
#include "Interface/CollapsingBlock.h"
#include "Interface/Signals.h"
#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <string>
#include <vector>

namespace TE {
namespace Editor {

class IViewEdit;

using SBlockRange = TE::SDK::SBlockRange;

class ICodeColapsingManager
{
public:
    // A block was collapsed or expanded (null: several, or blocks were dropped).
    TE::SDK::Signal<void(const SCollapsingBlock *)> sigBlockChanged;
    int m_nValid = TE::Base::IBase::Alive;

    virtual IViewEdit *GetViewEdit() = 0;
    // The editor's code-collapsing setting.
    virtual int IsEnabled() = 0;
    // Set once the blocks were first searched or toggled; before, everything is shown.
    virtual int IsActive() = 0;
    // 1 and a copy when a collapsed block's shown start is exactly there.
    virtual int FindBlock(int column, int line, SCollapsingBlock &block) = 0;
    virtual int IsPosShown(int column, int line) = 0;
    // 1 and a copy of the first collapsed block holding the position.
    virtual int FindBlockContaining(int column, int line, SCollapsingBlock &block) = 0;
    // The index of the innermost multi-line block holding the position, -1 when none.
    virtual int FindInnermostBlock(int column, int line) = 0;
    // The multi-line block starting on the view line's document line; otherwise a block
    // whose mark is 1 (no block).
    virtual SCollapsingBlock GetBlockAtViewLine(int viewLine) = 0;
    // The placeholder of the collapsed block starting at the position, else "".
    virtual std::wstring GetBlockText(const CTextPoint &pos) = 0;
    virtual void Attach(IViewEdit *edit) = 0;
    // Searches the blocks again from the parser's result.
    virtual void Refresh() = 0;
    // The margin click at y (widget coordinates of the view).
    virtual void ToggleBlockAtY(int y) = 0;
    // Expands the collapsed blocks strictly around the position; 1 when any.
    virtual int ExpandAt(const CTextPoint &pos) = 0;
    virtual void OnTextInserted(const CTextPoint &start,
                                const CTextPoint &end,
                                const std::wstring &text) = 0;
    virtual void OnTextRemoving(const CTextPoint &start, const CTextPoint &end) = 0;
    virtual void Invalidate(int firstLine, int lastLine) = 0;
    virtual void SetCollapsedBlocks(std::vector<SBlockRange> blocks) = 0;
    // Collapsed again after the next parse.
    virtual void SetPendingBlocks(std::vector<SBlockRange> blocks) = 0;
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    virtual std::vector<SBlockRange> GetCollapsedBlocks() = 0;
    // Sorted by start.
    virtual std::vector<SCollapsingBlock> &GetBlocks() = 0;
    virtual int IsLineVisible(int line) = 0;
    virtual int IsLineFullyShown(int line) = 0;
    // With toVisible: a document line's index among the shown lines; without: the
    // document line of a shown index.
    virtual int MapLine(int index, int toVisible) = 0;
    virtual int GetFirstVisibleLine() = 0;
    virtual int GetEndVisibleLine() = 0;
    virtual void UpdateVisibility() = 0;
    virtual int CountShownLines() = 0;
    virtual int CountShownLinesInPage() = 0;

protected:
    virtual ~ICodeColapsingManager() { m_nValid = TE::Base::IBase::Dead; }
};

} // namespace Editor
} // namespace TE
