// Inkwell's dynamic help in-process on the real parser and project model of the plug-in
// kit: what the handler makes of a fixture index, topics of one name in two classes
// through the class at the caret and its parents, the caret's language, a malformed
// index, and the shipped index.

#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"
#include "App/tests/TestHelpers.h"
#include "Interface/IParserComponent.h"
#include "Plugins/Inkwell/Components/InkwellDynHelpHandler.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using TE::DynHelp::CFrameworkHelpHandler;
using TE::DynHelp::HelpTopics;
using TE::Inkwell::CInkwellDynHelpHandler;

namespace {

// My_Query extends WP_Query; WP_Post stands alone.
const char kClasses[] = "<?php\n"
                        "class WP_Query {}\n"
                        "class My_Query extends WP_Query {}\n"
                        "class WP_Post {}\n";

// The list is flat: a "method" topic belongs to the last class element before it, not to an
// enclosing one. A "function" topic belongs to no class even after one, as the last the_post does
// behind WP_Post. The names get and the_post occur twice, so that lookups have something to choose
// between.
const char kIndex[] = "<?xml version=\"1.0\"?>\n"
                      "<inkwellhelp>\n"
                      "  <topic name=\"loop\" dispname=\"guide\" location=\"t/loop\"/>\n"
                      "  <topic name=\"the_title\" dispname=\"function\" location=\"f/the_title\"/>\n"
                      "  <class name=\"WP_Query\" location=\"c/query\"/>\n"
                      "  <topic name=\"get\" dispname=\"method\" location=\"c/query/get\"/>\n"
                      "  <topic name=\"the_post\" dispname=\"method\" location=\"c/query/the_post\"/>\n"
                      "  <method name=\"ignored\" dispname=\"method\" location=\"x/ignored\"/>\n"
                      "  <class name=\"WP_Post\" location=\"c/post\"/>\n"
                      "  <topic name=\"get\" dispname=\"method\" location=\"c/post/get\"/>\n"
                      "  <topic name=\"the_post\" dispname=\"function\" location=\"f/the_post\"/>\n"
                      "</inkwellhelp>\n";

// Writes an entry as key=display|link, for example "get=WP_Post::get method|c/post/get". The order
// is the index's own: by lower-case key, and equal keys as they stand in the file.
QStringList Entries(CFrameworkHelpHandler &handler)
{
    QStringList entries;
    for (const auto &entry : handler.GetIndex())
        entries << QString::fromStdWString(entry.first) + QLatin1Char('=')
                       + QString::fromStdWString(entry.second.display) + QLatin1Char('|')
                       + QString::fromStdWString(CFrameworkHelpHandler::FindMappedString(entry.second, L"online"));
    return entries;
}

} // namespace

// The tests share one kit with one parsed project, which is costly to set up, while the index file
// is written anew before each test and handlers are made per test.
class tst_InkwellHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void namesAndIndex();
    void topics_data();
    void topics();
    void helpLinks();
    void caretLanguage();
    void malformedIndexWarnsOnce();
    void shippedIndex();

private:
    // The relative part is appended as it stands, so GetAppPath() has to end in a separator.
    QString IndexFile() const
    {
        return QString::fromStdWString(m_kit->App()->GetAppPath()) + QStringLiteral("Plugins/InkwellData/inkwellhlp.xml");
    }
    std::unique_ptr<CPluginTestKit> m_kit;
    // Texts of the message boxes shown during a test. shippedIndex() expects none although
    // malformedIndexWarnsOnce() runs before it, so the list has to be empty again when a test
    // starts.
    QStringList m_warnings;
};

// The PHP file has to be on disk before the project is opened. Parsing goes on after OpenProject()
// returns, so the test waits up to 30 seconds for My_Query; without its declaration the "through
// the parent" row could not find WP_Query.
void tst_InkwellHelp::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    const QString folder = m_kit->WorkDir() + QStringLiteral("/site");
    QVERIFY(writeAll(folder + QStringLiteral("/wp-content/classes.php"), kClasses));
    QVERIFY(m_kit->OpenProject(folder));
    QTRY_VERIFY_WITH_TIMEOUT(!m_kit->Parser()->FindDeclarations(L"My_Query").empty(), 30000);
}

void tst_InkwellHelp::cleanupTestCase()
{
    m_kit.reset();
}

// QtTest calls this before each test function and each data row. The fixture has to be written
// again because malformedIndexWarnsOnce() cuts and then deletes the file, and shippedIndex()
// replaces it.
void tst_InkwellHelp::init()
{
    RecordMessageBoxes(&m_warnings);
    QDir().mkpath(QFileInfo(IndexFile()).path());
    QVERIFY(writeAll(IndexFile(), kIndex));
}

void tst_InkwellHelp::namesAndIndex()
{
    CInkwellDynHelpHandler handler(m_kit->App());
    QCOMPARE(QString::fromStdWString(handler.GetClassName()), QStringLiteral("CInkwellDynHelpHandler"));
    QCOMPARE(QString::fromStdWString(handler.GetTitleSuffix()), QStringLiteral(" : Inkwell"));
    // Constructing a handler loads nothing; the entries come with Reload().
    QCOMPARE(handler.GetIndex().size(), size_t(0));
    handler.Reload(m_kit->App());
    // A topic before any class starts with "::"; "method" elements are not read.
    QCOMPARE(Entries(handler), (QStringList{
                                   "get=WP_Query::get method|c/query/get",
                                   "get=WP_Post::get method|c/post/get",
                                   "loop=::loop guide|t/loop",
                                   "the_post=WP_Query::the_post method|c/query/the_post",
                                   "the_post=the_post function|f/the_post",
                                   "the_title=the_title function|f/the_title",
                                   "wp_post=WP_Post class|c/post",
                                   "wp_query=WP_Query class|c/query",
                               }));
    // Loaded again: the same entries, not twice.
    handler.Reload(m_kit->App());
    // Nine elements in the fixture less the ignored "method" one make 8; entries added to the old
    // ones would make 16.
    QCOMPARE(handler.GetIndex().size(), size_t(8));
    QVERIFY(m_warnings.isEmpty());
}

// The topics column holds the titles joined with "|". A title starting with "::" was found through
// the class in the context column; the others come from a search by name alone.
void tst_InkwellHelp::topics_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");

    QTest::newRow("inside one class, its own") << "get" << "WP_Query" << "::WP_Query::get method : Inkwell";
    QTest::newRow("inside the other, its own") << "get" << "WP_Post" << "::WP_Post::get method : Inkwell";
    // The index has no My_Query. The parsed project supplies its parent WP_Query, whose get is
    // then taken.
    QTest::newRow("through the parent") << "get" << "My_Query" << "::WP_Query::get method : Inkwell";
    QTest::newRow("outside both") << "get" << ""
                                  << "WP_Query::get method : Inkwell|WP_Post::get method : Inkwell";
    // Neither the index nor the project knows this class, so the search falls back to all entries
    // of the name. GET also shows that case doesn't matter.
    QTest::newRow("a class the index lacks") << "GET" << "Unknown"
                                             << "WP_Query::get method : Inkwell|WP_Post::get method : Inkwell";
    // A hit in the class leaves out the function of the same name, which the next row without a
    // class does list.
    QTest::newRow("method and function, in the class") << "the_post" << "WP_Query"
                                                       << "::WP_Query::the_post method : Inkwell";
    QTest::newRow("method and function, outside")
        << "the_post" << "" << "WP_Query::the_post method : Inkwell|the_post function : Inkwell";
    // WP_Post has no the_title, so the class doesn't narrow the search and the title carries no
    // leading "::".
    QTest::newRow("function in a class") << "the_title" << "WP_Post" << "the_title function : Inkwell";
    // Found by its lower-case key, but titled with the spelling of the index.
    QTest::newRow("class") << "wp_query" << "" << "WP_Query class : Inkwell";
    QTest::newRow("unknown") << "the_content" << "" << "";
}

void tst_InkwellHelp::topics()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    QCOMPARE(JoinTopicTitles(SearchHelpTopics<CInkwellDynHelpHandler>(m_kit->App(), symbol, context)), topics);
    QVERIFY(m_warnings.isEmpty());
}

// A link is looked up by symbol and title together, since the symbol alone can't tell the two get
// entries apart.
void tst_InkwellHelp::helpLinks()
{
    CInkwellDynHelpHandler handler(m_kit->App());
    handler.Reload(m_kit->App());
    // A title still carrying the "::" of a class hit matches no entry and gives an empty link; the
    // same title without it gives c/post/get.
    QCOMPARE(QString::fromStdWString(handler.GetHelpLink(L"get", L"::WP_Post::get method : Inkwell")), QString());
    QCOMPARE(QString::fromStdWString(handler.GetHelpLink(L"get", L"WP_Post::get method : Inkwell")),
             QStringLiteral("c/post/get"));
    // The symbol may differ in case from the index: The_Title finds the key the_title.
    QCOMPARE(QString::fromStdWString(handler.GetHelpLink(L"The_Title", L"the_title function : Inkwell")),
             QStringLiteral("f/the_title"));
}

void tst_InkwellHelp::caretLanguage()
{
    CInkwellDynHelpHandler handler(m_kit->App());
    handler.Reload(m_kit->App());
    // The same word stands in the HTML and in the PHP code, so the language at the caret decides,
    // not the word.
    const QString code = QStringLiteral("<p>the_title</p>\n<?php\nthe_title();\n");
    CTesselDoc *php = m_kit->Open(QStringLiteral("caret.php"), code);
    QVERIFY(php);
    // Typing puts the caret behind the_title in the PHP code and changes the text, so the pending
    // pass has to run before the handler is asked.
    m_kit->Type(php, PointOf(code, QStringLiteral("();")), QStringLiteral(" "));
    m_kit->RunPendingPass(php);
    QVERIFY(handler.FindSymbolAtCaret());
    // In the HTML before the code: no answer.
    m_kit->Type(php, PointOf(code, QStringLiteral("title</p>")), QStringLiteral("x"));
    m_kit->RunPendingPass(php);
    QVERIFY(!handler.FindSymbolAtCaret());
    m_kit->Close(php);
}

void tst_InkwellHelp::malformedIndexWarnsOnce()
{
    // Cut in the middle of the WP_Post class.
    QByteArray cut(kIndex);
    // Left before the cut are loop, the_title, WP_Query with its get and the_post, and WP_Post:
    // the 6 entries expected below, as the "method" element doesn't count.
    cut.truncate(cut.indexOf("<topic name=\"get\" dispname=\"method\" location=\"c/post"));
    // Ends the file inside an attribute, so the reader meets broken syntax and not just missing
    // closing tags.
    cut.append("<topic name=");
    QVERIFY(writeAll(IndexFile(), cut));
    CInkwellDynHelpHandler handler(m_kit->App());
    handler.Reload(m_kit->App());
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY2(m_warnings.first().startsWith(QStringLiteral("Warning: ")), qPrintable(m_warnings.first()));
    // What came before the fault stays.
    QCOMPARE(handler.GetIndex().size(), size_t(6));
    // A missing index: empty, and silent.
    QVERIFY(QFile::remove(IndexFile()));
    // The same handler still holds the six entries, so this also shows that a reload drops the old
    // ones when there is nothing to read.
    handler.Reload(m_kit->App());
    QCOMPARE(handler.GetIndex().size(), size_t(0));
    // Still the one warning from the malformed file; the missing file added none.
    QCOMPARE(m_warnings.size(), 1);
}

void tst_InkwellHelp::shippedIndex()
{
    // TESSEL_BIN_DIR has to be set for the test; without it the path starts at the root, and the
    // failure message names the file that was tried.
    QFile shipped(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/InkwellData/inkwellhlp.xml"));
    QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(shipped.fileName()));
    // Replaces the fixture init() has just written, so the handler reads the real index from its
    // usual place.
    QVERIFY(writeAll(IndexFile(), shipped.readAll()));
    CInkwellDynHelpHandler handler(m_kit->App());
    handler.Reload(m_kit->App());
    QVERIFY(m_warnings.isEmpty());
    // A lower bound, so that topics can be added to the shipped index without touching the test.
    QVERIFY(handler.GetIndex().size() > 20);
    HelpTopics topics;
    // My_Query comes from the project opened in initTestCase(); have_posts is reached through its
    // parent WP_Query, and the function of that name is left out.
    handler.GetTopics(L"have_posts", topics, L"My_Query");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("::WP_Query::have_posts method : Inkwell"));
    topics.clear();
    handler.FindSymbolAtCaret();
    // Without a class both entries are listed, here the function first, where the fixture's
    // the_post has the method first.
    handler.GetTopics(L"have_posts", topics, L"");
    QCOMPARE(JoinTopicTitles(topics),
             QStringLiteral("have_posts function : Inkwell|WP_Query::have_posts method : Inkwell"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_InkwellHelp)
#include "tst_inkwellhelp.moc"
