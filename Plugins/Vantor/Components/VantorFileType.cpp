/*
 * Recognizes Vantor's PHP files by the ending of a document's title alone, without looking at the
 * content.
 */
#include "Plugins/Vantor/Components/VantorFileType.h"

#include "Lib/Exceptions.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Vantor {

std::vector<std::wstring> CVantorFileType::GetExtensions()
{
    return {L"module", L"install", L"theme", L"engine", L"profile", L"test"};
}

std::wstring CVantorFileType::GetFilter()
{
    return L"Vantor files (*.module *.install *.theme *.engine *.profile *.test)";
}

int CVantorFileType::IsDocumentOfType(SDK::IDocument *document)
{
    if (!document || document->m_nValid != TE::Base::IBase::Alive)
        return 0;
    // Only the part after the last dot counts, in any letter case: "node.MODULE" matches, while
    // "node.module.txt" gives "txt" and does not.
    const QString suffix = QFileInfo(QString::fromStdWString(document->GetTitle())).suffix();
    for (const std::wstring &extension : GetExtensions()) {
        if (suffix.compare(QString::fromStdWString(extension), Qt::CaseInsensitive) == 0)
            return 1;
    }
    return 0;
}

} // namespace Vantor
} // namespace TE
