// Reading servers' folder listings: the forms servers send, names that must not become
// local names, and remote paths joined without doubled separators.

#include "Outside/Dirview/RemoteListing.h"

#include <QtTest>

using namespace TE::Dirview;

// Checks the parsing of raw listing bytes into entries and the joining of remote paths, with no
// server involved. Each row of listing_data gives one listing, the entries it must yield and the
// names that must be reported as skipped; listing() runs ParseListing on it and compares both
// lists in full.
class TestRemoteListing : public QObject
{
    Q_OBJECT

private slots:
    // In the expected entries a trailing slash marks a folder. "skipped" holds the names refused
    // with a line, which is different from entries dropped silently.
    void listing_data()
    {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<bool>("skipDots");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("skipped");

        // Recent entries carry a time and older ones a year in the same column; neither may end up
        // in the name, nor may the CR of the line ending.
        QTest::newRow("proftpd form, recent and old dates")
            << QByteArray("drwxr-xr-x   2 www      www          4096 Dec 18 11:00 sub\r\n"
                          "-rw-r--r--   1 1000     1000            5 Jan 01  2020 a.php\r\n")
            << false << QStringList{QStringLiteral("sub/"), QStringLiteral("a.php")} << QStringList();
        QTest::newRow("names keep their spaces and UTF-8")
            << QByteArray("-rw-r--r--    1 u g 0 Dec  1 09:05 two  spaces \xc3\xa9.php\n")
            << false << QStringList{QStringLiteral("two  spaces \u00e9.php")} << QStringList();
        // With skipDots set, "." and ".." vanish without a report, but .htaccess stays: the whole
        // name has to match, not just the first dot.
        QTest::newRow("sftp lists . and .. folders: dropped without a line")
            << QByteArray("drwxr-xr-x    3 u g 4096 Dec 18 11:00 .\n"
                          "drwxr-xr-x    3 u g 4096 Dec 18 11:00 ..\n"
                          "-rw-------    1 u g 1 Dec 18 11:00 .htaccess\n")
            << true << QStringList{QStringLiteral(".htaccess")} << QStringList();
        // Here skipDots is off, so "." and ".." are reported like the rest. A backslash counts as
        // a separator too.
        QTest::newRow("hostile names are skipped, one line each")
            << QByteArray("-rw-r--r-- 1 o g 5 Jan 01 12:00 ..\r\n"
                          "-rw-r--r-- 1 o g 5 Jan 01 12:00 ../evil\r\n"
                          "-rw-r--r-- 1 o g 5 Jan 01 12:00 a/b\r\n"
                          "-rw-r--r-- 1 o g 5 Jan 01 12:00 ..\\evil\r\n"
                          "drwxr-xr-x 1 o g 5 Jan 01 12:00 .\r\n"
                          "-rw-r--r-- 1 o g 5 Jan 01 12:00 ok\r\n")
            << false << QStringList{QStringLiteral("ok")}
            << QStringList{QStringLiteral(".."), QStringLiteral("../evil"), QStringLiteral("a/b"),
                           QStringLiteral("..\\evil"), QStringLiteral(".")};
        QTest::newRow("a link names itself, not its target")
            << QByteArray("lrwxrwxrwx 1 o g 7 Jan 01 12:00 current -> /etc\n")
            << false << QStringList{QStringLiteral("current")} << QStringList();
        QTest::newRow("DOS form")
            << QByteArray("12-18-26  11:00AM       <DIR>          Sub Dir\r\n"
                          "12-18-26  01:02PM                  123 file.txt\r\n")
            << false << QStringList{QStringLiteral("Sub Dir/"), QStringLiteral("file.txt")} << QStringList();
        // These lines give neither an entry nor a skipped name, since no name could be read from
        // them.
        QTest::newRow("damaged lines are not entries")
            << QByteArray("total 12\n\n-rw-r--r-- garbage\n\x01\x02\n")
            << false << QStringList() << QStringList();
    }

    void listing()
    {
        QFETCH(QByteArray, listing);
        QFETCH(bool, skipDots);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, skipped);
        QStringList lines;
        QStringList got;
        // The slash added for folders lets one comparison cover name, kind and order.
        for (const SRemoteEntry &e : ParseListing(listing, skipDots, &lines))
            got << e.name + (e.folder ? QStringLiteral("/") : QString());
        QCOMPARE(got, entries);
        QCOMPARE(lines, skipped);
    }

    void joinCollapsesSeparators()
    {
        QCOMPARE(JoinRemote(QStringLiteral("/www/"), QStringLiteral("a")), QStringLiteral("/www/a"));
        // Runs are collapsed inside the folder as well as at the joint: "/srv//www//" and "a" give
        // "/srv/www/a".
        QCOMPARE(JoinRemote(QStringLiteral("/srv//www//"), QStringLiteral("a")), QStringLiteral("/srv/www/a"));
        QCOMPARE(CollapseSlashes(QStringLiteral("/www//sub/a.php")), QStringLiteral("/www/sub/a.php"));
    }
};

QTEST_GUILESS_MAIN(TestRemoteListing)
#include "tst_remotelisting.moc"
