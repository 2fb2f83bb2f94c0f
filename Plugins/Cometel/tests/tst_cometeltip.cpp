// Cometel's function tooltip in the plug-in test kit, on the real parser and editor, with
// a small data file of its own: the name and owner found at the caret, the text written
// for a function, a property and a global, the preparation by name, the refusal outside
// scripts, the owner names (which prepare the handler), and anchor and hot range.

#include "PluginLib/JavaScript/JsFunctionTip.h"
#include "PluginLib/JavaScript/tests/JsTipKit.h"

#include <QtTest>

#include <memory>

using TE::Base::CTextPoint;
using TE::SyntaxParser::FunctionTTHandlerPtr;

namespace {

// The elements stand side by side, so order alone ties a desc, param or usage to the method before
// it, and a member to the class before it. The entries are chosen to tell cases apart: "call" has
// every part, "startup" has none, "get" is in both classes, and the last method has a description
// but an empty name.
const char kData[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<mjsac>
    <class name="Meteor"/>
        <method name="call" type="any"/>
        <desc value="Invokes a method." return="any"/>
        <param name="a" type="String" desc="the name"/>
        <param name="b" type="Object" desc="the arguments"/>
        <usage value="Meteor.call(name)"/>
        <member name="isClient" type="Boolean"/>
        <method name="startup"/>
        <method name="get"/>
    <class name="Session"/>
        <method name="get" type="any"/>
        <desc value="Reads a value."/>
        <method name=""/>
        <desc value="A description without a name."/>
    <globalf name="check"/>
</mjsac>
)xml";

// The whole text for "call", with its parts in the order head, description, usage, arguments,
// returns. Parameter types appear in the argument list and not in the head. Tests compare it
// character for character, so each blank and break counts.
const QString kCall = QStringLiteral("<b>call(</b>a,  b<b>)</b><br>"
                                     "<br><b>Decription</b><br>    Invokes a method.<br>"
                                     "<br><b>Usage</b><br>    Meteor.call(name)<br>"
                                     "<br><b>Arguments</b><br>    <b>a</b>    String    the name"
                                     "<br>    <b>b</b>    Object    the arguments"
                                     "<br><b>Returns</b><br>    any");

} // namespace

// Qt Test runs each slot and feeds it the rows of the slot with the same name plus "_data", so the
// two must be renamed together. All tests share one started kit, and those that open a document
// themselves close it again at their end.
class tst_CometelTip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void atTheCaret_data();
    void atTheCaret();
    void byName();
    void outsideScriptsKeepsThePreparation();
    void ownerNames_data();
    void ownerNames();
    void anchorAndRange_data();
    void anchorAndRange();
    void closedDocument();

private:
    // The "^" in the text marks the caret and is not part of the document: "Meteor.ca^ll" gives
    // caret column 9. The caret and the handler come back through the two pointers, and a test
    // checks the document and the handler before using them.
    CTesselDoc *Open(const QString &extension,
                     const QString &text,
                     CTextPoint *caret,
                     FunctionTTHandlerPtr *tip)
    {
        return m_tips.Open(extension, text, L"CMJSFunctionTTHandler", caret, tip);
    }
    // The name, owner, line and column getters are reached through the concrete class. The cast
    // gives null for a handler of another class, so this also relies on the plug-in making its
    // handlers from CJsFunctionTip.
    static TE::PluginLib::CJsFunctionTip *Base(const FunctionTTHandlerPtr &tip)
    {
        return dynamic_cast<TE::PluginLib::CJsFunctionTip *>(tip.get());
    }

    CJsTipKit m_tips;
};

// The data file has to be in place when the plug-in starts, so it is handed to Start together with
// the library and folder names. If this check fails, Qt Test runs none of the tests.
void tst_CometelTip::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.help = true;
    QVERIFY(m_tips.Start(QStringLiteral("libCometel.so"),
                         QStringLiteral("CometelData"),
                         {{QStringLiteral("mjsac.xml"), kData}},
                         L"Cometel Plugin",
                         options));
}

void tst_CometelTip::cleanupTestCase()
{
    m_tips.Stop();
}

// An empty key, owner and text together mean that nothing may be prepared at that caret. An empty
// owner with a key means a global.
void tst_CometelTip::atTheCaret_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("shown");

    // The caret splits the word, so the key has to be built from the letters on both sides of it:
    // "ca" and "ll".
    QTest::newRow("Meteor.ca^ll") << "js"
                                  << "Meteor.ca^ll('a', b);"
                                  << "call"
                                  << "Meteor" << kCall;
    QTest::newRow("right after the word, in TypeScript") << "ts"
                                                         << "Meteor.call^"
                                                         << "call"
                                                         << "Meteor" << kCall;
    QTest::newRow("blanks before the dot") << "js"
                                           << "Meteor .ca^ll()"
                                           << "call"
                                           << "Meteor" << kCall;
    // A property has no brackets and no sections, just its name and the type from the data.
    QTest::newRow("a property with its type") << "js"
                                              << "if (Meteor.isCl^ient) {}"
                                              << "isClient"
                                              << "Meteor"
                                              << "<b>isClient</b> - Boolean<br>";
    // In the data "startup" is followed directly by another method. Any section in its text would
    // have leaked in from "call" before it.
    QTest::newRow("a function with nothing but its name") << "js"
                                                          << "Meteor.start^up(f);"
                                                          << "startup"
                                                          << "Meteor"
                                                          << "<b>startup(</b><b>)</b><br>";
    // "get" is in both classes, and the description proves that Session's was found. Its method
    // element has a type but its desc has no return value, and no "Returns" part is expected: that
    // part comes from the desc.
    QTest::newRow("another class") << "js"
                                   << "Session.g^et('k')"
                                   << "get"
                                   << "Session"
                                   << "<b>get(</b><b>)</b><br><br><b>Decription</b><br>    "
                                      "Reads a value.<br>";
    // Without a dot the name is looked up among the globals, and the owner stays empty.
    QTest::newRow("a global, no dot") << "js"
                                      << "chec^k(x, String);"
                                      << "check"
                                      << ""
                                      << "<b>check(</b><b>)</b><br>";
    // Both Meteor and Session have a "get". The bare text, without "Reads a value.", shows that
    // the first name of the chain was taken and not the one next to the dot.
    QTest::newRow("the leftmost name owns") << "js"
                                            << "Meteor.Session.ge^t()"
                                            << "get"
                                            << "Meteor"
                                            << "<b>get(</b><b>)</b><br>";
    QTest::newRow("names keep their case") << "js"
                                           << "Meteor.CA^LL()"
                                           << ""
                                           << ""
                                           << "";
    // The method name exists, but under Meteor. A lookup by method name alone would wrongly find
    // it here.
    QTest::newRow("an owner the data lacks") << "js"
                                             << "x.ca^ll()"
                                             << ""
                                             << ""
                                             << "";
    // The reverse of the global row: a class's method must not be found when no owner is written
    // before it.
    QTest::newRow("a member as a global") << "js"
                                          << "ca^ll()"
                                          << ""
                                          << ""
                                          << "";
    // The caret is on the page's second line, so the position has to be right for the whole page
    // and not just within the script.
    QTest::newRow("a script in a page") << "html"
                                        << "<script>\nMeteor.ca^ll();\n</script>"
                                        << "call"
                                        << "Meteor" << kCall;
    QTest::newRow("the page's text") << "html"
                                     << "<p>Meteor.ca^ll</p>"
                                     << ""
                                     << ""
                                     << "";
    // The word after the dot is empty and Session holds a method with an empty name, so a plain
    // comparison of names would match. The handler has to turn down the empty key.
    QTest::newRow("a description without a name") << "js"
                                                  << "Session.^"
                                                  << ""
                                                  << ""
                                                  << "";
    // There is no character before the caret here, so a search to the left must stop at column 0.
    QTest::newRow("at the text's start") << "js"
                                         << "^"
                                         << ""
                                         << ""
                                         << "";
}

void tst_CometelTip::atTheCaret()
{
    QFETCH(QString, extension);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, owner);
    QFETCH(QString, shown);
    m_tips.CheckAtTheCaret(L"CMJSFunctionTTHandler", extension, text, key, owner, shown);
}

// Looks functions up by owner and name without using the caret. The steps share one handler, so
// each also shows that the result before it was replaced.
void tst_CometelTip::byName()
{
    CTextPoint caret;
    FunctionTTHandlerPtr tip;
    CTesselDoc *document = Open(QStringLiteral("js"), QStringLiteral("var a;\nx^"), &caret, &tip);
    QVERIFY(document);
    QVERIFY(tip);
    QVERIFY(tip->PrepareByName(L"Meteor", L"call"));
    QCOMPARE(QString::fromStdWString(tip->GetText()), kCall);
    // The position is not one of the name's.
    QCOMPARE(Base(tip)->GetLine(), 0);
    QCOMPARE(Base(tip)->GetColumn(), 0);
    // A name that is not found clears the earlier text. This differs from Prepare outside a
    // script, which leaves the earlier preparation standing.
    QVERIFY(!tip->PrepareByName(L"Meteor", L"nothing"));
    QCOMPARE(QString::fromStdWString(tip->GetText()), QString());
    // "call" exists, but under Meteor: owner and name have to match together.
    QVERIFY(!tip->PrepareByName(L"Session", L"call"));
    // A description without a name shows nothing.
    QVERIFY(!tip->PrepareByName(L"Session", L""));
    // An empty owner asks for a global.
    QVERIFY(tip->PrepareByName(L"", L"check"));
    m_tips.Kit()->Close(document);
}

// A refused Prepare has to leave name, owner, position and text as they were, so all four are
// compared after the refusal.
void tst_CometelTip::outsideScriptsKeepsThePreparation()
{
    const QString text = QStringLiteral("<script>\nMeteor.call();\n</script>\n<p>Meteor.ca^ll</p>");
    CTextPoint caret;
    FunctionTTHandlerPtr tip;
    CTesselDoc *document = Open(QStringLiteral("html"), text, &caret, &tip);
    QVERIFY(document);
    QVERIFY(tip);
    QVERIFY(tip->Prepare(9, 1, false));
    QVERIFY(!tip->Prepare(caret.x, caret.y, false));
    QCOMPARE(QString::fromStdWString(Base(tip)->GetFunctionName()), QStringLiteral("call"));
    QCOMPARE(QString::fromStdWString(Base(tip)->GetOwnerName()), QStringLiteral("Meteor"));
    QCOMPARE(CTextPoint(Base(tip)->GetColumn(), Base(tip)->GetLine()), CTextPoint(9, 1));
    QCOMPARE(QString::fromStdWString(tip->GetText()), kCall);
    m_tips.Kit()->Close(document);
}

// The third column is the function name the handler should hold after the owners were asked for.
void tst_CometelTip::ownerNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("owners");
    QTest::addColumn<QString>("prepared");

    QTest::newRow("Meteor.ca") << "Meteor.ca^ll()" << QStringList{"Meteor"} << "call";
    // Here the name next to the dot is the owner, while preparing at the caret takes the leftmost
    // one. The same text gives Meteor in the rows of atTheCaret.
    QTest::newRow("the nearest name") << "Meteor.Session.ge^t()" << QStringList{"Session"} << "get";
    // "prototype" is skipped, so the owner is the name before it and the method is still found
    // under Meteor.
    QTest::newRow("prototype dropped")
        << "Meteor.prototype.ca^ll()" << QStringList{"Meteor"} << "call";
    // The name before the dot is not in the data, so nothing can be prepared and the list is empty
    // rather than holding "x".
    QTest::newRow("a chain that prepares nothing") << "x.ca^ll()" << QStringList{} << "";
    QTest::newRow("no chain") << "chec^k()" << QStringList{} << "check";
    QTest::newRow("the text's start") << "^" << QStringList{} << "";
}

void tst_CometelTip::ownerNames()
{
    QFETCH(QString, text);
    QFETCH(QStringList, owners);
    QFETCH(QString, prepared);
    CTextPoint caret;
    FunctionTTHandlerPtr tip;
    CTesselDoc *document = Open(QStringLiteral("js"), text, &caret, &tip);
    QVERIFY(document);
    QVERIFY(tip);
    // Something else prepared first.
    QVERIFY(tip->PrepareByName(L"", L"check"));
    QCOMPARE(CJsTipKit::OwnerNames(*tip, caret), owners);
    // The name and the position are compared just for rows that expect an owner.
    if (!owners.isEmpty()) {
        QCOMPARE(QString::fromStdWString(Base(tip)->GetFunctionName()), prepared);
        QCOMPARE(CTextPoint(Base(tip)->GetColumn(), Base(tip)->GetLine()), caret);
    }
    // These documents have a single line, so five lines further down is past the end of the text.
    // The answer there has to be an empty list.
    QCOMPARE(int(tip->GetOwnerNames(CTextPoint(0, caret.y + 5)).size()), 0);
    m_tips.Kit()->Close(document);
}

// Each point is written as column, then line, and the three are separated by blanks.
void tst_CometelTip::anchorAndRange_data()
{
    QTest::addColumn<QString>("text");
    // The anchor, the hot range's begin and its end.
    QTest::addColumn<QString>("points");

    // The hot range covers the one character after the caret: from 9 to 10 on the same line.
    QTest::newRow("inside a word") << "Meteor.ca^ll"
                                   << "9,0 9,0 10,0";
    // The character after the caret is the line break, so the range ends at column 0 of the next
    // line.
    QTest::newRow("across a line end") << "f();\nMeteor.call^\nx"
                                       << "11,1 11,1 0,2";
    // No character follows the caret, so the range is empty and its end equals its begin.
    QTest::newRow("at the text's end") << "Meteor.call^"
                                       << "11,0 11,0 11,0";
}

void tst_CometelTip::anchorAndRange()
{
    QFETCH(QString, text);
    QFETCH(QString, points);
    m_tips.CheckAnchorAndRange(L"CMJSFunctionTTHandler", text, points);
}

void tst_CometelTip::closedDocument()
{
    // The text comes from the data alone; what needs the document says so.
    m_tips.CheckClosedDocument(L"CMJSFunctionTTHandler", QStringLiteral("Meteor.ca^ll()"), kCall);
}

TESSEL_PLUGIN_KIT_MAIN(tst_CometelTip)
#include "tst_cometeltip.moc"
