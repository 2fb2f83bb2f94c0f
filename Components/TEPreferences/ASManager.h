/*
 * Declares the manager that components use to register preferences, and the menu command that
 * opens its dialog. Components reach it through IASManager, while the start-up steps and the
 * dialog's helpers exist only on the concrete class. CreatePreferencesDlg has to run before the
 * menus are filled, and FillPreferencesDlg belongs after the pages have been added. Pointers
 * handed out by the Find and Add methods stay the manager's and end with it.
 */
#pragma once
// The preferences manager: owns every preference variable and page, loads a variable
// from the settings store ("Variables") when it is declared and writes them all back.

#include "Interface/IPreferences.h"
#include "Interface/SDKImpl.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IMenu;

class IApplication;
class CPreferenceVariable;
class CColorSettings;
class CTEPreferencesDlg;
class CHelpSettings;
class CHelpTab;
class CHotkeyTab;

class CASManager final : public IASManager
{
public:
    // The application is not owned and has to outlive the manager. It may be null: the manager
    // tests the pointer before calling through it.
    explicit CASManager(IApplication *app);
    ~CASManager() override;
    // The vectors hold owning plain pointers, so a copied manager would delete the same variables
    // and help settings again.
    CASManager(const CASManager &) = delete;
    CASManager &operator=(const CASManager &) = delete;

    IPreferenceVariable *FindVariable(const std::wstring &name) override;
    IPreferenceVariable *AddVariable(const std::wstring &name) override;
    // The exception among the variable methods: the result is not registered and does not belong
    // to the manager.
    IPreferenceVariable *CreateVariable(const std::wstring &name) override;
    IPreferenceVariable *AddColorVariable(const std::wstring &item,
                                          const std::wstring &group,
                                          const SPrefColor &colors,
                                          int userData) override;
    IPreferenceTab *FindTab(const std::wstring &path) override;
    IPreferenceTab *AddTab(const std::wstring &path) override;
    void AddCustomTab(IPreferenceTab *tab) override;
    IHelpSettings *AddHelpSettings(const std::wstring &key,
                                   int kinds,
                                   const std::wstring &name) override;
    IHelpSettings *FindHelpSettings(const std::wstring &key) override;
    // In the typed declarations, stretch, group and position are passed on unchanged to the page.
    // C++ picks default arguments by the static type of the call, so a call through IASManager
    // uses the defaults written there, and the two sets must be kept equal.
    IPreferenceVariable *AddCheckBoxVariable(const std::wstring &name,
                                             IPreferenceTab *tab,
                                             int defaultValue,
                                             const std::wstring &caption,
                                             int stretch = 0,
                                             int group = -1,
                                             int position = -1) override;
    IPreferenceVariable *AddColorComboVariable(const std::wstring &name,
                                               IPreferenceTab *tab,
                                               int color,
                                               const std::wstring &caption,
                                               int stretch = 0,
                                               int group = -1,
                                               int position = -1) override;
    IPreferenceVariable *AddIntVariable(const std::wstring &name,
                                        IPreferenceTab *tab,
                                        int defaultValue,
                                        const std::wstring &caption,
                                        int stretch = 0,
                                        int group = -1,
                                        int position = -1) override;
    // folderBrowse stands before stretch, so the fifth argument does not mean the same as in
    // AddIntVariable: a 1 there is the stretch, here it turns on folder browsing.
    IPreferenceVariable *AddStringVariable(const std::wstring &name,
                                           IPreferenceTab *tab,
                                           const std::wstring &defaultText,
                                           const std::wstring &caption,
                                           int folderBrowse = 0,
                                           int stretch = 0,
                                           int group = -1,
                                           int position = -1) override;
    IPreferenceVariable *AddFileVariable(const std::wstring &name,
                                         IPreferenceTab *tab,
                                         const std::wstring &defaultText,
                                         const std::wstring &caption,
                                         const std::wstring &extension,
                                         const std::wstring &filter,
                                         int stretch = 0,
                                         int group = -1,
                                         int position = -1) override;
    // As with folderBrowse above, noCheck takes the fifth place and moves stretch to the sixth.
    IPreferenceVariable *AddListVariable(const std::wstring &name,
                                         IPreferenceTab *tab,
                                         const std::vector<std::wstring> &values,
                                         const std::wstring &caption,
                                         int noCheck = 0,
                                         int stretch = 0,
                                         int group = -1,
                                         int position = -1) override;
    PropertyListSignal *AddPropertyListControl(IPreferenceTab *tab,
                                               int stretch,
                                               int group,
                                               int position) override;
    IDlgPropertyCtrl *CreatePropertyList() override;
    std::vector<IPreferenceTab *> GetTabs() override;
    void SaveAll() override;
    void WriteVariables() override;
    IColorSettings *GetColorSettings() override;
    int ShowDialog(const std::wstring &path) override;
    void CloseDialog(int accept) override;

    // Start-up steps of the application.
    void CreatePreferencesDlg();
    // Puts "Preferences..." into "&Tools" when the main frame fills its menus.
    void BuildToolsMenu(IMenu *menu);
    // Once, after every component and plug-in is initialised; later calls do nothing.
    void InitColorSchemes();
    // Can also be called when no dialog exists; the pages are then notified one by one.
    void FillPreferencesDlg();

    bool IsAnyModified() const;
    void ResetEditValues();
    // Tells that CreatePreferencesDlg has run, not that a dialog exists now: the flag stays true
    // after the main window has destroyed the dialog, while GetDialog then returns null.
    bool IsDialogCreated() const { return m_bDialogCreated; }
    CTEPreferencesDlg *GetDialog() const;
    // The pointer is valid until the manager's destructor releases the pages.
    CHelpTab *GetHelpTab() const { return m_pHelpTab; }
    CHotkeyTab *GetHotkeyTab() const { return m_pHotkeyTab.get(); }

private:
    // Steps 1 and 2 of every typed declaration: the variable, loaded, placed on the page.
    CPreferenceVariable *Declare(const std::wstring &name,
                                 IPreferenceTab *tab,
                                 int stretch,
                                 int group,
                                 int position);
    // The row's caption (translated) and control kind, as every typed declaration sets them.
    static void Describe(CPreferenceVariable *variable, const std::wstring &caption, int kind);
    CPreferenceVariable *FindOwnVariable(const std::wstring &name) const;

    IApplication *m_pApp;
    // Owns the variables, in order of declaration.
    std::vector<CPreferenceVariable *> m_aVariables;
    // The same variables by case-folded name (the first of a name), for the lookups.
    QHash<QString, CPreferenceVariable *> m_hashVariables;
    // Owned here and deleted by the destructor. ShowDialog passes a fresh copy of this list to the
    // help page.
    std::vector<CHelpSettings *> m_aHelpSettings;
    // Includes the help and hotkeys pages, which also have members of their own below, so a page
    // must not be destroyed while it is still listed here.
    std::vector<IPreferenceTab *> m_aTabs;
    bool m_bDialogCreated = false;
    // A child of the main window, which destroys it; without a main window, the manager's.
    QPointer<CTEPreferencesDlg> m_pDialog;
    // Destroyed with the members, after the destructor's body has deleted the variables, so its
    // own destructor cannot use the variables it was given.
    std::unique_ptr<CColorSettings> m_pColorSettings;
    // The hotkeys page is the manager's own; the help page ends through Release.
    std::unique_ptr<CHotkeyTab> m_pHotkeyTab;
    CHelpTab *m_pHelpTab = nullptr;
    // Set by the first InitColorSchemes and not cleared again.
    bool m_bColorsInitialised = false;
    // The connected lambda captures the manager, so the connection has to end with it. As the last
    // member it is destroyed first.
    boost::signals2::scoped_connection m_toolsMenu;
};

// "Preferences..." of the "&Tools" menu: opens the preferences dialog.
class CShowPrefDlgCmd final : public CEmptyCmd
{
public:
    explicit CShowPrefDlgCmd(IASManager *manager)
        : CEmptyCmd(L"Preferences...", std::wstring())
        , m_pManager(manager)
    {}

    HotKeys GetDefaultHotKeys() override { return {}; }
    void Execute(int param) override;
    // A fixed identifier, separate from the caption passed to CEmptyCmd.
    std::wstring GetName() override { return L"CShowPrefDlgCmd"; }
    std::wstring GetCategory() override { return L"Tools"; }

private:
    // Not owned. Execute tests it for null before use.
    IASManager *m_pManager;
};

} // namespace SDK
} // namespace TE
