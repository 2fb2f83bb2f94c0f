// Code collapsing in the real program under a display: Collapse Block at the caret,
// Collapse All and Expand All from the "&Edit" menu, the margin click, the tooltip over
// a collapsed block's "...", the setting that switches collapsing off, the margin's
// width at 150 %, and the collapsed blocks coming back after reopening and a restart.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

const char File[] =
    "<?php\n"                  // 0
    "if ($a) {\n"              // 1
    "    echo 1;\n"            // 2
    "} else {\n"               // 3
    "    echo 2;\n"            // 4
    "}\n"                      // 5
    "function second($b)\n"    // 6
    "{\n"                      // 7
    "    if ($b) {\n"          // 8
    "        echo 3;\n"        // 9
    "    }\n"                  // 10
    "    $x1 = 1;\n"           // 11
    "    $x2 = 2;\n"           // 12
    "    $x3 = 3;\n"           // 13
    "    $x4 = 4;\n"           // 14
    "    $x5 = 5;\n"           // 15
    "    $x6 = 6;\n"           // 16
    "    return $b;\n"         // 17
    "}\n"                      // 18
    "?>\n";                    // 19

QJsonObject Collapsing(const QJsonObject &more = {})
{
    QJsonObject fields{{QStringLiteral("doc"), QStringLiteral("p")}};
    for (auto it = more.begin(); it != more.end(); ++it)
        fields[it.key()] = it.value();
    return step(QStringLiteral("collapsing"), fields);
}

// Keys typed into the view as the keyboard delivers them (one key sequence).
QJsonObject Keys(const QString &sequence)
{
    return step(QStringLiteral("type"), {{QStringLiteral("doc"), QStringLiteral("p")},
                                         {QStringLiteral("keys"), QJsonArray{sequence}}});
}

QJsonObject Command(const QString &text)
{
    return step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("Edit")},
                                         {QStringLiteral("sub"), QStringLiteral("Code collapsing")},
                                         {QStringLiteral("text"), text},
                                         {QStringLiteral("force"), true}});
}

// Rests on a character; where a tooltip is expected, until it shows (a slow build, as
// under the sanitizers, takes longer).
QJsonObject Hover(int line, int column, int dx, bool tipExpected)
{
    return step(QStringLiteral("hover"), {{QStringLiteral("doc"), QStringLiteral("p")},
                                          {QStringLiteral("line"), line},
                                          {QStringLiteral("column"), column},
                                          {QStringLiteral("dx"), dx},
                                          {QStringLiteral("ms"), tipExpected ? 10000 : 1500},
                                          {QStringLiteral("untilTip"), tipExpected}});
}

// The blocks as "line.column-line.column" with "c" for collapsed ones.
QString Blocks(const QJsonObject &result)
{
    QStringList out;
    for (const QJsonValue &value : result.value(QStringLiteral("blocks")).toArray()) {
        const QJsonArray block = value.toArray();
        out << QStringLiteral("%1.%2-%3.%4%5")
                   .arg(block.at(1).toInt())
                   .arg(block.at(0).toInt())
                   .arg(block.at(3).toInt())
                   .arg(block.at(2).toInt())
                   .arg(block.at(4).toInt() ? QStringLiteral("c") : QString());
    }
    return out.join(QLatin1Char(' '));
}

QStringList TipTexts(const QJsonObject &result)
{
    QStringList out;
    for (const QJsonValue &tip : result.value(QStringLiteral("tips")).toArray())
        out << tip.toObject().value(QStringLiteral("text")).toString();
    return out;
}

// The width of the margin beside the text that the view's screen items share.
int ItemsWidth(const QJsonObject &result)
{
    return result.value(QStringLiteral("margins")).toArray().at(1).toInt();
}

} // namespace

class tst_CollapsingProgram : public QObject
{
    Q_OBJECT

private slots:
    void collapseFromMenuMarginAndKeys();
    void widerMarginAtLargerScale();
};

void tst_CollapsingProgram::collapseFromMenuMarginAndKeys()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/p.php"), File);
    const QString path = root + QStringLiteral("/work/p.php");
    const QJsonArray steps{
        open(path, QStringLiteral("p")),
        // 1: the blocks after the first parse.
        Collapsing({{QStringLiteral("waitBlocks"), true}}),
        // 2: Collapse Block (Ctrl+minus) with the caret inside two nested blocks.
        setCaret(QStringLiteral("p"), 9, 8),
        step(QStringLiteral("type"), {{QStringLiteral("doc"), QStringLiteral("p")},
                                      {QStringLiteral("keys"), QJsonArray{QStringLiteral("Ctrl+-")}}}),
        Collapsing(),
        // 5: Expand All, then Collapse All.
        Command(QStringLiteral("Expand All Blocks")),
        Command(QStringLiteral("Collapse All Blocks")),
        Collapsing(),
        // 8: resting on the "..." after line 7 shows the hidden code; beside it nothing.
        Hover(7, 1, 14, true),
        Hover(7, 0, 0, false),
        // 10: the margin beside line 1 opens its block, a second click closes it.
        Collapsing({{QStringLiteral("click"), 1}}),
        Collapsing({{QStringLiteral("click"), 1}}),
        // 12: closed and opened again: the same blocks are collapsed.
        closeDocs({QStringLiteral("p")}),
        open(path, QStringLiteral("p")),
        Collapsing({{QStringLiteral("waitCollapsed"), 2}}),
        // 15: Expand All by its keys: "+" of the main keyboard (Shift and "="), then of
        // the keypad, each after a Collapse All.
        Keys(QStringLiteral("Ctrl+Shift+=")),
        Collapsing(),
        Command(QStringLiteral("Collapse All Blocks")),
        Collapsing(),
        Keys(QStringLiteral("Ctrl+Shift++")),
        Collapsing(),
        // 21: collapsed again for the restart below.
        Command(QStringLiteral("Collapse All Blocks"))};
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());

    QCOMPARE(Blocks(resultAt(run, 1)), QStringLiteral("1.8-3.1 3.7-5.1 7.0-18.1 8.12-10.5"));
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("enabled")).toInt(), 1);
    // The inner block: its lines after the first fold, "}" alone on the last one too;
    // the caret left the hidden line for the block's start.
    const QJsonObject inner = resultAt(run, 4);
    QCOMPARE(Blocks(inner), QStringLiteral("1.8-3.1 3.7-5.1 7.0-18.1 8.12-10.5c"));
    QCOMPARE(inner.value(QStringLiteral("shown")).toString(), QStringLiteral("+++++++++--++++++++++"));
    QCOMPARE(inner.value(QStringLiteral("placeholders")).toObject(), (QJsonObject{{QStringLiteral("8"), QStringLiteral("...")}}));
    QCOMPARE(inner.value(QStringLiteral("caret")).toArray(), (QJsonArray{12, 8}));

    // Collapse All: the block after "} else {" and the one inside a collapsed block stay
    // open; the "} else {" line stays in sight.
    const QJsonObject all = resultAt(run, 7);
    QCOMPARE(Blocks(all), QStringLiteral("1.8-3.1c 3.7-5.1 7.0-18.1c 8.12-10.5"));
    QCOMPARE(all.value(QStringLiteral("shown")).toString(), QStringLiteral("++-+++++-----------++"));

    // The tooltip: the block's first ten lines, the ellipsis, its last line.
    const QString expected = QStringLiteral("{\n    if ($b) {\n        echo 3;\n    }\n    $x1 = 1;\n    $x2 = 2;\n"
                                            "    $x3 = 3;\n    $x4 = 4;\n    $x5 = 5;\n    $x6 = 6;\n\n...\n\n}");
    QVERIFY2(TipTexts(resultAt(run, 8)).contains(expected), qPrintable(TipTexts(resultAt(run, 8)).join(QLatin1String("|"))));
    for (const QString &text : TipTexts(resultAt(run, 9)))
        QVERIFY2(!text.contains(QStringLiteral("...")), qPrintable(text));

    QCOMPARE(Blocks(resultAt(run, 10)), QStringLiteral("1.8-3.1 3.7-5.1 7.0-18.1c 8.12-10.5"));
    QCOMPARE(resultAt(run, 10).value(QStringLiteral("shown")).toString(), QStringLiteral("++++++++-----------++"));
    QCOMPARE(Blocks(resultAt(run, 11)), QStringLiteral("1.8-3.1c 3.7-5.1 7.0-18.1c 8.12-10.5"));
    QCOMPARE(Blocks(resultAt(run, 14)), QStringLiteral("1.8-3.1c 3.7-5.1 7.0-18.1c 8.12-10.5"));
    QCOMPARE(resultAt(run, 14).value(QStringLiteral("shown")).toString(), QStringLiteral("++-+++++-----------++"));
    // The keys ran the command and typed nothing.
    for (int i : {15, 19})
        QVERIFY2(!resultAt(run, i).value(QStringLiteral("modified")).toBool(), qPrintable(QString::number(i)));
    QCOMPARE(Blocks(resultAt(run, 16)), QStringLiteral("1.8-3.1 3.7-5.1 7.0-18.1 8.12-10.5"));
    QCOMPARE(resultAt(run, 16).value(QStringLiteral("shown")).toString(), QStringLiteral("+++++++++++++++++++++"));
    QCOMPARE(Blocks(resultAt(run, 18)), QStringLiteral("1.8-3.1c 3.7-5.1 7.0-18.1c 8.12-10.5"));
    QCOMPARE(Blocks(resultAt(run, 20)), QStringLiteral("1.8-3.1 3.7-5.1 7.0-18.1 8.12-10.5"));
    QCOMPARE(resultAt(run, 20).value(QStringLiteral("shown")).toString(), QStringLiteral("+++++++++++++++++++++"));

    // After a restart the file opens with the same blocks collapsed; switching collapsing
    // off opens them all, disables the commands and hides the margin.
    const QJsonArray again{open(path, QStringLiteral("p")),
                           Collapsing({{QStringLiteral("waitCollapsed"), 2}}),
                           Collapsing({{QStringLiteral("enable"), 0}}),
                           Collapsing({{QStringLiteral("enable"), 1}})};
    const SRun restarted = runSteps(box, again, {}, {}, {}, onTestDisplay());
    QVERIFY2(restarted.ok, restarted.stderrText.constData());
    QCOMPARE(Blocks(resultAt(restarted, 1)), QStringLiteral("1.8-3.1c 3.7-5.1 7.0-18.1c 8.12-10.5"));
    QCOMPARE(resultAt(restarted, 1).value(QStringLiteral("shown")).toString(), QStringLiteral("++-+++++-----------++"));
    const QJsonObject off = resultAt(restarted, 2);
    QCOMPARE(Blocks(off), QStringLiteral("1.8-3.1 3.7-5.1 7.0-18.1 8.12-10.5"));
    QCOMPARE(off.value(QStringLiteral("shown")).toString(), QStringLiteral("+++++++++++++++++++++"));
    QCOMPARE(off.value(QStringLiteral("enabled")).toInt(), 0);
    QCOMPARE(off.value(QStringLiteral("commands")).toArray(), (QJsonArray{0, 0, 0, 0}));
    // The collapsing margin is gone from the items' margin, and comes back.
    const int width = ItemsWidth(resultAt(restarted, 1)) - ItemsWidth(off);
    const double scale = off.value(QStringLiteral("scale")).toDouble();
    QVERIFY2(width >= int(12 * scale) && width <= int(48 * scale), qPrintable(QString::number(width)));
    QCOMPARE(resultAt(restarted, 3).value(QStringLiteral("commands")).toArray(), (QJsonArray{1, 1, 1, 1}));
    QCOMPARE(Blocks(resultAt(restarted, 3)), QStringLiteral("1.8-3.1 3.7-5.1 7.0-18.1 8.12-10.5"));
    QCOMPARE(ItemsWidth(resultAt(restarted, 3)), ItemsWidth(resultAt(restarted, 1)));
}

void tst_CollapsingProgram::widerMarginAtLargerScale()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/p.php"), File);
    QProcessEnvironment env = onTestDisplay();
    env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("144"));
    const QJsonArray steps{open(root + QStringLiteral("/work/p.php"), QStringLiteral("p")),
                           Collapsing({{QStringLiteral("waitBlocks"), true}}),
                           Collapsing({{QStringLiteral("enable"), 0}})};
    const SRun run = runSteps(box, steps, {}, {}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("scale")).toDouble(), 1.5);
    const int width = ItemsWidth(resultAt(run, 1)) - ItemsWidth(resultAt(run, 2));
    QVERIFY2(width >= 18 && width <= 72, qPrintable(QString::number(width)));
}

QTEST_GUILESS_MAIN(tst_CollapsingProgram)
#include "tst_collapsingprogram.moc"
