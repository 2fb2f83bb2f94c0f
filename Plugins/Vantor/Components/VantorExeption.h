#pragma once
// The exception of the Vantor plug-in's creators and data keepers: "Critical error: "
// followed by the text, with the line and the source file of the throw.

#include "Lib/Exceptions.h"

#include <string>

namespace TE {
namespace Vantor {

class CVantorExeption : public Base::CException
{
public:
    CVantorExeption(const std::wstring &text, int line, const char *sourceFile);
    // A UTF-8 text, such as a database server's message.
    CVantorExeption(const std::string &text, int line, const char *sourceFile);
};

} // namespace Vantor
} // namespace TE
