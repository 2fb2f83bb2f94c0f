#pragma once
// The exception of the Tortel project creator. Its text is what the user reads after
// "Cannot create Tortel project because error:", as it stands.

#include "Framework/Creator/ProjectException.h"

#include <string>

namespace TE {
namespace Tortel {

class CCakeProjectExeption : public PluginLib::CProjectException
{
public:
    CCakeProjectExeption(const std::wstring &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    // A UTF-8 text, such as a database server's message.
    CCakeProjectExeption(const std::string &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    CCakeProjectExeption(const char *text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}

    std::wstring GetText() const override { return GetReason(); }
};

} // namespace Tortel
} // namespace TE

#define TE_CAKE_ERROR(text) ::TE::Tortel::CCakeProjectExeption((text), __LINE__, __FILE__)
