// The DevTools communicator against a real headless Chromium showing a page of a local
// HTTP server: the target found by its address, the document tree, the highlight rule's
// style sheet, outer HTML replaced as written, and the end when the page closes.
#include "Glance/LiveView/ChromeCommunicator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using TE::Glance::CChromeCommunicator;

namespace {

// Serves the test's pages over HTTP/1.0 on 127.0.0.1.
class CPageServer : public QObject
{
public:
    // Runs in the test's own thread, so pages are served while the test spins the event loop. A
    // blocking wait in the test would leave the browser without an answer.
    CPageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRequest(socket); });
                // A socket is used for one reply and then closed. Deleting it at that point keeps
                // the sockets from piling up until the server goes.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }
    // Maps a request path such as /page.html to its body. It has to be filled before the browser
    // starts, since the first page is named on the command line.
    QMap<QString, QByteArray> pages;

private:
    void OnRequest(QTcpSocket *socket)
    {
        // The head may arrive in pieces, so it is peeked at and left in the buffer until the blank
        // line is there.
        const QByteArray head = socket->peek(socket->bytesAvailable());
        if (!head.contains("\r\n\r\n"))
            return;
        socket->readAll();
        // "GET /page.html HTTP/1.1" split at the spaces has the path at index 1. For a malformed
        // line value() yields an empty path, which ends in a 404 instead of an access out of
        // range.
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        const bool found = pages.contains(path);
        const QByteArray body = found ? pages.value(path) : QByteArray("missing");
        const QByteArray type = path.endsWith(QLatin1String(".css")) ? "text/css" : "text/html";
        // The explicit QByteArray makes the additions join text; without it two plain C strings
        // would stand next to each other, and those cannot be added.
        socket->write((found ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n") + QByteArray("Content-Type: ") + type
                      + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

// Searches depth first, so the first match in document order wins. An empty object means not
// found, which is unambiguous because a match has at least its nodeName. HTML elements are named
// in capitals: P, not p.
QJsonObject FindNode(const QJsonObject &node, const QString &name)
{
    if (node.value(QStringLiteral("nodeName")).toString() == name)
        return node;
    for (const QJsonValue &child : node.value(QStringLiteral("children")).toArray()) {
        const QJsonObject found = FindNode(child.toObject(), name);
        if (!found.isEmpty())
            return found;
    }
    return QJsonObject();
}

} // namespace

class tst_ChromiumLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageOverHttp();

private:
    // Sends Runtime.evaluate with a frame id of our own and waits for its value.
    QJsonValue Evaluate(CChromeCommunicator &comm, const QString &expression, int id);

    // Declared before the browser, so the folder is removed after the process object has gone.
    QTemporaryDir m_profile;
    QProcess m_browser;
    int m_nPort = 0;
    CPageServer m_server;
};

void tst_ChromiumLive::initTestCase()
{
    // A skip here, in initTestCase, skips the whole test class and not just this function.
    if (!QFile::exists(QStringLiteral("/usr/bin/chromium")))
        QSKIP("chromium is not installed (scripts/deps.sh --test)");
    QVERIFY(m_profile.isValid());
    m_server.pages[QStringLiteral("/page.html")] =
        "<html><head><title>Served</title><link rel=\"stylesheet\" href=\"/site.css\"></head>"
        "<body><p id=\"target\">before</p></body></html>";
    m_server.pages[QStringLiteral("/site.css")] = "p { color: red; }\n";
    m_browser.setProgram(QStringLiteral("/usr/bin/chromium"));
    // Debugging port 0 lets the browser choose a free one. It reports the choice in a file in its
    // profile folder, so the fresh folder both isolates the run and guarantees that no old port is
    // read.
    m_browser.setArguments({QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                            QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                            QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                            QStringLiteral("--disable-sync"), QStringLiteral("--remote-debugging-port=0"),
                            QStringLiteral("--user-data-dir=") + m_profile.path(), m_server.Url(QStringLiteral("/page.html"))});
    m_browser.setStandardOutputFile(QProcess::nullDevice());
    m_browser.setStandardErrorFile(QProcess::nullDevice());
    m_browser.start();
    QVERIFY(m_browser.waitForStarted());
    // The browser writes the port it took, then the browser target's path.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(m_profile.filePath(QStringLiteral("DevToolsActivePort"))).size() > 0, 30000);
    QFile portFile(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
    QVERIFY(portFile.open(QIODevice::ReadOnly));
    // The first line holds the port alone, for example "41235" and a line break. Text that is no
    // number gives 0, which the next check catches.
    m_nPort = QString::fromLatin1(portFile.readLine()).trimmed().toInt();
    QVERIFY(m_nPort > 0);
}

void tst_ChromiumLive::cleanupTestCase()
{
    // Also runs after a skip, when no browser was started. Waiting for the process to end lets go
    // of the profile folder before it is removed.
    if (m_browser.state() != QProcess::NotRunning) {
        m_browser.kill();
        m_browser.waitForFinished(10000);
    }
}

// Builds its own frame because the communicator keeps replies to its own Evaluate to itself. The
// id must be one that the communicator does not use, so that the reply comes out through
// sigMessageRecv.
QJsonValue tst_ChromiumLive::Evaluate(CChromeCommunicator &comm, const QString &expression, int id)
{
    QJsonValue answer;
    bool answered = false;
    // Connected before sending so that the reply cannot be missed. The lambda refers to local
    // variables, so the connection must be cut before this function returns.
    const auto connection = connect(&comm, &CChromeCommunicator::sigMessageRecv, this, [&](const QJsonValue &value, int messageId) {
        if (messageId == id) {
            answer = value;
            answered = true;
        }
    });
    const QJsonObject frame{{QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                            {QStringLiteral("params"), QJsonObject{{QStringLiteral("expression"), expression},
                                                                   {QStringLiteral("returnByValue"), true}}},
                            {QStringLiteral("id"), id}};
    comm.SendMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    // A timeout is logged and not fatal here: the function then returns an undefined value, and
    // the caller's comparison fails.
    if (!QTest::qWaitFor([&answered] { return answered; }, 10000))
        qWarning() << "no answer to" << id;
    disconnect(connection);
    // The signal carries the reply's result member, which holds another result with the value
    // inside: {"result":{"value":"Served"}} gives "Served".
    return answer.toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}

void tst_ChromiumLive::pageOverHttp()
{
    CChromeCommunicator comm;
    comm.SetDebugPort(m_nPort);
    // The spies are set up before Connect so that sigConnected and style sheets announced during
    // connecting are counted too.
    QSignalSpy connected(&comm, &CChromeCommunicator::sigConnected);
    QSignalSpy replies(&comm, &CChromeCommunicator::sigMessageRecv);
    QSignalSpy tree(&comm, &CChromeCommunicator::sigDomTreeRecieved);
    QSignalSpy sheets(&comm, &CChromeCommunicator::sigStyleSheetAdded);
    QSignalSpy detached(&comm, &CChromeCommunicator::sigDisonnected);
    // The browser may still be loading its first tab: Connect retries the list.
    QVERIFY(comm.Connect(m_server.Url(QStringLiteral("/page.html"))));
    QCOMPARE(connected.count(), 1);
    QVERIFY(comm.IsConnected());
    QCOMPARE(Evaluate(comm, QStringLiteral("document.title"), 7001).toString(), QStringLiteral("Served"));

    comm.RequestDocument();
    QTRY_COMPARE(tree.count(), 1);
    const QJsonObject root = tree.first().first().toJsonObject();
    QCOMPARE(root.value(QStringLiteral("nodeName")).toString(), QStringLiteral("HTML"));
    // Its node id is kept for SetOuterHTML further down. Another RequestDocument in between could
    // make the browser hand out new ids.
    const QJsonObject paragraph = FindNode(root, QStringLiteral("P"));
    QVERIFY(paragraph.value(QStringLiteral("nodeId")).toInt() > 0);

    // The highlight rule lands in an inspector style sheet of its own, which is never
    // announced as the page's.
    comm.RequestFrameTree();
    // The frame tree reply leads to a new style sheet, and its announcement to the rule, so the
    // reply with AddRuleId marks the end of the chain. Until then the border checked next could be
    // missing. The rule's #3875d7 is 56, 117, 215 in decimal.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&replies] {
            for (const QList<QVariant> &reply : replies) {
                if (reply.at(1).toInt() == CChromeCommunicator::AddRuleId)
                    return true;
            }
            return false;
        }(),
        10000);
    // An element of the highlight class shows the rule's border.
    QCOMPARE(Evaluate(comm,
                      QStringLiteral("(function() { var p = document.getElementById('target'); p.className = 'telvhl';"
                                     " var s = getComputedStyle(p); var r = s.borderTopWidth + ' ' + s.borderTopColor;"
                                     " p.className = ''; return r; })()"),
                      7002)
                 .toString(),
             QStringLiteral("2px rgb(56, 117, 215)"));
    // The inspector sheet has been handled by now, so a count of 1 means that site.css was
    // announced and the inspector sheet was held back.
    QTRY_COMPARE(sheets.count(), 1);
    for (const QList<QVariant> &sheet : sheets) {
        const QJsonObject header = sheet.first().toJsonObject().value(QStringLiteral("header")).toObject();
        QCOMPARE(header.value(QStringLiteral("origin")).toString(), QStringLiteral("regular"));
        // Compared by its ending, because the address contains the page server's port, which
        // differs from run to run.
        QVERIFY(header.value(QStringLiteral("sourceURL")).toString().endsWith(QLatin1String("/site.css")));
    }

    // Outer HTML goes in as written: quotes, a backslash and a line break.
    const QString html = QStringLiteral("<p id=\"target\" class=\"a\">x\\y \"q\"\nz</p>");
    comm.SetOuterHTML(paragraph.value(QStringLiteral("nodeId")).toInt(), html);
    // Waits for the browser's reply to the change, so the element is read back after it has been
    // replaced.
    QTRY_VERIFY(std::any_of(replies.begin(), replies.end(),
                            [](const QList<QVariant> &r) { return r.at(1).toInt() == CChromeCommunicator::SetOuterHtmlId; }));
    QCOMPARE(Evaluate(comm, QStringLiteral("document.getElementById('target').outerHTML"), 7003).toString(),
             QStringLiteral("<p id=\"target\" class=\"a\">x\\y \"q\"\nz</p>"));

    // The page closing ends the connection once.
    Evaluate(comm, QStringLiteral("setTimeout(function() { window.close(); }, 100); 1"), 7004);
    // The page closes itself 100 ms after the script has run, which lets the evaluation be
    // answered before the target disappears.
    QTRY_COMPARE_WITH_TIMEOUT(detached.count(), 1, 10000);
    QVERIFY(!comm.IsConnected());
    // The detach event and the closing socket can both follow from one closed page, so a second
    // signal gets time to appear before the last count.
    QTest::qWait(300);
    QCOMPARE(detached.count(), 1);
}

QTEST_GUILESS_MAIN(tst_ChromiumLive)
#include "tst_chromiumlive.moc"
