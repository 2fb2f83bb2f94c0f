// The preview's browser in this process: downloads through "Save as", the links it hands
// to the desktop, its context menu, the navigation bar and the Markdown page.

#include "App/tests/TestApp.h"
#include "Glance/BrowserView.h"
#include "Glance/NavigationToolbar.h"
#include "Glance/WebView.h"
#include "Interface/IDebuggerComponent.h"
#include "Glance/GlanceCommon.h"
#include "Glance/PreviewGuard.h"
#include "Lib/Choosers.h"
#include "Lib/MessageBox.h"
#include "Lib/tests/TestHttpServer.h"

#include <QComboBox>

#include <boost/make_shared.hpp>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <unistd.h>

using TE::Glance::CBrowserView;
using TE::Glance::CNavigationToolbar;
using TE::Glance::SDownloadProposal;
using TE::Glance::WebView;

namespace {

// The program folder and user data folder the preview reads: the built program's.
class CPreviewTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;
    // Held without the closing slash, which the getters add. It is a plain public field so that a
    // test can point the preview at another program folder for a while and put it back.
    QString m_sAppPath = qEnvironmentVariable("TESSEL_BIN_DIR");
    // Empty until initTestCase points it into the temporary folder.
    QString m_sDataPath;
    std::wstring GetAppPath() override { return (m_sAppPath + QLatin1Char('/')).toStdWString(); }
    std::wstring GetUserDataPath() override { return (m_sDataPath + QLatin1Char('/')).toStdWString(); }
};

// The unchecked cast holds because main creates a CPreviewTestApp before it runs any test.
CPreviewTestApp *App()
{
    return static_cast<CPreviewTestApp *>(qApp);
}

// Stands in for the debugger that maps a file to a server address. The path asked about is
// ignored: the answer is whatever m_sUrl holds at that moment, and empty plays the debugger that
// has no address for the file.
class CFakeDebugger : public TE::SDK::CApplicationComponent, public TE::SDK::IDebuggerComponent
{
public:
    std::wstring m_sUrl;
    std::wstring GetComponentName() override { return L"IDebuggerComponent"; }
    std::wstring GetPhpPath() override { return L"php"; }
    std::wstring GetFileUrl(const std::wstring &) override { return m_sUrl; }
};

class CFakeDocument : public TE::SDK::IDocument
{
public:
    std::wstring m_sPath;
    // The title is the full path; this is how a test tells the browser view which file it
    // previews.
    std::wstring GetTitle() override { return m_sPath; }
};

// Holds its document by value, so the pointer from GetDocument is good for as long as the frame
// lives. The tests declare the frame before the browser view, which is therefore destroyed first.
class CFakeFrame : public TE::SDK::IChildFrame
{
public:
    CFakeDocument m_document;
    void Activate() override {}
    TE::SDK::IDocument *GetDocument() override { return &m_document; }
    TE::SDK::IView *GetView() override { return nullptr; }
};

// Records what the desktop would have opened.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList urls;
public slots:
    // QDesktopServices finds this by the name "Open", so it has to stay a slot with that name and
    // a QUrl parameter.
    void Open(const QUrl &url) { urls << url.toString(); }
};

// Polls the condition about every 20 ms while the event loop keeps running, which page loads,
// downloads and script answers need to make progress. The result is a last fresh look at the
// condition, so one that comes true just as the time runs out still counts.
bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

// Makes the asynchronous runJavaScript look like a plain call by running the event loop until the
// callback has set done. Without an answer in 10 seconds the result is an invalid QVariant, which
// reads as an empty string in the comparisons.
QVariant runScript(QWebEngineView *view, const QString &script)
{
    QVariant answer;
    bool done = false;
    // In a world of its own: a Markdown page runs no scripts of the page.
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
        answer = value;
        done = true;
    });
    waitFor([&] { return done; }, 10000);
    return answer;
}

// Shows the browser view, rebuilds its page and waits for it; false when it did not load.
bool shownAndRefreshed(CBrowserView &browser)
{
    browser.resize(800, 600);
    browser.show();
    // Watching starts before Refresh, so the end of the load that it begins cannot be missed.
    QSignalSpy finished(browser.GetWebView(), &QWebEngineView::loadFinished);
    browser.Refresh();
    return finished.wait(20000) && finished.first().first().toBool();
}

// The address the view shows after "View source" has loaded.
QString sourceShown(WebView *view)
{
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    view->ViewSource();
    // The result of the wait is not looked at: after a timeout the old address comes back and the
    // caller's comparison fails.
    finished.wait(20000);
    return view->url().toString();
}

// Tells that a load has ended, not that it succeeded, since the signal's argument is not read. The
// wait notices only signals that arrive while it runs; the count covers one sent during load()
// itself.
bool loadAndWait(QWebEngineView *view, const QUrl &url)
{
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    view->load(url);
    return finished.wait(20000) || finished.count() > 0;
}

// A file that cannot be opened reads as empty, so callers can poll for the expected content
// without first checking that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders on the way, so tests can name files in subfolders that do not exist yet.
// True only when the whole content was accepted.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared; a slot ending in _data
// supplies the rows for the test of the same name. The temporary folder, server and debugger are
// shared by all of them, so a test that changes the debugger's address or the application's fields
// has to put them back.
class tst_WebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void proposals_data();
    void proposals();
    void downloads_data();
    void downloads();
    void refusedDownloads();
    void desktopGetsOnlyWebLinks();
    void noNewTabEntry();
    void buttonSizes_data();
    void buttonSizes();
    void addressBox();
    void backAndNext();
    void markdownEscaping();
    void markdownRendering_data();
    void markdownRendering();
    void markdownThatNeverEnds();
    void markdownPage();
    void markdownWithoutTemplate();
    void htmlPageFromItsFolder();
    void serverFallback();
    void failuresShownAsWarnings();

private:
    // Holds the user data folder and the documents the tests write; it is deleted with its content
    // when the test object goes.
    QTemporaryDir m_dir;
    TestHttp::CTestServer m_server;
    // Registered with the application in initTestCase and kept here too, so that a test can change
    // the address it answers.
    boost::shared_ptr<CFakeDebugger> m_debugger = boost::make_shared<CFakeDebugger>();
};

void tst_WebView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    App()->m_sDataPath = m_dir.path() + QStringLiteral("/userdata");
    // The generated Markdown page is written into this folder, and markdownPage reads it back from
    // there.
    QDir().mkpath(App()->m_sDataPath);
    App()->AddComponent(m_debugger);
    QVERIFY(m_server.Listen());
    // The web engine needs a display and a renderer process; without them nothing here
    // can be shown.
    QWebEngineView probe;
    // A trial page shows whether the engine works at all. The first start can be slow, hence the
    // full minute; a skip in initTestCase skips every test of the class.
    QSignalSpy finished(&probe, &QWebEngineView::loadFinished);
    probe.setHtml(QStringLiteral("<p>ready</p>"));
    if (!finished.wait(60000) || !finished.first().first().toBool())
        QSKIP("The web engine could not start here (no display or renderer process)");
}

// Each row gives the kind of download, the name offered, and the name and filter list the chooser
// should propose. The row names tell the kinds apart: 30 saves a page, 16 a link, 19 an image and
// 25 a media file.
void tst_WebView::proposals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filters");
    const QString web = QStringLiteral("Webpage (*.html *.htm);;All Files (*)");
    const QString all = QStringLiteral("All Files (*)");
    QTest::newRow("save page index.html") << 30 << "index.html" << "index.html" << web;
    // A saved page is the HTML the server produced, so the .php suffix gives way to .html.
    QTest::newRow("save page index.php") << 30 << "index.php" << "index.html" << web;
    QTest::newRow("link archive.zip") << 16 << "archive.zip" << "archive.zip" << web;
    QTest::newRow("link page.html") << 16 << "page.html" << "page.html" << all;
    // A link without a suffix gets .html, whereas the image without one below keeps its bare name.
    QTest::newRow("link without suffix") << 16 << "readme" << "readme.html" << web;
    // The first image filter is built from the suffix of the name, here *.png; without a suffix
    // only the general one remains.
    QTest::newRow("image photo.png") << 19 << "photo.png" << "photo.png"
                                     << "Image (*.png);;Image (*)";
    QTest::newRow("image without suffix") << 19 << "photo" << "photo" << "Image (*)";
    QTest::newRow("media clip.webm") << 25 << "clip.webm" << "clip.webm" << all;
    // The cut shortens the part before the suffix and keeps the suffix: 300 letters become 230,
    // which with .html makes 235 characters.
    QTest::newRow("300 characters") << 16 << QString(300, QLatin1Char('a')) + QStringLiteral(".html")
                                    << QString(230, QLatin1Char('a')) + QStringLiteral(".html") << all;
    // A cut never leaves half a character behind.
    QTest::newRow("cut before a surrogate pair")
        << 16 << QString(229, QLatin1Char('a')) + QStringLiteral("\U0001F600b.html")
        << QString(229, QLatin1Char('a')) + QStringLiteral(".html") << all;
    // Only the last part of a path is kept, with backslashes counting as separators as in the next
    // row, so a name cannot lead out of the chosen folder.
    QTest::newRow("folder parts") << 16 << "../../x.html" << "x.html" << all;
    QTest::newRow("backslash folders") << 16 << "..\\..\\x.html" << "x.html" << all;
    // Leading dots are dropped, as they would make the file hidden.
    QTest::newRow("leading dots") << 16 << "...profile.html" << "profile.html" << all;
    QTest::newRow("control characters") << 16 << "a\nb\tc.html" << "abc.html" << all;
    // Once the folders and dots are gone nothing is left, so a stock name takes over and, like any
    // link without a suffix, ends in .html.
    QTest::newRow("nothing left") << 16 << "../.." << "download.html" << web;
}

void tst_WebView::proposals()
{
    QFETCH(int, kind);
    QFETCH(QString, offered);
    QFETCH(QString, name);
    QFETCH(QString, filters);
    // Called on the class, so the naming rules are tested without a page or a real download.
    const SDownloadProposal proposal = WebView::ProposeDownload(kind, offered);
    QCOMPARE(proposal.name, name);
    QCOMPARE(proposal.filters, filters);
}

void tst_WebView::downloads_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("filters");
    // False makes the chooser answer with an empty path, which is how a cancelled choice looks.
    QTest::addColumn<bool>("confirm");
    QTest::newRow("save page index.html") << 30 << "/index.html" << "index.html"
                                          << "Webpage (*.html *.htm);;All Files (*)" << true;
    QTest::newRow("save page index.php") << 30 << "/index.php" << "index.html"
                                         << "Webpage (*.html *.htm);;All Files (*)" << true;
    QTest::newRow("link archive.zip") << 16 << "/archive.zip" << "archive.zip"
                                      << "Webpage (*.html *.htm);;All Files (*)" << true;
    QTest::newRow("link page.html") << 16 << "/page.html" << "page.html" << "All Files (*)" << true;
    QTest::newRow("image photo.png") << 19 << "/photo.png" << "photo.png" << "Image (*.png);;Image (*)" << true;
    QTest::newRow("cancelled") << 16 << "/archive.zip" << "archive.zip"
                               << "Webpage (*.html *.htm);;All Files (*)" << false;
}

// Runs a real download from the local server through the chooser. It checks first what the user
// would be asked and then where the bytes end up: in the chosen file, or nowhere after a cancel.
void tst_WebView::downloads()
{
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, proposed);
    QFETCH(QString, filters);
    QFETCH(bool, confirm);
    // The body contains the path, so a file saved for one path cannot pass for that of another.
    const QByteArray body = "body of " + path.toUtf8();
    TestHttp::Route route;
    route.headers.push_back({"Content-Type", "application/octet-stream"});
    route.body = body;
    m_server.SetRoute(path.toUtf8(), route);

    QTemporaryDir target;
    // Differs from every proposed name, so finding the body here proves that the user's choice
    // decides and not the proposal.
    const QString chosen = target.path() + QStringLiteral("/chosen/saved.bin");
    QDir().mkpath(QFileInfo(chosen).path());
    QStringList asked;
    TE::Base::SetSaveChooserAnswerer([&](const QString &caption, const QString &start, const QString &filter) {
        // One question adds three strings: caption, proposed file name and filters. Comparing the
        // whole list later also shows that the chooser was asked just once up to then. The start
        // folder is cut off, as it depends on the machine.
        asked << caption << QFileInfo(start).fileName() << filter;
        return confirm ? chosen : QString();
    });
    // Declared before the view, so that the page, a child of the view, is destroyed before the
    // profile it uses; Qt requires that order.
    QWebEngineProfile profile;
    WebView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    const QString downloads = view.page()->profile()->downloadPath();
    // Has to come before the download: one that was not prepared is refused, as refusedDownloads
    // shows.
    view.PrepareDownload(kind);
    view.page()->download(QUrl(m_server.Url(path)));
    QVERIFY(waitFor([&] { return !asked.isEmpty(); }));
    QCOMPARE(asked, (QStringList{QStringLiteral("Save as"), proposed, filters}));
    if (confirm) {
        // Comparing the whole body also waits out a file that is created but not yet completely
        // written.
        QVERIFY(waitFor([&] { return readFile(chosen) == body; }));
    } else {
        // Nothing signals a download that does not happen, so the test gives it time and then
        // looks both in the chosen folder and in the profile's own download folder.
        QTest::qWait(1500);
        QCOMPARE(QDir(target.path() + QStringLiteral("/chosen")).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(downloads).entryList(QDir::Files), QStringList());
    }
    TE::Base::SetSaveChooserAnswerer({});
}

// Three downloads of the same address with one preparation between the first and the second: only
// the second may reach the chooser and leave a file.
void tst_WebView::refusedDownloads()
{
    TestHttp::Route route;
    route.headers.push_back({"Content-Type", "application/octet-stream"});
    route.body = "unasked";
    m_server.SetRoute("/unasked.zip", route);
    int asked = 0;
    TE::Base::SetSaveChooserAnswerer([&](const QString &, const QString &, const QString &) {
        ++asked;
        // The chooser would accept every time, so a missing file is due to the refusal and not to
        // a cancelled choice.
        return m_dir.path() + QStringLiteral("/unasked.zip");
    });
    QWebEngineProfile profile;
    WebView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    const QString downloads = view.page()->profile()->downloadPath();
    // Nothing prepared it.
    view.page()->download(QUrl(m_server.Url(QStringLiteral("/unasked.zip"))));
    // A refusal gives no sign to wait for, so a fixed pause leaves room for a wrongly accepted
    // download to show up.
    QTest::qWait(2000);
    // A prepared download is handled once: the next one is refused again.
    view.PrepareDownload(16);
    view.page()->download(QUrl(m_server.Url(QStringLiteral("/unasked.zip"))));
    QVERIFY(waitFor([&] { return asked == 1 && readFile(m_dir.path() + QStringLiteral("/unasked.zip")) == "unasked"; }));
    // Removed so that the check further down can speak only of the third download.
    QFile::remove(m_dir.path() + QStringLiteral("/unasked.zip"));
    view.page()->download(QUrl(m_server.Url(QStringLiteral("/unasked.zip"))));
    QTest::qWait(2000);
    // One question for three downloads: neither the unprepared one nor the one after the prepared
    // one was put to the user.
    QCOMPARE(asked, 1);
    QVERIFY(!QFile::exists(m_dir.path() + QStringLiteral("/unasked.zip")));
    QCOMPARE(QDir(downloads).entryList(QDir::Files), QStringList());
    TE::Base::SetSaveChooserAnswerer({});
}

void tst_WebView::desktopGetsOnlyWebLinks()
{
    CUrlRecorder recorder;
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("javascript"),
                              QStringLiteral("file"), QStringLiteral("ftp")};
    // All five schemes lead to the recorder, including those that should be held back, so a link
    // let through by mistake is recorded and starts no program on the desktop.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
    const QStringList offered{QStringLiteral("http://example.test/a"),
                              QStringLiteral("javascript:alert(1)"),
                              QStringLiteral("file:///etc/passwd"),
                              QStringLiteral("https://example.test/b"),
                              QStringLiteral("ftp://example.test/c")};
    QList<bool> answers;
    for (const QString &url : offered)
        answers << WebView::OpenInDesktopBrowser(QUrl(url));
    // Taken back before the comparisons, because a failing one leaves the function at once and the
    // recorder is a local object.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(recorder.urls, (QStringList{QStringLiteral("http://example.test/a"), QStringLiteral("https://example.test/b")}));
    // The result tells for each link whether it was handed over; only the http and https ones are.
    QCOMPARE(answers, (QList<bool>{true, false, false, true, false}));
}

void tst_WebView::noNewTabEntry()
{
    WebView view;
    QWebEnginePage *page = view.page();
    QMenu menu;
    // Four entries go in and one should come out, so the count of 3 below shows that the other
    // three were left alone.
    const QList<QWebEnginePage::WebAction> kinds{QWebEnginePage::OpenLinkInNewWindow,
                                                 QWebEnginePage::OpenLinkInNewTab,
                                                 QWebEnginePage::DownloadLinkToDisk,
                                                 QWebEnginePage::ViewSource};
    for (QWebEnginePage::WebAction kind : kinds)
        menu.addAction(page->action(kind));
    view.AdjustContextMenu(&menu);
    QVERIFY(!menu.actions().contains(page->action(QWebEnginePage::OpenLinkInNewTab)));
    QCOMPARE(menu.actions().size(), 3);
    // The download entry readies the next download for its kind.
    page->action(QWebEnginePage::DownloadLinkToDisk)->trigger();
    // Triggering the menu's own action is enough: the view takes the kind from it without a
    // separate call to PrepareDownload.
    QCOMPARE(view.GetDownloadKind(), int(QWebEnginePage::DownloadLinkToDisk));
}

// A button is 22 pixels at scale 1, and fractions are dropped: 22 * 1.25 = 27.5 gives 27, not 28.
void tst_WebView::buttonSizes_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("side");
    QTest::newRow("scale 1.0") << 1.0f << 22;
    QTest::newRow("scale 1.5") << 1.5f << 33;
    QTest::newRow("scale 1.25") << 1.25f << 27;
}

void tst_WebView::buttonSizes()
{
    QFETCH(float, scale);
    QFETCH(int, side);
    // The bar takes its sizes while it is built, so the scale is set just before and reset right
    // after. Resetting it before the checks keeps a failing row from leaving its scale to later
    // tests.
    App()->m_fScale = scale;
    WebView view;
    CNavigationToolbar bar(nullptr, &view);
    App()->m_fScale = 1.0f;
    const QList<QPushButton *> buttons = bar.findChildren<QPushButton *>();
    // The count covers every push button in the bar, so a new button changes this number and
    // belongs in the list of tips below.
    QCOMPARE(buttons.size(), 6);
    for (QPushButton *button : buttons) {
        // Minimum and maximum are both the same, which fixes the size whatever the layout would
        // like.
        QCOMPARE(button->minimumSize(), QSize(side, side));
        QCOMPARE(button->maximumSize(), QSize(side, side));
    }
    QStringList tips;
    for (QPushButton *button : {bar.BackButton(), bar.NextButton(), bar.RefreshButton(), bar.StopButton(),
                                bar.GoButton(), bar.ServerButton()})
        tips << button->toolTip();
    QCOMPARE(tips, (QStringList{"Back", "Next", "Refresh", "Stop", "Go", "http://"}));
}

void tst_WebView::addressBox()
{
    TestHttp::Route route;
    route.headers.push_back({"Content-Type", "text/html"});
    route.body = "<p>first</p>";
    m_server.SetRoute("/first.html", route);
    route.body = "<p>second</p>";
    m_server.SetRoute("/second.html", route);
    WebView view;
    CNavigationToolbar bar(nullptr, &view);
    bar.show();
    view.show();

    // One address twice is one entry; letter case makes another.
    bar.SetCurrentUrl(QStringLiteral("http://a.test/x"));
    bar.SetCurrentUrl(QStringLiteral("http://a.test/x"));
    bar.SetCurrentUrl(QStringLiteral("http://a.test/X"));
    bar.SetCurrentUrl(QStringLiteral("http://a.test/x"));
    QCOMPARE(bar.HistoryBox()->count(), 2);
    QCOMPARE(bar.HistoryBox()->currentIndex(), 0);

    // Return in the box loads what it holds, and so does Go.
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    // The text is set on the line edit, as typing would do, without selecting an entry of the
    // history.
    QLineEdit *edit = bar.HistoryBox()->lineEdit();
    edit->setFocus();
    edit->setText(m_server.Url(QStringLiteral("/first.html")));
    QTest::keyClick(edit, Qt::Key_Return);
    // The one spy serves all three loads, because wait() looks for a new signal and is not
    // satisfied by those already recorded.
    QVERIFY(finished.wait(20000));
    QCOMPARE(view.url().toString(), m_server.Url(QStringLiteral("/first.html")));
    QCOMPARE(runScript(&view, QStringLiteral("document.body.innerText")).toString().trimmed(), QStringLiteral("first"));
    // Return did not add the typed text as an entry of its own.
    QCOMPARE(bar.HistoryBox()->count(), 2);

    edit->setText(m_server.Url(QStringLiteral("/second.html")));
    // Enter on the keypad is a key of its own in Qt, so it is tested apart from Return.
    QTest::keyClick(edit, Qt::Key_Enter);
    QVERIFY(finished.wait(20000));
    QCOMPARE(view.url().toString(), m_server.Url(QStringLiteral("/second.html")));

    edit->setText(m_server.Url(QStringLiteral("/first.html")));
    QTest::mouseClick(bar.GoButton(), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QCOMPARE(view.url().toString(), m_server.Url(QStringLiteral("/first.html")));
}

// Follows the buttons through a history of two pages: to the second page, back to the first and
// forward again. A button may be enabled only while there is a page in its direction.
void tst_WebView::backAndNext()
{
    TestHttp::Route route;
    route.headers.push_back({"Content-Type", "text/html"});
    route.body = "<p>one</p>";
    m_server.SetRoute("/one.html", route);
    route.body = "<p>two</p>";
    m_server.SetRoute("/two.html", route);
    WebView view;
    CNavigationToolbar bar(nullptr, &view);
    bar.show();
    view.show();
    QVERIFY(!bar.BackButton()->isEnabled());
    QVERIFY(loadAndWait(&view, QUrl(m_server.Url(QStringLiteral("/one.html")))));
    // The first page is the only history entry, so there is nowhere to go either way, and with the
    // load over there is nothing to stop.
    QVERIFY(!bar.BackButton()->isEnabled());
    QVERIFY(!bar.NextButton()->isEnabled());
    QVERIFY(!bar.StopButton()->isEnabled());
    QVERIFY(loadAndWait(&view, QUrl(m_server.Url(QStringLiteral("/two.html")))));
    QVERIFY(bar.BackButton()->isEnabled());
    QVERIFY(!bar.NextButton()->isEnabled());

    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    QTest::mouseClick(bar.BackButton(), Qt::LeftButton);
    // Both conditions are needed: the address can change before the load has finished, and a
    // finished load alone does not tell which page it was.
    QVERIFY(waitFor([&] { return view.url().toString().endsWith(QLatin1String("/one.html")) && finished.count() > 0; }));
    // Polled, since the button may be updated a little later than the load signal.
    QVERIFY(waitFor([&] { return bar.NextButton()->isEnabled(); }));
    QVERIFY(!bar.BackButton()->isEnabled());
    // Forgets the load of the step back; otherwise its count would already satisfy the condition
    // for the step forward.
    finished.clear();
    QTest::mouseClick(bar.NextButton(), Qt::LeftButton);
    QVERIFY(waitFor([&] { return view.url().toString().endsWith(QLatin1String("/two.html")) && finished.count() > 0; }));
    QVERIFY(waitFor([&] { return bar.BackButton()->isEnabled() && !bar.NextButton()->isEnabled(); }));
}

void tst_WebView::markdownEscaping()
{
    // The rendered HTML goes in as it is, once: what it holds is never taken for a
    // placeholder.
    const QString html = QStringLiteral("<p>a\\b `code` ${x} linkappjs mdtext</p>");
    // The template's placeholders are linkappcss, linkapplocal and mdtext. The content holds
    // mdtext and linkappjs as bait: filling in one placeholder after another over the whole text
    // could replace them inside the content as well.
    const QString page = CBrowserView::FillMarkdownTemplate(
        QStringLiteral("<link href=\"linkappcss\"><base href=\"linkapplocal\"><article>mdtext</article>"),
        QStringLiteral("/app/Data/Markdown/marked.js"),
        QStringLiteral("/app/Data/Markdown/markdown.css"),
        QStringLiteral("file:///docs/a&b.md"),
        html);
    // The & in the address becomes &amp; because it lands in an attribute, while the content is
    // expected back unchanged.
    QCOMPARE(page,
             QStringLiteral("<link href=\"/app/Data/Markdown/markdown.css\"><base href=\"file:///docs/a&amp;b.md\">"
                            "<article>") + html + QStringLiteral("</article>"));
}

// Raw HTML in the Markdown should come out as visible text, and a link or image with a refused
// scheme should keep its words but lose its href or img tag. Ordinary web, mail and relative
// addresses must still work.
void tst_WebView::markdownRendering_data()
{
    // Markdown, what its HTML must hold, what it must not.
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("holds");
    QTest::addColumn<QString>("never");
    QTest::newRow("heading") << "# Title\n\ntext" << ">Title</h1>" << "<script";
    QTest::newRow("code block") << "```\nx < y\n```\n" << "<pre><code>x &lt; y\n</code></pre>" << "x < y";
    QTest::newRow("image with handler")
        << "<img src=x onerror=\"new Image().src='http://h/leak'\">" << "&lt;img src=x onerror=" << "<img";
    QTest::newRow("inline handler") << "a <b onmouseover=\"x()\">b</b>" << "&lt;b onmouseover=" << "<b ";
    QTest::newRow("script") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;" << "<script";
    QTest::newRow("iframe") << "<iframe src=\"file:///etc/passwd\"></iframe>" << "&lt;iframe" << "<iframe";
    QTest::newRow("script link") << "[click](javascript:alert(1))" << "click" << "href";
    // Schemes are case-insensitive, so the check must not depend on how the word is written.
    QTest::newRow("script link, mixed case") << "[click](JaVaScRiPt:alert(1))" << "click" << "href";
    QTest::newRow("script autolink") << "<javascript:alert(1)>" << "alert(1)" << "href";
    QTest::newRow("data link") << "[d](data:text/html;base64,PHNjcmlwdD4=)" << "d" << "href";
    QTest::newRow("file link") << "[f](file:///etc/passwd)" << "f" << "href";
    QTest::newRow("script image") << "![i](javascript:alert(1))" << "i" << "<img";
    // The & between the parameters is escaped in the attribute; the browser turns it back when the
    // link is followed.
    QTest::newRow("web link") << "[ok](http://example.org/a?b=1&c=2)"
                              << "<a href=\"http://example.org/a?b=1&amp;c=2\">ok</a>" << "javascript";
    // The address has to appear as plain text and not spelled out in numeric character references.
    QTest::newRow("mail autolink") << "<mailto:a@b.c>" << "href=\"mailto:a@b.c\"" << "&#";
    QTest::newRow("relative image") << "![pic](img/a.png)" << "<img src=\"img/a.png\" alt=\"pic\">" << "onerror";
    // The quotes arrive as entities. If they were decoded and written out as they are, they would
    // end the title attribute and start a new one.
    QTest::newRow("title breaking out") << "[t](x.md \"a&quot; onmouseover=&quot;y\")" << "<a href=\"x.md\" title=\"" << "\" onmouseover";
    QTest::newRow("alt breaking out") << "![a\" onerror=\"y](p.png)" << "alt=\"a&quot; onerror=&quot;y\"" << "\" onerror";
}

// Renders without a browser page, so these rows test the produced HTML itself and not what a page
// makes of it.
void tst_WebView::markdownRendering()
{
    QFETCH(QString, markdown);
    QFETCH(QString, holds);
    QFETCH(QString, never);
    const QString script = App()->m_sAppPath + QStringLiteral("/Data/Markdown/marked.js");
    // The parser comes from an installed package, so its absence skips the row and does not count
    // as a failure.
    if (!QFileInfo::exists(script))
        QSKIP("libjs-marked is not installed");
    const QString html = TE::Glance::RenderMarkdown(markdown, script);
    QVERIFY2(html.contains(holds), qPrintable(html));
    QVERIFY2(!html.contains(never), qPrintable(html));
    // Without the script the text shows as written.
    QCOMPARE(TE::Glance::RenderMarkdown(QStringLiteral("<b>x</b>"), m_dir.path() + QStringLiteral("/none.js")),
             QStringLiteral("<pre>&lt;b&gt;x&lt;/b&gt;</pre>"));
}

void tst_WebView::markdownThatNeverEnds()
{
    // A parser that never comes back is stopped, and the text shows as written.
    const QString script = m_dir.path() + QStringLiteral("/endless.js");
    QVERIFY(writeFile(script, "var marked = { setOptions: function () {}, use: function () {},"
                              " parse: function () { for (;;) {} } };\n"));
    QCOMPARE(TE::Glance::RenderMarkdown(QStringLiteral("# a < b"), script, 200), QStringLiteral("<pre># a &lt; b</pre>"));
}

// Takes one document the whole way: Markdown file, generated page on disk, page in the browser,
// address box and source view.
void tst_WebView::markdownPage()
{
    const QString doc = m_dir.path() + QStringLiteral("/notes/read me.md");
    // Every piece is awkward for a page builder: script template syntax, an escaped backtick, a
    // placeholder word and a closing script tag. The heading comes last, so it appears only if
    // nothing before it broke the page.
    QVERIFY(writeFile(doc, "Before `${1+1}` and \\` and linkappjs\n\n</script>\n\n# After\n"));
    CFakeFrame frame;
    frame.m_document.m_sPath = doc.toStdWString();
    CBrowserView browser(&frame);
    browser.SetMarkdownMode(true);
    QVERIFY(shownAndRefreshed(browser));

    const QString pagePath = App()->m_sDataPath + QStringLiteral("/mdtetemp.html");
    const QString written = QString::fromUtf8(readFile(pagePath));
    QVERIFY2(written.contains(QStringLiteral("<code>${1+1}</code>")), qPrintable(written));
    QVERIFY2(written.contains(QStringLiteral("&lt;/script&gt;")), qPrintable(written));
    // The generated page contains no script element at all; the rendering was finished before the
    // page was written.
    QVERIFY2(!written.contains(QStringLiteral("<script")), qPrintable(written));
    // A missing heading gives an empty string, so the comparison fails with a readable value and
    // not with a script error.
    const QString heading = runScript(browser.GetWebView(), QStringLiteral("document.querySelector('h1') ? document.querySelector('h1').textContent : ''")).toString();
    QCOMPARE(heading, QStringLiteral("After"));
    const QString code = runScript(browser.GetWebView(), QStringLiteral("document.querySelector('code').textContent")).toString();
    QCOMPARE(code, QStringLiteral("${1+1}"));
    // The placeholder word in the document's text survives the filling of the template.
    QVERIFY(runScript(browser.GetWebView(), QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("linkappjs")));

    // The address shown is the document's, never the generated page's.
    const QString own = QUrl::fromLocalFile(doc).url();
    QCOMPARE(browser.GetNavigationToolbar()->HistoryBox()->currentText(), own);
    // Goes through the whole list, as the generated page could have been entered without being the
    // current one.
    for (int i = 0; i < browser.GetNavigationToolbar()->HistoryBox()->count(); ++i)
        QVERIFY(!browser.GetNavigationToolbar()->HistoryBox()->itemText(i).contains(QStringLiteral("mdtetemp")));
    // View source shows the Markdown file's source.
    QCOMPARE(sourceShown(browser.GetWebView()), QStringLiteral("view-source:") + own);
}

// With no program folder there is neither template nor parser, and the view falls back to loading
// the Markdown file itself.
void tst_WebView::markdownWithoutTemplate()
{
    const QString doc = m_dir.path() + QStringLiteral("/raw.md");
    QVERIFY(writeFile(doc, "# Raw heading\n"));
    const QString saved = App()->m_sAppPath;
    App()->m_sAppPath = m_dir.path() + QStringLiteral("/no-program");
    CFakeFrame frame;
    frame.m_document.m_sPath = doc.toStdWString();
    CBrowserView browser(&frame);
    browser.SetMarkdownMode(true);
    browser.show();
    // Written out here and not left to shownAndRefreshed, because the program folder has to be
    // restored between Refresh and the wait.
    QSignalSpy finished(browser.GetWebView(), &QWebEngineView::loadFinished);
    browser.Refresh();
    // Restored before the first check that could leave the function early, so later tests find the
    // real folder again.
    App()->m_sAppPath = saved;
    QVERIFY(finished.wait(20000));
    QCOMPARE(browser.GetWebView()->url(), QUrl::fromLocalFile(doc));
    // The # is still visible, which shows that the text was not rendered.
    QVERIFY(runScript(browser.GetWebView(), QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("# Raw heading")));
}

void tst_WebView::htmlPageFromItsFolder()
{
    // The page comes from its folder's own address; everything the user sees names the
    // file, and its source is the file's.
    const QString doc = m_dir.path() + QStringLiteral("/site/sub page.html");
    QVERIFY(writeFile(doc, "<h1>Served</h1><a href=\"other.html#part\">other</a>\n"));
    CFakeFrame frame;
    frame.m_document.m_sPath = doc.toStdWString();
    CBrowserView browser(&frame);
    QVERIFY(shownAndRefreshed(browser));
    // The view's real address has the preview's own scheme, which main registers; the checks below
    // show that the user sees the file's address instead.
    QCOMPARE(browser.GetWebView()->url().scheme(), QStringLiteral("tessel-preview"));
    QCOMPARE(runScript(browser.GetWebView(), QStringLiteral("document.querySelector('h1').textContent")).toString(),
             QStringLiteral("Served"));
    const QString own = QUrl::fromLocalFile(doc).url();
    QCOMPARE(browser.GetNavigationToolbar()->HistoryBox()->currentText(), own);
    QCOMPARE(sourceShown(browser.GetWebView()), QStringLiteral("view-source:") + own);
    // The tags are part of the visible text here, so this is the source and not the rendered page.
    QVERIFY(runScript(browser.GetWebView(), QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("<h1>Served</h1>")));
}

// Checks only which address is chosen, right after Refresh and without waiting for a load, so
// neither a server nor the file itself is needed.
void tst_WebView::serverFallback()
{
    CFakeFrame frame;
    frame.m_document.m_sPath = (m_dir.path() + QStringLiteral("/site/sub/x.php")).toStdWString();
    CBrowserView browser(&frame);
    browser.SetServerMode(true);
    QVERIFY(browser.GetNavigationToolbar()->ServerButton()->isChecked());
    m_debugger->m_sUrl.clear();
    browser.Refresh();
    QCOMPARE(browser.GetWebView()->GetDisplayUrl(), QStringLiteral("http://localhost/x.php"));
    m_debugger->m_sUrl = L"http://127.0.0.1:9/sub/x.php";
    browser.Refresh();
    // An address from the debugger is taken as it is, including the port and the sub folder.
    QCOMPARE(browser.GetNavigationToolbar()->HistoryBox()->currentText(), QStringLiteral("http://127.0.0.1:9/sub/x.php"));
    // The debugger is shared by the whole class, so it goes back to having no address.
    m_debugger->m_sUrl.clear();
}

void tst_WebView::failuresShownAsWarnings()
{
    QStringList shown;
    TE::Base::SetMessageBoxAnswerer([&shown](const QString &title, const QString &text, int) {
        // Each message adds two strings, so titles stand at the even positions and texts at the
        // odd ones.
        shown << title << text;
        return int(QMessageBox::Ok);
    });
    bool after = false;
    TE::Glance::RunGuarded(nullptr, [] { throw TE::Base::CWorkError("No view", __LINE__, "test"); });
    TE::Glance::RunGuarded(nullptr, [] { throw std::runtime_error("plain failure"); });
    // Work that does not fail simply runs and shows nothing. It also proves that the two failures
    // before it did not escape from RunGuarded, as this line would not be reached otherwise.
    TE::Glance::RunGuarded(nullptr, [&after] { after = true; });
    TE::Base::SetMessageBoxAnswerer({});
    QVERIFY(after);
    // Two failures with two strings each; the size is checked first because at() needs a valid
    // position.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.at(0), QStringLiteral("Warning"));
    // Looks for a part of the text only, whereas the plain exception below must appear word for
    // word.
    QVERIFY(shown.at(1).contains(QStringLiteral("No view")));
    QCOMPARE(shown.at(2), QStringLiteral("Warning"));
    QCOMPARE(shown.at(3), QStringLiteral("plain failure"));
}

int main(int argc, char **argv)
{
    // Qt wants custom schemes registered before the application object exists;
    // htmlPageFromItsFolder depends on this one.
    TE::Glance::RegisterPreviewScheme();
    // The engine reads its flags from the environment when it starts, so this has to be set before
    // the first view is made.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Chromium does not start as root with its sandbox on, which matters where tests run as root,
    // as in many containers.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Has to be this class, because App() casts the global application object to it without a
    // check.
    CPreviewTestApp app(argc, argv);
    // Created after the application and so destroyed before it, along with the server and the
    // temporary folder it owns.
    tst_WebView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webview.moc"
