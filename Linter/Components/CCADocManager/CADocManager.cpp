#include "Linter/Components/CCADocManager/CADocManager.h"
#include "Linter/PhpSyntaxParser.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Lib/GRBase/reader.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/HtmlSyntaxChecker.h"
#include "Linter/PhpCodeChecker.h"
#include "Linter/StyleSyntaxCheckers.h"

#include <QDir>
#include <QFileInfo>
#include <QSemaphoreReleaser>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include <malloc.h>

#include <algorithm>

namespace TE {
namespace Linter {

using SyntaxParser::GRDocumentPtr;
using SyntaxParser::IGRDocument;

namespace {

const wchar_t kPhpFactory[] = L"PHPGRDocFactory";

bool EndsWith(const std::wstring &text, const std::wstring &tail)
{
    return text.size() >= tail.size()
           && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

Portfolio::IPortfolio *ProjectModel(SDK::IApplication *app)
{
    if (!app)
        return nullptr;
    try {
        auto projects = boost::dynamic_pointer_cast<Portfolio::IPMComponent>(
            app->GetComponent(L"IPMComponent"));
        return projects ? projects->GetPortfolio() : nullptr;
    } catch (const Base::CException &) {
        return nullptr;
    }
}

boost::shared_ptr<SyntaxParser::IParserComponent> ParserComponent(SDK::IApplication *app)
{
    return boost::dynamic_pointer_cast<SyntaxParser::IParserComponent>(
        app->GetComponent(L"IParserComponent"));
}

void MarkHtmlPart(IGRDocument &document)
{
    try {
        if (SyntaxParser::IGRLanguagePart *html = document.GetLanguagePart(L"HTML"))
            html->SetFlag(1);
    } catch (const Base::CException &) {
    }
}

std::wstring BufferText(SDK::IStandartDocument *document)
{
    Editor::IEditorBuffer *buffer = document ? document->GetBuffer() : nullptr;
    return buffer ? buffer->GetWholeText(L"\n") : std::wstring();
}

// The size of the text in UTF-8, counted up to limit (a larger text stops the count).
qint64 Utf8Size(const std::wstring &text, qint64 limit)
{
    qint64 bytes = 0;
    for (const wchar_t c : text) {
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes > limit)
            break;
    }
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The worker

CCADocParserThread::CCADocParserThread(const boost::shared_ptr<CCADocParser> &parser)
    : m_pParser(parser)
{}

// Deleted on the GUI thread: the checker may check again, and one whose document has
// gone ends here.
CCADocParserThread::~CCADocParserThread()
{
    m_pParser->CheckDone();
}

void CCADocParserThread::run()
{
    m_pParser->Check();
}

// ---------------------------------------------------------------------------------------
// The document checker

CCADocParser::CCADocParser(SDK::IApplication *app,
                           const GRDocumentPtr &document,
                           CCAErrorsManager *errors,
                           const std::wstring &factoryName,
                           CCADocManager *owner)
    : m_pDocument(document)
    , m_pEditorDoc(document->GetDocument())
    , m_pErrors(errors)
    , m_pApp(app)
    , m_pOwner(owner)
    , m_sPath(document->GetPathName())
    , m_sFactory(factoryName)
{
    // A document the parser makes no copy of is not checked. The copy is made again for
    // each check and dropped after it: between checks the checker holds no text.
    m_bChecked = MakeCopy();
    if (m_bChecked)
        m_sCopyFactory = m_pCopy->GetFactoryName();
    m_pCopy.reset();
    m_pReader.reset();
    if (!m_bChecked)
        return;
    if (Editor::IEditorBuffer *buffer = m_pEditorDoc ? m_pEditorDoc->GetBuffer() : nullptr)
        m_connections.emplace_back(buffer->sigChanged.connect(
            [this](Editor::IDocBuffer::IChangeContext *context) { OnBufferChanged(context); }));
    if (SDK::ITimerController *timers = Timers())
        timers->AddTimer(this);
}

CCADocParser::~CCADocParser()
{
    m_connections.clear();
    if (m_bChecked) {
        if (SDK::ITimerController *timers = Timers()) {
            try {
                timers->StopTimer(this);
            } catch (const Base::CException &) {
            }
        }
        m_pHtmlChecker.reset();
        m_pCssChecker.reset();
        m_pQssChecker.reset();
        // Errors of project files stay listed after their document closes.
        bool keep = false;
        try {
            Portfolio::IPortfolio *portfolio = ProjectModel(m_pApp);
            keep = portfolio && portfolio->IsProjectOpen() && portfolio->IsInProjectFolder(m_sPath);
        } catch (const Base::CException &) {
            keep = false;
        }
        if (!keep && m_pErrors)
            m_pErrors->PostRemoveErrors(m_sPath);
    }
    m_pCopy.reset();
    m_pReader.reset();
}

bool CCADocParser::MakeCopy()
{
    // The copy starts empty and takes the buffer's text on the worker, so that a check
    // costs the GUI thread no parse of the text.
    m_pReader = boost::make_shared<SyntaxParser::CSimpleReader>();
    try {
        m_pCopy = ParserComponent(m_pApp)->GetDocManager()->CreateDocument(
            m_pReader, m_sPath, m_sFactory);
    } catch (const Base::CException &) {
        m_pCopy.reset();
    }
    if (!m_pCopy)
        m_pReader.reset();
    return m_pCopy != nullptr;
}

void CCADocParser::MakeCheckers()
{
    // The checkers follow the check's parse of the copy, the HTML checker before the CSS
    // one.
    if (m_pCopy->GetFactoryName() == L"QSSGRDocFactory") {
        if (!m_pQssChecker)
            m_pQssChecker = std::make_unique<CQSSSyntaxChecker>(this, m_pCopy, m_pApp, m_pErrors);
        return;
    }
    if (!m_pHtmlChecker) {
        CHtmlCustomItemsKeeper *keeper = m_pOwner ? m_pOwner->GetCustomItemsKeeper() : nullptr;
        m_pHtmlChecker
            = std::make_unique<CHtmlSyntaxChecker>(this, m_pCopy, m_pApp, m_pErrors, keeper);
    }
    if (!m_pCssChecker)
        m_pCssChecker = std::make_unique<CCssSyntaxChecker>(this, m_pCopy, m_pApp, m_pErrors);
    MarkHtmlPart(*m_pCopy);
}

void CCADocParser::CheckDone()
{
    // The worker has dropped the copy already; only a check that never ran leaves one.
    m_pHtmlChecker.reset();
    m_pCssChecker.reset();
    m_pQssChecker.reset();
    m_pCopy.reset();
    m_pReader.reset();
    m_nBusy.store(0);
}

SDK::ITimerController *CCADocParser::Timers() const
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (!frame || frame->m_nValid != Base::IBase::Alive)
        return nullptr;
    return frame->GetTimerController();
}

void CCADocParser::OnBufferChanged(Editor::IDocBuffer::IChangeContext *)
{
    if (SDK::ITimerController *timers = Timers())
        timers->AddTimer(this);
}

void CCADocParser::OnTimer()
{
    SDK::ITimerController *timers = Timers();
    if (!timers)
        return;
    if (m_nBusy.load()) {
        timers->AddTimer(this);
        return;
    }
    GRDocumentPtr document = m_pDocument.lock();
    if (!document || !m_self) {
        timers->StopTimer(this);
        return;
    }
    m_sPath = document->GetPathName();
    timers->StopTimer(this);
    if (!MakeCopy())
        return;
    m_pErrors->RemoveErrors(m_sPath);
    m_nBusy.store(1);

    // Everything the worker needs is taken now; it reads nothing of the editor. Only the
    // copy is made here: splitting it into lines for the parse is the worker's work, so a
    // large document costs the typing no more than one copy of its text.
    m_sText = BufferText(m_pEditorDoc);
    m_pLintJob.reset();
    // A large file is linted when the user asks: the interpreter takes long over it.
    const qint64 lintLimit
        = m_pOwner ? m_pOwner->GetLintMaxBytes() : CPhpCodeChecker::kDefaultMaxBackgroundBytes;
    if (m_sCopyFactory == kPhpFactory && m_pEditorDoc
        && Utf8Size(m_sText, lintLimit) <= lintLimit) {
        auto job = std::make_unique<SLintJob>();
        job->sReportPath = m_pEditorDoc->GetTitle();
        job->sInterpreter = CPhpCodeChecker::FindInterpreter(m_pApp);
        job->sTempFolder = m_pApp->GetUserDataPath();
        job->bModified = m_pEditorDoc->IsModified() != 0;
        job->nTimeoutMs
            = m_pOwner ? m_pOwner->GetLintTimeout() : CPhpCodeChecker::kDefaultTimeoutMs;
        m_pLintJob = std::move(job);
    }

    MakeCheckers();

    auto *thread = new CCADocParserThread(m_self);
    if (m_pOwner) {
        CCADocManager *owner = m_pOwner;
        owner->ThreadStarted(thread);
        QObject::connect(thread, &QThread::finished, thread, [owner, thread]() {
            owner->ThreadFinished(thread);
        });
    }
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void CCADocParser::Check()
{
    std::unique_ptr<QSemaphoreReleaser> slot;
    if (m_pOwner) {
        m_pOwner->GetRunSlots().acquire();
        slot = std::make_unique<QSemaphoreReleaser>(m_pOwner->GetRunSlots());
        m_pOwner->CheckStarted();
    }
    if (m_pLintJob) {
        // The unsaved text is lent to the lint, not copied, and the job goes after it.
        if (m_pLintJob->bModified)
            m_pLintJob->sText.swap(m_sText);
        CPhpCodeChecker(m_pErrors).CheckDocument(*m_pLintJob);
        if (m_pLintJob->bModified)
            m_pLintJob->sText.swap(m_sText);
        m_pLintJob.reset();
    }
    m_pReader->SetText(m_sText);
    std::wstring().swap(m_sText);
    m_pCopy->Parse(1);
    // The findings have gone to the errors manager. The checkers, the copy and all it
    // built from the text (its lines, regions and trees) go here, on the worker: the
    // copy belongs to this check alone and was never announced to anyone.
    m_pHtmlChecker.reset();
    m_pCssChecker.reset();
    m_pQssChecker.reset();
    m_pCopy.reset();
    m_pReader.reset();
    // What the checks parsed lies freed in the heap: once the last running check is over,
    // the pages go back to the system.
    if (m_pOwner && m_pOwner->CheckEnded())
        malloc_trim(0);
}

std::wstring CCADocParser::GetFilePath()
{
    // Asked by the checkers during the worker's parse: the path the user-interface thread
    // took with the text, never the editor's document, which belongs to that thread.
    return m_sPath;
}

// ---------------------------------------------------------------------------------------
// The document manager

CCADocManager::CCADocManager()
    : m_nLintTimeoutMs(CPhpCodeChecker::kDefaultTimeoutMs)
    , m_nLintMaxBytes(CPhpCodeChecker::kDefaultMaxBackgroundBytes)
    , m_runSlots(std::max(2, QThread::idealThreadCount()))
{}

CCADocManager::~CCADocManager()
{
    Shutdown();
}

void CCADocManager::Init(SDK::IApplication *app, CCAErrorsManager *errors)
{
    m_pApp = app;
    m_pErrors = errors;
    SyntaxParser::IGRDocManager *documents = ParserComponent(app)->GetDocManager();
    m_connections.emplace_back(documents->sigDocumentCreated.connect(
        [this](const GRDocumentPtr &document) { OnDocumentCreated(document); }));
    m_connections.emplace_back(documents->sigDocumentGone.connect(
        [this](SDK::IDocument *document) { OnDocumentClosed(document); }));
}

std::wstring CCADocManager::CheckedFactory(const std::wstring &factoryName)
{
    if (factoryName == L"HTML + SavvoGRDocFactory")
        return L"HTMLGRDocFactory";
    for (const wchar_t *checked :
         {kPhpFactory, L"CSSGRDocFactory", L"QSSGRDocFactory", L"HTMLGRDocFactory"}) {
        if (factoryName == checked)
            return factoryName;
    }
    return std::wstring();
}

bool CCADocManager::IsSkippedPath(const std::wstring &path)
{
    if (path.size() <= 4)
        return false;
    if (EndsWith(path, L".tpl") || EndsWith(path, L".ctp"))
        return true;
    for (const wchar_t *part : {L".min.css", L"bootstrap", L"selecta", L"sm-core"}) {
        if (path.find(part) != std::wstring::npos)
            return true;
    }
    return false;
}

std::wstring CCADocManager::FilterName(const std::wstring &path) const
{
    const QString file = QString::fromStdWString(path);
    try {
        Portfolio::IPortfolio *portfolio = ProjectModel(m_pApp);
        if (portfolio && portfolio->IsProjectOpen() && portfolio->IsInProjectFolder(path)) {
            const QString folder = QString::fromStdWString(portfolio->GetProjectFolder());
            return QDir(folder).relativeFilePath(file).toStdWString();
        }
    } catch (const Base::CException &) {
    }
    // Outside a project only the file's own name counts, not the folders it lies in.
    return QFileInfo(file).fileName().toStdWString();
}

void CCADocManager::OnDocumentCreated(const GRDocumentPtr &document)
{
    if (!document || !m_bBackgroundChecks)
        return;
    SDK::IStandartDocument *editor = document->GetDocument();
    if (!editor)
        return;
    // A document re-made by the parser (its type changed) gets a new checker.
    OnDocumentClosed(editor);
    const std::wstring factory = CheckedFactory(document->GetFactoryName());
    if (factory.empty() || IsSkippedPath(FilterName(document->GetPathName())))
        return;
    auto parser = boost::make_shared<CCADocParser>(m_pApp, document, m_pErrors, factory, this);
    parser->m_self = parser;
    m_parsers.push_back(parser);
}

void CCADocManager::OnDocumentClosed(SDK::IDocument *document)
{
    for (auto it = m_parsers.begin(); it != m_parsers.end(); ++it) {
        if (static_cast<SDK::IDocument *>((*it)->GetEditorDocument()) == document) {
            boost::shared_ptr<CCADocParser> parser = *it;
            m_parsers.erase(it);
            // A running check keeps the checker until it ends.
            parser->m_self.reset();
            return;
        }
    }
}

void CCADocManager::Shutdown()
{
    std::vector<boost::shared_ptr<CCADocParser>> parsers;
    parsers.swap(m_parsers);
    for (const auto &parser : parsers)
        parser->m_self.reset();
    parsers.clear();
    m_connections.clear();
    std::set<QThread *> running;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        running = m_threads;
    }
    for (QThread *thread : running)
        thread->wait();
}

void CCADocManager::LintOnDemand(SDK::IDocument *document)
{
    if (!document || !m_pApp)
        return;
    SLintJob job = CPhpCodeChecker::PrepareDocument(m_pApp, document);
    if (job.sInterpreter.empty())
        return;
    job.nTimeoutMs = m_nLintTimeoutMs;
    CCAErrorsManager *errors = m_pErrors;
    QThread *thread
        = QThread::create([job, errors]() { CPhpCodeChecker(errors).CheckDocument(job); });
    ThreadStarted(thread);
    QObject::connect(
        thread, &QThread::finished, thread, [this, thread]() { ThreadFinished(thread); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void CCADocManager::ThreadStarted(QThread *thread)
{
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    m_threads.insert(thread);
}

void CCADocManager::ThreadFinished(QThread *thread)
{
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    m_threads.erase(thread);
}

// ---------------------------------------------------------------------------------------
// Immediate checks

void CCAManualChecker::Init(SDK::IApplication *app, CCAErrorsManager *errors)
{
    m_pApp = app;
    m_pErrors = errors;
}

void CCAManualChecker::CheckParsed(const GRDocumentPtr &document, const std::wstring &path)
{
    auto parser = ParserComponent(m_pApp);
    // The checker's findings reach the manager here, synchronously: a second check of
    // the same file replaces the first one's rows instead of adding to them.
    auto checker = boost::make_shared<CPhpSyntaxParser>(parser->GetStatesRegistry(), nullptr);
    checker->SetFileName(path);
    checker->AttachToDocument(document);
    MarkHtmlPart(*document);
    try {
        document->Parse(1);
    } catch (...) {
        checker->Detach();
        throw;
    }
    // The document no longer drives the checker once this check is over.
    checker->Detach();
    if (path.empty() || !m_pErrors)
        return;
    const CAErrors &errors = checker->GetErrors();
    if (document->GetFactoryName() == kPhpFactory)
        m_pErrors->RemoveErrors(path);
    if (!errors.empty())
        m_pErrors->AddErrors(path, errors);
}

void CCAManualChecker::CheckDocument()
{
    if (!m_pApp)
        return;
    SDK::IStandartDocument *active = m_pApp->GetDocManager()->GetActiveStandartDocument();
    if (!active)
        return;
    GRDocumentPtr document = ParserComponent(m_pApp)->GetDocManager()->FindDocument(active);
    if (!document)
        return;
    // The PHP statement checker first: for a PHP file it replaces the file's rows.
    CheckParsed(document, document->GetPathName());
    // Then the HTML checker, for one more parse, reporting under the document's own path.
    CHtmlSyntaxChecker html(nullptr, document, m_pApp, m_pErrors, m_pKeeper);
    MarkHtmlPart(*document);
    document->Parse(1);
}

void CCAManualChecker::CheckProject()
{
    if (!m_pApp)
        return;
    Portfolio::IPortfolio *portfolio = ProjectModel(m_pApp);
    if (!portfolio)
        return;
    std::vector<std::wstring> files;
    portfolio->GetFiles(files);
    SyntaxParser::IGRDocManager *documents = ParserComponent(m_pApp)->GetDocManager();
    for (const std::wstring &path : files) {
        // An open file is checked as it stands in its editor; any other from the disk.
        GRDocumentPtr document = documents->OpenDocument(path, 0);
        if (!document)
            document = documents->OpenDocument(path);
        if (!document)
            continue;
        CheckParsed(document, path);
    }
}

} // namespace Linter
} // namespace TE
