/*
 * Keeps one shared instance of each region kind the built-in languages use, so that other code can
 * recognise a kind by comparing pointers. The constructor fills the PHP, ignorable and style-sheet
 * tables from the static name lists and then resolves the role tables, which point into those
 * kinds or into the HTML states' kinds. After that the methods only read: they index a table by
 * enum, search it by full name, or gather lists for a language or a group of names.
 */
#include "Outside/Parser/StatesRegistry.h"

#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/WebLanguages.h"

#include <algorithm>
#include <iterator>

namespace TE {
namespace SyntaxParser {

namespace {

// Both texts lack the group; Make puts it in front, so one row can serve any group it is made for.
struct SNamed
{
    const wchar_t *name;
    // The colour category it paints with, after "PHP:".
    const wchar_t *colour;
};

// In the order of EPhpKind.
const SNamed kPhp[] = {
    {L"PhpOpenTag", L"Block start"},
    {L"PhpCloseTag", L"Block end"},
    {L"Plain", L"Code"},
    {L"Word", L"Code"},
    {L"Name", L"Code"},
    {L"Open", L"Code"},
    {L"Close", L"Code"},
    {L"StringStart", L"String"},
    {L"StringEnd", L"String"},
    {L"Comma", L"Code"},
    {L"ObjectOperator", L"Code"},
    {L"ScopeOperator", L"Code"},
    {L"Semicolon", L"Code"},
    {L"DoubleArrow", L"Code"},
    {L"Assign", L"Code"},
    {L"Number", L"Number"},
    {L"Dot", L"Code"},
    {L"StaticKeyword", L"Keyword"},
    {L"VarKeyword", L"Keyword"},
    {L"VariableSigil", L"Variable sigil"},
    {L"VariableName", L"Variable"},
    {L"FunctionKeyword", L"Keyword"},
    {L"FunctionName", L"Code"},
    {L"CalledFunctionName", L"Code"},
    {L"ReferenceSign", L"Code"},
    {L"ClassKeyword", L"Keyword"},
    {L"ClassName", L"Code"},
    {L"ExtendsKeyword", L"Keyword"},
    {L"InterfaceKeyword", L"Keyword"},
    {L"InterfaceName", L"Code"},
    {L"LanguageConstructKeyword", L"Keyword"},
    {L"PrefixKeyword", L"Keyword"},
    {L"ClassHeaderKeyword", L"Keyword"},
    {L"Heredoc", L"String"},
    {L"TraitName", L"Code"},
    {L"EnumName", L"Code"},
    {L"ConstantName", L"Code"},
    {L"NamespaceName", L"Code"},
    {L"AliasName", L"Code"},
    {L"EnumCaseName", L"Code"},
    {L"String", L"String"},
};
// Only the number of rows is checked here. Two rows swapped would still compile and give both
// kinds the other's name and colour, so a new enum value needs its row at the same position.
static_assert(std::size(kPhp) == IStatesRegistry::PhpKindCount, "a name for every PHP kind");

// In the order of EIgnorable.
const SNamed kIgnorable[] = {
    {L"Line comment", L"Comment"},
    {L"Hash comment", L"Comment"},
    {L"Block comment", L"Comment"},
    {L"Doc comment", L"Comment"},
    {L"Unclosed comment", L"Comment"},
    {L"Attribute", L"Code"},
    {L"Attribute string", L"String"},
    {L"Attribute comment", L"Comment"},
    {L"Line end", L"Code"},
    {L"Blank", L"Code"},
    {L"Halted data", L"Code"},
    {L"Halt comment", L"Comment"},
    {L"Shebang", L"Comment"},
};
static_assert(std::size(kIgnorable) == IStatesRegistry::IgnorableCount, "a name for every ignorable kind");

// One kind each for CSS, QSS, SCSS and LESS, painted with CSS's colours.
const SNamed kCss[] = {
    {L"Property name", L"Property"},
    {L"Selector tag", L"Tag name"},
    {L"Pseudo state", L"Pseudo-state"},
    {L"Sub control", L"Sub-control"},
};
static_assert(std::size(kCss) == IStatesRegistry::CssKindCount, "a name for every style-sheet kind");

// For the group "PHP" the row StringStart gives the kind "PHP:StringStart" painted as
// "PHP:String"; several kinds can thus share a colour and still be told apart.
ISynRegion *Make(const std::wstring &group, const SNamed &named)
{
    return CLangSystem::SharedKind(group + L":" + named.name, group + L":" + named.colour);
}

// An HTML kind by its full name, as the HTML states make it.
ISynRegion *Html(const wchar_t *fullName)
{
    return CHtmlStatesSystem::SharedKindNamed(fullName);
}

} // namespace

// The language makes the first call build the static exactly once, even when threads race for it.
CStatesRegistry &CStatesRegistry::Get()
{
    // Never freed: regions of documents closed late in the program's exit point here.
    static CStatesRegistry *registry = new CStatesRegistry;
    return *registry;
}

// The three kind tables must be full before the PHP roles are resolved: FindKind walks all of them
// and calls GetFullName on each entry, and the entries start as null.
CStatesRegistry::CStatesRegistry()
{
    for (int k = 0; k < PhpKindCount; ++k)
        m_aPhp[k] = Make(L"PHP", kPhp[k]);
    for (int k = 0; k < IgnorableCount; ++k)
        m_aIgnorable[k] = Make(L"PHP", kIgnorable[k]);
    for (int k = 0; k < CssKindCount; ++k)
        m_aCss[k] = Make(L"CSS", kCss[k]);
    // The roles' kinds, as the tables of the interface name them.
    for (int role = 0; role < PhpRoleCount; ++role)
        m_aPhpRole[role] = FindKind(kPhpRoleKinds[role]);
    // A name FindKind does not know would put a null in the list. It could not match there,
    // because IsRole turns a null kind away first.
    for (const SRoleAlso &also : kPhpRoleAlso)
        m_aPhpAlso[also.role].push_back(FindKind(also.kind));
    for (int role = 0; role < HtmlRoleCount; ++role)
        m_aHtmlRole[role] = Html(kHtmlRoleKinds[role]);
    // HTML kinds are asked of the HTML states, since FindKind searches the PHP, ignorable and
    // style-sheet tables only.
    for (const SRoleAlso &also : kHtmlRoleAlso)
        m_aHtmlAlso[also.role].push_back(Html(also.kind));
}

const wchar_t *CStatesRegistry::PhpName(EPhpKind kind)
{
    // The index is not checked, so the kind must be below PhpKindCount.
    return kPhp[kind].name;
}

const wchar_t *CStatesRegistry::IgnorableName(EIgnorable kind)
{
    return kIgnorable[kind].name;
}

const wchar_t *CStatesRegistry::CssName(ECssKind kind)
{
    return kCss[kind].name;
}

std::vector<ISynRegion *> CStatesRegistry::GetIgnorableKinds()
{
    return std::vector<ISynRegion *>(std::begin(m_aIgnorable), std::end(m_aIgnorable));
}

bool CStatesRegistry::IsIgnorable(const ISynRegion *kind)
{
    // Membership is identity with a shared instance; a different object with the same name would
    // not count.
    return kind && std::find(std::begin(m_aIgnorable), std::end(m_aIgnorable), kind) != std::end(m_aIgnorable);
}

std::vector<ISynRegion *> CStatesRegistry::GetNameKinds(ENameGroup group)
{
    switch (group) {
    case FunctionNames:
        return {m_aPhp[FunctionName]};
    case ClassNames:
        // Traits are listed together with classes, as namespaces are with interfaces below.
        return {m_aPhp[ClassName], m_aPhp[TraitName]};
    case InterfaceNames:
        return {m_aPhp[InterfaceName], m_aPhp[NamespaceName]};
    case SearchedNames:
        return {m_aPhp[EnumName], m_aPhp[ConstantName], m_aPhp[AliasName], m_aPhp[EnumCaseName]};
    default:
        return {};
    }
}

// The whole name with its group must match exactly, as in "PHP:Comma". The style-sheet kinds were
// made under the group "CSS", so asking for one under "SCSS" finds nothing. No match answers null.
ISynRegion *CStatesRegistry::FindKind(const std::wstring &fullName)
{
    for (ISynRegion *kind : m_aPhp) {
        if (kind->GetFullName() == fullName)
            return kind;
    }
    for (ISynRegion *kind : m_aIgnorable) {
        if (kind->GetFullName() == fullName)
            return kind;
    }
    for (ISynRegion *kind : m_aCss) {
        if (kind->GetFullName() == fullName)
            return kind;
    }
    return nullptr;
}

ISynRegion *CStatesRegistry::GetPhpRole(EPhpRole role)
{
    // Out-of-range roles answer null here, unlike the kind getters, which index unchecked. A role
    // in range is null too if its kind's name was not found at construction.
    return role >= 0 && role < PhpRoleCount ? m_aPhpRole[role] : nullptr;
}

ISynRegion *CStatesRegistry::GetHtmlRole(EHtmlRole role)
{
    return role >= 0 && role < HtmlRoleCount ? m_aHtmlRole[role] : nullptr;
}

bool CStatesRegistry::IsRole(const ISynRegion *kind, EPhpRole role)
{
    if (!kind || role < 0 || role >= PhpRoleCount)
        return false;
    return kind == m_aPhpRole[role]
           || std::find(m_aPhpAlso[role].begin(), m_aPhpAlso[role].end(), kind) != m_aPhpAlso[role].end();
}

bool CStatesRegistry::IsRole(const ISynRegion *kind, EHtmlRole role)
{
    if (!kind || role < 0 || role >= HtmlRoleCount)
        return false;
    return kind == m_aHtmlRole[role]
           || std::find(m_aHtmlAlso[role].begin(), m_aHtmlAlso[role].end(), kind) != m_aHtmlAlso[role].end();
}

ISynRegion *CStatesRegistry::GetPhpSymbolKind(EPhpSymbol symbol)
{
    switch (symbol) {
    case SymbolClass:
        return m_aPhp[ClassName];
    case SymbolFunction:
        return m_aPhp[FunctionName];
    case SymbolVariable:
        return m_aPhp[VariableName];
    default:
        return nullptr;
    }
}

std::vector<ISynRegion *> CStatesRegistry::GetLanguageKinds(const std::wstring &language)
{
    std::vector<ISynRegion *> kinds;
    if (language == L"PHP") {
        kinds.assign(std::begin(m_aPhp), std::end(m_aPhp));
        kinds.insert(kinds.end(), std::begin(m_aIgnorable), std::end(m_aIgnorable));
    } else if (language == L"HTML") {
        // HTML has no kind table of its own here, so the list is gathered from the main kind of
        // each role. Roles may share a kind, and each is listed once.
        for (int role = 0; role < HtmlRoleCount; ++role) {
            ISynRegion *kind = GetHtmlRole(EHtmlRole(role));
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                kinds.push_back(kind);
        }
    } else if (language == L"CSS" || language == L"QSS" || language == L"SCSS" || language == L"LESS") {
        // The four style-sheet languages get the same instances, so a kind alone does not tell
        // which of them a region belongs to.
        kinds.assign(std::begin(m_aCss), std::end(m_aCss));
    }
    return kinds;
}

std::vector<ISynRegion *> CStatesRegistry::GetLeafKinds()
{
    return {m_aPhp[VariableName], m_aPhp[ConstantName], m_aPhp[EnumCaseName]};
}

} // namespace SyntaxParser
} // namespace TE
