#pragma once
// Docking bars: created by components, grouped in frames around the documents area and
// along the central area's edges, saved and restored with the window.

#include "Interface/IDocBarManager.h"
#include "Lib/Exceptions.h"

class CMainFrame;

namespace TE {
namespace SDK {
class IContextMenu;
class IPropertyBar;
} // namespace SDK
} // namespace TE

class CDocBarManager : public TE::SDK::IDocBarManager
{
public:
    explicit CDocBarManager(CMainFrame *frame);
    ~CDocBarManager() override;

    int m_nValid = TE::Base::IBase::Alive;

    TE::SDK::IPropertyBar *GetPropertyBar() { return nullptr; }
    // Appends a show/hide command for every bar to the toolbar-area context menu.
    void AddBarCommands(TE::SDK::IContextMenu *menu);

private:
    CMainFrame *m_pFrame = nullptr;
};
