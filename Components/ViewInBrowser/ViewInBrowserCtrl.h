#pragma once
// The two commands of a place in "&View In Browser": open the active document as a
// local file, or under the address the local web server gives it.

#include "Interface/SDKImpl.h"

#include <QString>

#include <memory>
#include <vector>

struct SBrowserEntry
{
    QString sPath;
    QString sDisplayName;
    QString sBaseName;
};

// The browsers of the sub-menu in the order it shows them, the default browser first;
// the manager rearranges them when the desktop names its default, and each command reads
// its own place whenever it is shown or run. Places are only ever added.
using BrowserPlaces = std::shared_ptr<std::vector<SBrowserEntry>>;

class CViewInBrowserCtrl : public TE::SDK::CEmptyCmd
{
public:
    CViewInBrowserCtrl(BrowserPlaces places, int place);

    // The browser now at this place, followed by " (Default)" at the first place.
    std::wstring GetText() override;
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int param) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CViewInBrowserCtrl"; }

    // The address to open; empty when there is nothing to show.
    virtual QString GetUrl();

    // The text of the command at this place for this browser.
    static QString TextFor(const SBrowserEntry &browser, int place, bool http);

protected:
    // The active document, saved; its path, or empty when there is none.
    static QString SaveActiveDocument();
    virtual bool IsHttp() const { return false; }
    // The browser at this command's place, null while there is none.
    const SBrowserEntry *Browser() const;
    static void Warn(const QString &text);

    BrowserPlaces m_pPlaces;
    // Also the hotkey index: 0 is the default browser's place.
    int m_nPlace = 0;
};

class CViewInBrowserCtrlHttp : public CViewInBrowserCtrl
{
public:
    CViewInBrowserCtrlHttp(BrowserPlaces places, int place);

    QString GetUrl() override;

protected:
    bool IsHttp() const override { return true; }
};
