// The four JavaScript library plug-ins loaded together in the plug-in test kit, on the
// real parser, project model, help manager and code analyzer: their names and rows as
// one table, the stored state each reads and what each saves, the libraries the
// project announces, and their "Plug&ins" sub-menus with the addresses they open.

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "PluginLib/JavaScript/tests/JsKitChecks.h"

#include "Components/SelectaComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/IResourceManager.h"
#include "PluginLib/JavaScript/JsComponent.h"

#include <QDesktopServices>
#include <QtTest>

namespace {

// Each row holds the library file, the plug-in's name and the title of its row. The order counts:
// On() joins the titles in it, and the saved states are compared in it as well, so moving a row
// breaks expected values such as "Selecta+Panora+Facetor+Cometel".
std::vector<SJsRow> LibraryRows()
{
    return {{QStringLiteral("libSelecta.so"), L"Selecta Plugin", L"Selecta"},
            {QStringLiteral("libPanora.so"), L"Panora Plugin", L"Panora"},
            {QStringLiteral("libFacetor.so"), L"Facetor Plugin", L"Facetor"},
            {QStringLiteral("libCometel.so"), L"Cometel Plugin", L"Cometel"}};
}

} // namespace

// The plug-ins are loaded once for the whole class and shared by its test functions, so what one
// function leaves switched on or stored is seen by the next unless cleanup() or the function
// itself puts it back.
class tst_JsPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void firstStart();
    void identity_data();
    void identity();
    void iconsFollowTheStyle();
    void selectaAsksForItsAddOns();
    void stored_data();
    void stored();
    void activateAlwaysSwitches();
    void announcements_data();
    void announcements();
    void selectaAnnouncesItself();
    void panoraRelaxesTheHtmlChecker();
    void facetorNamesInTheHtmlChecker();
    void menus_data();
    void menus();
    void siteSettings();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // Plugin(), Js() and Row() look up by the plug-in's name, "Panora Plugin", not by the row
    // title "Panora" that On() gives.
    TE::SDK::IPlugin *Plugin(const std::wstring &name) const { return m_rows.Plugin(name); }
    TE::PluginLib::CJsComponent *Js(const std::wstring &name) const { return m_rows.Js(name); }
    TE::SDK::IPluginActivateHandler *Row(const std::wstring &name) const
    {
        return m_rows.Row(name);
    }
    // The rows that are on, in the table's order, joined by "+".
    QString On() const { return m_rows.On(); }
    void AllOff() { m_rows.AllOff(); }
    QStringList HtmlErrors(const QString &text) const { return HtmlCheckerErrors(Kit(), text); }
    TE::SDK::ITERegistryManager *Settings() const { return m_rows.Settings(); }

    CFrameworkPluginFixture m_fixture;
    // The kit is handed over as a function, because the fixture has not been started when the
    // members are constructed; each call asks the fixture for its present kit. The fixture is
    // declared first, so it is constructed before this member and destroyed after it.
    CJsRowSet m_rows{[this] { return m_fixture.Kit(); }, LibraryRows()};
    // Taken in initTestCase(), since cleanup() switches the rows off after the first test function
    // and the state of the start could not be read later.
    QString m_sFirstStart;
    QStringList m_firstSaved;
};

void tst_JsPlugins::initTestCase()
{
    // Start() is given Selecta alone; the other three libraries and the linter are named to the
    // fixture beforehand, so that one start brings up all of them.
    m_fixture.AlsoLoad({QStringLiteral("libPanora.so"),
                        QStringLiteral("libFacetor.so"),
                        QStringLiteral("libCometel.so")});
    m_fixture.UseLinter();
    // A failure here makes QtTest skip the test functions, so they can count on a started kit.
    QVERIFY2(m_fixture.Start(
                 {QStringLiteral("libSelecta.so"), L"Selecta Plugin", L"Selecta", {}, QString()}),
             qPrintable(m_fixture.Error()));
    // What the first start, with nothing stored, switched on and what it would save.
    m_sFirstStart = On();
    m_firstSaved = m_rows.Saved();
}

void tst_JsPlugins::cleanupTestCase()
{
    m_fixture.Stop();
}

// QtTest runs this after every test function and every data row, failed ones included. Each
// therefore begins with the four rows off, which the tests rely on because Activate() switches a
// row rather than setting it.
void tst_JsPlugins::cleanup()
{
    AllOff();
    // Selecta leaves "selectaactive" as the project's library when it is switched on; cleared
    // here, that name does not reach the next test. The rows go off first, so the clearing comes
    // last and stands.
    if (Kit()->Project())
        Kit()->Project()->SetCurrentLibrary(std::wstring());
}

void tst_JsPlugins::firstStart()
{
    // Of the four, Selecta alone comes on when nothing is stored.
    QCOMPARE(m_sFirstStart, QStringLiteral("Selecta"));
    QCOMPARE(m_firstSaved,
             (QStringList{QStringLiteral("active"),
                          QStringLiteral("none"),
                          QStringLiteral("none"),
                          QStringLiteral("none")}));
}

// The columns are fetched by name in identity(), so a name or type changed here must be changed
// there too. "icons" and "help" are compared as lists, order included; "classes" is the activate
// handler's class, a space, then the document manager's class.
void tst_JsPlugins::identity_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<QStringList>("help");
    QTest::addColumn<QString>("classes");

    // Selecta is the one row with two icon keys and two help handlers; in both lists the library
    // itself comes before its UI part.
    QTest::newRow("Selecta")
        << "libSelecta.so"
        << "Selecta Plugin"
        << "CJQComponent"
        << "Selecta"
        << "Wizard for installing; Autocomplete for Selecta library, Context and Dynamic Help"
        << QStringList{"selecta", "selectaui"}
        << QStringList{"CJQDynHelpHandler", "CJQUIDynHelpHandler"}
        << "CJQActivateHandler CJQDocumentManager";
    QTest::newRow("Panora") << "libPanora.so"
                            << "Panora Plugin"
                            << "CVJSComponent"
                            << "Panora"
                            << "Autocomplete for Panora, Context and Dynamic Help"
                            << QStringList{"panora"} << QStringList{"CVJSDynHelpHandler"}
                            << "CVJSActivateHandler CVJSDocumentManager";
    QTest::newRow("Facetor") << "libFacetor.so"
                             << "Facetor Plugin"
                             << "CAJSComponent"
                             << "Facetor"
                             << "Autocomplete for Facetor, Context and Dynamic Help"
                             << QStringList{"facetor"} << QStringList{"CAJSDynHelpHandler"}
                             << "CAJSActivateHandler CAJSDocumentManager";
    QTest::newRow("Cometel") << "libCometel.so"
                             << "Cometel Plugin"
                             << "CMJSComponent"
                             << "Cometel"
                             << "Autocomplete for Cometel, Context and Dynamic Help"
                             << QStringList{"cometel"} << QStringList{"CMJSDynHelpHandler"}
                             << "CMJSActivateHandler CMJSDocumentManager";
}

void tst_JsPlugins::identity()
{
    QFETCH(QString, library);
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, row);
    QFETCH(QString, description);
    QFETCH(QStringList, icons);
    QFETCH(QStringList, help);
    QFETCH(QString, classes);

    // Name and class, entry point, and one row with the plug-in's icon.
    m_rows.CheckIdentity(library, name, className, row, description);
    // A failed check inside CheckIdentity() returns from that helper only, not from this function.
    // Without this test the code below would go on to use a plug-in that may be missing and to
    // call front() on a list that may be empty.
    if (QTest::currentTestFailed())
        return;
    TE::SDK::IPlugin *plugin = Plugin(name.toStdWString());
    const std::vector<TE::SDK::IPluginActivateHandler *> handlers = plugin->GetActivateHandlers();

    // The icons of its row, under their keys.
    TE::PluginLib::CJsComponent *js = Js(name.toStdWString());
    QVERIFY(js);
    QStringList keys;
    // The keys are gathered in the order of the traits and compared after the loop, so a missing,
    // extra or moved icon shows up there, while an icon that is null fails at once with its key as
    // the message.
    for (const TE::PluginLib::SJsIconRow &icon : js->GetTraits().icons) {
        keys << QString::fromStdWString(icon.key);
        QVERIFY2(!js->GetIconOf(icon.key).isNull(), qPrintable(keys.back()));
    }
    QCOMPARE(keys, icons);

    // The classes the row names, and its help handlers in their order.
    auto *activate = dynamic_cast<TE::PluginLib::CJsActivateHandler *>(handlers.front());
    // Null here means that the row's handler is of some other type than the shared JavaScript one.
    QVERIFY(activate);
    // For Panora the joined text is "CVJSActivateHandler CVJSDocumentManager".
    QCOMPARE(QString::fromStdWString(activate->GetClassName() + L" "
                                     + js->GetDocumentManager().GetClassName()),
             classes);
    QCOMPARE(m_rows.HelpClasses(name.toStdWString()), help);
}

void tst_JsPlugins::iconsFollowTheStyle()
{
    TE::PluginLib::CJsComponent *selecta = Js(L"Selecta Plugin");
    QVERIFY(selecta);
    // Neither icon is red beforehand; otherwise the red found after the style is applied would
    // prove nothing.
    QVERIFY(CFrameworkPluginFixture::Centre(selecta->GetIcon()) != QColor(Qt::red));
    QVERIFY(CFrameworkPluginFixture::Centre(selecta->GetIconOf(L"selectaui")) != QColor(Qt::red));
    // The style is given a red picture for "selectaui" alone, so "selecta" serves as the control
    // and must keep its own colour.
    QVERIFY(m_fixture.ApplyRedStyle(QStringLiteral("selectaui.ico")));
    // The resource manager knows every icon the four registered.
    for (const wchar_t *key : {L"selecta", L"selectaui", L"panora", L"facetor", L"cometel"})
        QVERIFY(!Kit()->App()->GetResourceManager()->GetIcon(key).isNull());
    // sigIconsChanged: each icon is the resource manager's of its key.
    QCOMPARE(CFrameworkPluginFixture::Centre(selecta->GetIconOf(L"selectaui")), QColor(Qt::red));
    QVERIFY(CFrameworkPluginFixture::Centre(selecta->GetIcon()) != QColor(Qt::red));
    // Copies of a QIcon share one cacheKey(), so equal keys show that the plug-in holds the
    // resource manager's very icon and not another that looks the same.
    QCOMPARE(selecta->GetIconOf(L"selectaui").cacheKey(),
             Kit()->App()->GetResourceManager()->GetIcon(L"selectaui").cacheKey());
    // cleanup() does not touch the style, so it is taken off here before the next test looks at
    // icons.
    m_fixture.ClearStyle();
}

void tst_JsPlugins::selectaAsksForItsAddOns()
{
    auto *selecta = dynamic_cast<TE::Selecta::CJQComponent *>(Plugin(L"Selecta Plugin"));
    QVERIFY(selecta);
    QVERIFY(!selecta->GetUIIcon().isNull());
    // The UI icon is the "selectaui" one under another accessor, again compared by cacheKey().
    QCOMPARE(selecta->GetUIIcon().cacheKey(), selecta->GetIconOf(L"selectaui").cacheKey());
    // No "bootstrap" icon registered, then one.
    TE::SDK::IResourceManager *resources = Kit()->App()->GetResourceManager();
    // This has to come before AddIcon(): nothing in this class removes the blue square again, so
    // the icon is null only up to that call.
    QVERIFY(selecta->GetBootstrapIcon().isNull());
    QPixmap square(32, 32);
    square.fill(Qt::blue);
    resources->AddIcon(L"bootstrap", QIcon(square));
    // The plug-in was loaded long before the icon was added, yet it gives the new one, so the
    // answer is not fixed at load time.
    QCOMPARE(CFrameworkPluginFixture::Centre(selecta->GetBootstrapIcon()), QColor(Qt::blue));
    // No "Bootstrap Plugin" loaded: false. The same question of a loaded plug-in follows
    // its row each time it is asked.
    QVERIFY(!selecta->IsBootstrapPluginActive());
    QVERIFY(!selecta->IsPluginActive(L"Panora Plugin"));
    // The row is off after the previous cleanup(), so the first call switches it on and the
    // second, further down, switches it off. The arguments only tell the reader what is meant.
    Row(L"Panora Plugin")->Activate(true);
    QVERIFY(selecta->IsPluginActive(L"Panora Plugin"));
    Row(L"Panora Plugin")->Activate(false);
    QVERIFY(!selecta->IsPluginActive(L"Panora Plugin"));
    QVERIFY(!selecta->IsBootstrapPluginActive());
}

void tst_JsPlugins::stored_data()
{
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("on");
    // With no stored value the rows come up as on a first start, Selecta on and the rest off.
    QTest::newRow("absent") << true << QString() << "Selecta";
    QTest::newRow("none") << false << "none"
                          << "";
    QTest::newRow("active") << false << "active"
                            << "Selecta+Panora+Facetor+Cometel";
    // The words are matched exactly: "Active" with a capital is not "active" and gives the same
    // result as an absent value, as do "x" and the empty text. If it were read as "active", all
    // four rows would be on.
    QTest::newRow("Active") << false << "Active"
                            << "Selecta";
    QTest::newRow("x") << false << "x"
                       << "Selecta";
    QTest::newRow("empty") << false << ""
                           << "Selecta";
}

// "on" is the expected result of On(), so an empty text means that no row is on.
void tst_JsPlugins::stored()
{
    QFETCH(bool, absent);
    QFETCH(QString, value);
    QFETCH(QString, on);
    m_rows.CheckStored(absent, value, on);
}

void tst_JsPlugins::activateAlwaysSwitches()
{
    // The argument is not consulted: asked "on" again, it switches off.
    m_rows.CheckActivateSwitches(true);
    // As in identity(), a failure in the helper does not end this function by itself, and the
    // clicks below need all rows to be off.
    if (QTest::currentTestFailed())
        return;
    // The Plugins Manager's check box switches one plug-in.
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Panora")));
    QCOMPARE(On(), QStringLiteral("Panora"));
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Panora")));
    QCOMPARE(On(), QString());
}

void tst_JsPlugins::announcements_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("on");
    // Selecta goes by the start of the name, with case respected: "selecta.min.js" and "selecta"
    // match, while "xselecta" and "Selecta.js" do not.
    QTest::newRow("selecta.min.js") << "selecta.min.js"
                                    << "Selecta";
    QTest::newRow("selecta") << "selecta"
                             << "Selecta";
    // The name Selecta itself gives the project when it is switched on; it too begins with
    // "selecta" and so matches.
    QTest::newRow("selectaactive") << "selectaactive"
                                   << "Selecta";
    QTest::newRow("xselecta") << "xselecta"
                              << "";
    QTest::newRow("Selecta.js") << "Selecta.js"
                                << "";
    // Panora and Facetor answer to whole file names, the plain and the ".min" one. The bare "vue"
    // and the longer "vue.js.map" leave Panora off, as "angular" does Facetor.
    QTest::newRow("vue.js") << "vue.js"
                            << "Panora";
    QTest::newRow("vue.min.js") << "vue.min.js"
                                << "Panora";
    QTest::newRow("vue") << "vue"
                         << "";
    QTest::newRow("vue.js.map") << "vue.js.map"
                                << "";
    QTest::newRow("angular.js") << "angular.js"
                                << "Facetor";
    QTest::newRow("angular.min.js") << "angular.min.js"
                                    << "Facetor";
    QTest::newRow("angular") << "angular"
                             << "";
    // Cometel is not switched on by either form of its name.
    QTest::newRow("cometel.js") << "cometel.js"
                                << "";
    QTest::newRow("cometel") << "cometel"
                             << "";
}

void tst_JsPlugins::announcements()
{
    QFETCH(QString, library);
    QFETCH(QString, on);
    TE::Portfolio::IPortfolio *project = Kit()->Project();
    QVERIFY(project);
    // The project's library was emptied by cleanup() and all rows are off, so whatever is on
    // afterwards came from this announcement.
    project->SetCurrentLibrary(library.toStdWString());
    QCOMPARE(On(), on);
    // While on, another announcement changes nothing.
    project->SetCurrentLibrary(library.toStdWString());
    // Activate() switches whatever it is asked, so a plug-in that called it for every matching
    // announcement would go off here. This second comparison guards against that.
    QCOMPARE(On(), on);
    // Switched on by the project, it is saved as on.
    QCOMPARE(m_rows.Saved(), m_rows.SavedFor(on));
}

void tst_JsPlugins::selectaAnnouncesItself()
{
    TE::Portfolio::IPortfolio *project = Kit()->Project();
    QVERIFY(project);
    // "other.js" matches none of the plug-ins and serves as a marker: as long as the project still
    // has it, nobody has announced anything.
    project->SetCurrentLibrary(L"other.js");
    Row(L"Panora Plugin")->Activate(true);
    QCOMPARE(QString::fromStdWString(project->GetCurrentLibrary()), QStringLiteral("other.js"));
    // Switching Selecta on replaces the marker with "selectaactive".
    Row(L"Selecta Plugin")->Activate(true);
    QCOMPARE(QString::fromStdWString(project->GetCurrentLibrary()),
             QStringLiteral("selectaactive"));
    // Selecta's own announcement also matches its own rule, yet it stays on, and Panora is not
    // switched off by it.
    QCOMPARE(On(), QStringLiteral("Selecta+Panora"));
    // Off, it announces nothing.
    project->SetCurrentLibrary(L"other.js");
    Row(L"Selecta Plugin")->Activate(false);
    QCOMPARE(QString::fromStdWString(project->GetCurrentLibrary()), QStringLiteral("other.js"));
}

void tst_JsPlugins::panoraRelaxesTheHtmlChecker()
{
    const QString page = QStringLiteral("<p :title=\"t\" class=\"c\">x</p>");
    // An entry is a number, a colon and the attribute's name. The name here is ":title", with its
    // own colon, hence the two in a row; "class" is not reported.
    const QStringList reported{QStringLiteral("2002::title")};
    QCOMPARE(HtmlErrors(page), reported);
    // With Panora on, the ":title" entry goes and nothing takes its place.
    Row(L"Panora Plugin")->Activate(true);
    QCOMPARE(HtmlErrors(page), QStringList());
    // The others leave the checker as it is.
    Row(L"Selecta Plugin")->Activate(true);
    Row(L"Facetor Plugin")->Activate(true);
    Row(L"Cometel Plugin")->Activate(true);
    QCOMPARE(HtmlErrors(page), QStringList());
    // The other three are still on, so the entry coming back shows that the change hung on Panora
    // alone.
    Row(L"Panora Plugin")->Activate(false);
    QCOMPARE(HtmlErrors(page), reported);
    AllOff();
    QCOMPARE(HtmlErrors(page), reported);
}

void tst_JsPlugins::facetorNamesInTheHtmlChecker()
{
    // Told by Facetor as it loaded, whether it is on or off.
    const QString page = QStringLiteral("<div ng-click=\"go()\" ng-model=\"m\" ng-clack=\"x\">"
                                        "<ng-include src=\"'a.html'\"></ng-include></div>");
    // "ng-click", "ng-model" and the element "ng-include" pass, but the made-up "ng-clack" is
    // reported: names are known one by one, not by their "ng-" beginning.
    const QStringList reported{QStringLiteral("2002:ng-clack")};
    // Facetor is off at this point, after the last cleanup(); the result must be the same once it
    // is switched on below.
    QCOMPARE(HtmlErrors(page), reported);
    Row(L"Facetor Plugin")->Activate(true);
    QCOMPARE(HtmlErrors(page), reported);
}

void tst_JsPlugins::menus_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("Selecta") << "Selecta"
                             << QStringList{"Download library",
                                            "Go to selecta.js.org",
                                            "Go to mobile.selecta.js.org",
                                            "Go to ui.selecta.js.org"};
    QTest::newRow("Panora") << "Panora" << QStringList{"Download Framework", "Go to panora.js.org"};
    // Facetor's sub-menu ends in an entry that EntryTexts() gives as "|". The program test reads
    // the entry at the same place as "-".
    QTest::newRow("Facetor") << "Facetor"
                             << QStringList{"Download Framework", "Go to facetor.js.org", "|"};
    QTest::newRow("Cometel") << "Cometel"
                             << QStringList{"Download Framework", "Go to cometel.js.org"};
}

void tst_JsPlugins::menus()
{
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    // Present whether the plug-in is on or off.
    for (int round = 0; round < 2; ++round) {
        // Round 0 finds the plug-in off, as cleanup() left it; round 1 switches it on by the name
        // made from the title, "Panora" giving "Panora Plugin".
        if (round == 1)
            Row((title + QStringLiteral(" Plugin")).toStdWString())->Activate(true);
        // The menus are filled anew in each round, so the second looks at entries made while the
        // plug-in is on.
        QMenu *plugins = m_fixture.FillMenus();
        QVERIFY(plugins);
        QAction *submenu = CFrameworkPluginFixture::Entry(plugins, title);
        QVERIFY(submenu && submenu->menu());
        QCOMPARE(CFrameworkPluginFixture::EntryTexts(submenu->menu()), entries);
        QVERIFY(!submenu->icon().isNull());
    }
}

void tst_JsPlugins::siteSettings()
{
    // The sink must exist before the first command is triggered, as it gathers the opened
    // addresses that are compared at the end.
    CUrlSink sink;
    // Each command opens its setting's address; a setting that is not a web address
    // leaves the default.
    Settings()->SetValue(L"Plugins", L"SelectaMobileSiteAddress", L"http://127.0.0.1:9/mobile/");
    Settings()->SetValue(L"Plugins", L"FacetorSiteAddress", L"file:///etc/passwd");
    struct SEntry
    {
        QString title;
        QString text;
        QString address;
    };
    const SEntry entries[] = {
        {"Selecta", "Go to selecta.js.org", "https://selecta.js.org/"},
        {"Selecta", "Go to 127.0.0.1", "http://127.0.0.1:9/mobile/"},
        {"Selecta", "Go to ui.selecta.js.org", "https://ui.selecta.js.org/"},
        {"Panora", "Go to panora.js.org", "https://panora.js.org/"},
        {"Facetor", "Go to facetor.js.org", "https://facetor.js.org/"},
        {"Cometel", "Go to cometel.js.org", "https://cometel.js.org/"},
    };
    QMenu *plugins = m_fixture.FillMenus();
    QVERIFY(plugins);
    QStringList expected;
    for (const SEntry &entry : entries) {
        QAction *submenu = CFrameworkPluginFixture::Entry(plugins, entry.title);
        QVERIFY(submenu);
        QAction *command = CFrameworkPluginFixture::Entry(submenu->menu(), entry.text);
        QVERIFY2(command, qPrintable(entry.text));
        // Each address is noted as its command is triggered. The whole list is compared once after
        // the loop, so a command that opens nothing, opens two addresses or opens them out of turn
        // fails the test.
        command->trigger();
        expected << entry.address;
    }
    QCOMPARE(sink.Opened(), expected);
    // cleanup() does not reset these two settings, so they are overwritten here to keep the test's
    // addresses out of menus filled later.
    Settings()->SetValue(L"Plugins", L"SelectaMobileSiteAddress", L"");
    Settings()->SetValue(L"Plugins", L"FacetorSiteAddress", L"");
}

TESSEL_PLUGIN_KIT_MAIN(tst_JsPlugins)
#include "tst_jsplugins.moc"
