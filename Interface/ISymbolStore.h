#pragma once
// The project's symbol index as callers see it: the workspace symbol tree (what "Find
// Symbols..." lists), the symbol tables (table 0: PHP declarations with their
// ISymbolInfo), the PHP symbol store of the PHP services, and the project events the
// parser raises while it opens and closes a project.
//
// What the index holds: classes, interfaces, traits and enums (namespace-qualified:
// "App\Model\User"); functions, also those declared inside a condition; methods, class
// constants and enum cases as children of their class; top-level constants ("const" and
// define() with a literal name). Imports, closures, anonymous classes and anything in
// strings or comments are not symbols.
//
// Symbols handed out are snapshots: they stay valid and unchanged after the index moved
// on; ask again for the current state.

#include "Interface/ISymbolInfo.h"
#include "Interface/IParserServices.h"
#include "Interface/Signals.h"
#include "Lib/GRBase/ISynRegion.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class IClassMemberProvider;

// Combiner for the parser's questions to every plug-in: all handlers are asked, the
// answer is non-zero when any of them answered non-zero.
struct AnyNonZero
{
    using result_type = int;
    template<typename It>
    int operator()(It first, It last) const
    {
        int answer = 0;
        for (; first != last; ++first) {
            if (*first != 0)
                answer = 1;
        }
        return answer;
    }
};

// Combiner of questions every handler is asked: true when any of them answered true.
struct AnyTrue
{
    using result_type = bool;
    template<typename It>
    bool operator()(It first, It last) const
    {
        bool answer = false;
        for (; first != last; ++first) {
            if (*first)
                answer = true;
        }
        return answer;
    }
};

// Combiner of the alias question: the first handler's answer that is not empty.
struct FirstNonEmpty
{
    using result_type = std::wstring;
    template<typename It>
    std::wstring operator()(It first, It last) const
    {
        for (; first != last; ++first) {
            std::wstring answer = *first;
            if (!answer.empty())
                return answer;
        }
        return std::wstring();
    }
};

// One definition place: the file and the range of the declared name.
struct SSymbolRange
{
    std::wstring file;
    int startColumn = 0;
    int startLine = 0;
    int endColumn = 0;
    int endLine = 0;
};

// One declaration found for a name (declaration search, symbol table lookups).
struct SSymbolData
{
    std::wstring name;
    ISynRegion *kind = nullptr;
    SSymbolRange place;
    CSymbolInfo info;
};

class IGRClassInfo
{
public:
    virtual ~IGRClassInfo() = default;
    // The names of the parent class, interfaces and used traits, as written.
    virtual std::vector<std::wstring> GetParents() const = 0;
};

class IGRSymbol
{
public:
    virtual ~IGRSymbol() = default;

    // The qualified name for top-level symbols ("A\B", "f"), the member's own name for
    // members (the workspace tree puts "Class::" before it).
    virtual std::wstring GetName() const = 0;
    // The region kind of the declaration name (class, interface, trait, enum, function,
    // constant, enum case); may be null.
    virtual ISynRegion *GetKind() const = 0;
    // Every place the symbol is declared, in file order then position order.
    virtual std::vector<SSymbolRange> GetPlaces() const = 0;
    // Null for symbols that are not class-like.
    virtual const IGRClassInfo *GetClassInfo() const = 0;
    virtual const ISymbolInfo &GetInfo() const = 0;

    std::vector<SSymbolRange> GetDefinitions() const { return GetPlaces(); }
};

using GRSymbolPtr = boost::shared_ptr<IGRSymbol>;

// The workspace symbol tree: top-level symbols, and the members of a class.
class ISymbolTree
{
public:
    virtual ~ISymbolTree() = default;
    // Sorted by name.
    virtual std::vector<GRSymbolPtr> GetTopSymbols() = 0;
    // Members of a class-like symbol, in declaration order; empty for the others.
    virtual std::vector<GRSymbolPtr> GetChildren(const GRSymbolPtr &symbol) = 0;
};

// One entry of a symbol table.
class ISymbolEntry
{
public:
    virtual ~ISymbolEntry() = default;
    // Qualified: "A\B", "f", "A\B::m".
    virtual std::wstring GetName() const = 0;
    virtual ISynRegion *GetKind() const = 0;
    virtual const ISymbolInfo &GetInfo() const = 0;
    virtual SSymbolRange GetPlace() const = 0;

    const ISymbolInfo &GetType() const { return GetInfo(); }
    // The name without its class: "m" for "A\B::m"; the whole name for the others.
    std::wstring GetOwnName() const
    {
        const std::wstring name = GetName();
        const size_t cut = name.rfind(L"::");
        return cut == std::wstring::npos ? name : name.substr(cut + 2);
    }
};

using SymbolEntryPtr = boost::shared_ptr<ISymbolEntry>;

// A symbol table. Table 0 holds the PHP declarations of the project and its open
// documents.
class ISymbolTable
{
public:
    virtual ~ISymbolTable() = default;

    // The declarations of a name (qualified, or a short name without "\"); one entry per
    // definition place.
    virtual std::vector<SymbolEntryPtr> Find(const std::wstring &name) = 0;
    // Every entry of the kind; the class kind also gives interfaces, traits and enums.
    virtual std::vector<SymbolEntryPtr> GetSymbolsOfKind(ISynRegion *kind) = 0;
    // The class of that name under a language key (IParserComponent::GetLanguageKey);
    // empty when there is none. Its L1 lists the bases.
    virtual SymbolEntryPtr GetClass(const std::wstring &name, const std::wstring &languageKey) = 0;
    // Appends the declarations of a name.
    virtual void FindDeclarations(const std::wstring &name, std::vector<SSymbolData> &found) = 0;

    // The lists below give one entry per declaration, file by file in path order, each
    // file's in text order. A table that keeps no such symbols answers none.
    //
    // The functions (not the methods).
    virtual std::vector<SymbolEntryPtr> GetFunctions() { return {}; }
    // Every entry: the declarations (members by their qualified name, properties among
    // them with the variable kind) and, after each file's declarations, the variables of
    // that file: one entry per variable of the top level and of each function or method
    // (its parameters included), named without "$" as the variable-name region reads
    // it, placed where it is first written, its first text (S1) the class of its last
    // "$name = new Class" assignment (empty when there is none).
    virtual std::vector<SymbolEntryPtr> GetSymbols() { return {}; }
    // The members a class declares (methods with the function kind, properties with the
    // variable kind, constants, enum cases), by their qualified name (GetOwnName gives the
    // member's own). The class is named as Find takes names; the one found first decides.
    virtual std::vector<SymbolEntryPtr> GetClassMembers(const std::wstring &className)
    {
        (void)className;
        return {};
    }
    // The entries of GetSymbols of a name (as Find takes it) and a kind (null: any; the
    // class kind takes every class-like).
    virtual std::vector<SymbolEntryPtr> FindSymbols(const std::wstring &name, ISynRegion *kind)
    {
        (void)name;
        (void)kind;
        return {};
    }

    std::vector<SymbolEntryPtr> Lookup(const std::wstring &name) { return Find(name); }
    SymbolEntryPtr GetClassRecord(const std::wstring &name, const std::wstring &languageKey)
    {
        return GetClass(name, languageKey);
    }
};

// The symbol store of the parser component, also its code structure (project cache).
// Project events: load when a project opens (plug-ins restore their data from the
// project file), the full-parse query right after (non-zero: a plug-in's data is
// missing and the project's files must be parsed for it; the text is the project's
// file path), save and clear when it closes.
class ISymbolStore
{
public:
    using Notification = SDK::Signal<void()>;
    using Query = boost::signals2::signal<int(const std::wstring &), AnyNonZero>;
    using LanguageQuery = boost::signals2::signal<bool(const std::wstring &, const Base::CTextPoint &), AnyTrue>;

    Notification sigLoad;
    Notification sigSave;
    Notification sigClear;
    Query sigQueryFullParse;

    Notification &sigLoadProjectData = sigLoad;
    Notification &sigSaveProjectData = sigSave;
    Notification &sigClearProjectData = sigClear;
    Query &sigNeedsProjectParse = sigQueryFullParse;
    Notification &sigRestore = sigLoad;
    Notification &sigWrite = sigSave;
    Query &sigQueryRestored = sigQueryFullParse;

    // The class a name written in code stands for (a facade, an alias): asked with the
    // class as written before the parser's member completion looks its members up; an
    // empty answer keeps the name.
    boost::signals2::signal<std::wstring(const std::wstring &), FirstNonEmpty> sigResolveAlias;
    // The parser component's sigLanguageQuery asks these handlers too.
    LanguageQuery sigLanguageQuery;

    ISymbolStore() = default;
    ISymbolStore(const ISymbolStore &) = delete;
    ISymbolStore &operator=(const ISymbolStore &) = delete;
    virtual ~ISymbolStore() = default;

    // With 0: the workspace symbol tree.
    virtual ISymbolTree *GetWorkspaceTree(int reserved) = 0;
    // Table 0: PHP. Null for a table the store does not keep.
    virtual ISymbolTable *GetTable(int number) = 0;

    ISymbolTable *GetSymbolTable(int number) { return GetTable(number); }
    // The class members of the project's symbols (AddClassMembers); null when the store
    // offers none.
    virtual IClassMemberProvider *GetSymbolIndex() { return nullptr; }
};

using ICodeStructure = ISymbolStore;

// The PHP symbol store of the PHP services.
class IGRSymbolStore
{
public:
    virtual ~IGRSymbolStore() = default;
    // The class kind also gives interfaces, traits and enums; the function kind gives
    // functions and methods.
    virtual std::vector<GRSymbolPtr> GetSymbolsOfKind(ISynRegion *kind) = 0;
    // A qualified name, or a short name matching the part after the last "\"; class and
    // function names compare without regard to ASCII case, as PHP does.
    virtual bool HasSymbol(const std::wstring &name, ISynRegion *kind) = 0;
};

// The PHP services of the parser component.
class IGRPhpServices
{
public:
    using Notification = SDK::Signal<void()>;
    using FileQuery = boost::signals2::signal<int(const std::wstring &), AnyNonZero>;

    // Around the parse of a project's files when the project opens.
    Notification sigProjectStart;
    Notification sigProjectEnd;
    // Asked for every project file that is not PHP: non-zero parses it too.
    FileQuery sigWantsFile;

    IGRPhpServices() = default;
    IGRPhpServices(const IGRPhpServices &) = delete;
    IGRPhpServices &operator=(const IGRPhpServices &) = delete;
    virtual ~IGRPhpServices() = default;

    // With 0: the project's PHP symbol store.
    virtual IGRSymbolStore *GetSymbolStore(int reserved) = 0;
    // The members of classes for completion (IACManager.h).
    virtual IClassMemberProvider *GetClassMemberProvider() = 0;
};

// The parser's general services.
} // namespace SyntaxParser
} // namespace TE
