/*
 * Keeps the application's preference variables, the pages that show them and the dialog around
 * those pages. A typed Add method runs Declare, which finds the variable or creates and loads it
 * through AddVariable and then places it on its page, and afterwards sets the default and the
 * row's look. The vector and the hash of variables hold the same pointers and have to change
 * together. SaveAll carries edits from the dialog to the settings store, while ShowDialog prepares
 * and runs the dialog. CreatePreferencesDlg must have run first, because ShowDialog gives up
 * without a dialog.
 */
#include "Components/TEPreferences/ASManager.h"

#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"

#include "Components/TEPreferences/ColorSettings.h"
#include "Components/TEPreferences/Help/HelpSettings.h"
#include "Components/TEPreferences/Help/HelpTab.h"
#include "Components/TEPreferences/HotKeyTab.h"
#include "Components/TEPreferences/PreferenceTab.h"
#include "Components/TEPreferences/PreferencesDlg.h"
#include "Components/TEPreferences/PropertyPages.h"
#include "Components/TEPreferences/PreferenceVariable.h"
#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"
#include "Polyglot/Polyglot.h"

#include <QMainWindow>
#include <QString>

namespace TE {
namespace SDK {

namespace {

// AddVariable reads under this key and WriteVariables writes under it, so changing the text would
// leave the values already stored unread.
const wchar_t kVariablesKey[] = L"Variables";

} // namespace

// The lists are default-initialised before the body runs, so pages can be appended here at once.
// The list keeps plain pointers to the help and hotkeys pages beside the members that name them.
CASManager::CASManager(IApplication *app)
    : m_pApp(app)
{
    // CColorSettings receives the manager while its constructor is still running: the variable and
    // page lists exist but are empty, and the help and hotkeys pages are not made yet.
    m_pColorSettings = std::make_unique<CColorSettings>(this);
    // The colour page, the help page and the hotkeys page come first, in that order.
    m_pHelpTab = new CHelpTab(app);
    m_aTabs.push_back(m_pHelpTab);
    m_pHotkeyTab = std::make_unique<CHotkeyTab>(app);
    m_aTabs.push_back(m_pHotkeyTab.get());
}

// The order matters: the dialog goes while the pages and variables still exist, then the
// variables, then the pages, and last the help settings.
CASManager::~CASManager()
{
    // A dialog with a parent is left for Qt to destroy with that parent. If that has already
    // happened, the QPointer reads as null and nothing is deleted here.
    if (m_pDialog && !m_pDialog->parent())
        delete m_pDialog.data();
    TE::Base::DeleteGuarded(m_aVariables);
    for (IPreferenceTab *tab : m_aTabs)
        tab->Release();
    m_aTabs.clear();
    // The page list also holds this page as a plain pointer and the loop above calls Release
    // through it, so the owning pointer may be reset only after the loop.
    m_pHotkeyTab.reset();
    for (CHelpSettings *settings : m_aHelpSettings)
        delete settings;
    m_aHelpSettings.clear();
}

// Both the lookup and the insert in AddVariable fold the case of the name, so "Editor:Font" and
// "editor:font" reach the same variable. An unknown name gives null.
CPreferenceVariable *CASManager::FindOwnVariable(const std::wstring &name) const
{
    return m_hashVariables.value(QString::fromStdWString(name).toCaseFolded(), nullptr);
}

IPreferenceVariable *CASManager::FindVariable(const std::wstring &name)
{
    return FindOwnVariable(name);
}

// Can be called repeatedly for one name: a known variable comes back as it is, without being read
// from the store again. A new one is built with the spelling of this first call.
IPreferenceVariable *CASManager::AddVariable(const std::wstring &name)
{
    if (CPreferenceVariable *known = FindOwnVariable(name))
        return known;
    auto *variable = new CPreferenceVariable(name);
    ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    // Without an application or a settings store the variable is still created, and is fed an
    // empty text instead of a stored one.
    variable->FromRegString(registry ? registry->GetValue(kVariablesKey, name) : std::wstring(), 0);
    // The vector keeps the order of declaration for the loops that save and reset, and the hash
    // serves the lookups. A variable put into only one of them would be either unsaved or
    // impossible to find.
    m_aVariables.push_back(variable);
    m_hashVariables.insert(QString::fromStdWString(name).toCaseFolded(), variable);
    return variable;
}

// The new variable joins neither the vector nor the hash, so FindVariable does not see it, SaveAll
// does not write it and the destructor does not delete it. The caller has to look after it.
IPreferenceVariable *CASManager::CreateVariable(const std::wstring &name)
{
    return new CPreferenceVariable(name);
}

// Group and item form one name, so item "Text" in group "Editor" becomes "Editor:Text". If that
// name is already known, the colours and user data passed in are ignored and the variable is not
// handed to the colour settings a second time.
IPreferenceVariable *CASManager::AddColorVariable(const std::wstring &item,
                                                  const std::wstring &group,
                                                  const SPrefColor &colors,
                                                  int userData)
{
    const std::wstring name = group + L":" + item;
    if (IPreferenceVariable *known = FindVariable(name))
        return known;
    IPreferenceVariable *variable = AddVariable(name);
    variable->SetColor(colors, 1, 0);
    variable->SetUserData(userData);
    m_pColorSettings->AddColorVariable(group, variable);
    return variable;
}

// The path is translated first and then compared with the page names, which AddTab also builds
// from translated text. The comparison is exact, unlike the one for variables, and the first match
// wins.
IPreferenceTab *CASManager::FindTab(const std::wstring &path)
{
    const std::wstring name = TE::Polyglot::CPolyglot::LoadStr(path);
    for (IPreferenceTab *tab : m_aTabs) {
        if (tab->GetName() == name)
            return tab;
    }
    return nullptr;
}

// Components that ask for the same path share one page, since a page that is found is returned
// instead of a new one. A new page stays in the list until the destructor calls Release on it.
IPreferenceTab *CASManager::AddTab(const std::wstring &path)
{
    if (IPreferenceTab *known = FindTab(path))
        return known;
    IPreferenceTab *tab = new CPreferenceTab(TE::Polyglot::CPolyglot::LoadStr(path));
    m_aTabs.push_back(tab);
    return tab;
}

// Null is ignored, and no check is made for a page of the same name. Once in the list, the page
// gets its Release call from the destructor.
void CASManager::AddCustomTab(IPreferenceTab *tab)
{
    if (tab)
        m_aTabs.push_back(tab);
}

// Makes a new entry at each call, even for a key already in the list, in which case
// FindHelpSettings keeps returning the earlier one. The manager deletes the entries in its
// destructor.
IHelpSettings *CASManager::AddHelpSettings(const std::wstring &key,
                                           int kinds,
                                           const std::wstring &name)
{
    auto *settings = new CHelpSettings(m_pApp);
    settings->Init(key, kinds, name);
    m_aHelpSettings.push_back(settings);
    return settings;
}

IHelpSettings *CASManager::FindHelpSettings(const std::wstring &key)
{
    for (CHelpSettings *settings : m_aHelpSettings) {
        if (settings->GetKey() == key)
            return settings;
    }
    return nullptr;
}

// With a null page the variable is still loaded and later saved, but it gets no row.
CPreferenceVariable *CASManager::Declare(const std::wstring &name,
                                         IPreferenceTab *tab,
                                         int stretch,
                                         int group,
                                         int position)
{
    // The cast holds because AddVariable returns either an entry of the hash, which stores
    // CPreferenceVariable pointers, or an object it has just created as one.
    auto *variable = static_cast<CPreferenceVariable *>(AddVariable(name));
    if (tab)
        tab->AddVariable(variable, stretch, group, position);
    return variable;
}

void CASManager::Describe(CPreferenceVariable *variable, const std::wstring &caption, int kind)
{
    variable->GetViewInfo()->SetCaption(caption, 0);
    variable->GetViewInfo()->SetControlKind(kind);
}

IPreferenceVariable *CASManager::AddCheckBoxVariable(const std::wstring &name,
                                                     IPreferenceTab *tab,
                                                     int defaultValue,
                                                     const std::wstring &caption,
                                                     int stretch,
                                                     int group,
                                                     int position)
{
    CPreferenceVariable *variable = Declare(name, tab, stretch, group, position);
    variable->SetInt(defaultValue, 1, 0);
    Describe(variable, caption, IVarViewInfo::CheckBox);
    // The check box is recorded in two places, the view info through Describe and the property
    // info here. The other typed declarations leave the property info alone.
    variable->GetPropInfo()->SetCheckBox();
    return variable;
}

IPreferenceVariable *CASManager::AddColorComboVariable(const std::wstring &name,
                                                       IPreferenceTab *tab,
                                                       int color,
                                                       const std::wstring &caption,
                                                       int stretch,
                                                       int group,
                                                       int position)
{
    CPreferenceVariable *variable = Declare(name, tab, stretch, group, position);
    // One colour fills both halves of the pair and the flag marks the second as transparent. A
    // colour of 255, for example, gives nFirst 255, nSecond 255 and nFlags SecondTransparent.
    SPrefColor colors;
    colors.nFirst = color;
    colors.nSecond = color;
    colors.nFlags = SPrefColor::SecondTransparent;
    variable->SetColor(colors, 1, 0);
    Describe(variable, caption, IVarViewInfo::ColorCombo);
    return variable;
}

IPreferenceVariable *CASManager::AddIntVariable(const std::wstring &name,
                                                IPreferenceTab *tab,
                                                int defaultValue,
                                                const std::wstring &caption,
                                                int stretch,
                                                int group,
                                                int position)
{
    CPreferenceVariable *variable = Declare(name, tab, stretch, group, position);
    variable->SetInt(defaultValue, 1, 0);
    Describe(variable, caption, IVarViewInfo::Edit);
    return variable;
}

IPreferenceVariable *CASManager::AddStringVariable(const std::wstring &name,
                                                   IPreferenceTab *tab,
                                                   const std::wstring &defaultText,
                                                   const std::wstring &caption,
                                                   int folderBrowse,
                                                   int stretch,
                                                   int group,
                                                   int position)
{
    CPreferenceVariable *variable = Declare(name, tab, stretch, group, position);
    variable->SetString(defaultText, 1, 0);
    Describe(variable, caption, IVarViewInfo::Edit);
    // A folder row has the same Edit control kind as a plain text row; only this flag tells them
    // apart.
    if (folderBrowse)
        variable->GetViewInfo()->SetFlag();
    return variable;
}

IPreferenceVariable *CASManager::AddFileVariable(const std::wstring &name,
                                                 IPreferenceTab *tab,
                                                 const std::wstring &defaultText,
                                                 const std::wstring &caption,
                                                 const std::wstring &extension,
                                                 const std::wstring &filter,
                                                 int stretch,
                                                 int group,
                                                 int position)
{
    CPreferenceVariable *variable = Declare(name, tab, stretch, group, position);
    variable->SetString(defaultText, 1, 0);
    Describe(variable, caption, IVarViewInfo::Edit);
    // The row stays an Edit control, and the extension and filter are what set it apart from a
    // plain string row.
    variable->GetViewInfo()->SetBrowseInfo(extension, filter);
    return variable;
}

IPreferenceVariable *CASManager::AddListVariable(const std::wstring &name,
                                                 IPreferenceTab *tab,
                                                 const std::vector<std::wstring> &values,
                                                 const std::wstring &caption,
                                                 int noCheck,
                                                 int stretch,
                                                 int group,
                                                 int position)
{
    CPreferenceVariable *variable = Declare(name, tab, stretch, group, position);
    // A list has no default parameter, so an empty text goes where the other declarations pass
    // their default.
    variable->SetString(std::wstring(), 1, 0);
    Describe(variable, caption, IVarViewInfo::ListCombo);
    variable->GetViewInfo()->SetValueList(values, noCheck);
    return variable;
}

// A page is required here, while the typed declarations accept null. The page gets the creator
// object, and the caller gets the same object back as the signal to connect to.
PropertyListSignal *CASManager::AddPropertyListControl(IPreferenceTab *tab,
                                                       int stretch,
                                                       int group,
                                                       int position)
{
    TE_ASSERT(tab);
    auto *creator = new CTEPreferencesPropertyListCreator;
    tab->AddCustomControl(creator, stretch, group, position);
    return creator;
}

// The manager keeps no pointer to the new list, so its lifetime is up to the caller.
IDlgPropertyCtrl *CASManager::CreatePropertyList()
{
    return new CTEPreferencesPropertyList;
}

// Returns a copy of the list, so pages added later do not appear in it, and changing it does not
// affect the manager. The page objects themselves are shared.
std::vector<IPreferenceTab *> CASManager::GetTabs()
{
    return m_aTabs;
}

// Edits are committed before the signal, so that listeners find the new values, and the store is
// written after it, so that values changed by a listener are written as well.
void CASManager::SaveAll()
{
    for (CPreferenceVariable *variable : m_aVariables)
        variable->CommitEdit();
    sigSaved();
    WriteVariables();
}

// Writes every declared variable, modified or not, and does not commit pending edits; SaveAll does
// that first. Without a settings store the help settings are not saved either.
void CASManager::WriteVariables()
{
    ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry)
        return;
    for (CPreferenceVariable *variable : m_aVariables)
        registry->SetValue(kVariablesKey, variable->GetName(), variable->ToRegString());
    for (CHelpSettings *settings : m_aHelpSettings)
        settings->Save();
}

IColorSettings *CASManager::GetColorSettings()
{
    return m_pColorSettings.get();
}

// Blocks in exec until the dialog is closed and returns its result. Without a dialog it returns 0,
// the same number as QDialog::Rejected.
int CASManager::ShowDialog(const std::wstring &path)
{
    if (!m_pDialog)
        return 0;
    ResetEditValues();
    // Handed over at each showing, so help settings added since the last one are included. The
    // vector is built from iterators because a vector of CHelpSettings pointers does not convert
    // to one of IHelpSettings pointers.
    m_pHelpTab->SetHelpSettings(std::vector<IHelpSettings *>(m_aHelpSettings.begin(), m_aHelpSettings.end()));
    m_pDialog->SelectPage(path);
    return m_pDialog->exec();
}

CTEPreferencesDlg *CASManager::GetDialog() const
{
    return m_pDialog.data();
}

// Does nothing unless the dialog is on screen. Accepting or rejecting it ends the exec call in
// ShowDialog, which then returns the matching result.
void CASManager::CloseDialog(int accept)
{
    if (!m_pDialog || !m_pDialog->isVisible())
        return;
    if (accept)
        m_pDialog->accept();
    else
        m_pDialog->reject();
}

void CASManager::CreatePreferencesDlg()
{
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    // The connection must be made before the frame fills its menus, or the entry is missing.
    // Assigning to a scoped connection drops the previous one, so a second call does not add the
    // entry twice.
    if (frame)
        m_toolsMenu = frame->sigFillMenu.connect([this](IMenu *menu) { BuildToolsMenu(menu); });
    if (!m_pDialog)
        m_pDialog = new CTEPreferencesDlg(frame ? frame->GetMainWindow() : nullptr, m_pApp);
    m_bDialogCreated = true;
}

void CASManager::BuildToolsMenu(IMenu *menu)
{
    MenuItemPtr tools = menu->GetMenuItem({})->InsertSubMenu(new CEmptyCmd(L"&Tools"), 4);
    tools->InsertSeparator(-1);
    ICommand *command = new CShowPrefDlgCmd(this);
    // On macOS, Qt moves an action with this role into the application menu.
    tools->InsertCommand(command, -1, 0, QAction::PreferencesRole);
}

void CASManager::InitColorSchemes()
{
    if (m_bColorsInitialised)
        return;
    // Set before the call, so that a nested call made while the colour settings initialise returns
    // at once.
    m_bColorsInitialised = true;
    m_pColorSettings->Init(m_pApp);
}

// With a dialog, filling is left to the dialog; without one, the pages are notified directly, so
// that their work in OnDialogOpened still takes place.
void CASManager::FillPreferencesDlg()
{
    if (m_pDialog) {
        m_pDialog->FillSections(this);
        return;
    }
    for (IPreferenceTab *tab : m_aTabs)
        tab->OnDialogOpened();
}

// Looks only at variables made through AddVariable and stops at the first modified one. Help
// settings and variables from CreateVariable do not count.
bool CASManager::IsAnyModified() const
{
    for (CPreferenceVariable *variable : m_aVariables) {
        if (variable->IsModified())
            return true;
    }
    return false;
}

void CASManager::ResetEditValues()
{
    for (CPreferenceVariable *variable : m_aVariables)
        variable->CurrentToSaved();
}

// Returns only after the dialog has closed, since ShowDialog runs it modally. A null manager makes
// the command do nothing.
void CShowPrefDlgCmd::Execute(int param)
{
    Q_UNUSED(param)
    if (m_pManager)
        m_pManager->ShowDialog(std::wstring());
}

} // namespace SDK
} // namespace TE
