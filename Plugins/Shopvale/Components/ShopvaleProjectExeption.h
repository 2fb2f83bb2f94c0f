#pragma once
// The exception of the Shopvale store creator: "Critical error: " followed by the text,
// with the line and the source file of the throw.

#include "Framework/Creator/ProjectException.h"

#include <string>

namespace TE {
namespace Shopvale {

class CShopvaleProjectExeption : public PluginLib::CProjectException
{
public:
    CShopvaleProjectExeption(const std::wstring &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    // A UTF-8 text, such as a database server's message.
    CShopvaleProjectExeption(const std::string &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    CShopvaleProjectExeption(const char *text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
};

} // namespace Shopvale
} // namespace TE

#define TE_SHOPVALE_ERROR(text) ::TE::Shopvale::CShopvaleProjectExeption((text), __LINE__, __FILE__)
