#pragma once
// The exception of the Ubo project creator: "Critical error: " followed by the text, with
// the line and the source file of the throw.

#include "Framework/Creator/ProjectException.h"

#include <string>

namespace TE {
namespace Ubo {

class CUboProjectExeption : public PluginLib::CProjectException
{
public:
    CUboProjectExeption(const std::wstring &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    // A UTF-8 text, such as a database server's message.
    CUboProjectExeption(const std::string &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    CUboProjectExeption(const char *text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
};

} // namespace Ubo
} // namespace TE

#define TE_UBO_ERROR(text) ::TE::Ubo::CUboProjectExeption((text), __LINE__, __FILE__)
