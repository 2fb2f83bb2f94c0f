/*
 * Finds the declarations in PHP source text, such as classes, functions, constants and members,
 * with their positions, and on request the variables too. Scan first lets CLexer cut the whole
 * text into a flat token list; CReader then walks that list once, handing each name to a handler
 * that answers the index of the next token to read. A stack of frames mirrors the open braces, and
 * the innermost frame decides what a word means. Tokens hold offsets, not text, so the text and
 * the token list must outlive the reader. Broken text raises no error: reading goes on, and what
 * was found is kept.
 */
#include "Outside/Parser/PhpDeclScanner.h"

#include <algorithm>
#include <unordered_map>

namespace TE {
namespace SyntaxParser {

namespace {

// Every unit from 0x80 up counts as a letter, so accented letters and both halves of a surrogate
// pair stay inside one name.
bool IsLabelStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

bool IsLabelChar(char16_t c)
{
    return IsLabelStart(c) || (c >= u'0' && c <= u'9');
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Changes ASCII letters only, so the result does not depend on a locale.
char16_t Lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// One token as a half-open range [start, end) of char16_t offsets; its text is copied only when a
// name is needed.
struct SToken
{
    enum EType : unsigned char { Name, Variable, Punct, String, Other };
    EType type;
    // Punctuation: the character; 'A' stands for "->" and "?->", 'M' for "::".
    char16_t punct;
    // A quoted string without escapes to undo and without interpolation.
    bool plain;
    unsigned start;
    unsigned end;
};

// Cuts PHP code into the tokens the declaration reader needs; strings, heredocs and
// the code interpolated in them are single tokens, comments and text outside PHP none.
class CLexer
{
public:
    // Keeps the pointer without copying, so the text must stay alive while Run works.
    CLexer(const char16_t *text, size_t length)
        : m_p(text)
        , m_n(length)
    {}

    // One pass with two states: outside PHP it jumps to the next open tag; inside, each turn
    // consumes at least one character, which is why the loop ends. Longer tokens are tried before
    // the single-character case at the bottom.
    void Run(std::vector<SToken> &tokens, bool startInCode)
    {
        size_t pos = 0;
        bool code = startInCode;
        while (pos < m_n) {
            if (!code) {
                pos = FindOpenTag(pos);
                code = true;
                continue;
            }
            const char16_t c = m_p[pos];
            if (IsSpace(c)) {
                ++pos;
                continue;
            }
            const size_t start = pos;
            const char16_t next = pos + 1 < m_n ? m_p[pos + 1] : 0;
            // Tested before the "#" comment, because an attribute opens with the same character.
            // It becomes a plain "[" so that its "]" balances wherever brackets are counted.
            if (c == u'#' && next == u'[') {
                pos += 2;
                Add(tokens, SToken::Punct, u'[', start, pos);
            } else if (c == u'#' || (c == u'/' && next == u'/')) {
                pos = SkipLineComment(pos);
            } else if (c == u'/' && next == u'*') {
                pos = SkipBlockComment(pos + 2);
            } else if (c == u'?' && next == u'>') {
                pos += 2;
                // A closing tag ends a statement in PHP, so the reader gets a ";" here and needs
                // no case of its own for it.
                Add(tokens, SToken::Punct, u';', start, pos);
                code = false;
            } else if (c == u'?' && next == u'-' && pos + 2 < m_n && m_p[pos + 2] == u'>') {
                pos += 3;
                Add(tokens, SToken::Punct, u'A', start, pos);
            } else if (c == u'-' && next == u'>') {
                pos += 2;
                Add(tokens, SToken::Punct, u'A', start, pos);
            } else if (c == u':' && next == u':') {
                pos += 2;
                Add(tokens, SToken::Punct, u'M', start, pos);
            } else if (c == u'\'') {
                bool plain = true;
                pos = SkipSingleQuoted(pos + 1, plain);
                tokens.push_back({SToken::String, 0, plain, unsigned(start), unsigned(pos)});
            } else if (c == u'"' || c == u'`') {
                bool plain = true;
                pos = SkipInterpolated(pos + 1, c, 0, 0, plain);
                // A backquoted command becomes Other, so it cannot pass for the name string of a
                // define().
                tokens.push_back(
                    {c == u'"' ? SToken::String : SToken::Other, 0, plain, unsigned(start), unsigned(pos)});
            } else if (c == u'<' && next == u'<' && pos + 2 < m_n && m_p[pos + 2] == u'<'
                       && HeredocStart(pos, pos)) {
                // HeredocStart takes pos by value and also writes it through its second parameter,
                // but only on success; after a failure the "<" reaches the later branches
                // unchanged.
                Add(tokens, SToken::Other, 0, start, pos);
            } else if (c == u'$' && pos + 1 < m_n && IsLabelStart(next)) {
                pos += 2;
                while (pos < m_n && IsLabelChar(m_p[pos]))
                    ++pos;
                Add(tokens, SToken::Variable, 0, start, pos);
            } else if (IsLabelStart(c) || (c == u'\\' && IsLabelStart(next))) {
                pos = NameEnd(pos);
                Add(tokens, SToken::Name, 0, start, pos);
            } else if (c >= u'0' && c <= u'9') {
                // Letters, digits and "_" are taken along, so "0x1F" or "1e5" leaves no stray name
                // behind. A dot joins only before a digit: "1.5" is one token.
                ++pos;
                while (pos < m_n
                       && (IsLabelChar(m_p[pos])
                           || (m_p[pos] == u'.' && pos + 1 < m_n && m_p[pos + 1] >= u'0'
                               && m_p[pos + 1] <= u'9')))
                    ++pos;
                Add(tokens, SToken::Other, 0, start, pos);
            } else {
                ++pos;
                Add(tokens, SToken::Punct, c, start, pos);
            }
        }
    }

private:
    static void Add(std::vector<SToken> &tokens, SToken::EType type, char16_t punct, size_t start, size_t end)
    {
        tokens.push_back({type, punct, false, unsigned(start), unsigned(end)});
    }

    // "<?php" followed by a blank or the end, or "<?=" (short open tags are off).
    size_t FindOpenTag(size_t pos) const
    {
        // Hops from "<" to "<". For "<?php" the answer is the position of the blank after the tag,
        // for "<?=" the start of the expression; without a tag it is m_n, which ends Run.
        while (pos + 1 < m_n) {
            const char16_t *hit = std::char_traits<char16_t>::find(m_p + pos, m_n - pos, u'<');
            if (!hit)
                return m_n;
            pos = size_t(hit - m_p);
            if (pos + 1 < m_n && m_p[pos + 1] == u'?') {
                if (pos + 2 < m_n && m_p[pos + 2] == u'=')
                    return pos + 3;
                if (pos + 4 < m_n && Lower(m_p[pos + 2]) == u'p' && Lower(m_p[pos + 3]) == u'h'
                    && Lower(m_p[pos + 4]) == u'p' && (pos + 5 == m_n || IsSpace(m_p[pos + 5])))
                    return pos + 5;
            }
            ++pos;
        }
        return m_n;
    }

    // "\A\B" becomes a single token. A backslash joins only when a label follows, so "A\{B}" gives
    // the name "A" and then punctuation, and "namespace\f" is one name that does not equal the
    // keyword "namespace".
    size_t NameEnd(size_t pos) const
    {
        if (m_p[pos] == u'\\')
            ++pos;
        while (pos < m_n && IsLabelChar(m_p[pos]))
            ++pos;
        while (pos + 1 < m_n && m_p[pos] == u'\\' && IsLabelStart(m_p[pos + 1])) {
            pos += 2;
            while (pos < m_n && IsLabelChar(m_p[pos]))
                ++pos;
        }
        return pos;
    }

    // Up to the line end, or to a "?>" that ends the PHP block.
    size_t SkipLineComment(size_t pos) const
    {
        // The line feed or "?>" is left unread, so that Run itself sees the closing tag and leaves
        // PHP.
        while (pos < m_n && m_p[pos] != u'\n') {
            if (m_p[pos] == u'?' && pos + 1 < m_n && m_p[pos + 1] == u'>')
                return pos;
            ++pos;
        }
        return pos;
    }

    size_t SkipBlockComment(size_t pos) const
    {
        while (pos + 1 < m_n && !(m_p[pos] == u'*' && m_p[pos + 1] == u'/'))
            ++pos;
        return std::min(m_n, pos + 2);
    }

    // pos is behind the opening quote. A backslash takes the next character with it, so an escaped
    // quote does not end the string; that step can pass the end, hence the min.
    size_t SkipSingleQuoted(size_t pos, bool &plain) const
    {
        while (pos < m_n && m_p[pos] != u'\'') {
            if (m_p[pos] == u'\\') {
                plain = false;
                ++pos;
            }
            ++pos;
        }
        return std::min(m_n, pos + 1);
    }

    // At "<<<": a heredoc or nowdoc when a label and a line end follow. Moves end past
    // the closing label.
    bool HeredocStart(size_t pos, size_t &end) const
    {
        size_t at = pos + 3;
        while (at < m_n && (m_p[at] == u' ' || m_p[at] == u'\t'))
            ++at;
        char16_t quote = 0;
        if (at < m_n && (m_p[at] == u'\'' || m_p[at] == u'"'))
            quote = m_p[at++];
        if (at >= m_n || !IsLabelStart(m_p[at]))
            return false;
        const size_t label = at;
        while (at < m_n && IsLabelChar(m_p[at]))
            ++at;
        const size_t labelLength = at - label;
        // A quoted label has to be closed by the quote that opened it, directly after the label.
        if (quote) {
            if (at >= m_n || m_p[at] != quote)
                return false;
            ++at;
        }
        if (at < m_n && m_p[at] == u'\r')
            ++at;
        if (at >= m_n || m_p[at] != u'\n')
            return false;
        ++at;
        bool plain = true;
        // Only single quotes make a nowdoc; a label in double quotes acts like a bare one. at is
        // already at a line start, so a body whose first line is the closing label ends at once.
        end = SkipInterpolated(at, quote == u'\'' ? u'\'' : 0, label, labelLength, plain);
        return true;
    }

    // At a line start inside a heredoc: the closing label (after blanks) followed by a
    // character that cannot continue it. Answers the position after it, or 0.
    size_t ClosingLabel(size_t pos, size_t label, size_t length) const
    {
        // The label may be indented: for the label EOT, "  EOT;" closes and "EOTX" does not. 0 is
        // free to mean "no", since a closing label follows its opening one and cannot end at
        // offset 0.
        while (pos < m_n && (m_p[pos] == u' ' || m_p[pos] == u'\t'))
            ++pos;
        if (pos + length > m_n || !std::equal(m_p + label, m_p + label + length, m_p + pos))
            return 0;
        pos += length;
        if (pos < m_n && IsLabelChar(m_p[pos]))
            return 0;
        return pos;
    }

    // A string with interpolation: close is '"' or '`', or 0 for a heredoc ('\'' for a
    // nowdoc) ended by its label. The code of "{$...}" and "${...}" may hold strings of
    // its own: a stack of frames follows them without recursion.
    size_t SkipInterpolated(size_t pos, char16_t close, size_t label, size_t labelLength, bool &plain) const
    {
        struct SFrame
        {
            // '"', '`', 0 heredoc, '\'' nowdoc, 'c' interpolated code.
            char16_t kind;
            size_t label;
            size_t labelLength;
            int depth;
        };
        // The walk ends when this outermost frame is popped, or at the end of the text when the
        // string is not closed.
        std::vector<SFrame> frames{{close, label, labelLength, 0}};
        while (pos < m_n && !frames.empty()) {
            // A push or pop can invalidate this reference, so no branch uses it after changing the
            // stack.
            SFrame &frame = frames.back();
            const char16_t c = m_p[pos];
            const char16_t next = pos + 1 < m_n ? m_p[pos + 1] : 0;
            if (frame.kind != u'c') {
                const bool heredoc = frame.kind == 0 || frame.kind == u'\'';
                // The label is looked for before escapes and interpolation, and only right behind
                // a line feed, as it closes the text only at a line start.
                if (heredoc && pos > 0 && m_p[pos - 1] == u'\n') {
                    if (size_t after = ClosingLabel(pos, frame.label, frame.labelLength)) {
                        pos = after;
                        frames.pop_back();
                        continue;
                    }
                }
                // A nowdoc has neither escapes nor interpolation; only its label matters.
                if (frame.kind == u'\'') {
                    ++pos;
                    continue;
                }
                // Skipping two characters keeps an escaped quote from closing the string and an
                // escaped "$" from opening code. A backslash as the last character carries pos
                // past m_n, which the final min corrects.
                if (c == u'\\') {
                    plain = false;
                    pos += 2;
                    continue;
                }
                if (!heredoc && c == frame.kind) {
                    ++pos;
                    frames.pop_back();
                    continue;
                }
                if (c == u'$')
                    plain = false;
                // For "{$" only the brace is skipped, for "${" both characters. Either way the
                // opening brace is consumed here, so depth 0 in the new frame means that the next
                // unmatched "}" closes it.
                if ((c == u'{' && next == u'$') || (c == u'$' && next == u'{')) {
                    pos += c == u'{' ? 1 : 2;
                    frames.push_back({u'c', 0, 0, 0});
                    continue;
                }
                ++pos;
                continue;
            }
            // Interpolated code.
            if (c == u'{') {
                ++frame.depth;
                ++pos;
            } else if (c == u'}') {
                ++pos;
                // In "{$a->{$b}}" the inner "{" raises depth to 1, the first "}" lowers it to 0,
                // and the second finds 0 and goes back to the string.
                if (frame.depth-- == 0)
                    frames.pop_back();
            } else if (c == u'\'') {
                bool ignored = true;
                pos = SkipSingleQuoted(pos + 1, ignored);
            } else if (c == u'"' || c == u'`') {
                // A nested string gets a frame of its own, so the inner quotes in "{$a["k"]}" do
                // not end the outer string.
                frames.push_back({c, 0, 0, 0});
                ++pos;
            } else if (c == u'/' && next == u'*') {
                pos = SkipBlockComment(pos + 2);
            } else if (c == u'<' && next == u'<' && pos + 2 < m_n && m_p[pos + 2] == u'<') {
                // A heredoc inside interpolated code: its body starts on the next line.
                if (HeredocLabel(pos, frames)) {
                    // What follows the label on its line is passed over, so that the body begins
                    // at a line start, where ClosingLabel is tried.
                    pos = frames.back().label + frames.back().labelLength;
                    while (pos < m_n && m_p[pos] != u'\n')
                        ++pos;
                    ++pos;
                } else {
                    pos += 3;
                }
            } else {
                ++pos;
            }
        }
        return std::min(pos, m_n);
    }

    // Pushes the frame of a heredoc that starts at pos; false when none does.
    template<typename Frames>
    bool HeredocLabel(size_t pos, Frames &frames) const
    {
        size_t at = pos + 3;
        while (at < m_n && (m_p[at] == u' ' || m_p[at] == u'\t'))
            ++at;
        char16_t quote = 0;
        if (at < m_n && (m_p[at] == u'\'' || m_p[at] == u'"'))
            quote = m_p[at++];
        if (at >= m_n || !IsLabelStart(m_p[at]))
            return false;
        const size_t label = at;
        while (at < m_n && IsLabelChar(m_p[at]))
            ++at;
        if (quote && (at >= m_n || m_p[at] != quote))
            return false;
        // The frame notes where the label stands instead of copying it; ClosingLabel compares
        // against the text itself.
        frames.push_back({char16_t(quote == u'\'' ? u'\'' : 0), label, at - label, 0});
        return true;
    }

    const char16_t *m_p;
    size_t m_n;
};

// Reads the declarations from the tokens.
class CReader
{
public:
    CReader(const char16_t *text, size_t length, const std::vector<SToken> &tokens, bool variables)
        : m_p(text)
        , m_tokens(tokens)
        , m_bVariables(variables)
    {
        // With 0 as the first line start, the search in Add finds a line for any offset.
        m_lineStarts.push_back(0);
        for (size_t i = 0; i < length; ++i) {
            if (text[i] == u'\n')
                m_lineStarts.push_back(unsigned(i + 1));
        }
    }

    // Single forward pass. A "{" that no handler consumed opens a Block frame, so that the
    // matching "}" pops that and not the frame of a class or function around it.
    std::vector<SPhpDecl> Run()
    {
        const size_t n = m_tokens.size();
        size_t i = 0;
        while (i < n) {
            const SToken &t = m_tokens[i];
            size_t next = i + 1;
            if (t.type == SToken::Punct) {
                switch (t.punct) {
                case u'{':
                    m_frames.push_back({SFrame::Block, std::wstring(), size_t(-1)});
                    break;
                case u'}':
                    if (!m_frames.empty()) {
                        // Only the braced form has a frame; a name set by "namespace A;" stays
                        // until the next namespace statement.
                        if (m_frames.back().type == SFrame::Namespace)
                            m_namespace.clear();
                        // Pairs with the increment in EnterBody; if the two got out of step, later
                        // declarations would be dropped or wrongly reported.
                        if (m_frames.back().type == SFrame::AnonymousClass)
                            --m_anonymous;
                        m_frames.pop_back();
                    }
                    m_modifiers.clear();
                    break;
                case u';':
                    m_modifiers.clear();
                    break;
                default:
                    break;
                }
            } else if (t.type == SToken::Name) {
                next = OnName(i);
            } else if (t.type == SToken::Variable && InClassBody() && !m_modifiers.empty()) {
                // "public ?string $a = 'x', $b;": every variable of the statement whose
                // modifiers came first.
                if (m_anonymous == 0)
                    AddProperty(i, m_modifiers);
            } else if (t.type == SToken::Variable && m_bVariables) {
                std::wstring scope;
                if (VariableScope(scope))
                    AddVariable(i, scope);
            }
            // A construct read whole (a function's head, a class's) leaves its last token
            // as the one before the next.
            i = std::max(next, i + 1);
            m_prev = i - 1;
        }
        // Variables are collected apart from the declarations and follow them in the answer, in
        // order of first use.
        if (m_bVariables)
            std::move(m_variables.begin(), m_variables.end(), std::back_inserter(m_decls));
        return std::move(m_decls);
    }

private:
    // One open "{": what opened it and, for a class, enum or function, the name that owns what is
    // declared inside.
    struct SFrame
    {
        enum EType : unsigned char { Block, Namespace, Class, Enum, AnonymousClass, Function };
        EType type;
        std::wstring owner;
        // The class's declaration, for the traits it uses.
        size_t decl;
    };

    // An index past the last token answers false, so callers can look ahead without checking the
    // count. IsName and Is keep the same rule.
    bool IsPunct(size_t i, char16_t c) const
    {
        return i < m_tokens.size() && m_tokens[i].type == SToken::Punct && m_tokens[i].punct == c;
    }
    bool IsName(size_t i) const { return i < m_tokens.size() && m_tokens[i].type == SToken::Name; }
    // Keywords compare without regard to ASCII case.
    bool Is(size_t i, const char *word) const
    {
        if (!IsName(i))
            return false;
        const SToken &t = m_tokens[i];
        // word must be lower case. "Class" matches "class"; "classes" fails when word runs out,
        // and "cla" fails at the final check.
        size_t k = 0;
        for (unsigned at = t.start; at < t.end; ++at, ++k) {
            if (!word[k] || Lower(m_p[at]) != char16_t(word[k]))
                return false;
        }
        return word[k] == 0;
    }
    bool AfterMemberAccess() const
    {
        return m_prev != size_t(-1) && (IsPunct(m_prev, u'A') || IsPunct(m_prev, u'M'));
    }
    // Only the innermost frame counts: within a method's body the top is a Function or a Block, so
    // "static" there is not taken for a modifier. The body of an anonymous class does not count.
    bool InClassBody() const
    {
        return !m_frames.empty() && (m_frames.back().type == SFrame::Class || m_frames.back().type == SFrame::Enum);
    }
    // Namespace braces do not lower the level, but any other open brace does, even that of an
    // "if".
    bool AtTopLevel() const
    {
        for (const SFrame &frame : m_frames) {
            if (frame.type != SFrame::Namespace)
                return false;
        }
        return true;
    }
    std::wstring Text(unsigned start, unsigned end) const
    {
        std::wstring out;
        out.reserve(end - start);
        for (unsigned at = start; at < end; ++at) {
            const char16_t c = m_p[at];
            // A surrogate pair becomes one wchar_t, which relies on a wchar_t of 32 bits. D83D
            // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A lone half is copied as it is.
            if (c >= 0xD800 && c < 0xDC00 && at + 1 < end && m_p[at + 1] >= 0xDC00 && m_p[at + 1] < 0xE000) {
                out.push_back(wchar_t(0x10000 + ((c - 0xD800) << 10) + (m_p[at + 1] - 0xDC00)));
                ++at;
            } else {
                out.push_back(wchar_t(c));
            }
        }
        return out;
    }
    std::wstring Text(size_t token) const { return Text(m_tokens[token].start, m_tokens[token].end); }
    // The text between two offsets with its runs of blanks made one space.
    std::wstring Simplified(unsigned start, unsigned end) const
    {
        // A blank is written only when another character follows, so " int   $a " becomes "int $a"
        // with nothing at either end. Comments between the offsets stay, since this works on the
        // raw text.
        std::wstring raw = Text(start, end);
        std::wstring out;
        bool blank = false;
        for (wchar_t c : raw) {
            if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') {
                blank = !out.empty();
                continue;
            }
            if (blank)
                out.push_back(L' ');
            blank = false;
            out.push_back(c);
        }
        return out;
    }
    // In namespace "A\B" the name "f" becomes "A\B\f"; outside a namespace it stays "f".
    std::wstring Qualify(const std::wstring &name) const
    {
        return m_namespace.empty() ? name : m_namespace + L"\\" + name;
    }

    // Records a declaration at a token and answers its index, not a pointer, because m_decls may
    // move as it grows.
    size_t Add(SPhpDecl::EKind kind, size_t token, const std::wstring &name, const std::wstring &owner)
    {
        SPhpDecl decl;
        decl.kind = kind;
        decl.name = name;
        decl.owner = owner;
        const SToken &t = m_tokens[token];
        auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), t.start) - 1;
        decl.line = int(line - m_lineStarts.begin());
        decl.column = int(t.start - *line);
        decl.endColumn = int(t.end - *line);
        m_decls.push_back(std::move(decl));
        return m_decls.size() - 1;
    }

    // The innermost frame must be the class that owns the property. That holds for promoted
    // parameters as well, because OnFunction reads them before it pushes the function's frame.
    void AddProperty(size_t variable, const std::vector<size_t> &modifiers)
    {
        const SToken &t = m_tokens[variable];
        if (t.end - t.start < 2)
            return;
        const size_t decl = Add(SPhpDecl::Property, variable, Text(t.start + 1, t.end), m_frames.back().owner);
        // The name is stored without its "$", so the start moves one unit on; the end already
        // fits.
        m_decls[decl].column += 1;
        std::wstring leading;
        for (size_t modifier : modifiers) {
            // "var" adds nothing to the leading text, so "var $a" has an empty one, while "public
            // static $b" gives "public static".
            if (!Is(modifier, "var"))
                leading += (leading.empty() ? L"" : L" ") + Text(modifier);
        }
        m_decls[decl].leading = leading;
    }

    // The function a variable written here belongs to (empty for the top level); false
    // where code declares no variables (class bodies, anonymous classes).
    bool VariableScope(std::wstring &scope) const
    {
        if (m_anonymous != 0)
            return false;
        // Goes from the innermost frame outwards through plain blocks. A closure opens only a
        // Block, so its variables count for the function around it.
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
            if (it->type == SFrame::Function) {
                scope = it->owner;
                return true;
            }
            if (it->type != SFrame::Block && it->type != SFrame::Namespace)
                return false;
        }
        scope.clear();
        return true;
    }

    // The variable of a scope at its first use; an assignment of "new Class" gives it
    // that class.
    void AddVariable(size_t token, const std::wstring &scope)
    {
        const SToken &t = m_tokens[token];
        // After "::" the variable is a static property of a class, not a variable of this scope.
        if (t.end - t.start < 2 || (token > 0 && IsPunct(token - 1, u'M')))
            return;
        const std::wstring name = Text(t.start + 1, t.end);
        if (name == L"this")
            return;
        // A variable's name cannot hold a line feed, so scope and name cannot run together into
        // the key of another pair.
        std::wstring key = scope;
        key += L'\n';
        key += name;
        auto found = m_variableAt.find(key);
        if (found == m_variableAt.end()) {
            // Add is used for its position work; the entry is then moved to m_variables and
            // popped, which leaves the indices of earlier declarations valid.
            const size_t decl = Add(SPhpDecl::Variable, token, name, scope);
            m_variables.push_back(std::move(m_decls[decl]));
            m_decls.pop_back();
            m_variables.back().column += 1;
            found = m_variableAt.emplace(std::move(key), m_variables.size() - 1).first;
        }
        // Checked at every use, not just the first, so the last "$a = new X" in the text decides
        // the class. "new class" has no name to give.
        if (IsPunct(token + 1, u'=') && !IsPunct(token + 2, u'=') && !IsPunct(token + 2, u'>') && Is(token + 2, "new")
            && IsName(token + 3) && !Is(token + 3, "class")) {
            std::wstring type = ClassWritten(token + 3);
            if (!type.empty())
                m_variables[found->second].returnType = std::move(type);
        }
    }

    // The class a name after "new" stands for.
    std::wstring ClassWritten(size_t token) const
    {
        std::wstring name = Text(token);
        // A leading backslash marks a full name: imports and the namespace do not apply.
        if (name[0] == L'\\')
            return name.substr(1);
        // Both words give the nearest named class or enum around the code, whose owner is already
        // qualified.
        if (Is(token, "self") || Is(token, "static")) {
            for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
                if (it->type == SFrame::Class || it->type == SFrame::Enum)
                    return it->owner;
            }
            return std::wstring();
        }
        // The base is not resolved here, so the type stays unknown.
        if (Is(token, "parent"))
            return std::wstring();
        // An imported name (its first part, without regard to case), else one of the
        // namespace.
        const size_t cut = name.find(L'\\');
        // With "use A\B as C;", "C\D" is cut at 1: "c" finds "A\B", and the rest "\D" makes it
        // "A\B\D". Without a backslash substr takes the whole name.
        auto imported = m_imports.find(Folded(name.substr(0, cut)));
        if (imported != m_imports.end())
            return cut == std::wstring::npos ? imported->second : imported->second + name.substr(cut);
        return Qualify(name);
    }

    // Skips to the token after the one that ends the current construct: the first of
    // the stop characters outside brackets. Answers the index of that token (or n).
    size_t SkipTo(size_t i, const char16_t *stops) const
    {
        // Stops are compared before brackets are counted, so a "{" that is a stop ends the search
        // instead of opening a level. A closing bracket that was not opened here also ends it,
        // which keeps the search inside the surrounding construct.
        int depth = 0;
        for (; i < m_tokens.size(); ++i) {
            const SToken &t = m_tokens[i];
            if (t.type != SToken::Punct)
                continue;
            if (depth == 0) {
                for (const char16_t *s = stops; *s; ++s) {
                    if (t.punct == *s)
                        return i;
                }
            }
            if (t.punct == u'(' || t.punct == u'[' || t.punct == u'{')
                ++depth;
            else if ((t.punct == u')' || t.punct == u']' || t.punct == u'}') && --depth < 0)
                return i;
        }
        return i;
    }

    size_t OnName(size_t i)
    {
        // Has to come first: in "$a->class" or "Foo::class" the word is a member's name, not a
        // keyword.
        const bool member = AfterMemberAccess();
        if (member)
            return i + 1;
        if (Is(i, "namespace"))
            return OnNamespace(i);
        if (Is(i, "class") || Is(i, "interface") || Is(i, "trait") || Is(i, "enum"))
            return OnClass(i);
        if (Is(i, "function"))
            return OnFunction(i);
        if (Is(i, "const"))
            return OnConst(i);
        // Needs the enum's own body as the innermost frame, so the "case" of a switch inside one
        // of its methods is left alone.
        if (Is(i, "case") && !m_frames.empty() && m_frames.back().type == SFrame::Enum && IsName(i + 1)) {
            if (m_anonymous == 0)
                Add(SPhpDecl::EnumCase, i + 1, Text(i + 1), m_frames.back().owner);
            return i + 2;
        }
        if (Is(i, "use") && InClassBody())
            return OnTraitUse(i);
        // The "use (" of a closure at the top level gets here too; OnImport finds no name after it
        // and records nothing.
        if (Is(i, "use") && m_bVariables && AtTopLevel())
            return OnImport(i);
        // Only a literal first argument followed by a comma gives a name that can be read from the
        // text. "new define(" and "function define(" are other uses of the word.
        if ((Is(i, "define") || Is(i, "\\define")) && IsPunct(i + 1, u'(') && i + 3 < m_tokens.size()
            && m_tokens[i + 2].type == SToken::String && m_tokens[i + 2].plain && IsPunct(i + 3, u',')
            && !(m_prev != size_t(-1) && (Is(m_prev, "new") || Is(m_prev, "function")))) {
            // The quotes are cut off, and a token of length 2 is an empty string, which is
            // skipped. The name is not qualified, because define() takes the full name whatever
            // the namespace.
            const SToken &s = m_tokens[i + 2];
            if (m_anonymous == 0 && s.end - s.start > 2)
                Add(SPhpDecl::Constant, i + 2, Text(s.start + 1, s.end - 1), std::wstring());
            return i + 4;
        }
        // PHP stops parsing here and the rest is data, so answering the token count ends the pass.
        if (Is(i, "__halt_compiler"))
            return m_tokens.size();
        // Stores token indices; the property or method that follows turns them into its leading
        // text.
        if (InClassBody()
            && (Is(i, "public") || Is(i, "protected") || Is(i, "private") || Is(i, "static")
                || Is(i, "abstract") || Is(i, "final") || Is(i, "readonly") || Is(i, "var")))
            m_modifiers.push_back(i);
        return i + 1;
    }

    // "use A\B, C\D as E;": the classes the file's names stand for (function and
    // constant imports and group imports name none).
    size_t OnImport(size_t i)
    {
        // Stops at the ";" without consuming it. "use A\B, C\D as E;" records "b" for "A\B" and
        // "e" for "C\D".
        size_t at = i + 1;
        if (Is(at, "function") || Is(at, "const"))
            return at + 1;
        while (IsName(at)) {
            std::wstring name = Text(at);
            if (name[0] == L'\\')
                name.erase(0, 1);
            // For a name without a backslash rfind answers npos, and npos + 1 wraps to 0, so the
            // whole name is the alias.
            std::wstring alias = name.substr(name.rfind(L'\\') + 1);
            ++at;
            if (Is(at, "as") && IsName(at + 1)) {
                alias = Text(at + 1);
                at += 2;
            }
            // In a group import the token after the prefix is a backslash, so it leaves here
            // before anything is recorded.
            if (!IsPunct(at, u',') && !IsPunct(at, u';'))
                return at;
            m_imports[Folded(alias)] = name;
            if (IsPunct(at, u';'))
                return at;
            ++at;
        }
        return at;
    }

    static std::wstring Folded(std::wstring text)
    {
        for (wchar_t &c : text)
            c = (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
        return text;
    }

    size_t OnNamespace(size_t i)
    {
        // Imports apply to one namespace only, so those of the previous one must not reach the
        // next.
        m_imports.clear();
        if (IsName(i + 1)) {
            m_namespace = Text(i + 1);
            if (!m_namespace.empty() && m_namespace[0] == L'\\')
                m_namespace.erase(0, 1);
            if (IsPunct(i + 2, u'{')) {
                m_frames.push_back({SFrame::Namespace, std::wstring(), size_t(-1)});
                return i + 3;
            }
            return i + 2;
        }
        // "namespace {" holds global code, so a name left by an earlier "namespace A;" has to go.
        if (IsPunct(i + 1, u'{')) {
            m_namespace.clear();
            m_frames.push_back({SFrame::Namespace, std::wstring(), size_t(-1)});
            return i + 2;
        }
        return i + 1;
    }

    // Pushes a frame for the body that starts at the next "{" and answers the token
    // after it.
    size_t EnterBody(size_t i, SFrame frame)
    {
        static const char16_t stops[] = {u'{', u';', 0};
        // SkipTo passes the constructor arguments of "new class(...)" as a bracketed group. When a
        // ";" comes before the body, no frame is pushed and the caller goes on from there.
        const size_t brace = SkipTo(i, stops);
        if (!IsPunct(brace, u'{'))
            return brace;
        if (frame.type == SFrame::AnonymousClass)
            ++m_anonymous;
        m_frames.push_back(std::move(frame));
        return brace + 1;
    }

    size_t OnClass(size_t i)
    {
        const bool isClass = Is(i, "class");
        const bool isEnum = Is(i, "enum");
        // In "new class extends B" the next word is a name token but not the name of the class.
        const bool named = IsName(i + 1) && !Is(i + 1, "extends") && !Is(i + 1, "implements");
        if (!named) {
            if (isClass && m_prev != size_t(-1) && (Is(m_prev, "new") || Is(m_prev, "readonly")))
                return EnterBody(i + 1, {SFrame::AnonymousClass, std::wstring(), size_t(-1)});
            return i + 1;
        }
        const SPhpDecl::EKind kind = isClass ? SPhpDecl::Class
                                     : isEnum ? SPhpDecl::Enum
                                     : Is(i, "trait") ? SPhpDecl::Trait
                                                      : SPhpDecl::Interface;
        const std::wstring name = Qualify(Text(i + 1));
        size_t decl = size_t(-1);
        // Inside an anonymous class nothing is recorded, but the frame is still pushed below so
        // that the braces match.
        if (m_anonymous == 0)
            decl = Add(kind, i + 1, name, std::wstring());
        // The header: bases after "extends" and "implements", up to the body.
        size_t at = i + 2;
        bool inBases = false;
        // Bases are kept as written, not qualified. In "enum Suit: string implements HasLabel" the
        // backing type comes before "implements" and is therefore not a base. A ";" or "}" ends
        // the header of broken text.
        for (; at < m_tokens.size() && !IsPunct(at, u'{') && !IsPunct(at, u';') && !IsPunct(at, u'}'); ++at) {
            if (Is(at, "extends") || Is(at, "implements"))
                inBases = true;
            else if (inBases && IsName(at) && decl != size_t(-1))
                m_decls[decl].bases.push_back(Text(at));
        }
        if (!IsPunct(at, u'{'))
            return at;
        m_frames.push_back({isEnum ? SFrame::Enum : SFrame::Class, name, decl});
        m_modifiers.clear();
        return at + 1;
    }

    // Used traits join the bases of the class. The list ends at ";" or at the "{" of its
    // adaptation rules, which Run then treats as a plain block.
    size_t OnTraitUse(size_t i)
    {
        const size_t decl = m_frames.back().decl;
        size_t at = i + 1;
        for (; at < m_tokens.size() && (IsName(at) || IsPunct(at, u',')); ++at) {
            if (IsName(at) && decl != size_t(-1))
                m_decls[decl].bases.push_back(Text(at));
        }
        return at;
    }

    size_t OnFunction(size_t i)
    {
        // "use function A\f;" imports a function and declares none.
        if (m_prev != size_t(-1) && Is(m_prev, "use"))
            return i + 1;
        size_t at = i + 1;
        if (IsPunct(at, u'&'))
            ++at;
        // Closures have no name and stop here; Run reads on through their parameters and body.
        if (!IsName(at) || !IsPunct(at + 1, u'('))
            return i + 1;
        const bool method = InClassBody();
        const bool anonymousMember = !m_frames.empty() && m_frames.back().type == SFrame::AnonymousClass;
        size_t decl = size_t(-1);
        if (m_anonymous == 0 && !anonymousMember) {
            decl = method ? Add(SPhpDecl::Method, at, Text(at), m_frames.back().owner)
                          : Add(SPhpDecl::Function, at, Qualify(Text(at)), std::wstring());
        }
        // A constructor's parameters with a visibility or "readonly" are properties too.
        const bool promotes = decl != size_t(-1) && method && Is(at, "__construct");
        std::vector<size_t> promotion;
        // Parameters, split at the commas between them.
        size_t open = at + 1;
        // depth counts brackets inside the list, so the ")" met at depth 0 is the one that ends
        // it. For "f(int $a, $b = [1, 2])" the comma in the array is at depth 1, which gives the
        // parameters "int $a" and "$b = [1, 2]".
        size_t close = open + 1;
        int depth = 0;
        unsigned paramStart = m_tokens[open].end;
        for (; close < m_tokens.size(); ++close) {
            const SToken &t = m_tokens[close];
            // Parameters use the same scope name as the frame pushed below, so their uses in the
            // body find these entries instead of making new ones.
            if (t.type == SToken::Variable && depth == 0 && decl != size_t(-1) && m_bVariables)
                AddVariable(close, m_decls[decl].QualifiedName());
            if (promotes && depth == 0) {
                // In "__construct(public readonly int $x)" both words are gathered and "$x"
                // becomes a property with the leading text "public readonly".
                if (Is(close, "public") || Is(close, "protected") || Is(close, "private") || Is(close, "readonly")) {
                    promotion.push_back(close);
                } else if (t.type == SToken::Variable && !promotion.empty()) {
                    AddProperty(close, promotion);
                    promotion.clear();
                }
            }
            if (t.type != SToken::Punct)
                continue;
            if (t.punct == u'(' || t.punct == u'[' || t.punct == u'{') {
                ++depth;
            } else if (t.punct == u')' || t.punct == u']' || t.punct == u'}') {
                if (depth-- == 0)
                    break;
            } else if (t.punct == u',' && depth == 0) {
                // A modifier must not carry over to the next parameter.
                promotion.clear();
                if (decl != size_t(-1))
                    m_decls[decl].parameters.push_back(Simplified(paramStart, t.start));
                paramStart = t.end;
            } else if (t.punct == u';' && depth == 0) {
                // Broken text: no parameter list end before the statement's.
                break;
            }
        }
        if (!IsPunct(close, u')'))
            return close;
        if (decl != size_t(-1)) {
            SPhpDecl &d = m_decls[decl];
            // The last parameter has no comma behind it. For "f()" the text is empty and the list
            // stays empty.
            std::wstring last = Simplified(paramStart, m_tokens[close].start);
            if (!last.empty() || !d.parameters.empty())
                d.parameters.push_back(last);
            std::wstring leading;
            for (size_t modifier : m_modifiers)
                leading += Text(modifier) + L" ";
            d.leading = leading + L"function";
        }
        at = close + 1;
        if (IsPunct(at, u':')) {
            static const char16_t stops[] = {u'{', u';', 0};
            // The return type runs from the colon to the body, or to the ";" of a method without
            // one, and is stored with its blanks simplified.
            const size_t end = SkipTo(at + 1, stops);
            if (decl != size_t(-1) && end < m_tokens.size())
                m_decls[decl].returnType = Simplified(m_tokens[at].end, m_tokens[end].start);
            at = end;
        }
        m_modifiers.clear();
        if (IsPunct(at, u'{')) {
            // A function without a body pushes no frame, as no "}" will come to pop it.
            m_frames.push_back({SFrame::Function, decl != size_t(-1) ? m_decls[decl].QualifiedName() : std::wstring(),
                                size_t(-1)});
            return at + 1;
        }
        return at;
    }

    size_t OnConst(size_t i)
    {
        // "use const A\B;" is an import. Outside class bodies only constants at the top level are
        // read.
        if ((m_prev != size_t(-1) && Is(m_prev, "use")) || !IsName(i + 1))
            return i + 1;
        const bool member = InClassBody();
        if (!member && !AtTopLevel())
            return i + 1;
        size_t at = i + 1;
        static const char16_t stops[] = {u',', u';', 0};
        while (at < m_tokens.size()) {
            // The name is the last word before "=" (a type may come first).
            size_t name = size_t(-1);
            // In "const int A = 1, B = 2;" the loop passes "int" and stops behind "A"; the next
            // round finds "B". Without a "=" after the name nothing is recorded.
            for (; at < m_tokens.size() && IsName(at); ++at)
                name = at;
            if (name == size_t(-1) || !IsPunct(at, u'='))
                return at;
            if (m_anonymous == 0)
                Add(member ? SPhpDecl::ClassConstant : SPhpDecl::Constant,
                    name,
                    member ? Text(name) : Qualify(Text(name)),
                    member ? m_frames.back().owner : std::wstring());
            // Commas within brackets are no stops, so "const A = [1, 2], B = 3;" still gives two
            // constants.
            at = SkipTo(at + 1, stops);
            if (!IsPunct(at, u','))
                break;
            ++at;
        }
        m_modifiers.clear();
        return at;
    }

    const char16_t *m_p;
    const std::vector<SToken> &m_tokens;
    std::vector<unsigned> m_lineStarts;
    // The open braces, innermost last. Whoever consumes a "{" must either push a frame for it or
    // consume its "}" as well.
    std::vector<SFrame> m_frames;
    std::vector<size_t> m_modifiers;
    std::vector<SPhpDecl> m_decls;
    // Also turns on the reading of imports, which serve only to name the class of a variable.
    const bool m_bVariables;
    std::vector<SPhpDecl> m_variables;
    // A variable's place in m_variables by its function and name.
    std::unordered_map<std::wstring, size_t> m_variableAt;
    // The classes the file imports, by their alias in lower case.
    std::unordered_map<std::wstring, std::wstring> m_imports;
    std::wstring m_namespace;
    // The token before the one being read.
    size_t m_prev = size_t(-1);
    // How many anonymous classes are open. Declarations are recorded only while it is 0.
    int m_anonymous = 0;
};

// The declarations, with the variables when asked.
std::vector<SPhpDecl> Scan(const char16_t *text, size_t length, bool startInCode, bool variables)
{
    // Null or empty text gives an empty list, so the lexer and the reader run only on real text.
    if (!text || length == 0)
        return {};
    std::vector<SToken> tokens;
    // One token for six characters is just a starting size; the vector grows when the text needs
    // more.
    tokens.reserve(length / 6 + 16);
    CLexer(text, length).Run(tokens, startInCode);
    return CReader(text, length, tokens, variables).Run();
}

} // namespace

// With startInCode the text is read as PHP from its first character; otherwise whatever stands
// before the first open tag is passed over.
std::vector<SPhpDecl> ScanPhpDeclarations(const char16_t *text, size_t length, bool startInCode)
{
    return Scan(text, length, startInCode, false);
}

// Needs an open tag before anything is found. A variable is reported once for each scope, with the
// class it was assigned by "new", if known, in returnType.
std::vector<SPhpDecl> ScanPhpSymbols(const char16_t *text, size_t length)
{
    return Scan(text, length, false, true);
}

} // namespace SyntaxParser
} // namespace TE
