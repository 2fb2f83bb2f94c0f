// Languages written on the lexer library the way a plug-in writes them, on the real
// document parse driver: the same regions as the library's own test driver gives,
// incremental re-lexing that agrees with a fresh parse after any edits, the reader in
// the handlers' pass, language parts, and recovery from a token no state takes.

#include "IniLanguage.h"
#include "LexDriver.h"
#include "ToyLanguage.h"

#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"
#include "ParserTestText.h"

#include <QtTest>

#include <random>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;
using namespace ParserTest;

namespace {

// The text of the region of that kind covering the position, empty when none.
QString KindAt(const CParseDriver &driver, const CTextPoint &at)
{
    for (const SRegion &region : driver.GetRegions()) {
        if (region.m_pKind && !(at < region.m_ptStart) && at < region.m_ptEnd)
            return QString::fromStdWString(region.m_pKind->GetFullName());
    }
    return QString();
}

IniTest::SIniRegions &IniRegions()
{
    static IniTest::SIniRegions regions;
    return regions;
}

TestKit::SToyRegions &ToyRegions()
{
    static TestKit::SToyRegions regions;
    return regions;
}

QStringList FreshIni(const QString &text)
{
    CParseDriver fresh;
    fresh.SetStatesSystem(new IniTest::CIniStatesSystem(IniRegions()));
    fresh.SetText(text.toStdWString());
    return RegionList(fresh);
}

// A handler that keeps the reader of the pass and reads every region's text with it.
class CReadingHandler : public IStateRegionHandler
{
public:
    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &reader) override
    {
        m_pReader = reader;
        texts.clear();
        ++passes;
        return true;
    }
    void End() override {}
    void Complete() override {}
    int OnRegion(const SRegion &region) override
    {
        if (!m_pReader)
            return 0;
        const QString kind = region.m_pKind ? QString::fromStdWString(region.m_pKind->GetName()) : QString();
        texts << kind + QLatin1Char('=') + QString::fromStdWString(m_pReader->GetText(region.m_ptStart, region.m_ptEnd));
        return 0;
    }
    std::wstring GetName() override { return L"CReadingHandler"; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }

    QStringList texts;
    int passes = 0;

private:
    boost::shared_ptr<IReader> m_pReader;
};

// A template language of "@name ... ;" tags that a host PHP embeds, written on the
// library; its tag state has no rule for most delimiters, so "!" in a tag is a token
// no state takes.
struct STagRegions
{
    STagRegions()
        : tag(L"At:Tag", SSynStyle())
    {}
    CSynRegion tag;
};

class CAtStatesSystem : public CStatesSystemBase
{
public:
    class CTagState : public CState
    {
    public:
        using CState::CState;
        void Init() override
        {
            auto *system = static_cast<CAtStatesSystem *>(m_pStatesSystem);
            CRegionMaker *maker = system->GetRegionMaker();
            m_aRules.push_back((new COneRegionOutRule(new CTokenComparer(Delimiter, L";"), this, maker))
                                   ->AddRegionId(&system->regions.tag));
            m_aRules.push_back(new CSimpleRule(new CTokenComparer(Identifier, L""), this, maker));
            m_aRules.push_back(new CSimpleRule(new CTokenComparer(Delimiter, L"@"), this, maker));
            m_aEnterComparers.push_back(new CTokenComparer(Delimiter, L"@"));
        }
        void OnActivate() override { m_pStatesSystem->GetTokenSource()->GetTokenizer()->AddRecognizer(new CIdentToken); }
    };

    explicit CAtStatesSystem(STagRegions &tagRegions)
        : regions(tagRegions)
    {
        m_aStates.push_back(tag = new CTagState(this));
        m_pStartState = tag;
    }
    // Tags open in PHP code only, and go back to the state they were opened in.
    CState *GetEmbeddedState(CState *hostState, int flag) override
    {
        const auto *lang = hostState ? dynamic_cast<CLangSystem *>(hostState->GetStatesSystem()) : nullptr;
        if (flag != 0 || !lang || lang->GetLanguage() != L"PHP")
            return nullptr;
        tag->m_pParent = hostState;
        return tag;
    }

    STagRegions &regions;
    CState *tag = nullptr;
};

STagRegions &TagRegions()
{
    static STagRegions regions;
    return regions;
}

} // namespace

class TestPluginLanguages : public QObject
{
    Q_OBJECT

private slots:
    void sameAsLibraryDriver_data();
    void sameAsLibraryDriver();
    void stringAcrossLinesKeepsItsQuote();
    void randomEditsMatchFreshParse_data();
    void randomEditsMatchFreshParse();
    void savedLineStateRestartsInside();
    void handlersReadThroughTheReader();
    void languagePartsOfAPluginHost();
    void statesErrorResumesInEmbeddingLanguage();
    void builtInRows_data();
    void builtInRows();
    void hostileInput_data();
    void hostileInput();
};

void TestPluginLanguages::sameAsLibraryDriver_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");

    QTest::newRow("toy block comment") << "toy" << "a /* c */ b";
    QTest::newRow("toy comment over lines") << "toy" << "if x /* one\n two ** three */ return 4\n";
    QTest::newRow("toy operator and line comment") << "toy" << "x = 1 / 2 # note\ny // z\n";
    QTest::newRow("toy strings") << "toy" << "'a\\'b' \"c\nd\" 'unclosed\n";
    QTest::newRow("toy marks of other languages") << "toy" << "a <!-- b --> c <? d ?> </e <<<F\n";
    QTest::newRow("toy comment closed by the last token") << "toy" << "x /* y */";
    QTest::newRow("toy with template tags") << "toy+tpl" << "a {for 'x }' end} / b\nif {c\nd} 1 /* e */\n";
    QTest::newRow("ini") << "ini"
                         << "; head\n[main]\nname = 'a \\' b' # not a comment\nn = 42\n"
                            "multi = \"one\\\ntwo ' three\"\nbroken = [x\n# tail";
    QTest::newRow("ini with every delimiter") << "ini" << "k = <!-- /* // */ --> ?> <?= <<< </\n[/*]\n";
}

// The library's languages see single-character delimiters and identifier tokens on
// the real driver as on the library's own: the same regions.
void TestPluginLanguages::sameAsLibraryDriver()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    auto makeSystem = [&language]() -> CStatesSystemBase * {
        if (language.startsWith(QLatin1String("toy")))
            return new TestKit::CToyStatesSystem(ToyRegions());
        return new IniTest::CIniStatesSystem(IniRegions());
    };
    const bool tags = language.endsWith(QLatin1String("+tpl"));
    TestKit::CLexDriver library;
    library.SetStatesSystem(makeSystem());
    if (tags) {
        library.SetStatesSystem(new TestKit::CTplStatesSystem(ToyRegions()));
        library.embedFlag = TestKit::ToyEmbedFlag;
    }
    library.Parse(text.toStdWString());
    QCOMPARE(library.statesErrors, 0);

    CParseDriver driver;
    driver.SetStatesSystem(makeSystem());
    if (tags)
        driver.SetStatesSystem(new TestKit::CTplStatesSystem(ToyRegions()));
    driver.SetText(text.toStdWString());
    QCOMPARE(driver.GetStatesErrors(), 0);
    QCOMPARE(RegionList(driver), RegionList(library.regions));
}

// A string opened by one quote and going on over lines closes only at that quote,
// also after an edit inside it re-lexes from its middle.
void TestPluginLanguages::stringAcrossLinesKeepsItsQuote()
{
    const QString text = QStringLiteral("a = 'one\\\ntwo \" three'\nb = \"four\"\n");
    CParseDriver driver;
    driver.SetStatesSystem(new IniTest::CIniStatesSystem(IniRegions()));
    driver.SetText(text.toStdWString());
    QCOMPARE(KindAt(driver, PointOf(text, "three")), QStringLiteral("INI:String"));
    QCOMPARE(KindAt(driver, PointOf(text, "four")), QStringLiteral("INI:String"));

    const CTextPoint at = PointOf(text, "two");
    driver.Replace(at, CTextPoint(at.x + 3, at.y), L"TWO");
    QString edited = text;
    edited.replace(QStringLiteral("two"), QStringLiteral("TWO"));
    QCOMPARE(QString::fromStdWString(driver.GetText()), edited);
    QCOMPARE(KindAt(driver, PointOf(edited, "three")), QStringLiteral("INI:String"));
    QCOMPARE(RegionList(driver), FreshIni(edited));

    // The other quote opens it: the next line starts as before (in the string, with
    // the same region open), but its quote no longer closes the string.
    const CTextPoint quote = PointOf(edited, "'one");
    driver.Replace(quote, CTextPoint(quote.x + 1, quote.y), L"\"");
    edited.replace(QStringLiteral("'one"), QStringLiteral("\"one"));
    QCOMPARE(QString::fromStdWString(driver.GetText()), edited);
    QCOMPARE(RegionList(driver), FreshIni(edited));
    QCOMPARE(KindAt(driver, PointOf(edited, "b =")), QStringLiteral("INI:String"));
}

void TestPluginLanguages::randomEditsMatchFreshParse_data()
{
    QTest::addColumn<bool>("saveLines");
    QTest::newRow("restarts at rest") << false;
    QTest::newRow("saves its line state") << true;
}

void TestPluginLanguages::randomEditsMatchFreshParse()
{
    QFETCH(bool, saveLines);
    std::mt19937 random(20261218);
    const QString pieces[] = {"'", "\"", "\\", "\n", "[", "]", "=", ";", "#", "x", " ", "7", "key = ",
                              "'a\nb'", "\"\\\n\"", "[s]\n"};
    QString model;
    for (int i = 0; i < 30; ++i)
        model += QStringLiteral("[s%1]\nk%1 = 'v\\\nw' ; c\nn%1 = \"x %1\"\n# note\n").arg(i);
    CParseDriver driver;
    driver.SetStatesSystem(new IniTest::CIniStatesSystem(IniRegions(), saveLines));
    driver.SetText(model.toStdWString());
    int relexedLess = 0;
    for (int step = 0; step < 400; ++step) {
        const QString edit = RandomEdit(random, pieces, model, driver);
        QCOMPARE(QString::fromStdWString(driver.GetText()), model);
        if (driver.GetRelexedLines() < driver.GetLinesCount() / 2)
            ++relexedLess;
        if (RegionList(driver) != FreshIni(model))
            QFAIL(qPrintable(QStringLiteral("step %1: %2").arg(step).arg(edit)));
    }
    // Still incremental: most edits re-lex a part of the text.
    QVERIFY2(relexedLess > 200, qPrintable(QString::number(relexedLess)));
}

// A language that saves what it keeps between lines is restarted inside its string;
// one that does not, where the string began.
void TestPluginLanguages::savedLineStateRestartsInside()
{
    QString text = QStringLiteral("a = 1\nb = 'open\n");
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("line %1 \" still\n").arg(i);
    text += QStringLiteral("end'\nc = \"x\"\n");
    const CTextPoint at = PointOf(text, "line 20");
    for (const bool saveLines : {false, true}) {
        QString edited = text;
        CParseDriver driver;
        driver.SetStatesSystem(new IniTest::CIniStatesSystem(IniRegions(), saveLines));
        driver.SetText(text.toStdWString());
        driver.Replace(at, at, L"x");
        edited.insert(Offset(text, at), QLatin1Char('x'));
        QCOMPARE(RegionList(driver), FreshIni(edited));
        if (saveLines)
            QVERIFY2(driver.GetRelexedLines() <= 2, qPrintable(QString::number(driver.GetRelexedLines())));
        else
            QVERIFY2(driver.GetRelexedLines() >= 20, qPrintable(QString::number(driver.GetRelexedLines())));
        // The string's own quote closes it there: the lines after it are keys now.
        driver.Replace(at, at, L"'");
        edited.insert(Offset(edited, at), QLatin1Char('\''));
        QCOMPARE(RegionList(driver), FreshIni(edited));
        QCOMPARE(KindAt(driver, PointOf(edited, "still", 25)), QStringLiteral("INI:Key"));
    }
}

void TestPluginLanguages::handlersReadThroughTheReader()
{
    const std::wstring text = L"[main]\nname = value\n";
    CParseDriver driver;
    driver.SetStatesSystem(new IniTest::CIniStatesSystem(IniRegions()));
    CReadingHandler handler;
    driver.AddRegionHandler(&handler);
    driver.SetText(text);
    QVERIFY(handler.texts.contains(QStringLiteral("Section=[main]")));
    QVERIFY(handler.texts.contains(QStringLiteral("Key=name")));
    driver.Replace(CTextPoint(0, 1), CTextPoint(4, 1), L"title");
    QVERIFY(handler.texts.contains(QStringLiteral("Key=title")));

    // A reader kept from a pass outlives the driver with the text it had.
    boost::shared_ptr<IReader> kept;
    {
        CParseDriver gone;
        gone.SetStatesSystem(new IniTest::CIniStatesSystem(IniRegions()));
        gone.SetText(text);
        kept = gone.GetReader();
    }
    QCOMPARE(kept->GetWholeText(), text);

    // A parsed document hands its own reader.
    CGRDocument document(nullptr, L"/tmp/x.ini");
    document.GetDriver().SetStatesSystem(new IniTest::CIniStatesSystem(IniRegions()));
    CReadingHandler documentHandler;
    document.GetDriver().AddRegionHandler(&documentHandler);
    document.SetSourceText(text);
    document.Parse(1);
    QVERIFY(document.GetDriver().GetReader() == document.GetReader());
    QVERIFY(documentHandler.texts.contains(QStringLiteral("Value=value")));
    document.GetDriver().RemoveRegionHandler(&documentHandler);
}

void TestPluginLanguages::languagePartsOfAPluginHost()
{
    const std::wstring text = L"[main]\nname = 'v'\n";
    CGRDocument document(nullptr, L"/tmp/x.ini");
    document.GetDriver().SetStatesSystem(new IniTest::CIniStatesSystem(IniRegions()));
    document.SetSourceText(text);
    document.Parse(1);
    const std::vector<SemanticParserPtr> parts = document.GetLanguageParts();
    QCOMPARE(int(parts.size()), 1);
    QCOMPARE(parts.front()->GetLanguage(), std::wstring(L"INI"));
    QCOMPARE(document.GetSemanticParser(L"INI"), parts.front());
    IGRLanguagePart *at = document.GetLanguageAt(CTextPoint(8, 1));
    QVERIFY(at);
    QCOMPARE(at->GetName(), std::wstring(L"INI"));
    // Past the text: the host's language.
    QVERIFY(document.GetLanguageAt(CTextPoint(50, 9)));
    QCOMPARE(document.GetLanguagePart(L"INI")->GetName(), std::wstring(L"INI"));
    QCOMPARE(dynamic_cast<ISemanticParserBase *>(document.GetLanguagePart(L"INI")), parts.front().get());
    QVERIFY(!document.GetLanguagePart(L"PHP"));
}

// A token that no rule of a template state takes: the regions closed before stay, the
// rest of the line is dropped, lexing goes on at the next line in the PHP code that
// opened the tag, and the error counts once.
void TestPluginLanguages::statesErrorResumesInEmbeddingLanguage()
{
    const QString text = QStringLiteral("<p>a</p>\n<?php\n$a = 1; @name;\n$b = @bad ! x;\n$c = 'str';\n?>\n<p>t</p>\n");
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetStatesSystem(new CAtStatesSystem(TagRegions()));
    driver.SetText(text.toStdWString());
    QCOMPARE(driver.GetStatesErrors(), 1);
    QCOMPARE(KindAt(driver, PointOf(text, "@name")), QStringLiteral("At:Tag"));
    QCOMPARE(driver.GetLanguageAt(PointOf(text, "$b")), std::wstring(L"PHP"));
    QCOMPARE(KindAt(driver, PointOf(text, "'str'", 1, 1)), QStringLiteral("PHP:String"));
    QCOMPARE(driver.GetLanguageAt(PointOf(text, "$c")), std::wstring(L"PHP"));
    QCOMPARE(driver.GetLanguageAt(PointOf(text, "<p>t", 1, 3)), std::wstring(L"HTML"));
    const QString fault = RegionFault(driver);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // An edit after the error re-lexes to the same regions as a fresh parse.
    const CTextPoint at = PointOf(text, "'str'", 1, 1);
    driver.Replace(at, at, L"x");
    QString edited = text;
    edited.insert(text.indexOf(QLatin1String("'str'")) + 1, QLatin1Char('x'));
    CParseDriver fresh;
    InstallWebLanguages(fresh);
    fresh.SetStatesSystem(new CAtStatesSystem(TagRegions()));
    fresh.SetText(edited.toStdWString());
    QCOMPARE(RegionList(driver), RegionList(fresh));
    QCOMPARE(fresh.GetStatesErrors(), 1);
}

void TestPluginLanguages::builtInRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");

    const QString heredoc = QStringLiteral("<?php\n$h = <<<EOT\nbody \\\nEOT;\n$x = 1;\n");
    QTest::newRow("heredoc line ending in a backslash: body") << heredoc << "body" << "PHP" << "PHP:Heredoc";
    QTest::newRow("heredoc line ending in a backslash: after") << heredoc << "x = 1" << "PHP" << "";
    const QString script = QStringLiteral("<SCRIPT>var a = 1;</SCRIPT>\n<p>text</p>\n");
    QTest::newRow("upper-case script end: inside") << script << "var" << "JS" << "";
    QTest::newRow("upper-case script end: after") << script << "text" << "HTML" << "";
    const QString style = QStringLiteral("<style>a { color: red }</Style >\n<p>text</p>\n");
    QTest::newRow("mixed-case style end with a blank: inside") << style << "color" << "CSS" << "";
    QTest::newRow("mixed-case style end with a blank: after") << style << "text" << "HTML" << "";
}

void TestPluginLanguages::builtInRows()
{
    QFETCH(QString, text);
    QFETCH(QString, probe);
    QFETCH(QString, language);
    QFETCH(QString, kind);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    QCOMPARE(driver.GetStatesErrors(), 0);
    const CTextPoint at = PointOf(text, probe);
    QCOMPARE(QString::fromStdWString(driver.GetLanguageAt(at)), language);
    if (!kind.isEmpty())
        QCOMPARE(KindAt(driver, at), kind);
    else
        QVERIFY2(!KindAt(driver, at).endsWith(QLatin1String(":String")), qPrintable(KindAt(driver, at)));
}

namespace {

// The language set a test names: "ini", "toy" (with its template language), or the
// web languages with the "@" tags that raise states errors.
void Install(CParseDriver &driver, const QString &languages)
{
    if (languages == QLatin1String("ini")) {
        driver.SetStatesSystem(new IniTest::CIniStatesSystem(IniRegions()));
    } else if (languages == QLatin1String("toy")) {
        driver.SetStatesSystem(new TestKit::CToyStatesSystem(ToyRegions()));
        driver.SetStatesSystem(new TestKit::CTplStatesSystem(ToyRegions()));
    } else {
        InstallWebLanguages(driver);
        driver.SetStatesSystem(new CAtStatesSystem(TagRegions()));
    }
}

} // namespace

void TestPluginLanguages::hostileInput_data()
{
    QTest::addColumn<QString>("languages");
    QTest::addColumn<QString>("text");
    std::mt19937 random(19);
    QString binary;
    for (int i = 0; i < 20000; ++i)
        binary += QChar(ushort(random() % 256));
    QString wide;
    for (int i = 0; i < 5000; ++i)
        wide += QChar(ushort(random() % 0xFFFF + 1));
    QString marks;
    const char *const pieces[] = {"'", "\"", "\\", "\n", "[", "]", "=", ";", "{", "}", "@", "!", "/*", "*/",
                                  "#", "<?php ", "?>", "x", " "};
    for (int i = 0; i < 6000; ++i)
        marks += QString::fromLatin1(pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))]);
    const QString surrogates = QStringLiteral("k = '") + QChar(0xD800) + QStringLiteral("'\n[")
                               + QChar(0xDC00) + QStringLiteral("]\n");
    for (const char *languages : {"ini", "toy", "tags"}) {
        const QString name = QString::fromLatin1(languages);
        const QString php = QLatin1String(languages) == QLatin1String("tags") ? QStringLiteral("<?php ") : QString();
        QTest::newRow(qPrintable(name + QStringLiteral(": binary bytes"))) << languages << php + binary;
        QTest::newRow(qPrintable(name + QStringLiteral(": any utf-16 units"))) << languages << php + wide;
        QTest::newRow(qPrintable(name + QStringLiteral(": marks and quotes"))) << languages << php + marks;
        QTest::newRow(qPrintable(name + QStringLiteral(": lone surrogates"))) << languages << php + surrogates;
        QTest::newRow(qPrintable(name + QStringLiteral(": long quote line"))) << languages << php + QStringLiteral("k = ") + QString(20000, QLatin1Char('\''));
        QTest::newRow(qPrintable(name + QStringLiteral(": long escape line"))) << languages << php + QStringLiteral("k = '") + QString(20000, QLatin1Char('\\'));
        QTest::newRow(qPrintable(name + QStringLiteral(": nesting"))) << languages << php + QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char('{'))
                                                        + QString(5000, QLatin1Char('@'));
        QTest::newRow(qPrintable(name + QStringLiteral(": only line ends"))) << languages << QString(2000, QLatin1Char('\n'));
    }
}

// No crash, no hang, sound regions, and edits re-lex to what a fresh parse gives.
void TestPluginLanguages::hostileInput()
{
    QFETCH(QString, languages);
    QFETCH(QString, text);
    CParseDriver driver;
    Install(driver, languages);
    driver.SetText(text.toStdWString());
    QCOMPARE(QString::fromStdWString(driver.GetText()), QString::fromStdWString(text.toStdWString()));
    const QString fault = EditsKeepRegionsSound(driver, L"k = '", L"\n\"]\n", L"'\n");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    CParseDriver fresh;
    Install(fresh, languages);
    fresh.SetText(driver.GetText());
    QCOMPARE(RegionList(driver), RegionList(fresh));
}

QTEST_GUILESS_MAIN(TestPluginLanguages)
#include "tst_pluginlanguages.moc"
