// Menu items of a module's menu hook on the real parser and editor, through the plug-in
// test kit: the arrays the menu parser finds, the keys, types and callbacks that menu
// completion offers and writes into a real view, the topics of the data per site
// version, and the callback tooltip over an item's argument list.

#include "App/tests/kit/PluginTestKit.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKExceptions.h"
#include "Lib/MessageBox.h"
#include "PluginLib/ComponentQuery.h"
#include "Plugins/Vantor/Components/SiteVersion.h"
#include "Plugins/Vantor/Components/VantorCallbackTTHandler.h"
#include "Plugins/Vantor/Components/VantorMenuAC.h"
#include "Plugins/Vantor/Components/VantorMenuParser.h"
#include "Plugins/Vantor/tests/MenuRecords.h"

#include <boost/make_shared.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

using TE::Base::CTextPoint;
using namespace TE::Vantor;

namespace {

// Makes the parent directories first, because QFile::open creates the file but not its
// directories. False means that the file could not be opened or that fewer bytes than given were
// accepted.
bool Write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Every array as "[key=value/sub-ranges;...]".
QString Summary(const std::vector<SMenuArray> &arrays)
{
    // Sub-ranges appear as a count only, and arrays follow one another without a separator: an
    // array with the title "A" and a nested array of one element reads "[title=A/0;access
    // arguments=/1]". Positions are left out here; parserPositions checks those.
    QStringList out;
    for (const SMenuArray &array : arrays) {
        QStringList entries;
        for (const SMenuEntry &entry : array.entries)
            entries << QString::fromStdWString(entry.key) + QLatin1Char('=')
                           + QString::fromStdWString(entry.value) + QLatin1Char('/')
                           + QString::number(entry.subRanges.size());
        out << QLatin1Char('[') + entries.join(QLatin1Char(';')) + QLatin1Char(']');
    }
    return out.join(QString());
}

// Keeps the order and the duplicates of the list, both of which tests rely on: completionLists
// expects "twice_page" two times.
QStringList Texts(const TE::SyntaxParser::ACItems &items)
{
    QStringList texts;
    for (const TE::SyntaxParser::ACItemPtr &item : items)
        texts << QString::fromStdWString(item->GetText());
    return texts;
}

// The project's functions: a page callback, the default access callback, a callback
// declared in two files, and a method that is no callback.
const char kPages[] = "<?php\n"
                      "/** Shows the page. */\n"
                      "function mymodule_page($a, $b) {}\n"
                      "function user_access($string, $account = NULL) {}\n"
                      "function twice_page($first) {}\n"
                      "class MenuPages {\n"
                      "  function mymodule_method($x) {}\n"
                      "}\n";
// The second declaration of twice_page. initTestCase waits until the symbol table holds both, and
// the tooltip test uses them to see which one is shown.
const char kMorePages[] = "<?php\n"
                          "function twice_page($second, $third) {}\n";

// The data of the topic tests: a stray key before any topic, two topics of version 7, a
// version that is no number (0), last.
const char kTopics[]
    = "<?xml version=\"1.0\"?>\n"
      "<menu>\n"
      "  <param name=\"stray\"/>\n"
      "  <topick version=\"7\"><param name=\"seven\"/><type name=\"T7\"/></topick>\n"
      "  <topick version=\"6\"><param name=\"six\"/><param/><type name=\"T6\"/></topick>\n"
      "  <topick version=\"7\"><param name=\"seven again\"/></topick>\n"
      "  <topick version=\"x\"><param name=\"last\"/><type name=\"TL\"/></topick>\n"
      "</menu>\n";

// The menu hook of the completion and tooltip tests.
const char kModule[]
    = "<?php\n"
      "function mymodule_menu() {\n"
      "  $items['x'] = array(\n"
      "    'title' => 'X',\n"
      "    'type' => MENU_CALLBACK,\n"
      "    'page callback' => 'mymodule_page',\n"
      "    'access callbacks' => 'y',\n"
      "    'page arguments' => array('a', 'b'),\n"
      "    'access arguments' => array('see x'),\n"
      "    'options' => array('o'),\n"
      "    'title arguments' => array('t'),\n"
      "    'callback arguments' => array('c'),\n"
      "    'load arguments' => array('l'),\n"
      "\n"
      "  );\n"
      "  $items['y'] = array('page callback' => 'twice_page', 'page arguments' => array(1));\n"
      "  return $items;\n"
      "}\n";

} // namespace

// Qt Test runs the slots in the order of their declaration, and here it matters: the detected site
// version is kept for the whole process, and the first row of topicOfTheSiteVersion needs it still
// unset. The kit and its opened project are shared by all tests, while the documents are closed
// after each one.
class tst_VantorMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Called by Qt Test after each test function and each data row, also after a failed one.
    void cleanup();

    // First: no site version is detected before.
    void topicOfTheSiteVersion_data();
    void topicOfTheSiteVersion();
    void noTopicAndMalformedData();

    void parserFindsMenuArrays_data();
    void parserFindsMenuArrays();
    void parserPositions();
    void parserCallInValueAndClosingKey();
    void parserShiftsAndRebuilds();
    void parserReaderGone();

    void completionLists_data();
    void completionLists();
    void completionInTheView();

    void tooltipMarksTheArgument_data();
    void tooltipMarksTheArgument();
    void tooltipRangesAndLayer();
    void tooltipWithoutView();

private:
    // Fetched from the parser on each call; initTestCase polls through it while the project's
    // files are being parsed.
    TE::SyntaxParser::ISymbolTable *Table() const
    {
        return m_pKit->Parser()->GetCodeStructure()->GetSymbolTable(0);
    }
    // Opens the text in a view, with a menu parser of its own over the document, and
    // runs a whole pass.
    CTesselDoc *OpenParsed(const QString &name,
                           const QString &text,
                           boost::shared_ptr<CVantorMenuParser> &parser);
    // The signature the tooltip shows for the declaration, the parameter of the index
    // in bold.
    QString
    Signature(const TE::SyntaxParser::SymbolEntryPtr &symbol, const QString &name, int bold) const;

    std::unique_ptr<CPluginTestKit> m_pKit;
    QString m_sProject;
    // The documents that cleanup() still has to close. Whoever closes one earlier must take it out
    // of here, as the lambda in parserShiftsAndRebuilds does.
    std::vector<CTesselDoc *> m_documents;
    // Put in front of each document's name, so that rows opening the same name, such as
    // "cases.php", get documents of different names.
    int m_nNames = 0;
};

// Prepares the project that the callback and tooltip tests look functions up in. The files are
// written before the project is opened, so that opening it finds them.
void tst_VantorMenu::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    m_pKit->Start();
    m_sProject = m_pKit->WorkDir() + QStringLiteral("/site");
    QVERIFY(Write(m_sProject + QStringLiteral("/includes/pages.php"), kPages));
    QVERIFY(Write(m_sProject + QStringLiteral("/includes/more.php"), kMorePages));
    QVERIFY(m_pKit->OpenProject(m_sProject));
    // Parsing goes on after OpenProject returns. The two declarations of twice_page stand in two
    // files, so a count of 2 shows that both files have reached the symbol table.
    QTRY_VERIFY_WITH_TIMEOUT(Table()->Find(L"twice_page").size() == 2, 60000);
    QVERIFY(!Table()->Find(L"mymodule_page").empty());
}

void tst_VantorMenu::cleanupTestCase()
{
    m_pKit.reset();
}

// Closing happens here and not at the end of each test, because a failing check leaves the test
// function early. The answerer is dropped for the same reason: it may hold a reference to a list
// that was local to the test.
void tst_VantorMenu::cleanup()
{
    for (CTesselDoc *document : m_documents)
        m_pKit->Close(document);
    m_documents.clear();
    TE::Base::SetMessageBoxAnswerer(TE::Base::MessageBoxAnswerer());
}

// The new parser is attached to the parsed document, added as its component and then fed by a
// whole pass, so its records are complete on return. The document is activated because completion
// and tooltips work on the active view. On failure the result is null and "parser" may still be
// unset.
CTesselDoc *tst_VantorMenu::OpenParsed(const QString &name,
                                       const QString &text,
                                       boost::shared_ptr<CVantorMenuParser> &parser)
{
    CTesselDoc *document = m_pKit->Open(QString::number(++m_nNames) + name, text);
    if (!document)
        return nullptr;
    // Registered before anything else can fail, so cleanup() closes the document even when the
    // parsed document turns out to be missing.
    m_documents.push_back(document);
    m_pKit->Activate(document);
    const TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(document);
    if (!parsed)
        return nullptr;
    parser = boost::make_shared<CVantorMenuParser>(m_pKit->App());
    parser->AttachTo(parsed.get());
    parsed->AddComponent(parser);
    parsed->Parse(1);
    return document;
}

// Puts together what the symbol table holds for the declaration. For mymodule_page with index 1 it
// begins "function mymodule_page ($a, <b>$b</b>)<br>" and ends with the symbol's remaining text.
// An index outside the parameters puts nothing in bold.
QString tst_VantorMenu::Signature(const TE::SyntaxParser::SymbolEntryPtr &symbol,
                                  const QString &name,
                                  int bold) const
{
    const TE::SyntaxParser::ISymbolInfo &info = symbol->GetInfo();
    QStringList parameters;
    for (size_t i = 0; i < info.GetL2().size(); ++i) {
        const QString p = QString::fromStdWString(info.GetL2()[i]);
        parameters << (int(i) == bold ? QStringLiteral("<b>") + p + QStringLiteral("</b>") : p);
    }
    return QString::fromStdWString(info.GetS3()) + QLatin1Char(' ') + name + QStringLiteral(" (")
           + parameters.join(QStringLiteral(", ")) + QStringLiteral(")<br>")
           + QString::fromStdWString(info.GetS5());
}

// --- the data ------------------------------------------------------------------------

void tst_VantorMenu::topicOfTheSiteVersion_data()
{
    // The site description to detect ("" for none), the keys and the types offered.
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("types");
    // Has to stay the first row: the rows below it detect a version, and from then on there is no
    // way back to "none detected" in this process.
    QTest::newRow("no version detected: the last topic")
        << QByteArray() << QStringList{QStringLiteral("last")} << QStringList{QStringLiteral("TL")};
    // Two topics name version 7, and the first one wins without being merged with the other:
    // "seven again" is not offered.
    QTest::newRow("two topics of 7: the first")
        << QByteArray("version = \"7.59\"\n") << QStringList{QStringLiteral("seven")}
        << QStringList{QStringLiteral("T7")};
    // A param element without a name still makes an entry, with an empty text, and so takes its
    // place in the expected list.
    QTest::newRow("6, a param without name")
        << QByteArray("version = \"6.38\"\n") << QStringList{QStringLiteral("six"), QString()}
        << QStringList{QStringLiteral("T6")};
    QTest::newRow("9, which no topic names: the last")
        << QByteArray("version = \"9.5\"\n") << QStringList{QStringLiteral("last")}
        << QStringList{QStringLiteral("TL")};
}

// Detects a version from a site's description file, then loads kTopics and looks at what is
// offered for that version. The expected choice is the first topic that names the version, or else
// the last topic in the file.
void tst_VantorMenu::topicOfTheSiteVersion()
{
    QFETCH(QByteArray, description);
    QFETCH(QStringList, params);
    QFETCH(QStringList, types);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (description.isEmpty()) {
        // Fails when something in the process has detected a site earlier, for instance after a
        // reordering of the slots.
        QCOMPARE(GetLastSiteVersion(), -1);
    } else {
        QVERIFY(Write(dir.path() + QStringLiteral("/modules/system/system.info"), description));
        QVERIFY(DetectSiteVersion(dir.path().toStdWString()) >= 0);
    }
    const QString data = dir.path() + QStringLiteral("/menu.xml");
    QVERIFY(Write(data, kTopics));
    // Made without an application, the creator starts with no topics, so the count below covers
    // this file alone: four topics, with the stray param in front of them belonging to none.
    CVantorMenuACItemsCreator creator(nullptr, nullptr);
    creator.LoadFile(data.toStdWString());
    QCOMPARE(int(creator.GetTopics().size()), 4);

    TE::SyntaxParser::ACItems items;
    creator.GetParamItems(items);
    QCOMPARE(Texts(items), params);
    for (const auto &item : items) {
        QCOMPARE(item->GetType(), std::wstring(L"MenuParameter"));
        QCOMPARE(item->GetGroup(), std::wstring(L"Vantor"));
    }
    // Emptied so that the next comparison sees the types alone, without the keys fetched above.
    items.clear();
    creator.GetTypeItems(items);
    QCOMPARE(Texts(items), types);
    for (const auto &item : items)
        QCOMPARE(item->GetType(), std::wstring(L"MenuType"));
}

// Three kinds of unusable data are compared: a file without topics and a missing file are passed
// over silently, while a broken one gives a single warning. The answerer collects the titles, so
// the silent cases can be told by the list not growing.
void tst_VantorMenu::noTopicAndMalformedData()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList boxes;
    TE::Base::SetMessageBoxAnswerer([&boxes](const QString &title, const QString &, int) {
        boxes << title;
        return int(QMessageBox::Ok);
    });

    // Keys before any topic belong to none: nothing to offer.
    const QString none = dir.path() + QStringLiteral("/none.xml");
    QVERIFY(Write(none, "<menu><param name=\"a\"/><type name=\"T\"/></menu>"));
    CVantorMenuACItemsCreator empty(m_pKit->App(), nullptr);
    // A creator made with an application may hold topics before this test loads anything. The
    // count is taken here so that the check on the cut file can ask for exactly one more.
    const size_t installed = empty.GetTopics().size();
    CVantorMenuACItemsCreator bare(nullptr, nullptr);
    bare.LoadFile(none.toStdWString());
    QCOMPARE(bare.FindTopic(), -1);
    TE::SyntaxParser::ACItems items;
    bare.GetParamItems(items);
    bare.GetTypeItems(items);
    QVERIFY(items.empty());
    QVERIFY(boxes.isEmpty());

    // Cut in the middle: one warning, and what came before stays.
    const QString cut = dir.path() + QStringLiteral("/cut.xml");
    QVERIFY(Write(cut, "<menu><topick version=\"6\"><param name=\"kept\"/><param name="));
    CVantorMenuACItemsCreator broken(m_pKit->App(), nullptr);
    // The text ends in the middle of the second param. The topic is kept although its end tag
    // never came, with the one param that was complete.
    broken.LoadFile(cut.toStdWString());
    QCOMPARE(boxes, QStringList{QStringLiteral("Warning")});
    QCOMPARE(broken.GetTopics().size(), installed + 1);
    QCOMPARE(broken.GetTopics().back().params, std::vector<std::wstring>{L"kept"});

    // A missing file: nothing, and no message.
    CVantorMenuACItemsCreator missing(nullptr, nullptr);
    missing.LoadFile((dir.path() + QStringLiteral("/absent.xml")).toStdWString());
    QVERIFY(missing.GetTopics().empty());
    QCOMPARE(boxes.size(), 1);
}

// --- the parser ----------------------------------------------------------------------

void tst_VantorMenu::parserFindsMenuArrays_data()
{
    // Each row pairs PHP code with the Summary() of the arrays to be found. An empty string means
    // that no array may be found at all.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("arrays");

    // Its three entries show the forms a value can take: two quoted strings, and a nested array,
    // which has no text of its own but two sub-ranges.
    const QString item = QStringLiteral(
        "  $items['node/add'] = array('title' => 'Add', 'page callback' => 'node_add', "
        "'page arguments' => array('story', 2));\n");
    const QString three
        = QStringLiteral("[title=Add/0;page callback=node_add/0;page arguments=/2]");
    // Wraps the same array in a function of the given name, so that the rows using it differ in
    // the name alone.
    auto in = [&item](const QString &function) {
        return QStringLiteral("<?php\nfunction ") + function + QStringLiteral("() {\n") + item
               + QStringLiteral("  return $items;\n}\n");
    };
    // The function counts as a menu hook when its name ends in "menu", in any case and with or
    // without an underscore before it. "example_menu_alter" and "menus" hold the word but do not
    // end in it.
    QTest::newRow("example_menu") << in(QStringLiteral("example_menu")) << three;
    QTest::newRow("example_submenu") << in(QStringLiteral("example_submenu")) << three;
    QTest::newRow("EXAMPLE_MENU") << in(QStringLiteral("EXAMPLE_MENU")) << three;
    QTest::newRow("not ending in menu") << in(QStringLiteral("example_menu_alter")) << QString();
    QTest::newRow("menu inside the name") << in(QStringLiteral("menus")) << QString();
    // An index after $items is optional. The value of type is a bare constant and not a string, so
    // the entry's value stays empty.
    QTest::newRow("items[] and items =")
        << QStringLiteral("<?php\nfunction a_menu() {\n  $items[] = array('title' => 'A');\n"
                          "  $items = array('type' => MENU_CALLBACK);\n}\n")
        << QStringLiteral("[title=A/0][type=/0]");
    QTest::newRow("Array and $ITEMS")
        << QStringLiteral("<?php\nfunction a_menu() {\n  $ITEMS['x'] = Array('title' => 'A');\n}\n")
        << QStringLiteral("[title=A/0]");
    QTest::newRow("another variable")
        << QStringLiteral("<?php\nfunction a_menu() {\n  $item = array('a' => 1);\n}\n")
        << QString();
    // The semicolon ends the search that $items began; the array assigned to $x must not be taken
    // for a menu item.
    QTest::newRow("a statement between")
        << QStringLiteral("<?php\nfunction a_menu() {\n  $items; $x = array('a' => 1);\n}\n")
        << QString();
    // Being in a menu hook ends with that function: $items in b() is not looked at, although
    // a_menu stands right before it.
    QTest::newRow("the next function is no menu") << QStringLiteral(
        "<?php\nfunction a_menu() {}\nfunction b() {\n  $items = array('a' => 1);\n}\n")
                                                  << QString();
    QTest::newRow("two arrays in one hook")
        << QStringLiteral(
               "<?php\nfunction a_menu() {\n  $items['a'] = array('title' => 'A');\n"
               "  $items['b'] = array('title' => 'B',\n    'access arguments' => array('x'));\n}\n")
        << QStringLiteral("[title=A/0][title=B/0;access arguments=/1]");
    // Even an empty array has one entry, with an empty key, so code that works on the entries can
    // count on at least one.
    QTest::newRow("empty array") << QStringLiteral(
        "<?php\nfunction a_menu() {\n  $items['a'] = array();\n}\n")
                                 << QStringLiteral("[=/0]");
    // The text stops inside a string, as it does while someone is typing. The array still gets its
    // record, and the unfinished key is kept as far as it goes.
    QTest::newRow("unclosed, cut in an entry") << QStringLiteral(
        "<?php\nfunction a_menu() {\n  $items['a'] = array('title' => 'A', 'page arg")
                                               << QStringLiteral("[title=A/0;page arg=/0]");
    // Brackets and an arrow inside a string are text: they neither close the array nor end the
    // key, which is the whole string.
    QTest::newRow("stray brackets") << QStringLiteral(
        "<?php\nfunction a_menu() {\n  $items['a'] = array(')) => (( ]]')));\n}\n")
                                    << QStringLiteral("[)) => (( ]]=/0]");
}

// Compares the arrays found with the row's summary. It also checks for each array that its list of
// entries is not empty, which the summary of a single row would not show as a general rule.
void tst_VantorMenu::parserFindsMenuArrays()
{
    QFETCH(QString, code);
    QFETCH(QString, arrays);
    boost::shared_ptr<CVantorMenuParser> parser;
    QVERIFY(OpenParsed(QStringLiteral("cases.php"), code, parser));
    QCOMPARE(Summary(parser->GetGroups()), arrays);
    for (const SMenuArray &array : parser->GetGroups())
        QVERIFY(!array.entries.empty());
    QCOMPARE(parser->GetName(), std::wstring(L"CVantorMenuParser"));
    QCOMPARE(parser->GetComponentName(), std::wstring(L"CVantorMenuParser"));
}

void tst_VantorMenu::parserPositions()
{
    const QString code = QStringLiteral(
        "<?php\nfunction example_menu() {\n"
        "  $items['node/add'] = array('title' => 'Add' , 'page callback' => 'node_add' , "
        "'page arguments' => array('story' , 2 ));\n}\n");
    boost::shared_ptr<CVantorMenuParser> parser;
    QVERIFY(OpenParsed(QStringLiteral("positions.php"), code, parser));
    QCOMPARE(int(parser->GetGroups().size()), 1);
    const SMenuArray &array = parser->GetGroups().front();
    // The array's range lies between its parentheses: it starts right behind the opening one and
    // ends at the closing one, so neither belongs to it.
    QCOMPARE(array.start, PointAfter(code, QStringLiteral("= array(")));
    QCOMPARE(array.end, PointOf(code, QStringLiteral(");\n}")));
    QCOMPARE(int(array.entries.size()), 3);

    const SMenuEntry &title = array.entries[0];
    QCOMPARE(title.start, array.start);
    // The key ends where the arrow begins and the value starts right behind it, here at columns 37
    // and 39. The blanks around the arrow thus belong to the key and to the value.
    QCOMPARE(title.keyEnd, PointOf(code, QStringLiteral("=> 'Add'")));
    QCOMPARE(title.valueStart, PointAfter(code, QStringLiteral("'title' =>")));
    // An entry ends at its comma, the elements of a nested array at theirs.
    QCOMPARE(title.end, PointOf(code, QStringLiteral(", 'page callback'")));

    const SMenuEntry &callback = array.entries[1];
    QCOMPARE(callback.start, PointAfter(code, QStringLiteral("'Add' ,")));
    QCOMPARE(callback.end, PointOf(code, QStringLiteral(", 'page arguments'")));

    const SMenuEntry &arguments = array.entries[2];
    QCOMPARE(QString::fromStdWString(arguments.key), QStringLiteral("page arguments"));
    QCOMPARE(arguments.valueStart, PointAfter(code, QStringLiteral("'page arguments' =>")));
    // The last entry ends at the array's closing parenthesis.
    QCOMPARE(arguments.end, array.end);
    QCOMPARE(int(arguments.subRanges.size()), 2);
    // Sub-ranges follow the same rule as entries: they start behind the bracket or comma and end
    // at the next comma or at the nested array's parenthesis, blanks included.
    QCOMPARE(arguments.subRanges[0].Start(), PointAfter(code, QStringLiteral("=> array(")));
    QCOMPARE(arguments.subRanges[0].End(), PointOf(code, QStringLiteral(", 2 )")));
    QCOMPARE(arguments.subRanges[1].Start(), PointAfter(code, QStringLiteral("'story' ,")));
    QCOMPARE(arguments.subRanges[1].End(), PointOf(code, QStringLiteral("));")));
}

void tst_VantorMenu::parserCallInValueAndClosingKey()
{
    // The comma between a call's arguments starts an entry; the call's parentheses still
    // count, so the array closes at its own parenthesis.
    const QString code
        = QStringLiteral("<?php\nfunction a_menu() {\n"
                         "  $items['a'] = array('title' => t('a', 'b'), 'type' => MENU_CALLBACK);\n"
                         "  $items['b'] = array('title' => 'B', 'weight');\n}\n");
    boost::shared_ptr<CVantorMenuParser> parser;
    QVERIFY(OpenParsed(QStringLiteral("call.php"), code, parser));
    // The first array has two records and not three: the second one starts behind the comma inside
    // t() and takes "type" as its key. In the second array "weight" has no arrow and counts as a
    // key without a value.
    QCOMPARE(Summary(parser->GetGroups()),
             QStringLiteral("[title=a/0;type=/0][title=B/0;weight=/0]"));
    const SMenuArray &call = parser->GetGroups().front();
    QCOMPARE(call.entries[1].start, PointAfter(code, QStringLiteral("t('a',")));
    QCOMPARE(call.end, PointOf(code, QStringLiteral(");\n  $items['b']")));
    QCOMPARE(call.entries[1].end, call.end);
    // An entry in key position when the array closes: its key ends at the parenthesis.
    const SMenuArray &closing = parser->GetGroups().back();
    QCOMPARE(closing.end, PointOf(code, QStringLiteral(");\n}")));
    QCOMPARE(closing.entries[1].keyEnd, closing.end);
    QCOMPARE(closing.entries[1].start, PointAfter(code, QStringLiteral("'B',")));
}

// After each edit the parser's records must equal those of a new parser reading the same text from
// the start. The edits go from a pure shift through changes inside a record to one that destroys a
// record. RunPendingPass after each edit lets the parser take it in before the comparison.
void tst_VantorMenu::parserShiftsAndRebuilds()
{
    boost::shared_ptr<CVantorMenuParser> parser;
    CTesselDoc *document
        = OpenParsed(QStringLiteral("edits.php"), QString::fromLatin1(kModule), parser);
    QVERIFY(document);
    QCOMPARE(int(parser->GetGroups().size()), 2);
    // The records of a whole pass over the document's text now.
    auto fresh = [this]() {
        boost::shared_ptr<CVantorMenuParser> other;
        CTesselDoc *copy
            = OpenParsed(QStringLiteral("fresh.php"), m_pKit->Text(m_documents.front()), other);
        const QString positions = copy ? DescribeMenuArrays(*other) : QStringLiteral("no document");
        if (copy) {
            m_pKit->Close(copy);
            m_documents.pop_back();
        }
        return positions;
    };
    const CTextPoint second = PointOf(m_pKit->Text(document), QStringLiteral("$items['y']"));
    const CTextPoint firstStart = parser->GetGroups().front().start;

    // A blank before the second array on its line: it shifts, the first stays.
    m_pKit->Type(document, second, QStringLiteral(" "));
    m_pKit->RunPendingPass(document);
    QCOMPARE(parser->GetGroups().front().start, firstStart);
    QCOMPARE(parser->GetGroups().back().start.x,
             PointAfter(m_pKit->Text(document), QStringLiteral("$items['y'] = array(")).x);
    QCOMPARE(DescribeMenuArrays(*parser), fresh());

    // Two lines above everything: all move down two lines.
    m_pKit->Replace(document, CTextPoint(0, 1), CTextPoint(0, 1), QStringLiteral("// a\n// b\n"));
    m_pKit->RunPendingPass(document);
    QCOMPARE(parser->GetGroups().front().start, CTextPoint(firstStart.x, firstStart.y + 2));
    QCOMPARE(DescribeMenuArrays(*parser), fresh());

    // A letter typed inside an element, then "(" in a string: the records are those of a
    // whole pass.
    QString now = m_pKit->Text(document);
    m_pKit->Type(document, PointAfter(now, QStringLiteral("array('a")), QStringLiteral("x"));
    m_pKit->RunPendingPass(document);
    QCOMPARE(DescribeMenuArrays(*parser), fresh());
    now = m_pKit->Text(document);
    // The bracket lands inside 'X' and must not be counted; otherwise the first array would look
    // unclosed and its end would move.
    m_pKit->Type(document, PointAfter(now, QStringLiteral("'title' => 'X")), QStringLiteral("("));
    m_pKit->RunPendingPass(document);
    QCOMPARE(DescribeMenuArrays(*parser), fresh());
    // A call pasted into a value, inside the record.
    now = m_pKit->Text(document);
    const CTextPoint value = PointAfter(now, QStringLiteral("'title' => "));
    m_pKit->Replace(document, value, value, QStringLiteral("t('a', 'b') . "));
    m_pKit->RunPendingPass(document);
    QCOMPARE(DescribeMenuArrays(*parser), fresh());

    // A deletion over the second array's start but not its end drops it.
    now = m_pKit->Text(document);
    const int before = int(parser->GetGroups().size());
    QCOMPARE(before, 2);
    // Removes "= array('" from the second item. Its closing parenthesis is still in the text, but
    // a record whose start is gone can't be kept, so one of the two arrays remains.
    m_pKit->Replace(document,
                    PointOf(now, QStringLiteral("= array('page callback' => 'twice")),
                    PointAfter(now, QStringLiteral("$items['y'] = array('")),
                    QString());
    m_pKit->RunPendingPass(document);
    QCOMPARE(int(parser->GetGroups().size()), before - 1);
}

// The parser does not keep its reader alive. It is driven by hand here, without a document: the
// region from column 9 to 15 covers "a_menu" in the reader's text and is announced as a function
// name.
void tst_VantorMenu::parserReaderGone()
{
    CVantorMenuParser parser(m_pKit->App());
    auto reader = boost::make_shared<TE::SyntaxParser::CSimpleReader>(L"function a_menu");
    parser.SetReader(reader);
    TE::SyntaxParser::IRegionKinds *kinds = m_pKit->Parser()->GetRegionKinds();
    const TE::SyntaxParser::SRegion name(
        CTextPoint(9, 0),
        CTextPoint(15, 0),
        kinds->GetPhpRole(TE::SyntaxParser::IRegionKinds::PhpFunctionDeclarationName),
        0);
    parser.OnRegion(name);
    // Drops the reader while the parser still refers to it. The first OnRegion above could read
    // the name; the same call now has to end in a critical error instead of reading freed memory.
    reader.reset();
    bool thrown = false;
    try {
        parser.OnRegion(name);
    } catch (const TE::Base::CCriticalError &error) {
        // The message is checked as well, since another critical error would otherwise pass for
        // this one.
        thrown = QString::fromStdString(error.GetMessage())
                     .contains(QStringLiteral("Bad sweak pointer"));
    }
    QVERIFY(thrown);
}

// --- completion ----------------------------------------------------------------------

void tst_VantorMenu::completionLists_data()
{
    // Where the caret goes (after the marker, moved by offset) and what is offered:
    // "keys", "types", "callbacks" or "none".
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("list");
    QTest::newRow("on a key") << QStringLiteral("'tit") << 0 << QStringLiteral("keys");
    QTest::newRow("right after the bracket")
        << QStringLiteral("$items['x'] = array(") << 0 << QStringLiteral("keys");
    // The caret stands on the empty line behind the last comma, where no key has been begun. A new
    // entry can start there, so the keys are offered.
    QTest::newRow("outside every entry")
        << QStringLiteral("array('l'),\n") << 0 << QStringLiteral("keys");
    QTest::newRow("value of type")
        << QStringLiteral("'type' => MENU_") << 0 << QStringLiteral("types");
    QTest::newRow("value of page callback")
        << QStringLiteral("'page callback' => 'mymod") << 0 << QStringLiteral("callbacks");
    QTest::newRow("right after the callback's arrow")
        << QStringLiteral("'page callback' =>") << 0 << QStringLiteral("callbacks");
    QTest::newRow("value of title")
        << QStringLiteral("'title' => 'X") << 0 << QStringLiteral("none");
    // The key must end with "callback" to have functions offered; "access callbacks" goes on after
    // it and gets no list.
    QTest::newRow("a key going on after callback")
        << QStringLiteral("'access callbacks' => '") << 0 << QStringLiteral("none");
    // The offset of -2 steps back over the blank and the equals sign, to the place right behind
    // the bracket of $items['x'].
    QTest::newRow("before the array")
        << QStringLiteral("$items['x'] =") << -2 << QStringLiteral("none");
    QTest::newRow("after the function")
        << QStringLiteral("return $items;\n}") << 0 << QStringLiteral("none");
}

// Asks the handler directly, without a list on the screen. FillItems decides from the caret's
// place whether there is anything to offer, and GetItems then delivers the list. Rows that expect
// "none" end after the first call.
void tst_VantorMenu::completionLists()
{
    QFETCH(QString, marker);
    QFETCH(int, offset);
    QFETCH(QString, list);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A version the installed data names no topic for: this file's topic, read last.
    QVERIFY(
        Write(dir.path() + QStringLiteral("/modules/system/system.info"), "version = \"9.1\"\n"));
    QCOMPARE(DetectSiteVersion(dir.path().toStdWString()), 9);
    const QString data = dir.path() + QStringLiteral("/menu.xml");
    QVERIFY(
        Write(data,
              "<menu><topick version=\"7\"><param name=\"title\"/><param name=\"page callback\"/>"
              "<type name=\"MENU_CALLBACK\"/><type name=\"MENU_LOCAL_TASK\"/></topick></menu>"));
    CVantorMenuACItemsCreator creator(m_pKit->App(), nullptr);
    // Adds its topic behind those the creator may already hold. As no topic is named for version
    // 9, the last one is taken, which is this one although it says version 7.
    creator.LoadFile(data.toStdWString());
    const QString text = QString::fromLatin1(kModule);
    boost::shared_ptr<CVantorMenuParser> parser;
    QVERIFY(OpenParsed(QStringLiteral("complete.php"), text, parser));
    CVantorMenuAC handler(m_pKit->App(), parser, &creator);
    QCOMPARE(handler.GetName(), std::wstring(L"CVantorMenuAC"));

    const CTextPoint at = PointOf(text, marker, marker.size() + offset);
    const bool offered = handler.FillItems(at.x, at.y);
    QCOMPARE(offered, list != QLatin1String("none"));
    if (!offered)
        return;
    TE::SyntaxParser::ACItems items;
    handler.GetItems(items, at.x, at.y);
    const QStringList texts = Texts(items);
    if (list == QLatin1String("keys")) {
        QCOMPARE(texts, (QStringList{QStringLiteral("title"), QStringLiteral("page callback")}));
        QCOMPARE(QString::fromStdWString(items.front()->GetType()),
                 QStringLiteral("MenuParameter"));
    } else if (list == QLatin1String("types")) {
        QVERIFY(handler.IsTypeValue());
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("MENU_CALLBACK"), QStringLiteral("MENU_LOCAL_TASK")}));
        QCOMPARE(QString::fromStdWString(items.front()->GetType()), QStringLiteral("MenuType"));
    } else {
        QVERIFY(handler.IsCallbackValue());
        // Function names come from the symbol table, one item per declaration: twice_page is
        // declared in two files and appears twice. A function of a class can't serve as a callback
        // here, so mymodule_method must be missing.
        QCOMPARE(texts.count(QStringLiteral("mymodule_page")), 1);
        QCOMPARE(texts.count(QStringLiteral("twice_page")), 2);
        QVERIFY(texts.contains(QStringLiteral("user_access")));
        for (const QString &name : texts)
            QVERIFY2(!name.contains(QStringLiteral("mymodule_method")), qPrintable(name));
        QCOMPARE(QString::fromStdWString(items.front()->GetType()), QStringLiteral("MenuCallback"));
    }
    for (const auto &item : items) {
        // The handler claims none of its items and has nothing to add after one has been chosen,
        // so a choice does not open a further list through it.
        QVERIFY(!handler.IsMyItem(item));
        TE::SyntaxParser::ACItems after;
        handler.GetItemsFor(after, at.x, at.y, item);
        QVERIFY(after.empty());
    }
}

// Goes the whole way through the document's completion manager: choosing a key, then a value for
// it, then two undo steps. Unlike in completionLists, the handler is registered with the manager
// and the text is really written.
void tst_VantorMenu::completionInTheView()
{
    const QString text = QStringLiteral("<?php\nfunction mymodule_menu() {\n"
                                        "  $items['x'] = array(\n    'pa'\n  );\n}\n");
    boost::shared_ptr<CVantorMenuParser> parser;
    CTesselDoc *document = OpenParsed(QStringLiteral("view.php"), text, parser);
    QVERIFY(document);
    auto completion = TE::SDK::QueryComponent<TE::SyntaxParser::IACManager>(
        m_pKit->Parsed(document).get(), L"IACManager");
    // The data the plug-in ships.
    auto creator = std::make_unique<CVantorMenuACItemsCreator>(m_pKit->App(), nullptr);
    // Takes the plug-in's data file from the directory that TESSEL_BIN_DIR names, so this variable
    // has to be set for the test to find it.
    creator->LoadFile((qEnvironmentVariable("TESSEL_BIN_DIR")
                       + QStringLiteral("/Plugins/VantorData/vantor_menu_ac.xml"))
                          .toStdWString());
    QVERIFY(creator->GetTopics().size() >= 3);
    completion.get()->AddHandler(
        boost::make_shared<CVantorMenuAC>(m_pKit->App(), parser, creator.get()));
    const wchar_t comma[] = L",";
    const wchar_t arrow[] = L">";
    const wchar_t paren[] = L"(";
    const wchar_t letter[] = L"a";
    // A handler of its own for the trigger characters, apart from the registered one. Comma, the
    // arrow's ">" and the opening parenthesis are the places where a key or a value can begin.
    CVantorMenuAC probe(m_pKit->App(), parser, creator.get());
    QVERIFY(probe.IsTriggerChar(comma) && probe.IsTriggerChar(arrow) && probe.IsTriggerChar(paren));
    QVERIFY(!probe.IsTriggerChar(letter));

    // The key: the quote and letters typed are replaced by the quoted key and the arrow.
    QVERIFY(m_pKit->ChooseItem(
        document, PointAfter(text, QStringLiteral("'pa")), QStringLiteral("page callback")));
    QString now = m_pKit->Text(document);
    QCOMPARE(now,
             QStringLiteral("<?php\nfunction mymodule_menu() {\n"
                            "  $items['x'] = array(\n    'page callback' => \n  );\n}\n"));
    QCOMPARE(CTextPoint(m_pKit->View(document)->GetPositioning()->GetCaret()->GetDocCaret()),
             PointAfter(now, QStringLiteral("=> ")));
    // The key has just been written by the completion. Without this pass the parser would still
    // hold the old entry 'pa', and no functions would be offered for the value.
    m_pKit->RunPendingPass(document);

    // Typing ">" of the arrow lists the functions; the chosen one is written quoted, with
    // its comma.
    const CTextPoint afterArrow = PointAfter(now, QStringLiteral("=>"));
    QVERIFY(m_pKit->CompletionTexts(document, afterArrow, arrow)
                .contains(QStringLiteral("mymodule_page")));
    QVERIFY(m_pKit->ChooseItem(document, afterArrow, QStringLiteral("mymodule_page")));
    QCOMPARE(m_pKit->Text(document),
             QStringLiteral(
                 "<?php\nfunction mymodule_menu() {\n"
                 "  $items['x'] = array(\n    'page callback' =>'mymodule_page', \n  );\n}\n"));
    // One undo step each.
    m_pKit->Undo(document);
    QCOMPARE(m_pKit->Text(document), now);
    // The second undo takes back the key. That it restores the very first text shows that the two
    // choices were not joined into one step.
    m_pKit->Undo(document);
    QCOMPARE(m_pKit->Text(document), text);
}

// --- the tooltip ---------------------------------------------------------------------

void tst_VantorMenu::tooltipMarksTheArgument_data()
{
    // Where the caret goes (after the marker), the function shown ("" for an empty
    // text, "-" for no tooltip) and the parameter in bold.
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("bold");
    QTest::newRow("second element")
        << QStringLiteral("array('a', '") << QStringLiteral("mymodule_page") << 1;
    QTest::newRow("first element")
        << QStringLiteral("array('") << QStringLiteral("mymodule_page") << 0;
    // Both ends of an element count as inside it: a caret right behind the bracket marks the first
    // parameter, and the next row does the same for the end of the last one.
    QTest::newRow("on the first element's start")
        << QStringLiteral("'page arguments' => array(") << QStringLiteral("mymodule_page") << 0;
    QTest::newRow("on the last element's end")
        << QStringLiteral("array('a', 'b'") << QStringLiteral("mymodule_page") << 1;
    // The item has "access callbacks" but no "access callback", so the arguments are shown against
    // user_access, the default.
    QTest::newRow("access arguments without access callback")
        << QStringLiteral("array('see") << QStringLiteral("user_access") << 0;
    QTest::newRow("on an entry key") << QStringLiteral("'page argum") << QStringLiteral("-") << 0;
    // Here a tooltip is prepared but its text is empty, which differs from the row above, where
    // nothing is prepared at all.
    QTest::newRow("a key without a blank") << QStringLiteral("array('o") << QString() << 0;
    QTest::newRow("no such callback key") << QStringLiteral("array('t") << QString() << 0;
    QTest::newRow("callback arguments: the callback key")
        << QStringLiteral("array('c") << QString() << 0;
    // Either declaration could be shown; the expected text is built from the last one in the
    // symbol table, whichever file that came from.
    QTest::newRow("a callback declared twice: the last")
        << QStringLiteral("array(1") << QStringLiteral("twice_page") << 0;
}

// Prepare decides whether the caret is in an argument list and builds the text that GetText
// returns. The expected text comes from the same symbol table, so it holds for whichever
// declaration the table has last.
void tst_VantorMenu::tooltipMarksTheArgument()
{
    QFETCH(QString, marker);
    QFETCH(QString, function);
    QFETCH(int, bold);
    const QString text = QString::fromLatin1(kModule);
    boost::shared_ptr<CVantorMenuParser> parser;
    QVERIFY(OpenParsed(QStringLiteral("tip.php"), text, parser));
    CVantorCallbackTTHandler tip(m_pKit->App(), parser);
    const CTextPoint caret = PointAfter(text, marker);
    const bool prepared = tip.Prepare(caret.x, caret.y, true);
    QCOMPARE(prepared, function != QLatin1String("-"));
    if (!prepared)
        return;
    QString expected;
    if (!function.isEmpty()) {
        const auto found = Table()->Find(function.toStdWString());
        QVERIFY(!found.empty());
        expected = Signature(found.back(), function, bold);
    }
    QCOMPARE(QString::fromStdWString(tip.GetText()), expected);
}

// Checks the handler inside the document's tooltip manager: that it is found for an argument list,
// what range it reports, that the mouse gets the same text, and that it lets go outside the list.
void tst_VantorMenu::tooltipRangesAndLayer()
{
    const QString text = QString::fromLatin1(kModule);
    boost::shared_ptr<CVantorMenuParser> parser;
    CTesselDoc *document = OpenParsed(QStringLiteral("layer.php"), text, parser);
    QVERIFY(document);
    auto tips = TE::SDK::QueryComponent<TE::SyntaxParser::IFunctionHelpTTManager>(
        m_pKit->Parsed(document).get(), L"IFunctionHelpTTManager");
    auto tip = boost::make_shared<CVantorCallbackTTHandler>(m_pKit->App(), parser);
    tips.get()->AddHandler(tip);
    const CTextPoint caret = PointAfter(text, QStringLiteral("array('a', '"));
    // The layer asks the handlers in order; the argument list is ours.
    QCOMPARE(tips.get()->FindHandler(caret, true), TE::SyntaxParser::FunctionTTHandlerPtr(tip));
    const QString shown = QString::fromStdWString(tip->GetText());
    QCOMPARE(
        shown,
        Signature(Table()->Find(L"mymodule_page").front(), QStringLiteral("mymodule_page"), 1));
    // Compared with literal text, because the expected string above comes from the helper
    // Signature() and a mistake shared by both would stay unseen.
    QVERIFY2(shown.startsWith(QStringLiteral("function mymodule_page ($a, <b>$b</b>)<br>")),
             qPrintable(shown));
    // The start is the first element's start, the hot range the first element.
    QCOMPARE(CTextPoint(tip->GetStartPos().GetDocIterator().GetPos()),
             PointAfter(text, QStringLiteral("=> array(")));
    // The caret is in the second element, yet the hot range is the first one. It begins where the
    // tooltip starts and ends at the comma before 'b'.
    const TE::Editor::CViewTextRange hot = tip->GetHotRange();
    QCOMPARE(CTextPoint(hot.GetBegin().GetDocIterator().GetPos()),
             PointAfter(text, QStringLiteral("=> array(")));
    QCOMPARE(CTextPoint(hot.GetEnd().GetDocIterator().GetPos()),
             PointOf(text, QStringLiteral(", 'b'),")));
    QCOMPARE(tip->GetName(), std::wstring(L"CVantorCallbackTTHandler"));
    // The mouse resting over the element shows it too.
    QCOMPARE(m_pKit->ToolTipText(document, PointAfter(text, QStringLiteral("array('a', '"))),
             shown);
    QVERIFY(!tip->PrepareByName(L"", L"mymodule_page"));
    QCOMPARE(tip->IsAlive(), 10);

    // Outside every argument list the layer finds no tooltip of ours, and the old one is
    // gone.
    const CTextPoint title = PointAfter(text, QStringLiteral("'title' => 'X"));
    // A failed Prepare also empties the text, so nothing of the earlier tooltip can be shown for
    // the new place.
    QVERIFY(!tip->Prepare(title.x, title.y, true));
    QVERIFY(tip->GetText().empty());
    QVERIFY(tips.get()->FindHandler(title, true) != TE::SyntaxParser::FunctionTTHandlerPtr(tip));
    tips.get()->RemoveHandler(L"CVantorCallbackTTHandler");
}

// With no active view the handler throws, and its callers have to expect that; the menu item
// catches it and leaves the text as it is. Two different exceptions are expected, one from Prepare
// and one from GetStartPos.
void tst_VantorMenu::tooltipWithoutView()
{
    const QString text = QString::fromLatin1(kModule);
    boost::shared_ptr<CVantorMenuParser> parser;
    CTesselDoc *document = OpenParsed(QStringLiteral("noview.php"), text, parser);
    QVERIFY(document);
    CVantorCallbackTTHandler tip(m_pKit->App(), parser);
    const CTextPoint caret = PointAfter(text, QStringLiteral("array('a', '"));
    // The document and its parser stay intact, so the active view is the one thing missing in the
    // calls below.
    static_cast<CPluginKitApp *>(qApp)->m_pActiveEdit = nullptr;
    QVERIFY_EXCEPTION_THROWN(tip.Prepare(caret.x, caret.y, true),
                             TE::SDK::CNoSuchActiveViewEditException);
    QVERIFY_EXCEPTION_THROWN(tip.GetStartPos(), TE::Base::CWorkError);
    // The menu items swallow it and write nothing.
    CVantorMenuParamACItem item(m_pKit->App(), L"title", QIcon());
    item.Complete();
    QCOMPARE(m_pKit->Text(document), text);
    // Puts the view back for the tests' shared kit and shows that the failed calls left the
    // handler usable: the same Prepare now succeeds.
    m_pKit->Activate(document);
    QVERIFY(tip.Prepare(caret.x, caret.y, true));
}

TESSEL_PLUGIN_KIT_MAIN(tst_VantorMenu)

#include "tst_vantormenu.moc"
