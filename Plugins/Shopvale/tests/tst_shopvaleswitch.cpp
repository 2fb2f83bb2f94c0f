// The Shopvale plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its identity and one Plugins Manager row, the switch as one
// table (start and event -> row, library, documents equipped, the library's switches,
// what a shut-down stores), the Plugins Manager's row, the sub-menu as each filling of
// the menus adds it, and the project type it registers.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include <QtTest>

// One fixture holds the loaded plug-in for the whole run, and init() puts it back to "off" before
// each test function and each table row. Tests change the switch through the row, the stored text
// or a project, then compare State() with one string that covers library, row and document
// together, so a switch that reaches just some of them shows up.
class tst_ShopvaleSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void identity();
    void switching_data();
    void switching();
    void pluginsManagerRow();
    void menuOfEachFilling();
    void projectType();

private:
    // These three forward to the fixture, so they can be used between Start in initTestCase() and
    // Stop in cleanupTestCase(). Row() takes handler 0, which is enough because the plug-in has a
    // single row, as identity() checks.
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPlugin *Plugin() const { return m_fixture.Plugin(); }
    TE::SDK::IPluginActivateHandler *Row() const { return m_fixture.Handler(0); }
    // "library on; row on; kept document equipped".
    QString State() const
    {
        // Switched on this reads "Shopvale; Shopvale; 1", switched off "; ; 0": the names are
        // empty when nothing is on, but the separators stay.
        return QStringLiteral("%1; %2; %3")
            .arg(m_fixture.LibrariesOn(), m_fixture.RowsOn(), QString::number(m_fixture.Equipped(L"CShopvaleDocManager")));
    }

    CFrameworkPluginFixture m_fixture;
};

void tst_ShopvaleSwitch::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libShopvale.so"), L"Shopvale Plugin", L"Shopvale", {L"Shopvale"},
                              QStringLiteral("Shopvale: ")}),
             qPrintable(m_fixture.Error()));
    // The document opened here stays open through the tests; it is the one whose equipment State()
    // counts in its last part.
    QVERIFY(m_fixture.KeepOpen());
}

void tst_ShopvaleSwitch::cleanupTestCase()
{
    m_fixture.Stop();
}

// Runs before each table row too. Checking the state right after the reset makes a switch left on
// by an earlier test fail here, not as a puzzling result later.
void tst_ShopvaleSwitch::init()
{
    m_fixture.Reset();
    QCOMPARE(State(), QStringLiteral("; ; 0"));
}

void tst_ShopvaleSwitch::identity()
{
    const QString name = QString::fromStdWString(Plugin()->GetClassName());
    // The blank in front belongs to the expected name. The length below confirms it: one blank and
    // the 18 letters of CShopvaleComponent make 19.
    QCOMPARE(name, QStringLiteral(" CShopvaleComponent"));
    QCOMPARE(name.size(), 19);
    QCOMPARE(QString::fromStdWString(Plugin()->GetPluginName()), QStringLiteral("Shopvale Plugin"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    // A second result of Rows, handed back through the pointer, so it is read after the call.
    bool icons = true;
    QCOMPARE(m_fixture.Rows(&icons), QStringList{"Shopvale: Autocomplete for Shopvale, Context and Dynamic Help"});
    QVERIFY(icons);
}

// Each row gives a start, an event and what must hold after both. The log lines cover start and
// event together: "on, then stored none" expects the library switched on by the start and off by
// the event.
void tst_ShopvaleSwitch::switching_data()
{
    // start: "on" (the row ticked), "off", or "stored <text>" read by LoadState.
    // event: "", "stored <text>", "open <entries>" (comma-separated, "name/" a folder),
    // "open+close <entries>", "activate", "deactivate".
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("steps");   // the log lines of start and event
    QTest::addColumn<QString>("saved");
    const QString on = QStringLiteral("Shopvale; Shopvale; 1");
    const QString off = QStringLiteral("; ; 0");
    const QStringList none;
    const QStringList up{"library Shopvale on"};
    const QStringList upDown{"library Shopvale on", "library Shopvale off"};
    QTest::newRow("stored active") << "stored active" << "" << on << up << "active";
    // The stored text is compared with its case: "Active" is not "active", so the plug-in stays
    // off, and the shut-down replaces the text with "none".
    QTest::newRow("stored Active") << "stored Active" << "" << off << none << "none";
    QTest::newRow("stored none") << "stored none" << "" << off << none << "none";
    // The start is "stored" and one blank, seven characters in all, so mid(7) passes an empty text
    // to LoadState.
    QTest::newRow("stored empty") << "stored " << "" << off << none << "none";
    QTest::newRow("on, then stored none") << "on" << "stored none" << off << upDown << "none";
    QTest::newRow("store of the file bin/shopvale") << "off" << "open bin/shopvale" << on << up << "active";
    QTest::newRow("bin/shopvale, closed") << "off" << "open+close bin/shopvale" << off << upDown << "none";
    QTest::newRow("store of the folder app/code/Shopvale") << "off" << "open app/code/Shopvale/" << on << up << "active";
    QTest::newRow("store of the file lib/internal/Shopvale") << "off" << "open lib/internal/Shopvale" << on << up
                                                             << "active";
    // Differs from the marker bin/shopvale in one capital letter. The row needs a file system that
    // tells the two names apart.
    QTest::newRow("bin/Shopvale is no store") << "off" << "open bin/Shopvale" << off << none << "none";
    // The parent folders of two markers exist here without the markers themselves, which must not
    // be enough.
    QTest::newRow("none of the three") << "off" << "open index.php,app/code/,lib/" << off << none << "none";
    // Closing a project that is no store leaves the switch alone, whereas the row for a closed
    // store two lines down turns it off even though it was on before the store was opened.
    QTest::newRow("on, no store opened and closed") << "on" << "open+close index.php" << on << up << "active";
    QTest::newRow("on, a store opened") << "on" << "open bin/shopvale" << on << up << "active";
    QTest::newRow("on by the user, a store closed") << "on" << "open+close bin/shopvale" << off << upDown << "none";
    // The second activation must not reach the library again: the log still has one "on" line.
    QTest::newRow("activate twice") << "on" << "activate" << on << up << "active";
    QTest::newRow("deactivate when off") << "off" << "deactivate" << off << none << "none";
}

// Carries out the texts of the table: first the start, then the event, then the comparison of
// state, log and saved text. An unknown word would match no branch and do nothing, so a new kind
// of event needs its branch here.
void tst_ShopvaleSwitch::switching()
{
    QFETCH(QString, start);
    QFETCH(QString, event);
    QFETCH(QString, state);
    QFETCH(QStringList, steps);
    QFETCH(QString, saved);
    // LoadState takes its text from the settings, so the text has to be stored before the call.
    const auto load = [this](const QString &text) {
        m_fixture.SetStored(text);
        Plugin()->LoadState();
    };
    if (start == QLatin1String("on"))
        Row()->Activate(true);
    else if (start.startsWith(QLatin1String("stored ")))
        load(start.mid(7));

    if (event.startsWith(QLatin1String("stored "))) {
        load(event.mid(7));
    } else if (event.startsWith(QLatin1String("open"))) {
        // section() from field 1 takes all that follows the first blank. "open
        // index.php,app/code/,lib/" becomes the three entries "index.php", "app/code/" and "lib/".
        // The branch matches "open+close" as well, which goes on to close the project.
        QVERIFY(Kit()->OpenProject(m_fixture.Folder(event.section(QLatin1Char(' '), 1).split(QLatin1Char(',')))));
        if (event.startsWith(QLatin1String("open+close")))
            Kit()->CloseProject();
    } else if (event == QLatin1String("activate")) {
        Row()->Activate(true);
    } else if (event == QLatin1String("deactivate")) {
        Row()->Activate(false);
    }
    QCOMPARE(State(), state);
    // Other log lines are filtered out, so the expected steps list library switches alone, in
    // their order.
    QCOMPARE(m_fixture.NewTrace().filter(QStringLiteral("library")), steps);
    // Switching itself writes nothing; the shut-down's save does.
    m_fixture.SetStored(QStringLiteral("untouched"));
    QCOMPARE(m_fixture.Stored(), QStringLiteral("untouched"));
    // In the table "on" is always saved as "active" and "off" as "none", whatever text had been
    // loaded before.
    QCOMPARE(m_fixture.SavedState(), saved);
}

// The same click switches both ways: State() after each one shows that the tick and the real
// switch move together.
void tst_ShopvaleSwitch::pluginsManagerRow()
{
    QCOMPARE(m_fixture.TickedInManager(), QString());
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Shopvale")));
    QCOMPARE(State(), QStringLiteral("Shopvale; Shopvale; 1"));
    QCOMPARE(m_fixture.TickedInManager(), QStringLiteral("Shopvale"));
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Shopvale")));
    QCOMPARE(State(), QStringLiteral("; ; 0"));
}

void tst_ShopvaleSwitch::menuOfEachFilling()
{
    QMenu *plugins = m_fixture.FillMenus();
    QVERIFY(plugins);
    // Turns a menu into plain texts: "-" for a separator and " (off)" after a disabled entry. A
    // plain "Create Project" in an expected list therefore also says that the entry is enabled.
    const auto entries = [](const QMenu *menu) {
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text()) + (action->isEnabled() ? "" : " (off)");
        return texts;
    };
    // filter() keeps texts that contain the word, and the comparison then demands exactly one,
    // enabled and named "Shopvale".
    QCOMPARE(entries(plugins).filter(QStringLiteral("Shopvale")), QStringList{"Shopvale"});
    QAction *shopvale = CFrameworkPluginFixture::Entry(plugins, QStringLiteral("Shopvale"));
    QVERIFY(shopvale && shopvale->menu());
    QCOMPARE(entries(shopvale->menu()), (QStringList{"Create Project", "Go to www.shopvale.com", "-"}));

    // Every filling of the same menus adds one more sub-menu with the same entries.
    CRegistryCommandsStorage commands(Kit()->App());
    // A second set of menus is built by hand, apart from the fixture's, so that the count of
    // sub-menus starts at zero and depends on the two fillings below alone.
    QMenuBar bar;
    CTEMenu menu(&commands, &bar);
    int position = 0;
    for (const wchar_t *title : {L"&File", L"&Project", L"Plug&ins", L"&Help"})
        menu.InsertSubMenu(new TE::SDK::CEmptyCmd(title), position++);
    menu.GetMenuItem({L"&File"})->InsertSubMenu(new TE::SDK::CEmptyCmd(L"&New"), 0);
    // The signal is sent twice for the same menus: one "Shopvale" sub-menu is expected after the
    // first pass and two after the second.
    for (int filling = 1; filling <= 2; ++filling) {
        Kit()->App()->GetMainFrame()->sigFillMenu(&menu);
        menu.ShowMenuSet(true, true);
        // The top menu is looked up again in each pass, after ShowMenuSet, instead of keeping a
        // pointer from the pass before.
        QAction *top = nullptr;
        for (QAction *action : bar.actions()) {
            if (action->text() == QLatin1String("Plug&ins"))
                top = action;
        }
        QMenu *again = top ? top->menu() : nullptr;
        QVERIFY(again);
        QCOMPARE(entries(again).filter(QStringLiteral("Shopvale")).size(), filling);
        for (const QAction *action : again->actions()) {
            if (action->text() == QLatin1String("Shopvale"))
                QCOMPARE(entries(action->menu()), (QStringList{"Create Project", "Go to www.shopvale.com", "-"}));
        }
    }
}

void tst_ShopvaleSwitch::projectType()
{
    // Collects one description for each type of that name. Comparing with a list of one entry
    // fails both when the type is missing and when it is registered twice.
    QStringList types;
    for (const auto &type : Kit()->Project()->GetProjectTypes()) {
        if (type->GetName() == L"Empty Shopvale Site") {
            types << QString::fromStdWString(type->GetDescription());
            QVERIFY(!type->GetImage().isNull());
            QVERIFY(type->GetProjectFolder().empty());
        }
    }
    QCOMPARE(types, QStringList{"Empty project based on Shopvale Framework"});
}

TESSEL_PLUGIN_KIT_MAIN(tst_ShopvaleSwitch)
#include "tst_shopvaleswitch.moc"
