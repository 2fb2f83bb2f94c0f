// The creators' MySQL set-up against a private MariaDB: hostile user, password and
// database names with and without the server's NO_BACKSLASH_ESCAPES, a second run, the
// fallback grant, a refused login, private connection names and one statement per call.
// What the server holds afterwards is read back over bound parameters, never through
// the quoting under test.

#include "App/tests/MariaDbServer.h"
#include "Framework/Creator/MySqlSetup.h"
#include "Framework/Creator/ProjectException.h"
#include "Framework/WizardValues.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace TE::PluginLib;
using namespace CreatorTest;

namespace {

// A connection of the test's own for reading the server's state.
class CChecker
{
public:
    // Opens a connection under a name of its own. A refused login does not throw: IsOpen and Error
    // keep the outcome, which lets tests check that a login fails.
    CChecker(const MariaDbServer &server, const QString &user, const QString &password)
        : m_name(QStringLiteral("checker-%1").arg(++s_count))
    {
        // With a name given, Qt's default connection stays untouched and several checkers can be
        // open at once.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
        db.setHostName(server.host());
        db.setPort(server.port());
        db.setUserName(user);
        db.setPassword(password);
        m_bOpen = db.open();
        // Copied now, so that Error needs no access to the connection later.
        m_error = db.lastError().text();
    }
    ~CChecker()
    {
        {
            // The handle lives in an inner scope because removeDatabase wants no QSqlDatabase
            // object left for that connection. Otherwise Qt warns that it is still in use. The
            // false argument keeps the lookup from opening the connection.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool IsOpen() const { return m_bOpen; }
    QString Error() const { return m_error; }

    // The first column of every row of the statement, its "?" bound to values in order.
    QStringList Column(const QString &statement, const QVariantList &values = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        QStringList rows;
        if (!query.prepare(statement)) {
            // A failure comes back as a row of text, so the comparison in the test fails and
            // prints the server's message instead of an empty list.
            rows << QStringLiteral("PREPARE FAILED: ") + query.lastError().text();
            return rows;
        }
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            rows << QStringLiteral("EXEC FAILED: ") + query.lastError().text();
            return rows;
        }
        // A statement without results gives an empty list, from which a caller's value(0) takes an
        // empty string.
        while (query.next())
            rows << query.value(0).toString();
        return rows;
    }
    bool Exec(const QString &statement) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(statement);
    }

private:
    // Goes up with each checker made, so a name is not used twice in a run.
    static int s_count;
    QString m_name;
    bool m_bOpen = false;
    QString m_error;
};

int CChecker::s_count = 0;

} // namespace

class tst_MySqlSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void quoting_data();
    void quoting();
    void quotingRefuses();

    void userAndDatabase_data();
    void userAndDatabase();
    void grantCoversTheDatabaseOnly();
    void fallbackGrantOnlyToAnExistingAnyHostAccount();
    void refusedLoginGivesTheDriversText();
    void connectionNamesArePrivate();
    void oneStatementPerCall();
    void dumpStatementsRunTwice();
    void siteDatabaseFromWizardValues();

private:
    void SetNoBackslashEscapes(bool on);
    int AccountCount(const QString &user, const QString &host);

    MariaDbServer m_server;
    // The server's global sql_mode as found at the start. SetNoBackslashEscapes builds each mode
    // from it.
    QString m_defaultMode;
};

void tst_MySqlSetup::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
    // The canary is a database that no set-up call is asked to touch. Its single row is read back
    // after each test, so a name or password that broke out of its quotes and dropped it would be
    // noticed.
    QVERIFY(m_server.execute(QStringLiteral("CREATE DATABASE canary; CREATE TABLE canary.t (x INT); "
                                            "INSERT INTO canary.t VALUES (42);")));
    CChecker admin(m_server, m_server.adminUser(), m_server.adminPassword());
    QVERIFY2(admin.IsOpen(), qPrintable(admin.Error()));
    // Has to be read before any test changes the mode, since cleanup restores the server from this
    // value.
    m_defaultMode = admin.Column(QStringLiteral("SELECT @@GLOBAL.sql_mode")).value(0);
    // If the flag were part of the default, SetNoBackslashEscapes(false) could not turn it off and
    // both halves of the quoting rows would run in the same mode.
    QVERIFY(!m_defaultMode.contains(QStringLiteral("NO_BACKSLASH_ESCAPES")));
}

void tst_MySqlSetup::cleanupTestCase()
{
    m_server.stop();
}

void tst_MySqlSetup::cleanup()
{
    // Comes first so that the default mode is back for the next test even if one of the checks
    // below fails.
    SetNoBackslashEscapes(false);
    // Nothing a run does touches another database, nor makes an any-host account.
    CChecker admin(m_server, m_server.adminUser(), m_server.adminPassword());
    QCOMPARE(admin.Column(QStringLiteral("SELECT x FROM canary.t")), QStringList{QStringLiteral("42")});
    // 'anyhost' is left out of the count because the fallback test makes that account itself.
    QCOMPARE(admin.Column(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE Host = '%' AND User <> 'anyhost'")),
             QStringList{QStringLiteral("0")});
}

// Runs the two wizard-level functions in the order a creator needs: the user first, then the
// database, which is made while logged in as that user. The first half leaves the administrator
// out to show what follows from a missing account.
void tst_MySqlSetup::siteDatabaseFromWizardValues()
{
    CWizardValues values;
    // Each value has a short name, by which the test sets it below, and a role such as DBHost, by
    // which its purpose is marked.
    values.AddText(L"h", CWizardValues::DBHost);
    values.AddPort(L"p", CWizardValues::DBPort);
    values.AddText(L"d", CWizardValues::DBName);
    values.AddText(L"u", CWizardValues::DBUser);
    values.AddText(L"up", CWizardValues::DBUserPassword, true);
    values.AddText(L"a", CWizardValues::DBAdminUser);
    values.AddText(L"ap", CWizardValues::DBAdminPassword, true);
    // Sets all the values afresh, with the administrator's name as the only difference between the
    // two halves. ResetValues clears what the earlier call left.
    const auto fill = [&](const QString &admin) {
        values.ResetValues();
        values.SetValue(L"h", W(m_server.host()));
        values.SetValue(L"p", std::to_wstring(m_server.port()));
        values.SetValue(L"d", L"wiz_site");
        values.SetValue(L"u", L"wiz'user");
        // The password is pw\'1 once C++ has read the literal: a backslash directly before a
        // quote, which tests the escaping of both.
        values.SetValue(L"up", L"pw\\'1");
        values.SetValue(L"a", W(admin));
        values.SetValue(L"ap", W(m_server.adminPassword()));
    };
    // Without an administrator no account is made, so the site's user cannot log in.
    fill(QString());
    // With no administrator name this returns without an exception and without an account, so the
    // failure shows up only at the next step.
    CreateSiteDatabaseUser(values);
    QCOMPARE(AccountCount(QStringLiteral("wiz'user"), m_server.host()), 0);
    try {
        CreateSiteDatabase(values);
        QFAIL("a database made by a user that does not exist");
    } catch (const CProjectException &error) {
        // The prefix shows that it was the login that failed, and not the CREATE DATABASE after
        // it.
        QVERIFY2(Q(error.GetText()).startsWith(QStringLiteral("Critical error: MySQL connection failed:: ")),
                 qPrintable(Q(error.GetText())));
    }
    fill(m_server.adminUser());
    try {
        CreateSiteDatabaseUser(values);
        CreateSiteDatabase(values);
    } catch (const CProjectException &error) {
        QFAIL(qPrintable(Q(error.GetText())));
    }
    // Logging in with the raw name and password proves that the server stored both exactly. The
    // site's user then sees its own database.
    CChecker site(m_server, QStringLiteral("wiz'user"), QStringLiteral("pw\\'1"));
    QVERIFY2(site.IsOpen(), qPrintable(site.Error()));
    QCOMPARE(site.Column(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"),
                         {QStringLiteral("wiz_site")}),
             QStringList{QStringLiteral("wiz_site")});
}

// Switches the flag for the whole server. The mode is built from the default each time, so
// repeated calls do not pile up: a default of "A,B" becomes "A,B,NO_BACKSLASH_ESCAPES", and an
// empty default gets the flag without a leading comma.
void tst_MySqlSetup::SetNoBackslashEscapes(bool on)
{
    QString mode = m_defaultMode;
    if (on)
        mode += mode.isEmpty() ? QStringLiteral("NO_BACKSLASH_ESCAPES") : QStringLiteral(",NO_BACKSLASH_ESCAPES");
    CChecker admin(m_server, m_server.adminUser(), m_server.adminPassword());
    // SET GLOBAL reaches only sessions opened afterwards, so a test has to call this before it
    // connects the set-up it wants to check.
    QVERIFY(admin.Exec(QStringLiteral("SET GLOBAL sql_mode = '%1'").arg(mode)));
}

// Counts exact matches of both columns. A host of '%' is compared with "=", so it finds the
// any-host account and does not act as a wildcard.
int tst_MySqlSetup::AccountCount(const QString &user, const QString &host)
{
    CChecker admin(m_server, m_server.adminUser(), m_server.adminPassword());
    return admin.Column(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ? AND Host = ?"), {user, host})
        .value(0)
        .toInt();
}

// Seven values, each under both modes, with the expected text for the three kinds of quoting. The
// mode changes only literals that contain a backslash. Identifiers and grant names look the same
// in both.
void tst_MySqlSetup::quoting_data()
{
    QTest::addColumn<bool>("noBackslashEscapes");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("grantDatabase");
    for (const bool off : {false, true}) {
        const QString mode = off ? QStringLiteral("NO_BACKSLASH_ESCAPES: ") : QStringLiteral("default mode: ");
        QTest::newRow(qPrintable(mode + "plain")) << off << "site" << "'site'" << "`site`" << "`site`";
        QTest::newRow(qPrintable(mode + "quote")) << off << "o'k" << "'o''k'" << "`o'k`" << "`o'k`";
        // The value is a backslash and a quote. The quote is doubled in either mode, but the
        // backslash only where the server treats it as an escape. The grant name doubles it in
        // both modes, because there a backslash escapes wildcards.
        QTest::newRow(qPrintable(mode + "backslash quote"))
            << off << "\\'" << (off ? "'\\'''" : "'\\\\'''") << "`\\'`" << "`\\\\'`";
        QTest::newRow(qPrintable(mode + "backquote")) << off << "my`db" << "'my`db'" << "`my``db`" << "`my``db`";
        // In a grant "_" and "%" are wildcards and get a backslash. As a plain identifier or
        // literal they stand for themselves.
        QTest::newRow(qPrintable(mode + "wildcards")) << off << "a_b%" << "'a_b%'" << "`a_b%`" << "`a\\_b\\%`";
        QTest::newRow(qPrintable(mode + "unicode")) << off << "Ünï☃" << "'Ünï☃'" << "`Ünï☃`" << "`Ünï☃`";
        // ":name" and "?" look like bound-value placeholders to Qt. They must come through
        // unchanged, with only the backslash treated by the usual rule.
        QTest::newRow(qPrintable(mode + "placeholders")) << off << ":name ? \\:x" << (off ? "':name ? \\:x'" : "':name ? \\\\:x'")
                                                         << "`:name ? \\:x`" << "`:name ? \\\\:x`";
    }
}

void tst_MySqlSetup::quoting()
{
    QFETCH(bool, noBackslashEscapes);
    QFETCH(QString, value);
    QFETCH(QString, literal);
    QFETCH(QString, identifier);
    QFETCH(QString, grantDatabase);
    // Set before Connect, since the session takes over the global mode when it is opened.
    SetNoBackslashEscapes(noBackslashEscapes);
    CMySqlSetup setup;
    setup.Connect(W(m_server.host()), m_server.port(), W(m_server.adminUser()), W(m_server.adminPassword()));
    // The set-up has to find out the mode from the server, as the test does not tell it.
    QCOMPARE(setup.GetBackslashEscapes(), !noBackslashEscapes);
    using E = CMySqlSetup::EQuote;
    QCOMPARE(QString::fromStdString(setup.Quote(W(value), E::Literal)), literal);
    QCOMPARE(QString::fromStdString(setup.Quote(W(value), E::Identifier)), identifier);
    QCOMPARE(QString::fromStdString(setup.Quote(W(value), E::GrantDatabase)), grantDatabase);
    // The server reads the literal back as the value.
    QSqlError error;
    // A temporary table belongs to one session, so it goes away with the connection and leaves
    // canary.t alone. utf8mb4 can hold any Unicode text.
    QVERIFY(setup.Exec("CREATE TEMPORARY TABLE IF NOT EXISTS canary.q (v TEXT CHARACTER SET utf8mb4)", &error));
    QVERIFY(setup.Exec("DELETE FROM canary.q", &error));
    QVERIFY2(setup.Exec("INSERT INTO canary.q VALUES (" + setup.Quote(W(value), E::Literal) + ")", &error),
             qPrintable(error.text()));
    // Reads over the set-up's own connection, because no other session can see the temporary
    // table.
    QSqlQuery query(QSqlDatabase::database(setup.GetConnectionName(), false));
    QVERIFY(query.exec(QStringLiteral("SELECT v FROM canary.q")) && query.next());
    QCOMPARE(query.value(0).toString(), value);
}

// Names and values that cannot be quoted must throw instead of being cut or passed on. The set-up
// is never connected here: these checks need no server.
void tst_MySqlSetup::quotingRefuses()
{
    CMySqlSetup setup;
    using E = CMySqlSetup::EQuote;
    std::wstring nul = L"a";
    // The zero is appended by itself because a wide literal with a zero inside would end there
    // when turned into a string, and the text after it would be lost.
    nul += wchar_t(0);
    nul += L"' OR 1 --";
    const QString sixtyFour(64, QChar(0x263A));
    // The limit of 64 counts characters, not bytes: each of these takes 3 bytes in UTF-8, so with
    // the two backquotes the accepted result has 64 * 3 + 2 = 194 bytes.
    QCOMPARE(setup.Quote(W(sixtyFour), E::Identifier).size(), size_t(64 * 3 + 2));
    // An empty string is refused as a name of either kind but is not listed for Literal, since an
    // empty password is a valid value. The two long names have 65 characters, one over the limit.
    const std::vector<std::pair<std::wstring, E>> refused{
        {nul, E::Literal}, {nul, E::Identifier}, {L"", E::Identifier}, {L"", E::GrantDatabase},
        {W(sixtyFour + QLatin1Char('x')), E::Identifier}, {std::wstring(65, L'a'), E::GrantDatabase}};
    for (const auto &item : refused) {
        try {
            setup.Quote(item.first, item.second);
            QFAIL(qPrintable(QStringLiteral("accepted: ") + Q(item.first)));
        } catch (const CProjectException &error) {
            QVERIFY(Q(error.GetText()).startsWith(QStringLiteral("Critical error: ")));
        }
    }
}

void tst_MySqlSetup::userAndDatabase_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("noBackslashEscapes");
    QTest::newRow("plain") << "site1" << "secret" << "site1db" << false;
    // The password ends in a backslash. Left single in the default mode, it would escape the
    // closing quote and the literal would run on into the statement.
    QTest::newRow("hostile") << "o'k\\u" << "p'w\\" << "my`db" << false;
    // Each row needs a user and a database of its own, because the server keeps them for the whole
    // run and the test begins by checking that the account is not there.
    QTest::newRow("hostile, NO_BACKSLASH_ESCAPES") << "o'k\\v" << "p'w\\" << "my`db2" << true;
    // If only the quote were doubled here, the backslash would escape the first quote and the
    // second would end the literal, letting the DROP run. The database name tries the same with a
    // backquote.
    QTest::newRow("escape attempt") << "e\\'x" << "\\'; DROP DATABASE canary; -- " << "x`; DROP DATABASE canary; --"
                                    << false;
    QTest::newRow("escape attempt, NO_BACKSLASH_ESCAPES")
        << "f\\'x" << "\\'; DROP DATABASE canary; -- " << "y`; DROP DATABASE canary; --" << true;
    QTest::newRow("no password") << "nopw" << "" << "nopwdb" << false;
    QTest::newRow("colons and question marks") << "c:u?" << "p:w?'" << "d:b?" << false;
}

void tst_MySqlSetup::userAndDatabase()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(bool, noBackslashEscapes);
    SetNoBackslashEscapes(noBackslashEscapes);
    const QString host = m_server.host();
    // Makes sure that the account found at the end comes from this test and not from an earlier
    // row.
    QCOMPARE(AccountCount(user, host), 0);
    // A second run over what the first made gives no error.
    for (int run = 0; run < 2; ++run) {
        try {
            CMySqlSetup admin;
            admin.Connect(W(host), m_server.port(), W(m_server.adminUser()), W(m_server.adminPassword()));
            // The grant is given before the database exists, which the server allows. The new
            // account then has the right to create that database itself.
            admin.CreateUserAndGrant(W(user), W(host), W(password), W(database));
            admin.Close();
            CMySqlSetup site;
            // A fresh connection as the new user, so each run also proves that the login works.
            site.Connect(W(host), m_server.port(), W(user), W(password));
            site.CreateDatabase(W(database));
        } catch (const CProjectException &error) {
            QFAIL(qPrintable(QStringLiteral("run %1: ").arg(run) + Q(error.GetText())));
        }
    }
    // Still one account after two runs, and none for any host.
    QCOMPARE(AccountCount(user, host), 1);
    QCOMPARE(AccountCount(user, QStringLiteral("%")), 0);

    // The account logs in with the password and holds the grant on that database.
    CChecker site(m_server, user, password);
    QVERIFY2(site.IsOpen(), qPrintable(site.Error()));
    // The server shows names in backquotes with inner backquotes doubled. The names in these rows
    // have no "_" or "%", so no wildcard escapes are expected in the grant.
    QString quotedDb = database;
    quotedDb.replace(QLatin1Char('`'), QStringLiteral("``"));
    const QString grant = QStringLiteral("ALL PRIVILEGES ON `%1`.*").arg(quotedDb);
    const QStringList grants = site.Column(QStringLiteral("SHOW GRANTS"));
    // Exactly one line: repeating the grant in the second run must not add another.
    QVERIFY2(grants.filter(grant).size() == 1, qPrintable(grants.join(QLatin1Char('\n'))));
    QCOMPARE(site.Column(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"),
                         {database}),
             QStringList{database});
    const QString charset =
        site.Column(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"),
                    {database})
            .value(0);
    // The prefix accepts "utf8" as well as longer names such as "utf8mb4", as the name reported
    // depends on the server.
    QVERIFY2(charset.startsWith(QStringLiteral("utf8")), qPrintable(charset));
    if (!password.isEmpty()) {
        // A password one character too long must be refused. Otherwise the successful login above
        // would say little about the password.
        CChecker wrong(m_server, user, password + QStringLiteral("x"));
        QVERIFY(!wrong.IsOpen());
    }
}

void tst_MySqlSetup::grantCoversTheDatabaseOnly()
{
    // "_" in a database name is a wildcard to GRANT: the grant names the database alone.
    CMySqlSetup admin;
    admin.Connect(W(m_server.host()), m_server.port(), W(m_server.adminUser()), W(m_server.adminPassword()));
    admin.CreateUserAndGrant(L"wild", W(m_server.host()), L"pw", L"my_site");
    CMySqlSetup site;
    site.Connect(W(m_server.host()), m_server.port(), L"wild", L"pw");
    site.CreateDatabase(L"my_site");
    QSqlError error;
    // With an unescaped "_" the grant on my_site would cover myXsite as well, and this statement
    // would succeed.
    QVERIFY(!site.Exec("CREATE DATABASE myXsite", &error));
    QCOMPARE(CMySqlSetup::ErrorNumber(error), 1044);   // access denied
    // The right to work inside my_site is there, so the refusal above comes from the limits of the
    // grant and not from a missing one.
    QVERIFY(site.Exec("CREATE TABLE my_site.t (x INT)", &error));
}

void tst_MySqlSetup::fallbackGrantOnlyToAnExistingAnyHostAccount()
{
    // An administrator who may grant on the database but not make accounts: the grant
    // to user@host fails, and goes to user@'%' only where that account exists.
    QVERIFY(m_server.execute(QStringLiteral(
        "CREATE USER 'lim'@'127.0.0.1' IDENTIFIED BY 'limpw';"
        " GRANT SELECT ON mysql.user TO 'lim'@'127.0.0.1';"
        " GRANT SELECT ON mysql.global_priv TO 'lim'@'127.0.0.1';"
        " GRANT ALL PRIVILEGES ON `fb1`.* TO 'lim'@'127.0.0.1' WITH GRANT OPTION;"
        " GRANT ALL PRIVILEGES ON `fb2`.* TO 'lim'@'127.0.0.1' WITH GRANT OPTION;"
        " CREATE USER 'anyhost'@'%' IDENTIFIED BY 'anypw';")));
    {
        // The inner scope ends this connection before the results are read and the second case
        // begins.
        CMySqlSetup admin;
        admin.Connect(W(m_server.host()), m_server.port(), L"lim", L"limpw");
        try {
            admin.CreateUserAndGrant(L"anyhost", W(m_server.host()), L"anypw", L"fb1");
        } catch (const CProjectException &error) {
            QFAIL(qPrintable(Q(error.GetText())));
        }
    }
    // The fallback gives a right to the existing account. It must not bring a second account for
    // this host into being.
    QCOMPARE(AccountCount(QStringLiteral("anyhost"), m_server.host()), 0);
    {
        // Uses the full administrator to read another account's grants.
        CChecker admin(m_server, m_server.adminUser(), m_server.adminPassword());
        const QStringList grants = admin.Column(QStringLiteral("SHOW GRANTS FOR 'anyhost'@'%'"));
        QVERIFY2(grants.filter(QStringLiteral("ALL PRIVILEGES ON `fb1`.*")).size() == 1,
                 qPrintable(grants.join(QLatin1Char('\n'))));
    }

    // No any-host account: the first grant's error, and no account made.
    CMySqlSetup admin;
    admin.Connect(W(m_server.host()), m_server.port(), L"lim", L"limpw");
    try {
        admin.CreateUserAndGrant(L"nobody", W(m_server.host()), L"pw", L"fb2");
        QFAIL("no exception");
    } catch (const CProjectException &error) {
        QVERIFY2(Q(error.GetText()).startsWith(QStringLiteral("Critical error: Grant error:: ")),
                 qPrintable(Q(error.GetText())));
    }
    // A failed grant also closes the set-up's connection, so the object has to be connected again
    // before further use.
    QVERIFY(!admin.IsOpen());
    QCOMPARE(AccountCount(QStringLiteral("nobody"), m_server.host()), 0);
    QCOMPARE(AccountCount(QStringLiteral("nobody"), QStringLiteral("%")), 0);
    // Takes the any-host account away again, since the server is shared by the tests that follow.
    QVERIFY(m_server.execute(QStringLiteral("DROP USER 'anyhost'@'%';")));
}

void tst_MySqlSetup::refusedLoginGivesTheDriversText()
{
    // The driver's own text for the same refused login is the oracle.
    CChecker direct(m_server, m_server.adminUser(), QStringLiteral("wrong"));
    QVERIFY(!direct.IsOpen());
    QVERIFY(!direct.Error().isEmpty());
    CMySqlSetup admin;
    try {
        admin.Connect(W(m_server.host()), m_server.port(), W(m_server.adminUser()), L"wrong");
        QFAIL("no exception");
    } catch (const CProjectException &error) {
        // The whole text is compared: the fixed prefix and then the driver's message, unchanged.
        QCOMPARE(Q(error.GetText()), QStringLiteral("Critical error: MySQL connection failed:: ") + direct.Error());
    }
    QVERIFY(!admin.IsOpen());
    // The object still knows its connection name after the failure, but Qt no longer has a
    // connection registered under it.
    QVERIFY(!QSqlDatabase::contains(admin.GetConnectionName()));
}

void tst_MySqlSetup::connectionNamesArePrivate()
{
    // An application's default connection is neither used nor replaced.
    {
        // Registered without a name, this becomes Qt's default connection. It is never opened. The
        // scope drops the handle, so that the removal at the end finds none in use.
        QSqlDatabase mine = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
        mine.setHostName(QStringLiteral("example.invalid"));
        mine.setUserName(QStringLiteral("mine"));
    }
    QString name;
    {
        CMySqlSetup first;
        CMySqlSetup second;
        first.Connect(W(m_server.host()), m_server.port(), W(m_server.adminUser()), W(m_server.adminPassword()));
        second.Connect(W(m_server.host()), m_server.port(), W(m_server.adminUser()), W(m_server.adminPassword()));
        name = first.GetConnectionName();
        QVERIFY(name != second.GetConnectionName());
        QVERIFY(name != QLatin1String(QSqlDatabase::defaultConnection));
        QVERIFY(first.IsOpen() && second.IsOpen());
        // The default one and the two set-ups. The number also relies on earlier tests having
        // removed their connections.
        QCOMPARE(QSqlDatabase::connectionNames().size(), 3);
    }
    QVERIFY(!QSqlDatabase::contains(name));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{QLatin1String(QSqlDatabase::defaultConnection)});
    // The host name is still the one set above, so the default connection was not replaced under
    // the same name. It is looked up without opening it.
    QCOMPARE(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).hostName(),
             QStringLiteral("example.invalid"));
    // Leaves no connection behind for the tests that follow.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void tst_MySqlSetup::oneStatementPerCall()
{
    CMySqlSetup admin;
    admin.Connect(W(m_server.host()), m_server.port(), W(m_server.adminUser()), W(m_server.adminPassword()));
    QSqlError error;
    // Both parts are valid alone. Sent as one call they must fail as a whole, and the canary check
    // in cleanup would notice if the DROP had run.
    QVERIFY(!admin.Exec("SELECT 1; DROP DATABASE canary", &error));
    QVERIFY(CMySqlSetup::ErrorNumber(error) > 0);
    try {
        // The second string again holds two statements. The empty list accepts no error numbers,
        // and the last argument becomes the beginning of the exception's text.
        admin.RunStatements({"SELECT 1", "DROP DATABASE canary; SELECT 1"}, {}, "Error while fill db:: ");
        QFAIL("no exception");
    } catch (const CProjectException &thrown) {
        QVERIFY(Q(thrown.GetText()).startsWith(QStringLiteral("Critical error: Error while fill db:: ")));
    }
}

void tst_MySqlSetup::dumpStatementsRunTwice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dump.sql"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two statements, each spread over two lines and led by a comment line. This shows that a
    // statement ends at its semicolon and not at the line end, and that the comment does not count
    // as one.
    file.write("-- a site's tables\n"
               "CREATE TABLE node (nid INT PRIMARY KEY,\n"
               "title VARCHAR(20));\n"
               "INSERT INTO node\n"
               "VALUES (1, 'Ünï''s');\n");
    // Closed before reading, so that no text is still held in the file's buffer.
    file.close();
    QVERIFY(m_server.addDatabaseUser(QStringLiteral("dumpdb"), QStringLiteral("dumper"), QStringLiteral("dpw")));
    const std::vector<std::string> statements = CMySqlSetup::ReadStatements(path);
    QCOMPARE(statements.size(), size_t(2));
    for (int run = 0; run < 2; ++run) {
        CMySqlSetup site;
        // The fifth argument chooses the database. The dump needs it because it names the table
        // "node" without one.
        site.Connect(W(m_server.host()), m_server.port(), L"dumper", L"dpw", L"dumpdb");
        try {
            // 1050 is the server's number for a table that exists and 1062 the one for a duplicate
            // key. In the second run CREATE TABLE gives the first and INSERT with nid 1 the
            // second. Both are passed over, so the run ends without an exception.
            site.RunStatements(statements, {1050, 1062}, "Error while fill db:: ");
        } catch (const CProjectException &error) {
            QFAIL(qPrintable(QStringLiteral("run %1: ").arg(run) + Q(error.GetText())));
        }
    }
    CChecker check(m_server, QStringLiteral("dumper"), QStringLiteral("dpw"));
    // One row after two runs, so nothing was inserted twice. The doubled quote is back to a single
    // one and the letters outside ASCII have survived the way through the file and the connection.
    QCOMPARE(check.Column(QStringLiteral("SELECT title FROM dumpdb.node")), QStringList{QStringLiteral("Ünï's")});
    // Without the accepted numbers the second run stops at the existing table.
    CMySqlSetup site;
    site.Connect(W(m_server.host()), m_server.port(), L"dumper", L"dpw", L"dumpdb");
    try {
        site.RunStatements(statements, {}, "Error while fill db:: ");
        QFAIL("no exception");
    } catch (const CProjectException &error) {
        // The table name in the text shows that the server's own message about the existing table
        // is passed on after the prefix.
        QVERIFY2(Q(error.GetText()).startsWith(QStringLiteral("Critical error: Error while fill db:: "))
                     && Q(error.GetText()).contains(QStringLiteral("node")),
                 qPrintable(Q(error.GetText())));
    }
}

// No widgets are used, so an application without a GUI is enough. The SQL drivers are plug-ins and
// still need a core application to be loaded.
QTEST_GUILESS_MAIN(tst_MySqlSetup)
#include "tst_mysqlsetup.moc"
