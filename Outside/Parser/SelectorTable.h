#pragma once
// Symbol table 5: the CSS id, class and colon selectors of the project's style sheets
// (".css", ".scss", ".less") and of the open ones, read when asked. Entries are named as
// written ("#main", ".item", ":hover"); the kind number (ILanguageInfo: 1 id, 2 class,
// 3 colon) is N1 of their info; their place is where the selector is written.

#include "Interface/ISymbolStore.h"

#include <QtGlobal>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

struct SCssSelector
{
    std::wstring name;
    int kind = 0;
    int line = 0;
    int column = 0;
};

// The selectors of a style sheet's rules, in text order (comments, strings and the
// declarations inside rules are no selectors).
std::vector<SCssSelector> ScanCssSelectors(const std::wstring &text);

class CSelectorTable final : public ISymbolTable
{
public:
    // sheets: the paths of the project's files and, for open documents, their text.
    CSelectorTable(std::function<std::vector<std::wstring>()> projectFiles,
                   std::function<std::map<std::wstring, std::wstring>()> openTexts)
        : m_projectFiles(std::move(projectFiles))
        , m_openTexts(std::move(openTexts))
    {}

    std::vector<SymbolEntryPtr> Find(const std::wstring &name) override;
    // Every selector for null; otherwise those whose kind number is the kind's GetId.
    std::vector<SymbolEntryPtr> GetSymbolsOfKind(ISynRegion *kind) override;
    SymbolEntryPtr GetClass(const std::wstring &, const std::wstring &) override { return {}; }
    void FindDeclarations(const std::wstring &name, std::vector<SSymbolData> &found) override;

    static bool IsStyleSheet(const std::wstring &path);

private:
    std::vector<SymbolEntryPtr> Entries(const std::function<bool(const SCssSelector &)> &wanted);

    struct SCached
    {
        qint64 modified = -1;
        qint64 size = -1;
        std::vector<SCssSelector> selectors;
    };

    std::function<std::vector<std::wstring>()> m_projectFiles;
    std::function<std::map<std::wstring, std::wstring>()> m_openTexts;
    std::map<std::wstring, SCached> m_cache;
};

} // namespace SyntaxParser
} // namespace TE
