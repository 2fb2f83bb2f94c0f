#pragma once
// Views pages in the installed web browsers; knows the desktop's default browser.

#include <string>

namespace TE {
namespace SDK {
class IMainFrame;
}
} // namespace TE

class CViewInBrowserManager
{
public:
    explicit CViewInBrowserManager(TE::SDK::IMainFrame *frame);
    std::wstring GetDefaultBrowser() const;

private:
    TE::SDK::IMainFrame *m_pFrame = nullptr;
};
