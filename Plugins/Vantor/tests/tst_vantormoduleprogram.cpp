// "Create Module" in the real program on the test's display: on a version 8 site the
// wizard proposes "<site>/modules" and "8.x", leaving the first page fills the display
// name, and Finish writes the module's three files, opens them in the order written and
// shows the module's folder in the "Project" bar.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The children of the item of that text in the "Project" bar's tree, searched through
// every level; null when there is none.
QJsonValue ItemChildren(const QJsonArray &items, const QString &text)
{
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            continue;
        const QJsonObject node = item.toObject();
        if (node.contains(text))
            return node.value(text);
        const QJsonValue found = ItemChildren(node.begin().value().toArray(), text);
        if (!found.isNull())
            return found;
    }
    return QJsonValue();
}

} // namespace

class tst_VantorModuleProgram : public QObject
{
    Q_OBJECT

private slots:
    void moduleOnAVersion8Site();
};

void tst_VantorModuleProgram::moduleOnAVersion8Site()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site8"));
    QVERIFY(writeAll(site + QStringLiteral("/core/modules/system/system.info.yml"),
                     "name: System\ntype: module\nversion: '8.9.20'\n"));
    QVERIFY(writeAll(site + QStringLiteral("/index.php"), "<?php\n"));
    const QString project = site + QStringLiteral("/site8.tepprj");
    QVERIFY(writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site8\">\n"
                              "<settings/>\n</project>\n"));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box));
    const QJsonObject wizard{{QStringLiteral("fill"),
                              QJsonObject{{QStringLiteral("modulename"), QStringLiteral("my_mod")},
                                          {QStringLiteral("infodescrip"), QStringLiteral("Does things")},
                                          {QStringLiteral("infodepend"), QStringLiteral("views ctools")}}},
                             {QStringLiteral("next"), 1},
                             {QStringLiteral("button"), QStringLiteral("finish")},
                             {QStringLiteral("closeIfOpen"), true}};
    const QJsonArray script{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),                       // 0
        step(QStringLiteral("menu"), {{QStringLiteral("path"), QStringLiteral("Plug&ins/Vantor/Create Module")}}), // 1
        step(QStringLiteral("project"), {}),                                                          // 2
    };
    const SRun run = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{wizard}}}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY2(resultAt(run, 1).value(QStringLiteral("found")).toBool(), "no Create Module");
    QCOMPARE(messageTexts(run), QStringList());

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 1);
    const QJsonObject shown = dialogs.at(0).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    // The site's defaults, and the display name proposed from the module name.
    const QJsonObject edits = shown.value(QStringLiteral("edits")).toObject();
    QCOMPARE(edits.value(QStringLiteral("loaddir")).toString(), site + QStringLiteral("/modules"));
    QCOMPARE(edits.value(QStringLiteral("infocore")).toString(), QStringLiteral("8.x"));
    QCOMPARE(edits.value(QStringLiteral("infoname")).toString(), QStringLiteral("My_mod"));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY(!shown.value(QStringLiteral("stayedOpen")).toBool());

    const QString folder = site + QStringLiteral("/modules/my_mod/");
    QCOMPARE(Read(folder + QStringLiteral("my_mod.info.yml")),
             QByteArray("name: My_mod\ntype: module\ndescription: 'Does things'\n"
                        "dependencies: \n  - views\n  - ctools\ncore: '8.x'\n"));
    QCOMPARE(Read(folder + QStringLiteral("my_mod.module")),
             QByteArray("<?php\n\nfunction my_mod_help($path, $arg){\n\t\n}\n\n"
                        "function my_mod_perm(){\n\t\n}\n\nfunction my_mod_menu(){\n\t\n}\n\n"));
    QCOMPARE(Read(folder + QStringLiteral("my_mod.install")),
             QByteArray("<?php\n\nfunction my_mod_install(){\n\t\n}\n\nfunction my_mod_uninstall(){\n\t\n}\n\n"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("my_mod.test")));

    // Open in the order written.
    QStringList documents = textsOf(run.probe.value(QStringLiteral("documents")));
    QCOMPARE(documents, (QStringList{folder + QStringLiteral("my_mod.info.yml"), folder + QStringLiteral("my_mod.module"),
                                     folder + QStringLiteral("my_mod.install")}));
    // The folder in the "Project" bar, with the files of the project's types (".yml" is
    // none of them).
    const QJsonArray browser = resultAt(run, 2).value(QStringLiteral("browser")).toArray();
    QStringList inFolder = textsOf(ItemChildren(browser, QStringLiteral("my_mod")));
    inFolder.sort();
    QCOMPARE(inFolder, (QStringList{QStringLiteral("my_mod.install"), QStringLiteral("my_mod.module")}));
}

QTEST_GUILESS_MAIN(tst_VantorModuleProgram)
#include "tst_vantormoduleprogram.moc"
