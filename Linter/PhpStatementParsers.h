#pragma once
// The statement parsers of the PHP statement checker. One instance of each parser
// serves every statement of its kind at every nesting level: a statement's first token
// is offered to the parsers in a fixed order (the start search), and the first that
// takes it follows the statement to its end, handing nested statements, expressions and
// blocks to the others. A token that does not fit stops the statement with an error
// code; the block around it skips to the end of the statement and goes on.

#include "Linter/PhpSyntaxParser.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {
class IReader;
}

namespace Linter {

// What a parser throws when a token does not fit: the code and the token's index.
struct SStatementError
{
    int code;
    size_t at;
};

// The tokens of one pass with the position of the parser that reads them.
class CPhpTokenCursor
{
public:
    CPhpTokenCursor(std::vector<SPhpToken> tokens, const CPassText &text);

    const SPhpToken &Peek(size_t ahead = 0) const
    {
        const size_t at = m_nPos + ahead;
        return at < m_tokens.size() ? m_tokens[at] : m_end;
    }
    size_t Pos() const { return m_nPos; }
    void SetPos(size_t pos) { m_nPos = pos; }
    void Next()
    {
        if (m_nPos < m_tokens.size())
            ++m_nPos;
    }
    bool AtEnd() const { return m_nPos >= m_tokens.size(); }
    const SPhpToken &At(size_t index) const { return index < m_tokens.size() ? m_tokens[index] : m_end; }
    size_t Size() const { return m_tokens.size(); }
    // The text between two positions, trimmed (conditions, loop variables).
    std::wstring Text(const Base::CTextPoint &from, const Base::CTextPoint &to) const;

    // Nesting of blocks and expressions; past the limit the rest of the pass is not
    // checked (a stack of that depth would not be safe).
    int m_nDepth = 0;
    static constexpr int kMaxDepth = 400;

private:
    std::vector<SPhpToken> m_tokens;
    SPhpToken m_end;
    size_t m_nPos = 0;
    const CPassText &m_text;
};

// Thrown when the nesting gets too deep: the pass ends without further findings.
struct SNestingTooDeep
{};

class CCompoundStatementParser;
class CIfElseParser;
class CSwitchParser;
class CFunctionStatementParser;
class CForeachParser;
class CWhileParser;
class CForParser;
class CClassParser;
class CGlobalExpressionParser;
class CStaticExpressionParser;
class CConstExpressionParser;
class CTryCatchParser;
class CNamespaceParser;
class CExpressionStatementParser;
class CStatementParser;

// The parsers of one checker, in the order the start search offers them a token.
struct SStatementParsers
{
    SStatementParsers(CPhpTokenCursor &cursor, CParentParser &parent);
    ~SStatementParsers();

    CPhpTokenCursor &cursor;
    CParentParser &parent;
    CCompoundStatementParser *compound;
    CIfElseParser *ifElse;
    CSwitchParser *switchParser;
    CFunctionStatementParser *function;
    CForeachParser *foreachParser;
    CWhileParser *whileParser;
    CForParser *forParser;
    CClassParser *classParser;
    CGlobalExpressionParser *global;
    CStaticExpressionParser *staticParser;
    CConstExpressionParser *constParser;
    CTryCatchParser *tryCatch;
    CNamespaceParser *namespaceParser;
    CExpressionStatementParser *expression;
    std::vector<CStatementParser *> ordered;
};

class CStatementParser
{
public:
    explicit CStatementParser(SStatementParsers &all);
    virtual ~CStatementParser() = default;
    CStatementParser(const CStatementParser &) = delete;
    CStatementParser &operator=(const CStatementParser &) = delete;

    // Whether the statement that begins at the cursor is this parser's.
    virtual bool TryStart(const SPhpToken &token) = 0;
    // Follows the statement from its first token to its end.
    virtual void Parse() = 0;
    // A pass begins and ends.
    virtual void Reset() {}
    virtual void Finish() {}

    // Token tests.
    static bool IsIdent(const SPhpToken &t) { return t.kind == SPhpToken::Ident; }
    static bool IsWord(const SPhpToken &t, const wchar_t *lowerWord)
    {
        return t.kind == SPhpToken::Ident && t.lower == lowerWord;
    }
    static bool IsPlain(const SPhpToken &t, const wchar_t *text)
    {
        return t.kind == SPhpToken::Plain && t.text == text;
    }
    static bool IsOpen(const SPhpToken &t, wchar_t c) { return t.kind == SPhpToken::Open && t.text.back() == c; }
    static bool IsClose(const SPhpToken &t, wchar_t c)
    {
        return t.kind == SPhpToken::Close && t.text.back() == c;
    }
    static bool IsTerminator(const SPhpToken &t)
    {
        return t.kind == SPhpToken::Semicolon || t.kind == SPhpToken::CloseTag;
    }
    // "&" of a reference, whichever kind the tokenizer gave it.
    static bool IsAmpersand(const SPhpToken &t)
    {
        return t.kind == SPhpToken::ReferenceSign || IsPlain(t, L"&");
    }
    // A reserved word that cannot stand as a name in an expression.
    static bool IsReserved(const std::wstring &lower);
    // A word that may name a class, function or constant.
    static bool IsNameAllowed(const SPhpToken &t) { return IsIdent(t) && !IsReserved(t.lower); }

protected:
    [[noreturn]] void Fail(int code) const;
    [[noreturn]] void FailAt(int code, size_t at) const;
    void Expect(bool ok, int code) const
    {
        if (!ok)
            Fail(code);
    }
    const SPhpToken &Peek(size_t ahead = 0) const { return m_cur.Peek(ahead); }
    void Next() { m_cur.Next(); }
    // A ";" or "?>" ends the statement; the end of the text does too; anything else is
    // the code's error.
    void ExpectTerminator(int code);
    // Skips a bracketed group from its opener to the matching closer; a ";" inside it
    // is the code's error (0: allowed).
    void SkipGroup(int semicolonCode);
    // A type: names, "?", "|", "&", "(", ")"; false when there was none.
    bool ParseType();
    // Adds a warning (type 2) to the pass's findings.
    void Warn(int code, const Base::CTextPoint &begin, const Base::CTextPoint &end);

    // Guards one level of nesting.
    struct SDepth
    {
        explicit SDepth(CPhpTokenCursor &cursor);
        ~SDepth() { --m_cursor.m_nDepth; }
        CPhpTokenCursor &m_cursor;
    };

    SStatementParsers &m_all;
    CPhpTokenCursor &m_cur;
};

// Blocks: "{" statements "}", and every statement list (a file, a branch of the colon
// syntax, a case of a switch). It also runs the start search.
class CCompoundStatementParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override { return IsOpen(token, L'{'); }
    void Parse() override;
    // One statement at the cursor: the first parser that takes its token follows it.
    void ParseStatement();
    // Statements up to a token that stop() accepts (not taken) or the end of the text.
    // A statement with an error is reported and skipped; the next one is checked.
    template<typename Stop>
    void ParseStatements(Stop stop);
    // The statements of the whole pass.
    void ParseFile();
    // After an error at the token: skips to the end of the statement.
    void Recover(size_t at);
};

class CIfElseParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override;
    void Parse() override;
    void Reset() override;
    // Conditions of one chain written the same are reported here, as warnings.
    void Finish() override;

private:
    struct SRange
    {
        Base::CTextPoint begin;
        Base::CTextPoint end;
    };
    // "(" condition ")", recorded in the chain.
    void ParseCondition(std::vector<SRange> &chain);
    // The body after a condition or "else": a statement; a ";" there is odd.
    void ParseBody();

    std::vector<std::vector<SRange>> m_chains;
    CAErrors m_warnings;
};

class CSwitchParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override;
    void Parse() override;
};

class CTryCatchParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override;
    void Parse() override;

private:
    void ParseCatch();
    void ParseBlock(int code);
};

class CForParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override { return IsWord(token, L"for"); }
    void Parse() override;
};

class CWhileParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override { return IsWord(token, L"while") || IsWord(token, L"do"); }
    void Parse() override;

    // The body of a loop or of "declare": a statement, ";" (odd), or ":" statements
    // and the closing word with its ";".
    void ParseLoopBody(const wchar_t *endWord);
};

class CForeachParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override { return IsWord(token, L"foreach"); }
    void Parse() override;
    void Reset() override { m_scopes.clear(); }

private:
    struct SScope
    {
        std::wstring key, value;
        Base::CTextPoint keyBegin, keyEnd, valueBegin, valueEnd;
    };
    void AddWarningOnce(int code, const Base::CTextPoint &begin, const Base::CTextPoint &end);

    // The loops around the one being read, innermost last.
    std::vector<SScope> m_scopes;
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> m_warned;
};

class CFunctionStatementParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override;
    void Parse() override;
    // A declaration from "function", functions and methods; a ";" for the body ends
    // an abstract or interface method.
    void ParseDeclaration();
    // A closure or arrow function from "function" or "fn", inside an expression.
    void ParseAnonymous();
};

class CClassParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override;
    void Parse() override;
    // "new class (...) extends ... implements ... { ... }", from "class".
    void ParseAnonymous();

private:
    void ParseHeaderAndBody(bool isEnum);
    void ParseNameList();
    void ParseBody();
    void ParseMember();
};

class CNamespaceParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override;
    void Parse() override;

private:
    void ParseUse();
    void ParseUseName(int code);
};

class CGlobalExpressionParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override { return IsWord(token, L"global"); }
    void Parse() override;
};

class CStaticExpressionParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override;
    void Parse() override;
};

class CConstExpressionParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &token) override { return IsWord(token, L"const"); }
    void Parse() override;
    // "const" [type] NAME "=" expr {"," NAME "=" expr} ";"
    void ParseDeclaration();
};

// Expression statements, and every expression inside the other statements.
class CExpressionStatementParser final : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;
    bool TryStart(const SPhpToken &) override { return true; }
    void Parse() override;

    // One expression; it ends at the first token that cannot continue it, which is
    // left for the caller.
    void ParseExpression();
    // Whether the token can begin an operand.
    bool CanStartOperand(const SPhpToken &t) const;
    // "(" arguments ")" at the cursor.
    void ParseArguments();

private:
    struct SExprState
    {
        int ternary = 0;
        bool yield = false;
    };
    void ParseUnary(SExprState &state);
    void ParsePrimary();
    void ParsePostfix();
    void ParseNew();
    void ParseArray(wchar_t closer);
    void ParseMatch();
    void ParseMember();
    void ParseVariable();
    void ExpectClose(wchar_t c);
};

// Text helpers of the checker: a blank (CR of a CRLF line end included) and a text
// without its leading and trailing blanks.
bool IsBlank(wchar_t c);
std::wstring Trimmed(const std::wstring &s);

} // namespace Linter
} // namespace TE
