/*
 * Finds style sheets in the program's and the user's style folders, applies one to the whole
 * application and manages the user's own styles. LoadStyles fills the map from style name to sheet
 * file and picks the style to start with. Choosing, refreshing, copying, deleting, editing and
 * importing lead to ApplyStyle, which loads the sheet, records the new current style, stores the
 * choice and raises the change signal. Between HoldStyleSheet and ReleaseStyleSheet the sheet and
 * the signal are held back and delivered once. After a style is added or removed the menu is
 * rebuilt from the map.
 */
#include "App/MainFrame/AppLookManager.h"

#include "App/MainFrame/AppLookPreferencesTab.h"
#include "App/MainFrame/MainFrm.h"
#include "App/MainFrame/StyleSheetLoader.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Choosers.h"
#include "Lib/MessageBox.h"
#include "Lib/ZipArchive.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>

namespace {

const QString kDefaultStyle = QStringLiteral("VSCode");
const QString kStyleFile = QStringLiteral("style.qss");

// Styles of earlier versions that are gone: a stored choice of one reads as the default.
bool IsRetiredStyle(const QString &name)
{
    return name == QLatin1String("Tessel Dark") || name == QLatin1String("Tessel Light")
           || name == QLatin1String("Modern Light");
}

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

CAppLookManager::CAppLookManager(TE::SDK::IMainFrame *frame, TE::SDK::IApplication *app)
    : m_pFrame(frame)
    , m_pApp(app)
{
    setObjectName(QStringLiteral("CAppLookManager"));
}

CAppLookManager::~CAppLookManager() = default;

QString CAppLookManager::UserStylesFolder() const
{
    // The folder name is appended without a separator, so the user data path has to end in one.
    return Q(m_pApp->GetUserDataPath()) + QStringLiteral("userstyles");
}

void CAppLookManager::ShowError(const QString &text)
{
    TE::Base::ShowMessage(m_pFrame ? m_pFrame->GetMainWindow() : nullptr,
                          QMessageBox::Warning,
                          QStringLiteral("Error"),
                          text,
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

void CAppLookManager::ScanStyles(const QString &folder, bool builtIn)
{
    const QDir dir(folder);
    // Only direct subfolders count, and the folder name becomes the style name; symbolic links are
    // skipped.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        if (builtIn && IsRetiredStyle(name))
            continue;
        const QString file = dir.filePath(name) + QLatin1Char('/') + kStyleFile;
        // An entry of the same name is overwritten. LoadStyles scans the user's folder last, so a
        // user style takes the place of a built-in one with the same name.
        if (QFileInfo::exists(file))
            m_styles[name] = file;
    }
}

void CAppLookManager::LoadStyles()
{
    // A screen change loads and applies the current style again, and listeners get the change
    // signal although the name is the same.
    if (m_pFrame)
        m_screenChanged = m_pFrame->sigScreenChanged.connect([this] { ApplyStyle(m_sCurrent, true); });
    const QString userStyles = UserStylesFolder();
    if (!TE::Base::FolderExists(userStyles.toStdWString()))
        TE::Base::MakePath(userStyles.toStdWString());
    ScanStyles(Q(m_pApp->GetAppPath()) + QStringLiteral("Data/Styles"), true);
    ScanStyles(userStyles, false);

    TE::SDK::ITERegistryManager *registry = m_pApp->GetRegistryManager();
    QString name;
    bool raise = false;
    if (registry) {
        // A name found under Themes takes precedence over the stored choice and makes this first
        // ApplyStyle raise the change signal; an ordinary start applies the style silently.
        name = Q(registry->GetValue(L"Themes", L"init"));
        if (!name.isEmpty()) {
            registry->DeleteKey(L"Themes/init");
            raise = true;
        } else {
            name = Q(registry->GetValue(L"Variables", L"applook_style"));
        }
    }
    if (IsRetiredStyle(name))
        name = kDefaultStyle;
    if (TE::SDK::IASManager *preferences = m_pApp->GetASManager())
        preferences->AddCustomTab(new CAppLookPreferencesTab(this));
    // A stored name whose folder is gone falls back to the default. If the default is not in the
    // map either, ApplyStyle returns without changing anything.
    if (m_styles.empty() || !m_styles.count(name))
        name = kDefaultStyle;
    ApplyStyle(name, raise);
}

// An unknown name is ignored silently and an empty sheet brings a warning; in both cases the
// current style, the stored choice and the sheet on screen stay as they were.
void CAppLookManager::ApplyStyle(const QString &name, bool raiseSignal)
{
    const auto found = m_styles.find(name);
    if (found == m_styles.end())
        return;
    CStyleSheetLoader loader(m_pApp);
    const QString text = loader.LoadStyleSheet(found->second, m_params);
    if (text.isEmpty()) {
        TE::Base::ShowMessage(m_pFrame ? m_pFrame->GetMainWindow() : nullptr,
                              QMessageBox::Warning,
                              QStringLiteral("Warning"),
                              QStringLiteral("Cannot read stylesheet ") + found->second,
                              QMessageBox::Ok,
                              QMessageBox::Ok);
        return;
    }
    // During a hold only the newest text is kept, so several calls cost a single setStyleSheet at
    // the release.
    if (m_bSheetHeld)
        m_sHeldSheet = text;
    else if (qApp)
        qApp->setStyleSheet(text);
    // The old name has to be taken before m_sCurrent is overwritten: going from A to B gives
    // sPrevStyle A and sName B, while a refresh of B gives B in both.
    m_params.sPrevStyle = m_sCurrent.toStdWString();
    m_params.sName = name.toStdWString();
    m_sCurrent = name;
    if (TE::SDK::ITERegistryManager *registry = m_pApp->GetRegistryManager())
        registry->SetValue(L"Variables", L"applook_style", name.toStdWString());
    // This comes after m_sCurrent is set, because the style commands compare their name with it in
    // Update to place the check mark.
    if (auto *frame = dynamic_cast<CMainFrame *>(m_pFrame))
        frame->RefreshCommandStates();
    if (m_bSheetHeld)
        m_bSignalHeld = m_bSignalHeld || raiseSignal;
    else if (raiseSignal)
        sigStyleChanged(m_params);
}

void CAppLookManager::HoldStyleSheet()
{
    // Holds do not nest: a second call adds nothing, and the first release ends the hold.
    m_bSheetHeld = true;
}

void CAppLookManager::ReleaseStyleSheet()
{
    if (!m_bSheetHeld)
        return;
    m_bSheetHeld = false;
    // The held state is copied and reset before the sheet is set and the signal raised, so a
    // handler that applies a style or starts a new hold finds nothing left over from this one.
    const QString text = m_sHeldSheet;
    const bool raise = m_bSignalHeld;
    m_sHeldSheet.clear();
    m_bSignalHeld = false;
    // The text is null when no style was applied during the hold, because ApplyStyle does not
    // store an empty sheet and clear makes the string null again. The sheet on screen is then left
    // alone.
    if (!text.isNull() && qApp)
        qApp->setStyleSheet(text);
    if (raise)
        sigStyleChanged(m_params);
}

void CAppLookManager::FillStylesMenu(TE::SDK::MenuItemPtr viewMenu)
{
    if (!viewMenu)
        return;
    // The submenu is kept so that later changes to the set of styles can refill it in place.
    m_pStylesMenu = viewMenu->InsertSubMenu(new TE::SDK::CEmptyCmd(L"Visual Style"), -1);
    RebuildStylesMenu();
}

void CAppLookManager::RebuildStylesMenu()
{
    // Before FillStylesMenu has made the submenu there is nothing to refill; the styles are picked
    // up when it is made.
    if (!m_pStylesMenu)
        return;
    m_pStylesMenu->RemoveAll();
    for (const auto &style : m_styles) {
        TE::SDK::ICommand *command = new CChangeAppLookCmd(style.first, this);
        m_pStylesMenu->InsertCommand(command, -1, 0);
    }
    m_pStylesMenu->InsertSeparator(-1);
    TE::SDK::ICommand *command = new CRefreshStyleCmd(this);
    m_pStylesMenu->InsertCommand(command, -1, 0);
    m_pStylesMenu->InsertSeparator(-1);
    command = new CStylePreferencesCmd(m_pApp);
    m_pStylesMenu->InsertCommand(command, -1, 0);
    if (m_pFrame)
        m_pFrame->RebuildMenuBar();
}

bool CAppLookManager::IsUserStyle(const QString &name) const
{
    const auto found = m_styles.find(name);
    if (found == m_styles.end())
        return false;
    // The sheet's path decides, not a stored mark: a style is the user's own when the path
    // contains the user styles folder, in whatever letter case. An unknown name counts as not the
    // user's.
    return found->second.contains(UserStylesFolder(), Qt::CaseInsensitive);
}

QString CAppLookManager::GetStyleFolder()
{
    const auto found = m_styles.find(m_sCurrent);
    if (found == m_styles.end())
        return QString();
    const QFileInfo file(found->second);
    if (!file.exists())
        return QString();
    // The result is the canonical folder with links resolved, or an empty string when the current
    // style is not in the map or its sheet is gone from disk.
    return QFileInfo(file.absolutePath()).canonicalFilePath();
}

TE::SDK::IAppLookManager::SStyleParams CAppLookManager::GetStyleInfo()
{
    return m_params;
}

// All checks come before the first write: the source has to be known, the new name has to be free
// both in the map and on disk, and it has to be a plain folder name. A successful copy becomes the
// current style at once.
bool CAppLookManager::CopyStyle(const QString &source, const QString &newName)
{
    const QString prefix = QStringLiteral("Cannot copy style.\n");
    const auto found = m_styles.find(source);
    if (found == m_styles.end()) {
        ShowError(prefix + QStringLiteral("Undefined style ") + source);
        return false;
    }
    if (m_styles.count(newName)) {
        ShowError(prefix + QStringLiteral("Style ") + newName + QStringLiteral(" already exists."));
        return false;
    }
    const QString target = UserStylesFolder() + QLatin1Char('/') + newName;
    if (QDir(target).exists()) {
        ShowError(prefix + QStringLiteral("Directory ") + target + QStringLiteral(" already exists."));
        return false;
    }
    // A name is one folder inside the user's styles, never a path.
    if (newName.contains(QLatin1Char('/')) || newName.contains(QLatin1Char('\\'))
        || newName == QLatin1String(".") || newName == QLatin1String("..")) {
        ShowError(prefix + QStringLiteral("Cannot copy directory ") + source + QStringLiteral("\n to ") + target);
        return false;
    }
    const QString sourceFolder = QFileInfo(found->second).absolutePath();
    if (!QDir(sourceFolder).exists()) {
        ShowError(prefix + QStringLiteral("Directory for style ") + source + QStringLiteral(" not exists."));
        return false;
    }
    const QString canonical = QFileInfo(sourceFolder).canonicalFilePath();
    if (!TE::Base::CopyFolder(canonical, target)) {
        ShowError(prefix + QStringLiteral("Cannot copy directory ") + canonical + QStringLiteral("\n to ") + target);
        return false;
    }
    // The new entry points at the copied sheet: copying VSCode as Mine gives Mine/style.qss under
    // the user's styles folder.
    m_styles[newName] = target + QLatin1Char('/') + kStyleFile;
    RebuildStylesMenu();
    ApplyStyle(newName, true);
    return true;
}

bool CAppLookManager::DeleteStyle(const QString &name)
{
    // Only the user's own styles can go; a built-in style is never touched.
    if (m_styles.count(name) && !IsUserStyle(name))
        return false;
    QWidget *parent = m_pFrame ? m_pFrame->GetMainWindow() : nullptr;
    const int answer = TE::Base::ShowMessage(parent,
                                             QMessageBox::Question,
                                             QStringLiteral("Warning"),
                                             QStringLiteral("Are you sure you want to delete '") + name
                                                 + QStringLiteral("' style?"),
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return false;
    const auto found = m_styles.find(name);
    if (found == m_styles.end()) {
        ShowError(QStringLiteral("Cannot delete style.\nUndefined style ") + name);
        return false;
    }
    // Both paths are made canonical so that links and dot segments are resolved before they are
    // compared; a folder that does not exist gives an empty string and is refused. The test for
    // inequality keeps the user styles folder itself, with every style in it, from being removed.
    const QString folder = QFileInfo(QFileInfo(found->second).absolutePath()).canonicalFilePath();
    const QString userStyles = QFileInfo(UserStylesFolder()).canonicalFilePath();
    const bool insideUserStyles = !folder.isEmpty() && !userStyles.isEmpty() && folder != userStyles
                                  && TE::Base::IsPathInside(userStyles, folder);
    if (!insideUserStyles || !QDir(folder).removeRecursively()) {
        ShowError(QStringLiteral("Cannot delete style.\nCannot delete directory ") + folder);
        return false;
    }
    // The entry goes only after the folder was removed, so a style whose deletion failed stays in
    // the menu.
    m_styles.erase(name);
    RebuildStylesMenu();
    // The first style left in the map is applied, whether or not the deleted one was in use.
    if (!m_styles.empty())
        ApplyStyle(m_styles.begin()->first, true);
    return true;
}

// A user style is opened in the editor directly; a built-in one is first copied under a name the
// user enters, and the copy is opened, so the built-in sheet stays unchanged. Cancelling the
// dialog or a failed copy returns false and opens nothing. An unknown name takes the copying route
// too and fails there with a message.
bool CAppLookManager::EditStyle(const QString &name)
{
    QString style = name;
    if (!IsUserStyle(style)) {
        CNewStyleDlg dialog(nullptr);
        if (TE::Base::ShowDialog(dialog) != QDialog::Accepted)
            return false;
        if (!CopyStyle(style, dialog.GetName()))
            return false;
        style = dialog.GetName();
    }
    const auto found = m_styles.find(style);
    if (found != m_styles.end()) {
        const QString path = found->second;
        ApplyStyle(style, true);
        if (TE::SDK::IDocManager *documents = m_pApp->GetDocManager())
            documents->OpenFile(path.toStdWString(), nullptr);
    }
    return true;
}

// Gives the name of the imported style, which is then already current, or an empty string when the
// user cancels or a step fails.
QString CAppLookManager::ImportStyle()
{
    const QString file = TE::Base::ChooseOpenFile(m_pFrame ? m_pFrame->GetMainWindow() : nullptr,
                                                  QStringLiteral("Browse"),
                                                  QString(),
                                                  QStringLiteral("*.zip"));
    if (file.isEmpty())
        return QString();
    const QStringList entries = TE::Base::ListZipEntries(file.toStdWString());
    if (entries.isEmpty()) {
        // Not an archive, or a damaged one: say so rather than doing nothing.
        ShowError(QStringLiteral("Cannot unpack zip file"));
        return QString();
    }
    QString sheetEntry;
    // The first matching entry in archive order decides which folder is imported; further sheets
    // in the archive are not looked at.
    for (const QString &entry : entries) {
        if (entry.contains(QStringLiteral("/style.qss"), Qt::CaseInsensitive)) {
            sheetEntry = entry;
            break;
        }
    }
    // One slash is allowed: Mine/style.qss passes and gives the name Mine, while
    // Pack/Mine/style.qss has two and is refused.
    if (sheetEntry.isEmpty() || sheetEntry.count(QLatin1Char('/')) > 1) {
        ShowError(QStringLiteral("Not TesselIDE style"));
        return QString();
    }
    // The style is the folder that holds the sheet; only that folder is unpacked.
    const QString name = sheetEntry.left(sheetEntry.indexOf(QLatin1Char('/')));
    const QString target = UserStylesFolder() + QLatin1Char('/') + name;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        ShowError(QStringLiteral("Not TesselIDE style"));
        return QString();
    }
    // The disk is checked as well as the map, because a folder without a sheet is not in the map
    // and would otherwise be unpacked into.
    if (m_styles.count(name) || QFileInfo::exists(target)) {
        ShowError(QStringLiteral("Cannot import style.\nStyle ") + name + QStringLiteral(" already exists."));
        return QString();
    }
    if (!TE::Base::ExtractZipArchive(file.toStdWString(),
                                     target.toStdWString(),
                                     false,
                                     (name + QLatin1Char('/')).toStdWString())) {
        ShowError(QStringLiteral("Cannot unpack zip file"));
        return QString();
    }
    // The path uses the entry's own spelling, since the search ignored letter case and the sheet
    // may be called Style.qss. The style is registered only once this file is found on disk.
    const QString path = UserStylesFolder() + QLatin1Char('/') + sheetEntry;
    if (!QFileInfo::exists(path))
        return QString();
    m_styles[name] = path;
    RebuildStylesMenu();
    ApplyStyle(name, true);
    return name;
}

CChangeAppLookCmd::CChangeAppLookCmd(const QString &style, CAppLookManager *manager)
    : CEmptyCmd(style.toStdWString(), std::wstring())
    , m_sStyle(style)
    , m_pManager(manager)
{}

void CChangeAppLookCmd::Execute(int)
{
    m_pManager->ApplyStyle(m_sStyle, true);
}

void CChangeAppLookCmd::Update(TE::SDK::ICommandUI *ui)
{
    // The mark follows the style in effect, so after a failed ApplyStyle it stays on the old one.
    if (ui)
        ui->SetCheck(m_sStyle == m_pManager->GetCurrentStyle() ? 1 : 0);
}

CRefreshStyleCmd::CRefreshStyleCmd(CAppLookManager *manager)
    : CEmptyCmd(L"Refresh current style", std::wstring())
    , m_pManager(manager)
{}

void CRefreshStyleCmd::Execute(int)
{
    // Going through ApplyStyle with the unchanged name loads the sheet again, which brings edits
    // to it onto the screen.
    m_pManager->ApplyStyle(m_pManager->GetCurrentStyle(), true);
}

CStylePreferencesCmd::CStylePreferencesCmd(TE::SDK::IApplication *app)
    : CEmptyCmd(L"Preferences", std::wstring())
    , m_pApp(app)
{}

void CStylePreferencesCmd::Execute(int)
{
    if (TE::SDK::IASManager *preferences = m_pApp->GetASManager())
        preferences->ShowDialog(L"IDE/Visual styles");
}
