// The site's menu paths in the real program, driven by the probe on the test's display:
// in a version 7 site whose two modules declare menu items, "Search Menu Path"
// (Ctrl+Shift+R) lists the functions with their paths and opens the declaring file with
// the path selected, "Search Menu Function" (Ctrl+Shift+D) goes to the function, and a
// reopened project has its paths from the project file without parsing its files.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char kAlpha[] = "<?php\n"
                      "\n"
                      "function alpha_menu() {\n"
                      "  $items = array();\n"
                      "  $items['admin/alpha'] = array(\n"
                      "    'title' => 'Alpha',\n"
                      "    'page callback' => 'alpha_page',\n"
                      "  );\n"
                      "  $items['alpha/form'] = array(\n"
                      "    'page callback' => 'vantor_get_form',\n"
                      "    'page arguments' => array('alpha_form'),\n"
                      "  );\n"
                      "  return $items;\n"
                      "}\n"
                      "\n"
                      "function alpha_page() {\n"
                      "  return 'a';\n"
                      "}\n"
                      "\n"
                      "function alpha_form() {\n"
                      "  return array();\n"
                      "}\n";

const char kBeta[] = "<?php\n"
                     "function beta_menu() {\n"
                     "  $items[] = array('path' => 'beta/list', 'callback' => 'beta_list');\n"
                     "  return $items;\n"
                     "}\n"
                     "function beta_list() {\n"
                     "}\n";

QJsonObject keys(const QString &sequence)
{
    return step(QStringLiteral("keys"),
                {{QStringLiteral("keys"), sequence}, {QStringLiteral("report"), true}});
}

QStringList rowsOf(const QJsonObject &dialog)
{
    QStringList rows;
    for (const QJsonValue &row : dialog.value(QStringLiteral("cells")).toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList eventsOf(const QJsonObject &result)
{
    QStringList events;
    for (const QJsonValue &event : result.value(QStringLiteral("events")).toArray())
        events << event.toString();
    return events;
}

} // namespace

class tst_VantorMenuPathsProgram : public QObject
{
    Q_OBJECT

private slots:
    void searchAndReopen();
};

void tst_VantorMenuPathsProgram::searchAndReopen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box));

    const QString site = dir.path() + QStringLiteral("/site7");
    const QString project
        = writeVantorSite(site, kVantor7Info);
    QVERIFY(!project.isEmpty());
    const QString alpha = site + QStringLiteral("/sites/all/modules/alpha/alpha.module");
    const QString beta = site + QStringLiteral("/sites/all/modules/beta/beta.module");
    QVERIFY(writeAll(alpha, kAlpha));
    QVERIFY(writeAll(beta, kBeta));

    const QJsonArray script{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}), // 0
        step(QStringLiteral("waitReady")),                                    // 1
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Vantor")},
              {QStringLiteral("text"), QStringLiteral("-")}}),           // 2
        keys(QStringLiteral("Ctrl+Shift+R")),                            // 3
        keys(QStringLiteral("Ctrl+Shift+D")),                            // 4
        keys(QStringLiteral("Ctrl+Shift+R")),                            // 5
        step(QStringLiteral("project"), {{QStringLiteral("close"), 0}}), // 6
        step(QStringLiteral("parserEvents")),                            // 7
        step(QStringLiteral("project"),
             {{QStringLiteral("path"), project},
              {QStringLiteral("value"), QStringLiteral("dplmenupath")}}), // 8
        step(QStringLiteral("waitReady")),                                // 9
        step(QStringLiteral("parserEvents")),                             // 10
        keys(QStringLiteral("Ctrl+Shift+D")),                             // 11
        // beta.module cut to its first line by a deletion, which is no whole pass: its
        // path's place now lies past the end of the text.
        open(beta, QStringLiteral("b")), // 12
        step(QStringLiteral("selectText"),
             {{QStringLiteral("doc"), QStringLiteral("b")},
              {QStringLiteral("column"), 5},
              {QStringLiteral("line"), 0},
              {QStringLiteral("toColumn"), 0},
              {QStringLiteral("toLine"), 7}}), // 13
        step(QStringLiteral("type"),
             {{QStringLiteral("doc"), QStringLiteral("b")},
              {QStringLiteral("keys"), QJsonArray{QStringLiteral("Delete")}}}), // 14
        keys(QStringLiteral("Ctrl+Shift+R")),                                   // 15
        step(QStringLiteral("type"),
             {{QStringLiteral("doc"), QStringLiteral("b")},
              {QStringLiteral("keys"), QJsonArray{QStringLiteral("Ctrl+Z")}}}), // 16
    };
    const QJsonArray dialogs{
        // The function filter, Down to its row, Return.
        QJsonObject{{QStringLiteral("keys"), QStringLiteral("beta")},
                    {QStringLiteral("press"),
                     QJsonArray{QStringLiteral("Down"), QStringLiteral("Return")}}},
        QJsonObject{{QStringLiteral("keys"), QStringLiteral("alpha/f")},
                    {QStringLiteral("press"),
                     QJsonArray{QStringLiteral("Down"), QStringLiteral("Return")}}},
        // OK without a chosen row: nothing.
        QJsonObject{{QStringLiteral("button"), QStringLiteral("ok")}},
        // After the reopening: the paths are there.
        QJsonObject{{QStringLiteral("press"), QJsonArray{QStringLiteral("Escape")}}},
        QJsonObject{{QStringLiteral("keys"), QStringLiteral("beta")},
                    {QStringLiteral("press"),
                     QJsonArray{QStringLiteral("Down"), QStringLiteral("Return")}}},
    };
    const SRun run
        = runSteps(box, script, {}, {{QStringLiteral("dialogs"), dialogs}}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i)));
    // One warning: the place past the end of the cut file; the jump did not happen.
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messages.at(0).toObject().value(QStringLiteral("title")).toString(),
             QStringLiteral("Warning"));
    QVERIFY2(run.messages.at(0).toObject().value(QStringLiteral("text")).toString().contains(beta),
             qPrintable(messageTexts(run).join(QLatin1Char('\n'))));
    QCOMPARE(resultAt(run, 15).value(QStringLiteral("active")).toString(), beta);
    QCOMPARE(resultAt(run, 15).value(QStringLiteral("caret")).toArray(), (QJsonArray{5, 0}));

    // The two commands after the creators and the site command, with their keys.
    QCOMPARE(textsOf(resultAt(run, 2).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"),
                          QStringLiteral("Create Module"),
                          QStringLiteral("Go to www.vantor.org"),
                          QStringLiteral("Search Menu Function"),
                          QStringLiteral("Search Menu Path"),
                          QStringLiteral("-")}));
    QCOMPARE(
        textsOf(resultAt(run, 2).value(QStringLiteral("shortcuts"))),
        (QStringList{
            QString(), QString(), QString(), QStringLiteral("Ctrl+Shift+D"), QStringLiteral("Ctrl+Shift+R"), QString()}));

    const QJsonArray seen = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(seen.size(), 5);
    // "Search Menu Path": (function, path) rows in the order of the paths.
    QCOMPARE(rowsOf(seen.at(0).toObject()),
             (QStringList{QStringLiteral("alpha_page|admin/alpha"),
                          QStringLiteral("alpha_form|alpha/form"),
                          QStringLiteral("beta_list|beta/list")}));
    QVERIFY(seen.at(0).toObject().value(QStringLiteral("accepted")).toBool());
    // The declaring file, the path string selected.
    const QJsonObject path = resultAt(run, 3);
    QCOMPARE(path.value(QStringLiteral("active")).toString(), beta);
    const QString betaText = QString::fromLatin1(kBeta);
    const int betaColumn
        = betaText.split(QLatin1Char('\n')).at(2).indexOf(QStringLiteral("beta/list"));
    QCOMPARE(path.value(QStringLiteral("anchor")).toArray(), (QJsonArray{betaColumn, 2}));
    QCOMPARE(path.value(QStringLiteral("caret")).toArray(), (QJsonArray{betaColumn + 9, 2}));

    // "Search Menu Function": (path, function) rows; the function's declaration.
    QCOMPARE(rowsOf(seen.at(1).toObject()),
             (QStringList{QStringLiteral("admin/alpha|alpha_page"),
                          QStringLiteral("alpha/form|alpha_form"),
                          QStringLiteral("beta/list|beta_list")}));
    const QJsonObject function = resultAt(run, 4);
    QCOMPARE(function.value(QStringLiteral("active")).toString(), alpha);
    QCOMPARE(function.value(QStringLiteral("caret")).toArray().at(1).toInt(), 19);

    // OK with nothing chosen leaves the active document as it was.
    QVERIFY(seen.at(2).toObject().value(QStringLiteral("accepted")).toBool());
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("active")).toString(), alpha);
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("caret")),
             function.value(QStringLiteral("caret")));

    // The first opening parsed the module files for the plug-ins (no cache yet).
    const QStringList first = eventsOf(resultAt(run, 7));
    QVERIFY2(first.contains(QStringLiteral("pass alpha.module"))
                 && first.contains(QStringLiteral("pass beta.module")),
             qPrintable(first.join(QLatin1Char(','))));
    // The project file holds one entry per path.
    const QString cache = resultAt(run, 8).value(QStringLiteral("value")).toString();
    QCOMPARE(cache.count(QStringLiteral("<pathfunc ")), 3);
    for (const char *entry : {"path=\"admin/alpha\"", "path=\"alpha/form\"", "path=\"beta/list\""})
        QVERIFY2(cache.count(QLatin1String(entry)) == 1, qPrintable(cache));
    // The reopening read the cache: no file of the project was passed again.
    const QStringList again = eventsOf(resultAt(run, 10)).mid(first.size());
    QVERIFY2(again.contains(QStringLiteral("load")) && again.contains(QStringLiteral("ready")),
             qPrintable(again.join(QLatin1Char(','))));
    QVERIFY2(again.filter(QStringLiteral("pass ")).isEmpty(),
             qPrintable(again.join(QLatin1Char(','))));
    QCOMPARE(rowsOf(seen.at(3).toObject()), rowsOf(seen.at(1).toObject()));
}

QTEST_GUILESS_MAIN(tst_VantorMenuPathsProgram)
#include "tst_vantormenupathsprogram.moc"
