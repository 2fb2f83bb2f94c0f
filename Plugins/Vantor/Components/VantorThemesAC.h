#pragma once
// Theme hook names inside theme(...): every function of the project whose name begins
// with a theme prefix (a folder of the site's "themes" and "_", or "theme_") gives the
// rest of its name as an item.

#include "Plugins/Vantor/Components/VantorACHandlerFrame.h"
#include "Plugins/Vantor/Components/VantorACItems.h"

namespace TE {
namespace SDK {
class IPlugin;
}

namespace Vantor {

// Writes "'" + text + "', " over everything after the "(" before the caret.
class CVantorThemesACItem : public CVantorACItem
{
public:
    CVantorThemesACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon)
        : CVantorACItem(app, text, icon)
    {}
    ~CVantorThemesACItem() override { m_nValid = 100; }

    std::wstring GetType() override { return L"Theme"; }
    void Complete() override;

    int m_nValid = 10;
};

class CVantorThemesACHandler : public CVantorACHandler
{
public:
    CVantorThemesACHandler(SDK::IApplication *app, SDK::IPlugin *component);

    // "(" and the quote that opens the hook name ask FillItems, which decides at the
    // caret.
    bool IsTriggerChar(const wchar_t *c) override
    {
        return c && (*c == L'(' || *c == L'\'' || *c == L'"');
    }
    bool FillItems(int column, int line) override { return IsThemeCall(column, line); }
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;

    // Whether the innermost PHP call at the position is theme().
    bool IsThemeCall(int column, int line);
    void RebuildItems();

    const SyntaxParser::ACItems &GetOwnItems() const { return m_items; }

private:
    SDK::IPlugin *m_pComponent;
    SyntaxParser::ACItems m_items;
};

} // namespace Vantor
} // namespace TE
