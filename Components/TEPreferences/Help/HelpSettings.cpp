/*
 * Keeps one help source's choice in memory and moves it to and from the registry. Init must come
 * first: it sets the key that Load and Save build on, then loads the stored values. SetLanguages
 * follows for a source that offers languages, since Init switches that option off and the language
 * accessors throw until it is on. Setters change memory; Save writes it out.
 */
#include "Components/TEPreferences/Help/HelpSettings.h"

#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Exceptions.h"

#include <QString>

namespace TE {
namespace SDK {

CHelpSettings::CHelpSettings(IApplication *app)
    : m_pApp(app)
{}

void CHelpSettings::SetLanguage(std::wstring language)
{
    if (!m_bHasLangOptions)
        throw TE::Base::CCriticalError("m_bHasLangOptions", __LINE__, __FILE__);
    m_sLanguage = std::move(language);
}

void CHelpSettings::Reset()
{
    // A source that offers OwnWeb goes back to it, another one to OnlineMsdn. The language is left
    // as it is.
    m_nSelected = (m_nKinds & OwnWeb) ? OwnWeb : OnlineMsdn;
    m_sPath.clear();
}

void CHelpSettings::SetLanguages(std::vector<std::wstring> languages)
{
    m_aLanguages = std::move(languages);
    m_bHasLangOptions = true;
    if (m_aLanguages.empty())
        throw TE::Base::CCriticalError("vLanguages.size()", __LINE__, __FILE__);
    // A language loaded by Init is kept. With {en, de} and nothing stored, the choice becomes en.
    if (m_sLanguage.empty())
        m_sLanguage = m_aLanguages.front();
}

std::wstring CHelpSettings::GetLanguage()
{
    if (!m_bHasLangOptions)
        throw TE::Base::CCriticalError("m_bHasLangOptions", __LINE__, __FILE__);
    return m_sLanguage;
}

std::vector<std::wstring> CHelpSettings::GetLanguages() const
{
    if (!m_bHasLangOptions)
        throw TE::Base::CCriticalError("m_bHasLangOptions", __LINE__, __FILE__);
    return m_aLanguages;
}

void CHelpSettings::Init(const std::wstring &key, int kinds, const std::wstring &name)
{
    m_sKey = key;
    m_nKinds = kinds;
    m_sName = name;
    m_nSelected = kinds;
    m_sPath.clear();
    m_sLanguage.clear();
    m_bHasLangOptions = false;
    Load();
}

void CHelpSettings::Load()
{
    ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry) {
        Reset();
        return;
    }
    bool ok = false;
    const int selected = QString::fromStdWString(registry->GetValue(RegistryKey(), L"Sel")).toInt(&ok, 10);
    // Text that is not a number counts as 0, and 0 makes Reset pick the default. The path is read
    // after that, because Reset clears it.
    m_nSelected = ok ? selected : 0;
    if (m_nSelected == 0)
        Reset();
    m_sPath = registry->GetValue(RegistryKey(), L"Path");
    m_sLanguage = registry->GetValue(RegistryKey(), L"Lang");
}

void CHelpSettings::Save()
{
    ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry)
        return;
    registry->SetValue(RegistryKey(), L"Sel", std::to_wstring(m_nSelected));
    registry->SetValue(RegistryKey(), L"Path", m_sPath);
    registry->SetValue(RegistryKey(), L"Lang", m_sLanguage);
}

} // namespace SDK
} // namespace TE
