/*
 * Finds a site's configuration file below the open project's folder and takes the database user,
 * password, host, port and name from it. ReadConnection gets the folder; ReadConnectionIn picks
 * the first candidate file that exists, passes its prepared text to Parse, splits a port off the
 * host and fills the connection members. The helpers read PHP source without running it:
 * ArrayEntries reads the array literal after a pattern's match through CPhpArrayReader, and
 * DefinedConstants collects define() calls through CPhpCodeWalker, which tells code from strings,
 * comments and inline text. ReadConfigText joins the lines into one, while ReadWholeText keeps the
 * line ends that the walker's rules depend on.
 */
#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/ComponentQuery.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace TE {
namespace PluginLib {

namespace {

const wchar_t kProjectManager[] = L"IPMComponent";

// QChar::isSpace would also take Unicode blanks such as the no-break space, which PHP reads as
// part of a name, so the six characters are listed.
bool IsCBlank(QChar c)
{
    // What isspace takes in the C locale.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
           || c == QLatin1Char('\v') || c == QLatin1Char('\f') || c == QLatin1Char('\r');
}

// Whether the number atoi reads at the start of the text is above 0. Digits beyond
// what an int holds still make a positive number.
bool LeadingNumberAboveZero(const QString &text)
{
    // "3307" and " +07x" give true; "0", "-5", an empty text and "/tmp/x" give false. No number is
    // built up, so a long run of digits cannot overflow.
    int at = 0;
    while (at < text.size() && IsCBlank(text.at(at)))
        ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    // One digit other than 0 is enough to make the number non-zero, whatever follows; the first
    // non-digit ends the number, as in atoi.
    bool nonZero = false;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        if (c != QLatin1Char('0'))
            nonZero = true;
    }
    return nonZero && !negative;
}

// Reads one PHP array literal's entries from a position of the text.
class CPhpArrayReader
{
public:
    // Only a reference to the text is kept, so the text must outlive the reader.
    CPhpArrayReader(const QString &text, int at)
        : m_text(text)
        , m_at(at)
    {}

    // After a successful ReadValue this is the position just past the literal, from where
    // DefinedConstants goes on.
    int At() const { return m_at; }

    // The entries of the array at the position; false when something unexpected came.
    bool ReadEntries(std::map<QString, QString> *entries)
    {
        SkipBlanks();
        // The closing sign follows from the opening one, so "[" is not closed by ")". The word
        // "array" may be parted from its "(" by blanks, hence the SkipBlanks inside the condition.
        QChar close;
        if (Take(QLatin1Char('[')))
            close = QLatin1Char(']');
        else if (TakeWord(QStringLiteral("array")) && (SkipBlanks(), Take(QLatin1Char('('))))
            close = QLatin1Char(')');
        else
            return false;
        // One round per item. The closing sign is tested first, which covers both the empty array
        // and a comma after the last item. On failure, the entries stored so far stay in the map.
        for (;;) {
            SkipBlanks();
            if (Take(close))
                return true;
            // The first literal of an item may be a key or a plain list value; only a "=>" after
            // it tells which.
            QString key;
            if (!ReadValue(&key))
                return false;
            SkipBlanks();
            QString value;
            // An item without "=>" is read past and not stored, so ['a', 'b' => 'c'] gives the
            // single entry b = c.
            if (Take(QLatin1Char('='))) {
                if (!Take(QLatin1Char('>')))
                    return false;
                SkipBlanks();
                if (!ReadValue(&value))
                    return false;
                // Null for a nested array: its items are read only to move the position past them.
                if (entries)
                    (*entries)[key] = value; // as PHP: the last one counts
            }
            SkipBlanks();
            // The closing sign is only looked at here and is taken at the top of the next round.
            // Anything else, such as the "(" of a call or the "." between two quoted texts, ends
            // the reading.
            if (!Take(QLatin1Char(',')) && !(m_at < m_text.size() && m_text.at(m_at) == close))
                return false;
        }
    }

    // One literal at the position: a quoted text, an array (its value empty), a number
    // or a word; false when none starts there.
    bool ReadValue(QString *value)
    {
        if (AtEnd())
            return false;
        const QChar c = m_text.at(m_at);
        if (c == QLatin1Char('\''))
            return ReadSingleQuoted(value);
        if (c == QLatin1Char('"'))
            return ReadDoubleQuoted(value);
        // A nested array goes back through ReadEntries, one recursion per level, so that the
        // position ends behind its closing sign and the outer array can continue.
        if (c == QLatin1Char('[')
            || m_text.midRef(m_at, 5).compare(QLatin1String("array"), Qt::CaseInsensitive) == 0) {
            value->clear();
            return ReadEntries(nullptr);
        }
        // A number, a constant or a sign: up to the next separator.
        const int start = m_at;
        // Takes texts such as -3.5, true or DB_HOST as they are written; a constant's name is not
        // replaced by its value.
        while (!AtEnd()) {
            const QChar d = m_text.at(m_at);
            if (!(d.isLetterOrNumber() || d == QLatin1Char('_') || d == QLatin1Char('.')
                  || d == QLatin1Char('-') || d == QLatin1Char('+')))
                break;
            ++m_at;
        }
        *value = m_text.mid(start, m_at - start);
        // Nothing consumed means no literal starts here, for example at ")" or "$". Reporting that
        // as a failure keeps the callers from going round on the same position.
        return m_at > start;
    }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }

    // Moves on only when the character matches, so a failed attempt leaves the position for the
    // next alternative.
    bool Take(QChar c)
    {
        if (AtEnd() || m_text.at(m_at) != c)
            return false;
        ++m_at;
        return true;
    }

    // Near the end of the text mid() returns fewer characters, so the comparison fails without a
    // bounds check. The case is ignored, as PHP does for its keywords.
    bool TakeWord(const QString &word)
    {
        if (m_text.mid(m_at, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        m_at += word.size();
        return true;
    }

    // Blanks and block comments.
    void SkipBlanks()
    {
        // Loops because blanks and comments may alternate. Line comments are not known here: in
        // joined text they would have no end, so they have to be gone before an array is read.
        for (;;) {
            while (!AtEnd() && IsCBlank(m_text.at(m_at)))
                ++m_at;
            if (!m_text.midRef(m_at, 2).startsWith(QLatin1String("/*")))
                return;
            const int end = m_text.indexOf(QLatin1String("*/"), m_at + 2);
            // A comment that is never closed takes the rest of the text, and the next read then
            // fails at the end.
            m_at = end < 0 ? m_text.size() : end + 2;
        }
    }

    bool ReadSingleQuoted(QString *value)
    {
        value->clear();
        ++m_at;
        while (!AtEnd()) {
            const QChar c = m_text.at(m_at++);
            if (c == QLatin1Char('\''))
                return true;
            if (c == QLatin1Char('\\') && !AtEnd()
                && (m_text.at(m_at) == QLatin1Char('\\') || m_text.at(m_at) == QLatin1Char('\''))) {
                value->append(m_text.at(m_at++));
                continue;
            }
            value->append(c);
        }
        return false;
    }

    // The escapes PHP undoes in double quotes: the named ones, octal ("\101"), hex
    // ("\x41") and code points ("\u{1F600}"); the bytes of octal and hex escapes are
    // read as UTF-8 together. "$" is taken as written.
    bool ReadDoubleQuoted(QString *value)
    {
        value->clear();
        // Collects the bytes of adjacent octal and hex escapes, since one character may need
        // several: "\xC3\xA9" becomes a single é, whereas decoding each byte alone would spoil
        // both.
        QByteArray bytes;
        // Must run before anything else is appended and at the closing quote, or the collected
        // bytes would land out of order or be lost.
        const auto flush = [&] {
            if (!bytes.isEmpty())
                value->append(QString::fromUtf8(bytes));
            bytes.clear();
        };
        ++m_at;
        while (!AtEnd()) {
            const QChar c = m_text.at(m_at++);
            if (c == QLatin1Char('"')) {
                flush();
                return true;
            }
            // A backslash as the very last character is taken as plain text; the loop then ends
            // without a closing quote and the result is false.
            if (c != QLatin1Char('\\') || AtEnd()) {
                flush();
                value->append(c);
                continue;
            }
            // The character after the backslash is only looked at, not consumed, so each branch
            // below moves past as much as it understands.
            const QChar e = m_text.at(m_at);
            static const QString plain = QStringLiteral("\\\"$");
            // named and meant run in parallel: the position of a letter in the first is the
            // position of its character in the second. Add to both or to neither.
            static const QString named = QStringLiteral("ntrvef");
            static const QString meant = QStringLiteral("\n\t\r\v\x1b\f");
            int digits = 0;
            // Up to three digits: "\101" gives 1*64 + 0*8 + 1 = 65, the letter A. Three digits can
            // reach 511, hence the cut to one byte.
            if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                int code = 0;
                while (digits < 3 && !AtEnd() && m_text.at(m_at) >= QLatin1Char('0')
                       && m_text.at(m_at) <= QLatin1Char('7')) {
                    code = code * 8 + (m_text.at(m_at++).unicode() - '0');
                    ++digits;
                }
                bytes.append(char(code & 0xff));
                continue;
            }
            // At least one hex digit must follow; otherwise "\x" falls through to the last branch
            // and keeps its backslash.
            if (e == QLatin1Char('x') && HexAt(m_at + 1)) {
                ++m_at;
                int code = 0;
                while (digits < 2 && HexAt(m_at)) {
                    code = code * 16 + QString(m_text.at(m_at++)).toInt(nullptr, 16);
                    ++digits;
                }
                bytes.append(char(code));
                continue;
            }
            flush();
            if (e == QLatin1Char('u') && m_text.midRef(m_at + 1, 1) == QLatin1String("{")) {
                const int close = m_text.indexOf(QLatin1Char('}'), m_at + 2);
                bool ok = false;
                const uint code
                    = close > m_at + 2 ? m_text.mid(m_at + 2, close - m_at - 2).toUInt(&ok, 16) : 0;
                // Beyond the last Unicode code point, or with a non-hex text in the braces, the
                // escape is left as written. fromUcs4 makes a surrogate pair where one is needed.
                if (ok && code <= 0x10ffff) {
                    const char32_t point = code;
                    value->append(QString::fromUcs4(&point, 1));
                    m_at = close + 1;
                    continue;
                }
            }
            if (plain.contains(e)) {
                value->append(e);
                ++m_at;
            } else if (named.contains(e)) {
                value->append(meant.at(named.indexOf(e)));
                ++m_at;
            } else {
                // An unknown escape keeps its backslash. The character after it has not been
                // consumed and is read as ordinary text in the next round.
                value->append(c);
            }
        }
        return false;
    }

    // False past the end, so callers may ask about the next position without checking it.
    bool HexAt(int at) const
    {
        if (at >= m_text.size())
            return false;
        const QChar c = m_text.at(at);
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
               || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
               || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    }

    const QString &m_text;
    int m_at;
};

// PHP accepts every byte from 0x80 up in names; in decoded text that corresponds to every
// character from 0x80 up.
bool IsNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || c.isDigit();
}

// Walks the code of a PHP text: inline text, comments, strings and heredocs are passed
// over; each name of the code is handed to a visitor with its position.
class CPhpCodeWalker
{
public:
    explicit CPhpCodeWalker(const QString &text)
        : m_text(text)
    {}

    // The position after the blanks and comments at at (within code); -1 when the code
    // ends there ("?>" or the end of the text).
    int SkipTrivia(int at) const
    {
        while (at < m_text.size()) {
            const QChar c = m_text.at(at);
            if (IsCBlank(c)) {
                ++at;
            } else if (m_text.midRef(at, 2) == QLatin1String("/*")) {
                const int end = m_text.indexOf(QLatin1String("*/"), at + 2);
                at = end < 0 ? m_text.size() : end + 2;
            } else if (IsLineComment(at)) {
                at = LineCommentEnd(at);
            } else {
                return m_text.midRef(at, 2) == QLatin1String("?>") ? -1 : at;
            }
        }
        return -1;
    }

    // Calls visit(name, start, end) for every name in code, in order.
    template<typename TVisit> void Walk(TVisit visit) const
    {
        // A PHP file starts as inline text, so the walk begins behind the first opening tag; a
        // text without one has no code and yields no names.
        int at = InlineEnd(0);
        while (at < m_text.size()) {
            const QChar c = m_text.at(at);
            // Each branch moves at least one character on, which is what ends the loop. Comments,
            // strings and heredocs are tested before names so that words inside them never reach
            // the visitor.
            if (m_text.midRef(at, 2) == QLatin1String("?>")) {
                at = InlineEnd(at + 2);
            } else if (m_text.midRef(at, 2) == QLatin1String("/*")) {
                const int end = m_text.indexOf(QLatin1String("*/"), at + 2);
                at = end < 0 ? m_text.size() : end + 2;
            } else if (IsLineComment(at)) {
                at = LineCommentEnd(at);
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
                at = QuotedEnd(at);
            } else if (m_text.midRef(at, 3) == QLatin1String("<<<")) {
                at = HeredocEnd(at);
            } else if (IsNameStart(c)) {
                const int start = at;
                while (at < m_text.size() && IsNameChar(m_text.at(at)))
                    ++at;
                // The "$" of a variable, "->" and "::" are not part of the name: $define arrives
                // as "define", and the visitor has to look at what precedes start.
                visit(m_text.mid(start, at - start), start, at);
            } else {
                ++at;
            }
        }
    }

private:
    // Where the code starts again after inline text from at: after the next "<?php"
    // (followed by a blank) or "<?" ("<?="), or the end.
    int InlineEnd(int at) const
    {
        const int open = m_text.indexOf(QLatin1String("<?"), at);
        if (open < 0)
            return m_text.size();
        if (m_text.midRef(open + 2, 3).compare(QLatin1String("php"), Qt::CaseInsensitive) == 0)
            return open + 5;
        return m_text.midRef(open + 2, 1) == QLatin1String("=") ? open + 3 : open + 2;
    }

    // "//" or "#", but not an attribute's "#[".
    bool IsLineComment(int at) const
    {
        if (m_text.midRef(at, 2) == QLatin1String("//"))
            return true;
        return m_text.at(at) == QLatin1Char('#') && m_text.midRef(at + 1, 1) != QLatin1String("[");
    }

    // A line comment ends at the line's end or before "?>".
    int LineCommentEnd(int at) const
    {
        // Stops on the line end or "?>" without passing it, because the caller must still see "?>"
        // to know that the code ends there.
        for (; at < m_text.size(); ++at) {
            const QChar c = m_text.at(at);
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')
                || m_text.midRef(at, 2) == QLatin1String("?>"))
                return at;
        }
        return at;
    }

    // The character after a backslash is skipped whatever it is, so an escaped quote does not end
    // the text. That skip may step past the end, which is why the size is returned for an unclosed
    // text.
    int QuotedEnd(int at) const
    {
        const QChar quote = m_text.at(at++);
        while (at < m_text.size()) {
            const QChar c = m_text.at(at++);
            if (c == QLatin1Char('\\'))
                ++at;
            else if (c == quote)
                return at;
        }
        return m_text.size();
    }

    // "<<<ID", "<<<'ID'" or "<<<\"ID\"" up to the line whose first non-blank text is ID
    // not followed by a name character.
    int HeredocEnd(int at) const
    {
        int i = at + 3;
        while (i < m_text.size()
               && (m_text.at(i) == QLatin1Char(' ') || m_text.at(i) == QLatin1Char('\t')))
            ++i;
        if (i < m_text.size()
            && (m_text.at(i) == QLatin1Char('\'') || m_text.at(i) == QLatin1Char('"')))
            ++i;
        const int start = i;
        while (i < m_text.size() && IsNameChar(m_text.at(i)))
            ++i;
        // No identifier follows, so this is no heredoc; the walk goes on behind the three signs.
        if (i == start)
            return at + 3;
        const QString id = m_text.mid(start, i - start);
        // The search starts at the next line feed, which also passes over the quote that closes a
        // quoted identifier.
        int line = m_text.indexOf(QLatin1Char('\n'), i);
        while (line >= 0) {
            int j = line + 1;
            while (j < m_text.size()
                   && (m_text.at(j) == QLatin1Char(' ') || m_text.at(j) == QLatin1Char('\t')))
                ++j;
            // The closing identifier may be indented and followed by code: for SQL, a line "
            // SQL);" closes the heredoc, while "SQLX" does not.
            if (m_text.midRef(j, id.size()) == id
                && (j + id.size() >= m_text.size() || !IsNameChar(m_text.at(j + id.size()))))
                return j + id.size();
            line = m_text.indexOf(QLatin1Char('\n'), j);
        }
        return m_text.size();
    }

    const QString &m_text;
};

} // namespace

// The order of the candidates is their priority. Each is appended to the project folder as it
// stands, with no separator put in between.
CFrameworkDBConnectionHandler::CFrameworkDBConnectionHandler(SDK::IApplication *app,
                                                             std::vector<std::wstring> candidates)
    : CDBConnectionHandler(app)
    , m_candidates(std::move(candidates))
{}

// With no portfolio open the folder is empty, which ReadConnectionIn answers with false.
bool CFrameworkDBConnectionHandler::ReadConnection()
{
    // A missing project manager throws the storage's error; the client reports it.
    const sweak_ptr<Portfolio::IPMComponent> projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, kProjectManager);
    Portfolio::IPortfolio *portfolio = projects.get()->GetPortfolio();
    return ReadConnectionIn(portfolio ? portfolio->GetProjectFolder() : std::wstring());
}

bool CFrameworkDBConnectionHandler::ReadConnectionIn(const std::wstring &folder)
{
    // Without an open project there is no site, and no file below the file system's
    // root is taken for one.
    if (folder.empty())
        return false;
    QString path;
    // The first file that exists decides: when it cannot be parsed, the later candidates are not
    // tried.
    for (const std::wstring &candidate : m_candidates) {
        const QString name = QString::fromStdWString(folder + candidate);
        if (QFileInfo::exists(name)) {
            path = name;
            break;
        }
    }
    if (path.isEmpty())
        return false;

    // Cleared only once a file has been found, so user, password, host and database name do not
    // survive from an earlier site when this file gives no usable values.
    m_sUserName.clear();
    m_sPassword.clear();
    m_sHost.clear();
    m_sDBName.clear();

    SDBConfigValues values;
    if (!Parse(ConfigText(path), values))
        return false;
    // SplitPort empties the port before it looks at the host, so the separately configured one is
    // put aside. A port in the host wins: "db:3307" with port "3306" gives host "db" and port
    // "3307"; a plain "db" keeps "3306".
    const QString givenPort = values.port;
    SplitPort(values.host, values.port);
    if (values.port.isEmpty())
        values.port = givenPort;
    // The database name is the one value required here; without it the members are left unfilled.
    if (values.database.isEmpty())
        return false;
    m_sUserName = values.user.toStdWString();
    m_sPassword = values.password.toStdWString();
    m_sHost = values.host.toStdWString();
    m_sPort = values.port.toStdWString();
    m_sDBName = values.database.toStdWString();
    return true;
}

// Gives the file as one line, each line end replaced by a blank, so that patterns need not deal
// with line breaks. With "//" as lineCut, "a // b\r\nc" becomes "a  c ". An unreadable file gives
// an empty text.
QString CFrameworkDBConnectionHandler::ReadConfigText(const QString &path, const QByteArray &lineCut)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QByteArray joined;
    // Each line feed is exchanged for one blank; the extra byte is for the blank after a last line
    // that has no line feed.
    joined.reserve(bytes.size() + 1);
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = bytes.size();
        int lineEnd = end;
        if (!last && lineEnd > start && bytes.at(lineEnd - 1) == '\r')
            --lineEnd;
        // The cut has to happen before the lines are joined, as afterwards nothing shows where a
        // comment ended. indexOf may find the mark in a later line, hence the comparison with
        // lineEnd.
        if (!lineCut.isEmpty()) {
            const int cut = bytes.indexOf(lineCut, start);
            if (cut >= 0 && cut < lineEnd)
                lineEnd = cut;
        }
        joined.append(bytes.constData() + start, lineEnd - start);
        joined.append(' ');
        start = end + 1;
    }
    // By size: the QByteArray overload would end the text at a NUL.
    return QString::fromUtf8(joined.constData(), joined.size());
}

// Splits only at the last colon and only when a number above 0 follows, so "localhost:/tmp/x.sock"
// keeps its socket path in the host. Whatever port held before is emptied in every case.
void CFrameworkDBConnectionHandler::SplitPort(QString &host, QString &port)
{
    port.clear();
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QString rest = host.mid(colon + 1);
    if (rest.isEmpty() || !LeadingNumberAboveZero(rest))
        return;
    port = rest;
    host.truncate(colon);
}

// Uses the first match. An empty result may mean no match, an invalid pattern or a group that
// matched nothing.
QString
CFrameworkDBConnectionHandler::SearchGroup(const QString &text, const QString &pattern, int group)
{
    const QRegularExpression expression(pattern);
    const QRegularExpressionMatch match = expression.match(text);
    return match.hasMatch() ? match.captured(group) : QString();
}

std::map<QString, QString> CFrameworkDBConnectionHandler::ArrayEntries(const QString &text, const QString &opening)
{
    std::map<QString, QString> entries;
    // The opening pattern must end before the "[" or "array(", since the reader starts where the
    // match ends: for "$db = ['host' => 'x']" it should cover no more than "$db = ".
    const QRegularExpressionMatch match = QRegularExpression(opening).match(text);
    if (match.hasMatch())
        CPhpArrayReader(text, match.capturedEnd()).ReadEntries(&entries);
    return entries;
}

// Maps each constant's name to its literal value. The text must still have its line ends, or a
// line comment would hide everything up to the next "?>". A return inside the visitor drops just
// that one name and the walk goes on.
std::map<QString, QString> CFrameworkDBConnectionHandler::DefinedConstants(const QString &text)
{
    std::map<QString, QString> constants;
    const CPhpCodeWalker walker(text);
    walker.Walk([&](const QString &name, int start, int end) {
        if (name.compare(QLatin1String("define"), Qt::CaseInsensitive) != 0)
            return;
        // Not a method, and only the global function: "define(" or "\define(".
        int before = start - 1;
        if (before >= 0 && text.at(before) == QLatin1Char('\\')) {
            --before;
            if (before >= 0 && IsNameChar(text.at(before)))
                return;
        }
        // Looks backwards for what makes the name something other than a call: "$define",
        // "->define" and "::define" are sorted out by the character before it.
        while (before >= 0 && IsCBlank(text.at(before)))
            --before;
        if (before >= 0) {
            const QChar c = text.at(before);
            if (c == QLatin1Char('$') || c == QLatin1Char('>') || c == QLatin1Char(':'))
                return;
            // "function define(" declares, "new define(" builds.
            int wordEnd = before + 1;
            int wordStart = wordEnd;
            while (wordStart > 0 && IsNameChar(text.at(wordStart - 1)))
                --wordStart;
            const QString word = text.mid(wordStart, wordEnd - wordStart).toLower();
            if (word == QLatin1String("function") || word == QLatin1String("new")
                || word == QLatin1String("const"))
                return;
        }
        int at = walker.SkipTrivia(end);
        if (at < 0 || text.at(at) != QLatin1Char('('))
            return;
        // Reads the two arguments in turn; at stands on the "(" in the first round and on the ","
        // in the second, and each round starts one further on.
        QString values[2];
        for (int i = 0; i < 2; ++i) {
            at = walker.SkipTrivia(at + 1);
            if (at < 0)
                return;
            // The name is a quoted text.
            if (i == 0 && text.at(at) != QLatin1Char('\'') && text.at(at) != QLatin1Char('"'))
                return;
            CPhpArrayReader reader(text, at);
            if (!reader.ReadValue(&values[i]))
                return;
            at = walker.SkipTrivia(reader.At());
            if (at < 0)
                return;
            const QChar next = text.at(at);
            if (i == 0 && next != QLatin1Char(','))
                return;
            // Only a value that is one whole literal counts: after 'a' . 'b' or getenv('X') the
            // next sign is neither ")" nor ",", so the constant is left out. A comma is accepted
            // because define() may have a third argument.
            if (i == 1 && next != QLatin1Char(')') && next != QLatin1Char(','))
                return;
        }
        // emplace keeps the first value of a repeated name, as in PHP, where a constant once
        // defined keeps its value.
        constants.emplace(values[0], values[1]);
    });
    return constants;
}

// Unlike ReadConfigText this leaves the line ends in place, which line comments and heredocs need.
// A file that cannot be opened gives an empty text, the same as an empty file.
QString CFrameworkDBConnectionHandler::ReadWholeText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

// The line cut is applied while reading, so StripComments receives text whose lines are already
// joined and cannot go by line feeds.
QString CFrameworkDBConnectionHandler::ConfigText(const QString &path)
{
    return StripComments(ReadConfigText(path, LineCut()));
}

} // namespace PluginLib
} // namespace TE
