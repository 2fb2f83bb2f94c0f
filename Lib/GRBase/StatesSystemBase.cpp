/*
 * Owns the states of a language, ties them to a region maker and fills the keyword tables.
 * SetRegionMaker must come before lexing, since it is what runs each state's Init and so builds
 * the rules. Reset then prepares the existing states for another run without rebuilding them.
 * Keywords go from an XML file through AddKeyword into two maps, one by exact spelling and one by
 * lower case.
 */
#include "Lib/GRBase/StatesSystemBase.h"

#include "Lib/GRBase/RegionMaker.h"
#include "Lib/GRBase/State.h"
#include "Lib/GRBase/StateRuleBase.h"
#include "Lib/GRBase/ISynRegion.h"
#include "Lib/XML/XMLParser.h"

#include <QCoreApplication>
#include <QString>

namespace TE {
namespace SyntaxParser {

CStatesSystemBase::CStatesSystemBase() = default;

CStatesSystemBase::~CStatesSystemBase()
{
    for (auto &state : m_aStates)
        state.reset();
    m_aStates.clear();
    m_mapKeywords.clear();
    m_mapLowerKeywords.clear();
}

CState *CStatesSystemBase::GetStartState()
{
    return m_pStartState;
}

void CStatesSystemBase::SetTokenSource(ITokenSource *source)
{
    m_pTokenSource = source;
}

void CStatesSystemBase::SetRegionMaker(CRegionMaker *maker)
{
    // Stored before the loop because Init reads it back through CState::GetRegionMaker when it
    // creates rules.
    m_pRegionMaker = maker;
    // Index-based: a state's Init may add further states.
    for (size_t i = 0; i < m_aStates.size(); ++i) {
        // A plain pointer to the state, since an Init that adds states may move the vector's slots
        // but not the states themselves.
        CState *state = m_aStates[i].get();
        if (state->m_bUninitialised) {
            state->Init();
            // Set here as well, so an Init override that does not call the base one still runs
            // only once.
            state->m_bUninitialised = false;
        } else {
            // A second Init would add the rules again, so the existing ones are only pointed at
            // the new maker.
            state->SetRegionMaker(maker);
        }
    }
}

void CStatesSystemBase::Reset(CState *, const SRegion *range)
{
    if (m_pRegionMaker)
        m_pRegionMaker->Reset(range);
    for (const auto &state : m_aStates)
        state->ResetRules();
}

void CStatesSystemBase::ReservedSet(int)
{}

int CStatesSystemBase::ReservedQuery()
{
    return 1;
}

CState *CStatesSystemBase::GetEmbeddedState(CState *, int)
{
    return nullptr;
}

CState *CStatesSystemBase::GetContextState(int)
{
    return nullptr;
}

bool CStatesSystemBase::SaveLineState(SLineState &) const
{
    return false;
}

void CStatesSystemBase::RestoreLineState(const SLineState &)
{}

std::wstring CStatesSystemBase::GetLanguageName() const
{
    if (!m_sLanguageName.empty())
        return m_sLanguageName;
    // Takes the group of the first non-null kind, going through the rules in order; a null state
    // or one without kinds gives an empty name.
    auto groupOf = [](const CState *state) -> std::wstring {
        for (int i = 0; state && i < state->GetRulesCount(); ++i) {
            const CStateRuleBase *rule = state->GetRule(i);
            for (ISynRegion *kind : rule ? rule->m_aRegionIds : std::vector<ISynRegion *>()) {
                if (kind)
                    return kind->GetGroup();
            }
        }
        return std::wstring();
    };
    // The start state is asked first, then the others in order until one gives a name that is not
    // empty.
    std::wstring name = groupOf(m_pStartState);
    for (size_t i = 0; name.empty() && i < m_aStates.size(); ++i)
        name = groupOf(m_aStates[i].get());
    return name;
}

void CStatesSystemBase::LoadKeywords(const std::wstring &relativePath, ISynRegion *kind)
{
    std::wstring path = QCoreApplication::applicationDirPath().toStdWString();
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\')
        path += L'/';
    LoadKeywordFile(path + relativePath, kind);
}

void CStatesSystemBase::LoadKeywordFile(const std::wstring &path, ISynRegion *kind)
{
    std::vector<std::wstring> names;
    try {
        XML::CXmlQueryFile file;
        file.Open(path, true);
        file.GetValues(names, L"/root/keyword/@name", true);
    } catch (const XML::CXmlError &) {
        // Without its keyword list the language still works; keyword rules never match.
        return;
    }
    // Reached only after the whole file was read, so a failed read leaves both maps as they were.
    for (const std::wstring &name : names) {
        if (!name.empty())
            AddKeyword(name, kind);
    }
}

void CStatesSystemBase::AddKeyword(const std::wstring &keyword, ISynRegion *kind)
{
    // A keyword listed twice keeps the kind given last.
    m_mapKeywords[keyword] = kind;
    std::wstring lower = keyword;
    for (wchar_t &c : lower) {
        if (c > 0x7F) {
            // Beyond ASCII the case rules of the Unicode tables apply.
            lower = QString::fromStdWString(keyword).toLower().toStdWString();
            // The loop must end here, because the assignment replaced the string it is walking.
            break;
        }
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    }
    // Keywords that differ only in case share this entry: "End" and "END" have two entries in
    // m_mapKeywords but one here, "end", with the later kind.
    m_mapLowerKeywords[lower] = kind;
}

} // namespace SyntaxParser
} // namespace TE
