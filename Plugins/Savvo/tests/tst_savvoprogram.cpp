// The Savvo plug-in in the real program, switched on in the settings: a template and an
// HTML page open as Savvo documents, the "Plug&ins" > "Savvo" sub-menu lists its
// entries, unticking Savvo in the Plugins Manager turns both back into HTML documents
// (the menu stays), and the program stores the plug-in off when it closes; an unpaired
// brace shows on the invalid-code background and the caret in a tag paints its pair;
// in a project whose PHP code hands variables to the engine, typing "{$" lists them,
// "->" after an object the members of its class, and they are listed again after the
// project was closed and opened.

#include "App/tests/PluginProgramSteps.h"
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSavvo = QStringLiteral("HTML + SavvoGRDocFactory");
const QString kHtml = QStringLiteral("HTMLGRDocFactory");

// The colours at the tag's first character.
QJsonObject Colours(const QString &doc)
{
    return step(QStringLiteral("colours"),
                {{QStringLiteral("doc"), doc}, {QStringLiteral("points"), QJsonArray{QJsonArray{3, 0}}}});
}

QJsonObject SavvoMenu()
{
    // No entry has an empty text: the entries are listed, none is run.
    return step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("Plugins")},
                                         {QStringLiteral("sub"), QStringLiteral("Savvo")},
                                         {QStringLiteral("text"), QString()}});
}

// The plug-in installed and switched on in the settings, as a user left it.
bool SavvoOn(AppSandbox &box)
{
    if (!box.isValid()
        || !box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libSavvo.so")))
        return false;
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    settings.setValue(QStringLiteral("Plugins/Savov"), QStringLiteral("active"));
    return true;
}

} // namespace

class tst_SavvoProgram : public QObject
{
    Q_OBJECT

private slots:
    void onThenUntickedInTheManager();
    void marksAndPairs();
    void assignedVariablesListed();
};

void tst_SavvoProgram::onThenUntickedInTheManager()
{
    AppSandbox box;
    QVERIFY(SavvoOn(box));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/page.tpl"), "<p>{foo bar=1}</p>\n{$title|upper}\n");
    box.writeFile(QStringLiteral("work/plain.html"), "<p>{$x}</p>\n");

    const QJsonObject untick = step(
        QStringLiteral("menu"),
        {{QStringLiteral("path"), QStringLiteral("Plug&ins/Plugins Manager")},
         {QStringLiteral("modal"), QJsonObject{{QStringLiteral("plugins"), QJsonObject{{QStringLiteral("Savvo"), false}}},
                                               {QStringLiteral("button"), QStringLiteral("ok")}}}});
    const QJsonArray steps{
        open(root + QStringLiteral("/work/page.tpl"), QStringLiteral("t")),   // 0
        open(root + QStringLiteral("/work/plain.html"), QStringLiteral("h")), // 1
        Colours(QStringLiteral("t")),                                        // 2
        Colours(QStringLiteral("h")),                                        // 3
        SavvoMenu(),                                                         // 4
        untick,                                                              // 5
        waitMs(300),                                                         // 6
        Colours(QStringLiteral("t")),                                        // 7
        Colours(QStringLiteral("h")),                                        // 8
        SavvoMenu(),                                                         // 9
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());

    QCOMPARE(resultAt(run, 2).value(QStringLiteral("factory")).toString(), kSavvo);
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("factory")).toString(), kSavvo);
    // Text and background colours for each point.
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("colors")).toArray().size(), 1);
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("backs")).toArray().size(), 1);
    const QStringList entries{QStringLiteral("Install Savvo"), QStringLiteral("Go to www.savvo-templates.org")};
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("items")).toVariant().toStringList(), entries);

    QCOMPARE(pluginRowsSeen(resultAt(run, 5), QStringLiteral("Savvo"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Savvo")});
    QCOMPARE(resultAt(run, 7).value(QStringLiteral("factory")).toString(), kHtml);
    QCOMPARE(resultAt(run, 8).value(QStringLiteral("factory")).toString(), kHtml);
    QCOMPARE(resultAt(run, 9).value(QStringLiteral("items")).toVariant().toStringList(), entries);
    QCOMPARE(messageTexts(run), QStringList{});

    // Off when the program closed.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QCOMPARE(settings.value(QStringLiteral("Plugins/Savov")).toString(), QStringLiteral("none"));
}

// An unpaired "{" shows on the "Editor:Invalid code" background in the buffer, and the
// caret inside a tag paints the tag's two braces in the pair-highlighting colours.
void tst_SavvoProgram::marksAndPairs()
{
    AppSandbox box;
    QVERIFY(SavvoOn(box));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    // The foo tag is never closed: it reaches to the end of the text.
    box.writeFile(QStringLiteral("work/t.tpl"), "<b>{bar x=$y}</b>\n<p>{foo a=1</p>\n");
    const QString t = QStringLiteral("t");
    const QJsonArray points{QJsonArray{3, 1}, QJsonArray{4, 1}, QJsonArray{3, 0}, QJsonArray{12, 0}};
    const QJsonArray steps{open(root + QStringLiteral("/work/t.tpl"), t), waitMs(800),
                           // 2: the backgrounds of "{" of foo and the "f" after it, "{" and "}" of bar
                           step(QStringLiteral("colours"), {{QStringLiteral("doc"), t}, {QStringLiteral("points"), points}}),
                           // 3 - 5: the caret inside the bar tag
                           setCaret(t, 0, 8), waitMs(300), step(QStringLiteral("pairMarks"), {{QStringLiteral("doc"), t}})};
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());

    const QJsonObject colours = resultAt(run, 2);
    QCOMPARE(colours.value(QStringLiteral("factory")).toString(), QStringLiteral("HTML + SavvoGRDocFactory"));
    const QJsonArray backs = colours.value(QStringLiteral("backs")).toArray();
    QCOMPARE(backs.size(), 4);
    // The default of "Editor:Invalid code".
    QCOMPARE(backs[0].toDouble(), double(0xFFC8C8));
    for (int i = 1; i < 4; ++i)
        QVERIFY2(backs[i].toDouble() != double(0xFFC8C8), qPrintable(QString::number(i)));

    QStringList marks = pairMarkTexts(resultAt(run, 5));
    QCOMPARE(marks, (QStringList{QStringLiteral("back 3,0-4,0"), QStringLiteral("back 12,0-13,0"),
                                 QStringLiteral("text 3,0-4,0"), QStringLiteral("text 12,0-13,0")}));
}

// The project's index.php assigns title and cart (an object of Cart) to the engine.
void tst_SavvoProgram::assignedVariablesListed()
{
    AppSandbox box;
    QVERIFY(SavvoOn(box));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("shop"));
    QVERIFY(QDir().mkpath(site));
    const QString project = writeProjectFile(site, QStringLiteral("shop"));
    QVERIFY(!project.isEmpty());
    QVERIFY(writeAll(site + QStringLiteral("/Cart.php"),
                     "<?php\nclass Cart\n{\n    public $total = 0;\n    public function pay()\n    {\n    }\n}\n"));
    QVERIFY(writeAll(site + QStringLiteral("/index.php"),
                     "<?php\nrequire 'Cart.php';\n$savvo = new Savvo();\n$basket = new Cart();\n"
                     "$name = 'Shop';\n$savvo->assign('title', $name);\n$savvo->assign('cart', $basket);\n"
                     "$savvo->display('index.tpl');\n"));
    const QString tpl = site + QStringLiteral("/index.tpl");
    QVERIFY(writeAll(tpl, "<p></p>\n"));
    const QString t = QStringLiteral("t");
    const QStringList dollar{QStringLiteral("{"), QStringLiteral("$")};
    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),                   // 0
        step(QStringLiteral("waitReady"), {}),                                                  // 1
        open(tpl, t),                                                                           // 2
        setCaret(t, 0, 3),                                                                      // 3
        completeStep(t, dollar, QStringLiteral("list")),                                        // 4
        completeStep(t, {QStringLiteral("Escape")}, QStringLiteral("noList")),                  // 5
        completeStep(t, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("t"),
                         QStringLiteral("-"), QStringLiteral(">")},
                     QStringLiteral("list")),                                                   // 6
        completeStep(t, {QStringLiteral("Escape")}, QStringLiteral("noList")),                  // 7
        closeDocs({t}),                                                                         // 8
        step(QStringLiteral("closeProject"), {}),                                               // 9
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),                   // 10
        step(QStringLiteral("waitReady"), {}),                                                  // 11
        open(tpl, t),                                                                           // 12
        setCaret(t, 1, 0),                                                                      // 13
        completeStep(t, dollar, QStringLiteral("list")),                                        // 14
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());
    for (int at : {4, 14}) {
        const QStringList entries = textsOf(resultAt(run, at).value(QStringLiteral("entries")));
        for (const QString &name : {QStringLiteral("savvo"), QStringLiteral("cart"), QStringLiteral("title")})
            QVERIFY2(entries.contains(name), qPrintable(QString::number(at) + QLatin1Char(' ') + entries.join(QLatin1Char(' '))));
    }
    const QStringList members = textsOf(resultAt(run, 6).value(QStringLiteral("entries")));
    QVERIFY2(members.contains(QStringLiteral("total")) && members.contains(QStringLiteral("pay()")),
             qPrintable(members.join(QLatin1Char(' '))));
    // Closing the typed-in template asks about its changes; nothing else is shown.
    QCOMPARE(messageTexts(run), QStringList{QStringLiteral("Save changes to index.tpl?")});
}

QTEST_GUILESS_MAIN(tst_SavvoProgram)
#include "tst_savvoprogram.moc"
