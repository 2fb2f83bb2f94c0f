/*
 * Stands between the debug handlers and the user interface. Menu commands, bars and margin clicks
 * are passed on to the handlers in m_handlers; a handler's pause comes in through ShowState, which
 * fills the bars, records the paused line and moves the caret. Breakpoints and the paused line are
 * kept here as zero-based lines, while states and frames count from 1. The margin items read both
 * through callbacks, so each change ends with a repaint. The file also turns a local path into a
 * URL below the user's web server.
 */
#include "Outside/Stepper/StepperComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IPreferences.h"
#include "Interface/IViewEdit.h"
#include "Outside/Stepper/DebugBars.h"

#include "Lib/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <functional>

using TE::Stepper::CDebugState;
using TE::Stepper::DebugHandlerPtr;
using TE::Stepper::SVariableItem;

namespace {

// A command of the "&Debug" menu.
class CDebugCmd : public TE::SDK::CEmptyCmd
{
public:
    // A key of 0 means that the command has no default shortcut.
    CDebugCmd(const std::wstring &text, int key, int modifiers, std::function<void()> action)
        : CEmptyCmd(text)
        , m_nKey(key)
        , m_nModifiers(modifiers)
        , m_action(std::move(action))
    {}
    TE::SDK::HotKeys GetDefaultHotKeys() override
    {
        if (!m_nKey)
            return {};
        TE::SDK::SHotKey key;
        key.nKey = m_nKey;
        key.nModifiers = m_nModifiers;
        return {key};
    }
    void Execute(int) override
    {
        // A handler's failure (no document window, say) has nothing more to tell.
        try {
            m_action();
        } catch (...) {
        }
    }
    std::wstring GetName() override { return L"CDebugCmd"; }
    std::wstring GetCategory() override { return L"Debug"; }

private:
    int m_nKey;
    int m_nModifiers;
    std::function<void()> m_action;
};

} // namespace

CStepperComponent::CStepperComponent() = default;

// The connections go while the handlers whose signals some of them were made on are still held.
CStepperComponent::~CStepperComponent()
{
    m_connections.clear();
    m_pShownState = nullptr;
    m_handlers.clear();
}

// The menu and the bars are built later, when the frame sends its signals. Without a main frame
// the view signal is still connected, so margins work without menu or bars.
void CStepperComponent::InitComponent(TE::SDK::IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    if (!app)
        return;
    m_connections.emplace_back(app->sigViewCreate.connect([this](TE::SDK::IView *view) { OnViewCreate(view); }));
    if (TE::SDK::IMainFrame *frame = app->GetMainFrame()) {
        m_connections.emplace_back(frame->sigFillMenu.connect([this](TE::SDK::IMenu *menu) { FillMenu(menu); }));
        m_connections.emplace_back(
            frame->sigMainFrameAddBars.connect([this](TE::SDK::IMainFrame *f) { OnMainFrameAddBars(f); }));
    }
    TE::SDK::IASManager *preferences = app->GetASManager();
    if (!preferences)
        return;
    // Both empty until the user names a local web server; the project dialogs then use
    // the project model's own local server address.
    TE::SDK::IPreferenceTab *tab = preferences->AddTab(L"Debugger");
    // GetFileUrl looks both variables up by these names, so the names must stay the same in both
    // places.
    preferences->AddStringVariable(L"stepper_url", tab, std::wstring(), L"Local web server URL:");
    preferences->AddStringVariable(L"stepper_www", tab, std::wstring(), L"Local web server folder:", 1);
}

// Adds to an existing "&Debug" menu and does nothing if there is none. The commands capture this,
// so they must not run once the component is gone.
void CStepperComponent::FillMenu(TE::SDK::IMenu *menu)
{
    TE::SDK::MenuItemPtr debug = menu ? menu->GetMenuItem({L"&Debug"}) : TE::SDK::MenuItemPtr();
    if (!debug)
        return;
    using TE::SDK::SHotKey;
    const auto add = [&debug](TE::SDK::ICommand *command) { debug->InsertCommand(command, -1, 0); };
    add(new CDebugCmd(L"Start", Qt::Key_F5, 0, [this] { StartDebugging(); }));
    add(new CDebugCmd(L"Step into", Qt::Key_F11, 0, [this] { StepInto(); }));
    add(new CDebugCmd(L"Step over", Qt::Key_F10, 0, [this] { StepOver(); }));
    add(new CDebugCmd(L"Pause", 0, 0, [this] { PauseDebugging(); }));
    add(new CDebugCmd(L"Stop", Qt::Key_F5, SHotKey::Shift, [this] { StopDebugging(); }));
    debug->InsertSeparator(-1);
    add(new CDebugCmd(L"Toggle breakpoint", Qt::Key_F9, 0, [this] { ToggleBreakpointAtCaret(); }));
}

void CStepperComponent::OnMainFrameAddBars(TE::SDK::IMainFrame *frame)
{
    TE::SDK::IDocBarManager *bars = frame ? frame->GetDocBarManager() : nullptr;
    // Both bars are made together, so checking one pointer is enough to keep a repeated signal
    // from creating a second pair.
    if (!bars || m_pCallStack)
        return;
    m_pCallStack = new TE::Stepper::CCallStackBar;
    m_pCallStack->onFrameChosen = [this](int index) { SelectFrame(index); };
    m_pVariables = new TE::Stepper::CVariablesBar;
    m_pVariables->onExpand = [this](const SVariableItem &item) { ExpandVariable(item); };
    m_pVariables->onValueEdited = [this](const SVariableItem &item) { SetVariableValue(item); };
    bars->CreateBar(L"Call Stack", m_pCallStack, 1, 0);
    bars->CreateBar(L"Variables", m_pVariables, 1, 0);
}

// Puts a breakpoint margin into each standard view that has an editor with screen items; other
// views are left alone. The callbacks capture this, so the component must outlive the painting and
// clicks of these items.
void CStepperComponent::OnViewCreate(TE::SDK::IView *view)
{
    auto *standard = dynamic_cast<TE::SDK::IStandartView *>(view);
    TE::Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    if (!edit || !edit->GetScreenItems())
        return;
    edit->GetScreenItems()->AddItem(
        new TE::Stepper::CBreakpointMarginItem(
            edit,
            [this](const std::wstring &file, int line) { return HasBreakpoint(file, line); },
            [this](const std::wstring &file, int line) { ToggleBreakpoint(file, line); },
            [this](const std::wstring &file) { return PausedLine(file); }),
        0);
}

// The order of the calls matters: StartDebugging asks the handlers in this order. The signal
// connected here is the way back for ExpandVariable: the handler answers with a tree, and the
// variables bar finds the row it belongs to.
void CStepperComponent::AddHandler(DebugHandlerPtr handler)
{
    if (!handler)
        return;
    m_handlers.push_back(handler);
    TE::Stepper::IDebugHandler *raw = handler.get();
    m_connections.emplace_back(raw->sigVariablesExpanded.connect([this](TE::Stepper::CVariableTree &tree) {
        if (m_pVariables)
            m_pVariables->AddExpansion(tree);
    }));
}

// Shows a pause. A null state or one that is no longer alive is ignored, and what was shown before
// stays.
void CStepperComponent::ShowState(CDebugState *state)
{
    if (!state || state->validity != TE::Base::IBase::Alive)
        return;
    m_pShownState = state;
    if (m_pCallStack)
        m_pCallStack->ShowFrames(state);
    // A selected index outside the frames gives a null tree, which empties the variables bar.
    const int selected = state->selectedFrame;
    if (m_pVariables) {
        m_pVariables->ShowVariables(selected >= 0 && selected < int(state->frames.size())
                                        ? &state->frames[size_t(selected)].variables
                                        : nullptr);
    }
    if (!state->frames.empty()) {
        // The paused line is recorded before ShowLine, so a paint during the opening of the
        // document already sees it. A state line of 12 is stored as 11 for the margin, while
        // ShowLine takes the 12 as it is.
        m_sPausedFile = state->file;
        m_nPausedLine = state->line - 1;
        ShowLine(state->file, state->line);
    } else {
        m_sPausedFile.clear();
        m_nPausedLine = -1;
    }
    RepaintViews();
}

// Clears the display if the state that now runs is the one shown, if none is shown, or if state is
// null. When handler A's pause is on display and B's state starts running, A's frames stay.
void CStepperComponent::ShowRunning(CDebugState *state)
{
    if (state && state != m_pShownState && m_pShownState)
        return;   // another handler's pause still stands
    ClearPause();
}

void CStepperComponent::ClearPause()
{
    m_pShownState = nullptr;
    if (m_pCallStack)
        m_pCallStack->ClearFrames();
    if (m_pVariables)
        m_pVariables->ShowVariables(nullptr);
    m_sPausedFile.clear();
    m_nPausedLine = -1;
    RepaintViews();
}

// Compares the file text exactly. The result -1 matches no document line, so the margin draws no
// arrow in other files.
int CStepperComponent::PausedLine(const std::wstring &file) const
{
    return !m_sPausedFile.empty() && file == m_sPausedFile ? m_nPausedLine : -1;
}

// The choice is written back to the state, so showing the same state again selects this frame. The
// call stack isn't refilled, since the user's pick already marks the row; variables, arrow and
// caret move to the frame.
void CStepperComponent::SelectFrame(int index)
{
    CDebugState *state = m_pShownState;
    if (!state || state->validity != TE::Base::IBase::Alive || index < 0 || index >= int(state->frames.size()))
        return;
    state->selectedFrame = index;
    const TE::Stepper::SCallFrame &frame = state->frames[size_t(index)];
    if (m_pVariables)
        m_pVariables->ShowVariables(&frame.variables);
    m_sPausedFile = frame.file;
    m_nPausedLine = frame.line - 1;
    ShowLine(frame.file, frame.line);
    RepaintViews();
}

void CStepperComponent::ShowLine(const std::wstring &file, int line)
{
    if (!m_pApp || file.empty() || line < 1 || !QFileInfo(QString::fromStdWString(file)).isFile())
        return;
    try {
        TE::SDK::IDocManager *documents = m_pApp->GetDocManager();
        if (!documents || !documents->OpenDocument(file, nullptr, 1))
            return;
        TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
        // The document may have fewer lines than the program reports; it then stays open with the
        // caret where it was.
        if (!edit || !edit->GetDocBuffer() || line > edit->GetDocBuffer()->GetLinesCount())
            return;
        edit->GetPositioning()->GetCaret()->SetDocCaret(TE::CTextPoint(0, line - 1));
        edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
    } catch (...) {
        // The file could not be shown; the bars still tell where the program stopped.
    }
}

// Returns a new list, so callers can loop over it even if a handler's call changes m_handlers.
std::vector<DebugHandlerPtr> CStepperComponent::DebuggingHandlers() const
{
    std::vector<DebugHandlerPtr> handlers;
    for (const DebugHandlerPtr &handler : m_handlers) {
        if (handler->IsDebugging())
            handlers.push_back(handler);
    }
    return handlers;
}

// Only handlers with a running session are asked. They get a pointer to this by-value copy, so
// nothing they write through it reaches the bar's own item.
void CStepperComponent::ExpandVariable(SVariableItem item)
{
    for (const DebugHandlerPtr &handler : DebuggingHandlers())
        handler->ExpandVariable(&item);
}

// The copy also keeps the edited item valid if a handler's call causes the variables bar to be
// refilled, which empties the vector the item came from.
void CStepperComponent::SetVariableValue(SVariableItem item)
{
    for (const DebugHandlerPtr &handler : DebuggingHandlers())
        handler->SetVariableValue(&item);
}

// The first handler whose Start returns true ends the search: if the second of three accepts, the
// third isn't asked. The loop runs over a copy of m_handlers, as in the commands below, so that a
// change to the list during a call can't invalidate it.
void CStepperComponent::StartDebugging()
{
    const std::vector<DebugHandlerPtr> handlers = m_handlers;
    for (const DebugHandlerPtr &handler : handlers) {
        if (handler->Start())
            break;
    }
}

// Goes to all handlers, not just to those that DebuggingHandlers would return, so a handler also
// gets this call while it has no session.
void CStepperComponent::StepInto()
{
    const std::vector<DebugHandlerPtr> handlers = m_handlers;
    for (const DebugHandlerPtr &handler : handlers)
        handler->StepInto();
}

void CStepperComponent::StepOver()
{
    const std::vector<DebugHandlerPtr> handlers = m_handlers;
    for (const DebugHandlerPtr &handler : handlers)
        handler->StepOver();
}

void CStepperComponent::PauseDebugging()
{
    const std::vector<DebugHandlerPtr> handlers = m_handlers;
    for (const DebugHandlerPtr &handler : handlers)
        handler->Pause();
}

// The display is cleared last, so a pause that a handler reports while it stops is wiped as well.
void CStepperComponent::StopDebugging()
{
    const std::vector<DebugHandlerPtr> handlers = m_handlers;
    for (const DebugHandlerPtr &handler : handlers)
        handler->Stop();
    // Nothing is paused any more, whatever the handlers said.
    ClearPause();
}

// A linear search by exact file text and zero-based line. The margin calls it for each document
// line it paints.
bool CStepperComponent::HasBreakpoint(const std::wstring &file, int line) const
{
    return std::any_of(m_breakpoints.begin(), m_breakpoints.end(),
                       [&](const TE::Stepper::SBreakpointEntry &entry) { return entry.file == file && entry.line == line; });
}

bool CStepperComponent::ToggleBreakpoint(const std::wstring &file, int line)
{
    if (file.empty() || line < 0)
        return false;
    const std::vector<DebugHandlerPtr> handlers = m_handlers;
    const auto found = std::find_if(m_breakpoints.begin(), m_breakpoints.end(), [&](const TE::Stepper::SBreakpointEntry &entry) {
        return entry.file == file && entry.line == line;
    });
    bool set = false;
    if (found != m_breakpoints.end()) {
        // Gone from the list first: the handlers set anew what the list still holds.
        m_breakpoints.erase(found);
        for (const DebugHandlerPtr &handler : handlers)
            handler->RemoveBreakpoint(file, line);
    } else {
        // In the list before the handlers are told, so one that reads the list during the call
        // finds the new entry.
        m_breakpoints.push_back({file, line});
        for (const DebugHandlerPtr &handler : handlers)
            handler->AddBreakpoint(file, line);
        set = true;
    }
    RepaintViews();
    return set;
}

// Uses the document's title and the zero-based caret line, the same key as a click in the margin,
// so both ways toggle the same entry.
void CStepperComponent::ToggleBreakpointAtCaret()
{
    if (!m_pApp)
        return;
    TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
    TE::SDK::IStandartDocument *document = edit ? edit->GetDocument() : nullptr;
    if (!document)
        return;
    ToggleBreakpoint(document->GetTitle(), edit->GetPositioning()->GetCaret()->GetDocCaret().y);
}

// Redraws the active view only. Other views ask for breakpoints and the paused line when they next
// paint. Callers change their data first, so a failure here costs only the repaint.
void CStepperComponent::RepaintViews()
{
    try {
        if (TE::Editor::IViewEdit *edit = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr)
            edit->Redraw();
    } catch (...) {
    }
}

// Searches the system's executable path. If nothing is found it returns the bare name, so the
// result is never empty and whoever starts the program has to resolve it.
std::wstring CStepperComponent::GetPhpPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("php"));
    return found.isEmpty() ? std::wstring(L"php") : found.toStdWString();
}

// Gives an empty string if the application, its preferences or the variable is missing, which
// callers can't tell from a value left empty.
std::wstring CStepperComponent::Preference(const wchar_t *name) const
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::IASManager *preferences = app ? app->GetASManager() : nullptr;
    TE::SDK::IPreferenceVariable *variable = preferences ? preferences->FindVariable(name) : nullptr;
    return variable ? variable->GetString() : std::wstring();
}
// Maps a file below the web server's folder to its URL. An empty result means that there is none:
// a setting or the path is empty, or the file lies outside the folder.
std::wstring CStepperComponent::GetFileUrl(const std::wstring &path)
{
    QString address = QString::fromStdWString(Preference(L"stepper_url")).trimmed();
    const QString www = QString::fromStdWString(Preference(L"stepper_www")).trimmed();
    if (address.isEmpty() || www.isEmpty() || path.empty())
        return std::wstring();
    // The canonical form resolves symbolic links, so a folder reached through a link still
    // compares as the parent of its files. It is empty for a path that doesn't exist; the cleaned
    // text is used then. The file below gets the same treatment, as the two are compared as text.
    QString root = QFileInfo(www).canonicalFilePath();
    if (root.isEmpty())
        root = QDir::cleanPath(www);
    QString file = QFileInfo(QString::fromStdWString(path)).canonicalFilePath();
    if (file.isEmpty())
        file = QDir::cleanPath(QString::fromStdWString(path));
    // This check must precede the cut at root.size() below, which relies on the file path starting
    // with the root. The folder itself has no file name to map and is refused.
    if (!TE::Base::IsPathInside(root, file) || file == root)
        return std::wstring();
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    // Exactly one slash is put back when the parts are joined, however many the user typed.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // Each folder and the name are escaped on their own; the separators stay.
    QStringList parts = file.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // With the root /www and the file /www/my app/a.php, the rest "/my app/a.php" splits into "my
    // app" and "a.php", the empty part before the first slash being dropped. Escaped and joined
    // they read my%20app/a.php.
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return (address + QLatin1Char('/') + parts.join(QLatin1Char('/'))).toStdWString();
}
