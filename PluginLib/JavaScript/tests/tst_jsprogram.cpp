// The four JavaScript library plug-ins in the real program beside Twig: a first run
// with nothing stored leaves Selecta on and the others off in the settings, "Plug&ins"
// holds each one's sub-menu with its entries (the download command first), and a
// plug-in ticked in the Plugins Manager is stored on when the program closes.

#include "App/tests/PluginProgramSteps.h"
#include "App/tests/ProbeRun.h"
#include "PluginLib/JavaScript/tests/JsProgramSteps.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

namespace {

// Twig is installed as well, as a neighbour that is not one of the four; its menu and its stored
// state are checked along with theirs.
const char *const kLibraries[]
    = {"libSelecta.so", "libPanora.so", "libFacetor.so", "libCometel.so", "libTwig.so"};

bool Install(AppSandbox &box)
{
    QStringList libraries;
    for (const char *library : kLibraries)
        libraries << QLatin1String(library);
    return InstallJsPlugins(box, libraries);
}

// Read from the sandbox's settings file, so call it once the program has ended. A key the program
// did not write comes back as an empty text, not as "none", and so differs from what StoredOn()
// expects.
QMap<QString, QString> Stored(AppSandbox &box)
{
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QMap<QString, QString> stored;
    for (const char *key : {"Selecta", "Panora", "Facetor", "Cometel", "Twig"})
        stored[QLatin1String(key)]
            = settings.value(QStringLiteral("Plugins/") + QLatin1String(key)).toString();
    return stored;
}

// The four rows of a Plugins Manager step, "*" after the ticked ones.
QStringList Marked(const QJsonObject &result)
{
    // With Selecta ticked alone the list is "Selecta*", "Panora", "Facetor", "Cometel". Twig's row
    // is left out.
    QStringList marked;
    for (const QString &name : {QStringLiteral("Selecta"),
                                QStringLiteral("Panora"),
                                QStringLiteral("Facetor"),
                                QStringLiteral("Cometel")})
        marked << pluginRowsSeen(result, name, EPluginRows::Marked);
    return marked;
}

// The stored states, those named in on "active", the others "none".
QMap<QString, QString> StoredOn(const QStringList &on)
{
    // The keys must be the same five as in Stored(), because the two maps are compared whole. For
    // Panora and Cometel it gives "active" for those two and "none" for Selecta, Facetor and Twig.
    QMap<QString, QString> stored;
    for (const char *key : {"Selecta", "Panora", "Facetor", "Cometel", "Twig"})
        stored[QLatin1String(key)]
            = on.contains(QLatin1String(key)) ? QStringLiteral("active") : QStringLiteral("none");
    return stored;
}

} // namespace

// Each test has a sandbox of its own, so nothing stored by one run is found by the other.
class tst_JsProgram : public QObject
{
    Q_OBJECT

private slots:
    void firstRunAndMenus();
    void tickedInTheManager();
};

void tst_JsProgram::firstRunAndMenus()
{
    AppSandbox box;
    QVERIFY(Install(box));
    const QStringList titles{QStringLiteral("Selecta"),
                             QStringLiteral("Panora"),
                             QStringLiteral("Facetor"),
                             QStringLiteral("Cometel"),
                             QStringLiteral("Twig")};
    // The results are read by position: steps 0 to 4 are the sub-menus in the order of the titles,
    // and the Plugins Manager is step 5, which is titles.size().
    QJsonArray steps;
    for (const QString &title : titles)
        steps.append(PluginsSubMenuStep(title));
    steps.append(pluginsManagerStep());
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    // The loop and the lookups below go by index, so the number of results is settled first.
    QCOMPARE(run.results.size(), steps.size());

    // Runs parallel to the titles: the list at index i belongs to titles.at(i), so a title added
    // above needs its entries here.
    const QList<QStringList> entries{
        {QStringLiteral("Download library"),
         QStringLiteral("Go to selecta.js.org"),
         QStringLiteral("Go to mobile.selecta.js.org"),
         QStringLiteral("Go to ui.selecta.js.org")},
        {QStringLiteral("Download Framework"), QStringLiteral("Go to panora.js.org")},
        {QStringLiteral("Download Framework"),
         QStringLiteral("Go to facetor.js.org"),
         QStringLiteral("-")},
        {QStringLiteral("Download Framework"), QStringLiteral("Go to cometel.js.org")},
        {QStringLiteral("Go to twig.symfony.com"), QStringLiteral("-")},
    };
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(resultAt(run, i).value(QStringLiteral("items")).toVariant().toStringList(),
                 entries.at(i));
    // The Plugins Manager's rows: Selecta ticked, the other three not.
    QCOMPARE(Marked(resultAt(run, titles.size())),
             (QStringList{QStringLiteral("Selecta*"),
                          QStringLiteral("Panora"),
                          QStringLiteral("Facetor"),
                          QStringLiteral("Cometel")}));
    QCOMPARE(messageTexts(run), QStringList{});

    // The four that stayed off must have "none" written out, since a missing key would read as an
    // empty text.
    QCOMPARE(Stored(box), StoredOn({QStringLiteral("Selecta")}));
}

void tst_JsProgram::tickedInTheManager()
{
    AppSandbox box;
    QVERIFY(Install(box));
    {
        // The block ends the QSettings object, whose destructor writes pending changes to the
        // file; the program started below then finds the value.
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        // Without this, Selecta would come on as in a first run and be stored next to the two
        // ticked here.
        settings.setValue(QStringLiteral("Plugins/Selecta"), QStringLiteral("none"));
    }
    // The first step ticks Panora and Cometel; the second opens the manager again without changing
    // anything, and its rows are the ones compared.
    const QJsonArray steps{
        pluginsManagerStep(
            QJsonObject{{QStringLiteral("Panora"), true}, {QStringLiteral("Cometel"), true}}),
        pluginsManagerStep(),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());
    QCOMPARE(Marked(resultAt(run, 1)),
             (QStringList{QStringLiteral("Selecta"),
                          QStringLiteral("Panora*"),
                          QStringLiteral("Facetor"),
                          QStringLiteral("Cometel*")}));
    QCOMPARE(messageTexts(run), QStringList{});
    // Selecta is still "none", so ticking two plug-ins did not bring back its first-run state.
    QCOMPARE(Stored(box), StoredOn({QStringLiteral("Panora"), QStringLiteral("Cometel")}));
}

QTEST_GUILESS_MAIN(tst_JsProgram)
#include "tst_jsprogram.moc"
