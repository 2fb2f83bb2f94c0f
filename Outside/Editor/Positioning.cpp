/*
 * Reads and sets the caret and selections of one view, translating between Scintilla's byte
 * positions, document points and view iterators. Reads ask the view each time. SetSelection,
 * SetDocSelection and SetState all change the selection through Select, which converts the points,
 * sets the ranges, scrolls if asked and then runs the change callback.
 */
#include "Outside/Editor/Positioning.h"

#include "Outside/Editor/EditorBuffer.h"
#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/ViewLines.h"

namespace TE {
namespace Editor {

using Base = QsciScintillaBase;

CPositioning::CPositioning(QsciScintillaBase *view,
                           CEditorBuffer &buffer,
                           CViewLines &lines,
                           IScroller &scroller,
                           std::function<void()> changed)
    : m_pView(view)
    , m_buffer(buffer)
    , m_lines(lines)
    , m_scroller(scroller)
    , m_changed(std::move(changed))
{}

int CPositioning::HasSelection()
{
    // Scintilla reports empty only if every range is empty, so one non-empty range among several
    // carets counts as a selection.
    return Sci(m_pView, Base::SCI_GETSELECTIONEMPTY) ? 0 : 1;
}

CTextPoint CPositioning::GetDocCaret()
{
    return m_buffer.GetSciText().FromBytes(Sci(m_pView, Base::SCI_GETCURRENTPOS));
}

CTextPoint CPositioning::GetDocAnchor()
{
    return m_buffer.GetSciText().FromBytes(Sci(m_pView, Base::SCI_GETANCHOR));
}

std::pair<CViewIterator, CViewIterator> CPositioning::GetIterators()
{
    return {m_lines.IteratorAt(GetDocAnchor()), m_lines.IteratorAt(GetDocCaret())};
}

CViewTextRange CPositioning::GetSelection()
{
    // The anchor goes in as the beginning and the caret as the end, without sorting. SetSelection
    // reads them back in the same roles.
    CViewTextRange range(m_lines.IteratorAt(GetDocAnchor()), m_lines.IteratorAt(GetDocCaret()));
    const int count = int(Sci(m_pView, Base::SCI_GETSELECTIONS));
    const int main = int(Sci(m_pView, Base::SCI_GETMAINSELECTION));
    const CSciText &text = m_buffer.GetSciText();
    for (int i = 0; i < count; ++i) {
        // The main selection is already the range itself. With three selections and main 1, the
        // sub-ranges are 0 and 2.
        if (i == main)
            continue;
        const CTextPoint anchor = text.FromBytes(Sci(m_pView, Base::SCI_GETSELECTIONNANCHOR, i));
        const CTextPoint caret = text.FromBytes(Sci(m_pView, Base::SCI_GETSELECTIONNCARET, i));
        range.m_subRanges.emplace_back(m_lines.IteratorAt(anchor), m_lines.IteratorAt(caret));
    }
    return range;
}

void CPositioning::SetSelection(const CViewTextRange &range, int replace)
{
    const CTextPoint anchor = range.m_begin.GetDocIterator().GetPos();
    const CTextPoint caret = range.m_end.GetDocIterator().GetPos();
    std::vector<std::pair<CTextPoint, CTextPoint>> more;
    for (const auto &sub : range.m_subRanges)
        more.emplace_back(sub.first.GetDocIterator().GetPos(), sub.second.GetDocIterator().GetPos());
    // A replace of 0 sets the same selection but does not scroll to the caret.
    Select(anchor, caret, more, replace != 0);
}

void CPositioning::SetDocSelection(const CTextPoint &anchor, const CTextPoint &caret)
{
    Select(anchor, caret, {}, true);
}

void CPositioning::Select(const CTextPoint &anchor,
                          const CTextPoint &caret,
                          const std::vector<std::pair<CTextPoint, CTextPoint>> &more,
                          bool scroll)
{
    const CSciText &text = m_buffer.GetSciText();
    // Every position is checked before the caret moves.
    const long anchorPos = text.ToBytes(anchor);
    const long caretPos = text.ToBytes(caret);
    std::vector<std::pair<long, long>> extra;
    for (const auto &range : more)
        extra.emplace_back(text.ToBytes(range.first), text.ToBytes(range.second));

    // Scintilla takes the caret first and the anchor second, here and for the added ranges. This
    // call also drops all earlier selections, so it must come before them.
    Sci(m_pView, Base::SCI_SETSELECTION, static_cast<unsigned long>(caretPos), anchorPos);
    for (const auto &range : extra)
        Sci(m_pView, Base::SCI_ADDSELECTION, static_cast<unsigned long>(range.second), range.first);
    // Each added range becomes the main one. Going back to 0 makes the caret and anchor given here
    // the ones that GetDocCaret and GetDocAnchor return.
    if (!extra.empty())
        Sci(m_pView, Base::SCI_SETMAINSELECTION, 0);
    if (scroll)
        m_scroller.EnsureVisible(IScroller::ModeCaret);
    // Comes last, so that the callback finds the new selection in place.
    if (m_changed)
        m_changed();
}

SCaretState CPositioning::GetState()
{
    SCaretState state;
    state.anchor = GetDocAnchor();
    state.caret = GetDocCaret();
    const CViewTextRange selection = GetSelection();
    for (const auto &sub : selection.m_subRanges)
        state.ranges.emplace_back(sub.first.GetDocIterator().GetPos(), sub.second.GetDocIterator().GetPos());
    state.nBlocked = m_nBlocked;
    return state;
}

void CPositioning::SetState(const SCaretState &state, int apply)
{
    // The blocked value is taken over in any case; the caret and selections move only when apply
    // is 1.
    m_nBlocked = state.nBlocked;
    if (apply == 1)
        Select(state.anchor, state.caret, state.ranges, true);
}

} // namespace Editor
} // namespace TE
