#pragma once
// A DevTools endpoint of the test's own on 127.0.0.1: it serves "/json" and the target's
// WebSocket on one port, as a browser does, records the frames it gets and sends what
// the test tells it to.

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

class CDevToolsPeer : public QObject
{
public:
    CDevToolsPeer()
        : m_sockets(QStringLiteral("peer"), QWebSocketServer::NonSecureMode)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRequest(socket); });
        });
        connect(&m_sockets, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *socket = m_sockets.nextPendingConnection()) {
                // The server does not own the sockets it hands out.
                socket->setParent(this);
                m_client = socket;
                connect(socket, &QWebSocket::textMessageReceived, this,
                        [this](const QString &text) { frames << text; });
            }
        });
    }

    int Port() const { return m_server.serverPort(); }
    // A target list with one page showing url.
    void ListPage(const QString &url)
    {
        const QJsonArray targets{QJsonObject{
            {QStringLiteral("type"), QStringLiteral("page")},
            {QStringLiteral("url"), url},
            {QStringLiteral("webSocketDebuggerUrl"), QStringLiteral("ws://127.0.0.1:%1/devtools/page/1").arg(Port())}}};
        list = QJsonDocument(targets).toJson(QJsonDocument::Compact);
    }
    void Send(const QJsonObject &message)
    {
        if (m_client)
            m_client->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    // The frames received so far, parsed.
    QList<QJsonObject> Parsed() const
    {
        QList<QJsonObject> out;
        for (const QString &frame : frames)
            out << QJsonDocument::fromJson(frame.toUtf8()).object();
        return out;
    }

    QByteArray list;
    QStringList frames;

private:
    void OnRequest(QTcpSocket *socket)
    {
        const QByteArray head = socket->peek(socket->bytesAvailable());
        if (!head.contains("\r\n\r\n"))
            return;
        if (head.toLower().contains("upgrade: websocket")) {
            socket->disconnect(this);
            m_sockets.handleConnection(socket);
            return;
        }
        socket->readAll();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(list.size()) + "\r\nConnection: close\r\n\r\n" + list);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QWebSocketServer m_sockets;
    QPointer<QWebSocket> m_client;
};
