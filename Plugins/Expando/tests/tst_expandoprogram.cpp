// The Expando plug-in in the real program, on the test's display: its submenu, and
// abbreviations expanded through Ctrl+E in HTML, style sheets, style attributes, XML,
// inside a list of the document, with spaces for indentation, undone in one step, and
// refused by a read-only document.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

namespace {

QJsonObject keys(const QString &sequence)
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}});
}

QJsonObject textOf(const QString &doc)
{
    return step(QStringLiteral("text"), {{QStringLiteral("doc"), doc}});
}

QJsonObject activate(const QString &doc)
{
    return onDoc(QStringLiteral("activate"), doc);
}

// Puts the Expando plug-in and its data folder into the sandbox's program.
bool installExpando(AppSandbox &box)
{
    const QString bin = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/");
    const QString plugins = box.appDir() + QStringLiteral("/Plugins/");
    QDir().mkpath(plugins + QStringLiteral("ExpandoData"));
    bool ok = QFile::copy(bin + QStringLiteral("libExpando.so"), plugins + QStringLiteral("libExpando.so"));
    for (const QString &name : {QStringLiteral("zc.xml"), QStringLiteral("syntax.html")})
        ok = QFile::copy(bin + QStringLiteral("ExpandoData/") + name, plugins + QStringLiteral("ExpandoData/") + name) && ok;
    return ok;
}

// One case: a file, where the caret goes, and what the document holds afterwards.
struct SCase
{
    QString name;
    QByteArray content;
    int line;
    int column;
    QString expected;
};

} // namespace

class tst_ExpandoProgram : public QObject
{
    Q_OBJECT

private slots:
    void expandsThroughCtrlE();
    void spacesForIndentation();
};

void tst_ExpandoProgram::expandsThroughCtrlE()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installExpando(box));
    const QString work = QDir::cleanPath(box.appDir() + QStringLiteral("/../work"));
    const QList<SCase> cases{
        {QStringLiteral("list.html"), "ul>li.item$*3\n", 0, 13,
         QStringLiteral("<ul>\n\t<li class=\"item1\"></li>\n\t<li class=\"item2\"></li>\n\t<li class=\"item3\"></li>\n</ul>\n")},
        {QStringLiteral("s.css"), "a {\n\tm10-20\n}\n", 1, 7, QStringLiteral("a {\n\tmargin: 10px 20px;\n}\n")},
        {QStringLiteral("st.html"), "<p style=\"a: b; m5\">x</p>\n", 0, 18,
         QStringLiteral("<p style=\"a: b; margin: 5px;\">x</p>\n")},
        {QStringLiteral("x.xml"), "!!!\n", 0, 3, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")},
        {QStringLiteral("ul.html"), "<UL>\n.x\n</UL>\n", 1, 2, QStringLiteral("<UL>\n<li class=\"x\"></li>\n</UL>\n")},
        {QStringLiteral("text.html"), "<p>some text ul>li</p>\n", 0, 18,
         QStringLiteral("<p>some text <ul>\n\t\t\t \t<li></li>\n\t\t\t </ul></p>\n")},
    };
    QJsonArray steps;
    QList<int> textSteps;
    QList<int> caretSteps;
    for (const SCase &c : cases) {
        box.writeFile(QStringLiteral("work/") + c.name, c.content);
        steps.append(open(work + QLatin1Char('/') + c.name, c.name));
    }
    for (const SCase &c : cases) {
        steps.append(activate(c.name));
        steps.append(setCaret(c.name, c.line, c.column));
        steps.append(waitMs(100));
        steps.append(keys(QStringLiteral("Ctrl+E")));
        textSteps << steps.size();
        steps.append(textOf(c.name));
        caretSteps << steps.size();
        steps.append(step(QStringLiteral("activeCaret")));
    }
    // One undo brings the abbreviation back.
    const int undone = steps.size();
    steps.append(onDoc(QStringLiteral("undo"), QStringLiteral("list.html")));
    // A read-only document stays as it is.
    box.writeFile(QStringLiteral("work/ro.html"), "p\n");
    steps.append(open(work + QStringLiteral("/ro.html"), QStringLiteral("ro")));
    steps.append(step(QStringLiteral("readOnly"), {{QStringLiteral("doc"), QStringLiteral("ro")}}));
    steps.append(setCaret(QStringLiteral("ro"), 0, 1));
    steps.append(keys(QStringLiteral("Ctrl+E")));
    const int readOnly = steps.size();
    steps.append(textOf(QStringLiteral("ro")));
    // The submenu as the user sees it (no entry is run).
    const int menu = steps.size();
    steps.append(step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("Plugins")},
                                               {QStringLiteral("sub"), QStringLiteral("Expando")},
                                               {QStringLiteral("text"), QStringLiteral("-")}}));

    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());

    for (int i = 0; i < cases.size(); ++i)
        QCOMPARE(resultAt(run, textSteps[i]).value(QStringLiteral("text")).toString(), cases[i].expected);
    // The caret waits in the first item, in the declaration, and after the list.
    QCOMPARE(resultAt(run, caretSteps[0]).value(QStringLiteral("caret")).toArray(), (QJsonArray{19, 1}));
    QCOMPARE(resultAt(run, caretSteps[1]).value(QStringLiteral("caret")).toArray(), (QJsonArray{19, 1}));
    QCOMPARE(resultAt(run, caretSteps[4]).value(QStringLiteral("caret")).toArray(), (QJsonArray{14, 1}));

    QCOMPARE(resultAt(run, undone).value(QStringLiteral("text")).toString(), QStringLiteral("ul>li.item$*3\n"));
    QCOMPARE(resultAt(run, readOnly).value(QStringLiteral("text")).toString(), QStringLiteral("p\n"));

    const QJsonObject entries = resultAt(run, menu);
    QCOMPARE(strings(entries.value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Expand abbreviation"), QStringLiteral("-"),
                          QStringLiteral("Expando abbreviation syntax")}));
    QCOMPARE(strings(entries.value(QStringLiteral("shortcuts"))).first(), QStringLiteral("Ctrl+E"));

    // Always on: no "Plugins" setting of its own.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    for (const QString &key : settings.allKeys())
        QVERIFY2(!key.contains(QStringLiteral("Expando"), Qt::CaseInsensitive), qPrintable(key));
}

void tst_ExpandoProgram::spacesForIndentation()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installExpando(box));
    box.writeFile(QStringLiteral("config/Tessel/TesselIDE.conf"), "[Variables]\neditor_indentwithspaces=INT:1\n");
    const QString work = QDir::cleanPath(box.appDir() + QStringLiteral("/../work"));
    box.writeFile(QStringLiteral("work/sp.html"), "\tul>li{a}\n");
    // Ctrl+E without any document does nothing.
    const SRun run = runSteps(box,
                              {keys(QStringLiteral("Ctrl+E")), open(work + QStringLiteral("/sp.html"), QStringLiteral("sp")),
                               setCaret(QStringLiteral("sp"), 0, 9), waitMs(100), keys(QStringLiteral("Ctrl+E")),
                               textOf(QStringLiteral("sp"))},
                              {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("text")).toString(),
             QStringLiteral("\t<ul>\n        <li>a</li>\n    </ul>\n"));
}

QTEST_GUILESS_MAIN(tst_ExpandoProgram)
#include "tst_expandoprogram.moc"
