#pragma once
// Shows a symbol found in the workspace: opens its file, narrows its definition place to
// the symbol's name, selects that, scrolls it into sight and focuses the view.

#include "Interface/ISymbolStore.h"

#include <QPoint>
#include <QStringList>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {

struct SFoundSymbol
{
    std::wstring name;
    std::wstring path;
    SyntaxParser::SSymbolRange range;
    SyntaxParser::ISynRegion *kind = nullptr;
};

class CSymbolSelector
{
public:
    explicit CSymbolSelector(SDK::IApplication *app)
        : m_pApp(app)
    {}

    // Every failure ends the selection quietly.
    void Select(const SFoundSymbol &symbol);

    // The name's place inside a range of the text's lines, as (column, line) of its start
    // and end; false when the range lies outside the text.
    static bool Narrow(const std::wstring &name,
                       const SyntaxParser::SSymbolRange &range,
                       const QStringList &lines,
                       QPoint &start,
                       QPoint &end);

private:
    SDK::IApplication *m_pApp;
};

} // namespace Portfolio
} // namespace TE
