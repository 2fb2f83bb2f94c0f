/*
 * Lets the user pick a command in a tree and change its hotkey through the hotkey manager.
 * CreatePage fetches the manager and fills the tree; a selection calls ShowHotKey, which records
 * the command in m_pSelected for the three buttons to act on. A handler that changes the manager
 * then calls ShowHotKey again to read the result back. Assign and Reset ask through AskReassign
 * before they take a hotkey from another command. ToHotKey and ToKeySequence convert between Qt's
 * combined key value and SHotKey.
 */
#include "Components/TEPreferences/HotKeyTab.h"

#include "Interface/IApplication.h"
#include "Interface/ICommandsStorage.h"
#include "Interface/IMainFrame.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>

namespace TE {
namespace SDK {

namespace {

QString Tr(const std::wstring &english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(english));
}

} // namespace

CHotkeyTreeCtrl::CHotkeyTreeCtrl(CHotkeyTab *page, QWidget *parent)
    : QTreeWidget(parent)
    , m_pPage(page)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(); });
}

void CHotkeyTreeCtrl::AddCommand(ICommand *command)
{
    const std::wstring category = command->GetCategory();
    // A category of "-" keeps the command out of the tree, while an empty one goes under
    // "Unsorted".
    if (category == L"-")
        return;
    const QString path = category.empty() ? Tr(L"Unsorted") : Tr(category);
    QTreeWidgetItem *parent = invisibleRootItem();
    // Walks down the path and makes the groups that are missing: the first command in
    // "Edit:Advanced" creates both groups, and a later one finds them in m_groups and joins the
    // same place.
    for (const QString &name : path.split(QLatin1Char(':'))) {
        const auto known = m_groups.find(name);
        if (known != m_groups.end()) {
            parent = known->second;
            continue;
        }
        // A group carries no command, so selecting it hands ShowHotKey a null and leaves the
        // buttons nothing to act on.
        auto *group = new CHotkeyTreeCtrlItem(name, nullptr);
        parent->addChild(group);
        m_groups[name] = group;
        parent->sortChildren(0, Qt::AscendingOrder);
        parent = group;
    }
    QString text = Tr(command->GetText());
    // Menu texts mark their access key with an ampersand, which the tree would show as a plain
    // character.
    text.remove(QLatin1Char('&'));
    parent->addChild(new CHotkeyTreeCtrlItem(text, command));
    parent->sortChildren(0, Qt::AscendingOrder);
}

CHotkeyTreeCtrlItem *CHotkeyTreeCtrl::GetSelectedItem() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : dynamic_cast<CHotkeyTreeCtrlItem *>(selected.first());
}

void CHotkeyTreeCtrl::OnSelChanged()
{
    // An empty selection changes nothing here, so the command shown last stays the one the buttons
    // act on.
    if (CHotkeyTreeCtrlItem *item = GetSelectedItem())
        m_pPage->ShowHotKey(item->GetCommand());
}

void CHotkeyTreeCtrl::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    // A click on the row already selected emits no selection signal, so its hotkey is read again
    // here. The base class goes first to bring the selection up to date.
    if (event->button() == Qt::LeftButton)
        OnSelChanged();
}

CHotKeyTabBtn::CHotKeyTabBtn(const QString &text, std::function<void()> handler, QWidget *parent)
    : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, [handler](bool) { handler(); });
}

CHotkeyTab::CHotkeyTab(IApplication *app)
    : CCustomPreferenceTab(__FILE__)
    , m_pApp(app)
{}

std::wstring CHotkeyTab::GetName()
{
    return TE::Polyglot::CPolyglot::LoadStr(std::wstring(L"IDE/HotKeys"));
}






SHotKey CHotkeyTab::ToHotKey(const QKeySequence &sequence)
{
    SHotKey hotKey;
    if (sequence.isEmpty())
        return hotKey;
    // Only the first combination of a sequence counts. Qt packs key and modifiers into one
    // integer: Ctrl+S is 0x04000053, which becomes nModifiers Ctrl and nKey 0x53.
    const int combination = sequence[0];
    if (combination & Qt::ControlModifier)
        hotKey.nModifiers |= SHotKey::Ctrl;
    if (combination & Qt::AltModifier)
        hotKey.nModifiers |= SHotKey::Alt;
    if (combination & Qt::ShiftModifier)
        hotKey.nModifiers |= SHotKey::Shift;
    if (combination & Qt::MetaModifier)
        hotKey.nModifiers |= SHotKey::Meta;
    // The keypad flag is masked out without being recorded, so 5 on the keypad and 5 in the main
    // row give the same hotkey, and ToKeySequence cannot restore the difference.
    hotKey.nKey = combination
                  & ~int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier
                         | Qt::KeypadModifier);
    return hotKey;
}

QKeySequence CHotkeyTab::ToKeySequence(const SHotKey &hotKey)
{
    int combination = hotKey.nKey;
    if (hotKey.nModifiers & SHotKey::Ctrl)
        combination |= Qt::ControlModifier;
    if (hotKey.nModifiers & SHotKey::Shift)
        combination |= Qt::ShiftModifier;
    if (hotKey.nModifiers & SHotKey::Alt)
        combination |= Qt::AltModifier;
    if (hotKey.nModifiers & SHotKey::Meta)
        combination |= Qt::MetaModifier;
    return QKeySequence(combination);
}

void CHotkeyTab::CreatePage(QWidget *parent, std::vector<QWidget *> &)
{
    // Fetched anew for each page. Without a frame the manager is null, the tree stays empty and
    // the button handlers change no hotkey.
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    m_pHotKeys = frame ? frame->GetHotKeyManager() : nullptr;
    // A reopened dialog shows no selection: nothing may act on the command chosen before.
    m_pSelected = nullptr;

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_pTree = new CHotkeyTreeCtrl(this, parent);
    m_pTree->setObjectName(QStringLiteral("HotkeyTree"));
    row->addWidget(m_pTree, 10);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new QLabel(Tr(L"Current hotkey") + QLatin1Char(':'), parent));
    m_pCurrent = new QLineEdit(parent);
    m_pCurrent->setObjectName(QStringLiteral("CurrentHotkey"));
    column->addWidget(m_pCurrent);
    column->addWidget(new QLabel(Tr(L"Set hotkey here") + QLatin1Char(':'), parent));
    m_pCapture = new QKeySequenceEdit(parent);
    m_pCapture->setObjectName(QStringLiteral("HotkeyCapture"));
    column->addWidget(m_pCapture);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(new CHotKeyTabBtn(Tr(L"Assign"), [this] { OnAssign(); }, parent));
    buttons->addWidget(new CHotKeyTabBtn(Tr(L"Unassign"), [this] { OnUnassign(); }, parent));
    buttons->addWidget(new CHotKeyTabBtn(Tr(L"Reset"), [this] { OnReset(); }, parent));
    column->addLayout(buttons);
    column->addStretch(10);
    row->addLayout(column);
    if (auto *box = qobject_cast<QBoxLayout *>(parent ? parent->layout() : nullptr))
        box->addLayout(row);
    else if (parent && !parent->layout())
        parent->setLayout(row);

    ICommandsStorage *storage = frame ? frame->GetCommandsStorage() : nullptr;
    if (storage) {
        for (ICommand *command : storage->GetCommands())
            m_pTree->AddCommand(command);
    }
}

void CHotkeyTab::ShowHotKey(ICommand *command)
{
    // Recorded before the field is tested, because RestoreDefaults can call this when no page has
    // been built.
    m_pSelected = command;
    const HotKeys hotKeys = (m_pHotKeys && command) ? m_pHotKeys->GetHotKeys(command) : HotKeys();
    if (!m_pCurrent)
        return;
    // A command may hold several hotkeys; the last one is shown.
    if (hotKeys.empty())
        m_pCurrent->setText(QLatin1Char('[') + Tr(L"Not assigned") + QLatin1Char(']'));
    else
        m_pCurrent->setText(ToKeySequence(hotKeys.back()).toString(QKeySequence::NativeText));
}

bool CHotkeyTab::AskReassign(ICommand *holder)
{
    QString text = Tr(L"The hot key is already assigned to") + QStringLiteral(": '") + Tr(holder->GetCategory())
                   + QStringLiteral("->") + Tr(holder->GetText()) + QStringLiteral("', ") + Tr(L"reassign")
                   + QLatin1Char('?');
    text.remove(QLatin1Char('&'));
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    return TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                                 QMessageBox::Question,
                                 Tr(L"Confirm assignment"),
                                 text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::NoButton)
           == QMessageBox::Yes;
}

void CHotkeyTab::OnAssign()
{
    const SHotKey hotKey = ToHotKey(m_pCapture ? m_pCapture->keySequence() : QKeySequence());
    // An empty capture is no hotkey to give.
    if (!m_pSelected || !m_pHotKeys || hotKey.nKey == 0)
        return;
    // A free key is assigned at once, a key the command already holds needs no work, and a key of
    // another command needs the user's consent.
    ICommand *holder = m_pHotKeys->FindCommand(hotKey);
    if (!holder) {
        m_pHotKeys->SetHotKey(m_pSelected, hotKey);
        ShowHotKey(m_pSelected);
        return;
    }
    if (holder == m_pSelected)
        return;
    // Keys held by this command are refused with a warning instead of being offered for
    // reassignment.
    if (holder->GetName() == L"CUnSpecifycalMenuEditCmd") {
        IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                              QMessageBox::Warning,
                              Tr(L"Assignment error"),
                              Tr(L"Typed hot key can not be used"),
                              QMessageBox::Ok,
                              QMessageBox::Ok);
        return;
    }
    if (!AskReassign(holder))
        return;
    // The old holder gives up its hotkey before the new one gets it, so that the two do not share
    // it.
    m_pHotKeys->Unassign(holder);
    m_pHotKeys->SetHotKey(m_pSelected, hotKey);
    ShowHotKey(m_pSelected);
}

void CHotkeyTab::OnUnassign()
{
    if (!m_pSelected || !m_pHotKeys)
        return;
    m_pHotKeys->Unassign(m_pSelected);
    ShowHotKey(m_pSelected);
}

void CHotkeyTab::OnReset()
{
    // Cleared first, so the field is emptied even if no command is selected or the user answers No
    // below.
    if (m_pCapture)
        m_pCapture->clear();
    if (!m_pSelected || !m_pHotKeys)
        return;
    // Another command may have taken the default key in the meantime. The last default is looked
    // up, the one ShowHotKey would display, and a No leaves both commands as they are.
    const HotKeys defaults = m_pSelected->GetDefaultHotKeys();
    if (!defaults.empty()) {
        ICommand *holder = m_pHotKeys->FindCommand(defaults.back());
        if (holder && holder != m_pSelected) {
            if (!AskReassign(holder))
                return;
            m_pHotKeys->Unassign(holder);
        }
    }
    m_pHotKeys->ResetToDefault(m_pSelected);
    ShowHotKey(m_pSelected);
}

// Resets all commands, not just the selected one, and then refreshes the field. Before the first
// CreatePage there is no manager and nothing is reset.
void CHotkeyTab::RestoreDefaults()
{
    if (m_pHotKeys)
        m_pHotKeys->ResetAll();
    ShowHotKey(m_pSelected);
}

} // namespace SDK
} // namespace TE
