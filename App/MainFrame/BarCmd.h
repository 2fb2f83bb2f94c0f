#pragma once
// The "&View" > "Panels" command that shows or hides one docking bar.

#include "Interface/SDKImpl.h"

class CDocBarManager;

class CBarCmd : public TE::SDK::CEmptyCmd
{
public:
    CBarCmd(const std::wstring &barName, CDocBarManager *manager, int barId);

    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CBarCmd"; }
    std::wstring GetCategory() override { return L"Docbars"; }

private:
    CDocBarManager *m_pManager = nullptr;
    int m_nBarId = 0;
};
