// The PHP statement checker on a real code base (the Debian package the parser's tests
// fetch), with php -l as the oracle: no error on any file that php accepts, and the
// missing ";" of at least 95 % of a seeded sample of mutants (one statement-ending ";"
// deleted each, kept when php rejects the mutant) found on that statement or the next.

#include "Linter/PhpSyntaxParser.h"
#include "Linter/tests/PhpOracle.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/WebLanguages.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using TE::Linter::CAErrors;
using TE::Linter::CPhpSyntaxParser;
using TE::Linter::SCAError;

namespace {

// One driver and one checker for each file, so nothing carries over from one file to the next.
CAErrors CheckFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TE::SyntaxParser::CParseDriver driver;
    TE::SyntaxParser::InstallWebLanguages(driver);
    CPhpSyntaxParser checker(&TE::SyntaxParser::CStatesRegistry::Get(), nullptr);
    driver.AddRegionHandler(&checker);
    const QByteArray bytes = file.readAll();
    // The size is passed along, so a NUL byte in a source file does not end the text early.
    driver.SetText(QString::fromUtf8(bytes.constData(), bytes.size()).toStdWString());
    driver.RemoveRegionHandler(&checker);
    return checker.GetErrors();
}

QString Corpus()
{
    return qEnvironmentVariable("TESSEL_PHP_CORPUS");
}

} // namespace

class tst_phpcheckercorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A folder without the ".complete" marker counts as not fetched, so half a download is not
        // tested as if it were the corpus. This fails instead of skipping, and QtTest then runs
        // none of the tests.
        if (Corpus().isEmpty() || !QFile::exists(Corpus() + QStringLiteral("/.complete")))
            QFAIL("TESSEL_PHP_CORPUS names no fetched corpus (scripts/fetch-php-corpus.sh)");
        QDirIterator it(Corpus(), {QStringLiteral("*.php")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            m_files << it.next();
        // Directory order differs between machines. Sorted, the list handed to the mutant script
        // later is the same from run to run.
        m_files.sort();
        QVERIFY(m_files.size() > 100);
        // php judges the files in one call, and its answer is looked up by path, so the paths must
        // be spelt as they were passed in.
        const QSet<QString> rejected = PhpOracle::Rejected(m_files);
        for (const QString &path : m_files) {
            if (!rejected.contains(path))
                m_clean << path;
        }
        // If php rejected nearly everything, the tests below would pass on an almost empty list;
        // this stops that.
        QVERIFY(m_clean.size() > 100);
    }

    // One error is enough to put a file on the list, so a file that goes wrong from some point on
    // does not crowd out the others. Warnings are allowed. The message shows the first 20 files.
    void noErrorOnLintCleanFiles()
    {
        QStringList wrong;
        for (const QString &path : m_clean) {
            for (const SCAError &error : CheckFile(path)) {
                if (error.nType == 1) {
                    wrong << QStringLiteral("%1:%2:%3 %4")
                                 .arg(path)
                                 .arg(error.nStartLine + 1)
                                 .arg(error.nStartCol + 1)
                                 .arg(error.nCode);
                    break;
                }
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(QLatin1Char('\n'))));
        qInfo("%lld lint-clean files, no error", qint64(m_clean.size()));
    }

    void missingSemicolonsFound()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        QFile listFile(list);
        QVERIFY(listFile.open(QIODevice::WriteOnly));
        // The script gets its input as a file with one path to a line, as thousands of paths might
        // not fit on a command line.
        listFile.write(m_clean.join(QLatin1Char('\n')).toUtf8() + '\n');
        listFile.close();
        const QString out = dir.filePath(QStringLiteral("mutants"));
        QProcess php;
        php.setProcessChannelMode(QProcess::MergedChannels);
        php.start(QStringLiteral("php"),
                  {qEnvironmentVariable("TESSEL_SOURCE_DIR") + QStringLiteral("/Linter/tests/semicolon-mutants.php"),
                   list, out, QStringLiteral("300"), QStringLiteral("38")});
        QVERIFY(php.waitForFinished(300000));
        QVERIFY2(php.exitCode() == 0, php.readAll().constData());

        QFile manifest(out + QStringLiteral("/manifest.txt"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        // The range is inclusive and counts lines from 1, as the comparison with nStartLine + 1
        // below requires.
        struct SMutant
        {
            QString path;
            int first, last;
        };
        QList<SMutant> mutants;
        QStringList paths;
        // A line holds the mutant's file name, the first and the last accepted line, separated by
        // tabs. Splitting leaves an empty piece after the final line end, and the cell count skips
        // it.
        for (const QByteArray &line : manifest.readAll().split('\n')) {
            const QList<QByteArray> cells = line.split('\t');
            if (cells.size() < 3)
                continue;
            mutants.append({out + QLatin1Char('/') + QString::fromUtf8(cells[0]), cells[1].toInt(), cells[2].toInt()});
            paths << mutants.back().path;
        }
        QVERIFY(mutants.size() >= 250);
        const QSet<QString> rejected = PhpOracle::Rejected(paths);
        int kept = 0;
        int caught = 0;
        QStringList missed;
        for (const SMutant &mutant : mutants) {
            // Deleting a ";" can leave valid PHP, as in "$a = 1; ?>", where the closing tag ends
            // the statement anyway. Such a mutant has no error to find and does not count.
            if (!rejected.contains(mutant.path))
                continue;
            ++kept;
            bool found = false;
            for (const SCAError &error : CheckFile(mutant.path)) {
                const int line = error.nStartLine + 1;
                found = found || (error.nType == 1 && line >= mutant.first && line <= mutant.last);
            }
            if (found)
                ++caught;
            else
                missed << QStringLiteral("%1 (lines %2-%3)").arg(mutant.path).arg(mutant.first).arg(mutant.last);
        }
        // Makes the percentage meaningful and keeps the division below from being one by zero.
        QVERIFY(kept >= 200);
        qInfo("%d of %d mutants caught (%.1f %%)", caught, kept, 100.0 * caught / kept);
        // Compared in whole numbers to avoid rounding: of 250 kept mutants 238 must be caught,
        // since 23800 reaches 23750 and 237 would give 23700.
        QVERIFY2(caught * 100 >= kept * 95, qPrintable(missed.mid(0, 20).join(QLatin1Char('\n'))));
    }

private:
    QStringList m_files;
    // The files php accepts, in sorted order. Filled once in initTestCase; both tests read it and
    // neither changes it.
    QStringList m_clean;
};

QTEST_GUILESS_MAIN(tst_phpcheckercorpus)
#include "tst_phpcheckercorpus.moc"
