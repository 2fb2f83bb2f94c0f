/*
 * Opens shells in bars of the main window and tracks which terminal each bar holds. The menu
 * commands and the Python and PHP requests all end in CreateTerminalBar, which checks the shell
 * path, starts the shell and then gives the terminal a bar; a failure shows a message and yields
 * null. The Python and PHP terminals are kept and handed out again until their bar is destroyed,
 * while CreateTerminal makes a new one per call. RegisterSettings supplies the shell path
 * preference; without it DefaultShell is used.
 */
#include "Components/StdComponent/TerminalsManager.h"

#include "Components/StdComponent/Terminal.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IPortfolio.h"
#include "Interface/IPreferences.h"
#include "Lib/MessageBox.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>

#include <boost/pointer_cast.hpp>

namespace TE {
namespace SDK {

namespace {
const wchar_t kSettingsPage[] = L"Terminals/Settings";
const char kMissingShell[] = "Can not find Shell app.\r\nYou should set it in Terminlas settings.";
const char kShellNotStarted[] = "Can not start Shell app.";
const char kNoBar[] = "Can not open one more terminal.";

// The isFile test matters because a folder usually counts as executable too.
bool IsProgram(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}
} // namespace

CTerminalsManager::CTerminalsManager(IApplication *app)
    : m_pApp(app)
{}

// m_connections is the last member declared, so it is destroyed first: the handlers that capture
// this are disconnected before m_bars goes away.
CTerminalsManager::~CTerminalsManager() = default;

std::wstring CTerminalsManager::DefaultShell()
{
    // An unset SHELL reads as an empty string, which IsProgram rejects. The fallback is not
    // checked here; CreateTerminalBar tests whichever path it gets.
    const QString shell = qEnvironmentVariable("SHELL");
    return (IsProgram(shell) ? shell : QStringLiteral("/bin/bash")).toStdWString();
}

void CTerminalsManager::RegisterSettings()
{
    if (IMainFrame *frame = m_pApp->GetMainFrame())
        m_connections.emplace_back(frame->sigFillMenu.connect([this](IMenu *menu) { FillMenu(menu); }));
    // Without preferences m_pShellPath stays null, which CreateTerminalBar takes as a cue to call
    // DefaultShell.
    IASManager *preferences = m_pApp->GetASManager();
    if (!preferences)
        return;
    IPreferenceTab *tab = preferences->AddTab(kSettingsPage);
    m_pShellPath = preferences->AddFileVariable(L"shell_path", tab, DefaultShell(), L"Path to shell:", L"", L"");
}

void CTerminalsManager::FillMenu(IMenu *menu)
{
    MenuItemPtr root = menu->GetMenuItem({});
    MenuItemPtr terminals = root->InsertSubMenu(new CEmptyCmd(L"&Terminals"), 7);
    ICommand *command = new CCreateNewTerminalCmd(this);
    terminals->InsertCommand(command, -1);
    terminals->InsertSeparator(-1);
    command = new CGoToTerminalsSettingsCmd(this);
    terminals->InsertCommand(command, -1);
}

void CTerminalsManager::OpenSettings()
{
    if (IASManager *preferences = m_pApp->GetASManager())
        preferences->ShowDialog(kSettingsPage);
}

ITerminal *CTerminalsManager::CreatePythonTerminal()
{
    // A failed creation leaves the pointer null, so the next request tries again.
    if (!m_pPythonTerminal)
        m_pPythonTerminal = CreateTerminalBar(L"Python terminal");
    return m_pPythonTerminal;
}

ITerminal *CTerminalsManager::CreatePHPTerminal()
{
    if (!m_pPHPTerminal)
        m_pPHPTerminal = CreateTerminalBar(L"PHP terminal");
    return m_pPHPTerminal;
}

ITerminal *CTerminalsManager::CreateTerminal()
{
    // The count goes up before creation, so a failed attempt still uses up its number. The names
    // run "Terminal" (previous is 0), "Terminal 1", "Terminal 2", and closing a bar does not free
    // a name.
    const int previous = m_nTerminals++;
    const std::wstring name = previous == 0 ? std::wstring(L"Terminal") : L"Terminal " + std::to_wstring(previous);
    return CreateTerminalBar(name);
}

void CTerminalsManager::ShowMessage(const QString &text)
{
    IMainFrame *frame = m_pApp->GetMainFrame();
    TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                          QMessageBox::Warning,
                          QString(),
                          text,
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

CTerminal *CTerminalsManager::CreateTerminalBar(const std::wstring &name)
{
    const std::wstring shell = m_pShellPath ? m_pShellPath->GetString() : DefaultShell();
    if (!IsProgram(QString::fromStdWString(shell))) {
        ShowMessage(QLatin1String(kMissingShell));
        return nullptr;
    }
    // The project's folder; the shell's own start folder (home) without a project.
    std::wstring folder;
    auto projects = boost::dynamic_pointer_cast<TE::Portfolio::IPMComponent>(m_pApp->GetComponent(L"IPMComponent"));
    if (TE::Portfolio::IPortfolio *model = projects ? projects->GetPortfolio() : nullptr)
        folder = model->GetProjectFolder();

    // The shell is started before a bar is requested, so a shell that fails leaves no empty bar
    // behind. The terminal has no parent yet, hence the explicit delete on both failure paths.
    auto *terminal = new CTerminal;
    terminal->setObjectName(QString::fromStdWString(name));
    if (!terminal->StartProcess(shell, folder)) {
        delete terminal;
        ShowMessage(QLatin1String(kShellNotStarted));
        return nullptr;
    }
    IMainFrame *frame = m_pApp->GetMainFrame();
    IDocBarManager *bars = frame ? frame->GetDocBarManager() : nullptr;
    IBar *bar = nullptr;
    // An exception is turned into a null bar, so both kinds of failure share the cleanup below.
    try {
        bar = bars ? bars->CreateBar(name, terminal, 1, 9) : nullptr;
    } catch (const std::exception &) {
        bar = nullptr;
    }
    if (!bar) {
        delete terminal;
        ShowMessage(QLatin1String(kNoBar));
        return nullptr;
    }
    m_connections.emplace_back(bar->sigDestroyed.connect([this](IBar *gone) { OnBarDestroyed(gone); }));
    bar->SetState(1);
    bar->Show();
    m_connections.emplace_back(bar->sigContextMenu.connect([terminal](int x, int y) { terminal->ShowContextMenu(x, y); }));
    m_bars[bar] = terminal;
    terminal->setFocus();
    return terminal;
}

void CTerminalsManager::OnBarDestroyed(IBar *bar)
{
    // The bar is going away, so its pointer serves just as a lookup key and is not dereferenced.
    const auto found = m_bars.find(bar);
    if (found == m_bars.end())
        return;
    CTerminal *terminal = found->second;
    // Clearing the kept pointer makes the next request build a new terminal instead of returning
    // one whose bar is gone.
    if (m_pPythonTerminal == terminal)
        m_pPythonTerminal = nullptr;
    if (m_pPHPTerminal == terminal)
        m_pPHPTerminal = nullptr;
    terminal->Detach();
    m_bars.erase(found);
}

} // namespace SDK
} // namespace TE
