// The language help handlers beside PHP: their links by help source, the JavaScript
// member rules, the Python module tree and its lookups, the parser's Python name
// resolution, and the shipped help index files.

#include "App/tests/TestApp.h"
#include "Components/TEPreferences/tests/PreferencesSession.h"
#include "Guidepost/GuidepostManager.h"
#include "Guidepost/LanguageGuideposts.h"
#include "Guidepost/PhpGuidepost.h"
#include "Guidepost/PythonGuidepost.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IHelpSettings.h"
#include "Outside/Parser/PythonNames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::DynHelp;

namespace {

// Loads help index files into the language handlers and checks the links, topics and index entries
// they give back. The index is either a small XML fragment written to a temporary folder or a file
// from the program's data folder, and CAt puts its path under a handler class so that the
// handler's own loading and lookup code runs. A test builds a handler, calls Reload and then
// queries it; the JavaScript and Node.js tests also call FindSymbolAtCaret, which starts a new
// query and drops what the handler remembers of the last one. Name resolution is tested apart from
// the handlers, by calling the parser's function on source text.
QString ShippedFile(const char *name)
{
    // TESSEL_BIN_DIR must be set by whoever runs the tests. When it is unset the prefix is empty
    // and the path begins at /Data, so the shipped files are looked for in the wrong place.
    return qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Data/ContextHelp/") + QLatin1String(name);
}

// A language handler reading the file given to it.
template<typename Handler>
class CAt final : public Handler
{
public:
    // The arguments after the path go unchanged to the handler's own constructor, so one template
    // serves handlers with different parameters: most take the application alone, CSCSSGuidepost
    // takes a second argument.
    template<typename... Args>
    CAt(const QString &path, Args &&...args)
        : Handler(std::forward<Args>(args)...)
        , m_sPath(path.toStdWString())
    {}
    // This override is reached only once the object is complete. A call made from the handler's
    // constructor would still get the handler's own path, so the tests load the file with a
    // separate Reload.
    std::wstring GetHelpFilePath() override { return m_sPath; }

private:
    std::wstring m_sPath;
};

// Keeps one XML text on disk as help.xml in a folder of its own. The folder goes away with the
// object, so it must live as long as a handler may still read the file, which for the Python
// handler is later than Reload.
class CIndexFile
{
public:
    explicit CIndexFile(const QByteArray &xml)
    {
        // The file is closed, and its text flushed, when this local goes out of scope at the end
        // of the constructor, so a Reload after it sees the whole text. A failed open is not
        // reported here and shows up as missing entries in the test.
        QFile file(Path());
        if (file.open(QIODevice::WriteOnly))
            file.write(xml);
    }
    QString Path() const { return m_dir.filePath(QStringLiteral("help.xml")); }

private:
    // Constructed before the constructor body runs, which is why Path() can already be used there.
    QTemporaryDir m_dir;
};

// The parser's JavaScript class records (table 1): bases by class name.
class CClassRecords final : public TE::SDK::IComponent1<TE::SDK::IApplication>, public TE::SyntaxParser::IClassRecords
{
public:
    std::map<std::wstring, std::vector<std::wstring>> bases;
    // The table number of each lookup in call order, failed lookups included, so that a test can
    // check which table the handler asked.
    std::vector<int> tables;

    void InitComponent(TE::SDK::IApplication *) override {}
    std::wstring GetComponentName() override { return L"IParserComponent"; }
    // Records the table before searching, so a miss is counted too. On a miss out keeps its old
    // content; on a hit it is replaced, not appended to.
    bool FindClassBases(int table, const std::wstring &name, std::vector<std::wstring> &out) override
    {
        tables.push_back(table);
        const auto it = bases.find(name);
        if (it == bases.end())
            return false;
        out = it->second;
        return true;
    }
};

// Keeps the display title of each topic, the first of the pair, in the order the handler gave
// them. The second of the pair is the location and is checked separately.
QStringList Titles(const HelpTopics &topics)
{
    QStringList titles;
    for (const HelpTopic &topic : topics)
        titles << Q(topic.first);
    return titles;
}

TE::SDK::IApplication *App()
{
    return TE::SDK::GetApplication();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it supplies the rows for the slot of the same name, which runs once for each row.
class tst_languagehelp : public QObject
{
    Q_OBJECT

private slots:
    void links();
    void jsCanvasMembers();
    void nodeJsMembers();
    void pythonIndex_data();
    void pythonIndex();
    void pythonFindLink_data();
    void pythonFindLink();
    void pythonTreeReadWhenFirstAsked();
    void pythonNames_data();
    void pythonNames();
    void shippedFiles_data();
    void shippedFiles();
    void builtInHandlers();
    void shippedContents();
};

void tst_languagehelp::links()
{
    CSettingsFolder folder;
    QVERIFY(folder.Renew());
    // Declared before the handlers, which hold a pointer to its host, so that it is destroyed
    // after them.
    SPrefSession<> session(folder.File());
    CAt<CHtmlGuidpost> html(ShippedFile("html401.xml"), &session.host);
    CAt<CCSSGuidpost> css(ShippedFile("csshelp.xml"), &session.host);
    CAt<CMySQLGuidpost> mysql(ShippedFile("mysql50.xml"), &session.host);
    // Each handler registers its settings before the test looks them up by name with
    // FindHelpSettings.
    for (CSimpleGuidepost *handler : std::initializer_list<CSimpleGuidepost *>{&html, &css, &mysql}) {
        handler->RegisterSettings();
        handler->Reload(&session.host);
    }
    // The key is the lower-case index word and the title is the text shown to the user with its
    // suffix, as in "count" and "COUNT : MySQL".
    const auto link = [](CSimpleGuidepost &handler, const wchar_t *key, const wchar_t *title) {
        return Q(handler.GetHelpLink(key, title));
    };

    // A fresh installation: the W3C pages.
    QCOMPARE(link(html, L"table", L"table : HTML tag"), QStringLiteral("https://www.w3.org/TR/html5/single-page.html#the-table-element"));
    QCOMPARE(link(css, L"color", L"color : CSS"), QStringLiteral("https://www.w3.org/Style/CSS/all-properties.en.html#color"));
    QCOMPARE(link(mysql, L"count", L"COUNT : MySQL"),
             QStringLiteral("https://dev.mysql.com/doc/refman/5.0/en/group-by-functions.html#function_count"));
    QCOMPARE(link(mysql, L"select", L"SELECT : MySQL"), QStringLiteral("https://dev.mysql.com/doc/refman/5.0/en/select.html"));

    // The Mozilla source for HTML changes the next HTML link only.
    TE::SDK::IHelpSettings *htmlSource = session.manager->FindHelpSettings(L"HTML");
    QVERIFY(htmlSource);
    QCOMPARE(htmlSource->GetKinds(), 24);
    // No Reload follows, so the new source has to take effect at the next GetHelpLink call on the
    // index already loaded.
    htmlSource->SetSelected(TE::SDK::IHelpSettings::SecondWeb);
    QCOMPARE(link(html, L"table", L"table : HTML tag"),
             QStringLiteral("https://developer.mozilla.org/en-US/docs/Web/HTML/Element/table"));
    QCOMPARE(link(css, L"color", L"color : CSS"), QStringLiteral("https://www.w3.org/Style/CSS/all-properties.en.html#color"));

    // CSS from Mozilla; a property the Mozilla site has no page for keeps its W3C page.
    TE::SDK::IHelpSettings *cssSource = session.manager->FindHelpSettings(L"CSS");
    QVERIFY(cssSource);
    cssSource->SetSelected(TE::SDK::IHelpSettings::SecondWeb);
    QCOMPARE(link(css, L"color", L"color : CSS"), QStringLiteral("https://developer.mozilla.org/en-US/docs/Web/CSS/color"));
    QCOMPARE(link(css, L"-webkit-box-shadow", L"-webkit-box-shadow : CSS"),
             QStringLiteral("https://www.w3.org/Style/CSS/all-properties.en.html#-webkit-box-shadow"));
    QVERIFY(session.manager->FindHelpSettings(L"MySQL"));
}

void tst_languagehelp::jsCanvasMembers()
{
    auto records = boost::make_shared<CClassRecords>();
    // Sub names itself among its bases on purpose. A search that did not remember the classes it
    // has visited would list Sub::go again or never end.
    records->bases[L"Sub"] = {L"Base", L"Sub"};
    dynamic_cast<CTestApp *>(App())->AddComponent(records);
    // All three classes have a member called go, so the class part of a title shows where it was
    // found. Other is no relative of Sub and must stay out of Sub's results.
    CIndexFile file("<help><class name='Base' location='b'><topic name='go' dispname='go' location='b.go'/></class>"
                    "<class name='Other' location='o'><topic name='go' dispname='go' location='o.go'/></class>"
                    "<class name='Sub' location='s'><topic name='go' dispname='go' location='s.go'/></class></help>");
    CAt<CJSCanvasGuidepost> canvas(file.Path(), App());
    canvas.Reload(App());
    // Clears the record of classes already searched; the GetTopics calls up to the next
    // FindSymbolAtCaret count as one query.
    canvas.FindSymbolAtCaret();
    HelpTopics topics;
    // The class's own member and its base's, untagged; a class met twice is not searched again.
    canvas.GetTopics(L"go", topics, L"Sub");
    QCOMPARE(Titles(topics), (QStringList{"Sub::go : JavaScript", "Base::go : JavaScript"}));
    QCOMPARE(Q(topics.front().second), QStringLiteral("s.go"));
    // GetTopics appends to the list. Base was already searched as a base of Sub in this query, so
    // the two topics stay two.
    canvas.GetTopics(L"go", topics, L"Base");
    QCOMPARE(topics.size(), size_t(2));
    QVERIFY(!records->tables.empty());
    QCOMPARE(records->tables.front(), 1);
    // A context without members adds nothing; no context adds every entry.
    canvas.GetTopics(L"go", topics, L"Nobody");
    QCOMPARE(topics.size(), size_t(2));
    topics.clear();
    // Without a context the record of visited classes does not matter: Base and Sub come up again
    // although this query has already searched them.
    canvas.GetTopics(L"go", topics, L"");
    QCOMPARE(Titles(topics), (QStringList{"Base::go : JavaScript", "Other::go : JavaScript", "Sub::go : JavaScript"}));
    // The next query starts afresh.
    canvas.FindSymbolAtCaret();
    topics.clear();
    // Without the fresh start above, Base would still count as searched and the list would stay
    // empty.
    canvas.GetTopics(L"go", topics, L"Base");
    QCOMPARE(Titles(topics), QStringList{"Base::go : JavaScript"});
    // The application object outlives this test, so the records are taken out again to keep later
    // tests from finding them. The name must be the one GetComponentName returns.
    dynamic_cast<CTestApp *>(App())->RemoveComponent(L"IParserComponent");
}

void tst_languagehelp::nodeJsMembers()
{
    // Both modules have a member called open, so a result shows whether the context narrowed the
    // search or was dropped.
    CIndexFile file("<help><class name='fs' location='f'><topic name='open' dispname='open' location='fs.open'/></class>"
                    "<class name='net' location='n'><topic name='open' dispname='open' location='net.open'/></class></help>");
    CAt<CNodeJSGuidpost> node(file.Path(), App());
    node.Reload(App());
    HelpTopics topics;
    // The first context of a query that matches nothing gives every entry...
    node.FindSymbolAtCaret();
    // The index has no module called stream, so this first call falls back to every entry for the
    // word.
    node.GetTopics(L"open", topics, L"stream");
    QCOMPARE(Titles(topics), (QStringList{"fs::open : Node.js", "net::open : Node.js"}));
    // ...a later one does not.
    node.GetTopics(L"open", topics, L"http");
    // The fallback is used up for this query: http matches nothing either, and the count stays at
    // two.
    QCOMPARE(topics.size(), size_t(2));
    node.FindSymbolAtCaret();
    topics.clear();
    node.GetTopics(L"open", topics, L"fs");
    QCOMPARE(Titles(topics), QStringList{"fs::open : Node.js"});
    // An empty context is no failed match, so it gives every entry even on a later call: one topic
    // from fs plus both entries makes three.
    node.GetTopics(L"open", topics, L"");
    QCOMPARE(topics.size(), size_t(3));
}

namespace {

// A link such as "#x" is only an anchor and needs a base page. The base comes from the module's
// link, is replaced for the following siblings by an hlp_speclink element, and can be set for a
// class by modlink. So f gets pkg.html and g, after the base link, gets other.html. The tree also
// holds a repeated module, a module without a link, and root-level names on both sides of a base
// link.
const QByteArray PythonTree = "<help>"
                              "<module name='pkg' link='https://p/pkg.html'>"
                              "<function name='f' link='#pkg.f'><note name='inner' link='#in'/></function>"
                              "<base name='hlp_speclink' link='https://p/other.html'/>"
                              "<function name='g' link='#pkg.g'/>"
                              "<class name='C' link='#C'><method name='m' link='#C.m'/></class>"
                              "</module>"
                              "<module name='bare'>"
                              "<function name='x' link='#x'/>"
                              "<class name='K' link='#K' modlink='https://p/k.html'><method name='y' link='#y'/></class>"
                              "</module>"
                              "<module name='pkg' link='https://p/second.html'><function name='h' link='#h'/></module>"
                              "<function name='early' link='#early'/>"
                              "<base name='hlp_speclink' link='https://p/builtins.html'/>"
                              "<function name='len' link='#len'/>"
                              "<class name='str' link='#str'><method name='join' link='#str.join'/></class>"
                              "</help>";

} // namespace

void tst_languagehelp::pythonIndex_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("entries"); // display -> link
    // The module name occurs twice in the tree; both entries are kept, in file order.
    QTest::newRow("module") << "pkg" << QStringList{"pkg https://p/pkg.html", "pkg https://p/second.html"};
    QTest::newRow("before the base link") << "f" << QStringList{"pkg.f https://p/pkg.html#pkg.f"};
    // A note element adds no part to the dotted name, so the entry is pkg.inner and not
    // pkg.f.inner, while the name inside it is still indexed.
    QTest::newRow("inside a non-level element") << "inner" << QStringList{"pkg.inner https://p/pkg.html#in"};
    QTest::newRow("after the base link") << "g" << QStringList{"pkg.g https://p/other.html#pkg.g"};
    QTest::newRow("class after the base link") << "m" << QStringList{"pkg.C.m https://p/other.html#C.m"};
    // The module bare has no link, so "#x" has no page to attach to and the name is left out
    // instead of getting a broken link.
    QTest::newRow("no base, no entry") << "x" << QStringList{};
    QTest::newRow("no base for the module itself") << "bare" << QStringList{};
    // The modlink of K supplies a page for its members even though the module around it has none:
    // k.html and "#y" give k.html#y.
    QTest::newRow("a base set below") << "y" << QStringList{"bare.K.y https://p/k.html#y"};
    QTest::newRow("the base link is no symbol") << "hlp_speclink" << QStringList{};
    QTest::newRow("root-level name after the base link") << "len" << QStringList{"len https://p/builtins.html#len"};
    QTest::newRow("root-level class") << "str" << QStringList{"str https://p/builtins.html#str"};
    QTest::newRow("method of a root-level class") << "join" << QStringList{"str.join https://p/builtins.html#str.join"};
    // A base link works only forwards. early stands before the root-level one and gets no entry,
    // while len after it does.
    QTest::newRow("root-level name before any base link") << "early" << QStringList{};
}

void tst_languagehelp::pythonIndex()
{
    QFETCH(QString, key);
    QFETCH(QStringList, entries);
    CIndexFile file(PythonTree);
    CAt<CPythonGuidepost> python(file.Path(), App());
    python.Reload(App());
    const THelpIndex &index = python.GetIndex();
    QStringList got;
    // A key may have several entries, and the comparison depends on their order, so equal keys
    // must come out in the order of the file.
    const auto range = index.equal_range(key.toStdWString());
    for (auto it = range.first; it != range.second; ++it)
        got << Q(it->second.display) + QLatin1Char(' ') + Q(it->second.links.at(std::wstring()));
    QCOMPARE(got, entries);
    // Built once.
    QCOMPARE(&python.GetIndex(), &index);
    QCOMPARE(python.GetIndex().size(), index.size());
}

void tst_languagehelp::pythonFindLink_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");
    // With two modules of the same name the first in the file wins; second.html is never the
    // answer here.
    QTest::newRow("module") << "pkg" << "https://p/pkg.html";
    QTest::newRow("before the base link") << "pkg.f" << "https://p/pkg.html#pkg.f";
    QTest::newRow("after the base link") << "pkg.g" << "https://p/other.html#pkg.g";
    QTest::newRow("member of a class") << "pkg.C.m" << "https://p/other.html#C.m";
    // A part that is not found is passed over and the search goes on from the last level that was:
    // nothing is ignored, and g is then found in pkg.
    QTest::newRow("unknown part skipped") << "pkg.nothing.g" << "https://p/other.html#pkg.g";
    // A name that exists but has no base page gives an empty link, the same answer as for an
    // unknown name.
    QTest::newRow("no base") << "bare.x" << "";
    QTest::newRow("base of its own") << "bare.K.y" << "https://p/k.html#y";
    QTest::newRow("case counts") << "PKG.F" << "";
    QTest::newRow("unknown") << "nothing" << "";
}

// Asks by full dotted name, whereas pythonIndex asks by the last part alone. The flat index is not
// requested here, so FindLink has to work without it.
void tst_languagehelp::pythonFindLink()
{
    QFETCH(QString, name);
    QFETCH(QString, link);
    CIndexFile file(PythonTree);
    CAt<CPythonGuidepost> python(file.Path(), App());
    python.Reload(App());
    QCOMPARE(Q(python.FindLink(name.toStdWString())), link);
}

void tst_languagehelp::pythonTreeReadWhenFirstAsked()
{
    // The loading thread's Reload only marks the tree: the file is read at the first
    // question, and again at the first one after the next Reload.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("python.xml"));
    CAt<CPythonGuidepost> python(path, App());
    // The file does not exist yet. A Reload that read at once would find nothing, and the first
    // FindLink below would come back empty.
    python.Reload(App());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(PythonTree);
    // Closing flushes the text to disk; the handler opens the file by path on its own and must
    // find it complete.
    file.close();
    QCOMPARE(Q(python.FindLink(L"pkg")), QStringLiteral("https://p/pkg.html"));
    // With the file gone, the next two answers can come only from the tree already in memory, the
    // flat index included.
    QVERIFY(file.remove());
    QCOMPARE(Q(python.FindLink(L"pkg.f")), QStringLiteral("https://p/pkg.html#pkg.f"));
    QVERIFY(!python.GetIndex().empty());
    // Marks the tree as out of date again. The file is now missing, so the next question must give
    // an empty result and not the old tree.
    python.Reload(App());
    QCOMPARE(Q(python.FindLink(L"pkg")), QString());
    QVERIFY(python.GetIndex().empty());
}

void tst_languagehelp::pythonNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("chain");
    QTest::newRow("from import") << "from os.path import join\njoin(a, b)\n" << 1 << "join" << "join path os __GLOBAL__";
    // An alias resolves to the imported name, so j gives join.
    QTest::newRow("from import as") << "from os.path import join as j, split\nj(a)\n" << 1 << "j" << "join path os __GLOBAL__";
    // The lines inside the parentheses count as well: the use of e is the fifth line, number 4.
    QTest::newRow("parenthesised import") << "from a.b import (\n    c,\n    d as e,\n)\ne\n" << 4 << "e"
                                          << "d b a __GLOBAL__";
    // A plain dotted import binds only its first part, so the chain starts at os; with "as", in
    // the next row, the alias stands for the whole path and the chain starts at path.
    QTest::newRow("import binds the package") << "import os.path\nos\n" << 1 << "os" << "os __GLOBAL__";
    QTest::newRow("import as") << "import os.path as p\np\n" << 1 << "p" << "path os __GLOBAL__";
    QTest::newRow("module function") << "def f():\n    pass\nf()\n" << 2 << "f" << "f __GLOBAL__";
    // The assignment inside f makes join a local name, so the chain names f as its scope and no
    // longer os.path.
    QTest::newRow("local shadows the import") << "from os.path import join\ndef f():\n    join = 1\n    join\n" << 3
                                              << "join" << "join f __GLOBAL__";
    QTest::newRow("class body") << "class C:\n    def m(self): pass\n    x = m\n" << 2 << "m" << "m C __GLOBAL__";
    // In Python a method body does not see the names of the class around it, so m2 stays
    // unresolved though the class defines it.
    QTest::newRow("class body unseen from a method")
        << "class C:\n    def m(self):\n        return m2\n    def m2(self): pass\n" << 2 << "m2" << "";
    // Builtins are not bound by the text, so len gives no chain.
    QTest::newRow("unbound") << "import os\nlen(x)\n" << 1 << "len" << "";
    QTest::newRow("relative import") << "from . import x\nx\n" << 1 << "x" << "";
    QTest::newRow("empty text") << "" << 0 << "x" << "";
    // The word must be a single identifier; a dotted one gives nothing even when its first part is
    // bound.
    QTest::newRow("not a name") << "a = 1\n" << 0 << "a.b" << "";
}

void tst_languagehelp::pythonNames()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, word);
    QFETCH(QString, chain);
    QStringList got;
    for (const std::wstring &name : TE::SyntaxParser::ResolvePythonName(text.toStdWString(), line, word.toStdWString()))
        got << Q(name);
    QCOMPARE(got.join(QLatin1Char(' ')), chain);
}

// The numbers are lower limits for the count of XML elements, so entries can be added to a file
// without changing its row, while a truncated or nearly empty file fails.
void tst_languagehelp::shippedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("least");
    QTest::newRow("php") << "php.xml" << 1000;
    QTest::newRow("html") << "html401.xml" << 140;
    QTest::newRow("css") << "csshelp.xml" << 500;
    QTest::newRow("mysql") << "mysql50.xml" << 300;
    QTest::newRow("js") << "jsobjects.xml" << 300;
    QTest::newRow("nodejs") << "nodejshelp.xml" << 300;
    QTest::newRow("scss") << "scsshelp.xml" << 50;
    QTest::newRow("qss") << "qsshelp.xml" << 150;
    QTest::newRow("python") << "pythonhelp.xml" << 3000;
}

void tst_languagehelp::shippedFiles()
{
    QFETCH(QString, file);
    QFETCH(int, least);
    const QString path = ShippedFile(file.toLatin1().constData());
    QFile xml(path);
    QVERIFY2(xml.open(QIODevice::ReadOnly), qPrintable(path));
    QXmlStreamReader reader(&xml);
    int elements = 0;
    // atEnd() also becomes true after a parse error, so malformed XML ends the loop and is
    // reported by the hasError check below it.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QVERIFY2(elements >= least, qPrintable(QString::number(elements)));
}

void tst_languagehelp::builtInHandlers()
{
    CGuidepostManager manager(App());
    QStringList names;
    for (const GuidepostHandlerPtr &handler : manager.GetActiveHandlers()) {
        auto *simple = dynamic_cast<CSimpleGuidepost *>(handler.get());
        QVERIFY(simple);
        // Only the part after the last slash is compared, so the result does not depend on the
        // folder the program is installed in.
        names << Q(handler->GetClassName()) + QLatin1Char(' ') + Q(simple->GetHelpFilePath()).section(QLatin1Char('/'), -1)
                     + Q(handler->GetTitleSuffix());
    }
    // The order matters as well as the content: the lookups below rely on CSS at position 5 and
    // SCSS at position 6.
    QCOMPARE(names, (QStringList{"CPhpGuidepost php.xml : PHP", "CHtmlGuidpost html401.xml : HTML tag",
                                 "CMySQLGuidpost mysql50.xml : MySQL", "CJSCanvasGuidepost jsobjects.xml : JavaScript",
                                 "CNodeJSGuidpost nodejshelp.xml : Node.js", "CCSSGuidpost csshelp.xml : CSS",
                                 "CSCSSGuidepost scsshelp.xml : SCSS", "CQSSGuidepost qsshelp.xml : QSS",
                                 "CPythonGuidepost pythonhelp.xml : Python"}));
    auto *scss = dynamic_cast<CSCSSGuidepost *>(manager.GetActiveHandlers().at(6).get());
    QVERIFY(scss);
    // The SCSS handler must share the manager's own CSS handler, not hold a second one. The cast
    // brings both pointers to the same interface type so that they can be compared.
    QCOMPARE(static_cast<IGuidepostHandler *>(scss->GetCssGuidepost()), manager.GetActiveHandlers().at(5).get());
}

void tst_languagehelp::shippedContents()
{
    // The handlers over the shipped files, as the program builds them.
    CAt<CHtmlGuidpost> html(ShippedFile("html401.xml"), App());
    CAt<CPythonGuidepost> python(ShippedFile("pythonhelp.xml"), App());
    CAt<CQSSGuidepost> qss(ShippedFile("qsshelp.xml"), App());
    CAt<CSCSSGuidepost> scss(ShippedFile("scsshelp.xml"), App(), nullptr);
    CAt<CJSCanvasGuidepost> js(ShippedFile("jsobjects.xml"), App());
    CAt<CNodeJSGuidpost> node(ShippedFile("nodejshelp.xml"), App());
    CAt<CMySQLGuidpost> mysql(ShippedFile("mysql50.xml"), App());
    CAt<CCSSGuidpost> css(ShippedFile("csshelp.xml"), App());
    CAt<CPhpGuidepost> php(ShippedFile("php.xml"), App());
    QElapsedTimer timer;
    timer.start();
    for (CSimpleGuidepost *handler :
         std::initializer_list<CSimpleGuidepost *>{&html, &python, &qss, &scss, &js, &node, &mysql, &css, &php}) {
        handler->Reload(App());
        // For the Python handler this is where the file is read and the index built, since its
        // Reload only marks the tree; the measured time therefore includes that work.
        QVERIFY2(!handler->GetIndex().empty(), qPrintable(Q(handler->GetHelpFilePath())));
    }
    // What the loading thread does, and the flat Python index the "Index" bar asks for.
    python.GetIndex();
    // The time is only printed. There is no limit, so a slow machine cannot fail the test.
    qInfo("the nine help index files load in %lld ms", static_cast<long long>(timer.elapsed()));

    // The elements of HTML, old and new.
    for (const wchar_t *tag : {L"a", L"table", L"script", L"template", L"video", L"acronym", L"blink", L"dialog", L"slot"}) {
        HelpTopics topics;
        // The qualified name calls the base class version directly and bypasses any override in
        // the HTML handler, so the test sees the plain index lookup.
        html.CSimpleGuidepost::GetTopics(tag, topics, L"");
        // Exactly one topic is required, so both a missing tag and a duplicate entry fail.
        QVERIFY2(topics.size() == 1, qPrintable(Q(tag)));
        QCOMPARE(Q(topics.front().first), Q(tag) + QStringLiteral(" : HTML tag"));
    }
    QCOMPARE(Q(python.FindLink(L"os.path.join")), QStringLiteral("https://docs.python.org/3/library/os.path.html#os.path.join"));
    // A builtin is asked for without a module name, so it must stand at the root level of the
    // shipped tree, as len does in PythonTree.
    QCOMPARE(Q(python.FindLink(L"len")), QStringLiteral("https://docs.python.org/3/library/functions.html#len"));
    QCOMPARE(Q(python.FindLink(L"str.join")), QStringLiteral("https://docs.python.org/3/library/stdtypes.html#str.join"));

    // Words are passed in lower case and come back in the spelling of the file, with any leading
    // signs: "hover" gives ":hover" and "readfile" gives "fs::readFile". The checks use contains
    // because a word may have further topics.
    const auto titles = [](CSimpleGuidepost &handler, const wchar_t *word) {
        HelpTopics topics;
        handler.GetTopics(word, topics, L"");
        return Titles(topics);
    };
    QVERIFY(titles(qss, L"qpushbutton").contains(QStringLiteral("QPushButton : QSS")));
    QVERIFY(titles(qss, L"hover").contains(QStringLiteral(":hover : QSS")));
    QVERIFY(titles(qss, L"handle").contains(QStringLiteral("::handle : QSS")));
    QVERIFY(titles(scss, L"mixin").contains(QStringLiteral("@mixin : SCSS")));
    QVERIFY(titles(js, L"replace").contains(QStringLiteral("String::replace : JavaScript")));
    QVERIFY(titles(node, L"readfile").contains(QStringLiteral("fs::readFile : Node.js")));
    QVERIFY(titles(mysql, L"count").contains(QStringLiteral("COUNT : MySQL")));
    HelpTopics topics;
    // Calls the base class lookup for the same reason as the HTML loop above, but compares the
    // whole list, so color must have a single entry.
    css.CSimpleGuidepost::GetTopics(L"color", topics, L"");
    QCOMPARE(Titles(topics), QStringList{"color : CSS"});
}

TESSEL_TEST_APP_MAIN(tst_languagehelp)
#include "tst_languagehelp.moc"
