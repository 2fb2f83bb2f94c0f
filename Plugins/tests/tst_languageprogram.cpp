// The language plug-ins in the real program: a Go or a Ruby file opens coloured, typing
// re-colours it after the pause, a keyword colour changed on the colour page repaints
// the open view, and "New" makes an empty document of the language.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QtTest>

namespace {

QJsonArray At(int x, int y)
{
    return QJsonArray{x, y};
}

QJsonObject Colours(const QString &doc, const QJsonArray &points)
{
    return step(QStringLiteral("colours"), {{QStringLiteral("doc"), doc}, {QStringLiteral("points"), points}});
}

// A result without "colors" gives an empty list, so the comparison fails with both lists shown.
QList<double> ColoursAt(const SRun &run, int index)
{
    QList<double> out;
    for (const QJsonValue &value : resultAt(run, index).value(QStringLiteral("colors")).toArray())
        out << value.toDouble();
    return out;
}

} // namespace

class tst_LanguageProgram : public QObject
{
    Q_OBJECT

private slots:
    void fileColouredTypedAndRecoloured_data();
    void fileColouredTypedAndRecoloured();
};

void tst_LanguageProgram::fileColouredTypedAndRecoloured_data()
{
    // The order and types of the columns have to match the values streamed into each row below.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    // The keyword, the comment, the keyword the typing puts in a comment, and a name.
    QTest::addColumn<QJsonArray>("points");
    QTest::addColumn<QList<double>>("colours");
    // Where the comment mark is typed (line, column), and the mark.
    QTest::addColumn<int>("typeLine");
    QTest::addColumn<int>("typeColumn");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("keywordItem");
    QTest::newRow("Ferrite") << "Ferrite" << "main.go" << QByteArray("package main\n\nfunc main() { // hello\n\treturn\n}\n")
                             << QJsonArray{At(0, 2), At(15, 2), At(1, 3), At(5, 2)}
                             << QList<double>{0x0000FF, 0x808080, 0x0000FF, 0x800000} << 3 << 1 << "// "
                             << "Ferrite Keyword";
    QTest::newRow("Ruby") << "Ruby" << "main.rb" << QByteArray("class Foo\n  def m # hello\n    return\n  end\nend\n")
                          << QJsonArray{At(2, 1), At(8, 1), At(4, 2), At(6, 1)}
                          << QList<double>{0x0000FF, 0x808080, 0x0000FF, 0x880000} << 2 << 4 << "# "
                          << "Ruby Keyword";
}

void tst_LanguageProgram::fileColouredTypedAndRecoloured()
{
    QFETCH(QString, plugin);
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QJsonArray, points);
    QFETCH(QList<double>, colours);
    QFETCH(int, typeLine);
    QFETCH(int, typeColumn);
    QFETCH(QString, mark);
    QFETCH(QString, keywordItem);
    // Keeps the dot: "main.go" gives ".go", which the title of the new document must end with.
    const QString extension = file.mid(file.lastIndexOf(QLatin1Char('.')));
    AppSandbox box;
    QVERIFY(box.isValid());
    // The plug-in has to be in the sandbox before runSteps starts the program.
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/lib") + plugin
                              + QStringLiteral(".so")));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/") + file, text);
    // The mark pushes "return" to the right: "// " typed at column 1 puts it at 4, "# " typed at
    // column 4 puts it at 6. points[0] lies on an earlier line and doesn't move.
    const QJsonArray typedAt{At(typeColumn + mark.size(), typeLine), points[0]};

    // Opens the preferences and says in the same step how to answer the dialog: which page, group
    // and item to choose, which colour to pick, and to accept.
    QJsonObject colour = menuCommand(QStringLiteral("Tools"), QStringLiteral("Preferences..."));
    colour[QStringLiteral("modal")] = QJsonObject{{QStringLiteral("button"), QStringLiteral("accept")},
                                                  {QStringLiteral("page"), QStringLiteral("Colors")},
                                                  {QStringLiteral("group"), plugin},
                                                  {QStringLiteral("item"), keywordItem},
                                                  {QStringLiteral("foreColor"), QStringLiteral("Aquamarine (0x008080)")}};
    QJsonObject newDocument = step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("File")},
                                                            {QStringLiteral("sub"), QStringLiteral("&New")},
                                                            {QStringLiteral("text"), plugin}});
    // The checks below find results by a step's place in this list, counted from 0 for the
    // opening. A step put in between shifts every later index.
    QJsonArray steps;
    steps << open(root + QStringLiteral("/work/") + file, QStringLiteral("a"))
          // 1: the keyword, the comment, "return", the name
          << Colours(QStringLiteral("a"), points)
          // 2, 3: the comment mark typed before "return"
          << setCaret(QStringLiteral("a"), typeLine, typeColumn)
          << step(QStringLiteral("type"), {{QStringLiteral("doc"), QStringLiteral("a")},
                                           {QStringLiteral("keys"), typingKeys(mark)}})
          << waitMs(800)
          // 5: "return" is in a comment now; the first keyword is still one
          << Colours(QStringLiteral("a"), typedAt)
          // 6, 7: the keyword colour changed and applied; the view repainted
          << colour << waitMs(500)
          << Colours(QStringLiteral("a"), QJsonArray{points[0], points[1]})
          // 9 - 11: New > the language
          << newDocument << step(QStringLiteral("active"), {{QStringLiteral("as"), QStringLiteral("n")}})
          << Colours(QStringLiteral("n"), QJsonArray{});
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    // Must hold before the results are read by index.
    QCOMPARE(run.results.size(), steps.size());

    QCOMPARE(resultAt(run, 1).value(QStringLiteral("factory")).toString(), plugin);
    // Exact comparison is fine here, as a double holds these whole numbers without rounding.
    QCOMPARE(ColoursAt(run, 1), colours);
    // "return" has taken the comment colour, while the keyword further up keeps its own.
    QCOMPARE(ColoursAt(run, 5), (QList<double>{0x808080, 0x0000FF}));
    const QJsonObject modal = resultAt(run, 6).value(QStringLiteral("modal")).toObject();
    // Tells a dialog where the item or the colour was not found from a view that did not repaint,
    // which the next check covers.
    QVERIFY(modal.value(QStringLiteral("itemSelected")).toBool());
    QVERIFY(modal.value(QStringLiteral("foreColorPicked")).toBool());
    // Only the keyword changes to the picked 0x008080; the comment beside it keeps its grey, so
    // the change did not spread to other items.
    QCOMPARE(ColoursAt(run, 8), (QList<double>{0x008080, 0x808080}));

    QVERIFY(resultAt(run, 9).value(QStringLiteral("found")).toBool());
    QVERIFY(resultAt(run, 9).value(QStringLiteral("items")).toVariant().toStringList().contains(plugin));
    QCOMPARE(resultAt(run, 10).value(QStringLiteral("text")).toString(), QString());
    QVERIFY2(resultAt(run, 10).value(QStringLiteral("title")).toString().endsWith(extension),
             qPrintable(resultAt(run, 10).value(QStringLiteral("title")).toString()));
    // Step 11 asks for no points; it is there for the "factory" field, which names the plug-in
    // that took the new document.
    QCOMPARE(resultAt(run, 11).value(QStringLiteral("factory")).toString(), plugin);
    // No message may have come up in the whole run.
    QCOMPARE(messageTexts(run), QStringList{});
}

QTEST_GUILESS_MAIN(tst_LanguageProgram)
#include "tst_languageprogram.moc"
