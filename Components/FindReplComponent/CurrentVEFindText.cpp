#include "Components/FindReplComponent/CurrentVEFindText.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IViewEdit.h"

#include <algorithm>

TE::Find::FindString CCurrentVEFindText::GetText()
{
    return m_pEdit->GetDocBuffer()->GetWholeText(L"\n");
}

void CCurrentVEFindText::GetSelection(int &start, int &end)
{
    TE::Editor::ICaret *caret = m_pEdit->GetPositioning()->GetCaret();
    TE::Editor::IDocBuffer *buffer = m_pEdit->GetDocBuffer();
    const int anchor = buffer->ToOffset(caret->GetDocAnchor());
    const int at = buffer->ToOffset(caret->GetDocCaret());
    start = std::min(anchor, at);
    end = std::max(anchor, at);
}

void CCurrentVEFindText::Select(int start, int end)
{
    TE::Editor::IDocBuffer *buffer = m_pEdit->GetDocBuffer();
    m_pEdit->GetPositioning()->GetCaret()->SetDocSelection(buffer->FromOffset(start), buffer->FromOffset(end));
    m_pEdit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

void CCurrentVEFindText::Replace(const TE::Find::FindString &text)
{
    TE::Editor::CViewTextRange range = m_pEdit->GetPositioning()->GetCaret()->GetSelection();
    if (!m_pEdit->CanChange(range))
        return;
    m_pEdit->BeginUndoAction();
    m_pEdit->InsertText(range, text, 0);
    m_pEdit->EndUndoAction();
    // The selection ends empty after the inserted text.
    int start = 0, end = 0;
    GetSelection(start, end);
    m_pEdit->GetPositioning()->GetCaret()->SetDocSelection(m_pEdit->GetDocBuffer()->FromOffset(end),
                                                          m_pEdit->GetDocBuffer()->FromOffset(end));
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
    if (to < from)
        std::swap(from, to);
    return QString::fromStdWString(edit->GetDocBuffer()->GetRangeText(from, to, L"\n"));
}
