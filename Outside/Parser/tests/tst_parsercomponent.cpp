// The parser component over real documents and a real editor buffer: language areas,
// one parsed document per open file and its life through rename and close, edits that
// re-lex incrementally to the regions of a fresh parse, and the colours the editor
// buffer ends up holding.

#include "IniLanguage.h"
#include "PluginLib/Language/LanguageDocFactory.h"
#include "PluginLib/Language/LanguageRegions.h"
#include "Interface/IACManager.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Lib/MessageBox.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Parser/DeclarationSearch.h"
#include "Outside/Parser/GRDocManager.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/ParserComponent.h"
#include "Outside/Parser/SymbolIndex.h"
#include "Outside/Parser/WebLanguages.h"
#include "ParserDocsFixture.h"
#include "ParserTestText.h"

#include <QDir>

#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>

#include <boost/make_shared.hpp>

#include <memory>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;
using namespace ParserTest;

namespace {

// The position of a character index of the text.
CTextPoint PointAt(const QString &text, int at)
{
    const int line = text.left(at).count(QLatin1Char('\n'));
    const int lineStart = at > 0 ? text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1 : 0;
    return CTextPoint(at - lineStart, line);
}

QString Point(const CTextPoint &p)
{
    return QStringLiteral("(%1,%2)").arg(p.x).arg(p.y);
}

// Regions by what they are, so two parses can be compared.
QStringList Describe(const std::vector<SRegion> &regions)
{
    QStringList out;
    for (const SRegion &region : regions) {
        out << QStringLiteral("%1-%2 %3")
                   .arg(Point(region.m_ptStart), Point(region.m_ptEnd))
                   .arg(region.m_pKind ? QString::fromStdWString(region.m_pKind->GetFullName())
                                       : QStringLiteral("-"));
    }
    return out;
}

QStringList FreshRegions(const std::wstring &text)
{
    CParseDriver fresh;
    InstallWebLanguages(fresh);
    fresh.SetText(text);
    return Describe(fresh.GetRegions());
}

// Counts what a colouriser paints.
class CCountingColouring final : public TE::Editor::IColouring
{
public:
    void SetColors(int, int startY, int, int endY, std::uint32_t, std::uint32_t, int) override
    {
        ++colours;
        firstLine = std::min(firstLine, startY);
        lastLine = std::max(lastLine, endY);
    }
    void SetFontStyle(int, int, int, int, int) override {}
    void Recolor(int, int, int, int) override {}
    void ClearAll() override {}

    int colours = 0;
    int firstLine = INT_MAX;
    int lastLine = -1;
};

class CCountingTarget final : public IColorTarget
{
public:
    explicit CCountingTarget(CCountingColouring &colouring)
        : m_colouring(colouring)
    {}
    TE::Editor::IColouring *GetColouring() override { return &m_colouring; }
    void RedrawLines(int, int) override {}
    void Refresh() override {}

private:
    CCountingColouring &m_colouring;
};

// A handler of the kind a template's semantic parser is: when it takes part it rebuilds
// its model from the regions of the whole document; a typed blank leaves the model as it
// is and the handler out of the pass.
class CModelHandler final : public IStateRegionHandler
{
public:
    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &change, const boost::shared_ptr<IReader> &) override
    {
        taking = change.m_nKind != SDocChange::Insertion || change.m_sText.empty() || change.m_sText.front() != L' ';
        received = 0;
        if (taking)
            regions.clear();
        return taking;
    }
    void End() override { ++ends; }
    void Complete() override {}
    int OnRegion(const SRegion &region) override
    {
        ++received;
        regions.push_back(region);
        return 0;
    }
    std::wstring GetName() override { return L"CModelHandler"; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }

    bool taking = false;
    // In the last pass.
    int received = 0;
    int ends = 0;
    std::vector<SRegion> regions;
};

// A driver over a text with a counting colouriser and a model handler beside it.
struct SModelledDriver
{
    explicit SModelledDriver(const QString &text)
    {
        InstallWebLanguages(*driver);
        colorizer = std::make_unique<CColorizer>(driver, std::make_unique<CCountingTarget>(colouring));
        driver->AddRegionHandler(&model);
        driver->SetText(text.toStdWString());
        whole = colouring.colours;
    }
    ~SModelledDriver() { driver->RemoveRegionHandler(&model); }
    SModelledDriver(const SModelledDriver &) = delete;
    SModelledDriver &operator=(const SModelledDriver &) = delete;

    boost::shared_ptr<CDocParser> driver = boost::make_shared<CDocParser>();
    CCountingColouring colouring;
    std::unique_ptr<CColorizer> colorizer;
    CModelHandler model;
    // Painted by the first pass.
    int whole = 0;
};

// The regions of a fresh parse of the text in the order a pass hands them out.
QStringList FreshOrderedRegions(const std::wstring &text)
{
    CParseDriver fresh;
    InstallWebLanguages(fresh);
    fresh.SetText(text);
    return Describe(fresh.GetOrderedRegions([](const ISynRegion *) { return true; }, false));
}

// A template language's factory as a plug-in writes one: it claims "*.twig.html" and
// builds on the HTML factory.
class CTwigFactory final : public IGRDocumentFactory
{
public:
    explicit CTwigFactory(IGRDocManager *manager)
        : m_pManager(manager)
    {}
    bool IsMyDocument(TE::SDK::IDocument *document) override
    {
        return QString::fromStdWString(document->GetTitle()).endsWith(QStringLiteral(".twig.html"));
    }
    bool
    CreateDocument(const GRDocumentPtr &document, TE::SDK::IDocument *source, int create) override
    {
        GRFactoryPtr base = m_pManager->FindFactory(L"HTMLGRDocFactory");
        if (!base || !base->CreateDocument(document, source, create))
            return false;
        document->SetFactoryName(GetName());
        return true;
    }
    bool CreateEmbeddedParser(GRDocumentStorage *,
                              const boost::shared_ptr<IReader> &,
                              const std::wstring &) override
    {
        return false;
    }
    std::wstring GetName() override { return L"TwigGRDocFactory"; }
    std::wstring GetBaseName() override { return L"HTMLGRDocFactory"; }

private:
    IGRDocManager *m_pManager;
};

// A per-document component that also reads the regions, as semantic parsers do.
class CRegionCounter final : public IStateRegionHandler, public TE::SDK::IComponent1<IGRDocument>
{
public:
    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &) override { return true; }
    void End() override {}
    void Complete() override { ++passes; }
    int OnRegion(const SRegion &) override
    {
        ++regions;
        return 0;
    }
    std::wstring GetName() override { return L"CRegionCounter"; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }
    void InitComponent(IGRDocument *document) override
    {
        host = document;
        document->GetParser()->AddRegionHandler(this);
    }
    std::wstring GetComponentName() override { return L"CRegionCounter"; }

    IGRDocument *host = nullptr;
    int regions = 0;
    int passes = 0;
};

// A template engine's factory that takes plain HTML documents over once it is there,
// and looks at every new PHP document.
class CTakeOverFactory final : public IGRDocumentFactory
{
public:
    bool IsMyDocument(TE::SDK::IDocument *) override { return false; }
    bool CreateDocument(const GRDocumentPtr &, TE::SDK::IDocument *, int) override { return false; }
    bool CreateEmbeddedParser(GRDocumentStorage *,
                              const boost::shared_ptr<IReader> &,
                              const std::wstring &) override
    {
        return false;
    }
    void OfferDocument(const GRDocumentPtr &document, int, int) override
    {
        offered << QString::fromStdWString(document->GetFactoryName());
    }
    void AttachToDocument(const GRDocumentPtr &document, TE::SDK::IDocument *, int) override
    {
        if (document->GetFactoryName() == L"HTMLGRDocFactory")
            document->SetFactoryName(GetName());
    }
    std::wstring GetName() override { return L"SavvoGRDocFactory"; }
    std::wstring GetBaseName() override { return L"HTMLGRDocFactory"; }

    QStringList offered;
};

// A file type as a plug-in registers one: its extensions read in the language it names.
class CNamedFileType final : public TE::SDK::IFileType
{
public:
    CNamedFileType(std::vector<std::wstring> extensions, std::wstring language)
        : m_extensions(std::move(extensions))
        , m_language(std::move(language))
    {}
    void Release() override { delete this; }
    int IsDocumentOfType(TE::SDK::IDocument *document) override
    {
        const QString title = QString::fromStdWString(document->GetTitle()).toLower();
        for (const std::wstring &extension : m_extensions) {
            if (title.endsWith(QLatin1Char('.') + QString::fromStdWString(extension)))
                return 1;
        }
        return 0;
    }
    int IsCompatibleDocument(TE::SDK::IDocument *) override { return 0; }
    std::wstring GetLanguageName() override { return m_language; }
    std::wstring GetFilter() override { return L"Plug-in files"; }
    std::vector<std::wstring> GetExtensions() override { return m_extensions; }
    TE::SDK::IFileType *CreateInstance(TE::SDK::IDocument *) override
    {
        return new CNamedFileType(m_extensions, m_language);
    }

private:
    std::vector<std::wstring> m_extensions;
    std::wstring m_language;
};

// A language plug-in's factory over the INI language of the tests: its documents get a
// reader, a parser of their own and a colouriser from the parser maker.
class CIniFileType final : public TE::PluginLib::CLanguageFileType
{
public:
    CIniFileType()
        : CLanguageFileType({L"INI", L"INI File (*.ini)", L"ini", L"INI", 1, "ini"}, std::wstring())
    {}
    TE::SDK::IFileType *CreateInstance(TE::SDK::IDocument *) override { return new CIniFileType; }
};

class CIniDocFactory final : public TE::PluginLib::CLanguageDocFactory
{
public:
    CIniDocFactory(TE::SDK::IApplication *app, IParserMaker *maker)
        : CLanguageDocFactory(app, RegionSet(), maker, std::make_unique<CIniFileType>(), L"INI", std::wstring())
    {}
    static IniTest::SIniRegions &Regions()
    {
        static IniTest::SIniRegions regions;
        return regions;
    }

protected:
    CStatesSystemBase *NewStatesSystem() override { return new IniTest::CIniStatesSystem(Regions(), true); }

private:
    static TE::PluginLib::CRegionSet &RegionSet()
    {
        static TE::PluginLib::CRegionSet set;
        return set;
    }
};

QStringList FreshIniRegions(const std::wstring &text)
{
    CParseDriver fresh;
    fresh.SetStatesSystem(new IniTest::CIniStatesSystem(CIniDocFactory::Regions(), true));
    fresh.SetText(text);
    return Describe(fresh.GetRegions());
}

// Makes the edit of a step "needle|offset|insert|remove" ("\\n" in insert is a line
// break); false when the needle is not in the text.
bool EditStep(TE::Editor::IEditorBuffer *buffer, const QString &step)
{
    const QStringList parts = step.split(QLatin1Char('|'));
    if (parts.size() != 4)
        return false;
    const QString current = QString::fromStdWString(buffer->GetWholeText(L"\n"));
    const CTextPoint at = PointOf(current, parts[0], 1, parts[1].toInt());
    if (at.y < 0)
        return false;
    QString insert = parts[2];
    insert.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    insert.replace(QStringLiteral("%1"), QString::fromUtf8("\U0001F600"));
    const int remove = parts[3].toInt();
    if (remove > 0)
        buffer->RemoveText(at, buffer->FromOffset(buffer->ToOffset(at) + remove));
    else
        buffer->InsertText(at, insert.toStdWString());
    return true;
}

// The document's states system of that language, or null.
CLangSystem *LanguageSystem(CGRDocument &parsed, const QString &language)
{
    for (CStatesSystemBase *candidate : parsed.GetDriver().GetSystems()) {
        auto *lang = dynamic_cast<CLangSystem *>(candidate);
        if (lang && QString::fromStdWString(lang->GetLanguage()) == language)
            return lang;
    }
    return nullptr;
}

} // namespace

class tst_ParserComponent : public QObject, public CParserDocsFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void areas_data();
    void areas();
    void languageAtPositions();

    void factoryByExtension_data();
    void factoryByExtension();
    void documentLife();
    void renameRetypes();
    void readerAndPrivateCopies();
    void handlerComponents();
    void pluginFactoryBuildsOnBase();
    void pluginFactoryTakesOverOpenDocuments();
    void pluginFileTypeNamesBuiltInLanguage();
    void pluginFactoryWithItsOwnParser();
    void declarationNameAtCaret_data();
    void declarationNameAtCaret();

    void editsMatchFreshParse_data();
    void editsMatchFreshParse();
    void editsAfterTheTextWasGivenBack_data() { editsMatchFreshParse_data(); }
    void editsAfterTheTextWasGivenBack();
    void oneCharacterEditRelexesFewLines();
    void typingIsParsedAfterAPause();
    void reloadResets();
    void onlyRelexedLinesAreRepainted();
    void relexedLinesBesideAModelHandler_data();
    void relexedLinesBesideAModelHandler();
    void newColouriserPaintsEverything();

    void largeTextIsPaintedInSlices();
    void colours_data();
    void colours();
    void recolourAfterEdit();
    void savedPreferencesRecolour();
    void languageKeys();

private:
    GRDocumentPtr Parsed(CTesselDoc *document);
    // The edits of the data's script, each checked against a fresh parse.
    void EditsMatchFreshParse(bool givenBack);
    IGRDocManager *Manager() { return m_pParser->GetDocManager(); }
};

void tst_ParserComponent::initTestCase()
{
    // Before anything writes to the trace: its file is read once.
    qputenv("TESSEL_TRACE_FILE", m_dir.filePath(QStringLiteral("trace.txt")).toUtf8());
    StartDocs();
}

void tst_ParserComponent::cleanupTestCase()
{
    StopDocs();
}

void tst_ParserComponent::cleanup()
{
    m_open.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

GRDocumentPtr tst_ParserComponent::Parsed(CTesselDoc *document)
{
    return Manager()->FindDocument(document);
}

// --- Areas --------------------------------------------------------------------------------

void tst_ParserComponent::areas_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    // "<language> <needle>+<offset>": an area starts there and runs to the next one's
    // start, the last to the end of the text.
    QTest::addColumn<QStringList>("expected");

    const QString page = QStringLiteral("<html>\n<style>\nbody { color: red; }\n</style>\n"
                                        "<script>\nvar x = 1;\n</script>\n"
                                        "<p><?php echo $a; ?></p>\n</html>");
    // Element content belongs to the embedded language from right after the start tag
    // to the end tag; PHP holds its own tags.
    QTest::newRow("style, script and php blocks") << QStringLiteral("HTML") << page
                                                  << QStringList{QStringLiteral("HTML <html>+0"),
                                                                 QStringLiteral("CSS <style>+7"),
                                                                 QStringLiteral("HTML </style>+0"),
                                                                 QStringLiteral("JS <script>+8"),
                                                                 QStringLiteral("HTML </script>+0"),
                                                                 QStringLiteral("PHP <?php+0"),
                                                                 QStringLiteral("HTML </p>+0")};
    QTest::newRow("unclosed php runs to the end")
        << QStringLiteral("HTML") << QStringLiteral("<b>x</b>\n<?php\n$a = 'never closed';\nfoo();")
        << QStringList{QStringLiteral("HTML <b>+0"), QStringLiteral("PHP <?php+0")};
    QTest::newRow("unclosed php string runs to the end")
        << QStringLiteral("HTML") << QStringLiteral("<i>\n<?php $a = \"?> is no end\n</i>")
        << QStringList{QStringLiteral("HTML <i>+0"), QStringLiteral("PHP <?php+0")};
    // Temporary documents of the data languages, as tooltips parse snippets.
    QTest::newRow("xml text") << QStringLiteral("XML")
                              << QStringLiteral("<r a=\"1\"><!-- c --></r>")
                              << QStringList{QStringLiteral("XML <r+0")};
    QTest::newRow("json text") << QStringLiteral("JSON") << QStringLiteral("{\"k\": [1, true]}")
                               << QStringList{QStringLiteral("JSON {+0")};
    QTest::newRow("sql text") << QStringLiteral("SQL") << QStringLiteral("SELECT 1 -- c")
                              << QStringList{QStringLiteral("SQL SELECT+0")};
    QTest::newRow("php file without a close tag")
        << QStringLiteral("PHP") << QStringLiteral("<?php\nfunction f() {\n  return 1;\n}\n")
        << QStringList{QStringLiteral("PHP <?php+0")};
}

void tst_ParserComponent::areas()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    GRDocumentPtr document = Manager()->ParseText(
        boost::make_shared<CSimpleReader>(text.toStdWString()), language.toStdWString());
    QVERIFY(document);
    QVERIFY(!document->HasEditor());

    std::vector<int> starts;
    QStringList languages;
    int from = 0;
    for (const QString &row : expected) {
        const QString where = row.section(QLatin1Char(' '), 1);
        const int plus = where.lastIndexOf(QLatin1Char('+'));
        const int at = text.indexOf(where.left(plus), from);
        QVERIFY2(at >= 0, qPrintable(row));
        starts.push_back(at + where.mid(plus + 1).toInt());
        languages << row.section(QLatin1Char(' '), 0, 0);
        from = starts.back();
    }
    starts.push_back(text.size());
    QStringList wanted;
    for (int i = 0; i < languages.size(); ++i)
        wanted << languages[i] + QLatin1Char(' ') + Point(PointAt(text, starts[size_t(i)]))
                      + QLatin1Char('-') + Point(PointAt(text, starts[size_t(i) + 1]));
    QStringList got;
    for (const CGRArea &area : document->GetAreas())
        got << QString::fromStdWString(area.GetLanguage()) + QLatin1Char(' ')
                   + Point(area.GetStart()) + QLatin1Char('-') + Point(area.GetEnd());
    QCOMPARE(got, wanted);
}

void tst_ParserComponent::languageAtPositions()
{
    const QString text = QStringLiteral("<div>\n<?php $x = 1; ?>\n<style>a { }</style>\n</div>");
    CTesselDoc *document = Open(QStringLiteral("mixed.php"), text);
    QVERIFY(document);
    GRDocumentPtr parsed = Parsed(document);
    QVERIFY(parsed);
    auto languageAt = [&](const CTextPoint &p) {
        IGRLanguagePart *part = parsed->GetLanguageAt(p);
        return part ? QString::fromStdWString(part->GetName()) : QString();
    };
    QCOMPARE(languageAt(PointOf(text, QStringLiteral("div"))), QStringLiteral("HTML"));
    QCOMPARE(languageAt(PointOf(text, QStringLiteral("$x"))), QStringLiteral("PHP"));
    QCOMPARE(languageAt(PointOf(text, QStringLiteral("a {"))), QStringLiteral("CSS"));
    QCOMPARE(QString::fromStdWString(
                 parsed->GetAreaAt(PointOf(text, QStringLiteral("$x"))).GetLanguage()),
             QStringLiteral("PHP"));
    // Every language the document can hold has its part; unknown names have none.
    QVERIFY(parsed->GetLanguagePart(L"JS"));
    QVERIFY(!parsed->GetLanguagePart(L"Ruby"));
}

// --- Documents ----------------------------------------------------------------------------

void tst_ParserComponent::factoryByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("factory");
    QTest::newRow("php") << QStringLiteral("a.php") << QStringLiteral("PHPGRDocFactory");
    QTest::newRow("phtml") << QStringLiteral("a.phtml") << QStringLiteral("PHPGRDocFactory");
    QTest::newRow("inc") << QStringLiteral("a.inc") << QStringLiteral("PHPGRDocFactory");
    QTest::newRow("upper case PHP") << QStringLiteral("B.PHP") << QStringLiteral("PHPGRDocFactory");
    QTest::newRow("html") << QStringLiteral("a.html") << QStringLiteral("HTMLGRDocFactory");
    QTest::newRow("htm") << QStringLiteral("a.htm") << QStringLiteral("HTMLGRDocFactory");
    // Templates are HTML pages until a template plug-in takes them over.
    QTest::newRow("tpl") << QStringLiteral("a.tpl") << QStringLiteral("HTMLGRDocFactory");
    QTest::newRow("upper case TPL") << QStringLiteral("a.TPL") << QStringLiteral("HTMLGRDocFactory");
    QTest::newRow("tpl.html") << QStringLiteral("a.tpl.html") << QStringLiteral("HTMLGRDocFactory");
    QTest::newRow("tpl in a folder's name: none") << QStringLiteral("d.tpl/readme") << QString();
    QTest::newRow("css") << QStringLiteral("a.css") << QStringLiteral("CSSGRDocFactory");
    QTest::newRow("js") << QStringLiteral("a.js") << QStringLiteral("JSGRDocFactory");
    QTest::newRow("mjs") << QStringLiteral("a.mjs") << QStringLiteral("JSGRDocFactory");
    QTest::newRow("json") << QStringLiteral("a.json") << QStringLiteral("JSONGRDocFactory");
    QTest::newRow("xml") << QStringLiteral("a.xml") << QStringLiteral("XMLGRDocFactory");
    QTest::newRow("svg") << QStringLiteral("a.svg") << QStringLiteral("XMLGRDocFactory");
    QTest::newRow("sql") << QStringLiteral("a.sql") << QStringLiteral("SQL");
    QTest::newRow("txt: none") << QStringLiteral("a.txt") << QString();
    QTest::newRow("no extension: none") << QStringLiteral("Makefile") << QString();
    // The dot of a folder is no extension.
    QTest::newRow("dotted folder: none") << QStringLiteral("d.php/readme") << QString();
}

void tst_ParserComponent::factoryByExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, factory);
    if (name.contains(QLatin1Char('/')))
        QVERIFY(QDir(m_dir.path()).mkpath(name.section(QLatin1Char('/'), 0, 0)));
    CTesselDoc *document = Open(name, QStringLiteral("x"));
    QVERIFY(document);
    GRDocumentPtr parsed = Parsed(document);
    QCOMPARE(parsed ? QString::fromStdWString(parsed->GetFactoryName()) : QString(), factory);
}

void tst_ParserComponent::documentLife()
{
    int created = 0;
    GRDocumentPtr announced;
    boost::signals2::scoped_connection connection
        = Manager()->sigDocumentCreated.connect([&](const GRDocumentPtr &document) {
              ++created;
              announced = document;
          });
    CTesselDoc *document = Open(QStringLiteral("life.php"), QStringLiteral("<?php echo 1;"));
    QVERIFY(document);
    QCOMPARE(created, 1);
    GRDocumentPtr parsed = Manager()->GetDocument(document);
    QCOMPARE(parsed, announced);
    QCOMPARE(QString::fromStdWString(parsed->GetFactoryName()), QStringLiteral("PHPGRDocFactory"));
    QVERIFY(parsed->GetDocument() == document);
    QCOMPARE(QString::fromStdWString(parsed->GetPathName()),
             m_dir.filePath(QStringLiteral("life.php")));
    // The per-document components every parsed document has.
    QVERIFY(boost::dynamic_pointer_cast<IReader>(parsed->GetComponent(L"IReader")));
    QVERIFY(boost::dynamic_pointer_cast<IParser>(parsed->GetComponent(L"IParser")));
    QVERIFY(parsed->GetComponent(L"CColorizer"));
    QVERIFY_EXCEPTION_THROWN(parsed->GetComponent(L"NoSuchThing"), TE::Base::CCriticalError);

    // A document the manager never saw: the throwing and the quiet lookup.
    CTesselDoc stranger;
    QVERIFY_EXCEPTION_THROWN(Manager()->GetDocument(&stranger), TE::Base::CWorkError);
    QVERIFY(!Manager()->FindDocument(&stranger));

    QCOMPARE(int(Manager()->GetDocuments().size()), 1);
    std::vector<TE::SDK::IDocument *> gone;
    boost::signals2::scoped_connection goneConnection
        = Manager()->sigDocumentGone.connect([&](TE::SDK::IDocument *d) { gone.push_back(d); });
    m_open.clear();
    QCOMPARE(int(Manager()->GetDocuments().size()), 0);
    QCOMPARE(int(gone.size()), 1);
    // A parsed document still held elsewhere no longer reaches the closed document.
    QVERIFY(!parsed->GetDocument());
    QVERIFY(!parsed->HasEditor());
    QCOMPARE(QString::fromStdWString(parsed->GetPathName()),
             m_dir.filePath(QStringLiteral("life.php")));
    QCOMPARE(created, 1);
}

void tst_ParserComponent::renameRetypes()
{
    CTesselDoc *document = Open(QStringLiteral("style.txt"), QStringLiteral("a { color: red; }"));
    QVERIFY(document);
    QVERIFY(!Parsed(document));
    int created = 0;
    boost::signals2::scoped_connection connection
        = Manager()->sigDocumentCreated.connect([&](const GRDocumentPtr &) { ++created; });

    QCOMPARE(document->Rename(m_dir.filePath(QStringLiteral("style.css")).toStdWString()), 1);
    GRDocumentPtr parsed = Parsed(document);
    QVERIFY(parsed);
    QCOMPARE(QString::fromStdWString(parsed->GetFactoryName()), QStringLiteral("CSSGRDocFactory"));
    QCOMPARE(QString::fromStdWString(parsed->GetLanguageAt(CTextPoint(0, 0))->GetName()),
             QStringLiteral("CSS"));
    QCOMPARE(created, 1);

    // A rename that keeps the type keeps the parsed document.
    QCOMPARE(document->Rename(m_dir.filePath(QStringLiteral("other.css")).toStdWString()), 1);
    QCOMPARE(Parsed(document), parsed);
    QCOMPARE(created, 1);

    QCOMPARE(document->Rename(m_dir.filePath(QStringLiteral("page.php")).toStdWString()), 1);
    GRDocumentPtr again = Parsed(document);
    QVERIFY(again && again != parsed);
    QCOMPARE(QString::fromStdWString(again->GetFactoryName()), QStringLiteral("PHPGRDocFactory"));
    // The old one was let go of the editor document.
    QVERIFY(!parsed->HasEditor());

    QCOMPARE(document->Rename(m_dir.filePath(QStringLiteral("plain.txt")).toStdWString()), 1);
    QVERIFY(!Parsed(document));
}

void tst_ParserComponent::readerAndPrivateCopies()
{
    const QString text = QStringLiteral("<?php\n$a = \"s\";\n");
    CTesselDoc *document = Open(QStringLiteral("copy.php"), text);
    QVERIFY(document);
    GRDocumentPtr parsed = Parsed(document);
    QVERIFY(parsed);
    QCOMPARE(QString::fromStdWString(parsed->GetReader()->GetWholeText()), text);
    document->GetBuffer()->InsertText(CTextPoint(0, 2), L"echo 1;");
    // The reader reads the edited text, not the text of the last pass.
    QCOMPARE(QString::fromStdWString(parsed->GetReader()->GetWholeText()),
             text + QStringLiteral("echo 1;"));

    const std::wstring path = m_dir.filePath(QStringLiteral("copy.php")).toStdWString();
    QCOMPARE(Manager()->OpenDocument(path, 0), parsed);
    // The private copy is parsed from the file, apart from the open document.
    GRDocumentPtr copy = Manager()->OpenDocument(path);
    QVERIFY(copy && copy != parsed);
    QVERIFY(!copy->HasEditor());
    QCOMPARE(QString::fromStdWString(copy->GetReader()->GetWholeText()), text);
    QCOMPARE(QString::fromStdWString(copy->GetFactoryName()), QStringLiteral("PHPGRDocFactory"));
    QVERIFY(!Manager()->OpenDocument(m_dir.filePath(QStringLiteral("missing.php")).toStdWString()));

    GRDocumentPtr fromReader = Manager()->CreateDocument(
        boost::make_shared<CSimpleReader>(L"a { }"), L"/nowhere/x.css", std::wstring());
    QVERIFY(fromReader);
    QCOMPARE(QString::fromStdWString(fromReader->GetFactoryName()),
             QStringLiteral("CSSGRDocFactory"));
    QVERIFY(!Manager()->ParseText(boost::make_shared<CSimpleReader>(L"x"), L"Klingon"));
}

void tst_ParserComponent::pluginFactoryBuildsOnBase()
{
    Manager()->AddFactory(boost::make_shared<CTwigFactory>(Manager()));
    CTesselDoc *document = Open(QStringLiteral("page.twig.html"),
                                QStringLiteral("<p>{{ x }}</p><style>a{}</style>"));
    CTesselDoc *plain = Open(QStringLiteral("plain.html"), QStringLiteral("<p></p>"));
    QVERIFY(document && plain);
    GRDocumentPtr parsed = Parsed(document);
    QVERIFY(parsed);
    QCOMPARE(QString::fromStdWString(parsed->GetFactoryName()), QStringLiteral("TwigGRDocFactory"));
    QCOMPARE(QString::fromStdWString(Parsed(plain)->GetFactoryName()),
             QStringLiteral("HTMLGRDocFactory"));
    // The base factory's languages are there.
    QCOMPARE(QString::fromStdWString(parsed->GetLanguageAt(CTextPoint(22, 0))->GetName()),
             QStringLiteral("CSS"));
    // Saving under the same kind of name keeps the document.
    QCOMPARE(document->Rename(m_dir.filePath(QStringLiteral("other.twig.html")).toStdWString()), 1);
    QCOMPARE(Parsed(document), parsed);

    // Without the plug-in's factory the remaining ones build it again.
    Manager()->RemoveFactory(L"TwigGRDocFactory");
    QVERIFY(!Manager()->FindFactory(L"TwigGRDocFactory"));
    GRDocumentPtr rebuilt = Parsed(document);
    QVERIFY(rebuilt && rebuilt != parsed);
    QCOMPARE(QString::fromStdWString(rebuilt->GetFactoryName()),
             QStringLiteral("HTMLGRDocFactory"));
}

// A factory that builds its own reader and parser makes them the document's: they lex
// the text on opening and after every edit, incrementally, their passes reach the
// handlers, and the document answers for them.
void tst_ParserComponent::pluginFactoryWithItsOwnParser()
{
    Manager()->AddFactory(boost::make_shared<CIniDocFactory>(testApp(), m_pParser->GetParserMaker()));
    QString text = QStringLiteral("[main]\nname = 'a \\' b'\n");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("key%1 = \"value %1\" ; note %1\n").arg(i);
    CTesselDoc *document = Open(QStringLiteral("settings.ini"), text);
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<CGRDocument>(Parsed(document));
    QVERIFY(parsed);
    QCOMPARE(QString::fromStdWString(parsed->GetFactoryName()), QStringLiteral("INI"));

    // The factory's reader, parser and colouriser, in that order, and no others of
    // their names.
    QStringList order;
    for (const auto &component : parsed->Components()) {
        const QString name = QString::fromStdWString(component->GetComponentName());
        if (name == QLatin1String("IReader") || name == QLatin1String("IParser") || name == QLatin1String("CColorizer"))
            order << name;
    }
    QCOMPARE(order, (QStringList{"IReader", "IParser", "CColorizer"}));
    QVERIFY(parsed->GetComponent(L"IParser") == boost::dynamic_pointer_cast<TE::SDK::IComponent1<IGRDocument>>(parsed->GetParser()));
    QCOMPARE(parsed->GetDriver().GetSystems().size(), size_t(1));
    QCOMPARE(QString::fromStdWString(parsed->GetReader()->GetWholeText()), text);
    QCOMPARE(parsed->GetComponent(L"IReader"), boost::static_pointer_cast<TE::SDK::IComponent1<IGRDocument>>(parsed->GetReader()));

    // The language is the INI regions' group, everywhere.
    IGRLanguagePart *part = parsed->GetLanguageAt(PointOf(text, "value 7"));
    QVERIFY(part);
    QCOMPARE(QString::fromStdWString(part->GetName()), QStringLiteral("INI"));
    QStringList languages;
    for (const SemanticParserPtr &language : parsed->GetLanguageParts())
        languages << QString::fromStdWString(language->GetLanguage());
    QVERIFY2(languages.contains(QStringLiteral("INI")), qPrintable(languages.join(',')));

    // Painted on opening: the string of line 10 in the INI string's colour.
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
    const CTextPoint value = PointOf(text, "value 10");
    const auto stringColour = std::uint32_t(CIniDocFactory::Regions().string.GetStyle().nFirst);
    QCOMPARE(buffer->GetCharData(value.x, value.y).m_nColor, stringColour);
    QCOMPARE(Describe(parsed->GetDriver().GetRegions()), FreshIniRegions(text.toStdWString()));

    // A handler added as a component takes part in the passes.
    auto counter = boost::make_shared<CRegionCounter>();
    parsed->AddComponent(counter);
    parsed->Parse(1);
    QCOMPARE(counter->passes, 1);
    QVERIFY(counter->regions > 400);

    // An edit is lexed where it was made.
    CTextPoint inValue = PointOf(text, "value 200");
    inValue.x += 2;
    buffer->InsertText(inValue, L"x");
    QTRY_VERIFY(!parsed->IsPassDue());
    QVERIFY2(parsed->GetDriver().GetRelexedLines() <= 10,
             qPrintable(QString::number(parsed->GetDriver().GetRelexedLines())));
    QCOMPARE(counter->passes, 2);
    QCOMPARE(Describe(parsed->GetDriver().GetRegions()), FreshIniRegions(buffer->GetWholeText(L"\n")));

    // And painted: a key made a comment takes the comment's colour.
    const CTextPoint key = PointOf(text, "key300");
    const auto commentColour = std::uint32_t(CIniDocFactory::Regions().comment.GetStyle().nFirst);
    QVERIFY(buffer->GetCharData(key.x + 1, key.y).m_nColor != commentColour);
    buffer->InsertText(key, L"; ");
    QTRY_VERIFY(!parsed->IsPassDue());
    QCOMPARE(buffer->GetCharData(key.x + 3, key.y).m_nColor, commentColour);
    buffer->InsertText(CTextPoint(0, 3), L"'");
    buffer->InsertText(CTextPoint(0, 1), L"x");
    parsed->Refresh(false);
    QCOMPARE(Describe(parsed->GetDriver().GetRegions()), FreshIniRegions(buffer->GetWholeText(L"\n")));

    // Registering the document while it is built does not build it again.
    Manager()->AddDocument(parsed);
    QCOMPARE(Parsed(document), GRDocumentPtr(parsed));
    QCOMPARE(parsed->GetDriver().GetSystems().size(), size_t(1));
    Manager()->RemoveFactory(L"INI");
}

void tst_ParserComponent::handlerComponents()
{
    const QString text = QStringLiteral("<?php\n$a = 1; // one\n$b = 2; // two\n");
    CTesselDoc *document = Open(QStringLiteral("handlers.php"), text);
    QVERIFY(document);
    GRDocumentPtr parsed = Parsed(document);
    QVERIFY(parsed);
    auto counter = boost::make_shared<CRegionCounter>();
    parsed->BeginUpdate();
    parsed->AddComponent(counter);
    QVERIFY(counter->host == parsed.get());
    QCOMPARE(counter->passes, 0);
    parsed->EndUpdate();
    // One whole-document pass at the end of the update.
    QCOMPARE(counter->passes, 1);
    const int whole = counter->regions;
    QVERIFY(whole > 6);

    // With a handler that needs the whole document, an edit's pass hands it everything.
    counter->regions = 0;
    document->GetBuffer()->InsertText(CTextPoint(0, 1), L" ");
    parsed->Refresh(false);
    QCOMPARE(counter->passes, 2);
    QVERIFY(counter->regions >= whole);

    // Removed while still held here: it gets nothing more.
    parsed->RemoveComponent(L"CRegionCounter");
    document->GetBuffer()->InsertText(CTextPoint(0, 1), L" ");
    parsed->Refresh(false);
    QCOMPARE(counter->passes, 2);
    QVERIFY_EXCEPTION_THROWN(parsed->GetComponent(L"CRegionCounter"), TE::Base::CCriticalError);
}

void tst_ParserComponent::pluginFactoryTakesOverOpenDocuments()
{
    CTesselDoc *before = Open(QStringLiteral("before.html"), QStringLiteral("<p></p>"));
    CTesselDoc *css = Open(QStringLiteral("style.css"), QStringLiteral("a {}"));
    QVERIFY(before && css);
    auto factory = boost::make_shared<CTakeOverFactory>();
    Manager()->AddFactory(factory);
    // Open documents are offered to the new factory.
    QCOMPARE(QString::fromStdWString(Parsed(before)->GetFactoryName()),
             QStringLiteral("SavvoGRDocFactory"));
    QCOMPARE(QString::fromStdWString(Parsed(css)->GetFactoryName()),
             QStringLiteral("CSSGRDocFactory"));
    // New documents too; PHP documents are shown to every factory.
    CTesselDoc *after = Open(QStringLiteral("after.htm"), QStringLiteral("<p></p>"));
    CTesselDoc *php = Open(QStringLiteral("code.php"), QStringLiteral("<?php"));
    QVERIFY(after && php);
    QCOMPARE(QString::fromStdWString(Parsed(after)->GetFactoryName()),
             QStringLiteral("SavvoGRDocFactory"));
    QCOMPARE(factory->offered, QStringList{QStringLiteral("PHPGRDocFactory")});

    // Switched off: the documents it had are built again by the others.
    Manager()->RemoveFactory(L"SavvoGRDocFactory");
    QCOMPARE(QString::fromStdWString(Parsed(before)->GetFactoryName()),
             QStringLiteral("HTMLGRDocFactory"));
    QCOMPARE(QString::fromStdWString(Parsed(after)->GetFactoryName()),
             QStringLiteral("HTMLGRDocFactory"));
}

// --- Incremental --------------------------------------------------------------------------

namespace {

struct SEditStep
{
    // Insert text at the needle (offset added), or remove count characters there.
    QString needle;
    int offset;
    QString insert;
    int remove;
};

} // namespace

// A file type registered with a built-in language's name: its files open in that
// language (coloured, completed and indexed as a ".php" file with the same text is). A
// type naming a language nobody reads leaves its files plain, with one trace line.
void tst_ParserComponent::pluginFileTypeNamesBuiltInLanguage()
{
    m_pDocs->RegisterFileType(new CNamedFileType({L"module"}, L"PHP"));
    m_pDocs->RegisterFileType(new CNamedFileType({L"strange"}, L"Klingon"));
    const QString text = QStringLiteral("<p>page</p>\n<?php\n/* hooks */\nfunction mymod_helper($a) { return \"x\" . $a; }\n$v = mymod_\n");
    CTesselDoc *module = Open(QStringLiteral("mymod.module"), text);
    CTesselDoc *php = Open(QStringLiteral("same.php"), text);
    QVERIFY(module && php);
    const GRDocumentPtr parsed = Parsed(module);
    QVERIFY(parsed);
    QCOMPARE(QString::fromStdWString(parsed->GetFactoryName()), QStringLiteral("PHPGRDocFactory"));
    QVERIFY(parsed->HasEditor());

    // Coloured character by character as the PHP file is, and not all alike.
    TE::Editor::IEditorBuffer *moduleBuffer = module->GetBuffer();
    TE::Editor::IEditorBuffer *phpBuffer = php->GetBuffer();
    QSet<std::uint32_t> colours;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int line = 0; line < lines.size(); ++line) {
        for (int column = 0; column < lines.at(line).size(); ++column) {
            const std::uint32_t colour = moduleBuffer->GetCharData(column, line).m_nColor;
            QCOMPARE(colour, phpBuffer->GetCharData(column, line).m_nColor);
            colours.insert(colour);
        }
    }
    QVERIFY2(colours.size() >= 4, qPrintable(QString::number(colours.size())));

    // The layer's PHP completion, with the function the document declares.
    auto *completion = dynamic_cast<IACManager *>(parsed->GetComponent(L"IACManager").get());
    QVERIFY(completion);
    QStringList offered;
    for (const ACItemPtr &item : completion->CollectItems(CTextPoint(11, 4), nullptr))
        offered << QString::fromStdWString(item->GetText());
    QVERIFY2(offered.contains(QStringLiteral("mymod_helper")), qPrintable(offered.join(QLatin1Char(' '))));

    // The index holds the module's function under the module's path.
    QStringList files;
    for (const SSymbolData &found : m_pParser->FindDeclarations(L"mymod_helper"))
        files << QFileInfo(QString::fromStdWString(found.place.file)).fileName();
    files.sort();
    QCOMPARE(files, (QStringList{QStringLiteral("mymod.module"), QStringLiteral("same.php")}));

    // A language nobody reads: no parsed document, the file stays plain; traced once.
    CTesselDoc *strange = Open(QStringLiteral("x.strange"), text);
    QVERIFY(strange);
    QVERIFY(!Parsed(strange));
    QVERIFY(Open(QStringLiteral("y.strange"), text));
    QFile trace(m_dir.filePath(QStringLiteral("trace.txt")));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QStringList traced = QString::fromUtf8(trace.readAll()).split(QLatin1Char('\n')).filter(QStringLiteral("Klingon"));
    QCOMPARE(traced.size(), 1);
    QVERIFY2(traced.first().contains(QStringLiteral("x.strange")), qPrintable(traced.first()));

    // Files by path, as the project's parse and index read them.
    auto *documents = dynamic_cast<CGRDocManager *>(Manager());
    QVERIFY(documents);
    const QList<QPair<QString, QString>> paths{{QStringLiteral("/s/mymod.module"), QStringLiteral("PHP")},
                                               {QStringLiteral("/s/MYMOD.MODULE"), QStringLiteral("PHP")},
                                               {QStringLiteral("/s/a.php"), QStringLiteral("PHP")},
                                               {QStringLiteral("/s/a.inc"), QStringLiteral("PHP")},
                                               {QStringLiteral("/s/a.js"), QStringLiteral("JS")},
                                               {QStringLiteral("/s/a.strange"), QString()},
                                               {QStringLiteral("/s/module"), QString()},
                                               {QStringLiteral("/s/x.module/readme"), QString()},
                                               {QStringLiteral("/s/a.modules"), QString()}};
    for (const auto &row : paths)
        QCOMPARE(QString::fromStdWString(documents->LanguageOfFile(row.first.toStdWString())), row.second);
}

void tst_ParserComponent::declarationNameAtCaret_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::newRow("inside") << QStringLiteral("$x = foo_bar(1);") << 7 << QStringLiteral("foo_bar");
    QTest::newRow("at its start") << QStringLiteral("$x = foo_bar(1);") << 5 << QStringLiteral("foo_bar");
    QTest::newRow("just after it") << QStringLiteral("$x = foo_bar(1);") << 12 << QStringLiteral("foo_bar");
    QTest::newRow("qualified") << QStringLiteral("new \\App\\Shop();") << 10 << QStringLiteral("\\App\\Shop");
    QTest::newRow("variable: its name") << QStringLiteral("echo $total;") << 7 << QStringLiteral("total");
    QTest::newRow("between two names") << QStringLiteral("a + b") << 2 << QString();
    QTest::newRow("number") << QStringLiteral("x(42)") << 3 << QString();
    QTest::newRow("non-ASCII letters") << QStringLiteral("grüße();") << 2 << QStringLiteral("grüße");
    QTest::newRow("line end") << QStringLiteral("foo") << 3 << QStringLiteral("foo");
    QTest::newRow("empty line") << QString() << 0 << QString();
}

void tst_ParserComponent::declarationNameAtCaret()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdWString(DeclarationNameAt(line.toStdWString(), column)), name);
}

void tst_ParserComponent::editsMatchFreshParse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("script");

    const QString page = QStringLiteral(
        "<html>\n<head>\n<style>\n/* header */\nh1 { color: #333; }\n</style>\n</head>\n<body>\n"
        "<?php\n// list the items\nforeach ($items as $item) {\n    echo \"<li>\" . $item . "
        "'</li>';\n}\n?>\n"
        "<script>\nvar n = 10; // count\nfunction f() { return \"x\"; "
        "}\n</script>\n</body>\n</html>\n");
    // Steps as "needle|offset|insert|remove": "\\n" in insert is a line break.
    QTest::newRow("web page") << QStringLiteral("page.php") << page
                              << QStringList{
                                     QStringLiteral("foreach|0|/* |0"),      // open a comment
                                     QStringLiteral("echo|0|x\\ny\\n|0"),    // lines inside it
                                     QStringLiteral("}\n?>|0| */|0"),        // close it
                                     QStringLiteral("/* |0||3"),             // drop the opener
                                     QStringLiteral("<style>|0||8"),         // style tag gone
                                     QStringLiteral("<head>|6|<style>|0"),   // and back elsewhere
                                     QStringLiteral("var n|0|\"|0"),         // an open string
                                     QStringLiteral("?>\n<script>|0||3"),    // php left open
                                     QStringLiteral("<?php|0||5"),           // php opener gone
                                     QStringLiteral("<html>|0|<?php \\n|0"), // php from the top
                                 };

    // The editor counts a character beyond U+FFFF as two columns: edits after one on
    // its line reach the parser where they were made.
    const QString emoji = QString::fromUtf8("\U0001F600");
    const QString marked = QStringLiteral("<p title=\"%1\">%1 text</p>\n<?php $a = '%1'; $b = 1; ?>\n"
                                          "<style>/* %1 */ p { margin: 0; }</style>\n"
                                          "<script>var s = '%1'; var t = 2;</script>\n")
                               .arg(emoji);
    QTest::newRow("after characters beyond U+FFFF")
        << QStringLiteral("emoji.php") << marked
        << QStringList{
               QStringLiteral("text</p>|0|/|0"),      // html text
               QStringLiteral("$b|0|/* |0"),          // a php comment opened after the string
               QStringLiteral("/* $b|0||3"),          // and taken out
               QStringLiteral("p { m|0|x|0"),         // css selector
               QStringLiteral("var t|0|\"|0"),        // an open js string
               QStringLiteral("\"var t|0||1"),        // and closed again
               QStringLiteral(" /text|0|%1|0"),       // one more before the text
           };
}

void tst_ParserComponent::editsMatchFreshParse()
{
    EditsMatchFreshParse(false);
}

void tst_ParserComponent::editsAfterTheTextWasGivenBack()
{
    EditsMatchFreshParse(true);
}

void tst_ParserComponent::EditsMatchFreshParse(bool givenBack)
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QStringList, script);
    CTesselDoc *document = Open(name, text);
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<CGRDocument>(Parsed(document));
    QVERIFY(parsed);
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
    QCOMPARE(Describe(parsed->GetDriver().GetRegions()), FreshRegions(buffer->GetWholeText(L"\n")));

    // Given back: a few steps, each after the document was left alone long enough for
    // the parser to let its text go.
    const int steps = givenBack ? std::min(3, int(script.size())) : int(script.size());
    for (int i = 0; i < steps; ++i) {
        if (givenBack)
            QTRY_VERIFY_WITH_TIMEOUT(!parsed->GetDriver().HoldsText(),
                                     4 * CGRDocument::kWalkIndexIdleMs);
        QVERIFY2(EditStep(buffer, script[i]), qPrintable(script[i]));
        // The edit took the text back before it was made.
        QVERIFY(parsed->GetDriver().HoldsText());
        parsed->Refresh(false);
        QCOMPARE(parsed->GetPendingEdits(), 0);
        QCOMPARE(Describe(parsed->GetDriver().GetRegions()),
                 FreshRegions(buffer->GetWholeText(L"\n")));
        QCOMPARE(QString::fromStdWString(parsed->GetDriver().GetText()),
                 QString::fromStdWString(buffer->GetWholeText(L"\n")));
    }
}

void tst_ParserComponent::oneCharacterEditRelexesFewLines()
{
    QString text = QStringLiteral("<?php\n");
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("$v%1 = \"value %1\"; // line %1\n").arg(i);
    CTesselDoc *document = Open(QStringLiteral("long.php"), text);
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<CGRDocument>(Parsed(document));
    QVERIFY(parsed);
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();

    buffer->InsertText(CTextPoint(3, 1000), L"x");
    parsed->Refresh(false);
    // From the nearest line start before the edit that keeps a checkpoint to the first
    // later one in step: a few lines of this length apart.
    QVERIFY2(parsed->GetDriver().GetRelexedLines() <= 10,
             qPrintable(QString::number(parsed->GetDriver().GetRelexedLines())));

    // A line comment changes its own line only.
    buffer->InsertText(CTextPoint(0, 1500), L"# ");
    parsed->Refresh(false);
    QVERIFY(parsed->GetDriver().GetRelexedLines() <= 10);
    QCOMPARE(Describe(parsed->GetDriver().GetRegions()), FreshRegions(buffer->GetWholeText(L"\n")));
}

void tst_ParserComponent::typingIsParsedAfterAPause()
{
    CTesselDoc *document = Open(QStringLiteral("typing.js"), QStringLiteral("var a = 1;\n"));
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<CGRDocument>(Parsed(document));
    QVERIFY(parsed);
    int passes = 0;
    boost::signals2::scoped_connection connection
        = parsed->sigParsed.connect([&](IGRDocument *) { ++passes; });
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
    const std::wstring typed = L"// typed";
    for (size_t i = 0; i < typed.size(); ++i)
        buffer->InsertText(CTextPoint(int(i), 1), typed.substr(i, 1));
    // Nothing is parsed while the keys come; one pass follows the pause.
    QCOMPARE(passes, 0);
    QCOMPARE(parsed->GetPendingEdits(), int(typed.size()));
    QTRY_COMPARE(passes, 1);
    QCOMPARE(parsed->GetPendingEdits(), 0);
    QCOMPARE(QString::fromStdWString(parsed->GetDriver().GetText()),
             QStringLiteral("var a = 1;\n// typed"));
}

void tst_ParserComponent::largeTextIsPaintedInSlices()
{
    QString text = QStringLiteral("<?php\n");
    const int lines = CGRDocument::kSliceLines * 3 + 17;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("return $v%1; // c\n").arg(i);
    CTesselDoc *document = Open(QStringLiteral("large.php"), text);
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<CGRDocument>(Parsed(document));
    QVERIFY(parsed);
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
    CLangSystem *php = LanguageSystem(*parsed, QStringLiteral("PHP"));
    QVERIFY(php);
    const auto keyword = static_cast<std::uint32_t>(php->Kind(L"Keyword")->GetStyle().nFirst);
    const auto comment = static_cast<std::uint32_t>(php->Kind(L"Comment")->GetStyle().nFirst);
    QVERIFY(keyword != comment);
    // The text is lexed whole at once; the first lines are painted, the rest follows.
    QCOMPARE(buffer->GetCharData(0, 1).m_nColor, keyword);
    QVERIFY(parsed->GetUnpaintedLines() > 0);
    QVERIFY(!parsed->GetAreas().empty());

    // Lines inserted above the painting point while it runs: nothing is skipped.
    std::wstring added;
    for (int i = 0; i < 50; ++i)
        added += L"return 1;\n";
    buffer->InsertText(CTextPoint(0, 2), added);
    QTRY_COMPARE(parsed->GetUnpaintedLines(), 0);
    QTRY_VERIFY(!parsed->IsPassDue());
    const int last = buffer->GetLinesCount() - 2;
    for (int line :
         {1, 3, CGRDocument::kSliceLines + 40, 2 * CGRDocument::kSliceLines + 60, last}) {
        QVERIFY2(buffer->GetCharData(0, line).m_nColor == keyword,
                 qPrintable(QString::number(line)));
        const int hash
            = int(QString::fromStdWString(
                      buffer->GetRangeText(CTextPoint(0, line), CTextPoint(0, line + 1), L"\n"))
                      .indexOf(QStringLiteral("// c")));
        if (hash >= 0)
            QCOMPARE(buffer->GetCharData(hash + 3, line).m_nColor, comment);
    }
}

void tst_ParserComponent::onlyRelexedLinesAreRepainted()
{
    const QString text = AssignmentLines(3000);
    auto driver = boost::make_shared<CDocParser>();
    InstallWebLanguages(*driver);
    CCountingColouring colouring;
    CColorizer colorizer(driver, std::make_unique<CCountingTarget>(colouring));
    driver->SetText(text.toStdWString());
    const int whole = colouring.colours;
    QVERIFY(whole > 3000 * 3);

    colouring = CCountingColouring();
    driver->Replace(CTextPoint(4, 1500), CTextPoint(4, 1500), L"9");
    QVERIFY(colouring.colours > 0);
    QVERIFY2(colouring.colours < 20, qPrintable(QString::number(colouring.colours)));
    // A region that closes on the line may start at the end of the one before.
    QVERIFY(colouring.firstLine >= 1499);
    QCOMPARE(colouring.lastLine, 1500);

    // Several edits before one pass: each edit's lines are painted, wherever they moved.
    colouring = CCountingColouring();
    driver->ReplaceText(CTextPoint(0, 2000), CTextPoint(0, 2000), L"// gone\n");
    driver->ReplaceText(CTextPoint(0, 10), CTextPoint(0, 12), std::wstring());
    driver->RunPass(
        SDocChange{CTextPoint(0, 10), CTextPoint(0, 12), std::wstring(), SDocChange::Deletion});
    // The inserted line moved from 2000 to 1998.
    QVERIFY2(colouring.firstLine >= 9 && colouring.firstLine <= 10,
             qPrintable(QString::number(colouring.firstLine)));
    QVERIFY2(colouring.lastLine >= 1998 && colouring.lastLine <= 1999,
             qPrintable(QString::number(colouring.lastLine)));
    // A whole-document pass paints everything again.
    colouring = CCountingColouring();
    driver->Reparse();
    QVERIFY(colouring.colours > whole * 9 / 10);
}

void tst_ParserComponent::relexedLinesBesideAModelHandler_data()
{
    // Edits "column line column line text" of the 3000-line text, made before one pass.
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<bool>("takesPart");
    // The lines the colouriser may paint, and the last one it must.
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<int>("lastLine");

    QTest::newRow("typed letter") << QStringList{"4 1500 4 1500 9"} << true << 1499 << 1500;
    QTest::newRow("typed blank") << QStringList{"4 1500 4 1500 _"} << false << 1499 << 1500;
    QTest::newRow("deletion") << QStringList{"4 1500 5 1500 "} << true << 1499 << 1500;
    QTest::newRow("replacement") << QStringList{"4 1500 6 1500 q"} << true << 1499 << 1500;
    QTest::newRow("line break") << QStringList{"4 1500 4 1500 \n"} << true << 1499 << 1501;
    QTest::newRow("comment opened") << QStringList{"0 2990 0 2990 /*"} << true << 2989 << 3000;
    // The inserted line moves from 2000 to 1998.
    QTest::newRow("two edits, one pass") << QStringList{"0 2000 0 2000 // gone\n", "0 10 0 12 "} << true << 9
                                         << 1998;
}

void tst_ParserComponent::relexedLinesBesideAModelHandler()
{
    QFETCH(QStringList, edits);
    QFETCH(bool, takesPart);
    QFETCH(int, firstLine);
    QFETCH(int, lastLine);
    SModelledDriver modelled(AssignmentLines(3000));
    CDocParser &driver = *modelled.driver;
    CCountingColouring &colouring = modelled.colouring;
    const CModelHandler &model = modelled.model;
    QVERIFY(modelled.whole > 3000 * 3);
    QCOMPARE(Describe(model.regions), FreshOrderedRegions(driver.GetText()));
    const QStringList before = Describe(model.regions);

    colouring = CCountingColouring();
    for (const QString &edit : edits) {
        const QStringList parts = edit.split(QLatin1Char(' '));
        QVERIFY(parts.size() >= 5);
        const QString typed = parts.mid(4).join(QLatin1Char(' '))
                                  .replace(QLatin1String("\\n"), QLatin1String("\n"))
                                  .replace(QLatin1Char('_'), QLatin1Char(' '));
        driver.ReplaceText(CTextPoint(parts[0].toInt(), parts[1].toInt()),
                           CTextPoint(parts[2].toInt(), parts[3].toInt()), typed.toStdWString());
    }
    const int ends = model.ends;
    driver.RunEditsPass();
    QCOMPARE(model.ends, ends + 1);
    QCOMPARE(model.taking, takesPart);
    // The colouriser paints the re-lexed lines only, whether the model takes part or not.
    QVERIFY(colouring.colours > 0);
    QVERIFY2(colouring.colours <= 8 * (lastLine - firstLine + 2), qPrintable(QString::number(colouring.colours)));
    QVERIFY2(colouring.firstLine >= firstLine, qPrintable(QString::number(colouring.firstLine)));
    QVERIFY2(colouring.lastLine >= lastLine && colouring.lastLine <= lastLine + 1,
             qPrintable(QString::number(colouring.lastLine)));
    if (takesPart) {
        // The model rebuilt from the whole document, as a fresh parse has it.
        QCOMPARE(Describe(model.regions), FreshOrderedRegions(driver.GetText()));
    } else {
        // Out of the pass: no region reached it, its model is as it was.
        QCOMPARE(model.received, 0);
        QCOMPARE(Describe(model.regions), before);
    }

    // A whole-document pass paints everything again and hands the model everything.
    colouring = CCountingColouring();
    driver.Reparse();
    QVERIFY(colouring.colours > modelled.whole * 9 / 10);
    QCOMPARE(Describe(model.regions), FreshOrderedRegions(driver.GetText()));
}

void tst_ParserComponent::newColouriserPaintsEverything()
{
    SModelledDriver modelled(AssignmentLines(2000));
    CDocParser &driver = *modelled.driver;
    CCountingColouring &first = modelled.colouring;

    // One registered since the last pass has painted nothing: it gets every region of
    // the edit's pass, the one that painted before only the edited line's.
    first = CCountingColouring();
    CCountingColouring second;
    CColorizer fresh(modelled.driver, std::make_unique<CCountingTarget>(second));
    driver.Replace(CTextPoint(5, 700), CTextPoint(5, 700), L" ");
    QVERIFY2(second.colours > modelled.whole * 9 / 10, qPrintable(QString::number(second.colours)));
    QVERIFY2(first.colours < 20, qPrintable(QString::number(first.colours)));
    QVERIFY(!modelled.model.taking);
    QCOMPARE(modelled.model.received, 0);
    // From then on it is painted like the other.
    second = CCountingColouring();
    first = CCountingColouring();
    driver.Replace(CTextPoint(4, 900), CTextPoint(4, 900), L"1");
    QCOMPARE(second.colours, first.colours);
    QVERIFY2(first.colours < 20, qPrintable(QString::number(first.colours)));
    QCOMPARE(Describe(modelled.model.regions), FreshOrderedRegions(driver.GetText()));
}

void tst_ParserComponent::reloadResets()
{
    CTesselDoc *document = Open(QStringLiteral("reload.php"), QStringLiteral("<?php $a = 1;\n"));
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<CGRDocument>(Parsed(document));
    QVERIFY(parsed);
    int resets = 0;
    int passes = 0;
    boost::signals2::scoped_connection reset
        = parsed->sigReset.connect([&](IGRDocument *) { ++resets; });
    boost::signals2::scoped_connection pass
        = parsed->sigParsed.connect([&](IGRDocument *) { ++passes; });
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
    buffer->InsertText(CTextPoint(0, 1), L"/* typed");
    buffer->SetText(L"<p>html</p>\n<?php // new\n");
    QCOMPARE(resets, 1);
    QCOMPARE(passes, 1);
    QVERIFY(!parsed->IsPassDue());
    QCOMPARE(Describe(parsed->GetDriver().GetRegions()),
             FreshRegions(L"<p>html</p>\n<?php // new\n"));
}

// --- Colours ------------------------------------------------------------------------------

void tst_ParserComponent::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    // needle -> kind name
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("php") << QStringLiteral("c.php")
                         << QStringLiteral("<?php\n// note\nfunction f() { return 'str' . 42; }\n")
                         << QStringLiteral("PHP")
                         << QStringList{QStringLiteral("function=Keyword"),
                                        QStringLiteral("return=Keyword"),
                                        QStringLiteral("'str'=String"),
                                        QStringLiteral("note=Comment"),
                                        QStringLiteral("42=Number")};
    QTest::newRow("js") << QStringLiteral("c.js")
                        << QStringLiteral("/* block */\nvar s = \"text\";\nreturn 7;\n")
                        << QStringLiteral("JS")
                        << QStringList{QStringLiteral("var=Keyword"),
                                       QStringLiteral("return=Keyword"),
                                       QStringLiteral("text=String"),
                                       QStringLiteral("block=Comment"),
                                       QStringLiteral("7=Number")};
    QTest::newRow("css") << QStringLiteral(
        "c.css") << QStringLiteral("/* look */\np { margin: 12px !important; content: 'q'; }\n")
                         << QStringLiteral("CSS")
                         << QStringList{QStringLiteral("important=Keyword"),
                                        QStringLiteral("'q'=String"),
                                        QStringLiteral("look=Comment"),
                                        QStringLiteral("12=Number")};

    // The editor counts a character beyond U+FFFF as two columns: what follows one on its
    // line is painted where it stands.
    const QString emoji = QString::fromUtf8("\U0001F600");
    QTest::newRow("php after characters beyond U+FFFF")
        << QStringLiteral("e.php")
        << QStringLiteral("<?php $e = '%1%1'; function f() { return 'str' . 42; } // note\n").arg(emoji)
        << QStringLiteral("PHP")
        << QStringList{QStringLiteral("function=Keyword"), QStringLiteral("return=Keyword"),
                       QStringLiteral("'str'=String"), QStringLiteral("note=Comment"), QStringLiteral("42=Number")};
    QTest::newRow("js after characters beyond U+FFFF")
        << QStringLiteral("e.js") << QStringLiteral("var e = '%1'; /* block */ var s = \"text\"; return 7;\n").arg(emoji)
        << QStringLiteral("JS")
        << QStringList{QStringLiteral("return=Keyword"), QStringLiteral("text=String"),
                       QStringLiteral("block=Comment"), QStringLiteral("7=Number")};
    QTest::newRow("css after characters beyond U+FFFF")
        << QStringLiteral("e.css")
        << QStringLiteral("/* %1 */ p { margin: 12px !important; content: 'q'; } /* look */\n").arg(emoji)
        << QStringLiteral("CSS")
        << QStringList{QStringLiteral("important=Keyword"), QStringLiteral("'q'=String"),
                       QStringLiteral("look=Comment"), QStringLiteral("12=Number")};
    QTest::newRow("html after characters beyond U+FFFF")
        << QStringLiteral("e.html")
        << QStringLiteral("<p title=\"%1\">%1</p><strong class=\"xy\">text</strong><!-- note -->\n").arg(emoji)
        << QStringLiteral("HTML")
        << QStringList{QStringLiteral("strong=Tag name"), QStringLiteral("class=Attribute name"),
                       QStringLiteral("xy=Attribute value"), QStringLiteral("note=Comment")};
}

void tst_ParserComponent::colours()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    CTesselDoc *document = Open(name, text);
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<CGRDocument>(Parsed(document));
    QVERIFY(parsed);
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();

    CLangSystem *system = LanguageSystem(*parsed, language);
    QVERIFY(system);
    QSet<quint32> seen;
    for (const QString &row : expected) {
        const QString needle = row.section(QLatin1Char('='), 0, 0);
        const std::wstring kindName = row.section(QLatin1Char('='), 1).toStdWString();
        ISynRegion *kind = system->Kind(kindName);
        const SSynStyle style = kind->GetStyle();
        const CTextPoint at = PointOf(text, needle);
        // Every character of the needle carries the kind's colours and font style.
        for (int i = 0; i < needle.size(); ++i) {
            const TE::Editor::SDocCharData data = buffer->GetCharData(at.x + i, at.y);
            QCOMPARE(data.m_nColor, static_cast<std::uint32_t>(style.nFirst));
            QCOMPARE(data.m_nFontStyle & 7, kind->GetFontStyle() & 7);
        }
        seen.insert(static_cast<std::uint32_t>(style.nFirst)
                    ^ (quint32(kind->GetFontStyle()) << 24));
    }
    // The categories are told apart on screen.
    QVERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
}

void tst_ParserComponent::recolourAfterEdit()
{
    const QString text = QStringLiteral("<?php\n$a = 1;\n$b = 2;\n$c = 3;\n");
    CTesselDoc *document = Open(QStringLiteral("recolour.php"), text);
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<CGRDocument>(Parsed(document));
    QVERIFY(parsed);
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
    CLangSystem *php = LanguageSystem(*parsed, QStringLiteral("PHP"));
    QVERIFY(php);
    const auto comment = static_cast<std::uint32_t>(php->Kind(L"Comment")->GetStyle().nFirst);
    QVERIFY(buffer->GetCharData(1, 2).m_nColor != comment);

    // "/*" before $b makes $b and $c a comment once the pause is over.
    buffer->InsertText(CTextPoint(0, 2), L"/*");
    QTRY_VERIFY(!parsed->IsPassDue());
    QCOMPARE(buffer->GetCharData(3, 2).m_nColor, comment);
    QCOMPARE(buffer->GetCharData(1, 3).m_nColor, comment);
    // Lines before the edit keep their colours.
    QVERIFY(buffer->GetCharData(1, 1).m_nColor != comment);

    buffer->RemoveText(CTextPoint(0, 2), CTextPoint(2, 2));
    parsed->Refresh(false);
    QVERIFY(buffer->GetCharData(1, 3).m_nColor != comment);
}

void tst_ParserComponent::savedPreferencesRecolour()
{
    const QString text = QStringLiteral("<?php\n/* c */ return 1;\n");
    CTesselDoc *document = Open(QStringLiteral("prefs.php"), text);
    QVERIFY(document);
    TE::Editor::IEditorBuffer *buffer = document->GetBuffer();
    const CTextPoint comment = PointOf(text, QStringLiteral("c */"));
    const CTextPoint keyword = PointOf(text, QStringLiteral("return"));
    const std::uint32_t keywordBefore = buffer->GetCharData(keyword.x, keyword.y).m_nColor;

    // Saving without a change re-colours nothing.
    m_pPrefs->sigSaved();
    TE::SDK::IPreferenceVariable *variable = m_pPrefs->FindVariable(L"PHP:Comment");
    QVERIFY(variable);
    TE::SDK::SPrefColor color;
    color.nFirst = 0x123456;
    color.nSecond = 0;
    color.nFlags = TE::SDK::SPrefColor::SecondTransparent;
    variable->SetColor(color);
    QVERIFY(buffer->GetCharData(comment.x, comment.y).m_nColor != 0x123456u);
    m_pPrefs->sigSaved();
    QCOMPARE(buffer->GetCharData(comment.x, comment.y).m_nColor, 0x123456u);
    QCOMPARE(buffer->GetCharData(keyword.x, keyword.y).m_nColor, keywordBefore);
    // Documents opened afterwards take the new colour as well.
    CTesselDoc *later = Open(QStringLiteral("later.php"), text);
    QVERIFY(later);
    QCOMPARE(later->GetBuffer()->GetCharData(comment.x, comment.y).m_nColor, 0x123456u);
}

void tst_ParserComponent::languageKeys()
{
    // Table 0 holds the PHP classes under the first key, table 1 the JavaScript symbols
    // under the second.
    const std::wstring php = m_pParser->GetLanguageKey(0);
    const std::wstring js = m_pParser->GetLanguageKey(1);
    QCOMPARE(php, std::wstring(L"PHP"));
    QCOMPARE(js, std::wstring(L"JS"));
    QVERIFY(m_pParser->GetSymbolStore()->GetTable(0));
    QVERIFY(m_pParser->GetSymbolStore()->GetTable(1));
    const char16_t text[] = u"<?php class Keyed extends Base {}";
    m_pParser->GetSymbolIndex().SetFile(L"/keys/a.php", ScanPhpDeclarations(text, sizeof(text) / sizeof(text[0]) - 1));
    ISymbolTable *classes = m_pParser->GetSymbolStore()->GetTable(0);
    const SymbolEntryPtr keyed = classes->GetClass(L"Keyed", php);
    QVERIFY(keyed);
    QCOMPARE(keyed->GetInfo().GetL1(), std::vector<std::wstring>{L"Base"});
    QVERIFY(!classes->GetClass(L"Keyed", js));
    m_pParser->GetSymbolIndex().RemoveFile(L"/keys/a.php");
}

int main(int argc, char **argv)
{
    CParserTestApp app(argc, argv);
    tst_ParserComponent test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_parsercomponent.moc"
