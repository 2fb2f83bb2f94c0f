#pragma once
// The calls and code blocks of a document's PHP code, read from its regions in one pass
// without recursion (any nesting depth, any broken text).

#include "Interface/IGRPhpTrees.h"
#include "Outside/Parser/DocAreas.h"

#include <functional>

namespace TE {
namespace SyntaxParser {

struct SPhpTrees
{
    CCallRecordTree calls;
    CCodeBlockTree blocks;
};

// Reads the regions for which isPhp is true.
void BuildPhpTrees(const CRegionView &view, const std::function<bool(size_t region)> &isPhp, SPhpTrees &trees);

// The calls tree of the call records: an unnamed node over the text up to end on top.
void BuildCallsTree(const CCallRecordTree &records, const Base::CTextPoint &end, CCallsTree &tree);

} // namespace SyntaxParser
} // namespace TE
