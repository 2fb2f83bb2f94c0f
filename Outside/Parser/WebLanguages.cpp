#include "Outside/Parser/WebLanguages.h"

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/PhpScan.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/StyleLanguages.h"

#include <QString>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <type_traits>

namespace TE {
namespace SyntaxParser {

namespace {

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

// Token texts are compared with literals for every token: sizes first, no strlen.
template<size_t N>
bool Is(const std::wstring &text, const wchar_t (&literal)[N])
{
    if (text.size() != N - 1)
        return false;
    for (size_t i = 0; i + 1 < N; ++i) {
        if (text[i] != literal[i])
            return false;
    }
    return true;
}

// A token that script frameworks put into attribute names besides words, "-" and ":".
bool IsFrameworkNamePiece(const std::wstring &text)
{
    if (text.size() != 1)
        return text == L"::" || text == L"[(" || text == L")]";
    switch (text[0]) {
    case L':':
    case L'.':
    case L'@':
    case L'#':
    case L'*':
    case L'[':
    case L']':
    case L'(':
    case L')':
        return true;
    default:
        return false;
    }
}

// Whether the text equals the lower-case literal, ASCII letters compared caselessly.
bool EqualsAsciiCaseless(const std::wstring &text, const wchar_t *lower)
{
    size_t i = 0;
    for (; lower[i]; ++i) {
        if (i >= text.size())
            return false;
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
        if (c != lower[i])
            return false;
    }
    return i == text.size();
}

// A state whose Process is a function of the states system that owns it.
template<typename System>
class CFnState : public CLangState
{
public:
    using CanEnterFn = bool (*)(System &, const CToken &);
    using OnEnterFn = void (*)(System &, CState *);
    explicit CFnState(System *system)
        : CLangState(system)
        , m_system(*system)
    {}

    CanEnterFn m_canEnter = nullptr;
    OnEnterFn m_onEnter = nullptr;
    bool CanEnter(const CToken &token) override { return m_canEnter && m_canEnter(m_system, token); }
    void OnEnter(CState *previous) override
    {
        if (m_onEnter)
            m_onEnter(m_system, previous);
    }

protected:
    System &m_system;
};

// The function is part of the type: Process calls it directly, with nothing to copy
// or free per document.
template<typename System, typename Fn>
class CFnStateOf final : public CFnState<System>
{
public:
    CFnStateOf(System *system, Fn fn)
        : CFnState<System>(system)
        , m_fn(fn)
    {}
    CState *Process(const CToken &token) override
    {
        return m_fn(this->m_system, *this, token);
    }

private:
    Fn m_fn;
};

template<typename System, typename Fn>
CFnStateOf<System, Fn> *MakeState(System *system, Fn fn)
{
    static_assert(std::is_convertible<Fn, CState *(*)(System &, CFnState<System> &, const CToken &)>::value,
                  "a state's function keeps no data: states are made for every document");
    return new CFnStateOf<System, Fn>(system, fn);
}

// Keyword lists are sorted once per program.
std::vector<std::wstring> SortedList(const wchar_t *const *begin, const wchar_t *const *end)
{
    std::vector<std::wstring> list(begin, end);
    std::sort(list.begin(), list.end());
    return list;
}

// Lets the state take the text between the stops as one token. The stops outlive
// every document (function statics of the languages).
void TakesRuns(CState *state, const SRunStops &stops)
{
    static_cast<CLangState *>(state)->m_pRunStops = &stops;
}

// Stops for a state that takes a line end as it takes the text before it.
SRunStops WithLineEnd(const wchar_t *chars)
{
    SRunStops stops(chars);
    stops.lineEnd = true;
    return stops;
}

// Stops for code: every word comes whole, and so do the marks (the characters that
// may start them); the punctuation between joins, with the line end.
SRunStops CodeStops(const wchar_t *marks)
{
    SRunStops stops = WithLineEnd(marks);
    stops.AddWordChars();
    return stops;
}

// A quote as a type: each quote's state has its own function and stores nothing.
template<wchar_t C>
using Quote = std::integral_constant<wchar_t, C>;

bool IsQuote(const CToken &token, wchar_t quote)
{
    return token.m_sText.size() == 1 && token.m_sText[0] == quote;
}

// Every line start stores the open strings and expressions of PHP and the tag being
// read in HTML: bounded, so no input makes that cost grow with the text. Real code
// nests strings in expressions a level or two deep.
constexpr size_t kMaxNest = 16;
constexpr size_t kMaxTagName = 64;
constexpr size_t kMaxLabel = 256;

} // namespace

// --- PHP ------------------------------------------------------------------------------

namespace {

// Sorted, lower case.
const wchar_t *const kPhpKeywords[] = {
    L"abstract", L"and", L"array", L"as", L"break", L"callable", L"case", L"catch", L"class",
    L"clone", L"const", L"continue", L"declare", L"default", L"die", L"do", L"echo", L"else",
    L"elseif", L"empty", L"enddeclare", L"endfor", L"endforeach", L"endif", L"endswitch",
    L"endwhile", L"enum", L"eval", L"exit", L"extends", L"false", L"final", L"finally", L"fn",
    L"for", L"foreach", L"function", L"global", L"goto", L"if", L"implements", L"include",
    L"include_once", L"instanceof", L"insteadof", L"interface", L"isset", L"list", L"match",
    L"namespace", L"new", L"null", L"or", L"print", L"private", L"protected", L"public",
    L"readonly", L"require", L"require_once", L"return", L"static", L"switch", L"throw", L"trait",
    L"true", L"try", L"unset", L"use", L"var", L"while", L"xor", L"yield"};

using R = IStatesRegistry;
using Expect = CPhpStatesSystem::EExpect;

// A character of a heredoc label: PHP takes every byte beyond ASCII as one.
inline bool IsLabelChar(wchar_t c)
{
    return PhpScan::IsLabelChar(c);
}

// A token that may be part of a heredoc label: a word, a number, or a character beyond
// ASCII that the tokenizer gives alone.
inline bool IsLabelPiece(const CToken &token)
{
    const int type = token.GetType();
    return type == Word || type == Identifier || type == Number
           || (token.m_sText.size() == 1 && static_cast<unsigned>(token.m_sText[0]) >= 0x80);
}

// The word in lower case, when it is short ASCII (as long as a keyword may be); empty
// otherwise. Kept in the buffer: names come with almost every token.
struct SLowerWord
{
    wchar_t buffer[16];
    std::wstring_view Of(std::wstring_view word)
    {
        if (word.size() > std::size(buffer))
            return std::wstring_view();
        for (size_t i = 0; i < word.size(); ++i) {
            wchar_t c = word[i];
            if (c >= L'A' && c <= L'Z')
                c = wchar_t(c - L'A' + L'a');
            else if (c > 0x7F)
                return std::wstring_view();
            buffer[i] = c;
        }
        return std::wstring_view(buffer, word.size());
    }
};

// Compared with the words as views of their known length (no length counted per call).
using namespace std::string_view_literals;

// The token kind of a keyword, and what it makes of the name after it.
ISynRegion *KeywordKind(const CPhpStatesSystem &php, std::wstring_view lower, std::wstring_view line,
                        size_t after, Expect &expect)
{
    expect = Expect::None;
    const wchar_t next = PhpScan::NextChar(line, after);
    switch (lower[0]) {
    case L'a':
        if (lower == L"abstract"sv)
            return php.T(R::ClassHeaderKeyword);
        if (lower == L"as"sv) {
            expect = Expect::AliasName;
            return php.T(R::Word);
        }
        break;
    case L'b':
        if (lower == L"break"sv)
            return php.T(R::LanguageConstructKeyword);
        break;
    case L'c':
        if (lower == L"class"sv) {
            expect = Expect::ClassName;
            return php.T(R::ClassKeyword);
        }
        if (lower == L"const"sv) {
            expect = Expect::ConstantName;
            return php.T(R::Word);
        }
        if (lower == L"continue"sv)
            return php.T(R::LanguageConstructKeyword);
        if (lower == L"clone"sv)
            return php.T(R::PrefixKeyword);
        if (lower == L"case"sv) {
            expect = Expect::CaseName;
            return php.T(R::Word);
        }
        break;
    case L'd':
        if (lower == L"die"sv)
            return php.T(R::LanguageConstructKeyword);
        break;
    case L'e':
        if (lower == L"echo"sv || lower == L"exit"sv)
            return php.T(R::LanguageConstructKeyword);
        if (lower == L"extends"sv) {
            expect = Expect::HeaderName;
            return php.T(R::ExtendsKeyword);
        }
        if (lower == L"enum"sv && PhpScan::IsLabelStart(next)) {
            expect = Expect::EnumName;
            return php.T(R::ClassHeaderKeyword);
        }
        break;
    case L'f':
        if (lower == L"function"sv || lower == L"fn"sv) {
            expect = lower == L"fn"sv ? Expect::None : Expect::FunctionName;
            return php.T(R::FunctionKeyword);
        }
        if (lower == L"final"sv)
            return php.T(R::ClassHeaderKeyword);
        break;
    case L'g':
        if (lower == L"goto"sv)
            return php.T(R::LanguageConstructKeyword);
        break;
    case L'i':
        if (lower == L"interface"sv) {
            expect = Expect::InterfaceName;
            return php.T(R::InterfaceKeyword);
        }
        if (lower == L"implements"sv) {
            expect = Expect::HeaderName;
            return php.T(R::ClassHeaderKeyword);
        }
        if (lower == L"include"sv || lower == L"include_once"sv)
            return php.T(R::LanguageConstructKeyword);
        break;
    case L'n':
        if (lower == L"new"sv)
            return php.T(R::PrefixKeyword);
        if (lower == L"namespace"sv) {
            expect = Expect::NamespaceName;
            return php.T(R::Word);
        }
        break;
    case L'p':
        if (lower == L"print"sv)
            return php.T(R::LanguageConstructKeyword);
        break;
    case L'r':
        if (lower == L"return"sv || lower == L"require"sv || lower == L"require_once"sv)
            return php.T(R::LanguageConstructKeyword);
        if (lower == L"readonly"sv)
            return php.T(R::ClassHeaderKeyword);
        break;
    case L's':
        if (lower == L"static"sv)
            return php.T(R::StaticKeyword);
        break;
    case L't':
        if (lower == L"trait"sv) {
            expect = Expect::TraitName;
            return php.T(R::ClassHeaderKeyword);
        }
        if (lower == L"throw"sv)
            return php.T(R::LanguageConstructKeyword);
        break;
    case L'v':
        if (lower == L"var"sv)
            return php.T(R::VarKeyword);
        break;
    case L'y':
        if (lower == L"yield"sv)
            return php.T(R::LanguageConstructKeyword);
        break;
    default:
        break;
    }
    return php.T(R::Word);
}

// The kind of a name (with its namespace parts) of length units at x, by what stands
// before and after it; what it makes of the next name is left in m_eExpect.
// word: the name is the tokenizer's word (no namespace separator in it).
ISynRegion *
NameKind(CPhpStatesSystem &php, std::wstring_view line, size_t x, size_t length, bool word)
{
    const std::wstring_view name = line.substr(x, length);
    const Expect expect = php.m_eExpect;
    php.m_eExpect = Expect::None;
    size_t afterAt = 0;
    const wchar_t after = PhpScan::NextChar(line, x + length, &afterAt);
    const bool simple = word || name.find(L'\\') == std::wstring_view::npos;
    SLowerWord lowerWord;
    auto isKeyword = [&]() { return simple && php.IsPhpKeyword(name); };
    ISynRegion *kind = php.T(R::Word);
    if (expect == Expect::Member) {
        kind = after == L'(' ? php.T(R::CalledFunctionName) : php.T(R::Word);
    } else if (expect == Expect::FunctionName && simple) {
        kind = php.T(R::FunctionName);
    } else if (expect == Expect::ClassName && simple) {
        kind = php.T(R::ClassName);
    } else if (expect == Expect::InterfaceName && simple) {
        kind = php.T(R::InterfaceName);
    } else if (expect == Expect::TraitName && simple) {
        kind = php.T(R::TraitName);
    } else if (expect == Expect::EnumName && simple) {
        kind = php.T(R::EnumName);
    } else if (expect == Expect::AliasName && simple && !isKeyword()) {
        kind = php.T(R::AliasName);
    } else if (expect == Expect::NamespaceName && !(after == L'\\' || after == L'(')) {
        kind = php.T(R::NamespaceName);
    } else if (expect == Expect::CaseName && simple && (after == L'=' || after == L';')
               && !(after == L'=' && afterAt + 1 < line.size() && (line[afterAt + 1] == L'=' || line[afterAt + 1] == L'>'))) {
        kind = php.T(R::EnumCaseName);
    } else if (expect == Expect::ConstantName && simple && after == L'=') {
        kind = php.T(R::ConstantName);
    } else if (expect == Expect::HeaderName && !isKeyword()) {
        kind = php.T(R::Name);
        // "implements A, B": the names after a comma are the header's too.
        php.m_eExpect = Expect::HeaderName;
    } else {
        Expect next = Expect::None;
        const std::wstring_view lower = simple && isKeyword() ? lowerWord.Of(name) : std::wstring_view();
        if (!lower.empty()) {
            kind = KeywordKind(php, lower, line, x + length, next);
            // A constant's type comes before its name ("const int A = 1").
            if (expect == Expect::ConstantName && kind == php.T(R::Word))
                next = Expect::ConstantName;
        } else if (after == L'(') {
            kind = php.T(R::CalledFunctionName);
        } else if (expect == Expect::ConstantName) {
            next = Expect::ConstantName;
        }
        php.m_eExpect = next;
    }
    return kind;
}

// A name at the token: one region of the name's length.
CState *CodeName(CPhpStatesSystem &php,
                 const CToken &token,
                 std::wstring_view line,
                 size_t x,
                 size_t length,
                 bool word)
{
    return php.Spanning(token, NameKind(php, line, x, length, word), length, php.code, true);
}

// The length of php's operator token or cast at x; op tells which operator.
size_t OperatorLength(std::wstring_view line, size_t x, PhpScan::EOp &op, bool &cast)
{
    op = PhpScan::EOp::Plain;
    const size_t castLength = line[x] == L'(' ? PhpScan::CastLength(line, x) : 0;
    cast = castLength > 0;
    return cast ? castLength : PhpScan::OperatorLength(line, x, op);
}

// The kind of the operator of length units at x (OperatorLength), and what it makes
// of the next name: punctuation in code, casts, brackets, "&" of a by-reference
// function.
ISynRegion *OperatorKind(CPhpStatesSystem &php,
                         std::wstring_view line,
                         size_t x,
                         size_t length,
                         PhpScan::EOp op,
                         bool cast)
{
    const Expect expect = php.m_eExpect;
    php.m_eExpect = Expect::None;
    if (cast)
        return php.T(R::Plain);
    ISynRegion *kind = php.T(R::Plain);
    switch (op) {
    case PhpScan::EOp::Assign:
        kind = php.T(R::Assign);
        break;
    case PhpScan::EOp::ObjectOperator:
        kind = php.T(R::ObjectOperator);
        php.m_eExpect = Expect::Member;
        php.m_bProperty = true;
        break;
    case PhpScan::EOp::ScopeOperator:
        kind = php.T(R::ScopeOperator);
        php.m_eExpect = Expect::Member;
        break;
    case PhpScan::EOp::DoubleArrow:
        kind = php.T(R::DoubleArrow);
        break;
    case PhpScan::EOp::Dot:
        kind = php.T(R::Dot);
        break;
    case PhpScan::EOp::Comma:
        kind = php.T(R::Comma);
        if (expect == Expect::HeaderName)
            php.m_eExpect = Expect::HeaderName;
        break;
    case PhpScan::EOp::Semicolon:
        kind = php.T(R::Semicolon);
        break;
    case PhpScan::EOp::Open:
        kind = php.T(R::Open);
        // Bounded: the count is kept at every line start.
        if (php.m_nAttribute > 0 && line[x] == L'[' && php.m_nAttribute < 10000)
            ++php.m_nAttribute;
        break;
    case PhpScan::EOp::Close:
        kind = php.T(R::Close);
        if (php.m_nAttribute > 0 && line[x] == L']')
            --php.m_nAttribute;
        break;
    case PhpScan::EOp::Plain:
        if (length == 1 && line[x] == L'&' && expect == Expect::FunctionName) {
            kind = php.T(R::ReferenceSign);
            php.m_eExpect = Expect::FunctionName;
        }
        break;
    }
    return kind;
}

CState *CodeOperator(CPhpStatesSystem &php, const CToken &token, std::wstring_view line, size_t x)
{
    PhpScan::EOp op;
    bool cast;
    const size_t length = OperatorLength(line, x, op, cast);
    return php.Spanning(
        token, OperatorKind(php, line, x, length, op, cast), length, php.code, true);
}

// A token of PHP code that is no tag end, comment, string or variable.
CState *CodeToken(CPhpStatesSystem &php, const CToken &token)
{
    php.m_bProperty = false;
    const std::wstring_view line = php.LineText();
    const size_t x = size_t(token.m_ptStart.x);
    if (x + token.m_sText.size() > line.size() || token.m_sText.empty() || line[x] != token.m_sText[0]) {
        // Not read from the line (a recognizer's token): one token as it is.
        php.m_eExpect = Expect::None;
        php.Single(token, php.T(R::Plain));
        return php.code;
    }
    const wchar_t c = line[x];
    if (PhpScan::IsDigit(c) || (c == L'.' && x + 1 < line.size() && PhpScan::IsDigit(line[x + 1]))) {
        php.m_eExpect = Expect::None;
        return php.Spanning(token, php.T(R::Number), PhpScan::NumberLength(line, x), php.code, true);
    }
    if (PhpScan::IsLabelStart(c) || (c == L'\\' && PhpScan::QualifiedLength(line, x) > 0)) {
        // The tokenizer's word is php's whole name unless a namespace separator or a
        // character beyond ASCII (a letter of a name to php) follows it.
        const size_t end = x + token.m_sText.size();
        const bool whole = token.GetType() == Word
                           && (end == line.size()
                               || (line[end] != L'\\' && static_cast<unsigned>(line[end]) < 0x80));
        size_t length = whole ? token.m_sText.size() : PhpScan::QualifiedLength(line, x);
        // "namespace\name" is one relative name.
        SLowerWord lower;
        if (length == 9 && x + 10 < line.size() && line[x + 9] == L'\\'
            && lower.Of(line.substr(x, 9)) == L"namespace"sv) {
            const size_t restLength = PhpScan::QualifiedLength(line, x + 9);
            if (restLength > 1)
                length += restLength;
        }
        return CodeName(php, token, line, x, length, whole && length == token.m_sText.size());
    }
    return CodeOperator(php, token, line, x);
}

} // namespace

CPhpStatesSystem::CPhpStatesSystem()
    : CLangSystem(L"PHP")
{
    m_bCaseless = true;
    using S = CPhpStatesSystem;
    using St = CFnState<S>;
    CStatesRegistry &registry = CStatesRegistry::Get();
    for (int k = 0; k < R::PhpKindCount; ++k)
        m_aTok[k] = registry.GetPhpKind(R::EPhpKind(k));
    for (int k = 0; k < R::IgnorableCount; ++k)
        m_aIgn[k] = registry.GetIgnorableKind(R::EIgnorable(k));

    auto *tag = MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        php.Single(token, php.T(R::PhpOpenTag));
        php.m_eExpect = Expect::None;
        php.m_bProperty = false;
        return php.code;
    });
    tag->m_canEnter = [](S &, const CToken &token) {
        return token.GetType() == Delimiter
               && (Is(token.m_sText, L"<?=") || EqualsAsciiCaseless(token.m_sText, L"<?php"));
    };
    tag->m_onEnter = [](S &php, CState *previous) { php.m_pReturn = previous; };
    tag->m_cEnterFirst = L'<';
    openTag = AddState(tag);

    // "?>" ends PHP from code and from line comments.
    static constexpr auto closeTag = [](S &php, const CToken &token) -> CState * {
        php.Single(token, php.T(R::PhpCloseTag));
        php.m_eExpect = Expect::None;
        php.m_bProperty = false;
        CState *back = php.m_pReturn;
        php.m_pReturn = nullptr;
        return back ? back : php.code;
    };

    code = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        const int type = token.GetType();
        if (type == Word || type == Identifier || type == Number) {
            // A binary string: b'...', b"...", b<<<LABEL.
            if (t.size() == 1 && (t[0] == L'b' || t[0] == L'B')) {
                const std::wstring next = php.Peek(token, 3);
                if (!next.empty() && (next[0] == L'\'' || next[0] == L'"' || Is(next, L"<<<"))) {
                    php.m_bProperty = false;
                    php.Flush();
                    php.Put(token, next[0] == L'<' ? php.T(R::Plain) : php.T(R::StringStart));
                    return php.prefixed;
                }
            } else if (t.size() == 15 && t[0] == L'_' && !php.m_bProperty
                       && EqualsAsciiCaseless(t, L"__halt_compiler")) {
                php.Single(token, php.T(R::Word));
                php.m_nHalt = 3;
                return php.haltHead;
            }
            return CodeToken(php, token);
        }
        if (type == LineEnd) {
            // Declarations are read within a line; a line end is no token.
            php.m_eExpect = Expect::None;
            php.Flush();
            return php.code;
        }
        switch (t.empty() ? 0 : t[0]) {
        case L'?':
            if (Is(t, L"?>"))
                return closeTag(php, token);
            break;
        case L'/':
            if (Is(t, L"//")) {
                php.Flush();
                php.m_pLineCommentKind = php.I(R::LineComment);
                php.Put(token, php.m_pLineCommentKind);
                return php.lineComment;
            }
            if (Is(t, L"/*")) {
                php.Flush();
                const std::wstring after = php.Peek(token, 2);
                const bool doc = after.size() == 2 && after[0] == L'*'
                                 && (after[1] == L' ' || after[1] == L'\t' || after[1] == L'\r');
                if (doc || after == L"*") {
                    php.Put(token, php.I(R::DocComment));
                    return php.docComment;
                }
                php.Put(token, php.I(R::BlockComment));
                return php.blockComment;
            }
            break;
        case L'#':
            if (t.size() == 1) {
                const std::wstring_view line = php.LineText();
                const size_t x = size_t(token.m_ptStart.x);
                if (x + 1 < line.size() && line[x + 1] == L'[') {
                    // "#[": the attribute's first bracket is open.
                    php.m_eExpect = Expect::None;
                    php.m_bProperty = false;
                    if (php.m_nAttribute < 10000)
                        ++php.m_nAttribute;
                    // Open now: what T gives is the attribute's kind.
                    return php.Spanning(token, php.T(R::Plain), 2, php.code, true);
                }
                php.Flush();
                php.m_pLineCommentKind = php.I(R::HashComment);
                php.Put(token, php.m_pLineCommentKind);
                return php.lineComment;
            }
            break;
        case L'\'':
        case L'"':
        case L'`':
            if (t.size() == 1) {
                php.Flush();
                php.m_eExpect = Expect::None;
                php.m_bProperty = false;
                return php.prefixed->Process(token);
            }
            break;
        case L'<':
            if (Is(t, L"<<<")) {
                php.Flush();
                php.m_eExpect = Expect::None;
                php.m_bProperty = false;
                return php.prefixed->Process(token);
            }
            break;
        case L'$':
            if (t.size() == 1) {
                const std::wstring_view line = php.LineText();
                const size_t x = size_t(token.m_ptStart.x);
                const size_t name = PhpScan::LabelLength(line, x + 1);
                php.m_eExpect = Expect::None;
                php.m_bProperty = false;
                php.Single(token, name > 0 ? php.T(R::VariableSigil) : php.T(R::Plain));
                if (name == 0)
                    return php.code;
                php.m_nRest = name;
                php.m_pRestKind = php.T(R::VariableName);
                php.m_pRestBack = php.code;
                php.m_bRestFlush = true;
                return php.rest;
            }
            break;
        default:
            break;
        }
        return CodeToken(php, token);
    }));

    rest = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        CState *back = php.m_pRestBack ? php.m_pRestBack : php.code;
        if (php.m_nRest == 0 || IsLineEnd(token) || token.m_ptSpaceStart != token.m_ptStart) {
            // The token ended where the text did not go on.
            if (php.m_bRestFlush)
                php.Flush();
            php.m_nRest = 0;
            return back->Process(token);
        }
        const size_t size = token.m_sText.size();
        if (php.m_pRestKind == php.T(R::VariableName) && php.m_nRest > 0) {
            // The sigil's region is closed: the name is a region of its own.
        }
        if (size >= php.m_nRest && php.m_bRestFlush && !php.m_pPending) {
            // A region of this token alone (a variable's name): put and closed at once.
            php.m_nRest = 0;
            php.Single(token, php.m_pRestKind);
            return back;
        }
        php.Put(token, php.m_pRestKind);
        if (size >= php.m_nRest) {
            php.m_nRest = 0;
            if (php.m_bRestFlush)
                php.Flush();
            return back;
        }
        php.m_nRest -= size;
        return php.rest;
    }));

    // "(", ")" and ";" (or "?>") after "__halt_compiler", comments between them.
    haltHead = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (IsLineEnd(token))
            return php.haltHead;
        if (Is(t, L"//") || Is(t, L"/*") || Is(t, L"#"))
            return php.code->Process(token);
        if (Is(t, L"?>") && php.m_nHalt == 1) {
            php.m_nHalt = 0;
            php.Flush();
            php.Single(token, php.T(R::PhpCloseTag));
            return php.halted;
        }
        if (Is(t, L"?>")) {
            php.m_nHalt = 0;
            return php.code->Process(token);
        }
        php.Single(token, Is(t, L"(")   ? php.T(R::Open)
                          : Is(t, L")") ? php.T(R::Close)
                          : Is(t, L";") ? php.T(R::Semicolon)
                                        : php.T(R::Plain));
        if (--php.m_nHalt > 0)
            return php.haltHead;
        return php.halted;
    }));
    halted = AddState(MakeState<S>(this, [](S &php, St &self, const CToken &token) -> CState * {
        php.Put(token, php.I(R::HaltedData));
        return &self;
    }));

    lineComment = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        if (Is(token.m_sText, L"?>")) {
            php.Flush();
            php.m_nHalt = 0;
            return closeTag(php, token);
        }
        if (IsLineEnd(token)) {
            php.Flush();
            php.m_eExpect = Expect::None;
            return php.AfterComment();
        }
        // A carriage return alone ends the line too.
        if (php.ReturnBefore(token)) {
            php.Flush();
            return php.AfterComment()->Process(token);
        }
        php.Put(token, php.m_pLineCommentKind ? php.m_pLineCommentKind : php.I(R::LineComment));
        return php.lineComment;
    }));

    blockComment = AddState(MakeState<S>(this, [](S &php, St &self, const CToken &token) -> CState * {
        php.Put(token, php.I(R::BlockComment));
        if (Is(token.m_sText, L"*/")) {
            php.Flush();
            return php.AfterComment();
        }
        return &self;
    }));
    docComment = AddState(MakeState<S>(this, [](S &php, St &self, const CToken &token) -> CState * {
        php.Put(token, php.I(R::DocComment));
        if (Is(token.m_sText, L"*/")) {
            php.Flush();
            return php.AfterComment();
        }
        return &self;
    }));

    // The opening of a string, from code or from an expression inside another string
    // (then the whole stays one string region).
    prefixed = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        const bool outer = php.m_aNest.empty();
        if (Is(t, L"'")) {
            php.Put(token, outer ? php.T(R::StringStart) : php.StringKind());
            if (outer)
                php.Flush();
            return php.sqString;
        }
        if (Is(t, L"\"") || Is(t, L"`")) {
            if (php.m_aNest.size() >= kMaxNest) {
                php.Put(token, php.StringKind());
                return php.Resume();
            }
            php.Put(token, outer ? php.T(R::StringStart) : php.StringKind());
            if (outer)
                php.Flush();
            php.m_aNest.push_back(t);
            return Is(t, L"`") ? php.btString : php.dqString;
        }
        if (Is(t, L"<<<")) {
            if (outer)
                php.Put(token, php.T(R::Plain)), php.Flush();
            else
                php.Put(token, php.StringKind());
            php.m_sLabel.clear();
            php.m_bNowdoc = false;
            return php.heredocHead;
        }
        return php.Resume()->Process(token);
    }));

    // Strings end at the first quote that no backslash escapes; single-quoted ones
    // know no expressions. The closing quote of an outermost string is a region of its
    // own.
    sqString = AddState(MakeState<S>(this, [](S &php, St &self, const CToken &token) -> CState * {
        if (IsQuote(token, L'\'') && php.m_aNest.empty()) {
            php.Single(token, php.T(R::StringEnd));
            return php.Resume();
        }
        php.Put(token, php.StringKind());
        if (Is(token.m_sText, L"\\")) {
            php.m_pEscapedIn = &self;
            return php.escape;
        }
        return IsQuote(token, L'\'') ? php.Resume() : &self;
    }));
    auto interpolated = [](auto quote) {
        return [](S &php, St &self, const CToken &token) -> CState * {
            if (IsQuote(token, decltype(quote)::value)) {
                if (php.m_aNest.size() == 1) {
                    php.m_aNest.pop_back();
                    php.Single(token, php.T(R::StringEnd));
                    return php.Resume();
                }
                php.Put(token, php.StringKind());
                if (!php.m_aNest.empty())
                    php.m_aNest.pop_back();
                return php.Resume();
            }
            php.Put(token, php.StringKind());
            CState *next = php.Interpolate(token, &self);
            return next ? next : &self;
        };
    };
    dqString = AddState(MakeState<S>(this, interpolated(Quote<L'"'>())));
    btString = AddState(MakeState<S>(this, interpolated(Quote<L'`'>())));
    escape = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        CState *back = php.m_pEscapedIn ? php.m_pEscapedIn : php.Resume();
        // The tokenizer skips blanks: a backslash before a blank escapes only the blank.
        if (token.m_ptSpaceStart != token.m_ptStart)
            return back->Process(token);
        php.Put(token, php.StringKind());
        if (back == php.heredocBody && IsLineEnd(token))
            return php.heredocLineStart;
        return back;
    }));

    // "{$" or "${" up to the matching "}": code, but all of it belongs to the string.
    interp = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (Is(t, L"'") || Is(t, L"\"") || Is(t, L"`") || Is(t, L"<<<"))
            return php.prefixed->Process(token);
        php.Put(token, php.StringKind());
        if (Is(t, L"//") || (Is(t, L"#") && php.Peek(token, 1) != L"["))
            return php.interpLineComment;
        if (Is(t, L"/*"))
            return php.interpBlockComment;
        if (Is(t, L"{")) {
            if (php.m_aNest.size() < kMaxNest)
                php.m_aNest.emplace_back(L"{");
        } else if (Is(t, L"}")) {
            if (!php.m_aNest.empty())
                php.m_aNest.pop_back();
            return php.Resume();
        }
        return php.interp;
    }));

    interpLineComment = AddState(MakeState<S>(this, [](S &php, St &self, const CToken &token) -> CState * {
        if (php.ReturnBefore(token))
            return php.interp->Process(token);
        php.Put(token, php.StringKind());
        return IsLineEnd(token) ? php.interp : &self;
    }));
    interpBlockComment = AddState(MakeState<S>(this, [](S &php, St &self, const CToken &token) -> CState * {
        php.Put(token, php.StringKind());
        return Is(token.m_sText, L"*/") ? php.interp : &self;
    }));

    // "<<<" [quote] label [quote], then the body from the next line. The label, the
    // body and the closing label are one region.
    static constexpr auto headKind = [](S &php) {
        return php.m_aNest.empty() ? php.T(R::Heredoc) : php.StringKind();
    };
    heredocHead = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        const bool lineBreak = php.ReturnBefore(token);
        if (IsLineEnd(token) || lineBreak) {
            if (php.m_sLabel.empty() || php.m_aNest.size() >= kMaxNest) {
                php.m_sLabel.clear();
                CState *back = php.Resume();
                return back->Process(token);
            }
            ISynRegion *kind = headKind(php);
            php.m_aNest.push_back((php.m_bNowdoc ? L"n" : L"h") + php.m_sLabel);
            php.m_sLabel.clear();
            if (lineBreak)
                return php.heredocLineStart->Process(token);
            php.Put(token, kind);
            return php.heredocLineStart;
        }
        // A label goes on with characters beyond ASCII, letters or not.
        if (IsLabelPiece(token)
            && (php.m_sLabel.empty() ? IsWord(token) || token.GetType() == Delimiter
                                     : token.m_ptSpaceStart == token.m_ptStart)
            && php.m_sLabel.size() + token.m_sText.size() <= kMaxLabel) {
            php.m_sLabel += token.m_sText;
        } else if (Is(token.m_sText, L"'") && php.m_sLabel.empty()) {
            php.m_bNowdoc = true;
        } else if (!Is(token.m_sText, L"'") && !Is(token.m_sText, L"\"")) {
            // Not a heredoc after all.
            php.m_sLabel.clear();
            return php.Resume()->Process(token);
        }
        php.Put(token, headKind(php));
        return php.heredocHead;
    }));
    // A token of a heredoc's body that does not start a line.
    static constexpr auto bodyToken = [](S &php, const CToken &token) -> CState * {
        php.Put(token, php.StringKind());
        if (IsLineEnd(token)) {
            php.m_bDollar = false;
            return php.heredocLineStart;
        }
        // A nowdoc is raw text.
        if (!php.m_aNest.empty() && php.m_aNest.back()[0] == L'n')
            return php.heredocBody;
        CState *next = php.Interpolate(token, php.heredocBody);
        return next ? next : php.heredocBody;
    };
    heredocLineStart = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        if (IsLineEnd(token)) {
            php.Put(token, php.StringKind());
            return php.heredocLineStart;
        }
        // The closing label may be indented; a label that goes on is no end. The
        // tokenizer may have cut the label in pieces: the line says where it ends.
        const std::wstring *open = php.m_aNest.empty() ? nullptr : &php.m_aNest.back();
        const std::wstring &t = token.m_sText;
        if (IsLabelPiece(token) && open && open->size() > t.size()
            && open->compare(1, t.size(), t) == 0) {
            const size_t left = open->size() - 1 - t.size();
            const std::wstring after = php.Peek(token, int(left) + 1);
            if (after.compare(0, left, *open, 1 + t.size(), left) == 0
                && (after.size() == left || !IsLabelChar(after[left]))) {
                php.Put(token, php.StringKind());
                if (left > 0) {
                    php.m_nLabelLeft = left;
                    return php.heredocLabelRest;
                }
                php.m_aNest.pop_back();
                return php.Resume();
            }
        }
        php.m_bDollar = false;
        return bodyToken(php, token);
    }));
    heredocLabelRest = AddState(MakeState<S>(this, [](S &php, St &self, const CToken &token) -> CState * {
        php.Put(token, php.StringKind());
        const size_t size = token.m_sText.size();
        if (size < php.m_nLabelLeft && !IsLineEnd(token)) {
            php.m_nLabelLeft -= size;
            return &self;
        }
        php.m_nLabelLeft = 0;
        if (!php.m_aNest.empty())
            php.m_aNest.pop_back();
        return php.Resume();
    }));
    heredocBody = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        // A carriage return alone starts a line too.
        if (php.ReturnBefore(token))
            return php.heredocLineStart->Process(token);
        return bodyToken(php, token);
    }));

    SetStartState(code);
    for (CState *direct : {code, blockComment, docComment})
        static_cast<CLangState *>(direct)->m_bDirect = true;
    MarkNoTemplates({lineComment, blockComment, docComment, sqString, dqString, btString, escape,
                     heredocHead, heredocLineStart, heredocBody, interp, prefixed, interpLineComment,
                     interpBlockComment, heredocLabelRest, haltHead, halted, rest});
    static const SRunStops kLineComment(L"?\r"), kBlockComment = WithLineEnd(L"*"), kSq = WithLineEnd(L"\\'"),
        kDq = WithLineEnd(L"\\\"${"), kBt = WithLineEnd(L"\\`${"), kHeredoc(L"\\${\r"), kHalted = WithLineEnd(L""),
        kInterpLineComment(L"\r"), kInterpBlockComment = WithLineEnd(L"*");
    // An expression in a string looks at braces, quotes and what may start a comment.
    static const SRunStops kInterp = CodeStops(L"?/#'\"`<{}");
    TakesRuns(lineComment, kLineComment);
    TakesRuns(blockComment, kBlockComment);
    TakesRuns(docComment, kBlockComment);
    // Code sees every token of php alone, but a run of "*" or "-" comes whole: the line
    // tokenizer's marks "*/" and "-->" are no tokens of PHP code ("2*/* c */3").
    static const SRunStops kCode = [] {
        SRunStops stops;
        for (wchar_t c = 1; c < 128; ++c) {
            if (c != L'*' && c != L'-')
                stops.Add(c);
        }
        stops.wide = true;
        return stops;
    }();
    TakesRuns(code, kCode);
    TakesRuns(sqString, kSq);
    TakesRuns(dqString, kDq);
    TakesRuns(btString, kBt);
    TakesRuns(heredocBody, kHeredoc);
    TakesRuns(halted, kHalted);
    TakesRuns(interp, kInterp);
    TakesRuns(interpLineComment, kInterpLineComment);
    TakesRuns(interpBlockComment, kInterpBlockComment);
    static const std::vector<std::wstring> list = SortedList(std::begin(kPhpKeywords), std::end(kPhpKeywords));
    UseKeywordList(&list);
}

CState *CPhpStatesSystem::Spanning(const CToken &token, ISynRegion *kind, size_t total, CState *back, bool flush)
{
    const size_t size = token.m_sText.size();
    if (total <= size) {
        if (flush) {
            Single(token, kind);
        } else {
            Put(token, kind);
        }
        return back;
    }
    if (flush)
        Flush();
    Put(token, kind);
    m_nRest = total - size;
    m_pRestKind = kind;
    m_pRestBack = back;
    m_bRestFlush = flush;
    return rest;
}

namespace {

// The blanks the tokenizer passes, but a carriage return: a line break to a line
// comment, left to the tokens.
inline bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\f' || c == L'\v';
}

inline bool IsAsciiNameChar(wchar_t c)
{
    return static_cast<unsigned>(c) < 0x80 && PhpScan::IsLabelChar(c);
}

// The length of the token the line tokenizer cuts at pos (no blank) for a state
// without runs; most punctuation is one character, asked of the tokenizer otherwise.
inline size_t PieceLength(std::wstring_view line, size_t pos)
{
    switch (line[pos]) {
    case L'(':
    case L')':
    case L';':
    case L',':
    case L'[':
    case L']':
    case L'{':
    case L'}':
    case L'=':
    case L'.':
    case L':':
    case L'!':
    case L'&':
    case L'|':
    case L'>':
    case L'+':
    case L'%':
    case L'@':
        return 1;
    default:
        return CParseTokenizer::CutLength(line, pos, nullptr, true);
    }
}

// Where the region of a token of php that the line tokenizer gives in pieces ends:
// its first piece of first units at x, then the pieces that touch it as the rest
// state takes them (the last one whole), until total units are covered or a blank
// comes. Zero where the line ends first: the text may end there with the region open.
size_t SpanEnd(std::wstring_view line, size_t x, size_t first, size_t total)
{
    size_t end = x + first;
    if (total <= first)
        return end;
    size_t left = total - first;
    while (end < line.size() && !PhpScan::IsBlank(line[end])) {
        const size_t length = PieceLength(line, end);
        end += length;
        if (length >= left)
            return end;
        left -= length;
    }
    return end < line.size() ? end : 0;
}

// A string whose opening quote stands at x and that closes on the line (at close),
// without the expressions of a double-quoted one ("$", "{"): the text between as the
// string's tokens cover it, [from, to), empty when none; whether a backslash escaped
// a token. False for anything else (left to the string's states).
bool PlainString(std::wstring_view line,
                 size_t x,
                 bool doubled,
                 size_t &close,
                 size_t &from,
                 size_t &to,
                 bool &escaped)
{
    static const SRunStops kSingle(L"'\\\r"), kDouble(L"\"\\\r${");
    const wchar_t quote = line[x];
    const wchar_t *const text = line.data();
    const size_t size = line.size();
    escaped = false;
    for (size_t p = x + 1;;) {
        p = CParseTokenizer::StopAt(text, p, size, doubled ? kDouble : kSingle);
        if (p == size)
            return false;
        const wchar_t c = text[p];
        if (c == quote) {
            close = p;
            break;
        }
        if (c != L'\\')
            return false;
        // The token right after the backslash is the string's, whatever it is; after
        // a blank the string goes on as before.
        escaped = true;
        ++p;
        if (p == size || text[p] == L'\r')
            return false;
        if (!PhpScan::IsBlank(text[p]))
            p += CParseTokenizer::CutLength(line, p, nullptr, true);
    }
    // The string's tokens hold no blank at either end.
    from = x + 1;
    while (from < close && PhpScan::IsBlank(text[from]))
        ++from;
    to = close;
    while (to > from && PhpScan::IsBlank(text[to - 1]))
        --to;
    return true;
}

} // namespace

void CPhpStatesSystem::LexDirect(SDirectLex &lex)
{
    if (lex.state == code)
        LexCode(lex);
    else
        LexComment(lex);
}

void CPhpStatesSystem::LexComment(SDirectLex &lex)
{
    // A line of a comment that goes on in the next one: every token of it grows the
    // comment's region, up to the line break.
    ISynRegion *kind = I(lex.state == docComment ? R::DocComment : R::BlockComment);
    CRegionMaker *maker = GetRegionMaker();
    if (!lex.lineEnd || m_pPending != kind || !maker || !maker->GetRegion())
        return;
    const std::wstring_view line(lex.text, lex.size);
    if (line.find(L"*/", lex.pos) != std::wstring_view::npos)
        return;
    maker->ExtendRegion(CTextPoint(0, lex.line + 1));
    lex.pos = lex.size;
    lex.endTaken = true;
}

void CPhpStatesSystem::LexCode(SDirectLex &lex)
{
    // Code as a line start or a closed token leaves it: nothing open, no string, no
    // token still due.
    if (m_pPending || !m_aNest.empty() || m_nRest > 0 || m_nHalt > 0)
        return;
    const std::wstring_view line(lex.text, lex.size);
    const wchar_t *const text = lex.text;
    const size_t size = lex.size;
    const SRunStops *const codeRuns = static_cast<const CLangState *>(code)->m_pRunStops;
    SDirectRegion *out = lex.regions + lex.count;
    SDirectRegion *const last = lex.regions + lex.room;
    auto put = [&out](size_t x, size_t length, ISynRegion *kind) {
        *out++ = SDirectRegion{uint32_t(x), uint32_t(length), kind};
    };
    // After a token that the rest state finished.
    auto rested = [this](ISynRegion *kind) {
        m_pRestKind = kind;
        m_pRestBack = code;
        m_bRestFlush = true;
    };
    size_t end = lex.pos;
    while (last - out >= 3) {
        size_t at = end;
        // Mostly one space, or the indentation.
        if (at < size && IsSpace(text[at]) && ++at < size && IsSpace(text[at]))
            at = CParseTokenizer::SkipSpaces(text, at, size);
        while (at < size && IsSpace(text[at]))
            ++at;
        if (at >= size) {
            if (lex.lineEnd) {
                // Declarations are read within a line; a line end is no token.
                m_eExpect = Expect::None;
                lex.endTaken = true;
                end = size;
            }
            break;
        }
        const wchar_t c = text[at];
        if (static_cast<unsigned>(c) >= 0x80)
            break;
        if (PhpScan::IsLabelStart(c)) {
            size_t after = at + 1;
            while (after < size && IsAsciiNameChar(text[after]))
                ++after;
            // A name that goes on beyond ASCII or with a namespace separator, a binary
            // string's "b", "__halt_compiler": the tokens.
            if (after < size
                && (static_cast<unsigned>(text[after]) >= 0x80 || text[after] == L'\\'))
                break;
            const size_t length = after - at;
            if ((length == 1 && (c == L'b' || c == L'B'))
                || (length == 15 && c == L'_' && !m_bProperty))
                break;
            m_bProperty = false;
            put(at, length, NameKind(*this, line, at, length, true));
            end = after;
            continue;
        }
        if (c == L'$') {
            size_t after = at + 1;
            if (after < size && PhpScan::IsLabelStart(text[after])) {
                while (after < size && IsAsciiNameChar(text[after]))
                    ++after;
                if (after < size && static_cast<unsigned>(text[after]) >= 0x80)
                    break;
            }
            m_eExpect = Expect::None;
            m_bProperty = false;
            if (after == at + 1) {
                put(at, 1, T(R::Plain));
            } else {
                put(at, 1, T(R::VariableSigil));
                put(at + 1, after - at - 1, T(R::VariableName));
                rested(T(R::VariableName));
            }
            end = after;
            continue;
        }
        if (c == L'\'' || c == L'"') {
            size_t close = 0, from = 0, to = 0;
            bool escaped = false;
            if (!PlainString(line, at, c == L'"', close, from, to, escaped))
                break;
            m_eExpect = Expect::None;
            m_bProperty = false;
            m_bDollar = false;
            put(at, 1, T(R::StringStart));
            if (to > from)
                put(from, to - from, StringKind());
            put(close, 1, T(R::StringEnd));
            if (escaped)
                m_pEscapedIn = c == L'"' ? dqString : sqString;
            end = close + 1;
            continue;
        }
        // The code state takes runs of "*" and "-" whole.
        const size_t first = c == L'*' || c == L'-' || PhpScan::IsDigit(c)
                                 ? CParseTokenizer::CutLength(line, at, codeRuns, true)
                                 : PieceLength(line, at);
        if (((c == L'/' && first == 2 && text[at + 1] == L'/')
             || (c == L'#' && (at + 1 == size || text[at + 1] != L'[')))
            && lex.lineEnd) {
            // A line comment to the line end, where no "?>" ends PHP first: the comment's
            // tokens up to the last that is no blank, its line end.
            const std::wstring_view rest = line.substr(at);
            if (rest.find(L"?>") != std::wstring_view::npos
                || rest.find(L'\r') != std::wstring_view::npos)
                break;
            size_t to = size;
            while (PhpScan::IsBlank(text[to - 1]))
                --to;
            m_pLineCommentKind = I(c == L'#' ? R::HashComment : R::LineComment);
            put(at, to - at, m_pLineCommentKind);
            m_eExpect = Expect::None;
            lex.endTaken = true;
            end = size;
            break;
        }
        if (PhpScan::IsDigit(c) || (c == L'.' && at + 1 < size && PhpScan::IsDigit(text[at + 1]))) {
            if (at + first < size && static_cast<unsigned>(text[at + first]) >= 0x80)
                break;
            const size_t total = PhpScan::NumberLength(line, at);
            const size_t spanEnd = SpanEnd(line, at, first, total);
            if (spanEnd == 0)
                break;
            m_bProperty = false;
            m_eExpect = Expect::None;
            put(at, spanEnd - at, T(R::Number));
            if (total > first)
                rested(T(R::Number));
            end = spanEnd;
            continue;
        }
        // Comments, attributes, "?>", heredocs, backquotes and names from the global
        // namespace: the tokens.
        if (c == L'#' || c == L'`' || c == L'\\' || c == L'\r' || (c == L'/' && first == 2)
            || (c == L'?' && first == 2) || (c == L'<' && first == 3 && text[at + 1] == L'<'))
            break;
        PhpScan::EOp op;
        bool cast;
        const size_t total = OperatorLength(line, at, op, cast);
        const size_t spanEnd = SpanEnd(line, at, first, total);
        if (spanEnd == 0)
            break;
        m_bProperty = false;
        ISynRegion *kind = OperatorKind(*this, line, at, total, op, cast);
        put(at, spanEnd - at, kind);
        if (total > first)
            rested(kind);
        end = spanEnd;
    }
    lex.count = size_t(out - lex.regions);
    lex.pos = end;
}

bool CPhpStatesSystem::IsPhpKeyword(std::wstring_view word) const
{
    constexpr size_t kLongest = 12;
    const size_t size = word.size();
    if (size == 0 || size > kLongest)
        return false;
    // The keywords by first letter and length, found once: most words are no keyword
    // and have no keyword of their first letter and length.
    struct SIndex
    {
        // Keyword positions ordered by first letter, then length.
        unsigned char keyword[std::size(kPhpKeywords)] = {};
        unsigned char from[26][kLongest + 1] = {};
        unsigned char count[26][kLongest + 1] = {};
        SIndex()
        {
            size_t at = 0;
            for (int letter = 0; letter < 26; ++letter) {
                for (size_t length = 1; length <= kLongest; ++length) {
                    from[letter][length] = static_cast<unsigned char>(at);
                    for (size_t i = 0; i < std::size(kPhpKeywords); ++i) {
                        if (kPhpKeywords[i][0] == L'a' + letter && std::wcslen(kPhpKeywords[i]) == length)
                            keyword[at++] = static_cast<unsigned char>(i);
                    }
                    count[letter][length] = static_cast<unsigned char>(at - from[letter][length]);
                }
            }
        }
    };
    static const SIndex index;
    // A word that is not ASCII takes the Unicode case rules. Lowering makes ASCII of
    // nothing else but a single character, so the letters keep their places.
    wchar_t first = word[0];
    if (first > 0x7F)
        return IsKeyword(std::wstring(word));
    if (first >= L'A' && first <= L'Z')
        first = wchar_t(first - L'A' + L'a');
    if (first < L'a' || first > L'z')
        return false;
    const int letter = first - L'a';
    const int from = index.from[letter][size];
    const int to = from + index.count[letter][size];
    for (int k = from; k < to; ++k) {
        const wchar_t *keyword = kPhpKeywords[index.keyword[k]];
        size_t at = 1;
        for (; at < size; ++at) {
            wchar_t c = word[at];
            if (c >= L'A' && c <= L'Z')
                c = wchar_t(c - L'A' + L'a');
            else if (c > 0x7F)
                return IsKeyword(std::wstring(word));
            if (c != keyword[at])
                break;
        }
        if (at == size)
            return true;
    }
    return false;
}

CState *CPhpStatesSystem::GetEmbeddedState(CState *hostState, int)
{
    if (!hostState || hostState->GetStatesSystem() == this)
        return nullptr;
    return openTag;
}

CState *CPhpStatesSystem::Resume()
{
    // A "$" before the string or expression that ended makes no "${" of what follows.
    m_bDollar = false;
    if (m_aNest.empty()) {
        Flush();
        return code;
    }
    switch (m_aNest.back()[0]) {
    case L'"':
        return dqString;
    case L'`':
        return btString;
    case L'{':
        return interp;
    default:
        return heredocBody;
    }
}

CState *CPhpStatesSystem::Interpolate(const CToken &token, CState *self)
{
    const std::wstring &t = token.m_sText;
    const bool dollar = m_bDollar;
    m_bDollar = false;
    if (Is(t, L"\\")) {
        m_pEscapedIn = self;
        return escape;
    }
    if (Is(t, L"$")) {
        m_bDollar = true;
        return nullptr;
    }
    // "${" or "{$".
    if (Is(t, L"{") && m_aNest.size() < kMaxNest
        && ((dollar && token.m_ptSpaceStart == token.m_ptStart) || Peek(token, 1) == L"$")) {
        m_aNest.emplace_back(L"{");
        return interp;
    }
    return nullptr;
}

// The open strings and expressions, one a line ("\n" is in no label).
std::wstring CPhpStatesSystem::SaveExtra() const
{
    std::wstring extra;
    for (const std::wstring &open : m_aNest)
        extra += open + L'\n';
    // "!" starts no open string's entry.
    if (m_nHalt > 0)
        extra += std::wstring{L'!', wchar_t(L'0' + m_nHalt), L'\n'};
    // Nor does "@": the open brackets of an attribute.
    if (m_nAttribute > 0)
        extra += std::wstring{L'@', wchar_t(L'0' + m_nAttribute), L'\n'};
    // Nor ">": a member's name still to come.
    if (m_bProperty)
        extra += L">\n";
    return extra;
}

bool CPhpStatesSystem::ExtraMatches(const std::wstring &extra) const
{
    size_t from = 0;
    for (const std::wstring &open : m_aNest) {
        if (extra.compare(from, open.size(), open) != 0 || from + open.size() >= extra.size()
            || extra[from + open.size()] != L'\n')
            return false;
        from += open.size() + 1;
    }
    if (m_nHalt > 0) {
        if (extra.size() < from + 3 || extra[from] != L'!' || extra[from + 1] != wchar_t(L'0' + m_nHalt))
            return false;
        from += 3;
    }
    if (m_nAttribute > 0) {
        if (extra.size() < from + 3 || extra[from] != L'@' || extra[from + 1] != wchar_t(L'0' + m_nAttribute))
            return false;
        from += 3;
    }
    if (m_bProperty) {
        if (extra.size() < from + 2 || extra[from] != L'>' || extra[from + 1] != L'\n')
            return false;
        from += 2;
    }
    return from == extra.size();
}

void CPhpStatesSystem::RestoreExtra(const std::wstring &extra)
{
    m_aNest.clear();
    m_nHalt = 0;
    m_nAttribute = 0;
    m_bProperty = false;
    size_t from = 0;
    for (size_t end = extra.find(L'\n'); end != std::wstring::npos; end = extra.find(L'\n', from)) {
        if (end == from + 2 && extra[from] == L'!')
            m_nHalt = int(extra[from + 1] - L'0');
        else if (end == from + 2 && extra[from] == L'@')
            m_nAttribute = int(extra[from + 1] - L'0');
        else if (end == from + 1 && extra[from] == L'>')
            m_bProperty = true;
        else
            m_aNest.push_back(extra.substr(from, end - from));
        from = end + 1;
    }
    m_nLabelLeft = 0;
    m_sLabel.clear();
    m_bNowdoc = false;
    m_bDollar = false;
    m_pEscapedIn = nullptr;
    m_nRest = 0;
    m_pRestBack = nullptr;
    m_eExpect = EExpect::None;
    m_pLineCommentKind = nullptr;
}

bool CPhpStatesSystem::SaveInLine(std::wstring &local) const
{
    // Within a number, a name or a closing label the tokens still due were measured on
    // the line ahead: no stop there.
    if (m_nRest > 0 || m_nLabelLeft > 0)
        return false;
    PutInLine(local, m_pEscapedIn);
    PutInLine(local, m_pRestKind);
    PutInLine(local, m_pRestBack);
    PutInLine(local, m_pLineCommentKind);
    PutInLine(local, uint64_t(m_eExpect));
    local += wchar_t((m_bNowdoc ? 1 : 0) | (m_bDollar ? 2 : 0) | (m_bRestFlush ? 4 : 0));
    PutInLine(local, uint64_t(m_sLabel.size()));
    local += m_sLabel;
    return true;
}

void CPhpStatesSystem::RestoreInLine(const std::wstring &local, size_t &at)
{
    m_pEscapedIn = TakeInLinePointer<CState>(local, at);
    m_pRestKind = TakeInLinePointer<ISynRegion>(local, at);
    m_pRestBack = TakeInLinePointer<CState>(local, at);
    m_pLineCommentKind = TakeInLinePointer<ISynRegion>(local, at);
    m_eExpect = EExpect(TakeInLine(local, at));
    const unsigned flags = at < local.size() ? unsigned(local[at++]) : 0;
    m_bNowdoc = flags & 1;
    m_bDollar = flags & 2;
    m_bRestFlush = flags & 4;
    const size_t label = std::min(size_t(TakeInLine(local, at)), local.size() - std::min(at, local.size()));
    m_sLabel = local.substr(at, label);
    at += label;
    m_nRest = 0;
    m_nLabelLeft = 0;
}

// --- HTML -----------------------------------------------------------------------------

namespace {

// The HTML kinds' names and the colours they paint with, in the order of EKind.
const wchar_t *const kHtmlNames[][2] = {
        {L"Text", L"Text"},
        {L"Tag open", L"Tag bracket"},
        {L"End tag open", L"Tag bracket"},
        {L"Tag close", L"Tag bracket"},
        {L"Self close", L"Tag bracket"},
        {L"Tag name", L"Tag name"},
        {L"Attribute name", L"Attribute name"},
        {L"Attribute separator", L"Attribute separator"},
        {L"Value open quote", L"Attribute value"},
        {L"Attribute value", L"Attribute value"},
        {L"Value close quote", L"Attribute value"},
        {L"Tag text", L"Tag text"},
        {L"Comment open", L"Comment"},
        {L"Comment", L"Comment"},
        {L"Comment close", L"Comment"},
        {L"Doctype open", L"Tag bracket"},
        {L"Doctype close", L"Tag bracket"},
        {L"Processing open", L"Tag bracket"},
        {L"Processing close", L"Tag bracket"},
};
static_assert(std::size(kHtmlNames) == CHtmlStatesSystem::KindCount, "a name for every kind");

const std::vector<const SKindNames *> &HtmlKindNames()
{
    static const std::vector<const SKindNames *> names = [] {
        const wchar_t *own[CHtmlStatesSystem::KindCount];
        const wchar_t *colours[CHtmlStatesSystem::KindCount];
        for (int k = 0; k < CHtmlStatesSystem::KindCount; ++k) {
            own[k] = kHtmlNames[k][0];
            colours[k] = kHtmlNames[k][1];
        }
        return CLangSystem::KindNames(L"HTML", own, CHtmlStatesSystem::KindCount, colours);
    }();
    return names;
}

// Every HTML kind, made once.
const std::vector<ISynRegion *> &HtmlKinds()
{
    static const std::vector<ISynRegion *> kinds = [] {
        HtmlKindNames();
        std::vector<ISynRegion *> made;
        for (const auto &names : kHtmlNames)
            made.push_back(CLangSystem::SharedKind(std::wstring(L"HTML:") + names[0]));
        return made;
    }();
    return kinds;
}

} // namespace

void CHtmlStatesSystem::PutBlanksBefore(const CToken &token, ISynRegion *kind)
{
    if (token.m_ptSpaceStart == token.m_ptStart || token.m_ptSpaceStart.y != token.m_ptStart.y)
        return;
    CParseToken blanks(Space);
    blanks.m_sText.assign(size_t(token.m_ptStart.x - token.m_ptSpaceStart.x), L' ');
    blanks.m_ptStart = blanks.m_ptSpaceStart = token.m_ptSpaceStart;
    Put(blanks, kind);
}

ISynRegion *CHtmlStatesSystem::MakeKind(EKind kind)
{
    return m_aKindsMade[kind] = Kind(HtmlKindNames()[kind]);
}

ISynRegion *CHtmlStatesSystem::SharedKindOf(EKind kind)
{
    return HtmlKinds()[kind];
}

ISynRegion *CHtmlStatesSystem::SharedKindNamed(const std::wstring &fullName)
{
    for (ISynRegion *kind : HtmlKinds()) {
        if (kind->GetFullName() == fullName)
            return kind;
    }
    return nullptr;
}

bool CHtmlStatesSystem::IsBracket(const ISynRegion *kind)
{
    const std::vector<ISynRegion *> &kinds = HtmlKinds();
    return kind == kinds[KindTagOpen] || kind == kinds[KindEndTagOpen] || kind == kinds[KindTagClose]
           || kind == kinds[KindSelfClose] || kind == kinds[KindDoctypeOpen] || kind == kinds[KindDoctypeClose]
           || kind == kinds[KindProcessingOpen] || kind == kinds[KindProcessingClose];
}

bool CHtmlStatesSystem::IsOpener(const ISynRegion *kind)
{
    const std::vector<ISynRegion *> &kinds = HtmlKinds();
    return kind == kinds[KindTagOpen] || kind == kinds[KindEndTagOpen] || kind == kinds[KindDoctypeOpen]
           || kind == kinds[KindProcessingOpen];
}

CHtmlStatesSystem::CHtmlStatesSystem()
    : CLangSystem(L"HTML")
{
    using S = CHtmlStatesSystem;
    using St = CFnState<S>;

    // next: the character after the token ("!" opens a doctype, "?" a processing
    // instruction).
    static constexpr auto openTag = [](S &html, const CToken &token, wchar_t next) -> CState * {
        html.m_bClosing = Is(token.m_sText, L"</");
        html.Single(token, html.K(html.m_bClosing ? S::KindEndTagOpen
                                  : next == L'!'  ? S::KindDoctypeOpen
                                  : next == L'?'  ? S::KindProcessingOpen
                                                  : S::KindTagOpen));
        html.m_sTag.clear();
        return html.tagName;
    };
    static constexpr auto nextChar = [](S &html, const CToken &token) {
        const std::wstring next = html.Peek(token, 1);
        return next.empty() ? L'\0' : next[0];
    };

    text = AddState(MakeState<S>(this, [](S &html, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (t.size() > 1 && t[0] == L'<') {
            if (Is(t, L"<!--")) {
                html.Single(token, html.K(S::KindCommentOpen));
                return html.comment;
            }
            if (Is(t, L"</"))
                return openTag(html, token, 0);
            // The tokenizer gives the last three of a run of "<" as one mark ("<<<", a
            // heredoc to PHP): a tag opens with its last one.
            if (Is(t, L"<<<")) {
                const wchar_t next = nextChar(html, token);
                if (QChar::isLetter(static_cast<uint>(next)))
                    return openTag(html, token, next);
            }
        } else if (Is(t, L"<")) {
            const wchar_t next = nextChar(html, token);
            if (QChar::isLetter(static_cast<uint>(next)) || next == L'!' || next == L'?')
                return openTag(html, token, next);
        }
        html.Put(token, html.K(S::KindText));
        return html.text;
    }));

    comment = AddState(MakeState<S>(this, [](S &html, St &, const CToken &token) -> CState * {
        html.PutBlanksBefore(token, html.K(S::KindComment));
        if (Is(token.m_sText, L"-->")) {
            html.Single(token, html.K(S::KindCommentClose));
            return html.text;
        }
        html.Put(token, html.K(S::KindComment));
        return html.comment;
    }));

    tagName = AddState(MakeState<S>(this, [](S &html, St &, const CToken &token) -> CState * {
        if ((IsWord(token) || Is(token.m_sText, L"!") || Is(token.m_sText, L"?")) && html.m_sTag.empty()
            && token.m_ptSpaceStart == token.m_ptStart) {
            html.m_sTag = Lower(token.m_sText.substr(0, kMaxTagName));
            html.Put(token, html.K(S::KindTagName));
            return html.tagName;
        }
        if ((IsWord(token) || Is(token.m_sText, L"-") || Is(token.m_sText, L":"))
            && token.m_ptSpaceStart == token.m_ptStart) {
            // Names with "-" or ":" ("my-element", "svg:rect").
            if (html.m_sTag.size() < kMaxTagName)
                html.m_sTag += Lower(token.m_sText);
            html.Put(token, html.K(S::KindTagName));
            return html.tagName;
        }
        html.Flush();
        return html.tagInside->Process(token);
    }));

    tagInside = AddState(MakeState<S>(this, [](S &html, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        const wchar_t first = html.m_sTag.empty() ? 0 : html.m_sTag[0];
        if (Is(t, L">") || (Is(t, L"?>") && first == L'?')) {
            if (html.m_pPending == html.K(S::KindSelfClose)) {
                // The "/" before it is open: "/>" is one region.
                html.Put(token, html.K(S::KindSelfClose));
                html.Flush();
            } else {
                html.Single(token, html.K(first == L'!'   ? S::KindDoctypeClose
                                          : first == L'?' ? S::KindProcessingClose
                                                          : S::KindTagClose));
            }
            if (!html.m_bClosing && Is(html.m_sTag, L"style"))
                return html.styleContent;
            if (!html.m_bClosing && Is(html.m_sTag, L"script"))
                return html.scriptContent;
            return html.text;
        }
        if (Is(t, L"/") && first != L'!' && first != L'?' && html.Peek(token, 1) == L">") {
            html.Flush();
            html.Put(token, html.K(S::KindSelfClose));
            return html.tagInside;
        }
        if (Is(t, L"<") || Is(t, L"</")) {
            // An unclosed tag: a new one starts.
            html.Flush();
            return openTag(html, token, Is(t, L"<") ? nextChar(html, token) : 0);
        }
        if (Is(t, L"=")) {
            html.Single(token, html.K(S::KindAttributeSeparator));
            return html.attrValue;
        }
        if (Is(t, L"\"") || Is(t, L"'")) {
            html.Single(token, html.K(S::KindValueOpenQuote));
            return Is(t, L"\"") ? html.attrDq : html.attrSq;
        }
        if (IsWord(token) || token.GetType() == Number) {
            html.Put(token, html.K(S::KindAttributeName));
            return html.tagInside;
        }
        if ((Is(t, L"-") || Is(t, L":")) && token.m_ptSpaceStart == token.m_ptStart) {
            html.Put(token, html.K(S::KindAttributeName));
            return html.tagInside;
        }
        // The other characters of attribute names that script frameworks write
        // (":href", "v-on.native", "@click", "#ref", "*ngIf", "[value]", "(click)").
        if (IsFrameworkNamePiece(t)) {
            if (token.m_ptSpaceStart != token.m_ptStart)
                html.Flush();
            html.Put(token, html.K(S::KindAttributeName));
            return html.tagInside;
        }
        html.Put(token, html.K(S::KindTagText));
        return html.tagInside;
    }));

    attrValue = AddState(MakeState<S>(this, [](S &html, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (Is(t, L"\"") || Is(t, L"'")) {
            html.Single(token, html.K(S::KindValueOpenQuote));
            return Is(t, L"\"") ? html.attrDq : html.attrSq;
        }
        if (Is(t, L">") || IsLineEnd(token) || Is(t, L"<"))
            return html.tagInside->Process(token);
        // An unquoted value runs to the next blank: what follows is the next attribute.
        if (token.m_ptSpaceStart != token.m_ptStart && html.m_pPending == html.K(S::KindAttributeValue)) {
            html.Flush();
            return html.tagInside->Process(token);
        }
        html.Put(token, html.K(S::KindAttributeValue));
        return html.attrValue;
    }));

    auto quoted = [](auto quote) {
        return [](S &html, St &self, const CToken &token) -> CState * {
            html.PutBlanksBefore(token, html.K(S::KindAttributeValue));
            if (IsQuote(token, decltype(quote)::value)) {
                html.Single(token, html.K(S::KindValueCloseQuote));
                return html.tagInside;
            }
            html.Put(token, html.K(S::KindAttributeValue));
            return &self;
        };
    };
    attrDq = AddState(MakeState<S>(this, quoted(Quote<L'"'>())));
    attrSq = AddState(MakeState<S>(this, quoted(Quote<L'\''>())));

    // CSS and JavaScript take everything here but their end tag.
    auto rawContent = [](S &html, St &self, const CToken &token) -> CState * {
        if (Is(token.m_sText, L"</")) {
            html.Flush();
            return openTag(html, token, 0);
        }
        html.Put(token, html.K(S::KindText));
        return &self;
    };
    styleContent = AddState(MakeState<S>(this, rawContent));
    scriptContent = AddState(MakeState<S>(this, rawContent));

    // Template tags open in comments too: the engine expands them before the browser
    // reads the page.
    SetStartState(text);
    static const SRunStops kText = WithLineEnd(L"<"), kComment = WithLineEnd(L"-"), kDq = WithLineEnd(L"\""),
                           kSq = WithLineEnd(L"'");
    TakesRuns(text, kText);
    TakesRuns(comment, kComment);
    TakesRuns(attrDq, kDq);
    TakesRuns(attrSq, kSq);
}

std::wstring CHtmlStatesSystem::SaveExtra() const
{
    return (m_bClosing ? L"/" : L"") + m_sTag;
}

bool CHtmlStatesSystem::ExtraMatches(const std::wstring &extra) const
{
    const size_t mark = m_bClosing ? 1 : 0;
    return extra.size() == mark + m_sTag.size() && (!m_bClosing || extra[0] == L'/')
           && std::equal(m_sTag.begin(), m_sTag.end(), extra.begin() + std::ptrdiff_t(mark));
}

void CHtmlStatesSystem::RestoreExtra(const std::wstring &extra)
{
    m_bClosing = !extra.empty() && extra[0] == L'/';
    m_sTag = m_bClosing ? extra.substr(1) : extra;
}

// --- CSS and JavaScript ---------------------------------------------------------------

CRawTextSystem::CRawTextSystem(const std::wstring &language, const std::wstring &endTag)
    : CLangSystem(language)
    , m_sEndTag(endTag)
{
}

bool CRawTextSystem::IsEnd(const CToken &token) const
{
    if (!Is(token.m_sText, L"</"))
        return false;
    const std::wstring after = Lower(Peek(token, int(m_sEndTag.size()) + 1));
    if (after.compare(0, m_sEndTag.size(), m_sEndTag) != 0)
        return false;
    return after.size() == m_sEndTag.size()
           || !QChar::isLetterOrNumber(static_cast<uint>(after[m_sEndTag.size()]));
}

ISynRegion *CRawTextSystem::MakeKind(EKind kind)
{
    static const wchar_t *const kNames[] = {L"Code", L"Keyword", L"String", L"Number", L"Comment"};
    static_assert(std::size(kNames) == KindCount, "a name for every kind");
    static const std::vector<const SKindNames *> js = KindNames(L"JS", kNames, KindCount);
    if (m_sLanguage == L"JS")
        return m_aKindsMade[kind] = Kind(js[kind]);
    return m_aKindsMade[kind] = Kind(kNames[kind]);
}

void CRawTextSystem::SeeHost()
{
    m_pHostSeen = GetHostSystem();
    m_pHtmlHost = dynamic_cast<CHtmlStatesSystem *>(m_pHostSeen);
}

CState *CRawTextSystem::Leave(const CToken &token)
{
    Flush();
    CState *back = m_pReturn;
    m_pReturn = nullptr;
    if (!back)
        return GetStartState();
    return back->Process(token);
}

namespace {

// Strings and escapes of JavaScript: they end at the unescaped quote, and a
// line end closes a string left open.
template<typename System>
void AddStringStates(System *system)
{
    using St = CFnState<System>;
    system->string = system->AddStateOf(MakeState<System>(system, [](System &lang, St &self, const CToken &token) -> CState * {
        if (lang.IsEnd(token))
            return lang.Leave(token);
        if (IsLineEnd(token) && lang.m_cQuote != L'`') {
            lang.Flush();
            lang.Put(token, lang.K(System::KindCode));
            return lang.base;
        }
        lang.Put(token, lang.K(System::KindString));
        if (Is(token.m_sText, L"\\"))
            return lang.escape;
        if (IsQuote(token, lang.m_cQuote)) {
            lang.Flush();
            return lang.base;
        }
        return &self;
    }));
    system->escape = system->AddStateOf(MakeState<System>(system, [](System &lang, St &, const CToken &token) -> CState * {
        if (lang.IsEnd(token))
            return lang.Leave(token);
        // A backslash before a blank escapes only the blank (the tokenizer skips it).
        if (token.m_ptSpaceStart != token.m_ptStart)
            return lang.string->Process(token);
        lang.Put(token, lang.K(System::KindString));
        return lang.string;
    }));
}

} // namespace

CJsStatesSystem::CJsStatesSystem()
    : CRawTextSystem(L"JS", L"script")
{
    using S = CJsStatesSystem;
    using St = CFnState<S>;
    auto *entry = MakeState<S>(this, [](S &js, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (js.IsEnd(token))
            return js.Leave(token);
        if (Is(t, L"//")) {
            js.Flush();
            js.Put(token, js.K(S::KindComment));
            return js.lineComment;
        }
        if (Is(t, L"/*")) {
            js.Flush();
            js.Put(token, js.K(S::KindComment));
            return js.blockComment;
        }
        if (Is(t, L"\"") || Is(t, L"'") || Is(t, L"`")) {
            js.Flush();
            js.m_cQuote = t[0];
            js.Put(token, js.K(S::KindString));
            return js.string;
        }
        if (token.GetType() == Number) {
            js.Single(token, js.K(S::KindNumber));
            return js.base;
        }
        if (IsWord(token) && js.IsKeyword(t)) {
            js.Single(token, js.K(S::KindKeyword));
            return js.base;
        }
        js.Put(token, js.K(S::KindCode));
        return js.base;
    });
    entry->m_canEnter = [](S &lang, const CToken &token) { return !lang.IsEnd(token); };
    entry->m_onEnter = [](S &lang, CState *previous) {
        if (lang.EnteredFromHost(previous))
            lang.m_pReturn = previous;
    };
    base = AddState(entry);
    lineComment = AddState(MakeState<S>(this, [](S &js, St &, const CToken &token) -> CState * {
        if (js.IsEnd(token))
            return js.Leave(token);
        if (IsLineEnd(token)) {
            js.Flush();
            js.Put(token, js.K(S::KindCode));
            return js.base;
        }
        js.Put(token, js.K(S::KindComment));
        return js.lineComment;
    }));
    blockComment = AddState(MakeState<S>(this, [](S &js, St &, const CToken &token) -> CState * {
        if (js.IsEnd(token))
            return js.Leave(token);
        js.Put(token, js.K(S::KindComment));
        if (Is(token.m_sText, L"*/")) {
            js.Flush();
            return js.base;
        }
        return js.blockComment;
    }));
    AddStringStates(this);
    SetStartState(base);
    // Template tags open in comments and strings too (the engine expands them before
    // the browser reads the script), but not in the character a backslash escapes.
    MarkNoTemplates({escape});
    // "<" for the end tag.
    static const SRunStops kLineComment(L"<"), kBlockComment = WithLineEnd(L"*<"), kString(L"\\\"'`<");
    static const SRunStops kBase = CodeStops(L"/\"'`<");
    TakesRuns(base, kBase);
    TakesRuns(lineComment, kLineComment);
    TakesRuns(blockComment, kBlockComment);
    TakesRuns(string, kString);
    static const wchar_t *const kWords[] = {
        L"break", L"case", L"catch", L"class", L"const", L"continue", L"debugger", L"default",
        L"delete", L"do", L"else", L"export", L"extends", L"finally", L"for", L"function", L"if",
        L"import", L"in", L"instanceof", L"let", L"new", L"return", L"super", L"switch",
        L"this", L"throw", L"try", L"typeof", L"var", L"void", L"while", L"with", L"yield",
        L"async", L"await", L"null", L"true", L"false", L"undefined"};
    static const std::vector<std::wstring> list = SortedList(std::begin(kWords), std::end(kWords));
    UseKeywordList(&list);
}

CState *CJsStatesSystem::GetEmbeddedState(CState *hostState, int flag)
{
    CHtmlStatesSystem *html = flag == 0 && hostState ? HtmlHost() : nullptr;
    if (!html || hostState != html->scriptContent)
        return nullptr;
    return base;
}

std::wstring CJsStatesSystem::SaveExtra() const
{
    return std::wstring(1, m_cQuote);
}

void CJsStatesSystem::RestoreExtra(const std::wstring &extra)
{
    m_cQuote = extra.empty() ? L'"' : extra[0];
}

void InstallWebLanguages(CParseDriver &driver)
{
    driver.SetStatesSystem(new CHtmlStatesSystem);
    driver.SetStatesSystem(new CPhpStatesSystem);
    driver.SetStatesSystem(NewCssSystem());
    driver.SetStatesSystem(new CJsStatesSystem);
}

} // namespace SyntaxParser
} // namespace TE
