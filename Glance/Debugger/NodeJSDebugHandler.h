#pragma once
// The debugger component's handler for Node.js (language "NodeJS"): it runs the active
// ".js" document under node with the inspector on, connects a communicator to the
// inspector and drives a JavaScript debugger over it. One target at a time.

#include "Glance/Debugger/JSDebugHandler.h"

#include <QObject>
#include <QString>

class QProcess;

namespace TE {
namespace Glance {

class CChromeCommunicator;
class CJSDebugger;

// Runs the node program and copies what it writes to the output window.
class Q_DECL_EXPORT CNodeJSServerStarter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CNodeJSServerStarter)

public:
    explicit CNodeJSServerStarter(SDK::IApplication *app);
    ~CNodeJSServerStarter() override;

    // Starts program with the inspector on 127.0.0.1:port, waiting for the debugger
    // before the script's first statement. False when
    // the program did not start within 10 seconds.
    bool Start(const QString &script, const QString &program, int port);
    // Ends the process and waits for it.
    void Stop();
    bool IsRunning() const { return m_pProcess != nullptr; }
    QProcess *GetProcess() const { return m_pProcess; }
    // Why the last start failed.
    QString GetError() const { return m_sError; }

public slots:
    void OnReadyReadStandardError();
    void OnReadyReadStandardOutput();
    void OnProcessFinished();

private:
    void Post(const QByteArray &bytes);

    SDK::IApplication *m_pApp = nullptr;
    QProcess *m_pProcess = nullptr;
    QString m_sError;
};

class Q_DECL_EXPORT CNodeJSDebugHandler : public CJSDebugHandler
{
public:
    explicit CNodeJSDebugHandler(SDK::IApplication *app);
    ~CNodeJSDebugHandler() override;

    bool Start() override;
    bool StepInto() override;
    bool StepOver() override;
    bool Stop() override;
    bool CanDebug(const std::wstring &) override { return false; }
    bool Pause() override;
    bool IsDebugging() override;
    bool IsRunning() override { return IsDebugging(); }
    void ExpandVariable(Stepper::SVariableItem *item) override;
    void AddBreakpoint(const std::wstring &file, int line) override;
    void RemoveBreakpoint(const std::wstring &file, int line) override;
    void RemoveAllBreakpoints() override;
    void SetVariableValue(Stepper::SVariableItem *item) override;
    std::wstring GetLanguage() override { return L"NodeJS"; }

    void LoadSettings() override;

    CJSDebugger *GetDebugger() const { return m_pDebugger; }
    CNodeJSServerStarter &GetStarter() { return m_starter; }

    static const wchar_t *const DefaultHost;

private:
    void StartNodeDebugging(const QString &unused);
    void Output(const QString &text) const;

    CJSDebugger *m_pDebugger = nullptr;               // owned
    CChromeCommunicator *m_pCommunicator = nullptr;   // owned
    CNodeJSServerStarter m_starter;
    SDK::IPreferenceVariable *m_pNodePath = nullptr;
    SDK::IPreferenceVariable *m_pHost = nullptr;
};

} // namespace Glance
} // namespace TE
