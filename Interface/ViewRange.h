#pragma once
// The view range of a view edit between two document positions (start = anchor, end =
// caret), as the editing calls (InsertText, DeleteRange, SetSelection) take it, and the
// view iterator at one document position.

#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"

namespace TE {
namespace Editor {

inline CViewIterator ViewIteratorOf(IViewEdit *edit, const CTextPoint &pos)
{
    CViewIterator it = edit->GetViewBuffer()->CreateIterator();
    it.SetDocIterator(edit->GetEditorBuffer()->CreateIterator(pos));
    return it;
}

inline CViewTextRange ViewRangeOf(IViewEdit *edit, const CTextPoint &start, const CTextPoint &end)
{
    IEditorBuffer *buffer = edit->GetEditorBuffer();
    IViewBuffer *lines = edit->GetViewBuffer();
    CViewIterator a = lines->CreateIterator();
    a.SetDocIterator(buffer->CreateIterator(start));
    CViewIterator b = lines->CreateIterator();
    b.SetDocIterator(buffer->CreateIterator(end));
    return CViewTextRange(a, b);
}

} // namespace Editor
} // namespace TE
