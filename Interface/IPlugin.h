#pragma once
// A plug-in library exports GetPluginComponent, which returns its IPlugin: a static
// object that lives as long as the process.

#include "Interface/Component.h"

#include <QIcon>

#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IApplication;

class IPluginActivateHandler
{
public:
    virtual QIcon GetIcon() = 0;
    virtual std::wstring GetName() = 0;
    virtual std::wstring GetDescription() = 0;
    virtual bool IsActive() = 0;
    virtual void Activate(bool on) = 0;
    virtual ~IPluginActivateHandler() = default;
};

class IPlugin : public IComponentsStorage1<IPlugin>
{
public:
    virtual std::wstring GetPluginName() = 0;
    virtual void Reserved(int) {}
    virtual std::wstring GetClassName() = 0;
    virtual void AttachApplication(IApplication *app) = 0;
    virtual void InitComponent(IApplication *app) = 0;
    virtual QIcon GetIcon() = 0;
    virtual void PostInitComponent(IApplication *app) = 0;
    virtual void SaveState() = 0;
    virtual void LoadState() = 0;
    virtual std::vector<IPluginActivateHandler *> GetActivateHandlers() = 0;
};

using GetPluginComponentFn = IPlugin *(*)();

} // namespace SDK
} // namespace TE

// Every plug-in defines this, with C linkage so the loader finds it by name.
#define TESSEL_PLUGIN_ENTRY(expr) \
    extern "C" Q_DECL_EXPORT TE::SDK::IPlugin *GetPluginComponent() \
    { \
        return (expr); \
    }
