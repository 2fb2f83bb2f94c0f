/*
 * Connects the code checks to the editor's window, settings and views. A manual checker, a
 * document manager and a project handler are all given the same error store, which the errors bar
 * uses too. InitComponent wires these together and reads the settings; the main frame's signals
 * later add the menu command and the bar. When the store changes, its signals lead to
 * RepaintViews, so the underlines follow the errors. On closing, running interpreters are stopped
 * before the two background parts are shut down.
 */
#include "Linter/CAComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IDebuggerComponent.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"
#include "Interface/IWnd.h"
#include "Interface/SDKImpl.h"
#include "Linter/CAErrorsBar.h"
#include "Linter/PhpCodeChecker.h"

#include <QAbstractScrollArea>
#include <QStandardPaths>

#include <boost/pointer_cast.hpp>

namespace TE {
namespace Linter {

namespace {

// Menu command that opens the errors bar through ShowErrorPage. It holds a plain pointer to the
// component, which must therefore outlive it.
class CCAShowErrorsBarCmd final : public SDK::CEmptyCmd
{
public:
    CCAShowErrorsBarCmd(SDK::IApplication *app, CCAComponent *component)
        : CEmptyCmd(L"Show errors")
        , m_pApp(app)
        , m_pComponent(component)
    {}

    std::wstring GetName() override { return L"CCAShowErrorsBarCmd"; }
    void Execute(int) override { m_pComponent->ShowErrorPage(1); }

private:
    SDK::IApplication *m_pApp;
    CCAComponent *m_pComponent;
};

struct SInterpreterPreference
{
    const wchar_t *sName;
    const wchar_t *sCaption;
};

// Each entry becomes a file setting of its own, and all start with the same default path.
const SInterpreterPreference kInterpreters[] = {
    {L"php8", L"Path to php 8:"},
    {L"php7", L"Path to php 7:"},
    {L"php6", L"Path to php 6:"},
    {L"php5", L"Path to php 5:"},
};

// Settings key and value of the lint's time-out, in seconds.
const wchar_t kSettingsKey[] = L"CodeAnalyzer";
const wchar_t kLintTimeoutValue[] = L"LintTimeout";
// "0" or "false" turns the background checks of open documents off.
const wchar_t kBackgroundChecksValue[] = L"BackgroundChecks";
// Bytes above which the PHP lint runs only on demand.
const wchar_t kLintMaxSizeValue[] = L"LintMaxSize";

} // namespace

CCAComponent::CCAComponent() = default;

CCAComponent::~CCAComponent()
{
    // The connections go first, since their handlers capture this and use the members shut down
    // below. The bar goes last, as the error store was given a pointer to it. Both Shutdown calls
    // may already have run on sigAppClosing, so they must bear being called twice.
    m_connections.clear();
    m_projectHandler.Shutdown();
    m_docManager.Shutdown();
    m_pErrorsBar.reset();
}

void CCAComponent::InitComponent(SDK::IApplication *app)
{
    m_pApp = app;
    m_errors.SetApplication(app);
    m_pErrorsBar = std::make_unique<CCAErrorsBar>(app, this, &m_errors);
    // Without a main frame neither signal is connected: the menu entry and the bar are not added,
    // and ShowErrorPage does nothing.
    if (SDK::IMainFrame *frame = app->GetMainFrame()) {
        m_connections.emplace_back(
            frame->sigFillLiteMenu.connect([this](SDK::IMenu *menu) { OnFillMainFrameLiteMenu(menu, 0); }));
        m_connections.emplace_back(
            frame->sigMainFrameAddBars.connect([this](SDK::IMainFrame *f) { OnMainFrameAddBars(f); }));
    }
    RegisterPreferences();
    m_manualChecker.Init(app, &m_errors);
    m_manualChecker.SetCustomItemsKeeper(&m_keeper);
    // The store receives a plain pointer; the bar stays owned by m_pErrorsBar.
    m_errors.SetErrorsBar(m_pErrorsBar.get());
    m_docManager.SetCustomItemsKeeper(&m_keeper);
    m_docManager.Init(app, &m_errors);
    m_projectHandler.Init(app, this, &m_errors);
    if (SDK::ITERegistryManager *registry = app->GetRegistryManager()) {
        bool ok = false;
        const int seconds
            = QString::fromStdWString(registry->GetValue(kSettingsKey, kLintTimeoutValue)).toInt(&ok);
        // A value that is no number, or is zero or negative, leaves the manager's own time-out in
        // place. A setting of 30 is passed on as 30000 milliseconds.
        if (ok && seconds > 0)
            m_docManager.SetLintTimeout(seconds * 1000);
        const QString checks
            = QString::fromStdWString(registry->GetValue(kSettingsKey, kBackgroundChecksValue)).trimmed();
        const qint64 lintMax
            = QString::fromStdWString(registry->GetValue(kSettingsKey, kLintMaxSizeValue)).trimmed().toLongLong(&ok);
        // toLongLong sets ok anew, so the result of the time-out's conversion does not carry over.
        if (ok && lintMax > 0)
            m_docManager.SetLintMaxBytes(lintMax);
        // Any other text, an empty one included, keeps the background checks on.
        m_docManager.SetBackgroundChecks(checks != QLatin1String("0")
                                         && checks.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
    }
    // Views ask for their underlines when they paint: a change of the errors repaints them.
    m_connections.emplace_back(
        m_errors.sigErrorsAdded.connect([this](const std::wstring &file, const CAErrors &) { RepaintViews(&file); }));
    m_connections.emplace_back(
        m_errors.sigErrorsRemoved.connect([this](const std::wstring &file) { RepaintViews(&file); }));
    // No single file is named here, so the null pointer asks for a repaint of each visible view.
    m_connections.emplace_back(m_errors.sigAllErrorsRemoved.connect([this]() { RepaintViews(nullptr); }));
    m_connections.emplace_back(app->sigAppClosing.connect([this]() {
        // The checks the program waits for end at once: their interpreters go first.
        CPhpCodeChecker::StopAll();
        m_projectHandler.Shutdown();
        m_docManager.Shutdown();
    }));
}

// Looks for a default interpreter in a fixed order: the PhpExeFile setting, the debugger's path,
// php on PATH, and finally the bare name "php". A later source is asked only while the path is
// still empty, so the settings below never start with an empty default.
void CCAComponent::RegisterPreferences()
{
    SDK::IASManager *preferences = m_pApp->GetASManager();
    if (!preferences)
        return;
    SDK::IPreferenceTab *tab = preferences->AddTab(L"Code Analyzer/PHP");
    std::wstring path;
    if (SDK::IPreferenceVariable *php = preferences->FindVariable(L"PhpExeFile"))
        path = php->GetString(0, 0);
    if (path.empty()) {
        try {
            auto debugger = boost::dynamic_pointer_cast<SDK::IDebuggerComponent>(
                m_pApp->GetComponent(L"IDebuggerComponent"));
            if (debugger)
                path = debugger->GetPhpPath();
        } catch (const Base::CException &) {
            // Without a debugger the interpreter on PATH is the default.
        }
    }
    if (path.empty()) {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("php"));
        path = found.isEmpty() ? std::wstring(L"php") : found.toStdWString();
    }
    for (const SInterpreterPreference &entry : kInterpreters) {
        // The shared caption given here is replaced below by the one for the version, provided the
        // variable has view information.
        SDK::IPreferenceVariable *variable = preferences->AddFileVariable(
            entry.sName, tab, path, L"Path to php:", L"*", L"*", 0, -1, -1);
        if (variable && variable->GetViewInfo())
            variable->GetViewInfo()->SetCaption(entry.sCaption, 1);
    }
}

void CCAComponent::OnFillMainFrameLiteMenu(SDK::IMenu *menu, int)
{
    SDK::MenuItemPtr root = menu->GetMenuItem({});
    SDK::MenuItemPtr tools = root->InsertSubMenu(new SDK::CEmptyCmd(L"&Tools"), -1);
    SDK::MenuItemPtr validator = tools->InsertSubMenu(new SDK::CEmptyCmd(L"Code validator"), 0);
    // A new command is made each time the menu is filled and handed to it; the component keeps no
    // pointer to it.
    SDK::ICommand *command = new CCAShowErrorsBarCmd(m_pApp, this);
    validator->InsertCommand(command, -1, 0);
}

void CCAComponent::OnMainFrameAddBars(SDK::IMainFrame *frame)
{
    if (!frame || !m_pErrorsBar)
        return;
    // Until this has run, m_pBar is not set and ShowErrorPage returns without effect.
    if (SDK::IDocBarManager *bars = frame->GetDocBarManager())
        m_pBar = bars->CreateBar(L"Errors", m_pErrorsBar.get(), 1, 50);
}

void CCAComponent::ShowErrorPage(int page)
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (!frame || !m_pBar)
        return;
    if (SDK::IDocBarManager *bars = frame->GetDocBarManager())
        bars->ShowBar(m_pBar, page, 0);
}

// A nonzero argument checks the project; zero checks the active document and, for PHP, also runs
// the interpreter's lint on it.
void CCAComponent::DoCheck(int project)
{
    if (project)
        m_manualChecker.CheckProject();
    else {
        m_manualChecker.CheckDocument();
        // The PHP interpreter's own check too, also of a file too large for the
        // background checks.
        SDK::IStandartDocument *active = m_pApp ? m_pApp->GetDocManager()->GetActiveStandartDocument() : nullptr;
        auto parser = active ? boost::dynamic_pointer_cast<SyntaxParser::IParserComponent>(
                                   m_pApp->GetComponent(L"IParserComponent"))
                             : nullptr;
        // Each step yields null when the one before it did, so a missing document or parser
        // component simply means no lint.
        SyntaxParser::GRDocumentPtr parsed = parser ? parser->GetDocManager()->FindDocument(active) : nullptr;
        // The language is taken from the factory that made the parsed document, not from the
        // file's extension. A document the parser does not know is not linted.
        if (parsed && parsed->GetFactoryName() == L"PHPGRDocFactory")
            m_docManager.LintOnDemand(active);
    }
}

// Repaints the visible views of one file, or of all files when the pointer is null.
void CCAComponent::RepaintViews(const std::wstring *file)
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (!frame)
        return;
    for (SDK::IChildFrame *child : frame->GetAllChildFrames()) {
        SDK::IView *view = child ? child->GetView() : nullptr;
        // Views never shown have no editing widget yet, and get none from this.
        auto *window = dynamic_cast<Editor::IWnd *>(view);
        QWidget *widget = window ? window->GetWidget() : nullptr;
        if (!widget || !widget->isVisible())
            continue;
        // The errors' file name is compared with the document's title, so the two must be spelled
        // exactly alike.
        if (!file || (view->GetDocument() && view->GetDocument()->GetTitle() == *file)) {
            // A scroll area paints its content on its viewport, a separate child widget, so
            // updating the outer widget alone would leave the old underlines. update() only
            // schedules the painting, so a burst of error signals does not paint once for each.
            for (QWidget *inner : widget->findChildren<QAbstractScrollArea *>())
                static_cast<QAbstractScrollArea *>(inner)->viewport()->update();
            widget->update();
        }
    }
}

} // namespace Linter
} // namespace TE
