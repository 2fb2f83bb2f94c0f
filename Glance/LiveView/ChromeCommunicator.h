#pragma once
// The one protocol layer between the IDE and a browser's remote debugging endpoint: it
// finds a target in the endpoint's list, opens the target's WebSocket, sends requests
// as JSON text frames and turns what comes back into Qt signals.
//
// Every request kind has a fixed id and a reply is routed by its id alone; there is no
// table of pending requests. Callers that send their own frames (SendMessage) pick ids
// outside those answered inside (101, 107, 110, 114) and get the replies through
// sigMessageRecv.

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWebSocket;

namespace TE {
namespace Glance {

class Q_DECL_EXPORT CChromeCommunicator : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CChromeCommunicator)

public:
    enum ERequestId : int {
        CssEnableId = 1,
        RuntimeEnableId = 2,
        DebuggerEnableId = 3,
        DomEnableId = 4,
        RequestDocumentId = 101,
        RequestChildNodesId = 102,
        SetOuterHtmlId = 103,
        SetStyleSheetTextId = 104,
        FocusNodeId = 105,
        EvaluateId = 107,
        HighlightCssId = 108,
        HideCssHighlightId = 109,
        RequestFrameTreeId = 110,
        CreateStyleSheetId = 111,
        AddRuleId = 112,
        SetAttributeValueId = 113,
        ReloadPageId = 114,
    };

    // The rule that makes the DOM highlighter's class visible in the page.
    static const char *const HighlightRule;

    explicit CChromeCommunicator(QObject *parent = nullptr);
    ~CChromeCommunicator() override;

    // Connects to the target of the DevTools list at 127.0.0.1 (the live view's debug
    // port) that shows page, a URL or a local file path. False when no list could be
    // read, no target matched or the handshake failed.
    bool Connect(const QString &page);
    // Connects to the first target listed at baseUrl + "/json" (the Node inspector).
    // The script path is not used.
    bool ConnectToNode(const QString &scriptPath, const QString &baseUrl);
    // Closes the connection (normal closure); raises nothing.
    void Disconnect();
    // Sends text as one frame; nothing without a socket.
    void SendMessage(const QString &text);

    // How the connection waits. abort is asked while it waits (it ends the connection
    // at once when it answers true); with withInput the user works on meanwhile.
    void SetWaitPolicy(std::function<bool()> abort, bool withInput);
    // Whether the last connection ended because abort said so.
    bool WasAborted() const { return m_bAborted; }

    // Whether the WebSocket handshake completed and the connection still stands.
    bool IsConnected() const;
    // The port of the DevTools list Connect reads; the live view setting by default.
    int GetDebugPort() const { return m_nDebugPort; }
    void SetDebugPort(int port) { m_nDebugPort = port; }

    void RequestDocument();
    void RequestChildNodes(int nodeId);
    void SetOuterHTML(int nodeId, const QString &html);
    void SetStyleSheetText(const QString &styleSheetId, const QString &text);
    void FocusNode(int nodeId);
    void Evaluate(const QString &expression);
    void HighlightCss(const QString &selector);
    void HideCssHighlight();
    void RequestFrameTree();
    void SetClassAttribute(int nodeId, const QString &value);
    void ReloadPage();

signals:
    void sigDomTreeRecieved(QJsonObject root);
    void sigDomChildNodesRecieved(QJsonObject params);
    void sigDomChildNodeRemoved(QJsonObject params);
    void sigDomTreeChildInserted(QJsonObject node, int nParentId, int nPrevNodeId);
    void sigConnected();
    void sigDisonnected();
    void sigStyleSheetAdded(QJsonObject params);
    void sigStyleSheetRemoved(QJsonObject params);
    void sigAttributeModified(QJsonObject params);
    void sigDocumentUpdated();
    void sigDebuggerEvent(QJsonObject message);
    void sigMessageRecv(QJsonValue jsVal, int nMesaageID);
    void sigPageReloaded();

public slots:
    void OnWSMessageRecv(const QString &text);
    void OnConnected();

private:
    enum class ETargetRule { PageMatch, FirstTarget };

    bool ConnectTo(const QUrl &listUrl, int attempts, ETargetRule rule, const QString &page, bool enableCss);
    // The DevTools list's text; empty when every attempt failed. Each attempt pauses
    // a second first; with attempts > 1 a response of 10 characters or fewer is retried.
    QString ReadTargetList(const QUrl &listUrl, int attempts);
    QUrl FindTarget(const QString &listText, const QUrl &listUrl, ETargetRule rule, const QString &page) const;
    bool OpenSocket(const QUrl &socketUrl);
    // Runs the event loop for up to msecs or until done answers true (true) or the
    // wait is aborted (false, WasAborted).
    bool Wait(int msecs, const std::function<bool()> &done);
    void OnSocketDisconnected(QWebSocket *socket);
    void DispatchEvent(const QJsonObject &event);
    void OnFrameTree(const QJsonObject &result);
    void AddHighlightRule(const QString &styleSheetId);
    // Sends {"method", "params" (left out when undefined), "id"}.
    void Send(const QString &method, const QJsonValue &params, int id);
    void EvaluateWithId(const QString &expression, int id);

    QWebSocket *m_pSocket = nullptr;
    bool m_bOpen = false;   // the current socket completed its handshake
    int m_nDebugPort = 9222;
    std::function<bool()> m_abort;
    bool m_bWithInput = false;
    bool m_bAborted = false;
};

// The live view's settings: "LiveView"/"DebugPort" (9222 when unset or not a port) and
// "LiveView"/"Browser" (empty when unset).
Q_DECL_EXPORT int LiveViewDebugPort();
Q_DECL_EXPORT QString LiveViewBrowserSetting();

} // namespace Glance
} // namespace TE
