#pragma once
// "Context Help" (F1: help for the word at the caret) and "Online Help" (the product's
// help site).

#include "Interface/SDKImpl.h"

#include <QString>

namespace TE {
namespace DynHelp {

class CGuidepostManager;

class CContextHelpCmd final : public TE::SDK::CEmptyCmd
{
public:
    CContextHelpCmd(CGuidepostManager *manager, TE::SDK::IApplication *app);

    std::wstring GetName() override { return L"CContextHelpCmd"; }
    std::wstring GetCategory() override { return L"Help"; }
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int param) override;
    void Update(TE::SDK::ICommandUI *ui) override;

private:
    CGuidepostManager *m_pManager;
    TE::SDK::IApplication *m_pApp;
};

class COnlineHelpCmd final : public TE::SDK::CEmptyCmd
{
public:
    explicit COnlineHelpCmd(TE::SDK::IApplication *app);

    std::wstring GetName() override { return L"COnlineHelpCmd"; }
    void Execute(int param) override;

    // The product's online help site.
    static QString HelpAddress();

private:
    TE::SDK::IApplication *m_pApp;
};

} // namespace DynHelp
} // namespace TE
