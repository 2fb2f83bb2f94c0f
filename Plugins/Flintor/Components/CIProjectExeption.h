#pragma once
// The exception of the Flintor project creator: "Critical error: " followed by the text,
// with the line and the source file of the throw.

#include "Framework/Creator/ProjectException.h"

#include <string>

namespace TE {
namespace Flintor {

class CCIProjectExeption : public PluginLib::CProjectException
{
public:
    CCIProjectExeption(const std::wstring &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    // A UTF-8 text, such as a database server's message.
    CCIProjectExeption(const std::string &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    CCIProjectExeption(const char *text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
};

} // namespace Flintor
} // namespace TE

#define TE_FLINTOR_ERROR(text) ::TE::Flintor::CCIProjectExeption((text), __LINE__, __FILE__)
