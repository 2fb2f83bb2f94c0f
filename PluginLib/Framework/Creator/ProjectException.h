#pragma once
// The exception of the project creators: its message is "Critical error: " followed by
// the text, its code the line and its origin the source file of the throw. A plug-in's
// own creator exception may derive from it.

#include "Lib/Exceptions.h"

#include <string>

namespace TE {
namespace PluginLib {

class CProjectException : public TE::Base::CException
{
public:
    CProjectException(const std::wstring &text, int line, const char *sourceFile);
    // text is UTF-8 (a database driver's message, for instance).
    CProjectException(const std::string &text, int line, const char *sourceFile);
    CProjectException(const char *text, int line, const char *sourceFile);

    // The text without the "Critical error: " prefix.
    const std::wstring &GetReason() const { return m_sReason; }

    static const wchar_t Prefix[];   // "Critical error: "

protected:
    CProjectException() = default;
    void SetReason(const std::wstring &text, int line, const char *sourceFile);

private:
    std::wstring m_sReason;
};

} // namespace PluginLib
} // namespace TE

#define TE_PROJECT_ERROR(text) ::TE::PluginLib::CProjectException((text), __LINE__, __FILE__)
