/*
 * Talks to a browser page or a node process over its debugging protocol, a WebSocket carrying
 * JSON. Connecting reads the target list over http, picks a target, opens its socket and enables
 * the protocol domains; the steps wait in nested event loops, during which this object can be
 * destroyed, hence the checks after the waits. Requests carry an id that stands for the kind of
 * request, and OnWSMessageRecv routes the reply by that id. Messages with a method are events and
 * go to DispatchEvent, which turns the kinds it knows into signals and passes the rest on for the
 * debugger.
 */
#include "Glance/LiveView/ChromeCommunicator.h"

#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/HttpHelper.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <cmath>
#include <limits>

namespace TE {
namespace Glance {

const char *const CChromeCommunicator::HighlightRule = ".telvhl { border: 2px solid #3875d7;}";

namespace {

constexpr int kDefaultDebugPort = 9222;
// An attempt takes up to 1 second of pause and 6 seconds of waiting for the answer, so ten of them
// can last about 70 seconds.
constexpr int kListAttempts = 10;
constexpr int kPauseMsecs = 1000;
constexpr int kListTimeoutMsecs = 5000;
constexpr int kHandshakeTimeoutMsecs = 10000;
// A shorter answer is no list yet (the browser is still starting).
constexpr int kShortestList = 10;

// How often a wait asks whether it should end.
constexpr int kPollMsecs = 25;

QString RegistryValue(const wchar_t *name)
{
    SDK::IApplication *app = SDK::GetApplication();
    SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    return registry ? QString::fromStdWString(registry->GetValue(L"LiveView", name)).trimmed() : QString();
}

// A JSON number holding an int; false for anything else.
bool IntOf(const QJsonValue &value, int &out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // 2.0 passes as 2, while 2.5 and 3000000000 are refused. NaN is refused as well, being unequal
    // to itself. The range is tested before the cast, because casting an out-of-range double to
    // int is undefined.
    if (std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return false;
    out = int(number);
    return true;
}

int IntOr(const QJsonValue &value, int fallback)
{
    int out = fallback;
    return IntOf(value, out) ? out : fallback;
}

// Two texts naming one page: equal URLs, or one file once both are canonical.
bool SamePage(const QUrl &target, const QString &page)
{
    if (target.toString() == page)
        return true;
    if (!target.isLocalFile())
        return false;
    const QString file = target.toLocalFile();
    if (file.isEmpty())
        return false;
    QFileInfo left(file);
    QFileInfo right(page);
    // canonicalFilePath is empty for a file that does not exist, and two missing files would then
    // compare equal; the absolute path keeps them apart.
    const QString a = left.canonicalFilePath().isEmpty() ? left.absoluteFilePath() : left.canonicalFilePath();
    const QString b = right.canonicalFilePath().isEmpty() ? right.absoluteFilePath() : right.canonicalFilePath();
    return a == b;
}

// The browser's own address for the target's socket: a plain ws:// URL to the host and
// port the list came from. Anything else could send the page's traffic elsewhere.
bool TrustedSocketUrl(const QUrl &socketUrl, const QUrl &listUrl)
{
    return socketUrl.isValid() && socketUrl.scheme() == QLatin1String("ws")
           && socketUrl.host().compare(listUrl.host(), Qt::CaseInsensitive) == 0
           && socketUrl.port(80) == listUrl.port(80);
}

} // namespace

int LiveViewDebugPort()
{
    bool ok = false;
    // Text that is no number, 0 and 70000 all lead to the default 9222.
    const int port = RegistryValue(L"DebugPort").toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : kDefaultDebugPort;
}

QString LiveViewBrowserSetting()
{
    return RegistryValue(L"Browser");
}

CChromeCommunicator::CChromeCommunicator(QObject *parent)
    : QObject(parent)
    , m_nDebugPort(LiveViewDebugPort())
{}

CChromeCommunicator::~CChromeCommunicator()
{
    Disconnect();
}

// Both settings hold for all later waits until they are replaced. abort is called from inside Wait
// about every 25 milliseconds, so it must be quick, and whatever it refers to must live as long as
// it is set.
void CChromeCommunicator::SetWaitPolicy(std::function<bool()> abort, bool withInput)
{
    m_abort = std::move(abort);
    m_bWithInput = withInput;
}

// Runs a nested event loop until done holds, abort asks to stop or the time is over. True only for
// done; an abort is remembered in m_bAborted, a timeout is not. Without done it is a plain pause
// and returns false. Callers must check that this object still exists before touching a member.
bool CChromeCommunicator::Wait(int msecs, const std::function<bool()> &done)
{
    QPointer<CChromeCommunicator> alive(this);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    bool finished = false;
    // The loop, not this object, is the receiver, so the timer keeps firing after this object is
    // destroyed and can end the loop.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!alive) {
            loop.quit();
            return;
        }
        // done is asked first, so an answer that arrives together with an abort or the deadline
        // still counts.
        if (done && done()) {
            finished = true;
            loop.quit();
        } else if (m_abort && m_abort()) {
            m_bAborted = true;
            loop.quit();
        } else if (clock.elapsed() >= msecs) {
            loop.quit();
        }
    });
    if (done && done())
        return true;
    poll.start(kPollMsecs);
    // Without the user's input the connection blocks the user, not the program.
    const int result = loop.exec(m_bWithInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (!alive)
        return false;
    if (result != 0 && !finished)
        m_bAborted = true;   // the application is quitting
    return finished;
}

bool CChromeCommunicator::IsConnected() const
{
    return m_pSocket && m_bOpen;
}

bool CChromeCommunicator::Connect(const QString &page)
{
    QUrl listUrl;
    listUrl.setScheme(QStringLiteral("http"));
    listUrl.setHost(QStringLiteral("127.0.0.1"));
    listUrl.setPort(m_nDebugPort);
    listUrl.setPath(QStringLiteral("/json"));
    return ConnectTo(listUrl, kListAttempts, ETargetRule::PageMatch, page, true);
}

bool CChromeCommunicator::ConnectToNode(const QString &scriptPath, const QString &baseUrl)
{
    Q_UNUSED(scriptPath)
    const QUrl listUrl(baseUrl + QStringLiteral("/json"));
    // One try, since the debug handler waits for the port of a node it starts itself. The first
    // usable target is taken, and the DOM and CSS domains stay off, as node has no page.
    return ConnectTo(listUrl, 1, ETargetRule::FirstTarget, QString(), false);
}

bool CChromeCommunicator::ConnectTo(const QUrl &listUrl, int attempts, ETargetRule rule, const QString &page, bool enableCss)
{
    Disconnect();
    m_bAborted = false;
    // Every wait below runs the event loop: a receiver of our signals may destroy us.
    QPointer<CChromeCommunicator> alive(this);
    const QString list = ReadTargetList(listUrl, attempts);
    if (!alive || m_bAborted)
        return false;
    const QUrl socketUrl = FindTarget(list, listUrl, rule, page);
    if (socketUrl.isEmpty())
        return false;
    if (!OpenSocket(socketUrl))
        return false;
    if (enableCss) {
        // The browser refuses the CSS domain (and so every style sheet event and the
        // highlight rule's sheet) until the DOM domain is on.
        Send(QStringLiteral("DOM.enable"), QJsonValue(QJsonValue::Undefined), DomEnableId);
        Send(QStringLiteral("CSS.enable"), QJsonValue(QJsonValue::Undefined), CssEnableId);
    }
    Send(QStringLiteral("Runtime.enable"), QJsonValue(QJsonValue::Undefined), RuntimeEnableId);
    Send(QStringLiteral("Debugger.enable"), QJsonValue(QJsonValue::Undefined), DebuggerEnableId);
    // Gives the events that follow the enable requests, such as the known style sheets and
    // scripts, a second to be delivered before the caller goes on.
    Wait(kPauseMsecs, {});
    return !alive.isNull() && !m_bAborted;
}

QString CChromeCommunicator::ReadTargetList(const QUrl &listUrl, int attempts)
{
    QPointer<CChromeCommunicator> alive(this);
    QString response;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The pause comes before the first request too, so even a single attempt costs a second.
        Wait(kPauseMsecs, {});
        if (!alive || m_bAborted)
            return QString();
        CHttpHelper http;
        http.SetTimeout(kListTimeoutMsecs);
        bool answered = false;
        boost::signals2::scoped_connection finished = http.sigRequestFinished.connect([&answered] { answered = true; });
        http.GetAsync(listUrl.toString().toStdWString());
        // One second longer than the request's own timeout, 6000 against 5000, so that a slow
        // request can end by its own timeout first and be seen as failed.
        Wait(kListTimeoutMsecs + kPauseMsecs, [&answered] { return answered; });
        if (!alive || m_bAborted)
            return QString();
        response = http.IsSuccess() ? QString::fromStdWString(http.GetResponse()) : QString();
        // "[]" is too short and is asked for again; with a single attempt whatever came is
        // returned, also an empty text.
        if (attempts == 1 || response.size() > kShortestList)
            break;
    }
    return response;
}

// Entries that are not objects, lack either URL or fail TrustedSocketUrl are skipped; the first
// match in list order wins. Text that is no JSON array gives an empty URL, which ConnectTo takes
// as failure.
QUrl CChromeCommunicator::FindTarget(const QString &listText, const QUrl &listUrl, ETargetRule rule, const QString &page) const
{
    const QJsonDocument document = QJsonDocument::fromJson(listText.toUtf8());
    if (!document.isArray())
        return QUrl();
    const QJsonArray targets = document.array();
    for (const QJsonValue &value : targets) {
        if (!value.isObject())
            continue;
        const QJsonObject target = value.toObject();
        const QJsonValue url = target.value(QStringLiteral("url"));
        const QJsonValue socket = target.value(QStringLiteral("webSocketDebuggerUrl"));
        if (!url.isString() || !socket.isString())
            continue;
        const QUrl socketUrl(socket.toString(), QUrl::StrictMode);
        if (!TrustedSocketUrl(socketUrl, listUrl))
            continue;
        if (rule == ETargetRule::FirstTarget || SamePage(QUrl(url.toString(), QUrl::TolerantMode), page))
            return socketUrl;
    }
    return QUrl();
}

// Returns true only with the handshake done. Three outcomes end the wait early: connected, error
// and disconnected; m_bOpen, set by OnConnected, tells success from the others.
bool CChromeCommunicator::OpenSocket(const QUrl &socketUrl)
{
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::Version13);
    m_pSocket = socket;
    m_bOpen = false;
    bool ended = false;
    // Local to this wait: gone before it returns.
    const QMetaObject::Connection waits[] = {
        connect(socket, &QWebSocket::connected, this, [&ended] { ended = true; }),
        connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [&ended] { ended = true; }),
        connect(socket, &QWebSocket::disconnected, this, [&ended] { ended = true; }),
    };
    connect(socket, &QWebSocket::textMessageReceived, this, &CChromeCommunicator::OnWSMessageRecv);
    connect(socket, &QWebSocket::connected, this, &CChromeCommunicator::OnConnected);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { OnSocketDisconnected(socket); });
    QPointer<CChromeCommunicator> alive(this);
    socket->open(socketUrl);
    Wait(kHandshakeTimeoutMsecs, [&ended] { return ended; });
    if (!alive)
        return false;
    // These slots write to the local ended and must be cut before it goes out of scope.
    for (const QMetaObject::Connection &wait : waits)
        disconnect(wait);
    if (m_pSocket != socket)
        return false;   // ended while it was opening
    // A timeout, an error or an abort leaves a socket that is of no use; Disconnect releases it.
    if (!m_bOpen || m_bAborted) {
        Disconnect();
        return false;
    }
    return true;
}

// Emits nothing; callers that must report the loss emit the signal themselves. The members are
// cleared and the signals cut before the close, so closing cannot lead back into
// OnSocketDisconnected. Deletion is deferred because this can run inside one of the socket's own
// signals.
void CChromeCommunicator::Disconnect()
{
    QWebSocket *socket = m_pSocket;
    if (!socket)
        return;
    m_pSocket = nullptr;
    m_bOpen = false;
    socket->disconnect(this);
    socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    socket->deleteLater();
}

void CChromeCommunicator::SendMessage(const QString &text)
{
    if (m_pSocket)
        m_pSocket->sendTextMessage(text);
}

// Without a socket the request is dropped silently. Undefined params are left out of the frame, so
// an enable request has just its method and id. Requests of one kind share an id, so their replies
// cannot be told apart.
void CChromeCommunicator::Send(const QString &method, const QJsonValue &params, int id)
{
    if (!m_pSocket)
        return;
    QJsonObject frame{{QStringLiteral("method"), method}, {QStringLiteral("id"), id}};
    if (!params.isUndefined())
        frame.insert(QStringLiteral("params"), params);
    SendMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void CChromeCommunicator::RequestDocument()
{
    Send(QStringLiteral("DOM.getDocument"), QJsonObject{{QStringLiteral("depth"), -1}}, RequestDocumentId);
}

void CChromeCommunicator::RequestChildNodes(int nodeId)
{
    Send(QStringLiteral("DOM.requestChildNodes"),
         QJsonObject{{QStringLiteral("nodeId"), nodeId}, {QStringLiteral("depth"), -1}},
         RequestChildNodesId);
}

void CChromeCommunicator::SetOuterHTML(int nodeId, const QString &html)
{
    Send(QStringLiteral("DOM.setOuterHTML"),
         QJsonObject{{QStringLiteral("nodeId"), nodeId}, {QStringLiteral("outerHTML"), html}},
         SetOuterHtmlId);
}

void CChromeCommunicator::SetStyleSheetText(const QString &styleSheetId, const QString &text)
{
    Send(QStringLiteral("CSS.setStyleSheetText"),
         QJsonObject{{QStringLiteral("styleSheetId"), styleSheetId}, {QStringLiteral("text"), text}},
         SetStyleSheetTextId);
}

void CChromeCommunicator::FocusNode(int nodeId)
{
    Send(QStringLiteral("DOM.focus"), QJsonObject{{QStringLiteral("nodeId"), nodeId}}, FocusNodeId);
}

// The id decides where the result goes: a reply with EvaluateId is dropped on arrival, while an id
// that OnWSMessageRecv has no case for reaches sigMessageRecv.
void CChromeCommunicator::EvaluateWithId(const QString &expression, int id)
{
    Send(QStringLiteral("Runtime.evaluate"), QJsonObject{{QStringLiteral("expression"), expression}}, id);
}

void CChromeCommunicator::Evaluate(const QString &expression)
{
    EvaluateWithId(expression, EvaluateId);
}

void CChromeCommunicator::HighlightCss(const QString &selector)
{
    // The selector goes in as a JSON string, which is a JavaScript string literal.
    const QByteArray array = QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact);
    // Cuts off the array's brackets: [".box"] becomes ".box" with its quotes, and quotes inside
    // the selector are already escaped.
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    EvaluateWithId(QStringLiteral("window._tstscr.highlightCss(%1);").arg(literal), HighlightCssId);
}

void CChromeCommunicator::HideCssHighlight()
{
    EvaluateWithId(QStringLiteral("window._tstscr.hideCssHighlight();"), HideCssHighlightId);
}

// First step towards the highlight rule: the reply leads to OnFrameTree, which creates a style
// sheet, and the event for that sheet leads to AddHighlightRule.
void CChromeCommunicator::RequestFrameTree()
{
    Send(QStringLiteral("Page.getFrameTree"), QJsonValue(QJsonValue::Undefined), RequestFrameTreeId);
}

// value replaces the whole class attribute, so it has to hold the names that are to stay.
void CChromeCommunicator::SetClassAttribute(int nodeId, const QString &value)
{
    Send(QStringLiteral("DOM.setAttributeValue"),
         QJsonObject{{QStringLiteral("nodeId"), nodeId},
                     {QStringLiteral("name"), QStringLiteral("class")},
                     {QStringLiteral("value"), value}},
         SetAttributeValueId);
}

void CChromeCommunicator::ReloadPage()
{
    Send(QStringLiteral("Page.reload"), QJsonValue(QJsonValue::Undefined), ReloadPageId);
}

void CChromeCommunicator::OnConnected()
{
    if (!m_pSocket || sender() != m_pSocket)
        return;
    m_bOpen = true;
    emit sigConnected();
}

void CChromeCommunicator::OnSocketDisconnected(QWebSocket *socket)
{
    // During the handshake a failure is Connect's answer; afterwards the page is gone.
    if (socket != m_pSocket || !m_bOpen)
        return;
    // Released before the signal, so receivers see IsConnected as false and may destroy this
    // object or connect again.
    Disconnect();
    emit sigDisonnected();
}

void CChromeCommunicator::OnWSMessageRecv(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject message = document.object();
    const QJsonValue method = message.value(QStringLiteral("method"));
    if (method.isString()) {
        DispatchEvent(message);
        return;
    }
    if (!method.isUndefined())
        return;
    int id = 0;
    if (!IntOf(message.value(QStringLiteral("id")), id))
        return;
    const QJsonValue result = message.value(QStringLiteral("result"));
    switch (id) {
    case RequestDocumentId: {
        const QJsonArray children = result.toObject().value(QStringLiteral("root")).toObject().value(QStringLiteral("children")).toArray();
        for (const QJsonValue &child : children) {
            const QJsonObject node = child.toObject();
            // Node type 1 is an element, so a doctype before the root element is passed over and
            // the root element is reported.
            if (child.isObject() && IntOr(node.value(QStringLiteral("nodeType")), 0) == 1) {
                emit sigDomTreeRecieved(node);
                return;
            }
        }
        return;
    }
    case EvaluateId:
        return;
    case RequestFrameTreeId:
        if (result.isObject())
            OnFrameTree(result.toObject());
        return;
    case ReloadPageId:
        emit sigPageReloaded();
        return;
    default:
        // An error reply has no result, so receivers get an undefined value and have to test for
        // it.
        emit sigMessageRecv(result, id);
        return;
    }
}

void CChromeCommunicator::OnFrameTree(const QJsonObject &result)
{
    const QJsonValue tree = result.value(QStringLiteral("frameTree"));
    if (!tree.isObject())
        return;
    const QJsonValue frame = tree.toObject().value(QStringLiteral("frame"));
    if (!frame.isObject())
        return;
    const QJsonValue frameId = frame.toObject().value(QStringLiteral("id"));
    if (!frameId.isString())
        return;
    Send(QStringLiteral("CSS.createStyleSheet"),
         QJsonObject{{QStringLiteral("frameId"), frameId.toString()}},
         CreateStyleSheetId);
}

void CChromeCommunicator::AddHighlightRule(const QString &styleSheetId)
{
    if (styleSheetId.isEmpty())
        return;
    const QJsonObject location{{QStringLiteral("startLine"), 0},
                               {QStringLiteral("startColumn"), 0},
                               {QStringLiteral("endLine"), 0},
                               {QStringLiteral("endColumn"), 0}};
    Send(QStringLiteral("CSS.addRule"),
         QJsonObject{{QStringLiteral("styleSheetId"), styleSheetId},
                     {QStringLiteral("ruleText"), QString::fromLatin1(HighlightRule)},
                     {QStringLiteral("location"), location}},
         AddRuleId);
}

// An event of a known kind whose params are missing falls through to the last branch and goes out
// as a debugger event. DOM.documentUpdated and Inspector.detached need no params.
void CChromeCommunicator::DispatchEvent(const QJsonObject &event)
{
    const QString method = event.value(QStringLiteral("method")).toString();
    const QJsonValue paramsValue = event.value(QStringLiteral("params"));
    const bool hasParams = paramsValue.isObject();
    const QJsonObject params = paramsValue.toObject();
    if (hasParams && method == QLatin1String("DOM.childNodeInserted")) {
        const QJsonValue node = params.value(QStringLiteral("node"));
        if (node.isObject()) {
            emit sigDomTreeChildInserted(node.toObject(),
                                         IntOr(params.value(QStringLiteral("parentNodeId")), -1),
                                         IntOr(params.value(QStringLiteral("previousNodeId")), -1));
        }
    } else if (hasParams && method == QLatin1String("DOM.setChildNodes")) {
        emit sigDomChildNodesRecieved(params);
    } else if (hasParams && method == QLatin1String("DOM.childNodeRemoved")) {
        emit sigDomChildNodeRemoved(params);
    } else if (hasParams && method == QLatin1String("CSS.styleSheetAdded")) {
        const QJsonValue header = params.value(QStringLiteral("header"));
        if (!header.isObject())
            return;
        const QJsonObject headerObject = header.toObject();
        // Origin "inspector" marks a sheet made through the protocol, as OnFrameTree asks for; it
        // gets the highlight rule and is not passed on by sigStyleSheetAdded.
        if (headerObject.value(QStringLiteral("origin")).toString() == QLatin1String("inspector"))
            AddHighlightRule(headerObject.value(QStringLiteral("styleSheetId")).toString());
        else
            emit sigStyleSheetAdded(params);
    } else if (hasParams && method == QLatin1String("CSS.styleSheetRemoved")) {
        emit sigStyleSheetRemoved(params);
    } else if (hasParams && method == QLatin1String("DOM.attributeModified")) {
        emit sigAttributeModified(params);
    } else if (method == QLatin1String("DOM.documentUpdated")) {
        emit sigDocumentUpdated();
    } else if (method == QLatin1String("Inspector.detached")) {
        Disconnect();
        // A receiver may destroy us: nothing after this.
        emit sigDisonnected();
    } else {
        emit sigDebuggerEvent(event);
    }
}

} // namespace Glance
} // namespace TE
