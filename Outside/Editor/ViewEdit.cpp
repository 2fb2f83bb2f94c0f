/*
 * Drives one Scintilla widget over its buffer's document and turns what happens there into the
 * view's signals. Edits made through the interface turn text positions into byte positions, let
 * Scintilla change the text, flush the pending edits and then run CheckCaret, which compares the
 * caret with the last one seen and raises the caret and selection signals. Edits by keys run
 * between BeginUserChange and EndUserChange, which use the text version counted in OnTextModified
 * to see whether anything changed. Collapsed areas live in Scintilla's fold levels, pair
 * highlights in indicators and style bytes.
 */
#include "Outside/Editor/ViewEdit.h"

#include "Interface/ICodeColapsingManager.h"
#include "Outside/Editor/Colouring.h"
#include "Outside/Editor/EditorBuffer.h"
#include "Outside/Editor/EditorCore.h"
#include "Outside/Editor/EditorIndicators.h"
#include "Outside/Editor/EventGuard.h"
#include "Outside/Editor/PendingEdits.h"
#include "Outside/Editor/Positioning.h"
#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/ScreenItems.h"
#include "Outside/Editor/Scroller.h"
#include "Outside/Editor/ViewLines.h"
#include "Outside/Editor/ViewLook.h"

#include <Qsci/qsciscintilla.h>

#include <QPainter>

#include <algorithm>

namespace TE {
namespace Editor {

using Base = QsciScintillaBase;

// The parts are built in the order they need each other: the scroller takes the lines, positioning
// takes both, and the screen items take the scroller and report their width to the look. The
// manager comes last because its Attach receives this view, which must be complete by then.
CViewEdit::CViewEdit(CEditorBuffer *buffer, IWnd *wnd, ICodeColapsingManager *manager)
    : m_pBuffer(buffer)
    , m_pWnd(wnd)
    , m_core(buffer->GetCore())
{
    QWidget *host = wnd ? wnd->GetWidget() : nullptr;
    m_widget = new CEditWidget(host, this);
    CSciDocument::Show(m_widget.data(), buffer->GetSciDocument().Pointer());
    m_look = std::make_unique<CViewLook>(m_widget.data(), m_core->GetSettings());
    m_look->SetPaintStyles(buffer->GetColouringImpl().GetPaintStyles());
    m_lines = std::make_unique<CViewLines>(m_widget.data(), *buffer);
    m_scroller = std::make_unique<CScroller>(m_widget.data(), *buffer, *m_lines, wnd);
    m_positioning = std::make_unique<CPositioning>(m_widget.data(), *buffer, *m_lines, *m_scroller, [this]() {
        CheckCaret();
    });
    m_items = std::make_unique<CScreenItems>(m_widget.data(), *m_scroller, [this](int width) {
        m_look->SetItemsWidth(width);
    });
    SetupWidget();
    ConnectWindow();
    if (manager)
        SetCollapsingManager(manager);
}

// The connections go first, so no signal of the window, the settings or the buffer reaches a view
// that is half taken down. The buffer pointer is null when OnBufferGone ran before, and then there
// is nothing to leave.
CViewEdit::~CViewEdit()
{
    m_connections.clear();
    m_managerConnections.clear();
    if (m_pBuffer)
        m_pBuffer->RemoveView(this);
    // Their width callback uses m_look, so they go while it still exists.
    m_items.reset();
    if (m_widget) {
        m_widget->Detach();
        // The lambdas connected in SetupWidget capture this view edit but have the widget as their
        // context, so they would otherwise stay connected until the deferred delete.
        m_widget->disconnect();
        m_widget->hide();
        // The widget may be running the event that ended this view edit.
        m_widget->deleteLater();
    }
}

void CViewEdit::SetupWidget()
{
    QsciScintilla *view = m_widget.data();
    view->setUtf8(true);
    view->setAutoIndent(true);
    Sci(view, Base::SCI_SETEOLMODE, Base::SC_EOL_LF);
    Sci(view, Base::SCI_SETPASTECONVERTENDINGS, 1);
    Sci(view, Base::SCI_SETLAYOUTCACHE, Base::SC_CACHE_PAGE);
    // Starts at one pixel and lets tracking widen it to the longest line shown, so short texts get
    // no needless horizontal scrolling.
    Sci(view, Base::SCI_SETSCROLLWIDTH, 1);
    Sci(view, Base::SCI_SETSCROLLWIDTHTRACKING, 1);
    Sci(view, Base::SCI_USEPOPUP, Base::SC_POPUP_NEVER);
    // The widget sends no modification notifications of its own; text changes reach this view
    // through OnTextModified.
    Sci(view, Base::SCI_SETMODEVENTMASK, 0);
    m_look->Apply();

    QObject::connect(view, &Base::SCN_UPDATEUI, view, [this](int updated) { OnUpdateUi(updated); });
    QObject::connect(view, &Base::SCN_ZOOM, view, [this]() {
        m_lines->Invalidate();
        m_look->UpdateNumbersWidth();
        m_look->sigChanged();
    });
    // The look is applied before the lines signal, so that handlers which measure lines already
    // see the new settings.
    m_connections.emplace_back(m_core->GetSettings().sigChanged.connect([this]() {
        m_look->Apply();
        m_lines->Invalidate();
        m_lines->sigChanged();
    }));
    m_connections.emplace_back(m_look->sigChanged.connect([this]() { m_lines->Invalidate(); }));
    // Takes the widget's present state as the last one seen, so the first CheckCaret reports no
    // move that did not happen.
    m_nLastAnchor = Sci(view, Base::SCI_GETANCHOR);
    m_nLastCaret = Sci(view, Base::SCI_GETCURRENTPOS);
}

// Without a window widget nothing is connected, laid out or shown here. Scintilla's own scroll bar
// is switched off only in a direction for which the window supplies one.
void CViewEdit::ConnectWindow()
{
    if (!m_pWnd || !m_pWnd->GetWidget())
        return;
    m_connections.emplace_back(m_pWnd->sigSize.connect([this]() { Layout(); }));
    if (IScrollBar *bar = m_pWnd->GetVertScrollBar()) {
        Sci(m_widget.data(), Base::SCI_SETVSCROLLBAR, 0);
        m_connections.emplace_back(bar->sigScroll.connect([this]() { m_scroller->OnVerticalScroll(); }));
    }
    if (IScrollBar *bar = m_pWnd->GetHorzScrollBar()) {
        Sci(m_widget.data(), Base::SCI_SETHSCROLLBAR, 0);
        m_connections.emplace_back(bar->sigScroll.connect([this]() { m_scroller->OnHorizontalScroll(); }));
    }
    Layout();
    m_widget->show();
}

void CViewEdit::Layout()
{
    if (m_widget && m_pWnd && m_pWnd->m_nValid == TE::Base::IBase::Alive)
        m_widget->setGeometry(m_pWnd->GetClientRect());
    m_lines->Invalidate();
}

// Throws once the buffer is gone instead of handing out a null reference, so callers need no check
// of their own.
CEditorBuffer &CViewEdit::Buffer() const
{
    if (!m_pBuffer)
        throw TE::Base::CAccessViolation(__LINE__, __FILE__);
    return *m_pBuffer;
}

// The widget is held by a QPointer, which turns null when Qt deletes the widget, for example along
// with its parent. Code that may run after that tests m_widget itself instead of calling this.
QsciScintilla *CViewEdit::View() const
{
    if (!m_widget)
        throw TE::Base::CAccessViolation(__LINE__, __FILE__);
    return m_widget.data();
}

// Drops the manager's connections, which hang on the buffer's signals, and clears the pointer so
// that the destructor does not call RemoveView on a buffer that has ended.
void CViewEdit::OnBufferGone()
{
    m_managerConnections.clear();
    m_pBuffer = nullptr;
}

// Each modification makes the line data stale, but only a completed one counts as a new text
// version and raises the signal. EndUserChange relies on that count.
void CViewEdit::OnTextModified(bool completed)
{
    m_lines->Invalidate();
    if (!completed)
        return;
    ++m_nTextVersion;
    RunWarned([this]() { sigTextChanged(); });
}

void CViewEdit::ShowDocument(void *doc)
{
    CSciDocument::Show(View(), doc);
    // Scintilla keeps the code page in the document, so it is set again for the one just shown.
    View()->setUtf8(true);
    m_look->SetPaintStyles(Buffer().GetColouringImpl().GetPaintStyles());
    m_look->Apply();
    m_lines->Invalidate();
    m_lines->sigChanged();
}

// The view edit deletes itself: it must have been created with new, and the caller may not touch
// it afterwards.
void CViewEdit::Release()
{
    delete this;
}

// Setting the same manager again does nothing, so it is not attached twice. A null manager only
// drops the old connections.
void CViewEdit::SetCollapsingManager(ICodeColapsingManager *manager)
{
    if (manager == m_pManager)
        return;
    m_managerConnections.clear();
    m_pManager = manager;
    if (!manager)
        return;
    CEditorBuffer &buffer = Buffer();
    m_managerConnections.emplace_back(
        buffer.sigTextInserted.connect([this](const CTextIterator &start, const CTextIterator &end) {
            // The view keeps a plain pointer to the manager, so each signal checks that it is
            // still alive before calling it.
            if (m_pManager && m_pManager->m_nValid == TE::Base::IBase::Alive)
                m_pManager->OnTextInserted(start.GetPos(), end.GetPos(), Buffer().GetText(start, end));
        }));
    m_managerConnections.emplace_back(
        buffer.sigTextRemoving.connect([this](const CTextIterator &start, const CTextIterator &end) {
            if (m_pManager && m_pManager->m_nValid == TE::Base::IBase::Alive)
                m_pManager->OnTextRemoving(start.GetPos(), end.GetPos());
        }));
    // Attached after the connections are made, so text changed during the call is already reported
    // to the manager.
    manager->Attach(this);
}

void CViewEdit::OnAttached()
{
    m_scroller->UpdateScrollBars();
    m_scroller->SyncScrollBars();
    // Raised directly and not through CheckCaret, which would stay silent because the caret has
    // not moved.
    RunWarned([this]() { sigCaretMoved(); });
}

QWidget *CViewEdit::GetEditWidget()
{
    return m_widget.data();
}

IDocBuffer *CViewEdit::GetDocBuffer()
{
    return &Buffer();
}

IEditorBuffer *CViewEdit::GetEditorBuffer()
{
    return &Buffer();
}

IViewBuffer *CViewEdit::GetViewBuffer()
{
    // Called only for its check: the lines refer to the buffer and must not be handed out once it
    // is gone. GetViewLines and GetPositioning do the same.
    Buffer();
    return m_lines.get();
}

IViewLines *CViewEdit::GetViewLines()
{
    Buffer();
    return m_lines.get();
}

IFontMetrics *CViewEdit::GetFontMetrics()
{
    return m_look.get();
}

IViewSettings *CViewEdit::GetViewSettings()
{
    return m_look.get();
}

IPositioning *CViewEdit::GetPositioning()
{
    Buffer();
    return m_positioning.get();
}

IScreenItems *CViewEdit::GetScreenItems()
{
    return m_items.get();
}

std::unique_ptr<IUndoGroup> CViewEdit::GetUndoGroup()
{
    // This view is the group's fallback, used when its Begin is given no edit.
    return std::make_unique<CUndoGroup>(this);
}

void CViewEdit::BeginUndoAction()
{
    Sci(View(), Base::SCI_BEGINUNDOACTION);
}

void CViewEdit::EndUndoAction()
{
    Sci(View(), Base::SCI_ENDUNDOACTION);
}

CTextPoint CViewEdit::DocPos(const CViewIterator &it) const
{
    return it.GetDocIterator().GetPos();
}

IURBase *CViewEdit::DeleteRange(const CViewTextRange &range)
{
    const CSciText &text = Buffer().GetSciText();
    const long a = text.ToBytes(DocPos(range.m_begin));
    const long b = text.ToBytes(DocPos(range.m_end));
    // The range may run backwards: with ends at bytes 12 and 5 the start is 5 and 7 bytes are
    // deleted. The caret is then left at the start with nothing selected.
    const long start = std::min(a, b);
    Sci(View(), Base::SCI_DELETERANGE, static_cast<unsigned long>(start), std::max(a, b) - start);
    FlushPendingEdits();
    Sci(View(), Base::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(start));
    CheckCaret();
    return CUndoRecord::Get();
}

// Replaces the range with the text; an empty range makes it a plain insertion. Afterwards the new
// text is selected and the caller's range is rewritten to cover it, since its old iterators
// described the text before the edit.
IURBase *CViewEdit::InsertText(CViewTextRange &range, const std::wstring &text, int)
{
    CEditorBuffer &buffer = Buffer();
    const CSciText &sciText = buffer.GetSciText();
    const CTextPoint a = DocPos(range.m_begin);
    const CTextPoint b = DocPos(range.m_end);
    const CTextPoint start = b < a ? b : a;
    const long startPos = sciText.ToBytes(start);
    const long endPos = sciText.ToBytes(b < a ? a : b);
    const QString inserted = CSciText::Normalize(QString::fromStdWString(text));
    const QByteArray bytes = inserted.toUtf8();

    // Replacing is a deletion and an insertion for Scintilla; the action makes them one undo step.
    BeginUndoAction();
    Sci(View(), Base::SCI_SETTARGETRANGE, static_cast<unsigned long>(startPos), endPos);
    SciS(View(), Base::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    EndUndoAction();
    FlushPendingEdits();

    // The end is counted in QString units of the normalized text, not in bytes: "añb" takes 4
    // bytes in UTF-8 but moves the offset by 3.
    const CTextPoint end = sciText.FromOffset(sciText.ToOffset(start) + inserted.size());
    // This message takes the caret first and the anchor second, so the caret stands at the end of
    // the inserted text.
    Sci(View(), Base::SCI_SETSELECTION, static_cast<unsigned long>(sciText.ToBytes(end)), startPos);
    range.m_begin = m_lines->IteratorAt(start);
    range.m_end = m_lines->IteratorAt(end);
    CheckCaret();
    return CUndoRecord::Get();
}

// The answer holds for the whole buffer; the range plays no part.
int CViewEdit::CanChange(const CViewTextRange &)
{
    return Buffer().IsReadOnly() ? 0 : 1;
}

void CViewEdit::Undo()
{
    View()->undo();
    CheckCaret();
}

void CViewEdit::Redo()
{
    View()->redo();
    CheckCaret();
}

int CViewEdit::CanUndo()
{
    return Sci(View(), Base::SCI_CANUNDO) ? 1 : 0;
}

int CViewEdit::CanRedo()
{
    return Sci(View(), Base::SCI_CANREDO) ? 1 : 0;
}

void CViewEdit::Cut()
{
    View()->cut();
    CheckCaret();
}

void CViewEdit::Copy()
{
    View()->copy();
}

void CViewEdit::Paste()
{
    View()->paste();
    CheckCaret();
}

void CViewEdit::SelectAll()
{
    View()->selectAll();
    CheckCaret();
}

void CViewEdit::Redraw()
{
    View()->viewport()->update();
}

void CViewEdit::RedrawLines(int, int)
{
    // Scintilla paints whole view areas; a repaint of the viewport covers any lines.
    View()->viewport()->update();
}

// Drops the cached line data before the items and the scroller refresh, so neither works from
// stale lines.
void CViewEdit::Refresh()
{
    m_lines->Invalidate();
    m_items->Refresh();
    m_scroller->Refresh(0);
}

CTextPoint CViewEdit::GetPosFromPoint(const QPoint &point)
{
    // The point comes in widget coordinates, while Scintilla counts from the viewport. Negative
    // results are raised to 0, so a point at (-5, 30) in the viewport is looked up at (0, 30).
    const QPoint at = m_scroller->WidgetToViewport(point);
    const long pos = Sci(View(), Base::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(std::max(0, at.x())), std::max(0, at.y()));
    return Buffer().GetSciText().FromBytes(pos);
}

QRect CViewEdit::GetCharRect(const CTextPoint &pos)
{
    const CSciText &text = Buffer().GetSciText();
    const long bytes = text.ToBytes(pos);
    const int x = int(Sci(View(), Base::SCI_POINTXFROMPOSITION, 0, bytes));
    const int y = int(Sci(View(), Base::SCI_POINTYFROMPOSITION, 0, bytes));
    // One cell is the width at a line's end, and also where the next position is not further
    // right, as when the line wraps there. Otherwise the distance between the two positions
    // counts: x at 40 and the next at 72 give 32, which suits tabs and wide characters.
    int width = m_look->GetCellSize().width();
    const int length = text.CharBytes(pos);
    if (length > 0 && pos.x < text.GetLineLength(pos.y)) {
        const int next = int(Sci(View(), Base::SCI_POINTXFROMPOSITION, 0, bytes + length));
        if (next > x)
            width = next - x;
    }
    return QRect(m_scroller->ViewportToWidget(QPoint(x, y)), QSize(width, m_lines->LineHeight()));
}

void CViewEdit::CollapseLines(int headerLine, int lastLine, const std::wstring &text)
{
    QsciScintilla *view = View();
    const int lines = Buffer().GetLinesCount();
    TE_ASSERT(0 <= headerLine && headerLine < lastLine && lastLine < lines);
    // Undoes an earlier collapse at this header first; otherwise the levels would be raised twice.
    ExpandLines(headerLine);
    for (int line = headerLine + 1; line <= lastLine; ++line) {
        const long level = Sci(view, Base::SCI_GETFOLDLEVEL, line);
        const long number = (level & Base::SC_FOLDLEVELNUMBERMASK) + 1;
        // Only the level number changes; the flag bits stay, so an inner header remains a header.
        Sci(view, Base::SCI_SETFOLDLEVEL, line, (level & ~long(Base::SC_FOLDLEVELNUMBERMASK)) | number);
    }
    const long header = Sci(view, Base::SCI_GETFOLDLEVEL, headerLine);
    Sci(view, Base::SCI_SETFOLDLEVEL, headerLine, header | Base::SC_FOLDLEVELHEADERFLAG);
    const QByteArray shown = QString::fromStdWString(text).toUtf8();
    // Toggles the (expanded) header: its lines hide and the text shows after it.
    SciS(view, Base::SCI_TOGGLEFOLDSHOWTEXT, headerLine, shown.constData());
    m_lines->Invalidate();
    m_lines->sigChanged();
}

// Reverses CollapseLines: shows the lines, lowers their levels by one and takes the header flag
// away. A line without that flag is left alone, which lets CollapseLines and ExpandAll call this
// on lines that head nothing.
void CViewEdit::ExpandLines(int headerLine)
{
    QsciScintilla *view = View();
    const long header = Sci(view, Base::SCI_GETFOLDLEVEL, headerLine);
    if (!(header & Base::SC_FOLDLEVELHEADERFLAG))
        return;
    // Read before the levels change, because Scintilla finds the last child by comparing levels
    // with the header's.
    const int last = int(Sci(view, Base::SCI_GETLASTCHILD, headerLine, -1));
    Sci(view, Base::SCI_FOLDLINE, headerLine, Base::SC_FOLDACTION_EXPAND);
    for (int line = headerLine + 1; line <= last; ++line) {
        const long level = Sci(view, Base::SCI_GETFOLDLEVEL, line);
        // Never goes below the base level, whatever level the line had.
        const long number = std::max<long>(Base::SC_FOLDLEVELBASE, (level & Base::SC_FOLDLEVELNUMBERMASK) - 1);
        Sci(view, Base::SCI_SETFOLDLEVEL, line, (level & ~long(Base::SC_FOLDLEVELNUMBERMASK)) | number);
    }
    Sci(view, Base::SCI_SETFOLDLEVEL, headerLine, header & ~long(Base::SC_FOLDLEVELHEADERFLAG));
    m_lines->Invalidate();
    m_lines->sigChanged();
}

// Works from the top down, so outer areas open before inner ones. An inner header at 1025 with
// children at 1026 drops to 1024 and 1025, still one apart, and is then found and expanded in its
// turn.
void CViewEdit::ExpandAll()
{
    const int lines = Buffer().GetLinesCount();
    for (int line = 0; line < lines; ++line)
        ExpandLines(line);
}

int CViewEdit::IsLineShown(int line)
{
    return Sci(View(), Base::SCI_GETLINEVISIBLE, line) ? 1 : 0;
}

int CViewEdit::IsOverwrite()
{
    return Sci(View(), Base::SCI_GETOVERTYPE) ? 1 : 0;
}

void CViewEdit::SetOverwrite(int overwrite)
{
    Sci(View(), Base::SCI_SETOVERTYPE, overwrite ? 1 : 0);
    // CheckCaret treats a change of the overtype mode as a caret move, so listeners hear of it.
    CheckCaret();
}

int CViewEdit::GetTabSize()
{
    return int(Sci(View(), Base::SCI_GETTABWIDTH));
}

bool CViewEdit::IsWritable()
{
    return !Buffer().IsReadOnly() && !View()->isReadOnly();
}

bool CViewEdit::HasText()
{
    return Sci(View(), QsciScintillaBase::SCI_GETLENGTH) > 0;
}

void CViewEdit::DeleteSelection()
{
    View()->removeSelectedText();
    CheckCaret();
}

std::pair<int, int> CViewEdit::SelectedLines() const
{
    QsciScintilla *view = View();
    const long anchor = Sci(view, Base::SCI_GETANCHOR);
    const long caret = Sci(view, Base::SCI_GETCURRENTPOS);
    const long end = std::max(anchor, caret);
    const int first = int(
        Sci(view, Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::min(anchor, caret))));
    int last = int(Sci(view, Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    if (last > first && end == Sci(view, Base::SCI_POSITIONFROMLINE, last))
        --last;
    return {first, last};
}

bool CViewEdit::CanOutdentSelection()
{
    const std::pair<int, int> lines = SelectedLines();
    for (int line = lines.first; line <= lines.second; ++line) {
        if (Sci(View(), Base::SCI_GETLINEINDENTATION, line) > 0)
            return true;
    }
    return false;
}

void CViewEdit::IndentSelection(bool outdent)
{
    QsciScintilla *view = View();
    const std::pair<int, int> lines = SelectedLines();
    // One step: the indentation width, which is the tab width unless set.
    const long indent = Sci(view, Base::SCI_GETINDENT);
    // At least one column, so that a step always moves something.
    const long step = std::max(1L, indent > 0 ? indent : Sci(view, Base::SCI_GETTABWIDTH));
    auto lineStart = [view](int line) { return Sci(view, Base::SCI_POSITIONFROMLINE, line); };
    auto indentBytes = [view, &lineStart](int line) {
        return Sci(view, Base::SCI_GETLINEINDENTPOSITION, line) - lineStart(line);
    };
    // Selection ends as line and byte offset in it; the indentation before each edit.
    struct SEnd
    {
        int line;
        long offset;
    };
    auto where = [view, &lineStart](long pos) {
        const int line
            = int(Sci(view, Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
        return SEnd{line, pos - lineStart(line)};
    };
    // Both ends are kept as line and offset because re-indenting a line shifts the byte positions
    // of all text after it, while line numbers stay the same.
    SEnd anchor = where(Sci(view, Base::SCI_GETANCHOR));
    SEnd caret = where(Sci(view, Base::SCI_GETCURRENTPOS));
    std::vector<long> before;
    for (int line = lines.first; line <= lines.second; ++line)
        before.push_back(indentBytes(line));

    BeginUndoAction();
    for (int line = lines.first; line <= lines.second; ++line) {
        const long columns = Sci(view, Base::SCI_GETLINEINDENTATION, line);
        const bool empty = Sci(view, Base::SCI_GETLINEENDPOSITION, line) == lineStart(line);
        if (outdent ? columns == 0 : empty)
            continue;
        // Counted in columns: with a step of 4, a line at 6 columns goes to 10 or back to 2, and
        // one at 3 columns goes back to 0.
        const long target = outdent ? std::max(0L, columns - step) : columns + step;
        Sci(view, Base::SCI_SETLINEINDENTATION, line, target);
    }
    EndUndoAction();
    FlushPendingEdits();

    // An end inside a re-indented line follows its text; one at the line's start stays.
    auto moved = [&](const SEnd &end) {
        long offset = end.offset;
        if (end.line >= lines.first && end.line <= lines.second && offset > 0) {
            const long old = before[static_cast<size_t>(end.line - lines.first)];
            const long now = indentBytes(end.line);
            // Works in bytes, not columns. When the indentation grows from 4 to 8, offset 6
            // becomes 10. When it shrinks from 8 to 4, offset 6 lay inside the old indentation and
            // is cut to 4, while offset 2 stays.
            offset = offset >= old ? offset + now - old : std::min(offset, now);
        }
        return lineStart(end.line) + offset;
    };
    // The caret goes first and the anchor second, which keeps the direction of the selection.
    Sci(view, Base::SCI_SETSELECTION, static_cast<unsigned long>(moved(caret)), moved(anchor));
    CheckCaret();
}

// The editing widget's calls.

IWnd *CViewEdit::GetWindow()
{
    return m_pWnd;
}

int CViewEdit::OnKeyPressed(int key)
{
    return sigKeyPressed(key);
}

// Drops the selection but leaves the caret where it is.
void CViewEdit::OnEscape()
{
    const long caret = Sci(View(), Base::SCI_GETCURRENTPOS);
    Sci(View(), Base::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(caret));
    m_scroller->Refresh(0);
    CheckCaret();
}

// Opens the bracket that EndUserChange closes: it notes the text version and the kind of key, and
// decides how the coming edit is grouped for undo.
void CViewEdit::BeginUserChange(EKeyKind kind)
{
    m_nUserChangeVersion = m_nTextVersion;
    m_nUserChangeKind = kind;
    QsciScintilla *view = View();
    const long caret = Sci(view, Base::SCI_GETCURRENTPOS);
    // The key continues the run only if nothing is selected and both caret and text are as the
    // last typed key left them. If CheckCaret has seen the caret elsewhere in between, the run is
    // over even when the caret has returned.
    const bool onRun = m_bInTypingRun && kind != OtherKey && caret == m_nRunCaret
                       && Sci(view, Base::SCI_GETANCHOR) == caret && m_nTextVersion == m_nRunTextVersion;
    int edits = 0;
    // A non-zero answer means that handlers will add edits of their own, so the action stays open
    // until EndUserChange.
    RunWarned([&]() { edits = sigEditsAfterChange(); });
    m_bGroupedUserChange = edits != 0;
    if (m_bGroupedUserChange) {
        // One step with the handlers' edits (an open action never merges with the run).
        BeginUndoAction();
    } else if (!onRun && kind != OtherKey) {
        // Scintilla merges an insertion right after the last one into its step, wherever
        // the caret went in between: an empty action ends that step.
        BeginUndoAction();
        EndUndoAction();
    }
}

void CViewEdit::EndUserChange()
{
    // Flushed first, so that changes still pending can count in the version compared next.
    FlushPendingEdits();
    // Raised while a grouped action is still open, so edits made by the handlers undo together
    // with the key's.
    if (m_nTextVersion != m_nUserChangeVersion)
        RunWarned([this]() { sigChangeCompleted(CUndoRecord::Get()); });
    if (m_bGroupedUserChange)
        EndUndoAction();
    m_bGroupedUserChange = false;
    if (!m_widget)
        return;
    m_bInTypingRun = m_nUserChangeKind == TypingKey;
    // Taken after the handlers have run, so the next key is compared with the caret and text they
    // left behind.
    m_nRunCaret = Sci(m_widget.data(), Base::SCI_GETCURRENTPOS);
    m_nRunTextVersion = m_nTextVersion;
}

void CViewEdit::OnUserAction()
{
    CheckCaret();
}

void CViewEdit::OnZoom(int step)
{
    m_look->Zoom(step);
}

void CViewEdit::BeforePaint()
{
    // Without listeners the line lookups are spared at each paint.
    if (sigBeforePaint.empty() || !m_widget)
        return;
    const long firstShown = Sci(m_widget.data(), Base::SCI_GETFIRSTVISIBLELINE);
    const long shown = Sci(m_widget.data(), Base::SCI_LINESONSCREEN);
    const int first = int(Sci(m_widget.data(), Base::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstShown)));
    const int last = int(Sci(m_widget.data(), Base::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstShown + shown + 1)));
    sigBeforePaint(first, std::max(first, last));
}

void CViewEdit::PaintOverlay(QPainter &painter)
{
    m_items->Paint(painter);
    if (sigPaintAfterText.empty())
        return;
    painter.save();
    // Lets handlers draw in widget coordinates, the same that GetCharRect returns. With the
    // viewport 40 pixels from the widget's left edge, a handler's x of 50 lands at 10 in the
    // viewport.
    painter.translate(-m_scroller->ViewportToWidget(QPoint(0, 0)));
    sigPaintAfterText(&painter);
    painter.restore();
}

bool CViewEdit::OnMarginPress(const QPoint &viewportPos, int modifiers)
{
    return m_items->Press(m_scroller->ViewportToWidget(viewportPos), modifiers);
}

bool CViewEdit::IsInTextArea(const QPoint &viewportPos)
{
    return m_items->IsInTextArea(m_scroller->ViewportToWidget(viewportPos));
}

QPoint CViewEdit::CaretGlobalPos()
{
    const long pos = Sci(View(), Base::SCI_GETCURRENTPOS);
    const QPoint at(int(Sci(View(), Base::SCI_POINTXFROMPOSITION, 0, pos)),
                    int(Sci(View(), Base::SCI_POINTYFROMPOSITION, 0, pos)));
    return View()->viewport()->mapToGlobal(at);
}

void CViewEdit::OnContextMenu(const QPoint &globalPos)
{
    m_core->PopupContextMenu(globalPos);
}

void CViewEdit::OnUpdateUi(int updated)
{
    if (updated & (Base::SC_UPDATE_V_SCROLL | Base::SC_UPDATE_H_SCROLL))
        m_scroller->SyncScrollBars();
    if (updated & Base::SC_UPDATE_CONTENT) {
        m_look->UpdateNumbersWidth();
        const int count = m_lines->GetLinesCount();
        // The signal is raised only when the number of view lines differs from the last one seen;
        // that starts at -1, so the first content update raises it.
        if (count != m_nViewLineCount) {
            m_nViewLineCount = count;
            RunWarned([this]() { m_lines->sigChanged(); });
        }
    }
    if (updated & Base::SC_UPDATE_SELECTION)
        CheckCaret();
}

// Replaces the previous highlight as a whole, so calling it with no ranges just clears. Empty and
// reversed ranges are skipped. Without a widget or buffer it returns quietly.
void CViewEdit::SetPairHighlights(const std::vector<std::pair<CTextPoint, CTextPoint>> &ranges,
                                  std::uint32_t textColor,
                                  std::uint32_t backColor,
                                  int fontStyle)
{
    if (!m_widget || !m_pBuffer)
        return;
    QsciScintilla *view = View();
    if (m_bPairPainted) {
        const long length = Sci(view, QsciScintillaBase::SCI_GETLENGTH);
        for (int indicator : {Indicator::PairHighlight, Indicator::PairText}) {
            Sci(view, QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
            Sci(view, QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
        }
        RestorePairFont();
        m_bPairPainted = false;
    }
    const CSciText &sciText = Buffer().GetSciText();
    for (const auto &range : ranges) {
        const long start = sciText.ToBytes(range.first);
        const long end = sciText.ToBytes(range.second);
        if (end <= start)
            continue;
        const std::pair<int, std::uint32_t> paints[] = {{Indicator::PairHighlight, backColor},
                                                        {Indicator::PairText, textColor}};
        for (const auto &paint : paints) {
            // No colour means this indicator stays unset, and the text keeps its own look there.
            if (paint.second == kNoColor)
                continue;
            Sci(view, QsciScintillaBase::SCI_SETINDICATORCURRENT, paint.first);
            // The colour travels in the indicator's value; the added bit keeps black, which is 0,
            // from counting as no indicator.
            Sci(view, QsciScintillaBase::SCI_SETINDICATORVALUE, static_cast<unsigned long>(ToSciColor(paint.second) | Indicator::kValueBit));
            Sci(view, QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
            m_bPairPainted = true;
        }
        if (PaintPairFont(start, end, fontStyle))
            m_bPairPainted = true;
    }
}

bool CViewEdit::PaintPairFont(long start, long end, int fontStyle)
{
    // Fonts come only from styles, whose low bits are the font flags: the pair's
    // characters take their own style with the pair's flags added, and an indicator that
    // moves with the text remembers the style they had.
    const int flags = fontStyle & (FontBold | FontItalic | FontUnderline);
    if (flags == 0)
        return false;
    QsciScintilla *view = View();
    bool painted = false;
    // Goes run by run over characters of equal style, since each run needs its own remembered
    // style.
    for (long at = start; at < end;) {
        const long style = StyleByteAt(view, at);
        long runEnd = at + 1;
        while (runEnd < end && StyleByteAt(view, runEnd) == style)
            ++runEnd;
        const long paintedStyle = style | flags;
        // A run that already has the flags is left alone, so nothing is remembered for it.
        if (paintedStyle != style) {
            Sci(view, QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(at), 0);
            Sci(view, QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(runEnd - at), paintedStyle);
            Sci(view, QsciScintillaBase::SCI_SETINDICATORCURRENT, Indicator::PairFont);
            // The own style sits in the low byte and the painted one in the next: style 8 painted
            // as 9 is stored as 0x908, plus the value bit.
            Sci(view, QsciScintillaBase::SCI_SETINDICATORVALUE,
                static_cast<unsigned long>(style | (paintedStyle << 8) | Indicator::kValueBit));
            Sci(view, QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(at), runEnd - at);
            painted = true;
        }
        at = runEnd;
    }
    return painted;
}

// Walks the whole document from one indicator run to the next, because the text may have moved
// since it was painted. The indicator is cleared only at the end, as its values are needed on the
// way.
void CViewEdit::RestorePairFont()
{
    QsciScintilla *view = View();
    const long length = Sci(view, QsciScintillaBase::SCI_GETLENGTH);
    for (long at = 0; at < length;) {
        const long value = Sci(view, QsciScintillaBase::SCI_INDICATORVALUEAT, Indicator::PairFont, static_cast<unsigned long>(at));
        long runEnd = Sci(view, QsciScintillaBase::SCI_INDICATOREND, Indicator::PairFont, static_cast<unsigned long>(at));
        // An end that does not lie ahead would keep the loop in place, so it jumps to the end of
        // the text.
        if (runEnd <= at)
            runEnd = length;
        if (value != 0) {
            // A character restyled since (a new colouring pass) keeps its new style.
            const long original = value & 0xFF;
            const long painted = (value >> 8) & 0xFF;
            for (long pos = at; pos < runEnd; ++pos) {
                if (StyleByteAt(view, pos) == painted) {
                    Sci(view, QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(pos), 0);
                    Sci(view, QsciScintillaBase::SCI_SETSTYLING, 1, original);
                }
            }
        }
        at = runEnd;
    }
    Sci(view, QsciScintillaBase::SCI_SETINDICATORCURRENT, Indicator::PairFont);
    Sci(view, QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
}

// Compares anchor, caret and overtype mode with the last ones seen, so it may be called after any
// action and raises nothing when all are the same.
void CViewEdit::CheckCaret()
{
    if (!m_widget)
        return;
    const long anchor = Sci(m_widget.data(), Base::SCI_GETANCHOR);
    const long caret = Sci(m_widget.data(), Base::SCI_GETCURRENTPOS);
    const int overtype = int(Sci(m_widget.data(), Base::SCI_GETOVERTYPE));
    const bool moved = anchor != m_nLastAnchor || caret != m_nLastCaret || overtype != m_nLastOvertype;
    const bool wasEmpty = m_nLastAnchor == m_nLastCaret;
    // A bare caret that moves from 5 to 6 changes no selection. Going from 5 to a selection of 5
    // to 8, or back, does.
    const bool selectionChanged = (anchor != m_nLastAnchor || caret != m_nLastCaret) && !(wasEmpty && anchor == caret);
    // Stored before the signals are raised, so a handler that leads back here does not report the
    // same move again.
    m_nLastAnchor = anchor;
    m_nLastCaret = caret;
    m_nLastOvertype = overtype;
    // Typing can no longer join the last run once the caret has left its end or something is
    // selected.
    if (caret != m_nRunCaret || anchor != caret)
        m_bInTypingRun = false;
    if (moved)
        RunWarned([this]() { sigCaretMoved(); });
    if (selectionChanged)
        RunWarned([this]() { sigSelectionChanged(); });
}

} // namespace Editor
} // namespace TE
