/*
 * Checks PHP source by recursive descent over a token list; it builds no tree and hands errors and
 * warnings to the parent parser. ParseFile is the entry: it resets the statement parsers, walks
 * the tokens through ParseStatements and ParseStatement, then lets each parser finish.
 * ParseStatement picks the parser for a statement, and statement parsers call the expression
 * parser, which comes back to them for closures and anonymous classes. All of them move one shared
 * cursor, so each method must leave it just after what it took. A failed check throws
 * SStatementError, which the nearest statement, member or case-label loop reports before Recover
 * finds a place to resume.
 */
#include "Linter/PhpStatementParsers.h"

#include "Lib/GRBase/reader.h"

#include <algorithm>

namespace TE {
namespace Linter {

using Base::CTextPoint;
using K = SPhpToken;

bool IsBlank(wchar_t c)
{
    // A carriage return of a CRLF line end is a blank like the line feed.
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v';
}

std::wstring Trimmed(const std::wstring &s)
{
    // The half-open range b to e shrinks from both ends. For " a " it goes from 0..3 to 1..2 and
    // gives "a"; for text that is all blanks b meets e first, so the second loop does nothing and
    // the result is empty.
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

namespace {

// Codes of the errors manager's message table.
enum : int {
    // Only 254, 302, 303 and 901 go out through Warn, which leaves the statement running. The
    // other codes belong to failed checks, which abandon the current statement.
    kExpression = 101,
    kMissingSemicolon = 102,
    kFunctionName = 201,
    kFunctionParameter = 202,
    kMissingBrace = 204,
    kIf = 251,
    kElseWithoutIf = 252,
    kSameConditions = 254,
    kForeach = 301,
    kSameKey = 302,
    kSameValue = 303,
    kSwitch = 351,
    kWhile = 401,
    kFor = 451,
    kCatch = 501,
    kClass = 551,
    kNamespace = 601,
    kUse = 602,
    kOddSemicolon = 901
};


// Binary operators that php writes as punctuation.
bool IsBinaryPunctuation(const std::wstring &t)
{
    // "=" and "." are missing because they have token kinds of their own, Assign and Dot, and "?"
    // with ":" needs counting. ParseExpression handles these beside this list.
    static const wchar_t *const kOps[] = {L"+",  L"-",  L"*",  L"/",   L"%",   L"**", L"&",  L"|",  L"^",
                                          L"<<", L">>", L"&&", L"||",  L"??",  L"==", L"!=", L"<>", L"<",
                                          L">",  L"<=", L">=", L"===", L"!==", L"<=>"};
    for (const wchar_t *op : kOps) {
        if (t == op)
            return true;
    }
    return false;
}

bool IsPrefixPunctuation(const std::wstring &t)
{
    // "-", "+" and "&" are in both operator lists, and position decides between them: ParseUnary
    // asks here before an operand, ParseExpression asks for a binary operator after one. In "$a -
    // -$b" the first "-" is binary and the second a prefix.
    return t == L"!" || t == L"-" || t == L"+" || t == L"~" || t == L"@" || t == L"&" || t == L"++" || t == L"--"
           || t == L"..." || t == L"\\";
}

// "(int)", "( string )": one token of the tokenizer.
bool IsCast(const SPhpToken &t)
{
    // The size check keeps out a bare "()", which has no type name between its parentheses.
    return t.kind == K::Plain && t.text.size() > 2 && t.text.front() == L'(' && t.text.back() == L')';
}

// A cast with a blank before its ")" may come as "(type" and ")".
bool IsSplitCast(const SPhpToken &t, const SPhpToken &next)
{
    // The first token holds "(" and at least one more character, so a lone "(" never matches. The
    // caller has to step over both tokens.
    return t.kind == K::Plain && t.text.size() > 1 && t.text.front() == L'(' && next.kind == K::Close
           && next.text == L")";
}

} // namespace

// ---------------------------------------------------------------------------------------

CPhpTokenCursor::CPhpTokenCursor(std::vector<SPhpToken> tokens, const CPassText &text)
    : m_tokens(std::move(tokens))
    , m_text(text)
{
    // m_end becomes an empty range right after the last token, so a position taken from it lies
    // behind all the code. With no tokens at all it keeps its default position.
    if (!m_tokens.empty()) {
        m_end.begin = m_tokens.back().end;
        m_end.end = m_tokens.back().end;
    }
}

std::wstring CPhpTokenCursor::Text(const CTextPoint &from, const CTextPoint &to) const
{
    // An empty or reversed range gives an empty string. The duplicate checks for conditions and
    // loop variables skip empty texts, so such a range never matches another one.
    if (!(from < to))
        return std::wstring();
    return Trimmed(m_text.Get(from, to));
}

SStatementParsers::SStatementParsers(CPhpTokenCursor &c, CParentParser &p)
    : cursor(c)
    , parent(p)
{
    // The CStatementParser constructor only keeps references to this object and its cursor, so the
    // parsers can be created one after another while the later pointers are still unset.
    compound = new CCompoundStatementParser(*this);
    ifElse = new CIfElseParser(*this);
    switchParser = new CSwitchParser(*this);
    function = new CFunctionStatementParser(*this);
    foreachParser = new CForeachParser(*this);
    whileParser = new CWhileParser(*this);
    forParser = new CForParser(*this);
    classParser = new CClassParser(*this);
    global = new CGlobalExpressionParser(*this);
    staticParser = new CStaticExpressionParser(*this);
    constParser = new CConstExpressionParser(*this);
    tryCatch = new CTryCatchParser(*this);
    namespaceParser = new CNamespaceParser(*this);
    expression = new CExpressionStatementParser(*this);
    // The one list that drives Reset, Finish, the choice of a parser for a statement and the
    // deletion in the destructor. A new parser must be added here as well as to its own pointer,
    // or it leaks and is never asked to start a statement. The order is the order of asking, with
    // expression statements last.
    ordered = {compound, ifElse,      switchParser, function,   foreachParser,   whileParser, forParser,
               classParser, global, staticParser, constParser, tryCatch, namespaceParser, expression};
}

SStatementParsers::~SStatementParsers()
{
    for (CStatementParser *parser : ordered)
        delete parser;
}

// ---------------------------------------------------------------------------------------

CStatementParser::CStatementParser(SStatementParsers &all)
    : m_all(all)
    , m_cur(all.cursor)
{}

CStatementParser::SDepth::SDepth(CPhpTokenCursor &cursor)
    : m_cursor(cursor)
{
    // A constructor that throws gets no destructor call, so the count is taken back by hand before
    // the throw. Otherwise it would stay one too high after the unwinding.
    if (++m_cursor.m_nDepth > CPhpTokenCursor::kMaxDepth) {
        --m_cursor.m_nDepth;
        throw SNestingTooDeep();
    }
}

bool CStatementParser::IsReserved(const std::wstring &lower)
{
    // Words that cannot be a plain name in an expression or a label. "static", "enum", "readonly",
    // "array", "list" and "exit" are absent on purpose of the callers' logic: ParsePrimary and the
    // TryStart methods tell their uses apart by the token that follows. The argument must already
    // be in lower case.
    static const wchar_t *const kReserved[] = {
        L"abstract", L"and",      L"as",         L"break",     L"case",       L"catch",     L"class",
        L"clone",    L"const",    L"continue",   L"declare",   L"default",    L"do",        L"echo",
        L"else",     L"elseif",   L"enddeclare", L"endfor",    L"endforeach", L"endif",     L"endswitch",
        L"endwhile", L"extends",  L"final",      L"finally",   L"for",        L"foreach",   L"function",
        L"global",   L"goto",     L"if",         L"implements", L"instanceof", L"insteadof", L"interface",
        L"namespace", L"new",     L"or",         L"private",   L"protected",  L"public",    L"return",
        L"switch",   L"throw",    L"trait",      L"try",       L"use",        L"var",       L"while",
        L"xor",      L"yield",    L"print",      L"include",   L"include_once", L"require", L"require_once",
        L"fn",       L"match"};
    // A quick way out for ordinary names. The longest words listed, "include_once" and
    // "require_once", have 12 characters, so a longer word added to the list needs a higher limit
    // here.
    if (lower.empty() || lower.size() > 12)
        return false;
    for (const wchar_t *word : kReserved) {
        if (lower == word)
            return true;
    }
    return false;
}

void CStatementParser::Fail(int code) const
{
    // The error carries a token index, not a text position. The handler turns the index into a
    // token for the report and also gives it to Recover as the place to start from.
    throw SStatementError{code, m_cur.Pos()};
}

void CStatementParser::FailAt(int code, size_t at) const
{
    throw SStatementError{code, at};
}

void CStatementParser::ExpectTerminator(int code)
{
    if (IsTerminator(Peek())) {
        Next();
        return;
    }
    // The last statement of the text may go without its terminator, so half a line at the end of
    // the file raises no message here.
    if (m_cur.AtEnd())
        return;
    Fail(code);
}

void CStatementParser::SkipGroup(int semicolonCode)
{
    // Expects the cursor on the opening bracket and leaves it after the matching closer. Only
    // depth is counted, so the kinds of bracket are not compared: in "(a[1])" the depth goes 1, 2,
    // 1, 0. What is inside is not parsed. Text that ends first ends the skip without an error.
    int depth = 0;
    while (!m_cur.AtEnd()) {
        const SPhpToken &t = Peek();
        if (t.kind == K::Open) {
            ++depth;
        } else if (t.kind == K::Close) {
            if (--depth <= 0) {
                Next();
                return;
            }
        } else if (t.kind == K::Semicolon && semicolonCode != 0) {
            // With a code given, a semicolon at any depth means the group was never closed, as in
            // "function f($a; ". Failing on it keeps the skip from swallowing the rest of the
            // file. Callers pass 0 where semicolons belong inside.
            Fail(semicolonCode);
        }
        Next();
    }
}

bool CStatementParser::ParseType()
{
    // [?] name {("|" | "&") name}, names possibly in parentheses: "(A&B)|null".
    if (IsPlain(Peek(), L"?"))
        Next();
    // Becomes true once a name was read, and is the result when no name follows. So "?" alone
    // gives false, while "(A&B)|null" passes through depth 1 and back to 0 before "|" and gives
    // true.
    bool seen = false;
    int depth = 0;
    for (;;) {
        while (IsOpen(Peek(), L'(')) {
            ++depth;
            Next();
        }
        if (IsPlain(Peek(), L"\\"))
            Next();
        if (!IsIdent(Peek()))
            return seen;
        Next();
        seen = true;
        while (depth > 0 && IsClose(Peek(), L')')) {
            --depth;
            Next();
        }
        // "&" continues the type only when a name or "(" comes after it. Before a variable it is a
        // by-reference mark and stays for the caller.
        if (!IsPlain(Peek(), L"|") && !(IsAmpersand(Peek()) && (IsIdent(Peek(1)) || IsOpen(Peek(1), L'('))))
            return true;
        Next();
    }
}

void CStatementParser::Warn(int code, const CTextPoint &begin, const CTextPoint &end)
{
    // Sends the warning at once and neither throws nor moves the cursor, so the caller goes on
    // with the same statement. Lines come from y and columns from x, unchanged.
    SCAError warning;
    warning.nStartCol = begin.x;
    warning.nStartLine = begin.y;
    warning.nEndCol = end.x;
    warning.nEndLine = end.y;
    warning.nCode = code;
    warning.nType = 2;
    m_all.parent.AddErrors({warning});
}

// ---------------------------------------------------------------------------------------
// Blocks and the start search

void CCompoundStatementParser::Parse()
{
    // The cursor must be on "{". Statement errors inside the block are caught by ParseStatements,
    // so a mistake in a function body does not make the function, or the expression around a
    // closure, fail as well.
    SDepth depth(m_cur);
    Next(); // "{"
    ParseStatements([](const SPhpToken &t) { return IsClose(t, L'}'); });
    if (IsClose(Peek(), L'}'))
        Next();
}

template<typename Stop>
void CCompoundStatementParser::ParseStatements(Stop stop)
{
    // The stop test sees only tokens at the start of a statement, because nested statements
    // consume their own closers and end words first. The list can also end because the text did,
    // so callers must check which of the two happened.
    while (!m_cur.AtEnd() && !stop(Peek())) {
        const size_t before = m_cur.Pos();
        try {
            ParseStatement();
        } catch (const SStatementError &error) {
            m_all.parent.ReportError(error.code, m_cur.At(error.at));
            Recover(error.at);
        }
        // ParseStatement leaves a "}" where it is, and Recover may stop on one too. If this list's
        // stop test does not accept that token, the position would never change and the loop would
        // not end without this step.
        if (m_cur.Pos() == before)
            Next(); // a token no statement takes
    }
}

void CCompoundStatementParser::ParseFile()
{
    for (CStatementParser *parser : m_all.ordered)
        parser->Reset();
    // SNestingTooDeep is not handled by the loops further down, so it unwinds to here and ends the
    // walk of the file. The warnings and errors sent so far stay, and no message is added for the
    // depth itself.
    try {
        for (;;) {
            ParseStatements([](const SPhpToken &t) { return IsClose(t, L'}'); });
            if (m_cur.AtEnd())
                break;
            Next(); // a "}" that closes no block
        }
    } catch (const SNestingTooDeep &) {
    }
    // Runs after a walk cut short by the depth limit too, so the conditions collected up to that
    // point are still compared.
    for (CStatementParser *parser : m_all.ordered)
        parser->Finish();
}

void CCompoundStatementParser::Recover(size_t at)
{
    // Looks for the end of the broken statement, counting depth from the token of the error. In
    // "if ($a { f(); } else { g(); } h();" with the error at the first "{", it passes both braced
    // bodies and stops at "h", so one mistake gives one message.
    m_cur.SetPos(at);
    int depth = 0;
    while (!m_cur.AtEnd()) {
        const SPhpToken &t = Peek();
        if (t.kind == K::Open) {
            ++depth;
        } else if (t.kind == K::Close) {
            // Brackets opened before the error are not counted, so a closer at depth 0 belongs to
            // something outside. A "}" there stays for the enclosing block to take; a ")" or "]"
            // is skipped.
            if (depth == 0) {
                if (IsClose(t, L'}'))
                    return; // the end of the enclosing block
            } else if (--depth == 0 && IsClose(t, L'}')) {
                // A braced body ended the statement; its "else" or "catch" goes with it.
                Next();
                const SPhpToken &after = Peek();
                if (IsWord(after, L"else") || IsWord(after, L"elseif") || IsWord(after, L"catch")
                    || IsWord(after, L"finally"))
                    continue;
                return;
            }
        } else if (IsTerminator(t) && depth == 0) {
            Next();
            return;
        }
        Next();
    }
}

void CCompoundStatementParser::ParseStatement()
{
    const SPhpToken &t = Peek();
    switch (t.kind) {
    case K::Semicolon:
    case K::CloseTag:
        Next();
        return;
    case K::Close:
        // A ")" or "]" that no statement takes, as after an error: dropped.
        if (!IsClose(t, L'}'))
            Next();
        return;
    case K::Ident:
        // "label:"
        if (!IsReserved(t.lower) && IsPlain(Peek(1), L":") && t.lower != L"default" && t.lower != L"else") {
            Next();
            Next();
            return;
        }
        // The if parser takes the "else" and "elseif" of its own chain, so one that starts a
        // statement has no "if" before it.
        if (t.lower == L"else" || t.lower == L"elseif")
            Fail(kElseWithoutIf);
        if (t.lower == L"endif" || t.lower == L"endwhile" || t.lower == L"endfor" || t.lower == L"endforeach"
            || t.lower == L"endswitch" || t.lower == L"enddeclare") {
            // The end of a colon-syntax statement whose start was not followed.
            Next();
            if (IsTerminator(Peek()))
                Next();
            return;
        }
        // A switch stops its statement lists at these labels and reads them itself. One that
        // arrives here stands outside a switch or inside a nested statement.
        if (t.lower == L"case" || t.lower == L"default")
            Fail(kSwitch);
        if (t.lower == L"echo" || t.lower == L"print") {
            Next();
            for (;;) {
                m_all.expression->ParseExpression();
                if (Peek().kind != K::Comma)
                    break;
                Next();
            }
            ExpectTerminator(kMissingSemicolon);
            return;
        }
        if (t.lower == L"return") {
            Next();
            if (!IsTerminator(Peek()))
                m_all.expression->ParseExpression();
            ExpectTerminator(kMissingSemicolon);
            return;
        }
        if (t.lower == L"break" || t.lower == L"continue") {
            Next();
            if (Peek().kind == K::Number)
                Next();
            ExpectTerminator(kMissingSemicolon);
            return;
        }
        if (t.lower == L"goto") {
            Next();
            Expect(IsIdent(Peek()), kExpression);
            Next();
            ExpectTerminator(kMissingSemicolon);
            return;
        }
        if (t.lower == L"declare") {
            Next();
            Expect(IsOpen(Peek(), L'('), kExpression);
            // Remembers where the parenthesis began so that the directive names can be searched
            // after the group was skipped. "declare(strict_types=1);" returns at its terminator;
            // "declare(ticks=1) { }" goes on to a body like a loop's.
            const size_t open = m_cur.Pos();
            SkipGroup(kExpression);
            if (IsTerminator(Peek())) {
                Next();
                return;
            }
            // "strict_types" takes no body.
            for (size_t i = open; i < m_cur.Pos(); ++i) {
                if (IsWord(m_cur.At(i), L"strict_types"))
                    Fail(kMissingSemicolon);
            }
            m_all.whileParser->ParseLoopBody(L"enddeclare");
            return;
        }
        if (t.lower == L"__halt_compiler") {
            // The rest of the file is data.
            m_cur.SetPos(m_cur.Size());
            return;
        }
        break;
    default:
        break;
    }
    // The first parser that accepts the token gets the statement. TryStart may look at the tokens
    // after it through the cursor, so the cursor must still be on t here. If none accepts, nothing
    // moves and ParseStatements drops the token.
    for (CStatementParser *parser : m_all.ordered) {
        if (parser->TryStart(t)) {
            parser->Parse();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// if, elseif, else

bool CIfElseParser::TryStart(const SPhpToken &token)
{
    return IsWord(token, L"if");
}

void CIfElseParser::Reset()
{
    m_chains.clear();
    m_warnings.clear();
}

void CIfElseParser::ParseCondition(std::vector<SRange> &chain)
{
    Expect(IsOpen(Peek(), L'('), kIf);
    // The range runs from the end of "(" to the start of ")", so it holds the condition's text
    // alone. It is stored only after the ")" was found; a broken condition adds nothing to the
    // chain.
    const CTextPoint start = Peek().end;
    Next();
    m_all.expression->ParseExpression();
    Expect(IsClose(Peek(), L')'), kIf);
    chain.push_back({start, Peek().begin});
    Next();
}

void CIfElseParser::ParseBody()
{
    // A body of just ";" is legal PHP but usually a slip, as in "if ($a); { f(); }", where the
    // block runs whatever the condition says. Hence a warning and not an error.
    if (Peek().kind == K::Semicolon) {
        Warn(kOddSemicolon, Peek().begin, Peek().end);
        Next();
        return;
    }
    m_all.compound->ParseStatement();
}

void CIfElseParser::Parse()
{
    SDepth depth(m_cur);
    m_chains.emplace_back();
    // An index and not a reference: an "if" nested in a body appends to m_chains too, and the
    // vector may move its elements when it grows.
    const size_t chainIndex = m_chains.size() - 1;
    std::vector<SRange> chain;
    Next(); // "if"
    ParseCondition(chain);
    struct SSave
    {
        // Stores the collected conditions on every way out, including an exception from a body. A
        // chain broken in its third branch still has its first two conditions compared in Finish.
        std::vector<std::vector<SRange>> &chains;
        size_t index;
        std::vector<SRange> &chain;
        ~SSave() { chains[index] = chain; }
    } save{m_chains, chainIndex, chain};

    if (IsPlain(Peek(), L":")) {
        // if (...): ... elseif (...): ... else: ... endif;
        Next();
        // An "if" nested in a branch takes its own "elseif", "else" and "endif", so a word that
        // reaches this test belongs to this chain.
        auto branchEnd = [](const SPhpToken &t) {
            return IsWord(t, L"elseif") || IsWord(t, L"else") || IsWord(t, L"endif");
        };
        for (;;) {
            m_all.compound->ParseStatements(branchEnd);
            const SPhpToken &t = Peek();
            if (IsWord(t, L"elseif")) {
                Next();
                ParseCondition(chain);
                Expect(IsPlain(Peek(), L":"), kIf);
                Next();
            } else if (IsWord(t, L"else")) {
                Next();
                // "else if (...):" is read like "elseif (...):" in the colon form, and the ":"
                // after the condition is required for both, as for a plain "else".
                if (IsWord(Peek(), L"if")) {
                    Next();
                    ParseCondition(chain);
                }
                Expect(IsPlain(Peek(), L":"), kIf);
                Next();
            } else if (IsWord(t, L"endif")) {
                Next();
                ExpectTerminator(kMissingSemicolon);
                return;
            } else {
                return; // the end of the text
            }
        }
    }
    ParseBody();
    // "else if" is handled in this loop and not as a nested statement. Its condition thus joins
    // the same chain for the comparison, and a long run of branches does not add to the nesting
    // depth.
    for (;;) {
        const SPhpToken &t = Peek();
        if (IsWord(t, L"elseif")) {
            Next();
            ParseCondition(chain);
            ParseBody();
        } else if (IsWord(t, L"else")) {
            Next();
            if (IsWord(Peek(), L"if")) {
                Next();
                ParseCondition(chain);
                // A chain begun with a statement or braced body cannot change to the colon form
                // halfway, so the ":" is refused here.
                if (IsPlain(Peek(), L":"))
                    Fail(kIf);
                ParseBody();
                continue;
            }
            ParseBody();
            return;
        } else {
            return;
        }
    }
}

void CIfElseParser::Finish()
{
    // Conditions of one chain written the same.
    std::set<std::pair<int, int>> warned;
    // Keyed by the start of the range, so a condition is marked once however many others equal it.
    // Three equal conditions make three pairs and six calls, but three warnings.
    auto warnOnce = [&](const SRange &range) {
        if (warned.insert({range.begin.y, range.begin.x}).second)
            Warn(kSameConditions, range.begin, range.end);
    };
    for (const std::vector<SRange> &chain : m_chains) {
        if (chain.size() < 2)
            continue;
        std::vector<std::wstring> texts;
        for (const SRange &range : chain)
            texts.push_back(m_cur.Text(range.begin, range.end));
        // Every pair is compared by its trimmed source text. "($a)" and "( $a )" match, while
        // "$a==1" and "$a == 1" do not, because blanks inside the condition count.
        for (size_t i = 0; i < chain.size(); ++i) {
            for (size_t j = i + 1; j < chain.size(); ++j) {
                if (!texts[i].empty() && texts[i] == texts[j]) {
                    warnOnce(chain[i]);
                    warnOnce(chain[j]);
                }
            }
        }
    }
    m_chains.clear();
}

// ---------------------------------------------------------------------------------------
// switch

bool CSwitchParser::TryStart(const SPhpToken &token)
{
    return IsWord(token, L"switch");
}

void CSwitchParser::Parse()
{
    SDepth depth(m_cur);
    Next(); // "switch"
    Expect(IsOpen(Peek(), L'('), kSwitch);
    Next();
    m_all.expression->ParseExpression();
    Expect(IsClose(Peek(), L')'), kSwitch);
    Next();
    bool colon = false;
    if (IsPlain(Peek(), L":"))
        colon = true;
    else
        Expect(IsOpen(Peek(), L'{'), kSwitch);
    Next();
    // The opening token decides which closer ends the body. A "}" does not end the colon form, nor
    // does "endswitch" end the braced one.
    auto bodyEnd = [colon](const SPhpToken &t) {
        return colon ? IsWord(t, L"endswitch") : IsClose(t, L'}');
    };
    auto labelOrEnd = [&bodyEnd](const SPhpToken &t) {
        return bodyEnd(t) || IsWord(t, L"case") || IsWord(t, L"default");
    };
    while (!m_cur.AtEnd() && !bodyEnd(Peek())) {
        const SPhpToken &t = Peek();
        if (IsWord(t, L"case") || IsWord(t, L"default")) {
            // A faulty label is reported here, inside the loop, so the labels and statements after
            // it are still read as part of this switch. Thrown further, the error would leave the
            // remaining cases to be reported as labels outside a switch.
            try {
                const bool isCase = IsWord(t, L"case");
                Next();
                if (isCase)
                    m_all.expression->ParseExpression();
                // PHP accepts ";" after a label as well as ":".
                Expect(IsPlain(Peek(), L":") || Peek().kind == K::Semicolon, kSwitch);
                Next();
            } catch (const SStatementError &error) {
                m_all.parent.ReportError(error.code, m_cur.At(error.at));
                m_all.compound->Recover(error.at);
            }
            continue;
        }
        m_all.compound->ParseStatements(labelOrEnd);
    }
    if (m_cur.AtEnd())
        return;
    Next(); // "}" or "endswitch"
    if (colon)
        ExpectTerminator(kMissingSemicolon);
}

// ---------------------------------------------------------------------------------------
// try, catch, finally

bool CTryCatchParser::TryStart(const SPhpToken &token)
{
    // "catch" and "finally" are accepted as starts too, so a handler separated from its "try" is
    // still parsed with its block.
    return IsWord(token, L"try") || IsWord(token, L"catch") || IsWord(token, L"finally");
}

void CTryCatchParser::ParseBlock(int code)
{
    Expect(IsOpen(Peek(), L'{'), code);
    m_all.compound->Parse();
}

void CTryCatchParser::ParseCatch()
{
    Next(); // "catch"
    Expect(IsOpen(Peek(), L'('), kCatch);
    Next();
    for (;;) {
        Expect(IsNameAllowed(Peek()), kCatch);
        Next();
        if (!IsPlain(Peek(), L"|"))
            break;
        Next();
    }
    // The variable is optional: "catch (A | B)" is complete without one.
    if (Peek().kind == K::VariableSigil) {
        Next();
        Expect(Peek().kind == K::VariableName, kCatch);
        Next();
    }
    Expect(IsClose(Peek(), L')'), kCatch);
    Next();
    ParseBlock(kCatch);
}

void CTryCatchParser::Parse()
{
    SDepth depth(m_cur);
    if (IsWord(Peek(), L"try")) {
        Next();
        ParseBlock(kCatch);
    } else if (IsWord(Peek(), L"finally")) {
        Next();
        ParseBlock(kCatch);
        return;
    }
    for (;;) {
        if (IsWord(Peek(), L"catch")) {
            ParseCatch();
        } else if (IsWord(Peek(), L"finally")) {
            Next();
            ParseBlock(kCatch);
            return;
        } else {
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Loops

void CWhileParser::ParseLoopBody(const wchar_t *endWord)
{
    // Shared by while, for, foreach and declare, with the cursor just after the header. A body is
    // a lone ";" (warned about), a colon list closed by endWord and a terminator, or one
    // statement, which may be a block.
    const SPhpToken &t = Peek();
    if (t.kind == K::Semicolon) {
        Warn(kOddSemicolon, t.begin, t.end);
        Next();
        return;
    }
    if (IsPlain(t, L":")) {
        Next();
        m_all.compound->ParseStatements([endWord](const SPhpToken &token) { return IsWord(token, endWord); });
        if (m_cur.AtEnd())
            return;
        Next();
        ExpectTerminator(kMissingSemicolon);
        return;
    }
    m_all.compound->ParseStatement();
}

void CWhileParser::Parse()
{
    SDepth depth(m_cur);
    // The "while" at the end of a do loop has no body. It expects its terminator directly, because
    // ParseLoopBody would take that ";" for an empty body and warn.
    if (IsWord(Peek(), L"do")) {
        Next();
        m_all.compound->ParseStatement();
        Expect(IsWord(Peek(), L"while"), kWhile);
        Next();
        Expect(IsOpen(Peek(), L'('), kWhile);
        Next();
        m_all.expression->ParseExpression();
        Expect(IsClose(Peek(), L')'), kWhile);
        Next();
        ExpectTerminator(kMissingSemicolon);
        return;
    }
    Next(); // "while"
    Expect(IsOpen(Peek(), L'('), kWhile);
    Next();
    m_all.expression->ParseExpression();
    Expect(IsClose(Peek(), L')'), kWhile);
    Next();
    ParseLoopBody(L"endwhile");
}

void CForParser::Parse()
{
    SDepth depth(m_cur);
    Next(); // "for"
    Expect(IsOpen(Peek(), L'('), kFor);
    Next();
    // The first two clauses end with ";" and the third with ")". Each may be empty, so "for (;;)"
    // passes with no expression read, and each may hold several expressions separated by commas.
    for (int clause = 0; clause < 3; ++clause) {
        const bool last = clause == 2;
        auto isEnd = [last](const SPhpToken &t) { return last ? IsClose(t, L')') : t.kind == K::Semicolon; };
        if (!isEnd(Peek())) {
            for (;;) {
                m_all.expression->ParseExpression();
                if (Peek().kind != K::Comma)
                    break;
                Next();
            }
        }
        Expect(isEnd(Peek()), kFor);
        Next();
    }
    m_all.whileParser->ParseLoopBody(L"endfor");
}

void CForeachParser::AddWarningOnce(int code, const CTextPoint &begin, const CTextPoint &end)
{
    // Keyed by line and column of both ends, since a loop in the middle can be matched twice. With
    // three nested loops over "$v", the second marks the first and itself, the third marks the
    // second again (dropped) and itself: three warnings.
    if (m_warned.insert({{begin.y, begin.x}, {end.y, end.x}}).second)
        Warn(code, begin, end);
}

void CForeachParser::Parse()
{
    SDepth depth(m_cur);
    Next(); // "foreach"
    Expect(IsOpen(Peek(), L'('), kForeach);
    Next();
    // "as" is no operator to ParseExpression, so the expression stops in front of it.
    m_all.expression->ParseExpression();
    Expect(IsWord(Peek(), L"as"), kForeach);
    Next();
    SScope scope;
    Expect(m_all.expression->CanStartOperand(Peek()), kForeach);
    CTextPoint start = Peek().begin;
    m_all.expression->ParseExpression();
    // The end of the last token consumed, so blanks before "=>" or ")" stay out of the range. At
    // least one token was taken since the start, so there is a previous one to read.
    CTextPoint stop = m_cur.At(m_cur.Pos() - 1).end;
    // What was read first turns out to be the key only when "=>" follows. The key is then stored
    // and the same two points are reused for the value.
    if (Peek().kind == K::DoubleArrow) {
        scope.key = m_cur.Text(start, stop);
        scope.keyBegin = start;
        scope.keyEnd = stop;
        Next();
        Expect(m_all.expression->CanStartOperand(Peek()), kForeach);
        start = Peek().begin;
        m_all.expression->ParseExpression();
        stop = m_cur.At(m_cur.Pos() - 1).end;
    }
    scope.value = m_cur.Text(start, stop);
    scope.valueBegin = start;
    scope.valueEnd = stop;
    Expect(IsClose(Peek(), L')'), kForeach);
    Next();

    // Loop variables that an enclosing loop already uses.
    bool keyFound = false;
    bool valueFound = false;
    // Goes from the innermost enclosing loop outwards and stops at the first match, separately for
    // key and value. Both places are marked, the outer variable and the one that reuses it.
    for (auto outer = m_scopes.rbegin(); outer != m_scopes.rend(); ++outer) {
        if (!keyFound && !scope.key.empty() && outer->key == scope.key) {
            AddWarningOnce(kSameKey, outer->keyBegin, outer->keyEnd);
            AddWarningOnce(kSameKey, scope.keyBegin, scope.keyEnd);
            keyFound = true;
        }
        if (!valueFound && !scope.value.empty() && outer->value == scope.value) {
            AddWarningOnce(kSameValue, outer->valueBegin, outer->valueEnd);
            AddWarningOnce(kSameValue, scope.valueBegin, scope.valueEnd);
            valueFound = true;
        }
    }
    const size_t level = m_scopes.size();
    // Pushed only after the comparison, so that the loop does not match itself, and before the
    // body, so that loops inside see it.
    m_scopes.push_back(scope);
    struct SPop
    {
        std::vector<SScope> &scopes;
        size_t level;
        // Runs on exceptions as well, so an error in the body leaves no scope behind to match
        // later, unrelated loops. The min keeps resize from ever adding entries.
        ~SPop() { scopes.resize(std::min(scopes.size(), level)); }
    } pop{m_scopes, level};
    m_all.whileParser->ParseLoopBody(L"endforeach");
}

// ---------------------------------------------------------------------------------------
// Declarations

bool CFunctionStatementParser::TryStart(const SPhpToken &token)
{
    if (!IsWord(token, L"function"))
        return false;
    // "function (" and "function &(" begin a closure: an expression statement.
    size_t ahead = 1;
    // In "function &name(" the name comes after the "&", so the test for "(" must look one token
    // further.
    if (IsAmpersand(Peek(ahead)))
        ++ahead;
    return !IsOpen(Peek(ahead), L'(');
}

void CFunctionStatementParser::Parse()
{
    ParseDeclaration();
}

void CFunctionStatementParser::ParseDeclaration()
{
    SDepth depth(m_cur);
    Next(); // "function"
    if (IsAmpersand(Peek()))
        Next();
    // Any word is allowed, reserved or not, because methods come through here too and may be
    // called "list" or "print".
    Expect(IsIdent(Peek()), kFunctionName);
    Next();
    Expect(IsOpen(Peek(), L'('), kFunctionParameter);
    SkipGroup(kFunctionParameter);
    if (IsPlain(Peek(), L":")) {
        Next();
        Expect(ParseType(), kMissingBrace);
    }
    // A declaration without a body, as for abstract and interface methods.
    if (Peek().kind == K::Semicolon) {
        Next();
        return;
    }
    Expect(IsOpen(Peek(), L'{'), kMissingBrace);
    m_all.compound->Parse();
}

void CFunctionStatementParser::ParseAnonymous()
{
    SDepth depth(m_cur);
    // Noted before the cursor moves on. An arrow function has no "use" list, and its body is an
    // expression after "=>" instead of a block.
    const bool arrow = IsWord(Peek(), L"fn");
    Next(); // "function" or "fn"
    if (IsAmpersand(Peek()))
        Next();
    Expect(IsOpen(Peek(), L'('), kFunctionParameter);
    SkipGroup(kFunctionParameter);
    if (!arrow && IsWord(Peek(), L"use")) {
        Next();
        Expect(IsOpen(Peek(), L'('), kFunctionParameter);
        SkipGroup(kFunctionParameter);
    }
    if (IsPlain(Peek(), L":")) {
        Next();
        Expect(ParseType(), kMissingBrace);
    }
    if (arrow) {
        Expect(Peek().kind == K::DoubleArrow, kExpression);
        Next();
        m_all.expression->ParseExpression();
        return;
    }
    Expect(IsOpen(Peek(), L'{'), kMissingBrace);
    m_all.compound->Parse();
}

bool CClassParser::TryStart(const SPhpToken &token)
{
    if (!IsIdent(token))
        return false;
    const std::wstring &w = token.lower;
    if (w == L"class" || w == L"interface" || w == L"trait")
        return true;
    // "enum" is also an ordinary name, so it starts a declaration only before another name: "enum
    // Suit" does, "enum(1)" is a call. In the same way "readonly (" below is a call and no
    // modifier.
    if (w == L"enum")
        return IsIdent(Peek(1)) && !IsReserved(Peek(1).lower);
    if (w == L"abstract" || w == L"final" || w == L"readonly")
        return !IsOpen(Peek(1), L'(');
    return false;
}

void CClassParser::Parse()
{
    SDepth depth(m_cur);
    while (IsWord(Peek(), L"abstract") || IsWord(Peek(), L"final") || IsWord(Peek(), L"readonly"))
        Next();
    const SPhpToken &kw = Peek();
    Expect(IsWord(kw, L"class") || IsWord(kw, L"interface") || IsWord(kw, L"trait") || IsWord(kw, L"enum"), kClass);
    const bool isEnum = IsWord(kw, L"enum");
    Next();
    Expect(IsIdent(Peek()) && !IsReserved(Peek().lower), kClass);
    Next();
    ParseHeaderAndBody(isEnum);
}

void CClassParser::ParseAnonymous()
{
    SDepth depth(m_cur);
    Next(); // "class"
    if (IsOpen(Peek(), L'('))
        m_all.expression->ParseArguments();
    ParseHeaderAndBody(false);
}

void CClassParser::ParseNameList()
{
    for (;;) {
        Expect(IsNameAllowed(Peek()), kClass);
        Next();
        if (Peek().kind != K::Comma)
            return;
        Next();
    }
}

void CClassParser::ParseHeaderAndBody(bool isEnum)
{
    if (isEnum && IsPlain(Peek(), L":")) {
        Next();
        Expect(ParseType(), kClass);
    }
    // A list is read for every kind of declaration, since an interface may extend several others.
    if (IsWord(Peek(), L"extends")) {
        Next();
        ParseNameList();
    }
    if (IsWord(Peek(), L"implements")) {
        Next();
        ParseNameList();
    }
    Expect(IsOpen(Peek(), L'{'), kClass);
    ParseBody();
}

void CClassParser::ParseBody()
{
    Next(); // "{"
    while (!m_cur.AtEnd() && !IsClose(Peek(), L'}')) {
        const size_t before = m_cur.Pos();
        // Works like ParseStatements but for members: a faulty one is reported and skipped, and
        // the next ones are still checked as members of this class.
        try {
            ParseMember();
        } catch (const SStatementError &error) {
            m_all.parent.ReportError(error.code, m_cur.At(error.at));
            m_all.compound->Recover(error.at);
        }
        if (m_cur.Pos() == before)
            Next();
    }
    if (!m_cur.AtEnd())
        Next(); // "}"
}

void CClassParser::ParseMember()
{
    const SPhpToken &first = Peek();
    if (IsTerminator(first)) {
        Next();
        return;
    }
    if (IsWord(first, L"use")) {
        Next();
        ParseNameList();
        if (IsOpen(Peek(), L'{')) {
            // The adaptation block of a trait holds rules such as "A::f insteadof B;", so
            // semicolons are allowed in it and its content is passed over unparsed.
            SkipGroup(0);
            return;
        }
        ExpectTerminator(kMissingSemicolon);
        return;
    }
    if (IsWord(first, L"case")) {
        Next();
        Expect(IsIdent(Peek()), kExpression);
        Next();
        if (Peek().kind == K::Assign) {
            Next();
            m_all.expression->ParseExpression();
        }
        ExpectTerminator(kMissingSemicolon);
        return;
    }
    bool modifiers = false;
    for (;;) {
        const SPhpToken &t = Peek();
        if (IsWord(t, L"public") || IsWord(t, L"protected") || IsWord(t, L"private") || IsWord(t, L"static")
            || IsWord(t, L"abstract") || IsWord(t, L"final") || IsWord(t, L"readonly") || IsWord(t, L"var")) {
            modifiers = true;
            Next();
            continue;
        }
        break;
    }
    const SPhpToken &t = Peek();
    if (IsWord(t, L"const")) {
        m_all.constParser->ParseDeclaration();
        return;
    }
    if (IsWord(t, L"function")) {
        m_all.function->ParseDeclaration();
        return;
    }
    // A property: [type] $a [= value] {, $b [= value]} ;
    if (t.kind != K::VariableSigil) {
        // Without a modifier only a "$" variable may begin a property, so a stray word fails here.
        // The result of ParseType can be ignored: if it found no type, the check for the variable
        // below fails on the same token.
        Expect(modifiers, kExpression);
        ParseType();
    }
    for (;;) {
        Expect(Peek().kind == K::VariableSigil, kExpression);
        Next();
        Expect(Peek().kind == K::VariableName, kExpression);
        Next();
        if (Peek().kind == K::Assign) {
            Next();
            m_all.expression->ParseExpression();
        }
        if (Peek().kind != K::Comma)
            break;
        Next();
    }
    ExpectTerminator(kMissingSemicolon);
}

bool CNamespaceParser::TryStart(const SPhpToken &token)
{
    if (IsWord(token, L"use"))
        return true;
    // "namespace\f()" is a name; so is "namespace" before "::" or "(".
    return IsWord(token, L"namespace") && !IsPlain(Peek(1), L"\\") && Peek(1).kind != K::ScopeOperator
           && !IsOpen(Peek(1), L'(');
}

void CNamespaceParser::Parse()
{
    SDepth depth(m_cur);
    if (IsWord(Peek(), L"use")) {
        ParseUse();
        return;
    }
    Next(); // "namespace"
    if (IsIdent(Peek())) {
        Next();
        while (IsPlain(Peek(), L"\\") && IsIdent(Peek(1))) {
            Next();
            Next();
        }
    }
    if (IsTerminator(Peek())) {
        Next();
        return;
    }
    Expect(IsOpen(Peek(), L'{'), kNamespace);
    m_all.compound->Parse();
}

void CNamespaceParser::ParseUseName(int code)
{
    // Names joined by "\"; a "\" before "{" begins a group.
    if (IsPlain(Peek(), L"\\"))
        Next();
    for (;;) {
        Expect(IsIdent(Peek()), code);
        Next();
        // Goes on only when a name follows the "\". In "A\{B, C}" it returns with the cursor on
        // the "\", which is how ParseUse recognises a group.
        if (!IsPlain(Peek(), L"\\") || !IsIdent(Peek(1)))
            return;
        Next();
    }
}

void CNamespaceParser::ParseUse()
{
    Next(); // "use"
    if (IsWord(Peek(), L"function") || IsWord(Peek(), L"const"))
        Next();
    for (;;) {
        ParseUseName(kNamespace);
        if (IsPlain(Peek(), L"\\") && IsOpen(Peek(1), L'{')) {
            // A group: use A\{B, C as D, function e};
            Next();
            Next();
            // After a comma the loop comes back to the test for "}", so a trailing comma as in
            // "A\{B, C,}" is accepted.
            for (;;) {
                if (IsClose(Peek(), L'}'))
                    break;
                if (IsWord(Peek(), L"function") || IsWord(Peek(), L"const"))
                    Next();
                ParseUseName(kUse);
                if (IsWord(Peek(), L"as")) {
                    Next();
                    Expect(IsIdent(Peek()), kUse);
                    Next();
                }
                if (Peek().kind == K::Comma) {
                    Next();
                    continue;
                }
                Expect(IsClose(Peek(), L'}'), kUse);
            }
            Next();
        } else if (IsWord(Peek(), L"as")) {
            Next();
            Expect(IsIdent(Peek()), kNamespace);
            Next();
        }
        if (Peek().kind != K::Comma)
            break;
        Next();
    }
    ExpectTerminator(kNamespace);
}

void CGlobalExpressionParser::Parse()
{
    Next(); // "global"
    for (;;) {
        const SPhpToken &t = Peek();
        // Accepts "$a" and also variable variables such as "$$a", whose first "$" is a plain
        // token.
        if (t.kind == K::VariableSigil || IsPlain(t, L"$")) {
            m_all.expression->ParseExpression();
        } else {
            Fail(kExpression);
        }
        if (Peek().kind != K::Comma)
            break;
        Next();
    }
    ExpectTerminator(kExpression);
}

bool CStaticExpressionParser::TryStart(const SPhpToken &token)
{
    // Only "static $a" is a declaration. "static::f()" and "static fn" also begin with this word
    // and are left to the expression parser.
    return IsWord(token, L"static") && Peek(1).kind == K::VariableSigil;
}

void CStaticExpressionParser::Parse()
{
    Next(); // "static"
    for (;;) {
        Expect(Peek().kind == K::VariableSigil, kExpression);
        Next();
        Expect(Peek().kind == K::VariableName, kExpression);
        Next();
        if (Peek().kind == K::Assign) {
            Next();
            m_all.expression->ParseExpression();
        }
        if (Peek().kind != K::Comma)
            break;
        Next();
    }
    ExpectTerminator(kExpression);
}

void CConstExpressionParser::Parse()
{
    ParseDeclaration();
}

void CConstExpressionParser::ParseDeclaration()
{
    Next(); // "const"
    // A typed constant: "const int A = 1".
    if (IsIdent(Peek()) && Peek(1).kind != K::Assign)
        ParseType();
    for (;;) {
        Expect(IsIdent(Peek()), kExpression);
        Next();
        Expect(Peek().kind == K::Assign, kExpression);
        Next();
        m_all.expression->ParseExpression();
        if (Peek().kind != K::Comma)
            break;
        Next();
    }
    ExpectTerminator(kMissingSemicolon);
}

// ---------------------------------------------------------------------------------------
// Expressions

void CExpressionStatementParser::Parse()
{
    ParseExpression();
    ExpectTerminator(kMissingSemicolon);
}

bool CExpressionStatementParser::CanStartOperand(const SPhpToken &t) const
{
    // Tells whether an operand may begin at t without moving the cursor. "yield" needs it to know
    // whether a value follows, and foreach uses it to fail with its own code instead of the
    // general expression code. Of the reserved words, only those that can begin an expression
    // pass.
    switch (t.kind) {
    case K::VariableSigil:
    case K::VariableName:
    case K::Number:
    case K::StringStart:
    case K::Heredoc:
    case K::ReferenceSign:
        return true;
    case K::Open:
        return t.text.back() == L'(' || t.text.back() == L'[';
    case K::Plain:
        return IsPrefixPunctuation(t.text) || IsCast(t) || (t.text.size() > 1 && t.text.front() == L'(') || t.text == L"$" || t.text == L"<<<" || t.text == L"b<<<";
    case K::Dot:
        return false;
    case K::Ident:
        if (!IsReserved(t.lower))
            return true;
        return t.lower == L"new" || t.lower == L"clone" || t.lower == L"print" || t.lower == L"yield"
               || t.lower == L"throw" || t.lower == L"include" || t.lower == L"include_once"
               || t.lower == L"require" || t.lower == L"require_once" || t.lower == L"function"
               || t.lower == L"fn" || t.lower == L"match";
    default:
        return false;
    }
}

void CExpressionStatementParser::ExpectClose(wchar_t c)
{
    Expect(IsClose(Peek(), c), kExpression);
    Next();
}

void CExpressionStatementParser::ParseExpression()
{
    SDepth depth(m_cur);
    // Precedence is ignored: the loop only checks that operands and operators alternate, so "$a +
    // $b * $c" is three operands in a row of turns. The state is local to each call, so a "?"
    // outside parentheses is never closed by a ":" inside them.
    SExprState state;
    for (;;) {
        ParseUnary(state);
        // After an operand: an operator goes on, anything else ends the expression.
        const SPhpToken &t = Peek();
        if (t.kind == K::Plain) {
            // Counts a "?" that still waits for its ":". The short form "?:" takes both tokens at
            // once and counts nothing.
            if (t.text == L"?") {
                Next();
                if (IsPlain(Peek(), L":"))
                    Next(); // "?:"
                else
                    ++state.ternary;
                continue;
            }
            // A ":" belongs to the expression only while a "?" is open. In "case $a ? 1 : 2:" the
            // first ":" brings the count from 1 to 0 and the second ends the expression, leaving
            // it for the switch.
            if (t.text == L":" && state.ternary > 0) {
                --state.ternary;
                Next();
                continue;
            }
            if (IsBinaryPunctuation(t.text)) {
                Next();
                continue;
            }
            return;
        }
        if (t.kind == K::Dot || t.kind == K::Assign) {
            Next();
            continue;
        }
        // "=>" normally ends an expression, for the array, match or foreach around it. After
        // "yield" one is taken, as in "yield $k => $v"; clearing the flag leaves a second one to
        // the caller.
        if (t.kind == K::DoubleArrow && state.yield) {
            state.yield = false;
            Next();
            continue;
        }
        if (t.kind == K::Ident
            && (t.lower == L"instanceof" || t.lower == L"and" || t.lower == L"or" || t.lower == L"xor")) {
            Next();
            continue;
        }
        return;
    }
}

void CExpressionStatementParser::ParseUnary(SExprState &state)
{
    // Takes any number of prefixes in a row, such as "!(int)-", then one operand with what is
    // attached to it.
    for (;;) {
        const SPhpToken &t = Peek();
        if (t.kind == K::Plain && (IsPrefixPunctuation(t.text) || IsCast(t))) {
            Next();
            continue;
        }
        if (IsSplitCast(t, Peek(1))) {
            Next();
            Next();
            continue;
        }
        if (t.kind == K::ReferenceSign) {
            Next();
            continue;
        }
        if (t.kind != K::Ident)
            break;
        const std::wstring &w = t.lower;
        // ParseNew reads only the class part. The constructor arguments of "new A(1)" are then
        // read by ParsePostfix as if they were a call.
        if (w == L"new") {
            Next();
            ParseNew();
            ParsePostfix();
            return;
        }
        if (w == L"yield") {
            Next();
            // Tells ParseExpression that one "=>" may follow the operand. A "yield" with nothing
            // after it is an operand by itself, so that case returns without asking for one.
            state.yield = true;
            if (IsWord(Peek(), L"from"))
                Next();
            else if (!CanStartOperand(Peek()))
                return; // "yield" alone
            continue;
        }
        if (w == L"clone" || w == L"print" || w == L"throw" || w == L"include" || w == L"include_once"
            || w == L"require" || w == L"require_once") {
            Next();
            continue;
        }
        break;
    }
    ParsePrimary();
    ParsePostfix();
}

void CExpressionStatementParser::ParseVariable()
{
    // "$" "$" ... then a name or "{" expr "}".
    while (IsPlain(Peek(), L"$"))
        Next();
    const SPhpToken &t = Peek();
    if (t.kind == K::VariableSigil) {
        Next();
        Expect(Peek().kind == K::VariableName, kExpression);
        Next();
        return;
    }
    if (t.kind == K::VariableName) {
        Next();
        return;
    }
    if (IsOpen(t, L'{')) {
        Next();
        ParseExpression();
        ExpectClose(L'}');
        return;
    }
    Fail(kExpression);
}

void CExpressionStatementParser::ParsePrimary()
{
    SDepth depth(m_cur);
    const SPhpToken &t = Peek();
    switch (t.kind) {
    case K::VariableSigil:
    case K::VariableName:
        ParseVariable();
        return;
    case K::Number:
        Next();
        return;
    case K::StringStart:
        // Everything up to the closing quote is passed over, variables inside the string included.
        // An unclosed string runs to the end of the text without an error from here.
        Next();
        while (!m_cur.AtEnd() && Peek().kind != K::StringEnd)
            Next();
        Next();
        return;
    case K::Heredoc:
        while (Peek().kind == K::Heredoc || Peek().kind == K::StringText)
            Next();
        return;
    case K::Plain:
        if (t.text == L"$") {
            ParseVariable();
            return;
        }
        if (t.text == L"<<<" || t.text == L"b<<<") {
            Next();
            Expect(Peek().kind == K::Heredoc || Peek().kind == K::StringText, kMissingSemicolon);
            while (Peek().kind == K::Heredoc || Peek().kind == K::StringText)
                Next();
            return;
        }
        break;
    case K::Open:
        if (t.text.back() == L'(') {
            Next();
            ParseExpression();
            ExpectClose(L')');
            return;
        }
        if (t.text.back() == L'[') {
            ParseArray(L']');
            return;
        }
        break;
    case K::Ident: {
        const std::wstring &w = t.lower;
        // "array" and "list" are forms of their own only before "("; elsewhere they are names. The
        // step moves to the bracket, which ParseArray expects under the cursor.
        if ((w == L"array" || w == L"list") && IsOpen(Peek(1), L'(')) {
            Next();
            ParseArray(L')');
            return;
        }
        if (w == L"function" || w == L"fn") {
            m_all.function->ParseAnonymous();
            return;
        }
        // "static" is not a reserved word here, so without this test it would be taken as a plain
        // name and the "function" or "fn" after it would look like a missing semicolon.
        if (w == L"static" && IsIdent(Peek(1)) && (Peek(1).lower == L"function" || Peek(1).lower == L"fn")) {
            Next();
            m_all.function->ParseAnonymous();
            return;
        }
        if (w == L"match" && IsOpen(Peek(1), L'(')) {
            ParseMatch();
            return;
        }
        if (w == L"exit" || w == L"die") {
            Next();
            if (IsOpen(Peek(), L'('))
                ParseArguments();
            return;
        }
        // Must come after the tests for "function", "fn" and "match", which are in the reserved
        // list and yet begin an operand.
        if (IsReserved(w))
            Fail(kExpression);
        Next();
        return;
    }
    default:
        break;
    }
    Fail(kExpression);
}

void CExpressionStatementParser::ParseNew()
{
    while (IsWord(Peek(), L"readonly") || IsWord(Peek(), L"final") || IsWord(Peek(), L"abstract"))
        Next();
    const SPhpToken &t = Peek();
    if (IsWord(t, L"class")) {
        m_all.classParser->ParseAnonymous();
        return;
    }
    if (IsOpen(t, L'(')) {
        Next();
        ParseExpression();
        ExpectClose(L')');
        return;
    }
    if (t.kind == K::VariableSigil || IsPlain(t, L"$")) {
        ParseVariable();
        return;
    }
    Expect(IsIdent(t), kExpression);
    Next();
}

void CExpressionStatementParser::ParseMember()
{
    const SPhpToken &t = Peek();
    // After "->" or "::" any word is a member name, reserved ones included, as in "A::class" or
    // "$a->list".
    if (IsIdent(t)) {
        Next();
        return;
    }
    if (t.kind == K::VariableSigil || IsPlain(t, L"$")) {
        ParseVariable();
        return;
    }
    if (IsOpen(t, L'{')) {
        Next();
        ParseExpression();
        ExpectClose(L'}');
        return;
    }
    Fail(kExpression);
}

void CExpressionStatementParser::ParsePostfix()
{
    // Takes whatever is attached to the operand, in any order and number. "$a->b(1)[0]++" goes
    // through member, arguments, index and "++" in four turns.
    for (;;) {
        const SPhpToken &t = Peek();
        if (IsOpen(t, L'[')) {
            Next();
            // The index may be left out, as in "$a[] = 1".
            if (!IsClose(Peek(), L']'))
                ParseExpression();
            ExpectClose(L']');
        } else if (IsOpen(t, L'(')) {
            ParseArguments();
        } else if (t.kind == K::ObjectOperator || t.kind == K::ScopeOperator) {
            Next();
            ParseMember();
        } else if (IsPlain(t, L"++") || IsPlain(t, L"--")) {
            Next();
        } else {
            return;
        }
    }
}

void CExpressionStatementParser::ParseArguments()
{
    SDepth depth(m_cur);
    Next(); // "("
    if (IsPlain(Peek(), L"...") && IsClose(Peek(1), L')')) {
        // A first-class callable: f(...).
        Next();
        Next();
        return;
    }
    // Starting each turn with the test for ")" covers both an empty list and a trailing comma. A
    // "..." before a value is an ordinary prefix, handled by ParseUnary.
    for (;;) {
        if (IsClose(Peek(), L')')) {
            Next();
            return;
        }
        // A named argument: "name:".
        if (IsIdent(Peek()) && IsPlain(Peek(1), L":")) {
            Next();
            Next();
        }
        ParseExpression();
        if (Peek().kind == K::Comma) {
            Next();
            continue;
        }
        ExpectClose(L')');
        return;
    }
}

void CExpressionStatementParser::ParseArray(wchar_t closer)
{
    SDepth depth(m_cur);
    Next(); // "[" or "("
    for (;;) {
        const SPhpToken &t = Peek();
        if (IsClose(t, closer)) {
            Next();
            return;
        }
        // Skips a place left open, as in "[, $b] = $pair". The comma after an element is taken at
        // the end of a turn, so one seen here has no element before it.
        if (t.kind == K::Comma) {
            Next(); // an empty element of a list
            continue;
        }
        ParseExpression();
        if (Peek().kind == K::DoubleArrow) {
            Next();
            ParseExpression();
            Expect(Peek().kind != K::DoubleArrow, kExpression);
        }
        if (Peek().kind == K::Comma) {
            Next();
            continue;
        }
        ExpectClose(closer);
        return;
    }
}

void CExpressionStatementParser::ParseMatch()
{
    SDepth depth(m_cur);
    // ParsePrimary has already seen "match" followed by "(", so both tokens are taken without a
    // check.
    Next(); // "match"
    Next(); // "("
    ParseExpression();
    ExpectClose(L')');
    Expect(IsOpen(Peek(), L'{'), kExpression);
    Next();
    for (;;) {
        if (IsClose(Peek(), L'}')) {
            Next();
            return;
        }
        if (IsWord(Peek(), L"default")) {
            Next();
        } else {
            // Reads the comma-separated values of one arm. The look at "=>" after a comma allows a
            // trailing one, as in "1, 2, => $x".
            for (;;) {
                ParseExpression();
                if (Peek().kind != K::Comma)
                    break;
                Next();
                if (Peek().kind == K::DoubleArrow)
                    break;
            }
        }
        Expect(Peek().kind == K::DoubleArrow, kExpression);
        Next();
        ParseExpression();
        if (Peek().kind == K::Comma) {
            Next();
            continue;
        }
        ExpectClose(L'}');
        return;
    }
}

} // namespace Linter
} // namespace TE
