// The Twig plug-in in the real program: a ".twig" file opens as a Twig document with its
// tag delimiters and filters coloured (which switches the plug-in on), an unpaired
// bracket shows on the invalid-code background, the caret on a bracket paints its pair,
// "Plug&ins" > "Twig" lists the site command and "New" offers a Twig file.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

class tst_TwigProgram : public QObject
{
    Q_OBJECT

private slots:
    void twigDocument();
};

void tst_TwigProgram::twigDocument()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTwig.so")));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/page.twig"), "<p>{{ a|upper }}</p>\n<b>{{ f(a }}</b>\n<i>{{ (b) }}</i>\n");
    const QString t = QStringLiteral("t");
    // "{{", the filter, the unpaired "(" and the "f" before it.
    const QJsonArray points{QJsonArray{3, 0}, QJsonArray{8, 0}, QJsonArray{7, 1}, QJsonArray{6, 1}};
    const QJsonArray steps{
        open(root + QStringLiteral("/work/page.twig"), t), waitMs(800),
        // 2
        step(QStringLiteral("colours"), {{QStringLiteral("doc"), t}, {QStringLiteral("points"), points}}),
        // 3 - 5: the caret on the "(" of the third line
        setCaret(t, 2, 6), waitMs(300), step(QStringLiteral("pairMarks"), {{QStringLiteral("doc"), t}}),
        // 6
        step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("Plugins")},
                                      {QStringLiteral("sub"), QStringLiteral("Twig")},
                                      {QStringLiteral("text"), QString()}}),
        // 7
        step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("File")},
                                      {QStringLiteral("sub"), QStringLiteral("&New")},
                                      {QStringLiteral("text"), QString()}})};
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());

    const QJsonObject colours = resultAt(run, 2);
    QCOMPARE(colours.value(QStringLiteral("factory")).toString(), QStringLiteral("TwigGRDocFactory"));
    const QJsonArray colors = colours.value(QStringLiteral("colors")).toArray();
    QCOMPARE(colors.size(), 4);
    QCOMPARE(colors[0].toDouble(), double(0xFF0000));
    QCOMPARE(colors[1].toDouble(), double(0x000080));
    const QJsonArray backs = colours.value(QStringLiteral("backs")).toArray();
    QCOMPARE(backs.size(), 4);
    // The default of "Editor:Invalid code" on the "(" alone.
    QCOMPARE(backs[2].toDouble(), double(0xFFC8C8));
    QVERIFY(backs[3].toDouble() != double(0xFFC8C8));

    QStringList marks = pairMarkTexts(resultAt(run, 5));
    marks.removeDuplicates();
    QCOMPARE(marks, (QStringList{QStringLiteral("back 6,2-7,2"), QStringLiteral("back 8,2-9,2"),
                                 QStringLiteral("text 6,2-7,2"), QStringLiteral("text 8,2-9,2")}));

    QCOMPARE(resultAt(run, 6).value(QStringLiteral("items")).toVariant().toStringList(),
             (QStringList{QStringLiteral("Go to twig.symfony.com"), QStringLiteral("-")}));
    QVERIFY2(resultAt(run, 7).value(QStringLiteral("items")).toVariant().toStringList().contains(QStringLiteral("Twig")),
             qPrintable(resultAt(run, 7).value(QStringLiteral("items")).toVariant().toStringList().join(",")));
    QCOMPARE(messageTexts(run), QStringList{});
}

QTEST_GUILESS_MAIN(tst_TwigProgram)
#include "tst_twigprogram.moc"
