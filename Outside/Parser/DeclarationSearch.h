#pragma once
// "Go to Declaration" (F12): the declarations of the word at the caret, the project's and
// those the handlers of the parser's declaration search add. One place opens with the
// name selected, several let the user choose in the "Resolve Ambiguity" dialog, none
// says so in the status bar.

#include "Interface/SDKImpl.h"

#include <boost/signals2/connection.hpp>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
} // namespace SDK

namespace SyntaxParser {

class IParserComponent;
struct SSymbolRange;

// Opens the file of a definition place and selects the declared name in its view.
void OpenDeclaration(SDK::IApplication *app, const SSymbolRange &place);

// The name at a column of a line: letters, digits, "_" and "\" around it (a caret just
// after the name counts); empty when there is none.
std::wstring DeclarationNameAt(const std::wstring &line, int column);

// The status-bar text when nothing declares the name.
std::wstring NoDeclarationText(const std::wstring &name);

class CGoToDeclarationCommand : public SDK::CEmptyCmd
{
public:
    CGoToDeclarationCommand(SDK::IApplication *app, IParserComponent *parser)
        : SDK::CEmptyCmd(L"Go to Declaration")
        , m_pApp(app)
        , m_pParser(parser)
    {}
    SDK::HotKeys GetDefaultHotKeys() override;
    void Update(SDK::ICommandUI *ui) override
    {
        if (ui)
            ui->Enable(1);
    }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int) override;
    std::wstring GetName() override { return L"CGoToDeclarationCommand"; }

private:
    SDK::IApplication *m_pApp;
    IParserComponent *m_pParser;
};

// Puts the command at the end of the "&Edit" menu whenever the main frame fills its
// menus (after "Go to Corresponding File" when that is added first).
boost::signals2::connection AddGoToDeclarationCommand(SDK::IApplication *app, IParserComponent *parser);

} // namespace SyntaxParser
} // namespace TE
