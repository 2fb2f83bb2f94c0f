/*
 * Checks CXmlQueryFile by opening small documents, asking for single values, lists or cut-out
 * elements, and comparing what comes back. Documents reach the object either as files written into
 * one shared temporary folder or as text passed straight to Open, and several tests run both ways
 * to show that the answers agree. Functions ending in _data fill tables, and the function of the
 * same name then runs once per row. The check for libraries loaded on demand has to come before
 * the other queries, since they would load the engine into the same process. Several tests
 * pre-fill the result vector to show that GetValues appends instead of replacing.
 */
#include "Lib/XML/XMLParser.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using namespace TE::XML;

namespace {

using Strings = std::vector<std::wstring>;

std::wstring W(const QString &text)
{
    // On Linux wchar_t holds a whole code point, so U+1F600 is one element here although QString
    // stores it as two surrogates.
    return text.toStdWString();
}

// A QStringList lets QCOMPARE name the first differing entry when a test fails.
QStringList Q(const Strings &values)
{
    QStringList list;
    for (const std::wstring &value : values)
        list << QString::fromStdWString(value);
    return list;
}

// The bytes c3 a7 are the UTF-8 form of the c with cedilla. The literal is split right after them
// because a hex escape takes in each hex digit that follows, and the next letter, a, is one.
const char kLangs[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<LanguageSupport>\n"
                      "  <lang name=\"English\" file=\"en.xml\"/>\n"
                      "  <lang name=\"Deutsch\" file=\"de.xml\"/>\n"
                      "  <lang name=\"Fran\xc3\xa7" "ais\" file=\"fr.xml\"/>\n"
                      "</LanguageSupport>\n";

// Three reg elements in the shapes the element tests need: one with text, one with a nested
// element and one that is empty.
const char kRegs[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<data>\n"
                     "  <reg path=\"a/b\">first</reg>\n"
                     "  <reg path=\"c\"><sub key=\"k\">inner</sub></reg>\n"
                     "  <reg path=\"d\"/>\n"
                     "</data>\n";

} // namespace

// Qt Test runs the private slots in the order they are declared, so moving a declaration changes
// the order of the tests.
class tst_xml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // First: no query has run in this process yet.
    void queryLibraryLoadedOnFirstQuery();
    void singleValue_data();
    void singleValue();
    void lineFeedTrimming_data();
    void lineFeedTrimming();
    void evaluateAsXml();
    void valueLists_data();
    void valueLists();
    void attributePathsAsTheQueryEngine_data();
    void attributePathsAsTheQueryEngine();
    void outermostElements();
    void nodeTextReopened();
    void outputOutsideElements();
    void reopenReplacesFocus_data();
    void reopenReplacesFocus();
    void emptyOpenKeepsFocus();
    void unopenableFile_data();
    void unopenableFile();
    void failuresGiveEmptyResults_data();
    void failuresGiveEmptyResults();

private:
    QString writeFile(const QString &name, const QByteArray &content);

    // Removed with its contents when the test object is destroyed, so paths inside it stay usable
    // for the whole run.
    QTemporaryDir m_dir;
};

void tst_xml::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without a folder.
    QVERIFY(m_dir.isValid());
}

namespace {

// Whether a library whose file name holds the text is mapped into this process.
bool Mapped(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // Linux lists mapped libraries here with their paths, so part of a file name is enough to find
    // one. A list that cannot be opened counts as not mapped.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace

// Works in three stages: nothing loaded at the start, no Qt query library after a plain attribute
// list, and both libraries loaded after a query with a predicate.
void tst_xml::queryLibraryLoadedOnFirstQuery()
{
    QVERIFY(!Mapped("libTeXmlQuery.so"));
    QVERIFY(!Mapped("libQt5XmlPatterns"));
    const QString path = writeFile(QStringLiteral("first.xml"), kLangs);
    CXmlQueryFile file;
    file.Open(W(path), true);
    // A list of attributes is read without the query engine.
    Strings names;
    file.GetValues(names, L"/LanguageSupport/lang/@file", true);
    QCOMPARE(Q(names), (QStringList{"en.xml", "de.xml", "fr.xml"}));
    QVERIFY(!Mapped("libQt5XmlPatterns"));
    // The position in lang[2] goes beyond a plain path of element names, so this call brings in
    // the engine. It selects the second lang element, Deutsch.
    QCOMPARE(QString::fromStdWString(file.GetValue(L"/LanguageSupport/lang[2]/@name")),
             QStringLiteral("Deutsch"));
    QVERIFY(Mapped("libTeXmlQuery.so"));
    QVERIFY(Mapped("libQt5XmlPatterns"));
}

// Returns the full path for Open, or an empty string if the file cannot be created. Truncating
// lets the rows of a table reuse one name without a longer earlier document leaving its tail
// behind.
QString tst_xml::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The write may still sit in the buffer here. QFile flushes and closes when it goes out of
    // scope on return, so the caller finds the full content on disk.
    file.write(content);
    return path;
}

void tst_xml::singleValue_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");

    QTest::newRow("attribute") << QByteArray(kLangs) << "/LanguageSupport/lang[2]/@file"
                               << "de.xml";
    QTest::newRow("element text") << QByteArray("<r><v>hello world</v></r>") << "/r/v"
                                  << "hello world";
    // The text of an element joins that of its descendants in document order: a, then b from the
    // nested element, then c.
    QTest::newRow("text of nested elements")
        << QByteArray("<r><v>a<b>b</b>c</v></r>") << "/r/v" << "abc";
    // A path that matches nothing gives an empty string, the same result as a failed query.
    QTest::newRow("nothing selected") << QByteArray(kLangs) << "/LanguageSupport/none/@name"
                                      << "";
    // Covers two-byte UTF-8 sequences and a four-byte one, which needs a surrogate pair in
    // QString.
    QTest::newRow("non-ascii attribute")
        << QByteArray("<r v=\"Gr\xc3\xb6\xc3\x9f" "e \xf0\x9f\x98\x80\"/>") << "/r/@v"
        << QString::fromUtf8("Gr\u00f6\u00dfe \U0001F600");
    QTest::newRow("non-ascii text")
        << QByteArray("<r>Gr\xc3\xb6\xc3\x9f" "e \xf0\x9f\x98\x80</r>") << "/r"
        << QString::fromUtf8("Gr\u00f6\u00dfe \U0001F600");
    // The three leading bytes mark the encoding and must neither spoil the parse nor show up in
    // the value.
    QTest::newRow("file with byte order mark")
        << QByteArray("\xef\xbb\xbf<r v=\"x\"/>") << "/r/@v" << "x";
    // The value comes back serialised: markup characters stay escaped for the caller.
    QTest::newRow("markup characters") << QByteArray("<r v=\"a &amp; &lt;b&gt;\"/>") << "/r/@v"
                                       << "a &amp; &lt;b&gt;";
}

void tst_xml::singleValue()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, query);
    QFETCH(QString, expected);

    const QString path = writeFile(QStringLiteral("single.xml"), xml);
    CXmlQueryFile fromFile;
    fromFile.Open(W(path), true);
    QCOMPARE(QString::fromStdWString(fromFile.GetValue(W(query))), expected);

    // A second object is used so that the text form cannot answer from the document the file form
    // has loaded.
    CXmlQueryFile fromText;
    fromText.Open(W(QString::fromUtf8(xml)), false);
    QCOMPARE(QString::fromStdWString(fromText.GetValue(W(query))), expected);
}

// The rule behind the rows: at most one line feed goes from each end, and nothing else is trimmed.
void tst_xml::lineFeedTrimming_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one at each end") << "\nabc\n" << "abc";
    QTest::newRow("two at each end keep one") << "\n\nabc\n\n" << "\nabc\n";
    QTest::newRow("leading only") << "\nabc" << "abc";
    QTest::newRow("trailing only") << "abc\n" << "abc";
    QTest::newRow("spaces kept") << "  abc  " << "  abc  ";
    // The outer spaces shield the line feeds, because only the very first and very last characters
    // count.
    QTest::newRow("spaces outside the line feeds") << " \nabc\n " << " \nabc\n ";
    QTest::newRow("spaces inside the line feeds") << "\n abc \n" << " abc ";
    QTest::newRow("inner line feed") << "a\nb" << "a\nb";
    // One line feed is both first and last, and must be removed once without reaching past the
    // emptied string.
    QTest::newRow("single line feed") << "\n" << "";
    QTest::newRow("two line feeds") << "\n\n" << "";
    // One goes from the front and one from the back, which leaves the middle one.
    QTest::newRow("three line feeds") << "\n\n\n" << "\n";
    // XML reads CR LF as LF, so files with Windows line ends trim alike.
    QTest::newRow("cr lf") << "\r\nabc\r\n" << "abc";
}

void tst_xml::lineFeedTrimming()
{
    QFETCH(QString, content);
    QFETCH(QString, expected);

    // CDATA carries the content as plain characters, yet an XML parser still normalises line ends
    // inside it, which the CR LF row depends on.
    const QString xml = QStringLiteral("<r><v><![CDATA[") + content + QStringLiteral("]]></v></r>");
    const QString path = writeFile(QStringLiteral("trim.xml"), xml.toUtf8());
    CXmlQueryFile file;
    file.Open(W(path), true);
    QCOMPARE(QString::fromStdWString(file.GetValue(L"/r/v")), expected);
    // Evaluate with true gives the same trimmed text as GetValue.
    QCOMPARE(QString::fromStdWString(file.Evaluate(L"/r/v", true)), expected);
}

void tst_xml::evaluateAsXml()
{
    CXmlQueryFile file;
    file.Open(L"<r><v k=\"1\">x</v><v k=\"2\"/></r>", false);
    // With false the matches come back as markup, joined end to end with no separator and no
    // enclosing element. The empty element keeps its short form.
    QCOMPARE(QString::fromStdWString(file.Evaluate(L"/r/v", false)),
             QStringLiteral("<v k=\"1\">x</v><v k=\"2\"/>"));
}

void tst_xml::valueLists_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("attributes in document order")
        << QByteArray(kLangs) << "/LanguageSupport/lang/@name"
        << QStringList{"English", "Deutsch", QString::fromUtf8("Fran\u00e7ais")};
    // Unlike GetValue, a list does not trim, so the line feeds at both ends of the first entry
    // remain.
    QTest::newRow("element texts, line feeds kept")
        << QByteArray("<root><scheme><![CDATA[\na:1\nb:2\n]]></scheme><scheme>x</scheme></root>")
        << "/root/scheme" << QStringList{"\na:1\nb:2\n", "x"};
    // An attribute that is present but empty still adds an entry, which keeps the list aligned
    // with the elements that carry it.
    QTest::newRow("empty values are entries")
        << QByteArray("<r><v k=\"\"/><v k=\"1\"/></r>") << "/r/v/@k" << QStringList{"", "1"};
    QTest::newRow("nothing selected") << QByteArray(kLangs) << "/LanguageSupport/x/@name"
                                      << QStringList{};
}

// The rows have no expected column, because the test asks the query engine for the right answer
// and holds the direct attribute reading to it.
void tst_xml::attributePathsAsTheQueryEngine_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("path");

    QTest::newRow("keyword list") << QByteArray("<?xml version=\"1.0\"?>\n<root>\n"
                                                "  <keyword name=\"if\"/>\n"
                                                "  <keyword name=\"endif\"/>\n</root>\n")
                                  << "/root/keyword/@name";
    // Only v elements directly under r match the path, giving 1 and 2. The value inner sits one
    // level too deep, and deep hangs under w.
    QTest::newRow("only children of the path")
        << QByteArray("<r><v k=\"1\"><v k=\"inner\"/></v><w><v k=\"deep\"/></w><v k=\"2\"/></r>")
        << "/r/v/@k";
    // The c directly under a has the right name at the wrong depth, so the path yields 1 and 2
    // from the two b elements.
    QTest::newRow("three steps")
        << QByteArray("<a><b><c n=\"1\"/></b><c n=\"no\"/><b><c n=\"2\"/></b></a>") << "/a/b/c/@n";
    QTest::newRow("another document element") << QByteArray("<x><v k=\"1\"/></x>") << "/r/v/@k";
    // The elements belong to urn:t although they carry no prefix, so comparing the written names
    // alone is not enough.
    QTest::newRow("default namespace")
        << QByteArray("<r xmlns=\"urn:t\"><v k=\"1\"/></r>") << "/r/v/@k";
    // Here p:v and p:k differ from v and k by namespace, although their local names are the same.
    QTest::newRow("prefixed elements and attributes")
        << QByteArray("<r xmlns:p=\"urn:t\"><p:v k=\"1\"/><v p:k=\"2\" k=\"3\"/></r>") << "/r/v/@k";
    // XML turns a literal tab or line feed in an attribute into a space, but keeps one written as
    // a character reference. Both kinds are here, along with the predefined entities.
    QTest::newRow("references and white space")
        << QByteArray("<r><v k=\"a &amp; b&#10;c&#x1F600;\"/><v k=\"t\tu\nv\"/>"
                      "<v k=\"&lt;&quot;&apos;\"/></r>")
        << "/r/v/@k";
    // The middle element has no k and adds nothing, while the first has an empty k and adds an
    // empty entry.
    QTest::newRow("empty values, other attributes")
        << QByteArray("<r><v k=\"\"/><v j=\"x\"/><v k=\"1\" j=\"y\"/></r>") << "/r/v/@k";
    // The look-alike elements in the comment and the CDATA section are text, so a search for the
    // tag in the raw bytes would find too much.
    QTest::newRow("comments, instructions, text")
        << QByteArray("<r><!-- <v k=\"no\"/> --><?pi x?>text<v k=\"1\">in"
                      "<![CDATA[<v k='no'/>]]></v></r>")
        << "/r/v/@k";
    // A reader that collects as it goes already holds 1 and 2 when it meets the wrong end tag, so
    // it must not add them to the caller's list before the document has proved well formed.
    QTest::newRow("malformed after the values")
        << QByteArray("<r><v k=\"1\"/><v k=\"2\"></r>") << "/r/v/@k";
    // The byte e7 is the c with cedilla in Latin-1 and is not valid UTF-8 in this position, so the
    // value is right only if the declaration is followed.
    QTest::newRow("latin-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><v k=\"Fran\xe7"
                      "ais\"/></r>")
        << "/r/v/@k";
    // The reference &e; is defined by the document itself, so reading the attribute takes the
    // document type into account: ent followed by the exclamation mark.
    QTest::newRow("entity declared in a document type")
        << QByteArray("<!DOCTYPE r [<!ENTITY e \"ent\">]><r><v k=\"&e;!\"/></r>") << "/r/v/@k";
    QTest::newRow("not a document") << QByteArray("no xml") << "/r/v/@k";
}

void tst_xml::attributePathsAsTheQueryEngine()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, path);
    // The same step written so that only the query engine reads it.
    QString engineForm = path;
    // For example, /r/v/@k becomes /r/v/attribute::k, which XPath defines as the same selection.
    engineForm.replace(QStringLiteral("/@"), QStringLiteral("/attribute::"));

    const QString file = writeFile(QStringLiteral("paths.xml"), xml);
    CXmlQueryFile query;
    query.Open(W(file), true);
    Strings expected;
    query.GetValues(expected, W(engineForm), true);
    // Read after the engine and before it again, on the same file.
    Strings values;
    query.GetValues(values, W(path), true);
    QCOMPARE(Q(values), Q(expected));
    Strings again;
    // Shows that the direct reading leaves the open file in a state from which the engine can
    // still answer.
    query.GetValues(again, W(engineForm), true);
    QCOMPARE(Q(again), Q(expected));

    // XML text in a string has no bytes to declare an encoding for.
    if (!xml.contains("ISO-8859-1")) {
        CXmlQueryFile text;
        text.Open(W(QString::fromUtf8(xml)), false);
        Strings fromText;
        text.GetValues(fromText, W(path), true);
        QCOMPARE(Q(fromText), Q(expected));
    }
}

void tst_xml::valueLists()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);

    const QString path = writeFile(QStringLiteral("values.xml"), xml);
    CXmlQueryFile file;
    file.Open(W(path), true);

    Strings values{L"kept"};
    file.GetValues(values, W(query), true);
    QCOMPARE(Q(values), QStringList{"kept"} + expected);

    // The same vector goes in again, so the row with an empty value ends as kept, empty, 1, empty,
    // 1.
    file.GetValues(values, W(query), true);
    QCOMPARE(Q(values), QStringList{"kept"} + expected + expected);
}

void tst_xml::outermostElements()
{
    const QString path = writeFile(QStringLiteral("regs.xml"), kRegs);
    CXmlQueryFile file;
    file.Open(W(path), true);

    Strings nodes{L"kept"};
    file.GetValues(nodes, L"/data/reg", false);
    const QStringList got = Q(nodes);
    // The entry put in beforehand plus one string for each of the three reg elements.
    QCOMPARE(got.size(), 4);
    QCOMPARE(got.at(0), QStringLiteral("kept"));
    QCOMPARE(got.at(1), QStringLiteral("<reg path=\"a/b\">first</reg>"));
    // The nested element belongs to its parent's string.
    QVERIFY2(got.at(2).startsWith(QStringLiteral("<reg path=\"c\">")), qPrintable(got.at(2)));
    // The element is checked in pieces, which leaves open whatever white space the output has
    // between its tags.
    QVERIFY2(got.at(2).contains(QStringLiteral("<sub key=\"k\">inner</sub>")), qPrintable(got.at(2)));
    QVERIFY2(got.at(2).endsWith(QStringLiteral("</reg>")), qPrintable(got.at(2)));
    QCOMPARE(got.at(3), QStringLiteral("<reg path=\"d\"/>"));

    // A second call appends the same elements again.
    file.GetValues(nodes, L"/data/reg", false);
    // Skipping four entries leaves what the second call added, and skipping one leaves the three
    // from the first call.
    QCOMPARE(Q(nodes).mid(4), got.mid(1));

    // Elements of several levels: only the outermost ones are cut out.
    Strings all;
    file.GetValues(all, L"/data", false);
    // QCOMPARE needs both sides to have the same type, hence the cast.
    QCOMPARE(all.size(), size_t(1));
    QVERIFY(QString::fromStdWString(all.front()).startsWith(QStringLiteral("<data>")));
    QVERIFY(QString::fromStdWString(all.front()).endsWith(QStringLiteral("</data>")));
}

// Follows a round trip: elements cut out as text must be complete documents that Open accepts,
// with reg as the new root.
void tst_xml::nodeTextReopened()
{
    const QString path = writeFile(QStringLiteral("regs.xml"), kRegs);
    CXmlQueryFile file;
    file.Open(W(path), true);
    Strings nodes;
    file.GetValues(nodes, L"/data/reg", false);
    QCOMPARE(nodes.size(), size_t(3));

    // The same query file is reused, each node replacing the focus.
    QStringList paths;
    for (const std::wstring &node : nodes) {
        file.Open(node, false);
        paths << QString::fromStdWString(file.GetValue(L"/reg/@path"));
        // The old path starts at data, so any answer here would come from the file opened earlier
        // and not from the node.
        QCOMPARE(file.GetValue(L"/data/reg/@path"), std::wstring());
    }
    QCOMPARE(paths, (QStringList{"a/b", "c", "d"}));

    file.Open(nodes[0], false);
    QCOMPARE(file.GetValue(L"/reg"), std::wstring(L"first"));
    file.Open(nodes[1], false);
    QCOMPARE(file.GetValue(L"/reg/sub/@key"), std::wstring(L"k"));
    QCOMPARE(file.GetValue(L"/reg/sub"), std::wstring(L"inner"));
}

void tst_xml::outputOutsideElements()
{
    CXmlQueryFile file;
    file.Open(L"<data><reg path=\"a\"/><reg path=\"b\"/></data>", false);
    Strings nodes;
    // Text before an element opens that element's string; text after the last is dropped.
    file.GetValues(nodes, L"(\"lead\", /data/reg, \"tail\")", false);
    QCOMPARE(Q(nodes), (QStringList{"lead<reg path=\"a\"/>", "<reg path=\"b\"/>"}));

    // Attributes cannot stand alone in XML output: nothing is appended.
    file.GetValues(nodes, L"/data/reg/@path", false);
    // The count stays at the two strings from the call before, so a query that cannot be written
    // as XML leaves the list untouched.
    QCOMPARE(nodes.size(), size_t(2));
}

// The four rows cover each change between file and text input, since the first source must not
// show through after the second is opened.
void tst_xml::reopenReplacesFocus_data()
{
    QTest::addColumn<bool>("firstIsFile");
    QTest::addColumn<bool>("secondIsFile");

    QTest::newRow("file then file") << true << true;
    QTest::newRow("text then text") << false << false;
    QTest::newRow("file then text") << true << false;
    QTest::newRow("text then file") << false << true;
}

void tst_xml::reopenReplacesFocus()
{
    QFETCH(bool, firstIsFile);
    QFETCH(bool, secondIsFile);

    const QByteArray first("<r v=\"first\"/>");
    const QByteArray second("<r v=\"second\"/>");
    const QString firstPath = writeFile(QStringLiteral("first.xml"), first);
    const QString secondPath = writeFile(QStringLiteral("second.xml"), second);

    CXmlQueryFile file;
    file.Open(W(firstIsFile ? firstPath : QString::fromUtf8(first)), firstIsFile);
    QCOMPARE(file.GetValue(L"/r/@v"), std::wstring(L"first"));
    file.Open(W(secondIsFile ? secondPath : QString::fromUtf8(second)), secondIsFile);
    QCOMPARE(file.GetValue(L"/r/@v"), std::wstring(L"second"));
    // Opening text does not close a file opened before it, so isOpen is false only for text then
    // text. It does not tell which source the answers come from.
    QCOMPARE(file.isOpen(), secondIsFile || firstIsFile);
}

void tst_xml::emptyOpenKeepsFocus()
{
    const QString path = writeFile(QStringLiteral("langs.xml"), kLangs);
    CXmlQueryFile file;
    file.Open(W(path), true);
    // An empty name is ignored: no exception, and the file stays open under its name, unlike a
    // name that cannot be opened.
    file.Open(std::wstring(), true);
    QVERIFY(file.isOpen());
    QCOMPARE(file.fileName(), path);
    QCOMPARE(file.GetValue(L"/LanguageSupport/lang[1]/@name"), std::wstring(L"English"));
    file.Open(std::wstring(), false);
    QCOMPARE(file.GetValue(L"/LanguageSupport/lang[1]/@name"), std::wstring(L"English"));
}

void tst_xml::unopenableFile_data()
{
    QTest::addColumn<QString>("path");

    // No test may write a file of this name, or the row would find it.
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.xml"));
    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("no/such/dir/a.xml"));
    // The path exists but cannot be read as a file, so testing for existence alone would not catch
    // it.
    QTest::newRow("a folder") << m_dir.path();
}

void tst_xml::unopenableFile()
{
    QFETCH(QString, path);

    const QString good = writeFile(QStringLiteral("langs.xml"), kLangs);
    CXmlQueryFile file;
    // A good document goes first, to show what a failed Open leaves behind.
    file.Open(W(good), true);
    try {
        file.Open(W(path), true);
        // Reached only if Open did not throw. QFAIL records the failure and leaves the function.
        QFAIL("no exception");
    } catch (const TE::Base::CWorkError &e) {
        // The handler catches the base class by reference, which keeps the real type, and the cast
        // then proves that it is CXmlError.
        QVERIFY(dynamic_cast<const CXmlError *>(&e));
        QCOMPARE(std::string(e.what()), std::string("Xml exception: Cannot open xml file"));
        QCOMPARE(e.GetText(), std::wstring(L"Xml exception: Cannot open xml file"));
        QCOMPARE(e.GetSourceFile(), std::string("Lib/XML/XMLParser"));
        QVERIFY(e.GetLine() > 0);
    }
    // The file is left closed; the query still answers from the earlier document.
    QVERIFY(!file.isOpen());
    QCOMPARE(file.GetValue(L"/LanguageSupport/lang[1]/@name"), std::wstring(L"English"));
}

// The first four rows break the document and the last three break the query, and both kinds must
// end in the same empty result without an exception.
void tst_xml::failuresGiveEmptyResults_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("query");

    QTest::newRow("unclosed element") << QByteArray("<r><v>1</v>") << "/r/v";
    QTest::newRow("mismatched tags") << QByteArray("<r><v>1</w></r>") << "/r/v";
    QTest::newRow("empty document") << QByteArray() << "/r/v";
    QTest::newRow("not xml") << QByteArray("key=value\n") << "/r/v";
    QTest::newRow("invalid query") << QByteArray("<r><v>1</v></r>") << "/r/[";
    QTest::newRow("unknown function") << QByteArray("<r><v>1</v></r>") << "/r/nosuch()";
    // Elements already produced before the failure are not appended either.
    QTest::newRow("error after results") << QByteArray("<r><v>1</v><v>2</v></r>")
                                         << "(/r/v, error())";
}

void tst_xml::failuresGiveEmptyResults()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, query);

    const QString path = writeFile(QStringLiteral("bad.xml"), xml);
    CXmlQueryFile fromFile;
    fromFile.Open(W(path), true);
    // For the empty document this object is never opened, so that row also covers queries made
    // with no document at all.
    CXmlQueryFile fromText;
    if (!xml.isEmpty())
        fromText.Open(W(QString::fromUtf8(xml)), false);

    for (CXmlQueryFile *file : {&fromFile, &fromText}) {
        QCOMPARE(file->GetValue(W(query)), std::wstring());
        QCOMPARE(file->Evaluate(W(query), false), std::wstring());
        // The entry put in first shows that a failure neither clears the list nor adds to it, in
        // text mode or in element mode.
        Strings values{L"kept"};
        file->GetValues(values, W(query), true);
        file->GetValues(values, W(query), false);
        QCOMPARE(Q(values), QStringList{"kept"});
    }
}

// Creates a QCoreApplication, so the tests run without a display. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_xml)
#include "tst_xml.moc"
