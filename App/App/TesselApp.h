/*
 * Joins the Qt application and the IApplication service interface in one object, so the code that
 * runs the event loop is also the place where components look up the document manager, threads,
 * plugins and windows. main builds it, calls StartUp and enters the event loop only if that
 * returns non-zero; the object is destroyed after the loop has ended. Services held by value share
 * its lifetime, while the main frame and several others are plain pointers that start out null.
 */
#pragma once
// The application object: owns the components and the program-wide services, and
// brings the program up and down in a fixed order.

#include "Interface/IApplication.h"
#include "Interface/SDKImpl.h"

#include "App/App/DocManager.h"
#include "App/App/MultipleInstanceResolver.h"
#include "App/App/PluginManager.h"
#include "App/App/ResourceManager.h"
#include "App/App/RestoreView.h"
#include "App/Document/Encoding.h"
#include "App/Document/ReopenManager.h"
#include "App/ThreadManager/ThreadManager.h"
#include "Components/StdComponent/TerminalsManager.h"
#include "Components/TEPreferences/ASManager.h"

#include <QApplication>
#include <QStringList>

#include <memory>

// Forward declarations are enough here because the header holds these types through pointers,
// which keeps their headers out of the files that include this one.
class QSettings;
class CMainFrame;
class CPathNavigator;
class CTERegistryManager;
class CRSSReader;
class CSplashDlg;

namespace Controls {
class CControlService;
}
namespace TE {
namespace SDK {
class CStopCloseManager;
}
} // namespace TE

// Thrown during start-up when a command the program needs does not exist; start-up
// then ends and the program exits.
class CNoExistCommand
{
};

// QApplication has to stay the first base: moc requires the QObject side of a multiple inheritance
// to come first.
class CTesselApp : public QApplication, public TE::SDK::CStorageImpl<TE::SDK::IApplication>
{
    Q_OBJECT

public:
    // argc is taken by reference because QApplication keeps using argc and argv for its whole
    // life. main therefore declares both outside the block that holds the application.
    CTesselApp(int &argc, char **argv);
    ~CTesselApp() override;

    // Zero means the program must not run: main then skips exec and leaves with result 0.
    int StartUp();
    int PostInit();
    void ShutDown();
    // The program is closing: a later start runs on its own from now on instead of
    // handing its files to this instance.
    void GiveUpInstanceRole() { m_instanceResolver.GiveUp(); }

    // IApplication
    std::vector<std::wstring> GetPluginNames() override;
    std::wstring GetUserDataPath() override;
    std::wstring GetAppPath() override;
    TE::SDK::ITERegistryManager *GetRegistryManager() override;
    TE::SDK::IMainFrame *GetMainFrame() override;
    TE::SDK::IPropertyBar *GetPropertyBar() override;
    TE::SDK::IASManager *GetASManager() override;
    TE::SDK::IDocManager *GetDocManager() override;
    int GetStateValue() override;
    void SetStateValue(int value) override;
    TE::Encoding::IEncoding *GetEncoding() override;
    TE::SDK::IView *GetActiveView() override;
    TE::Editor::IViewEdit *GetActiveViewEdit() override;
    TE::Editor::IViewEdit *FindActiveViewEdit() override;
    TE::SDK::IResourceManager *GetResourceManager() override;
    TE::SDK::IThreadManager *GetThreadManager() override;
    TE::SDK::IReopenManager *GetReopenManager() override;
    TE::SDK::IPathNavigator *GetPathNavigator() override;
    TE::SDK::IPlugin *GetPlugin(const std::wstring &displayName) override;
    CPluginManager *GetPluginManager() override;
    TE::SDK::IRSSReader *GetRSSReader() override;
    Controls::IControlService *GetControlService() override;
    TE::SDK::IFinderController *GetFinderController() override;
    void SaveSessionState() override;
    TE::SDK::IStopCloseManager *GetStopCloseManager() override;
    int GetScaleFactorX10() override;
    float GetScaleFactor() override;
    QSize GetScreenSize() override;
    QString LoadQString(const std::wstring &english) override;
    TE::SDK::ITerminalsManager *GetTerminalsManager() override;

    // For the main frame: record the open documents of both groups.
    void SaveSession();
    bool IsFirstRun() const { return m_bFirstRun; }

protected:
    bool event(QEvent *e) override;

private:
    void CreateBuiltInComponents();
    void StopThreads();
    void CloseDocuments();
    void ReleaseComponents();
    QScreen *CurrentScreen() const;

    // Members are destroyed in reverse order of declaration, so the plugin manager goes before the
    // thread manager, and the document manager goes after both. Moving a declaration changes that
    // order.
    CTEDocManager m_docManager;
    CReopenManager m_reopenManager;
    TE::Encoding::CEncoding m_encoding;
    CResourceManager m_resourceManager;
    CMultipleInstanceResolver m_instanceResolver;
    CThreadManager m_threadManager;
    CRestoreView m_restoreView;
    CPluginManager m_pluginManager;
    TE::SDK::CASManager m_asManager;
    QStringList m_pendingOpen;
    bool m_bStarted = false;
    CTerminalsManager m_terminalsManager;
    // A plain pointer: destroying the application object does not delete what it points to, so the
    // release has to be done explicitly.
    CMainFrame *m_pMainFrame = nullptr;
    TE::SDK::IFinderController *m_pFinderController = nullptr;
    Controls::CControlService *m_pControlService = nullptr;
    CPathNavigator *m_pPathNavigator = nullptr;
    CTERegistryManager *m_pRegistry = nullptr;
    bool m_bFirstRun = false;
    CRSSReader *m_pRSSReader = nullptr;
    // CSplashDlg is incomplete here, so the constructor and destructor of CTesselApp must be
    // defined where its full type is known; otherwise the unique_ptr cannot compile its delete.
    std::unique_ptr<CSplashDlg> m_pSplash;
    TE::SDK::CStopCloseManager *m_pStopCloseManager = nullptr;
    int m_nStateValue = 0;
};
