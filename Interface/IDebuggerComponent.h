#pragma once
// What the program reads of the debugger: the PHP interpreter and the browser address.

#include <string>

namespace TE {
namespace SDK {

class IDebuggerComponent
{
public:
    virtual ~IDebuggerComponent() = default;
    // The default PHP interpreter: "php" found on PATH, or just "php" when none is.
    virtual std::wstring GetPhpPath() = 0;
    // The web address the local web server gives the file at path ("stepper_url" joined
    // with the path below "stepper_www"), or empty when the file is not published there.
    virtual std::wstring GetFileUrl(const std::wstring &path) = 0;
    std::wstring GetServerUrl(const std::wstring &path) { return GetFileUrl(path); }
};

} // namespace SDK
} // namespace TE
