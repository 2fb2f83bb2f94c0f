#pragma once
// The "&Edit" menu's editing commands. They act on the text widget that has the
// keyboard focus: an editor view, or a line or text edit in a bar or dialog. Each one
// is enabled only while it can act there (a selection to cut, a history to undo, text
// on the clipboard to paste, ...).

#include "Interface/IMenu.h"
#include "Interface/SDKImpl.h"

namespace TE {
namespace Editor {

enum class EEditAction {
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    Indent,
    Outdent,
    Overwrite,
    Complete,
};

struct SEditCommandInfo
{
    const wchar_t *text; // null marks a separator
    const wchar_t *icon;
    EEditAction action;
    TE::SDK::SHotKey hotKey;
    bool inContextMenu; // also in the editing context menu
};

// The commands in menu order.
const std::vector<SEditCommandInfo> &EditCommands();
// Appends the commands with their separators to a menu: all of them, or those of the
// editing context menu.
void AppendEditCommands(const TE::SDK::MenuItemPtr &menu, bool contextMenu);

class CFocusEditCmd : public TE::SDK::CEmptyCmd
{
public:
    explicit CFocusEditCmd(const SEditCommandInfo &info);
    std::wstring GetName() override { return L"CFocusEditCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;
    // Enabled while the command can act on the focus widget; the overwrite command is
    // checked while the focus widget overwrites.
    void Update(TE::SDK::ICommandUI *ui) override;

private:
    SEditCommandInfo m_info;
};

} // namespace Editor
} // namespace TE
