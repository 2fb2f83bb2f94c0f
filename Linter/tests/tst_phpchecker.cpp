// The PHP statement checker on the syntax parser's real PHP regions: what it must
// reject (php -l rejects each too), the warnings, modern PHP it must accept (also with
// CRLF line ends), the recovery after an error, every cut of a file, bad input, and its
// registration with the parser.

#include "Linter/PhpSyntaxParser.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/WebLanguages.h"
#include "Outside/Parser/tests/CountingNew.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

using TE::Linter::CAErrors;
using TE::Linter::CPhpSyntaxParser;
using TE::Linter::SCAError;
using TE::SyntaxParser::CParseDriver;
using TE::SyntaxParser::CStatesRegistry;

namespace {

// Errors and warnings of one check of the text.
CAErrors Check(const QString &text)
{
    // The handler is added before SetText because the check happens while the driver parses; added
    // later it would see none of this text. It is taken out again before both locals go, so the
    // driver is never left with a pointer to a destroyed checker. GetErrors is read after the
    // removal: the findings belong to the checker, not to the driver.
    CParseDriver driver;
    TE::SyntaxParser::InstallWebLanguages(driver);
    CPhpSyntaxParser checker(&CStatesRegistry::Get(), nullptr);
    checker.SetFileName(L"test.php");
    driver.AddRegionHandler(&checker);
    driver.SetText(text.toStdWString());
    driver.RemoveRegionHandler(&checker);
    return checker.GetErrors();
}

// "code@line:column" (from 1) of the findings of one type.
QStringList Findings(const CAErrors &errors, int type)
{
    QStringList list;
    for (const SCAError &e : errors) {
        if (e.nType == type)
            list << QStringLiteral("%1@%2:%3")
                        .arg(e.nCode)
                        .arg(e.nStartLine + 1)
                        .arg(e.nStartCol + 1);
    }
    return list;
}

// With the variable unset the path becomes "/Linter/tests/data/modern.php", which normally does
// not open; ReadFixture then gives an empty string instead of stopping the run.
QString FixturePath()
{
    return qEnvironmentVariable("TESSEL_SOURCE_DIR")
           + QStringLiteral("/Linter/tests/data/modern.php");
}

// An empty result stands for an unreadable fixture. acceptsModernPhp tests for it directly, and
// everyCut notices it through its minimum number of cuts.
QString ReadFixture()
{
    QFile file(FixturePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// php -l's verdict on the text: true when it accepts it.
bool PhpAccepts(const QString &text, QByteArray *output = nullptr)
{
    // The folder and the file in it are deleted when this goes out of scope, so calls do not see
    // each other's text.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.php"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    // Closing flushes the buffered bytes; without it php could read an empty or partial file.
    file.close();
    QProcess php;
    // Where php prints a parse error, standard output or standard error, depends on its ini
    // settings. Merged, the message reaches the caller's output in either case.
    php.setProcessChannelMode(QProcess::MergedChannels);
    php.start(QStringLiteral("php"), {QStringLiteral("-l"), path});
    if (!php.waitForFinished(60000))
        return false;
    if (output)
        *output = php.readAll();
    // The exit code means nothing after a crash, so a normal exit is asked for first. php -l exits
    // with 0 when the syntax is valid and with another value when it is not.
    return php.exitStatus() == QProcess::NormalExit && php.exitCode() == 0;
}

} // namespace

class tst_phpchecker : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this first and skips all test functions if it fails. That matters here because
    // PhpAccepts also returns false when php cannot be started: without this check, a machine
    // lacking php would look like one whose php rejects every snippet.
    void initTestCase()
    {
        QProcess php;
        php.start(QStringLiteral("php"), {QStringLiteral("-v")});
        QVERIFY2(php.waitForFinished(30000) && php.exitCode() == 0,
                 "php-cli is needed (scripts/deps.sh)");
    }

    void rejects_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // Each snippet follows "<?php\n": its first line is line 2.
        QTest::newRow("missing ;") << "$a = 1\n$b = 2;"
                                   << "102@3:1";
        // The columns are f 1, o 2, o 3, ( 4, 1 5, the comma 6, a blank 7, 2 8 and ; 9: the ";"
        // arrives while the call still waits for its ")".
        QTest::newRow("unclosed call") << "foo(1, 2;"
                                       << "101@2:9";
        // The first "=>" at column 9 is fine; the second, at column 14, is the error, since an
        // element takes one key.
        QTest::newRow("two => in one element") << "$x = [1 => 2 => 3];"
                                               << "101@2:14";
        QTest::newRow("unclosed parenthesis") << "$a = (1 + 2;"
                                              << "101@2:12";
        QTest::newRow("if without (") << "if $x {\n}"
                                      << "251@2:4";
        QTest::newRow("else without if") << "else {\n}"
                                         << "252@2:1";
        QTest::newRow("switch without (") << "switch $x {\n}"
                                          << "351@2:8";
        QTest::newRow("case ending in )") << "switch ($x) {\ncase 1)\n}"
                                          << "351@3:7";
        QTest::newRow("catch without (") << "try {\n} catch Exception $e {\n}"
                                         << "501@3:9";
        // Two ";" separate the three clauses of a for. The third one, at column 14, is reported
        // where a ")" had to come.
        QTest::newRow("fourth for clause") << "for ($i;$i;$i;) {\n}"
                                           << "451@2:14";
        QTest::newRow("while without (") << "while $x {\n}"
                                         << "401@2:7";
        // The word "while" does not start a new loop here: it closes the do, and so needs its own
        // ";". The finding is on "echo", the first token after the condition.
        QTest::newRow("do-while without ;") << "do {} while ($x) echo 1;"
                                            << "102@2:18";
        QTest::newRow("foreach without (") << "foreach $a as $v {\n}"
                                           << "301@2:9";
        QTest::newRow("function without parameters") << "function foo {\n}"
                                                     << "202@2:14";
        QTest::newRow("word after parameters") << "function f() bar {\n}"
                                               << "204@2:14";
        QTest::newRow("word after class name") << "class A b {\n}"
                                               << "551@2:9";
        QTest::newRow("extends nothing") << "class A extends {\n}"
                                         << "551@2:17";
        QTest::newRow("namespace with -") << "namespace A-B;"
                                          << "601@2:12";
        QTest::newRow("global without ,") << "global $a $b;"
                                          << "101@2:11";
        QTest::newRow("const without value") << "const A = ;"
                                             << "101@2:11";
        QTest::newRow("use without ;") << "use A\\B\nuse C;"
                                       << "601@3:1";
        QTest::newRow("property without ;") << "class P {\n public $a\n public $b;\n}"
                                            << "102@4:2";
        QTest::newRow("method header") << "interface I {\n function f(): int\n function g();\n}"
                                       << "204@4:2";
        QTest::newRow("strict_types with a body") << "declare(strict_types=1)\nnamespace A;"
                                                  << "102@3:1";
        // Columns count UTF-16 units, as the editor's do: the emoji takes two.
        QTest::newRow("unclosed call after an emoji")
            << QString::fromUtf8("foo('\xF0\x9F\x92\xA9', 2;") << "101@2:12";
    }

    // Both judges see the same text. php has to reject it first, so a row cannot demand an error
    // for code that is valid PHP. The comparison is with a list of exactly one finding: a second
    // error caused by the first would fail the row as well.
    void rejects()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        const QString text = QStringLiteral("<?php\n") + code + QStringLiteral("\n");
        QByteArray lint;
        QVERIFY2(!PhpAccepts(text, &lint), "php -l accepts it");
        QCOMPARE(Findings(Check(text), 1), QStringList{expected});
    }

    // Warnings are for code that php accepts but that is probably a slip. An empty body is
    // reported on its ";": in "if ($x);" that is column 8. Findings about a repetition name all
    // the places involved, not just the later one, so those rows expect two or three entries.
    void warnings_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty if body") << "if ($x);" << QStringList{"901@2:8"};
        QTest::newRow("empty else body") << "if ($x) {} else;" << QStringList{"901@2:16"};
        QTest::newRow("empty loop body") << "while ($x);" << QStringList{"901@2:11"};
        // A condition is placed right after its "(": column 5 for the if and column 25 for the
        // elseif.
        QTest::newRow("same conditions")
            << "if ($a == 1) {} elseif ($a == 1) {}" << QStringList{"254@2:5", "254@2:25"};
        // Blanks do not count when conditions are compared, but they do count for the position:
        // the second finding is at column 20, the blank after "(", and not at 21 where "$a"
        // starts. "else if" in two words belongs to the same chain as "elseif".
        QTest::newRow("same conditions, blanks around")
            << "if ($a) {} elseif ( $a ) {} else if ($a) {}"
            << QStringList{"254@2:5", "254@2:20", "254@2:38"};
        // Variable names in PHP are case-sensitive, so $a and $A are two different conditions.
        QTest::newRow("different case is no duplicate")
            << "if ($a) {} elseif ($A) {}" << QStringList{};
        // An inner loop that reuses the outer loop's key overwrites it. Both variables are
        // reported, at column 16 and, four blanks further in, at column 20. A repeated key has
        // code 302, a repeated value 303.
        QTest::newRow("nested foreach, same key")
            << "foreach ($a as $k => $v) {\n    foreach ($v as $k => $w) {\n    }\n}"
            << QStringList{"302@2:16", "302@3:20"};
        QTest::newRow("nested foreach, same value")
            << "foreach ($a as $v) {\n    foreach ($b as $v) {\n    }\n}"
            << QStringList{"303@2:16", "303@3:20"};
        // The same name is harmless once the first loop has ended; this row fails if a loop's
        // variables stay on record after its body.
        QTest::newRow("loops one after the other")
            << "foreach ($a as $v) {}\nforeach ($b as $v) {}" << QStringList{};
        // The keys are made of characters that take two UTF-16 units apiece. The array is valid,
        // with two different keys and a trailing comma, so neither an error nor a warning may come
        // up.
        QTest::newRow("keys beyond the basic plane")
            << QString::fromUtf8("$a = [\n    ['\xF0\x9F\x92\xA9' => 'x'],\n    "
                                 "'\xF0\x90\x8C\xB0\xF0\x90\x8C\xBB' => [1, 2],\n];")
            << QStringList{};
    }

    // The reverse of rejects(): php must accept the text, the checker must find no error in it,
    // and its warnings must match in number, order and place. Both lists come from one pass.
    void warnings()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        const QString text = QStringLiteral("<?php\n") + code + QStringLiteral("\n");
        QVERIFY2(PhpAccepts(text), "php -l rejects it");
        const CAErrors found = Check(text);
        QCOMPARE(Findings(found, 1), QStringList());
        QCOMPARE(Findings(found, 2), expected);
    }

    // Every construct of current PHP that php -l accepts; the same with CRLF line ends.
    void acceptsModernPhp()
    {
        const QString text = ReadFixture();
        QVERIFY(!text.isEmpty());
        // Takes php's own message, which is shown if it rejects the fixture; that points to a php
        // too old for the fixture, or to a mistake in the fixture, before the checker is blamed.
        QByteArray lint;
        QVERIFY2(PhpAccepts(text, &lint), lint.constData());
        QCOMPARE(Findings(Check(text), 1), QStringList());
        // The plain replacement expects a fixture with bare LF ends; an existing CRLF would get a
        // second CR. php judges the converted text too, so a failure afterwards is the checker's
        // own.
        QString crlf = text;
        crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QVERIFY(PhpAccepts(crlf));
        QCOMPARE(Findings(Check(crlf), 1), QStringList());
    }

    // A NUL byte inside a string or a comment is text, as php reads it.
    void nulBytesAreText()
    {
        // arg() fills in all four places marked %1 at once: a single-quoted string, a
        // double-quoted string, a line comment and a block comment. The call after the block
        // comment shows that reading goes on behind the NUL.
        const QChar nul(0);
        const QString clean
            = QStringLiteral("<?php f('%1');\nf(\"a%1b\"); // x%1y\n/* %1 */ g();\n").arg(nul);
        QVERIFY2(PhpAccepts(clean), "php -l rejects it");
        QCOMPARE(Findings(Check(clean), 1), QStringList());
        // The counterpart: the NUL must not end the check early either. The missing ";" behind it
        // is still found, on "g" at 2:1.
        const QString missing = QStringLiteral("<?php f('%1')\ng();\n").arg(nul);
        QVERIFY(!PhpAccepts(missing));
        QCOMPARE(Findings(Check(missing), 1), QStringList{QStringLiteral("102@2:1")});
    }

    // The HTML holds text that would be three errors in PHP. The first comparison is with a wholly
    // empty list, so warnings are excluded there too. In the last text the two earlier regions are
    // valid, and the unclosed call is reported at column 46, where its "?>" begins: the closing
    // tag acts as the statement's end and so comes too early for the ")".
    void textOutsidePhpIsNotChecked()
    {
        QCOMPARE(Check(QStringLiteral("<p>if $x { foo(1, 2; class A b {</p>\n")), CAErrors());
        QCOMPARE(
            Findings(Check(QStringLiteral("<p>if $x {</p><?php $a = 1; ?><p>foo(1, 2;</p>")), 1),
            QStringList());
        // "?>" ends the statement; "<?=" echoes.
        QCOMPARE(
            Findings(Check(QStringLiteral("<?php $a = 1 ?><b><?= $a, $b ?></b><?= foo(1 ?>")), 1),
            QStringList{"101@1:46"});
    }

    // After an error the checker looks for a place to resume, and each text tests one such place.
    // In "$a = 1 2 3 4;" the stray 2 at column 8 is reported, while 3 and 4 are skipped up to the
    // ";". In "foo(1;" the faulty token is itself the ";", so it has to count as the end already;
    // skipping on to the next ";" would swallow "$b = 1 2;" and lose the second finding.
    void oneErrorPerStatement()
    {
        // The rest of a faulty statement is skipped; the next one is checked again.
        QCOMPARE(Findings(Check(QStringLiteral("<?php\n$a = 1 2 3 4;\n$b = 1 2;\n$c = 3;\n")), 1),
                 (QStringList{"102@2:8", "102@3:8"}));
        // An error at a ";" does not take the next statement with it.
        QCOMPARE(Findings(Check(QStringLiteral("<?php\nfoo(1;\n$b = 1 2;\n")), 1),
                 (QStringList{"101@2:6", "102@3:8"}));
        // An error inside a block leaves the block's end and the rest of the file.
        QCOMPARE(
            Findings(Check(QStringLiteral("<?php\nfunction f() {\n  $a = 1 2;\n}\nfoo(;\n")), 1),
            (QStringList{"102@3:10", "101@5:5"}));
        // A class body goes on after a faulty member.
        QCOMPARE(Findings(Check(QStringLiteral(
                              "<?php\nclass A {\n  public $a 1;\n  function f() x {}\n}\n")),
                          1),
                 (QStringList{"102@3:13", "204@4:16"}));
    }

    // The fixture cut after every token: no crash, no hang.
    void everyCut()
    {
        const QString text = ReadFixture();
        // This pass has no checker attached. It only supplies the regions whose ends become the
        // cuts.
        CParseDriver driver;
        TE::SyntaxParser::InstallWebLanguages(driver);
        driver.SetText(text.toStdWString());
        const std::wstring whole = text.toStdWString();
        std::vector<size_t> ends;
        std::vector<size_t> starts{0};
        for (size_t i = 0; i < whole.size(); ++i) {
            if (whole[i] == L'\n')
                starts.push_back(i + 1);
        }
        for (const auto &region : driver.GetRegions()) {
            // Guards the index below: an end on a line past the last known one is left out.
            if (size_t(region.m_ptEnd.y) < starts.size())
                ends.push_back(starts[size_t(region.m_ptEnd.y)] + size_t(region.m_ptEnd.x));
        }
        // Several regions can end at the same place, and a cut there need be tried once. unique()
        // drops only neighbouring duplicates, so the sort has to come first.
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
        // Keeps the test from passing on next to nothing, for instance with an empty fixture or a
        // parse that gives few regions.
        QVERIFY(ends.size() > 500);
        QElapsedTimer timer;
        timer.start();
        // Each prefix is parsed from scratch with a new driver and checker. The findings are
        // thrown away, since what a cut file should report is not the point.
        for (size_t end : ends)
            Check(QString::fromStdWString(whole.substr(0, std::min(end, whole.size()))));
        qInfo("%zu cuts in %lld ms", ends.size(), qint64(timer.elapsed()));
    }

    // Texts that no one writes by hand: noise, extreme nesting and a half file. They test that the
    // check ends, not what it finds.
    void badInput_data()
    {
        QTest::addColumn<QString>("text");
        // A fixed seed gives the same bytes in every run, so a failure can be repeated.
        QRandomGenerator random(38);
        QByteArray bytes(200000, '\0');
        for (char &c : bytes)
            c = char(random.bounded(256));
        // Latin-1 turns each byte into one character, so all 200000 arrive, control characters
        // included. The UTF-8 row decodes the same bytes, and invalid sequences become replacement
        // characters. The opening tag in front puts the noise into PHP code.
        QTest::newRow("binary") << QStringLiteral("<?php ") + QString::fromLatin1(bytes);
        QTest::newRow("binary, UTF-8") << QStringLiteral("<?php ") + QString::fromUtf8(bytes);
        // At this depth, a check that calls itself once for each level risks running out of stack,
        // and one that rescans the rest at each level becomes very slow. Some rows close what they
        // open; the parentheses, ifs and closures stay open until the text ends.
        const int deep = 10000;
        QTest::newRow("parentheses")
            << QStringLiteral("<?php $a = ") + QString(deep, QLatin1Char('('));
        QTest::newRow("brackets") << QStringLiteral("<?php $a = ") + QString(deep, QLatin1Char('['))
                                         + QString(deep, QLatin1Char(']')) + QStringLiteral(";");
        QTest::newRow("blocks") << QStringLiteral("<?php ") + QString(deep, QLatin1Char('{'))
                                       + QString(deep, QLatin1Char('}'));
        QTest::newRow("ifs") << QStringLiteral("<?php ")
                                    + QStringLiteral("if ($a) { ").repeated(deep);
        QTest::newRow("closures") << QStringLiteral("<?php $f = ")
                                         + QStringLiteral("function () { return ").repeated(deep);
        QTest::newRow("truncated") << ReadFixture().left(ReadFixture().size() / 2);
    }

    // The limit is generous so that a slow machine passes; it is there to catch a running time
    // that explodes with the input's size.
    void badInput()
    {
        QFETCH(QString, text);
        QElapsedTimer timer;
        timer.start();
        Check(text);
        QVERIFY2(timer.elapsed() < 30000, "too slow");
    }

    // A checker keeps what its pass found, not what it read: once a pass has ended, the
    // checker gives back the text of the pass (four bytes a character) and its tokens.
    void finishedPassHoldsNoText_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("clean") << QString() << QStringList();
        QTest::newRow("an error") << QStringLiteral("$z = 1\n$y = 2;\n")
                                  << QStringList{"102@20003:1"};
    }

    void finishedPassHoldsNoText()
    {
        QFETCH(QString, tail);
        QFETCH(QStringList, errors);
        QString text = QStringLiteral("<?php\n");
        // Long enough for kept text to stand out: without a tail this makes 588896 characters,
        // over 2.3 million bytes at four bytes each, against a limit of 73612.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("$a%1 = f($b, 'x', [1, 2]);\n").arg(i);
        text += tail;
        CParseDriver driver;
        TE::SyntaxParser::InstallWebLanguages(driver);
        // On the heap so that the checker can be destroyed on its own below, while the driver
        // stays alive and its memory remains out of the sum.
        auto checker = std::make_unique<CPhpSyntaxParser>(&CStatesRegistry::Get(), nullptr);
        driver.AddRegionHandler(checker.get());
        driver.SetText(text.toStdWString());
        // The driver must forget the checker before reset() destroys it.
        driver.RemoveRegionHandler(checker.get());
        QCOMPARE(Findings(checker->GetErrors(), 1), errors);
        // The drop in the counter across reset() is what the checker still owned. Nothing else may
        // be allocated or freed between the two readings, or it would be counted too.
        const long long held = CountingNew::g_nLive.load();
        checker.reset();
        const long long kept = held - CountingNew::g_nLive.load();
        QVERIFY2(
            kept < text.size() / 8,
            qPrintable(QStringLiteral("%1 bytes for %2 characters").arg(kept).arg(text.size())));
    }

    // The parser holds the checker only while it is attached: a dropped checker is
    // unregistered at once, and the parser never calls it again.
    void droppedCheckerIsUnregistered()
    {
        // AttachToParser takes the shared driver. The end of this test relies on this being the
        // one strong reference: the checker must not keep the driver alive.
        auto driver = boost::make_shared<CParseDriver>();
        TE::SyntaxParser::InstallWebLanguages(*driver);
        {
            // The inner block ends the life of this checker. The count of 0 right after it shows
            // both that attaching did not prolong that life and that the checker took itself out.
            auto checker = boost::make_shared<CPhpSyntaxParser>(&CStatesRegistry::Get(), nullptr);
            checker->AttachToParser(driver);
            QCOMPARE(driver->GetRegionHandlerCount(), size_t(1));
            driver->SetText(L"<?php\nfoo(1, 2;\n");
            QCOMPARE(Findings(checker->GetErrors(), 1), QStringList{"101@2:9"});
            // Twice: one set of findings.
            driver->Reparse();
            QCOMPARE(Findings(checker->GetErrors(), 1), QStringList{"101@2:9"});
        }
        QCOMPARE(driver->GetRegionHandlerCount(), size_t(0));
        // This text has an error, so a checker that was still registered would have work to do
        // here, on freed memory.
        driver->SetText(L"<?php\n$a = 1\n$b;\n");
        // A parser that went first leaves a checker with nothing to unregister from.
        auto checker = boost::make_shared<CPhpSyntaxParser>(&CStatesRegistry::Get(), nullptr);
        checker->AttachToParser(driver);
        QVERIFY(checker->IsAttached());
        driver.reset();
        QVERIFY(!checker->IsAttached());
    }
};

// No window is needed: a core application is enough to run php through QProcess.
QTEST_GUILESS_MAIN(tst_phpchecker)
#include "tst_phpchecker.moc"
