/*
 * Supplies the path part that marks a template file and the test telling whether a project folder
 * is a site: both entries must exist.
 */
#include "KesmicCSManager.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Kesmic {

CKesmicCSManager::CKesmicCSManager()
    : CSiteFileWatcher(L"/templates/")
{}

bool CKesmicCSManager::IsTemplateSite(const std::wstring &folder)
{
    const QString root = QString::fromStdWString(folder);
    return QFileInfo::exists(root + QStringLiteral("/configuration.php"))
           && QFileInfo::exists(root + QStringLiteral("/templates"));
}

} // namespace Kesmic
} // namespace TE
