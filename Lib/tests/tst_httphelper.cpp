/*
 * Drives CHttpHelper against a local test server and checks the response, the downloaded file, the
 * error state and the requests the server received. initTestCase sets up the routes once; init
 * clears the server's counts and the download target before each row, so no row sees the traffic
 * or the file of another. Run performs one request, into memory or a file, synchronous or
 * asynchronous, and returns when it is over. Tests that look at a helper in the middle of a
 * request, chain requests or destroy the helper call it directly instead.
 */
#include "Lib/HttpHelper.h"
#include "Lib/tests/TestHttpServer.h"

#include <QFile>
#include <QHash>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <utility>
#include <vector>

namespace {

using TestHttp::CTestServer;
using TestHttp::Route;

QByteArray BinaryBody()
{
    // One MiB of repeatable bytes. Every seventh byte is zero, so code that treats the body as a
    // terminated string would cut it short. The term i / 4096 shifts the pattern from block to
    // block, so a lost or repeated block shows: byte 1 is 31, and byte 4096 is (126976 + 1) & 0xff
    // = 1.
    QByteArray body(1024 * 1024, '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i % 7 == 0 ? 0 : (i * 31 + i / 4096) & 0xff);
    return body;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which can't be mistaken for the 1 MiB body the
    // callers compare with.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray ChainPath(int hops, const char *end, int index)
{
    // ChainPath(10, "text", 0) gives "/chain10-text-0". The number of hops and the target are part
    // of the name, so the four chains do not share a route.
    return "/chain" + QByteArray::number(hops) + '-' + end + '-' + QByteArray::number(index);
}

// Holds characters of two, three and four bytes in UTF-8 and a line feed, so a wrong charset or a
// split character on the way to the wide string changes the result.
const QString TextBody = QStringLiteral("Grüße aus Köln – ☃ \U0001F600 κόσμε\nline two");
// Upper limit in milliseconds for waiting on an event; the waits end as soon as their condition
// holds.
constexpr int AsyncWait = 10000;
// Milliseconds after which a helper gives up on "/silent". It has to stay well below AsyncWait, or
// the test would stop waiting before the helper reports its timeout.
constexpr int ShortTimeout = 400;

} // namespace

class tst_httphelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void getIntoMemory_data();
    void getIntoMemory();
    void downloadIntoFile_data();
    void downloadIntoFile();
    void failures_data();
    void failures();
    void redirectChain_data();
    void redirectChain();

    void missingFolderSendsNoRequest_data();
    void missingFolderSendsNoRequest();
    void secondRequestResetsStateFirst();
    void handlerMayStartNextRequest();
    void destroyedWithRequestInFlight();
    void timeoutDefaultsWithoutStore();

private:
    void Run(CHttpHelper &helper, bool toFile, bool async, const QString &url);

    CTestServer m_server;
    QTemporaryDir m_dir;
    // Target of the downloads. init sets it again before each row, because
    // missingFolderSendsNoRequest points it at a folder that does not exist.
    QString m_sFile;
    // Port on which connections are refused; failures_data builds its URL from it, which works
    // because QtTest calls initTestCase before any data function.
    quint16 m_nRefusedPort = 0;
};

void tst_httphelper::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.Listen());

    // A port that was just free: nobody listens there any more.
    QTcpServer probe;
    // Port 0 lets the system choose a free port.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_nRefusedPort = probe.serverPort();
    probe.close();

    Route text;
    text.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    text.body = TextBody.toUtf8();
    m_server.SetRoute("/text", text);

    Route binary;
    binary.headers.push_back({"Content-Type", "application/octet-stream"});
    binary.body = BinaryBody();
    m_server.SetRoute("/binary", binary);

    m_server.Redirect("/found", 302, m_server.Url(QStringLiteral("/text")).toUtf8());
    m_server.Redirect("/seeother", 303, "/text");   // relative location
    m_server.Redirect("/found-binary", 302, "/binary");
    m_server.Redirect("/seeother-binary", 303, m_server.Url(QStringLiteral("/binary")).toUtf8());
    // Two hops to the text: first to "/found", then on to "/text".
    m_server.Redirect("/twice", 302, "/found");
    // Chains of 10 and 11 redirects: /chain<n>-0 to /chain<n>-<n-1>, then the text or
    // the binary body.
    for (const int hops : {10, 11}) {
        for (const char *end : {"text", "binary"}) {
            for (int i = 0; i < hops; ++i) {
                // With 10 hops, step 3 points to step 4 and step 9, the last one, to "/text" or
                // "/binary".
                const QByteArray next = i + 1 < hops ? ChainPath(hops, end, i + 1) : QByteArray("/") + end;
                // Even steps answer 302 and odd steps 303, so each chain mixes both codes.
                m_server.Redirect(ChainPath(hops, end, i), i % 2 ? 303 : 302, next);
            }
        }
    }
    m_server.Redirect("/loop-a", 302, "/loop-b");
    m_server.Redirect("/loop-b", 302, "/loop-a");

    // A redirect status without a Location header: there is nowhere to go, and the body must not
    // pass for the answer.
    Route noLocation;
    noLocation.status = 302;
    noLocation.reason = "Found";
    noLocation.body = "moved, but nobody says where";
    m_server.SetRoute("/no-location", noLocation);

    // Has a Location header, but 300 is expected to end in an error, not to be followed to
    // "/text".
    Route choices;
    choices.status = 300;
    choices.reason = "Multiple Choices";
    choices.headers.push_back({"Location", "/text"});
    choices.body = "pick one";
    m_server.SetRoute("/choices", choices);

    // The timeout row and the tests that catch a request in flight rely on this path never getting
    // an answer.
    Route silent;
    silent.silent = true;
    m_server.SetRoute("/silent", silent);

    Route serverError;
    serverError.status = 500;
    serverError.reason = "Internal Server Error";
    serverError.body = "broken";
    m_server.SetRoute("/broken", serverError);
}

void tst_httphelper::init()
{
    m_server.ResetCounts();
    m_sFile = m_dir.filePath(QStringLiteral("download.bin"));
    // Without this a file left by an earlier row could pass for a fresh download, or for one that
    // a failed request left behind.
    QFile::remove(m_sFile);
}

// Starts one request of the given kind and returns once it has finished.
void tst_httphelper::Run(CHttpHelper &helper, bool toFile, bool async, const QString &url)
{
    int finished = 0;
    // Disconnects when Run returns, also when a check below returns early. Declared after
    // finished, it is destroyed first, so the handler never writes to a counter that is gone.
    boost::signals2::scoped_connection connection
        = helper.sigRequestFinished.connect([&finished] { ++finished; });
    const std::wstring wurl = url.toStdWString();
    const std::wstring path = m_sFile.toStdWString();
    if (async) {
        if (toFile)
            helper.DownloadFileAsync(path, wurl);
        else
            helper.GetAsync(wurl);
        // The macro runs the event loop while it waits, and the asynchronous request needs that
        // loop to make progress. On a timeout it returns from Run alone, and the caller goes on to
        // its own checks.
        QTRY_VERIFY_WITH_TIMEOUT(finished > 0, AsyncWait);
    } else if (toFile) {
        helper.DownloadFile(path, wurl, false);
    } else {
        helper.Get(wurl);
    }
    // Let anything still queued arrive before counting the events.
    QTest::qWait(20);
    // An asynchronous request raises the event exactly once, a synchronous one not at all.
    QCOMPARE(finished, async ? 1 : 0);
}

void tst_httphelper::getIntoMemory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("async");
    // The paths the server must have been asked for, in order, including each redirect on the way.
    QTest::addColumn<QByteArrayList>("chain");

    for (const bool async : {false, true}) {
        const char *kind = async ? "async" : "sync";
        QTest::addRow("200 %s", kind) << "/text" << async << QByteArrayList{"/text"};
        QTest::addRow("302 %s", kind) << "/found" << async << QByteArrayList{"/found", "/text"};
        QTest::addRow("303 relative %s", kind)
            << "/seeother" << async << QByteArrayList{"/seeother", "/text"};
        QTest::addRow("two redirects %s", kind)
            << "/twice" << async << QByteArrayList{"/twice", "/found", "/text"};
    }
}

void tst_httphelper::getIntoMemory()
{
    QFETCH(QString, path);
    QFETCH(bool, async);
    QFETCH(QByteArrayList, chain);

    CHttpHelper helper;
    Run(helper, false, async, m_server.Url(path));

    QVERIFY2(helper.IsSuccess(), qPrintable(helper.GetErrorString()));
    QCOMPARE(helper.GetErrorCode(), 0);
    QCOMPARE(helper.GetErrorString(), QString());
    QCOMPARE(QString::fromStdWString(helper.GetResponse()), TextBody);
    QCOMPARE(m_server.Chain(), chain);
}

void tst_httphelper::downloadIntoFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("async");

    for (const bool async : {false, true}) {
        const char *kind = async ? "async" : "sync";
        QTest::addRow("200 %s", kind) << "/binary" << async;
        QTest::addRow("302 %s", kind) << "/found-binary" << async;
        QTest::addRow("303 %s", kind) << "/seeother-binary" << async;
    }
}

void tst_httphelper::downloadIntoFile()
{
    QFETCH(QString, path);
    QFETCH(bool, async);

    // An older, longer file of that name must be replaced, not overwritten in part.
    {
        // The inner block closes the file, and so writes it out, before the helper opens the same
        // path.
        QFile old(m_sFile);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Twice the size of the body: if the file were not cut, 1 MiB of x would remain behind the
        // new data and the size check below would fail.
        old.write(QByteArray(2 * 1024 * 1024, 'x'));
    }

    CHttpHelper helper;
    Run(helper, true, async, m_server.Url(path));

    QVERIFY2(helper.IsSuccess(), qPrintable(helper.GetErrorString()));
    QCOMPARE(helper.GetErrorCode(), 0);
    QCOMPARE(helper.GetErrorString(), QString());
    // The body of a file download must not be kept in memory as well.
    QVERIFY(helper.GetResponse().empty());
    const QByteArray written = ReadFile(m_sFile);
    QCOMPARE(written.size(), BinaryBody().size());
    // Compared with QVERIFY after the size check, so a failure does not try to print binary data.
    QVERIFY(written == BinaryBody());
}

void tst_httphelper::failures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("async");
    QTest::addColumn<int>("error");

    const QString refused = QStringLiteral("http://127.0.0.1:%1/text").arg(m_nRefusedPort);
    for (const bool toFile : {false, true}) {
        for (const bool async : {false, true}) {
            const QByteArray kind = QByteArray(toFile ? "file " : "memory ")
                                    + (async ? "async" : "sync");
            // Puts the case in front of the kind, giving row names such as "404 memory sync". It
            // captures the loop variables by reference, which is fine because it is not used
            // beyond this pass.
            auto row = [&](const char *name, const QString &url, int error) {
                QTest::addRow("%s %s", name, kind.constData()) << url << toFile << async << error;
            };
            row("404", m_server.Url(QStringLiteral("/missing")),
                QNetworkReply::ContentNotFoundError);
            row("500", m_server.Url(QStringLiteral("/broken")),
                QNetworkReply::InternalServerError);
            row("redirect loop", m_server.Url(QStringLiteral("/loop-a")),
                QNetworkReply::TooManyRedirectsError);
            // Neither may end as a success whose body is the redirect page.
            row("302 without location", m_server.Url(QStringLiteral("/no-location")),
                QNetworkReply::ProtocolFailure);
            row("300 not followed", m_server.Url(QStringLiteral("/choices")),
                QNetworkReply::ProtocolFailure);
            row("never answers", m_server.Url(QStringLiteral("/silent")),
                QNetworkReply::TimeoutError);
            row("connection refused", refused, QNetworkReply::ConnectionRefusedError);
        }
    }
}

void tst_httphelper::failures()
{
    QFETCH(QString, url);
    QFETCH(bool, toFile);
    QFETCH(bool, async);
    QFETCH(int, error);

    if (toFile) {
        QFile old(m_sFile);
        // The failed request must remove this older file too, so that a caller cannot take it for
        // the result.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older download");
    }

    CHttpHelper helper;
    // Set for all rows, though it is meant for the path that never answers: with the default of
    // 60000 ms that row would outlast AsyncWait.
    helper.SetTimeout(ShortTimeout);
    Run(helper, toFile, async, url);

    QVERIFY(!helper.IsSuccess());
    QCOMPARE(helper.GetErrorCode(), error);
    QVERIFY(!helper.GetErrorString().isEmpty());
    QVERIFY(helper.GetResponse().empty());
    QVERIFY2(!QFile::exists(m_sFile), "a failed download must leave no file behind");
}

void tst_httphelper::redirectChain_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("async");
    for (const int hops : {10, 11}) {
        for (const bool toFile : {false, true}) {
            for (const bool async : {false, true}) {
                QTest::addRow("%d hops %s %s", hops, toFile ? "file" : "memory", async ? "async" : "sync")
                    << hops << toFile << async;
            }
        }
    }
}

// Ten redirects in a row are followed; the eleventh ends the request with an error, and
// no request is sent for its target.
void tst_httphelper::redirectChain()
{
    QFETCH(int, hops);
    QFETCH(bool, toFile);
    QFETCH(bool, async);
    const char *end = toFile ? "binary" : "text";

    CHttpHelper helper;
    Run(helper, toFile, async, m_server.Url(QString::fromLatin1(ChainPath(hops, end, 0))));

    // Every hop was asked for once, and the target only when reached.
    QList<QByteArray> expected;
    // Both chain lengths come to 11 requests. With 10 hops these are steps 0 to 9 and the target;
    // with 11 hops they are steps 0 to 10, and the answer to step 10 is the eleventh redirect,
    // which is not followed.
    for (int i = 0; i < hops; ++i)
        expected << ChainPath(hops, end, i);
    const bool followed = hops == 10;
    if (followed)
        expected << QByteArray("/") + end;
    QCOMPARE(m_server.Chain(), expected);

    if (followed) {
        QVERIFY2(helper.IsSuccess(), qPrintable(helper.GetErrorString()));
        if (toFile)
            QVERIFY(ReadFile(m_sFile) == BinaryBody());
        else
            QCOMPARE(QString::fromStdWString(helper.GetResponse()), TextBody);
    } else {
        QVERIFY(!helper.IsSuccess());
        QCOMPARE(helper.GetErrorCode(), int(QNetworkReply::TooManyRedirectsError));
        QVERIFY(helper.GetResponse().empty());
        QVERIFY(!QFile::exists(m_sFile));
    }
}

void tst_httphelper::missingFolderSendsNoRequest_data()
{
    QTest::addColumn<bool>("async");
    QTest::newRow("sync") << false;
    QTest::newRow("async") << true;
}

void tst_httphelper::missingFolderSendsNoRequest()
{
    QFETCH(bool, async);

    // The target can't be created because its folder is missing, and the helper is not expected to
    // make the folder.
    m_sFile = m_dir.filePath(QStringLiteral("no-such-folder/download.bin"));
    CHttpHelper helper;
    // Run also checks the event here: the asynchronous call has to report its end once, although
    // nothing is sent.
    Run(helper, true, async, m_server.Url(QStringLiteral("/binary")));

    QVERIFY(!helper.IsSuccess());
    QVERIFY(helper.GetErrorCode() != 0);
    QVERIFY(!helper.GetErrorString().isEmpty());
    // Zero connections show that the target is tried before the network is used.
    QCOMPARE(m_server.Connections(), 0);
    QVERIFY(!QFile::exists(m_sFile));
}

void tst_httphelper::secondRequestResetsStateFirst()
{
    CHttpHelper helper;
    helper.SetTimeout(ShortTimeout);
    helper.Get(m_server.WUrl(QStringLiteral("/text")));
    QVERIFY(helper.IsSuccess());
    QVERIFY(!helper.GetResponse().empty());

    int finished = 0;
    helper.sigRequestFinished.connect([&finished] { ++finished; });
    helper.GetAsync(m_server.WUrl(QStringLiteral("/silent")));
    // Still running: nothing of the first request may show.
    QVERIFY(!helper.IsSuccess());
    QVERIFY(helper.GetResponse().empty());
    // While a request runs, IsSuccess is false and the error code is 0, so a code of 0 alone does
    // not mean success.
    QCOMPARE(helper.GetErrorCode(), 0);
    // Ends after about 400 ms, when the helper gives up on the silent path.
    QTRY_COMPARE_WITH_TIMEOUT(finished, 1, AsyncWait);
    QVERIFY(!helper.IsSuccess());

    // After a failure a success reports no error any more.
    helper.Get(m_server.WUrl(QStringLiteral("/text")));
    QVERIFY(helper.IsSuccess());
    QCOMPARE(helper.GetErrorCode(), 0);
    QCOMPARE(helper.GetErrorString(), QString());
    QCOMPARE(QString::fromStdWString(helper.GetResponse()), TextBody);
}

void tst_httphelper::handlerMayStartNextRequest()
{
    // Callers chain requests from the completion event; each one gets its own event.
    CHttpHelper helper;
    int finished = 0;
    helper.sigRequestFinished.connect([&] {
        // Only the first event starts another request; without this condition the download's own
        // event would start the next one, and so on without end.
        if (++finished == 1)
            helper.DownloadFileAsync(m_sFile.toStdWString(),
                                     m_server.WUrl(QStringLiteral("/found-binary")));
    });
    helper.GetAsync(m_server.WUrl(QStringLiteral("/found")));
    QTRY_COMPARE_WITH_TIMEOUT(finished, 2, AsyncWait);
    // Leaves time for a surplus third event, which the comparison below would then catch.
    QTest::qWait(20);
    QCOMPARE(finished, 2);
    QVERIFY(helper.IsSuccess());
    QVERIFY(ReadFile(m_sFile) == BinaryBody());
}

void tst_httphelper::destroyedWithRequestInFlight()
{
    // Declared outside the block so that it outlives the helper whose handler writes to it.
    int finished = 0;
    {
        CHttpHelper helper;
        helper.sigRequestFinished.connect([&finished] { ++finished; });
        helper.DownloadFileAsync(m_sFile.toStdWString(), m_server.WUrl(QStringLiteral("/silent")));
        // Waits until the server has the request, so that the helper is destroyed while it really
        // is in flight.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.Requests().size(), 1, AsyncWait);
        // The target exists before any data has arrived, so the destructor has something to
        // remove.
        QVERIFY(QFile::exists(m_sFile));
    }
    QTest::qWait(50);
    QCOMPARE(finished, 0);
    QVERIFY2(!QFile::exists(m_sFile), "an unfinished download must leave no file behind");

    // Destroyed from a timer while its synchronous call waits.
    auto *helper = new CHttpHelper;
    // Becomes null when the object is destroyed. After Get returns, the plain pointer is dangling
    // and only this one may be looked at.
    QPointer<QObject> watch(helper);
    // Fires inside the event loop that Get runs while it waits. No short timeout is set here, so
    // it is the deletion, long before the default 60000 ms, that has to end the call.
    QTimer::singleShot(100, [helper] { delete helper; });
    helper->Get(m_server.WUrl(QStringLiteral("/silent")));
    QVERIFY(watch.isNull());
}

void tst_httphelper::timeoutDefaultsWithoutStore()
{
    // Without the application there is no settings store: the platform settings are not
    // read behind its back, and the built-in default holds.
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    // 5 is far from the expected 60000, so a helper that read this setting would give itself away.
    settings.setValue(QStringLiteral("Network/HttpTimeout"), 5);
    settings.sync();
    QCOMPARE(CHttpHelper().GetTimeout(), 60000);
    settings.remove(QStringLiteral("Network/HttpTimeout"));

    CHttpHelper helper;
    helper.SetTimeout(1500);
    QCOMPARE(helper.GetTimeout(), 1500);
    // Zero does not mean waiting forever; it brings back the default.
    helper.SetTimeout(0);
    QCOMPARE(helper.GetTimeout(), 60000);
}

QTEST_GUILESS_MAIN(tst_httphelper)
#include "tst_httphelper.moc"
