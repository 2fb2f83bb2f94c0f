// The DevTools communicator against a peer of the test's own, for what a browser cannot
// be made to do: refuse its list, list odd targets, fail the handshake, send damaged or
// unexpected frames. The peer serves "/json" and the WebSocket on one 127.0.0.1 port, as
// a browser does.
#include "Glance/LiveView/ChromeCommunicator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include <functional>

using TE::Glance::CChromeCommunicator;

namespace {

// Gives any JSON value one comparable spelling. QJsonObject keeps its keys sorted, so the expected
// texts below list them alphabetically whatever order was sent: {"nodeType":1,"nodeId":3} comes
// out as {"nodeId":3,"nodeType":1}.
QString Compact(const QJsonValue &value)
{
    // Tested first, because JSON has no text for undefined and the array wrapping below would turn
    // it into null. The row for error reply 104 depends on telling the two apart.
    if (value.isUndefined())
        return QStringLiteral("undefined");
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // QJsonDocument holds an object or an array, not a bare scalar, so the value is wrapped and
    // the brackets are cut off again: 5 becomes [5] and then 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The browser's side: "/json" and the targets' sockets on one port.
class CPeer : public QObject
{
public:
    // m_sockets never listens itself. m_server accepts each connection, OnRequest looks at its
    // first bytes, and WebSocket upgrades are passed on to m_sockets, which is how both protocols
    // share one port.
    CPeer()
        : m_sockets(QStringLiteral("peer"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system choose a free port, so peers never compete for a fixed number.
        // Port() reports the choice, and the target list has to be built from it afterwards.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The sockets stay children of m_server and go with it. Passing this as the context
            // lets OnRequest later cut exactly these connections with disconnect(this).
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRequest(socket); });
        });
        connect(&m_sockets, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *socket = m_sockets.nextPendingConnection()) {
                // The server does not own the sockets it hands out.
                socket->setParent(this);
                // The newest socket replaces the previous one as the target of Send. Its path is
                // copied into m_path, so OpenedPath still answers after the socket is gone.
                m_client = socket;
                m_path = socket->requestUrl().path();
                connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) { frames << text; });
            }
        });
    }

    int Port() const { return m_server.serverPort(); }
    QString SocketUrl(const QString &path) const
    {
        return QStringLiteral("ws://127.0.0.1:%1%2").arg(Port()).arg(path);
    }
    // Without a client the text is dropped silently, so a test that depends on delivery has to
    // make sure of the connection first.
    void Send(const QString &text)
    {
        if (m_client)
            m_client->sendTextMessage(text);
    }
    QWebSocket *Client() const { return m_client; }
    // The path of the socket the communicator opened.
    QString OpenedPath() const { return m_path; }

    QByteArray list;
    // Compared with the running count of requests: with refuse at 2, requests 1 and 2 get a 503
    // and request 3 gets the list.
    int refuse = 0;   // list requests refused (503), as by a browser still starting
    int listRequests = 0;
    bool failHandshake = false;
    QStringList frames;

private:
    // Runs each time bytes arrive, so the head may still be incomplete. Peeking leaves the bytes
    // in the socket's buffer, both for the next call and for QWebSocketServer, which has to read
    // the handshake itself.
    void OnRequest(QTcpSocket *socket)
    {
        const QByteArray head = socket->peek(socket->bytesAvailable());
        if (!head.contains("\r\n\r\n"))
            return;
        // Header names and the upgrade token are case-insensitive in HTTP, hence the lower-casing
        // before the search.
        if (head.toLower().contains("upgrade: websocket")) {
            // Must come before the handover. Otherwise later WebSocket frames would still trigger
            // OnRequest, which would examine them as HTTP.
            socket->disconnect(this);
            if (failHandshake) {
                socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            // Finishes the handshake from the bytes still buffered and then raises newConnection
            // on m_sockets, where m_client and m_path are set.
            m_sockets.handleConnection(socket);
            return;
        }
        // Takes the request out of the buffer once it is complete. Upgrades do not get this far,
        // so listRequests counts list requests alone.
        socket->readAll();
        ++listRequests;
        if (listRequests <= refuse) {
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // The length is the byte count of the QByteArray, not a count of characters, so a page URL
        // with encoded or multi-byte content is still framed correctly.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(list.size()) + "\r\nConnection: close\r\n\r\n" + list);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QWebSocketServer m_sockets;
    // A QPointer turns null when the socket is deleted, so Send and Client() never meet a dangling
    // pointer.
    QPointer<QWebSocket> m_client;
    QString m_path;
};

// Every signal of a communicator as "name:arguments", in order.
class CRecorder : public QObject
{
public:
    // The recorder is the context of each connection, so destroying it ends the recording while
    // the communicator lives on. Signals raised before it was created are not in seen, and the
    // tests use that to leave sigConnected in or out.
    explicit CRecorder(CChromeCommunicator *c)
    {
        using C = CChromeCommunicator;
        connect(c, &C::sigDomTreeRecieved, this, [this](const QJsonObject &o) { Add("sigDomTreeRecieved", Compact(o)); });
        connect(c, &C::sigDomChildNodesRecieved, this, [this](const QJsonObject &o) { Add("sigDomChildNodesRecieved", Compact(o)); });
        connect(c, &C::sigDomChildNodeRemoved, this, [this](const QJsonObject &o) { Add("sigDomChildNodeRemoved", Compact(o)); });
        connect(c, &C::sigDomTreeChildInserted, this, [this](const QJsonObject &o, int parent, int previous) {
            Add("sigDomTreeChildInserted", Compact(o) + QStringLiteral(",%1,%2").arg(parent).arg(previous));
        });
        connect(c, &C::sigConnected, this, [this] { Add("sigConnected", QString()); });
        connect(c, &C::sigDisonnected, this, [this] { Add("sigDisonnected", QString()); });
        connect(c, &C::sigStyleSheetAdded, this, [this](const QJsonObject &o) { Add("sigStyleSheetAdded", Compact(o)); });
        connect(c, &C::sigStyleSheetRemoved, this, [this](const QJsonObject &o) { Add("sigStyleSheetRemoved", Compact(o)); });
        connect(c, &C::sigAttributeModified, this, [this](const QJsonObject &o) { Add("sigAttributeModified", Compact(o)); });
        connect(c, &C::sigDocumentUpdated, this, [this] { Add("sigDocumentUpdated", QString()); });
        connect(c, &C::sigDebuggerEvent, this, [this](const QJsonObject &o) { Add("sigDebuggerEvent", Compact(o)); });
        // Replies with the marker id are counted apart, so the marker a test sends to find the end
        // of its row does not show up among the signals it compares.
        connect(c, &C::sigMessageRecv, this, [this](const QJsonValue &v, int id) {
            if (id == kMarkerId)
                ++markers;
            else
                Add("sigMessageRecv", Compact(v) + QLatin1Char(',') + QString::number(id));
        });
        connect(c, &C::sigPageReloaded, this, [this] { Add("sigPageReloaded", QString()); });
    }

    // Has to differ from the ids the communicator uses for its own requests and from the ids in
    // the test rows, otherwise a real reply would be taken for the marker.
    static constexpr int kMarkerId = 9999;
    QStringList seen;
    int markers = 0;

private:
    void Add(const char *name, const QString &arguments)
    {
        seen << QString::fromLatin1(name) + QLatin1Char(':') + arguments;
    }
};

// Builds the list of a browser with one tab. The socket address carries the peer's own port, so
// the peer must already be listening when this is called.
QByteArray TargetList(const CPeer &peer, const QString &page)
{
    const QJsonArray targets{QJsonObject{{QStringLiteral("type"), QStringLiteral("page")},
                                         {QStringLiteral("url"), QUrl::fromLocalFile(page).toString()},
                                         {QStringLiteral("webSocketDebuggerUrl"), peer.SocketUrl(QStringLiteral("/devtools/page/1"))}}};
    return QJsonDocument(targets).toJson(QJsonDocument::Compact);
}

// The method, params and id of every frame the peer got, one JSON text each.
QStringList FrameSummaries(const QStringList &frames)
{
    // A frame {"id":4,"method":"DOM.enable"} becomes "DOM.enable#4", and params follow after a
    // space when there are any. Text that does not parse gives "#0", which matches no expected
    // frame.
    QStringList out;
    for (const QString &frame : frames) {
        const QJsonObject object = QJsonDocument::fromJson(frame.toUtf8()).object();
        QString line = object.value(QStringLiteral("method")).toString() + QLatin1Char('#')
                       + QString::number(object.value(QStringLiteral("id")).toInt());
        if (object.contains(QStringLiteral("params")))
            line += QLatin1Char(' ') + Compact(object.value(QStringLiteral("params")));
        out << line;
    }
    return out;
}

} // namespace

// Tests of connecting and of disconnecting build their own peer and communicator, since they need
// a fresh state. The routing, damagedFrames and requests tests share m_peer, m_comm and m_recorder
// through Reconnect, so each of them clears what it compares before it sends anything.
class tst_ChromeCommunicator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listRefusedTwice();
    void targets_data();
    void targets();
    void failedHandshake();
    void routing_data();
    void routing();
    void damagedFrames_data();
    void damagedFrames();
    void requests();
    void connectionEnds_data();
    void connectionEnds();

private:
    // One connection shared by the routing rows.
    bool Reconnect();

    QTemporaryDir m_dir;
    QString m_page;
    // Declared in this order so that destruction runs backwards: the recorder first, then the
    // communicator, then the peer it is connected to.
    std::unique_ptr<CPeer> m_peer;
    std::unique_ptr<CChromeCommunicator> m_comm;
    std::unique_ptr<CRecorder> m_recorder;
};

void tst_ChromeCommunicator::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The temporary folder may itself be reached through a link. Taking the canonical path gives
    // the page one spelling in the list and in the calls to Connect.
    m_page = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/site/index.html");
    QVERIFY(QDir().mkpath(QFileInfo(m_page).path()));
    QFile file(m_page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<p>x</p>\n");
}

void tst_ChromeCommunicator::cleanupTestCase()
{
    // The recorder goes first so that signals raised while the connection is torn down reach no
    // one.
    m_recorder.reset();
    m_comm.reset();
    m_peer.reset();
}

// Keeps the present connection while both ends still hold it, otherwise builds all three objects
// anew. If Connect fails, m_comm stays unconnected, so the next call starts over instead of
// reusing it.
bool tst_ChromeCommunicator::Reconnect()
{
    if (m_comm && m_comm->IsConnected() && m_peer->Client())
        return true;
    m_recorder.reset();
    m_comm.reset();
    m_peer = std::make_unique<CPeer>();
    m_peer->list = TargetList(*m_peer, m_page);
    m_comm = std::make_unique<CChromeCommunicator>();
    m_comm->SetDebugPort(m_peer->Port());
    if (!m_comm->Connect(m_page))
        return false;
    // Created after Connect, so sigConnected is not recorded on the shared connection.
    m_recorder = std::make_unique<CRecorder>(m_comm.get());
    // The communicator sends four enable frames on connecting. Waiting for them here keeps a late
    // one from landing in frames after a test has cleared it.
    return QTest::qWaitFor([this] { return m_peer->frames.size() >= 4; }, 5000);
}

void tst_ChromeCommunicator::listRefusedTwice()
{
    CPeer peer;
    peer.list = TargetList(peer, m_page);
    // Two refusals make the third request the first to succeed, which shows that Connect retries a
    // list it cannot get.
    peer.refuse = 2;
    CChromeCommunicator comm;
    comm.SetDebugPort(peer.Port());
    // Attached before Connect, unlike in Reconnect, because here sigConnected is part of what is
    // checked: it comes once and the refused attempts raise nothing.
    CRecorder recorder(&comm);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(comm.Connect(m_page));
    QCOMPARE(peer.listRequests, 3);
    // A second between attempts, and one after the enable frames.
    QVERIFY2(timer.elapsed() >= 3900, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(comm.IsConnected());
    QCOMPARE(recorder.seen, QStringList{QStringLiteral("sigConnected:")});
    // The frames reach the peer through the event loop, hence the retrying comparison. The ids are
    // fixed per command and do not follow the order of sending: DOM.enable goes first with id 4.
    QTRY_COMPARE(FrameSummaries(peer.frames),
                 (QStringList{QStringLiteral("DOM.enable#4"), QStringLiteral("CSS.enable#1"), QStringLiteral("Runtime.enable#2"),
                              QStringLiteral("Debugger.enable#3")}));
}

// Each row gives a list, the page asked for and the path that must be opened. The port is not
// known until the row's peer listens, so the lists carry placeholders.
void tst_ChromeCommunicator::targets_data()
{
    QTest::addColumn<QString>("list");   // PORT and FILE stand for the peer's port and the page's URL
    QTest::addColumn<QString>("page");   // relative to the test folder
    QTest::addColumn<QString>("opened"); // the socket path opened, empty for none

    // Of the seven entries the last alone fits. The others each miss in one respect: not an
    // object, no socket address, another page, another host, another port, another scheme. A wrong
    // choice shows in OpenedPath, or as a failed connection.
    const QString others = QStringLiteral(
        R"(["a string",)"
        R"({"url":"FILE"},)"
        R"({"url":"http://example.test/","webSocketDebuggerUrl":"ws://127.0.0.1:PORT/other"},)"
        R"({"url":"FILE","webSocketDebuggerUrl":"ws://10.0.0.1:PORT/host"},)"
        R"({"url":"FILE","webSocketDebuggerUrl":"ws://127.0.0.1:1/port"},)"
        R"({"url":"FILE","webSocketDebuggerUrl":"wss://127.0.0.1:PORT/scheme"},)"
        R"({"url":"FILE","webSocketDebuggerUrl":"ws://127.0.0.1:PORT/right"}])");
    QTest::newRow("only the page's file on the list's socket") << others << "site/index.html" << "/right";
    // The list names the file under site while the caller asks for it under link, so the two must
    // be recognised as the same file and not compared as text.
    QTest::newRow("the page through a link") << others << "link/index.html" << "/right";
    QTest::newRow("case differs") << others << "site/INDEX.html" << "";
    QTest::newRow("another page only")
        << R"([{"url":"http://example.test/","webSocketDebuggerUrl":"ws://127.0.0.1:PORT/other"}])" << "site/index.html" << "";
    // The object inside would match if it stood in an array, so this row checks that the outer
    // shape is required.
    QTest::newRow("not an array") << R"({"url":"FILE","webSocketDebuggerUrl":"ws://127.0.0.1:PORT/x"})"
                                  << "site/index.html" << "";
    QTest::newRow("not JSON") << "<html>no list here</html>" << "site/index.html" << "";
}

void tst_ChromeCommunicator::targets()
{
    QFETCH(QString, list);
    QFETCH(QString, page);
    QFETCH(QString, opened);
    const QString root = QFileInfo(m_dir.path()).canonicalFilePath();
    // Made anew for each row. From the second row on the link exists and the call fails without
    // effect, which is why its result is not looked at.
    QFile::link(root + QStringLiteral("/site"), root + QStringLiteral("/link"));
    CPeer peer;
    // PORT is replaced first. The other way round, a temporary path that happened to contain PORT
    // would be altered along with the placeholder.
    peer.list = QString(list)
                    .replace(QStringLiteral("PORT"), QString::number(peer.Port()))
                    .replace(QStringLiteral("FILE"), QUrl::fromLocalFile(m_page).toString())
                    .toUtf8();
    CChromeCommunicator comm;
    comm.SetDebugPort(peer.Port());
    // An empty opened path means that Connect must report failure, so one column gives the
    // expected result, the path and the connection state.
    QCOMPARE(comm.Connect(root + QLatin1Char('/') + page), !opened.isEmpty());
    QCOMPARE(peer.OpenedPath(), opened);
    QCOMPARE(comm.IsConnected(), !opened.isEmpty());
    // A list that is there but matches nothing is read once.
    QCOMPARE(peer.listRequests, 1);
}

void tst_ChromeCommunicator::failedHandshake()
{
    CPeer peer;
    peer.list = TargetList(peer, m_page);
    // The list is served normally and the upgrade is answered with 403, so the failure comes after
    // a target has already been chosen.
    peer.failHandshake = true;
    CChromeCommunicator comm;
    comm.SetDebugPort(peer.Port());
    CRecorder recorder(&comm);
    QVERIFY(!comm.Connect(m_page));
    QVERIFY(!comm.IsConnected());
    // A connection that never came about raises neither sigConnected nor sigDisonnected.
    QCOMPARE(recorder.seen, QStringList());
    // Requests without a connection go nowhere and break nothing.
    comm.RequestDocument();
    comm.SendMessage(QStringLiteral("{}"));
}

// Each row is one frame from the browser, the signals it must raise and the frames the
// communicator must send back. Expected texts are in the key order of Compact, not in that of the
// received frame.
void tst_ChromeCommunicator::routing_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QStringList>("seen");     // signals raised
    QTest::addColumn<QStringList>("answered"); // frames sent back to the peer

    // Id 101 belongs to RequestDocument. The first child has node type 10, the doctype, and is
    // passed over; the child of type 1 is the element that the signal carries.
    QTest::newRow("reply 101: the element child, not the doctype")
        << R"({"id":101,"result":{"root":{"nodeId":1,"children":[{"nodeType":10,"nodeName":"html"},{"nodeType":1,"nodeName":"HTML","nodeId":3}]}}})"
        << QStringList{R"(sigDomTreeRecieved:{"nodeId":3,"nodeName":"HTML","nodeType":1})"} << QStringList();
    QTest::newRow("reply 101 without an element child")
        << R"({"id":101,"result":{"root":{"children":[{"nodeType":10}]}}})" << QStringList() << QStringList();
    // Id 107 belongs to Evaluate, whose reply is swallowed. A caller that wants a value sends its
    // own frame with another id, as in the row for 7001.
    QTest::newRow("reply 107") << R"({"id":107,"result":{"result":{"type":"undefined"}}})" << QStringList() << QStringList();
    // Id 114 belongs to ReloadPage, and its reply raises sigPageReloaded even when it reports an
    // error.
    QTest::newRow("error reply 114") << R"({"id":114,"error":{"code":-32000,"message":"x"}})"
                                     << QStringList{"sigPageReloaded:"} << QStringList();
    // An error reply has no result member, so the signal carries an undefined value and the id is
    // what the receiver can go by.
    QTest::newRow("error reply 104") << R"({"id":104,"error":{"code":-32000,"message":"x"}})"
                                     << QStringList{"sigMessageRecv:undefined,104"} << QStringList();
    QTest::newRow("reply of a caller's own id") << R"({"id":7001,"result":{"result":{"value":"T"}}})"
                                                << QStringList{R"(sigMessageRecv:{"result":{"value":"T"}},7001)"} << QStringList();
    // First step of a chain: the reply to RequestFrameTree names the main frame, F1, and a style
    // sheet is created in it under id 111.
    QTest::newRow("reply 110: a style sheet for the main frame")
        << R"({"id":110,"result":{"frameTree":{"frame":{"id":"F1"}}}})" << QStringList()
        << QStringList{R"(CSS.createStyleSheet#111 {"frameId":"F1"})"};
    // Second step: the browser announces the created sheet with the origin inspector, and that
    // event, not the reply to 111, leads to the highlight rule being added under id 112.
    QTest::newRow("inspector style sheet: the highlight rule, no signal")
        << R"({"method":"CSS.styleSheetAdded","params":{"header":{"origin":"inspector","styleSheetId":"S9"}}})" << QStringList()
        << QStringList{R"(CSS.addRule#112 {"location":{"endColumn":0,"endLine":0,"startColumn":0,"startLine":0},)"
                       R"("ruleText":".telvhl { border: 2px solid #3875d7;}","styleSheetId":"S9"})"};
    QTest::newRow("other style sheets: the whole params")
        << R"({"method":"CSS.styleSheetAdded","params":{"header":{"origin":"regular","styleSheetId":"S1"},"x":1}})"
        << QStringList{R"(sigStyleSheetAdded:{"header":{"origin":"regular","styleSheetId":"S1"},"x":1})"} << QStringList();
    // The text "x" cannot be used as a node id, so -1 is passed on while the insertion itself is
    // still reported.
    QTest::newRow("child inserted, previous id not a number")
        << R"({"method":"DOM.childNodeInserted","params":{"node":{"nodeId":8},"parentNodeId":5,"previousNodeId":"x"}})"
        << QStringList{R"(sigDomTreeChildInserted:{"nodeId":8},5,-1)"} << QStringList();
    QTest::newRow("child nodes set") << R"({"method":"DOM.setChildNodes","params":{"parentId":2,"nodes":[]}})"
                                     << QStringList{R"(sigDomChildNodesRecieved:{"nodes":[],"parentId":2})"} << QStringList();
    // The method is known but its params are no object, so the frame takes the general route and
    // arrives whole in sigDebuggerEvent.
    QTest::newRow("child nodes set with array params")
        << R"({"method":"DOM.setChildNodes","params":[1]})"
        << QStringList{R"(sigDebuggerEvent:{"method":"DOM.setChildNodes","params":[1]})"} << QStringList();
    QTest::newRow("child removed") << R"({"method":"DOM.childNodeRemoved","params":{"nodeId":4}})"
                                   << QStringList{R"(sigDomChildNodeRemoved:{"nodeId":4})"} << QStringList();
    QTest::newRow("style sheet removed") << R"({"method":"CSS.styleSheetRemoved","params":{"styleSheetId":"S1"}})"
                                         << QStringList{R"(sigStyleSheetRemoved:{"styleSheetId":"S1"})"} << QStringList();
    QTest::newRow("attribute modified") << R"({"method":"DOM.attributeModified","params":{"nodeId":4,"name":"class"}})"
                                        << QStringList{R"(sigAttributeModified:{"name":"class","nodeId":4})"} << QStringList();
    QTest::newRow("document updated") << R"({"method":"DOM.documentUpdated","params":{}})"
                                      << QStringList{"sigDocumentUpdated:"} << QStringList();
    // A method without a signal of its own is passed on as the complete message, with the method
    // name, so the receiver can tell events apart.
    QTest::newRow("debugger event") << R"({"method":"Debugger.paused","params":{"reason":"other"}})"
                                    << QStringList{R"(sigDebuggerEvent:{"method":"Debugger.paused","params":{"reason":"other"}})"}
                                    << QStringList();
}

void tst_ChromeCommunicator::routing()
{
    QFETCH(QString, received);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, answered);
    QVERIFY(Reconnect());
    m_recorder->seen.clear();
    m_recorder->markers = 0;
    m_peer->frames.clear();
    m_peer->Send(received);
    // Frames keep their order: once the marker's reply is routed, the row's is too.
    m_peer->Send(QStringLiteral(R"({"id":%1,"result":{}})").arg(CRecorder::kMarkerId));
    QTRY_COMPARE(m_recorder->markers, 1);
    QCOMPARE(m_recorder->seen, seen);
    // A reply frame takes another trip through the event loop, so an expected one is waited for
    // first.
    if (!answered.isEmpty())
        QTRY_COMPARE(FrameSummaries(m_peer->frames), answered);
    // Gives an unexpected extra frame time to arrive. Without the pause, a row that expects no
    // answer would pass before a wrong one could get here.
    QTest::qWait(50);
    QCOMPARE(FrameSummaries(m_peer->frames), answered);
}

// Each of these must raise no signal and cause no answer. Many carry 114 because that id raises
// sigPageReloaded as soon as it is accepted, so a lenient reading would show.
void tst_ChromeCommunicator::damagedFrames_data()
{
    QTest::addColumn<QString>("received");
    QTest::newRow("not JSON") << "{\"id\":101,";
    QTest::newRow("an array") << R"([{"id":114}])";
    QTest::newRow("a string id") << R"({"id":"114","result":{}})";
    // Cut to an integer this would be 114, so the id must be whole to count.
    QTest::newRow("a fractional id") << R"({"id":114.5,"result":{}})";
    QTest::newRow("no id") << R"({"result":{}})";
    QTest::newRow("a method that is no string") << R"({"method":7,"id":114})";
    // Nested more deeply than Qt's JSON parser accepts, so parsing ends with an error instead of
    // recursing further.
    QTest::newRow("10 000 nested arrays") << QString(10000, QLatin1Char('[')) + QString(10000, QLatin1Char(']'));
    // The bad bytes become replacement characters in fromUtf8, and the lone surrogate after the
    // closing brace leaves text behind the object, which makes the whole invalid JSON.
    QTest::newRow("invalid UTF-8") << QString::fromUtf8("{\"id\":114,\"x\":\"\xff\xfe\xc0\"}") + QChar(0xD800);
    // From here on the JSON is valid and the method or id is known, but a nested value has the
    // wrong type where an object is needed.
    QTest::newRow("style sheet without header") << R"({"method":"CSS.styleSheetAdded","params":{"header":3}})";
    QTest::newRow("child inserted without node") << R"({"method":"DOM.childNodeInserted","params":{"node":[1]}})";
    QTest::newRow("frame tree without frame") << R"({"id":110,"result":{"frameTree":{"frame":"F"}}})";
}

void tst_ChromeCommunicator::damagedFrames()
{
    QFETCH(QString, received);
    QVERIFY(Reconnect());
    m_recorder->seen.clear();
    m_recorder->markers = 0;
    m_peer->frames.clear();
    m_peer->Send(received);
    // The same text handed straight to the slot, as it is, whatever the socket made of it.
    m_comm->OnWSMessageRecv(received);
    m_peer->Send(QStringLiteral(R"({"id":%1,"result":{}})").arg(CRecorder::kMarkerId));
    QTRY_COMPARE(m_recorder->markers, 1);
    QCOMPARE(m_recorder->seen, QStringList());
    // Damaged input must not cost the connection: the marker sent afterwards still came through,
    // and the communicator still reports itself connected.
    QVERIFY(m_comm->IsConnected());
    QTest::qWait(50);
    QCOMPARE(m_peer->frames, QStringList());
}

void tst_ChromeCommunicator::requests()
{
    QVERIFY(Reconnect());
    // Quotes, a backslash and a line break are what JSON has to escape, so text that was merely
    // pasted into a frame would arrive broken or changed.
    const QString html = QStringLiteral("<p class=\"a\">x\\y \"q\"</p>\n");
    struct SRequest
    {
        const char *name;
        std::function<void(CChromeCommunicator &)> send;
        QString method;
        QString params;   // empty: no params
        int id;
    };
    // Raw strings serve where the params are plain; Compact builds the expected text where
    // escaping matters. The lambda that uses html captures it by reference, which holds because
    // html outlives the rows.
    const std::vector<SRequest> rows{
        {"document", [](CChromeCommunicator &c) { c.RequestDocument(); }, "DOM.getDocument", R"({"depth":-1})", 101},
        {"child nodes", [](CChromeCommunicator &c) { c.RequestChildNodes(12); }, "DOM.requestChildNodes",
         R"({"depth":-1,"nodeId":12})", 102},
        {"outer HTML, unchanged", [&html](CChromeCommunicator &c) { c.SetOuterHTML(7, html); }, "DOM.setOuterHTML",
         Compact(QJsonObject{{"nodeId", 7}, {"outerHTML", html}}), 103},
        {"style sheet text", [](CChromeCommunicator &c) { c.SetStyleSheetText("S1", "a { b: \"c\\d\" }"); },
         "CSS.setStyleSheetText", Compact(QJsonObject{{"styleSheetId", "S1"}, {"text", "a { b: \"c\\d\" }"}}), 104},
        {"focus", [](CChromeCommunicator &c) { c.FocusNode(5); }, "DOM.focus", R"({"nodeId":5})", 105},
        {"evaluate", [](CChromeCommunicator &c) { c.Evaluate("a(\"b\")"); }, "Runtime.evaluate",
         Compact(QJsonObject{{"expression", "a(\"b\")"}}), 107},
        {"highlight, selector as a string", [](CChromeCommunicator &c) { c.HighlightCss("a[title=\"x\"]"); }, "Runtime.evaluate",
         Compact(QJsonObject{{"expression", R"(window._tstscr.highlightCss("a[title=\"x\"]");)"}}), 108},
        {"hide highlight", [](CChromeCommunicator &c) { c.HideCssHighlight(); }, "Runtime.evaluate",
         Compact(QJsonObject{{"expression", "window._tstscr.hideCssHighlight();"}}), 109},
        {"frame tree", [](CChromeCommunicator &c) { c.RequestFrameTree(); }, "Page.getFrameTree", QString(), 110},
        {"class attribute", [](CChromeCommunicator &c) { c.SetClassAttribute(9, "telvhl \"x\""); }, "DOM.setAttributeValue",
         Compact(QJsonObject{{"name", "class"}, {"nodeId", 9}, {"value", "telvhl \"x\""}}), 113},
        {"reload", [](CChromeCommunicator &c) { c.ReloadPage(); }, "Page.reload", QString(), 114},
    };
    for (const SRequest &row : rows) {
        // Cleared for each row, so a size of 1 means that this request alone sent exactly one
        // frame.
        m_peer->frames.clear();
        row.send(*m_comm);
        QTRY_COMPARE(m_peer->frames.size(), 1);
        QJsonParseError error{};
        const QJsonDocument frame = QJsonDocument::fromJson(m_peer->frames.first().toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, row.name);
        const QJsonObject object = frame.object();
        QVERIFY2(object.value("method").toString() == row.method, row.name);
        QVERIFY2(object.value("id").toInt() == row.id, row.name);
        // True when exactly one side holds: params present with text expected, or params absent
        // with none expected. An empty params object would therefore fail the rows for the frame
        // tree and the reload.
        QVERIFY2(object.contains("params") != row.params.isEmpty(), row.name);
        if (!row.params.isEmpty())
            QVERIFY2(Compact(object.value("params")) == row.params, qPrintable(QString::fromLatin1(row.name) + QLatin1Char(' ')
                                                                               + Compact(object.value("params"))));
    }
    // The selector arrives unchanged as the call's string argument.
    m_peer->frames.clear();
    // U+2028 may stand unescaped in JSON, but older JavaScript treats it as a line end inside a
    // string literal.
    m_comm->HighlightCss(QStringLiteral("a[title=\"x\"] \\ \u2028"));
    QTRY_COMPARE(m_peer->frames.size(), 1);
    const QString expression = QJsonDocument::fromJson(m_peer->frames.first().toUtf8())
                                   .object().value("params").toObject().value("expression").toString();
    const QString prefix = QStringLiteral("window._tstscr.highlightCss(");
    QVERIFY(expression.startsWith(prefix) && expression.endsWith(QStringLiteral(");")));
    // Cuts away the 28 characters of the prefix and the closing ");". From highlightCss("a"); with
    // 33 characters in all, 33 - 28 - 2 = 3 remain: the letter with its quotes.
    const QString literal = expression.mid(prefix.size(), expression.size() - prefix.size() - 2);
    // The literal is read back as JSON inside an array, since a bare string is no document for the
    // parser. Equality shows that the escaping can be undone without loss.
    QCOMPARE(QJsonDocument::fromJson(("[" + literal + "]").toUtf8()).array().at(0).toString(),
             QStringLiteral("a[title=\"x\"] \\ \u2028"));
}

void tst_ChromeCommunicator::connectionEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("disconnected");
    QTest::newRow("Inspector.detached") << "detached" << 1;
    QTest::newRow("the peer closes the socket") << "close" << 1;
    // The detach event already ends the connection, so the closing socket that follows must not be
    // reported a second time.
    QTest::newRow("detached, then the peer closes") << "both" << 1;
    // The caller knows that it disconnected, so no signal is due.
    QTest::newRow("our own Disconnect") << "own" << 0;
}

void tst_ChromeCommunicator::connectionEnds()
{
    QFETCH(QString, how);
    QFETCH(int, disconnected);
    CPeer peer;
    peer.list = TargetList(peer, m_page);
    CChromeCommunicator comm;
    comm.SetDebugPort(peer.Port());
    QVERIFY(comm.Connect(m_page));
    CRecorder recorder(&comm);
    // Connect returning says nothing about the peer's side, which must have taken the socket
    // before it can send or close.
    QTRY_VERIFY(peer.Client());
    QWebSocket *client = peer.Client();
    // For "both", the frame is queued ahead of the close, and no event loop runs in between, so
    // the communicator meets the two in this order.
    if (how == QLatin1String("detached") || how == QLatin1String("both"))
        peer.Send(QStringLiteral(R"({"method":"Inspector.detached","params":{"reason":"target_closed"}})"));
    if (how == QLatin1String("close") || how == QLatin1String("both"))
        client->close();
    if (how == QLatin1String("own"))
        comm.Disconnect();
    QTRY_VERIFY(!comm.IsConnected());
    // The peer's socket may be deleted or just closed by now; either counts as the end.
    QTRY_VERIFY(!peer.Client() || peer.Client()->state() != QAbstractSocket::ConnectedState);
    // Leaves time for a second sigDisonnected to show up before the signals are counted.
    QTest::qWait(300);
    QCOMPARE(recorder.seen.count(QStringLiteral("sigDisonnected:")), disconnected);
    // With the count above, this shows that the end of the connection raised no other signal.
    QCOMPARE(recorder.seen.size(), disconnected);
    // Nothing is sent any more.
    peer.frames.clear();
    comm.RequestDocument();
    QTest::qWait(100);
    QCOMPARE(peer.frames, QStringList());
}

// Runs on QCoreApplication, so no display is needed. The moc file is included because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(tst_ChromeCommunicator)
#include "tst_chromecommunicator.moc"
