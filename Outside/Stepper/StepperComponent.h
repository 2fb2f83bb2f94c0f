#pragma once
// The debugger component: the PHP interpreter and the local web server the program reads
// ("stepper_url", "stepper_www"), and the debugging user interface the language debug
// handlers plug into: breakpoints (F9 or a click in the margin), the "&Debug" commands,
// and the "Call Stack" and "Variables" bars that show the state of a pause.

#include "Interface/IDebugHandler.h"
#include "Interface/IDebuggerComponent.h"
#include "Interface/SDKImpl.h"
#include "Outside/Stepper/DebugBars.h"

#include <QPointer>

#include <vector>

namespace TE {
namespace SDK {
class IMainFrame;
class IMenu;
class IView;
} // namespace SDK
} // namespace TE

class CStepperComponent : public TE::SDK::CApplicationComponent,
                          public TE::SDK::IDebuggerComponent,
                          public TE::Stepper::IDebugHandlerList
{
public:
    CStepperComponent();
    ~CStepperComponent() override;

    std::wstring GetComponentName() override { return L"IDebuggerComponent"; }
    void InitComponent(TE::SDK::IApplication *app) override;
    std::wstring GetPhpPath() override;
    std::wstring GetFileUrl(const std::wstring &path) override;
    std::vector<TE::Stepper::SBreakpointEntry> GetBreakpoints() override { return m_breakpoints; }
    TE::Stepper::IDebugHandlerList *GetHandlers() override { return this; }

    void AddHandler(TE::Stepper::DebugHandlerPtr handler) override;
    void ShowState(TE::Stepper::CDebugState *state) override;
    void ShowRunning(TE::Stepper::CDebugState *state) override;
    // The 0-based line of file the shown pause stands on; -1 when none.
    int PausedLine(const std::wstring &file) const;

    const std::vector<TE::Stepper::DebugHandlerPtr> &GetHandlerList() const { return m_handlers; }

    // The commands of the "&Debug" menu.
    void StartDebugging();
    void StepInto();
    void StepOver();
    void PauseDebugging();
    void StopDebugging();
    // Sets or clears the breakpoint at a 0-based line of a file and tells every handler;
    // true when the line has a breakpoint afterwards.
    bool ToggleBreakpoint(const std::wstring &file, int line);
    // The same at the caret of the active document.
    void ToggleBreakpointAtCaret();
    bool HasBreakpoint(const std::wstring &file, int line) const;

    // The state shown in the bars (null before the first pause), and the frame the user
    // chose: it becomes the state's selected frame and its line is shown.
    TE::Stepper::CDebugState *GetShownState() const { return m_pShownState; }
    void SelectFrame(int index);
    // From the "Variables" bar: ask for an object's members, change a value.
    void ExpandVariable(TE::Stepper::SVariableItem item);
    void SetVariableValue(TE::Stepper::SVariableItem item);

    TE::Stepper::CCallStackBar *GetCallStackBar() const { return m_pCallStack.data(); }
    TE::Stepper::CVariablesBar *GetVariablesBar() const { return m_pVariables.data(); }

private:
    std::wstring Preference(const wchar_t *name) const;
    void OnMainFrameAddBars(TE::SDK::IMainFrame *frame);
    void FillMenu(TE::SDK::IMenu *menu);
    void OnViewCreate(TE::SDK::IView *view);
    // Opens the file and puts the caret on the 1-based line.
    void ShowLine(const std::wstring &file, int line);
    // The handlers in the state of a pause, the others after them.
    std::vector<TE::Stepper::DebugHandlerPtr> DebuggingHandlers() const;
    void RepaintViews();
    // Empties both bars and takes the paused line's mark away.
    void ClearPause();

    std::vector<TE::Stepper::DebugHandlerPtr> m_handlers;
    std::vector<TE::Stepper::SBreakpointEntry> m_breakpoints;
    TE::Stepper::CDebugState *m_pShownState = nullptr;
    // Where the shown pause stands: file and 0-based line, -1 while nothing is paused.
    std::wstring m_sPausedFile;
    int m_nPausedLine = -1;
    QPointer<TE::Stepper::CCallStackBar> m_pCallStack;
    QPointer<TE::Stepper::CVariablesBar> m_pVariables;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
