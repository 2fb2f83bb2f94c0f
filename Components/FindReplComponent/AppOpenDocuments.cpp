/*
 * Lets the search engine list, read, change and open the application's documents by name. A name
 * is looked up afresh on each call and no document pointer is kept, so a document closed in
 * between is simply not found. Texts and selection offsets both refer to the document's lines
 * joined by "\n", which lets the engine use one to index the other. Files that are to open with
 * new text wait in a queue, and each turn of the event loop takes one of them.
 */
#include "Components/FindReplComponent/AppOpenDocuments.h"

#include "App/App/DocManager.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IEncoding.h"
#include "Interface/IPortfolio.h"
#include "Interface/IViewEdit.h"
#include "Interface/IWnd.h"
#include "Components/FindReplComponent/CurrentVEFindText.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

using namespace TE::SDK;

QStringList CAppOpenDocuments::GetNames()
{
    QStringList names;
    if (!m_pApp || !m_pApp->GetDocManager())
        return names;
    for (const std::wstring &title : m_pApp->GetDocManager()->GetDocumentTitles()) {
        const QString name = QString::fromStdWString(title);
        // The manager's titles may include documents of other kinds; only those that Find returns
        // as standard documents are listed.
        if (Find(name))
            names.append(name);
    }
    return names;
}

// Needs an application with a document manager; GetNames and Open test for both before they come
// here. An exception from the manager counts as "not open".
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
        // Read from the buffer and not from a view, so a document whose view was never shown can
        // be searched too. On failure the caller's text is not assigned.
        TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
        if (!buffer || !buffer->GetDocBuffer())
            return false;
        text = buffer->GetDocBuffer()->GetWholeText(L"\n");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

TE::Editor::IViewEdit *CAppOpenDocuments::EditOf(const QString &name)
{
    IStandartDocument *document = Find(name);
    if (!document)
        return nullptr;
    try {
        // The active view may be of another kind than a standard one; the cast then gives null,
        // and callers treat the document as having no editor.
        auto *view = dynamic_cast<IStandartView *>(document->GetActiveView());
        return view ? view->GetViewEdit() : nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}

bool CAppOpenDocuments::ReplaceWholeText(const QString &name, const TE::Find::FindString &text)
{
    // A document whose view was never shown has no editor to lay out: its buffer takes
    // the text, and the view shows it when the user goes there.
    if (IStandartDocument *document = Find(name)) {
        try {
            auto *window = dynamic_cast<TE::Editor::IWnd *>(document->GetActiveView());
            QWidget *widget = window ? window->GetWidget() : nullptr;
            TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
            // Only a window that exists and is hidden takes the buffer path, and its result is
            // final: a failure there is not tried again through the editor. A visible document
            // goes on to the view below.
            if (widget && !widget->isVisible() && buffer)
                return buffer->ReplaceWholeText(text);
        } catch (const std::exception &) {
            return false;
        }
    }
    // Also reached when the name is not open; EditOf then gives null and the answer is false.
    TE::Editor::IViewEdit *edit = EditOf(name);
    return edit && ReplaceWholeViewText(edit, text);
}

QString CAppOpenDocuments::GetActiveName()
{
    try {
        TE::Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
        IStandartDocument *document = edit ? edit->GetDocument() : nullptr;
        return document ? QString::fromStdWString(document->GetTitle()) : QString();
    } catch (const std::exception &) {
        return QString();
    }
}

bool CAppOpenDocuments::GetDocumentSelection(const QString &name, int &start, int &end)
{
    // When there is no editor, start and end keep the caller's values.
    TE::Editor::IViewEdit *edit = EditOf(name);
    if (!edit)
        return false;
    GetViewSelection(edit, start, end);
    return true;
}

bool CAppOpenDocuments::Select(const QString &name, int start, int end)
{
    IStandartDocument *document = Find(name);
    auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
    TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
    if (!edit)
        return false;
    // If the active view can't be told, null stays here, differs from the wanted view and so makes
    // the frame come to the front. A view already active is not activated again.
    IView *active = nullptr;
    try {
        active = m_pApp->GetActiveView();
    } catch (const std::exception &) {
        active = nullptr;
    }
    if (active != static_cast<IView *>(view))
        view->ActivateFrame();
    SelectInView(edit, start, end);
    return true;
}

bool CAppOpenDocuments::ReplaceSelection(const QString &name, const TE::Find::FindString &text, bool collapse)
{
    TE::Editor::IViewEdit *edit = EditOf(name);
    return edit && ReplaceViewSelection(edit, text, collapse);
}

bool CAppOpenDocuments::Open(const QString &path, const QByteArray &encoding)
{
    IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents)
        return false;
    // An empty encoding name leaves the decoder null, and OpenFile gets it that way.
    TE::Encoding::IEnc *decoder = nullptr;
    if (!encoding.isEmpty() && m_pApp->GetEncoding())
        decoder = m_pApp->GetEncoding()->FindByName(QString::fromLatin1(encoding));
    try {
        // Success needs both steps: the file must open and then be found under the same path as a
        // standard document, or the engine could not reach it by name.
        return documents->OpenFile(path.toStdWString(), decoder) && Find(path);
    } catch (const std::exception &) {
        return false;
    }
}

bool CAppOpenDocuments::OpenWithText(const QString &path, const QByteArray &encoding, const TE::Find::FindString &text)
{
    if (!m_pApp || !m_pApp->GetDocManager() || !QFileInfo(path).isFile())
        return false;
    // True only means that the file is queued; whether it opens and takes the text shows later and
    // is not reported back.
    m_queued.push_back({path, encoding, text});
    // Only the entry that finds the queue empty starts a turn, and OpenNextQueued starts each
    // following one. Three files queued in a row give one timer here and two there.
    if (m_queued.size() == 1)
        QTimer::singleShot(0, &m_turns, [this] { OpenNextQueued(); });
    return true;
}

void CAppOpenDocuments::OpenNextQueued()
{
    // A turn can find nothing to do: if a file is queued while the last one is being opened, both
    // OpenWithText and the end of this method start a turn, and the first of them takes the file.
    if (m_queued.empty())
        return;
    // Taken out of the queue before any opening starts, so that a file queued meanwhile can't
    // disturb the entry in use and a failing file is not tried again.
    const SQueuedOpen next = std::move(m_queued.front());
    m_queued.pop_front();
    // OpenBehind belongs to this concrete manager. With any other one the cast gives null and the
    // entry is dropped without being opened.
    auto *documents = dynamic_cast<CTEDocManager *>(m_pApp->GetDocManager());
    TE::Encoding::IEnc *decoder = nullptr;
    if (!next.encoding.isEmpty() && m_pApp->GetEncoding())
        decoder = m_pApp->GetEncoding()->FindByName(QString::fromLatin1(next.encoding));
    try {
        // Into a tab behind the one in front; its buffer takes the text (its view, never
        // shown, has no editor yet).
        if (documents && documents->OpenBehind(next.path.toStdWString(), decoder) && Find(next.path))
            ReplaceWholeText(next.path, next.text);
    } catch (const std::exception &) {
        // This file stays as it is on disk; the others still open.
    }
    // Placed after the catch, so that a file that fails to open doesn't hold up the rest.
    if (!m_queued.empty())
        QTimer::singleShot(0, &m_turns, [this] { OpenNextQueued(); });
}

std::unique_ptr<TE::Find::CFindText> CAppOpenDocuments::CreateCurrentViewSource()
{
    try {
        // The leading "::" picks the free function; without it the name would mean this method.
        return ::CreateCurrentViewSource(m_pApp);
    } catch (const std::exception &) {
        return nullptr;
    }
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
        // The active document moves to the front so that it comes first: a, b, c with c active
        // (index 2) becomes c, a, b. Index 0 is already in place, and -1 means that it is not part
        // of the project.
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
        // Text and offsets come from the same view, so start and end index into this text. After
        // an exception the outputs may be partly set and must not be used.
        text = edit->GetDocBuffer()->GetWholeText(L"\n");
        GetViewSelection(edit, start, end);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
