// Theme names in the real program, driven by the probe on the test's display: in a module
// file of a version 7 site, typing theme(' lists the site's theme hook names, choosing one
// writes it with its quotes and comma and the call's signatures show while its arguments
// are typed; F12 on a theme hook name in a string opens the file declaring its theme
// function, while outside a string the name is looked up as it is.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs one scripted session in the program against a version 7 site written to a temporary folder,
// then checks what the steps reported. The small helpers wrap the probe's JSON: some build steps,
// others pull texts out of results. All steps are queued first and run together, and their answers
// are read by position, so adding or removing a step shifts the indexes used in the checks. Each
// step works on the text, caret and active document that the steps before it left behind.
QJsonObject keys(const QString &doc, const QStringList &pressed, const QString &until = QString())
{
    QJsonObject fields{{QStringLiteral("doc"), doc},
                       {QStringLiteral("keys"), QJsonArray::fromStringList(pressed)}};
    if (!until.isEmpty())
        fields[QStringLiteral("until")] = until;
    return step(QStringLiteral("complete"), fields);
}

QJsonObject f12()
{
    return step(
        QStringLiteral("keys"),
        {{QStringLiteral("keys"), QStringLiteral("F12")}, {QStringLiteral("report"), true}});
}

QStringList entries(const QJsonObject &result)
{
    return textsOf(result.value(QStringLiteral("entries")));
}

// Joins the tips with newlines, so one substring search covers all of them. A result without tips
// gives an empty string, which makes such a search fail.
QString tipTexts(const QJsonObject &result)
{
    QStringList texts;
    for (const QJsonValue &tip : result.value(QStringLiteral("tips")).toArray())
        texts << tip.toObject().value(QStringLiteral("text")).toString();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

class tst_VantorThemesProgram : public QObject
{
    Q_OBJECT

private slots:
    void themeNamesTooltipAndDeclarations();
};

void tst_VantorThemesProgram::themeNamesTooltipAndDeclarations()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box));

    const QString site = dir.path() + QStringLiteral("/site7");
    const QString project = writeVantorSite(site, "name = System\nversion = \"7.22\"\ncore = \"7.x\"\n");
    QVERIFY(!project.isEmpty());
    QVERIFY(writeAll(site + QStringLiteral("/themes/garland/page.tpl.php"),
                     "<?php print $content; ?>\n"));
    // The source has no space before the parenthesis, but the tooltip check expects
    // "theme_item_list (", so the signature is laid out anew and not copied from this line.
    QVERIFY(writeAll(site + QStringLiteral("/includes/theme.php"),
                     "<?php\nfunction theme_item_list($items, $title = NULL) {}\n"));
    const QString node = site + QStringLiteral("/modules/node/node.pages.php");
    QVERIFY(writeAll(node, "<?php\n\nfunction theme_node_teaser($node) {}\n"));
    const QString module = site + QStringLiteral("/modules/mymod/mymod.module");
    QVERIFY(writeAll(module, "<?php\n\n$x = 'node_teaser';\nnode_teaser();\n"));

    const QJsonArray script{
        step(QStringLiteral("project"),
             {{QStringLiteral("path"), project}}), // 0
        step(QStringLiteral("waitReady")),                                        // 1
        open(module, QStringLiteral("m")),                                        // 2
        setCaret(QStringLiteral("m"), 1, 0),                                      // 3
        keys(QStringLiteral("m"),
             {QStringLiteral("t"),
              QStringLiteral("h"),
              QStringLiteral("e"),
              QStringLiteral("m"),
              QStringLiteral("e"),
              QStringLiteral("("),
              QStringLiteral("'")},
             QStringLiteral("list")), // 4
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("m")},
              {QStringLiteral("choose"), QStringLiteral("item_list")}}),       // 5
        keys(QStringLiteral("m"), {QStringLiteral("$"), QStringLiteral("a")}), // 6
        // In the string: theme_node_teaser's file.
        setCaret(QStringLiteral("m"), 2, 10),                   // 7
        f12(),                                                  // 8
        onDoc(QStringLiteral("activate"), QStringLiteral("m")), // 9
        // Outside a string: the name alone, which nothing declares.
        setCaret(QStringLiteral("m"), 3, 4), // 10
        step(QStringLiteral("keys"),
             {{QStringLiteral("keys"), QStringLiteral("F12")},
              {QStringLiteral("report"), true},
              {QStringLiteral("waitStatus"),
               QStringLiteral("No declaration of node_teaser was found")}}), // 11
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    // Checked before the values, so that a step that failed is named by its index and does not
    // show up later as a puzzling mismatch.
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i)));

    QVERIFY2(entries(resultAt(run, 4)).contains(QStringLiteral("item_list")),
             qPrintable(entries(resultAt(run, 4)).join(QLatin1Char(' '))));
    QVERIFY(resultAt(run, 5).value(QStringLiteral("chosen")).toBool());
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("text")).toString(),
             QStringLiteral("<?php\ntheme('item_list', \n$x = 'node_teaser';\nnode_teaser();\n"));
    // Column 19 is the length of "theme('item_list', ", so the caret waits where the next argument
    // goes.
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("caret")).toArray(), (QJsonArray{19, 1}));
    // Typing the first variable: the default implementation's signature.
    QVERIFY2(tipTexts(resultAt(run, 6))
                 .contains(QStringLiteral("function theme_item_list ($items, $title = NULL)")),
             qPrintable(tipTexts(resultAt(run, 6))));

    QCOMPARE(resultAt(run, 8).value(QStringLiteral("active")).toString(), node);
    QCOMPARE(resultAt(run, 8).value(QStringLiteral("anchor")).toArray(), (QJsonArray{9, 2}));
    // The module stays active although theme_node_teaser exists, because outside a string no
    // theme_ prefix is tried.
    QCOMPARE(resultAt(run, 11).value(QStringLiteral("active")).toString(), module);
    QCOMPARE(resultAt(run, 11).value(QStringLiteral("status")).toString(),
             QStringLiteral("No declaration of node_teaser was found"));
}

QTEST_GUILESS_MAIN(tst_VantorThemesProgram)
#include "tst_vantorthemesprogram.moc"
