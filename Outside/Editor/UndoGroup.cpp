/*
 * Keeps at most one undo action open per group: a new begin and the destructor both end the one
 * before.
 */
#include "Outside/Editor/UndoGroup.h"

namespace TE {
namespace Editor {

IURBase *CUndoRecord::Get()
{
    static CUndoRecord record;
    return &record;
}

CUndoGroup::CUndoGroup(IViewEdit *owner)
    : m_pOwner(owner)
{}

CUndoGroup::~CUndoGroup()
{
    End(1);
}

void CUndoGroup::Begin(IViewEdit *edit, int)
{
    End(1);
    m_pOpen = edit ? edit : m_pOwner;
    m_pOpen->BeginUndoAction();
}

void CUndoGroup::End(int)
{
    if (!m_pOpen)
        return;
    IViewEdit *open = m_pOpen;
    m_pOpen = nullptr;
    // A view edit that is no longer alive gets no end call.
    if (open->m_nValid == TE::Base::IBase::Alive)
        open->EndUndoAction();
}

} // namespace Editor
} // namespace TE
