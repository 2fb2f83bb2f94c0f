// Live editing in the real program against a real headless Chromium: typing in the HTML
// document changes the page, edits of a linked style sheet restyle it, the caret
// highlights the element or the rule's elements, and a click in the page moves the
// caret. The element tree, the DOM mirror and the style-sheet map are read through the
// probe; browser events of unusual shape are fed to the handlers' slots.
#include "App/tests/LiveBrowser.h"
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

class tst_LiveEditProgram : public QObject
{
    Q_OBJECT

private slots:
    void liveEditing();
};

namespace {

QJsonObject live(const QJsonObject &fields = {})
{
    return step(QStringLiteral("liveView"), fields);
}

QJsonObject evaluate(const QString &expression, int id)
{
    return step(QStringLiteral("liveEval"),
                {{QStringLiteral("eval"), expression}, {QStringLiteral("id"), id}, {QStringLiteral("timeout"), 10000}});
}

// The expression asked again until its value is expected (or ten seconds passed).
QJsonObject expectValue(const QString &expression, int id, const QString &expected)
{
    return step(QStringLiteral("liveEval"), {{QStringLiteral("eval"), expression},
                                             {QStringLiteral("id"), id},
                                             {QStringLiteral("expect"), expected},
                                             {QStringLiteral("timeout"), 10000}});
}

QJsonObject trees(int waitMs = 0)
{
    return step(QStringLiteral("liveTrees"), {{QStringLiteral("wait"), waitMs}});
}

QJsonObject feed(const QString &slot, const QJsonObject &params, const QJsonObject &idOf = {})
{
    return step(QStringLiteral("liveFeed"),
                {{QStringLiteral("slot"), slot}, {QStringLiteral("params"), params}, {QStringLiteral("idOf"), idOf}});
}

QJsonObject liveType(const QStringList &keys)
{
    return step(QStringLiteral("liveType"), {{QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
}

QJsonObject liveEdit(const QJsonObject &fields)
{
    return step(QStringLiteral("liveEdit"), fields);
}

QJsonObject typeKeys(const QString &doc, const QStringList &keys)
{
    return step(QStringLiteral("type"), {{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
}

QJsonObject caret(const QString &doc)
{
    return step(QStringLiteral("caret"), {{QStringLiteral("doc"), doc}});
}

// The element rows of a "liveTrees" result named name (compared without case), in order.
QList<QJsonObject> elements(const QJsonObject &result, const QString &name)
{
    QList<QJsonObject> out;
    for (const QJsonValue &row : result.value(QStringLiteral("elements")).toArray()) {
        if (row.toObject().value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            out << row.toObject();
    }
    return out;
}

QPoint point(const QJsonObject &row, const QString &which)
{
    const QJsonArray xy = row.value(which).toArray();
    return QPoint(xy.at(0).toInt(-1), xy.at(1).toInt(-1));
}

int replies(const QJsonObject &result, int id)
{
    return result.value(QStringLiteral("replies")).toObject().value(QString::number(id)).toInt();
}

// The names of the mirrored children of the first node named parent.
QStringList childNames(const QJsonObject &result, const QString &parent)
{
    QStringList out;
    int depth = -1;
    for (const QJsonValue &row : result.value(QStringLiteral("dom")).toArray()) {
        const QJsonObject node = row.toObject();
        const int at = node.value(QStringLiteral("depth")).toInt();
        if (depth < 0) {
            if (node.value(QStringLiteral("name")).toString() == parent)
                depth = at;
            continue;
        }
        if (at <= depth)
            break;
        if (at == depth + 1)
            out << node.value(QStringLiteral("name")).toString();
    }
    return out;
}

QString domClass(const QJsonObject &result, int id)
{
    for (const QJsonValue &row : result.value(QStringLiteral("dom")).toArray()) {
        if (row.toObject().value(QStringLiteral("id")).toInt() == id)
            return row.toObject().value(QStringLiteral("class")).toString();
    }
    return QStringLiteral("<none>");
}

QJsonValue value(const SRun &run, int index)
{
    return resultAt(run, index).value(QStringLiteral("value"));
}

} // namespace

void tst_LiveEditProgram::liveEditing()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/chromium")))
        QSKIP("chromium is not installed (scripts/deps.sh --test)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString site = root + QStringLiteral("/site");
    const QString html = site + QStringLiteral("/index.html");
    // Line 3 holds the first p and a <b> after it; the second p is written in upper
    // case; the browser drops the <td> of line 5.
    QVERIFY(writeAll(html,
                     "<html>\n"
                     "<head><link rel=\"stylesheet\" href=\"style.css\"></head>\n"
                     "<body>\n"
                     "<p class=\"c1\">first</p> <b>bold</b>\n"
                     "<P>second</P>\n"
                     "<span><td>x</td><i>it</i></span>\n"
                     "<script>var v = 1;</script>\n"
                     "</body>\n"
                     "</html>\n"));
    QVERIFY(writeAll(site + QStringLiteral("/style.css"), "p { color: red }\n\nb { color: green }\n\ni,\nspan { color: gray }\n"));
    QVERIFY(writeAll(site + QStringLiteral("/other.css"), "i { color: red }\n"));
    // The style sheet is opened through a link to its folder.
    QVERIFY(QFile::link(site, root + QStringLiteral("/linked")));
    const QString linkedCss = root + QStringLiteral("/linked/style.css");
    const QString wrapper = root + QStringLiteral("/browser.sh");
    const QString pidFile = root + QStringLiteral("/browser.pid");
    QVERIFY(writeBrowserWrapper(wrapper,
                                QStringLiteral("#!/bin/bash\necho $$ > '%1'\nexec /usr/bin/chromium --headless=new --no-sandbox "
                                               "--disable-gpu --disable-quic --no-first-run --disable-background-networking "
                                               "--disable-component-update --disable-sync --window-size=800,600 \"$@\"\n")
                                    .arg(pidFile)
                                    .toUtf8()));
    const SKillBrowser killBrowser{pidFile};

    const int port = freePort();
    QVERIFY(port > 0);
    AppSandbox box;
    QVERIFY(box.isValid());
    storeLiveViewBrowser(box, wrapper, port);

    const QString fileUrl = QUrl::fromLocalFile(site + QStringLiteral("/other.css")).toString();
    const QString pText = QStringLiteral("JSON.stringify(Array.from(document.querySelectorAll('p, b')).map(function (e) { return e.textContent; }))");
    const QString pClasses = QStringLiteral("JSON.stringify(Array.from(document.querySelectorAll('p')).map(function (e) { return e.className; }))");

    QJsonArray script;
    const auto add = [&script](const QJsonObject &one) {
        script.append(one);
        return script.size() - 1;
    };
    add(open(html, QStringLiteral("h")));
    add(step(QStringLiteral("wb"), {{QStringLiteral("click"), QStringLiteral("Live view")}, {QStringLiteral("ms"), 100}}));
    const int connected = add(live({{QStringLiteral("until"), QStringLiteral("checked")}, {QStringLiteral("timeout"), 15000}}));
    const int paired = add(trees(2000));
    add(step(QStringLiteral("liveWatch")));
    // 1. One character typed in the first p.
    add(setCaret(QStringLiteral("h"), 3, 15));
    add(typeKeys(QStringLiteral("h"), {QStringLiteral("X")}));
    const int typed = add(trees(1500));
    const int typedText = add(evaluate(pText, 7101));
    // The edit transform on the buffer itself, before any parse: a line break before
    // the <b>, then the line join that takes it out again.
    add(step(QStringLiteral("liveWatch")));
    const int bufferBreak = add(liveEdit({{QStringLiteral("at"), QJsonArray{25, 3}}, {QStringLiteral("insert"), QStringLiteral("\n")}}));
    const int bufferJoin = add(liveEdit({{QStringLiteral("from"), QJsonArray{25, 3}}, {QStringLiteral("to"), QJsonArray{0, 4}}}));
    const int bufferPushed = add(trees(1500));
    // 2. Enter before the <b> and edits right after it, before the parser's next pass:
    // one in the <b>, one in the second p; then a line join and Enter again.
    add(setCaret(QStringLiteral("h"), 3, 25));
    const int entered = add(liveType({QStringLiteral("Return"), QStringLiteral("Right"), QStringLiteral("Right"),
                                      QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("W")}));
    const int enteredLines = add(step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("h")}}));
    add(setCaret(QStringLiteral("h"), 5, 4));
    const int secondTyped = add(liveType({QStringLiteral("Y")}));
    add(trees(1500));
    add(setCaret(QStringLiteral("h"), 4, 0));
    const int joined = add(liveType({QStringLiteral("Backspace")}));
    const int splitAgain = add(liveEdit({{QStringLiteral("at"), QStringLiteral("caret")}, {QStringLiteral("insert"), QStringLiteral("\n")}}));
    add(trees(1500));
    const int afterEnter = add(evaluate(pText, 7102));
    // 4. The caret in the first p marks it (after the <b> was); moving within it
    // sends nothing more.
    add(setCaret(QStringLiteral("h"), 4, 1));
    add(trees(1000));
    add(step(QStringLiteral("liveWatch")));
    add(setCaret(QStringLiteral("h"), 3, 16));
    const int marked = add(trees(1000));
    const int markedClass = add(evaluate(pClasses, 7103));
    add(setCaret(QStringLiteral("h"), 3, 17));
    const int markedAgain = add(trees(1000));
    // 3. and 5. The style sheet, opened through the link: the rule's elements marked,
    // the caret between rules, then an edit.
    add(open(linkedCss, QStringLiteral("c")));
    const int cssOpened = add(trees(1500));
    add(setCaret(QStringLiteral("c"), 0, 5));
    const int inRule = add(trees(1000));
    const int inRuleClasses = add(expectValue(pClasses, 7104, QStringLiteral("[\"c1 telvhl\",\" telvhl\"]")));
    add(setCaret(QStringLiteral("c"), 1, 0));
    const int betweenRules = add(trees(1000));
    const int betweenClasses = add(evaluate(pClasses, 7105));
    add(setCaret(QStringLiteral("c"), 0, 5));
    add(trees(1000));
    add(setLine(QStringLiteral("c"), 0, QStringLiteral("p { color: blue }")));
    add(trees(1000));
    const int restyled = add(evaluate(QStringLiteral("JSON.stringify([getComputedStyle(document.querySelector('p')).color, "
                                                     "document.querySelectorAll('.telvhl').length])"),
                                      7106));
    // A selector list over two lines goes out on one.
    add(setCaret(QStringLiteral("c"), 5, 10));
    const int twoLines = add(trees(500));
    // 6. A click on the second p moves the caret one character after its start.
    add(onDoc(QStringLiteral("activate"), QStringLiteral("h")));
    add(evaluate(QStringLiteral("var p = document.querySelectorAll('p')[1]; var r = p.getBoundingClientRect(); "
                                "p.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, "
                                "clientX: r.left + 2, clientY: r.top + 2})); p.getAttribute('data_te_test')"),
                 7107));
    const int clickMarked = add(trees(1000));
    const int clicked = add(caret(QStringLiteral("h")));
    // The caret in the script block leaves the highlight as it is.
    add(setCaret(QStringLiteral("h"), 7, 12));
    const int inScript = add(trees(500));
    // An edit inside the dropped <td> goes to the <span> around it.
    add(step(QStringLiteral("liveWatch")));
    add(setCaret(QStringLiteral("h"), 6, 11));
    add(typeKeys(QStringLiteral("h"), {QStringLiteral("Q")}));
    const int inDropped = add(trees(1500));
    const int spanText = add(evaluate(QStringLiteral("document.querySelector('span').textContent"), 7108));
    // An edit after </html> pushes nothing.
    add(step(QStringLiteral("liveWatch")));
    add(setCaret(QStringLiteral("h"), 10, 0));
    add(typeKeys(QStringLiteral("h"), {QStringLiteral("Z")}));
    const int afterHtml = add(trees(1500));
    // Events fed to the slots: the style-sheet map.
    const auto sheet = [](const QString &id, const QString &url) {
        return QJsonObject{{QStringLiteral("header"),
                            QJsonObject{{QStringLiteral("styleSheetId"), id}, {QStringLiteral("sourceURL"), url}}}};
    };
    add(feed(QStringLiteral("styleSheetAdded"), sheet(QStringLiteral("net.1"), QStringLiteral("http://127.0.0.1:9/a.css"))));
    add(feed(QStringLiteral("styleSheetAdded"), sheet(QStringLiteral("inline.1"), QString())));
    add(feed(QStringLiteral("styleSheetAdded"), sheet(QStringLiteral("other.1"), fileUrl)));
    add(feed(QStringLiteral("styleSheetAdded"), sheet(QStringLiteral("other.2"), fileUrl)));
    const int twoSheets = add(trees());
    add(feed(QStringLiteral("styleSheetRemoved"), {{QStringLiteral("styleSheetId"), QStringLiteral("missing.7")}}));
    add(feed(QStringLiteral("styleSheetRemoved"), {{QStringLiteral("styleSheetId"), 5}}));
    const int keptSheets = add(trees());
    add(feed(QStringLiteral("styleSheetRemoved"), {{QStringLiteral("styleSheetId"), QStringLiteral("other.2")}}));
    const int removedSheet = add(trees());
    // The mirror: highlight classes are not mirrored, other class changes are; an
    // unknown previous node makes the inserted node the first child; bad shapes change
    // nothing.
    add(feed(QStringLiteral("attributeModified"),
             {{QStringLiteral("name"), QStringLiteral("class")}, {QStringLiteral("value"), QStringLiteral("c1 telvhl")}},
             {{QStringLiteral("nodeId"), QStringLiteral("p")}}));
    const int highlightClass = add(trees());
    add(feed(QStringLiteral("attributeModified"),
             {{QStringLiteral("name"), QStringLiteral("class")}, {QStringLiteral("value"), QStringLiteral("c2")}},
             {{QStringLiteral("nodeId"), QStringLiteral("p")}}));
    const int plainClass = add(trees());
    add(feed(QStringLiteral("childInserted"),
             {{QStringLiteral("node"), QJsonObject{{QStringLiteral("nodeId"), 90001}, {QStringLiteral("nodeType"), 1},
                                                   {QStringLiteral("nodeName"), QStringLiteral("SECTION")}}},
              {QStringLiteral("previousNodeId"), 0}},
             {{QStringLiteral("parentNodeId"), QStringLiteral("body")}}));
    add(feed(QStringLiteral("childInserted"),
             {{QStringLiteral("node"), QJsonObject{{QStringLiteral("nodeId"), QStringLiteral("x")},
                                                   {QStringLiteral("nodeName"), QStringLiteral("ASIDE")}}},
              {QStringLiteral("previousNodeId"), 0}},
             {{QStringLiteral("parentNodeId"), QStringLiteral("body")}}));
    add(feed(QStringLiteral("childInserted"),
             {{QStringLiteral("node"), QJsonObject{{QStringLiteral("nodeId"), 90002}, {QStringLiteral("nodeName"), QStringLiteral("NAV")},
                                                   {QStringLiteral("attributes"), QJsonArray{QStringLiteral("class"), 3}}}},
              {QStringLiteral("previousNodeId"), 0}},
             {{QStringLiteral("parentNodeId"), QStringLiteral("body")}}));
    add(feed(QStringLiteral("childInserted"),
             {{QStringLiteral("node"), QJsonObject{{QStringLiteral("nodeId"), 90003}, {QStringLiteral("nodeName"), QStringLiteral("HEADER")}}},
              {QStringLiteral("previousNodeId"), 0}}));
    add(feed(QStringLiteral("setChildNodes"), {{QStringLiteral("nodes"), QStringLiteral("none")}},
             {{QStringLiteral("parentId"), QStringLiteral("body")}}));
    add(feed(QStringLiteral("childRemoved"), {{QStringLiteral("nodeId"), 77777}, {QStringLiteral("parentNodeId"), 1}}));
    add(feed(QStringLiteral("attributeModified"), {{QStringLiteral("name"), QStringLiteral("data_te_test")}, {QStringLiteral("nodeId"), 88888}}));
    const int fed = add(trees());
    // "DOM.setChildNodes" pairs the element's children again: the <i> whose node went
    // is paired with the new one.
    add(feed(QStringLiteral("childRemoved"), {}, {{QStringLiteral("nodeId"), QStringLiteral("i")}, {QStringLiteral("parentNodeId"), QStringLiteral("span")}}));
    add(feed(QStringLiteral("setChildNodes"),
             {{QStringLiteral("nodes"), QJsonArray{QJsonObject{{QStringLiteral("nodeId"), 95001}, {QStringLiteral("nodeType"), 1},
                                                               {QStringLiteral("nodeName"), QStringLiteral("I")}}}}},
             {{QStringLiteral("parentId"), QStringLiteral("span")}}));
    const int repaired = add(trees());

    const SRun run = runSteps(box, script);
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")),
                 qPrintable(QString::number(i) + QLatin1Char(' ') + resultAt(run, i).value(QStringLiteral("error")).toString()));
    QVERIFY(resultAt(run, connected).value(QStringLiteral("connected")).toBool());

    // The elements are paired; the upper-case P too, and the <i> after the dropped <td>.
    const QJsonObject start = resultAt(run, paired);
    QCOMPARE(elements(start, QStringLiteral("p")).size(), 2);
    for (const QJsonObject &row : elements(start, QStringLiteral("p")) + elements(start, QStringLiteral("i")))
        QVERIFY(row.value(QStringLiteral("id")).toInt() > 0);
    QCOMPARE(elements(start, QStringLiteral("i")).size(), 1);
    QCOMPARE(elements(start, QStringLiteral("td")).size(), 0);
    QCOMPARE(point(elements(start, QStringLiteral("p")).at(0), QStringLiteral("end")), QPoint(23, 3));

    // 1. The p's end and the <b> after it moved one column; the next line did not; one
    // push; the page shows the new text.
    const QJsonObject one = resultAt(run, typed);
    QCOMPARE(point(elements(one, QStringLiteral("p")).at(0), QStringLiteral("end")), QPoint(24, 3));
    QCOMPARE(point(elements(one, QStringLiteral("b")).at(0), QStringLiteral("start")), QPoint(25, 3));
    QCOMPARE(point(elements(one, QStringLiteral("p")).at(1), QStringLiteral("start")), QPoint(0, 4));
    QCOMPARE(replies(one, 103), 1);
    QCOMPARE(value(run, typedText).toString(), QStringLiteral("[\"fxirst\",\"bold\",\"second\"]"));

    // The buffer's line break: the <b> on the new line at column 0, the second p a line
    // down, the first p untouched; the join puts them back.
    const QJsonObject broken = resultAt(run, bufferBreak);
    QCOMPARE(point(elements(broken, QStringLiteral("b")).at(0), QStringLiteral("start")), QPoint(0, 4));
    QCOMPARE(point(elements(broken, QStringLiteral("b")).at(0), QStringLiteral("end")), QPoint(11, 4));
    QCOMPARE(point(elements(broken, QStringLiteral("p")).at(0), QStringLiteral("end")), QPoint(24, 3));
    QCOMPARE(point(elements(broken, QStringLiteral("p")).at(1), QStringLiteral("start")), QPoint(0, 5));
    const QJsonObject rejoined = resultAt(run, bufferJoin);
    QCOMPARE(point(elements(rejoined, QStringLiteral("b")).at(0), QStringLiteral("start")), QPoint(25, 3));
    QCOMPARE(point(elements(rejoined, QStringLiteral("b")).at(0), QStringLiteral("end")), QPoint(36, 3));
    QCOMPARE(point(elements(rejoined, QStringLiteral("p")).at(1), QStringLiteral("start")), QPoint(0, 4));
    QCOMPARE(replies(resultAt(run, bufferPushed), 103), 2);
    // 2. Enter before the <b>: it moved to the new line with the right column, and the
    // edits after it reached the right elements.
    const QStringList lines = resultAt(run, enteredLines).value(QStringLiteral("text")).toString().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(4), QStringLiteral("<b>bwold</b>"));
    QCOMPARE(point(elements(resultAt(run, entered), QStringLiteral("b")).at(0), QStringLiteral("start")), QPoint(0, 4));
    QCOMPARE(point(elements(resultAt(run, entered), QStringLiteral("b")).at(0), QStringLiteral("end")), QPoint(12, 4));
    QCOMPARE(point(elements(resultAt(run, entered), QStringLiteral("p")).at(0), QStringLiteral("end")), QPoint(24, 3));
    QCOMPARE(point(elements(resultAt(run, entered), QStringLiteral("p")).at(1), QStringLiteral("start")), QPoint(0, 5));
    QCOMPARE(point(elements(resultAt(run, secondTyped), QStringLiteral("p")).at(1), QStringLiteral("end")), QPoint(14, 5));
    // The line join puts the <b> back after the first p's line; later lines move up.
    const int joinedAt = lines.value(3).size();
    QCOMPARE(point(elements(resultAt(run, joined), QStringLiteral("b")).at(0), QStringLiteral("start")), QPoint(joinedAt, 3));
    QCOMPARE(point(elements(resultAt(run, joined), QStringLiteral("b")).at(0), QStringLiteral("end")), QPoint(joinedAt + 12, 3));
    QCOMPARE(point(elements(resultAt(run, joined), QStringLiteral("p")).at(1), QStringLiteral("start")), QPoint(0, 4));
    QCOMPARE(point(elements(resultAt(run, splitAgain), QStringLiteral("b")).at(0), QStringLiteral("start")), QPoint(0, 4));
    QCOMPARE(value(run, afterEnter).toString(), QStringLiteral("[\"fxirst\",\"bwold\",\"syecond\"]"));

    // 4. The first p is marked once.
    QVERIFY(resultAt(run, marked).value(QStringLiteral("node")).toInt() > 0);
    QCOMPARE(value(run, markedClass).toString(), QStringLiteral("[\"c1 telvhl\",\"\"]"));
    // The <b> restored, the p marked and focused; nothing more after the move within.
    QCOMPARE(replies(resultAt(run, marked), 113), 2);
    QCOMPARE(replies(resultAt(run, marked), 105), 1);
    QCOMPARE(replies(resultAt(run, markedAgain), 113), 2);
    QCOMPARE(replies(resultAt(run, markedAgain), 105), 1);

    // 3. The sheet opened through the link is known by its canonical path.
    const QJsonObject sheets = resultAt(run, cssOpened).value(QStringLiteral("sheets")).toObject();
    QVERIFY2(sheets.contains(site + QStringLiteral("/style.css")), QJsonDocument(sheets).toJson().constData());
    QVERIFY(resultAt(run, cssOpened).value(QStringLiteral("watchers")).toInt() >= 1);
    // 5. The rule marks every p (the node mark restored first); between rules none.
    QCOMPARE(resultAt(run, inRule).value(QStringLiteral("selector")).toString(), QStringLiteral("p"));
    QCOMPARE(resultAt(run, inRule).value(QStringLiteral("node")).toInt(), -1);
    QCOMPARE(value(run, inRuleClasses).toString(), QStringLiteral("[\"c1 telvhl\",\" telvhl\"]"));
    QCOMPARE(resultAt(run, betweenRules).value(QStringLiteral("selector")).toString(), QString());
    QCOMPARE(value(run, betweenClasses).toString(), QStringLiteral("[\"c1\",\"\"]"));
    // 3. and 5. The edit restyles the page and removes the highlight.
    QCOMPARE(value(run, restyled).toString(), QStringLiteral("[\"rgb(0, 0, 255)\",0]"));

    // 6. The click moved the caret one character after the second p's start.
    QCOMPARE(caretAt(run, clicked), QPoint(1, 5));
    QCOMPARE(resultAt(run, twoLines).value(QStringLiteral("selector")).toString(), QStringLiteral("i, span"));
    const int secondP = elements(resultAt(run, clickMarked), QStringLiteral("p")).at(1).value(QStringLiteral("id")).toInt();
    QCOMPARE(resultAt(run, clickMarked).value(QStringLiteral("node")).toInt(), secondP);
    QCOMPARE(resultAt(run, inScript).value(QStringLiteral("node")).toInt(), secondP);

    QCOMPARE(replies(resultAt(run, inDropped), 103), 1);
    QCOMPARE(value(run, spanText).toString(), QStringLiteral("xqit"));
    // No push for an edit after </html>.
    QCOMPARE(replies(resultAt(run, afterHtml), 103), 0);

    // The style-sheet map.
    const QString other = site + QStringLiteral("/other.css");
    const QJsonObject two = resultAt(run, twoSheets).value(QStringLiteral("sheets")).toObject();
    QCOMPARE(two.value(other).toString(), QStringLiteral("other.2"));
    QCOMPARE(two.size(), 2);
    QCOMPARE(resultAt(run, keptSheets).value(QStringLiteral("sheets")).toObject(), two);
    QVERIFY(!resultAt(run, removedSheet).value(QStringLiteral("sheets")).toObject().contains(other));

    // The mirror.
    const int firstP = elements(resultAt(run, highlightClass), QStringLiteral("p")).at(0).value(QStringLiteral("id")).toInt();
    QCOMPARE(domClass(resultAt(run, highlightClass), firstP), QStringLiteral("c1"));
    QCOMPARE(domClass(resultAt(run, plainClass), firstP), QStringLiteral("c2"));
    const QJsonObject last = resultAt(run, fed);
    const QStringList bodyChildren = childNames(last, QStringLiteral("body"));
    QCOMPARE(bodyChildren.value(0), QStringLiteral("section"));
    QVERIFY(!bodyChildren.contains(QStringLiteral("aside")));
    QVERIFY(!bodyChildren.contains(QStringLiteral("nav")));
    QVERIFY(!QJsonDocument(last.value(QStringLiteral("dom")).toArray()).toJson().contains("header"));
    QCOMPARE(elements(resultAt(run, repaired), QStringLiteral("i")).value(0).value(QStringLiteral("id")).toInt(), 95001);
    QCOMPARE(messageTexts(run), QStringList());
}

QTEST_GUILESS_MAIN(tst_LiveEditProgram)
#include "tst_liveeditprogram.moc"
