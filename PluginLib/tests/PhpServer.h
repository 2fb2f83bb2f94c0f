#pragma once
// The user's web server in the tests: "php -S" on a free port of 127.0.0.1 serving a
// folder, taking connections once Start returns true, stopped with the object.

#include <QHostAddress>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

inline int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// "php -S" on 127.0.0.1 serving the folder, started from it; the options go before
// "-S". With a log file, the server's request log goes there.
class CPhpServer
{
public:
    ~CPhpServer() { Stop(); }
    bool
    Start(const QString &folder, const QStringList &options = {}, const QString &log = QString())
    {
        m_nPort = FreePort();
        m_process.setWorkingDirectory(folder);
        if (log.isEmpty())
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        else
            m_process.setStandardErrorFile(log);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("php"),
                        options
                            + QStringList{QStringLiteral("-S"),
                                          QStringLiteral("127.0.0.1:%1").arg(m_nPort),
                                          QStringLiteral("-t"),
                                          folder});
        if (!m_process.waitForStarted(30000))
            return false;
        for (int attempt = 0; attempt < 600; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_nPort));
            if (socket.waitForConnected(1000))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(100);
        }
        return false;
    }
    int Port() const { return m_nPort; }
    void Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_nPort); }

private:
    QProcess m_process;
    int m_nPort = 0;
};
