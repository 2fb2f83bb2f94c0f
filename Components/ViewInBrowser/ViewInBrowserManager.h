#pragma once
// Views pages in the installed web browsers: finds them on PATH, knows the desktop's
// default browser and fills the "&View In Browser" sub-menu.

#include "Components/ViewInBrowser/ViewInBrowserCtrl.h"
#include "Interface/IMenu.h"
#include "Interface/Signals.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IMainFrame;
} // namespace SDK
} // namespace TE

class QAction;
class QProcess;

class CViewInBrowserManager
{
public:
    explicit CViewInBrowserManager(TE::SDK::IMainFrame *frame);
    ~CViewInBrowserManager();
    CViewInBrowserManager(const CViewInBrowserManager &) = delete;
    CViewInBrowserManager &operator=(const CViewInBrowserManager &) = delete;

    // The default browser's executable as known now, empty when the desktop names none we
    // can find (or has not answered yet and named none on an earlier run). Never waits.
    std::wstring GetDefaultBrowser() const;

    // The browsers in menu order with their paths (empty when not installed).
    static std::vector<SBrowserEntry> FindBrowsers();

    int m_nValid = 10;

private:
    struct SPlaceActions
    {
        QPointer<QAction> pFile;
        QPointer<QAction> pHttp;
    };

    void FillMenu(TE::SDK::IMenu *menu);
    void StartQuery();
    void OnQueryEnded();
    // The desktop's entry as known now: its answer of this run, else the one it gave on
    // an earlier run.
    QString KnownEntry() const;
    // The answer an earlier run kept, read once.
    QString KnownRemembered() const;
    // Puts the default browser the desktop's entry names (else the first one found) at
    // the first place, the others after it; places the menu has no commands for yet get
    // them, those it has show their new browser.
    void Arrange();

    // Asked of the desktop once the window has shown; its answer comes in through the
    // event loop and rearranges the menu if it names another default than the one shown.
    std::unique_ptr<QProcess> m_pQuery;
    TE::SDK::IMainFrame *m_pFrame = nullptr;
    bool m_bQueryEnded = false;
    bool m_bAnswered = false;
    QString m_sAnswer;
    mutable bool m_bRememberedRead = false;
    mutable QString m_sRemembered;
    // Every browser found when the menu was filled, and any other one the desktop named.
    std::vector<SBrowserEntry> m_aFound;
    BrowserPlaces m_pPlaces;
    std::vector<SPlaceActions> m_aActions;
    TE::SDK::MenuItemPtr m_pSubMenu;
    bool m_bFilled = false;
    int m_nHotKeyCounter = 0;
    boost::signals2::scoped_connection m_fillConnection;
};
