#pragma once
// The "&Windows" menu: "Close Window" and "Close All Windows".

#include "Components/StdComponent/StdCommands.h"
#include "Lib/Exceptions.h"

#include <boost/signals2/connection.hpp>

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

// Closes the active document's active window only; its clones stay.
class CCloseWindow final : public TE::SDK::CEmptyCmd
{
public:
    explicit CCloseWindow(TE::SDK::IApplication *app);
    std::wstring GetName() override { return L"CCloseWindow"; }
    std::wstring GetCategory() override { return L"Windows"; }
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;

private:
    TE::SDK::IApplication *m_pApp;
};

// Close All under the name of "C&lose All"; its text tells the two apart.
class CCloseAllWnd final : public CCloseAllCommand
{
public:
    explicit CCloseAllWnd(TE::SDK::IApplication *app);
    std::wstring GetCategory() override { return L"Windows"; }
    void Update(TE::SDK::ICommandUI *ui) override;
};

class CWindowsCtrl
{
public:
    explicit CWindowsCtrl(TE::SDK::IApplication *app);
    ~CWindowsCtrl();
    CWindowsCtrl(const CWindowsCtrl &) = delete;
    CWindowsCtrl &operator=(const CWindowsCtrl &) = delete;

    // Puts the two commands and a separator into "&Windows", in place of what it held.
    void Rebuild();

    int m_nValid = TE::Base::IBase::Alive;

private:
    TE::SDK::IApplication *m_pApp;
    boost::signals2::scoped_connection m_fillMenu;
};
