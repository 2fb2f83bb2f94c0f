// Field definitions and field completion on the real parser and editor of the plug-in test
// kit: the fields parser added to a real document (it registers itself there) and fed by
// the document's passes, its query at the caret, the five key lists of the data file and
// the completion handler's lists, also chosen in a real view.

#include "App/tests/kit/PluginTestKit.h"
#include "Plugins/Vantor/tests/FieldsRecords.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"
#include "PluginLib/ComponentQuery.h"
#include "Plugins/Vantor/Components/VantorFieldsAC.h"
#include "Plugins/Vantor/Components/VantorFieldsParser.h"

#include <boost/make_shared.hpp>

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

using TE::Base::CTextPoint;
using namespace TE::Vantor;

namespace {

// The parser takes its two key lists from here, not from the data file, so a definition test does
// not depend on the loader. "field_name" is in both lists on purpose: such a key alone makes an
// array a field and an instance definition at once.
const std::vector<std::wstring> kFieldNames = {L"field_name", L"type", L"settings", L"storage"};
const std::vector<std::wstring> kInstanceNames = {L"field_name", L"bundle", L"label", L"widget"};

// The data file of the completion tests: two names per list, and a "default" element
// without a name.
const char kData[] = "<?xml version=\"1.0\"?>\n"
                     "<fields>\n"
                     "  <field name=\"field_name\"/><field name=\"type\"/>\n"
                     "  <storage name=\"s_type\"/><storage name=\"s_settings\"/>\n"
                     "  <instance name=\"bundle\"/><group><instance name=\"label\"/></group>\n"
                     "  <widget name=\"w_type\"/><widget name=\"w_weight\"/>\n"
                     "  <default name=\"d_label\"/><default/>\n"
                     "  <other name=\"x\"/>\n"
                     "</fields>\n";

// Keeps the order of the items and their empty texts, so comparing the result with a list checks
// the order and the number of items as well as the names.
QStringList Texts(const TE::SyntaxParser::ACItems &items)
{
    QStringList texts;
    for (const TE::SyntaxParser::ACItemPtr &item : items)
        texts << QString::fromStdWString(item->GetText());
    return texts;
}

} // namespace

// One kit and one loaded data file serve all the tests, while each row opens a document of its own
// through Open and closes it when its checks have passed. Records therefore never carry over from
// one row to the next.
class tst_VantorFields : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others. If a check in it fails, the tests are skipped and
    // cleanupTestCase still runs.
    void initTestCase();
    void cleanupTestCase();

    // A slot whose name ends in _data fills a table, and the slot of the same name without the
    // ending runs once per row of it. The column names here must match the names in the QFETCH
    // lines there, and so must the types.
    void definitions_data();
    void definitions();
    void bounds_data();
    void bounds();
    void chainAtTheCaret_data();
    void chainAtTheCaret();
    void dataFileLists();
    void malformedDataWarnsOnce();
    void completionContexts_data();
    void completionContexts();
    void completesInTheView();
    void removedFromTheDocument();

private:
    // A document holding "<?php\n" + code with a fields parser among its components.
    CTesselDoc *Open(const QString &code, boost::shared_ptr<CVantorFieldsParser> &parser);

    // Made in initTestCase rather than with the object, and null until then. The tests may use it
    // without a check because they do not run when its creation failed.
    std::unique_ptr<CPluginTestKit> m_pKit;
    // Holds the data files the tests write. The directory and its content are deleted with this
    // object, so paths below it are valid for the whole run.
    QTemporaryDir m_dir;
    // Filled once in initTestCase. The completion handlers get a plain pointer to it, so it has to
    // outlive them, which a member does.
    CVantorFieldItemsLoader m_loader;
    // Counts over all tests and rows, which gives each document a new name: fields1.php,
    // fields2.php and so on.
    int m_nDocuments = 0;
};

// Creates what the tests share, in the order they need it: the directory, the kit, then the data
// file, whose loading needs the kit's application.
void tst_VantorFields::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pKit = std::make_unique<CPluginTestKit>();
    QVERIFY(m_pKit->IsValid());
    const QString path = m_dir.path() + QStringLiteral("/fields.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kData);
    // Closing writes out what QFile still buffers. The loader opens the file by its path and could
    // otherwise read a part of the text or none.
    file.close();
    m_loader.LoadFile(m_pKit->App(), path.toStdWString());
}

// Also runs after a failed initTestCase, when the pointer may still be null. Resetting a null
// pointer does nothing.
void tst_VantorFields::cleanupTestCase()
{
    m_pKit.reset();
}

CTesselDoc *tst_VantorFields::Open(const QString &code,
                                   boost::shared_ptr<CVantorFieldsParser> &parser)
{
    CTesselDoc *document = m_pKit->Open(QStringLiteral("fields%1.php").arg(++m_nDocuments),
                                        QStringLiteral("<?php\n") + code);
    if (!document)
        return nullptr;
    parser = boost::make_shared<CVantorFieldsParser>(m_pKit->App(), kFieldNames, kInstanceNames);
    // The component has to be added before the pass below: the parser gets its records from the
    // document's passes, so without one after this line it would have nothing to describe.
    m_pKit->Parsed(document)->AddComponent(parser);
    m_pKit->Parsed(document)->Parse(1);
    return document;
}

void tst_VantorFields::definitions_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("arrays");

    QTest::newRow("$field") << "$field = array('foo' => 1);"
                            << "F{'foo'}";
    // The name of the variable is compared without regard to case, as is the word "array" in the
    // row "ARRAY" below.
    QTest::newRow("$FIELD") << "$FIELD = array('foo' => 1);"
                            << "F{'foo'}";
    QTest::newRow("$instance") << "$instance = array('foo' => 1);"
                               << "I{'foo'}";
    // The variable name decides here as well: 'foo' is in neither key list, yet the array is
    // recorded as a field definition.
    QTest::newRow("an indexed $field") << "$field['x'] = array('foo' => 1);"
                                       << "F{'foo'}";
    // With a variable of another name the keys decide. 'type' is in the field list and not in the
    // instance list, so the kind is F.
    QTest::newRow("a field key") << "$x = array('type' => 'text');"
                                 << "F{'type'}";
    QTest::newRow("an instance key") << "$x = array('bundle' => 'page');"
                                     << "I{'bundle'}";
    QTest::newRow("keys of both") << "$x = array('type' => 1, 'label' => 2);"
                                  << "FI{'type','label'}";
    QTest::newRow("a key of both lists") << "$x = array('field_name' => 'a');"
                                         << "FI{'field_name'}";
    QTest::newRow("no known key") << "$x = array('foo' => 1);"
                                  << "";
    // Only the keys of the outer array are looked at to find the kind. 'foo' is unknown, so the
    // 'type' one level further in does not make this a definition.
    QTest::newRow("a known key only nested") << "$x = array('foo' => array('type' => 1));"
                                             << "";
    QTest::newRow("a nested array")
        << "$field = array('settings' => array('max' => 10), 'type' => 'text');"
        << "F{'settings'{'max'},'type'}";
    // An array without keys is still recorded, with one entry whose key is empty. Completion needs
    // such an entry to offer keys between the bare parentheses.
    QTest::newRow("an empty array") << "$field = array();"
                                    << "F{''}";
    // Line comments are skipped where a key is expected, in both notations, while a block comment
    // in the same place two rows below drops the whole definition.
    QTest::newRow("a line comment in key position") << "$field = array(// note\n'type' => 1);"
                                                    << "F{'type'}";
    QTest::newRow("a hash comment in key position") << "$field = array(# note\n'type' => 1);"
                                                    << "F{'type'}";
    QTest::newRow("a block comment in key position") << "$field = array(/* c */ 'type' => 1);"
                                                     << "";
    // A key that is not a string drops the definition even though the variable is $field. The same
    // holds for the variable as a key in the next row.
    QTest::newRow("a number in key position") << "$field = array(1 => 'a');"
                                              << "";
    QTest::newRow("a variable in key position") << "$field = array($k => 'a');"
                                                << "";
    QTest::newRow("comments, numbers and variables in a value")
        << "$field = array('type' => /* c */ $v + 1, // n\n 'x' => 2);"
        << "F{'type','x'}";
    // The comma inside the call belongs to the call. If it ended the entry, 'b' would show up as a
    // key between 'type' and 'x'.
    QTest::newRow("a call in a value") << "$field = array('type' => t('a', 'b'), 'x' => 2);"
                                       << "F{'type','x'}";
    QTest::newRow("ARRAY") << "$field = ARRAY('type' => 1);"
                           << "F{'type'}";
    QTest::newRow("two definitions") << "$field = array('a' => 1);\n$instance = array('b' => 2);"
                                     << "F{'a'} | I{'b'}";
    QTest::newRow("no assignment") << "foo(array('type' => 1));"
                                   << "";
    QTest::newRow("something between '=' and array") << "$field = (array('type' => 1));"
                                                     << "";
    QTest::newRow("short array syntax") << "$field = ['type' => 1];"
                                        << "";
    // A definition is recorded when its closing bracket is reached. Without one there is no
    // record, although the key and a value were already read.
    QTest::newRow("unclosed") << "$field = array('type' => 1;\n"
                              << "";
    QTest::newRow("cut in an entry") << "$field = array('type' =>"
                                     << "";
    // The surplus bracket does not upset the level count for what follows: the second array is
    // still found, with its kind taken from 'type'.
    QTest::newRow("a stray closing bracket")
        << "$field = array('a' => 1));\n$x = array('type' => 2);"
        << "F{'a'} | F{'type'}";
    // Here the surplus bracket is never closed, so the first array does not end. The second one
    // lies inside it and is not recorded either.
    QTest::newRow("a stray opening bracket")
        << "$field = array('a' => (1);\n$x = array('type' => 2);"
        << "";
    // Control characters and characters beyond ASCII are kept in a key as they are. Both texts go
    // through fromUtf8 so that the comparison is between characters and not bytes.
    QTest::newRow("binary text") << QString::fromUtf8(
        "$field = array('\x01\xc3\xbf' => \x02\x7f);\x03")
                                 << QString::fromUtf8("F{'\x01\xc3\xbf'}");
}

// Compares the description without positions, so these rows fix which arrays and keys are found;
// the bounds test checks where they are.
void tst_VantorFields::definitions()
{
    QFETCH(QString, code);
    QFETCH(QString, arrays);
    boost::shared_ptr<CVantorFieldsParser> parser;
    CTesselDoc *document = Open(code, parser);
    QVERIFY(document);
    QCOMPARE(DescribeFieldArrays(*parser, false), arrays);
    m_pKit->Close(document);
}

// Positions are written as column,line. After the kind come the start and end of the array, and in
// each key's brackets the range of the key, a semicolon and the range of its value. A single 0
// stands for a position that was not set, so "0-0" is an entry without a value.
void tst_VantorFields::bounds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("arrays");

    // Columns on line 1: "$field = array(" ends at 15, its "array" at 14.
    QTest::newRow("an empty array: its key runs from after '(' to ')'")
        << "$field = array();"
        << "F 14,1-15,1{''[15,1-15,1;0-0]}";
    // 'a' => 1, 'b' => 2): "=>" at 19, "," at 23, the second "=>" at 29, ")" at 33.
    QTest::newRow("the last key ends at ')', its value has no end")
        << "$field = array('a' => 1, 'b' => 2);"
        << "F 14,1-33,1{'a'[15,1-19,1;21,1-23,1],'b'[24,1-33,1;31,1-0]}";
    // 's' => array('m' => 1)): the inner "(" at 27, its ")" at 36, the outer at 37.
    QTest::newRow("a nested array ends its last key at its ')'")
        << "$field = array('s' => array('m' => 1));"
        << "F 14,1-37,1{'s'[15,1-37,1;21,1-0]{'m'[28,1-36,1;34,1-0]}}";
    QTest::newRow("over lines") << "$field = array(\n  'a' => 1,\n  'b' => 2\n);"
                                << "F 14,1-0,4{'a'[15,1-6,2;8,2-10,2],'b'[11,2-0,4;8,3-0]}";
}

void tst_VantorFields::bounds()
{
    QFETCH(QString, code);
    QFETCH(QString, arrays);
    boost::shared_ptr<CVantorFieldsParser> parser;
    CTesselDoc *document = Open(code, parser);
    QVERIFY(document);
    QCOMPARE(DescribeFieldArrays(*parser, true), arrays);
    m_pKit->Close(document);
}

// The kind is 0 for a field, 1 for an instance and 2 for both. Kind 2 also comes back when no
// definition is found, so the chain has to be looked at too: it is empty in that case. The chain
// lists the keys from the outer array inwards.
void tst_VantorFields::chainAtTheCaret_data()
{
    QTest::addColumn<QString>("code");
    // Where the caret is: right after the first occurrence of this.
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("chain");

    const QString nested
        = QStringLiteral("$x = array('type' => 1, 'storage' => array('module' => 'm'));");
    // The start of a definition does not belong to it. The array starts at column 10, right behind
    // the word, and the caret there finds nothing; at column 11, behind the bracket, the next row
    // finds the first key.
    QTest::newRow("right at the end of array") << nested << "$x = array" << 2 << QStringList();
    QTest::newRow("right after '('") << nested << "$x = array(" << 0 << QStringList{"type"};
    QTest::newRow("in the first key") << nested << "'ty" << 0 << QStringList{"type"};
    QTest::newRow("in a nested key") << nested << "'mod" << 0 << QStringList{"storage", "module"};
    QTest::newRow("after the closing bracket") << nested << "'m'))" << 2 << QStringList();
    QTest::newRow("an instance") << "$instance = array('label' => 'L');"
                                 << "'la" << 1 << QStringList{"label"};
    QTest::newRow("both kinds") << "$x = array('type' => 1, 'label' => 2);"
                                << "'la" << 2 << QStringList{"label"};
    QTest::newRow("outside every definition") << "$y = 1;\n$field = array('a' => 1);"
                                              << "$y" << 2 << QStringList();
}

// The entries in the result are plain pointers to the parser's records. They are read before the
// document is closed and while the parser is still held here.
void tst_VantorFields::chainAtTheCaret()
{
    QFETCH(QString, code);
    QFETCH(QString, after);
    QFETCH(int, kind);
    QFETCH(QStringList, chain);
    boost::shared_ptr<CVantorFieldsParser> parser;
    CTesselDoc *document = Open(code, parser);
    QVERIFY(document);
    const auto found = parser->FindArrayAt(PointAfter(m_pKit->Text(document), after));
    QCOMPARE(found.first, kind);
    QStringList keys;
    for (const SFieldEntry *entry : found.second)
        keys << QString::fromStdWString(entry->key);
    QCOMPARE(keys, chain);
    m_pKit->Close(document);
}

void tst_VantorFields::dataFileLists()
{
    TE::SyntaxParser::ACItems items;
    m_loader.AddFieldItems(items);
    QCOMPARE(Texts(items), (QStringList{"field_name", "type"}));
    // The Add methods append to the list they are given, so it is emptied between the calls to
    // compare one list at a time.
    items.clear();
    m_loader.AddStorageItems(items);
    QCOMPARE(Texts(items), (QStringList{"s_type", "s_settings"}));
    items.clear();
    m_loader.AddInstanceItems(items);
    // "label" stands inside a group element in the data, so elements below the top level are found
    // too, in the order of the file.
    QCOMPARE(Texts(items), (QStringList{"bundle", "label"}));
    items.clear();
    m_loader.AddWidgetItems(items);
    QCOMPARE(Texts(items), (QStringList{"w_type", "w_weight"}));
    items.clear();
    m_loader.AddDefaultItems(items);
    // The element without a name gives an item with an empty text.
    QCOMPARE(Texts(items), (QStringList{"d_label", ""}));
    QCOMPARE(QString::fromStdWString(items.front()->GetType()), QStringLiteral("FieldParameter"));
    QCOMPARE(QString::fromStdWString(items.front()->GetGroup()), QStringLiteral("Vantor"));
    // Every request makes new items.
    TE::SyntaxParser::ACItems again;
    m_loader.AddDefaultItems(again);
    // Compares the pointers, not the texts. The items of the first request are still held in the
    // other list, so a new item cannot have got the address of a freed one.
    QVERIFY(again.front() != items.front());
    QCOMPARE(m_loader.GetFieldNames(), (std::vector<std::wstring>{L"field_name", L"type"}));
    QCOMPARE(m_loader.GetInstanceNames(), (std::vector<std::wstring>{L"bundle", L"label"}));

    // The plug-in's own data file has all five lists.
    CVantorFieldItemsLoader own;
    // The path is built from an environment variable. If that is not set, the file is not found,
    // the lists stay empty and the check in the loop below fails.
    own.LoadFile(m_pKit->App(),
                 (qEnvironmentVariable("TESSEL_SOURCE_DIR")
                  + QStringLiteral("/Plugins/VantorData/vantor_field_ac.xml"))
                     .toStdWString());
    for (auto add : {&CVantorFieldItemsLoader::AddFieldItems,
                     &CVantorFieldItemsLoader::AddStorageItems,
                     &CVantorFieldItemsLoader::AddInstanceItems,
                     &CVantorFieldItemsLoader::AddWidgetItems,
                     &CVantorFieldItemsLoader::AddDefaultItems}) {
        // A new list for each method. With a shared one, the items of the first method would hide
        // that a later one adds nothing.
        TE::SyntaxParser::ACItems list;
        (own.*add)(list);
        QVERIFY(!list.empty());
    }

    // A missing file leaves every list empty.
    CVantorFieldItemsLoader none;
    none.LoadFile(m_pKit->App(), (m_dir.path() + QStringLiteral("/none.xml")).toStdWString());
    TE::SyntaxParser::ACItems empty;
    none.AddFieldItems(empty);
    none.AddDefaultItems(empty);
    QVERIFY(empty.empty());
}

// The third element is never closed properly, so reading breaks off there. The names read before
// it, "a" and "b", are kept, and the user is told in one message box.
void tst_VantorFields::malformedDataWarnsOnce()
{
    const QString path = m_dir.path() + QStringLiteral("/broken.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<fields><field name=\"a\"/><instance name=\"b\"/><field name=\"broken\" </fields>");
    file.close();
    QStringList boxes;
    // Answers the box in place of a user, since a real one would wait for a click and stop the
    // test. Title and text are joined with '|' to check both with one string.
    TE::Base::SetMessageBoxAnswerer([&boxes](const QString &title, const QString &text, int) {
        boxes << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
    CVantorFieldItemsLoader loader;
    loader.LoadFile(m_pKit->App(), path.toStdWString());
    // Removed before the checks, because the answerer refers to the local list and a failed check
    // leaves the function at once. A later box would then write to a list that is gone.
    TE::Base::SetMessageBoxAnswerer({});
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.front().startsWith(QLatin1String("Warning|")), qPrintable(boxes.front()));
    QCOMPARE(loader.GetFieldNames(), std::vector<std::wstring>{L"a"});
    QCOMPARE(loader.GetInstanceNames(), std::vector<std::wstring>{L"b"});
}

// The number is the handler's context and tells which list of the data file is offered. The text
// to search for has to be long enough to be found first at the wanted place: in the storage row a
// plain "array('" would stop at the outer array.
void tst_VantorFields::completionContexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("after");
    // -1: no list.
    QTest::addColumn<int>("context");
    QTest::addColumn<QStringList>("items");

    const QStringList fields{"field_name", "type"};
    const QStringList instances{"bundle", "label"};
    QTest::newRow("0 a field definition") << "$field = array('');"
                                          << "array('" << 0 << fields;
    QTest::newRow("1 an instance definition") << "$instance = array('');"
                                              << "array('" << 1 << instances;
    // When the definition is both a field and an instance, the two lists are joined, field names
    // first.
    QTest::newRow("2 both kinds") << "$x = array('type' => 1, 'label' => 2, '');"
                                  << "2, '" << 2 << fields + instances;
    QTest::newRow("3 storage") << "$field = array('storage' => array(''));"
                               << "array('storage' => array('" << 3
                               << QStringList{"s_type", "s_settings"};
    QTest::newRow("4 widget") << "$instance = array('widget' => array('type' => 1, ''));"
                              << "1, '" << 4 << QStringList{"w_type", "w_weight"};
    // The name of the mode is free: "teaser" is in none of the lists. What counts is that the
    // array lies two levels down, below 'display'; the next rows but one show the same mode name
    // below 'widget', which gives no list.
    QTest::newRow("5 a display mode")
        << "$instance = array('display' => array('teaser' => array('')));"
        << "array('teaser' => array('" << 5 << QStringList{"d_label", ""};
    QTest::newRow("under another key") << "$field = array('settings' => array(''));"
                                       << "array('settings' => array('" << -1 << QStringList();
    QTest::newRow("a mode array not under display")
        << "$instance = array('widget' => array('teaser' => array('')));"
        << "array('teaser' => array('" << -1 << QStringList();
    // One level deeper than a display mode there is no list, even though the outer keys are the
    // same as in that row.
    QTest::newRow("four levels")
        << "$instance = array('display' => array('teaser' => array('settings' => array(''))));"
        << "array('settings' => array('" << -1 << QStringList();
    QTest::newRow("in a value") << "$field = array('type' => 'te', 'cardinality' => 1);"
                                << "'te" << -1 << QStringList();
    // The last key's range reaches to the closing bracket and so covers its value: here it is 15
    // to 29, and the caret at 28 lies in it. The start of the value at 24 has to be compared as
    // well to see that the caret is not in the key.
    QTest::newRow("in the last entry's value") << "$field = array('type' => 'te');"
                                               << "'te" << -1 << QStringList();
    // The caret is exactly where the value starts, column 24. That position already counts as the
    // value.
    QTest::newRow("right after the arrow") << "$field = array('type' => 1);"
                                           << "=>" << -1 << QStringList();
    QTest::newRow("outside every definition") << "$y = 1; $field = array('a' => 1);"
                                              << "$y" << -1 << QStringList();
}

void tst_VantorFields::completionContexts()
{
    QFETCH(QString, code);
    QFETCH(QString, after);
    QFETCH(int, context);
    QFETCH(QStringList, items);
    boost::shared_ptr<CVantorFieldsParser> parser;
    CTesselDoc *document = Open(code, parser);
    QVERIFY(document);
    CVantorFieldsACHandler handler(m_pKit->App(), parser, &m_loader);
    const CTextPoint at = PointAfter(m_pKit->Text(document), after);
    // FillItems comes first: it works out the context at the caret and tells whether there is a
    // list, and GetContext is read after it.
    QCOMPARE(handler.FillItems(at.x, at.y), context >= 0);
    if (context >= 0) {
        QCOMPARE(handler.GetContext(), context);
        TE::SyntaxParser::ACItems list;
        handler.GetItems(list, at.x, at.y);
        QCOMPARE(Texts(list), items);
        // The same after an item of the list was chosen.
        TE::SyntaxParser::ACItems after;
        QVERIFY(handler.IsMyItem(list.front()));
        handler.GetItemsFor(after, at.x, at.y, list.front());
        QCOMPARE(Texts(after), items);
    }
    m_pKit->Close(document);
}

// Unlike the test above, this one goes through the document's completion manager and a view, so it
// also covers the registration of the handler and the edit made by choosing an item.
void tst_VantorFields::completesInTheView()
{
    boost::shared_ptr<CVantorFieldsParser> parser;
    CTesselDoc *document = Open(QStringLiteral("$field = array();"), parser);
    QVERIFY(document);
    auto handler = boost::make_shared<CVantorFieldsACHandler>(m_pKit->App(), parser, &m_loader);
    TE::SDK::QueryComponent<TE::SyntaxParser::IACManager>(m_pKit->Parsed(document).get(),
                                                          L"IACManager")
        ->AddHandler(handler);
    QVERIFY(handler->IsTriggerChar(L"("));
    QVERIFY(handler->IsTriggerChar(L" "));
    QVERIFY(!handler->IsTriggerChar(L"'"));
    // Typing a quote between the parentheses only moves the stored positions.
    const CTextPoint inside = PointAfter(m_pKit->Text(document), QStringLiteral("array("));
    m_pKit->Type(document, inside, QStringLiteral("'"));
    // Lets the document take in the typed quote before the list is requested, so the positions are
    // compared with the text as it is now.
    m_pKit->RunPendingPass(document);
    const CTextPoint caret(inside.x + 1, inside.y);
    const QStringList texts = m_pKit->CompletionTexts(document, caret);
    // Looks for the two names instead of comparing the whole list, which leaves room for items of
    // other handlers.
    QVERIFY2(texts.contains(QStringLiteral("field_name")) && texts.contains(QStringLiteral("type")),
             qPrintable(texts.join(QLatin1Char(','))));
    QVERIFY(m_pKit->ChooseItem(document, caret, QStringLiteral("type")));
    // The choice adds the name, the closing quote and the arrow with a space behind it. The quote
    // typed before is kept and not doubled.
    QCOMPARE(m_pKit->Text(document), QStringLiteral("<?php\n$field = array('type' => );"));
    m_pKit->Close(document);
}

void tst_VantorFields::removedFromTheDocument()
{
    boost::shared_ptr<CVantorFieldsParser> parser;
    CTesselDoc *document = Open(QStringLiteral("$field = array('a' => 1);"), parser);
    QVERIFY(document);
    QCOMPARE(DescribeFieldArrays(*parser, false), QStringLiteral("F{'a'}"));
    // The component is removed by its name. The parser itself lives on because the test still
    // holds it, so its records can be read afterwards.
    m_pKit->Parsed(document)->RemoveComponent(L"CVantorFieldsParser");
    // No longer fed: the next passes leave its records as they were.
    m_pKit->Replace(document,
                    CTextPoint(0, 1),
                    CTextPoint(0, 1),
                    QStringLiteral("$instance = array('b' => 2);\n"));
    m_pKit->RunPendingPass(document);
    // Both kinds of pass are run, the pending one after the edit and a direct one. If either still
    // fed the parser, the inserted line would show up and the text would be "I{'b'} | F{'a'}".
    m_pKit->Parsed(document)->Parse(1);
    QCOMPARE(DescribeFieldArrays(*parser, false), QStringLiteral("F{'a'}"));
    m_pKit->Close(document);
}

// Supplies the main function of the test program. The .moc file has to be included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
TESSEL_PLUGIN_KIT_MAIN(tst_VantorFields)
#include "tst_vantorfields.moc"
