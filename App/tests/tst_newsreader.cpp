// The news reader against feeds served on 127.0.0.1: what an item's date becomes, which
// items each tab lists, and when the dialog comes up by itself at start-up.

#include "App/App/TERegistryManager.h"
#include "App/ThreadManager/ThreadManager.h"
#include "App/tests/TestApp.h"
#include "Components/StdComponent/RSSReader.h"
#include "Lib/MessageBox.h"
#include "Lib/tests/TestHttpServer.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Adds a real thread manager to the test application, because StartThread reads the feeds away
// from the user-interface thread.
class CNewsTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;

    CThreadManager m_threads;
    TE::SDK::IThreadManager *GetThreadManager() override { return &m_threads; }
};

// The cast holds because main() creates a CNewsTestApp as the application object.
CNewsTestApp *App()
{
    return static_cast<CNewsTestApp *>(qApp);
}

// Builds one feed item whose link and description are derived from the title, which lets parse()
// check both without further columns. An empty date leaves the date element out altogether. The
// title goes in unescaped, so it must be plain text that is valid in XML and in an address.
QByteArray Item(const QByteArray &title, const QByteArray &date, bool dcDate = false)
{
    const QByteArray when = date.isEmpty() ? QByteArray()
                            : dcDate       ? "<dc:date>" + date + "</dc:date>"
                                           : "<pubDate>" + date + "</pubDate>";
    return "<item><title>" + title + "</title><link>http://127.0.0.1:9/" + title + "</link><description>about "
           + title + "</description>" + when + "</item>";
}

// The dc prefix is declared on the root element because items made with dcDate use it; without the
// declaration they would not be well-formed for a namespace-aware reader.
QByteArray Feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel>"
           "<title>t</title>"
           + items + "</channel></rss>";
}

// What one showing of the news dialog held: the rows of each tab, and its check box.
struct SShown
{
    QStringList tabs;
    // Keyed by the tab's index as text: "0" is the "All" tab, "1" the first feed added, "2" the
    // second.
    QMap<QString, QStringList> rows;
    // The state of the check box when the dialog came up, before any unticking.
    bool show = false;
};

} // namespace

class tst_newsreader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void parse_data();
    void parse();
    void tabsListBothFeedsNewestFirst();
    void startupShowsTheDialogWhenAsked();
    void firstRunShowsNothing();
    void unreachableFeedIsQuiet();

private:
    void Serve(const QByteArray &path, const QByteArray &body);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CTERegistryManager> m_pRegistry;
    std::unique_ptr<TestHttp::CTestServer> m_pServer;
    QList<SShown> m_shown;
    // Tells the dialog answerer to untick "ShowOnStartup" before accepting; init() sets it back
    // for each test.
    bool m_bUntick = false;
};

// Gives each test function, and each data row, its own settings file, server and empty list of
// shown dialogs, so nothing stored by one reaches the next.
void tst_newsreader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_pRegistry = std::make_unique<CTERegistryManager>();
    m_pRegistry->Init(App(),
                      L"Software\\Tessel\\TesselIDE\\",
                      new QSettings(m_dir->filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
    App()->m_pRegistry = m_pRegistry.get();
    m_pServer = std::make_unique<TestHttp::CTestServer>();
    QVERIFY(m_pServer->Listen());
    m_shown.clear();
    m_bUntick = false;
    // Stands in for the user: it walks through the tabs, records what they list, then accepts the
    // dialog. Tests look at m_shown afterwards, because the dialog itself is gone by then.
    TE::Base::SetDialogAnswerer([this](QDialog &dialog) {
        SShown shown;
        auto *tabs = dialog.findChild<QTabBar *>();
        auto *list = dialog.findChild<QListWidget *>();
        auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("ShowOnStartup"));
        for (int i = 0; tabs && list && i < tabs->count(); ++i) {
            // One list serves all the tabs, so a tab has to be made current before its rows can be
            // read.
            tabs->setCurrentIndex(i);
            QStringList rows;
            for (int row = 0; row < list->count(); ++row)
                rows << list->item(row)->text();
            // Tabs may share a title ("A" and "a" differ only in case).
            shown.tabs << tabs->tabText(i);
            shown.rows[QString::number(i)] = rows;
        }
        // Read before the click below, so that the record keeps the state the user would have
        // seen.
        shown.show = check && check->isChecked();
        if (check && m_bUntick)
            check->click();
        // A click, unlike setChecked(), also emits clicked(), just as a user's action would.
        m_shown << shown;
        dialog.accept();
    });
}

// Takes things down in order of dependence: the answerer refers to this object, the application
// points at the registry, and the registry's settings file lies in the temporary directory.
void tst_newsreader::cleanup()
{
    TE::Base::SetDialogAnswerer({});
    m_pServer.reset();
    App()->m_pRegistry = nullptr;
    m_pRegistry.reset();
    m_dir.reset();
}

void tst_newsreader::Serve(const QByteArray &path, const QByteArray &body)
{
    TestHttp::Route route;
    route.body = body;
    m_pServer->SetRoute(path, route);
}

// The expected numbers follow (year - 2000) * 1000 + month * 30 + day, so 2 October 2002 gives 2 *
// 1000 + 10 * 30 + 2 = 2302. An unknown month counts as -1, and an empty date gives year 0 and day
// 0: -2000 * 1000 - 30 = -2000030.
void tst_newsreader::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QList<int>>("numbers");

    // The date keeps twelve characters of the pubDate from the sixth on, hence the blank at the
    // end of "02 Oct 2002 ". Dates made from dc:date have no such blank.
    QTest::newRow("RFC 822 date") << Feed(Item("a", "Wed, 02 Oct 2002 13:00:00 GMT")) << QStringList{"a"}
                                  << QStringList{"02 Oct 2002 "} << QList<int>{2302};
    QTest::newRow("dc:date only") << Feed(Item("b", "2016-05-07T10:00", true)) << QStringList{"b"}
                                  << QStringList{"07 May 2016"} << QList<int>{16 * 1000 + 5 * 30 + 7};
    // The month's "-" shifts the year: the date number is nonsense, but nothing breaks.
    QTest::newRow("dc:date with a month out of range")
        << Feed(Item("c", "2016-13-07T10:00", true)) << QStringList{"c"} << QStringList{"07 - 2016"}
        << QList<int>{(16 - 2000) * 1000 - 30 + 7};
    QTest::newRow("pubDate too short") << Feed(Item("d", "Wed, 02 Oct")) << QStringList{"d"} << QStringList{""}
                                       << QList<int>{-2000 * 1000 - 30};
    QTest::newRow("no date") << Feed(Item("e", "")) << QStringList{"e"} << QStringList{""} << QList<int>{-2000030};
    // Item "h" is complete, yet it is missing from the expected lists: reading stops at "g" and
    // keeps what came before it.
    QTest::newRow("item without link ends the feed")
        << Feed(Item("f", "Wed, 02 Oct 2002 13:00:00 GMT") + "<item><title>g</title><description>x</description></item>"
                + Item("h", "Wed, 02 Oct 2002 13:00:00 GMT"))
        << QStringList{"f"} << QStringList{"02 Oct 2002 "} << QList<int>{2302};
    QTest::newRow("not XML") << QByteArray("<html><p>oops") << QStringList{} << QStringList{} << QList<int>{};
    QTest::newRow("empty") << QByteArray() << QStringList{} << QStringList{} << QList<int>{};
}

// Collects the items into parallel lists and compares them whole, so a wrong number of items fails
// as clearly as a wrong title. Text that is no feed must simply give no items.
void tst_newsreader::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, dates);
    QFETCH(QList<int>, numbers);
    const RssItems items = CRSSReader::ParseFeed(QString::fromUtf8(text));
    QStringList gotTitles;
    QStringList gotDates;
    QList<int> gotNumbers;
    for (const SRssItem &item : items) {
        gotTitles << item.sTitle;
        gotDates << item.sDate;
        gotNumbers << CRSSReader::DateNumber(item.sDate);
        QCOMPARE(item.sLink, QStringLiteral("http://127.0.0.1:9/") + item.sTitle);
        QCOMPARE(item.sDescription, QStringLiteral("about ") + item.sTitle);
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotDates, dates);
    QCOMPARE(gotNumbers, numbers);
}

// The feed names "A" and "a" differ only in case, and each of their tabs is expected to list the
// items of both feeds. By date number the order is 21095, 19181, 18031.
void tst_newsreader::tabsListBothFeedsNewestFirst()
{
    Serve("/one.xml", Feed(Item("old", "Mon, 01 Jan 2018 10:00:00 GMT") + Item("new", "Fri, 05 Mar 2021 10:00:00 GMT")));
    Serve("/two.xml", Feed(Item("middle", "2019-06-01T00:00", true)));
    CRSSReader reader(App());
    reader.AddFeed(m_pServer->WUrl(QStringLiteral("/one")), L"A", L".xml");
    reader.AddFeed(m_pServer->WUrl(QStringLiteral("/two")), L"a", L".xml");
    // The checks follow without any waiting, so ShowNews must have read the feeds and finished
    // with the dialog when it returns.
    reader.ShowNews(L"");

    QCOMPARE(m_shown.size(), 1);
    const SShown &shown = m_shown.first();
    QCOMPARE(shown.tabs, QStringList({"All", "A", "a"}));
    const QStringList expected = {"05 Mar 2021 : new", "01 Jun 2019: middle", "01 Jan 2018 : old"};
    for (const QString &tab : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")})
        QCOMPARE(shown.rows.value(tab), expected);
    // A reading asked for stores the date of the last feed's first item.
    QCOMPARE(QString::fromStdWString(m_pRegistry->GetValue(L"RSSReader", L"Date")),
             QString::number(19 * 1000 + 6 * 30 + 1));
    QCOMPARE(QString::fromStdWString(m_pRegistry->GetValue(L"RSSReader", L"Show")), QStringLiteral("FALSE"));
}

// Follows the setting through two starts: "TRUE" brings the dialog up once, unticking the box
// stores "FALSE", and the next reader stays silent.
void tst_newsreader::startupShowsTheDialogWhenAsked()
{
    Serve("/feed", Feed(Item("x", "Wed, 02 Oct 2002 13:00:00 GMT")));
    m_pRegistry->SetValue(L"RSSReader", L"Show", L"TRUE");
    m_bUntick = true;
    {
        CRSSReader reader(App());
        reader.AddFeed(m_pServer->WUrl(QStringLiteral("/feed")), L"News", L"");
        reader.StartThread();
        // The wait also runs the event loop, which the dialog needs in order to open on this
        // thread after the reading thread is done.
        QTRY_COMPARE_WITH_TIMEOUT(m_shown.size(), 1, 20000);
    }
    QVERIFY(m_shown.first().show);
    QCOMPARE(m_shown.first().rows.value(QStringLiteral("1")), QStringList{"02 Oct 2002 : x"});
    QCOMPARE(QString::fromStdWString(m_pRegistry->GetValue(L"RSSReader", L"Show")), QStringLiteral("FALSE"));
    QCOMPARE(QString::fromStdWString(m_pRegistry->GetValue(L"RSSReader", L"Date")), QStringLiteral("2302"));

    // The next start reads the feed and shows nothing.
    m_pServer->ResetCounts();
    CRSSReader next(App());
    next.AddFeed(m_pServer->WUrl(QStringLiteral("/feed")), L"News", L"");
    next.StartThread();
    QTRY_COMPARE_WITH_TIMEOUT(m_pServer->Requests().size(), 1, 20000);
    // That nothing appears cannot be waited for directly. The request shows that the feed was
    // asked for, and the extra 300 ms leaves time for a dialog that should not come.
    QTest::qWait(300);
    QCOMPARE(m_shown.size(), 1);
}

// With no stored settings the feed is still requested, but no dialog comes up and the RSSReader
// key is not created, so neither "Show" nor "Date" may be written.
void tst_newsreader::firstRunShowsNothing()
{
    Serve("/feed", Feed(Item("x", "Wed, 02 Oct 2002 13:00:00 GMT")));
    CRSSReader reader(App());
    reader.AddFeed(m_pServer->WUrl(QStringLiteral("/feed")), L"News", L"");
    reader.StartThread();
    QTRY_COMPARE_WITH_TIMEOUT(m_pServer->Requests().size(), 1, 20000);
    QTest::qWait(300);
    QVERIFY(m_shown.isEmpty());
    QVERIFY(!m_pRegistry->IsKeyExist(L"RSSReader"));
}

// A feed the server has no route for must cost neither a message box nor the other feed: its own
// tab stays empty and "Good" is listed as usual.
void tst_newsreader::unreachableFeedIsQuiet()
{
    int messages = 0;
    TE::Base::SetMessageBoxAnswerer([&messages](const QString &, const QString &, int) {
        ++messages;
        return 0;
    });
    Serve("/good", Feed(Item("kept", "Wed, 02 Oct 2002 13:00:00 GMT")));
    const QString gone = m_pServer->Url(QStringLiteral("/gone"));
    CRSSReader reader(App());
    reader.AddFeed(gone.toStdWString(), L"Gone", L"");
    reader.AddFeed(m_pServer->WUrl(QStringLiteral("/good")), L"Good", L"");
    reader.ShowNews(L"Gone");
    // The answerer refers to a local variable, so it is removed before the first check that could
    // leave the function early.
    TE::Base::SetMessageBoxAnswerer({});
    QCOMPARE(messages, 0);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().rows.value(QStringLiteral("1")), QStringList());
    QCOMPARE(m_shown.first().rows.value(QStringLiteral("2")), QStringList{"02 Oct 2002 : kept"});
}

int main(int argc, char **argv)
{
    // The application has to exist before the test runs, and it has to be this class, since App()
    // casts to it.
    CNewsTestApp app(argc, argv);
    tst_newsreader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_newsreader.moc"
