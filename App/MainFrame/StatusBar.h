#pragma once
// The status bar and its message handler.

#include "Interface/IStatusBar.h"
#include "Interface/IStatusBarHandler.h"

#include <QStatusBar>

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CTEStatusBar : public QStatusBar, public TE::SDK::IStatusBar
{
    Q_OBJECT

public:
    explicit CTEStatusBar(TE::SDK::IApplication *app);
    // Shows the caret and selection of the active view.
    void RefreshPositionTexts();

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};

class CStatusBarHandler : public TE::SDK::IStatusBarHandler
{
public:
    CStatusBarHandler(CTEStatusBar *statusBar, TE::SDK::IApplication *app);

private:
    CTEStatusBar *m_pStatusBar = nullptr;
    TE::SDK::IApplication *m_pApp = nullptr;
};
