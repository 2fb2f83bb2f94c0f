// The project creators' services: the frameworks list from a local HTTPS server with a
// throw-away CA (trusted, untrusted, redirected to http, stalled), the download address
// from its setting, unpacking good and hostile archives, file removal, numbers from text.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Lib/HttpHelper.h"
#include "Lib/tests/TestHttpsServer.h"
#include "Lib/tests/ZipFixture.h"
#include "PluginLib/CreatorServices.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/CreatorTestRegistry.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TE::PluginLib;
using namespace CreatorTest;

namespace {

// The names below folder alone, folders with a trailing "/".
QStringList Names(const QString &folder)
{
    // The order given by Tree() is kept, and the callers' comparisons depend on it.
    QStringList names;
    for (const QString &item : Tree(folder)) {
        if (item.contains(QStringLiteral("->")))
            names << item.section(QStringLiteral("->"), 0, 0);
        else
            names << item.section(QLatin1Char('='), 0, 0);
    }
    return names;
}

// The download is compared with this text as a whole, so line breaks and blanks count too.
const QByteArray kList = "<?xml version=\"1.0\"?>\n<root>\n"
                         "  <vantor7 link=\"vantor-7.1.zip\" size=\"123\" ver=\"7.1\"/>\n</root>\n";
// The path the client has to ask for: the "/download/frameworks2/" that ends the base address,
// plus the file name. It serves both as the route set on the servers and as the expected entry in
// their request logs.
const QString kListPath = QStringLiteral("/download/frameworks2/frameworks.xml");

} // namespace

// Qt Test runs the private slots in the order declared here, each with the rows of its _data twin
// if it has one. The two servers live for the whole run, while the folder and the registry are
// renewed by init() and cleanup() around every row.
class tst_creatorservices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frameworksBaseUrl_data();
    void frameworksBaseUrl();
    void frameworksListTrusted();
    void frameworksListRefused_data();
    void frameworksListRefused();
    void frameworksListFromAStalledServer_data();
    void frameworksListFromAStalledServer();

    void hostileArchives_data();
    void hostileArchives();
    void goodArchives_data();
    void goodArchives();
    void damagedArchives();

    void textToInt_data();
    void textToInt();
    void removeFileIfExists();

private:
    // Writes the download server setting that the base address is built from. It needs the
    // registry made by init(), so it can't be called from a _data function, which runs before
    // init().
    void SetServer(const QString &address) { m_pRegistry->SetValue(L"Network", L"DownloadServer", W(address)); }

    TestHttps::CHttpsServer m_trusted;
    // Same kind of server as m_trusted, but its CA is never passed to TrustInThisProcess(), so a
    // client that checks certificates must reject it.
    TestHttps::CHttpsServer m_untrusted;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Keeps its file inside m_dir, so it has to be let go before the folder. Declared after m_dir,
    // it is also destroyed first.
    std::unique_ptr<CTERegistryManager> m_pRegistry;
};

void tst_creatorservices::initTestCase()
{
    QVERIFY2(m_trusted.Start(), qPrintable(m_trusted.Error()));
    QVERIFY2(m_untrusted.Start(), qPrintable(m_untrusted.Error()));
    // Trust is given to the CA of m_trusted alone. Adding the other CA would make the "untrusted
    // certificate" row download the list instead of failing.
    QVERIFY(TestHttps::CHttpsServer::TrustInThisProcess(m_trusted.CaFile()));
    QVERIFY(m_trusted.Serve(kListPath, kList));
    QVERIFY(m_untrusted.Serve(kListPath, kList));
}

void tst_creatorservices::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The settings file lies in the temporary folder, so a value set by one row can't leak into
    // the next. hostileArchives() has to leave this file name out of its listing.
    m_pRegistry = UseRegistry(m_dir->filePath(QStringLiteral("TesselIDE.conf")));
    // A stalled transfer fails after two seconds.
    m_pRegistry->SetValue(L"Network", L"HttpTimeout", L"2");
    QVERIFY(m_trusted.ClearRoutes());
}

void tst_creatorservices::cleanup()
{
    // The registry goes first, because reset() below deletes the folder that holds its file.
    DropRegistry(m_pRegistry);
    m_dir.reset();
}

void tst_creatorservices::frameworksBaseUrl_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("base");
    // An empty setting falls back to the default server. The path is appended here without a
    // slash, so the default has to end with one.
    QTest::newRow("unset: our server over https")
        << "" << Q(CHttpHelper::DefaultDownloadServer) + QStringLiteral("download/frameworks2/");
    QTest::newRow("set, with a slash") << "https://mirror.test/pub/" << "https://mirror.test/pub/download/frameworks2/";
    // The missing slash is added, while the row above must not get a second one.
    QTest::newRow("set, without") << "https://mirror.test" << "https://mirror.test/download/frameworks2/";
    QTest::newRow("blanks around") << "  https://m.test/ " << "https://m.test/download/frameworks2/";
}

void tst_creatorservices::frameworksBaseUrl()
{
    QFETCH(QString, setting);
    QFETCH(QString, base);
    QVERIFY(Q(CHttpHelper::DefaultDownloadServer).startsWith(QStringLiteral("https://")));
    SetServer(setting);
    QCOMPARE(Q(GetFrameworksBaseUrl()), base);
    // Holds for each row: the list's file name can be appended directly, and exactly this folder
    // is reached.
    QVERIFY(Q(GetFrameworksBaseUrl()).endsWith(QStringLiteral("/download/frameworks2/")));
}

void tst_creatorservices::frameworksListTrusted()
{
    SetServer(m_trusted.Url());
    QCOMPARE(Q(DownloadFrameworksList()), QString::fromUtf8(kList));
    // A redirect that stays on https is followed.
    QVERIFY(m_trusted.Serve(QStringLiteral("/moved.xml"), "<root><moved/></root>"));
    QVERIFY(m_trusted.Redirect(kListPath, m_trusted.Url(QStringLiteral("/moved.xml"))));
    QCOMPARE(Q(DownloadFrameworksList()), QStringLiteral("<root><moved/></root>"));
}

void tst_creatorservices::frameworksListRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("untrusted certificate") << "untrusted";
    QTest::newRow("redirect to http") << "http";
    QTest::newRow("not found") << "missing";
    QTest::newRow("nobody listening") << "closed";
    QTest::newRow("plain http server address") << "plain";
}

// Every kind has to end the same way, with an empty string, since that is how
// DownloadFrameworksList() reports failure. The branches only set up the cause.
void tst_creatorservices::frameworksListRefused()
{
    QFETCH(QString, kind);
    // The request log of the shared server may already hold entries from earlier rows, so the
    // redirect check below looks only at those added after this point.
    const int before = m_trusted.Requests().size();
    if (kind == QLatin1String("untrusted")) {
        SetServer(m_untrusted.Url());
    } else if (kind == QLatin1String("http")) {
        // The target would answer the list over plain http on the same port's address.
        SetServer(m_trusted.Url());
        QString target = m_trusted.Url(QStringLiteral("/plain.xml"));
        // Only the scheme changes; host and port stay, so the redirect is a pure step down from
        // https.
        target.replace(QStringLiteral("https:"), QStringLiteral("http:"));
        QVERIFY(m_trusted.Redirect(kListPath, target));
    } else if (kind == QLatin1String("missing")) {
        // The server is reachable and trusted, but the path now starts with /elsewhere/, for which
        // no route is set. An error answer must not be passed on as the list.
        SetServer(m_trusted.Url(QStringLiteral("/elsewhere/")));
    } else if (kind == QLatin1String("closed")) {
        // Listening without a port number lets the system pick a free one. Once the probe is
        // closed, nobody listens there and the connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        SetServer(QStringLiteral("https://127.0.0.1:%1/").arg(port));
    } else {
        // The TLS server does not speak plain http: no answer to take for the list.
        SetServer(QStringLiteral("http://127.0.0.1:%1/").arg(m_trusted.Port()));
    }
    // Counted before the download, as the check below expects exactly one more: a single attempt
    // without a retry. That check polls, because the server may note the failed handshake after
    // the client has already returned.
    const int refusedBefore = m_untrusted.FailedHandshakes().size();
    QCOMPARE(Q(DownloadFrameworksList()), QString());
    if (kind == QLatin1String("untrusted")) {
        // The client refused the certificate: no request was sent.
        QTRY_COMPARE(m_untrusted.FailedHandshakes().size(), refusedBefore + 1);
        QVERIFY(m_untrusted.Requests().isEmpty());
    }
    if (kind == QLatin1String("http")) {
        // Only the redirecting request reached the server.
        QCOMPARE(m_trusted.Requests().mid(before), QStringList{kListPath});
    }
}

void tst_creatorservices::frameworksListFromAStalledServer_data()
{
    QTest::addColumn<bool>("afterHeaders");
    QTest::newRow("nothing sent") << false;
    QTest::newRow("headers and a few bytes") << true;
}

void tst_creatorservices::frameworksListFromAStalledServer()
{
    QFETCH(bool, afterHeaders);
    SetServer(m_trusted.Url());
    // With afterHeaders the answer has begun, so the time-out must also cover the body, and the
    // few bytes received must not be returned as a list.
    QVERIFY(m_trusted.Stall(kListPath, afterHeaders));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Q(DownloadFrameworksList()), QString());
    // Ended by the two-second transfer time-out, not by the server (which waits an hour).
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    // Shows that the request arrived, so the empty result comes from the stall and not from a
    // failed connection.
    QVERIFY(m_trusted.Requests().contains(kListPath));
}

void tst_creatorservices::hostileArchives_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("prefix");
    // Dropping the top folder would turn this name into a harmless "evil.txt", yet the archive
    // must still be refused: the full stored name counts.
    QTest::newRow("parent entry") << "../evil.txt" << false << "";
    // Without its top folder this is a/../../../evil.txt: one level down, three up, so two above
    // the target out/site. That is the temporary folder itself, where the listing would show the
    // file.
    QTest::newRow("parent inside a name") << "site/a/../../../evil.txt" << false << "";
    // Backslashes count as separators here, on systems where they are legal in file names too.
    QTest::newRow("parent with backslashes") << "site\\..\\..\\evil.txt" << false << "";
    // The "@" stands for the temporary folder, which does not exist yet when the rows are built.
    // The test fills it in.
    QTest::newRow("absolute entry") << "@/evil.txt" << false << "";
    QTest::newRow("drive entry") << "C:/evil.txt" << false << "";
    QTest::newRow("link entry") << "site/link" << true << "";
    // The prefix "core/" would leave this entry out of the extraction, but a link anywhere in the
    // archive is enough to refuse it.
    QTest::newRow("link outside the prefix") << "other/link" << true << "core/";
}

void tst_creatorservices::hostileArchives()
{
    QFETCH(QString, name);
    QFETCH(bool, link);
    QFETCH(QString, prefix);
    const QString zip = m_dir->filePath(QStringLiteral("release.zip"));
    const QString target = m_dir->filePath(QStringLiteral("out/site"));
    QVERIFY(QDir().mkpath(target));
    // Good entries first: the hostile one comes last, and still nothing is written.
    std::vector<SZipEntry> entries{{QStringLiteral("site/"), {}},
                                   {QStringLiteral("site/core/index.php"), "<?php echo 1;"},
                                   {QStringLiteral("site/readme.txt"), "read me"}};
    name.replace(QLatin1Char('@'), m_dir->path());
    // For a link entry the data is the path it points to; for a plain file it is the content.
    SZipEntry hostile{name, link ? QByteArray("/etc/passwd") : QByteArray("owned")};
    hostile.bLink = link;
    entries.push_back(hostile);
    QVERIFY(WriteZip(zip, entries));

    QVERIFY(!ExtractZipArchive(W(zip), W(target), true, W(prefix), L"Unpacking", true));
    // Lists the whole temporary folder and not just the target, so a file that escaped upwards by
    // one or two levels is caught as well.
    QStringList names = Names(m_dir->path());
    names.removeAll(QStringLiteral("TesselIDE.conf"));
    QCOMPARE(names, (QStringList{QStringLiteral("out/"), QStringLiteral("out/site/"), QStringLiteral("release.zip")}));
    // A refused archive stays where it was.
    QVERIFY(QFile::exists(zip));
}

void tst_creatorservices::goodArchives_data()
{
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("tree");
    // The tree rows are written in sorted order, as the comparison is sensitive to order. The two
    // "over/" items missing here are added by the test.
    QTest::newRow("whole") << false << ""
                           << QStringList{"old.txt=old", "release-1.2/", "release-1.2/core/",
                                          "release-1.2/core/a.php=a", "release-1.2/core/sub/",
                                          "release-1.2/core/sub/b.php=b", "release-1.2/index.php=index"};
    QTest::newRow("top folder dropped")
        << true << ""
        << QStringList{"core/", "core/a.php=a", "core/sub/", "core/sub/b.php=b", "index.php=index", "old.txt=old",
                       "over/", "over/old.txt=new"};
    // The prefix is matched after the top folder is gone, and is then cut off itself:
    // release-1.2/core/sub/b.php becomes core/sub/b.php and lands as sub/b.php.
    QTest::newRow("prefix after the top folder")
        << true << "core/" << QStringList{"a.php=a", "old.txt=old", "sub/", "sub/b.php=b"};
    // Extracting nothing still counts as success, unlike an archive without entries, which
    // damagedArchives() expects to fail.
    QTest::newRow("prefix that matches nothing") << true << "none/" << QStringList{"old.txt=old"};
    // over/old.txt loses its prefix and so falls on the old.txt already in the target, whose "old"
    // becomes "new".
    QTest::newRow("existing file overwritten")
        << true << "over/" << QStringList{"old.txt=new"};
}

void tst_creatorservices::goodArchives()
{
    QFETCH(bool, drop);
    QFETCH(QString, prefix);
    QFETCH(QStringList, tree);
    const QString zip = m_dir->filePath(QStringLiteral("release.zip"));
    const QString target = m_dir->filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkpath(target));
    // A file present beforehand shows that extraction adds to the folder and does not clear it
    // first.
    QFile old(target + QStringLiteral("/old.txt"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Only the top folder has an entry of its own. The folders core, core/sub and over must be
    // created from the file paths.
    QVERIFY(WriteZip(zip, {{QStringLiteral("release-1.2/"), {}},
                           {QStringLiteral("release-1.2/index.php"), "index"},
                           {QStringLiteral("release-1.2/core/a.php"), "a"},
                           {QStringLiteral("release-1.2/core/sub/b.php"), "b"},
                           {QStringLiteral("release-1.2/over/old.txt"), "new"}}));
    if (!drop) {
        tree << QStringLiteral("release-1.2/over/") << QStringLiteral("release-1.2/over/old.txt=new");
        // Restores the sorted order after the two additions; otherwise the comparison would fail
        // on order alone.
        tree.sort();
    }
    QVERIFY(ExtractZipArchive(W(zip), W(target), drop, W(prefix), L"", false));
    QCOMPARE(Tree(target), tree);
    // The mode check that follows expects rw-r--r--. Qt reports the current user's rights as
    // separate flags, which here repeat the owner's. It is limited to the row that puts index.php
    // directly into the target.
    QVERIFY(QFile::exists(zip));
    // The modes are the masked ones, whatever the archive stored.
    if (drop && prefix.isEmpty())
        QCOMPARE(QFileInfo(target + QStringLiteral("/index.php")).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                     | QFile::ReadOther);
}

void tst_creatorservices::damagedArchives()
{
    const QString target = m_dir->filePath(QStringLiteral("site"));
    // Not a zip at all, an empty archive, a missing file.
    const QString text = m_dir->filePath(QStringLiteral("text.zip"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Starts with "PK" like a real zip, so testing the first two letters would not be enough to
    // reject it.
    file.write("PK this is not an archive");
    file.close();
    QVERIFY(!ExtractZipArchive(W(text), W(target), false, L"", L"", false));
    const QString empty = m_dir->filePath(QStringLiteral("empty.zip"));
    QVERIFY(WriteZip(empty, {}));
    QVERIFY(!ExtractZipArchive(W(empty), W(target), false, L"", L"", false));
    QVERIFY(!ExtractZipArchive(W(m_dir->filePath(QStringLiteral("none.zip"))), W(target), false, L"", L"", false));
    // The target was never created here, so a failed call must not leave even an empty folder
    // behind.
    QVERIFY(!QFileInfo::exists(target));
}

void tst_creatorservices::textToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("value");
    // Zero also stands for text that can't be read, so a caller can't tell it from a real 0.
    QTest::newRow("empty (a missing size)") << "" << 10 << 0;
    QTest::newRow("decimal") << "1048576" << 10 << 1048576;
    QTest::newRow("negative") << "-12" << 10 << -12;
    QTest::newRow("hexadecimal") << "ff" << 16 << 255;
    // The whole text has to be a number: the leading 12 is not taken.
    QTest::newRow("not a number") << "12kB" << 10 << 0;
    // Above 2147483647, the largest 32-bit int. The result is 0, neither cut to the limit nor
    // wrapped around.
    QTest::newRow("too large") << "99999999999" << 10 << 0;
}

void tst_creatorservices::textToInt()
{
    QFETCH(QString, text);
    QFETCH(int, base);
    QFETCH(int, value);
    QCOMPARE(TextToInt(W(text), base), value);
}

void tst_creatorservices::removeFileIfExists()
{
    const QString file = m_dir->filePath(QStringLiteral("release.zip"));
    const QString folder = m_dir->filePath(QStringLiteral("folder"));
    const QString link = m_dir->filePath(QStringLiteral("link"));
    QVERIFY(WriteZip(file, {{QStringLiteral("a"), "a"}}));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::link(file, link));

    // An empty path, a missing file and a folder must all pass quietly, and the folder must
    // survive.
    RemoveFileIfExists(L"");
    RemoveFileIfExists(W(m_dir->filePath(QStringLiteral("missing"))));
    RemoveFileIfExists(W(folder));
    QVERIFY(QFileInfo(folder).isDir());
    // A link goes, not what it points to.
    RemoveFileIfExists(W(link));
    // isSymLink() looks at the link itself. QFile::exists() follows links, so it would report a
    // dangling link as absent even if it were still there.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFile::exists(file));
    RemoveFileIfExists(W(file));
    QVERIFY(!QFile::exists(file));
    // A link left pointing nowhere goes too.
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone")), link));
    RemoveFileIfExists(W(link));
    QVERIFY(!QFileInfo(link).isSymLink());
}

// Written out by hand so that the application object is a CTestApp. It is created before the test
// object and outlives it.
int main(int argc, char **argv)
{
    CTestApp app(argc, argv);
    tst_creatorservices test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_creatorservices.moc"
