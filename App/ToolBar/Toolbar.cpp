/*
 * Fills toolbars with buttons made from commands and links them to the shared commands storage.
 * Init binds a toolbar to its owner and storage and has to come before AddCommand or
 * AddPopupCommand, which register the command there and insert an action at the wanted position.
 * The commands a toolbar registered itself collect in m_aCommands, and the destructor reports that
 * list to the storage. The derived classes differ in their names, in what Init checks and in the
 * owner data they set.
 */
#include "App/ToolBar/Toolbar.h"

#include "App/Menu/MenuItem.h"
#include "App/Menu/TEAction.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"

#include <QMenu>

using TE::SDK::ICommand;
using TE::SDK::MenuItemPtr;

namespace {
const char kSource[] = "App/ToolBar/Toolbar";
} // namespace

CTEToolbar::CTEToolbar()
    : m_pApp(TE::SDK::GetApplication())
{
    UpdateIconSize();
    // The size set above is refreshed at each screen change, but only if a main frame already
    // exists at this moment.
    if (m_pApp) {
        if (TE::SDK::IMainFrame *frame = m_pApp->GetMainFrame())
            m_screenChanged = frame->sigScreenChanged.connect([this] { UpdateIconSize(); });
    }
}

CTEToolbar::~CTEToolbar()
{
    m_screenChanged.disconnect();
    // The QPointer turns null when the storage is deleted before the toolbar; the commands are
    // then left alone.
    if (m_pStorage && m_pStorage->m_nValid == TE::Base::IBase::Alive)
        m_pStorage->MarkRemoved(m_aCommands);
}

void CTEToolbar::UpdateIconSize()
{
    if (!m_pApp)
        return;
    // The cast drops the fraction: a factor of 1.5 gives 24 pixels, and 1.3 gives 20 (from 20.8).
    const int side = int(16 * m_pApp->GetScaleFactor());
    setIconSize(QSize(side, side));
}

void CTEToolbar::SetBinding(QWidget *owner, CCommandsStorage *storage)
{
    m_pOwner = owner;
    m_pStorage = storage;
}

// The checked way to the storage, for registering commands: before Init, or once the storage is
// deleted, the pointer is null and the check fails.
CCommandsStorage *CTEToolbar::Storage() const
{
    TE::Base::CheckValid(m_pStorage.data(), __LINE__, kSource);
    return m_pStorage;
}

void CTEToolbar::OnBeforeAddCommand() {}

int CTEToolbar::Init(QWidget *owner, CCommandsStorage *storage)
{
    SetBinding(owner, storage);
    return 1;
}

QAction *CTEToolbar::AddCommand(ICommand *&command, int position, int, int, int, int, int)
{
    OnBeforeAddCommand();
    ICommand *const passed = command;
    bool created = false;
    QAction *action = CMenuItem::ActionForCommand(Storage(), command, this, created);
    // A duplicate object was released at registration and can match nothing later.
    if (command == passed)
        m_aCommands.push_back(command);
    CMenuItem::InsertAt(this, action, position);
    return action;
}

QAction *CTEToolbar::AddWidget(QWidget *widget)
{
    return addWidget(widget);
}

MenuItemPtr CTEToolbar::AddPopupCommand(ICommand *command, int position)
{
    OnBeforeAddCommand();
    CCommandsStorage *storage = Storage();
    ICommand *const passed = command;
    // The parameter is a copy of the caller's pointer, so a replacement by an already registered
    // command shows only in this method, unlike in AddCommand.
    const TE::SDK::SCommandReg reg = storage->AddCommand(command);
    if (command == passed)
        m_aCommands.push_back(command);
    const QString text = CMenuItem::Localized(command->GetText());
    auto *menu = new QMenu(text, this);
    menu->setMaximumSize(CMenuItem::MaxPopupSize());
    auto *action = new CTEAction(text, reg.sIcon, this);
    action->SetMenu(menu);
    action->SetCommandId(reg.nID);
    storage->ConnectAction(action);
    connect(menu, &QMenu::aboutToShow, action, &CTEAction::OnPopupMenuAboutToShow);
    CMenuItem::InsertAt(this, action, position);
    return MenuItemPtr(new CMenuItem(menu, storage));
}

void CTEToolbar::Reserved2()
{
    throw TE::Base::CNotImplementedYetError(__LINE__, kSource);
}

void CTEToolbar::AddSeparator(int position)
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    CMenuItem::InsertAt(this, separator, position);
}

MenuItemPtr CTEToolbar::GetSubMenu(const std::wstring &text)
{
    // AddPopupCommand localizes its button texts, so the English text needs the same step before
    // the comparison; of two equal texts the first in toolbar order wins.
    const QString wanted = CMenuItem::Localized(text);
    const QList<QAction *> all = actions();
    for (QAction *action : all) {
        if (action->menu() && action->text() == wanted)
            return MenuItemPtr(new CMenuItem(action->menu(), m_pStorage));
    }
    return MenuItemPtr();
}

void CTEToolbar::Show(int show, int, int)
{
    setVisible(show != 0);
}

std::wstring CTEToolbar::GetName()
{
    return std::wstring();
}

void CTEToolbar::Repaint()
{
    repaint();
}

void CTEToolbar::OnBeforeActionTrigger()
{
    emit sigOnBeforeActionTriggered();
}

// ---------------------------------------------------------------------------------------

CMainToolbar::CMainToolbar() = default;

std::wstring CMainToolbar::GetName()
{
    return L"Main Toolbar";
}

// ---------------------------------------------------------------------------------------

CMainFrameDynamicToolBar::CMainFrameDynamicToolBar() = default;

std::wstring CMainFrameDynamicToolBar::GetName()
{
    return m_sName;
}

int CMainFrameDynamicToolBar::Init(QWidget *owner, CCommandsStorage *storage)
{
    // A null owner, or a widget that is no main frame, gives 0 here and fails the check before
    // anything is bound.
    auto *frame = dynamic_cast<TE::SDK::IMainFrame *>(owner);
    TE::Base::CheckValidity(frame ? frame->m_nValid : 0, __LINE__, kSource);
    TE::Base::CheckValid(storage, __LINE__, kSource);
    SetBinding(owner, storage);
    SetOwnerData(1);
    return 1;
}

int CMainFrameDynamicToolBar::Init(QWidget *owner,
                                   CCommandsStorage *storage,
                                   const std::wstring &name)
{
    // Stored ahead of the checks, so GetName returns the name even when Init throws.
    m_sName = name;
    return Init(owner, storage);
}

// ---------------------------------------------------------------------------------------

CSimpleToolbar::CSimpleToolbar(int ownerData)
{
    SetOwnerData(ownerData);
}

std::wstring CSimpleToolbar::GetName()
{
    return m_sName;
}

int CSimpleToolbar::Init(QWidget *owner, CCommandsStorage *storage)
{
    TE::Base::CheckValid(storage, __LINE__, kSource);
    SetBinding(owner, storage);
    return 1;
}
