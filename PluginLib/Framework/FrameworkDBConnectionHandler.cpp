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
    return QString::fromUtf8(joined);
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

} // namespace PluginLib
} // namespace TE
