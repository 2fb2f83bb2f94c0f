/*
 * Lexes Go into coloured regions with a small state machine. The base state sorts tokens and
 * enters a slash, string or identifier state; the slash state decides between a comment and a
 * plain "/", and the others return to base. The states find one another and their regions through
 * the states system, whose constructor creates them and loads the keywords. Init reads those
 * shared pointers, so it must not run before the constructor has set them.
 */
#include "FerriteStates.h"

#include "Components/FerriteRegions.h"

namespace TE {
namespace Ferrite {

using namespace SyntaxParser;

namespace {

const char kSource[] = "..\\Components\\Parser\\FerriteStates";

CTokenComparer *Delim(const wchar_t *text)
{
    return new CTokenComparer(Delimiter, text);
}

class CFerriteState : public PluginLib::CLanguageState
{
public:
    using CLanguageState::CLanguageState;

protected:
    CFerriteStatesSystem &System() const { return *static_cast<CFerriteStatesSystem *>(m_pStatesSystem); }
    ISynRegion *Kind(EFerriteRegion entry) const { return System().GetRegions().Get(entry); }
    // Each Init of the states below calls this before it adds rules; the parent is the state to
    // return to, null for the base state.
    void Begin(CState *parent)
    {
        m_bUninitialised = false;
        m_pParent = parent;
    }
};

class CFerriteBaseState : public CFerriteState
{
public:
    using CFerriteState::CFerriteState;
    void Init() override
    {
        Begin(nullptr);
        CFerriteStatesSystem &s = System();
        CRegionMaker *maker = GetRegionMaker();
        ISynRegion *base = Kind(FerriteBase);
        // The slash gets no region of its own yet: whether it opens a comment or is base text is
        // known only after the next token.
        AddRule((new CEnterRule(s.m_pSlashState, this, maker, -1))->AddRegionId(base), -1);
        AddRule((new CEnterRule(s.m_pStringState, this, maker, -1))->AddRegionId(base)->AddRegionId(Kind(FerriteStringOpen)),
                -1);
        AddRule((new CKeywordSimpleRule(new CTokenComparer(Number, L""), this, maker))
                    ->AddRegionId(base)
                    ->AddRegionId(Kind(FerriteNumber)),
                -1);
        // Keywords have to be tried before identifiers: "func" would otherwise enter the
        // identifier state and come out as a variable or function.
        AddRule((new CKeywordSimpleRule(new CKeywordComparer(&s.GetKeywords()), this, maker))
                    ->AddRegionId(base)
                    ->AddRegionId(Kind(FerriteKeyword)),
                -1);
        AddRule((new CEnterRule(s.m_pIdentifierState, this, maker, -1))->AddRegionId(base), -1);
        AddRule((new CKeywordSimpleRule(new CSpaceTokenComparer, this, maker))->AddRegionId(base), -1);
        AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
        AddEnterComparer(new CAllTokenComparer);
    }
};

// After "/": a second "/" or a "*" right behind it opens a comment; anything else
// makes the "/" base text and goes back with the token.
class CFerriteSlashState : public CFerriteState
{
public:
    using CFerriteState::CFerriteState;
    void Init() override
    {
        CFerriteStatesSystem &s = System();
        Begin(s.GetStartState());
        CRegionMaker *maker = GetRegionMaker();
        AddRule(new CEnterRule(s.m_pLineCommentState, this, maker, -1), -1);
        AddRule(new CEnterRule(s.m_pBlockCommentState, this, maker, -1), -1);
        AddRule((new CPhpOutRule(new CAllTokenComparer, this, maker))->AddRegionId(Kind(FerriteBase)), -1);
        AddEnterComparer(Delim(L"/"));
    }
    // A text that ends with the "/" still closes it as base text.
    void Finish() override
    {
        // Rule 2 is the third one added in Init, the way out as base text; a rule inserted before
        // it changes this index.
        if (CStateRuleBase *out = GetRule(2))
            out->Finish();
    }
};

class CFerriteLineCommentState : public CFerriteState
{
public:
    using CFerriteState::CFerriteState;
    void Init() override
    {
        Begin(System().GetStartState());
        CRegionMaker *maker = GetRegionMaker();
        // The first region is for the text before the line end, the second for the line end
        // itself.
        AddRule((new COutRule(new CTokenComparer(LineEnd, L""), this, maker))
                    ->AddRegionId(Kind(FerriteComment))
                    ->AddRegionId(Kind(FerriteBase)),
                -1);
        AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
        AddEnterComparer(new CTokenComparerNoSpace(Delimiter, L"/"));
    }
};

class CFerriteMultiLineCommentState : public CFerriteState
{
public:
    using CFerriteState::CFerriteState;
    void Init() override
    {
        Begin(System().GetStartState());
        CRegionMaker *maker = GetRegionMaker();
        ISynRegion *comment = Kind(FerriteComment);
        // The "/" must stand right behind the "*", so "* /" does not end the comment.
        AddRule((new CComposeRuleOut(this, maker))
                    ->SetRegionId(comment)
                    ->AddComparer(Delim(L"*"))
                    ->AddComparer(new CTokenComparerNoSpace(Delimiter, L"/"))
                    ->SetRegionId(comment),
                -1);
        AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
        AddEnterComparer(new CTokenComparerNoSpace(Delimiter, L"*"));
    }
};

// Holds one name until the next token settles its kind: in "f(x" the "(" makes f a function, while
// in "x + 1" the x becomes a variable.
class CFerriteIdentifierState : public CFerriteState
{
public:
    using CFerriteState::CFerriteState;
    void Init() override
    {
        Begin(System().GetStartState());
        CRegionMaker *maker = GetRegionMaker();
        AddRule((new COutRule(Delim(L"("), this, maker))
                    ->AddRegionId(Kind(FerriteFunction))
                    ->AddRegionId(Kind(FerriteBase)),
                -1);
        // Unlike the "(" above, the token after a variable is not used up here: the base state has
        // to sort it itself, since it may be a slash or a quote.
        AddRule((new CPhpOutRule(new CAllTokenComparer, this, maker))->AddRegionId(Kind(FerriteVariable)), -1);
        AddEnterComparer(new CTokenComparer(Identifier, L""));
    }
    // A name at the end of the text has no "(" after it: a variable.
    void Finish() override
    {
        // Rule 1 is the variable rule, the second added in Init.
        if (CStateRuleBase *variable = GetRule(1))
            variable->Finish();
    }
};

// Strings in double or single quotes, closed by the quote that opened them.
class CFerriteStringState : public PluginLib::CQuotedStringState
{
public:
    using CQuotedStringState::CQuotedStringState;
};

} // namespace

CFerriteStatesSystem::CFerriteStatesSystem(CFerriteRegionSet &regions, SDK::IApplication *app)
    : CLanguageStatesSystem(app)
    , m_regions(regions)
{
    CState *base = AddState(new CFerriteBaseState(this));
    SetStartState(base);
    m_pSlashState = AddState(new CFerriteSlashState(this));
    m_pLineCommentState = AddState(new CFerriteLineCommentState(this));
    m_pBlockCommentState = AddState(new CFerriteMultiLineCommentState(this));
    // The opening quote is painted by the base state's enter rule, so the string state gets just
    // the body and closing regions.
    auto *string = AddState(new CFerriteStringState(this, base, regions.Get(FerriteStringBody),
                                                              regions.Get(FerriteStringClose), 146, kSource));
    m_pStringState = string;
    SetStringState(string);
    m_pIdentifierState = AddState(new CFerriteIdentifierState(this));
    // Runs for each new states system. If the list can't be read, lexing goes on and keywords come
    // out as ordinary names.
    LoadLanguageKeywords(L"Plugins/FerriteData/keywords.xml", regions.Get(FerriteKeyword));
}

} // namespace Ferrite
} // namespace TE
