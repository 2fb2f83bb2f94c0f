/*
 * Gathers open documents without duplicates, by pointer, path or the manager's titles, and then
 * closes them through their own Close calls.
 */
#include "App/Document/CloseDocumentsSession.h"

#include "Interface/IDocument.h"

#include <algorithm>

using namespace TE::SDK;

void CCloseDocumentsSession::AddDocumentByPath(std::wstring path)
{
    try {
        AddDocument(m_pManager->FindDocument(path));
    } catch (const TE::Base::CException &) {
        // No open document has that path.
    }
}

void CCloseDocumentsSession::AddDocument(IDocument *document)
{
    if (document && std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
        m_documents.push_back(document);
}

void CCloseDocumentsSession::AddAllDocuments()
{
    for (const std::wstring &title : m_pManager->GetDocumentTitles())
        AddDocumentByPath(title);
}

int CCloseDocumentsSession::Close()
{
    std::vector<IDocument *> visible;
    for (IDocument *document : m_documents) {
        // The answer of a hidden document is ignored, and it leaves the list either way.
        if (document->IsNew())
            document->Close();
        else
            visible.push_back(document);
    }
    m_documents = visible;
    while (!m_documents.empty()) {
        IDocument *document = m_documents.front();
        // The refusing document stays at the front of the list, so another call to Close starts
        // with it again.
        if (!document->Close())
            return 0;
        m_documents.erase(m_documents.begin());
    }
    return 1;
}
