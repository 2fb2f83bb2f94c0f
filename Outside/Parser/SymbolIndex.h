#pragma once
// The PHP symbols of the project's files and of the open documents, file by file, and
// the views callers read of them: the workspace symbol tree, symbol table 0 and the PHP
// symbol store. Only the declarations are kept, never the texts.

#include "Interface/ISymbolStore.h"
#include "Outside/Parser/PhpDeclScanner.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CScopeTable;

class CSymbolIndex final : public ISymbolStore, public ISymbolTree, public ISymbolTable
{
public:
    CSymbolIndex();
    ~CSymbolIndex() override;

    // The declarations of one file, replacing what it declared before.
    void SetFile(const std::wstring &path, std::vector<SPhpDecl> decls);
    void RemoveFile(const std::wstring &path);
    bool HasFile(const std::wstring &path) const;
    void Clear();
    size_t FileCount() const { return m_files.size(); }
    // Every declaration kept, file by file.
    template<typename Visit>
    void ForEachDecl(Visit visit) const
    {
        for (const auto &file : m_files) {
            for (const SPhpDecl &decl : file.second->decls)
                visit(file.first, decl);
        }
    }

    ISymbolTree *GetWorkspaceTree(int) override { return this; }
    // 0 PHP declarations, 1 JavaScript and 8 Python scopes (IScopes.h), 5 the CSS
    // selectors (when a table for them was given).
    ISymbolTable *GetTable(int number) override;
    void SetSelectorTable(ISymbolTable *table) { m_pSelectors = table; }

    std::vector<GRSymbolPtr> GetTopSymbols() override;
    std::vector<GRSymbolPtr> GetChildren(const GRSymbolPtr &symbol) override;

    std::vector<SymbolEntryPtr> Find(const std::wstring &name) override;
    std::vector<SymbolEntryPtr> GetSymbolsOfKind(ISynRegion *kind) override;
    SymbolEntryPtr GetClass(const std::wstring &name, const std::wstring &languageKey) override;
    void FindDeclarations(const std::wstring &name, std::vector<SSymbolData> &found) override;

    // The PHP symbol store's view.
    IGRSymbolStore *GetStore();

    // Whether a symbol of that kind is listed under the asked kind: the class kind takes
    // every class-like, the function kind functions and methods.
    static bool KindMatches(ISynRegion *symbolKind, ISynRegion *asked);
    // The name asked for names the qualified one: equal, or equal to its last part.
    static bool NameMatches(const std::wstring &qualified, const std::wstring &asked, bool ignoreCase);

    // One file's declarations, shared with the symbols handed out.
    struct SFile
    {
        std::wstring path;
        std::vector<SPhpDecl> decls;
    };

private:
    struct SView;
    class CStore;

    const SView &View();

    std::map<std::wstring, boost::shared_ptr<const SFile>> m_files;
    std::unique_ptr<SView> m_pView;
    std::unique_ptr<CStore> m_pStore;
    std::unique_ptr<CScopeTable> m_pJsScopes;
    std::unique_ptr<CScopeTable> m_pPythonScopes;
    ISymbolTable *m_pSelectors = nullptr;
};

} // namespace SyntaxParser
} // namespace TE
