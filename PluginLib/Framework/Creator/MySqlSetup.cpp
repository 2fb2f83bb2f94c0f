/*
 * Creates a site's MySQL account and database and runs dump statements over one named Qt
 * connection. Connect registers the connection and reads the server's escape mode, which Quote
 * needs to build literals, so values are quoted after connecting. The statements that change the
 * server go through Exec, which reports failure by return value; the methods above it decide which
 * failures to accept and otherwise close the connection and throw. The free functions at the end
 * chain these steps for a new site.
 */
#include "Framework/Creator/MySqlSetup.h"

#include "Framework/Creator/ProjectException.h"
#include "Framework/WizardValues.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace TE {
namespace PluginLib {

namespace {

const char kDriver[] = "QMYSQL";

// Qt keeps connections in a process-wide table by name, so each object needs a number of its own.
// Relaxed order is enough, as only uniqueness matters; the first object gets "TeCreatorSetup-0".
QAtomicInt g_nConnections;

std::string Utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The line comes from the caller, so that the exception points at the step that failed and not at
// this helper.
[[noreturn]] void Fail(const std::string &prefix, const QSqlError &error, int line)
{
    throw CProjectException(prefix + Utf8(error.text()), line, __FILE__);
}

} // namespace

CMySqlSetup::CMySqlSetup()
    : m_qsName(QStringLiteral("TeCreatorSetup-%1").arg(g_nConnections.fetchAndAddRelaxed(1)))
{
}

CMySqlSetup::~CMySqlSetup()
{
    Close();
}

void CMySqlSetup::Connect(const std::wstring &host,
                          int port,
                          const std::wstring &login,
                          const std::wstring &password,
                          const std::wstring &database)
{
    // An object can be connected again: the earlier connection goes first, because its name is
    // reused below.
    Close();
    // Declared outside the block because the handle inside must be destroyed before Close removes
    // the connection, while the error text is still needed after that.
    QSqlError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(kDriver), m_qsName);
        db.setHostName(QString::fromStdWString(host));
        if (port > 0)
            db.setPort(port);
        db.setUserName(QString::fromStdWString(login));
        db.setPassword(QString::fromStdWString(password));
        if (!database.empty())
            db.setDatabaseName(QString::fromStdWString(database));
        if (db.open()) {
            // Until the mode is known, backslashes are escaped: a doubled backslash
            // under NO_BACKSLASH_ESCAPES spoils a value, an undoubled one without it
            // would end the literal.
            m_bBackslashEscapes = true;
            QSqlQuery query(db);
            // The mode is a comma-separated list: "ANSI_QUOTES,NO_BACKSLASH_ESCAPES" turns
            // escaping off, "ANSI_QUOTES" alone leaves it on. If the query fails, the setting made
            // above stands.
            if (query.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && query.next())
                m_bBackslashEscapes = !query.value(0).toString().toUpper().split(QLatin1Char(','))
                                            .contains(QStringLiteral("NO_BACKSLASH_ESCAPES"));
            return;
        }
        error = db.lastError();
        db.setPassword(QString());
    }
    Close();
    Fail("MySQL connection failed:: ", error, __LINE__);
}

void CMySqlSetup::Close()
{
    if (!QSqlDatabase::contains(m_qsName))
        return;
    {
        // The false keeps Qt from opening a closed connection just to close it. The block ends the
        // handle's life before removeDatabase, which warns and breaks connections still in use.
        QSqlDatabase db = QSqlDatabase::database(m_qsName, false);
        db.close();
        db.setPassword(QString());
    }
    QSqlDatabase::removeDatabase(m_qsName);
}

bool CMySqlSetup::IsOpen() const
{
    return QSqlDatabase::contains(m_qsName) && QSqlDatabase::database(m_qsName, false).isOpen();
}

// Works character by character, putting the escape before the character it protects. As a literal,
// it's becomes 'it''s', and a\b becomes 'a\\b' while backslashes are escaped. As a grant name,
// my_shop becomes `my\_shop`, so that the underscore does not match any other character.
std::string CMySqlSetup::Quote(const std::wstring &value, EQuote kind) const
{
    const QString text = QString::fromStdWString(value);
    if (text.contains(QChar(0)))
        throw TE_PROJECT_ERROR(L"A value holds a NUL character");
    QString quoted;
    // Literals return before the length check: an empty value is valid here and gives '', and
    // there is no upper limit.
    if (kind == EQuote::Literal) {
        quoted = QStringLiteral("'");
        for (const QChar c : text) {
            if (c == QLatin1Char('\''))
                quoted += QLatin1Char('\'');
            else if (c == QLatin1Char('\\') && m_bBackslashEscapes)
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted += QLatin1Char('\'');
        return Utf8(quoted);
    }
    // The server counts characters, not UTF-16 units.
    if (text.isEmpty() || text.toUcs4().size() > 64)
        throw TE_PROJECT_ERROR(L"The database name must have 1 to 64 characters");
    quoted = QStringLiteral("`");
    for (const QChar c : text) {
        if (c == QLatin1Char('`'))
            quoted += QLatin1Char('`');
        else if (kind == EQuote::GrantDatabase
                 && (c == QLatin1Char('_') || c == QLatin1Char('%') || c == QLatin1Char('\\')))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('`');
    return Utf8(quoted);
}

bool CMySqlSetup::Exec(const std::string &statement, QSqlError *error)
{
    if (!IsOpen()) {
        // This error has no native code, so ErrorNumber turns it into 0 and CreateDatabase does
        // not mistake it for an existing database.
        if (error)
            *error = QSqlError(QStringLiteral("No connection"), QString(), QSqlError::ConnectionError);
        return false;
    }
    // The driver lets a plain query hold several statements; a prepared one is a single
    // statement to the server, so "x'; DROP ..." can never run a second one.
    QSqlQuery query(QSqlDatabase::database(m_qsName, false));
    if (query.prepare(QString::fromUtf8(statement.data(), static_cast<int>(statement.size()))) && query.exec())
        return true;
    // Written on failure only; after a success the caller's error object keeps what it held.
    if (error)
        *error = query.lastError();
    return false;
}

std::string CMySqlSetup::AccountText(const std::wstring &user, const std::wstring &host) const
{
    return Quote(user, EQuote::Literal) + "@" + Quote(host, EQuote::Literal);
}

bool CMySqlSetup::AccountExists(const std::wstring &user, const std::wstring &host)
{
    if (!IsOpen())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_qsName, false));
    const std::string statement = "SELECT COUNT(*) FROM mysql.user WHERE User = " + Quote(user, EQuote::Literal)
                                  + " AND Host = " + Quote(host, EQuote::Literal);
    if (!query.prepare(QString::fromUtf8(statement.c_str())) || !query.exec() || !query.next())
        return false;
    return query.value(0).toInt() > 0;
}

void CMySqlSetup::CreateUserAndGrant(const std::wstring &user,
                                     const std::wstring &host,
                                     const std::wstring &password,
                                     const std::wstring &database)
{
    // Both names are quoted before anything runs, so a refused name throws before an account has
    // been created.
    const std::string target = Quote(database, EQuote::GrantDatabase) + ".*";
    const std::string account = AccountText(user, host);
    // The result of this statement is not looked at. If the account could not be created and does
    // not exist, the grant below is what reports it.
    std::string create = "CREATE USER " + account;
    if (!password.empty())
        create += " IDENTIFIED BY " + Quote(password, EQuote::Literal);
    // An existing account is no obstacle.
    Exec(create);

    // Keeps the error of the grant for the requested host. The second attempt passes no error
    // object, so its failure cannot replace this one.
    QSqlError first;
    if (Exec("GRANT ALL PRIVILEGES ON " + target + " TO " + account, &first))
        return;
    // Another host's account only when it is there already: none is made for any host.
    if (AccountExists(user, L"%") && Exec("GRANT ALL PRIVILEGES ON " + target + " TO " + AccountText(user, L"%")))
        return;
    // Closing first is fine for the message, since first is a copy that does not depend on the
    // connection.
    Close();
    Fail("Grant error:: ", first, __LINE__);
}

void CMySqlSetup::CreateDatabase(const std::wstring &database)
{
    QSqlError error;
    if (Exec("CREATE DATABASE " + Quote(database, EQuote::Identifier) + " CHARACTER SET utf8", &error))
        return;
    // An existing database is left as it is, including its character set.
    if (ErrorNumber(error) == 1007)
        return;
    Close();
    Fail("Create database error:: ", error, __LINE__);
}

void CMySqlSetup::RunStatements(const std::vector<std::string> &statements,
                                const std::set<int> &accepted,
                                const std::string &errorPrefix)
{
    for (const std::string &statement : statements) {
        QSqlError error;
        // With accepted holding 1050, a failure numbered 1050 moves on to the next statement,
        // while 1064 stops the run. Failures without a number count as 0, so 0 in accepted would
        // let a lost connection pass. Nothing here undoes the statements already run.
        if (Exec(statement, &error) || accepted.count(ErrorNumber(error)))
            continue;
        Close();
        Fail(errorPrefix, error, __LINE__);
    }
}

// Splits by line, not by SQL syntax: a semicolon inside a line does not end a statement, so "a;
// b;" yields the single statement "a; b". The lines "CREATE TABLE t (", "id INT" and ");" yield
// one statement with two line breaks and no final semicolon.
std::vector<std::string> CMySqlSetup::ReadStatements(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TE_PROJECT_ERROR(L"cannot open dump file");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TE_PROJECT_ERROR(L"cannot open dump file");
    std::vector<std::string> statements;
    QString current;
    bool started = false;
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Tested at the first character only, also in the middle of a statement; an indented "--"
        // line stays in the text.
        if (line.startsWith(QLatin1String("--")))
            continue;
        if (started)
            current += QLatin1Char('\n');
        current += line;
        // Stays false while only blank lines have been read, so a statement does not begin with
        // line breaks; blank lines inside it are kept.
        started = !current.isEmpty();
        if (current.endsWith(QLatin1Char(';'))) {
            current.chop(1);
            statements.push_back(Utf8(current));
            current.clear();
            started = false;
        }
    }
    return statements;
}

int CMySqlSetup::ErrorNumber(const QSqlError &error)
{
    bool ok = false;
    const int number = error.nativeErrorCode().toInt(&ok);
    // An empty or non-numeric code gives 0.
    return ok ? number : 0;
}

void CreateSiteDatabaseUser(const CWizardValues &values)
{
    // Without an administrator login the site's user has to exist already, with the right to
    // create the database.
    if (values.GetDBAdminUser().empty())
        return;
    CMySqlSetup setup;
    // No database is named, because the site's own may not exist yet; MySQL accepts a grant on a
    // database that is still to be created.
    setup.Connect(values.GetDBHost(), values.GetDBPortNumber(), values.GetDBAdminUser(), values.GetDBAdminPassword());
    setup.CreateUserAndGrant(values.GetDBUser(), values.GetDBHost(), values.GetDBUserPassword(), values.GetDBName());
}

void CreateSiteDatabase(const CWizardValues &values)
{
    CMySqlSetup setup;
    setup.Connect(values.GetDBHost(), values.GetDBPortNumber(), values.GetDBUser(), values.GetDBUserPassword());
    setup.CreateDatabase(values.GetDBName());
}

void SetUpSiteDatabase(const CWizardValues &values)
{
    // The order matters: the database is created under the account that this step creates and
    // grants rights to. If it throws, no database is attempted.
    CreateSiteDatabaseUser(values);
    CreateSiteDatabase(values);
}

} // namespace PluginLib
} // namespace TE
