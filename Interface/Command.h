#pragma once
// What the commands storage runs: a command object and the interface through which it
// updates the actions bound to it.

#include "Lib/Exceptions.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {

struct SHotKey
{
    enum Modifier : int { Shift = 1, Alt = 2, Ctrl = 4, Meta = 8 };

    int nKey = 0;       // Qt::Key value
    int nModifiers = 0; // Modifier bits

    bool operator==(const SHotKey &other) const
    {
        return nKey == other.nKey && nModifiers == other.nModifiers;
    }
    bool operator!=(const SHotKey &other) const { return !(*this == other); }
};

using HotKeys = std::vector<SHotKey>;

class ICommandUI
{
public:
    virtual ~ICommandUI() = default;
    virtual void Enable(int enable) = 0;
    virtual void SetCheck(int check) = 0;
    virtual void SetRadio(int check) = 0;
};

// Identity of a command is (GetName, GetText, GetOwnerID); the hotkey settings key it
// by GetCategory + "." + GetText.
class ICommand : public TE::Base::IBase
{
public:
    virtual void Release() = 0;
    virtual HotKeys GetDefaultHotKeys() = 0;
    virtual std::wstring GetText() = 0;
    virtual std::wstring GetIcon() = 0;
    virtual void Execute(int param) = 0;
    virtual void Update(ICommandUI *ui) = 0;
    virtual std::wstring GetName() = 0;
    virtual std::wstring GetCategory() = 0;
    virtual int GetOwnerID() = 0;
    virtual int GetExtData() = 0;
    virtual void SetRemoved(int removed) = 0;
    virtual int IsRemoved() = 0;
    ~ICommand() override = default;
};

} // namespace SDK
} // namespace TE
