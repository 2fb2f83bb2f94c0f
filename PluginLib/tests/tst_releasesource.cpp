// Release downloads from a local HTTPS server with a throw-away CA: a fresh frameworks
// list (saved as the local copy) and its release unpacked at the project root, the copy
// with its whole-address bkurl when the list does not come, no request without a link,
// and the refusals: less safe schemes, a wrong size or digest, a zip-slip release, an
// untrusted server, a redirect to http.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Framework/Creator/ReleaseSource.h"
#include "Lib/HttpHelper.h"
#include "Lib/tests/TestHttpsServer.h"
#include "Lib/tests/ZipFixture.h"
#include "PluginLib/CreatorServices.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/CreatorTestRegistry.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TE::PluginLib;
using namespace CreatorTest;

namespace {

// Links in the list are resolved against the folder of this path: "vantor/vantor-8.9.20.zip"
// becomes /download/frameworks2/vantor/vantor-8.9.20.zip on the same server.
const QString kListPath = QStringLiteral("/download/frameworks2/frameworks.xml");

} // namespace

// The two servers live for the whole run, while the folder and the settings are made anew for each
// test and each data row. A test chooses its case by serving a list at kListPath, or by pointing
// the server setting at /nothing-here/, where no list is found and CReleaseSource has to turn to
// framework.xml in the user folder.
class tst_ReleaseSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshListReleaseAtTheProjectRoot();
    void copyGivesTheWholeBkurl();
    void noListNoCopyNoRequest();
    void prefixKeepsOnlyItsEntries();
    void missingOrDamagedEntryGivesNoLink_data();
    void missingOrDamagedEntryGivesNoLink();
    void allowedAddresses_data();
    void allowedAddresses();
    void refusedDownloads_data();
    void refusedDownloads();
    void digestChecked();

private:
    // Set this before a CReleaseSource loads or an address is judged: the setting gives the base
    // of the list and release addresses, and its scheme decides whether plain http is accepted.
    void SetServer(const QString &address) { m_pRegistry->SetValue(L"Network", L"DownloadServer", W(address)); }
    // Ends in a slash because callers append file names directly; Project() below does the same.
    QString UserData() const { return m_dir->filePath(QStringLiteral("user")) + QLatin1Char('/'); }
    QString Project() const { return m_dir->filePath(QStringLiteral("project")) + QLatin1Char('/'); }
    // Builds a small release below one top folder and returns its bytes, or an empty array when
    // the zip could not be written, so a caller can tell a broken fixture from a failed download.
    QByteArray ReleaseZip(const QString &name);

    TestHttps::CHttpsServer m_trusted;
    // Its CA is not given to TrustInThisProcess, so a download from it has to fail in the TLS
    // handshake.
    TestHttps::CHttpsServer m_untrusted;
    // Declared before the registry, whose settings file lies in this folder: members are destroyed
    // in reverse order, so the registry goes first, as it does in cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CTERegistryManager> m_pRegistry;
};

QByteArray tst_ReleaseSource::ReleaseZip(const QString &name)
{
    // The zip is written beside user/ and project/, not inside them, so it does not appear in the
    // Tree() comparisons.
    const QString zip = m_dir->filePath(name);
    // All entries share one top folder, which the unpacking can drop, and one file lies two
    // folders deep, which gives the prefix test something to keep.
    if (!WriteZip(zip, {{QStringLiteral("vantor-8.9.20/"), {}},
                        {QStringLiteral("vantor-8.9.20/index.php"), "<?php // front"},
                        {QStringLiteral("vantor-8.9.20/sites/default/default.settings.php"), "<?php\n$settings = [];\n"}}))
        return QByteArray();
    return ReadFile(zip);
}

void tst_ReleaseSource::initTestCase()
{
    QVERIFY2(m_trusted.Start(), qPrintable(m_trusted.Error()));
    QVERIFY2(m_untrusted.Start(), qPrintable(m_untrusted.Error()));
    // Only the first server's CA is added. The "untrusted" row depends on that difference, and the
    // downloads that must succeed depend on this call.
    QVERIFY(TestHttps::CHttpsServer::TrustInThisProcess(m_trusted.CaFile()));
}

void tst_ReleaseSource::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(UserData()));
    QVERIFY(QDir().mkpath(Project()));
    // The settings live in the temporary folder, so a server address set by one test does not
    // reach the next one or the user's own settings.
    m_pRegistry = UseRegistry(m_dir->filePath(QStringLiteral("TesselIDE.conf")));
    m_pRegistry->SetValue(L"Network", L"HttpTimeout", L"5");
    // Tests and rows reuse paths such as /r.zip and the list path, so a route left from an earlier
    // one would answer in place of the expected "not found".
    QVERIFY(m_trusted.ClearRoutes());
    SetServer(m_trusted.Url());
}

void tst_ReleaseSource::cleanup()
{
    // The registry is dropped while the folder with its settings file still exists.
    DropRegistry(m_pRegistry);
    m_dir.reset();
}

// Follows the whole good path: the list is fetched and stored, the link and the check are read
// from it, then the release is downloaded, compared, unpacked and its archive removed.
void tst_ReleaseSource::freshListReleaseAtTheProjectRoot()
{
    const QByteArray release = ReleaseZip(QStringLiteral("release.zip"));
    QVERIFY(!release.isEmpty());
    QVERIFY(m_trusted.Serve(QStringLiteral("/download/frameworks2/vantor/vantor-8.9.20.zip"), release));
    // The size is taken from the bytes really served, because the download below is checked
    // against it. vantor8 has both link and bkurl, which shows that a fresh list answers with
    // link; vantor7 has no size, for the -1 case further down.
    const QByteArray list = "<?xml version=\"1.0\"?>\n<root>\n"
                            "  <vantor7 link=\"vantor/vantor-7.zip\" ver=\"7.98\"/>\n"
                            "  <vantor8 link=\"vantor/vantor-8.9.20.zip\" size=\""
                            + QByteArray::number(release.size()) + "\" ver=\"8.9.20\" bkurl=\"https://mirror.invalid/x.zip\"/>\n</root>\n";
    QVERIFY(m_trusted.Serve(kListPath, list));
    // An old copy is replaced by what arrives.
    QVERIFY(WriteFile(UserData() + QStringLiteral("framework.xml"), "<root><vantor8 bkurl='https://old.invalid/'/></root>"));

    CReleaseSource source(W(UserData()));
    QVERIFY(source.Load());
    QVERIFY(source.IsFresh());
    // The stored copy is the answer byte for byte, not a rewritten XML text.
    QCOMPARE(ReadFile(UserData() + QStringLiteral("framework.xml")), list);
    QCOMPARE(Q(source.GetAttribute(L"vantor8", L"ver")), QStringLiteral("8.9.20"));
    const std::wstring link = source.GetReleaseLink(L"vantor8");
    QCOMPARE(Q(link), Q(GetFrameworksBaseUrl()) + QStringLiteral("vantor/vantor-8.9.20.zip"));
    QCOMPARE(Q(link), m_trusted.Url(QStringLiteral("/download/frameworks2/vantor/vantor-8.9.20.zip")));
    const SReleaseCheck check = source.GetReleaseCheck(L"vantor8");
    QCOMPARE(check.size, qint64(release.size()));
    // An attribute that is absent turns its check off: an empty digest here, and a size of -1 for
    // vantor7 below.
    QVERIFY(check.sha256.empty());
    QCOMPARE(source.GetReleaseCheck(L"vantor7").size, qint64(-1));

    const QString archive = UserData() + QStringLiteral("dpl8tmp.zip");
    // The fourth argument drops the archive's top folder: vantor-8.9.20/index.php arrives as
    // project/index.php. The Tree() comparison would show the version folder if it stayed.
    QVERIFY(DownloadAndUnpack(link, W(archive), W(Project()), true, check));
    QCOMPARE(Tree(Project()), (QStringList{QStringLiteral("index.php=<?php // front"), QStringLiteral("sites/"),
                                           QStringLiteral("sites/default/"),
                                           QStringLiteral("sites/default/default.settings.php=<?php\n$settings = [];\n")}));
    QVERIFY(!QFile::exists(archive));

    // A theme archive from the server's theme folder, into its own folder below the site.
    QVERIFY(WriteZip(m_dir->filePath(QStringLiteral("theme.zip")),
                     {{QStringLiteral("olivero/"), {}}, {QStringLiteral("olivero/olivero.info.yml"), "name: Olivero"}}));
    QVERIFY(m_trusted.Serve(QStringLiteral("/download/frameworks/Vantor8/themes/olivero.zip"),
                            ReadFile(m_dir->filePath(QStringLiteral("theme.zip")))));
    // GetServerUrl takes a path from the server's root, so this address does not go through the
    // frameworks2 folder that the list's links use.
    const std::wstring themeUrl = CReleaseSource::GetServerUrl(L"/download/frameworks/Vantor8/themes/olivero.zip");
    QCOMPARE(Q(themeUrl), m_trusted.Url(QStringLiteral("/download/frameworks/Vantor8/themes/olivero.zip")));
    // The top folder is dropped here too, so olivero/olivero.info.yml lands in themes/olivero/ and
    // not in themes/olivero/olivero/. The target folder does not exist beforehand, and no check is
    // passed.
    QVERIFY(DownloadAndUnpack(themeUrl, W(UserData() + QStringLiteral("vantortheme.zip")),
                              W(Project() + QStringLiteral("themes/olivero")), true));
    QCOMPARE(ReadFile(Project() + QStringLiteral("themes/olivero/olivero.info.yml")), QByteArray("name: Olivero"));
}

void tst_ReleaseSource::copyGivesTheWholeBkurl()
{
    // The server has no list: the copy's bkurl is the address, unchanged, and the copy
    // stays as it was.
    SetServer(m_trusted.Url(QStringLiteral("/nothing-here/")));
    // The entry also has a link, which must be ignored here: a copy answers with bkurl alone. The
    // text has no line feed at its end, which matters for the GetText() comparison.
    const QByteArray copy = "<root>\n<vantor8 link=\"vantor-8.zip\" bkurl=\"" + m_trusted.Url(QStringLiteral("/mirror/v8.zip")).toUtf8()
                            + "\"/>\n</root>";
    QVERIFY(WriteFile(UserData() + QStringLiteral("framework.xml"), copy));
    QVERIFY(m_trusted.Serve(QStringLiteral("/mirror/v8.zip"), ReleaseZip(QStringLiteral("r.zip"))));
    CReleaseSource source(W(UserData()));
    QVERIFY(source.Load());
    QVERIFY(!source.IsFresh());
    // GetText() ends the last line with a line feed that the file does not have; the file itself
    // is compared without it below.
    QCOMPARE(Q(source.GetText()), QString::fromUtf8(copy) + QLatin1Char('\n'));
    QCOMPARE(Q(source.GetReleaseLink(L"vantor8")), m_trusted.Url(QStringLiteral("/mirror/v8.zip")));
    QCOMPARE(ReadFile(UserData() + QStringLiteral("framework.xml")), copy);
    QVERIFY(DownloadAndUnpack(source.GetReleaseLink(L"vantor8"), W(UserData() + QStringLiteral("dpl8tmp.zip")),
                              W(Project()), true, source.GetReleaseCheck(L"vantor8")));
    QVERIFY(QFile::exists(Project() + QStringLiteral("index.php")));
}

void tst_ReleaseSource::noListNoCopyNoRequest()
{
    SetServer(m_trusted.Url(QStringLiteral("/nothing-here/")));
    // init() made an empty user folder, so there is no framework.xml to turn to.
    CReleaseSource source(W(UserData()));
    QVERIFY(!source.Load());
    QVERIFY(!source.IsLoaded());
    QVERIFY(source.GetReleaseLink(L"vantor8").empty());
    QVERIFY(!QFile::exists(UserData() + QStringLiteral("framework.xml")));
    // Counted after Load(), which has itself asked the server for the list; only requests made by
    // the download are of interest.
    const int requests = m_trusted.Requests().size();
    // The link is empty, so the call has to fail before it contacts a server or creates the
    // archive; the empty user folder below proves the second part.
    QVERIFY(!DownloadAndUnpack(source.GetReleaseLink(L"vantor8"), W(UserData() + QStringLiteral("dpl8tmp.zip")),
                               W(Project()), true));
    QCOMPARE(m_trusted.Requests().size(), requests);
    QVERIFY(Tree(UserData()).isEmpty());
    QVERIFY(Tree(Project()).isEmpty());
}

void tst_ReleaseSource::prefixKeepsOnlyItsEntries()
{
    // Top folder dropped, then only what lies below "sites/", without it.
    QVERIFY(m_trusted.Serve(QStringLiteral("/r.zip"), ReleaseZip(QStringLiteral("r.zip"))));
    const QString archive = UserData() + QStringLiteral("r.zip");
    // The order matters: vantor-8.9.20/sites/default/default.settings.php first becomes
    // sites/default/default.settings.php, which matches the prefix, and then
    // default/default.settings.php. index.php does not match and is left out.
    QVERIFY(DownloadAndUnpack(W(m_trusted.Url(QStringLiteral("/r.zip"))), W(archive), W(Project()), true,
                              SReleaseCheck(), L"sites/"));
    QCOMPARE(Tree(Project()), (QStringList{QStringLiteral("default/"),
                                           QStringLiteral("default/default.settings.php=<?php\n$settings = [];\n")}));
    QVERIFY(!QFile::exists(archive));
}

// The fresh column tells whether the list comes from the server or lies in the user folder as the
// copy, which decides if link or bkurl is looked up.
void tst_ReleaseSource::missingOrDamagedEntryGivesNoLink_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("fresh list without the element") << QByteArray("<root><vantor7 link='a.zip'/></root>") << true;
    QTest::newRow("fresh list with an empty link") << QByteArray("<root><vantor8 link=''/></root>") << true;
    QTest::newRow("fresh list, not XML") << QByteArray("<root><vantor8 link='a.zip'>") << true;
    QTest::newRow("fresh list, another root") << QByteArray("<list><vantor8 link='a.zip'/></list>") << true;
    QTest::newRow("copy without bkurl") << QByteArray("<root><vantor8 link='a.zip'/></root>") << false;
    // The address is an https one, so the nesting is what rules it out: an entry counts only
    // directly below the root.
    QTest::newRow("copy, nested element") << QByteArray("<root><x><vantor8 bkurl='https://127.0.0.1/a.zip'/></x></root>")
                                          << false;
}

void tst_ReleaseSource::missingOrDamagedEntryGivesNoLink()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, fresh);
    if (fresh) {
        QVERIFY(m_trusted.Serve(kListPath, list));
    } else {
        SetServer(m_trusted.Url(QStringLiteral("/nothing-here/")));
        QVERIFY(WriteFile(UserData() + QStringLiteral("framework.xml"), list));
    }
    CReleaseSource source(W(UserData()));
    // Load() succeeds for damaged XML too: it tells that a text was obtained, not that it can be
    // parsed. A caller has to test the link for being empty.
    QVERIFY(source.Load());
    QCOMPARE(source.IsFresh(), fresh);
    QCOMPARE(Q(source.GetReleaseLink(L"vantor8")), QString());
}

void tst_ReleaseSource::allowedAddresses_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    // These hosts are not contacted, since IsAllowedUrl only judges the text of an address against
    // the server setting.
    const QString https = QStringLiteral("https://downloads.test/");
    const QString http = QStringLiteral("http://127.0.0.1:8080/");
    QTest::newRow("https under https") << https << "https://mirror.test/a.zip" << true;
    QTest::newRow("http under https") << https << "http://mirror.test/a.zip" << false;
    // Schemes are compared without regard to case; otherwise capitals would get past the rule for
    // http.
    QTest::newRow("HTTP in capitals under https") << https << "HTTP://mirror.test/a.zip" << false;
    QTest::newRow("http under the user's http server") << http << "http://127.0.0.1:8080/a.zip" << true;
    QTest::newRow("https under http") << http << "https://mirror.test/a.zip" << true;
    // This row and the ftp one use the http server, the more lenient setting, to show that it
    // admits http but no further schemes.
    QTest::newRow("file") << http << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << http << "ftp://mirror.test/a.zip" << false;
    QTest::newRow("no host") << https << "https:///a.zip" << false;
    QTest::newRow("relative") << https << "a.zip" << false;
    QTest::newRow("empty") << https << "" << false;
}

void tst_ReleaseSource::allowedAddresses()
{
    QFETCH(QString, server);
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    // Replaces the address from init(), because the same http address may be allowed or not
    // depending on this setting.
    SetServer(server);
    QCOMPARE(CReleaseSource::IsAllowedUrl(W(url)), allowed);
}

void tst_ReleaseSource::refusedDownloads_data()
{
    // The value picks the branch in refusedDownloads(); the row's name is only for the test
    // report.
    QTest::addColumn<QString>("kind");
    QTest::newRow("http bkurl in an https list") << "http bkurl";
    QTest::newRow("wrong size") << "size";
    QTest::newRow("zip-slip release") << "zip-slip";
    QTest::newRow("untrusted server") << "untrusted";
    QTest::newRow("redirect to http") << "redirect";
    QTest::newRow("not found") << "missing";
    QTest::newRow("not a zip") << "damaged";
}

// Each branch changes one thing about an otherwise good download from /r.zip. The common part then
// expects failure, an empty project and nothing written outside it.
void tst_ReleaseSource::refusedDownloads()
{
    QFETCH(QString, kind);
    const QString archive = UserData() + QStringLiteral("dpl8tmp.zip");
    // Where vantor/../../outside.txt would end up if it were unpacked as written below project/.
    const QString outside = m_dir->filePath(QStringLiteral("outside.txt"));
    QByteArray release = ReleaseZip(QStringLiteral("release.zip"));
    std::wstring url = W(m_trusted.Url(QStringLiteral("/r.zip")));
    SReleaseCheck check;
    // Whether the trusted server must see a request during the download itself.
    bool requested = true;
    if (kind == QLatin1String("http bkurl")) {
        SetServer(m_trusted.Url(QStringLiteral("/nothing-here/")));
        QString plain = m_trusted.Url(QStringLiteral("/r.zip"));
        plain.replace(QStringLiteral("https:"), QStringLiteral("http:"));
        QVERIFY(WriteFile(UserData() + QStringLiteral("framework.xml"),
                          "<root><vantor8 bkurl='" + plain.toUtf8() + "'/></root>"));
        CReleaseSource source(W(UserData()));
        QVERIFY(source.Load());
        QVERIFY(source.GetReleaseLink(L"vantor8").empty());
        // The list already refused to give this address. It is now passed on directly, so the
        // downloader has to turn it down by itself, without a request.
        url = W(plain);
        requested = false;
    } else if (kind == QLatin1String("size")) {
        // One byte more than is served. The digest stays empty, so the size alone can cause the
        // refusal.
        check.size = release.size() + 1;
    } else if (kind == QLatin1String("zip-slip")) {
        // A harmless entry comes before the escaping one, so the check for an empty project also
        // fails if the first file was unpacked and left there.
        QVERIFY(WriteZip(m_dir->filePath(QStringLiteral("slip.zip")),
                         {{QStringLiteral("vantor/"), {}},
                          {QStringLiteral("vantor/index.php"), "<?php"},
                          {QStringLiteral("vantor/../../outside.txt"), "owned"}}));
        release = ReadFile(m_dir->filePath(QStringLiteral("slip.zip")));
    } else if (kind == QLatin1String("untrusted")) {
        QVERIFY(m_untrusted.Serve(QStringLiteral("/r.zip"), release));
        url = W(m_untrusted.Url(QStringLiteral("/r.zip")));
        // The count is read from the trusted server, and this address belongs to the other one.
        requested = false;
    } else if (kind == QLatin1String("redirect")) {
        QString plain = m_trusted.Url(QStringLiteral("/plain.zip"));
        plain.replace(QStringLiteral("https:"), QStringLiteral("http:"));
        QVERIFY(m_trusted.Redirect(QStringLiteral("/r.zip"), plain));
    } else if (kind == QLatin1String("missing")) {
        url = W(m_trusted.Url(QStringLiteral("/none.zip")));
    } else if (kind == QLatin1String("damaged")) {
        // Begins with the signature of a zip entry, so a look at the first bytes would not reveal
        // that the rest is no archive.
        release = "PK\x03\x04 this is no archive";
    }
    QVERIFY(m_trusted.Serve(QStringLiteral("/r.zip"), release));
    // Taken after the branches, because the http bkurl case has already caused a request through
    // Load().
    const int before = m_trusted.Requests().size();
    QVERIFY(!DownloadAndUnpack(url, W(archive), W(Project()), true, check));
    QCOMPARE(m_trusted.Requests().size() > before, requested);
    QVERIFY2(Tree(Project()).isEmpty(), qPrintable(Tree(Project()).join(QLatin1Char(' '))));
    QVERIFY(!QFile::exists(outside));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("user/outside.txt"))));
    // A download refused before unpacking leaves no archive behind.
    if (kind != QLatin1String("zip-slip") && kind != QLatin1String("damaged"))
        QVERIFY(!QFile::exists(archive));
}

void tst_ReleaseSource::digestChecked()
{
    const QByteArray release = ReleaseZip(QStringLiteral("release.zip"));
    QVERIFY(m_trusted.Serve(QStringLiteral("/r.zip"), release));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(release, QCryptographicHash::Sha256).toHex());
    const QString archive = UserData() + QStringLiteral("dpl8tmp.zip");
    SReleaseCheck check;
    // Swaps the first hex digit for another, '0' for '1' and the rest for '0'. The digest keeps
    // its length and form and is wrong only in value. The size is still unset, so nothing else can
    // fail.
    check.sha256 = W(QString(digest).replace(0, 1, digest.at(0) == QLatin1Char('0') ? QStringLiteral("1") : QStringLiteral("0")));
    QVERIFY(!DownloadAndUnpack(W(m_trusted.Url(QStringLiteral("/r.zip"))), W(archive), W(Project()), true, check));
    QVERIFY(Tree(Project()).isEmpty());
    QVERIFY(!QFile::exists(archive));
    // Capital hex digits must match as well. With the right size set, both checks apply to this
    // download.
    check.sha256 = W(digest.toUpper());
    check.size = release.size();
    QVERIFY(DownloadAndUnpack(W(m_trusted.Url(QStringLiteral("/r.zip"))), W(archive), W(Project()), true, check));
    QVERIFY(QFile::exists(Project() + QStringLiteral("index.php")));

    // The list's own attribute is the one checked.
    QVERIFY(m_trusted.Serve(kListPath, "<root><vantor9 link='v9.zip' sha256='" + digest.toLatin1() + "'/></root>"));
    CReleaseSource source(W(UserData()));
    QVERIFY(source.Load());
    // The digest is handed on as the list has it; v9.zip itself is not requested.
    QCOMPARE(Q(source.GetReleaseCheck(L"vantor9").sha256), digest);
}

TESSEL_TEST_APP_MAIN(tst_ReleaseSource)
#include "tst_releasesource.moc"
