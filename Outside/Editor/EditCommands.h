#pragma once
// The "&Edit" menu's editing commands. They act on whatever text widget has the
// keyboard focus (editor views, line edits in bars and dialogs) through its standard
// slots, so they work before and beside the editor views.

#include "Interface/SDKImpl.h"

namespace TE {
namespace Editor {

struct SEditCommandInfo
{
    const wchar_t *text;
    const wchar_t *icon;
    const char *slot;          // the focus widget's slot that does the work
    TE::SDK::SHotKey hotKey;
};

// The commands in menu order; a null text marks a separator.
const std::vector<SEditCommandInfo> &EditCommands();

class CFocusEditCmd : public TE::SDK::CEmptyCmd
{
public:
    explicit CFocusEditCmd(const SEditCommandInfo &info);
    std::wstring GetName() override { return L"CFocusEditCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;
    // Enabled while the focus widget offers the command's slot.
    void Update(TE::SDK::ICommandUI *ui) override;

private:
    SEditCommandInfo m_info;
};

} // namespace Editor
} // namespace TE
