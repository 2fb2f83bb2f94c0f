#include "Outside/Parser/ScriptLanguages.h"

#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/ParseDriver.h"

#include <algorithm>
#include <iterator>

namespace TE {
namespace SyntaxParser {

namespace {

bool IsDigitChar(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

template<size_t N>
std::vector<std::wstring> SortedWords(const wchar_t *const (&words)[N])
{
    std::vector<std::wstring> list(std::begin(words), std::end(words));
    std::sort(list.begin(), list.end());
    return list;
}

// Open strings, interpolations and comments kept per line; deeper ones are read as
// plain text of the string around them.
constexpr size_t kNestDepth = 256;

// --- TypeScript --------------------------------------------------------------------------

class CTsSystem final : public CLangSystem
{
public:
    enum EKind { KindCode, KindKeyword, KindString, KindNumber, KindComment, KindCount };

    CTsSystem()
        : CLangSystem(L"TS")
    {
        using St = CStepState<CTsSystem>;
        m_pCode = AddState(new St(this, &CTsSystem::Code));
        m_pLineComment = AddState(new St(this, &CTsSystem::LineComment));
        m_pBlockComment = AddState(new St(this, &CTsSystem::BlockComment));
        m_pString = AddState(new St(this, &CTsSystem::String));
        m_pEscape = AddState(new St(this, &CTsSystem::Escape));
        SetStartState(m_pCode);
        MarkNoTemplates({m_pLineComment, m_pBlockComment, m_pString, m_pEscape});
        static const wchar_t *const kWords[] = {
            L"abstract", L"any", L"as", L"async", L"await", L"boolean", L"break", L"case", L"catch",
            L"class", L"const", L"constructor", L"continue", L"debugger", L"declare", L"default",
            L"delete", L"do", L"else", L"enum", L"export", L"extends", L"false", L"finally", L"for",
            L"from", L"function", L"get", L"if", L"implements", L"import", L"in", L"infer",
            L"instanceof", L"interface", L"is", L"keyof", L"let", L"module", L"namespace", L"never",
            L"new", L"null", L"number", L"object", L"of", L"private", L"protected", L"public",
            L"readonly", L"return", L"set", L"static", L"string", L"super", L"switch", L"symbol",
            L"this", L"throw", L"true", L"try", L"type", L"typeof", L"undefined", L"unknown", L"var",
            L"void", L"while", L"with", L"yield"};
        static const std::vector<std::wstring> list = SortedWords(kWords);
        UseKeywordList(&list);
    }

    ISynRegion *K(EKind kind)
    {
        ISynRegion *made = m_aKindsMade[kind];
        return made ? made : MakeKind(kind);
    }

private:
    ISynRegion *MakeKind(EKind kind)
    {
        static const wchar_t *const kNames[] = {L"Code", L"Keyword", L"String", L"Number", L"Comment"};
        static_assert(std::size(kNames) == KindCount, "a name per kind");
        static const auto names = KindNames(L"TS", kNames, KindCount);
        return m_aKindsMade[kind] = Kind(names[kind]);
    }

    // The length of a regular expression literal's rest (after its "/", flags left
    // out) when it ends on the line; 0 when it does not.
    static int RegexLength(const std::wstring &after)
    {
        bool inClass = false;
        for (size_t i = 0; i < after.size(); ++i) {
            const wchar_t c = after[i];
            if (c == L'\\')
                ++i;
            else if (c == L'[')
                inClass = true;
            else if (c == L']')
                inClass = false;
            else if (c == L'/' && !inClass)
                return int(i) + 1;
        }
        return 0;
    }

    // Whether a "/" after the token starts a regular expression rather than a division.
    void NoteForRegex(const CToken &token)
    {
        if (IsName(token)) {
            static const wchar_t *const kBefore[] = {L"await", L"case", L"delete", L"do", L"else", L"in",
                                                     L"instanceof", L"new", L"of", L"return", L"throw",
                                                     L"typeof", L"void", L"yield"};
            m_bRegexNext = std::find(std::begin(kBefore), std::end(kBefore), token.m_sText) != std::end(kBefore);
        } else {
            m_bRegexNext = !IsChar(token, L')') && !IsChar(token, L']');
        }
    }

    CState *Code(const CToken &token)
    {
        if (IsLineEnd(token)) {
            Flush();
            m_bNumber = false;
            m_nRegexEnd = -1;
            return m_pCode;
        }
        if (m_nRegexEnd >= 0) {
            // The rest of a regular expression, and its flags right behind it.
            if (token.m_ptStart.x < m_nRegexEnd || (token.m_ptStart.x == m_nRegexEnd && IsWord(token))) {
                Put(token, K(KindString));
                m_nRegexEnd = std::max(m_nRegexEnd, token.m_ptStart.x + int(token.m_sText.size()));
                return m_pCode;
            }
            m_nRegexEnd = -1;
            Flush();
        }
        CState *next = CodeToken(token);
        if (next == m_pCode && m_nRegexEnd < 0)
            NoteForRegex(token);
        return next;
    }

    CState *CodeToken(const CToken &token)
    {
        const std::wstring &t = token.m_sText;
        if (IsChar(token, L'/') && m_bRegexNext) {
            if (const int length = RegexLength(Peek(token, 4000))) {
                Flush();
                Put(token, K(KindString));
                m_nRegexEnd = token.m_ptStart.x + 1 + length;
                m_bRegexNext = false;
                return m_pCode;
            }
        }
        if (m_bNumber && Touches(token) && (IsName(token) || IsChar(token, L'.'))) {
            Put(token, K(KindNumber));
            return m_pCode;
        }
        m_bNumber = false;
        if (t == L"//" || t == L"/*") {
            Flush();
            Put(token, K(KindComment));
            return t == L"//" ? m_pLineComment : m_pBlockComment;
        }
        if (IsChar(token, L'"') || IsChar(token, L'\'') || IsChar(token, L'`')) {
            Flush();
            m_bRegexNext = false;
            m_sNest.assign(1, t[0]);
            Put(token, K(KindString));
            return m_pString;
        }
        if (token.GetType() == Number
            || (IsChar(token, L'.') && !Touches(token) && IsDigitChar(Peek(token, 1)[0]))) {
            Flush();
            Put(token, K(KindNumber));
            m_bNumber = true;
            return m_pCode;
        }
        if (IsWord(token) && IsKeyword(t)) {
            Single(token, K(KindKeyword));
            return m_pCode;
        }
        Put(token, K(KindCode));
        return m_pCode;
    }

    CState *LineComment(const CToken &token)
    {
        if (IsLineEnd(token)) {
            Flush();
            return m_pCode;
        }
        Put(token, K(KindComment));
        return m_pLineComment;
    }

    CState *BlockComment(const CToken &token)
    {
        Put(token, K(KindComment));
        if (token.m_sText == L"*/") {
            Flush();
            return m_pCode;
        }
        return m_pBlockComment;
    }

    // Closes the innermost open construct; the string ends with the last.
    CState *Pop()
    {
        if (!m_sNest.empty())
            m_sNest.pop_back();
        if (!m_sNest.empty())
            return m_pString;
        Flush();
        return m_pCode;
    }

    void Push(wchar_t c)
    {
        if (m_sNest.size() < kNestDepth)
            m_sNest.push_back(c);
    }

    // A string with what is open inside it in m_sNest, innermost last: a quote or
    // backquote for a string, "{" for an interpolation's code (and the braces in it),
    // "*" and "/" for comments in that code. Interpolations belong to the string.
    CState *String(const CToken &token)
    {
        if (m_sNest.empty()) {
            Flush();
            return m_pCode->Process(token);
        }
        const wchar_t top = m_sNest.back();
        if (IsLineEnd(token) && (top == L'"' || top == L'\'' || top == L'/')) {
            // A line break ends a quoted string left open (and a line comment).
            m_sNest.pop_back();
            if (m_sNest.empty()) {
                Flush();
                return m_pCode->Process(token);
            }
            return String(token);
        }
        Put(token, K(KindString));
        const bool due = m_bBraceDue;
        m_bBraceDue = false;
        switch (top) {
        case L'"':
        case L'\'':
            if (IsChar(token, L'\\'))
                return m_pEscape;
            return IsChar(token, top) ? Pop() : m_pString;
        case L'`':
            if (IsChar(token, L'\\'))
                return m_pEscape;
            if (IsChar(token, L'`'))
                return Pop();
            if (IsChar(token, L'{') && due)
                Push(L'{');
            else
                m_bBraceDue = IsChar(token, L'$') && Peek(token, 1) == L"{";
            return m_pString;
        case L'{':
            if (IsChar(token, L'}'))
                return Pop();
            if (IsChar(token, L'{') || IsChar(token, L'"') || IsChar(token, L'\'') || IsChar(token, L'`'))
                Push(token.m_sText[0]);
            else if (token.m_sText == L"/*")
                Push(L'*');
            else if (token.m_sText == L"//")
                Push(L'/');
            return m_pString;
        case L'*':
            return token.m_sText == L"*/" ? Pop() : m_pString;
        default:
            return m_pString;
        }
    }

    // A backslash at the line end lets the string go on.
    CState *Escape(const CToken &token) { return TakeEscaped(*this, token, K(KindString), m_pString); }

protected:
    std::wstring SaveExtra() const override { return (m_bRegexNext ? L'r' : L'-') + m_sNest; }
    void RestoreExtra(const std::wstring &extra) override
    {
        m_bRegexNext = extra.empty() || extra[0] == L'r';
        m_sNest = extra.empty() ? std::wstring() : extra.substr(1);
        m_bBraceDue = false;
        m_bNumber = false;
        m_nRegexEnd = -1;
    }

private:
    ISynRegion *m_aKindsMade[KindCount] = {};
    CState *m_pCode = nullptr;
    CState *m_pLineComment = nullptr;
    CState *m_pBlockComment = nullptr;
    CState *m_pString = nullptr;
    CState *m_pEscape = nullptr;
    std::wstring m_sNest;
    // "$" of a template's "${" was read: its brace comes next.
    bool m_bBraceDue = false;
    // The last token was part of a number: a dot or letters right after it join it.
    bool m_bNumber = false;
    // A "/" here starts a regular expression.
    bool m_bRegexNext = true;
    // The column after the regular expression read on this line; -1 for none.
    int m_nRegexEnd = -1;
};

// --- Python ------------------------------------------------------------------------------

// The prefixes a Python 3.11 string may have, any case: raw, bytes, unicode, formatted.
bool IsStringPrefix(const std::wstring &word)
{
    if (word.empty() || word.size() > 2)
        return false;
    std::wstring lower;
    for (wchar_t c : word)
        lower.push_back(c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c);
    static const wchar_t *const kPrefixes[] = {L"r", L"u", L"f", L"b", L"br", L"rb", L"fr", L"rf"};
    return std::find(std::begin(kPrefixes), std::end(kPrefixes), lower) != std::end(kPrefixes);
}

class CPythonSystem final : public CLangSystem
{
public:
    enum EKind { KindCode, KindKeyword, KindString, KindNumber, KindComment, KindDecorator, KindCount };

    CPythonSystem()
        : CLangSystem(L"Python")
    {
        using St = CStepState<CPythonSystem>;
        m_pCode = AddState(new St(this, &CPythonSystem::Code));
        m_pComment = AddState(new St(this, &CPythonSystem::Comment));
        m_pString = AddState(new St(this, &CPythonSystem::String));
        m_pEscape = AddState(new St(this, &CPythonSystem::Escape));
        SetStartState(m_pCode);
        MarkNoTemplates({m_pComment, m_pString, m_pEscape});
        static const wchar_t *const kWords[] = {
            L"False", L"None", L"True", L"and", L"as", L"assert", L"async", L"await", L"break",
            L"class", L"continue", L"def", L"del", L"elif", L"else", L"except", L"finally", L"for",
            L"from", L"global", L"if", L"import", L"in", L"is", L"lambda", L"nonlocal", L"not",
            L"or", L"pass", L"raise", L"return", L"try", L"while", L"with", L"yield"};
        static const std::vector<std::wstring> list = SortedWords(kWords);
        UseKeywordList(&list);
    }

    ISynRegion *K(EKind kind)
    {
        ISynRegion *made = m_aKindsMade[kind];
        return made ? made : MakeKind(kind);
    }

private:
    ISynRegion *MakeKind(EKind kind)
    {
        static const wchar_t *const kNames[] = {L"Code", L"Keyword", L"String", L"Number", L"Comment",
                                                L"Decorator"};
        static_assert(std::size(kNames) == KindCount, "a name per kind");
        static const auto names = KindNames(L"Python", kNames, KindCount);
        return m_aKindsMade[kind] = Kind(names[kind]);
    }

    // Opens a string at the token (its prefix or its first quote); quote is the text
    // from the first quote on.
    CState *OpenString(const CToken &token, const std::wstring &quotes)
    {
        Flush();
        m_cQuote = quotes[0];
        m_bTriple = quotes.size() >= 3 && quotes[1] == m_cQuote && quotes[2] == m_cQuote;
        // The quotes of the opening still to come after this token.
        m_nQuotesDue = (m_bTriple ? 3 : 1) - (IsChar(token, m_cQuote) ? 1 : 0);
        Put(token, K(KindString));
        return m_pString;
    }

    CState *Code(const CToken &token)
    {
        const bool lineStart = m_bLineStart;
        m_bLineStart = false;
        if (IsLineEnd(token)) {
            Flush();
            m_pPiece = nullptr;
            m_bLineStart = true;
            return m_pCode;
        }
        const std::wstring &t = token.m_sText;
        if (m_pPiece && Touches(token)
            && (IsName(token) || IsChar(token, L'.')
                || (m_pPiece == m_aKindsMade[KindNumber] && (IsChar(token, L'-') || IsChar(token, L'+'))
                    && m_bExponent))) {
            Put(token, m_pPiece);
            m_bExponent = m_pPiece == m_aKindsMade[KindNumber] && (t.back() == L'e' || t.back() == L'E')
                          && IsDigitChar(t[0]);
            return m_pCode;
        }
        m_pPiece = nullptr;
        m_bExponent = false;
        if (IsChar(token, L'#')) {
            Flush();
            Put(token, K(KindComment));
            return m_pComment;
        }
        if (IsChar(token, L'"') || IsChar(token, L'\''))
            return OpenString(token, t + Peek(token, 2));
        if (IsWord(token) && IsStringPrefix(t)) {
            const std::wstring after = Peek(token, 3);
            if (!after.empty() && (after[0] == L'"' || after[0] == L'\''))
                return OpenString(token, after);
        }
        if (token.GetType() == Number || (IsChar(token, L'.') && IsDigitChar(Peek(token, 1)[0]))) {
            Flush();
            Put(token, K(KindNumber));
            m_pPiece = K(KindNumber);
            m_bExponent = (t.back() == L'e' || t.back() == L'E') && IsDigitChar(t[0]);
            return m_pCode;
        }
        if (IsChar(token, L'@') && lineStart) {
            Flush();
            Put(token, K(KindDecorator));
            m_pPiece = K(KindDecorator);
            return m_pCode;
        }
        if (IsWord(token) && IsKeyword(t)) {
            Single(token, K(KindKeyword));
            return m_pCode;
        }
        Put(token, K(KindCode));
        return m_pCode;
    }

    CState *Comment(const CToken &token)
    {
        if (IsLineEnd(token))
            return Code(token);
        Put(token, K(KindComment));
        return m_pComment;
    }

    CState *CloseString()
    {
        Flush();
        m_cQuote = 0;
        m_bTriple = false;
        m_nQuotesDue = 0;
        m_bLineStart = false;
        return m_pCode;
    }

    CState *String(const CToken &token)
    {
        if (m_nQuotesDue > 0 && IsChar(token, m_cQuote)) {
            // The rest of the opening, or of a triple quote's end.
            Put(token, K(KindString));
            if (--m_nQuotesDue == 0 && m_bClosing) {
                m_bClosing = false;
                return CloseString();
            }
            return m_pString;
        }
        m_nQuotesDue = 0;
        m_bClosing = false;
        if (IsLineEnd(token) && !m_bTriple) {
            // A line break ends a one-line string left open.
            CloseString();
            return Code(token);
        }
        Put(token, K(KindString));
        if (IsChar(token, L'\\'))
            return m_pEscape;
        if (IsChar(token, m_cQuote)) {
            if (!m_bTriple)
                return CloseString();
            if (Peek(token, 2) == std::wstring(2, m_cQuote)) {
                m_nQuotesDue = 2;
                m_bClosing = true;
            }
        }
        return m_pString;
    }

    // A backslash at the line end lets the string go on.
    CState *Escape(const CToken &token) { return TakeEscaped(*this, token, K(KindString), m_pString); }

protected:
    std::wstring SaveExtra() const override
    {
        if (!m_cQuote)
            return std::wstring();
        return std::wstring(1, m_cQuote) + (m_bTriple ? L'3' : L'1');
    }
    void RestoreExtra(const std::wstring &extra) override
    {
        m_cQuote = extra.size() == 2 ? extra[0] : 0;
        m_bTriple = extra.size() == 2 && extra[1] == L'3';
        m_nQuotesDue = 0;
        m_bClosing = false;
        m_pPiece = nullptr;
        m_bExponent = false;
        m_bLineStart = true;
    }

private:
    ISynRegion *m_aKindsMade[KindCount] = {};
    CState *m_pCode = nullptr;
    CState *m_pComment = nullptr;
    CState *m_pString = nullptr;
    CState *m_pEscape = nullptr;
    // The open string's quote (0 outside strings) and whether it is tripled.
    wchar_t m_cQuote = 0;
    bool m_bTriple = false;
    // Quotes of the opening or of a triple quote's end still to come.
    int m_nQuotesDue = 0;
    // Those quotes end the string.
    bool m_bClosing = false;
    // The kind that names and dots right after the last token join (a number, a
    // decorator); null for none.
    ISynRegion *m_pPiece = nullptr;
    // The number so far ends in an exponent mark: a sign may follow.
    bool m_bExponent = false;
    // No token yet on this line.
    bool m_bLineStart = true;
};

} // namespace

void InstallTsLanguage(CParseDriver &driver)
{
    driver.SetStatesSystem(new CTsSystem);
}

void InstallPythonLanguage(CParseDriver &driver)
{
    driver.SetStatesSystem(new CPythonSystem);
}

} // namespace SyntaxParser
} // namespace TE
