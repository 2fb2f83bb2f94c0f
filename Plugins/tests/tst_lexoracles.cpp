// The Ferrite and Ruby plug-ins against the languages' own lexers: thousands of
// generated snippets, each first checked valid by Go's go/scanner or Ruby's Ripper,
// must give the same comment, string, keyword and name spans and number starts in the
// language driver's output. A disagreement is shrunk to the fewest pieces before it is
// reported. TESSEL_LEXDIFF_SEED and TESSEL_LEXDIFF_COUNT give other or more snippets.

#include "LexListings.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace LexTests;

namespace {

// An unset variable, text that is not a number, zero and a negative value give the fallback, so a
// seed of 0 cannot be asked for: "0" gives the language's own seed.
int EnvInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

class TestLexOracles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goScanner();
    void rubyRipper();

private:
    void Check(Language language);
    // For each snippet: null when the oracle finds it invalid, empty when the driver
    // agrees, else the difference. error is set when a program fails.
    QStringList Disagreements(Language language, const QVector<SSnippet> &snippets, QString &error);

    QTemporaryDir m_dir;
    // Raised by each call of Disagreements, so that the many calls made while shrinking write
    // their s0, s1 and so on into folders of their own.
    int m_nBatch = 0;
};

// Qt Test runs none of the test functions when this one fails, so both go and ruby must be on the
// PATH even to test one language.
void TestLexOracles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("go")).isEmpty(),
             "go is missing: scripts/deps.sh --test installs golang-go");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ruby")).isEmpty(),
             "ruby is missing: scripts/deps.sh --test installs ruby");
}

// Results stand in the order of the snippets, one for each. On a failure the list comes back
// empty, so a caller must look at error or at the size before it indexes.
QStringList TestLexOracles::Disagreements(Language language, const QVector<SSnippet> &snippets, QString &error)
{
    const QString folder = m_dir.filePath(QStringLiteral("batch%1").arg(m_nBatch++));
    QDir().mkpath(folder);
    const QString extension = language == Language::Go ? QStringLiteral("go") : QStringLiteral("rb");
    QStringList files;
    for (int i = 0; i < snippets.size(); ++i) {
        const QString path = QStringLiteral("%1/s%2.%3").arg(folder).arg(i).arg(extension);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot write %1").arg(path);
            return {};
        }
        // The file object goes out of scope at the end of each turn, which closes it and writes
        // out its buffer before the oracle reads the path.
        file.write(snippets[i].Text().toUtf8());
        files << path;
    }
    QString oracleText;
    if (!RunOracle(language, files, false, oracleText, error))
        return {};
    const CListing oracle = ReadOracleListing(oracleText);
    // The loop below pairs oracle entry i with snippet i by position, so a short or long listing
    // has to stop here.
    if (oracle.size() != size_t(files.size())) {
        error = QStringLiteral("the oracle listed %1 of %2 files").arg(oracle.size()).arg(files.size());
        return {};
    }
    QStringList valid;
    for (const auto &file : oracle) {
        if (file.second.errors == 0)
            valid << file.first;
    }
    QString driverText;
    // With no valid snippet the driver is not started; its listing stays unused, as each result is
    // then null.
    if (!valid.isEmpty() && !RunDriver(valid, driverText, error))
        return {};
    // Keyed by path, because the driver is given the valid files alone and its positions differ
    // from the oracle's: if s1 is invalid, s2 is the driver's second file but the oracle's third.
    std::map<QString, SFileListing> driven;
    for (auto &file : ReadDriverListing(driverText))
        driven[file.first] = file.second;
    QStringList results;
    for (size_t i = 0; i < oracle.size(); ++i) {
        const auto &file = oracle[i];
        const QString text = snippets[int(i)].Text();
        if (file.second.errors != 0) {
            results << QString();
            continue;
        }
        const auto it = driven.find(file.first);
        if (it == driven.end()) {
            results << QStringLiteral("the driver did not list the file");
            continue;
        }
        QString difference
            = Compare(ExpectedSpans(language, file.second, text), PluginSpans(language, it->second, text));
        // The driver's error count matters only once the spans agree; otherwise the span
        // difference is the one reported.
        if (difference.isEmpty() && it->second.errors != 0)
            difference = QStringLiteral("%1 states errors").arg(it->second.errors);
        // The literal is empty but not null. A null string here would make Check count an agreeing
        // snippet as invalid.
        results << (difference.isEmpty() ? QStringLiteral("") : difference);
    }
    return results;
}

void TestLexOracles::Check(Language language)
{
    // A seed given in the environment serves both languages; without one, each has its own.
    const int seed = EnvInt("TESSEL_LEXDIFF_SEED", language == Language::Go ? 8401 : 8402);
    const int count = EnvInt("TESSEL_LEXDIFF_COUNT", 2000);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    QVector<SSnippet> snippets;
    for (int i = 0; i < count; ++i)
        snippets << (language == Language::Go ? MakeGoSnippet(random) : MakeRubySnippet(random));
    QString error;
    const QStringList results = Disagreements(language, snippets, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(results.size(), snippets.size());
    int valid = 0;
    QVector<int> failing;
    // With 2000 snippets, at least 1001 must be valid. Null results are left out of both valid and
    // failing.
    for (int i = 0; i < results.size(); ++i) {
        if (results[i].isNull())
            continue;
        ++valid;
        if (!results[i].isEmpty())
            failing << i;
    }
    // Most snippets of the grammar are valid; fewer means the grammar went wrong.
    QVERIFY2(valid * 2 > count, qPrintable(QStringLiteral("only %1 of %2 snippets valid").arg(valid).arg(count)));
    if (failing.isEmpty())
        return;
    QStringList report;
    // Three reports at most, since every shrinking step starts the oracle again and, for valid
    // candidates, the driver.
    for (int k = 0; k < failing.size() && k < 3; ++k) {
        // The callback gives the index of the first candidate that still disagrees, or -1 for
        // none. Invalid candidates are passed over because a null string is also empty, and a
        // failed run gives no answers and so -1.
        const SSnippet small = Shrink(snippets[failing[k]], [&](const QVector<SSnippet> &candidates) {
            QString shrinkError;
            const QStringList answers = Disagreements(language, candidates, shrinkError);
            for (int i = 0; i < answers.size(); ++i) {
                if (!answers[i].isEmpty())
                    return i;
            }
            return -1;
        });
        QString why;
        const QStringList answer = Disagreements(language, {small}, why);
        // Compact JSON keeps the snippet on one line with its line ends and quotes escaped. If the
        // last run fails there is no answer 0, and the program's error is shown instead.
        report << QStringLiteral("%1\n  -> %2").arg(QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{small.Text()})
                                                                          .toJson(QJsonDocument::Compact)),
                                                    answer.value(0, why));
    }
    QFAIL(qPrintable(QStringLiteral("%1 of %2 valid snippets disagree (seed %3); shrunk:\n%4")
                         .arg(failing.size())
                         .arg(valid)
                         .arg(seed)
                         .arg(report.join(QLatin1Char('\n')))));
}

void TestLexOracles::goScanner()
{
    Check(Language::Go);
}

void TestLexOracles::rubyRipper()
{
    Check(Language::Ruby);
}

QTEST_GUILESS_MAIN(TestLexOracles)
#include "tst_lexoracles.moc"
