#pragma once
// Menus: the main menu bar, its menus and sub-menus, and context menus. Components fill
// them through IMenuItem nodes; paths name a top-level menu by its English title with
// its "&" ("Plug&ins") and deeper menus by their English texts.

#include "Interface/Command.h"
#include "Lib/Exceptions.h"

#include <QAction>
#include <QPoint>

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IMenuItem;
using MenuItemPtr = boost::shared_ptr<IMenuItem>;
using MenuPath = std::vector<std::wstring>;

class IMenuItem : public TE::Base::IBase
{
public:
    virtual void Release() = 0;
    virtual void InsertAction(QAction *action, int position) = 0;
    virtual QAction *InsertCommand(ICommand *&command,
                                   int position = -1,
                                   int makeDefault = 0,
                                   QAction::MenuRole role = QAction::NoRole) = 0;
    // The title command gives only its text and icon; it is released.
    virtual MenuItemPtr InsertSubMenu(ICommand *title, int position = -1) = 0;
    virtual void InsertSeparator(int position = -1) = 0;
    virtual void RemoveItem(const std::wstring &text) = 0;
    virtual void RemoveAll() = 0;
    virtual int GetCount() = 0;
};

class IMenu
{
public:
    virtual ~IMenu() = default;
    // An empty path gives the root (for the main menu, the bar itself).
    virtual MenuItemPtr GetMenuItem(const MenuPath &path) = 0;
    virtual void Rebuild() = 0;
};

class IContextMenu : public IMenu
{
public:
    int m_nValid = TE::Base::IBase::Alive;

    // Builds the menu from its items, runs it at the global point and destroys it.
    virtual void Popup(const QPoint &globalPos) = 0;

protected:
    ~IContextMenu() override { m_nValid = TE::Base::IBase::Dead; }
};

class IContextMenuManager
{
public:
    virtual ~IContextMenuManager() = default;
    virtual IContextMenu *CreateContextMenu(int temporary) = 0;
    virtual void DestroyContextMenu(IContextMenu *menu) = 0;
};

} // namespace SDK
} // namespace TE
