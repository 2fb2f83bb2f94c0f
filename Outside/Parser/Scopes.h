#pragma once
// Scopes of JavaScript and Python text, read straight from the text: functions, classes
// and the file with the parameters, variables, functions, classes and imported names
// each declares. Also the symbol tables 1 (JavaScript) and 8 (Python) that offer them.

#include "Interface/IGRStructure.h"
#include "Interface/IScopes.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

// One scope of a tree that its outermost scope owns: a scope holds its children, and
// points back to its parent and to the outermost scope without owning them. Scopes are
// handed out as pointers that share the ownership of the whole tree (OfTree), so walking
// up from any of them stays valid and the tree goes with the last of them.
class CScope final : public IScope
{
public:
    // parent: null for the outermost scope, which is then its own tree's owner.
    CScope(const std::wstring &name, const boost::shared_ptr<CScope> &parent)
        : m_sName(name)
        , m_pParent(parent)
        , m_pOutermost(parent ? parent->m_pOutermost : boost::weak_ptr<CScope>())
    {}

    std::wstring GetName() const override { return m_sName; }
    ScopePtr GetParent() const override { return OfTree(m_pParent.lock().get()); }
    std::vector<SScopeSymbol> GetSymbols() const override { return m_symbols; }

    // A name declared again keeps its first declaration.
    void Declare(const SScopeSymbol &symbol);
    // The outermost scope, made with a null parent, is told where it is held.
    void SetOutermost(const boost::shared_ptr<CScope> &self) { m_pOutermost = self; }
    // scope (of this tree, or null) as a pointer that keeps the whole tree.
    boost::shared_ptr<CScope> OfTree(CScope *scope) const
    {
        const boost::shared_ptr<CScope> owner = m_pOutermost.lock();
        return scope && owner ? boost::shared_ptr<CScope>(owner, scope) : boost::shared_ptr<CScope>();
    }

    // Where the scope's body is: offsets into the text, end exclusive.
    size_t m_nStart = 0;
    size_t m_nEnd = std::wstring::npos;
    std::vector<boost::shared_ptr<CScope>> m_children;

private:
    std::wstring m_sName;
    boost::weak_ptr<CScope> m_pParent;
    boost::weak_ptr<CScope> m_pOutermost;
    std::vector<SScopeSymbol> m_symbols;
};

using CScopePtr = boost::shared_ptr<CScope>;

// A JavaScript class as written: its name, the classes it extends and its members.
struct SJsClass
{
    struct SMember
    {
        std::wstring name;
        bool isStatic = false;
        bool isMethod = false;
        // Methods: the parameter list as written, without the brackets.
        std::wstring parameters;
    };

    std::wstring name;
    // The class after "extends" (dotted as written); empty when none.
    std::vector<std::wstring> bases;
    std::vector<SMember> members;
    // The body: offsets into the text, from "{" to after "}".
    size_t start = 0;
    size_t end = 0;
};

// The classes of JavaScript text: "class A extends B { ... }" and "A = class { ... }";
// members are methods, accessors, fields and the "this.x =" assignments of its methods.
std::vector<SJsClass> BuildJsClasses(const std::wstring &text);

// The document's text with everything not in that language blanked (line breaks kept).
std::wstring LanguageText(IGRDocument &document, const std::wstring &language);
// The same keeping the text of any of the languages.
std::wstring LanguageText(IGRDocument &document, const std::vector<std::wstring> &languages);
// The same of the lines from firstLine up to the position only: what the whole text
// has there, the first line's start at offset 0.
std::wstring LanguageText(IGRDocument &document, const std::wstring &language, int firstLine,
                          const Base::CTextPoint &to);
// Offset of a position in a text with "\n" line breaks, and back.
size_t TextOffset(const std::wstring &text, const Base::CTextPoint &pos);
Base::CTextPoint TextPoint(const std::wstring &text, size_t offset);

// The file's scope ("__GLOBAL__") with every scope below it.
CScopePtr BuildPythonScopes(const std::wstring &text);
CScopePtr BuildJsScopes(const std::wstring &text);

// The scopes of a document's code in one language as read from one text: made once and
// never changed, so that it can be handed out shared.
struct SScriptScopes
{
    // The code with everything else blanked (line breaks kept), a UTF-16 unit a wchar_t.
    std::wstring text;
    std::vector<size_t> lineStarts;
    CScopePtr global;
    // JavaScript and TypeScript only.
    std::vector<SJsClass> classes;

    // Offset of a position in the text (past a line's end: its end), and back.
    size_t Offset(const Base::CTextPoint &pos) const;
    Base::CTextPoint Point(size_t offset) const;
};

// python: Python's scopes, else those of JavaScript and TypeScript with their classes.
std::shared_ptr<const SScriptScopes> BuildScriptScopes(std::wstring text, bool python);
// The document's JavaScript and TypeScript code, the rest blanked.
std::wstring ScriptText(IGRDocument &document);
// The functions and classes whose body holds the position, outermost first: name, kind
// SymbolNodeFunction or SymbolNodeClass (IGRStructure.h), the body from "{" to after
// "}" (to the text's end when it is not closed).
std::vector<SEnclosingSymbol> EnclosingScriptSymbols(const SScriptScopes &scopes,
                                                     const Base::CTextPoint &pos);
// The innermost scope whose body holds the offset.
CScopePtr ScopeAt(const CScopePtr &global, size_t offset);
// The symbol a word stands for from a scope and the names enclosing it (IScopeTable).
bool ResolveInScope(const ScopePtr &scope, const std::wstring &word, SScopeSymbol &symbol,
                    std::vector<std::wstring> &enclosing);

class CScopeTable final : public ISymbolTable, public IScopeTable
{
public:
    // language: "JS" or "Python".
    explicit CScopeTable(const std::wstring &language)
        : m_sLanguage(language)
    {}

    std::vector<SymbolEntryPtr> Find(const std::wstring &name) override;
    std::vector<SymbolEntryPtr> GetSymbolsOfKind(ISynRegion *kind) override;
    SymbolEntryPtr GetClass(const std::wstring &, const std::wstring &) override { return {}; }
    void FindDeclarations(const std::wstring &, std::vector<SSymbolData> &) override {}

    ScopePtr GetScopeAt(IGRDocument &document, const Base::CTextPoint &pos) override;
    ScopePtr GetScope(IGRDocument &document, const std::vector<SEnclosingSymbol> &enclosing) override;
    std::vector<SScopeSymbol> GetScopeSymbols(const ScopePtr &scope) override;
    bool Resolve(const ScopePtr &scope, const std::wstring &word, SScopeSymbol &symbol,
                 std::vector<std::wstring> &enclosing) override;
    int RegisterSymbols(const std::vector<SScopeSymbol> &records) override;
    std::vector<SymbolEntryPtr> ListEntries(int handle) override;

private:
    // The scopes of the document's code in the table's language (JavaScript: with
    // TypeScript); a document of ours answers those of its last pass.
    std::shared_ptr<const SScriptScopes> ScopesOf(IGRDocument &document);

    std::wstring m_sLanguage;
    std::map<int, std::vector<SScopeSymbol>> m_registered;
    int m_nNextHandle = 1;
};

} // namespace SyntaxParser
} // namespace TE
