#pragma once
// Loads the plug-ins from the Plugins folder, keeps them sorted by display name and
// drives their initialisation and their enabled states.

#include "Interface/IPlugin.h"
#include "Interface/Signals.h"

#include <QString>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IMainFrame;
class IMenu;
} // namespace SDK
} // namespace TE

class CPluginManager
{
public:
    // Raised after the enabled states are restored.
    TE::SDK::Signal<void()> sigStatesLoaded;

    explicit CPluginManager(TE::SDK::IApplication *app);

    void LoadPlugins();
    void InitPlugins();
    void LoadPluginStates();
    void SavePluginStates();
    TE::SDK::IPlugin *GetPlugin(const std::wstring &name) const;
    std::vector<std::wstring> GetPluginNames() const;
    std::vector<TE::SDK::IPlugin *> GetPlugins() const { return m_plugins; }
    void RegisterPhpPath();

    // Loads one file's plug-in; null when the file is no library or has no entry.
    static TE::SDK::IPlugin *LoadPluginFile(const QString &path);
    // Stable sort by display name, ignoring case.
    static void SortPlugins(std::vector<TE::SDK::IPlugin *> &plugins);

private:
    void OnMainFrameCreated(TE::SDK::IMainFrame *frame);
    void OnFillMenu(TE::SDK::IMenu *menu);

    TE::SDK::IApplication *m_pApp = nullptr;
    std::vector<TE::SDK::IPlugin *> m_plugins;
};
