// The framework skeleton's per-site pieces in-process on the real parser, project model
// and editor (the plug-in test kit): the help handler's class chain over the classes
// the parser knows, the language at the caret, the document manager's equipping (project
// test, filter, never twice, Enable/Disable/Reset, closed documents), the region handler
// base, the symbol lookups on real trees, and the probe plug-in typing variables that its
// own member completion then follows.

#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISemanticParser.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/SRegion.h"
#include "PluginLib/Framework/FrameworkDocManager.h"
#include "PluginLib/Framework/FrameworkHelpHandler.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"
#include "PluginLib/Framework/SymbolLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

using namespace TE;
using Base::CTextPoint;
using SyntaxParser::GRDocumentPtr;

namespace {

// The plug-in manager finds the probe under this name. It has to equal the name the built plug-in
// reports, or the lookup in initTestCase fails before any test runs.
const wchar_t kProbe[] = L"Framework Probe Plugin";
// Relative to the application path. initTestCase writes the help index here and the help tests
// load it through options.indexFile, so both sides have to use this one constant.
const wchar_t kIndex[] = L"Plugins/SiteTestData/help.xml";

// True only when the file opened and the whole byte array was written; a short write counts as
// failure. An existing file is replaced, not appended to.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open does not create missing folders, so the path above the file is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

// Counts the passes it takes part in and the regions it sees.
class CCountingSP final : public PluginLib::CStateRegionHandlerBase
{
public:
    // The name is the key for this handler among a document's components. Count, Handler,
    // ComponentNames and RemoveComponent calls in the tests use the same literal, so a change here
    // has to be made there too.
    CCountingSP()
        : CStateRegionHandlerBase(L"CSiteTestSP")
    {}
    // Regions whose text is empty raise only the first counter, so withText can be lower than
    // regions but not higher.
    int OnRegion(const SyntaxParser::SRegion &region) override
    {
        ++regions;
        if (!TextOf(region).empty())
            ++withText;
        return 0;
    }
    // Grows over the handler's whole life, which lets a test compare it before and after one Parse
    // call. The two counters below restart with each pass and so describe the latest one.
    int passes = 0;
    int regions = 0;
    int withText = 0;

protected:
    // Runs at the start of a pass this handler takes part in. regionHandlerPasses relies on that:
    // after an edit's pass the count has to be unchanged.
    void BeginPass() override
    {
        ++passes;
        regions = 0;
        withText = 0;
    }
};

// Writes down, for each region, the text from where the joining says it starts.
class CJoiningSP final : public PluginLib::CStateRegionHandlerBase
{
public:
    // The kinds are kept as a plain pointer and not owned, so whoever supplies them has to outlive
    // the handler. The test takes them from the kit's parser.
    explicit CJoiningSP(SyntaxParser::IRegionKinds *kinds)
        : CStateRegionHandlerBase(L"CJoiningSP")
        , m_pKinds(kinds)
    {}
    // The base decides where a variable starts. For the regions "$" and "a" it calls back once
    // with the region of "a" and the point of the "$", and the text from that point to the
    // region's end is "$a".
    int OnRegion(const SyntaxParser::SRegion &region) override
    {
        JoinVariables(region, m_pKinds, [this](const SyntaxParser::SRegion &joined, const CTextPoint &from) {
            texts << QString::fromStdWString(Text(from, joined.m_ptEnd));
        });
        return 0;
    }
    // A sigil that was held back waiting for a name has no later region to release it, so it is
    // flushed here. The added "!" lets the test tell this way out from a delivery during OnRegion.
    void End() override
    {
        FlushVariable([this](const SyntaxParser::SRegion &sigil, const CTextPoint &from) {
            texts << QString::fromStdWString(Text(from, sigil.m_ptEnd)) + QStringLiteral("!");
        });
    }
    QStringList texts;

protected:
    // Without this, a second pass over the document would append to the first pass's texts and
    // upset the counts.
    void BeginPass() override { texts.clear(); }

private:
    SyntaxParser::IRegionKinds *m_pKinds;
};

// The smallest concrete manager: a marker file decides what a framework project is, and equipping
// adds one counting handler. The public counters and the fail switch let a test see and steer the
// calls the base class makes.
class CTestDocManager final : public PluginLib::CFrameworkDocManager
{
public:
    CTestDocManager(SDK::IApplication *app, PluginLib::EDocFilter filter)
        : CFrameworkDocManager(app, filter, L"CTestDocManager")
    {}
    // How often the base called Reset. Two Disable calls in a row have to leave it at 1.
    int resets = 0;
    // Counts attempts, not successes: it is raised before Equip may throw.
    int equips = 0;
    // When true, the next Equip throws instead of adding its handler. It has to be set before the
    // document is opened, since opening is what triggers the equipping.
    bool fail = false;

protected:
    // The marker has to lie directly in the project folder. Its name is the default that
    // MakeProject writes, so a project made with site = false is refused here.
    bool IsFrameworkProject(const std::wstring &folder) override
    {
        return QFileInfo::exists(QString::fromStdWString(folder) + QStringLiteral("/site.marker"));
    }
    void Equip(const GRDocumentPtr &document, const SyntaxParser::SemanticParserPtr &) override
    {
        // Raised ahead of the throw, so managerFailureLeavesTheParse can see that equipping was
        // tried exactly once.
        ++equips;
        if (fail)
            throw Base::CCriticalError(L"Can't find component IACManager", __LINE__, __FILE__);
        // A new handler for each document keeps the counters apart; managerEquipsSiteDocuments
        // checks that two documents hold different objects.
        AddRegionHandler(document, boost::make_shared<CCountingSP>());
    }
    // Has to name what Equip adds. managerEnableDisable expects no component of this name to be
    // left on a document after Disable.
    std::vector<std::wstring> ComponentNames() const override { return {L"CSiteTestSP"}; }
    void Reset() override { ++resets; }
};

// A null document gives -1 rather than 0, so a comparison with 0 cannot pass merely because there
// was no parsed document.
int Count(const GRDocumentPtr &document, const wchar_t *name)
{
    return document ? int(document->GetComponents(name).size()) : -1;
}

// Gives null when the document is null, when it has no such component, or when the first one is of
// another type. The pointer is borrowed from the document's component and must not be used once
// that has been removed.
CCountingSP *Handler(const GRDocumentPtr &document)
{
    // Both branches of the conditional need one type, hence the empty vector spelled out in full
    // for a null document.
    const auto components
        = document ? document->GetComponents(L"CSiteTestSP")
                   : std::vector<boost::shared_ptr<SDK::IComponent1<SyntaxParser::IGRDocument>>>();
    return components.empty() ? nullptr : dynamic_cast<CCountingSP *>(components.front().get());
}

// Keeps only the shown titles, in the order the handler delivered them; the link in each pair's
// second half is dropped.
QStringList Titles(const DynHelp::HelpTopics &topics)
{
    QStringList titles;
    for (const auto &topic : topics)
        titles << QString::fromStdWString(topic.first);
    return titles;
}

} // namespace

// All tests share one kit with one running application, so what one leaves behind the next would
// meet. init therefore resets the project and the probe before each test, while each test closes
// the documents it opened.
class tst_frameworksite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void helpClassChain_data();
    void helpClassChain();
    void helpLanguageAtCaret();
    void managerEquipsSiteDocuments();
    void managerAfterNonSiteProject();
    void managerEnableDisable();
    void managerClosedDocument();
    void managerFailureLeavesTheParse();
    void regionHandlerPasses();
    void variablesJoinTheirSigil();
    void innermostSymbol_data();
    void innermostSymbol();
    void probeTypesVariables();
    void probeEditionEquipsEverywhere();

private:
    // The marker's name is a parameter because the probe plug-in looks for another file than
    // CTestDocManager does.
    QString MakeProject(const QString &name,
                        bool site,
                        const QString &marker = QStringLiteral("site.marker"));

    // Built in initTestCase and released in cleanupTestCase, so it spans all the tests.
    std::unique_ptr<CPluginTestKit> m_pKit;
};

// The order matters: the probe is installed before the kit starts, and only afterwards is it
// looked up in the plug-in manager. A failed check ends this function, and Qt Test then skips the
// tests.
void tst_frameworksite::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    // The folder is a string literal supplied by the build and joined to the file name by the
    // compiler. Checking for the file first puts the full path into the failure message.
    const QString library = QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/libFrameworkProbe.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(m_pKit->Plugins()->GetPlugin(kProbe));
    // The two parts are joined without a separator, so the application path has to end in one.
    const QString index
        = QString::fromStdWString(m_pKit->App()->GetAppPath()) + QString::fromWCharArray(kIndex);
    // Element order carries meaning: a method belongs to the class before it, which makes "run"
    // A's and "stop" B's. The functions stay without a class although they follow B. "run" is both
    // a method and a function, so a row can tell a search through the class from a plain one.
    QVERIFY(WriteFile(index,
                      "<help>\n"
                      " <class name='A' dispname='A' location='c/a'/>\n"
                      " <method name='run' dispname='run' location='m/a/run'/>\n"
                      " <class name='B' dispname='B' location='c/b'/>\n"
                      " <method name='stop' dispname='stop' location='m/b/stop'/>\n"
                      " <function name='run' dispname='run' location='f/run'/>\n"
                      " <function name='loop' dispname='loop' location='f/loop'/>\n"
                      "</help>\n"));
}

void tst_frameworksite::cleanupTestCase()
{
    m_pKit.reset();
}

// A failed QVERIFY or QCOMPARE returns from the test at once and skips the clean-up at its end.
// Closing the project and switching the probe off here keeps such a failure from spreading to the
// next test.
void tst_frameworksite::init()
{
    if (m_pKit->Project() && m_pKit->Project()->IsProjectOpen())
        m_pKit->CloseProject();
    for (SDK::IPluginActivateHandler *row :
         m_pKit->Plugins()->GetPlugin(kProbe)->GetActivateHandlers()) {
        // Only active rows are switched off, so an edition that is already off gets no second
        // deactivation.
        if (row->IsActive())
            row->Activate(false);
    }
}

// Builds a fresh folder below the kit's work folder and returns its path, with or without a
// marker. The project itself is not opened; the caller passes the path to OpenProject.
QString tst_frameworksite::MakeProject(const QString &name, bool site, const QString &marker)
{
    const QString folder = m_pKit->WorkDir() + QLatin1Char('/') + name;
    // Anything from an earlier run goes first. Otherwise an old marker could turn a folder meant
    // to be plain into a site.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (site)
        WriteFile(folder + QLatin1Char('/') + marker, "site\n");
    return folder;
}

// A title that begins with "::" came through the context class or one of its parents. One without
// it came from the plain search by word, which is used when the class chain yields nothing.
void tst_frameworksite::helpClassChain_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QStringList>("titles");
    // B has no "run" of its own, so the search goes on to its parent A and finds A::run. The
    // function of the same name is then not listed.
    QTest::newRow("through the parent") << "run"
                                        << "B" << QStringList{"::A::run method : Site 3"};
    // "stop" is found at B itself, before any parent is asked.
    QTest::newRow("own class first") << "stop"
                                     << "B" << QStringList{"::B::stop method : Site 3"};
    // Two steps up: C has no entry in the index at all, B has only "stop", and A has "run".
    QTest::newRow("grandchild") << "run"
                                << "C" << QStringList{"::A::run method : Site 3"};
    // The chain leads only to parents, so from A the member of its child B is not reached. The
    // plain search still lists it, without the leading "::".
    QTest::newRow("child's member not the parent's")
        << "stop"
        << "A" << QStringList{"B::stop method : Site 3"};
    // Ping extends Pong and Pong extends Ping, so a walk without a stop at classes already seen
    // would not end. Neither has "loop", and the plain search finds the function.
    QTest::newRow("cycle ends") << "loop"
                                << "Ping" << QStringList{"loop function : Site 3"};
    // The parser's class is "B", and "b" does not find it, so there is no step to the parent A.
    // Both "run" entries then come from the plain search.
    QTest::newRow("parser's class names exact")
        << "run"
        << "b" << QStringList{"A::run method : Site 3", "run function : Site 3"};
}

// The parents come from the parser and the members from the index file, so both have to be in
// place before the query: the document is opened, the index is loaded, and then the topics are
// asked for.
void tst_frameworksite::helpClassChain()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QStringList, titles);
    const QString code
        = QStringLiteral("<?php\nclass A {}\nclass B extends A {}\nclass C extends B {}\n"
                         "class Ping extends Pong {}\nclass Pong extends Ping {}\n");
    // The document has to stay open until GetTopics is done, since its classes are what the chain
    // is read from.
    CTesselDoc *document = m_pKit->Open(QStringLiteral("chain.php"), code);
    QVERIFY(document);
    DynHelp::SFrameworkHelpOptions options;
    options.className = L"CSiteHelp";
    options.indexFile = kIndex;
    options.titleSuffix = L" : Site 3";
    options.grammar = &DynHelp::ReadKesmicIndexElement;
    DynHelp::CFrameworkHelpHandler handler(m_pKit->App(), options);
    handler.Reload(m_pKit->App());
    DynHelp::HelpTopics topics;
    // Called ahead of GetTopics, as in the other topic queries of these tests; its answer does not
    // matter here.
    handler.FindSymbolAtCaret();
    handler.GetTopics(symbol.toStdWString(), topics, context.toStdWString());
    // Closed before the comparison, because a failing QCOMPARE returns and would leave the
    // document open.
    m_pKit->Close(document);
    QCOMPARE(Titles(topics), titles);
}

// The answer has to follow the caret's place, not the file's type: true in the PHP part of
// caret.php, false in its HTML part and in a style sheet. No index is loaded, as only the caret is
// asked about.
void tst_frameworksite::helpLanguageAtCaret()
{
    DynHelp::SFrameworkHelpOptions options;
    options.indexFile = kIndex;
    options.grammar = &DynHelp::ReadKesmicIndexElement;
    DynHelp::CFrameworkHelpHandler handler(m_pKit->App(), options);
    const QString code = QStringLiteral("<p>text</p>\n<?php\n$a = 1;\n");
    CTesselDoc *php = m_pKit->Open(QStringLiteral("caret.php"), code);
    CTesselDoc *css
        = m_pKit->Open(QStringLiteral("caret.css"), QStringLiteral("p { color: red; }\n"));
    QVERIFY(php && css);
    // Typing is how the test brings the caret to a place. The pending pass is then run so that the
    // parser's regions fit the changed text before the language is asked for.
    m_pKit->Type(php, PointOf(code, QStringLiteral("= 1")), QStringLiteral(" "));
    m_pKit->RunPendingPass(php);
    QVERIFY(handler.FindSymbolAtCaret());
    // The point is still computed from the unedited text. That holds because the blank typed
    // before went into the third line, while "text" stands in the first.
    m_pKit->Type(php, PointOf(code, QStringLiteral("text")), QStringLiteral("x"));
    m_pKit->RunPendingPass(php);
    QVERIFY(!handler.FindSymbolAtCaret());
    // The point is the start of the empty second line, after the style sheet's only line break.
    m_pKit->Type(css, CTextPoint(1, 0), QStringLiteral(" "));
    QVERIFY(!handler.FindSymbolAtCaret());
    m_pKit->Close(php);
    m_pKit->Close(css);
}

// Enable is not called here, so it is the open project with its marker that makes the manager
// equip documents.
void tst_frameworksite::managerEquipsSiteDocuments()
{
    // Made before the project is opened, so it also has to notice the opening itself.
    CTestDocManager manager(m_pKit->App(), PluginLib::EDocFilter::FirstPhpPart);
    QVERIFY(m_pKit->OpenProject(MakeProject(QStringLiteral("site"), true)));
    QVERIFY(manager.IsProject());
    CTesselDoc *a = m_pKit->Open(QStringLiteral("site/a.php"), QStringLiteral("<?php\n$a = 1;\n"));
    CTesselDoc *b = m_pKit->Open(QStringLiteral("site/b.php"), QStringLiteral("<?php\n$b = 2;\n"));
    CTesselDoc *css
        = m_pKit->Open(QStringLiteral("site/c.css"), QStringLiteral("p { color: red; }\n"));
    QVERIFY(a && b && css);
    QCOMPARE(Count(m_pKit->Parsed(a), L"CSiteTestSP"), 1);
    QCOMPARE(Count(m_pKit->Parsed(b), L"CSiteTestSP"), 1);
    // The style sheet lies in the same project but has no PHP part, so the filter leaves it out.
    QCOMPARE(Count(m_pKit->Parsed(css), L"CSiteTestSP"), 0);
    // Besides the handler from Equip, the document carries a component under the manager's own
    // name. Disable has to take that one away as well.
    QCOMPARE(Count(m_pKit->Parsed(a), L"CTestDocManager"), 1);
    // Each document its own handler, each in its own passes.
    QVERIFY(Handler(m_pKit->Parsed(a)) != Handler(m_pKit->Parsed(b)));
    // Opening may bring more than one pass, so the check asks for at least one, not an exact
    // number.
    QVERIFY(Handler(m_pKit->Parsed(a))->passes >= 1);
    QVERIFY(Handler(m_pKit->Parsed(b))->withText >= 1);
    // Offered again, an equipped document gets nothing more.
    QVERIFY(!manager.EquipDocument(m_pKit->Parsed(a)));
    // The refused second offer must not have added a second handler either, or each region would
    // be counted twice.
    QCOMPARE(Count(m_pKit->Parsed(a), L"CSiteTestSP"), 1);
    for (CTesselDoc *document : {a, b, css})
        m_pKit->Close(document);
}

// The project test has to be answered anew for each project. A remembered "yes" from site2 would
// otherwise equip documents in the plain folder or with no project open.
void tst_frameworksite::managerAfterNonSiteProject()
{
    CTestDocManager manager(m_pKit->App(), PluginLib::EDocFilter::FirstPhpPart);
    QVERIFY(m_pKit->OpenProject(MakeProject(QStringLiteral("site2"), true)));
    QVERIFY(manager.IsProject());
    // Closing alone already has to turn the answer to false, before another project is opened.
    m_pKit->CloseProject();
    QVERIFY(!manager.IsProject());
    QVERIFY(m_pKit->OpenProject(MakeProject(QStringLiteral("plain"), false)));
    QVERIFY(!manager.IsProject());
    CTesselDoc *a = m_pKit->Open(QStringLiteral("plain/a.php"), QStringLiteral("<?php\n$a = 1;\n"));
    QVERIFY(a);
    // 0 and not -1, so the document was parsed and simply got no handler.
    QCOMPARE(Count(m_pKit->Parsed(a), L"CSiteTestSP"), 0);
    m_pKit->Close(a);
    // Without any project nothing is equipped either.
    m_pKit->CloseProject();
    CTesselDoc *b = m_pKit->Open(QStringLiteral("b.php"), QStringLiteral("<?php\n$b = 1;\n"));
    QCOMPARE(Count(m_pKit->Parsed(b), L"CSiteTestSP"), 0);
    m_pKit->Close(b);
}

// No project is open here, so Enable has to work regardless of the project test. The same
// documents go through on, on again, off, off again and on, to show that repeated calls change
// nothing.
void tst_frameworksite::managerEnableDisable()
{
    CTestDocManager manager(m_pKit->App(), PluginLib::EDocFilter::FirstPhpPart);
    // Opened before Enable, so it tests that documents already open are equipped and not only
    // those opened later.
    CTesselDoc *early
        = m_pKit->Open(QStringLiteral("early.php"), QStringLiteral("<?php\n$e = 1;\n"));
    CTesselDoc *css
        = m_pKit->Open(QStringLiteral("early.css"), QStringLiteral("p { color: red; }\n"));
    QVERIFY(early && css);
    QCOMPARE(Count(m_pKit->Parsed(early), L"CSiteTestSP"), 0);
    manager.Enable();
    QVERIFY(manager.IsEnabled());
    // Enable has gone through the open documents by the time it returns; only the pass that uses
    // the new handler may come later.
    QCOMPARE(Count(m_pKit->Parsed(early), L"CSiteTestSP"), 1);
    QCOMPARE(Count(m_pKit->Parsed(css), L"CSiteTestSP"), 0);
    // The update bracket ran one whole pass with the new handler.
    QTRY_VERIFY_WITH_TIMEOUT(Handler(m_pKit->Parsed(early))->passes >= 1, 30000);
    // Enabling twice must not add a second handler to documents that already have one.
    manager.Enable();
    QCOMPARE(Count(m_pKit->Parsed(early), L"CSiteTestSP"), 1);
    // Opened while enabled, so it is equipped on opening without a further call.
    CTesselDoc *late = m_pKit->Open(QStringLiteral("late.php"), QStringLiteral("<?php\n$l = 1;\n"));
    QCOMPARE(Count(m_pKit->Parsed(late), L"CSiteTestSP"), 1);

    manager.Disable();
    QVERIFY(!manager.IsEnabled());
    QCOMPARE(manager.resets, 1);
    for (CTesselDoc *document : {early, late}) {
        // Both the handler and the manager's own component have to go, on the document opened
        // early as on the late one.
        QCOMPARE(Count(m_pKit->Parsed(document), L"CSiteTestSP"), 0);
        QCOMPARE(Count(m_pKit->Parsed(document), L"CTestDocManager"), 0);
    }
    // The manager is already off, so this call must not reach Reset: the count stays at 1.
    manager.Disable();
    QCOMPARE(manager.resets, 1);
    // On again: equipped afresh, once each.
    manager.Enable();
    QCOMPARE(Count(m_pKit->Parsed(early), L"CSiteTestSP"), 1);
    QCOMPARE(Count(m_pKit->Parsed(late), L"CSiteTestSP"), 1);
    // Switched off before the documents are closed and before the manager goes out of scope at the
    // end of the test.
    manager.Disable();
    for (CTesselDoc *document : {early, late, css})
        m_pKit->Close(document);
}

// Checks that nothing keeps a handler alive once its document is closed, and that closing one
// document leaves the other's handler working.
void tst_frameworksite::managerClosedDocument()
{
    CTestDocManager manager(m_pKit->App(), PluginLib::EDocFilter::EveryPhpPart);
    manager.Enable();
    CTesselDoc *a = m_pKit->Open(QStringLiteral("gone.php"), QStringLiteral("<?php\n$g = 1;\n"));
    CTesselDoc *b = m_pKit->Open(QStringLiteral("stays.php"), QStringLiteral("<?php\n$s = 1;\n"));
    QVERIFY(a && b);
    // A weak pointer watches the handler without owning it. A shared one would keep it alive and
    // the wait below could not succeed.
    boost::weak_ptr<SDK::IComponent1<SyntaxParser::IGRDocument>> held;
    {
        // The list holds shared pointers, so it lives in a block of its own and is gone before the
        // document is closed.
        const auto components = m_pKit->Parsed(a)->GetComponents(L"CSiteTestSP");
        QCOMPARE(int(components.size()), 1);
        held = components.front();
    }
    m_pKit->Close(a);
    // The release may need the event loop, so the test polls for up to 30 seconds instead of
    // checking once.
    QTRY_VERIFY_WITH_TIMEOUT(held.expired(), 30000);
    // The other document's passes go on.
    CCountingSP *other = Handler(m_pKit->Parsed(b));
    QVERIFY(other);
    // Noted after opening, because the number of passes up to here is not fixed. Only the step
    // made by the one Parse call counts.
    const int passes = other->passes;
    m_pKit->Parsed(b)->Parse(1);
    // Exactly one more: zero would mean the handler was lost with the other document, two that it
    // was registered twice.
    QCOMPARE(other->passes, passes + 1);
    manager.Disable();
    m_pKit->Close(b);
}

// An exception from Equip must cost the document only its extra handler. Opening still has to
// succeed, with the symbol tree filled.
void tst_frameworksite::managerFailureLeavesTheParse()
{
    CTestDocManager manager(m_pKit->App(), PluginLib::EDocFilter::FirstPhpPart);
    manager.Enable();
    // Set after Enable and before the document is opened, so the throw comes while the document is
    // being opened.
    manager.fail = true;
    const QString code = QStringLiteral("<?php\n$failed = 1;\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("failed.php"), code);
    QVERIFY(document);
    // One attempt only: the failure is not followed by another try during the same opening.
    QCOMPARE(manager.equips, 1);
    // The document was still parsed: its variable is in the tree.
    const SyntaxParser::SemanticParserPtr php = m_pKit->Parsed(document)->GetSemanticParser(L"PHP");
    QVERIFY(php);
    // The tree belongs to the semantic parser, so the shared pointer above has to be held while
    // the tree is read.
    const SyntaxParser::CSymbolRecordTree *tree = php->GetSymbolTree();
    const int found
        = PluginLib::FindInnermostSymbol(*tree, PointOf(code, QStringLiteral("failed")));
    QVERIFY(found != SyntaxParser::CSymbolRecordTree::npos);
    // The tree keeps the name without its "$", so the text's "$failed" is compared as "failed".
    QCOMPARE((*tree)[found].GetName(), std::wstring(L"failed"));
    // Set back so that no later call of Equip throws while the manager is being switched off.
    manager.fail = false;
    manager.Disable();
    m_pKit->Close(document);
}

// Drives one handler directly, without a manager, to pin down when it takes part in a pass and
// when its registration begins and ends.
void tst_frameworksite::regionHandlerPasses()
{
    const QString code = QStringLiteral("<?php\n$a = 1;\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("passes.php"), code);
    QVERIFY(document);
    const GRDocumentPtr parsed = m_pKit->Parsed(document);
    // The test holds its own shared pointer, so the counters can still be read after the document
    // has dropped the component.
    auto handler = boost::make_shared<CCountingSP>();
    // Even before it is attached, the handler reports a range from below the first position up to
    // the largest possible one, so no text lies outside it.
    QCOMPARE(handler->GetFirstChanged(), CTextPoint(-1, -1));
    QCOMPARE(handler->GetLastChanged(), CTextPoint(INT_MAX, INT_MAX));
    PluginLib::CFrameworkDocManager::AddRegionHandler(parsed, handler);
    QVERIFY(handler->IsAttached());
    QCOMPARE(handler->GetDocument(), parsed.get());
    QVERIFY(handler->GetReader());
    parsed->Parse(1);
    // Exactly 1, which also shows that adding the handler did not start a pass by itself.
    QCOMPARE(handler->passes, 1);
    QVERIFY(handler->regions > 0);
    // Edits bring passes of other kinds: it takes no part in them.
    m_pKit->Type(document, PointOf(code, QStringLiteral("1")), QStringLiteral("2"));
    // Runs the pass the edit asked for now, so the unchanged count below cannot come from a pass
    // that has not happened yet.
    m_pKit->RunPendingPass(document);
    QCOMPARE(handler->passes, 1);
    // Attaching again registers once.
    handler->Attach(parsed->GetParser(), parsed->GetReader());
    parsed->Parse(1);
    // One Parse call raised the count from 1 to 2. A double registration would have made it 3.
    QCOMPARE(handler->passes, 2);
    // Out of the components: out of the parser at once.
    parsed->RemoveComponent(L"CSiteTestSP");
    // The test's own pointer keeps the handler alive after its removal, so the registration is
    // ended explicitly here. The Parse that follows must not reach it.
    handler->Detach();
    parsed->Parse(1);
    QCOMPARE(handler->passes, 2);
    m_pKit->Close(document);
}

// The line "$a = $$b; $" holds each case once: a sigil with its name, one followed by another
// sigil, and one with nothing after it. The expected texts are "$a", "$", "$b" and a last "$" or
// "$!".
void tst_frameworksite::variablesJoinTheirSigil()
{
    const QString code = QStringLiteral("<?php\n$a = $$b; $\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("sigils.php"), code);
    QVERIFY(document);
    const GRDocumentPtr parsed = m_pKit->Parsed(document);
    auto handler = boost::make_shared<CJoiningSP>(m_pKit->Parser()->GetRegionKinds());
    PluginLib::CFrameworkDocManager::AddRegionHandler(parsed, handler);
    parsed->Parse(1);
    // A "$" before a "$" goes on alone, as does one that ends the code (at the next region
    // or at the pass's end).
    const QStringList texts = handler->texts;
    // The joined list is the failure message, which shows at once how the regions were cut.
    QVERIFY2(texts.contains(QStringLiteral("$a")) && texts.contains(QStringLiteral("$b")), qPrintable(texts.join('|')));
    // A bare name would mean that its region was delivered without the sigil before it.
    QVERIFY2(!texts.contains(QStringLiteral("a")) && !texts.contains(QStringLiteral("b")), qPrintable(texts.join('|')));
    // Whether a region still follows the last "$" decides the form: "$" if the next region
    // released it, "$!" if the end of the pass did.
    QVERIFY2(texts.last() == QLatin1String("$") || texts.last() == QLatin1String("$!"), qPrintable(texts.join('|')));
    // Two sigils stay alone, the first of "$$b" and the final one. A third would mean that "$a" or
    // "$b" had come apart as well.
    QCOMPARE(texts.count(QStringLiteral("$")) + texts.count(QStringLiteral("$!")), 2);
    parsed->RemoveComponent(L"CJoiningSP");
    m_pKit->Close(document);
}

// Marker and offset give the position in the sample text, and the variable is the one to be typed
// from there. An empty typed list means that SetVariableType has to change nothing and return 0.
void tst_frameworksite::innermostSymbol_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("variable");
    // The innermost symbol's name, "" for none; then what SetVariableType typed.
    QTest::addColumn<QString>("innermost");
    QTest::addColumn<QStringList>("typed");
    // Offset 1 skips the "$", so the position is on the name itself and the variable is its own
    // innermost symbol.
    QTest::newRow("file variable") << "$top" << 1 << "$top"
                                   << "top" << QStringList{"top"};
    // The same place and result as the row before: the name is accepted with its sigil or without.
    QTest::newRow("without the sigil") << "$top" << 1 << "top"
                                       << "top" << QStringList{"top"};
    // The position is past the name, in the body of f, so f is the innermost symbol while the
    // variable typed is one inside it.
    QTest::newRow("inside the function") << "= 2" << 0 << "$inner"
                                         << "f" << QStringList{"inner"};
    // Both the file and f have a $top. From inside f only f's own may be typed, so the list holds
    // the name once.
    QTest::newRow("the function's own, not the file's") << "= 2" << 0 << "$top"
                                                        << "f" << QStringList{"top"};
    // At file level no symbol covers the position, and a variable that exists only in f must not
    // be reached from there.
    QTest::newRow("the file's, not the function's") << "= 1" << 0 << "$inner"
                                                    << "" << QStringList{};
    // The position is on a variable two levels down, in a method of a class.
    QTest::newRow("method variable") << "$v = 3" << 1 << "$v"
                                     << "v" << QStringList{"v"};
    // The file does have a $top, yet from this position nothing is typed.
    QTest::newRow("nowhere") << "<?php" << 0 << "$top"
                             << "" << QStringList{};
}

// Checks the lookup and the typing on one tree: first which symbol covers the position, then how
// many variables were typed, which ones, and below which symbol they lie.
void tst_frameworksite::innermostSymbol()
{
    QFETCH(QString, marker);
    QFETCH(int, offset);
    QFETCH(QString, variable);
    QFETCH(QString, innermost);
    QFETCH(QStringList, typed);
    const QString code
        = QStringLiteral("<?php\n$top = 1;\nfunction f($p) {\n    $inner = 2;\n    $top = 4;\n}\n"
                         "class K {\n    public $prop;\n    function m() { $v = 3; }\n}\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("symbols.php"), code);
    QVERIFY(document);
    const GRDocumentPtr parsed = m_pKit->Parsed(document);
    const SyntaxParser::SemanticParserPtr php = parsed->GetSemanticParser(L"PHP");
    QVERIFY(php);
    SyntaxParser::CSymbolRecordTree *tree = php->GetSymbolTree();
    const CTextPoint at = PointOf(code, marker, offset);
    const int found = PluginLib::FindInnermostSymbol(*tree, at);
    // The data uses an empty string for "no symbol", so the index npos is turned into one before
    // the comparison.
    QCOMPARE(found == SyntaxParser::CSymbolRecordTree::npos
                 ? QString()
                 : QString::fromStdWString((*tree)[found].GetName()),
             innermost);
    // SetVariableType needs the token kind that marks a PHP variable; the same pointer later tells
    // whether the innermost symbol is itself a variable.
    auto *kind = m_pKit->Parser()->GetRegionKinds()->GetPhpRole(
        SyntaxParser::IRegionKinds::PhpVariableName);
    QCOMPARE(PluginLib::SetVariableType(*tree, at, variable.toStdWString(), L"T", kind),
             typed.size());
    QStringList names;
    for (int i = 1; i < tree->Size(); ++i) {
        // No class in the sample is called T, so this type can only have come from the call above.
        if ((*tree)[i].GetTypeName() == L"T")
            names << QString::fromStdWString((*tree)[i].GetName());
    }
    QCOMPARE(names, typed);
    if (!typed.isEmpty()) {
        const int one = PluginLib::FindInnermostSymbol(*tree, at);
        // Inside this block the name stands for an index, not for the fetched column. It is npos
        // when the innermost symbol is no variable, as in the rows placed inside f.
        const int variable
            = (*tree)[one].GetTokenKind() == kind ? one : SyntaxParser::CSymbolRecordTree::npos;
        // Typed where it is written: in the function, the file's variable of that name stays.
        for (int i = 1; i < tree->Size(); ++i) {
            // For "= 2" with "$top" the innermost symbol is f, so the typed entry's parent has to
            // be f. When the position is on the variable itself there is no such parent to
            // compare, and the check is left out.
            if ((*tree)[i].GetTypeName() == L"T"
                && variable == SyntaxParser::CSymbolRecordTree::npos)
                QCOMPARE(tree->GetParent(i), one);
        }
    }
    m_pKit->Close(document);
}

// Shows the whole path: the probe types a variable in the symbol tree, and ordinary member
// completion then offers that type's members. The second half repeats it without a project to show
// that the effect comes from the probe.
void tst_frameworksite::probeTypesVariables()
{
    // The probe has its own marker file, so the default one of CTestDocManager would not do here.
    QVERIFY(m_pKit->OpenProject(
        MakeProject(QStringLiteral("probesite"), true, QStringLiteral("probe-site.txt"))));
    // make() is not declared anywhere in the text, so the parser cannot work out a type for $typed
    // by itself. The two classes have different methods, which tells a real type from a list of
    // all known members.
    const QString code = QStringLiteral("<?php\nclass ProbeType { function probeRun() {} }\nclass "
                                        "Other { function otherRun() {} }\n"
                                        "$typed = make();\n$plain = make();\n$typed->\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("probesite/a.php"), code);
    QVERIFY(document);
    QCOMPARE(Count(m_pKit->Parsed(document), L"CProbeTypeSP"), 1);
    // Completion may lag behind the opening, so it is asked again until the member appears or 30
    // seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_pKit->CompletionTexts(document, PointAfter(code, QStringLiteral("$typed->")))
            .contains(QStringLiteral("probeRun")),
        30000);
    // Asked only after the wait has succeeded. Before that, an empty list would satisfy it too.
    QVERIFY(!m_pKit->CompletionTexts(document, PointAfter(code, QStringLiteral("$typed->")))
                 .contains(QStringLiteral("otherRun")));
    m_pKit->Close(document);
    m_pKit->CloseProject();
    // Outside a probe site the document stays as the parser made it.
    CTesselDoc *plain = m_pKit->Open(QStringLiteral("plain.php"), code);
    // The same text as before; only the project is missing.
    QCOMPARE(Count(m_pKit->Parsed(plain), L"CProbeTypeSP"), 0);
    QVERIFY(!m_pKit->CompletionTexts(plain, PointAfter(code, QStringLiteral("$typed->")))
                 .contains(QStringLiteral("probeRun")));
    m_pKit->Close(plain);
}

// No project is open, so the handler can only come from switching an edition on by hand. The
// document is open beforehand and has to change both on activation and on deactivation.
void tst_frameworksite::probeEditionEquipsEverywhere()
{
    CTesselDoc *document
        = m_pKit->Open(QStringLiteral("edition.php"), QStringLiteral("<?php\n$typed = 1;\n"));
    QVERIFY(document);
    QCOMPARE(Count(m_pKit->Parsed(document), L"CProbeTypeSP"), 0);
    // The two editions are told apart only by their place in this list, so a change in the
    // plug-in's order would swap the meaning of the checks below.
    const std::vector<SDK::IPluginActivateHandler *> rows
        = m_pKit->Plugins()->GetPlugin(kProbe)->GetActivateHandlers();
    // at() throws for a missing row, where an index in brackets would be undefined.
    rows.at(1)->Activate(true);
    QCOMPARE(Count(m_pKit->Parsed(document), L"CProbeTypeSP"), 1);
    rows.at(1)->Activate(false);
    // Switching off takes the handler from a document that is still open, not only from later
    // ones.
    QCOMPARE(Count(m_pKit->Parsed(document), L"CProbeTypeSP"), 0);
    // The other edition does not switch the manager on.
    rows.at(0)->Activate(true);
    QCOMPARE(Count(m_pKit->Parsed(document), L"CProbeTypeSP"), 0);
    // Left switched off, so that the next test does not start with an active edition.
    rows.at(0)->Activate(false);
    m_pKit->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_frameworksite)

#include "tst_frameworksite.moc"
