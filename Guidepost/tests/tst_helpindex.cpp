// Help index files and the topics, links and sources read from them; the PHP handler's
// links and its help source.

#include "App/tests/TestApp.h"
#include "Components/TEPreferences/tests/PreferencesSession.h"
#include "Guidepost/PhpGuidepost.h"
#include "Guidepost/SimpleGuidepost.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IHelpSettings.h"
#include "Lib/Exceptions.h"

#include <QFile>

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <boost/make_shared.hpp>

#include <map>
#include <set>

using namespace TE::DynHelp;

namespace {

// A handler over a file of the test's own: titles end in " : T", links are the own
// location unless the entry has a link named after the file's "src" source.
class CFileGuidepost final : public CSimpleGuidepost
{
public:
    // The path is only stored here. The base constructor cannot reach this class's overrides, so
    // the file is read later, when a test calls Reload.
    CFileGuidepost(TE::SDK::IApplication *app, const QString &path)
        : CSimpleGuidepost(app)
        , m_sPath(path.toStdWString())
    {}

    std::wstring GetTitleSuffix() override { return L" : T"; }
    bool FindSymbolAtCaret() override { return true; }
    std::wstring GetClassName() override { return L"CFileGuidepost"; }
    // GetSourceLinkName turns the source's display name into the link name used inside entries:
    // with root name='one' dispname='src' it gives "one", and the entry's link named "one" is
    // taken. An empty result falls back to the link stored under the empty name, which is where an
    // entry's own location is kept.
    std::wstring MakeLink(const std::wstring &, const SHelpIndexEntry &entry) override
    {
        const std::wstring named = GetEntryLink(entry, GetSourceLinkName(L"src"));
        return named.empty() ? GetEntryLink(entry, std::wstring()) : named;
    }
    std::wstring GetHelpFilePath() override { return m_sPath; }
    IGuidepostSettings *GetSettings() override { return nullptr; }

private:
    std::wstring m_sPath;
};

// The parser's class records: bases by class name; a class named "Broken" fails.
class CClassRecords final : public TE::SDK::IComponent1<TE::SDK::IApplication>,
                            public TE::SyntaxParser::IClassRecords
{
public:
    std::map<std::wstring, std::vector<std::wstring>> bases;
    // Names in the order they were looked up, repeats included, so a test can check both the path
    // through the bases and that no class was asked for twice.
    std::vector<std::wstring> asked;

    void InitComponent(TE::SDK::IApplication *) override {}
    std::wstring GetComponentName() override { return L"IParserComponent"; }
    // The lookup is by exact, case-sensitive name. An unknown class returns false and leaves the
    // output untouched, while a known class replaces whatever the caller had in it.
    bool FindClassBases(int, const std::wstring &name, std::vector<std::wstring> &out) override
    {
        asked.push_back(name);
        // The name is already recorded at this point, so a failed lookup still shows up in the
        // list of asked names.
        if (name == L"Broken")
            throw TE::Base::CWorkError("class records unreadable", __LINE__, __FILE__);
        const auto it = bases.find(name);
        if (it == bases.end())
            return false;
        out = it->second;
        return true;
    }
};

// A topic is a pair of title and link. The titles keep the order of the topics, so comparing the
// lists also checks the order in which topics are offered.
QStringList Titles(const HelpTopics &topics)
{
    QStringList titles;
    for (const HelpTopic &topic : topics)
        titles << Q(topic.first);
    return titles;
}

// An index file on disk for the length of a test. The directory goes away with this object, so it
// has to outlive any Reload of a handler that reads from it.
class CIndexFile
{
public:
    // The QFile is local, so it is flushed and closed when the constructor ends and a handler then
    // reads the complete text.
    explicit CIndexFile(const QByteArray &xml)
    {
        QFile file(m_dir.filePath(QStringLiteral("help.xml")));
        if (file.open(QIODevice::WriteOnly))
            file.write(xml);
    }
    QString Path() const { return m_dir.filePath(QStringLiteral("help.xml")); }

private:
    QTemporaryDir m_dir;
};

TE::SDK::IApplication *App()
{
    return TE::SDK::GetApplication();
}

} // namespace

// QtTest runs each private slot as a test, apart from cleanup and the slots ending in _data, which
// supply rows to the test of the same name. The class is declared in a .cpp file, so the moc
// output has to be included at the end of it.
class tst_helpindex : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void topics_data();
    void topics();
    void missingFileGivesNothing();
    void reloadReplacesWhatWasRead();
    void wholeIndexInKeyOrder();
    void classCycleEnds();
    void failedNestedQueryKeepsTopLevel();
    void markedTopicElsewhereStopsUnqualified();
    void helpLink_data();
    void helpLink();
    void phpLinks();
    void phpManualFollowsInterfaceLanguage();
    void phpIndexCoversInstalledFunctions();

private:
    // Kept as a member because a failing QCOMPARE returns from the test at once. A component held
    // only by the test body could then not be taken out of the shared application.
    boost::shared_ptr<CClassRecords> m_records;
};

// Runs after each test and each data row, even a failed one. Tests that added no class records
// leave the pointer empty and nothing is removed.
void tst_helpindex::cleanup()
{
    if (m_records) {
        // Removal goes by the name that GetComponentName returns, so the two strings must stay
        // equal. Otherwise the records of one test would remain in the application for the next.
        dynamic_cast<CTestApp *>(App())->RemoveComponent(L"IParserComponent");
        m_records.reset();
    }
}

// The values of a row must follow the order of the columns. An empty context means that the symbol
// is looked up without a class.
void tst_helpindex::topics_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("links");

    // Both baz topics stand outside a class element. The first follows </class> of Foo and the
    // second follows the self-closing Qux, so they show whether the prefix depends on the last
    // class started or on nesting.
    const QByteArray classes
        = "<r><class name='Foo' location='foo.html'>"
          "<topic name='bar' dispname='bar' location='foo-bar.html'/></class>"
          "<topic name='baz' dispname='baz' location='baz.html'/>"
          "<class name='Qux'/><topic name='baz' dispname='baz' location='qux-baz.html'/></r>";
    // The prefix lasts until the next class entry: the first baz becomes Foo::baz and the second
    // Qux::baz. Both have the key "baz", so one query returns the two in file order.
    QTest::newRow("topic after </class> keeps the prefix")
        << classes << "baz"
        << "" << QStringList{"Foo::baz : T", "Qux::baz : T"}
        << QStringList{"baz.html", "qux-baz.html"};
    // The test lower-cases the symbol, so "FOO" is looked up as "foo". The display text keeps the
    // spelling of the file and gets the word "class" after it.
    QTest::newRow("class entry and its display")
        << classes << "FOO"
        << "" << QStringList{"Foo class : T"} << QStringList{"foo.html"};
    QTest::newRow("interface entry")
        << QByteArray("<r><interface name='Countable' location='c.html'/></r>") << "countable"
        << "" << QStringList{"Countable interface : T"} << QStringList{"c.html"};
    // Without the second class element the title would be "Foo::f : T". The topic has no location
    // either, so its link is expected to be empty, not missing from the list.
    QTest::newRow("empty class name clears the prefix")
        << QByteArray("<r><class name='Foo'/><class name=''/><topic name='f' dispname='f'/></r>")
        << "f"
        << "" << QStringList{"f : T"} << QStringList{""};
    // The source "src" resolves to the link name "one", which the entry has twice. The later
    // second.html must not overwrite first.html.
    QTest::newRow("repeated link name keeps the first")
        << QByteArray("<r><root name='one' dispname='src'/><topic name='f' dispname='f'>"
                      "<link name='one' location='first.html'/><link name='one' "
                      "location='second.html'/></topic></r>")
        << "f"
        << "" << QStringList{"f : T"} << QStringList{"first.html"};
    // Here the entry has a link for both roots, so the result shows which root the source "src"
    // resolves to: "one", and so 1.html.
    QTest::newRow("two roots with one dispname keep the first")
        << QByteArray("<r><root name='one' dispname='src'/><root name='two' dispname='src'/>"
                      "<topic name='f' dispname='f'><link name='one' location='1.html'/>"
                      "<link name='two' location='2.html'/></topic></r>")
        << "f"
        << "" << QStringList{"f : T"} << QStringList{"1.html"};
    // At this point there is no entry to attach the link to. It must neither fail the reading nor
    // end up on the topic that follows.
    QTest::newRow("link before any entry is ignored") << QByteArray(
        "<r><link name='x' location='lost'/><topic name='f' dispname='f' location='f.html'/></r>")
                                                      << "f"
                                                      << "" << QStringList{"f : T"}
                                                      << QStringList{"f.html"};
    // The error lies inside the start tag of the second topic, so "g" is never delivered as an
    // element and "h" is not reached. The entry "f", read before the error, stays usable.
    QTest::newRow("malformed XML keeps what came before") << QByteArray(
        "<r><topic name='f' dispname='f' location='1.html'/><topic name='f' dispname='g' <oops>"
        "<topic name='f' dispname='h'/></r>") << "f"
                                                          << "" << QStringList{"f : T"}
                                                          << QStringList{"1.html"};
    // The keys "f" and "F" fall together once lower-cased, and both entries are offered. Neither
    // has a location, hence two empty links.
    QTest::newRow("same name twice, file order")
        << QByteArray("<r><topic name='f' dispname='f1'/><topic name='F' dispname='f2'/></r>")
        << "f"
        << "" << QStringList{"f1 : T", "f2 : T"} << QStringList{"", ""};
    // In key order the entries are e, f, f_, fa. The query for "f" must take exactly the equal
    // keys, not the neighbours or longer names starting with the same letter.
    QTest::newRow("keys beside each other") << QByteArray(
        "<r><topic name='fa' dispname='fa'/><topic name='f' dispname='f' location='f.html'/>"
        "<topic name='e' dispname='e'/><topic name='f_' dispname='f_'/></r>")
                                            << "f"
                                            << "" << QStringList{"f : T"} << QStringList{"f.html"};
    // Lower-casing must handle Ö and leave ß alone, so that "GRÖßE" finds "größe" and not
    // "grosse". The last topic starts with a character of four UTF-8 bytes, which QString holds as
    // two units. The letter x is no hex digit, so it ends the escape before it.
    QTest::newRow("key beyond ASCII, other case") << QByteArray(
        "<r><topic name='Größe' dispname='Größe' location='g.html'/><topic name='grosse' "
        "dispname='grosse'/>"
        "<topic name='\xf0\x9d\x90\x80x' dispname='\xf0\x9d\x90\x80x' location='m.html'/></r>")
                                                  << "GRÖßE"
                                                  << "" << QStringList{"Größe : T"}
                                                  << QStringList{"g.html"};
    // A context does not help a symbol that has no entry: "Foo" has topics of its own, but none of
    // them is offered for "nothing".
    QTest::newRow("unknown symbol") << classes << "nothing"
                                    << "Foo" << QStringList{} << QStringList{};

    // Six entries share the key "bar" and differ in their display text, so only that text can tell
    // which belong to the class of the context.
    const QByteArray members = "<r><topic name='bar' dispname='Foo.bar' location='1'/>"
                               "<topic name='bar' dispname='foo::bar' location='2'/>"
                               "<topic name='bar' dispname='Foo::bar (x)' location='3'/>"
                               "<topic name='bar' dispname='Foo::barx' location='4'/>"
                               "<topic name='bar' dispname='Foo::bar(' location='5'/>"
                               "<topic name='bar' dispname='Other::bar' location='6'/></r>";
    // For the class Foo the display must be "Foo", in either case, then "." or "::", then "bar",
    // followed by the end or a space. That rejects "Foo::barx" and "Foo::bar(". Titles of members
    // found this way get "::" in front.
    QTest::newRow("members of the context")
        << members << "bar"
        << "Foo" << QStringList{"::Foo.bar : T", "::foo::bar : T", "::Foo::bar (x) : T"}
        << QStringList{"1", "2", "3"};
    // When no entry belongs to the context, the query falls back to all entries with the key, and
    // the titles then carry no "::" mark.
    QTest::newRow("no member of the context gives all")
        << members << "bar"
        << "Nobody"
        << QStringList{"Foo.bar : T",
                       "foo::bar : T",
                       "Foo::bar (x) : T",
                       "Foo::barx : T",
                       "Foo::bar( : T",
                       "Other::bar : T"}
        << QStringList{"1", "2", "3", "4", "5", "6"};
}

// Reads one fixture and compares titles and links separately, so a failure shows which of the two
// went wrong.
void tst_helpindex::topics()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, links);
    CIndexFile file(xml);
    CFileGuidepost handler(App(), file.Path());
    handler.Reload(App());
    HelpTopics topics;
    // The index keys are lower case, so the symbol is lower-cased first. The context is passed as
    // written, since classes are matched without regard to case.
    handler.GetTopics(symbol.toLower().toStdWString(), topics, context.toStdWString());
    QCOMPARE(Titles(topics), titles);
    QStringList got;
    for (const HelpTopic &topic : topics)
        got << Q(topic.second);
    QCOMPARE(got, links);
}

// A path that does not exist leaves an empty index. Reload must not throw, and a later query must
// simply add no topics.
void tst_helpindex::missingFileGivesNothing()
{
    CFileGuidepost handler(App(), QStringLiteral("/nonexistent/help.xml"));
    handler.Reload(App());
    QVERIFY(handler.GetIndex().empty());
    HelpTopics topics;
    handler.GetTopics(L"f", topics, L"");
    QVERIFY(topics.empty());
}

void tst_helpindex::reloadReplacesWhatWasRead()
{
    CIndexFile file(
        "<r><root name='one' dispname='src'/><topic name='f' dispname='f' location='1.html'>"
        "<link name='one' location='named.html'/></topic></r>");
    CFileGuidepost handler(App(), file.Path());
    handler.Reload(App());
    // The second Reload must start from an empty index. If entries were added to those already
    // read, "f" would be offered twice and the index would hold two entries.
    handler.Reload(App());
    HelpTopics topics;
    handler.GetTopics(L"f", topics, L"");
    QCOMPARE(Titles(topics), QStringList{"f : T"});
    // The entry has both a location and a link for the source "src". The named link wins, which
    // also shows that the roots are still known after the second reading.
    QCOMPARE(Q(topics.front().second), QStringLiteral("named.html"));
    QCOMPARE(handler.GetIndex().size(), size_t(1));
}

void tst_helpindex::wholeIndexInKeyOrder()
{
    // The map the "Index" bar lists: keys in order, equal keys in file order, every link.
    CIndexFile file(
        "<r><topic name='b' dispname='b1' location='b1'/><topic name='a' dispname='a'/>"
        "<topic name='B' dispname='b2'><link name='w' location='b2w'/><link name='c' "
        "location='b2c'/></topic>"
        "<class name='Ä' location='ae'><topic name='ab' dispname='ab' location='ab'/></class></r>");
    CFileGuidepost handler(App(), file.Path());
    handler.Reload(App());
    // Each row reads key|display|name=link, with one name=link part per link. The entry "b1"
    // therefore becomes "b|b1|=b1", its own location standing under the empty name.
    QStringList rows;
    for (const auto &entry : handler.GetIndex()) {
        QString row = Q(entry.first) + QLatin1Char('|') + Q(entry.second.display);
        for (const auto &link : entry.second.links)
            row += QLatin1Char('|') + Q(link.first) + QLatin1Char('=') + Q(link.second);
        rows << row;
    }
    // The links of "b2" come out as c before w although the file has w first, because links are
    // ordered by name. The key "ä" sorts after "b", by character code and not by alphabet.
    QCOMPARE(rows,
             (QStringList{"a|a", "ab|Ä::ab|=ab", "b|b1|=b1", "b|b2|c=b2c|w=b2w", "ä|Ä class|=ae"}));
    // Repeated calls must return the same map and not a copy, so that its address stays the same
    // between them.
    QCOMPARE(&handler.GetIndex(), &handler.GetIndex());
}

// A and B name each other as base, so following bases without remembering the visited classes
// would never end.
void tst_helpindex::classCycleEnds()
{
    m_records = boost::make_shared<CClassRecords>();
    m_records->bases[L"A"] = {L"B"};
    m_records->bases[L"B"] = {L"A"};
    dynamic_cast<CTestApp *>(App())->AddComponent(m_records);
    CIndexFile file(
        "<r><topic name='bar' dispname='B::bar'/><topic name='bar' dispname='bar'/></r>");
    CFileGuidepost handler(App(), file.Path());
    handler.Reload(App());
    HelpTopics topics;
    // There is no A::bar, so the search goes on to the base B and finds B::bar. The plain "bar"
    // entry is left out because a member was found.
    handler.GetTopics(L"bar", topics, L"A");
    QCOMPARE(Titles(topics), QStringList{"::B::bar : T"});
    // B is asked for its bases too and answers A, which is not asked again.
    QCOMPARE(m_records->asked, (std::vector<std::wstring>{L"A", L"B"}));
}

// The query for A goes on to its base "Broken", where the class records throw. The exception
// therefore leaves GetTopics from a nested level.
void tst_helpindex::failedNestedQueryKeepsTopLevel()
{
    m_records = boost::make_shared<CClassRecords>();
    m_records->bases[L"A"] = {L"Broken"};
    dynamic_cast<CTestApp *>(App())->AddComponent(m_records);
    CIndexFile file("<r><topic name='bar' dispname='bar'/></r>");
    CFileGuidepost handler(App(), file.Path());
    handler.Reload(App());
    HelpTopics topics;
    QVERIFY_EXCEPTION_THROWN(handler.GetTopics(L"bar", topics, L"A"), TE::Base::CWorkError);
    // The next query is a top-level one again and offers the word's topics.
    topics.clear();
    // The same handler is used again on purpose. Had the failed query left its nesting state
    // behind, this one would count as nested and would not offer the unqualified topic.
    handler.GetTopics(L"bar", topics, L"");
    QCOMPARE(Titles(topics), QStringList{"bar : T"});
}

// The topic list is shared between handlers. A title starting with "::" that is already in it
// means that a class member has been found, so this handler must not add its plain "bar".
void tst_helpindex::markedTopicElsewhereStopsUnqualified()
{
    CIndexFile file("<r><topic name='bar' dispname='bar'/></r>");
    CFileGuidepost handler(App(), file.Path());
    handler.Reload(App());
    HelpTopics topics{{L"::Foo::bar : PHP", L"x"}};
    handler.GetTopics(L"bar", topics, L"");
    QCOMPARE(topics.size(), size_t(1));
}

void tst_helpindex::helpLink_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("link");
    QTest::newRow("print") << "print"
                           << "print : T"
                           << "print.html";
    // "print" is the beginning of "printf", so a lookup by prefix could return the wrong page
    // here.
    QTest::newRow("printf, not print") << "printf"
                                       << "printf : T"
                                       << "printf.html";
    // Unlike topics(), this test passes the symbol as written. GetHelpLink itself has to ignore
    // case, in the symbol and in the title.
    QTest::newRow("other case") << "PRINTF"
                                << "PrintF : T"
                                << "printf.html";
    // The symbol has an entry, but the title does not match it. The result is an empty link and
    // not the first entry of the symbol.
    QTest::newRow("title of no entry") << "print"
                                       << "echo : T"
                                       << "";
}

void tst_helpindex::helpLink()
{
    QFETCH(QString, symbol);
    QFETCH(QString, title);
    QFETCH(QString, link);
    CIndexFile file("<r><topic name='print' dispname='print' location='print.html'/>"
                    "<topic name='printf' dispname='printf' location='printf.html'/></r>");
    CFileGuidepost handler(App(), file.Path());
    handler.Reload(App());
    QCOMPARE(Q(handler.GetHelpLink(symbol.toStdWString(), title.toStdWString())), link);
}

namespace {

// Replaces only the path of the index file. Links, titles and settings come from CPhpGuidepost
// itself.
class CTestPhpGuidepost final : public CPhpGuidepost
{
public:
    CTestPhpGuidepost(TE::SDK::IApplication *app, const QString &path)
        : CPhpGuidepost(app)
        , m_sPath(path.toStdWString())
    {}
    std::wstring GetHelpFilePath() override { return m_sPath; }

private:
    std::wstring m_sPath;
};

// The strlen entry has one link per root and no location of its own, so the page name shows which
// source was used: .php for "web" and .html for "chm".
const QByteArray PhpFixture
    = "<help><root name='web' dispname='www.php.net'/><root name='chm' dispname='www.php.net/chm'/>"
      "<topic name='strlen' dispname='strlen'><link name='web' location='function.strlen.php'/>"
      "<link name='chm' location='function.strlen.html'/></topic></help>";

// Each call starts with a new topic list, so the link is built again from the settings in force at
// that moment.
QString FirstLink(CPhpGuidepost &handler)
{
    HelpTopics topics;
    handler.GetTopics(L"strlen", topics, L"");
    return topics.empty() ? QString() : Q(topics.front().second);
}

} // namespace

// Follows one entry through changes of language and help source. There is no Reload between the
// steps, so a change of settings must take effect on the next query.
void tst_helpindex::phpLinks()
{
    CSettingsFolder folder;
    QVERIFY(folder.Renew());
    // The session owns the host that the handler works with. The handler is declared later and so
    // is destroyed first.
    SPrefSession<> session(folder.File());
    CIndexFile file(PhpFixture);
    CTestPhpGuidepost handler(&session.host, file.Path());
    // Has to come before FindHelpSettings, which finds the "PHP" settings by the name they are
    // registered under.
    handler.RegisterSettings();
    handler.Reload(&session.host);
    TE::SDK::IHelpSettings *php = session.manager->FindHelpSettings(L"PHP");
    QVERIFY(php);
    QCOMPARE(php->GetKinds(), 9);

    // A fresh installation: the online manual in English.
    QCOMPARE(FirstLink(handler),
             QStringLiteral("https://www.php.net/manual/en/function.strlen.php"));
    php->SetLanguage(L"Romanian");
    QCOMPARE(FirstLink(handler),
             QStringLiteral("https://www.php.net/manual/ro/function.strlen.php"));
    php->SetLanguage(L"Brazilian Portuguese");
    QCOMPARE(FirstLink(handler),
             QStringLiteral("https://www.php.net/manual/pt_BR/function.strlen.php"));
    php->SetSelected(TE::SDK::IHelpSettings::LocalChm);
    php->SetPath(L"/docs/php_manual_en.chm");
    QCOMPARE(FirstLink(handler),
             QStringLiteral("mk:@MSITStore:/docs/php_manual_en.chm::/res/function.strlen.html"));
    // With no path the link is still put together from its fixed parts. The three colons are the
    // one that ends the prefix and the two that precede the page.
    php->SetPath(L"");
    QCOMPARE(FirstLink(handler), QStringLiteral("mk:@MSITStore:::/res/function.strlen.html"));
}

// The language of the manual follows the signal of the host. The index is not read here, since
// only the settings are examined.
void tst_helpindex::phpManualFollowsInterfaceLanguage()
{
    CSettingsFolder folder;
    QVERIFY(folder.Renew());
    SPrefSession<> session(folder.File());
    CIndexFile file(PhpFixture);
    CTestPhpGuidepost handler(&session.host, file.Path());
    handler.RegisterSettings();
    TE::SDK::IHelpSettings *php = session.manager->FindHelpSettings(L"PHP");
    QVERIFY(php);
    QCOMPARE(Q(php->GetLanguage()), QStringLiteral("English"));
    session.host.sigLanguageChanged(L"Russian");
    QCOMPARE(Q(php->GetLanguage()), QStringLiteral("Russian"));
    // A language the manual does not have leaves the setting as it was, so Russian stays.
    session.host.sigLanguageChanged(L"Klingon");
    QCOMPARE(Q(php->GetLanguage()), QStringLiteral("Russian"));
    // The interface language and the manual's name for it differ here: "Portuguese" selects
    // "Brazilian Portuguese".
    session.host.sigLanguageChanged(L"Portuguese");
    QCOMPARE(Q(php->GetLanguage()), QStringLiteral("Brazilian Portuguese"));
}

// Compares the index in the application's data folder with the functions of the PHP found on this
// machine, so the outcome depends on both.
void tst_helpindex::phpIndexCoversInstalledFunctions()
{
    const QString index
        = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Data/ContextHelp/php.xml");
    // The message is the path itself, which shows at once when TESSEL_BIN_DIR is unset: the path
    // then starts with /Data.
    QVERIFY2(QFile::exists(index), qPrintable(index));
    QProcess php;
    php.start(QStringLiteral("php"),
              {QStringLiteral("-r"),
               QStringLiteral("echo implode(\"\\n\", get_defined_functions()['internal']);")});
    // Also fails when the php program could not be started, or when it runs longer than a minute.
    QVERIFY(php.waitForFinished(60000));
    QCOMPARE(php.exitCode(), 0);
    const QStringList functions = QString::fromUtf8(php.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Guards the loop below: with a short or empty list of functions nothing would be missing, and
    // the test would pass without checking anything.
    QVERIFY(functions.size() > 500);

    CTestPhpGuidepost handler(App(), index);
    handler.Reload(App());
    QStringList missing;
    for (const QString &name : functions) {
        HelpTopics topics;
        handler.GetTopics(name.toLower().toStdWString(), topics, L"");
        // Having some topic under the name is not enough. One title must be the plain function
        // name with the suffix, so a class method of the same name does not count.
        bool found = false;
        for (const HelpTopic &topic : topics)
            found = found
                    || Q(topic.first).compare(name + QStringLiteral(" : PHP"), Qt::CaseInsensitive)
                           == 0;
        if (!found)
            missing << name;
    }
    // Shows at most 20 of the missing names, to keep the message readable.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.mid(0, 20).join(QLatin1Char(' '))));

    // A method of a class is shown with its class and leads to its own page.
    HelpTopics topics;
    // The context names the class directly, so the member is found without asking for any bases.
    handler.GetTopics(L"getarraycopy", topics, L"ArrayObject");
    QCOMPARE(Titles(topics), QStringList{"::ArrayObject::getArrayCopy : PHP"});
    QCOMPARE(Q(topics.front().second),
             QStringLiteral("https://www.php.net/manual/en/arrayobject.getarraycopy.php"));
}

TESSEL_TEST_APP_MAIN(tst_helpindex)
#include "tst_helpindex.moc"
