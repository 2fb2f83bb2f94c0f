// JavaScript and Node.js debugging: the shared records, the debugger's protocol against a
// DevTools peer of the test's own (pauses, replies, breakpoints, variables), the debug
// handlers and their preferences, and a real node started by the Node.js handler.
#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"
#include "Components/TEPreferences/ASManager.h"
#include "Glance/Debugger/JSDebugHandler.h"
#include "Glance/Debugger/JSDebugger.h"
#include "Glance/Debugger/NodeJSDebugHandler.h"
#include "Glance/LiveView/ChromeCommunicator.h"
#include "Glance/LiveView/LiveViewManager.h"
#include "Glance/tests/DevToolsPeer.h"
#include "Interface/IDocument.h"
#include "Interface/IOutputBar.h"
#include "Lib/MessageBox.h"
#include "Outside/Stepper/StepperComponent.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

using TE::Glance::CChromeCommunicator;
using TE::Glance::CJSDebugger;
using TE::Glance::CJSDebugHandler;
using TE::Glance::CNodeJSDebugHandler;
using namespace TE::Stepper;

namespace {

// The debugger component, counting the pauses it is shown.
class CCountingStepper : public CStepperComponent
{
public:
    // Records the number of frames before handing the state on, so the count is the one the
    // component was given. framesWhenShown starts at -1 to tell "not shown yet" from a pause
    // without frames.
    void ShowState(CDebugState *state) override
    {
        ++shown;
        framesWhenShown = int(state->frames.size());
        CStepperComponent::ShowState(state);
    }
    int shown = 0;
    int framesWhenShown = -1;
};

// Gathers both kinds of output in one list, in order of arrival, and drops the integer argument.
// Tests join the lines before searching, since program output may be cut at any point.
class COutputRecorder : public TE::SDK::IOutputBar
{
public:
    void AddTimedString(QString text, int) override { lines << text; }
    void PostString(std::wstring text, int) override { lines << QString::fromStdWString(text); }
    TE::SDK::IBar *GetBar() override { return nullptr; }
    QStringList lines;
};

class CFrame : public CTestFrame
{
public:
    TE::SDK::IOutputBar *GetOutputBar() override { return &output; }
    COutputRecorder output;
};

// A document window showing a file: what the handlers read of the active view.
class CDocument : public TE::SDK::IDocument
{
public:
    // The handlers take the file to debug from the title, so tests choose a script or page by
    // assigning a path to this field.
    std::wstring GetTitle() override { return title; }
    std::wstring title;
};

// Holds its document by value, so the pointer from GetDocument() is good for as long as the view
// is. Tests make views as locals and set App()->activeView, which has to be changed or cleared
// before the pointer is used after the view's end.
class CView : public TE::SDK::IView
{
public:
    TE::SDK::IDocument *GetDocument() override { return &document; }
    void ActivateFrame() override {}
    void Close() override {}
    TE::SDK::IChildFrame *GetChildFrame() override { return nullptr; }
    void Destroy() override {}
    CDocument document;
};

class CApp : public CTestApp
{
public:
    using CTestApp::CTestApp;
    // The base application's active view is replaced by a plain pointer, null until a test sets
    // it. The view is not owned here.
    TE::SDK::IView *GetActiveView() override { return activeView; }
    TE::SDK::IView *activeView = nullptr;
    // Drops the application's shared pointers to its components, so a stepper left from one test
    // cannot receive the pauses of the next.
    void ClearComponents() { Components().clear(); }
};

// The cast is valid because main() creates a CApp as the application object before any test runs.
CApp *App()
{
    return static_cast<CApp *>(qApp);
}

// One entry of a DevTools scope chain. The objectId is what the debugger sends back in
// Runtime.getProperties, so the tests give each scope an id they can recognise in the requests.
QJsonObject Scope(const QString &type, const QString &objectId)
{
    return {{QStringLiteral("type"), type},
            {QStringLiteral("object"), QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                                                   {QStringLiteral("objectId"), objectId}}}};
}

QJsonObject CallFrame(const QString &id, const QString &function, const QString &scriptId, int line,
                      const QJsonArray &chain)
{
    return {{QStringLiteral("callFrameId"), id},
            {QStringLiteral("functionName"), function},
            {QStringLiteral("url"), QString()},
            {QStringLiteral("location"), QJsonObject{{QStringLiteral("scriptId"), scriptId},
                                                     {QStringLiteral("lineNumber"), line},
                                                     {QStringLiteral("columnNumber"), 0}}},
            {QStringLiteral("scopeChain"), chain}};
}

// An event carries a method and no id, a reply an id and no method. The debugger has to tell the
// two apart on one connection.
QJsonObject Event(const QString &method, const QJsonObject &params)
{
    return {{QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
}

QJsonObject Member(const QString &name, const QJsonObject &value)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}};
}

// The result is nested twice: the outer object is the envelope of a protocol reply, the inner
// array the property list that Runtime.getProperties returns.
QJsonObject Reply(int id, const QJsonArray &members)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("result"), QJsonObject{{QStringLiteral("result"), members}}}};
}

// Names and values of a tree's top level, "name=value" each.
QStringList TopLevel(const CVariableTree &tree)
{
    // A scope node has no value of its own and therefore reads "Local=", with nothing after the
    // equals sign.
    QStringList out;
    for (const CVariableTree::SNode *node : tree.TopLevel())
        out << QString::fromStdWString(node->item.name) + QLatin1Char('=') + QString::fromStdWString(node->item.value);
    return out;
}

// Lists one level below the given node in the same "name=value" form; deeper levels are not
// followed.
QStringList Children(const CVariableTree::SNode *parent)
{
    QStringList out;
    for (const CVariableTree::SNode *node : CVariableTree::Children(parent))
        out << QString::fromStdWString(node->item.name) + QLatin1Char('=') + QString::fromStdWString(node->item.value);
    return out;
}

// Port 0 lets the system choose. The listener closes when the function returns, so the port is
// free for the program under test to bind. A result of 0 means that listening failed.
int FreePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// Serves the test's pages over HTTP/1.0 on 127.0.0.1.
class CPageServer : public QObject
{
public:
    CPageServer()
    {
        // The system picks the port here too, and Url() puts it into the addresses, so no fixed
        // port has to be free on the machine.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes all waiting connections in one go. Each socket deletes itself later, once it
            // has disconnected, since its own signal is still running at that moment.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRequest(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }
    QMap<QString, QByteArray> pages;

private:
    void OnRequest(QTcpSocket *socket)
    {
        // Peeking leaves the bytes in the socket, so a request that arrives in pieces is seen
        // whole at a later readyRead. The data is consumed once the blank line that ends the
        // header is there.
        const QByteArray head = socket->peek(socket->bytesAvailable());
        if (!head.contains("\r\n\r\n"))
            return;
        socket->readAll();
        // The second word of the request line is the path: "GET /page.html HTTP/1.1" gives
        // "/page.html". A malformed line gives an empty string, which is answered with 404 like
        // any unlisted path.
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        const bool found = pages.contains(path);
        const QByteArray body = found ? pages.value(path) : QByteArray("missing");
        socket->write((found ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n")
                      + QByteArray("Content-Type: text/html\r\nContent-Length: ") + QByteArray::number(body.size())
                      + "\r\n\r\n" + body);
        // Closes after the pending bytes are written; in HTTP/1.0 one connection serves one
        // request.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

// Comparing the written length with the size catches a short write as well as a failed one.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A connection accepted within half a second shows that somebody still listens. The test of
// stopping node uses it to see that the port was given up.
bool PortInUse(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(500);
}

} // namespace

// The protocol tests run against a scripted peer through Connect(), Take() and WaitForFrames();
// node(), nodeErrors() and chromium() work with real processes or ports. init() builds the
// surroundings anew for each test and cleanup() takes them down, but m_dir is shared, so files one
// test writes are still there for the next.
class tst_JSDebugger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void records();
    void pause();
    void pauseEdges();
    void scopes();
    void formatValue_data();
    void formatValue();
    void breakpoints();
    void variables();
    void handlers();
    void preferences();
    void node();
    void nodeErrors();
    void chromium();

private:
    // A communicator connected to the peer and a debugger of a JavaScript handler.
    void Connect();
    // The frames the peer got since the last call.
    QList<QJsonObject> Take();
    // Waits until at least this many frames have come since the last Take(), and does not remove
    // them. A test that needs an exact number waits a little longer and checks the size of what
    // Take() returns.
    bool WaitForFrames(int count);

    QTemporaryDir m_dir;
    std::unique_ptr<CTERegistryManager> m_registry;
    std::unique_ptr<TE::SDK::CASManager> m_prefs;
    std::unique_ptr<CFrame> m_frame;
    boost::shared_ptr<CCountingStepper> m_stepper;
    std::unique_ptr<CDevToolsPeer> m_peer;
    std::unique_ptr<CChromeCommunicator> m_communicator;
    std::unique_ptr<CJSDebugHandler> m_handler;
    // Declared after the communicator and the handler it is attached to by raw pointer, so that it
    // is destroyed before them.
    std::unique_ptr<CJSDebugger> m_debugger;
    // Index of the first peer frame that Take() has not handed out yet.
    int m_taken = 0;
};

void tst_JSDebugger::init()
{
    QVERIFY(m_dir.isValid());
    m_registry = std::make_unique<CTERegistryManager>();
    // The settings go to an INI file in the temporary folder, which keeps the tests away from the
    // user's own configuration.
    m_registry->Init(App(), L"Software\\Tessel\\TesselIDE\\",
                     new QSettings(m_dir.filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
    // Each service is put on the application as soon as it exists, so that what is built from
    // App() afterwards can already reach it: first the registry, then the preferences, the frame
    // and the stepper.
    App()->m_pRegistry = m_registry.get();
    m_prefs = std::make_unique<TE::SDK::CASManager>(App());
    App()->m_pASManager = m_prefs.get();
    m_frame = std::make_unique<CFrame>();
    App()->m_pMainFrame = m_frame.get();
    m_stepper = boost::make_shared<CCountingStepper>();
    App()->ClearComponents();
    App()->AddComponent(m_stepper);
    m_stepper->InitComponent(App());
    TE::Base::SetMessageBoxAnswerer(nullptr);
}

void tst_JSDebugger::cleanup()
{
    // The debugger goes first because it was given bare pointers to the communicator and the
    // handler in Attach().
    m_debugger.reset();
    m_communicator.reset();
    m_handler.reset();
    m_peer.reset();
    App()->activeView = nullptr;
    App()->ClearComponents();
    m_stepper.reset();
    // The application's pointer is cleared before the object behind it is destroyed, here and for
    // the preferences and the registry below, so that it is at no time left dangling.
    App()->m_pMainFrame = nullptr;
    m_frame.reset();
    App()->m_pASManager = nullptr;
    m_prefs.reset();
    App()->m_pRegistry = nullptr;
    m_registry.reset();
    m_taken = 0;
    // The answerer set in nodeErrors() captures a local list by reference and must not outlive
    // that test.
    TE::Base::SetMessageBoxAnswerer(nullptr);
}

void tst_JSDebugger::Connect()
{
    m_peer = std::make_unique<CDevToolsPeer>();
    const QString page = m_dir.filePath(QStringLiteral("page.html"));
    // The peer lists the page by its file URL while Connect() below is given the plain path, so
    // the communicator has to match the two to find its target.
    m_peer->ListPage(QUrl::fromLocalFile(page).toString());
    m_communicator = std::make_unique<CChromeCommunicator>();
    m_communicator->SetDebugPort(m_peer->Port());
    QVERIFY(m_communicator->Connect(page));
    // Waits for the two frames the communicator sends on connecting. They are counted into m_taken
    // at the end, so tests see just the traffic that follows.
    QTRY_VERIFY(m_peer->frames.size() >= 2);
    // The handler gets no live view manager; these tests drive the debugger directly and use the
    // handler for its state and signals.
    m_handler = std::make_unique<CJSDebugHandler>(nullptr, App());
    m_debugger = std::make_unique<CJSDebugger>();
    m_debugger->Attach(m_communicator.get(), App(), m_handler.get());
    m_taken = m_peer->frames.size();
}

QList<QJsonObject> tst_JSDebugger::Take()
{
    // Parses the whole record again and returns the part from m_taken on, then moves the mark to
    // the end. A second call straight after gives an empty list unless new frames have come.
    const QList<QJsonObject> all = m_peer->Parsed();
    const QList<QJsonObject> fresh = all.mid(m_taken);
    m_taken = all.size();
    return fresh;
}

bool tst_JSDebugger::WaitForFrames(int count)
{
    // The count is relative to the last Take(). The wait runs the event loop, which the sockets of
    // peer and communicator need, and gives up after five seconds.
    return QTest::qWaitFor([&] { return m_peer->frames.size() >= m_taken + count; }, 5000);
}

void tst_JSDebugger::records()
{
    const SVariableItem unset;
    QCOMPARE(QString::fromStdWString(unset.value), QStringLiteral("Item not found"));
    QVERIFY(unset.name.empty() && unset.type.empty());
    // An unset item differs in view3 and view4 too, so the defaults cannot be mistaken for
    // zero-initialised fields.
    QCOMPARE(unset.view3, -1);
    QCOMPARE(unset.view4, -2);

    SCallFrame frame(SFrameLocation(L"/site/app.js", L"f", 3, 0, 0));
    // With a null position the node goes in at the top level and the returned pointer marks its
    // place in the tree.
    CVariableTree::SNode *object = frame.variables.Insert(nullptr, SVariableItem(L"object", L"o", L"id-1", 0));
    frame.variables.AppendChild(object, SVariableItem(L"number", L"k", L"1", 0));
    // Insert() puts the new item before the given node at the same level, while AppendChild() puts
    // it below. So "a" ends up ahead of "o" and "k" inside it.
    frame.variables.Insert(object, SVariableItem(L"number", L"a", L"2", 0));
    SCallFrame copy = frame;
    QCOMPARE(TopLevel(copy.variables), (QStringList{QStringLiteral("a=2"), QStringLiteral("o=id-1")}));
    CVariableTree::SNode *copied = copy.variables.TopLevel().at(1);
    QCOMPARE(Children(copied), QStringList{QStringLiteral("k=1")});
    // The copy is deep: changing it leaves the original.
    CVariableTree::Children(copied).front()->item.value = L"99";
    copy.variables.AppendChild(copied, SVariableItem(L"number", L"m", L"5", 0));
    QCOMPARE(Children(frame.variables.TopLevel().at(1)), QStringList{QStringLiteral("k=1")});
    copy.variables.Clear();
    QVERIFY(copy.variables.Empty());
    QCOMPARE(TopLevel(frame.variables).size(), 2);
}

void tst_JSDebugger::pause()
{
    Connect();
    // The script has to be announced before the pause: the frames carry script id 7 and an empty
    // url, and the file name is looked up from this event.
    m_peer->Send(Event(QStringLiteral("Debugger.scriptParsed"),
                       {{QStringLiteral("scriptId"), QStringLiteral("7")},
                        {QStringLiteral("url"), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("app.js"))).toString()}}));
    const QJsonArray frames{
        CallFrame(QStringLiteral("cf0"), QStringLiteral("inner"), QStringLiteral("7"), 4,
                  {Scope(QStringLiteral("local"), QStringLiteral("L0")), Scope(QStringLiteral("global"), QStringLiteral("G"))}),
        CallFrame(QStringLiteral("cf1"), QStringLiteral("outer"), QStringLiteral("7"), 9,
                  {Scope(QStringLiteral("local"), QStringLiteral("L1")), Scope(QStringLiteral("global"), QStringLiteral("G"))}),
        CallFrame(QStringLiteral("cf2"), QString(), QStringLiteral("7"), 0,
                  {Scope(QStringLiteral("local"), QStringLiteral("L2"))})};
    m_peer->Send(Event(QStringLiteral("Debugger.paused"), {{QStringLiteral("callFrames"), frames}}));
    // Four requests for five scopes: the global object G is in two of the chains but is asked for
    // once.
    QVERIFY(WaitForFrames(4));
    QStringList requests;
    for (const QJsonObject &frame : Take())
        requests << QStringLiteral("%1 %2 %3")
                        .arg(frame.value(QStringLiteral("id")).toInt())
                        .arg(frame.value(QStringLiteral("method")).toString(),
                             frame.value(QStringLiteral("params")).toObject().value(QStringLiteral("objectId")).toString());
    // The request id encodes what a reply belongs to: 320 is the global scope, and 321 plus the
    // frame index is the innermost scope of a frame. L1 of frame 1 thus gets 322.
    QCOMPARE(requests, (QStringList{QStringLiteral("320 Runtime.getProperties G"),
                                    QStringLiteral("321 Runtime.getProperties L0"),
                                    QStringLiteral("322 Runtime.getProperties L1"),
                                    QStringLiteral("323 Runtime.getProperties L2")}));
    // The state is filled with frames and positions as soon as the pause arrives, before any
    // variable is answered; the stepper is shown it later.
    CDebugState *state = m_handler->GetState();
    QCOMPARE(int(state->frames.size()), 3);
    QCOMPARE(state->selectedFrame, 0);
    QCOMPARE(QString::fromStdWString(state->file), m_dir.filePath(QStringLiteral("app.js")));
    QCOMPARE(state->line, 5);
    QCOMPARE(QString::fromStdWString(state->frames[1].function), QStringLiteral("outer"));
    QCOMPARE(state->frames[1].line, 10);
    QCOMPARE(QString::fromStdWString(state->frames[2].callFrameId), QStringLiteral("cf2"));
    QVERIFY(m_debugger->IsPaused());

    const QJsonObject number{{QStringLiteral("type"), QStringLiteral("number")}, {QStringLiteral("value"), 5}};
    // Function members are sent along to see them filtered: neither "fn" nor "helper" is in the
    // trees checked below.
    const QJsonObject function{{QStringLiteral("type"), QStringLiteral("function")}, {QStringLiteral("objectId"), QStringLiteral("F")}};
    m_peer->Send(Reply(320, {Member(QStringLiteral("g"), number), Member(QStringLiteral("fn"), function)}));
    m_peer->Send(Reply(321, {Member(QStringLiteral("a"), number), Member(QStringLiteral("helper"), function)}));
    // An error reply: the frame is loaded, with the global scope only.
    m_peer->Send({{QStringLiteral("id"), 322}, {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32000}}}});
    QTest::qWait(200);
    // Three of the four replies are in, one of them an error. Nothing may be shown while L2 is
    // still open.
    QCOMPARE(m_stepper->shown, 0);
    m_peer->Send(Reply(323, {Member(QStringLiteral("z"), number)}));
    QTRY_COMPARE(m_stepper->shown, 1);
    QCOMPARE(m_stepper->framesWhenShown, 3);
    // Each frame: its scope with its variables, then the global scope.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(state->frames[size_t(i)].variablesLoaded, 1);
        // The third frame has no global scope in its own chain and still ends with _GLOBAL_: the
        // one answer is added to all frames.
        QCOMPARE(TopLevel(state->frames[size_t(i)].variables), (QStringList{QStringLiteral("Local="), QStringLiteral("_GLOBAL_=")}));
        QCOMPARE(Children(state->frames[size_t(i)].variables.TopLevel().back()), QStringList{QStringLiteral("g=5")});
    }
    QCOMPARE(Children(state->frames[0].variables.Begin()), QStringList{QStringLiteral("a=5")});
    // The error reply left the local scope of this frame in place but empty, while the global
    // scope next to it is complete.
    QCOMPARE(Children(state->frames[1].variables.Begin()), QStringList());
    QCOMPARE(Children(state->frames[2].variables.Begin()), QStringList{QStringLiteral("z=5")});
    // The stepper shows the handler's own state object, not a copy, so later changes to the state
    // are seen there as well.
    QCOMPARE(m_stepper->GetShownState(), state);

    // A reply for a frame the pause does not have changes nothing.
    m_peer->Send(Reply(324, {Member(QStringLiteral("late"), number)}));
    m_peer->Send(Reply(301, {}));
    QTest::qWait(200);
    QCOMPARE(m_stepper->shown, 1);

    // Resuming keeps the pause flag; stopping clears it.
    m_debugger->Resume();
    QVERIFY(m_debugger->IsPaused());
    m_debugger->Stop();
    QVERIFY(!m_debugger->IsPaused());
}

void tst_JSDebugger::pauseEdges()
{
    Connect();
    // A pause without frames still asks for the global scope, which is the single request with id
    // 320. Its answer completes the loading, yet there is no frame to show and the stepper is left
    // alone.
    m_peer->Send(Event(QStringLiteral("Debugger.paused"), {{QStringLiteral("callFrames"), QJsonArray()}}));
    QVERIFY(WaitForFrames(1));
    QTest::qWait(200);
    const QList<QJsonObject> sent = Take();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value(QStringLiteral("id")).toInt(), 320);
    m_peer->Send(Reply(320, {}));
    QTest::qWait(200);
    QCOMPARE(m_stepper->shown, 0);
    QVERIFY(m_handler->GetState()->frames.empty());

    // Damaged events and replies of the wrong shape are ignored.
    m_peer->Send({{QStringLiteral("method"), 5}});
    // From here the types are wrong at different depths: a method that is a number, frames that
    // are a string, params that are a number, and results that are no object or no array. Id 521
    // belongs to expanding and 320 to the global scope, so both reply paths are covered.
    m_peer->Send(Event(QStringLiteral("Debugger.paused"), {{QStringLiteral("callFrames"), QStringLiteral("x")}}));
    m_peer->Send({{QStringLiteral("method"), QStringLiteral("Debugger.paused")}, {QStringLiteral("params"), 3}});
    m_peer->Send({{QStringLiteral("id"), 521}, {QStringLiteral("result"), QStringLiteral("x")}});
    m_peer->Send({{QStringLiteral("id"), 320}, {QStringLiteral("result"), QJsonObject{{QStringLiteral("result"), 7}}}});
    // A negative check needs a fixed wait, since there is no event that says a message was
    // ignored.
    QTest::qWait(300);
    QCOMPARE(m_stepper->shown, 0);
}

// Every scope of a frame is asked for and shown, innermost first, each with its own
// variables; the stop before a waiting target's first statement is passed over; a
// resumed target leaves no pause shown.
void tst_JSDebugger::scopes()
{
    Connect();
    // The reason is "Break on start" and no breakpoint was hit, so the debugger answers with
    // Debugger.resume and asks for no variables.
    m_peer->Send(Event(QStringLiteral("Debugger.paused"),
                       {{QStringLiteral("reason"), QStringLiteral("Break on start")},
                        {QStringLiteral("hitBreakpoints"), QJsonArray()},
                        {QStringLiteral("callFrames"),
                         QJsonArray{CallFrame(QStringLiteral("cf"), QString(), QStringLiteral("1"), 0,
                                              {Scope(QStringLiteral("local"), QStringLiteral("M"))})}}}));
    QVERIFY(WaitForFrames(1));
    // Gives an unwanted second request time to arrive, so that the size check means something.
    QTest::qWait(200);
    QList<QJsonObject> sent = Take();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value(QStringLiteral("method")).toString(), QStringLiteral("Debugger.resume"));
    QVERIFY(!m_debugger->IsPaused());

    QJsonObject closure = Scope(QStringLiteral("closure"), QStringLiteral("C"));
    // The name of a closure scope shows up in the tree as "Closure (outer)".
    closure.insert(QStringLiteral("name"), QStringLiteral("outer"));
    const QJsonArray frames{
        CallFrame(QStringLiteral("cf0"), QStringLiteral("run"), QStringLiteral("1"), 4,
                  {Scope(QStringLiteral("block"), QStringLiteral("B1")), Scope(QStringLiteral("block"), QStringLiteral("B2")),
                   Scope(QStringLiteral("local"), QStringLiteral("L0")), closure, Scope(QStringLiteral("global"), QStringLiteral("G"))}),
        CallFrame(QStringLiteral("cf1"), QString(), QStringLiteral("1"), 9,
                  {Scope(QStringLiteral("local"), QStringLiteral("L1")), Scope(QStringLiteral("global"), QStringLiteral("G"))})};
    // The same reason as before, but with a breakpoint in hitBreakpoints. That makes it a pause to
    // show, not one to pass over.
    m_peer->Send(Event(QStringLiteral("Debugger.paused"),
                       {{QStringLiteral("reason"), QStringLiteral("Break on start")},
                        {QStringLiteral("hitBreakpoints"), QJsonArray{QStringLiteral("bp")}},
                        {QStringLiteral("callFrames"), frames}}));
    // Seven scopes in the two chains, with G shared, make six different objects and so six
    // requests.
    QVERIFY(WaitForFrames(6));
    QMap<QString, int> ids;
    for (const QJsonObject &frame : Take())
        ids.insert(frame.value(QStringLiteral("params")).toObject().value(QStringLiteral("objectId")).toString(),
                   frame.value(QStringLiteral("id")).toInt());
    // The fixed ids hold for the global scope and the innermost scope of each frame. The ids of
    // the other scopes are not pinned down, which is why the replies below are addressed through
    // this map.
    QCOMPARE(ids.value(QStringLiteral("G")), 320);
    QCOMPARE(ids.value(QStringLiteral("B1")), 321);
    QCOMPARE(ids.value(QStringLiteral("L1")), 322);
    QCOMPARE(ids.size(), 6);
    const QJsonObject number{{QStringLiteral("type"), QStringLiteral("number")}, {QStringLiteral("value"), 1}};
    // Answered out of order: the pause is shown once all have answered.
    for (const QString &object : {QStringLiteral("C"), QStringLiteral("L0"), QStringLiteral("G"), QStringLiteral("B2"),
                                  QStringLiteral("L1")})
        m_peer->Send(Reply(ids.value(object), {Member(object.toLower(), number)}));
    QTest::qWait(200);
    // B1 is still missing, although it is the innermost scope and would be shown first. The order
    // of the answers does not matter, their completeness does.
    QCOMPARE(m_stepper->shown, 0);
    m_peer->Send(Reply(ids.value(QStringLiteral("B1")), {Member(QStringLiteral("b1"), number)}));
    QTRY_COMPARE(m_stepper->shown, 1);
    CDebugState *state = m_handler->GetState();
    const CVariableTree &inner = state->frames[0].variables;
    // The scopes appear in chain order whatever order the replies came in, and the two blocks stay
    // separate nodes.
    QCOMPARE(TopLevel(inner), (QStringList{QStringLiteral("Block="), QStringLiteral("Block="), QStringLiteral("Local="),
                                           QStringLiteral("Closure (outer)="), QStringLiteral("_GLOBAL_=")}));
    QStringList members;
    for (const CVariableTree::SNode *scope : inner.TopLevel())
        members << Children(scope).join(',');
    QCOMPARE(members, (QStringList{QStringLiteral("b1=1"), QStringLiteral("b2=1"), QStringLiteral("l0=1"),
                                   QStringLiteral("c=1"), QStringLiteral("g=1")}));
    // A variable knows its scope: changing it names that scope.
    const CVariableTree::SNode *local = inner.TopLevel().at(2);
    // The local scope is the third in the chain after two blocks, so its scopeNumber is 2. Without
    // the scope stored in the item, the change would be sent for the wrong one.
    m_debugger->SetVariableValue(CVariableTree::Children(local).front()->item);
    QVERIFY(WaitForFrames(1));
    QCOMPARE(Take().front().value(QStringLiteral("params")).toObject().value(QStringLiteral("scopeNumber")).toInt(), 2);
    QCOMPARE(TopLevel(state->frames[1].variables), (QStringList{QStringLiteral("Local="), QStringLiteral("_GLOBAL_=")}));
    QCOMPARE(m_stepper->GetShownState(), state);

    // Running again: no pause is shown.
    m_peer->Send({{QStringLiteral("method"), QStringLiteral("Debugger.resumed")}, {QStringLiteral("params"), QJsonObject()}});
    QTRY_VERIFY(!m_stepper->GetShownState());
    // The state object itself remains with the handler; its frames are emptied, so the pointer
    // taken above can still be read here.
    QVERIFY(state->frames.empty());
    // The call stack bar may not exist in this setup, and a missing bar counts as an empty one.
    QCOMPARE(m_stepper->GetCallStackBar() ? m_stepper->GetCallStackBar()->topLevelItemCount() : 0, 0);
}

void tst_JSDebugger::formatValue_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringLiteral("NULL");
    QTest::newRow("true") << QJsonValue(true) << QStringLiteral("TRUE");
    QTest::newRow("false") << QJsonValue(false) << QStringLiteral("FALSE");
    // Numbers are cut to six significant digits: 3.14159265 gives 3.14159, and 1234567 no longer
    // fits and turns into 1.23457e+06.
    QTest::newRow("pi") << QJsonValue(3.14159265) << QStringLiteral("3.14159");
    QTest::newRow("large") << QJsonValue(1234567) << QStringLiteral("1.23457e+06");
    // Strings are shown as they are, without surrounding quotes and without escaping the one
    // inside.
    QTest::newRow("string") << QJsonValue(QStringLiteral("a\"b")) << QStringLiteral("a\"b");
    QTest::newRow("array") << QJsonValue(QJsonArray{1}) << QString();
    // Undefined is what a QJsonObject returns for an absent key, so a property without a value is
    // shown as empty text, unlike a null one.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString();
}

void tst_JSDebugger::formatValue()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, shown);
    QCOMPARE(CJSDebugger::FormatValue(value), shown);
}

void tst_JSDebugger::breakpoints()
{
    const QString site = m_dir.filePath(QStringLiteral("site"));
    const QString app = site + QStringLiteral("/js/app.js");
    QVERIFY(m_stepper->ToggleBreakpoint(app.toStdWString(), 12));
    Connect();
    const QString web = QStringLiteral("http://127.0.0.1:%1/js/app.js").arg(m_peer->Port());
    const auto parsed = [this](const QString &url) {
        m_peer->Send(Event(QStringLiteral("Debugger.scriptParsed"),
                           {{QStringLiteral("scriptId"), QStringLiteral("1")}, {QStringLiteral("url"), url}}));
    };
    // Scripts without a URL (every evaluation makes one) and other paths get nothing.
    parsed(QString());
    // "/xjs/app.js" ends in the same letters as the breakpoint's "js/app.js". Only whole folder
    // names may match, so nothing is sent, and the differently cased "/JS/" below is another
    // folder.
    parsed(QStringLiteral("http://127.0.0.1:%1/xjs/app.js").arg(m_peer->Port()));
    parsed(QStringLiteral("http://127.0.0.1:%1/").arg(m_peer->Port()));
    parsed(QStringLiteral("http://127.0.0.1:%1/JS/app.js").arg(m_peer->Port()));
    QTest::qWait(300);
    QVERIFY(Take().isEmpty());

    parsed(web);
    // The first script that matches gets the breakpoint and then a reload, because its code may
    // have run before the breakpoint was in place.
    QVERIFY(WaitForFrames(2));
    QList<QJsonObject> sent = Take();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].value(QStringLiteral("method")).toString(), QStringLiteral("Debugger.setBreakpointByUrl"));
    // All breakpoint requests use the id 305, so the replies to them are recognised by that
    // number.
    QCOMPARE(sent[0].value(QStringLiteral("id")).toInt(), 305);
    QCOMPARE(sent[0].value(QStringLiteral("params")).toObject(),
             (QJsonObject{{QStringLiteral("lineNumber"), 12}, {QStringLiteral("url"), web}}));
    QCOMPARE(sent[1].value(QStringLiteral("method")).toString(), QStringLiteral("Page.reload"));
    // Seen again: the breakpoint again, no second reload.
    parsed(web);
    // The reload makes the page report its scripts again. If that caused another reload, the page
    // would never stop loading.
    QVERIFY(WaitForFrames(1));
    QTest::qWait(200);
    sent = Take();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value(QStringLiteral("method")).toString(), QStringLiteral("Debugger.setBreakpointByUrl"));
    // Each script once; none without a URL.
    QCOMPARE(m_debugger->GetScripts().count(web), 1);
    // The four are the /xjs/ and /JS/ scripts, the bare "/" and the matching one, which was
    // reported twice but is listed once.
    QCOMPARE(m_debugger->GetScripts().size(), 4);
    QVERIFY(!m_debugger->GetScripts().contains(QString()));

    // A breakpoint in a folder that only ends like the script's sends nothing.
    m_stepper->ToggleBreakpoint(app.toStdWString(), 12);
    m_stepper->ToggleBreakpoint((site + QStringLiteral("/xjs/app.js")).toStdWString(), 3);
    parsed(web);
    QTest::qWait(300);
    QVERIFY(Take().isEmpty());

    // Setting by path goes by the file's URL.
    m_debugger->SetBreakpoint(app.toStdWString(), 3);
    QVERIFY(WaitForFrames(1));
    sent = Take();
    // The path begins with a slash, so the URL gets the usual three slashes after "file:".
    QCOMPARE(sent[0].value(QStringLiteral("params")).toObject().value(QStringLiteral("url")).toString(),
             QStringLiteral("file://") + app);

    // The ids the target gave are removed; an error reply adds none.
    m_peer->Send({{QStringLiteral("id"), 305},
                  {QStringLiteral("result"), QJsonObject{{QStringLiteral("breakpointId"), QStringLiteral("bp:1")}}}});
    m_peer->Send({{QStringLiteral("id"), 305}, {QStringLiteral("error"), QJsonObject()}});
    QTRY_COMPARE(m_debugger->GetBreakpointIds(), QStringList{QStringLiteral("bp:1")});
    m_debugger->RemoveBreakpoints();
    QVERIFY(WaitForFrames(1));
    sent = Take();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value(QStringLiteral("method")).toString(), QStringLiteral("Debugger.removeBreakpoint"));
    QCOMPARE(sent[0].value(QStringLiteral("id")).toInt(), 306);
    QCOMPARE(sent[0].value(QStringLiteral("params")).toObject().value(QStringLiteral("breakpointId")).toString(),
             QStringLiteral("bp:1"));
    // The list is emptied when the removal is sent; the peer has not answered it at this point.
    QVERIFY(m_debugger->GetBreakpointIds().isEmpty());
}

void tst_JSDebugger::variables()
{
    Connect();
    // The frame id is itself JSON text with quotes in it. It has to come back unchanged in the
    // requests, which fails if they are put together without escaping.
    m_peer->Send(Event(QStringLiteral("Debugger.paused"),
                       {{QStringLiteral("callFrames"),
                         QJsonArray{CallFrame(QStringLiteral("{\"ordinal\":0}"), QStringLiteral("f"), QStringLiteral("1"), 0,
                                              {Scope(QStringLiteral("local"), QStringLiteral("L"))})}}}));
    // One request for the global scope and one for L; both are taken off the record so that the
    // changes below start from nothing.
    QVERIFY(WaitForFrames(2));
    Take();
    const auto setValue = [this](const QString &type, const QString &name, const QString &value) {
        m_debugger->SetVariableValue(SVariableItem(type.toStdWString(), name.toStdWString(), value.toStdWString(), 0));
    };
    // Of these seven changes four are sent. A string takes any text, while for other types the
    // text must be a plain literal: 42, true and null pass, but a stray quote, "1, 2" and "{}" are
    // dropped.
    setValue(QStringLiteral("string"), QStringLiteral("s"), QStringLiteral("x\"y"));
    setValue(QStringLiteral("number"), QStringLiteral("b"), QStringLiteral("x\"y"));
    setValue(QStringLiteral("number"), QStringLiteral("b"), QStringLiteral("1, 2"));
    setValue(QStringLiteral("object"), QStringLiteral("o"), QStringLiteral("{}"));
    setValue(QStringLiteral("number"), QStringLiteral("b"), QStringLiteral("42"));
    setValue(QStringLiteral("boolean"), QStringLiteral("t"), QStringLiteral("true"));
    setValue(QStringLiteral("object"), QStringLiteral("o"), QStringLiteral("null"));
    QVERIFY(WaitForFrames(4));
    QTest::qWait(200);
    QStringList values;
    for (const QJsonObject &frame : Take()) {
        QCOMPARE(frame.value(QStringLiteral("id")).toInt(), 309);
        const QJsonObject params = frame.value(QStringLiteral("params")).toObject();
        QCOMPARE(params.value(QStringLiteral("callFrameId")).toString(), QStringLiteral("{\"ordinal\":0}"));
        QCOMPARE(params.value(QStringLiteral("scopeNumber")).toInt(), 0);
        const QJsonValue value = params.value(QStringLiteral("newValue")).toObject().value(QStringLiteral("value"));
        // QJsonDocument wants an array or object at the top, hence the wrapping. The printed form
        // also shows the JSON type, telling the string "42" from the number 42.
        values << params.value(QStringLiteral("variableName")).toString() + QLatin1Char('=')
                      + QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    }
    QCOMPARE(values, (QStringList{QStringLiteral("s=[\"x\\\"y\"]"), QStringLiteral("b=[42]"), QStringLiteral("t=[true]"),
                                  QStringLiteral("o=[null]")}));

    // Expanding: objects with an id ask for their members, once per request.
    CVariableTree expanded;
    // Copies the tree within the signal, so the test does not depend on how long the sender keeps
    // it.
    m_handler->sigVariablesExpanded.connect([&expanded](CVariableTree &tree) { expanded = tree; });
    // For an object the item's value holds the remote object id, and this is what gets sent to ask
    // for the members.
    SVariableItem object(L"object", L"o", L"{\"injectedScriptId\":1,\"id\":5}", 0);
    // An arbitrary mark that has to be found again on the root of the expanded tree, so that a
    // receiver can tell which item the members belong to.
    object.view1 = 17;
    // A number has no members, so this call sends nothing and the one frame seen below comes from
    // the object.
    m_debugger->ExpandItem(SVariableItem(L"number", L"n", L"42", 0));
    m_debugger->ExpandItem(object);
    QVERIFY(WaitForFrames(1));
    QTest::qWait(100);
    const QList<QJsonObject> sent = Take();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value(QStringLiteral("id")).toInt(), 521);
    QCOMPARE(sent[0].value(QStringLiteral("params")).toObject().value(QStringLiteral("objectId")).toString(),
             QString::fromStdWString(object.value));
    m_peer->Send(Reply(521, {Member(QStringLiteral("k"), {{QStringLiteral("type"), QStringLiteral("number")},
                                                          {QStringLiteral("value"), 21}})}));
    QTRY_VERIFY(!expanded.Empty());
    QCOMPARE(expanded.Begin()->item.view1, 17);
    QCOMPARE(Children(expanded.Begin()), QStringList{QStringLiteral("k=21")});
    // The reply again is stale.
    expanded.Clear();
    // The first reply used up the request with this id. Repeating it must not raise the signal
    // again, or the expanded members would be replaced by an empty list.
    m_peer->Send(Reply(521, {}));
    QTest::qWait(200);
    QVERIFY(expanded.Empty());
}

void tst_JSDebugger::handlers()
{
    // A null manager is allowed here: the commands then find no pages and return false.
    CJSDebugHandler js(nullptr, App());
    CNodeJSDebugHandler node(App());
    QCOMPARE(QString::fromStdWString(js.GetLanguage()), QStringLiteral("JS"));
    QCOMPARE(QString::fromStdWString(node.GetLanguage()), QStringLiteral("NodeJS"));
    QVERIFY(!js.Reserved1() && !js.Reserved2(1, 2) && !node.Reserved1() && !node.Reserved2(1, 2));
    // Without pages or a started target every command does nothing.
    QVERIFY(!js.StepInto() && !js.StepOver() && !js.Pause() && !js.Stop() && !js.IsDebugging());
    QVERIFY(!node.StepInto() && !node.Stop() && !node.IsDebugging() && !node.IsRunning());
    QVERIFY(!node.CanDebug(m_dir.filePath(QStringLiteral("x.html")).toStdWString()));

    // Only an active document named "*.html" (exactly) or an existing absolute path
    // that contains ".html" starts a live view; these start none.
    TE::Glance::CLiveViewManager manager;
    CJSDebugHandler withPages(&manager, App());
    CView view;
    App()->activeView = &view;
    // The names fail for different reasons: capital letters, a shorter suffix, more text after
    // ".html", and another type altogether.
    for (const char *name : {"INDEX.HTML", "index.htm", "index.html.bak", "app.js"}) {
        view.document.title = m_dir.filePath(QLatin1String(name)).toStdWString();
        QVERIFY2(!withPages.Start(), name);
    }
    // These files really exist, so it is their name or relative path that gets them refused. The
    // missing.html below covers the opposite case of a good name without a file.
    QVERIFY(writeAll(m_dir.filePath(QStringLiteral("-x.html")), "<p>x</p>"));
    QVERIFY(writeAll(m_dir.filePath(QStringLiteral("page.php")), "<?php"));
    const QString previous = QDir::currentPath();
    // The relative paths lead to an existing file only from this folder. The working directory
    // belongs to the whole process and is therefore put back after the loop.
    QDir::setCurrent(m_dir.path());
    for (const QString &path : {m_dir.filePath(QStringLiteral("page.php")), QStringLiteral("-x.html"),
                                QStringLiteral("./-x.html"), m_dir.filePath(QStringLiteral("missing.html"))})
        QVERIFY2(!withPages.CanDebug(path.toStdWString()), qPrintable(path));
    QDir::setCurrent(previous);
    // CanDebug() and Start() could create a page handler before refusing; an empty list shows that
    // they did not.
    QVERIFY(manager.GetPageHandlers().empty());

    // A document that is not a ".js" file starts nothing.
    for (const char *name : {"index.html", "app.JS", "app.json"}) {
        view.document.title = m_dir.filePath(QLatin1String(name)).toStdWString();
        QVERIFY(!node.Start());
        // The refusal comes before anything is set up: neither a debugger nor a node process is
        // left behind.
        QVERIFY(!node.GetDebugger());
        QVERIFY(!node.GetStarter().IsRunning());
    }
}

void tst_JSDebugger::preferences()
{
    CJSDebugHandler js(nullptr, App());
    CNodeJSDebugHandler node(App());
    // LoadSettings() registers the tabs and variables, so it has to run before the lookups below
    // can find them.
    js.LoadSettings();
    node.LoadSettings();
    QVERIFY(m_prefs->FindTab(L"Debuggers/JavaScript"));
    QVERIFY(m_prefs->FindTab(L"Debuggers/NodeJS"));
    TE::SDK::IPreferenceVariable *autoStart = m_prefs->FindVariable(L"stepper_js_lvstart");
    QVERIFY(autoStart);
    QCOMPARE(autoStart->GetInt(), 1);
    QCOMPARE(QString::fromStdWString(autoStart->GetViewInfo()->GetCaption()), QStringLiteral("Auto start on Live View"));
    QCOMPARE(js.IsAutoStartEnabled(), 1);
    autoStart->SetInt(0);
    // The changed value is visible at once without loading the settings again.
    QCOMPARE(js.IsAutoStartEnabled(), 0);
    TE::SDK::IPreferenceVariable *command = m_prefs->FindVariable(L"nodejs_command");
    QVERIFY(command);
    QCOMPARE(QString::fromStdWString(command->GetViewInfo()->GetCaption()), QStringLiteral("Path to node.exe:"));
    QCOMPARE(QString::fromStdWString(command->GetViewInfo()->GetBrowseText2()), QStringLiteral("All Files (*)"));
    const QString node_ = QStandardPaths::findExecutable(QStringLiteral("node"));
    // The default is the full path of the node found on PATH. Where none is installed it is the
    // bare name, so the preference is not left empty.
    QCOMPARE(QString::fromStdWString(command->GetString()), node_.isEmpty() ? QStringLiteral("node") : node_);
    TE::SDK::IPreferenceVariable *host = m_prefs->FindVariable(L"nodejs_host");
    QVERIFY(host);
    QCOMPARE(QString::fromStdWString(host->GetString()), QStringLiteral("http://localhost:9229"));
    QCOMPARE(QString::fromStdWString(host->GetViewInfo()->GetCaption()), QStringLiteral("Host:"));
    // The live view's browser: empty (the installed one) until the user names one, which
    // the live view then starts.
    TE::SDK::IPreferenceVariable *browser = m_prefs->FindVariable(L"liveview_browser");
    QVERIFY(browser);
    QCOMPARE(QString::fromStdWString(browser->GetViewInfo()->GetCaption()), QStringLiteral("Live view browser:"));
    QCOMPARE(QString::fromStdWString(browser->GetString()), QString());
    TE::Glance::CLiveViewManager manager;
    manager.Init(App());
    browser->SetString(L"/opt/browsers/chromium");
    // The configured path comes back as entered, in place of a search for an installed browser.
    QCOMPARE(manager.FindChrome(), QStringLiteral("/opt/browsers/chromium"));
}

void tst_JSDebugger::node()
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        QSKIP("node is not installed (scripts/deps.sh --test)");
    const QString script = m_dir.filePath(QStringLiteral("app.js"));
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("let n = 0;\n"
                   "setInterval(function tick() {\n"
                   "let step = 1;\n"
                   "n += step;\n"
                   "console.log(\"n=\" + n);\n"
                   "}, 100);\n");
    }
    // Held by a shared pointer because the stepper keeps the handler too, while the test goes on
    // looking into its starter and debugger.
    auto node = boost::make_shared<CNodeJSDebugHandler>(App());
    node->LoadSettings();
    m_stepper->AddHandler(node);
    const int port = FreePort();
    QVERIFY(port > 0);
    // The variable exists after LoadSettings() and is read when debugging starts, so the port is
    // set between the two. A port of its own avoids meeting another node on the default one.
    m_prefs->FindVariable(L"nodejs_host")->SetString(QStringLiteral("http://localhost:%1").arg(port).toStdWString());
    CView view;
    view.document.title = script.toStdWString();
    App()->activeView = &view;

    // The breakpoint on "n += step;" (line 3, 0-based) is set when node reports the script.
    QVERIFY(m_stepper->ToggleBreakpoint(script.toStdWString(), 3));
    m_stepper->StartDebugging();
    QVERIFY(node->GetStarter().IsRunning());
    QVERIFY(node->GetDebugger());
    const QString listening = QStringLiteral("Debugger listening on ws://127.0.0.1:%1/").arg(port);
    // Node prints this line itself, so seeing it proves that the process runs with the inspector
    // on the chosen port and that its output reaches the output bar.
    QTRY_VERIFY_WITH_TIMEOUT(m_frame->output.lines.join(QString()).contains(listening), 10000);
    QVERIFY(!m_frame->output.lines.contains(QStringLiteral("Cannot connect to NodeJS server")));

    QTRY_VERIFY_WITH_TIMEOUT(m_stepper->shown >= 1, 10000);
    CDebugState *state = m_stepper->GetShownState();
    QVERIFY(state);
    QCOMPARE(QString::fromStdWString(state->frames.at(0).function), QStringLiteral("tick"));
    QCOMPARE(QString::fromStdWString(state->file), script);
    QCOMPARE(state->line, 4);
    const CVariableTree &vars = state->frames[0].variables;
    QCOMPARE(TopLevel(vars), (QStringList{QStringLiteral("Local="), QStringLiteral("Closure="), QStringLiteral("_GLOBAL_=")}));
    // The stop is before "n += step" runs, so step already has its value of 1 while n is still
    // unchanged.
    QVERIFY2(Children(vars.Begin()).contains(QStringLiteral("step=1")), qPrintable(Children(vars.Begin()).join(',')));
    // n lives in the module's scope, a closure of tick.
    int n = -1;
    // Reads the current n, since several ticks may have passed before the breakpoint took effect.
    // It stays -1 if the closure does not list it.
    for (const CVariableTree::SNode *child : CVariableTree::Children(vars.TopLevel().at(1))) {
        if (child->item.name == L"n")
            n = QString::fromStdWString(child->item.value).toInt();
    }
    QVERIFY2(n >= 0, qPrintable(Children(vars.TopLevel().at(1)).join(',')));

    // Setting step to 42 and resuming prints a value 42 above n.
    SVariableItem step(L"number", L"step", L"42", 0);
    m_stepper->SetVariableValue(step);
    // Taken before resuming, so that the next stop is recognised by a higher count even if it
    // comes quickly.
    const int before = m_stepper->shown;
    // Drops the earlier output, so that the number looked for can only come from the tick that was
    // changed.
    m_frame->output.lines.clear();
    // While paused, StartDebugging() resumes instead of starting a second node. With n at 5, for
    // example, this tick adds 42 and prints n=47, and the next tick stops at the breakpoint again.
    m_stepper->StartDebugging();
    QTRY_VERIFY_WITH_TIMEOUT(m_stepper->shown > before, 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(m_frame->output.lines.join(QString()).contains(QStringLiteral("n=%1").arg(n + 42)),
                              qPrintable(m_frame->output.lines.join('|')), 5000);
    // Step over moves to the next line.
    QCOMPARE(m_stepper->GetShownState()->line, 4);
    const int paused = m_stepper->shown;
    m_stepper->StepOver();
    QTRY_VERIFY_WITH_TIMEOUT(m_stepper->shown > paused, 10000);
    QCOMPARE(m_stepper->GetShownState()->line, 5);

    // A script that ends: node goes with it, the debugger does not hold it.
    const QString once = m_dir.filePath(QStringLiteral("once.js"));
    {
        QFile file(once);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("console.log(\"once\");\n");
    }
    {
        // This handler is used directly and not added to the stepper, so the first session stays
        // paused and untouched meanwhile.
        CNodeJSDebugHandler ending(App());
        ending.LoadSettings();
        CView onceView;
        onceView.document.title = once.toStdWString();
        App()->activeView = &onceView;
        // The first node still occupies its port, so the second one needs another.
        const int endingPort = FreePort();
        m_prefs->FindVariable(L"nodejs_host")->SetString(QStringLiteral("http://localhost:%1").arg(endingPort).toStdWString());
        ending.Start();
        QVERIFY(ending.GetDebugger());
        // Node with an inspector client waits at its end for the client to leave. The process goes
        // away only if the debugger disconnects by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!ending.GetStarter().IsRunning(), 15000);
        QVERIFY(m_frame->output.lines.join(QString()).contains(QStringLiteral("once")));
        // onceView ends with this block, so the active view is pointed back at the outer one
        // first.
        App()->activeView = &view;
    }

    // Stop: the process is gone and the port free.
    const qint64 pid = node->GetStarter().GetProcess()->processId();
    // The process id is read before stopping, as QProcess no longer gives it once the process has
    // ended.
    QVERIFY(pid > 0);
    m_stepper->StopDebugging();
    QVERIFY(!node->GetStarter().IsRunning());
    // A process that was killed but not waited for would still have its entry in /proc, so this
    // also checks that it was reaped.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
    QVERIFY(!PortInUse(port));
}

void tst_JSDebugger::nodeErrors()
{
    const QString script = m_dir.filePath(QStringLiteral("idle.js"));
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("setTimeout(() => {}, 20000);\n");
    }
    CNodeJSDebugHandler node(App());
    node.LoadSettings();
    CView view;
    view.document.title = script.toStdWString();
    App()->activeView = &view;
    QStringList boxes;
    // Stands in for the user: a real message box would block the test. It notes title and text and
    // answers OK.
    TE::Base::SetMessageBoxAnswerer([&boxes](const QString &title, const QString &text, int) {
        boxes << title + QLatin1Char('/') + text;
        return int(QMessageBox::Ok);
    });
    // The folder exists but the program does not, so the start itself fails while the document is
    // a valid script.
    m_prefs->FindVariable(L"nodejs_command")->SetString(m_dir.filePath(QStringLiteral("no-such-node")).toStdWString());
    QVERIFY(!node.Start());
    QCOMPARE(boxes, QStringList{QStringLiteral("Warning/Cannot start nodejs")});
    // The output window says which program and why.
    const QStringList why = m_frame->output.lines.filter(QStringLiteral("Cannot start nodejs: ") + m_dir.filePath(QStringLiteral("no-such-node")) + QStringLiteral(": "));
    QCOMPARE(why.size(), 1);
    QVERIFY(!node.GetDebugger());

    // Another host: nothing is started, and without an inspector there the connection fails.
    const int port = FreePort();
    m_prefs->FindVariable(L"nodejs_host")->SetString(QStringLiteral("http://127.0.0.1:%1").arg(port).toStdWString());
    node.Start();
    QVERIFY(!node.GetStarter().IsRunning());
    QVERIFY(m_frame->output.lines.contains(QStringLiteral("Cannot connect to NodeJS server")));
    // Still the one box from the first failure: a failed connection is reported in the output bar
    // and not in a message box.
    QCOMPARE(boxes.size(), 1);
}

void tst_JSDebugger::chromium()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/chromium")))
        QSKIP("chromium is not installed (scripts/deps.sh --test)");
    // The page's script: the breakpoint on "return b;" (line 2, 0-based).
    const QByteArray html = "<html><head><script>\n"
                            "function f(a){ var s = \"a\" + a; var o = {k: a}; var b = a*2;\n"
                            "return b; }\n"
                            "var seen = f(21);\n"
                            "</script></head><body></body></html>\n";
    // The folder is needed for the breakpoint's path, but the page itself is served from memory.
    // Its URL path "/page.html" is matched against the end of the local path.
    const QString site = m_dir.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkpath(site));
    CPageServer server;
    server.pages[QStringLiteral("/page.html")] = html;
    QVERIFY(m_stepper->ToggleBreakpoint((site + QStringLiteral("/page.html")).toStdWString(), 2));

    // A profile of its own keeps the browser from joining a running instance, and gives a known
    // place for the port file read below.
    QTemporaryDir profile;
    QVERIFY(profile.isValid());
    QProcess browser;
    browser.setProgram(QStringLiteral("/usr/bin/chromium"));
    // With a debugging port of 0 the browser chooses a free one and writes it to
    // DevToolsActivePort in the profile folder.
    browser.setArguments({QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                          QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--user-data-dir=") + profile.path(),
                          server.Url(QStringLiteral("/page.html"))});
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());
    browser.start();
    QVERIFY(browser.waitForStarted());
    // A failed QVERIFY returns from the function at once. The guard ends the browser on those
    // paths too, and runs before the profile folder is removed, as locals are destroyed in reverse
    // order.
    const auto stopBrowser = qScopeGuard([&browser] {
        browser.kill();
        browser.waitForFinished(10000);
    });
    // Waits for content and not just for the file, which may be there a moment before the port is
    // written.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(profile.filePath(QStringLiteral("DevToolsActivePort"))).size() > 0, 30000);
    QFile portFile(profile.filePath(QStringLiteral("DevToolsActivePort")));
    QVERIFY(portFile.open(QIODevice::ReadOnly));
    // The first line of the file is the port number; the rest is not needed here.
    const int port = QString::fromLatin1(portFile.readLine()).trimmed().toInt();
    QVERIFY(port > 0);

    // As a debugging live view does: the debugger is attached before the connection, so
    // the scripts the page reports get the breakpoint and the page reloads once.
    m_communicator = std::make_unique<CChromeCommunicator>();
    m_communicator->SetDebugPort(port);
    m_handler = std::make_unique<CJSDebugHandler>(nullptr, App());
    m_debugger = std::make_unique<CJSDebugger>();
    m_debugger->Attach(m_communicator.get(), App(), m_handler.get());
    QVERIFY(m_communicator->Connect(server.Url(QStringLiteral("/page.html"))));
    // Reaching the pause takes the whole path: script reported, breakpoint set, page reloaded,
    // breakpoint hit, and all scopes answered.
    QTRY_VERIFY_WITH_TIMEOUT(m_stepper->shown >= 1, 20000);
    CDebugState *state = m_handler->GetState();
    QCOMPARE(QString::fromStdWString(state->frames.at(0).function), QStringLiteral("f"));
    QCOMPARE(state->line, 3);
    // The function's own scope comes first.
    QMap<QString, SVariableItem> locals;
    const CVariableTree::SNode *local = state->frames[0].variables.Begin();
    QCOMPARE(QString::fromStdWString(local->item.name), QStringLiteral("Local"));
    for (const CVariableTree::SNode *node : CVariableTree::Children(local))
        locals.insert(QString::fromStdWString(node->item.name), node->item);
    // f was called with 21, so a is 21, s is "a" + 21, shown as a21 without quotes, and b is 21 *
    // 2 = 42. All three are set because the stop is on the return.
    QCOMPARE(QString::fromStdWString(locals.value(QStringLiteral("a")).value), QStringLiteral("21"));
    QCOMPARE(QString::fromStdWString(locals.value(QStringLiteral("s")).value), QStringLiteral("a21"));
    QCOMPARE(QString::fromStdWString(locals.value(QStringLiteral("b")).value), QStringLiteral("42"));
    QCOMPARE(QString::fromStdWString(locals.value(QStringLiteral("o")).type), QStringLiteral("object"));

    // Expanding o gives its member.
    CVariableTree expanded;
    m_handler->sigVariablesExpanded.connect([&expanded](CVariableTree &tree) { expanded = tree; });
    m_debugger->ExpandItem(locals.value(QStringLiteral("o")));
    QTRY_VERIFY_WITH_TIMEOUT(!expanded.Empty(), 10000);
    QVERIFY(Children(expanded.Begin()).contains(QStringLiteral("k=21")));

    // The page's own view of a variable in the paused frame.
    const auto inFrame = [this, state](const QString &expression, int id) {
        QJsonValue answer;
        bool answered = false;
        // The same signal delivers the replies to the debugger's own requests, so the answer is
        // picked out by its id. The ids 7001 and 7002 lie well away from those the debugger uses.
        const auto connection = connect(m_communicator.get(), &CChromeCommunicator::sigMessageRecv, this,
                                        [&](const QJsonValue &value, int messageId) {
                                            if (messageId == id) {
                                                answer = value;
                                                answered = true;
                                            }
                                        });
        const QJsonObject frame{
            {QStringLiteral("method"), QStringLiteral("Debugger.evaluateOnCallFrame")},
            {QStringLiteral("params"), QJsonObject{{QStringLiteral("callFrameId"), QString::fromStdWString(state->frames[0].callFrameId)},
                                                   {QStringLiteral("expression"), expression},
                                                   {QStringLiteral("returnByValue"), true}}},
            {QStringLiteral("id"), id}};
        m_communicator->SendMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
        // On a timeout the answer stays empty and the comparison in the test fails; the warning
        // says which request it was.
        if (!QTest::qWaitFor([&answered] { return answered; }, 10000))
            qWarning() << "no answer to" << id;
        // The slot refers to locals of this call and has to be gone before they are.
        disconnect(connection);
        return answer.toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
    };
    m_debugger->SetVariableValue(SVariableItem(L"string", L"s", L"x\"y", 0));
    // The text is no number literal, so nothing is sent and b must still be 42 below, while the
    // string s takes the same text including its quote.
    m_debugger->SetVariableValue(SVariableItem(L"number", L"b", L"x\"y", 0));
    QCOMPARE(inFrame(QStringLiteral("s"), 7001).toString(), QStringLiteral("x\"y"));
    QCOMPARE(inFrame(QStringLiteral("b"), 7002).toInt(), 42);

    m_debugger->Stop();
    QVERIFY(!m_debugger->IsPaused());
    // Released here while the browser still runs, with the debugger before the communicator it is
    // attached to. The guard ends the browser afterwards.
    m_debugger.reset();
    m_communicator.reset();
}

int main(int argc, char **argv)
{
    // The test needs its own main because App() relies on the application being a CApp, which the
    // ready-made Qt Test macros would not create.
    CApp app(argc, argv);
    tst_JSDebugger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jsdebugger.moc"
