#include "Plugins/Vantor/Components/VantorDBConnector.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/ComponentQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

namespace TE {
namespace Vantor {

struct SConnectionValues
{
    QString user;
    QString password;
    QString host;
    QString port;
    QString database;

    // The settings template's example, which names no real database.
    bool IsPlaceholder() const
    {
        return user == QLatin1String("username") && password == QLatin1String("password")
               && host == QLatin1String("localhost") && database == QLatin1String("databasename");
    }
    bool IsAcceptable() const
    {
        return !user.isEmpty() && !host.isEmpty() && !database.isEmpty() && !IsPlaceholder();
    }
};

namespace {

const wchar_t kProjectManager[] = L"IPMComponent";
const char kSettingsFile[] = "sites/default/settings.php";

// --- the URL form of 6.x sites -------------------------------------------------------

// "user:password@host:port/database", user name and password percent-encoded (the
// site's installer encodes "@", ":" and "/" in them).
SConnectionValues SplitDatabaseUrl(const QString &rest)
{
    SConnectionValues values;
    const int at = rest.indexOf(QLatin1Char('@'));
    if (at < 0)
        return values;
    const QString account = rest.left(at);
    const QString place = rest.mid(at + 1);
    const int colon = account.indexOf(QLatin1Char(':'));
    const QString user = colon < 0 ? account : account.left(colon);
    values.user = QUrl::fromPercentEncoding(user.toUtf8());
    if (colon >= 0)
        values.password = QUrl::fromPercentEncoding(account.mid(colon + 1).toUtf8());
    const int slash = place.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return values;
    const QString server = place.left(slash);
    values.database = place.mid(slash + 1);
    const int portColon = server.indexOf(QLatin1Char(':'));
    values.host = portColon < 0 ? server : server.left(portColon);
    if (portColon >= 0)
        values.port = server.mid(portColon + 1);
    return values;
}

// --- the $databases array of later sites ---------------------------------------------

struct SToken
{
    enum EKind { String, Word, Punct };
    EKind kind;
    QString text;
};

// The PHP text as strings, words (names, variables, numbers) and punctuation; comments
// and blanks dropped.
std::vector<SToken> Tokenize(const QString &text)
{
    std::vector<SToken> tokens;
    const int size = text.size();
    int i = 0;
    const auto isWordChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
               || c == QLatin1Char('\\');
    };
    while (i < size) {
        const QChar c = text[i];
        const QChar next = i + 1 < size ? text[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if ((c == QLatin1Char('/') && next == QLatin1Char('/')) || c == QLatin1Char('#')) {
            while (i < size && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? size : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Single quotes know only \' and \\; double quotes the common escapes.
            QString value;
            ++i;
            while (i < size && text[i] != c) {
                if (text[i] == QLatin1Char('\\') && i + 1 < size) {
                    const QChar escaped = text[i + 1];
                    if (escaped == c || escaped == QLatin1Char('\\')) {
                        value += escaped;
                        i += 2;
                        continue;
                    }
                    if (c == QLatin1Char('"')) {
                        const QString from = QStringLiteral("ntr$");
                        const QString to = QStringLiteral("\n\t\r$");
                        const int which = from.indexOf(escaped);
                        if (which >= 0) {
                            value += to[which];
                            i += 2;
                            continue;
                        }
                    }
                }
                value += text[i++];
            }
            ++i;
            tokens.push_back({SToken::String, value});
        } else if (isWordChar(c)) {
            const int start = i;
            while (i < size && isWordChar(text[i]))
                ++i;
            tokens.push_back({SToken::Word, text.mid(start, i - start)});
        } else if (c == QLatin1Char('=') && next == QLatin1Char('>')) {
            tokens.push_back({SToken::Punct, QStringLiteral("=>")});
            i += 2;
        } else {
            tokens.push_back({SToken::Punct, QString(c)});
            ++i;
        }
    }
    return tokens;
}

// A PHP value as far as settings need it: a literal's text, or an array of keyed
// values. Anything computed reads as an empty text.
struct SPhpValue
{
    bool array = false;
    QString text;
    std::vector<std::pair<QString, std::shared_ptr<SPhpValue>>> items;

    SPhpValue *Find(const QString &key) const
    {
        // A key given twice: the later one counts, as in PHP.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (it->first == key)
                return it->second.get();
        }
        return nullptr;
    }
    SPhpValue &At(const QString &key)
    {
        if (!array) {
            *this = SPhpValue();
            array = true;
        }
        if (SPhpValue *found = Find(key))
            return *found;
        items.emplace_back(key, std::make_shared<SPhpValue>());
        return *items.back().second;
    }
    QString TextAt(const QString &key) const
    {
        const SPhpValue *value = Find(key);
        return value && !value->array ? value->text : QString();
    }
};

class CArrayReader
{
public:
    explicit CArrayReader(const std::vector<SToken> &tokens)
        : m_tokens(tokens)
    {}

    // The settings' $databases after every assignment to it, in file order.
    SPhpValue ReadDatabases()
    {
        SPhpValue databases;
        for (m_pos = 0; m_pos < m_tokens.size(); ++m_pos) {
            if (m_tokens[m_pos].kind != SToken::Word
                || m_tokens[m_pos].text != QLatin1String("$databases"))
                continue;
            std::size_t at = m_pos + 1;
            std::vector<QString> keys;
            bool ok = true;
            while (ok && IsPunct(at, "[")) {
                if (at + 2 < m_tokens.size() && m_tokens[at + 1].kind != SToken::Punct
                    && IsPunct(at + 2, "]")) {
                    keys.push_back(m_tokens[at + 1].text);
                    at += 3;
                } else {
                    ok = false;
                }
            }
            if (!ok || !IsPunct(at, "=") || IsPunct(at + 1, "=") || IsPunct(at + 1, ">"))
                continue;
            m_pos = at + 1;
            SPhpValue value = ReadValue();
            SPhpValue *target = &databases;
            for (const QString &key : keys)
                target = &target->At(key);
            *target = std::move(value);
            if (m_pos > 0)
                --m_pos;
        }
        return databases;
    }

private:
    bool IsPunct(std::size_t at, const char *text) const
    {
        return at < m_tokens.size() && m_tokens[at].kind == SToken::Punct
               && m_tokens[at].text == QLatin1String(text);
    }

    // One value from m_pos; m_pos ends on the token after it.
    SPhpValue ReadValue()
    {
        SPhpValue value;
        if (m_pos < m_tokens.size() && m_tokens[m_pos].kind == SToken::Word
            && m_tokens[m_pos].text.compare(QLatin1String("array"), Qt::CaseInsensitive) == 0
            && IsPunct(m_pos + 1, "(")) {
            m_pos += 2;
            ReadItems(value, ")");
            return value;
        }
        if (IsPunct(m_pos, "[")) {
            ++m_pos;
            ReadItems(value, "]");
            return value;
        }
        // A literal alone up to the end of the value; anything longer is computed.
        const std::size_t start = m_pos;
        int depth = 0;
        while (m_pos < m_tokens.size()) {
            if (depth == 0
                && (IsPunct(m_pos, ",") || IsPunct(m_pos, ")") || IsPunct(m_pos, "]")
                    || IsPunct(m_pos, ";") || IsPunct(m_pos, "=>")))
                break;
            if (IsPunct(m_pos, "(") || IsPunct(m_pos, "["))
                ++depth;
            else if (IsPunct(m_pos, ")") || IsPunct(m_pos, "]"))
                --depth;
            ++m_pos;
        }
        if (m_pos == start + 1 && m_tokens[start].kind != SToken::Punct)
            value.text = m_tokens[start].text;
        return value;
    }

    void ReadItems(SPhpValue &value, const char *closer)
    {
        value.array = true;
        int index = 0;
        while (m_pos < m_tokens.size() && !IsPunct(m_pos, closer)) {
            SPhpValue first = ReadValue();
            if (IsPunct(m_pos, "=>")) {
                ++m_pos;
                SPhpValue second = ReadValue();
                value.At(first.text) = std::move(second);
            } else {
                value.At(QString::number(index++)) = std::move(first);
            }
            if (IsPunct(m_pos, ","))
                ++m_pos;
            else if (!IsPunct(m_pos, closer))
                return; // not an array written out: leave what was read
        }
        if (m_pos < m_tokens.size())
            ++m_pos;
    }

    const std::vector<SToken> &m_tokens;
    std::size_t m_pos = 0;
};

} // namespace

CVantorDBConnector::CVantorDBConnector(SDK::IApplication *app)
    : CDBConnectionHandler(app)
{}

void CVantorDBConnector::Clear()
{
    m_sUserName.clear();
    m_sPassword.clear();
    m_sHost.clear();
    m_sPort.clear();
    m_sDBName.clear();
}

void CVantorDBConnector::Store(const SConnectionValues &values)
{
    m_sUserName = values.user.toStdWString();
    m_sPassword = values.password.toStdWString();
    m_sHost = values.host.toStdWString();
    m_sPort = values.port.toStdWString();
    m_sDBName = values.database.toStdWString();
}

bool CVantorDBConnector::ReadConnection()
{
    Clear();
    // A missing project manager throws the storage's error; the client reports it.
    const sweak_ptr<Portfolio::IPMComponent> projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, kProjectManager);
    Portfolio::IPortfolio *portfolio = projects.get()->GetPortfolio();
    const QString folder
        = portfolio ? QString::fromStdWString(portfolio->GetProjectFolder()) : QString();
    // Without an open project there is no site (and no path relative to the root).
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(QLatin1String(kSettingsFile));
    if (!QFileInfo::exists(path))
        return false;
    return ParseSettingsFile(path);
}

bool CVantorDBConnector::ParseSettingsFile(const QString &path)
{
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    return ParseDatabasesArray(text) || ParseDatabaseUrls(text);
}

bool CVantorDBConnector::ParseDatabaseUrls(const QString &text)
{
    static const QRegularExpression url(QStringLiteral("mysqli?://([^']*)'"));
    SConnectionValues values;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QRegularExpressionMatchIterator matches = url.globalMatch(line);
        while (matches.hasNext()) {
            // Each URL on its own: nothing of an earlier one carries over to it.
            values = SplitDatabaseUrl(matches.next().captured(1));
            if (values.IsAcceptable())
                break;
            values = SConnectionValues();
        }
    }
    if (values.user.isEmpty())
        return false;
    Store(values);
    return true;
}

bool CVantorDBConnector::ParseDatabasesArray(const QString &text)
{
    if (!text.contains(QLatin1String("$databases")))
        return false;
    const std::vector<SToken> tokens = Tokenize(text);
    const SPhpValue databases = CArrayReader(tokens).ReadDatabases();
    const SPhpValue *target = databases.Find(QStringLiteral("default"));
    const SPhpValue *connection = target ? target->Find(QStringLiteral("default")) : nullptr;
    if (!connection || !connection->array)
        return false;
    // Only a MySQL connection is the client's to open.
    const QString driver = connection->TextAt(QStringLiteral("driver"));
    if (!driver.isEmpty() && driver != QLatin1String("mysql"))
        return false;
    SConnectionValues values;
    values.user = connection->TextAt(QStringLiteral("username"));
    values.password = connection->TextAt(QStringLiteral("password"));
    values.host = connection->TextAt(QStringLiteral("host"));
    values.port = connection->TextAt(QStringLiteral("port"));
    values.database = connection->TextAt(QStringLiteral("database"));
    if (!values.IsAcceptable())
        return false;
    Store(values);
    return true;
}

} // namespace Vantor
} // namespace TE
