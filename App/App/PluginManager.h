#pragma once
// Loads the plug-ins from the Plugins folder, keeps them sorted by display name and
// drives their initialisation and their enabled states.

#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"
#include "Interface/Signals.h"

#include <QString>

#include <map>
#include <set>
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
    // Raised after the enabled states are restored, and after the plug-ins dialog has
    // switched parts on or off.
    TE::SDK::Signal<void()> sigStatesLoaded;

    explicit CPluginManager(TE::SDK::IApplication *app);

    void LoadPlugins();
    // Plug-ins that do not come from the Plugins folder (linked in, or made by a test);
    // the list stays in display-name order.
    void AddPlugins(const std::vector<TE::SDK::IPlugin *> &plugins);
    void InitPlugins();
    void LoadPluginStates();
    void SavePluginStates();
    TE::SDK::IPlugin *GetPlugin(const std::wstring &name) const;
    std::vector<std::wstring> GetPluginNames() const;
    std::vector<TE::SDK::IPlugin *> GetPlugins() const { return m_plugins; }
    void RegisterPhpPath();
    TE::SDK::IApplication *GetApplication() const { return m_pApp; }
    // Whether one of the plug-in's initialisation steps failed (it gets no further calls).
    bool IsFailed(TE::SDK::IPlugin *plugin) const;

    // The menu filler (on the main frame's sigFillMenu): adds "Plugins Manager" to
    // "Plug&ins".
    void OnFillMenu(TE::SDK::IMenu *menu);

    // Loads one file's plug-in; null when the file is no library or has no entry.
    static TE::SDK::IPlugin *LoadPluginFile(const QString &path);
    // Stable sort by display name, ignoring case.
    static void SortPlugins(std::vector<TE::SDK::IPlugin *> &plugins);

private:
    void OnMainFrameCreated(TE::SDK::IMainFrame *frame);

    // Runs one call into a plug-in; what it throws is reported and swallowed.
    template<typename Step>
    bool Guarded(TE::SDK::IPlugin *plugin, const char *step, Step call);
    // Tells the user, in the output window, which plug-in failed where and why.
    void ReportFailure(const QString &file, const char *step, const QString &text);
    void PostFailures();
    // The plug-in's file name in the Plugins folder, or its display name.
    QString FileOf(TE::SDK::IPlugin *plugin) const;

    TE::SDK::IApplication *m_pApp = nullptr;
    std::vector<TE::SDK::IPlugin *> m_plugins;
    std::map<TE::SDK::IPlugin *, QString> m_files;
    // Plug-ins whose initialisation failed: they get no further calls.
    std::set<TE::SDK::IPlugin *> m_failed;
    // Failure lines that wait for the output window.
    std::vector<std::wstring> m_failureLines;
};

// "Plugins Manager": runs the plug-ins dialog modally over the main window.
class CActivatePluginsCmd : public TE::SDK::CEmptyCmd
{
public:
    CActivatePluginsCmd(const std::wstring &text, const std::wstring &icon, CPluginManager *manager);
    ~CActivatePluginsCmd() override;

    void Execute(int param) override;
    std::wstring GetName() override;

private:
    CPluginManager *m_pManager = nullptr;
};
