#pragma once
// The terminals of the program, their "&Terminals" menu and their settings.

#include "Interface/ITerminalsManager.h"
#include "Interface/SDKImpl.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IApplication;
class IBar;
class IMenu;
class IPreferenceVariable;
class CTerminal;

class CTerminalsManager : public ITerminalsManager
{
public:
    explicit CTerminalsManager(IApplication *app);
    ~CTerminalsManager() override;

    // Declares the "Terminals/Settings" page with "shell_path" and subscribes the menu.
    void RegisterSettings();

    ITerminal *CreatePythonTerminal() override;
    ITerminal *CreatePHPTerminal() override;
    ITerminal *CreateTerminal() override;

    void OpenSettings();

    // The shell used when the user has chosen none: $SHELL when it is a program, else
    // /bin/bash.
    static std::wstring DefaultShell();

private:
    void FillMenu(IMenu *menu);
    CTerminal *CreateTerminalBar(const std::wstring &name);
    void OnBarDestroyed(IBar *bar);
    void ShowMessage(const QString &text);

    IApplication *m_pApp = nullptr;
    CTerminal *m_pPythonTerminal = nullptr;
    CTerminal *m_pPHPTerminal = nullptr;
    int m_nTerminals = 0;
    IPreferenceVariable *m_pShellPath = nullptr;
    std::map<IBar *, CTerminal *> m_bars;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

class CCreateNewTerminalCmd : public CEmptyCmd
{
public:
    explicit CCreateNewTerminalCmd(CTerminalsManager *manager)
        : CEmptyCmd(L"New terminal")
        , m_pManager(manager)
    {}
    void Execute(int) override { m_pManager->CreateTerminal(); }
    std::wstring GetName() override { return L"CCreateNewTerminalCmd"; }

private:
    CTerminalsManager *m_pManager;
};

class CGoToTerminalsSettingsCmd : public CEmptyCmd
{
public:
    explicit CGoToTerminalsSettingsCmd(CTerminalsManager *manager)
        : CEmptyCmd(L"Settings")
        , m_pManager(manager)
    {}
    void Execute(int) override { m_pManager->OpenSettings(); }
    std::wstring GetName() override { return L"CGoToTerminalsSettingsCmd"; }

private:
    CTerminalsManager *m_pManager;
};

} // namespace SDK
} // namespace TE

using TE::SDK::CTerminalsManager;
