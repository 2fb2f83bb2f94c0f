#pragma once
// "Search Menu Path" (Ctrl+Shift+R) and "Search Menu Function" (Ctrl+Shift+D) in the
// plug-in's sub-menu: the first lists the functions with their menu paths and opens the
// file where the chosen path is declared, the second lists the paths with their
// functions and goes to the chosen function's declaration.

#include "Plugins/Vantor/Components/VantorMenuDataKeeper.h"

#include "Interface/SDKImpl.h"

#include <boost/signals2/connection.hpp>

namespace TE {
namespace SDK {
class IApplication;
class IMenu;
} // namespace SDK

namespace Vantor {

// Opens the record's file and selects the record's range. A file that cannot be opened
// or shown ends it quietly; a range outside the file's text throws CVantorExeption.
void GoToMenuPathRecord(SDK::IApplication *app, const SMenuPathRecord &record);

class CFunctionToMenuPathCmd : public SDK::CEmptyCmd
{
public:
    CFunctionToMenuPathCmd(SDK::IApplication *app, CVantorMenuDataKeeper *keeper);
    SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;
    void Update(SDK::ICommandUI *) override {}
    std::wstring GetName() override { return L"CFunctionToMenuPathCmd"; }

private:
    CVantorMenuDataKeeper *m_pKeeper;
    SDK::IApplication *m_pApp;
};

class CMenuPathToFunctionCmd : public SDK::CEmptyCmd
{
public:
    CMenuPathToFunctionCmd(SDK::IApplication *app, CVantorMenuDataKeeper *keeper);
    SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;
    void Update(SDK::ICommandUI *) override {}
    std::wstring GetName() override { return L"CMenuPathToFunctionCmd"; }

private:
    CVantorMenuDataKeeper *m_pKeeper;
    SDK::IApplication *m_pApp;
};

// Puts the two commands into the "Vantor" sub-menu each time the menus are built.
class CVantorMenuPathManager
{
public:
    CVantorMenuPathManager(SDK::IApplication *app, CVantorMenuDataKeeper *keeper);
    CVantorMenuPathManager(const CVantorMenuPathManager &) = delete;
    CVantorMenuPathManager &operator=(const CVantorMenuPathManager &) = delete;

    void FillMenu(SDK::IMenu *menu);

private:
    CVantorMenuDataKeeper *m_pKeeper;
    SDK::IApplication *m_pApp;
    boost::signals2::scoped_connection m_fillMenu;
};

} // namespace Vantor
} // namespace TE
