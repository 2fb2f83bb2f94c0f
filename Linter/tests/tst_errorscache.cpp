// The errors cache the project checker keeps in the project file: its exact text form,
// values and paths with the characters XML escapes, and caches that must not be used.

#include "Linter/CAProjectHandler.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace TE::Linter;

namespace {

// Arguments come in the order the fields have in a cache value, column before line: Error(3, 4, 5,
// 6, 2502, 2, L";;") is written as "3;4;5;6;2502;2;;;".
SCAError Error(int sc, int sl, int ec, int el, int code, int type, const std::wstring &message)
{
    SCAError error;
    error.nStartCol = sc;
    error.nStartLine = sl;
    error.nEndCol = ec;
    error.nEndLine = el;
    error.nCode = code;
    error.nType = type;
    error.sMessage = message;
    return error;
}

} // namespace

class tst_errorscache : public QObject
{
    Q_OBJECT

private slots:
    void textForm()
    {
        const std::map<std::wstring, CAErrors> errors = {
            {L"/p/a&b.php", {Error(0, 2, 7, 2, 0, 1, L"x & y; it's \"bad\" <here>"), Error(1, 0, 4, 0, 2001, 1, L"")}},
            {L"/p/q\"uote.php", {Error(3, 4, 5, 6, 2502, 2, L";;")}},
        };
        // clean.php has no entry in the map, so the callback gives an empty list for it; the
        // expected text then holds no errfile element for that file.
        const std::vector<std::wstring> files = {L"/p/clean.php", L"/p/a&b.php", L"/p/q\"uote.php"};
        const std::wstring text = CCAProjectHandler::WriteCache(files, [&](const std::wstring &file) {
            auto found = errors.find(file);
            return found == errors.end() ? CAErrors() : found->second;
        });
        // The text ends with a newline, so the split yields one last empty string, which the
        // closing QString() in the expected list stands for.
        const QStringList lines = QString::fromStdWString(text).split(QLatin1Char('\n'));
        QCOMPARE(lines,
                 (QStringList{
                     QStringLiteral("<errors version=\"1.12.0\">"),
                     QStringLiteral("<errfile name=\"/p/a&amp;b.php\">"),
                     QStringLiteral("\t<error val=\"0;2;7;2;0;1;x &amp; y; it&apos;s &quot;bad&quot; &lt;here&gt;\"/>"),
                     QStringLiteral("\t<error val=\"1;0;4;0;2001;1;\"/>"),
                     QStringLiteral("</errfile>"),
                     QStringLiteral("<errfile name=\"/p/q&quot;uote.php\">"),
                     QStringLiteral("\t<error val=\"3;4;5;6;2502;2;;;\"/>"),
                     QStringLiteral("</errfile>"),
                     QStringLiteral("</errors>"),
                     QString(),
                 }));
        std::vector<std::pair<std::wstring, CAErrors>> read;
        QVERIFY(CCAProjectHandler::ReadCache(text, read));
        // The size is compared before indexing: a failed QCOMPARE returns from the test, so
        // read[0] and read[1] are reached only when both exist.
        QCOMPARE(int(read.size()), 2);
        QCOMPARE(read[0].first, std::wstring(L"/p/a&b.php"));
        QVERIFY(read[0].second == errors.at(L"/p/a&b.php"));
        QCOMPARE(read[1].first, std::wstring(L"/p/q\"uote.php"));
        QVERIFY(read[1].second == errors.at(L"/p/q\"uote.php"));
        // Without errors: the root alone.
        QCOMPARE(CCAProjectHandler::WriteCache(files, [](const std::wstring &) { return CAErrors(); }),
                 std::wstring(L"<errors version=\"1.12.0\">\n</errors>\n"));
    }

    // Messages quote the checked code, which may hold any character: the cache stays
    // well-formed and reads back as it was.
    void oddCharactersReadBack()
    {
        // XML 1.0 cannot hold ESC, form feed, NUL or U+FFFE even as character references, so
        // entity escaping alone is not enough. The literal "_x001B_" looks like an escape but is
        // plain text and must come back as those seven characters, not as ESC. A parser turns a
        // raw newline or tab in an attribute value into a space, so these need escaping too.
        const std::wstring odd = QString(QStringLiteral("esc \x1b form\f nul") + QChar(0) + QChar(0xFFFE)
                                         + QStringLiteral(" _x001B_ line\nend\ttab\r"))
                                     .toStdWString();
        const std::wstring name = L"/p/odd\x01name.php";
        const CAErrors errors{Error(0, 1, 2, 1, 7, 1, odd)};
        const std::wstring text = CCAProjectHandler::WriteCache({name}, [&](const std::wstring &) { return errors; });
        QXmlStreamReader xml(QString::fromStdWString(text));
        // atEnd() also becomes true on a parse error, so the loop ends for malformed text as well;
        // hasError() then tells the two cases apart.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        std::vector<std::pair<std::wstring, CAErrors>> read;
        QVERIFY(CCAProjectHandler::ReadCache(text, read));
        QCOMPARE(int(read.size()), 1);
        QCOMPARE(read[0].first, name);
        QCOMPARE(QString::fromStdWString(read[0].second.at(0).sMessage), QString::fromStdWString(odd));
    }

    void values_data()
    {
        QTest::addColumn<QString>("value");
        // The six numbers and the message joined by spaces; an empty message therefore leaves a
        // trailing space.
        QTest::addColumn<QString>("fields");
        QTest::newRow("plain") << "1;2;3;4;5;1;msg" << "1 2 3 4 5 1 msg";
        // Only the first six semicolons separate fields; what follows, "a;b;", is the message,
        // semicolons included.
        QTest::newRow("message with separators") << "1;2;3;4;5;1;a;b;" << "1 2 3 4 5 1 a;b;";
        // A field that is empty or no number reads as 0 and keeps its place, so the 2, 4 and 1 are
        // not shifted.
        QTest::newRow("not numbers") << "x;2;;4;y;1;" << "0 2 0 4 0 1 ";
        QTest::newRow("short") << "7;8" << "7 8 0 0 0 0 ";
        QTest::newRow("empty") << "" << "0 0 0 0 0 0 ";
    }

    void values()
    {
        QFETCH(QString, value);
        QFETCH(QString, fields);
        const SCAError e = CCAProjectHandler::ParseValue(value.toStdWString());
        // The message is filled in last, so a percent marker inside it could not be taken for a
        // place that a later arg() fills.
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(e.nStartCol).arg(e.nStartLine).arg(e.nEndCol).arg(e.nEndLine).arg(e.nCode).arg(e.nType)
                     .arg(QString::fromStdWString(e.sMessage)),
                 fields);
    }

    void unusable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("older version")
            << "<errors version=\"1.11.0\">\n<errfile name=\"/a\">\n\t<error val=\"0;0;1;0;0;1;x\"/>\n</errfile>\n</errors>\n";
        // Version and file name are intact here and the text breaks off inside a value; the whole
        // cache is still refused, with no partial entry left in the output.
        QTest::newRow("damaged") << "<errors version=\"1.12.0\">\n<errfile name=\"/a\">\n\t<error val=\"0;0";
        QTest::newRow("foreign") << "<project><x/></project>";
        QTest::newRow("not xml") << "errors & more";
    }

    void unusable()
    {
        QFETCH(QString, text);
        std::vector<std::pair<std::wstring, CAErrors>> read;
        QVERIFY(!CCAProjectHandler::ReadCache(text.toStdWString(), read));
        QVERIFY(read.empty());
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("php") << "index.php" << false;
        // The inner extension decides: this path ends in .php like index.php, yet it is skipped.
        QTest::newRow("inc") << "lib/tools.inc.php" << true;
        QTest::newRow("css.php") << "style.css.php" << true;
        QTest::newRow("html") << "a/page.html" << true;
        QTest::newRow("bootstrap") << "vendor/bootstrap/x.php" << true;
        QTest::newRow("Bootstrap") << "Bootstrap.php" << false;
        // Not being PHP is no reason by itself to skip a file: this one is kept, while page.html
        // is skipped.
        QTest::newRow("qss") << "theme.qss" << false;
    }

    void nameFilters()
    {
        QFETCH(QString, relative);
        QFETCH(bool, skipped);
        QCOMPARE(CCAProjectHandler::IsSkippedPath(relative.toStdWString()), skipped);
    }
};

// The tests handle only strings and lists, so an application object without a GUI is enough and no
// display is needed.
QTEST_GUILESS_MAIN(tst_errorscache)
#include "tst_errorscache.moc"
