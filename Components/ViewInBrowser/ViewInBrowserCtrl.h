#pragma once
// The two commands of a browser in "&View In Browser": open the active document as a
// local file, or under the address the local web server gives it.

#include "Interface/SDKImpl.h"

#include <QString>

class CViewInBrowserCtrl : public TE::SDK::CEmptyCmd
{
public:
    CViewInBrowserCtrl(const QString &browserPath, const QString &displayName, bool isDefault, int hotKeyIndex);

    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int param) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CViewInBrowserCtrl"; }

    // The address to open; empty when there is nothing to show.
    virtual QString GetUrl();

protected:
    // The active document, saved; its path, or empty when there is none.
    static QString SaveActiveDocument();
    virtual const int *HotKeyTable(int &count) const;
    virtual bool IsHttp() const { return false; }
    static void Warn(const QString &text);

    QString m_sBrowserPath;
    bool m_bDefault = false;
    int m_nHotKeyIndex = 0;
};

class CViewInBrowserCtrlHttp : public CViewInBrowserCtrl
{
public:
    CViewInBrowserCtrlHttp(const QString &browserPath, const QString &displayName, bool isDefault, int hotKeyIndex);

    QString GetUrl() override;

protected:
    const int *HotKeyTable(int &count) const override;
    bool IsHttp() const override { return true; }
};
