/*
 * Gives the watcher the path part that marks theme files, and recognises a site by the wp-content
 * entry directly in its folder.
 */
#include "InkwellCSManager.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Inkwell {

CInkwellCSManager::CInkwellCSManager()
    : CSiteFileWatcher(L"/wp-content/themes/")
{}

bool CInkwellCSManager::IsInkwellSite(const std::wstring &folder)
{
    return QFileInfo::exists(QString::fromStdWString(folder) + QStringLiteral("/wp-content"));
}

} // namespace Inkwell
} // namespace TE
