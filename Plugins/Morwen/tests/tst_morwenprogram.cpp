// The Morwen plug-in in the real program, switched off: a Blade view opens as a Blade
// document with its directive in the keyword colour, its echo braces in the echo colour
// and the echo's code on the area background, its HTML coloured as in any PHP file; an
// unmatched bracket of a directive shows on the invalid-code background; the
// "Plug&ins" > "Morwen" sub-menu lists "Create Project", the site command and a separator.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

class tst_MorwenProgram : public QObject
{
    Q_OBJECT

private slots:
    void bladeViewWhileOff();
};

void tst_MorwenProgram::bladeViewWhileOff()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libMorwen.so")));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    // Line 0: "@if" at 0, the "{{" at 9, "$name" at 12; line 1: the directive's "(" at 3
    // has no partner (the inner pair takes the ")").
    const QByteArray view = "@if($a)  {{ $name }}<p>x</p>\n@if(($b)\n";
    box.writeFile(QStringLiteral("work/welcome.blade.php"), view);
    box.writeFile(QStringLiteral("work/plain.php"), view);
    const QJsonArray points{QJsonArray{1, 0}, QJsonArray{9, 0}, QJsonArray{13, 0}, QJsonArray{21, 0},
                            QJsonArray{3, 1}, QJsonArray{4, 1}};
    auto colours = [&](const QString &doc) {
        return step(QStringLiteral("colours"), {{QStringLiteral("doc"), doc}, {QStringLiteral("points"), points}});
    };
    const QJsonArray steps{
        open(root + QStringLiteral("/work/welcome.blade.php"), QStringLiteral("b")), // 0
        open(root + QStringLiteral("/work/plain.php"), QStringLiteral("p")),         // 1
        waitMs(800),                                                                 // 2
        colours(QStringLiteral("b")),                                                // 3
        colours(QStringLiteral("p")),                                                // 4
        step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("Plugins")},
                                      {QStringLiteral("sub"), QStringLiteral("Morwen")},
                                      {QStringLiteral("text"), QString()}}),       // 5
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());

    const QJsonObject blade = resultAt(run, 3);
    const QJsonObject plain = resultAt(run, 4);
    QCOMPARE(blade.value(QStringLiteral("factory")).toString(), QStringLiteral("Blade"));
    const QJsonArray texts = blade.value(QStringLiteral("colors")).toArray();
    const QJsonArray backs = blade.value(QStringLiteral("backs")).toArray();
    QCOMPARE(texts.size(), points.size());
    QCOMPARE(backs.size(), points.size());
    // "Blade:Blade Keyword"; the echo's braces in "Blade:Blade Base", whose colour the
    // first region of that name declared (black on white), outside the area; the code
    // inside on the "Blade:Area" background.
    QCOMPARE(texts[0].toDouble(), double(0x0000FF));
    QCOMPARE(texts[1].toDouble(), double(0x000000));
    QCOMPARE(backs[1].toDouble(), double(0xFFFFFF));
    QCOMPARE(backs[2].toDouble(), double(0xFEFCF5));
    QCOMPARE(texts[2].toDouble(), double(0x880000));
    // The tag's colours are those of the same text in a PHP file.
    const QJsonArray plainTexts = plain.value(QStringLiteral("colors")).toArray();
    QCOMPARE(texts[3].toDouble(), plainTexts[3].toDouble());
    QVERIFY(texts[3].toDouble() != texts[0].toDouble());
    // The "(" without its partner on the default of "Editor:Invalid code"; the text
    // after it is not.
    QCOMPARE(backs[4].toDouble(), double(0xFFC8C8));
    QVERIFY(backs[5].toDouble() != double(0xFFC8C8));

    const QJsonObject menu = resultAt(run, 5);
    QCOMPARE(menu.value(QStringLiteral("items")).toVariant().toStringList(),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to www.morwen-php.org"), QStringLiteral("-")}));
    QCOMPARE(messageTexts(run), QStringList{});
    // Off all along: stored off when the program closed.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QCOMPARE(settings.value(QStringLiteral("Plugins/Morwen")).toString(), QStringLiteral("none"));
}

QTEST_GUILESS_MAIN(tst_MorwenProgram)
#include "tst_morwenprogram.moc"
