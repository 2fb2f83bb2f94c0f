#pragma once
// Toolbars that components fill with command buttons, drop-down buttons, separators and
// widgets: the main window's "Main Toolbar", toolbars components ask the main frame
// for, and the toolbars inside document windows and docking bars.

#include "App/CommandStorage/CommandStorage.h"
#include "Interface/IToolBar.h"

#include <QPointer>
#include <QToolBar>

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CTEToolbar : public QToolBar, public TE::SDK::IToolBar
{
    Q_OBJECT

public:
    // Icons follow the application's scale factor, also when the main window moves to
    // another screen.
    CTEToolbar();
    // The commands this toolbar added stop running from any action.
    ~CTEToolbar() override;

    // IToolBar. Positions: -1 appends, a position below the action count inserts before
    // that action, a larger one appends.
    QAction *AddCommand(TE::SDK::ICommand *&command,
                        int position = -1,
                        int = 0,
                        int = 0,
                        int = 0,
                        int = 0,
                        int = 0) override;
    QAction *AddWidget(QWidget *widget) override;
    // The returned node fills the button's drop-down menu.
    TE::SDK::MenuItemPtr AddPopupCommand(TE::SDK::ICommand *command, int position = -1) override;
    void Reserved2() override;
    void AddSeparator(int position = -1) override;
    // The drop-down menu of the button with this English text; empty when none.
    TE::SDK::MenuItemPtr GetSubMenu(const std::wstring &text) override;
    void Show(int show, int = 0, int = 0) override;
    std::wstring GetName() override;
    void Repaint() override;

    // Called at the start of AddCommand and AddPopupCommand.
    virtual void OnBeforeAddCommand();
    // Binds the toolbar to its owner and the commands storage before commands are
    // added; returns 1 when the toolbar is usable.
    virtual int Init(QWidget *owner, CCommandsStorage *storage);

    QWidget *GetOwner() const { return m_pOwner; }
    int GetOwnerData() const { return m_nOwnerData; }
    void SetOwnerData(int data) { m_nOwnerData = data; }
    CCommandsStorage *GetStorage() const { return m_pStorage; }

signals:
    void sigOnBeforeActionTriggered();

public slots:
    void OnBeforeActionTrigger();

protected:
    void SetBinding(QWidget *owner, CCommandsStorage *storage);
    CCommandsStorage *Storage() const;
    void UpdateIconSize();

    TE::SDK::IApplication *m_pApp = nullptr;

private:
    QPointer<CCommandsStorage> m_pStorage;
    std::vector<TE::SDK::ICommand *> m_aCommands;
    QPointer<QWidget> m_pOwner;
    int m_nOwnerData = 0;
    boost::signals2::scoped_connection m_screenChanged;
};

// The main window's toolbar.
class CMainToolbar final : public CTEToolbar
{
    Q_OBJECT

public:
    CMainToolbar();
    std::wstring GetName() override;
};

// A toolbar the main frame makes for a component that asks for one of its own.
class CMainFrameDynamicToolBar final : public CTEToolbar
{
    Q_OBJECT

public:
    CMainFrameDynamicToolBar();
    std::wstring GetName() override;
    // The owner must be the main frame; throws CAccessViolation unless it and the
    // storage are alive.
    int Init(QWidget *owner, CCommandsStorage *storage) override;
    int Init(QWidget *owner, CCommandsStorage *storage, const std::wstring &name);

private:
    std::wstring m_sName;
};

// The toolbar inside document windows and docking bars.
class CSimpleToolbar final : public CTEToolbar
{
    Q_OBJECT

public:
    explicit CSimpleToolbar(int ownerData = 0);
    std::wstring GetName() override;
    // Throws CAccessViolation unless the storage is alive.
    int Init(QWidget *owner, CCommandsStorage *storage) override;

private:
    std::wstring m_sName;
};
