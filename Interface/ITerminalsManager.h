#pragma once
// The terminals of the program: docking bars that each run the shell of the preference
// "shell_path" in the project folder.

#include <string>

namespace TE {
namespace SDK {

class ITerminal
{
public:
    // Writes the command to the shell, in the local 8-bit encoding, ending it with a
    // carriage return when it has none.
    virtual void SendCommand(const std::wstring &command) = 0;

protected:
    virtual ~ITerminal() = default;
};

class ITerminalsManager
{
public:
    virtual ~ITerminalsManager() = default;

    // The one Python terminal, created on the first call; null when it cannot start.
    virtual ITerminal *CreatePythonTerminal() = 0;
    // The one PHP terminal, created on the first call; null when it cannot start.
    virtual ITerminal *CreatePHPTerminal() = 0;
    // A new plain terminal: "Terminal", then "Terminal 1", "Terminal 2", ...
    virtual ITerminal *CreateTerminal() = 0;
};

} // namespace SDK
} // namespace TE
