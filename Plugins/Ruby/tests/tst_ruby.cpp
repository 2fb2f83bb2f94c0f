// The Ruby plug-in in-process through the plug-in test kit, on the real parser and
// preferences: which names are Ruby files, the nineteen colour and font variables and
// their bindings in table order, the parsers it makes for other documents, and a Ruby
// document's components, language and colours as the typing changes them. (A start
// without the parser component is the language base's, tested with Ferrite.)

#include "App/tests/kit/LanguagePluginChecks.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/Document/TesselDoc.h"
#include "Components/RubyFileType.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IPreferences.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Parser/GRDocument.h"
#include "PluginLib/Language/LanguageComponent.h"

#include <boost/make_shared.hpp>
#include <QFileInfo>
#include <QtTest>

#include <set>

using namespace TE;
using SyntaxParser::GRDocumentPtr;
using SyntaxParser::GRDocumentStorage;

// One plug-in kit, built in initTestCase and freed in cleanupTestCase, serves all the slots, so a
// preference changed in one slot is still changed in the next and has to be put back. Several
// slots only hand Ruby's names and values to LanguageChecks, while the colour table, the painted
// document and the emoji line are checked here in full. Qt Test runs the slots in the order they
// are declared, and rubyDocument relies on the colours that colourVariables checks and restores.
class tst_Ruby : public QObject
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
    void rubyDocument();
    void coloursAfterSupplementaryCharacter();

private:
    // Null when what the kit finds is not a CLanguageComponent. initTestCase checks this once for
    // the slots that dereference the result.
    PluginLib::CLanguageComponent *Plugin() const
    {
        return dynamic_cast<PluginLib::CLanguageComponent *>(m_pKit->Plugins()->GetPlugin(L"Ruby"));
    }
    SDK::IASManager *Prefs() const { return m_pKit->App()->GetASManager(); }

    std::unique_ptr<CPluginTestKit> m_pKit;
};

void tst_Ruby::initTestCase()
{
    LanguageChecks::StartKit(m_pKit, QStringLiteral("Ruby"));
    // A failed check inside a helper returns only from that helper, so the caller has to ask and
    // stop by itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Plugin());
}

void tst_Ruby::cleanupTestCase()
{
    // Takes the kit down while Qt Test is still running, not later in the test object's
    // destructor. On an empty pointer it does nothing.
    m_pKit.reset();
}

void tst_Ruby::fileTypes_data()
{
    LanguageChecks::FileTypeRows(QStringLiteral("rb"), QStringLiteral("go"));
}

void tst_Ruby::fileTypes()
{
    // QFETCH finds a column by its name and type, so the rows must declare a QString "name" and a
    // bool "yes".
    QFETCH(QString, name);
    QFETCH(bool, yes);
    CRubyFileType type(L"ruby");
    LanguageChecks::FileTypeClaims(*m_pKit, L"Ruby", type, name, yes);
}

void tst_Ruby::registeredFileType()
{
    LanguageChecks::RegisteredFileType(*m_pKit, L"Ruby File (*.rb)", L"rb", QStringLiteral("Ruby"),
                                       QStringLiteral("ruby"), L"x.rb");
}

void tst_Ruby::colourVariables()
{
    // The nineteen regions in table order: variables, names, main.
    const QStringList table = {
        "Ruby:Global Var",   "Ruby:Class Var",   "Ruby:Instance Var", "Ruby:Local Var",   "Ruby:Constant",
        "Ruby:Class Name",   "Ruby:Method Name", "Ruby:Ruby Base",    "Ruby:Ruby Keyword", "Ruby:Ruby Base",
        "Ruby:Ruby Base",    "Ruby:Ruby String", "Ruby:Ruby String",  "Ruby:Ruby String", "Ruby:Ruby Base",
        "Ruby:Ruby Base",    "Ruby:Ruby Base",   "Ruby:Ruby Comment", "Ruby:Ruby Number"};
    // Runs parallel to the table, entry for entry: entry 6 is the method name's 0x880000, entry 17
    // the comment's 0x808080. Regions that share a variable must repeat its colour, as the three
    // string entries do with 0x008800.
    const std::vector<int> colours = {0x320000, 0x7F0000, 0xFF0000, 0x7F0000, 0xFF0000, 0x0000FF, 0x880000,
                                      0x000000, 0x0000FF, 0x000000, 0x000000, 0x008800, 0x008800, 0x008800,
                                      0x000000, 0x000000, 0x000000, 0x808080, 0x1E9696};
    QStringList names, fontNames, variables;
    for (const auto &binding : Plugin()->GetColorBindings()) {
        names << QString::fromStdWString(binding.first->GetFullName());
        variables << QString::fromStdWString(binding.second->GetName());
    }
    for (const auto &binding : Plugin()->GetFontBindings())
        fontNames << QString::fromStdWString(binding.second->GetName());
    // Holding both sides of the bindings against one table shows that each region and its variable
    // carry the same name and stand in the same place.
    QCOMPARE(names, table);
    QCOMPARE(variables, table);
    QStringList fonts;
    for (const QString &name : table)
        fonts << name + QStringLiteral("_fnt");
    QCOMPARE(fontNames, fonts);
    for (size_t i = 0; i < colours.size(); ++i) {
        SDK::IPreferenceVariable *variable = Prefs()->FindVariable(table[int(i)].toStdWString());
        QVERIFY(variable);
        QCOMPARE(variable->GetColor(0, 1).nFirst, colours[i]);
        QCOMPARE(variable->GetColor(0, 1).nSecond, 0xFFFFFF);
        QCOMPARE(Prefs()->FindVariable(fonts[int(i)].toStdWString())->GetInt(0, 1), 0);
    }

    // A saved method-name colour reaches its region at once; its style stays.
    SyntaxParser::ISynRegion *region = Plugin()->GetColorBindings()[6].first;
    SDK::IPreferenceVariable *method = Plugin()->GetColorBindings()[6].second;
    const int style = region->GetStyle().nFlags;
    // Starting from the stored value keeps nSecond as it was, so only nFirst changes.
    SDK::SPrefColor colors = method->GetColor();
    colors.nFirst = 0x123456;
    method->SetColor(colors);
    Prefs()->SaveAll();
    QCOMPARE(region->GetStyle().nFirst, 0x123456);
    QCOMPARE(region->GetStyle().nFlags, style);
    // The default goes back because the kit is shared: rubyDocument later expects 0x880000 for
    // "greet" and "puts".
    colors.nFirst = 0x880000;
    method->SetColor(colors);
    Prefs()->SaveAll();
    QCOMPARE(region->GetStyle().nFirst, 0x880000);
}

void tst_Ruby::baseRegionsShareTheirVariables()
{
    // The six are entries 7, 9, 10, 14, 15 and 16 of the table in colourVariables, counted from 0.
    LanguageChecks::BaseRegionsShareTheirVariables(*Plugin(), *Prefs(), L"Ruby:Ruby Base", 6);
}

void tst_Ruby::embeddedParsers()
{
    LanguageChecks::EmbeddedParsers(*m_pKit, L"Ruby", QStringLiteral("Ruby"), L"def m; end",
                                    {L"ruby", L"RUBY", L"Ferrite", L""});
}

void tst_Ruby::rubyDocument()
{
    const QString text = QStringLiteral("class Greeter\n  def greet(name) # say it\n    puts(\"hi\")\n  end\nend\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("greeter.rb"), text);
    QVERIFY(document);
    LanguageChecks::DocumentComponents(*m_pKit, document, QStringLiteral("Ruby"), PointOf(text, "puts"));
    if (QTest::currentTestFailed())
        return;

    // Painted with the regions' colours.
    Editor::IEditorBuffer *buffer = document->GetBuffer();
    // Reads the colour from the buffer's own character data, so it checks what the parser's pass
    // left there and not the preference values.
    auto colourAt = [&](const char *marker, int offset = 0) {
        const CTextPoint at = PointOf(text, QLatin1String(marker), offset);
        return buffer->GetCharData(at.x, at.y).m_nColor;
    };
    QCOMPARE(colourAt("class"), std::uint32_t(0x0000FF));
    // The class name and the keyword have the same colour in the table, so this line cannot tell
    // one region from the other.
    QCOMPARE(colourAt("Greeter"), std::uint32_t(0x0000FF));
    QCOMPARE(colourAt("greet("), std::uint32_t(0x880000));
    QCOMPARE(colourAt("name"), std::uint32_t(0x7F0000));
    QCOMPARE(colourAt("say"), std::uint32_t(0x808080));
    QCOMPARE(colourAt("hi"), std::uint32_t(0x008800));
    QCOMPARE(colourAt("puts"), std::uint32_t(0x880000));

    // Typing follows: "def" after "# " turns grey after the pass.
    const CTextPoint def = PointOf(text, "def");
    m_pKit->Type(document, def, QStringLiteral("# "));
    m_pKit->RunPendingPass(document);
    // The two typed characters push "def" from column 2 to column 4 of its line, hence the + 2.
    // The colour is read only after the pending pass has run, since it is the pass that repaints.
    QCOMPARE(buffer->GetCharData(def.x + 2, def.y).m_nColor, std::uint32_t(0x808080));
    m_pKit->Close(document);
}

// The editor counts a character beyond U+FFFF as two columns: what follows it on its
// line is painted where it stands.
void tst_Ruby::coloursAfterSupplementaryCharacter()
{
    const QString text = QString::fromUtf8("x = '\U0001F600' # note\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("emoji.rb"), text);
    QVERIFY(document);
    Editor::IEditorBuffer *buffer = document->GetBuffer();
    // The closing quote, "#", the last letter of "note".
    const int hash = text.indexOf(QLatin1Char('#'));
    QList<std::uint32_t> colours;
    // Columns 7, 9 and 14. If the emoji counted as one column, the painting would sit one column
    // too far left: "#" would still look grey, but the quote at 7 and the "e" at 14 would miss
    // their colours.
    for (int column : {hash - 2, hash, hash + 5})
        colours << buffer->GetCharData(column, 0).m_nColor;
    QCOMPARE(colours, (QList<std::uint32_t>{0x008800, 0x808080, 0x808080}));
    m_pKit->Close(document);
}

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
TESSEL_PLUGIN_KIT_MAIN(tst_Ruby)
#include "tst_ruby.moc"
