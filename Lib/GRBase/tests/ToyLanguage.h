#pragma once
// Two small languages written the way a plug-in writes its own: "Toy" (keywords,
// numbers, strings with escapes, "#" line comments, "/* */" block comments, "/" as an
// operator) and the template language "Tpl" ("{ ... }" tags with keywords and quoted
// strings) that embeds itself in Toy.

#include "TestKit.h"

namespace TestKit {

struct SToyRegions
{
    SToyRegions();
    CSynRegion base;
    CSynRegion keyword;
    CSynRegion number;
    CSynRegion string;
    CSynRegion comment;
    CSynRegion op;
    CSynRegion tplDelimiter;
    CSynRegion tplKeyword;
    CSynRegion tplText;
    CSynRegion tplString;
};

class CToyStatesSystem : public CStatesSystemBase
{
public:
    explicit CToyStatesSystem(SToyRegions &regions);

    SToyRegions &regions;
    CState *base = nullptr;
    CState *string = nullptr;
    CState *escape = nullptr;
    CState *lineComment = nullptr;
    CState *slash = nullptr;
    CState *blockComment = nullptr;
};

// No template inside Toy's comments, strings and after a "/".
int ToyEmbedFlag(CState *hostState);

class CTplStatesSystem : public CStatesSystemBase
{
public:
    explicit CTplStatesSystem(SToyRegions &regions);
    CState *GetEmbeddedState(CState *hostState, int flag) override;

    SToyRegions &regions;
    CState *tag = nullptr;
    CState *string = nullptr;
};

} // namespace TestKit
