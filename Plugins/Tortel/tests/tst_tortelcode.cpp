// Tortel's code intelligence in-process on the real parser, editor and project model of
// the plug-in kit: what the components region parser collects on real passes,
// completion after "$this->" in classes and in view templates, the project lists kept
// in the project file, which documents the document manager equips, and the navigation
// between templates and actions.

#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IACManager.h"
#include "Interface/IDocManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "Plugins/Tortel/Components/CakeComponentsGR.h"
#include "Plugins/Tortel/Components/CakeDocManager.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace TE::Tortel;
using TE::Base::CTextPoint;

namespace {

// "Class: a, b; Class: c" in map order.
QString Describe(const CakeClassMap &map)
{
    // An empty map gives an empty string, which is what the data rows write for "nothing
    // collected". A class with an empty name list would still show, as "Class: ".
    QStringList classes;
    for (const auto &entry : map) {
        QStringList names;
        for (const std::wstring &name : entry.second)
            names << QString::fromStdWString(name);
        classes << QString::fromStdWString(entry.first) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return classes.join(QStringLiteral("; "));
}

// Closes the document when the test function ends, passed or not, so that the next
// switching on does not equip it again.
struct SClosing
{
    // Both pointers are borrowed. The guard is needed because a failing QVERIFY or QCOMPARE
    // returns from the test function at once and would skip a Close written at its end.
    CPluginTestKit *kit;
    CTesselDoc *document;
    ~SClosing()
    {
        if (document)
            kit->Close(document);
    }
};

QString Join(const QStringList &list)
{
    return list.join(QLatin1Char(','));
}

// The bare "$this->" line in index() is the slot that the completion rows replace, matched with
// its eight spaces and its line break, so changing that line here silently turns those
// replacements into no-ops. The nested arrays under 'Auth' check that only the outer keys count as
// component names.
const char kController[] = "<?php\n"
                           "class PostsController extends AppController {\n"
                           "    public $uses = array('Post');\n"
                           "    public $helpers = array('Html', 'Form');\n"
                           "    public $components = array('Session', 'Auth' => array('loginAction' => array('x' => 1)), 'Flash');\n"
                           "    public function reindex() {}\n"
                           "    public function index() {\n"
                           "        $this->\n"
                           "    }\n"
                           "    public function view($id) {\n"
                           "        $x = 1;\n"
                           "    }\n"
                           "}\n";

// Both behavior classes are declared here, so their methods can be found by parsing this text
// alone. TreeBehavior stands last, and completion() waits for it before it goes on.
const char kModel[] = "<?php\n"
                      "class Post extends AppModel {\n"
                      "    public $actsAs = array('Containable', 'Tree' => array());\n"
                      "    public function publish() {}\n"
                      "}\n"
                      "class ContainableBehavior { public function contain() {} }\n"
                      "class TreeBehavior { public function moveUp() {} }\n";

} // namespace

// One kit and one document manager serve the whole run, so the tests share their state; init()
// resets it before each test function and before each data row. Tests that need the plug-in's
// equipment switch it on themselves with Attach() or open a project that does.
class tst_TortelCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void regionParser_data();
    void regionParser();
    void largeArray();
    void completion_data();
    void completion();
    void completionReplacesWord();
    void viewHelpers_data();
    void viewHelpers();
    void cakedataTexts();
    void cakedataRead();
    void cakedataKeptAcrossReopen();
    void documentManager();

private:
    int Regions(CTesselDoc *document) const;

    // Declared before m_docs, which is built on the kit's application: members are destroyed in
    // reverse order, so the manager goes first even without cleanupTestCase().
    std::unique_ptr<CPluginTestKit> m_kit;
    std::unique_ptr<CCakeDocManager> m_docs;
};

void tst_TortelCode::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    m_docs = std::make_unique<CCakeDocManager>(m_kit->App(), nullptr);
    // The edition's completion library: the framework's components and helpers.
    TE::SyntaxParser::IACLibraries *libraries = m_kit->Parser()->GetACLibraries();
    QVERIFY(libraries);
    // The path is built from the TESSEL_BIN_DIR environment variable. Members such as "read" and
    // "link", which the rows expect but no test source declares, depend on this library being
    // found.
    libraries->AddLibrary(
        L"Tortel 4",
        (qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/TortelData/tortel4_ac.xml")).toStdWString());
    libraries->ActivateLibrary(L"Tortel 4", QIcon());
}

void tst_TortelCode::cleanupTestCase()
{
    // The manager is released while the kit's application, which it was given, still exists.
    m_kit->CloseProject();
    m_docs.reset();
    m_kit.reset();
}

void tst_TortelCode::init()
{
    // The lists are cleared last, so that whatever detaching or closing the project does to them,
    // the next row starts with both empty.
    m_docs->Detach();
    m_kit->CloseProject();
    m_docs->GetBehaviors().Clear();
    m_docs->GetHelpers().Clear();
}

int tst_TortelCode::Regions(CTesselDoc *document) const
{
    return int(m_kit->Parsed(document)->GetComponents(L"CCakeComponentsGR").size());
}

// --- the region parser --------------------------------------------------------------------

void tst_TortelCode::regionParser_data()
{
    // The four expected columns use the format of Describe(), one for each kind of list; an empty
    // string means that no class was collected for that kind.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("uses");
    QTest::addColumn<QString>("components");
    QTest::addColumn<QString>("helpers");
    QTest::addColumn<QString>("actsAs");
    QTest::newRow("controller") << QString::fromLatin1(kController) << "PostsController: Post"
                                << "PostsController: Session, Auth, Flash" << "PostsController: Html, Form" << "";
    QTest::newRow("model") << QString::fromLatin1(kModel) << "" << "" << "" << "Post: Containable, Tree";
    // The first $uses stands outside a class and must leave no entry. In the second, the brackets
    // inside the value of 'B' must not end the list early, or 'C' would be lost.
    QTest::newRow("before any class")
        << "<?php\n$uses = array('Early');\nclass A {\n var $uses = array('A', 'B' => array(x => (y)), 'C');\n}\n"
        << "A: A, B, C" << "" << "" << "";
    // A comma separates entries only at the outermost level: 'a' and 'b' belong to the value of
    // 'Auth' and must not appear as components.
    QTest::newRow("commas inside a value")
        << "<?php\nclass K { var $components = array('Auth' => array('a' => 1, 'b' => array(2, 3)), 'Flash'); }\n"
        << "" << "K: Auth, Flash" << "" << "";
    QTest::newRow("comments between") << "<?php\nclass K { var $helpers = array(/* a */ 'Js', // b\n 'Text'); }\n"
                                      << "" << "" << "K: Js, Text" << "";
    // Neither a plain string nor the word "array" without brackets yields a list, and K itself is
    // then missing from the map instead of appearing with no names.
    QTest::newRow("not an array") << "<?php\nclass K { var $helpers = 'Html'; var $uses = array; }\n"
                                  << "" << "" << "" << "";
    // The text ends inside the value of 'B'. The names read so far are kept, and 'c' is not among
    // them because it lies one level deeper.
    QTest::newRow("unclosed") << "<?php\nclass K { var $uses = array('A', 'B' => array('c'\n" << "K: A, B" << ""
                              << "" << "";
    // The characters that XML reserves stay as they are in the collected names; escaping them is
    // left to the project file's format. Double-quoted names are taken as well.
    QTest::newRow("quotes in a name") << "<?php\nclass K { var $uses = array('a\"<&b', \"D\"); }\n"
                                      << "K: a\"<&b, D" << "" << "" << "";
}

void tst_TortelCode::regionParser()
{
    QFETCH(QString, code);
    m_docs->Attach();
    CTesselDoc *document = m_kit->Open(QStringLiteral("region.php"), code);
    QVERIFY(document);
    // The cast gives null both when the document has no such component and when it has another
    // type, so the next check covers the two cases.
    const auto regions = boost::dynamic_pointer_cast<CCakeComponentsGR>(
        m_kit->Parsed(document)->GetComponent(L"CCakeComponentsGR"));
    QVERIFY(regions);
    QTEST(Describe(regions->GetMap(CakeUses)), "uses");
    QTEST(Describe(regions->GetMap(CakeComponents)), "components");
    QTEST(Describe(regions->GetMap(CakeHelpers)), "helpers");
    QTEST(Describe(regions->GetMap(CakeActsAs)), "actsAs");
    // Published at the end of the pass.
    QTEST(Describe(m_docs->GetBehaviors().Copy()), "actsAs");
    QTEST(Describe(m_docs->GetHelpers().Copy()), "helpers");
    m_kit->Close(document);
}

void tst_TortelCode::largeArray()
{
    // 10,000 entries, every other one a pair whose value holds brackets and commas.
    QStringList entries;
    // Even numbers are plain names and odd ones are pairs: i = 1 gives 'N1' => array(1, (2),
    // array('x', 3)).
    for (int i = 0; i < 10000; ++i)
        entries << (i % 2 ? QStringLiteral("'N%1' => array(1, (2), array('x', 3))").arg(i) : QStringLiteral("'N%1'").arg(i));
    const QString code = QStringLiteral("<?php\nclass Big {\n var $helpers = array(") + entries.join(QStringLiteral(", "))
                         + QStringLiteral(");\n}\n");
    m_docs->Attach();
    CTesselDoc *document = m_kit->Open(QStringLiteral("big.php"), code);
    QVERIFY(document);
    const SClosing closing{m_kit.get(), document};
    const CakeNames names = m_docs->GetHelpers().Get(L"Big");
    // The exact count shows that no entry is dropped and that nothing inside the 5,000 nested
    // values is taken for a name.
    QCOMPARE(int(names.size()), 10000);
    QCOMPARE(names.front(), std::wstring(L"N0"));
    QCOMPARE(names.back(), std::wstring(L"N9999"));
}

// --- completion in classes ----------------------------------------------------------------

void tst_TortelCode::completion_data()
{
    // The caret goes to the end of the "after" text. All texts in "expected" must be offered and
    // none in "absent"; an empty list checks nothing.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    const QString controller = QString::fromLatin1(kController);
    const QString members = controller;
    // The names come from all three lists of the class: Auth, Flash and Session from $components,
    // Form and Html from $helpers, Post from $uses. They are written in sorted order because
    // completion() compares this row exactly.
    QTest::newRow("$this->") << controller << "        $this->"
                             << QStringList{"Auth", "Flash", "Form", "Html", "Post", "Session"} << QStringList{};
    QTest::newRow("component") << QString(controller).replace("        $this->\n", "        $this->Session->\n")
                               << "        $this->Session->" << QStringList{"read", "write", "setFlash"}
                               << QStringList{"Html", "login"};
    QTest::newRow("helper") << QString(controller).replace("        $this->\n", "        $this->Html->\n")
                            << "        $this->Html->" << QStringList{"link", "image"} << QStringList{"read"};
    // "publish" is the model's own method; "contain" and "moveUp" come from the behaviors that its
    // $actsAs names.
    QTest::newRow("model") << QString(controller).replace("        $this->\n", "        $this->Post->\n")
                           << "        $this->Post->" << QStringList{"publish", "contain", "moveUp"}
                           << QStringList{"Session"};
    // Post is declared both as a component and as a model. The component entry must not hide the
    // model's members.
    QTest::newRow("model and component")
        << "<?php\nclass K { var $components = array('Post'); var $uses = array('Post');\n function f() {\n  $this->Post->\n }\n}\n"
        << "  $this->Post->" << QStringList{"publish", "contain"} << QStringList{};
    QTest::newRow("other variable") << QString(controller).replace("        $this->\n", "        $x->\n")
                                    << "        $x->" << QStringList{} << QStringList{"Session", "Post"};
    // Completion covers "$this->" and one name after it; with a second name in between, nothing of
    // the class's lists may be offered.
    QTest::newRow("three names") << QString(controller).replace("        $this->\n", "        $this->a->b->\n")
                                 << "        $this->a->b->" << QStringList{} << QStringList{"Session", "read"};
    // The same depth limit with names that are both declared, so the empty result cannot be put
    // down to unknown names.
    QTest::newRow("three declared names")
        << QString(controller).replace("        $this->\n", "        $this->Session->Post->\n")
        << "        $this->Session->Post->" << QStringList{} << QStringList{"contain", "moveUp", "read"};
    // The closing brace is part of the "after" text so that the caret lands on the unindented
    // "$this->" behind the class and not on the one inside index().
    QTest::newRow("outside a class") << controller + "$this->\n" << "}\n$this->" << QStringList{}
                                     << QStringList{"Session", "Post"};
    // After "?>" the same characters are plain HTML text, where the class's names have no place.
    QTest::newRow("in HTML") << controller + "?>\n<p>$this-></p>\n" << "<p>$this->" << QStringList{}
                             << QStringList{"Session", "Post"};
}

void tst_TortelCode::completion()
{
    QFETCH(QString, code);
    QFETCH(QString, after);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    m_docs->Attach();
    CTesselDoc *model = m_kit->Open(QStringLiteral("Post.php"), QString::fromLatin1(kModel));
    QVERIFY(model);
    const SClosing closeModel{m_kit.get(), model};
    // The model's classes become known some time after the document is opened, so this polls for
    // the last one declared, for at most 30 seconds. Without it the "model" rows could ask too
    // early.
    QTRY_VERIFY_WITH_TIMEOUT(!m_kit->Parser()->FindDeclarations(L"TreeBehavior").empty(), 30000);
    CTesselDoc *document = m_kit->Open(QStringLiteral("PostsController.php"), code);
    QVERIFY(document);
    // Guards are destroyed in reverse order, so the controller is closed before the model it
    // refers to.
    const SClosing closeDocument{m_kit.get(), document};
    const QStringList items = m_kit->CompletionTexts(document, PointAfter(code, after), L">");
    // The message carries the whole list of offered items, since the first missing text ends the
    // row.
    for (const QString &text : expected)
        QVERIFY2(items.contains(text), qPrintable(text + QStringLiteral(" in ") + Join(items)));
    for (const QString &text : absent)
        QVERIFY2(!items.contains(text), qPrintable(text + QStringLiteral(" in ") + Join(items)));
    // Only this row is compared as a whole, which also catches extra, doubled or misplaced names;
    // the other rows are checked for containing or lacking certain texts. The filter on the group
    // leaves out items from other sources.
    if (QByteArray(QTest::currentDataTag()) == "$this->") {
        // In the names map's order, each the plug-in's item.
        QStringList cake;
        for (const auto &item : m_kit->Completion(document, PointAfter(code, after), L">")) {
            if (item->GetGroup() == L"Cake")
                cake << QString::fromStdWString(item->GetText());
        }
        QCOMPARE(cake, expected);
    }
}

void tst_TortelCode::completionReplacesWord()
{
    m_docs->Attach();
    // The caret will stand in the middle of the word "Session_x", after "Ses".
    const QString code = QString::fromLatin1(kController).replace("        $this->\n", "        $this->Session_x\n");
    CTesselDoc *document = m_kit->Open(QStringLiteral("replace.php"), code);
    QVERIFY(document);
    const CTextPoint caret = PointAfter(code, QStringLiteral("$this->Ses"));
    QVERIFY(m_kit->ChooseItem(document, caret, QStringLiteral("Session")));
    // The whole word has to go, on both sides of the caret. Replacing only the typed "Ses" would
    // leave "Sessionsion_x".
    QVERIFY2(m_kit->Text(document).contains(QStringLiteral("        $this->Session\n")),
             qPrintable(m_kit->Text(document)));
    // A single undo must bring back the exact text, so the removal and the insertion have to form
    // one step.
    m_kit->Undo(document);
    QCOMPARE(m_kit->Text(document), code);
    m_kit->Close(document);
}

// --- view helpers -------------------------------------------------------------------------

void tst_TortelCode::viewHelpers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // What "$this->" offers for PostsController: its own declared helper first, then the three
    // defaults, all with a capital.
    const QStringList names{"Paginator", "Html", "Form", "Session"};
    QTest::newRow("$this->") << "app/views/posts/index.ctp" << "$this->" << names << QStringList{};
    // Variables are offered as the list stores them: the declared "Paginator" keeps its spelling
    // and the defaults stay lower case, so "Html" must be absent here.
    QTest::newRow("$") << "app/views/posts/index.ctp" << "$" << QStringList{"Paginator", "html", "form", "session"}
                       << QStringList{"Html"};
    // The short form "$html->" and the long form in the next row must both lead to the members of
    // HtmlHelper.
    QTest::newRow("$html->") << "app/views/posts/index.ctp" << "$html->" << QStringList{"link", "css"}
                             << QStringList{"Html"};
    QTest::newRow("$this->Html->") << "app/views/posts/index.ctp" << "$this->Html->" << QStringList{"link", "css"}
                                   << QStringList{"Html"};
    QTest::newRow("other variable") << "app/views/posts/index.ctp" << "$x->" << QStringList{}
                                    << QStringList{"link", "Html"};
    // "/View/" does not match the "/views/" marker, so no controller is found and only the
    // defaults remain, without the Paginator of the open controller.
    QTest::newRow("capital View") << "app/View/Posts/index.ctp" << "$this->" << QStringList{"Html", "Form", "Session"}
                                  << QStringList{"Paginator"};
    // The file lies directly in "views", so there is no folder to name a controller; the result is
    // again the defaults alone.
    QTest::newRow("no subfolder") << "app/views/index.ctp" << "$this->" << QStringList{"Html", "Form", "Session"}
                                  << QStringList{"Paginator"};
}

void tst_TortelCode::viewHelpers()
{
    QFETCH(QString, path);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    m_docs->Attach();
    // Opened before the view, because its helper list is published when its parse pass ends and
    // the view's completion reads that published list.
    CTesselDoc *controller = m_kit->Open(
        QStringLiteral("PostsController.php"),
        QStringLiteral("<?php\nclass PostsController { var $helpers = array('Paginator'); }\n"));
    QVERIFY(controller);
    const SClosing closeController{m_kit.get(), controller};
    // The template starts as HTML and the typed text sits inside a PHP block, as completion here
    // works only in PHP.
    const QString code = QStringLiteral("<h1>Posts</h1>\n<?php echo %1 ?>\n").arg(typed);
    CTesselDoc *view = m_kit->Open(path, code);
    QVERIFY(view);
    const SClosing closeView{m_kit.get(), view};
    QCOMPARE(m_kit->HandlerCount(view, L"CCakeViewHelpersACHandler"), 1);
    // The "echo " in front ties the caret to the typed text. The ">" is passed only for rows that
    // end in it; the "$" row passes null.
    const QStringList items
        = m_kit->CompletionTexts(view, PointAfter(code, QStringLiteral("echo ") + typed), typed.endsWith('>') ? L">" : nullptr);
    for (const QString &text : expected)
        QVERIFY2(items.contains(text), qPrintable(text + QStringLiteral(" in ") + Join(items)));
    for (const QString &text : absent)
        QVERIFY2(!items.contains(text), qPrintable(text + QStringLiteral(" in ") + Join(items)));
}

// --- cakedata -----------------------------------------------------------------------------

void tst_TortelCode::cakedataTexts()
{
    // Without any lists the root element is still written.
    QCOMPARE(CCakeCSManager::Format({}, {}), std::wstring(L"<cakedata>\n</cakedata>\n"));
    // The class "Empty" has no names and so gets no group at all. Behaviors are written before
    // helpers.
    QCOMPARE(CCakeCSManager::Format({{L"Post", {L"Containable", L"Tree"}}, {L"Empty", {}}},
                                    {{L"PostsController", {L"Html"}}}),
             std::wstring(L"<cakedata>\n<behaviors name=\"Post\">\n<behavior name=\"Containable\"/>\n"
                          L"<behavior name=\"Tree\"/>\n</behaviors>\n<helpers name=\"PostsController\">\n"
                          L"<helper name=\"Html\"/>\n</helpers>\n</cakedata>\n"));
    // Quotes, "<" and "&" are escaped in the group's name as well as in the entry's: A"<& becomes
    // A&quot;&lt;&amp;.
    QCOMPARE(CCakeCSManager::Format({{L"A\"<&", {L"b\"&<"}}}, {}),
             std::wstring(L"<cakedata>\n<behaviors name=\"A&quot;&lt;&amp;\">\n<behavior name=\"b&quot;&amp;&lt;\"/>\n"
                          L"</behaviors>\n</cakedata>\n"));
    CCakeHelperLists helpers;
    // A controller that is not in the list still gets the three defaults.
    QCOMPARE(helpers.GetHelpers(L"Posts"), (CakeNames{L"html", L"form", L"session"}));
    helpers.Merge({{L"PostsController", {L"Js"}}});
    // A second merge for a class already present changes nothing: the result below holds "Js" and
    // not "Other".
    helpers.Merge({{L"PostsController", {L"Other"}}});
    // A controller can be asked for with or without its "Controller" ending, which is why the bare
    // folder name from a view's path is enough.
    QCOMPARE(helpers.GetHelpers(L"Posts"), helpers.GetHelpers(L"PostsController"));
    QCOMPARE(helpers.GetHelpers(L"Posts"), (CakeNames{L"Js", L"html", L"form", L"session"}));
}

void tst_TortelCode::cakedataRead()
{
    TE::SyntaxParser::ISymbolStore *structure = m_kit->Parser()->GetSymbolStore();
    QVERIFY(m_kit->OpenProject(m_kit->MakeFolder(QStringLiteral("read"), {QStringLiteral("vendor/tortel/")})));
    TE::Portfolio::IPortfolio *project = m_kit->Project();
    // Two groups of one class: the first; a group without names: nothing.
    project->SetValue(L"<cakedata>\n<behaviors name=\"Post\">\n<behavior name=\"A\"/>\n</behaviors>\n"
                      L"<behaviors name=\"Post\">\n<behavior name=\"B\"/>\n</behaviors>\n<behaviors name=\"None\">\n"
                      L"</behaviors>\n<helpers name=\"Q&quot;&lt;&amp;\"><helper name=\"h&amp;\"/></helpers>\n</cakedata>\n",
                      L"cakedata");
    // The store's signals are raised by hand here, so that loading and saving can be checked
    // without reopening the project.
    structure->sigLoad();
    // Zero means that the lists were read and no full parse is needed for them; the broken text
    // further down gives 1.
    QCOMPARE(structure->sigQueryFullParse(L"x"), 0);
    QCOMPARE(Describe(m_docs->GetBehaviors().Copy()), QStringLiteral("Post: A"));
    // The entities are decoded on reading: Q&quot;&lt;&amp; comes back as Q"<&.
    QCOMPARE(Describe(m_docs->GetHelpers().Copy()), QStringLiteral("Q\"<&: h&"));
    // Written back and read again: the same.
    structure->sigSave();
    // (The project file keeps the value as elements of its own.)
    QVERIFY(QString::fromStdWString(project->GetValue(L"cakedata")).contains(QStringLiteral("<helper name=\"h&amp;\"/>")));
    // Emptied in memory, so that the entry checked below can only come from the saved value.
    m_docs->GetBehaviors().Clear();
    structure->sigLoad();
    QCOMPARE(Describe(m_docs->GetBehaviors().Copy()), QStringLiteral("Post: A"));
    // Not XML: empty lists, the project parsed.
    m_docs->GetCSManager().Restore(L"<cakedata><behaviors name=\"P\"><behavior name=\"a\"/></behaviors><helpers");
    // The group "P" was complete before the text broke off, yet it is not kept: a value that
    // cannot be read as a whole gives nothing.
    QVERIFY(m_docs->GetBehaviors().Copy().empty());
    QVERIFY(m_docs->GetHelpers().Copy().empty());
    QCOMPARE(structure->sigQueryFullParse(L"x"), 1);
    m_kit->CloseProject();

    // Not a Tortel project and no edition on: nothing read, nothing to parse for it.
    QVERIFY(m_kit->OpenProject(m_kit->MakeFolder(QStringLiteral("other"), {QStringLiteral("lib/cake")})));
    // This text is well formed, so the empty list below is due to the kind of project and not to
    // the value.
    m_kit->Project()->SetValue(L"<cakedata><behaviors name=\"P\"><behavior name=\"a\"/></behaviors></cakedata>",
                               L"cakedata");
    structure->sigLoad();
    QCOMPARE(structure->sigQueryFullParse(L"x"), 0);
    QVERIFY(m_docs->GetBehaviors().Copy().empty());
    m_kit->CloseProject();
}

void tst_TortelCode::cakedataKeptAcrossReopen()
{
    const QString folder = m_kit->MakeFolder(QStringLiteral("reopen"), {QStringLiteral("vendor/tortel/")});
    QVERIFY(writeAll(folder + QStringLiteral("/app/Controller/PostsController.php"),
                      "<?php\nclass PostsController { var $helpers = array('Paginator'); }\n"));
    QVERIFY(m_kit->OpenProject(folder));
    // The project's files are parsed in the background, so the controller's helpers turn up only
    // after a while.
    QTRY_COMPARE_WITH_TIMEOUT(Describe(m_docs->GetHelpers().Copy()), QStringLiteral("PostsController: Paginator"), 30000);
    m_kit->CloseProject();
    // Closing empties the lists in memory, so the names seen after reopening must have been loaded
    // again.
    QVERIFY(m_docs->GetHelpers().Copy().empty());
    // The project file carries its folder's name: a folder "x" holds "x/x.tepprj".
    const QByteArray saved = readAll(folder + QLatin1Char('/') + QFileInfo(folder).fileName() + QStringLiteral(".tepprj"));
    QVERIFY2(saved.contains("cakedata") && saved.contains("Paginator"), saved.constData());

    // Reopened without the controller's file: the helpers come from the project file.
    QVERIFY(QFile::remove(folder + QStringLiteral("/app/Controller/PostsController.php")));
    QVERIFY(m_kit->OpenProject(folder));
    const QString code = QStringLiteral("<?php echo $this-> ?>\n");
    QVERIFY(writeAll(folder + QStringLiteral("/app/views/posts/index.ctp"), code.toUtf8()));
    QTRY_COMPARE_WITH_TIMEOUT(Describe(m_docs->GetHelpers().Copy()), QStringLiteral("PostsController: Paginator"), 30000);
    CTesselDoc *view = m_kit->OpenFile(folder + QStringLiteral("/app/views/posts/index.ctp"));
    QVERIFY(view);
    // The path leads through "posts" to the stored entry PostsController, although no source file
    // declares that class any more.
    QVERIFY(m_kit->CompletionTexts(view, PointAfter(code, QStringLiteral("$this->")), L">").contains("Paginator"));
    m_kit->Close(view);
    m_kit->CloseProject();
}

// --- the document manager -----------------------------------------------------------------

void tst_TortelCode::documentManager()
{
    // lib/cake as a file, vendor/tortel as a folder: a Tortel project.
    QVERIFY(m_kit->OpenProject(m_kit->MakeFolder(QStringLiteral("tortel"), {QStringLiteral("lib/cake"), QStringLiteral("vendor/tortel/")})));
    // Attach() has not been called yet: the project alone is what equips this document.
    CTesselDoc *a = m_kit->Open(QStringLiteral("a.php"), QStringLiteral("<?php\n"));
    QVERIFY(a);
    QCOMPARE(Regions(a), 1);
    QCOMPARE(m_kit->HandlerCount(a, L"CCakeComponentsACHandler"), 1);
    // A plain ".php" path is not a template, so it gets the class completion but not the view
    // helpers.
    QCOMPARE(m_kit->HandlerCount(a, L"CCakeViewHelpersACHandler"), 0);
    // Attach after the project's equipping, and twice: one set.
    m_docs->Attach();
    m_docs->Attach();
    QCOMPARE(Regions(a), 1);
    QCOMPARE(m_kit->HandlerCount(a, L"CCakeComponentsACHandler"), 1);
    // Entered by hand, since a.php declares no class; otherwise the empty list after Detach()
    // would prove nothing.
    m_docs->GetBehaviors().Merge({{L"P", {L"x"}}});
    m_docs->Detach();
    // One Detach() removes everything, although the project and two Attach() calls had each asked
    // for the equipment.
    QCOMPARE(Regions(a), 0);
    QCOMPARE(m_kit->HandlerCount(a, L"CCakeComponentsACHandler"), 0);
    QVERIFY(m_docs->GetBehaviors().Copy().empty());
    // Filled after Detach(), so that it is the closing of the project that has to empty this list.
    m_docs->GetHelpers().Merge({{L"P", {L"x"}}});
    m_kit->CloseProject();
    QVERIFY(m_docs->GetHelpers().Copy().empty());
    m_kit->Close(a);

    // Neither: nothing until an edition is on, then every open document.
    QVERIFY(m_kit->OpenProject(m_kit->MakeFolder(QStringLiteral("plain"), {QStringLiteral("lib/cake")})));
    CTesselDoc *b = m_kit->Open(QStringLiteral("b.php"), QStringLiteral("<?php\n"));
    // The file's own name ends in ".php"; it is the ".ctp" inside the folder's name that makes it
    // count as a template below.
    CTesselDoc *v = m_kit->Open(QStringLiteral("x.ctp.bak/v.php"), QStringLiteral("<?php\n"));
    QVERIFY(b && v);
    // Opened in a project that is not Tortel's and with nothing attached, the document stays bare
    // until the next call.
    QCOMPARE(Regions(b), 0);
    m_docs->Attach();
    QCOMPARE(Regions(b), 1);
    QCOMPARE(m_kit->HandlerCount(b, L"CCakeViewHelpersACHandler"), 0);
    QCOMPARE(m_kit->HandlerCount(v, L"CCakeViewHelpersACHandler"), 1);
    // With no Tortel project behind it, detaching has to take the equipment off documents that are
    // still open.
    m_docs->Detach();
    QCOMPARE(m_kit->HandlerCount(v, L"CCakeViewHelpersACHandler"), 0);
    m_kit->Close(v);
    m_kit->Close(b);
    m_kit->CloseProject();
}

TESSEL_PLUGIN_KIT_MAIN(tst_TortelCode)
#include "tst_tortelcode.moc"
