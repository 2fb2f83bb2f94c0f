#pragma once
// The main frame's own commands: full screen, move or clone a document window to the
// other tab group, and showing or hiding a toolbar.

#include "Interface/SDKImpl.h"

class QWidget;
class CMainFrame;

namespace TE {
namespace SDK {

class IMainFrame;

class CFullScreenCmd : public CEmptyCmd
{
public:
    CFullScreenCmd(const std::wstring &icon, IMainFrame *frame);
    void Execute(int) override;
    std::wstring GetName() override { return L"CFullScreenCmd"; }
    std::wstring GetCategory() override { return L"View"; }
    HotKeys GetDefaultHotKeys() override;

private:
    IMainFrame *m_pFrame = nullptr;
};

} // namespace SDK
} // namespace TE

class CMoveToOtherViewCmd : public TE::SDK::CEmptyCmd
{
public:
    explicit CMoveToOtherViewCmd(CMainFrame *frame);
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CMoveToOtherViewCmd"; }

private:
    CMainFrame *m_pFrame = nullptr;
};

class CCloneToOtherViewCmd : public TE::SDK::CEmptyCmd
{
public:
    explicit CCloneToOtherViewCmd(CMainFrame *frame);
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CCloneToOtherViewCmd"; }

private:
    CMainFrame *m_pFrame = nullptr;
};

class CShowHideTollBarCmd : public TE::SDK::CEmptyCmd
{
public:
    CShowHideTollBarCmd(const std::wstring &name, QWidget *toolBar);
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CShowHideTollBarCmd"; }

private:
    QWidget *m_pToolBar = nullptr;
};
