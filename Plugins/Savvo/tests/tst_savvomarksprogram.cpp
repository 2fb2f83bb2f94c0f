// Savvo switched on in the real program under a display: a template's unpaired "{" shows
// on the "Editor:Invalid code" background in the buffer, and the caret inside a tag
// paints the tag's two braces in the pair-highlighting colours.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

class tst_SavvoMarksProgram : public QObject
{
    Q_OBJECT

private slots:
    void marksAndPairs();
};

void tst_SavvoMarksProgram::marksAndPairs()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libSavvo.so")));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/Savov"), QStringLiteral("active"));
    }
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

    QStringList marks;
    for (const QJsonValue &value : resultAt(run, 5).value(QStringLiteral("marks")).toArray()) {
        const QJsonObject mark = value.toObject();
        const QJsonArray from = mark.value(QStringLiteral("from")).toArray();
        const QJsonArray to = mark.value(QStringLiteral("to")).toArray();
        marks << QStringLiteral("%1 %2,%3-%4,%5")
                     .arg(mark.value(QStringLiteral("what")).toString())
                     .arg(from[0].toInt())
                     .arg(from[1].toInt())
                     .arg(to[0].toInt())
                     .arg(to[1].toInt());
    }
    QCOMPARE(marks, (QStringList{QStringLiteral("back 3,0-4,0"), QStringLiteral("back 12,0-13,0"),
                                 QStringLiteral("text 3,0-4,0"), QStringLiteral("text 12,0-13,0")}));
}

QTEST_GUILESS_MAIN(tst_SavvoMarksProgram)
#include "tst_savvomarksprogram.moc"
