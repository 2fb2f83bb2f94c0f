// The preferences dialog in the real program: Tools > "Preferences...", OK.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

// Starts the whole program with a list of JSON steps, then judges its replies and the settings
// file it leaves. Each test makes its own AppSandbox, may seed the configuration file, passes
// steps from openPreferences to runSteps and reads the reply to step n with resultAt(run, n).
// Seeding has to come before runSteps, since the program finds the stored values at its start. A
// reply's "modal" object carries the dialog's title, its spin box values and the variables read
// before and after the button.
class tst_PreferencesProgram : public QObject
{
    Q_OBJECT

private slots:
    void okWritesEveryVariable();
    void cancelWritesNothingNew();
    void editSurvivesARestart();
    void languageMessageOnlyWhenChanged_data();
    void languageMessageOnlyWhenChanged();
};

namespace {

// setSpin {"from", "to"}: the number the user types over the one shown.
QJsonObject openPreferences(const QString &button,
                            const QStringList &read,
                            const QJsonObject &setSpin = {})
{
    QJsonObject step = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    // What happens inside the dialog travels with the menu step, so a single reply tells both
    // whether the command was found and what the dialog did.
    step[QStringLiteral("modal")]
        = QJsonObject{{QStringLiteral("button"), button},
                      {QStringLiteral("read"), QJsonArray::fromStringList(read)},
                      {QStringLiteral("setSpin"), setSpin}};
    return step;
}

// The first variable is seeded by some tests; the second never is, so an empty value for it means
// that nothing has written it yet.
const QStringList kRead{QStringLiteral("te_maxrecfilessize"),
                        QStringLiteral("te_allowmultiinstance")};

// The recent-files limit stored as 150, beyond the 0 to 99 a spin box offers by itself.
void storeMaxRecent150(const AppSandbox &box)
{
    QDir().mkpath(QFileInfo(box.configFile()).path());
    // The local QSettings writes its file when it goes out of scope, so the value is on disk
    // before the caller starts the program.
    QSettings stored(box.configFile(), QSettings::IniFormat);
    stored.setValue(QStringLiteral("Variables/te_maxrecfilessize"), QStringLiteral("INT:150"));
}

} // namespace

// Accepts without an edit: the stored 150 must pass through the spin box unchanged. Cut to a range
// ending at 99, it would come back as "INT:99" and fail.
void tst_PreferencesProgram::okWritesEveryVariable()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    storeMaxRecent150(box);
    const SRun run = runSteps(box, {openPreferences(QStringLiteral("accept"), kRead)});
    QVERIFY(run.ok);
    const QJsonObject result = resultAt(run, 0);
    QVERIFY(result.value(QStringLiteral("found")).toBool());
    const QJsonObject modal = result.value(QStringLiteral("modal")).toObject();
    QCOMPARE(modal.value(QStringLiteral("title")).toString(), QStringLiteral("Preferences"));
    // The first opening shows IDE/General, whose spin box shows the stored number.
    QVERIFY(modal.value(QStringLiteral("spins")).toArray().contains(150));
    const QJsonObject before = modal.value(QStringLiteral("before")).toObject();
    const QJsonObject after = modal.value(QStringLiteral("after")).toObject();
    QCOMPARE(before.value(QStringLiteral("te_allowmultiinstance")).toString(), QString());
    // OK writes every variable at once, not only at shut-down.
    QVERIFY(!after.value(QStringLiteral("te_allowmultiinstance")).toString().isEmpty());
    QCOMPARE(after.value(QStringLiteral("te_maxrecfilessize")).toString(),
             QStringLiteral("INT:150"));

    QSettings stored(box.configFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Variables/te_maxrecfilessize")).toString(),
             QStringLiteral("INT:150"));
    QVERIFY(stored.contains(QStringLiteral("Dialogs/PrefDlg/dlgwidth")));
}

void tst_PreferencesProgram::cancelWritesNothingNew()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, {openPreferences(QStringLiteral("reject"), kRead)});
    QVERIFY(run.ok);
    // A dialog that never opened would also give an empty "after", so the title is checked first.
    const QJsonObject modal = resultAt(run, 0).value(QStringLiteral("modal")).toObject();
    QCOMPARE(modal.value(QStringLiteral("title")).toString(), QStringLiteral("Preferences"));
    QCOMPARE(modal.value(QStringLiteral("after"))
                 .toObject()
                 .value(QStringLiteral("te_allowmultiinstance"))
                 .toString(),
             QString());
}

void tst_PreferencesProgram::editSurvivesARestart()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // As a user sees it: on the test's X display when there is one.
    const bool onDisplay = box.useRealDisplay();
    storeMaxRecent150(box);
    const QJsonObject change{{QStringLiteral("from"), 150}, {QStringLiteral("to"), 25}};
    const SRun first = runSteps(box, {openPreferences(QStringLiteral("accept"), kRead, change)});
    QVERIFY(first.ok);
    QCOMPARE(first.probe.value(QStringLiteral("platform")).toString(),
             onDisplay ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    QCOMPARE(resultAt(first, 0)
                 .value(QStringLiteral("modal"))
                 .toObject()
                 .value(QStringLiteral("after"))
                 .toObject()
                 .value(QStringLiteral("te_maxrecfilessize"))
                 .toString(),
             QStringLiteral("INT:25"));

    // The same sandbox is used again, so this start reads what the first one stored.
    const SRun second = runSteps(box, {openPreferences(QStringLiteral("reject"), kRead)});
    QVERIFY(second.ok);
    const QJsonObject modal = resultAt(second, 0).value(QStringLiteral("modal")).toObject();
    QVERIFY(modal.value(QStringLiteral("spins")).toArray().contains(25));
    // Another spin box could happen to show 25; the absence of 150 shows that the old limit is
    // gone.
    QVERIFY(!modal.value(QStringLiteral("spins")).toArray().contains(150));
}

void tst_PreferencesProgram::languageMessageOnlyWhenChanged_data()
{
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("nothing changed") << QString() << QStringList();
    QTest::newRow("the same language picked") << QStringLiteral("English") << QStringList();
    QTest::newRow("another language")
        << QStringLiteral("Deutsch")
        << QStringList{QStringLiteral("The language will be changed after program restart")};
}

// OK sets every variable again; only a new interface language asks for a restart.
void tst_PreferencesProgram::languageMessageOnlyWhenChanged()
{
    QFETCH(QString, pick);
    QFETCH(QStringList, messages);
    AppSandbox box;
    QVERIFY(box.isValid());
    QJsonObject step = openPreferences(QStringLiteral("accept"), {});
    // value() returns a copy of the nested object, so the changed copy must be put back or the
    // step would go out without "pickItem".
    if (!pick.isEmpty()) {
        QJsonObject modal = step.value(QStringLiteral("modal")).toObject();
        modal[QStringLiteral("pickItem")] = pick;
        step[QStringLiteral("modal")] = modal;
    }
    const SRun run = runSteps(box, {step});
    QVERIFY(run.ok);
    // The row that picks "English" expects no message, and would pass just as well if the item had
    // never been found.
    if (!pick.isEmpty())
        QVERIFY(resultAt(run, 0).value(QStringLiteral("modal")).toObject().value(QStringLiteral("itemPicked")).toBool());
    QCOMPARE(messageTexts(run), messages);
}

// The test process needs no GUI application of its own; the dialog opens in the program that
// runSteps starts.
QTEST_GUILESS_MAIN(tst_PreferencesProgram)
#include "tst_preferencesprogram.moc"
