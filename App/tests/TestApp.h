#pragma once
// A QApplication that is also the application object, for widget tests of services
// that find the application through the running QApplication. It answers with the
// services a test hands it (settings store, resource manager, main frame, scale) and
// with nothing for the rest.

#include "Interface/IApplication.h"
#include "Interface/SDKImpl.h"
#include "Polyglot/Polyglot.h"

#include <QApplication>

class CTestApp : public QApplication, public TE::SDK::CStorageImpl<TE::SDK::IApplication>
{
public:
    CTestApp(int &argc, char **argv)
        : QApplication(argc, argv)
    {}

    TE::SDK::ITERegistryManager *m_pRegistry = nullptr;
    TE::SDK::IResourceManager *m_pResources = nullptr;
    TE::SDK::IMainFrame *m_pMainFrame = nullptr;
    float m_fScale = 1.0f;
    QSize m_screenSize = QSize(1920, 1080);

    std::vector<std::wstring> GetPluginNames() override { return {}; }
    std::wstring GetUserDataPath() override { return {}; }
    std::wstring GetAppPath() override
    {
        return (applicationDirPath() + QLatin1Char('/')).toStdWString();
    }
    TE::SDK::ITERegistryManager *GetRegistryManager() override { return m_pRegistry; }
    TE::SDK::IMainFrame *GetMainFrame() override { return m_pMainFrame; }
    TE::SDK::IPropertyBar *GetPropertyBar() override { return nullptr; }
    TE::SDK::IASManager *GetASManager() override { return nullptr; }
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

// Runs a Qt Test class with CTestApp as the application.
#define TESSEL_TEST_APP_MAIN(TestClass) \
    int main(int argc, char **argv) \
    { \
        CTestApp app(argc, argv); \
        TestClass test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }
