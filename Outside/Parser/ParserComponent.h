#pragma once
// The syntax parser component: parsed documents, languages and colouring.

#include "Interface/SDKImpl.h"

namespace TE {
namespace SyntaxParser {

class CParserComponent : public TE::SDK::CApplicationComponent
{
public:
    ~CParserComponent() override;
    std::wstring GetComponentName() override { return L"IParserComponent"; }
};

} // namespace SyntaxParser
} // namespace TE
