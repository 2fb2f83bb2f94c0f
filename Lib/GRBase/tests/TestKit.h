#pragma once
// Shared pieces of the lexer library's tests: hand-made tokens, a sink that records
// closed regions, and a small states system whose states the tests build.

#include "Lib/GRBase/GRBase.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace TestKit {

using namespace TE::SyntaxParser;
using TE::CTextPoint;

// A token of any kind, cut as the parser's own tokenizer would.
class CTestToken : public CToken
{
public:
    explicit CTestToken(int kind)
        : m_nKind(kind)
    {}
    bool Accept(wchar_t c) override;
    int GetType() const override { return m_nKind; }

private:
    int m_nKind;
};

// A token with its text at (x, y) and `spaces` blanks in front of it on the same line.
CTestToken Tok(int kind, const std::wstring &text, int x, int y = 0, int spaces = 0);

// "Name x,y-x,y", the kind's name or "-" for none.
QString Describe(const SRegion &region);
QStringList Describe(const std::vector<SRegion> &regions);

class CRegionRecorder : public IStateRegionHandler
{
public:
    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &) override { return true; }
    void End() override {}
    void Complete() override {}
    int OnRegion(const SRegion &region) override;
    std::wstring GetName() override { return L"CRegionRecorder"; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }

    QStringList Texts() const { return Describe(regions); }

    std::vector<SRegion> regions;
    // Runs inside OnRegion when set.
    std::function<void(const SRegion &)> onRegion;
};

// A state whose rules the test writes in a function run by Init.
class CTestState : public CState
{
public:
    using InitFn = std::function<void(CTestState *state, CRegionMaker *maker)>;

    CTestState(CStatesSystemBase *system, InitFn init);
    void Init() override;
    void OnActivate() override { ++activations; }
    void OnEnter(CState *previous) override { enteredFrom.push_back(previous); }

    using CState::AddEnterComparer;

    int activations = 0;
    std::vector<CState *> enteredFrom;

private:
    InitFn m_init;
};

// States added by the test; the first becomes the start state.
class CTestStatesSystem : public CStatesSystemBase
{
public:
    CTestState *Add(CTestState::InitFn init);
    using CStatesSystemBase::AddState;
};

// Region kinds named after what they stand for.
struct SKinds
{
    SKinds();
    CSynRegion base;
    CSynRegion keyword;
    CSynRegion comment;
    CSynRegion string;
    CSynRegion other;
};

} // namespace TestKit
