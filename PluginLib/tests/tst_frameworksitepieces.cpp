// The framework skeleton's per-site pieces that need no parser: the database handler's
// reader, port rule and record (over a small grammar of the test's own), the locked
// store under two threads, and the help handler's index grammar, loading and topic query
// for contexts without parents.
#include "App/tests/TestFrame.h"
#include "Lib/MessageBox.h"
#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"
#include "PluginLib/Framework/FrameworkHelpHandler.h"
#include "PluginLib/Framework/LockedStore.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"
#include "PluginLib/tests/FolderTestApp.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <map>
#include <vector>

using namespace TE;
using TE::DynHelp::CFrameworkHelpHandler;
using TE::DynHelp::HelpTopics;
using TE::DynHelp::SFrameworkHelpOptions;

namespace {

// A framework whose configuration is "[probe]" followed by declarations such as
// host = 'db:3307'; a value ends at the first quote of either kind.
class CTestDBHandler final : public PluginLib::CFrameworkDBConnectionHandler
{
public:
    // Each candidate begins with a slash, because it is appended to the folder. The order is the
    // order of preference, which firstExistingCandidate tests with two paths. The null application
    // is enough, as the tests hand the folder over themselves.
    explicit CTestDBHandler(std::vector<std::wstring> candidates = {L"/config.ini"})
        : CFrameworkDBConnectionHandler(nullptr, std::move(candidates))
    {}
    bool ReadConnection() override { return ReadConnectionIn(folder); }

    // Without a closing slash. An empty folder stands for "no project open", and then nothing may
    // be read.
    std::wstring folder;

protected:
    // The text arrives with its line ends already turned into blanks, so a declaration may run
    // over two lines. False means the text is not this framework's. The port is not set here; it
    // can only come from a host such as "db:3307".
    bool Parse(const QString &text, PluginLib::SDBConfigValues &values) override
    {
        // The marker is the capture group itself, so an empty result means that it was not found.
        if (SearchGroup(text, QStringLiteral("(\\[probe\\])"), 1).isEmpty())
            return false;
        // Group 1 is the opening quote and group 2 the value, which runs up to the next quote of
        // either kind: password="ab'cd" gives "ab". A name that does not occur gives an empty
        // string.
        const auto value = [&text](const char *name) {
            return SearchGroup(
                text, QLatin1String(name) + QStringLiteral("\\s*=\\s*('|\")([^'\"]*)"), 2);
        };
        values.host = value("host");
        values.user = value("user");
        values.password = value("password");
        values.database = value("db");
        // True even without a database name. That case is turned down by the base class, as the
        // "no database" row shows.
        return true;
    }
};

// The same framework with "#" line comments and a separate port = '...' declaration.
class CTestDBHandlerWithPort final : public PluginLib::CFrameworkDBConnectionHandler
{
public:
    CTestDBHandlerWithPort()
        : CFrameworkDBConnectionHandler(nullptr, {L"/config.ini"})
    {}
    // Reads below the folder the test has set, like the first handler.
    bool ReadConnection() override { return ReadConnectionIn(folder); }

    std::wstring folder;

protected:
    // There is no marker to look for, so any text is accepted. User and password are not filled
    // and stay empty in the record.
    bool Parse(const QString &text, PluginLib::SDBConfigValues &values) override
    {
        // Only single quotes count here, so the value is group 1 and ends at the next single
        // quote, or at the end of the text if a comment cut took that quote away.
        const auto value = [&text](const char *name) {
            return SearchGroup(text, QLatin1String(name) + QStringLiteral("\\s*=\\s*'([^']*)"), 1);
        };
        values.host = value("host");
        // A separate port is only the second choice: for host='h:3307' port='3308' the record has
        // to show 3307.
        values.port = value("port");
        values.database = value("db");
        return true;
    }
    // The text that starts a comment. A line is cut at its first occurrence, inside quotes as
    // well: db='d#x' is left as db='d.
    QByteArray LineCut() const override { return "#"; }
};

// The expected lists in the data functions follow this order: host, port, user, password,
// database, socket. The database is therefore the entry at index 4.
QStringList Record(PluginLib::CDBConnectionHandler &handler)
{
    const SQLClient::SDBConnectionInfo info = handler.GetConnection();
    return {QString::fromStdWString(info.sHost),
            QString::fromStdWString(info.sPort),
            QString::fromStdWString(info.sUserName),
            QString::fromStdWString(info.sPassword),
            QString::fromStdWString(info.sDatabase),
            QString::fromStdWString(info.sSocket)};
}

// Returns nothing because QVERIFY needs a void function. If the file cannot be opened, the failure
// is recorded and only this helper is left; the calling test goes on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Relative to the application's folder. init writes the file there before each test, and Options
// passes the same path to the handler.
const wchar_t kIndex[] = L"Plugins/SiteData/help.xml";

// The two parameters are the switches the tests vary: whether a malformed index brings up a
// warning, and whether a qualified name is also looked up by its last part.
SFrameworkHelpOptions Options(bool warn = true, bool namespaceStep = true)
{
    SFrameworkHelpOptions options;
    options.className = L"CSiteHelp";
    options.indexFile = kIndex;
    options.titleSuffix = L" : Site 3";
    options.grammar = &TE::DynHelp::ReadKesmicIndexElement;
    options.warnOnMalformed = warn;
    options.namespaceStep = namespaceStep;
    return options;
}

// The order of the elements decides their context. "run" comes before any class and stays loose,
// "Render" and "id" fall under Widget, and "guide" falls under the namespace. The double
// backslashes are single ones in the file. Of the twelve elements the last is of an unknown kind,
// so eleven entries result.
const QByteArray kHelp
    = "<help>\n"
      " <method name='run' dispname='run()' location='loose/run'/>\n"
      " <class name='Widget' dispname='Widget' location='c/widget'/>\n"
      " <method name='Render' dispname='render' location='m/widget/render'/>\n"
      " <var name='id' dispname='id' location='v/widget/id'/>\n"
      " <class name='WidgetX' dispname='WidgetX' location='c/widgetx'/>\n"
      " <method name='render' dispname='render' location='m/widgetx/render'/>\n"
      " <namespace name='vendor\\cms' location='n/cms'/>\n"
      " <function name='factory' dispname='factory' location='f/factory1'/>\n"
      " <function name='factory' dispname='factory' location='f/factory2'/>\n"
      " <function name='vendor\\cms\\factory' dispname='cms factory' location='f/full'/>\n"
      " <topic name='guide' dispname='Guide' location='t/guide'/>\n"
      " <other name='run' dispname='ignored' location='x'/>\n"
      "</help>\n";

// Joins title and link with a bar, so one comparison covers both and also the order.
QStringList Titles(const HelpTopics &topics)
{
    QStringList titles;
    for (const auto &topic : topics)
        titles << QString::fromStdWString(topic.first) + QLatin1Char('|')
                      + QString::fromStdWString(topic.second);
    return titles;
}

} // namespace

// The tests share one temporary folder, one frame and one list of warnings. init and cleanup put
// these back to a known state around each test, so the tests do not depend on their order.
class tst_FrameworkSitePieces : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void configText_data();
    void configText();
    void splitPort_data();
    void splitPort();
    void readConnection_data();
    void readConnection();
    void failedReadKeepsThePort();
    void lineCutAndPortOfTheFramework_data();
    void lineCutAndPortOfTheFramework();
    void missingFileChangesNothing();
    void firstExistingCandidate();

    void lockedStoreUnderThreads();
    void movedByEdit_data();
    void movedByEdit();
    void trimBlanks();

    void indexGrammar();
    void reloadEmptiesTheIndex();
    void cutIndex_data();
    void cutIndex();
    void topics_data();
    void topics();
    void markedTopicElsewhereSuppressesPlain();
    void withoutNamespaceStep();
    void contextKeptAfterLoad();

private:
    QString Folder() const { return m_dir.path(); }

    // One folder for the whole run. cleanup empties it between the tests, so only the object's end
    // removes it for good.
    QTemporaryDir m_dir;
    CTestFrame m_frame;
    // Collects title and text of each message box raised during the current test, joined by a bar.
    QStringList m_warnings;
};

// Each test starts with the complete index on disk, even after one that cut the file short or
// removed it.
void tst_FrameworkSitePieces::init()
{
    App()->m_pMainFrame = &m_frame;
    m_warnings.clear();
    // Message boxes are answered here instead of being shown, so a warning neither stops the run
    // nor goes unnoticed.
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_warnings << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
    WriteFile(App()->Folder() + QLatin1Char('/') + QString::fromWCharArray(kIndex), kHelp);
}

void tst_FrameworkSitePieces::cleanup()
{
    // The answerer has captured this object, so it is taken out again after each test.
    TE::Base::SetMessageBoxAnswerer({});
    QDir(Folder()).removeRecursively();
    // The folder is made again at once, because the tests write into it under the same path.
    QDir().mkpath(Folder());
}

// A kept position after one edit, checked against the text itself: the character the
// position was at before the edit is at the moved position after it.
void tst_FrameworkSitePieces::trimBlanks()
{
    // The blank between the two letters stays: only the two ends are trimmed.
    QCOMPARE(PluginLib::TrimBlanks(L" \t\r\n\v\fa b\n "), std::wstring(L"a b"));
    QCOMPARE(PluginLib::TrimBlanks(L"ab"), std::wstring(L"ab"));
    // A text of nothing but blanks ends up empty, as does the empty text in the next check.
    QCOMPARE(PluginLib::TrimBlanks(L" \n\t "), std::wstring());
    QCOMPARE(PluginLib::TrimBlanks(std::wstring()), std::wstring());
    // Other white space is text.
    QCOMPARE(PluginLib::TrimBlanks(L"\u00A0x\u00A0"), std::wstring(L"\u00A0x\u00A0"));
}

// The points are given as (column, line). For an insertion the two points enclose the new text as
// it lies afterwards; for a deletion they enclose the removed text as it lay before.
void tst_FrameworkSitePieces::movedByEdit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("wanted");

    // The data column holds a plain int, so the kinds are taken out as ints once.
    const int ins = SyntaxParser::SDocChange::Insertion;
    const int del = SyntaxParser::SDocChange::Deletion;
    // Insertions: text spans first..second now.
    QTest::newRow("insert before, same line") << ins << QPoint(2, 1) << QPoint(5, 1) << QPoint(4, 1) << QPoint(7, 1);
    // An insertion exactly at the position pushes it along: column 4 moves by the one inserted
    // column to 5.
    QTest::newRow("insert at the point") << ins << QPoint(4, 1) << QPoint(5, 1) << QPoint(4, 1) << QPoint(5, 1);
    // The insertion starts at column 6, behind the position, and so leaves it alone.
    QTest::newRow("insert after") << ins << QPoint(6, 1) << QPoint(9, 1) << QPoint(4, 1) << QPoint(4, 1);
    QTest::newRow("insert lines before, same line") << ins << QPoint(2, 1) << QPoint(3, 3) << QPoint(4, 1) << QPoint(5, 3);
    // The new text ends on another line than the position's, so only the line changes, from 1 to
    // 3, and the column stays 4.
    QTest::newRow("insert lines above") << ins << QPoint(2, 0) << QPoint(0, 2) << QPoint(4, 1) << QPoint(4, 3);
    QTest::newRow("insert below") << ins << QPoint(0, 2) << QPoint(0, 3) << QPoint(4, 1) << QPoint(4, 1);
    // Deletions: first..second is gone.
    QTest::newRow("delete before, same line") << del << QPoint(1, 1) << QPoint(3, 1) << QPoint(4, 1) << QPoint(2, 1);
    // The character at the position is itself gone, so the position falls back to the start of the
    // deletion.
    QTest::newRow("delete over the point") << del << QPoint(1, 1) << QPoint(6, 1) << QPoint(4, 1) << QPoint(1, 1);
    // The end of a deletion is not part of it. The character at column 4 survives and now stands
    // at column 1.
    QTest::newRow("delete ending at the point") << del << QPoint(1, 1) << QPoint(4, 1) << QPoint(4, 1) << QPoint(1, 1);
    QTest::newRow("delete from the point") << del << QPoint(4, 1) << QPoint(6, 1) << QPoint(4, 1) << QPoint(4, 1);
    QTest::newRow("delete lines joining") << del << QPoint(3, 0) << QPoint(2, 1) << QPoint(4, 1) << QPoint(5, 0);
    // A whole line above is gone: the line drops from 2 to 1 and the column is unchanged.
    QTest::newRow("delete lines above") << del << QPoint(0, 0) << QPoint(0, 1) << QPoint(4, 2) << QPoint(4, 1);
    // A change of the whole document tells nothing about single positions, so the position is
    // returned as it was.
    QTest::newRow("whole document") << int(SyntaxParser::SDocChange::WholeDocument) << QPoint(0, 0) << QPoint(0, 0)
                                    << QPoint(4, 1) << QPoint(4, 1);
}

// Compared as QPoint, so that a failure prints both positions with their numbers.
void tst_FrameworkSitePieces::movedByEdit()
{
    QFETCH(int, kind);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(QPoint, point);
    QFETCH(QPoint, wanted);
    SyntaxParser::SDocChange change;
    change.m_nKind = kind;
    change.m_ptFirst = Base::CTextPoint(first.x(), first.y());
    change.m_ptSecond = Base::CTextPoint(second.x(), second.y());
    const Base::CTextPoint moved = PluginLib::MovedByEdit(Base::CTextPoint(point.x(), point.y()), change);
    QCOMPARE(QPoint(moved.x, moved.y), wanted);
}

// Each line end becomes one blank, so that patterns can match across lines, and the last line gets
// its blank whether or not the file ends in a line break.
void tst_FrameworkSitePieces::configText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("lines") << QByteArray("a\nb\nc") << QStringLiteral("a b c ");
    QTest::newRow("last line ended") << QByteArray("a\nb\n") << QStringLiteral("a b ");
    // The carriage return is dropped only together with the line feed after it; the next row keeps
    // one that stands alone.
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringLiteral("a b ");
    QTest::newRow("lone cr stays") << QByteArray("a\rb") << QStringLiteral("a\rb ");
    // Empty lines are not swallowed: two line feeds before "x" give two blanks.
    QTest::newRow("empty lines") << QByteArray("\n\nx") << QStringLiteral("  x ");
    // No line at all, so not even the closing blank.
    QTest::newRow("empty file") << QByteArray() << QString();
    // Two characters of two and three bytes, which would come out as five if the bytes were read
    // one by one.
    QTest::newRow("utf-8") << QByteArray("p='\xc3\xa4\xe2\x82\xac'")
                           << QString::fromUtf8("p='\xc3\xa4\xe2\x82\xac' ");
    // A NUL is read as a character; what follows it is not lost.
    QTest::newRow("nul") << QByteArray("a\0b\nc", 5) << QString::fromUtf8("a\0b c ", 6);
}

void tst_FrameworkSitePieces::lineCutAndPortOfTheFramework_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("record");
    // The first line keeps only its host and the second vanishes entirely. The third is cut within
    // its value, which leaves db='d and the blank for the line end, so the database reads "d "
    // with that blank.
    QTest::newRow("cut at the first marker of each line")
        << QByteArray("host='h' # db='no'\r\n# db='nor'\ndb='d#x'\n") << true
        << QStringList{"h", "", "", "", "d ", ""};
    // The cut ends with its own line: the declarations above it stay, and the port that was
    // commented out is not found.
    QTest::newRow("marker on the next line only")
        << QByteArray("host='h'\ndb='d'\n#port='9'\n") << true << QStringList{"h", "", "", "", "d", ""};
    QTest::newRow("own port") << QByteArray("host='h' port='3308' db='d'") << true
                              << QStringList{"h", "3308", "", "", "d", ""};
    // A port that is part of the host takes precedence over the separate declaration.
    QTest::newRow("the host's port wins") << QByteArray("host='h:3307' port='3308' db='d'") << true
                                          << QStringList{"h", "3307", "", "", "d", ""};
}

// Runs the file through the whole chain of reading, cutting, parsing and storing, and afterwards
// asks the reader alone whether any marker is left.
void tst_FrameworkSitePieces::lineCutAndPortOfTheFramework()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, result);
    QFETCH(QStringList, record);
    WriteFile(Folder() + QStringLiteral("/config.ini"), config);
    CTestDBHandlerWithPort handler;
    handler.folder = Folder().toStdWString();
    QCOMPARE(handler.ReadConnection(), result);
    QCOMPARE(Record(handler), record);
    // The reader alone: each line cut before its first marker, the blank kept.
    QCOMPARE(PluginLib::CFrameworkDBConnectionHandler::ReadConfigText(
                 Folder() + QStringLiteral("/config.ini"), "#")
                 .count(QLatin1Char('#')),
             0);
}

// The text is read back by the static reader, without a handler. The second check asks for a file
// that does not exist, which gives an empty text just like an empty file.
void tst_FrameworkSitePieces::configText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = Folder() + QStringLiteral("/text.php");
    WriteFile(path, bytes);
    QCOMPARE(PluginLib::CFrameworkDBConnectionHandler::ReadConfigText(path), text);
    QCOMPARE(PluginLib::CFrameworkDBConnectionHandler::ReadConfigText(
                 Folder() + QStringLiteral("/none.php")),
             QString());
}

// The part after the last colon counts as a port when it starts with a number above zero, and it
// is then taken over as written. Otherwise the host keeps its colon and the port is empty.
void tst_FrameworkSitePieces::splitPort_data()
{
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::newRow("port") << "dbserver:3307"
                          << "dbserver"
                          << "3307";
    // Zero is no port, so nothing is split off and the text stays whole.
    QTest::newRow("zero") << "dbserver:0"
                          << "dbserver:0"
                          << "";
    QTest::newRow("letters") << "dbserver:abc"
                             << "dbserver:abc"
                             << "";
    QTest::newRow("empty rest") << "dbserver:"
                                << "dbserver:"
                                << "";
    // The split is at the last colon, so the first one stays behind as the host.
    QTest::newRow("last colon") << "::1"
                                << ":"
                                << "1";
    // The blank does not stop the number from being read, but it is not removed from the port
    // either.
    QTest::newRow("leading blank") << "h: 12"
                                   << "h"
                                   << " 12";
    QTest::newRow("sign") << "h:+5"
                          << "h"
                          << "+5";
    // A sign is accepted, as the row before shows, but the number has to be above zero.
    QTest::newRow("negative") << "h:-5"
                              << "h:-5"
                              << "";
    // The leading digits are enough to make it a port, and the letter behind them is kept.
    QTest::newRow("digits then text") << "h:33x"
                                      << "h"
                                      << "33x";
    QTest::newRow("leading zeros") << "h:007"
                                   << "h"
                                   << "007";
    // Reading stops at the "x", so the number is 0 and there is no port.
    QTest::newRow("hex is zero") << "h:0x10"
                                 << "h:0x10"
                                 << "";
    // Too large for an int, yet still split off, and the port keeps all its digits because it is
    // stored as text.
    QTest::newRow("beyond int") << "h:99999999999"
                                << "h"
                                << "99999999999";
    QTest::newRow("no colon") << "localhost"
                              << "localhost"
                              << "";
}

void tst_FrameworkSitePieces::splitPort()
{
    QFETCH(QString, found);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QString outHost = found;
    // Starts with a value of its own, so the rows without a port also show that SplitPort empties
    // it instead of leaving it alone.
    QString outPort = QStringLiteral("old");
    PluginLib::CFrameworkDBConnectionHandler::SplitPort(outHost, outPort);
    QCOMPARE(outHost, host);
    QCOMPARE(outPort, port);
}

void tst_FrameworkSitePieces::readConnection_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("result");
    // host, port, user, password, database, socket
    QTest::addColumn<QStringList>("record");
    // The host is divided on the way into the record: "dbserver:3307" fills the first two fields.
    QTest::newRow("whole") << QByteArray(
        "[probe]\nhost='dbserver:3307'\nuser='u'\npassword='p'\ndb='site'\n")
                           << true << QStringList{"dbserver", "3307", "u", "p", "site", ""};
    QTest::newRow("double quotes") << QByteArray("[probe] host=\"h\" db=\"d\"") << true
                                   << QStringList{"h", "", "", "", "d", ""};
    // The value ends at the first quote of either kind, so "ab'cd" is stored as "ab". The
    // declaration behind it is still found.
    QTest::newRow("value ends at a quote") << QByteArray("[probe] password=\"ab'cd\" db='d'")
                                           << true << QStringList{"", "", "", "ab", "d", ""};
    // Works because the reader has turned the line ends into blanks, which the pattern allows
    // around the equals sign.
    QTest::newRow("split over two lines") << QByteArray("[probe]\nhost =\n  'h'\ndb\n= 'd'\n")
                                          << true << QStringList{"h", "", "", "", "d", ""};
    // Only the database name is required: an empty password and a missing host are accepted.
    QTest::newRow("empty password") << QByteArray("[probe] user='u' password='' db='d'") << true
                                    << QStringList{"", "", "u", "", "d", ""};
    QTest::newRow("utf-8 values")
        << QByteArray("[probe] password='p\xc3\xa4' db='d\xe2\x82\xac'") << true
        << QStringList{
               "", "", "", QString::fromUtf8("p\xc3\xa4"), QString::fromUtf8("d\xe2\x82\xac"), ""};
    // All values are there but the marker is not, so Parse refuses the text and nothing reaches
    // the record.
    QTest::newRow("not the framework's")
        << QByteArray("host='h' db='d'") << false << QStringList{"", "", "", "", "", ""};
    // Parse accepts this text, but without a database name the read fails, and neither the host
    // nor its port is stored.
    QTest::newRow("no database") << QByteArray("[probe] host='h:3306' user='u'") << false
                                 << QStringList{"", "", "", "", "", ""};
}

void tst_FrameworkSitePieces::readConnection()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, result);
    QFETCH(QStringList, record);
    WriteFile(Folder() + QStringLiteral("/config.ini"), config);
    // A new handler for each row, so the failing rows show an empty port. With an earlier success
    // it would have been kept, as failedReadKeepsThePort checks.
    CTestDBHandler handler;
    handler.folder = Folder().toStdWString();
    QCOMPARE(handler.ReadConnection(), result);
    QCOMPARE(Record(handler), record);
}

// One handler reads four texts in a row, because what a failed read leaves behind depends on the
// read before it.
void tst_FrameworkSitePieces::failedReadKeepsThePort()
{
    CTestDBHandler handler;
    handler.folder = Folder().toStdWString();
    WriteFile(Folder() + QStringLiteral("/config.ini"),
              "[probe] host='h:3307' user='u' password='p' db='d'");
    QVERIFY(handler.ReadConnection());
    QCOMPARE(Record(handler), (QStringList{"h", "3307", "u", "p", "d", ""}));
    // No database name: the rest emptied, the port from before.
    WriteFile(Folder() + QStringLiteral("/config.ini"), "[probe] host='other:1' user='v'");
    QVERIFY(!handler.ReadConnection());
    // The port is still 3307 and not the 1 from this text, so a failing read does not get as far
    // as storing the new port.
    QCOMPARE(Record(handler), (QStringList{"", "3307", "", "", "", ""}));
    // Not the framework's text at all: the same.
    WriteFile(Folder() + QStringLiteral("/config.ini"), "host='x:2' db='y'");
    QVERIFY(!handler.ReadConnection());
    QCOMPARE(Record(handler), (QStringList{"", "3307", "", "", "", ""}));
    // A successful read without a port stores the empty port.
    WriteFile(Folder() + QStringLiteral("/config.ini"), "[probe] host='h' db='d'");
    QVERIFY(handler.ReadConnection());
    // The empty port here replaces the 3307 that outlived both failures.
    QCOMPARE(Record(handler), (QStringList{"h", "", "", "", "d", ""}));
}

// Unlike a text that cannot be used, a file that is not there leaves the whole record of the last
// success in place, not just the port.
void tst_FrameworkSitePieces::missingFileChangesNothing()
{
    CTestDBHandler handler;
    handler.folder = Folder().toStdWString();
    WriteFile(Folder() + QStringLiteral("/config.ini"),
              "[probe] host='h:3307' user='u' password='p' db='d'");
    QVERIFY(handler.ReadConnection());
    QVERIFY(QFile::remove(Folder() + QStringLiteral("/config.ini")));
    QVERIFY(!handler.ReadConnection());
    QCOMPARE(Record(handler), (QStringList{"h", "3307", "u", "p", "d", ""}));
    // No open project: no folder, nothing read (not a file below the root).
    handler.folder.clear();
    QVERIFY(!handler.ReadConnection());
    QCOMPARE(Record(handler), (QStringList{"h", "3307", "u", "p", "d", ""}));
}

// The search goes by existence, not by content: once a candidate is found, the later ones are not
// tried, whatever reading it brings.
void tst_FrameworkSitePieces::firstExistingCandidate()
{
    CTestDBHandler handler({L"/a/config.ini", L"/b/config.ini"});
    handler.folder = Folder().toStdWString();
    WriteFile(Folder() + QStringLiteral("/b/config.ini"), "[probe] db='second'");
    // Only the second file exists so far, so the missing first one is passed over.
    QVERIFY(handler.ReadConnection());
    QCOMPARE(Record(handler).at(4), QStringLiteral("second"));
    // The first that exists is read, even when it names no database.
    WriteFile(Folder() + QStringLiteral("/a/config.ini"), "[probe] host='first'");
    // The second file would still give a database, so success here would mean that the search had
    // gone on after a failed read.
    QVERIFY(!handler.ReadConnection());
    WriteFile(Folder() + QStringLiteral("/a/config.ini"), "[probe] db='first'");
    QVERIFY(handler.ReadConnection());
    QCOMPARE(Record(handler).at(4), QStringLiteral("first"));
}

// Two threads write to one store for 20000 rounds each, into a key of their own and a shared one.
// A lost or torn update would show in the final sizes.
void tst_FrameworkSitePieces::lockedStoreUnderThreads()
{
    PluginLib::CLockedStore<std::map<std::wstring, std::vector<int>>> store;
    const int rounds = 20000;
    // Only the store is captured. The number of rounds is a constant initialised with a literal,
    // so the lambda may use it without a capture.
    auto work = [&store](const std::wstring &key) {
        for (int i = 0; i < rounds; ++i) {
            // Both entries are made in one Update call, so they belong to the same locked step.
            store.Update([&](std::map<std::wstring, std::vector<int>> &map) {
                map[key].push_back(i);
                map[L"both"].push_back(i);
            });
            // A copy out while the other thread writes.
            const std::vector<int> mine = store.Read(
                [&](const std::map<std::wstring, std::vector<int>> &map) { return map.at(key); });
            // After round i the thread's own key has to hold i + 1 numbers. If not, the thread
            // just stops, and the size checks after the threads have ended report the failure on
            // the main thread.
            if (int(mine.size()) != i + 1)
                return;
        }
    };
    QThread *first = QThread::create(work, std::wstring(L"a"));
    QThread *second = QThread::create(work, std::wstring(L"b"));
    first->start();
    second->start();
    // Gives up after two minutes, so a deadlock fails the test instead of hanging it.
    QVERIFY(first->wait(120000));
    QVERIFY(second->wait(120000));
    // QThread::create hands the thread to the caller. It may be deleted only after it has
    // finished, which the waits above have made sure of.
    delete first;
    delete second;
    const auto all = store.Get();
    QCOMPARE(int(all.at(L"a").size()), rounds);
    QCOMPARE(int(all.at(L"b").size()), rounds);
    // The shared key needs all 40000 entries; this is the one both threads wrote to at the same
    // time.
    QCOMPARE(int(all.at(L"both").size()), 2 * rounds);
    store.Clear();
    QVERIFY(store.Get().empty());
}

// Turns the loaded index into lines of key, shown text and link, so that one comparison covers
// what the grammar makes of each kind of element.
void tst_FrameworkSitePieces::indexGrammar()
{
    CFrameworkHelpHandler handler(App(), Options());
    handler.Reload(App());
    QStringList entries;
    for (const auto &entry : handler.GetIndex())
        entries << QString::fromStdWString(entry.first) + QLatin1Char('=')
                       + QString::fromStdWString(entry.second.display) + QLatin1Char('|')
                       + QString::fromStdWString(
                           CFrameworkHelpHandler::FindMappedString(entry.second, L"online"));
    // The keys are in lower case and sorted, with equal ones in file order. A method, var or topic
    // below a class or namespace is shown as "context::name method". The loose "run" keeps its
    // display name alone, and functions take no context although they follow the namespace.
    const QStringList expected{
        "factory=factory function|f/factory1",
        "factory=factory function|f/factory2",
        "guide=vendor\\cms::Guide method|t/guide",
        "id=Widget::id method|v/widget/id",
        "render=Widget::render method|m/widget/render",
        "render=WidgetX::render method|m/widgetx/render",
        "run=run()|loose/run",
        "vendor\\cms=vendor\\cms namespace|n/cms",
        "vendor\\cms\\factory=cms factory function|f/full",
        "widget=Widget class|c/widget",
        "widgetx=WidgetX class|c/widgetx",
    };
    QCOMPARE(entries, expected);
    // The context does not outlive the load.
    QCOMPARE(handler.GetIndexContext(), std::wstring());
    // The two names are passed through from the options unchanged.
    QCOMPARE(handler.GetClassName(), std::wstring(L"CSiteHelp"));
    QCOMPARE(handler.GetTitleSuffix(), std::wstring(L" : Site 3"));
    // Links: the first entry whose shown text begins the title.
    QCOMPARE(handler.GetHelpLink(L"Factory", L"factory function : Site 3"),
             std::wstring(L"f/factory1"));
    // Neither the word nor the title has to match in case. "Widget::render method" does not begin
    // this title, so the second entry is the one taken.
    QCOMPARE(handler.GetHelpLink(L"render", L"WIDGETX::render method : Site 3"),
             std::wstring(L"m/widgetx/render"));
    // The word is known, but no entry's text begins this title, and the link is then empty.
    QCOMPARE(handler.GetHelpLink(L"render", L"Other::render"), std::wstring());
    QVERIFY(m_warnings.isEmpty());
}

void tst_FrameworkSitePieces::reloadEmptiesTheIndex()
{
    CFrameworkHelpHandler handler(App(), Options());
    handler.Reload(App());
    // The count from the first load is the measure for the second. A load that did not empty the
    // index first would end at 22.
    const std::size_t once = handler.GetIndex().size();
    QCOMPARE(once, std::size_t(11));
    handler.Reload(App());
    QCOMPARE(handler.GetIndex().size(), once);
    // A missing file leaves the index empty and says nothing.
    QVERIFY(QFile::remove(App()->Folder() + QLatin1Char('/') + QString::fromWCharArray(kIndex)));
    handler.Reload(App());
    // The entries of the earlier loads are gone although nothing new could be read.
    QCOMPARE(handler.GetIndex().size(), std::size_t(0));
    QVERIFY(m_warnings.isEmpty());
}

void tst_FrameworkSitePieces::cutIndex_data()
{
    QTest::addColumn<bool>("warn");
    QTest::newRow("warning edition") << true;
    QTest::newRow("silent edition") << false;
}

// The third method element is not closed, so reading breaks off there. What was complete before
// stays usable, and only the warning depends on the option.
void tst_FrameworkSitePieces::cutIndex()
{
    QFETCH(bool, warn);
    WriteFile(App()->Folder() + QLatin1Char('/') + QString::fromWCharArray(kIndex),
              "<help>\n <class name='A' dispname='A' location='a'/>\n <method name='m' "
              "dispname='m' location='am'/>\n"
              " <method name='broken' dispname='x' location='y'\n");
    CFrameworkHelpHandler handler(App(), Options(warn));
    handler.Reload(App());
    QCOMPARE(handler.GetIndex().size(), std::size_t(2));
    // The context is cleared after a broken load too; otherwise it would still be "A".
    QCOMPARE(handler.GetIndexContext(), std::wstring());
    handler.Reload(App());
    QCOMPARE(handler.GetIndex().size(), std::size_t(2));
    // Two loads with one warning each: the second is not held back because the first was already
    // shown.
    QCOMPARE(m_warnings.size(), warn ? 2 : 0);
    // The prefix "Warning|" is eight characters long, so a larger size means that the message has
    // a text.
    for (const QString &warning : m_warnings)
        QVERIFY2(warning.startsWith(QLatin1String("Warning|")) && warning.size() > 8,
                 qPrintable(warning));
}

// A leading "::" in a title marks an entry found through the context class. The expected titles
// consist of the entry's shown text and the suffix from the options, followed here by the link.
void tst_FrameworkSitePieces::topics_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("through the class")
        << "render"
        << "Widget" << QStringList{"::Widget::render method : Site 3|m/widget/render"};
    // The context is in lower case while the index says WidgetX, and Widget's method of the same
    // name is not mixed in.
    QTest::newRow("class compared in any case")
        << "render"
        << "widgetx" << QStringList{"::WidgetX::render method : Site 3|m/widgetx/render"};
    QTest::newRow("a var under the class")
        << "id"
        << "Widget" << QStringList{"::Widget::id method : Site 3|v/widget/id"};
    // With no entries for the class, the search falls back to the word alone and lists each
    // "render", without the mark.
    QTest::newRow("unknown class: plain")
        << "render"
        << "Gadget"
        << QStringList{"Widget::render method : Site 3|m/widget/render",
                       "WidgetX::render method : Site 3|m/widgetx/render"};
    // The loose method has no class in its title, neither in the index nor here.
    QTest::newRow("no context") << "run"
                                << "" << QStringList{"run() : Site 3|loose/run"};
    QTest::newRow("word in another case") << "RUN"
                                          << "" << QStringList{"run() : Site 3|loose/run"};
    // The name is looked up twice. Its last part "factory" gives the first two topics, and the
    // full name the third.
    QTest::newRow("namespace step") << "vendor\\cms\\factory"
                                    << ""
                                    << QStringList{"factory function : Site 3|f/factory1",
                                                   "factory function : Site 3|f/factory2",
                                                   "cms factory function : Site 3|f/full"};
    // Nothing is left after the last backslash, so there is no word to look up and no topic.
    QTest::newRow("ending in a backslash") << "vendor\\"
                                           << "" << QStringList{};
    QTest::newRow("unknown") << "nothing"
                             << "Widget" << QStringList{};
}

// Runs the same query twice on one handler. FindSymbolAtCaret before each GetTopics starts a new
// query, so nothing from the first may be missing or doubled in the second.
void tst_FrameworkSitePieces::topics()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QStringList, titles);
    CFrameworkHelpHandler handler(App(), Options());
    handler.Reload(App());
    HelpTopics topics;
    handler.FindSymbolAtCaret();
    handler.GetTopics(symbol.toStdWString(), topics, context.toStdWString());
    QCOMPARE(Titles(topics), titles);
    // A second query of the same class starts afresh.
    HelpTopics again;
    QVERIFY(!handler.FindSymbolAtCaret());
    handler.GetTopics(symbol.toStdWString(), again, context.toStdWString());
    QCOMPARE(Titles(again), titles);
}

// The topic list is passed along between handlers, so this one may meet topics that are not its
// own. A title with the leading "::" is taken as a better match, and the plain search then adds
// nothing.
void tst_FrameworkSitePieces::markedTopicElsewhereSuppressesPlain()
{
    CFrameworkHelpHandler handler(App(), Options());
    handler.Reload(App());
    HelpTopics topics{{L"::Other::run method : Else", L"else"}};
    handler.FindSymbolAtCaret();
    handler.GetTopics(L"run", topics, L"");
    QCOMPARE(Titles(topics), QStringList{"::Other::run method : Else|else"});
    // A plain topic of another handler does not.
    HelpTopics plain{{L"run : Else", L"else"}};
    handler.FindSymbolAtCaret();
    handler.GetTopics(L"run", plain, L"");
    // The plain topic stays in front and this handler's own is added behind it.
    QCOMPARE(Titles(plain), (QStringList{"run : Else|else", "run() : Site 3|loose/run"}));
}

// Without the step only the full name is looked up, so the two "factory" entries from the
// "namespace step" row of topics_data are missing.
void tst_FrameworkSitePieces::withoutNamespaceStep()
{
    CFrameworkHelpHandler handler(App(), Options(true, false));
    handler.Reload(App());
    HelpTopics topics;
    handler.FindSymbolAtCaret();
    handler.GetTopics(L"vendor\\cms\\factory", topics, L"");
    QCOMPARE(Titles(topics), QStringList{"cms factory function : Site 3|f/full"});
}

// With clearing switched off, the context left over from one load must not leak into the next: the
// loose "run" at the top of the file would otherwise fall under it.
void tst_FrameworkSitePieces::contextKeptAfterLoad()
{
    SFrameworkHelpOptions options = Options();
    // The default clears the context, as indexGrammar checks, so this test has to ask for the
    // other way.
    options.clearContextAfterLoad = false;
    CFrameworkHelpHandler handler(App(), options);
    handler.Reload(App());
    // The last context element of the index stays; a second load starts afresh.
    QCOMPARE(handler.GetIndexContext(), std::wstring(L"vendor\\cms"));
    handler.Reload(App());
    QCOMPARE(handler.GetIndexContext(), std::wstring(L"vendor\\cms"));
    // As many entries as with clearing: the option touches the leftover context, not the index.
    QCOMPARE(handler.GetIndex().size(), std::size_t(11));
}

int main(int argc, char **argv)
{
    // The application object comes first, because the test object brings a frame along as a
    // member. They are destroyed in the opposite order, so the test object with its frame and
    // folder goes before the application.
    CFolderApp app(argc, argv);
    tst_FrameworkSitePieces test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frameworksitepieces.moc"
