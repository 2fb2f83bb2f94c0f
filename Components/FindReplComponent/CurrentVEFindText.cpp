/*
 * Presents an editing view's text to the search engine and carries out selections and replacements
 * in the view. Positions cross this border as offsets into the text with lines joined by "\n"; the
 * document buffer converts them to and from line and column points. The source class works on a
 * copy of the text, so it reads the view again after each successful replacement. The free
 * functions hold no state and serve the class for open documents as well.
 */
#include "Components/FindReplComponent/CurrentVEFindText.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"

#include <algorithm>

namespace {
// The title only names the source, so a failure to get it gives an empty name instead of stopping
// the search.
QString TitleOf(TE::Editor::IViewEdit *edit)
{
    try {
        TE::SDK::IStandartDocument *document = edit ? edit->GetDocument() : nullptr;
        return document ? QString::fromStdWString(document->GetTitle()) : QString();
    } catch (const std::exception &) {
        return QString();
    }
}
} // namespace

// The view must not be null, since Reread uses it at once, and it must outlive this source, which
// keeps only the pointer.
CCurrentVEFindText::CCurrentVEFindText(TE::Editor::IViewEdit *edit)
    : CAppFindTextBase(nullptr, TitleOf(edit))
    , m_pEdit(edit)
{
    Reread();
}

void CCurrentVEFindText::Reread()
{
    SetText(m_pEdit->GetDocBuffer()->GetWholeText(L"\n"));
}

void CCurrentVEFindText::GetSelection(int &start, int &end)
{
    GetViewSelection(m_pEdit, start, end);
}

void CCurrentVEFindText::Select(int start, int end)
{
    SelectInView(m_pEdit, start, end);
}

void CCurrentVEFindText::Replace(const TE::Find::FindString &text)
{
    // A refused replacement leaves view and copy unchanged, so the copy needs no new reading.
    if (ReplaceViewSelection(m_pEdit, text, true))
        Reread();
}

TE::Find::EWriteBack CCurrentVEFindText::ReplaceWholeText(const TE::Find::FindString &text,
                                                          const std::vector<TE::Find::SReplacement> &replacements)
{
    (void)replacements;
    // The new text already contains all replacements and is written in one piece, so the list of
    // single ones is not needed.
    if (!ReplaceWholeViewText(m_pEdit, text))
        return TE::Find::EWriteBack::CannotWrite;
    Reread();
    return TE::Find::EWriteBack::Written;
}

std::unique_ptr<CCurrentVEFindText> CreateCurrentViewSource(TE::SDK::IApplication *app)
{
    TE::Editor::IViewEdit *edit = app ? app->FindActiveViewEdit() : nullptr;
    return edit ? std::make_unique<CCurrentVEFindText>(edit) : nullptr;
}

QString SelectedViewText(TE::Editor::IViewEdit *edit)
{
    TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    TE::CTextPoint from = caret->GetDocAnchor();
    TE::CTextPoint to = caret->GetDocCaret();
    // A selection made backwards has its anchor after the caret; the range needs its ends in text
    // order.
    if (to < from)
        std::swap(from, to);
    return QString::fromStdWString(edit->GetDocBuffer()->GetRangeText(from, to, L"\n"));
}

void GetViewSelection(TE::Editor::IViewEdit *edit, int &start, int &end)
{
    TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    const int anchor = buffer->ToOffset(caret->GetDocAnchor());
    const int at = buffer->ToOffset(caret->GetDocCaret());
    // An anchor at 9 with the caret at 4 gives 4 and 9; without a selection both are the caret's
    // offset.
    start = std::min(anchor, at);
    end = std::max(anchor, at);
}

void SelectInView(TE::Editor::IViewEdit *edit, int start, int end)
{
    TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    edit->GetPositioning()->GetCaret()->SetDocSelection(buffer->FromOffset(start), buffer->FromOffset(end));
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

namespace {
bool ReadOnly(TE::Editor::IViewEdit *edit)
{
    TE::Editor::IEditorBuffer *buffer = edit->GetEditorBuffer();
    // A view without an editor buffer does not count as read-only; CanChange still decides for it.
    return buffer && buffer->IsReadOnly();
}
} // namespace

bool ReplaceViewSelection(TE::Editor::IViewEdit *edit, const TE::Find::FindString &text, bool collapse)
{
    if (ReadOnly(edit))
        return false;
    // The start is taken before the insert, which changes the text and may move the caret. With 4
    // to 9 selected and a text of 3 characters, the new end is 7: the selection becomes 4 to 7, or
    // 7 to 7 with collapse.
    int start = 0, end = 0;
    GetViewSelection(edit, start, end);
    TE::Editor::CViewTextRange range = edit->GetPositioning()->GetCaret()->GetSelection();
    if (!edit->CanChange(range))
        return false;
    edit->BeginUndoAction();
    edit->InsertText(range, text, 0);
    edit->EndUndoAction();
    const int inserted = start + static_cast<int>(text.size());
    TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    edit->GetPositioning()->GetCaret()->SetDocSelection(buffer->FromOffset(collapse ? inserted : start),
                                                       buffer->FromOffset(inserted));
    return true;
}

bool ReplaceWholeViewText(TE::Editor::IViewEdit *edit, const TE::Find::FindString &text)
{
    if (ReadOnly(edit))
        return false;
    TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    // Noted before SelectAll, which moves the caret. A refused change puts the caret back here,
    // but without the selection there was.
    const TE::CTextPoint was = caret->GetDocCaret();
    edit->SelectAll();
    TE::Editor::CViewTextRange range = caret->GetSelection();
    if (!edit->CanChange(range)) {
        caret->SetDocSelection(was, was);
        return false;
    }
    edit->BeginUndoAction();
    edit->InsertText(range, text, 0);
    edit->EndUndoAction();
    TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    const TE::CTextPoint at = was.y < buffer->GetLinesCount() ? buffer->ClampPos(was)
                                                               : buffer->FromOffset(buffer->GetTextLength());
    caret->SetDocSelection(at, at);
    return true;
}
