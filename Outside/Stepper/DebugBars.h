#pragma once
// The bars of the debugger: "Call Stack" lists the frames of the last pause, "Variables"
// the selected frame's variables as a tree. Objects expand on demand; values are edited
// in place. The margin item marks the breakpoints of a view and toggles them on a click.

#include "Interface/DebugState.h"
#include "Interface/IWnd.h"

#include <QTreeWidget>

#include <functional>

namespace TE {
namespace Editor {
class IViewEdit;
}
namespace Stepper {

class CCallStackBar : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CCallStackBar(QWidget *parent = nullptr);
    void ShowFrames(const CDebugState *state);
    // The target runs: no frames to show.
    void ClearFrames();
    // Called with the index of the frame the user picks.
    std::function<void(int)> onFrameChosen;
};

class CVariablesBar : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CVariablesBar(QWidget *parent = nullptr);
    void ShowVariables(const CVariableTree *tree);
    // An expansion result: the root is the expanded item; its members become the
    // children of the row that asked.
    void AddExpansion(const CVariableTree &tree);
    // The item a row stands for.
    SVariableItem ItemOf(const QTreeWidgetItem *row) const;
    // The row of a top-level variable or of a path of names below one; null if none.
    QTreeWidgetItem *FindRow(const QStringList &names) const;

    std::function<void(const SVariableItem &)> onExpand;
    std::function<void(const SVariableItem &)> onValueEdited;

private:
    void AddRows(const CVariableTree::SNode *node, QTreeWidgetItem *parent);
    QTreeWidgetItem *AddRow(const SVariableItem &item, QTreeWidgetItem *parent);
    void OnItemExpanded(QTreeWidgetItem *row);
    void OnItemChanged(QTreeWidgetItem *row, int column);

    std::vector<SVariableItem> m_items;   // by the id in column 0's user role
    bool m_bFilling = false;
};

// The breakpoints of one view, painted in the margin, and the line a paused program
// stands on; a click toggles the line's breakpoint.
class CBreakpointMarginItem : public Editor::IViewScreenItem
{
public:
    // The colour of the paused line's mark.
    static QColor PausedMarkColor();

    CBreakpointMarginItem(Editor::IViewEdit *edit,
                          std::function<bool(const std::wstring &, int)> hasBreakpoint,
                          std::function<void(const std::wstring &, int)> toggle,
                          std::function<int(const std::wstring &)> pausedLine);
    void Release() override;
    int GetWidth() override;
    void SetLeft(int x) override { m_nLeft = x; }
    void Paint(QPainter *painter, const QRect &rect) override;
    void OnClick(int x, int y, int flags) override;
    std::wstring GetName() override { return L"Breakpoints"; }

private:
    std::wstring File() const;

    Editor::IViewEdit *m_pEdit;
    std::function<bool(const std::wstring &, int)> m_hasBreakpoint;
    std::function<void(const std::wstring &, int)> m_toggle;
    std::function<int(const std::wstring &)> m_pausedLine;
    int m_nLeft = 0;
};

} // namespace Stepper
} // namespace TE
