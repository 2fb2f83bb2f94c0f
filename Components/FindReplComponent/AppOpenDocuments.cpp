#include "Components/FindReplComponent/AppOpenDocuments.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IPortfolio.h"
#include "Interface/IViewEdit.h"
#include "Components/FindReplComponent/CurrentVEFindText.h"

using namespace TE::SDK;

QStringList CAppOpenDocuments::GetNames()
{
    QStringList names;
    if (!m_pApp || !m_pApp->GetDocManager())
        return names;
    for (const std::wstring &title : m_pApp->GetDocManager()->GetDocumentTitles()) {
        const QString name = QString::fromStdWString(title);
        if (Find(name))
            names.append(name);
    }
    return names;
}

IStandartDocument *CAppOpenDocuments::Find(const QString &name)
{
    try {
        return m_pApp->GetDocManager()->FindStandartDocument(name.toStdWString());
    } catch (const std::exception &) {
        return nullptr;
    }
}

bool CAppOpenDocuments::GetText(const QString &name, TE::Find::FindString &text)
{
    IStandartDocument *document = Find(name);
    if (!document)
        return false;
    try {
        TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
        if (!buffer || !buffer->GetDocBuffer())
            return false;
        text = buffer->GetDocBuffer()->GetWholeText(L"\n");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool CAppOpenDocuments::ReplaceWholeText(const QString &name, const TE::Find::FindString &text)
{
    IStandartDocument *document = Find(name);
    if (!document)
        return false;
    auto *view = dynamic_cast<IStandartView *>(document->GetActiveView());
    TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
    if (!edit)
        return false;
    TE::Editor::IEditorBuffer *buffer = edit->GetEditorBuffer();
    if (buffer && buffer->IsReadOnly())
        return false;
    edit->BeginUndoAction();
    edit->SelectAll();
    TE::Editor::CViewTextRange range = edit->GetPositioning()->GetCaret()->GetSelection();
    const bool changed = edit->CanChange(range) != 0;
    if (changed)
        edit->InsertText(range, text, 0);
    edit->EndUndoAction();
    return changed;
}

QStringList CAppOpenDocuments::GetProjectNames()
{
    QStringList names;
    try {
        auto component = boost::dynamic_pointer_cast<TE::Portfolio::IPMComponent>(
            m_pApp->GetComponent(L"IPMComponent"));
        TE::Portfolio::IPortfolio *project = component ? component->GetPortfolio() : nullptr;
        if (!project)
            return names;
        std::vector<std::wstring> files;
        project->GetFiles(files);
        for (const std::wstring &file : files)
            names.append(QString::fromStdWString(file));
        const int active = names.indexOf(QString::fromStdWString(m_pApp->GetDocManager()->GetActiveDocument()->GetTitle()));
        if (active > 0)
            names.move(active, 0);
    } catch (const std::exception &) {
        // No project manager or no active document: the names gathered so far.
    }
    return names;
}

bool CAppOpenDocuments::GetSelection(QString &name, TE::Find::FindString &text, int &start, int &end)
{
    try {
        IDocument *document = m_pApp->GetDocManager()->GetActiveDocument();
        auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
        TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (!edit)
            return false;
        name = QString::fromStdWString(document->GetTitle());
        CCurrentVEFindText target(edit);
        text = target.GetText();
        target.GetSelection(start, end);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool CAppOpenDocuments::ReplaceSelection(const TE::Find::FindString &text)
{
    try {
        IDocument *document = m_pApp->GetDocManager()->GetActiveDocument();
        auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
        TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (!edit || (edit->GetEditorBuffer() && edit->GetEditorBuffer()->IsReadOnly()))
            return false;
        CCurrentVEFindText target(edit);
        int start = 0, end = 0;
        target.GetSelection(start, end);
        TE::Editor::CViewTextRange range = edit->GetPositioning()->GetCaret()->GetSelection();
        if (!edit->CanChange(range))
            return false;
        edit->BeginUndoAction();
        edit->InsertText(range, text, 0);
        edit->EndUndoAction();
        // The selection covers the new text, so that the scope stays the same part.
        target.Select(start, start + static_cast<int>(text.size()));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
