#include "App/App/TERegistryManager.h"

#include "App/App/PoVerManager.h"

#include "Components/StdComponent/RecentFilesManager.h"
#include "Components/StdComponent/RecentProjectsManager.h"
#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"

#include <QCoreApplication>

#include <QSettings>

using namespace TE::SDK;

namespace {

// Stored protected values depend on this text: never change it.
constexpr wchar_t kBuiltInScrambleKey[] = L"Tessel#Scramble&2024!";
static_assert(sizeof(kBuiltInScrambleKey) / sizeof(wchar_t) == 22, "21 characters");

const wchar_t kDialogsKey[] = L"Dialogs/";
const wchar_t kDialogWidth[] = L"dlgwidth";
const wchar_t kDialogHeight[] = L"dlgheight";

// "\" and "/" separate key segments alike; QSettings knows only "/".
QString SettingsPath(const std::wstring &text)
{
    QString path = QString::fromStdWString(text);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString ValuePath(const std::wstring &key, const std::wstring &name)
{
    return SettingsPath(key + L"/" + name);
}

} // namespace

CTERegistryManager::CTERegistryManager(const QString &appFolder)
    : m_pPortable(std::make_unique<CPoVerManager>(
          appFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : appFolder))
{}

CTERegistryManager::~CTERegistryManager()
{
    // The managers may still write through the store while they end; the portable store
    // then writes its file.
    m_pRecentFiles.reset();
    m_pRecentProjects.reset();
    m_pPortable.reset();
    m_pSettings.reset();
}

QString CTERegistryManager::ScrambleKeyPath()
{
    return QStringLiteral("Security/ScrambleKey");
}

void CTERegistryManager::Init(IApplication *app, const std::wstring &rootText, QSettings *settings)
{
    Q_UNUSED(rootText) // settings already addresses that place
    m_pApp = app;
    m_pSettings.reset(settings);
    m_pPortable->AttachApplication(app);
    m_pRecentFiles = std::make_unique<CRecentFilesManager>(app);
    m_pRecentProjects = std::make_unique<CRecentProjectsManager>();
    m_pRecentFiles->SetRegistryManager(this);
    m_pRecentProjects->SetRegistryManager(this);
}

IRecentFilesManager *CTERegistryManager::GetRecentFilesManager()
{
    return m_pRecentFiles.get();
}

IRecentProjectsManager *CTERegistryManager::GetRecentProjectsManager()
{
    return m_pRecentProjects.get();
}

bool CTERegistryManager::IsKeyExist(std::wstring key)
{
    if (IsPortable() && m_pPortable->IsLoaded())
        return m_pPortable->IsKeyExist(key);
    if (!m_pSettings)
        return false;
    if (m_pSettings->contains(SettingsPath(key)))
        return true;
    // Only top-level keys are found as groups: a lower key that holds just subkeys
    // counts as absent.
    return m_pSettings->childGroups().contains(QString::fromStdWString(key));
}

std::vector<std::wstring> CTERegistryManager::GetValueNames(std::wstring key)
{
    std::vector<std::wstring> names;
    if (IsPortable() || !m_pSettings)
        return names;
    m_pSettings->beginGroup(SettingsPath(key));
    const QStringList keys = m_pSettings->childKeys();
    m_pSettings->endGroup();
    names.reserve(static_cast<size_t>(keys.size()));
    for (const QString &name : keys)
        names.push_back(name.toStdWString());
    return names;
}

void CTERegistryManager::SetValue(std::wstring key, std::wstring name, std::wstring value)
{
    if (IsPortable()) {
        m_pPortable->SetValue(key, name, value);
        if (m_pPortable->GetSaveAnyway() == 0)
            return;
    }
    if (!m_pSettings)
        return;
    m_pSettings->setValue(ValuePath(key, name), QString::fromStdWString(value));
}

std::wstring CTERegistryManager::GetValue(std::wstring key, std::wstring name)
{
    // Until the portable data file exists (the first portable run) or when it could not
    // be read, values come from the platform settings.
    if (IsPortable() && m_pPortable->IsLoaded())
        return m_pPortable->GetValue(key, name);
    if (!m_pSettings)
        return std::wstring();
    return m_pSettings->value(ValuePath(key, name), QString()).toString().toStdWString();
}

void CTERegistryManager::DeleteKey(std::wstring key)
{
    if (IsPortable())
        m_pPortable->DeleteKey(key);
    if (!m_pSettings)
        return;
    const QString path = SettingsPath(key);
    // QSettings::remove of an empty path wipes every setting; no key is named that.
    if (path.count(QLatin1Char('/')) == path.size())
        return;
    m_pSettings->remove(path);
}

void CTERegistryManager::SetString(std::wstring key, std::wstring name, std::wstring value)
{
    SetValue(std::move(key), std::move(name), std::move(value));
}

std::wstring CTERegistryManager::GetString(std::wstring key, std::wstring name)
{
    return GetValue(std::move(key), std::move(name));
}

void CTERegistryManager::SetProtectedValue(std::wstring key, std::wstring name, std::wstring value)
{
    SetValue(std::move(key),
             std::move(name),
             Scramble(QString::fromStdWString(value)).toStdWString());
}

std::wstring CTERegistryManager::GetProtectedValue(std::wstring key, std::wstring name)
{
    return Scramble(QString::fromStdWString(GetValue(std::move(key), std::move(name))))
        .toStdWString();
}

// Light scrambling that undoes itself: every UTF-16 unit is XORed with the key unit at
// its position modulo the key length. A unit equal to its key unit stays (XOR would
// give 0). So that the text stays valid UTF-16 for the settings file, a surrogate, a 0
// unit, or a unit whose XOR would fall into the surrogate range stays unchanged too;
// the rule is symmetric, so applying it twice gives the text back.
QString CTERegistryManager::Scramble(const QString &value) const
{
    QString key;
    if (m_pSettings)
        key = m_pSettings->value(ScrambleKeyPath()).toString();
    if (key.isEmpty())
        key = QString::fromWCharArray(kBuiltInScrambleKey);

    QString result = value;
    for (int i = 0; i < result.size(); ++i) {
        const ushort unit = result.at(i).unicode();
        const ushort keyUnit = key.at(i % key.size()).unicode();
        if (unit == keyUnit || unit == 0 || QChar::isSurrogate(unit))
            continue;
        const ushort scrambled = unit ^ keyUnit;
        if (QChar::isSurrogate(scrambled))
            continue;
        result[i] = QChar(scrambled);
    }
    return result;
}

bool CTERegistryManager::HasParserCacheEntry(IPlugin *plugin)
{
    return IsPortable() && m_pPortable->HasParserCacheEntry(plugin);
}

void CTERegistryManager::EnablePortable()
{
    m_pPortable->SetInUse(1);
}

void CTERegistryManager::DisablePortable()
{
    m_pPortable->SetInUse(0);
}

void CTERegistryManager::SetPortableModified()
{
    m_pPortable->SetModified();
}

void CTERegistryManager::GetParserCacheEntry(std::wstring name,
                                             std::wstring &second,
                                             std::wstring &first)
{
    // Outside portable mode there are no entries: the outputs stay as they were.
    if (IsPortable())
        m_pPortable->GetParserCacheEntry(name, second, first);
}

void CTERegistryManager::SetParserCacheEntry(std::wstring name,
                                             std::wstring second,
                                             std::wstring first)
{
    if (IsPortable())
        m_pPortable->SetParserCacheEntry(name, second, first);
}

bool CTERegistryManager::IsPortable()
{
    return m_pPortable->IsPortable();
}

void CTERegistryManager::ClearPluginParserCache()
{
    if (!IsPortable() || !m_pApp)
        return;
    for (const std::wstring &name : m_pApp->GetPluginNames()) {
        if (IPlugin *plugin = m_pApp->GetPlugin(name))
            m_pPortable->ClearParserCacheEntry(plugin->GetClassName());
    }
}

float CTERegistryManager::ScaleFactor() const
{
    const float scale = m_pApp ? m_pApp->GetScaleFactor() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

void CTERegistryManager::SaveDialogSize(std::wstring dialog, QSize size)
{
    // Stored unscaled, so that a size survives a change of the screen's scale.
    const std::wstring key = kDialogsKey + dialog;
    const float scale = ScaleFactor();
    const int width = static_cast<int>(static_cast<float>(size.width()) / scale);
    const int height = static_cast<int>(static_cast<float>(size.height()) / scale);
    SetValue(key, kDialogWidth, std::to_wstring(width));
    SetValue(key, kDialogHeight, std::to_wstring(height));
}

QSize CTERegistryManager::LoadDialogSize(std::wstring dialog)
{
    const std::wstring key = kDialogsKey + dialog;
    const int width = QString::fromStdWString(GetValue(key, kDialogWidth)).toInt();
    const int height = QString::fromStdWString(GetValue(key, kDialogHeight)).toInt();
    const float scale = ScaleFactor();
    return QSize(static_cast<int>(static_cast<float>(width) * scale),
                 static_cast<int>(static_cast<float>(height) * scale));
}
