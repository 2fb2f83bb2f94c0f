// The Expando plug-in in the real program, on the test's display: its submenu, and
// abbreviations expanded through Ctrl+E in HTML, style sheets, style attributes, XML,
// inside a list of the document, with spaces for indentation, undone in one step, and
// refused by a read-only document.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QJsonDocument>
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
    return box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libExpando.so"));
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
    void largeAbbreviationsKeepTheWindowAnswering();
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

// Ctrl+E on abbreviations whose output grew out of all proportion before: the window
// answers throughout, an escape applies once, an abbreviation past the budget writes
// nothing and says so in the status bar; markup before the caret stays as it is.
void tst_ExpandoProgram::largeAbbreviationsKeepTheWindowAnswering()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installExpando(box));
    const QString work = QDir::cleanPath(box.appDir() + QStringLiteral("/../work"));
    struct SLine
    {
        QString name;
        QByteArray content;
    };
    const QList<SLine> lines{
        {QStringLiteral("escape.html"), "(f|e)*400"},
        {QStringLiteral("budget.html"), "(div>p*100)*10000"},
        {QStringLiteral("tag.html"), "<div>"},
        {QStringLiteral("text.html"), "<p>Some text</p>"},
        {QStringLiteral("after.html"), "<div>ul>li"},
        // Just within the budget: 100,000 elements, about 900 KB.
        {QStringLiteral("big.html"), "(div>p*99)*1000"},
    };
    QJsonArray steps;
    QList<int> pings;
    QList<int> texts;
    for (const SLine &line : lines) {
        box.writeFile(QStringLiteral("work/") + line.name, line.content);
        steps.append(open(work + QLatin1Char('/') + line.name, line.name));
    }
    for (const SLine &line : lines) {
        steps.append(activate(line.name));
        steps.append(setCaret(line.name, 0, line.content.size()));
        steps.append(waitMs(100));
        pings << steps.size();
        steps.append(step(QStringLiteral("pingsWhile"), {{QStringLiteral("start"), keys(QStringLiteral("Ctrl+E"))},
                                                          {QStringLiteral("ms"), 60000}}));
        texts << steps.size();
        steps.append(textOf(line.name));
    }
    const QString notice = QStringLiteral("Abbreviation not expanded: it makes more than 100000 elements or 1048576 characters");
    // The status bar of the one past the budget, which the expansion after it cleared.
    steps.insert(texts[1] + 1, step(QStringLiteral("statusWatch"), {{QStringLiteral("until"), notice}, {QStringLiteral("ms"), 10000}}));
    for (int i = 2; i < lines.size(); ++i) {
        ++pings[i];
        ++texts[i];
    }
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());

    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject watched = resultAt(run, pings[i]);
        QVERIFY(watched.value(QStringLiteral("ended")).toBool());
        // Generous: the fault held the window for half a minute. Under the sanitizers,
        // where each allocation costs many times more, the bound says nothing.
        if (!qEnvironmentVariableIsEmpty("TESSEL_SANITIZE"))
            continue;
        QVERIFY2(watched.value(QStringLiteral("longestMs")).toDouble() < 2000,
                 qPrintable(lines[i].name + QLatin1Char(' ') + QString::number(watched.value(QStringLiteral("longestMs")).toDouble())));
    }
    // Each copy escaped once.
    QStringList copies;
    for (int i = 0; i < 400; ++i)
        copies << QStringLiteral("&lt;f&gt;&lt;/f&gt;");
    QCOMPARE(resultAt(run, texts[0]).value(QStringLiteral("text")).toString(), copies.join(QLatin1Char('\n')));
    // Past the budget: nothing written, and the status bar says why.
    QCOMPARE(resultAt(run, texts[1]).value(QStringLiteral("text")).toString(), QStringLiteral("(div>p*100)*10000"));
    const QJsonArray shown = resultAt(run, texts[1] + 1).value(QStringLiteral("texts")).toArray();
    QVERIFY2(shown.contains(notice), qPrintable(QJsonDocument(shown).toJson()));
    // Markup before the caret stays; only the abbreviation after it expands.
    QCOMPARE(resultAt(run, texts[2]).value(QStringLiteral("text")).toString(), QStringLiteral("<div>"));
    QCOMPARE(resultAt(run, texts[3]).value(QStringLiteral("text")).toString(), QStringLiteral("<p>Some text</p>"));
    QCOMPARE(resultAt(run, texts[4]).value(QStringLiteral("text")).toString(),
             QStringLiteral("<div><ul>\n\t \t<li></li>\n\t </ul>"));
    const QString big = resultAt(run, texts[5]).value(QStringLiteral("text")).toString();
    QCOMPARE(big.count(QStringLiteral("<p></p>")), 99000);
    QCOMPARE(big.count(QStringLiteral("</div>")), 1000);
}

QTEST_GUILESS_MAIN(tst_ExpandoProgram)
#include "tst_expandoprogram.moc"
