/*
 * Turns the debugger component's commands into calls on the JavaScript debuggers of the open live
 * view pages. It keeps no list of them: commands ask the live view manager again through
 * PageDebuggers, so without a manager they reach nobody. Stepping, pausing, stopping and
 * breakpoint changes go to every page, while resuming and expanding go to the first paused one.
 * Start and CanDebug can also launch a live view with debugging. Expansion results travel the
 * other way, from a debugger through NotifyVariablesExpanded to the signal.
 */
#include "Glance/Debugger/JSDebugHandler.h"

#include "Glance/Debugger/JSDebugger.h"
#include "Glance/LiveView/LiveViewManager.h"
#include "Glance/LiveView/PageHandler.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IPreferences.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Glance {

CJSDebugHandler::CJSDebugHandler(CLiveViewManager *manager, SDK::IApplication *app)
    : m_pApp(app)
    , m_pLiveViewManager(manager)
{}

CJSDebugHandler::~CJSDebugHandler() = default;

// Collects borrowed pointers, skipping null pages and pages without a debugger. Use the result
// within the current command and don't store it, since the pages belong to the live view side.
std::vector<CJSDebugger *> CJSDebugHandler::PageDebuggers() const
{
    std::vector<CJSDebugger *> debuggers;
    if (!m_pLiveViewManager)
        return debuggers;
    for (CPageHandler *page : m_pLiveViewManager->GetPageHandlers()) {
        if (CJSDebugger *debugger = page ? page->GetJSDebugger() : nullptr)
            debuggers.push_back(debugger);
    }
    return debuggers;
}

// A paused page is resumed before anything is launched, so Start during a pause continues the
// script instead of opening another live view. Otherwise the active document's title must end in
// lower-case ".html": "index.html" passes, "INDEX.HTML" does not.
bool CJSDebugHandler::Start()
{
    for (CJSDebugger *debugger : PageDebuggers()) {
        if (debugger->IsPaused()) {
            debugger->Resume();
            return true;
        }
    }
    if (!m_pApp || !m_pLiveViewManager)
        return false;
    SDK::IView *view = m_pApp->GetActiveView();
    SDK::IDocument *document = view ? view->GetDocument() : nullptr;
    if (!document)
        return false;
    const QString name = QString::fromStdWString(document->GetPlainTitle());
    if (!name.endsWith(QLatin1String(".html"), Qt::CaseSensitive))
        return false;
    m_pLiveViewManager->StartLiveView(true, std::wstring());
    return true;
}

// The step is sent to every page debugger, paused or not. The result is false even when requests
// went out, so it says nothing about success.
bool CJSDebugHandler::StepInto()
{
    for (CJSDebugger *debugger : PageDebuggers())
        debugger->StepInto();
    return false;
}

bool CJSDebugHandler::StepOver()
{
    for (CJSDebugger *debugger : PageDebuggers())
        debugger->StepOver();
    return false;
}

bool CJSDebugHandler::Stop()
{
    for (CJSDebugger *debugger : PageDebuggers())
        debugger->Stop();
    return false;
}

// Does more than answer a question: when the path passes the checks, the live view is started with
// it, and true means that this was requested.
bool CJSDebugHandler::CanDebug(const std::wstring &path)
{
    const QString page = QString::fromStdWString(path);
    if (!page.contains(QLatin1String(".html"), Qt::CaseSensitive) || !m_pLiveViewManager)
        return false;
    // The path goes to the browser's command line: only an existing absolute path, never
    // something the browser could read as a switch.
    const QFileInfo file(page);
    if (!file.isAbsolute() || !file.isFile())
        return false;
    m_pLiveViewManager->StartLiveView(true, path);
    return true;
}

bool CJSDebugHandler::Pause()
{
    for (CJSDebugger *debugger : PageDebuggers())
        debugger->Pause();
    return false;
}

// True only while some page is flagged as paused; a page whose script is simply running does not
// count. IsRunning gives the same answer.
bool CJSDebugHandler::IsDebugging()
{
    for (CJSDebugger *debugger : PageDebuggers()) {
        if (debugger->IsPaused())
            return true;
    }
    return false;
}

void CJSDebugHandler::ExpandVariable(Stepper::SVariableItem *item)
{
    if (!item)
        return;
    // Object ids mean something only to the target that issued them, so the request goes to the
    // paused debugger alone.
    for (CJSDebugger *debugger : PageDebuggers()) {
        if (debugger->IsPaused()) {
            debugger->ExpandItem(*item);
            return;
        }
    }
}

void CJSDebugHandler::AddBreakpoint(const std::wstring &file, int line)
{
    for (CJSDebugger *debugger : PageDebuggers())
        debugger->SetBreakpoint(file, line);
}

void CJSDebugHandler::RemoveBreakpoint(const std::wstring &file, int line)
{
    for (CJSDebugger *debugger : PageDebuggers())
        debugger->UpdateBreakpoints(file, line);
}

void CJSDebugHandler::RemoveAllBreakpoints()
{
    for (CJSDebugger *debugger : PageDebuggers())
        debugger->RemoveBreakpoints();
}

void CJSDebugHandler::SetVariableValue(Stepper::SVariableItem *item)
{
    if (!item)
        return;
    for (CJSDebugger *debugger : PageDebuggers())
        debugger->SetVariableValue(*item);
}

void CJSDebugHandler::LoadSettings()
{
    SDK::IASManager *preferences = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!preferences)
        return;
    SDK::IPreferenceTab *tab = preferences->AddTab(L"Debuggers/JavaScript");
    m_pAutoStart = preferences->AddCheckVariable(L"stepper_js_lvstart", tab, 1, L"Auto start on Live View", 0, -1, -1);
    // The browser the live view starts; empty: the installed Chromium or Google Chrome.
    preferences->AddFileVariable(L"liveview_browser", tab, std::wstring(), L"Live view browser:", std::wstring(),
                                 L"All Files (*)", 0, -1, -1);
}

void CJSDebugHandler::NotifyVariablesExpanded(Stepper::CVariableTree &tree)
{
    sigVariablesExpanded(tree);
}

// Until LoadSettings has obtained the preference this answers 0, although the preference itself is
// declared with 1 as its default.
int CJSDebugHandler::IsAutoStartEnabled() const
{
    return m_pAutoStart ? m_pAutoStart->GetInt() : 0;
}

} // namespace Glance
} // namespace TE
