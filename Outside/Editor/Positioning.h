#pragma once
// The caret and the selection of one view, read and set as view ranges or document
// positions. Bad positions throw before anything changes.

#include "Interface/IViewEdit.h"

#include <functional>

class QsciScintillaBase;

namespace TE {
namespace Editor {

class CEditorBuffer;
class CViewLines;

class CPositioning final : public IPositioning, public ICaret, public ISelectionKeeper
{
public:
    // changed runs after the selection was set (the view edit raises its events).
    CPositioning(QsciScintillaBase *view,
                 CEditorBuffer &buffer,
                 CViewLines &lines,
                 IScroller &scroller,
                 std::function<void()> changed);

    ICaret *GetCaret() override { return this; }
    IScroller *GetScroller() override { return &m_scroller; }
    ISelectionKeeper *GetSelectionKeeper() override { return this; }
    int HasSelection() override;
    std::pair<CViewIterator, CViewIterator> GetIterators() override;

    CViewTextRange GetSelection() override;
    // replace 1: also brings the caret into sight.
    void SetSelection(const CViewTextRange &range, int replace) override;
    SCaretState GetState() override;
    void SetState(const SCaretState &state, int apply) override;

    CTextPoint GetDocCaret() override;
    CTextPoint GetDocAnchor() override;
    void SetDocSelection(const CTextPoint &anchor, const CTextPoint &caret) override;

private:
    void Select(const CTextPoint &anchor,
                const CTextPoint &caret,
                const std::vector<std::pair<CTextPoint, CTextPoint>> &more,
                bool scroll);

    QsciScintillaBase *m_pView;
    CEditorBuffer &m_buffer;
    CViewLines &m_lines;
    IScroller &m_scroller;
    std::function<void()> m_changed;
    int m_nBlocked = 0;
};

} // namespace Editor
} // namespace TE
