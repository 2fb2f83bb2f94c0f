#pragma once
// Background checks of open documents: every open PHP, HTML, CSS and QSS document gets
// a document checker that re-parses a private copy of its text on a worker thread 3 s
// after it was opened and 3 s after the last edit (PHP documents are linted there too);
// and the immediate checks of the active document or of the project. Between checks a
// checker holds only what its checks found (in the errors manager): the copy, its
// parse and the checkers over it live as long as one check.

#include "Interface/IDocBuffer.h"
#include "Interface/IParserComponent.h"
#include "Interface/ITimerController.h"

#include <QSemaphore>
#include <QThread>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
class IStandartDocument;
} // namespace SDK
namespace SyntaxParser {
class CSimpleReader;
}

namespace Linter {

class CCAErrorsManager;
class CCADocManager;
class CHtmlCustomItemsKeeper;
class CHtmlSyntaxChecker;
class CCssSyntaxChecker;
class CQSSSyntaxChecker;
class CCADocParser;
struct SLintJob;

// Runs one check of a document checker and holds it until the check has ended; it is
// deleted on the GUI thread, which lets the checker's next check start then (and ends
// the checker when its document has gone).
class CCADocParserThread final : public QThread
{
public:
    explicit CCADocParserThread(const boost::shared_ptr<CCADocParser> &parser);
    ~CCADocParserThread() override;

protected:
    void run() override;

private:
    boost::shared_ptr<CCADocParser> m_pParser;
};

class CCADocParser final : public SDK::ITimerHandler
{
public:
    static constexpr int kIntervalMs = 3000;

    CCADocParser(SDK::IApplication *app,
                 const SyntaxParser::GRDocumentPtr &document,
                 CCAErrorsManager *errors,
                 const std::wstring &factoryName,
                 CCADocManager *owner);
    ~CCADocParser() override;

    void OnTimer() override;
    int GetInterval() override { return kIntervalMs; }
    std::wstring GetName() override { return L"CCADocParser"; }

    void OnBufferChanged(Editor::IDocBuffer::IChangeContext *context);
    // The body of a check, on the worker thread.
    void Check();
    // The document's path as the last check took it.
    std::wstring GetFilePath();

    // The editor document whose text is checked.
    SDK::IStandartDocument *GetEditorDocument() const { return m_pEditorDoc; }
    bool IsBusy() const { return m_nBusy.load() != 0; }
    // GUI thread, once the worker's check has ended: lets the next check start.
    void CheckDone();

    // Held from creation until the document goes away.
    boost::shared_ptr<CCADocParser> m_self;

private:
    SDK::ITimerController *Timers() const;
    // On the GUI thread: a new empty copy of the document, with its own reader; false
    // when the parser cannot make one.
    bool MakeCopy();
    // On the GUI thread before a check: the checkers on the copy.
    void MakeCheckers();

    // The parsed document belongs to the parser, which may re-make it.
    boost::weak_ptr<SyntaxParser::IGRDocument> m_pDocument;
    SDK::IStandartDocument *m_pEditorDoc;
    // Whether the document is checked at all: the parser made it a copy once.
    bool m_bChecked = false;
    // The copy's factory, as the parser chose it.
    std::wstring m_sCopyFactory;
    // The check's copy and the reader it parses, from a check's start on the GUI thread
    // until the check ends on the worker.
    SyntaxParser::GRDocumentPtr m_pCopy;
    boost::shared_ptr<SyntaxParser::CSimpleReader> m_pReader;
    CCAErrorsManager *m_pErrors;
    SDK::IApplication *m_pApp;
    CCADocManager *m_pOwner;
    std::atomic<int> m_nBusy{0};
    std::wstring m_sPath;
    std::wstring m_sFactory;
    // The text the running check parses, taken on the GUI thread when it started.
    std::wstring m_sText;
    // What the running check lints, taken on the GUI thread when it started.
    std::unique_ptr<SLintJob> m_pLintJob;
    // The checkers on the copy while a check runs: HTML and CSS, or QSS alone for a QSS
    // document.
    std::unique_ptr<CHtmlSyntaxChecker> m_pHtmlChecker;
    std::unique_ptr<CCssSyntaxChecker> m_pCssChecker;
    std::unique_ptr<CQSSSyntaxChecker> m_pQssChecker;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

class CCADocManager
{
public:
    CCADocManager();
    ~CCADocManager();

    void Init(SDK::IApplication *app, CCAErrorsManager *errors);
    // The plug-ins' HTML names the checkers accept; set before Init.
    void SetCustomItemsKeeper(CHtmlCustomItemsKeeper *keeper) { m_pKeeper = keeper; }
    CHtmlCustomItemsKeeper *GetCustomItemsKeeper() const { return m_pKeeper; }
    void OnDocumentCreated(const SyntaxParser::GRDocumentPtr &document);
    void OnDocumentClosed(SDK::IDocument *document);
    // Drops every checker and waits for the running checks (the program closes).
    void Shutdown();

    // Whether the path is left out of the background checks (templates, minified and
    // third-party style sheets).
    static bool IsSkippedPath(const std::wstring &path);
    // The factory a document is checked under; empty when it is not checked.
    static std::wstring CheckedFactory(const std::wstring &factoryName);

    const std::vector<boost::shared_ptr<CCADocParser>> &GetParsers() const { return m_parsers; }
    // The lint's time-out, read when a check starts.
    void SetLintTimeout(int ms) { m_nLintTimeoutMs = ms; }
    int GetLintTimeout() const { return m_nLintTimeoutMs; }
    // Texts larger than this (bytes of UTF-8) are linted only on demand.
    void SetLintMaxBytes(qint64 bytes) { m_nLintMaxBytes = bytes; }
    qint64 GetLintMaxBytes() const { return m_nLintMaxBytes; }
    // The lint of the document on demand, whatever its size, on a thread of its own
    // (a check the end of the program waits for, as for the background ones).
    void LintOnDemand(SDK::IDocument *document);
    // Whether documents opened from now on get a background checker (on by default).
    void SetBackgroundChecks(bool on) { m_bBackgroundChecks = on; }
    bool GetBackgroundChecks() const { return m_bBackgroundChecks; }

    // Checks that run now; a thread counts from its start until its end.
    void ThreadStarted(QThread *thread);
    void ThreadFinished(QThread *thread);
    // Checks run at most as many at a time as the machine has cores: opening many
    // documents at once does not start an interpreter for each of them together.
    QSemaphore &GetRunSlots() { return m_runSlots; }
    // Checks past their wait for a slot, counted on the workers; true when the one that
    // ended was the last running.
    void CheckStarted() { ++m_nChecking; }
    bool CheckEnded() { return --m_nChecking == 0; }

private:
    // The name a path is tested by: relative to the project folder for project files,
    // else the file name.
    std::wstring FilterName(const std::wstring &path) const;

    SDK::IApplication *m_pApp = nullptr;
    std::vector<boost::shared_ptr<CCADocParser>> m_parsers;
    CCAErrorsManager *m_pErrors = nullptr;
    CHtmlCustomItemsKeeper *m_pKeeper = nullptr;
    int m_nLintTimeoutMs;
    qint64 m_nLintMaxBytes;
    bool m_bBackgroundChecks = true;
    std::mutex m_threadsMutex;
    std::set<QThread *> m_threads;
    QSemaphore m_runSlots;
    std::atomic<int> m_nChecking{0};
    std::vector<boost::signals2::scoped_connection> m_connections;
};

// The checks the component runs at once, on the GUI thread: the PHP statement checker
// and the HTML checker over the active document, the PHP statement checker over every
// file of the project.
class CCAManualChecker
{
public:
    void Init(SDK::IApplication *app, CCAErrorsManager *errors);
    void SetCustomItemsKeeper(CHtmlCustomItemsKeeper *keeper) { m_pKeeper = keeper; }
    void CheckDocument();
    void CheckProject();

private:
    // One re-parse of the document with a statement checker attached; its findings
    // replace the file's rows.
    void CheckParsed(const SyntaxParser::GRDocumentPtr &document, const std::wstring &path);

    CCAErrorsManager *m_pErrors = nullptr;
    CHtmlCustomItemsKeeper *m_pKeeper = nullptr;
    SDK::IApplication *m_pApp = nullptr;
};

} // namespace Linter
} // namespace TE
