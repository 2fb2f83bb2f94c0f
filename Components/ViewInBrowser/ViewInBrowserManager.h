#pragma once
// Views pages in the installed web browsers: finds them on PATH, knows the desktop's
// default browser and fills the "&View In Browser" sub-menu.

#include "Interface/Signals.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IMainFrame;
class IMenu;
} // namespace SDK
} // namespace TE

class QProcess;

struct SBrowserEntry
{
    QString sPath;
    QString sDisplayName;
    QString sBaseName;
};

class CViewInBrowserManager
{
public:
    explicit CViewInBrowserManager(TE::SDK::IMainFrame *frame);
    ~CViewInBrowserManager();
    CViewInBrowserManager(const CViewInBrowserManager &) = delete;
    CViewInBrowserManager &operator=(const CViewInBrowserManager &) = delete;

    // The default browser's executable, empty when the desktop names none we can find.
    std::wstring GetDefaultBrowser() const;

    // The browsers in menu order with their paths (empty when not installed).
    static std::vector<SBrowserEntry> FindBrowsers();

    int m_nValid = 10;

private:
    void FillMenu(TE::SDK::IMenu *menu);
    // The desktop's answer (a .desktop entry's name), empty when it gave none.
    QString DesktopDefaultEntry() const;

    // Asked of the desktop when the frame is made, so that its slow answer comes in while
    // the rest of the program starts; the first question about the default takes it.
    mutable std::unique_ptr<QProcess> m_pEarlyQuery;
    TE::SDK::IMainFrame *m_pFrame = nullptr;
    int m_nHotKeyCounter = 0;
    boost::signals2::scoped_connection m_fillConnection;
};
