// Dynamic help in the real program: the help commands in "&Help" and in the editor's
// context menu with their enabled states, the "Dynamic Help" bar following the caret in a
// PHP file, and F1 opening the word's manual page (recorded, not opened).
#include "App/tests/ProbeRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Checks, from scripted runs of the program, when context help can be used and that it survives
// help sources that fail to load. The first test moves the keyboard focus from no document to the
// editor, to the help bar and back, and reads the menu command's state on the way; the second sets
// an environment variable that makes two sources throw. Both read step results by position, so the
// step lists and the numbers after them must be changed together. What is not tied to a step, the
// menus and the output, comes from the probe data of the whole run.
class tst_HelpProgram : public QObject
{
    Q_OBJECT

private slots:
    void helpFollowsTheCaret();
    void brokenHelpSourceIsNamed();
};

namespace {

// An absent value gives an empty list, as toArray() returns an empty array for it, so the checks
// fail with a message instead of crashing.
QStringList Strings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out << item.toString();
    return out;
}

// Picks the menu out of the probe data of the whole run. Without such a menu it returns an empty
// object, whose item list is empty too, and the size check in the caller then fails.
QJsonObject HelpMenu(const QJsonObject &probe)
{
    for (const QJsonValue &menu : probe.value(QStringLiteral("menus")).toArray()) {
        // The text is compared with its "&", as the probe reports it raw; the menuCommand steps
        // name the same menu without it.
        if (menu.toObject().value(QStringLiteral("text")).toString() == QLatin1String("&Help"))
            return menu.toObject();
    }
    return {};
}

// The keyboard focus into the document's view, as a click into it gives.
QJsonObject focusDoc(const QString &doc)
{
    // The empty key list matters: the text under test stays as written.
    return step(QStringLiteral("type"), {{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray()}});
}

} // namespace

void tst_HelpProgram::helpFollowsTheCaret()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString php = dir.filePath(QStringLiteral("a.php"));
    QVERIFY(writeAll(php, "<?php\necho strlen('abc');\n$x = 1;\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    // The command's state is read three times: at step 1 with no document open, at step 7 with the
    // focus in the text, and at step 11 with the focus in the help bar. The pauses before these
    // give the state time to follow. Step 13 must bring the focus back to the text, since F1 would
    // otherwise be pressed while the bar has it.
    const QJsonArray steps{
        waitMs(800),
        menuCommand(QStringLiteral("Help"), QStringLiteral("Context Help")),
        open(php, QStringLiteral("a")),
        focusDoc(QStringLiteral("a")),
        setCaret(QStringLiteral("a"), 1, 7),
        step(QStringLiteral("helpBar"), {{QStringLiteral("expect"), QStringLiteral("strlen : PHP")}, {QStringLiteral("ms"), 10000}}),
        waitMs(500),
        menuCommand(QStringLiteral("Help"), QStringLiteral("Context Help")),
        step(QStringLiteral("editorMenu"), {{QStringLiteral("doc"), QStringLiteral("a")}}),
        step(QStringLiteral("helpBar"), {{QStringLiteral("focus"), true}}),
        waitMs(500),
        menuCommand(QStringLiteral("Help"), QStringLiteral("Context Help")),
        // F1 in the text opens the manual page of the word at the caret.
        step(QStringLiteral("recordUrls")),
        focusDoc(QStringLiteral("a")),
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("F1")}}),
        waitMs(300),
        step(QStringLiteral("openedUrls")),
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());

    // The command must exist and be disabled. Checking "found" first keeps an absent entry, which
    // would also read as not enabled, from passing.
    const QJsonObject noDocument = resultAt(run, 1);
    QVERIFY(noDocument.value(QStringLiteral("found")).toBool());
    QVERIFY(!noDocument.value(QStringLiteral("enabled")).toBool());

    const QJsonObject bar = resultAt(run, 5);
    QVERIFY(bar.value(QStringLiteral("found")).toBool());
    QVERIFY2(Strings(bar.value(QStringLiteral("topics"))).contains(QStringLiteral("strlen : PHP")),
             qPrintable(Strings(bar.value(QStringLiteral("topics"))).join(QLatin1Char(','))));

    // Enabled now, with the focus in the document and the caret on a known word.
    QVERIFY(resultAt(run, 7).value(QStringLiteral("enabled")).toBool());

    // The entry must stand last and occur once: a menu that gains another copy whenever it is
    // built would still end with the right text.
    const QStringList context = Strings(resultAt(run, 8).value(QStringLiteral("items")));
    QVERIFY(!context.isEmpty());
    QCOMPARE(context.last(), QStringLiteral("Context Help"));
    QCOMPARE(context.count(QStringLiteral("Context Help")), 1);

    // Shows that the focus really moved to the bar, without which the disabled state read at step
    // 11 would prove little.
    QVERIFY(resultAt(run, 9).value(QStringLiteral("focused")).toBool());
    QVERIFY(!resultAt(run, 11).value(QStringLiteral("enabled")).toBool());

    // The key press was taken by the program. The list of opened pages is then compared as a
    // whole, so a second page would fail the test.
    QVERIFY(resultAt(run, 14).value(QStringLiteral("handled")).toBool());
    QCOMPARE(Strings(resultAt(run, 16).value(QStringLiteral("urls"))),
             QStringList{"https://www.php.net/manual/en/function.strlen.php"});

    // "Context Help" then "Online Help", after what the other components added.
    QStringList help;
    // An entry of the menu is reported either as a plain string or as an object with a text, so
    // both forms are turned into one list.
    for (const QJsonValue &item : HelpMenu(run.probe).value(QStringLiteral("items")).toArray())
        help << (item.isString() ? item.toString() : item.toObject().value(QStringLiteral("text")).toString());
    // More than two entries means that something stands before the two help commands. It also
    // keeps the start position below positive: with five entries, mid() begins at 3.
    QVERIFY(help.size() > 2);
    QCOMPARE(help.mid(help.size() - 2), (QStringList{"Context Help", "Online Help"}));
    for (const QJsonValue &item : HelpMenu(run.probe).value(QStringLiteral("items")).toArray()) {
        // Entries that are plain strings give an empty object here and are skipped. That the
        // command is present at all was settled by the comparison above.
        if (item.toObject().value(QStringLiteral("text")).toString() == QLatin1String("Context Help"))
            QCOMPARE(item.toObject().value(QStringLiteral("shortcut")).toString(), QStringLiteral("F1"));
    }
}

void tst_HelpProgram::brokenHelpSourceIsNamed()
{
    // Two help sources of a plug-in fail to load, one with a standard exception and one
    // with a plain value: the program goes on, names both in the output, and the
    // built-in help still answers.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString php = dir.filePath(QStringLiteral("a.php"));
    QVERIFY(writeAll(php, "<?php\necho strlen('abc');\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    // The bar is step 3 and the index step 4. Both are asked after the failing sources were set
    // up, so they show that the remaining sources still load.
    const QJsonArray steps{
        open(php, QStringLiteral("a")),
        focusDoc(QStringLiteral("a")),
        setCaret(QStringLiteral("a"), 1, 7),
        step(QStringLiteral("helpBar"), {{QStringLiteral("expect"), QStringLiteral("strlen : PHP")}, {QStringLiteral("ms"), 15000}}),
        step(QStringLiteral("helpIndex"), {{QStringLiteral("ms"), 10000}}),
    };
    QProcessEnvironment env;
    // Two kinds of failure separated by a comma, one for each source: an exception that carries a
    // message, and a bare int that carries none.
    env.insert(QStringLiteral("TESSEL_PROBE_THROWING_HELP"), QStringLiteral("runtime,int"));
    // The empty braces keep the place of the arguments that come before the environment.
    const SRun run = runSteps(box, steps, {}, {}, {}, env);
    // Only the end of the error output is printed, at most 3000 bytes.
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QVERIFY2(Strings(resultAt(run, 3).value(QStringLiteral("topics"))).contains(QStringLiteral("strlen : PHP")),
             qPrintable(Strings(resultAt(run, 3).value(QStringLiteral("topics"))).join(QLatin1Char(','))));
    QVERIFY(resultAt(run, 4).value(QStringLiteral("count")).toInt() > 0);
    const QStringList output = Strings(run.probe.value(QStringLiteral("output")));
    const QString all = output.join(QLatin1Char('\n'));
    // One line per failing source: an error reported twice fails here. The check also has to come
    // before first(), which must not be called on an empty list.
    QCOMPARE(output.filter(QStringLiteral("CProbeHelp1")).size(), 1);
    QVERIFY2(output.filter(QStringLiteral("CProbeHelp1")).first().contains(QStringLiteral("probe help data is broken")), qPrintable(all));
    // A thrown int has no text to show, so the line must name the source and say "unknown error"
    // instead.
    QCOMPARE(output.filter(QStringLiteral("CProbeHelp2")).size(), 1);
    QVERIFY2(output.filter(QStringLiteral("CProbeHelp2")).first().contains(QStringLiteral("unknown error")), qPrintable(all));
}

QTEST_GUILESS_MAIN(tst_HelpProgram)
#include "tst_helpprogram.moc"
