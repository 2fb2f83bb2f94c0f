#pragma once
// What the creator tests share: the test application with its own program and user
// data folders, "php -S" serving a site folder, and small file helpers.
#include "App/tests/TestApp.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

class CCreatorTestApp : public CTestApplication<QApplication>
{
public:
    CCreatorTestApp(int &argc, char **argv)
        : CTestApplication<QApplication>(argc, argv)
    {}
    std::wstring GetAppPath() override
    {
        return m_sAppPath.isEmpty()
                   ? (qEnvironmentVariable("TESSEL_BIN_DIR") + QLatin1Char('/')).toStdWString()
                   : m_sAppPath.toStdWString();
    }
    std::wstring GetUserDataPath() override { return m_sUserData.toStdWString(); }
    QString m_sUserData;
    QString m_sAppPath; // empty: the build tree's
};

inline CCreatorTestApp *App()
{
    return static_cast<CCreatorTestApp *>(qApp);
}

// An attribute value between single quotes, as the dialog's result holds it.
inline QString Attr(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    return escaped.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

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

// Every path below the folder, relative, sorted.
inline QStringList Files(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder,
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

inline QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
