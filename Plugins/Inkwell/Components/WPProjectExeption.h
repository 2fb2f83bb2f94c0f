#pragma once
// The exception of the Inkwell site creator: "Critical error: " followed by the text,
// with the line and the source file of the throw.

#include "Framework/Creator/ProjectException.h"

#include <string>

namespace TE {
namespace Inkwell {

class CWPProjectExeption : public PluginLib::CProjectException
{
public:
    CWPProjectExeption(const std::wstring &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    // A UTF-8 text, such as a database server's message.
    CWPProjectExeption(const std::string &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    CWPProjectExeption(const char *text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
};

} // namespace Inkwell
} // namespace TE

#define TE_INKWELL_ERROR(text) ::TE::Inkwell::CWPProjectExeption((text), __LINE__, __FILE__)
