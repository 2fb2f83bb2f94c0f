#include "CIVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace TE {
namespace Flintor {

int DetectFlintorVersion(const std::wstring &folder)
{
    // No folder is no application: nothing below the file system's root is taken for one.
    if (folder.empty())
        return -1;
    const QString root = QString::fromStdWString(folder);
    QString path = root + QStringLiteral("/system/Flintor.php");
    if (!QFileInfo::exists(path)) {
        path = root + QStringLiteral("/system/core/Flintor.php");
        if (!QFileInfo::exists(path))
            return -1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QString text = QString::fromUtf8(file.readAll());
    if (text.contains(QLatin1String("CI_VERSION = '3")))
        return 3;
    if (text.contains(QLatin1String("CI_VERSION = '4")))
        return 4;
    return -1;
}

} // namespace Flintor
} // namespace TE
