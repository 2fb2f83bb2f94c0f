/*
 * Stands in for the application where a service asks only for settings, scale, screen size or
 * texts. The settings store and the scale come from the constructor, the screen size is fixed, and
 * texts come back as they were given. Managers other than the settings store are null, so a
 * service that uses one of them without a check cannot be tested with this host.
 */
#pragma once
// An application host for unit tests of services that only need a few of its
// answers: a settings store and a scale factor. Everything else is absent.

#include "Interface/IApplication.h"
#include "Interface/SDKImpl.h"

class CTestHost final : public TE::SDK::CStorageImpl<TE::SDK::IApplication>
{
public:
    // Both arguments have defaults, so a plain host has no settings store and a scale of 1.
    explicit CTestHost(TE::SDK::ITERegistryManager *registry = nullptr, float scale = 1.0f)
        : m_pRegistry(registry)
        , m_fScale(scale)
    {}

    // Lets a test swap the store after construction, or take it away with null. The scale has no
    // such setter and stays as constructed.
    void SetRegistry(TE::SDK::ITERegistryManager *registry) { m_pRegistry = registry; }

    std::vector<std::wstring> GetPluginNames() override { return {}; }
    std::wstring GetUserDataPath() override { return {}; }
    std::wstring GetAppPath() override { return {}; }
    TE::SDK::ITERegistryManager *GetRegistryManager() override { return m_pRegistry; }
    TE::SDK::IMainFrame *GetMainFrame() override { return nullptr; }
    TE::SDK::IPropertyBar *GetPropertyBar() override { return nullptr; }
    TE::SDK::IASManager *GetASManager() override { return nullptr; }
    TE::SDK::IDocManager *GetDocManager() override { return nullptr; }
    int GetStateValue() override { return 0; }
    void SetStateValue(int) override {}
    TE::Encoding::IEncoding *GetEncoding() override { return nullptr; }
    TE::SDK::IView *GetActiveView() override { return nullptr; }
    TE::Editor::IViewEdit *GetActiveViewEdit() override { return nullptr; }
    TE::Editor::IViewEdit *FindActiveViewEdit() override { return nullptr; }
    TE::SDK::IResourceManager *GetResourceManager() override { return nullptr; }
    TE::SDK::IThreadManager *GetThreadManager() override { return nullptr; }
    TE::SDK::IReopenManager *GetReopenManager() override { return nullptr; }
    TE::SDK::IPathNavigator *GetPathNavigator() override { return nullptr; }
    TE::SDK::IPlugin *GetPlugin(const std::wstring &) override { return nullptr; }
    CPluginManager *GetPluginManager() override { return nullptr; }
    TE::SDK::IRSSReader *GetRSSReader() override { return nullptr; }
    Controls::IControlService *GetControlService() override { return nullptr; }
    TE::SDK::IFinderController *GetFinderController() override { return nullptr; }
    void SaveSessionState() override {}
    TE::SDK::IStopCloseManager *GetStopCloseManager() override { return nullptr; }
    // The cast cuts off the fraction: a scale of 1.5 gives 15, and 1.25 gives 12, not 13.
    int GetScaleFactorX10() override { return int(m_fScale * 10); }
    float GetScaleFactor() override { return m_fScale; }
    QSize GetScreenSize() override { return QSize(1920, 1080); }
    // Returns the English text itself without a lookup, so tests can compare with the literal
    // strings whatever language is set.
    QString LoadQString(const std::wstring &english) override
    {
        return QString::fromStdWString(english);
    }
    TE::SDK::ITerminalsManager *GetTerminalsManager() override { return nullptr; }

private:
    // Borrowed from the test, which has to keep the store alive while the host is in use; the host
    // never deletes it.
    TE::SDK::ITERegistryManager *m_pRegistry;
    float m_fScale;
};
