// Kinetra, Glowen, Spinal and Facetry in the real program with the probe: a first run
// shows each one's sub-menu below "Plug&ins" and stores all four off; a project that
// holds React's and Angular's package folders, open when the program quits, leaves
// Kinetra and Facetry stored on.

#include "App/tests/PluginProgramSteps.h"
#include "App/tests/ProbeRun.h"
#include "PluginLib/JavaScript/tests/JsProgramSteps.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The order here is a contract: Stored() and Marked() walk it, and firstRunAndMenus() builds one
// step per key from it, so the expected lists below follow it too. Each string serves both as the
// settings key after "Plugins/" and as the name looked up in the program's menus and rows.
const char *const kKeys[] = {"Kinetra", "Glowen", "Spinal", "Facetry"};

bool Install(AppSandbox &box)
{
    return InstallJsPlugins(box,
                            {QStringLiteral("libKinetra.so"),
                             QStringLiteral("libGlowen.so"),
                             QStringLiteral("libSpinal.so"),
                             QStringLiteral("libFacetry.so")});
}

// The four stored states, in the table's order.
QStringList Stored(AppSandbox &box)
{
    // The file is read through a fresh QSettings once the run is over. A key that was never
    // written comes back as an empty string, so an expected "none" also proves that the program
    // stored something.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QStringList stored;
    for (const char *key : kKeys)
        stored << settings.value(QStringLiteral("Plugins/") + QLatin1String(key)).toString();
    return stored;
}

// The four rows of a Plugins Manager step, "*" after the ticked ones.
QStringList Marked(const QJsonObject &result)
{
    QStringList marked;
    for (const char *key : kKeys)
        marked << pluginRowsSeen(result, QLatin1String(key), EPluginRows::Marked);
    return marked;
}

} // namespace

class tst_JsFrameworkProgram : public QObject
{
    Q_OBJECT

private slots:
    void firstRunAndMenus();
    void quittingWithTheProjectOpen();
};

void tst_JsFrameworkProgram::firstRunAndMenus()
{
    AppSandbox box;
    QVERIFY(Install(box));
    QJsonArray steps;
    // Step i belongs to kKeys[i], which lets the loop further down use the same index for results
    // and expected entries.
    for (const char *key : kKeys)
        steps.append(PluginsSubMenuStep(QLatin1String(key)));
    // Added last, so its result has index 4, which is entries.size() below.
    steps.append(pluginsManagerStep());
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    // Results are matched to steps by index from here on, so a differing count has to stop the
    // test first.
    QCOMPARE(run.results.size(), steps.size());

    const QList<QStringList> entries{
        {QStringLiteral("Create Project"), QStringLiteral("Go to kinetra.dev")},
        {QStringLiteral("Create Project"), QStringLiteral("Go to glowenjs.com")},
        {QStringLiteral("Go to spinaljs.org")},
        {QStringLiteral("Create Project"), QStringLiteral("Go to facetry.dev")}};
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(resultAt(run, i).value(QStringLiteral("items")).toVariant().toStringList(),
                 entries.at(i));
    // No name carries "*", so all four rows are listed but unticked.
    QCOMPARE(Marked(resultAt(run, entries.size())),
             (QStringList{QStringLiteral("Kinetra"),
                          QStringLiteral("Glowen"),
                          QStringLiteral("Spinal"),
                          QStringLiteral("Facetry")}));
    QCOMPARE(messageTexts(run), QStringList{});
    QCOMPARE(Stored(box),
             (QStringList{QStringLiteral("none"),
                          QStringLiteral("none"),
                          QStringLiteral("none"),
                          QStringLiteral("none")}));
}

void tst_JsFrameworkProgram::quittingWithTheProjectOpen()
{
    AppSandbox box;
    QVERIFY(Install(box));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // mkpath() creates the missing parents as well, so the second path also makes "@angular". The
    // folders stay empty: their presence alone has to be enough for the detection.
    for (const char *package : {"node_modules/react", "node_modules/@angular/core"})
        QVERIFY(QDir(folder.path()).mkpath(QLatin1String(package)));
    const QString project = writeProjectFile(folder.path(), QStringLiteral("site"));
    QVERIFY(!project.isEmpty());
    // The manager step comes second so that it sees the state after the opening; its result is
    // therefore index 1. No step closes the project.
    const QJsonArray steps{openProjectStep(project), pluginsManagerStep()};
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());
    QCOMPARE(Marked(resultAt(run, 1)),
             (QStringList{QStringLiteral("Kinetra*"),
                          QStringLiteral("Glowen"),
                          QStringLiteral("Spinal"),
                          QStringLiteral("Facetry*")}));
    QCOMPARE(messageTexts(run), QStringList{});
    // Closing a project would switch its plug-ins off, so "active" here shows that the states are
    // stored as they stood with the project open. Glowen and Spinal, whose packages are not in the
    // folder, stay "none".
    QCOMPARE(Stored(box),
             (QStringList{QStringLiteral("active"),
                          QStringLiteral("none"),
                          QStringLiteral("none"),
                          QStringLiteral("active")}));
}

QTEST_GUILESS_MAIN(tst_JsFrameworkProgram)
#include "tst_jsframeworkprogram.moc"
