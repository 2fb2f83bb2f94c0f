// Searching as a user does under a real display: Ctrl+Shift+F, a word, "Find All", a
// double-click on a result line lands on the hit; Ctrl+I finds as they type.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class tst_FindFlow : public QObject
{
    Q_OBJECT

private slots:
    void findInFilesThenIncrementalSearch();
};

void tst_FindFlow::findInFilesThenIncrementalSearch()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.path() + QStringLiteral("/a.php");
    const QString b = dir.path() + QStringLiteral("/b.php");
    for (const auto &file : {std::make_pair(a, QByteArray("<?php\n// no hit\n")),
                             std::make_pair(b, QByteArray("first line\n  the needle is here\nneedle again\n"))}) {
        QFile out(file.first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    auto keys = [](const QString &sequence) { return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}}); };
    AppSandbox box;
    QVERIFY(box.isValid());
    const QJsonArray steps{
        open(a, QStringLiteral("a")), open(b, QStringLiteral("b")), step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("a")}}),
        keys(QStringLiteral("Ctrl+Shift+F")),
        step(QStringLiteral("findDialog"), {{QStringLiteral("type"), QStringLiteral("needle")}}),
        step(QStringLiteral("findDialog"), {{QStringLiteral("click"), QStringLiteral("Find &All")}, {QStringLiteral("wait"), true}}),
        step(QStringLiteral("doubleClickResult"), {{QStringLiteral("line"), 1}}),
        keys(QStringLiteral("Ctrl+I")),
        step(QStringLiteral("isBar"), {{QStringLiteral("type"), QStringLiteral("needle")}}),
        step(QStringLiteral("isBar"), {{QStringLiteral("keys"), QJsonArray{QStringLiteral("Return")}}})};
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());

    QVERIFY(resultAt(run, 3).value(QStringLiteral("handled")).toBool());
    const QJsonObject typed = resultAt(run, 4).value(QStringLiteral("dialog")).toObject();
    QVERIFY(typed.value(QStringLiteral("visible")).toBool());
    QCOMPARE(typed.value(QStringLiteral("what")).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("needle"));
    // Two documents open and no project: all open documents.
    QVERIFY(typed.value(QStringLiteral("radios")).toObject().value(QStringLiteral("All &open documents")).toObject()
                .value(QStringLiteral("checked")).toBool());

    QStringList lines;
    for (const QJsonValue &line : resultAt(run, 5).value(QStringLiteral("lines")).toArray())
        lines << line.toString();
    QVERIFY2(lines.size() >= 4, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.at(1), b + QStringLiteral("(2):  the needle is here"));
    QCOMPARE(lines.at(2), b + QStringLiteral("(3):needle again"));

    // The double-click opens the file at the hit.
    const QJsonObject landed = resultAt(run, 6);
    QCOMPARE(landed.value(QStringLiteral("active")).toString(), b);
    QCOMPARE(landed.value(QStringLiteral("caret")).toArray(), (QJsonArray{6, 1}));

    QVERIFY(resultAt(run, 7).value(QStringLiteral("handled")).toBool());
    const QJsonObject found = resultAt(run, 8);
    QVERIFY(found.value(QStringLiteral("visible")).toBool());
    QCOMPARE(found.value(QStringLiteral("counter")).toString(), QStringLiteral("1/2"));
    QCOMPARE(found.value(QStringLiteral("anchor")).toArray(), (QJsonArray{6, 1}));
    QCOMPARE(found.value(QStringLiteral("caret")).toArray(), (QJsonArray{12, 1}));
    const QJsonObject next = resultAt(run, 9);
    QCOMPARE(next.value(QStringLiteral("counter")).toString(), QStringLiteral("2/2"));
    QCOMPARE(next.value(QStringLiteral("anchor")).toArray(), (QJsonArray{0, 2}));
}

QTEST_GUILESS_MAIN(tst_FindFlow)
#include "tst_findflow.moc"
