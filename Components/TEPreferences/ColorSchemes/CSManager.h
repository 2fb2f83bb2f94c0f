#pragma once
// The colour-scheme manager: lists the shipped and the user's schemes and the factory
// values, saves, selects and deletes schemes, and follows portable mode, the visual style
// and the first run. The selected scheme's name lives in the settings store.

#include "Components/TEPreferences/ColorSchemes/ColorScheme.h"
#include "Interface/IAppLookManager.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

class QWidget;

namespace TE {
namespace SDK {

class IApplication;
class IASManager;
class IPreferenceVariable;

class CCSManager
{
public:
    CCSManager() = default;
    ~CCSManager();
    CCSManager(const CCSManager &) = delete;
    CCSManager &operator=(const CCSManager &) = delete;

    // Lists the schemes, applies the selected one, reads the factory values and follows
    // the application's events. A missing or broken factory file leaves no factory values.
    void Init(IApplication *app, const std::vector<IPreferenceVariable *> &variables);

    std::vector<CColorScheme *> GetSchemes() const { return m_aSchemes; }
    CSchemeValues *FindDefaults(const std::wstring &name);
    // Stores the variables' edit values in the scheme of that name (any case), creating
    // it when missing. True when a scheme was created.
    bool SaveScheme(const std::wstring &name);
    void SelectScheme(const std::wstring &name);
    void DeleteScheme(const std::wstring &name);

    void OnPortableModeChanged(int state);
    void OnStyleChanged(const IAppLookManager::SStyleParams &params);
    void OnFirstRun();

    // The user's scheme folder with a trailing "/"; empty when there is no user folder.
    std::wstring GetUserSchemesFolder() const;
    std::wstring GetSelectedSchemeName() const;

    IApplication *GetApplication() const { return m_pApp; }
    const std::vector<IPreferenceVariable *> &GetColorVariables() const { return m_aColorVariables; }
    const std::vector<CSchemeValues> &GetFactoryRecords() const { return m_aDefaults; }
    int GetInitCount() const { return m_nInitCount; }

    // The scheme every other one falls back to after a delete.
    static const wchar_t *const DefaultSchemeName;

private:
    void LoadSchemes();
    void LoadDefaults();
    void FreeSchemes();
    IASManager *Manager() const;
    QWidget *MainWindow() const;

    IApplication *m_pApp = nullptr;
    std::vector<IPreferenceVariable *> m_aColorVariables;
    std::vector<CColorScheme *> m_aSchemes;
    std::vector<CSchemeValues> m_aDefaults;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    std::wstring m_sStyleName;
    int m_nInitCount = 0;
};

} // namespace SDK
} // namespace TE
