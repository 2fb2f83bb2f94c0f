#pragma once
// Everything a language or template plug-in needs to describe its language to the
// syntax parser: tokens and comparers, states and rules, the region maker, the
// states-system base, syntax regions, the colouriser and code areas.

#include "Lib/GRBase/CodeArea.h"
#include "Lib/GRBase/Colorizer.h"
#include "Lib/GRBase/ColorTarget.h"
#include "Lib/GRBase/ComposeRuleOut.h"
#include "Lib/GRBase/EnterRule.h"
#include "Lib/GRBase/EscapeRule.h"
#include "Lib/GRBase/GRBaseTypes.h"
#include "Lib/GRBase/ICodeArea.h"
#include "Lib/GRBase/IdentToken.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/IStateRegionHandler.h"
#include "Lib/GRBase/ISynRegion.h"
#include "Lib/GRBase/ITokenSource.h"
#include "Lib/GRBase/OutRule.h"
#include "Lib/GRBase/RegionMaker.h"
#include "Lib/GRBase/SimpleRule.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/State.h"
#include "Lib/GRBase/StateRuleBase.h"
#include "Lib/GRBase/StatesSystemBase.h"
#include "Lib/GRBase/SynRegion.h"
#include "Lib/GRBase/Token.h"
#include "Lib/GRBase/TokenComparer.h"
