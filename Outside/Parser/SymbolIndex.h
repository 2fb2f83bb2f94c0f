#pragma once
// The PHP symbols of the project's files and of the open documents, file by file, and
// the views callers read of them: the workspace symbol tree, symbol table 0 and the PHP
// symbol store. Only the declarations are kept, never the texts; a text that many
// declarations share (a class name, "public function", a parameter list) is kept once.

#include "Interface/ISymbolStore.h"
#include "Outside/Parser/PhpDeclScanner.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CScopeTable;

// What a declaration holds besides its name, owner and place, as texts of the pool. Most
// declarations (variables above all) hold nothing of it, and one is often another's too,
// so each is kept once.
struct SDeclTail
{
    const std::wstring *leading;
    const std::vector<std::wstring> *bases;
    const std::vector<std::wstring> *parameters;
    const std::wstring *returnType;
};

// The texts of the index's declarations, each kept once. Addresses stay valid as long as
// the pool lives.
class CDeclTexts
{
public:
    const std::wstring &Text(const std::wstring &text) { return *m_texts.insert(text).first; }
    const std::vector<std::wstring> &List(const std::vector<std::wstring> &list)
    {
        return list.empty() ? m_empty : *m_lists.insert(list).first;
    }
    const SDeclTail &Tail(const std::wstring &leading,
                          const std::vector<std::wstring> &bases,
                          const std::vector<std::wstring> &parameters,
                          const std::wstring &returnType)
    {
        const SDeclTail tail{&Text(leading), &List(bases), &List(parameters), &Text(returnType)};
        return *m_tails.insert(tail).first;
    }
    // How many texts, lists and tails the pool holds.
    size_t Size() const { return m_texts.size() + m_lists.size() + m_tails.size(); }

private:
    // Tails are the same when their texts are: the texts are pooled, so their addresses tell.
    struct STailOrder
    {
        bool operator()(const SDeclTail &a, const SDeclTail &b) const
        {
            const std::less<const void *> less;
            if (a.leading != b.leading)
                return less(a.leading, b.leading);
            if (a.bases != b.bases)
                return less(a.bases, b.bases);
            if (a.parameters != b.parameters)
                return less(a.parameters, b.parameters);
            return less(a.returnType, b.returnType);
        }
    };

    std::unordered_set<std::wstring> m_texts;
    std::set<std::vector<std::wstring>> m_lists;
    std::set<SDeclTail, STailOrder> m_tails;
    const std::vector<std::wstring> m_empty;
};

// A declaration as the index keeps it (the fields of SPhpDecl), its texts in the pool.
// An index holds one for every variable of every file: it is kept small.
struct SIndexedDecl
{
    SIndexedDecl(const SPhpDecl &decl, CDeclTexts &texts)
        : name(texts.Text(decl.name))
        , owner(texts.Text(decl.owner))
        , tail(texts.Tail(decl.leading, decl.bases, decl.parameters, decl.returnType))
        , line(decl.line)
        , column(decl.column)
        , endColumn(decl.endColumn)
        , kind(decl.kind)
    {}
    // The same declaration with its texts in another pool.
    SIndexedDecl(const SIndexedDecl &decl, CDeclTexts &texts)
        : name(texts.Text(decl.name))
        , owner(texts.Text(decl.owner))
        , tail(texts.Tail(decl.Leading(), decl.Bases(), decl.Parameters(), decl.ReturnType()))
        , line(decl.line)
        , column(decl.column)
        , endColumn(decl.endColumn)
        , kind(decl.kind)
    {}

    const std::vector<std::wstring> &Bases() const { return *tail.bases; }
    const std::wstring &Leading() const { return *tail.leading; }
    const std::vector<std::wstring> &Parameters() const { return *tail.parameters; }
    const std::wstring &ReturnType() const { return *tail.returnType; }

    const std::wstring &name;
    const std::wstring &owner;
    const SDeclTail &tail;
    int line;
    int column;
    int endColumn;
    SPhpDecl::EKind kind;

    bool IsClassLike() const { return kind <= SPhpDecl::Enum; }
    bool IsMember() const { return SPhpDecl::IsMemberKind(kind); }
    std::wstring QualifiedName() const { return IsMember() ? owner + L"::" + name : name; }
};

class CSymbolIndex final : public ISymbolStore, public ISymbolTree, public ISymbolTable
{
public:
    CSymbolIndex();
    ~CSymbolIndex() override;

    // The declarations of one file, replacing what it declared before; its variables
    // (ScanPhpSymbols) are kept apart, for GetSymbols and FindSymbols only.
    void SetFile(const std::wstring &path, std::vector<SPhpDecl> decls);
    void RemoveFile(const std::wstring &path);
    bool HasFile(const std::wstring &path) const;
    void Clear();
    size_t FileCount() const { return m_files.size(); }
    // How many texts the pool of the files' declarations holds: texts no file holds any
    // longer (an open document's names while they were typed) do not stay for ever.
    size_t PooledTexts() const { return m_pTexts ? m_pTexts->Size() : 0; }
    // Every declaration kept, file by file.
    template<typename Visit>
    void ForEachDecl(Visit visit) const
    {
        for (const auto &file : m_files) {
            for (const SIndexedDecl &decl : file.second->decls)
                visit(file.first, decl);
        }
    }

    ISymbolTree *GetWorkspaceTree(int) override { return this; }
    // 0 PHP declarations, 1 JavaScript and 8 Python scopes (IScopes.h), 5 the CSS
    // selectors (when a table for them was given).
    ISymbolTable *GetTable(int number) override;
    void SetSelectorTable(ISymbolTable *table) { m_pSelectors = table; }
    // The class members of the index's symbols, for GetSymbolIndex.
    IClassMemberProvider *GetSymbolIndex() override { return m_pMembers; }
    void SetMemberProvider(IClassMemberProvider *members) { m_pMembers = members; }

    std::vector<GRSymbolPtr> GetTopSymbols() override;
    std::vector<GRSymbolPtr> GetChildren(const GRSymbolPtr &symbol) override;

    std::vector<SymbolEntryPtr> Find(const std::wstring &name) override;
    std::vector<SymbolEntryPtr> GetSymbolsOfKind(ISynRegion *kind) override;
    SymbolEntryPtr GetClass(const std::wstring &name, const std::wstring &languageKey) override;
    void FindDeclarations(const std::wstring &name, std::vector<SSymbolData> &found) override;
    std::vector<SymbolEntryPtr> GetFunctions() override;
    std::vector<SymbolEntryPtr> GetSymbols() override;
    std::vector<SymbolEntryPtr> GetClassMembers(const std::wstring &className) override;
    std::vector<SymbolEntryPtr> FindSymbols(const std::wstring &name, ISynRegion *kind) override;

    // The PHP symbol store's view.
    IGRSymbolStore *GetStore();

    // Whether a symbol of that kind is listed under the asked kind: the class kind takes
    // every class-like, the function kind functions and methods.
    static bool KindMatches(ISynRegion *symbolKind, ISynRegion *asked);
    // The name asked for names the qualified one: equal, or equal to its last part.
    static bool NameMatches(const std::wstring &qualified, const std::wstring &asked, bool ignoreCase);

    // One file's declarations, shared with the symbols handed out; they keep the pool
    // of their texts.
    struct SFile
    {
        std::wstring path;
        boost::shared_ptr<CDeclTexts> texts;
        std::vector<SIndexedDecl> decls;
        std::vector<SIndexedDecl> variables;
    };

private:
    struct SView;
    class CStore;

    const SView &View();
    // Moves the files' declarations into a new pool when the pool holds far more than
    // they refer to; symbols handed out keep the old one through their files.
    void DropUnusedTexts();

    std::map<std::wstring, boost::shared_ptr<const SFile>> m_files;
    boost::shared_ptr<CDeclTexts> m_pTexts;
    // The pool's size when it was last made afresh.
    size_t m_nPoolUsed = 0;
    std::unique_ptr<SView> m_pView;
    std::unique_ptr<CStore> m_pStore;
    std::unique_ptr<CScopeTable> m_pJsScopes;
    std::unique_ptr<CScopeTable> m_pPythonScopes;
    ISymbolTable *m_pSelectors = nullptr;
    IClassMemberProvider *m_pMembers = nullptr;
};

} // namespace SyntaxParser
} // namespace TE
