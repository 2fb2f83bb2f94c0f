// Selecta completion in the real program, the plug-in on as at a first start: typing
// "$('#x')." in a JavaScript file lists the library's methods and the UI widgets; typing
// a blank after <div data-role='page' in an HTML file lists the Mobile attributes of div
// and page elements; the attribute chosen there is in the file once it is saved.

#include "App/tests/PluginProgramSteps.h"
#include "App/tests/ProbeRun.h"
#include "PluginLib/JavaScript/tests/JsProgramSteps.h"

#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The "name" attributes of the elements of that name in a shipped data file; with
// inside, only those below the element whose name attribute it is.
QStringList Names(const QString &file, const QString &element, const QString &inside = QString())
{
    // SELECTA_DATA has to be a string literal supplied by the build, because the preprocessor
    // joins it to the "/" beside it.
    QFile data(QStringLiteral(SELECTA_DATA "/") + file);
    // A file that cannot be opened yields one name that no completion list holds. The caller's
    // contains() check then fails and prints the file's name, where an empty list would have let
    // the loop pass without testing anything.
    if (!data.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no %1>").arg(file)};
    QXmlStreamReader reader(&data);
    QStringList names;
    QString within;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.attributes().value(QStringLiteral("name")).toString();
            // Only start tags are looked at, so the name kept here holds until the next "element"
            // start tag. With inside set to "Div", an attr counts while the latest such tag was
            // the one named "Div".
            if (reader.name() == QLatin1String("element"))
                within = name;
            if (reader.name() == element && (inside.isEmpty() || within == inside))
                names << name;
        }
    }
    return names;
}

} // namespace

// Both tests work alike: set up a sandbox, write the input files, describe the whole session as a
// JSON array of steps, run it in one go and only then judge the results by step number.
class tst_SelectaProgram : public QObject
{
    Q_OBJECT

private slots:
    void completesScriptAndMobilePage();
    void tooltipWhileTyping_data();
    void tooltipWhileTyping();
};

void tst_SelectaProgram::completesScriptAndMobilePage()
{
    AppSandbox box;
    QVERIFY(InstallJsPlugins(box, {QStringLiteral("libSelecta.so")}));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(writeAll(script, "\n"));
    const QString page = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(writeAll(page, "<div data-role='page'>\n</div>\n"));

    const QString js = QStringLiteral("js");
    const QString html = QStringLiteral("html");
    // The number after each step is its index in run.results, and resultAt() below uses it, so a
    // step put in or taken out shifts the checks on 3 and 8. Carets are given as line and column
    // from 0: column 21 of the page's first line is just before the ">", since "<div " takes 5
    // characters, "data-role=" 10 and "'page'" 6.
    const QJsonArray steps{
        open(script, js),   // 0
        waitMs(500),        // 1
        setCaret(js, 0, 0), // 2
        completeStep(
            js, textsOf(typingKeys(QStringLiteral("$('#x')."))), QStringLiteral("list")), // 3
        completeStep(js, {QStringLiteral("Escape")}, QStringLiteral("noList")),           // 4
        open(page, html),                                                                 // 5
        waitMs(500),                                                                      // 6
        setCaret(html, 0, 21),                                                            // 7
        completeStep(html,
                     {QStringLiteral("Space")},
                     QStringLiteral("list"),
                     QStringLiteral("data-title")), // 8
        onDoc(QStringLiteral("save"), html),        // 9
        closeDocs({js, html}),                      // 10
    };
    // "No" is the answer to the question about saving that closing the changed script brings up.
    // The page was saved in step 9 and asks nothing.
    const SRun run = runSteps(box, steps, {QStringLiteral("No")}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    // One result for each step is what makes the indexes used below valid.
    QCOMPARE(run.results.size(), steps.size());

    // The list was taken after the final dot was typed, so it holds what is offered for the object
    // that "$('#x')" gives.
    const QStringList members = textsOf(resultAt(run, 3).value(QStringLiteral("entries")));
    for (const QString &name : Names(QStringLiteral("jqac.xml"), QStringLiteral("method"))
                                   + Names(QStringLiteral("jquiac.xml"), QStringLiteral("widget")))
        QVERIFY2(members.contains(name),
                 qPrintable(name + QStringLiteral(": ") + members.join(QLatin1Char(' '))));

    const QStringList attributes = textsOf(resultAt(run, 8).value(QStringLiteral("entries")));
    const QStringList mobile
        = Names(QStringLiteral("jqmattrs.xml"), QStringLiteral("attr"), QStringLiteral("Div"))
          + Names(QStringLiteral("jqmattrs.xml"), QStringLiteral("attr"), QStringLiteral("Page"));
    // With no expected names the loop below would pass without checking anything.
    QVERIFY(!mobile.isEmpty());
    for (const QString &name : mobile)
        QVERIFY2(attributes.contains(name),
                 qPrintable(name + QStringLiteral(": ") + attributes.join(QLatin1Char(' '))));

    QFile saved(page);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The typed blank and the chosen name stand before the ">", and the attribute is put in bare,
    // without "=" or quotes.
    QCOMPARE(saved.readAll(), QByteArray("<div data-role='page' data-title>\n</div>\n"));
    // The script is left unsaved.
    QCOMPARE(messageTexts(run), QStringList{QStringLiteral("Save changes to app.js?")});
}

void tst_SelectaProgram::tooltipWhileTyping_data()
{
    // The stored value goes to InstallJsPlugin, so each row starts the program with its own
    // plug-in setting.
    QTest::addColumn<QString>("stored"); // "Plugins"/"Selecta"; empty: nothing stored
    QTest::addColumn<bool>("shown");

    QTest::newRow("on as at a first start") << QString() << true;
    QTest::newRow("switched off") << QStringLiteral("none") << false;
}

// Typing "$.each(" in a script: the keyboard tooltip after "(" is the library's
// description of each; with the plug-in off there is none.
void tst_SelectaProgram::tooltipWhileTyping()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    AppSandbox box;
    QVERIFY(
        InstallJsPlugin(box, QStringLiteral("libSelecta.so"), QStringLiteral("Selecta"), stored));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(writeAll(script, "var list = [];\n\n"));

    const QString js = QStringLiteral("js");
    // Typing and reading the tooltip are separate steps, so the check uses the result of step 4,
    // not that of step 3.
    const QJsonArray steps{
        open(script, js),   // 0
        waitMs(500),        // 1
        setCaret(js, 1, 0), // 2
        step(QStringLiteral("tipKeys"),
             {{QStringLiteral("doc"), js},
              {QStringLiteral("keys"), typingKeys(QStringLiteral("$.each("))},
              {QStringLiteral("ms"), 800}}), // 3
        step(QStringLiteral("tip")),         // 4
    };
    const SRun run = runSteps(box, steps, {QStringLiteral("No")}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());
    const QJsonArray tips = resultAt(run, 4).value(QStringLiteral("tips")).toArray();
    if (shown) {
        // Exactly one: a second tooltip for the same call would fail here too.
        QCOMPARE(tips.size(), 1);
        const QString text = tips.at(0).toObject().value(QStringLiteral("text")).toString();
        QVERIFY2(text.contains(QStringLiteral("Object Selecta.each() - function")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Selecta.each( collection, callback )")),
                 qPrintable(text));
    } else {
        // The steps still have to run without error when the plug-in is off; only the tooltip is
        // missing.
        QCOMPARE(tips.size(), 0);
    }
}

// The test process gets a QCoreApplication only, so no widget can be created in it; whatever needs
// a window has to go through the steps.
QTEST_GUILESS_MAIN(tst_SelectaProgram)
#include "tst_selectaprogram.moc"
