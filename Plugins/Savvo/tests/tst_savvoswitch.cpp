// The Savvo plug-in in-process through the plug-in test kit, on the real parser and help
// manager: its row and names, switching as one table (stored state -> factory, row,
// what is saved), on and off in one run, the Plugins Manager's check box, which
// documents become Savvo documents (also those open before) and that they are built
// once however often they are offered, and the "Plug&ins" > "Savvo" sub-menu.

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "App/tests/kit/LanguagePluginChecks.h"

#include "Interface/IParserComponent.h"
#include "Lib/GRBase/StatesSystemBase.h"
#include "Lib/GRBase/reader.h"
#include "Interface/IPreferences.h"
#include "Outside/Parser/GRDocument.h"
#include "Interface/IDocManager.h"
#include "PluginLib/Language/LanguageComponent.h"
#include "PluginLib/Language/LanguageRegions.h"
#include "PluginLib/Language/TemplateComponent.h"

#include <boost/make_shared.hpp>

#include <QtTest>

namespace {

// A parsed document gives the name of its factory as its language, so this one text serves to look
// up the factory and to check documents. It must stay above kSavvoFactory, which is made from it.
const std::wstring kFactory = L"HTML + SavvoGRDocFactory";
const QString kSavvoFactory = QString::fromStdWString(kFactory);

// A template plug-in on the same base whose colour preset is missing; its factory is
// a named one that builds nothing.
class CBareFactory final : public TE::SyntaxParser::IGRDocumentFactory
{
public:
    // With every answer false, registering this factory takes over no document, and the test can
    // look at the registration alone.
    bool IsMyDocument(TE::SDK::IDocument *) override { return false; }
    bool CreateDocument(const TE::SyntaxParser::GRDocumentPtr &, TE::SDK::IDocument *, int) override { return false; }
    bool CreateEmbeddedParser(TE::SyntaxParser::GRDocumentStorage *, const boost::shared_ptr<TE::SyntaxParser::IReader> &,
                              const std::wstring &) override
    {
        return false;
    }
    // The same text as factoryName in TemplateTraits(); the test looks the factory up by it.
    std::wstring GetName() override { return L"HTML + BareGRDocFactory"; }
    std::wstring GetBaseName() override { return {}; }
};

class CBareTemplate final : public TE::PluginLib::CTemplateComponent
{
public:
    // The base is built before the member m_regions, so its constructor may keep the region set
    // but not use it yet; the table is added in the body. Traits() and TemplateTraits() are static
    // because they run before the object exists.
    CBareTemplate()
        : CTemplateComponent(Traits(), TemplateTraits(), m_regions)
    {
        m_regions.AddTable({{L"Bare:Bare Base", 0x123456}});
    }

protected:
    TE::SyntaxParser::GRFactoryPtr MakeTemplateFactory(TE::SDK::IApplication *, TE::SyntaxParser::IParserMaker *) override
    {
        return boost::make_shared<CBareFactory>();
    }

private:
    static TE::PluginLib::SLanguageTraits Traits()
    {
        TE::PluginLib::SLanguageTraits traits;
        traits.pluginName = L"Bare";
        traits.colorGroup = L"Bare";
        // No such file is there, so the colour must stay at the default given in the table,
        // 0x123456.
        traits.colorPreset = L"Data/cp_bare_missing.xml";
        return traits;
    }
    static TE::PluginLib::STemplateTraits TemplateTraits()
    {
        TE::PluginLib::STemplateTraits traits;
        // The name under "Plugins" where SaveState() puts "active" or "none".
        traits.settingsKey = L"BareTemplate";
        traits.factoryName = L"HTML + BareGRDocFactory";
        traits.hostFactoryName = L"HTMLGRDocFactory";
        traits.rowName = L"Bare";
        return traits;
    }
    TE::PluginLib::CRegionSet m_regions;
};

} // namespace

// The plug-in is started once for all tests and switched through its row. Activate() flips the
// state whatever its argument, so a test that begins with Activate(true) counts on finding the
// plug-in off; cleanup() resets the fixture for that after each test.
class tst_SavvoSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void rowAndNames();
    void colours();
    void baseRegionsShareTheirVariables();
    void stored_data();
    void stored();
    void onOffInOneRun();
    void activateAlwaysSwitches();
    void pluginsManagerRow();
    void failedSwitchKeepsTheState();
    void templateBaseWithoutPreset();
    void documents_data();
    void documents();
    void openBeforeSwitchingOn();
    void builtOnce();
    void factoryAnswers();
    void menu();
    void iconFollowsTheStyle();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPlugin *Plugin() const { return m_fixture.Plugin(); }
    // The plug-in has one row in the Plugins Manager, so index 0 is the whole of it.
    TE::SDK::IPluginActivateHandler *Row() const { return m_fixture.Handler(0); }
    TE::SyntaxParser::IGRDocManager *Documents() const { return Kit()->Parser()->GetDocManager(); }
    // Null while the plug-in is off, as its factory is registered just for the time it is on.
    TE::SyntaxParser::GRFactoryPtr Factory() const { return Documents()->FindFactory(kFactory); }
    // "factory registered; row on" of the present state.
    QString State() const
    {
        // The two halves are asked of different objects, the document manager and the row, so a
        // switch done by half would show, for example as "factory; off".
        return QStringLiteral("%1; %2").arg(Factory() ? QStringLiteral("factory") : QStringLiteral("no factory"),
                                            Row()->IsActive() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    QString Language(CTesselDoc *document) const
    {
        const TE::SyntaxParser::GRDocumentPtr parsed = Kit()->Parsed(document);
        return parsed ? QString::fromStdWString(parsed->GetLanguage()) : QStringLiteral("<none>");
    }
    // The Savvo lexers in the document's parser and its Savvo models, "lexers/models".
    QString Pieces(CTesselDoc *document) const
    {
        const TE::SyntaxParser::GRDocumentPtr parsed = Kit()->Parsed(document);
        // The driver with its lexers is reached through the concrete CGRDocument, not through the
        // pointer the kit gives.
        auto *grDocument = dynamic_cast<TE::SyntaxParser::CGRDocument *>(parsed.get());
        if (!grDocument)
            return QStringLiteral("<none>");
        int lexers = 0;
        // Counted, not just looked for: a document built twice would show as "2/2" where "1/1" is
        // right.
        for (TE::SyntaxParser::CStatesSystemBase *system : grDocument->GetDriver().GetSystems())
            lexers += system->GetLanguageName() == L"Savvo" ? 1 : 0;
        return QStringLiteral("%1/%2").arg(lexers).arg(parsed->GetComponents(L"CSavvoSemanticParser").size());
    }
    // A document joins m_open once it is open and parsed; cleanup() closes the ones listed there,
    // and tests reach them by first(), last() or index.
    void Open(const QString &name, const QString &text = QStringLiteral("<p>{$title}</p>\n"))
    {
        CTesselDoc *document = Kit()->Open(name, text);
        QVERIFY2(document && Kit()->Parsed(document), qPrintable(name));
        m_open << document;
    }

    CFrameworkPluginFixture m_fixture;
    QList<CTesselDoc *> m_open;
};

void tst_SavvoSwitch::initTestCase()
{
    // The third value is the key of the stored state. It is spelled "Savov", unlike the plug-in's
    // name, and existing settings are found under that spelling.
    QVERIFY2(m_fixture.Start({QStringLiteral("libSavvo.so"), L"Savvo Plugin", L"Savov", {}, QString()}),
             qPrintable(m_fixture.Error()));
}

void tst_SavvoSwitch::cleanupTestCase()
{
    m_fixture.Stop();
}

// Runs after every test and after every data row, failed ones too.
void tst_SavvoSwitch::cleanup()
{
    m_fixture.Reset();
    for (CTesselDoc *document : m_open)
        Kit()->Close(document);
    // The documents are closed, so their pointers must go; otherwise first() in the next row of
    // documents() would still give a closed one.
    m_open.clear();
}

void tst_SavvoSwitch::rowAndNames()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CSavvoComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    bool icons = true;
    QCOMPARE(m_fixture.Rows(&icons),
             QStringList{QStringLiteral("Savvo: Wizard for installing; Code highlighting for Savvo template engine; "
                                        "autocomplete for functions, variables and attributes; context and "
                                        "dynamic help, etc")});
    QVERIFY(icons);
    // Off at the first start.
    QCOMPARE(State(), QStringLiteral("no factory; off"));
}

void tst_SavvoSwitch::colours()
{
    auto *plugin = dynamic_cast<TE::PluginLib::CLanguageComponent *>(Plugin());
    QVERIFY(plugin);
    // The variables table in its building order, then the main and functions tables.
    QStringList rows;
    // One line for each region: its full name and its foreground in decimal, so 34816 stands for
    // 0x8800. The order of the tables is part of what is checked.
    for (const auto &binding : plugin->GetColorBindings())
        rows << QStringLiteral("%1 %2").arg(QString::fromStdWString(binding.first->GetFullName()))
                    .arg(binding.first->GetStyle().nFirst);
    const QString base = QStringLiteral("Savvo:Savvo Base 0");
    const QString string = QStringLiteral("Savvo:Savvo String 34816");
    const QString comment = QStringLiteral("Savvo:Savvo Comment 7888928");
    // Several regions share one variable and so repeat the same row: "Savvo Base" comes eleven
    // times, the string and comment rows three times each.
    QCOMPARE(rows,
             (QStringList{QStringLiteral("Savvo:Var Grate 16753487"), QStringLiteral("Savvo:Var Dollar 16753487"),
                          QStringLiteral("Savvo:Var Name 16753487"), base, base, base, string, string, string, base,
                          base, comment, comment, comment, base, QStringLiteral("Savvo:Savvo Modifier 16711680"), base,
                          base, base, base, base, QStringLiteral("Savvo:Savvo Area 0"),
                          QStringLiteral("Savvo:Function Name 255"), QStringLiteral("Savvo:Function param name 7888928"),
                          QStringLiteral("Savvo:Function param value 3883084"),
                          QStringLiteral("Savvo:Method call 65535")}));
    // One font binding for each of the 26 colour rows above.
    QCOMPARE(plugin->GetFontBindings().size(), size_t(26));
    for (const auto &binding : plugin->GetColorBindings()) {
        // The second colour is 0xFFFFFF for all regions, and none may be left without its
        // preference variable.
        QCOMPARE(binding.first->GetStyle().nSecond, 16777215);
        QVERIFY(binding.second);
    }
    // Asked of the program's own manager, not of the plug-in's bindings, to see that the variable
    // is registered there with the same default, 255.
    TE::SDK::IPreferenceVariable *function = Kit()->App()->GetASManager()->FindVariable(L"Savvo:Function Name");
    QVERIFY(function);
    QCOMPARE(function->GetColor(0, 1).nFirst, 255);
    // The colour preset the colour page shows ships with the program.
    QVERIFY(QFileInfo::exists(QString::fromStdWString(Kit()->App()->GetAppPath()) + QStringLiteral("/Data/cp_savvo.xml")));
}

void tst_SavvoSwitch::baseRegionsShareTheirVariables()
{
    auto *plugin = dynamic_cast<TE::PluginLib::CLanguageComponent *>(Plugin());
    QVERIFY(plugin);
    // Eleven is the number of "Savvo Base" rows in the list of colours(): 3 + 2 + 1 + 5.
    LanguageChecks::BaseRegionsShareTheirVariables(*plugin, *Kit()->App()->GetASManager(), L"Savvo:Savvo Base", 11);
}

// Just the exact word "active" switches on; another case or a trailing blank counts as off. What
// is saved afterwards is "active" or "none", whatever odd text was stored before.
void tst_SavvoSwitch::stored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("saved");
    QTest::newRow("active") << "active" << "factory; on" << "active";
    QTest::newRow("Active") << "Active" << "no factory; off" << "none";
    QTest::newRow("none") << "none" << "no factory; off" << "none";
    QTest::newRow("empty") << "" << "no factory; off" << "none";
    QTest::newRow("active with a blank") << "active " << "no factory; off" << "none";
}

void tst_SavvoSwitch::stored()
{
    QFETCH(QString, stored);
    // The stored text has to be in place before LoadState(), which reads it and switches to match.
    m_fixture.SetStored(stored);
    Plugin()->LoadState();
    // QTEST fetches the expected column by its name, so "state" and "saved" need no QFETCH.
    QTEST(State(), "state");
    QTEST(m_fixture.SavedState(), "saved");
    // Loading again does not switch twice.
    Plugin()->LoadState();
    QTEST(State(), "state");
}

void tst_SavvoSwitch::onOffInOneRun()
{
    // Opened while the plug-in is off, so each switch below has to rebuild a document that is
    // already there.
    Open(QStringLiteral("run.tpl"));
    Row()->Activate(true);
    const TE::SyntaxParser::GRFactoryPtr first = Factory();
    QVERIFY(first);
    QCOMPARE(Language(m_open.last()), kSavvoFactory);
    QCOMPARE(m_fixture.SavedState(), QStringLiteral("active"));

    Row()->Activate(false);
    QCOMPARE(State(), QStringLiteral("no factory; off"));
    QCOMPARE(Language(m_open.last()), QStringLiteral("HTMLGRDocFactory"));
    // The name alone could change back while pieces stay behind; this checks that the lexer and
    // the model are both gone.
    QCOMPARE(Pieces(m_open.last()), QStringLiteral("0/0"));
    QCOMPARE(m_fixture.SavedState(), QStringLiteral("none"));

    // On again: a factory of its own (the first one is still held here, so it cannot
    // come back at the same address).
    Row()->Activate(true);
    QVERIFY(Factory());
    QVERIFY(Factory() != first);
    QCOMPARE(Language(m_open.last()), kSavvoFactory);
}

void tst_SavvoSwitch::activateAlwaysSwitches()
{
    // The Plugins Manager asks only for a change; whatever the argument, each call
    // switches once.
    Row()->Activate(true);
    QCOMPARE(State(), QStringLiteral("factory; on"));
    // The argument is true and the plug-in already on, yet it goes off.
    Row()->Activate(true);
    QCOMPARE(State(), QStringLiteral("no factory; off"));
    Row()->Activate(false);
    QCOMPARE(State(), QStringLiteral("factory; on"));
}

void tst_SavvoSwitch::pluginsManagerRow()
{
    QCOMPARE(m_fixture.TickedInManager(), QString());
    // The same switch as through the row, but by way of the dialog; the ticks are read again after
    // each click to see that the dialog shows the new state.
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Savvo")));
    QCOMPARE(State(), QStringLiteral("factory; on"));
    QCOMPARE(m_fixture.TickedInManager(), QStringLiteral("Savvo"));
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Savvo")));
    QCOMPARE(State(), QStringLiteral("no factory; off"));
    QCOMPARE(m_fixture.TickedInManager(), QString());
}

void tst_SavvoSwitch::failedSwitchKeepsTheState()
{
    TE::SDK::IApplication *app = Kit()->App();
    // Held here so that the very same component can be put back after each try.
    auto parser = app->GetComponent(L"IParserComponent");
    // Takes the parser out of the program, tries one switch and gives back the error's text. An
    // empty result means that nothing was thrown, which fails the comparisons below.
    auto switchOnce = [&]() {
        QString message;
        app->RemoveComponent(L"IParserComponent");
        try {
            Row()->Activate(!Row()->IsActive());
        } catch (const TE::Base::CCriticalError &error) {
            message = error.GetQText();
        }
        // Stands after the catch so that the parser returns whether or not the switch threw; the
        // next switch needs it.
        app->AddComponent(parser);
        return message;
    };
    // Without the parser neither switching is done, and the row says so.
    QCOMPARE(switchOnce(), QStringLiteral("Critical error: Can't find component IParserComponent"));
    QCOMPARE(State(), QStringLiteral("no factory; off"));
    QCOMPARE(m_fixture.SavedState(), QStringLiteral("none"));
    // With the parser back the switch works, which sets up the other direction: a failed switching
    // off has to leave the plug-in on.
    Row()->Activate(true);
    QCOMPARE(switchOnce(), QStringLiteral("Critical error: Can't find component IParserComponent"));
    QCOMPARE(State(), QStringLiteral("factory; on"));
    QCOMPARE(m_fixture.SavedState(), QStringLiteral("active"));
}

void tst_SavvoSwitch::templateBaseWithoutPreset()
{
    TE::SDK::IApplication *app = Kit()->App();
    // Taken before the component exists, to show that initialising it adds no file type.
    const size_t types = app->GetDocManager()->GetFileTypes().size();
    CBareTemplate bare;
    bare.AttachApplication(app);
    bare.InitComponent(app);
    // No file type, no factory until switched on; the colours keep their defaults.
    QCOMPARE(app->GetDocManager()->GetFileTypes().size(), types);
    QVERIFY(!Documents()->FindFactory(L"HTML + BareGRDocFactory"));
    TE::SDK::IPreferenceVariable *colour = app->GetASManager()->FindVariable(L"Bare:Bare Base");
    QVERIFY(colour);
    QCOMPARE(colour->GetColor(0, 1).nFirst, 0x123456);
    QCOMPARE(bare.GetColorBindings().at(0).first->GetStyle().nFirst, 0x123456);

    // Toggle() has no argument: it turns the present state round, here from off to on.
    bare.Toggle();
    QVERIFY(bare.IsOn());
    QVERIFY(Documents()->FindFactory(L"HTML + BareGRDocFactory"));
    // The state is read from the registry after an explicit SaveState(), once for each direction.
    bare.SaveState();
    QCOMPARE(QString::fromStdWString(app->GetRegistryManager()->GetValue(L"Plugins", L"BareTemplate")),
             QStringLiteral("active"));
    // Besides checking the way back, this takes the factory out again before the local component
    // goes, so later tests do not meet it.
    bare.Toggle();
    QVERIFY(!Documents()->FindFactory(L"HTML + BareGRDocFactory"));
    bare.SaveState();
    QCOMPARE(QString::fromStdWString(app->GetRegistryManager()->GetValue(L"Plugins", L"BareTemplate")),
             QStringLiteral("none"));
}

void tst_SavvoSwitch::documents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("on");
    const QString html = QStringLiteral("HTMLGRDocFactory");
    QTest::newRow(".tpl") << "a.tpl" << html << kSavvoFactory;
    // The ending is matched without regard to case, so this row expects the same as ".tpl".
    QTest::newRow(".TPL") << "b.TPL" << html << kSavvoFactory;
    QTest::newRow(".tpl.html") << "c.tpl.html" << html << kSavvoFactory;
    QTest::newRow(".html") << "d.html" << html << kSavvoFactory;
    QTest::newRow(".htm") << "e.htm" << html << kSavvoFactory;
    // A PHP document is not built by the HTML factory, so the plug-in leaves it alone in both
    // states.
    QTest::newRow(".php") << "f.php" << "PHPGRDocFactory" << "PHPGRDocFactory";
}

void tst_SavvoSwitch::documents()
{
    QFETCH(QString, name);
    Open(name);
    QTEST(Language(m_open.last()), "off");
    Row()->Activate(true);
    QTEST(Language(m_open.last()), "on");
    // Opened while on.
    Open(QStringLiteral("new-") + name);
    QTEST(Language(m_open.last()), "on");
    Row()->Activate(false);
    QTEST(Language(m_open.last()), "off");
    // last() is the document opened while the plug-in was on, first() the one opened before; both
    // have to fall back.
    QTEST(Language(m_open.first()), "off");
}

void tst_SavvoSwitch::openBeforeSwitchingOn()
{
    Open(QStringLiteral("one.tpl"));
    Open(QStringLiteral("two.html"));
    // Here the switch comes from the stored state at loading, not from the row, and the documents
    // already open must be taken over all the same.
    m_fixture.SetStored(QStringLiteral("active"));
    Plugin()->LoadState();
    QCOMPARE(Language(m_open.at(0)), kSavvoFactory);
    QCOMPARE(Language(m_open.at(1)), kSavvoFactory);
    QCOMPARE(Pieces(m_open.at(0)), QStringLiteral("1/1"));
    QCOMPARE(Pieces(m_open.at(1)), QStringLiteral("1/1"));
}

void tst_SavvoSwitch::builtOnce()
{
    Open(QStringLiteral("once.tpl"));
    Open(QStringLiteral("once.html"));
    // Switching on offers every document when the factory is added, then the HTML-built
    // ones again; the parser may offer them again later.
    for (int round = 0; round < 3; ++round) {
        // Activate() flips, so it may run in the first round only; in later rounds it would switch
        // the plug-in off.
        if (!Row()->IsActive())
            Row()->Activate(true);
        Documents()->ReofferDocuments(L"HTMLGRDocFactory");
        // By now the documents carry this factory's name, so this offers it the ones it has built
        // itself; they must not get a second lexer or model.
        Documents()->ReofferDocuments(kFactory);
        for (CTesselDoc *document : m_open) {
            QCOMPARE(Pieces(document), QStringLiteral("1/1"));
            QCOMPARE(Language(document), kSavvoFactory);
        }
    }
    Row()->Activate(false);
    for (CTesselDoc *document : m_open)
        QCOMPARE(Pieces(document), QStringLiteral("0/0"));
}

void tst_SavvoSwitch::factoryAnswers()
{
    Open(QStringLiteral("answers.php"), QStringLiteral("<?php echo 1;\n"));
    Row()->Activate(true);
    const TE::SyntaxParser::GRFactoryPtr factory = Factory();
    QVERIFY(factory);
    QCOMPARE(QString::fromStdWString(factory->GetBaseName()), QString());
    // It claims no file by its name, and builds only when forced.
    QVERIFY(!factory->IsMyDocument(m_open.last()));
    // The last argument is the force flag; with 0 the factory refuses and the document stays as
    // the PHP factory built it.
    QVERIFY(!factory->CreateDocument(Kit()->Parsed(m_open.last()), m_open.last(), 0));
    QCOMPARE(Language(m_open.last()), QStringLiteral("PHPGRDocFactory"));
    // Embedding is refused even for the plug-in's own language name, so neither the storage nor
    // the reader has to be real here.
    QVERIFY(!factory->CreateEmbeddedParser(nullptr, {}, L"Savvo"));

    // Forced, on any name: an HTML document with the Savvo pieces.
    auto reader = boost::make_shared<TE::SyntaxParser::CSimpleReader>(L"<b>{$x}</b>");
    // Naming the factory forces it, so the ".php" ending does not decide.
    const TE::SyntaxParser::GRDocumentPtr built = Documents()->CreateDocument(reader, L"forced.php", kFactory);
    QVERIFY(built);
    QCOMPARE(QString::fromStdWString(built->GetLanguage()), kSavvoFactory);
    QCOMPARE(int(built->GetComponents(L"CSavvoSemanticParser").size()), 1);
}

void tst_SavvoSwitch::menu()
{
    // Off comes first, because Activate() flips and the test starts with the plug-in off. The
    // menus are filled again for each state and must hold the same entries.
    for (bool on : {false, true}) {
        if (on)
            Row()->Activate(true);
        QMenu *plugins = m_fixture.FillMenus();
        QVERIFY(plugins);
        QAction *savvo = CFrameworkPluginFixture::Entry(plugins, QStringLiteral("Savvo"));
        QVERIFY2(savvo && savvo->menu(), on ? "on" : "off");
        QCOMPARE(CFrameworkPluginFixture::EntryTexts(savvo->menu()),
                 (QStringList{QStringLiteral("Install Savvo"), QStringLiteral("Go to www.savvo-templates.org")}));
    }
}

void tst_SavvoSwitch::iconFollowsTheStyle()
{
    const QColor shipped = CFrameworkPluginFixture::Centre(Plugin()->GetIcon());
    // If the shipped icon were already red at its centre, the comparisons after the style change
    // would prove nothing.
    QVERIFY(shipped != QColor(Qt::red));
    QVERIFY(m_fixture.ApplyRedStyle(QStringLiteral("savvo.ico")));
    // The icon is asked for again, since one fetched earlier would not change; the plug-in and its
    // row must both give the style's picture.
    QCOMPARE(CFrameworkPluginFixture::Centre(Plugin()->GetIcon()), QColor(Qt::red));
    QCOMPARE(CFrameworkPluginFixture::Centre(Row()->GetIcon()), QColor(Qt::red));
    m_fixture.ClearStyle();
}

TESSEL_PLUGIN_KIT_MAIN(tst_SavvoSwitch)
#include "tst_savvoswitch.moc"
