// The program against a local HTTPS server with a throw-away CA: it trusts the CA only
// when the probe plug-in is handed it (TESSEL_PROBE_CA_FILE), which is how the download
// tests of every plug-in reach their server. The start-up update check is the request.

#include "App/tests/AppSandbox.h"
#include "Lib/tests/TestHttpsServer.h"

#include <QProcess>
#include <QSettings>
#include <QtTest>

class tst_downloadtrust : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
        QVERIFY(m_server.Serve(QStringLiteral("/version"), "0.0.1"));
    }

    void trustedOnlyThroughTheProbe_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("CA handed to the probe") << true;
        QTest::newRow("no CA") << false;
    }

    void trustedOnlyThroughTheProbe()
    {
        QFETCH(bool, trusted);
        AppSandbox box;
        QVERIFY(box.isValid());
        box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
        {
            QDir().mkpath(QFileInfo(box.configFile()).path());
            QSettings settings(box.configFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Update/VersionAddress"), m_server.Url(QStringLiteral("/version")));
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("TESSEL_PROBE_HOLD"), QStringLiteral("120000"));
        // Qt ignores the variable OpenSSL tools read: it proves nothing on its own.
        env.insert(QStringLiteral("SSL_CERT_FILE"), m_server.CaFile());
        if (trusted)
            env.insert(QString::fromLatin1(TestHttps::CHttpsServer::ProbeCaVariable()), m_server.CaFile());
        const int requests = m_server.Requests().size();
        const int refused = m_server.FailedHandshakes().size();

        QProcess program;
        box.start(program, {}, env);
        QVERIFY(program.waitForStarted(30000));
        if (trusted) {
            QTRY_VERIFY_WITH_TIMEOUT(m_server.Requests().size() > requests, 90000);
            QCOMPARE(m_server.Requests().mid(requests), QStringList{QStringLiteral("/version")});
            QCOMPARE(m_server.FailedHandshakes().size(), refused);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_server.FailedHandshakes().size() > refused, 90000);
            QCOMPARE(m_server.Requests().size(), requests);
        }
        program.kill();
        QVERIFY(program.waitForFinished(30000));
    }

private:
    TestHttps::CHttpsServer m_server;
};

QTEST_GUILESS_MAIN(tst_downloadtrust)
#include "tst_downloadtrust.moc"
