#pragma once
// Application objects for unit tests of services that need only a few of the
// application's answers. They answer with the services a test hands them (settings
// store, resource manager, main frame, scale, screen size) and with nothing for the rest.
// CTestApp is also the running QApplication, for services that find the application
// through it; CTestHost is a plain object for tests that need no QApplication.

#include "Interface/IApplication.h"
#include "Interface/SDKImpl.h"
#include "Polyglot/Polyglot.h"

#include <QApplication>

#include <utility>

struct CNoQtBase
{
};

template<typename QtBase>
class CTestApplication : public QtBase, public TE::SDK::CStorageImpl<TE::SDK::IApplication>
{
public:
    template<typename... Args>
    explicit CTestApplication(Args &&...args)
        : QtBase(std::forward<Args>(args)...)
    {}

    TE::SDK::ITERegistryManager *m_pRegistry = nullptr;
    TE::SDK::IResourceManager *m_pResources = nullptr;
    TE::SDK::IMainFrame *m_pMainFrame = nullptr;
    TE::SDK::IASManager *m_pASManager = nullptr;
    float m_fScale = 1.0f;
    QSize m_screenSize = QSize(1920, 1080);

    void SetRegistry(TE::SDK::ITERegistryManager *registry) { m_pRegistry = registry; }

    std::vector<std::wstring> GetPluginNames() override { return {}; }
    std::wstring GetUserDataPath() override { return {}; }
    std::wstring GetAppPath() override { return {}; }
    TE::SDK::ITERegistryManager *GetRegistryManager() override { return m_pRegistry; }
    TE::SDK::IMainFrame *GetMainFrame() override { return m_pMainFrame; }
    TE::SDK::IPropertyBar *GetPropertyBar() override { return nullptr; }
    TE::SDK::IASManager *GetASManager() override { return m_pASManager; }
    TE::SDK::IDocManager *GetDocManager() override { return nullptr; }
    int GetStateValue() override { return 0; }
    void SetStateValue(int) override {}
    TE::Encoding::IEncoding *GetEncoding() override { return nullptr; }
    TE::SDK::IView *GetActiveView() override { return nullptr; }
    TE::Editor::IViewEdit *GetActiveViewEdit() override { return nullptr; }
    TE::Editor::IViewEdit *FindActiveViewEdit() override { return nullptr; }
    TE::SDK::IResourceManager *GetResourceManager() override { return m_pResources; }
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
    int GetScaleFactorX10() override { return int(m_fScale * 10); }
    float GetScaleFactor() override { return m_fScale; }
    QSize GetScreenSize() override { return m_screenSize; }
    QString LoadQString(const std::wstring &english) override
    {
        return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(english));
    }
    TE::SDK::ITerminalsManager *GetTerminalsManager() override { return nullptr; }
};

class CTestApp : public CTestApplication<QApplication>
{
public:
    CTestApp(int &argc, char **argv)
        : CTestApplication<QApplication>(argc, argv)
    {}

    std::wstring GetAppPath() override
    {
        return (applicationDirPath() + QLatin1Char('/')).toStdWString();
    }
};

class CTestHost final : public CTestApplication<CNoQtBase>
{
public:
    explicit CTestHost(TE::SDK::ITERegistryManager *registry = nullptr, float scale = 1.0f)
    {
        m_pRegistry = registry;
        m_fScale = scale;
    }
};

// Runs a Qt Test class with CTestApp as the application.
#define TESSEL_TEST_APP_MAIN(TestClass) \
    int main(int argc, char **argv) \
    { \
        CTestApp app(argc, argv); \
        TestClass test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }
