#pragma once
// php-cli as a test's peer: "php -S" serving a site folder on a free 127.0.0.1 port,
// "php -l" over a file, and what php prints for a snippet.

#include <QProcess>
#include <QString>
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
    void Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_nPort); }
    int Port() const { return m_nPort; }

private:
    QProcess m_process;
    int m_nPort = 0;
};

inline QString PhpLint(const QString &path)
{
    QProcess php;
    php.setProcessChannelMode(QProcess::MergedChannels);
    php.start(QStringLiteral("php"), {QStringLiteral("-l"), path});
    if (!php.waitForFinished(60000))
        return QStringLiteral("php -l did not finish");
    return php.exitCode() == 0 ? QString() : QString::fromLocal8Bit(php.readAll());
}

// What "php -r code args..." prints; "php failed: " and its output when it fails.
inline QByteArray PhpOutput(const QString &code, const QStringList &arguments = {})
{
    QProcess php;
    php.setStandardInputFile(QProcess::nullDevice());
    php.start(QStringLiteral("php"), QStringList{QStringLiteral("-r"), code} + arguments);
    if (!php.waitForFinished(60000) || php.exitCode() != 0)
        return QByteArray("php failed: ") + php.readAllStandardError() + php.readAllStandardOutput();
    return php.readAllStandardOutput();
}
