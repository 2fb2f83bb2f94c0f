// Kinetra's "Download Library" and Spinal's "Download Framework", run from their commands
// in the real wizard dialog (offscreen) over the real project model, against a local
// HTTPS server with a throw-away CA: React's minimal and development files and Spinal's
// script fetched byte for byte with the requests made, the local copy of the list, and
// every failure said in words with what the folder held left as it was. Their commands,
// pages and Finish are tested with the library plug-ins' in tst_jsdownloader.

#include "DownloadTestBed.h"

#include "Components/BJSLibraryDownloader.h"
#include "Components/RJSLibraryDownloader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using namespace CreatorTest;
using DownloadTest::Body;
using TE::PluginLib::CJsLibraryDownloader;

namespace {

// Lower-case hex, 64 digits. refused() writes it into the list as the sha256 attribute of a file
// that is served.
QString Sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// React's eight files below the frameworks folder, in the list's order.
const QStringList kMinimal{QStringLiteral("react/react.production.min.js"),
                           QStringLiteral("react/react-dom.production.min.js"),
                           QStringLiteral("react/react-dom-server.browser.production.min.js"),
                           QStringLiteral("react/babel.min.js")};
// Kept in the same order as kMinimal: kMinimal + kDevelopment is read index by index against
// kReactLinks, so a file moved or added here needs the same change there.
const QStringList kDevelopment{QStringLiteral("react/react.development.js"),
                               QStringLiteral("react/react-dom.development.js"),
                               QStringLiteral("react/react-dom-server.browser.development.js"),
                               QStringLiteral("react/babel.js")};
// Entry i is the attribute that carries file i of kMinimal + kDevelopment: "serverlink" at 2 is
// react-dom-server.browser.production.min.js, "devlink" at 4 is react.development.js.
const QStringList kReactLinks{QStringLiteral("link"),
                              QStringLiteral("domlink"),
                              QStringLiteral("serverlink"),
                              QStringLiteral("babellink"),
                              QStringLiteral("devlink"),
                              QStringLiteral("devdomlink"),
                              QStringLiteral("devserverlink"),
                              QStringLiteral("devbabellink")};
// Only the served path has the version in it; the rows expect the file on disk to be
// backbone-min.js, whatever the link's last part is.
const QString kSpinal = QStringLiteral("spinal/backbone-1.6.0-min.js");
// Two paths with the same last part, react.js, and different bytes: in one target folder they
// collide, and the bytes tell which of them was fetched.
const QStringList kOther{QStringLiteral("react/v18/react.js"),
                         QStringLiteral("react/dev/react.js")};

// The react element's attributes: every link, with the given ones replaced ("-" leaves
// an attribute out).
QString ReactAttributes(const QMap<QString, QString> &replace = {})
{
    // A map sorts its keys, so it serves only for lookup; the order of the written text comes from
    // the loop at the end.
    QMap<QString, QString> attributes{{QStringLiteral("ver"), QStringLiteral("18.3.1")}};
    // Must hold at least as many files as kReactLinks has names, as the next loop indexes both
    // with the same i.
    const QStringList files = kMinimal + kDevelopment;
    for (int i = 0; i < kReactLinks.size(); ++i)
        attributes[kReactLinks.at(i)] = files.at(i);
    // A key that is no link, such as "sha256", is simply added here and gets written after the
    // links.
    for (auto it = replace.begin(); it != replace.end(); ++it)
        attributes[it.key()] = it.value();
    QStringList text;
    // In the list's order, so that the list reads as the server would write it.
    for (const QString &name : QStringList{QStringLiteral("ver")} + kReactLinks + replace.keys()) {
        // take() removes what it writes, so a replaced link, named both in kReactLinks and in
        // replace.keys(), appears once and in its usual place. A doubled attribute would make the
        // list malformed XML. A "-" entry stays in the map but is skipped each time it comes up.
        if (attributes.contains(name) && attributes.value(name) != QLatin1String("-"))
            text << QStringLiteral("%1=\"%2\"").arg(name, attributes.take(name));
    }
    return text.join(QLatin1Char(' '));
}

// Anything but "Kinetra" gives Spinal's downloader. It comes back without Init(), which the caller
// has to call before running it.
std::unique_ptr<CJsLibraryDownloader> Make(const QString &plugin)
{
    if (plugin == QLatin1String("Kinetra"))
        return std::make_unique<TE::Kinetra::CRJSLibraryDownloader>();
    return std::make_unique<TE::Spinal::CBJSLibraryDownloader>();
}

} // namespace

// A typical test serves a list, sets what the wizard's page is to hold, runs the command and then
// compares three things: the messages shown, the requests the server saw and the bytes in the
// target folder. QtTest calls init() and cleanup() around each data row, so a row starts with the
// files served afresh.
class tst_JsFrameworkDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void kinetraFiles_data();
    void kinetraFiles();
    void secondRunFetchesOnlyWhatItsPageTicked();
    void spinalFile_data();
    void spinalFile();
    void listChangedWhileOpen_data();
    void listChangedWhileOpen();
    void refused_data();
    void refused();
    void fileWhereTheFolderShouldBe_data();
    void fileWhereTheFolderShouldBe();
    void fileNameFromUrl_data();
    void fileNameFromUrl();
    void createFolderPath_data();
    void createFolderPath();

private:
    // The server's list: the react and spinal elements with the given attributes (the
    // defaults when empty); Spinal's backup is the mirror's.
    QByteArray List(const QString &react = QString(), const QString &spinal = QString()) const;
    // QVERIFY returns from this helper alone: when serving fails the test is marked as failed, but
    // the calling method still goes on.
    void ServeList(const QByteArray &list) { QVERIFY(m_server.ServeList(list)); }
    // For a downloader the caller keeps, so that one object can go through two runs; Init() must
    // have been called on it.
    void Run(CJsLibraryDownloader &downloader) { m_bed.Run(downloader); }
    // Builds a new downloader for the run and destroys it afterwards, so nothing it remembers can
    // reach a later run.
    void Run(const QString &plugin)
    {
        std::unique_ptr<CJsLibraryDownloader> downloader = Make(plugin);
        downloader->Init(App());
        Run(*downloader);
    }
    QString Target() const { return m_bed.Target(); }
    // Paths below the frameworks folder in the order asked for, "" being the folder itself.
    // Fetches of the list are not among them, and the result keeps growing over the runs of one
    // test.
    QStringList FileRequests() { return m_bed.FileRequests(); }
    // "name=<served file>" where the bytes are a served file's, "name=old" for the bytes
    // an earlier file held.
    QStringList Saved(const QString &folder) const;

    // Stays ahead of the three references below, which are bound to its members; members are
    // initialised in the order they are declared.
    CDownloadTestBed m_bed;
    CreatorTest::CReleaseServer &m_server = m_bed.server;
    CDownloadFrame &m_frame = m_bed.frame;
    QStringList &m_messages = m_bed.messages;
    // A server whose CA nobody trusts.
    TestHttps::CHttpsServer m_stranger;
};

// Runs once before all tests. The files of the mirror and the stranger are served here and not
// again in init(), which renews the main server's only.
void tst_JsFrameworkDownloader::initTestCase()
{
    QString error;
    QVERIFY2(m_bed.Start(&error), qPrintable(error));
    QVERIFY2(m_stranger.Start(), qPrintable(m_stranger.Error()));
    // The body differs from the one served for kSpinal, so the saved bytes show whether the link
    // or the bkurl was used.
    QVERIFY(m_bed.mirror.Serve(QStringLiteral("/spinal/backbone-min.js"),
                               Body(QStringLiteral("mirror:spinal"))));
    // The file really exists there, so a failed download in refused() comes from the certificate
    // and not from a 404.
    QVERIFY(m_stranger.Serve(QStringLiteral("/any.js"), Body(QStringLiteral("stranger"))));
}

// Runs before each data row. A test that wants a redirect or a stall sets it afterwards, on top of
// the plain files served here.
void tst_JsFrameworkDownloader::init()
{
    QVERIFY(m_bed.Begin());
    QVERIFY(m_bed.ServeFiles(kMinimal + kDevelopment + kOther + QStringList{kSpinal}));
}

// QtTest calls this after a failed row too, so the bed is also closed when a check returned early
// from the test.
void tst_JsFrameworkDownloader::cleanup()
{
    m_bed.End();
}

// An empty argument means the default attributes, so a caller who wants an element without links
// has to pass some other attribute, as the "no react element" row does with x="y".
QByteArray tst_JsFrameworkDownloader::List(const QString &react, const QString &spinal) const
{
    QString list = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n");
    list += QStringLiteral("  <react %1/>\n").arg(react.isEmpty() ? ReactAttributes() : react);
    // The two default addresses differ in kind: link is a path relative to the frameworks folder,
    // bkurl a whole https address on the mirror.
    list += QStringLiteral("  <spinal %1/>\n")
                .arg(spinal.isEmpty()
                         ? QStringLiteral("ver=\"1.6.0\" link=\"%1\" bkurl=\"%2\"")
                               .arg(kSpinal,
                                    m_bed.mirror.Url(QStringLiteral("/spinal/backbone-min.js")))
                         : spinal);
    // Beyond ASCII, so that the local copy shows it is UTF-8.
    list += QString::fromUtf8("  <panora note=\"Fa\xc3\xa7"
                              "ade \xe2\x98\x83\"/>\n");
    // Encoded once, here: the tests compare the local copy with these bytes, so a copy saved in
    // another encoding would differ at the note above.
    return (list + QStringLiteral("</root>\n")).toUtf8();
}

QStringList tst_JsFrameworkDownloader::Saved(const QString &folder) const
{
    // The function names a file by its content. Bytes that match no known body, such as a cut-off
    // download or an error page, give an empty name, which no expected entry has.
    return CDownloadTestBed::Saved(folder, [](const QByteArray &bytes) {
        for (const QString &name :
             kMinimal + kDevelopment + kOther + QStringList{kSpinal, "mirror:spinal", "old"}) {
            if (bytes == Body(name))
                return name;
        }
        return QString();
    });
}

// --- Kinetra's files -----------------------------------------------------------------

void tst_JsFrameworkDownloader::kinetraFiles_data()
{
    // What gets ticked on the page: "min" for the four minimal files, "max" for the four
    // development ones.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("react");      // the element's attributes; empty: all eight links
    QTest::addColumn<QString>("folder");     // below the run's folder
    QTest::addColumn<QStringList>("before"); // files the folder holds before, with old bytes
    QTest::addColumn<QStringList>("messages");
    // In the order made, which is compared as it stands, unlike the saved files.
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("saved");

    // Turns served paths into the entries Saved() gives: "react/babel.js" becomes
    // "babel.js=react/babel.js".
    const auto saved = [](const QStringList &files) {
        QStringList names;
        for (const QString &file : files)
            names << file.mid(file.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('=') + file;
        names.sort();
        return names;
    };
    // The message for a failure at a file. When the list itself cannot be read, a second line
    // about the download link follows it.
    const QString failed = QStringLiteral("Warning: Can not download library");
    QTest::newRow("only min") << QStringList{"min"} << ""
                              << "libs" << QStringList{} << QStringList{} << kMinimal
                              << saved(kMinimal);
    QTest::newRow("only max") << QStringList{"max"} << ""
                              << "libs" << QStringList{} << QStringList{} << kDevelopment
                              << saved(kDevelopment);
    // Ticking both boxes gives one run of eight requests, with the four development files after
    // the four minimal ones.
    QTest::newRow("both: minimal first")
        << QStringList{"min", "max"} << ""
        << "libs" << QStringList{} << QStringList{} << kMinimal + kDevelopment
        << saved(kMinimal + kDevelopment);
    // Nothing at all: no folder either (checked below).
    QTest::newRow("neither") << QStringList{} << ""
                             << "libs" << QStringList{} << QStringList{} << QStringList{}
                             << QStringList{};
    // link and devlink both end in react.js, so the fifth request overwrites what the first one
    // saved. Eight requests leave seven files: three minimal, three development and one react.js
    // with the development bytes.
    QTest::newRow("one name for a minimal and a development file: the later stays")
        << QStringList{"min", "max"}
        << ReactAttributes({{"link", "react/v18/react.js"}, {"devlink", "react/dev/react.js"}})
        << "libs" << QStringList{} << QStringList{}
        << QStringList{"react/v18/react.js"} + kMinimal.mid(1) + QStringList{"react/dev/react.js"}
               + kDevelopment.mid(1)
        << saved(kMinimal.mid(1) + kDevelopment.mid(1))
               + QStringList{"react.js=react/dev/react.js"};
    QTest::newRow("a folder three levels deep, made with its parents")
        << QStringList{"min"} << ""
        << "a/b/c" << QStringList{} << QStringList{} << kMinimal << saved(kMinimal);
    // An existing file of a fetched name is replaced; others are left alone.
    QTest::newRow("files already there")
        << QStringList{"min"} << ""
        << "libs" << QStringList{"react.production.min.js", "mine.js"} << QStringList{} << kMinimal
        << saved(kMinimal) + QStringList{"mine.js=old"};
    // The run stops at the first failure: babellink, the fourth, is never asked for. The two files
    // already fetched stay, and the old gone.js is not replaced by the 404 answer.
    QTest::newRow("the third of four answers 404")
        << QStringList{"min"} << ReactAttributes({{"serverlink", "react/gone.js"}}) << "libs"
        << QStringList{"gone.js"} << QStringList{failed}
        << QStringList{kMinimal.at(0), kMinimal.at(1), "react/gone.js"}
        << QStringList{"gone.js=old"} + saved(kMinimal.mid(0, 2));
    // Its link is the frameworks folder alone: no name to write to, no request.
    QTest::newRow("a missing domlink")
        << QStringList{"min"} << ReactAttributes({{"domlink", "-"}}) << "libs" << QStringList{}
        << QStringList{failed} << QStringList{kMinimal.at(0)} << saved(kMinimal.mid(0, 1));
    // The last part of the link is "..", which would name a folder outside the target. It is
    // turned down before a request is made.
    QTest::newRow("a link naming the folder's parent")
        << QStringList{"min"} << ReactAttributes({{"link", "react/.."}}) << "libs" << QStringList{}
        << QStringList{failed} << QStringList{} << QStringList{};
    // The list arrives and parses but has no react element, which gives the short message and not
    // the one about the download link.
    QTest::newRow("no react element")
        << QStringList{"min", "max"} << "-"
        << "libs" << QStringList{} << QStringList{failed} << QStringList{} << QStringList{};
    // The word none makes kinetraFiles() serve no list at all, which is reported with the second
    // line about the download link.
    QTest::newRow("no list") << QStringList{"min"} << "none"
                             << "libs" << QStringList{}
                             << QStringList{"Warning: Can not download library\n Can not get "
                                            "download link"}
                             << QStringList{} << QStringList{};
    // Reported like a missing list, though its bytes did arrive: the check at the end of
    // kinetraFiles() still expects framework.xml to exist.
    QTest::newRow("a list that is no XML")
        << QStringList{"min"} << "broken"
        << "libs" << QStringList{}
        << QStringList{"Warning: Can not download library\n Can not get download link"}
        << QStringList{} << QStringList{};
    // The folder exists, so there is no complaint about making it. The failure comes before the
    // first request, as nothing could be written.
    QTest::newRow("a folder that cannot be written")
        << QStringList{"min"} << ""
        << "/proc" << QStringList{} << QStringList{failed} << QStringList{} << QStringList{};
    // Here the folder is what fails, so the message names it and no file is asked for.
    QTest::newRow("a folder that cannot be made")
        << QStringList{"min"} << ""
        << "/proc/x" << QStringList{} << QStringList{"Warning: Can not create folder /proc/x"}
        << QStringList{} << QStringList{};
}

// Runs Kinetra's wizard once per row. The words "broken", "-" and "none" in the react column
// choose a list of their own; other text is taken as the element's attributes, with empty text
// giving the default ones.
void tst_JsFrameworkDownloader::kinetraFiles()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, react);
    QFETCH(QString, folder);
    QFETCH(QStringList, before);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, saved);

    // The closing tag lacks its ">", so this is malformed XML although the link in it names a file
    // that is served.
    if (react == QLatin1String("broken"))
        ServeList("<root><react link='react/react.production.min.js'></root");
    else if (react == QLatin1String("-"))
        ServeList(List(QStringLiteral("x=\"y\"")).replace("<react ", "<other "));
    else if (react != QLatin1String("none"))
        ServeList(List(react));
    // Only the /proc rows give an absolute folder; "libs" and the like land below the run's
    // folder.
    const QString target = folder.startsWith(QLatin1Char('/')) ? folder : m_server.Path(folder);
    for (const QString &name : before)
        QVERIFY(WriteFileAt(target + QLatin1Char('/') + name, Body(QStringLiteral("old"))));
    m_frame.folder = target;
    // Set together with the list because an empty list is a real case here: the row "neither"
    // wants both boxes off, not the page left as it opens.
    m_frame.setBoxes = true;
    m_frame.boxes = boxes;
    Run(QStringLiteral("Kinetra"));
    // Holds for the failing rows as well: the wizard closes after Finish even when the download
    // then goes wrong.
    QVERIFY(!m_frame.stayedOpen);
    QCOMPARE(m_messages, messages);
    QCOMPARE(FileRequests(), requests);
    // Rows join sorted pieces, such as saved(kMinimal) and "mine.js=old", so the joined list has
    // to be sorted again before it is compared.
    saved.sort();
    // What /proc holds belongs to the system and changes by itself, so it cannot be compared.
    if (!target.startsWith(QLatin1String("/proc")))
        QCOMPARE(Saved(target), saved);
    // With nothing to fetch, the target folder must not even be made.
    if (boxes.isEmpty())
        QVERIFY(!QFileInfo::exists(target));
    // Kinetra reads the list the project model keeps, and so never writes a copy itself.
    QCOMPARE(QFileInfo::exists(m_server.UserData() + QStringLiteral("framework.xml")),
             react != QLatin1String("none"));
}

// One downloader goes through the wizard twice. If it kept the files chosen in the first run, the
// minimal ones would be requested again in the second, where only "max" is ticked.
void tst_JsFrameworkDownloader::secondRunFetchesOnlyWhatItsPageTicked()
{
    ServeList(List());
    TE::Kinetra::CRJSLibraryDownloader downloader;
    downloader.Init(App());
    m_frame.setBoxes = true;
    m_frame.boxes = QStringList{"min", "max"};
    Run(downloader);
    QCOMPARE(FileRequests(), kMinimal + kDevelopment);
    // The requests add up over both runs: the first made eight, so mid(8) leaves those of the
    // second.
    const int first = FileRequests().size();

    m_frame.Reset();
    // A folder of its own, as the first run's files would otherwise show up among the saved ones.
    m_frame.folder = m_server.Path(QStringLiteral("second"));
    m_frame.setBoxes = true;
    m_frame.boxes = QStringList{"max"};
    Run(downloader);
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(FileRequests().mid(first), kDevelopment);
    QStringList names;
    // Drops the six characters of "react/": "react/babel.js" becomes "babel.js=react/babel.js".
    for (const QString &file : kDevelopment)
        names << file.mid(6) + QLatin1Char('=') + file;
    names.sort();
    QCOMPARE(Saved(m_frame.folder), names);
}

// --- Spinal's file -------------------------------------------------------------------

void tst_JsFrameworkDownloader::spinalFile_data()
{
    // "fresh", "none" (404), "gone" (no server), "broken", or the element's attributes
    QTest::addColumn<QString>("served");
    // What framework.xml in the user data folder holds before the run; "list" is the default list.
    QTest::addColumn<QString>("copy"); // "none", "list", or the element's attributes
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("requests");
    // Requests that reached the mirror, as whole paths. They are counted apart from those to the
    // main server, so a row shows which of the two was used.
    QTest::addColumn<QStringList>("mirror");
    QTest::addColumn<QStringList>("saved");
    // Any other word, such as "broken" below, is checked like "list": against the list served, or
    // the earlier copy when none was served.
    QTest::addColumn<QString>("copyAfter"); // "list", "none", "as it was"

    const QString noLink
        = QStringLiteral("Warning: Can not download framework\n Can not get download link");
    // The served backbone-1.6.0-min.js is saved as backbone-min.js, and the list just fetched is
    // written as the local copy.
    QTest::newRow("a fresh list: its link, and the list kept as the copy")
        << "fresh"
        << "none" << QStringList{} << QStringList{kSpinal} << QStringList{}
        << QStringList{"backbone-min.js=" + kSpinal} << "list";
    // The list answers 404, so the copy steps in. Its bkurl is used as it stands, not appended to
    // the frameworks folder, which is why the main server sees no file request.
    QTest::newRow("no list, the copy: its whole https bkurl")
        << "none"
        << "list" << QStringList{} << QStringList{} << QStringList{"/spinal/backbone-min.js"}
        << QStringList{"backbone-min.js=mirror:spinal"} << "list";
    // The same outcome when the connection itself fails instead of the server answering 404.
    QTest::newRow("the server gone, the copy: its whole https bkurl")
        << "gone"
        << "list" << QStringList{} << QStringList{} << QStringList{"/spinal/backbone-min.js"}
        << QStringList{"backbone-min.js=mirror:spinal"} << "list";
    // A bkurl that is not https counts as no link at all. The copy's own link is not tried in its
    // place: neither server gets a request.
    QTest::newRow("no list, the copy's bkurl on http")
        << "none"
        << "ver=\"1\" link=\"x.js\" bkurl=\"http://127.0.0.1:9/backbone-min.js\""
        << QStringList{noLink} << QStringList{} << QStringList{} << QStringList{} << "as it was";
    // The link alone does not help when it comes from the copy; only a bkurl is taken from there.
    QTest::newRow("no list, no bkurl in the copy")
        << "none"
        << "ver=\"1\" link=\"x.js\"" << QStringList{noLink} << QStringList{} << QStringList{}
        << QStringList{} << "as it was";
    QTest::newRow("neither list nor copy") << "none"
                                           << "none" << QStringList{noLink} << QStringList{}
                                           << QStringList{} << QStringList{} << "none";
    // The fetched bytes become the local copy even though they do not parse, so framework.xml
    // holds the broken list afterwards.
    QTest::newRow("a list that is no XML") << "broken"
                                           << "none" << QStringList{noLink} << QStringList{}
                                           << QStringList{} << QStringList{} << "broken";
    // The request goes to the frameworks folder itself, which is no file.
    QTest::newRow("no link attribute")
        << "ver=\"1\""
        << "none" << QStringList{"Warning: Can not download framework"} << QStringList{""}
        << QStringList{} << QStringList{} << "list";
}

// Sets up what the server and the local copy hold, runs Spinal's wizard once and checks both
// servers' requests, the saved file and the copy left behind.
void tst_JsFrameworkDownloader::spinalFile()
{
    QFETCH(QString, served);
    QFETCH(QString, copy);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, mirror);
    QFETCH(QStringList, saved);
    QFETCH(QString, copyAfter);

    // Nothing listens there.
    if (served == QLatin1String("gone"))
        m_server.Registry()->SetValue(L"Network", L"DownloadServer", L"https://127.0.0.1:9/");
    // Stays empty for "none" and "gone". That emptiness later decides both whether a list is
    // served and what the copy is compared with.
    QByteArray list;
    if (served == QLatin1String("fresh"))
        list = List();
    else if (served == QLatin1String("broken"))
        list = "<root><spinal link='spinal/backbone-1.6.0-min.js'></root";
    else if (served != QLatin1String("none") && served != QLatin1String("gone"))
        list = List(QString(), served);
    if (!list.isEmpty())
        ServeList(list);
    const QString copyFile = m_server.UserData() + QStringLiteral("framework.xml");
    QByteArray copied;
    if (copy == QLatin1String("list"))
        copied = List();
    else if (copy != QLatin1String("none"))
        copied = List(QString(), copy);
    // Written before the run, as the copy has to be in place when the download finds no list.
    if (!copied.isEmpty())
        QVERIFY(WriteFile(copyFile, copied));
    // The project model's list of the page and the one of the download are the same
    // fetch here; the download asks the server again.
    Run(QStringLiteral("Spinal"));
    QCOMPARE(m_messages, messages);
    QCOMPARE(FileRequests(), requests);
    QCOMPARE(m_bed.MirrorRequests(), mirror);
    QCOMPARE(Saved(Target()), saved);
    // "none" wants no file, "as it was" the very bytes written above. Otherwise a served list must
    // have replaced the copy, and without one the earlier copy must still be there.
    if (copyAfter == QLatin1String("none"))
        QVERIFY(!QFileInfo::exists(copyFile));
    else if (copyAfter == QLatin1String("as it was"))
        QCOMPARE(ReadFile(copyFile), copied);
    else
        QCOMPARE(ReadFile(copyFile), list.isEmpty() ? copied : list);
}

void tst_JsFrameworkDownloader::listChangedWhileOpen_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("saved");

    // Kinetra downloads from the list it got when the wizard opened; Spinal asks again.
    QTest::newRow("Kinetra") << "Kinetra" << QStringList{"react/v18/react.js"}
                             << QStringList{"react.js=react/v18/react.js"};
    // The spinal element points to a react path here, yet the file is saved as backbone-min.js:
    // the name does not follow the link.
    QTest::newRow("Spinal") << "Spinal" << QStringList{"react/dev/react.js"}
                            << QStringList{"backbone-min.js=react/dev/react.js"};
}

// Serves one list before the wizard opens and another while it is open; the two name different
// files, so the request shows which list the download used.
void tst_JsFrameworkDownloader::listChangedWhileOpen()
{
    QFETCH(QString, plugin);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, saved);

    // Leaves link as the only minimal file with an address, so that Kinetra makes a single request
    // before it stops.
    const auto only = [](const QString &link) {
        return ReactAttributes(
            {{"link", link}, {"domlink", "-"}, {"serverlink", "-"}, {"babellink", "-"}});
    };
    ServeList(List(only(kOther.at(0)), QStringLiteral("link=\"%1\"").arg(kOther.at(0))));
    // Captures the local lambda by reference, so it may only be called while this method is
    // running, as it is during Run().
    m_frame.whileOpen = [&] {
        ServeList(List(only(kOther.at(1)), QStringLiteral("link=\"%1\"").arg(kOther.at(1))));
    };
    Run(plugin);
    // Kinetra's second file has no link: it stops there.
    QCOMPARE(m_messages,
             plugin == QLatin1String("Kinetra") ? QStringList{"Warning: Can not download library"}
                                                : QStringList{});
    QCOMPARE(FileRequests(), requests);
    QCOMPARE(Saved(Target()), saved);
}

// --- refusals ------------------------------------------------------------------------

void tst_JsFrameworkDownloader::refused_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("route"); // "http", "stranger", "sha256", "stall", "silent"

    // Two plug-ins by five routes give ten rows, named like "Kinetra, http".
    for (const char *plugin : {"Kinetra", "Spinal"}) {
        for (const char *route : {"http", "stranger", "sha256", "stall", "silent"})
            QTest::addRow("%s, %s", plugin, route) << plugin << route;
    }
}

// Each route spoils the download of one file in a different way; the outcome must be the same for
// all: one message, one request and the old file untouched.
void tst_JsFrameworkDownloader::refused()
{
    QFETCH(QString, plugin);
    QFETCH(QString, route);

    const bool kinetra = plugin == QLatin1String("Kinetra");
    // For Kinetra the first file in the order of requests, so that the run ends there and the
    // others are never asked for.
    const QString file = kinetra ? kMinimal.at(0) : kSpinal;
    const QString name
        = kinetra ? QStringLiteral("react.production.min.js") : QStringLiteral("backbone-min.js");
    // As long as a real digest, so it is refused because it does not match and not because of its
    // form.
    const QString wrong = QString(64, QLatin1Char('0'));
    // The other routes carry the right digest, so there the refusal cannot come from the checksum.
    const QString digest = route == QLatin1String("sha256") ? wrong : Sha256(Body(file));
    ServeList(
        kinetra
            ? List(ReactAttributes({{"sha256", digest}}))
            : List(QString(),
                   QStringLiteral("ver=\"1.6.0\" link=\"%1\" sha256=\"%2\"").arg(kSpinal, digest)));
    const QString path = m_server.P(DownloadTest::FrameworksFolder() + file);
    if (route == QLatin1String("http"))
        QVERIFY(m_server.Https().Redirect(path, QStringLiteral("http://127.0.0.1:9/x.js")));
    else if (route == QLatin1String("stranger"))
        QVERIFY(m_server.Https().Redirect(path, m_stranger.Url(QStringLiteral("/any.js"))));
    else if (route == QLatin1String("stall"))
        QVERIFY(m_server.Https().Stall(path, true));
    else if (route == QLatin1String("silent"))
        QVERIFY(m_server.Https().Stall(path, false));
    // What the folder held stays as it was.
    QVERIFY(WriteFileAt(Target() + QLatin1Char('/') + name, Body(QStringLiteral("old"))));
    // The count goes on across rows, and both plug-ins have a "stranger" row, so only its growth
    // says something about this run.
    const int strangerSeen = m_stranger.FailedHandshakes().size();

    QElapsedTimer timer;
    timer.start();
    Run(plugin);
    QCOMPARE(m_messages,
             QStringList{kinetra ? QStringLiteral("Warning: Can not download library")
                                 : QStringLiteral("Warning: Can not download framework")});
    // Kinetra stopped at its first file.
    QCOMPARE(FileRequests(), QStringList{file});
    // A failed download must neither empty nor replace a file of the same name that was there
    // before.
    QCOMPARE(Saved(Target()), QStringList{name + QStringLiteral("=old")});
    if (route == QLatin1String("stranger")) {
        // Waits for it, since the server may note the broken handshake only after the client has
        // already given up.
        QTRY_VERIFY(m_stranger.FailedHandshakes().size() > strangerSeen);
        // The connection ended in the handshake, so the request itself never got to the stranger.
        QVERIFY(!m_stranger.Requests().contains(QStringLiteral("/any.js")));
    }
    // A lower bound only: it shows that the program waited for the answer for a while and did not
    // fail at once for some other reason.
    if (route == QLatin1String("stall") || route == QLatin1String("silent"))
        QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
}

void tst_JsFrameworkDownloader::fileWhereTheFolderShouldBe_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("message");
    QTest::newRow("Kinetra") << "Kinetra"
                             << "Warning: Can not download library";
    QTest::newRow("Spinal") << "Spinal"
                            << "Warning: Can not download framework";
}

// A proper list is served, so the file in the folder's place is the only obstacle. No request is
// expected: the target is found unusable before anything is fetched.
void tst_JsFrameworkDownloader::fileWhereTheFolderShouldBe()
{
    QFETCH(QString, plugin);
    QFETCH(QString, message);
    ServeList(List());
    // Nothing is made there: the file stays, the download has nowhere to go.
    QVERIFY(WriteFileAt(Target(), Body(QStringLiteral("old"))));
    Run(plugin);
    QCOMPARE(m_messages, QStringList{message});
    QCOMPARE(FileRequests(), QStringList());
    QCOMPARE(ReadFile(Target()), Body(QStringLiteral("old")));
}

// --- FileNameFromUrl -----------------------------------------------------------------

void tst_JsFrameworkDownloader::fileNameFromUrl_data()
{
    // The name is what follows the last "/" or "\", whichever comes later, and is empty when the
    // text ends with one. Kinetra's row "a missing domlink" relies on that empty name to stop
    // without a request.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("an address") << "https://host/download/frameworks2/react/react.min.js"
                                << "react.min.js";
    QTest::newRow("ends with /") << "https://host/download/frameworks2/"
                                 << "";
    QTest::newRow("ends with \\") << "a\\"
                                  << "";
    QTest::newRow("no separator") << "react.min.js"
                                  << "react.min.js";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a/b\\c: the backslash is later") << "a/b\\c"
                                                    << "c";
    QTest::newRow("a\\b/c: the slash is later") << "a\\b/c"
                                                << "c";
    // Nothing is cut off at the "?", so a link with a query would give a file name with the query
    // in it.
    QTest::newRow("a query stays") << "https://h/r.js?v=1"
                                   << "r.js?v=1";
}

void tst_JsFrameworkDownloader::fileNameFromUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(Q(TE::PluginLib::FileNameFromUrl(W(url))), name);
}

// --- CreateFolderPath ----------------------------------------------------------------

void tst_JsFrameworkDownloader::createFolderPath_data()
{
    QTest::addColumn<QString>("folder"); // "~" stands for the run's folder
    // True means that the folder is there after the call, not that the call made it: the row
    // "there already" expects true as well.
    QTest::addColumn<bool>("made");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("there already") << "~" << true;
    QTest::newRow("three levels, with the parents") << "~/a/b/c" << true;
    QTest::newRow("a trailing separator") << "~/d/" << true;
    // An existing path is not enough: it has to be a folder.
    QTest::newRow("a file's path") << "~/file" << false;
    QTest::newRow("below a file") << "~/file/x" << false;
    QTest::newRow("not allowed") << "/proc/x" << false;
}

void tst_JsFrameworkDownloader::createFolderPath()
{
    QFETCH(QString, folder);
    QFETCH(bool, made);
    // Needed before the call: two rows use this file as the folder or as its parent, and the last
    // check wants its bytes unchanged in all rows.
    QVERIFY(WriteFile(m_server.Path(QStringLiteral("file")), "bytes"));
    folder.replace(QLatin1Char('~'), m_server.Path(QString()));
    QCOMPARE(TE::PluginLib::CreateFolderPath(W(folder)), made);
    // The result has to agree with the disk, so a false must not leave a folder behind. The empty
    // path names nothing to look at.
    if (!folder.isEmpty())
        QCOMPARE(QFileInfo(folder).isDir(), made);
    QCOMPARE(ReadFile(m_server.Path(QStringLiteral("file"))), QByteArray("bytes"));
}

// Written out instead of using QTEST_MAIN because the tests need a CCreatorTestApp. It is made
// before the test object and so outlives it, along with the servers and the bed that object holds.
int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_JsFrameworkDownloader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jsframeworkdownloader.moc"
