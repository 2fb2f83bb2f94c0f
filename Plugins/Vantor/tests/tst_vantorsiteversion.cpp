// The major version a site's system module description declares: the INI and YAML
// forms, which file wins, the folder's forms, and what a failed detection leaves.

#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/Components/SiteVersion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using TE::Vantor::DetectSiteVersion;
using TE::Vantor::GetLastSiteVersion;

namespace {

// Both paths are relative to the site folder and have no leading slash, so the folder in front
// must end with a separator.
const char kIni[] = "modules/system/system.info";
const char kYaml[] = "core/modules/system/system.info.yml";

} // namespace

class tst_VantorSiteVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void detection_data();
    void detection();
    void folderForms();
    void failureKeepsTheLastVersion();

private:
    // Holds all the sites written here and is deleted with its contents when the test object goes.
    QTemporaryDir m_dir;
    int m_site = 0;
};

void tst_VantorSiteVersion::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Nothing detected yet.
    QCOMPARE(GetLastSiteVersion(), -1);
}

void tst_VantorSiteVersion::detection_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("yaml");
    QTest::addColumn<int>("expected");

    // A default-constructed QByteArray is null and stands for "write no file". QByteArray("") is
    // empty but not null and stands for a file of zero bytes, which is what sets "empty file"
    // apart from "no description".
    const QByteArray none;
    QTest::newRow("INI version") << QByteArray("name = System\nversion = \"7.59\"\ncore = 7.x\n")
                                 << none << 7;
    QTest::newRow("INI core alone") << QByteArray("name = System\ncore = 6.x\n") << none << 6;
    QTest::newRow("INI core quoted") << QByteArray("core = \"6.x\"\n") << none << 6;
    QTest::newRow("INI unquoted version passed over")
        << QByteArray("version = 7.59\ncore = 6.x\n") << none << 6;
    QTest::newRow("INI CRLF lines")
        << QByteArray("name = System\r\nversion = \"7.2\"\r\n") << none << 7;
    QTest::newRow("YAML core alone") << none << QByteArray("name: System\ncore: '8.x'\n") << 8;
    QTest::newRow("YAML core bare") << none << QByteArray("core: 8.x\n") << 8;
    // Gives 9 and not 8: the version line decides although a core line is there too.
    QTest::newRow("YAML version") << none
                                  << QByteArray("name: System\nversion: '9.5.11'\ncore: 8.x\n")
                                  << 9;
    QTest::newRow("only the first digit") << none << QByteArray("version: '10.1'\n") << 1;
    // A version line that does not start with a digit gives 0, which differs from the -1 for
    // finding no version at all.
    QTest::newRow("not a digit") << none << QByteArray("version: 'x.1'\n") << 0;
    // The key has to match as a whole. "core_x" and, in the next row, "core_version_requirement"
    // begin with "core" but do not count as it.
    QTest::newRow("core_x line only") << QByteArray("core_x = 7.x\n") << none << -1;
    QTest::newRow("YAML core_version_requirement only")
        << none << QByteArray("core_version_requirement: ^9\n") << -1;
    // An empty quoted version ends in -1 without falling back on the core line, unlike the
    // unquoted version above, which is passed over in favour of core.
    QTest::newRow("empty version") << QByteArray("version = \"\"\ncore = 7.x\n") << none << -1;
    QTest::newRow("empty core") << QByteArray("core = \n") << none << -1;
    QTest::newRow("no matching line") << QByteArray("name = System\n") << none << -1;
    QTest::newRow("empty file") << QByteArray("") << none << -1;
    QTest::newRow("no description") << none << none << -1;
    // Both present: the INI file alone is read.
    QTest::newRow("both files") << QByteArray("core = 7.x\n") << QByteArray("core: 8.x\n") << 7;
    // The INI file's presence decides, not its content: the YAML file would give 8 but is not
    // consulted.
    QTest::newRow("both files, INI without a version")
        << QByteArray("name = System\n") << QByteArray("core: 8.x\n") << -1;
}

void tst_VantorSiteVersion::detection()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, yaml);
    QFETCH(int, expected);

    // A new folder for each row, so that no description from an earlier row is found.
    const QString site = m_dir.path() + QStringLiteral("/site%1/").arg(++m_site);
    // Needed by the rows that write no file: the folder exists, so their -1 comes from the missing
    // description.
    QDir().mkpath(site);
    // Tests for null and not for empty, or the "empty file" row would write nothing.
    if (!ini.isNull())
        QVERIFY(writeAll(site + QLatin1String(kIni), ini));
    if (!yaml.isNull())
        QVERIFY(writeAll(site + QLatin1String(kYaml), yaml));
    QCOMPARE(DetectSiteVersion(site.toStdWString()), expected);
}

void tst_VantorSiteVersion::folderForms()
{
    const QString site = m_dir.path() + QStringLiteral("/forms");
    QVERIFY(writeAll(site + QLatin1Char('/') + QLatin1String(kYaml), "core: '8.x'\n"));
    // "a\b" without a trailing separator is "a/b/".
    QString backslashed = site;
    // The whole path is converted, the temporary folder's part included. On Unix a backslash is an
    // ordinary character in a file name, so the 8 below depends on it being turned back into a
    // slash.
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QCOMPARE(DetectSiteVersion((site + QLatin1Char('/')).toStdWString()), 8);
    QCOMPARE(DetectSiteVersion(backslashed.toStdWString()), 8);
    QCOMPARE(DetectSiteVersion(site.toStdWString()), 8);

    // A folder name beyond ASCII.
    const QString named = m_dir.path() + QStringLiteral("/sit\u00e9 \u4e2d");
    QVERIFY(writeAll(named + QLatin1Char('/') + QLatin1String(kIni), "core = 6.x\n"));
    QCOMPARE(DetectSiteVersion(named.toStdWString()), 6);
}

void tst_VantorSiteVersion::failureKeepsTheLastVersion()
{
    const QString good = m_dir.path() + QStringLiteral("/good/");
    QVERIFY(writeAll(good + QLatin1String(kIni), "version = \"6.38\"\n"));
    QCOMPARE(DetectSiteVersion(good.toStdWString()), 6);
    QCOMPARE(GetLastSiteVersion(), 6);

    // A folder that is no site, a description without a version, and a description
    // that cannot be read (a folder in its place): each fails and leaves 6.
    const QString empty = m_dir.path() + QStringLiteral("/empty/");
    QDir().mkpath(empty);
    QCOMPARE(DetectSiteVersion(empty.toStdWString()), -1);
    const QString bare = m_dir.path() + QStringLiteral("/bare/");
    QVERIFY(writeAll(bare + QLatin1String(kYaml), "name: System\n"));
    QCOMPARE(DetectSiteVersion(bare.toStdWString()), -1);
    const QString unreadable = m_dir.path() + QStringLiteral("/unreadable/");
    // Creates a folder named system.info, so the path exists but cannot be opened as a file.
    QVERIFY(QDir().mkpath(unreadable + QLatin1String(kIni)));
    QCOMPARE(DetectSiteVersion(unreadable.toStdWString()), -1);
    // One check covers all three failures: nothing since has stored another version, so a -1 kept
    // by one of them would show here.
    QCOMPARE(GetLastSiteVersion(), 6);

    // A later success replaces the kept 6, here through the YAML form.
    const QString next = m_dir.path() + QStringLiteral("/next/");
    QVERIFY(writeAll(next + QLatin1String(kYaml), "version: '9.1.0'\n"));
    QCOMPARE(DetectSiteVersion(next.toStdWString()), 9);
    QCOMPARE(GetLastSiteVersion(), 9);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_VantorSiteVersion)
#include "tst_vantorsiteversion.moc"
