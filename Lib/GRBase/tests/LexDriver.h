#pragma once
// A small stand-in for the syntax parser: it cuts a text into tokens, drives a host
// states system (and one embedded template system) through the library's contract,
// and hands the closed regions to its region handlers in passes.

#include "TestKit.h"

#include <memory>

namespace TestKit {

class CTestTokenizer : public ITokenizer, public ITokenSource
{
public:
    void SetText(const std::wstring &text);
    // The next token, null at the end of the text. It stays valid until the next call.
    CToken *Next();
    // Drops the rest of the current line (after a states error).
    void SkipLine();

    void AddRecognizer(CToken *token) override;
    ITokenizer *GetTokenizer() override { return this; }

    int recognizersOffered = 0;

private:
    void Advance();

    std::unique_ptr<CSimpleReader> m_pReader;
    bool m_bHave = false;
    wchar_t m_ch = 0;
    CTextPoint m_pos;
    std::vector<std::unique_ptr<CToken>> m_aPending;
    std::vector<std::unique_ptr<CToken>> m_aCurrent;
};

class CLexDriver : public IParser
{
public:
    explicit CLexDriver(bool startAtSpace = false);
    ~CLexDriver() override;

    // The first system is the host; a later one is a template language beside it.
    void SetStatesSystem(CStatesSystemBase *system) override;
    CRegionMaker *GetRegionMaker() override { return &m_maker; }
    void AddRegionHandler(IStateRegionHandler *handler) override;
    void RemoveRegionHandler(IStateRegionHandler *handler) override;

    // One whole-document pass.
    void Parse(const std::wstring &text);

    // Non-zero where the host state allows no template (comments, strings).
    std::function<int(CState *hostState)> embedFlag;

    std::vector<SRegion> regions;
    int statesErrors = 0;
    int tokens = 0;
    CState *lastState = nullptr;
    CTestTokenizer tokenizer;

private:
    class CSink;

    CState *Step(CState *current, const CToken &token);

    std::unique_ptr<CSink> m_pSink;
    CRegionMaker m_maker;
    std::unique_ptr<CStatesSystemBase> m_pHost;
    std::unique_ptr<CStatesSystemBase> m_pEmbedded;
    std::vector<IStateRegionHandler *> m_aHandlers;
    std::vector<IStateRegionHandler *> m_aActive;
};

} // namespace TestKit
