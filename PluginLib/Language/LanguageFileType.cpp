/*
 * Decides from a name's extension whether a file belongs to a language. IsDocumentOfType takes the
 * name from the document's title, and both it and IsFileOfType end in HasExtension, which ignores
 * case.
 */
#include "Language/LanguageFileType.h"

#include "Lib/Exceptions.h"

#include <QString>

namespace TE {
namespace PluginLib {

CLanguageFileType::CLanguageFileType(SFileTypeTraits traits, std::wstring id)
    : m_traits(std::move(traits))
    , m_aExtensions{m_traits.extension}
    , m_sId(std::move(id))
{}

CLanguageFileType::~CLanguageFileType()
{
    m_nAlive = Base::IBase::Dead;
}

int CLanguageFileType::IsDocumentOfType(SDK::IDocument *document)
{
    if (!document || document->m_nValid != Base::IBase::Alive)
        throw Base::CAccessViolation(m_traits.assertLine, m_traits.assertSource);
    return IsFileOfType(document->GetTitle()) ? 1 : 0;
}

bool CLanguageFileType::IsFileOfType(const std::wstring &name) const
{
    return HasExtension(name, m_traits.extension);
}

bool CLanguageFileType::HasExtension(const std::wstring &name, const std::wstring &extension)
{
    const size_t dot = name.rfind(L'.');
    size_t separator = name.rfind(L'/');
    if (separator == std::wstring::npos)
        separator = name.rfind(L'\\');
    // A dot in a folder name starts no extension: "site.css/readme" is refused for "css".
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator))
        return false;
    // Only the part after the last dot counts, so "a.min.JS" matches "js" but not "min.js".
    return QString::fromStdWString(name.substr(dot + 1)).toLower() == QString::fromStdWString(extension).toLower();
}

} // namespace PluginLib
} // namespace TE
