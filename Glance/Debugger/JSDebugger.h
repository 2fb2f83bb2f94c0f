#pragma once
// The debugging of one JavaScript target (a live view page or a Node inspector) over a
// DevTools communicator: it sets the debugger component's breakpoints into the scripts
// the target reports, turns a pause into the call stack and variables of its handler's
// debug state, fetches the members of expanded objects, changes variables, and pauses,
// steps, resumes and stops on request.
//
// Every request kind has a fixed id and replies are told apart by id alone: 320 asks for
// the global scope of a pause, 321 + i for the innermost scope of frame i, 521 + n for
// the n-th object expanded since the pause. The further scopes of a frame (blocks,
// closures, the script's) are asked for with ids of their own from 100000 on.

#include "Interface/DebugState.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Glance {

class CChromeCommunicator;
class CJSDebugHandler;

class Q_DECL_EXPORT CJSDebugger : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CJSDebugger)

public:
    enum ERequestId : int {
        ResumeId = 301,
        StepIntoId = 302,
        StepOverId = 303,
        SetBreakpointId = 305,
        RemoveBreakpointId = 306,
        PauseId = 308,
        SetVariableValueId = 309,
        RunIfWaitingId = 310,
        GlobalScopeId = 320,
        FirstLocalScopeId = 321,
        FirstExpansionId = 521,
        FirstExtraScopeId = 100000,
    };

    CJSDebugger();
    ~CJSDebugger() override;

    // Binds the debugger to the target's communicator and to the handler whose state it
    // fills; called once, right after construction. None of them is owned.
    void Attach(CChromeCommunicator *communicator, SDK::IApplication *app, CJSDebugHandler *handler);

    // Step and pause requests go out at once; they answer 0 so that a handler walking
    // several debuggers goes on to the next one.
    virtual int StepInto();
    virtual int StepOver();
    // Removes the breakpoints this debugger set, resumes and forgets the pause.
    virtual int Stop();
    virtual int Pause();
    // Whether the target has paused since the last stop or page update.
    virtual int IsPaused();
    virtual int IsInBreak();
    // Asks for the members of an object item; other items are ignored.
    virtual void ExpandItem(const Stepper::SVariableItem &item);
    // Sets a breakpoint by the file URL of a local path, line 0-based.
    virtual void SetBreakpoint(const std::wstring &path, int line);
    // Removes this debugger's breakpoints and sets the component's anew into every
    // script seen so far; the arguments are not used.
    virtual void UpdateBreakpoints(const std::wstring &path, int line);
    virtual void RemoveBreakpoints();
    // Changes a variable of the selected frame's local scope.
    virtual void SetVariableValue(const Stepper::SVariableItem &item);

    void Resume();
    // A target started to wait for its debugger (node --inspect-brk) runs on.
    void RunIfWaiting();
    // Sets every breakpoint of the debugger component by its file's URL, for scripts
    // the target has not loaded yet.
    void SetAllBreakpoints();

    // The texts a value shows: "NULL", "TRUE"/"FALSE", numbers with 6 significant
    // digits, strings as they are, nothing for arrays and objects.
    static QString FormatValue(const QJsonValue &value);
    // Whether a script's URL path names the file: a suffix on whole path segments,
    // case-sensitive. An empty path or "/" names nothing.
    static bool UrlPathNamesFile(const QString &urlPath, const QString &file);

    const QStringList &GetScripts() const { return m_scripts; }
    const QStringList &GetBreakpointIds() const { return m_breakpointIds; }

public slots:
    void OnDebuggerEvent(const QJsonObject &message);
    void OnMessageRecv(const QJsonValue &jsVal, int nMesaageID);
    void OnDocumentUpdated();

private:
    struct SScope
    {
        int frame = 0;
        int scopeNumber = 0;   // its place in the frame's scope chain
        QString label;
        bool received = false;
        Stepper::CVariableTree members;
    };

    void OnPaused(const QJsonObject &params);
    void OnResumed();
    // Builds every frame's tree once all scopes of the pause have answered.
    void CompletePause();
    void OnScriptParsed(const QJsonObject &params);
    // Fills the state from the pause; gives the local scope ids and the global one.
    void ReadCallFrames(const QJsonObject &params, QStringList &scopeObjects, QString &global);
    QString MapScriptUrl(const QString &url) const;
    bool SetBreakpointsForScript(const QString &url);
    void RequestProperties(const QString &objectId, int id);
    void ReadMembers(const QJsonValue &reply, Stepper::CVariableTree &tree, Stepper::CVariableTree::SNode *parent);
    void OnScopeReply(const QJsonValue &reply, size_t slot);
    void OnGlobalReply(const QJsonValue &reply);
    void OnExpansionReply(const QJsonValue &reply, int id);
    void NotifyComponent();
    void Send(const QString &method, const QJsonObject &params, int id);

    CChromeCommunicator *m_pCommunicator = nullptr;
    SDK::IApplication *m_pApp = nullptr;
    Stepper::CDebugState *m_pState = nullptr;
    CJSDebugHandler *m_pHandler = nullptr;
    QStringList m_breakpointIds;
    int m_nPaused = 0;
    int m_nReloadPending = 1;
    int m_nExpandCounter = 0;
    std::map<int, Stepper::SVariableItem> m_pendingExpansions;
    // The scopes of the current pause and the ids they were asked for with.
    std::vector<SScope> m_scopes;
    std::map<int, size_t> m_scopeIds;
    int m_nNextScopeId = FirstExtraScopeId;
    Stepper::CVariableTree m_globalMembers;
    bool m_bGlobalPending = false;
    int m_nPendingScopes = 0;
    QStringList m_scripts;
    // The URL each parsed script was reported with, by script id: frames name their
    // script by id only.
    QMap<QString, QString> m_scriptUrls;
};

} // namespace Glance
} // namespace TE
