#pragma once
// Docking bars: components hand a widget to CreateBar and get an IBar back; the manager
// gives each bar an id, has the central area place it and adds a show/hide command for it
// to "&View" > "Panels".

#include "Interface/IDocBarManager.h"
#include "Interface/IMenu.h"
#include "Lib/Exceptions.h"

#include <QPointer>

#include <boost/signals2/connection.hpp>

#include <vector>

class CBar;
class CMainFrame;
class QObject;

namespace TE {
namespace SDK {
class CPropertyBar;
class IPropertyBar;
} // namespace SDK
} // namespace TE

class CDocBarManager : public TE::SDK::IDocBarManager
{
public:
    // Throws CAccessViolation unless the main frame is alive.
    explicit CDocBarManager(CMainFrame *frame);
    ~CDocBarManager() override;

    int m_nValid = TE::Base::IBase::Alive;

    // Refuses (CWorkError) a name that the saved layout cannot hold: empty, or holding
    // ";" ":" "," or "*". The 102nd bar throws CCriticalError.
    TE::SDK::IBar *CreateBar(const std::wstring &name, QWidget *content, unsigned type, int unused = 0) override;
    int GetBarArea(QObject *bar) override;
    void ShowBar(TE::SDK::IBar *bar, int unused, int activate) override;
    void ShowPropertyBar() override;
    TE::SDK::IPropertyBar *GetPropertyBar() override;

    // Appends a show/hide command for every bar at the top of the menu (the toolbar-area
    // context menu).
    void AddBarCommands(TE::SDK::IMenu *menu);
    // Hides a shown bar, or docks a hidden one again at its area.
    void ToggleBar(int id);
    // 1 shown, 0 hidden, -1 for a bar that has been destroyed.
    int IsBarIdVisible(int id) const;
    int GetBarCount() const { return int(m_aBars.size()); }

    // The area a bar type docks at: 0 left (5), 1 bottom (8), 2 right (6), 3 top (7).
    static int AreaOfType(unsigned type);

private:
    void AddCommands(TE::SDK::IMenu *menu, const TE::SDK::MenuPath &path);

    CMainFrame *m_pFrame = nullptr;
    std::vector<QPointer<CBar>> m_aBars;
    QPointer<TE::SDK::CPropertyBar> m_pPropertyBar;
    QPointer<CBar> m_pPropertiesBar;
    // The area of each bar, by id.
    std::vector<int> m_areas;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
