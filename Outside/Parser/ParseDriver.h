#pragma once
// The document parser: drives a host states system and the languages embedded in it
// over a text, line by line, and keeps for every line the state it starts in and the
// regions closed on it, so an edit re-lexes only from the changed line until the
// lexing is back in step with what it was.

#include "Lib/GRBase/GRBase.h"
#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/ParseTokenizer.h"

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

// A stretch of text in one language.
struct SLanguageArea
{
    std::wstring language;
    CTextPoint start;
    CTextPoint end;
};

class CParseDriver : public IParser
{
public:
    CParseDriver();
    ~CParseDriver() override;
    CParseDriver(const CParseDriver &) = delete;
    CParseDriver &operator=(const CParseDriver &) = delete;

    // The first system is the host; every later one is embedded in it (asked in every
    // state of the other languages, in the order installed). The driver owns them.
    void SetStatesSystem(CStatesSystemBase *system) override;
    CRegionMaker *GetRegionMaker() override { return &m_maker; }
    void AddRegionHandler(IStateRegionHandler *handler) override;
    void RemoveRegionHandler(IStateRegionHandler *handler) override;

    // A whole-document pass over the text.
    void SetText(const std::wstring &text);
    void SetText(const IReader &reader);
    // Re-lexes everything (a pass of kind "whole document").
    void Reparse();
    // Replaces first..second (positions of the current text) by text and re-lexes from
    // the line of first until the lexing is back in step.
    void Replace(const CTextPoint &first, const CTextPoint &second, const std::wstring &text);

    std::wstring GetText() const;
    int GetLinesCount() const { return int(m_aLines.size()); }
    // Every region, in the order the lexing closed them.
    std::vector<SRegion> GetRegions() const;
    const std::vector<SRegion> &GetLineRegions(int line) const;
    // Language stretches in document order; neighbouring regions of one language make
    // one area.
    std::vector<SLanguageArea> GetAreas() const;
    // The language of the region holding the position; the host's when none does.
    std::wstring GetLanguageAt(const CTextPoint &pos) const;

    // Lines lexed by the last pass.
    int GetRelexedLines() const { return m_nRelexed; }
    // Tokens no state took, over the driver's life.
    int GetStatesErrors() const { return m_nStatesErrors; }

private:
    class CSink;
    struct SCheckpoint
    {
        CState *state = nullptr;
        int context = 0;
        std::vector<SLangSnapshot> languages;
        bool hasRegion = false;
        SRegion region;
        bool hasTempRegion = false;
        SRegion tempRegion;

        bool operator==(const SCheckpoint &o) const;
    };
    struct SLine
    {
        std::wstring text;
        std::wstring lineEnd;
        SCheckpoint start;
        std::vector<SRegion> regions;
    };

    SCheckpoint Save(CState *current) const;
    CState *Restore(const SCheckpoint &checkpoint);
    CState *Step(CState *current, const CToken &token);
    // Lexes lines from first on; stops after a line at or past stopFrom whose end state
    // equals the stored start of the next line.
    void Lex(int first, int stopFrom);
    void RunHandlers(const SDocChange &change);
    void ResetAll();
    static std::vector<SLine> Split(const std::wstring &text);

    std::unique_ptr<CSink> m_pSink;
    CRegionMaker m_maker;
    CParseTokenizer m_tokenizer;
    std::vector<std::unique_ptr<CStatesSystemBase>> m_aSystems;
    std::vector<IStateRegionHandler *> m_aHandlers;
    std::vector<SLine> m_aLines;
    // Closed by the end of the text.
    std::vector<SRegion> m_aFinal;
    SCheckpoint m_end;
    std::vector<SRegion> *m_pCollect = nullptr;
    int m_nRelexed = 0;
    int m_nStatesErrors = 0;
};

} // namespace SyntaxParser
} // namespace TE
