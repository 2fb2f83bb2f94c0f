#pragma once
// The test plug-in's one use of the PHP symbol tree: the type name a handler writes on
// a variable at the end of a pass, which the layer's member completion ("$v->") uses
// until the next pass.

#include "Lib/buffer/TextPoint.h"

#include <string>

namespace TE {
namespace SyntaxParser {
class IGRDocument;
}
} // namespace TE

// Writes type on the variable name declared at (or first seen at) at in the document's
// PHP symbol tree; false when the tree has no such variable.
bool WriteVariableType(TE::SyntaxParser::IGRDocument *document, const std::wstring &name,
                       const TE::Base::CTextPoint &at, const std::wstring &type);
