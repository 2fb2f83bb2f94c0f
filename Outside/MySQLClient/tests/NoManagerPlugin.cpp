// A plug-in that calls itself "MySQL Plugin" but holds no "IProjectDBConnectionManager"
// (for the registration's failure in the client's tests).

#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"

namespace {

class CNoManagerPlugin final : public TE::SDK::CStorageImpl<TE::SDK::IPlugin>
{
public:
    std::wstring GetPluginName() override { return L"MySQL Plugin"; }
    std::wstring GetClassName() override { return L"CNoManagerPlugin"; }
    void AttachApplication(TE::SDK::IApplication *) override {}
    void InitComponent(TE::SDK::IApplication *) override {}
    QIcon GetIcon() override { return QIcon(); }
    void PostInitComponent(TE::SDK::IApplication *) override {}
    void SaveState() override {}
    void LoadState() override {}
    std::vector<TE::SDK::IPluginActivateHandler *> GetActivateHandlers() override { return {}; }
};

CNoManagerPlugin g_plugin;

} // namespace

TESSEL_PLUGIN_ENTRY(&g_plugin)
