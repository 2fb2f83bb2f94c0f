#include "Language/PluginSwitch.h"

#include "Framework/FrameworkTraits.h"
#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"

namespace TE {
namespace PluginLib {

namespace {
const wchar_t kSettingsPath[] = L"Plugins";
}

void CPluginSwitch::Toggle(const Work &work)
{
    const bool on = !m_bOn;
    if (work)
        work(on);
    m_bOn = on;
}

void CPluginSwitch::Set(bool on, const Work &work)
{
    if (on != m_bOn)
        Toggle(work);
}

void CPluginSwitch::Load(SDK::IApplication *app, const Work &work)
{
    // Clearing the flag of a switch that is on would leave its parts on with nothing to
    // switch them off: the stored state is reached by switching.
    Set(ReadStored(app, m_sKey, m_storedOn), work);
}

bool CPluginSwitch::ReadStored(SDK::IApplication *app, const std::wstring &key)
{
    SDK::ITERegistryManager *settings = app ? app->GetRegistryManager() : nullptr;
    return settings && !key.empty() && settings->GetValue(kSettingsPath, key) == ToggleOn;
}

bool CPluginSwitch::ReadStored(SDK::IApplication *app, const std::wstring &key, EStoredOn storedOn)
{
    if (storedOn == EStoredOn::Active)
        return ReadStored(app, key);
    SDK::ITERegistryManager *settings = app ? app->GetRegistryManager() : nullptr;
    return settings && !key.empty() && settings->GetValue(kSettingsPath, key) != ToggleOff;
}

void CPluginSwitch::WriteStored(SDK::IApplication *app, const std::wstring &key, bool on)
{
    SDK::ITERegistryManager *settings = app ? app->GetRegistryManager() : nullptr;
    if (settings && !key.empty())
        settings->SetValue(kSettingsPath, key, on ? ToggleOn : ToggleOff);
}

} // namespace PluginLib
} // namespace TE
