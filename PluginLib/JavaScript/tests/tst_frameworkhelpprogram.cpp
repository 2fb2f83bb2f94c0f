// Kinetra, Glowen, Spinal and Facetry in the real program on the test's display, switched
// on (or off) by their stored state: the "Dynamic Help" bar lists the framework's topic
// for the word at the caret of a script and of an Angular template, and the "Index" bar
// holds Kinetra's rows only while Kinetra is on.

#include "App/tests/ProbeRun.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A value that is not an array, such as that of a missing key, becomes an empty list here, so
// callers that expect nothing also need a check that the step did answer.
QStringList Strings(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &item : value.toArray())
        texts << item.toString();
    return texts;
}

// Must run before runSteps, because the program takes each plug-in's state from the settings file
// when it starts. The same state goes to all four, so a run has them all on or all off.
void Install(AppSandbox &box, const QString &state)
{
    for (const char *plugin : {"Kinetra", "Glowen", "Spinal", "Facetry"})
        QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                                  + QStringLiteral("/Plugins/lib") + QLatin1String(plugin)
                                  + QStringLiteral(".so")));
    // The settings object writes its values out at the latest when it is destroyed at the end of
    // this function, so the file is complete before the program starts.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    for (const char *plugin : {"Kinetra", "Glowen", "Spinal", "Facetry"})
        settings.setValue(QStringLiteral("Plugins/") + QLatin1String(plugin), state);
}

// Only builds the step. It runs when the array is handed to runSteps, and its answer is read back
// by its position in that array.
QJsonObject Bar(const QString &expect)
{
    return step(QStringLiteral("helpBar"),
                {{QStringLiteral("expect"), expect}, {QStringLiteral("ms"), 20000}});
}

} // namespace

class tst_FrameworkHelpProgram : public QObject
{
    Q_OBJECT

private slots:
    void topicsAtTheCaret();
    void indexFollowsTheSwitch();
};

void tst_FrameworkHelpProgram::topicsAtTheCaret()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString react = dir.filePath(QStringLiteral("app.js"));
    const QString backbone = dir.filePath(QStringLiteral("views.js"));
    const QString page = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(CreatorTest::WriteFileAt(react, QByteArray("React.useState(0);\n")));
    QVERIFY(CreatorTest::WriteFileAt(backbone, QByteArray("Backbone.View.extend({});\n")));
    QVERIFY(CreatorTest::WriteFileAt(page, QByteArray("<div *ngIf=\"x\"></div>\n")));
    AppSandbox box;
    QVERIFY(box.isValid());
    Install(box, QStringLiteral("active"));
    // The numbers at the right are the positions resultAt uses below, so a step put in between
    // shifts them. The carets are columns inside the word: in "React.useState" the word starts at
    // 6 and 8 is after "us"; in "Backbone.View.extend" it starts at 14 and 16 is after "ex"; in
    // the template "ngIf" starts at 6 and 7 is after "n".
    const QJsonArray steps{
        open(react, QStringLiteral("react")),                 // 0
        setCaret(QStringLiteral("react"), 0, 8),              // 1: on "useState"
        Bar(QStringLiteral("React.useState : Kinetra")),      // 2
        open(backbone, QStringLiteral("backbone")),           // 3
        setCaret(QStringLiteral("backbone"), 0, 16),          // 4: on "extend"
        Bar(QStringLiteral("Backbone.View.extend : Spinal")), // 5
        open(page, QStringLiteral("page")),                   // 6
        setCaret(QStringLiteral("page"), 0, 7),               // 7: on "ngIf"
        Bar(QStringLiteral("ngIf directive : Facetry")),      // 8
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QList<QPair<int, QString>> expected{{2, QStringLiteral("React.useState : Kinetra")},
                                              {5, QStringLiteral("Backbone.View.extend : Spinal")},
                                              {8, QStringLiteral("ngIf directive : Facetry")}};
    // The whole answer is printed on a failure, so the topics that were listed instead can be
    // seen.
    for (const auto &row : expected) {
        const QJsonObject bar = resultAt(run, row.first);
        QVERIFY2(bar.value(QStringLiteral("found")).toBool(),
                 qPrintable(QJsonDocument(bar).toJson()));
        QVERIFY2(textsOf(bar.value(QStringLiteral("topics"))).contains(row.second),
                 qPrintable(QJsonDocument(bar).toJson()));
    }
    // The template's topics are its directive's, not the class's of the same name.
    QVERIFY(!textsOf(resultAt(run, 8).value(QStringLiteral("topics")))
                 .contains(QStringLiteral("NgIf : Facetry")));
    // The run must also have gone through without the program showing a message.
    QCOMPARE(messageTexts(run), QStringList());
}

void tst_FrameworkHelpProgram::indexFollowsTheSwitch()
{
    // Each state gets its own sandbox and its own run, so nothing stored by the first round
    // reaches the second.
    for (const QString &state : {QStringLiteral("active"), QStringLiteral("none")}) {
        AppSandbox box;
        QVERIFY(box.isValid());
        Install(box, state);
        const QJsonArray steps{
            step(QStringLiteral("helpIndex"),
                 {{QStringLiteral("ms"), 30000}, {QStringLiteral("rows"), 1000000}}),
        };
        const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
        QVERIFY2(run.ok, run.stderrText.right(3000).constData());
        const QJsonObject index = resultAt(run, 0);
        QVERIFY(index.value(QStringLiteral("found")).toBool());
        const QStringList rows = Strings(index.value(QStringLiteral("rows")));
        // Checked in both rounds: with the plug-ins off, an index that had not been filled would
        // also hold no Kinetra rows and would pass the check below.
        QVERIFY(rows.size() > 1000);
        // The pattern is tied to the end of the row, where the framework's name stands, so a topic
        // that merely mentions Kinetra does not count.
        const QStringList kinetra = rows.filter(QRegularExpression(QStringLiteral(" : Kinetra$")));
        if (state == QLatin1String("active")) {
            QVERIFY2(kinetra.contains(QStringLiteral("React.useState : Kinetra")),
                     qPrintable(kinetra.join(',')));
            QVERIFY(Strings(index.value(QStringLiteral("filters")))
                        .contains(QStringLiteral("Kinetra")));
        } else {
            QCOMPARE(kinetra, QStringList());
            QVERIFY(!Strings(index.value(QStringLiteral("filters")))
                         .contains(QStringLiteral("Kinetra")));
        }
    }
}

// The test process needs no GUI application of its own, since the windows belong to the program it
// starts.
QTEST_GUILESS_MAIN(tst_FrameworkHelpProgram)
#include "tst_frameworkhelpprogram.moc"
