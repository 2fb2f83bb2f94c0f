/*
 * Puts commands into the main frame's Edit menu and carries one of them out by firing the parser's
 * sigCorrespondingFile. The menu work hangs on sigFillLiteMenu, so a new command is made at each
 * filling.
 */
#include "Outside/Parser/CorrespondingFile.h"

#include "Interface/IApplication.h"
#include "Interface/IMenu.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"

#include <Qt>

namespace TE {
namespace SyntaxParser {

SDK::HotKeys CCorrespondingFileCommand::GetDefaultHotKeys()
{
    return {SDK::SHotKey{Qt::Key_O, SDK::SHotKey::Ctrl | SDK::SHotKey::Alt}};
}

void CCorrespondingFileCommand::Update(SDK::ICommandUI *ui)
{
    if (ui)
        ui->Enable(1);
}

void CCorrespondingFileCommand::Execute(int)
{
    if (!m_pParser)
        return;
    // A handler that fails has not taken the request; the next one is not asked either,
    // as with any handler that answered first.
    try {
        m_pParser->sigCorrespondingFile();
    } catch (const Base::CException &) {
    }
}

boost::signals2::connection AddEditMenuCommand(SDK::IApplication *app,
                                               std::function<SDK::ICommand *()> make,
                                               bool separator)
{
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    if (!frame)
        return {};
    // The slot keeps its own copy of make; whatever make points to must live as long as the slot
    // can be called.
    return frame->sigFillLiteMenu.connect([make, separator](SDK::IMenu *menu) {
        SDK::MenuItemPtr edit;
        try {
            edit = menu ? menu->GetMenuItem({L"&Edit"}) : SDK::MenuItemPtr();
        } catch (const Base::CException &) {
            return;
        }
        if (!edit)
            return;
        if (separator)
            edit->InsertSeparator(-1);
        // Made only after the early returns, so no command is created that has no menu to go into.
        SDK::ICommand *command = make();
        edit->InsertCommand(command, -1);
    });
}

boost::signals2::connection AddCorrespondingFileCommand(SDK::IApplication *app, IParserComponent *parser)
{
    // The parser is captured as a plain pointer and handed to each command made later, so it must
    // outlive both.
    return AddEditMenuCommand(
        app, [parser]() -> SDK::ICommand * { return new CCorrespondingFileCommand(parser); }, true);
}

} // namespace SyntaxParser
} // namespace TE
