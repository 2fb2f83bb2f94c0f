// The JavaScript kit's completion pieces on the real parser and editor of the plug-in
// test kit: items completing in a real view (one undo each), the open-quote scan and
// the string test with the document's string areas, the text window, the left scans of
// the context recognisers, the variable lookup, the HTML tag scan and attribute values,
// the data files and the holders' lists, and bad input around all of them.

#include "App/tests/kit/PluginTestKit.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IViewEdit.h"
#include "Lib/XML/XMLParser.h"
#include "PluginLib/JavaScript/HtmlContext.h"
#include "PluginLib/JavaScript/JsContext.h"
#include "PluginLib/JavaScript/JsDataFile.h"
#include "PluginLib/JavaScript/JsItems.h"
#include "PluginLib/JavaScript/ListData.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <memory>

using TE::Base::CTextPoint;
using namespace TE::PluginLib;

// Lets a CTextPoint travel through a QVariant, which the data table needs for its caret column and
// QFETCH. The macro must stand outside any namespace and before the first use of the type as a
// column.
Q_DECLARE_METATYPE(CTextPoint)

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

std::wstring W(const QString &text)
{
    return text.toStdWString();
}

QStringList Qs(const std::vector<std::wstring> &texts)
{
    QStringList list;
    for (const std::wstring &text : texts)
        list << Q(text);
    return list;
}

// A plug-in's one-line item classes, as the plug-ins write them.
class CTTItemBase : public CJsItemBase
{
public:
    // Fixes the group to "TT" and leaves everything else to the base class, so the rows made from
    // it check the base behaviour.
    CTTItemBase(const std::wstring &t, const QIcon &i, TE::SDK::IApplication *a)
        : CJsItemBase(t, i, a, L"TT")
    {}
};

// Records every element start as "name=value" of its "name" attribute.
class CRecorder : public TE::XML::IXmlElementHandler
{
public:
    // An element without a "name" attribute is recorded with nothing after the equals sign, such
    // as "root=", so the order of all starts stays visible.
    void StartElement(const TE::XML::SXmlElement &element) override
    {
        seen << Q(element.name) + QLatin1Char('=') + Q(element.GetAttr(L"name"));
    }
    void EndElement(const TE::XML::SXmlElement &) override {}
    QStringList seen;
};

// Feeds a table from XML text.
class CTableReader : public TE::XML::IXmlElementHandler
{
public:
    // The table sees element starts only. It has to tell from their order which entry an attribute
    // or a value belongs to.
    void StartElement(const TE::XML::SXmlElement &element) override { table.Take(element); }
    void EndElement(const TE::XML::SXmlElement &) override {}
    CJsElementTable table;
};

// Writes a record as kind, quoted name, start and end, with the column before the line: "9
// 'data-rel' 5,0-14,0". Records are joined with " | ", and an empty list gives an empty text,
// which is how the rows below say that nothing was found.
QString Records(const std::vector<TE::SyntaxParser::SHtmlSymbolRecord> &records)
{
    QStringList texts;
    for (const auto &record : records) {
        texts << QStringLiteral("%1 '%2' %3,%4-%5,%6")
                     .arg(HtmlKindOf(record))
                     .arg(Q(record.GetName()))
                     .arg(record.GetStart().x)
                     .arg(record.GetStart().y)
                     .arg(record.GetEnd().x)
                     .arg(record.GetEnd().y);
    }
    return texts.join(QStringLiteral(" | "));
}

} // namespace

class tst_JsCompletionKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void itemsComplete_data();
    void itemsComplete();
    void itemRows();
    void findOpenQuote_data();
    void findOpenQuote();
    void stringTestAsksTheKeeperFirst();
    void textWindow();
    void callChain_data();
    void callChain();
    void frameworkChain_data();
    void frameworkChain();
    void selectorString_data();
    void selectorString();
    void leftScans();
    void variableLookup();
    void scanTag_data();
    void scanTag();
    void scanTagOnTheDocument();
    void attributeValue_data();
    void attributeValue();
    void symbolPath();
    void symbolPathOfAPage_data();
    void symbolPathOfAPage();
    void dataFiles();
    void splitBars_data();
    void splitBars();
    void elementTable();
    void nameLists();
    void descriptionKeeper();
    void badInput();

private:
    // The "^" in the text marks where the caret goes. It is taken out of the opened document, and
    // its position comes back through the caret argument, column in x and line in y, both counted
    // from zero.
    CTesselDoc *Open(const QString &name, const QString &text, CTextPoint *caret)
    {
        return m_pKit->OpenWithCaret(m_pKit->WorkDir() + QLatin1Char('/') + name, text, caret);
    }
    // The buffer belongs to the document's view, so a pointer taken here must not be used once
    // that document is closed.
    TE::Editor::IDocBuffer *Buffer(CTesselDoc *document) const
    {
        return m_pKit->View(document)->GetDocBuffer();
    }

    std::unique_ptr<CPluginTestKit> m_pKit;
    // Numbers the files of the data-driven tests, so that each row opens a file of its own and not
    // one an earlier row has used.
    int m_nDocuments = 0;
};

void tst_JsCompletionKit::initTestCase()
{
    m_pKit = std::make_unique<CPluginTestKit>();
    // When this check fails Qt Test skips the test functions, which is why they use the kit
    // without testing it again.
    QVERIFY(m_pKit->IsValid());
}

void tst_JsCompletionKit::cleanupTestCase()
{
    // Releases the kit while the test run is still going on, instead of leaving it to the
    // destructor of the test object.
    m_pKit.reset();
}

// Each row holds the text with its caret mark, the kind of item, the item's text, the text
// expected after completing and the caret expected then.
void tst_JsCompletionKit::itemsComplete_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("completed");
    QTest::addColumn<CTextPoint>("caret");

    QTest::newRow("string after a double quote") << "x = \"sl^"
                                                 << "string"
                                                 << "slide"
                                                 << "x = \"slide" << CTextPoint(10, 0);
    QTest::newRow("string after a single quote") << "x = 'sl^"
                                                 << "string"
                                                 << "slide"
                                                 << "x = 'slide" << CTextPoint(10, 0);
    // No quote stands before the word, so the item brings both of its own and the caret ends
    // behind the closing one: two characters of "f(" and seven of the quoted word give column 9.
    // After an open quote, as in the rows above, it inserts the bare word.
    QTest::newRow("string after a parenthesis") << "f(sl^"
                                                << "string"
                                                << "slide"
                                                << "f(\"slide\"" << CTextPoint(9, 0);
    QTest::newRow("string at the text's start") << "sl^"
                                                << "string"
                                                << "slide"
                                                << "\"slide\"" << CTextPoint(7, 0);
    // The word begins its line, so there is no character before it on that line to look at. The
    // result is the same as at the start of the text: quotes are added.
    QTest::newRow("string at a line's start") << "a\nsl^"
                                              << "string"
                                              << "slide"
                                              << "a\n\"slide\"" << CTextPoint(7, 1);
    // The caret stands inside the word, and the part right of it is replaced too; otherwise "dd"
    // would be left behind. The parenthesis already there is reused, so none are added and the
    // caret stops before it, at column 5.
    QTest::newRow("function before a parenthesis") << "x.a^dd(1)"
                                                   << "function"
                                                   << "add"
                                                   << "x.add(1)" << CTextPoint(5, 0);
    // No parenthesis follows, so an empty pair is added and the caret goes behind it: "x.add()" is
    // seven characters long.
    QTest::newRow("function elsewhere") << "x.a^d;"
                                        << "function"
                                        << "add"
                                        << "x.add();" << CTextPoint(7, 0);
    // Only a parenthesis directly after the word counts as its call. With a blank between them the
    // item adds its own pair.
    QTest::newRow("function before a blank and a parenthesis") << "x.ad^ ("
                                                               << "function"
                                                               << "add"
                                                               << "x.add() (" << CTextPoint(7, 0);
    // The dash counts as part of the word, so "nav-bar" is replaced as a whole. If the word ended
    // at the dash, "nav-" would stay in front of the new text.
    QTest::newRow("a word with dashes") << "$('.nav-b^ar x')"
                                        << "base"
                                        << "navbar-dark"
                                        << "$('.navbar-dark x')" << CTextPoint(15, 0);
    // The "#" is no part of the word and stays. The four characters before the word and the four
    // of "main" put the caret at column 8.
    QTest::newRow("path item inserts its text") << "$('#ma^"
                                                << "path"
                                                << "main"
                                                << "$('#main" << CTextPoint(8, 0);
    QTest::newRow("non-ASCII word") << "x.ça^va"
                                    << "base"
                                    << "çava"
                                    << "x.çava" << CTextPoint(6, 0);
    // With no word at the caret there is nothing to replace, and the text goes in right after the
    // dot.
    QTest::newRow("empty word") << "x.^"
                                << "function"
                                << "on"
                                << "x.on()" << CTextPoint(6, 0);
}

void tst_JsCompletionKit::itemsComplete()
{
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QString, item);
    QFETCH(QString, completed);
    QFETCH(CTextPoint, caret);

    CTextPoint at;
    CTesselDoc *document = Open(QStringLiteral("items%1.js").arg(++m_nDocuments), text, &at);
    QVERIFY(document);
    // Read back from the editor after opening, so it holds the text without the caret mark and can
    // be compared after the undo.
    const QString before = m_pKit->Text(document);
    TE::SDK::IApplication *app = m_pKit->App();
    const std::wstring name = W(item);
    // The kind column picks the item class; a value not named here makes the plain base item.
    TE::SyntaxParser::ACItemPtr made;
    if (kind == QLatin1String("string"))
        made = boost::make_shared<CJsStringItem>(name, QIcon(), app, L"TT");
    else if (kind == QLatin1String("function"))
        made = boost::make_shared<CJsFunctionItem>(name, QIcon(), app, L"TT");
    else if (kind == QLatin1String("path"))
        made = boost::make_shared<CJsPathItem>(name, name, QIcon(), app, L"TT");
    else
        made = boost::make_shared<CTTItemBase>(name, QIcon(), app);
    // Complete() is given no document. It works on the application's active view, which must be
    // that of the document just opened.
    made->Complete();
    QCOMPARE(m_pKit->Text(document), completed);
    const CTextPoint after = m_pKit->View(document)->GetPositioning()->GetCaret()->GetDocCaret();
    QCOMPARE(after.x, caret.x);
    QCOMPARE(after.y, caret.y);
    // One undo takes the whole completion back.
    m_pKit->Undo(document);
    QCOMPARE(m_pKit->Text(document), before);
    m_pKit->Close(document);
}

// Checks what the items report about themselves: their group, type and description key, the empty
// tooltip, and when two items count as equal.
void tst_JsCompletionKit::itemRows()
{
    TE::SDK::IApplication *app = m_pKit->App();
    struct SRow
    {
        TE::SyntaxParser::ACItemPtr item;
        const wchar_t *type;
        const wchar_t *key;
    };
    // The type is "Base" for the plain and the string item, and the group followed by "Member" or
    // "Path" for the other two. The description key is the item's text in lower case, except for
    // the path item, whose key is its second argument with the case kept.
    const SRow rows[] = {
        {boost::make_shared<CTTItemBase>(L"Selecta", QIcon(), app), L"Base", L"selecta"},
        {boost::make_shared<CJsFunctionItem>(L"addClass", QIcon(), app, L"TT"),
         L"TTMember",
         L"addclass"},
        {boost::make_shared<CJsPathItem>(L"#Main", L"Main", QIcon(), app, L"TT"),
         L"TTPath",
         L"Main"},
        {boost::make_shared<CJsStringItem>(L"Slide", QIcon(), app, L"TT"), L"Base", L"slide"},
    };
    for (const SRow &row : rows) {
        QCOMPARE(Q(row.item->GetGroup()), QStringLiteral("TT"));
        QCOMPARE(Q(row.item->GetType()), Q(row.type));
        QCOMPARE(Q(row.item->GetDescriptionRef()), Q(row.key));
        QCOMPARE(Q(row.item->GetToolTip()), QString());
    }
    // Equal by the exact text.
    QVERIFY(rows[0].item->IsEqual(boost::make_shared<CTTItemBase>(L"Selecta", QIcon(), app)));
    // The two texts share the description key "selecta", yet they are different items, because
    // equality looks at the text as it is written.
    QVERIFY(!rows[0].item->IsEqual(boost::make_shared<CTTItemBase>(L"selecta", QIcon(), app)));

    // Without an active view nothing happens.
    TE::Editor::IViewEdit *active = static_cast<CPluginKitApp *>(qApp)->m_pActiveEdit;
    static_cast<CPluginKitApp *>(qApp)->m_pActiveEdit = nullptr;
    rows[1].item->Complete();
    static_cast<CPluginKitApp *>(qApp)->m_pActiveEdit = active;
}

// A column of -1 stands for the line's end. The expected value is the column of the quote that is
// still open at the caret, or -1 when none is.
void tst_JsCompletionKit::findOpenQuote_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("quote");

    // The string opened at column 4 is closed by the double quote at 9, so the apostrophe at 7 is
    // plain text. The quote at 18 is the one left open.
    QTest::newRow("apostrophe in a double-quoted string") << "x = \"it's\", y = $('#" << -1 << 18;
    QTest::newRow("double quote in a single-quoted string") << "x = 'say \"hi', y = '" << -1 << 19;
    QTest::newRow("open double") << "$(\"a" << -1 << 2;
    QTest::newRow("closed") << "x = \"ab\"" << -1 << -1;
    QTest::newRow("second string open") << "x = 'a' + 'b" << -1 << 10;
    QTest::newRow("escaped quote stays inside") << "\"a\\\"b" << -1 << 0;
    // The first backslash escapes the second, so the quote after them closes the string. In the
    // row above a single backslash keeps its quote inside.
    QTest::newRow("escaped backslash then close") << "\"a\\\\\"" << -1 << -1;
    QTest::newRow("backslash at the end") << "'a\\" << -1 << 0;
    // A backslash escapes only within a string. Here, outside one, the quote after it still opens
    // a string at column 1.
    QTest::newRow("backslash outside a string") << "\\'a" << -1 << 1;
    // The scan covers the characters left of the caret. The quote at column 3 is right of a caret
    // at column 3, so it is not seen yet.
    QTest::newRow("caret before the quote") << "ab 'cd" << 3 << -1;
    QTest::newRow("caret inside the line") << "ab 'cd' x" << 5 << 3;
    QTest::newRow("empty") << "" << -1 << -1;
    // Together with the next row this fixes the limit: a caret at column 1000 is still scanned and
    // finds the quote at 999, while one at 1001 gets -1 although a quote stands right before it.
    QTest::newRow("column 1000") << QString(999, QLatin1Char(' ')) + "'" << 1000 << 999;
    QTest::newRow("column 1001") << QString(1000, QLatin1Char(' ')) + "'" << 1001 << -1;
    // A column beyond the text is cut back to the text's end rather than refused.
    QTest::newRow("column past the text") << "'ab" << 40 << 0;
}

void tst_JsCompletionKit::findOpenQuote()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(int, quote);
    if (column < 0)
        column = line.size();
    QCOMPARE(FindOpenQuote(W(line), column), quote);
}

void tst_JsCompletionKit::stringTestAsksTheKeeperFirst()
{
    // A string the parser knows past column 1000 still counts; the same text with the
    // caret in code after it is outside; the scan decides where the parser knows none.
    const QString padding(1005, QLatin1Char(' '));
    struct SRow
    {
        QString text;
        bool inString;
        int quoteColumn;
    };
    // In the first row the quote is at 7 + 1005 = 1012, beyond the reach of FindOpenQuote, so only
    // the parser's string areas can give the answer. In the third row the double quote on the line
    // above must not disturb the result for the second line.
    const SRow rows[] = {
        {"var s =" + padding + "'abc^def';\n", true, 1012},
        {"var s =" + padding + "'abcdef'; x^;\n", false, -1},
        {"var s = 'it\"s';\nvar t = $('#a^');\n", true, 10},
        {"var s = 1;^\n", false, -1},
        {"^", false, -1},
    };
    for (const SRow &row : rows) {
        CTextPoint caret;
        CTesselDoc *document
            = Open(QStringLiteral("strings%1.js").arg(++m_nDocuments), row.text, &caret);
        QVERIFY(document);
        // Starts from an impossible position, so a position that was not filled in cannot pass for
        // the expected one. It is compared only in the rows that are inside a string.
        CTextPoint quote(-1, -1);
        const bool inString
            = FindStringAt(m_pKit->Parsed(document).get(), Buffer(document), L"JS", caret, quote);
        QCOMPARE(inString, row.inString);
        // The quote is reported on the caret's own line in all the rows that have one.
        if (row.inString) {
            QCOMPARE(quote.x, row.quoteColumn);
            QCOMPARE(quote.y, caret.y);
        }
        m_pKit->Close(document);
    }
}

// The window is the text from ten lines above the caret's line up to the caret. The document has
// the lines "line0" to "line14", so both ends of that range can be checked.
void tst_JsCompletionKit::textWindow()
{
    QStringList lines;
    for (int i = 0; i < 15; ++i)
        lines << QStringLiteral("line%1").arg(i);
    CTextPoint caret;
    CTesselDoc *document
        = Open(QStringLiteral("window.js"), lines.join(QLatin1Char('\n')) + "^", &caret);
    QVERIFY(document);
    TE::Editor::IDocBuffer *buffer = Buffer(document);
    // Line 12: lines 2 to 12, up to the caret.
    QCOMPARE(Q(JsTextWindow(buffer, CTextPoint(3, 12))),
             QStringList(lines.mid(2, 10)).join('\n') + "\nlin");
    // Line 11: from line 1; line 10 and below: from the start.
    QVERIFY(Q(JsTextWindow(buffer, CTextPoint(0, 11))).startsWith(QLatin1String("line1\n")));
    QCOMPARE(Q(JsTextWindow(buffer, CTextPoint(5, 10))),
             QStringList(lines.mid(0, 10)).join('\n') + "\nline1");
    QCOMPARE(Q(JsTextWindow(buffer, CTextPoint(2, 0))), QStringLiteral("li"));
    // Past the line's end: the whole line; outside the text: nothing.
    QCOMPARE(Q(JsTextWindow(buffer, CTextPoint(99, 0))), QStringLiteral("line0"));
    // A negative column gives an empty text and is not taken as column 0, while a column that is
    // too large is cut to the line's length.
    QCOMPARE(Q(JsTextWindow(buffer, CTextPoint(-3, 0))), QString());
    QCOMPARE(Q(JsTextWindow(buffer, CTextPoint(0, 15))), QString());
    QCOMPARE(Q(JsTextWindow(buffer, CTextPoint(0, -1))), QString());
    QCOMPARE(Q(JsTextWindow(m_pKit->View(document), caret)).count('\n'), 10);
    m_pKit->Close(document);
}

// The expected chain lists the called names from the one nearest the last dot outward. A name
// without a call is not taken into it and ends the chain.
void tst_JsCompletionKit::callChain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chain");

    QTest::newRow("dollar call then find") << "$(a).find(b)." << QStringList{"find", "$"};
    QTest::newRow("framework call") << "Selecta(a)." << QStringList{"Selecta"};
    QTest::newRow("names without calls") << "x.y." << QStringList();
    QTest::newRow("plain call") << "foo()." << QStringList{"foo"};
    // Only "Deferred" is called. The "$" before it is a plain name, so the chain stops there and
    // does not include it.
    QTest::newRow("static call") << "$.Deferred()." << QStringList{"Deferred"};
    // The arguments are passed over by matching parentheses from the right, so the calls to "f"
    // and "g" inside them do not show up as links.
    QTest::newRow("nested arguments")
        << "x = $(f(a, g(b))).closest('p') ." << QStringList{"closest", "$"};
    // A link's name must stand right after its dot; lines are not blanks.
    QTest::newRow("blanks around a dot") << "$( a ) . find ( b ) ." << QStringList{"find"};
    // Blanks between a name and its parenthesis are accepted, unlike those between a dot and the
    // name in the row before.
    QTest::newRow("blanks before the last dot")
        << "$( a ).find ( b ) ." << QStringList{"find", "$"};
    QTest::newRow("unmatched parenthesis") << "a)." << QStringList();
    QTest::newRow("call after another character") << "x + foo(1)." << QStringList{"foo"};
    QTest::newRow("call after a blank") << "f(a) foo(1)." << QStringList{"foo"};
    // Only blanks are skipped left of the last dot. The line end before them is neither a blank
    // nor a closing parenthesis, so no call is found.
    QTest::newRow("lines joined") << "$('#x')\n  .hide()\n  ." << QStringList();
    QTest::newRow("only a dot") << "." << QStringList();
}

void tst_JsCompletionKit::callChain()
{
    QFETCH(QString, text);
    QFETCH(QStringList, chain);
    const std::wstring w = W(text);
    // The scan starts at the last dot in the text. Each row has one, so the search cannot come
    // back empty.
    QCOMPARE(Qs(CollectCallChain(w, int(w.rfind(L'.')))), chain);
}

// The root of the chain decides whether it belongs to the framework. The object is the name next
// to the last dot, so "Selecta.mobile." is found through "Selecta" and reports "mobile".
void tst_JsCompletionKit::frameworkChain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dollarLinks");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("object");

    QTest::newRow("dollar") << "$." << true << true << "$";
    QTest::newRow("dollar and a word") << "x = $.ea" << true << true << "$";
    QTest::newRow("framework") << "Selecta.st" << true << true << "Selecta";
    QTest::newRow("framework member") << "Selecta.mobile." << true << true << "mobile";
    QTest::newRow("dollar member") << "$.mobile." << true << true << "mobile";
    // Without dollar links a member of "$" no longer counts as the framework's, but the object
    // name is still filled in. A caller therefore has to go by the result and not by whether a
    // name is there.
    QTest::newRow("dollar member, no dollar links") << "$.mobile." << false << false << "mobile";
    QTest::newRow("other names") << "x.y." << true << false << "y";
    // Blanks on both sides of the dots are accepted here, and the unfinished word "pa" after the
    // last dot is left out.
    QTest::newRow("blanks") << "Selecta . mobile . pa" << true << true << "mobile";
    QTest::newRow("no dot") << "Selecta" << true << false << "";
    // A closing parenthesis before the dot is no name, so the object stays empty and such text is
    // left to the call chain.
    QTest::newRow("call before the dot") << "foo()." << true << false << "";
    QTest::newRow("only blanks") << "   " << true << false << "";
}

void tst_JsCompletionKit::frameworkChain()
{
    QFETCH(QString, text);
    QFETCH(bool, dollarLinks);
    QFETCH(bool, found);
    QFETCH(QString, object);
    CJsContextInfo context;
    QCOMPARE(context.DetectFrameworkChainOf(W(text), -1, L"Selecta", dollarLinks), found);
    QCOMPARE(Q(context.GetObjectName()), object);
    // The kind must agree with the returned value, so a caller may use either of them.
    QCOMPARE(context.kind, found ? ContextKind::FrameworkMembers : ContextKind::None);
}

// Each text ends where the string would begin. It is found when the string would be an argument of
// a call to "$" or to the framework, whichever argument it is.
void tst_JsCompletionKit::selectorString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    QTest::newRow("dollar") << "$(" << true;
    QTest::newRow("framework after an argument") << "x = Selecta(ctx, " << true;
    QTest::newRow("blank before the parenthesis") << "$ (" << true;
    QTest::newRow("other call") << "foo(" << false;
    // "foo" is not a selector call, but the search goes on outward and finds the "$" call around
    // it.
    QTest::newRow("other call inside a dollar call") << "$(foo(" << true;
    // An operator before the string makes it part of an expression and not an argument by itself.
    QTest::newRow("expression") << "$(a + " << false;
    // The name before the parenthesis is compared as a whole word, so one that merely ends with
    // the framework's name does not count.
    QTest::newRow("framework prefix") << "MySelecta(" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_JsCompletionKit::selectorString()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    CJsContextInfo context;
    // Leaves a chain from an earlier use in the context. It has to be gone afterwards even in the
    // rows where nothing is found.
    context.chain = {L"old"};
    QCOMPARE(context.DetectSelectorStringOf(W(text), L"Selecta"), found);
    QCOMPARE(context.kind, found ? ContextKind::SelectorString : ContextKind::None);
    QVERIFY(context.chain.empty());
}

// The scans take an index to start from and return the index where they stop, with -1 for running
// off the start of the text or finding nothing.
void tst_JsCompletionKit::leftScans()
{
    // The open parenthesis after "dialog" is at index 15. The pair around "e" is already closed
    // and is passed over, and the brace and the text in it do not stop the search.
    const std::wstring text = L"a = $(e).dialog({ x: ";
    QCOMPARE(FindCallOpenParen(text), 15);
    QCOMPARE(FindCallOpenParen(L"f(a);"), -1);
    QCOMPARE(FindCallOpenParen(L"f(a) + "), -1);
    QCOMPARE(FindCallOpenParen(L"abc"), -1);
    // The closing parenthesis at 7 belongs to the one at 1. The inner pair at 3 and 5 has to be
    // counted, or the scan would stop at 3.
    QCOMPARE(MatchingOpenParen(L"f(a(b)c)", 7), 1);
    QCOMPARE(MatchingOpenParen(L"a)", 1), -1);
    QCOMPARE(SkipBlanksLeft(L"ab \t", 3), 1);
    QCOMPARE(SkipBlanksLeft(L"  ", 1), -1);
    // An index past the end is cut back to the last character, so the result is 1 and nothing is
    // read outside the text.
    QCOMPARE(SkipBlanksLeft(L"ab", 40), 1);
    // Returns the index of the character before the word, here the dot at 1. The third argument in
    // the next line adds characters that count as part of a word; with the dash the word fills the
    // whole text and the result is -1.
    QCOMPARE(SkipWordLeft(L"x.foo_1", 6), 1);
    QCOMPARE(SkipWordLeft(L"nav-bar", 6, L"-"), -1);
    // A value no scan would return, so the comparison with 2 proves that the begin was written.
    int begin = -7;
    QCOMPARE(Q(WordEndingAt(L"x.foo(", 4, &begin)), QStringLiteral("foo"));
    QCOMPARE(begin, 2);
    QCOMPARE(Q(WordEndingAt(L"x.(", 2, &begin)), QString());
    QCOMPARE(Q(WordEndingAt(L"", 0, &begin)), QString());
    QCOMPARE(Q(WordEndingAt(L"ab", -1, &begin)), QString());

    // Puts something in each field checked below, so Reset() cannot pass by leaving a field it
    // forgot at its default.
    CJsContextInfo context;
    context.kind = ContextKind::CallArgument;
    context.methodName = L"m";
    context.objectName = L"o";
    context.argumentText = L"(";
    context.chain = {L"$"};
    context.Reset();
    QCOMPARE(context.kind, ContextKind::None);
    QVERIFY(context.chain.empty() && context.methodName.empty() && context.objectName.empty()
            && context.argumentText.empty());
    // Fixes the numbers behind the first and the last of these kinds: an enumerator put in between
    // them or moved across would fail here.
    QCOMPARE(int(ContextKind::SelectorString), 0);
    QCOMPARE(int(ContextKind::Identifier), 5);
}

// Looks up declarations from different places in the text: a local variable seen from inside its
// function, and a global one seen from the level of the file.
void tst_JsCompletionKit::variableLookup()
{
    CTextPoint caret;
    CTesselDoc *document = Open(QStringLiteral("variables.js"),
                                QStringLiteral("var foo = $.Deferred();\n"
                                               "function f(bar) {\n"
                                               "    var inner = Selecta('#x');\n"
                                               "    inner.^\n"
                                               "}\n"),
                                &caret);
    QVERIFY(document);
    TE::SyntaxParser::IGRDocument *parsed = m_pKit->Parsed(document).get();
    TE::SyntaxParser::SScopeSymbol symbol;
    QVERIFY(FindDeclaredVariable(parsed, m_pKit->App(), L"JS", caret, L"inner", symbol));
    // The value text is the whole initialiser as written, without the semicolon after it. That is
    // what tells the kind of object the variable holds.
    QCOMPARE(Q(symbol.GetValueText()), QStringLiteral("Selecta('#x')"));
    // A parameter is no declared variable; a name nobody declares is none.
    QVERIFY(!FindDeclaredVariable(parsed, m_pKit->App(), L"JS", caret, L"bar", symbol));
    QVERIFY(!FindDeclaredVariable(parsed, m_pKit->App(), L"JS", caret, L"nobody", symbol));
    // An empty name, as when no word stands before the dot, finds nothing and does not match some
    // declaration by accident.
    QVERIFY(!FindDeclaredVariable(parsed, m_pKit->App(), L"JS", caret, L"", symbol));
    // At the file's level the global one.
    QVERIFY(FindDeclaredVariable(parsed, m_pKit->App(), L"JS", CTextPoint(0, 1), L"foo", symbol));
    QCOMPARE(Q(symbol.GetValueText()), QStringLiteral("$.Deferred()"));
    // Without a parsed document the lookup fails quietly, so callers need not test for one first.
    QVERIFY(!FindDeclaredVariable(nullptr, m_pKit->App(), L"JS", caret, L"foo", symbol));
    m_pKit->Close(document);

    // TypeScript: the same lookup in the document's "TS".
    document = Open(QStringLiteral("variables.ts"),
                    QStringLiteral("class K {\n    run(): void {\n        let w: Widget = "
                                   "make();\n        w.^\n    }\n}\n"),
                    &caret);
    QVERIFY(document);
    QVERIFY(FindDeclaredVariable(
        m_pKit->Parsed(document).get(), m_pKit->App(), L"TS", caret, L"w", symbol));
    // The type comes from the annotation after the name, not from the call that supplies the
    // value.
    QCOMPARE(Q(symbol.GetTypeName()), QStringLiteral("Widget"));
    m_pKit->Close(document);
}

void tst_JsCompletionKit::scanTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("records");

    QTest::newRow("blank after a value") << "<div data-role='page' ^"
                                         << "";
    // The record runs from the angle bracket, not from the first letter, to the end of the name,
    // and carries no name itself.
    QTest::newRow("in the tag's name") << "<di^"
                                       << "7 '' 0,0-3,0";
    QTest::newRow("right after the name") << "<div^"
                                          << "7 '' 0,0-4,0";
    QTest::newRow("right after the angle") << "<^"
                                           << "";
    QTest::newRow("leading blanks") << "<  ^"
                                    << "";
    // The value begins right behind the equals sign, at column 14. Nothing is typed yet, so it is
    // empty and starts and ends there.
    QTest::newRow("right after an equals sign") << "<div data-rel=^"
                                                << "9 'data-rel' 5,0-14,0 | 11 '' 14,0-14,0";
    // The value is followed past the caret to its closing quote and includes both quotes: it opens
    // at 14, and "dialog" with the closing quote brings the end to 22.
    QTest::newRow("in a quoted value") << "<div data-rel=\"dia^log\" x>"
                                       << "9 'data-rel' 5,0-22,0 | 11 '' 14,0-22,0";
    // The end position itself still belongs to the value. One blank further, as in the first row,
    // the caret is outside and nothing is reported.
    QTest::newRow("after the closing quote") << "<div data-rel='x'^>"
                                             << "9 'data-rel' 5,0-17,0 | 11 '' 14,0-17,0";
    QTest::newRow("in an unquoted value") << "<a data-rel=di^alog>"
                                          << "9 'data-rel' 3,0-18,0 | 11 '' 12,0-18,0";
    // A slash ends an unquoted value, so that of a self-closing tag does not take in the end of
    // the tag.
    QTest::newRow("unquoted value before a slash") << "<a data-rel=d^/>"
                                                   << "9 'data-rel' 3,0-13,0 | 11 '' 12,0-13,0";
    // The escaped quote at column 8 does not close the value. It runs on to the quote at 11 and so
    // ends at 12.
    QTest::newRow("escaped quote in a value") << "<a t='a\\'b^c'>"
                                              << "9 't' 3,0-12,0 | 11 '' 5,0-12,0";
    // The value starts at column 6, directly after the equals sign, so the blank before "x" is
    // counted in and a caret on it is already inside.
    QTest::newRow("blank around the equals sign") << "<a t = ^x>"
                                                  << "9 't' 3,0-8,0 | 11 '' 6,0-8,0";
    QTest::newRow("in an attribute's name") << "<div data-r^el=x"
                                            << "";
    QTest::newRow("at an attribute's name's end") << "<div data-rel^"
                                                  << "";
    QTest::newRow("after a name without value") << "<input checked ^"
                                                << "";
    // The first attribute with its value is complete and is passed over. Only the one the caret is
    // in is reported.
    QTest::newRow("second attribute's value") << "<a b=1 c=^"
                                              << "9 'c' 7,0-9,0 | 11 '' 9,0-9,0";
    // Positions go on over line ends. The value starts behind the equals sign at 11,1 and ends
    // behind the closing quote at 3,2, so a record may span lines.
    QTest::newRow("across lines") << "<div\n  data-rel=\n'^x'"
                                  << "9 'data-rel' 2,1-3,2 | 11 '' 11,1-3,2";
}

void tst_JsCompletionKit::scanTag()
{
    QFETCH(QString, text);
    QFETCH(QString, records);
    const int caret = text.indexOf(QLatin1Char('^'));
    text.remove(caret, 1);
    // The caret is an index into the text once the mark is removed. The point passed last is where
    // the tag's first character stands, from which the records' columns and lines are counted.
    QCOMPARE(Records(ScanTag(W(text), caret, CTextPoint(0, 0))), records);
}

void tst_JsCompletionKit::scanTagOnTheDocument()
{
    CTextPoint caret;
    CTesselDoc *document = Open(QStringLiteral("tag.html"),
                                QStringLiteral("<p>x</p>\n  <div data-rel=\"di^\" x>\n"),
                                &caret);
    QVERIFY(document);
    QCOMPARE(Records(ScanTag(Buffer(document), CTextPoint(2, 1), caret)),
             QStringLiteral("9 'data-rel' 7,1-20,1 | 11 '' 16,1-20,1"));
    // A caret before the tag, outside the text or past its line's end.
    QCOMPARE(Records(ScanTag(Buffer(document), CTextPoint(2, 1), CTextPoint(0, 0))), QString());
    QCOMPARE(Records(ScanTag(Buffer(document), CTextPoint(2, 1), CTextPoint(0, 9))), QString());
    QCOMPARE(Records(ScanTag(Buffer(document), CTextPoint(2, 1), CTextPoint(90, 1))), QString());
    // A missing buffer gives an empty list just as a position outside the text does.
    QCOMPARE(Records(ScanTag(nullptr, CTextPoint(2, 1), caret)), QString());
    m_pKit->Close(document);
}

// The value is read from the tag's text and returned without its quotes. An empty text means that
// the attribute is absent, has no equals sign or has an empty value; the three cannot be told
// apart.
void tst_JsCompletionKit::attributeValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("value");

    QTest::newRow("unquoted before the tag's end") << "data-role"
                                                   << "<div data-role=page>"
                                                   << "page";
    QTest::newRow("unquoted before a slash") << "data-role"
                                             << "<br data-role=x/>"
                                             << "x";
    QTest::newRow("single quotes") << "data-role"
                                   << "<div data-role='page'>"
                                   << "page";
    QTest::newRow("double quotes and blanks") << "data-role"
                                              << "<div data-role = \"page\" >"
                                              << "page";
    QTest::newRow("other attributes after") << "data-rel"
                                            << "<a data-rel=dialog href='x'>"
                                            << "dialog";
    QTest::newRow("no equals sign") << "data-role"
                                    << "<div data-role>"
                                    << "";
    QTest::newRow("absent") << "type"
                            << "<div data-role=page>"
                            << "";
    // The name must match as a whole, so the "type" inside "data-type" is passed over and the
    // search goes on to the real attribute.
    QTest::newRow("inside another name") << "type"
                                         << "<input data-type=\"x\" type=submit>"
                                         << "submit";
    QTest::newRow("only inside another name") << "type"
                                              << "<input data-type=\"x\">"
                                              << "";
    QTest::newRow("value to the end") << "type"
                                      << "<input type=submit"
                                      << "submit";
    QTest::newRow("empty value") << "type"
                                 << "<input type=>"
                                 << "";
    // A blank ends the value even between quotes, so only the first word comes back.
    QTest::newRow("quoted with a blank") << "data-role"
                                         << "<div data-role=\"a b\">"
                                         << "a";
    // Blanks after the equals sign are skipped, a line end is not: the value is empty although one
    // follows on the next line. ScanTag, in contrast, does go on over the line end.
    QTest::newRow("across lines") << "type"
                                  << "<input\ntype=\nbutton>"
                                  << "";
}

void tst_JsCompletionKit::attributeValue()
{
    QFETCH(QString, name);
    QFETCH(QString, tag);
    QFETCH(QString, value);
    QCOMPARE(Q(GetAttributeValue(W(name), W(tag))), value);
}

void tst_JsCompletionKit::symbolPath()
{
    using TE::SyntaxParser::CSymbolRecordTree;
    // The document's record, an element holding a start tag with an attribute and a
    // value, and a later element.
    CSymbolRecordTree tree;
    // The first record at the top level stands for the whole document. The search begins with its
    // children, and it does not appear in a path itself.
    const int page = tree.Add(tree.Root(),
                              MakeHtmlRecord(L"#document", CTextPoint(0, 0), CTextPoint(0, 9), 1));
    // The element covers columns 0 to 30 and its start tag 0 to 20, so for a caret at 25 the path
    // would hold the element alone.
    const int div = tree.Add(page, MakeHtmlRecord(L"div", CTextPoint(0, 0), CTextPoint(30, 0), 3));
    const int start = tree.Add(div, MakeHtmlRecord(L"div", CTextPoint(0, 0), CTextPoint(20, 0), 5));
    tree.Add(start, MakeHtmlRecord(L"div", CTextPoint(1, 0), CTextPoint(4, 0), 7));
    const int attribute
        = tree.Add(start, MakeHtmlRecord(L"data-rel", CTextPoint(5, 0), CTextPoint(19, 0), 9));
    tree.Add(attribute, MakeHtmlRecord(L"", CTextPoint(14, 0), CTextPoint(19, 0), 11));
    // Begins at column 30, exactly where the element before it ends, to test the border between
    // two neighbours.
    tree.Add(page, MakeHtmlRecord(L"p", CTextPoint(30, 0), CTextPoint(40, 0), 3));
    // A second top-level record is never looked at.
    tree.Add(tree.Root(), MakeHtmlRecord(L"other", CTextPoint(0, 0), CTextPoint(99, 9), 3));

    // Writes a path as "name:kind" from the outermost record inward, with an empty text when the
    // caret is in none. The nameless value record shows as ":11".
    auto path = [&tree](int column) {
        QStringList names;
        for (const auto &record : HtmlSymbolPath(tree, CTextPoint(column, 0)))
            names << QStringLiteral("%1:%2").arg(Q(record.GetName())).arg(HtmlKindOf(record));
        return names.join(QLatin1Char('/'));
    };
    // The tag name holds its start; the value and the start tag their ends.
    QCOMPARE(path(1), QStringLiteral("div:3/div:5/div:7"));
    QCOMPARE(path(4), QStringLiteral("div:3/div:5/div:7"));
    // The element starts at column 0, yet that position is not inside it: the caret has to be
    // behind the first character.
    QCOMPARE(path(0), QString());
    QCOMPARE(path(19), QStringLiteral("div:3/div:5/data-rel:9/:11"));
    // The value also starts at 14 and does not hold its start, so the path ends with the
    // attribute.
    QCOMPARE(path(14), QStringLiteral("div:3/div:5/data-rel:9"));
    // The attribute and its value end at 19, so at 20 only the start tag, which holds its own end,
    // is left under the element.
    QCOMPARE(path(20), QStringLiteral("div:3/div:5"));
    // Kind 3 does not hold its end: the next element's start is not inside either.
    QCOMPARE(path(30), QString());
    QCOMPARE(path(31), QStringLiteral("p:3"));
    QCOMPARE(path(45), QString());
    // An empty tree has no first record to descend from, and no parsed document means no tree at
    // all. Both give an empty path.
    QCOMPARE(HtmlSymbolPath(CSymbolRecordTree(), CTextPoint(1, 0)).size(), size_t(0));
    QCOMPARE(HtmlSymbolPathAt(nullptr, CTextPoint(1, 0)).size(), size_t(0));
    QCOMPARE(Q(LowerTrimmed(L"  DiV\t")), QStringLiteral("div"));
}

// Paths taken from trees the real parser builds. A start tag appears here with kind 6 where the
// tree made by hand above uses 5, so code that looks for start tags has to accept both.
void tst_JsCompletionKit::symbolPathOfAPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");

    QTest::newRow("blank in a start tag") << "<body><div data-role='page' ^></div></body>"
                                          << "body:3/div:3/div:6";
    // The parser names the value's record by its text without the quotes, "di" here, while ScanTag
    // leaves that name empty.
    QTest::newRow("in an attribute's value") << "<body><a data-rel='di^'>x</a></body>"
                                             << "body:3/a:3/a:6/data-rel:9/di:11";
    QTest::newRow("in the tag's name") << "<body><di^v>x</div></body>"
                                       << "body:3/div:3/div:6/div:7";
    // The first element does not hold its end and the second does not hold its start, so a caret
    // between the two is in neither.
    QTest::newRow("between elements") << "<p>a</p>^<p>b</p>"
                                      << "";
}

void tst_JsCompletionKit::symbolPathOfAPage()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    CTextPoint caret;
    CTesselDoc *document = Open(QStringLiteral("page%1.html").arg(++m_nDocuments), text, &caret);
    QVERIFY(document);
    QStringList names;
    for (const auto &record : HtmlSymbolPathAt(m_pKit->Parsed(document).get(), caret))
        names << QStringLiteral("%1:%2").arg(Q(record.GetName())).arg(HtmlKindOf(record));
    QCOMPARE(names.join(QLatin1Char('/')), path);
    m_pKit->Close(document);
}

void tst_JsCompletionKit::dataFiles()
{
    // The files go under the application's folder, because the paths given to ReadJsDataFile are
    // relative to it.
    const QString folder = Q(m_pKit->App()->GetAppPath()) + QStringLiteral("/Plugins/KitData");
    QVERIFY(QDir().mkpath(folder));
    // A QVERIFY that fails in here leaves only the lambda. The test is marked as failed but goes
    // on to the next file.
    auto write = [&folder](const QString &name, const QByteArray &bytes) {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("good.xml"), "<root><a name=\"1\"/><b name=\"2\">text</b></root>");
    // Two elements are complete before the text breaks off inside a third, which shows what a
    // handler has been given by the time the error is met.
    write(QStringLiteral("bad.xml"), "<root><a name=\"1\"/><a name=\"2\"/><a name=");
    write(QStringLiteral("empty.xml"), "");

    struct SRow
    {
        const wchar_t *path;
        EDataFileRead read;
        QStringList seen;
    };
    // A leading slash makes no difference. A malformed file still delivers the elements before the
    // error, so a handler may hold part of the data. An empty file is malformed and not missing,
    // whereas a folder counts as missing.
    const SRow rows[] = {
        {L"Plugins/KitData/good.xml", EDataFileRead::Read, {"root=", "a=1", "b=2"}},
        {L"/Plugins/KitData/good.xml", EDataFileRead::Read, {"root=", "a=1", "b=2"}},
        {L"Plugins/KitData/bad.xml", EDataFileRead::Malformed, {"root=", "a=1", "a=2"}},
        {L"Plugins/KitData/empty.xml", EDataFileRead::Malformed, {}},
        {L"Plugins/KitData/missing.xml", EDataFileRead::Missing, {}},
        {L"Plugins/KitData", EDataFileRead::Missing, {}},
    };
    for (const SRow &row : rows) {
        CRecorder recorder;
        QCOMPARE(int(ReadJsDataFile(m_pKit->App(), row.path, &recorder)), int(row.read));
        QCOMPARE(recorder.seen, row.seen);
    }
    // Without a handler the answer is Missing even though the file is there.
    QCOMPARE(int(ReadJsDataFile(m_pKit->App(), L"Plugins/KitData/good.xml", nullptr)),
             int(EDataFileRead::Missing));
    // The leading slash has to go before the path is joined: QDir::filePath returns an absolute
    // path unchanged, which would point outside the application's folder.
    QCOMPARE(JsDataFilePath(m_pKit->App(), L"/Plugins/KitData/good.xml"),
             QDir(Q(m_pKit->App()->GetAppPath())).filePath("Plugins/KitData/good.xml"));
}

// A bar ends a piece rather than standing between two. "a||b|" therefore gives "a", an empty piece
// and "b", with nothing after the last bar, and a lone bar gives a single empty piece.
void tst_JsCompletionKit::splitBars_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("empty piece, bar at the end") << "a||b|" << QStringList{"a", "", "b"};
    QTest::newRow("no bar") << "a" << QStringList{"a"};
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("one bar") << "|" << QStringList{""};
    QTest::newRow("two bars") << "||" << QStringList{"", ""};
    QTest::newRow("bar first") << "|a" << QStringList{"", "a"};
    QTest::newRow("two values") << "button|submit" << QStringList{"button", "submit"};
}

void tst_JsCompletionKit::splitBars()
{
    QFETCH(QString, value);
    QFETCH(QStringList, pieces);
    QCOMPARE(Qs(SplitBars(W(value))), pieces);
}

// Feeds a small table in which one attribute occurs under several elements, some entries come
// before the first element, and a global entry follows at the end.
void tst_JsCompletionKit::elementTable()
{
    CTableReader reader;
    TE::XML::CXmlSaxParser parser;
    // The XML text itself is passed here, not the name of a file.
    parser.ParseFile(
        &reader,
        L"<r>"
        L"<datarole name='lost'/><tagattr val='lost'/><val name='lost'/><attr name='early'/>"
        L"<element name='page'><datarole name='page'/><attr name='data-title'/>"
        L"<val name='a'/><attr name='data-theme'/><val name='a'/><val name='b'/></element>"
        L"<element name='button'><tag name='input'/><tagattr val='button|submit'/>"
        L"<attr name='data-theme'/><val name='c'/><attr name='data-icon'/><val "
        L"name='old'/></element>"
        L"<element name='dialog'><datarel name='dialog'/><attr name='data-close'/></element>"
        L"<element name='div'><tag name='div'/><attr name='data-theme'/></element>"
        L"<global name='data-icon' val='x||y|'/>"
        L"</r>",
        false);
    const CJsElementTable &table = reader.table;
    // Only the "element" tags make entries. What stands before the first of them belongs to no
    // entry, so the role "lost" does not turn up.
    QCOMPARE(int(table.Entries().size()), 4);
    QCOMPARE(Q(table.Entries()[0].role), QStringLiteral("page"));
    QCOMPARE(Qs(table.Entries()[1].tagAttributes), (QStringList{"button", "submit"}));
    // One list per name, fed under every element; a later global replaces it.
    QCOMPARE(Qs(table.Values(L"data-theme")), (QStringList{"a", "b", "c"}));
    QCOMPARE(Qs(table.Values(L"data-icon")), (QStringList{"x", "", "y"}));
    // A value needs an attribute before it, and "early" got none. Asking for an unknown name gives
    // an empty list in the same way.
    QCOMPARE(Qs(table.Values(L"early")), QStringList());
    QCOMPARE(Qs(table.Values(L"none")), QStringList());
    QCOMPARE(int(table.Attributes().size()), 5);
    // Matching: tag, role, rel, type.
    QCOMPARE(Qs(table.MatchAttributes(L"div", L"page", L"", L"")),
             (QStringList{"data-title", "data-theme", "data-theme"}));
    // Matched by type alone: the tag "a" is not in the table, but "submit" is one of the two
    // pieces of the button's "tagattr".
    QCOMPARE(Qs(table.MatchAttributes(L"a", L"", L"", L"submit")),
             (QStringList{"data-theme", "data-icon"}));
    QCOMPARE(Qs(table.MatchAttributes(L"a", L"", L"dialog", L"")), QStringList{"data-close"});
    // The empty role, rel and type match nothing. Compared plainly, they would equal the fields
    // that most entries leave empty and bring in attributes that do not belong.
    QCOMPARE(Qs(table.MatchAttributes(L"a", L"", L"", L"")), QStringList());
    // The button entry fits twice, by its tag "input" and by the type "button", but gives its
    // attributes once. The page entry comes first because the result follows the order of the
    // table.
    QCOMPARE(Qs(table.MatchAttributes(L"input", L"page", L"", L"button")),
             (QStringList{"data-title", "data-theme", "data-theme", "data-icon"}));
}

// Route() ties an element name to a list and returns the number of that list. Take() then puts the
// "name" of each such element in the list it is tied to.
void tst_JsCompletionKit::nameLists()
{
    CJsNameLists lists;
    const int methods = lists.Route(L"method");
    const int deferred = lists.Route(L"deferredf");
    // Given the number of an existing list, Route() sends a second element name to it, so the two
    // kinds end up together in reading order.
    lists.Route(L"callbacksf", deferred);
    // There is no list 99, so elements of this name are dropped, and the lists that do exist are
    // not affected.
    lists.Route(L"ignored", 99);
    class CReader : public TE::XML::IXmlElementHandler
    {
    public:
        // Keeps a reference, so the lists must live as long as the reader does.
        explicit CReader(CJsNameLists &lists)
            : m_lists(lists)
        {}
        void StartElement(const TE::XML::SXmlElement &element) override { m_lists.Take(element); }
        void EndElement(const TE::XML::SXmlElement &) override {}

    private:
        CJsNameLists &m_lists;
    } reader(lists);
    TE::XML::CXmlSaxParser parser;
    parser.ParseFile(
        &reader,
        L"<r><method name='hide'/><deferredf name='Deferred.done'/><method name='hide'/>"
        L"<callbacksf name='Callbacks.add'/><ignored name='x'/><method/></r>",
        false);
    // Repeated names are kept, and an element without a "name" still adds an entry, an empty one.
    QCOMPARE(Qs(lists.List(methods)), (QStringList{"hide", "hide", ""}));
    QCOMPARE(Qs(lists.List(deferred)), (QStringList{"Deferred.done", "Callbacks.add"}));
    // A number that no list has gives an empty list, so it may be asked for without a check.
    QCOMPARE(Qs(lists.List(7)), QStringList());
    // Empties the lists, while a number handed out earlier may still be asked for.
    lists.Clear();
    QCOMPARE(Qs(lists.List(methods)), QStringList());
}

// Entries are built up in steps: a signature goes to the entry added last, and a parameter to the
// last signature of that entry. A step without its holder is refused and stores nothing.
void tst_JsCompletionKit::descriptionKeeper()
{
    CJsApiDescriptionKeeper keeper;
    QVERIFY(!keeper.Current());
    QVERIFY(!keeper.AddSignature(SJsApiSignature{L"lost", L"1", {}}));
    QVERIFY(!keeper.AddParam(SJsApiParam{L"lost", L"", L""}));
    SJsApiEntry entry;
    entry.name = L"Dialog";
    entry.description = L"first";
    keeper.Add(entry);
    // An entry is there by now but has no signature, so there is still nothing to put the
    // parameter in.
    QVERIFY(!keeper.AddParam(SJsApiParam{L"before any signature", L"", L""}));
    QVERIFY(keeper.AddSignature(SJsApiSignature{L"dialog(options)", L"1.0", {}}));
    QVERIFY(keeper.AddParam(SJsApiParam{L"options", L"Object", L"the options"}));
    // Entries under one name keep the order they were added in.
    entry.name = L"DIALOG";
    entry.description = L"first again";
    keeper.Add(entry);
    QCOMPARE(Q(keeper.Current()->description), QStringLiteral("first again"));

    // Taken entries come after the keeper's own of the same name.
    CJsApiDescriptionKeeper ui;
    entry.description = L"second";
    ui.Add(entry);
    entry.name = L"effect";
    ui.Add(entry);
    // Moves the entries over: the source is empty afterwards and has no current entry that could
    // take more signatures.
    keeper.TakeFrom(ui);
    QCOMPARE(ui.Size(), size_t(0));
    QVERIFY(!ui.Current());
    // The four are "Dialog", the two named "DIALOG" and "effect"; entries of equal name are not
    // merged.
    QCOMPARE(keeper.Size(), size_t(4));

    // All three spellings are found under the lower-case name, the keeper's own two before the one
    // taken over.
    const std::vector<SJsApiEntry> found = keeper.FindByName(L"dialog");
    QCOMPARE(int(found.size()), 3);
    QCOMPARE(Q(found[0].description), QStringLiteral("first"));
    QCOMPARE(int(found[0].signatures.size()), 1);
    QCOMPARE(Q(found[0].signatures[0].params[0].name), QStringLiteral("options"));
    QCOMPARE(Q(found[1].description), QStringLiteral("first again"));
    QCOMPARE(Q(found[2].description), QStringLiteral("second"));
    QCOMPARE(keeper.FindByName(L"effect").size(), size_t(1));
    // The name asked for is not lowered by the lookup, so callers have to pass it in lower case.
    QCOMPARE(keeper.FindByName(L"Dialog").size(), size_t(0));
    // Only the complete "&lt;" and "&gt;" are replaced. "&amp;lt;" stays as it is and is not
    // decoded in two steps, and "&lt" without its semicolon is left alone.
    QCOMPARE(Q(DecodeAngles(L"a &lt;b&gt; &amp;lt; &lt")), QStringLiteral("a <b> &amp;lt; &lt"));
}

void tst_JsCompletionKit::badInput()
{
    // A 50,000-character line: the window, the quote scan and the tag scan at its end
    // and in its middle.
    const QString longLine = QStringLiteral("var s = '") + QString(50000, QLatin1Char('a'));
    CTextPoint caret;
    CTesselDoc *document = Open(QStringLiteral("long.js"), longLine + "^\n", &caret);
    QVERIFY(document);
    TE::Editor::IDocBuffer *buffer = Buffer(document);
    // The window is limited in lines but not in columns: the whole line of 50,009 characters comes
    // back.
    QCOMPARE(int(JsTextWindow(buffer, caret).size()), longLine.size());
    QCOMPARE(FindOpenQuote(buffer, caret), -1);
    // The same line with the caret within the first 1000 columns: the quote at 8 is found, so the
    // -1 above comes from the limit and not from the text.
    QCOMPARE(FindOpenQuote(buffer, CTextPoint(20, 0)), 8);
    CTextPoint quote;
    // These four calls only have to return: at the end of the line, at its start, past its end and
    // on a line that does not exist. Their answers are not compared.
    FindStringAt(m_pKit->Parsed(document).get(), buffer, L"JS", caret, quote);
    FindStringAt(m_pKit->Parsed(document).get(), buffer, L"JS", CTextPoint(0, 0), quote);
    FindStringAt(m_pKit->Parsed(document).get(), buffer, L"JS", CTextPoint(60000, 0), quote);
    FindStringAt(m_pKit->Parsed(document).get(), buffer, L"JS", CTextPoint(0, 40), quote);
    QCOMPARE(FindOpenQuote(buffer, CTextPoint(0, 40)), -1);
    QCOMPARE(FindOpenQuote(buffer, CTextPoint(-1, 0)), -1);
    // The long line's window, for the scans below; the buffer goes with its document.
    const std::wstring window = JsTextWindow(buffer, caret);
    m_pKit->Close(document);

    // Characters of two UTF-16 units before the quote or the attribute: columns count
    // those units.
    document = Open(QStringLiteral("wide.js"),
                    QString::fromUtf8("x = \"\xF0\x9F\x98\x80\", y = $('#^\n"),
                    &caret);
    QVERIFY(document);
    // The emoji takes columns 5 and 6, which puts the quote at 16 and the caret at 18. Counted as
    // one character, it would shift both to the left by one.
    QCOMPARE(caret.x, 18);
    QCOMPARE(FindOpenQuote(Buffer(document), caret), 16);
    QVERIFY(FindStringAt(m_pKit->Parsed(document).get(), Buffer(document), L"JS", caret, quote));
    QCOMPARE(quote.x, 16);
    QVERIFY(Q(JsTextWindow(Buffer(document), quote)).endsWith(QLatin1String("$(")));
    m_pKit->Close(document);
    // The same for a tag: the emoji in the title fills columns 12 and 13, so "data-rel" starts at
    // 16 and its empty value at 25.
    document = Open(QStringLiteral("wide.html"),
                    QString::fromUtf8("<div title='\xF0\x9F\x98\x80' data-rel=^>\n"),
                    &caret);
    QVERIFY(document);
    QCOMPARE(Records(ScanTag(Buffer(document), CTextPoint(0, 0), caret)),
             QStringLiteral("9 'data-rel' 16,0-25,0 | 11 '' 25,0-25,0"));
    QCOMPARE(FindOpenQuote(nullptr, CTextPoint(0, 0)), -1);
    CJsContextInfo context;
    QVERIFY(!context.DetectFrameworkChainOf(window, -1, L"Selecta", true));
    QVERIFY(!context.DetectSelectorStringOf(window, L"Selecta"));
    // The start index is one past the end here, then far beyond it, then negative. Each gives an
    // empty chain without a read outside the text.
    QCOMPARE(CollectCallChain(window, int(window.size())).size(), size_t(0));
    QCOMPARE(CollectCallChain(window, 1 << 30).size(), size_t(0));
    QCOMPARE(CollectCallChain(window, -5).size(), size_t(0));
    QCOMPARE(FindCallOpenParen(window), -1);
    m_pKit->Close(document);

    // Seven characters, a value of 50,000 and then a second name. The caret at the end is in that
    // name, so nothing is reported, while one at index 9 is in the value, which runs from 7 to
    // 50,007.
    const std::wstring tag = L"<div a=" + std::wstring(50000, L'x') + L" b";
    QCOMPARE(Records(ScanTag(tag, int(tag.size()), CTextPoint(0, 0))), QString());
    QCOMPARE(Records(ScanTag(tag, 9, CTextPoint(0, 0))),
             QStringLiteral("9 'a' 5,0-50007,0 | 11 '' 7,0-50007,0"));
    QCOMPARE(Records(ScanTag(tag, -4, CTextPoint(0, 0))), QString());
    QCOMPARE(Records(ScanTag(L"", 3, CTextPoint(0, 0))), QString());
    // The value is returned in full, with no limit on its length. An empty name in the next line
    // matches no attribute.
    QCOMPARE(Q(GetAttributeValue(L"a", tag)).size(), 50000);
    QCOMPARE(Q(GetAttributeValue(L"", tag)), QString());

    // An empty document: every position is at an edge.
    CTesselDoc *empty = Open(QStringLiteral("empty.js"), QStringLiteral("^"), &caret);
    QVERIFY(empty);
    // In a document without text the first position is its only valid one. The others are past the
    // line's end, past the last line and before the start.
    for (const CTextPoint &at :
         {CTextPoint(0, 0), CTextPoint(5, 0), CTextPoint(0, 1), CTextPoint(-1, -1)}) {
        QCOMPARE(Q(JsTextWindow(Buffer(empty), at)), QString());
        QCOMPARE(FindOpenQuote(Buffer(empty), at), -1);
        TE::SyntaxParser::SScopeSymbol symbol;
        QVERIFY(!FindDeclaredVariable(
            m_pKit->Parsed(empty).get(), m_pKit->App(), L"JS", at, L"x", symbol));
        QCOMPARE(Records(ScanTag(Buffer(empty), CTextPoint(0, 0), at)), QString());
    }
    m_pKit->Close(empty);
}

// Supplies the main function for this test. The application it runs under has to be a
// CPluginKitApp, because itemRows() casts qApp to that type to reach the active view.
TESSEL_PLUGIN_KIT_MAIN(tst_JsCompletionKit)
#include "tst_jscompletionkit.moc"
