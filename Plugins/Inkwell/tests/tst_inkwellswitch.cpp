// The Inkwell plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its Plugins Manager row and registrations, switching as one
// table (stored state, the row, sites opened and closed -> library, row, help handler,
// documents, what is saved), the Plugins Manager's check box, the shipped completion
// library, the theme files the parser is asked about, and the "Inkwell" sub-menu.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Interface/IParserComponent.h"
#include "Interface/ISymbolStore.h"

#include <QtTest>

namespace {

// The two whole answers State() can give in these tests, field by field: library, ticked row,
// active help handler, equipped documents. The 1 is the single PHP document kept open by
// initTestCase(). When off, the three names are empty and only their separators remain, hence "; ;
// ; 0".
const QString kOn = QStringLiteral("Inkwell; Inkwell; CInkwellDynHelpHandler; 1");
const QString kOff = QStringLiteral("; ; ; 0");

// Separators show up as "|", so a comparison also catches a changed grouping. The menu must not be
// null.
QStringList Texts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

} // namespace

// One fixture, with its plug-in and open document, serves all test functions and data rows. They
// stay independent only because cleanup() puts the state back after each of them.
class tst_InkwellSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void rowAndRegistrations();
    void switching_data();
    void switching();
    void pluginsManagerRow();
    void completionWhileOn();
    void themeFiles_data();
    void themeFiles();
    void menu();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPlugin *Plugin() const { return m_fixture.Plugin(); }
    // Index 0 is enough since the plug-in registers a single row, as rowAndRegistrations() checks.
    TE::SDK::IPluginActivateHandler *Row() const { return m_fixture.Handler(0); }
    // "library on; row on; active help handler; documents equipped" of the present state.
    QString State() const
    {
        // Joining four separate observations into one string lets a single comparison show which
        // of them failed to follow the switch. The help handler is looked up by the prefix
        // "CInkwell", the documents by their manager's class name.
        return QStringLiteral("%1; %2; %3; %4")
            .arg(m_fixture.LibrariesOn(), m_fixture.RowsOn(), m_fixture.HelpHandlers(true, QStringLiteral("CInkwell")),
                 QString::number(m_fixture.Equipped(L"CWPDocManager")));
    }
    // A project folder: "dir-site" (a wp-content folder), "file-site" (a wp-content
    // file), "plain" (wp-content only one level down).
    QString Folder(const QString &name) const { return m_folders.value(name); }

    // Usable only between Start() and Stop(); the accessors above all go through it.
    CFrameworkPluginFixture m_fixture;
    // Filled once in initTestCase(). A name that is not in the map gives an empty path, so a new
    // folder name in a data table needs an entry here.
    QMap<QString, QString> m_folders;
};

void tst_InkwellSwitch::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libInkwell.so"), L"Inkwell Plugin", L"Inkwell", {L"Inkwell"},
                              QStringLiteral("Inkwell: ")}),
             qPrintable(m_fixture.Error()));
    // An entry ending in "/" becomes a folder, one ending in "=" a file. Both sites have
    // "wp-content" directly in the project folder; "plain" has it one level too deep and must not
    // count as a site.
    m_folders[QStringLiteral("dir-site")] = m_fixture.Folder({QStringLiteral("wp-content/themes/")});
    m_folders[QStringLiteral("file-site")] = m_fixture.Folder({QStringLiteral("wp-content=")});
    m_folders[QStringLiteral("plain")] = m_fixture.Folder({QStringLiteral("sub/wp-content/")});
    // A PHP document open all along: the document manager follows it or not.
    QVERIFY(m_fixture.KeepOpen());
}

void tst_InkwellSwitch::cleanupTestCase()
{
    m_fixture.Stop();
}

// Qt Test calls this after every data row too, and also after a failed one. switching() relies on
// it, as each row begins by checking for the off state.
void tst_InkwellSwitch::cleanup()
{
    m_fixture.Reset();
}

void tst_InkwellSwitch::rowAndRegistrations()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CInkwellComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    bool icons = true;
    QCOMPARE(m_fixture.Rows(&icons),
             QStringList{QStringLiteral("Inkwell: Wizard for installing; Autocomplete for Inkwell Template Tags and "
                                        "Functions with Arguments, Context and Dynamic Help")});
    QVERIFY(icons);
    // Off at the first start: the help handler parked.
    QCOMPARE(State(), kOff);
    // The false asks for the parked handlers, where State() asks for the active ones: switched
    // off, the handler is still registered and merely set aside.
    QCOMPARE(m_fixture.HelpHandlers(false, QStringLiteral("CInkwell")), QStringLiteral("CInkwellDynHelpHandler"));
}

void tst_InkwellSwitch::switching_data()
{
    // The stored text loaded first ("-": nothing loaded, the plug-in off).
    QTest::addColumn<QString>("stored");
    // Blank-separated: "on", "off" (the row), "open:<folder>", "close".
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("state");
    // What a shut-down stores afterwards.
    QTest::addColumn<QString>("saved");
    // The library's switching steps, in order.
    QTest::addColumn<QStringList>("steps");

    const QString libOn = QStringLiteral("library Inkwell on");
    const QString libOff = QStringLiteral("library Inkwell off");
    // The stored text is compared exactly: "active" switches on, while "Active", the plug-in's own
    // name and an empty text all leave it off and are saved back as "none".
    QTest::newRow("stored active") << "active" << "" << kOn << "active" << QStringList{libOn};
    QTest::newRow("stored Active") << "Active" << "" << kOff << "none" << QStringList();
    QTest::newRow("stored none") << "none" << "" << kOff << "none" << QStringList();
    QTest::newRow("stored empty") << "" << "" << kOff << "none" << QStringList();
    QTest::newRow("stored key") << "Inkwell" << "" << kOff << "none" << QStringList();
    // The second "on" must do nothing: one library step is expected, not two.
    QTest::newRow("row on twice") << "-" << "on on" << kOn << "active" << QStringList{libOn};
    QTest::newRow("row off") << "active" << "off" << kOff << "none" << QStringList{libOn, libOff};
    QTest::newRow("site folder") << "-" << "open:dir-site" << kOn << "active" << QStringList{libOn};
    QTest::newRow("site file") << "-" << "open:file-site" << kOn << "active" << QStringList{libOn};
    QTest::newRow("site closed") << "-" << "open:dir-site close" << kOff << "none" << QStringList{libOn, libOff};
    // Closing a site switches the plug-in off even if the user had ticked it before. Closing a
    // plain project, as in the next row, leaves the user's choice alone.
    QTest::newRow("site closed, on by the user") << "-" << "on open:file-site close" << kOff << "none"
                                                 << QStringList{libOn, libOff};
    QTest::newRow("plain project, on by the user") << "-" << "on open:plain close" << kOn << "active"
                                                   << QStringList{libOn};
    QTest::newRow("plain project") << "-" << "open:plain" << kOff << "none" << QStringList();
    QTest::newRow("stored active, plain closed") << "active" << "open:plain close" << kOn << "active"
                                                 << QStringList{libOn};
}

void tst_InkwellSwitch::switching()
{
    QFETCH(QString, stored);
    QFETCH(QString, events);
    QFETCH(QString, state);
    QFETCH(QString, saved);
    QFETCH(QStringList, steps);
    QCOMPARE(State(), kOff);
    // "-" differs from an empty text: the empty one is stored and loaded like any other value,
    // while "-" skips LoadState() altogether.
    if (stored != QLatin1String("-")) {
        m_fixture.SetStored(stored);
        Plugin()->LoadState();
    }
    // Nothing below writes the setting; only a shut-down does.
    m_fixture.SetStored(QStringLiteral("untouched"));
    // Empty events give no turn of the loop. "open:dir-site" loses its first five characters,
    // "open:", and the remaining "dir-site" is looked up by Folder(); any word not matched earlier
    // is treated as such an open event.
    for (const QString &event : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (event == QLatin1String("on") || event == QLatin1String("off"))
            Row()->Activate(event == QLatin1String("on"));
        else if (event == QLatin1String("close"))
            Kit()->CloseProject();
        else
            QVERIFY(Kit()->OpenProject(Folder(event.mid(5))));
    }
    QCOMPARE(State(), state);
    // The end state alone would not show a needless off and on in between; the trace does, as its
    // library steps must match in number and order.
    QCOMPARE(m_fixture.NewTrace().filter(QStringLiteral("library")), steps);
    // Has to come before SavedState(), which plays the shut-down that does write the setting.
    QCOMPARE(m_fixture.Stored(), QStringLiteral("untouched"));
    QCOMPARE(m_fixture.SavedState(), saved);
}

// The same click is used for both directions, so the second one also shows that the check box
// follows the state the first one left.
void tst_InkwellSwitch::pluginsManagerRow()
{
    QCOMPARE(m_fixture.TickedInManager(), QString());
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Inkwell")));
    QCOMPARE(State(), kOn);
    QCOMPARE(m_fixture.TickedInManager(), QStringLiteral("Inkwell"));
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Inkwell")));
    QCOMPARE(State(), kOff);
}

void tst_InkwellSwitch::completionWhileOn()
{
    const QString text = QStringLiteral("<?php\nthe_ti\n$q = new WP_Qu\n");
    // Pairs of the prefix in the text and the word expected for it.
    const QList<std::pair<QString, QString>> words{{QStringLiteral("the_ti"), QStringLiteral("the_title")},
                                                   {QStringLiteral("WP_Qu"), QStringLiteral("WP_Query")}};
    Row()->Activate(true);
    QCOMPARE(m_fixture.Offered(text, words), (QStringList{QStringLiteral("the_title"), QStringLiteral("WP_Query")}));
    Row()->Activate(false);
    // The same text with the plug-in off offers neither word, which shows that they come from the
    // plug-in's library and not from the parser itself.
    QCOMPARE(m_fixture.Offered(text, words), QStringList());
}

void tst_InkwellSwitch::themeFiles_data()
{
    QTest::addColumn<QString>("project");   // "" for none
    QTest::addColumn<QString>("path");      // below the project folder ("dir-site" without one)
    QTest::addColumn<int>("wanted");

    QTest::newRow("theme style") << "dir-site" << "/wp-content/themes/t1/style.css" << 1;
    // In "file-site" wp-content is a file, so this path can't exist on disk; the expected 1 shows
    // that the answer rests on the path's text and the open project.
    QTest::newRow("theme template") << "file-site" << "/wp-content/themes/t1/index.html" << 1;
    // The folder alone is not wanted, only what lies below it; the rows after it vary one
    // condition each: another wp-content folder, letter case, the kind of project, no project.
    QTest::newRow("themes folder itself") << "dir-site" << "/wp-content/themes" << 0;
    QTest::newRow("plug-in file") << "dir-site" << "/wp-content/plugins/p/readme.txt" << 0;
    QTest::newRow("other case") << "dir-site" << "/wp-content/Themes/t1/style.css" << 0;
    QTest::newRow("not a site") << "plain" << "/wp-content/themes/t1/style.css" << 0;
    QTest::newRow("no project") << "" << "/wp-content/themes/t1/style.css" << 0;
}

void tst_InkwellSwitch::themeFiles()
{
    QFETCH(QString, project);
    QFETCH(QString, path);
    QFETCH(int, wanted);
    TE::SyntaxParser::IGRPhpServices *php = Kit()->Parser()->GetPhpServices();
    QVERIFY(php);
    // Without a project the path is still taken from "dir-site", the site just closed, so it is a
    // path that was wanted a moment before.
    const QString folder = Folder(project.isEmpty() ? QStringLiteral("dir-site") : project);
    int starts = 0;
    // Disconnects itself when the function is left, also by a failing check. Being declared after
    // the counter, it is destroyed before it, so the slot never touches a dead variable.
    boost::signals2::scoped_connection counting = php->sigProjectStart.connect([&starts] { ++starts; });
    // A site open before: its flag must not outlive it.
    QVERIFY(Kit()->OpenProject(Folder(QStringLiteral("dir-site"))));
    // The start may arrive only after OpenProject() has returned, so the wait keeps the event loop
    // running for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(starts > 0, 30000);
    QCOMPARE(php->sigWantsFile((Folder(QStringLiteral("dir-site")) + QStringLiteral("/wp-content/themes/a/b.css"))
                                   .toStdWString()),
             1);
    Kit()->CloseProject();
    if (!project.isEmpty()) {
        // Without the reset the count from the first site would end the wait below at once, and
        // the question could be asked before the new project's start.
        starts = 0;
        QVERIFY(Kit()->OpenProject(folder));
        // The parser's own start on the opened project decides.
        QTRY_VERIFY_WITH_TIMEOUT(starts > 0, 30000);
    }
    QCOMPARE(php->sigWantsFile((folder + path).toStdWString()), wanted);
}

void tst_InkwellSwitch::menu()
{
    QMenu *plugins = m_fixture.FillMenus();
    QVERIFY(plugins);
    QAction *entry = CFrameworkPluginFixture::Entry(plugins, QStringLiteral("Inkwell"));
    // Stays null both when the entry is missing and when it has no sub-menu; the check below then
    // prints what the menu held instead.
    QMenu *inkwell = entry ? entry->menu() : nullptr;
    QVERIFY2(inkwell, qPrintable(Texts(plugins).join(QLatin1Char(','))));
    QCOMPARE(Texts(inkwell), (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to www.inkwell.org")}));
    // The plug-in is off here, so both entries have to be usable without an open site.
    for (QAction *action : inkwell->actions())
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
}

TESSEL_PLUGIN_KIT_MAIN(tst_InkwellSwitch)
#include "tst_inkwellswitch.moc"
