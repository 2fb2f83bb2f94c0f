// Panora's function tooltip in the plug-in test kit, on the real parser and editor, with
// a small data file of its own: the name and owner found at the caret in scripts (Vue's
// members and objects, options, members of a variable made with new Vue) and among a
// start tag's attributes, the text written for them, the owner names read before the
// caret, and the anchor and hot range over the active view.

#include "PluginLib/JavaScript/JsFunctionTip.h"
#include "PluginLib/JavaScript/tests/JsTipKit.h"

#include <QtTest>

#include <memory>

using TE::Base::CTextPoint;
using TE::SyntaxParser::FunctionTTHandlerPtr;

namespace {

// Vue with a described function, one with nothing but its name, a property, an instance
// function, an object with a member, and an option; a directive, and two tags that
// share a prop's name.
const char kCode[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<vjsac>
    <class name="Vue"/>
    <function name="component" static="1" return="Function" usage="Vue.component(id)"/>
    <desc value="Registers a component."/>
    <function name="nextTick" static="1"/>
    <member name="version" static="1" type="string"/>
    <desc value="The version."/>
    <function name="$watch"/>
    <desc value="Watches."/>
    <object name="config"/>
    <member name="silent" type="boolean"/>
    <desc value="Quiet."/>
    <option name="data" type="Object"/>
    <details value="The data."/>
</vjsac>
)xml";

// The space that ends the v-show description separates it from the "Expects: any" added in the
// tip. Both tags have a prop called name with different texts, so a row can tell which one was
// shown.
const char kHtml[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<vjsdirective>
    <directive name="v-show" expects="any"/>
    <desc value="Toggles display. "/>
    <tag name="a-tag"/>
    <prop name="name" value="prop of a"/>
    <tag name="b-tag"/>
    <prop name="name" value="prop of b"/>
</vjsdirective>
)xml";

// The sections follow a fixed order: name, description, usage, return type. Usage and return type
// come from attributes of the function element, the description from the element after it.
const QString kComponent = QStringLiteral("<b>component()</b><br><br>Registers a component.<br>"
                                          "<br><b>Usage</b><br>    Vue.component(id)<br>"
                                          "<br><b>Returns</b><br>    Function");
// With neither usage nor return type in the data, the tip ends after the description's line break.
const QString kWatch = QStringLiteral("<b>$watch()</b><br><br>Watches.<br>");

} // namespace

// One started kit serves all the rows, so the tests that open a document themselves also close it.
class tst_PanoraTip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void atTheCaret_data();
    void atTheCaret();
    void ownerNames_data();
    void ownerNames();
    void anchorAndRange_data();
    void anchorAndRange();
    void closedDocument();
    void mouseRestingShowsIt();

private:
    // The "^" in a text marks the caret and is taken out before the document is opened; its place
    // comes back through caret.
    CTesselDoc *Open(const QString &extension,
                     const QString &text,
                     CTextPoint *caret,
                     FunctionTTHandlerPtr *tip)
    {
        return m_tips.Open(extension, text, L"CVJSFunctionTTHandler", caret, tip);
    }

    CJsTipKit m_tips;
};

void tst_PanoraTip::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    options.linter = true;
    // The two small files are given by name and content, so the expected texts depend on the
    // constants above and not on the plug-in's full data.
    QVERIFY(m_tips.Start(
        QStringLiteral("libPanora.so"),
        QStringLiteral("PanoraData"),
        {{QStringLiteral("vjsac.xml"), kCode}, {QStringLiteral("vjsdirective.xml"), kHtml}},
        L"Panora Plugin",
        options));
}

void tst_PanoraTip::cleanupTestCase()
{
    m_tips.Stop();
}

void tst_PanoraTip::atTheCaret_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("text");
    // An empty key, owner and text together mean that no tip is expected at the caret. An empty
    // owner next to a key is a name found without a class in front of it.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Vue.comp^onent") << "js"
                                    << "Vue.comp^onent(x);"
                                    << "component"
                                    << "Vue" << kComponent;
    // The caret touches the word's last letter and also ends the text; the whole word is still
    // taken.
    QTest::newRow("right after the word") << "ts"
                                          << "Vue.component^"
                                          << "component"
                                          << "Vue" << kComponent;
    // nextTick has no description, and its place stays as an empty line: three breaks follow the
    // name instead of text.
    QTest::newRow("an empty description") << "js"
                                          << "Vue.next^Tick(f)"
                                          << "nextTick"
                                          << "Vue"
                                          << "<b>nextTick()</b><br><br><br>";
    // A property is written without "()" and with its type behind the name.
    QTest::newRow("a property with its type") << "js"
                                              << "Vue.vers^ion"
                                              << "version"
                                              << "Vue"
                                              << "<b>version</b> - string<br><br>The version.<br>";
    // The member is found through the chain config, Vue, but the owner stays empty, unlike for a
    // member directly on Vue.
    QTest::newRow("a member of Vue's object") << "js"
                                              << "Vue.config.sil^ent = true;"
                                              << "silent"
                                              << ""
                                              << "<b>silent</b> - boolean<br><br>Quiet.<br>";
    QTest::newRow("an option, no dot") << "js"
                                       << "new Vue({ da^ta: 1 })"
                                       << "data"
                                       << ""
                                       << "<b>data</b> - Object<br><br>The data.<br>";
    // The declaration one line up ties vm to Vue, so an instance function is found, and the owner
    // given is the class and not the variable.
    QTest::newRow("a variable made with new Vue") << "js"
                                                  << "var vm = new Vue({});\nvm.$wat^ch('a', f);"
                                                  << "$watch"
                                                  << "Vue" << kWatch;
    QTest::newRow("a variable of another class") << "js"
                                                 << "var vm = new Foo();\nvm.$wat^ch('a', f);"
                                                 << ""
                                                 << ""
                                                 << "";
    // Without a declaration nothing links vm to Vue, so a member name that exists in the data is
    // not enough.
    QTest::newRow("an undeclared variable") << "js"
                                            << "vm.$wat^ch('a', f);"
                                            << ""
                                            << ""
                                            << "";
    QTest::newRow("a name Vue does not have") << "js"
                                              << "Vue.mis^sing()"
                                              << ""
                                              << ""
                                              << "";
    QTest::newRow("a script in a page") << "html"
                                        << "<script>\nVue.comp^onent(x);\n</script>"
                                        << "component"
                                        << "Vue" << kComponent;
    QTest::newRow("a directive among the attributes")
        << "html"
        << "<div v-sh^ow=\"a\"></div>"
        << "v-show"
        << ""
        << "<b>v-show</b><br><br>Toggles display. Expects: any<br>";
    // The tag has no ">" and the text ends at the word, as while typing; the attribute must be
    // recognised all the same.
    QTest::newRow("a start tag being typed")
        << "html"
        << "<p>\n<div v-sh^ow"
        << "v-show"
        << ""
        << "<b>v-show</b><br><br>Toggles display. Expects: any<br>";
    // The match ignores case, and both key and tip use the spelling of the data.
    QTest::newRow("a directive typed in capitals")
        << "html"
        << "<div id=\"x\" V-SHOW^></div>"
        << "v-show"
        << ""
        << "<b>v-show</b><br><br>Toggles display. Expects: any<br>";
    // The caret is in b-tag, but the description shown is the first in the data, which is a-tag's.
    QTest::newRow("two descriptions: the first shown") << "html"
                                                       << "<b-tag na^me=\"n\"></b-tag>"
                                                       << "name"
                                                       << ""
                                                       << "<b>name</b><br><br>prop of a<br>";
    // v-show is a known directive, but here it stands as the element's name. This row and the next
    // two check that the place counts and not just the word.
    QTest::newRow("on the tag's name") << "html"
                                       << "<v-sh^ow></v-show>"
                                       << ""
                                       << ""
                                       << "";
    QTest::newRow("in an attribute's value") << "html"
                                             << "<div title=\"v-sh^ow\"></div>"
                                             << ""
                                             << ""
                                             << "";
    QTest::newRow("in the text of an element") << "html"
                                               << "<p>v-sh^ow</p>"
                                               << ""
                                               << ""
                                               << "";
    // The open bracket lies beyond a run of 10,000 characters, so looking back from the caret has
    // to cope with a long line and still find Vue.
    QTest::newRow("a bracket 10,000 characters back")
        << "js"
        << QStringLiteral("f(") + QString(10000, QLatin1Char('x'))
               + QStringLiteral(" Vue.comp^onent")
        << "component"
        << "Vue" << kComponent;
    QTest::newRow("at the text's start") << "js"
                                         << "^"
                                         << ""
                                         << ""
                                         << "";
}

void tst_PanoraTip::atTheCaret()
{
    QFETCH(QString, extension);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, owner);
    QFETCH(QString, shown);
    // The kit opens the text and compares key, owner and shown text; the lambda adds what is
    // particular to this tip. It takes key by reference, which holds as long as the call does.
    m_tips.CheckAtTheCaret(L"CVJSFunctionTTHandler",
                           extension,
                           text,
                           key,
                           owner,
                           shown,
                           [&key](TE::PluginLib::CJsFunctionTip &tip) {
                               QCOMPARE(QString::fromStdWString(tip.GetFunctionName()), key);
                               // Preparing by name is refused even for a function that is in the
                               // data: this tip is found from a position in the text.
                               QVERIFY(!tip.PrepareByName(L"Vue", L"component"));
                           });
}

void tst_PanoraTip::ownerNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("owners");

    // prototype is stepped over and the class before it is the owner.
    QTest::newRow("Vue.prototype.") << "Vue.prototype.^" << QStringList{"Vue"};
    // The begun word does not count: the search starts at the dot before it.
    QTest::newRow("Vue.prototype.$wa, a word begun") << "Vue.prototype.$wa^" << QStringList{"Vue"};
    QTest::newRow("Vue.") << "x = Vue.^" << QStringList{"Vue"};
    QTest::newRow("Vue .ext") << "Vue .ext^" << QStringList{"Vue"};
    QTest::newRow("two lines up") << "a;\nb;\nc;\nVue.\n\n^" << QStringList{};
    // config is an object of Vue, not a class, so Vue is not reported as the owner here.
    QTest::newRow("Vue.config.") << "Vue.config.^" << QStringList{};
    QTest::newRow("prototype alone") << "prototype.^" << QStringList{};
    QTest::newRow("another object") << "vm.^" << QStringList{};
    QTest::newRow("no dot") << "Vue^" << QStringList{};
    QTest::newRow("the text's start") << "^" << QStringList{};
}

void tst_PanoraTip::ownerNames()
{
    QFETCH(QString, text);
    QFETCH(QStringList, owners);
    CTextPoint caret;
    FunctionTTHandlerPtr tip;
    CTesselDoc *document = Open(QStringLiteral("js"), text, &caret, &tip);
    // A failed check leaves the function at once, so the calls through document and tip below
    // never meet a null pointer.
    QVERIFY(document);
    QVERIFY(tip);
    QCOMPARE(CJsTipKit::OwnerNames(*tip, caret), owners);
    // Every caret here ends its line: a column past the end reads the same.
    QCOMPARE(int(tip->GetOwnerNames(CTextPoint(caret.x + 50, caret.y)).size()), owners.size());
    // A position past the text answers nothing, without an error.
    QCOMPARE(int(tip->GetOwnerNames(CTextPoint(0, caret.y + 5)).size()), 0);
    // The kit lives on for the next row, so the document is closed here and not left among the
    // open ones.
    m_tips.Kit()->Close(document);
}

void tst_PanoraTip::anchorAndRange_data()
{
    QTest::addColumn<QString>("text");
    // The anchor, the hot range's begin and its end.
    QTest::addColumn<QString>("points");

    // Points are written as column,line. The caret stands behind "Vue.comp", eight characters, so
    // anchor and begin are 8,0 and the range covers one character up to 9,0.
    QTest::newRow("inside a word") << "Vue.comp^onent"
                                   << "8,0 8,0 9,0";
    // At column 13 the line is over, so the one step forward leads to the start of the next line,
    // 0,2.
    QTest::newRow("across a line end") << "f();\nVue.component^\nx"
                                       << "13,1 13,1 0,2";
    // There is nothing to step over at the end of the text, so the range is empty: begin and end
    // are both 13,0.
    QTest::newRow("at the text's end") << "Vue.component^"
                                       << "13,0 13,0 13,0";
}

void tst_PanoraTip::anchorAndRange()
{
    QFETCH(QString, text);
    QFETCH(QString, points);
    m_tips.CheckAnchorAndRange(L"CVJSFunctionTTHandler", text, points);
}

void tst_PanoraTip::closedDocument()
{
    // The kept descriptions still give the text; the document is gone for the rest.
    m_tips.CheckClosedDocument(
        L"CVJSFunctionTTHandler", QStringLiteral("Vue.comp^onent"), kComponent);
}

void tst_PanoraTip::mouseRestingShowsIt()
{
    CTextPoint caret;
    FunctionTTHandlerPtr tip;
    // The caret is left at the end of the second line, away from both words asked about, so the
    // tips below must come from the given positions.
    CTesselDoc *document = Open(
        QStringLiteral("js"), QStringLiteral("Vue.component(x);\nfoo.bar();^"), &caret, &tip);
    QVERIFY(document);
    QCOMPARE(m_tips.Kit()->ToolTipText(document, CTextPoint(6, 0)), kComponent);
    QCOMPARE(m_tips.Kit()->ToolTipText(document, CTextPoint(5, 1)), QString());
    m_tips.Kit()->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_PanoraTip)
#include "tst_panoratip.moc"
