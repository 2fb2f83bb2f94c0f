/*
 * Keeps one table entry per command with its hotkeys, id and assigned flag, and mirrors the user's
 * changes into the settings store. Register fills an entry from the command's defaults and lets a
 * stored record override them. The calls that change an entry also write or delete its record and
 * then push the whole table to the command storage through Apply. Register does not push, so new
 * entries reach the storage only with the next Apply.
 */
#include "App/HotKeys/HotKeyManager.h"

#include "App/CommandStorage/CommandStorage.h"
#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"

#include <QString>

using namespace TE::SDK;

namespace {

const wchar_t kCustomKeyPrefix[] = L"CustomHK\\";
const wchar_t kModValue[] = L"Mod";
const wchar_t kKeyValue[] = L"Key";
const wchar_t kAssignedValue[] = L"Assigned";

// Without a running application or settings store hotkeys live in memory only.
ITERegistryManager *Registry()
{
    IApplication *app = GetApplication();
    if (!app || app->m_nValid != TE::Base::IBase::Alive)
        return nullptr;
    return app->GetRegistryManager();
}

std::wstring RecordKey(ICommand *command)
{
    // Category File and text Save give CustomHK\File.Save; a command whose category or text
    // changes no longer finds its old record.
    return kCustomKeyPrefix + command->GetCategory() + L"." + command->GetText();
}

// A text that is no decimal number counts as 0.
int ParseNumber(const std::wstring &text, bool *ok = nullptr)
{
    bool parsed = false;
    const int value = QString::fromStdWString(text).trimmed().toInt(&parsed, 10);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0;
}

void StoreRecord(ICommand *command, const SHotKey &hotKey, bool assigned)
{
    ITERegistryManager *registry = Registry();
    if (!registry)
        return;
    const std::wstring key = RecordKey(command);
    registry->SetValue(key, kModValue, std::to_wstring(hotKey.nModifiers));
    registry->SetValue(key, kKeyValue, std::to_wstring(hotKey.nKey));
    registry->SetValue(key, kAssignedValue, assigned ? L"1" : L"0");
}

// A reset forgets the user's record, so every default comes back at the next start.
void DeleteRecord(ICommand *command)
{
    if (ITERegistryManager *registry = Registry())
        registry->DeleteKey(RecordKey(command));
}

} // namespace

CHotKeyManager::CHotKeyManager(CCommandsStorage *storage)
    : m_pStorage(storage)
{}

void CHotKeyManager::Register(ICommand *command, int id)
{
    // A second registration is ignored, so the first id and any hotkeys changed since then stay.
    if (!command || m_table.count(command))
        return;
    SEntry entry;
    entry.aHotKeys = command->GetDefaultHotKeys();
    entry.nId = id;
    entry.bAssigned = true;
    if (ITERegistryManager *registry = Registry()) {
        const std::wstring key = RecordKey(command);
        const std::wstring mod = registry->GetValue(key, kModValue);
        const std::wstring assigned = registry->GetValue(key, kAssignedValue);
        bool modOk = false;
        bool keyOk = false;
        SHotKey stored;
        stored.nModifiers = ParseNumber(mod, &modOk);
        stored.nKey = ParseNumber(registry->GetValue(key, kKeyValue), &keyOk);
        // Without a modifier value there is no stored combination: the defaults stay, and only an
        // explicit 0 in Assigned switches them off.
        if (mod.empty()) {
            entry.bAssigned = assigned != L"0";
        } else if (modOk && keyOk) {
            // The one stored combination replaces the whole list of defaults, even when the
            // command has several.
            entry.aHotKeys = {stored};
            entry.bAssigned = assigned != L"0";
        }
        // A damaged record (numbers that do not read) is ignored: the defaults hold.
    }
    m_table.emplace(command, std::move(entry));
}

void CHotKeyManager::ResetEntry(ICommand *command, SEntry &entry)
{
    entry.aHotKeys = command->GetDefaultHotKeys();
    // A command without defaults ends up unassigned. Pushing is left to the callers, so ResetAll
    // applies the table once and not once per command.
    entry.bAssigned = !entry.aHotKeys.empty();
    DeleteRecord(command);
}

void CHotKeyManager::ResetToDefault(ICommand *command)
{
    auto it = m_table.find(command);
    if (!command || it == m_table.end())
        return;
    ResetEntry(command, it->second);
    Apply();
}

void CHotKeyManager::ResetAll()
{
    for (auto &item : m_table)
        ResetEntry(item.first, item.second);
    Apply();
}

void CHotKeyManager::Unassign(ICommand *command)
{
    auto it = m_table.find(command);
    if (!command || it == m_table.end())
        return;
    it->second.aHotKeys.clear();
    it->second.bAssigned = false;
    // The record is written with Assigned 0 instead of being deleted; without it the defaults
    // would return at the next start.
    StoreRecord(command, SHotKey(), false);
    Apply();
}

void CHotKeyManager::SetHotKey(ICommand *command, const SHotKey &hotKey)
{
    auto it = m_table.find(command);
    if (!command || it == m_table.end())
        return;
    it->second.aHotKeys = {hotKey};
    it->second.bAssigned = true;
    StoreRecord(command, hotKey, true);
    Apply();
}

HotKeys CHotKeyManager::GetHotKeys(ICommand *command)
{
    if (!command)
        return {};
    auto it = m_table.find(command);
    // An unassigned entry can still hold its defaults, so the flag decides here and not the list.
    if (it == m_table.end() || !it->second.bAssigned)
        return {};
    return it->second.aHotKeys;
}

ICommand *CHotKeyManager::FindCommand(const SHotKey &hotKey)
{
    // When two commands share a combination, the first in table order wins, and the table is
    // ordered by command pointer, not by registration.
    for (const auto &item : m_table) {
        const SEntry &entry = item.second;
        if (!entry.bAssigned)
            continue;
        for (const SHotKey &own : entry.aHotKeys) {
            if (own == hotKey)
                return item.first;
        }
    }
    return nullptr;
}

void CHotKeyManager::Apply()
{
    if (m_pStorage)
        m_pStorage->ApplyHotKeys(m_table);
}
