// The project's symbol index in the real program: the order of the parser's events
// when a project opens and closes, the symbols of its PHP files, a class renamed in an
// open document, files added to the project, and going to a declaration.

#include "App/tests/ProbeRun.h"

#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestSymbolIndexProgram : public QObject
{
    Q_OBJECT

private slots:
    void projectOpensIndexesAndCloses();
    void editsAndDeclarations();

private:
    // A project of the folder with its files; answers the project file.
    static QString MakeProject(const QString &folder, AppSandbox &box);
};

QString TestSymbolIndexProgram::MakeProject(const QString &folder, AppSandbox &box)
{
    const QString file = folder + QStringLiteral("/site.tepprj");
    writeAll(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n<settings/>\n</project>\n");
    QDir().mkpath(QFileInfo(box.configFile()).path());
    QSettings stored(box.configFile(), QSettings::IniFormat);
    stored.setValue(QStringLiteral("Variables/project_extensions"), QStringLiteral("*.php;*.tpl;*.txt;"));
    return file;
}

void TestSymbolIndexProgram::projectOpensIndexesAndCloses()
{
    QTemporaryDir dir;
    const QString site = dir.path() + QStringLiteral("/site");
    QVERIFY(writeAll(site + QStringLiteral("/a.php"),
                     "<?php\nnamespace App;\nclass Shop extends Base {\n    function add() {}\n}\n"));
    QVERIFY(writeAll(site + QStringLiteral("/b.php"), "<?php\nclass Loop extends Loop {}\nfunction helper() {}\n"));
    // The same function in two files: one symbol, two places.
    QVERIFY(writeAll(site + QStringLiteral("/c.php"), "<?php\n\nfunction helper() {}\n"));
    QVERIFY(writeAll(site + QStringLiteral("/page.tpl"), "{{ x }}\n"));
    QVERIFY(writeAll(site + QStringLiteral("/notes.txt"), "class NotPhp {}\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(site, box);

    const SRun run = runSteps(box,
                              {step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
                               step(QStringLiteral("waitReady")),
                               step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}}),
                               step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("function")}}),
                               menuCommand(QStringLiteral("Project"), QStringLiteral("&Close Project"), true),
                               step(QStringLiteral("parserEvents")),
                               step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("ready")).toBool());
    QCOMPARE(strings(resultAt(run, 2).value(QStringLiteral("names"))),
             (QStringList{QStringLiteral("App\\Shop : Base"), QStringLiteral("Loop : Loop")}));
    QCOMPARE(strings(resultAt(run, 3).value(QStringLiteral("names"))),
             (QStringList{QStringLiteral("App\\Shop::add"), QStringLiteral("helper")}));
    QCOMPARE(strings(resultAt(run, 3).value(QStringLiteral("rows"))),
             (QStringList{QStringLiteral("App\\Shop a.php:3"),
                          QStringLiteral("App\\Shop::add a.php:4"),
                          QStringLiteral("Loop b.php:2"),
                          QStringLiteral("helper b.php:3"),
                          QStringLiteral("helper c.php:3")}));
    // Open: start, load, the full-parse query, the wanted files asked (PHP files are
    // always read), the wanted one passed with the plug-ins' handlers, end, ready.
    // Close: save, then clear.
    const QStringList events = strings(resultAt(run, 5).value(QStringLiteral("events")));
    QCOMPARE(events,
             (QStringList{QStringLiteral("start"),
                          QStringLiteral("load"),
                          QStringLiteral("query"),
                          QStringLiteral("wants page.tpl"),
                          QStringLiteral("wants notes.txt"),
                          QStringLiteral("pass page.tpl"),
                          QStringLiteral("end"),
                          QStringLiteral("ready"),
                          QStringLiteral("save"),
                          QStringLiteral("clear")}));
    QCOMPARE(strings(resultAt(run, 6).value(QStringLiteral("names"))), QStringList());
}

void TestSymbolIndexProgram::editsAndDeclarations()
{
    QTemporaryDir dir;
    const QString site = dir.path() + QStringLiteral("/site");
    QVERIFY(writeAll(site + QStringLiteral("/a.php"), "<?php\nclass Shop {\n    function add() {}\n}\n"));
    QVERIFY(writeAll(site + QStringLiteral("/lib/b.php"), "<?php\n\n  function helper() {}\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(site, box);

    const SRun run = runSteps(
        box,
        {step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
         step(QStringLiteral("waitReady")),
         open(site + QStringLiteral("/a.php"), QStringLiteral("a")),
         setLine(QStringLiteral("a"), 1, QStringLiteral("class Store {")),
         waitMs(800),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}}),
         step(QStringLiteral("goToDeclaration"),
              {{QStringLiteral("name"), QStringLiteral("helper")}, {QStringLiteral("kind"), QStringLiteral("function")}}),
         // Closed without saving: the file on disk speaks again.
         closeDocs({QStringLiteral("a")}),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}})},
        {QStringLiteral("No")});
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(strings(resultAt(run, 5).value(QStringLiteral("names"))), QStringList{QStringLiteral("Store")});
    const QJsonObject went = resultAt(run, 6);
    QCOMPARE(went.value(QStringLiteral("active")).toString(), site + QStringLiteral("/lib/b.php"));
    QCOMPARE(went.value(QStringLiteral("anchor")).toArray(), (QJsonArray{11, 2}));
    QCOMPARE(went.value(QStringLiteral("caret")).toArray(), (QJsonArray{17, 2}));
    QCOMPARE(strings(resultAt(run, 8).value(QStringLiteral("names"))), QStringList{QStringLiteral("Shop")});
}

QTEST_MAIN(TestSymbolIndexProgram)
#include "tst_symbolindexprogram.moc"
