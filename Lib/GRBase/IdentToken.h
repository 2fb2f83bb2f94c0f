#pragma once
// The identifier recognizer that language states hand to the tokenizer: a letter or
// "_" first, then letters, digits and "_".

#include "Lib/GRBase/Token.h"

namespace TE {
namespace SyntaxParser {

class CIdentToken : public CToken
{
public:
    bool Accept(wchar_t c) override;
    int GetType() const override;
};

} // namespace SyntaxParser
} // namespace TE
