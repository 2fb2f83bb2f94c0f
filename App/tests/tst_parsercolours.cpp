// In the real program: opened PHP, JS and CSS files are coloured by the parser, and
// typing re-colours the text once the pause after the keys is over.

#include "App/tests/ProbeRun.h"
#include "Outside/Parser/LanguageColors.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// The text colour the buffer holds for a kind with its default colours (no colour for
// a transparent one).
double DefaultColour(const wchar_t *fullName)
{
    const TE::SDK::SPrefColor color
        = TE::SyntaxParser::CLanguageColors::DefaultStyleOf(fullName, nullptr);
    if (color.nFlags & TE::SDK::SPrefColor::FirstTransparent)
        return double(0xFFFFFFFFu);
    return double(static_cast<quint32>(color.nFirst));
}

QJsonArray At(int x, int y)
{
    return QJsonArray{x, y};
}

} // namespace

class tst_ParserColours : public QObject
{
    Q_OBJECT

private slots:
    void openedFilesAreColouredAndTypingRecolours();
};

void tst_ParserColours::openedFilesAreColouredAndTypingRecolours()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/a.php"), "<?php\n// note\nreturn 'str' . 42;\n$b = 1;\n");
    box.writeFile(QStringLiteral("work/b.js"), "var s = \"t\"; /* c */ 7;\n");
    box.writeFile(QStringLiteral("work/c.css"), "/* x */ p { margin: 12px; }\n");
    const QJsonObject onA{{QStringLiteral("doc"), QStringLiteral("a")}};

    QJsonArray steps;
    steps << open(root + QStringLiteral("/work/a.php"), QStringLiteral("a"))
          << open(root + QStringLiteral("/work/b.js"), QStringLiteral("b"))
          << open(root + QStringLiteral("/work/c.css"), QStringLiteral("c"))
          // keyword, string, comment, number, plain code
          << step(QStringLiteral("colours"),
                  {{QStringLiteral("doc"), QStringLiteral("a")},
                   {QStringLiteral("points"),
                    QJsonArray{At(0, 2), At(8, 2), At(3, 1), At(16, 2), At(1, 3)}}})
          << step(
                 QStringLiteral("colours"),
                 {{QStringLiteral("doc"), QStringLiteral("b")},
                  {QStringLiteral("points"), QJsonArray{At(0, 0), At(9, 0), At(16, 0), At(21, 0)}}})
          << step(QStringLiteral("colours"),
                  {{QStringLiteral("doc"), QStringLiteral("c")},
                   {QStringLiteral("points"), QJsonArray{At(3, 0), At(20, 0)}}})
          // "/*" before "$b": the rest of the file becomes a comment after the pause.
          << step(QStringLiteral("insert"),
                  {{QStringLiteral("doc"), QStringLiteral("a")},
                   {QStringLiteral("line"), 3},
                   {QStringLiteral("column"), 0},
                   {QStringLiteral("text"), QStringLiteral("/*")}})
          << waitMs(800)
          << step(QStringLiteral("colours"),
                  {{QStringLiteral("doc"), QStringLiteral("a")},
                   {QStringLiteral("points"), QJsonArray{At(3, 3), At(0, 2)}}});
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());

    const QJsonArray &results = run.results;
    QCOMPARE(results.size(), steps.size());
    auto colours = [&](int index) {
        QList<double> out;
        for (const QJsonValue &value :
             results.at(index).toObject().value(QStringLiteral("colors")).toArray())
            out << value.toDouble();
        return out;
    };
    QCOMPARE(results.at(3).toObject().value(QStringLiteral("factory")).toString(),
             QStringLiteral("PHPGRDocFactory"));
    QCOMPARE(colours(3),
             (QList<double>{DefaultColour(L"PHP:Keyword"),
                            DefaultColour(L"PHP:String"),
                            DefaultColour(L"PHP:Comment"),
                            DefaultColour(L"PHP:Number"),
                            DefaultColour(L"PHP:Variable")}));
    QCOMPARE(results.at(4).toObject().value(QStringLiteral("factory")).toString(),
             QStringLiteral("JSGRDocFactory"));
    QCOMPARE(colours(4),
             (QList<double>{DefaultColour(L"JS:Keyword"),
                            DefaultColour(L"JS:String"),
                            DefaultColour(L"JS:Comment"),
                            DefaultColour(L"JS:Number")}));
    QCOMPARE(results.at(5).toObject().value(QStringLiteral("factory")).toString(),
             QStringLiteral("CSSGRDocFactory"));
    QCOMPARE(colours(5),
             (QList<double>{DefaultColour(L"CSS:Comment"), DefaultColour(L"CSS:Number")}));
    // The categories differ on screen.
    QVERIFY(DefaultColour(L"PHP:Keyword") != DefaultColour(L"PHP:Comment"));
    QVERIFY(DefaultColour(L"PHP:String") != DefaultColour(L"PHP:Comment"));

    QCOMPARE(colours(8),
             (QList<double>{DefaultColour(L"PHP:Comment"), DefaultColour(L"PHP:Keyword")}));
}

QTEST_MAIN(tst_ParserColours)
#include "tst_parsercolours.moc"
