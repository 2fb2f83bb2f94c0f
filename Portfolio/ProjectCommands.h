/*
 * Declares the command objects through which the user interface reaches the project code. Most
 * belong to one of two families over CEmptyCmd: those built on the CPortfolio model and those
 * built on the browser control. Some hold both pointers, while CManageExtCmd and
 * COpenInExplorerFreeCmd hold neither and ask the application instead. A command receives its
 * label and icon at construction, may set its enabled state in Update(), and does its work in
 * Execute(). The pointers are plain and are not deleted here, so the model and the browser must
 * outlive the commands.
 */
#pragma once
// The project commands: the "&Project" menu, the project entries of "&File", the
// "Project" bar's toolbar and the project browser's context menus.

#include "Interface/SDKImpl.h"

#include <QString>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {

class CPortfolio;
class CProjectBrowserCtrl;

// The web address of a folder opened as a project: below the debugger's server folder
// ("stepper_www") its path there after the server's address ("stepper_url"), elsewhere
// the server's address and the folder's name; without a named server, the project
// model's local server address and the folder's name.
std::wstring FolderProjectAddress(const std::wstring &folder);

// Commands that act on the project model.
class CProjectModelCmd : public SDK::CEmptyCmd
{
public:
    CProjectModelCmd(CPortfolio *model, const std::wstring &text, const std::wstring &icon)
        : CEmptyCmd(text, icon, 0)
        , m_pModel(model)
    {}
    // Inherited by the whole model family; CCreateProjectCmd is the one that replaces it, with
    // "-".
    std::wstring GetCategory() override { return L"Project"; }

protected:
    // Enabled while a project is open.
    void EnableWhenOpen(SDK::ICommandUI *ui);
    // Not owned. EnableWhenOpen() copes with null, but Execute() methods such as
    // CCloseProjectCmd's call straight through it, so a command that can run needs a real model.
    CPortfolio *m_pModel;
};

// Commands that act on the browser's current item.
class CBrowserCmd : public SDK::CEmptyCmd
{
public:
    CBrowserCmd(CProjectBrowserCtrl *browser, const std::wstring &text, const std::wstring &icon)
        : CEmptyCmd(text, icon, 0)
        , m_pBrowser(browser)
    {}

protected:
    // Not owned. This base sets no category, so a browser command that belongs under "Project" has
    // to override GetCategory() itself, as CRenameCmd does.
    CProjectBrowserCtrl *m_pBrowser;
};

// Belongs to the browser family by its base, yet its Execute() uses the model alone.
class CAddExistindFolderCmd : public CBrowserCmd
{
public:
    CAddExistindFolderCmd(CPortfolio *model, CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Add existing folder", icon)
        , m_pModel(model)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CAddExistindFolderCmd"; }
    std::wstring GetCategory() override { return L"Project"; }

private:
    // Kept here because CBrowserCmd carries no model pointer.
    CPortfolio *m_pModel;
};

// One class serves different kinds of new file: the label given to the constructor also determines
// the kind, so each menu entry is just another instance.
class CAddFileCmd : public CBrowserCmd
{
public:
    CAddFileCmd(CProjectBrowserCtrl *browser, const std::wstring &text, const std::wstring &icon);
    void Execute(int) override;
    std::wstring GetName() override { return L"CAddFileCmd"; }

private:
    // The label in lower case, set once in the constructor and passed to AddNewFile() on each run.
    std::wstring m_kind;
};

// Passes no target folder; where the new one goes is left to the browser control.
class CAddFolderCmd : public CBrowserCmd
{
public:
    CAddFolderCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"New Folder", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CAddFolderCmd"; }
};

// Works on the browser's selection instead of asking for the current node, as the copy commands
// do.
class CCloseFileCmd : public CBrowserCmd
{
public:
    CCloseFileCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Close File", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CCloseFileCmd"; }
};

// Disabled through EnableWhenOpen() while no project is open, so Execute() does not test for one
// itself.
class CCloseProjectCmd : public CProjectModelCmd
{
public:
    CCloseProjectCmd(CPortfolio *model, const std::wstring &icon)
        : CProjectModelCmd(model, L"&Close Project", icon)
    {}
    void Execute(int) override;
    void Update(SDK::ICommandUI *ui) override { EnableWhenOpen(ui); }
    std::wstring GetName() override { return L"CCloseProjectCmd"; }
};

// Needs both objects: the model's project file path decides whether the command is enabled, and
// the browser does the collapsing. Neither pointer is checked, so both must be set.
class CCollapseAllFolders : public CProjectModelCmd
{
public:
    CCollapseAllFolders(SDK::IApplication *app, CPortfolio *model, CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CProjectModelCmd(model, L"Collapse All", icon)
        , m_pApp(app)
        , m_pBrowser(browser)
    {}
    void Execute(int) override;
    void Update(SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CCollapseAllFolders"; }

private:
    SDK::IApplication *m_pApp;
    CProjectBrowserCtrl *m_pBrowser;
};

// The three copy commands: the node's file name, its folder, or its full path.
class CCopyFileNameCmd : public CBrowserCmd
{
public:
    CCopyFileNameCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Copy file name to clipboard", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CCopyFileNameCmd"; }
    std::wstring GetCategory() override { return L"Project"; }

protected:
    // Lets a subclass bring its own label; the extra argument tells it apart from the public
    // constructor.
    CCopyFileNameCmd(CProjectBrowserCtrl *browser, const std::wstring &text, const std::wstring &icon)
        : CBrowserCmd(browser, text, icon)
    {}
    // What goes on the clipboard for an existing path.
    virtual QString ClipText(const QString &path);
};

// Inherits Execute() with its checks and replaces only the text. What it copies is the containing
// folder, without the file name.
class CCopyFilePathCmd : public CCopyFileNameCmd
{
public:
    CCopyFilePathCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CCopyFileNameCmd(browser, L"Copy file path to clipboard", icon)
    {}
    std::wstring GetName() override { return L"CCopyFilePathCmd"; }

protected:
    QString ClipText(const QString &path) override;
};

// Copies the canonical path including the file name, so a link is replaced by the file it points
// to.
class CCopyFileNameNPathCmd : public CCopyFileNameCmd
{
public:
    CCopyFileNameNPathCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CCopyFileNameCmd(browser, L"Copy file name and path to clipboard", icon)
    {}
    std::wstring GetName() override { return L"CCopyFileNameNPathCmd"; }

protected:
    QString ClipText(const QString &path) override;
};

class CCreateProjectCmd : public CProjectModelCmd
{
public:
    // The icon comes before the text here, the reverse of CProjectModelCmd. Both are wide strings,
    // so the compiler accepts swapped arguments without complaint.
    CCreateProjectCmd(CPortfolio *model, const std::wstring &icon, const std::wstring &text)
        : CProjectModelCmd(model, text, icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CCreateProjectCmd"; }
    std::wstring GetCategory() override { return L"-"; }
};

// Searches the node's folder through the find component; disabled while the find
// component offers no controller.
class CFindInFolderCmd : public CBrowserCmd
{
public:
    CFindInFolderCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Find in folder", icon)
    {}
    void Execute(int) override;
    void Update(SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CFindInFolderCmd"; }
};

// Opens the "IDE/Project" preferences page, for which it needs neither model nor browser; without
// a preferences manager Execute() does nothing.
class CManageExtCmd : public SDK::CEmptyCmd
{
public:
    CManageExtCmd()
        : CEmptyCmd(L"Manage extensions...", std::wstring(), 0)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CManageExtCmd"; }
    std::wstring GetCategory() override { return L"Project"; }
};

// Shows CProjectPropertiesDialog itself, whereas CPropertiesCmd leaves it to the model's
// ShowProperties().
class CModifyProjectCmd : public CProjectModelCmd
{
public:
    CModifyProjectCmd(CPortfolio *model, const std::wstring &icon)
        : CProjectModelCmd(model, L"&Modify", icon)
    {}
    void Execute(int) override;
    void Update(SDK::ICommandUI *ui) override { EnableWhenOpen(ui); }
    std::wstring GetName() override { return L"CModifyProjectCmd"; }
};

// Opens what is selected in the tree; choosing a project from disk is the work of COpenProjectCmd
// and COpenFolderCmd.
class COpenCmd : public CBrowserCmd
{
public:
    COpenCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Open", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"COpenCmd"; }
};

// Opens the project file found in a chosen folder, or creates a project there without asking for
// details. It has to work with no project open, so it does not use EnableWhenOpen().
class COpenFolderCmd : public CProjectModelCmd
{
public:
    COpenFolderCmd(CPortfolio *model, const std::wstring &icon)
        : CProjectModelCmd(model, L"Open Folder", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"COpenFolderCmd"; }
};

// Takes its path from the browser's current node and does nothing when there is none.
class COpenInExplorerCmd : public CBrowserCmd
{
public:
    COpenInExplorerCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Show in File Manager", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"COpenInExplorerCmd"; }
};

// Carries the same label as COpenInExplorerCmd but takes its path from the active document, so it
// needs no browser and can be placed outside the project tree.
class COpenInExplorerFreeCmd : public SDK::CEmptyCmd
{
public:
    explicit COpenInExplorerFreeCmd(const std::wstring &icon)
        : CEmptyCmd(L"Show in File Manager", icon, 0)
    {}
    void Execute(int) override;
    void Update(SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"COpenInExplorerFreeCmd"; }
};

// Accepts a project file or a folder. For a folder without a project file it offers the
// new-project dialog, where COpenFolderCmd creates the project at once.
class COpenProjectCmd : public CProjectModelCmd
{
public:
    COpenProjectCmd(CPortfolio *model, const std::wstring &icon)
        : CProjectModelCmd(model, L"Open Pro&ject...", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"COpenProjectCmd"; }
};

class CPropertiesCmd : public CProjectModelCmd
{
public:
    CPropertiesCmd(CPortfolio *model, const std::wstring &icon)
        : CProjectModelCmd(model, L"&Properties", icon)
    {}
    void Execute(int) override;
    void Update(SDK::ICommandUI *ui) override { EnableWhenOpen(ui); }
    std::wstring GetName() override { return L"CPropertiesCmd"; }
};

// Like the close, modify and properties commands, enabled only while a project is open.
class CReloadProjectCmd : public CProjectModelCmd
{
public:
    CReloadProjectCmd(CPortfolio *model, const std::wstring &icon)
        : CProjectModelCmd(model, L"&Reload Project", icon)
    {}
    void Execute(int) override;
    void Update(SDK::ICommandUI *ui) override { EnableWhenOpen(ui); }
    std::wstring GetName() override { return L"CReloadProjectCmd"; }
};

// The label says "Ignore", while Execute() calls the browser's RemoveSelectedItems().
class CRemoveFromPrjCmd : public CBrowserCmd
{
public:
    CRemoveFromPrjCmd(int data, CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Ignore", icon)
        , m_data(data)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CRemoveFromPrjCmd"; }
    std::wstring GetCategory() override { return L"Project"; }

private:
    int m_data;
};

class CRenameCmd : public CBrowserCmd
{
public:
    CRenameCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Rename", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CRenameCmd"; }
    std::wstring GetCategory() override { return L"Project"; }
};

// Joins the two objects: the browser supplies the current node and the model adds the files for
// it. Both pointers must be set when it runs.
class CReturnItemCmd : public CBrowserCmd
{
public:
    CReturnItemCmd(CPortfolio *model, CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Add existing file", icon)
        , m_pModel(model)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CReturnItemCmd"; }
    std::wstring GetCategory() override { return L"Project"; }

private:
    CPortfolio *m_pModel;
};

class CSaveFileCmd : public CBrowserCmd
{
public:
    CSaveFileCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Save File", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CSaveFileCmd"; }
};

// Shows the node in the application's own explorer component, whereas COpenInExplorerCmd goes
// through ShowInFileManager(). Only file and folder nodes are accepted.
class CShowProjectFileInInternamExplorerCmd : public CBrowserCmd
{
public:
    CShowProjectFileInInternamExplorerCmd(CProjectBrowserCtrl *browser, const std::wstring &icon)
        : CBrowserCmd(browser, L"Internal File Explorer", icon)
    {}
    void Execute(int) override;
    std::wstring GetName() override { return L"CShowProjectFileInInternamExplorerCmd"; }
};

} // namespace Portfolio
} // namespace TE
