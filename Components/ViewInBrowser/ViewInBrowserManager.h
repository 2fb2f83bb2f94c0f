#pragma once
// Views pages in the installed web browsers: finds them on PATH, knows the desktop's
// default browser and fills the "&View In Browser" sub-menu.

#include "Interface/Signals.h"

#include <QString>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IMainFrame;
class IMenu;
} // namespace SDK
} // namespace TE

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

    // The default browser's executable, empty when the desktop names none we can find.
    std::wstring GetDefaultBrowser() const;

    // The browsers in menu order with their paths (empty when not installed).
    static std::vector<SBrowserEntry> FindBrowsers();

    int m_nValid = 10;

private:
    void FillMenu(TE::SDK::IMenu *menu);

    TE::SDK::IMainFrame *m_pFrame = nullptr;
    int m_nHotKeyCounter = 0;
    boost::signals2::scoped_connection m_fillConnection;
};
