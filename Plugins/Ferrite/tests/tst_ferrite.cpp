// The Ferrite plug-in in-process through the plug-in test kit, on the real parser and
// preferences: which names are Go files, the colour variables and their bindings,
// the parsers it makes for other documents, a Go document's components and language,
// and a start without the parser component.

#include "App/tests/kit/LanguagePluginChecks.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/App/ResourceManager.h"
#include "App/Document/TesselDoc.h"
#include "Components/FerriteFileType.h"
#include "Components/FerriteRegions.h"
#include "Components/Parser/FerriteStates.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IPreferences.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Parser/GRDocument.h"
#include "PluginLib/Language/LanguageComponent.h"
#include "PluginLib/Language/LanguageRegions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/make_shared.hpp>
#include <QtTest>

#include "DamagedGo.h"

#include <list>
#include <random>
#include <set>

using namespace TE;
using SyntaxParser::GRDocumentPtr;
using SyntaxParser::GRDocumentStorage;

namespace {

// A language component on the same base as Ferrite's, to start without the parser.
class CBareLanguage final : public PluginLib::CLanguageComponent
{
public:
    CBareLanguage()
        : CLanguageComponent(Traits(), m_regions)
    {
        // The table is added in the body because m_regions, a member, is constructed after the
        // base.
        m_regions.AddTable({{L"Bare:Bare Base", 0}});
    }

protected:
    SyntaxParser::GRFactoryPtr MakeFactory(SDK::IApplication *, SyntaxParser::IParserMaker *) override
    {
        // Neither Make function should be reached: the test expects InitComponent to throw first,
        // so the null results are not used.
        ++made;
        return SyntaxParser::GRFactoryPtr();
    }
    SDK::IFileType *MakeFileType() override
    {
        ++made;
        return nullptr;
    }

public:
    // Counts calls of both Make functions; zero shows that initialisation stopped before either.
    int made = 0;

private:
    static PluginLib::SLanguageTraits Traits()
    {
        PluginLib::SLanguageTraits traits;
        traits.pluginName = L"Bare";
        traits.colorGroup = L"Bare";
        traits.colorPreset = L"Plugins/BareData/cp_bare.xml";
        return traits;
    }
    PluginLib::CRegionSet m_regions;
};

} // namespace

// One kit, with its preferences and application, serves all the test functions, so a test that
// changes a colour, a file or a component has to put it back. Qt Test runs the private slots in
// the order they are declared and calls a "_data" function before its test to fill the rows.
class tst_Ferrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fileTypes_data();
    void fileTypes();
    void registeredFileType();
    void colourVariables();
    void baseRegionsShareTheirVariables();
    void embeddedParsers();
    void goDocument();
    void editsMatchFreshParse();
    void renameRetypes();
    void damagedInput_data();
    void damagedInput();
    void keywordFile_data();
    void keywordFile();
    void withoutParserComponent();
    void iconRegistered();

private:
    // The cast gives null when the plug-in is not loaded or is of another type. initTestCase
    // checks this once, and the tests then use the result unchecked.
    PluginLib::CLanguageComponent *Plugin() const
    {
        return dynamic_cast<PluginLib::CLanguageComponent *>(m_pKit->Plugins()->GetPlugin(L"Ferrite"));
    }
    SDK::IASManager *Prefs() const { return m_pKit->App()->GetASManager(); }

    std::unique_ptr<CPluginTestKit> m_pKit;
    CResourceManager m_resources;
};

void tst_Ferrite::initTestCase()
{
    // The resource manager must be in place before the kit starts the plug-in, which registers its
    // icon there; iconRegistered looks for it later.
    static_cast<CPluginKitApp *>(qApp)->m_pResources = &m_resources;
    LanguageChecks::StartKit(m_pKit, QStringLiteral("Ferrite"));
    // A failed check inside a helper returns just from the helper, so the caller has to ask for
    // the failure itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Plugin());
}

void tst_Ferrite::cleanupTestCase()
{
    // Resets the kit while m_resources still exists. Left to the destructor, m_resources would go
    // first, because members are destroyed in reverse order of declaration.
    m_pKit.reset();
}

void tst_Ferrite::fileTypes_data()
{
    LanguageChecks::FileTypeRows(QStringLiteral("go"), QStringLiteral("rb"));
}

void tst_Ferrite::fileTypes()
{
    QFETCH(QString, name);
    QFETCH(bool, yes);
    Ferrite::CFerriteFileType type(L"ferrite");
    LanguageChecks::FileTypeClaims(*m_pKit, L"Ferrite", type, name, yes);
}

void tst_Ferrite::registeredFileType()
{
    LanguageChecks::RegisteredFileType(*m_pKit, L"Ferrite File (*.go)", L"go", QStringLiteral("Ferrita"),
                                       QStringLiteral("ferrite"), L"x.go");
}

void tst_Ferrite::colourVariables()
{
    SDK::IPreferenceVariable *keyword = Prefs()->FindVariable(L"Ferrite:Ferrite Keyword");
    QVERIFY(keyword);
    QCOMPARE(keyword->GetColor(0, 1).nFirst, 0x0000FF);
    SDK::IPreferenceVariable *font = Prefs()->FindVariable(L"Ferrite:Ferrite Keyword_fnt");
    QVERIFY(font);
    QCOMPARE(font->GetInt(0, 1), 0);
    // One binding per table row, fourteen in all, although rows with the same name share one
    // variable.
    QCOMPARE(Plugin()->GetColorBindings().size(), size_t(14));
    QCOMPARE(Plugin()->GetFontBindings().size(), size_t(14));

    // The bindings follow the table: a region and its variable of the same name.
    QStringList names;
    for (const auto &binding : Plugin()->GetColorBindings())
        names << QString::fromStdWString(binding.first->GetFullName());
    // Rows 0, 1 and 10 to 13 are checked by name; row 1 has to be the keyword because its region
    // is taken by index below.
    QCOMPARE(names.mid(0, 2), (QStringList{"Ferrite:Ferrite Base", "Ferrite:Ferrite Keyword"}));
    QCOMPARE(names.mid(10), (QStringList{"Ferrite:Ferrite Comment", "Ferrite:Ferrite Number",
                                         "Ferrite:Ferrite Function", "Ferrite:Ferrite Variable"}));

    // A saved keyword colour reaches the keyword region at once; its style stays.
    SyntaxParser::ISynRegion *region = Plugin()->GetColorBindings()[1].first;
    const int style = region->GetStyle().nFlags;
    SDK::SPrefColor colors = keyword->GetColor();
    colors.nFirst = 0x123456;
    // Flipping the lowest bit makes the saved flags differ from the region's, so the check below
    // shows that the region takes the colour from this variable but not the flags. The font style
    // comes from the "_fnt" variable.
    colors.nFlags = style ^ 1;
    keyword->SetColor(colors);
    font->SetInt(1);
    Prefs()->SaveAll();
    QCOMPARE(region->GetStyle().nFirst, 0x123456);
    QCOMPARE(region->GetStyle().nFlags, style);
    QCOMPARE(region->GetFontStyle(), 1);
    // Puts back the colour, flags and font for the tests that follow; goDocument expects the
    // keyword at 0x0000FF.
    colors.nFirst = 0x0000FF;
    colors.nFlags = style;
    keyword->SetColor(colors);
    font->SetInt(0);
    Prefs()->SaveAll();
    QCOMPARE(region->GetStyle().nFirst, 0x0000FF);
}

void tst_Ferrite::baseRegionsShareTheirVariables()
{
    // Six table rows carry this name: 0, 2, 3 and 7 to 9.
    LanguageChecks::BaseRegionsShareTheirVariables(*Plugin(), *Prefs(), L"Ferrite:Ferrite Base", 6);
}

void tst_Ferrite::embeddedParsers()
{
    LanguageChecks::EmbeddedParsers(*m_pKit, L"Ferrite", QString(), L"func main() {}",
                                    {L"ferrite", L"FERRITE", L"Go", L""});
    if (QTest::currentTestFailed())
        return;
    SyntaxParser::GRFactoryPtr factory = m_pKit->Parser()->GetDocManager()->FindFactory(L"Ferrite");
    // Asked to build a document only if it is a Go file, it leaves any other untouched.
    CTesselDoc *text = m_pKit->Open(QStringLiteral("page.html"), QStringLiteral("<p>func x</p>"));
    QVERIFY(text);
    GRDocumentPtr other = m_pKit->Parsed(text);
    QVERIFY(other);
    // The name and counts are taken before the call, so that a factory that refuses but has
    // already added a parser or colouriser is caught.
    const std::wstring factoryName = other->GetFactoryName();
    const size_t parsers = other->GetComponents(L"IParser").size();
    const size_t colourisers = other->GetComponents(L"CColorizer").size();
    QVERIFY(!factory->CreateDocument(other, text, 0));
    QCOMPARE(other->GetFactoryName(), factoryName);
    QCOMPARE(other->GetComponents(L"IParser").size(), parsers);
    QCOMPARE(other->GetComponents(L"CColorizer").size(), colourisers);
    m_pKit->Close(text);
}

void tst_Ferrite::goDocument()
{
    const QString text = QStringLiteral("package main\n\nfunc main() {\n\tfmt.Println(\"hi\") // greet\n}\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("main.go"), text);
    QVERIFY(document);
    LanguageChecks::DocumentComponents(*m_pKit, document, QStringLiteral("Ferrite"), PointOf(text, "Println"));
    if (QTest::currentTestFailed())
        return;

    // Painted with the regions' colours.
    Editor::IEditorBuffer *buffer = document->GetBuffer();
    const CTextPoint func = PointOf(text, "func");
    // The expected colours are the table's defaults: keyword for func, comment for greet, and
    // function for Println, because a "(" follows it.
    QCOMPARE(buffer->GetCharData(func.x, func.y).m_nColor, std::uint32_t(0x0000FF));
    const CTextPoint greet = PointOf(text, "greet");
    QCOMPARE(buffer->GetCharData(greet.x, greet.y).m_nColor, std::uint32_t(0x808080));
    const CTextPoint println = PointOf(text, "Println");
    QCOMPARE(buffer->GetCharData(println.x, println.y).m_nColor, std::uint32_t(0x800000));

    // A saved keyword colour repaints the open document.
    SDK::IPreferenceVariable *keyword = Prefs()->FindVariable(L"Ferrite:Ferrite Keyword");
    SDK::SPrefColor colors = keyword->GetColor();
    colors.nFirst = 0x008080;
    keyword->SetColor(colors);
    Prefs()->SaveAll();
    // The repaint may come after SaveAll returns, so the check retries while events are processed.
    QTRY_COMPARE(buffer->GetCharData(func.x, func.y).m_nColor, std::uint32_t(0x008080));
    colors.nFirst = 0x0000FF;
    keyword->SetColor(colors);
    Prefs()->SaveAll();
    QTRY_COMPARE(buffer->GetCharData(func.x, func.y).m_nColor, std::uint32_t(0x0000FF));

    // Typing follows: "func" in a comment turns grey after the pass.
    m_pKit->Type(document, func, QStringLiteral("// "));
    m_pKit->RunPendingPass(document);
    // The three typed characters moved "func" three columns to the right.
    QCOMPARE(buffer->GetCharData(func.x + 3, func.y).m_nColor, std::uint32_t(0x808080));
    m_pKit->Close(document);
}

namespace {

// Turns regions into text, "line:column-line:column name", with "-" for a region without a kind.
// The texts can be compared across two parses that use different region sets, where the region
// pointers differ but the names agree.
QStringList Describe(const std::vector<SyntaxParser::SRegion> &regions)
{
    QStringList out;
    for (const SyntaxParser::SRegion &region : regions) {
        out << QStringLiteral("%1:%2-%3:%4 %5")
                   .arg(region.m_ptStart.y)
                   .arg(region.m_ptStart.x)
                   .arg(region.m_ptEnd.y)
                   .arg(region.m_ptEnd.x)
                   .arg(region.m_pKind ? QString::fromStdWString(region.m_pKind->GetFullName()) : QStringLiteral("-"));
    }
    return out;
}

} // namespace

// Edits at random places, each lexed from a line start near it, give the regions of a
// fresh parse of the text.
void tst_Ferrite::editsMatchFreshParse()
{
    QString text;
    // Each round adds four lines, 160 in all, with strings, both kinds of comment, calls and a
    // division, so the random edits can meet every state of the lexer.
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("func f%1(a int) string { // c%1\n\treturn \"s%1\" + 'q' /* b\n * %1 */ + g(a / 2)\n}\n")
                    .arg(i);
    CTesselDoc *document = m_pKit->Open(QStringLiteral("edits.go"), text);
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<SyntaxParser::CGRDocument>(m_pKit->Parsed(document));
    QVERIFY(parsed);
    Ferrite::CFerriteRegionSet regions;
    // Parses the whole text from the start with a new driver and states system, so nothing carries
    // over from the edited document; its result is the reference for the incremental one.
    auto fresh = [&](const std::wstring &now) {
        SyntaxParser::CParseDriver driver;
        driver.SetStatesSystem(new Ferrite::CFerriteStatesSystem(regions, m_pKit->App()));
        driver.SetText(now);
        return Describe(driver.GetRegions());
    };
    QCOMPARE(Describe(parsed->GetDriver().GetRegions()), fresh(text.toStdWString()));

    // Inside a long string and a long comment the lexing restarts near the edit: the
    // string's quote is kept at every line start.
    QString strings = QStringLiteral("s := 'open\n");
    // The double quotes must not close a string opened with a single one, so a restart on a line
    // in the middle needs to know which quote is open.
    for (int i = 0; i < 50; ++i)
        strings += QStringLiteral("still %1 \" in\n").arg(i);
    strings += QStringLiteral("end' /*\n");
    for (int i = 0; i < 50; ++i)
        strings += QStringLiteral("comment %1 ' \"\n").arg(i);
    strings += QStringLiteral("*/ x\n");
    CTesselDoc *inside = m_pKit->Open(QStringLiteral("inside.go"), strings);
    QVERIFY(inside);
    auto insideParsed = boost::dynamic_pointer_cast<SyntaxParser::CGRDocument>(m_pKit->Parsed(inside));
    for (const QString &marker : {QStringLiteral("still 25"), QStringLiteral("comment 25")}) {
        // Equal start and end points make this a pure insertion. The points come from the original
        // text and still hold for the second marker: the first "y" stays on its own line and adds
        // no line.
        m_pKit->Replace(inside, PointOf(strings, marker), PointOf(strings, marker), QStringLiteral("y"));
        m_pKit->RunPendingPass(inside);
        // The text has over a hundred lines; at most five relexed shows that neither the whole
        // string nor the whole comment is read again.
        QVERIFY2(insideParsed->GetDriver().GetRelexedLines() <= 5,
                 qPrintable(QString::number(insideParsed->GetDriver().GetRelexedLines())));
        QCOMPARE(Describe(insideParsed->GetDriver().GetRegions()), fresh(inside->GetBuffer()->GetWholeText(L"\n")));
    }
    m_pKit->Close(inside);

    // Quotes, backslashes, comment marks and their halves: one inserted piece can change how
    // everything after it is lexed.
    const QStringList pieces{"\"", "'", "\\", "/", "*", "//", "/*", "*/", "\n", " ", "x", "f(", "func", "7", "\\\"", "\"\n"};
    // The fixed seed gives the same random numbers on each run, so a failure can be repeated.
    std::mt19937 random(20261220);
    Editor::IEditorBuffer *buffer = document->GetBuffer();
    for (int round = 0; round < 120; ++round) {
        const int lines = buffer->GetLinesCount();
        const int line = int(random() % unsigned(lines));
        const int length = buffer->GetLineLength(line);
        // The added one lets the column fall behind the last character: on a line of 4 characters
        // it runs from 0 to 4. An empty line gives 0.
        const int column = length > 0 ? int(random() % unsigned(length + 1)) : 0;
        const CTextPoint at(column, line);
        if (random() % 3 == 0 && column < length) {
            // Removes one to three characters but stops at the line end, so no deletion joins two
            // lines: at column 9 of 10 the count is 1.
            const int count = std::min(length - column, 1 + int(random() % 3));
            m_pKit->Replace(document, at, CTextPoint(column + count, line), QString());
        } else {
            m_pKit->Replace(document, at, at, pieces[int(random() % unsigned(pieces.size()))]);
        }
        // Checks after each sixth edit, 20 times in all, so that one pass has to deal with several
        // edits at different places.
        if (round % 6 == 5) {
            m_pKit->RunPendingPass(document);
            const std::wstring now = buffer->GetWholeText(L"\n");
            QCOMPARE(Describe(parsed->GetDriver().GetRegions()), fresh(now));
        }
    }
    m_pKit->Close(document);
}

// A Go file saved under another kind of name is parsed as that kind, and back.
void tst_Ferrite::renameRetypes()
{
    const QString text = QStringLiteral("func main() {}\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("retype.go"), text);
    QVERIFY(document);
    GRDocumentPtr go = m_pKit->Parsed(document);
    QVERIFY(go);
    QCOMPARE(QString::fromStdWString(go->GetFactoryName()), QStringLiteral("Ferrite"));
    // Only the title is set here: the new name alone has to bring a new parsed document, not the
    // old one retyped.
    document->SetTitleString(QDir(m_pKit->WorkDir()).filePath(QStringLiteral("retype.js")).toStdWString());
    GRDocumentPtr js = m_pKit->Parsed(document);
    QVERIFY(js && js != go);
    QCOMPARE(QString::fromStdWString(js->GetFactoryName()), QStringLiteral("JSGRDocFactory"));
    // The upper-case extension shows that names are matched without regard to case.
    document->SetTitleString(QDir(m_pKit->WorkDir()).filePath(QStringLiteral("again.GO")).toStdWString());
    GRDocumentPtr again = m_pKit->Parsed(document);
    QVERIFY(again && again != js);
    QCOMPARE(QString::fromStdWString(again->GetFactoryName()), QStringLiteral("Ferrite"));
    QCOMPARE(again->GetComponents(L"CColorizer").size(), size_t(1));
    QCOMPARE(document->GetBuffer()->GetCharData(0, 0).m_nColor, std::uint32_t(0x0000FF));
    m_pKit->Close(document);
}

void tst_Ferrite::damagedInput_data()
{
    AddDamagedGoRows();
}

// Every region starts at or before its end, lies inside the text the editor holds and
// comes in document order; the text is painted and edits keep it so.
void tst_Ferrite::damagedInput()
{
    QFETCH(QByteArray, bytes);
    const QString path = QDir(m_pKit->WorkDir()).filePath(QStringLiteral("damaged.go"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    CTesselDoc *document = m_pKit->OpenFile(path);
    QVERIFY(document);
    auto parsed = boost::dynamic_pointer_cast<SyntaxParser::CGRDocument>(m_pKit->Parsed(document));
    QVERIFY(parsed);
    // Returns the first broken rule as text, or an empty string when the regions hold; the caller
    // prints the text on failure. It reads the parsed document anew at each call, so it serves
    // before and after the edits.
    auto sound = [&]() -> QString {
        const QStringList lines = QString::fromStdWString(parsed->GetReader()->GetWholeText()).split(QLatin1Char('\n'));
        CTextPoint last(0, 0);
        const CTextPoint end(lines.back().size(), lines.size() - 1);
        for (const SyntaxParser::SRegion &region :
             parsed->GetDriver().GetOrderedRegions([](const SyntaxParser::ISynRegion *) { return true; }, false)) {
            if (region.m_ptEnd < region.m_ptStart)
                return QStringLiteral("end before start");
            // Only the starts are compared, so regions may share a start or overlap.
            if (region.m_ptStart < last)
                return QStringLiteral("out of order");
            if (end < region.m_ptEnd || region.m_ptStart.x < 0 || region.m_ptStart.y < 0)
                return QStringLiteral("outside the text");
            // One column past the line's length is accepted: on an inner line of 4 characters an
            // end at 5 passes and 6 fails.
            if (region.m_ptEnd.y < int(lines.size()) && region.m_ptEnd.x > lines[region.m_ptEnd.y].size() + 1)
                return QStringLiteral("past a line end");
            last = region.m_ptStart;
        }
        return QString();
    };
    QString unsound = sound();
    QVERIFY2(unsound.isEmpty(), qPrintable(unsound));
    QCOMPARE(parsed->GetDriver().GetStatesErrors(), 0);
    // Edits at the start, in the middle and at the end.
    m_pKit->Type(document, CTextPoint(0, 0), QStringLiteral("\"/*"));
    m_pKit->RunPendingPass(document);
    const int lastLine = parsed->GetDriver().GetLinesCount() - 1;
    m_pKit->Type(document, CTextPoint(parsed->GetDriver().GetLineLength(lastLine), lastLine), QStringLiteral("'\\"));
    m_pKit->RunPendingPass(document);
    unsound = sound();
    QVERIFY2(unsound.isEmpty(), qPrintable(unsound));
    QCOMPARE(parsed->GetDriver().GetStatesErrors(), 0);
    m_pKit->Close(document);
}

void tst_Ferrite::keywordFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << QByteArray() << false;
    // The text breaks off inside a tag, and the test expects that "func" is not taken from it as a
    // keyword.
    QTest::newRow("broken") << QByteArray("<root><keyword name=\"func\"") << true;
    QTest::newRow("not xml") << QByteArray("\x00\x01func") << true;
}

// Without a readable keyword list Go has no keywords; the rest is coloured as before.
void tst_Ferrite::keywordFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    const QString keywords = QString::fromStdWString(m_pKit->App()->GetAppPath())
                             + QStringLiteral("Plugins/FerriteData/keywords.xml");
    const QString kept = keywords + QStringLiteral(".kept");
    QVERIFY(QFile::rename(keywords, kept));
    if (present) {
        QFile file(keywords);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString text = QStringLiteral("func f() { // c\n\treturn \"s\"\n}\n");
    // The keyword list is read when the document's lexer is made, so the document must be opened
    // while the list is replaced.
    CTesselDoc *document = m_pKit->Open(QStringLiteral("nokeywords.go"), text);
    // Restores the list before the document is checked, because a failed QVERIFY returns at once.
    // The replacement goes first, since QFile::rename does not overwrite an existing file; in the
    // "missing" row there is nothing to remove and the result is ignored.
    QFile::remove(keywords);
    QVERIFY(QFile::rename(kept, keywords));
    QVERIFY(document);
    Editor::IEditorBuffer *buffer = document->GetBuffer();
    const CTextPoint func = PointOf(text, "func");
    const CTextPoint ret = PointOf(text, "return");
    // Without keywords both words are plain names with no "(" behind them, so they take the
    // variable colour.
    QCOMPARE(buffer->GetCharData(func.x, func.y).m_nColor, std::uint32_t(0x000080));
    QCOMPARE(buffer->GetCharData(ret.x, ret.y).m_nColor, std::uint32_t(0x000080));
    const CTextPoint comment = PointOf(text, "// c");
    QCOMPARE(buffer->GetCharData(comment.x, comment.y).m_nColor, std::uint32_t(0x808080));
    const CTextPoint string = PointOf(text, "\"s");
    QCOMPARE(buffer->GetCharData(string.x + 1, string.y).m_nColor, std::uint32_t(0x008800));
    const CTextPoint call = PointOf(text, "f()");
    QCOMPARE(buffer->GetCharData(call.x, call.y).m_nColor, std::uint32_t(0x800000));
    m_pKit->Close(document);

    // With the list back, the next document has its keywords.
    CTesselDoc *again = m_pKit->Open(QStringLiteral("keywords.go"), text);
    QVERIFY(again);
    QCOMPARE(again->GetBuffer()->GetCharData(func.x, func.y).m_nColor, std::uint32_t(0x0000FF));
    m_pKit->Close(again);
}

void tst_Ferrite::withoutParserComponent()
{
    SDK::IApplication *app = m_pKit->App();
    auto parser = app->GetComponent(L"IParserComponent");
    const size_t types = app->GetDocManager()->GetFileTypes().size();
    app->RemoveComponent(L"IParserComponent");
    CBareLanguage component;
    component.AttachApplication(app);
    // Stays empty when nothing is thrown, and the comparison below then fails.
    QString message;
    try {
        component.InitComponent(app);
    } catch (const Base::CCriticalError &error) {
        message = error.GetQText();
    }
    // Back in place before the first check, since a failed QCOMPARE returns at once and would
    // leave the shared application without its parser.
    app->AddComponent(parser);
    QCOMPARE(message, QStringLiteral("Critical error: Can't find component IParserComponent"));
    // Nothing was made or registered.
    QCOMPARE(component.made, 0);
    QCOMPARE(app->GetDocManager()->GetFileTypes().size(), types);
    QVERIFY(component.GetColorBindings().empty());
    QVERIFY(!Prefs()->FindVariable(L"Bare:Bare Base"));
}

// The plug-in's icon, registered with the resource manager under "ferrite" (which
// hands it out again when a user's style reloads the icons, as for every plug-in on the
// shared icon holder).
void tst_Ferrite::iconRegistered()
{
    QVERIFY(!Plugin()->GetIcon().isNull());
    const QImage shipped = Plugin()->GetIcon().pixmap(16, 16).toImage();
    m_resources.Init(m_pKit->App());
    m_resources.ReloadAndNotify();
    QCOMPARE(Plugin()->GetIcon().pixmap(16, 16).toImage(), shipped);
    const QImage registered = m_resources.GetIcon(L"ferrite").pixmap(16, 16).toImage();
    // Two null images compare equal, so the comparison below could pass with no icon registered at
    // all.
    QVERIFY(!registered.isNull());
    QCOMPARE(registered, Plugin()->GetIcon().pixmap(16, 16).toImage());
}

TESSEL_PLUGIN_KIT_MAIN(tst_Ferrite)
#include "tst_ferrite.moc"
