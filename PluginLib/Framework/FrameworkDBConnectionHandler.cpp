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
    int at = 0;
    while (at < text.size() && IsCBlank(text.at(at)))
        ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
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
    CPhpArrayReader(const QString &text, int at)
        : m_text(text)
        , m_at(at)
    {}

    // The entries of the array at the position; false when something unexpected came.
    bool ReadEntries(std::map<QString, QString> *entries)
    {
        SkipBlanks();
        QChar close;
        if (Take(QLatin1Char('[')))
            close = QLatin1Char(']');
        else if (TakeWord(QStringLiteral("array")) && (SkipBlanks(), Take(QLatin1Char('('))))
            close = QLatin1Char(')');
        else
            return false;
        for (;;) {
            SkipBlanks();
            if (Take(close))
                return true;
            QString key;
            if (!ReadValue(&key))
                return false;
            SkipBlanks();
            QString value;
            if (Take(QLatin1Char('='))) {
                if (!Take(QLatin1Char('>')))
                    return false;
                SkipBlanks();
                if (!ReadValue(&value))
                    return false;
                if (entries)
                    (*entries)[key] = value; // as PHP: the last one counts
            }
            SkipBlanks();
            if (!Take(QLatin1Char(',')) && !(m_at < m_text.size() && m_text.at(m_at) == close))
                return false;
        }
    }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }

    bool Take(QChar c)
    {
        if (AtEnd() || m_text.at(m_at) != c)
            return false;
        ++m_at;
        return true;
    }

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
        for (;;) {
            while (!AtEnd() && IsCBlank(m_text.at(m_at)))
                ++m_at;
            if (!m_text.midRef(m_at, 2).startsWith(QLatin1String("/*")))
                return;
            const int end = m_text.indexOf(QLatin1String("*/"), m_at + 2);
            m_at = end < 0 ? m_text.size() : end + 2;
        }
    }

    bool ReadValue(QString *value)
    {
        if (AtEnd())
            return false;
        const QChar c = m_text.at(m_at);
        if (c == QLatin1Char('\''))
            return ReadSingleQuoted(value);
        if (c == QLatin1Char('"'))
            return ReadDoubleQuoted(value);
        if (c == QLatin1Char('[') || m_text.midRef(m_at, 5).compare(QLatin1String("array"), Qt::CaseInsensitive) == 0) {
            value->clear();
            return ReadEntries(nullptr);
        }
        // A number, a constant or a sign: up to the next separator.
        const int start = m_at;
        while (!AtEnd()) {
            const QChar d = m_text.at(m_at);
            if (!(d.isLetterOrNumber() || d == QLatin1Char('_') || d == QLatin1Char('.') || d == QLatin1Char('-')
                  || d == QLatin1Char('+')))
                break;
            ++m_at;
        }
        *value = m_text.mid(start, m_at - start);
        return m_at > start;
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

    bool ReadDoubleQuoted(QString *value)
    {
        value->clear();
        ++m_at;
        while (!AtEnd()) {
            const QChar c = m_text.at(m_at++);
            if (c == QLatin1Char('"'))
                return true;
            if (c != QLatin1Char('\\') || AtEnd()) {
                value->append(c);
                continue;
            }
            const QChar e = m_text.at(m_at);
            static const QString plain = QStringLiteral("\\\"$");
            static const QString named = QStringLiteral("ntrvef");
            static const QString meant = QStringLiteral("\n\t\r\v\x1b\f");
            if (plain.contains(e)) {
                value->append(e);
                ++m_at;
            } else if (named.contains(e)) {
                value->append(meant.at(named.indexOf(e)));
                ++m_at;
            } else {
                value->append(c);
            }
        }
        return false;
    }

    const QString &m_text;
    int m_at;
};

} // namespace

CFrameworkDBConnectionHandler::CFrameworkDBConnectionHandler(SDK::IApplication *app,
                                                             std::vector<std::wstring> candidates)
    : CDBConnectionHandler(app)
    , m_candidates(std::move(candidates))
{}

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
    for (const std::wstring &candidate : m_candidates) {
        const QString name = QString::fromStdWString(folder + candidate);
        if (QFileInfo::exists(name)) {
            path = name;
            break;
        }
    }
    if (path.isEmpty())
        return false;

    m_sUserName.clear();
    m_sPassword.clear();
    m_sHost.clear();
    m_sDBName.clear();

    SDBConfigValues values;
    if (!Parse(StripComments(ReadConfigText(path, LineCut())), values))
        return false;
    const QString givenPort = values.port;
    SplitPort(values.host, values.port);
    if (values.port.isEmpty())
        values.port = givenPort;
    if (values.database.isEmpty())
        return false;
    m_sUserName = values.user.toStdWString();
    m_sPassword = values.password.toStdWString();
    m_sHost = values.host.toStdWString();
    m_sPort = values.port.toStdWString();
    m_sDBName = values.database.toStdWString();
    return true;
}

QString CFrameworkDBConnectionHandler::ReadConfigText(const QString &path, const QByteArray &lineCut)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QByteArray joined;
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
    const QRegularExpressionMatch match = QRegularExpression(opening).match(text);
    if (match.hasMatch())
        CPhpArrayReader(text, match.capturedEnd()).ReadEntries(&entries);
    return entries;
}

} // namespace PluginLib
} // namespace TE
