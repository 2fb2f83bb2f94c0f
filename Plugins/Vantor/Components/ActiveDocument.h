#pragma once
// The parsed document of the document shown in the active view.

#include "Interface/IParserComponent.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

// Empty when no view is active or its document is not parsed. Throws what the
// component lookup throws.
SyntaxParser::GRDocumentPtr ActiveParsedDocument(SDK::IApplication *app);

} // namespace Vantor
} // namespace TE
