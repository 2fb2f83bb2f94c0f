/*
 * Keeps context menus as trees of plain items and turns a tree into a QMenu each time it pops up.
 * The manager owns the menus it creates; a caller asks one for its root item and inserts commands,
 * separators and sub-menus there. A command is registered in the commands storage at once, and its
 * item keeps the id. Popup walks the tree from the root, makes actions from those ids, runs the
 * menu and destroys it, so a change to the tree shows at the next popup.
 */
#include "App/Menu/ContextMenu.h"

#include "App/Menu/MenuItem.h"
#include "App/Menu/TEAction.h"
#include "Interface/IApplication.h"
#include "Interface/IResourceManager.h"
#include "Interface/SDKExceptions.h"

#include <QMenu>

#include <algorithm>

#include <boost/make_shared.hpp>

using TE::Base::CNotImplementedYetError;
using TE::SDK::ICommand;
using TE::SDK::MenuItemPtr;
using TE::SDK::SCommandReg;

namespace {
const char kSource[] = "App/Menu/ContextMenu";

// Gives a null icon when there is no application, no resource manager or no icon name, so callers
// can set the result unchecked.
QIcon ResourceIcon(const std::wstring &iconName)
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    if (!app || !app->GetResourceManager() || iconName.empty())
        return QIcon();
    return app->GetResourceManager()->GetIcon(iconName);
}
} // namespace

CContextMenuItem::CContextMenuItem(CCommandsStorage *storage,
                                   Kind kind,
                                   const std::wstring &text,
                                   const std::wstring &iconName,
                                   int id,
                                   int extData)
    : m_pStorage(storage)
    , m_sIconName(iconName)
    , m_nCommandId(id)
    , m_nExtData(extData)
    , m_sText(text)
    , m_kind(kind)
{
    TE::Base::CheckValid(storage, __LINE__, kSource);
}

CContextMenuItem::~CContextMenuItem() = default;

// The pointer is a QPointer and turns null when the storage is destroyed, so a late use throws
// here instead of reaching a dead object.
CCommandsStorage *CContextMenuItem::Storage() const
{
    TE::Base::CheckValid(m_pStorage.data(), __LINE__, kSource);
    return m_pStorage;
}

// With three sub-items, -1, 0, 1 and 2 pass and 3 throws; with none, only -1 passes. Appending is
// therefore asked for with -1, not with the count.
void CContextMenuItem::CheckPosition(int nPos) const
{
    if (!((nPos == -1) || ((0 <= nPos) && (nPos < (int)m_aSubItems.size()))))
        throw TE::Base::CWorkError(
            "(nPos == -1) || ((0 <= nPos) && (nPos < (int) m_aSubItems.size()))",
            __LINE__,
            kSource);
}

// Does not check the position itself: callers run CheckPosition first, as an index past the end
// would make the insert undefined. Position 1 in A, B gives A, new, B.
void CContextMenuItem::Add(const ContextMenuItemPtr &item, int position)
{
    if (position == -1)
        m_aSubItems.push_back(item);
    else
        m_aSubItems.insert(m_aSubItems.begin() + position, item);
}

// Compares the unlocalized texts of this level only; sub-menus are not searched. Separators have
// an empty text.
bool CContextMenuItem::HasSubItemText(const std::wstring &text) const
{
    return std::any_of(m_aSubItems.begin(), m_aSubItems.end(), [&text](const auto &item) {
        return item->m_sText == text;
    });
}

void CContextMenuItem::AddCommandItem(ICommand *command,
                                      const SCommandReg &reg,
                                      int position,
                                      int makeDefault)
{
    auto item = boost::make_shared<CContextMenuItem>(
        Storage(), Kind::Command, command->GetText(), reg.sIcon, reg.nID, reg.nExtData);
    // Only the value 1 marks the default; other non-zero values do not.
    item->m_bDefault = makeDefault == 1;
    Add(item, position);
}

// Nothing to do: items are held by shared pointers and end with the last of them.
void CContextMenuItem::Release() {}

void CContextMenuItem::InsertAction(QAction *, int)
{
    throw CNotImplementedYetError(__LINE__, kSource);
}

// The result is null because no QAction exists yet; BuildInto creates one for each popup. The
// position is checked before the command is registered, so a bad position leaves the storage
// untouched.
QAction *CContextMenuItem::InsertCommand(ICommand *&command,
                                         int position,
                                         int makeDefault,
                                         QAction::MenuRole)
{
    CheckPosition(position);
    const SCommandReg reg = Storage()->AddCommand(command);
    if (HasSubItemText(command->GetText()))
        throw TE::SDK::CMenuException(L"Cant't Insert Menu Item!!!", __LINE__, kSource);
    AddCommandItem(command, reg, position, makeDefault);
    return nullptr;
}

// The returned item is the one stored in the tree, so whatever the caller inserts into it later
// appears in the menu. It is a plain CContextMenuItem even below a temporary root, so commands
// inserted into it go through AddCommand.
MenuItemPtr CContextMenuItem::InsertSubMenu(ICommand *title, int position)
{
    TE::Base::CheckValid(title, __LINE__, kSource);
    CheckPosition(position);
    const std::wstring text = title->GetText();
    if (HasSubItemText(text))
        throw TE::SDK::CMenuException(L"Cant't Insert Menu Item!!!", __LINE__, kSource);
    // Text and icon are copied into the item before the title is released below. A sub-menu has no
    // command, hence id 0.
    auto item = boost::make_shared<CContextMenuItem>(
        Storage(), Kind::SubMenu, text, title->GetIcon(), 0, -1);
    Add(item, position);
    CMenuItem::ReleaseTitle(title);
    return item;
}

void CContextMenuItem::InsertSeparator(int position)
{
    CheckPosition(position);
    Add(boost::make_shared<CContextMenuItem>(Storage(), Kind::Separator), position);
}

void CContextMenuItem::RemoveItem(const std::wstring &) {}

void CContextMenuItem::RemoveAll()
{
    m_aSubItems.clear();
}

int CContextMenuItem::GetCount()
{
    return int(m_aSubItems.size());
}

// Recurses once per sub-menu level. The sub-menus and actions get the given menu as Qt parent and
// are deleted with it.
void CContextMenuItem::BuildInto(QMenu *menu) const
{
    CCommandsStorage *storage = Storage();
    for (const ContextMenuItemPtr &item : m_aSubItems) {
        // An item with sub-items becomes a sub-menu whatever its kind; the kind decides only when
        // it has none.
        if (!item->m_aSubItems.empty() || item->m_kind == Kind::SubMenu) {
            auto *subMenu = new QMenu(CMenuItem::Localized(item->m_sText), menu);
            subMenu->setIcon(ResourceIcon(item->m_sIconName));
            menu->addMenu(subMenu);
            item->BuildInto(subMenu);
            // Nobody filled it: shown, but it has nothing to open.
            if (item->m_aSubItems.empty())
                subMenu->menuAction()->setEnabled(false);
        } else if (item->m_kind == Kind::Separator) {
            menu->addSeparator();
        } else {
            auto *action
                = new CTEAction(CMenuItem::Localized(item->m_sText), item->m_sIconName, menu);
            // ConnectAction receives nothing but the action, so the id has to be set before it.
            action->SetCommandId(item->m_nCommandId);
            storage->ConnectAction(action);
            menu->addAction(action);
            if (item->m_bDefault)
                menu->setDefaultAction(action);
            // The state is asked at every popup, so it is never stale.
            if (ICommand *command = storage->GetCommand(item->m_nCommandId))
                command->Update(action);
        }
    }
}

// ---------------------------------------------------------------------------------------

CTemporaryContextMenuItem::CTemporaryContextMenuItem(CCommandsStorage *storage)
    : CContextMenuItem(storage)
{}

// Skips the text check of the base class, so two commands with the same text can stand side by
// side.
QAction *CTemporaryContextMenuItem::InsertCommand(ICommand *&command,
                                                  int position,
                                                  int makeDefault,
                                                  QAction::MenuRole)
{
    CheckPosition(position);
    const SCommandReg reg = Storage()->AddTemporaryCommand(command);
    AddCommandItem(command, reg, position, makeDefault);
    return nullptr;
}

// Releases the temporary commands along with the items, since the items hold ids that mean nothing
// once the commands are gone.
void CTemporaryContextMenuItem::RemoveAll()
{
    Storage()->ReleaseTemporaryCommands();
    m_aSubItems.clear();
}

// ---------------------------------------------------------------------------------------

CContextMenu::CContextMenu(CCommandsStorage *storage)
    : CContextMenu(storage, boost::make_shared<CContextMenuItem>(storage))
{}

CContextMenu::CContextMenu(CCommandsStorage *storage, ContextMenuItemPtr root)
    : m_pRoot(std::move(root))
    , m_pStorage(storage)
{
    TE::Base::CheckValid(storage, __LINE__, kSource);
}

CContextMenu::~CContextMenu() = default;

// The root is shared with the caller, not copied: inserting into it changes what the next popup
// shows.
MenuItemPtr CContextMenu::GetMenuItem(const TE::SDK::MenuPath &path)
{
    if (!path.empty())
        throw CNotImplementedYetError(__LINE__, kSource);
    return m_pRoot;
}

// Needs no work, because BuildMenu starts from the tree each time.
void CContextMenu::Rebuild() {}

QMenu *CContextMenu::BuildMenu() const
{
    // Held by a unique_ptr while it is filled, so that a throw from BuildInto does not leak the
    // half-built menu.
    auto menu = std::make_unique<QMenu>();
    m_pRoot->BuildInto(menu.get());
    return menu.release();
}

void CContextMenu::Popup(const QPoint &globalPos)
{
    std::unique_ptr<QMenu> menu(BuildMenu());
    // Blocks until the menu closes; only then does the unique_ptr delete it with its sub-menus and
    // actions.
    menu->exec(globalPos);
}

CTemporaryContextMenu::CTemporaryContextMenu(CCommandsStorage *storage)
    : CContextMenu(storage, boost::make_shared<CTemporaryContextMenuItem>(storage))
{}

// ---------------------------------------------------------------------------------------

CContextMenuManager::CContextMenuManager(CCommandsStorage *storage)
    : m_pStorage(storage)
{
    TE::Base::CheckValid(storage, __LINE__, kSource);
}

CContextMenuManager::~CContextMenuManager()
{
    // The menus go first, while the manager still counts as alive.
    m_menus.clear();
    m_nValid = TE::Base::IBase::Dead;
}

// The manager keeps ownership: the pointer is good until DestroyContextMenu or the end of the
// manager. Further menus do not invalidate it, as the vector moves the owning pointers and not the
// menus.
TE::SDK::IContextMenu *CContextMenuManager::CreateContextMenu(int temporary)
{
    std::unique_ptr<CContextMenu> menu;
    if (temporary)
        menu = std::make_unique<CTemporaryContextMenu>(m_pStorage.data());
    else
        menu = std::make_unique<CContextMenu>(m_pStorage.data());
    m_menus.push_back(std::move(menu));
    return m_menus.back().get();
}

void CContextMenuManager::DestroyContextMenu(TE::SDK::IContextMenu *menu)
{
    if (!menu)
        return;
    // Compares addresses as interface pointers and never dereferences the argument, so a pointer
    // to a menu already destroyed here is simply not found.
    auto it = std::find_if(m_menus.begin(), m_menus.end(), [menu](const auto &own) {
        return static_cast<TE::SDK::IContextMenu *>(own.get()) == menu;
    });
    if (it != m_menus.end())
        m_menus.erase(it);
}
