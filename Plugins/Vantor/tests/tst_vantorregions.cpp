// Every Vantor region parser on the real parser and editor of the plug-in test kit: kept
// through 300 seeded random edits typed into a real view of a module file, its records
// equal those of a fresh pass over the whole text; and over every PHP file of the real
// code corpus it throws nothing and keeps every range inside its file.
//
// The parsers are one table (Makers): a parser joins both checks with one row.

#include "Plugins/Vantor/tests/FieldsRecords.h"
#include "Plugins/Vantor/tests/MenuRecords.h"
#include "Plugins/Vantor/tests/RegionFuzz.h"

#include "Interface/IApplication.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"
#include "Plugins/Vantor/Components/VantorFieldsParser.h"
#include "Plugins/Vantor/Components/VantorFormsParser.h"
#include "Plugins/Vantor/Components/VantorMenuPathParser.h"
#include "Plugins/Vantor/Components/VantorMenuParser.h"

#include <boost/make_shared.hpp>

#include <QDirIterator>
#include <QFile>
#include <QtTest>

using TE::Base::CTextPoint;
using namespace TE::Vantor;

namespace {

// Where the menu-path parsers of the tests merge what they find.
CVantorMenuDataKeeper *MenuPaths()
{
    // Built on the first call and alive until the process exits, so the pointer outlives each
    // parser that gets it. There is one keeper for all of them, so it carries over from one corpus
    // file to the next.
    static CVantorMenuDataKeeper keeper;
    return &keeper;
}

// A row gives the name used in the test tags, a function that makes the parser for an application,
// a function that turns its records into text for comparison and, last, an optional flag for
// parsers that take whole passes only. The flag keeps a row out of incrementalAgainstFresh and
// leaves it in realCode.
const std::vector<SRegionParserMaker> &Makers()
{
    static const std::vector<SRegionParserMaker> makers = {
        {QStringLiteral("fields"),
         [](TE::SDK::IApplication *app) {
             // The first list holds the keys of the $field array in kModule, the second those of
             // its $instance array. 'field_name' is in both lists.
             return boost::make_shared<CVantorFieldsParser>(
                 app,
                 std::vector<std::wstring>{
                     L"field_name", L"type", L"settings", L"storage", L"cardinality"},
                 std::vector<std::wstring>{
                     L"field_name", L"bundle", L"label", L"widget", L"display"});
         },
         [](CVantorRegionParserBase &parser) {
             // The downcast is valid because this function is only paired with the make function
             // of its own row. Moved to a row that makes another parser type, it would be
             // undefined behaviour.
             return DescribeFieldArrays(static_cast<CVantorFieldsParser &>(parser), true);
         }},
        {QStringLiteral("forms"),
         [](TE::SDK::IApplication *app) { return boost::make_shared<CVantorFormsParser>(app); },
         [](CVantorRegionParserBase &parser) {
             // The types go into the text along with the positions, so an element that keeps its
             // range but changes its type still makes two descriptions differ.
             QString types;
             for (const SFormElement &element : static_cast<CVantorFormsParser &>(parser).GetElements())
                 types += QString::fromStdWString(element.type) + QLatin1Char(' ');
             return types + DescribeRecordPositions(parser);
         }},
        {QStringLiteral("menu paths"),
         [](TE::SDK::IApplication *app) { return boost::make_shared<CVantorMenuPathParser>(app, MenuPaths()); },
         {},
         true},
        {QStringLiteral("menu"),
         [](TE::SDK::IApplication *app) { return boost::make_shared<CVantorMenuParser>(app); },
         [](CVantorRegionParserBase &parser) {
             return DescribeMenuArrays(static_cast<CVantorMenuParser &>(parser));
         }},
    };
    return makers;
}

// A module file with the arrays the parsers read: field and instance definitions, a form
// and a menu hook.
const char kModule[]
    = "<?php\n"
      "/**\n"
      " * Implements hook_menu().\n"
      " */\n"
      "function example_menu() {\n"
      "  $items = array();\n"
      "  $items['example/list'] = array(\n"
      "    'title' => 'Examples',\n"
      "    'page callback' => 'example_list',\n"
      "    'access arguments' => array('access content'),\n"
      "    'type' => MENU_NORMAL_ITEM,\n"
      "  );\n"
      "  $items['example/%node/edit'] = array(\n"
      "    'title' => 'Edit',\n"
      "    'page callback' => 'drupal_get_form',\n"
      "    'page arguments' => array('example_form', 1),\n"
      "  );\n"
      "  return $items;\n"
      "}\n"
      "\n"
      "function example_form($form, &$form_state) {\n"
      "  $form['name'] = array(\n"
      "    '#type' => 'textfield',\n"
      "    '#title' => t('Name'),\n"
      "    '#default_value' => variable_get('example_name', ''),\n"
      "  );\n"
      "  $form['kind'] = array('#type' => 'select', '#options' => array('a' => t('A'), 'b' => "
      "t('B')));\n"
      "  return $form;\n"
      "}\n"
      "\n"
      "function example_install() {\n"
      "  $field = array(\n"
      "    'field_name' => 'example_body',\n"
      "    'type' => 'text_long',\n"
      "    'cardinality' => 1,\n"
      "    'settings' => array('max_length' => 255),\n"
      "    // Stored in SQL.\n"
      "    'storage' => array('type' => 'field_sql_storage', 'settings' => array()),\n"
      "  );\n"
      "  field_create_field($field);\n"
      "  $instance = array(\n"
      "    'field_name' => 'example_body',\n"
      "    'bundle' => 'page',\n"
      "    'label' => t('Body'),\n"
      "    'widget' => array('type' => 'text_textarea', 'weight' => -4),\n"
      "    'display' => array(\n"
      "      'default' => array('label' => 'hidden', 'type' => 'text_default'),\n"
      "      'teaser' => array('label' => 'hidden'),\n"
      "    ),\n"
      "  );\n"
      "  $other = array('label' => 'x', 'type' => 'y');\n"
      "  field_create_instance($instance);\n"
      "}\n";

// The sorted PHP files of the real code corpus (scripts/fetch-php-corpus.sh); none when
// it is missing.
QStringList CorpusFiles()
{
    // An unset variable and a folder without a .complete file both give an empty list, even when
    // the folder already holds PHP files. The caller turns the empty list into a failure.
    const QString root = qEnvironmentVariable("TESSEL_PHP_CORPUS");
    QStringList paths;
    if (root.isEmpty() || !QFile::exists(root + QStringLiteral("/.complete")))
        return paths;
    // Links to files are left out and linked folders are not entered, so a file is not listed
    // twice through a link and the walk cannot loop.
    QDirIterator it(root,
                    {QStringLiteral("*.php")},
                    QDir::Files | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // QDirIterator promises no order. Sorting makes each run visit the files in the same order, so
    // the first file reported as failing stays the same.
    paths.sort();
    return paths;
}

} // namespace

class tst_VantorRegions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void incrementalAgainstFresh_data();
    void incrementalAgainstFresh();
    void realCode_data();
    void realCode();

private:
    // One kit serves all tests and rows: made in initTestCase, released in cleanupTestCase.
    std::unique_ptr<CPluginTestKit> m_pKit;
    // Numbers the opened documents, so that each row gets a file name of its own: example1.php,
    // example2.php and so on.
    int m_nDocuments = 0;
};

void tst_VantorRegions::initTestCase()
{
    m_pKit = std::make_unique<CPluginTestKit>();
    // When this fails, Qt Test runs none of the test functions, so they can use m_pKit without
    // checking it.
    QVERIFY(m_pKit->IsValid());
}

void tst_VantorRegions::cleanupTestCase()
{
    m_pKit.reset();
}

void tst_VantorRegions::incrementalAgainstFresh_data()
{
    QTest::addColumn<SRegionParserMaker>("maker");
    QTest::addColumn<quint32>("seed");
    for (const SRegionParserMaker &maker : Makers()) {
        // The "menu paths" row is passed over here. Its describe function is empty, so there would
        // be no text to compare after an edit.
        if (maker.wholePassesOnly)
            continue;
        // The loop variable is quint32 like the column, since Qt Test checks the type of each
        // value put into a row. Three parsers with three seeds give nine rows, and the seed in the
        // tag lets a failing one be run again alone.
        for (quint32 seed : {1u, 2u, 3u})
            QTest::newRow(qPrintable(QStringLiteral("%1, seed %2").arg(maker.name).arg(seed)))
                << maker << seed;
    }
}

void tst_VantorRegions::incrementalAgainstFresh()
{
    QFETCH(SRegionParserMaker, maker);
    QFETCH(quint32, seed);
    CTesselDoc *document = m_pKit->Open(QStringLiteral("example%1.php").arg(++m_nDocuments),
                                        QString::fromUtf8(kModule));
    QVERIFY(document);
    // The edits start only once the document has a parse result.
    QVERIFY(m_pKit->Parsed(document));
    const QString mismatch = IncrementalAgainstFresh(*m_pKit, document, maker, seed, 300);
    // The document is closed before the result is checked, because a failing QVERIFY2 returns from
    // the function at once and would leave the document open in the kit that the next rows share.
    m_pKit->Close(document);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void tst_VantorRegions::realCode_data()
{
    QTest::addColumn<SRegionParserMaker>("maker");
    for (const SRegionParserMaker &maker : Makers())
        QTest::newRow(qPrintable(maker.name)) << maker;
}

void tst_VantorRegions::realCode()
{
    QFETCH(SRegionParserMaker, maker);
    const QStringList paths = CorpusFiles();
    // A missing corpus is a failure and not a skip, so the run cannot pass without having read
    // real code.
    if (paths.isEmpty())
        QFAIL("The PHP corpus is missing: run scripts/fetch-php-corpus.sh <folder> and set "
              "TESSEL_PHP_CORPUS");
    int records = 0;
    for (const QString &path : paths) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // fromUtf8 puts replacement characters where bytes are not valid UTF-8, so a file in
        // another encoding is still parsed, only with altered text.
        const QString text = QString::fromUtf8(file.readAll());
        // Parser and driver are new for each file, so a failure depends on that file alone, apart
        // from the keeper that the menu-path parsers share.
        const boost::shared_ptr<CVantorRegionParserBase> parser = maker.make(m_pKit->App());
        TE::SyntaxParser::CParseDriver driver;
        TE::SyntaxParser::InstallWebLanguages(driver);
        driver.SetText(text.toStdWString());
        const boost::shared_ptr<TE::SyntaxParser::IReader> reader = driver.GetReader();
        // The parser's own calls, as a pass makes them, so that what it throws reaches here.
        try {
            // A pass is Begin, OnRegion for the regions in order, End, then Complete. Begin
            // returning false fails the file too.
            QVERIFY(parser->Begin(TE::SyntaxParser::SDocChange(), reader));
            driver.ForEachOrderedRegion(
                [](const TE::SyntaxParser::ISynRegion *) { return true; },
                [&parser](const TE::SyntaxParser::SRegion &region) { parser->OnRegion(region); },
                false);
            parser->End();
            parser->Complete();
        } catch (const std::exception &error) {
            QFAIL(qPrintable(path + QStringLiteral(": ") + QString::fromUtf8(error.what())));
        } catch (...) {
            // Catches what does not derive from std::exception, which would otherwise leave the
            // test without the path of the file that caused it.
            QFAIL(qPrintable(path + QStringLiteral(": an exception")));
        }
        // The ranges are measured against the text the driver holds, since the parser read through
        // the driver's reader and not from the file.
        const QString outside = PositionOutside(*parser, QString::fromStdWString(driver.GetText()));
        QVERIFY2(outside.isEmpty(), qPrintable(path + QStringLiteral(": ") + outside));
        // The total is only logged, not checked: a parser that finds nothing in the corpus passes
        // and shows 0 records.
        records += int(parser->RecordCount());
    }
    qInfo("%s: %d files, %d records", qPrintable(maker.name), int(paths.size()), records);
}

TESSEL_PLUGIN_KIT_MAIN(tst_VantorRegions)
#include "tst_vantorregions.moc"
