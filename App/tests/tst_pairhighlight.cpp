// Pair highlighting in the real program under a display: the caret moved next to a
// bracket paints it and its partner in the colours of "Editor:Pair highlighting", a
// caret in a start tag paints the element's two tags, and nothing is painted for an
// unmatched bracket or away from brackets.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// The marks a step reported, as "what from-to color" with points as line,column.
QStringList Marks(const QJsonObject &result)
{
    QStringList out;
    for (const QJsonValue &value : result.value(QStringLiteral("marks")).toArray()) {
        const QJsonObject mark = value.toObject();
        const QJsonArray from = mark.value(QStringLiteral("from")).toArray();
        const QJsonArray to = mark.value(QStringLiteral("to")).toArray();
        out << QStringLiteral("%1 %2,%3-%4,%5 %6")
                   .arg(mark.value(QStringLiteral("what")).toString())
                   .arg(from.at(1).toInt())
                   .arg(from.at(0).toInt())
                   .arg(to.at(1).toInt())
                   .arg(to.at(0).toInt())
                   .arg(mark.value(QStringLiteral("color")).toString());
    }
    return out;
}

QJsonObject Type(const QString &doc, const QStringList &keys)
{
    return step(QStringLiteral("type"), {{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
}

// The marks, and the style numbers (font flags) at the points (line, column) given.
QJsonObject PairMarks(const QString &doc, const QList<QPoint> &styleAt = {})
{
    QJsonArray points;
    for (const QPoint &at : styleAt)
        points.append(QJsonArray{at.x(), at.y()});
    return step(QStringLiteral("pairMarks"), {{QStringLiteral("doc"), doc}, {QStringLiteral("styleAt"), points}});
}

QList<int> Styles(const QJsonObject &result)
{
    QList<int> out;
    for (const QJsonValue &value : result.value(QStringLiteral("styles")).toArray())
        out << value.toInt();
    return out;
}

} // namespace

class tst_PairHighlight : public QObject
{
    Q_OBJECT

private slots:
    void caretPaintsThePair();
};

void tst_PairHighlight::caretPaintsThePair()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/p.php"), "<?php\nif ($a) {\n  f('}');\n}\n( [\n?>\n<div>\n<p>x</p>\n</div>\n");
    const QString p = QStringLiteral("p");
    const QJsonArray steps{
        open(root + QStringLiteral("/work/p.php"), p),
        // 1: the caret before "}", then one step right as the user moves it: after "}".
        setCaret(p, 3, 0), Type(p, {QStringLiteral("Right")}), waitMs(200), PairMarks(p, {{1, 8}, {3, 0}, {1, 7}}),
        // 5: inside the string: the "}" there is no bracket, and the braces lost the
        // pair's font.
        setCaret(p, 2, 6), waitMs(200), PairMarks(p, {{1, 8}, {3, 0}}),
        // 8: after an unmatched "(".
        setCaret(p, 4, 1), waitMs(200), PairMarks(p),
        // 11: in the start tag of a div: it and its end tag.
        setCaret(p, 6, 2), waitMs(200), PairMarks(p),
        // 14: a brace typed at the start of line 1: after the pass that follows the keys
        // the "}" pairs with the brace it always did, now one column further right.
        setCaret(p, 1, 0), Type(p, {QStringLiteral("{")}), setCaret(p, 3, 1), waitMs(600), PairMarks(p)};
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());

    // The background and text colours of "Editor:Pair highlighting" as the program has them.
    QCOMPARE(Marks(resultAt(run, 4)), (QStringList{QStringLiteral("back 1,8-1,9 #d8ecd8"), QStringLiteral("back 3,0-3,1 #d8ecd8"),
                                                   QStringLiteral("text 1,8-1,9 #c00000"), QStringLiteral("text 3,0-3,1 #c00000")}));
    // The font of "Editor:Pair highlighting_fnt" (bold) on the pair only.
    QCOMPARE(Styles(resultAt(run, 4)), (QList<int>{1, 1, 0}));
    QCOMPARE(Marks(resultAt(run, 7)), QStringList());
    QCOMPARE(Styles(resultAt(run, 7)), (QList<int>{0, 0}));
    QCOMPARE(Marks(resultAt(run, 10)), QStringList());
    QCOMPARE(Marks(resultAt(run, 13)), (QStringList{QStringLiteral("back 6,0-6,5 #d8ecd8"), QStringLiteral("back 8,0-8,6 #d8ecd8"),
                                                    QStringLiteral("text 6,0-6,5 #c00000"), QStringLiteral("text 8,0-8,6 #c00000")}));
    QCOMPARE(Marks(resultAt(run, 18)), (QStringList{QStringLiteral("back 1,9-1,10 #d8ecd8"), QStringLiteral("back 3,0-3,1 #d8ecd8"),
                                                    QStringLiteral("text 1,9-1,10 #c00000"), QStringLiteral("text 3,0-3,1 #c00000")}));
}

QTEST_GUILESS_MAIN(tst_PairHighlight)
#include "tst_pairhighlight.moc"
