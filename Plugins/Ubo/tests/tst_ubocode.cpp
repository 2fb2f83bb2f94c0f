// Ubo's code intelligence in-process on the real parser and project model of the plug-in
// kit: what the semantic parser learns on real passes, which documents the document
// manager equips, behaviors in completion after "->" and in the parser's member lists,
// and the project data kept in the project file across a close and a reopen.

#include "App/Document/TesselDoc.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISemanticParser.h"
#include "Interface/ISymbolStore.h"
#include "Plugins/Ubo/Components/UboCorrespondingFileHandler.h"
#include "Plugins/Ubo/Components/UboDocManager.h"
#include "Plugins/Ubo/Components/UboPathAlias.h"
#include "Plugins/Ubo/Components/UboSemanticParser.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace TE::Ubo;
using TE::SyntaxParser::CSymbolRecordTree;

namespace {

// Creates the missing parent folders first. The result is true only when every byte was written,
// so a caller can put it in QVERIFY.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    // A file that cannot be opened reads as empty, which then fails the caller's checks on its
    // content.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "owner: name=Class, name=Class; owner: ..." in the map's order.
QString Describe(const UboBehaviorMap &map)
{
    // The map's order makes the text the same on every run. An empty map gives an empty text,
    // while an owner with an empty name and no behaviors gives ": ".
    QStringList owners;
    for (const auto &entry : map) {
        QStringList behaviors;
        for (const SUboBehavior &behavior : entry.second)
            behaviors << QString::fromStdWString(behavior.name + L"=" + behavior.className);
        owners << QString::fromStdWString(entry.first) + QStringLiteral(": ") + behaviors.join(QStringLiteral(", "));
    }
    return owners.join(QStringLiteral("; "));
}

// The project's behavior classes.
const char kBehaviorClasses[] = "<?php\n"
                                "class TimeStamp { public function touchStamp() {} }\n"
                                "class SoftDelete { public function restoreRow() {} }\n";

const char kPost[] = "<?php\n"
                     "class Post {\n"
                     "    public function behaviors() {\n"
                     "        return array('ts' => array('class' => 'zii.behaviors.TimeStamp', 'createAttribute' => 'created'));\n"
                     "    }\n"
                     "    public function run() {\n"
                     "        $this->\n"
                     "    }\n"
                     "}\n"
                     "$this->\n";

} // namespace

// Runs the checks on one kit and one document manager shared by the test functions. Qt Test calls
// the private slots in their order of declaration, with init before each function and each data
// row; a slot ending in _data supplies the rows for its namesake. The stores live in the manager,
// so init has to empty them between runs.
class tst_UboCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void semanticParser_data();
    void semanticParser();
    void declinedPassLeavesTheStores();

    void uboProjects_data();
    void uboProjects();
    void switchingEquips();
    void documentsWithoutEditorOrPhp();

    void completionAfterArrow();
    void memberListsEndWithBehaviors();

    void projectDataTexts();
    void projectDataRestored();
    void projectDataKeptAcrossReopen();

    void upwardSearch();
    void pathAliases();

private:
    QString Project(const QString &name, const QStringList &files);
    bool Equipped(CTesselDoc *document) const;
    QString TypeOf(CTesselDoc *document, const QString &variable) const;

    std::unique_ptr<CPluginTestKit> m_kit;
    // Declared after the kit, so it is destroyed before the kit even if cleanupTestCase did not
    // run.
    std::unique_ptr<CUboDocManager> m_docs;
    // Numbers the project folders, so that two tests using the same name do not share files.
    int m_projects = 0;
};

void tst_UboCode::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    // A failure in this function keeps Qt Test from running the test functions, which is why they
    // use m_kit and m_docs without checking them.
    QVERIFY(m_kit->IsValid());
    m_docs = std::make_unique<CUboDocManager>(m_kit->App());
    // The main frame came before the manager: the member lists are joined now.
    m_docs->GetClassCollector().OnMainFrameCreated(nullptr);
}

void tst_UboCode::cleanupTestCase()
{
    // The project is closed while the manager still exists; then the manager goes before the kit
    // whose application it was given.
    m_kit->CloseProject();
    m_docs.reset();
    m_kit.reset();
}

void tst_UboCode::init()
{
    // What a failed test function left behind does not reach the next one.
    m_docs->SetEnabled(0);
    // The aliases are not reset in this function; opening a project empties them, as pathAliases
    // checks.
    m_kit->CloseProject();
    m_docs->GetBehaviors().Clear();
    m_docs->GetViewLinks().Clear();
}

QString tst_UboCode::Project(const QString &name, const QStringList &files)
{
    // The counter makes the folder new each time, such as app1-kind and then app2-kind. arg works
    // on the literal alone, so a percent sign in the work folder's path is left as it is.
    const QString folder = m_kit->WorkDir() + QStringLiteral("/app%1-").arg(++m_projects) + name;
    QDir().mkpath(folder);
    for (const QString &file : files) {
        // A trailing slash asks for a folder, which lets a test put a folder where a file is
        // expected.
        if (file.endsWith(QLatin1Char('/')))
            QDir().mkpath(folder + QLatin1Char('/') + file);
        else
            WriteFile(folder + QLatin1Char('/') + file, "<?php\n");
    }
    return folder;
}

bool tst_UboCode::Equipped(CTesselDoc *document) const
{
    // A document the parser does not have counts as not equipped.
    const auto parsed = m_kit->Parsed(document);
    return parsed && !parsed->GetComponents(L"CUboSemanticParser").empty();
}

// Walks the tree depth first and keeps the first variable of that name. "-" means that there is no
// tree or no such variable, while an empty text means a variable without a type. The name is given
// without its "$", as the tree has it.
QString tst_UboCode::TypeOf(CTesselDoc *document, const QString &variable) const
{
    const auto parsed = m_kit->Parsed(document);
    const auto php = parsed ? parsed->GetSemanticParser(L"PHP") : nullptr;
    if (!php || !php->GetSymbolTree())
        return QStringLiteral("-");
    const CSymbolRecordTree &tree = *php->GetSymbolTree();
    QString found = QStringLiteral("-");
    // A std::function has a name by which the lambda can call itself. The rest of the tree is
    // still visited after a hit, but found no longer changes.
    std::function<void(int)> walk = [&](int node) {
        for (int child = tree.GetFirstChild(node); child != CSymbolRecordTree::npos;
             child = tree.GetNextSibling(child)) {
            if (found == QLatin1String("-") && tree[child].GetNodeKind() == TE::SyntaxParser::SymbolNodeVariable
                && QString::fromStdWString(tree[child].GetName()) == variable)
                found = QString::fromStdWString(tree[child].GetTypeName());
            walk(child);
        }
    };
    walk(tree.Root());
    return found;
}

// --- the semantic parser ----------------------------------------------------------------

void tst_UboCode::semanticParser_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("layouts");
    // A null QString compares equal to an empty one, so this stands for nothing expected. In the
    // typed column it skips the check altogether.
    const QString none;
    // Only the last part of the dotted path is kept. The second key of the inner array is not
    // class, so its value created is passed over.
    QTest::newRow("declared") << QString::fromLatin1(kPost) << "Post: ts=TimeStamp" << none << none << none << none;
    // The class name stands directly after "=>" and not under a class key; such an entry is not
    // recorded.
    QTest::newRow("short entry") << "<?php class Post { function behaviors() { return array('ts' => 'TimeStamp'); } }"
                                 << none << none << none << none << none;
    // The brackets of f(g(1)) must not end the inner array: the depth rises to 2 and falls to 0
    // before the ")" that does end it. In b the class key comes second, so the order of the keys
    // must not matter.
    QTest::newRow("two declared")
        << "<?php class Post { function behaviors() { return array(\n"
           "  'a' => array('class' => 'A', 'x' => f(g(1))),\n"
           "  'b' => array('y' => 2, 'class' => 'app.B')); } }"
        << "Post: a=A, b=B" << none << none << none << none;
    // The class name has no parentheses after it here, and $this sends the behavior to the class.
    QTest::newRow("attached to this")
        << "<?php class Post { function init() { $this->attachBehavior('soft', new SoftDelete); } }"
        << "Post: soft=SoftDelete" << none << none << none << none;
    // With parentheses this time. The owner is a variable, so the entry goes to the variables and
    // Post gets nothing.
    QTest::newRow("attached to a variable")
        << "<?php class Post { function init() { $model->attachBehavior('soft', new SoftDelete()); } }" << none
        << "$model: soft=SoftDelete" << none << none << none;
    // The type is taken from the call's first string and ends up on the record of $menu inside
    // page().
    QTest::newRow("widget")
        << "<?php function page() { $menu = $this->widget('zii.widgets.MainMenu', array()); }" << none << none
        << "MainMenu" << none << none;
    // Two views in one file: the later call wins, even from another method.
    QTest::newRow("renders") << "<?php class SiteController { function a() { $this->render('index'); }\n"
                                "function b() { $this->render('show', array()); } }"
                             << none << none << none << "show" << none;
    QTest::newRow("layout") << "<?php class SiteController { public function init() { $this->layout = 'column2'; } }"
                            << none << none << none << none << "SiteController=column2";
    // No class has been named yet, so there is no key to store the layout under.
    QTest::newRow("layout outside a class") << "<?php $this->layout = 'column2';" << none << none << none << none
                                            << none;
    // The text ends after the class key and before its value, so the behavior is never completed
    // and nothing may be stored for it.
    QTest::newRow("unclosed array") << "<?php class Post { function behaviors() { return array('ts' => array('class' "
                                    << none << none << none << none << none;
}

void tst_UboCode::semanticParser()
{
    QFETCH(QString, code);
    QFETCH(QString, classes);
    QFETCH(QString, variables);
    QFETCH(QString, typed);
    QFETCH(QString, view);
    QFETCH(QString, layouts);
    // No project is open, so it is this switch that equips the document. init emptied the stores
    // before the row, so they hold only what this row's pass gives.
    m_docs->SetEnabled(1);
    // Each row gets a file name of its own, with blanks replaced: "two declared" opens
    // parsetwo_declared.php.
    CTesselDoc *document = m_kit->Open(QStringLiteral("parse%1.php").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')), code);
    QVERIFY(document);
    QVERIFY(Equipped(document));
    QCOMPARE(Describe(m_docs->GetBehaviors().GetClasses()), classes);
    QStringList attached;
    // $this is asked for as well, to show that its behaviors went to the class and not to the
    // variables.
    for (const wchar_t *owner : {L"$model", L"$this"}) {
        const UboBehaviors list = m_docs->GetBehaviors().GetBehaviors(owner, false);
        if (!list.empty())
            attached << Describe({{owner, list}});
    }
    QCOMPARE(attached.join(QStringLiteral("; ")), variables);
    if (!typed.isEmpty())
        QCOMPARE(TypeOf(document, QStringLiteral("menu")), typed);
    // The links are keyed by the parsed document's own path, the one End passes to Link.
    const std::wstring path = m_kit->Parsed(document)->GetPathName();
    QCOMPARE(QString::fromStdWString(m_docs->GetViewLinks().FindView(path)), view);
    // A row with a view checks the link in the other direction too.
    if (!view.isEmpty())
        QCOMPARE(m_docs->GetViewLinks().FindController(view.toStdWString()), path);
    // Only SiteController is asked for, as it is the one class for which a row expects a layout.
    const QString layout = QString::fromStdWString(m_docs->GetViewLinks().FindLayout(L"SiteController"));
    QCOMPARE(layout.isEmpty() ? QString() : QStringLiteral("SiteController=") + layout, layouts);
    m_kit->Close(document);
    m_docs->SetEnabled(0);
}

// Uses a made-up entry to see whether a pass published. No parse of kPost can give kept, so it
// stays only as long as nothing is merged for Post.
void tst_UboCode::declinedPassLeavesTheStores()
{
    m_docs->SetEnabled(1);
    CTesselDoc *document = m_kit->Open(QStringLiteral("declined.php"), QString::fromLatin1(kPost));
    QVERIFY(document);
    QCOMPARE(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral("Post: ts=TimeStamp"));
    // An edit's pass is not a whole-document one: the store keeps the last whole pass.
    m_docs->GetBehaviors().Merge({{L"Post", {{L"kept", L"Kept"}}}}, {});
    // Both points are the same, so this inserts a comment line after the opening tag and leaves
    // the class as it was.
    m_kit->Replace(document, TE::Base::CTextPoint(0, 1), TE::Base::CTextPoint(0, 1), QStringLiteral("// x\n"));
    m_kit->RunPendingPass(document);
    QCOMPARE(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral("Post: kept=Kept"));
    // A whole pass publishes again.
    m_kit->Parsed(document)->Parse(1);
    // Merge replaces an owner's whole list, so kept is gone and not merely joined by ts.
    QCOMPARE(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral("Post: ts=TimeStamp"));
    m_kit->Close(document);
    m_docs->SetEnabled(0);
}

// --- the document manager ---------------------------------------------------------------

void tst_UboCode::uboProjects_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("ubo");
    QTest::newRow("protected/uboc.php") << QStringList{"protected/uboc.php", "index.php"} << true;
    // The trailing slash makes Project create a folder of that name; only a file marks a Ubo
    // project.
    QTest::newRow("a folder named uboc.php") << QStringList{"protected/uboc.php/", "index.php"} << false;
    QTest::newRow("none") << QStringList{"index.php"} << false;
}

void tst_UboCode::uboProjects()
{
    QFETCH(QStringList, files);
    QFETCH(bool, ubo);
    QVERIFY(m_kit->OpenProject(Project(QStringLiteral("kind"), files)));
    QCOMPARE(m_docs->IsUboProject(), ubo);
    // init has switched the equipment off, so what the documents get depends on the project alone.
    // The project number in the names keeps the documents of different rows apart.
    CTesselDoc *php = m_kit->Open(QStringLiteral("kind%1.php").arg(m_projects), QStringLiteral("<?php $a = 1;\n"));
    CTesselDoc *html = m_kit->Open(QStringLiteral("kind%1.html").arg(m_projects), QStringLiteral("<p>a</p>\n"));
    QVERIFY(php && html);
    QCOMPARE(Equipped(php), ubo);
    QCOMPARE(m_kit->HandlerCount(php, L"CUboBehaviorsAC"), ubo ? 1 : 0);
    QCOMPARE(m_kit->HandlerCount(php, L"CUboPathACHandler"), ubo ? 1 : 0);
    // An HTML document gets nothing in either kind of project.
    QVERIFY(!Equipped(html));
    QCOMPARE(m_kit->HandlerCount(html, L"CUboBehaviorsAC"), 0);
    m_kit->Close(php);
    m_kit->Close(html);
    m_kit->CloseProject();
    // The answer belongs to the open project and goes with it.
    QVERIFY(!m_docs->IsUboProject());
}

void tst_UboCode::switchingEquips()
{
    QVERIFY(m_kit->OpenProject(Project(QStringLiteral("plain"), {QStringLiteral("index.php")})));
    CTesselDoc *document = m_kit->Open(QStringLiteral("switch.php"), QString::fromLatin1(kPost));
    QVERIFY(document);
    // Neither the switch nor the project asks for the parser yet.
    QVERIFY(!Equipped(document));
    // On: equipped at once, and learnt from its pass.
    m_docs->SetEnabled(1);
    QVERIFY(Equipped(document));
    QCOMPARE(m_kit->HandlerCount(document, L"CUboBehaviorsAC"), 1);
    QCOMPARE(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral("Post: ts=TimeStamp"));
    // On twice: one set.
    m_docs->SetEnabled(1);
    // The count matters here: Equipped would also be true with a doubled set.
    QCOMPARE(m_kit->Parsed(document)->GetComponents(L"CUboSemanticParser").size(), size_t(1));
    QCOMPARE(m_kit->HandlerCount(document, L"CUboPathACHandler"), 1);
    // Off: all three names out.
    m_docs->SetEnabled(0);
    QVERIFY(!Equipped(document));
    QCOMPARE(m_kit->HandlerCount(document, L"CUboBehaviorsAC"), 0);
    QCOMPARE(m_kit->HandlerCount(document, L"CUboPathACHandler"), 0);
    m_kit->Close(document);
    m_kit->CloseProject();

    // In a Ubo project: equipped by the project; on then adds no second set; off takes
    // them out, and a new document of the project is equipped again.
    QVERIFY(m_kit->OpenProject(Project(QStringLiteral("ubo"), {QStringLiteral("protected/uboc.php")})));
    CTesselDoc *first = m_kit->Open(QStringLiteral("first.php"), QStringLiteral("<?php\n"));
    QVERIFY(first && Equipped(first));
    // Project and switch now both ask for the set, and there must still be just one.
    m_docs->SetEnabled(1);
    QCOMPARE(m_kit->Parsed(first)->GetComponents(L"CUboSemanticParser").size(), size_t(1));
    QCOMPARE(m_kit->HandlerCount(first, L"CUboBehaviorsAC"), 1);
    // Switching off clears the documents that are open. The project is still a Ubo project, so
    // second.php is equipped when it opens.
    m_docs->SetEnabled(0);
    QVERIFY(!Equipped(first));
    QCOMPARE(m_kit->HandlerCount(first, L"CUboBehaviorsAC"), 0);
    CTesselDoc *second = m_kit->Open(QStringLiteral("second.php"), QStringLiteral("<?php\n"));
    QVERIFY(second && Equipped(second));
    QCOMPARE(m_kit->HandlerCount(second, L"CUboBehaviorsAC"), 1);
    m_kit->Close(first);
    m_kit->Close(second);
    m_kit->CloseProject();
}

void tst_UboCode::documentsWithoutEditorOrPhp()
{
    // A project file the parser reads without an editor document: the parser only.
    const QString folder = Project(QStringLiteral("closed"), {QStringLiteral("protected/uboc.php")});
    const QString path = folder + QStringLiteral("/protected/models/Closed.php");
    // Written before the project is opened, so that the project's own parse finds it.
    QVERIFY(WriteFile(path, kPost));
    // The documents as the parser made them, after the document manager saw them.
    TE::SyntaxParser::GRDocumentPtr parsed;
    // Connected before the project opens, or the document's creation would be missed. The scoped
    // connection ends with the function, which it must, as the lambda refers to the local parsed.
    boost::signals2::scoped_connection created = m_kit->Parser()->GetDocManager()->sigDocumentCreated.connect(
        [&](const TE::SyntaxParser::GRDocumentPtr &document) {
            // Other files of the project are parsed too, so the wanted one is picked by its name.
            if (document && QFileInfo(QString::fromStdWString(document->GetPathName())).fileName()
                                == QLatin1String("Closed.php"))
                parsed = document;
        });
    QVERIFY(m_kit->OpenProject(folder));
    // The behaviors need not be there when OpenProject returns, so they are polled for, up to 30
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral("Post: ts=TimeStamp"),
                              30000);
    QVERIFY(parsed);
    // No editor document stands behind it. The semantic parser is there once all the same, while
    // the two completion handlers must be absent.
    QVERIFY(!parsed->GetStandartDocument());
    QCOMPARE(parsed->GetComponents(L"CUboSemanticParser").size(), size_t(1));
    for (const auto &component : parsed->GetComponents(L"IACManager")) {
        if (auto *manager = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get())) {
            for (const auto &handler : manager->GetHandlers())
                QVERIFY(handler->GetName() != L"CUboBehaviorsAC" && handler->GetName() != L"CUboPathACHandler");
        }
    }
    m_kit->CloseProject();
}

// --- completion ----------------------------------------------------------------------------

void tst_UboCode::completionAfterArrow()
{
    const QString folder = Project(QStringLiteral("complete"), {QStringLiteral("protected/uboc.php")});
    QVERIFY(WriteFile(folder + QStringLiteral("/protected/components/Behaviors.php"), kBehaviorClasses));
    QVERIFY(m_kit->OpenProject(folder));
    // Completion is to list the members of TimeStamp, so the project's parse must have declared
    // that class first.
    QTRY_VERIFY_WITH_TIMEOUT(!m_kit->Parser()->FindDeclarations(L"TimeStamp").empty(), 30000);

    const QString post = QString::fromLatin1(kPost);
    CTesselDoc *document = m_kit->Open(QStringLiteral("post.php"), post);
    QVERIFY(document);
    // The eight blanks in the searched text pick the place inside run() and not the one after the
    // class.
    const QStringList items = m_kit->CompletionTexts(document, PointAfter(post, QStringLiteral("        $this->")), L">");
    const int ts = items.indexOf(QStringLiteral("ts"));
    QVERIFY2(ts >= 0, qPrintable(items.join(QLatin1Char(','))));
    // The behavior's own name comes first, and the members of its class follow.
    QVERIFY2(items.indexOf(QStringLiteral("touchStamp")) > ts, qPrintable(items.join(QLatin1Char(','))));
    // Outside the class: nothing of Ubo's.
    const QString outside = post + QStringLiteral("");
    const TE::Base::CTextPoint end(7, 9);
    QVERIFY(!m_kit->CompletionTexts(document, end, L">").contains(QStringLiteral("ts")));

    // A file that attached soft to $owner: "$owner->" offers it and SoftDelete's members.
    const QString attach = QStringLiteral("<?php\nfunction setUp() { $owner->attachBehavior('soft', new SoftDelete); }\n");
    // Attached in one document and completed in another: behaviors of variables are shared under
    // the name "$owner", whichever file it appears in.
    CTesselDoc *attaching = m_kit->Open(QStringLiteral("attach.php"), attach);
    QVERIFY(attaching);
    const QString use = QStringLiteral("<?php\n$owner->\n?>\n<p>$owner-></p>\n");
    CTesselDoc *using_ = m_kit->Open(QStringLiteral("use.php"), use);
    QVERIFY(using_);
    const QStringList owner = m_kit->CompletionTexts(using_, TE::Base::CTextPoint(8, 1), L">");
    const int soft = owner.indexOf(QStringLiteral("soft"));
    QVERIFY2(soft >= 0, qPrintable(owner.join(QLatin1Char(','))));
    QVERIFY2(owner.indexOf(QStringLiteral("restoreRow")) > soft, qPrintable(owner.join(QLatin1Char(','))));
    // In the HTML part: nothing.
    QVERIFY(!m_kit->CompletionTexts(using_, TE::Base::CTextPoint(11, 3), L">").contains(QStringLiteral("soft")));
    m_kit->Close(using_);
    m_kit->Close(attaching);
    m_kit->Close(document);
    m_kit->CloseProject();
}

void tst_UboCode::memberListsEndWithBehaviors()
{
    // The entry self has Post itself as its class, so following behaviors into their classes leads
    // back to Post.
    m_docs->GetBehaviors().Merge({{L"Post", {{L"ts", L"TimeStamp"}, {L"self", L"Post"}}}}, {});
    TE::SyntaxParser::ACItems items;
    m_kit->Parser()->GetPhpServices()->GetClassMemberProvider()->GetMembers(items, L"Post", 1, 0);
    QStringList texts;
    for (const auto &item : items)
        texts << QString::fromStdWString(item->GetText());
    // The behaviors come last, in order; its own class among them is listed once.
    QVERIFY2(!texts.isEmpty() && texts.last() == QLatin1String("self"), qPrintable(texts.join(',')));
    QVERIFY2(texts.indexOf(QStringLiteral("ts")) >= 0, qPrintable(texts.join(',')));
    QCOMPARE(texts.count(QStringLiteral("self")), 1);
}

// --- project data -----------------------------------------------------------------------------

void tst_UboCode::projectDataTexts()
{
    // The closing tag has a tab before it even when there is nothing to store; these checks fix
    // the format to the character.
    QCOMPARE(CUboProjectDataLoader::Format({}, {}), std::wstring(L"<ubodata>\n\t</ubodata>\n"));
    // A class without behaviors is still written, as an element with nothing in it.
    QCOMPARE(CUboProjectDataLoader::Format({{L"Post", {}}}, {}),
             std::wstring(L"<ubodata>\n\t<uboclass name=\"Post\">\n\t</uboclass>\n\t</ubodata>\n"));
    // The attribute is spelled aliace in the stored format. projectDataRestored reads the same
    // spelling, so a change would lose the aliases of saved projects.
    QCOMPARE(CUboProjectDataLoader::Format({{L"P", {{L"abcdefghijklmnopqrstu", L"C"}}}}, {{L"app", L"/x"}}),
             std::wstring(L"<ubodata>\n\t<uboclass name=\"P\">\n\t\t<behavior name=\"abcdefghijklmnopqrstu\" "
                          L"class=\"C\"/>\n\t</uboclass>\n\t<ubopath aliace=\"app\" path=\"/x\"/>\n\t</ubodata>\n"));
    // Ampersands, double quotes and less-than signs are escaped in the class's name and in both
    // attributes of its behavior.
    QCOMPARE(CUboProjectDataLoader::Format({{L"A&\"<", {{L"n\"", L"c<&"}}}}, {}),
             std::wstring(L"<ubodata>\n\t<uboclass name=\"A&amp;&quot;&lt;\">\n\t\t<behavior name=\"n&quot;\" "
                          L"class=\"c&lt;&amp;\"/>\n\t</uboclass>\n\t</ubodata>\n"));
}

void tst_UboCode::projectDataRestored()
{
    // The test raises this store's signals itself to have the project's data loaded, saved and
    // cleared on demand.
    TE::SyntaxParser::ISymbolStore *structure = m_kit->Parser()->GetSymbolStore();
    QVERIFY(m_kit->OpenProject(Project(QStringLiteral("restore"), {QStringLiteral("protected/uboc.php")})));
    TE::Portfolio::IPortfolio *project = m_kit->Project();
    // Round trip of names with XML's characters; two classes of one name merge.
    project->SetValue(L"<ubodata>\n\t<uboclass name=\"A&amp;&quot;&lt;\">\n\t\t<behavior name=\"n&quot;\" class=\"c&lt;\"/>"
                      L"\n\t</uboclass>\n\t<uboclass name=\"P\"><behavior name=\"a\" class=\"A\"/></uboclass>"
                      L"<uboclass name=\"P\"><behavior name=\"b\" class=\"B\"/></uboclass>"
                      L"<ubopath aliace=\"app\" path=\"/x\"/>\n\t</ubodata>\n",
                      L"ubodata");
    structure->sigLoad();
    // 0 means that no full parse is wanted, since the stored data could be read.
    QCOMPARE(structure->sigQueryFullParse(L"x"), 0);
    // The two elements named P become one owner, with a before b as they stand in the text.
    QCOMPARE(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral("A&\"<: n\"=c<; P: a=A, b=B"));
    // at throws for a missing key, so a lost alias fails the test here.
    QCOMPARE(m_docs->GetAliases().GetAliases().at(L"app"), std::wstring(L"/x"));
    // Written back and read again: the same data.
    structure->sigSave();
    m_docs->GetBehaviors().Clear();
    structure->sigLoad();
    QCOMPARE(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral("A&\"<: n\"=c<; P: a=A, b=B"));
    QCOMPARE(m_docs->GetAliases().GetAliases().size(), std::size_t(1));
    // Not XML: empty stores, the files parsed again.
    m_docs->GetLoader().Restore(L"<ubodata><uboclass name=\"P\"><behavior name=\"a\" class=\"A\"/><behavior");
    // The first behavior was complete before the text broke off, yet nothing of it is kept.
    QVERIFY(m_docs->GetBehaviors().GetClasses().empty());
    QVERIFY(m_docs->GetAliases().GetAliases().empty());
    // The stored data was of no use, so the answer is now 1 and the files are to be parsed in
    // full.
    QCOMPARE(structure->sigQueryFullParse(L"x"), 1);
    // Nothing stored: parsed again.
    m_docs->GetLoader().Restore(L"");
    QCOMPARE(structure->sigQueryFullParse(L"x"), 1);
    // Off the format: nothing of it, nothing to parse for it.
    m_docs->GetLoader().Restore(L"<other><behavior name=\"a\" class=\"A\"/><uboclass/></other>");
    // What Describe shows is one owner with an empty name: the behavior outside a class is
    // dropped, and the uboclass without a name leaves an empty entry.
    QCOMPARE(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral(": "));
    QCOMPARE(structure->sigQueryFullParse(L"x"), 0);
    // Cleared with the project's data.
    m_docs->GetBehaviors().Merge({{L"P", {{L"a", L"A"}}}}, {});
    structure->sigClear();
    QVERIFY(m_docs->GetBehaviors().GetClasses().empty());
    m_kit->CloseProject();

    // Not a Ubo project: nothing restored, nothing to parse for it.
    QVERIFY(m_kit->OpenProject(Project(QStringLiteral("other"), {QStringLiteral("index.php")})));
    // Well-formed data is stored on purpose, so that empty stores afterwards show it was not read.
    m_kit->Project()->SetValue(L"<ubodata><uboclass name=\"P\"><behavior name=\"a\" class=\"A\"/></uboclass></ubodata>",
                               L"ubodata");
    structure->sigLoad();
    QCOMPARE(structure->sigQueryFullParse(L"x"), 0);
    QVERIFY(m_docs->GetBehaviors().GetClasses().empty());
    m_kit->CloseProject();
}

void tst_UboCode::projectDataKeptAcrossReopen()
{
    const QString folder = Project(QStringLiteral("reopen"), {QStringLiteral("protected/uboc.php")});
    QVERIFY(WriteFile(folder + QStringLiteral("/protected/models/Post.php"), kPost));
    QVERIFY(m_kit->OpenProject(folder));
    // The project must not be closed before the model is parsed, or there would be no behaviors to
    // save.
    QTRY_COMPARE_WITH_TIMEOUT(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral("Post: ts=TimeStamp"),
                              30000);
    m_kit->CloseProject();
    // Closing empties the stores, so whatever is found after the reopen was read or parsed anew.
    QVERIFY(m_docs->GetBehaviors().GetClasses().empty());
    // The project file lies in the project's folder and bears that folder's name.
    const QString file = folder + QLatin1Char('/') + QFileInfo(folder).fileName() + QStringLiteral(".tepprj");
    const QByteArray saved = ReadFile(file);
    QVERIFY2(saved.contains("ubodata") && saved.contains("TimeStamp"), saved.constData());

    // The model's file gone: what comes back is what the project file kept.
    QVERIFY(QFile::remove(folder + QStringLiteral("/protected/models/Post.php")));
    QVERIFY(m_kit->OpenProject(folder));
    QTRY_COMPARE_WITH_TIMEOUT(Describe(m_docs->GetBehaviors().GetClasses()), QStringLiteral("Post: ts=TimeStamp"),
                              30000);
    // The restored data spares the project a full parse.
    QCOMPARE(m_kit->Parser()->GetSymbolStore()->sigQueryFullParse(L"x"), 0);
    m_kit->CloseProject();
}

// --- navigation -------------------------------------------------------------------------------

void tst_UboCode::upwardSearch()
{
    const QString folder = Project(QStringLiteral("up"), {QStringLiteral("protected/views/layouts/main.php"),
                                                          QStringLiteral("protected/views/site/index.php")});
    // The search starts in site, which has no layouts folder; one step up, views has it.
    const std::wstring start = (folder + QStringLiteral("/protected/views/site/")).toStdWString();
    QCOMPARE(QString::fromStdWString(CUboCorrespondingFileHandler::FindUpwards(start, L"/layouts/main.php")),
             folder + QStringLiteral("/protected/views/layouts/main.php"));
    // Without a leading slash, with one or with two, the same file is found.
    QCOMPARE(QString::fromStdWString(CUboCorrespondingFileHandler::FindUpwards(start, L"layouts/main.php")),
             folder + QStringLiteral("/protected/views/layouts/main.php"));
    QCOMPARE(QString::fromStdWString(CUboCorrespondingFileHandler::FindUpwards(start, L"//layouts/main.php")),
             folder + QStringLiteral("/protected/views/layouts/main.php"));
    // A file that exists nowhere on the way up, an empty start and an empty name all give an empty
    // path.
    QVERIFY(CUboCorrespondingFileHandler::FindUpwards(start, L"/layouts/none.php").empty());
    QVERIFY(CUboCorrespondingFileHandler::FindUpwards(L"", L"/layouts/main.php").empty());
    QVERIFY(CUboCorrespondingFileHandler::FindUpwards(start, L"").empty());
}

// --- path aliases ---------------------------------------------------------------------------

void tst_UboCode::pathAliases()
{
    // A project opening empties the aliases before anything is restored.
    m_docs->GetAliases().SetAliases({{L"app", L"/x"}});
    // This is not a Ubo project, and opening it still empties the aliases.
    QVERIFY(m_kit->OpenProject(Project(QStringLiteral("aliases"), {QStringLiteral("index.php")})));
    QVERIFY(m_docs->GetAliases().GetAliases().empty());

    // A dot after a dotted name in PHP code: the name chain is read, nothing offered.
    m_docs->SetEnabled(1);
    const QString code = QStringLiteral("<?php\n$a = Ubo::import('application.models.');\n?>\n<p>a.</p>\n");
    CTesselDoc *document = m_kit->Open(QStringLiteral("aliases.php"), code);
    QVERIFY(document);
    // The handler is fetched from the completion managers' lists because the test calls its
    // methods directly.
    CUboPathACHandler *handler = nullptr;
    for (const auto &component : m_kit->Parsed(document)->GetComponents(L"IACManager")) {
        if (auto *manager = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get())) {
            for (const auto &each : manager->GetHandlers()) {
                if (auto *path = dynamic_cast<CUboPathACHandler *>(each.get()))
                    handler = path;
            }
        }
    }
    QVERIFY(handler);
    QVERIFY(handler->IsTriggerChar(L".") && !handler->IsTriggerChar(L">"));
    const TE::Base::CTextPoint afterDot = PointAfter(code, QStringLiteral("models."));
    // False means that nothing is offered, although the name chain was read; the two results are
    // checked separately.
    QVERIFY(!handler->FillItems(afterDot.x, afterDot.y));
    // The name nearest the caret comes first: "application.models." gives models and then
    // application.
    QCOMPARE(handler->NameChain(), (std::vector<std::wstring>{L"models", L"application"}));
    TE::SyntaxParser::ACItems items;
    handler->GetItems(items, afterDot.x, afterDot.y);
    QVERIFY(items.empty());
    // In the HTML part: not read at all.
    const TE::Base::CTextPoint inHtml = PointAfter(code, QStringLiteral("<p>a."));
    QVERIFY(!handler->FillItems(inHtml.x, inHtml.y));
    // The chain read by the earlier call must not linger.
    QVERIFY(handler->NameChain().empty());
    m_kit->Close(document);
}

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included below
// it.
TESSEL_PLUGIN_KIT_MAIN(tst_UboCode)
#include "tst_ubocode.moc"
