#pragma once
// A plug-in's on/off switch: its state kept under "Plugins"/<key> as "active" or "none"
// (only "active", exactly, counts as on), and the flag that follows the switching work.
// The framework skeleton's toggle policy and the template plug-ins keep their state
// through it.

#include <functional>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

// How a stored state reads as on.
enum class EStoredOn
{
    Active,     // exactly "active"
    UnlessNone  // anything but exactly "none", no value included
};

class CPluginSwitch
{
public:
    // work(on) switches the plug-in's parts on or off.
    using Work = std::function<void(bool on)>;

    explicit CPluginSwitch(std::wstring key, EStoredOn storedOn = EStoredOn::Active)
        : m_sKey(std::move(key))
        , m_storedOn(storedOn)
    {}

    bool IsOn() const { return m_bOn; }
    const std::wstring &GetKey() const { return m_sKey; }

    // Runs the work for the other state; the flag changes only when the work returned.
    // A work that throws leaves the flag as it was and the exception goes on.
    void Toggle(const Work &work);
    // Toggle when the state asked for differs; nothing when it already is.
    void Set(bool on, const Work &work);
    // Switched to the stored state: on as the switch's EStoredOn reads it, else off.
    void Load(SDK::IApplication *app, const Work &work);
    void Save(SDK::IApplication *app) const { WriteStored(app, m_sKey, m_bOn); }

    // "Plugins"/key is exactly "active"; no settings or no value: false.
    static bool ReadStored(SDK::IApplication *app, const std::wstring &key);
    // UnlessNone: on unless "Plugins"/key is exactly "none" (no settings: off).
    static bool ReadStored(SDK::IApplication *app, const std::wstring &key, EStoredOn storedOn);
    // "Plugins"/key becomes "active" or "none".
    static void WriteStored(SDK::IApplication *app, const std::wstring &key, bool on);

private:
    std::wstring m_sKey;
    EStoredOn m_storedOn;
    bool m_bOn = false;
};

} // namespace PluginLib
} // namespace TE
