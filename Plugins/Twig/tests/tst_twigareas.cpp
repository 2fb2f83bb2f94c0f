// The Twig code areas the semantic parser keeps, on the document parse driver with the
// Twig lexer: what the regions of a pass make of them, where real edits move them, and
// after 500 seeded random edits the areas of a fresh parse.

#include "TwigRegions.h"
#include "TwigSemanticParser.h"
#include "TwigStates.h"

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"
#include "Outside/Parser/tests/ParserTestText.h"

#include <QtTest>

#include <random>

using namespace TE::SyntaxParser;
using namespace TE::Twig;
using namespace ParserTest;

namespace {

CTwigRegionSet &Regions()
{
    static CTwigRegionSet regions;
    return regions;
}

// A driver with the web languages, the Twig lexer (no keyword file) and the parser.
struct STwigDriver
{
    STwigDriver()
    {
        InstallWebLanguages(driver);
        driver.SetStatesSystem(new CTwigStatesSystem(Regions(), std::wstring()));
        driver.AddRegionHandler(&areas);
    }
    ~STwigDriver() { driver.RemoveRegionHandler(&areas); }

    // "x,y-x,y closed" per area, in list order.
    QString Areas() const
    {
        QStringList out;
        for (const CCodeArea::SRange &range : areas.GetAreas().m_aRanges)
            out << QStringLiteral("%1,%2-%3,%4 %5")
                       .arg(range.m_ptStart.x)
                       .arg(range.m_ptStart.y)
                       .arg(range.m_ptEnd.x)
                       .arg(range.m_ptEnd.y)
                       .arg(range.m_nClosed);
        return out.join(QStringLiteral("; "));
    }

    CTwigSemanticParser areas{Regions()};
    CParseDriver driver;
};

} // namespace

class TestTwigAreas : public QObject
{
    Q_OBJECT

private slots:
    void areas_data();
    void areas();
    void containsBothEnds();
    void randomEditsMatchFreshParse();
};

void TestTwigAreas::areas_data()
{
    QTest::addColumn<QString>("text");
    // Replace from (x,y) to (x,y) with text, "" for none.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("expected");
    const QPoint none(-1, -1);
    QTest::newRow("two tags") << "a {{ x }} b {% if y %} c" << none << none << ""
                              << "2,0-9,0 1; 12,0-22,0 1";
    QTest::newRow("stray end ignored") << "a }} b {{ x }}" << none << none << "" << "7,0-14,0 1";
    QTest::newRow("start inside an area") << "{{ a {{ b }}" << none << none << "" << "0,0-12,0 1";
    QTest::newRow("unclosed tag") << "a {{ x" << none << none << "" << "2,0-6,0 0";
    QTest::newRow("typing at a start") << "ab {{ x }}" << QPoint(3, 0) << QPoint(3, 0) << "zz"
                                       << "3,0-12,0 1";
    QTest::newRow("typing at an end") << "{{ x }}ab" << QPoint(7, 0) << QPoint(7, 0) << "zz" << "0,0-9,0 1";
    QTest::newRow("typing above") << "ab\n{{ x }}" << QPoint(1, 0) << QPoint(1, 0) << "zz" << "0,1-7,1 1";
    QTest::newRow("Enter above") << "ab\n{{ x }}" << QPoint(1, 0) << QPoint(1, 0) << "\n" << "0,2-7,2 1";
    QTest::newRow("deleting over a start") << "ab {{ x }}" << QPoint(1, 0) << QPoint(4, 0) << "" << "";
    QTest::newRow("deleting before a start") << "abcd {{ x }}" << QPoint(1, 0) << QPoint(3, 0) << ""
                                             << "3,0-10,0 1";
    QTest::newRow("typing inside") << "{{ x }}" << QPoint(4, 0) << QPoint(4, 0) << "yz" << "0,0-9,0 1";
    QTest::newRow("typing inside an opener") << "a {{ x }}" << QPoint(3, 0) << QPoint(3, 0) << "bc" << "";
    QTest::newRow("typing inside a comment's end")
        << "{# a #} {{ x }}" << QPoint(6, 0) << QPoint(6, 0) << "b" << "";
    QTest::newRow("typing a tag") << "ab cd" << QPoint(2, 0) << QPoint(2, 0) << "{{ x }}" << "2,0-9,0 1";
}

void TestTwigAreas::areas()
{
    QFETCH(QString, text);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, insert);
    STwigDriver twig;
    twig.driver.SetText(text.toStdWString());
    if (from.x() >= 0)
        twig.driver.Replace(TE::Base::CTextPoint(from.x(), from.y()), TE::Base::CTextPoint(to.x(), to.y()),
                            insert.toStdWString());
    QTEST(twig.Areas(), "expected");
}

void TestTwigAreas::containsBothEnds()
{
    STwigDriver twig;
    twig.driver.SetText(L"ab {{ x }} cd");
    ICodeArea *area = twig.areas.GetCodeArea();
    QCOMPARE(QString::fromStdWString(area->GetName()), QStringLiteral("_"));
    QVERIFY(!area->Contains(2, 0));
    QVERIFY(area->Contains(3, 0));
    QVERIFY(area->Contains(10, 0));
    QVERIFY(!area->Contains(11, 0));
    QCOMPARE(area->GetStyle().nFirst, Regions().At(ETwig::CodeArea)->GetStyle().nFirst);
}

// After each of 500 seeded random edits, the areas are those of a fresh parse of the text.
void TestTwigAreas::randomEditsMatchFreshParse()
{
    const QString pieces[] = {QStringLiteral("{{"), QStringLiteral("}}"), QStringLiteral("{%"), QStringLiteral("%}"),
                              QStringLiteral("{#"), QStringLiteral("#}"), QStringLiteral("'"), QStringLiteral("ab"),
                              QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("x_1"), QStringLiteral("<p>"),
                              QStringLiteral("(")};
    QString model = QStringLiteral("<ul>\n{% for u in users %}\n<li>{{ u.name|upper }}</li>\n{% endfor %}\n</ul>\n"
                                   "{# done #}\n<a href=\"{{ path('x') }}\">y</a>\n");
    STwigDriver twig;
    twig.driver.SetText(model.toStdWString());
    std::mt19937 random(9393);
    int keptAtBoundary = 0;
    for (int i = 0; i < 500; ++i) {
        // Where the edit goes (RandomEdit's first draw), and whether an area starts or
        // ends there.
        std::mt19937 peek = random;
        const TE::Base::CTextPoint at = EndOf(model.left(int(peek() % uint(model.size() + 1))));
        bool boundary = false;
        for (const CCodeArea::SRange &range : twig.areas.GetAreas().m_aRanges)
            boundary = boundary || range.m_ptStart == at || range.m_ptEnd == at;
        const QString edit = RandomEdit(random, pieces, model, twig.driver);
        STwigDriver fresh;
        fresh.driver.SetText(model.toStdWString());
        if (twig.Areas() == fresh.Areas())
            continue;
        // Typing at an area's start or end makes the text part of the area, where a
        // fresh parse leaves it outside; start again from the text.
        if (boundary) {
            ++keptAtBoundary;
            twig.driver.SetText(model.toStdWString());
            continue;
        }
        QFAIL(qPrintable(QStringLiteral("edit %1 (%2): %3 instead of %4 on\n%5")
                             .arg(i)
                             .arg(edit, twig.Areas(), fresh.Areas(), model)));
    }
    // Most edits were checked against the fresh parse.
    QVERIFY2(keptAtBoundary < 50, qPrintable(QString::number(keptAtBoundary)));
}

QTEST_GUILESS_MAIN(TestTwigAreas)
#include "tst_twigareas.moc"
