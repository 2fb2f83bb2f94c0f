#pragma once
// What the Vantor completion handlers share: the validity marker, the application, the
// class name the document's completion manager removes them by, and the answers of the
// operations most of them leave alone. Each handler overrides its trigger characters,
// its own items, FillItems and GetItems.

#include "Interface/IACManager.h"
#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

class CVantorACHandler : public SyntaxParser::IACHandler, public Base::IBase
{
public:
    CVantorACHandler(SDK::IApplication *app, const std::wstring &name);

    // No character opens the list.
    bool IsTriggerChar(const wchar_t *) override { return false; }
    // No item is the handler's own.
    bool IsMyItem(const SyntaxParser::ACItemPtr &) override { return false; }
    int Reserved3() override { return 10; }
    int Reserved4() override { return 0; }
    void GetObjectItems(SyntaxParser::ACItems &, const std::wstring &, int, int) override {}
    void
    GetItemsForChar(SyntaxParser::ACItems &items, const Base::CTextPoint &pos, wchar_t) override;
    // The items for the position.
    void GetItemsFor(SyntaxParser::ACItems &items,
                     int column,
                     int line,
                     const SyntaxParser::ACItemPtr &chosen) override;
    std::wstring GetName() override { return m_sName; }

protected:
    // Whether the item belongs to the group "Vantor" (the handlers that own every
    // Vantor item answer IsMyItem with this).
    static bool IsVantorItem(const SyntaxParser::ACItemPtr &item);

    SDK::IApplication *m_pApp;
    std::wstring m_sName;
};

} // namespace Vantor
} // namespace TE
