// Dynamic help of every built-in language in the real program: which handlers answer at
// the caret, the topics the "Dynamic Help" bar shows for HTML, CSS, SCSS, QSS, SQL,
// JavaScript and Python code, and the "Index" bar listing and filtering every language's
// symbols and opening one (recorded, not opened).
#include "App/tests/ProbeRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Runs scripted steps in the program and compares what its help bars report with fixed tables.
// Each test writes or names its input, builds a JSON array of steps, passes it to runSteps, and
// then reads the answers with resultAt by the step's position in that array. A step inserted in
// the middle therefore shifts the numbers used below it. The caret cases are split over several
// runs, which share the files on disk but get a sandbox of their own, while the index test goes
// through one run whose filter carries over from step to step.
class tst_HelpLanguages : public QObject
{
    Q_OBJECT

private slots:
    void handlersAndTopics();
    void jsBaseClasses();
    void indexBar();
};

namespace {

// A value that is absent or is no array gives an empty list, since toArray() then returns an empty
// array. Callers therefore get a failed comparison, not a crash, when a step reports nothing.
QStringList Strings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out << item.toString();
    return out;
}

// True only when the file opened and the whole text was accepted. An empty text passes too,
// because write() returns 0 and the size is 0; i.html relies on that. The file is closed on
// return, so the program started later reads the full content.
bool Write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A "type" step with an empty key list: it is used for the focus alone and leaves the text as it
// was. F1 and the caret steps need the focus in the document.
QJsonObject FocusDoc(const QString &doc)
{
    return step(QStringLiteral("type"), {{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray()}});
}

// One row of the table in handlersAndTopics: where the caret goes and what must be reported there.
// The name only labels failure messages, and the doc is the file name under which the document was
// opened.
struct SCase
{
    const char *name;
    const char *doc;
    int line;
    int column;
    QStringList handlers; // answering true, in the manager's order; "*": not compared
    QString expect;       // a topic the bar shows; empty: the bar shows none
    QStringList more;     // further topics shown beside it
    // No word at the caret: the bar keeps what it showed before (whatever the help
    // sources, loaded by then or not, had shown for the document before).
    bool keeps = false;
};

} // namespace

void tst_HelpLanguages::handlersAndTopics()
{
    // Declared outside the loop because the files are written once and opened again by each run;
    // the directory is deleted when this object goes.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The keys serve as file names and as the document names the cases refer to. QMap iterates in
    // key order, so the nine files are opened from a.php to i.html and take up steps 0 to 8 of
    // each batch.
    const QMap<QString, QByteArray> files{
        {"a.php", "<?php\n$n = count($a);\n?>\n<table><tr><td>x</td></tr></table>\n<script>\nvar s = JSON.parse(t);\n"
                  "</script>\n<p>video</p>\n"},
        {"b.ts", "let v = JSON.parse(t);\n"},
        {"c.css", "body {\n  color: red;\n  background: none;\n}\n"},
        {"d.scss", "a {\n  content: \"x\";\n  color: red;\n}\n"},
        {"e.less", "a {\n  color: red;\n}\n"},
        {"f.qss", "QPushButton:hover {\n  color: red;\n}\n"},
        {"g.py", "from os.path import join\njoin(a, b)\nunknown(1)\nn = len(a)\ns = str.join(',', a)\nt = a.len(1)\n"},
        {"h.sql", "SELECT COUNT(*) FROM t;\n"},
        {"i.html", ""},
    };
    for (auto it = files.begin(); it != files.end(); ++it)
        QVERIFY(Write(dir.filePath(it.key()), it.value()));
    // The lists are compared with their order, so swapping two names here fails the cases. LESS
    // names the first CSS handler alone, which is why it does not use the shared list.
    const QStringList js{"CJSCanvasGuidepost", "CNodeJSGuidpost"};
    const QStringList css{"CCSSGuidpost", "CSCSSGuidepost"};
    // The columns are chosen to hit a certain part of the line. In "  color: red;" column 10 is
    // inside "red", yet the property's topic "color" is expected. In "QPushButton:hover" column 3
    // is in the class and column 14 in the state, which gives two different topics. In "n =
    // len(a)" column 7 is just behind the word. In "t = a.len(1)" the caret is in "len" too, but
    // as a member of some other object it must not bring up the built-in function.
    const std::vector<SCase> cases{
        {"PHP code", "a.php", 1, 6, {"CPhpGuidepost", "CMySQLGuidpost"}, "count : PHP", {"COUNT : MySQL"}},
        {"closing tag", "a.php", 3, 30, {"CHtmlGuidpost"}, "table : HTML tag", {}},
        {"text outside tags", "a.php", 7, 4, {"CHtmlGuidpost"}, "video : HTML tag", {}},
        {"script", "a.php", 5, 14, js, "JSON::parse : JavaScript", {}},
        {"TypeScript", "b.ts", 0, 15, js, "JSON::parse : JavaScript", {}},
        {"CSS value", "c.css", 1, 10, css, "color : CSS", {}},
        {"CSS property", "c.css", 2, 4, css, "background : CSS", {}},
        {"SCSS", "d.scss", 1, 4, css, "content : CSS", {"@content : SCSS"}},
        {"LESS", "e.less", 1, 4, {"CCSSGuidpost"}, "color : CSS", {}},
        {"QSS class", "f.qss", 0, 3, {"CQSSGuidepost"}, "QPushButton : QSS", {}},
        {"QSS pseudo-state", "f.qss", 0, 14, {"CQSSGuidepost"}, ":hover : QSS", {}},
        {"SQL", "h.sql", 0, 8, {"CMySQLGuidpost"}, "COUNT : MySQL", {}},
        {"Python import", "g.py", 1, 0, {"CPythonGuidepost"}, "os.path.join::Python", {}},
        {"Python, caret inside the word", "g.py", 1, 2, {"CPythonGuidepost"}, "os.path.join::Python", {}},
        {"Python, unresolved", "g.py", 2, 2, {"CPythonGuidepost"}, "", {}},
        {"Python built-in, caret before \"(\"", "g.py", 3, 7, {"CPythonGuidepost"}, "len::Python", {}},
        {"Python built-in method", "g.py", 4, 9, {"CPythonGuidepost"}, "str.join::Python", {}},
        {"Python member of another object", "g.py", 5, 7, {"CPythonGuidepost"}, "", {}},
        {"empty document", "i.html", 0, 0, {"*"}, "", {}, true},
    };
    // A few cases per run of the program, each run well inside its time.
    for (size_t first = 0; first < cases.size(); first += 6) {
        // The last batch may be short: with 19 cases the batches start at 0, 6, 12 and 18, and the
        // one at 18 ends at 19, so the empty document is tested alone.
        const size_t last = std::min(cases.size(), first + 6);
        QJsonArray steps;
        for (auto it = files.begin(); it != files.end(); ++it)
            steps.append(open(dir.filePath(it.key()), it.key()));
        // Positions of the "helpHandlers" steps, one per case of this batch, in case order.
        QList<int> at;
        // Positions of the bar readings taken ahead of the cases that keep the old topics.
        QList<int> before;
        for (size_t i = first; i < last; ++i) {
            const SCase &c = cases[i];
            // The reading must come before the document is activated, as it is what the later
            // reading is compared with. The pause lets the bar settle first; a topic arriving
            // between the two readings would make them differ.
            if (c.keeps) {
                steps.append(waitMs(1200));
                before << steps.size();
                steps.append(step(QStringLiteral("helpBar")));
            }
            steps.append(onDoc(QStringLiteral("activate"), QLatin1String(c.doc)));
            steps.append(FocusDoc(QLatin1String(c.doc)));
            steps.append(setCaret(QLatin1String(c.doc), c.line, c.column));
            // The size before appending is the index of the step appended next. For the first case
            // of a batch the opens are 0 to 8, activate, focus and caret are 9 to 11, so 12 is
            // stored here.
            at << steps.size();
            steps.append(step(QStringLiteral("helpHandlers")));
            // With no topic to wait for, a fixed pause gives the previous case's topics time to
            // disappear. It adds one step, which the reading of the results has to count in.
            if (c.expect.isEmpty())
                steps.append(waitMs(1200));
            steps.append(step(QStringLiteral("helpBar"), {{QStringLiteral("expect"), c.expect}, {QStringLiteral("ms"), 5000}}));
        }
        // A new sandbox per batch, so settings left by one run of the program do not reach the
        // next.
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box, steps);
        // Checked before any result is read: after a failed run the program's error output says
        // more than a comparison of empty lists.
        QVERIFY2(run.ok, run.stderrText.constData());
        for (size_t i = first; i < last; ++i) {
            const SCase &c = cases[i];
            // The table index counts over the batches while the stored positions start anew in
            // each one: case 7 is at position 1 of the second batch.
            const int index = at[int(i - first)];
            const QStringList handlers = Strings(resultAt(run, index).value(QStringLiteral("handlers")));
            // The failure text also lists the active handlers, so one can tell a handler that did
            // not answer from one that was not active.
            if (c.handlers != QStringList{"*"})
                QVERIFY2(handlers == c.handlers, qPrintable(QLatin1String(c.name) + QStringLiteral(": ") + handlers.join(QLatin1Char(','))
                                                      + QStringLiteral(" of ")
                                                      + Strings(resultAt(run, index).value(QStringLiteral("active"))).join(QLatin1Char(','))));
            // The bar is read right after the handlers, or one step later when the pause was put
            // in: with the handlers at 12 that is step 13, or 14 for a case without a topic.
            const int bar = index + (c.expect.isEmpty() ? 2 : 1);
            const QStringList topics = Strings(resultAt(run, bar).value(QStringLiteral("topics")));
            const QString shown = QLatin1String(c.name) + QStringLiteral(": ") + topics.join(QLatin1Char(','));
            // Has to come before the test for an empty expectation: such a row has an empty one
            // too, but its bar may well show topics, namely the old ones. The saved positions are
            // taken from the front, in the order they were stored.
            if (c.keeps) {
                QCOMPARE(topics, Strings(resultAt(run, before.takeFirst()).value(QStringLiteral("topics"))));
                continue;
            }
            if (c.expect.isEmpty()) {
                QVERIFY2(topics.isEmpty(), qPrintable(shown));
                continue;
            }
            // Looks for the topic among those shown and does not compare the whole list, so
            // further topics from other handlers are allowed.
            QVERIFY2(topics.contains(c.expect), qPrintable(shown));
            for (const QString &more : c.more)
                QVERIFY2(topics.contains(more), qPrintable(shown));
        }
    }

    // F1 on the Python name opens its page.
    AppSandbox box;
    QVERIFY(box.isValid());
    // The recording is switched on first, so that the page F1 asks for is noted and no browser
    // starts. The results read below are step 5, the bar, and step 9, the opened pages.
    const QJsonArray steps{
        step(QStringLiteral("recordUrls")),
        open(dir.filePath(QStringLiteral("g.py")), QStringLiteral("g.py")),
        onDoc(QStringLiteral("activate"), QStringLiteral("g.py")),
        FocusDoc(QStringLiteral("g.py")),
        setCaret(QStringLiteral("g.py"), 1, 1),
        // The help handlers load on a thread after start-up (minutes under the sanitizers): F1
        // once the bar shows the topic.
        step(QStringLiteral("helpBar"), {{QStringLiteral("expect"), QStringLiteral("os.path.join::Python")}, {QStringLiteral("ms"), 40000}}),
        FocusDoc(QStringLiteral("g.py")),
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("F1")}}),
        waitMs(300),
        step(QStringLiteral("openedUrls")),
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(Strings(resultAt(run, 5).value(QStringLiteral("topics"))).contains(QStringLiteral("os.path.join::Python")));
    // Comparing the whole list also proves that F1 opened one page and not several. The name is
    // split for it: the module "os.path" picks the page, the full name the place in it.
    QCOMPARE(Strings(resultAt(run, 9).value(QStringLiteral("urls"))),
             QStringList{"https://docs.python.org/3/library/os.path.html#os.path.join"});
}

void tst_HelpLanguages::jsBaseClasses()
{
    // The member of an object of a class written in the document: the topics of the
    // classes it extends, found through the parser's JavaScript class records.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.js"));
    // The chain has two links on purpose: l is a Deeper, which extends MyList, which extends the
    // built-in Array. Neither class of the document defines toString, so only following both links
    // leads to Array's topic.
    QVERIFY(Write(path, "class MyList extends Array {}\nclass Deeper extends MyList {}\nvar l = new Deeper();\nl.toString();\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    // Column 4 of "l.toString();" is inside the member name, after "to". The long wait covers the
    // loading of the help handlers after start-up; the bar is step 4.
    const QJsonArray steps{
        open(path, QStringLiteral("j")),
        onDoc(QStringLiteral("activate"), QStringLiteral("j")),
        FocusDoc(QStringLiteral("j")),
        setCaret(QStringLiteral("j"), 3, 4),
        step(QStringLiteral("helpBar"), {{QStringLiteral("expect"), QStringLiteral("Array::toString : JavaScript")},
                                         {QStringLiteral("ms"), 40000}}),
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    const QStringList topics = Strings(resultAt(run, 4).value(QStringLiteral("topics")));
    QVERIFY2(topics.contains(QStringLiteral("Array::toString : JavaScript")), qPrintable(topics.join(QLatin1Char(','))));
    // Only the classes of the chain: not every toString.
    QVERIFY2(!topics.contains(QStringLiteral("Date::toString : JavaScript")), qPrintable(topics.join(QLatin1Char(','))));
}

void tst_HelpLanguages::indexBar()
{
    // The bar keeps its state between steps: "qpushb" is typed while the QSS filter of step 2
    // still holds, so step 5 must set "(no filter)" before it looks for a PHP name. The row texts
    // are requested in steps 2 and 6, where they are checked below.
    const QJsonArray steps{
        step(QStringLiteral("recordUrls")),
        step(QStringLiteral("helpIndex"), {{QStringLiteral("ms"), 30000}}),
        step(QStringLiteral("helpIndex"), {{QStringLiteral("filter"), QStringLiteral("QSS")}, {QStringLiteral("rows"), 100000}}),
        step(QStringLiteral("helpIndex"), {{QStringLiteral("type"), QStringLiteral("qpushb")}, {QStringLiteral("enter"), true}}),
        step(QStringLiteral("openedUrls")),
        step(QStringLiteral("helpIndex"), {{QStringLiteral("filter"), QStringLiteral("(no filter)")},
                                           {QStringLiteral("type"), QStringLiteral("array_m")}}),
        // 6: Python's built-ins are listed too.
        step(QStringLiteral("helpIndex"), {{QStringLiteral("filter"), QStringLiteral("Python")},
                                           {QStringLiteral("type"), QStringLiteral("len")},
                                           {QStringLiteral("rows"), 100000}}),
    };
    const SRun run = runSteps(steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject all = resultAt(run, 1);
    QVERIFY(all.value(QStringLiteral("found")).toBool());
    // The complete list in its order, so a language added to the index has to be added here as
    // well.
    QCOMPARE(Strings(all.value(QStringLiteral("filters"))),
             (QStringList{"(no filter)", "CSS", "HTML", "JavaScript", "MySQL", "Node.js", "PHP", "Python", "QSS", "SCSS"}));
    // A lower bound and not an exact count, which leaves room for the symbol lists to grow.
    QVERIFY2(all.value(QStringLiteral("count")).toInt() > 10000, qPrintable(QString::number(all.value(QStringLiteral("count")).toInt())));

    const QStringList qss = Strings(resultAt(run, 2).value(QStringLiteral("rows")));
    // Also keeps the loop below from passing on an empty list, where it would check nothing.
    QVERIFY(qss.size() > 150);
    for (const QString &row : qss)
        QVERIFY2(row.endsWith(QLatin1String(" : QSS")), qPrintable(row));
    QVERIFY(qss.contains(QStringLiteral(":hover : QSS")));

    // The typed text is a beginning in lower case, and the row found has capitals: "qpushb" leads
    // to "QPushButton".
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("current")).toString(), QStringLiteral("QPushButton : QSS"));
    // After Enter the field's list holds the full text of the chosen row, not the letters that
    // were typed.
    QCOMPARE(Strings(resultAt(run, 3).value(QStringLiteral("lookForItems"))), QStringList{"QPushButton : QSS"});
    QCOMPARE(Strings(resultAt(run, 4).value(QStringLiteral("urls"))),
             QStringList{"https://doc.qt.io/qt-5/stylesheet-reference.html#qpushbutton-widget"});
    // "array_m" fits several PHP functions, array_map and array_merge among them; the current row
    // is the one that sorts first.
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("current")).toString(), QStringLiteral("array_map : PHP"));
    const QStringList python = Strings(resultAt(run, 6).value(QStringLiteral("rows")));
    // Covers plain functions, a type, a method with its class, an exception and a function of a
    // module, since these names have different forms.
    for (const char *name : {"len", "print", "dict", "str.join", "ValueError", "os.path.join"})
        QVERIFY2(python.contains(QLatin1String(name) + QStringLiteral(" : Python")), name);
    // "len" in the "Look for" field goes to a row of len.
    QVERIFY2(resultAt(run, 6).value(QStringLiteral("current")).toString().endsWith(QStringLiteral("len : Python")),
             qPrintable(resultAt(run, 6).value(QStringLiteral("current")).toString()));
}

// No GUI application is needed here, as the windows belong to the program that runSteps starts.
QTEST_GUILESS_MAIN(tst_HelpLanguages)
#include "tst_helplanguages.moc"
