// Searching as a user does under a real display: Ctrl+Shift+F, a word, "Find All", a
// double-click on a result line lands on the hit; Ctrl+I finds as they type.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

class tst_FindFlow : public QObject
{
    Q_OBJECT

private slots:
    void findInFilesThenIncrementalSearch();
    void replaceInFilesOpensWithoutStalling();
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

// Replace in files with "Open replaced document" over 30 files: the documents open in
// tabs that are not shown, the window keeps answering, and the replacements are in the
// editors (undoable, unsaved), the files on disk as they were.
//
// The bound on the window's longest pause cannot be a fixed time alone: the machine's
// speed decides it. So the same run first opens 30 other files of the same kind the way
// the fault did, each shown and laid out in its tab before the next, and times that. A
// replace all that showed its documents so would pause the window about that long; one
// that opens them unshown pauses it for their reading and replacing only. The bound is
// half of that measure, and never below the 200 ms a user does not notice: a per-document
// stall fails it on a slow machine as on a fast one.
void tst_FindFlow::replaceInFilesOpensWithoutStalling()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto php = [](int index) {
        QByteArray text = "<?php\n// file " + QByteArray::number(index) + "\n";
        for (int line = 2; line < 400; ++line)
            text += line % 50 == 0 ? "echo 'needle " + QByteArray::number(line) + "';\n"
                                   : "$value" + QByteArray::number(line) + " = strlen('text of line') + " + QByteArray::number(index) + ";\n";
        return text;
    };
    QStringList replaced;
    QStringList measured;
    for (int i = 0; i < 30; ++i) {
        for (const QString &folder : {QStringLiteral("/site/"), QStringLiteral("/other/")}) {
            const QString path = dir.path() + folder + QStringLiteral("f%1.php").arg(i, 2, 10, QLatin1Char('0'));
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(php(i));
            (folder == QLatin1String("/site/") ? replaced : measured) << path;
        }
    }
    const int openReplaced = 0x10;
    QJsonObject replace{{QStringLiteral("op"), QStringLiteral("replaceAll")},
                        {QStringLiteral("find"), QStringLiteral("needle")},
                        {QStringLiteral("replace"), QStringLiteral("thread")},
                        {QStringLiteral("flags"), openReplaced},
                        {QStringLiteral("scope"), 3},
                        {QStringLiteral("lookIn"), dir.path() + QStringLiteral("/site")},
                        {QStringLiteral("masks"), QStringLiteral("*.php")},
                        {QStringLiteral("watchMs"), 1500}};
    const SRun run = runSteps({step(QStringLiteral("openShownEach"), {{QStringLiteral("paths"), QJsonArray::fromStringList(measured)}}),
                               replace,
                               // The replaced documents keep opening after the call returned.
                               step(QStringLiteral("views"), {{QStringLiteral("atLeast"), 60}, {QStringLiteral("ms"), 30000}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject shownEach = resultAt(run, 0);
    QCOMPARE(shownEach.value(QStringLiteral("shown")).toInt(), 30);
    const QJsonObject done = resultAt(run, 1);
    QCOMPARE(done.value(QStringLiteral("replaced")).toInt(), 30 * 7);
    const double longest = done.value(QStringLiteral("longestGap")).toDouble();
    const double showing = shownEach.value(QStringLiteral("ms")).toDouble();
    const double bound = std::max(200.0, showing / 2);
    qInfo("longest pause %.0f ms (the replace all itself %.0f ms); 30 documents shown one by one: %.0f ms", longest,
          done.value(QStringLiteral("callMs")).toDouble(), showing);
    QVERIFY2(longest < bound, qPrintable(QStringLiteral("longest pause %1 ms, bound %2 ms (30 documents shown one by one: %3 ms)")
                                             .arg(longest).arg(bound).arg(showing)));
    // Every replaced file is open, with the replacements in its editor; none was written.
    int open = 0;
    int withWidget = 0;
    for (const QJsonValue &value : resultAt(run, 2).value(QStringLiteral("views")).toArray()) {
        const QJsonObject view = value.toObject();
        if (!replaced.contains(view.value(QStringLiteral("name")).toString()))
            continue;
        ++open;
        withWidget += view.value(QStringLiteral("widgets")).toInt() > 0;
    }
    QCOMPARE(open, 30);
    // Opened without being shown: at most the one the window ends on has its editor.
    QVERIFY2(withWidget <= 1, qPrintable(QString::number(withWidget)));
    for (const QString &path : replaced) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("needle"));
    }
}

QTEST_GUILESS_MAIN(tst_FindFlow)
#include "tst_findflow.moc"
