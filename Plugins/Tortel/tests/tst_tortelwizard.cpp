// The new Tortel application wizard in the real wizard dialog (offscreen): the checks of
// Finish and their messages, the value table, the page XML (xmllint, outline), the salt,
// masked password edits, how a creator's failure reaches the dialog, and a cancelled run
// after an accepted one.

#include "Plugins/Tortel/Components/CakeProjectCreator.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Tortel/Components/CakeProjectExeption.h"
#include "Plugins/Tortel/Components/CakeProjectWizard.h"

#include "Lib/MessageBox.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QMessageBox>
#include <QSet>
#include <QtTest>

#include <stdexcept>

using namespace TE::Tortel;
using namespace WizardTest;

namespace {


QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// 26 capitals, 26 small letters and 10 digits: the 62 characters a salt may hold, and the count
// saltFreshEachBuild expects at its end.
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

} // namespace

// One bench, one wizard and one creator serve all the tests. QtTest calls init and cleanup around
// each data row as well as each plain test, so a row must not count on what an earlier one typed
// or noted.
class tst_tortelwizard : public QObject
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
    void saltFreshEachBuild();
    void acceptedRunThenCancelled();
    void creatorFailures_data();
    void creatorFailures();

private:
    SWizardBench m_bench;
    CCakeProjectWizard m_wizard;
    CCakeProjectCreator m_creator;
};

void tst_tortelwizard::initTestCase()
{
    m_bench.RecordMessages();
    m_wizard.Init(App(), &m_creator);
    // What the creator is handed, noted instead of building an application.
    m_wizard.SetCreator([this](const std::wstring &folder) {
        // The order matters: the "seen" lists in finish_data follow it entry by entry, and
        // acceptedRunThenCancelled reads the password at index 5. The port is noted as text and as
        // a number, since "abc" stays "abc" in the one and becomes 0 in the other.
        m_bench.seen = QStringList{Q(folder),
                             Q(m_wizard.GetVersion()),
                             Q(m_wizard.GetDBName()),
                             Q(m_wizard.GetDBHost()),
                             Q(m_wizard.GetUserName()),
                             Q(m_wizard.GetPassword()),
                             Q(m_wizard.GetRootName()),
                             Q(m_wizard.GetRootPassword()),
                             Q(m_wizard.GetPortText()),
                             QString::number(m_wizard.GetPort()),
                             QString::number(m_wizard.GetUseDatabase())};
        // Comes after the values are noted, so they can be compared even when a test makes this
        // call throw through m_bench.fail.
        m_bench.Fail();
    });
}

void tst_tortelwizard::init()
{
    m_bench.Begin();
}

void tst_tortelwizard::cleanup()
{
    m_bench.End();
}

void tst_tortelwizard::finish_data()
{
    // Fields not named here keep what the page prefilled. That is why the row with nothing typed
    // misses only the user: the name comes from the project and the host is "localhost".
    QTest::addColumn<QStringList>("typed");      // name=value
    QTest::addColumn<bool>("useDatabase");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message");        // empty: accepted
    QTest::addColumn<QStringList>("seen");

    // The checks don't stop at the first empty field; one warning collects a line for each. "seen"
    // stays empty because a refused Finish must not reach the creator.
    QTest::newRow("name, host and user empty: three lines in order")
        << QStringList{"dbname=", "dbhost=", "dbusname="} << true << "" << 
        "Warning: You must define database name\nYou must define database host\nYou must define user name\n"
        << QStringList();
    QTest::newRow("only the user missing (the defaults)")
        << QStringList() << true << "" << "Warning: You must define user name\n" << QStringList();
    QTest::newRow("host missing") << QStringList{"dbhost=", "dbusname=u"} << true << ""
                                  << "Warning: You must define database host\n" << QStringList();
    // With the box off, the same three empty fields pass. The version is still "4", from the
    // choice the page preselects, and the empty port reads as 0.
    QTest::newRow("without Use Database no checks")
        << QStringList{"dbname=", "dbhost=", "dbusname="} << false << "" << ""
        << QStringList{"/tmp/app", "4", "", "", "", "", "", "", "", "0", "0"};
    // Quotes, backslashes, "$" and markup must reach the creator exactly as typed, with no
    // escaping left in them.
    QTest::newRow("Tortel 3.8, every field, markup and quotes")
        << QStringList{"dbusname=o'k\\u", "dbpass=p'w\\x$y", "rootname=r<&\"", "rootpass=q\"'<", "dbport=3307",
                       "dbhost=127.0.0.1"}
        << true << "Tortel 3.8" << ""
        << QStringList{"/tmp/app", "3", "myapp", "127.0.0.1", "o'k\\u", "p'w\\x$y", "r<&\"", "q\"'<", "3307", "3307", "1"};
    // A port that is no number is not refused: the run is accepted with the number 0 and the text
    // as typed.
    QTest::newRow("Tortel 4.x, port abc: 0, text kept")
        << QStringList{"dbusname=u", "dbport=abc"} << true << "Tortel 4.x" << ""
        << QStringList{"/tmp/app", "4", "myapp", "localhost", "u", "", "", "", "abc", "0", "1"};
}

void tst_tortelwizard::finish()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, useDatabase);
    QFETCH(QString, version);
    QFETCH(QString, message);
    QFETCH(QStringList, seen);
    m_bench.Type(typed, useDatabase);
    m_bench.frame.version = version;
    // Outcome gives an empty string when the run went as the row says; any other text appears in
    // the failure report.
    QCOMPARE(m_bench.Outcome(m_wizard.CreateProject(L"myapp", L"/tmp/app", L"http://localhost/myapp/"), message), QString());
    QCOMPARE(m_bench.seen, seen);
    // The passwords went with the run.
    QVERIFY(m_wizard.GetPassword().empty());
    QVERIFY(m_wizard.GetRootPassword().empty());
}

void tst_tortelwizard::valueTable_data()
{
    QTest::addColumn<QString>("controls");   // name=value|...
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("useDatabase");

    QTest::newRow("no cakever: no version") << "dbname=x" << "" << "" << 0 << false;
    QTest::newRow("Tortel 3.8") << "cakever=Tortel 3.8" << "3" << "" << 0 << false;
    QTest::newRow("Tortel 4.x") << "cakever=Tortel 4.x" << "4" << "" << 0 << false;
    // Only the exact label "Tortel 4.x" gives 4. A different case already counts as another label
    // and gives 3, while a missing cakever leaves the version empty.
    QTest::newRow("any other label: 3") << "cakever=tortel 4.x" << "3" << "" << 0 << false;
    QTest::newRow("port abc") << "dbport=abc" << "" << "abc" << 0 << false;
    // The presence of usedb is what counts, so even an empty value switches the database on.
    QTest::newRow("port 3307, usedb with any value") << "dbport=3307|usedb=" << "" << "3307" << 3307 << true;
    QTest::newRow("names are exact") << "USEDB=1|Cakever=Tortel 4.x|DBPort=1" << "" << "" << 0 << false;
}

void tst_tortelwizard::valueTable()
{
    QFETCH(QString, controls);
    QFETCH(QString, version);
    QFETCH(QString, portText);
    QFETCH(int, port);
    QFETCH(bool, useDatabase);
    // The wizard is shared by all rows; without the reset, a value such as port 3307 from one row
    // could pass for the result of the next.
    m_wizard.ResetValues();
    m_wizard.ReadResult(ResultOf(controls));
    QCOMPARE(Q(m_wizard.GetVersion()), version);
    QCOMPARE(Q(m_wizard.GetPortText()), portText);
    QCOMPARE(m_wizard.GetPort(), port);
    QCOMPARE(m_wizard.GetUseDatabase(), useDatabase);
}

void tst_tortelwizard::pages()
{
    // Cancelling is enough here: the pages are built and recorded before the dialog is answered,
    // and the creator is not needed.
    m_bench.frame.cancel = true;
    // The project name carries both kinds of quote, "<" and "&", so that a missing escape would
    // break the XML or change the database name read back from it.
    QVERIFY(!m_wizard.CreateProject(L"a'<b&\"", L"/tmp/app", L""));
    const QString xml = m_bench.frame.pages;
    QCOMPARE(Lint(xml), QString());
    QVERIFY(xml.startsWith(QLatin1String("<?xml version='1.0' encoding='UTF-8'?>\n<plugin name='Tortel'>")));
    QCOMPARE(m_bench.frame.edits.value("dbname"), QStringLiteral("a'<b&\""));
    QCOMPARE(m_bench.frame.edits.value("dbhost"), QStringLiteral("localhost"));
    // Sorted because the check is about which fields are masked, not about the order in which they
    // were met.
    m_bench.frame.masked.sort();
    QCOMPARE(m_bench.frame.masked, (QStringList{"dbpass", "rootpass"}));
    // The salt differs on each run, so its outline line is looked up by the value the frame
    // received and swapped for a fixed text that the list below can name.
    const QString salt = m_bench.frame.edits.value("salt");
    QStringList outline = Outline(xml);
    outline.replace(outline.indexOf("  edit:salt=" + salt + " + label:A random string used in security hashing methods. "
                                    "The salt value is also used as the encryption key~"),
                    "  <salt>");
    // Unindented lines are the title and the pages, indented ones their controls. "*" stands at
    // the preselected choices, "#" at the two masked fields, and "!" at the labels of the three
    // fields that Finish demands: database name, user name and database host.
    QCOMPARE(outline, (QStringList{
        "title Tortel project|Plugins/TortelData/tortel_head.gif",
        "Version|Tortel version|Select version of Tortel",
        "  label:Tortel version:",
        "  radiobutton:cakever=Tortel 4.x*",
        "  radiobutton:cakever=Tortel 3.8",
        "Database|Database options|To set up your project database, enter the following information",
        "  checkbox:usedb=Use Database*",
        "  label:Database name:!",
        "  edit:dbname=a'<b&\" + label:The name of the MySQL database where your project data will be stored~",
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
        "Security|Security options|",
        "  label:Security.salt:",
        "  <salt>",
    }));
    // The picture named in the title line must also exist on disk, below the directory given by
    // TESSEL_BIN_DIR; the test needs that variable set.
    QVERIFY(QFileInfo::exists(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/TortelData/tortel_head.gif")));
}

void tst_tortelwizard::saltFreshEachBuild()
{
    QSet<QString> salts;
    for (int i = 0; i < 20; ++i) {
        const QString salt = Q(CCakeProjectWizard::GenerateSalt());
        QCOMPARE(salt.size(), 64);
        for (const QChar c : salt)
            QVERIFY2(kAlphabet.contains(c), qPrintable(salt));
        salts.insert(salt);
    }
    // A set drops duplicates, so 20 entries mean that no salt came twice.
    QCOMPARE(salts.size(), 20);
    // Every page build draws its own.
    m_bench.frame.cancel = true;
    // The first salt is copied out before the second run, which replaces the recorded edits.
    m_wizard.CreateProject(L"app", L"/tmp/app", L"");
    const QString first = m_bench.frame.edits.value("salt");
    m_wizard.CreateProject(L"app", L"/tmp/app", L"");
    QCOMPARE(first.size(), 64);
    QVERIFY(first != m_bench.frame.edits.value("salt"));
    // Over many draws every one of the 62 characters turns up.
    QSet<QChar> seen;
    // 200 salts of 64 characters are 12800 draws, about 206 for each of the 62 characters. One
    // that is still absent can't be put down to chance.
    for (int i = 0; i < 200; ++i) {
        for (const QChar c : Q(CCakeProjectWizard::GenerateSalt()))
            seen.insert(c);
    }
    QCOMPARE(seen.size(), 62);
}

void tst_tortelwizard::acceptedRunThenCancelled()
{
    // The user has no default, so it must be typed to get past Finish. The typed salt, with a
    // quote and a backslash, replaces the generated one.
    m_bench.frame.typed = {{"dbusname", "u"}, {"dbpass", "pw"}, {"salt", "S'a\\lt"}};
    QVERIFY(m_wizard.CreateProject(L"app", L"/tmp/app", L""));
    QCOMPARE(m_bench.seen.value(5), QStringLiteral("pw"));
    // Unlike the passwords, the salt can still be read after the run, while the raw dialog result
    // is already dropped.
    QCOMPARE(Q(m_wizard.GetSalt()), QStringLiteral("S'a\\lt"));
    QVERIFY(m_wizard.GetResult().empty());
    m_bench.frame.cancel = true;
    // Emptied so that the values of the accepted run can't be mistaken for a new call; the list
    // must still be empty after the cancelled one.
    m_bench.seen.clear();
    QVERIFY(!m_wizard.CreateProject(L"app", L"/tmp/app", L""));
    QVERIFY(m_bench.seen.isEmpty());
}

void tst_tortelwizard::creatorFailures_data()
{
    // Kind 0 throws the plug-in's own exception, whose text is shown to the user. Kind 1 throws a
    // standard one, whose "gone" must not appear in the message.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("creator's exception")
        << 0 << "Warning: Cannot create Tortel project because error:\nCannot download Tortel\n";
    QTest::newRow("anything else") << 1 << "Warning: Cannot create Tortel project\n";
}

void tst_tortelwizard::creatorFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    // Only stored here; it throws later, when the wizard calls the creator set in initTestCase.
    m_bench.fail = [kind] {
        if (kind == 0)
            throw TE_CAKE_ERROR("Cannot download Tortel");
        throw std::runtime_error("gone");
    };
    m_bench.frame.typed = {{"dbusname", "u"}};
    // A failing creator makes the run return false, but the dialog stays open after exactly one
    // message, so the user can correct the entries and try again.
    QVERIFY(!m_wizard.CreateProject(L"app", L"/tmp/app", L""));
    QVERIFY(m_bench.frame.stayedOpen);
    QCOMPARE(m_bench.messages, QStringList{message});
    // The entries are kept in the open dialog.
    QCOMPARE(m_bench.frame.edits.value("dbusname"), QStringLiteral("u"));
}

int main(int argc, char **argv)
{
    // Built before the test object and destroyed after it, so the application exists for the whole
    // life of the wizard and its dialogs.
    CCreatorTestApp app(argc, argv);
    tst_tortelwizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tortelwizard.moc"
