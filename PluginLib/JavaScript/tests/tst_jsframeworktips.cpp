// Function tooltips of Kinetra, Glowen, Spinal and Facetry: the four plug-ins loaded
// together in the kit on the real parser and editor, switched on, each with a small data
// file of its own. A text with the caret at "^" is opened; the document's tooltip handler
// of the plug-in is prepared there; the table gives the answer, the function name, the
// object name, the chain the lookup got and the start of the text. The writers' HTML is
// checked on records of the test's own.

#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IPlugin.h"
#include "Interface/ViewLine.h"
#include "PluginLib/JavaScript/JsFunctionTip.h"

#include <QtTest>

#include <memory>

using TE::Base::CTextPoint;
using TE::PluginLib::CJsApiFunctionTip;
using TE::PluginLib::SACMember;
using TE::SyntaxParser::FunctionTTHandlerPtr;

namespace {

// The rows are flat: a method belongs to the class row above it and a desc row to the method above
// it, so bar is found under Foo with "Foo's bar" as its text. The tables below rest on these
// names. render is known only under Component, and React.useState is in Kinetra's data alone,
// which is why its tooltip row stands outside the loop shared with Glowen.
const char kKinetraData[] = R"xml(<rjsac>
<function name="setState" desc="sets the state" value="setState(updater)"/>
<function name="foo"/>
<class name="React" desc="the library"/>
<method name="useState"/>
<class name="Component" desc="the base of components"/>
<method name="render"/>
<class name="Foo"/>
<method name="bar"/>
<desc value="Foo's bar"/>
</rjsac>
)xml";

// The functions keep their text in descr and def here, where Kinetra's use desc and value, yet
// both must give the same HTML. The rows that run for both plug-ins need setState, foo, Component
// and Foo.bar in both data sets with the same texts; change one only together with the other.
const char kGlowenData[] = R"xml(<ejsac>
<function name="setState" descr="sets the state" def="setState(updater)"/>
<function name="foo"/>
<class name="Component" desc="the base of components"/>
<class name="Foo"/>
<method name="bar"/>
<desc value="Foo's bar"/>
</ejsac>
)xml";

// extend, save and render belong to the object Model, itself inside Backbone, so they are reached
// by the chain Model,Backbone. alert is listed as a global to show that a bare name gets no
// tooltip even when the data knows it.
const char kSpinalData[] = R"xml(<bjsac>
<globalf name="alert" descr="" def=""/>
<class name="Backbone"/>
<object name="Model" Value="" desc=""/>
<function name="extend" type="function"/>
<usage value="extend(properties, [classProperties])"/>
<desc value="makes a subclass"/>
<function name="save" type="function"/>
<usage value="save()"/>
<function name="render" type="function"/>
</bjsac>
)xml";

// The class named "this" holds what is found on a chain that starts at this, and the param row
// gives navigate its argument. click has no class, so an attribute of a template can find it
// without an object.
const char kFacetryData[] = R"xml(<atsapi>
<function name="click" usage="click()"/>
<class name="Router"/>
<method name="navigate" return="Promise"/>
<param name="url" type="string" desc="where to go"/>
<class name="this"/>
<method name="load"/>
</atsapi>
)xml";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

QString Joined(const std::vector<std::wstring> &parts)
{
    QStringList out;
    for (const std::wstring &part : parts)
        out << Q(part);
    return out.join(QLatin1Char(','));
}

// Column first, then line, both counted from zero: the caret in "x = setSt^ate(" reads as "9,0".
QString Place(const TE::Editor::CViewIterator &it)
{
    const CTextPoint pos = it.GetDocIterator().GetPos();
    return QStringLiteral("%1,%2").arg(pos.x).arg(pos.y);
}

} // namespace

// The slots share one running kit, started once with the four plug-ins on. A test opens a text
// with Open(), gets the handler of one plug-in from the parsed document, prepares it at a position
// or by name, and then reads the text and the names that the preparation left in it. Qt Test runs
// the slots in the order they are declared, so a new test goes above switchedOff(): after it no
// plug-in is active and Open() would find no handler.
class tst_JsFrameworkTips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void prepare_data();
    void prepare();
    void keptOutsideScript();
    void chainWriter_data();
    void chainWriter();
    void otherWriters_data();
    void otherWriters();
    void spinalOwnerNames_data();
    void spinalOwnerNames();
    void byName();
    void anchorAndRange_data();
    void anchorAndRange();
    void askedAtTheCall_data();
    void askedAtTheCall();
    void badInput();
    // Last: switches the plug-ins off.
    void switchedOff();

private:
    // Opens the text (caret at "^") as a file with that extension; the document's tooltip
    // handler of that class name.
    FunctionTTHandlerPtr
    Open(const QString &extension, const QString &text, const QString &handler, CTextPoint *caret);

    // Made in initTestCase() and released in cleanupTestCase(); the documents the tests open come
    // from it.
    std::unique_ptr<CPluginTestKit> m_kit;
    // Not owned here. Each Open() sets it anew, to null when the opening failed, so tests that
    // need the document itself must use it before they open another.
    CTesselDoc *m_pLast = nullptr;
    // Numbers the files, so that two texts with the same extension never share a path within a
    // run: t1.js, then t2.js.
    int m_nFiles = 0;
};

// When a check here fails, Qt Test skips the test functions, so they may count on a running kit
// with four active plug-ins. The order matters: the kit comes first because it knows the
// application path, then the libraries and data files are put in place, then the application
// starts, and only then can the plug-ins be looked up and switched on.
void tst_JsFrameworkTips::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    options.linter = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    // The libraries come from the build's directory named by the environment. When the variable is
    // unset the string is empty, the path becomes "/Plugins/libKinetra.so", and the check on the
    // installation has to catch it.
    const QString plugins = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/");
    // The data files go under the kit's own application path, not beside the built libraries, so
    // the plug-ins read the small sets above.
    const QString data = QString::fromStdWString(m_kit->App()->GetAppPath()) + "/Plugins/";
    // Ties each library to the path and the contents of its data file; the path is relative to the
    // Plugins directory of the application.
    const struct
    {
        const char *library;
        const char *file;
        const char *xml;
    } plugs[] = {{"libKinetra.so", "KinetraData/rjsac.xml", kKinetraData},
                 {"libGlowen.so", "GlowenData/ejsac.xml", kGlowenData},
                 {"libSpinal.so", "SpinalData/bjsac.xml", kSpinalData},
                 {"libFacetry.so", "FacetryData/atsapidescr.xml", kFacetryData}};
    for (const auto &plug : plugs) {
        QVERIFY(m_kit->InstallPlugin(plugins + QLatin1String(plug.library)));
        QVERIFY(writeAll(data + QLatin1String(plug.file), plug.xml));
    }
    QVERIFY(m_kit->Start());
    // Plug-ins are looked up by their display name, not by the library's file name. switchedOff()
    // uses the same four names.
    for (const wchar_t *name :
         {L"Kinetra Plugin", L"Glowen Plugin", L"Spinal Plugin", L"Facetry Plugin"}) {
        TE::SDK::IPlugin *plugin = m_kit->App()->GetPlugin(name);
        QVERIFY2(plugin, qPrintable(Q(name)));
        // The first activation handler is the switch for the whole plug-in; switchedOff() turns
        // the same one off again.
        plugin->GetActivateHandlers().front()->Activate(true);
        QVERIFY(plugin->GetActivateHandlers().front()->IsActive());
    }
}

void tst_JsFrameworkTips::cleanupTestCase()
{
    // Ends the kit within the test run instead of leaving it to the destructor of the test object.
    // This also runs after a failed start, where resetting an empty pointer does nothing.
    m_kit.reset();
}

// Writes the text to a new file, opens it and searches the tooltip managers of the parsed document
// for a handler with the given name. The result is null both when the document did not open and
// when no such handler is registered, so callers check it before use. The caret is filled from the
// "^" mark.
FunctionTTHandlerPtr tst_JsFrameworkTips::Open(const QString &extension,
                                               const QString &text,
                                               const QString &handler,
                                               CTextPoint *caret)
{
    const QString path = m_kit->WorkDir() + QStringLiteral("/t%1.").arg(++m_nFiles) + extension;
    m_pLast = m_kit->OpenWithCaret(path, text, caret);
    if (!m_pLast)
        return {};
    for (const auto &component : m_kit->Parsed(m_pLast)->GetComponents(L"IFunctionHelpTTManager")) {
        auto *manager = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(component.get());
        // The components come through a general interface; one that is not a tooltip manager is
        // passed over.
        if (!manager)
            continue;
        for (const FunctionTTHandlerPtr &tip : manager->GetHandlers()) {
            // The plug-ins are active together, so a document can carry several handlers; the name
            // picks the one under test and the first match is taken.
            if (Q(tip->GetName()) == handler)
                return tip;
        }
    }
    return {};
}

// In the rows without an answer the function name is empty, but the object and the chain may still
// be filled: they show how far the reading of the text came before the lookup failed.
void tst_JsFrameworkTips::prepare_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("object");
    // The chain the lookup got ("-" for none).
    QTest::addColumn<QString>("chain");
    // The start of the text when prepared.
    QTest::addColumn<QString>("head");
    const QString r = QStringLiteral("CRJSFunctionTTHandler");
    const QString e = QStringLiteral("CEJSFunctionTTHandler");
    const QString b = QStringLiteral("CBJSFunctionTTHandler");
    const QString a = QStringLiteral("CATSFunctionTTHandler");
    const QString js = QStringLiteral("js");
    // Kinetra and Glowen must behave alike, so these rows are made once for each of them. The
    // prefix keeps the row names apart.
    for (const QString &h : {r, e}) {
        const QString n = h == r ? QStringLiteral("Kinetra: ") : QStringLiteral("Glowen: ");
        // The caret stands behind the last letter, at column 12, and still counts as being on the
        // name. The text is given in full here to fix the order of its sections; most later rows
        // give only its beginning.
        QTest::newRow(qPrintable(n + "after the name"))
            << h << js << "x = setState^(" << true << "setState"
            << ""
            << "-"
            << "<b>setState(</b><b>)</b><br><br><b>Decription</b><br>    sets the state<br>"
               "<br><b>Usage</b><br>    setState(updater)<br>";
        QTest::newRow(qPrintable(n + "on the first letter"))
            << h << js << "x = ^setState(" << true << "setState"
            << ""
            << "-"
            << "<b>setState(</b>";
        // setState is known as a plain function, not as a member of this, so there is no answer
        // even though the name is in the data. An object in front must not be ignored.
        QTest::newRow(qPrintable(n + "this: the chain and the object"))
            << h << js << "this.setSt^ate(" << false << ""
            << "this"
            << "this"
            << "";
        // A class is answered as well as a function, but its name gets no brackets.
        QTest::newRow(qPrintable(n + "a class name"))
            << h << js << "new Comp^onent(" << true << "Component"
            << ""
            << "-"
            << "<b>Component</b><br><br><b>Decription</b><br>    the base of components<br>";
        // render exists under Component, but neither a nor b leads there. With two names in front
        // the object stays empty, while the chain still holds both, nearest first.
        QTest::newRow(qPrintable(n + "two names before: no object"))
            << h << js << "a.b.ren^der(" << false << ""
            << ""
            << "b,a"
            << "";
        // No bracket is needed after the name, and the name may touch both ends of the text.
        QTest::newRow(qPrintable(n + "the whole document")) << h << js << "fo^o" << true << "foo"
                                                            << ""
                                                            << "-"
                                                            << "<b>foo(</b><b>)</b><br>";
        QTest::newRow(qPrintable(n + "a single letter")) << h << js << "^f" << false << ""
                                                         << ""
                                                         << "-"
                                                         << "";
        // Nothing follows the dot, so there is no name to look up, yet the object and the chain
        // are already read.
        QTest::newRow(qPrintable(n + "after a dot")) << h << js << "obj.^" << false << ""
                                                     << "obj"
                                                     << "obj"
                                                     << "";
        // The type from the declaration takes the variable's place: s becomes Foo in both the
        // object and the chain, and bar is found there.
        QTest::newRow(qPrintable(n + "a declared variable's type"))
            << h << js << "var s = new Foo();\ns.ba^r(" << true << "bar"
            << "Foo"
            << "Foo"
            << "<b>bar(</b><b>)</b><br><br><b>Decription</b><br>    Foo's bar<br>";
        // s is declared twice and the first declaration decides. It has no type, so the chain
        // keeps the variable's own name and the object stays empty; if the later one counted, the
        // row would find bar as the row above does.
        QTest::newRow(qPrintable(n + "the first variable has no type"))
            << h << js << "var s;\nvar s = new Foo();\ns.ba^r(" << false << ""
            << ""
            << "s"
            << "";
        QTest::newRow(qPrintable(n + "in a TypeScript file"))
            << h << "ts"
            << "let x = setState^(" << true << "setState"
            << ""
            << "-"
            << "<b>setState(</b>";
        // foo is in the data of both plug-ins, so only the place of the caret, inside a style
        // sheet, can be the reason for no answer.
        QTest::newRow(qPrintable(n + "in a page's style sheet"))
            << h << "html"
            << "<html><style>foo^ {}</style></html>" << false << ""
            << ""
            << "-"
            << "";
    }
    QTest::newRow("Kinetra: a member of React")
        << r << js << "React.useSt^ate(" << true << "useState"
        << "React"
        << "React"
        << "<b>useState(</b><b>)</b><br>";
    // The arguments in the brackets are cut out of the usage row, as the data holds no parameters
    // for extend. Both names go into the chain and the object stays empty.
    QTest::newRow("Spinal: through Backbone's object")
        << b << js << "Backbone.Model.ext^end(" << true << "extend"
        << ""
        << "Model,Backbone"
        << "<b>extend(</b>properties, [classProperties]<b>)</b><br>"
           "<br><b>Decription</b><br>    makes a subclass<br>"
           "<br><b>Usage</b><br>    extend(properties, [classProperties])<br>";
    // The dotted type of the variable is taken apart into the same chain that Backbone.Model
    // written out would give. The usage save() has nothing between its brackets, so the heading
    // has nothing there either.
    QTest::newRow("Spinal: a variable of a type inside Backbone")
        << b << js << "var m = new Backbone.Model();\nm.sa^ve(" << true << "save"
        << ""
        << "Model,Backbone"
        << "<b>save(</b><b>)</b><br><br><b>Usage</b><br>    save()<br>";
    // alert is in the data as a global, yet without a dot there is no lookup. The chain is an
    // empty string and not "-", because prepare() shows Spinal's chain in any case.
    QTest::newRow("Spinal: a name without a dot") << b << js << "ale^rt(" << false << ""
                                                  << ""
                                                  << ""
                                                  << "";
    // render is known under Model, but this does not stand for a Backbone object here, and the
    // chain stays empty.
    QTest::newRow("Spinal: this is left out") << b << js << "this.ren^der(" << false << ""
                                              << ""
                                              << ""
                                              << "";
    // The declared type is reported as the object, but as it does not lie inside Backbone, the
    // chain keeps the variable's own name and save is not found.
    QTest::newRow("Spinal: a variable of another type")
        << b << js << "var d = new Date();\nd.sa^ve(" << false << ""
        << "Date"
        << "d"
        << "";
    // The name in the middle, service, plays no part: load is looked up under the root, this.
    // Facetry reports no chain, hence the "-".
    QTest::newRow("Facetry: the chain's root is the object")
        << a << "ts"
        << "this.service.lo^ad(" << true << "load"
        << "this"
        << "-"
        << "<b>load(</b><b>)</b><br>";
    // The type annotation gives the object, as new does in the rows above. The return type stands
    // twice, before the name and in its own section at the end.
    QTest::newRow("Facetry: a declared type")
        << a << "ts"
        << "let r: Router;\nr.navi^gate(" << true << "navigate"
        << "Router"
        << "-"
        << "  Promise <b>navigate(</b>url<b>)</b><br><br><b>Arguments</b><br><b>url</b> - where to "
           "go<br><br><b>Returns</b><br>    Promise";
    // The caret is in the ng- prefix, still the whole attribute is read and the prefix dropped, so
    // that ng-click finds click.
    QTest::newRow("Facetry: an attribute of a template")
        << a << "html"
        << "<div n^g-click=\"go()\"></div>" << true << "click"
        << ""
        << "-"
        << "<b>click(</b><b>)</b><br><br><b>Usage</b><br>    click()<br>";
    QTest::newRow("Facetry: a style sheet") << a << "html"
                                            << "<style>cli^ck {}</style>" << false << ""
                                            << ""
                                            << "-"
                                            << "";
}

// Prepare() has to come first, as the getters and GetText() read what it left in the handler. One
// handler is used for one position here, so nothing from an earlier preparation can show through.
void tst_JsFrameworkTips::prepare()
{
    QFETCH(QString, handler);
    QFETCH(QString, extension);
    QFETCH(QString, text);
    QFETCH(bool, answer);
    QFETCH(QString, function);
    QFETCH(QString, object);
    QFETCH(QString, chain);
    QFETCH(QString, head);
    CTextPoint caret;
    const FunctionTTHandlerPtr tip = Open(extension, text, handler, &caret);
    QVERIFY(tip);
    // The general handler interface does not offer the names and the chain; they are read through
    // the class that the four handlers share.
    auto *api = dynamic_cast<CJsApiFunctionTip *>(tip.get());
    QVERIFY(api);
    QCOMPARE(tip->Prepare(caret.x, caret.y), answer);
    QCOMPARE(Q(api->GetFunctionName()), function);
    QCOMPARE(Q(api->GetOwnerName()), object);
    // Spinal keeps its chain between calls: it is always shown.
    const bool spinal = handler == QLatin1String("CBJSFunctionTTHandler");
    QCOMPARE(api->HadChain() || spinal ? Joined(api->GetChain()) : QStringLiteral("-"), chain);
    // Only the beginning is compared, so a row with an answer must give a head that is not empty,
    // or the check would accept any text. Without an answer the text must be empty.
    if (answer)
        QVERIFY2(Q(tip->GetText()).startsWith(head), qPrintable(Q(tip->GetText())));
    else
        QCOMPARE(Q(tip->GetText()), QString());
    QCOMPARE(tip->GetHandlerCode(), 10);
    QCOMPARE(Q(tip->GetName()), handler);
}

void tst_JsFrameworkTips::keptOutsideScript()
{
    // A preparation in a page's style sheet leaves the one in its script as it was.
    CTextPoint caret;
    const FunctionTTHandlerPtr tip = Open(QStringLiteral("html"),
                                          QStringLiteral("<html><script>\nfo^o\n</script>"
                                                         "<style>p {}</style></html>"),
                                          QStringLiteral("CRJSFunctionTTHandler"),
                                          &caret);
    QVERIFY(tip);
    auto *api = dynamic_cast<CJsApiFunctionTip *>(tip.get());
    QVERIFY(tip->Prepare(caret.x, caret.y));
    const QString text = Q(tip->GetText());
    QVERIFY(!text.isEmpty());
    // On the "p" of the style sheet.
    QVERIFY(!tip->Prepare(16, 2));
    QCOMPARE(Q(api->GetFunctionName()), QStringLiteral("foo"));
    QCOMPARE(api->GetColumn(), caret.x);
    QCOMPARE(api->GetLine(), caret.y);
    QCOMPARE(Q(tip->GetText()), text);
}

// Here the html column is the whole text, not its beginning as in prepare_data().
void tst_JsFrameworkTips::chainWriter_data()
{
    QTest::addColumn<bool>("function");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("returns");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("html");
    // A parameter text is a name followed by its description: the first word goes into the
    // brackets and the whole text into the section below. So "a first value" shows as a in the
    // heading, and "b" is the same in both places.
    QTest::newRow("a function") << true << "f"
                                << "Object"
                                << ""
                                << "" << QStringList{"a first value", "b"}
                                << "  Object <b>f(</b>a,  b<b>)</b><br>"
                                   "<br><b>Parameters</b><br>    a first value<br>    b<br>"
                                   "<br><b>Returns</b><br>    Object";
    // A property has no brackets, and its type follows the name after a dash. Sections without
    // content, such as the description here, are left out with their headings.
    QTest::newRow("a typed property") << false << "n"
                                      << ""
                                      << "Number"
                                      << "" << QStringList() << "<b>n</b> - Number<br>";
    // The description goes into the HTML as it stands: neither the < nor the && is turned into an
    // entity.
    QTest::newRow("markup in the description")
        << false << "m"
        << ""
        << ""
        << "a < b && c" << QStringList()
        << "<b>m</b><br><br><b>Decription</b><br>    a < b && c<br>";
}

// Calls the writer directly on a filled record, so a failure here points to the HTML and not to
// the parsing or the lookup.
void tst_JsFrameworkTips::chainWriter()
{
    QFETCH(bool, function);
    QFETCH(QString, name);
    QFETCH(QString, returns);
    QFETCH(QString, type);
    QFETCH(QString, description);
    QFETCH(QStringList, params);
    QFETCH(QString, html);
    SACMember entry;
    entry.isFunction = function;
    entry.name = name.toStdWString();
    entry.returnType = returns.toStdWString();
    entry.type = type.toStdWString();
    entry.description = description.toStdWString();
    for (const QString &param : params)
        entry.paramTexts.push_back(param.toStdWString());
    QCOMPARE(Q(TE::PluginLib::WriteChainTip(entry)), html);
}

void tst_JsFrameworkTips::otherWriters_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<int>("signatures");
    QTest::addColumn<QString>("html");
    // The heading takes what stands between the usage's brackets, while the usage section repeats
    // the whole string. Spinal shows the return type only at the end, not in front of the name as
    // Facetry does.
    QTest::newRow("Spinal: the usage's arguments")
        << "backbone"
        << "extend(properties, [classProperties])" << 0
        << "<b>extend(</b>properties, [classProperties]<b>)</b><br>"
           "<br><b>Usage</b><br>    extend(properties, [classProperties])<br>"
           "<br><b>Returns</b><br>    R";
    QTest::newRow("Spinal: empty brackets") << "backbone"
                                            << "f()" << 0
                                            << "<b>f(</b><b>)</b><br>"
                                               "<br><b>Usage</b><br>    f()<br>"
                                               "<br><b>Returns</b><br>    R";
    // A usage without brackets yields no arguments but is still shown in its own section.
    QTest::newRow("Spinal: no brackets") << "backbone"
                                         << "f" << 0
                                         << "<b>f(</b><b>)</b><br>"
                                            "<br><b>Usage</b><br>    f<br>"
                                            "<br><b>Returns</b><br>    R";
    // Each signature gets its own section with bare parameter names: neither the type T nor the
    // description "first" appears. The brackets stay empty because they are filled from the usage,
    // which is empty here.
    QTest::newRow("Spinal: an argument per signature")
        << "backbone"
        << "" << 2
        << "<b>f(</b><b>)</b><br>"
           "<br><b>Arguments</b><br>    a<br>    b<br>"
           "<br><b>Arguments</b><br>    c<br>    d<br>"
           "<br><b>Returns</b><br>    R";
    // Facetry joins the parameters of both signatures into one list, in the heading as well as in
    // the section. The dash appears only where there is a description, so b and d stand alone; the
    // type T is not shown.
    QTest::newRow("Facetry: two signatures of two parameters")
        << "parents"
        << "" << 2
        << "  R <b>f(</b>a,  b,  c,  d<b>)</b><br>"
           "<br><b>Arguments</b><br><b>a</b> - first<br><b>b</b><br><b>c</b> - "
           "first<br><b>d</b><br>"
           "<br><b>Returns</b><br>    R";
    QTest::newRow("Facetry: no parameter list from the texts")
        << "parents"
        << "" << 0 << "  R <b>f(</b><b>)</b><br><br><b>Returns</b><br>    R";
}

void tst_JsFrameworkTips::otherWriters()
{
    QFETCH(QString, writer);
    QFETCH(QString, usage);
    QFETCH(int, signatures);
    QFETCH(QString, html);
    SACMember entry;
    entry.isFunction = true;
    // The table has no column for the name, so it is taken from the usage: "extend" for the row
    // that starts with it, "f" for the rest, including those with an empty usage.
    entry.name = usage.startsWith(QLatin1String("extend")) ? L"extend" : L"f";
    entry.returnType = L"R";
    entry.usage = usage.toStdWString();
    // Parameter texts are never shown by these two.
    entry.paramTexts = {L"x y"};
    // Two names for each signature: the first takes a and b, the second c and d. A row with more
    // than two signatures would read past the end of this array.
    const wchar_t *names[] = {L"a", L"b", L"c", L"d"};
    for (int s = 0; s < signatures; ++s) {
        TE::PluginLib::SACSignature signature;
        signature.name = L"f";
        signature.params.push_back({names[2 * s], L"T", L"first"});
        // Without a description, to show that the dash is then left out.
        signature.params.push_back({names[2 * s + 1], L"T", L""});
        entry.signatures.push_back(signature);
    }
    // Any writer value other than "backbone" selects Facetry's writer, so a misspelt one would not
    // be noticed here.
    const std::wstring text = writer == QLatin1String("backbone")
                                  ? TE::PluginLib::WriteBackboneTip(entry)
                                  : TE::PluginLib::WriteParentChainTip(entry);
    QCOMPARE(Q(text), html);
}

void tst_JsFrameworkTips::spinalOwnerNames_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("names");
    const QString b = QStringLiteral("CBJSFunctionTTHandler");
    // prototype is passed over, so the names offered are those of Backbone itself.
    QTest::newRow("prototype") << b << "Backbone.prototype.^"
                               << "Backbone";
    // The unfinished word at the caret does not count as part of the chain; only what stands
    // before its dot does.
    QTest::newRow("a partial word") << b << "x;\nBackbone.Mod^"
                                    << "Backbone";
    // Model is an object inside Backbone and not the root, so no name is given.
    QTest::newRow("an object of Backbone") << b << "Backbone.Model.^"
                                           << "";
    QTest::newRow("another root") << b << "Foo.^"
                                  << "";
    // React is in Kinetra's data, so the empty result comes from the handler and not from a
    // missing entry.
    QTest::newRow("Kinetra: none") << "CRJSFunctionTTHandler"
                                   << "React.^"
                                   << "";
    QTest::newRow("Facetry: none") << "CATSFunctionTTHandler"
                                   << "this.^"
                                   << "";
}

// GetObjectChain() is asked without a Prepare() before it: it reads the text at the position it is
// given.
void tst_JsFrameworkTips::spinalOwnerNames()
{
    QFETCH(QString, handler);
    QFETCH(QString, text);
    QFETCH(QString, names);
    CTextPoint caret;
    const FunctionTTHandlerPtr tip = Open(QStringLiteral("js"), text, handler, &caret);
    QVERIFY(tip);
    QCOMPARE(Joined(tip->GetObjectChain(caret)), names);
    // A line past the text's end reads as no chain.
    QCOMPARE(Joined(tip->GetObjectChain(CTextPoint(0, 99))), QString());
}

// The lookup by object and function name needs no text around the caret, so the documents here are
// empty.
void tst_JsFrameworkTips::byName()
{
    CTextPoint caret;
    FunctionTTHandlerPtr tip = Open(
        QStringLiteral("ts"), QStringLiteral("^"), QStringLiteral("CATSFunctionTTHandler"), &caret);
    QVERIFY(tip);
    QVERIFY(tip->PrepareByName(L"Router", L"navigate"));
    // Searched for anywhere in the text, because the return type Promise stands in front of the
    // name.
    QVERIFY(Q(tip->GetText()).contains(QStringLiteral("<b>navigate(</b>url")));
    auto *api = dynamic_cast<CJsApiFunctionTip *>(tip.get());
    // PrepareByName() fills the text only; the position and the function name belong to Prepare()
    // and keep their first values.
    QCOMPARE(api->GetColumn(), 0);
    QCOMPARE(Q(api->GetFunctionName()), QString());
    // A failed lookup must also clear the text of the successful one before it, or the old tooltip
    // would be shown for the new name.
    QVERIFY(!tip->PrepareByName(L"Router", L"nope"));
    QCOMPARE(Q(tip->GetText()), QString());

    tip = Open(
        QStringLiteral("js"), QStringLiteral("^"), QStringLiteral("CRJSFunctionTTHandler"), &caret);
    QVERIFY(tip->PrepareByName(L"React", L"useState"));
    QVERIFY(Q(tip->GetText()).startsWith(QStringLiteral("<b>useState(</b>")));
    tip = Open(
        QStringLiteral("js"), QStringLiteral("^"), QStringLiteral("CBJSFunctionTTHandler"), &caret);
    // extend is in the data, but under Backbone.Model; the name alone must not be enough.
    QVERIFY(!tip->PrepareByName(L"Foo", L"extend"));
}

// The three places are the anchor, the beginning of the hot range and its end, each as column and
// line.
void tst_JsFrameworkTips::anchorAndRange_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("places");
    // The anchor is the position asked about, not the start of the word at column 4, and the range
    // reaches one character further.
    QTest::newRow("Kinetra") << "CRJSFunctionTTHandler"
                             << "x = setSt^ate("
                             << "9,0 9,0 10,0";
    // The text before the caret is 12 characters long, so the next position is the start of the
    // following line.
    QTest::newRow("Glowen: across the line end") << "CEJSFunctionTTHandler"
                                                 << "x = setState^\ny"
                                                 << "12,0 12,0 0,1";
    QTest::newRow("Spinal") << "CBJSFunctionTTHandler"
                            << "Backbone.Model.ext^end("
                            << "18,0 18,0 19,0";
    // There is no position after the last one, so the range is empty and its end equals its
    // beginning.
    QTest::newRow("Facetry: at the text's end") << "CATSFunctionTTHandler"
                                                << "let r: Router;\nr.navigate^"
                                                << "10,1 10,1 10,1";
}

void tst_JsFrameworkTips::anchorAndRange()
{
    QFETCH(QString, handler);
    QFETCH(QString, text);
    QFETCH(QString, places);
    CTextPoint caret;
    const FunctionTTHandlerPtr tip = Open(QStringLiteral("ts"), text, handler, &caret);
    QVERIFY(tip);
    QVERIFY(tip->Prepare(caret.x, caret.y));
    // Read only after a successful Prepare(), whose position the anchor and the range are built
    // from.
    const TE::Editor::CViewTextRange range = tip->GetHotRange();
    QCOMPARE(Place(tip->GetAnchor()) + QLatin1Char(' ') + Place(range.GetBegin()) + QLatin1Char(' ')
                 + Place(range.GetEnd()),
             places);
}

void tst_JsFrameworkTips::askedAtTheCall_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("function");
    QTest::newRow("Kinetra") << "CRJSFunctionTTHandler"
                             << "js"
                             << "x;\nReact.useState(^"
                             << "useState";
    // Both calls are open at the caret and both names are in the data; the inner one has to win.
    QTest::newRow("Glowen, an inner call") << "CEJSFunctionTTHandler"
                                           << "js"
                                           << "foo(1, setState(a, ^"
                                           << "setState";
    QTest::newRow("Spinal") << "CBJSFunctionTTHandler"
                            << "js"
                            << "Backbone.Model.extend(^"
                            << "extend";
    QTest::newRow("Facetry, after an argument") << "CATSFunctionTTHandler"
                                                << "ts"
                                                << "let r: Router;\nr.navigate(a, ^"
                                                << "navigate";
    // The call is already closed before the caret, so the empty name here means that this handler
    // must not be returned.
    QTest::newRow("Kinetra, outside the call") << "CRJSFunctionTTHandler"
                                               << "js"
                                               << "React.useState(); ^"
                                               << "";
}

void tst_JsFrameworkTips::askedAtTheCall()
{
    // The layer's keyboard ask: after "(" or "," the handler is asked again at the end
    // of the call's name.
    QFETCH(QString, handler);
    QFETCH(QString, extension);
    QFETCH(QString, text);
    QFETCH(QString, function);
    CTextPoint caret;
    const FunctionTTHandlerPtr tip = Open(extension, text, handler, &caret);
    QVERIFY(tip);
    auto *manager = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(
        m_kit->Parsed(m_pLast)->GetComponent(L"IFunctionHelpTTManager").get());
    QVERIFY(manager);
    const FunctionTTHandlerPtr found = manager->FindHandler(caret, true);
    // Compares the handlers themselves, not their names: the manager must hand back the very one
    // that Open() found. If it returns another one in the row without a call, that one must have
    // no function name, which the next check tests.
    QCOMPARE(found == tip, !function.isEmpty());
    if (found)
        QCOMPARE(Q(dynamic_cast<CJsApiFunctionTip *>(found.get())->GetFunctionName()), function);
}

void tst_JsFrameworkTips::badInput()
{
    CTextPoint caret;
    // The open bracket lies 10,000 blanks behind the caret, which stands at column 10002. The
    // search back for a call must come to an end and give nothing.
    const QString far
        = QStringLiteral("f(") + QString(10000, QLatin1Char(' ')) + QStringLiteral("^");
    for (const QString &handler : {QStringLiteral("CRJSFunctionTTHandler"),
                                   QStringLiteral("CEJSFunctionTTHandler"),
                                   QStringLiteral("CBJSFunctionTTHandler"),
                                   QStringLiteral("CATSFunctionTTHandler")}) {
        // The text's edges, a bracket far back: no tooltip.
        for (const QString &text : {QStringLiteral("^"), QStringLiteral("^x = 1;"), far}) {
            FunctionTTHandlerPtr tip = Open(QStringLiteral("js"), text, handler, &caret);
            QVERIFY(tip);
            QVERIFY(!tip->Prepare(caret.x, caret.y));
            QCOMPARE(Q(tip->GetText()), QString());
        }
        // A line that does not exist reaches the caller.
        FunctionTTHandlerPtr tip
            = Open(QStringLiteral("js"), QStringLiteral("fo^o"), handler, &caret);
        // Returning false and throwing are both accepted for a line past the end; only a positive
        // answer fails.
        try {
            QVERIFY(!tip->Prepare(0, 5));
        } catch (...) {
        }
        // Closed between the preparation and the text: the text is what was found.
        const bool prepared = tip->Prepare(caret.x, caret.y);
        // Read before the document is closed, to compare with what the handler gives afterwards.
        // foo is in the data of Kinetra and Glowen but not of the other two, so the outcome
        // differs by plug-in, and the test asks only that the answer and the text agree.
        const QString text = Q(tip->GetText());
        // m_pLast is the document of the Open() just above. From here on the handler must live on
        // its stored text without the document.
        m_kit->Close(m_pLast);
        QCOMPARE(Q(tip->GetText()), text);
        QCOMPARE(prepared, !text.isEmpty());
        try {
            QVERIFY(!tip->Prepare(caret.x, caret.y));
        } catch (...) {
        }
    }
}

void tst_JsFrameworkTips::switchedOff()
{
    // Switching a plug-in off takes its handler out of the open documents by its name.
    CTextPoint caret;
    QVERIFY(Open(QStringLiteral("js"),
                 QStringLiteral("^"),
                 QStringLiteral("CRJSFunctionTTHandler"),
                 &caret));
    auto *manager = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(
        m_kit->Parsed(m_pLast)->GetComponent(L"IFunctionHelpTTManager").get());
    QVERIFY(manager);
    // Asks the manager afresh at each call, so the same open document can be compared before and
    // after a switch.
    const auto names = [manager] {
        QStringList out;
        for (const FunctionTTHandlerPtr &tip : manager->GetHandlers())
            out << Q(tip->GetName());
        return out;
    };
    const struct
    {
        const wchar_t *plugin;
        const char *handler;
    } plugs[] = {{L"Kinetra Plugin", "CRJSFunctionTTHandler"},
                 {L"Glowen Plugin", "CEJSFunctionTTHandler"},
                 {L"Spinal Plugin", "CBJSFunctionTTHandler"},
                 {L"Facetry Plugin", "CATSFunctionTTHandler"}};
    // The check before the switch makes sure that the absence afterwards comes from this plug-in.
    // It also shows, from the second round on, that switching off the earlier ones left the later
    // handlers in place.
    for (const auto &plug : plugs) {
        QVERIFY(names().contains(QLatin1String(plug.handler)));
        m_kit->App()->GetPlugin(plug.plugin)->GetActivateHandlers().front()->Activate(false);
        QVERIFY2(!names().contains(QLatin1String(plug.handler)), qPrintable(names().join(' ')));
    }
}

// The test class is declared in this source file and not in a header, so its moc output has to be
// included below, after the class is complete.
TESSEL_PLUGIN_KIT_MAIN(tst_JsFrameworkTips)
#include "tst_jsframeworktips.moc"
