// Form elements and their completion, on the real parser of the plug-in test kit: the
// forms parser's elements (type, type value, key ranges, bounds) for the cases that
// matter, the form data file read per version with its faults, and what the form
// handler offers where, in real documents.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"

#include "Plugins/Vantor/Components/SiteVersion.h"
#include "Plugins/Vantor/Components/VantorFormAC.h"
#include "Plugins/Vantor/Components/VantorFormsParser.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

using TE::Base::CTextPoint;
using namespace TE::Vantor;

namespace {

// Keeps the items' order, so comparisons against a list check the order as well as the texts.
QStringList TextsOf(const TE::SyntaxParser::ACItems &items)
{
    QStringList texts;
    for (const auto &item : items)
        texts << QString::fromStdWString(item->GetText());
    return texts;
}

// A version 5 section before the version element of 6, forms before any version
// element, a type defined twice and an element the reader passes over.
const char kForms[]
    = "<forms>\n"
      "<form name=\"early\"><prop name=\"e\"/></form>\n"
      "<vantor5><form name=\"textfield\"><prop name=\"size\"/></form></vantor5>\n"
      "<vantor6>\n"
      "<form name=\"textfield\"><prop name=\"title\"/><prop name=\"ahah\"/></form>\n"
      "<form name=\"select\"><prop name=\"options\"/></form>\n"
      "</vantor6>\n"
      "<vantor7>\n"
      "<form name=\"textfield\"><prop name=\"title\"/><prop name=\"size\"/>"
      "<other name=\"x\"/><prop name=\"ajax\"/></form>\n"
      "<form name=\"textfield\"><prop name=\"second\"/></form>\n"
      "<form name=\"Textarea\"><prop/></form>\n"
      "<form name=\"checkboxes\"><prop name=\"options\"/><prop name=\"title\"/></form>\n"
      "<form name=\"select\"><prop name=\"options\"/><prop name=\"multiple\"/></form>\n"
      "<form name=\"text\"/>\n"
      "</vantor7>\n"
      "</forms>\n";

// Column first, then line, both counted from zero. Positions are compared as text so that a failed
// QCOMPARE prints both coordinates.
QString Point(const CTextPoint &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x).arg(p.y);
}

// A range as its start and end joined by a dash, for example (42, 1)-(52, 1).
QString Range(const STextRange &range)
{
    return Point(range.Start()) + QLatin1Char('-') + Point(range.End());
}

// Every field of every element, one line each.
QStringList Described(const std::vector<SFormElement> &elements)
{
    // Two parser results count as equal when these lines match, so a field left out here would go
    // unnoticed by the shift test.
    QStringList lines;
    for (const SFormElement &element : elements) {
        QString line = QString::fromStdWString(element.type) + QLatin1Char(' ')
                       + Point(element.typeArrowEnd) + Point(element.typeEnd) + Point(element.start)
                       + Point(element.end);
        // Keys follow in stored order, so a missing, extra or reordered key changes the line too.
        for (const STextRange &key : element.keys)
            line += QLatin1Char(' ') + Range(key);
        lines << line;
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(CTextPoint)

class tst_VantorForms : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase before the first test and cleanupTestCase after the last. A slot
    // ending in _data fills the table of the test with the same name, which then runs once for
    // each row.
    void initTestCase();
    void cleanupTestCase();

    void textfieldElement();
    void elements_data();
    void elements();
    void boundsAreInside();
    void shiftsLikeAFreshPass_data();
    void shiftsLikeAFreshPass();
    void badInputStoresNothingOutside_data();
    void badInputStoresNothingOutside();

    void offeredWhere_data();
    void offeredWhere();
    void typeChosenListsTheTypes();
    void attributeWrittenInTheView();
    void triggersAndOwnItems();

    void sectionsPerVersion_data();
    void sectionsPerVersion();
    void malformedFileWarnsOnceAndKeepsWhatWasRead();
    void missingFileStillOffersType();
    void shippedFileHasTheCommonTypes();

private:
    // The document with a forms parser of its own after a whole pass.
    CTesselDoc *OpenParsed(const QString &text, boost::shared_ptr<CVantorFormsParser> &parser);
    // Opens the text, copies the elements found and closes the document again. The result is empty
    // when the document can't be opened.
    std::vector<SFormElement> Parse(const QString &text);
    // Makes the site version known to the plug-in (-1 leaves the last one).
    void SetSiteVersion(int version);
    // Writes the XML to a new file in the temporary folder and returns its path, for a creator to
    // read.
    QString WriteForms(const QByteArray &xml);

    // Lives from initTestCase to cleanupTestCase. The tests share this one kit, so each closes the
    // documents it opens.
    std::unique_ptr<CPluginTestKit> m_pKit;
    // Holds the site folders and form data files of all tests; Qt deletes it with the test object.
    QTemporaryDir m_dir;
    // One counter for sites, documents and form files alike. It is raised before each use, so no
    // name comes up twice in a run and no test meets a file of an earlier one.
    int m_nFiles = 0;
};

// When a check fails here, Qt Test skips the test functions, so they can rely on the folder and
// the kit being there.
void tst_VantorForms::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pKit = std::make_unique<CPluginTestKit>();
    QVERIFY(m_pKit->IsValid());
}

// Destroys the kit while the test object and its temporary folder still exist.
void tst_VantorForms::cleanupTestCase()
{
    m_pKit.reset();
}

// Builds the smallest site that detection recognises, a folder with only
// modules/system/system.info, whose core line reads 7.x for version 7. The version found is
// remembered outside this class and carries over to later tests, so a test whose result depends on
// the version has to call this first. A failed check returns from this helper only.
void tst_VantorForms::SetSiteVersion(int version)
{
    const QString site = m_dir.path() + QStringLiteral("/site%1").arg(++m_nFiles);
    QVERIFY(writeAll(site + QStringLiteral("/modules/system/system.info"),
                     QStringLiteral("name = System\ncore = %1.x\n").arg(version).toUtf8()));
    // Detection has a side effect besides its result: it sets the version that GetLastSiteVersion
    // gives, which the next line checks.
    QCOMPARE(DetectSiteVersion(site.toStdWString()), version);
    QCOMPARE(GetLastSiteVersion(), version);
}

// On success the caller owns the task of closing the document. On failure the result is null and
// the parser argument is left as it was.
CTesselDoc *tst_VantorForms::OpenParsed(const QString &text,
                                        boost::shared_ptr<CVantorFormsParser> &parser)
{
    CTesselDoc *document = m_pKit->Open(QStringLiteral("form%1.php").arg(++m_nFiles), text);
    if (!document)
        return nullptr;
    const TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(document);
    parser = boost::make_shared<CVantorFormsParser>(m_pKit->App());
    // The order matters: the parser is attached and added first, and the pass comes last, because
    // the document was opened before this parser joined it and the parser's elements come from a
    // pass.
    parser->AttachTo(parsed.get());
    parsed->AddComponent(parser);
    parsed->Parse(1);
    return document;
}

std::vector<SFormElement> tst_VantorForms::Parse(const QString &text)
{
    boost::shared_ptr<CVantorFormsParser> parser;
    CTesselDoc *document = OpenParsed(text, parser);
    if (!document)
        return {};
    // Taken into a vector of its own, so the elements outlive the parser and the closed document.
    std::vector<SFormElement> elements = parser->GetElements();
    m_pKit->Close(document);
    return elements;
}

QString tst_VantorForms::WriteForms(const QByteArray &xml)
{
    const QString path = m_dir.path() + QStringLiteral("/forms%1.xml").arg(++m_nFiles);
    writeAll(path, xml);
    return path;
}

void tst_VantorForms::sectionsPerVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QStringList>("types");
    // Types come sorted by character code, not in file order, so the capital T of Textarea puts it
    // before checkboxes. The type textfield is defined twice in the section but listed once.
    const QStringList types7{"Textarea", "checkboxes", "early", "select", "text", "textfield"};
    // Attributes, unlike types, keep the order of the file. The element named other adds nothing,
    // and neither does the second textfield form: its attribute would be "second", so the first
    // definition wins.
    const QStringList textfield7{"title", "size", "ajax"};
    QTest::newRow("7: file order") << 7 << "textfield" << textfield7 << types7;
    // The data has no section for 8 or 9; both versions get what version 7 gets.
    QTest::newRow("8: version 7's") << 8 << "textfield" << textfield7 << types7;
    QTest::newRow("9: version 7's") << 9 << "textfield" << textfield7 << types7;
    // A form that stands before any version element is counted to version 7, which is why "early"
    // is among its types but not among those of 5 or 6.
    QTest::newRow("7: before any version") << 7 << "early" << QStringList{"e"} << types7;
    // A form without props is still a known type: its attribute list is empty, yet "text" is
    // listed.
    QTest::newRow("7: no props") << 7 << "text" << QStringList{} << types7;
    // A prop without a name isn't dropped; it gives one attribute with an empty text.
    QTest::newRow("7: prop without a name") << 7 << "Textarea" << QStringList{""} << types7;
    // Type names are compared with case, so textarea doesn't find the form named Textarea and gets
    // no attributes.
    QTest::newRow("7: exact name") << 7 << "textarea" << QStringList{} << types7;
    // Version 6 has ahah where 7 has size and ajax, so a mix of the two sections would show here.
    QTest::newRow("6: its own section")
        << 6 << "textfield" << QStringList{"title", "ahah"} << QStringList{"select", "textfield"};
    // The type checkboxes exists only in the section of 7. Version 6 gives nothing for it instead
    // of falling back to 7.
    QTest::newRow("6: not 7's types")
        << 6 << "checkboxes" << QStringList{} << QStringList{"select", "textfield"};
    // The section of 5 stands ahead of the one of 6 in the file, and its textfield must not pick
    // up attributes of the later sections.
    QTest::newRow("5") << 5 << "textfield" << QStringList{"size"} << QStringList{"textfield"};
}

void tst_VantorForms::sectionsPerVersion()
{
    QFETCH(int, version);
    QFETCH(QString, type);
    QFETCH(QStringList, attributes);
    QFETCH(QStringList, types);
    // The creator's item calls take no version; they go by the last site version, so it is set
    // before they are made.
    SetSiteVersion(version);
    CVantorFormACItemsCreator creator(m_pKit->App(), nullptr, WriteForms(kForms).toStdWString());

    TE::SyntaxParser::ACItems items;
    creator.GetAttributeItems(items, type.toStdWString());
    QCOMPARE(TextsOf(items), attributes);
    // The kind and the group are checked on each item, since attributes and types can share a text
    // and are told apart by their kind.
    for (const auto &item : items) {
        QCOMPARE(QString::fromStdWString(item->GetType()), QStringLiteral("FormAttribute"));
        QCOMPARE(QString::fromStdWString(item->GetGroup()), QStringLiteral("Vantor"));
    }
    // With a type given, GetItems lists the same as GetAttributeItems. The list is emptied between
    // calls so that each comparison sees the items of one call.
    items.clear();
    creator.GetItems(items, type.toStdWString());
    QCOMPARE(TextsOf(items), attributes);

    items.clear();
    creator.GetTypeItems(items);
    QCOMPARE(TextsOf(items), types);
    for (const auto &item : items)
        QCOMPARE(QString::fromStdWString(item->GetType()), QStringLiteral("FormType"));
    // With an empty type, GetItems lists the types instead.
    items.clear();
    creator.GetItems(items, std::wstring());
    QCOMPARE(TextsOf(items), types);

    // The item "type" doesn't come from the form data: kForms has no prop of that name, yet the
    // item is there for every version tested. It is an attribute by kind, not a type.
    items.clear();
    creator.GetTypeAttributeItem(items);
    QCOMPARE(TextsOf(items), QStringList{"type"});
    QCOMPARE(QString::fromStdWString(items.front()->GetType()), QStringLiteral("FormAttribute"));
}

void tst_VantorForms::malformedFileWarnsOnceAndKeepsWhatWasRead()
{
    SetSiteVersion(7);
    QStringList boxes;
    // Stands in for the user: the callback records title and text and answers Ok, so no dialog
    // blocks the run.
    TE::Base::SetMessageBoxAnswerer([&boxes](const QString &title, const QString &text, int) {
        boxes << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
    // The first form is complete. The second breaks off at an attribute without a quoted value,
    // which is no well-formed XML. The warning has to come while the creator is constructed, as
    // the callback is in place only that long.
    CVantorFormACItemsCreator creator(
        m_pKit->App(),
        nullptr,
        WriteForms("<forms><vantor7><form name=\"select\"><prop name=\"options\"/></form>"
                   "<form name=\"textfield\"><prop name=\"title\"/><prop name=</form>")
            .toStdWString());
    // Taken out before the checks, because a failing QCOMPARE leaves the function at once and the
    // callback would then still refer to the destroyed list.
    TE::Base::SetMessageBoxAnswerer({});
    QCOMPARE(boxes.size(), 1);
    // Only the start of the message is compared; what follows is the XML reader's own wording.
    QVERIFY2(boxes.front().startsWith(QLatin1String("Warning|Xml exception: ")),
             qPrintable(boxes.front()));
    // The form cut by the fault never ended.
    TE::SyntaxParser::ACItems items;
    // Forms count once their end is reached, so select stays, while textfield is missing although
    // its title prop was read.
    creator.GetTypeItems(items);
    QCOMPARE(TextsOf(items), QStringList{"select"});
}

// A missing file is no error: there is no box, every section is empty, and only the item "type",
// which needs no data, remains.
void tst_VantorForms::missingFileStillOffersType()
{
    SetSiteVersion(7);
    int boxes = 0;
    TE::Base::SetMessageBoxAnswerer([&boxes](const QString &, const QString &, int) {
        ++boxes;
        return int(QMessageBox::Ok);
    });
    CVantorFormACItemsCreator creator(
        m_pKit->App(), nullptr, (m_dir.path() + QStringLiteral("/none.xml")).toStdWString());
    TE::Base::SetMessageBoxAnswerer({});
    QCOMPARE(boxes, 0);
    // GetSection has to answer for a version without data too, with an empty section.
    for (int version : {5, 6, 7})
        QVERIFY(creator.GetSection(version).empty());
    TE::SyntaxParser::ACItems items;
    creator.GetTypeItems(items);
    creator.GetAttributeItems(items, L"textfield");
    QVERIFY(items.empty());
    creator.GetTypeAttributeItem(items);
    QCOMPARE(TextsOf(items), QStringList{"type"});
}

void tst_VantorForms::shippedFileHasTheCommonTypes()
{
    // The path depends on the environment variable TESSEL_BIN_DIR. When it isn't set, the path
    // starts at /Plugins and the next check prints it on failure.
    const QString path = qEnvironmentVariable("TESSEL_BIN_DIR")
                         + QStringLiteral("/Plugins/VantorData/vantor_form_ac.xml");
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    CVantorFormACItemsCreator creator(m_pKit->App(), nullptr, path.toStdWString());
    // GetSection is given the version directly, so no site version has to be set here.
    for (int version : {5, 6, 7}) {
        const FormTypes &section = creator.GetSection(version);
        for (const wchar_t *type : {L"textfield", L"select", L"checkboxes"}) {
            const auto found = section.find(type);
            QVERIFY(found != section.end());
            // Guards the call of front() below, which is undefined on an empty list.
            QVERIFY(!found->second.empty());
            QCOMPARE(QString::fromStdWString(found->second.front()), QStringLiteral("title"));
        }
    }
}

void tst_VantorForms::textfieldElement()
{
    const QString text
        = QStringLiteral("<?php\n$form['n'] = array('#type' => 'textfield', '#title' => 'N');\n");
    const std::vector<SFormElement> elements = Parse(text);
    QCOMPARE(int(elements.size()), 1);
    const SFormElement &element = elements.front();
    QCOMPARE(QString::fromStdWString(element.type), QStringLiteral("textfield"));
    QCOMPARE(Point(element.start), Point(PointAfter(text, QStringLiteral("array("))));
    QCOMPARE(Point(element.end), Point(PointOf(text, QStringLiteral(");"))));
    QCOMPARE(Point(element.typeArrowEnd), Point(PointAfter(text, QStringLiteral("'#type' =>"))));
    // The type ends at its comma.
    QCOMPARE(Point(element.typeEnd), Point(PointOf(text, QStringLiteral(", '#title'"))));
    // The '#type' entry isn't among the keys; it has fields of its own. The one key runs from
    // after the comma, column 42, to the arrow at 52, so the blanks around '#title' belong to it.
    QCOMPARE(int(element.keys.size()), 1);
    QCOMPARE(Range(element.keys.front()),
             Range(STextRange(PointAfter(text, QStringLiteral("'textfield',")),
                              PointOf(text, QStringLiteral("=> 'N'")))));
}

void tst_VantorForms::elements_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("type");
    // The keys' texts (from the document, the range's start to its end).
    QTest::addColumn<QStringList>("keys");
    // The element must end where this text first occurs in the document. Empty in rows that expect
    // no element.
    QTest::addColumn<QString>("endBefore");

    // The whole variable name has to match: $forms isn't $form.
    QTest::newRow("another variable")
        << "$forms['n'] = array('#type' => 'textfield');" << 0 << "" << QStringList{} << "";
    // An element without '#type' is stored all the same, with an empty type. Its first key starts
    // right at the bracket, so there is no leading blank.
    QTest::newRow("no type") << "$form['n'] = array('#title' => 'N');" << 1 << ""
                             << QStringList{"'#title' "} << ");";
    // Without a comma in between, the second arrow starts the type value anew: the type is b, not
    // a, and no key is stored for it.
    QTest::newRow("second arrow after the type")
        << "$form['n'] = array('#type' => 'a' => 'b');" << 1 << "b" << QStringList{} << ");";
    // A key runs from a comma to the next arrow, at any depth. So 'b', after the inner comma, is
    // stored as a key, while 'a', right after the inner bracket, is not. The inner closing bracket
    // doesn't end the element, and '#title' still follows.
    QTest::newRow("nested options")
        << "$form['s'] = array('#type' => 'select', '#options' => array('a' => 'A', 'b' => 'B'), "
           "'#title' => 'S');"
        << 1 << "select" << QStringList{" '#options' ", " 'b' ", " '#title' "} << ");";
    // The closing square brackets inside must not end the element; '#y' after them is still its
    // key. The inner 'class' follows a bracket, not a comma, and is no key.
    QTest::newRow("square brackets count")
        << "$form['n'] = array('#attributes' => ['class' => ['x']], '#y' => 'z');" << 1 << ""
        << QStringList{"'#attributes' ", " '#y' "} << ");";
    QTest::newRow("braces count")
        << "$form['n'] = array('#x' => match($a) { 1 => 2 }, '#y' => 'z');" << 1 << ""
        << QStringList{"'#x' ", " '#y' "} << ");";
    // A semicolon ends the element even inside a nested function body. The end is at the one after
    // "return 1", so '#y' is never reached.
    QTest::newRow("a semicolon closes early")
        << "$form['n'] = array('#x' => function() { return 1; }, '#y' => 'z');" << 1 << ""
        << QStringList{"'#x' "} << "; }";
    // Elements begin only at the keyword array with its bracket, not at a square bracket.
    QTest::newRow("short array syntax")
        << "$form['n'] = ['#type' => 'textfield'];" << 0 << "" << QStringList{} << "";
    // The keyword is matched with case, unlike the variable in the rows below.
    QTest::newRow("Array is no keyword here")
        << "$form['n'] = Array('#type' => 'textfield');" << 0 << "" << QStringList{} << "";
    // The variable's name is matched without regard to case.
    QTest::newRow("Form is the variable") << "$Form['n'] = array('#type' => 'textfield');" << 1
                                          << "textfield" << QStringList{} << ");";
    QTest::newRow("FORM too") << "$FORM['n'] = array('#type' => 'checkboxes', '#options' => $o);"
                              << 1 << "checkboxes" << QStringList{" '#options' "} << ");";
    // A key is open from the bracket on and is closed at the element's end even without an arrow,
    // here as an empty range.
    QTest::newRow("empty array") << "$form['n'] = array();" << 1 << "" << QStringList{""} << ");";
    // The comma opens one more key, which the closing bracket ends: a range holding just the blank
    // between them.
    QTest::newRow("comma before the bracket") << "$form['n'] = array('#title' => 'N', );" << 1 << ""
                                              << QStringList{"'#title' ", " "} << ");";
    // The order of the entries doesn't matter: the type is found after other keys as well.
    QTest::newRow("type last") << "$form['n'] = array('#title' => 'N', '#type' => 'radios');" << 1
                               << "radios" << QStringList{"'#title' "} << ");";
    // The semicolon ends the wait for an array after $form, so the array of $b isn't taken for it.
    QTest::newRow("another statement between")
        << "$form['n'] = t('x'); $b = array('#type' => 'textfield');" << 0 << "" << QStringList{}
        << "";
    // The columns describe the first element; the test checks the type of the second one itself.
    QTest::newRow("two elements")
        << "$form['a'] = array('#type' => 'select');\n$form['b'] = array('#type' => 'textarea');"
        << 2 << "select" << QStringList{} << ");";
}

void tst_VantorForms::elements()
{
    QFETCH(QString, code);
    QFETCH(int, count);
    QFETCH(QString, type);
    QFETCH(QStringList, keys);
    QFETCH(QString, endBefore);
    const QString text = QStringLiteral("<?php\n") + code + QStringLiteral("\n");
    boost::shared_ptr<CVantorFormsParser> parser;
    CTesselDoc *document = OpenParsed(text, parser);
    QVERIFY(document);
    const std::vector<SFormElement> elements = parser->GetElements();
    QCOMPARE(int(elements.size()), count);
    if (count) {
        const SFormElement &element = elements.front();
        QCOMPARE(QString::fromStdWString(element.type), type);
        QCOMPARE(Point(element.start), Point(PointAfter(text, QStringLiteral("array("))));
        QCOMPARE(Point(element.end), Point(PointOf(text, endBefore)));
        // Without a type the arrow position keeps its default of (0, 0).
        if (type.isEmpty())
            QCOMPARE(Point(element.typeArrowEnd), Point(CTextPoint(0, 0)));
        // The ranges are read back from the document, so wrong positions show up as wrong text,
        // blanks included.
        QStringList texts;
        std::wstring key;
        for (const STextRange &range : element.keys) {
            m_pKit->Parsed(document)->GetText(range.Start(), range.End(), key);
            texts << QString::fromStdWString(key);
        }
        QCOMPARE(texts, keys);
        // The element holds its own bounds; outside them there is none.
        for (const CTextPoint &at : {element.start, element.end}) {
            // Both bounds count as inside: a caret right after the opening bracket or right before
            // the closing one still finds the element.
            QCOMPARE(Point(parser->FindFormAt(at).start), Point(element.start));
        }
        // One position further left nothing is found. The answer is then an empty element with its
        // end at (0, 0), so callers have to look at its contents.
        const SFormElement none = parser->FindFormAt(Before(element.start));
        QCOMPARE(Point(none.end), Point(CTextPoint(0, 0)));
        QVERIFY(none.type.empty() && none.keys.empty());
    }
    if (count == 2)
        QCOMPARE(QString::fromStdWString(elements[1].type), QStringLiteral("textarea"));
    m_pKit->Close(document);
}

void tst_VantorForms::boundsAreInside()
{
    // The first of two elements that hold the position is the one found.
    const QString text
        = QStringLiteral("<?php\n$form['a'] = array('#type' => 'fieldset', '#title' => 'A');\n"
                         "$form['b'] = array('#type' => 'textfield');\n");
    boost::shared_ptr<CVantorFormsParser> parser;
    CTesselDoc *document = OpenParsed(text, parser);
    QVERIFY(document);
    QCOMPARE(int(parser->GetElements().size()), 2);
    // A position picks the element around it: the first key gives fieldset, the value in the next
    // line textfield.
    QCOMPARE(
        QString::fromStdWString(parser->FindFormAt(PointOf(text, QStringLiteral("'#title'"))).type),
        QStringLiteral("fieldset"));
    QCOMPARE(QString::fromStdWString(
                 parser->FindFormAt(PointOf(text, QStringLiteral("'textfield'"))).type),
             QStringLiteral("textfield"));
    QCOMPARE(QString::fromStdWString(parser->GetName()), QStringLiteral("CVantorFormsParser"));
    QCOMPARE(QString::fromStdWString(parser->GetComponentName()),
             QStringLiteral("CVantorFormsParser"));
    m_pKit->Close(document);
}

void tst_VantorForms::shiftsLikeAFreshPass_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("offset");
    // Inserted at the marker, or with an empty text one character deleted there.
    QTest::addColumn<QString>("typed");
    // Columns of the first element grow by one; the second, in the next line, stays put.
    QTest::newRow("before both, same line") << "$form['a']" << 0 << "x";
    // The edit falls between a key's start and its end, so only the end moves.
    QTest::newRow("in a key") << "'#title'" << 3 << "x";
    // The blank right after the comma is part of the key, so the range gets shorter while its
    // start stays.
    QTest::newRow("a blank in a key deleted") << " '#size'" << 0 << "";
    // The marker starts with the line break, so the blank goes to the end of the first line,
    // behind the first element, and no stored position may move.
    QTest::newRow("between the elements") << "\n$form['b']" << 0 << " ";
    // Only line numbers change, by two, for both elements.
    QTest::newRow("two lines above") << "$form['a']" << 0 << "\n\n";
    // The key now starts in one line and ends in the next. What followed in the old line gets new
    // columns as well as a new line, whereas the second element only moves down.
    QTest::newRow("a line break in the first") << "'#size'" << 0 << "\n";
    // The second statement joins the first line: its columns grow by that line's length. The 'y'
    // entry, one line further down, only moves up a line.
    QTest::newRow("a line end deleted between") << "\n$form['b']" << 0 << "";
}

void tst_VantorForms::shiftsLikeAFreshPass()
{
    QFETCH(QString, marker);
    QFETCH(int, offset);
    QFETCH(QString, typed);
    const QString text = QStringLiteral(
        "<?php\n$form['a'] = array('#type' => 'select', '#title' => 'N', '#size' => 5);\n"
        "$form['b'] = array('#type' => 'textfield', '#options' => array('x' => 1,\n 'y' => 2));\n");
    boost::shared_ptr<CVantorFormsParser> parser;
    CTesselDoc *document = OpenParsed(text, parser);
    QVERIFY(document);
    QCOMPARE(int(parser->GetElements().size()), 2);
    // The same place twice, as a position for the document and as an index for the string, so that
    // both get the same edit.
    const CTextPoint at = PointOf(text, marker, offset);
    const int index = text.indexOf(marker) + offset;
    QString edited = text;
    if (typed.isEmpty()) {
        const CTextPoint next = PointOf(text, marker, offset + 1);
        m_pKit->Replace(document, at, next, QString());
        edited.remove(index, 1);
    } else {
        m_pKit->Replace(document, at, at, typed);
        edited.insert(index, typed);
    }
    m_pKit->RunPendingPass(document);
    // Checked first: if document and string differed, comparing the elements would mean nothing.
    QCOMPARE(m_pKit->Text(document), edited);
    // The expected value comes from a new document with a new parser, so the elements kept through
    // the edit must equal in every field those of a first pass over the edited text.
    QCOMPARE(Described(parser->GetElements()), Described(Parse(edited)));
    m_pKit->Close(document);
}

void tst_VantorForms::badInputStoresNothingOutside_data()
{
    QTest::addColumn<QString>("code");
    // -1: any number.
    QTest::addColumn<int>("count");
    // An element is stored only once it is closed, so text that breaks off inside the array gives
    // none.
    QTest::newRow("unclosed array")
        << "$form['n'] = array('#type' => 'textfield', '#title' => " << 0;
    // Closing brackets with no opening ones, before and after, must not keep the complete element
    // between them from being found.
    QTest::newRow("stray closers") << ")]}$form['n'] = array('#type' => 'x'))]};" << 1;
    QTest::newRow("cut in an entry") << "$form['n'] = array('#type" << 0;
    QTest::newRow("unclosed string") << "$form['n'] = array('#type' => 'textfield" << 0;
    // How many elements come out is left open; only their positions are checked.
    QTest::newRow("binary") << QString::fromLatin1("$form['n'] = array(\x01\x02\xff'#type' => "
                                                   "\x7f'x');\x00\x00")
                            << -1;
    // None of the 5000 brackets is closed, so the nesting is never left and nothing is stored.
    QTest::newRow("deep nesting") << "$form['n'] = array(" + QString(5000, QLatin1Char('(')) << 0;
    // The word array without a bracket starts no element, neither before a semicolon nor at the
    // end of the text.
    QTest::newRow("array without bracket") << "$form['n'] = array; $form['m'] = array" << 0;
}

void tst_VantorForms::badInputStoresNothingOutside()
{
    QFETCH(QString, code);
    QFETCH(int, count);
    const QString text = QStringLiteral("<?php\n") + code;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The line is tested before it is used as an index. A column equal to the line's length is
    // allowed, as it is the position after the last character.
    const auto inside = [&lines](const CTextPoint &p) {
        return p.y >= 0 && p.y < lines.size() && p.x >= 0 && p.x <= lines[p.y].size();
    };
    const std::vector<SFormElement> elements = Parse(text);
    if (count >= 0)
        QCOMPARE(int(elements.size()), count);
    for (const SFormElement &element : elements) {
        // The (0, 0) of an element without a type passes too, since it lies inside any text.
        for (const CTextPoint &p :
             {element.start, element.end, element.typeArrowEnd, element.typeEnd})
            QVERIFY2(inside(p), qPrintable(Point(p)));
        for (const STextRange &key : element.keys)
            QVERIFY2(inside(key.Start()) && inside(key.End()), qPrintable(Range(key)));
    }
}

void tst_VantorForms::offeredWhere_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("offset");
    // Expected from FillItems, which says whether anything is to be offered at the position.
    QTest::addColumn<bool>("offered");
    // Expected from GetItems, which answers independently of FillItems: rows with offered false
    // still have items here.
    QTest::addColumn<QStringList>("items");
    const QStringList textfield7{"title", "size", "ajax"};
    const QStringList types7{"Textarea", "checkboxes", "early", "select", "text", "textfield"};
    QTest::newRow("7: on a key") << 7 << "'#title'" << 2 << true << textfield7;
    QTest::newRow("8: on a key") << 8 << "'#title'" << 2 << true << textfield7;
    QTest::newRow("9: on a key") << 9 << "'#title'" << 2 << true << textfield7;
    QTest::newRow("6: on a key") << 6 << "'#title'" << 2 << true << QStringList{"title", "ahah"};
    // A key's range includes its bounds: the blank after the comma and, in the next row, the place
    // right before the arrow both offer attributes.
    QTest::newRow("7: at the key's start") << 7 << " '#title'" << 0 << true << textfield7;
    QTest::newRow("7: at the arrow") << 7 << "=> 'N'" << 0 << true << textfield7;
    QTest::newRow("7: in the type value") << 7 << "'textfield'" << 3 << true << types7;
    // The type value begins directly after its arrow, so the blank before the quote already lists
    // types instead of attributes.
    QTest::newRow("7: right after the type's arrow") << 7 << " 'textfield'" << 0 << true << types7;
    QTest::newRow("6: in the type value")
        << 6 << "'textfield'" << 3 << true << QStringList{"select", "textfield"};
    // Inside the value of another key nothing is offered, although GetItems would still list the
    // attributes of textfield.
    QTest::newRow("7: in a value") << 7 << "'N'" << 1 << false << textfield7;
    // As long as an element has no type, its only suggestion is "type".
    QTest::newRow("7: no type") << 7 << "'#size'" << 2 << true << QStringList{"type"};
    QTest::newRow("7: outside every element") << 7 << "$other" << 2 << false << QStringList{"type"};
    // The position is a key, so FillItems says yes, but the data knows no type named unknown and
    // the list stays empty.
    QTest::newRow("7: type without attributes") << 7 << "'#x'" << 2 << true << QStringList{};
}

void tst_VantorForms::offeredWhere()
{
    QFETCH(int, version);
    QFETCH(QString, marker);
    QFETCH(int, offset);
    QFETCH(bool, offered);
    QFETCH(QStringList, items);
    SetSiteVersion(version);
    const QString text
        = QStringLiteral("<?php\n$form['n'] = array('#type' => 'textfield', '#title' => 'N');\n"
                         "$form['m'] = array('#size' => 5);\n$other = 1;\n"
                         "$form['u'] = array('#type' => 'unknown', '#x' => 1);\n");
    boost::shared_ptr<CVantorFormsParser> parser;
    CTesselDoc *document = OpenParsed(text, parser);
    QVERIFY(document);
    CVantorFormACItemsCreator creator(m_pKit->App(), nullptr, WriteForms(kForms).toStdWString());
    // The parser tells the handler which element is at a position, the creator supplies the texts.
    // The creator goes in as a plain pointer and has to outlive the handler.
    CVantorFormAC handler(m_pKit->App(), parser, &creator);
    const CTextPoint at = PointOf(text, marker, offset);
    QCOMPARE(handler.FillItems(at.x, at.y), offered);
    TE::SyntaxParser::ACItems found;
    handler.GetItems(found, at.x, at.y);
    QCOMPARE(TextsOf(found), items);
    // Another chosen item changes nothing.
    found.clear();
    // A chosen attribute other than "type" leaves the list as GetItems gives it.
    handler.GetItemsFor(
        found,
        at.x,
        at.y,
        boost::make_shared<CVantorFormAttributeACItem>(m_pKit->App(), L"title", QIcon()));
    QCOMPARE(TextsOf(found), items);

    // Through the document's completion manager, as the editor asks.
    auto *completion = dynamic_cast<TE::SyntaxParser::IACManager *>(
        m_pKit->Parsed(document)->GetComponent(L"IACManager").get());
    QVERIFY(completion);
    completion->AddHandler(boost::make_shared<CVantorFormAC>(m_pKit->App(), parser, &creator));
    const QStringList listed = m_pKit->CompletionTexts(document, at);
    // Tested by containment, because the document's completion may list items of other handlers as
    // well.
    for (const QString &item : offered ? items : QStringList{})
        QVERIFY2(listed.contains(item), qPrintable(listed.join(QLatin1Char(' '))));
    if (!offered)
        QVERIFY2(!listed.contains(QStringLiteral("title")),
                 qPrintable(listed.join(QLatin1Char(' '))));
    // The handler points to the local creator, so it has to leave the document's manager before
    // this function returns.
    completion->RemoveHandler(L"CVantorFormAC");
    m_pKit->Close(document);
}

void tst_VantorForms::typeChosenListsTheTypes()
{
    SetSiteVersion(7);
    const QString text = QStringLiteral("<?php\n$form['m'] = array('#size' => 5);\n");
    boost::shared_ptr<CVantorFormsParser> parser;
    CTesselDoc *document = OpenParsed(text, parser);
    QVERIFY(document);
    CVantorFormACItemsCreator creator(m_pKit->App(), nullptr, WriteForms(kForms).toStdWString());
    CVantorFormAC handler(m_pKit->App(), parser, &creator);
    const CTextPoint at = PointOf(text, QStringLiteral("'#size'"), 1);
    TE::SyntaxParser::ACItems offered;
    handler.GetItems(offered, at.x, at.y);
    QCOMPARE(TextsOf(offered), QStringList{"type"});
    QVERIFY(handler.IsMyItem(offered.front()));
    TE::SyntaxParser::ACItems after;
    // Choosing the attribute "type" switches to the list of types, the values that can follow it.
    handler.GetItemsFor(after, at.x, at.y, offered.front());
    QCOMPARE(TextsOf(after),
             (QStringList{"Textarea", "checkboxes", "early", "select", "text", "textfield"}));
    // A type item named "type" is no attribute.
    after.clear();
    // The kind of the chosen item decides, not its text. This one is a type, so the usual list for
    // an element without a type comes back.
    handler.GetItemsFor(after,
                        at.x,
                        at.y,
                        boost::make_shared<CVantorFormTypeACItem>(m_pKit->App(), L"type", QIcon()));
    QCOMPARE(TextsOf(after), QStringList{"type"});
    m_pKit->Close(document);
}

void tst_VantorForms::attributeWrittenInTheView()
{
    SetSiteVersion(7);
    // 43 characters long, ending in the blank after the comma, which is where the typing starts.
    // The closing bracket is in the line below, so typing here can't move it.
    const QString line = QStringLiteral("$form['n'] = array('#type' => 'textfield', ");
    const QString text = QStringLiteral("<?php\n") + line + QStringLiteral("\n);\n");
    boost::shared_ptr<CVantorFormsParser> parser;
    CTesselDoc *document = OpenParsed(text, parser);
    QVERIFY(document);
    m_pKit->Activate(document);
    CVantorFormACItemsCreator creator(m_pKit->App(), nullptr, WriteForms(kForms).toStdWString());
    auto *completion = dynamic_cast<TE::SyntaxParser::IACManager *>(
        m_pKit->Parsed(document)->GetComponent(L"IACManager").get());
    QVERIFY(completion);
    completion->AddHandler(boost::make_shared<CVantorFormAC>(m_pKit->App(), parser, &creator));
    // Typed key by key with a pass after each: the open quote leaves the element as it
    // was, its positions moved.
    const SFormElement before = parser->FindFormAt(CTextPoint(line.size(), 1));
    QCOMPARE(QString::fromStdWString(before.type), QStringLiteral("textfield"));
    int column = line.size();
    // Four characters go in at columns 43 to 46, and the column ends at 47, behind the i.
    for (const QChar c : QStringLiteral("'#ti")) {
        m_pKit->Type(document, CTextPoint(column++, 1), QString(c));
        m_pKit->RunPendingPass(document);
    }
    const CTextPoint at(column, 1);
    QCOMPARE(Point(parser->FindFormAt(at).start), Point(before.start));
    QCOMPARE(Point(parser->FindFormAt(at).end), Point(before.end));
    const QStringList listed = m_pKit->CompletionTexts(document, at);
    QVERIFY2(listed.contains(QStringLiteral("title")), qPrintable(listed.join(QLatin1Char(' '))));
    // Choosing the item replaces the typed start, quote and # included, with the whole quoted key
    // and its arrow.
    QVERIFY(m_pKit->ChooseItem(document, at, QStringLiteral("title")));
    QCOMPARE(
        m_pKit->Text(document),
        QStringLiteral("<?php\n$form['n'] = array('#type' => 'textfield', '#title' => \n);\n"));
    m_pKit->RunPendingPass(document);
    // Found again after the edit's whole pass; the caret, after the arrow, is in the
    // value, where nothing is offered.
    const CTextPoint caret = m_pKit->View(document)->GetPositioning()->GetCaret()->GetDocCaret();
    // The 12 is the 8 characters of '#title' with its quotes plus 4 for the arrow and its blanks,
    // so the caret stands at column 55.
    QCOMPARE(Point(caret), Point(CTextPoint(line.size() + 12, 1)));
    QCOMPARE(QString::fromStdWString(parser->FindFormAt(caret).type), QStringLiteral("textfield"));
    QVERIFY(!m_pKit->CompletionTexts(document, caret).contains(QStringLiteral("size")));
    // After its value and a comma, the next key is offered again.
    m_pKit->Type(document, caret, QStringLiteral("'N', "));
    m_pKit->RunPendingPass(document);
    // The typed text is 5 characters long, so the new key begins at column 60.
    const CTextPoint next(caret.x + 5, 1);
    QVERIFY(m_pKit->CompletionTexts(document, next).contains(QStringLiteral("size")));
    // Removed for the same reason as in offeredWhere: the creator ends with this function.
    completion->RemoveHandler(L"CVantorFormAC");
    m_pKit->Close(document);
}

void tst_VantorForms::triggersAndOwnItems()
{
    // No site version is set, as nothing below depends on it.
    CVantorFormACItemsCreator creator(m_pKit->App(), nullptr, WriteForms(kForms).toStdWString());
    // The parser is neither attached nor run, so it has no elements.
    CVantorFormAC handler(
        m_pKit->App(), boost::make_shared<CVantorFormsParser>(m_pKit->App()), &creator);
    QCOMPARE(QString::fromStdWString(handler.GetName()), QStringLiteral("CVantorFormAC"));
    // An opening bracket or a blank is where a key can begin. The comma itself is no trigger; the
    // blank typed after it is.
    QVERIFY(handler.IsTriggerChar(L"("));
    QVERIFY(handler.IsTriggerChar(L" "));
    QVERIFY(!handler.IsTriggerChar(L","));
    QVERIFY(!handler.IsTriggerChar(L">"));
    QVERIFY(handler.IsMyItem(boost::make_shared<CVantorFiledACItem>(m_pKit->App(), L"x", QIcon())));
    // A null item is answered with no, so callers may pass one.
    QVERIFY(!handler.IsMyItem(TE::SyntaxParser::ACItemPtr()));
    // No element stored: nothing offered.
    QVERIFY(!handler.FillItems(0, 0));
    QVERIFY(!handler.FillItems(5, 3));
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
TESSEL_PLUGIN_KIT_MAIN(tst_VantorForms)
#include "tst_vantorforms.moc"
