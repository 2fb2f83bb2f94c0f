// The Raptel plug-in in the real program: a Volt template opens with its delimiters in
// the "Volt:Volt Start" colour and the inside of its tags on the "Volt:Area" background,
// the "Plug&ins" > "Raptel" sub-menu holds the site command, and "New" makes an empty
// Volt document.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QtTest>

// The single test plays all its steps in one run of the program and then reads the results by step
// number. The file is opened first, then its colours are read, then the menus are tried, and the
// new document comes last.
class tst_RaptelProgram : public QObject
{
    Q_OBJECT

private slots:
    void voltColouredMenuAndNew();
};

void tst_RaptelProgram::voltColouredMenuAndNew()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libRaptel.so")));
    // writeFile() takes a path relative to the sandbox, while open() needs the full one; both must
    // name the same work/index.volt.
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/index.volt"),
                  "<p>{{ name|upper }}</p>\n{% if a %}x{% endif %}\n");
    // "{{", "name", "upper", "p" of the HTML, "if"
    const QJsonArray points{
        QJsonArray{3, 0}, QJsonArray{6, 0}, QJsonArray{11, 0}, QJsonArray{1, 0}, QJsonArray{3, 1}};
    const QJsonArray steps{
        open(root + QStringLiteral("/work/index.volt"), QStringLiteral("v")), // 0
        waitMs(800),                                                          // 1
        step(QStringLiteral("colours"),
             {{QStringLiteral("doc"), QStringLiteral("v")}, {QStringLiteral("points"), points}}),
        // 3: the sub-menu's entries (the site command, then a separator), none run
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Raptel")},
              {QStringLiteral("text"), QString()}}),
        // 4 - 6: New > Volt
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("File")},
              {QStringLiteral("sub"), QStringLiteral("&New")},
              {QStringLiteral("text"), QStringLiteral("Volt")}}),
        step(QStringLiteral("active"), {{QStringLiteral("as"), QStringLiteral("n")}}),
        step(QStringLiteral("colours"),
             {{QStringLiteral("doc"), QStringLiteral("n")},
              {QStringLiteral("points"), QJsonArray{}}}),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    // One result per step, so that the step numbers used below fit.
    QCOMPARE(run.results.size(), steps.size());

    const QJsonObject colours = resultAt(run, 2);
    QCOMPARE(colours.value(QStringLiteral("factory")).toString(), QStringLiteral("Volt"));
    // JSON numbers arrive as doubles, which hold 24-bit colours exactly, so plain equality is
    // enough.
    QList<double> texts;
    for (const QJsonValue &value : colours.value(QStringLiteral("colors")).toArray())
        texts << value.toDouble();
    QList<double> backs;
    for (const QJsonValue &value : colours.value(QStringLiteral("backs")).toArray())
        backs << value.toDouble();
    // Only the first three and the last point are compared; the fourth is the "p" of the HTML,
    // whose text colour is not Volt's to set.
    QCOMPARE(texts.mid(0, 3), (QList<double>{0x6464FF, 0x880000, 0x007F7F}));
    QCOMPARE(texts.value(4), double(0x0000FF));
    // Checked before the indexing below, which must not run past the end of the list.
    QCOMPARE(backs.size(), 5);
    // The tag's background begins inside the delimiters: the "{{" itself and the HTML "p" must not
    // have it, while "name", "upper" and "if" must.
    QVERIFY(backs[0] != double(0xFEFCF5));
    QCOMPARE(backs[1], double(0xFEFCF5));
    QCOMPARE(backs[2], double(0xFEFCF5));
    QVERIFY(backs[3] != double(0xFEFCF5));
    QCOMPARE(backs[4], double(0xFEFCF5));

    // The step gave an empty entry text, so the sub-menu is only listed and the site command is
    // not run.
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("items")).toVariant().toStringList(),
             (QStringList{QStringLiteral("Go to www.raptel.io"), QStringLiteral("-")}));

    QVERIFY(resultAt(run, 4).value(QStringLiteral("found")).toBool());
    QVERIFY(resultAt(run, 4)
                .value(QStringLiteral("items"))
                .toVariant()
                .toStringList()
                .contains(QStringLiteral("Volt")));
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("text")).toString(), QString());
    // The new document has no file yet, so its title is what shows the extension.
    QVERIFY2(
        resultAt(run, 5).value(QStringLiteral("title")).toString().endsWith(QLatin1String(".volt")),
        qPrintable(resultAt(run, 5).value(QStringLiteral("title")).toString()));
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("factory")).toString(), QStringLiteral("Volt"));
    QCOMPARE(messageTexts(run), QStringList{});
}

// The probe program has the windows; this process needs only an application object without a
// display.
QTEST_GUILESS_MAIN(tst_RaptelProgram)
#include "tst_raptelprogram.moc"
