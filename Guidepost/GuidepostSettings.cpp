/*
 * Registers the help sources with the preferences and turns the user's choice there into the
 * answers the handlers ask for. A source is described once, at construction; RegisterPreferences
 * hands that description over and keeps the object it gets back. The queries read through this
 * object when called and cache nothing here, and until registration they answer with defaults. The
 * PHP source also offers manual languages and follows changes of the interface language.
 */
#include "Guidepost/GuidepostSettings.h"

#include "Interface/IApplication.h"
#include "Interface/IHelpSettings.h"
#include "Interface/IPreferences.h"

#include <utility>

namespace TE {
namespace DynHelp {

using TE::SDK::IHelpSettings;

namespace {

const wchar_t W3CCaption[] = L"Use the W3C reference (www.w3.org)";
// A source with these kinds offers two web references and no local file; IsMozilla tells the two
// apart.
const int WebKinds = IHelpSettings::OwnWeb | IHelpSettings::SecondWeb;

} // namespace

CHelpSourceSettings::CHelpSourceSettings(std::wstring name, int kinds, std::wstring caption)
    : m_sName(std::move(name))
    , m_nKinds(kinds)
    , m_sCaption(std::move(caption))
{}

CHelpSourceSettings::~CHelpSourceSettings() = default;

void CHelpSourceSettings::RegisterPreferences(TE::SDK::IApplication *app)
{
    // Without an application or its preferences manager nothing is registered: m_pSettings stays
    // null and the queries keep to their defaults.
    if (TE::SDK::IASManager *preferences = app ? app->GetASManager() : nullptr)
        m_pSettings = preferences->AddHelpSettings(m_sName, m_nKinds, m_sCaption);
}

int CHelpSourceSettings::GetSelected() const
{
    return m_pSettings ? m_pSettings->GetSelected() : int(IHelpSettings::OwnWeb);
}

CCSSGuidepostSettings::CCSSGuidepostSettings()
    : CHelpSourceSettings(L"CSS", WebKinds, W3CCaption)
{}

bool CCSSGuidepostSettings::IsMozilla() const
{
    // False before registration, as GetSelected then answers OwnWeb.
    return GetSelected() == IHelpSettings::SecondWeb;
}

CHtmlGuidepostSettings::CHtmlGuidepostSettings()
    : CHelpSourceSettings(L"HTML", WebKinds, W3CCaption)
{}

bool CHtmlGuidepostSettings::IsMozilla() const
{
    return GetSelected() == IHelpSettings::SecondWeb;
}

CMySQLGuidepostSettings::CMySQLGuidepostSettings()
    : CHelpSourceSettings(L"MySQL", IHelpSettings::OwnWeb, L"https://dev.mysql.com")
{}

CPhpGuidepostSettings::CPhpGuidepostSettings()
    : CHelpSourceSettings(L"PHP", IHelpSettings::LocalChm | IHelpSettings::OwnWeb, L"https://www.php.net")
{}

void CPhpGuidepostSettings::RegisterPreferences(TE::SDK::IApplication *app)
{
    // The base call comes first because it sets m_pSettings, which the language list below needs.
    CHelpSourceSettings::RegisterPreferences(app);
    if (!m_pSettings)
        return;
    m_pSettings->SetLanguages({L"English",
                               L"Brazilian Portuguese",
                               L"Chinese(Simplified)",
                               L"French",
                               L"German",
                               L"Japanese",
                               L"Romanian",
                               L"Russian",
                               L"Spanish",
                               L"Turkish"});
    // The lambda captures this, so the connection is held in a scoped member that disconnects when
    // the settings are destroyed. Registering again replaces the former connection, so a language
    // change is not handled twice.
    m_languageConnection = app->sigLanguageChanged.connect(
        [this](const std::wstring &language) { OnLanguageChanged(language); });
}

bool CPhpGuidepostSettings::IsOnline() const
{
    // True before registration too; false once the local CHM is selected, which is when GetChmPath
    // matters.
    return GetSelected() == IHelpSettings::OwnWeb;
}

std::wstring CPhpGuidepostSettings::GetChmPath() const
{
    return m_pSettings ? m_pSettings->GetPath() : std::wstring();
}

std::wstring CPhpGuidepostSettings::GetLanguage() const
{
    return m_pSettings ? m_pSettings->GetLanguage() : std::wstring(L"English");
}

std::wstring CPhpGuidepostSettings::ManualLanguageFor(const std::wstring &interfaceLanguage)
{
    // Interface names on the left, manual names on the right: "Portuguese" gives "Brazilian
    // Portuguese". The right-hand names must match those passed to SetLanguages. Romanian is
    // offered there but has no row here, so a Romanian interface gives an empty result.
    static const TextPair table[] = {
        {L"English", L"English"},
        {L"Portuguese", L"Brazilian Portuguese"},
        {L"Chinese", L"Chinese(Simplified)"},
        {L"French", L"French"},
        {L"German", L"German"},
        {L"Japanese", L"Japanese"},
        {L"Russian", L"Russian"},
        {L"Spanish", L"Spanish"},
        {L"Turkish", L"Turkish"},
    };
    const wchar_t *manual = LookUpText(table, interfaceLanguage);
    return manual ? manual : std::wstring();
}

void CPhpGuidepostSettings::OnLanguageChanged(const std::wstring &interfaceLanguage)
{
    const std::wstring manual = ManualLanguageFor(interfaceLanguage);
    // An interface language without a manual leaves the language chosen so far in place.
    if (m_pSettings && !manual.empty())
        m_pSettings->SetLanguage(manual);
}

} // namespace DynHelp
} // namespace TE
