#include "Outside/Parser/ParserComponent.h"

namespace TE {
namespace SyntaxParser {

CParserComponent::~CParserComponent() = default;

} // namespace SyntaxParser
} // namespace TE
