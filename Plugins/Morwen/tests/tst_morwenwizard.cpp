// The new Morwen project wizard in the real wizard dialog (offscreen): the checks of
// Finish and their messages, the value table, the modules in result order, the page XML
// (xmllint, outline), masked password edits, cancelled runs before and after an accepted
// one, and the project type.

#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Morwen/Components/MorwenProjectCreator.h"
#include "Plugins/Morwen/Components/MorwenProjectExeption.h"
#include "Plugins/Morwen/Components/MorwenProjectType.h"
#include "Plugins/Morwen/Components/MorwenProjectWizard.h"

#include "PluginLib/tests/WizardTestHelpers.h"

#include <QtTest>

using namespace TE::Morwen;
using namespace WizardTest;

namespace {

// Values come out of the wizard as std::wstring, while the data columns and comparisons here use
// QString, so both sides are brought to one type before QCOMPARE.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// Order and repeats are kept, so a joined module list shows the order in which the wizard returned
// the names.
QStringList Q(const std::vector<std::wstring> &texts)
{
    QStringList list;
    for (const std::wstring &text : texts)
        list << Q(text);
    return list;
}

} // namespace

class tst_morwenwizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void finish_data();
    void finish();
    void valueTable_data();
    void valueTable();
    void pages();
    void cancelledRuns();
    void projectType();

private:
    // One bench and one wizard serve all test functions and data rows. What a run leaves in them
    // is still there for the next one, which is why tests clear or reset state where it matters.
    SWizardBench m_bench;
    CMorwenProjectWizard m_wizard;
    CMorwenProjectCreator m_creator;
};

// Qt Test runs this once, before the first test function. The callback installed here stays in
// place for all later runs and takes the place of real project creation, so an accepted Finish
// shows up as a filled m_bench.seen.
void tst_morwenwizard::initTestCase()
{
    m_bench.RecordMessages();
    m_wizard.Init(App(), &m_creator);
    // What the creator is handed, noted instead of building a project.
    m_wizard.SetCreator([this](const std::wstring &folder) {
        // The order is a contract: the "seen" column of finish_data lists its values in the same
        // order, and cancelledRuns reads the password by its index, 4. A new value in the middle
        // shifts both. The port appears twice, as typed text at index 7 and as a number at index
        // 8; the use of a database is noted as 0 or 1.
        m_bench.seen = QStringList{Q(folder),
                                   Q(m_wizard.GetDBName()),
                                   Q(m_wizard.GetDBHost()),
                                   Q(m_wizard.GetUserName()),
                                   Q(m_wizard.GetPassword()),
                                   Q(m_wizard.GetRootName()),
                                   Q(m_wizard.GetRootPassword()),
                                   Q(m_wizard.GetPortText()),
                                   QString::number(m_wizard.GetPort()),
                                   QString::number(m_wizard.GetUseDatabase()),
                                   Q(m_wizard.GetModules()).join(QLatin1Char(','))};
        m_bench.Fail();
    });
}

// Qt Test calls this before each test function and, for data-driven ones, before each row; cleanup
// follows in the same rhythm. The bench's Begin and End therefore enclose a single row, not a
// whole table.
void tst_morwenwizard::init()
{
    m_bench.Begin();
}

void tst_morwenwizard::cleanup()
{
    m_bench.End();
}

void tst_morwenwizard::finish_data()
{
    QTest::addColumn<QStringList>("typed"); // name=value
    QTest::addColumn<bool>("useDatabase");
    QTest::addColumn<QStringList>("modules"); // ticked
    QTest::addColumn<QString>("message");     // empty: accepted
    QTest::addColumn<QStringList>("seen");

    // The missing fields are gathered into one message with a single "Warning: " in front and a
    // line break after each line. The creator is not reached, so the last column is empty.
    QTest::newRow("usedb, name, host and user empty: three lines in order")
        << QStringList{"dbname=", "dbhost=", "dbusname="} << true << QStringList()
        << "Warning: You must define database name\nYou must define database host\nYou must define "
           "user name\n"
        << QStringList();
    QTest::newRow("only the user missing (the defaults)")
        << QStringList() << true << QStringList() << "Warning: You must define user name\n"
        << QStringList();
    // The three fields that were refused above pass when usedb is off, and they reach the creator
    // empty. The two zeros are the port number and the database switch.
    QTest::newRow("without usedb no checks")
        << QStringList{"dbname=", "dbhost=", "dbusname="} << false << QStringList() << ""
        << QStringList{"/tmp/my app/", "", "", "", "", "", "", "", "0", "0", ""};
    // Quotes, a backslash, a dollar sign and markup characters must reach the creator exactly as
    // typed, with no escaping left in them. Port 3307 is expected both as text and as number.
    QTest::newRow("every field, markup and quotes") << QStringList{"dbusname=o'k\\u",
                                                                   "dbpass=p'w\\x$y",
                                                                   "rootname=r<&\"",
                                                                   "rootpass=q\"'<",
                                                                   "dbport=3307",
                                                                   "dbhost=db.local"}
                                                    << true << QStringList() << ""
                                                    << QStringList{"/tmp/my app/",
                                                                   "myapp",
                                                                   "db.local",
                                                                   "o'k\\u",
                                                                   "p'w\\x$y",
                                                                   "r<&\"",
                                                                   "q\"'<",
                                                                   "3307",
                                                                   "3307",
                                                                   "1",
                                                                   ""};
    // Finish does not refuse a port that is no number. The creator gets the text "abc" beside the
    // number 0, so it can still tell this from an empty port, where the text is empty too.
    QTest::newRow("port abc: 0, text kept")
        << QStringList{"dbusname=u", "dbport=abc"} << true << QStringList() << ""
        << QStringList{"/tmp/my app/", "myapp", "127.0.0.1", "u", "", "", "", "abc", "0", "1", ""};
    QTest::newRow("empty port: 0")
        << QStringList{"dbusname=u"} << true << QStringList() << ""
        << QStringList{"/tmp/my app/", "myapp", "127.0.0.1", "u", "", "", "", "", "0", "1", ""};
    // Ticked as Socialite, Cashier, Scout, but expected as Cashier, Scout, Socialite: the order of
    // the checkboxes on the page counts, not the order of ticking.
    QTest::newRow("modules in the result's order")
        << QStringList{"dbusname=u"} << true << QStringList{"Socialite", "Cashier", "Scout"} << ""
        << QStringList{"/tmp/my app/",
                       "myapp",
                       "127.0.0.1",
                       "u",
                       "",
                       "",
                       "",
                       "",
                       "0",
                       "1",
                       "Cashier,Scout,Socialite"};
}

void tst_morwenwizard::finish()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, useDatabase);
    QFETCH(QStringList, modules);
    QFETCH(QString, message);
    QFETCH(QStringList, seen);
    // The bench has to know the typed values and ticked modules before Start, because Start runs
    // the whole dialog and returns after it has closed.
    m_bench.Type(typed, useDatabase);
    m_bench.frame.ticked = modules;
    // An empty string from Outcome means the run went as the row expects; any other text appears
    // in the failure output. The folder has a space and a trailing slash, and both must reach the
    // creator unchanged.
    QCOMPARE(m_bench.Outcome(m_wizard.Start(L"myapp", L"/tmp/my app/", L"http://localhost/myapp/"),
                             message),
             QString());
    // For refused rows the expected list is empty, which shows that the callback did not run.
    QCOMPARE(m_bench.seen, seen);
    // The passwords went with the run.
    QVERIFY(m_wizard.GetPassword().empty());
    // The row that fills both password fields is the one that gives these two checks something to
    // find; the wizard object outlives the run, so it has to drop them itself.
    QVERIFY(m_wizard.GetRootPassword().empty());
}

// These rows skip the dialog and feed a result straight to ReadResult, which allows input the
// pages would not produce, such as unknown modules or names in another case.
void tst_morwenwizard::valueTable_data()
{
    QTest::addColumn<QString>("controls"); // name=value|...
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("useDatabase");
    QTest::addColumn<QString>("modules");

    QTest::newRow("nothing") << "dbname=x"
                             << "" << 0 << false << "";
    QTest::newRow("port abc") << "dbport=abc"
                              << "abc" << 0 << false << "";
    QTest::newRow("empty port") << "dbport="
                                << "" << 0 << false << "";
    // The presence of usedb counts, not its value: here it is empty and still means true, while
    // the rows without it expect false.
    QTest::newRow("port 3307, usedb with any value") << "dbport=3307|usedb="
                                                     << "3307" << 3307 << true << "";
    // Scout stays before Cashier, and Nope is kept. ReadResult neither sorts nor filters, so the
    // order seen in the finish test comes from the dialog's result.
    QTest::newRow("modules as they come, unknown names too")
        << "module=Scout|dbname=x|module=Cashier|module=Nope"
        << "" << 0 << false << "Scout,Cashier,Nope";
    QTest::newRow("names are exact") << "USEDB=1|Module=Scout|DBPort=1"
                                     << "" << 0 << false << "";
}

void tst_morwenwizard::valueTable()
{
    QFETCH(QString, controls);
    QFETCH(QString, portText);
    QFETCH(int, port);
    QFETCH(bool, useDatabase);
    QFETCH(QString, modules);
    // The wizard still holds what earlier rows and tests put there. Without the reset, a port of
    // 3307 or an old module list could pass for a value read from this row.
    m_wizard.ResetValues();
    m_wizard.ReadResult(ResultOf(controls));
    QCOMPARE(Q(m_wizard.GetPortText()), portText);
    QCOMPARE(m_wizard.GetPort(), port);
    QCOMPARE(m_wizard.GetUseDatabase(), useDatabase);
    QCOMPARE(Q(m_wizard.GetModules()).join(QLatin1Char(',')), modules);
}

// Cancelling is enough here, because the pages and the default values have been handed to the
// frame by the time the dialog is cancelled.
void tst_morwenwizard::pages()
{
    m_bench.frame.cancel = true;
    // The project name holds both kinds of quote, a "<" and an "&", so a character left unescaped
    // in an attribute breaks the XML and shows up in the lint check.
    QVERIFY(!m_wizard.Start(L"a'<b&\"", L"/tmp/app", L""));
    const QString xml = m_bench.frame.pages;
    QCOMPARE(Lint(xml), QString());
    QVERIFY(xml.startsWith(
        QLatin1String("<?xml version='1.0' encoding='UTF-8'?>\n<plugin name='Morwen'>")));
    // The name must come back from the parsed page as it was given, which catches double escaping
    // that well-formed XML alone would not reveal.
    QCOMPARE(m_bench.frame.edits.value("dbname"), QStringLiteral("a'<b&\""));
    QCOMPARE(m_bench.frame.edits.value("dbhost"), QStringLiteral("127.0.0.1"));
    // Sorting leaves the check concerned with which edits are masked, not with the order in which
    // the frame met them.
    m_bench.frame.masked.sort();
    QCOMPARE(m_bench.frame.masked, (QStringList{"dbpass", "rootpass"}));
    // In this notation "#" stands in the two masked edits, and "!" follows the labels of the three
    // fields that Finish demands. A change to a page's text, order or defaults has to be repeated
    // here.
    QCOMPARE(Outline(xml),
             (QStringList{
                 "title Morwen project|Plugins/MorwenData/morwen_head.png",
                 "Database|Database options|To set up your project database, enter the following "
                 "information",
                 "  checkbox:usedb=Use Database*",
                 "  label:Database name:!",
                 "  edit:dbname=a'<b&\" + label:The name of the MySQL database where your project "
                 "data will be stored~",
                 "  label:User name:!",
                 "  edit:dbusname= + label:Used for connection with MySQL server~",
                 "  label:User password:",
                 "  edit:dbpass=# + label:Used for connection with MySQL server~",
                 "  label:Root login:",
                 "  edit:rootname= + label:Used to create a MySQL user~",
                 "  label:Root password:",
                 "  edit:rootpass=# + label:Used to create a MySQL user~",
                 "Advanced|Advanced options|These options are necessary only for some project",
                 "  label:Database host:!",
                 "  edit:dbhost=127.0.0.1 + label:If your database is located on a different "
                 "server, specify host name here~",
                 "  label:Database port:",
                 "  edit:dbport= + label:If database server runs on a non-standard port, specify "
                 "its number~",
                 "Modules|Morwen modules|Check Morwen modules",
                 "  checkbox:module=Cashier",
                 "  checkbox:module=Envoy",
                 "  checkbox:module=Horizon",
                 "  checkbox:module=Passport",
                 "  checkbox:module=Scout",
                 "  checkbox:module=Socialite",
             }));
    // The outline does not show the scroll attribute, so it is looked for in the raw XML.
    QVERIFY(xml.contains(QLatin1String(
        "<page tab='Modules' name='Morwen modules' desc='Check Morwen modules' scroll='true'>")));
    // The XML holds just a relative path, so a missing picture would go unnoticed there.
    // TESSEL_BIN_DIR must be set for this check, otherwise the path starts at the file system
    // root.
    QVERIFY(QFileInfo::exists(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/MorwenData/morwen_head.png")));
}

void tst_morwenwizard::cancelledRuns()
{
    // Cancelled before any run was accepted.
    m_bench.frame.cancel = true;
    QVERIFY(!m_wizard.Start(L"app", L"/tmp/app", L""));
    QVERIFY(m_bench.seen.isEmpty());
    // One accepted, then one cancelled: that one answers false too.
    m_bench.frame.Reset();
    // The user name is the one required field without a default; the password is added so that the
    // next check can follow it to the creator.
    m_bench.frame.typed = {{"dbusname", "u"}, {"dbpass", "pw"}};
    m_bench.frame.ticked = QStringList{"Envoy"};
    QVERIFY(m_wizard.Start(L"app", L"/tmp/app", L""));
    // The password has to be there while the creator runs, even though it is gone once Start has
    // returned. With a list that is too short, value(4) gives an empty string and the comparison
    // fails cleanly.
    QCOMPARE(m_bench.seen.value(4), QStringLiteral("pw"));
    QVERIFY(m_wizard.GetResult().empty());
    m_bench.frame.cancel = true;
    // The list from the accepted run is still here; without clearing it, the last check could not
    // show that the cancelled run skipped the creator.
    m_bench.seen.clear();
    QVERIFY(!m_wizard.Start(L"app", L"/tmp/app", L""));
    QVERIFY(m_bench.seen.isEmpty());
}

void tst_morwenwizard::projectType()
{
    CMorwenProjectType type;
    type.Init(App(), nullptr);
    QCOMPARE(Q(type.GetName()), QStringLiteral("Empty Morwen Project"));
    QCOMPARE(Q(type.GetDescription()), QStringLiteral("Empty project based on Morwen Framework"));
    QCOMPARE(Q(type.GetProjectFolder()), QString());
    QVERIFY(!type.GetImage().isNull());
    QCOMPARE(type.GetImage().size(), QSize(64, 64));
    // Once the application has let go of the resources, no picture is read again.
    type.ReleaseResources();
    QVERIFY(type.GetImage().isNull());
    // The exception's origin is the creator's unit.
    const CMorwenProjectExeption error = TE_MORWEN_ERROR("x");
    QCOMPARE(Q(error.GetText()), QStringLiteral("Critical error: x"));
    // The macro is expanded in this test file, yet the origin names the creator's unit, so it does
    // not depend on where the error is raised.
    QCOMPARE(QString::fromStdString(error.GetSourceFile()), QStringLiteral("MorwenProjectCreator"));
}

// Written out instead of using QTEST_MAIN, because the application object must be a
// CCreatorTestApp. It is built before the test object and destroyed after it, so the wizard
// members live entirely within its lifetime.
int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_morwenwizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_morwenwizard.moc"
