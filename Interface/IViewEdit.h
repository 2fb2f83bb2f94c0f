#pragma once
// The editor's object for one view (IStandartView::GetViewEdit): the view's lines,
// metrics and settings, the caret and the selection, scrolling, editing with undo
// groups, the margin items, redrawing and the view's events.
//
// Coordinates: "widget" means the view's widget (IWnd::GetWidget); "text area" means
// the text's own plane, x from the start of the text and y = view line x line height,
// whatever is scrolled.

#include "Interface/IDocBuffer.h"
#include "Interface/IWnd.h"
#include "Interface/Signals.h"
#include "Interface/ViewLine.h"
#include "Lib/Exceptions.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QWidget;

namespace TE {
namespace SDK {
class IStandartDocument;
}

namespace Editor {

class IEditorBuffer;
class ICodeColapsingManager;
class IViewEdit;

// An undo record: what an edit hands back. Further records added to it undo with it.
class IURBase
{
public:
    virtual void Add(IURBase *record) = 0;
    void AddRecord(IURBase *record) { Add(record); }

protected:
    virtual ~IURBase() = default;
};

// Edits between Begin and End undo as one step. Destroying an open group ends it.
class IUndoGroup
{
public:
    virtual ~IUndoGroup() = default;
    // edit: the view edit to group (null: the one that made the group).
    virtual void Begin(IViewEdit *edit, int flags) = 0;
    virtual void Add(IURBase *record) = 0;
    virtual void End(int flags) = 0;
    virtual int IsOpen() = 0;
};

class IViewBuffer : public IViewLineSequence
{
public:
    // Text between two view positions (the character at to excluded).
    virtual std::wstring GetText(const CViewIterator &from,
                                 const CViewIterator &to,
                                 const std::wstring &separator = L"\n") = 0;
    // A view iterator at the start of the text.
    CViewIterator CreateIterator() { return CViewIterator(*this, 0, true); }
    CViewIterator CreateIterator(int viewLine, bool begin) { return CViewIterator(*this, viewLine, begin); }

protected:
    ~IViewBuffer() = default;
};

class IViewLines
{
public:
    // The view lines were rebuilt (text, wrapping, collapsing, font).
    TE::SDK::Signal<void()> sigChanged;

    virtual int GetCount() = 0;
    // Width of the widest line in pixels.
    virtual int GetWidth() = 0;
    virtual std::shared_ptr<const CViewLine> GetLine(int index) = 0;
    virtual CViewLineIterator GetBegin() = 0;
    // One past the last view line.
    virtual CViewLineIterator GetEnd() = 0;

protected:
    virtual ~IViewLines() = default;
};

class IFontMetrics
{
public:
    // Width: the character cell; height: the line height.
    virtual QSize GetCellSize() = 0;
    // The cell of a character drawn at text-area x (a tab reaches the next stop).
    virtual QSize GetCharCellSize(char16_t ch, int x) = 0;
    // The size of one collapsed-block placeholder.
    virtual QSize GetPlaceholderSize() = 0;

    int GetCharWidth() { return GetCellSize().width(); }
    int GetLineHeight() { return GetCellSize().height(); }

protected:
    virtual ~IFontMetrics() = default;
};

class IViewSettings
{
public:
    TE::SDK::Signal<void()> sigChanged;

    virtual QFont GetFont() = 0;
    // 0xRRGGBB
    virtual std::uint32_t GetBkColor() = 0;
    // +1 larger, -1 smaller.
    virtual void Zoom(int step) = 0;
    virtual int GetZoom() = 0;
    virtual int IsWordWrap() = 0;
    virtual void SetWordWrap(int wrap) = 0;
    // Width of the text area in pixels.
    virtual int GetViewWidth() = 0;

protected:
    virtual ~IViewSettings() = default;
};

// The caret and selection in document positions, with further ranges of a multiple
// selection. nBlocked is kept for the extended menu.
struct SCaretState
{
    CTextPoint anchor;
    CTextPoint caret;
    std::vector<std::pair<CTextPoint, CTextPoint>> ranges;
    int nChanged = 0;
    int nBlocked = 0;
};

class ICaret
{
public:
    // Anchor = begin, caret = end.
    virtual CViewTextRange GetSelection() = 0;
    // The selection becomes the range, the caret at its end; with replace 1 the caret is
    // also brought into sight. Positions outside the text throw and leave the caret.
    virtual void SetSelection(const CViewTextRange &range, int replace) = 0;
    virtual SCaretState GetState() = 0;
    // Applied when apply is 1; otherwise only nBlocked is taken.
    virtual void SetState(const SCaretState &state, int apply) = 0;

    virtual CTextPoint GetDocCaret() = 0;
    virtual CTextPoint GetDocAnchor() = 0;
    virtual void SetDocSelection(const CTextPoint &anchor, const CTextPoint &caret) = 0;
    void SetDocCaret(const CTextPoint &caret) { SetDocSelection(caret, caret); }

protected:
    virtual ~ICaret() = default;
};

class ISelectionKeeper
{
public:
    virtual CViewTextRange GetSelection() = 0;
    virtual void SetSelection(const CViewTextRange &range, int replace) = 0;

protected:
    virtual ~ISelectionKeeper() = default;
};

class IScroller
{
public:
    enum EnsureMode : int { ModeIterator = 0, ModeCaret = 2, ModeSelection = 3 };

    // The caret's top left in widget coordinates.
    virtual QPoint GetCaretPos() = 0;
    // While set, no tooltip and no extended-menu button.
    virtual int IsBusy() = 0;
    virtual void SetBusy(int busy) = 0;
    // The caret's top left in text-area coordinates.
    virtual QPoint GetReferencePos() = 0;
    virtual QPoint TextToWidget(const QPoint &point) = 0;
    virtual QPoint WidgetToText(const QPoint &point) = 0;
    // Brings into sight: the iterator's position (mode 0), the caret (2), both ends of
    // the selection (3).
    virtual void EnsureVisible(int mode, const CViewIterator *it = nullptr) = 0;
    // 0: the final refresh after an action (scroll bars, caret in sight when moved).
    virtual void Refresh(int flags) = 0;
    virtual int GetFirstVisibleLine() = 0;
    // The last view line shown, at least partly.
    virtual int GetLastVisibleLine() = 0;
    virtual void UpdateScrollBars() = 0;
    virtual void RebuildLines() = 0;

    void EnsureCaretVisible() { EnsureVisible(ModeCaret); }
    void GetScrollArea() { EnsureVisible(ModeCaret); }

protected:
    virtual ~IScroller() = default;
};

class IPositioning
{
public:
    virtual ICaret *GetCaret() = 0;
    virtual IScroller *GetScroller() = 0;
    virtual ISelectionKeeper *GetSelectionKeeper() = 0;
    virtual int HasSelection() = 0;
    // Anchor and caret.
    virtual std::pair<CViewIterator, CViewIterator> GetIterators() = 0;

protected:
    virtual ~IPositioning() = default;
};

class IScreenItems
{
public:
    enum Position : int { LineTracker = 1, Collapsing = 2 };

    // Items are laid out left of the text in position order; the view edit owns them.
    virtual void AddItem(IViewScreenItem *item, int position) = 0;
    // The text area in widget coordinates.
    virtual QRect GetTextArea() = 0;
    virtual void Refresh() = 0;

    QRect GetClientRect() { return GetTextArea(); }

protected:
    virtual ~IScreenItems() = default;
};

class IHighlighter
{
public:
    virtual void Refresh() = 0;
    // Paints the ranges (start, position after the end) as a pair in the colours
    // (0xRRGGBB, kNoColor for none) until the next call; an empty list clears them.
    virtual void SetPairHighlights(const std::vector<std::pair<TE::Base::CTextPoint, TE::Base::CTextPoint>> &ranges,
                                   std::uint32_t textColor,
                                   std::uint32_t backColor,
                                   int fontStyle)
        = 0;

protected:
    virtual ~IHighlighter() = default;
};

class IViewEdit : public TE::Base::IBase
{
public:
    // After every caret move and every selection change.
    TE::SDK::Signal<void()> sigCaretMoved;
    TE::SDK::Signal<void()> sigSelectionChanged;
    TE::SDK::Signal<void()> sigTextChanged;
    // After the user's change (once per key that changed the text). Typed characters
    // merge into one undo step as the widget merges them; edits a handler makes here
    // undo with the change when a handler of sigEditsAfterChange answered non-zero.
    TE::SDK::Signal<void(IURBase *change)> sigChangeCompleted;
    // Asked before each key: non-zero when a handler of sigChangeCompleted will edit after
    // it. The change is then an undo step of its own, together with those edits.
    MaxSignal<int()> sigEditsAfterChange;
    // A key (Qt key code) before the editor handles it; non-zero consumes it.
    MaxSignal<int(int key)> sigKeyPressed;
    // After the text was painted; the painter works in widget coordinates.
    TE::SDK::Signal<void(QPainter *painter)> sigPaintAfterText;
    // Before the view paints, with the first and last document lines it shows; marks
    // set by the handlers show in this paint.
    TE::SDK::Signal<void(int firstLine, int lastLine)> sigBeforePaint;

    // Life
    virtual void Release() = 0;
    virtual IWnd *GetWnd() = 0;
    virtual void SetDocument(TE::SDK::IStandartDocument *document) = 0;
    virtual TE::SDK::IStandartDocument *GetDocument() = 0;
    virtual void SetCollapsingManager(ICodeColapsingManager *manager) = 0;
    virtual ICodeColapsingManager *GetCollapsingManager() = 0;
    virtual void OnAttached() = 0;
    // The editing widget inside the view.
    virtual QWidget *GetEditWidget() = 0;

    // Buffers and lines
    virtual IDocBuffer *GetDocBuffer() = 0;
    virtual IEditorBuffer *GetEditorBuffer() = 0;
    virtual IViewBuffer *GetViewBuffer() = 0;
    virtual IViewLines *GetViewLines() = 0;
    virtual IFontMetrics *GetFontMetrics() = 0;
    virtual IViewSettings *GetViewSettings() = 0;
    virtual IPositioning *GetPositioning() = 0;
    virtual IScreenItems *GetScreenItems() = 0;
    virtual IHighlighter *GetHighlighter() = 0;

    // Editing. The undo record handed back stays valid for the next 64 edits.
    virtual std::unique_ptr<IUndoGroup> GetUndoGroup() = 0;
    virtual void BeginUndoAction() = 0;
    virtual void EndUndoAction() = 0;
    // Removes the range's text; the selection collapses where it was.
    virtual IURBase *DeleteRange(const CViewTextRange &range) = 0;
    // Replaces the range's text; afterwards the range and the selection cover the new
    // text (anchor at its start, caret at its end).
    virtual IURBase *InsertText(CViewTextRange &range, const std::wstring &text, int flags) = 0;
    // Whether the range may be changed (not in a read-only buffer).
    virtual int CanChange(const CViewTextRange &range) = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual int CanUndo() = 0;
    virtual int CanRedo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void SelectAll() = 0;

    // Redrawing
    virtual void Redraw() = 0;
    virtual void RedrawLines(int firstLine, int lastLine) = 0;
    virtual void Refresh() = 0;

    // Point queries (widget coordinates, document positions)
    virtual CTextPoint GetPosFromPoint(const QPoint &point) = 0;
    virtual QRect GetCharRect(const CTextPoint &pos) = 0;

    // Whole-line folding for collapsed blocks: lines headerLine + 1 .. lastLine hide,
    // text shows after the header line.
    virtual void CollapseLines(int headerLine, int lastLine, const std::wstring &text) = 0;
    virtual void ExpandLines(int headerLine) = 0;
    virtual void ExpandAll() = 0;
    virtual int IsLineShown(int line) = 0;

    // State
    virtual int IsOverwrite() = 0;
    virtual void SetOverwrite(int overwrite) = 0;
    virtual int GetTabSize() = 0;

    IViewBuffer *GetBuffer() { return GetViewBuffer(); }
    IPositioning *GetRangeProvider() { return GetPositioning(); }
    std::wstring GetText(const CViewIterator &from,
                         const CViewIterator &to,
                         const std::wstring &separator = L"\n")
    {
        return GetViewBuffer()->GetText(from, to, separator);
    }
    int GetLineHeight() { return GetFontMetrics()->GetLineHeight(); }
    // "OVR" or "INS" for the status bar.
    std::wstring GetOverwriteText() { return IsOverwrite() ? L"OVR" : L"INS"; }
};

} // namespace Editor
} // namespace TE
