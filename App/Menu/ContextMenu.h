#pragma once
// Context menus: trees of items that components fill and that become a QMenu only when
// they pop up. A temporary context menu registers its commands as temporary commands,
// released whenever its root is cleared.

#include "App/CommandStorage/CommandStorage.h"
#include "Interface/IMenu.h"

#include <QPointer>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class QMenu;
class CContextMenuItem;
using ContextMenuItemPtr = boost::shared_ptr<CContextMenuItem>;

class CContextMenuItem : public TE::SDK::IMenuItem
{
public:
    enum class Kind { Command, SubMenu, Separator };

    // Throws CAccessViolation unless the storage is alive.
    CContextMenuItem(CCommandsStorage *storage,
                     Kind kind = Kind::SubMenu,
                     const std::wstring &text = std::wstring(),
                     const std::wstring &iconName = std::wstring(),
                     int id = 0,
                     int extData = 0);
    ~CContextMenuItem() override;
    Q_DISABLE_COPY(CContextMenuItem)

    void Release() override;
    void InsertAction(QAction *action, int position = -1) override;
    // Registers the command permanently; a second item with the command's text at this
    // level is refused (the command stays registered). Returns null.
    QAction *InsertCommand(TE::SDK::ICommand *&command,
                           int position = -1,
                           int makeDefault = 0,
                           QAction::MenuRole role = QAction::NoRole) override;
    TE::SDK::MenuItemPtr InsertSubMenu(TE::SDK::ICommand *title, int position = -1) override;
    void InsertSeparator(int position = -1) override;
    void RemoveItem(const std::wstring &text) override;
    void RemoveAll() override;
    int GetCount() override;

    // Adds the items below this one to menu: sub-menus, separators, and actions bound
    // to their commands that show the commands' current state.
    void BuildInto(QMenu *menu) const;

    Kind GetKind() const { return m_kind; }
    const std::wstring &GetText() const { return m_sText; }
    const std::wstring &GetIconName() const { return m_sIconName; }
    int GetCommandId() const { return m_nCommandId; }
    int GetExtData() const { return m_nExtData; }
    bool IsDefault() const { return m_bDefault; }

protected:
    // Positions are -1 (append) or an index of an existing sub-item.
    void CheckPosition(int nPos) const;
    void Add(const ContextMenuItemPtr &item, int position);
    bool HasSubItemText(const std::wstring &text) const;
    CCommandsStorage *Storage() const;
    void AddCommandItem(TE::SDK::ICommand *command,
                        const TE::SDK::SCommandReg &reg,
                        int position,
                        int makeDefault);

    std::vector<ContextMenuItemPtr> m_aSubItems;

private:
    QPointer<CCommandsStorage> m_pStorage;
    std::wstring m_sIconName;
    int m_nCommandId = 0;
    int m_nExtData = 0;
    std::wstring m_sText;
    bool m_bDefault = false;
    Kind m_kind = Kind::SubMenu;
};

// The root item of a temporary context menu: its commands are temporary, may repeat a
// text, and are released by RemoveAll.
class CTemporaryContextMenuItem final : public CContextMenuItem
{
public:
    explicit CTemporaryContextMenuItem(CCommandsStorage *storage);

    QAction *InsertCommand(TE::SDK::ICommand *&command,
                           int position = -1,
                           int makeDefault = 0,
                           QAction::MenuRole role = QAction::NoRole) override;
    void RemoveAll() override;
};

class CContextMenu : public TE::SDK::IContextMenu
{
public:
    // Throws CAccessViolation unless the storage is alive.
    explicit CContextMenu(CCommandsStorage *storage);
    ~CContextMenu() override;
    Q_DISABLE_COPY(CContextMenu)

    // An empty path gives the root item; paths are not supported.
    TE::SDK::MenuItemPtr GetMenuItem(const TE::SDK::MenuPath &path) override;
    void Rebuild() override;
    // Builds a fresh menu, runs it modally at the point and destroys it.
    void Popup(const QPoint &globalPos) override;

    // The menu Popup runs, not shown yet; the caller owns it.
    QMenu *BuildMenu() const;

protected:
    CContextMenu(CCommandsStorage *storage, ContextMenuItemPtr root);

private:
    ContextMenuItemPtr m_pRoot;
    QPointer<CCommandsStorage> m_pStorage;
};

class CTemporaryContextMenu final : public CContextMenu
{
public:
    explicit CTemporaryContextMenu(CCommandsStorage *storage);
};

class CContextMenuManager final : public TE::SDK::IContextMenuManager
{
public:
    // Throws CAccessViolation unless the storage is alive.
    explicit CContextMenuManager(CCommandsStorage *storage);
    ~CContextMenuManager() override;
    Q_DISABLE_COPY(CContextMenuManager)

    TE::SDK::IContextMenu *CreateContextMenu(int temporary) override;
    // Destroys a menu this manager made; other pointers are left alone.
    void DestroyContextMenu(TE::SDK::IContextMenu *menu) override;

    int m_nValid = TE::Base::IBase::Alive;

private:
    QPointer<CCommandsStorage> m_pStorage;
    std::vector<std::unique_ptr<CContextMenu>> m_menus;
};
