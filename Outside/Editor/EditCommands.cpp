#include "Outside/Editor/EditCommands.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

namespace TE {
namespace Editor {

using TE::SDK::SHotKey;

const std::vector<SEditCommandInfo> &EditCommands()
{
    static const std::vector<SEditCommandInfo> commands = {
        {L"&Undo", L"main_09", "undo", {Qt::Key_Z, SHotKey::Ctrl}},
        {L"&Redo", L"main_10", "redo", {Qt::Key_Y, SHotKey::Ctrl}},
        {nullptr, nullptr, nullptr, {}},
        {L"Cu&t", L"main_06", "cut", {Qt::Key_X, SHotKey::Ctrl}},
        {L"&Copy", L"main_07", "copy", {Qt::Key_C, SHotKey::Ctrl}},
        {L"&Paste", L"main_08", "paste", {Qt::Key_V, SHotKey::Ctrl}},
        {nullptr, nullptr, nullptr, {}},
        {L"Select &All", L"main_19", "selectAll", {Qt::Key_A, SHotKey::Ctrl}},
    };
    return commands;
}

namespace {
// The widget that takes the command: the focus widget when it has the slot.
QWidget *target(const char *slot)
{
    QWidget *widget = QApplication::focusWidget();
    if (!widget)
        return nullptr;
    const QByteArray signature = QByteArray(slot) + "()";
    return widget->metaObject()->indexOfMethod(signature.constData()) >= 0 ? widget : nullptr;
}
} // namespace

CFocusEditCmd::CFocusEditCmd(const SEditCommandInfo &info)
    : CEmptyCmd(info.text, info.icon)
    , m_info(info)
{}

TE::SDK::HotKeys CFocusEditCmd::GetDefaultHotKeys()
{
    return {m_info.hotKey};
}

void CFocusEditCmd::Execute(int)
{
    if (QWidget *widget = target(m_info.slot))
        QMetaObject::invokeMethod(widget, m_info.slot);
}

void CFocusEditCmd::Update(TE::SDK::ICommandUI *ui)
{
    ui->Enable(target(m_info.slot) != nullptr);
}

} // namespace Editor
} // namespace TE
