#include "Outside/Editor/EditorCore.h"

#include "Interface/IMenu.h"
#include "Outside/Editor/EditCommands.h"

namespace TE {
namespace Editor {

using namespace TE::SDK;

void CEditorCore::PopupContextMenu(const QPoint &globalPos)
{
    if (!m_pMenus)
        return;
    IContextMenu *menu = m_pMenus->CreateContextMenu(1);
    if (!menu)
        return;
    MenuItemPtr root = menu->GetMenuItem({});
    for (const SEditCommandInfo &info : EditCommands()) {
        if (!info.text) {
            root->InsertSeparator(-1);
            continue;
        }
        ICommand *command = new CFocusEditCmd(info);
        root->InsertCommand(command, -1);
    }
    if (m_pEditor)
        m_pEditor->sigEditorAddCtxMenu(menu);
    menu->Popup(globalPos);
    m_pMenus->DestroyContextMenu(menu);
}

} // namespace Editor
} // namespace TE
