#pragma once
// The debugger component's handler for JavaScript in web pages (language "JS"): it
// passes the component's commands to the JavaScript debuggers of the live view pages
// started with debugging, starts such a page when asked to debug an HTML file, and holds
// the debug state those debuggers fill.

#include "Interface/IDebugHandler.h"

#include <QtGlobal>

#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPreferenceVariable;
} // namespace SDK
namespace Glance {

class CJSDebugger;
class CLiveViewManager;

class Q_DECL_EXPORT CJSDebugHandler : public Stepper::IDebugHandler
{
public:
    CJSDebugHandler(CLiveViewManager *manager, SDK::IApplication *app);
    ~CJSDebugHandler() override;
    CJSDebugHandler(const CJSDebugHandler &) = delete;
    CJSDebugHandler &operator=(const CJSDebugHandler &) = delete;

    bool Start() override;
    bool Reserved1() override { return false; }
    bool StepInto() override;
    bool StepOver() override;
    bool Stop() override;
    bool CanDebug(const std::wstring &path) override;
    bool Pause() override;
    bool IsDebugging() override;
    bool IsRunning() override { return IsDebugging(); }
    bool Reserved2(int, int) override { return false; }
    void ExpandVariable(Stepper::SVariableItem *item) override;
    void AddBreakpoint(const std::wstring &file, int line) override;
    void RemoveBreakpoint(const std::wstring &file, int line) override;
    void RemoveAllBreakpoints() override;
    void SetVariableValue(Stepper::SVariableItem *item) override;
    std::wstring GetLanguage() override { return L"JS"; }

    // Declares the preference "Auto start on Live View"; once, before registration.
    virtual void LoadSettings();
    // Raises sigVariablesExpanded with an expansion result.
    virtual void NotifyVariablesExpanded(Stepper::CVariableTree &tree);

    Stepper::CDebugState *GetState() { return &m_state; }
    // The live view manager is going: no page debuggers from now on.
    void DetachLiveViewManager() { m_pLiveViewManager = nullptr; }
    // Whether live views started from the toolbar carry a debugger (default on).
    int IsAutoStartEnabled() const;

protected:
    SDK::IApplication *m_pApp = nullptr;

private:
    // The debuggers of the live view pages, in the manager's order, taken afresh.
    std::vector<CJSDebugger *> PageDebuggers() const;

    SDK::IPreferenceVariable *m_pAutoStart = nullptr;
    CLiveViewManager *m_pLiveViewManager = nullptr;
    Stepper::CDebugState m_state;
};

} // namespace Glance
} // namespace TE
