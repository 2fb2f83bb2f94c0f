/*
 * Drives one DevTools target by sending JSON requests and reacting to its events and replies. When
 * a script is reported, the component's matching breakpoints are sent for it, and the first match
 * also reloads the page once. A pause is assembled in two stages: the event supplies the frames
 * and scopes, then one request per scope fetches the variables. Only when the last of these
 * replies is in are the frames' trees built and the component told. The debug state being filled
 * belongs to the handler, so Attach must come before any of this has an effect.
 */
#include "Glance/Debugger/JSDebugger.h"

#include "Glance/Debugger/JSDebugHandler.h"
#include "Glance/LiveView/ChromeCommunicator.h"
#include "Interface/IApplication.h"
#include "Interface/IDebugHandler.h"
#include "Interface/IDebuggerComponent.h"
#include "Interface/IDocManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace TE {
namespace Glance {

using Stepper::CVariableTree;
using Stepper::SVariableItem;

namespace {

QString JsonText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// Looks the component up afresh at each use. A missing application or an exception during the
// lookup gives an empty pointer, so callers need only a null test and no exception reaches the
// signal handlers.
boost::shared_ptr<SDK::IDebuggerComponent> DebuggerComponent(SDK::IApplication *app)
{
    if (!app)
        return {};
    try {
        return app->GetComponentAs<SDK::IDebuggerComponent>(L"IDebuggerComponent");
    } catch (...) {
        return {};
    }
}

// The path of a script URL, fully decoded.
QString DecodedPath(const QString &url)
{
    return QUrl(url, QUrl::TolerantMode).path(QUrl::FullyDecoded);
}

} // namespace

CJSDebugger::CJSDebugger() = default;

CJSDebugger::~CJSDebugger() = default;

// The state pointer is taken from the handler, so the handler has to outlive this object's use of
// it. Without a handler, pauses and variable changes are ignored; without a communicator, no
// events arrive and Send drops its requests.
void CJSDebugger::Attach(CChromeCommunicator *communicator, SDK::IApplication *app, CJSDebugHandler *handler)
{
    m_pCommunicator = communicator;
    m_pApp = app;
    m_pHandler = handler;
    m_pState = handler ? handler->GetState() : nullptr;
    if (!communicator)
        return;
    connect(communicator, &CChromeCommunicator::sigDebuggerEvent, this, &CJSDebugger::OnDebuggerEvent);
    connect(communicator, &CChromeCommunicator::sigMessageRecv, this, &CJSDebugger::OnMessageRecv);
    connect(communicator, &CChromeCommunicator::sigDocumentUpdated, this, &CJSDebugger::OnDocumentUpdated);
}

void CJSDebugger::Send(const QString &method, const QJsonObject &params, int id)
{
    if (!m_pCommunicator)
        return;
    // The id is all that links a reply to its request, because OnMessageRecv sees no method name.
    // Requests sharing an id, such as those for breakpoints, cannot be told apart afterwards.
    QJsonObject frame{{QStringLiteral("method"), method}, {QStringLiteral("id"), id}};
    if (!params.isEmpty())
        frame.insert(QStringLiteral("params"), params);
    m_pCommunicator->SendMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

int CJSDebugger::StepInto()
{
    Send(QStringLiteral("Debugger.stepInto"), {}, StepIntoId);
    return 0;
}

int CJSDebugger::StepOver()
{
    Send(QStringLiteral("Debugger.stepOver"), {}, StepOverId);
    return 0;
}

// Only asks for a pause. The paused flag and the call stack change when the target reports
// Debugger.paused, not when this returns.
int CJSDebugger::Pause()
{
    Send(QStringLiteral("Debugger.pause"), {}, PauseId);
    return 0;
}

void CJSDebugger::Resume()
{
    Send(QStringLiteral("Debugger.resume"), {}, ResumeId);
}

void CJSDebugger::RunIfWaiting()
{
    Send(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, RunIfWaitingId);
}

void CJSDebugger::SetAllBreakpoints()
{
    const auto component = DebuggerComponent(m_pApp);
    if (!component)
        return;
    for (const Stepper::SBreakpointEntry &entry : component->GetBreakpoints())
        SetBreakpoint(entry.file, entry.line);
}

int CJSDebugger::Stop()
{
    // Breakpoints are removed before resuming; in the other order the target could run straight
    // into one of them and stop again.
    RemoveBreakpoints();
    Resume();
    m_nPaused = 0;
    // A stopped target may never say it resumed: the pause's state goes now.
    OnResumed();
    return 0;
}

int CJSDebugger::IsPaused()
{
    return m_nPaused;
}

int CJSDebugger::IsInBreak()
{
    return m_nPaused;
}

void CJSDebugger::SetBreakpoint(const std::wstring &path, int line)
{
    const QString url = QUrl::fromLocalFile(QString::fromStdWString(path)).toString(QUrl::FullyEncoded);
    Send(QStringLiteral("Debugger.setBreakpointByUrl"),
         QJsonObject{{QStringLiteral("lineNumber"), line}, {QStringLiteral("url"), url}},
         SetBreakpointId);
}

// There is no removal of a single breakpoint: all known ones are dropped and the component's
// current list is sent again. The result therefore depends on what the component lists at the
// moment of the call.
void CJSDebugger::UpdateBreakpoints(const std::wstring &, int)
{
    RemoveBreakpoints();
    const QStringList scripts = m_scripts;
    for (const QString &url : scripts)
        SetBreakpointsForScript(url);
}

void CJSDebugger::RemoveBreakpoints()
{
    // The ids come from the target's replies to earlier breakpoint requests. The list is emptied
    // before sending, so it afterwards holds only ids reported from here on.
    const QStringList ids = m_breakpointIds;
    m_breakpointIds.clear();
    for (const QString &id : ids)
        Send(QStringLiteral("Debugger.removeBreakpoint"), QJsonObject{{QStringLiteral("breakpointId"), id}},
             RemoveBreakpointId);
}

void CJSDebugger::SetVariableValue(const SVariableItem &item)
{
    if (!m_pState)
        return;
    // The change applies to the frame selected in the state, and an index outside the frames is
    // ignored. That is also the case after a resume, when the frame list is empty.
    const int k = m_pState->selectedFrame;
    if (k < 0 || k >= int(m_pState->frames.size()))
        return;
    const QString text = QString::fromStdWString(item.value);
    QJsonValue value;
    if (item.type == L"string") {
        value = text;
    } else {
        // Anything else must be a JSON number, true, false or null: the user's text goes
        // out as that value or not at all.
        const QJsonDocument parsed = QJsonDocument::fromJson("[" + text.trimmed().toUtf8() + "]");
        // Wrapping the text in brackets lets the JSON parser take a bare value and makes extra
        // ones visible. "42" becomes [42] and gives 42; "1,2" gives two elements and empty text
        // gives none, so both are refused; "[1]" gives one element that is an array and fails the
        // type test below.
        const QJsonArray wrapped = parsed.array();
        if (!parsed.isArray() || wrapped.size() != 1)
            return;
        value = wrapped.first();
        if (!value.isDouble() && !value.isBool() && !value.isNull())
            return;
    }
    // The item's data is its scope's position in the frame's chain, stored by OnScopeReply. The
    // target needs it together with the call frame id to find the variable.
    const QJsonObject params{
        {QStringLiteral("scopeNumber"), item.data},
        {QStringLiteral("variableName"), QString::fromStdWString(item.name)},
        {QStringLiteral("newValue"), QJsonObject{{QStringLiteral("value"), value}}},
        {QStringLiteral("callFrameId"), QString::fromStdWString(m_pState->frames[size_t(k)].callFrameId)}};
    Send(QStringLiteral("Debugger.setVariableValue"), params, SetVariableValueId);
}

void CJSDebugger::ExpandItem(const SVariableItem &item)
{
    // For an object, the item's value is the target's object id rather than display text, so it
    // can be sent as it is. Heading rows have the types "scope" and "Array" and stop here.
    if (item.type != L"object" || item.value.empty())
        return;
    const int id = FirstExpansionId + m_nExpandCounter;
    RequestProperties(QString::fromStdWString(item.value), id);
    m_pendingExpansions[id] = item;
    ++m_nExpandCounter;
}

void CJSDebugger::RequestProperties(const QString &objectId, int id)
{
    Send(QStringLiteral("Runtime.getProperties"),
         QJsonObject{{QStringLiteral("objectId"), objectId}, {QStringLiteral("ownProperties"), true}},
         id);
}

// Numbers are shortened for display: 1234567 becomes "1.23457e+06". A missing value is of type
// Undefined and falls into the default case, giving empty text.
QString CJSDebugger::FormatValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("NULL");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 6);
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

// Compares in one direction only: the whole URL path must be the tail of the file path.
// "/js/app.js" names C:\site\js\app.js, whose backslashes are turned first, but not
// C:\site\myjs\app.js, because the leading slash has to match too.
bool CJSDebugger::UrlPathNamesFile(const QString &urlPath, const QString &file)
{
    if (!urlPath.startsWith(QLatin1Char('/')) || urlPath.endsWith(QLatin1Char('/')))
        return false;
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The URL path starts with "/", so a suffix of it ends on a segment boundary.
    return path.endsWith(urlPath, Qt::CaseSensitive);
}

void CJSDebugger::OnDebuggerEvent(const QJsonObject &message)
{
    const QJsonValue method = message.value(QStringLiteral("method"));
    // Handled before the params check, because this event carries no parameters and would
    // otherwise be thrown away.
    if (method.isString() && method.toString() == QLatin1String("Debugger.resumed")) {
        OnResumed();
        return;
    }
    const QJsonValue params = message.value(QStringLiteral("params"));
    if (!method.isString() || !params.isObject())
        return;
    if (method.toString() == QLatin1String("Debugger.paused"))
        OnPaused(params.toObject());
    else if (method.toString() == QLatin1String("Debugger.scriptParsed"))
        OnScriptParsed(params.toObject());
}

// Starts a new pause: leftovers of the previous one are dropped, the frames are read, and each
// scope's variables are requested. The component hears nothing yet; CompletePause tells it after
// the last reply.
void CJSDebugger::OnPaused(const QJsonObject &params)
{
    if (!m_pState)
        return;
    // A target started to wait for us stops once before its first statement; that is
    // no pause of the user's unless a breakpoint of theirs stands there.
    if (params.value(QStringLiteral("reason")).toString() == QLatin1String("Break on start")
        && params.value(QStringLiteral("hitBreakpoints")).toArray().isEmpty()) {
        Resume();
        return;
    }
    m_nExpandCounter = 0;
    // Expansions asked for in an earlier pause name objects that are gone.
    m_pendingExpansions.clear();
    m_scopes.clear();
    m_scopeIds.clear();
    m_globalMembers.Clear();
    QStringList scopeObjects;
    QString global;
    ReadCallFrames(params, scopeObjects, global);
    m_bGlobalPending = true;
    // One reply is expected per local scope plus one for the global scope. With frame 0 having
    // local, closure and global scopes and frame 1 having local and global, there are 3 slots and
    // 4 replies to wait for. The count is set before the first request so that no reply can find
    // it unset.
    m_nPendingScopes = int(m_scopes.size()) + 1;
    RequestProperties(global, GlobalScopeId);
    int frame = -1;
    // Slots are grouped by frame, so a change of frame number marks that frame's innermost scope.
    // In the example above, the first pause uses the ids 321, 100000 and 322.
    for (size_t slot = 0; slot < m_scopes.size(); ++slot) {
        int id = 0;
        if (m_scopes[slot].frame != frame) {
            // The innermost scope of each frame keeps the frame's own id.
            frame = m_scopes[slot].frame;
            id = FirstLocalScopeId + frame;
        } else {
            // This counter is not reset between pauses, so a late reply for a further scope of an
            // earlier pause finds no entry and is ignored.
            id = m_nNextScopeId++;
        }
        m_scopeIds[id] = slot;
        RequestProperties(scopeObjects[int(slot)], id);
    }
    m_nPaused = 1;
}

void CJSDebugger::OnResumed()
{
    if (!m_pState)
        return;
    // The slots and the ids pointing into them are cleared together, since an id left behind would
    // index a slot that no longer exists. Replies still under way then match nothing.
    m_scopes.clear();
    m_scopeIds.clear();
    m_nPendingScopes = 0;
    m_bGlobalPending = false;
    m_pState->frames.clear();
    m_pState->selectedFrame = 0;
    const auto component = DebuggerComponent(m_pApp);
    if (Stepper::IDebugHandlerList *handlers = component ? component->GetHandlers() : nullptr)
        handlers->ShowRunning(m_pState);
}

namespace {

// How a scope of the chain is shown: its kind, and a closure's function.
QString ScopeLabel(const QJsonObject &scope)
{
    const QString type = JsonText(scope.value(QStringLiteral("type")));
    // The type gets a capital first letter: "block" gives "Block", a closure of init gives
    // "Closure (init)", and a scope without a type gives "Scope".
    QString label = type.isEmpty() ? QStringLiteral("Scope") : type.left(1).toUpper() + type.mid(1);
    const QString name = JsonText(scope.value(QStringLiteral("name")));
    if (type == QLatin1String("closure") && !name.isEmpty())
        label += QStringLiteral(" (") + name + QLatin1Char(')');
    return label;
}

} // namespace

// Fills the state's frames and appends one slot to m_scopes for each scope that is not global.
// scopeObjects grows in step with it, so the same index in both means the same scope; OnPaused
// relies on this.
void CJSDebugger::ReadCallFrames(const QJsonObject &params, QStringList &scopeObjects, QString &global)
{
    m_pState->frames.clear();
    m_pState->selectedFrame = 0;
    const QJsonArray frames = params.value(QStringLiteral("callFrames")).toArray();
    for (int i = 0; i < frames.size(); ++i) {
        const QJsonObject frame = frames[i].toObject();
        const QJsonObject location = frame.value(QStringLiteral("location")).toObject();
        // Current targets leave the frame's url empty: the script id names the script.
        QString url = m_scriptUrls.value(JsonText(location.value(QStringLiteral("scriptId"))));
        if (url.isEmpty())
            url = JsonText(frame.value(QStringLiteral("url")));
        // A script that maps to no local or open file keeps its URL as the file name, so the frame
        // still shows where it is.
        QString file = MapScriptUrl(url);
        if (file.isEmpty())
            file = url;
        // The protocol counts lines from 0 and the state from 1: lineNumber 9 is stored as 10.
        // Breakpoint lines are sent without such a shift.
        const int line = location.value(QStringLiteral("lineNumber")).toInt() + 1;
        const QString function = JsonText(frame.value(QStringLiteral("functionName")));
        if (i == 0) {
            m_pState->file = file.toStdWString();
            m_pState->line = line;
        }
        Stepper::SCallFrame entry(Stepper::SFrameLocation(file.toStdWString(), function.toStdWString(), line, 0, 0));
        entry.callFrameId = JsonText(frame.value(QStringLiteral("callFrameId"))).toStdWString();
        m_pState->frames.push_back(entry);
        // Every scope of the chain, innermost first; the global one is the same object
        // for every frame and is asked for once.
        const QJsonArray chain = frame.value(QStringLiteral("scopeChain")).toArray();
        for (int n = 0; n < chain.size(); ++n) {
            const QJsonObject scope = chain[n].toObject();
            const QString objectId = JsonText(scope.value(QStringLiteral("object")).toObject().value(QStringLiteral("objectId")));
            if (JsonText(scope.value(QStringLiteral("type"))) == QLatin1String("global")) {
                if (i == 0)
                    global = objectId;
                continue;
            }
            SScope slot;
            slot.frame = i;
            // The index in the full chain, counting the global scope although it gets no slot. The
            // target uses the same numbering when a variable is changed.
            slot.scopeNumber = n;
            slot.label = ScopeLabel(scope);
            m_scopes.push_back(std::move(slot));
            scopeObjects << objectId;
        }
    }
}

// Finds the file behind a script URL. A file URL converts directly; for others, the first document
// title that the URL path names wins. The result is empty when nothing matches or there is no
// document manager.
QString CJSDebugger::MapScriptUrl(const QString &url) const
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (parsed.isLocalFile())
        return parsed.toLocalFile();
    const QString path = parsed.path(QUrl::FullyDecoded);
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents)
        return QString();
    for (const std::wstring &title : documents->GetDocumentTitles()) {
        const QString file = QString::fromStdWString(title);
        if (UrlPathNamesFile(path, file))
            return file;
    }
    return QString();
}

void CJSDebugger::OnScriptParsed(const QJsonObject &params)
{
    const QString url = JsonText(params.value(QStringLiteral("url")));
    // Every evaluated snippet is a script without a URL; it is nobody's file.
    if (url.isEmpty())
        return;
    const QString scriptId = JsonText(params.value(QStringLiteral("scriptId")));
    if (!scriptId.isEmpty())
        m_scriptUrls.insert(scriptId, url);
    // A reload reports the same URLs again. Keeping each once stops UpdateBreakpoints from sending
    // the same breakpoints several times for one script.
    if (!m_scripts.contains(url))
        m_scripts << url;
    const bool set = SetBreakpointsForScript(url);
    // The flag starts at 1 and is cleared before the reload, so the scripts reported again by the
    // reloaded page cannot cause another one. Scripts without a matching breakpoint leave it set
    // for a later script.
    if (m_nReloadPending == 1 && set) {
        m_nReloadPending = 0;
        // Code that ran while the page loaded gets the breakpoints too.
        if (m_pCommunicator)
            m_pCommunicator->ReloadPage();
    }
}

bool CJSDebugger::SetBreakpointsForScript(const QString &url)
{
    const auto component = DebuggerComponent(m_pApp);
    if (!component)
        return false;
    const QString path = DecodedPath(url);
    bool sent = false;
    for (const Stepper::SBreakpointEntry &entry : component->GetBreakpoints()) {
        if (!UrlPathNamesFile(path, QString::fromStdWString(entry.file)))
            continue;
        Send(QStringLiteral("Debugger.setBreakpointByUrl"),
             QJsonObject{{QStringLiteral("lineNumber"), entry.line}, {QStringLiteral("url"), url}},
             SetBreakpointId);
        sent = true;
    }
    return sent;
}

// Sorts replies by id. Scope ids count only while listed in m_scopeIds, which ties them to the
// current pause. Replies to stepping, resuming and similar requests match no branch and need no
// action.
void CJSDebugger::OnMessageRecv(const QJsonValue &jsVal, int nMesaageID)
{
    const auto scope = m_scopeIds.find(nMesaageID);
    if (nMesaageID == GlobalScopeId) {
        OnGlobalReply(jsVal);
    } else if (scope != m_scopeIds.end()) {
        OnScopeReply(jsVal, scope->second);
    } else if (nMesaageID >= FirstExpansionId && nMesaageID < FirstExtraScopeId) {
        OnExpansionReply(jsVal, nMesaageID);
    } else if (nMesaageID == SetBreakpointId) {
        const QString id = JsonText(jsVal.toObject().value(QStringLiteral("breakpointId")));
        if (!id.isEmpty())
            m_breakpointIds << id;
    }
}

// Adds one row per property under parent, or at the top level when parent is null. A reply without
// a result array adds nothing.
void CJSDebugger::ReadMembers(const QJsonValue &reply, CVariableTree &tree, CVariableTree::SNode *parent)
{
    const QJsonArray members = reply.toObject().value(QStringLiteral("result")).toArray();
    for (const QJsonValue &member : members) {
        const QJsonObject entry = member.toObject();
        const QJsonObject value = entry.value(QStringLiteral("value")).toObject();
        const QString type = JsonText(value.value(QStringLiteral("type")));
        // Functions are left out, so methods don't crowd the variables.
        if (type == QLatin1String("function"))
            continue;
        const QString name = JsonText(entry.value(QStringLiteral("name")));
        QString shown = FormatValue(value.value(QStringLiteral("value")));
        const QString objectId = JsonText(value.value(QStringLiteral("objectId")));
        // The object id replaces the empty text an object would show, and ExpandItem later reads
        // it from there. A null also has the type "object" but comes without an id, so it keeps
        // "NULL".
        if (type == QLatin1String("object") && !objectId.isEmpty())
            shown = objectId;
        tree.Insert(nullptr, SVariableItem(type.toStdWString(), name.toStdWString(), shown.toStdWString(), 0), parent);
    }
}

void CJSDebugger::OnGlobalReply(const QJsonValue &reply)
{
    // Each pause asks once; a second answer is stale.
    if (!m_bGlobalPending)
        return;
    m_bGlobalPending = false;
    m_globalMembers.Clear();
    ReadMembers(reply, m_globalMembers, nullptr);
    if (--m_nPendingScopes == 0)
        CompletePause();
}

void CJSDebugger::OnScopeReply(const QJsonValue &reply, size_t slot)
{
    SScope &scope = m_scopes[slot];
    // A repeated reply must not lower the pending count again, or the pause would be completed
    // while other scopes are still missing.
    if (scope.received)
        return;
    scope.received = true;
    ReadMembers(reply, scope.members, nullptr);
    // A variable remembers its scope, so that changing it reaches the right one.
    for (CVariableTree::SNode *node : scope.members.TopLevel())
        node->item.data = scope.scopeNumber;
    if (--m_nPendingScopes == 0)
        CompletePause();
}

// Runs once the pending count reaches 0, whatever order the replies came in. If the frames have
// been cleared meanwhile, there is nothing to show and the component is not told.
void CJSDebugger::CompletePause()
{
    if (!m_pState || m_pState->frames.empty())
        return;
    CVariableTree global;
    // The global variables are gathered under one heading row here, and this subtree is then added
    // to every frame, though it was fetched only once.
    CVariableTree::SNode *globalRoot = global.Insert(nullptr, SVariableItem(L"Array", L"_GLOBAL_", std::wstring(), 0));
    for (const CVariableTree::SNode *node : m_globalMembers.TopLevel())
        global.InsertSubtree(nullptr, node, globalRoot);
    // Each frame: its scopes innermost first, each with its variables, then the global.
    for (Stepper::SCallFrame &frame : m_pState->frames) {
        frame.variables.Clear();
        frame.variablesLoaded = 1;
    }
    // The slots were stored innermost first for each frame, so walking them in order puts the
    // scope rows in that order too.
    for (const SScope &scope : m_scopes) {
        if (scope.frame < 0 || scope.frame >= int(m_pState->frames.size()))
            continue;
        CVariableTree &tree = m_pState->frames[size_t(scope.frame)].variables;
        CVariableTree::SNode *row = tree.Insert(nullptr, SVariableItem(L"scope", scope.label.toStdWString(), std::wstring(), 0));
        for (const CVariableTree::SNode *node : scope.members.TopLevel())
            tree.InsertSubtree(nullptr, node, row);
    }
    for (Stepper::SCallFrame &frame : m_pState->frames)
        frame.variables.InsertSubtree(nullptr, globalRoot);
    NotifyComponent();
}

void CJSDebugger::NotifyComponent()
{
    const auto component = DebuggerComponent(m_pApp);
    if (Stepper::IDebugHandlerList *handlers = component ? component->GetHandlers() : nullptr)
        handlers->ShowState(m_pState);
}

void CJSDebugger::OnExpansionReply(const QJsonValue &reply, int id)
{
    const auto found = m_pendingExpansions.find(id);
    if (found == m_pendingExpansions.end())
        return;
    CVariableTree tree;
    // The expanded item itself becomes the root, so the receiver can tell which row the members
    // belong to. It is passed on before the entry is erased, since erasing invalidates the
    // iterator. The tree is local, and listeners may use it only during the call.
    CVariableTree::SNode *root = tree.Insert(nullptr, found->second);
    m_pendingExpansions.erase(found);
    ReadMembers(reply, tree, root);
    if (m_pHandler)
        m_pHandler->NotifyVariablesExpanded(tree);
}

void CJSDebugger::OnDocumentUpdated()
{
    // With the flag cleared, the handler's Start no longer picks this debugger as one to resume.
    m_nPaused = 0;
}

} // namespace Glance
} // namespace TE
