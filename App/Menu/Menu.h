#pragma once
// The main menu bar: two sets of top-level menus (the lite set, shown while no document
// window is open, and the full set), path lookup for components, and the bar itself as
// the root node, which can only take new top-level menus.

#include "App/CommandStorage/CommandStorage.h"
#include "Interface/IMenu.h"

#include <QMenuBar>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class CTEMenu final : public TE::SDK::IMenu, public TE::SDK::IMenuItem
{
public:
    CTEMenu(CCommandsStorage *storage, QMenuBar *menuBar);
    ~CTEMenu() override;
    Q_DISABLE_COPY(CTEMenu)

    // IMenu. An empty path gives the root reference (without one, a node over the bar
    // that does not own it); otherwise the first element is a top-level menu's English
    // title as given, the further ones are sub-menu texts, localised before comparing.
    TE::SDK::MenuItemPtr GetMenuItem(const TE::SDK::MenuPath &path) override;
    // Clears the bar and adds the menus of the shown set in order.
    void Rebuild() override;

    // IMenuItem of the bar: only InsertSubMenu (a new or existing top-level menu, placed
    // by its position number) and GetCount (menus in the shown set) are supported.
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

    // While lite mode is on, new top-level menus are made in both sets and the nodes
    // handed out change both copies.
    void SetLiteMode(bool lite);
    bool IsLiteMode() const { return m_bLiteMode; }
    // Shows the lite or the full set; nothing happens for an unchanged choice unless
    // forced.
    void ShowMenuSet(bool lite, bool force);
    bool IsLiteSetShown() const { return m_pShownSet == &m_liteSet; }
    void SetRootReference(const TE::SDK::MenuItemPtr &root);

private:
    struct STopMenu;
    using MenuSet = std::vector<std::unique_ptr<STopMenu>>;

    // The menu at the path in the first entry of the set whose title matches; null when
    // none matches; throws when a matching entry does not hold the rest of the path.
    static QMenu *Resolve(const MenuSet &set, const TE::SDK::MenuPath &vPath);
    static QMenu *ResolveIn(const STopMenu &entry, const TE::SDK::MenuPath &vPath);
    static STopMenu *FindByTitle(const MenuSet &set, const std::wstring &title);
    QMenu *AddTopMenu(MenuSet &set, const std::wstring &title, int position);
    CCommandsStorage *Storage() const;
    void FillBar();

    QPointer<CCommandsStorage> m_pStorage;
    QPointer<QMenuBar> m_pMenuBar;
    MenuSet m_liteSet;
    MenuSet m_fullSet;
    MenuSet *m_pShownSet = &m_liteSet;
    bool m_bLiteMode = true;
    TE::SDK::MenuItemPtr m_rootReference;
};
