// Kinetra, Glowen, Spinal and Facetry loaded together in the plug-in test kit, on the
// real parser, project model, help manager and code analyzer (Panora beside them): their
// names and classes as one table, the stored state each reads and saves, the framework
// folder of an opened project switching them, their "Plug&ins" sub-menus, and Facetry's
// relaxed HTML attribute names beside Panora's.

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "PluginLib/JavaScript/tests/JsKitChecks.h"

#include "Interface/IPortfolio.h"
#include "PluginLib/JavaScript/JsComponent.h"

#include <QDesktopServices>
#include <QDir>
#include <QtTest>

#include <typeinfo>

namespace {

// Each row gives the library, the plug-in name that Plugin(), Js() and Row() look up, and the
// short name that On() prints. The row order fixes the order in On() and Saved(), so expected
// values such as "Kinetra+Facetry" depend on it. Panora has no row here and therefore never shows
// up in On().
std::vector<SJsRow> FrameworkRows()
{
    return {{QStringLiteral("libKinetra.so"), L"Kinetra Plugin", L"Kinetra"},
            {QStringLiteral("libGlowen.so"), L"Glowen Plugin", L"Glowen"},
            {QStringLiteral("libSpinal.so"), L"Spinal Plugin", L"Spinal"},
            {QStringLiteral("libFacetry.so"), L"Facetry Plugin", L"Facetry"}};
}

} // namespace

// All tests share one kit, started once in initTestCase(), so switches and an open project would
// carry over from one test to the next. Each test counts on cleanup() having left no project open
// and all plug-ins off.
class tst_JsFrameworks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void firstStart();
    void identity_data();
    void identity();
    void stored_data();
    void stored();
    void activateAlwaysSwitches();
    void detection_data();
    void detection();
    void closingSwitchesOffWhatTheUserSwitchedOn();
    void foundWhileOnChangesNothing();
    void anotherProjectWithoutTheFramework();
    void projectFolderRemovedWhileOpen();
    void storedWithTheProjectOpen();
    void facetryRelaxesTheHtmlChecker();
    void menus();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPlugin *Plugin(const std::wstring &name) const { return m_rows.Plugin(name); }
    TE::PluginLib::CJsComponent *Js(const std::wstring &name) const { return m_rows.Js(name); }
    TE::SDK::IPluginActivateHandler *Row(const std::wstring &name) const
    {
        return m_rows.Row(name);
    }
    // The four that are on, in the table's order, joined by "+".
    QString On() const { return m_rows.On(); }
    // m_rows knows only the four, so Panora is handled separately. IsActive() is asked first
    // because a switch that ignores its argument, as those of the four do, would turn an idle
    // plug-in on.
    void AllOff()
    {
        m_rows.AllOff();
        if (Row(L"Panora Plugin") && Row(L"Panora Plugin")->IsActive())
            Row(L"Panora Plugin")->Activate(false);
    }
    // A project folder holding the paths ("x/" a folder, else a file), opened.
    bool OpenProject(const QString &name, const QStringList &paths)
    {
        // The path is kept in m_sProject because some tests need the folder after the opening, to
        // delete from it or to open it again. Every call overwrites it. An empty path means the
        // folder could not be made, and nothing is opened then.
        m_sProject = Kit()->MakeFolder(name, paths);
        return !m_sProject.isEmpty() && Kit()->OpenProject(m_sProject);
    }
    QStringList HtmlErrors(const QString &text) const { return HtmlCheckerErrors(Kit(), text); }

    CFrameworkPluginFixture m_fixture;
    // The kit is fetched through a function on each use, since it is started only in
    // initTestCase(), long after this member is built.
    CJsRowSet m_rows{[this] { return m_fixture.Kit(); }, FrameworkRows()};
    // This and m_firstSaved are taken before the first test runs; later tests switch the plug-ins,
    // so the state of the very first start could not be read any more.
    QString m_sFirstStart;
    QStringList m_firstSaved;
    QString m_sProject;
};

void tst_JsFrameworks::initTestCase()
{
    // The extra libraries and the linter are requested before Start(), which brings the kit up
    // with Kinetra as its main plug-in.
    m_fixture.AlsoLoad({QStringLiteral("libGlowen.so"),
                        QStringLiteral("libSpinal.so"),
                        QStringLiteral("libFacetry.so"),
                        QStringLiteral("libPanora.so")});
    m_fixture.UseLinter();
    QVERIFY2(m_fixture.Start(
                 {QStringLiteral("libKinetra.so"), L"Kinetra Plugin", L"Kinetra", {}, QString()}),
             qPrintable(m_fixture.Error()));
    // What the first start, with nothing stored, switched on and what it would save.
    m_sFirstStart = On();
    m_firstSaved = m_rows.Saved();
}

void tst_JsFrameworks::cleanupTestCase()
{
    m_fixture.Stop();
}

// Runs after every test and every data row, also when a check failed halfway. Some tests, such as
// storedWithTheProjectOpen(), leave their project open and rely on the closing here.
void tst_JsFrameworks::cleanup()
{
    if (Kit()->Project() && Kit()->Project()->IsProjectOpen())
        Kit()->CloseProject();
    AllOff();
}

void tst_JsFrameworks::firstStart()
{
    QCOMPARE(m_sFirstStart, QString());
    // An empty "on" string stands for none of the four, so this expects the saved values of four
    // plug-ins that are off.
    QCOMPARE(m_firstSaved, m_rows.SavedFor(QString()));
}

// The "classes" column holds two names parted by one space, the activate handler first and the
// document manager second; identity() splits it and relies on that order. "removed" and "help" are
// compared as ordered lists.
void tst_JsFrameworks::identity_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("help");

    QTest::newRow("Kinetra") << "libKinetra.so"
                             << "Kinetra Plugin"
                             << "CRJSComponent"
                             << "Kinetra"
                             << "Autocomplete for Kinetra, Context and Dynamic Help"
                             << "kinetra"
                             << "CRJSActivateHandler CRJSDocumentManager"
                             << QStringList{"CRJSACHandler", "CRJSFunctionTTHandler"}
                             << QStringList{"CRJSDynHelpHandler"};
    QTest::newRow("Glowen") << "libGlowen.so"
                            << "Glowen Plugin"
                            << "CEJSComponent"
                            << "Glowen"
                            << "Autocomplete for Glowen, Context and Dynamic Help"
                            << "glowen"
                            << "CEJSActivateHandler CEJSDocumentManager"
                            << QStringList{"CEJSACHandler", "CEJSFunctionTTHandler"}
                            << QStringList{"CEJSDynHelpHandler"};
    QTest::newRow("Spinal") << "libSpinal.so"
                            << "Spinal Plugin"
                            << "CBJSComponent"
                            << "Spinal"
                            << "Autocomplete for Spinal, Context and Dynamic Help"
                            << "spinal"
                            << "CBJSActivateHandler CBJSDocumentManager"
                            << QStringList{"CBJSACHandler", "CBJSFunctionTTHandler"}
                            << QStringList{"CBJSDynHelpHandler"};
    QTest::newRow("Facetry") << "libFacetry.so"
                             << "Facetry Plugin"
                             << "CATSComponent"
                             << "Facetry"
                             << "Autocomplete for Facetry, Context and Dynamic Help"
                             << "facetor"
                             << "CATSActivateHandler CATSDocumentManager"
                             << QStringList{"CATSACHandler", "CATSFunctionTTHandler"}
                             << QStringList{"CATSDynHelpHandler"};
}

void tst_JsFrameworks::identity()
{
    QFETCH(QString, library);
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, row);
    QFETCH(QString, description);
    QFETCH(QString, icon);
    QFETCH(QString, classes);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, help);

    // Name and class, entry point, and one row with the plug-in's icon.
    m_rows.CheckIdentity(library, name, className, row, description);
    // A failed check inside the helper returns only from the helper. Without this test the code
    // would go on and might dereference a plug-in that was not found.
    if (QTest::currentTestFailed())
        return;
    TE::SDK::IPlugin *plugin = Plugin(name.toStdWString());
    // Dereferencing the pointer makes typeid give the type of the actual object, not of the
    // interface. The text of name() depends on the compiler and may carry lengths and namespaces
    // around the class name, hence contains() and not equality.
    QVERIFY(QByteArray(typeid(*plugin).name()).contains(className.toLatin1()));
    const std::vector<TE::SDK::IPluginActivateHandler *> handlers = plugin->GetActivateHandlers();
    TE::PluginLib::CJsComponent *js = Js(name.toStdWString());
    QVERIFY(js);
    // Checked before front() is used, which needs at least one element.
    QCOMPARE(js->GetTraits().icons.size(), size_t(1));
    QCOMPARE(QString::fromStdWString(js->GetTraits().icons.front().key), icon);

    // The row's own classes, by the names they report and by their types.
    auto *activate = dynamic_cast<TE::PluginLib::CJsActivateHandler *>(handlers.front());
    QVERIFY(activate);
    TE::PluginLib::CJsDocumentManager &documents = js->GetDocumentManager();
    // Both names are joined with the same single space that the data column uses, so one
    // comparison covers the pair.
    QCOMPARE(QString::fromStdWString(activate->GetClassName() + L" " + documents.GetClassName()),
             classes);
    // A class can report any name it likes, so the real types are checked as well. This catches a
    // subclass that is used but reports another name, or a right name reported by the wrong class.
    const QStringList types{QString::fromLatin1(typeid(*activate).name()),
                            QString::fromLatin1(typeid(documents).name())};
    const QStringList names = classes.split(QLatin1Char(' '));
    // Index 0 is the activate handler and index 1 the document manager in both lists. For Kinetra,
    // "CRJSActivateHandler" is sought in types[0] and "CRJSDocumentManager" in types[1].
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(types.at(i).contains(names.at(i)), qPrintable(types.at(i)));

    // The handler names switching off takes out, and the help handler it moves.
    std::vector<std::wstring> documentClasses;
    for (const TE::PluginLib::SJsDocumentRow &documentRow : js->GetTraits().documents)
        documentClasses.push_back(documentRow.className);
    QCOMPARE(JsNames(documentClasses), removed);
    QCOMPARE(m_rows.HelpClasses(name.toStdWString()), help);
}

// Only the exact text "active" switches a plug-in on. A capital letter, a trailing space, an empty
// value and a missing key all leave it off, so a change to how the value is compared shows up in
// one of these rows.
void tst_JsFrameworks::stored_data()
{
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("on");
    // With "absent" set, the value column has no meaning; the row stands for a settings key that
    // does not exist, as opposed to the "empty" row, where it exists without text.
    QTest::newRow("absent") << true << QString() << "";
    QTest::newRow("none") << false << "none"
                          << "";
    QTest::newRow("active") << false << "active"
                            << "Kinetra+Glowen+Spinal+Facetry";
    QTest::newRow("Active") << false << "Active"
                            << "";
    QTest::newRow("active ") << false << "active "
                             << "";
    QTest::newRow("empty") << false << ""
                           << "";
}

void tst_JsFrameworks::stored()
{
    QFETCH(bool, absent);
    QFETCH(QString, value);
    QFETCH(QString, on);
    m_rows.CheckStored(absent, value, on);
}

void tst_JsFrameworks::activateAlwaysSwitches()
{
    // The argument is not consulted: asked "on" again, it switches off.
    m_rows.CheckActivateSwitches(false);
    if (QTest::currentTestFailed())
        return;
    // The Plugins Manager's check box switches one plug-in.
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Glowen")));
    QCOMPARE(On(), QStringLiteral("Glowen"));
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Glowen")));
    QCOMPARE(On(), QString());
}

// A framework counts only as a folder with the exact name directly below the project's own
// node_modules: a file of that name, another case or a deeper node_modules switches nothing. The
// "React" row needs a file system that tells case apart.
void tst_JsFrameworks::detection_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("on");
    QTest::newRow("react folder") << QStringList{"node_modules/react/"} << "Kinetra";
    QTest::newRow("react file") << QStringList{"node_modules/react"} << "";
    QTest::newRow("React folder") << QStringList{"node_modules/React/"} << "";
    QTest::newRow("react elsewhere") << QStringList{"lib/node_modules/react/"} << "";
    QTest::newRow("ember-cli") << QStringList{"node_modules/ember-cli/"} << "Glowen";
    // "@angular" itself is what matters; the next rows have it without "core" and still expect
    // Facetry.
    QTest::newRow("@angular") << QStringList{"node_modules/@angular/core/"} << "Facetry";
    QTest::newRow("backbone") << QStringList{"node_modules/backbone/"} << "";
    QTest::newRow("react and @angular")
        << QStringList{"node_modules/react/", "node_modules/@angular/"} << "Kinetra+Facetry";
    // Spinal is missing from the result although its package folder is there, since it follows no
    // project.
    QTest::newRow("all four") << QStringList{"node_modules/react/",
                                             "node_modules/ember-cli/",
                                             "node_modules/backbone/",
                                             "node_modules/@angular/"}
                              << "Kinetra+Glowen+Facetry";
    QTest::newRow("none") << QStringList{"index.html"} << "";
}

void tst_JsFrameworks::detection()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, on);
    QVERIFY(OpenProject(QStringLiteral("detect"), paths));
    QCOMPARE(On(), on);
    // Nothing was switched on by hand in this test, so the closing has to bring back the state
    // with none on.
    Kit()->CloseProject();
    QCOMPARE(On(), QString());
}

void tst_JsFrameworks::closingSwitchesOffWhatTheUserSwitchedOn()
{
    // Both plug-ins are off at this point, so the call switches them on; a second call would
    // switch them off again whatever its argument.
    Row(L"Kinetra Plugin")->Activate(true);
    Row(L"Spinal Plugin")->Activate(true);
    QVERIFY(OpenProject(
        QStringLiteral("user"),
        {QStringLiteral("node_modules/react/"), QStringLiteral("node_modules/backbone/")}));
    // Kinetra was on before its folder was found. If the detection simply called the switch, it
    // would flip Kinetra off and leave "Spinal" here.
    QCOMPARE(On(), QStringLiteral("Kinetra+Spinal"));
    Kit()->CloseProject();
    // Kinetra's project goes and takes Kinetra with it; Spinal follows no project.
    QCOMPARE(On(), QStringLiteral("Spinal"));

    // Switched off by the user while its project is open, it stays off at the closing.
    QVERIFY(OpenProject(QStringLiteral("user"), {QStringLiteral("node_modules/react/")}));
    // Spinal is still on from the first half; only Kinetra was added by the opening.
    QCOMPARE(On(), QStringLiteral("Kinetra+Spinal"));
    // After this the closing meets a plug-in that is already off. It must check the state first,
    // as a blind flip would turn Kinetra on again.
    Row(L"Kinetra Plugin")->Activate(false);
    Kit()->CloseProject();
    QCOMPARE(On(), QStringLiteral("Spinal"));
}

// Drives the document manager directly, without a project, to show that both notifications set a
// state while the row's Activate() flips it. Starting from on, the calls found, gone, gone, found
// give on, off, off, on: repeating one changes nothing.
void tst_JsFrameworks::foundWhileOnChangesNothing()
{
    TE::PluginLib::CJsComponent *kinetra = Js(L"Kinetra Plugin");
    QVERIFY(kinetra);
    TE::PluginLib::CJsDocumentManager &documents = kinetra->GetDocumentManager();
    Row(L"Kinetra Plugin")->Activate(true);
    documents.FrameworkFound();
    QCOMPARE(On(), QStringLiteral("Kinetra"));
    documents.FrameworkGone();
    QCOMPARE(On(), QString());
    documents.FrameworkGone();
    QCOMPARE(On(), QString());
    documents.FrameworkFound();
    QCOMPARE(On(), QStringLiteral("Kinetra"));
}

void tst_JsFrameworks::anotherProjectWithoutTheFramework()
{
    QVERIFY(OpenProject(QStringLiteral("a"), {QStringLiteral("node_modules/react/")}));
    QCOMPARE(On(), QStringLiteral("Kinetra"));
    // Copied because the next OpenProject() replaces m_sProject with the path of B.
    const QString first = m_sProject;
    // Opening B closes A first.
    QVERIFY(OpenProject(QStringLiteral("b"), {QStringLiteral("index.html")}));
    QCOMPARE(On(), QString());
    // And A again, from B.
    QVERIFY(Kit()->OpenProject(first));
    QCOMPARE(On(), QStringLiteral("Kinetra"));
    // A is already open here. Whatever the kit does on such a repeated opening, Kinetra has to end
    // up on; a single stray flip would leave an empty string.
    QVERIFY(Kit()->OpenProject(first));
    QCOMPARE(On(), QStringLiteral("Kinetra"));
}

void tst_JsFrameworks::projectFolderRemovedWhileOpen()
{
    QVERIFY(OpenProject(QStringLiteral("removed"), {QStringLiteral("node_modules/@angular/")}));
    QCOMPARE(On(), QStringLiteral("Facetry"));
    // The folder that led to the detection is gone before the closing, so switching off cannot
    // depend on finding it again at that moment.
    QVERIFY(QDir(m_sProject + QStringLiteral("/node_modules")).removeRecursively());
    Kit()->CloseProject();
    QCOMPARE(On(), QString());
}

void tst_JsFrameworks::storedWithTheProjectOpen()
{
    QVERIFY(OpenProject(
        QStringLiteral("stored"),
        {QStringLiteral("node_modules/react/"), QStringLiteral("node_modules/@angular/")}));
    // A plug-in switched on by a project is saved just like one switched on by the user. As
    // stored() shows, "active" then switches it on at the next start, even with no such project
    // open.
    QCOMPARE(m_rows.Saved(),
             (QStringList{QStringLiteral("active"),
                          QStringLiteral("none"),
                          QStringLiteral("none"),
                          QStringLiteral("active")}));
}

void tst_JsFrameworks::facetryRelaxesTheHtmlChecker()
{
    const QString page = QStringLiteral("<a :href=\"x\">x</a>");
    const QStringList reported{QStringLiteral("2002::href")};
    // The attribute name ":href" is what the checker reports. It is measured before any switch, so
    // the later empty lists are known to come from a plug-in and not from a checker that finds
    // nothing.
    QCOMPARE(HtmlErrors(page), reported);
    Row(L"Facetry Plugin")->Activate(true);
    QCOMPARE(HtmlErrors(page), QStringList());
    Row(L"Facetry Plugin")->Activate(false);
    QCOMPARE(HtmlErrors(page), reported);
    // The others leave the checker as it is.
    Row(L"Kinetra Plugin")->Activate(true);
    Row(L"Glowen Plugin")->Activate(true);
    Row(L"Spinal Plugin")->Activate(true);
    // These three stay on for the rest of the test, so every later change in the errors comes from
    // Facetry or Panora alone.
    QCOMPARE(HtmlErrors(page), reported);
    // Panora relaxes it too: Facetry's switch-off leaves Panora's names relaxed, and
    // the other way round.
    Row(L"Panora Plugin")->Activate(true);
    Row(L"Facetry Plugin")->Activate(true);
    Row(L"Facetry Plugin")->Activate(false);
    // Both plug-ins relax the same name, so each one's claim must be kept apart. If switching
    // Facetry off simply removed the name, the error would be back here although Panora is still
    // on.
    QCOMPARE(HtmlErrors(page), QStringList());
    Row(L"Facetry Plugin")->Activate(true);
    Row(L"Panora Plugin")->Activate(false);
    QCOMPARE(HtmlErrors(page), QStringList());
    // Now the last of the two goes, and only then may the checker report the attribute again.
    Row(L"Facetry Plugin")->Activate(false);
    QCOMPARE(HtmlErrors(page), reported);
    // Switched on by its project and off at the closing, the same.
    QVERIFY(OpenProject(QStringLiteral("html"), {QStringLiteral("node_modules/@angular/")}));
    QCOMPARE(HtmlErrors(page), QStringList());
    Kit()->CloseProject();
    QCOMPARE(HtmlErrors(page), reported);
}

void tst_JsFrameworks::menus()
{
    struct SEntry
    {
        QString title;
        QStringList texts;
        QString address;
    };
    // "Create Project" first where the plug-in has a project type, then the download
    // command where it has one, the site last.
    const SEntry entries[] = {
        {"Kinetra",
         {"Create Project", "Download Library", "Go to kinetra.dev"},
         "https://kinetra.dev/"},
        {"Glowen", {"Create Project", "Go to glowenjs.com"}, "https://glowenjs.com/"},
        {"Spinal", {"Download Framework", "Go to spinaljs.org"}, "https://spinaljs.org/"},
        {"Facetry", {"Create Project", "Go to facetry.dev"}, "https://facetry.dev/"},
    };
    // Lives outside the loop so that it gathers the addresses of both rounds: two rounds of four
    // entries give eight in all.
    CUrlSink sink;
    QStringList expected;
    // Present whether the plug-ins are on or off.
    for (int round = 0; round < 2; ++round) {
        // Round 0 runs with all off, as cleanup() left them. Activating flips, so this must happen
        // exactly once, before the second round.
        if (round == 1) {
            for (const SJsRow &row : m_rows.Rows())
                Row(row.name)->Activate(true);
        }
        // Filled again in each round, so the second one tests a menu built while the plug-ins are
        // on.
        QMenu *plugins = m_fixture.FillMenus();
        QVERIFY(plugins);
        for (const SEntry &entry : entries) {
            QAction *submenu = CFrameworkPluginFixture::Entry(plugins, entry.title);
            // Both pointers are checked first, as the lines below use the sub-menu without asking
            // again; the title in the message tells which plug-in failed.
            QVERIFY2(submenu && submenu->menu(), qPrintable(entry.title));
            QCOMPARE(CFrameworkPluginFixture::EntryTexts(submenu->menu()), entry.texts);
            // The site entry has to stay last in "texts", since the entry triggered here is picked
            // by that position. For Spinal it is "Go to spinaljs.org", which should open the
            // address noted in the next line.
            CFrameworkPluginFixture::Entry(submenu->menu(), entry.texts.last())->trigger();
            expected << entry.address;
        }
    }
    // Compared as a whole list, so an address opened twice, left out or in the wrong order fails
    // as well.
    QCOMPARE(sink.Opened(), expected);
}

TESSEL_PLUGIN_KIT_MAIN(tst_JsFrameworks)
#include "tst_jsframeworks.moc"
