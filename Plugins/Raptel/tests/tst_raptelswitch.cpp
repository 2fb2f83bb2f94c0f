// The Raptel switch on the real parser, project model and help manager of the plug-in
// kit (the kit's test plug-in as the host): the library "Raptel" registered switched off,
// switching as one table (stored state -> library, row, document manager, what is
// saved), the row that flips whatever it is asked, the framework-project notifications,
// and projects that open and close without switching anything.

#include "RaptelSwitch.h"

#include "App/App/PluginManager.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"

#include <QtTest>

#include <memory>

using TE::Raptel::CRaptelSwitch;

class tst_RaptelSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void registeredOff();
    void row();
    void stored_data();
    void stored();
    void activateAlwaysFlips();
    void frameworkProjects_data();
    void frameworkProjects();
    void projectsSwitchNothing();

private:
    QString State() const
    {
        return QStringLiteral("%1; library %2; documents %3")
            .arg(m_switch.IsActive() ? "on" : "off",
                 m_pKit->Parser()->GetACLibraries()->IsActive(L"Raptel") ? "on" : "off",
                 const_cast<CRaptelSwitch &>(m_switch).GetDocManager().IsActive() ? "on" : "off");
    }
    QString Stored() const
    {
        return QString::fromStdWString(m_pKit->App()->GetRegistryManager()->GetValue(L"Plugins", L"Raptel"));
    }
    void Off()
    {
        if (m_switch.IsActive())
            m_switch.SwitchActive();
    }

    std::unique_ptr<CPluginTestKit> m_pKit;
    CRaptelSwitch m_switch;
};

void tst_RaptelSwitch::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    const QString library = QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/libModuleProbe.so");
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    m_switch.Init(m_pKit->App(), m_pKit->Plugins()->GetPlugins().front());
}

void tst_RaptelSwitch::cleanupTestCase()
{
    m_switch.Disconnect();
    m_pKit.reset();
}

void tst_RaptelSwitch::init()
{
    Off();
}

void tst_RaptelSwitch::registeredOff()
{
    QCOMPARE(State(), QStringLiteral("off; library off; documents off"));
    m_switch.SwitchActive();
    QCOMPARE(State(), QStringLiteral("on; library on; documents on"));
    m_switch.SwitchActive();
    QCOMPARE(State(), QStringLiteral("off; library off; documents off"));
}

void tst_RaptelSwitch::row()
{
    TE::SDK::IPluginActivateHandler *row = m_switch.GetActivateHandler();
    QCOMPARE(QString::fromStdWString(row->GetName()), QStringLiteral("Raptel"));
    QCOMPARE(QString::fromStdWString(row->GetDescription()),
             QStringLiteral("Autocomplete for Raptel, code highlighting for Volt"));
    QCOMPARE(row->GetIcon().cacheKey(), m_switch.GetIcon().cacheKey());
    QVERIFY(!row->IsActive());
    row->Activate(true);
    QVERIFY(row->IsActive());
    QCOMPARE(State(), QStringLiteral("on; library on; documents on"));
}

void tst_RaptelSwitch::stored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("saved");
    QTest::newRow("active") << "active" << "on; library on; documents on" << "active";
    QTest::newRow("Active") << "Active" << "off; library off; documents off" << "none";
    QTest::newRow("none") << "none" << "off; library off; documents off" << "none";
    QTest::newRow("empty") << "" << "off; library off; documents off" << "none";
    QTest::newRow("active with a blank") << "active " << "off; library off; documents off" << "none";
}

void tst_RaptelSwitch::stored()
{
    QFETCH(QString, stored);
    QFETCH(QString, state);
    QFETCH(QString, saved);
    m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", L"Raptel", stored.toStdWString());
    m_switch.LoadState();
    QCOMPARE(State(), state);
    m_switch.SaveState();
    QCOMPARE(Stored(), saved);
    // Loaded again over the state it is in: the same.
    m_switch.LoadState();
    QCOMPARE(State(), state);
}

void tst_RaptelSwitch::activateAlwaysFlips()
{
    TE::SDK::IPluginActivateHandler *row = m_switch.GetActivateHandler();
    row->Activate(true);
    row->Activate(true);
    QCOMPARE(State(), QStringLiteral("off; library off; documents off"));
    row->Activate(false);
    QCOMPARE(State(), QStringLiteral("on; library on; documents on"));
}

void tst_RaptelSwitch::frameworkProjects_data()
{
    QTest::addColumn<bool>("onBefore");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("state");
    QTest::newRow("opened while off") << false << "o" << "on";
    QTest::newRow("opened twice") << false << "oo" << "on";
    QTest::newRow("opened while on") << true << "o" << "on";
    QTest::newRow("opened, then closed") << false << "oc" << "off";
    QTest::newRow("closed while on") << true << "c" << "off";
    QTest::newRow("closed while off") << false << "c" << "off";
    QTest::newRow("closed twice") << true << "cc" << "off";
    QTest::newRow("opened, closed, opened") << false << "oco" << "on";
}

void tst_RaptelSwitch::frameworkProjects()
{
    QFETCH(bool, onBefore);
    QFETCH(QString, events);
    QFETCH(QString, state);
    if (onBefore)
        m_switch.SwitchActive();
    for (const QChar event : events) {
        if (event == QLatin1Char('o'))
            m_switch.GetDocManager().sigFrameworkProjectOpened();
        else
            m_switch.GetDocManager().sigFrameworkProjectClosed();
    }
    QCOMPARE(State(), QStringLiteral("%1; library %1; documents %1").arg(state));
}

void tst_RaptelSwitch::projectsSwitchNothing()
{
    // No project is taken for a Raptel application by itself, not even one laid out as
    // one: opening and closing it leave the switch as the user set it.
    const QString folder = m_pKit->MakeFolder(QStringLiteral("raptel"),
                                              {QStringLiteral("index.php"), QStringLiteral("app/controllers/"),
                                               QStringLiteral("app/controllers/IndexController.php"),
                                               QStringLiteral("app/views/index/")});
    for (const bool on : {false, true}) {
        Off();
        if (on)
            m_switch.SwitchActive();
        const QString before = State();
        QVERIFY(m_pKit->OpenProject(folder));
        QCOMPARE(State(), before);
        m_pKit->CloseProject();
        QCOMPARE(State(), before);
    }
}

TESSEL_PLUGIN_KIT_MAIN(tst_RaptelSwitch)
#include "tst_raptelswitch.moc"
