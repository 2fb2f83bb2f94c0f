/*
 * Keeps the settings and parser-cache entries of a portable copy in memory and moves them between
 * memory and disk. The constructor decides from the marker file whether the copy is portable,
 * loads the data file and then starts to count changes. Writes go into the table and raise the
 * change flag, while reads throw as long as nothing was loaded. The disk is touched again in the
 * destructor, which saves the data or removes the marker, depending on the switch. The preferences
 * page flips that switch and tells the registry manager.
 */
#include "App/App/PoVerManager.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPlugin.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>


namespace TE {
namespace SDK {

namespace {

const char kFolder[] = "Portable/";
const char kMarker[] = "Portable.hed";
const char kDataFile[] = "Portable.tev";
// What a read while the data is not loaded throws; the settings store answers from the
// platform settings instead.
constexpr int kNotLoaded = -79;

// Keys separate segments with "\" or "/" alike.
std::wstring Normalised(std::wstring text)
{
    for (wchar_t &c : text) {
        if (c == L'\\')
            c = L'/';
    }
    return text;
}

// Trailing separators go too, so "Dialogs\Find\" and "Dialogs/Find" both give "Dialogs/Find".
// UnderKey appends its own "@" or "/" and would miss the values after a doubled one.
std::wstring NormalisedKey(const std::wstring &key)
{
    std::wstring result = Normalised(key);
    while (!result.empty() && result.back() == L'/')
        result.pop_back();
    return result;
}

bool StartsWith(const std::wstring &text, const std::wstring &prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Whether the value at path lies at the key or below it: the key ends at a segment
// boundary ("Dialogs" holds "Dialogs@x" and "Dialogs/Find@x", not "OldDialogs@x").
bool UnderKey(const std::wstring &path, const std::wstring &normalisedKey)
{
    const std::wstring normalisedPath = Normalised(path);
    return StartsWith(normalisedPath, normalisedKey + L"@") || StartsWith(normalisedPath, normalisedKey + L"/");
}

} // namespace

CPoVerManager::CPoVerManager(const QString &appFolder)
    : m_sAppFolder(appFolder)
{
    if (!m_sAppFolder.isEmpty() && !m_sAppFolder.endsWith(QLatin1Char('/'))
        && !m_sAppFolder.endsWith(QLatin1Char('\\')))
        m_sAppFolder += QLatin1Char('/');
    m_nInUse = 1;
    DecidePortableFlag();
    Load();
    // Changes count from here on: a run that sets nothing leaves the files as they are.
    m_nChanged = 0;
}

CPoVerManager::~CPoVerManager()
{
    if (m_nChanged == 1) {
        // With the switch off only the marker goes. The data file stays, but Load does not read it
        // once the marker is gone.
        if (m_settings.m_nEnabled != 0)
            Save();
        else if (QFile::exists(MarkerPath()))
            QFile::remove(MarkerPath());
    }
}

// The pointer is not owned, yet a failed save in the destructor still uses it, so an application
// that goes earlier has to be detached with null.
void CPoVerManager::AttachApplication(IApplication *app)
{
    m_pApp = app;
    m_pageConnection.disconnect();
    if (app)
        m_pageConnection = app->sigReserved6.connect([this] { BuildPreferencesPage(); });
}

QString CPoVerManager::MarkerPath() const
{
    return m_sAppFolder + QLatin1String(kFolder) + QLatin1String(kMarker);
}

QString CPoVerManager::DataFilePath() const
{
    return m_sAppFolder + QLatin1String(kFolder) + QLatin1String(kDataFile);
}

void CPoVerManager::DecidePortableFlag()
{
    const QString marker = MarkerPath();
    if (!QFile::exists(marker)) {
        m_settings.m_nEnabled = 0;
        return;
    }
    // A program folder redirected into the Windows virtual store is no portable copy.
    m_settings.m_nEnabled = marker.toLower().contains(QLatin1String("\\appdata\\local\\virtualstore\\")) ? 0 : 1;
}

void CPoVerManager::Load()
{
    m_nNotLoaded = 0;
    m_bKeepAside = false;
    m_table.clear();
    if (!QFile::exists(DataFilePath()) || !QFile::exists(MarkerPath())) {
        m_nNotLoaded = 1;
        return;
    }
    switch (ReadPortableFile(DataFilePath(), m_table, m_entries)) {
    case EPortableRead::Loaded:
        break;
    case EPortableRead::Missing:
        m_nNotLoaded = 1;
        break;
    case EPortableRead::Unusable:
        // Reads are refused as for a missing file, but this file may still hold something worth
        // keeping, so Save moves it aside instead of replacing it.
        m_nNotLoaded = 1;
        m_bKeepAside = true;
        break;
    }
}

void CPoVerManager::Save()
{
    const QString folder = m_sAppFolder + QLatin1String(kFolder);
    if (!QDir().mkpath(folder)) {
        ReportSaveFailure();
        return;
    }
    const QString path = DataFilePath();
    if (m_bKeepAside && QFile::exists(path)) {
        // The file this run could not use stays beside the new one.
        QString aside = path + QLatin1String(".broken");
        // Takes the first free name, so earlier copies survive: with ".broken" and ".broken.1"
        // present the loop stops at ".broken.2".
        for (int i = 1; QFile::exists(aside); ++i)
            aside = path + QLatin1String(".broken.") + QString::number(i);
        // If the move fails nothing is written, because the write would replace the very file to
        // be kept.
        if (!QFile::rename(path, aside)) {
            ReportSaveFailure();
            return;
        }
        m_bKeepAside = false;
    }
    if (!WritePortableFile(path, m_table, m_entries))
        ReportSaveFailure();
}

void CPoVerManager::ReportSaveFailure()
{
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    QWidget *parent = frame ? frame->GetMainWindow() : nullptr;
    TE::Base::ShowMessage(parent, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("Cannot save settings(portable)!!!"), QMessageBox::Ok, QMessageBox::Ok);
}

std::wstring CPoVerManager::GetValue(const std::wstring &key, const std::wstring &name)
{
    // Loading at construction settles this. SetValue does not lift it, so values set in such a run
    // are kept for saving but cannot be read back here.
    if (m_nNotLoaded)
        throw kNotLoaded;
    // A read adds nothing: a value never stored stays absent for IsKeyExist.
    const auto found = m_table.find(key + L"@" + name);
    // A stored empty text, a missing value and a deleted one look alike to the caller; only the
    // first counts for IsKeyExist.
    if (found == m_table.end() || found->second.deleted)
        return std::wstring();
    return found->second.text;
}

bool CPoVerManager::IsKeyExist(const std::wstring &key)
{
    if (m_nNotLoaded)
        throw kNotLoaded;
    const std::wstring normalisedKey = NormalisedKey(key);
    // Paths keep the separators they were stored with, so the table's order need not group the
    // values of a key and the whole table is searched.
    for (const auto &item : m_table) {
        if (!item.second.deleted && UnderKey(item.first, normalisedKey))
            return true;
    }
    return false;
}

void CPoVerManager::SetValue(const std::wstring &key, const std::wstring &name, const std::wstring &value)
{
    SPoVerRecord &record = m_table[key + L"@" + name];
    record.text = value;
    record.deleted = false;
    m_nChanged = 1;
}

void CPoVerManager::DeleteKey(const std::wstring &key)
{
    const std::wstring normalisedKey = NormalisedKey(key);
    // Records are marked, not erased, so the file still lists them as "n/a" and the deletion is
    // known after the next load.
    for (auto &item : m_table) {
        if (UnderKey(item.first, normalisedKey)) {
            item.second.text = kPoVerDeleted;
            item.second.bytes.clear();
            item.second.deleted = true;
        }
    }
    m_nChanged = 1;
}

bool CPoVerManager::HasParserCacheEntry(IPlugin *plugin) const
{
    if (!plugin)
        return false;
    const std::wstring name = plugin->GetPluginName();
    for (const SParserCacheEntry &entry : m_entries) {
        if (entry.name == name)
            return true;
    }
    return false;
}

// For an unknown name both outputs keep what the caller put in. Mind the parameter order: second
// comes before first.
void CPoVerManager::GetParserCacheEntry(const std::wstring &name, std::wstring &second, std::wstring &first) const
{
    for (const SParserCacheEntry &entry : m_entries) {
        if (entry.name == name) {
            second = entry.second;
            first = entry.first;
            return;
        }
    }
}

void CPoVerManager::SetParserCacheEntry(const std::wstring &name, const std::wstring &second, const std::wstring &first)
{
    // A pair is stored complete or not at all; emptying an entry is left to ClearParserCacheEntry.
    if (second.empty() || first.empty())
        return;
    m_nChanged = 1;
    for (SParserCacheEntry &entry : m_entries) {
        if (entry.name == name) {
            entry.first = first;
            entry.second = second;
            return;
        }
    }
    m_entries.push_back({name, first, second});
}

void CPoVerManager::ClearParserCacheEntry(const std::wstring &name)
{
    for (SParserCacheEntry &entry : m_entries) {
        if (entry.name == name) {
            if (!entry.first.empty() || !entry.second.empty()) {
                entry.first.clear();
                entry.second.clear();
                m_nChanged = 1;
            }
            return;
        }
    }
    // The empty entry records the name, so HasParserCacheEntry answers true from now on.
    m_entries.push_back({name, std::wstring(), std::wstring()});
    m_nChanged = 1;
}

void CPoVerManager::BuildPreferencesPage()
{
    IASManager *prefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    IPreferenceTab *tab = prefs ? prefs->AddTab(L"IDE/Portable") : nullptr;
    if (!tab)
        return;
    tab->AddItem(QRect(QPoint(10, 15), QPoint(420, 95)),
                 TE::Polyglot::CPolyglot::LoadStr(
                     std::wstring(L"The Portable Version option makes possible the application to be used on "
                                  L"different system, with a same state, as it used locally, by saving all the "
                                  L"data within the Tessel data folder.")),
                 0);
    tab->AddText(0, L"Settings:");

    m_settings.m_pStandard = prefs->AddIntVariable(L"Portable:Standard", tab, 0, L"Standard");
    if (m_settings.m_pStandard) {
        // Both switches are set from the marker's verdict, Standard as the opposite of Portable,
        // whatever the preferences held.
        m_settings.m_pStandard->SetInt(m_settings.m_nEnabled == 0 ? 1 : 0);
        m_settings.m_pStandard->GetViewInfo()->SetControlKind(5);
    }
    m_settings.m_pEnable = prefs->AddIntVariable(L"Portable:Enable", tab, 0, L"Portable");
    if (m_settings.m_pEnable) {
        m_settings.m_pEnable->SetInt(m_settings.m_nEnabled);
        m_settings.m_pEnable->GetViewInfo()->SetControlKind(5);
    }
    m_settings.m_pSaveAnyway = prefs->AddIntVariable(L"Portable:SaveAnyway", tab, 1, L"Save to registry anyway");
    if (m_settings.m_pSaveAnyway) {
        // Unlike the two above, this one is read from the preferences, and the handler keeps the
        // copy that GetSaveAnyway returns current.
        m_settings.m_nSaveAnyway = m_settings.m_pSaveAnyway->GetInt();
        m_saveAnywayConnection = m_settings.m_pSaveAnyway->sigValueChanged.connect(
            [this](IPreferenceVariable *variable) { m_settings.m_nSaveAnyway = variable->GetInt(); });
    }
    // Connected after the SetInt above, so a signal sent by that call is not taken for a user's
    // choice.
    if (m_settings.m_pEnable) {
        m_enableConnection = m_settings.m_pEnable->sigValueChanged.connect([this](IPreferenceVariable *variable) {
            const int enabled = variable->GetInt();
            if (enabled == m_settings.m_nEnabled)
                return;
            m_settings.m_nEnabled = enabled;
            // A changed choice is a change of the data: at exit the file is written, or
            // the marker removed.
            m_nChanged = 1;
            // The new state is stored before the signal goes out, so a receiver that asks
            // IsPortable already sees it.
            if (m_pApp && m_pApp->GetRegistryManager())
                m_pApp->GetRegistryManager()->sigPortableChanged(enabled);
        });
    }
}

} // namespace SDK
} // namespace TE
