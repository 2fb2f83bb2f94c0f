// The checkers over real code: every .html, .htm, .php, .css and .qss file of Debian's
// wordpress, mediawiki and phpmyadmin, the style sheets of qtbase5-doc-html and the
// style sheets its style sheet pages show, through the command-line driver
// (tessel-phpcheck --markup-in-php, eight at a time). The PHP statement checker reports
// nothing on a file php -l accepts; the HTML, CSS and QSS checkers report nothing but
// the real errors the packages hold, listed in data/web-corpus-errors.txt.

#include "Linter/tests/PhpOracle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QString Checker()
{
    return qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/tessel-phpcheck");
}

struct SFinding
{
    QString path;
    int line = 0;
    int column = 0;
    int code = 0;
    int type = 0;
};

// Runs the driver over the files, in eight parts at once; every finding.
QList<SFinding> RunChecker(const QStringList &files)
{
    const int parts = 8;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int part = 0; part < parts; ++part) {
        QStringList mine;
        for (int i = part; i < files.size(); i += parts)
            mine << files[i];
        auto run = std::make_unique<QProcess>();
        run->setProcessChannelMode(QProcess::SeparateChannels);
        // Paths as arguments: a process's standard input would be written only while
        // the test waits for that one.
        run->start(Checker(), QStringList{QStringLiteral("--markup-in-php")} + mine);
        if (!run->waitForStarted())
            return {};
        runs.push_back(std::move(run));
    }
    QList<SFinding> findings;
    for (auto &run : runs) {
        run->waitForFinished(-1);
        for (const QByteArray &line : run->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> cells = line.split('\t');
            if (cells.size() < 5)
                continue;
            findings.append(
                {QString::fromUtf8(cells[0]), cells[1].toInt(), cells[2].toInt(), cells[3].toInt(), cells[4].toInt()});
        }
    }
    return findings;
}

// The name an error is about: the name characters at its start.
QString NameAt(const SFinding &finding)
{
    static QHash<QString, QStringList> files;
    auto found = files.find(finding.path);
    if (found == files.end()) {
        QFile file(finding.path);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        found = files.insert(finding.path, lines);
    }
    if (finding.line < 1 || finding.line > found->size())
        return QString();
    const QString &line = found->at(finding.line - 1);
    int end = finding.column - 1;
    while (end < line.size()
           && (line[end].isLetterOrNumber() || line[end] == QLatin1Char('-') || line[end] == QLatin1Char('_')
               || line[end] == QLatin1Char(':') || line[end] == QLatin1Char('!') || line[end] == QLatin1Char('*')))
        ++end;
    QString name = line.mid(finding.column - 1, end - finding.column + 1);
    // Attribute names keep their prefix ("xlink:href"); style sheets' names end at a
    // colon, pseudo-states and sub-controls begin with theirs.
    if (finding.code >= 2500) {
        int from = 0;
        while (from < name.size() && (name[from] == QLatin1Char(':') || name[from] == QLatin1Char('!')))
            ++from;
        const int colon = name.indexOf(QLatin1Char(':'), from);
        name = name.mid(from, colon < 0 ? -1 : colon - from);
    }
    return name;
}

// The text of a piece of HTML: its tags dropped, the entities of code replaced.
QString PlainText(QString html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.remove(tag);
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1String("&#39;"), QLatin1String("'"));
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

bool IsPhpCheckerCode(int code)
{
    return code < 2000;
}

} // namespace

class tst_webcheckercorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noFalseAlarms();

private:
    // The package folders, by the name the known errors use.
    QMap<QString, QString> m_packages;
    QTemporaryDir m_qss;
};

void tst_webcheckercorpus::initTestCase()
{
    const QString web = qEnvironmentVariable("TESSEL_WEB_CORPUS");
    const QString php = qEnvironmentVariable("TESSEL_PHP_CORPUS");
    if (web.isEmpty() || php.isEmpty())
        QFAIL("TESSEL_WEB_CORPUS and TESSEL_PHP_CORPUS name no fetched packages (scripts/fetch-php-corpus.sh)");
    m_packages.insert(QStringLiteral("phpmyadmin"), php);
    for (const char *name : {"wordpress", "mediawiki", "qtbase5-doc-html"})
        m_packages.insert(QString::fromLatin1(name), web + QLatin1Char('/') + QString::fromLatin1(name));
    for (const QString &folder : m_packages) {
        if (!QFile::exists(folder + QStringLiteral("/.complete")))
            QFAIL(qPrintable(folder + QStringLiteral(" was not fetched")));
    }
    QVERIFY(QFileInfo::exists(Checker()));
    QVERIFY(m_qss.isValid());
}

void tst_webcheckercorpus::noFalseAlarms()
{
    // The files, and the style sheets Qt's style sheet pages show.
    QStringList files;
    QStringList phpFiles;
    QHash<QString, QString> packageOf;
    for (auto it = m_packages.cbegin(); it != m_packages.cend(); ++it) {
        QStringList filters{QStringLiteral("*.css"), QStringLiteral("*.qss")};
        if (it.key() != QLatin1String("qtbase5-doc-html"))
            filters << QStringLiteral("*.html") << QStringLiteral("*.htm") << QStringLiteral("*.php");
        QDirIterator walk(it.value(), filters, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            files << path;
            packageOf.insert(path, it.key() + QLatin1Char('/') + QDir(it.value()).relativeFilePath(path));
            if (path.endsWith(QLatin1String(".php")))
                phpFiles << path;
        }
    }
    int sheets = 0;
    const QString pages = m_packages.value(QStringLiteral("qtbase5-doc-html")) + QStringLiteral("/usr/share/qt5/doc/qtwidgets");
    static const QRegularExpression pre(QStringLiteral("<pre class=\"cpp\">(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // C++ snippets among them: not style sheets.
    static const QRegularExpression cpp(QStringLiteral("->|\\bthis\\b|\\bvoid\\b|\\bpublic\\b|#include|::set[A-Z]"));
    for (const QString &page : QDir(pages).entryList({QStringLiteral("stylesheet*.html")}, QDir::Files, QDir::Name)) {
        QFile file(pages + QLatin1Char('/') + page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        int n = 0;
        for (auto match = pre.globalMatch(text); match.hasNext();) {
            const QString sheet = PlainText(match.next().captured(1));
            ++n;
            if (!sheet.contains(QLatin1Char('{')) || cpp.match(sheet).hasMatch())
                continue;
            const QString name = QStringLiteral("%1-%2.qss").arg(page.chopped(5)).arg(n);
            QFile out(m_qss.filePath(name));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(sheet.toUtf8());
            files << out.fileName();
            packageOf.insert(out.fileName(), QStringLiteral("qtbase5-doc-html/") + name);
            ++sheets;
        }
    }
    QVERIFY2(sheets >= 100, qPrintable(QString::number(sheets)));
    files.sort();
    QVERIFY(files.size() > 8000);

    const QList<SFinding> findings = RunChecker(files);
    QVERIFY(!findings.isEmpty());
    // php -l judges the files the statement checker finds errors in.
    QStringList suspects;
    for (const SFinding &finding : findings) {
        if (IsPhpCheckerCode(finding.code) && finding.type == 1 && !suspects.contains(finding.path))
            suspects << finding.path;
    }
    const QSet<QString> rejected = PhpOracle::Rejected(suspects);

    QFile list(qEnvironmentVariable("TESSEL_SOURCE_DIR") + QStringLiteral("/Linter/tests/data/web-corpus-errors.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QString> known;
    for (const QByteArray &line : list.readAll().split('\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            known.insert(QString::fromUtf8(line.trimmed()));
    }
    QStringList wrong;
    QSet<QString> seen;
    int phpErrors = 0;
    int webErrors = 0;
    for (const SFinding &finding : findings) {
        const QString where = QStringLiteral("%1:%2:%3").arg(packageOf.value(finding.path)).arg(finding.line).arg(finding.column);
        if (IsPhpCheckerCode(finding.code)) {
            // Warnings are no false alarms; errors of files php -l rejects are real.
            if (finding.type != 1 || rejected.contains(finding.path))
                continue;
            ++phpErrors;
            wrong << QStringLiteral("%1 %2 (php -l accepts the file)").arg(where).arg(finding.code);
            continue;
        }
        ++webErrors;
        const QString key = QStringLiteral("%1 %2 %3").arg(packageOf.value(finding.path)).arg(finding.code).arg(NameAt(finding));
        seen.insert(key);
        if (!known.contains(key))
            wrong << QStringLiteral("%1 %2 %3").arg(where).arg(finding.code).arg(NameAt(finding));
    }
    qInfo("%lld files (%lld PHP files, %lld with statement errors that php -l rejects too; %d style sheets of "
          "Qt's pages): %d errors of the PHP statement checker on files php -l accepts, %d errors of the HTML, "
          "CSS and QSS checkers (%lld known real errors, %lld of them found)",
          qint64(files.size()), qint64(phpFiles.size()), qint64(rejected.size()), sheets, phpErrors, webErrors,
          qint64(known.size()), qint64((seen & known).size()));
    for (const QString &line : wrong.mid(0, 200))
        qInfo("false alarm: %s", qPrintable(line));
    QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + QStringLiteral(" false alarms")));
    // The known errors are still found (a package update may move a few).
    QVERIFY2((seen & known).size() * 10 >= known.size() * 8,
             qPrintable(QStringList((known - seen).values()).mid(0, 20).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_webcheckercorpus)
#include "tst_webcheckercorpus.moc"
