#pragma once
// The code-collapsing commands of the "&Edit" menu.

#include "Interface/SDKImpl.h"

class CCodeColapsingManager;

namespace TE {
namespace SDK {
class IStandartView;
}
} // namespace TE

class CCodeCollapsingCmd : public TE::SDK::CEmptyCmd
{
public:
    CCodeCollapsingCmd(TE::SDK::IApplication *app,
                       const std::wstring &text,
                       const TE::SDK::HotKeys &hotKeys);
    std::wstring GetName() override { return L"CCodeCollapsingCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    TE::SDK::HotKeys GetDefaultHotKeys() override { return m_hotKeys; }
    // Enabled exactly while the editor's code collapsing is switched on.
    void Update(TE::SDK::ICommandUI *ui) override;

protected:
    // The collapsing manager of the active standard view; null when there is none.
    CCodeColapsingManager *ActiveManager(TE::SDK::IStandartView **view = nullptr);
    // The final refresh of the active view edit after a command.
    void RefreshActive();

    TE::SDK::IApplication *m_pApp = nullptr;

private:
    TE::SDK::HotKeys m_hotKeys;
};

class CCollapseBlockCmd : public CCodeCollapsingCmd
{
public:
    explicit CCollapseBlockCmd(TE::SDK::IApplication *app);
    void Execute(int) override;
    std::wstring GetName() override { return L"CCollapseBlockCmd"; }
};

// Reports the base's name, as it always has: hotkey records are keyed by it.
class CExpandBlockCmd : public CCodeCollapsingCmd
{
public:
    explicit CExpandBlockCmd(TE::SDK::IApplication *app);
    void Execute(int) override;
};

class CCollapseAllBlocksCmd : public CCodeCollapsingCmd
{
public:
    explicit CCollapseAllBlocksCmd(TE::SDK::IApplication *app);
    void Execute(int) override;
    std::wstring GetName() override { return L"CCollapseAllBlocksCmd"; }
};

class CExpandAllBlocksCmd : public CCodeCollapsingCmd
{
public:
    explicit CExpandAllBlocksCmd(TE::SDK::IApplication *app);
    void Execute(int) override;
    std::wstring GetName() override { return L"CExpandAllBlocksCmd"; }
};
