// Cometel's completion in the real program on the test's display: with the plug-in
// switched on, typing "." after "Meteor" in a JavaScript file opens the list with Meteor's calls
// from the list the plug-in ships, and choosing "call" writes "Meteor.call()"; after a variable
// made with new Mongo.Collection the list holds the collection's members.

#include "App/tests/ProbeRun.h"
#include "PluginLib/JavaScript/tests/JsProgramSteps.h"

#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_CometelProgram : public QObject
{
    Q_OBJECT

private slots:
    void meteorMembers();
};

void tst_CometelProgram::meteorMembers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(writeAll(script, "\nvar c = new Mongo.Collection('x');\n\n"));
    AppSandbox box;
    QVERIFY(InstallJsPlugin(
        box, QStringLiteral("libCometel.so"), QStringLiteral("Cometel"), QStringLiteral("active")));
    const QString js = QStringLiteral("js");
    const QJsonArray steps{
        open(script, js),                         // 0
        waitMs(300),                              // 1
        setLine(js, 0, QStringLiteral("Meteor")), // 2
        setCaret(js, 0, 6),
        completeStep(js, {QStringLiteral(".")}, QStringLiteral("list")), // 4
        completeStep(js,
                     {QStringLiteral("c"), QStringLiteral("a")},
                     QStringLiteral("list"),
                     QStringLiteral("call")), // 5
        // A variable made with new Mongo.Collection lists the collection's members.
        setLine(js, 2, QStringLiteral("c")), // 6
        setCaret(js, 2, 1),
        completeStep(js, {QStringLiteral(".")}, QStringLiteral("list")), // 8
        completeStep(js,
                     {QStringLiteral("f"), QStringLiteral("i")},
                     QStringLiteral("list"),
                     QStringLiteral("findOne")), // 9
        onDoc(QStringLiteral("save"), js),       // 10
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QCOMPARE(run.results.size(), steps.size());
    const QStringList listed = textsOf(resultAt(run, 4).value(QStringLiteral("entries")));
    for (const char *name : {"call", "methods", "users", "isClient"})
        QVERIFY2(
            listed.contains(QLatin1String(name)),
            qPrintable(name + QStringLiteral(": ") + QJsonDocument(resultAt(run, 4)).toJson()));
    const QStringList members = textsOf(resultAt(run, 8).value(QStringLiteral("entries")));
    for (const char *name : {"find", "findOne", "insert", "allow"})
        QVERIFY2(
            members.contains(QLatin1String(name)),
            qPrintable(name + QStringLiteral(": ") + QJsonDocument(resultAt(run, 8)).toJson()));
    QVERIFY(!members.contains(QStringLiteral("call")));
    QFile saved(script);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(),
             QByteArray("Meteor.call()\nvar c = new Mongo.Collection('x');\nc.findOne()\n"));
    QCOMPARE(messageTexts(run), QStringList());
}

QTEST_GUILESS_MAIN(tst_CometelProgram)
#include "tst_cometelprogram.moc"
