// Kesmic's code intelligence in-process on the real parser and project model of the
// plug-in kit: the edition help handlers over a fixture index with the parser's classes,
// the template files the parser is asked to read, the documents the document manager
// equips, and variables typed from factory calls on real passes.

#include "App/Document/TesselDoc.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISemanticParser.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/MessageBox.h"
#include "Plugins/Kesmic/Components/KesmicCSManager.h"
#include "Plugins/Kesmic/Components/KesmicDocManager.h"
#include "Plugins/Kesmic/Components/KesmicDynHelpHandler.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::Kesmic;
using TE::DynHelp::HelpTopics;

namespace {

// The project's classes: B extends A, C and D each other's parent.
const char kClasses[] = "<?php\n"
                        "class A {}\n"
                        "class B extends A {}\n"
                        "class C extends D {}\n"
                        "class D extends C {}\n"
                        "class Widget {}\n";

// The expected topic lists follow the order of these entries, so moving one changes results.
// WidgetX stands beside Widget to show that class names are compared whole, "run" is both a method
// of A and a plain function, and "factory" and "Factory" differ in case and location only. The
// namespace has no dispname, so its topic shows the name.
const char kIndex[]
    = "<?xml version=\"1.0\"?>\n"
      "<index>\n"
      "  <topic name=\"orphan\" dispname=\"Orphan topic\" location=\"l/orphan\"/>\n"
      "  <class name=\"Widget\" dispname=\"Widget\" location=\"l/Widget\">\n"
      "    <method name=\"render\" dispname=\"render\" location=\"l/Widget/render\"/>\n"
      "  </class>\n"
      "  <class name=\"WidgetX\" dispname=\"WidgetX\" location=\"l/WidgetX\">\n"
      "    <method name=\"render\" dispname=\"render\" location=\"l/WidgetX/render\"/>\n"
      "  </class>\n"
      "  <class name=\"A\" dispname=\"A\" location=\"l/A\">\n"
      "    <method name=\"run\" dispname=\"run\" location=\"l/A/run\"/>\n"
      "  </class>\n"
      "  <namespace name=\"vendor\\cms\" location=\"l/ns\"/>\n"
      "  <function name=\"factory\" dispname=\"factory\" location=\"l/factory\"/>\n"
      "  <function name=\"Factory\" dispname=\"Factory2\" location=\"l/factory2\"/>\n"
      "  <function name=\"vendor\\cms\\factory\" dispname=\"vendor\\cms\\factory\" "
      "location=\"l/full\"/>\n"
      "  <function name=\"run\" dispname=\"run\" location=\"l/run\"/>\n"
      "</index>\n";

// C::f gives T and D::g gives U. The "other" element must be ignored although its attributes look
// right, and of the two Dup::f entries the first one counts.
const char kTypes[] = "<?xml version=\"1.0\"?>\n"
                      "<functions>\n"
                      "  <func class=\"C\" name=\"f\" ret=\"T\"/>\n"
                      "  <func class=\"D\" name=\"g\" ret=\"U\"/>\n"
                      "  <other class=\"C\" name=\"h\" ret=\"Wrong\"/>\n"
                      "  <func class=\"Dup\" name=\"f\" ret=\"First\"/>\n"
                      "  <func class=\"Dup\" name=\"f\" ret=\"Second\"/>\n"
                      "</functions>\n";

// Creates the missing folders, then reports false when the file cannot be opened or not all bytes
// are taken. The file closes on return, so a caller can read it straight away.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Keeps the display texts only, in their order, so one string comparison checks both the contents
// and the sequence. The links are left out.
QString Join(const HelpTopics &topics)
{
    QStringList texts;
    for (const auto &topic : topics)
        texts << QString::fromStdWString(topic.first);
    return texts.join(QLatin1Char('|'));
}

} // namespace

// All tests share one kit, one document manager and the data files written in initTestCase, so a
// test that changes any of these puts it back before it ends. QtTest runs the slots in the order
// they are declared, and the help tests come first because they need the classes of the project
// initTestCase opens. Later tests open projects of their own.
class tst_KesmicSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void helpTopics_data();
    void helpTopics();
    void qualifiedTopicOfAnotherHandlerSuppressesPlainOnes();
    void helpLink();
    void cutIndex();

    void templateFiles_data();
    void templateFiles();

    void siteMarkers_data();
    void siteMarkers();
    void documentsOfASite();

    void factoryTypes_data();
    void factoryTypes();
    void typedInItsFunction();
    void typedAfterTyping();
    void noTypesFileTypesNothing();
    void documentOutlivesTheManager();

private:
    // The folder is joined without a separator, so the application path has to end in one.
    QString DataFile(const QString &name) const
    {
        return QString::fromStdWString(m_kit->App()->GetAppPath())
               + QStringLiteral("Plugins/KesmicData/") + name;
    }
    template<typename THandler> HelpTopics Search(const QString &symbol, const QString &context)
    {
        // A fresh handler: one query, its visited classes empty.
        THandler handler(m_kit->App());
        // Loads the index file, so it has to come before the query.
        handler.Reload(m_kit->App());
        HelpTopics topics;
        handler.GetTopics(symbol.toStdWString(), topics, context.toStdWString());
        return topics;
    }
    QString Site(const QString &name, const QStringList &files);
    bool HasParser(CTesselDoc *document) const;
    // The type name of the variable (without "$") in the document's PHP tree: the first
    // in pre-order below the symbol path, "-" when there is none.
    QString
    TypeOf(CTesselDoc *document, const QString &variable, const QString &scope = QString()) const;

    // Declared before m_docs, so that it is destroyed after it: the manager works with the kit's
    // application.
    std::unique_ptr<CPluginTestKit> m_kit;
    std::unique_ptr<CKesmicDocManager> m_docs;
    // Message boxes shown since init, each as "title: text".
    QStringList m_warnings;
    // Counts the site folders made so far. It keeps folder and document names apart when a test
    // runs once for each data row.
    int m_sites = 0;
};

void tst_KesmicSite::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    // The data files are written before the manager is created, since it reads its types file soon
    // after, on a turn of the event loop.
    QVERIFY(WriteFile(DataFile(QStringLiteral("kesmichlp.xml")), kIndex));
    // The same index with every location moved from "l/" to "l4/", so a link shows which edition's
    // file it came from.
    QVERIFY(WriteFile(DataFile(QStringLiteral("kesmic4hlp.xml")),
                      QByteArray(kIndex).replace("l/", "l4/")));
    QVERIFY(WriteFile(DataFile(QStringLiteral("kesmic_ac.xml")), kTypes));
    m_docs = std::make_unique<CKesmicDocManager>(m_kit->App(), nullptr);

    const QString site = Site(QStringLiteral("classes"), {QStringLiteral("kesmic.xml")});
    QVERIFY(WriteFile(site + QStringLiteral("/classes.php"), kClasses));
    QVERIFY(m_kit->OpenProject(site));
    // The classes are parsed in the background after the project opens. Widget is the last class
    // in the file, and the help tests need the parents of B, C and D from it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_kit->Parser()->FindDeclarations(L"Widget").empty(), 30000);
}

void tst_KesmicSite::cleanupTestCase()
{
    // The manager goes first, while the application it was given still exists.
    m_docs.reset();
    m_kit.reset();
}

// QtTest calls this before each test function and each data row, so warnings never carry over from
// one row to the next.
void tst_KesmicSite::init()
{
    m_warnings.clear();
    // Answers message boxes in code, because a real one would wait for a click and hang the test.
    // The text is kept for the checks.
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_warnings << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
}

// Makes a new folder and returns its path. A name ending in "/" becomes a folder, and any other
// becomes a file holding just "<?php". So {"configuration.php", "templates/"} gives one file and
// one folder, and even kesmic.xml has no XML in it: the tests rest on its presence alone.
QString tst_KesmicSite::Site(const QString &name, const QStringList &files)
{
    const QString folder = m_kit->WorkDir() + QStringLiteral("/site%1-").arg(++m_sites) + name;
    QDir().mkpath(folder);
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QDir().mkpath(folder + QLatin1Char('/') + file);
        else
            WriteFile(folder + QLatin1Char('/') + file, "<?php\n");
    }
    return folder;
}

// --- help ---------------------------------------------------------------------------

void tst_KesmicSite::helpTopics_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");

    // A topic found through the class in the context starts with "::". One found by name alone
    // does not, as the rows without a usable class show.
    QTest::newRow("through the class") << "render"
                                       << "Widget"
                                       << "::Widget::render method : Kesmic 3";
    QTest::newRow("class name is whole") << "render"
                                         << "WidgetX"
                                         << "::WidgetX::render method : Kesmic 3";
    // The index has no class B, so the search goes on to its parent A, which the parser knows from
    // "class B extends A".
    QTest::newRow("through the parent") << "run"
                                        << "B"
                                        << "::A::run method : Kesmic 3";
    QTest::newRow("no class") << "run"
                              << ""
                              << "A::run method : Kesmic 3|run function : Kesmic 3";
    // C leads to D and D back to C. The search has to notice a class it has already visited, then
    // falls back to the topics found by name alone.
    QTest::newRow("parent cycle ends") << "run"
                                       << "C"
                                       << "A::run method : Kesmic 3|run function : Kesmic 3";
    QTest::newRow("unknown class") << "run"
                                   << "Nowhere"
                                   << "A::run method : Kesmic 3|run function : Kesmic 3";
    QTest::newRow("before any class") << "orphan"
                                      << ""
                                      << "Orphan topic : Kesmic 3";
    QTest::newRow("namespace entry") << "vendor\\cms"
                                     << ""
                                     << "vendor\\cms namespace : Kesmic 3";
    // The part after the last backslash, "factory", is looked up without regard to case and so
    // finds both spellings. The entry under the full name follows.
    QTest::newRow("short name, then full") << "vendor\\cms\\factory"
                                           << ""
                                           << "factory function : Kesmic 3|Factory2 function : "
                                              "Kesmic 3|vendor\\cms\\factory function : Kesmic 3";
    // Nothing follows the last backslash, so there is no short name to look up, and the namespace
    // entry does not match with the backslash left on.
    QTest::newRow("ends in backslash") << "vendor\\cms\\"
                                       << ""
                                       << "";
    QTest::newRow("unknown symbol") << "nothing"
                                    << "Widget"
                                    << "";
}

void tst_KesmicSite::helpTopics()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    QCOMPARE(Join(Search<CKesmicDynHelpHandler3>(symbol, context)), topics);
    // The expected texts are written for edition 3. Edition 4 has to give the same topics in the
    // same order, with only the suffix changed.
    QString four = topics;
    four.replace(QStringLiteral(" : Kesmic 3"), QStringLiteral(" : Kesmic 4"));
    QCOMPARE(Join(Search<CKesmicDynHelpHandler4>(symbol, context)), four);
    QVERIFY(m_warnings.isEmpty());
}

void tst_KesmicSite::qualifiedTopicOfAnotherHandlerSuppressesPlainOnes()
{
    CKesmicDynHelpHandler3 handler(m_kit->App());
    handler.Reload(m_kit->App());
    HelpTopics topics;
    // Stands for a topic that another handler has already put into the shared list. Without it,
    // "run" with no context gives two plain topics; with a "::" topic present, none is added.
    topics.emplace_back(L"::Other::run method : Other", L"x");
    handler.GetTopics(L"run", topics, L"");
    QCOMPARE(Join(topics), QStringLiteral("::Other::run method : Other"));
}

void tst_KesmicSite::helpLink()
{
    CKesmicDynHelpHandler4 handler(m_kit->App());
    handler.Reload(m_kit->App());
    // The link lookup wants the text without the leading "::", so this gives an empty link while
    // the same text without it, just below, gives the location.
    QCOMPARE(QString::fromStdWString(
                 handler.GetHelpLink(L"render", L"::Widget::render method : Kesmic 4")),
             QString());
    QCOMPARE(QString::fromStdWString(
                 handler.GetHelpLink(L"render", L"Widget::render method : Kesmic 4")),
             QStringLiteral("l4/Widget/render"));
    // The display name decides between "factory" and "Factory", and the edition suffix may be left
    // off.
    QCOMPARE(QString::fromStdWString(handler.GetHelpLink(L"Factory", L"Factory2 function")),
             QStringLiteral("l4/factory2"));
    QCOMPARE(QString::fromStdWString(handler.GetHelpLink(L"run", L"nothing")), QString());
    QCOMPARE(QString::fromStdWString(handler.GetClassName()),
             QStringLiteral("CKesmicDynHelpHandler4"));
    QCOMPARE(QString::fromStdWString(handler.GetTitleSuffix()), QStringLiteral(" : Kesmic 4"));
}

void tst_KesmicSite::cutIndex()
{
    // The index cut in the middle of the WidgetX class.
    QByteArray cut(kIndex);
    // Everything from class A on is dropped and an unfinished tag is put in its place, so the file
    // is broken at its end while both Widget classes stay whole.
    cut.truncate(cut.indexOf("<class name=\"A\""));
    cut.append("<class name=");
    const QString three = DataFile(QStringLiteral("kesmichlp.xml"));
    const QString four = DataFile(QStringLiteral("kesmic4hlp.xml"));
    QVERIFY(WriteFile(three, cut));
    QVERIFY(WriteFile(four, cut));

    CKesmicDynHelpHandler3 handler3(m_kit->App());
    CKesmicDynHelpHandler4 handler4(m_kit->App());
    handler3.Reload(m_kit->App());
    handler4.Reload(m_kit->App());
    // Both files are broken, yet the two loads together give one warning.
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY2(m_warnings.first().startsWith(QStringLiteral("Warning: ")),
             qPrintable(m_warnings.first()));
    // What came before the fault is there; a second load counts the same.
    const size_t count = handler3.GetIndex().size();
    // The five are the orphan topic, Widget and its render, WidgetX and its render: a class counts
    // as an entry beside its methods.
    QCOMPARE(count, size_t(5));
    QCOMPARE(handler4.GetIndex().size(), count);
    // A second load has to replace the entries and not add to them, or the count would be ten. The
    // pair of loads brings one more warning.
    handler3.Reload(m_kit->App());
    handler4.Reload(m_kit->App());
    QCOMPARE(handler3.GetIndex().size(), count);
    QCOMPARE(handler4.GetIndex().size(), count);
    QCOMPARE(m_warnings.size(), 2);

    // Puts the shared index files back for whatever reads them next.
    QVERIFY(WriteFile(three, kIndex));
    QVERIFY(WriteFile(four, QByteArray(kIndex).replace("l/", "l4/")));
}

// --- template files -----------------------------------------------------------------

void tst_KesmicSite::templateFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wanted");

    // The paths are only asked about and never created. The answer rests on the text of the path
    // and on what lies in the site's root folder.
    const QStringList site{QStringLiteral("configuration.php"), QStringLiteral("templates/")};
    QTest::newRow("template") << site << "/templates/a.php" << true;
    QTest::newRow("component template") << site << "/components/c/templates/b.php" << true;
    QTest::newRow("other file") << site << "/index.php" << false;
    // Only forward slashes are recognised in a path.
    QTest::newRow("backslashes") << site << "\\templates\\a.php" << false;
    QTest::newRow("name only") << site << "/templatesx/a.php" << false;
    // The root needs both configuration.php and a templates folder; this row and the next leave
    // out one each.
    QTest::newRow("no configuration.php")
        << QStringList{QStringLiteral("templates/")} << "/templates/a.php" << false;
    QTest::newRow("no templates folder")
        << QStringList{QStringLiteral("configuration.php")} << "/templates/a.php" << false;
}

void tst_KesmicSite::templateFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, path);
    QFETCH(bool, wanted);

    const QString site = Site(QStringLiteral("templates"), files);
    CKesmicCSManager manager;
    manager.Init(m_kit->App());
    // Before the project is opened even a fitting path is refused, so a later yes can only come
    // from the opening.
    QVERIFY(!manager.IsTemplateFile((site + QStringLiteral("/templates/a.php")).toStdWString()));
    // The parser's own start on the opened project decides.
    QVERIFY(m_kit->OpenProject(site));
    const std::wstring file = (site + path).toStdWString();
    // Only a yes can be waited for, because no is also the answer at the start. Refresh then has
    // the manager look again, and both kinds of row are checked in the same way.
    if (wanted)
        QTRY_VERIFY_WITH_TIMEOUT(manager.IsTemplateFile(file) != 0, 30000);
    manager.Refresh();
    QCOMPARE(manager.IsTemplateFile(file) != 0, wanted);
    // Ends what Init began, before the local manager goes out of scope.
    manager.Release();
}

// --- the document manager -------------------------------------------------------------

void tst_KesmicSite::siteMarkers_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("site");
    QTest::newRow("kesmic.xml") << QStringList{QStringLiteral("kesmic.xml")} << true;
    QTest::newRow("libraries/kesmic") << QStringList{QStringLiteral("libraries/kesmic/")} << true;
    // A plain file of that name counts as well as a folder.
    QTest::newRow("libraries/kesmic file")
        << QStringList{QStringLiteral("libraries/kesmic")} << true;
    QTest::newRow("neither") << QStringList{QStringLiteral("configuration.php"),
                                            QStringLiteral("libraries/other/")}
                             << false;
}

void tst_KesmicSite::siteMarkers()
{
    QFETCH(QStringList, files);
    QFETCH(bool, site);
    const QString folder = Site(QStringLiteral("markers"), files);
    QVERIFY(m_kit->OpenProject(folder));
    // Asked right after opening, without a wait: the manager has to know the kind of project
    // before the first document opens.
    QCOMPARE(m_docs->IsProject(), site);
    CTesselDoc *document = m_kit->Open(QStringLiteral("marker%1.php").arg(m_sites),
                                       QStringLiteral("<?php $a = 1;\n"));
    QVERIFY(document);
    // The document is the same in every row, so only the project decides whether it gets a parser.
    QCOMPARE(HasParser(document), site);
    m_kit->Close(document);
}

bool tst_KesmicSite::HasParser(CTesselDoc *document) const
{
    // There may be no parsed document yet, which counts as having no parser. The component is
    // found by its class name given as text, so renaming the class means changing this string too.
    const TE::SyntaxParser::GRDocumentPtr parsed = m_kit->Parsed(document);
    return parsed && !parsed->GetComponents(L"CKesmicSemanticParser").empty();
}

void tst_KesmicSite::documentsOfASite()
{
    QVERIFY(m_kit->OpenProject(Site(QStringLiteral("docs"), {QStringLiteral("kesmic.xml")})));
    CTesselDoc *one
        = m_kit->Open(QStringLiteral("one.php"), QStringLiteral("<?php $a = C::f();\n"));
    CTesselDoc *two
        = m_kit->Open(QStringLiteral("two.php"), QStringLiteral("<?php $b = D::g();\n"));
    CTesselDoc *style
        = m_kit->Open(QStringLiteral("style.css"), QStringLiteral("a { color: red; }\n"));
    QVERIFY(one && two && style);
    QVERIFY(HasParser(one));
    QVERIFY(HasParser(two));
    QVERIFY(!HasParser(style));
    // Each its own parser, one table.
    const auto first = m_kit->Parsed(one)->GetComponents(L"CKesmicSemanticParser");
    const auto second = m_kit->Parsed(two)->GetComponents(L"CKesmicSemanticParser");
    QCOMPARE(first.size(), size_t(1));
    QCOMPARE(second.size(), size_t(1));
    // Two documents must not share one parser object, though both get their types from the same
    // table.
    QVERIFY(first.front() != second.front());
    QCOMPARE(TypeOf(one, QStringLiteral("a")), QStringLiteral("T"));
    QCOMPARE(TypeOf(two, QStringLiteral("b")), QStringLiteral("U"));
    m_kit->Close(one);
    m_kit->Close(two);
    m_kit->Close(style);

    // A site closed and another project opened: new documents get nothing.
    m_kit->CloseProject();
    QVERIFY(!m_docs->IsProject());
    QVERIFY(m_kit->OpenProject(Site(QStringLiteral("plain"), {QStringLiteral("index.php")})));
    CTesselDoc *later
        = m_kit->Open(QStringLiteral("later.php"), QStringLiteral("<?php $a = C::f();\n"));
    QVERIFY(later);
    QVERIFY(!HasParser(later));
    // An empty text and not "-": the variable is in the tree, but nobody gave it a type.
    QCOMPARE(TypeOf(later, QStringLiteral("a")), QString());
    m_kit->Close(later);
}

// --- factory types ------------------------------------------------------------------

QString
tst_KesmicSite::TypeOf(CTesselDoc *document, const QString &variable, const QString &scope) const
{
    // Two results must be kept apart: "-" means that the document, the scope or the variable was
    // not found, while an empty text means that the variable is there without a type.
    const TE::SyntaxParser::GRDocumentPtr parsed = m_kit->Parsed(document);
    if (!parsed)
        return QStringLiteral("-");
    for (const auto &part : parsed->GetLanguageParts()) {
        if (part->GetLanguage() != L"PHP")
            continue;
        const TE::SyntaxParser::CSymbolRecordTree &tree = *part->GetSymbolTree();
        int from = tree.Root();
        if (!scope.isEmpty()) {
            from = TE::SyntaxParser::CSymbolRecordTree::npos;
            // Walks the whole tree, so the scope may lie at any depth. The first symbol with that
            // name is taken, whatever its kind.
            for (int at = tree.Next(tree.Root()); at != TE::SyntaxParser::CSymbolRecordTree::npos;
                 at = tree.Next(at)) {
                if (QString::fromStdWString(tree[at].GetName()) == scope) {
                    from = at;
                    break;
                }
            }
            if (from == TE::SyntaxParser::CSymbolRecordTree::npos)
                return QStringLiteral("-");
        }
        // Looks at direct children only. A variable inside a function is therefore not found from
        // the root, which lets typedInItsFunction tell two variables of the same name apart.
        for (int at = tree.GetFirstChild(from); at != TE::SyntaxParser::CSymbolRecordTree::npos;
             at = tree.GetNextSibling(at)) {
            if (tree[at].GetNodeKind() == TE::SyntaxParser::SymbolNodeVariable
                && QString::fromStdWString(tree[at].GetName()) == variable)
                return QString::fromStdWString(tree[at].GetTypeName());
        }
    }
    return QStringLiteral("-");
}

void tst_KesmicSite::factoryTypes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("type");

    QTest::newRow("factory call") << "$v = C::f();"
                                  << "v"
                                  << "T";
    // Both halves of the name are matched by exact case, here and in the next row, although PHP
    // itself ignores case in class and function names.
    QTest::newRow("class case counts") << "$v = c::f();"
                                       << "v"
                                       << "";
    QTest::newRow("function case counts") << "$v = C::F();"
                                          << "v"
                                          << "";
    // The first "::" of the statement decides. Here that is C::f, so the type is T, whatever the
    // rest of the expression does to the value.
    QTest::newRow("first scope operator") << "$v = $a + C::f() . D::g();"
                                          << "v"
                                          << "T";
    // X::y is not in the table, and the search does not go on to D::g, so the variable stays
    // without a type.
    QTest::newRow("second call only") << "$v = X::y() . D::g();"
                                      << "v"
                                      << "";
    QTest::newRow("no scope operator") << "$v = f();"
                                       << "v"
                                       << "";
    // Two variables stand before the "=", and the second one gets no type.
    QTest::newRow("second variable") << "$a $v = C::f();"
                                     << "v"
                                     << "";
    QTest::newRow("duplicates: the first") << "$v = Dup::f();"
                                           << "v"
                                           << "First";
    QTest::newRow("other element") << "$v = C::h();"
                                   << "v"
                                   << "";
    // The call is recognised across line breaks, so a statement is read as a whole and not line by
    // line.
    QTest::newRow("over lines") << "$v =\n  D::g(\n  1);"
                                << "v"
                                << "U";
    // Each statement is judged alone: the first "::" of the line belongs to $v and must not decide
    // the type of $w.
    QTest::newRow("two statements") << "$v = C::f(); $w = D::g();"
                                    << "w"
                                    << "U";
}

void tst_KesmicSite::factoryTypes()
{
    QFETCH(QString, code);
    QFETCH(QString, variable);
    QFETCH(QString, type);

    QVERIFY(m_kit->OpenProject(Site(QStringLiteral("types"), {QStringLiteral("kesmic.xml")})));
    CTesselDoc *document = m_kit->Open(QStringLiteral("types%1.php").arg(m_sites),
                                       QStringLiteral("<?php\n") + code + "\n");
    QVERIFY(document);
    QVERIFY(HasParser(document));
    QCOMPARE(TypeOf(document, variable), type);
    // The parser's own record: the variable as written, "$" and name.
    const auto parsers = m_kit->Parsed(document)->GetComponents(L"CKesmicSemanticParser");
    QCOMPARE(parsers.size(), size_t(1));
    // The list holds components by their base type, so a cast is needed to reach the record of
    // typed variables. It gives null for any other kind.
    const auto parser = boost::dynamic_pointer_cast<CKesmicSemanticParser>(parsers.front());
    QVERIFY(parser);
    QStringList typed;
    for (const auto &entry : parser->TypedVariables())
        typed << QString::fromStdWString(entry.variable + L" " + entry.type);
    // Rows that expect no type leave the record unchecked. In the others it has to hold, for
    // example, "$v T".
    if (!type.isEmpty())
        QVERIFY2(typed.contains(QLatin1Char('$') + variable + QLatin1Char(' ') + type),
                 qPrintable(typed.join(',')));
    m_kit->Close(document);
}

void tst_KesmicSite::typedInItsFunction()
{
    QVERIFY(m_kit->OpenProject(Site(QStringLiteral("scope"), {QStringLiteral("kesmic.xml")})));
    CTesselDoc *document
        = m_kit->Open(QStringLiteral("scope.php"),
                      QStringLiteral("<?php\n$w = 1;\nfunction fn() {\n    $w = C::f();\n}\n"));
    QVERIFY(document);
    // Both variables are called $w, but only the one assigned inside fn comes from the factory
    // call. The outer one has to stay untyped.
    QCOMPARE(TypeOf(document, QStringLiteral("w"), QStringLiteral("fn")), QStringLiteral("T"));
    QCOMPARE(TypeOf(document, QStringLiteral("w")), QString());
    m_kit->Close(document);
}

void tst_KesmicSite::typedAfterTyping()
{
    QVERIFY(m_kit->OpenProject(Site(QStringLiteral("typing"), {QStringLiteral("kesmic.xml")})));
    CTesselDoc *document = m_kit->Open(QStringLiteral("typing.php"), QStringLiteral("<?php\n\n"));
    QVERIFY(document);
    // Points are column, then line, both counted from zero: this is the start of the empty line
    // below "<?php".
    m_kit->Type(document, TE::Base::CTextPoint(0, 1), QStringLiteral("$v = C::f();"));
    // Types are set by a parse pass, so it has to run before the result of an edit can be checked.
    m_kit->RunPendingPass(document);
    m_kit->Replace(
        document, TE::Base::CTextPoint(12, 1), TE::Base::CTextPoint(12, 1), QStringLiteral("\n"));
    m_kit->Type(document, TE::Base::CTextPoint(0, 2), QStringLiteral("$w = D::g();"));
    m_kit->RunPendingPass(document);
    QCOMPARE(TypeOf(document, QStringLiteral("v")), QStringLiteral("T"));
    QCOMPARE(TypeOf(document, QStringLiteral("w")), QStringLiteral("U"));
    // Edited into another call: the type follows.
    m_kit->Replace(document,
                   PointOf(m_kit->Text(document), QStringLiteral("C::f")),
                   PointAfter(m_kit->Text(document), QStringLiteral("C::f")),
                   QStringLiteral("Dup::f"));
    // The new pass has to drop the old type T and look up Dup::f, whose first entry gives First.
    m_kit->RunPendingPass(document);
    QCOMPARE(TypeOf(document, QStringLiteral("v")), QStringLiteral("First"));
    m_kit->Close(document);
}

void tst_KesmicSite::noTypesFileTypesNothing()
{
    // The file has to be gone before the new manager comes to read it. m_docs read its table
    // earlier and is not affected.
    QVERIFY(QFile::remove(DataFile(QStringLiteral("kesmic_ac.xml"))));
    CKesmicDocManager docs(m_kit->App(), nullptr);
    // The file is read on the next turn of the event loop (after the window shows).
    QCoreApplication::processEvents();
    // Restored only after the event loop has run. The new manager has already looked and found
    // nothing, so its table stays empty although the file is back.
    QVERIFY(WriteFile(DataFile(QStringLiteral("kesmic_ac.xml")), kTypes));
    QCOMPARE(QString::fromStdWString(docs.GetFuncTypes().GetReturnType(L"C", L"f")), QString());
    QCOMPARE(QString::fromStdWString(m_docs->GetFuncTypes().GetReturnType(L"C", L"f")),
             QStringLiteral("T"));

    // Cut after the first entry: that one stays, nothing is said.
    QByteArray cut(kTypes);
    cut.truncate(cut.indexOf("<func class=\"D\""));
    cut.append("<func class=");
    QVERIFY(WriteFile(DataFile(QStringLiteral("kesmic_ac.xml")), cut));
    // Used directly, the loader reads the file within the call, so no turn of the event loop is
    // needed.
    CKesmicFuncTypesLoader loader;
    loader.Load(m_kit->App());
    QCOMPARE(QString::fromStdWString(loader.GetReturnType(L"C", L"f")), QStringLiteral("T"));
    QCOMPARE(QString::fromStdWString(loader.GetReturnType(L"D", L"g")), QString());
    // A missing or broken types file brings no message box, unlike a broken help index.
    QVERIFY(m_warnings.isEmpty());
    QVERIFY(WriteFile(DataFile(QStringLiteral("kesmic_ac.xml")), kTypes));
}

void tst_KesmicSite::documentOutlivesTheManager()
{
    QVERIFY(m_kit->OpenProject(Site(QStringLiteral("outlive"), {QStringLiteral("kesmic.xml")})));
    CTesselDoc *document
        = m_kit->Open(QStringLiteral("outlive.php"), QStringLiteral("<?php\n$v = C::f();\n"));
    QVERIFY(document);
    QCOMPARE(TypeOf(document, QStringLiteral("v")), QStringLiteral("T"));
    // The plug-in lets go of its manager (closing); the document's parser keeps its table.
    m_docs.reset();
    m_kit->Replace(document,
                   PointOf(m_kit->Text(document), QStringLiteral("C::f")),
                   PointAfter(m_kit->Text(document), QStringLiteral("C::f")),
                   QStringLiteral("D::g"));
    m_kit->RunPendingPass(document);
    QCOMPARE(TypeOf(document, QStringLiteral("v")), QStringLiteral("U"));
    m_kit->Close(document);
    // The other tests count on a manager being there, so a new one takes its place.
    m_docs = std::make_unique<CKesmicDocManager>(m_kit->App(), nullptr);
}

TESSEL_PLUGIN_KIT_MAIN(tst_KesmicSite)
#include "tst_kesmicsite.moc"
