/*
 * Carries out the commands for opening, saving, closing, re-reading in another encoding, copying
 * file names, exiting and showing the about box. Execute does the work, mostly through the
 * application's document manager, and Update, where a command has one here, sets the enabled state
 * from the open documents. Opening hands the choice of files to a function resolved at run time
 * from a native dialog library, unless a replacement was set. Changing the encoding is the longest
 * path: it closes the document, opens it again and puts the caret and remote name back.
 */
#include "Components/StdComponent/StdCommands.h"

#include "App/App/SplashDlg.h"
#include "App/Document/EncodingsHelper.h"
#include "App/Document/TesselDoc.h"
#include "Components/StdComponent/ChangeEncDlg.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditor.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IRecentFiles.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLibrary>
#include <QMainWindow>
#include <QMessageBox>
#include <QWidget>

#include <map>

using namespace TE::SDK;

namespace {

// The one slot that SetOpenFilesForTesting writes and COpenDocCommand::Execute reads. While it is
// null, Execute takes the function from the library.
OpenFilesFn &OpenFilesForTesting()
{
    static OpenFilesFn openFiles = nullptr;
    return openFiles;
}

// Null when the application or its frame is missing, so callers must cope with having no window.
QWidget *MainWindow(IApplication *app)
{
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

void Warn(IApplication *app, const QString &text)
{
    TE::Base::ShowMessage(MainWindow(app), QMessageBox::Warning, QStringLiteral("Warning"), text,
                          QMessageBox::Ok, QMessageBox::Ok);
}

// Counts 0 without an application or a document manager, which leaves the commands that test it
// disabled.
int DocumentCount(IApplication *app)
{
    IDocManager *manager = app ? app->GetDocManager() : nullptr;
    return manager ? manager->GetDocumentCount() : 0;
}

// Recent files by path with "/" separators, in the path's own case: names that differ in
// case are different files. The most recent record wins.
std::map<std::wstring, int> RememberedEncodings(IApplication *app)
{
    std::map<std::wstring, int> encodings;
    ITERegistryManager *registry = app->GetRegistryManager();
    IRecentFilesManager *recent = registry ? registry->GetRecentFilesManager() : nullptr;
    if (!recent)
        return encodings;
    for (const SRecentFileInfo &info : recent->GetFiles()) {
        QString key = QString::fromStdWString(info.sFileName);
        key.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // emplace leaves an existing key alone, so the first record met is kept; that is the most
        // recent one only because the list comes in that order. "C:\a.txt" and "C:/a.txt" share
        // one key.
        encodings.emplace(key.toStdWString(), info.nEncoding);
    }
    return encodings;
}

} // namespace

// ---- CSendMessageCommand

CSendMessageCommand::CSendMessageCommand(const std::wstring &text, int)
    : m_sText(text)
{}

// The unnamed number is ignored; only the text, key and modifiers are kept.
CSendMessageCommand::CSendMessageCommand(const std::wstring &text, int, int key, int modifiers)
    : m_sText(text)
{
    m_hotKey.nKey = key;
    m_hotKey.nModifiers = modifiers;
}

CSendMessageCommand::~CSendMessageCommand()
{
    m_nValid = TE::Base::IBase::Dead;
}

// ---- COpenDocCommand

COpenDocCommand::COpenDocCommand(IApplication *app)
    : m_pApp(app)
{
    // A null application is checked as mark 0, which avoids reading through the pointer.
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
}

COpenDocCommand::~COpenDocCommand()
{
    m_nValid = TE::Base::IBase::Dead;
}

HotKeys COpenDocCommand::GetDefaultHotKeys()
{
    SHotKey key;
    key.nKey = Qt::Key_O;
    key.nModifiers = SHotKey::Ctrl;
    return {key};
}

void COpenDocCommand::SetOpenFilesForTesting(OpenFilesFn openFiles)
{
    OpenFilesForTesting() = openFiles;
}

// The library name is appended directly, with no separator put between it and the application
// path.
std::wstring COpenDocCommand::LibraryPath(IApplication *app)
{
    return app->GetAppPath() + QStringLiteral(NATIVEDLG_LIBRARY_NAME).toStdWString();
}

// Builds pairs of description and patterns, each part ended by "|", with the entry for all files
// first. A type named "C++" with the extensions cpp and h adds "C++ File (*.cpp;*.h)|*.cpp;*.h|".
// Without a document manager only the first entry is returned.
std::wstring COpenDocCommand::BuildFilter(IApplication *app)
{
    std::wstring filter = L"All Files (*.*)|*.*|";
    IDocManager *manager = app ? app->GetDocManager() : nullptr;
    if (!manager)
        return filter;
    for (IFileType *type : manager->GetFileTypes()) {
        const std::vector<std::wstring> extensions = type ? type->GetExtensions() : std::vector<std::wstring>();
        // A null type also arrives here with an empty list, so type can be used without a test
        // below.
        if (extensions.empty())
            continue;
        std::wstring patterns;
        for (const std::wstring &extension : extensions) {
            if (!patterns.empty())
                patterns += L";";
            patterns += L"*." + extension;
        }
        filter += type->GetLanguageName() + L" File (" + patterns + L")|" + patterns + L"|";
    }
    return filter;
}

void COpenDocCommand::Execute(int)
{
    OpenFilesFn openFiles = OpenFilesForTesting();
    if (!openFiles) {
        // Loaded once, kept for the rest of the run (the save dialog uses it too).
        const QString path = QString::fromStdWString(LibraryPath(m_pApp));
        // Destroying a QLibrary does not unload the library, so the resolved function stays valid
        // after this local object is gone.
        QLibrary library(path);
        const bool loaded = library.load();
        openFiles = reinterpret_cast<OpenFilesFn>(library.resolve("OpenFiles"));
        // A library that did not load and one without the "OpenFiles" symbol both end here; the
        // message tells them apart by the file check, the load result and Qt's own error text.
        if (!openFiles) {
            QString text = QStringLiteral("Cannot load ") + path + QLatin1Char('\n');
            if (!QFileInfo::exists(path))
                text += QStringLiteral("File does not exist\n");
            if (!loaded)
                text += QStringLiteral("Library is not loaded\n");
            text += library.errorString();
            Warn(m_pApp, text);
            return;
        }
    }

    ITERegistryManager *registry = m_pApp->GetRegistryManager();
    const std::map<std::wstring, int> remembered = RememberedEncodings(m_pApp);
    const std::wstring filter = BuildFilter(m_pApp);
    // Starts as the encoding name stored last time and is passed to the dialog function; the value
    // it holds after a successful call is stored again and used for the files.
    std::wstring encoding = registry ? registry->GetValue(L"OpenFile", L"LastEnc") : std::wstring();
    CEncodingsHelper helper(m_pApp->GetEncoding());
    const std::wstring logPath = m_pApp->GetUserDataPath() + L"tessel.log";
    std::vector<std::wstring> files;
    // When the function reports false, neither the stored encoding nor the documents are touched.
    if (!openFiles(remembered, filter, &helper, encoding, files, logPath))
        return;

    if (registry)
        registry->SetValue(L"OpenFile", L"LastEnc", encoding);
    TE::Encoding::IEncoding *encodings = m_pApp->GetEncoding();
    // One encoding applies to all the files chosen in this run; it stays null when the application
    // has no encoding list.
    TE::Encoding::IEnc *chosen = encodings ? encodings->FindByName(QString::fromStdWString(encoding)) : nullptr;
    IDocManager *manager = m_pApp->GetDocManager();
    for (const std::wstring &file : files)
        manager->OpenFile(file, chosen);
}

// ---- Save, save as, save all

CSaveCommand::CSaveCommand(IApplication *app)
    : CSendMessageCommand(L"&Save", 0, Qt::Key_S, SHotKey::Ctrl)
    , m_pApp(app)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
}

void CSaveCommand::Execute(int)
{
    if (IStandartDocument *document = m_pApp->GetDocManager()->GetActiveStandartDocument())
        document->Save();
}

void CSaveCommand::Update(ICommandUI *ui)
{
    // Enabled only for a modified document. No open document, no active view, a document of
    // another class or an exception all leave the command disabled.
    int enable = 0;
    try {
        if (DocumentCount(m_pApp) > 0) {
            IView *view = m_pApp->GetActiveView();
            auto *document = view ? dynamic_cast<CTesselDoc *>(view->GetDocument()) : nullptr;
            // A clone window saves the document it was made from.
            if (document && document->IsClone() && document->GetMaster())
                document = document->GetMaster();
            enable = document && document->IsModified() ? 1 : 0;
        }
    } catch (const std::exception &) {
        enable = 0;
    }
    ui->Enable(enable);
}

CSaveASCommand::CSaveASCommand(IApplication *app)
    : CSendMessageCommand(L"Save &As...", 0, Qt::Key_A, SHotKey::Shift | SHotKey::Alt)
    , m_pApp(app)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
}

void CSaveASCommand::Execute(int)
{
    if (IStandartDocument *document = m_pApp->GetDocManager()->GetActiveStandartDocument())
        document->SaveAs();
}

void CSaveASCommand::Update(ICommandUI *ui)
{
    ui->Enable(DocumentCount(m_pApp) > 0 ? 1 : 0);
}

CSaveAllCommand::CSaveAllCommand(IApplication *app)
    : CSendMessageCommand(L"Sav&e All", 0, Qt::Key_S, SHotKey::Ctrl | SHotKey::Shift)
    , m_pApp(app)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
}

void CSaveAllCommand::Execute(int)
{
    m_pApp->GetDocManager()->SaveAllModified();
}

void CSaveAllCommand::Update(ICommandUI *ui)
{
    // One modified document is enough, so the search stops at the first. The try sits inside the
    // loop so that a title that fails does not end the search through the rest.
    int enable = 0;
    if (DocumentCount(m_pApp) > 0) {
        IDocManager *manager = m_pApp->GetDocManager();
        for (const std::wstring &title : manager->GetDocumentTitles()) {
            try {
                IDocument *document = manager->FindDocument(title);
                if (document && document->IsModified()) {
                    enable = 1;
                    break;
                }
            } catch (const std::exception &) {
                // A title that cannot be looked up counts as not modified.
            }
        }
    }
    ui->Enable(enable);
}

// ---- Close, close all, exit

CCloseCommand::CCloseCommand(IApplication *app)
    : CSendMessageCommand(L"&Close", 0, Qt::Key_W, SHotKey::Ctrl)
    , m_pApp(app)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
}

void CCloseCommand::Execute(int)
{
    // A frame that is a widget is closed as a window; any other kind falls back to the document
    // manager.
    IChildFrame *frame = m_pApp->GetMainFrame()->GetActiveChildFrame();
    if (!frame)
        return;
    // The window's own close handling asks about saving.
    if (auto *widget = dynamic_cast<QWidget *>(frame))
        widget->close();
    else
        m_pApp->GetDocManager()->CloseActiveDocument();
}

void CCloseCommand::Update(ICommandUI *ui)
{
    ui->Enable(DocumentCount(m_pApp) > 0 ? 1 : 0);
}

CCloseAllCommand::CCloseAllCommand(IApplication *app)
    : CCloseAllCommand(app, L"C&lose All")
{}

// Shared with CCloseAllButThisCommand, which passes its own menu text and replaces Execute.
CCloseAllCommand::CCloseAllCommand(IApplication *app, const std::wstring &text)
    : CEmptyCmd(text, std::wstring(), 0)
    , m_pApp(app)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
}

void CCloseAllCommand::Execute(int)
{
    // The session first collects the documents and acts on them only in Close, so the order of
    // these calls matters.
    CloseSessionPtr session = m_pApp->GetDocManager()->CreateCloseSession();
    session->AddAllDocuments();
    session->Close();
}

CCloseAllButThisCommand::CCloseAllButThisCommand(IApplication *app)
    : CCloseAllCommand(app, L"Close All But This")
{}

void CCloseAllButThisCommand::Execute(int)
{
    // The manager only prepares the session; nothing is closed until Close runs, and a null
    // session means there is nothing to do.
    if (CloseSessionPtr session = m_pApp->GetDocManager()->CloseAllButActive())
        session->Close();
}

CExitCommand::CExitCommand()
    : CSendMessageCommand(L"E&xit", 0)
{}

void CExitCommand::Execute(int)
{
    // This command is given no application pointer, so it looks for one in the Qt application
    // object; if that object does not implement IApplication, the command does nothing.
    auto *app = dynamic_cast<IApplication *>(QCoreApplication::instance());
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    // QWidget::close sends a close event that the window may refuse, so this asks for the exit and
    // does not force it.
    if (QMainWindow *window = frame ? frame->GetMainWindow() : nullptr)
        window->close();
}

// ---- About

CAboutCmd::CAboutCmd(IApplication *app, const std::wstring &icon)
    : CSendMessageCommand(L"&About", 0)
    , m_pApp(app)
    , m_sIcon(icon)
{}

void CAboutCmd::Execute(int)
{
    ShowAboutDlg(m_pApp);
}

// ---- Change encoding

CChangeEncoding::CChangeEncoding(IApplication *app, const std::wstring &icon)
    : CEmptyCmd(L"Change encoding", icon, 0)
    , m_pApp(app)
{}

HotKeys CChangeEncoding::GetDefaultHotKeys()
{
    SHotKey key;
    key.nKey = Qt::Key_O;
    key.nModifiers = SHotKey::Ctrl | SHotKey::Shift;
    return {key};
}

// Works in a fixed order: let the user choose, note the caret and remote name, close, reopen,
// restore. What is to be restored must be read before the close, since the old view and document
// go with it.
void CChangeEncoding::Execute(int)
{
    IDocManager *manager = m_pApp->GetDocManager();
    // The cast gives null both for no active document and for one that is not a standard document;
    // neither can be re-read.
    auto *document = dynamic_cast<IStandartDocument *>(manager->GetActiveDocument());
    if (!document)
        return;
    const std::wstring path = document->GetTitle();
    // Only a file on disk can be read again; an untitled or vanished one would be lost.
    const auto onDisk = [&path] { return QFileInfo(QString::fromStdWString(path)).isFile(); };
    if (!onDisk())
        return;
    // Declared outside the block so that the choice survives while the dialog is destroyed before
    // the document is closed.
    int chosen = 0;
    {
        CChangeEncDlg dialog(path, nullptr, document->GetEncSys(), m_pApp);
        if (TE::Base::ShowDialog(dialog) != QDialog::Accepted)
            return;
        chosen = dialog.GetSelectedEncoding();
    }

    IDocument *open = manager->FindDocument(path);
    auto *pStdView = dynamic_cast<IStandartView *>(open->GetActiveView());
    TE_ASSERT(pStdView);
    TE::Editor::ICaret *oldCaret = pStdView->GetViewEdit()->GetPositioning()->GetCaret();
    // A copy of the position, because the caret it comes from belongs to the view about to close.
    const TE::CTextPoint kept = oldCaret->GetState().caret;
    auto *standard = dynamic_cast<IStandartDocument *>(open);
    const std::wstring remote = standard ? standard->GetRemoteName() : std::wstring();

    // Asked a second time because the file may have vanished while the dialog was open.
    if (!onDisk())
        return;
    // A modified document asks about its changes first; Cancel keeps it as it is.
    CloseSessionPtr session = manager->CreateCloseSession();
    session->AddDocument(open);
    if (!session->Close())
        return;

    TE::Encoding::IEncoding *encodings = m_pApp->GetEncoding();
    TE::Encoding::IEnc *encoding = encodings ? encodings->FindByMib(chosen) : nullptr;
    IDocument *reopened = manager->OpenDocument(path, encoding, 1);
    // A file that cannot be read now stays closed, as a failed open leaves it.
    if (!reopened)
        return;
    if (!remote.empty()) {
        // The name is set through the active document, which relies on the reopened document
        // having become the active one.
        if (IStandartDocument *active = manager->GetActiveStandartDocument())
            active->SetRemoteName(remote);
    }

    TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
    if (!edit)
        return;
    // The text read in the new encoding may be shorter than the old one.
    TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    TE::Editor::SCaretState state = caret->GetState();
    const TE::CTextPoint at = edit->GetDocBuffer()->ClampPos(kept);
    // Anchor and caret get the same point and the ranges are cleared, so no selection is carried
    // into the new text.
    state.anchor = at;
    state.caret = at;
    state.ranges.clear();
    caret->SetState(state, 1);
    // Has to follow SetState, or the view would scroll to the caret's earlier place.
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

void CChangeEncoding::Update(ICommandUI *ui)
{
    ui->Enable(DocumentCount(m_pApp) > 0 ? 1 : 0);
}

// ---- Copy file name

namespace {
const wchar_t *CopyText(CCopyFileNameCommand::Part part)
{
    switch (part) {
    case CCopyFileNameCommand::Name:
        return L"Copy file name to clipboard";
    case CCopyFileNameCommand::Path:
        return L"Copy file path to clipboard";
    default:
        return L"Copy file name and path to clipboard";
    }
}
} // namespace

CCopyFileNameCommand::CCopyFileNameCommand(IApplication *app, Part part)
    : CEmptyCmd(CopyText(part), std::wstring(), 0)
    , m_pApp(app)
    , m_part(part)
{}

// One class serves three commands, so the name depends on the part to keep them distinct.
std::wstring CCopyFileNameCommand::GetName()
{
    switch (m_part) {
    case Name:
        return L"CCopyFileNameCommand";
    case Path:
        return L"CCopyFilePathCommand";
    default:
        return L"CCopyFileNameNPathCommand";
    }
}

// For an existing standard file "/home/u/a.txt", with no links in its path, Name gives "a.txt",
// Path gives "/home/u" and the remaining case gives the whole path. The title of any other kind of
// document is returned unchanged.
QString CCopyFileNameCommand::CopiedText(Part part, const std::wstring &title, bool standard)
{
    const QString text = QString::fromStdWString(title);
    if (!standard)
        return text;
    // The canonical forms are empty for a file that is not on disk (Qt gives "." for the
    // folder of a bare name such as a new document's).
    const QFileInfo info(text);
    // Name is exempt from the disk check, so the name of a document not yet saved can still be
    // copied.
    if (part != Name && !info.exists())
        return QString();
    switch (part) {
    case Name:
        return info.fileName();
    case Path:
        return info.canonicalPath();
    default:
        return info.canonicalFilePath();
    }
}

void CCopyFileNameCommand::Execute(int)
{
    try {
        IDocManager *documents = m_pApp->GetDocManager();
        if (!documents || documents->GetDocumentCount() < 1)
            return;
        IDocument *document = documents->GetActiveDocument();
        if (!document)
            return;
        const std::wstring title = m_part == Name ? document->GetPlainTitle() : document->GetTitle();
        // The cast serves only as a test of whether the title is to be treated as a file path.
        const QString text = CopiedText(m_part, title, dynamic_cast<IStandartDocument *>(document) != nullptr);
        auto editor = m_pApp->GetComponentAs<TE::Editor::IEditor>(L"IEditor");
        // Without the editor component or its clipboard, nothing is copied and no message appears.
        if (TE::Editor::IClipboard *clipboard = editor ? editor->GetClipboard() : nullptr)
            clipboard->SetText(text.toStdWString());
    } catch (const std::exception &) {
        // Nothing to copy is not worth a message.
    }
}
