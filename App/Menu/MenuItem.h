#pragma once
// Nodes handed out for menus and sub-menus of the main menu bar and for toolbar
// drop-downs. A node is a light wrapper: dropping it leaves the menu in place.

#include "App/CommandStorage/CommandStorage.h"
#include "Interface/IMenu.h"

#include <QMenu>
#include <QPointer>
#include <QSize>

class CMenuItem : public TE::SDK::IMenuItem
{
public:
    CMenuItem(QMenu *menu, CCommandsStorage *storage);
    ~CMenuItem() override;
    Q_DISABLE_COPY(CMenuItem)

    // Nodes are owned by the shared pointers they are handed out in, so releasing one
    // leaves it to them.
    void Release() override;
    void InsertAction(QAction *action, int position = -1) override;
    QAction *InsertCommand(TE::SDK::ICommand *&command,
                           int position = -1,
                           int makeDefault = 0,
                           QAction::MenuRole role = QAction::NoRole) override;
    TE::SDK::MenuItemPtr InsertSubMenu(TE::SDK::ICommand *title, int position = -1) override;
    void InsertSeparator(int position = -1) override;
    void RemoveItem(const std::wstring &text) override;
    void RemoveAll() override;
    int GetCount() override;

    // Null once the menu is gone.
    QMenu *GetMenu() const { return m_pMenu; }

    // -1 (or any negative) appends; a position below the action count inserts before
    // the action at that index; a larger one appends.
    static void InsertAt(QWidget *widget, QAction *action, int position);
    // Registers the command and gives its action for parent: the action of an equal
    // command registered before (created false), or a new one with the localised text,
    // the registration's icon, the command's hotkeys and its id, connected to storage.
    static QAction *ActionForCommand(CCommandsStorage *storage,
                                     TE::SDK::ICommand *&command,
                                     QWidget *parent,
                                     bool &created);
    // Three quarters of the application's screen size, or no limit without one.
    static QSize MaxPopupSize();
    // The command's text through the string table.
    static QString Localized(const std::wstring &english);
    // A title command gives only its text and icon; it is released once used.
    static void ReleaseTitle(TE::SDK::ICommand *title);

protected:
    QMenu *Menu() const;
    CCommandsStorage *Storage() const;
    static QMenu *Checked(const QPointer<QMenu> &menu);

    static QAction *AddCommandTo(QMenu *menu,
                                 CCommandsStorage *storage,
                                 TE::SDK::ICommand *&command,
                                 int position,
                                 int makeDefault,
                                 QAction::MenuRole role);
    // Creates the sub-menu only; the caller releases the title command.
    static QMenu *
    AddSubMenuTo(QMenu *menu, CCommandsStorage *storage, TE::SDK::ICommand *title, int position);
    static void AddSeparatorTo(QMenu *menu, int position);
    static void RemoveFrom(QMenu *menu, const std::wstring &text);

private:
    QPointer<QMenu> m_pMenu;
    QPointer<CCommandsStorage> m_pStorage;
};

// One menu that exists twice, in the lite and the full set of the menu bar: changes go
// to both copies, except InsertAction (full copy only).
class CMFMenuItem final : public CMenuItem
{
public:
    CMFMenuItem(QMenu *liteMenu, CCommandsStorage *storage, QMenu *fullMenu);
    Q_DISABLE_COPY(CMFMenuItem)

    void InsertAction(QAction *action, int position = -1) override;
    // The make-default flag applies to the lite copy only.
    QAction *InsertCommand(TE::SDK::ICommand *&command,
                           int position = -1,
                           int makeDefault = 0,
                           QAction::MenuRole role = QAction::NoRole) override;
    TE::SDK::MenuItemPtr InsertSubMenu(TE::SDK::ICommand *title, int position = -1) override;
    void InsertSeparator(int position = -1) override;
    void RemoveItem(const std::wstring &text) override;
    void RemoveAll() override;
    // The count of the lite copy.
    int GetCount() override;

    QMenu *GetLiteMenu() const { return GetMenu(); }
    QMenu *GetFullMenu() const { return m_pFullMenu; }

private:
    QMenu *FullMenu() const;

    QPointer<QMenu> m_pFullMenu;
};
