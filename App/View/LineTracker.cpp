#include "App/View/LineTracker.h"

#include "App/View/LineTrackerViewItem.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"

using TE::Editor::CTextIterator;

void CLineTracker::Attach(TE::SDK::IStandartDocument *document, TE::Editor::IViewEdit *edit)
{
    m_pDocument = document;
    m_pEdit = edit;
    if (!document || !edit)
        return;
    edit->GetScreenItems()->AddItem(new CLineTrackerViewItem(this), TE::Editor::IScreenItems::LineTracker);
    m_connections.emplace_back(
        document->sigDocSaved.connect([this](TE::SDK::IDocument *saved) { OnDocumentSaved(saved); }));
    TE::Editor::IDocBuffer *buffer = Buffer();
    // The marks are read when painting; the edits themselves need no bookkeeping.
    m_connections.emplace_back(buffer->sigTextInsertedCount.connect([](const CTextIterator &, int) {}));
    m_connections.emplace_back(
        buffer->sigTextInserted.connect([](const CTextIterator &, const CTextIterator &) {}));
    for (int line = 0; line < buffer->GetLinesCount(); ++line)
        buffer->GetLineInfo(line).m_sInitialText = buffer->GetLineText(line);
}

void CLineTracker::Detach()
{
    m_connections.clear();
    m_pEdit = nullptr;
    m_pDocument = nullptr;
}

TE::Editor::IDocBuffer *CLineTracker::Buffer() const
{
    return m_pEdit ? m_pEdit->GetDocBuffer() : nullptr;
}

bool CLineTracker::IsChangedSinceLoad(int line)
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    if (!buffer || line < 0 || line >= buffer->GetLinesCount())
        return false;
    const TE::Base::SDocLineInfo *info = buffer->FindLineInfo(line);
    const std::wstring initial = info ? info->m_sInitialText : std::wstring();
    return buffer->GetLineText(line) != initial;
}

bool CLineTracker::IsUnchangedSinceSave(int line)
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    if (!buffer || line < 0 || line >= buffer->GetLinesCount())
        return false;
    const TE::Base::SDocLineInfo *info = buffer->FindLineInfo(line);
    const std::wstring saved = info ? info->m_sSavedText : std::wstring();
    return buffer->GetLineText(line) == saved;
}

void CLineTracker::OnDocumentSaved(TE::SDK::IDocument *)
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    if (!buffer)
        return;
    for (int line = 0; line < buffer->GetLinesCount(); ++line) {
        TE::Base::SDocLineInfo &info = buffer->GetLineInfo(line);
        const std::wstring current = buffer->GetLineText(line);
        if (!info.m_sInitialText.empty() && current != info.m_sInitialText) {
            info.m_nChangeFlag2 = 1;
            info.m_nChangeFlag1 = 0;
        }
        info.m_sSavedText = current;
    }
}
