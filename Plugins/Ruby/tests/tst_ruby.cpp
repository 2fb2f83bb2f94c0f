// The Ruby plug-in in-process through the plug-in test kit, on the real parser and
// preferences: which names are Ruby files, the nineteen colour and font variables and
// their bindings in table order, the parsers it makes for other documents, and a Ruby
// document's components, language and colours as the typing changes them. (A start
// without the parser component is the language base's, tested with Ferrite.)

#include "App/tests/kit/PlainStorage.h"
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

private:
    PluginLib::CLanguageComponent *Plugin() const
    {
        return dynamic_cast<PluginLib::CLanguageComponent *>(m_pKit->Plugins()->GetPlugin(L"Ruby"));
    }
    SDK::IASManager *Prefs() const { return m_pKit->App()->GetASManager(); }

    std::unique_ptr<CPluginTestKit> m_pKit;
};

void tst_Ruby::initTestCase()
{
    m_pKit = std::make_unique<CPluginTestKit>();
    QVERIFY(m_pKit->IsValid());
    const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libRuby.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
}

void tst_Ruby::cleanupTestCase()
{
    m_pKit.reset();
}

void tst_Ruby::fileTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ruby");
    QTest::newRow("main.rb") << "main.rb" << true;
    QTest::newRow("MAIN.RB") << "MAIN.RB" << true;
    QTest::newRow("in a folder") << "/lib/ruby/set.rb" << true;
    QTest::newRow("main.rb.bak") << "main.rb.bak" << false;
    QTest::newRow("rb") << "rb" << false;
    QTest::newRow("dir.rb/file") << "dir.rb/file" << false;
    QTest::newRow("dir.rb\\file") << "dir.rb\\file" << false;
    QTest::newRow("main.") << "main." << false;
    QTest::newRow("main.rbx") << "main.rbx" << false;
    QTest::newRow("main.go") << "main.go" << false;
}

void tst_Ruby::fileTypes()
{
    QFETCH(QString, name);
    QFETCH(bool, ruby);
    CRubyFileType type(L"ruby");
    QCOMPARE(type.IsFileOfType(name.toStdWString()), ruby);
    // The factory claims the same documents.
    CTesselDoc document;
    document.SetTitleString(name.toStdWString());
    SyntaxParser::GRFactoryPtr factory = m_pKit->Parser()->GetDocManager()->FindFactory(L"Ruby");
    QVERIFY(factory);
    QCOMPARE(factory->IsMyDocument(&document), ruby);
    QCOMPARE(type.IsDocumentOfType(&document), ruby ? 1 : 0);
}

void tst_Ruby::registeredFileType()
{
    SDK::IFileType *registered = nullptr;
    for (SDK::IFileType *type : m_pKit->App()->GetDocManager()->GetFileTypes()) {
        if (type->GetFilter() == L"Ruby File (*.rb)")
            registered = type;
    }
    QVERIFY(registered);
    QCOMPARE(registered->GetExtensions(), std::vector<std::wstring>{L"rb"});
    QCOMPARE(QString::fromStdWString(registered->GetLanguageName()), QStringLiteral("Ruby"));
    auto *ruby = dynamic_cast<PluginLib::CLanguageFileType *>(registered);
    QVERIFY(ruby);
    QCOMPARE(QString::fromStdWString(ruby->GetId()), QStringLiteral("ruby"));
    auto *gone = new CTesselDoc;
    gone->SetTitleString(L"x.rb");
    gone->m_nValid = Base::IBase::Dead;
    QVERIFY_EXCEPTION_THROWN(registered->IsDocumentOfType(gone), Base::CAccessViolation);
    gone->m_nValid = Base::IBase::Alive;
    delete gone;
}

void tst_Ruby::colourVariables()
{
    // The nineteen regions in table order: variables, names, main.
    const QStringList table = {
        "Ruby:Global Var",   "Ruby:Class Var",   "Ruby:Instance Var", "Ruby:Local Var",   "Ruby:Constant",
        "Ruby:Class Name",   "Ruby:Method Name", "Ruby:Ruby Base",    "Ruby:Ruby Keyword", "Ruby:Ruby Base",
        "Ruby:Ruby Base",    "Ruby:Ruby String", "Ruby:Ruby String",  "Ruby:Ruby String", "Ruby:Ruby Base",
        "Ruby:Ruby Base",    "Ruby:Ruby Base",   "Ruby:Ruby Comment", "Ruby:Ruby Number"};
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
    SDK::SPrefColor colors = method->GetColor();
    colors.nFirst = 0x123456;
    method->SetColor(colors);
    Prefs()->SaveAll();
    QCOMPARE(region->GetStyle().nFirst, 0x123456);
    QCOMPARE(region->GetStyle().nFlags, style);
    colors.nFirst = 0x880000;
    method->SetColor(colors);
    Prefs()->SaveAll();
    QCOMPARE(region->GetStyle().nFirst, 0x880000);
}

void tst_Ruby::baseRegionsShareTheirVariables()
{
    std::set<SDK::IPreferenceVariable *> colours;
    std::set<SyntaxParser::ISynRegion *> bases;
    for (const auto &binding : Plugin()->GetColorBindings()) {
        if (binding.first->GetFullName() == L"Ruby:Ruby Base") {
            colours.insert(binding.second);
            bases.insert(binding.first);
        }
    }
    QCOMPARE(bases.size(), size_t(6));
    QCOMPARE(colours.size(), size_t(1));
    SDK::IPreferenceVariable *base = *colours.begin();
    SDK::SPrefColor colors = base->GetColor();
    const int old = colors.nFirst;
    colors.nFirst = 0x654321;
    base->SetColor(colors);
    Prefs()->SaveAll();
    for (SyntaxParser::ISynRegion *region : bases)
        QCOMPARE(region->GetStyle().nFirst, 0x654321);
    colors.nFirst = old;
    base->SetColor(colors);
    Prefs()->SaveAll();
}

void tst_Ruby::embeddedParsers()
{
    SyntaxParser::GRFactoryPtr factory = m_pKit->Parser()->GetDocManager()->FindFactory(L"Ruby");
    QVERIFY(factory);
    QCOMPARE(QString::fromStdWString(factory->GetBaseName()), QStringLiteral("Ruby"));
    auto reader = boost::make_shared<SyntaxParser::CSimpleReader>(L"def m; end");
    for (const wchar_t *name : {L"ruby", L"RUBY", L"Ferrite", L""}) {
        CPlainStorage storage;
        QVERIFY(!factory->CreateEmbeddedParser(&storage, reader, name));
        QVERIFY(storage.components.empty());
    }
    CPlainStorage storage;
    QVERIFY(factory->CreateEmbeddedParser(&storage, reader, L"Ruby"));
    QCOMPARE(storage.components.size(), size_t(2));
    QCOMPARE(storage.components[0], GRDocumentStorage::ComponentPtr(reader));
    QCOMPARE(QString::fromStdWString(storage.components[1]->GetComponentName()), QStringLiteral("IParser"));
}

void tst_Ruby::rubyDocument()
{
    const QString text = QStringLiteral("class Greeter\n  def greet(name) # say it\n    puts(\"hi\")\n  end\nend\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("greeter.rb"), text);
    QVERIFY(document);
    GRDocumentPtr parsed = m_pKit->Parsed(document);
    QVERIFY(parsed);
    QCOMPARE(QString::fromStdWString(parsed->GetLanguage()), QStringLiteral("Ruby"));
    auto *grDocument = dynamic_cast<SyntaxParser::CGRDocument *>(parsed.get());
    QVERIFY(grDocument);
    QStringList order;
    for (const auto &component : grDocument->Components()) {
        const QString name = QString::fromStdWString(component->GetComponentName());
        if (name == QLatin1String("IReader") || name == QLatin1String("IParser") || name == QLatin1String("CColorizer"))
            order << name;
    }
    QCOMPARE(order, (QStringList{"IReader", "IParser", "CColorizer"}));
    SyntaxParser::IGRLanguagePart *part = parsed->GetLanguageAt(PointOf(text, "puts"));
    QVERIFY(part);
    QCOMPARE(QString::fromStdWString(part->GetName()), QStringLiteral("Ruby"));

    // Painted with the regions' colours.
    Editor::IEditorBuffer *buffer = document->GetBuffer();
    auto colourAt = [&](const char *marker, int offset = 0) {
        const CTextPoint at = PointOf(text, QLatin1String(marker), offset);
        return buffer->GetCharData(at.x, at.y).m_nColor;
    };
    QCOMPARE(colourAt("class"), std::uint32_t(0x0000FF));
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
    QCOMPARE(buffer->GetCharData(def.x + 2, def.y).m_nColor, std::uint32_t(0x808080));
    m_pKit->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_Ruby)
#include "tst_ruby.moc"
