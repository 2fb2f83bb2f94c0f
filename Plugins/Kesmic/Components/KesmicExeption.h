#pragma once
// The exception of the Kesmic site creator: "Critical error: " followed by the text, with
// the line and the source file of the throw.

#include "Framework/Creator/ProjectException.h"

#include <string>

namespace TE {
namespace Kesmic {

class CKesmicProjectExeption : public PluginLib::CProjectException
{
public:
    CKesmicProjectExeption(const std::wstring &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    // A UTF-8 text, such as a database server's message.
    CKesmicProjectExeption(const std::string &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    CKesmicProjectExeption(const char *text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
};

} // namespace Kesmic
} // namespace TE

#define TE_KESMIC_ERROR(text) ::TE::Kesmic::CKesmicProjectExeption((text), __LINE__, __FILE__)
