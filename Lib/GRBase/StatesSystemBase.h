#pragma once
// One language's states for one parsed document: it owns the states and the keyword
// maps, gives the parser the start state, and passes on the region maker and the
// tokenizer hook. Template languages also answer the embedding calls of a host.

#include "Lib/GRBase/GRBaseTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CState;
class CRegionMaker;
class ITokenSource;
struct SRegion;

// What a language carries from one line start to the next besides its current state,
// that state's context and the open regions: values and a text of the language's own
// choosing (see CStatesSystemBase::SaveLineState).
struct SLineState
{
    std::vector<std::intptr_t> values;
    std::wstring text;

    bool operator==(const SLineState &o) const { return values == o.values && text == o.text; }
    bool operator!=(const SLineState &o) const { return !(*this == o); }
};

class CStatesSystemBase : public Base::IBase
{
public:
    CStatesSystemBase();
    CStatesSystemBase(const CStatesSystemBase &) = delete;
    CStatesSystemBase &operator=(const CStatesSystemBase &) = delete;

    // Deletes the states in the order they were added.
    ~CStatesSystemBase() override;
    // The language's base state.
    virtual CState *GetStartState();
    virtual void SetTokenSource(ITokenSource *source);
    // Keeps the maker and builds the rules of every state (Init) against it. States
    // built before point their rules at the new maker instead of being built twice.
    virtual void SetRegionMaker(CRegionMaker *maker);
    // Before a pass from a restart point: drops the open regions (the range is the
    // region that ends just before the restart point, or null) and rewinds every rule.
    // Template languages also use the state the lexing restarts in.
    virtual void Reset(CState *state, const SRegion *range);
    virtual void ReservedSet(int value);
    virtual int ReservedQuery();
    // The state in which this language starts inside the host state; null here.
    // Template languages make the host state the parent of their entry states. A
    // non-zero flag means the language is not allowed at this place.
    virtual CState *GetEmbeddedState(CState *hostState, int flag);
    // A host language's state for a context value; null here.
    virtual CState *GetContextState(int context);
    // For a parser that restarts lexing at line starts (after an edit). A language that
    // keeps more than its current state between tokens (rules replaced on entry, states
    // re-linked, counters) may put all of that into state and answer true; the parser
    // then restarts it at any line start, giving the saved state back through
    // RestoreLineState after Reset, and takes equal line states for "in step". The
    // default answers false: the parser restarts such a language only at a line where
    // it is at rest (the host in its start state, an embedded language not running).
    virtual bool SaveLineState(SLineState &state) const;
    virtual void RestoreLineState(const SLineState &state);

    // Other names the syntax parser and the plug-ins use for the same operations.
    void SetTokenContext(ITokenSource *source) { SetTokenSource(source); }
    CState *GetEnterState(CState *hostState, int flag) { return GetEmbeddedState(hostState, flag); }
    CState *GetLevelState(int context) { return GetContextState(context); }

    // The language's name (the group of its region kinds, as "Ferrite" of
    // "Ferrite:Ferrite Keyword"): the name set, else the group of the first region kind
    // that the rules of the start state (then of the other states) name. Empty before
    // the rules are built when no name was set.
    std::wstring GetLanguageName() const;
    void SetLanguageName(const std::wstring &name) { m_sLanguageName = name; }

    CRegionMaker *GetRegionMaker() const { return m_pRegionMaker; }
    ITokenSource *GetTokenSource() const { return m_pTokenSource; }
    CStatesSystemBase *GetHostSystem() const { return m_pHostSystem; }
    void SetHostSystem(CStatesSystemBase *host) { m_pHostSystem = host; }
    const std::vector<GuardedPtr<CState>> &GetStates() const { return m_aStates; }
    const CKeywordMap &GetKeywords() const { return m_mapKeywords; }
    const CKeywordMap &GetLowerKeywords() const { return m_mapLowerKeywords; }

    // Reads "/root/keyword/@name" of the XML file at the application folder's relative
    // path; every name becomes a keyword of the kind (exact and lower-case). A missing
    // or broken file leaves the maps as they are.
    void LoadKeywords(const std::wstring &relativePath, ISynRegion *kind);
    void LoadKeywordFile(const std::wstring &path, ISynRegion *kind);
    void AddKeyword(const std::wstring &keyword, ISynRegion *kind);

    int m_bUninitialised = 0;

protected:
    // Takes the state over; it is built (Init) when the region maker arrives.
    template<typename T>
    T *AddState(T *state)
    {
        m_aStates.emplace_back(state);
        return state;
    }
    void SetStartState(CState *state) { m_pStartState = state; }

    // The owned lists take what `new` gives (see GuardedPtr): a language's constructor
    // may write `m_aStates.push_back(new CMyState(this))` and set m_pStartState itself.
    CState *m_pStartState = nullptr;
    CRegionMaker *m_pRegionMaker = nullptr;
    CStatesSystemBase *m_pHostSystem = nullptr;
    ITokenSource *m_pTokenSource = nullptr;
    std::vector<GuardedPtr<CState>> m_aStates;
    CKeywordMap m_mapKeywords;
    CKeywordMap m_mapLowerKeywords;
    std::wstring m_sLanguageName;
};

} // namespace SyntaxParser
} // namespace TE
