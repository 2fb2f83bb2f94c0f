// Morwen projects in-process through the plug-in test kit, on the real parser, project
// model and completion: the service-provider scanner over PHP documents as one table,
// its passes, the facade store and the parser's alias query, the project value
// "quintoph" (round trip checked by xmllint, merged and damaged values), the project's
// opening and closing switching the plug-in, the documents it equips, and what
// completion lists after "Cache::", "HomeController@" and in Blade templates.

#include "MorwenACHandlers.h"
#include "MorwenFacadeStore.h"
#include "MorwenProjectLoader.h"
#include "MorwenSemanticParser.h"

#include "App/tests/XmlLint.h"
#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "Lib/GRBase/IStateRegionHandler.h"

#include <boost/make_shared.hpp>

#include <QtTest>

using namespace TE::Morwen;
using TE::Base::CTextPoint;

namespace {

// "facades: A=x; bindings: k=v" in map order.
QString Found(const MorwenFacades &facades, const MorwenBindings &bindings)
{
    // An empty map leaves its label in the text, so a scan that finds nothing reads "facades: ;
    // bindings: ". The two-argument arg() fills both places in one go, so a "%2" inside a facade's
    // text would not be taken for a place to fill.
    QStringList f;
    for (const auto &entry : facades)
        f << QString::fromStdWString(entry.first + L"=" + entry.second);
    QStringList b;
    for (const auto &entry : bindings)
        b << QString::fromStdWString(entry.first + L"=" + entry.second);
    return QStringLiteral("facades: %1; bindings: %2")
        .arg(f.join(QLatin1Char(' ')), b.join(QLatin1Char(' ')));
}

// "file: k=v ..." per file, after the facades.
QString Stored(const SMorwenFacadeStore &store)
{
    // Works on one copy of the maps, so facades and files come from the same moment. An empty
    // store gives an empty string, while a file without bindings still shows as "passes.php: ".
    // Paths are cut to the file name, so files of the same name in different folders look alike
    // here.
    const SMorwenFacadeMaps maps = store.GetMaps();
    QStringList out;
    for (const auto &facade : maps.facades)
        out << QString::fromStdWString(facade.first + L"=" + facade.second);
    for (const auto &file : maps.files) {
        QStringList bindings;
        for (const auto &binding : file.second)
            bindings << QString::fromStdWString(binding.first + L"=" + binding.second);
        out << QFileInfo(QString::fromStdWString(file.first)).fileName() + QStringLiteral(": ")
                   + bindings.join(QLatin1Char(' '));
    }
    return out.join(QStringLiteral("; "));
}

// Keeps the order of the vector, so comparing the text also checks the order in which classes are
// found.
QString Joined(const std::vector<std::wstring> &texts)
{
    QStringList out;
    for (const std::wstring &text : texts)
        out << QString::fromStdWString(text);
    return out.join(QLatin1Char(' '));
}

// First link of the chain the tests follow: the facade Cache names the service 'cache', kProvider
// binds 'cache' to \Morwen\Cache\CacheManager, and kManager declares that class. Changing a name
// in one of the three texts breaks the lookup in all tests built on MorwenProject().
const char kCacheFacade[]
    = "<?php\nnamespace Morwen\\Support\\Facades;\n"
      "class Cache extends Facade\n{\n"
      "    protected static function getFacadeAccessor() { return 'cache'; }\n}\n";
// The leading backslash of the class name matters: it is kept in the project file, and
// CacheBinding() is compared with the name including it.
const char kProvider[]
    = "<?php\nclass CacheServiceProvider\n{\n    public function register()\n    {\n"
      "        $this->app->singleton('cache', \\Morwen\\Cache\\CacheManager::class);\n"
      "    }\n}\n";
// The text has seven line breaks, and aliasQuery() appends "Cache::" right after the last one. The
// two method names are what completion has to offer for the facade.
const char kManager[]
    = "<?php\nnamespace Morwen\\Cache;\nclass CacheManager\n{\n"
      "    public function remember($key) {}\n    public function forgetAll() {}\n}\n";
const char kController[]
    = "<?php\nclass HomeController\n{\n    public function showWelcome() {}\n}\n";

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name without it. The fixture serves the whole run, while documents
// and plug-in state belong to a single test or row and are taken down in cleanup().
class tst_MorwenProjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void scanner_data();
    void scanner();
    void passes();
    void store();
    void aliasQuery();
    void roundTrip();
    void mergedValue();
    void damagedValue_data();
    void damagedValue();
    void projectEvents();
    void deactivate();
    void completion_data();
    void completion();
    void languageQuery();
    void reopened();
    void largeAliasTable();
    void plainProjectLeftAlone();
    void closedDuringItsParse();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPluginActivateHandler *Row() const { return m_fixture.Handler(0); }
    TE::SyntaxParser::IRegionKinds *Kinds() const { return Kit()->Parser()->GetPhpDescription(); }
    TE::Portfolio::IPortfolio *Project() const { return Kit()->Project(); }
    // Documents opened here are closed by cleanup(), also when a check fails half-way. A failed
    // open is not recorded but still returned as null, so callers check the result before using
    // it.
    CTesselDoc *Open(const QString &name, const QString &text)
    {
        CTesselDoc *document = Kit()->Open(name, text);
        if (document)
            m_open << document;
        return document;
    }
    // Puts a scanner of its own on the document, feeding the given store instead of the plug-in's.
    // The returned pointer lets a test compare what the scanner found with what reached the store.
    boost::shared_ptr<CMorwenSemanticParser> Scan(CTesselDoc *document, SMorwenFacadeStore &store)
    {
        auto scanner = boost::make_shared<CMorwenSemanticParser>(Kinds(), &store);
        Kit()->Parsed(document)->AddComponent(scanner);
        // The component has to be added before this pass, because a scanner collects its facades
        // and bindings while a pass runs.
        Kit()->Parsed(document)->Parse(1);
        return scanner;
    }
    // A Morwen project: the vendor folder, a facade, a provider, the bound class, a
    // controller and a Blade view.
    QString MorwenProject()
    {
        // Each file entry is a path, "=" and the file's text; the first entry is only a folder.
        // The plain projects in these tests are made without that vendor folder.
        return m_fixture.Folder(
            {QStringLiteral("vendor/morwen/"),
             QStringLiteral("app/Facades/Cache.php=") + QLatin1String(kCacheFacade),
             QStringLiteral("app/Providers/CacheServiceProvider.php=") + QLatin1String(kProvider),
             QStringLiteral("app/Cache/CacheManager.php=") + QLatin1String(kManager),
             QStringLiteral("app/Http/HomeController.php=") + QLatin1String(kController)});
    }
    // The class the project file binds to 'cache', as xmllint reads it.
    static QString CacheBinding(const QString &file)
    {
        // XPath string() gives the first match, or an empty string when nothing matches. A missing
        // binding therefore reads as empty, while a file xmllint cannot read gives "<not read> "
        // and its report, so a failed comparison shows which of the two happened.
        QString report;
        const bool read
            = xmlLint(file,
                      report,
                      QStringLiteral("string(/project/quintoph/file/type[@name='cache']/@class)"));
        return read ? report.trimmed() : QStringLiteral("<not read> ") + report;
    }
    // The cast to int lets QCOMPARE take plain literals, as it wants both sides to have the same
    // type.
    int Count(CTesselDoc *document, const std::wstring &component) const
    {
        return int(Kit()->Parsed(document)->GetComponents(component).size());
    }

    CFrameworkPluginFixture m_fixture;
    QList<CTesselDoc *> m_open;
};

void tst_MorwenProjects::initTestCase()
{
    // When a check fails in initTestCase(), Qt Test skips the remaining test functions, so none of
    // them runs without a started fixture.
    QVERIFY2(m_fixture.Start(
                 {QStringLiteral("libMorwen.so"), L"Morwen", L"Morwen", {L"Morwen"}, QString()}),
             qPrintable(m_fixture.Error()));
}

void tst_MorwenProjects::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_MorwenProjects::cleanup()
{
    // Runs after each test function and after each data row, passed or failed. Tests such as
    // completion() end with a project open and the plug-in on, so the fixture's Reset() is what
    // separates them from the next one. The list must be emptied too, or the next cleanup would
    // close the same pointers again.
    for (CTesselDoc *document : m_open)
        Kit()->Close(document);
    m_open.clear();
    m_fixture.Reset();
}

void tst_MorwenProjects::scanner_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("found");

    // The class name becomes the facade and the returned string the service, without its quotes.
    QTest::newRow("facade accessor")
        << "class Cache extends Facade {\n"
           "  protected static function getFacadeAccessor() { return 'cache'; }\n}"
        << "facades: Cache=cache; bindings: ";
    // Within one document the later class wins. Across calls the store does the opposite and keeps
    // the first, as store() checks. The second string also shows that double quotes are accepted.
    QTest::newRow("second class of the name overwrites")
        << "class Cache { static function getFacadeAccessor() { return 'one'; } }\n"
           "class Cache { static function getFacadeAccessor() { return \"two\"; } }"
        << "facades: Cache=two; bindings: ";
    // Without a string literal there is no service name, so no facade is recorded, not even one
    // with an empty service.
    QTest::newRow("accessor not a string")
        << "class Cache { static function getFacadeAccessor() { return X::Y; } }"
        << "facades: ; bindings: ";
    // Only "::class" is dropped; the leading backslash stays in the binding. The doubled
    // backslashes are C++ escapes, so the PHP text reads \A\M::class.
    QTest::newRow("bind a class constant") << "$this->app->bind('cache', \\A\\M::class);"
                                           << "facades: ; bindings: cache=\\A\\M";
    // singleton() is read like bind(), and a quoted class name counts like a class constant. No
    // leading backslash is added to a name written without one.
    QTest::newRow("singleton a quoted class") << "$app->singleton('files', 'Fs\\Files');"
                                              << "facades: ; bindings: files=Fs\\Files";
    QTest::newRow("a further argument") << "$app->bind('db', Db\\Manager::class, true);"
                                        << "facades: ; bindings: db=Db\\Manager";
    // The second argument is a function, so there is no class name to record, and the class
    // created in its body is not used instead.
    QTest::newRow("closure binds nothing")
        << "$app->singleton('files', function ($app) { return new F; });"
        << "facades: ; bindings: ";
    QTest::newRow("no service name") << "$app->bind($name, X::class);"
                                     << "facades: ; bindings: ";
    // 'lead' has no key and gives nothing. 'app' lists two names and gives two bindings under one
    // key, in the order written, so bindings must allow duplicate keys.
    QTest::newRow("alias table")
        << "function registerCoreContainerAliases() {\n"
           "  foreach (['lead', 'app' => ['A\\App', 'A\\Contract'], 'db' => ['D\\Db']]\n"
           "    as $key => $aliases) {}\n}"
        << "facades: ; bindings: app=A\\App app=A\\Contract db=D\\Db";
}

void tst_MorwenProjects::scanner()
{
    QFETCH(QString, code);
    QFETCH(QString, found);
    SMorwenFacadeStore store;
    // The name is built before Open() adds to the list, and cleanup() empties that list after each
    // row, so each row works on scan0.php.
    CTesselDoc *document = Open(QStringLiteral("scan%1.php").arg(m_open.size()),
                                QStringLiteral("<?php\n") + code + "\n");
    QVERIFY(document);
    const auto scanner = Scan(document, store);
    QCOMPARE(Found(scanner->GetFacades(), scanner->GetBindings()), found);
    const SMorwenFacadeMaps maps = store.GetMaps();
    // The document is the only source for this store, so both sides must hold the same number of
    // facades.
    QCOMPARE(maps.facades.size(), scanner->GetFacades().size());
    // A scanned file has an entry even when it binds nothing, as in the "facade accessor" row.
    // That empty entry is how a file's earlier bindings get replaced by none.
    QCOMPARE(maps.files.size(), size_t(1));
}

// Whole passes replace the document's bindings; other passes leave everything alone.
void tst_MorwenProjects::passes()
{
    SMorwenFacadeStore store;
    CTesselDoc *document
        = Open(QStringLiteral("passes.php"),
               QStringLiteral("<?php\n$app->bind('a', A::class);\n$app->bind('b', B::class);\n"));
    QVERIFY(document);
    const auto scanner = Scan(document, store);
    // Bindings may repeat a key, so a scanner that added to the earlier result instead of
    // replacing it would now show a=A and b=B three times.
    Kit()->Parsed(document)->Parse(1);
    Kit()->Parsed(document)->Parse(1);
    QCOMPARE(Stored(store), QStringLiteral("passes.php: a=A b=B"));
    // A typing pass takes no part.
    TE::SyntaxParser::SDocChange typing;
    typing.m_nKind = TE::SyntaxParser::SDocChange::Insertion;
    // Begin() returning false means the scanner sits this pass out. The next lines put a marker
    // into the store and call End() anyway: if End() published the scanner's last result, the
    // marker would give way to a=A b=B.
    QVERIFY(!scanner->Begin(typing, Kit()->Parsed(document)->GetReader()));
    store.SetFileBindings(scanner->GetPath(), {{L"kept", L"K"}});
    scanner->End();
    QCOMPARE(Stored(store), QStringLiteral("passes.php: kept=K"));
    // The binding deleted: gone after the next whole pass; none left: none kept.
    Kit()->Replace(document, CTextPoint(0, 1), CTextPoint(0, 2), QString());
    Kit()->Parsed(document)->Parse(1);
    QCOMPARE(Stored(store), QStringLiteral("passes.php: b=B"));
    Kit()->Replace(document, CTextPoint(0, 1), CTextPoint(0, 2), QString());
    Kit()->Parsed(document)->Parse(1);
    // The file's entry remains with an empty list; an empty string here would mean the entry
    // itself had gone.
    QCOMPARE(Stored(store), QStringLiteral("passes.php: "));
}

void tst_MorwenProjects::store()
{
    SMorwenFacadeStore store;
    store.AddFacades({{L"Cache", L"cache"}, {L"Db", L"db"}});
    // The name Cache is taken already, so this call changes nothing. Had it won, Cache would lead
    // to the service "other", which has no binding, and the search below would find no class.
    store.AddFacades({{L"Cache", L"other"}});
    store.SetFileBindings(L"/p/z.php", {{L"cache", L"\\Z\\First"}, {L"cache", L"Z\\Second"}});
    // Added after z.php but sorted before it: results follow the file paths, not the order of the
    // calls. Within z.php the two classes keep the order given.
    store.SetFileBindings(L"/p/a.php", {{L"cache", L"\\A\\CacheManager"}, {L"db", L"Db"}});
    QCOMPARE(Joined(store.FindClasses(L"Cache")),
             QStringLiteral("\\A\\CacheManager \\Z\\First Z\\Second"));
    // Takes the first class found and keeps what follows its last backslash: \A\CacheManager gives
    // CacheManager. Taking one of the other two would give First or Second.
    QCOMPARE(QString::fromStdWString(store.ResolveFacade(L"Cache")),
             QStringLiteral("CacheManager"));
    QCOMPARE(QString::fromStdWString(store.ResolveFacade(L"Db")), QStringLiteral("Db"));
    // The search key is the facade name and case counts. "cache" is only a service name, so it
    // finds nothing although bindings exist for it.
    QVERIFY(store.FindClasses(L"cache").empty());
    QVERIFY(store.ResolveFacade(L"Nothing").empty());
    MorwenFacades facades;
    MorwenFiles files;
    // The copies must not depend on the store, because they are put back after Clear() has emptied
    // it.
    store.CopyTo(facades, files);
    store.Clear();
    QVERIFY(store.FindClasses(L"Cache").empty());
    store.Replace(facades, files);
    QCOMPARE(Joined(store.FindClasses(L"Cache")),
             QStringLiteral("\\A\\CacheManager \\Z\\First Z\\Second"));
}

// The parser's alias query: its own completion after "Cache::" lists CacheManager's members.
void tst_MorwenProjects::aliasQuery()
{
    SMorwenFacadeStore store;
    // Ties this store to the parser's alias signal, so the query below is answered from it. No
    // project is open in this test; the facade and binding come from the next two calls.
    store.ConnectResolver(Kit()->App());
    store.AddFacades({{L"Cache", L"cache"}});
    store.SetFileBindings(L"/p/provider.php", {{L"cache", L"\\Morwen\\Cache\\CacheManager"}});
    // The answer is the short class name without its namespace, though the binding holds the full
    // one.
    QCOMPARE(QString::fromStdWString(Kit()->Parser()->GetProjectCache()->sigResolveAlias(L"Cache")),
             QStringLiteral("CacheManager"));
    CTesselDoc *document = Open(QStringLiteral("alias.php"),
                                QString::fromLatin1(kManager) + QStringLiteral("Cache::"));
    QVERIFY(document);
    const int line = Kit()->Text(document).count(QLatin1Char('\n'));
    const QStringList items = Kit()->CompletionTexts(document, CTextPoint(7, line));
    QVERIFY2(items.contains(QStringLiteral("remember"))
                 && items.contains(QStringLiteral("forgetAll")),
             qPrintable(items.join(QLatin1Char(' '))));
}

void tst_MorwenProjects::roundTrip()
{
    // The loader saves into and loads from the open project, so one has to be open before
    // SaveData().
    QVERIFY(Kit()->OpenProjectParsed(m_fixture.Folder({QStringLiteral("index.php=<?php\n")})));
    SMorwenFacadeStore store;
    CMorwenProjectLoader loader;
    loader.Init(&store, Kit()->App());
    // Quotes, "<" and "&" in names, services and paths show that values are escaped on writing and
    // come back unchanged on reading.
    store.AddFacades({{L"Q\"uote", L"a<b"}, {L"Cache", L"cache"}});
    // The same pair twice is no mistake: duplicates have to survive the round trip, and so does
    // the file without bindings added next.
    store.SetFileBindings(L"/p/a&b.php", {{L"cache", L"X"}, {L"cache", L"X"}, {L"x<y", L"\"Z\""}});
    store.SetFileBindings(L"/p/c.php", {});
    // Taken before SaveData(), which leaves nothing in the store to compare with later.
    const SMorwenFacadeMaps before = store.GetMaps();
    // The exact text is checked here. Cache comes before Q"uote although it was added second,
    // because the facades are written in map order. The empty file still gets an opening and a
    // closing tag.
    QCOMPARE(QString::fromStdWString(CMorwenProjectLoader::Format(before.facades, before.files)),
             QString::fromStdWString(L"<quintoph>\n"
                                     L"<facade class=\"Cache\" name=\"cache\"/>\n"
                                     L"<facade class=\"Q&quot;uote\" name=\"a&lt;b\"/>\n"
                                     L"<file name=\"/p/a&amp;b.php\">\n"
                                     L"<type name=\"cache\" class=\"X\"/>\n"
                                     L"<type name=\"cache\" class=\"X\"/>\n"
                                     L"<type name=\"x&lt;y\" class=\"&quot;Z&quot;\"/>\n"
                                     L"</file>\n"
                                     L"<file name=\"/p/c.php\">\n"
                                     L"</file>\n"
                                     L"</quintoph>"));
    loader.SaveData();
    // The save empties the store.
    QVERIFY(store.GetMaps().facades.empty() && store.GetMaps().files.empty());
    const QString file = QString::fromStdWString(Project()->GetProjectFilePath());
    QString report;
    // Read from disk while the project is still open, so SaveData() has to reach the file itself
    // and not wait for the project to close.
    QVERIFY2(xmlLint(file, report), qPrintable(report));
    QVERIFY2(xmlLint(file, report, QStringLiteral("count(/project/quintoph/file/type)")),
             qPrintable(report));
    // Two equal bindings and one with escaped characters, all from the first file; the second file
    // has none.
    QCOMPARE(report.trimmed(), QStringLiteral("3"));
    // The store is empty at this point, so what is compared below can only come from the saved
    // value.
    loader.LoadData();
    QVERIFY(!loader.NeedsProjectParse());
    const SMorwenFacadeMaps after = store.GetMaps();
    QCOMPARE(QString::fromStdWString(CMorwenProjectLoader::Format(after.facades, after.files)),
             QString::fromStdWString(CMorwenProjectLoader::Format(before.facades, before.files)));
}

void tst_MorwenProjects::mergedValue()
{
    SMorwenFacadeStore store;
    CMorwenProjectLoader loader;
    loader.Init(&store, Kit()->App());
    // Restore() takes the text directly, so no project is needed. A type outside a file element is
    // dropped, the first of two facades with one name wins, two elements for the same file are
    // joined, and an unknown element is passed over without spoiling the rest.
    loader.Restore(
        L"<quintoph>\n<type name=\"lost\" class=\"L\"/>\n"
        L"<facade class=\"Cache\" name=\"first\"/>\n<facade class=\"Cache\" name=\"second\"/>\n"
        L"<file name=\"/p/a.php\">\n<type name=\"a\" class=\"A\"/>\n</file>\n"
        L"<file name=\"/p/a.php\">\n<type name=\"b\" "
        L"class=\"B\"/>\n<other/>\n</file>\n</quintoph>");
    QCOMPARE(Stored(store), QStringLiteral("Cache=first; a.php: a=A b=B"));
    // Dropped and merged entries do not count as damage: the value was well-formed, so the files
    // need not be parsed again.
    QVERIFY(!loader.NeedsProjectParse());
}

void tst_MorwenProjects::damagedValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parse");
    // A project that has no stored value yet looks like this, so its files have to be parsed to
    // fill the store.
    QTest::newRow("empty") << "" << true;
    // The facade element is complete before the text breaks off, yet it must not be kept: a value
    // counts as a whole or not at all.
    QTest::newRow("broken") << "<quintoph>\n<facade class=\"Cache\" name=\"c\"/>\n<file name=\"a\">"
                            << true;
    QTest::newRow("not xml") << "Cache=cache" << true;
    // Empty but readable: the project simply has no facades, and that is a valid result which
    // needs no new parse.
    QTest::newRow("well-formed") << "<quintoph>\n</quintoph>" << false;
}

void tst_MorwenProjects::damagedValue()
{
    QFETCH(QString, text);
    QFETCH(bool, parse);
    SMorwenFacadeStore store;
    // An old entry shows that Restore() empties the store even when the new text cannot be read,
    // so facades of one project cannot stay behind in the next.
    store.AddFacades({{L"Old", L"old"}});
    CMorwenProjectLoader loader;
    loader.Init(&store, Kit()->App());
    loader.Restore(text.toStdWString());
    QCOMPARE(Stored(store), QString());
    QCOMPARE(loader.NeedsProjectParse(), parse);
}

// Opening a Morwen project switches the plug-in on once and equips the documents;
// another project raises nothing; closing the Morwen project switches it off once.
void tst_MorwenProjects::projectEvents()
{
    CTesselDoc *before = Open(QStringLiteral("before.php"), QStringLiteral("<?php\n"));
    QVERIFY(before);
    // The plug-in is still off, so a document opened now has no scanner. This document has to be
    // equipped later, when the project switches the plug-in on.
    QCOMPARE(Count(before, L"CMorwenSemanticParser"), 0);
    QVERIFY(Kit()->OpenProjectParsed(MorwenProject()));
    QCOMPARE(m_fixture.RowsOn(), QStringLiteral("Morwen"));
    QCOMPARE(Count(before, L"CMorwenSemanticParser"), 1);
    QCOMPARE(Kit()->HandlerCount(before, L"CMorwenACHandler"), 1);
    CTesselDoc *later = Open(QStringLiteral("later.php"), QStringLiteral("<?php\n"));
    QVERIFY(later);
    // A document opened while the plug-in is on is equipped as it opens, unlike the first one,
    // which was open before.
    QCOMPARE(Count(later, L"CMorwenSemanticParser"), 1);
    Kit()->CloseProject();
    QCOMPARE(m_fixture.RowsOn(), QString());
    QCOMPARE(Count(before, L"CMorwenSemanticParser"), 0);
    // Another project: nothing switches.
    QVERIFY(Kit()->OpenProjectParsed(m_fixture.Folder({QStringLiteral("index.php=<?php\n")})));
    QCOMPARE(m_fixture.RowsOn(), QString());
    Kit()->CloseProject();
    QCOMPARE(m_fixture.RowsOn(), QString());
    // Switched on by hand, a plain project's closing leaves it on.
    Row()->Activate(true);
    QVERIFY(Kit()->OpenProjectParsed(m_fixture.Folder({QStringLiteral("index.php=<?php\n")})));
    Kit()->CloseProject();
    // Closing a project switches the plug-in off only if it was a Morwen project. The choice made
    // by hand outlasts this one.
    QCOMPARE(m_fixture.RowsOn(), QStringLiteral("Morwen"));
    // Off and on again: one scanner and one handler per document.
    Row()->Activate(false);
    Row()->Activate(true);
    // Switching off has to remove what switching on added; otherwise the second Activate(true)
    // would leave two scanners, and bindings would be collected twice.
    QCOMPARE(Count(before, L"CMorwenSemanticParser"), 1);
    QCOMPARE(Kit()->HandlerCount(before, L"CMorwenACHandler"), 1);
}

void tst_MorwenProjects::deactivate()
{
    // Switched on by hand without a project, so only the switch itself decides what the documents
    // get.
    Row()->Activate(true);
    CTesselDoc *php
        = Open(QStringLiteral("off.php"), QStringLiteral("<?php\n$app->bind('a', A::class);\n"));
    CTesselDoc *blade
        = Open(QStringLiteral("off.blade.php"), QStringLiteral("<p>{{ $name }}</p>\n"));
    QVERIFY(php && blade);
    QCOMPARE(Count(php, L"CMorwenSemanticParser"), 1);
    QCOMPARE(Kit()->HandlerCount(blade, L"CBladeACHandler"), 1);
    // A Blade template gets the Blade handler in place of the general one, never both here, or
    // items would be offered twice.
    QCOMPARE(Kit()->HandlerCount(blade, L"CMorwenACHandler"), 0);
    Row()->Activate(false);
    QCOMPARE(Count(php, L"CMorwenSemanticParser"), 0);
    QCOMPARE(Kit()->HandlerCount(php, L"CMorwenACHandler"), 0);
    // Switching off takes away the scanner and the general handler but leaves the Blade handler,
    // so Blade completion does not depend on the plug-in being on.
    QCOMPARE(Kit()->HandlerCount(blade, L"CBladeACHandler"), 1);
    // Switched off, a Blade template still gets its handler.
    CTesselDoc *offBlade = Open(QStringLiteral("later.blade.php"), QStringLiteral("@if\n"));
    QVERIFY(offBlade);
    QCOMPARE(Kit()->HandlerCount(offBlade, L"CBladeACHandler"), 1);
}

void tst_MorwenProjects::completion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Items that must be there, "-" for none at all from the plug-in.
    QTest::addColumn<QString>("items");

    // The caret is put at the end of the text, so each row ends exactly where completion is asked
    // for.
    QTest::newRow("facade") << "c.php"
                            << "<?php\nCache::"
                            << "remember forgetAll";
    // The list is not narrowed by what has been typed: forgetAll is expected although it does not
    // begin with "rem".
    QTest::newRow("facade and prefix") << "p.php"
                                       << "<?php\nCache::rem"
                                       << "remember forgetAll";
    // Cache is not the start of this chain but follows "A::", so it is not taken for the facade.
    QTest::newRow("chain of two") << "ab.php"
                                  << "<?php\nA::Cache::"
                                  << "-";
    // The string is left open on purpose, as it is while someone types the action. The class
    // before "@" supplies the methods.
    QTest::newRow("action") << "r.php"
                            << "<?php\n$r = 'HomeController@"
                            << "showWelcome";
    // With no class name before the "@" there is no controller to look up.
    QTest::newRow("at line start") << "s.php"
                                   << "<?php\n@"
                                   << "-";
    // Directives are listed without their "@", and again without regard to the typed "fo", so "if"
    // and "endif" are there too.
    QTest::newRow("blade directive") << "d.blade.php"
                                     << "<p>x</p>\n@fo"
                                     << "foreach if endif";
    // The variable is known only from its use on the first line. It is offered with its dollar
    // sign, although one is typed already.
    QTest::newRow("blade variable") << "v.blade.php"
                                    << "{{ $title }}\n{{ $"
                                    << "$title";
    QTest::newRow("blade facade") << "f.blade.php"
                                  << "{{ Cache::"
                                  << "remember forgetAll";
}

void tst_MorwenProjects::completion()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, items);
    // Opened before the document, so that the facade, the provider and the controller have been
    // parsed when completion is asked for.
    QVERIFY(Kit()->OpenProjectParsed(MorwenProject()));
    QCOMPARE(m_fixture.RowsOn(), QStringLiteral("Morwen"));
    CTesselDoc *document = Open(name, text);
    QVERIFY(document);
    Kit()->Parsed(document)->Parse(1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Column and line from zero: "<?php\nCache::rem" has two lines and its last is 10 characters
    // long, which gives (10, 1).
    const CTextPoint caret(lines.last().size(), lines.size() - 1);
    const QStringList offered = Kit()->CompletionTexts(document, caret);
    if (items == QLatin1String("-")) {
        // Nothing from the plug-in's handler (the parser may still list what it knows).
        SMorwenFacadeStore store;
        // The store is filled so that an empty answer must come from the caret's place in the
        // text. With an empty store the check would pass for any text.
        store.AddFacades({{L"Cache", L"cache"}});
        store.SetFileBindings(L"/p/provider.php", {{L"cache", L"\\Morwen\\Cache\\CacheManager"}});
        CMorwenACHandler handler(Kit()->App(), &store, Kit()->Parsed(document).get());
        TE::SyntaxParser::ACItems own;
        handler.GetItems(own, caret.x, caret.y);
        QCOMPARE(int(own.size()), 0);
        return;
    }
    // Each listed item must be there, but others may be as well, since the parser adds its own.
    for (const QString &item : items.split(QLatin1Char(' ')))
        QVERIFY2(offered.contains(item),
                 qPrintable(item + QStringLiteral(" not in: ") + offered.join(QLatin1Char(' '))));
}

// "PHP" inside a Blade echo counts as Blade's; outside it, or another language, not.
void tst_MorwenProjects::languageQuery()
{
    CTesselDoc *blade
        = Open(QStringLiteral("query.blade.php"), QStringLiteral("<p>{{ $a }}</p>\n"));
    CTesselDoc *php = Open(QStringLiteral("query.php"), QStringLiteral("<?php\n$x = 1;\n"));
    QVERIFY(blade && php);
    // The responder judges a point by the parsed regions of the template, so they have to be up to
    // date before the first query.
    Kit()->Parsed(blade)->Parse(1);
    CBladeLanguageResponder responder(Kit()->App(), Kit()->Parsed(blade).get());
    Kit()->Activate(blade);
    // In "<p>{{ $a }}</p>" column 7 lies between "$" and "a", inside the echo, while column 1 lies
    // in the p tag.
    QVERIFY(responder.OnLanguageQuery(L"PHP", CTextPoint(7, 0)));
    QVERIFY(!responder.OnLanguageQuery(L"PHP", CTextPoint(1, 0)));
    QVERIFY(!responder.OnLanguageQuery(L"HTML", CTextPoint(7, 0)));
    // Another file being edited: the template does not speak for it.
    Kit()->Activate(php);
    // The same point and language were accepted above; only the active document has changed.
    QVERIFY(!responder.OnLanguageQuery(L"PHP", CTextPoint(7, 0)));
}

// The store goes into the project file as the project closes and comes back when it
// opens: with the provider gone from the disk, its binding still names the class.
void tst_MorwenProjects::reopened()
{
    const QString folder = MorwenProject();
    QVERIFY(Kit()->OpenProjectParsed(folder));
    const QString file = QString::fromStdWString(Project()->GetProjectFilePath());
    Kit()->CloseProject();
    QCOMPARE(CacheBinding(file), QStringLiteral("\\Morwen\\Cache\\CacheManager"));
    // With the provider deleted, parsing the folder again cannot find the binding. If completion
    // still works below, the class came from the project file.
    QVERIFY(QFile::remove(folder + QStringLiteral("/app/Providers/CacheServiceProvider.php")));
    QVERIFY(Kit()->OpenProjectParsed(folder));
    QCOMPARE(m_fixture.RowsOn(), QStringLiteral("Morwen"));
    CTesselDoc *document = Open(QStringLiteral("again.php"), QStringLiteral("<?php\nCache::"));
    QVERIFY(document);
    const QStringList offered = Kit()->CompletionTexts(document, CTextPoint(7, 1));
    QVERIFY2(offered.contains(QStringLiteral("remember")),
             qPrintable(offered.join(QLatin1Char(' '))));
}

// A provider with 10,000 aliases: every one is read, and the value written stays XML.
void tst_MorwenProjects::largeAliasTable()
{
    QString table
        = QStringLiteral("<?php\nfunction registerCoreContainerAliases() {\n  foreach ([\n");
    // Each %1 is replaced by the same number, so a row gives one key with two names. Four
    // backslashes here are two in the PHP text.
    for (int i = 0; i < 10000; ++i)
        table += QStringLiteral("    'k%1' => ['A\\\\C%1', 'I%1'],\n").arg(i);
    table += QStringLiteral("  ] as $key => $aliases) {}\n}\n");
    SMorwenFacadeStore store;
    CTesselDoc *document = Open(QStringLiteral("aliases.php"), table);
    QVERIFY(document);
    const auto scanner = Scan(document, store);
    // Two names for each of the 10,000 keys.
    QCOMPARE(int(scanner->GetBindings().size()), 20000);
    // The last row was read, so the scan did not stop short. Both backslashes are still there: the
    // scanner takes the string as written and does not decode PHP escapes.
    QCOMPARE(QString::fromStdWString(scanner->GetBindings().find(L"k9999")->second),
             QStringLiteral("A\\\\C9999"));
    const SMorwenFacadeMaps maps = store.GetMaps();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("value.xml"));
    // The value stands alone in this file, so the path below starts at quintoph and not at project
    // as in a project file.
    QVERIFY(writeAll(
        file,
        QString::fromStdWString(CMorwenProjectLoader::Format(maps.facades, maps.files)).toUtf8()));
    QString report;
    QVERIFY2(xmlLint(file, report, QStringLiteral("count(/quintoph/file/type)")),
             qPrintable(report));
    QCOMPARE(report.trimmed(), QStringLiteral("20000"));
}

// Closed before its files were parsed: the project file stays well-formed, and what it
// kept is still there.
void tst_MorwenProjects::closedDuringItsParse()
{
    const QString folder = MorwenProject();
    QVERIFY(Kit()->OpenProjectParsed(folder));
    const QString file = QString::fromStdWString(Project()->GetProjectFilePath());
    // The first, fully parsed round puts the binding into the project file; the second round must
    // not lose it.
    Kit()->CloseProject();
    // Unlike OpenProjectParsed(), this does not wait for the files. The store may be incomplete
    // when the project closes, and saving it as it stands must not replace the stored binding with
    // less.
    QVERIFY(Kit()->OpenProject(folder));
    Kit()->CloseProject();
    QCOMPARE(CacheBinding(file), QStringLiteral("\\Morwen\\Cache\\CacheManager"));
}

// A project that is no Morwen project, opened while the plug-in is off: nothing is
// written into its file for the plug-in; switched on, its store is kept there.
void tst_MorwenProjects::plainProjectLeftAlone()
{
    // index.php does contain a binding the scanner would recognise, so a count of 0 below means
    // that the plug-in kept out, not that there was nothing to find.
    const QString folder
        = m_fixture.Folder({QStringLiteral("index.php=<?php\n$app->bind('a', A::class);\n")});
    QVERIFY(Kit()->OpenProjectParsed(folder));
    const QString file = QString::fromStdWString(Project()->GetProjectFilePath());
    Kit()->CloseProject();
    QString report;
    QVERIFY2(xmlLint(file, report, QStringLiteral("count(/project/quintoph)")), qPrintable(report));
    QCOMPARE(report.trimmed(), QStringLiteral("0"));
    // No vendor folder switches the plug-in on here, so it is done by hand before the same project
    // is opened again.
    Row()->Activate(true);
    QVERIFY(Kit()->OpenProjectParsed(folder));
    Kit()->CloseProject();
    // The report is filled anew by this call. It must now name the class from index.php,
    // "A::class" without its ending.
    QVERIFY2(xmlLint(file,
                     report,
                     QStringLiteral("string(/project/quintoph/file/type[@name='a']/@class)")),
             qPrintable(report));
    QCOMPARE(report.trimmed(), QStringLiteral("A"));
}

// Supplies the program's main(). The class with Q_OBJECT is declared in this .cpp file, so the moc
// output has to be included below it, where the class is already known.
TESSEL_PLUGIN_KIT_MAIN(tst_MorwenProjects)
#include "tst_morwenprojects.moc"
