/*
 * Matches a document to a file type by comparing the last extension of its title with a fixed
 * list, ignoring case.
 */
#include "PluginLib/ExtensionFileType.h"

#include "Lib/Exceptions.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace PluginLib {

CExtensionFileType::CExtensionFileType(const std::wstring &language,
                                       const std::wstring &filter,
                                       std::vector<std::wstring> extensions)
    : m_sLanguage(language)
    , m_sFilter(filter)
    , m_extensions(std::move(extensions))
{}

int CExtensionFileType::IsDocumentOfType(SDK::IDocument *document)
{
    if (!document || document->m_nValid != TE::Base::IBase::Alive)
        return 0;
    // suffix() is the part after the last dot: "page.blade.php" gives "php", so a list entry such
    // as "blade.php" would not match.
    const QString suffix = QFileInfo(QString::fromStdWString(document->GetTitle())).suffix();
    for (const std::wstring &extension : m_extensions) {
        if (suffix.compare(QString::fromStdWString(extension), Qt::CaseInsensitive) == 0)
            return 1;
    }
    return 0;
}

} // namespace PluginLib
} // namespace TE
