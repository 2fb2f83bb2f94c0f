// The plug-ins' on/off switch: the flag follows the switching work only when the work
// returned, Set switches only for a change, and without settings nothing counts as on.

#include "PluginLib/Language/PluginSwitch.h"

#include <QtTest>

#include <stdexcept>

using TE::PluginLib::CPluginSwitch;

class tst_PluginSwitch : public QObject
{
    Q_OBJECT

private slots:
    void togglesAfterItsWork();
    void failedWorkKeepsTheState();
    void setSwitchesOnlyForAChange();
    void noSettings();
};

void tst_PluginSwitch::togglesAfterItsWork()
{
    CPluginSwitch toggle(L"Key");
    QStringList done;
    auto work = [&](bool on) {
        // The flag still tells the old state while the work runs.
        done << QStringLiteral("%1 (was %2)").arg(on ? "on" : "off", toggle.IsOn() ? "on" : "off");
    };
    toggle.Toggle(work);
    QVERIFY(toggle.IsOn());
    toggle.Toggle(work);
    QVERIFY(!toggle.IsOn());
    QCOMPARE(done, (QStringList{QStringLiteral("on (was off)"), QStringLiteral("off (was on)")}));
}

void tst_PluginSwitch::failedWorkKeepsTheState()
{
    CPluginSwitch toggle(L"Key");
    auto fails = [](bool) { throw std::runtime_error("no parser"); };
    QVERIFY_EXCEPTION_THROWN(toggle.Toggle(fails), std::runtime_error);
    QVERIFY(!toggle.IsOn());
    toggle.Toggle([](bool) {});
    QVERIFY(toggle.IsOn());
    QVERIFY_EXCEPTION_THROWN(toggle.Set(false, fails), std::runtime_error);
    QVERIFY(toggle.IsOn());
}

void tst_PluginSwitch::setSwitchesOnlyForAChange()
{
    CPluginSwitch toggle(L"Key");
    int runs = 0;
    auto work = [&](bool) { ++runs; };
    toggle.Set(false, work);
    QCOMPARE(runs, 0);
    toggle.Set(true, work);
    toggle.Set(true, work);
    QCOMPARE(runs, 1);
    QVERIFY(toggle.IsOn());
    toggle.Set(false, work);
    QCOMPARE(runs, 2);
    QVERIFY(!toggle.IsOn());
}

void tst_PluginSwitch::noSettings()
{
    QVERIFY(!CPluginSwitch::ReadStored(nullptr, L"Key"));
    QVERIFY(!CPluginSwitch::ReadStored(nullptr, L"Key", TE::PluginLib::EStoredOn::UnlessNone));
    CPluginSwitch toggle(L"Key");
    int runs = 0;
    toggle.Load(nullptr, [&](bool) { ++runs; });
    QVERIFY(!toggle.IsOn());
    QCOMPARE(runs, 0);
    // Nothing to write to: no crash.
    toggle.Save(nullptr);
}

QTEST_GUILESS_MAIN(tst_PluginSwitch)
#include "tst_pluginswitch.moc"
