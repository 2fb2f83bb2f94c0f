#pragma once
// Keyboard shortcuts of every registered command: defaults, the user's own records
// under "CustomHK\<category>.<text>", and pushing them to the actions.

#include "Interface/ICommandsStorage.h"

#include <map>

class CCommandsStorage;

class CHotKeyManager : public TE::SDK::IHotKeyManager
{
public:
    struct SEntry
    {
        TE::SDK::HotKeys aHotKeys;
        int nId = -1;
        bool bAssigned = true;
    };
    using Table = std::map<TE::SDK::ICommand *, SEntry>;

    explicit CHotKeyManager(CCommandsStorage *storage);

    void Register(TE::SDK::ICommand *command, int id) override;
    void ResetToDefault(TE::SDK::ICommand *command) override;
    void ResetAll() override;
    void Unassign(TE::SDK::ICommand *command) override;
    void SetHotKey(TE::SDK::ICommand *command, const TE::SDK::SHotKey &hotKey) override;
    TE::SDK::HotKeys GetHotKeys(TE::SDK::ICommand *command) override;
    TE::SDK::ICommand *FindCommand(const TE::SDK::SHotKey &hotKey) override;
    void Apply() override;

    const Table &GetTable() const { return m_table; }

private:
    // Defaults back in the entry, the user's record gone.
    static void ResetEntry(TE::SDK::ICommand *command, SEntry &entry);

    CCommandsStorage *m_pStorage = nullptr;
    Table m_table;
};
