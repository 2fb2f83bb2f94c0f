/*
 * Builds the project creators' exception: the constructors turn their text into a wide string and
 * pass it to SetReason, which keeps it bare for GetReason and hands the prefixed form to the base
 * class.
 */
#include "Framework/Creator/ProjectException.h"

namespace TE {
namespace PluginLib {

const wchar_t CProjectException::Prefix[] = L"Critical error: ";

CProjectException::CProjectException(const std::wstring &text, int line, const char *sourceFile)
{
    SetReason(text, line, sourceFile);
}

CProjectException::CProjectException(const std::string &text, int line, const char *sourceFile)
{
    SetReason(QString::fromUtf8(text.data(), static_cast<int>(text.size())).toStdWString(), line, sourceFile);
}

CProjectException::CProjectException(const char *text, int line, const char *sourceFile)
{
    // A null pointer counts as an empty text, leaving just the prefix as the message.
    SetReason(QString::fromUtf8(text ? text : "").toStdWString(), line, sourceFile);
}

void CProjectException::SetReason(const std::wstring &text, int line, const char *sourceFile)
{
    m_sReason = text;
    SetInfo(std::wstring(Prefix) + text, line, sourceFile);
}

} // namespace PluginLib
} // namespace TE
