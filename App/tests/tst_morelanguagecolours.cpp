// In the real program on a display: CSS, Qt style sheets, SCSS, LESS, TypeScript and
// Python files open coloured by their languages; the editor holds each kind's colour.
// Property names, selector tags, pseudo-states and sub-controls are one kind each for
// all the style-sheet languages and paint with CSS's colours.

#include "App/tests/ProbeRun.h"
#include "Outside/Parser/LanguageColors.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// The text colour the buffer holds for a kind with its default colours.
double DefaultColour(const QString &fullName)
{
    // The result is a double because the probe's colours come back as JSON numbers, and a double
    // holds each 32-bit value exactly, so the two lists can be compared with plain equality.
    const TE::SDK::SPrefColor color
        = TE::SyntaxParser::CLanguageColors::DefaultStyleOf(fullName.toStdWString(), nullptr);
    // A kind whose first colour is transparent has no colour of its own to report; 0xFFFFFFFF
    // stands for it, and nFirst is not looked at.
    if (color.nFlags & TE::SDK::SPrefColor::FirstTransparent)
        return double(0xFFFFFFFFu);
    // Going through quint32 keeps the number between 0 and 4294967295, whatever the sign of the
    // stored value.
    return double(static_cast<quint32>(color.nFirst));
}

// One file to open, with the document factory that must take it and the places where its colour is
// sampled. The order of the points matters, since colours are matched to them by position.
struct SFile
{
    QString name;
    QByteArray text;
    QString factory;
    // [column, line] and the kind ("<language>:<name>") expected there.
    QList<QPair<QJsonArray, QString>> points;
};

// Columns and lines count from 0 and mostly fall inside a token rather than on its edge. In f.css,
// column 3 is the "o" of "hover" and column 31 the "x" of "1px", so a unit must paint as part of
// its number. In d.ts, column 22 is the "b" inside "${b}", which is expected in the string's
// colour, as is the "{" of the Python f-string at column 13. Changing a text means counting its
// columns again.
QList<SFile> Files()
{
    return {
        {"f.css",
         "a:hover, p::before { margin: 1px; }\n",
         "CSSGRDocFactory",
         {{{0, 0}, "CSS:Tag name"},
          {{3, 0}, "CSS:Pseudo-state"},
          {{12, 0}, "CSS:Sub-control"},
          {{23, 0}, "CSS:Property"},
          {{31, 0}, "CSS:Number"}}},
        {"a.qss",
         "/* c */\nQPushButton::drop-down:hover { qproperty-alignment: 1; color: \"x\"; }\n",
         "QSSGRDocFactory",
         {{{3, 0}, "QSS:Comment"},
          {{2, 1}, "CSS:Tag name"},
          {{14, 1}, "CSS:Sub-control"},
          {{24, 1}, "CSS:Pseudo-state"},
          {{33, 1}, "CSS:Property"},
          {{52, 1}, "QSS:Number"},
          {{63, 1}, "QSS:String"}}},
        {"b.scss",
         "$gap: 4px;\nnav a:hover { margin: $gap; } // c\n",
         "SCSSGRDocFactory",
         {{{1, 0}, "SCSS:Variable"},
          {{7, 0}, "SCSS:Number"},
          {{1, 1}, "CSS:Tag name"},
          {{7, 1}, "CSS:Pseudo-state"},
          {{16, 1}, "CSS:Property"},
          {{33, 1}, "SCSS:Comment"}}},
        {"c.less",
         "@gap: 4px;\np::before { b: @gap !important; } // c\n",
         "LESSGRDocFactory",
         {{{1, 0}, "LESS:Variable"},
          {{0, 1}, "CSS:Tag name"},
          {{4, 1}, "CSS:Sub-control"},
          {{16, 1}, "LESS:Variable"},
          {{23, 1}, "LESS:Keyword"},
          {{37, 1}, "LESS:Comment"}}},
        {"d.ts",
         "// c\nconst s: string = `a${b}` + 42;\n",
         "TSGRDocFactory",
         {{{2, 0}, "TS:Comment"},
          {{1, 1}, "TS:Keyword"},
          {{11, 1}, "TS:Keyword"},
          {{22, 1}, "TS:String"},
          {{29, 1}, "TS:Number"}}},
        {"e.py",
         "# c\n@cache\ndef f():\n    return f'{x}' + 1.5\n",
         "PythonGRDocFactory",
         {{{1, 0}, "Python:Comment"},
          {{2, 1}, "Python:Decorator"},
          {{1, 2}, "Python:Keyword"},
          {{13, 3}, "Python:String"},
          {{20, 3}, "Python:Number"}}},
    };
}

} // namespace

class tst_MoreLanguageColours : public QObject
{
    Q_OBJECT

private slots:
    void openedFilesAreColoured();
};

void tst_MoreLanguageColours::openedFilesAreColoured()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // The files are written under "work/" by a relative name and opened by a full one, so this
    // root, the parent of the application directory, has to be the folder writeFile starts from.
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    const QList<SFile> files = Files();
    QJsonArray steps;
    for (const SFile &file : files) {
        box.writeFile(QStringLiteral("work/") + file.name, file.text);
        steps << open(root + QStringLiteral("/work/") + file.name, file.name);
    }
    // Colouring runs in slices after the open: give it a moment.
    steps << waitMs(500);
    for (const SFile &file : files) {
        QJsonArray points;
        for (const auto &point : file.points)
            points << point.first;
        // The steps ask for the colours by the document's file name, so the names in Files() have
        // to differ from one another.
        steps << step(QStringLiteral("colours"),
                      {{QStringLiteral("doc"), file.name}, {QStringLiteral("points"), points}});
    }
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    // Confirms that the program really ran on the platform meant for display tests.
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());
    QCOMPARE(run.results.size(), steps.size());

    // Results stand in the order of the steps: six opens at 0 to 5, the wait at 6, so the colours
    // of the first file are at 7.
    const int first = files.size() + 1;
    for (int i = 0; i < files.size(); ++i) {
        const SFile &file = files.at(i);
        const QJsonObject result = run.results.at(first + i).toObject();
        QCOMPARE(result.value(QStringLiteral("factory")).toString(), file.factory);
        QList<double> colours;
        for (const QJsonValue &value : result.value(QStringLiteral("colors")).toArray())
            colours << value.toDouble();
        QList<double> expected;
        for (const auto &point : file.points)
            expected << DefaultColour(point.second);
        // Comparing whole lists also catches a missing or extra colour, not just a wrong one.
        QCOMPARE(colours, expected);
    }
    // The kinds read differ on screen.
    QVERIFY(DefaultColour(QStringLiteral("CSS:Tag name")) != DefaultColour(QStringLiteral("CSS:Property")));
    QVERIFY(DefaultColour(QStringLiteral("CSS:Pseudo-state")) != DefaultColour(QStringLiteral("CSS:Sub-control")));
    QVERIFY(DefaultColour(QStringLiteral("Python:String")) != DefaultColour(QStringLiteral("Python:Comment")));
}

QTEST_MAIN(tst_MoreLanguageColours)
#include "tst_morelanguagecolours.moc"
