/*
 * Carries out changes to menus for nodes that hold a QMenu and the command storage only through
 * QPointer, so a node may outlive both. The methods that change or count a menu therefore fetch it
 * through checked accessors, which throw when it is gone. The single and the two-copy node share
 * static helpers that take the menu as an argument, and their overrides decide which copies are
 * passed and in what order. Commands are registered with the storage before an action is made,
 * while sub-menu titles are only read and then released. A new sub-menu comes back as a node of
 * the same kind, through which the tree is built further.
 */
#include "App/Menu/MenuItem.h"

#include "App/Menu/TEAction.h"
#include "Interface/IApplication.h"
#include "Interface/SDKExceptions.h"
#include "Polyglot/Polyglot.h"

using TE::Base::CAccessViolation;
using TE::Base::IBase;
using TE::SDK::ICommand;
using TE::SDK::MenuItemPtr;

namespace {
const char kSource[] = "App/Menu/MenuItem";
} // namespace

CMenuItem::CMenuItem(QMenu *menu, CCommandsStorage *storage)
    : m_pMenu(menu)
    , m_pStorage(storage)
{}

CMenuItem::~CMenuItem() = default;

void CMenuItem::Release() {}

// QPointer turns null when Qt deletes the menu, for example along with its parent, so a node that
// is still held gets an exception here instead of a dangling pointer.
QMenu *CMenuItem::Checked(const QPointer<QMenu> &menu)
{
    if (!menu)
        throw CAccessViolation(__LINE__, kSource);
    return menu;
}

QMenu *CMenuItem::Menu() const
{
    return Checked(m_pMenu);
}

CCommandsStorage *CMenuItem::Storage() const
{
    TE::Base::CheckValid(m_pStorage.data(), __LINE__, kSource);
    return m_pStorage;
}

QString CMenuItem::Localized(const std::wstring &english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(english));
}

// With three actions, position 1 inserts before the second, while 3 or -1 appends. Qt moves an
// action that the widget already shows, so it never appears twice there.
void CMenuItem::InsertAt(QWidget *widget, QAction *action, int position)
{
    const QList<QAction *> actions = widget->actions();
    if (position >= 0 && position < actions.size())
        widget->insertAction(actions.at(position), action);
    else
        widget->addAction(action);
}

QAction *CMenuItem::ActionForCommand(CCommandsStorage *storage,
                                     ICommand *&command,
                                     QWidget *parent,
                                     bool &created)
{
    // AddCommand takes the pointer by reference and can swap in the object registered earlier;
    // keeping the old value is the only way to notice that below.
    ICommand *const passed = command;
    const TE::SDK::SCommandReg reg = storage->AddCommand(command);
    created = false;
    // A second object of a registered command shares the action made for the first.
    if (command != passed) {
        if (QAction *existing = storage->FindActionById(reg.nID))
            return existing;
    }
    // Reached for a first registration, and also after a swap when no action exists for the id.
    // The text and hotkeys are read from command as AddCommand left it, not from the pointer
    // passed in.
    auto *action = new CTEAction(Localized(command->GetText()), reg.sIcon, parent);
    const TE::SDK::HotKeys hotKeys = storage->GetHotKeyManager()->GetHotKeys(command);
    if (!hotKeys.empty())
        action->setShortcuts(CCommandsStorage::ToKeySequences(hotKeys));
    action->SetCommandId(reg.nID);
    storage->ConnectAction(action);
    created = true;
    return action;
}

QSize CMenuItem::MaxPopupSize()
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    if (!app)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A screen of 1920 by 1080 gives a limit of 1440 by 810; fractions are cut off.
    const QSize screen = app->GetScreenSize();
    return QSize(int(screen.width() * 0.75), int(screen.height() * 0.75));
}

QAction *CMenuItem::AddCommandTo(QMenu *menu,
                                 CCommandsStorage *storage,
                                 ICommand *&command,
                                 int position,
                                 int makeDefault,
                                 QAction::MenuRole role)
{
    bool created = false;
    QAction *action = ActionForCommand(storage, command, menu, created);
    // A shared action keeps the role from its first insertion, whatever role is passed now.
    if (created)
        action->setMenuRole(role);
    InsertAt(menu, action, position);
    // Zero leaves an existing default action in place; it does not clear it.
    if (makeDefault)
        menu->setDefaultAction(action);
    return action;
}

QMenu *
CMenuItem::AddSubMenuTo(QMenu *menu, CCommandsStorage *storage, ICommand *title, int position)
{
    QMenu *subMenu
        = storage->CreateIconedPopupMenu(Localized(title->GetText()), menu, title->GetIcon());
    subMenu->setMaximumSize(MaxPopupSize());
    // A sub-menu is placed through its menuAction, so it takes up a position and is counted like
    // any other action.
    InsertAt(menu, subMenu->menuAction(), position);
    return subMenu;
}

void CMenuItem::AddSeparatorTo(QMenu *menu, int position)
{
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    InsertAt(menu, separator, position);
}

// The comparison is exact and uses the text as shown, so the caller passes the localised form;
// nothing is translated here. Only the first match is taken out, and it is detached from the menu,
// not deleted.
void CMenuItem::RemoveFrom(QMenu *menu, const std::wstring &text)
{
    const QString wanted = QString::fromStdWString(text);
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == wanted) {
            menu->removeAction(action);
            return;
        }
    }
    throw TE::SDK::CMenuException(L"Invalid Menu Name!!!", __LINE__, kSource);
}

void CMenuItem::ReleaseTitle(ICommand *title)
{
    // Only its text and icon were used; it is never registered.
    if (title && title->m_nValid == IBase::Alive)
        title->Release();
}

void CMenuItem::InsertAction(QAction *action, int position)
{
    InsertAt(Menu(), action, position);
}

QAction *
CMenuItem::InsertCommand(ICommand *&command, int position, int makeDefault, QAction::MenuRole role)
{
    return AddCommandTo(Menu(), Storage(), command, position, makeDefault, role);
}

MenuItemPtr CMenuItem::InsertSubMenu(ICommand *title, int position)
{
    TE::Base::CheckValid(title, __LINE__, kSource);
    CCommandsStorage *storage = Storage();
    QMenu *subMenu = AddSubMenuTo(Menu(), storage, title, position);
    // Released last, since the text and icon are read while the sub-menu is created. If an earlier
    // check throws, the title is still unreleased.
    ReleaseTitle(title);
    return MenuItemPtr(new CMenuItem(subMenu, storage));
}

void CMenuItem::InsertSeparator(int position)
{
    AddSeparatorTo(Menu(), position);
}

void CMenuItem::RemoveItem(const std::wstring &text)
{
    RemoveFrom(Menu(), text);
}

void CMenuItem::RemoveAll()
{
    // Qt deletes the actions that this menu owns and no other widget shows; the others are only
    // detached.
    Menu()->clear();
}

int CMenuItem::GetCount()
{
    return Menu()->actions().size();
}

// ---------------------------------------------------------------------------------------

CMFMenuItem::CMFMenuItem(QMenu *liteMenu, CCommandsStorage *storage, QMenu *fullMenu)
    : CMenuItem(liteMenu, storage)
    , m_pFullMenu(fullMenu)
{}

QMenu *CMFMenuItem::FullMenu() const
{
    return Checked(m_pFullMenu);
}

void CMFMenuItem::InsertAction(QAction *action, int position)
{
    InsertAt(FullMenu(), action, position);
}

QAction *CMFMenuItem::InsertCommand(ICommand *&command,
                                    int position,
                                    int makeDefault,
                                    QAction::MenuRole role)
{
    // Fetched first so that a missing full copy throws before the command is registered or the
    // lite copy changes.
    QMenu *full = FullMenu();
    QAction *action = AddCommandTo(Menu(), Storage(), command, position, makeDefault, role);
    // Both copies show the same QAction, so its enabled and checked state is common to them. The
    // position is applied to each copy by its own count: 5 appends to a lite copy of three actions
    // but inserts before the sixth of eight in the full one.
    InsertAt(full, action, position);
    return action;
}

MenuItemPtr CMFMenuItem::InsertSubMenu(ICommand *title, int position)
{
    TE::Base::CheckValid(title, __LINE__, kSource);
    CCommandsStorage *storage = Storage();
    // Both menus are resolved before either sub-menu is created, so a missing copy leaves the
    // other unchanged.
    QMenu *lite = Menu();
    QMenu *full = FullMenu();
    QMenu *liteSub = AddSubMenuTo(lite, storage, title, position);
    // Unlike a command's action, a sub-menu is made separately for each copy, because InsertAction
    // can later give the full one entries that the lite one lacks.
    QMenu *fullSub = AddSubMenuTo(full, storage, title, position);
    ReleaseTitle(title);
    return MenuItemPtr(new CMFMenuItem(liteSub, storage, fullSub));
}

void CMFMenuItem::InsertSeparator(int position)
{
    QMenu *full = FullMenu();
    AddSeparatorTo(Menu(), position);
    AddSeparatorTo(full, position);
}

void CMFMenuItem::RemoveItem(const std::wstring &text)
{
    // Checked before the full copy is touched. A text that the full copy lacks throws before the
    // lite copy changes.
    QMenu *lite = Menu();
    RemoveFrom(FullMenu(), text);
    RemoveFrom(lite, text);
}

void CMFMenuItem::RemoveAll()
{
    QMenu *lite = Menu();
    // Full copy first: a shared action belongs to the lite copy and is deleted with it
    // once no other widget shows it.
    FullMenu()->clear();
    lite->clear();
}

int CMFMenuItem::GetCount()
{
    return Menu()->actions().size();
}
