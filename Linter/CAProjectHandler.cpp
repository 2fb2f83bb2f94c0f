/*
 * Checks the files of the open project on a worker thread and keeps the errors found between
 * sessions. Project, parser and language signals decide when a check starts; StartCheck copies
 * what the worker needs into m_job, Run goes through the paths, and OnEnd posts an event that
 * brings the end back to OnCheckEnded. One check runs at a time: a request during a check stops it
 * and sets m_bRestartPending, and OnCheckEnded then starts a full one. On closing, the errors are
 * written as XML into the project's settings; they are read back once the parser is ready, so that
 * a later check can be limited to changed files.
 */
#include "Linter/CAProjectHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/IParserServices.h"
#include "Interface/IPortfolio.h"
#include "Interface/IStatusBarHandler.h"
#include "Lib/XML/XmlText.h"
#include "Linter/CAComponent.h"
#include "Linter/CAErrorsBar.h"
#include "Linter/CAErrorsEvent.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/HtmlSyntaxChecker.h"
#include "Linter/PhpCodeChecker.h"
#include "Linter/StyleSyntaxCheckers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QXmlStreamReader>

#include <set>

namespace TE {
namespace Linter {

namespace {

const wchar_t kCacheKey[] = L"errors";
// ReadCache refuses a text with another version, so a change to the layout in FormatValue needs a
// new value here.
const char kCacheVersion[] = "1.12.0";

std::wstring Unescaped(const QStringRef &value)
{
    return XML::UnescapeXmlText(value.toString()).toStdWString();
}

// Turns a missing component, which is reported by an exception, into an empty pointer, so callers
// need a single test.
boost::shared_ptr<SyntaxParser::IParserComponent> Parser(SDK::IApplication *app)
{
    try {
        return app ? app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent")
                   : boost::shared_ptr<SyntaxParser::IParserComponent>();
    } catch (const Base::CException &) {
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The end of a check

bool CMessageTransmitter::event(QEvent *event)
{
    // The event is delivered on the thread the transmitter lives in, so OnCheckEnded does not run
    // on the worker.
    if (event->type() == CErrorsParsedEvent::kType) {
        m_pHandler->OnCheckEnded();
        return true;
    }
    return QObject::event(event);
}

// ---------------------------------------------------------------------------------------
// The handler

CCAProjectHandler::CCAProjectHandler()
    : m_transmitter(this)
{}

CCAProjectHandler::~CCAProjectHandler()
{
    // The signals go first; otherwise one of them could start a new check after Shutdown has
    // waited for the old one.
    m_connections.clear();
    Shutdown();
}

void CCAProjectHandler::Init(SDK::IApplication *app, CCAComponent *component, CCAErrorsManager *errors)
{
    m_pApp = app;
    m_pComponent = component;
    m_pErrors = errors;
    if (Portfolio::IPortfolio *portfolio = Project()) {
        m_connections.emplace_back(
            portfolio->sigProjectOpened.connect([this](Portfolio::IPortfolio *p) { OnProjectOpened(p); }));
        m_connections.emplace_back(portfolio->sigProjectClosing.connect(
            [this](Portfolio::IPortfolio *p, int &) { OnProjectClosing(p); }));
        m_connections.emplace_back(portfolio->sigLanguageChanged.connect([this]() { OnProjectSettingChanged(); }));
    }
    if (auto parser = Parser(app)) {
        if (SyntaxParser::IGRServices *services = parser->GetServices())
            m_connections.emplace_back(services->sigReady.connect([this]() { OnParserReady(); }));
    }
}

// Stops the check and blocks until the thread has ended, because the worker uses this object and
// m_job. An end event still in the queue then finds no pending restart and starts nothing.
void CCAProjectHandler::Shutdown()
{
    if (!m_pThread)
        return;
    m_pThread->RequestStop();
    if (QThread *thread = m_pThread->GetThread())
        thread->wait();
    m_pThread = nullptr;
    m_bRestartPending = false;
}

Portfolio::IPortfolio *CCAProjectHandler::Project() const
{
    if (!m_pApp)
        return nullptr;
    try {
        auto projects = m_pApp->GetComponentAs<Portfolio::IPMComponent>(L"IPMComponent");
        return projects ? projects->GetPortfolio() : nullptr;
    } catch (const Base::CException &) {
        return nullptr;
    }
}

// Looks for the parts anywhere in the path and case-sensitively: ".htm" also catches page.html,
// ".inc" catches db.inc.php, and "bootstrap" skips lib/bootstrap/a.php, while DUMP.SQL passes.
bool CCAProjectHandler::IsSkippedPath(const std::wstring &relative)
{
    static const wchar_t *const kSkipped[] = {L".sql", L".htm", L".css", L".ctp", L".tpl",
                                              L".inc", L".min.css", L"bootstrap", L"selecta", L"sm-core"};
    for (const wchar_t *part : kSkipped) {
        if (relative.find(part) != std::wstring::npos)
            return true;
    }
    return false;
}

void CCAProjectHandler::OnProjectOpened(Portfolio::IPortfolio *)
{
    // Nothing is checked yet: OnParserReady starts the check. Until then a language change is
    // ignored, as the coming check covers it.
    m_bWaitingForParser = true;
    m_bCheckAll = false;
}

void CCAProjectHandler::OnParserReady()
{
    m_bWaitingForParser = false;
    Portfolio::IPortfolio *portfolio = Project();
    if (!portfolio || !portfolio->IsProjectOpen())
        return;
    // Never two checks at once: a running one stops, and one full check follows it.
    if (m_pThread) {
        m_bRestartPending = true;
        m_pThread->RequestStop();
        return;
    }
    // The cache has to be read before StartCheck, for two reasons: an unusable cache sets
    // m_bCheckAll, which StartCheck reads, and SetErrors would otherwise overwrite fresh results
    // with stored ones.
    ReadErrorsCache(portfolio);
    m_bRestartPending = false;
    StartCheck();
}

void CCAProjectHandler::OnProjectSettingChanged()
{
    // The running check used the former setting. It is stopped, and OnCheckEnded clears the errors
    // and starts over.
    if (m_pThread) {
        m_bRestartPending = true;
        m_pThread->RequestStop();
        return;
    }
    if (m_bWaitingForParser)
        return;
    Portfolio::IPortfolio *portfolio = Project();
    if (!portfolio || !portfolio->IsProjectOpen())
        return;
    // The setting affects unchanged files too, so the old errors go and the whole project is
    // checked again.
    m_bCheckAll = true;
    m_pErrors->RemoveAllErrors();
    m_bRestartPending = false;
    StartCheck();
}

void CCAProjectHandler::OnProjectClosing(Portfolio::IPortfolio *portfolio)
{
    if (m_pThread)
        m_pThread->RequestStop();
    // A restart asked for the closing project has nothing left to check.
    m_bRestartPending = false;
    m_bWaitingForParser = false;
    if (!portfolio)
        return;
    // The cache is written before the errors are removed below; the other way round it would be
    // empty.
    WriteErrorsCache(portfolio);
    if (!portfolio->IsClosingApplication()) {
        std::vector<std::wstring> files;
        portfolio->GetFiles(files);
        for (const std::wstring &file : files)
            m_pErrors->RemoveErrors(file);
    }
}

// Starts a check unless one is running. It must be called on the GUI thread, and m_bCheckAll has
// to be settled beforehand.
void CCAProjectHandler::StartCheck()
{
    SDK::IThreadManager *threads = m_pApp ? m_pApp->GetThreadManager() : nullptr;
    Portfolio::IPortfolio *portfolio = Project();
    if (!threads || !portfolio || m_pThread)
        return;
    // Everything the worker needs of the project is taken here, on the GUI thread.
    SJob job;
    const Portfolio::SChangedFiles changed = portfolio->GetChangedFiles();
    // Without a valid change list there is no telling which files are new, so the whole project is
    // taken. Otherwise created and modified files suffice, since the errors of the rest came from
    // the cache.
    if (m_bCheckAll || !changed.valid) {
        portfolio->GetFiles(job.paths);
    } else {
        job.paths = changed.created;
        job.paths.insert(job.paths.end(), changed.modified.begin(), changed.modified.end());
    }
    job.folder = portfolio->GetProjectFolder();
    job.interpreter = CPhpCodeChecker::FindInterpreter(m_pApp);
    job.timeoutMs = m_pComponent ? m_pComponent->GetDocManager()->GetLintTimeout() : CPhpCodeChecker::kDefaultTimeoutMs;
    // The job is complete before the thread exists, and the worker reads it without a lock. It
    // must not change again until OnCheckEnded.
    m_job = std::move(job);
    m_pThread = threads->CreateThread(this, false);
    // The pointer is stored before the start, so Run finds it for its stop test. If no thread was
    // created, it stays null and a later request can try again.
    if (m_pThread)
        m_pThread->Start();
}

void CCAProjectHandler::Run()
{
    SDK::IStatusBarLayer *layer = nullptr;
    if (SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr) {
        if (SDK::IStatusBarHandler *status = frame->GetStatusBarHandler())
            layer = status->PushLayer(1, L"Check project...");
    }
    const QDir folder(QString::fromStdWString(m_job.folder));
    for (const std::wstring &path : m_job.paths) {
        // The stop request is looked at between files, so a file already begun is finished first,
        // and Shutdown may wait that long. A stopped check does not ask for the bar to be shown.
        if (m_pThread && m_pThread->IsStopRequested()) {
            if (layer)
                layer->Release();
            return;
        }
        // The name filters look at the path inside the project, not at the folders
        // the project itself lies in.
        const QString file = QString::fromStdWString(path);
        // For a project in /work/bootstrap/site the file src/a.php is tested as "src/a.php" and
        // checked; its full path would match "bootstrap".
        if (IsSkippedPath(folder.relativeFilePath(file).toStdWString()))
            continue;
        // The list was taken earlier, so a file may be gone by now. One of exactly kMaxFileSize
        // bytes is still checked.
        const QFileInfo info(file);
        if (!info.isFile() || info.size() > kMaxFileSize)
            continue;
        CheckFile(path, m_job);
    }
    if (layer)
        layer->Release();
    // Posted events of equal priority keep their order, so this one arrives after the results
    // posted before it, and the bar can tell whether it has rows.
    if (CCAErrorsBar *bar = m_pComponent ? m_pComponent->GetErrorsBar() : nullptr)
        QCoreApplication::postEvent(bar, new CCAErrorsEvent(CCAErrorsEvent::ShowBar, std::wstring(), CAErrors()));
}

// Checks one file on the worker thread. A file that cannot be opened is left out before its former
// errors are removed, so those stay listed.
void CCAProjectHandler::CheckFile(const std::wstring &path, const SJob &job)
{
    auto parser = Parser(m_pApp);
    if (!parser)
        return;
    SyntaxParser::GRDocumentPtr document;
    try {
        // A private copy of the file for this thread.
        document = parser->GetDocManager()->OpenDocument(path);
    } catch (const Base::CException &) {
        document.reset();
    }
    if (!document)
        return;
    // What the file showed before goes first, so a re-check never lists a row twice.
    m_pErrors->PostRemoveErrors(path);
    const std::wstring factory = document->GetFactoryName();
    if (factory == L"PHPGRDocFactory")
        CPhpCodeChecker(m_pErrors).CheckFile(path, job.interpreter, job.timeoutMs);
    CHtmlCustomItemsKeeper *keeper = m_pComponent ? m_pComponent->GetCustomItemsKeeper() : nullptr;
    // Nothing here calls these checkers after they are built: they are given the document and have
    // to exist before Parse and until it returns. Being declared after the document, they are also
    // destroyed before this function's reference to it.
    std::unique_ptr<CHtmlSyntaxChecker> html;
    std::unique_ptr<CCssSyntaxChecker> css;
    std::unique_ptr<CQSSSyntaxChecker> qss;
    if (factory == L"QSSGRDocFactory") {
        qss = std::make_unique<CQSSSyntaxChecker>(nullptr, document, m_pApp, m_pErrors);
    } else {
        // This branch takes everything but QSS, so a PHP file gets the HTML and CSS checks on top
        // of the interpreter's.
        html = std::make_unique<CHtmlSyntaxChecker>(nullptr, document, m_pApp, m_pErrors, keeper);
        css = std::make_unique<CCssSyntaxChecker>(nullptr, document, m_pApp, m_pErrors);
        // A document without an HTML part is no reason to give up; the exception is swallowed and
        // the parse goes on.
        try {
            if (SyntaxParser::IGRLanguagePart *part = document->GetLanguagePart(L"HTML"))
                part->SetFlag(1);
        } catch (const Base::CException &) {
        }
    }
    document->Parse(1);
}

void CCAProjectHandler::OnEnd()
{
    // Called at the end of the thread's work, so the state is not touched here; the event lets
    // OnCheckEnded change m_pThread on the thread that also starts checks.
    QCoreApplication::postEvent(&m_transmitter, new CErrorsParsedEvent());
}

void CCAProjectHandler::OnCheckEnded()
{
    // Cleared before the restart below, because StartCheck refuses to run while a thread is set.
    m_pThread = nullptr;
    m_job = SJob();
    if (!m_bRestartPending)
        return;
    m_bRestartPending = false;
    Portfolio::IPortfolio *portfolio = Project();
    // While the parser is still awaited the restart is dropped, as OnParserReady will start a
    // check itself.
    if (!portfolio || !portfolio->IsProjectOpen() || m_bWaitingForParser)
        return;
    m_bCheckAll = true;
    m_pErrors->RemoveAllErrors();
    StartCheck();
}

// ---------------------------------------------------------------------------------------
// The errors cache

std::wstring CCAProjectHandler::FormatValue(const SCAError &error)
{
    return std::to_wstring(error.nStartCol) + L";" + std::to_wstring(error.nStartLine) + L";"
           + std::to_wstring(error.nEndCol) + L";" + std::to_wstring(error.nEndLine) + L";"
           + std::to_wstring(error.nCode) + L";" + std::to_wstring(error.nType) + L";" + error.sMessage;
}

// Reads six numbers and takes the remainder, semicolons included, as the message. A number that
// does not parse reads 0.
SCAError CCAProjectHandler::ParseValue(const std::wstring &value)
{
    SCAError error;
    int *fields[] = {&error.nStartCol, &error.nStartLine, &error.nEndCol,
                     &error.nEndLine, &error.nCode, &error.nType};
    size_t at = 0;
    for (int *field : fields) {
        const size_t end = value.find(L';', at);
        const QString number = QString::fromStdWString(value.substr(at, end == std::wstring::npos ? end : end - at));
        *field = number.toInt(nullptr, 10);
        if (end == std::wstring::npos) {
            at = value.size();
            continue;
        }
        at = end + 1;
    }
    if (at < value.size())
        error.sMessage = value.substr(at);
    return error;
}

// Files without errors get no element, so a project with none yields just the root, which
// ReadCache accepts as a valid empty cache.
std::wstring CCAProjectHandler::WriteCache(const std::vector<std::wstring> &files,
                                           const std::function<CAErrors(const std::wstring &)> &errorsOf)
{
    QString text = QStringLiteral("<errors version=\"%1\">\n").arg(QLatin1String(kCacheVersion));
    for (const std::wstring &file : files) {
        const CAErrors errors = errorsOf(file);
        if (errors.empty())
            continue;
        text += QStringLiteral("<errfile name=\"%1\">\n")
                    .arg(XML::XmlAttributeValue(QDir::toNativeSeparators(QString::fromStdWString(file))));
        for (const SCAError &error : errors)
            text += QStringLiteral("\t<error val=\"%1\"/>\n").arg(XML::XmlAttributeValue(QString::fromStdWString(FormatValue(error))));
        text += QStringLiteral("</errfile>\n");
    }
    text += QStringLiteral("</errors>\n");
    return text.toStdWString();
}

// Fills files only when the whole text is well formed and has the expected version; on failure
// files is left empty, with no partial result.
bool CCAProjectHandler::ReadCache(const std::wstring &text, std::vector<std::pair<std::wstring, CAErrors>> &files)
{
    files.clear();
    std::vector<std::pair<std::wstring, CAErrors>> found;
    QXmlStreamReader xml(QString::fromStdWString(text));
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("errors")
        || xml.attributes().value(QLatin1String("version")) != QLatin1String(kCacheVersion))
        return false;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("errfile")) {
            xml.skipCurrentElement();
            continue;
        }
        std::pair<std::wstring, CAErrors> file;
        file.first = Unescaped(xml.attributes().value(QLatin1String("name")));
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("error"))
                file.second.push_back(ParseValue(Unescaped(xml.attributes().value(QLatin1String("val")))));
            // Moves past the element's end, so that the next call finds the following sibling and
            // not the end tag, which would end the loop early.
            xml.skipCurrentElement();
        }
        found.push_back(std::move(file));
    }
    // Anything after the root's end (or a broken text) makes the whole cache unusable.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
        return false;
    files = std::move(found);
    return true;
}

void CCAProjectHandler::ReadErrorsCache(Portfolio::IPortfolio *portfolio)
{
    const Portfolio::SChangedFiles changed = portfolio->GetChangedFiles();
    // StartCheck takes the whole project in this case, so stored errors are not needed.
    if (!changed.valid)
        return;
    // Cached errors are not restored for these files. Both sides are compared in lower case, so a
    // difference in letter case alone still matches.
    std::set<QString> left;
    for (const std::wstring &path : changed.otherFiles)
        left.insert(QString::fromStdWString(path).toLower());
    std::vector<std::pair<std::wstring, CAErrors>> files;
    if (!ReadCache(portfolio->GetValue(kCacheKey), files)) {
        // No usable cache: every file is checked.
        m_bCheckAll = true;
        return;
    }
    for (const auto &file : files) {
        if (left.count(QString::fromStdWString(file.first).toLower()) || file.second.empty())
            continue;
        // WriteCache stored native separators; they are turned back into '/' here, as the manager
        // finds a file by its exact path text.
        m_pErrors->SetErrors(QDir::fromNativeSeparators(QString::fromStdWString(file.first)).toStdWString(),
                             file.second);
    }
}

void CCAProjectHandler::WriteErrorsCache(Portfolio::IPortfolio *portfolio)
{
    std::vector<std::wstring> files;
    portfolio->GetFiles(files);
    // GetErrors returns the document errors, so the lists of special handlers do not enter the
    // cache.
    portfolio->SetValue(WriteCache(files, [this](const std::wstring &file) { return m_pErrors->GetErrors(file); }),
                        kCacheKey);
}

} // namespace Linter
} // namespace TE
