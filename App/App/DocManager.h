#pragma once
// The document manager: the one place where documents are opened, found, activated,
// created, saved and closed. It keeps the open documents (not owning them), the standard
// document template, the registered file types and the excluded paths.

#include "App/Document/TesselDocTemplate.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"

#include <boost/signals2/connection.hpp>

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IMainFrame;
class IPreferenceVariable;
} // namespace SDK
namespace Encoding {
class IEnc;
}
} // namespace TE

class CTEDocManager : public TE::SDK::IDocManager
{
public:
    // Files above this many bytes are opened only after the user agreed.
    static constexpr qint64 kLargeFileSize = 2000000;

    explicit CTEDocManager(TE::SDK::IApplication *app);
    ~CTEDocManager() override;
    CTEDocManager(const CTEDocManager &) = delete;
    CTEDocManager &operator=(const CTEDocManager &) = delete;

    // Once, right after the main frame exists.
    void AttachToMainFrame(TE::SDK::IMainFrame *frame);
    TE::SDK::IDocument *OpenDocument(const QString &path, TE::Encoding::IEnc *encoding, int flag)
    {
        return OpenDocument(path.toStdWString(), encoding, flag);
    }

    // The encoding the document being loaded takes (null: detect it), and the extension
    // a new document takes; handed from the manager to the document within one call.
    static TE::Encoding::IEnc *&PendingEncoding();
    static std::wstring &PendingExtension();

    // IDocManager
    TE::SDK::IDocument *OpenDocument(const std::wstring &path, TE::Encoding::IEnc *encoding, int flag) override;
    TE::SDK::IDocument *OpenFile(const std::wstring &path, TE::Encoding::IEnc *encoding) override;
    TE::SDK::IDocument *
    ActivateDocument(const std::wstring &path, TE::SDK::IDocTemplate *docTemplate, int *opened) override;
    TE::SDK::IDocument *FindDocument(const std::wstring &path) override;
    TE::SDK::IStandartDocument *FindStandartDocument(const std::wstring &path) override;
    void SaveAllModified() override;
    void AddExcludedPath(const std::wstring &path) override;
    void RemoveExcludedPath(const std::wstring &path, int reserved) override;
    TE::SDK::IDocument *CreateNewDocument(int creationParam) override;
    TE::SDK::IDocument *CreateNewDocumentWithExtension(const std::wstring &extension,
                                                       const std::wstring &encoding) override;
    void RegisterFileType(TE::SDK::IFileType *fileType) override;
    std::vector<TE::SDK::IFileType *> &GetFileTypes() override { return m_fileTypes; }
    TE::SDK::IFileType *CreateDocumentFileType(TE::SDK::IDocument *document) override;
    std::wstring GetFileTypeName(TE::SDK::IDocument *document, int strict) override;
    int GetDocumentCount() override { return int(m_documents.size()); }
    std::vector<std::wstring> GetDocumentTitles() override;
    std::vector<std::wstring> GetRememberedTabOrder() override { return m_tabOrder; }
    std::vector<std::wstring> GetTabOrderTitles() override;
    TE::SDK::IDocument *GetActiveDocument() override;
    TE::SDK::IStandartDocument *GetActiveStandartDocument() override;
    TE::SDK::CloseSessionPtr CloseAllButActive() override;
    TE::SDK::CloseSessionPtr RememberTabOrder() override;
    TE::SDK::CloseSessionPtr CloseDocumentByPath(const std::wstring &path) override;
    TE::SDK::CloseSessionPtr CreateCloseSession() override;
    std::wstring GetOpenFilter() override;
    bool WriteDocumentFile(const std::wstring &path, const std::wstring &text) override;
    TE::SDK::IDocTemplate *GetDocTemplate() override { return &m_template; }
    void CloseActiveDocument() override;

    CTesselDocTemplate *GetTesselDocTemplate() { return &m_template; }
    // Opens a file as OpenDocument does, into a tab behind the document in front: the
    // tab is not shown (nor its editor laid out) until the user goes there. A document
    // open already stays where it is.
    TE::SDK::IDocument *OpenBehind(const std::wstring &path, TE::Encoding::IEnc *encoding);
    // The program ends: closes and destroys every open document, hidden ones too,
    // without asking about changes.
    void DiscardAll();

private:
    bool IsExcluded(const std::wstring &path) const;
    // Whether a file of that size may be opened: small, unreadable, or the user agreed.
    bool ConfirmLargeFile(const std::wstring &path);
    // Whether a file may be opened as text: it reads as text, or the user agreed to open a
    // binary file (readOnly then tells whether it opens read-only).
    bool ConfirmBinaryFile(const std::wstring &path, bool &readOnly);
    // The preference that opens binary files read-only.
    void RegisterPreferences();
    // Reuses an open document of that path or loads it through the template.
    TE::SDK::IDocument *Load(const std::wstring &path, int flag);
    TE::SDK::IDocument *OpenFromDisk(const std::wstring &path, TE::Encoding::IEnc *encoding, int flag, bool openFile);
    // Lists the document and forgets it when it is destroyed.
    void Watch(TE::SDK::IDocument *document);
    void Forget(TE::SDK::IDocument *document);
    // Re-shows a hidden document and activates its window.
    void Reshow(TE::SDK::IDocument *document);
    void RememberEncoding(TE::SDK::IDocument *document);

    TE::SDK::IApplication *m_pApp;
    TE::SDK::IPreferenceVariable *m_pBinaryReadOnly = nullptr;
    std::vector<TE::SDK::IDocument *> m_documents;
    CTesselDocTemplate m_template;
    bool m_bOpenBehind = false;
    std::vector<TE::SDK::IFileType *> m_fileTypes;
    std::vector<std::wstring> m_excluded;
    std::vector<std::wstring> m_tabOrder;
    TE::SDK::IMainFrame *m_pMainFrame = nullptr;
    std::map<TE::SDK::IDocument *, std::vector<boost::signals2::scoped_connection>> m_watches;
};
