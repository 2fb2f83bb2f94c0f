#pragma once
// A lexer state: an ordered list of rules that decide, token by token, which region
// the token belongs to and which state handles the next token.

#include "Lib/GRBase/GRBaseTypes.h"

#include <vector>

namespace TE {
namespace SyntaxParser {

class CToken;
class CTokenComparer;
class CStateRuleBase;
class CStatesSystemBase;
class CRegionMaker;

// Told about every token with which a state can be entered.
class IStateListener
{
public:
    virtual void OnEnterToken(const CToken &token) = 0;

protected:
    virtual ~IStateListener() = default;
};

class CState : public Base::IBase
{
public:
    explicit CState(CStatesSystemBase *statesSystem);
    CState(const CState &) = delete;
    CState &operator=(const CState &) = delete;

    ~CState() override;
    // Takes the rule over. nPos -1 appends, otherwise the rule goes before position nPos.
    virtual void AddRule(CStateRuleBase *rule, int nPos);
    // Takes the rule over and puts it in place of the rule at nPos, which is deleted.
    virtual void SetRule(CStateRuleBase *rule, int nPos);
    // Builds the rules and enter comparers; called once the states system has a region
    // maker.
    virtual void Init();
    virtual CState *GetParent();
    virtual bool CanEnter(const CToken &token);
    // Called on every state that Process returns. Language states hand the tokenizer a
    // new identifier recognizer here (HandIdentToken).
    virtual void OnActivate();
    virtual void OnEnter(CState *previous);
    // The state for the next token. Throws CWorkError "Parser States Error!!!" (106)
    // when no rule takes the token.
    virtual CState *Process(const CToken &token);
    // Closes the regions still pending at the end of the text.
    virtual void Finish();
    virtual void DeleteComparer(CTokenComparer *comparer);
    virtual void ResetRules();

    // Not part of the virtual table of the system's states.
    void AddEnterComparer(CTokenComparer *comparer);
    void AddListener(IStateListener *listener);
    void RemoveListener(IStateListener *listener);
    int GetRulesCount() const { return static_cast<int>(m_aRules.size()); }
    CStateRuleBase *GetRule(int nPos) const;
    CStatesSystemBase *GetStatesSystem() const { return m_pStatesSystem; }
    // Points every rule at a new region maker.
    void SetRegionMaker(CRegionMaker *maker);
    // True while this state runs Process, also further up the stack: rules that hand a
    // token on refuse to hand it to such a state, which ends the recursion.
    bool IsProcessing() const { return m_nProcessing > 0; }

    bool m_bUninitialised = true;
    // Where out-rules leave to; null for a base state.
    CState *m_pParent = nullptr;
    // The state that entered this one through a CEnterRule.
    CState *m_pReturnState = nullptr;
    // Handed along by transitions and stamped into the regions this state's rules close.
    int m_nContext = 0;

protected:
    CRegionMaker *GetRegionMaker() const;
    // Hands the tokenizer a fresh CIdentToken to cut the next token with.
    void HandIdentToken();

    // The owned lists take what `new` gives (see GuardedPtr): an Init may write
    // `m_aRules.push_back(new CSimpleRule(...))` as well as AddRule(rule, -1), and
    // `m_aEnterComparers.push_back(new CTokenComparer(...))`.
    std::vector<GuardedPtr<CStateRuleBase>> m_aRules;
    std::vector<IStateListener *> m_aListeners;
    std::vector<GuardedPtr<CTokenComparer>> m_aEnterComparers;
    CStatesSystemBase *m_pStatesSystem;

private:
    // Rules replaced or removed while this state runs Process: one of them may be the
    // rule that is applying, so they are deleted once Process has returned.
    std::vector<GuardedPtr<CStateRuleBase>> m_aRetired;
    int m_nProcessing = 0;
};

} // namespace SyntaxParser
} // namespace TE
