#pragma once

#include "Lib/Exceptions.h"

#include <string>

namespace TE {
namespace SDK {

class CNoSuchDocumentException : public TE::Base::CWorkError
{
public:
    CNoSuchDocumentException(const std::wstring &nameOrPath, int line, const char *sourceFile)
    {
        SetLocal8BitInfo("No Such Document: ", nameOrPath, line, sourceFile);
    }
};

class CMenuException : public TE::Base::CWorkError
{
public:
    CMenuException(const std::wstring &text, int line, const char *sourceFile)
    {
        SetLocal8BitInfo("Menu exception: ", text, line, sourceFile);
    }
};

// Thrown where an operation needs the active editing view and there is none.
class CNoSuchActiveViewEditException
{
};

} // namespace SDK
} // namespace TE
