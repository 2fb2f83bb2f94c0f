// Menu item completion in the real program, driven by the probe on the test's display: in
// the menu hook of a module of a version 7 site, Ctrl+Space in an item array lists the
// item keys of version 7, Enter on one writes it quoted with its arrow; typing the ">" of
// an arrow after a callback key lists the project's functions, and the one chosen is
// written quoted with its comma. Each completion is one undo step. A comma typed in an
// item's argument list shows the callback's signature, the next parameter in bold.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char kModule[] = "<?php\n"
                       "function mymod_page($a, $b) {\n"
                       "}\n"
                       "\n"
                       "function mymod_menu() {\n"
                       "  $items['mymod'] = array(\n"
                       "    'title' => 'My',\n"
                       "    \n"
                       "  );\n"
                       "  $items['mymod/b'] = array('page callback' => 'mymod_page', 'page "
                       "arguments' => array('a'));\n"
                       "  return $items;\n"
                       "}\n";

} // namespace

class tst_VantorMenuProgram : public QObject
{
    Q_OBJECT

private slots:
    void keysAndCallbacksFromTheList();
};

void tst_VantorMenuProgram::keysAndCallbacksFromTheList()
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
    const QString module = site + QStringLiteral("/sites/all/modules/mymod/mymod.module");
    QVERIFY(writeAll(module, kModule));

    const QString m = QStringLiteral("m");
    const QJsonArray script{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),         // 0
        open(module, m),                                                              // 1
        setCaret(m, 7, 4),                                                            // 2
        completeStep(m, {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")),      // 3
        completeStep(m, {}, QStringLiteral("list"), QStringLiteral("page callback")), // 4
        // The caret after "=> ": back over the blank, then the arrow's ">" again.
        completeStep(m, {QStringLiteral("Backspace"), QStringLiteral("Backspace")}), // 5
        completeStep(m, {QStringLiteral(">")}, QStringLiteral("list")),              // 6
        completeStep(m, {}, QStringLiteral("list"), QStringLiteral("mymod_page")),   // 7
        completeStep(m, {QStringLiteral("Ctrl+Z")}),                                 // 8
        // In the value of "title": no list.
        setCaret(m, 6, 17),                                                                 // 9
        completeStep(m, {QStringLiteral("Ctrl+Space")}, QStringLiteral("list"), QString()), // 10
        // A comma typed in the page arguments: the callback's signature at once.
        setCaret(m, 9, 90),                     // 11
        completeStep(m, {QStringLiteral(",")}), // 12
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i)));

    // Version 7's keys, no hooks inside the function.
    const QStringList keys = textsOf(resultAt(run, 3).value(QStringLiteral("entries")));
    for (const char *key : {"title",
                            "page callback",
                            "page arguments",
                            "access callback",
                            "type",
                            "delivery callback"})
        QVERIFY2(keys.contains(QLatin1String(key)), qPrintable(keys.join(QLatin1Char(','))));
    QVERIFY(!keys.contains(QStringLiteral("route_name")));
    QVERIFY(!keys.contains(QStringLiteral("menu")));

    const QJsonObject chosen = resultAt(run, 4);
    QVERIFY(chosen.value(QStringLiteral("chosen")).toBool());
    const QString withKey = QString::fromLatin1(kModule).replace(
        QStringLiteral("'My',\n    \n"), QStringLiteral("'My',\n    'page callback' => \n"));
    QCOMPARE(chosen.value(QStringLiteral("text")).toString(), withKey);
    QCOMPARE(chosen.value(QStringLiteral("caret")).toArray(), (QJsonArray{23, 7}));

    // The project's functions after the arrow; the chosen one quoted, with its comma.
    const QStringList functions = textsOf(resultAt(run, 6).value(QStringLiteral("entries")));
    QVERIFY2(functions.contains(QStringLiteral("mymod_page")),
             qPrintable(functions.join(QLatin1Char(','))));
    QVERIFY(!functions.contains(QStringLiteral("title")));
    const QJsonObject callback = resultAt(run, 7);
    QVERIFY(callback.value(QStringLiteral("chosen")).toBool());
    QCOMPARE(callback.value(QStringLiteral("text")).toString(),
             QString(withKey).replace(QStringLiteral("'page callback' => \n"),
                                      QStringLiteral("'page callback' =>'mymod_page',\n")));
    // One undo step takes the callback back.
    QCOMPARE(resultAt(run, 8).value(QStringLiteral("text")).toString(),
             QString(withKey).replace(QStringLiteral("'page callback' => \n"),
                                      QStringLiteral("'page callback' =>\n")));

    QVERIFY(!resultAt(run, 10).value(QStringLiteral("listVisible")).toBool());

    QStringList tips;
    for (const QJsonValue &tip : resultAt(run, 12).value(QStringLiteral("tips")).toArray())
        tips << tip.toObject().value(QStringLiteral("text")).toString();
    QVERIFY2(tips.join(QLatin1Char('|')).startsWith(QStringLiteral("function mymod_page ($a, $b)")),
             qPrintable(tips.join(QLatin1Char('|'))));
    QVERIFY2(resultAt(run, 12)
                 .value(QStringLiteral("tips"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("html"))
                 .toString()
                 .contains(QStringLiteral("$b</span>")),
             qPrintable(resultAt(run, 12)
                            .value(QStringLiteral("tips"))
                            .toArray()
                            .first()
                            .toObject()
                            .value(QStringLiteral("html"))
                            .toString()));
}

QTEST_GUILESS_MAIN(tst_VantorMenuProgram)
#include "tst_vantormenuprogram.moc"
