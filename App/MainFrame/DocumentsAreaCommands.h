#pragma once
// "Activate next document" (Ctrl+Tab) and "Activate previous document" (Ctrl+Shift+Tab):
// pop up the documents in the order they were last used.

#include "Interface/SDKImpl.h"

class CDocumentsArea;

class CActivateNextDocCmd : public TE::SDK::CEmptyCmd
{
public:
    CActivateNextDocCmd(CDocumentsArea *area, TE::SDK::IApplication *app);
    std::wstring GetName() override { return L"CActivateNextDocCmd"; }
    std::wstring GetCategory() override { return L"Windows"; }
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;
    // Enabled while a document is open.
    void Update(TE::SDK::ICommandUI *ui) override;

protected:
    CDocumentsArea *m_pArea;
    TE::SDK::IApplication *m_pApp;
};

class CActivatePrevDocCmd : public CActivateNextDocCmd
{
public:
    CActivatePrevDocCmd(CDocumentsArea *area, TE::SDK::IApplication *app);
    std::wstring GetName() override { return L"CActivatePrevDocCmd"; }
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;
};
