#pragma once
// Watches the open files for changes made outside the program.

#include "Interface/IReopenManager.h"
#include "Interface/ITimerController.h"

namespace TE {
namespace SDK {
class IApplication;
class IView;
} // namespace SDK
} // namespace TE

class CTEDocManager;

class CReopenManager : public TE::SDK::IReopenManager, public TE::SDK::ITimerHandler
{
public:
    void Init(CTEDocManager *docManager, TE::SDK::IApplication *app);
    void OnViewCreate(TE::SDK::IView *view);

    void Lock() override;
    void Unlock() override;

    void OnTimer() override;
    int GetInterval() override { return 1000; }
    std::wstring GetName() override { return L"CReopenManager"; }

private:
    void CheckFiles();

    CTEDocManager *m_pDocManager = nullptr;
    TE::SDK::IApplication *m_pApp = nullptr;
    bool m_bLocked = false;
    bool m_bCheckRequested = false;
};
