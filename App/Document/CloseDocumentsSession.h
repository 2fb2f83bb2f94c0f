#pragma once
// Closes a set of open documents in one go: each modified document asks about its
// changes, and the first refusal stops the session with the rest left open.

#include "Interface/IDocManager.h"

#include <string>
#include <vector>

class CCloseDocumentsSession final : public TE::SDK::ICloseDocumentsSession
{
public:
    explicit CCloseDocumentsSession(TE::SDK::IDocManager *manager)
        : m_pManager(manager)
    {}

    void AddDocumentByPath(std::wstring path) override;
    void AddDocument(TE::SDK::IDocument *document) override;
    void AddAllDocuments() override;
    // Hidden documents close first, whatever the answers for the others.
    int Close() override;
    void ReservedCall() override {}

    const std::vector<TE::SDK::IDocument *> &GetDocuments() const { return m_documents; }

private:
    TE::SDK::IDocManager *m_pManager;
    std::vector<TE::SDK::IDocument *> m_documents;
};
