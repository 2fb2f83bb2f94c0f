/*
 * Runs a token through a state's rules in list order until one returns a state, which is then
 * activated, told where it was entered from, and returned for the next token. The order of the
 * rules is therefore their priority. Rules may call Process of other states from within Apply, so
 * calls nest, and a rule replaced meanwhile is kept until its state's own Process has ended. Enter
 * comparers and listeners serve CanEnter alone and play no part in choosing a rule.
 */
#include "Lib/GRBase/State.h"

#include "Lib/GRBase/IdentToken.h"
#include "Lib/GRBase/ITokenSource.h"
#include "Lib/GRBase/StateRuleBase.h"
#include "Lib/GRBase/StatesSystemBase.h"
#include "Lib/GRBase/TokenComparer.h"

#include <algorithm>

namespace TE {
namespace SyntaxParser {

namespace {

constexpr char kPositionAssert[] = "0 <= nPos && nPos < int(m_aRules.size())";
constexpr int kAddRuleLine = 52;
constexpr int kSetRuleLine = 59;
constexpr int kStatesErrorCode = 106;

// Keeps IsProcessing true for the whole of Process, also when it throws, and drops
// the rules retired meanwhile once the outermost Process of the state returns.
template<typename Retired>
class CProcessingScope
{
public:
    CProcessingScope(int &depth, Retired &retired)
        : m_nDepth(depth)
        , m_retired(retired)
    {
        ++m_nDepth;
    }
    ~CProcessingScope()
    {
        if (--m_nDepth == 0)
            m_retired.clear();
    }
    // A copy would lower the depth a second time and clear the retired rules too early.
    CProcessingScope(const CProcessingScope &) = delete;
    CProcessingScope &operator=(const CProcessingScope &) = delete;

private:
    int &m_nDepth;
    Retired &m_retired;
};

} // namespace

CState::CState(CStatesSystemBase *statesSystem)
    : m_pStatesSystem(statesSystem)
{}

CState::~CState()
{
    m_aRetired.clear();
    m_aRules.clear();
    m_aEnterComparers.clear();
    m_pReturnState = nullptr;
}

void CState::AddRule(CStateRuleBase *rule, int nPos)
{
    // Owned from the first line, so the rule is released when a bad position throws.
    GuardedPtr<CStateRuleBase> owned(rule);
    if (nPos == -1) {
        if (owned)
            m_aRules.push_back(std::move(owned));
        return;
    }
    // With three rules, positions 0 to 2 are valid; 3 throws, and -1 is the way to append. A null
    // rule adds nothing, but its position is still checked.
    if (nPos < 0 || nPos >= GetRulesCount())
        throw Base::CCriticalError(kPositionAssert, kAddRuleLine, kStatesSource);
    if (owned)
        m_aRules.insert(m_aRules.begin() + nPos, std::move(owned));
}

void CState::SetRule(CStateRuleBase *rule, int nPos)
{
    GuardedPtr<CStateRuleBase> owned(rule);
    if (nPos < 0 || nPos >= GetRulesCount())
        throw Base::CCriticalError(kPositionAssert, kSetRuleLine, kStatesSource);
    auto &slot = m_aRules[size_t(nPos)];
    // The rule being replaced may be the one whose Apply is running, so it must outlive this call.
    if (IsProcessing())
        m_aRetired.push_back(std::move(slot));
    // A null rule removes the position, and the rules after it move down by one.
    if (owned)
        slot = std::move(owned);
    else
        m_aRules.erase(m_aRules.begin() + nPos);
}

void CState::Init()
{
    m_bUninitialised = false;
}

CState *CState::GetParent()
{
    return m_pParent;
}

bool CState::CanEnter(const CToken &token)
{
    // The first match decides, and each listener entry is told once even if further comparers
    // would match. Without enter comparers the answer is false.
    for (const auto &comparer : m_aEnterComparers) {
        if (comparer->Compare(token)) {
            // A listener may remove itself while being told.
            const std::vector<IStateListener *> listeners = m_aListeners;
            for (IStateListener *listener : listeners)
                listener->OnEnterToken(token);
            return true;
        }
    }
    return false;
}

void CState::OnActivate()
{}

void CState::OnEnter(CState *)
{}

CState *CState::Process(const CToken &token)
{
    CProcessingScope<decltype(m_aRetired)> scope(m_nProcessing, m_aRetired);
    // Index-based: a rule may replace rules of this state (SetRule) while applying.
    for (size_t i = 0; i < m_aRules.size(); ++i) {
        // Null means that the rule does not take the token. If the rule handed the token on, next
        // comes from the inner Process, which has already called OnActivate and OnEnter on it;
        // both run again here, this time with the outer state as the previous one.
        if (CState *next = m_aRules[i]->Apply(token)) {
            next->OnActivate();
            next->OnEnter(this);
            return next;
        }
    }
    throw Base::CWorkError("Parser States Error!!!", kStatesErrorCode, kStatesSource);
}

void CState::Finish()
{
    // Only the first rule finishes, so its kinds decide how text pending at the end is closed.
    // Without rules nothing is closed.
    if (!m_aRules.empty())
        m_aRules.front()->Finish();
}

void CState::DeleteComparer(CTokenComparer *comparer)
{
    SGuardedDelete()(comparer);
}

void CState::ResetRules()
{
    for (const auto &rule : m_aRules)
        rule->Reset();
}

void CState::AddEnterComparer(CTokenComparer *comparer)
{
    GuardedPtr<CTokenComparer> owned(comparer);
    if (owned)
        m_aEnterComparers.push_back(std::move(owned));
}

void CState::AddListener(IStateListener *listener)
{
    // Adding a listener twice makes it hear each entering token twice; RemoveListener drops all
    // its entries at once.
    if (listener)
        m_aListeners.push_back(listener);
}

void CState::RemoveListener(IStateListener *listener)
{
    m_aListeners.erase(std::remove(m_aListeners.begin(), m_aListeners.end(), listener),
                       m_aListeners.end());
}

CStateRuleBase *CState::GetRule(int nPos) const
{
    if (nPos < 0 || nPos >= GetRulesCount())
        return nullptr;
    return m_aRules[size_t(nPos)].get();
}

void CState::SetRegionMaker(CRegionMaker *maker)
{
    for (const auto &rule : m_aRules)
        rule->m_pRegionMaker = maker;
}

CRegionMaker *CState::GetRegionMaker() const
{
    return m_pStatesSystem ? m_pStatesSystem->GetRegionMaker() : nullptr;
}

void CState::HandIdentToken()
{
    ITokenSource *source = m_pStatesSystem ? m_pStatesSystem->GetTokenSource() : nullptr;
    // A new recognizer is needed each time because CIdentToken::Accept depends on the text
    // gathered so far: a digit counts only after a first character.
    if (ITokenizer *tokenizer = source ? source->GetTokenizer() : nullptr)
        tokenizer->AddRecognizer(new CIdentToken);
}

} // namespace SyntaxParser
} // namespace TE
