#pragma once
// The database-connection handler of a framework plug-in: it reads the framework's
// configuration file in the open project and tells the database client ("MySQL Plugin")
// host, port, user, password and database name. A plug-in gives the candidate files and
// its patterns (Parse); the reading, the port rule and the record are shared.

#include "PluginLib/DBConnectionHandler.h"

#include <QByteArray>
#include <QString>

#include <map>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

// What the patterns found in one configuration text.
struct SDBConfigValues
{
    QString user;
    QString password;
    QString host;
    QString port;
    QString database;
};

class CFrameworkDBConnectionHandler : public CDBConnectionHandler
{
public:
    // candidates: the configuration files below the project folder, in the order they
    // are tried ("/configuration.php").
    CFrameworkDBConnectionHandler(SDK::IApplication *app, std::vector<std::wstring> candidates);

    // The open project's folder (IPMComponent's project model) to ReadConnectionIn.
    bool ReadConnection() override;

    // The first candidate that exists below folder is read; none: false and nothing
    // changes. Otherwise user, password, host and database are emptied, the text is read
    // (lines joined by a blank), the comments stripped when the plug-in does so, and
    // Parse runs over it. The port split follows. Without a database name the answer is
    // false and the port keeps its earlier value; with one all five values are stored
    // (the port too, even when empty) and the answer is true. A port that Parse found on
    // its own counts when the host carries none.
    bool ReadConnectionIn(const std::wstring &folder);

    // The file's lines, read as UTF-8, each followed by one blank; line ends ("\n",
    // "\r\n") dropped. With a line cut, each line ends before its first occurrence of
    // it (the blank still follows). A file that cannot be opened gives an empty text.
    static QString ReadConfigText(const QString &path, const QByteArray &lineCut = QByteArray());

    // Host and port: when the text after the host's last ":" is not empty and its leading
    // number (read as atoi reads: blanks, a sign, digits) is above 0, the port becomes
    // that text and the host is cut before the ":"; otherwise the port is empty and the
    // host stays as it is.
    static void SplitPort(QString &host, QString &port);

    // The first match of a pattern (Perl syntax, case-sensitive) anywhere in the text:
    // its capture group, or an empty text when the pattern does not match.
    static QString SearchGroup(const QString &text, const QString &pattern, int group);

    // The entries of the PHP array written right after the first match of opening (a
    // pattern as SearchGroup takes it): "array(...)" or "[...]" with "key => value" pairs.
    // Quoted keys and values are unescaped as PHP reads their literal (single quotes:
    // "\\" and "\'"; double quotes: the named, octal, hex and code-point escapes, no
    // interpolation); numbers and words are taken as written; a nested array's value is empty.
    // Block comments are passed over; a line comment or anything else unexpected ends the reading
    // with the entries read so far. No match, or no array after it: no entries.
    static std::map<QString, QString> ArrayEntries(const QString &text, const QString &opening);

    // The constants a PHP text defines with define() calls in its code: the name and the
    // value each one literal (quoted ones unescaped as ArrayEntries does; numbers and
    // words as written), an optional third argument allowed. As in PHP, the first
    // definition of a name counts and "define" is read in any case. Comments, strings,
    // heredocs and the text outside "<?php ... ?>" are passed over, and so is a call
    // with any other arguments (an expression, a variable) or one that is a method
    // ("->define(", "::define(") or another namespace's function.
    static std::map<QString, QString> DefinedConstants(const QString &text);
    // The file read whole as UTF-8 (by size: NULs stay); empty when it cannot be opened.
    static QString ReadWholeText(const QString &path);

    const std::vector<std::wstring> &GetCandidates() const { return m_candidates; }

protected:
    // The text Parse sees: by default the file's lines joined (ReadConfigText with the
    // plug-in's LineCut) and then StripComments. A plug-in that reads the file as PHP
    // reads it whole.
    virtual QString ConfigText(const QString &path);
    // The framework's patterns over the whole text. False when the text is no
    // configuration of the framework at all (the read then answers false); values a
    // pattern does not find stay empty.
    virtual bool Parse(const QString &text, SDBConfigValues &values) = 0;
    // The text before Parse sees it; unchanged unless the plug-in strips comments.
    virtual QString StripComments(const QString &text) { return text; }
    // Where each line of the file is cut while it is read (a line comment's start);
    // empty: lines are read whole.
    virtual QByteArray LineCut() const { return QByteArray(); }

private:
    std::vector<std::wstring> m_candidates;
};

} // namespace PluginLib
} // namespace TE
