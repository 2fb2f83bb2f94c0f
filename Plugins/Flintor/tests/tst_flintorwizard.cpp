// The new Flintor application wizard in the real wizard dialog (offscreen): its three
// pages (checked by xmllint), the defaults shown, the edition a version choice gives,
// the checks that only the database needs, the base URL handed on, masked password
// edits, and how a creator's failure reaches the dialog.

#include "Plugins/Flintor/Components/CIProjectCreator.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Flintor/Components/CIProjectExeption.h"
#include "Plugins/Flintor/Components/CIProjectWizard.h"

#include "App/tests/TestApp.h"
#include "Lib/MessageBox.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QMessageBox>
#include <QtTest>

#include <stdexcept>

using namespace TE::Flintor;
using namespace WizardTest;

namespace {



// Turns the wizard's wide strings into QString, which QCOMPARE can print when two values differ.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

using Typed = QMap<QString, QString>;

} // namespace

// Runs the wizard through its real dialog, with the bench answering for the user and a small
// function standing in for the creator. A test sets what is typed, ticked or chosen in the bench,
// calls CreateProject and then reads back the pages, the messages and what the creator was handed.
// Other tests skip the dialog and feed a result or a version list straight to the wizard. One
// wizard serves all tests, so those that read values directly call ResetValues first, while the
// bench is set up and cleared around each test.
class tst_flintorwizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesAndDefaults();
    void versionFromTheList_data();
    void versionFromTheList();
    void editionOfAChoice_data();
    void editionOfAChoice();
    void secondChoiceInTheDialog();
    void valueTable();
    void checksOnlyWithTheDatabase_data();
    void checksOnlyWithTheDatabase();
    void baseUrlReachesTheCreator();
    void creatorFailures_data();
    void creatorFailures();

private:
    SWizardBench m_bench;
    CCIProjectWizard m_wizard;
    // Handed to the wizard by address in Init; the function set right after it takes over the
    // creating, so no application is built here.
    CCIProjectCreator m_creator;
};

void tst_flintorwizard::initTestCase()
{
    m_bench.RecordMessages();
    m_wizard.Init(App(), &m_creator);
    // What the creator is handed, noted instead of building an application.
    m_wizard.SetCreator([this](const std::wstring &folder) {
        // The tests read this list by position: 0 folder, 1 edition, 2 database used ("1" or "0"),
        // 3 base URL, 4 user password, 5 root password. It has to be filled during the call,
        // because the wizard clears the passwords when the run ends.
        m_bench.seen = QStringList{Q(folder), QString::number(m_wizard.GetVersion()), QString::number(m_wizard.GetUseDatabase()),
                             Q(m_wizard.GetBaseUrl()), Q(m_wizard.GetDBUserPassword()), Q(m_wizard.GetDBAdminPassword())};
        // Comes last, so the list is filled even when a test makes the creator throw.
        m_bench.Fail();
    });
}

// Called before every data row as well. Answers such as "cancel", or a creator made to fail, must
// not reach the next test, which expects its run to succeed.
void tst_flintorwizard::init()
{
    m_bench.Begin();
}

void tst_flintorwizard::cleanup()
{
    m_bench.End();
}

// No user name is typed, so finishing is refused and the dialog stays open. That one refusal shows
// that the other defaults pass the checks, since the message names the user name alone, and that
// the creator is not reached.
void tst_flintorwizard::pagesAndDefaults()
{
    QVERIFY(!m_wizard.CreateProject(L"mysite", L"/tmp/mysite", L"http://localhost/mysite/"));
    QVERIFY(m_bench.frame.stayedOpen);
    QCOMPARE(m_bench.messages, QStringList{"Warning: You must define user name\n"});
    QVERIFY(m_bench.seen.isEmpty());
    QCOMPARE(Lint(m_bench.frame.pages), QString());
    // In the outline compared below, "*" marks the chosen version and the ticked box, "#" the
    // masked password edits, and "!" the labels of the three values that the checks demand:
    // database name, user name and host.
    QVERIFY(m_bench.frame.pages.startsWith(QLatin1String("<?xml version='1.0' encoding='UTF-8'?>\n<plugin name='Flintor'>")));
    // Without a frameworks list the second version is undefined.
    QCOMPARE(Outline(m_bench.frame.pages),
             (QStringList{
                 "title Flintor project.|Plugins/FlintorData/flintor_head.gif",
                 "Version|Select version of Flintor|Select version of Flintor",
                 "  label:Flintor version:",
                 "  radiobutton:ver=Flintor 3.1.11*",
                 "  radiobutton:ver=Flintor undefined",
                 "Database|Database options|To set up your Flintor database, enter the following information",
                 "  checkbox:usedb=* + label:Use Database",
                 "  label:Database name:!",
                 "  edit:dbname=mysite + label:The name of the MySQL database where your Flintor data will be stored~",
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
                 "  edit:dbhost=localhost + label:If your database is located on a different server, specify host name here~",
                 "  label:Database port:",
                 "  edit:dbport= + label:If database server runs on a non-standard port, specify its number~",
                 "  label:Table prefix:",
                 "  edit:tabprefix= + label:You can store multiple Flintor installations in one database if you provide an "
                 "unique prefix for each installation~",
                 "  label:Base URL:",
                 "  edit:projecturl=http://localhost/mysite/ + label:Base URL~",
             }));
    // What the dialog showed.
    QCOMPARE(m_bench.frame.edits.value("dbname"), QStringLiteral("mysite"));
    // The outline covers the XML; these lines check that the real edits took the same defaults
    // from it.
    QCOMPARE(m_bench.frame.edits.value("dbhost"), QStringLiteral("localhost"));
    QCOMPARE(m_bench.frame.edits.value("projecturl"), QStringLiteral("http://localhost/mysite/"));
    m_bench.frame.masked.sort();
    QCOMPARE(m_bench.frame.masked, (QStringList{"dbpass", "rootpass"}));
    // The picture named in the title of the outline has to exist in the program's data folder.
    QVERIFY(QFileInfo::exists(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/FlintorData/flintor_head.gif")));
}

// The first choice is fixed at 3.1.11, even where the list says 3.1.9; the list affects just the
// second. An empty list gives "undefined", whereas a list without a usable "ver" attribute, or one
// that is not XML, gives "Flintor " with nothing after the space.
void tst_flintorwizard::versionFromTheList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("choices");
    QTest::newRow("no list") << "" << QStringList{"Flintor 3.1.11*", "Flintor undefined"};
    QTest::newRow("version listed") << "<root><flintor ver='3.1.9'/><flintor4 ver='4.1.1'/></root>"
                                    << QStringList{"Flintor 3.1.11*", "Flintor 4.1.1"};
    QTest::newRow("missing attribute") << "<root><flintor4 link='f.zip'/></root>" << QStringList{"Flintor 3.1.11*", "Flintor "};
    // The attribute decodes to 1'<2&" and has to be escaped anew in the wizard's XML, so that the
    // choice shows exactly these characters.
    QTest::newRow("markup in a version") << "<root><flintor4 ver=\"1'&lt;2&amp;&quot;\"/></root>"
                                         << QStringList{"Flintor 3.1.11*", "Flintor 1'<2&\""};
    QTest::newRow("list not XML") << "<html>down" << QStringList{"Flintor 3.1.11*", "Flintor "};
}

void tst_flintorwizard::versionFromTheList()
{
    QFETCH(QString, list);
    QFETCH(QStringList, choices);
    // The project name contains markup characters too. It becomes the default database name, and
    // the outline at the end has to show it unchanged.
    const QString xml = Q(m_wizard.BuildWizardXml(L"app<1>&'", list.toStdWString()));
    QCOMPARE(Lint(xml), QString());
    QCOMPARE(RadioChoices(xml), choices);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    QCOMPARE(document.elementsByTagName(QStringLiteral("page")).size(), 3);
    QVERIFY(Outline(xml).contains(
        QStringLiteral("  edit:dbname=app<1>&' + label:The name of the MySQL database where your Flintor data will be stored~")));
}

// A choice containing "3.1.11" means edition 3, and the other texts here mean 4, even 3.2.0 and
// 3.1.9. This fits the dialog, whose first choice is the fixed 3.1.11 and whose second stands for
// edition 4 whatever its text.
void tst_flintorwizard::editionOfAChoice_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("edition");
    QTest::newRow("3.1.11") << "Flintor 3.1.11" << 3;
    QTest::newRow("3.1.11 inside") << "Flintor 3.1.11-dev" << 3;
    QTest::newRow("4.1.1") << "Flintor 4.1.1" << 4;
    QTest::newRow("undefined") << "Flintor undefined" << 4;
    QTest::newRow("another 3") << "Flintor 3.2.0" << 4;
    QTest::newRow("an older 3.1") << "Flintor 3.1.9" << 4;
    QTest::newRow("empty version") << "Flintor " << 4;
}

void tst_flintorwizard::editionOfAChoice()
{
    QFETCH(QString, value);
    QFETCH(int, edition);
    // The wizard is shared between rows, so values of the row before are cleared before the new
    // result is read.
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result({{"ver", value}}));
    QCOMPARE(m_wizard.GetVersion(), edition);
}

void tst_flintorwizard::secondChoiceInTheDialog()
{
    // Database name and host are not typed: their defaults "app" and "localhost" satisfy the
    // checks. The passwords contain characters special to PHP and to XML and must arrive
    // unchanged.
    m_bench.frame.typed = {{"dbusname", "u"}, {"dbpass", "p'w\\"}, {"rootpass", "r<&"}};
    m_bench.frame.version = QStringLiteral("Flintor undefined");
    QVERIFY(m_wizard.CreateProject(L"app", L"/tmp/app", L"http://localhost/app/"));
    QVERIFY(!m_bench.frame.stayedOpen);
    QVERIFY(m_bench.messages.isEmpty());
    // "4" is the edition given by the "undefined" choice, and "1" means that the database is used.
    QCOMPARE(m_bench.seen, (QStringList{"/tmp/app", "4", "1", "http://localhost/app/", "p'w\\", "r<&"}));
    // The typed passwords are gone with the run; the other values stay.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetDBAdminPassword().empty());
    QVERIFY(m_wizard.GetResult().empty());
    QCOMPARE(Q(m_wizard.GetDBUser()), QStringLiteral("u"));

    // The same answers that just succeeded, now cancelled: CreateProject has to report false.
    m_bench.frame.cancel = true;
    QVERIFY(!m_wizard.CreateProject(L"app", L"/tmp/app", L"http://localhost/app/"));
}

void tst_flintorwizard::valueTable()
{
    m_wizard.ResetValues();
    // Nothing read: edition 3, no database.
    QCOMPARE(m_wizard.GetVersion(), 3);
    QVERIFY(!m_wizard.GetUseDatabase());
    // Keys are matched with their case, so "DBName" is ignored next to "dbname". "usedb" counts as
    // ticked by being present, whatever its value. The port text is kept as typed, while its
    // number is 0 for "abc".
    m_wizard.ReadResult(Result({{"dbport", "abc"}, {"DBName", "ignored"}, {"dbname", "d"}, {"usedb", "anything"},
                                {"tabprefix", "x'_"}, {"projecturl", "http://h/'$"}, {"rootname", "root"}, {"dbhost", "h"}}));
    QCOMPARE(Q(m_wizard.GetDBPort()), QStringLiteral("abc"));
    QCOMPARE(m_wizard.GetDBPortNumber(), 0);
    QCOMPARE(Q(m_wizard.GetDBName()), QStringLiteral("d"));
    QVERIFY(m_wizard.GetUseDatabase());
    QCOMPARE(Q(m_wizard.GetTablePrefix()), QStringLiteral("x'_"));
    QCOMPARE(Q(m_wizard.GetBaseUrl()), QStringLiteral("http://h/'$"));
    QCOMPARE(Q(m_wizard.GetDBAdminUser()), QStringLiteral("root"));
    QCOMPARE(Q(m_wizard.GetDBHost()), QStringLiteral("h"));
    // No "ver" was read, so the edition is still 3. That differs from a choice with an empty
    // version, "Flintor ", which gives 4.
    QCOMPARE(m_wizard.GetVersion(), 3);
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result({{"dbport", "3307"}}));
    QCOMPARE(m_wizard.GetDBPortNumber(), 3307);
    QCOMPARE(Q(m_wizard.GetDBPort()), QStringLiteral("3307"));
    // The database name "d" from the first result is gone, so ResetValues clears values that the
    // new result does not mention.
    QVERIFY(m_wizard.GetDBName().empty());
}

// Missing values are reported together in one warning, in the order name, host, user.
void tst_flintorwizard::checksOnlyWithTheDatabase_data()
{
    QTest::addColumn<bool>("useDb");
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<QString>("message");
    // The empty texts are needed because the dialog fills in a database name and host by itself,
    // and those defaults would pass.
    const QMap<QString, QString> empty = {{"dbname", ""}, {"dbhost", ""}, {"dbusname", ""}};
    QTest::newRow("all three missing") << true << empty
                                       << "Warning: You must define database name\nYou must define database host\n"
                                          "You must define user name\n";
    QTest::newRow("host missing") << true << QMap<QString, QString>{{"dbhost", ""}, {"dbusname", "u"}}
                                  << "Warning: You must define database host\n";
    QTest::newRow("database unused") << false << empty << "";
}

void tst_flintorwizard::checksOnlyWithTheDatabase()
{
    QFETCH(bool, useDb);
    // The alias is needed here: the comma in QMap<QString, QString> would split the argument of
    // the macro.
    QFETCH(Typed, typed);
    QFETCH(QString, message);
    m_bench.frame.typed = typed;
    if (!useDb)
        m_bench.frame.unticked = QStringList{"usedb"};
    const bool created = m_wizard.CreateProject(L"app", L"/tmp/app", L"http://localhost/app/");
    // The expected message decides the whole outcome. If it is empty, the project is created, the
    // dialog closes and the creator runs; otherwise none of this happens.
    QCOMPARE(created, message.isEmpty());
    QCOMPARE(m_bench.frame.stayedOpen, !message.isEmpty());
    QCOMPARE(m_bench.messages, message.isEmpty() ? QStringList() : QStringList{message});
    // The creator runs only when the checks pass, at once without the database.
    QCOMPARE(m_bench.seen.isEmpty(), !message.isEmpty());
    // value() gives an empty string for a missing position, so a creator that was never called
    // fails the comparison instead of stopping the test.
    if (!useDb)
        QCOMPARE(m_bench.seen.value(2), QStringLiteral("0"));
}

void tst_flintorwizard::baseUrlReachesTheCreator()
{
    // The address has a quote, a backslash and a dollar sign. It is compared both in the edit and
    // at the creator, which tells on which side a change happened.
    m_bench.frame.typed = {{"dbusname", "u"}, {"projecturl", "https://example.test/it's\\$x/"}};
    QVERIFY(m_wizard.CreateProject(L"app", L"/tmp/app", L"http://localhost/app/"));
    QCOMPARE(m_bench.frame.edits.value("projecturl"), QStringLiteral("https://example.test/it's\\$x/"));
    QCOMPARE(m_bench.seen.value(3), QStringLiteral("https://example.test/it's\\$x/"));
    // No version was picked, so the first choice applies and gives edition 3.
    QCOMPARE(m_bench.seen.value(1), QStringLiteral("3"));
}

// The text of the creator's own exception is shown to the user. Another exception leads to the
// general warning, and its text, here "gone", is left out.
void tst_flintorwizard::creatorFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("creator's exception")
        << 0 << "Warning: Cannot create Flintor project because error\nCritical error: Cannot download Flintor\n";
    QTest::newRow("anything else") << 1 << "Warning: Cannot create Flintor project\n";
}

void tst_flintorwizard::creatorFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    // The function is stored in the bench, which outlives this call, so kind is captured by value.
    m_bench.fail = [kind] {
        if (kind == 0)
            throw TE_FLINTOR_ERROR("Cannot download Flintor");
        throw std::runtime_error("gone");
    };
    m_bench.frame.typed = {{"dbusname", "u"}};
    QVERIFY(!m_wizard.CreateProject(L"app", L"/tmp/app", L"http://localhost/app/"));
    // A failing creator leaves the dialog open, and CreateProject reports false.
    QVERIFY(m_bench.frame.stayedOpen);
    QCOMPARE(m_bench.messages, QStringList{message});
}

// Written out because the test needs CCreatorTestApp in place of the application object that Qt's
// own main macros make. It is built before the test object, which holds the wizard, and so is
// destroyed after it.
int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_flintorwizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_flintorwizard.moc"
