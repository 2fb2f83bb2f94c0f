#pragma once
// The exception of the Vantor plug-in's creators and data keepers: "Critical error: "
// followed by the text, with the line and the source file of the throw. It is a creator
// kit exception, so the wizards catch the kit's failures and the plug-in's alike.

#include "Framework/Creator/ProjectException.h"

#include <string>

namespace TE {
namespace Vantor {

class CVantorExeption : public PluginLib::CProjectException
{
public:
    CVantorExeption(const std::wstring &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
    // A UTF-8 text, such as a database server's message.
    CVantorExeption(const std::string &text, int line, const char *sourceFile)
        : CProjectException(text, line, sourceFile)
    {}
};

} // namespace Vantor
} // namespace TE
