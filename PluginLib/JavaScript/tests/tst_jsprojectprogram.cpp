// New React, Glowen and Angular projects in the real program on the test's display:
// "Plug&ins" > <plug-in> > "Create Project", the new-project dialog offering the plug-in's
// type alone, the wizard finished, the real npm and npx against a registry of the test's
// own on 127.0.0.1. A project the tool made is open with its project file on disk, the
// tools' output is in the output bar and the plug-in is stored on at the exit; a name
// the tool refuses keeps the wizard open, says why and leaves no project behind.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "PluginLib/JavaScript/tests/JsProgramSteps.h"
#include "PluginLib/JavaScript/tests/NpmTestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The new-project dialog answered with a name, a location and an address, then OK.
QJsonObject NewProjectDialog(const QString &name, const QString &location, const QString &url)
{
    return QJsonObject{{QStringLiteral("fields"),
                        QJsonObject{{QStringLiteral("ProjectName"), name},
                                    {QStringLiteral("ProjectLocation"), location},
                                    {QStringLiteral("ProjectUrl"), url}}},
                       {QStringLiteral("button"), QStringLiteral("ok")}};
}

} // namespace

class tst_JsProjectProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createProject_data();
    void createProject();

private:
    NpmTest::CNpmTestRegistry m_registry;
};

void tst_JsProjectProgram::initTestCase()
{
    QVERIFY2(m_registry.Start(), qPrintable(m_registry.Error()));
}

void tst_JsProjectProgram::createProject_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command"); // the project step's command as echoed
    QTest::addColumn<QString>("said");    // a line of the tool's own output
    QTest::addColumn<QString>("message"); // the warning; none: created

    QTest::newRow("Kinetra") << "Kinetra"
                             << "Empty React Project"
                             << "demo"
                             << "npx --yes create-react-app demo"
                             << "Success! Created demo"
                             << "";
    QTest::newRow("Kinetra refuses MyApp")
        << "Kinetra"
        << "Empty React Project"
        << "MyApp"
        << "npx --yes create-react-app MyApp"
        << "name can no longer contain capital letters"
        << "Cannot create React project because error:\nCritical error: Cannot install React\n";
    QTest::newRow("Glowen") << "Glowen"
                            << "Empty Glowen Project"
                            << "shop"
                            << "node_modules/.bin/ember new shop"
                            << "Successfully created project shop."
                            << "";
    QTest::newRow("Glowen refuses MyApp")
        << "Glowen"
        << "Empty Glowen Project"
        << "MyApp"
        << "node_modules/.bin/ember new MyApp"
        << "We currently do not support a name of `MyApp`."
        << "Cannot create Glowen project because error:\nCritical error: Cannot install Glowen\n";
    QTest::newRow("Facetry") << "Facetry"
                             << "Empty Angular Project"
                             << "shop"
                             << "node_modules/.bin/ng new shop"
                             << "Packages installed successfully."
                             << "";
    QTest::newRow("Facetry refuses MyApp")
        << "Facetry"
        << "Empty Angular Project"
        << "MyApp"
        << "node_modules/.bin/ng new MyApp"
        << "Project name \"MyApp\" is not valid."
        << "Cannot create Angular project because error:\nCritical error: Cannot install Angular\n";
}

void tst_JsProjectProgram::createProject()
{
    QFETCH(QString, plugin);
    QFETCH(QString, typeName);
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(QString, said);
    QFETCH(QString, message);
    const bool created = message.isEmpty();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString www = dir.filePath(QStringLiteral("w"));
    QVERIFY(QDir().mkpath(www));
    AppSandbox box;
    QVERIFY(InstallJsPlugins(box,
                             {QStringLiteral("libKinetra.so"),
                              QStringLiteral("libGlowen.so"),
                              QStringLiteral("libFacetry.so")}));

    const QJsonObject wizard{{QStringLiteral("button"), QStringLiteral("finish")},
                             {QStringLiteral("closeIfOpen"), true}};
    const QJsonArray steps{
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"),
               QStringLiteral("Plug&ins/") + plugin + QStringLiteral("/Create Project")}}),
        step(QStringLiteral("waitOutput"),
             {{QStringLiteral("text"), said}, {QStringLiteral("ms"), 30000}}),
        step(QStringLiteral("project"), {}),
    };
    const QJsonObject dialogs{
        {QStringLiteral("dialogs"),
         QJsonArray{NewProjectDialog(name, www, QStringLiteral("http://localhost/") + name),
                    wizard}}};
    const SRun run = runSteps(box, steps, {}, dialogs, {}, m_registry.Environment(onTestDisplay()));
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QVERIFY(resultAt(run, 0).value(QStringLiteral("found")).toBool());

    const QJsonArray shown = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(textsOf(shown.at(0).toObject().value(QStringLiteral("rows")))
                 .join(QLatin1Char('|'))
                 .contains(typeName),
             qPrintable(QJsonDocument(shown.at(0).toObject()).toJson()));
    const QJsonObject seen = shown.at(1).toObject();
    QCOMPARE(seen.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QVERIFY(seen.value(QStringLiteral("finishPressed")).toBool());
    QCOMPARE(seen.value(QStringLiteral("stayedOpen")).toBool(), !created);
    QCOMPARE(messageTexts(run), created ? QStringList() : QStringList{message});

    // The tool's words and the echo of its command are in the output bar.
    QVERIFY2(resultAt(run, 1).value(QStringLiteral("found")).toBool(),
             qPrintable(
                 textsOf(resultAt(run, 1).value(QStringLiteral("lines"))).join(QLatin1Char('\n'))));
    const QStringList lines = textsOf(resultAt(run, 1).value(QStringLiteral("lines")));
    QVERIFY2(std::any_of(lines.begin(),
                         lines.end(),
                         [&](const QString &line) {
                             return line.startsWith(QStringLiteral("Command: "))
                                    && line.endsWith(command);
                         }),
             qPrintable(lines.join(QLatin1Char('\n'))));

    const QString folder = www + QLatin1Char('/') + name;
    const QString projectFile = folder + QLatin1Char('/') + name + QStringLiteral(".tepprj");
    QSettings stored(box.configFile(), QSettings::NativeFormat);
    if (created) {
        QCOMPARE(resultAt(run, 2).value(QStringLiteral("projectFile")).toString(), projectFile);
        QVERIFY(QFileInfo::exists(projectFile));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/package.json")));
        // The project holds the framework's package folder: the plug-in came on and is
        // stored on at the exit.
        QCOMPARE(stored.value(QStringLiteral("Plugins/") + plugin).toString(),
                 QStringLiteral("active"));
    } else {
        QCOMPARE(resultAt(run, 2).value(QStringLiteral("projectFile")).toString(), QString());
        // The folder the project manager made for the run went when the wizard was
        // cancelled.
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(stored.value(QStringLiteral("Plugins/") + plugin).toString(),
                 QStringLiteral("none"));
    }
}

QTEST_GUILESS_MAIN(tst_JsProjectProgram)
#include "tst_jsprojectprogram.moc"
