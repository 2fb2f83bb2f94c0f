#pragma once
// The registry of every command: ids, the actions bound to commands, hotkeys.

#include "Interface/Command.h"
#include "Lib/Exceptions.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {

// What registering a command hands back. nExtData is the command's GetExtData for a
// new registration and -1 when an earlier registration was handed back.
struct SCommandReg
{
    std::wstring sIcon;
    int nID = -1;
    int nExtData = -1;
};

class ICommandsStorage : public TE::Base::IBase
{
public:
    virtual ICommand *FindCommandByText(const std::wstring &text) = 0;
    virtual ICommand *FindCommand(ICommand *command) = 0;
    virtual std::vector<ICommand *> GetCommands() = 0;
    // May replace the caller's pointer with the command registered before it; the
    // caller's own object has then been released.
    virtual SCommandReg AddCommand(ICommand *&command) = 0;
    virtual void ReleaseTemporaryCommands() = 0;
    virtual SCommandReg AddTemporaryCommand(ICommand *&command) = 0;
    virtual bool IsHotKeyAssigned(const SHotKey &hotKey) = 0;
};

class IHotKeyManager
{
public:
    virtual ~IHotKeyManager() = default;
    virtual void Register(ICommand *command, int id) = 0;
    virtual void ResetToDefault(ICommand *command) = 0;
    virtual void ResetAll() = 0;
    virtual void Unassign(ICommand *command) = 0;
    virtual void SetHotKey(ICommand *command, const SHotKey &hotKey) = 0;
    virtual HotKeys GetHotKeys(ICommand *command) = 0;
    virtual ICommand *FindCommand(const SHotKey &hotKey) = 0;
    virtual void Apply() = 0;
};

} // namespace SDK
} // namespace TE
