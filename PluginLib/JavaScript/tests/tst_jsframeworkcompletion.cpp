// Completion of Kinetra, Glowen, Spinal and Facetry: the four plug-ins loaded together in
// the kit on the real parser and editor, switched on, each with a small data file of its
// own. A text with the caret at "^" is opened; the plug-in's handler reads the context
// there (FillItems) and lists its items; the table gives the answer, the record's name and
// chain after the listing, and the items in order (functions as "name()").

#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Components/RJSACHandler.h"
#include "Interface/IPlugin.h"
#include "PluginLib/JavaScript/FrameworkACHandler.h"

#include <QtTest>

#include <memory>

using TE::Base::CTextPoint;
using TE::PluginLib::CJsFrameworkACHandler;

namespace {

// A record belongs to the nearest class or subclass above it, so the order of the lines is the
// structure: setState and state are members of Component, and the two functions ahead of the class
// belong to none. Moving a line changes what the tables below expect.
const char kKinetraData[] = R"xml(<rjsac>
<function name="useState" desc="state hook" value="useState(initial)"/>
<function name="createElement"/>
<class name="React" desc="the library"/>
<member name="version" type="string"/>
<method name="createRef"/>
<subclass name="Component"/>
<method name="setState"/>
<member name="state" type="object"/>
<subclass name="Fragment"/>
</rjsac>
)xml";

// create and extend are not in this data, yet the Glowen rows expect them in front of the members;
// those items come from the plug-in itself. The function get stands before the class and so is no
// member of Ember.
const char kGlowenData[] = R"xml(<ejsac>
<function name="get" descr="" def="get(obj, key)"/>
<class name="Ember"/>
<member name="VERSION" type="string"/>
<subclass name="Component"/>
<method name="didInsertElement"/>
</ejsac>
)xml";

// An object record opens a nested scope just as a class does: extend and defaults are members of
// Model, navigate of history, while sync comes before the first object and stays with Backbone.
const char kSpinalData[] = R"xml(<bjsac>
<globalf name="noConflict" descr="" def=""/>
<class name="Backbone"/>
<member name="VERSION" type="string"/>
<function name="sync" type="function"/>
<object name="Model" Value="" desc=""/>
<function name="extend" type="function"/>
<member name="defaults" type="object"/>
<object name="history"/>
<function name="navigate" type="function"/>
</bjsac>
)xml";

// Router names Base as its parent before Base is declared, and Foo names Router, so the expected
// lists need parents found by name over the whole data and followed through two levels. The class
// a.B has a dot in its own name, to tell it apart from a member B of a.
const char kFacetryData[] = R"xml(<atsapi>
<function name="bootstrap" usage="bootstrap()"/>
<class name="Router"/>
<method name="navigate" return="Promise"/>
<property name="url" type="string"/>
<parent value="Base"/>
<class name="Base"/>
<method name="dispose"/>
<class name="Foo"/>
<property name="bar" type="Bar"/>
<parent value="Router"/>
<class name="a.B"/>
<method name="inner"/>
</atsapi>
)xml";

// The whole list has functions before classes, and createElement before useState although the data
// has them the other way round. The member lists below keep the data's order, as version before
// createRef shows.
const QString kKinetraAll = QStringLiteral("createElement() useState() React");
const QString kReact = QStringLiteral("version createRef() Component Fragment");
const QString kComponent = QStringLiteral("setState() state");
const QString kSpinalAll = QStringLiteral("noConflict() Backbone");
const QString kBackbone = QStringLiteral("VERSION sync() Model history");
const QString kModel = QStringLiteral("extend() defaults");
// Router's own two members come first, then dispose from its parent Base.
const QString kRouter = QStringLiteral("navigate() url dispose()");

// Joins the items with blanks in list order, so one comparison checks content, order and
// duplicates together. An empty list gives an empty string, which compares equal to QString().
QString Texts(const TE::SyntaxParser::ACItems &items)
{
    QStringList out;
    for (const TE::SyntaxParser::ACItemPtr &item : items) {
        QString text = QString::fromStdWString(item->GetText());
        // The item's text is the bare name; only the type string tells a function from a property,
        // and the types of functions end in "Member". The added parentheses let a table row catch
        // an item listed under the wrong type.
        if (QString::fromStdWString(item->GetType()).endsWith(QLatin1String("Member")))
            text += QStringLiteral("()");
        out << text;
    }
    return out.join(QLatin1Char(' '));
}

// Keeps the chain's own order, which runs from the innermost name outwards: React.Component. gives
// "Component,React". An empty chain gives an empty string.
QString Chain(const TE::PluginLib::NameChain &chain)
{
    QStringList parts;
    for (const std::wstring &part : chain)
        parts << QString::fromStdWString(part);
    return parts.join(QLatin1Char(','));
}

} // namespace

// One kit with the four plug-ins serves every test, so the slots depend on initTestCase having
// run. QtTest calls each test once per row of the function with the same name and "_data"; the
// three big tables share Columns for their layout and Check for their body. Documents opened by
// earlier rows are not closed by Open, so rows must not rely on being the only document.
class tst_JsFrameworkCompletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void kinetra_data();
    void kinetra();
    void spinal_data();
    void spinal();
    void facetry_data();
    void facetry();
    void facetryNameLeft();
    void kinetraCharacters_data();
    void kinetraCharacters();
    void otherLanguages_data();
    void otherLanguages();
    void objectItems();
    void badInput_data();
    void badInput();
    void closedDocument();
    void emptyModel();

private:
    // Defines the columns that Check fetches by name; a table function must call it before adding
    // its first row.
    void Columns();
    void Check();
    // Opens the text (caret at "^") as a file of that name; the handler of that class name
    // of its parsed document, and the caret.
    CJsFrameworkACHandler *
    Open(const QString &name, const QString &text, const QString &handler, CTextPoint *caret);

    // Created in initTestCase and released in cleanupTestCase; the other members point into it or
    // count files below its work folder.
    std::unique_ptr<CPluginTestKit> m_kit;
    // The document of the latest Open call, or null when that failed. It is not owned here, and it
    // is replaced by each Open, so use it before opening another.
    CTesselDoc *m_pLast = nullptr;
    // Grows with each Open and goes into the file name, since many rows use the same name such as
    // a.js.
    int m_nFiles = 0;
};

// Libraries and data files are put in place before the kit starts, and the handlers are switched
// on after it, because GetPlugin can find a plug-in only once it is loaded. If a check here fails,
// QtTest runs none of the tests.
void tst_JsFrameworkCompletion::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    options.linter = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    const QString plugins = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/");
    // The data goes below the application path the kit reports, while the libraries come from the
    // build folder named by TESSEL_BIN_DIR; the two must not be mixed up.
    const QString data = QString::fromStdWString(m_kit->App()->GetAppPath()) + "/Plugins/";
    // Each library is paired with its data file's path below the Plugins folder and the text to
    // write there. A plug-in added to the tests needs a row here and its name in the loop further
    // down.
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
    // From here on the plug-ins may read their data, so nothing above may move below this call.
    QVERIFY(m_kit->Start());
    for (const wchar_t *name :
         {L"Kinetra Plugin", L"Glowen Plugin", L"Spinal Plugin", L"Facetry Plugin"}) {
        TE::SDK::IPlugin *plugin = m_kit->App()->GetPlugin(name);
        QVERIFY2(plugin, qPrintable(QString::fromStdWString(name)));
        // Checked before front() is used, which has no defined result on an empty container;
        // QCOMPARE leaves the function when the count differs.
        QCOMPARE(int(plugin->GetActivateHandlers().size()), 1);
        plugin->GetActivateHandlers().front()->Activate(true);
        QVERIFY(plugin->GetActivateHandlers().front()->IsActive());
    }
}

// Takes the kit down while QtTest is still running instead of leaving it to the test object's
// destructor. QtTest calls this after a failed initTestCase too, and resetting an empty pointer
// does nothing.
void tst_JsFrameworkCompletion::cleanupTestCase()
{
    m_kit.reset();
}

// Returns null when the document cannot be opened, when it has no handler of that name, or when
// the handler is of an unrelated class, so callers check the result before use. They get a plain
// pointer without ownership; closedDocument, which needs the handler for longer, keeps an
// ACHandlerPtr instead.
CJsFrameworkACHandler *tst_JsFrameworkCompletion::Open(const QString &name,
                                                       const QString &text,
                                                       const QString &handler,
                                                       CTextPoint *caret)
{
    // The number goes in front so that the name keeps its extension: the third file opened, for
    // a.ts, becomes 3-a.ts.
    const QString path = m_kit->WorkDir() + QStringLiteral("/%1-%2").arg(++m_nFiles).arg(name);
    CTesselDoc *document = m_kit->OpenWithCaret(path, text, caret);
    // Set before the null check, so after a failed open it does not still point at the previous
    // document.
    m_pLast = document;
    if (!document) {
        qWarning("cannot open %s", qPrintable(path));
        return nullptr;
    }
    const TE::SyntaxParser::ACHandlerPtr found
        = m_kit->CompletionHandler(document, handler.toStdWString());
    return dynamic_cast<CJsFrameworkACHandler *>(found.get());
}

// Rows stream their values in exactly this order, and QtTest checks the types. For a row with
// answer false, Check does not read name and chain, and items must be empty.
void tst_JsFrameworkCompletion::Columns()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QString>("items");
}

// Runs one row: FillItems reads the context at the caret and keeps it in the handler, then
// GetItems lists from that context. The two calls must come in this order and with the same
// position.
void tst_JsFrameworkCompletion::Check()
{
    QFETCH(QString, handler);
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(bool, answer);
    QFETCH(QString, name);
    QFETCH(QString, chain);
    QFETCH(QString, items);
    CTextPoint caret;
    CJsFrameworkACHandler *found = Open(file, text, handler, &caret);
    QVERIFY(found);
    QCOMPARE(found->FillItems(caret.x, caret.y), answer);
    TE::SyntaxParser::ACItems list;
    // Skipped when the handler declines, which leaves the list empty; the comparison that follows
    // then holds only for a row whose items column is empty.
    if (answer)
        found->GetItems(list, caret.x, caret.y);
    QCOMPARE(Texts(list), items);
    if (answer) {
        // Compared last, so these are the values both calls have left. For a variable they can
        // differ from the text: "c." ends with the name React and the chain "Component,React".
        QCOMPARE(QString::fromStdWString(found->GetContext().name), name);
        QCOMPARE(Chain(found->GetContext().chain), chain);
    }
}

// Holds the Glowen rows too, since both handlers run through the same Check; the first column
// decides which one is asked.
void tst_JsFrameworkCompletion::kinetra_data()
{
    Columns();
    const QString r = QStringLiteral("CRJSACHandler");
    const QString g = QStringLiteral("CEJSACHandler");
    const QString js = QStringLiteral("a.js");
    QTest::newRow("React.: its members, then its objects")
        << r << js << "React.^" << true << "React"
        << "React" << kReact;
    QTest::newRow("React.Component.: the object's members")
        << r << js << "x = React.Component.^" << true << "React"
        << "Component,React" << kComponent;
    QTest::newRow("a blank before the dot is no part of the name")
        << r << js << "React .Component .^" << true << "React"
        << "Component,React" << kComponent;
    // The typed letters do not filter the list: "useSt" still gets createElement and React. Name
    // and chain stay empty because there is no dot.
    QTest::newRow("no dot: every item") << r << js << "useSt^" << true << ""
                                        << "" << kKinetraAll;
    QTest::newRow("after a call's parenthesis: none") << r << js << "foo().^" << false << ""
                                                      << ""
                                                      << "";
    QTest::newRow("after a group: none") << r << js << "(a + b).^" << false << ""
                                         << ""
                                         << "";
    QTest::newRow("open double quote") << r << js << "x = \"React.^" << false << ""
                                       << ""
                                       << "";
    // The opened text is x = "a\"b React. with one backslash. If the escaped quote counted as the
    // closing one, React. would be read as code and get its members.
    QTest::newRow("escaped quote inside it") << r << js << "x = \"a\\\"b React.^" << false << ""
                                             << ""
                                             << "";
    QTest::newRow("single-quoted string, from the keeper")
        << r << js << "x = 'React.^';" << false << ""
        << ""
        << "";
    // The same "React." is declined here and answered in the page's script below, so the language
    // at the caret decides, not the file's type.
    QTest::newRow("a page's style sheet") << r << "p.html"
                                          << "<html><style>React.^ {}</style></html>" << false << ""
                                          << ""
                                          << "";
    QTest::newRow("a page's script")
        << r << "p.html"
        << "<html><script>\nReact.^\n</script></html>" << true << "React"
        << "React" << kReact;
    QTest::newRow("a PHP page's script")
        << r << "p.php"
        << "<?php $a = 1; ?>\n<script>\nReact.^\n</script>" << true << "React"
        << "React" << kReact;
    QTest::newRow("a declared variable: its type's members")
        << r << js << "var c = new React.Component();\nc.^" << true << "React"
        << "Component,React" << kComponent;
    // The name state is not looked up in turn: the list is that of c's type, the same as for "c."
    // alone.
    QTest::newRow("a name after the variable: still the type's members")
        << r << js << "var c = new React.Component();\nc.state.^" << true << "React"
        << "Component,React" << kComponent;
    // The second declaration does have a type, but the first one found counts. The handler still
    // answers true, with the chain "s" and nothing to list.
    QTest::newRow("the first declaration has no type") << r << js
                                                       << "var s;\nvar s = new "
                                                          "React.Component();\ns.^"
                                                       << true << ""
                                                       << "s"
                                                       << "";
    // Kinetra's handler answers true with an empty list here, where Spinal's declines the same
    // text; the difference is part of what the tables pin down.
    QTest::newRow("an undeclared name") << r << js << "zork.^" << true << "zork"
                                        << "zork"
                                        << "";
    // The single-quoted string holds a double quote that the quote scan takes for an
    // opening one; the keeper knows the string is closed.
    QTest::newRow("a double quote in a closed string, read by the quote scan")
        << r << js << "x = '\"'; React.^" << false << ""
        << ""
        << "";
    // The assignment takes 8 columns and the blanks 1000, so React starts at column 1008 and the
    // caret is at 1014. The double quote at column 5 no longer affects the answer, while in the
    // row above, with the caret at 15, it does.
    QTest::newRow("the same past column 1000 reads as code")
        << r << js << "x = '\"';" + QString(1000, QLatin1Char(' ')) + "React.^" << true << "React"
        << "React" << kReact;
    QTest::newRow("TypeScript") << r << "a.ts"
                                << "let x = React.^" << true << "React"
                                << "React" << kReact;
    // The pair create and extend is expected twice for the class, before and after VERSION, and
    // once for the object in the next row.
    QTest::newRow("Glowen: Ember.") << g << js << "Ember.^" << true << "Ember"
                                    << "Ember"
                                    << "create() extend() VERSION create() extend() Component";
    QTest::newRow("Glowen: Ember.Component.") << g << js << "Ember.Component.^" << true << "Ember"
                                              << "Component,Ember"
                                              << "create() extend() didInsertElement()";
    QTest::newRow("Glowen: after a parenthesis") << g << js << "Ember.get().^" << false << ""
                                                 << ""
                                                 << "";
    QTest::newRow("Glowen: in a string") << g << js << "x = \"Ember.^" << false << ""
                                         << ""
                                         << "";
}

void tst_JsFrameworkCompletion::kinetra()
{
    Check();
}

// Unlike Kinetra's, this handler declines a name that leads to nothing in its data, so several
// rows that look alike in the two tables expect different answers.
void tst_JsFrameworkCompletion::spinal_data()
{
    Columns();
    const QString b = QStringLiteral("CBJSACHandler");
    const QString js = QStringLiteral("a.js");
    QTest::newRow("Backbone.") << b << js << "Backbone.^" << true << "Backbone"
                               << "Backbone" << kBackbone;
    QTest::newRow("Backbone.Model.") << b << js << "Backbone.Model.^" << true << "Backbone"
                                     << "Model,Backbone" << kModel;
    // Here the variable's name stays and the chain takes the type, "Model,Backbone". For the type
    // Backbone itself, in the next row, it is the other way round: the name becomes Backbone and
    // the chain keeps "n".
    QTest::newRow("a variable of a type inside Backbone")
        << b << js << "var m = new Backbone.Model();\nm.^" << true << "m"
        << "Model,Backbone" << kModel;
    QTest::newRow("a variable of the type Backbone")
        << b << js << "var n = new Backbone();\nn.^" << true << "Backbone"
        << "n" << kBackbone;
    QTest::newRow("a variable of another type")
        << b << js << "var d = new Date();\nd.^" << false << ""
        << ""
        << "";
    QTest::newRow("an undeclared name") << b << js << "zork.^" << false << ""
                                        << ""
                                        << "";
    QTest::newRow("after a call") << b << js << "Backbone.Model.extend().^" << false << ""
                                  << ""
                                  << "";
    // The leading this is dropped and model is looked up as a variable; the row after it shows
    // that this with no name behind it lists everything.
    QTest::newRow("this.model.: the variable model")
        << b << js << "var model = new Backbone.Model();\nthis.model.^" << true << "model"
        << "Model,Backbone" << kModel;
    QTest::newRow("this.: every item") << b << js << "this.^" << true << ""
                                       << "" << kSpinalAll;
    QTest::newRow("a string argument of Backbone(") << b << js << "Backbone('^');" << true << ""
                                                    << "" << kSpinalAll;
    // The called function navigate is left out of the chain, which holds only what it is called
    // on. The list is still every item, not the members of history.
    QTest::newRow("a string argument of a member call on Backbone")
        << b << js << "Backbone.history.navigate('^');" << true << ""
        << "history,Backbone" << kSpinalAll;
    QTest::newRow("a string argument of another call") << b << js << "foo('^');" << false << ""
                                                       << ""
                                                       << "";
    // The unmatched parenthesis and the semicolon stand to the left of f, where a backward search
    // for the call could run into them; the call is still one that does not concern Backbone.
    QTest::newRow("a parenthesis and a semicolon before the call")
        << b << js << "x); f('^');" << false << ""
        << ""
        << "";
}

void tst_JsFrameworkCompletion::spinal()
{
    Check();
}

// Facetry answers true for string arguments of calls but lists nothing for them, so in those rows
// the answer, name and chain carry the check, not the items.
void tst_JsFrameworkCompletion::facetry_data()
{
    Columns();
    const QString a = QStringLiteral("CATSACHandler");
    const QString ts = QStringLiteral("a.ts");
    // The member bar is not followed to its type. The list is Foo's own bar, then navigate and url
    // from Router, then dispose from Base.
    QTest::newRow("Foo.bar.: Foo's members, then its parents'")
        << a << ts << "Foo.bar.^" << true << "Foo"
        << "bar,Foo"
        << "bar navigate() url dispose()";
    QTest::newRow("a declared type") << a << ts << "let r: Router;\nr.^" << true << "Router"
                                     << "" << kRouter;
    QTest::newRow("a dotted type is one class name")
        << a << ts << "let q: a.B;\nq.^" << true << "a.B"
        << ""
        << "inner()";
    // Classes come in case-sensitive order, so a.B is last although a would sort before Base if
    // case were ignored.
    QTest::newRow("no dot: every item") << a << ts << "boo^" << true << ""
                                        << ""
                                        << "bootstrap() Base Foo Router a.B";
    QTest::newRow("a string argument of a call") << a << ts << "foo('^');" << true << ""
                                                 << ""
                                                 << "";
    QTest::newRow("a string argument of a member call")
        << a << ts << "this.service.load('^');" << true << ""
        << ""
        << "";
    QTest::newRow("an argument list over two lines") << a << ts << "foo(a,\n '^');" << true << ""
                                                     << ""
                                                     << "";
    // After a colon inside braces the argument is declined for a plain call, but the next row,
    // with a call on x, is answered and has x as its chain.
    QTest::newRow("a colon in an object literal") << a << ts << "foo({b: '^'});" << false << ""
                                                  << ""
                                                  << "";
    QTest::newRow("an object literal of a member call")
        << a << ts << "x.foo({b: '^'});" << true << ""
        << "x"
        << "";
    QTest::newRow("the call ten lines above")
        << a << ts << "foo(\n" + QString("a,\n").repeated(9) + "'^');" << true << ""
        << ""
        << "";
    QTest::newRow("the call eleven lines above is cut off")
        << a << ts << "foo(\n" + QString("a,\n").repeated(10) + "'^');" << false << ""
        << ""
        << "";
    // The other three handlers decline after a closing parenthesis; this one answers, takes the
    // parenthesis itself as name and chain, and finds no items for it.
    QTest::newRow("after a parenthesis") << a << ts << "foo().^" << true << ")"
                                         << ")"
                                         << "";
}

void tst_JsFrameworkCompletion::facetry()
{
    Check();
}

// Both reads go to the same handler, whose context lasts from one FillItems to the next; a new
// handler for the second read would not show this.
void tst_JsFrameworkCompletion::facetryNameLeft()
{
    // A member access read first leaves its name; a string argument read after it lists
    // nothing still.
    CTextPoint caret;
    CJsFrameworkACHandler *handler = Open(QStringLiteral("n.ts"),
                                          QStringLiteral("Router.^\nfoo('x');"),
                                          QStringLiteral("CATSACHandler"),
                                          &caret);
    QVERIFY(handler);
    QVERIFY(handler->FillItems(caret.x, caret.y));
    QCOMPARE(QString::fromStdWString(handler->GetContext().name), QStringLiteral("Router"));
    QVERIFY(handler->FillItems(5, 1));
    QCOMPARE(int(handler->GetContext().kind), int(TE::PluginLib::SACContext::StringArgument));
    // Still the name from the first read: reading a string argument does not clear it. The empty
    // list below shows that the kind decides, or Router's members would appear.
    QCOMPARE(QString::fromStdWString(handler->GetContext().name), QStringLiteral("Router"));
    TE::SyntaxParser::ACItems items;
    handler->GetItems(items, 5, 1);
    QCOMPARE(Texts(items), QString());
}

void tst_JsFrameworkCompletion::kinetraCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");

    QTest::newRow("a <") << "var alpha = 1;\nalpha <^"
                         << "<";
    QTest::newRow("a < b") << "var alpha = 1;\nalpha <^ b"
                           << "<";
    QTest::newRow("x /") << "var alpha = 1;\nalpha /^"
                         << "/";
    // In this row the typed slash is not in the text, which ends at the "<" before the caret; in
    // the rows above the character already stands to the left of the caret.
    QTest::newRow("a closing tag's slash") << "var alpha = 1;\nx = <div><^"
                                           << "/";
}

// Asks three times at one position: the handler for the typed character, the completion layer for
// the same character, and the layer without a character. The last one shows that names are
// available there, so the two empty lists are not due to a document without items.
void tst_JsFrameworkCompletion::kinetraCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    CTextPoint caret;
    CJsFrameworkACHandler *handler = Open(QStringLiteral("c.js"), text, "CRJSACHandler", &caret);
    QVERIFY(handler);
    const wchar_t c = typed.at(0).unicode();
    QVERIFY(handler->IsTriggerChar(&c));
    // The handler takes the request and adds nothing for the character.
    QVERIFY(handler->FillItems(caret.x, caret.y));
    TE::SyntaxParser::ACItems items;
    handler->GetItemsForChar(items, caret, c);
    QCOMPARE(Texts(items), QString());
    // Nor does the layer: no list opens.
    const wchar_t typedText[] = {c, 0};
    // Goes through the document, not the handler, so it covers whatever the layer gathers for this
    // character. m_pLast is the document the Open call above has just set.
    QCOMPARE(m_kit->CompletionTexts(m_pLast, caret, typedText), QStringList());
    // An explicit request there lists the layer's names and React's items.
    const QStringList listed = m_kit->CompletionTexts(m_pLast, caret, nullptr);
    QVERIFY(listed.contains(QStringLiteral("alpha")));
    QVERIFY(listed.contains(QStringLiteral("React")));
}

void tst_JsFrameworkCompletion::otherLanguages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");

    QTest::newRow("PHP: a concatenation's dot") << "p.php"
                                                << "<?php $alpha = 'a'; $b = $alpha .^ 'b';"
                                                << ".";
    QTest::newRow("PHP: a comparison") << "p.php"
                                       << "<?php $alpha = 1; $b = $alpha <^ 2;"
                                       << "<";
    QTest::newRow("HTML text: a slash") << "p.html"
                                        << "<html><body>either /^ or</body></html>"
                                        << "/";
}

void tst_JsFrameworkCompletion::otherLanguages()
{
    // The four plug-ins' characters outside their languages: the handlers decline, and the
    // layer, for which the character opens nothing there, adds nothing either.
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    CTextPoint caret;
    // Kinetra's handler is only asked for to prove that the file opened with its handlers
    // attached, which holds for PHP and HTML too; the check below is on the whole layer.
    QVERIFY(Open(file, text, "CRJSACHandler", &caret));
    const wchar_t typedText[] = {wchar_t(typed.at(0).unicode()), 0};
    QCOMPARE(m_kit->CompletionTexts(m_pLast, caret, typedText), QStringList());
}

// GetItemsForName takes the name from the caller and works without a FillItems before it, so the
// text "x" plays no part in the result. "Other.Model" must give nothing although a Model exists:
// the outer name has to match as well.
void tst_JsFrameworkCompletion::objectItems()
{
    // The members reached through a name given by the host.
    const struct
    {
        const char *handler;
        const wchar_t *name;
        QString items;
    } rows[] = {{"CRJSACHandler", L"React", kReact},
                {"CRJSACHandler", L"Nope", QString()},
                {"CBJSACHandler", L"Backbone.Model", kModel},
                {"CBJSACHandler", L"Other.Model", QString()},
                {"CATSACHandler", L"Router", kRouter}};
    for (const auto &row : rows) {
        CTextPoint caret;
        CJsFrameworkACHandler *handler
            = Open(QStringLiteral("o.js"), QStringLiteral("x^"), row.handler, &caret);
        QVERIFY(handler);
        TE::SyntaxParser::ACItems items;
        handler->GetItemsForName(items, row.name, 0, 0);
        QCOMPARE(Texts(items), row.items);
    }
}

// These texts have no "^"; the position comes from the column and line values, which lets a row
// point outside the text.
void tst_JsFrameworkCompletion::badInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("line");

    // The line is 4 + 50000 + 2 = 50006 characters long, so one row below asks at column 50006 and
    // another at 25000, inside the long name.
    const QString longLine = "x = " + QString(50000, QLatin1Char('a')) + ".b";
    QTest::newRow("text start") << "React.x" << 0 << 0;
    QTest::newRow("text end") << "React.x" << 7 << 0;
    QTest::newRow("past a line's end") << "React.\nx" << 40 << 0;
    QTest::newRow("a line past the text") << "React." << 0 << 9;
    QTest::newRow("a negative column") << "React." << -3 << 0;
    QTest::newRow("a negative line") << "React." << 0 << -1;
    QTest::newRow("a 50,000-character line, at its end") << longLine << longLine.size() << 0;
    QTest::newRow("a 50,000-character line, in its middle") << longLine << 25000 << 0;
    // Column 11 is the end of this text, right after the dot; for the template in the next row the
    // end is column 13.
    QTest::newRow("an unterminated string") << "x = 'React." << 11 << 0;
    QTest::newRow("an unterminated template") << "x = `${React." << 13 << 0;
    QTest::newRow("an empty text") << "" << 0 << 0;
}

// Neither the answer nor the items are compared: a row passes when the calls return for all four
// handlers. GetItems is called only after a true answer, as in normal use.
void tst_JsFrameworkCompletion::badInput()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, line);
    for (const char *name : {"CRJSACHandler", "CEJSACHandler", "CBJSACHandler", "CATSACHandler"}) {
        CTextPoint caret;
        CJsFrameworkACHandler *handler = Open(QStringLiteral("bad.js"), text, name, &caret);
        QVERIFY(handler);
        if (handler->FillItems(column, line)) {
            TE::SyntaxParser::ACItems items;
            handler->GetItems(items, column, line);
        }
    }
}

void tst_JsFrameworkCompletion::closedDocument()
{
    // The handler outlives its document's closing between the reading and the listing.
    CTextPoint caret;
    const QString path = m_kit->WorkDir() + QStringLiteral("/closed.js");
    CTesselDoc *document
        = m_kit->OpenWithCaret(path, QStringLiteral("var c = new Nope.X();\nc.^"), &caret);
    QVERIFY(document);
    // This pointer keeps the handler alive when the document that supplied it is closed below.
    const TE::SyntaxParser::ACHandlerPtr handler
        = m_kit->CompletionHandler(document, L"CRJSACHandler");
    QVERIFY(handler);
    QVERIFY(handler->FillItems(caret.x, caret.y));
    m_kit->Close(document);
    TE::SyntaxParser::ACItems items;
    handler->GetItems(items, caret.x, caret.y);
    QCOMPARE(Texts(items), QString());
    // With the document gone, a new read has to be declined, although the same position was
    // answered before the close.
    QVERIFY(!handler->FillItems(caret.x, caret.y));
}

// Covers a member access, a bare name, a declared variable, a string argument and a nested object,
// so each way of reading a context meets a model without records.
void tst_JsFrameworkCompletion::emptyModel()
{
    // Kinetra's handler over a model that read nothing: no items anywhere.
    TE::Kinetra::CRJSACItemsGetter empty;
    for (const char *text : {"React.^",
                             "useSt^",
                             "var c = new React.Component();\nc.^",
                             "x.foo('^');",
                             "React.Component.^"}) {
        CTextPoint caret;
        // Only the opened document is wanted from this call. The handler it returns works on the
        // real data, so it is checked for null and not used.
        QVERIFY(Open(QStringLiteral("e.js"), QString::fromLatin1(text), "CRJSACHandler", &caret));
        // Built by hand over the empty model but on the parsed document just opened, so the text
        // is read as usual and only the data is lacking.
        TE::Kinetra::CRJSACHandler handler(empty, m_kit->Parsed(m_pLast), m_kit->App());
        TE::SyntaxParser::ACItems items;
        if (handler.FillItems(caret.x, caret.y))
            handler.GetItems(items, caret.x, caret.y);
        // Asked even when FillItems declined, since a lookup by name does not depend on it.
        handler.GetItemsForName(items, L"React", 0, 0);
        QCOMPARE(Texts(items), QString());
    }
}

TESSEL_PLUGIN_KIT_MAIN(tst_JsFrameworkCompletion)
#include "tst_jsframeworkcompletion.moc"
