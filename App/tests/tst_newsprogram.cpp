// The news reader in the real program, with feeds served by a web server on 127.0.0.1:
// the dialog comes up after start-up only while "Show on Startup" is ticked.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

class tst_newsprogram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showOnStartup();

private:
    // Holds feed.xml and is the server's working directory, so it has to stay until
    // cleanupTestCase has stopped the server.
    QTemporaryDir m_site;
    QProcess m_server;
    int m_nPort = 0;
};

// Writes the feed, picks a port and starts Python's web server on it, returning only once the
// server accepts connections; showOnStartup relies on that.
void tst_newsprogram::initTestCase()
{
    QVERIFY(m_site.isValid());
    QVERIFY(writeAll(m_site.filePath(QStringLiteral("feed.xml")),
                     "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>"
                     "<item><title>Tessel news</title><link>http://127.0.0.1:9/n</link><description>d</description>"
                     "<pubDate>Wed, 02 Oct 2002 13:00:00 GMT</pubDate></item></channel></rss>"));
    // A free port on the loopback address for the server.
    {
        // Listening on port 0 lets the system choose a free port. The inner block closes the probe
        // before the server is started, since the server has to bind the same port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_nPort = probe.serverPort();
    }
    m_server.setWorkingDirectory(m_site.path());
    m_server.start(QStringLiteral("python3"),
                   {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(m_nPort),
                    QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    QVERIFY(m_server.waitForStarted());
    // A started process is not yet a listening one. The macro evaluates the lambda again on each
    // try, with a fresh socket, for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_nPort));
            return socket.waitForConnected(200);
        }(),
        10000);
}

void tst_newsprogram::cleanupTestCase()
{
    m_server.kill();
    m_server.waitForFinished();
}

// Starts the program twice over one sandbox, so the setting that the first run stores decides what
// the second one does.
void tst_newsprogram::showOnStartup()
{
    AppSandbox box;
    {
        // The inner block matters: destroying the QSettings writes the file, which must be on disk
        // before the program starts.
        QSettings settings(box.configFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("RSSReader/Show"), QStringLiteral("TRUE"));
    }
    // The address ends in "/feed" and the extension is given apart; together they name feed.xml on
    // the server. The scripted answer unticks the box and presses OK.
    const QJsonObject feeds{{QStringLiteral("feeds"),
                             QJsonArray{QJsonArray{QStringLiteral("http://127.0.0.1:%1/feed").arg(m_nPort),
                                                   QStringLiteral("News"), QStringLiteral(".xml")}}},
                            {QStringLiteral("dialogs"),
                             QJsonArray{QJsonObject{{QStringLiteral("checks"), QJsonObject{{QStringLiteral("ShowOnStartup"), false}}},
                                                    {QStringLiteral("button"), QStringLiteral("ok")}}}}};
    const QJsonObject show = step(QStringLiteral("setting"),
                                  {{QStringLiteral("key"), QStringLiteral("RSSReader")}, {QStringLiteral("name"), QStringLiteral("Show")}});
    // The reading runs on its own thread; the dialog follows on the user-interface thread.
    const SRun first = runSteps(box, {waitMs(3000), show}, {}, feeds);
    QVERIFY(first.ok);
    const QJsonArray dialogs = first.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 1);
    const QJsonObject dialog = dialogs.at(0).toObject();
    // The box is reported ticked although the answer unticks it: the fields show the dialog as it
    // came up.
    QCOMPARE(dialog.value(QStringLiteral("fields")).toObject().value(QStringLiteral("ShowOnStartup")).toBool(), true);
    QCOMPARE(strings(dialog.value(QStringLiteral("rows"))), QStringList{QStringLiteral("02 Oct 2002 : Tessel news")});
    // Result 0 belongs to the wait and result 1 to the setting read after it, by which time the
    // unticked box must have been stored.
    QCOMPARE(resultAt(first, 1).value(QStringLiteral("value")).toString(), QStringLiteral("FALSE"));

    // The next start shows nothing.
    const SRun second = runSteps(box, {waitMs(3000)}, {}, feeds);
    QVERIFY(second.ok);
    QCOMPARE(second.docs.value(QStringLiteral("dialogs")).toArray().size(), 0);
}

// No GUI application is needed here, because the windows belong to the program that runSteps
// starts.
QTEST_GUILESS_MAIN(tst_newsprogram)
#include "tst_newsprogram.moc"
