#pragma once
// Search results in an output window: the manager that follows the window's lines, the
// commands of its context menu and the status lines the search components post.

#include "Interface/IOutputWnd.h"
#include "Interface/SDKImpl.h"

#include <QPointer>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CFindOutputMgr : public TE::Base::IBase
{
public:
    CFindOutputMgr();
    ~CFindOutputMgr() override;
    CFindOutputMgr(const CFindOutputMgr &) = delete;
    CFindOutputMgr &operator=(const CFindOutputMgr &) = delete;

    // Follows double-clicks on the window's lines.
    void Attach(TE::SDK::IApplication *app, TE::SDK::IOutputWnd *window);

    TE::SDK::IApplication *GetApplication() const { return m_pApp; }
    // Null before Attach and once the window is gone.
    TE::SDK::IOutputWnd *GetOutputWnd() const;

    void CopySelection();
    void Copy();
    void ClearAll();

    // Expires with the manager, so commands that outlive it do nothing.
    std::weak_ptr<void> GetLifeToken() const { return m_pLife; }

protected:
    virtual void OnLineDoubleClicked(TE::SDK::IOutputWnd *window, int line);

private:
    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IOutputWnd *m_pWindow = nullptr;
    // A window that is a QObject is followed until Qt destroys it.
    QPointer<QObject> m_pWindowObject;
    bool m_bQtWindow = false;
    boost::signals2::scoped_connection m_doubleClick;
    std::shared_ptr<void> m_pLife;
};

class CBaseFindOutputCmd : public TE::SDK::CEmptyCmd
{
public:
    CBaseFindOutputCmd(CFindOutputMgr *manager, const std::wstring &text, const std::wstring &icon);

protected:
    // Null once the manager is gone.
    CFindOutputMgr *Manager() const;

private:
    CFindOutputMgr *m_pManager = nullptr;
    std::weak_ptr<void> m_managerLife;
};

class CFindOutputCopySelCmd : public CBaseFindOutputCmd
{
public:
    CFindOutputCopySelCmd(CFindOutputMgr *manager, const std::wstring &icon);
    void Execute(int param) override;
    std::wstring GetName() override { return L"CFindOutputCopySelCmd"; }
};

class CFindOutputCopyCmd : public CBaseFindOutputCmd
{
public:
    CFindOutputCopyCmd(CFindOutputMgr *manager, const std::wstring &icon);
    void Execute(int param) override;
    std::wstring GetName() override { return L"CFindOutputCopyCmd"; }
};

class CFindOutputClearAllCmd : public CBaseFindOutputCmd
{
public:
    CFindOutputClearAllCmd(CFindOutputMgr *manager, const std::wstring &icon);
    void Execute(int param) override;
    std::wstring GetName() override { return L"CFindOutputClearAllCmd"; }
};

// The Output bar's own copies: other names, so that their hotkeys are kept apart.
class COBFindOutputCopySelCmd final : public CFindOutputCopySelCmd
{
public:
    using CFindOutputCopySelCmd::CFindOutputCopySelCmd;
    std::wstring GetName() override { return L"COBFindOutputCopySelCmd"; }
};

class COBFindOutputCopyCmd final : public CFindOutputCopyCmd
{
public:
    using CFindOutputCopyCmd::CFindOutputCopyCmd;
    std::wstring GetName() override { return L"COBFindOutputCopyCmd"; }
};

class COBFindOutputClearAllCmd final : public CFindOutputClearAllCmd
{
public:
    using CFindOutputClearAllCmd::CFindOutputClearAllCmd;
    std::wstring GetName() override { return L"COBFindOutputClearAllCmd"; }
};

class CBaseOutputStatus : public TE::SDK::IOutputStatus
{
public:
    CBaseOutputStatus(std::wstring text, int kind)
        : m_sText(std::move(text))
        , m_nKind(kind)
    {}

    void Release() override { delete this; }
    std::wstring GetText() override { return m_sText; }
    int GetKind() override { return m_nKind; }

private:
    std::wstring m_sText;
    int m_nKind = -1;
};
