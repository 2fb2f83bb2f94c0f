/*
 * Keeps the symbol index in step with the PHP files of the open project and with the documents
 * being edited. Opening a project fills a queue that is worked off in short slices on the event
 * loop, or in one go by Finish. While a PHP document is open, its text supplies the file's entry
 * instead of the disk; when it goes, the project's file is read again or the entry dropped. The
 * project start and end signals bracket a parse, and loading, saving and clearing of index data
 * are signalled at fixed points around it. The flags for a pending start, a running parse and a
 * closing project keep these steps in order.
 */
#include "Outside/Parser/ProjectIndexer.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IPortfolio.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Parser/GRDocManager.h"
#include "Outside/Parser/PhpDeclScanner.h"
#include "Outside/Parser/SymbolIndex.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace TE {
namespace SyntaxParser {

namespace {

// One slice of reading between events; the rest waits for the next turn of the loop.
constexpr qint64 kSliceMs = 15;

// Written in lower case with the leading dot, the form IsPhpPath compares against.
const wchar_t *const kPhpExtensions[] = {L".php", L".php3", L".php4", L".php5", L".php7", L".phtml", L".inc"};

// The scanner takes UTF-16, while wchar_t may be wider, so the text goes through a QString. The
// string must outlive the call, as the scanner gets a pointer into it.
std::vector<SPhpDecl> ScanWide(const std::wstring &text)
{
    const QString utf16 = QString::fromStdWString(text);
    return ScanPhpSymbols(reinterpret_cast<const char16_t *>(utf16.utf16()), size_t(utf16.size()));
}

} // namespace

CProjectIndexer::CProjectIndexer(CSymbolIndex &index, CGRDocManager &documents, IGRServices &services)
    : m_index(index)
    , m_documents(documents)
    , m_services(services)
    , m_pTimer(new QTimer(this))
    , m_pStartTimer(new QTimer(this))
{
    // Interval 0 with single shot means one run on a coming turn of the event loop; more work
    // needs a new start().
    m_pTimer->setInterval(0);
    m_pTimer->setSingleShot(true);
    QObject::connect(m_pTimer, &QTimer::timeout, this, [this]() { RunSlice(); });
    m_pStartTimer->setInterval(0);
    m_pStartTimer->setSingleShot(true);
    QObject::connect(m_pStartTimer, &QTimer::timeout, this, [this]() { StartProject(); });
}

CProjectIndexer::~CProjectIndexer()
{
    m_connections.clear();
    m_projectConnections.clear();
    m_documentConnections.clear();
}

IGRSymbolStore *CProjectIndexer::GetSymbolStore(int)
{
    return m_index.GetStore();
}

// The extension runs from the last dot and is compared without regard to ASCII case, so "a/B.PHP"
// passes. A slash after that dot means the dot belongs to a folder: "/a.b/readme" has no
// extension.
bool CProjectIndexer::IsPhpPath(const std::wstring &path)
{
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || path.find(L'/', dot) != std::wstring::npos)
        return false;
    std::wstring extension = path.substr(dot);
    for (wchar_t &c : extension)
        c = (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
    for (const wchar_t *known : kPhpExtensions) {
        if (extension == known)
            return true;
    }
    return false;
}

// A file with another extension still counts when the document manager assigns it the PHP
// language.
bool CProjectIndexer::IsPhpFile(const std::wstring &path) const
{
    return IsPhpPath(path) || m_documents.LanguageOfFile(path) == L"PHP";
}

// Reads the file as UTF-8 and scans its symbols. On failure decls and text keep their former
// contents; text may be null when only the symbols are wanted.
bool CProjectIndexer::ReadFile(const std::wstring &path, std::vector<SPhpDecl> &decls, std::wstring *text)
{
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString utf16 = QString::fromUtf8(file.readAll());
    // readAll reports no failure itself, so the error is checked before a partial text can reach
    // the index.
    if (file.error() != QFileDevice::NoError)
        return false;
    decls = ScanPhpSymbols(reinterpret_cast<const char16_t *>(utf16.utf16()), size_t(utf16.size()));
    if (text)
        *text = utf16.toStdWString();
    return true;
}

void CProjectIndexer::Connect(SDK::IApplication *app,
                              std::function<void()> afterPass,
                              std::function<void(SDK::IView *)> onView)
{
    m_pApp = app;
    m_afterPass = std::move(afterPass);
    m_onView = std::move(onView);
    // The document signals are connected before the checks below, so documents are followed even
    // without an application or a project component.
    m_connections.emplace_back(m_documents.sigDocumentCreated.connect(
        [this](const GRDocumentPtr &document) { OnDocumentCreated(document); }));
    m_connections.emplace_back(
        m_documents.sigDocumentGone.connect([this](SDK::IDocument *document) { OnDocumentGone(document); }));
    if (!app)
        return;
    // The project component may be missing (tests without one): nothing to follow then.
    Portfolio::IPMComponent *projects = nullptr;
    for (const auto &component : app->GetComponents(L"IPMComponent")) {
        if ((projects = dynamic_cast<Portfolio::IPMComponent *>(component.get())))
            break;
    }
    if (!projects)
        return;
    // The portfolio may not exist yet; in that case the attachment waits for the ready signal.
    if (Portfolio::IPortfolio *project = projects->GetPortfolio())
        AttachPortfolio(project);
    else
        m_connections.emplace_back(
            projects->sigPortfolioReady.connect([this](Portfolio::IPortfolio *project) { AttachPortfolio(project); }));
}

void CProjectIndexer::AttachPortfolio(Portfolio::IPortfolio *project)
{
    // Attaching the same project again is ignored, which keeps its signals from being handled
    // twice.
    if (!project || project == m_pProject)
        return;
    m_projectConnections.clear();
    m_pProject = project;
    m_projectConnections.emplace_back(
        project->sigProjectOpened.connect([this](Portfolio::IPortfolio *opened) { OnProjectOpened(opened); }));
    m_projectConnections.emplace_back(
        project->sigProjectClosing.connect([this](Portfolio::IPortfolio *, int &) { OnProjectClosing(); }));
    m_projectConnections.emplace_back(
        project->sigProjectClosed.connect([this](Portfolio::IPortfolio *) { OnProjectClosed(); }));
    m_projectConnections.emplace_back(project->sigFilesAdded.connect([this](std::list<std::wstring> &paths) {
        OnFilesAdded(std::vector<std::wstring>(paths.begin(), paths.end()));
    }));
    m_projectConnections.emplace_back(project->sigFilesRemoved.connect([this](std::list<std::wstring> &paths) {
        OnFilesRemoved(std::vector<std::wstring>(paths.begin(), paths.end()));
    }));
    // A project opened before this point has already sent its signal, so the opening is handled
    // here directly.
    if (project->IsProjectOpen())
        OnProjectOpened(project);
}

void CProjectIndexer::OnProjectOpened(Portfolio::IPortfolio *project)
{
    // A parse still running for the previous project ends without the ready signal, because its
    // queue was not finished.
    if (m_bIndexing)
        EndProject(false);
    m_queue.clear();
    m_projectFiles.clear();
    // The handlers of the opened signal after this one have not run yet: the parse
    // begins on the next turn of the event loop (or when something needs it sooner).
    m_bStartPending = true;
    m_pStarting = project;
    m_pStartTimer->start();
}

void CProjectIndexer::StartProject()
{
    // The timer, Finish and OnProjectClosing can all get here; the flag lets one opening start a
    // single parse.
    if (!m_bStartPending)
        return;
    m_bStartPending = false;
    m_pStartTimer->stop();
    Portfolio::IPortfolio *project = m_pStarting;
    m_pStarting = nullptr;
    m_queue.clear();
    m_projectFiles.clear();
    // The order matters to listeners: the start is announced first, then stored data is loaded,
    // and only then is a full parse asked about.
    sigProjectStart();
    m_index.sigLoad();
    const std::wstring projectFile = project ? project->GetProjectFilePath() : std::wstring();
    m_bFullParse = m_index.sigQueryFullParse(projectFile) != 0;
    std::vector<std::wstring> files;
    if (project)
        project->GetFiles(files);
    for (const std::wstring &path : files) {
        if (IsPhpFile(path)) {
            m_projectFiles.insert(path);
            // A PHP file is passed on in full only if a full parse was requested. Another file
            // enters the queue only when a listener wants it, and then in full, since it has no
            // symbols to index here.
            m_queue.push_back({path, m_bFullParse});
        } else if (sigWantsFile(path) != 0) {
            m_queue.push_back({path, true});
        }
    }
    m_bIndexing = true;
    // Started even with an empty queue, so that RunSlice still ends the parse and signals ready.
    m_pTimer->start();
}

// Serves two consumers: the index gets the symbols of PHP files, and the document manager gets the
// whole text of items marked for a full parse. The text is converted only for the latter.
void CProjectIndexer::IndexItem(const SItem &item)
{
    std::vector<SPhpDecl> decls;
    std::wstring text;
    // Unreadable or vanished files are skipped; an open document speaks for its file.
    if (!ReadFile(item.path, decls, item.fullParse ? &text : nullptr))
        return;
    if (IsPhpFile(item.path) && !IsOpenDocument(item.path))
        m_index.SetFile(item.path, std::move(decls));
    if (item.fullParse)
        m_documents.PassProjectFile(item.path, text);
}

// The clock is checked between files, so a file once begun is finished. With three files of 10 ms,
// checks at 0 and 10 ms let two run, and the third waits for the next slice.
void CProjectIndexer::RunSlice()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_queue.empty() && clock.elapsed() < kSliceMs) {
        // Copied and removed before it is indexed, so the item stays valid whatever happens to the
        // queue meanwhile.
        const SItem item = m_queue.front();
        m_queue.pop_front();
        IndexItem(item);
    }
    if (!m_queue.empty()) {
        m_pTimer->start();
        return;
    }
    // Files added after the parse has ended also pass through here; they bring no second end or
    // ready signal.
    if (m_bIndexing)
        EndProject(true);
}

// Does the remaining work before returning, including a start still waiting for its timer. With
// nothing pending or queued it does nothing.
void CProjectIndexer::Finish()
{
    StartProject();
    while (!m_queue.empty()) {
        const SItem item = m_queue.front();
        m_queue.pop_front();
        IndexItem(item);
    }
    if (m_bIndexing)
        EndProject(true);
}

// Closes what StartProject announced. The ready signal follows only when the queue was worked off,
// not when the parse was cut short.
void CProjectIndexer::EndProject(bool ready)
{
    m_pTimer->stop();
    m_bIndexing = false;
    sigProjectEnd();
    if (ready)
        m_services.sigReady();
}

void CProjectIndexer::OnProjectClosing()
{
    // What the plug-ins save follows what they loaded: a parse not begun begins (and
    // ends at once), one still running ends, before the save.
    StartProject();
    if (m_bIndexing) {
        m_queue.clear();
        EndProject(false);
    }
    // OnProjectClosed clears this flag. If it is still set when the deferred check below runs, the
    // project was not closed.
    m_bClosing = true;
    m_index.sigSave();
    // A listener may refuse the close: the project stays open and is read again.
    QTimer::singleShot(0, this, [this]() {
        if (!m_bClosing)
            return;
        m_bClosing = false;
        if (m_pProject && m_pProject->IsProjectOpen())
            OnProjectOpened(m_pProject);
    });
}

void CProjectIndexer::OnProjectClosed()
{
    // Turns the check deferred by OnProjectClosing into a no-op, so a project really closed is not
    // opened again.
    m_bClosing = false;
    m_bStartPending = false;
    m_pStarting = nullptr;
    m_pStartTimer->stop();
    if (m_bIndexing) {
        m_queue.clear();
        EndProject(false);
    }
    m_index.sigClear();
    // Entries of open documents stay, because their text is still being edited after the project
    // has gone.
    for (const std::wstring &path : m_projectFiles) {
        if (!IsOpenDocument(path))
            m_index.RemoveFile(path);
    }
    m_projectFiles.clear();
}

// Asks the project itself, so the list also holds files that are not PHP, unlike m_projectFiles.
// It is empty while no project is open.
std::vector<std::wstring> CProjectIndexer::ProjectFiles() const
{
    std::vector<std::wstring> files;
    if (m_pProject && m_pProject->IsProjectOpen())
        m_pProject->GetFiles(files);
    return files;
}

void CProjectIndexer::OnFilesAdded(const std::vector<std::wstring> &paths)
{
    if (!m_pProject || !m_pProject->IsProjectOpen())
        return;
    for (const std::wstring &path : paths) {
        if (!IsPhpFile(path))
            continue;
        m_projectFiles.insert(path);
        // Added files are read for their symbols only, whatever was decided about a full parse
        // when the project opened.
        m_queue.push_back({path, false});
    }
    if (!m_queue.empty())
        m_pTimer->start();
}

void CProjectIndexer::OnFilesRemoved(const std::vector<std::wstring> &paths)
{
    for (const std::wstring &path : paths) {
        m_projectFiles.erase(path);
        if (!IsOpenDocument(path))
            m_index.RemoveFile(path);
    }
}

// The map runs from editor to path, so the paths are searched one by one; several editors may show
// the same file.
bool CProjectIndexer::IsOpenDocument(const std::wstring &path) const
{
    for (const auto &open : m_open) {
        if (open.second == path)
            return true;
    }
    return false;
}

bool CProjectIndexer::IsProjectFile(const std::wstring &path) const
{
    return m_projectFiles.count(path) > 0;
}

void CProjectIndexer::OnDocumentCreated(const GRDocumentPtr &document)
{
    // Documents without an editor are not watched, so they never take over a file's index entry.
    if (!document || !document->HasEditor())
        return;
    SWatched &watched = m_documentConnections[document.get()];
    // Held weakly, as the lock() in OnDocumentGone shows, so watching a document does not keep it
    // alive.
    watched.document = document;
    watched.connections.emplace_back(
        document->sigParsed.connect([this](IGRDocument *passed) { OnDocumentPass(passed); }));
    watched.connections.emplace_back(document->sigView.connect([this](SDK::IView *view) {
        if (m_onView)
            m_onView(view);
    }));
}

// Runs after each parse of a watched document. The afterPass callback comes first and is called
// for any language, even if the editor is no longer alive.
void CProjectIndexer::OnDocumentPass(IGRDocument *document)
{
    if (m_afterPass)
        m_afterPass();
    SDK::IDocument *editor = document->GetDocument();
    if (!editor || editor->m_nValid != Base::IBase::Alive)
        return;
    const std::wstring path = document->GetPathName();
    auto known = m_open.find(editor);
    if (known != m_open.end() && known->second != path) {
        // Renamed: the old name's file speaks for itself again.
        const std::wstring old = known->second;
        // The entry must go before the call below, or IsOpenDocument would still find the old path
        // and leave its index entry alone.
        m_open.erase(known);
        OnDocumentGoneFrom(old);
    }
    if (!IsPhpFile(path)) {
        m_open.erase(editor);
        return;
    }
    m_open[editor] = path;
    const boost::shared_ptr<IReader> reader = document->GetReader();
    // A document without a reader is scanned as empty text, which replaces the file's former
    // symbols.
    m_index.SetFile(path, ScanWide(reader ? reader->GetWholeText() : std::wstring()));
}

void CProjectIndexer::OnDocumentGone(SDK::IDocument *document)
{
    for (auto it = m_documentConnections.begin(); it != m_documentConnections.end();) {
        const GRDocumentPtr held = it->second.document.lock();
        // Besides the document that went, this clears entries whose document has expired or has
        // lost its editor.
        if (!held || !held->GetDocument() || held->GetDocument() == document)
            it = m_documentConnections.erase(it);
        else
            ++it;
    }
    auto known = m_open.find(document);
    if (known == m_open.end())
        return;
    const std::wstring path = known->second;
    // Erased first so that the path counts as open only if another editor still shows it.
    m_open.erase(known);
    OnDocumentGoneFrom(path);
}

// Decides who speaks for a path once an editor has let go of it: another open editor, then the
// project's file on disk. If neither can, the entry is removed, as happens when a project file is
// no longer readable.
void CProjectIndexer::OnDocumentGoneFrom(const std::wstring &path)
{
    if (IsOpenDocument(path))
        return;
    // A project file is read again from disk: the closed document may not have been saved.
    std::vector<SPhpDecl> decls;
    if (IsProjectFile(path) && ReadFile(path, decls, nullptr))
        m_index.SetFile(path, std::move(decls));
    else
        m_index.RemoveFile(path);
}

} // namespace SyntaxParser
} // namespace TE
