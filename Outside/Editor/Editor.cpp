#include "Outside/Editor/Editor.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Outside/Editor/EditCommands.h"

namespace TE {
namespace Editor {

using namespace TE::SDK;

CEditor::~CEditor() = default;

void CEditor::InitComponent(IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    if (IMainFrame *frame = app->GetMainFrame())
        m_fillMenu = frame->sigFillLiteMenu.connect([this](IMenu *menu) { FillEditMenu(menu); });
}

void CEditor::FillEditMenu(IMenu *menu)
{
    MenuItemPtr edit = menu->GetMenuItem({})->InsertSubMenu(new CEmptyCmd(L"&Edit"), 1);
    for (const SEditCommandInfo &info : EditCommands()) {
        if (!info.text) {
            edit->InsertSeparator(-1);
            continue;
        }
        ICommand *command = new CFocusEditCmd(info);
        edit->InsertCommand(command, -1);
    }
}

} // namespace Editor
} // namespace TE
