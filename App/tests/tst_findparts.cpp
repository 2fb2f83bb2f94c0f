// Tables for two rules of the find user interface: where incremental search lands and
// what its counter says, and where the find dialog goes to leave a selection free.
#include "Components/FindReplComponent/UI/FRDlgHandlers.h"
#include "Components/FindReplComponent/UI/IncrementalSearch.h"

#include <QRect>
#include <QSize>
#include <QtTest>

// Runs IncrementalFind and MoveAway over tables of cases. Qt Test pairs a slot with the _data slot
// of the same name and calls it once per row, so a new case needs just a row with its values in
// column order. Texts, positions and rectangles go in as plain values and the results are compared
// directly, without opening a document or a dialog.
class tst_FindParts : public QObject
{
    Q_OBJECT

private slots:
    void incrementalFind_data();
    void incrementalFind();
    void moveAway_data();
    void moveAway();
};

void tst_FindParts::incrementalFind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("start"); // -1: not found
    QTest::addColumn<QString>("counter");
    // Hits at 0 and 2 count; the one at 1 overlaps the first and does not.
    QTest::newRow("no overlaps") << "aaaa" << "aa" << 0 << true << false << 0 << "1/2";
    QTest::newRow("next after the position") << "ab ab ab" << "ab" << 2 << true << false << 3 << "2/3";
    // Position 8 is the end of the text, so the search goes round to 0 and the counter restarts at
    // 1.
    QTest::newRow("after the last wraps to the first") << "ab ab ab" << "ab" << 8 << true << false << 0 << "1/3";
    // The counts are taken on each side of the position: one it cuts counts on neither.
    QTest::newRow("an occurrence cut by the position") << "ab ab ab" << "ab" << 1 << true << false << 3 << "1/2";
    // The hit that starts at 6 lies after the position, so going backward yields 3, the second of
    // three.
    QTest::newRow("backward takes the last before") << "ab ab ab" << "ab" << 6 << false << false << 3 << "2/3";
    QTest::newRow("before the first wraps to the last") << "ab ab ab" << "ab" << 0 << false << false << 6 << "3/3";
    QTest::newRow("case folded") << "x ABC" << "abc" << 0 << true << false << 2 << "1/1";
    QTest::newRow("match case") << "x ABC" << "abc" << 0 << true << true << -1 << "0/0";
    QTest::newRow("absent") << "abc" << "z" << 1 << true << false << -1 << "0/0";
    QTest::newRow("empty text finds nothing") << "" << "a" << 0 << true << false << -1 << "0/0";
    QTest::newRow("empty search finds nothing") << "abc" << "" << 0 << true << false << -1 << "0/0";
    // Offsets count UTF-16 units: an emoji before the hit counts two.
    QTest::newRow("after a supplementary character") << QString::fromUtf8("\xF0\x9F\x98\x80 hit") << "HIT" << 0
                                                     << true << false << 3 << "1/1";
    QTest::newRow("multi-line text") << "one\ntwo\none" << "e\nt" << 0 << true << false << 2 << "1/1";
    QTest::newRow("position past the end is the end") << "ab" << "ab" << 99 << true << false << 0 << "1/1";
}

void tst_FindParts::incrementalFind()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, pos);
    QFETCH(bool, forward);
    QFETCH(bool, matchCase);
    QFETCH(int, start);
    QFETCH(QString, counter);
    const TE::Find::SIncrementalHit hit = TE::Find::IncrementalFind(text, what, pos, forward, matchCase);
    // A start of -1 marks a row without a hit; the start is then not compared, but the counter
    // still is.
    QCOMPARE(hit.found, start >= 0);
    if (hit.found)
        QCOMPARE(hit.start, start);
    QCOMPARE(hit.counter, counter);
}

void tst_FindParts::moveAway_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("apart: stays") << QRect(0, 0, 50, 10) << QRect(500, 500, 200, 100) << QPoint(500, 500);
    // QRect::right() is x + width - 1, here 199, and the frame goes 10 past it, to 209. Its y
    // stays.
    QTest::newRow("room on the right") << QRect(100, 100, 100, 20) << QRect(150, 90, 200, 100) << QPoint(209, 90);
    // On the right it would end at 859 + 200, past 1000, so it goes to 750 - 10 - 200 = 540.
    QTest::newRow("else on the left") << QRect(750, 100, 100, 20) << QRect(700, 90, 200, 100) << QPoint(540, 90);
    QTest::newRow("else above") << QRect(150, 300, 800, 20) << QRect(300, 290, 300, 100) << QPoint(300, 190);
    // Above would be 50 - 10 - 100 = -60, out of the area; the selection's bottom is 69, so below
    // gives 79.
    QTest::newRow("else below") << QRect(150, 50, 800, 20) << QRect(300, 40, 300, 100) << QPoint(300, 79);
    QTest::newRow("no room anywhere: stays") << QRect(0, 0, 1000, 800) << QRect(10, 10, 300, 100) << QPoint(10, 10);
}

void tst_FindParts::moveAway()
{
    QFETCH(QRect, selection);
    QFETCH(QRect, frame);
    QFETCH(QPoint, moved);
    // The table's numbers depend on this area of 1000 by 800.
    const QRect result = CFRDlgSelectionChangeHandler::MoveAway(selection, frame, QSize(1000, 800));
    QCOMPARE(result.topLeft(), moved);
    QCOMPARE(result.size(), frame.size());
}

QTEST_MAIN(tst_FindParts)
#include "tst_findparts.moc"
