// The web checkers and the project check in the real program: an HTML page with an
// unknown tag and a style sheet with a misspelt property are listed in the "Errors" bar;
// a project's files are linted on a worker when the parser is ready, their errors are
// cached in the project file when it closes and come back when it opens again, when only
// the files changed meanwhile are linted; a language change restarts the check; only one
// interpreter ever runs.

#include "App/tests/ProbeRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char kBad[] = "<?php\n$a = 1 ; & $b;\n";
const char kGood[] = "<?php\n$a = 1;\n";
// A project of the folder's files, never closed.
const char kProject[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                        "<settings><PM_URL><![CDATA[http://localhost/site/]]></PM_URL></settings>\n"
                        "</project>\n";

QStringList Files(const QJsonObject &result)
{
    QStringList files;
    for (const QJsonValue &row : result.value(QStringLiteral("rows")).toArray())
        files << row.toArray().at(1).toString();
    files.sort();
    return files;
}

QStringList Messages(const QJsonObject &result)
{
    QStringList messages;
    for (const QJsonValue &row : result.value(QStringLiteral("rows")).toArray())
        messages << row.toArray().at(1).toString() + QLatin1Char('|') + row.toArray().at(2).toString();
    messages.sort();
    return messages;
}

QJsonObject Rows(int until = -1)
{
    return until < 0 ? step(QStringLiteral("errorRows"), {})
                     : step(QStringLiteral("errorRows"), {{QStringLiteral("until"), until}});
}

QJsonObject Project(const QJsonObject &args)
{
    return step(QStringLiteral("project"), args);
}

QJsonObject WaitReady()
{
    return step(QStringLiteral("waitReady"), {{QStringLiteral("ms"), 60000}});
}

// The status bar's texts until the check's layer has come and gone.
QJsonObject WatchCheck(int ms = 60000)
{
    return step(QStringLiteral("statusWatch"),
                {{QStringLiteral("after"), QStringLiteral("Check project...")},
                 {QStringLiteral("until"), QStringLiteral("Ready")},
                 {QStringLiteral("ms"), ms}});
}

QStringList Strings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out << item.toString();
    return out;
}

QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class tst_projectcheckprogram : public QObject
{
    Q_OBJECT

private slots:
    void htmlAndCssRowsInTheErrorsBar()
    {
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("page.html"));
        const QString sheet = dir.filePath(QStringLiteral("style.css"));
        QVERIFY(writeAll(page, "<html><body>\n<bar>x</bar>\n</body></html>\n"));
        QVERIFY(writeAll(sheet, "p {\n  colr: red;\n}\n"));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box,
                                  {open(page, QStringLiteral("h")), open(sheet, QStringLiteral("c")),
                                   waitMs(3000), Rows(2)});
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(Messages(resultAt(run, 3)),
                 (QStringList{page + QStringLiteral(" - 2|Illegal HTML tag name"),
                              sheet + QStringLiteral(" - 2|Illegal CSS style attribute name")}));
    }

    // The project check of pages that hold SVG, custom elements and the XML a PHP file
    // prints lists what is wrong and nothing else.
    void projectCheckWithoutFalseAlarms()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site"));
        const QString about = site + QStringLiteral("/about.php");
        const QString rsd = site + QStringLiteral("/xmlrpc.php");
        const QString bad = site + QStringLiteral("/bad.php");
        QVERIFY(writeAll(about, "<?php $title = 'About'; ?>\n<div class=\"about__image\">\n"
                                "<svg width=\"48\" height=\"48\" viewBox=\"0 0 48 48\" fill=\"none\" "
                                "xmlns=\"http://www.w3.org/2000/svg\" aria-hidden=\"true\" focusable=\"false\">\n"
                                "<rect width=\"48\" height=\"48\" rx=\"4\" fill=\"#1E1E1E\"/>\n"
                                "<path fill-rule=\"evenodd\" clip-rule=\"evenodd\" d=\"M29.25 18.75v2.5\"/>\n"
                                "</svg><wp-notice data-id=\"1\" aria-live=\"polite\"></wp-notice></div>\n"
                                "<style>\n.x {\n\tbox-shadow: 0 0 0 1px #4f94d4,\n\t\t0 0 2px 1px red;\n"
                                "\tbackground: url(data:image/png;base64,iVBORw0KGgo=);\n}\n</style>\n"));
        QVERIFY(writeAll(rsd, "<?php\nif ( isset( $_GET['rsd'] ) ) {\n"
                              "\theader( 'Content-Type: text/xml; charset=UTF-8', true );\n"
                              "\techo '<?xml version=\"1.0\" encoding=\"UTF-8\"?' . '>';\n\t?>\n"
                              "<rsd version=\"1.0\" xmlns=\"http://archipelago.phrasewise.com/rsd\">\n"
                              "\t<service>\n\t\t<engineName>WordPress</engineName>\n\t\t<apis>\n"
                              "\t\t\t<api name=\"WordPress\" blogID=\"1\" preferred=\"true\" apiLink=\"x\" />\n"
                              "\t\t</apis>\n\t</service>\n</rsd>\n\t<?php\n\texit;\n}\n"));
        QVERIFY(writeAll(bad, "<?php $a = 1; ?>\n<div clas=\"x\"><dvi></dvi></div>\n"));
        const QString project = site + QStringLiteral("/site.tepprj");
        QVERIFY(writeAll(project, kProject));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box, {Project({{QStringLiteral("path"), project}}), WaitReady(), WatchCheck(),
                                        waitMs(1500), Rows(2)});
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(Messages(resultAt(run, 4)),
                 (QStringList{bad + QStringLiteral(" - 2|Illegal HTML tag attribute name"),
                              bad + QStringLiteral(" - 2|Illegal HTML tag name")}));
    }

    // A project closed after its files last changed: a cache of the current version is
    // restored and nothing is linted; any other cache counts as none and every file is.
    void cacheVersions_data()
    {
        QTest::addColumn<QByteArray>("cache");
        QTest::addColumn<bool>("used");
        QTest::newRow("1.12.0") << QByteArray("<errors version=\"1.12.0\">\n<errfile name=\"A\">\n"
                                              "\t<error val=\"0;1;3;1;2001;1;cached &amp; kept; &quot;x&quot;\"/>\n"
                                              "</errfile>\n</errors>\n")
                                << true;
        QTest::newRow("1.11.0") << QByteArray("<errors version=\"1.11.0\">\n<errfile name=\"A\">\n"
                                              "\t<error val=\"0;1;3;1;2001;1;cached\"/>\n</errfile>\n</errors>\n")
                                << false;
        QTest::newRow("foreign") << QByteArray("<errors><errfile name=\"A\"><junk val=\"1\"/></errfile></errors>\n")
                                 << false;
    }

    void cacheVersions()
    {
        QFETCH(QByteArray, cache);
        QFETCH(bool, used);
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site"));
        const QString a = site + QStringLiteral("/a.php");
        QVERIFY(writeAll(a, kGood));
        QVERIFY(writeAll(site + QStringLiteral("/b.php"), kGood));
        const QString project = site + QStringLiteral("/site.tepprj");
        // Closed "later" than any file changed.
        const QByteArray closed = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 100);
        QVERIFY(writeAll(project,
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                         "<settings><PM_URL><![CDATA[http://localhost/site/]]></PM_URL></settings>\n"
                         "<lasttime value=\"" + closed + "\"/>\n"
                         + cache.replace("\"A\"", "\"" + a.toUtf8() + "\"") + "</project>\n"));
        const QString log = dir.filePath(QStringLiteral("lint.log"));
        const QString counting = dir.filePath(QStringLiteral("countingphp"));
        QVERIFY(writeAll(counting, QStringLiteral("#!/bin/sh\necho \"$2\" >> '%1'\n'%2' \"$@\"\n")
                                       .arg(log, QStandardPaths::findExecutable(QStringLiteral("php")))
                                       .toUtf8()));
        QFile(counting).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppSandbox box;
        QVERIFY(box.isValid());
        {
            QDir().mkpath(QFileInfo(box.configFile()).path());
            QSettings stored(box.configFile(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("Variables/php8"), counting);
        }
        const SRun run = runSteps(box, {Project({{QStringLiteral("path"), project}}), WaitReady(), Rows(), WatchCheck(5000)});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QStringList restored = used ? QStringList{a + QStringLiteral(" - 2|cached & kept; \"x\"")} : QStringList();
        QCOMPARE(Messages(resultAt(run, 2)), restored);
        QStringList linted = ReadLines(log);
        linted.sort();
        const QStringList all{a, site + QStringLiteral("/b.php")};
        QCOMPARE(linted, used ? QStringList() : all);
    }

    void projectCheckCacheAndRestart()
    {
        QTemporaryDir dir;
        // The project's own folder name holds a filtered word: only paths inside the
        // project count.
        const QString site = dir.filePath(QStringLiteral("bootstrap-site"));
        const QString a = site + QStringLiteral("/a.php");
        const QString b = site + QStringLiteral("/b.php");
        const QString c = site + QStringLiteral("/c.php");
        const QString amp = site + QStringLiteral("/x&y.php");
        QVERIFY(writeAll(a, kBad));
        QVERIFY(writeAll(b, kGood));
        QVERIFY(writeAll(amp, kBad));
        QVERIFY(writeAll(site + QStringLiteral("/lib/tools.inc.php"), kBad));
        QVERIFY(writeAll(site + QStringLiteral("/style.css.php"), kBad));
        QVERIFY(writeAll(site + QStringLiteral("/big.php"), QByteArray(kBad) + QByteArray(1000001, ' ')));
        const QString project = site + QStringLiteral("/site.tepprj");
        QVERIFY(writeAll(project, kProject));
        // The interpreter: the real one, counted, and told when two run at once.
        const QString log = dir.filePath(QStringLiteral("lint.log"));
        const QString lock = dir.filePath(QStringLiteral("lint.lock"));
        const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
        QVERIFY(!php.isEmpty());
        const QString counting = dir.filePath(QStringLiteral("countingphp"));
        QVERIFY(writeAll(counting,
                         QStringLiteral("#!/bin/sh\n"
                                        "mkdir '%1' 2>/dev/null || echo OVERLAP >> '%2'\n"
                                        "echo \"$2\" >> '%2'\n"
                                        "sleep 0.4\n"
                                        "'%3' \"$@\"\n"
                                        "code=$?\n"
                                        "rmdir '%1'\n"
                                        "exit $code\n")
                             .arg(lock, log, php)
                             .toUtf8()));
        QFile(counting).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppSandbox box;
        QVERIFY(box.isValid());
        {
            QDir().mkpath(QFileInfo(box.configFile()).path());
            QSettings stored(box.configFile(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("Variables/php8"), counting);
        }
        QJsonArray steps;
        steps << Project({{QStringLiteral("path"), project}}) // 0
              << WaitReady() << WatchCheck()                  // 1, 2
              << Rows(2)                                      // 3
              << Project({{QStringLiteral("close"), 0}})      // 4
              << Rows()                                       // 5
              << waitMs(1100)                                 // 6
              << step(QStringLiteral("writeDisk"), {{QStringLiteral("path"), b}, {QStringLiteral("text"), QString::fromLatin1(kBad)}})
              << step(QStringLiteral("writeDisk"), {{QStringLiteral("path"), c}, {QStringLiteral("text"), QString::fromLatin1(kBad)}})
              << Project({{QStringLiteral("path"), project}}) // 9
              << WaitReady()                                  // 10
              << Rows()                                       // 11: restored at once
              << WatchCheck() << Rows(4)                      // 12, 13
              // A language change while a check runs: it stops, one full check follows.
              << Project({{QStringLiteral("languageChanged"), true}}) // 14
              << waitMs(300)
              << Project({{QStringLiteral("languageChanged"), true}}) // 16
              << WatchCheck() << Rows(4)                              // 17, 18
              << Project({{QStringLiteral("value"), QStringLiteral("errors")}, {QStringLiteral("close"), 1}}) // 19
              << Rows();                                              // 20
        const SRun run = runSteps(box, steps);
        QVERIFY2(run.ok, run.stderrText.constData());

        const QString line2 = QStringLiteral(" - 2");
        // The first check: every file but the filtered and the large ones.
        QCOMPARE(Files(resultAt(run, 3)), (QStringList{a + line2, amp + line2}));
        QVERIFY(Strings(resultAt(run, 2).value(QStringLiteral("texts"))).contains(QStringLiteral("Check project...")));
        QCOMPARE(Strings(resultAt(run, 2).value(QStringLiteral("texts"))).last(), QStringLiteral("Ready"));
        // An ordinary close takes the project's rows away.
        QCOMPARE(Files(resultAt(run, 5)), QStringList());
        // Reopened: the cached rows are back before anything ran, the same as before.
        QCOMPARE(Messages(resultAt(run, 11)), Messages(resultAt(run, 3)));
        QCOMPARE(Files(resultAt(run, 13)), (QStringList{a + line2, b + line2, c + line2, amp + line2}));
        // The status bar showed the check and is back to "Ready", also after the stop.
        QCOMPARE(Strings(resultAt(run, 17).value(QStringLiteral("texts"))).last(), QStringLiteral("Ready"));
        QCOMPARE(Files(resultAt(run, 18)), (QStringList{a + line2, b + line2, c + line2, amp + line2}));
        // Closing with the application's flag keeps the rows.
        QCOMPARE(Files(resultAt(run, 20)), Files(resultAt(run, 18)));
        QVERIFY(resultAt(run, 19).value(QStringLiteral("value")).toString().contains(QStringLiteral("x&amp;y.php")));

        const QStringList lines = ReadLines(log);
        QVERIFY2(!lines.contains(QStringLiteral("OVERLAP")), qPrintable(lines.join(QLatin1Char(' '))));
        for (const QString &never : {QStringLiteral("tools.inc.php"), QStringLiteral("style.css.php"), QStringLiteral("big.php")}) {
            for (const QString &line : lines)
                QVERIFY2(!line.endsWith(never), qPrintable(line));
        }
        QStringList first = lines.mid(0, 3);
        first.sort();
        QCOMPARE(first, (QStringList{a, b, amp}));
        // After the reopen only the created and the modified file were linted.
        QStringList second = lines.mid(3, 2);
        second.sort();
        QCOMPARE(second, (QStringList{b, c}));
        // The language changes: the running full check stopped, one full check ran to
        // its end (every file, in the project's order, as the last four lines).
        QStringList last = lines.mid(lines.size() - 4);
        last.sort();
        QCOMPARE(last, (QStringList{a, b, c, amp}));
        QVERIFY2(lines.size() < 5 + 4 + 4, qPrintable(lines.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(tst_projectcheckprogram)
#include "tst_projectcheckprogram.moc"
