#pragma once
// Visual styles: the built-in and user styles, the chosen one, and its menu.

#include "Interface/IAppLookManager.h"

namespace TE {
namespace SDK {
class IApplication;
class IMainFrame;
class IMenuItem;
} // namespace SDK
} // namespace TE

class CAppLookManager : public TE::SDK::IAppLookManager
{
public:
    CAppLookManager(TE::SDK::IMainFrame *frame, TE::SDK::IApplication *app);

    void LoadStyles();
    void FillStylesMenu(TE::SDK::IMenuItem *viewMenu);

    QString GetStyleFolder() override;
    SStyleParams GetStyleInfo() override;

private:
    TE::SDK::IMainFrame *m_pFrame = nullptr;
    TE::SDK::IApplication *m_pApp = nullptr;
    SStyleParams m_params;
};
