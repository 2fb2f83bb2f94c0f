#pragma once
// Scopes of JavaScript and Python code: the symbols a function, class or module declares
// and how a name resolves from a place. The symbol store's tables 1 (JavaScript) and 8
// (Python) offer them (dynamic_cast the ISymbolTable to IScopeTable); table 5 lists the
// CSS selectors of the project.

#include "Interface/ISymbolStore.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class IGRDocument;
struct SEnclosingSymbol;

// A symbol of a scope: a parameter, a variable, a function or class, an imported name.
struct SScopeSymbol
{
    enum EKind { Variable, Parameter, Function, Class, Import };

    std::wstring name;
    EKind kind = Variable;
    // The text assigned where the symbol is declared (up to the line's end), if any.
    std::wstring valueText;
    // A type name when one is written or known; for an import, the module (dotted).
    std::wstring typeName;
    Base::CTextPoint place;

    const std::wstring &GetName() const { return name; }
    EKind GetKind() const { return kind; }
    const std::wstring &GetValueText() const { return valueText; }
    const std::wstring &GetTypeName() const { return typeName; }
};

using ISymbol = SScopeSymbol;

class IScope
{
public:
    virtual ~IScope() = default;
    // The function's or class's name; "__GLOBAL__" for the file's own scope.
    virtual std::wstring GetName() const = 0;
    virtual boost::shared_ptr<IScope> GetParent() const = 0;
    // In the order declared; a name declared twice is listed once, where first declared.
    virtual std::vector<SScopeSymbol> GetSymbols() const = 0;
};

using ScopePtr = boost::shared_ptr<IScope>;

class IScopeTable
{
public:
    // The innermost scope holding the position of the document's text in the table's
    // language ("scope of a state stack" in the lexer's terms).
    virtual ScopePtr GetScopeAt(IGRDocument &document, const Base::CTextPoint &pos) = 0;
    // The scope named by enclosing symbols (outermost first); the file's scope for none.
    virtual ScopePtr GetScope(IGRDocument &document, const std::vector<SEnclosingSymbol> &enclosing) = 0;
    virtual std::vector<SScopeSymbol> GetScopeSymbols(const ScopePtr &scope) = 0;
    // The symbol a word stands for from the scope, and the names enclosing it innermost
    // first, "__GLOBAL__" last. An imported name resolves inside its module: after
    // "from os.path import join", join is enclosed by "path", "os", "__GLOBAL__".
    virtual bool Resolve(const ScopePtr &scope,
                         const std::wstring &word,
                         SScopeSymbol &symbol,
                         std::vector<std::wstring> &enclosing)
        = 0;
    // Keeps records for later listing (plug-ins register the symbols of their libraries);
    // the handle lists them.
    virtual int RegisterSymbols(const std::vector<SScopeSymbol> &records) = 0;
    virtual std::vector<SymbolEntryPtr> ListEntries(int handle) = 0;

protected:
    virtual ~IScopeTable() = default;
};

} // namespace SyntaxParser
} // namespace TE
