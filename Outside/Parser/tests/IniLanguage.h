#pragma once
// An INI-like language written the way a language plug-in writes its states on the
// lexer library: "[section]" lines, "key = value" pairs, ";" and "#" comments, and
// quoted values that may span lines, a backslash taking the next token (also a line
// end) into the string. Its string state closes on the quote that opened it by
// replacing its closing rule on every entry, so it keeps memory beyond its state.

#include "Lib/GRBase/GRBase.h"

namespace IniTest {

using namespace TE::SyntaxParser;

struct SIniRegions
{
    SIniRegions();
    CSynRegion base;
    CSynRegion section;
    CSynRegion key;
    CSynRegion equals;
    CSynRegion value;
    CSynRegion number;
    CSynRegion string;
    CSynRegion comment;
};

class CIniStatesSystem : public CStatesSystemBase
{
public:
    // With saveLines the language gives the parser what it keeps between lines (the
    // quote its string closes on), so it can restart inside a string.
    explicit CIniStatesSystem(SIniRegions &regions, bool saveLines = false);
    bool SaveLineState(SLineState &state) const override;
    void RestoreLineState(const SLineState &state) override;

    SIniRegions &regions;
    CState *base = nullptr;
    CState *section = nullptr;
    CState *comment = nullptr;
    CState *key = nullptr;
    CState *value = nullptr;
    CState *string = nullptr;
    CState *escape = nullptr;
    bool saveLines;
};

} // namespace IniTest
