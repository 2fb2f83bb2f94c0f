/*
 * Starts and ends live views, each a page shown in a separately running browser and served by one
 * page handler. m_pageHandlers owns the handlers, while m_documents maps a document to the one its
 * toolbar button stands for; EndPageHandler takes a handler out of both. Start finds and launches
 * the browser, registers the handler and then waits in Connect, during which the user or a
 * disconnect may already end that handler. The two debug handlers are made once in Init and shared
 * with the debugger component.
 */
#include "Glance/LiveView/LiveViewManager.h"

#include "Glance/Debugger/NodeJSDebugHandler.h"
#include "Glance/LiveView/ChromeCommunicator.h"
#include "Glance/LiveView/PageHandler.h"
#include "Interface/IApplication.h"
#include "Interface/IDebugHandler.h"
#include "Interface/IDebuggerComponent.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IOutputBar.h"
#include "Interface/IPreferences.h"
#include "Interface/IStatusBar.h"
#include "Lib/BrowserStart.h"
#include "Lib/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace TE {
namespace Glance {

namespace {

// Tried in this order, and the first one found is used.
const char *const kBrowserNames[] = {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"};

template<typename Work>
void Guarded(Work work)
{
    // A failure here has been shown already or has nothing to tell the user.
    try {
        // A return inside the work leaves only the lambda, so the code after Guarded still runs,
        // as ToggleActiveDocument needs for its button.
        work();
    } catch (...) {
    }
}

} // namespace

CLiveViewManager::CLiveViewManager() = default;

CLiveViewManager::~CLiveViewManager()
{
    // The map holds plain pointers into m_pageHandlers, so it is emptied first. The page handlers
    // go before the debug handlers because they may have been given a plain pointer to the
    // JavaScript one.
    m_documents.clear();
    m_pageHandlers.clear();
    // The debugger component may keep the handlers longer than the live view lives.
    if (m_jsDebugHandler)
        m_jsDebugHandler->DetachLiveViewManager();
    m_jsDebugHandler.reset();
    m_nodeDebugHandler.reset();
}

void CLiveViewManager::Init(SDK::IApplication *app)
{
    m_pApp = app;
    m_toolBar.Init(app, this);
    RegisterDebugHandlers();
}

void CLiveViewManager::RegisterDebugHandlers()
{
    m_jsDebugHandler = boost::make_shared<CJSDebugHandler>(this, m_pApp);
    m_jsDebugHandler->LoadSettings();
    m_nodeDebugHandler = boost::make_shared<CNodeJSDebugHandler>(m_pApp);
    m_nodeDebugHandler->LoadSettings();
    // Without a debugger component the live view still works: both handlers exist by now and are
    // only not offered to the debugger.
    Guarded([&] {
        const auto debugger = m_pApp->GetComponentAs<SDK::IDebuggerComponent>(L"IDebuggerComponent");
        if (Stepper::IDebugHandlerList *handlers = debugger ? debugger->GetHandlers() : nullptr) {
            handlers->AddHandler(m_jsDebugHandler);
            handlers->AddHandler(m_nodeDebugHandler);
        }
    });
}

QString CLiveViewManager::FindChrome() const
{
    // The preference first, then the program's own setting, then what is installed.
    SDK::IASManager *preferences = m_pApp ? m_pApp->GetASManager() : nullptr;
    SDK::IPreferenceVariable *chosen = preferences ? preferences->FindVariable(L"liveview_browser") : nullptr;
    // A value of nothing but blanks counts as not set. A path given here is not checked for
    // existence; a wrong one shows when Start cannot launch it.
    const QString preferred = chosen ? QString::fromStdWString(chosen->GetString()).trimmed() : QString();
    if (!preferred.isEmpty())
        return preferred;
    const QString configured = LiveViewBrowserSetting();
    if (!configured.isEmpty())
        return configured;
    for (const char *name : kBrowserNames) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// The order matters to Start, which reads the profile folder back from the first argument.
QStringList CLiveViewManager::BrowserArguments(const QString &target) const
{
    // A data path of /data/te gives /data/te/lvprofile, with or without a slash at its end.
    QString profile = m_pApp ? QString::fromStdWString(m_pApp->GetUserDataPath()) : QString();
    if (!profile.isEmpty() && !profile.endsWith(QLatin1Char('/')))
        profile += QLatin1Char('/');
    profile += QStringLiteral("lvprofile");
    // Chromium hands a page over to an instance already running on the same profile, and the
    // debugging port would then not be opened. A profile of its own keeps the live view apart from
    // the user's normal browser.
    return {QStringLiteral("--user-data-dir=") + profile,
            QStringLiteral("--remote-debugging-port=") + QString::number(LiveViewDebugPort()),
            target};
}

void CLiveViewManager::Warn(const QString &text) const
{
    QWidget *parent = nullptr;
    if (SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        parent = frame->GetMainWindow();
    Base::ShowMessage(parent, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void CLiveViewManager::StartLiveView(bool withDebugger, const std::wstring &page)
{
    // Live views that a debugger starts stay off the document's button.
    Start(withDebugger, page, !withDebugger);
}

void CLiveViewManager::ToggleActiveDocument()
{
    // Declared outside the guarded work, so the button is put right even when starting or ending
    // throws.
    SDK::IStandartDocument *document = nullptr;
    Guarded([&] {
        document = m_pApp->GetDocManager()->GetActiveStandartDocument();
        if (!document)
            return;
        if (CPageHandler *handler = GetDocumentPageHandler(document)) {
            EndPageHandler(handler);
        } else {
            // With "Auto start on Live View" the page also carries a JavaScript debugger;
            // the button still starts and ends it.
            Start(m_jsDebugHandler && m_jsDebugHandler->IsAutoStartEnabled(), std::wstring(), true);
        }
    });
    // The click toggled the button already; what counts is whether a live view runs.
    if (document)
        m_toolBar.SetChecked(document, GetDocumentPageHandler(document) != nullptr);
}

void CLiveViewManager::Start(bool withDebugger, const std::wstring &page, bool ownedByDocument)
{
    const QString program = FindChrome();
    if (program.isEmpty()) {
        Warn(QStringLiteral("Cannot find Google Chrome!"));
        return;
    }
    Guarded([&] {
        SDK::IDocManager *documents = m_pApp->GetDocManager();
        SDK::IStandartDocument *document = documents->GetActiveStandartDocument();
        if (!document)
            return;
        // Ended first because the entry in m_documents is about to be overwritten, and the old
        // handler could then no longer be reached through its document.
        if (CPageHandler *previous = GetDocumentPageHandler(document))
            EndPageHandler(previous);
        QString target = QString::fromStdWString(page);
        if (target.isEmpty()) {
            // The title is taken as the path of the document's file; a title that names no
            // existing file ends the start here.
            const QString title = QString::fromStdWString(document->GetTitle());
            if (!QFileInfo(title).isFile()) {
                Warn(QStringLiteral("File ") + title + QStringLiteral(" does not exists!"));
                return;
            }
            target = title;
        } else {
            // The page goes to the browser's command line: only an existing absolute
            // path, never text the browser could take for a switch.
            const QFileInfo file(target);
            if (!file.isAbsolute() || !file.isFile()) {
                Warn(QStringLiteral("File ") + target + QStringLiteral(" does not exists!"));
                return;
            }
        }
        QStringList arguments = BrowserArguments(target);
        // Cuts off the 16 characters of the switch and leaves the bare folder. This has to come
        // before --no-sandbox is put in front, after which first() would be another argument.
        const QString profile = arguments.first().mid(int(qstrlen("--user-data-dir=")));
        QDir().mkpath(profile);
        const QString name = Base::BrowserDisplayName(program);
        if (Base::RunningAsRoot() && Base::IsChromiumBrowser(program)) {
            // Chromium refuses to run as root with its sandbox.
            arguments.prepend(QStringLiteral("--no-sandbox"));
            Output(name + QStringLiteral(" runs without its sandbox (--no-sandbox): the program runs as root"));
        }

        // The browser lives on its own, as a desktop browser does: it outlives the live
        // view and the program. What it says when it fails to start is reported.
        QString error;
        // Held weakly because the process object may be gone by the time the wait below is over.
        QPointer<Base::CBrowserProcess> browser = Base::CBrowserProcess::Start(program, arguments, error);
        if (!browser) {
            Warn(QStringLiteral("Cannot start ") + name + QStringLiteral(": ") + error);
            return;
        }

        auto owned = std::make_unique<CPageHandler>(document, m_pApp, withDebugger ? m_jsDebugHandler.get() : nullptr);
        CPageHandler *handler = owned.get();
        // Entered before the wait begins, so a click on the button meanwhile finds this handler
        // and ends it instead of starting a second one.
        if (ownedByDocument) {
            m_documents[document] = handler;
            m_toolBar.SetChecked(document, true);
        }
        m_pageHandlers.push_back(std::move(owned));
        connect(handler, &CPageHandler::sigDisconnected, this, &CLiveViewManager::OnPageDisconnected);

        // The wait for the page runs with the status bar's progress; the user works on
        // meanwhile and may stop it, and a browser that fails ends it at once.
        SDK::IMainFrame *frame = m_pApp->GetMainFrame();
        SDK::IStatusBar *status = frame ? frame->GetStatusBar() : nullptr;
        // These locals are captured by reference in the callbacks below, which is why the
        // connection is cut and the callbacks are replaced after the wait.
        bool failed = false;
        QString failure;
        const QMetaObject::Connection watch = connect(browser, &Base::CBrowserProcess::sigFailed, this,
                                                      [&failed, &failure](const QString &text) {
                                                          failed = true;
                                                          failure = text;
                                                      });
        bool stopped = false;
        handler->GetCommunicator()->SetWaitPolicy(
            [&failed, &stopped, status] {
                // The request is remembered, since the outcome is still needed after EndProgress.
                if (status && status->IsStopRequested())
                    stopped = true;
                return failed || stopped;
            },
            true);
        // A browser failure takes precedence over a stop by the user. A stop gives no text here,
        // as it is noted in the output bar below.
        handler->SetFailureText([&failed, &failure, &stopped, name] {
            if (failed)
                return failure;
            if (stopped)
                return QString();
            return QStringLiteral("Cannot connect to ") + name + QStringLiteral("!!!");
        });
        if (status)
            status->StartProgress(0, 0, (QStringLiteral("Waiting for ") + name).toStdWString());
        // The handler can be ended and deleted while Connect waits, so from here on it is reached
        // only through this pointer.
        QPointer<CPageHandler> alive(handler);
        // Connect gets the page as it was asked for, which is empty for the document's own file,
        // and not the resolved target.
        handler->Connect(page);
        disconnect(watch);
        if (status)
            status->EndProgress();
        if (stopped)
            Output(QStringLiteral("The live view in ") + name + QStringLiteral(" was stopped"));
        if (alive) {
            // Both callbacks refer to locals of this call and must not outlive it.
            alive->GetCommunicator()->SetWaitPolicy({}, false);
            alive->SetFailureText({});
            if (browser && alive->IsConnected())
                browser->Started();
        }
    });
}

void CLiveViewManager::Output(const QString &text) const
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr)
        output->AddTimedString(text, -1);
}

void CLiveViewManager::StopDocumentLiveView(SDK::IStandartDocument *document)
{
    Guarded([&] {
        if (CPageHandler *handler = GetDocumentPageHandler(document))
            EndPageHandler(handler);
    });
}

void CLiveViewManager::OnPageDisconnected(CPageHandler *handler)
{
    Guarded([&] {
        // The button is looked up before EndPageHandler removes the entry. A live view started by
        // a debugger has no entry, and no button changes for it.
        for (const auto &entry : m_documents) {
            if (entry.second == handler) {
                m_toolBar.SetChecked(entry.first, false);
                break;
            }
        }
        EndPageHandler(handler);
    });
}

void CLiveViewManager::EndPageHandler(CPageHandler *handler)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->second == handler) {
            m_documents.erase(it);
            break;
        }
    }
    const auto found = std::find_if(m_pageHandlers.begin(), m_pageHandlers.end(),
                                    [handler](const std::unique_ptr<CPageHandler> &one) { return one.get() == handler; });
    // The pointer has only been compared so far, not followed, so a handler that was already ended
    // is ignored.
    if (found == m_pageHandlers.end())
        return;
    // Out of both lists before it goes.
    std::unique_ptr<CPageHandler> ending = std::move(*found);
    // The vector's slot is empty by now, so erasing it destroys no handler. Whatever the handler's
    // destructor sets off afterwards finds it in neither list.
    m_pageHandlers.erase(found);
    ending.reset();
}

// Includes the live views started by a debugger, which m_documents does not know. The pointers are
// borrowed and hold only until their handler is ended.
std::vector<CPageHandler *> CLiveViewManager::GetPageHandlers() const
{
    std::vector<CPageHandler *> handlers;
    handlers.reserve(m_pageHandlers.size());
    for (const auto &handler : m_pageHandlers)
        handlers.push_back(handler.get());
    return handlers;
}

// Gives null for a document without a live view and also for one whose live view a debugger
// started. The document serves as a key only, so null is simply not found.
CPageHandler *CLiveViewManager::GetDocumentPageHandler(SDK::IStandartDocument *document) const
{
    const auto found = m_documents.find(document);
    return found == m_documents.end() ? nullptr : found->second;
}

} // namespace Glance
} // namespace TE
