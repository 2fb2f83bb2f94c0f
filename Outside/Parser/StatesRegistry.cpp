#include "Outside/Parser/StatesRegistry.h"

#include "Outside/Parser/LangBase.h"

#include <algorithm>
#include <iterator>

namespace TE {
namespace SyntaxParser {

namespace {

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

ISynRegion *Make(const std::wstring &group, const SNamed &named)
{
    return CLangSystem::SharedKind(group + L":" + named.name, group + L":" + named.colour);
}

ISynRegion *Html(const wchar_t *name)
{
    return CLangSystem::SharedKind(std::wstring(L"HTML:") + name);
}

} // namespace

CStatesRegistry &CStatesRegistry::Get()
{
    // Never freed: regions of documents closed late in the program's exit point here.
    static CStatesRegistry *registry = new CStatesRegistry;
    return *registry;
}

CStatesRegistry::CStatesRegistry()
{
    for (int k = 0; k < PhpKindCount; ++k)
        m_aPhp[k] = Make(L"PHP", kPhp[k]);
    for (int k = 0; k < IgnorableCount; ++k)
        m_aIgnorable[k] = Make(L"PHP", kIgnorable[k]);
    for (int k = 0; k < CssKindCount; ++k)
        m_aCss[k] = Make(L"CSS", kCss[k]);
}

const wchar_t *CStatesRegistry::PhpName(EPhpKind kind)
{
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
    return kind && std::find(std::begin(m_aIgnorable), std::end(m_aIgnorable), kind) != std::end(m_aIgnorable);
}

std::vector<ISynRegion *> CStatesRegistry::GetNameKinds(ENameGroup group)
{
    switch (group) {
    case FunctionNames:
        return {m_aPhp[FunctionName]};
    case ClassNames:
        return {m_aPhp[ClassName], m_aPhp[TraitName]};
    case InterfaceNames:
        return {m_aPhp[InterfaceName], m_aPhp[NamespaceName]};
    case SearchedNames:
        return {m_aPhp[EnumName], m_aPhp[ConstantName], m_aPhp[AliasName], m_aPhp[EnumCaseName]};
    default:
        return {};
    }
}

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
    switch (role) {
    case PhpFunctionDeclarationName:
        return m_aPhp[FunctionName];
    case PhpVariableName:
        return m_aPhp[VariableName];
    case PhpKeyword:
        return m_aPhp[Word];
    case PhpComment:
        return m_aIgnorable[LineComment];
    case PhpOpenBracket:
        return m_aPhp[Open];
    case PhpCloseBracket:
        return m_aPhp[Close];
    case PhpString:
        return m_aPhp[StringText];
    case PhpOpenQuote:
        return m_aPhp[StringStart];
    case PhpCloseQuote:
        return m_aPhp[StringEnd];
    case PhpComma:
    case PhpArgumentSeparator:
        return m_aPhp[Comma];
    case PhpStatementEnd:
        return m_aPhp[Semicolon];
    case PhpDoubleArrow:
        return m_aPhp[DoubleArrow];
    case PhpAssignment:
        return m_aPhp[Assign];
    case PhpClassName:
        return m_aPhp[ClassName];
    case PhpFunctionKind:
        return m_aPhp[FunctionKeyword];
    case PhpBlockStart:
        return m_aPhp[PhpOpenTag];
    case PhpBlockEnd:
        return m_aPhp[PhpCloseTag];
    case PhpWhiteSpace:
        return m_aIgnorable[Blank];
    default:
        return nullptr;
    }
}

ISynRegion *CStatesRegistry::GetHtmlRole(EHtmlRole role)
{
    switch (role) {
    case HtmlTagOpen:
    case HtmlTagClose:
    case HtmlTagSelfClose:
        return Html(L"Tag bracket");
    case HtmlTagName:
        return Html(L"Tag name");
    case HtmlComment:
    case HtmlDoctype:
    case HtmlProcessing:
        return Html(L"Comment");
    case HtmlAttributeName:
        return Html(L"Attribute name");
    case HtmlNameValueSeparator:
        return Html(L"Attribute separator");
    case HtmlValueOpenQuote:
    case HtmlValueCloseQuote:
    case HtmlValueStart:
    case HtmlValueEnd:
    case HtmlValueReset:
    case HtmlSrcValueEnd:
    case HtmlValueText:
    case HtmlQuotedValueText:
        return Html(L"Attribute value");
    default:
        return nullptr;
    }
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
        for (int role = 0; role < HtmlRoleCount; ++role) {
            ISynRegion *kind = GetHtmlRole(EHtmlRole(role));
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                kinds.push_back(kind);
        }
    } else if (language == L"CSS" || language == L"QSS" || language == L"SCSS" || language == L"LESS") {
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
