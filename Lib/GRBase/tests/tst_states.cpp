// States and rules: which regions close and which state comes next.

#include "TestKit.h"

#include <QtTest>

using namespace TestKit;

namespace {

// Each test builds its states on one system and one recording region maker.
struct SFixture
{
    // The maker is given the sink's address, and the member order below makes sure the sink is
    // built first. With false, regions start at the text and not at the space before it.
    SFixture()
        : maker(&sink, false)
    {}
    // Builds the rules of every state added so far.
    void Build() { system.SetRegionMaker(&maker); }

    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker;
    // As the last member it is destroyed first, so the states and rules go while the maker and the
    // kinds they point to still exist.
    CTestStatesSystem system;
};

// Gives the function that fills a state with one rule taking any token. The rule has no region
// kind, so it extends the current region without closing it and stays in the state. Position -1
// appends, which matters where other rules have to be tried before it.
CTestState::InitFn CatchAll()
{
    return [](CTestState *state, CRegionMaker *maker) {
        state->AddRule(new CSimpleRule(new CAllTokenComparer, state, maker), -1);
    };
}

// A rule that tells when it is deleted.
class CWatchedRule : public CSimpleRule
{
public:
    // The rule keeps the address of the flag and writes to it when deleted, so the flag has to
    // exist for as long as the rule does.
    CWatchedRule(CState *state, bool *deleted)
        : CSimpleRule(new CAllTokenComparer, state, nullptr)
        , m_pDeleted(deleted)
    {}
    ~CWatchedRule() override { *m_pDeleted = true; }

private:
    bool *m_pDeleted;
};

// An entering rule that learns, after applying, whether it still existed then.
class CCheckedEnterRule : public CEnterRule
{
public:
    // Both flags belong to the test: one is set by the destructor, the other after the base class
    // has done its work, so together they show which came first.
    CCheckedEnterRule(CState *target, CState *state, bool *deleted, bool *aliveAfterApply)
        : CEnterRule(target, state, nullptr)
        , m_pDeleted(deleted)
        , m_pAliveAfterApply(aliveAfterApply)
    {}
    ~CCheckedEnterRule() override { *m_pDeleted = true; }
    CState *Apply(const CToken &token) override
    {
        // This call asks the target whether it can be entered, and the target may replace this
        // very rule in the state's list while answering. The lines after it still read members of
        // this object, so the replaced rule has to be kept until Apply is finished.
        CState *next = CEnterRule::Apply(token);
        *m_pAliveAfterApply = !*m_pDeleted;
        return next;
    }

private:
    bool *m_pDeleted;
    bool *m_pAliveAfterApply;
};

// Enters itself, and renews its entering rule on every entry.
class CRenewingState : public CState
{
public:
    using CState::CState;
    // Changes the state's own rules before answering, at the moment when the rule being replaced
    // is the one that asked.
    bool CanEnter(const CToken &token) override
    {
        if (token.m_sText != L"{")
            return false;
        // Position 0 holds the rule now being applied, so the list gives it up in the middle of
        // its work.
        SetRule(new CEnterRule(this, this, nullptr), 0);
        return true;
    }
};

// Records the text of each token it is told about, in order, so a test can tell an accepted entry
// from a refused one.
class CCountingListener : public IStateListener
{
public:
    void OnEnterToken(const CToken &token) override { texts << QString::fromStdWString(token.m_sText); }
    QStringList texts;
};

} // namespace

// A test adds states to the fixture's system, calls Build so that their rules exist, then
// processes tokens and checks the regions sent, the state returned and the context passed on.
// Rules are tried in the order of the list, and the first one that takes the token decides. The
// casts to CState give QCOMPARE two sides of the same type.
class TestStates : public QObject
{
    Q_OBJECT

private slots:
    void catchAllExtendsAndStays();
    void keywordRuleClosesPendingThenKeyword();
    void outRuleOnLineEnd();
    void outRuleWithOneKind();
    void oneRegionOutRuleClosesWithLeavingToken();
    void noContextOutRuleKeepsParentContext();
    void outToStateRuleLeavesToTarget();
    void phpOutRuleHandsTokenToParent();
    void phpOutRuleIntoParentWithoutRule();
    void phpOutToStateRuleCopiesRegion();
    void phpOutToStateRuleWithEnterTellsListeners();
    void enterRuleRefusedTriesNextRule();
    void enterRuleSetsReturnAndContext();
    void enterRuleWithFixedContext();
    void enterOneRegionRuleKeepsTokenWithPending();
    void composeSequence_data();
    void composeSequence();
    void composeToFixedState();
    void addRulePositions();
    void addRuleOutsideAsserts();
    void setRuleReplacesAndDeletes();
    void setRuleOutsideAsserts();
    void listsTakeWhatNewGives();
    void noRuleRaisesStatesError();
    void finishLetsFirstRuleClose();
    void escapeTakesTheNextToken();
    void listenersHearEnteringTokens();
    void phpOutActivatesTwice();
    void selfParentEndsRegion_data();
    void selfParentEndsRegion();
    void missingParentStaysInState();
    void cycleOfHandingOnEnds();
    void ruleReplacedWhileApplyingLivesOn();
};

void TestStates::catchAllExtendsAndStays()
{
    SFixture f;
    CTestState *state = f.system.Add(CatchAll());
    f.Build();
    QCOMPARE(state->Process(Tok(Word, L"ab", 0)), static_cast<CState *>(state));
    // This token starts at column 3 after one column of space. The open region runs across that
    // space, from 0 to 4.
    QCOMPARE(state->Process(Tok(Delimiter, L";", 3, 0, 1)), static_cast<CState *>(state));
    QVERIFY(f.sink.regions.empty());
    QCOMPARE(f.maker.GetRegion()->m_ptStart, CTextPoint(0, 0));
    QCOMPARE(f.maker.GetRegion()->m_ptEnd, CTextPoint(4, 0));
}

void TestStates::keywordRuleClosesPendingThenKeyword()
{
    SFixture f;
    CKeywordMap keywords{{L"if", &f.kinds.keyword}};
    CTestState *state = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // The first kind closes what was pending before the keyword, the second closes the keyword
        // itself. The rule stands before the catch-all one, which would otherwise take the keyword
        // as ordinary text.
        s->AddRule((new CKeywordSimpleRule(new CKeywordComparer(&keywords), s, m))
                       ->AddRegionId(&f.kinds.base)
                       ->AddRegionId(&f.kinds.keyword),
                   -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    // The regions take their context from the state that closes them.
    state->m_nContext = 4;
    state->Process(Tok(Word, L"x", 0));
    state->Process(Tok(Delimiter, L"=", 1));
    // The pending text ends at 2 and the keyword starts at 3, so the space between them belongs to
    // neither region.
    state->Process(Tok(Identifier, L"if", 3, 0, 1));
    QCOMPARE(f.sink.Texts(), (QStringList{"Base 0,0-2,0", "Keyword 3,0-5,0"}));
    QCOMPARE(f.sink.regions[1].m_nContext, 4);
}

void TestStates::outRuleOnLineEnd()
{
    SFixture f;
    CTestState *base = f.system.Add(CatchAll());
    CTestState *comment = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        // An empty text in the comparer matches on the token kind alone, so a line end is met
        // whatever its characters are.
        s->AddRule((new COutRule(new CTokenComparer(LineEnd, L""), s, m))
                       ->AddRegionId(&f.kinds.comment)
                       ->AddRegionId(&f.kinds.base),
                   -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    comment->m_nContext = 9;
    comment->Process(Tok(Delimiter, L"#", 2, 1));
    comment->Process(Tok(Word, L"note", 4, 1, 1));
    // The comment text ends at 8,1 where the line end begins. The line end gets a region of its
    // own with the second kind, and that one ends at 0,2.
    QCOMPARE(comment->Process(Tok(LineEnd, L"\n", 8, 1)), static_cast<CState *>(base));
    QCOMPARE(f.sink.Texts(), (QStringList{"Comment 2,1-8,1", "Base 8,1-0,2"}));
    // The leaving state hands its context to the parent, so regions closed there carry on with 9.
    QCOMPARE(base->m_nContext, 9);
    QCOMPARE(base->activations, 1);
    QCOMPARE(base->enteredFrom, std::vector<CState *>{comment});
}

void TestStates::outRuleWithOneKind()
{
    SFixture f;
    CTestState *base = f.system.Add(CatchAll());
    CTestState *inner = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        s->AddRule((new COutRule(new CTokenComparer(Delimiter, L")"), s, m))->AddRegionId(&f.kinds.other), -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    inner->Process(Tok(Word, L"args", 1));
    // With a single kind the leaving token goes into no region: the text closes at column 5,
    // before the parenthesis, and nothing is left open for it.
    QCOMPARE(inner->Process(Tok(Delimiter, L")", 5)), static_cast<CState *>(base));
    QCOMPARE(f.sink.Texts(), QStringList{"Other 1,0-5,0"});
    QVERIFY(!f.maker.GetRegion() && !f.maker.GetTempRegion());
}

void TestStates::oneRegionOutRuleClosesWithLeavingToken()
{
    SFixture f;
    CTestState *base = f.system.Add(CatchAll());
    CTestState *string = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        // Unlike COutRule, this rule adds the leaving token to the current region before closing
        // it, so one kind is enough.
        s->AddRule((new COneRegionOutRule(new CTokenComparer(Delimiter, L"\""), s, m))
                       ->AddRegionId(&f.kinds.string),
                   -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    // Appended by hand to stand in for an entering rule that leaves its token open.
    f.maker.AppendToken(Tok(Delimiter, L"\"", 0)); // the quote that entered the string
    string->Process(Tok(Word, L"hi", 1));
    QCOMPARE(string->Process(Tok(Delimiter, L"\"", 3)), static_cast<CState *>(base));
    // One region holds both quotes and the text: 0 to 1, 1 to 3 and 3 to 4.
    QCOMPARE(f.sink.Texts(), QStringList{"String 0,0-4,0"});
}

void TestStates::noContextOutRuleKeepsParentContext()
{
    SFixture f;
    CTestState *base = f.system.Add(CatchAll());
    CTestState *inner = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        s->AddRule((new CNoContextOneRegionOutRule(new CTokenComparer(Delimiter, L"]"), s, m))
                       ->AddRegionId(&f.kinds.other),
                   -1);
    });
    f.Build();
    base->m_nContext = 1;
    inner->m_nContext = 5;
    // The region is closed with the inner state's context 5, but the parent keeps its own 1, where
    // COutRule would have overwritten it.
    QCOMPARE(inner->Process(Tok(Delimiter, L"]", 0)), static_cast<CState *>(base));
    QCOMPARE(base->m_nContext, 1);
    QCOMPARE(f.sink.Texts(), QStringList{"Other 0,0-1,0"});
    QCOMPARE(f.sink.regions[0].m_nContext, 5);
}

void TestStates::outToStateRuleLeavesToTarget()
{
    SFixture f;
    CTestState *base = f.system.Add(CatchAll());
    CTestState *target = f.system.Add(CatchAll());
    CTestState *inner = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        s->AddRule(new COutToStateRule(new CTokenComparer(Delimiter, L";"), target, s, m), -1);
    });
    f.Build();
    inner->m_nContext = 3;
    // The target named in the rule wins over the parent. The context goes to the target as well,
    // and the parent's stays at 0.
    QCOMPARE(inner->Process(Tok(Delimiter, L";", 0)), static_cast<CState *>(target));
    QCOMPARE(target->m_nContext, 3);
    QCOMPARE(base->m_nContext, 0);
}

void TestStates::phpOutRuleHandsTokenToParent()
{
    SFixture f;
    CTestState *base = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // Takes any identifier, since the text is empty, and closes it as a keyword. It shows
        // whether the parent itself has processed the token.
        s->AddRule((new CKeywordSimpleRule(new CTokenComparer(Identifier, L""), s, m))
                       ->AddRegionId(&f.kinds.base)
                       ->AddRegionId(&f.kinds.keyword),
                   -1);
    });
    CTestState *slash = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        // The rule closes what is pending without the token, then lets the parent process that
        // same token.
        s->AddRule((new CPhpOutRule(new CAllTokenComparer, s, m))->AddRegionId(&f.kinds.other), -1);
    });
    f.Build();
    slash->m_nContext = 2;
    f.maker.AppendToken(Tok(Delimiter, L"/", 0));
    // The slash closes as Other from 0 to 1. The parent then gets "x", finds nothing pending for
    // its first kind, and closes 2 to 3 as Keyword.
    QCOMPARE(slash->Process(Tok(Identifier, L"x", 2, 0, 1)), static_cast<CState *>(base));
    QCOMPARE(f.sink.Texts(), (QStringList{"Other 0,0-1,0", "Keyword 2,0-3,0"}));
    // The context has to reach the parent before the token does, or this region would carry the
    // parent's old 0.
    QCOMPARE(f.sink.regions[1].m_nContext, 2);
}

void TestStates::phpOutRuleIntoParentWithoutRule()
{
    SFixture f;
    // A state without rules can take no token, so handing one to it has to fail.
    CTestState *base = f.system.Add([](CTestState *, CRegionMaker *) {});
    CTestState *inner = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        s->AddRule(new CPhpOutRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    try {
        inner->Process(Tok(Word, L"a", 0));
        QFAIL("no states error");
    } catch (const TE::Base::CWorkError &e) {
        QCOMPARE(QString::fromStdWString(e.GetText()), "Internal exception: Parser States Error!!!");
        // The line belongs to the place in the states code that raises the error and has to be
        // adjusted when that code moves.
        QCOMPARE(e.GetLine(), 106);
    }
    // The error passes through two nested calls of Process. Both states must have dropped their
    // mark on the way out, as it is also what tells them that a token has come round again.
    QVERIFY(!inner->IsProcessing());
    QVERIFY(!base->IsProcessing());
}

void TestStates::phpOutToStateRuleCopiesRegion()
{
    SFixture f;
    CTestState *target = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // A simple rule with one kind closes the region with the token inside, so the target's
        // work shows up in the sink at once.
        s->AddRule((new CSimpleRule(new CAllTokenComparer, s, m))->AddRegionId(&f.kinds.keyword), -1);
    });
    CTestState *inner = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // With two kinds, the pending text is sent twice over the same range, the way SetRegion
        // does it: first as Base, then as Other.
        s->AddRule((new CPhpOutToStateRule(new CTokenComparer(Delimiter, L"("), target, s, m))
                       ->AddRegionId(&f.kinds.base)
                       ->AddRegionId(&f.kinds.other),
                   -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    inner->m_nContext = 8;
    inner->Process(Tok(Word, L"name", 0));
    QCOMPARE(inner->Process(Tok(Delimiter, L"(", 4)), static_cast<CState *>(target));
    // "name" gives the two regions from 0 to 4. The parenthesis is in neither, because the target
    // processes it and closes it from 4 to 5.
    QCOMPARE(f.sink.Texts(), (QStringList{"Base 0,0-4,0", "Other 0,0-4,0", "Keyword 4,0-5,0"}));
    QCOMPARE(f.sink.regions[0].m_nContext, 8);
    // The copy carries context 0, while the region itself has the state's 8.
    QCOMPARE(f.sink.regions[1].m_nContext, 0);
}

void TestStates::phpOutToStateRuleWithEnterTellsListeners()
{
    SFixture f;
    CCountingListener listener;
    CTestState *target = f.system.Add([](CTestState *s, CRegionMaker *m) {
        // The comparer decides whether the target's listeners are told, so it accepts just one of
        // the two tokens used below.
        s->AddEnterComparer(new CTokenComparer(Delimiter, L"<"));
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    target->AddListener(&listener);
    CTestState *inner = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->AddRule(new CPhpOutToStateRuleWithEnter(new CAllTokenComparer, target, s, m), -1);
    });
    f.Build();
    QCOMPARE(inner->Process(Tok(Delimiter, L"<", 0)), static_cast<CState *>(target));
    // The target does not accept ">" as an entering token, so the listener stays silent, yet the
    // rule leaves to the target all the same. The entry check informs here, it does not decide.
    QCOMPARE(inner->Process(Tok(Delimiter, L">", 1)), static_cast<CState *>(target));
    QCOMPARE(listener.texts, QStringList{"<"});
}

void TestStates::enterRuleRefusedTriesNextRule()
{
    SFixture f;
    CTestState *target = f.system.Add([](CTestState *s, CRegionMaker *) {
        s->AddEnterComparer(new CTokenComparer(Delimiter, L"\""));
    });
    CTestState *base = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // The rule itself has no comparer. It asks the target whether the token may enter, and a
        // refusal passes the token on to the next rule.
        s->AddRule((new CEnterRule(target, s, m))->AddRegionId(&f.kinds.base), -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    base->Process(Tok(Word, L"a", 0));
    QCOMPARE(base->Process(Tok(Delimiter, L"'", 1)), static_cast<CState *>(base));
    // A refused entry must leave no trace: the kind of the entering rule is not used, and the
    // target gets no return state.
    QVERIFY(f.sink.regions.empty());
    QVERIFY(!target->m_pReturnState);
    // The catch-all rule took the token, so the region grew from 1 to 2.
    QCOMPARE(f.maker.GetRegion()->m_ptEnd, CTextPoint(2, 0));
}

void TestStates::enterRuleSetsReturnAndContext()
{
    SFixture f;
    CTestState *target = f.system.Add([](CTestState *s, CRegionMaker *) {
        s->AddEnterComparer(new CTokenComparer(Delimiter, L"\""));
    });
    CTestState *base = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // With two kinds, the pending text and the entering token each get a region of their own.
        s->AddRule((new CEnterRule(target, s, m))->AddRegionId(&f.kinds.base)->AddRegionId(&f.kinds.other), -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    base->m_nContext = 6;
    base->Process(Tok(Word, L"a", 0));
    // The quote lies at column 2 after one space, so the regions are 0 to 1 and 2 to 3 with a gap
    // between them.
    QCOMPARE(base->Process(Tok(Delimiter, L"\"", 2, 0, 1)), static_cast<CState *>(target));
    QCOMPARE(f.sink.Texts(), (QStringList{"Base 0,0-1,0", "Other 2,0-3,0"}));
    // The target remembers where it was entered from. One target can thus serve several states and
    // still find the way back.
    QCOMPARE(target->m_pReturnState, static_cast<CState *>(base));
    QCOMPARE(target->m_nContext, 6);
    QCOMPARE(target->activations, 1);
}

void TestStates::enterRuleWithFixedContext()
{
    SFixture f;
    CTestState *target = f.system.Add([](CTestState *s, CRegionMaker *) {
        s->AddEnterComparer(new CAllTokenComparer);
    });
    CTestState *base = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // The last argument fixes the context for the target, which then gets 42 in place of the 6
        // held by the entering state.
        s->AddRule((new CEnterRule(target, s, m, 42))->AddRegionId(&f.kinds.base), -1);
    });
    f.Build();
    base->m_nContext = 6;
    base->Process(Tok(Word, L"a", 0));
    QCOMPARE(target->m_nContext, 42);
    // The entering token stays open: it begins the target's region.
    QVERIFY(f.sink.regions.empty());
    QCOMPARE(f.maker.GetRegion()->m_ptStart, CTextPoint(0, 0));
}

void TestStates::enterOneRegionRuleKeepsTokenWithPending()
{
    SFixture f;
    CTestState *target = f.system.Add([](CTestState *s, CRegionMaker *) {
        s->AddEnterComparer(new CTokenComparer(Delimiter, L"{"));
    });
    CTestState *base = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->AddRule((new CEnterOneRegionRule(target, s, m))->AddRegionId(&f.kinds.base), -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    // Set beforehand, so that the check at the end can tell a context left alone from one that was
    // copied.
    target->m_nContext = 3;
    base->Process(Tok(Word, L"ab", 0));
    QCOMPARE(base->Process(Tok(Delimiter, L"{", 2)), static_cast<CState *>(target));
    // The brace joins the pending text, so one region covers 0 to 3 and the target starts with
    // nothing open.
    QCOMPARE(f.sink.Texts(), QStringList{"Base 0,0-3,0"});
    // Unlike CEnterRule, this rule sets neither the return state nor the context of the target.
    QVERIFY(!target->m_pReturnState);
    QCOMPARE(target->m_nContext, 3);
}

void TestStates::composeSequence_data()
{
    QTest::addColumn<QString>("tokens"); // one character per token, from column 1
    QTest::addColumn<QString>("lastState");
    QTest::addColumn<QStringList>("regions"); // after Finish in the last state

    // The comment state starts with "x" at column 0.
    QTest::newRow("star slash leaves") << "*/" << "base" << QStringList{"Comment 0,0-1,0", "Other 1,0-3,0"};
    // The star is held from 1 to 2. The letter is no slash, so the star is merged back into the
    // comment, and the next rule then adds the letter: 0 to 3 in one piece.
    QTest::newRow("star then letter merges back")
        << "*x" << "comment" << QStringList{"Comment 0,0-3,0"};
    // The second star is not the slash, but it can begin the pair anew. The held part slides from
    // column 1 to 2, the first star falls to the comment, and the slash completes the pair from 2
    // to 4.
    QTest::newRow("two stars slide, then complete")
        << "**/" << "base" << QStringList{"Comment 0,0-2,0", "Other 2,0-4,0"};
    // Two slides move the held star to column 3, so two stars belong to the comment and the third
    // opens the end mark.
    QTest::newRow("three stars slide twice")
        << "***/" << "base" << QStringList{"Comment 0,0-3,0", "Other 3,0-5,0"};
    // No token comes to break or complete the pair, so Finish closes the held star with the second
    // kind.
    QTest::newRow("star at the end stays held")
        << "y*" << "comment" << QStringList{"Comment 0,0-2,0", "Other 2,0-3,0"};
    // After the first star is merged back, the rule has to wait for a star again. The pair is then
    // found at 3 to 5, and the comment keeps 0 to 3.
    QTest::newRow("broken twice, then complete")
        << "*a*/" << "base" << QStringList{"Comment 0,0-3,0", "Other 3,0-5,0"};
}

void TestStates::composeSequence()
{
    QFETCH(QString, tokens);
    QFETCH(QString, lastState);
    QFETCH(QStringList, regions);

    SFixture f;
    CTestState *base = f.system.Add(CatchAll());
    CTestState *comment = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        // The first kind is for the text before the sequence and the second for the sequence
        // itself. The comparers have to be met by tokens that follow one another directly.
        s->AddRule((new CComposeRuleOut(s, m))
                       ->AddRegionId(&f.kinds.comment)
                       ->AddRegionId(&f.kinds.other)
                       ->AddComparer(new CTokenComparer(Delimiter, L"*"))
                       ->AddComparer(new CTokenComparer(Delimiter, L"/")),
                   -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    // This token opens the comment region at column 0, which is why the tokens of a row are placed
    // from column 1 on.
    CState *state = comment->Process(Tok(Word, L"x", 0));
    for (int i = 0; i < tokens.size(); ++i) {
        const QChar c = tokens.at(i);
        const int kind = c.isLetter() ? Word : Delimiter;
        // Each token goes to the state returned for the one before, so anything after a completed
        // pair would be processed by the parent.
        state = state->Process(Tok(kind, std::wstring(1, wchar_t(c.unicode())), i + 1));
    }
    QCOMPARE(state == base ? QStringLiteral("base") : QStringLiteral("comment"), lastState);
    // Finish uses the kinds of the state's first rule. After a completed pair nothing is open in
    // the parent, so it adds no region.
    state->Finish();
    QCOMPARE(f.sink.Texts(), regions);
}

void TestStates::composeToFixedState()
{
    SFixture f;
    CTestState *base = f.system.Add(CatchAll());
    CTestState *fixed = f.system.Add(CatchAll());
    CTestState *inner = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        // SetRegionId gives a kind to the comparer added just before it, so the tokens of the
        // sequence get separate regions instead of one shared region.
        s->AddRule((new CComposeRuleOutToFixedState(fixed, s, m))
                       ->AddComparer(new CTokenComparer(Delimiter, L"-"))
                       ->SetRegionId(&f.kinds.other)
                       ->AddComparer(new CTokenComparer(Delimiter, L">"))
                       ->SetRegionId(&f.kinds.keyword),
                   -1);
    });
    f.Build();
    // The first token of the sequence is held and the state stays as it is. No catch-all rule is
    // needed, since this rule takes both tokens.
    QCOMPARE(inner->Process(Tok(Delimiter, L"-", 0)), static_cast<CState *>(inner));
    // The completed sequence leads to the fixed state, although a parent is set.
    QCOMPARE(inner->Process(Tok(Delimiter, L">", 1)), static_cast<CState *>(fixed));
    QCOMPARE(f.sink.Texts(), (QStringList{"Other 0,0-1,0", "Keyword 1,0-2,0"}));
}

void TestStates::addRulePositions()
{
    SFixture f;
    // Without an init function the state builds no rules of its own, so the list holds just what
    // the test puts in.
    CTestState *state = f.system.Add(nullptr);
    auto *second = new CSimpleRule(new CAllTokenComparer, state, nullptr);
    auto *first = new CSimpleRule(new CAllTokenComparer, state, nullptr);
    state->AddRule(second, -1);
    QCOMPARE(state->GetRulesCount(), 1);
    // A position inserts before the rule that is there now, so the earlier rule moves from 0 to 1.
    state->AddRule(first, 0);
    QCOMPARE(state->GetRule(0), static_cast<CStateRuleBase *>(first));
    QCOMPARE(state->GetRule(1), static_cast<CStateRuleBase *>(second));
}

void TestStates::addRuleOutsideAsserts()
{
    SFixture f;
    CTestState *state = f.system.Add(nullptr);
    bool deleted = false;
    try {
        // A position must name an existing rule, and an empty list has none: 0 < 0 fails. The
        // first rule can therefore only be added with -1.
        state->AddRule(new CWatchedRule(state, &deleted), 0);
        QFAIL("no assertion");
    } catch (const TE::Base::CCriticalError &e) {
        QCOMPARE(QString::fromStdWString(e.GetText()),
                 "Critical error: 0 <= nPos && nPos < int(m_aRules.size())");
        // The line of the assertion in the states code; it has to follow when lines are added
        // above it.
        QCOMPARE(e.GetLine(), 52);
    }
    QVERIFY(deleted); // refused, but not leaked
    QCOMPARE(state->GetRulesCount(), 0);
}

void TestStates::setRuleReplacesAndDeletes()
{
    SFixture f;
    CTestState *state = f.system.Add(nullptr);
    bool oldDeleted = false;
    state->AddRule(new CWatchedRule(state, &oldDeleted), -1);
    auto *replacement = new CSimpleRule(new CAllTokenComparer, state, nullptr);
    // The state owns its rules, so the old one is deleted as it is replaced. A pointer kept to it
    // would dangle from here on.
    state->SetRule(replacement, 0);
    QVERIFY(oldDeleted);
    QCOMPARE(state->GetRulesCount(), 1);
    QCOMPARE(state->GetRule(0), static_cast<CStateRuleBase *>(replacement));
}

namespace {

// A language written the way its code reads in a plug-in: the lists take `new` as is.
class CListState : public CState
{
public:
    CListState(CStatesSystemBase *system, bool *firstDeleted)
        : CState(system)
        , m_pFirstDeleted(firstDeleted)
    {}
    // Runs when the system gets its region maker. Both lists take the plain pointer and own it
    // from then on.
    void Init() override
    {
        m_aRules.push_back(new CWatchedRule(this, m_pFirstDeleted));
        m_aEnterComparers.push_back(new CTokenComparer(Delimiter, L"x"));
    }
    // Assigning a plain pointer to an element deletes the rule it held before.
    void ReplaceFirst(CStateRuleBase *rule) { m_aRules[0] = rule; }
    void DropRules() { m_aRules.clear(); }

private:
    bool *m_pFirstDeleted;
};

class CListSystem : public CStatesSystemBase
{
public:
    explicit CListSystem(bool *firstDeleted)
    {
        // The system owns the state. The start state below is a plain pointer to the same object
        // and stays good as long as the list keeps it.
        m_aStates.push_back(new CListState(this, firstDeleted));
        m_pStartState = m_aStates.back().get();
    }
};

} // namespace

void TestStates::listsTakeWhatNewGives()
{
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    // Declared before the system, so the flag still exists if a rule is deleted along with the
    // system.
    bool firstDeleted = false;
    CListSystem system(&firstDeleted);
    // Init is run from here; before this call the state has neither rules nor entering comparers.
    system.SetRegionMaker(&maker);
    auto *state = static_cast<CListState *>(system.GetStartState());
    QCOMPARE(state->GetRulesCount(), 1);
    QVERIFY(state->CanEnter(Tok(Delimiter, L"x", 0)));
    QVERIFY(!state->CanEnter(Tok(Delimiter, L"y", 0)));
    QCOMPARE(state->Process(Tok(Word, L"a", 0)), static_cast<CState *>(state));

    bool secondDeleted = false;
    state->ReplaceFirst(new CWatchedRule(state, &secondDeleted));
    QVERIFY(firstDeleted);
    QVERIFY(!secondDeleted);
    QCOMPARE(state->GetRulesCount(), 1);
    // The rules are dropped while secondDeleted is still in scope. The flag is declared after the
    // system and would be gone before the system's destructor deleted the rule.
    state->DropRules();
    QVERIFY(secondDeleted);
}

void TestStates::setRuleOutsideAsserts()
{
    SFixture f;
    CTestState *state = f.system.Add(nullptr);
    state->AddRule(new CSimpleRule(new CAllTokenComparer, state, nullptr), -1);
    try {
        // With one rule in the list, 0 is the single valid position. SetRule replaces and does not
        // append, so 1 is refused.
        state->SetRule(new CSimpleRule(new CAllTokenComparer, state, nullptr), 1);
        QFAIL("no assertion");
    } catch (const TE::Base::CCriticalError &e) {
        QCOMPARE(e.GetLine(), 59);
    }
    // The refused call has left the list as it was.
    QCOMPARE(state->GetRulesCount(), 1);
}

void TestStates::noRuleRaisesStatesError()
{
    SFixture f;
    CTestState *state = f.system.Add([](CTestState *s, CRegionMaker *m) {
        s->AddRule(new CSimpleRule(new CTokenComparer(Delimiter, L";"), s, m), -1);
    });
    f.Build();
    // The one rule takes a semicolon, so a word finds no rule. A state is expected to cover any
    // token it can get, and a gap is an error, not a token silently skipped.
    QVERIFY_EXCEPTION_THROWN(state->Process(Tok(Word, L"a", 0)), TE::Base::CWorkError);
    // The error comes before any next state is activated.
    QCOMPARE(state->activations, 0);
}

void TestStates::finishLetsFirstRuleClose()
{
    SFixture f;
    CTestState *state = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // Its comparer is not met in this test. Finish uses the rule for its kinds alone, which
        // makes the choice of the first rule matter for text that ends early.
        s->AddRule((new CSimpleRule(new CTokenComparer(LineEnd, L""), s, m))
                       ->AddRegionId(&f.kinds.string)
                       ->AddRegionId(&f.kinds.other),
                   -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    state->Process(Tok(Word, L"abc", 0));
    // Placed by hand, as a rule holding back part of a sequence would do.
    f.maker.AppendTempToken(Tok(Delimiter, L"*", 3));
    state->Finish();
    // The first kind closes the current region and the second the temporary one.
    QCOMPARE(f.sink.Texts(), (QStringList{"String 0,0-3,0", "Other 3,0-4,0"}));

    // Added after Build, so it has no rules at all.
    CTestState *empty = f.system.Add(nullptr);
    empty->Finish(); // no rules: nothing to close, nothing to fail
}

// A string state's rules: escape, closing quote, everything else.
void TestStates::escapeTakesTheNextToken()
{
    SFixture f;
    CEscapeRule *escape = nullptr;
    CTestState *state = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // Kept in a variable because the test asks this rule whether an escape is pending.
        escape = new CEscapeRule(new CTokenComparer(Delimiter, L"\\"), s, m);
        // It stands before the closing rule: after a backslash it must get the quote first, or the
        // quote would end the string.
        s->AddRule(escape->AddRegionId(&f.kinds.string), -1);
        s->AddRule((new COutRule(new CTokenComparer(Delimiter, L"\""), s, m))
                       ->AddRegionId(&f.kinds.string)
                       ->AddRegionId(&f.kinds.other),
                   -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    // a \" b \\ " : the escaped quote stays in the string, the escaped backslash
    // escapes nothing after it.
    state->Process(Tok(Identifier, L"a", 0));
    // The backslash joins the string's region and makes the rule claim the next token, whatever
    // that is.
    state->Process(Tok(Delimiter, L"\\", 1));
    QVERIFY(escape->IsPending());
    state->Process(Tok(Delimiter, L"\"", 2));
    QVERIFY(!escape->IsPending());
    QVERIFY(f.sink.regions.empty());
    state->Process(Tok(Identifier, L"b", 3));
    state->Process(Tok(Delimiter, L"\\", 4));
    // The second backslash is used up as the escaped token and does not start an escape of its
    // own, so the quote after it is free to close the string.
    state->Process(Tok(Delimiter, L"\\", 5));
    QVERIFY(!escape->IsPending());
    // The state has no parent, so it stays current after closing and can be fed again below.
    state->Process(Tok(Delimiter, L"\"", 6));
    // The six tokens from "a" to the second backslash make one region, 0 to 6, and the closing
    // quote has its own.
    QCOMPARE(f.sink.Texts(), (QStringList{"String 0,0-6,0", "Other 6,0-7,0"}));

    // A line end after the backslash is the escaped token; Reset forgets a pending
    // escape; the end of the text closes an open string through the escape's kind.
    f.sink.regions.clear();
    state->Process(Tok(Delimiter, L"\\", 0, 1));
    state->Process(Tok(LineEnd, L"\n", 1, 1));
    QVERIFY(!escape->IsPending());
    state->Process(Tok(Delimiter, L"\\", 0, 2));
    // This forgets the pending escape but does not touch the region maker, so the open region
    // still starts at 0,1 when the quote closes it at 1,2.
    state->ResetRules();
    QVERIFY(!escape->IsPending());
    state->Process(Tok(Delimiter, L"\"", 1, 2));
    QCOMPARE(f.sink.Texts(), (QStringList{"String 0,1-1,2", "Other 1,2-2,2"}));
    f.sink.regions.clear();
    state->Process(Tok(Identifier, L"c", 0, 3));
    state->Finish();
    QCOMPARE(f.sink.Texts(), (QStringList{"String 0,3-1,3"}));
}

void TestStates::listenersHearEnteringTokens()
{
    SFixture f;
    CCountingListener listener;
    CTestState *state = f.system.Add(nullptr);
    // Several entering comparers are alternatives: a token that meets one of them may enter.
    state->AddEnterComparer(new CTokenComparer(Delimiter, L"'"));
    state->AddEnterComparer(new CTokenComparer(Delimiter, L"\""));
    state->AddListener(&listener);
    QVERIFY(state->CanEnter(Tok(Delimiter, L"\"", 0)));
    // A refused token is not reported to the listener.
    QVERIFY(!state->CanEnter(Tok(Delimiter, L"`", 0)));
    state->RemoveListener(&listener);
    // This token is accepted too, but the listener has been removed and hears nothing of it.
    QVERIFY(state->CanEnter(Tok(Delimiter, L"'", 0)));
    QCOMPARE(listener.texts, QStringList{"\""});
}

void TestStates::phpOutActivatesTwice()
{
    SFixture f;
    CTestState *base = f.system.Add(CatchAll());
    CTestState *inner = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = base;
        s->AddRule(new CPhpOutRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    QCOMPARE(inner->Process(Tok(Word, L"a", 0)), static_cast<CState *>(base));
    QCOMPARE(base->activations, 2);
    // The parent's nested Process finishes first. Its catch-all rule stays, so it is activated
    // from itself. Then the inner Process ends with the parent as next state and activates it
    // again, this time from the inner state.
    QCOMPARE(base->enteredFrom, (std::vector<CState *>{base, inner}));
}

void TestStates::selfParentEndsRegion_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QStringList>("regions");
    // The text "ab" covers 0 to 2. The semicolon that ends it is in no region, as each of these
    // rules has a single kind.
    const QStringList string{"String 0,0-2,0"};
    QTest::newRow("out rule") << "out" << string;
    QTest::newRow("php out rule") << "php" << string;
    QTest::newRow("php out to itself") << "php-to-state" << string;
    QTest::newRow("php out to itself with enter") << "php-to-state-enter" << string;
    // The compose rule has a kind for its sequence as well, so the semicolon gets a region from 2
    // to 3.
    QTest::newRow("compose rule") << "compose" << QStringList{"String 0,0-2,0", "Other 2,0-3,0"};
}

void TestStates::selfParentEndsRegion()
{
    QFETCH(QString, rule);
    QFETCH(QStringList, regions);
    SFixture f;
    CTestState *state = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // Leaving leads back to the same state. A rule that hands its token on would give it to
        // the state that is already processing it, and that must end instead of going round.
        s->m_pParent = s;
        // One comparer is made for each run, and the branch chosen below hands it to the one rule
        // that is built.
        auto *comparer = new CTokenComparer(Delimiter, L";");
        CStateRuleBase *out = nullptr;
        if (rule == QLatin1String("out"))
            out = new COutRule(comparer, s, m);
        else if (rule == QLatin1String("php"))
            out = new CPhpOutRule(comparer, s, m);
        else if (rule == QLatin1String("php-to-state"))
            out = new CPhpOutToStateRule(comparer, s, s, m);
        else if (rule == QLatin1String("php-to-state-enter"))
            out = new CPhpOutToStateRuleWithEnter(comparer, s, s, m);
        else
            out = (new CComposeRuleOut(s, m))->AddComparer(comparer)->SetRegionId(&f.kinds.other);
        // The kind for the text before the semicolon is added last for each rule. In the compose
        // rule it stays apart from the kind given to the comparer.
        s->AddRule(out->AddRegionId(&f.kinds.string), -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    state->Process(Tok(Word, L"ab", 0));
    QCOMPARE(state->Process(Tok(Delimiter, L";", 2)), static_cast<CState *>(state));
    QCOMPARE(f.sink.Texts(), regions);
    // A mark left behind would make the next token look like one that had come round again.
    QVERIFY(!state->IsProcessing());
}

void TestStates::missingParentStaysInState()
{
    SFixture f;
    // No parent is set here, and the second rule is given a null target.
    CTestState *state = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->AddRule((new CPhpOutRule(new CTokenComparer(LineEnd, L""), s, m))->AddRegionId(&f.kinds.comment), -1);
        s->AddRule((new COutToStateRule(new CTokenComparer(Delimiter, L";"), nullptr, s, m))
                       ->AddRegionId(&f.kinds.other),
                   -1);
        s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
    });
    f.Build();
    state->Process(Tok(Word, L"a", 0));
    // With nobody to hand the line end to, the rule still closes the pending text and the state
    // stays current.
    QCOMPARE(state->Process(Tok(LineEnd, L"\n", 1)), static_cast<CState *>(state));
    state->Process(Tok(Word, L"b", 0, 1));
    QCOMPARE(state->Process(Tok(Delimiter, L";", 1, 1)), static_cast<CState *>(state));
    // Neither the line end nor the semicolon is in a region, and the second region starts afresh
    // with "b" at 0,1.
    QCOMPARE(f.sink.Texts(), (QStringList{"Comment 0,0-1,0", "Other 0,1-1,1"}));
}

void TestStates::cycleOfHandingOnEnds()
{
    SFixture f;
    CTestState *a = nullptr;
    CTestState *b = nullptr;
    a = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        // b is still null when this function is written down. It is captured by reference and read
        // during Build, when both states exist.
        s->m_pParent = b;
        s->AddRule((new CPhpOutRule(new CAllTokenComparer, s, m))->AddRegionId(&f.kinds.base), -1);
    });
    b = f.system.Add([&](CTestState *s, CRegionMaker *m) {
        s->m_pParent = a;
        s->AddRule((new CPhpOutRule(new CAllTokenComparer, s, m))->AddRegionId(&f.kinds.other), -1);
    });
    f.Build();
    f.maker.AppendToken(Tok(Word, L"x", 0));
    // The first state closes "x" from 0 to 1 and hands "y" to the second. That one has nothing
    // open to close and hands "y" back to the first, which is still processing it, so the round
    // ends there.
    CState *next = a->Process(Tok(Word, L"y", 1));
    QCOMPARE(next, static_cast<CState *>(a));
    QCOMPARE(f.sink.Texts(), QStringList{"Base 0,0-1,0"});
    QVERIFY(!a->IsProcessing() && !b->IsProcessing());
}

void TestStates::ruleReplacedWhileApplyingLivesOn()
{
    CTestStatesSystem system;
    // Built on the stack and not through Add, so the system's list does not own it and the test
    // adds its rule by hand.
    CRenewingState state(&system);
    bool deleted = false;
    bool aliveAfterApply = false;
    // The state is both the owner of the rule and its target, so applying the rule calls CanEnter
    // of the state whose list holds it.
    state.AddRule(new CCheckedEnterRule(&state, &state, &deleted, &aliveAfterApply), -1);
    // Process applies the rule at 0, the state accepts the brace and puts a new rule in that
    // place. The old one has to live until its Apply has returned.
    QCOMPARE(state.Process(Tok(Delimiter, L"{", 0)), static_cast<CState *>(&state));
    QVERIFY(aliveAfterApply);
    QVERIFY(deleted); // gone once Process returned
    // The renewal has put a rule in place of the old one and not next to it.
    QCOMPARE(state.GetRulesCount(), 1);
}

QTEST_GUILESS_MAIN(TestStates)
#include "tst_states.moc"
