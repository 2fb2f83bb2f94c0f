// The Vantor plug-in installed into the real program, driven by the probe on the test's
// display: its "Vantor" sub-menu, its four rows in the Plugins Manager, the completion
// of the version ticked there, the switch when a site of another version opens, module
// files opened as PHP, and the version stored at shut-down and restored at the next
// start.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList entries(const QJsonObject &result)
{
    return textsOf(result.value(QStringLiteral("entries")));
}

} // namespace

class tst_VantorProgram : public QObject
{
    Q_OBJECT

private slots:
    void versionsCompletionAndMenu();
    // Library files missing or malformed, a settings value of no version; the web
    // site's address from the settings.
    void badDataGivesNoItems();

private:
    QTemporaryDir m_dir;
};

void tst_VantorProgram::versionsCompletionAndMenu()
{
    QVERIFY(m_dir.isValid());
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libVantor.so")));

    // A loose PHP file, and a site of version 9 with its project file and a module.
    const QString loose = m_dir.path() + QStringLiteral("/page.php");
    QVERIFY(writeAll(loose, "<?php\nvantor_\n"));
    const QString site = m_dir.path() + QStringLiteral("/site9");
    QVERIFY(writeAll(site + QStringLiteral("/core/modules/system/system.info.yml"),
                     "name: System\ntype: module\nversion: '9.5.11'\ncore: 8.x\n"));
    QVERIFY(writeAll(site + QStringLiteral("/site9.tepprj"),
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project "
                     "name=\"site9\">\n<settings/>\n</project>\n"));
    const QString module = site + QStringLiteral("/modules/mymodule/mymodule.module");
    QVERIFY(writeAll(module, "<?php\nfunction mymodule_menu() {\n  vantor_\n}\n"));

    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Vantor")},
              {QStringLiteral("text"), QStringLiteral("-")}}),    // 0
        pluginsManagerStep({{QStringLiteral("Vantor 7"), true}}), // 1
        open(loose, QStringLiteral("p")),                         // 2
        setCaret(QStringLiteral("p"), 1, 7),                      // 3
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")), // 4
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Escape")}, QStringLiteral("noList")), // 5
        step(QStringLiteral("project"),
             {{QStringLiteral("path"), site + QStringLiteral("/site9.tepprj")}}), // 6
        open(module, QStringLiteral("m")),                                        // 7
        step(QStringLiteral("colours"),
             {{QStringLiteral("doc"), QStringLiteral("m")},
              {QStringLiteral("points"), QJsonArray()}}), // 8
        setCaret(QStringLiteral("m"), 2, 9),              // 9
        completeStep(
            QStringLiteral("m"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")), // 10
        completeStep(
            QStringLiteral("m"), {QStringLiteral("Escape")}, QStringLiteral("noList")), // 11
        pluginsManagerStep({}),                                                         // 12
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i)));

    // "Plug&ins" > "Vantor": the two creators, the web site of the system, the two
    // searches, then a separator.
    QCOMPARE(textsOf(resultAt(run, 0).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Create Module"), QStringLiteral("Go to www.vantor.org"),
                          QStringLiteral("Search Menu Function"), QStringLiteral("Search Menu Path"), QStringLiteral("-")}));

    // Four rows, none ticked at the first start.
    QCOMPARE(pluginRowsSeen(resultAt(run, 1)),
             (QStringList{QStringLiteral("Vantor 6"),
                          QStringLiteral("Vantor 7"),
                          QStringLiteral("Vantor 8"),
                          QStringLiteral("Vantor 9")}));
    QCOMPARE(pluginRowsSeen(resultAt(run, 1), QString(), EPluginRows::Ticked), QStringList());

    // Version 7 ticked: its own function, none of version 9's.
    QVERIFY2(entries(resultAt(run, 4)).contains(QStringLiteral("vantor_static")),
             qPrintable(entries(resultAt(run, 4)).join(QLatin1Char(' '))));
    QVERIFY(entries(resultAt(run, 4)).contains(QStringLiteral("vantor_render")));
    QVERIFY(!entries(resultAt(run, 4)).contains(QStringLiteral("vantor_messenger")));

    // The site of version 9 opened: the other way round, in a module file that is PHP.
    QCOMPARE(resultAt(run, 8).value(QStringLiteral("factory")).toString(),
             QStringLiteral("PHPGRDocFactory"));
    QVERIFY2(entries(resultAt(run, 10)).contains(QStringLiteral("vantor_messenger")),
             qPrintable(entries(resultAt(run, 10)).join(QLatin1Char(' '))));
    QVERIFY(!entries(resultAt(run, 10)).contains(QStringLiteral("vantor_static")));

    // The Plugins Manager shows version 9 ticked alone.
    QCOMPARE(pluginRowsSeen(resultAt(run, 12), QString(), EPluginRows::Ticked),
             QStringList{QStringLiteral("Vantor 9")});

    // Shut down with the site open: its version is stored.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QCOMPARE(settings.value(QStringLiteral("Plugins/Vantor")).toString(),
             QStringLiteral("Vantor9"));

    // The next start restores it, with its library.
    const QJsonArray again{
        pluginsManagerStep({}),              // 0
        open(loose, QStringLiteral("p")),    // 1
        setCaret(QStringLiteral("p"), 1, 7), // 2
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")), // 3
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Escape")}, QStringLiteral("noList")), // 4
    };
    const SRun next = runSteps(box, again, {}, {}, {}, onTestDisplay());
    QVERIFY2(next.ok, next.stderrText.constData());
    QCOMPARE(pluginRowsSeen(resultAt(next, 0), QString(), EPluginRows::Ticked),
             QStringList{QStringLiteral("Vantor 9")});
    QVERIFY2(entries(resultAt(next, 3)).contains(QStringLiteral("vantor_messenger")),
             qPrintable(entries(resultAt(next, 3)).join(QLatin1Char(' '))));
}

void tst_VantorProgram::badDataGivesNoItems()
{
    QVERIFY(m_dir.isValid());
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libVantor.so")));
    const QString data = box.appDir() + QStringLiteral("/Plugins/VantorData/");
    QVERIFY(QFile::remove(data + QStringLiteral("vantor7_ac.xml")));
    QVERIFY(writeAll(data + QStringLiteral("vantor9_ac.xml"),
                     "<?xml version=\"1.0\"?>\n<library name=\"Vantor9\">\n  <item "
                     "kind=\"function\" name=\"vantor_"));
    // Stored in another case: no version comes on.
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/Vantor"), QStringLiteral("vantor8"));
        // The web site is a setting; the menu names its host.
        settings.setValue(QStringLiteral("Vantor/SiteAddress"),
                          QStringLiteral("https://docs.example.org/vantor/"));
    }

    const QString loose = m_dir.path() + QStringLiteral("/bad.php");
    QVERIFY(writeAll(loose, "<?php\nvantor_\n"));
    const QJsonArray script{
        pluginsManagerStep({}),                                            // 0
        open(loose, QStringLiteral("p")),                                  // 1
        setCaret(QStringLiteral("p"), 1, 7),                               // 2
        pluginsManagerStep({{QStringLiteral("Vantor 7"), true}}),          // 3
        completeStep(QStringLiteral("p"), {QStringLiteral("Ctrl+Space")}), // 4
        completeStep(QStringLiteral("p"), {QStringLiteral("Escape")}),     // 5
        pluginsManagerStep({{QStringLiteral("Vantor 9"), true}}),          // 6
        completeStep(QStringLiteral("p"), {QStringLiteral("Ctrl+Space")}), // 7
        completeStep(QStringLiteral("p"), {QStringLiteral("Escape")}),     // 8
        pluginsManagerStep({{QStringLiteral("Vantor 8"), true}}),          // 9
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")), // 10
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Escape")}, QStringLiteral("noList")), // 11
        pluginsManagerStep({}),                                                         // 12
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Vantor")},
              {QStringLiteral("text"), QStringLiteral("-")}}), // 13
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i)));
    QCOMPARE(textsOf(resultAt(run, 13).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Create Module"), QStringLiteral("Go to docs.example.org"),
                          QStringLiteral("Search Menu Function"), QStringLiteral("Search Menu Path"), QStringLiteral("-")}));

    // "vantor8" is no version: nothing ticked.
    QCOMPARE(pluginRowsSeen(resultAt(run, 0), QString(), EPluginRows::Ticked), QStringList());
    // Versions 7 and 9 are on, with no items of theirs.
    for (int at : {4, 7}) {
        const QStringList items = entries(resultAt(run, at));
        QVERIFY2(items.filter(QStringLiteral("vantor_")).isEmpty(),
                 qPrintable(items.join(QLatin1Char(' '))));
    }
    // The intact library of version 8 still serves.
    QVERIFY2(entries(resultAt(run, 10)).contains(QStringLiteral("vantor_set_message")),
             qPrintable(entries(resultAt(run, 10)).join(QLatin1Char(' '))));
    QCOMPARE(pluginRowsSeen(resultAt(run, 12), QString(), EPluginRows::Ticked),
             QStringList{QStringLiteral("Vantor 8")});
    // No message box for any of it.
    QCOMPARE(messageTexts(run), QStringList());
}

QTEST_GUILESS_MAIN(tst_VantorProgram)
#include "tst_vantorprogram.moc"
