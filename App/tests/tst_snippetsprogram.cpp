// Snippets in the real program on a real display: a name typed in a PHP file expands
// through Ctrl+Shift+Z and its fields fill with Tab; the completion handler offers the
// snippets of the language at the caret and none after "(" or in a string or comment;
// a snippet picked from the completion list expands; a PHP-only name expands nothing in
// CSS; the "&Tools" menu and "Edit snippets", which opens "Snippets/Templates".
// Snippets holding characters XML cannot hold are there after a restart, with their very
// text; a damaged snippets file is kept as it is, beside a ".broken" copy, and the user
// is told.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>

namespace {

// Builds one snippet element in the very layout the program writes, since damagedFileIsKept
// compares a saved file with it byte for byte. Name and text go in unescaped: a caller must pass a
// name that is already valid inside an XML attribute, and a text without "]]>", which would end
// the CDATA section early. Each element adds three lines to the file as long as its text has no
// line break, and the error positions in damagedFileIsKept_data count on that.
QByteArray Entry(const char *name, const char *type, const char *text)
{
    return QByteArray("<snippet name=\"") + name + "\" type=\"" + type + "\">\n<![CDATA[" + text + "]]>\n</snippet>\n";
}

QJsonObject textOf(const QString &doc)
{
    return step(QStringLiteral("text"), {{QStringLiteral("doc"), doc}});
}

// Asks the completion handler what it offers at a caret position. Line and column count from 0, so
// 4, 11 means the fifth line, after its eleventh character. The handler works on the active
// document, so doc has to be activated before this step runs.
QJsonObject items(const QString &doc, int line, int column)
{
    return step(QStringLiteral("handlerItems"), {{QStringLiteral("doc"), doc},
                                                 {QStringLiteral("name"), QStringLiteral("CSMACHandler")},
                                                 {QStringLiteral("line"), line},
                                                 {QStringLiteral("column"), column}});
}

QJsonObject typeInto(const QString &doc, const QStringList &keys)
{
    return step(QStringLiteral("type"), {{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
}

// Sends keys and names in until the state to wait for: "list" after the key that opens the
// completion list, "noList" after the key that picks from it. The result is read later for the
// list's "entries" or the document's "text".
QJsonObject complete(const QString &doc, const QStringList &keys, const QString &until)
{
    return step(QStringLiteral("complete"), {{QStringLiteral("doc"), doc},
                                             {QStringLiteral("keys"), QJsonArray::fromStringList(keys)},
                                             {QStringLiteral("until"), until}});
}

// "Edit snippets" from the menu; the page's snippets are reported, the snippets in
// made are created, then the dialog is closed with button.
QJsonObject editSnippets(const QJsonArray &made, const QString &button)
{
    return step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("Tools")},
                                         {QStringLiteral("sub"), QStringLiteral("Code snippets")},
                                         {QStringLiteral("text"), QStringLiteral("Edit snippets")},
                                         {QStringLiteral("modal"), QJsonObject{{QStringLiteral("snippetCreate"), made},
                                                                               {QStringLiteral("button"), button}}}});
}

// The snippets the page listed whose names start with "zq", as "group|name|text".
QStringList listed(const SRun &run, int index)
{
    // The filter on "zq" leaves out whatever else the page lists, and the order of the page is
    // kept, so callers can compare the whole list at once.
    QStringList out;
    const QJsonObject modal = resultAt(run, index).value(QStringLiteral("modal")).toObject();
    for (const QJsonValue &item : modal.value(QStringLiteral("snippetItems")).toArray()) {
        const QJsonArray parts = item.toArray();
        if (parts.at(1).toString().startsWith(QLatin1String("zq")))
            out << parts.at(0).toString() + QLatin1Char('|') + parts.at(1).toString() + QLatin1Char('|') + parts.at(2).toString();
    }
    return out;
}

// Checks with a second XML parser that a file is well formed. An empty result means it is;
// anything else is the reason, including the case that xmllint could not be started, so a machine
// without the tool fails the test instead of passing unnoticed.
QByteArray lint(const QString &path)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!xmllint.waitForFinished(60000) || xmllint.exitStatus() != QProcess::NormalExit)
        return "xmllint (libxml2-utils) did not run";
    // The "<failed>" suffix keeps the result from being empty when xmllint fails without writing
    // to its error output.
    return xmllint.exitCode() == 0 ? QByteArray() : xmllint.readAllStandardError() + "<failed>";
}

// Flattens a JSON array for comparison with a QStringList. Booleans become "1" or "0"; a number
// would become an empty string, because QJsonValue::toString does not convert, so numeric arrays
// are compared as QJsonArray instead.
QStringList texts(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out << (item.isBool() ? QString::number(item.toBool()) : item.toString());
    return out;
}

} // namespace

// Each test makes its own AppSandbox, puts files in place, hands a list of steps to runSteps and
// then compares the collected results. The program is not observed while it runs: what a test
// wants to know at some moment must be asked for by a step at that place in the list.
class tst_SnippetsProgram : public QObject
{
    Q_OBJECT

private slots:
    void expandFillAndComplete();
    void oddCharactersSurviveARestart();
    void damagedFileIsKept_data();
    void damagedFileIsKept();
};

// One run covers the whole feature, so the steps build on each other: every expansion changes the
// text, and later line numbers refer to the document as the earlier steps left it. Adding or
// removing a step that changes lines means recounting the carets after it.
void tst_SnippetsProgram::expandFillAndComplete()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // The order and types here decide the expected lists below: zqdup exists once for PHP and once
    // for SQL to test equal names. The last name holds a line break as a character reference,
    // because an XML parser turns a raw line break in an attribute into a space.
    box.writeFile(QStringLiteral("data/Tessel/TesselIDE/Snippets/usersnippets.xml"),
                  "<root>\n" + Entry("zqfor", "PHP", "for (@i = 0; @i < @n; @i++) {\n\t@\n}")
                      + Entry("zqdup", "PHP", "dup1") + Entry("zqphp", "PHP", "php only") + Entry("zqdup", "SQL", "dup2")
                      + Entry("zqsel", "SQL", "SELECT @c") + Entry("zqall", "All", "all") + Entry("zqjs", "Javascript", "js")
                      + Entry("zq&#10;two", "All", "multi") + "</root>");
    box.writeFile(QStringLiteral("app/Data/Snippets/defsnippets.xml"), "<root>\n" + Entry("zqdef", "All", "def") + "</root>");
    box.writeFile(QStringLiteral("work/a.php"), "<?php\nzqfor\n$s = 'ab zq';\n// zq note\nf(zq\nzqd\n(zqall\nzq\ntwo\nzqdxyz\n?>\n");
    box.writeFile(QStringLiteral("work/b.css"), "zqphp\n");
    box.writeFile(QStringLiteral("work/c.js"), "x;\n\n");
    const QString work = QDir::cleanPath(box.appDir() + QStringLiteral("/../work"));
    const QString a = QStringLiteral("a");

    // The style sheet and the script are opened before the PHP file, so that the PHP file is the
    // active one when the shortcut is pressed.
    QJsonArray steps{
        // Without any document the command does nothing.
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+Shift+Z")}}),
        open(work + QStringLiteral("/b.css"), QStringLiteral("b")),
        open(work + QStringLiteral("/c.js"), QStringLiteral("c")),
        open(work + QStringLiteral("/a.php"), a),
        setCaret(a, 1, 5),
        waitMs(100),
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+Shift+Z")}}),
    };
    // The size before an append is the index of the step appended next, and its result is found
    // under that index. Seven steps stand in the list so far, so expanded is 7 and caret is 8.
    // Each such constant must stay directly before its step.
    const int expanded = steps.size();
    steps.append(textOf(a));
    const int caret = steps.size();
    steps.append(step(QStringLiteral("activeCaret")));
    // The template has five stops: @i, @i, @n, @i and the bare @. "k" fills the first and shows up
    // in the other @i fields too; two Tabs pass the second @i and reach @n, which gets "10"; two
    // more pass the last @i and reach the body, which gets "x".
    steps.append(typeInto(a, {"k", "Tab", "Tab", "1", "0", "Tab", "Tab", "x"}));
    const int filled = steps.size();
    steps.append(textOf(a));
    // After the expansion the string is on line 4, the comment on 5, "f(" on 6, "zqd" on 7.
    const int inString = steps.size();
    // Column 11 is directly behind "zq" and before the closing quote, so the caret is still inside
    // the string. The next two positions are behind "zq" in the comment and directly behind "f(".
    steps.append(items(a, 4, 11));
    steps.append(items(a, 5, 5));
    steps.append(items(a, 6, 2));
    const int inPhp = steps.size();
    // Behind the complete word "zqd" in plain PHP code, the position where the handler is expected
    // to offer its snippets.
    steps.append(items(a, 7, 3));
    // The handler works on the active document.
    steps.append(onDoc(QStringLiteral("activate"), QStringLiteral("c")));
    const int inJs = steps.size();
    steps.append(items(QStringLiteral("c"), 1, 0));
    // Picked from the list: the word before the caret goes, the snippet comes.
    steps.append(onDoc(QStringLiteral("activate"), a));
    steps.append(setCaret(a, 7, 3));
    const int listed = steps.size();
    steps.append(complete(a, {"Ctrl+Space"}, QStringLiteral("list")));
    // Return accepts the list's current entry. The result of this same step carries the text after
    // the insertion, so no separate text step follows.
    const int chosen = steps.size();
    steps.append(complete(a, {"Return"}, QStringLiteral("noList")));
    // The word after "(", then a selection over two lines.
    steps.append(setCaret(a, 8, 6));
    // Expanding by shortcut works on a word behind "(", although the completion handler offers
    // nothing directly after one.
    steps.append(step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+Shift+Z")}}));
    steps.append(step(QStringLiteral("selectText"), {{QStringLiteral("doc"), a}, {QStringLiteral("column"), 0},
                                                     {QStringLiteral("line"), 9}, {QStringLiteral("toColumn"), 3},
                                                     {QStringLiteral("toLine"), 10}}));
    steps.append(step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+Shift+Z")}}));
    // Completing inside a word replaces the whole word.
    steps.append(setCaret(a, 10, 3));
    steps.append(complete(a, {"Ctrl+Space"}, QStringLiteral("list")));
    steps.append(complete(a, {"Return"}, QStringLiteral("noList")));
    const int words = steps.size();
    steps.append(textOf(a));
    // A PHP-only name in a style sheet.
    steps.append(onDoc(QStringLiteral("activate"), QStringLiteral("b")));
    steps.append(setCaret(QStringLiteral("b"), 0, 5));
    steps.append(step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Ctrl+Shift+Z")}}));
    const int css = steps.size();
    steps.append(textOf(QStringLiteral("b")));
    const int menu = steps.size();
    steps.append(step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("Tools")},
                                               {QStringLiteral("sub"), QStringLiteral("Code snippets")},
                                               {QStringLiteral("text"), QStringLiteral("Edit snippets")},
                                               {QStringLiteral("modal"), QJsonObject{{QStringLiteral("button"), QStringLiteral("cancel")}}}}));
    const int hotkeys = steps.size();
    // The menu step is extended with a "modal" part that says what to do in the dialog it opens:
    // go to the hotkeys page, look up the command, and cancel so that no preference is changed.
    QJsonObject preferences = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    preferences[QStringLiteral("modal")] = QJsonObject{{QStringLiteral("page"), QStringLiteral("HotKeys")},
                                                       {QStringLiteral("hotkeyOf"), QStringLiteral("Expand snippet")},
                                                       {QStringLiteral("button"), QStringLiteral("cancel")}};
    steps.append(preferences);

    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    // Makes sure the run took place on the intended display platform, as the results would
    // otherwise say nothing about a real display.
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());
    // Comes before the comparisons because a failed step leaves its values out, and a missing
    // value reads as false, 0 or empty. The "not filled" checks below would then pass for the
    // wrong reason.
    for (int i = 0; i < steps.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // The fields leave no marks in the text: each @ name is gone and an empty place remains, which
    // is why "for (" is followed directly by " = 0".
    QCOMPARE(resultAt(run, expanded).value(QStringLiteral("text")).toString(),
             QStringLiteral("<?php\nfor ( = 0;  < ; ++) {\n\t\n}\n$s = 'ab zq';\n// zq note\nf(zq\nzqd\n(zqall\nzq\ntwo\nzqdxyz\n?>\n"));
    QCOMPARE(resultAt(run, caret).value(QStringLiteral("caret")).toArray(), (QJsonArray{5, 1}));
    QCOMPARE(resultAt(run, filled).value(QStringLiteral("text")).toString(),
             QStringLiteral("<?php\nfor (k = 0; k < 10; k++) {\n\tx\n}\n$s = 'ab zq';\n// zq note\nf(zq\nzqd\n(zqall\nzq\ntwo\nzqdxyz\n?>\n"));

    // None in a string, a comment or right after "(".
    for (int i = inString; i < inPhp; ++i) {
        // Shows that the handler was found and asked; without it, an empty answer could also mean
        // that there was no handler.
        QCOMPARE(resultAt(run, i).value(QStringLiteral("handlers")).toInt(), 1);
        QVERIFY2(!resultAt(run, i).value(QStringLiteral("filled")).toBool(), qPrintable(QString::number(i)));
    }
    const QJsonObject php = resultAt(run, inPhp);
    QVERIFY(php.value(QStringLiteral("filled")).toBool());
    // In PHP the SQL snippets are offered along with the PHP ones and those for all languages, but
    // not the Javascript one. The user's snippets come in file order and the default one last.
    QCOMPARE(texts(php.value(QStringLiteral("items"))),
             (QStringList{"zqfor", "zqdup", "zqphp", "zqdup", "zqsel", "zqall", "zq\ntwo", "zqdef"}));
    QCOMPARE(texts(php.value(QStringLiteral("tooltips"))).first(), QStringLiteral("for (@i = 0; @i < @n; @i++) {\n\t@\n}"));
    // Two snippets of one name are both handed out and count as the same item.
    const QJsonArray equal = php.value(QStringLiteral("equal")).toArray();
    // Entry i of "equal" lists the indexes of the items that count as the same as item i. The two
    // zqdup items are 1 and 3, so both have the list 1, 3, while zqfor at 0 equals just itself.
    QCOMPARE(equal.at(0).toArray(), (QJsonArray{0}));
    QCOMPARE(equal.at(1).toArray(), (QJsonArray{1, 3}));
    QCOMPARE(equal.at(3).toArray(), (QJsonArray{1, 3}));
    QCOMPARE(texts(resultAt(run, inJs).value(QStringLiteral("items"))), (QStringList{"zqjs", "zqall", "zq\ntwo", "zqdef"}));

    // The list shows one entry for the two zqdup snippets; Return takes the first one.
    const QStringList listedNames = texts(resultAt(run, listed).value(QStringLiteral("entries")));
    // The list is sorted by name, unlike the handler's own order, so zqdef, the last item there,
    // is first here and is what Return inserts.
    QCOMPARE(listedNames.mid(0, 2), (QStringList{"zqdef", "zqdup"}));
    QCOMPARE(listedNames.count(QStringLiteral("zqdup")), 1);
    QCOMPARE(resultAt(run, chosen).value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).value(7),
             QStringLiteral("def"));
    QCOMPARE(resultAt(run, words).value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).mid(7),
             (QStringList{"def", "(all", "multi", "def", "?>", ""}));
    QCOMPARE(resultAt(run, css).value(QStringLiteral("text")).toString(), QStringLiteral("zqphp\n"));

    const QJsonObject entries = resultAt(run, menu);
    QCOMPARE(texts(entries.value(QStringLiteral("items"))), (QStringList{"Expand snippet", "Edit snippets"}));
    QCOMPARE(texts(entries.value(QStringLiteral("shortcuts"))), (QStringList{"Ctrl+Shift+Z", ""}));
    const QJsonObject dialog = entries.value(QStringLiteral("modal")).toObject();
    QVERIFY(dialog.value(QStringLiteral("snippetShown")).toBool());
    // The page starts with PHP even though the style sheet is the active document at this point.
    QCOMPARE(dialog.value(QStringLiteral("snippetCurrent")).toString(), QStringLiteral("PHP"));
    QCOMPARE(texts(dialog.value(QStringLiteral("snippetGroups"))), (QStringList{"PHP", "Javascript", "CSS", "XML/HTML", "SQL", "All"}));

    // "Code snippets" is the second entry of "&Tools".
    const QJsonArray menus = run.probe.value(QStringLiteral("menus")).toArray();
    // value(1) gives an empty string when the menu has fewer than two entries, so the comparison
    // fails cleanly where at(1) would stop the test program.
    QCOMPARE(titles(entry(menus, QStringLiteral("&Tools")).value(QStringLiteral("items")).toArray()).value(1),
             QStringLiteral("Code snippets"));
    // On the hotkeys page "Expand snippet" is one row, in the "Edit" group, with its key.
    const QJsonObject page = resultAt(run, hotkeys).value(QStringLiteral("modal")).toObject();
    QCOMPARE(page.value(QStringLiteral("hotkeyRows")).toInt(), 1);
    QCOMPARE(texts(page.value(QStringLiteral("hotkeyPath"))), (QStringList{"Edit", "Expand snippet"}));
    QCOMPARE(page.value(QStringLiteral("hotkeyShown")).toString(), QStringLiteral("Ctrl+Shift+Z"));
}

// Makes the snippets through the dialog, checks the file from outside, then starts the program a
// second time on the same sandbox to see that reading undoes exactly what writing did.
void tst_SnippetsProgram::oddCharactersSurviveARestart()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // Most of these hold a character XML 1.0 forbids, even as a reference: control characters and
    // U+FFFE. The others are traps for the escaping: a character that takes two UTF-16 units, a
    // text that already looks like an escape or ends a CDATA section, and the permitted line break
    // and tab.
    const QStringList made{QStringLiteral("form\ffeed"),
                           QStringLiteral("\x1b[1mbold\x1b[0m"),
                           QStringLiteral("one") + QChar(1),
                           QStringLiteral("vertical\vtab"),
                           QStringLiteral("nul") + QChar(0) + QStringLiteral("here"),
                           QChar(0xFFFE) + QStringLiteral("fffe"),
                           QString::fromUtf8("smile \xF0\x9F\x98\x80 @x"),
                           QStringLiteral("_x000C_ _x005F_ &amp; ]]> @y"),
                           QStringLiteral("plain\n\ttext")};
    QJsonArray create;
    QStringList expected;
    for (int i = 0; i < made.size(); ++i) {
        const QString name = QStringLiteral("zq%1").arg(i);
        create.append(QJsonObject{{QStringLiteral("group"), QStringLiteral("All")},
                                  {QStringLiteral("name"), name},
                                  {QStringLiteral("text"), made.at(i)}});
        // The same "group|name|text" form that listed returns, for example "All|zq0|" followed by
        // the first text.
        expected << QStringLiteral("All|") + name + QLatin1Char('|') + made.at(i);
    }
    const SRun first = runSteps(box, {waitMs(50), editSnippets(create, QStringLiteral("accept"))}, {}, {}, {}, onTestDisplay());
    QVERIFY2(first.ok, first.stderrText.constData());
    QVERIFY2(!resultAt(first, 1).contains(QStringLiteral("error")), qPrintable(resultAt(first, 1).value(QStringLiteral("error")).toString()));
    QCOMPARE(messageTexts(first), QStringList());
    const QString file = box.userDataDir() + QStringLiteral("/Snippets/usersnippets.xml");
    const QByteArray written = readAll(file);
    QVERIFY2(lint(file).isEmpty(), lint(file).constData());
    // A forbidden character becomes its code between "_x" and "_", so the form feed is "_x000C_".
    // A text that holds "_x000C_" literally gets its underscore written as "_x005F_", which gives
    // "_x005F_x000C_"; otherwise it would come back as a form feed.
    QVERIFY2(written.contains("form_x000C_feed") && written.contains("nul_x0000_here") && written.contains("_x005F_x000C_"),
             written.constData());

    // The program started again lists every snippet with its text, and writes nothing.
    const QDateTime stamp = QFileInfo(file).lastModified();
    const SRun second = runSteps(box, {waitMs(50), editSnippets({}, QStringLiteral("cancel"))}, {}, {}, {}, onTestDisplay());
    QVERIFY2(second.ok, second.stderrText.constData());
    QCOMPARE(messageTexts(second), QStringList());
    QCOMPARE(listed(second, 1), expected);
    QCOMPARE(readAll(file), written);
    QCOMPARE(QFileInfo(file).lastModified(), stamp);
    QVERIFY(!QFile::exists(file + QStringLiteral(".broken")));
}

void tst_SnippetsProgram::damagedFileIsKept_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QString>("error");
    // What earlier versions wrote for a snippet holding a form feed.
    QTest::newRow("raw form feed") << "<root>\n" + Entry("zqa", "PHP", "a") + Entry("zqf", "PHP", "x\fy") + "</root>"
                                   << "Invalid XML character. (line 6, column 11)";
    QTest::newRow("unclosed tag") << "<root>\n" + Entry("zqa", "PHP", "a") + "<snippet name=\"zqb\" type=\"PHP\"\n</root>"
                                  << "Expected '>' or '/', but got '<'. (line 6, column 1)";
}

void tst_SnippetsProgram::damagedFileIsKept()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QString, error);
    AppSandbox box;
    QVERIFY(box.isValid());
    box.writeFile(QStringLiteral("data/Tessel/TesselIDE/Snippets/usersnippets.xml"), damaged);
    const QString file = box.userDataDir() + QStringLiteral("/Snippets/usersnippets.xml");
    // Confirms that the relative path written above and userDataDir name the same file; otherwise
    // the program would start without a damaged file.
    QVERIFY(QFile::exists(file));
    const QDateTime stamp = QFileInfo(file).lastModified();
    // The user looks at the snippets and presses OK: the empty list is not written.
    const SRun run = runSteps(box, {waitMs(200), editSnippets({}, QStringLiteral("accept"))}, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    // The whole list is compared, so the user is told once, and the message names the file, the
    // parser's error with its position, and the copy.
    QCOMPARE(messageTexts(run), QStringList{file + QStringLiteral(" could not be read: ") + error
                                            + QStringLiteral("; it was kept as ") + file + QStringLiteral(".broken")});
    QCOMPARE(run.messages.at(0).toObject().value(QStringLiteral("parent")).toString(), QStringLiteral("CMainFrame"));
    // Not even zqa is listed, although it stands complete before the damage: the file is taken as
    // a whole or not at all.
    QCOMPARE(listed(run, 1), QStringList());
    QCOMPARE(readAll(file + QStringLiteral(".broken")), damaged);
    QCOMPARE(readAll(file), damaged);
    QCOMPARE(QFileInfo(file).lastModified(), stamp);

    // A snippet the user makes then takes the file's place; the damaged bytes stay beside it.
    const QJsonArray create{QJsonObject{{QStringLiteral("group"), QStringLiteral("PHP")},
                                        {QStringLiteral("name"), QStringLiteral("zqnew")},
                                        {QStringLiteral("text"), QStringLiteral("new")}}};
    const SRun again = runSteps(box, {waitMs(200), editSnippets(create, QStringLiteral("accept"))}, {}, {}, {}, onTestDisplay());
    QVERIFY2(again.ok, again.stderrText.constData());
    // The damaged file is still in place at the second start, so the message appears again, once.
    // The copy must survive this second round unchanged as well.
    QCOMPARE(messageTexts(again).size(), 1);
    QCOMPARE(readAll(file + QStringLiteral(".broken")), damaged);
    // The new file holds just the snippet made now; nothing is carried over from the damaged one.
    QCOMPARE(readAll(file), "<root>\n" + Entry("zqnew", "PHP", "new") + "</root>");
}

// No GUI application is needed in the test process: the windows belong to the program that
// runSteps starts.
QTEST_GUILESS_MAIN(tst_SnippetsProgram)
#include "tst_snippetsprogram.moc"
