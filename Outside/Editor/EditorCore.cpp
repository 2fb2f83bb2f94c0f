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
    AppendEditCommands(menu->GetMenuItem({}), true);
    if (m_pEditor)
        m_pEditor->sigEditorAddCtxMenu(menu);
    menu->Popup(globalPos);
    m_pMenus->DestroyContextMenu(menu);
}

} // namespace Editor
} // namespace TE
