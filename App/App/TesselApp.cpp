/*
 * Builds the application object, brings the program up in a fixed order and takes it down again,
 * and hands out the shared services that the rest reaches through IApplication. The constructor
 * prepares what needs no window, above all the settings store. StartUp then makes the main frame,
 * the components and the plug-ins, lets PostInit initialise them, and opens files or the last
 * session. ShutDown saves state first and then dismantles threads, documents and components. The
 * getters return pointers to objects that the application keeps, so callers must not delete them.
 */
#include "App/App/TesselApp.h"

#include "App/App/CrashHandler.h"
#include "App/App/InterruptedSaves.h"
#include "App/App/PathNavigator.h"
#include "App/App/SplashDlg.h"
#include "App/App/StopCloseManager.h"
#include "App/App/TERegistryManager.h"
#include "App/MainFrame/DocBarManager.h"
#include "App/MainFrame/MainFrm.h"
#include "Clipvault/SMComponent.h"
#include "Components/FindReplComponent/FindReplCmp.h"
#include "Components/StdComponent/RSSReader.h"
#include "Components/StdComponent/StdComponent.h"
#include "Controls/ControlService.h"
#include "Glance/WebBrowserComponent.h"
#include "Guidepost/GuidepostComponent.h"
#include "Interface/IDocument.h"
#include "Interface/SDKExceptions.h"
#include "Lib/Trace.h"
#include "Lib/WindowShown.h"
#include "Linter/CAComponent.h"
#include "Outside/Dirview/Dirview.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Parser/ParserComponent.h"
#include "Outside/Revkeeper/RevkeeperComponent.h"
#include "Outside/Stepper/StepperComponent.h"
#include "Polyglot/Polyglot.h"
#include "Portfolio/PortfolioComponent.h"
#include "nativedlg/FileWriter.h"

#include "TesselVersion.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <boost/make_shared.hpp>

using namespace TE::SDK;
using TE::Base::Trace;

namespace {
const char kSourceFile[] = "App/App/Tessel";

QString componentName(const boost::shared_ptr<IComponent1<IApplication>> &component)
{
    return QString::fromStdWString(component->GetComponentName());
}
} // namespace

CTesselApp::CTesselApp(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_docManager(this)
    , m_restoreView(this)
    , m_pluginManager(this)
    , m_asManager(this)
    , m_terminalsManager(this)
{
    // Per-user folders are <organisation>/<application> below the platform's roots.
    setOrganizationName(QStringLiteral("Tessel"));
    setApplicationName(QStringLiteral("TesselIDE"));
    setApplicationVersion(QStringLiteral(TESSEL_VERSION));

    m_pControlService = new Controls::CControlService;
    m_pPathNavigator = new CPathNavigator(this);
    m_pRegistry = new CTERegistryManager;
    // Init hands this object to the registry manager, although it also has the application as
    // parent. The destructor deletes the manager before Qt deletes the remaining children, so the
    // settings are freed once.
    auto *settings = new QSettings(QSettings::NativeFormat,
                                   QSettings::UserScope,
                                   QStringLiteral("Tessel"),
                                   QStringLiteral("TesselIDE"),
                                   this);
    m_pRegistry->Init(this, L"Software\\Tessel\\TesselIDE\\", settings);
    // Taken once, before StartUp runs, so values stored later in this run cannot change the
    // answer; StartUp raises sigFirstRun from it.
    m_bFirstRun = !m_pRegistry->IsKeyExist(L"Variables");
    m_pRSSReader = new CRSSReader(this);
    m_pStopCloseManager = new CStopCloseManager;
}

CTesselApp::~CTesselApp()
{
    // ShutDown comes first because it still uses the registry, the managers and the documents. The
    // registry is deleted after the splash and the main frame, so it is there while they are
    // destroyed.
    ShutDown();
    m_pSplash.reset();
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    delete m_pStopCloseManager;
    m_pStopCloseManager = nullptr;
    delete m_pRegistry;
    m_pRegistry = nullptr;
    Trace(QStringLiteral("settings store destroyed"));
    delete m_pRSSReader;
    m_pRSSReader = nullptr;
}

// Answers 1 when the program is up and 0 when it should end: the instance check said no, PostInit
// failed, or a CNoExistCommand was thrown. Other exceptions pass to the caller.
int CTesselApp::StartUp()
{
    QDir().mkpath(QString::fromStdWString(GetUserDataPath()));
    InstallCrashHandler(GetUserDataPath() + L"tessel.log");
    TE::FileWrite::SetCopyFolder(QString::fromStdWString(GetUserDataPath()) + QStringLiteral("SaveCopies"));

    try {
        AddComponent(boost::make_shared<TE::Polyglot::CPolyglot>());

        // Checked before the main frame and the splash are made, so a start that ends here shows
        // neither.
        if (!m_instanceResolver.Check(arguments()))
            return 0;
        // The splash window's picture is decoded while the main frame is made.
        CSplashDlg::ReadAhead(this);

        m_pMainFrame = new CMainFrame(this);
        m_docManager.AttachToMainFrame(m_pMainFrame);
        // What the components and plug-ins put off until the window shows waits for its
        // first paint, not only for the event loop: the window goes out first.
        TE::Base::WaitForWindow(m_pMainFrame);
        m_pSplash = std::make_unique<CSplashDlg>(this);
        m_pSplash->Show();
        Trace(QStringLiteral("splash shown"));

        CreateBuiltInComponents();

        m_pluginManager.LoadPlugins();
        Trace(QStringLiteral("plugins loaded: ")
              + QString::fromStdWString([this] {
                    // Joins the names with a comma between them: "A" and "B" give "A, B", and no
                    // plug-ins give an empty text.
                    std::wstring all;
                    for (const std::wstring &name : m_pluginManager.GetPluginNames())
                        all += (all.empty() ? L"" : L", ") + name;
                    return all;
                }()));
        m_resourceManager.Init(this);
        m_encoding.RegisterPreferences(this);

        if (!PostInit())
            return 0;

        m_resourceManager.ReloadAndNotify();
        m_pluginManager.LoadPluginStates();
        m_pSplash->hide();
        m_pMainFrame->show();
        // Before any document opens: a file whose save was cut short is put right first.
        CInterruptedSaves::Offer(m_pMainFrame->GetMainWindow());

        // The controller is picked up only now, after PostInit, so the initialisation of
        // components and plug-ins runs before GetFinderController can answer with it.
        for (const auto &component : GetComponents(L"CFindReplCmp")) {
            if (auto find = boost::dynamic_pointer_cast<CFindReplCmp>(component))
                m_pFinderController = find->GetFinderController();
        }

        // The last session comes back only when OpenFiles answers 0; otherwise the files opened
        // there take its place.
        if (m_instanceResolver.OpenFiles(m_docManager) == 0)
            m_restoreView.RestoreSession();
        // From here on event() opens a requested file at once.
        m_bStarted = true;

        m_asManager.FillPreferencesDlg();
        m_pMainFrame->RefreshCommandStates();
        // Hidden before the main window showed: its window goes once that one is up.
        TE::Base::RunAfterWindowShown(this, [this] { m_pSplash.reset(); });
        m_pRSSReader->StartThread();

        if (m_bFirstRun) {
            // On a first run sigFirstRun is raised before sigAppStarted, and both come after the
            // documents or the session are open.
            Trace(QStringLiteral("first run"));
            sigFirstRun(this);
        }
        Trace(QStringLiteral("started"));
        sigAppStarted();
        return 1;
    } catch (const CNoExistCommand &) {
        return 0;
    }
}

void CTesselApp::CreateBuiltInComponents()
{
    // The trace follows the successful add, so if making a component throws, the last such line
    // names the one before it.
    const auto add = [this](boost::shared_ptr<IComponent1<IApplication>> component) {
        AddComponent(component);
        Trace(QStringLiteral("component created ") + componentName(component));
    };
    add(boost::make_shared<TE::Editor::CEditor>());
    add(boost::make_shared<CStdComponent>());
    add(boost::make_shared<TE::SyntaxParser::CParserComponent>());
    add(boost::make_shared<CFindReplCmp>());
    add(boost::make_shared<CStepperComponent>());
    add(boost::make_shared<TE::Portfolio::CPortfolioComponent>());
    add(boost::make_shared<TE::DynHelp::CGuidepostComponent>());
    add(boost::make_shared<CDirview>());
    add(boost::make_shared<TE::Glance::CWebBrowserComponent>());
    add(boost::make_shared<TE::Linter::CCAComponent>());
    add(boost::make_shared<TE::Clipvault::CSMComponent>());
    add(boost::make_shared<CRevkeeperComponent>());
}

// The order matters: the preferences dialog exists before components are initialised, components
// before plug-ins, and the menus are built last, when both have been through their initialisation.
int CTesselApp::PostInit()
{
    m_asManager.CreatePreferencesDlg();
    // The sixth signal: the preferences dialog exists and no component has initialised
    // yet; the portable store adds its page "IDE/Portable" here.
    Trace(QStringLiteral("preferences created"));
    sigReserved6();
    m_pluginManager.RegisterPhpPath();
    m_terminalsManager.RegisterSettings();

    for (const auto &component : Components()) {
        Trace(QStringLiteral("init ") + componentName(component));
        component->InitComponent(this);
    }

    // Init comes before the connection, so the slot never runs on a manager that is not set up.
    // The group number 99 puts it after slots of lower groups; views created earlier are not
    // reported to it.
    m_reopenManager.Init(&m_docManager, this);
    sigViewCreate.connect(99, [this](IView *view) { m_reopenManager.OnViewCreate(view); });

    m_pluginManager.InitPlugins();
    m_asManager.InitColorSchemes();
    m_pMainFrame->BuildMenus();
    return 1;
}

// State is written while plug-ins, documents and components are all still in place. Threads are
// stopped before the documents and components go, so that no worker is left using them.
void CTesselApp::ShutDown()
{
    // Before anything is waited for: a start meanwhile opens its files itself.
    GiveUpInstanceRole();
    Trace(QStringLiteral("write variables"));
    m_asManager.WriteVariables();
    Trace(QStringLiteral("save plugin states"));
    m_pluginManager.SavePluginStates();
    Trace(QStringLiteral("app closing"));
    // Subscribers still find the open documents and the components here; both go in the steps
    // below.
    sigAppClosing();
    StopThreads();
    CloseDocuments();
    ReleaseComponents();
    delete m_pPathNavigator;
    m_pPathNavigator = nullptr;
    if (m_pControlService) {
        m_pControlService->Release();
        m_pControlService = nullptr;
    }
    // Has an effect only in portable mode. It asks this object for the plug-in names and the
    // plug-ins, so the plug-in manager must still be alive.
    m_pRegistry->ClearPluginParserCache();
}

// Deferred deletions normally wait for the event loop. Sending them here by hand destroys the
// views before ReleaseComponents runs; the null receiver makes this cover the pending deletions of
// all objects.
void CTesselApp::CloseDocuments()
{
    // Documents still open when the event loop ended without the main window closing
    // go now, while the components that hold their views and parsed trees are there.
    Trace(QStringLiteral("close documents"));
    m_docManager.DiscardAll();
    // Their windows and views were only scheduled for deletion.
    sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CTesselApp::StopThreads()
{
    Trace(QStringLiteral("stop threads"));
    m_threadManager.StopAll(1000);
}

void CTesselApp::ReleaseComponents()
{
    auto &components = Components();
    while (!components.empty()) {
        // The name is copied before the pop, which may destroy the component. If another shared
        // pointer still holds it, it lives on, and the trace only tells that this list let go.
        const QString name = componentName(components.front());
        components.pop_front();
        Trace(QStringLiteral("component released ") + name);
    }
}

bool CTesselApp::event(QEvent *e)
{
    // On macOS the system sends this event when a file is opened from the Finder, possibly while
    // the program is still starting. The event goes on to the base class afterwards in either
    // case.
    if (e->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent *>(e)->file();
        if (m_bStarted)
            m_docManager.OpenDocument(path, nullptr, 1);
        else
            m_pendingOpen << path;
    }
    return QApplication::event(e);
}

std::vector<std::wstring> CTesselApp::GetPluginNames()
{
    return m_pluginManager.GetPluginNames();
}

// Relies on the organisation and application names set in the constructor, from which Qt builds
// the location; the home folder stands in if there is none. The result ends with a slash, so
// callers append a file name directly, as StartUp does with the log.
std::wstring CTesselApp::GetUserDataPath()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    const QString first = locations.isEmpty() ? QDir::homePath() : locations.first();
    return (first + QLatin1Char('/')).toStdWString();
}

std::wstring CTesselApp::GetAppPath()
{
    QString path = applicationDirPath();
    // A program folder that is a drive root already ends with a separator and must not get a
    // second one.
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path.toStdWString();
}

ITERegistryManager *CTesselApp::GetRegistryManager()
{
    return m_pRegistry;
}

IMainFrame *CTesselApp::GetMainFrame()
{
    return m_pMainFrame;
}

IPropertyBar *CTesselApp::GetPropertyBar()
{
    // The static cast is not checked at run time: the frame's bar manager must really be a
    // CDocBarManager. Before the main frame exists the answer is null.
    auto *bars = m_pMainFrame ? static_cast<CDocBarManager *>(m_pMainFrame->GetDocBarManager()) : nullptr;
    if (!bars)
        return nullptr;
    TE::Base::CheckValidity(bars->m_nValid, __LINE__, kSourceFile);
    return bars->GetPropertyBar();
}

IASManager *CTesselApp::GetASManager()
{
    return &m_asManager;
}

IDocManager *CTesselApp::GetDocManager()
{
    return &m_docManager;
}

int CTesselApp::GetStateValue()
{
    return m_nStateValue;
}

void CTesselApp::SetStateValue(int value)
{
    m_nStateValue = value;
}

TE::Encoding::IEncoding *CTesselApp::GetEncoding()
{
    return &m_encoding;
}

// Never answers null: without a frame or a view it throws CWorkError, so callers need a handler
// rather than a null test.
IView *CTesselApp::GetActiveView()
{
    IChildFrame *frame = m_pMainFrame ? m_pMainFrame->GetActiveChildFrame() : nullptr;
    IView *view = frame ? frame->GetView() : nullptr;
    if (!view)
        throw TE::Base::CWorkError(std::wstring(L"No active view"), __LINE__, kSourceFile);
    TE::Base::CheckValidity(view->m_nValid, __LINE__, kSourceFile);
    return view;
}

TE::Editor::IViewEdit *CTesselApp::GetActiveViewEdit()
{
    IChildFrame *frame = m_pMainFrame ? m_pMainFrame->GetActiveChildFrame() : nullptr;
    // A null pointer passes through the cast as null, so a missing frame, a missing view, a view
    // of another kind and a view without an editor all end in the same exception.
    auto *view = dynamic_cast<IStandartView *>(frame ? frame->GetView() : nullptr);
    TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
    if (!edit)
        throw CNoSuchActiveViewEditException();
    return edit;
}

// Null means that the active view has no editor to offer. With no active view at all, the
// CWorkError from GetActiveView passes through to the caller.
TE::Editor::IViewEdit *CTesselApp::FindActiveViewEdit()
{
    auto *view = dynamic_cast<IStandartView *>(GetActiveView());
    return view ? view->GetViewEdit() : nullptr;
}

IResourceManager *CTesselApp::GetResourceManager()
{
    return &m_resourceManager;
}

IThreadManager *CTesselApp::GetThreadManager()
{
    return &m_threadManager;
}

IReopenManager *CTesselApp::GetReopenManager()
{
    return &m_reopenManager;
}

IPathNavigator *CTesselApp::GetPathNavigator()
{
    return m_pPathNavigator;
}

IPlugin *CTesselApp::GetPlugin(const std::wstring &displayName)
{
    return m_pluginManager.GetPlugin(displayName);
}

CPluginManager *CTesselApp::GetPluginManager()
{
    return &m_pluginManager;
}

IRSSReader *CTesselApp::GetRSSReader()
{
    return m_pRSSReader;
}

Controls::IControlService *CTesselApp::GetControlService()
{
    return m_pControlService;
}

IFinderController *CTesselApp::GetFinderController()
{
    return m_pFinderController;
}

void CTesselApp::SaveSessionState()
{
    m_restoreView.WriteSession();
}

// Only records which documents are open; writing the session is the task of SaveSessionState.
void CTesselApp::SaveSession()
{
    m_restoreView.RecordOpenDocuments();
}

IStopCloseManager *CTesselApp::GetStopCloseManager()
{
    return m_pStopCloseManager;
}

QScreen *CTesselApp::CurrentScreen() const
{
    // Follows the main window's screen; before that window exists the primary screen serves. The
    // result can still be null when there is no screen, which the callers below handle.
    QScreen *screen = m_pMainFrame ? m_pMainFrame->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

int CTesselApp::GetScaleFactorX10()
{
    // The fraction is cut off, not rounded: a factor of 1.25 gives 12.
    return int(GetScaleFactor() * 10);
}

float CTesselApp::GetScaleFactor()
{
    QScreen *screen = CurrentScreen();
    // 96 dots per inch count as factor 1, so 144 give 1.5; without a screen the factor is 1.
    return screen ? float(screen->logicalDotsPerInch() / 96.0) : 1.0f;
}

QSize CTesselApp::GetScreenSize()
{
    QScreen *screen = CurrentScreen();
    // Without a screen the result is an invalid size, not 0 by 0.
    return screen ? screen->size() : QSize();
}

// The English text itself is the key of the lookup, so it must match the wording in the
// translations exactly.
QString CTesselApp::LoadQString(const std::wstring &english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(english));
}

ITerminalsManager *CTesselApp::GetTerminalsManager()
{
    return &m_terminalsManager;
}
