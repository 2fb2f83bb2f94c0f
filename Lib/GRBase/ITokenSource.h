#pragma once
// How states reach the syntax parser's tokenizer: they hand it recognizer tokens that
// cut the next token (language states hand a fresh CIdentToken on every activation).

namespace TE {
namespace SyntaxParser {

class CToken;

class ITokenizer
{
public:
    // The tokenizer owns the token from now on and tries it on the next token's first
    // character.
    virtual void AddRecognizer(CToken *token) = 0;

    void AddToken(CToken *token) { AddRecognizer(token); }

protected:
    virtual ~ITokenizer() = default;
};

class ITokenSource
{
public:
    virtual ITokenizer *GetTokenizer() = 0;

protected:
    virtual ~ITokenSource() = default;
};

} // namespace SyntaxParser
} // namespace TE
