// The template-tag convertors fed by the theme block collector on real parser passes: the
// argument texts as the collector keeps them (quoted strings, translation calls, arrays,
// the keyword form of include) come out as the sample HTML.

#include "App/tests/kit/PluginTestKit.h"

#include "Plugins/Inkwell/Components/WPFuncConvertor.h"
#include "Plugins/Inkwell/Components/WPThemePhpParser.h"
#include "Plugins/Inkwell/tests/WPFolderEngine.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IParserComponent.h"
#include "Outside/Parser/GRDocManager.h"

#include <boost/make_shared.hpp>

#include <QDir>
#include <QtTest>

using namespace TE::Inkwell;

// Feeds PHP snippets through the real document parser with the theme block collector attached,
// converts the calls it collected and compares the joined output with the expected HTML. A data
// row gives the snippet and its HTML; the test body writes the theme files, opens the snippet as
// index.php of theme t1, parses it and reads the blocks back from the cache by path. The kit made
// in initTestCase is shared by all rows, so a row detaches its component and closes its document
// before the final comparison.
class tst_InkwellConvertCollected : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void collected_data();
    void collected();

private:
    std::unique_ptr<CPluginTestKit> m_pKit;
};

void tst_InkwellConvertCollected::initTestCase()
{
    m_pKit = std::make_unique<CPluginTestKit>();
    QVERIFY(m_pKit->IsValid());
}

void tst_InkwellConvertCollected::collected_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    QTest::newRow("title wrapped") << "<h1><?php the_title('<b>', \"</b>\"); ?></h1>"
                                   << "<b>Current Post Title</b>";
    QTest::newRow("translated label")
        << "<?php edit_post_link(__('Edit', 'theme'), '<p>', '</p>'); ?>"
        << "<p><a href=\"\">Edit</a></p>";
    QTest::newRow("two calls") << "<?php bloginfo( 'name' ); bloginfo('description'); ?>"
                               << "Weblog Name|Weblog Description";
    QTest::newRow("query string") << "<?php wp_list_pages('title_li=&depth=1'); ?>"
                                  << "<li><a href=\"\" title=\"Root_Page1\">Root_Page1</a></li>"
                                     "<li><a href=\"\" title=\"Root_Page2\">Root_Page2</a></li>"
                                     "<li><a href=\"\" title=\"Root_Page3\">Root_Page3</a></li>";
    // An array argument is not read as options, so its echo of 0 has no effect and the default
    // page links come out.
    QTest::newRow("array not read") << "<?php wp_link_pages(array('echo' => 0)); ?>"
                                    << "<p>Pages:<a href=\"\">1</a><a href=\"\">2</a><a "
                                       "href=\"\">3</a><a href=\"\">4</a></p>";
    // Backslashes do not escape here: the a after one is still filled in as am, while t is no
    // filled letter and stays.
    QTest::newRow("date") << "<?php the_time('F j, Y \\a\\t g:i a'); ?>"
                          << "January 5, 2009 \\am\\t 9:30 am";
    QTest::newRow("flag as written") << "<?php wp_title('&raquo;', TRUE, 'right'); ?>"
                                     << "Hello world!&raquo;";
    // Names are matched with their case, so this call has no convertor and yields the placeholder.
    QTest::newRow("wrong case") << "<?php The_Title(); ?>"
                                << "<none>";
    // The sidebar lies in the themes folder, one level above t1, so the include has to be found
    // upwards.
    QTest::newRow("include keyword") << "<?php include 'sidebar.php'; ?>"
                                     << "[shared sidebar]";
    QTest::newRow("include call") << "<?php require_once( \"sidebar.php\" ); ?>"
                                  << "[shared sidebar]";
    QTest::newRow("header") << "<?php get_header(); ?>"
                            << "[own header]";
}

// Each call of the file's blocks converted, in order, joined by "|".
void tst_InkwellConvertCollected::collected()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    const QString themes = m_pKit->WorkDir() + QStringLiteral("/site/wp-content/themes");
    QVERIFY(QDir().mkpath(themes + QStringLiteral("/t1")));
    QFile sidebar(themes + QStringLiteral("/sidebar.php"));
    QVERIFY(sidebar.open(QIODevice::WriteOnly) && sidebar.write("shared sidebar") > 0);
    sidebar.close();
    QFile header(themes + QStringLiteral("/t1/header.php"));
    QVERIFY(header.open(QIODevice::WriteOnly) && header.write("own header") > 0);
    header.close();

    CTesselDoc *document
        = m_pKit->Open(QStringLiteral("site/wp-content/themes/t1/index.php"), text);
    QVERIFY(document);
    const TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(document);
    // The component keeps results in this local cache through a pointer, which is why it is
    // removed from the document before the function ends.
    CWPThemeBlockCache cache;
    parsed->AddComponent(
        boost::make_shared<CWPThemePhpParser>(m_pKit->Parser()->GetRegionKinds(), &cache));
    parsed->Parse(1);
    // The cache is asked by full path, so this must be the same file the kit opened under its work
    // folder.
    const std::wstring path = (themes + QStringLiteral("/t1/index.php")).toStdWString();
    QVERIFY(cache.Has(path));

    CWPFolderEngine engine(themes + QStringLiteral("/t1"));
    const CWPConvertorMap map(&engine);
    QStringList outputs;
    for (const SWPPhpBlock &block : cache.Lookup(path)) {
        for (const SWPPhpItem &item : block.items) {
            // Items of another kind carry no call to convert and would add stray entries to the
            // joined text.
            if (item.kind != 1)
                continue;
            CWPFuncConvertor *convertor = map.Find(item.call.name);
            outputs << (convertor ? QString::fromStdWString(convertor->Convert(item.call))
                                  : QStringLiteral("<none>"));
        }
    }
    // Cleanup comes before QCOMPARE, because a failed comparison returns at once and would leave
    // the document open for the next row.
    parsed->RemoveComponent(L"CWPThemePhpParser");
    m_pKit->Close(document);
    QCOMPARE(outputs.join(QLatin1Char('|')), html);
}

TESSEL_PLUGIN_KIT_MAIN(tst_InkwellConvertCollected)
#include "tst_inkwellconvertcollected.moc"
