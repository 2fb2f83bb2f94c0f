/*
 * Places the standard commands in the main menu, the document menu, the toolbar and the MDI
 * context menu, and supplies two application-wide settings: the length of the recent-file lists
 * and the dialog that asks for an unknown encoding. InitComponent does the wiring: it connects the
 * Fill methods to the main frame's signals, and the frame then calls them when it builds each menu
 * or bar. FillDSMenu relies on the "&File" menu that FillMenu makes. The connections are scoped,
 * so they end with the component whose this pointer their handlers hold.
 */
#include "Components/StdComponent/StdComponent.h"
#include "Components/StdComponent/WindowsCtrl.h"

#include "Components/StdComponent/ChangeEncDlg.h"
#include "Components/StdComponent/RecentDocs.h"
#include "Components/StdComponent/StdCommands.h"
#include "Interface/IApplication.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IPreferences.h"
#include "Interface/IRecentFiles.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IToolBar.h"
#include "Lib/MessageBox.h"

using namespace TE::SDK;

namespace {

// NoRole is the default so that Qt does not move an entry into the macOS application menu on
// account of its text; only Exit and About ask for a role.
void Insert(const MenuItemPtr &node, ICommand *command, int position, QAction::MenuRole role = QAction::NoRole)
{
    node->InsertCommand(command, position, 0, role);
}

} // namespace

CStdComponent::CStdComponent() = default;

// The chooser is held by the encoding service, not by m_connections, so it has to be taken out by
// hand.
CStdComponent::~CStdComponent()
{
    if (TE::Encoding::IEncoding *encodings = m_pApp ? m_pApp->GetEncoding() : nullptr)
        encodings->SetEncodingChooser({});
}

// Returns 0 when there is neither a user to ask nor a guess.
int CStdComponent::ChooseEncoding(IApplication *app,
                                  const TE::Encoding::IEnc::StringBuffer &bytes,
                                  TE::Encoding::IEnc *guess)
{
    // Where nobody could answer the dialog, the guess stands.
    if (!TE::Base::CanAnswerDialogs())
        return guess ? guess->GetMib() : 0;
    CChangeEncDlg dialog(std::wstring(), &bytes, guess, app);
    TE::Base::ShowDialog(dialog);
    return dialog.GetSelectedEncoding();
}

void CStdComponent::InitComponent(IApplication *app)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
    CApplicationComponent::InitComponent(app);

    IASManager *prefs = app->GetASManager();
    IPreferenceTab *tab = prefs->AddTab(L"IDE/General");
    tab->AddText(0, L"General:");
    m_pMaxRecent = prefs->AddIntVariable(L"te_maxrecfilessize", tab, 10, L"Maximum recent files/projects", 0, -1, -1);
    if (IVarViewInfo *view = m_pMaxRecent->GetViewInfo())
        view->SetAttribute(50);
    m_connections.emplace_back(m_pMaxRecent->sigValueChanged.connect(
        [this](IPreferenceVariable *) { OnMaxRecentChanged(); }));
    // The signal reports later changes only, so the value in force at startup is handed over here.
    OnMaxRecentChanged();

    // Loading a file whose encoding its bytes do not tell asks the user.
    if (TE::Encoding::IEncoding *encodings = app->GetEncoding()) {
        // The handler captures app and not this, which works because ChooseEncoding is static.
        encodings->SetEncodingChooser(
            [app](const TE::Encoding::IEnc::StringBuffer &bytes, TE::Encoding::IEnc *guess) {
                return ChooseEncoding(app, bytes, guess);
            });
    }

    IMainFrame *frame = app->GetMainFrame();
    // Group 0: ahead of every other handler, which add to the menus made here.
    m_connections.emplace_back(frame->sigFillMenu.connect(0, [this](IMenu *menu) { FillMenu(menu); }));
    m_connections.emplace_back(frame->sigFillDSMenu.connect([this](IMenu *menu) { FillDSMenu(menu); }));
    m_connections.emplace_back(frame->sigFillToolBar.connect([this](IToolBar *bar) { FillToolBar(bar); }));
    m_connections.emplace_back(frame->sigFillMDIMenu.connect([this](IContextMenu *menu) { FillMDIMenu(menu); }));
}

// Does nothing until both the registry manager and the preference exist.
void CStdComponent::OnMaxRecentChanged()
{
    ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry || !m_pMaxRecent)
        return;
    if (IRecentFilesManager *recent = registry->GetRecentFilesManager())
        recent->SetMaxCount(m_pMaxRecent->GetInt(0, 0));
}

void CStdComponent::FillMenu(IMenu *menu)
{
    MenuItemPtr root = menu->GetMenuItem({});
    MenuItemPtr file = root->InsertSubMenu(new CEmptyCmd(L"&File", std::wstring(), 0), 0);
    file->InsertSubMenu(new CEmptyCmd(L"&New", std::wstring(), 0), 0);
    Insert(file, new COpenDocCommand(m_pApp), 1);
    file->InsertSeparator(2);
    // Each adds its own sub-menus at the end of "&File".
    m_pRecentFiles = std::make_unique<CRecentFiles>(m_pApp);
    m_pRecentProjects = std::make_unique<CRecentProjects>(m_pApp);
    // Exit is inserted after both recent lists have added their sub-menus, which keeps it at the
    // bottom of the menu.
    Insert(file, new CExitCommand(), -1, QAction::QuitRole);
    root->InsertSubMenu(new CEmptyCmd(L"Plug&ins", std::wstring(), 0), 6);
    m_pWindows = std::make_unique<CWindowsCtrl>(m_pApp);
    MenuItemPtr help = root->InsertSubMenu(new CEmptyCmd(L"&Help", std::wstring(), 0), 8);
    Insert(help, new CAboutCmd(m_pApp, L"main_27"), 0, QAction::AboutRole);
}

// Finds the menu by its exact text, ampersand included, so a change to that text in FillMenu must
// be repeated here. Positions 3 to 9 follow on from New, Open and the separator, which FillMenu
// put at 0 to 2.
void CStdComponent::FillDSMenu(IMenu *menu)
{
    MenuItemPtr file = menu->GetMenuItem({L"&File"});
    Insert(file, new CCloseCommand(m_pApp), 3);
    Insert(file, new CCloseAllCommand(m_pApp), 4);
    file->InsertSeparator(5);
    Insert(file, new CSaveCommand(m_pApp), 6);
    Insert(file, new CSaveAllCommand(m_pApp), 7);
    Insert(file, new CSaveASCommand(m_pApp), 8);
    Insert(file, new CChangeEncoding(m_pApp, std::wstring()), 9);
}

// Each place gets command objects of its own, even for a command the menus already have, because
// Release deletes the object and one instance could not serve two owners.
void CStdComponent::FillToolBar(IToolBar *toolBar)
{
    toolBar->AddPopupCommand(new COpenDocCommand(m_pApp), 0);
    ICommand *command = new CSaveCommand(m_pApp);
    toolBar->AddCommand(command, 1);
    command = new CSaveAllCommand(m_pApp);
    toolBar->AddCommand(command, 2);
    toolBar->AddSeparator(3);
    command = new CAboutCmd(m_pApp, L"main_27");
    toolBar->AddCommand(command, 19);
}

// With every position given as -1, the order of the calls is the order of the entries.
void CStdComponent::FillMDIMenu(IContextMenu *menu)
{
    TE::Base::CheckValidity(menu ? menu->m_nValid : 0, __LINE__, __FILE__);
    MenuItemPtr root = menu->GetMenuItem({});
    Insert(root, new CSaveCommand(m_pApp), -1);
    Insert(root, new CSaveAllCommand(m_pApp), -1);
    Insert(root, new CSaveASCommand(m_pApp), -1);
    root->InsertSeparator(-1);
    Insert(root, new CCloseCommand(m_pApp), -1);
    Insert(root, new CCloseAllCommand(m_pApp), -1);
    Insert(root, new CCloseAllButThisCommand(m_pApp), -1);
    root->InsertSeparator(-1);
    Insert(root, new CCopyFileNameCommand(m_pApp, CCopyFileNameCommand::Name), -1);
    Insert(root, new CCopyFileNameCommand(m_pApp, CCopyFileNameCommand::Path), -1);
    Insert(root, new CCopyFileNameCommand(m_pApp, CCopyFileNameCommand::NameAndPath), -1);
    root->InsertSeparator(-1);
}
