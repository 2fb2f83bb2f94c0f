/*
 * Runs inside the test's own thread: Accept and Read are called from socket signals, so answers go
 * out while that thread's event loop turns. Listen comes first, since the address built by Url
 * needs the port chosen there. Bytes of a connection gather in m_buffers until the header is
 * complete; then the path is logged, looked up in m_routes and answered, with 404 for an unknown
 * path.
 */
#pragma once
// A minimal HTTP/1.1 responder on 127.0.0.1 for tests: routes by path, counts the
// connections and requests it answers.

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>
#include <vector>

namespace TestHttp {

// Read adds Content-Length and Connection by itself, so a header of either name listed here would
// go out twice.
struct Route
{
    int status = 200;
    QByteArray reason = "OK";
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool silent = false;   // accept the request and never answer
};

// A minimal HTTP/1.1 responder on 127.0.0.1: one request per connection, Content-Length
// set, connection closed after the answer.
class CTestServer : public QObject
{
public:
    CTestServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { Accept(); });
    }

    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    bool Listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    void Close() { m_server.close(); }
    QString Url(const QString &path) const
    {
        // The path goes in last, so percent signs in it are not taken for placeholders. Before a
        // successful Listen the port is 0.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    std::wstring WUrl(const QString &path) const { return Url(path).toStdWString(); }

    void SetRoute(const QByteArray &path, const Route &route) { m_routes.insert(path, route); }
    void Redirect(const QByteArray &path, int status, const QByteArray &target)
    {
        Route route;
        route.status = status;
        route.reason = status == 303 ? "See Other" : "Found";
        route.headers.push_back({"Location", target});
        route.body = "this redirect body must not be delivered";
        SetRoute(path, route);
    }

    int Connections() const { return m_nConnections; }
    const QList<QByteArray> &Requests() const { return m_requests; }
    // The requested paths with repeats in a row folded: Qt's HTTP layer may resend a
    // request once when the server closes the connection early.
    QList<QByteArray> Chain() const
    {
        // Only neighbours fold: /a, /a, /b, /a becomes /a, /b, /a.
        QList<QByteArray> chain;
        for (const QByteArray &path : m_requests) {
            if (chain.isEmpty() || chain.last() != path)
                chain.append(path);
        }
        return chain;
    }
    void ResetCounts()
    {
        m_nConnections = 0;
        m_requests.clear();
    }

private:
    void Accept()
    {
        // One signal may stand for several waiting connections, so the loop drains them all.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_nConnections;
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Read(QTcpSocket *socket)
    {
        // Creates an empty entry on the first bytes; a header may arrive in several pieces.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // Ends the life of the reference buffer, so the request line is taken out before this.
        m_buffers.remove(socket);
        // "GET /a HTTP/1.1" gives "/a", query included; a line without a space gives an empty
        // path.
        const QByteArray path = requestLine.value(1);
        m_requests.append(path);

        Route route;
        if (m_routes.contains(path)) {
            route = m_routes.value(path);
        } else {
            route.status = 404;
            route.reason = "Not Found";
            route.body = "no such page";
        }
        // The request is already logged here, and the socket stays open.
        if (route.silent)
            return;

        QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason
                            + "\r\nContent-Length: " + QByteArray::number(route.body.size())
                            + "\r\nConnection: close\r\n";
        for (const auto &header : route.headers)
            answer += header.first + ": " + header.second + "\r\n";
        answer += "\r\n" + route.body;
        socket->write(answer);
        // Closes once the written bytes have been sent.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
    int m_nConnections = 0;
};

} // namespace TestHttp
