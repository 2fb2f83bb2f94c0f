// The project's symbol index in the real program: the order of the parser's events
// when a project opens and closes (also while its parse still runs), the symbols of its
// PHP files and of files a file type reads as PHP, a class renamed in an open document,
// files added to the project, and going to a declaration (also with F12).

#include "App/tests/ProbeRun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Each test builds a small site folder in a temporary directory, writes a project file and
// settings into a sandbox, and hands runSteps a script of steps for the program to carry out. The
// answers come back as one SRun, and the checks are made on it after the script has run. resultAt
// takes the position of a step in the script, counted from zero, so adding or moving a step shifts
// the numbers used in the checks below it. Folder, sandbox and settings must be in place before
// runSteps, and the tests share no state, so they can run in any order.
class TestSymbolIndexProgram : public QObject
{
    Q_OBJECT

private slots:
    void projectOpensIndexesAndCloses();
    // Qt Test calls the slot with the _data suffix first and then runs projectClosesWhileParsing
    // once per row, so the two names have to stay paired.
    void projectClosesWhileParsing_data();
    void projectClosesWhileParsing();
    void refusedCloseParsesAgain();
    void fileTypeReadsAsPhp();
    void editsAndDeclarations();
    void declarationsThroughF12();
    void packageIndexAgreesWithPhp();
    void filesAddedAndRemoved();

private:
    // A project of the folder with its files; answers the project file.
    static QString MakeProject(const QString &folder, AppSandbox &box);
    // Writes the files (name below the folder, text); false when one cannot be written.
    static bool WriteFiles(const QString &folder, const QList<QPair<QString, QByteArray>> &files);
};

// The project file is written into the given folder, while the settings go to the sandbox's
// configuration file. Call it before runSteps, and give the folder without a trailing slash, since
// the file name is appended with one.
QString TestSymbolIndexProgram::MakeProject(const QString &folder, AppSandbox &box)
{
    const QString file = folder + QStringLiteral("/site.tepprj");
    // The project element names no files. Which files belong to the project follows from the
    // folder and from the extension patterns stored below.
    writeAll(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n<settings/>\n</project>\n");
    QDir().mkpath(QFileInfo(box.configFile()).path());
    // The QSettings object is local, so its destructor writes the value out when this function
    // returns, before the caller starts the run.
    QSettings stored(box.configFile(), QSettings::IniFormat);
    // A test file with an extension outside these three patterns needs the value replaced, as
    // fileTypeReadsAsPhp does for its module and strange files.
    stored.setValue(QStringLiteral("Variables/project_extensions"), QStringLiteral("*.php;*.tpl;*.txt;"));
    return file;
}

// Failure is answered as a bool because QVERIFY only leaves the function it stands in. The caller
// wraps the call in QVERIFY so that the test itself stops. Files written before the failing one
// stay on disk.
bool TestSymbolIndexProgram::WriteFiles(const QString &folder, const QList<QPair<QString, QByteArray>> &files)
{
    for (const auto &file : files) {
        if (!writeAll(folder + QLatin1Char('/') + file.first, file.second))
            return false;
    }
    return true;
}

// One script covers the whole life of a project: it is opened, waited for, asked for its symbols,
// closed through the menu, and asked again. The event list is read after the close, so it holds
// both the opening and the closing sequence.
void TestSymbolIndexProgram::projectOpensIndexesAndCloses()
{
    QTemporaryDir dir;
    const QString site = dir.path() + QStringLiteral("/site");
    QVERIFY(writeAll(site + QStringLiteral("/a.php"),
                     "<?php\nnamespace App;\nclass Shop extends Base {\n    function add() {}\n}\n"));
    // A class that extends itself must not keep the parse from ending. If following its bases
    // never stopped, waitReady would not answer with ready.
    QVERIFY(writeAll(site + QStringLiteral("/b.php"), "<?php\nclass Loop extends Loop {}\nfunction helper() {}\n"));
    // The same function in two files: one symbol, two places.
    QVERIFY(writeAll(site + QStringLiteral("/c.php"), "<?php\n\nfunction helper() {}\n"));
    QVERIFY(writeAll(site + QStringLiteral("/page.tpl"), "{{ x }}\n"));
    // The text reads like a PHP class on purpose. NotPhp must be absent from the class names,
    // which shows that the extension and not the content decides what is indexed.
    QVERIFY(writeAll(site + QStringLiteral("/notes.txt"), "class NotPhp {}\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(site, box);

    const SRun run = runSteps(
        box,
        {openProjectStep(project),
         step(QStringLiteral("waitReady")),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}}),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("function")}}),
         menuCommand(QStringLiteral("Project"), QStringLiteral("&Close Project"), true),
         step(QStringLiteral("parserEvents")),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}})});
    // This comes before the other checks so that a run that failed shows its own error output
    // instead of a row of puzzling differences in empty results.
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("ready")).toBool());
    // Each class name is followed by its base, so this checks the inheritance as well as the name.
    // Loop appears once with itself as base.
    QCOMPARE(strings(resultAt(run, 2).value(QStringLiteral("names"))),
             (QStringList{QStringLiteral("App\\Shop : Base"), QStringLiteral("Loop : Loop")}));
    // The names are one per symbol: helper is declared in b.php and c.php but is listed once. The
    // method appears under the function kind with its class in front.
    QCOMPARE(strings(resultAt(run, 3).value(QStringLiteral("names"))),
             (QStringList{QStringLiteral("App\\Shop::add"), QStringLiteral("helper")}));
    // The rows are one per place, so helper has two of them here. They also hold the classes
    // although the step asked for functions: the kind narrows the names, not the rows. Lines count
    // from one, so the third line of c.php gives c.php:3.
    QCOMPARE(strings(resultAt(run, 3).value(QStringLiteral("rows"))),
             (QStringList{QStringLiteral("App\\Shop a.php:3"),
                          QStringLiteral("App\\Shop::add a.php:4"),
                          QStringLiteral("Loop b.php:2"),
                          QStringLiteral("helper b.php:3"),
                          QStringLiteral("helper c.php:3")}));
    // Open: the plug-ins hear of the opened project first; then start, load, the
    // full-parse query, the wanted files asked (PHP files are always read), the wanted
    // one passed with the plug-ins' handlers, end, ready. Close: save, then clear.
    const QStringList events = strings(resultAt(run, 5).value(QStringLiteral("events")));
    // The whole list is compared, so an extra, missing or reordered event fails. The files a.php,
    // b.php and c.php cause no wants entry, and notes.txt is asked about but never passed.
    QCOMPARE(events,
             (QStringList{QStringLiteral("opened"),
                          QStringLiteral("start"),
                          QStringLiteral("load"),
                          QStringLiteral("query"),
                          QStringLiteral("wants page.tpl"),
                          QStringLiteral("wants notes.txt"),
                          QStringLiteral("pass page.tpl"),
                          QStringLiteral("end"),
                          QStringLiteral("ready"),
                          QStringLiteral("save"),
                          QStringLiteral("clear")}));
    // After the close the index has to be empty, otherwise symbols of this project would show up
    // in the next one.
    QCOMPARE(strings(resultAt(run, 6).value(QStringLiteral("names"))), QStringList());
}

// A project closed before its parse is over: the parse ends before the plug-ins save,
// and no ready notification comes. Closed in the step that opened it, the parse had not
// begun: it begins and ends at once, so that what is saved follows a load.
void TestSymbolIndexProgram::projectClosesWhileParsing_data()
{
    QTest::addColumn<bool>("sameStep");
    QTest::addColumn<QStringList>("expected");
    // These events are common to both rows. The list ends with page.tpl because this test's folder
    // has no notes.txt to be asked about.
    const QStringList opening{QStringLiteral("opened"),
                              QStringLiteral("start"),
                              QStringLiteral("load"),
                              QStringLiteral("query"),
                              QStringLiteral("wants page.tpl")};
    // Here the pass of page.tpl itself triggers the close, so the pass is still recorded, and end
    // must come before save.
    QTest::newRow("while a file is passed")
        << false
        << (opening + QStringList{QStringLiteral("pass page.tpl"), QStringLiteral("end"), QStringLiteral("save"), QStringLiteral("clear")});
    // No pass is expected here: the file was asked about, but the parse ends before it reaches any
    // file. The start and load events still precede save.
    QTest::newRow("before the parse began")
        << true << (opening + QStringList{QStringLiteral("end"), QStringLiteral("save"), QStringLiteral("clear")});
}

void TestSymbolIndexProgram::projectClosesWhileParsing()
{
    QFETCH(bool, sameStep);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString site = dir.path() + QStringLiteral("/site");
    // Forty files give the parse work to do. They declare the same function f, which is harmless
    // because this test looks at events and the project's state, not at symbols.
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeAll(site + QStringLiteral("/f%1.php").arg(i), "<?php\nfunction f() {}\n"));
    QVERIFY(writeAll(site + QStringLiteral("/page.tpl"), "{{ x }}\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(site, box);
    QJsonObject opening{{QStringLiteral("path"), project}};
    // With the close key set, the opening step closes the project as well. Otherwise the key is
    // left out and the closeOnPass option does the closing.
    if (sameStep)
        opening[QStringLiteral("close")] = 0;
    // The wait gives a late ready event time to arrive. Without it the list could be read too
    // early, and a wrongly sent ready would go unnoticed.
    const SRun run = runSteps(box,
                              {step(QStringLiteral("project"), opening),
                               waitMs(500),
                               step(QStringLiteral("project")),
                               step(QStringLiteral("parserEvents"))},
                              {},
                              {{QStringLiteral("closeOnPass"), sameStep ? QString() : QStringLiteral("page.tpl")}});
    QVERIFY2(run.ok, run.stderrText.constData());
    // An empty project file shows that the project is closed in both rows, which the event list
    // alone would not prove.
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("projectFile")).toString(), QString());
    QCOMPARE(strings(resultAt(run, 3).value(QStringLiteral("events"))), expected);
}

// A close a listener refuses: the plug-ins saved, so the project's parse runs again and
// the index is whole afterwards.
void TestSymbolIndexProgram::refusedCloseParsesAgain()
{
    QTemporaryDir dir;
    const QString site = dir.path() + QStringLiteral("/site");
    QVERIFY(writeAll(site + QStringLiteral("/a.php"), "<?php\nfunction kept() {}\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(site, box);
    // The second waitReady is needed because the refused close starts a new parse. Reading the
    // symbols straight after the close could meet an index that is only partly filled.
    const SRun run = runSteps(
        box,
        {openProjectStep(project),
         step(QStringLiteral("waitReady")),
         closeProjectStep(),
         step(QStringLiteral("waitReady")),
         step(QStringLiteral("parserEvents")),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("function")}})},
        {},
        {{QStringLiteral("refuseClose"), true}});
    QVERIFY2(run.ok, run.stderrText.constData());
    // The project file is still named after the close step, so the refusal held and the project
    // stayed open.
    QVERIFY(!resultAt(run, 2).value(QStringLiteral("projectFile")).toString().isEmpty());
    QVERIFY(resultAt(run, 3).value(QStringLiteral("ready")).toBool());
    // There is no wants event in this sequence because the only file is a PHP file. The same five
    // events are expected twice.
    const QStringList parse{QStringLiteral("start"), QStringLiteral("load"), QStringLiteral("query"), QStringLiteral("end"), QStringLiteral("ready")};
    const QStringList expected = QStringList{QStringLiteral("opened")} + parse
                                 + QStringList{QStringLiteral("save"), QStringLiteral("refused")} + parse;
    // The list has save and then refused, but no clear: a refused close must not end with the
    // notification of a closed project. The opened event comes once, since the second parse
    // belongs to the same open project.
    QCOMPARE(strings(resultAt(run, 4).value(QStringLiteral("events"))), expected);
    QCOMPARE(strings(resultAt(run, 5).value(QStringLiteral("names"))), QStringList{QStringLiteral("kept")});
}

// A file type that names PHP: its files are read as PHP by the project's index.
void TestSymbolIndexProgram::fileTypeReadsAsPhp()
{
    QTemporaryDir dir;
    const QString site = dir.path() + QStringLiteral("/site");
    QVERIFY(WriteFiles(site,
                       {{QStringLiteral("mymod.module"), "<?php\nfunction mymod_menu() {}\n"},
                        {QStringLiteral("other.strange"), "<?php\nfunction strange_one() {}\n"},
                        {QStringLiteral("a.php"), "<?php\nfunction plain() {}\n"}}));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(site, box);
    QSettings stored(box.configFile(), QSettings::IniFormat);
    // This replaces the patterns MakeProject stored, which would leave both mymod.module and
    // other.strange out of the project.
    stored.setValue(QStringLiteral("Variables/project_extensions"), QStringLiteral("*.php;*.module;*.strange;"));
    // The explicit sync is needed because this object lives until the end of the test. Without it
    // the value might still be only in memory when the program reads its configuration.
    stored.sync();
    // One type names a language that is known and one a language that is not. Both files hold
    // valid PHP, so only the type's language can explain why one is indexed and the other is not.
    const QJsonArray types{
        QJsonObject{{QStringLiteral("extensions"), QJsonArray{QStringLiteral("module")}}, {QStringLiteral("language"), QStringLiteral("PHP")}},
        QJsonObject{{QStringLiteral("extensions"), QJsonArray{QStringLiteral("strange")}}, {QStringLiteral("language"), QStringLiteral("Klingon")}}};
    const SRun run = runSteps(
        box,
        {openProjectStep(project),
         step(QStringLiteral("waitReady")),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("function")}}),
         open(site + QStringLiteral("/other.strange"), QStringLiteral("s")),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("function")}}),
         step(QStringLiteral("parserEvents"))},
        {},
        {{QStringLiteral("fileTypes"), types}, {QStringLiteral("fullParse"), true}});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("ready")).toBool());
    // The order goes by symbol name and not by file: mymod_menu comes before plain although a.php
    // sorts before mymod.module.
    QCOMPARE(strings(resultAt(run, 2).value(QStringLiteral("rows"))),
             (QStringList{QStringLiteral("mymod_menu mymod.module:2"), QStringLiteral("plain a.php:2")}));
    // The file of a language nobody reads stays out of the index when it opens, and is
    // named in the trace.
    QCOMPARE(strings(resultAt(run, 4).value(QStringLiteral("rows"))),
             (QStringList{QStringLiteral("mymod_menu mymod.module:2"), QStringLiteral("plain a.php:2")}));
    // Exactly one trace line is allowed, so the unknown language has to be reported, but not again
    // for each time the file is met.
    QVERIFY2(run.trace.filter(QStringLiteral("Klingon")).size() == 1, qPrintable(run.trace.join(QLatin1Char('\n'))));
    // The full parse the query asked for passes the module as PHP, with the plug-ins'
    // handlers; the other file is not PHP and nobody wants it.
    const QJsonObject factories = resultAt(run, 5).value(QStringLiteral("factories")).toObject();
    // QJsonObject keeps its keys sorted, so this comparison does not depend on the order in which
    // the files were passed. The absence of other.strange shows that it was not passed at all.
    QCOMPARE(factories.keys(), (QStringList{QStringLiteral("a.php"), QStringLiteral("mymod.module")}));
    QCOMPARE(factories.value(QStringLiteral("mymod.module")).toString(), QStringLiteral("PHPGRDocFactory"));
}

// The index has to follow the text in the editor while a document is open and the file on disk
// once it is closed. The rename of Shop to Store is never saved, so the two sources differ and
// each answer shows which one was read.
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
        {openProjectStep(project),
         step(QStringLiteral("waitReady")),
         open(site + QStringLiteral("/a.php"), QStringLiteral("a")),
         setLine(QStringLiteral("a"), 1, QStringLiteral("class Store {")),
         waitMs(800),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}}),
         step(QStringLiteral("goToDeclaration"),
              {{QStringLiteral("name"), QStringLiteral("helper")},
               {QStringLiteral("kind"), QStringLiteral("function")}}),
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

// "Go to Declaration" through its key: the declarations of the word at the caret, the
// project's and one a plug-in adds, to choose from; one opens with the name selected;
// none is said in the status bar.
void TestSymbolIndexProgram::declarationsThroughF12()
{
    QTemporaryDir dir;
    const QString site = dir.path() + QStringLiteral("/site");
    QVERIFY(WriteFiles(site,
                       {{QStringLiteral("a.php"), "<?php\nfunction foo() {}\n"},
                        {QStringLiteral("lib/b.php"), "<?php\n\n  function foo($x) {}\n"},
                        {QStringLiteral("c.php"), "<?php\nfunction only() {}\n"},
                        {QStringLiteral("extra.php"), "<?php\n// the foo hook\n"},
                        {QStringLiteral("use.php"), "<?php\nfoo(1);\nbar(2);\n$x = only();\n"}}));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(site, box);
    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_PROBE_DECLARATION"), QStringLiteral("foo;") + site + QStringLiteral("/extra.php;1;7"));
    const QJsonObject f12 = step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("F12")}, {QStringLiteral("report"), true}});
    // The caret is set inside foo, at the end of bar and at the start of only, so the word is
    // found from each of these positions. After a jump, use.php has to be activated again before
    // the next F12. The bar step opens nothing, so the step after it needs no activation.
    const SRun run = runSteps(
        box,
        {openProjectStep(project),
         step(QStringLiteral("waitReady")),
         open(site + QStringLiteral("/use.php"), QStringLiteral("u")),
         setCaret(QStringLiteral("u"), 1, 2),
         f12,
         onDoc(QStringLiteral("activate"), QStringLiteral("u")),
         setCaret(QStringLiteral("u"), 2, 3),
         step(QStringLiteral("keys"),
              {{QStringLiteral("keys"), QStringLiteral("F12")},
               {QStringLiteral("report"), true},
               {QStringLiteral("waitStatus"), QStringLiteral("No declaration of bar was found")}}),
         setCaret(QStringLiteral("u"), 3, 5),
         f12,
         onDoc(QStringLiteral("activate"), QStringLiteral("u")),
         setCaret(QStringLiteral("u"), 1, 2),
         f12},
        {},
        {{QStringLiteral("dialogs"),
          QJsonArray{QJsonObject{{QStringLiteral("row"), 1},
                                 {QStringLiteral("button"), QStringLiteral("ok")}},
                     QJsonObject{{QStringLiteral("row"), 2},
                                 {QStringLiteral("button"), QStringLiteral("ok")}}}}},
        {},
        env);
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    // F12 is pressed four times but only two dialogs appear, both for foo. The row numbers given
    // to the run count from zero: 1 picks lib/b.php and 2 picks extra.php.
    QCOMPARE(dialogs.size(), 2);
    const QJsonObject chooser = dialogs.at(0).toObject();
    QCOMPARE(chooser.value(QStringLiteral("title")).toString(), QStringLiteral("Resolve Ambiguity"));
    QCOMPARE(strings(chooser.value(QStringLiteral("rows"))),
             (QStringList{site + QStringLiteral("/a.php, 2"),
                          site + QStringLiteral("/lib/b.php, 3"),
                          site + QStringLiteral("/extra.php, 2")}));
    // Several: the row chosen opens with the name selected.
    QVERIFY(resultAt(run, 4).value(QStringLiteral("handled")).toBool());
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("active")).toString(), site + QStringLiteral("/lib/b.php"));
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("anchor")).toArray(), (QJsonArray{11, 2}));
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("caret")).toArray(), (QJsonArray{14, 2}));
    // None: the status bar says so, and nothing else opens.
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("status")).toString(), QStringLiteral("No declaration of bar was found"));
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("active")).toString(), site + QStringLiteral("/use.php"));
    // One: opened at once with the name selected, no dialog.
    QCOMPARE(resultAt(run, 9).value(QStringLiteral("active")).toString(), site + QStringLiteral("/c.php"));
    QCOMPARE(resultAt(run, 9).value(QStringLiteral("anchor")).toArray(), (QJsonArray{9, 1}));
    QCOMPARE(resultAt(run, 9).value(QStringLiteral("caret")).toArray(), (QJsonArray{13, 1}));
    // The plug-in's place, chosen.
    QCOMPARE(dialogs.at(1).toObject().value(QStringLiteral("rows")), chooser.value(QStringLiteral("rows")));
    QCOMPARE(resultAt(run, 12).value(QStringLiteral("active")).toString(), site + QStringLiteral("/extra.php"));
    QCOMPARE(resultAt(run, 12).value(QStringLiteral("anchor")).toArray(), (QJsonArray{7, 1}));
    QCOMPARE(resultAt(run, 12).value(QStringLiteral("caret")).toArray(), (QJsonArray{10, 1}));
}

// Files that appear in or leave the project while it is open.
void TestSymbolIndexProgram::filesAddedAndRemoved()
{
    QTemporaryDir dir;
    const QString site = dir.path() + QStringLiteral("/site");
    QVERIFY(writeAll(site + QStringLiteral("/a.php"), "<?php\nclass Shop {}\n"));
    QVERIFY(writeAll(site + QStringLiteral("/b.php"), "<?php\nclass Kept {}\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(site, box);
    // The files change on disk while the project is open, and the reload step makes the program
    // look at the folder again. The wait leaves time for the new file to be parsed before the
    // symbols are read.
    const SRun run = runSteps(
        box,
        {openProjectStep(project),
         step(QStringLiteral("waitReady")),
         step(QStringLiteral("writeDisk"),
              {{QStringLiteral("path"), site + QStringLiteral("/c.php")},
               {QStringLiteral("text"), QStringLiteral("<?php class Added {}")}}),
         step(QStringLiteral("removeFile"),
              {{QStringLiteral("path"), site + QStringLiteral("/a.php")}}),
         step(QStringLiteral("project"), {{QStringLiteral("reload"), true}}),
         waitMs(500),
         step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    // One comparison covers three cases: Added came in, Shop left with its file, and Kept survived
    // although its file was not touched.
    QCOMPARE(strings(resultAt(run, 6).value(QStringLiteral("names"))),
             (QStringList{QStringLiteral("Added"), QStringLiteral("Kept")}));
}

// The index after opening a real code base as a project lists what php's tokenizer
// finds in its files: nothing missing or extra, names and lines equal.
void TestSymbolIndexProgram::packageIndexAgreesWithPhp()
{
    const QString corpus = qEnvironmentVariable("TESSEL_PHP_CORPUS");
    if (corpus.isEmpty())
        QSKIP("TESSEL_PHP_CORPUS is not set");
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    QVERIFY2(!php.isEmpty(), "php-cli is needed as the judge");
    QTemporaryDir dir;
    // The code base is linked and not copied. The project file goes into the temporary folder
    // above the link, so nothing is written into the code base itself.
    QVERIFY(QFile::link(corpus + QStringLiteral("/usr/share/phpmyadmin"), dir.path() + QStringLiteral("/site")));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(dir.path(), box);
    const SRun run = runSteps(box,
                              {openProjectStep(project),
                               step(QStringLiteral("waitReady"), {{QStringLiteral("ms"), 120000}}),
                               step(QStringLiteral("symbolTable"))});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("ready")).toBool());
    const QStringList files = strings(resultAt(run, 0).value(QStringLiteral("files")));
    // Two empty lists would agree with each other, so a project that found almost no files must
    // fail here. The count of declarations is guarded the same way further down.
    QVERIFY2(files.size() > 100, "the project lists too few files");

    QFile list(dir.filePath(QStringLiteral("files.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // One path per line, in the order of the files list. The script answers with the position of a
    // path instead of the path, so this order must not change between here and the lookup.
    list.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
    list.close();
    QProcess process;
    process.start(php,
                  {QStringLiteral("-d"),
                   QStringLiteral("memory_limit=1G"),
                   qEnvironmentVariable("TESSEL_SOURCE_DIR") + QStringLiteral("/Outside/Parser/tests/php_declarations.php"),
                   list.fileName()});
    QVERIFY(process.waitForFinished(240000));
    QCOMPARE(process.exitCode(), 0);
    QSet<QString> expected;
    QSet<QString> broken;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        // Splitting at line ends leaves an empty last piece, which has a single field and is
        // skipped. A declaration line has four fields: file position, kind, name and line. An
        // error line has the word error in the second.
        if (parts.size() < 2)
            continue;
        const QString file = files.value(parts[0].toInt());
        if (parts[1] == "error")
            broken.insert(file);
        else
            expected.insert(file + QLatin1Char('\t') + QString::fromUtf8(parts[1] + '\t' + parts[2] + '\t' + parts[3]));
    }
    const QHash<QString, QString> kinds{{QStringLiteral("ClassName"), QStringLiteral("class")},
                                        {QStringLiteral("InterfaceName"), QStringLiteral("interface")},
                                        {QStringLiteral("TraitName"), QStringLiteral("trait")},
                                        {QStringLiteral("EnumName"), QStringLiteral("enum")},
                                        {QStringLiteral("FunctionName"), QStringLiteral("function")},
                                        {QStringLiteral("ConstantName"), QStringLiteral("const")},
                                        {QStringLiteral("EnumCaseName"), QStringLiteral("case")},
                                        {QStringLiteral("VariableName"), QStringLiteral("property")}};
    QSet<QString> got;
    for (const QString &entry : strings(resultAt(run, 2).value(QStringLiteral("entries")))) {
        QStringList parts = entry.split(QLatin1Char('\t'));
        QCOMPARE(parts.size(), 4);
        // A file php reports as an error has no reliable list to compare with, so the index's
        // entries for it are left out instead of counting as extra.
        if (broken.contains(parts[0]))
            continue;
        const bool member = parts[2].contains(QStringLiteral("::"));
        // A kind the table does not know keeps its own name. It then matches nothing php lists and
        // shows up among the faults instead of vanishing.
        QString kind = kinds.value(parts[1], parts[1]);
        // The index uses one kind for functions and methods, and one for both sorts of constants,
        // while the script tells them apart. The "::" in the name decides: FunctionName with
        // App\Shop::add becomes method, with helper it stays function.
        if (member && kind == QLatin1String("function"))
            kind = QStringLiteral("method");
        else if (member && kind == QLatin1String("const"))
            kind = QStringLiteral("constant");
        got.insert(parts[0] + QLatin1Char('\t') + kind + QLatin1Char('\t') + parts[2] + QLatin1Char('\t') + parts[3]);
    }
    qInfo("%d files, %d declarations", int(files.size()), int(got.size()));
    QVERIFY(got.size() > 1000);
    QStringList faults;
    // The sets are compared in both directions, since equal sizes could hide one missing and one
    // extra entry. An entry with the right name but the wrong line appears twice, once as missing
    // and once as extra.
    for (const QString &name : expected - got)
        faults << QStringLiteral("missing ") + name;
    for (const QString &name : got - expected)
        faults << QStringLiteral("extra ") + name;
    // QSet has no fixed order, so sorting makes the message the same from run to run. It puts
    // extra before missing, and only the first 20 faults are printed.
    faults.sort();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestSymbolIndexProgram)
#include "tst_symbolindexprogram.moc"
