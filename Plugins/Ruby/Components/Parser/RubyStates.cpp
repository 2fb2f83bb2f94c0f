#include "Parser/RubyStates.h"

#include "RubyRegions.h"

#include <QChar>

using namespace TE::SyntaxParser;

namespace {

// The source the assertions of these states name.
const char kSource[] = "..\\Components\\Parser\\RubyStates.cpp";
const int kStringAssertLine = 82;
const int kIdentifierAssertLine = 167;

CTokenComparer *Delim(const wchar_t *text)
{
    return new CTokenComparer(Delimiter, text);
}

CTokenComparer *AnyOf(int kind)
{
    return new CTokenComparer(kind, L"");
}

class CRubyState : public TE::PluginLib::CLanguageState
{
public:
    using CLanguageState::CLanguageState;

protected:
    CRubyStatesSystem &System() const { return *static_cast<CRubyStatesSystem *>(m_pStatesSystem); }
    template<typename Entry>
    ISynRegion *Kind(Entry entry) const
    {
        return System().GetRegions().Get(entry);
    }
    void Begin(CState *parent)
    {
        m_bUninitialised = false;
        m_pParent = parent;
    }
    void Enter(CState *target, ISynRegion *k0, ISynRegion *k1 = nullptr)
    {
        CStateRuleBase *rule = new CEnterRule(target, this, GetRegionMaker(), -1);
        if (k0)
            rule->AddRegionId(k0);
        if (k1)
            rule->AddRegionId(k1);
        AddRule(rule, -1);
    }
    template<typename Rule>
    void Add(CTokenComparer *comparer, ISynRegion *k0 = nullptr, ISynRegion *k1 = nullptr)
    {
        CStateRuleBase *rule = new Rule(comparer, this, GetRegionMaker());
        if (k0)
            rule->AddRegionId(k0);
        if (k1)
            rule->AddRegionId(k1);
        AddRule(rule, -1);
    }
    // At the end of the text the last rule, the one for whatever comes, closes what is
    // pending (the first would make a lone "$" a global variable, a last name a method).
    void FinishWithLastRule()
    {
        if (CStateRuleBase *rest = GetRule(GetRulesCount() - 1))
            rest->Finish();
    }
};

class CRubyBaseState : public CRubyState
{
public:
    using CRubyState::CRubyState;
    void Init() override
    {
        Begin(nullptr);
        CRubyStatesSystem &s = System();
        ISynRegion *base = Kind(RubyBase);
        Enter(s.m_pLineCommentState, base);
        Enter(s.m_pStringState, base, Kind(RubyStringOpen));
        Enter(s.m_pDollarState, base);
        Enter(s.m_pAtState, base);
        Add<CKeywordSimpleRule>(AnyOf(Number), base, Kind(RubyNumber));
        Enter(s.m_pClassState, base);
        Enter(s.m_pDefState, base);
        Add<CKeywordSimpleRule>(new CKeywordComparer(&s.GetKeywords()), base, Kind(RubyKeyword));
        Enter(s.m_pIdentifierState, base);
        Add<CKeywordSimpleRule>(new CSpaceTokenComparer, base);
        Add<CSimpleRule>(new CAllTokenComparer);
        AddEnterComparer(new CAllTokenComparer);
    }
};

// "#" up to the line end.
class CRubyLineCommentState : public CRubyState
{
public:
    using CRubyState::CRubyState;
    void Init() override
    {
        Begin(System().GetStartState());
        Add<COutRule>(AnyOf(LineEnd), Kind(RubyComment), Kind(RubyBase));
        Add<CSimpleRule>(new CAllTokenComparer);
        AddEnterComparer(Delim(L"#"));
    }
};

// "$", "@" or "@@" with the name right after it is one region of the sigil's kind;
// anything else after the sigil leaves it as base text and goes back with the token.
class CRubySigilState : public CRubyState
{
public:
    using CRubyState::CRubyState;
    void Finish() override { FinishWithLastRule(); }

protected:
    void AddNameRules(ISynRegion *kind)
    {
        Add<COneRegionOutRule>(AnyOf(Identifier), kind);
        Add<COneRegionOutRule>(AnyOf(Word), kind);
    }
};

class CRubyDollarState : public CRubySigilState
{
public:
    using CRubySigilState::CRubySigilState;
    void Init() override
    {
        Begin(System().GetStartState());
        AddNameRules(Kind(RubyGlobalVar));
        Add<CPhpOutRule>(new CAllTokenComparer, Kind(RubyBase));
        AddEnterComparer(Delim(L"$"));
    }
};

class CRubyAtState : public CRubySigilState
{
public:
    using CRubySigilState::CRubySigilState;
    void Init() override
    {
        Begin(System().GetStartState());
        AddNameRules(Kind(RubyInstanceVar));
        Enter(System().m_pDoubleAtState, nullptr);
        Add<CPhpOutRule>(new CAllTokenComparer, Kind(RubyBase));
        AddEnterComparer(Delim(L"@"));
    }
};

// The second "@"; it leaves to the base state, not to the first "@".
class CRubyDoubleAtState : public CRubySigilState
{
public:
    using CRubySigilState::CRubySigilState;
    void Init() override
    {
        Begin(System().GetStartState());
        AddNameRules(Kind(RubyClassVar));
        Add<CPhpOutRule>(new CAllTokenComparer, Kind(RubyBase));
        AddEnterComparer(Delim(L"@"));
    }
};

// A name: a method name when "(" follows, else a constant (upper-case first letter) or
// a local variable.
class CRubyIdentifierState : public CRubyState
{
public:
    using CRubyState::CRubyState;
    void Init() override
    {
        Begin(System().GetStartState());
        Add<COutRule>(Delim(L"("), Kind(RubyMethodName), Kind(RubyBase));
        Add<CPhpOutRule>(new CAllTokenComparer, Kind(RubyLocalVar));
        AddEnterComparer(AnyOf(Identifier));
        AddEnterComparer(AnyOf(Word));
    }
    bool CanEnter(const CToken &token) override
    {
        if (!CState::CanEnter(token))
            return false;
        if (m_aRules.empty())
            throw TE::Base::CCriticalError("m_aRules.size()", kIdentifierAssertLine, kSource);
        const std::wstring &text = token.m_sText;
        const bool constant = !text.empty() && QChar::isUpper(static_cast<uint>(text[0]));
        SetRule((new CPhpOutRule(new CAllTokenComparer, this, GetRegionMaker()))
                    ->AddRegionId(Kind(constant ? RubyConstant : RubyLocalVar)),
                1);
        return true;
    }
    void Finish() override { FinishWithLastRule(); }
};

// "class" or "def" and the name after it: the word a keyword, the name of the header's
// kind. A keyword or anything else after the word goes back to the base state.
class CRubyHeaderState : public CRubyState
{
public:
    CRubyHeaderState(CStatesSystemBase *system, const wchar_t *word, ERubyName nameKind)
        : CRubyState(system)
        , m_sWord(word)
        , m_nameKind(nameKind)
    {}
    void Init() override
    {
        Begin(System().GetStartState());
        ISynRegion *keyword = Kind(RubyKeyword);
        Add<CPhpOutRule>(new CKeywordComparer(&System().GetKeywords()), keyword);
        Add<COutRule>(AnyOf(Word), keyword, Kind(m_nameKind));
        Add<COutRule>(AnyOf(Identifier), keyword, Kind(m_nameKind));
        Add<CPhpOutRule>(new CAllTokenComparer, keyword);
        AddEnterComparer(new CTokenComparer(Word, m_sWord));
        AddEnterComparer(new CTokenComparer(Identifier, m_sWord));
    }

private:
    std::wstring m_sWord;
    ERubyName m_nameKind;
};

class CRubyClassState : public CRubyHeaderState
{
public:
    explicit CRubyClassState(CStatesSystemBase *system)
        : CRubyHeaderState(system, L"class", RubyClassName)
    {}
};

class CRubyDefState : public CRubyHeaderState
{
public:
    explicit CRubyDefState(CStatesSystemBase *system)
        : CRubyHeaderState(system, L"def", RubyMethodName)
    {}
};

// Strings in single or double quotes: the library's quoted string with Ruby's kinds.
class CRubyStringState : public TE::PluginLib::CQuotedStringState
{
public:
    CRubyStringState(CStatesSystemBase *system, CState *base, const CRubyRegionSet &regions)
        : CQuotedStringState(system, base, regions.Get(RubyStringBody), regions.Get(RubyStringClose),
                             kStringAssertLine, kSource)
    {}
};

} // namespace

CRubyStatesSystem::CRubyStatesSystem(CRubyRegionSet &regions, TE::SDK::IApplication *app)
    : CLanguageStatesSystem(app)
    , m_regions(regions)
{
    CState *base = AddState(new CRubyBaseState(this));
    SetStartState(base);
    m_pLineCommentState = AddState(new CRubyLineCommentState(this));
    auto *string = AddState(new CRubyStringState(this, base, regions));
    m_pStringState = string;
    SetStringState(string);
    m_pDollarState = AddState(new CRubyDollarState(this));
    m_pAtState = AddState(new CRubyAtState(this));
    m_pDoubleAtState = AddState(new CRubyDoubleAtState(this));
    m_pIdentifierState = AddState(new CRubyIdentifierState(this));
    m_pClassState = AddState(new CRubyClassState(this));
    m_pDefState = AddState(new CRubyDefState(this));
    LoadLanguageKeywords(L"Plugins/RubyData/keywords.xml", regions.Get(RubyKeyword));
}
