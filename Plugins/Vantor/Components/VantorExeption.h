#pragma once
// The Vantor plug-in's own failure: "Critical error: " and its text, the source line as
// its code and the source file as its origin.

#include "Lib/Exceptions.h"

#include <string>

namespace TE {
namespace Vantor {

class CVantorExeption : public Base::CException
{
public:
    CVantorExeption(const std::wstring &text, int line, const char *sourceFile)
    {
        SetInfo(L"Critical error: " + text, line, sourceFile);
    }
    CVantorExeption(const std::string &text, int line, const char *sourceFile)
    {
        SetInfo("Critical error: " + text, line, sourceFile);
    }
};

} // namespace Vantor
} // namespace TE
