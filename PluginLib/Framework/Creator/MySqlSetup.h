#pragma once
// Setting up a site's MySQL database through Qt's QMYSQL driver: one connection under a
// name of this object's own (never Qt's default connection), one statement per call,
// every literal and identifier quoted by Quote, which follows the server's sql_mode read
// right after connecting. Failures throw CProjectException with the driver's text.

#include <QSqlError>
#include <QString>

#include <set>
#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

class CWizardValues;

class CMySqlSetup
{
public:
    CMySqlSetup();
    // Closes and removes the connection.
    ~CMySqlSetup();
    CMySqlSetup(const CMySqlSetup &) = delete;
    CMySqlSetup &operator=(const CMySqlSetup &) = delete;

    // Opens the connection (port 0: the driver's default; an empty database: none) and
    // reads sql_mode. Throws "MySQL connection failed:: " + the driver's text.
    void Connect(const std::wstring &host,
                 int port,
                 const std::wstring &login,
                 const std::wstring &password,
                 const std::wstring &database = std::wstring());
    // Closes and removes the connection; nothing when none is open.
    void Close();
    bool IsOpen() const;
    QString GetConnectionName() const { return m_qsName; }

    enum class EQuote {
        Literal,        // a string literal
        Identifier,     // a database (or table) name
        GrantDatabase,  // a database name as GRANT reads it: "_", "%" and "\" are no wildcards
    };
    // The one quoting of values placed into statements. Literal: between single quotes,
    // each "'" doubled, each "\" doubled unless the server runs NO_BACKSLASH_ESCAPES.
    // Identifier: between backquotes, each "`" doubled. GrantDatabase: as Identifier
    // after a "\" before each "_", "%" and "\". NUL, an empty name and a name over 64
    // characters are refused (CProjectException).
    std::string Quote(const std::wstring &value, EQuote kind) const;
    bool GetBackslashEscapes() const { return m_bBackslashEscapes; }

    // Runs one statement (UTF-8) as a prepared statement, so that the server takes one
    // statement and no more. False with the error in error when it fails.
    bool Exec(const std::string &statement, QSqlError *error = nullptr);
    // Whether the account user@host exists (reads mysql.user; false when it cannot).
    bool AccountExists(const std::wstring &user, const std::wstring &host);

    // Creates user@host (identified by password when it is not empty; an existing
    // account is no obstacle) and grants it all privileges on database.*; when that grant
    // fails and user@'%' exists, grants the same to user@'%'. No any-host account is
    // created. Throws "Grant error:: " + the first grant's error.
    void CreateUserAndGrant(const std::wstring &user,
                            const std::wstring &host,
                            const std::wstring &password,
                            const std::wstring &database);
    // CREATE DATABASE with the utf8 character set; error 1007 (it exists) accepted.
    // Throws "Create database error:: " + the error.
    void CreateDatabase(const std::wstring &database);
    // Runs the statements one per call in order; a failure whose server error number is
    // in accepted is passed over, any other throws errorPrefix + the error.
    void RunStatements(const std::vector<std::string> &statements,
                       const std::set<int> &accepted,
                       const std::string &errorPrefix);

    // Reads a dump file (UTF-8) into statements: lines starting with "--" skipped, the
    // other lines of a statement joined with "\n", a statement ending at a line whose
    // text so far ends with ";" (dropped); an unfinished last statement is dropped.
    // Throws "cannot open dump file".
    static std::vector<std::string> ReadStatements(const QString &path);

    // The server error number of a failure (QSqlError::nativeErrorCode), 0 when none.
    static int ErrorNumber(const QSqlError &error);

private:
    std::string AccountText(const std::wstring &user, const std::wstring &host) const;

    QString m_qsName;
    bool m_bBackslashEscapes = true;
};

// A new site's database user from the wizard's values: only when an administrator login
// is given, who connects to the host and port and creates the user at the database host
// with every right on the database (CreateUserAndGrant).
void CreateSiteDatabaseUser(const CWizardValues &values);
// A new site's database, created by the site's own user (CreateDatabase).
void CreateSiteDatabase(const CWizardValues &values);
// Both: the site's user (when an administrator login is given), then its database.
void SetUpSiteDatabase(const CWizardValues &values);

} // namespace PluginLib
} // namespace TE
