#pragma once
// Undo records and groups of a view edit. Scintilla keeps the history: a record stands
// for an edit inside the open undo action, and a group is one begin/end action pair.

#include "Interface/IViewEdit.h"

#include <deque>
#include <memory>

namespace TE {
namespace Editor {

class CUndoRecord final : public IURBase
{
public:
    // Further records already belong to the same undo action.
    void Add(IURBase *) override {}
};

// The records handed out lately; older ones are dropped.
class CUndoRecords
{
public:
    IURBase *Make();

private:
    std::deque<std::unique_ptr<CUndoRecord>> m_records;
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
