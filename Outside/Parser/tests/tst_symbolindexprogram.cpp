// The project's symbol index in the real program: the order of the parser's events
// when a project opens and closes, the symbols of its PHP files, a class renamed in an
// open document, files added to the project, and going to a declaration.

#include "App/tests/ProbeRun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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
    void packageIndexAgreesWithPhp();
    void filesAddedAndRemoved();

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
    const SRun run = runSteps(box,
                              {step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
                               step(QStringLiteral("waitReady")),
                               step(QStringLiteral("writeDisk"),
                                    {{QStringLiteral("path"), site + QStringLiteral("/c.php")},
                                     {QStringLiteral("text"), QStringLiteral("<?php class Added {}")}}),
                               step(QStringLiteral("removeFile"), {{QStringLiteral("path"), site + QStringLiteral("/a.php")}}),
                               step(QStringLiteral("project"), {{QStringLiteral("reload"), true}}),
                               waitMs(500),
                               step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}})});
    QVERIFY2(run.ok, run.stderrText.constData());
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
    QVERIFY(QFile::link(corpus + QStringLiteral("/usr/share/phpmyadmin"), dir.path() + QStringLiteral("/site")));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString project = MakeProject(dir.path(), box);
    const SRun run = runSteps(box,
                              {step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
                               step(QStringLiteral("waitReady"), {{QStringLiteral("ms"), 120000}}),
                               step(QStringLiteral("symbolTable"))});
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("ready")).toBool());
    const QStringList files = strings(resultAt(run, 0).value(QStringLiteral("files")));
    QVERIFY2(files.size() > 100, "the project lists too few files");

    QFile list(dir.filePath(QStringLiteral("files.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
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
        if (broken.contains(parts[0]))
            continue;
        const bool member = parts[2].contains(QStringLiteral("::"));
        QString kind = kinds.value(parts[1], parts[1]);
        if (member && kind == QLatin1String("function"))
            kind = QStringLiteral("method");
        else if (member && kind == QLatin1String("const"))
            kind = QStringLiteral("constant");
        got.insert(parts[0] + QLatin1Char('\t') + kind + QLatin1Char('\t') + parts[2] + QLatin1Char('\t') + parts[3]);
    }
    qInfo("%d files, %d declarations", int(files.size()), int(got.size()));
    QVERIFY(got.size() > 1000);
    QStringList faults;
    for (const QString &name : expected - got)
        faults << QStringLiteral("missing ") + name;
    for (const QString &name : got - expected)
        faults << QStringLiteral("extra ") + name;
    faults.sort();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestSymbolIndexProgram)
#include "tst_symbolindexprogram.moc"
