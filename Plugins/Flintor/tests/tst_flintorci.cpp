// Code intelligence of controller properties, the plug-in's classes compiled in, over the
// real parser, editor and project model of the plug-in kit: the shared tables, the load
// calls' names, the autoload configuration, the passes' findings and the completion lists
// the documents' completion managers collect.

#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IApplication.h"
#include "Interface/IGRStructure.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Interface/IViewEdit.h"
#include "Plugins/Flintor/Components/CIDocManager.h"
#include "Plugins/Flintor/Components/CISemanticParser.h"

#include <boost/pointer_cast.hpp>

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace TE::Flintor;
using TE::Base::CTextPoint;

namespace {

// "name=class" per member, in table order.
QStringList Rows(const MemberTable &table)
{
    // The table's own key order fixes the order of the rows, not the order in which names were
    // added, so expected lists have to be written sorted: "ua" stands before "user_agent".
    QStringList rows;
    for (const auto &member : table)
        rows << QString::fromStdWString(member.first + L"=" + member.second);
    return rows;
}

// "variable: name=class, ..." per variable.
QStringList Rows(const VariableTable &table)
{
    QStringList rows;
    for (const auto &variable : table)
        rows << QString::fromStdWString(variable.first) + QStringLiteral(": ")
                    + Rows(variable.second).join(QStringLiteral(", "));
    return rows;
}

// Drops the classes, for checks where a name stands for itself and only its presence or the number
// of names matters.
QStringList Names(const MemberTable &table)
{
    QStringList names;
    for (const auto &member : table)
        names << QString::fromStdWString(member.first);
    return names;
}

// Makes a QStringList of the names so that QCOMPARE can compare them and print both sides when
// they differ.
QStringList Strings(const std::vector<std::wstring> &texts)
{
    QStringList out;
    for (const std::wstring &text : texts)
        out << QString::fromStdWString(text);
    return out;
}

// Gives exactly one autoloaded name, "mylib". The array inside the block comment must stay unread,
// and the helper array is not one of those that are read. With the 29 built-in members of $this,
// the open project therefore has 30, the number the completion tests count on.
const char kAutoload[] = "<?php\n"
                         "/*\n"
                         "| $autoload['libraries'] = array('commented');\n"
                         "*/\n"
                         "$autoload['libraries'] = array('mylib');\n"
                         "$autoload['helper'] = array('url');\n";

} // namespace

// Qt Test runs the slots in the order of their declaration, and they share one kit, one document
// manager and one open project. The order matters: switchOnOff resets the shared tables and so
// loses "mylib", which is why the completion tests that expect 30 members stand before it and
// projectCloseAndReopen comes last.
class tst_FlintorCI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void memberTables_data();
    void memberTables();
    void classMembers();
    void resolve();
    void namingRules_data();
    void namingRules();
    void extractKind_data();
    void extractKind();
    void autoloads_data();
    void autoloads();
    void unreadableAutoloads();
    void semanticPasses_data();
    void semanticPasses();
    void resultType();
    void recordsDoNotGrow();
    void declinedPassKeepsTable();
    void loadClass_data();
    void loadClass();
    void completion_data();
    void completion();
    void completionOutsidePhp();
    void classMembersComplete();
    void loadClassMembersJoinParserLists();
    void chooseReplacesWord();
    void switchOnOff();
    void projectCloseAndReopen();

private:
    CTesselDoc *OpenPhp(const QString &code);
    // Looks a component up by its registered name and casts it to T. The result is empty when
    // there is no parsed document or no component of that type, so callers check it before use.
    template<typename T> boost::shared_ptr<T> Handler(CTesselDoc *document, const wchar_t *name) const;
    // The completion texts at a point after the given typed character, limited to the plug-in's
    // own group.
    QStringList CiItems(CTesselDoc *document, const CTextPoint &at, const wchar_t *typed);

    // The manager is built on the kit's application, so the kit is declared first and outlives it,
    // also when members are destroyed in reverse order.
    std::unique_ptr<CPluginTestKit> m_kit;
    std::unique_ptr<CCIDocManager> m_docs;
    QString m_app;
    // Numbers the opened controllers, which gives each one its own path.
    int m_files = 0;
};

// Builds the fixture in a fixed order: the kit, then the manager, then the application's files,
// and only then the project. The manager has to exist before the project opens to notice the
// opening, and the files have to be on disk by then because the views, the models and the
// configuration are read from there.
void tst_FlintorCI::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    m_docs = std::make_unique<CCIDocManager>(m_kit->App(), nullptr);

    m_app = m_kit->WorkDir() + QStringLiteral("/app");
    // The core file holds no CI_VERSION, for which DetectFlintorVersion gives -1. The folder is
    // still expected to count as a project, as the check of IsProject below shows.
    QVERIFY(writeAll(m_app + QStringLiteral("/system/core/Flintor.php"), "<?php\n"));
    QVERIFY(writeAll(m_app + QStringLiteral("/application/views/welcome.php"), "<p>hi</p>\n"));
    QVERIFY(writeAll(m_app + QStringLiteral("/application/views/admin/edit.php"), "<p>edit</p>\n"));
    // Lies among the views without being a PHP file. The view lists are expected to hold just
    // "admin/edit" and "welcome", so this one has to be left out.
    QVERIFY(writeAll(m_app + QStringLiteral("/application/views/notes.txt"), "not a view\n"));
    QVERIFY(writeAll(m_app + QStringLiteral("/application/models/Blog_model.php"), "<?php\n"));
    QVERIFY(writeAll(m_app + QStringLiteral("/application/config/autoload.php"), kAutoload));
    QVERIFY(m_kit->OpenProject(m_app));
    QVERIFY(m_docs->IsProject());
}

void tst_FlintorCI::cleanupTestCase()
{
    // The manager goes before the kit because it was given the kit's application and must not
    // outlive it.
    m_docs.reset();
    m_kit.reset();
}

CTesselDoc *tst_FlintorCI::OpenPhp(const QString &code)
{
    // The counter is raised before use, so the paths run c1.php, c2.php and so on. Member tables
    // are stored by document path; a path used twice could show one test what an earlier document
    // had left there.
    return m_kit->Open(QStringLiteral("app/application/controllers/c%1.php").arg(++m_files), code);
}

template<typename T>
boost::shared_ptr<T> tst_FlintorCI::Handler(CTesselDoc *document, const wchar_t *name) const
{
    const auto parsed = m_kit->Parsed(document);
    if (!parsed)
        return {};
    // More than one component can carry the name; the first that really is a T is returned.
    for (const auto &component : parsed->GetComponents(name)) {
        if (auto handler = boost::dynamic_pointer_cast<T>(component))
            return handler;
    }
    return {};
}

// --- the shared tables ------------------------------------------------------------------

void tst_FlintorCI::memberTables_data()
{
    // The count is the size of the $this table after the merge and the optional reset. It starts
    // from 29 built-in members: merging "session", which is built in, leaves 29, "mylib" makes 30,
    // and a reset after merging two names goes back to 29.
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("memberClass");

    QTest::newRow("unknown path") << QStringList() << false << 29 << "load" << "Loader";
    QTest::newRow("built-in keeps its class") << QStringList{"session"} << false << 29 << "session"
                                              << "session";
    QTest::newRow("new name maps to itself") << QStringList{"mylib"} << false << 30 << "mylib" << "mylib";
    QTest::newRow("reset after merges") << QStringList{"mylib", "other"} << true << 29 << "agent"
                                        << "User_agent";
}

void tst_FlintorCI::memberTables()
{
    QFETCH(QStringList, merged);
    QFETCH(bool, reset);
    QFETCH(int, count);
    QFETCH(QString, member);
    QFETCH(QString, memberClass);

    CCIMemberTables tables;
    // A table for one document, set before the merge and the reset, so that the last check shows
    // that neither of them touches it.
    tables.SetDocumentTable(L"/doc.php", {{L"this", {{L"session", L"mine"}}}});
    MemberTable names;
    for (const QString &name : merged)
        names.emplace(name.toStdWString(), name.toStdWString());
    tables.MergeIntoThis(names);
    if (reset)
        tables.ResetThisTable();

    // A path without a table of its own gets the shared members of $this and no other variable,
    // hence the single entry.
    const VariableTable table = tables.GetTablesFor(L"/nowhere.php");
    QCOMPARE(int(table.size()), 1);
    QCOMPARE(int(table.at(L"this").size()), count);
    QCOMPARE(QString::fromStdWString(table.at(L"this").at(member.toStdWString())), memberClass);
    // The document's own entry wins over the built-in one; resets leave documents alone.
    QCOMPARE(QString::fromStdWString(tables.GetTablesFor(L"/doc.php").at(L"this").at(L"session")),
             QStringLiteral("mine"));
}

void tst_FlintorCI::classMembers()
{
    CCIClassMembers members;
    QCOMPARE(int(members.GetMembers(L"Controller").size()), 7);
    QVERIFY(members.GetMembers(L"Nothing").empty());
    // The first class given to a member wins: adding "email" again with the class "other" changes
    // nothing, and the row stays "email=email". ResetDefaults then drops added members, so the
    // class has none afterwards.
    members.AddMember(L"MY_Controller", L"email", L"email");
    members.AddMember(L"MY_Controller", L"email", L"other");
    QCOMPARE(Rows(members.GetMembers(L"MY_Controller")), QStringList{"email=email"});
    members.ResetDefaults();
    QVERIFY(members.GetMembers(L"MY_Controller").empty());
}

void tst_FlintorCI::resolve()
{
    // Classes of documents the parser has read: the store lists them.
    CTesselDoc *classes = OpenPhp(QStringLiteral("<?php\nclass CI_Email {}\nclass Pager {}\nclass CI_Pager {}\n"));
    QVERIFY(classes);
    CCIClassResolver resolver;
    resolver.Init(m_kit->App());
    // The class store may learn the document's classes only after a moment, so the first lookup is
    // repeated until it succeeds or times out. The lookups after it need no waiting, as their
    // classes come from the same document. The match ignores case and accepts the CI_ prefix: both
    // "email" and "EMAIL" give CI_Email.
    QTRY_COMPARE(QString::fromStdWString(resolver.Resolve(L"email")), QStringLiteral("CI_Email"));
    QCOMPARE(QString::fromStdWString(resolver.Resolve(L"EMAIL")), QStringLiteral("CI_Email"));
    // Both Pager and CI_Pager fit the name. The test accepts either, so nothing should come to
    // rely on which one is found.
    const QString pager = QString::fromStdWString(resolver.Resolve(L"pager"));
    QVERIFY2(pager == QLatin1String("Pager") || pager == QLatin1String("CI_Pager"), qPrintable(pager));
    QCOMPARE(QString::fromStdWString(resolver.Resolve(L"nothing_like_it")), QString());
    m_kit->Close(classes);
}

// --- load calls -------------------------------------------------------------------------

void tst_FlintorCI::namingRules_data()
{
    // One file name and sub-folder go through four getters, with one column for the result of
    // each. An empty column means that the getter has no name for such a file.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("loader");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("plugin");

    // The sub-folder is put in front with a slash. The plain loader writes the name with a small
    // first letter and the model getter with a capital one, so "Blog_model.php" in "admin" gives
    // "admin/blog_model" and "admin/Blog_model". Without the ending "_helper" or "_pi" the other
    // two give nothing.
    QTest::newRow("model in a sub-folder") << "Blog_model.php" << "admin" << "admin/blog_model"
                                           << "admin/Blog_model" << "" << "";
    QTest::newRow("helper") << "url_helper.php" << "" << "url_helper" << "Url_helper" << "url" << "";
    // Cutting the ending "_helper" off this name leaves nothing, so the helper getter has no name
    // to give, while the first two getters keep the name whole.
    QTest::newRow("helper alone") << "_helper.php" << "" << "_helper" << "_helper" << "" << "";
    QTest::newRow("plug-in") << "my_pi.php" << "" << "my_pi" << "My_pi" << "" << "my";
    QTest::newRow("other extension") << "edit.inc" << "x" << "" << "" << "" << "";
    // The extension has to be the end of the file name; ".php" in the middle does not count.
    QTest::newRow("php not last") << "a.php.bak" << "" << "" << "" << "" << "";
    QTest::newRow("only the extension") << ".php" << "" << "" << "" << "" << "";
}

void tst_FlintorCI::namingRules()
{
    QFETCH(QString, file);
    QFETCH(QString, sub);
    const std::wstring f = file.toStdWString();
    const std::wstring s = sub.toStdWString();
    // QTEST compares with the named column of the current row. The folder given to each
    // constructor does not show in the expected names, since GetItemName works from the file and
    // the sub-folder alone.
    QTEST(QString::fromStdWString(CCILoaderACItemsGetter(L"views").GetItemName(f, s)), "loader");
    QTEST(QString::fromStdWString(CCIACModelsItemsGetter(L"models").GetItemName(f, s)), "model");
    QTEST(QString::fromStdWString(CCIACHelperItemsGetter(L"helpers").GetItemName(f, s)), "helper");
    QTEST(QString::fromStdWString(CCIACPluginsItemsGetter(L"plugins").GetItemName(f, s)), "plugin");
}

void tst_FlintorCI::extractKind_data()
{
    // The kind is the lower-cased text between the last arrow and the bracket that ends the input,
    // with or without an opening quote after it. The input stands for the line up to the caret, so
    // a text that ends otherwise has no open call to complete and gives an empty kind.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");

    QTest::newRow("library") << "$this->load->library(" << "library";
    QTest::newRow("with its quote") << "$this->load->library(\"" << "library";
    QTest::newRow("upper case") << "$this->load->Library(" << "library";
    QTest::newRow("finished call") << "$this->load->view(x);" << "";
    // The last bracket here belongs to array, not to view. What comes back is the whole stretch
    // after the arrow, "view('a', array", which differs from the plain "view" of a call that is
    // still waiting for its name.
    QTest::newRow("nested call") << "$this->load->view('a', array(" << "view('a', array";
    QTest::newRow("no bracket") << "$this->load->view" << "";
    QTest::newRow("no arrow") << "view(" << "";
    QTest::newRow("one character") << "(" << "";
}

void tst_FlintorCI::extractKind()
{
    QFETCH(QString, text);
    QTEST(QString::fromStdWString(CCIItemsGetterTable::ExtractKind(text.toStdWString())), "kind");
}

// --- the autoload configuration ---------------------------------------------------------

void tst_FlintorCI::autoloads_data()
{
    // The names are expected in table order. Each is trimmed and lower-cased, so " Pad " becomes
    // "pad", and one that is blank after trimming is dropped.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("libraries") << "$autoload['libraries'] = array('database', 'Email');"
                               << QStringList{"database", "email"};
    QTest::newRow("model") << "$autoload[\"model\"]=array(\"Blog\");" << QStringList{"blog"};
    QTest::newRow("helpers are not read") << "$autoload['helper'] = array('url');" << QStringList();
    QTest::newRow("line comment") << "// $autoload['libraries'] = array('x');\n" << QStringList();
    QTest::newRow("block comment") << "/* $autoload['libraries'] = array('x'); */" << QStringList();
    // Key and value of an associative entry both become names, so 'user_agent' => 'ua' gives two.
    // They are listed sorted, not as written.
    QTest::newRow("associative") << "$autoload['libraries'] = array('user_agent' => 'ua');"
                                 << QStringList{"ua", "user_agent"};
    QTest::newRow("blank name") << "$autoload['libraries'] = array('  ', ' Pad ');" << QStringList{"pad"};
    QTest::newRow("over lines") << "$autoload['libraries'] = array(\n  'a',\n  'b'\n);" << QStringList{"a", "b"};
    // Without the array's closing bracket nothing is taken, not even the complete 'a'.
    QTest::newRow("unterminated") << "$autoload['libraries'] = array('a'" << QStringList();
}

void tst_FlintorCI::autoloads()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    // Comments go out first, as in ReadText. Otherwise an array inside a comment would be read
    // like a real one.
    const std::wstring source = CCIAutoloadsParser::StripComments(text.toStdWString());
    QCOMPARE(Names(CCIAutoloadsParser::ParseAutoloads(source)), names);
}

void tst_FlintorCI::unreadableAutoloads()
{
    CCIMemberTables tables;
    // Two paths that cannot be read as a file: one that does not exist and one that is a folder.
    // Neither may change the 29 built-in members.
    CCIAutoloadsParser::ReadFile(&tables, (m_kit->WorkDir() + QStringLiteral("/missing/autoload.php")).toStdWString());
    CCIAutoloadsParser::ReadFile(&tables, m_kit->WorkDir().toStdWString());
    QCOMPARE(int(tables.GetTablesFor(L"/x.php").at(L"this").size()), 29);
    // Folders that do not exist give no names.
    CCIItemsGetterTable getters;
    getters.FillAll((m_kit->WorkDir() + QStringLiteral("/nowhere")).toStdWString());
    QVERIFY(getters.GetGetter(L"view")->GetNames().empty());
}

// --- the semantic parser on real passes -------------------------------------------------

void tst_FlintorCI::semanticPasses_data()
{
    // The table column lists, for each chain that load is called on, the members it gained, as
    // "chain: member=class". An empty list means that the call stored nothing.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("table");

    QTest::newRow("library") << "$this->load->library('email');" << QStringList{"this: email=email"};
    // The second argument names the member and the first gives the class: the folder before the
    // slash is cut off and the rest lower-cased, so 'blog/Blog_model' with 'blog' gives
    // blog=blog_model. Without an alias the class name serves as the member name too, as in the
    // next row.
    QTest::newRow("model with alias") << "$this->load->model('blog/Blog_model', 'blog');"
                                      << QStringList{"this: blog=blog_model"};
    QTest::newRow("model") << "$this->load->model('blog/Blog_model');"
                           << QStringList{"this: blog_model=blog_model"};
    QTest::newRow("empty name") << "$this->load->library('');" << QStringList();
    // A view call gives the variable no member, although it is written just like a library or
    // model call.
    QTest::newRow("view") << "$this->load->view('x');" << QStringList();
    QTest::newRow("longer chain") << "$this->lib->load->model('m');" << QStringList{"this->lib: m=m"};
    // The key is the chain before the last "->", the call's arguments skipped whole.
    QTest::newRow("nested brackets") << "$this->foo(array(1, 2))->load->library('x');"
                                     << QStringList{"this->foo(array(1,2)): x=x"};
    // The block's closing bracket ends the open call.
    QTest::newRow("unterminated") << "$this->load->library('a'" << QStringList{"this: a=a"};
    // The variable assigned to plays no part in the key: the member still goes to "this", not to
    // "a".
    QTest::newRow("assigned") << "$a = $this->load->library('b');" << QStringList{"this: b=b"};
}

void tst_FlintorCI::semanticPasses()
{
    QFETCH(QString, code);
    // The snippet becomes the body of a method in a class. The closing braces after it are needed
    // by the unterminated row, whose open call ends at the first of them.
    CTesselDoc *document = OpenPhp(QStringLiteral("<?php\nclass Blog extends CI_Controller {\n"
                                                  "  function index() {\n    %1\n  }\n}\n")
                                       .arg(code));
    QVERIFY(document);
    const auto parser = Handler<CCISemanticParser>(document, L"CCISemanticParser");
    QVERIFY(parser);
    QTEST(Rows(parser->GetVariableTable()), "table");
    // What the pass found is what completion reads.
    const VariableTable stored = m_docs->GetMemberTables().GetTablesFor(m_kit->Parsed(document)->GetPathName());
    // Looks up each found member in the table stored under the document's path. A name that is not
    // stored makes at() throw instead of failing a comparison. For rows that expect nothing the
    // loops do not run, and the check above is the only one.
    for (const auto &variable : parser->GetVariableTable())
        for (const auto &member : variable.second)
            QCOMPARE(QString::fromStdWString(stored.at(variable.first).at(member.first)),
                     QString::fromStdWString(member.second));
    m_kit->Close(document);
}

void tst_FlintorCI::resultType()
{
    // Only the first statement makes a record. The second has a where() call between db and get,
    // in the third a semicolon ends the assignment before the database call, and the fourth
    // assigns to no variable.
    const QString code = QStringLiteral("<?php\nfunction f() {\n"
                                        "  $query = $this->db->get('users');\n"
                                        "  $other = $this->db->where('a', 1)->get('users');\n"
                                        "  $late = 1; $this->db->get('users');\n"
                                        "  $this->db->get('users');\n"
                                        "}\n");
    CTesselDoc *document = OpenPhp(code);
    QVERIFY(document);
    const auto parser = Handler<CCISemanticParser>(document, L"CCISemanticParser");
    QVERIFY(parser);
    QCOMPARE(int(parser->GetResultRecords().size()), 1);
    QCOMPARE(QString::fromStdWString(parser->GetResultRecords()[0].variable), QStringLiteral("query"));
    // The symbol tree has the type: the parser's own "$query->" completion reads it.
    const auto parsed = m_kit->Parsed(document);
    QStringList typed;
    // A document can have parts in several languages, so only PHP parts with a symbol tree are
    // searched. Every typed symbol found is collected, which lets the check below notice a type on
    // $other or $late as well.
    for (const auto &part : parsed->GetLanguageParts()) {
        if (!part || part->GetLanguage() != L"PHP" || !part->GetSymbolTree())
            continue;
        const TE::SyntaxParser::CSymbolRecordTree &tree = *part->GetSymbolTree();
        for (int i = 1; i < tree.Size(); ++i)
            if (!tree[i].GetTypeName().empty())
                typed << QString::fromStdWString(tree[i].GetName() + L":" + tree[i].GetTypeName());
    }
    // Exactly one symbol may have a type. Only the end of its text is compared, so characters
    // before "query" in the symbol's name do not matter.
    QVERIFY2(typed.size() == 1 && typed[0].endsWith(QLatin1String("query:CI_DB_result")), qPrintable(typed.join(',')));
    m_kit->Close(document);
}

void tst_FlintorCI::recordsDoNotGrow()
{
    const QString code = QStringLiteral("<?php\nfunction f() {\n  $query = $this->db->get('users');\n}\n");
    CTesselDoc *document = OpenPhp(code);
    QVERIFY(document);
    const auto parser = Handler<CCISemanticParser>(document, L"CCISemanticParser");
    QVERIFY(parser);
    // Lies right behind the statement. Text inserted here moves what follows but not the point
    // itself, so it stays valid through the whole loop.
    const CTextPoint end = PointAfter(code, QStringLiteral("users');"));
    // Even passes insert a space and odd ones a line break, so changes within a line and changes
    // across lines both occur. Records have to be collected anew rather than added to; otherwise
    // the single assignment would be listed again and again.
    for (int pass = 0; pass < 100; ++pass) {
        m_kit->Replace(document, end, end, pass % 2 ? QStringLiteral("\n") : QStringLiteral(" "));
        m_kit->RunPendingPass(document);
    }
    QCOMPARE(int(parser->GetResultRecords().size()), 1);
    m_kit->Close(document);
}

void tst_FlintorCI::declinedPassKeepsTable()
{
    CTesselDoc *document = OpenPhp(QStringLiteral("<?php\n$this->load->library('email');\n"));
    QVERIFY(document);
    const auto parser = Handler<CCISemanticParser>(document, L"CCISemanticParser");
    QVERIFY(parser);
    TE::SyntaxParser::SDocChange change;
    change.m_nKind = TE::SyntaxParser::SDocChange::Insertion;
    change.m_ptFirst = CTextPoint(0, 1);
    change.m_ptSecond = CTextPoint(3, 1);
    QVERIFY(!parser->Begin(change, m_kit->Parsed(document)->GetReader()));
    QCOMPARE(Rows(parser->GetVariableTable()), QStringList{"this: email=email"});
    change.m_ptSecond = CTextPoint(0, 2);
    QVERIFY(parser->Begin(change, m_kit->Parsed(document)->GetReader()));
    m_kit->Close(document);
}

void tst_FlintorCI::loadClass_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("members");

    QTest::newRow("in a method") << "class MY_Controller {\n  function f() {\n    $this->email = load_class('Email');\n  }\n}\n"
                                 << QStringList{"email=email"};
    // The same assignment in a plain function: there is no enclosing class that could get the
    // member.
    QTest::newRow("outside a class") << "function g() {\n  $this->email = load_class('Email');\n}\n"
                                     << QStringList();
    // The semicolon after $x ends the assignment, so the later load_class call has no member to
    // name.
    QTest::newRow("another call") << "class MY_Controller {\n  function f() {\n    $this->email = $x; load_class('Email');\n  }\n}\n"
                                  << QStringList();
    QTest::newRow("not this") << "class MY_Controller {\n  function f() {\n    $mail = load_class('Email');\n  }\n}\n"
                              << QStringList();
}

void tst_FlintorCI::loadClass()
{
    QFETCH(QString, code);
    // The class members belong to the manager and outlast a row. Without the reset, the "email"
    // found in the first row would still be there for the rows that expect none, as they use the
    // same class name.
    m_docs->GetClassMembers().ResetDefaults();
    CTesselDoc *document = OpenPhp(QStringLiteral("<?php\n") + code);
    QVERIFY(document);
    QTEST(Rows(m_docs->GetClassMembers().GetMembers(L"MY_Controller")), "members");
    m_kit->Close(document);
}

// --- completion -------------------------------------------------------------------------

QStringList tst_FlintorCI::CiItems(CTesselDoc *document, const CTextPoint &at, const wchar_t *typed)
{
    // The list at this point can also hold items that do not come from the plug-in, so only those
    // of the group "CI" are kept; the counts in the tests refer to these alone.
    QStringList texts;
    for (const auto &item : m_kit->Completion(document, at, typed))
        if (item && item->GetGroup() == L"CI")
            texts << QString::fromStdWString(item->GetText());
    return texts;
}

void tst_FlintorCI::completion_data()
{
    // The marker says after which text the caret stands, typed is the character that opens the
    // list, and count is the exact number of the plug-in's items, of which expected names a few.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("count");

    // 29 built-in members and the autoloaded "mylib" make 30. In the next row the alias "cash"
    // brings the document's own table to 31; the library's name "pay" adds no further item.
    QTest::newRow("this") << "$this->" << "$this->" << ">" << QStringList{"load", "mylib", "db"} << 30;
    QTest::newRow("loaded alias") << "$this->load->library('pay', 'cash');\n$this->" << "\n$this->" << ">"
                                  << QStringList{"cash", "mylib"} << 31;
    QTest::newRow("view") << "$this->load->view(\"" << "view(\"" << "\""
                          << QStringList{"admin/edit", "welcome"} << 2;
    QTest::newRow("model") << "$this->load->model(\"" << "model(\"" << "\"" << QStringList{"Blog_model"} << 1;
    // A chain of three names, with the database call in between, gets no items from the plug-in.
    QTest::newRow("three names") << "$this->db->query()->" << "query()->" << ">" << QStringList() << 0;
    QTest::newRow("far down") << QStringLiteral("\n").repeated(15) + "$this->" << "$this->" << ">"
                              << QStringList{"load"} << 30;
}

void tst_FlintorCI::completion()
{
    QFETCH(QString, code);
    QFETCH(QString, marker);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(int, count);
    const QString text = QStringLiteral("<?php\nclass C extends CI_Controller {\n function f() {\n")
                         + code + QStringLiteral("\n }\n}\n");
    CTesselDoc *document = OpenPhp(text);
    QVERIFY(document);
    // Kept in a variable because the completion call takes a bare pointer, which is valid only as
    // long as the string lives.
    const std::wstring character = typed.toStdWString();
    QStringList items = CiItems(document, PointAfter(text, marker), character.c_str());
    for (const QString &name : expected)
        QVERIFY2(items.contains(name), qPrintable(items.join(',')));
    // The size is compared first, as removeDuplicates changes the list. It returns how many
    // entries it removed, so 0 means that no name was offered twice, for instance once from the
    // shared table and once from the document's.
    QCOMPARE(items.size(), count);
    QCOMPARE(items.removeDuplicates(), 0);
    m_kit->Close(document);
}

void tst_FlintorCI::completionOutsidePhp()
{
    // The same "$this->" in HTML text, in a script and in PHP code. Only the last gets the
    // plug-in's items, and it gets them outside a class and without a closing tag.
    const QString text = QStringLiteral("<p>$this-></p>\n<script>var a = $this->;</script>\n<?php $this->");
    CTesselDoc *document = OpenPhp(text);
    QVERIFY(document);
    QCOMPARE(CiItems(document, PointAfter(text, QStringLiteral("<p>$this->")), L">"), QStringList());
    QCOMPARE(CiItems(document, PointAfter(text, QStringLiteral("= $this->")), L">"), QStringList());
    QCOMPARE(CiItems(document, PointAfter(text, QStringLiteral("<?php $this->")), L">").size(), 30);
    m_kit->Close(document);
}

void tst_FlintorCI::classMembersComplete()
{
    // The two load calls make q and pdf members of $this for the analysis further down. email
    // needs no load call to be known, and its class is declared at the top of the same text, so
    // its methods can be listed.
    const QString text = QStringLiteral("<?php\nclass CI_Email {\n function send() {}\n function clear() {}\n}\n"
                                        "class C extends CI_Controller {\n function f() {\n"
                                        "  $this->email->\n  $this->load->library('q');\n  $this->load->library('pdf');\n  $this->pdf->\n"
                                        " }\n}\n");
    CTesselDoc *document = OpenPhp(text);
    QVERIFY(document);
    QStringList items = m_kit->CompletionTexts(document, PointAfter(text, QStringLiteral("$this->email->")), L">");
    QVERIFY2(items.contains(QStringLiteral("send")) && items.contains(QStringLiteral("clear")),
             qPrintable(items.join(',')));
    // No project class: the framework's name of it.
    CCIACHandler analysis(&m_docs->GetMemberTables(), &m_docs->GetResolver(), &m_docs->GetGetters(),
                          &m_docs->GetItemFactory());
    // A handler of the test's own over the manager's tables, so that the analysis can be asked
    // directly. It needs the document first, because q and pdf are known only from that document's
    // table.
    analysis.SetDocument(m_kit->App(), m_kit->Parsed(document).get());
    QCOMPARE(analysis.AnalyseExpression(L"$this->pdf->"), int(CCIACHandler::ClassMembers));
    QCOMPARE(QString::fromStdWString(analysis.GetClassName()), QStringLiteral("CI_Pdf"));
    // Blanks around the arrows do not count. Here a project class matches, so its real name is
    // given rather than one made up from the member.
    QCOMPARE(analysis.AnalyseExpression(L"$this -> email ->"), int(CCIACHandler::ClassMembers));
    QCOMPARE(QString::fromStdWString(analysis.GetClassName()), QStringLiteral("CI_Email"));
    // A one-character member no class matches: no class name at all.
    QCOMPARE(analysis.AnalyseExpression(L"$this->q->"), int(CCIACHandler::ClassMembers));
    QCOMPARE(QString::fromStdWString(analysis.GetClassName()), QString());
    // A variable without a table and a member that is in no table both give None, unlike a known
    // member whose class cannot be found.
    QCOMPARE(analysis.AnalyseExpression(L"$nothing->"), int(CCIACHandler::None));
    QCOMPARE(analysis.AnalyseExpression(L"$this->missing->"), int(CCIACHandler::None));
    m_kit->Close(document);
}

void tst_FlintorCI::loadClassMembersJoinParserLists()
{
    // The collector joins the parser's member requests once the main frame is there.
    TE::SDK::IMainFrame *frame = m_kit->App()->GetMainFrame();
    QVERIFY(frame);
    frame->sigMainFrameCreated(frame);
    const QString text = QStringLiteral("<?php\nclass MY_Controller {\n function f() {\n"
                                        "  $this->mailer = load_class('Mailer');\n }\n}\n"
                                        "function g() {\n $c = new MY_Controller();\n $c->\n}\n");
    CTesselDoc *document = OpenPhp(text);
    QVERIFY(document);
    // The completion below depends on the load_class record having reached the class members, so
    // the test waits for it before asking for the list.
    QTRY_VERIFY(!m_docs->GetClassMembers().GetMembers(L"MY_Controller").empty());
    // $c is no $this; its class comes from the new expression. The member assigned through
    // load_class has to appear in the parser's own list for that class.
    const QStringList items = m_kit->CompletionTexts(document, PointAfter(text, QStringLiteral("$c->")), L">");
    QVERIFY2(items.contains(QStringLiteral("mailer")), qPrintable(items.join(',')));
    m_kit->Close(document);
}

void tst_FlintorCI::chooseReplacesWord()
{
    // The caret stands after "sess", in the middle of the word. Choosing "session" has to replace
    // the rest as well; if only the part before the caret were replaced, "sessionXYZ" would
    // remain. A single undo brings back the whole old text.
    const QString text = QStringLiteral("<?php\n$this->sessXYZ;\n");
    CTesselDoc *document = OpenPhp(text);
    QVERIFY(document);
    QVERIFY(m_kit->ChooseItem(document, PointAfter(text, QStringLiteral("$this->sess")), QStringLiteral("session")));
    QCOMPARE(m_kit->Text(document), QStringLiteral("<?php\n$this->session;\n"));
    m_kit->Undo(document);
    QCOMPARE(m_kit->Text(document), text);
    m_kit->Close(document);
}

// --- the document manager ---------------------------------------------------------------

void tst_FlintorCI::switchOnOff()
{
    CTesselDoc *document = OpenPhp(QStringLiteral("<?php\n$this->load->library('email');\n"));
    QVERIFY(document);
    const auto parsed = m_kit->Parsed(document);
    QCOMPARE(int(parsed->GetComponents(L"CCISemanticParser").size()), 1);
    // The manager already equipped this document when it was opened. Enabling again, even twice,
    // must not add further handlers, or each region would be handled more than once.
    m_docs->Enable();
    m_docs->Enable();
    QCOMPARE(int(parsed->GetComponents(L"CCISemanticParser").size()), 1);
    QCOMPARE(int(parsed->GetComponents(L"CCILoadClassSP").size()), 1);

    // Something extra in both shared tables, to show that switching off resets them along with
    // removing the handlers from open documents. The 29 members afterwards mean that the
    // autoloaded "mylib" has gone too.
    MemberTable extra{{L"gone", L"gone"}};
    m_docs->GetMemberTables().MergeIntoThis(extra);
    m_docs->GetClassMembers().AddMember(L"X", L"y", L"z");
    m_docs->Disable();
    QCOMPARE(int(parsed->GetComponents(L"CCISemanticParser").size()), 0);
    QCOMPARE(int(parsed->GetComponents(L"CCILoadClassSP").size()), 0);
    QCOMPARE(int(m_docs->GetMemberTables().GetTablesFor(L"/x.php").at(L"this").size()), 29);
    QVERIFY(m_docs->GetClassMembers().GetMembers(L"X").empty());
    // The document is still open and still holds its load call, yet its completion no longer gets
    // items from the plug-in.
    QCOMPARE(CiItems(document, PointAfter(m_kit->Text(document), QStringLiteral("\n$this->")), L">"), QStringList());
    m_kit->Close(document);

    // The project flag still holds: a document opened now is equipped again.
    CTesselDoc *later = OpenPhp(QStringLiteral("<?php\n"));
    QCOMPARE(int(m_kit->Parsed(later)->GetComponents(L"CCISemanticParser").size()), 1);
    m_kit->Close(later);
}

void tst_FlintorCI::projectCloseAndReopen()
{
    // Asks the tables anew at each call, so the same helper shows the members before and after a
    // project event.
    auto thisNames = [this] { return Names(m_docs->GetMemberTables().GetTablesFor(L"/x.php").at(L"this")); };
    // (Switching off forgot the autoloaded names; they come back with the project.)
    m_docs->GetMemberTables().MergeIntoThis({{L"mylib", L"mylib"}});
    m_docs->GetClassMembers().AddMember(L"X", L"y", L"z");
    m_kit->CloseProject();
    QVERIFY(!m_docs->IsProject());
    // Closing the project resets the same tables as switching off and also empties the list of
    // views, so nothing of the old project is offered in the next one.
    QCOMPARE(thisNames().size(), 29);
    QVERIFY(m_docs->GetClassMembers().GetMembers(L"X").empty());
    QVERIFY(m_docs->GetGetters().GetGetter(L"view")->GetNames().empty());

    // Reopened: the configuration is read again without being opened, the views listed.
    QVERIFY(m_kit->OpenProject(m_app));
    QVERIFY(m_docs->IsProject());
    QVERIFY(thisNames().contains(QStringLiteral("mylib")));
    QVERIFY(!thisNames().contains(QStringLiteral("commented")));
    QCOMPARE(Strings(m_docs->GetGetters().GetGetter(L"view")->GetNames()),
             (QStringList{"admin/edit", "welcome"}));

    // An autoload document opened and edited: its names join after its pass.
    CTesselDoc *config = m_kit->Open(QStringLiteral("app/application/config/myautoload.php"),
                                     QStringLiteral("<?php\n$autoload['model'] = array('Shop');\n"));
    QVERIFY(config);
    // The file is called myautoload.php, so a name that merely ends in "autoload.php" is enough
    // for the document to get this parser.
    QCOMPARE(int(m_kit->Parsed(config)->GetComponents(L"CCIAutoloadsParser").size()), 1);
    // The names are merged once the document has been parsed, hence the wait. 'Shop' arrives
    // lower-cased as "shop".
    QTRY_VERIFY(thisNames().contains(QStringLiteral("shop")));
    m_kit->Close(config);

    // A view added to the project (the project reloaded) joins the list.
    const QString later = m_app + QStringLiteral("/application/views/later.php");
    QVERIFY(writeAll(later, "<p>later</p>\n"));
    // The view is written to disk behind the project's back; the reload is what makes the manager
    // list the views again, and the check waits for that.
    m_kit->Project()->ReloadProject();
    QTRY_VERIFY(Strings(m_docs->GetGetters().GetGetter(L"view")->GetNames()).contains(QStringLiteral("later")));
}

// Supplies the program's main function. The test class is declared in a source file rather than a
// header, so the code moc generates for it has to be included at the end.
TESSEL_PLUGIN_KIT_MAIN(tst_FlintorCI)
#include "tst_flintorci.moc"
