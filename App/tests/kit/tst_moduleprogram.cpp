// The test plug-in (App/tests/moduleplugin) installed with its data folder into the real
// program, driven by the probe on the test's display: the host's calls, its completion
// after typing and an entry chosen from the list, its part switched off and on again in
// the Plugins Manager, a menu command found by its path, a wizard whose Finish is refused closed
// again; in a ".module" file of a project its notices, its completion and its
// declarations through F12; and the type it writes on $v used by "$v->".
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonObject complete(const QStringList &keys, const QString &until = QString(), const QJsonObject &more = {})
{
    QJsonObject fields = more;
    fields[QStringLiteral("doc")] = QStringLiteral("d");
    fields[QStringLiteral("keys")] = QJsonArray::fromStringList(keys);
    if (!until.isEmpty())
        fields[QStringLiteral("until")] = until;
    return step(QStringLiteral("complete"), fields);
}

QStringList entries(const QJsonObject &result)
{
    return textsOf(result.value(QStringLiteral("entries")));
}

QJsonObject published(const QStringList &names, const QString &waitName = QString(), int rows = 0)
{
    QJsonObject fields{{QStringLiteral("names"), QJsonArray::fromStringList(names)}};
    if (!waitName.isEmpty())
        fields[QStringLiteral("waitFor")] = QJsonObject{{QStringLiteral("name"), waitName}, {QStringLiteral("rows"), rows}};
    return step(QStringLiteral("appProperty"), fields);
}

QStringList valuesOf(const QJsonObject &result, const QString &name)
{
    return textsOf(result.value(QStringLiteral("values")).toObject().value(name));
}

// A project folder with its project file; the files (name, content) written into it.
QString writeProject(const QString &folder, const QList<QPair<QString, QByteArray>> &files)
{
    const QString project = folder + QStringLiteral("/site.tepprj");
    writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n<settings/>\n</project>\n");
    for (const auto &file : files)
        writeAll(folder + QLatin1Char('/') + file.first, file.second);
    return project;
}

// Runs the script in a sandbox with the plug-in installed, on the test display.
SRun runWithPlugin(const QJsonArray &script, const QJsonObject &more = {})
{
    AppSandbox box;
    if (!box.isValid() || !box.installPlugin(QStringLiteral("libModuleProbe.so")))
        return SRun();
    return runSteps(box, script, {QStringLiteral("Ok")}, more, {}, onTestDisplay());
}

} // namespace

class tst_ModuleProgram : public QObject
{
    Q_OBJECT

private slots:
    void completionPartsManagerAndWizard();
    // With plug-in file types, change notices per pass and the declaration search.
    void moduleFileNoticesCompletionAndDeclarations();
    // With the writable type names of the PHP symbol tree.
    void writtenTypeListsItsMembers();

private:
    QTemporaryDir m_dir;
};

void tst_ModuleProgram::completionPartsManagerAndWizard()
{
    QVERIFY(m_dir.isValid());
    const QString site = m_dir.path() + QStringLiteral("/one");
    const QString project = writeProject(site, {{QStringLiteral("index.php"), "<?php\n\n"}});
    const QString index = site + QStringLiteral("/index.php");
    const QString xml = QStringLiteral("<plugin name='CModuleProbe'><title text='New module'/>"
                                       "<page tab='Module' name='Module' desc='Name'><line>"
                                       "<element type='edit' name='module' value=''/></line></page></plugin>");
    const QJsonArray script{
        openProjectStep(project),                                        // 0
        open(index, QStringLiteral("d")),                                // 1
        setCaret(QStringLiteral("d"), 1, 0),                             // 2
        complete({"m", "o", "d", "Ctrl+Space"}, QStringLiteral("list")), // 3
        complete({},
                 QStringLiteral("noList"),
                 {{QStringLiteral("choose"), QStringLiteral("module_init")}}), // 4
        published(
            {QStringLiteral("moduleProbe.calls"), QStringLiteral("moduleProbe.documents")}), // 5
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Plugins Manager")},
              {QStringLiteral("modal"),
               QJsonObject{{QStringLiteral("plugins"),
                            QJsonObject{{QStringLiteral("Module Hooks"), false}}},
                           {QStringLiteral("button"), QStringLiteral("ok")}}}}), // 6
        complete({"Return", "m", "o", "Ctrl+Space"}, QStringLiteral("list")),    // 7
        complete({"Escape"}, QStringLiteral("noList")),                          // 8
        published({QStringLiteral("moduleProbe.calls")}),                        // 9
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/No Such Entry")}}), // 10
        step(QStringLiteral("wizard"),
             {{QStringLiteral("xml"), xml},
              {QStringLiteral("refuse"), QStringLiteral("Name taken")}}), // 11
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"),
               QJsonArray{QStringLiteral("Plug&ins"), QStringLiteral("Plugins Manager")}},
              {QStringLiteral("modal"),
               QJsonObject{
                   {QStringLiteral("plugins"), QJsonObject{{QStringLiteral("Module Hooks"), true}}},
                   {QStringLiteral("button"), QStringLiteral("ok")}}}}), // 12
        complete({"Ctrl+Space"}, QStringLiteral("list")),                // 13
        complete({"Escape"}, QStringLiteral("noList")),                  // 14
        published({QStringLiteral("moduleProbe.calls")}),                // 15
    };
    const QJsonObject answer{{QStringLiteral("fill"), QJsonObject{{QStringLiteral("module"), QStringLiteral("mymod")}}},
                             {QStringLiteral("button"), QStringLiteral("finish")},
                             {QStringLiteral("closeIfOpen"), true}};
    const SRun run = runWithPlugin(script, {{QStringLiteral("dialogs"), QJsonArray{answer}}});
    QVERIFY(run.ok);
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // Loaded in the host's order; the PHP document equipped.
    const QStringList calls = valuesOf(resultAt(run, 5), QStringLiteral("moduleProbe.calls"));
    QCOMPARE(calls.mid(0, 4), (QStringList{QStringLiteral("AttachApplication"), QStringLiteral("InitComponent"),
                                           QStringLiteral("PostInitComponent"), QStringLiteral("LoadState")}));
    const QStringList documents = valuesOf(resultAt(run, 5), QStringLiteral("moduleProbe.documents"));
    QVERIFY2(documents.filter(QFileInfo(index).fileName()).size() == 1, qPrintable(documents.join(QLatin1Char(' '))));

    // Its hook names after typing, one chosen into the view.
    QVERIFY(entries(resultAt(run, 3)).contains(QStringLiteral("module_hook")));
    QVERIFY(entries(resultAt(run, 3)).contains(QStringLiteral("module_init")));
    QVERIFY(resultAt(run, 4).value(QStringLiteral("chosen")).toBool());
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).value(1),
             QStringLiteral("module_init"));

    // The Plugins Manager showed the part ticked; unticked and OK, it is off.
    const QJsonObject manager = resultAt(run, 6).value(QStringLiteral("modal")).toObject();
    QVERIFY(resultAt(run, 6).value(QStringLiteral("found")).toBool());
    QVERIFY(manager.value(QStringLiteral("pluginRows")).toArray().contains(QJsonArray{QStringLiteral("Module Hooks"), true}));
    QVERIFY(valuesOf(resultAt(run, 9), QStringLiteral("moduleProbe.calls")).contains(QStringLiteral("Activate off")));
    QVERIFY(!entries(resultAt(run, 7)).contains(QStringLiteral("module_hook")));
    QVERIFY(!resultAt(run, 10).value(QStringLiteral("found")).toBool());

    // Ticked again, the part is on and its names come back.
    QVERIFY(resultAt(run, 12).value(QStringLiteral("modal")).toObject().value(QStringLiteral("pluginRows")).toArray().contains(
        QJsonArray{QStringLiteral("Module Hooks"), false}));
    const QStringList later = valuesOf(resultAt(run, 15), QStringLiteral("moduleProbe.calls"));
    QCOMPARE(later.mid(later.indexOf(QStringLiteral("Activate off"))),
             (QStringList{QStringLiteral("Activate off"), QStringLiteral("Activate on")}));
    QVERIFY(entries(resultAt(run, 13)).contains(QStringLiteral("module_hook")));

    // The refused Finish showed its message and left the wizard open; it was closed then.
    QVERIFY(messageTexts(run).contains(QStringLiteral("Name taken")));
    const QJsonObject wizard = run.docs.value(QStringLiteral("dialogs")).toArray().at(0).toObject();
    QVERIFY(wizard.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY(wizard.value(QStringLiteral("stayedOpen")).toBool());
    QVERIFY(wizard.value(QStringLiteral("closed")).toBool());
    QCOMPARE(resultAt(run, 11).value(QStringLiteral("results")).toArray().size(), 0);
}

void tst_ModuleProgram::moduleFileNoticesCompletionAndDeclarations()
{
    QVERIFY(m_dir.isValid());
    const QString site = m_dir.path() + QStringLiteral("/two");
    const QString project = writeProject(
        site, {{QStringLiteral("mymod.module"), "<?php\nfunction mymod_view() {}\n\nmodule_init();\nmymod_view();\n"},
               {QStringLiteral("lib.php"), "<?php\nfunction mymod_view() {}\n"}});
    const QString module = QFileInfo(site + QStringLiteral("/mymod.module")).absoluteFilePath();
    const QString notices = QStringLiteral("moduleProbe.notices:") + module;
    const QJsonArray script{
        openProjectStep(project),                                                        // 0
        step(QStringLiteral("waitReady")),                                               // 1
        open(module, QStringLiteral("d")),                                               // 2
        published({notices}, notices, 1),                                                // 3
        setCaret(QStringLiteral("d"), 2, 0),                                             // 4
        complete({"x"}),                                                                 // 5
        published({notices, QStringLiteral("moduleProbe.documents")}, notices, 2),       // 6
        complete({"Backspace", "m", "o", "Ctrl+Space"}, QStringLiteral("list")),         // 7
        complete({"Escape"}, QStringLiteral("noList")),                                  // 8
        setCaret(QStringLiteral("d"), 3, 2),                                             // 9
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("F12")}}), // 10
        step(QStringLiteral("activeCaret")),                                             // 11
        open(module, QStringLiteral("d")),                                               // 12
        setCaret(QStringLiteral("d"), 4, 2),                                             // 13
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("F12")}}), // 14
    };
    const SRun run = runWithPlugin(script);
    QVERIFY(run.ok);
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // The ".module" file is PHP: equipped, its first pass and then one insertion notice.
    const QStringList seen = valuesOf(resultAt(run, 6), notices);
    QCOMPARE(seen.value(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("2"));
    QCOMPARE(seen.value(1), QStringLiteral("0 0,2 1,2"));
    QVERIFY(valuesOf(resultAt(run, 6), QStringLiteral("moduleProbe.documents")).filter(QStringLiteral("mymod.module|")).size() == 1);
    QVERIFY(entries(resultAt(run, 7)).contains(QStringLiteral("module_hook")));

    // F12 on a hook name: the plug-in's one place opens selected.
    QVERIFY(resultAt(run, 10).value(QStringLiteral("handled")).toBool());
    const QJsonObject landed = resultAt(run, 11);
    QVERIFY2(landed.value(QStringLiteral("active")).toString().endsWith(QStringLiteral("ModuleProbeData/hooks.txt")),
             qPrintable(landed.value(QStringLiteral("active")).toString()));
    QCOMPARE(landed.value(QStringLiteral("caret")).toArray().at(1).toInt(), 1);
    // On a function the project declares twice: the selector lists both places.
    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QVERIFY(!dialogs.isEmpty());
    const QJsonObject selector = dialogs.last().toObject();
    const int rows = std::max(selector.value(QStringLiteral("rows")).toArray().size(),
                              selector.value(QStringLiteral("tableRows")).toArray().size());
    QCOMPARE(rows, 2);
}

void tst_ModuleProgram::writtenTypeListsItsMembers()
{
    QVERIFY(m_dir.isValid());
    // The plug-in writes "Foo" on $v at the end of each pass; nothing in the text says
    // what $v is.
    const QString file = m_dir.path() + QStringLiteral("/typed.php");
    QVERIFY(writeAll(file, "<?php\nclass Foo {\n    public function fooMember() {}\n}\n"
                           "class Bar {\n    public function barMember() {}\n}\n$v = make();\n\n"));
    const QJsonArray script{
        open(file, QStringLiteral("d")),                                        // 0
        setCaret(QStringLiteral("d"), 8, 0),                                    // 1
        complete({"$", "v", "-", ">"}, QStringLiteral("list")),                 // 2
    };
    const SRun run = runWithPlugin(script);
    QVERIFY(run.ok);
    QVERIFY2(entries(resultAt(run, 2)).contains(QStringLiteral("fooMember")),
             qPrintable(entries(resultAt(run, 2)).join(QLatin1Char(' '))));
    QVERIFY(!entries(resultAt(run, 2)).contains(QStringLiteral("barMember")));
}

QTEST_GUILESS_MAIN(tst_ModuleProgram)
#include "tst_moduleprogram.moc"
