// A plug-in built only for tests: its initialisation writes through a null pointer when
// TESSEL_CRASH_IN_PLUGIN is set, so the real program crashes inside a plug-in.

#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"

using namespace TE::SDK;

extern "C" Q_DECL_EXPORT __attribute__((noinline)) int TesselCrashPluginFault(int value)
{
    volatile int *volatile target = nullptr;
    *target = value;
    return value;
}

namespace {

volatile int g_sink = 0;

class CCrashPlugin final : public CStorageImpl<IPlugin>
{
public:
    std::wstring GetPluginName() override { return L"Crash Plugin"; }
    std::wstring GetClassName() override { return L"CCrashPlugin"; }
    QIcon GetIcon() override { return {}; }
    std::vector<IPluginActivateHandler *> GetActivateHandlers() override { return {}; }
    void AttachApplication(IApplication *) override {}
    void InitComponent(IApplication *) override
    {
        if (qEnvironmentVariableIsSet("TESSEL_CRASH_IN_PLUGIN"))
            g_sink = TesselCrashPluginFault(1);
    }
    void PostInitComponent(IApplication *) override {}
    void SaveState() override {}
    void LoadState() override {}
};

CCrashPlugin g_plugin;

} // namespace

TESSEL_PLUGIN_ENTRY(&g_plugin)
