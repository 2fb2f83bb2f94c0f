// Completion and function signatures in the real program on a real display: keys typed
// into a PHP document open the list after "->", Ctrl+Space asks for it, Enter completes
// as one undo step, and "(" shows the called function's signature. In JavaScript "."
// lists members, in HTML "<" lists tags, and Ctrl+Space lists attribute and CSS property
// names. At the very end of the text completion works as on any other line.
#include "App/tests/ProbeRun.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

class tst_CompletionProgram : public QObject
{
    Q_OBJECT

private slots:
    void completeAndSignature();
    void scriptAndMarkup();
    void endOfText();
};

namespace {

QJsonObject complete(const QStringList &keys, const QString &until = QString(), const QString &doc = QStringLiteral("d"))
{
    QJsonObject fields{{QStringLiteral("doc"), doc},
                       {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}};
    if (!until.isEmpty())
        fields[QStringLiteral("until")] = until;
    return step(QStringLiteral("complete"), fields);
}

QStringList entries(const QJsonObject &result)
{
    return textsOf(result.value(QStringLiteral("entries")));
}

QJsonObject fnHandler(const QString &name, bool prepare)
{
    return step(QStringLiteral("ftHandler"), {{QStringLiteral("doc"), QStringLiteral("d")},
                                              {QStringLiteral("name"), name},
                                              {QStringLiteral("prepare"), prepare},
                                              {QStringLiteral("text"), name + QStringLiteral(" signature")}});
}

QStringList logOf(const QJsonObject &result)
{
    QStringList calls;
    for (const QJsonValue &call : result.value(QStringLiteral("ftLog")).toArray())
        calls << call.toString();
    return calls;
}

QString lineOf(const QJsonObject &result, int line)
{
    return result.value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).value(line);
}

QString tipHtml(const QJsonObject &result)
{
    const QJsonArray tips = result.value(QStringLiteral("tips")).toArray();
    return tips.size() == 1 ? tips.at(0).toObject().value(QStringLiteral("html")).toString() : QString();
}

QString tipText(const QJsonObject &result)
{
    const QJsonArray tips = result.value(QStringLiteral("tips")).toArray();
    return tips.size() == 1 ? tips.at(0).toObject().value(QStringLiteral("text")).toString() : QString();
}

// The text of the parameter set in bold in a tooltip's HTML.
QString boldParameter(const QString &html)
{
    const QRegularExpression bold(QStringLiteral("font-weight:(600|700|bold);\">([^<]*)<"));
    const QRegularExpressionMatch match = bold.match(html);
    return match.hasMatch() ? match.captured(2).replace(QStringLiteral("&amp;"), QStringLiteral("&")) : QString();
}

// Runs the script in a fresh sandbox on the test display, every step without an error.
void runChecked(const QJsonArray &script, SRun &run)
{
    AppSandbox box;
    QVERIFY(box.isValid());
    run = runSteps(box, script, {QStringLiteral("No")}, {}, {}, onTestDisplay());
    QVERIFY(run.ok);
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));
}

} // namespace

void tst_CompletionProgram::completeAndSignature()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/a.php");
    QVERIFY(writeAll(file, "<?php\nclass Base {\n    function qux() {}\n}\n"
                           "class Foo extends Base {\n    private $title; const LIMIT = 1; function bar() {}\n    function baz() {\n"
                           "        \n    }\n}\n"));
    const QJsonArray script{
        open(file, QStringLiteral("d")),                                                           // 0
        setCaret(QStringLiteral("d"), 7, 8),                                                       // 1
        complete({"$", "t", "h", "i", "s", "-", ">"}, QStringLiteral("list")),                     // 2
        complete({"b", "a"}),                                                                      // 3
        complete({"Down", "Up", "Return"}, QStringLiteral("noList")),                              // 4
        step(QStringLiteral("editMenu"), {{QStringLiteral("doc"), QStringLiteral("d")},
                                          {QStringLiteral("run"), QStringLiteral("&Undo")}}),       // 5
        complete({"End", ";", "Return", "s", "t", "r", "_", "Ctrl+Space"}, QStringLiteral("list")), // 6
        complete({"r", "e", "p"}),                                                                 // 7
        complete({"Escape"}, QStringLiteral("noList")),                                            // 8
        complete({"l", "a", "c", "e", "("}),                                                       // 9
        complete({"$", "a", ","}),                                                                 // 10
        complete({"Escape"}),                                                                      // 11
        complete({")", ";", "Return", "$", "t", "h", "i", "s", "-", ">"}, QStringLiteral("list")), // 12
        closeDocs({QStringLiteral("d")}),                                                          // 13
        step(QStringLiteral("complete"), {{QStringLiteral("ms"), 300}}),                            // 14
    };
    const QJsonArray handlers{
        open(file, QStringLiteral("d")),                                                           // 0
        setCaret(QStringLiteral("d"), 7, 8),                                                       // 1
        fnHandler(QStringLiteral("no"), false),                                                    // 2
        complete({"f", "("}),                                                                      // 3
        fnHandler(QStringLiteral("yes"), true),                                                    // 4
        complete({"1", ","}),                                                                      // 5
    };
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, script, {QStringLiteral("No")}, {}, {}, onTestDisplay());
    QVERIFY(run.ok);
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // "$this->" in a method lists the class's methods and its base's, once each, with
    // its properties (private ones too), not its constants.
    QVERIFY(resultAt(run, 2).value(QStringLiteral("focused")).toBool());
    QCOMPARE(entries(resultAt(run, 2)), (QStringList{"bar", "baz", "qux", "title"}));
    // Typing goes on into the text and the list follows the word.
    QCOMPARE(entries(resultAt(run, 3)), (QStringList{"bar", "baz"}));
    QCOMPARE(lineOf(resultAt(run, 3), 7), QStringLiteral("        $this->ba"));
    // Enter puts the selected entry in place of the word; one undo takes it back.
    QCOMPARE(lineOf(resultAt(run, 4), 7), QStringLiteral("        $this->bar"));
    QVERIFY(!resultAt(run, 4).value(QStringLiteral("listVisible")).toBool());
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("caret")).toArray(), (QJsonArray{18, 7}));
    QCOMPARE(lineOf(resultAt(run, 5), 7), QStringLiteral("        $this->ba"));

    // Ctrl+Space asks for the names the word starts; the pane shows the signature.
    const QStringList names = entries(resultAt(run, 6));
    QVERIFY2(names.contains(QStringLiteral("str_replace")), qPrintable(names.mid(0, 20).join(QLatin1Char(' '))));
    QCOMPARE(entries(resultAt(run, 7)).value(0), QStringLiteral("str_repeat"));
    QVERIFY(entries(resultAt(run, 7)).contains(QStringLiteral("str_replace")));
    QVERIFY2(resultAt(run, 7).value(QStringLiteral("pane")).toString().startsWith(QStringLiteral("str_repeat(")),
             qPrintable(resultAt(run, 7).value(QStringLiteral("pane")).toString()));
    QVERIFY(!resultAt(run, 8).value(QStringLiteral("listVisible")).toBool());
    QCOMPARE(lineOf(resultAt(run, 8), 8).trimmed(), QStringLiteral("str_rep"));

    // "(" after a function's name shows its signature with the first parameter marked;
    // "," moves the mark on; Escape hides it.
    QVERIFY(resultAt(run, 9).value(QStringLiteral("tipVisible")).toBool());
    QVERIFY2(tipText(resultAt(run, 9)).startsWith(QStringLiteral("str_replace(array|string $search, ")),
             qPrintable(tipText(resultAt(run, 9))));
    QCOMPARE(boldParameter(tipHtml(resultAt(run, 9))), QStringLiteral("array|string $search"));
    QCOMPARE(boldParameter(tipHtml(resultAt(run, 10))), QStringLiteral("array|string $replace"));
    QVERIFY(!resultAt(run, 11).value(QStringLiteral("tipVisible")).toBool());

    // Closing the document while its list shows leaves nothing on screen.
    QVERIFY(resultAt(run, 12).value(QStringLiteral("listVisible")).toBool());
    QVERIFY(!resultAt(run, 14).value(QStringLiteral("listVisible")).toBool());

    // Handlers added to the document are asked first; the text, start and range only of
    // one that prepared.
    const SRun asked = runSteps(box, handlers, {}, {}, {}, onTestDisplay());
    QVERIFY(asked.ok);
    QVERIFY(resultAt(asked, 2).value(QStringLiteral("added")).toBool());
    QVERIFY(!logOf(resultAt(asked, 3)).isEmpty());
    for (const QString &call : logOf(resultAt(asked, 3)))
        QCOMPARE(call, QStringLiteral("no.Prepare"));
    QVERIFY(!resultAt(asked, 3).value(QStringLiteral("tipVisible")).toBool());
    const QStringList calls = logOf(resultAt(asked, 5));
    QVERIFY2(calls.contains(QStringLiteral("yes.GetText")), qPrintable(calls.join(QLatin1Char(' '))));
    // Every GetText, GetStartPos and GetHotRange follows a true Prepare of the same handler.
    QString last;
    for (const QString &call : calls) {
        if (call.startsWith(QStringLiteral("yes.Get")))
            QVERIFY2(last == QStringLiteral("yes.Prepare") || last.startsWith(QStringLiteral("yes.Get")),
                     qPrintable(calls.join(QLatin1Char(' '))));
        last = call;
    }
    QCOMPARE(tipText(resultAt(asked, 5)), QStringLiteral("yes signature"));
}

void tst_CompletionProgram::scriptAndMarkup()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString js = dir.path() + QStringLiteral("/b.js");
    const QString html = dir.path() + QStringLiteral("/c.html");
    const QString css = dir.path() + QStringLiteral("/d.css");
    QVERIFY(writeAll(js, "class Base {\n  qux() {}\n}\nclass Foo extends Base {\n  bar() {}\n  baz() {\n    \n  }\n}\n"));
    QVERIFY(writeAll(html, "<p>\n\n</p>\n"));
    QVERIFY(writeAll(css, "a {\n  \n}\n"));
    const QString j = QStringLiteral("j");
    const QString h = QStringLiteral("h");
    const QString c = QStringLiteral("c");
    const QJsonArray script{
        open(js, j),                                                                             // 0
        setCaret(j, 6, 4),                                                                       // 1
        complete({"t", "h", "i", "s", "."}, QStringLiteral("list"), j),                          // 2
        complete({"b", "a", "Return"}, QStringLiteral("noList"), j),                             // 3
        open(html, h),                                                                           // 4
        setCaret(h, 1, 0),                                                                       // 5
        complete({"<", "t", "a", "b"}, QStringLiteral("list"), h),                               // 6
        complete({"Return"}, QStringLiteral("noList"), h),                                       // 7
        complete({"Space", "b", "o", "r", "Ctrl+Space"}, QStringLiteral("list"), h),             // 8
        complete({"Escape"}, QStringLiteral("noList"), h),                                       // 9
        open(css, c),                                                                            // 10
        setCaret(c, 1, 2),                                                                       // 11
        complete({"b", "o", "r", "d", "e", "r", "-", "t", "o", "p", "-", "l", "Ctrl+Space"},
                 QStringLiteral("list"), c),                                                     // 12
        complete({"Return"}, QStringLiteral("noList"), c),                                       // 13
    };
    SRun run;
    runChecked(script, run);
    if (QTest::currentTestFailed())
        return;

    // "this." in a method lists the class's members and its base's; Enter completes.
    QCOMPARE(entries(resultAt(run, 2)), (QStringList{"bar", "baz", "qux"}));
    QCOMPARE(lineOf(resultAt(run, 3), 6), QStringLiteral("    this.bar"));
    // "<" in HTML text lists the tags; typing filters them.
    QCOMPARE(entries(resultAt(run, 6)).value(0), QStringLiteral("table"));
    QCOMPARE(lineOf(resultAt(run, 7), 1), QStringLiteral("<table"));
    // Ctrl+Space in a tag lists the tag's attributes.
    QVERIFY2(entries(resultAt(run, 8)).contains(QStringLiteral("border")),
             qPrintable(lineOf(resultAt(run, 8), 1) + QLatin1Char('|') + entries(resultAt(run, 8)).join(QLatin1Char(' '))));
    // A CSS property name with "-" in it is completed whole.
    QCOMPARE(entries(resultAt(run, 12)), QStringList{"border-top-left-radius"});
    QCOMPARE(lineOf(resultAt(run, 13), 1), QStringLiteral("  border-top-left-radius"));
}

void tst_CompletionProgram::endOfText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString php = dir.path() + QStringLiteral("/e.php");
    const QString closed = dir.path() + QStringLiteral("/f.php");
    const QString style = dir.path() + QStringLiteral("/g.html");
    QVERIFY(writeAll(php, "<?php\n$a = 1;\nstr_\n"));
    QVERIFY(writeAll(closed, "<p>\n<?php echo 1; ?>"));
    QVERIFY(writeAll(style, "<style>\na { bor"));
    const QString d = QStringLiteral("d");
    const QString f = QStringLiteral("f");
    const QString g = QStringLiteral("g");
    const QJsonArray script{
        open(php, d),                                                              // 0
        setCaret(d, 2, 4),                                                         // 1
        complete({"Ctrl+Space"}, QStringLiteral("list"), d),                       // 2
        complete({"Escape"}, QStringLiteral("noList"), d),                         // 3
        // The last line, empty: the caret is at the end of the text.
        setCaret(d, 3, 0),                                                         // 4
        complete({"s", "t", "r", "_", "Ctrl+Space"}, QStringLiteral("list"), d),   // 5
        complete({"c", "o", "n", "Return"}, QStringLiteral("noList"), d),          // 6
        // After a "?>" that ends the text, the text goes on in HTML.
        open(closed, f),                                                           // 7
        setCaret(f, 1, 16),                                                        // 8
        complete({"Ctrl+Space"}, QString(), f),                                    // 9
        complete({"Escape", "<", "t", "a", "b"}, QStringLiteral("list"), f),       // 10
        // A style sheet left open at the end of the text.
        open(style, g),                                                            // 11
        setCaret(g, 1, 7),                                                         // 12
        complete({"d", "e", "r", "-", "t", "o", "p", "-", "l", "Ctrl+Space"}, QStringLiteral("list"), g), // 13
    };
    SRun run;
    runChecked(script, run);
    if (QTest::currentTestFailed())
        return;

    // One line before the end and at the end, the same names.
    const QStringList before = entries(resultAt(run, 2));
    QVERIFY2(before.contains(QStringLiteral("str_contains")), qPrintable(before.mid(0, 20).join(QLatin1Char(' '))));
    const QStringList atEnd = entries(resultAt(run, 5));
    QVERIFY2(atEnd.contains(QStringLiteral("str_contains")), qPrintable(atEnd.mid(0, 20).join(QLatin1Char(' '))));
    QCOMPARE(atEnd, before);
    QCOMPARE(lineOf(resultAt(run, 6), 3), QStringLiteral("str_contains"));
    // Ctrl+Space right after the "?>" offers no PHP names; "<" lists the tags.
    QVERIFY(!entries(resultAt(run, 9)).contains(QStringLiteral("str_contains")));
    QCOMPARE(entries(resultAt(run, 10)).value(0), QStringLiteral("table"));
    QCOMPARE(entries(resultAt(run, 13)), QStringList{"border-top-left-radius"});
}

QTEST_MAIN(tst_CompletionProgram)
#include "tst_completionprogram.moc"
