#pragma once
// The page "IDE/HotKeys": every command in a tree of its categories, its current hotkey,
// a field that captures a new one, and "Assign", "Unassign" and "Reset". Changes go to
// the hotkey manager at once.

#include "Interface/Command.h"
#include "Components/TEPreferences/CustomPreferenceTab.h"

#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <vector>

class QKeySequence;
class QKeySequenceEdit;
class QLineEdit;

namespace TE {
namespace SDK {

class IApplication;
class IHotKeyManager;
class CHotkeyTab;

class CHotkeyTreeCtrlItem : public QTreeWidgetItem
{
public:
    CHotkeyTreeCtrlItem(const QString &text, ICommand *command)
        : QTreeWidgetItem(QStringList{text})
        , m_pCommand(command)
    {}
    ICommand *GetCommand() const { return m_pCommand; }

private:
    ICommand *m_pCommand;
};

class CHotkeyTreeCtrl : public QTreeWidget
{
public:
    CHotkeyTreeCtrl(CHotkeyTab *page, QWidget *parent);
    void AddCommand(ICommand *command);
    CHotkeyTreeCtrlItem *GetSelectedItem() const;
    void OnSelChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    CHotkeyTab *m_pPage;
    std::map<QString, QTreeWidgetItem *> m_groups;
};

class CHotKeyTabBtn : public QPushButton
{
public:
    CHotKeyTabBtn(const QString &text, std::function<void()> handler, QWidget *parent);
};

class CHotkeyTab final : public CCustomPreferenceTab
{
public:
    explicit CHotkeyTab(IApplication *app);

    std::wstring GetName() override;
    void CreatePage(QWidget *parent, std::vector<QWidget *> &controls) override;
    void DestroyPage() override {}
    void RestoreDefaults() override;
    void Cancel() override {}
    void Apply() override {}
    void StoreControls() override {}
    void Release() override {}
    void OnDialogOpened() override {}

    void ShowHotKey(ICommand *command);
    void OnAssign();
    void OnUnassign();
    void OnReset();
    ICommand *GetSelectedCommand() const { return m_pSelected; }

    static SHotKey ToHotKey(const QKeySequence &sequence);
    static QKeySequence ToKeySequence(const SHotKey &hotKey);

private:
    // The question before taking a hotkey from another command; true on Yes.
    bool AskReassign(ICommand *holder);

    IApplication *m_pApp = nullptr;
    IHotKeyManager *m_pHotKeys = nullptr;
    ICommand *m_pSelected = nullptr;
    CHotkeyTreeCtrl *m_pTree = nullptr;
    QLineEdit *m_pCurrent = nullptr;
    QKeySequenceEdit *m_pCapture = nullptr;
};

} // namespace SDK
} // namespace TE
