/*
 * Ties together the colour page, the list of colour variables and the scheme manager. Each
 * declared variable goes to both the page and the list; Init then passes on a vector built from
 * the list at that moment, so it must follow the declarations.
 */
#include "Components/TEPreferences/ColorSettings.h"

#include "Components/TEPreferences/ColorTab.h"
#include "Components/TEPreferences/PreferenceVariable.h"

namespace TE {
namespace SDK {

CColorSettings::CColorSettings(IASManager *manager)
    : m_pColorTab(new CColorTab(manager, this))
{
    manager->AddCustomTab(m_pColorTab);
}

// The page belongs to the manager's page list and is released with it.
CColorSettings::~CColorSettings() = default;

void CColorSettings::AddColorVariable(const std::wstring &group, IPreferenceVariable *variable)
{
    if (!variable)
        return;
    m_pColorTab->AddColorVariable(variable, group);
    // The cast is unchecked: a caller must pass an object that really is a CPreferenceVariable,
    // not another implementation of the interface.
    m_aColorVariables.push_back(static_cast<CPreferenceVariable *>(variable));
}

void CColorSettings::Init(IApplication *app)
{
    m_pApp = app;
    m_schemeManager.Init(app, std::vector<IPreferenceVariable *>(m_aColorVariables.begin(),
                                                                 m_aColorVariables.end()));
}

void CColorSettings::RegisterColors(const std::wstring &group, const std::wstring &samplePath)
{
    m_pColorTab->RegisterColors(group, samplePath);
}

void CColorSettings::SetGroupCaption(const std::wstring &group, const std::wstring &caption)
{
    m_pColorTab->SetGroupCaption(group, caption);
}

} // namespace SDK
} // namespace TE
