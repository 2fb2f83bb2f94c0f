/*
 * Opens, finds, creates and closes the program's documents and keeps the list of those that are
 * open. A request for a path first searches that list; a path not found there goes to
 * OpenFromDisk, which vets the file, gets the document through Load and the template, links a file
 * type and announces the result. Watch puts a document on the list and subscribes to its signals,
 * and Forget takes it off when it is destroyed, which keeps the raw pointers usable. The encoding
 * or extension meant for the document being made travels beside the template call in two static
 * slots, filled before that call.
 */
#include "App/App/DocManager.h"

#include "App/Document/CloseDocumentsSession.h"
#include "App/Document/DocPath.h"
#include "App/Document/EncodingGuess.h"
#include "App/Document/TesselDoc.h"
#include "App/View/ChildFrame.h"
#include "Interface/IApplication.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/IReopenManager.h"
#include "Interface/SDKExceptions.h"
#include "Lib/MessageBox.h"
#include "nativedlg/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>

#include <boost/make_shared.hpp>

#include <algorithm>

#include <sys/stat.h>

using namespace TE::SDK;
using TE::Encoding::IEnc;

namespace {
const char kSourceFile[] = "App/App/DocManager";

// Unlocks the reopen manager however the load ends.
class CReopenLock
{
public:
    // A null manager is accepted: both ends then do nothing.
    explicit CReopenLock(IReopenManager *manager)
        : m_pManager(manager)
    {
        if (m_pManager)
            m_pManager->Lock();
    }
    ~CReopenLock()
    {
        if (m_pManager)
            m_pManager->Unlock();
    }
    // A copy would call Unlock a second time for a single Lock.
    CReopenLock(const CReopenLock &) = delete;
    CReopenLock &operator=(const CReopenLock &) = delete;

private:
    IReopenManager *m_pManager;
};
} // namespace

CTEDocManager::CTEDocManager(IApplication *app)
    : m_pApp(app)
{
    // A null app is checked as validity 0, so the check itself does not dereference it.
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, kSourceFile);
}

CTEDocManager::~CTEDocManager()
{
    // Goes first: destroying the scoped connections disconnects them, so no document signal can
    // call into this manager while the rest is torn down.
    m_watches.clear();
    // Released last registered first; an entry no longer marked Alive is passed over.
    for (auto it = m_fileTypes.rbegin(); it != m_fileTypes.rend(); ++it) {
        if (*it && (*it)->m_nValid == TE::Base::IBase::Alive)
            (*it)->Release();
    }
    m_fileTypes.clear();
    // Only the list is dropped. Closing the documents themselves is the work of DiscardAll.
    m_documents.clear();
}

// One slot for the whole program, returned by reference so that callers can assign to it.
// OpenFromDisk fills it before Load and sets it back to null when the load succeeds, yields no
// document or throws a std::exception.
IEnc *&CTEDocManager::PendingEncoding()
{
    static IEnc *encoding = nullptr;
    return encoding;
}

// Filled by CreateNewDocumentWithExtension just for the template call, and empty again once that
// call returns.
std::wstring &CTEDocManager::PendingExtension()
{
    static std::wstring extension;
    return extension;
}

void CTEDocManager::AttachToMainFrame(IMainFrame *frame)
{
    m_pMainFrame = frame;
    m_template.SetMainFrame(frame);
    RegisterPreferences();
}

// Can be called repeatedly: it does nothing once the variable exists, and leaves it null while the
// application has no manager to offer. ConfirmBinaryFile therefore tries again before it reads the
// setting.
void CTEDocManager::RegisterPreferences()
{
    TE::SDK::IASManager *prefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!prefs || m_pBinaryReadOnly)
        return;
    m_pBinaryReadOnly = prefs->AddCheckBoxVariable(L"te_openbinaryreadonly", prefs->AddTab(L"IDE/General"), 1,
                                                   L"Open binary files read-only");
}

// ---------------------------------------------------------------------------------------
// The list of documents

void CTEDocManager::Watch(IDocument *document)
{
    // A second Watch of the same document must not add connections, or one rename would run
    // RememberEncoding twice.
    if (!document || std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
        return;
    m_documents.push_back(document);
    // The entry owns the connections: each one is broken when its scoped_connection is destroyed,
    // unless it was released first.
    std::vector<boost::signals2::scoped_connection> &connections = m_watches[document];
    connections.emplace_back(document->sigDocDestroy.connect([this](IDocument *gone) { Forget(gone); }));
    connections.emplace_back(document->sigDocRename.connect(
        [this](IDocument *renamed, const std::wstring &) { RememberEncoding(renamed); }));
}

void CTEDocManager::Forget(IDocument *document)
{
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document), m_documents.end());
    // The signal that calls this belongs to the document: its connections end with it.
    const auto watch = m_watches.find(document);
    if (watch != m_watches.end()) {
        // release() lets go of the connection without breaking it, so erasing the entry does not
        // disconnect from a signal that is still being delivered.
        for (auto &connection : watch->second)
            connection.release();
        m_watches.erase(watch);
    }
}

// Runs after a load from disk and on every rename of a watched document, so the encoding manager
// can tie the current title to the encoding in use. Documents of other kinds are skipped.
void CTEDocManager::RememberEncoding(IDocument *document)
{
    auto *standard = dynamic_cast<IStandartDocument *>(document);
    TE::Encoding::IEncoding *encodings = m_pApp->GetEncoding();
    if (!standard || !encodings)
        return;
    try {
        encodings->OnDocumentNamed(document->GetTitle(), standard->GetEncSys());
    } catch (const TE::Base::CException &) {
        // A document without its encoding yet has nothing to remember.
    }
}

std::vector<std::wstring> CTEDocManager::GetDocumentTitles()
{
    std::vector<std::wstring> titles;
    for (IDocument *document : m_documents)
        titles.push_back(document->GetTitle());
    return titles;
}

// Never returns null: a path that is not open ends in CNoSuchDocumentException, and the opening
// methods use that exception as their branch to the disk.
IDocument *CTEDocManager::FindDocument(const std::wstring &path)
{
    // Callers mostly look a document up by its own title: that is found without asking
    // the file system, which matters when every command's state walks every document.
    for (IDocument *document : m_documents) {
        if (document->GetTitle() == path)
            return document;
    }
    // Second pass, for a path that is spelled differently but that SamePath takes for the same
    // file.
    for (IDocument *document : m_documents) {
        if (TE::Doc::SamePath(document->GetTitle(), path))
            return document;
    }
    throw CNoSuchDocumentException(path, __LINE__, kSourceFile);
}

// Fails in two ways: it throws when no document has the path, and returns null when the document
// found is of another kind.
IStandartDocument *CTEDocManager::FindStandartDocument(const std::wstring &path)
{
    return dynamic_cast<IStandartDocument *>(FindDocument(path));
}

void CTEDocManager::SaveAllModified()
{
    // Iterates over a copy, so a save that leads to a change of m_documents cannot invalidate the
    // loop.
    for (IDocument *document : std::vector<IDocument *>(m_documents)) {
        if (document->IsModified())
            document->Save();
    }
}

// ---------------------------------------------------------------------------------------
// Opening

bool CTEDocManager::IsExcluded(const std::wstring &path) const
{
    // Compares the exact text, without the SamePath test used for open documents.
    return std::find(m_excluded.begin(), m_excluded.end(), path) != m_excluded.end();
}

void CTEDocManager::AddExcludedPath(const std::wstring &path)
{
    m_excluded.push_back(path);
}

void CTEDocManager::RemoveExcludedPath(const std::wstring &path, int)
{
    const auto found = std::find(m_excluded.begin(), m_excluded.end(), path);
    // Blanks the first match in place and leaves the entry in the list. A path added twice needs
    // two removals.
    if (found != m_excluded.end())
        found->clear();
}

// True means go on. A file of exactly kLargeFileSize passes without a question, and so does one
// that cannot be opened here, which leaves that failure to the load.
bool CTEDocManager::ConfirmLargeFile(const std::wstring &path)
{
    QFile file(QString::fromStdWString(path));
    QString error;
    if (!OpenRegularFile(file, error) || file.size() <= kLargeFileSize)
        return true;
    QWidget *parent = m_pMainFrame ? m_pMainFrame->GetMainWindow() : nullptr;
    const int answer = TE::Base::ShowMessage(parent,
                                             QMessageBox::Question,
                                             QStringLiteral("Warning"),
                                             QStringLiteral("The file ") + QString::fromStdWString(path)
                                                 + QStringLiteral(" is too long.\r\nTessel IDE will work with it very "
                                                                  "slowly.\r\nContinue anyway?"),
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::NoButton);
    return answer == QMessageBox::Yes;
}

// False means the user declined. readOnly carries a meaning only with true, and stays false unless
// the content looked binary and the user agreed to open it.
bool CTEDocManager::ConfirmBinaryFile(const std::wstring &path, bool &readOnly)
{
    readOnly = false;
    QFile file(QString::fromStdWString(path));
    QString error;
    if (!OpenRegularFile(file, error))
        return true;
    // Only the first kContentProbe bytes are judged, so the cost does not grow with the file.
    if (!TE::Encoding::IsBinaryContent(file.read(TE::Encoding::kContentProbe)))
        return true;
    QWidget *parent = m_pMainFrame ? m_pMainFrame->GetMainWindow() : nullptr;
    const QString name = QString::fromStdWString(TE::Doc::FileNameOf(path));
    const int answer = TE::Base::ShowMessage(parent,
                                             QMessageBox::Question,
                                             QStringLiteral("Warning"),
                                             name
                                                 + QStringLiteral(" looks like a binary file. Opening it as text and "
                                                                  "saving it may damage it. Open anyway?"),
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    RegisterPreferences();
    // Read-only is the answer while the preference does not exist; otherwise any nonzero value
    // asks for it.
    readOnly = !m_pBinaryReadOnly || m_pBinaryReadOnly->GetInt() != 0;
    return true;
}

// Brings a document that is already open back into view. It is unhidden first, through its own
// flag if it is new and through its frame, and only then is the frame of its active view
// activated.
void CTEDocManager::Reshow(IDocument *document)
{
    if (auto *doc = dynamic_cast<CTesselDoc *>(document)) {
        if (doc->IsNew()) {
            doc->SetHiddenFlag(0);
            doc->sigDocHidden(doc, 0);
        }
        if (CChildFrame *frame = doc->GetMainFrame())
            frame->SetHidden(0);
    }
    try {
        if (IView *view = document->GetActiveView())
            view->ActivateFrame();
    } catch (const TE::Base::CException &) {
        // A document without a view has no window to bring forward.
    }
}

// Returns null for an excluded path or when the template yields nothing. The path is tested here
// once more because callers tested the text they were given, while this one is absolute and
// cleaned.
IDocument *CTEDocManager::Load(const std::wstring &path, int flag)
{
    if (IsExcluded(path))
        return nullptr;
    for (IDocument *document : m_documents) {
        if (!TE::Doc::SamePath(document->GetTitle(), path))
            continue;
        // Only a CTesselDoc is reused. With an open document of another kind under the same path,
        // the search goes on and may end at the template.
        if (dynamic_cast<CTesselDoc *>(document)) {
            if (!m_bOpenBehind)
                document->Activate();
            return document;
        }
    }
    IDocument *document = m_template.OpenDocument(path, std::wstring(), flag);
    if (!document)
        return nullptr;
    // Watched before it is activated, so whatever the activation triggers already finds the
    // document on the list.
    Watch(document);
    if (!m_bOpenBehind)
        document->Activate();
    return document;
}

IDocument *CTEDocManager::OpenBehind(const std::wstring &path, IEnc *encoding)
{
    // Resets both flags on every way out, exceptions included; a flag left set would keep later
    // loads from activating their documents.
    struct SBehind
    {
        CTEDocManager &manager;
        explicit SBehind(CTEDocManager &m) : manager(m)
        {
            manager.m_bOpenBehind = true;
            manager.m_template.SetOpenBehind(true);
        }
        ~SBehind()
        {
            manager.m_bOpenBehind = false;
            manager.m_template.SetOpenBehind(false);
        }
    } behind(*this);
    const std::wstring native = TE::Doc::ToNativePath(path);
    // A document that is already open is returned as it stands, neither reshown nor activated.
    try {
        return FindDocument(native);
    } catch (const CNoSuchDocumentException &) {
    }
    return OpenDocument(native, encoding, 1);
}

// Callers come here after FindDocument failed. A missing file or a folder gives null silently, and
// a pipe or device gives null after a warning. openFile, set by OpenFile, forces the template flag
// to 1 and activates the view's frame at the end.
IDocument *CTEDocManager::OpenFromDisk(const std::wstring &given, IEnc *encoding, int flag, bool openFile)
{
    // A name that is not UTF-8 may come with U+FFFD for its bytes (the file dialog): the
    // file it stands for, with its own bytes.
    const QString name = ResolveLossyFileName(QString::fromStdWString(given));
    const std::wstring path = name.toStdWString();
    struct stat status;
    // stat follows symbolic links, so a link to a regular file opens and a link to a folder is
    // refused.
    if (::stat(EncodeFileName(name).constData(), &status) != 0 || S_ISDIR(status.st_mode))
        return nullptr;
    const QFileInfo info(name);
    // Reading a pipe (or a device) would wait for good: only regular files open.
    if (!S_ISREG(status.st_mode)) {
        TE::Base::ShowMessage(m_pMainFrame ? m_pMainFrame->GetMainWindow() : nullptr,
                              QMessageBox::Warning,
                              QStringLiteral("Warning"),
                              QString::fromStdWString(TE::Doc::NotRegularFileMessage(path)),
                              QMessageBox::Ok,
                              QMessageBox::Ok);
        return nullptr;
    }
    if (!ConfirmLargeFile(path))
        return nullptr;
    bool readOnly = false;
    // The callers searched for the name as given. Once a lossy name is resolved it may match an
    // open document after all, and then the binary question is not asked again.
    const bool open = std::any_of(m_documents.begin(), m_documents.end(), [&](IDocument *document) {
        return TE::Doc::SamePath(document->GetTitle(), path);
    });
    if (!open && !ConfirmBinaryFile(path, readOnly))
        return nullptr;
    // Must be set before Load, whose parameters do not carry the encoding.
    PendingEncoding() = encoding;
    // Paths of the program's own documents are absolute: the working folder may change.
    const std::wstring absolute = TE::Doc::ToNativePath(QDir::cleanPath(info.absoluteFilePath()).toStdWString());
    try {
        // Held until the try block ends, so it also covers the file type, the read-only mark and
        // the listeners of sigDocumentOpened.
        CReopenLock lock(m_pApp->GetReopenManager());
        IDocument *document = Load(absolute, openFile ? 1 : flag);
        if (!document) {
            PendingEncoding() = nullptr;
            return nullptr;
        }
        TE::Base::CheckValidity(document->m_nValid, __LINE__, kSourceFile);
        // The type is chosen only now because the registered types judge a loaded document, not a
        // path.
        if (auto *standard = dynamic_cast<IStandartDocument *>(document)) {
            if (IFileType *type = CreateDocumentFileType(document))
                standard->SetLinkedObject(type);
        }
        if (auto *standard = dynamic_cast<IStandartDocument *>(document)) {
            // A binary file opened as text, or a name the save could not write back to.
            if (readOnly || !QtReachesFileName(name))
                standard->GetBuffer()->SetReadOnly(1);
        }
        RememberEncoding(document);
        // Listeners get a document that is watched, has its file type and has its encoding noted;
        // PendingEncoding is still set while they run.
        sigDocumentOpened(document);
        PendingEncoding() = nullptr;
        if (openFile) {
            if (IView *view = document->GetActiveView())
                view->ActivateFrame();
        }
        return document;
    } catch (const std::exception &) {
        // A failure becomes null, which the caller cannot tell from a refusal.
        PendingEncoding() = nullptr;
        return nullptr;
    }
}

IDocument *CTEDocManager::OpenDocument(const std::wstring &path, IEnc *encoding, int flag)
{
    if (IsExcluded(path))
        return nullptr;
    m_pApp->sigFileOpening(path);
    // A nonzero answer from the listeners vetoes the opening, even of a document that is already
    // open.
    if (sigPreOpenFile(path) != 0)
        return nullptr;
    if (encoding)
        TE::Base::CheckValidity(encoding->m_nValid, __LINE__, kSourceFile);
    const std::wstring native = TE::Doc::ToNativePath(path);
    IDocument *open = nullptr;
    try {
        open = FindDocument(native);
    } catch (const CNoSuchDocumentException &) {
        return OpenFromDisk(native, encoding, flag, false);
    }
    // With flag 0 an open document is only returned, and its window stays as it is.
    if (flag) {
        Reshow(open);
        if (m_pMainFrame)
            m_pMainFrame->RebuildMenuBar();
    }
    return open;
}

// Unlike OpenDocument it also takes file URLs, does not consult sigPreOpenFile and brings an open
// document forward unconditionally.
IDocument *CTEDocManager::OpenFile(const std::wstring &path, IEnc *encoding)
{
    if (IsExcluded(path))
        return nullptr;
    m_pApp->sigFileOpening(path);
    if (encoding)
        TE::Base::CheckValidity(encoding->m_nValid, __LINE__, kSourceFile);
    QString local = QString::fromStdWString(path);
    if (local.startsWith(QLatin1String("file:/")))
        local = QUrl(local).toLocalFile();
    const std::wstring native = TE::Doc::ToNativePath(local.toStdWString());
    IDocument *open = nullptr;
    try {
        open = FindDocument(native);
    } catch (const CNoSuchDocumentException &) {
        return OpenFromDisk(native, encoding, 1, true);
    }
    Reshow(open);
    return open;
}

// *opened is written only when the document was already open and could be activated. It is left
// untouched otherwise, so the caller has to initialise it.
IDocument *CTEDocManager::ActivateDocument(const std::wstring &path, IDocTemplate *docTemplate, int *opened)
{
    try {
        IDocument *document = FindDocument(path);
        document->Activate();
        if (opened)
            *opened = 1;
        return document;
    } catch (const std::exception &) {
        // Reached when the path is not open, but also when Activate throws a std::exception.
        IDocument *document = docTemplate ? docTemplate->OpenDocument(path, std::wstring(), 1) : nullptr;
        if (document)
            Watch(document);
        return document;
    }
}

// ---------------------------------------------------------------------------------------
// New documents and file types

IDocument *CTEDocManager::CreateNewDocument(int)
{
    // A number cannot name a file type: the new document gets none from the template.
    m_template.SetCreationParam(nullptr);
    // An empty path asks the template for a new document instead of a file.
    IDocument *document = m_template.OpenDocument(std::wstring(), std::wstring(), 1);
    if (document)
        Watch(document);
    m_template.SetCreationParam(nullptr);
    return document;
}

IDocument *CTEDocManager::CreateNewDocumentWithExtension(const std::wstring &extension, const std::wstring &encoding)
{
    PendingExtension() = extension;
    // The extension comes without its dot: "txt" is announced as ".txt".
    m_pApp->sigFileOpening(L"." + extension);
    IDocument *document = m_template.OpenDocument(std::wstring(), encoding, 1);
    PendingExtension().clear();
    if (!document)
        return nullptr;
    document->Activate();
    Watch(document);
    // Linked before sigNewDocument, so its listeners already find the file type in place.
    if (auto *doc = dynamic_cast<CTesselDoc *>(document)) {
        if (IFileType *type = CreateDocumentFileType(doc))
            doc->SetLinkedObject(type);
    }
    sigNewDocument(document);
    return document;
}

// The order of registration matters: within a pass the earlier type wins, while the last one
// registered serves as the fallback. The destructor releases what is stored here.
void CTEDocManager::RegisterFileType(IFileType *fileType)
{
    if (fileType)
        m_fileTypes.push_back(fileType);
}

// An exact claim beats mere compatibility whatever the order. With types A, B and C, where B is
// compatible and C claims the document, C is chosen; if none of them responds, it is C again, as
// the last.
IFileType *CTEDocManager::CreateDocumentFileType(IDocument *document)
{
    TE::Base::CheckValidity(document ? document->m_nValid : 0, __LINE__, kSourceFile);
    if (m_fileTypes.empty())
        return nullptr;
    IFileType *chosen = nullptr;
    for (IFileType *type : m_fileTypes) {
        if (type->IsDocumentOfType(document)) {
            chosen = type;
            break;
        }
    }
    if (!chosen) {
        for (IFileType *type : m_fileTypes) {
            if (type->IsCompatibleDocument(document)) {
                chosen = type;
                break;
            }
        }
    }
    if (!chosen)
        chosen = m_fileTypes.back();
    // The registered type acts as a prototype, and the document gets an instance made for it.
    return chosen->CreateInstance(document);
}

// Uses the same two passes as CreateDocumentFileType but has no fallback to the last type, so an
// empty name means that none matched. A nonzero strict leaves out the compatibility pass.
std::wstring CTEDocManager::GetFileTypeName(IDocument *document, int strict)
{
    if (!document)
        return {};
    for (IFileType *type : m_fileTypes) {
        if (type->IsDocumentOfType(document))
            return type->GetLanguageName();
    }
    if (!strict) {
        for (IFileType *type : m_fileTypes) {
            if (type->IsCompatibleDocument(document))
                return type->GetLanguageName();
        }
    }
    return {};
}

std::wstring CTEDocManager::GetOpenFilter()
{
    std::wstring filter = L"All Files (*.*)";
    // ";;" separates the entries of a Qt file dialog filter: one type with "Text (*.txt)" gives
    // "All Files (*.*);;Text (*.txt)".
    for (IFileType *type : m_fileTypes)
        filter += L";;" + type->GetFilter();
    return filter;
}

// ---------------------------------------------------------------------------------------
// The active document, tab order and closing

IDocument *CTEDocManager::GetActiveDocument()
{
    // The chain runs from main frame to child frame, view and document. A gap at any link throws
    // the same exception, so callers need no null check.
    IChildFrame *frame = m_pMainFrame ? m_pMainFrame->GetActiveChildFrame() : nullptr;
    if (!frame)
        throw CNoSuchDocumentException(L"current doc", __LINE__, kSourceFile);
    IView *view = frame->GetView();
    if (!view)
        throw CNoSuchDocumentException(L"current doc", __LINE__, kSourceFile);
    IDocument *document = view->GetDocument();
    if (!document)
        throw CNoSuchDocumentException(L"current doc", __LINE__, kSourceFile);
    return document;
}

IStandartDocument *CTEDocManager::GetActiveStandartDocument()
{
    return dynamic_cast<IStandartDocument *>(GetActiveDocument());
}

// Follows the order of the child frames, not of m_documents. A frame whose document is null or not
// a CTesselDoc is left out, as the cast then gives null.
std::vector<std::wstring> CTEDocManager::GetTabOrderTitles()
{
    std::vector<std::wstring> titles;
    if (!m_pMainFrame)
        return titles;
    for (IChildFrame *frame : m_pMainFrame->GetAllChildFrames()) {
        if (auto *document = dynamic_cast<CTesselDoc *>(frame->GetDocument()))
            titles.push_back(document->GetTitle());
    }
    return titles;
}

CloseSessionPtr CTEDocManager::CreateCloseSession()
{
    return boost::make_shared<CCloseDocumentsSession>(this);
}

// Only fills the session; the caller has to run it. Throws when no document is active, and leaves
// clones out.
CloseSessionPtr CTEDocManager::CloseAllButActive()
{
    IDocument *active = GetActiveDocument();
    CloseSessionPtr session = CreateCloseSession();
    for (IDocument *document : m_documents) {
        if (document != active && !document->IsClone())
            session->AddDocument(document);
    }
    return session;
}

CloseSessionPtr CTEDocManager::RememberTabOrder()
{
    // Noted before the session is handed out, because closing the documents would change the order
    // to be remembered.
    m_tabOrder = GetTabOrderTitles();
    CloseSessionPtr session = CreateCloseSession();
    session->AddAllDocuments();
    return session;
}

CloseSessionPtr CTEDocManager::CloseDocumentByPath(const std::wstring &path)
{
    CloseSessionPtr session = CreateCloseSession();
    session->AddDocumentByPath(path);
    return session;
}

// The catch spans the whole sequence, so an exception from Close or ReservedCall ends here as
// well.
void CTEDocManager::CloseActiveDocument()
{
    try {
        CloseSessionPtr session = CloseDocumentByPath(GetActiveDocument()->GetTitle());
        session->Close();
        session->ReservedCall();
    } catch (...) {
        // No active document: nothing to close.
    }
}

void CTEDocManager::DiscardAll()
{
    // Every document first gives up its questions and what keeps it open: closing one
    // closes the hidden documents attached to it as well.
    for (IDocument *document : m_documents) {
        if (auto *doc = dynamic_cast<CTesselDoc *>(document))
            doc->Discard();
    }
    // The front is fetched anew each round because closing one document may take others off the
    // list through Forget. Each round removes at least the front, by its destroy signal or by the
    // explicit Forget below, so the loop ends.
    while (!m_documents.empty()) {
        IDocument *document = m_documents.front();
        try {
            document->ForceClose();
        } catch (const std::exception &) {
            // Shut-down goes on with the other documents.
        }
        // A document that stays after all is no longer ours to close.
        if (!m_documents.empty() && m_documents.front() == document)
            Forget(document);
    }
}

bool CTEDocManager::WriteDocumentFile(const std::wstring &path, const std::wstring &text)
{
    TE::Encoding::IEncoding *encodings = m_pApp->GetEncoding();
    const std::wstring lineBreak = encodings ? encodings->GetDefaultLineBreak() : std::wstring(L"\n");
    std::wstring converted;
    converted.reserve(text.size());
    // Expects bare '\n' in the text: with a default of "\r\n", "a\nb" is written as "a\r\nb".
    for (wchar_t ch : text) {
        if (ch == L'\n')
            converted += lineBreak;
        else
            converted += ch;
    }
    IEnc *encoding = encodings ? encodings->GetDefaultEncoding() : nullptr;
    // 106 is the IANA MIB number of UTF-8 and is mapped to the file class's own constant; other
    // numbers pass through unchanged. UTF-8 also serves when there is no default encoding.
    const int coding = !encoding ? int(CTextFileBase::Utf8) : encoding->GetMib() == 106 ? int(CTextFileBase::Utf8)
                                                                                         : encoding->GetMib();
    CTextFileWrite file(QString::fromStdWString(path), coding);
    // Success needs all three steps, so a failed close counts as a failed write.
    return file.IsOpen() && file.Write(converted) && file.Close();
}
