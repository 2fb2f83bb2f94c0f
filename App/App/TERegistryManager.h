#pragma once
// The settings store of the application: small wide-string values under keys, kept in
// the platform settings (QSettings), or in portable mode in the portable store.

#include "Interface/ITERegistryManager.h"

#include <QString>

#include <memory>

class QSettings;
class CRecentFilesManager;
class CRecentProjectsManager;

namespace TE {
namespace SDK {
class IApplication;
class CPoVerManager;
} // namespace SDK
} // namespace TE

class CTERegistryManager final : public TE::SDK::ITERegistryManager
{
public:
    // appFolder: where the folder "Portable" lies; empty for the program's own folder.
    explicit CTERegistryManager(const QString &appFolder = QString());
    ~CTERegistryManager() override;
    CTERegistryManager(const CTERegistryManager &) = delete;
    CTERegistryManager &operator=(const CTERegistryManager &) = delete;

    // Takes ownership of settings; rootText names what settings already addresses.
    void Init(TE::SDK::IApplication *app, const std::wstring &rootText, QSettings *settings);
    void ClearPluginParserCache();

    TE::SDK::IRecentFilesManager *GetRecentFilesManager() override;
    TE::SDK::IRecentProjectsManager *GetRecentProjectsManager() override;
    bool IsKeyExist(std::wstring key) override;
    std::vector<std::wstring> GetValueNames(std::wstring key) override;
    void SetValue(std::wstring key, std::wstring name, std::wstring value) override;
    void SetProtectedValue(std::wstring key, std::wstring name, std::wstring value) override;
    std::wstring GetProtectedValue(std::wstring key, std::wstring name) override;
    std::wstring GetValue(std::wstring key, std::wstring name) override;
    void DeleteKey(std::wstring key) override;
    void SetString(std::wstring key, std::wstring name, std::wstring value) override;
    std::wstring GetString(std::wstring key, std::wstring name) override;
    bool HasParserCacheEntry(TE::SDK::IPlugin *plugin) override;
    void EnablePortable() override;
    void DisablePortable() override;
    void SetPortableModified() override;
    void GetParserCacheEntry(std::wstring name, std::wstring &second, std::wstring &first) override;
    void SetParserCacheEntry(std::wstring name, std::wstring second, std::wstring first) override;
    bool IsPortable() override;
    void SaveDialogSize(std::wstring dialog, QSize size) override;
    QSize LoadDialogSize(std::wstring dialog) override;

    TE::SDK::CPoVerManager *GetPortableStore() const { return m_pPortable.get(); }

    // The settings key that may replace the built-in scramble key of protected values.
    static QString ScrambleKeyPath();

private:
    float ScaleFactor() const;
    QString Scramble(const QString &value) const;

    TE::SDK::IApplication *m_pApp = nullptr;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CRecentFilesManager> m_pRecentFiles;
    std::unique_ptr<TE::SDK::CPoVerManager> m_pPortable;
    std::unique_ptr<CRecentProjectsManager> m_pRecentProjects;
};
