// The Inkwell plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its Plugins Manager row and registrations, switching as one
// table (stored state, the row, sites opened and closed -> library, row, help handler,
// documents, what is saved), the shipped completion library, the theme files the parser is asked about, and the
// "Inkwell" sub-menu.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"
#include "App/tests/kit/TraceLog.h"

#include "App/App/PluginManager.h"
#include "App/App/PluginsActivateDialog.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/Document/TesselDoc.h"
#include "App/Menu/Menu.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "Interface/ITERegistryManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const wchar_t kPlugin[] = L"Inkwell Plugin";

QStringList Texts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

QMenu *SubMenu(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action->menu();
    }
    return nullptr;
}

} // namespace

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
    TE::SDK::IPlugin *Plugin() const { return m_pKit->Plugins()->GetPlugin(kPlugin); }
    TE::SDK::IPluginActivateHandler *Row() const { return Plugin()->GetActivateHandlers().at(0); }
    // "library; row; help handler; documents equipped" of the present state.
    QString State() const;
    void SetStored(const QString &value) { StorePluginState(m_pKit->App(), L"Inkwell", value); }
    QString Stored() const { return StoredPluginState(m_pKit->App(), L"Inkwell"); }
    // The plug-in's switching steps written to the lifecycle log since the last call.
    QStringList NewTrace() { return m_trace.Fresh(QStringLiteral("Inkwell: ")); }
    // A project folder below the work folder: "dir-site" (wp-content folder),
    // "file-site" (wp-content file), "plain".
    QString Folder(const QString &name) const;

    CTraceLog m_trace;
    std::unique_ptr<CPluginTestKit> m_pKit;
    CTesselDoc *m_pDocument = nullptr;
};

void tst_InkwellSwitch::initTestCase()
{
    QVERIFY(m_trace.IsValid());
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    const QString library = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libInkwell.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
    const QString work = m_pKit->WorkDir();
    QVERIFY(QDir().mkpath(work + QStringLiteral("/dir-site/wp-content/themes")));
    QVERIFY(writeAll(work + QStringLiteral("/file-site/wp-content"), ""));
    // "wp-content" one level down does not make a site.
    QVERIFY(QDir().mkpath(work + QStringLiteral("/plain/sub/wp-content")));
    // A PHP document open all along: the document manager follows it or not.
    m_pDocument = m_pKit->Open(QStringLiteral("page.php"), QStringLiteral("<?php\n$x = 1;\n"));
    QVERIFY(m_pDocument);
    QVERIFY(m_pKit->Parsed(m_pDocument));
}

void tst_InkwellSwitch::cleanupTestCase()
{
    if (m_pDocument)
        m_pKit->Close(m_pDocument);
    m_pKit.reset();
}

void tst_InkwellSwitch::cleanup()
{
    if (m_pKit && m_pKit->Project() && m_pKit->Project()->IsProjectOpen())
        m_pKit->CloseProject();
    Row()->Activate(false);
}

QString tst_InkwellSwitch::Folder(const QString &name) const
{
    return m_pKit->WorkDir() + QLatin1Char('/') + name;
}

QString tst_InkwellSwitch::State() const
{
    const bool library = m_pKit->Parser()->GetACLibraries()->IsActive(L"Inkwell");
    const QStringList help
        = HelpHandlerNames(m_pKit->HelpManager()->GetActiveHandlers(), QStringLiteral("CInkwell"));
    const size_t marks = m_pKit->Parsed(m_pDocument)->GetComponents(L"CWPDocManager").size();
    return QStringLiteral("%1; %2; %3; %4")
        .arg(library ? QStringLiteral("library") : QString(), Row()->IsActive() ? QStringLiteral("row") : QString(),
             help.join(QLatin1Char('+')), QString::number(marks));
}

void tst_InkwellSwitch::rowAndRegistrations()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CInkwellComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    QCOMPARE(Plugin()->GetActivateHandlers().size(), size_t(1));
    QCOMPARE(QString::fromStdWString(Row()->GetName()), QStringLiteral("Inkwell"));
    QCOMPARE(QString::fromStdWString(Row()->GetDescription()),
             QStringLiteral("Wizard for installing; Autocomplete for Inkwell Template Tags and Functions with "
                            "Arguments, Context and Dynamic Help"));
    QVERIFY(!Row()->GetIcon().isNull());
    // Off at the first start: the library registered, the help handler parked.
    QCOMPARE(State(), QStringLiteral("; ; ; 0"));
    QCOMPARE(HelpHandlerNames(m_pKit->HelpManager()->GetParkedHandlers(), QStringLiteral("CInkwell")),
             QStringList{QStringLiteral("CInkwellDynHelpHandler")});
}

void tst_InkwellSwitch::completionWhileOn()
{
    const QString text = QStringLiteral("<?php\nthe_ti\n$q = new WP_Qu\n");
    for (bool on : {true, false}) {
        Row()->Activate(on);
        CTesselDoc *document = m_pKit->Open(QStringLiteral("complete.php"), text);
        QVERIFY(document);
        const QStringList tag = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("the_ti")));
        const QStringList type = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("WP_Qu")));
        QCOMPARE(tag.contains(QStringLiteral("the_title")), on);
        QCOMPARE(type.contains(QStringLiteral("WP_Query")), on);
        m_pKit->Close(document);
    }
}

void tst_InkwellSwitch::switching_data()
{
    // The stored text loaded first ("-": nothing loaded, the plug-in off).
    QTest::addColumn<QString>("stored");
    // Blank-separated: "on", "off" (the row), "open:<folder>", "close".
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("state");
    // What SaveState writes afterwards.
    QTest::addColumn<QString>("saved");
    // The library's switching steps, in order.
    QTest::addColumn<QStringList>("steps");

    const QString on = QStringLiteral("library; row; CInkwellDynHelpHandler; 1");
    const QString off = QStringLiteral("; ; ; 0");
    const QString libOn = QStringLiteral("library Inkwell on");
    const QString libOff = QStringLiteral("library Inkwell off");
    QTest::newRow("stored active") << "active" << "" << on << "active" << QStringList{libOn};
    QTest::newRow("stored Active") << "Active" << "" << off << "none" << QStringList();
    QTest::newRow("stored none") << "none" << "" << off << "none" << QStringList();
    QTest::newRow("stored empty") << "" << "" << off << "none" << QStringList();
    QTest::newRow("stored key") << "Inkwell" << "" << off << "none" << QStringList();
    QTest::newRow("row on twice") << "-" << "on on" << on << "active" << QStringList{libOn};
    QTest::newRow("row off") << "active" << "off" << off << "none" << QStringList{libOn, libOff};
    QTest::newRow("site folder") << "-" << "open:dir-site" << on << "active" << QStringList{libOn};
    QTest::newRow("site file") << "-" << "open:file-site" << on << "active" << QStringList{libOn};
    QTest::newRow("site closed") << "-" << "open:dir-site close" << off << "none" << QStringList{libOn, libOff};
    QTest::newRow("site closed, on by the user") << "-" << "on open:file-site close" << off << "none"
                                                 << QStringList{libOn, libOff};
    QTest::newRow("plain project, on by the user") << "-" << "on open:plain close" << on << "active"
                                                   << QStringList{libOn};
    QTest::newRow("plain project") << "-" << "open:plain" << off << "none" << QStringList();
    QTest::newRow("stored active, plain closed") << "active" << "open:plain close" << on << "active"
                                                 << QStringList{libOn};
}

void tst_InkwellSwitch::switching()
{
    QFETCH(QString, stored);
    QFETCH(QString, events);
    QFETCH(QString, state);
    QFETCH(QString, saved);
    QFETCH(QStringList, steps);
    QCOMPARE(State(), QStringLiteral("; ; ; 0"));
    NewTrace();
    if (stored != QLatin1String("-")) {
        SetStored(stored);
        Plugin()->LoadState();
    }
    // Nothing below writes the setting; only SaveState does.
    SetStored(QStringLiteral("untouched"));
    for (const QString &event : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (event == QLatin1String("on") || event == QLatin1String("off"))
            Row()->Activate(event == QLatin1String("on"));
        else if (event == QLatin1String("close"))
            m_pKit->CloseProject();
        else
            QVERIFY(m_pKit->OpenProject(Folder(event.mid(5))));
    }
    QCOMPARE(State(), state);
    QCOMPARE(NewTrace().filter(QStringLiteral("library")), steps);
    QCOMPARE(Stored(), QStringLiteral("untouched"));
    Plugin()->SaveState();
    QCOMPARE(Stored(), saved);
}

void tst_InkwellSwitch::pluginsManagerRow()
{
    CPluginsActivateDialog dialog(nullptr, m_pKit->Plugins());
    CPluginCheckBox *row = FindPluginRow(dialog, QStringLiteral("Inkwell"));
    QVERIFY(row);
    QVERIFY(!row->IsChecked());
    row->GetCheckBox()->click();
    dialog.accept();
    QCOMPARE(State(), QStringLiteral("library; row; CInkwellDynHelpHandler; 1"));

    CPluginsActivateDialog again(nullptr, m_pKit->Plugins());
    CPluginCheckBox *ticked = FindPluginRow(again, QStringLiteral("Inkwell"));
    QVERIFY(ticked && ticked->IsChecked());
    ticked->GetCheckBox()->click();
    again.accept();
    QCOMPARE(State(), QStringLiteral("; ; ; 0"));
}

void tst_InkwellSwitch::themeFiles_data()
{
    QTest::addColumn<QString>("project");   // "" for none
    QTest::addColumn<QString>("path");      // below the project folder ("dir-site" without one)
    QTest::addColumn<int>("wanted");

    QTest::newRow("theme style") << "dir-site" << "/wp-content/themes/t1/style.css" << 1;
    QTest::newRow("theme template") << "file-site" << "/wp-content/themes/t1/index.html" << 1;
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
    TE::SyntaxParser::IGRPhpServices *php = m_pKit->Parser()->GetPhpServices();
    QVERIFY(php);
    const QString folder = Folder(project.isEmpty() ? QStringLiteral("dir-site") : project);
    int starts = 0;
    boost::signals2::scoped_connection counting = php->sigProjectStart.connect([&starts] { ++starts; });
    // A site open before: its flag must not outlive it.
    QVERIFY(m_pKit->OpenProject(Folder(QStringLiteral("dir-site"))));
    QTRY_VERIFY_WITH_TIMEOUT(starts > 0, 30000);
    QCOMPARE(php->sigWantsFile((Folder(QStringLiteral("dir-site")) + QStringLiteral("/wp-content/themes/a/b.css"))
                                   .toStdWString()),
             1);
    m_pKit->CloseProject();
    if (!project.isEmpty()) {
        starts = 0;
        QVERIFY(m_pKit->OpenProject(folder));
        // The parser's own start on the opened project decides.
        QTRY_VERIFY_WITH_TIMEOUT(starts > 0, 30000);
    }
    QCOMPARE(php->sigWantsFile((folder + path).toStdWString()), wanted);
}

void tst_InkwellSwitch::menu()
{
    QMenuBar bar;
    CRegistryCommandsStorage commands(m_pKit->App());
    CTEMenu menu(&commands, &bar);
    int position = 0;
    for (const wchar_t *title : {L"&File", L"&Project", L"Plug&ins", L"&Help"})
        menu.InsertSubMenu(new TE::SDK::CEmptyCmd(title), position++);
    menu.GetMenuItem({L"&File"})->InsertSubMenu(new TE::SDK::CEmptyCmd(L"&New"), 0);
    m_pKit->App()->GetMainFrame()->sigFillMenu(&menu);
    menu.ShowMenuSet(true, true);
    QMenu *plugins = nullptr;
    for (QAction *action : bar.actions()) {
        if (action->text() == QLatin1String("Plug&ins"))
            plugins = action->menu();
    }
    QVERIFY(plugins);
    QMenu *inkwell = SubMenu(plugins, QStringLiteral("Inkwell"));
    QVERIFY2(inkwell, qPrintable(Texts(plugins).join(QLatin1Char(','))));
    QCOMPARE(Texts(inkwell), (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to www.inkwell.org")}));
    for (QAction *action : inkwell->actions())
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
}

TESSEL_PLUGIN_KIT_MAIN(tst_InkwellSwitch)
#include "tst_inkwellswitch.moc"
