/*
 * Keeps the PHP declarations of a set of files and answers questions about them by name, kind or
 * class. SetFile turns a parsed list into compact records whose texts go into a pool shared by the
 * files, then drops the cached view and rebuilds the pool if it has grown too far. Two paths lead
 * out: View lazily merges equal names into symbols with several places, for the tree and the
 * store, while the entry queries walk the files directly and give one entry per declaration.
 * Results hold their file by shared pointer, so they stay readable after it is replaced or
 * removed.
 */
#include "Outside/Parser/SymbolIndex.h"

#include "Outside/Parser/PhpSymbolTree.h"
#include "Outside/Parser/Scopes.h"
#include "Outside/Parser/StatesRegistry.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

namespace {

using Registry = IStatesRegistry;

// Classes, functions, constants and properties are told apart; a name may be all four.
int Category(SPhpDecl::EKind kind)
{
    // Relies on the order of EKind: a kind with a value up to Enum shares the name space of
    // classes, so a new kind must be placed with that in mind.
    if (kind <= SPhpDecl::Enum)
        return 0;
    if (kind == SPhpDecl::Function || kind == SPhpDecl::Method)
        return 1;
    if (kind == SPhpDecl::Property)
        return 3;
    return 2;
}

// Folds A to Z only, as PHP does for its case-insensitive names: L'A' (65) becomes L'a' (97),
// while accented letters stay as they are and compare exactly.
wchar_t LowerAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
}

// The text comes with a length and need not end in a zero, so NameMatches can pass the tail of a
// longer name. Lengths are compared first, which keeps the loop inside both texts.
bool EqualText(const wchar_t *a, size_t aLength, const std::wstring &b, bool ignoreCase)
{
    if (aLength != b.size())
        return false;
    for (size_t i = 0; i < aLength; ++i) {
        if (a[i] != b[i] && !(ignoreCase && LowerAscii(a[i]) == LowerAscii(b[i])))
            return false;
    }
    return true;
}

// Start and end share the declaration's line, so the range runs from column to endColumn on that
// one line.
SSymbolRange PlaceOf(const std::wstring &file, const SIndexedDecl &decl)
{
    return {file, decl.column, decl.line, decl.endColumn, decl.line};
}

// Must fill the same fields from the same texts as CDeclInfo below, so that both ways of reading a
// declaration agree.
CSymbolInfo InfoOf(const SIndexedDecl &decl)
{
    CSymbolInfo info;
    info.S1 = decl.ReturnType();
    info.L1 = decl.Bases();
    info.S3 = decl.Leading();
    info.L2 = decl.Parameters();
    info.Pos = Base::CTextPoint(decl.column, decl.line);
    return info;
}

// A declaration seen through ISymbolInfo, without copying its texts.
class CDeclInfo final : public ISymbolInfo
{
public:
    // The pointer isn't owned. Whoever holds this object must also hold the declaration's file, as
    // CIndexSymbol does through m_places and CIndexEntry through m_ref.
    explicit CDeclInfo(const SIndexedDecl *decl)
        : m_pDecl(decl)
    {}

    const std::wstring &GetS1() const override { return m_pDecl->ReturnType(); }
    const std::wstring &GetS4() const override { return Empty(); }
    const std::wstring &GetS2() const override { return Empty(); }
    const std::vector<std::wstring> &GetL1() const override { return m_pDecl->Bases(); }
    const std::wstring &GetS3() const override { return m_pDecl->Leading(); }
    const std::wstring &GetS5() const override { return Empty(); }
    const std::wstring &GetS6() const override { return Empty(); }
    const std::vector<std::wstring> &GetL2() const override { return m_pDecl->Parameters(); }
    const std::vector<std::wstring> &GetL3() const override { return None(); }
    const std::vector<std::wstring> &GetL4() const override { return None(); }
    Base::CTextPoint GetPos() const override
    {
        return Base::CTextPoint(m_pDecl->column, m_pDecl->line);
    }
    int GetN1() const override { return 0; }
    int GetN2() const override { return 0; }
    int GetN3() const override { return 0; }
    int GetN4() const override { return 0; }
    int GetN5() const override { return 0; }
    const std::wstring &GetS7() const override { return Empty(); }
    int GetN6() const override { return 0; }

private:
    // The getters return references, so the empty values need static storage; a temporary would
    // leave the caller with a dangling reference.
    static const std::wstring &Empty()
    {
        static const std::wstring empty;
        return empty;
    }
    static const std::vector<std::wstring> &None()
    {
        static const std::vector<std::wstring> none;
        return none;
    }

    const SIndexedDecl *m_pDecl;
};

// One declaration of a file the index held when the view was built; the file's
// declarations live as long as anything refers to them.
struct SDeclRef
{
    // Keeps alive the vector that decl points into. That vector must not grow or be edited once
    // references exist, which is why a changed file gets a new SFile instead of an update in
    // place.
    boost::shared_ptr<const CSymbolIndex::SFile> file;
    const SIndexedDecl *decl;
};

// One name with the places where it is declared. The first place supplies the kind, the info and
// the name pointer; later places add only their position and, for classes, their bases.
class CIndexSymbol final : public IGRSymbol, public IGRClassInfo
{
public:
    CIndexSymbol(ISynRegion *kind, const SDeclRef &first)
        : m_pName(&first.decl->name)
        , m_pKind(kind)
        , m_info(first.decl)
    {
        // Gives m_places its first element, which GetClassInfo and View rely on when they call
        // front(); it also keeps the file behind m_pName and m_info alive.
        m_places.push_back(first);
    }

    // The declared name, kept by the declarations' pool; members listed by their
    // qualified name also have their class's.
    const std::wstring *m_pName;
    // Null for top-level symbols and for members reached as children, which show their bare name.
    // View sets it only on the copies it lists in the store.
    const std::wstring *m_pOwner = nullptr;
    ISynRegion *m_pKind = nullptr;
    std::vector<SDeclRef> m_places;
    CDeclInfo m_info;
    std::vector<GRSymbolPtr> m_children;

    std::wstring GetName() const override
    {
        return m_pOwner ? *m_pOwner + L"::" + *m_pName : *m_pName;
    }
    ISynRegion *GetKind() const override { return m_pKind; }
    std::vector<SSymbolRange> GetPlaces() const override
    {
        std::vector<SSymbolRange> places;
        for (const SDeclRef &place : m_places)
            places.push_back(PlaceOf(place.file->path, *place.decl));
        return places;
    }
    const IGRClassInfo *GetClassInfo() const override
    {
        return m_places.front().decl->IsClassLike() ? this : nullptr;
    }
    const ISymbolInfo &GetInfo() const override { return m_info; }
    // Joins the bases of the places in order of first appearance: a class declared with A, B in
    // one file and B, C in another gives A, B, C.
    std::vector<std::wstring> GetParents() const override
    {
        std::vector<std::wstring> parents;
        for (const SDeclRef &place : m_places) {
            for (const std::wstring &base : place.decl->Bases()) {
                if (std::find(parents.begin(), parents.end(), base) == parents.end())
                    parents.push_back(base);
            }
        }
        return parents;
    }
};

// A single declaration at a single place. Unlike CIndexSymbol it merges nothing, so a name
// declared in two files yields two entries.
class CIndexEntry final : public ISymbolEntry
{
public:
    explicit CIndexEntry(const SDeclRef &ref)
        : m_ref(ref)
        , m_info(ref.decl)
        , m_pKind(PhpDeclKind(ref.decl->kind))
    {}

    SDeclRef m_ref;
    CDeclInfo m_info;
    ISynRegion *m_pKind;

    bool IgnoresCase() const { return Category(m_ref.decl->kind) != 2; }
    std::wstring GetName() const override { return m_ref.decl->QualifiedName(); }
    ISynRegion *GetKind() const override { return m_pKind; }
    const ISymbolInfo &GetInfo() const override { return m_info; }
    SSymbolRange GetPlace() const override { return PlaceOf(m_ref.file->path, *m_ref.decl); }
};

} // namespace

// What callers read, built from the files on the first question after a change.
// Table entries are made for the answers only.
struct CSymbolIndex::SView
{
    // Sorted by name, with members hanging below their classes as children.
    std::vector<GRSymbolPtr> top;
    // Flat list for the store: the top-level symbols by category and name, then the members under
    // their qualified names.
    std::vector<GRSymbolPtr> symbols;
};

class CSymbolIndex::CStore final : public IGRSymbolStore
{
public:
    explicit CStore(CSymbolIndex &index)
        : m_index(index)
    {}

    std::vector<GRSymbolPtr> GetSymbolsOfKind(ISynRegion *kind) override
    {
        std::vector<GRSymbolPtr> out;
        for (const GRSymbolPtr &symbol : m_index.View().symbols) {
            if (KindMatches(symbol->GetKind(), kind))
                out.push_back(symbol);
        }
        return out;
    }

    // Members are in the list too, so a method save of class User is found both as "User::save"
    // and as plain "save".
    bool HasSymbol(const std::wstring &name, ISynRegion *kind) override
    {
        for (const GRSymbolPtr &symbol : m_index.View().symbols) {
            if (KindMatches(symbol->GetKind(), kind)
                && NameMatches(symbol->GetName(), name, !IsConstant(symbol->GetKind())))
                return true;
        }
        return false;
    }

    // Constants and enum cases are the kinds whose names HasSymbol compares with case.
    static bool IsConstant(ISynRegion *kind)
    {
        return kind == CStatesRegistry::Get().GetPhpKind(Registry::ConstantName)
               || kind == CStatesRegistry::Get().GetPhpKind(Registry::EnumCaseName);
    }

private:
    CSymbolIndex &m_index;
};

CSymbolIndex::CSymbolIndex()
    : m_pStore(std::make_unique<CStore>(*this))
    , m_pJsScopes(std::make_unique<CScopeTable>(L"JS"))
    , m_pPythonScopes(std::make_unique<CScopeTable>(L"Python"))
{}

CSymbolIndex::~CSymbolIndex() = default;

// Replaces whatever was indexed under the path. Variables go to a list of their own, which the
// view and most queries pass over; only FindSymbols reads it.
void CSymbolIndex::SetFile(const std::wstring &path, std::vector<SPhpDecl> decls)
{
    if (!m_pTexts)
        m_pTexts = boost::make_shared<CDeclTexts>();
    auto file = boost::make_shared<SFile>();
    file->path = path;
    file->texts = m_pTexts;
    // Held as long as the file is indexed: each list as long as it is.
    const size_t variables
        = size_t(std::count_if(decls.begin(), decls.end(), [](const SPhpDecl &decl) {
              return decl.kind == SPhpDecl::Variable;
          }));
    file->decls.reserve(decls.size() - variables);
    file->variables.reserve(variables);
    for (const SPhpDecl &decl : decls) {
        if (decl.kind == SPhpDecl::Variable)
            file->variables.emplace_back(decl, *m_pTexts);
        else
            file->decls.emplace_back(decl, *m_pTexts);
    }
    m_files[path] = file;
    // The view refers to the old file and may lack the new names, so it has to go before the next
    // question.
    m_pView.reset();
    DropUnusedTexts();
}

void CSymbolIndex::DropUnusedTexts()
{
    // Made afresh once the pool has grown by more than it held then: each text is moved a
    // bounded number of times on average.
    constexpr size_t kSlack = 4096;
    // m_nPoolUsed is the pool's size right after its last rebuild. From 0 the first rebuild comes
    // above 4096; after one that left 10000, the next comes above 24096.
    if (!m_pTexts || m_pTexts->Size() <= 2 * m_nPoolUsed + kSlack)
        return;
    auto texts = boost::make_shared<CDeclTexts>();
    for (auto &entry : m_files) {
        const SFile &old = *entry.second;
        // Files are built anew, not edited, because symbols and entries already handed out still
        // point into the old records. Only texts of indexed files reach the new pool, so those of
        // replaced files are left behind.
        auto file = boost::make_shared<SFile>();
        file->path = old.path;
        file->texts = texts;
        file->decls.reserve(old.decls.size());
        file->variables.reserve(old.variables.size());
        for (const SIndexedDecl &decl : old.decls)
            file->decls.emplace_back(decl, *texts);
        for (const SIndexedDecl &decl : old.variables)
            file->variables.emplace_back(decl, *texts);
        // Has to come last: old refers to the object this assignment may free.
        entry.second = file;
    }
    m_pTexts = texts;
    m_nPoolUsed = texts->Size();
    m_pView.reset();
}

void CSymbolIndex::RemoveFile(const std::wstring &path)
{
    // An unknown path erases nothing, and the view stays valid.
    if (m_files.erase(path)) {
        m_pView.reset();
        DropUnusedTexts();
    }
}

bool CSymbolIndex::HasFile(const std::wstring &path) const
{
    return m_files.count(path) > 0;
}

void CSymbolIndex::Clear()
{
    m_files.clear();
    // Symbols handed out keep the old pool through their files.
    m_pTexts.reset();
    // The next SetFile starts a new pool, so its growth is measured from nothing again.
    m_nPoolUsed = 0;
    m_pView.reset();
}

// The index itself is table 0 and owns the JS and Python scope tables, so those pointers must not
// be deleted or kept beyond its life. Numbers without a table give null.
ISymbolTable *CSymbolIndex::GetTable(int number)
{
    switch (number) {
    case 0:
        return this;
    case 1:
        return m_pJsScopes.get();
    case 5:
        return m_pSelectors;
    case 8:
        return m_pPythonScopes.get();
    default:
        return nullptr;
    }
}

IGRSymbolStore *CSymbolIndex::GetStore()
{
    return m_pStore.get();
}

// A null kind accepts everything. Asking for classes also accepts interfaces, traits and enums,
// but not the other way round: asking for interfaces leaves classes out.
bool CSymbolIndex::KindMatches(ISynRegion *symbolKind, ISynRegion *asked)
{
    if (!asked || symbolKind == asked)
        return true;
    CStatesRegistry &registry = CStatesRegistry::Get();
    if (asked == registry.GetPhpKind(Registry::ClassName))
        return symbolKind == registry.GetPhpKind(Registry::InterfaceName)
               || symbolKind == registry.GetPhpKind(Registry::TraitName)
               || symbolKind == registry.GetPhpKind(Registry::EnumName);
    return false;
}

// Accepts the full name, with or without a leading backslash, or just its last part. For
// "App\Models\User", both "\App\Models\User" and "User" match, but "Models\User" doesn't.
bool CSymbolIndex::NameMatches(const std::wstring &qualified,
                               const std::wstring &asked,
                               bool ignoreCase)
{
    // An empty name matches nothing here; FindSymbols gives it the meaning of "everything" before
    // calling.
    if (asked.empty())
        return false;
    std::wstring name = asked;
    if (name[0] == L'\\')
        name.erase(0, 1);
    if (EqualText(qualified.data(), qualified.size(), name, ignoreCase))
        return true;
    // A name with a separator had to match in full above; only a bare name may go on to the last
    // part.
    if (name.find(L'\\') != std::wstring::npos || name.find(L"::") != std::wstring::npos)
        return false;
    // The last part: after "::" for members, after the last "\" for the others.
    size_t cut = qualified.rfind(L"::");
    // Leaves cut on the last separator character, so the name starts at cut + 1 in both cases. In
    // "App\User::save" the "::" is at 8, cut becomes 9, and the 14 - 9 - 1 = 4 characters from 10
    // are "save".
    cut = cut == std::wstring::npos ? qualified.rfind(L'\\') : cut + 1;
    if (cut == std::wstring::npos)
        return false;
    return EqualText(qualified.data() + cut + 1, qualified.size() - cut - 1, name, ignoreCase);
}

// Built on demand and kept until a change of files or a pool rebuild resets it. The reference is
// valid only until then, so callers copy what they return.
const CSymbolIndex::SView &CSymbolIndex::View()
{
    if (m_pView)
        return *m_pView;
    auto view = std::make_unique<SView>();
    // Top-level symbols by category and name; a name declared in two files is one
    // symbol with two places. Members are gathered under their class the same way.
    std::map<std::pair<int, std::wstring>, boost::shared_ptr<CIndexSymbol>> top;
    std::map<std::pair<std::wstring, std::pair<int, std::wstring>>, boost::shared_ptr<CIndexSymbol>>
        members;
    std::vector<std::pair<std::wstring, boost::shared_ptr<CIndexSymbol>>> pendingMembers;
    for (const auto &file : m_files) {
        for (const SIndexedDecl &decl : file.second->decls) {
            const SDeclRef ref{file.second, &decl};
            const int category = Category(decl.kind);
            boost::shared_ptr<CIndexSymbol> &slot
                = decl.IsMember() ? members[{decl.owner, {category, decl.name}}]
                                  : top[{category, decl.name}];
            // A new key gives an empty slot, which the first declaration fills; later ones with
            // the same key only add a place. A member is queued only on creation, so it appears
            // once under its class.
            if (!slot) {
                slot = boost::make_shared<CIndexSymbol>(PhpDeclKind(decl.kind), ref);
                if (decl.IsMember())
                    pendingMembers.emplace_back(decl.owner, slot);
            } else {
                slot->m_places.push_back(ref);
            }
        }
    }
    // Needs a pass of its own, since a class may be met after its members. Members whose owner
    // isn't indexed get no parent but are still listed in symbols.
    for (const auto &member : pendingMembers) {
        auto owner = top.find({0, member.first});
        if (owner != top.end())
            owner->second->m_children.push_back(member.second);
    }
    for (const auto &symbol : top) {
        view->top.push_back(symbol.second);
        view->symbols.push_back(symbol.second);
    }
    // The map yields category before name; this reorders by name alone. Being stable, it keeps a
    // class before a function of the same name.
    std::stable_sort(
        view->top.begin(), view->top.end(), [](const GRSymbolPtr &a, const GRSymbolPtr &b) {
            return *static_cast<const CIndexSymbol &>(*a).m_pName
                   < *static_cast<const CIndexSymbol &>(*b).m_pName;
        });
    for (const auto &member : pendingMembers) {
        // The store lists members by their qualified name.
        auto copy = boost::make_shared<CIndexSymbol>(*member.second);
        // Points into the first place's declaration, which the copy's own m_places keeps alive.
        // Working on a copy leaves the child in the tree with its bare name.
        copy->m_pOwner = &member.second->m_places.front().decl->owner;
        copy->m_children.clear();
        view->symbols.push_back(copy);
    }
    m_pView = std::move(view);
    return *m_pView;
}

std::vector<GRSymbolPtr> CSymbolIndex::GetTopSymbols()
{
    return View().top;
}

// The cast fails for a null symbol or one made elsewhere, and both give an empty list.
std::vector<GRSymbolPtr> CSymbolIndex::GetChildren(const GRSymbolPtr &symbol)
{
    if (auto *own = dynamic_cast<CIndexSymbol *>(symbol.get()))
        return own->m_children;
    return {};
}

// Reads the files directly, so each matching declaration is an entry of its own. Classes and
// functions are compared without case, constants and properties with it.
std::vector<SymbolEntryPtr> CSymbolIndex::Find(const std::wstring &name)
{
    std::vector<SymbolEntryPtr> out;
    for (const auto &file : m_files) {
        for (const SIndexedDecl &decl : file.second->decls) {
            if (NameMatches(decl.QualifiedName(), name, Category(decl.kind) <= 1))
                out.push_back(boost::make_shared<CIndexEntry>(SDeclRef{file.second, &decl}));
        }
    }
    return out;
}

std::vector<SymbolEntryPtr> CSymbolIndex::GetSymbolsOfKind(ISynRegion *kind)
{
    std::vector<SymbolEntryPtr> out;
    for (const auto &file : m_files) {
        for (const SIndexedDecl &decl : file.second->decls) {
            if (KindMatches(PhpDeclKind(decl.kind), kind))
                out.push_back(boost::make_shared<CIndexEntry>(SDeclRef{file.second, &decl}));
        }
    }
    return out;
}

// An empty language key counts as PHP; another language gives a null entry, as does an unknown
// name. The first matching declaration in the files' order is the answer.
SymbolEntryPtr CSymbolIndex::GetClass(const std::wstring &name, const std::wstring &languageKey)
{
    if (!languageKey.empty() && languageKey != L"PHP")
        return SymbolEntryPtr();
    ISynRegion *classKind = CStatesRegistry::Get().GetPhpKind(Registry::ClassName);
    for (const auto &file : m_files) {
        for (const SIndexedDecl &decl : file.second->decls) {
            if (KindMatches(PhpDeclKind(decl.kind), classKind)
                && NameMatches(decl.name, name, true))
                return boost::make_shared<CIndexEntry>(SDeclRef{file.second, &decl});
        }
    }
    return SymbolEntryPtr();
}

// Appends to found and leaves what it already holds.
void CSymbolIndex::FindDeclarations(const std::wstring &name, std::vector<SSymbolData> &found)
{
    for (const SymbolEntryPtr &entry : Find(name)) {
        SSymbolData data;
        data.name = entry->GetName();
        data.kind = entry->GetKind();
        data.place = entry->GetPlace();
        // The downcast holds because Find creates only CIndexEntry objects.
        data.info = InfoOf(*static_cast<const CIndexEntry &>(*entry).m_ref.decl);
        found.push_back(std::move(data));
    }
}

std::vector<SymbolEntryPtr> CSymbolIndex::GetFunctions()
{
    std::vector<SymbolEntryPtr> out;
    for (const auto &file : m_files) {
        for (const SIndexedDecl &decl : file.second->decls) {
            // Methods are a separate kind and are left out.
            if (decl.kind == SPhpDecl::Function)
                out.push_back(boost::make_shared<CIndexEntry>(SDeclRef{file.second, &decl}));
        }
    }
    return out;
}

// The empty name and null kind together switch off both filters, so variables are included.
std::vector<SymbolEntryPtr> CSymbolIndex::GetSymbols()
{
    return FindSymbols(std::wstring(), nullptr);
}

// Resolves the class first, so className may be short or differ in case; members are then compared
// with the exact declared name. A class declared in several files gives the members from all of
// them.
std::vector<SymbolEntryPtr> CSymbolIndex::GetClassMembers(const std::wstring &className)
{
    const SymbolEntryPtr owner = GetClass(className, std::wstring());
    std::vector<SymbolEntryPtr> out;
    if (!owner)
        return out;
    // A reference into the declaration; owner keeps its file alive through the loop.
    const std::wstring &qualified = static_cast<const CIndexEntry &>(*owner).m_ref.decl->name;
    for (const auto &file : m_files) {
        for (const SIndexedDecl &decl : file.second->decls) {
            if (decl.IsMember() && decl.owner == qualified)
                out.push_back(boost::make_shared<CIndexEntry>(SDeclRef{file.second, &decl}));
        }
    }
    return out;
}

// Within each file the ordinary declarations come before the variables. A null kind takes all
// kinds, as in KindMatches.
std::vector<SymbolEntryPtr> CSymbolIndex::FindSymbols(const std::wstring &name, ISynRegion *kind)
{
    // An empty name takes every entry.
    auto take = [&](const SIndexedDecl &decl) {
        return KindMatches(PhpDeclKind(decl.kind), kind)
               && (name.empty()
                   || NameMatches(decl.QualifiedName(), name, Category(decl.kind) <= 1));
    };
    std::vector<SymbolEntryPtr> out;
    for (const auto &file : m_files) {
        for (const std::vector<SIndexedDecl> *list :
             {&file.second->decls, &file.second->variables}) {
            for (const SIndexedDecl &decl : *list) {
                if (take(decl))
                    out.push_back(boost::make_shared<CIndexEntry>(SDeclRef{file.second, &decl}));
            }
        }
    }
    return out;
}

} // namespace SyntaxParser
} // namespace TE
