#pragma once
// What the JavaScript library plug-ins' completion handlers answer alike: none of their
// items asks for a follow-up list, a typed character asks for the same items as an
// explicit request, and a chosen item brings no further items.

#include "Interface/IACManager.h"

namespace TE {
namespace PluginLib {

class CJsACHandlerBase : public SyntaxParser::IACHandler
{
public:
    bool IsMyItem(const SyntaxParser::ACItemPtr &) override { return false; }
    void
    GetItemsForChar(SyntaxParser::ACItems &items, const Base::CTextPoint &pos, wchar_t) override
    {
        GetItems(items, pos.x, pos.y);
    }
    void GetItemsFor(SyntaxParser::ACItems &, int, int, const SyntaxParser::ACItemPtr &) override {}
};

} // namespace PluginLib
} // namespace TE
