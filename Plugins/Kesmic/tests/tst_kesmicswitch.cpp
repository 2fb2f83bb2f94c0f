// The Kesmic plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its two Plugins Manager rows, the editions switched by the
// rows, by the stored setting and by closing a project, what a shut-down stores, the
// project type it registers, the completion of the active edition, and the icon of a
// user's style.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include <QtTest>

// One fixture and one loaded plug-in serve all tests, so state carries over from one to the next.
// Each test therefore has to end with both editions off, and rowsAndLibraries must stay first
// because it checks the state right after loading.
class tst_KesmicSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rowsAndLibraries();
    void editions_data();
    void editions();
    void pluginsManagerLeavesOneEdition();
    void projectClosedLeavesNone();
    void saveStateWritesTheKey();
    void projectType();
    void helpHandlerOfTheActiveEdition();
    void completionOfTheActiveEdition();
    void userStyleIconReplacesThePlugins();

private:
    TE::SDK::IPlugin *Plugin() const { return m_fixture.Plugin(); }
    // The index follows the order of the row names given to Start: 0 is edition 3, 1 is edition 4.
    TE::SDK::IPluginActivateHandler *Handler(int index) const { return m_fixture.Handler(index); }
    // "libraries on; rows on" of the present state.
    QString State() const { return m_fixture.LibrariesOn() + QStringLiteral("; ") + m_fixture.RowsOn(); }

    CFrameworkPluginFixture m_fixture;
};

// When this fails, Qt Test skips the test functions, so they can rely on a started fixture.
void tst_KesmicSwitch::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libKesmic.so"), L"Kesmic Plugin", L"Kesmic", {L"Kesmic 3", L"Kesmic 4"}, {}}),
             qPrintable(m_fixture.Error()));
}

void tst_KesmicSwitch::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_KesmicSwitch::rowsAndLibraries()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CKesmicComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    bool icons = true;
    QCOMPARE(m_fixture.Rows(&icons),
             (QStringList{
                 "Kesmic 3: Wizard for installing; Autocomplete for Kesmic 3 Framework API, Context and Dynamic Help",
                 "Kesmic 4: Wizard for installing; Autocomplete for Kesmic 4 Framework API, Context and Dynamic Help"}));
    QVERIFY(icons);
    // Both libraries off at the first start.
    QCOMPARE(State(), QStringLiteral("; "));
}

// The rows cover a change by handler and a change by stored text. The last four show that the
// stored key must match exactly: an unknown number, a small letter, an empty text and the row's
// name with its blank each switch off the edition that was on.
void tst_KesmicSwitch::editions_data()
{
    QTest::addColumn<QString>("before");   // the key switched on first, or none
    QTest::addColumn<QString>("action");   // "on 3", "on 4", "off 4", "stored <text>"
    QTest::addColumn<QString>("state");
    QTest::newRow("none, 4 on") << "" << "on 4" << "Kesmic 4; Kesmic 4";
    QTest::newRow("4, 3 on") << "Kesmic4" << "on 3" << "Kesmic 3; Kesmic 3";
    QTest::newRow("3, 4 on") << "Kesmic3" << "on 4" << "Kesmic 4; Kesmic 4";
    QTest::newRow("4, 4 off") << "Kesmic4" << "off 4" << "; ";
    QTest::newRow("4, stored Kesmic3") << "Kesmic4" << "stored Kesmic3" << "Kesmic 3; Kesmic 3";
    QTest::newRow("none, stored Kesmic4") << "" << "stored Kesmic4" << "Kesmic 4; Kesmic 4";
    QTest::newRow("4, stored Kesmic5") << "Kesmic4" << "stored Kesmic5" << "; ";
    QTest::newRow("4, stored kesmic4") << "Kesmic4" << "stored kesmic4" << "; ";
    QTest::newRow("3, stored empty") << "Kesmic3" << "stored " << "; ";
    QTest::newRow("3, stored the row's name") << "Kesmic3" << "stored Kesmic 3" << "; ";
}

void tst_KesmicSwitch::editions()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QString, state);
    // The starting edition comes in through the stored setting, so the handler is used only where
    // the action itself asks for it.
    if (!before.isEmpty()) {
        m_fixture.SetStored(before);
        Plugin()->LoadState();
    }
    if (action.startsWith(QLatin1String("stored "))) {
        // Skips the seven characters of "stored ", which leaves an empty text for the row "stored
        // ".
        m_fixture.SetStored(action.mid(7));
        Plugin()->LoadState();
    } else {
        // "on 3" becomes Handler(0)->Activate(true), "off 4" becomes Handler(1)->Activate(false).
        Handler(action.endsWith(QLatin1Char('3')) ? 0 : 1)->Activate(action.startsWith(QLatin1String("on")));
    }
    QCOMPARE(State(), state);
    // Back to none for the next row.
    m_fixture.AllOff();
    QCOMPARE(State(), QStringLiteral("; "));
}

// A click toggles a row. The first click on "Kesmic 4" must also take the tick from "Kesmic 3";
// the second leaves neither on.
void tst_KesmicSwitch::pluginsManagerLeavesOneEdition()
{
    Handler(0)->Activate(true);
    QCOMPARE(m_fixture.TickedInManager(), QStringLiteral("Kesmic 3"));
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Kesmic 4")));
    QCOMPARE(State(), QStringLiteral("Kesmic 4; Kesmic 4"));
    QCOMPARE(m_fixture.TickedInManager(), QStringLiteral("Kesmic 4"));
    QVERIFY(m_fixture.ClickInManager(QStringLiteral("Kesmic 4")));
    QCOMPARE(State(), QStringLiteral("; "));
}

void tst_KesmicSwitch::projectClosedLeavesNone()
{
    // The site states release 3.9 while edition 4 is on, so a switch caused by the detected
    // release would show in the state.
    const QString site = m_fixture.Folder({"libraries/kesmic/version.php=<?php\n$RELEASE = '3.9';\n"});
    Handler(1)->Activate(true);
    QVERIFY(m_fixture.Kit()->OpenProject(site));
    // Opening a site detects its release and leaves the edition.
    QCOMPARE(State(), QStringLiteral("Kesmic 4; Kesmic 4"));
    m_fixture.Kit()->CloseProject();
    QCOMPARE(State(), QStringLiteral("; "));
    // The next project does not bring one back.
    QVERIFY(m_fixture.Kit()->OpenProject(site));
    QCOMPARE(State(), QStringLiteral("; "));
    m_fixture.Kit()->CloseProject();
}

// What is saved is the key without a blank, the same form that LoadState accepts; with no edition
// on, the saved text is empty.
void tst_KesmicSwitch::saveStateWritesTheKey()
{
    Handler(0)->Activate(true);
    QCOMPARE(m_fixture.SavedState(), QStringLiteral("Kesmic3"));
    Handler(0)->Activate(false);
    QCOMPARE(m_fixture.SavedState(), QString());
}

void tst_KesmicSwitch::projectType()
{
    QStringList types;
    // Gathers every type of that name instead of stopping at the first, so a double registration
    // fails the comparison just as a missing one does.
    for (const auto &type : m_fixture.Kit()->Project()->GetProjectTypes()) {
        if (type->GetName() == L"Empty Kesmic Site") {
            types << QString::fromStdWString(type->GetDescription());
            QVERIFY(!type->GetImage().isNull());
            QVERIFY(type->GetProjectFolder().empty());
        }
    }
    QCOMPARE(types, QStringList{"Empty project based on Kesmic CMS"});
}

// Both handlers stay registered throughout and merely move between the active and the inactive
// list. Checking both lists shows that switching neither loses nor doubles one. The prefix keeps
// out handlers that are not the plug-in's.
void tst_KesmicSwitch::helpHandlerOfTheActiveEdition()
{
    const QString prefix = QStringLiteral("CKesmic");
    const QString both = QStringLiteral("CKesmicDynHelpHandler3 CKesmicDynHelpHandler4");
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QString());
    QCOMPARE(m_fixture.HelpHandlers(false, prefix), both);
    Handler(1)->Activate(true);
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QStringLiteral("CKesmicDynHelpHandler4"));
    QCOMPARE(m_fixture.HelpHandlers(false, prefix), QStringLiteral("CKesmicDynHelpHandler3"));
    Handler(0)->Activate(true);
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QStringLiteral("CKesmicDynHelpHandler3"));
    Handler(0)->Activate(false);
    QCOMPARE(m_fixture.HelpHandlers(true, prefix), QString());
    QCOMPARE(m_fixture.HelpHandlers(false, prefix), both);
}

void tst_KesmicSwitch::completionOfTheActiveEdition()
{
    // Both stems are in the text for every check, and each has a match in one edition only: KInput
    // in 4, KRequest in 3. A result with both words would mean that the other edition's library
    // was still answering.
    const QString text = QStringLiteral("<?php\n$input = KIn\n$request = KReq\n");
    const QList<std::pair<QString, QString>> words{{"KIn", "KInput"}, {"KReq", "KRequest"}};
    Handler(1)->Activate(true);
    QCOMPARE(m_fixture.Offered(text, words), QStringList{"KInput"});
    Handler(0)->Activate(true);
    QCOMPARE(m_fixture.Offered(text, words), QStringList{"KRequest"});
    m_fixture.AllOff();
    QCOMPARE(m_fixture.Offered(text, words), QStringList());
}

void tst_KesmicSwitch::userStyleIconReplacesThePlugins()
{
    // Read before the style is applied, so that the later comparison can prove the plug-in's own
    // icon was not red already.
    const QColor shipped = CFrameworkPluginFixture::Centre(Plugin()->GetIcon());
    QVERIFY(m_fixture.ApplyRedStyle(QStringLiteral("kesmic.ico")));
    QCOMPARE(CFrameworkPluginFixture::Centre(Plugin()->GetIcon()), QColor(Qt::red));
    QVERIFY(shipped != QColor(Qt::red));
    // The row's icon has to follow the style as well, not just the icon of the plug-in.
    QCOMPARE(CFrameworkPluginFixture::Centre(Handler(1)->GetIcon()), QColor(Qt::red));
    m_fixture.ClearStyle();
}

TESSEL_PLUGIN_KIT_MAIN(tst_KesmicSwitch)
#include "tst_kesmicswitch.moc"
