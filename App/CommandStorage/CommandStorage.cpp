/*
 * Keeps permanent and temporary commands in two lists and turns a position in either into the
 * integer id that actions carry. A command is added first, its id is put on a CTEAction, and then
 * the action is connected. A trigger leads from the action's id back to the command, which is
 * asked for its state and then run; refreshes go from the command to the actions with its id.
 * Because ids are positions, removing a permanent command only flags it. Actions and menus are
 * held as bare pointers, which their destroyed signals take out again.
 */
#include "App/CommandStorage/CommandStorage.h"

#include "App/Menu/TEAction.h"
#include "Interface/IApplication.h"
#include "Interface/IResourceManager.h"

#include <QAction>
#include <QKeyEvent>

#include <algorithm>
#include <unordered_set>

using namespace TE::SDK;

namespace {

const char kSourceFile[] = "App/CommandStorage";

// Name, text and owner must all match, so two separately created objects can count as one command,
// while the same name under two owners stays two. Neither pointer may be null.
bool SameCommand(ICommand *a, ICommand *b)
{
    return a->GetName() == b->GetName() && a->GetText() == b->GetText()
           && a->GetOwnerID() == b->GetOwnerID();
}

// Index into a vector whose first id is firstId, or -1 when id lies outside it.
long long IndexInRange(int id, unsigned firstId, size_t count)
{
    // Both sides are widened before subtracting, so the result can go negative instead of
    // wrapping: id 5 against first id 0x100000 gives -1048571 and is rejected.
    const long long index = static_cast<long long>(id) - static_cast<long long>(firstId);
    if (index < 0 || index >= static_cast<long long>(count))
        return -1;
    return index;
}

// Records what a command's Update says about being enabled, without touching an action.
class CEnableProbe : public ICommandUI
{
public:
    // Any non-zero value becomes 1, which keeps -1 free to mean that Enable was not called. If
    // Update calls it several times, the last call counts.
    void Enable(int enable) override { m_nEnabled = enable ? 1 : 0; }
    void SetCheck(int) override {}
    void SetRadio(int) override {}
    // -1 while Update has said nothing about it.
    int m_nEnabled = -1;
};

// The key sequences a key press stands for: Shift+Tab arrives as Backtab.
QList<QKeySequence> KeySequencesOf(const QKeyEvent *event)
{
    const int key = event->key();
    if (key == 0 || key == Qt::Key_unknown)
        return {};
    // The keypad flag is dropped so that a key on the numeric pad matches a shortcut stored
    // without it.
    const int modifiers = int(event->modifiers() & ~Qt::KeypadModifier);
    QList<QKeySequence> sequences{QKeySequence(key | modifiers)};
    // Both spellings are offered, so a shortcut stored either way matches: Ctrl+Shift+Tab yields
    // Backtab with Ctrl and Shift, and also Tab with Ctrl and Shift.
    if (key == Qt::Key_Backtab)
        sequences.append(QKeySequence(Qt::Key_Tab | modifiers | Qt::SHIFT));
    return sequences;
}

// Null entries and objects not marked Alive are passed over, so callers can hand in list entries
// unchecked.
void ReleaseAlive(ICommand *command)
{
    if (command && command->m_nValid == TE::Base::IBase::Alive)
        command->Release();
}

} // namespace

CTEPopupMenu::CTEPopupMenu(const QString &title, QWidget *parent, const std::wstring &iconName)
    : QMenu(title, parent)
    , m_sIconName(iconName)
{
    // The icon is loaded at once, and its key is kept so that ReloadIcon can look it up again when
    // the icons change.
    ReloadIcon();
}

void CTEPopupMenu::ReloadIcon()
{
    setIcon(CTEAction::LoadScaledIcon(m_sIconName));
}

// The hotkey manager receives this storage while it is still being built: the lists declared
// before it exist by then, but m_uFirstCommandID and m_iconReload are initialised after it.
CCommandsStorage::CCommandsStorage()
    : m_hotKeyManager(this)
{}

CCommandsStorage::~CCommandsStorage()
{
    // Cut before any release, so that an icon change raised meanwhile cannot call ReloadIcons on a
    // half-destroyed storage.
    m_iconReload.disconnect();
    // A command may sit in the lists more than once (a removed one registered again);
    // it is released only once.
    std::unordered_set<ICommand *> released;
    for (ICommand *command : m_aCommands) {
        if (released.insert(command).second)
            ReleaseAlive(command);
    }
    // The set carries over from the first loop, so a command that sits in both lists is also
    // released once.
    for (ICommand *command : m_aTemporary) {
        if (released.insert(command).second)
            ReleaseAlive(command);
    }
    m_aCommands.clear();
    m_aTemporary.clear();
}

// Removed commands are found too, unlike in FindCommand; with equal texts the one registered first
// wins.
ICommand *CCommandsStorage::FindCommandByText(const std::wstring &text)
{
    for (ICommand *command : m_aCommands) {
        if (command && command->GetText() == text)
            return command;
    }
    return nullptr;
}

// The result may be a different object from the argument: it is the registered command that
// SameCommand accepts.
ICommand *CCommandsStorage::FindCommand(ICommand *command)
{
    if (!command)
        return nullptr;
    for (ICommand *registered : m_aCommands) {
        if (registered && !registered->IsRemoved() && SameCommand(registered, command))
            return registered;
    }
    return nullptr;
}

// The caller gets a copy of the list, removed commands included, but the pointers still refer to
// the registered objects.
std::vector<ICommand *> CCommandsStorage::GetCommands()
{
    return m_aCommands;
}

// The pointer is passed by reference because it may change: if an equal command is already
// registered, the caller's object is released and the pointer is set to the registered one.
// Callers must go on with the pointer as it is after the call.
SCommandReg CCommandsStorage::AddCommand(ICommand *&command)
{
    TE::Base::CheckValid(command, __LINE__, kSourceFile);

    for (size_t i = 0; i < m_aCommands.size(); ++i) {
        ICommand *registered = m_aCommands[i];
        // A removed entry does not count as a match, so adding its equal again creates a new entry
        // with a new id, and the old id stays taken.
        if (!registered || registered->IsRemoved())
            continue;
        // When the very same object is added again it must not be released, since the list still
        // holds it.
        if (registered != command) {
            if (!SameCommand(registered, command))
                continue;
            ReleaseAlive(command);
            command = registered;
        }
        SCommandReg reg;
        reg.sIcon = registered->GetIcon();
        reg.nID = static_cast<int>(m_uFirstCommandID + i);
        // A command that was already registered reports -1 here, while a new one reports its own
        // GetExtData.
        reg.nExtData = -1;
        return reg;
    }

    m_aCommands.push_back(command);
    // The new command is the last entry: with first id 0 and three commands already present, the
    // size is now 4 and the id is 3.
    const int id = static_cast<int>(m_uFirstCommandID + m_aCommands.size() - 1);
    m_hotKeyManager.Register(command, id);
    SCommandReg reg;
    reg.sIcon = command->GetIcon();
    reg.nID = id;
    reg.nExtData = command->GetExtData();
    return reg;
}

// Temporary ids start over after this: the next temporary command gets 0x100000 again, so an id
// kept from before would then name a different command.
void CCommandsStorage::ReleaseTemporaryCommands()
{
    // Taken out first: a command's Release must not see a half-emptied list.
    std::vector<ICommand *> temporary;
    temporary.swap(m_aTemporary);
    for (ICommand *command : temporary)
        ReleaseAlive(command);
}

// Unlike AddCommand, this neither looks for an equal command nor registers a hotkey; the second
// one added gets 0x100001.
SCommandReg CCommandsStorage::AddTemporaryCommand(ICommand *&command)
{
    TE::Base::CheckValid(command, __LINE__, kSourceFile);
    m_aTemporary.push_back(command);
    SCommandReg reg;
    reg.sIcon = command->GetIcon();
    reg.nID = static_cast<int>(kFirstTemporaryId + m_aTemporary.size() - 1);
    reg.nExtData = command->GetExtData();
    return reg;
}

bool CCommandsStorage::IsHotKeyAssigned(const SHotKey &hotKey)
{
    return m_hotKeyManager.FindCommand(hotKey) != nullptr;
}

// Each call adds its own connections and list entry, so connecting one action twice would run its
// command twice per trigger.
void CCommandsStorage::ConnectAction(QAction *action)
{
    if (!action)
        return;
    connect(action, &QAction::triggered, this, &CCommandsStorage::OnCommand);
    connect(action, &QObject::destroyed, this, &CCommandsStorage::OnActionDestroy);
    m_aActions.push_back(action);
}

// Several actions can share an id, such as a menu item and a toolbar button; the one connected
// first is returned.
QAction *CCommandsStorage::FindActionById(int id) const
{
    for (QAction *action : m_aActions) {
        auto *teAction = qobject_cast<CTEAction *>(action);
        if (teAction && teAction->GetCommandId() == id)
            return action;
    }
    return nullptr;
}

// Removed commands are returned as well, so a caller about to run one has to check IsRemoved
// itself, as OnCommand does.
ICommand *CCommandsStorage::GetCommand(int id) const
{
    const long long index = IndexInRange(id, m_uFirstCommandID, m_aCommands.size());
    return index < 0 ? nullptr : m_aCommands[static_cast<size_t>(index)];
}

ICommand *CCommandsStorage::GetTemporaryCommand(int id) const
{
    const long long index = IndexInRange(id, kFirstTemporaryId, m_aTemporary.size());
    return index < 0 ? nullptr : m_aTemporary[static_cast<size_t>(index)];
}

// The menu belongs to its Qt parent. The storage keeps a bare pointer for icon reloads and drops
// it when the menu is destroyed.
CTEPopupMenu *CCommandsStorage::CreateIconedPopupMenu(const QString &title,
                                                      QWidget *parent,
                                                      const std::wstring &iconName)
{
    auto *menu = new CTEPopupMenu(title, parent, iconName);
    m_aPopupMenus.push_back(menu);
    connect(menu, &QObject::destroyed, this, &CCommandsStorage::OnIconedPopupMenuDestroy);
    return menu;
}

void CCommandsStorage::UpdateCommandUI()
{
    // By index: an Update may destroy an action and so shorten the list.
    for (size_t i = 0; i < m_aActions.size(); ++i) {
        auto *action = qobject_cast<CTEAction *>(m_aActions[i]);
        if (!action)
            continue;
        // GetCommand looks in the permanent list, so actions carrying a temporary id are left as
        // they are.
        if (ICommand *command = GetCommand(action->GetCommandId()))
            command->Update(action);
    }
}

void CCommandsStorage::UpdateCommand(int id)
{
    ICommand *command = GetCommand(id);
    if (!command)
        return;
    // By index: an Update may destroy an action and so shorten the list.
    for (size_t i = 0; i < m_aActions.size(); ++i) {
        auto *action = qobject_cast<CTEAction *>(m_aActions[i]);
        if (action && action->GetCommandId() == id)
            command->Update(action);
    }
}

void CCommandsStorage::UpdateCommandsOf(const QList<QAction *> &actions)
{
    // Ids are collected before any update because an Update may destroy one of the given actions;
    // after this loop the action pointers are no longer touched. Each id is kept once, since
    // UpdateCommand already reaches all its actions.
    std::vector<int> ids;
    for (QAction *action : actions) {
        auto *teAction = qobject_cast<CTEAction *>(action);
        if (teAction && std::find(ids.begin(), ids.end(), teAction->GetCommandId()) == ids.end())
            ids.push_back(teAction->GetCommandId());
    }
    for (int id : ids)
        UpdateCommand(id);
}

void CCommandsStorage::UpdateCommandsForKey(const QKeyEvent *event)
{
    const QList<QKeySequence> sequences = KeySequencesOf(event);
    if (sequences.isEmpty())
        return;
    // Matches are gathered first and updated afterwards: an Update that destroys an action
    // shortens m_aActions, which would break this loop's iterators.
    QList<QAction *> bound;
    for (QAction *action : m_aActions) {
        const QList<QKeySequence> shortcuts = action->shortcuts();
        for (const QKeySequence &sequence : sequences) {
            if (shortcuts.contains(sequence)) {
                bound.append(action);
                // One match is enough; without the break an action bound to both Backtab and
                // Shift+Tab would be added twice.
                break;
            }
        }
    }
    if (!bound.isEmpty())
        UpdateCommandsOf(bound);
}

void CCommandsStorage::ApplyHotKeys(const CHotKeyManager::Table &table)
{
    for (QAction *action : m_aActions) {
        auto *teAction = qobject_cast<CTEAction *>(action);
        if (!teAction)
            continue;
        ICommand *command = GetCommand(teAction->GetCommandId());
        if (!command)
            continue;
        // A command missing from the table keeps its present shortcuts, whereas one listed with
        // bAssigned false has them cleared by the empty list below.
        const auto it = table.find(command);
        if (it == table.end())
            continue;
        action->setShortcuts(it->second.bAssigned ? ToKeySequences(it->second.aHotKeys)
                                                  : QList<QKeySequence>());
    }
}

void CCommandsStorage::ConnectIconReload(IApplication *app)
{
    if (!app || app->m_nValid != TE::Base::IBase::Alive)
        return;
    IResourceManager *resources = app->GetResourceManager();
    if (!resources)
        return;
    // Assigning to the scoped connection drops the former one, so a repeated call does not reload
    // the icons twice per change. The lambda uses this storage, which is why the destructor
    // disconnects it.
    m_iconReload = resources->sigIconsChanged.connect([this] { ReloadIcons(); });
}

void CCommandsStorage::ReloadIcons()
{
    for (QAction *action : m_aActions) {
        if (auto *teAction = qobject_cast<CTEAction *>(action))
            teAction->ReloadIcon();
    }
    for (CTEPopupMenu *menu : m_aPopupMenus)
        menu->ReloadIcon();
}

// Matching is by object address, not by SameCommand. Entries stay in the list so that later ids do
// not shift: flagging the second of four commands leaves the fourth at index 3.
void CCommandsStorage::MarkRemoved(const std::vector<ICommand *> &commands)
{
    for (ICommand *command : m_aCommands) {
        if (command && std::find(commands.begin(), commands.end(), command) != commands.end())
            command->SetRemoved(1);
    }
}

QList<QKeySequence> CCommandsStorage::ToKeySequences(const HotKeys &hotKeys)
{
    QList<QKeySequence> sequences;
    for (const SHotKey &hotKey : hotKeys) {
        // A stored record without a key ("Key" 0) is no shortcut.
        if (hotKey.nKey == 0)
            continue;
        // Qt's modifier flags lie above the key codes, so they can be combined by OR: Key_A with
        // the Ctrl and Shift bits becomes Ctrl+Shift+A.
        int code = hotKey.nKey;
        if (hotKey.nModifiers & SHotKey::Shift)
            code |= Qt::SHIFT;
        if (hotKey.nModifiers & SHotKey::Ctrl)
            code |= Qt::CTRL;
        if (hotKey.nModifiers & SHotKey::Alt)
            code |= Qt::ALT;
        if (hotKey.nModifiers & SHotKey::Meta)
            code |= Qt::META;
        sequences.append(QKeySequence(code));
    }
    return sequences;
}

void CCommandsStorage::OnCommand()
{
    // sender() is set only while a signal is being delivered, so a direct call to this slot does
    // nothing.
    auto *action = qobject_cast<CTEAction *>(sender());
    if (!action)
        return;
    const int id = action->GetCommandId();
    ICommand *command = GetCommand(id);
    if (!command)
        command = GetTemporaryCommand(id);
    if (!command)
        return;
    TE::Base::CheckValid(command, __LINE__, kSourceFile);
    if (command->IsRemoved())
        return;
    // The action's state may be older than the last key or click: the command judges
    // now whether it can run. One that cannot greys its actions and does nothing.
    CEnableProbe probe;
    command->Update(&probe);
    // Only an explicit 0 stops the command. A probe still at -1, where Update said nothing about
    // being enabled, lets it run.
    if (probe.m_nEnabled == 0) {
        // UpdateCommand finds permanent commands only, so for a temporary one this call is what
        // greys the triggered action.
        action->Enable(0);
        UpdateCommand(id);
        return;
    }
    command->Execute(0);
    // Sent only after a command has run; removed and disabled commands return before this point.
    emit sigAfterOnCommand();
}

void CCommandsStorage::OnActionDestroy(QObject *object)
{
    // Only addresses are compared, as QObject pointers: destroyed is sent from the QObject
    // destructor, when the QAction part is already gone and the object can no longer be used as
    // one.
    const auto it = std::find_if(m_aActions.begin(), m_aActions.end(), [object](QAction *action) {
        return static_cast<QObject *>(action) == object;
    });
    if (it != m_aActions.end())
        m_aActions.erase(it);
}

// Without this a destroyed menu would stay in the list, and the next ReloadIcons would call into
// freed memory.
void CCommandsStorage::OnIconedPopupMenuDestroy(QObject *object)
{
    const auto it
        = std::find_if(m_aPopupMenus.begin(), m_aPopupMenus.end(), [object](CTEPopupMenu *menu) {
              return static_cast<QObject *>(menu) == object;
          });
    if (it != m_aPopupMenus.end())
        m_aPopupMenus.erase(it);
}

CRegistryCommandsStorage::CRegistryCommandsStorage(IApplication *app)
    : m_pApp(app)
{
    // A null application is passed on as 0, so the check can judge it without reading through the
    // pointer.
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, kSourceFile);
}
