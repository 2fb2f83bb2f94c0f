/*
 * A state machine over the regions of a PHP document that gathers facades and service bindings.
 * BeginPass resets the state and the maps, OnRegion moves on region by region, and End hands the
 * result to the store. State 0 looks for telling names, 1 waits for a facade's service string, 2
 * and 3 read a bind or singleton call, 4 and 5 the alias table. The maps keep their content after
 * End for the getters, and a second End without a new BeginPass does nothing.
 */
#include "MorwenSemanticParser.h"

#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/SRegion.h"

namespace TE {
namespace Morwen {

using SyntaxParser::IRegionKinds;
using SyntaxParser::SRegion;

// Foo::class gives Foo, while text that is neither quoted nor ends in the suffix, such as $name,
// comes back merely trimmed. A bare "::class" gives an empty text, which OnRegion does not store.
std::wstring BoundClassText(const std::wstring &written)
{
    std::wstring text = PluginLib::TrimBlanks(written);
    const std::wstring suffix = L"::class";
    if (text.size() >= suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text = PluginLib::TrimBlanks(text.substr(0, text.size() - suffix.size()));
    // The length check leaves a lone quote as it is, since that one character is both its front
    // and its back.
    if (text.size() >= 2 && (text.front() == L'\'' || text.front() == L'"')
        && text.back() == text.front()) {
        const std::wstring inner = text.substr(1, text.size() - 2);
        text.clear();
        for (size_t i = 0; i < inner.size(); ++i) {
            // Steps over the first of two backslashes and appends the second; a single backslash
            // before another character is kept.
            if (inner[i] == L'\\' && i + 1 < inner.size() && inner[i + 1] == L'\\')
                ++i;
            text += inner[i];
        }
    }
    return text;
}

CMorwenSemanticParser::CMorwenSemanticParser(IRegionKinds *kinds, SMorwenFacadeStore *store)
    : CStateRegionHandlerBase(Name())
    , m_pKinds(kinds)
    , m_pStore(store)
{}

CMorwenSemanticParser::~CMorwenSemanticParser()
{
    m_nAlive = 100;
}

bool CMorwenSemanticParser::Is(const SRegion &region, EKind kind) const
{
    // A region without a kind must match nothing, or it would equal a role that came back null.
    if (!m_pKinds || !region.m_pKind)
        return false;
    // The kinds are asked at every comparison: the parser's table is the one truth.
    switch (kind) {
    case ClassName:
        return region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpClassName);
    case FunctionName:
        return region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpFunctionDeclarationName);
    case CallName:
        return region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpCalledFunctionName);
    case String:
        return region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpString);
    case End_:
        return region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpStatementEnd);
    case Comma:
        return region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpComma)
               || region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpArgumentSeparator);
    case Open:
        return region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpOpenBracket);
    case Close:
        return region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpCloseBracket);
    case Arrow:
        return region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpDoubleArrow);
    case KindCount:
        break;
    }
    return false;
}

std::wstring CMorwenSemanticParser::GetPath() const
{
    return GetDocument() ? GetDocument()->GetPathName() : std::wstring();
}

void CMorwenSemanticParser::BeginPass()
{
    m_facades.clear();
    m_bindings.clear();
    m_sClass.clear();
    m_sService.clear();
    m_sAliasKey.clear();
    m_nState = 0;
    m_bPassed = true;
}

void CMorwenSemanticParser::End()
{
    // Only a whole pass hands anything over; the others leave the store alone.
    if (!m_bPassed || !m_pStore)
        return;
    m_bPassed = false;
    if (!m_facades.empty())
        m_pStore->AddFacades(m_facades);
    // An empty map is handed over too, so bindings deleted from the document also leave the store.
    // Without a path there is no key to keep them under.
    const std::wstring path = GetPath();
    if (!path.empty())
        m_pStore->SetFileBindings(path, m_bindings);
}

int CMorwenSemanticParser::OnRegion(const SRegion &region)
{
    if (!region.m_pKind)
        return 0;
    switch (m_nState) {
    case 0:
        if (Is(region, ClassName)) {
            // The latest class name seen in state 0 is the one a following getFacadeAccessor is
            // credited to.
            m_sClass = TrimmedTextOf(region);
        } else if (Is(region, FunctionName)) {
            const std::wstring name = TrimmedTextOf(region);
            if (name == L"getFacadeAccessor")
                m_nState = 1;
            else if (name == L"registerCoreContainerAliases")
                m_nState = 4;
        } else if (Is(region, CallName)) {
            const std::wstring name = TrimmedTextOf(region);
            if (name == L"bind" || name == L"singleton") {
                m_sService.clear();
                m_nState = 2;
            }
        }
        break;
    case 1:
        // A ";" before any string, as after "return static::$key", gives the facade up.
        if (Is(region, End_)) {
            m_nState = 0;
        } else if (Is(region, String)) {
            // Only the first string after the accessor's name counts. Clearing the class keeps a
            // later accessor from using it again before another class name is seen.
            if (!m_sClass.empty()) {
                m_facades[m_sClass] = TrimmedTextOf(region);
                m_sClass.clear();
            }
            m_nState = 0;
        }
        break;
    case 2:
        if (Is(region, String)) {
            m_sService = TrimmedTextOf(region);
        } else if (Is(region, Comma)) {
            // A comma with no string before it, as in bind($name, ...), leaves no service to file
            // the class under, so the call is dropped.
            if (!m_sService.empty()) {
                m_separatorEnd = region.m_ptEnd;
                m_nState = 3;
            } else {
                m_nState = 0;
            }
        } else if (Is(region, End_)) {
            m_nState = 0;
        }
        break;
    case 3:
        // The class ends at the call's closing parenthesis, at the comma before a further
        // argument or, unclosed, at the ";".
        if ((Is(region, Close) && TextOf(region) == L")") || Is(region, Comma)
            || Is(region, End_)) {
            // The class is cut from the document's text between the two separators, not taken from
            // a region. For singleton('cache', Foo::class) the cut is " Foo::class", and cache is
            // bound to Foo.
            const std::wstring written = BoundClassText(Text(m_separatorEnd, region.m_ptStart));
            if (!written.empty())
                m_bindings.emplace(m_sService, written);
            m_sService.clear();
            m_nState = 0;
        } else if (Is(region, Open)) {
            // A closure, a call or a list: no class to name.
            m_sService.clear();
            m_nState = 0;
        }
        break;
    // In 'app' => ['A', 'B'] the string app becomes the key, the arrow leads to state 5, A and B
    // are both offered under app, and "]" comes back here for the next row. The ";" ends the
    // table.
    case 4:
        if (Is(region, Arrow))
            m_nState = 5;
        else if (Is(region, String))
            m_sAliasKey = TextOf(region);
        else if (Is(region, End_))
            m_nState = 0;
        break;
    case 5:
        if (Is(region, String)) {
            if (!m_sAliasKey.empty())
                m_bindings.emplace(m_sAliasKey, TextOf(region));
        } else if (Is(region, Close) && TextOf(region) == L"]") {
            m_nState = 4;
        } else if (Is(region, End_)) {
            m_nState = 0;
        }
        break;
    default:
        m_nState = 0;
        break;
    }
    return 0;
}

} // namespace Morwen
} // namespace TE
