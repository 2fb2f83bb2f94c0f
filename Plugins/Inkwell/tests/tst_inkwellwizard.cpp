// The new Inkwell site wizard in the real wizard dialog (offscreen): the checks of Finish
// and their messages, the pages and their defaults (page XML checked by xmllint), the
// value table, masked password edits, how a creator's failure reaches the dialog, and a
// cancelled run after an accepted one.

#include "Plugins/Inkwell/Components/WPProjectExeption.h"
#include "Plugins/Inkwell/Components/WPProjectType.h"

#include "App/tests/TestApp.h"
#include "Lib/MessageBox.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QDomDocument>
#include <QMessageBox>
#include <QtTest>

#include <stdexcept>

using namespace TE::Inkwell;
using namespace WizardTest;

namespace {

// The cast is unchecked and holds only because main builds a CTestApp as the application object
// before any test runs.
CTestApp *App()
{
    return static_cast<CTestApp *>(qApp);
}

// The wizard takes and returns std::wstring; as QString its results compare directly with the
// expected texts, and QCOMPARE prints both readably on a mismatch.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The complaints when all five required values are empty, in the order the wizard reports them.
// Comparisons take the whole string, so order and the newline after each line count. CheckValues
// returns it bare, while the dialog's message puts "Warning: " in front.
const QString kAllChecks
    = QStringLiteral("You must define database name\nYou must define database host\n"
                     "You must define user name\nYou must define Admin Login\n"
                     "You must define Admin password\n");

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for its namesake. All tests share one wizard, so values read by one test are still there
// for the next unless it resets them.
class tst_inkwellwizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesAndDefaults();
    void allEmptyGivesFiveLines();
    void pageXmlOfAnyValues_data();
    void pageXmlOfAnyValues();
    void valueTable_data();
    void valueTable();
    void checks_data();
    void checks();
    void acceptedRunThenCancelled();
    void creatorFailures_data();
    void creatorFailures();
    void projectType();

private:
    SWizardBench m_bench;
    CWPProjectType m_type;
    // Bound from m_type by its initializer, so it must stay declared after it: members are
    // initialized in declaration order.
    CWPProjectWizard &m_wizard = m_type.GetWPWizard();
};

// Runs once, before the first test; the recording creator installed here serves every later run.
void tst_inkwellwizard::initTestCase()
{
    m_bench.RecordMessages();
    m_type.Init(App());
    // What the creator is handed, noted instead of building a site.
    m_wizard.SetCreator([this](const std::wstring &folder) {
        // Positions matter: acceptedRunThenCancelled compares the whole list and creatorFailures
        // reads the folder at index 0. Values are taken while the creator runs, because the
        // passwords are wiped from the wizard afterwards.
        m_bench.seen = QStringList{Q(folder),
                             Q(m_wizard.GetProjectUrl()),
                             Q(m_wizard.GetDBUserPassword()),
                             Q(m_wizard.GetDBAdminPassword()),
                             Q(m_wizard.GetAdminPassword()),
                             Q(m_wizard.GetAdminEmail()),
                             QString::number(m_wizard.GetPublicFlag()),
                             Q(m_wizard.GetSiteTitle())};
        // Comes after the recording, so a creator made to throw still leaves proof that it was
        // reached.
        m_bench.Fail();
    });
}

// Called before each test function and again before each data row, with cleanup after each. The
// wizard's own values are not reset here; valueTable and checks do that themselves.
void tst_inkwellwizard::init()
{
    m_bench.Begin();
}

void tst_inkwellwizard::cleanup()
{
    m_bench.End();
}

// Types nothing, so the pages show pure defaults: the database name comes from the first argument
// and the project URL from the third. Finish is then refused, which makes CreateProject return
// false.
void tst_inkwellwizard::pagesAndDefaults()
{
    QVERIFY(!m_type.CreateProject(L"mysite", L"/tmp/mysite", L"http://localhost/mysite"));
    QVERIFY(m_bench.frame.stayedOpen);
    // The defaults leave the user and the administrator's password to type.
    QCOMPARE(m_bench.messages,
             QStringList{"Warning: You must define user name\nYou must define Admin password\n"});
    // A failed check must stop Finish before the creator is called.
    QVERIFY(m_bench.seen.isEmpty());
    QCOMPARE(Lint(m_bench.frame.pages), QString());
    // The outline below shows neither the XML declaration nor the plugin name, so the start of the
    // raw text is checked separately.
    QVERIFY(m_bench.frame.pages.startsWith(
        QLatin1String("<?xml version='1.0' encoding='UTF-8'?>\n<plugin name='Inkwell'>")));
    // First the title with its image, then for each page a line of three parts followed by its
    // indented rows. An edit reads name=default, and the three password edits show # in place of a
    // value. The five labels ending in ! belong to the five fields that kAllChecks complains
    // about.
    const QStringList outline = {
        "title Inkwell project. Version: undefined|Plugins/InkwellData/inkwell_head.gif",
        "Database|Database options|To set up your Inkwell database, enter the following "
        "information",
        "  label:Database name:!",
        "  edit:dbname=mysite + label:The name of the MySQL database where your Inkwell data will "
        "be stored~",
        "  label:User name:!",
        "  edit:dbusname= + label:Used for connection with MySQL server~",
        "  label:User password:",
        "  edit:dbpass=# + label:Used for connection with MySQL server~",
        "  label:Root login:",
        "  edit:rootname= + label:Used to create a MySQL user~",
        "  label:Root password:",
        "  edit:rootpass=# + label:Used to create a MySQL user~",
        "Advanced|Advanced options|These options are necessary only for some sites",
        "  label:Database host:!",
        "  edit:dbhost=localhost + label:If your database is located on a different server, "
        "specify host name here~",
        "  label:Database port:",
        "  edit:dbport= + label:If database server runs on a non-standard port, specify its "
        "number~",
        "  label:Table prefix:",
        "  edit:tabprefix=wp_ + label:You can store multiple Inkwell installations in one database "
        "if you provide an "
        "unique prefix for each installation~",
        "  label:Project URL:",
        "  edit:projecturl=http://localhost/mysite + label:Using to run install scipt~",
        "Admin|Admin options|Enter information for administrator account",
        "  label:Administrator login:!",
        "  edit:adminlogin=admin + label:Username for Administrator account~",
        "  label:Administrator's password:!",
        "  edit:adminpass=# + label:Administrator's password~",
        "  label:Administrator's email:",
        "  edit:adminmail= + label:Administrator's email~",
    };
    QCOMPARE(Outline(m_bench.frame.pages), outline);
    // Sorted so that the comparison does not depend on the order in which the edits were masked;
    // on the pages, adminpass comes last.
    m_bench.frame.masked.sort();
    QCOMPARE(m_bench.frame.masked, (QStringList{"adminpass", "dbpass", "rootpass"}));
}

void tst_inkwellwizard::allEmptyGivesFiveLines()
{
    // These are the required fields that have defaults. The user name and the administrator's
    // password start empty anyway, so blanking these three brings all five complaints. The table
    // prefix keeps its default wp_, so no sixth line appears.
    m_bench.frame.typed = {{"dbname", ""}, {"dbhost", ""}, {"adminlogin", ""}};
    QVERIFY(!m_type.CreateProject(L"mysite", L"/tmp/mysite", L"http://localhost/mysite"));
    QVERIFY(m_bench.frame.stayedOpen);
    QCOMPARE(m_bench.messages, QStringList{QStringLiteral("Warning: ") + kAllChecks});
    QVERIFY(m_bench.seen.isEmpty());
}

// Separates two cases of an unknown version: with no list at all the title says "undefined", while
// a list without a usable inkwell entry leaves the version blank.
void tst_inkwellwizard::pageXmlOfAnyValues_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("title");
    QTest::newRow("no list") << ""
                             << "Inkwell project. Version: undefined";
    QTest::newRow("version") << "<root><inkwell ver='6.4.2' link='w.zip'/></root>"
                             << "Inkwell project. Version: 6.4.2";
    // Once decoded, the version holds both kinds of quote as well as < and &, so it can only
    // survive in an attribute if it is escaped again when the page XML is built.
    QTest::newRow("markup in the version") << "<root><inkwell ver=\"1'&lt;2&amp;&quot;\"/></root>"
                                           << "Inkwell project. Version: 1'<2&\"";
    // Another product's entry must not lend its version: the 4 does not reach the title.
    QTest::newRow("no entry") << "<root><kesmic40 ver='4'/></root>"
                              << "Inkwell project. Version: ";
    // A list that cannot be parsed must not stop the wizard; it counts as one without an entry.
    QTest::newRow("list not XML") << "<html>down"
                                  << "Inkwell project. Version: ";
}

// Builds the XML directly, without a dialog, from a name and a URL full of markup characters. The
// text must be well formed, and parsing it must give back exactly the values put in.
void tst_inkwellwizard::pageXmlOfAnyValues()
{
    QFETCH(QString, list);
    QFETCH(QString, title);
    const QString xml
        = Q(m_wizard.BuildWizardXml(L"site<1>&'\"", L"http://h/a'b&<c>", list.toStdWString()));
    QCOMPARE(Lint(xml), QString());
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    QCOMPARE(document.documentElement()
                 .firstChildElement(QStringLiteral("title"))
                 .attribute(QStringLiteral("text")),
             title);
    // Markup inside a value must neither add a page nor swallow one.
    QCOMPARE(document.elementsByTagName(QStringLiteral("page")).size(), 3);
    const QStringList outline = Outline(xml);
    QVERIFY(outline.contains(
        QStringLiteral("  edit:dbname=site<1>&'\" + label:The name of the MySQL database where "
                       "your Inkwell data will be stored~")));
    QVERIFY(outline.contains(
        QStringLiteral("  edit:projecturl=http://h/a'b&<c> + label:Using to run install scipt~")));
}

// A port must be a number as a whole, though blanks around it are accepted: " 3307 " gives 3307,
// but "3307x" gives 0 and not 3307. The name of the last row is also a switch, since valueTable
// looks for the tag "public" to choose the value it sends.
void tst_inkwellwizard::valueTable_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("publicControl");
    QTest::addColumn<int>("publicFlag");
    QTest::newRow("3307") << "3307" << 3307 << false << 0;
    QTest::newRow("blanks around") << " 3307 " << 3307 << false << 0;
    QTest::newRow("abc") << "abc" << 0 << false << 0;
    QTest::newRow("3307x") << "3307x" << 0 << false << 0;
    QTest::newRow("empty") << "" << 0 << false << 0;
    QTest::newRow("public, empty value") << "1" << 1 << true << 1;
    QTest::newRow("public") << "1" << 1 << true << 1;
}

void tst_inkwellwizard::valueTable()
{
    QFETCH(QString, port);
    QFETCH(int, number);
    QFETCH(bool, publicControl);
    QFETCH(int, publicFlag);
    // DBName differs from dbname only in case and carries its own value; GetDBName must still
    // return "site". The password's quote, backslash and dollar sign must arrive unchanged.
    QList<QPair<QString, QString>> controls = {
        {"dbport", port},
        {"DBName", "ignored"},
        {"dbname", "site"},
        {"dbhost", "h"},
        {"dbusname", "u"},
        {"dbpass", "p'w\\x$y"},
        {"rootname", "r"},
        {"rootpass", "rp"},
        {"tabprefix", "wp_"},
        {"adminlogin", "a"},
        {"adminpass", "ap"},
        {"adminmail", "a@example.org"},
        {"projecturl", "http://127.0.0.1:8080"},
        {"blogtitle", "T<&>"},
    };
    // The flag depends on the control being present, not on its value: the "public" row sends "0",
    // the other one an empty string, and both expect 1. Without the control the flag is 0.
    if (publicControl)
        controls << QPair<QString, QString>{
            "public", QTest::currentDataTag() == QByteArray("public") ? "0" : ""};
    // The rows share one wizard, so what the previous row left is cleared before reading.
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result(controls));
    // The text stays as typed even where the number differs: " 3307 " keeps its blanks, and "abc"
    // is kept although its number is 0.
    QCOMPARE(Q(m_wizard.GetDBPort()), port);
    QCOMPARE(m_wizard.GetDBPortNumber(), number);
    QCOMPARE(m_wizard.GetPublicFlag(), publicFlag);
    const QStringList values = {Q(m_wizard.GetDBName()),
                                Q(m_wizard.GetDBHost()),
                                Q(m_wizard.GetDBUser()),
                                Q(m_wizard.GetDBUserPassword()),
                                Q(m_wizard.GetDBAdminUser()),
                                Q(m_wizard.GetDBAdminPassword()),
                                Q(m_wizard.GetTablePrefix()),
                                Q(m_wizard.GetAdminLogin()),
                                Q(m_wizard.GetAdminPassword()),
                                Q(m_wizard.GetAdminEmail()),
                                Q(m_wizard.GetProjectUrl()),
                                Q(m_wizard.GetSiteTitle())};
    QCOMPARE(values,
             (QStringList{"site",
                          "h",
                          "u",
                          "p'w\\x$y",
                          "r",
                          "rp",
                          "wp_",
                          "a",
                          "ap",
                          "a@example.org",
                          "http://127.0.0.1:8080",
                          "T<&>"}));
    // A new reading starts from nothing: the flag too.
    m_wizard.ResetValues();
    // Only the name is supplied this time. After the two public rows the flag has to fall from 1
    // to 0, and the port number and host of the first reading must be gone as well.
    m_wizard.ReadResult(Result({{"dbname", "d"}}));
    QCOMPARE(m_wizard.GetPublicFlag(), 0);
    QCOMPARE(m_wizard.GetDBPortNumber(), 0);
    QVERIFY(m_wizard.GetDBHost().empty());
}

// An empty expected text means the values pass. The prefix complaint comes after those about
// required fields, so the second row expects six lines.
void tst_inkwellwizard::checks_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all empty") << "wp_" << false << kAllChecks;
    QTest::newRow("all empty, bad prefix")
        << "wp_;x" << false << kAllChecks + QStringLiteral("Incorrect table prefix\n");
    QTest::newRow("wp_;x") << "wp_;x" << true << "Incorrect table prefix\n";
    QTest::newRow("quote") << "wp'" << true << "Incorrect table prefix\n";
    // Unlike the port, the prefix is not forgiven a blank at its end.
    QTest::newRow("blank") << "wp " << true << "Incorrect table prefix\n";
    // The escaped bytes are one UTF-8 letter outside ASCII. It is refused, so only ASCII letters,
    // digits and the underscore count as valid.
    QTest::newRow("non-ASCII letter")
        << QString::fromUtf8("w\xc3\xbc_") << true << "Incorrect table prefix\n";
    QTest::newRow("letters, digits, _") << "Wp_09" << true << "";
    // The prefix is optional: an empty one passes, whereas the five required fields may not be
    // empty.
    QTest::newRow("empty prefix") << "" << true << "";
}

void tst_inkwellwizard::checks()
{
    QFETCH(QString, prefix);
    QFETCH(bool, filled);
    QFETCH(QString, expected);
    QList<QPair<QString, QString>> controls = {{"tabprefix", prefix}};
    // When not filled, the controls are left out altogether rather than sent empty, so a missing
    // control must be reported like an empty one.
    if (filled)
        controls << QList<QPair<QString, QString>>{{"dbname", "d"},
                                                   {"dbhost", "h"},
                                                   {"dbusname", "u"},
                                                   {"adminlogin", "a"},
                                                   {"adminpass", "p"}};
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result(controls));
    // Checks the values just read. OnFinish below gets the same controls as a fresh result and has
    // to read them itself.
    QCOMPARE(Q(m_wizard.CheckValues()), expected);
    // Finish answers the same and creates nothing when a check fails.
    QCOMPARE(Q(m_wizard.OnFinish(Result(controls))), expected);
    // The two sides are deliberately opposite: "Wp_09" expects no message, so the creator must
    // have recorded something, while "wp_;x" expects one, so nothing may be recorded.
    QCOMPARE(m_bench.seen.isEmpty(), !expected.isEmpty());
}

void tst_inkwellwizard::acceptedRunThenCancelled()
{
    // Database name, host and administrator login keep their defaults, which are enough to pass
    // the checks. The typed URL must win over the one given to CreateProject.
    m_bench.frame.typed = {{"dbusname", "u"},
                     {"dbpass", "p'w\\x$y"},
                     {"rootname", "root"},
                     {"rootpass", "r<&"},
                     {"adminpass", "s\"e"},
                     {"adminmail", "a@example.org"},
                     {"projecturl", "http://127.0.0.1:8080/site"}};
    QVERIFY(m_type.CreateProject(L"site", L"/tmp/site", L"http://localhost/site"));
    QVERIFY(!m_bench.frame.stayedOpen);
    QVERIFY(m_bench.messages.isEmpty());
    // The passwords arrive as typed, with quotes, < and & intact. The last two entries are 0 and
    // empty because the pages have no control for the public flag or the site title.
    QCOMPARE(m_bench.seen,
             (QStringList{"/tmp/site",
                          "http://127.0.0.1:8080/site",
                          "p'w\\x$y",
                          "r<&",
                          "s\"e",
                          "a@example.org",
                          "0",
                          ""}));
    // The typed passwords are gone with the run; the other values stay.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetDBAdminPassword().empty());
    QVERIFY(m_wizard.GetAdminPassword().empty());
    QVERIFY(m_wizard.GetResult().empty());
    QCOMPARE(Q(m_wizard.GetDBUser()), QStringLiteral("u"));

    // Both runs belong to one test, so init does not come between them; without clearing, the
    // record of the accepted run would make the last check fail.
    m_bench.seen.clear();
    m_bench.frame.Reset();
    // Set after Reset, so that resetting the frame cannot undo it.
    m_bench.frame.cancel = true;
    QVERIFY(!m_type.CreateProject(L"site", L"/tmp/site", L"http://localhost/site"));
    QVERIFY(m_bench.seen.isEmpty());
}

// The text of the creator's own exception type is shown to the user. Any other exception gives
// only the general message, so "gone" must not appear.
void tst_inkwellwizard::creatorFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("creator's exception") << 0
                                         << "Warning: Cannot create Inkwell project because "
                                            "error:\nCritical error: Cannot download inkwell\n";
    QTest::newRow("anything else") << 1 << "Warning: Cannot create Inkwell project\n";
}

void tst_inkwellwizard::creatorFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    // Captures kind by value, because the bench keeps the function beyond this scope.
    m_bench.fail = [kind] {
        if (kind == 0)
            throw TE_INKWELL_ERROR("Cannot download inkwell");
        throw std::runtime_error("gone");
    };
    // Just the two required fields without defaults, so the checks pass and the creator is really
    // reached.
    m_bench.frame.typed = {{"dbusname", "u"}, {"adminpass", "pw"}};
    // Neither exception may escape CreateProject: it is turned into a message, the call returns
    // false and the dialog stays open.
    QVERIFY(!m_type.CreateProject(L"site", L"/tmp/site", L"http://localhost/site"));
    QVERIFY(m_bench.frame.stayedOpen);
    QCOMPARE(m_bench.messages, QStringList{message});
    // value(0) gives an empty string for an empty list, so a creator that was never called shows
    // up as a failed comparison instead of an out-of-range access.
    QCOMPARE(m_bench.seen.value(0), QStringLiteral("/tmp/site"));
}

void tst_inkwellwizard::projectType()
{
    QCOMPARE(Q(m_type.GetName()), QStringLiteral("Empty Inkwell Site"));
    QCOMPARE(Q(m_type.GetDescription()), QStringLiteral("Empty project based on Inkwell CMS"));
    // Nothing ever sets the type's folder, a run included.
    QVERIFY(m_type.GetProjectFolder().empty());
    // A cancelled run is enough here: in a full run, the tests before this one have already passed
    // folders to the same m_type, including an accepted project, before the first folder check
    // above.
    m_bench.frame.cancel = true;
    QVERIFY(!m_type.CreateProject(L"site", L"/tmp/site", L"http://localhost/site"));
    QVERIFY(m_type.GetProjectFolder().empty());
}

// Written out instead of using QTEST_MAIN because App() needs the application to be a CTestApp. It
// is built before the test object and outlives it, and the result of qExec becomes the exit code,
// nonzero when a test fails.
int main(int argc, char **argv)
{
    CTestApp app(argc, argv);
    tst_inkwellwizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inkwellwizard.moc"
