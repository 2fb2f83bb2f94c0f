// Wildcard filters of the project tree and the parent-folder cut.

#include "Portfolio/ProjectFilters.h"

#include <QtTest>

using namespace TE::Portfolio;

// Each data-driven test pairs a _data slot, which fills the table, with a slot that runs once per
// row. Strings are kept as QString in the table and turned into wide strings just before the call
// under test.
class TestProjectFilters : public QObject
{
    Q_OBJECT
private slots:
    void match_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("star middle") << "a*c" << "abc" << true;
        QTest::newRow("star empty") << "a*c" << "ac" << true;
        QTest::newRow("star no tail") << "a*c" << "abcd" << false;
        QTest::newRow("question") << "a?c" << "abc" << true;
        QTest::newRow("question needs one") << "a?c" << "ac" << false;
        QTest::newRow("ext") << "*.php" << "x.php" << true;
        QTest::newRow("ext only") << "*.php" << ".php" << true;
        // The first star takes "aX" and the second "YabZ". At the very first "a" the following "X"
        // fails against "b", so the matcher must go back and let the star grow.
        QTest::newRow("backtrack") << "*ab*cd" << "aXabYabZcd" << true;
        QTest::newRow("case") << "A.php" << "a.php" << false;
        QTest::newRow("empty pattern") << "" << "anything" << true;
        QTest::newRow("trailing stars") << "ab**" << "ab" << true;
        // This character takes two UTF-16 units, so both question marks are needed, even where
        // toStdWString gives it a single 32-bit wchar_t. The literal is split because "b" would
        // otherwise be read as another hex digit of the escape.
        QTest::newRow("emoji is two units") << "a??b" << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << true;
    }
    void match()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(WildcardMatch(pattern.toStdWString(), text.toStdWString()), matches);
    }

    void cutToParent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("cut");
        QTest::newRow("mixed") << "c:\\dir/sub\\file.txt" << true << "c:\\dir/sub/" << true;
        QTest::newRow("linux, separator appended") << "/home/u/site/a.php" << true << "/home/u/site/" << true;
        // The only separator is the first character, so the cut is refused and the path stays as
        // it was.
        QTest::newRow("top folder") << "/a" << true << "/a" << false;
        QTest::newRow("plain") << "/a/b/c" << false << "/a/b" << true;
        QTest::newRow("no separator") << "file.txt" << true << "file.txt" << false;
        QTest::newRow("first only") << "\\file.txt" << true << "\\file.txt" << false;
    }
    void cutToParent()
    {
        QFETCH(QString, path);
        QFETCH(bool, append);
        QFETCH(QString, result);
        QFETCH(bool, cut);
        // The path is cut in place, so both the return value and p are checked.
        std::wstring p = path.toStdWString();
        QCOMPARE(CutToParentFolder(p, append), cut);
        QCOMPARE(QString::fromStdWString(p), result);
    }

    void filterWithEmptyPatternRefusesNothing()
    {
        CFilter filter;
        QVERIFY(filter.Accept(L"/x"));
        QVERIFY(filter.Accept(std::wstring()));
        CFilter named(L"/p/a.tepprj");
        QVERIFY(!named.Accept(L"/p/a.tepprj"));
        QVERIFY(named.Accept(L"/p/b.tepprj"));
        QVERIFY(named.IsPattern(L"/p/a.tepprj"));
        CProjectFilterContainer empty;
        QVERIFY(empty.Accept(L"/anything"));
    }
};

QTEST_APPLESS_MAIN(TestProjectFilters)
#include "tst_projectfilters.moc"
