/*
 * Recognises array declarations with a small state machine that is fed one parser region at a
 * time. State 0 waits for a list's variable name, 1 to 3 expect the assignment, the word "array"
 * and "(", 4 stands where an element may begin, and 5 skips the rest of an element. Names are
 * stored under the last class name seen, in one map per kind. BeginPass empties the maps, and End
 * passes the behaviour and helper maps on to the shared lists.
 */
#include "CakeComponentsGR.h"

#include "Interface/IStatesRegistry.h"

#include <QString>

namespace TE {
namespace Tortel {

using SyntaxParser::IRegionKinds;

CCakeComponentsGR::CCakeComponentsGR(SyntaxParser::IRegionKinds *kinds,
                                     CCakeClassLists *behaviors,
                                     CCakeHelperLists *helpers)
    : CStateRegionHandlerBase(L"CCakeComponentsGR")
    , m_pKinds(kinds)
    , m_pBehaviors(behaviors)
    , m_pHelpers(helpers)
{}

// The list kind needs no reset, because it is set each time state 0 is left.
void CCakeComponentsGR::BeginPass()
{
    m_nState = 0;
    m_nDepth = 0;
    m_sClass.clear();
    for (CakeClassMap &map : m_maps)
        map.clear();
}

void CCakeComponentsGR::End()
{
    // Maps are indexed by kind minus CakeUses, so CakeActsAs (9) is at 3 and CakeHelpers (8) at 2.
    // Models and components stay in this object, where GetClassNames reads them.
    if (m_pBehaviors)
        m_pBehaviors->Merge(m_maps[CakeActsAs - CakeUses]);
    if (m_pHelpers)
        m_pHelpers->Merge(m_maps[CakeHelpers - CakeUses]);
}

const CakeClassMap &CCakeComponentsGR::GetMap(int kind) const
{
    // Static, so the reference returned for a kind outside the range stays valid.
    static const CakeClassMap none;
    return kind >= CakeUses && kind <= CakeActsAs ? m_maps[kind - CakeUses] : none;
}

bool CCakeComponentsGR::Is(const SyntaxParser::SRegion &region, int role) const
{
    return m_pKinds && region.m_pKind && m_pKinds->IsRole(region.m_pKind, static_cast<IRegionKinds::EPhpRole>(role));
}

void CCakeComponentsGR::Add(const std::wstring &name)
{
    // A list met before any class name has no owner, and its names are dropped.
    if (m_sClass.empty())
        return;
    m_maps[m_nListKind - CakeUses][m_sClass].push_back(name);
}

int CCakeComponentsGR::OnRegion(const SyntaxParser::SRegion &region)
{
    if (!region.m_pKind)
        return 0;
    const std::wstring text = QString::fromStdWString(TextOf(region)).trimmed().toStdWString();
    switch (m_nState) {
    case 0:
        if (Is(region, IRegionKinds::PhpVariableName)) {
            static const wchar_t *const kLists[] = {L"uses", L"components", L"helpers", L"actsAs"};
            for (int i = 0; i < 4; ++i) {
                if (text == kLists[i]) {
                    // Works only while kLists has the order of ECakeNameKind: "helpers" is at 2
                    // and gives 6 + 2 = 8, CakeHelpers.
                    m_nListKind = CakeUses + i;
                    m_nState = 1;
                }
            }
        } else if (Is(region, IRegionKinds::PhpClassName)) {
            m_sClass = text;
        }
        break;
    case 1:
        m_nState = Is(region, IRegionKinds::PhpAssignment) ? 2 : 0;
        break;
    case 2:
        m_nState = Is(region, IRegionKinds::PhpKeyword) && text == L"array" ? 3 : 0;
        break;
    case 3:
        if (Is(region, IRegionKinds::PhpOpenBracket) && text == L"(") {
            // The previous list ended with the depth at -1, so it must be set back here.
            m_nDepth = 0;
            m_nState = 4;
        } else {
            m_nState = 0;
        }
        break;
    case 4:
        if (Is(region, IRegionKinds::PhpString)) {
            // The state stays 4. For array('Html', 'Form' => array('x')) this adds "Html" and
            // "Form"; the "=>" then leads to state 5, where 'x' is passed over.
            Add(text);
            break;
        }
        // The parser delivers a string's quotes as regions of their own around its text.
        if (Is(region, IRegionKinds::PhpComma) || Is(region, IRegionKinds::PhpComment)
            || Is(region, IRegionKinds::PhpWhiteSpace) || Is(region, IRegionKinds::PhpOpenQuote)
            || Is(region, IRegionKinds::PhpCloseQuote))
            break;
        // The same region opens the part that is skipped.
        m_nState = 5;
        [[fallthrough]];
    case 5:
        if (Is(region, IRegionKinds::PhpComma) && m_nDepth == 0) {
            m_nState = 4;
        } else if (Is(region, IRegionKinds::PhpOpenBracket) && text == L"(") {
            ++m_nDepth;
        } else if (Is(region, IRegionKinds::PhpCloseBracket) && text == L")") {
            // An inner ")" brings the depth back to 0 and skipping goes on to the next comma; the
            // array's own ")" makes it -1 and ends the list.
            if (--m_nDepth < 0)
                m_nState = 0;
        }
        break;
    default:
        m_nState = 0;
        break;
    }
    return 0;
}

CakeNameKinds CCakeComponentsGR::GetClassNames(const std::wstring &className) const
{
    CakeNameKinds names;
    for (int kind : {CakeUses, CakeComponents, CakeHelpers}) {
        const CakeClassMap &map = m_maps[kind - CakeUses];
        const auto found = map.find(className);
        if (found == map.end())
            continue;
        for (const std::wstring &name : found->second)
            names.emplace(name, kind);
    }
    return names;
}

} // namespace Tortel
} // namespace TE
