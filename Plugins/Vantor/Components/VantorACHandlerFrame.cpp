/*
 * Funnels both requests for items, by typed character and by position, into the GetItems that a
 * concrete handler supplies, with x as the column and y as the line.
 */
#include "Plugins/Vantor/Components/VantorACHandlerFrame.h"

namespace TE {
namespace Vantor {

CVantorACHandler::CVantorACHandler(SDK::IApplication *app, const std::wstring &name)
    : m_pApp(app)
    , m_sName(name)
{}

void CVantorACHandler::GetItemsForChar(SyntaxParser::ACItems &items,
                                       const Base::CTextPoint &pos,
                                       wchar_t)
{
    GetItems(items, pos.x, pos.y);
}

void CVantorACHandler::GetItemsFor(SyntaxParser::ACItems &items,
                                   int column,
                                   int line,
                                   const SyntaxParser::ACItemPtr &)
{
    GetItems(items, column, line);
}

// A null item answers false; the group compared is the one CVantorACItem reports.
bool CVantorACHandler::IsVantorItem(const SyntaxParser::ACItemPtr &item)
{
    return item && item->GetGroup() == L"Vantor";
}

} // namespace Vantor
} // namespace TE
