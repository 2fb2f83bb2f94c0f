#pragma once
// Undo records and groups of a view edit. Scintilla keeps the history: a record stands
// for an edit inside the open undo action, and a group is one begin/end action pair.

#include "Interface/IViewEdit.h"

namespace TE {
namespace Editor {

// Scintilla's undo actions carry the grouping: edits made while an action is open (a
// change-completed handler's) undo with it; a record added after the action closed stays
// a step of its own. So a record holds nothing, and every edit hands back the one record,
// which lives as long as the program: callers may keep it and add to it for as long as
// they like, even past its view edit.
class CUndoRecord final : public IURBase
{
public:
    // Further records already belong to the same undo action.
    void Add(IURBase *) override {}

    static IURBase *Get();
};

class CUndoGroup final : public IUndoGroup
{
public:
    explicit CUndoGroup(IViewEdit *owner);
    ~CUndoGroup() override;
    CUndoGroup(const CUndoGroup &) = delete;
    CUndoGroup &operator=(const CUndoGroup &) = delete;

    void Begin(IViewEdit *edit, int flags) override;
    void Add(IURBase *) override {}
    void End(int flags) override;
    int IsOpen() override { return m_pOpen ? 1 : 0; }

private:
    IViewEdit *m_pOwner;
    IViewEdit *m_pOpen = nullptr;
};

} // namespace Editor
} // namespace TE
