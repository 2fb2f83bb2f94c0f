// The Ubo plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its two Plugins Manager rows, the edition an opened
// project's folder switches on (with the document manager and the current library),
// the editions switched by the rows, by the stored setting and by closing a project,
// what a shut-down stores, the help handlers of the active edition and the completion
// library of each edition.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include <QtTest>

// One fixture serves the whole run: initTestCase starts it, init puts it back to nothing switched
// on, and cleanupTestCase stops it. The tests drive the editions through row handlers, LoadState,
// a project or the Plugins Manager, then compare two things: the summary from State() and, where
// order matters, the steps NewTrace returns.
class tst_UboSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rowsAndLibraries();
    void openedFolders_data();
    void openedFolders();
    void ubo1ToUbo2KeepsTheDocumentsOff();
    void editions_data();
    void editions();
    void pluginsManagerLeavesOneEdition();
    void saveStateWritesTheKey();
    void helpHandlerOfTheActiveEdition();
    void completionOfTheActiveEdition();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPlugin *Plugin() const { return m_fixture.Plugin(); }
    // Index 0 is the Ubo 1 row and index 1 the Ubo 2 row, the order in which their names are
    // handed to Start.
    TE::SDK::IPluginActivateHandler *Handler(int index) const { return m_fixture.Handler(index); }
    // "libraries; rows active; documents on or off" (the document manager's last
    // switch in the log).
    QString State() const
    {
        // With Ubo 2 active this gives "Ubo 2; Ubo 2; documents off", and with nothing on the
        // first two parts are empty: "; ; documents off". The three-argument arg() fills the
        // places in one pass, so a percent sign in a value is not replaced again.
        return QStringLiteral("%1; %2; %3")
            .arg(m_fixture.LibrariesOn(), m_fixture.RowsOn(),
                 m_fixture.LastTrace(QStringLiteral("documents "), QStringLiteral("documents off")));
    }

    CFrameworkPluginFixture m_fixture;
};

void tst_UboSwitch::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libUbo.so"), L"Ubo Plugin", L"Ubo", {L"Ubo 1", L"Ubo 2"},
                              QStringLiteral("Ubo: ")}),
             qPrintable(m_fixture.Error()));
}

void tst_UboSwitch::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_UboSwitch::init()
{
    // Qt Test calls init before every test function and every data row, so a row cannot inherit
    // the edition the row before it left on.
    m_fixture.Reset();
}

void tst_UboSwitch::rowsAndLibraries()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CUboComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    // Rows reports on the icons through this pointer, so the flag means something only after the
    // call below.
    bool icons = true;
    QCOMPARE(m_fixture.Rows(&icons),
             (QStringList{"Ubo 1: Wizard for installing Ubo framework, autocomplete, action/view navigation.",
                          "Ubo 2: Wizard for installing Ubo2 framework, autocomplete, action/view navigation."}));
    QVERIFY(icons);
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::openedFolders_data()
{
    QTest::addColumn<QString>("before");       // the key switched on before the project opens
    QTest::addColumn<QStringList>("entries");  // the folder's files ("a/" a folder)
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("steps");    // logged while the project opened
    QTest::addColumn<bool>("bootstrap");       // "bootstrap.css" became the current library

    // Going from no edition to Ubo 2 logs no documents step, because the documents are off
    // already; Ubo 1 rows have "documents on" as an extra step.
    const QStringList two{"library Ubo 2 on", "help CUboDynHelpHandler2 active"};
    // The folder carries a mark of each version, and the version 2 mark has to win.
    QTest::newRow("both marks: 2") << "" << QStringList{"vendor/ubosoft/ubo2/", "protected/uboc.php"}
                                   << "Ubo 2; Ubo 2; documents off" << two << true;
    // Without the trailing slash the entry is a plain file, which counts as the mark just as the
    // folder does.
    QTest::newRow("version 2 mark as a file") << "" << QStringList{"vendor/ubosoft/ubo2"}
                                              << "Ubo 2; Ubo 2; documents off" << two << true;
    QTest::newRow("framework/ubo.php: 1")
        << "" << QStringList{"framework/ubo.php"} << "Ubo 1; Ubo 1; documents on"
        << QStringList{"documents on", "library Ubo 1 on", "help CUboDynHelpHandler1 active"} << false;
    QTest::newRow("protected/uboc.php: 1")
        << "" << QStringList{"protected/uboc.php"} << "Ubo 1; Ubo 1; documents on"
        << QStringList{"documents on", "library Ubo 1 on", "help CUboDynHelpHandler1 active"} << false;
    // The vendor/ubosoft folder alone is no mark. The empty step list also proves that the active
    // edition is left alone, not switched off and on again.
    QTest::newRow("neither: unchanged") << "Ubo2" << QStringList{"index.php", "vendor/ubosoft/"}
                                        << "Ubo 2; Ubo 2; documents off" << QStringList{} << false;
    QTest::newRow("neither, none on") << "" << QStringList{"protected/config/main.php"}
                                      << "; ; documents off" << QStringList{} << false;
    // The old edition has to be gone completely, library off and help handler parked, before the
    // first step of the new one.
    QTest::newRow("2 on, version 1 folder")
        << "Ubo2" << QStringList{"framework/ubo.php"} << "Ubo 1; Ubo 1; documents on"
        << QStringList{"library Ubo 2 off", "help CUboDynHelpHandler2 parked", "documents on", "library Ubo 1 on",
                       "help CUboDynHelpHandler1 active"}
        << false;
}

void tst_UboSwitch::openedFolders()
{
    QFETCH(QString, before);
    QFETCH(QStringList, entries);
    QFETCH(QString, state);
    QFETCH(QStringList, steps);
    QFETCH(bool, bootstrap);
    // Storing the key and loading it switches an edition on without touching the rows. An empty
    // key means the row starts with none on.
    if (!before.isEmpty()) {
        m_fixture.SetStored(before);
        Plugin()->LoadState();
    }
    // A known name that no edition sets, so an untouched current library can be told from one that
    // was replaced.
    Kit()->Project()->SetCurrentLibrary(L"none.css");
    // The result is dropped on purpose: it takes the steps logged by LoadState out of the way, so
    // the comparison below sees only those of opening the project.
    m_fixture.NewTrace();
    QVERIFY(Kit()->OpenProject(m_fixture.Folder(entries)));
    QCOMPARE(State(), state);
    QCOMPARE(m_fixture.NewTrace(), steps);
    QCOMPARE(QString::fromStdWString(Kit()->Project()->GetCurrentLibrary()),
             bootstrap ? QStringLiteral("bootstrap.css") : QStringLiteral("none.css"));
    // Closing the project leaves none.
    Kit()->CloseProject();
    // This holds also for the row where the stored key, not the folder, had switched the edition
    // on.
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::ubo1ToUbo2KeepsTheDocumentsOff()
{
    Handler(0)->Activate(true);
    QCOMPARE(State(), QStringLiteral("Ubo 1; Ubo 1; documents on"));
    // Drops the steps of activating Ubo 1, leaving only those of the project.
    m_fixture.NewTrace();
    QVERIFY(Kit()->OpenProject(m_fixture.Folder({QStringLiteral("vendor/ubosoft/ubo2/")})));
    QCOMPARE(State(), QStringLiteral("Ubo 2; Ubo 2; documents off"));
    // The documents go off first, while Ubo 1 is still on, and Ubo 2 adds no second documents step
    // after it.
    QCOMPARE(m_fixture.NewTrace(), (QStringList{"documents off", "library Ubo 1 off", "help CUboDynHelpHandler1 parked",
                                   "library Ubo 2 on", "help CUboDynHelpHandler2 active"}));
    // The next project that shows neither leaves Ubo 2; closing switches it off.
    Kit()->CloseProject();
    QVERIFY(Kit()->OpenProject(m_fixture.Folder({QStringLiteral("index.php")})));
    // The close before this open already switched Ubo 2 off, so a folder without marks finds no
    // edition to keep and the state stays empty.
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::editions_data()
{
    QTest::addColumn<QString>("before");   // the key switched on first, or none
    QTest::addColumn<QString>("action");   // "on 1", "on 2", "off 1", "stored <text>"
    QTest::addColumn<QString>("state");
    QTest::newRow("none, 2 on") << "" << "on 2" << "Ubo 2; Ubo 2; documents off";
    QTest::newRow("none, 1 on") << "" << "on 1" << "Ubo 1; Ubo 1; documents on";
    QTest::newRow("2, 1 on") << "Ubo2" << "on 1" << "Ubo 1; Ubo 1; documents on";
    QTest::newRow("1, 2 on") << "Ubo1" << "on 2" << "Ubo 2; Ubo 2; documents off";
    QTest::newRow("1, 1 off") << "Ubo1" << "off 1" << "; ; documents off";
    QTest::newRow("stored Ubo2 restored") << "" << "stored Ubo2" << "Ubo 2; Ubo 2; documents off";
    // Loading a key replaces the active edition; it does not add a second one.
    QTest::newRow("stored Ubo1 restored") << "Ubo2" << "stored Ubo1" << "Ubo 1; Ubo 1; documents on";
    // The key is matched exactly. Other case, an unknown number, an empty text and the row's name
    // with its space each switch off the edition that was on, instead of leaving it.
    QTest::newRow("stored ubo2") << "Ubo2" << "stored ubo2" << "; ; documents off";
    QTest::newRow("stored Ubo3") << "Ubo1" << "stored Ubo3" << "; ; documents off";
    QTest::newRow("stored empty") << "Ubo1" << "stored " << "; ; documents off";
    QTest::newRow("stored the row's name") << "Ubo2" << "stored Ubo 2" << "; ; documents off";
}

void tst_UboSwitch::editions()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QString, state);
    if (!before.isEmpty()) {
        m_fixture.SetStored(before);
        Plugin()->LoadState();
    }
    if (action.startsWith(QLatin1String("stored "))) {
        // "stored " is seven characters long, so mid(7) leaves the key: "stored Ubo2" gives "Ubo2"
        // and "stored " alone gives an empty key.
        m_fixture.SetStored(action.mid(7));
        Plugin()->LoadState();
    } else {
        // The last character picks the row and the start picks the direction: "on 2" is
        // Handler(1)->Activate(true), "off 1" is Handler(0)->Activate(false).
        Handler(action.endsWith(QLatin1Char('1')) ? 0 : 1)->Activate(action.startsWith(QLatin1String("on")));
    }
    QCOMPARE(State(), state);
    // Whatever the row did, switching all off has to end in the same idle state.
    m_fixture.AllOff();
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::pluginsManagerLeavesOneEdition()
{
    Handler(0)->Activate(true);
    QCOMPARE(m_fixture.TickedInManager(), QStringLiteral("Ubo 1"));
    // A click on an unticked row switches that edition on and takes the tick from the other; the
    // second click below, on the ticked row, leaves none.
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Ubo 2")));
    QCOMPARE(State(), QStringLiteral("Ubo 2; Ubo 2; documents off"));
    QCOMPARE(m_fixture.TickedInManager(), QStringLiteral("Ubo 2"));
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Ubo 2")));
    QCOMPARE(State(), QStringLiteral("; ; documents off"));
}

void tst_UboSwitch::saveStateWritesTheKey()
{
    Handler(1)->Activate(true);
    // The saved text is the key without a space, the form LoadState accepts, and not the row's
    // name "Ubo 2".
    QCOMPARE(m_fixture.SavedState(), QStringLiteral("Ubo2"));
    Handler(1)->Activate(false);
    // With no edition on the saved text is empty, which LoadState takes as none.
    QCOMPARE(m_fixture.SavedState(), QString());
}

void tst_UboSwitch::helpHandlerOfTheActiveEdition()
{
    const QString prefix = QStringLiteral("CUbo");
    const QString both = QStringLiteral("CUboDynHelpHandler1 CUboDynHelpHandler2");
    // The first argument chooses between active and parked handlers. Both handlers exist all the
    // time and an edition only moves its own between the two lists, so each handler is expected in
    // exactly one of them.
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QString());
    QCOMPARE(m_fixture.HelpHandlers(false, prefix), both);
    Handler(1)->Activate(true);
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QStringLiteral("CUboDynHelpHandler2"));
    QCOMPARE(m_fixture.HelpHandlers(false, prefix), QStringLiteral("CUboDynHelpHandler1"));
    // Ubo 1 is switched on while Ubo 2 is still active, so this also checks that the other handler
    // is parked on the way.
    Handler(0)->Activate(true);
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QStringLiteral("CUboDynHelpHandler1"));
    Handler(0)->Activate(false);
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QString());
    QCOMPARE(m_fixture.HelpHandlers(false, prefix), both);
}

void tst_UboSwitch::completionOfTheActiveEdition()
{
    const QString text = QStringLiteral("<?php\n$c = UActiveR\n$q = UboActiveQ\n");
    // Each pair is the beginning typed in the text and the word that completes it. The text holds
    // a beginning from each edition, so a library left on by mistake would show up as a second
    // offered word.
    const QList<std::pair<QString, QString>> words{{"UActiveR", "UActiveRecord"}, {"UboActiveQ", "UboActiveQuery"}};
    Handler(0)->Activate(true);
    QCOMPARE(m_fixture.Offered(text, words), QStringList{"UActiveRecord"});
    Handler(1)->Activate(true);
    QCOMPARE(m_fixture.Offered(text, words), QStringList{"UboActiveQuery"});
    m_fixture.AllOff();
    QCOMPARE(m_fixture.Offered(text, words), QStringList());
}

TESSEL_PLUGIN_KIT_MAIN(tst_UboSwitch)
#include "tst_uboswitch.moc"
