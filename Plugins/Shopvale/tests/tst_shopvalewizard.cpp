// The new Shopvale store wizard in the real wizard dialog (offscreen): its three pages
// line by line, the defaults, the checks of Finish and their messages, the version of
// the frameworks list in the title (page XML checked by xmllint), the value table,
// masked password edits, how a creator's failure reaches the dialog, and a cancelled run
// after an accepted one.

#include "Plugins/Shopvale/Components/ShopvaleProjectCreator.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Shopvale/Components/ShopvaleProjectExeption.h"
#include "Plugins/Shopvale/Components/ShopvaleProjectWizard.h"

#include "Lib/MessageBox.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QDomDocument>
#include <QMessageBox>
#include <QtTest>

#include <stdexcept>

using namespace TE::Shopvale;
using namespace WizardTest;

namespace {


// The wizard's getters return std::wstring; as QString the values can be compared and printed by
// QCOMPARE.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// Ends with a line break like the other messages, so an expected text can be put together by plain
// joining in the order of the checks.
const QString kPasswordRule = QStringLiteral(
    "Administrator's password must be at least 7 characters and include both numeric and alphabetic characters.\n");

} // namespace

// One wizard object goes through all the tests, as it would through several projects in one
// session. CreateProject shows the dialog, the bench's frame types the entries and presses a
// button, and an accepted run calls the function set in initTestCase(), which notes the values in
// m_bench.seen. Refusals and failures come back as the bench's recorded messages. Tests that skip
// the dialog call BuildWizardXml or ReadResult directly.
class tst_shopvalewizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pages();
    void finish_data();
    void finish();
    void versionAndAddressEscaped_data();
    void versionAndAddressEscaped();
    void valueTable();
    void acceptedRunThenCancelled();
    void creatorFailures_data();
    void creatorFailures();

private:
    SWizardBench m_bench;
    CShopvaleProjectWizard m_wizard;
    CShopvaleProjectCreator m_creator;
};

void tst_shopvalewizard::initTestCase()
{
    m_bench.RecordMessages();
    m_wizard.Init(App(), &m_creator);
    // What the creator is handed, noted instead of building a store.
    m_wizard.SetCreator([this](const std::wstring &folder) {
        // The positions are read by number elsewhere: 0 folder, 1 database user's password, 2
        // database administrator's password, 3 store administrator's password, 4 address, 5 last
        // name. The passwords must be noted here, because the wizard clears them when the run
        // ends.
        m_bench.seen = QStringList{Q(folder), Q(m_wizard.GetDBUserPassword()), Q(m_wizard.GetDBAdminPassword()),
                             Q(m_wizard.GetAdminPassword()), Q(m_wizard.GetStoreUrl()), Q(m_wizard.GetLastName())};
        // Comes after the noting, so a run that is made to fail still shows in m_bench.seen that
        // the creator was reached.
        m_bench.Fail();
    });
}

// Begin and End bracket each table row. The tests set the frame's entries, its cancel flag and the
// failure without undoing them, so they rely on this pair.
void tst_shopvalewizard::init()
{
    m_bench.Begin();
}

void tst_shopvalewizard::cleanup()
{
    m_bench.End();
}

// The page XML is built without a dialog and checked twice: as well-formed XML, then as an outline
// with one line for each title, page and row, so a changed label or default shows as a single
// differing line.
void tst_shopvalewizard::pages()
{
    // The third argument is the frameworks list. It is empty here, which gives the "undefined" in
    // the title.
    const QString xml = Q(CShopvaleProjectWizard::BuildWizardXml(L"shop", L"http://localhost/shop/", L""));
    QCOMPARE(Lint(xml), QString());
    QVERIFY(xml.startsWith(QLatin1String("<?xml version='1.0' encoding='UTF-8'?>\n<plugin name='Shopvale'>")));
    QVERIFY(xml.endsWith(QLatin1String("</plugin>")));
    // A line without indent is the title or a page, with its parts split by "|"; the indented
    // lines below a page are its rows. An edit reads name=default, and "=#" stands at the three
    // password edits that finish() expects to be masked. The names before "=" are the keys under
    // which typed values are entered and read back, so renaming one touches the other tests too.
    const QStringList outline{
        "title Shopvale project. Version: undefined|Plugins/ShopvaleData/shopvale_head.gif",
        "Database|Database options|To set up your Shopvale database, enter the following information",
        "  label:Database name:!",
        "  edit:dbname=shop + label:The name of the MySQL database where your Shopvale data will be stored~",
        "  label:User name:!",
        "  edit:dbusname= + label:Used for connection with MySQL server~",
        "  label:User Password:",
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
        "  edit:tabprefix= + label:You can store multiple Shopvale installations in one database if you provide an unique "
        "prefix for each installation~",
        "Admin|Admin options|Enter information for administrator account",
        "  label:Administrator login:!",
        "  edit:adminlogin=admin + label:Username for Administrator account~",
        "  label:Administrator's password:!",
        "  edit:adminpass=# + label:Administrator's password. Must be at least 7 characters and include both numeric and "
        "alphabetic characters.~",
        "  label:Administrator's email:!",
        "  edit:adminmail=",
        "  label:First Name!",
        "  edit:firstname=",
        "  label:Last Name:!",
        "  edit:lastname=",
        "  label:Project URL:",
        "  edit:projecturl=http://localhost/shop/ + label:Base URL~",
    };
    QCOMPARE(Outline(xml), outline);
    // The title names this image. Checking first that the file exists and then that it loads tells
    // a missing file from an unreadable one.
    QVERIFY(QFileInfo::exists(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/ShopvaleData/shopvale_head.gif")));
    QVERIFY(!QPixmap(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/ShopvaleData/shopvale_head.gif")).isNull());
}

// The expected text is the whole content of the warning box, in the order in which the fields are
// checked. An empty text means that Finish is accepted.
void tst_shopvalewizard::finish_data()
{
    QTest::addColumn<QVariantMap>("typed");
    QTest::addColumn<QString>("messages");   // what the warning box showed; empty: accepted
    // Four entries are enough for an accepted run, because database name, host, administrator
    // login and address come with defaults.
    const QVariantMap good{{"dbusname", "u"}, {"adminpass", "abcdefg"}, {"firstname", "Ann"}, {"lastname", "Lee"}};
    // Lays a row's changes over the good entries. An empty string replaces a value or default,
    // which is how a row clears a field.
    const auto with = [&good](const QVariantMap &changes) {
        QVariantMap typed = good;
        for (auto it = changes.begin(); it != changes.end(); ++it)
            typed.insert(it.key(), it.value());
        return typed;
    };
    // An empty password gives two messages, the missing one and the rule about its form. Database
    // name, host and login are not complained about because their defaults are left in place.
    QTest::newRow("only the defaults") << QVariantMap()
                                       << "You must define user name\nYou must define Admin password\n" + kPasswordRule
                                              + "You must define first name\nYou must define last name\n";
    QTest::newRow("every value") << good << "";
    // Six characters, one short of the seven that are required.
    QTest::newRow("six letters") << with({{"adminpass", "abcdef"}}) << kPasswordRule;
    QTest::newRow("seven letters, no digit") << with({{"adminpass", "abcdefg"}}) << "";
    QTest::newRow("no database, host or login")
        << with({{"dbname", ""}, {"dbhost", ""}, {"adminlogin", ""}})
        << "You must define database name\nYou must define database host\nYou must define Admin Login\n";
    // A port that is no number does not stop Finish; it counts as 0, as finish() checks
    // afterwards.
    QTest::newRow("port x") << with({{"dbport", "x"}}) << "";
    QTest::newRow("prefix a;b") << with({{"tabprefix", "a;b"}}) << "Incorrect table prefix\n";
    // Two faults at once show the order: the prefix is checked after the names, although its page
    // comes before theirs.
    QTest::newRow("prefix with a blank, last name gone")
        << with({{"tabprefix", "a b"}, {"lastname", ""}}) << "You must define last name\nIncorrect table prefix\n";
    QTest::newRow("blanks, quotes, $, & and < elsewhere")
        << with({{"adminmail", "a \"b\" $c & <d>"}, {"firstname", "O'Neil & <Co>"}, {"dbpass", "p\"w d$&<"}}) << "";
}

// Everything expected follows from one fact: whether the row's message text is empty. The return
// value, the warning, the dialog staying open and the call of the creator must all agree with it.
void tst_shopvalewizard::finish()
{
    QFETCH(QVariantMap, typed);
    QFETCH(QString, messages);
    for (auto it = typed.begin(); it != typed.end(); ++it)
        m_bench.frame.typed.insert(it.key(), it.value().toString());
    const bool created = m_wizard.CreateProject(L"shop", L"/tmp/shop", L"http://localhost/shop/");
    QCOMPARE(created, messages.isEmpty());
    // All complaints of one Finish come in a single box, so the list holds one text or none.
    QCOMPARE(m_bench.messages, messages.isEmpty() ? QStringList() : QStringList{"Warning: " + messages});
    QCOMPARE(m_bench.frame.stayedOpen, !messages.isEmpty());
    // A refused Finish leaves every entry as the user typed it.
    if (!messages.isEmpty())
        QCOMPARE(m_bench.frame.kept, m_bench.frame.edits);
    QCOMPARE(m_bench.seen.isEmpty(), !messages.isEmpty());
    // The defaults the dialog showed; the entries the user typed were kept.
    QCOMPARE(m_bench.frame.edits.value("dbname"), typed.value("dbname", "shop").toString());
    QCOMPARE(m_bench.frame.edits.value("dbhost"), typed.value("dbhost", "localhost").toString());
    QCOMPARE(m_bench.frame.edits.value("adminlogin"), typed.value("adminlogin", "admin").toString());
    QCOMPARE(m_bench.frame.edits.value("projecturl"), QStringLiteral("http://localhost/shop/"));
    m_bench.frame.masked.sort();
    QCOMPARE(m_bench.frame.masked, (QStringList{"adminpass", "dbpass", "rootpass"}));
    // The password is taken from what the creator was handed, while the mail address and first
    // name are still in the wizard after the run.
    if (created) {
        QCOMPARE(m_bench.seen.value(0), QStringLiteral("/tmp/shop"));
        QCOMPARE(m_bench.seen.value(1), typed.value("dbpass").toString());
        QCOMPARE(m_bench.seen.value(4), QStringLiteral("http://localhost/shop/"));
        // Holds for each accepted row: the port is either left blank or "x", and both give 0.
        QCOMPARE(m_wizard.GetDBPortNumber(), 0);
        QCOMPARE(Q(m_wizard.GetAdminMail()), typed.value("adminmail").toString());
        QCOMPARE(Q(m_wizard.GetFirstName()), typed.value("firstname").toString());
    }
}

// No list at all gives "undefined", but a list without a shopvale entry, or one that cannot be
// parsed, gives an empty version after the colon.
void tst_shopvalewizard::versionAndAddressEscaped_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("title");
    QTest::newRow("no list") << "" << "Shopvale project. Version: undefined";
    QTest::newRow("a version") << "<root><shopvale ver='2.4.7' link='s.zip'/></root>" << "Shopvale project. Version: 2.4.7";
    // The list holds the version in escaped form. It is decoded to 1'<2&" when read and must be
    // escaped anew for the wizard's XML, or its quote and "<" would break the page.
    QTest::newRow("markup in the version") << "<root><shopvale ver=\"1'&lt;2&amp;&quot;\"/></root>"
                                           << "Shopvale project. Version: 1'<2&\"";
    QTest::newRow("no entry") << "<root><kesmic40 ver='4'/></root>" << "Shopvale project. Version: ";
    QTest::newRow("list not XML") << "<html>down" << "Shopvale project. Version: ";
}

// The project name and address carry quotes and markup as well. The XML must stay well-formed, and
// the outline must give each text back unchanged, which fails if something is escaped twice or not
// at all.
void tst_shopvalewizard::versionAndAddressEscaped()
{
    QFETCH(QString, list);
    QFETCH(QString, title);
    const QString url = QStringLiteral("http://localhost/o'neil/?a=1&b=<2>\"");
    // The first argument, the project name, becomes the default of the database name, which is why
    // it is looked for in the dbname row below.
    const QString xml = Q(CShopvaleProjectWizard::BuildWizardXml(L"sh'op<&\"", url.toStdWString(), list.toStdWString()));
    QCOMPARE(Lint(xml), QString());
    const QStringList outline = Outline(xml);
    QCOMPARE(outline.value(0), "title " + title + "|Plugins/ShopvaleData/shopvale_head.gif");
    QVERIFY(outline.contains("  edit:dbname=sh'op<&\" + label:The name of the MySQL database where your Shopvale data will "
                             "be stored~"));
    QVERIFY(outline.contains("  edit:projecturl=" + url + " + label:Base URL~"));
}

// Feeds a dialog result straight to ReadResult, so each key can be matched to its getter without
// the checks of Finish. The values differ from one another, so two getters swapped by mistake
// would show.
void tst_shopvalewizard::valueTable()
{
    m_wizard.ResetValues();
    // Keys are matched with their case: "DBName" must not reach GetDBName(), which returns "d b".
    // The unknown key "other" is passed over.
    m_wizard.ReadResult(Result({{"dbport", "x"}, {"DBName", "ignored"}, {"dbname", "d b"}, {"dbhost", "h"},
                                {"tabprefix", "sv_"}, {"dbusname", "u"}, {"dbpass", "p w"}, {"rootname", "root"},
                                {"rootpass", "r\"t"}, {"projecturl", "http://x/"}, {"adminlogin", "al"},
                                {"adminpass", "ap"}, {"adminmail", "am"}, {"firstname", "fn"}, {"lastname", "ln"},
                                {"other", "o"}}));
    // The port is kept as typed, and the number is worked out separately: "x" stays "x" and counts
    // as 0, while "3307" further down gives 3307.
    QCOMPARE(Q(m_wizard.GetDBPort()), QStringLiteral("x"));
    QCOMPARE(m_wizard.GetDBPortNumber(), 0);
    const QStringList values{Q(m_wizard.GetDBName()),       Q(m_wizard.GetDBHost()),          Q(m_wizard.GetTablePrefix()),
                             Q(m_wizard.GetDBUser()),       Q(m_wizard.GetDBUserPassword()),  Q(m_wizard.GetDBAdminUser()),
                             Q(m_wizard.GetDBAdminPassword()), Q(m_wizard.GetStoreUrl()),     Q(m_wizard.GetAdminLogin()),
                             Q(m_wizard.GetAdminPassword()), Q(m_wizard.GetAdminMail()),      Q(m_wizard.GetFirstName()),
                             Q(m_wizard.GetLastName())};
    QCOMPARE(values, (QStringList{"d b", "h", "sv_", "u", "p w", "root", "r\"t", "http://x/", "al", "ap", "am", "fn", "ln"}));
    // The next result holds just the port. The database name must then be empty, which shows that
    // ResetValues dropped the "d b" read before.
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result({{"dbport", "3307"}}));
    QCOMPARE(m_wizard.GetDBPortNumber(), 3307);
    QVERIFY(m_wizard.GetDBName().empty());
    // An empty result selects nothing.
    m_wizard.ResetValues();
    m_wizard.ReadResult(std::wstring());
    QCOMPARE(m_wizard.GetDBPortNumber(), 0);
    QVERIFY(m_wizard.GetDBName().empty());
}

// Two runs on the same wizard show what outlives a run. After the accepted one the passwords are
// gone but the user name remains; the cancelled one must neither show that name again nor keep it.
void tst_shopvalewizard::acceptedRunThenCancelled()
{
    // The store password has eight characters, so it passes the length check with its quote and
    // blank.
    m_bench.frame.typed = {{"dbusname", "u"},         {"dbpass", "p\"w d"},   {"rootname", "root"}, {"rootpass", "r<&"},
                     {"adminpass", "s\"e cret"}, {"firstname", "Ann"}, {"lastname", "Lee"}};
    QVERIFY(m_wizard.CreateProject(L"shop", L"/tmp/shop", L"http://localhost/shop/"));
    QVERIFY(!m_bench.frame.stayedOpen);
    QVERIFY(m_bench.messages.isEmpty());
    // The order is that of the list noted in initTestCase(). Quotes, blanks and markup must reach
    // the creator as typed.
    QCOMPARE(m_bench.seen, (QStringList{"/tmp/shop", "p\"w d", "r<&", "s\"e cret", "http://localhost/shop/", "Lee"}));
    // The typed passwords are gone with the run; the other values stay.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetDBAdminPassword().empty());
    QVERIFY(m_wizard.GetAdminPassword().empty());
    QVERIFY(m_wizard.GetResult().empty());
    QCOMPARE(Q(m_wizard.GetDBUser()), QStringLiteral("u"));

    // With nothing typed, the edits show what the dialog itself offers, so a value left over from
    // the first run would be seen.
    m_bench.frame.typed.clear();
    m_bench.frame.cancel = true;
    QVERIFY(!m_wizard.CreateProject(L"shop", L"/tmp/shop", L"http://localhost/shop/"));
    // The values of the earlier run are not offered again.
    QCOMPARE(m_bench.frame.edits.value("dbusname"), QString());
    QVERIFY(m_wizard.GetDBUser().empty());
}

// The number picks what the creator throws. The plug-in's own error has its text passed on after
// "Critical error: ", while any other exception gives the general sentence alone.
void tst_shopvalewizard::creatorFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("creator's exception")
        << 0 << "Warning: Cannot create Shopvale project because error\nCritical error: Setup Shopvale error\n";
    QTest::newRow("a database text")
        << 1 << "Warning: Cannot create Shopvale project because error\nCritical error: Grant error:: refused\n";
    QTest::newRow("anything else") << 2 << "Warning: Cannot create Shopvale project\n";
}

void tst_shopvalewizard::creatorFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    // Called from the creator function set in initTestCase(), so the exception starts where a real
    // store build would fail. Kinds 0 and 1 give TE_SHOPVALE_ERROR a literal and a std::string,
    // its two uses here; the "gone" of kind 2 must not appear in the message.
    m_bench.fail = [kind] {
        if (kind == 0)
            throw TE_SHOPVALE_ERROR("Setup Shopvale error");
        if (kind == 1)
            throw TE_SHOPVALE_ERROR(std::string("Grant error:: refused"));
        throw std::runtime_error("gone");
    };
    // These entries must pass Finish, or the creator would not be reached: "pw12345" has exactly
    // seven characters.
    m_bench.frame.typed = {{"dbusname", "u"}, {"adminpass", "pw12345"}, {"firstname", "A"}, {"lastname", "B"}};
    QVERIFY(!m_wizard.CreateProject(L"shop", L"/tmp/shop", L"http://localhost/shop/"));
    // A failed build is treated like a refused Finish: CreateProject returns false and the dialog
    // stays open with its message shown.
    QVERIFY(m_bench.frame.stayedOpen);
    QCOMPARE(m_bench.messages, QStringList{message});
    QVERIFY(!m_bench.seen.isEmpty());
}

int main(int argc, char **argv)
{
    // Declared before the test object, so the application exists when the wizard member is
    // constructed and is destroyed after it.
    CCreatorTestApp app(argc, argv);
    tst_shopvalewizard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shopvalewizard.moc"
