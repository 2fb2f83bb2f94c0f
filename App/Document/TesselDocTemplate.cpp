/*
 * Creates documents, has the main frame make their windows and fills them with text or a file. An
 * open runs in a fixed order: the document is flagged visible or hidden, its frame and first view
 * are made, the content is loaded, and last the focused view is attached. A null result means that
 * no frame could be made or that loading failed. The pending file type, the open-behind switch and
 * the count of untitled files carry over from one open to the next.
 */
#include "App/Document/TesselDocTemplate.h"

#include "App/Document/TesselDoc.h"
#include "App/View/ChildFrame.h"
#include "App/View/TesselView.h"
#include "Interface/IMainFrame.h"

using namespace TE::SDK;

IDocument *CTesselDocTemplate::CreateDocument()
{
    return new CTesselDoc;
}

IDocument *CTesselDocTemplate::CreateNewDocument()
{
    auto *document = new CTesselDoc;
    document->SetHiddenFlag(1);
    document->sigDocHidden(document, 1);
    return document;
}

std::wstring CTesselDocTemplate::GetNewFileName() const
{
    // The counter is read but not advanced, so repeated calls give the same name: after two
    // untitled files it is NewFile3 until a third one succeeds.
    return L"NewFile" + std::to_wstring(m_nNewFiles + 1);
}

void CTesselDocTemplate::InitFrame(CChildFrame *frame, IDocument *document)
{
    frame->CreateFirstView();
    if (auto *doc = dynamic_cast<CTesselDoc *>(document)) {
        doc->SetMainFrame(frame);
        doc->AddFrame(frame);
    }
}

CChildFrame *CTesselDocTemplate::CreateChildFrame(IDocument *document)
{
    if (!m_pMainFrame)
        return nullptr;
    auto *frame = dynamic_cast<CChildFrame *>(m_pMainFrame->CreateChildFrame(document, 0, false));
    if (!frame)
        return nullptr;
    frame->CreateFirstView();
    // The frame joins the document's set only; the document's main frame stays the one InitFrame
    // gave it.
    if (auto *doc = dynamic_cast<CTesselDoc *>(document))
        doc->AddFrame(frame);
    return frame;
}

CChildFrame *CTesselDocTemplate::CreateFrameForOpen(IDocument *document)
{
    if (auto *standard = dynamic_cast<IStandartDocument *>(document)) {
        if (m_pPendingFileType)
            standard->SetLinkedObject(m_pPendingFileType->CreateInstance(document));
    }
    if (!m_pMainFrame)
        return nullptr;
    auto *frame = dynamic_cast<CChildFrame *>(m_pMainFrame->CreateChildFrame(document, 0, true));
    if (frame)
        InitFrame(frame, document);
    return frame;
}

IDocument *CTesselDocTemplate::OpenDocument(const std::wstring &path, const std::wstring &text, int visible)
{
    auto *document = new CTesselDoc;
    document->SetHiddenFlag(visible ? 0 : 1);
    document->sigDocHidden(document, visible ? 0 : 1);
    if (!visible)
        document->SetState(1);

    // The frame comes before the content, so a pending file type is already set when the text
    // arrives.
    CChildFrame *frame = CreateFrameForOpen(document);
    if (!frame) {
        delete document;
        return nullptr;
    }
    if (!visible) {
        frame->SetHidden(1);
        frame->SetFlag(1);
    }

    int loaded = 0;
    if (path.empty()) {
        if (visible)
            document->UpdateTitle(GetNewFileName());
        loaded = document->InitNew(text);
        // Counted only after success, so a failed open uses up no number.
        if (loaded)
            ++m_nNewFiles;
    } else {
        loaded = document->LoadFile(path);
    }
    if (!loaded) {
        delete document;
        return nullptr;
    }

    if (auto *view = dynamic_cast<CTesselView *>(frame->GetFocusedView())) {
        if (visible)
            view->AttachAndConnect();
        else
            view->Attach();
    }
    if (visible && !m_bOpenBehind)
        frame->Activate();
    return document;
}
