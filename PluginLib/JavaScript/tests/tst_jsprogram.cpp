// The four JavaScript library plug-ins in the real program beside Twig: a first run
// with nothing stored leaves Selecta on and the others off in the settings, "Plug&ins"
// holds each one's sub-menu with its entries, and a plug-in ticked in the Plugins
// Manager is stored on when the program closes.

#include "App/tests/PluginProgramSteps.h"
#include "App/tests/ProbeRun.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

namespace {

const char *const kLibraries[] = {"libSelecta.so", "libPanora.so", "libFacetor.so", "libCometel.so", "libTwig.so"};

bool Install(AppSandbox &box)
{
    if (!box.isValid())
        return false;
    for (const char *library : kLibraries) {
        if (!box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/")
                               + QLatin1String(library)))
            return false;
    }
    return true;
}

// The entries of one sub-menu of "Plug&ins" (none is run).
QJsonObject SubMenu(const QString &title)
{
    return step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("Plugins")},
                                         {QStringLiteral("sub"), title},
                                         {QStringLiteral("text"), QString()}});
}

QMap<QString, QString> Stored(AppSandbox &box)
{
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QMap<QString, QString> stored;
    for (const char *key : {"Selecta", "Panora", "Facetor", "Cometel", "Twig"})
        stored[QLatin1String(key)] = settings.value(QStringLiteral("Plugins/") + QLatin1String(key)).toString();
    return stored;
}

} // namespace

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
    const QStringList titles{QStringLiteral("Selecta"), QStringLiteral("Panora"), QStringLiteral("Facetor"),
                             QStringLiteral("Cometel"), QStringLiteral("Twig")};
    QJsonArray steps;
    for (const QString &title : titles)
        steps.append(SubMenu(title));
    steps.append(pluginsManagerStep());
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());

    const QList<QStringList> entries{
        {QStringLiteral("Go to selecta.js.org"), QStringLiteral("Go to mobile.selecta.js.org"),
         QStringLiteral("Go to ui.selecta.js.org")},
        {QStringLiteral("Go to panora.js.org")},
        {QStringLiteral("Go to facetor.js.org"), QStringLiteral("-")},
        {QStringLiteral("Go to cometel.js.org")},
        {QStringLiteral("Go to twig.symfony.com"), QStringLiteral("-")},
    };
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(resultAt(run, i).value(QStringLiteral("items")).toVariant().toStringList(), entries.at(i));
    // The Plugins Manager's rows: Selecta ticked, the other three not.
    const QJsonObject manager = resultAt(run, titles.size());
    QStringList marked;
    for (const QString &name : {QStringLiteral("Selecta"), QStringLiteral("Panora"), QStringLiteral("Facetor"),
                                QStringLiteral("Cometel")})
        marked << pluginRowsSeen(manager, name, EPluginRows::Marked);
    QCOMPARE(marked, (QStringList{QStringLiteral("Selecta*"), QStringLiteral("Panora"), QStringLiteral("Facetor"),
                                  QStringLiteral("Cometel")}));
    QCOMPARE(messageTexts(run), QStringList{});

    const QMap<QString, QString> expected{{QStringLiteral("Selecta"), QStringLiteral("active")},
                                          {QStringLiteral("Panora"), QStringLiteral("none")},
                                          {QStringLiteral("Facetor"), QStringLiteral("none")},
                                          {QStringLiteral("Cometel"), QStringLiteral("none")},
                                          {QStringLiteral("Twig"), QStringLiteral("none")}};
    QCOMPARE(Stored(box), expected);
}

void tst_JsProgram::tickedInTheManager()
{
    AppSandbox box;
    QVERIFY(Install(box));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/Selecta"), QStringLiteral("none"));
    }
    const QJsonArray steps{
        pluginsManagerStep(QJsonObject{{QStringLiteral("Panora"), true}, {QStringLiteral("Cometel"), true}}),
        pluginsManagerStep(),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());
    QStringList marked;
    for (const QString &name : {QStringLiteral("Selecta"), QStringLiteral("Panora"), QStringLiteral("Facetor"),
                                QStringLiteral("Cometel")})
        marked << pluginRowsSeen(resultAt(run, 1), name, EPluginRows::Marked);
    QCOMPARE(marked, (QStringList{QStringLiteral("Selecta"), QStringLiteral("Panora*"), QStringLiteral("Facetor"),
                                  QStringLiteral("Cometel*")}));
    QCOMPARE(messageTexts(run), QStringList{});
    const QMap<QString, QString> expected{{QStringLiteral("Selecta"), QStringLiteral("none")},
                                          {QStringLiteral("Panora"), QStringLiteral("active")},
                                          {QStringLiteral("Facetor"), QStringLiteral("none")},
                                          {QStringLiteral("Cometel"), QStringLiteral("active")},
                                          {QStringLiteral("Twig"), QStringLiteral("none")}};
    QCOMPARE(Stored(box), expected);
}

QTEST_GUILESS_MAIN(tst_JsProgram)
#include "tst_jsprogram.moc"
