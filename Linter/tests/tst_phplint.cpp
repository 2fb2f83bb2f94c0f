// The PHP lint: the real interpreter's answers, a stand-in interpreter that prints given
// lines, the time-out, the private copies of unsaved documents and the interpreter choice.

#include "App/tests/TestApp.h"
#include "Linter/CAErrorsBar.h"
#include "Linter/CAErrorsEvent.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/PhpCodeChecker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <map>
#include <memory>

using namespace TE::Linter;

namespace {

bool WriteFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// One row as the user reads it. The first text is the path with the line joined on, as in
// "/p/a.php - 3", counted from 1; the second is the message.
struct SRow
{
    QString file;
    QString text;
};

} // namespace

class tst_phplint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parseOutput_data();
    void parseOutput();
    void realInterpreter();
    void realInterpreterCleanFile();
    void standIn_data();
    void standIn();
    void hungInterpreterIsKilled_data();
    void hungInterpreterIsKilled();
    void missingInterpreterPostsNothing();
    void unsavedTextFromPrivateCopy();
    void twoCopiesAtOnce();
    void interpreterChoice_data();
    void interpreterChoice();

private:
    // Serves the posted results and gives the bar's rows.
    QList<SRow> Rows();
    // A stand-in interpreter that prints the lines of a file and exits 255.
    QString StandIn(const QStringList &lines);

    // Made anew by init() and dropped by cleanup() for each test and each data row, so no rows or
    // files are left over from the one before.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CCAErrorsManager> m_errors;
    std::unique_ptr<CCAErrorsBar> m_bar;
    // Empty when no php is on the search path; the tests that need the real interpreter then skip
    // themselves.
    QString m_php;
};

void tst_phplint::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_errors = std::make_unique<CCAErrorsManager>();
    // The bar and the manager need each other: the bar is built with the manager, and the manager
    // is then told which bar receives the results.
    m_bar = std::make_unique<CCAErrorsBar>(nullptr, nullptr, m_errors.get());
    m_errors->SetErrorsBar(m_bar.get());
    m_php = QStandardPaths::findExecutable(QStringLiteral("php"));
}

void tst_phplint::cleanup()
{
    // The bar goes first because it was built with a pointer to the manager.
    m_bar.reset();
    m_errors.reset();
    m_dir.reset();
}

QList<SRow> tst_phplint::Rows()
{
    // A check posts its result as an event, and a test has no running event loop to deliver it.
    // Without this call the bar would still be empty. Only the bar's own result events are served,
    // so nothing else happens as a side effect.
    QCoreApplication::sendPostedEvents(m_bar.get(), CCAErrorsEvent::kType);
    QList<SRow> rows;
    for (int i = 0; i < m_bar->topLevelItemCount(); ++i)
        rows.append({m_bar->topLevelItem(i)->text(1), m_bar->topLevelItem(i)->text(2)});
    return rows;
}

QString tst_phplint::StandIn(const QStringList &lines)
{
    // The number gives each script and its output file a name of their own, so a test can have
    // several. The lines travel through a file that the script prints with cat; quotes or control
    // characters in them never have to pass through the shell's quoting. An empty list still
    // prints one empty line.
    static int count = 0;
    const QString output = m_dir->filePath(QStringLiteral("output%1.txt").arg(++count));
    const QString script = m_dir->filePath(QStringLiteral("php%1").arg(count));
    WriteFile(output, lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    WriteFile(script, "#!/bin/sh\ncat '" + output.toUtf8() + "'\nexit 255\n", true);
    return script;
}

void tst_phplint::parseOutput_data()
{
    QTest::addColumn<QString>("lintPath");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("found"); // "line|message"

    const QString path = QStringLiteral("/p/a in b.php");
    // Cutting at the last " in " would leave the message "x in /p/a". Knowing the path that was
    // linted, the parser can cut in front of the whole of it.
    QTest::newRow("path holding ' in '")
        << path << "PHP Parse error:  x in /p/a in b.php on line 12\n"
        << QStringList{"11|PHP Parse error:  x"};
    // Cutting at the first " in " would be wrong here: the one that belongs to the message has to
    // stay in it.
    QTest::newRow("message holding ' in '")
        << QStringLiteral("/p/c.php")
        << "PHP Parse error:  syntax error, unexpected token \"in\" in in /p/c.php on line 3\n"
        << QStringList{"2|PHP Parse error:  syntax error, unexpected token \"in\" in"};
    // The linted path does not occur in the line, so the last " in " is all there is to go by.
    QTest::newRow("another path: the last ' in '")
        << QStringLiteral("/p/c.php") << "Parse error: oops in /q/d.php on line 4\n"
        << QStringList{"3|Parse error: oops"};
    // php may print an error twice, once for the log and once for display. The first message for a
    // line is kept and the second dropped.
    QTest::newRow("two lines for one line")
        << path
        << "PHP Parse error:  x in /p/a in b.php on line 12\nParse error: x in /p/a in b.php on line 12\n"
        << QStringList{"11|PHP Parse error:  x"};
    // Lines count from 1, so 0 is no valid place; taken over it would be stored as -1.
    QTest::newRow("line 0") << path << "PHP Parse error:  x in /p/a in b.php on line 0\n" << QStringList{};
    QTest::newRow("not a number") << path << "PHP Parse error:  x in /p/a in b.php on line x1\n" << QStringList{};
    // The number is trimmed, including the CR of a Windows line end: 7 becomes 6.
    QTest::newRow("blanks around the number")
        << path << "PHP Parse error:  x in /p/a in b.php on line  7 \r\n" << QStringList{"6|PHP Parse error:  x"};
    QTest::newRow("junk") << path << "\x01\x02 garbage\n\n in on line \nErrors parsing\n" << QStringList{};
    QTest::newRow("warnings are not errors")
        << path << "PHP Warning:  y in /p/a in b.php on line 3\nNo syntax errors detected in x\n"
        << QStringList{};
    QTest::newRow("no ' on line '") << path << "PHP Parse error:  x in /p/a in b.php\n" << QStringList{};
}

// ParseOutput needs neither an interpreter nor a manager, so the rules are tested on plain text.
// Beyond line and message it sets fixed values: both columns 0, start and end on the same line,
// type 1 for an error, and code 0, as php gives no number.
void tst_phplint::parseOutput()
{
    QFETCH(QString, lintPath);
    QFETCH(QString, output);
    QFETCH(QStringList, found);
    QStringList got;
    for (const SCAError &error : CPhpCodeChecker::ParseOutput(output, lintPath)) {
        QCOMPARE(error.nStartCol, 0);
        QCOMPARE(error.nEndCol, 0);
        QCOMPARE(error.nEndLine, error.nStartLine);
        QCOMPARE(error.nType, 1);
        QCOMPARE(error.nCode, 0);
        got << QString::number(error.nStartLine) + QLatin1Char('|') + QString::fromStdWString(error.sMessage);
    }
    QCOMPARE(got, found);
}

void tst_phplint::realInterpreter()
{
    if (m_php.isEmpty())
        QSKIP("php-cli is not installed (scripts/deps.sh installs it)");
    const QString file = m_dir->filePath(QStringLiteral("bad.php"));
    QVERIFY(WriteFile(file, "<?php\n$a = 1\n$b = 2;"));
    CPhpCodeChecker(m_errors.get()).CheckFile(file.toStdWString(), m_php.toStdWString(), 30000);
    const QList<SRow> rows = Rows();
    // Stops the test when there is no row, so the accesses to rows[0] below stay valid.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].file, file + QStringLiteral(" - 3"));
    QVERIFY2(rows[0].text.startsWith(QStringLiteral("PHP Parse error:  syntax error, unexpected variable \"$b\"")),
             qPrintable(rows[0].text));
    QVERIFY(m_errors->HasError(file.toStdWString(), 2));
}

// The message php prints for a valid file must not turn into a row.
void tst_phplint::realInterpreterCleanFile()
{
    if (m_php.isEmpty())
        QSKIP("php-cli is not installed (scripts/deps.sh installs it)");
    const QString file = m_dir->filePath(QStringLiteral("good.php"));
    QVERIFY(WriteFile(file, "<?php\n$a = 1;\n$b = 2;\n"));
    CPhpCodeChecker(m_errors.get()).CheckFile(file.toStdWString(), m_php.toStdWString(), 30000);
    QCOMPARE(Rows().size(), 0);
}

// Some of the cases of parseOutput_data again, now through a process, the posted event and the
// bar, where the line is shown counting from 1 again.
void tst_phplint::standIn_data()
{
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("path holding ' in '") << QStringList{"PHP Parse error:  x in /p/a in b.php on line 12"}
                                         << QStringList{"/p/a in b.php - 12|PHP Parse error:  x"};
    QTest::newRow("two lines for one line")
        << QStringList{"PHP Parse error:  x in /p/a in b.php on line 12", "Parse error: x in /p/a in b.php on line 12"}
        << QStringList{"/p/a in b.php - 12|PHP Parse error:  x"};
    QTest::newRow("line 0") << QStringList{"PHP Parse error:  x in /p/a in b.php on line 0"} << QStringList{};
    QTest::newRow("junk") << QStringList{"\x7f\x01", "Segmentation fault"} << QStringList{};
}

void tst_phplint::standIn()
{
    QFETCH(QStringList, printed);
    QFETCH(QStringList, rows);
    const QString script = StandIn(printed);
    // The file need not exist: the script prints its lines whatever it is asked to check. The path
    // still matters, as the place where the printed line is cut.
    CPhpCodeChecker(m_errors.get()).CheckFile(L"/p/a in b.php", script.toStdWString(), 30000);
    QStringList got;
    for (const SRow &row : Rows())
        got << row.file + QLatin1Char('|') + row.text;
    QCOMPARE(got, rows);
}

void tst_phplint::hungInterpreterIsKilled_data()
{
    QTest::addColumn<QByteArray>("body");
    // exec replaces the shell by sleep, so the process that gets killed is the one that hangs.
    // With a child of the shell instead, the child could live on and hold the output open.
    QTest::newRow("output open") << QByteArray("exec sleep 60\n");
    // Its output closed, the interpreter still runs: it is waited for only until the
    // time is up.
    QTest::newRow("output closed") << QByteArray("exec sleep 60 >/dev/null 2>&1\n");
}

void tst_phplint::hungInterpreterIsKilled()
{
    QFETCH(QByteArray, body);
    const QString script = m_dir->filePath(QStringLiteral("sleeper"));
    // The script prints a proper error line before it hangs, so the empty result at the end shows
    // that the output was discarded and not that there was none.
    QVERIFY(WriteFile(script, "#!/bin/sh\necho 'PHP Parse error:  x in /p/a.php on line 2'\n" + body, true));
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks]() { ++ticks; });
    // At 20 ms about 35 ticks fit into the 700 ms of waiting. More than 3 are asked for, which
    // leaves room for a busy machine but still fails if the GUI thread is blocked.
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    // CheckFile blocks until the interpreter ends or its time is up, 700 ms here, so it gets a
    // thread of its own. The script would sleep for 60 seconds and the limit below is 20, so the
    // test can pass only if the process is really stopped.
    std::unique_ptr<QThread> worker(QThread::create([this, script]() {
        CPhpCodeChecker(m_errors.get()).CheckFile(L"/p/a.php", script.toStdWString(), 700);
    }));
    worker->start();
    // The GUI thread keeps serving events while the worker waits for the interpreter.
    while (!worker->isFinished() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QVERIFY(worker->wait(1000));
    QVERIFY2(clock.elapsed() < 20000, "the hung interpreter was not stopped");
    QVERIFY(ticks > 3);
    // What a killed interpreter printed is not reported.
    QCOMPARE(Rows().size(), 0);
}

// A path to nothing, an empty one and a bare name: none of them starts a check that reports
// something, and none leaves an error about the interpreter in the bar.
void tst_phplint::missingInterpreterPostsNothing()
{
    CPhpCodeChecker checker(m_errors.get());
    checker.CheckFile(L"/p/a.php", m_dir->filePath(QStringLiteral("no-such-php")).toStdWString(), 5000);
    checker.CheckFile(L"/p/a.php", L"", 5000);
    checker.CheckFile(L"/p/a.php", L"php", 5000); // not an absolute path
    QCOMPARE(Rows().size(), 0);
}

void tst_phplint::unsavedTextFromPrivateCopy()
{
    if (m_php.isEmpty())
        QSKIP("php-cli is not installed (scripts/deps.sh installs it)");
    // On disk the file is clean; the unsaved text has the error.
    const QString file = m_dir->filePath(QStringLiteral("index.php"));
    QVERIFY(WriteFile(file, "<?php\necho 1;\n"));
    const QString data = m_dir->filePath(QStringLiteral("data"));
    // The job carries two things that must not be mixed up: sReportPath, the document to name in
    // the results, and sText, what is really checked when bModified is set. Because php reads a
    // copy in sTempFolder, its answer names the copy and has to be translated back.
    SLintJob job;
    job.sReportPath = file.toStdWString();
    job.sInterpreter = m_php.toStdWString();
    job.bModified = true;
    job.sText = L"<?php\necho 1;\n$x = ;\n";
    job.sTempFolder = data.toStdWString();
    CPhpCodeChecker(m_errors.get()).CheckDocument(job);
    const QList<SRow> rows = Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].file, file + QStringLiteral(" - 3"));
    QVERIFY2(rows[0].text.startsWith(QStringLiteral("PHP Parse error:")), qPrintable(rows[0].text));
    // The marker is part of the copy's file name; finding it in the message would mean that the
    // temporary path shows through.
    QVERIFY2(!rows[0].text.contains(QStringLiteral("_te_ca")), qPrintable(rows[0].text));
    // The copy is removed after the check. Hidden files are listed as well, so one with a leading
    // dot would not be missed.
    QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_phplint::twoCopiesAtOnce()
{
    // A stand-in that waits a moment, then reports line 2 of the file it was given when
    // that file holds "bad", so both checks run at the same time on their own copies.
    const QString script = m_dir->filePath(QStringLiteral("slowphp"));
    // "$2" is the file, since the interpreter is called with the option first. The half second
    // keeps both copies on disk together, and the folder listing appended to "seen" afterwards
    // records which of them were there.
    QVERIFY(WriteFile(script,
                      "#!/bin/sh\nsleep 0.5\n"
                      "if grep -q bad \"$2\"; then echo \"PHP Parse error:  bad in $2 on line 2\"; fi\n"
                      "ls \"$(dirname \"$2\")\" >> '" + m_dir->filePath(QStringLiteral("seen")).toUtf8() + "'\n",
                      true));
    const QString data = m_dir->filePath(QStringLiteral("data"));
    const auto job = [&](const QString &path, const char *text) {
        SLintJob lint;
        lint.sReportPath = path.toStdWString();
        lint.sInterpreter = script.toStdWString();
        lint.bModified = true;
        lint.sText = QString::fromLatin1(text).toStdWString();
        lint.sTempFolder = data.toStdWString();
        return lint;
    };
    // Both documents are called index.php, so copies named after the file alone would overwrite
    // each other. Only the first text holds "bad": mixed-up copies would show as a row for the
    // wrong site, two rows or none.
    const SLintJob first = job(QStringLiteral("/site1/index.php"), "<?php\nbad\n");
    const SLintJob second = job(QStringLiteral("/site2/index.php"), "<?php\ngood\n");
    // The threads use both jobs by reference; they are waited for below, before the jobs go out of
    // scope.
    std::unique_ptr<QThread> a(QThread::create([&]() { CPhpCodeChecker(m_errors.get()).CheckDocument(first); }));
    std::unique_ptr<QThread> b(QThread::create([&]() { CPhpCodeChecker(m_errors.get()).CheckDocument(second); }));
    a->start();
    b->start();
    QVERIFY(a->wait(20000));
    QVERIFY(b->wait(20000));
    const QList<SRow> rows = Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].file, QStringLiteral("/site1/index.php - 2"));
    // Both copies were there at once, each under a name of its own, and both are gone.
    const QString seen = QString::fromUtf8(QFile(m_dir->filePath(QStringLiteral("seen"))).exists()
                                               ? [&]() {
                                                     QFile f(m_dir->filePath(QStringLiteral("seen")));
                                                     f.open(QIODevice::ReadOnly);
                                                     return f.readAll();
                                                 }()
                                               : QByteArray());
    // Run one after the other, the two scripts would list one copy each, 2 in all. Run together,
    // the one that lists first sees both, and the other sees both or, if the first copy is already
    // gone, its own: 4 or 3.
    QVERIFY2(seen.count(QStringLiteral("_index.php")) >= 3, qPrintable(seen));
    QVERIFY(seen.contains(QStringLiteral("_te_ca")));
    QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The language is the name of a preference that a project asks for. Without one, or if its program
// is missing, php8 is used. The last row names a preference that exists but is not for a PHP
// version, and it is passed over in the same way.
void tst_phplint::interpreterChoice_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected"); // a key of the programs below, or empty
    QTest::newRow("no project: php8 first") << "" << "php8";
    QTest::newRow("project picks php7") << "php7" << "php7";
    QTest::newRow("project's choice missing: php8") << "php5" << "php8";
    QTest::newRow("another preference is ignored") << "PhpExeFile" << "php8";
}

void tst_phplint::interpreterChoice()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    std::map<std::wstring, std::wstring> preferences;
    // Real executable files, so that the choice can tell an interpreter that is there from one
    // that is not. The php5 entry below is set, but its file is never created.
    const QString php8 = StandIn({});
    const QString php7 = StandIn({});
    const QString other = StandIn({});
    preferences[L"php8"] = php8.toStdWString();
    preferences[L"php7"] = php7.toStdWString();
    preferences[L"php5"] = m_dir->filePath(QStringLiteral("gone")).toStdWString();
    preferences[L"PhpExeFile"] = other.toStdWString();
    // Gives an empty string for a name that is not set, so a missing preference is an ordinary
    // answer and not an error.
    const auto lookup = [&preferences](const std::wstring &name) {
        const auto it = preferences.find(name);
        return it == preferences.end() ? std::wstring() : it->second;
    };
    const QString chosen = QString::fromStdWString(CPhpCodeChecker::ChooseInterpreter(language.toStdWString(), lookup));
    QCOMPARE(chosen, expected == QLatin1String("php8") ? php8 : php7);

    // With no interpreter preference set, a project naming another preference runs nothing.
    preferences.erase(L"php8");
    preferences.erase(L"php7");
    // The program behind PhpExeFile exists and could run, and the php5 entry still points to
    // nothing. The result is empty rather than either of them, which the checker takes as having
    // no interpreter.
    QCOMPARE(CPhpCodeChecker::ChooseInterpreter(L"PhpExeFile", lookup), std::wstring());
}

TESSEL_TEST_APP_MAIN(tst_phplint)
#include "tst_phplint.moc"
