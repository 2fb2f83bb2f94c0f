#pragma once
// Completion in Volt code: after "|" (right after it, or with a word being typed after
// it) the filters, elsewhere the keywords followed by the functions. The handler only
// offers the lists; the completion manager filters, sorts and opens the list.

#include "Interface/IACManager.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
class IReader;
} // namespace SyntaxParser
namespace Raptel {

class CVoltACLists;

// What the handler reads at the caret.
class CVoltACContext
{
public:
    CVoltACContext(SDK::IApplication *app,
                   const boost::shared_ptr<SyntaxParser::IReader> &reader,
                   const CVoltACLists *lists);

    // Scans the line left of the caret: the filter flag is set when the nearest character
    // that is not a letter, a digit or "_" is "|" (the first column is never looked at).
    void Scan(int column, int line);
    bool IsFilter() const { return m_bFilter; }
    // The items of the lists the last scan chose, appended in list order.
    void AppendItems(SyntaxParser::ACItems &items) const;

private:
    SDK::IApplication *m_pApp;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    const CVoltACLists *m_pLists;
    bool m_bFilter = false;
};

class CVoltACHandler : public SyntaxParser::IACHandler
{
public:
    CVoltACHandler(SDK::IApplication *app,
                   SyntaxParser::IGRDocument *document,
                   const CVoltACLists *lists);
    ~CVoltACHandler() override;
    CVoltACHandler(const CVoltACHandler &) = delete;
    CVoltACHandler &operator=(const CVoltACHandler &) = delete;

    bool IsTriggerChar(const wchar_t *) override { return false; }
    bool IsMyItem(const SyntaxParser::ACItemPtr &) override { return false; }
    // True inside Volt code.
    bool FillItems(int column, int line) override;
    void
    GetItemsForChar(SyntaxParser::ACItems &items, const Base::CTextPoint &pos, wchar_t) override
    {
        GetItems(items, pos.x, pos.y);
    }
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    void GetItemsFor(SyntaxParser::ACItems &items,
                     int column,
                     int line,
                     const SyntaxParser::ACItemPtr &) override
    {
        GetItems(items, column, line);
    }
    std::wstring GetName() override { return L"CVoltACHandler"; }

private:
    int m_nAlive = 10;
    CVoltACContext *m_pContext;
    SyntaxParser::IGRDocument *m_pDocument;
};

} // namespace Raptel
} // namespace TE
