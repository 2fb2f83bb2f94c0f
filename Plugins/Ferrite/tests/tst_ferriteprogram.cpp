// The Ferrite plug-in in the real program: a Go file opens coloured, typing re-colours it
// after the pause, a keyword colour changed on the colour page repaints the open view,
// and "New" makes an empty Go document.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QtTest>

namespace {

// Column first, then line, both from zero: At(5, 2) is the "m" of "main" in the third line of
// main.go.
QJsonArray At(int x, int y)
{
    return QJsonArray{x, y};
}

QJsonObject Colours(const QString &doc, const QJsonArray &points)
{
    return step(QStringLiteral("colours"), {{QStringLiteral("doc"), doc}, {QStringLiteral("points"), points}});
}

// The index is the position of a "colours" step in the list of steps, from 0. JSON numbers are
// doubles, which hold these colour values exactly. A result without "colors" gives an empty list
// and so fails the comparison.
QList<double> ColoursAt(const SRun &run, int index)
{
    QList<double> out;
    for (const QJsonValue &value : resultAt(run, index).value(QStringLiteral("colors")).toArray())
        out << value.toDouble();
    return out;
}

} // namespace

class tst_FerriteProgram : public QObject
{
    Q_OBJECT

private slots:
    void goFileColouredTypedAndRecoloured();
};

// All steps are built first, the program runs once through them, and the results are then read by
// step number. Inserting or removing a step shifts the numbers in the checks below and in the
// comments between the steps.
void tst_FerriteProgram::goFileColouredTypedAndRecoloured()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libFerrite.so")));
    // writeFile's "work/main.go" is opened from the parent of the application directory, so the
    // path is built from there.
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/main.go"), "package main\n\nfunc main() { // hello\n\treturn\n}\n");

    // The answers for the dialog travel inside the menu step that opens it: the page, group, item
    // and colour to pick, and the button to close it with. What came of them is read back from the
    // same step's "modal" result.
    QJsonObject colour = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    colour[QStringLiteral("modal")] = QJsonObject{{QStringLiteral("button"), QStringLiteral("accept")},
                                                  {QStringLiteral("page"), QStringLiteral("Colors")},
                                                  {QStringLiteral("group"), QStringLiteral("Ferrite")},
                                                  {QStringLiteral("item"), QStringLiteral("Ferrite Keyword")},
                                                  {QStringLiteral("foreColor"), QStringLiteral("Aquamarine (0x008080)")}};
    QJsonObject newGo = step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("File")},
                                                      {QStringLiteral("sub"), QStringLiteral("&New")},
                                                      {QStringLiteral("text"), QStringLiteral("Ferrite")}});
    // The documents go by the short names "a" and "n" in the later steps. The waits matter:
    // re-colouring follows a pause in typing, so asking for the colours at once could still show
    // the old ones.
    QJsonArray steps;
    steps << open(root + QStringLiteral("/work/main.go"), QStringLiteral("a"))
          // 1: "func", the comment, "return", "main"
          << Colours(QStringLiteral("a"), QJsonArray{At(0, 2), At(15, 2), At(1, 3), At(5, 2)})
          // 2, 3: "// " typed before "return"
          << setCaret(QStringLiteral("a"), 3, 1)
          << step(QStringLiteral("type"), {{QStringLiteral("doc"), QStringLiteral("a")},
                                           {QStringLiteral("keys"), typingKeys(QStringLiteral("// "))}})
          << waitMs(800)
          // 5: "return" is in a comment now; "func" is still a keyword
          << Colours(QStringLiteral("a"), QJsonArray{At(4, 3), At(0, 2)})
          // 6, 7: the keyword colour changed and applied; the view repainted
          << colour << waitMs(500)
          << Colours(QStringLiteral("a"), QJsonArray{At(0, 2), At(15, 2)})
          // 9 - 11: New > Ferrite
          << newGo << step(QStringLiteral("active"), {{QStringLiteral("as"), QStringLiteral("n")}})
          << Colours(QStringLiteral("n"), QJsonArray{});
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    // One result per step; with fewer, the numbered lookups below would read the wrong step or
    // none.
    QCOMPARE(run.results.size(), steps.size());

    QCOMPARE(resultAt(run, 1).value(QStringLiteral("factory")).toString(), QStringLiteral("Ferrite"));
    // In the order of the points: "func", the comment, "return" and "main". The two keywords share
    // 0x0000FF, and "main" has a colour of its own because "(" follows it.
    QCOMPARE(ColoursAt(run, 1), (QList<double>{0x0000FF, 0x808080, 0x0000FF, 0x800000}));
    // Typing "// " at column 1 moved "return" to column 4, where it now has the comment's
    // 0x808080, while "func" on the line above is unchanged.
    QCOMPARE(ColoursAt(run, 5), (QList<double>{0x808080, 0x0000FF}));
    // These two checks tell a dialog that never found the item or the colour from a view that
    // failed to repaint.
    const QJsonObject modal = resultAt(run, 6).value(QStringLiteral("modal")).toObject();
    QVERIFY(modal.value(QStringLiteral("itemSelected")).toBool());
    QVERIFY(modal.value(QStringLiteral("foreColorPicked")).toBool());
    // Only the keyword colour moves, from 0x0000FF to 0x008080; the comment beside it keeps
    // 0x808080.
    QCOMPARE(ColoursAt(run, 8), (QList<double>{0x008080, 0x808080}));

    QVERIFY(resultAt(run, 9).value(QStringLiteral("found")).toBool());
    QVERIFY(resultAt(run, 9).value(QStringLiteral("items")).toVariant().toStringList().contains(QStringLiteral("Ferrite")));
    QCOMPARE(resultAt(run, 10).value(QStringLiteral("text")).toString(), QString());
    QVERIFY2(resultAt(run, 10).value(QStringLiteral("title")).toString().endsWith(QLatin1String(".go")),
             qPrintable(resultAt(run, 10).value(QStringLiteral("title")).toString()));
    // Step 11 asks for no points, as the document is empty; it is there for the "factory" name,
    // which shows that the new document belongs to Ferrite.
    QCOMPARE(resultAt(run, 11).value(QStringLiteral("factory")).toString(), QStringLiteral("Ferrite"));
    QCOMPARE(messageTexts(run), QStringList{});
}

// This process gets a QCoreApplication without windows of its own.
QTEST_GUILESS_MAIN(tst_FerriteProgram)
#include "tst_ferriteprogram.moc"
