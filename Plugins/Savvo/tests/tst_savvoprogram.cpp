// The Savvo plug-in in the real program, switched on in the settings: a template and an
// HTML page open as Savvo documents, the "Plug&ins" > "Savvo" sub-menu lists its
// entries, unticking Savvo in the Plugins Manager turns both back into HTML documents
// (the menu stays), and the program stores the plug-in off when it closes.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QSettings>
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

} // namespace

class tst_SavvoProgram : public QObject
{
    Q_OBJECT

private slots:
    void onThenUntickedInTheManager();
};

void tst_SavvoProgram::onThenUntickedInTheManager()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libSavvo.so")));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/Savov"), QStringLiteral("active"));
    }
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
    const QStringList entries{QStringLiteral("Go to www.savvo-templates.org")};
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

QTEST_GUILESS_MAIN(tst_SavvoProgram)
#include "tst_savvoprogram.moc"
