#pragma once
// The template of the standard document: makes CTesselDoc objects, gives them a file or
// a text, has the main frame make their windows and numbers new untitled files.

#include "Interface/IDocument.h"

class CChildFrame;

namespace TE {
namespace SDK {
class IMainFrame;
}
} // namespace TE

class CTesselDocTemplate : public TE::SDK::IDocTemplate
{
public:
    CTesselDocTemplate() = default;
    ~CTesselDocTemplate() override = default;

    TE::SDK::IDocument *CreateDocument() override;
    TE::SDK::IDocument *OpenDocument(const std::wstring &path, const std::wstring &text, int visible) override;
    TE::SDK::IDocument *CreateNewDocument() override;

    void SetMainFrame(TE::SDK::IMainFrame *frame) { m_pMainFrame = frame; }
    // Documents opened meanwhile go into tabs behind the one in front.
    void SetOpenBehind(bool behind) { m_bOpenBehind = behind; }
    // The type that the next opened document gets; the document manager clears it after.
    void SetCreationParam(TE::SDK::IFileType *fileType) { m_pPendingFileType = fileType; }
    // A further window for a document that is open already; not added to the documents area.
    CChildFrame *CreateChildFrame(TE::SDK::IDocument *document);
    // "NewFile" + the number the next untitled document gets.
    std::wstring GetNewFileName() const;

private:
    CChildFrame *CreateFrameForOpen(TE::SDK::IDocument *document);
    void InitFrame(CChildFrame *frame, TE::SDK::IDocument *document);

    TE::SDK::IMainFrame *m_pMainFrame = nullptr;
    TE::SDK::IFileType *m_pPendingFileType = nullptr;
    int m_nNewFiles = 0;
    bool m_bOpenBehind = false;
};
