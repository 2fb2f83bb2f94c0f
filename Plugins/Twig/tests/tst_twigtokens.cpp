// The Twig lexer against Debian's Twig engine (php-twig): for phpMyAdmin's templates (a
// set copied from Debian's phpmyadmin package) and seeded generated templates, the lines
// of the "Twig Start" regions must be those of the engine's output and statement starts.
// Files whose text the engine does not read as the lexer does are listed apart: those
// with verbatim or raw blocks (the engine keeps them as text), with a backslash before a
// quote in a string (the engine's escape; the lexer's strings have none). Tags inside
// HTML comments, scripts and styles are compared like the rest. TWIG_SAMPLES_DIR names
// another folder of templates to check.

#include "TwigRegions.h"
#include "TwigStates.h"

#include "Lib/GRBase/SRegion.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace TE::SyntaxParser;
using namespace TE::Twig;

namespace {

CTwigRegionSet &Regions()
{
    static CTwigRegionSet regions;
    return regions;
}

// The lines of the "Twig Start" regions, in text order.
QList<int> StartLines(const QString &text)
{
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetStatesSystem(new CTwigStatesSystem(Regions(), QStringLiteral(TWIG_KEYWORDS).toStdWString()));
    driver.SetText(text.toStdWString());
    std::vector<SRegion> regions = driver.GetRegions();
    std::stable_sort(regions.begin(), regions.end(),
                     [](const SRegion &a, const SRegion &b) { return a.m_ptStart < b.m_ptStart; });
    QList<int> lines;
    for (const SRegion &region : regions) {
        if (region.m_pKind == Regions().At(ETwig::TagStart))
            lines << region.m_ptStart.y;
    }
    return lines;
}

// Where the engine and the lexer may part: verbatim or raw blocks, a backslash before a
// quote in a tag.
QString ApartReason(const QString &text)
{
    static const QRegularExpression verbatim(QStringLiteral("\\{%[-~]?\\s*(verbatim|raw)\\b"));
    // The lexer's strings have no escapes: a quote after a backslash ends them.
    static const QRegularExpression escaped(QStringLiteral("\\{[{%]((?![%}]\\}).)*\\\\['\"]"),
                                            QRegularExpression::DotMatchesEverythingOption);
    if (verbatim.match(text).hasMatch())
        return QStringLiteral("verbatim or raw");
    if (escaped.match(text).hasMatch())
        return QStringLiteral("escaped quote");
    return QString();
}

// Valid templates of HTML, output tags, statements, comments, strings, hashes and
// arrays, some across lines; tags in HTML comments, scripts and styles.
QStringList GeneratedTemplates(int count)
{
    const QStringList pieces{
        QStringLiteral("<p class=\"x\">text</p>\n"), QStringLiteral("{{ user.name|upper }}"),
        QStringLiteral("{% if a > 5 and b %}yes{% else %}no{% endif %}\n"), QStringLiteral("{# a { comment } #}"),
        QStringLiteral("{{ 'it\"s' ~ \"it's\" }}"), QStringLiteral("{{ {a: [1, (2 + 3)], 'b': {c: d}}|json_encode }}"),
        QStringLiteral("<a href=\"{{ path('home', {id: 3}) }}\">home</a>"),
        QStringLiteral("{% for i in 1..10 %}\n  {{ i % 2 }}\n{% endfor %}\n"), QStringLiteral("{{-\n  value\n-}}"),
        QStringLiteral("{%~ set x = 'a}b' ~%}"), QStringLiteral("{ not a tag } {} { {\n"),
        QStringLiteral("{{ f(g(h[1]), \"}}\") }}"), QStringLiteral("<input value='{{ v|e(\"html_attr\") }}'>\n"),
        QStringLiteral("{#\n multi\n line\n#}\n"), QStringLiteral("<!-- {{ c }}\n{% if c %} -->\n"),
        QStringLiteral("<script>var u = \"{{ u }}\"; // {{ v }}\n/* {% if a %} */ f('{{ w }}');</script>\n"),
        QStringLiteral("<style>{{ s }}p{}{{ t }}\nq{b: \"{{ x }}\"}/* {{ y }} */</style>\n")};
    std::mt19937 random(9301);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString text;
        const int length = 1 + int(random() % 12);
        for (int j = 0; j < length; ++j)
            text += pieces[random() % pieces.size()];
        out << text;
    }
    return out;
}

} // namespace

class TestTwigTokens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsMatchTheEngine();

private:
    QTemporaryDir m_dir;
};

void TestTwigTokens::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty(),
             "php is missing: scripts/deps.sh --test installs php-cli");
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/share/php/Twig/autoload.php")),
             "Twig is missing: scripts/deps.sh --test installs php-twig");
}

void TestTwigTokens::startsMatchTheEngine()
{
    QStringList files;
    const QString samples = qEnvironmentVariable("TWIG_SAMPLES_DIR", QStringLiteral(TWIG_SAMPLES));
    QDirIterator found(samples, {QStringLiteral("*.twig")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        files << found.next();
    const int sampleCount = files.size();
    QVERIFY2(sampleCount > 0, qPrintable(samples));
    const QStringList generated = GeneratedTemplates(300);
    for (int i = 0; i < generated.size(); ++i) {
        const QString path = m_dir.filePath(QStringLiteral("g%1.twig").arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(generated[i].toUtf8());
        files << path;
    }
    QProcess php;
    php.start(QStringLiteral("php"), QStringList{QStringLiteral(TWIG_ORACLE)} + files);
    QVERIFY(php.waitForFinished(120000));
    QCOMPARE(php.exitCode(), 0);
    const QJsonObject engine = QJsonDocument::fromJson(php.readAllStandardOutput()).object();
    QCOMPARE(engine.size(), files.size());

    QStringList differ;
    QStringList apart;
    int compared = 0;
    for (const QString &path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QJsonValue lines = engine.value(path);
        // Generated templates are all valid; a sample the engine refuses is not compared.
        QVERIFY2(!lines.isNull() || files.indexOf(path) < sampleCount, qPrintable(path));
        if (lines.isNull())
            continue;
        QList<int> expected;
        for (const QJsonValue &line : lines.toArray())
            expected << line.toInt();
        const QList<int> actual = StartLines(text);
        const QString reason = ApartReason(text);
        if (!reason.isEmpty()) {
            apart << QStringLiteral("%1 (%2): %3").arg(QFileInfo(path).fileName(), reason,
                                                     actual == expected ? QStringLiteral("agrees")
                                                                        : QStringLiteral("differs"));
            continue;
        }
        ++compared;
        if (actual != expected) {
            int first = 0;
            while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
                ++first;
            differ << QStringLiteral("%1: %2 starts instead of %3; start %4 on line %5 instead of %6")
                          .arg(path)
                          .arg(actual.size())
                          .arg(expected.size())
                          .arg(first)
                          .arg(actual.value(first, -1))
                          .arg(expected.value(first, -1));
        }
    }
    for (const QString &line : apart)
        qInfo("apart: %s", qPrintable(line));
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
    QVERIFY(compared >= sampleCount / 2);
}

QTEST_GUILESS_MAIN(TestTwigTokens)
#include "tst_twigtokens.moc"
