// The command-line driver of the checkers (tessel-phpcheck) on small files: the PHP
// statement checker on every file, the HTML and CSS checkers on .html, .htm and .css
// files, the QSS checker on .qss files, each finding one line.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// With the variable unset the path becomes "/tessel-phpcheck"; initTestCase() then stops the run
// and prints that path.
QString driver()
{
    return qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/tessel-phpcheck");
}

// The file is opened without text mode, so NUL bytes and line ends reach the disk unchanged. It is
// closed when the function returns, before the driver is started on it.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// An exit code of -1 means there is no result: the driver did not start, ran out of time or
// crashed.
struct SResult
{
    int exitCode = -1;
    QStringList lines;
    QByteArray errors;
};

// Runs the driver to its end and collects both output streams. The input, if any, goes to its
// standard input.
SResult run(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    QProcess process;
    process.start(driver(), arguments);
    SResult result;
    if (!process.waitForStarted(30000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // Closed even when nothing was written, so a driver that reads standard input sees its end
    // instead of waiting until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone, since a QProcess should not be destroyed while
        // its process runs.
        process.waitForFinished();
        return result;
    }
    // The exit code has a meaning only after a normal exit, so a crash is turned into -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Dropping empty parts removes the one after the last line end, and makes a run without
    // findings an empty list rather than a list with one empty string.
    result.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.errors = process.readAllStandardError();
    return result;
}

} // namespace

// The tests share one temporary directory, so each uses its own file names.
class tst_checkdriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findings_data();
    void findings();
    void markupInPhp();
    void pathsOnStandardInput();
    void unreadableFile();

private:
    QTemporaryDir m_dir;
};

// When this fails, Qt Test skips the other tests, so a driver that was not built gives one clear
// failure.
void tst_checkdriver::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(driver()).isExecutable(), qPrintable(driver()));
}

// Lines and columns are printed from 1. In "foo(1, 2;" the semicolon that stands where the
// parenthesis is missing is the ninth character, hence 2, 9 and code 101.
void tst_checkdriver::findings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    // "line<TAB>column<TAB>code<TAB>type" of each line, in the order printed.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("php") << "bad.php" << QByteArray("<?php\nfoo(1, 2;\n") << QStringList{"2\t9\t101\t1"};
    QTest::newRow("php, clean") << "good.php" << QByteArray("<?php\necho 1;\n") << QStringList();
    // Columns point at the name, not at the bracket: foo starts at 18 and bar at 25. The baz
    // attribute of the unknown tag gives no line of its own, nor does the closing tag.
    QTest::newRow("html: attribute, then tag")
        << "page.html" << QByteArray("<DIV data-Role=x foo=1><bar baz=1></bar></DIV>\n")
        << QStringList{"1\t18\t2002\t1", "1\t25\t2001\t1"};
    QTest::newRow("htm: PHP first, then HTML")
        << "page.htm" << QByteArray("<p>\n<?php foo(1, 2; ?>\n<blink2 x=1></blink2>\n")
        << QStringList{"2\t15\t101\t1", "3\t2\t2001\t1"};
    QTest::newRow("html: a style block")
        << "styled.html" << QByteArray("<style>\np { colr: red; }\n</style>\n")
        << QStringList{"2\t5\t2502\t1"};
    QTest::newRow("html, clean")
        << "clean.HTML" << QByteArray("<my-widget aria-label=x><p onclick=\"f()\" data-x=1>ok</p></my-widget>\n")
        << QStringList();
    QTest::newRow("css: property, then tag")
        << "site.css" << QByteArray("div { colr: red; }\nfoo { color: red; -webkit-x: 1; }\n")
        << QStringList{"1\t7\t2502\t1", "2\t1\t2501\t1"};
    // The property at column 15 is printed before the class at column 1, so the output is not
    // sorted by position. For the sub-control the column is that of the "::", 9, and not of the
    // name after it.
    QTest::newRow("qss: inside the rule first")
        << "app.qss" << QByteArray("QPushbutton { Colr: red; }\nMyWidget::drop-dwn { color: red; }\n")
        << QStringList{"1\t15\t3001\t1", "1\t1\t3002\t1", "2\t9\t3004\t1"};
    QTest::newRow("qss, clean")
        << "clean.qss" << QByteArray("QPushButton:hover { qproperty-alignment: AlignLeft; color: red; }\n")
        << QStringList();
    // A NUL byte is text: inside a string or a comment it is no error, and what
    // follows it is checked.
    QTest::newRow("php: NUL bytes in strings and comments")
        << "nul.php" << QByteArray("<?php f('\0');\nf(\"a\0b\"); // x\0y\n/* \0 */ g();\n", 44) << QStringList();
    QTest::newRow("php: a missing ; after a NUL byte")
        << "nul-missing.php" << QByteArray("<?php f('\0')\ng();\n", 18) << QStringList{"2\t1\t102\t1"};
    QTest::newRow("htm: a NUL byte, then a tag")
        << "nul.htm" << QByteArray("<p>\0</p>\n<blink2>\n", 18) << QStringList{"2\t2\t2001\t1"};
    // Other files get the PHP checker only: no web names are checked there.
    QTest::newRow("text") << "notes.txt" << QByteArray("<bar baz=1>\nfoo { colr: red; }\n") << QStringList();
}

// Findings do not make the run fail: the exit code is 0 for files with and without errors. Each
// line starts with the path just as it was passed.
void tst_checkdriver::findings()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeFile(path, text));
    const SResult result = run({path});
    QCOMPARE(result.exitCode, 0);
    QStringList prefixed;
    for (const QString &line : expected)
        prefixed << path + QLatin1Char('\t') + line;
    QCOMPARE(result.lines, prefixed);
}

// With --markup-in-php a PHP file's HTML and CSS are checked too, as the project check
// does.
void tst_checkdriver::markupInPhp()
{
    const QString path = m_dir.filePath(QStringLiteral("page.php"));
    QVERIFY(writeFile(path, "<?php f(1); ?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><path d=\"\"/></svg>\n"
                            "<style>p { colr: red }</style><dvi>\n"));
    const SResult plain = run({path});
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(plain.lines, QStringList());
    const SResult markup = run({QStringLiteral("--markup-in-php"), path});
    QCOMPARE(markup.exitCode, 0);
    // The HTML finding at column 32 comes before the CSS finding at column 12, so here too the
    // order is not that of the columns.
    QCOMPARE(markup.lines, (QStringList{path + QStringLiteral("\t3\t32\t2001\t1"), path + QStringLiteral("\t3\t12\t2502\t1")}));
}

void tst_checkdriver::pathsOnStandardInput()
{
    const QString page = m_dir.filePath(QStringLiteral("input.html"));
    const QString sheet = m_dir.filePath(QStringLiteral("input.qss"));
    const QString script = m_dir.filePath(QStringLiteral("input.php"));
    QVERIFY(writeFile(page, "<bar>\n"));
    QVERIFY(writeFile(sheet, "QLabel { Colr: red; }\n"));
    QVERIFY(writeFile(script, "<?php\nfoo(1, 2;\n"));
    // The argument "-" makes the driver read paths from standard input, one on each line. The
    // empty line before the script is passed over, and the findings follow the order of the paths.
    const SResult result = run({QStringLiteral("-")}, (page + '\n' + sheet + "\n\n" + script + '\n').toUtf8());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.lines, (QStringList{page + QStringLiteral("\t1\t2\t2001\t1"), sheet + QStringLiteral("\t1\t10\t3001\t1"),
                                        script + QStringLiteral("\t2\t9\t101\t1")}));
}

void tst_checkdriver::unreadableFile()
{
    // A missing file is said on standard error and fails the run; the others are checked.
    const QString missing = m_dir.filePath(QStringLiteral("missing.css"));
    const QString page = m_dir.filePath(QStringLiteral("after.htm"));
    QVERIFY(writeFile(page, "<bar>\n"));
    // The missing file goes first, so the finding for the page shows that the driver carried on
    // after the failure.
    const SResult result = run({missing, page});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains("cannot read " + missing.toUtf8()), result.errors.constData());
    QCOMPARE(result.lines, QStringList{page + QStringLiteral("\t1\t2\t2001\t1")});
}

// No GUI application is created, so the test runs without a display; all the checking happens in
// the child process.
QTEST_GUILESS_MAIN(tst_checkdriver)
#include "tst_checkdriver.moc"
