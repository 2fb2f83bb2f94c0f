/*
 * Finds a release in the frameworks list, then downloads, checks and unpacks its archive. Load
 * must come first: it fills m_sText from the server or, failing that, from the local copy, and
 * m_bFresh remembers which, because the link is then built differently. GetReleaseLink and
 * GetReleaseCheck read the list through GetAttribute, and their results are meant for
 * DownloadAndUnpack, which tests the address again with IsAllowedUrl before any transfer.
 */
#include "Framework/Creator/ReleaseSource.h"

#include "Lib/HttpHelper.h"
#include "PluginLib/CreatorServices.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QUrl>
#include <QXmlStreamReader>

namespace TE {
namespace PluginLib {

namespace {

QString SchemeOf(const std::wstring &url)
{
    return QUrl(QString::fromStdWString(url).trimmed()).scheme().toLower();
}

} // namespace

CReleaseSource::CReleaseSource(const std::wstring &userDataFolder)
    : m_sUserDataFolder(userDataFolder)
{
}

std::wstring CReleaseSource::GetCopyPath() const
{
    return m_sUserDataFolder + L"framework.xml";
}

bool CReleaseSource::Load()
{
    m_sText = DownloadFrameworksList();
    m_bFresh = !m_sText.empty();
    const QString copy = QString::fromStdWString(GetCopyPath());
    if (m_bFresh) {
        // A copy that cannot be written leaves the old one whole; the list is used anyway.
        QSaveFile file(copy);
        const QByteArray bytes = QString::fromStdWString(m_sText).toUtf8();
        // Without commit QSaveFile discards what was written, so a partly written list does not
        // replace the copy.
        if (file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(bytes) == bytes.size())
            file.commit();
        return true;
    }
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString text;
    // Line ends are unified to "\n", and the last line gets one too. An empty copy adds nothing
    // and makes Load return false.
    while (!in.atEnd())
        text += in.readLine() + QLatin1Char('\n');
    m_sText = text.toStdWString();
    return !m_sText.empty();
}

// Looks only at direct children of the root element, and the first one named release decides, even
// when it lacks the attribute; a later one of the same name is ignored. An unknown release and a
// missing attribute both give an empty string.
std::wstring CReleaseSource::GetAttribute(const std::wstring &release, const std::wstring &attribute) const
{
    if (m_sText.empty())
        return std::wstring();
    QXmlStreamReader xml(QString::fromStdWString(m_sText));
    const QString name = QString::fromStdWString(release);
    int depth = 0;
    QString value;
    bool found = false;
    // Reading goes on after the match so that a fault further down is still noticed.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && xml.name() != QLatin1String("root"))
                return std::wstring();
            if (depth == 2 && !found && xml.name() == name) {
                value = xml.attributes().value(QString::fromStdWString(attribute)).toString();
                found = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // A list that is no XML gives nothing, not what was read before the fault.
    return xml.hasError() ? std::wstring() : value.toStdWString();
}

std::wstring CReleaseSource::GetReleaseLink(const std::wstring &release) const
{
    if (m_sText.empty())
        return std::wstring();
    std::wstring link;
    // A fresh list gives a path relative to the server's base address; the saved copy is used when
    // the server gave no list, so the full address in "bkurl" is taken instead.
    if (m_bFresh) {
        const std::wstring relative = GetAttribute(release, L"link");
        if (!relative.empty())
            link = GetFrameworksBaseUrl() + relative;
    } else {
        link = GetAttribute(release, L"bkurl");
    }
    return IsAllowedUrl(link) ? link : std::wstring();
}

SReleaseCheck CReleaseSource::GetReleaseCheck(const std::wstring &release) const
{
    SReleaseCheck check;
    bool ok = false;
    const qint64 size = QString::fromStdWString(GetAttribute(release, L"size")).trimmed().toLongLong(&ok);
    // A missing, negative or non-numeric size such as "12 MB" leaves the field at its default.
    if (ok && size >= 0)
        check.size = size;
    check.sha256 = GetAttribute(release, L"sha256");
    return check;
}

std::wstring CReleaseSource::GetServerUrl(const std::wstring &path)
{
    std::wstring relative = path;
    // "//a/b.zip" becomes "a/b.zip" before the server address is put in front.
    while (!relative.empty() && relative.front() == L'/')
        relative.erase(0, 1);
    return CHttpHelper::GetDownloadServer() + relative;
}

// Plain http passes only while the download server's own address is not https; other schemes, and
// addresses without a host, are refused. SchemeOf is asked on each call, so a changed server
// setting takes effect at once.
bool CReleaseSource::IsAllowedUrl(const std::wstring &url)
{
    if (url.empty())
        return false;
    const QUrl parsed(QString::fromStdWString(url).trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    // Never less safe than the server the user set.
    return scheme == QLatin1String("https") || SchemeOf(CHttpHelper::GetDownloadServer()) != QLatin1String("https");
}

// An empty url, as GetReleaseLink returns for an unknown release, ends here with false. The
// archive is deleted after a failed download, a failed check or a successful extraction, but stays
// on disk when extraction fails.
bool DownloadAndUnpack(const std::wstring &url,
                       const std::wstring &archive,
                       const std::wstring &folder,
                       bool strip,
                       const SReleaseCheck &check,
                       const std::wstring &prefix)
{
    if (!CReleaseSource::IsAllowedUrl(url) || archive.empty())
        return false;
    {
        CHttpHelper http;
        http.DownloadFile(archive, url, false);
        if (!http.IsSuccess()) {
            RemoveFileIfExists(archive);
            return false;
        }
    }
    const QString path = QString::fromStdWString(archive);
    // A negative size means that none is known and skips this comparison; an empty sha256 skips
    // the next. A wrong size already settles the result, so the file is not hashed then.
    bool good = check.size < 0 || QFileInfo(path).size() == check.size;
    if (good && !check.sha256.empty()) {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // toHex writes lower case, so the listed digest is lowered and trimmed before comparing. A
        // file that cannot be opened or read counts as a mismatch.
        good = file.open(QIODevice::ReadOnly) && hash.addData(&file)
               && QString::fromLatin1(hash.result().toHex())
                      == QString::fromStdWString(check.sha256).trimmed().toLower();
    }
    if (!good) {
        RemoveFileIfExists(archive);
        return false;
    }
    if (!ExtractZipArchive(archive, folder, strip, prefix, std::wstring(), false))
        return false;
    RemoveFileIfExists(archive);
    return true;
}

} // namespace PluginLib
} // namespace TE
