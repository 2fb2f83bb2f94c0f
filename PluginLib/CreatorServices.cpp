/*
 * Small stateless helpers over the HTTP client, the zip unpacker and Qt. A failed download gives
 * an empty text here and an unreadable number gives 0.
 */
#include "PluginLib/CreatorServices.h"

#include "Lib/HttpHelper.h"
#include "Lib/ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace TE {
namespace PluginLib {

std::wstring DownloadFrameworksList()
{
    CHttpHelper http;
    http.Get(GetFrameworksBaseUrl() + L"frameworks.xml");
    return http.IsSuccess() ? http.GetResponse() : std::wstring();
}

std::wstring GetFrameworksBaseUrl()
{
    return CHttpHelper::GetDownloadServer() + CHttpHelper::FrameworksFolder;
}

int TextToInt(const std::wstring &text, int base)
{
    bool ok = false;
    // Qt takes the whole text or nothing: in base 10 "12" gives 12, but "12px" gives 0, the same
    // as a real "0".
    const int value = QString::fromStdWString(text).toInt(&ok, base);
    return ok ? value : 0;
}

bool ExtractZipArchive(const std::wstring &archive,
                       const std::wstring &folder,
                       bool dropTopFolder,
                       const std::wstring &prefix,
                       const std::wstring & /*progressText*/,
                       bool /*progress*/)
{
    return TE::Base::ExtractZipArchive(archive, folder, dropTopFolder, prefix);
}

void RemoveFileIfExists(const std::wstring &path)
{
    if (path.empty())
        return;
    const QString file = QString::fromStdWString(path);
    const QFileInfo info(file);
    // isFile follows a link, so a link whose target is gone passes only through isSymLink. A plain
    // folder is left alone.
    if (info.isSymLink() || info.isFile())
        QFile::remove(file);
}

} // namespace PluginLib
} // namespace TE
