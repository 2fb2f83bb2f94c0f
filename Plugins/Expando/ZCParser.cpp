// The abbreviation syntax: which characters belong to the abbreviation, its elements,
// groups, attribute lists, texts and filters; and the CSS property chain.
#include "Plugins/Expando/ZCParser.h"

#include <QChar>

#include <climits>

namespace TE {
namespace Expando {

namespace {

// Reading past the end gives "no character".
wchar_t At(const std::wstring &text, int i)
{
    // A negative index is answered like one past the end. The zero belongs to no character class
    // below, so scans such as ReadWord and SkipBlanks stop at the end of the text without testing
    // the length themselves.
    return i >= 0 && i < int(text.size()) ? text[size_t(i)] : L'\0';
}

bool IsLetterOrNumber(wchar_t c)
{
    return c != 0 && QChar::isLetterOrNumber(uint(c));
}

bool IsLetter(wchar_t c)
{
    return c != 0 && QChar::isLetter(uint(c));
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// ".", "#", ":", "*" and the brackets are left out because ParseElement reads them as operators;
// "-" is a word character, so "my-tag" is one name and "-2" reaches ParseDecimal whole.
bool IsWordChar(wchar_t c)
{
    return IsLetterOrNumber(c) || c == L'_' || c == L'-' || c == L'$' || c == L'@' || c == L'!';
}

// Parse tests this before it calls ParseElement. "@" is a word character but starts no element, so
// Parse steps over it: "@a" gives an element named "a".
bool IsElementStart(wchar_t c)
{
    return IsLetterOrNumber(c) || c == L'_' || c == L'-' || c == L'$' || c == L'.' || c == L'#' || c == L'['
        || c == L'{' || c == L'!';
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Replaces word, which becomes empty when no word character stands at pos; the answer is then pos
// itself, so callers must advance on their own. pos may equal the length of the text but not
// exceed it, or substr throws.
int ReadWord(const std::wstring &text, int pos, std::wstring &word)
{
    int end = pos;
    while (IsWordChar(At(text, end)))
        ++end;
    word = text.substr(size_t(pos), size_t(end - pos));
    return end;
}

int SkipBlanks(const std::wstring &text, int pos)
{
    while (IsBlank(At(text, pos)))
        ++pos;
    return pos;
}

// The opener matching the closer at i, counting nesting; -1 when there is none.
int MatchingOpener(const std::wstring &text, int i)
{
    const wchar_t close = text[size_t(i)];
    const wchar_t open = close == L']' ? L'[' : L'{';
    int depth = 0;
    // The scan starts on the closer itself, which brings depth to 1. In "[x[y]]" from index 5,
    // depth goes 1, 2, 1, 0 and the answer is 0. Only brackets of the closer's own kind count.
    for (int j = i; j >= 0; --j) {
        if (text[size_t(j)] == close) {
            ++depth;
        } else if (text[size_t(j)] == open && --depth == 0) {
            return j;
        }
    }
    return -1;
}

} // namespace

int ParseDecimal(const std::wstring &text)
{
    if (text.empty())
        return 0;
    size_t i = 0;
    // True for "+" as well: it says that a sign takes up the first place. The last line looks at
    // the character again to choose the sign of the result.
    const bool negative = text[0] == L'-' || text[0] == L'+';
    if (negative)
        i = 1;
    if (i >= text.size())
        return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return 0;
        value = value * 10 + (text[i] - L'0');
        // Checked after each digit, so value never enters the multiplication above INT_MAX and the
        // long long cannot overflow however many digits follow. As the sign is applied later,
        // "-2147483648" also gives 0.
        if (value > INT_MAX)
            return 0;
    }
    return text[0] == L'-' ? int(-value) : int(value);
}

std::wstring ResolveVariables(const std::wstring &text, bool whole)
{
    static const std::pair<const wchar_t *, const wchar_t *> kVariables[] = {
        {L"lang", L"en"},
        {L"locale", L"en-US"},
        {L"charset", L"UTF-8"},
        {L"indentation", L"\t"},
        {L"newline", L"\n"},
    };
    if (whole) {
        for (const auto &variable : kVariables) {
            if (text == variable.first)
                return variable.second;
        }
        // An unknown name comes back unchanged, so "${foo}" as a whole attribute value ends up as
        // "foo".
        return text;
    }
    std::wstring out = text;
    for (const auto &variable : kVariables) {
        const std::wstring token = std::wstring(L"${") + variable.first + L"}";
        const std::wstring value = variable.second;
        // The search resumes behind the inserted value, so a replacement is not searched again for
        // the same token: "${lang}-${lang}" becomes "en-en".
        for (size_t at = out.find(token); at != std::wstring::npos; at = out.find(token, at + value.size()))
            out.replace(at, token.size(), value);
    }
    return out;
}

// --- the tree ----------------------------------------------------------------------------

void CZCTree::Clear()
{
    m_nodes.clear();
    SEntry root;
    root.data.name = L"root";
    m_nodes.push_back(root);
}

// The push may move the whole array, so references obtained from operator[] or Children are
// invalid after this call; indices stay good. The parent must be an existing index, and its child
// list is reached only after the push for the same reason.
int CZCTree::Add(int parent, const SZCNode &node)
{
    SEntry entry;
    entry.data = node;
    entry.parent = parent;
    m_nodes.push_back(entry);
    const int index = int(m_nodes.size()) - 1;
    m_nodes[size_t(parent)].children.push_back(index);
    return index;
}

// --- HTML / XML abbreviations -------------------------------------------------------------

namespace {

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// The first ">" after the "<" at open, outside quoted attribute values, when what lies
// between them reads as a tag ("<name ...>", "</name>", "<name/>", "<!DOCTYPE ...>");
// -1 otherwise.
int TagEnd(const std::wstring &text, int open)
{
    const int length = int(text.size());
    int i = open + 1;
    if (At(text, i) == L'/' || At(text, i) == L'!')
        ++i;
    // A letter is required here, so the "<" of "1 < 2" opens nothing.
    if (!IsAsciiLetter(At(text, i)))
        return -1;
    while (i < length && (IsLetterOrNumber(text[size_t(i)]) || text[size_t(i)] == L'-' || text[size_t(i)] == L':'
                          || text[size_t(i)] == L'_' || text[size_t(i)] == L'.'))
        ++i;
    // The name must be followed by ">", "/" or a blank, or run to the end of the text; "<a+b>" is
    // therefore no tag.
    if (i < length && text[size_t(i)] != L'>' && text[size_t(i)] != L'/' && !IsBlank(text[size_t(i)]))
        return -1;
    wchar_t quote = 0;
    for (; i < length; ++i) {
        const wchar_t c = text[size_t(i)];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (c == L'>') {
            return i;
        } else if (c == L'<' && At(text, i + 1) == L'?') {
            // PHP inside the tag.
            const size_t close = text.find(L"?>", size_t(i) + 2);
            if (close == std::wstring::npos)
                return -1;
            // Lands on the ">" of "?>" and the loop steps past it, so the end of the PHP block is
            // not taken for the end of the tag around it.
            i = int(close) + 1;
        } else if (c == L'<') {
            return -1;
        }
    }
    return -1;
}

// Whether a ">" closes markup that is already in the text: a tag, a comment or a
// processing instruction (PHP). Asked for positions from the end of the text backwards;
// the nearest openers found are kept, so that the text is read about once however many
// ">" it holds.
class CMarkupEnds
{
public:
    // Keeps a reference, so the text must outlive this object and stay unchanged while the kept
    // positions are in use.
    explicit CMarkupEnds(const std::wstring &text)
        : m_text(text)
    {}

    // i must be the index of a ">" and must not grow from one call to the next, because the kept
    // openers are valid only for a scan that moves backwards.
    bool Closes(int i)
    {
        if (i >= 2 && m_text[size_t(i - 1)] == L'-' && m_text[size_t(i - 2)] == L'-') {
            const int comment = Nearest(m_comment, L"<!--", i);
            // Opener and closer may not share characters: "<!-->" fails with 0 + 4 > 2, while
            // "<!---->" passes with 4 <= 4. The test for "<?" below follows the same rule.
            if (comment >= 0 && comment + 4 <= i - 2)
                return true;
        }
        if (i >= 1 && m_text[size_t(i - 1)] == L'?') {
            const int instruction = Nearest(m_instruction, L"<?", i);
            if (instruction >= 0 && instruction + 2 <= i - 1)
                return true;
        }
        const int open = NearestOpener(i);
        if (open < 0)
            return false;
        // Several ">" can lie behind one "<"; the forward scan of TagEnd then runs once for all of
        // them.
        if (open != m_tagOpen) {
            m_tagOpen = open;
            m_tagEnd = TagEnd(m_text, open);
        }
        // Only the first closing ">" counts. In "<a>b>c" the tag ends at 2, so the ">" at 4
        // remains the child operator and the abbreviation starts at 3.
        return m_tagEnd == i;
    }

private:
    // The last start of what before i, found again only when i has passed the one kept.
    struct SFound
    {
        int at = -2; // -2: not looked for yet; -1: none
    };
    int Nearest(SFound &found, const wchar_t *what, int i)
    {
        // A kept position still before i is still the nearest one, since nothing lay between it
        // and the larger i it was found for. A -1 also holds for each smaller i.
        if (found.at == -1 || (found.at >= 0 && found.at < i))
            return found.at;
        const size_t at = m_text.rfind(what, size_t(i));
        found.at = at == std::wstring::npos ? -1 : int(at);
        return found.at;
    }

    // The nearest "<" before i that can open a tag: a letter, "/" or "!" after it.
    int NearestOpener(int i)
    {
        if (m_open.at == -1 || (m_open.at >= 0 && m_open.at < i))
            return m_open.at;
        size_t from = size_t(i);
        for (;;) {
            const size_t at = m_text.rfind(L'<', from);
            if (at == std::wstring::npos) {
                m_open.at = -1;
                break;
            }
            const wchar_t next = At(m_text, int(at) + 1);
            if (IsAsciiLetter(next) || next == L'/' || next == L'!') {
                m_open.at = int(at);
                break;
            }
            // Stepping back from 0 would wrap the unsigned position and restart the search from
            // the end of the text, without end.
            if (at == 0) {
                m_open.at = -1;
                break;
            }
            from = at - 1;
        }
        return m_open.at;
    }

    const std::wstring &m_text;
    SFound m_open;
    SFound m_comment;
    SFound m_instruction;
    int m_tagOpen = -1;
    int m_tagEnd = -1;
};

} // namespace

// Walks back from the caret, jumping over bracketed and quoted stretches so that the blanks in
// them do not cut the abbreviation. It may answer the index of the blank itself, which Parse then
// skips; empty text gives 0.
int CZCParser::FindAbbreviationStart(const std::wstring &text)
{
    int i = int(text.size()) - 1;
    CMarkupEnds markup(text);
    while (i > 0) {
        const wchar_t c = text[size_t(i)];
        if (IsBlank(c))
            return i;
        // Markup before the caret stays as it is: the abbreviation begins after it.
        if (c == L'>' && markup.Closes(i))
            return i + 1;
        if (c == L']' || c == L'}') {
            // Continues in front of the opener, so "a[b c]" is taken whole. Without an opener i
            // becomes -2 and the abbreviation starts at 0.
            i = MatchingOpener(text, i) - 1;
            if (i < 0)
                break;
        } else if (c == L'{') {
            const size_t space = text.rfind(L' ', size_t(i));
            i = space == std::wstring::npos ? -1 : int(space) - 1;
        } else if (c == L'\'' || c == L'"') {
            int j = i - 1;
            // Looks for the opening quote of the same kind; one with a backslash before it is part
            // of the quoted text.
            while (j >= 0 && !(text[size_t(j)] == c && (j == 0 || text[size_t(j - 1)] != L'\\')))
                --j;
            i = j < 0 ? -1 : j - 1;
        } else {
            --i;
        }
    }
    return i < 0 ? 0 : i;
}

void CZCParser::Reset()
{
    tree.Clear();
    // The root stays at the bottom of the stack: ParseElement takes back() as the parent of each
    // new element, so the stack must not be empty.
    parentStack.assign(1, 0);
}

// Every element and every pass over a group's content costs one unit of the budget.
void CZCParser::Spend()
{
    // Exactly maxWork units pass and the next one throws. The exception leaves the tree half
    // built; the next Parse that is not nested clears it along with the counters.
    if (++m_nWork > maxWork)
        throw SZCTooLarge();
}

void CZCParser::SpendScan(size_t characters)
{
    m_nScanned += characters;
    if (m_nScanned > maxScan)
        throw SZCTooLarge();
}

// A nested call, made by ParseGroup for a group's content, keeps the tree, the parent stack, the
// filter counts and the budgets, so its elements hang below the current parent and its costs add
// to the same totals.
void CZCParser::Parse(const std::wstring &text, bool nested)
{
    if (!nested) {
        Reset();
        commentFilters = 0;
        escapeFilters = 0;
        m_nWork = 0;
        m_nScanned = 0;
        m_nNesting = 0;
    }
    groupDepth = 0;
    const int length = int(text.size());
    int pos = SkipBlanks(text, FindAbbreviationStart(text));
    if (!nested)
        abbreviationStart = pos;
    bool first = true;
    bool filtered = false;
    while (pos < length) {
        // The content of a group comes without its own "(", so the first element of a nested parse
        // starts with one pending group in its place.
        int pendingGroups = nested && first ? 1 : 0;
        first = false;
        while (pos < length && !IsElementStart(text[size_t(pos)])) {
            if (text[size_t(pos)] == L'(') {
                // Counted whether ParseGroup reads the group apart or leaves it in line;
                // ParseElement pushes the next element once for each.
                ++pendingGroups;
                pos = ParseGroup(text, pos);
            } else {
                ++pos;
            }
        }
        if (pos >= length)
            break;
        pos = ParseElement(text, pos, pendingGroups);
        if (pos >= length)
            break;
        if (text[size_t(pos)] == L'|') {
            pos = ParseFilters(text, pos);
            filtered = true;
            break;
        }
    }
    // Filters must end the abbreviation. For "div|e>p" the scan stops at ">", and the tree goes
    // back to the bare root, though abbreviationStart and the filter counts keep their values.
    if (!nested && filtered && pos < length)
        Reset();
}

// The group opened at index open; answers where the scan goes on.
int CZCParser::ParseGroup(const std::wstring &text, int open)
{
    const int length = int(text.size());
    int close = -1;
    // The closer is sought only up to the third character from the end. "(a)*3" has its ")" at 2,
    // below 5 - 2, and is read apart; "(a>b)" has it at 4 and is read in line.
    if (open + 1 < length - 2) {
        int depth = 0;
        for (int j = open + 1; j < length - 2; ++j) {
            if (text[size_t(j)] == L'(') {
                ++depth;
            } else if (text[size_t(j)] == L')') {
                if (depth == 0) {
                    close = j;
                    break;
                }
                --depth;
            }
        }
    }
    if (close < 0)
        return open + 1; // read in line
    int multiplier = 1;
    int next = close + 1;
    if (At(text, close + 1) == L'*') {
        std::wstring word;
        const int end = ReadWord(text, close + 2, word);
        if (!word.empty()) {
            // "*3" gives three passes; "*0", a negative number or a word that is no number gives
            // none, so the group adds no elements. A "*" with no word after it keeps one pass.
            multiplier = ParseDecimal(word);
            next = end;
        } else {
            next = close + 2;
        }
    }
    // Each level of groups recurses through Parse, so the limit keeps deep nesting from exhausting
    // the call stack.
    if (++m_nNesting > 1000)
        throw SZCTooLarge();
    const std::wstring content = text.substr(size_t(open + 1), size_t(close - open - 1));
    const int saved = groupDepth;
    // The content is parsed anew for each pass, so every copy has its own nodes. The budget is
    // charged before the work, which makes passes over empty content count too.
    for (int pass = 0; pass < multiplier; ++pass) {
        Spend();
        SpendScan(content.size());
        groupDepth = 0;
        Parse(content, true);
        // Closes the levels the content left open, as "a>b" does, so that the next pass and
        // whatever follows the group attach to the same parent as the first pass. The root is not
        // popped.
        for (; groupDepth > 0; --groupDepth) {
            if (parentStack.size() > 1)
                parentStack.pop_back();
        }
    }
    --m_nNesting;
    groupDepth = saved;
    if (At(text, next) == L'^') {
        if (parentStack.size() > 1)
            parentStack.pop_back();
        return next + 1;
    }
    return next;
}

int CZCParser::ParseElement(const std::wstring &text, int pos, int pendingGroups)
{
    const int length = int(text.size());
    Spend();
    SZCNode data;
    pos = ReadWord(text, pos, data.name);
    // Kept as an index, not a reference, because later additions may move the nodes.
    const int node = tree.Add(parentStack.back(), data);
    // The loop below has then already put the element on the parent stack, so a following ">" must
    // not push it a second time.
    const bool opened = pendingGroups > 0;
    for (int i = 0; i < pendingGroups; ++i) {
        parentStack.push_back(node);
        tree[node].groupParent = 1;
        ++groupDepth;
    }
    std::wstring word;
    while (pos < length) {
        const wchar_t c = text[size_t(pos)];
        switch (c) {
        case L'.':
        case L'#':
            pos = ReadWord(text, pos + 1, word);
            // Each one is appended, not merged: ".a.b" leaves two "class" entries in the order
            // typed.
            tree[node].attributes.emplace_back(c == L'.' ? L"class" : L"id", word);
            break;
        case L':':
            pos = ReadWord(text, pos + 1, tree[node].flag);
            break;
        case L'*':
            pos = ReadWord(text, pos + 1, word);
            // A missing or non-numeric word gives 0 here, not the default of 1.
            tree[node].repeatCount = ParseDecimal(word);
            break;
        case L'[':
            pos = ParseAttributes(text, pos + 1, node);
            break;
        case L'{': {
            // Taken before the text is read: "{hi}" is text only, while "p{hi}" and ".x{hi}" are
            // elements that hold text.
            const bool bare = tree[node].name.empty() && tree[node].attributes.empty();
            pos = ParseText(text, pos + 1, node);
            if (bare)
                tree[node].textOnly = 1;
            break;
        }
        // In "ul>li" this makes ul the top of the stack, so li becomes its child. groupDepth grows
        // with each push so that ParseGroup knows how much to undo.
        case L'>':
            if (!opened) {
                parentStack.push_back(node);
                ++groupDepth;
            }
            return pos + 1;
        case L'+':
            // An element pushed for its "(" but followed by "+" has no children, so one push is
            // taken back and the next element becomes its sibling.
            if (tree[node].groupParent == 1 && tree.Children(node).empty() && !parentStack.empty()) {
                tree[node].groupParent = 0;
                parentStack.pop_back();
                --groupDepth;
                if (parentStack.empty())
                    parentStack.push_back(0);
            }
            if (pos == length - 1)
                tree[node].trailingPlus = 1;
            return pos + 1;
        // Each "^" climbs one level and stops at the root: in "a>b^c", a leaves the stack and c
        // becomes its sibling. Further "^" are read without effect.
        case L'^':
            while (At(text, pos) == L'^') {
                if (parentStack.size() > 1) {
                    parentStack.pop_back();
                    --groupDepth;
                }
                ++pos;
            }
            return pos;
        // Left unread, because Parse looks for the "|" at the returned position.
        case L'|':
            return pos;
        default:
            ++pos;
            break;
        }
    }
    return length;
}

int CZCParser::ParseAttributes(const std::wstring &text, int pos, int node)
{
    const int length = int(text.size());
    int began = -1;
    int ended = -2;
    while (pos < length) {
        // The last round consumed nothing, for example at a stray comma, so one character is
        // skipped to keep the loop moving. The differing start values prevent this in the first
        // round.
        if (began == ended)
            ++pos;
        began = pos;
        pos = SkipBlanks(text, pos);
        // Answers the index of "]" itself; the default case of ParseElement steps over it.
        if (At(text, pos) == L']')
            return pos;
        std::wstring name;
        pos = SkipBlanks(text, ReadWord(text, pos, name));
        std::wstring value;
        bool variable = false;
        if (At(text, pos) == L'=') {
            pos = SkipBlanks(text, pos + 1);
            const wchar_t c = At(text, pos);
            const bool dollarBrace = c == L'$' && At(text, pos + 1) == L'{';
            if (c == L'\'' || c == L'"' || c == L'{' || dollarBrace) {
                const wchar_t close = c == L'\'' || c == L'"' ? c : L'}';
                variable = dollarBrace;
                const int from = pos + (dollarBrace ? 2 : 1);
                int j = from;
                // A closer after a backslash does not end the value, and the backslash stays in
                // it. If no closer comes, the value is empty and the rest of the text is used up.
                while (j < length && !(text[size_t(j)] == close && (j == 0 || text[size_t(j - 1)] != L'\\')))
                    ++j;
                if (j < length) {
                    value = text.substr(size_t(from), size_t(j - from));
                    pos = j + 1;
                } else {
                    pos = length;
                }
            } else {
                // A "$" without "{" reads as a plain name.
                pos = ReadWord(text, pos, value);
            }
        }
        // An unquoted "${lang}" has lost its braces by now, so "lang" is looked up as a name; the
        // call after it handles tokens inside longer values, such as "${lang}-x" in quotes.
        if (variable)
            value = ResolveVariables(value, true);
        value = ResolveVariables(value, false);
        // An attribute without a name could only be written as garbage.
        if (!name.empty())
            tree[node].attributes.emplace_back(name, value);
        ended = pos;
    }
    return length;
}

int CZCParser::ParseText(const std::wstring &text, int pos, int node)
{
    // The caller has already passed the opening brace. Inner pairs stay in the text, so "{a{b}c}"
    // stores "a{b}c". Without a closer nothing is stored and the scan goes on right behind the
    // brace.
    int depth = 1;
    for (int i = pos; i < int(text.size()); ++i) {
        if (text[size_t(i)] == L'{') {
            ++depth;
        } else if (text[size_t(i)] == L'}' && --depth == 0) {
            tree[node].text = text.substr(size_t(pos), size_t(i - pos));
            return i + 1;
        }
    }
    return pos;
}

int CZCParser::ParseFilters(const std::wstring &text, int pos)
{
    std::wstring name;
    // Filters can be chained, as in "|e|c", and a repeated one counts again; other names are read
    // and ignored.
    while (At(text, pos) == L'|') {
        pos = ReadWord(text, pos + 1, name);
        if (name == L"e")
            ++escapeFilters;
        else if (name == L"c")
            ++commentFilters;
    }
    return pos;
}

// --- CSS abbreviations --------------------------------------------------------------------

std::vector<SZCCssItem> CZCParser::ParseCss(const std::wstring &text, const std::vector<std::wstring> &cssKeys)
{
    std::vector<SZCCssItem> items;
    const int length = int(text.size());
    const size_t blank = text.find_last_of(L" \t");
    int b = blank == std::wstring::npos ? 0 : int(blank) + 1;
    abbreviationStart = b;
    while (b < length) {
        std::wstring marker;
        // "-wm-trs" gives the marker "wm" and "-trs" the marker "-". Letters followed by no second
        // "-" are not consumed, so they can still begin the property key.
        if (text[size_t(b)] == L'-') {
            int j = b + 1;
            while (std::wstring(L"wmso").find(At(text, j)) != std::wstring::npos && At(text, j) != 0)
                ++j;
            if (At(text, j) == L'-') {
                marker = text.substr(size_t(b + 1), size_t(j - b - 1));
                b = j + 1;
            } else {
                marker = L"-";
                b = b + 1;
            }
        }
        if (b >= length)
            break;
        const std::wstring *key = nullptr;
        // The first key that fits at b wins, not the longest, so the order of cssKeys decides:
        // with "m" ahead of "mt", "mt5" is read as "m".
        for (const std::wstring &candidate : cssKeys) {
            if (!candidate.empty() && text.compare(size_t(b), candidate.size(), candidate) == 0) {
                key = &candidate;
                break;
            }
        }
        // An unknown property ends the chain; the items found before it are still returned.
        if (!key)
            break;
        SZCCssItem item;
        item.abbreviation = *key;
        item.prefixMarker = marker;
        items.push_back(item);
        b += int(key->size());
        if (b >= length)
            break;
        if (text[size_t(b)] == L'+') {
            ++b;
            continue;
        }
        // The colon is optional: "m:10" and "m10" both hand over "10".
        b = ParseCssValues(text, text[size_t(b)] == L':' ? b + 1 : b, items.back().values);
        if (b < length) {
            if (text[size_t(b)] != L'+')
                break;
            ++b;
        }
    }
    return items;
}

int CZCParser::ParseCssValues(const std::wstring &text, int start, std::vector<std::wstring> &values)
{
    const int length = int(text.size());
    int p = start;
    for (;;) {
        const wchar_t c = At(text, p);
        int q = p;
        if (c == L'#') {
            q = p + 1;
            while (IsLetterOrNumber(At(text, q)))
                ++q;
        } else if (c == L'-' || IsDigit(c)) {
            // A leading "-" belongs to the number, so "-10" is one value. A unit must start with
            // "p", "e" or "x"; "m" can only continue one, as in "em".
            q = p + 1;
            while (IsDigit(At(text, q)) || At(text, q) == L'.')
                ++q;
            const wchar_t unit = At(text, q);
            if (unit == L'p' || unit == L'e' || unit == L'x') {
                while (At(text, q) == L'p' || At(text, q) == L'e' || At(text, q) == L'x' || At(text, q) == L'm')
                    ++q;
            } else if (unit == L'%') {
                ++q;
            }
        } else {
            while (IsLetter(At(text, q)))
                ++q;
            // Any other character becomes a value of its own, so that the loop moves on.
            if (q == p && p < length)
                q = p + 1;
        }
        if (q == p)
            break;
        values.push_back(text.substr(size_t(p), size_t(q - p)));
        p = q;
        if (p >= length || text[size_t(p)] == L'+')
            break;
        // One "-" after a value separates it from the next: "10-20" gives "10" and "20", "10--20"
        // gives "10" and "-20". The "+" above is left for ParseCss, which goes on to the next
        // property there.
        if (text[size_t(p)] == L'-')
            ++p;
    }
    return p;
}

} // namespace Expando
} // namespace TE
