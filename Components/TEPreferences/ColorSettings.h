#pragma once
// The colour settings of the preferences manager: every colour variable in declaration
// order, the colour page that groups them and keeps the sample texts, and the scheme
// manager that starts once all components and plug-ins have declared their colours.

#include "Components/TEPreferences/ColorSchemes/CSManager.h"
#include "Interface/IColorSettings.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IApplication;
class IASManager;
class IPreferenceVariable;
class CColorTab;
class CPreferenceVariable;

class CColorSettings final : public IColorSettings
{
public:
    // Makes the colour page and hands it to the manager's pages, which own it.
    explicit CColorSettings(IASManager *manager);
    ~CColorSettings() override;
    CColorSettings(const CColorSettings &) = delete;
    CColorSettings &operator=(const CColorSettings &) = delete;

    // For every colour variable the preferences manager declares.
    void AddColorVariable(const std::wstring &group, IPreferenceVariable *variable);
    // Once, after start-up: the scheme manager takes the variables declared so far.
    void Init(IApplication *app);
    CCSManager &GetSchemeManager() { return m_schemeManager; }

    void RegisterColors(const std::wstring &group, const std::wstring &samplePath) override;
    void SetGroupCaption(const std::wstring &group, const std::wstring &caption) override;

    CColorTab *GetColorTab() const { return m_pColorTab; }
    const std::vector<CPreferenceVariable *> &GetColorVariables() const { return m_aColorVariables; }
    IApplication *GetApplication() const { return m_pApp; }

private:
    std::vector<CPreferenceVariable *> m_aColorVariables;
    CColorTab *m_pColorTab;
    CCSManager m_schemeManager;
    IApplication *m_pApp = nullptr;
};

} // namespace SDK
} // namespace TE
