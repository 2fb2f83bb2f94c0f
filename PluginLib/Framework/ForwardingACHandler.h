#pragma once
// The base of a framework plug-in's completion handler whose items do not depend on the
// typed character or on a chosen item: both ask GetItems, and no item is the handler's
// own to follow up.

#include "Interface/IACManager.h"

namespace TE {
namespace PluginLib {

class CForwardingACHandler : public SyntaxParser::IACHandler
{
public:
    bool IsMyItem(const SyntaxParser::ACItemPtr &) override { return false; }
    void GetItemsForChar(SyntaxParser::ACItems &items, const Base::CTextPoint &pos, wchar_t) override
    {
        GetItems(items, pos.x, pos.y);
    }
    void GetItemsFor(SyntaxParser::ACItems &items, int column, int line, const SyntaxParser::ACItemPtr &) override
    {
        GetItems(items, column, line);
    }
};

} // namespace PluginLib
} // namespace TE
