#pragma once
// The view edit: one editing widget in a view's window, showing its buffer's document,
// with the parts the system reaches through IViewEdit.

#include "Interface/IViewEdit.h"
#include "Outside/Editor/EditWidget.h"
#include "Outside/Editor/UndoGroup.h"

#include <boost/signals2/connection.hpp>

#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

class QsciScintilla;

namespace TE {
namespace Editor {

class CEditorBuffer;
class CEditorCore;
class CViewLook;
class CViewLines;
class CScroller;
class CPositioning;
class CScreenItems;

class CViewEdit final : public IViewEdit, public IHighlighter, private CEditWidget::IOwner
{
public:
    CViewEdit(CEditorBuffer *buffer, IWnd *wnd, ICodeColapsingManager *manager);
    ~CViewEdit() override;
    CViewEdit(const CViewEdit &) = delete;
    CViewEdit &operator=(const CViewEdit &) = delete;

    // Calls of the buffer.
    void OnBufferGone();
    void OnTextModified(bool completed);
    void ShowDocument(void *doc);

    void Release() override;
    IWnd *GetWnd() override { return m_pWnd; }
    void SetDocument(TE::SDK::IStandartDocument *document) override { m_pDocument = document; }
    TE::SDK::IStandartDocument *GetDocument() override { return m_pDocument; }
    void SetCollapsingManager(ICodeColapsingManager *manager) override;
    ICodeColapsingManager *GetCollapsingManager() override { return m_pManager; }
    void OnAttached() override;
    QWidget *GetEditWidget() override;

    IDocBuffer *GetDocBuffer() override;
    IEditorBuffer *GetEditorBuffer() override;
    IViewBuffer *GetViewBuffer() override;
    IViewLines *GetViewLines() override;
    IFontMetrics *GetFontMetrics() override;
    IViewSettings *GetViewSettings() override;
    IPositioning *GetPositioning() override;
    IScreenItems *GetScreenItems() override;
    IHighlighter *GetHighlighter() override { return this; }
    void SetPairHighlights(const std::vector<std::pair<CTextPoint, CTextPoint>> &ranges,
                           std::uint32_t textColor,
                           std::uint32_t backColor,
                           int fontStyle) override;

    std::unique_ptr<IUndoGroup> GetUndoGroup() override;
    void BeginUndoAction() override;
    void EndUndoAction() override;
    IURBase *DeleteRange(const CViewTextRange &range) override;
    IURBase *InsertText(CViewTextRange &range, const std::wstring &text, int flags) override;
    int CanChange(const CViewTextRange &range) override;
    void Undo() override;
    void Redo() override;
    int CanUndo() override;
    int CanRedo() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void SelectAll() override;

    void Redraw() override;
    void RedrawLines(int firstLine, int lastLine) override;
    // Also the highlighter's refresh: the colours are read again at the next paint.
    void Refresh() override;

    CTextPoint GetPosFromPoint(const QPoint &point) override;
    QRect GetCharRect(const CTextPoint &pos) override;

    void CollapseLines(int headerLine, int lastLine, const std::wstring &text) override;
    void ExpandLines(int headerLine) override;
    void ExpandAll() override;
    int IsLineShown(int line) override;

    int IsOverwrite() override;
    void SetOverwrite(int overwrite) override;
    int GetTabSize() override;

    // Editing of the "&Edit" menu and the indent keys.
    bool IsWritable();
    bool HasText();
    void DeleteSelection();
    // Indents (outdent: unindents) by one indentation step each line the selection
    // touches, as one undo step; a selection that ends at the start of a line leaves that
    // line alone, and empty lines get no indentation. The selection keeps its text.
    void IndentSelection(bool outdent);
    // Whether unindenting would change anything: a line of the selection is indented.
    bool CanOutdentSelection();

private:
    // The pair's characters in its font flags; answers whether any changed.
    bool PaintPairFont(long start, long end, int fontStyle);
    // Gives the characters painted so their own style back.
    void RestorePairFont();
    // The lines the selection touches, for indenting: first and last.
    std::pair<int, int> SelectedLines() const;

    IWnd *GetWindow() override;
    CViewEdit *GetViewEdit() override { return this; }
    int OnKeyPressed(int key) override;
    void OnEscape() override;
    void BeginUserChange(EKeyKind kind) override;
    void EndUserChange() override;
    void EndTypingRun() override { m_bInTypingRun = false; }
    void OnUserAction() override;
    void OnZoom(int step) override;
    void BeforePaint() override;
    void PaintOverlay(QPainter &painter) override;
    bool OnMarginPress(const QPoint &viewportPos, int modifiers) override;
    bool IsInTextArea(const QPoint &viewportPos) override;
    QPoint CaretGlobalPos() override;
    void OnContextMenu(const QPoint &globalPos) override;

    void SetupWidget();
    void ConnectWindow();
    void Layout();
    void OnUpdateUi(int updated);
    // Raises the caret and selection events when they changed.
    void CheckCaret();
    CEditorBuffer &Buffer() const;
    QsciScintilla *View() const;
    CTextPoint DocPos(const CViewIterator &it) const;

    CEditorBuffer *m_pBuffer;
    IWnd *m_pWnd;
    ICodeColapsingManager *m_pManager = nullptr;
    TE::SDK::IStandartDocument *m_pDocument = nullptr;
    std::shared_ptr<CEditorCore> m_core;
    QPointer<CEditWidget> m_widget;
    std::unique_ptr<CViewLook> m_look;
    std::unique_ptr<CViewLines> m_lines;
    std::unique_ptr<CScroller> m_scroller;
    std::unique_ptr<CPositioning> m_positioning;
    std::unique_ptr<CScreenItems> m_items;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::vector<boost::signals2::scoped_connection> m_managerConnections;

    int m_nTextVersion = 0;
    int m_nUserChangeVersion = 0;
    bool m_bGroupedUserChange = false;
    EKeyKind m_nUserChangeKind = OtherKey;
    // The run of typed keys the next one may join: where the last one left the caret
    // and the text.
    bool m_bInTypingRun = false;
    long m_nRunCaret = -1;
    int m_nRunTextVersion = -1;
    int m_nViewLineCount = -1;
    long m_nLastAnchor = -1;
    long m_nLastCaret = -1;
    // A pair is painted (the next call clears it).
    bool m_bPairPainted = false;
    int m_nLastOvertype = 0;
};

} // namespace Editor
} // namespace TE
