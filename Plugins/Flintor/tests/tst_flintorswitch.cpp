// The Flintor plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its two Plugins Manager rows, the edition an opened folder
// switches on (one table), closing a project, the document manager switched with every
// edition, the help handler of the active edition, and the stored edition.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include <QtTest>

// Switches the two editions in each way the program offers, by opening a folder, by clicking in
// the Plugins Manager, by calling an activate handler and by loading the stored state, and
// compares the outcome as one line of text. That line joins the libraries that are on, the ticked
// rows and the number of equipped documents, so a switch that updates one and forgets another is
// caught. The plug-in is loaded once, and a PHP document stays open throughout; cleanup resets the
// editions after every test function and data row. Some tests also read the trace, which gives the
// order of the switching steps.
class tst_FlintorSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void rowsAndLibraries();
    void openedFolder_data();
    void openedFolder();
    void projectClosedLeavesNone();
    void pluginsManagerSwitchesTheDocuments();
    void switchingEditionsEquipsAnew();
    void helpHandlerOfTheActiveEdition();
    void storedEdition();
    void completionOfTheActiveEdition();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPlugin *Plugin() const { return m_fixture.Plugin(); }
    // Index 0 is edition 3 and index 1 is edition 4, the order in which the libraries are named to
    // Start and the rows are listed.
    TE::SDK::IPluginActivateHandler *Handler(int index) const { return m_fixture.Handler(index); }
    // "libraries on; rows ticked; documents equipped" of the present state.
    QString State() const
    {
        // The three-string form of arg fills all places in one pass, so a "%" in a name could not
        // be taken for a place marker. With everything off the text is "; ; 0"; with edition 4 on
        // it is "Flintor4; Flintor 4; 1", library name first, then row title.
        return QStringLiteral("%1; %2; %3")
            .arg(m_fixture.LibrariesOn(), m_fixture.RowsOn(), QString::number(m_fixture.Equipped(L"CCIDocManager")));
    }

    CFrameworkPluginFixture m_fixture;
};

void tst_FlintorSwitch::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libFlintor.so"), L"Flintor Plugin", L"Flintor", {L"Flintor3", L"Flintor4"},
                              QStringLiteral("Flintor: ")}),
             qPrintable(m_fixture.Error()));
    // A PHP document open all along: the document manager equips it or not.
    QVERIFY(m_fixture.KeepOpen());
}

void tst_FlintorSwitch::cleanupTestCase()
{
    m_fixture.Stop();
}

// Runs after each data row too, so a row with an empty "before" starts with both editions off,
// whatever the row ahead of it switched on.
void tst_FlintorSwitch::cleanup()
{
    m_fixture.Reset();
}

// Qt Test runs the slots in the order they are declared, so this one sees the plug-in before
// another test has switched an edition.
void tst_FlintorSwitch::rowsAndLibraries()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CCIComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    bool icons = true;
    QCOMPARE(m_fixture.Rows(&icons),
             (QStringList{
                 "Flintor 3: Wizard for installing; Autocomplete for Flintor 3 framework, Context and Dynamic Help",
                 "Flintor 4: Wizard for installing; Autocomplete for Flintor 4 framework, Context and Dynamic Help"}));
    QVERIFY(icons);
    // Both libraries off at the first start, the document not equipped.
    QCOMPARE(State(), QStringLiteral("; ; 0"));
}

// The rows cover three outcomes: a recognised version selects its edition, whichever was on; no
// recognised version leaves the present edition alone; and with none on, none is chosen.
void tst_FlintorSwitch::openedFolder_data()
{
    QTest::addColumn<QString>("before");   // the edition on before the folder opens
    QTest::addColumn<QStringList>("files"); // "path=text" below the folder
    QTest::addColumn<QString>("state");

    // Path and text are joined at "=", so each prefix ends in it and the file's content is
    // appended.
    const QString core = QStringLiteral("system/core/Flintor.php=");
    const QString old = QStringLiteral("system/Flintor.php=");
    // One sample defines the constant inside a class and indented, the other at the start of a
    // line, and both have to be recognised.
    const QString four = QStringLiteral("<?php\nnamespace Flintor;\nclass Flintor\n{\n    const CI_VERSION = '4.0.0';\n}\n");
    const QString three = QStringLiteral("<?php\ndefined('BASEPATH') OR exit;\nconst CI_VERSION = '3.1.11';\n");
    QTest::newRow("core 4") << "" << QStringList{core + four} << "Flintor4; Flintor 4; 1";
    QTest::newRow("core 3") << "" << QStringList{core + three} << "Flintor3; Flintor 3; 1";
    QTest::newRow("core 3 over 4") << "Flintor4" << QStringList{core + three} << "Flintor3; Flintor 3; 1";
    QTest::newRow("old place 4") << "" << QStringList{old + four} << "Flintor4; Flintor 4; 1";
    QTest::newRow("old place read first") << "" << QStringList{old + three, core + four} << "Flintor3; Flintor 3; 1";
    // The PHP comment mentions version 4.1.0 ahead of the real constant 3.0.0. The result has to
    // be 3, so the first mention in the text does not settle it.
    QTest::newRow("both definitions give 3")
        << "" << QStringList{core + QStringLiteral("<?php\n// CI_VERSION = '4.1.0' next\nconst CI_VERSION = '3.0.0';\n")}
        << "Flintor3; Flintor 3; 1";
    // The text is copied first because replace changes a string in place and the sample is const.
    QTest::newRow("CRLF lines") << "" << QStringList{core + QString(three).replace("\n", "\r\n")}
                                << "Flintor3; Flintor 3; 1";
    QTest::newRow("no core file, edition kept") << "Flintor4" << QStringList{QStringLiteral("index.php=<?php\n")}
                                                << "Flintor4; Flintor 4; 1";
    QTest::newRow("no core file, none kept") << "" << QStringList{QStringLiteral("index.php=<?php\n")} << "; ; 0";
    // A core file without a version counts like a missing one: the edition that was on stays.
    QTest::newRow("no definition") << "Flintor3" << QStringList{core + QStringLiteral("<?php\nclass Flintor {}\n")}
                                   << "Flintor3; Flintor 3; 1";
    // This and the next rows pin how narrow the match is: a define() call, double quotes, a
    // lower-case name or a major version other than 3 and 4 select nothing.
    QTest::newRow("defined by call") << "" << QStringList{core + QStringLiteral("<?php\ndefine('CI_VERSION', '3.1.0');\n")}
                                     << "; ; 0";
    QTest::newRow("double quotes") << "" << QStringList{core + QStringLiteral("<?php\nconst CI_VERSION = \"4.0.0\";\n")}
                                   << "; ; 0";
    QTest::newRow("case counts") << "" << QStringList{core + QStringLiteral("<?php\nconst ci_version = '4.0.0';\n")}
                                 << "; ; 0";
    // The path makes system/Flintor.php a folder holding a file "x". It cannot be read as a core
    // file, so edition 4 stays on.
    QTest::newRow("core folder instead of file") << "Flintor4" << QStringList{QStringLiteral("system/Flintor.php/x=")}
                                                 << "Flintor4; Flintor 4; 1";
    QTest::newRow("version 5") << "" << QStringList{core + QStringLiteral("<?php\nconst CI_VERSION = '5.0.0';\n")}
                               << "; ; 0";
}

void tst_FlintorSwitch::openedFolder()
{
    QFETCH(QString, before);
    QFETCH(QStringList, files);
    QFETCH(QString, state);
    // The edition is switched on ahead of the folder, so that the folder has something to keep or
    // to replace. "Flintor3" ends in 3 and takes handler 0; "Flintor4" takes handler 1.
    if (!before.isEmpty())
        Handler(before.endsWith(QLatin1Char('3')) ? 0 : 1)->Activate(true);
    QVERIFY(Kit()->OpenProject(m_fixture.Folder(files)));
    QCOMPARE(State(), state);
}

void tst_FlintorSwitch::projectClosedLeavesNone()
{
    QVERIFY(Kit()->OpenProject(m_fixture.Folder({"system/core/Flintor.php=<?php\nconst CI_VERSION = '4.2.1';\n"})));
    QCOMPARE(State(), QStringLiteral("Flintor4; Flintor 4; 1"));
    Kit()->CloseProject();
    QCOMPARE(State(), QStringLiteral("; ; 0"));
    // last() needs a non-empty list; the state checked above, with one document equipped, means
    // that the trace already holds a "documents" entry.
    QCOMPARE(m_fixture.NewTrace().filter(QStringLiteral("documents")).last(), QStringLiteral("documents off"));
}

// A click toggles a row, so the second click on the same row turns the edition off again, and
// library and document follow each time.
void tst_FlintorSwitch::pluginsManagerSwitchesTheDocuments()
{
    QCOMPARE(m_fixture.TickedInManager(), QString());
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Flintor 4")));
    QCOMPARE(State(), QStringLiteral("Flintor4; Flintor 4; 1"));
    QCOMPARE(m_fixture.TickedInManager(), QStringLiteral("Flintor 4"));
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Flintor 4")));
    QCOMPARE(State(), QStringLiteral("; ; 0"));
}

void tst_FlintorSwitch::switchingEditionsEquipsAnew()
{
    // The result is dropped on purpose: reading the trace starts a new one, so the comparison at
    // the end sees just the three calls below.
    m_fixture.NewTrace();
    Handler(0)->Activate(true);
    QCOMPARE(State(), QStringLiteral("Flintor3; Flintor 3; 1"));
    // Edition 3 is not switched off by hand; activating edition 4 has to do that, as at most one
    // may be on. In the trace this call gives six entries, three to take edition 3 down and three
    // to bring edition 4 up, while the calls around it give three each.
    Handler(1)->Activate(true);
    QCOMPARE(State(), QStringLiteral("Flintor4; Flintor 4; 1"));
    Handler(1)->Activate(false);
    QCOMPARE(State(), QStringLiteral("; ; 0"));
    // The documents go off before the old edition's library, and on again between the
    // new library and its help handler.
    QCOMPARE(m_fixture.NewTrace(), (QStringList{"library Flintor3 on", "documents on", "help CCI3DynHelpHandler active",
                                      "documents off", "library Flintor3 off", "help CCI3DynHelpHandler parked",
                                      "library Flintor4 on", "documents on", "help CCI4DynHelpHandler active",
                                      "documents off", "library Flintor4 off", "help CCI4DynHelpHandler parked"}));
}

// Both handlers stay known to the help manager throughout, and switching just moves them between
// the active and the parked list. Each check of one list is paired with the other, so a handler
// that vanished or sat in both would show.
void tst_FlintorSwitch::helpHandlerOfTheActiveEdition()
{
    const QString prefix = QStringLiteral("CCI");
    const QString both = QStringLiteral("CCI3DynHelpHandler CCI4DynHelpHandler");
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QString());
    QCOMPARE(m_fixture.HelpHandlers(false, prefix), both);
    Handler(1)->Activate(true);
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QStringLiteral("CCI4DynHelpHandler"));
    QCOMPARE(m_fixture.HelpHandlers(false, prefix), QStringLiteral("CCI3DynHelpHandler"));
    Handler(0)->Activate(true);
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QStringLiteral("CCI3DynHelpHandler"));
    Handler(0)->Activate(false);
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QString());
    QCOMPARE(m_fixture.HelpHandlers(false, prefix), both);
}

// The stored text is the library name, "Flintor4", and not the row title.
void tst_FlintorSwitch::storedEdition()
{
    m_fixture.SetStored(QStringLiteral("Flintor4"));
    Plugin()->LoadState();
    QCOMPARE(State(), QStringLiteral("Flintor4; Flintor 4; 1"));
    // Emptied before saving, so that the value read back can only have been written by
    // SavePluginStates.
    m_fixture.SetStored(QString());
    Kit()->Plugins()->SavePluginStates();
    QCOMPARE(m_fixture.Stored(), QStringLiteral("Flintor4"));
    // With a space this is the title of a row and no library name. Loading it selects nothing and
    // also turns off edition 4, which was still on; the save that follows then stores an empty
    // text.
    m_fixture.SetStored(QStringLiteral("Flintor 3"));
    Plugin()->LoadState();
    QCOMPARE(State(), QStringLiteral("; ; 0"));
    Kit()->Plugins()->SavePluginStates();
    QCOMPARE(m_fixture.Stored(), QString());
}

void tst_FlintorSwitch::completionOfTheActiveEdition()
{
    const QString text = QStringLiteral("<?php\n$load = FL_Lo\n$builder = Buil\n");
    // Each pair is the beginning typed in the text and the full word expected for it. FL_Loader
    // comes from the edition 3 library and Builder from that of edition 4, so each edition has to
    // offer its own word and withhold the other.
    const QList<std::pair<QString, QString>> words{{"FL_Lo", "FL_Loader"}, {"Buil", "Builder"}};
    Handler(0)->Activate(true);
    QCOMPARE(m_fixture.Offered(text, words), QStringList{"FL_Loader"});
    Handler(1)->Activate(true);
    QCOMPARE(m_fixture.Offered(text, words), QStringList{"Builder"});
    // With both libraries off neither word is offered, so the earlier offers did not come from the
    // open text itself.
    m_fixture.AllOff();
    QCOMPARE(m_fixture.Offered(text, words), QStringList());
}

TESSEL_PLUGIN_KIT_MAIN(tst_FlintorSwitch)
#include "tst_flintorswitch.moc"
