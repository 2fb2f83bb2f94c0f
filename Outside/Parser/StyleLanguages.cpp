#include "Outside/Parser/StyleLanguages.h"

#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/WebLanguages.h"

#include <algorithm>
#include <iterator>

namespace TE {
namespace SyntaxParser {

namespace {

bool IsNameChar(wchar_t c)
{
    return c == L'-' || c == L'_' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')
           || c > 0x7F;
}

bool IsHexWord(const std::wstring &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
    });
}

// How far a statement is looked ahead for the brace that makes it a rule.
constexpr int kLookAhead = 2000;
// Open strings and interpolations kept per line; deeper ones are read as plain text.
constexpr size_t kNestDepth = 256;

class CStyleSystem;

// The state between statements: also where CSS enters from an HTML page's style element.
class CStyleEntryState final : public CStepState<CStyleSystem>
{
public:
    using CStepState<CStyleSystem>::CStepState;
    bool CanEnter(const CToken &token) override;
    void OnEnter(CState *previous) override;
};

// CSS leaves at its host's "</style>" wherever it is; the others are hosts themselves.
class CStyleSystem final : public CRawTextSystem
{
public:
    enum EDialect { Css, Qss, Scss, Less };
    enum EKind {
        KindCode,
        KindKeyword,
        KindString,
        KindNumber,
        KindComment,
        KindProperty,
        KindTag,
        KindPseudo,
        KindSubControl,
        KindVariable,
        KindCount
    };
    // What the statement being read is.
    enum EMode : wchar_t {
        // Nothing read yet: a rule's selector, a declaration or an at-rule follows.
        Start = L's',
        Selector = L'l',
        // A declaration's name, up to its colon (also a variable being defined).
        Property = L'p',
        Value = L'v',
        AtRule = L'a'
    };

    CStyleSystem(const wchar_t *language, EDialect dialect)
        : CRawTextSystem(language, L"style")
        , m_nDialect(dialect)
    {
        m_bCaseless = true;
        using St = CStepState<CStyleSystem>;
        m_pCode = AddState(new CStyleEntryState(this, &CStyleSystem::Code));
        m_pComment = AddState(new St(this, &CStyleSystem::Comment));
        m_pLineComment = AddState(new St(this, &CStyleSystem::LineComment));
        m_pString = AddState(new St(this, &CStyleSystem::String));
        m_pEscape = AddState(new St(this, &CStyleSystem::Escape));
        SetStartState(m_pCode);
        // Template tags open in comments and strings too (the engine expands them
        // before the browser reads the style sheet), but not in an escaped character.
        MarkNoTemplates({m_pEscape});
        static const wchar_t *const kWords[] = {L"inherit", L"initial", L"unset", L"none", L"auto",
                                                L"transparent", L"true", L"false", L"null", L"and",
                                                L"or", L"not", L"only", L"from", L"to", L"through"};
        static const std::vector<std::wstring> list = [] {
            std::vector<std::wstring> words(std::begin(kWords), std::end(kWords));
            std::sort(words.begin(), words.end());
            return words;
        }();
        UseKeywordList(&list);
    }

    ISynRegion *K(EKind kind)
    {
        ISynRegion *made = m_aKindsMade[kind];
        return made ? made : MakeKind(kind);
    }

    CState *GetEmbeddedState(CState *hostState, int flag) override
    {
        CHtmlStatesSystem *html = m_nDialect == Css && flag == 0 && hostState ? HtmlHost() : nullptr;
        if (!html || hostState != html->styleContent)
            return nullptr;
        return m_pCode;
    }

    // The host's end tag comes (CSS in a page only).
    bool Ends(const CToken &token) const { return m_nDialect == Css && IsEnd(token); }

    // A style element starts a style sheet of its own.
    void EnteredFrom(CState *previous)
    {
        if (!EnteredFromHost(previous))
            return;
        RestoreExtra(std::wstring());
        m_pReturn = previous;
    }

private:
    ISynRegion *MakeKind(EKind kind)
    {
        // Property names, selector tags (Qt's classes), pseudo-states and sub-controls are
        // the registry's kinds, one each for all the style-sheet languages: checkers and
        // the areas of a document find them by identity.
        switch (kind) {
        case KindProperty:
            return m_aKindsMade[kind] = CStatesRegistry::Get().GetCssKind(IStatesRegistry::PropertyName);
        case KindTag:
            return m_aKindsMade[kind] = CStatesRegistry::Get().GetCssKind(IStatesRegistry::SelectorTag);
        case KindPseudo:
            return m_aKindsMade[kind] = CStatesRegistry::Get().GetCssKind(IStatesRegistry::PseudoState);
        case KindSubControl:
            return m_aKindsMade[kind] = CStatesRegistry::Get().GetCssKind(IStatesRegistry::SubControl);
        default:
            break;
        }
        static const wchar_t *const kNames[] = {L"Code", L"Keyword", L"String", L"Number", L"Comment",
                                                nullptr, nullptr, nullptr, nullptr, L"Variable"};
        static_assert(std::size(kNames) == KindCount, "a name per kind");
        static const auto css = KindNames(L"CSS", kNames, KindCount);
        static const auto qss = KindNames(L"QSS", kNames, KindCount);
        static const auto scss = KindNames(L"SCSS", kNames, KindCount);
        static const auto less = KindNames(L"LESS", kNames, KindCount);
        const auto &names = m_nDialect == Css ? css : m_nDialect == Qss ? qss : m_nDialect == Scss ? scss : less;
        return m_aKindsMade[kind] = Kind(names[kind]);
    }

    // "#{" (SCSS) or "@{" (LESS) starts at the token.
    bool OpensInterpolation(const CToken &token) const
    {
        const wchar_t mark = m_nDialect == Scss ? L'#' : m_nDialect == Less ? L'@' : 0;
        return mark && IsChar(token, mark) && Peek(token, 1) == L"{";
    }

    // A variable's sigil: "$" in SCSS, "@" in LESS, with a name right behind.
    bool OpensVariable(const CToken &token) const
    {
        const wchar_t sigil = m_nDialect == Scss ? L'$' : m_nDialect == Less ? L'@' : 0;
        if (!sigil || !IsChar(token, sigil))
            return false;
        const std::wstring next = Peek(token, 1);
        return !next.empty() && (IsNameChar(next[0]) || (m_nDialect == Less && next[0] == L'@'));
    }

    // Starts a piece of one kind that the name characters right after it join.
    void StartPiece(const CToken &token, EKind kind)
    {
        Flush();
        Put(token, K(kind));
        m_pPiece = K(kind);
    }

    // The token goes on with the piece before it ("drop" "-" "down", "5" "." "5em").
    bool JoinsPiece(const CToken &token) const
    {
        if (!m_pPiece || !Touches(token))
            return false;
        if (IsName(token) || IsChar(token, L'-'))
            return true;
        if (m_pPiece == m_aKindsMade[KindPseudo])
            return IsChar(token, L'!');
        if (m_pPiece == m_aKindsMade[KindNumber])
            return IsChar(token, L'.') || IsChar(token, L'%');
        return false;
    }

    void LineStarts()
    {
        Flush();
        m_pPiece = nullptr;
        m_bSecondColon = false;
        m_bBraceDue = false;
        if (m_nMode == Selector)
            m_bTagNext = true;
    }

    CState *Code(const CToken &token)
    {
        if (Ends(token))
            return Leave(token);
        if (IsLineEnd(token)) {
            LineStarts();
            // In a page the line ends belong to the style sheet's stretch of text.
            if (m_nDialect == Css)
                Put(token, K(KindCode));
            return m_pCode;
        }
        const std::wstring &t = token.m_sText;
        if (t == L"/*" || (t == L"//" && (m_nDialect == Scss || m_nDialect == Less) && !m_bUrl)) {
            Flush();
            m_pPiece = nullptr;
            Put(token, K(KindComment));
            return t == L"/*" ? m_pComment : m_pLineComment;
        }
        if (m_nInterp > 0 || m_bBraceDue)
            return Interpolated(token);
        if (OpensInterpolation(token)) {
            StartPiece(token, KindVariable);
            m_bBraceDue = true;
            return m_pCode;
        }
        if (IsChar(token, L'"') || IsChar(token, L'\'')) {
            Flush();
            m_pPiece = nullptr;
            m_sNest.assign(1, t[0]);
            Put(token, K(KindString));
            return m_pString;
        }
        if (m_bSecondColon) {
            m_bSecondColon = false;
            if (IsChar(token, L':')) {
                Put(token, K(KindSubControl));
                return m_pCode;
            }
        }
        if (JoinsPiece(token)) {
            Put(token, m_pPiece);
            return m_pCode;
        }
        m_pPiece = nullptr;
        if (Block(token))
            return m_pCode;
        switch (m_nMode) {
        case Start:
            StartToken(token);
            break;
        case Selector:
            SelectorToken(token);
            break;
        case Property:
            PropertyToken(token);
            break;
        case Value:
            ValueToken(token);
            break;
        case AtRule:
            AtRuleToken(token);
            break;
        }
        return m_pCode;
    }

    // Braces and semicolons end the statement, wherever they are.
    bool Block(const CToken &token)
    {
        const bool open = IsChar(token, L'{');
        const bool close = IsChar(token, L'}');
        if (!open && !close && !IsChar(token, L';'))
            return false;
        // A value's parentheses hold their semicolons ("url(data:image/png;base64,...)").
        if (!open && !close && m_nMode == Value && m_nParen > 0)
            return false;
        Flush();
        Single(token, K(KindCode));
        if (open)
            ++m_nDepth;
        else if (close && m_nDepth > 0)
            --m_nDepth;
        m_nMode = Start;
        m_nParen = 0;
        m_bUrl = false;
        return true;
    }

    // "#{...}" or "@{...}" outside strings: a variable's value, never the end of a rule.
    CState *Interpolated(const CToken &token)
    {
        Put(token, K(KindVariable));
        if (IsChar(token, L'{')) {
            if (m_bBraceDue)
                m_bBraceDue = false;
            ++m_nInterp;
        } else if (IsChar(token, L'}') && m_nInterp > 0 && --m_nInterp == 0) {
            Flush();
        }
        return m_pCode;
    }

    void StartToken(const CToken &token)
    {
        if (m_nDialect == Less && OpensVariable(token) && DefinesVariable(token)) {
            StartPiece(token, KindVariable);
            m_nMode = Property;
            return;
        }
        if (IsChar(token, L'@') && !Peek(token, 1).empty() && IsNameChar(Peek(token, 1)[0])) {
            StartPiece(token, KindKeyword);
            m_nMode = AtRule;
            return;
        }
        if (m_nDialect == Scss && OpensVariable(token)) {
            StartPiece(token, KindVariable);
            m_nMode = Property;
            return;
        }
        if (DeclarationAhead(token)) {
            m_nMode = Property;
            PropertyToken(token);
        } else {
            m_nMode = Selector;
            m_bTagNext = true;
            SelectorToken(token);
        }
    }

    // "@name:" (a LESS variable defined).
    bool DefinesVariable(const CToken &token) const
    {
        const std::wstring after = Peek(token, 256);
        size_t i = 0;
        while (i < after.size() && IsNameChar(after[i]))
            ++i;
        while (i < after.size() && (after[i] == L' ' || after[i] == L'\t'))
            ++i;
        return i < after.size() && after[i] == L':';
    }

    // Inside a block a statement is a nested rule when a brace comes before its end.
    bool DeclarationAhead(const CToken &token) const
    {
        if (m_nDepth == 0)
            return false;
        const std::wstring text = token.m_sText + Peek(token, kLookAhead);
        const wchar_t mark = m_nDialect == Scss ? L'#' : m_nDialect == Less ? L'@' : 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const wchar_t c = text[i];
            if (mark && c == mark && i + 1 < text.size() && text[i + 1] == L'{') {
                int depth = 0;
                for (++i; i < text.size(); ++i) {
                    if (text[i] == L'{')
                        ++depth;
                    else if (text[i] == L'}' && --depth == 0)
                        break;
                }
            } else if (c == L'"' || c == L'\'') {
                for (++i; i < text.size() && text[i] != c; ++i) {
                    if (text[i] == L'\\')
                        ++i;
                }
            } else if (c == L'{') {
                return false;
            } else if (c == L';' || c == L'}') {
                return true;
            }
        }
        // The statement goes on past the line (a value over several lines, a selector
        // whose brace comes later) or ends at the block's end on the next one.
        return LooksLikeDeclaration(text);
    }

    // A statement of a block that its line does not end: a declaration is a name alone,
    // a colon, then its value or nothing; a selector has no colon, or one that a
    // pseudo-class or pseudo-element follows.
    static bool LooksLikeDeclaration(const std::wstring &text)
    {
        const size_t colon = text.find(L':');
        if (colon == std::wstring::npos)
            return false;
        size_t a = 0;
        size_t b = colon;
        while (a < b && (text[a] == L' ' || text[a] == L'\t'))
            ++a;
        while (b > a && (text[b - 1] == L' ' || text[b - 1] == L'\t'))
            --b;
        // The name, browser hacks ("*zoom", "_height") and custom properties included.
        if (a < b && (text[a] == L'*' || text[a] == L'_'))
            ++a;
        if (a == b || (text[a] >= L'0' && text[a] <= L'9'))
            return false;
        for (size_t i = a; i < b; ++i) {
            if (!IsNameChar(text[i]))
                return false;
        }
        const size_t v = colon + 1;
        if (v >= text.size() || text[v] == L' ' || text[v] == L'\t' || text[v] == L'\r')
            return true;
        if (text[v] == L':')
            return false;
        size_t e = v;
        while (e < text.size() && IsNameChar(text[e]))
            ++e;
        return !IsPseudoClass(text.substr(v, e - v));
    }

    static bool IsPseudoClass(std::wstring word)
    {
        std::transform(word.begin(), word.end(), word.begin(), [](wchar_t c) {
            return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
        });
        static const wchar_t *const kNames[] = {
            L"active", L"after", L"any-link", L"autofill", L"backdrop", L"before", L"blank", L"checked", L"current",
            L"defined", L"dir", L"disabled", L"empty", L"enabled", L"first-child", L"first-letter", L"first-line",
            L"first-of-type", L"focus", L"focus-visible", L"focus-within", L"fullscreen", L"future", L"has",
            L"host", L"hover", L"in-range", L"indeterminate", L"invalid", L"is", L"lang", L"last-child",
            L"last-of-type", L"link", L"local-link", L"marker", L"modal", L"not", L"nth-child", L"nth-last-child",
            L"nth-last-of-type", L"nth-of-type", L"only-child", L"only-of-type", L"optional", L"out-of-range",
            L"past", L"paused", L"placeholder", L"placeholder-shown", L"playing", L"read-only", L"read-write",
            L"required", L"root", L"scope", L"selection", L"target", L"user-invalid", L"user-valid", L"valid",
            L"visited", L"where"};
        return std::any_of(std::begin(kNames), std::end(kNames), [&word](const wchar_t *name) { return word == name; });
    }

    void SelectorToken(const CToken &token)
    {
        const bool tagNext = m_bTagNext || !Touches(token);
        m_bTagNext = false;
        if (IsChar(token, L':') && m_nParen == 0) {
            const bool two = Peek(token, 1) == L":";
            StartPiece(token, two ? KindSubControl : KindPseudo);
            m_bSecondColon = two;
            return;
        }
        if ((IsWord(token) || IsChar(token, L'-')) && m_nParen == 0 && (tagNext || m_bClassDot)) {
            m_bClassDot = false;
            StartPiece(token, KindTag);
            return;
        }
        m_bClassDot = false;
        if (IsChar(token, L'(') || IsChar(token, L'['))
            ++m_nParen;
        else if ((IsChar(token, L')') || IsChar(token, L']')) && m_nParen > 0)
            --m_nParen;
        else if (m_nParen == 0 && (IsChar(token, L',') || IsChar(token, L'>') || IsChar(token, L'+') || IsChar(token, L'~')))
            m_bTagNext = true;
        else if (IsChar(token, L'.'))
            // ".QPushButton" is the class itself, without its subclasses.
            m_bClassDot = m_nDialect == Qss && m_nParen == 0;
        Put(token, K(KindCode));
    }

    void PropertyToken(const CToken &token)
    {
        if (IsChar(token, L':')) {
            Put(token, K(KindCode));
            m_nMode = Value;
            return;
        }
        if (IsWord(token) || IsChar(token, L'-') || IsChar(token, L'*') || IsChar(token, L'_')) {
            StartPiece(token, KindProperty);
            return;
        }
        Put(token, K(KindCode));
    }

    // Numbers, colours, variables and "!important" in values and at-rules.
    bool ValuePiece(const CToken &token)
    {
        const std::wstring &t = token.m_sText;
        if (OpensVariable(token)) {
            StartPiece(token, KindVariable);
            return true;
        }
        if (token.GetType() == Number) {
            StartPiece(token, KindNumber);
            return true;
        }
        if (IsChar(token, L'.') || IsChar(token, L'#')) {
            const std::wstring next = Peek(token, t[0] == L'.' ? 1 : 8);
            const bool number = t[0] == L'.' ? !next.empty() && next[0] >= L'0' && next[0] <= L'9'
                                             : IsHexWord(next.substr(0, std::min<size_t>(next.size(), 3)));
            if (number) {
                StartPiece(token, KindNumber);
                return true;
            }
        }
        if (IsChar(token, L'!') && !Peek(token, 1).empty() && IsNameChar(Peek(token, 1)[0])) {
            StartPiece(token, KindKeyword);
            return true;
        }
        return false;
    }

    void ValueToken(const CToken &token)
    {
        if (ValuePiece(token))
            return;
        if (IsWord(token) && IsKeyword(token.m_sText)) {
            StartPiece(token, KindKeyword);
            return;
        }
        if (IsWord(token) && Peek(token, 1) == L"(" && (token.m_sText == L"url" || token.m_sText == L"URL"))
            m_bUrl = true;
        else if (IsChar(token, L')'))
            m_bUrl = false;
        if (IsChar(token, L'('))
            ++m_nParen;
        else if (IsChar(token, L')') && m_nParen > 0)
            --m_nParen;
        Put(token, K(KindCode));
    }

    void AtRuleToken(const CToken &token)
    {
        if (!ValuePiece(token))
            Put(token, K(KindCode));
    }

    CState *Comment(const CToken &token)
    {
        if (Ends(token))
            return Leave(token);
        Put(token, K(KindComment));
        if (token.m_sText == L"*/") {
            Flush();
            return m_pCode;
        }
        return m_pComment;
    }

    CState *LineComment(const CToken &token)
    {
        if (IsLineEnd(token)) {
            LineStarts();
            return m_pCode;
        }
        Put(token, K(KindComment));
        return m_pLineComment;
    }

    // A string, with the strings and interpolations open inside it in m_sNest
    // (innermost last). Interpolations belong to the string.
    CState *String(const CToken &token)
    {
        if (Ends(token)) {
            m_sNest.clear();
            return Leave(token);
        }
        if (IsLineEnd(token) || m_sNest.empty()) {
            // A line break no backslash escapes ends them all.
            m_sNest.clear();
            Flush();
            return IsLineEnd(token) ? m_pCode->Process(token) : m_pCode;
        }
        Put(token, K(KindString));
        const wchar_t top = m_sNest.back();
        const bool room = m_sNest.size() < kNestDepth;
        if (top != L'{') {
            if (IsChar(token, L'\\'))
                return m_pEscape;
            if (IsChar(token, top)) {
                m_sNest.pop_back();
                if (m_sNest.empty()) {
                    Flush();
                    return m_pCode;
                }
                return m_pString;
            }
            if (IsChar(token, L'{') && m_bBraceDue) {
                m_bBraceDue = false;
                if (room)
                    m_sNest.push_back(L'{');
                return m_pString;
            }
            m_bBraceDue = OpensInterpolation(token);
            return m_pString;
        }
        // Inside an interpolation: its own strings and braces.
        if (IsChar(token, L'}'))
            m_sNest.pop_back();
        else if (room && (IsChar(token, L'{') || IsChar(token, L'"') || IsChar(token, L'\'')))
            m_sNest.push_back(token.m_sText[0]);
        return m_pString;
    }

    // A backslash at the line end lets the string go on.
    CState *Escape(const CToken &token)
    {
        if (Ends(token))
            return String(token);
        return TakeEscaped(*this, token, K(KindString), m_pString);
    }

protected:
    std::wstring SaveExtra() const override
    {
        wchar_t head[kHeadRoom];
        const size_t length = Head(head);
        std::wstring extra;
        extra.reserve(length + m_sNest.size());
        extra.append(head, length);
        extra += m_sNest;
        return extra;
    }

    // Asked at every line end that CSS ran on: compared without making the string.
    bool ExtraMatches(const std::wstring &extra) const override
    {
        wchar_t head[kHeadRoom];
        const size_t length = Head(head);
        return extra.size() == length + m_sNest.size() && extra.compare(0, length, head, length) == 0
               && extra.compare(length, std::wstring::npos, m_sNest) == 0;
    }

public:
    // Within a line: the kind the next name characters join and what the last token
    // left due.
    bool SavesInLine() const override { return true; }
    bool SaveInLine(std::wstring &local) const override
    {
        PutInLine(local, m_pPiece);
        local += wchar_t((m_bSecondColon ? 1 : 0) | (m_bBraceDue ? 2 : 0));
        return true;
    }
    void RestoreInLine(const std::wstring &local, size_t &at) override
    {
        m_pPiece = TakeInLinePointer<ISynRegion>(local, at);
        const unsigned flags = at < local.size() ? unsigned(local[at++]) : 0;
        m_bSecondColon = flags & 1;
        m_bBraceDue = flags & 2;
    }

protected:
    void RestoreExtra(const std::wstring &extra) override
    {
        m_nMode = Start;
        m_nDepth = m_nInterp = m_nParen = 0;
        m_bUrl = m_bTagNext = m_bClassDot = false;
        m_sNest.clear();
        m_pPiece = nullptr;
        m_bSecondColon = m_bBraceDue = false;
        if (extra.empty())
            return;
        m_nMode = EMode(extra[0]);
        size_t at = 1;
        auto number = [&extra, &at]() {
            int value = 0;
            while (at < extra.size() && extra[at] >= L'0' && extra[at] <= L'9')
                value = value * 10 + int(extra[at++] - L'0');
            ++at;
            return value;
        };
        m_nDepth = number();
        m_nInterp = number();
        m_nParen = number();
        if (at + 3 <= extra.size()) {
            m_bUrl = extra[at] == L'u';
            m_bTagNext = extra[at + 1] == L't';
            m_bClassDot = extra[at + 2] == L'd';
        }
        at += 4;
        if (at <= extra.size())
            m_sNest = extra.substr(at);
    }

private:
    // The saved form without the nesting: the mode, "depth,interp,paren," and the flags
    // with their comma.
    static constexpr size_t kHeadRoom = 1 + 3 * 12 + 4;
    static size_t PutNumber(wchar_t *to, int value)
    {
        wchar_t digits[11];
        size_t count = 0;
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        do {
            digits[count++] = wchar_t(L'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        size_t at = 0;
        if (value < 0)
            to[at++] = L'-';
        while (count)
            to[at++] = digits[--count];
        return at;
    }
    size_t Head(wchar_t *head) const
    {
        size_t at = 0;
        head[at++] = wchar_t(m_nMode);
        at += PutNumber(head + at, m_nDepth);
        head[at++] = L',';
        at += PutNumber(head + at, m_nInterp);
        head[at++] = L',';
        at += PutNumber(head + at, m_nParen);
        head[at++] = L',';
        head[at++] = m_bUrl ? L'u' : L'-';
        head[at++] = m_bTagNext ? L't' : L'-';
        head[at++] = m_bClassDot ? L'd' : L'-';
        head[at++] = L',';
        return at;
    }

    EDialect m_nDialect;
    ISynRegion *m_aKindsMade[KindCount] = {};
    CState *m_pCode = nullptr;
    CState *m_pComment = nullptr;
    CState *m_pLineComment = nullptr;
    CState *m_pString = nullptr;
    CState *m_pEscape = nullptr;

    EMode m_nMode = Start;
    // Open blocks.
    int m_nDepth = 0;
    // Open braces of an interpolation outside strings.
    int m_nInterp = 0;
    // Open parentheses and brackets of a selector, open parentheses of a value.
    int m_nParen = 0;
    // Inside "url(": "//" is no comment there.
    bool m_bUrl = false;
    // The next name of the selector is its tag (Qt class) name.
    bool m_bTagNext = false;
    // A QSS selector's "." was read: the name after it is a class.
    bool m_bClassDot = false;
    std::wstring m_sNest;
    // The kind that name characters right after the last token join; null for none.
    ISynRegion *m_pPiece = nullptr;
    // The first colon of "::" was read.
    bool m_bSecondColon = false;
    // "#" or "@" of an interpolation was read: its brace comes next.
    bool m_bBraceDue = false;
};

bool CStyleEntryState::CanEnter(const CToken &token)
{
    return !static_cast<CStyleSystem *>(m_pLang)->Ends(token);
}

void CStyleEntryState::OnEnter(CState *previous)
{
    static_cast<CStyleSystem *>(m_pLang)->EnteredFrom(previous);
}

} // namespace

CLangSystem *NewCssSystem()
{
    return new CStyleSystem(L"CSS", CStyleSystem::Css);
}

void InstallQssLanguage(CParseDriver &driver)
{
    driver.SetStatesSystem(new CStyleSystem(L"QSS", CStyleSystem::Qss));
}

void InstallScssLanguage(CParseDriver &driver)
{
    driver.SetStatesSystem(new CStyleSystem(L"SCSS", CStyleSystem::Scss));
}

void InstallLessLanguage(CParseDriver &driver)
{
    driver.SetStatesSystem(new CStyleSystem(L"LESS", CStyleSystem::Less));
}

} // namespace SyntaxParser
} // namespace TE
