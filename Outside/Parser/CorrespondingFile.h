#pragma once
// "Go to Corresponding File": asks the handlers of the parser's navigation request (the
// plug-ins that know which files of a framework belong together) to open the file that
// corresponds to the active one. The first handler that answers 1 took it.

#include "Interface/Command.h"

#include <boost/signals2/connection.hpp>

#include <functional>

namespace TE {
namespace SDK {
class IApplication;
} // namespace SDK

namespace SyntaxParser {

class IParserComponent;

class CCorrespondingFileCommand : public SDK::ICommand
{
public:
    explicit CCorrespondingFileCommand(IParserComponent *parser)
        : m_pParser(parser)
    {}
    void Release() override { delete this; }
    SDK::HotKeys GetDefaultHotKeys() override;
    std::wstring GetText() override { return L"Go to Co&rresponding File"; }
    std::wstring GetIcon() override { return std::wstring(); }
    void Update(SDK::ICommandUI *ui) override;
    std::wstring GetCategory() override { return L"Edit"; }
    int GetOwnerID() override { return 0; }
    int GetExtData() override { return -1; }
    void SetRemoved(int removed) override { m_nRemoved = removed; }
    int IsRemoved() override { return m_nRemoved; }
    void Execute(int) override;
    std::wstring GetName() override { return L"CCorrespondingFileCommand"; }

private:
    IParserComponent *m_pParser;
    int m_nRemoved = 0;
};

// Puts a command the maker makes at the end of the "&Edit" menu (after a separator when
// asked) whenever the main frame fills its menus; the connection lasts as long as the
// answer is kept.
boost::signals2::connection AddEditMenuCommand(SDK::IApplication *app,
                                               std::function<SDK::ICommand *()> make,
                                               bool separator);
// The same for "Go to Corresponding File", after a separator.
boost::signals2::connection AddCorrespondingFileCommand(SDK::IApplication *app, IParserComponent *parser);

} // namespace SyntaxParser
} // namespace TE
