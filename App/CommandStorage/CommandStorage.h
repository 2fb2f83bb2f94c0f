#pragma once
// The commands storage: ids for commands, the actions bound to them, running a command
// when its action is triggered, refreshing enabled and checked states, hotkeys.

#include "App/HotKeys/HotKeyManager.h"
#include "Interface/ICommandsStorage.h"

#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QObject>

#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

class QAction;
class QKeyEvent;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

// A popup menu that shows an icon named by a resource key.
class CTEPopupMenu : public QMenu
{
    Q_OBJECT

public:
    CTEPopupMenu(const QString &title, QWidget *parent, const std::wstring &iconName);
    const std::wstring &GetIconName() const { return m_sIconName; }
    void ReloadIcon();

private:
    std::wstring m_sIconName;
};

class CCommandsStorage : public QObject, public TE::SDK::ICommandsStorage
{
    Q_OBJECT

public:
    // Temporary ids start here, far above any permanent id.
    static constexpr unsigned kFirstTemporaryId = 0x100000;

    CCommandsStorage();
    ~CCommandsStorage() override;

    // ICommandsStorage
    TE::SDK::ICommand *FindCommandByText(const std::wstring &text) override;
    TE::SDK::ICommand *FindCommand(TE::SDK::ICommand *command) override;
    std::vector<TE::SDK::ICommand *> GetCommands() override;
    TE::SDK::SCommandReg AddCommand(TE::SDK::ICommand *&command) override;
    void ReleaseTemporaryCommands() override;
    TE::SDK::SCommandReg AddTemporaryCommand(TE::SDK::ICommand *&command) override;
    bool IsHotKeyAssigned(const TE::SDK::SHotKey &hotKey) override;

    // The caller has set the action's command id (a CTEAction) before.
    void ConnectAction(QAction *action);
    QAction *FindActionById(int id) const;
    TE::SDK::ICommand *GetCommand(int id) const;
    CHotKeyManager *GetHotKeyManager() { return &m_hotKeyManager; }
    CTEPopupMenu *CreateIconedPopupMenu(const QString &title,
                                        QWidget *parent,
                                        const std::wstring &iconName);
    void UpdateCommandUI();
    // Refreshes the commands behind these actions (every action of each), so that a
    // menu about to show or a button about to be pressed shows the state of now.
    void UpdateCommandsOf(const QList<QAction *> &actions);
    // Refreshes the commands whose actions carry the key of this key event as a
    // shortcut: called before the shortcut map looks for an enabled action, so that a
    // hotkey pressed right after an edit finds its command in the state of now.
    void UpdateCommandsForKey(const QKeyEvent *event);
    void ApplyHotKeys(const CHotKeyManager::Table &table);
    void ConnectIconReload(TE::SDK::IApplication *app);
    void ReloadIcons();
    // Every permanent command that is one of these objects stops running (a toolbar
    // that held them is gone).
    void MarkRemoved(const std::vector<TE::SDK::ICommand *> &commands);

    // Key sequences for hotkeys: the key code with Qt's modifier flags for the bits.
    static QList<QKeySequence> ToKeySequences(const TE::SDK::HotKeys &hotKeys);

signals:
    void sigAfterOnCommand();

public slots:
    void OnCommand();
    void OnActionDestroy(QObject *object);
    void OnIconedPopupMenuDestroy(QObject *object);

private:
    // The temporary command with this id, or null.
    TE::SDK::ICommand *GetTemporaryCommand(int id) const;
    // Every connected action of the permanent command with this id asks it for its state.
    void UpdateCommand(int id);

    std::vector<TE::SDK::ICommand *> m_aCommands;
    std::vector<TE::SDK::ICommand *> m_aTemporary;
    std::vector<QAction *> m_aActions;
    std::vector<CTEPopupMenu *> m_aPopupMenus;
    CHotKeyManager m_hotKeyManager;
    unsigned m_uFirstCommandID = 0;
    boost::signals2::scoped_connection m_iconReload;
};

class CRegistryCommandsStorage : public CCommandsStorage
{
    Q_OBJECT

public:
    explicit CRegistryCommandsStorage(TE::SDK::IApplication *app);
    TE::SDK::IApplication *GetApplication() const { return m_pApp; }

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
