#pragma once
// Open documents: finding, opening, creating, saving and closing them.

#include "Interface/Signals.h"
#include "Lib/Exceptions.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace Encoding {
class IEnc;
}

namespace SDK {

class IDocument;
class IStandartDocument;
class IDocTemplate;
class IFileType;

// A set of open documents closed in one go: one question per modified document, and
// the first Cancel stops with the rest left open. Fill it, Close, ReservedCall, drop it.
class ICloseDocumentsSession
{
public:
    virtual ~ICloseDocumentsSession() = default;

    // Nothing is added when no open document has that path.
    virtual void AddDocumentByPath(std::wstring path) = 0;
    virtual void AddDocument(IDocument *document) = 0;
    virtual void AddAllDocuments() = 0;
    // 1 when every document closed; 0 when the user cancelled (or a save failed).
    virtual int Close() = 0;
    virtual void ReservedCall() = 0;
};

using CloseSessionPtr = boost::shared_ptr<ICloseDocumentsSession>;

// Paths: "\" and "/" mean the same; names compare case-sensitively, and two paths of
// one file on disk are one document.
class IDocManager
{
public:
    // Before every OpenDocument that passed the excluded paths; a non-zero answer means
    // a handler took the file over.
    boost::signals2::signal<int(const std::wstring &path), FirstNonZero> sigPreOpenFile;
    // A document was loaded from disk by OpenDocument or OpenFile.
    Signal<void(IDocument *)> sigDocumentOpened;
    // CreateNewDocumentWithExtension made a document.
    Signal<void(IDocument *)> sigNewDocument;
    // A document was saved under a new name: the document and its old name.
    Signal<void(IDocument *, const std::wstring &oldName)> sigDocumentSavedAs;
    int m_nValid = TE::Base::IBase::Alive;

    // Opens or re-shows a document; flag 1 also shows and activates one already open.
    // Null when nothing was opened.
    virtual IDocument *OpenDocument(const std::wstring &path, TE::Encoding::IEnc *encoding, int flag)
        = 0;
    // As OpenDocument with flag 1, for a path or a "file:" address, without sigPreOpenFile.
    virtual IDocument *OpenFile(const std::wstring &path, TE::Encoding::IEnc *encoding) = 0;
    // Activates the open document of that path (and stores 1 in opened); otherwise
    // loads the path through the template.
    virtual IDocument *ActivateDocument(const std::wstring &path, IDocTemplate *docTemplate, int *opened)
        = 0;
    // Throws CNoSuchDocumentException "No Such Document: " + path when none is open.
    virtual IDocument *FindDocument(const std::wstring &path) = 0;
    virtual IStandartDocument *FindStandartDocument(const std::wstring &path) = 0;
    virtual void SaveAllModified() = 0;
    virtual void AddExcludedPath(const std::wstring &path) = 0;
    virtual void RemoveExcludedPath(const std::wstring &path, int reserved) = 0;
    virtual IDocument *CreateNewDocument(int creationParam) = 0;
    virtual IDocument *CreateNewDocumentWithExtension(const std::wstring &extension,
                                                      const std::wstring &encoding)
        = 0;
    // The manager owns registered types and releases them when it goes.
    virtual void RegisterFileType(IFileType *fileType) = 0;
    virtual std::vector<IFileType *> &GetFileTypes() = 0;
    // A new file-type instance for the document, or null with no types registered.
    virtual IFileType *CreateDocumentFileType(IDocument *document) = 0;
    virtual std::wstring GetFileTypeName(IDocument *document, int strict) = 0;
    virtual int GetDocumentCount() = 0;
    virtual std::vector<std::wstring> GetDocumentTitles() = 0;
    virtual std::vector<std::wstring> GetRememberedTabOrder() = 0;
    virtual std::vector<std::wstring> GetTabOrderTitles() = 0;
    // The document of the active window; throws CNoSuchDocumentException when none.
    virtual IDocument *GetActiveDocument() = 0;
    virtual IStandartDocument *GetActiveStandartDocument() = 0;
    // Sessions: none of these closes anything until the caller calls Close.
    virtual CloseSessionPtr CloseAllButActive() = 0;
    virtual CloseSessionPtr RememberTabOrder() = 0;
    virtual CloseSessionPtr CloseDocumentByPath(const std::wstring &path) = 0;
    virtual CloseSessionPtr CreateCloseSession() = 0;
    // "All Files (*.*)" and the filters of the registered types, joined by ";;".
    virtual std::wstring GetOpenFilter() = 0;
    // Writes text ("\n" becoming the default line break) in the default encoding; false
    // when the file could not be written, which then stays as it was.
    virtual bool WriteDocumentFile(const std::wstring &path, const std::wstring &text) = 0;
    virtual IDocTemplate *GetDocTemplate() = 0;
    virtual void CloseActiveDocument() = 0;

protected:
    virtual ~IDocManager() { m_nValid = TE::Base::IBase::Dead; }
};

} // namespace SDK
} // namespace TE
