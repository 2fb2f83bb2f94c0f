// The engine's tables and the output: the walk over the element tree, the text of one
// element, numbering of repetitions, escaping, and where the caret goes.
#include "Plugins/Expando/ZCEngine.h"

#include "Plugins/Expando/ZCXmlLoader.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace Expando {

namespace {

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

bool SameNoCase(const std::wstring &a, const std::wstring &b)
{
    return QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

// One pass over the text: the cost follows its length, however many places change.
std::wstring ReplaceAll(const std::wstring &text, const std::wstring &what, const std::wstring &with)
{
    // An empty search text must leave here: find would match it at from without from ever
    // advancing, and the loop would not end.
    if (what.empty())
        return text;
    std::wstring out;
    size_t from = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, from)) {
        if (out.empty())
            out.reserve(text.size() + text.size() / 8);
        out.append(text, from, at - from);
        out += with;
        from = at + what.size();
    }
    // A match moves from past a text of at least one character, so 0 here means nothing was found
    // and the input goes back uncopied into out.
    if (from == 0)
        return text;
    out.append(text, from, std::wstring::npos);
    return out;
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

} // namespace

CZCEngine::CZCEngine() = default;

void CZCEngine::InitFromFile(const std::wstring &dataFile)
{
    // A lone 1 on the index stack and an empty count stack stand for "outside any repetition":
    // ApplyNumbering then turns "$" into 1.
    indexStack.assign(1, 1);
    countStack.clear();
    BuildWordLists();
    cssEntries.clear();
    aliases.clear();
    tagFlags.clear();
    xslFlags.clear();
    cssKeywords.clear();
    emptyElements.clear();
    cssKeys.clear();
    try {
        // The loader collects into its own tables, and these are copied over only once ParseFile
        // has returned. A read that throws halfway therefore leaves the cleared tables empty
        // instead of half filled.
        CZCXmlLoader loader;
        XML::CXmlSaxParser reader;
        reader.ParseFile(&loader, dataFile);
        cssEntries = loader.cssEntries;
        aliases = loader.aliases;
        tagFlags = loader.tagFlags;
        xslFlags = loader.xslFlags;
    } catch (...) {
        // A broken data file leaves its tables empty; the built-in ones still serve.
    }
    // Must come after the load, because the CSS key list is derived from cssEntries.
    BuildTables();
}

void CZCEngine::BuildTables()
{
    cssKeywords = {{L"!", L"!important"}, {L"s", L"solid"}, {L"n", L"none"}, {L"t", L"transparent"}, {L"a", L"auto"}};
    emptyElements = {L"area", L"base",   L"basefont", L"bgsound", L"br",    L"col",     L"frame", L"hr",
                     L"img",  L"input",  L"inp",      L"isindex", L"link",  L"meta",    L"nextid", L"param",
                     L"wbr",  L"embed",  L"keygen",   L"command", L"source", L"call",   L"ap",    L"api",
                     L"imp",  L"inc",    L"pare",     L"vare",    L"wp",    L"key",     L"cp",    L"co",
                     L"val",  L"num",    L"nam",      L"pres",    L"strip", L"sort"};
    cssKeys.clear();
    for (const auto &entry : cssEntries)
        cssKeys.push_back(entry.first);
    // Longest keys first, so a key comes before any shorter key that is its beginning. The sort is
    // stable, so keys of equal length keep the order of the map.
    std::stable_sort(cssKeys.begin(), cssKeys.end(),
                     [](const std::wstring &a, const std::wstring &b) { return a.size() > b.size(); });
}

// --- the walk -----------------------------------------------------------------------------

void CZCEngine::SetBudget(int elements, size_t characters)
{
    // Zero or a negative number brings back the default; for the characters, which are unsigned,
    // only zero does.
    m_nMaxElements = elements > 0 ? elements : kZCDefaultMaxElements;
    m_nMaxOutput = characters > 0 ? characters : kZCDefaultMaxOutput;
}

std::wstring CZCEngine::TooLargeMessage() const
{
    return L"Abbreviation not expanded: it makes more than " + std::to_wstring(m_nMaxElements) + L" elements or "
        + std::to_wstring(m_nMaxOutput) + L" characters";
}

// Resets the state of the previous expansion, parses the line, writes the result as CSS or markup,
// and then applies the steps that concern the whole text. out.text and out.caret are set only on
// success, but out.start may already have changed when the result is false, so callers must look
// at the result first.
bool CZCEngine::ExpandText(const std::wstring &line, const SZCContext &context, SZCExpansion &out)
{
    // Set before the first return, so an empty line or an empty expansion reports Nothing rather
    // than the outcome of an earlier call.
    lastOutcome = EZCOutcome::Nothing;
    if (line.empty())
        return false;
    xslMode = false;
    commentOn = false;
    firstPlaceholderText = true;
    indexStack.assign(1, 1);
    countStack.clear();
    m_nWritten = 0;
    m_nDepth = 0;
    CZCParser parser;
    // The parser works under limits taken from the same budget. With the defaults they are 100000
    // and 16 * 1048576 = 16777216.
    parser.maxWork = m_nMaxElements;
    parser.maxScan = m_nMaxOutput * 16;
    std::wstring expansion;
    try {
        if (context.css) {
            const std::vector<SZCCssItem> items = parser.ParseCss(line, cssKeys);
            // The start column is known only after parsing, and the indentation is measured up to
            // it.
            out.start = parser.abbreviationStart;
            const std::wstring indent = GetIndentation(line, out.start, context.tabWidth, context.indentWithSpaces);
            expansion = ExpandCss(items, indent);
        } else {
            xslMode = context.xml;
            parser.Parse(line, false);
            out.start = parser.abbreviationStart;
            const std::wstring indent = GetIndentation(line, out.start, context.tabWidth, context.indentWithSpaces);
            // The enclosing element's name goes to node 0, the parent of the top-level elements,
            // where GetImplicitTagName finds it when it climbs. With "ul" around the caret, a
            // nameless top-level element becomes "li".
            const std::wstring enclosing = context.enclosingTag ? context.enclosingTag(out.start) : std::wstring();
            if (!enclosing.empty())
                parser.tree[0].name = enclosing;
            commentOn = parser.commentFilters > 0;
            // The walk and its helpers reach the tree through this pointer. The parser is a local
            // object, so the pointer has to be cleared before the parser goes out of scope, here
            // and in the handler below.
            m_pParser = &parser;
            WriteChildren(0, indent, expansion);
            m_pParser = nullptr;
            // Escaping comes after the walk, so the tags that were written are escaped along with
            // the text.
            expansion = EscapeText(expansion, parser.escapeFilters);
        }
        // The walk indents with tabs only. They are turned into spaces at the end, as are tabs
        // that came from the text itself; a tab width below 1 counts as 1.
        if (context.indentWithSpaces)
            expansion = ReplaceAll(expansion, L"\t", std::wstring(size_t(std::max(1, context.tabWidth)), L' '));
        // Checked again because escaping and tab replacement lengthen the text after the walk's
        // own checks (one "<" becomes four characters), and because ExpandCss does no check of its
        // own.
        if (expansion.size() > m_nMaxOutput)
            throw SZCTooLarge();
    } catch (const SZCTooLarge &) {
        // The throw skipped the pops in WriteChildren, so the repetition stacks are put back to
        // their starting state here. The depth counter is reset when the next expansion starts.
        m_pParser = nullptr;
        indexStack.assign(1, 1);
        countStack.clear();
        lastOutcome = EZCOutcome::TooLarge;
        return false;
    }
    if (expansion.empty())
        return false;
    lastOutcome = EZCOutcome::Expanded;
    out.text = expansion;
    out.caret = PlaceCaret(expansion, context.css);
    return true;
}

// Gives the children as a separate text, so the first element carries no line break. It needs
// m_pParser, and therefore works only while a tree is being written; its elements count toward the
// same budget as the rest of the walk.
std::wstring CZCEngine::ExpandChildren(int parent, const std::wstring &indent)
{
    std::wstring out;
    WriteChildren(parent, indent, out);
    return out;
}

// Writes the children of one node depth first, calling itself for their own children. Running out
// of budget is reported by throwing SZCTooLarge, which ExpandText catches.
void CZCEngine::WriteChildren(int parent, const std::wstring &indent, std::wstring &out)
{
    CZCTree &tree = m_pParser->tree;
    // Bounds the recursion, so a deeply nested tree ends as TooLarge instead of exhausting the
    // call stack.
    if (++m_nDepth > 1000)
        throw SZCTooLarge();
    // What this call writes starts here; the first element carries no line break before it.
    const size_t base = out.size();
    const std::wstring inner = indent + GetIndentUnit();
    const std::vector<int> children = tree.Children(parent);
    for (int child : children) {
        const int count = tree[child].repeatCount;
        for (int i = 1; i <= count; ++i) {
            // Counts passes, not nodes: a child repeated 5 times adds 5, and a text node counts
            // too. The length is tested before an element is written, so one element can still
            // overshoot; the check after the loop catches that.
            if (++m_nWritten > m_nMaxElements || out.size() > m_nMaxOutput)
                throw SZCTooLarge();
            // A child that is not repeated pushes nothing, so its "$" takes the number of the
            // nearest repetition around it. Pushing a 1 here would hide that number.
            const bool repeated = count > 1;
            if (repeated) {
                indexStack.push_back(i);
                countStack.push_back(count);
            }
            // Plain text gets no line break or indent of its own and follows directly on what was
            // written before.
            if (tree[child].textOnly) {
                out += ApplyNumbering(tree[child].text);
            } else {
                std::wstring name = tree[child].name;
                // The name found is stored in the tree, because nameless descendants look for the
                // nearest named ancestor. Under "ul", a nameless element becomes "li", and a
                // nameless one inside that becomes "div"; without the store it would become "li"
                // too.
                if (name.empty()) {
                    name = GetImplicitTagName(child);
                    tree[child].name = name;
                }
                // Only the local name follows the alias. The tree keeps the name as typed, and
                // that is what GetImplicitTagName compares.
                const auto alias = aliases.find(name);
                if (alias != aliases.end())
                    name = alias->second;
                // Three sources in order of precedence: the child template for a trailing plus, a
                // built-in snippet, and the ordinary tag. An empty first part means that the
                // source has nothing to offer. The first part goes before the children, the second
                // after them.
                std::pair<std::wstring, std::wstring> text;
                if (tree[child].trailingPlus)
                    text.first = GetChildTemplate(name, indent);
                if (text.first.empty())
                    text = GetBuiltinSnippet(child, name, indent);
                if (text.first.empty())
                    text = GetTagText(child, name, indent);
                // Compares with the start of this call, not with an empty out, because out already
                // holds the text of the parents.
                if (out.size() > base) {
                    out += L'\n';
                    out += indent;
                }
                out += text.first;
                // The children between a line break and one more indent, and a line break
                // with the indent after them; nothing of it when they write nothing.
                const size_t mark = out.size();
                // The break and indent are written on trial and cut off again if no child writes
                // anything. "ul" with one "li" gives "<ul>", a line with a tab and "<li></li>",
                // then "</ul>", while the childless "li" is cut back to its mark and stays on one
                // line.
                out += L'\n';
                out += inner;
                const size_t childrenStart = out.size();
                WriteChildren(child, inner, out);
                if (out.size() == childrenStart) {
                    out.resize(mark);
                } else {
                    out += L'\n';
                    out += indent;
                }
                out += text.second;
            }
            if (repeated) {
                indexStack.pop_back();
                countStack.pop_back();
            }
        }
    }
    if (out.size() > m_nMaxOutput)
        throw SZCTooLarge();
    --m_nDepth;
}

const SZCFlag *CZCEngine::FindFlag(const ZCFlagTable &table, const std::wstring &name, const std::wstring &flag) const
{
    const auto found = table.find(name);
    if (found == table.end())
        return nullptr;
    for (const SZCFlag &record : found->second) {
        // An empty flag finds the record with the empty name, which holds the defaults. An empty
        // alt must not take part, or an empty flag would match the first record that merely has no
        // alternative name.
        if (record.name == flag || (!record.alt.empty() && record.alt == flag))
            return &record;
    }
    return nullptr;
}

// Returns the text before and after the element's children. Typed attributes come first, then
// those defaults of the chosen flag whose names were not typed.
std::pair<std::wstring, std::wstring> CZCEngine::GetTagText(int node, const std::wstring &name, const std::wstring &indent)
{
    const SZCNode &n = m_pParser->tree[node];
    std::wstring tag = name;
    const auto alias = aliases.find(tag);
    if (alias != aliases.end())
        tag = alias->second;
    tag = ApplyNumbering(tag);

    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    for (const auto &attribute : n.attributes)
        attributes.emplace_back(ApplyNumbering(attribute.first), ApplyNumbering(attribute.second));
    // Values of further class attributes are joined to the first one: "a" and "b" give class="a
    // b". The later entries stay in the list and are dropped as duplicates below.
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (!SameNoCase(attributes[i].first, L"class"))
            continue;
        for (size_t j = i + 1; j < attributes.size(); ++j) {
            if (SameNoCase(attributes[j].first, L"class"))
                attributes[i].second += L" " + attributes[j].second;
        }
        break;
    }

    std::wstring text;
    std::set<std::wstring> seen;
    std::wstring commentText;
    // The first attribute of a name wins, whatever the case of its letters. The label for the
    // comment filter puts the id before the classes in either order of typing: class "x" followed
    // by id "y" gives "#y.x".
    for (const auto &attribute : attributes) {
        const std::wstring lower = Lower(attribute.first);
        if (seen.count(lower))
            continue;
        seen.insert(lower);
        text += ApplyNumbering(L" " + attribute.first + L"=\"" + attribute.second + L"\"");
        if (lower == L"id")
            commentText = L"#" + attribute.second + commentText;
        else if (lower == L"class")
            commentText += L"." + attribute.second;
    }

    std::wstring closeName;
    if (xslMode && xslFlags.count(tag)) {
        bool tagged = false;
        if (const SZCFlag *record = FindFlag(xslFlags, tag, n.flag)) {
            for (const SZCAttr &attr : record->attrs) {
                if (seen.count(attr.name))
                    continue;
                // The entry "tag" is no attribute but the name of the element to write. It is put
                // in front of everything gathered so far, so its place among the entries does not
                // matter, and it is kept for the closing tag.
                if (attr.name == L"tag") {
                    closeName = attr.val;
                    text = L"<" + attr.val + text;
                    tagged = true;
                } else {
                    text += L" " + attr.name + L"=\"" + attr.val + L"\"";
                }
            }
        }
        if (!tagged)
            text = L"<" + tag + text;
    } else {
        // Replaced before the lookup below, so the defaults come from the "input" entry of the
        // table.
        if (tag == L"inp")
            tag = L"input";
        text = L"<" + tag + text;
        if (const SZCFlag *record = FindFlag(tagFlags, tag, n.flag)) {
            for (const SZCAttr &attr : record->attrs) {
                if (!seen.count(attr.name))
                    text += L" " + attr.name + L"=\"" + attr.val + L"\"";
            }
        }
    }

    // Only an element without text and children may close itself; with either, even a name from
    // the empty list gets an opening and a closing tag. The empty second part leaves nothing to
    // write after it.
    if (n.text.empty() && m_pParser->tree.Children(node).empty() && emptyElements.count(Lower(name)))
        return {text + L" />", std::wstring()};

    std::wstring open = text + L">";
    // The placeholder has to be unwrapped before numbering, because ApplyNumbering stops at the
    // first "${".
    if (!n.text.empty())
        open += ApplyNumbering(GetElementText(n.text));
    const std::wstring closing = closeName.empty() ? tag : closeName;
    // The comments stand on lines of their own at the element's indent. The first line needs no
    // indent here, since the caller has already written it. An element with neither id nor class
    // gets no comments.
    if (commentOn && !commentText.empty()) {
        return {L"<!-- " + commentText + L" -->\n" + indent + open,
                L"</" + closing + L">\n" + indent + L"<!-- /" + commentText + L" -->"};
    }
    return {open, L"</" + closing + L">"};
}

// Unwraps a text that is a single placeholder. "${1:abc}" yields "abc" for ResolveVariables,
// "${0:abc}" yields an empty text, "${:abc}" returns ":abc" directly, and "${name}" hands over
// "name". Text of another form is returned unchanged.
std::wstring CZCEngine::GetElementText(const std::wstring &text)
{
    if (text.size() < 3 || text.compare(0, 2, L"${") != 0 || text.back() != L'}')
        return text;
    std::wstring inner = text.substr(2, text.size() - 3);
    if (inner.size() > 1) {
        const size_t colon = inner.find(L':');
        if (colon == 0)
            return inner;
        if (colon != std::wstring::npos
            && std::all_of(inner.begin(), inner.begin() + long(colon), [](wchar_t c) { return IsDigit(c); })) {
            const std::wstring number = inner.substr(0, colon);
            inner = number == L"0" ? std::wstring() : inner.substr(colon + 1);
        }
    }
    return ResolveVariables(inner, false);
}

// Climbs from the node to the nearest one that has a name and lets that name alone decide. The
// node itself is passed over as long as it is nameless; with no named ancestor the answer is
// "div".
std::wstring CZCEngine::GetImplicitTagName(int node) const
{
    const CZCTree &tree = m_pParser->tree;
    for (int at = node; at >= 0; at = tree.Parent(at)) {
        if (tree[at].name.empty())
            continue;
        const std::wstring name = Lower(tree[at].name);
        if (name == L"ul" || name == L"ol")
            return L"li";
        if (name == L"table" || name == L"tbody" || name == L"thead" || name == L"tfoot")
            return L"tr";
        if (name == L"tr")
            return L"td";
        if (name == L"select" || name == L"optgroup")
            return L"option";
        if (name == L"em")
            return L"span";
        return L"div";
    }
    return L"div";
}

// Replaces runs of "$" with the current repetition number. The run's length is the minimum width:
// at index 2, "item$$$" gives "item002", while at index 12 a single "$" gives "12". "@" with
// digits sets the first number, and "@-" counts down.
std::wstring CZCEngine::ApplyNumbering(std::wstring s) const
{
    size_t c = s.find(L'$');
    if (c == std::wstring::npos)
        return s;
    const int index = indexStack.empty() ? 1 : indexStack.back();
    // Outside any repetition "$@-" counts within a repetition of one.
    const int count = countStack.empty() ? 1 : countStack.back();
    // A number holds no "$", so the next "$" of the new text is the next one after the
    // token: one pass from the start, written into a new text.
    std::wstring out;
    out.reserve(s.size() + 8);
    size_t copied = 0;
    while (c != std::wstring::npos) {
        // "${" opens a placeholder, not a number. Scanning ends here, and the rest of the text is
        // copied unchanged after the loop.
        if (c + 1 < s.size() && s[c + 1] == L'{')
            break;
        size_t end = c;
        while (end < s.size() && s[end] == L'$')
            ++end;
        const size_t run = end - c;
        bool descending = false;
        long long offset = 0;
        if (end < s.size() && s[end] == L'@') {
            ++end;
            if (end < s.size() && s[end] == L'-') {
                descending = true;
                ++end;
            }
            const size_t digits = end;
            while (end < s.size() && IsDigit(s[end]))
                ++end;
            // The digits name the first number, hence the 1 taken off: "$@3" has offset 2 and
            // gives 3, 4, 5. Without digits the offset stays 0. The long long constant keeps the
            // subtraction out of int range limits.
            if (end > digits)
                offset = ParseDecimal(s.substr(digits, end - digits)) - 1LL;
        }
        // Counting down with count 3 gives 3, 2, 1 for "$@-". With "$@-3" the offset 2 is added,
        // so index 1 gives 3 - 1 + 1 + 2 = 5 and index 3 gives 3: the number after the minus is
        // the last one.
        const long long value = descending ? count - index + 1 + offset : index + offset;
        std::wstring number = std::to_wstring(value);
        if (number.size() < run)
            number.insert(0, run - number.size(), L'0');
        out.append(s, copied, c - copied);
        out += number;
        copied = end;
        c = s.find(L'$', end);
    }
    out.append(s, copied, std::wstring::npos);
    return out;
}

std::wstring CZCEngine::EscapeText(const std::wstring &s, int count)
{
    if (count <= 0)
        return s;
    std::wstring out;
    out.reserve(s.size() + s.size() / 4);
    // A single pass over the source, so the "&" of an inserted entity is not escaped again. Quotes
    // are left as they are.
    for (wchar_t c : s) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Looks for the first place that waits for input and returns its offset, or -1 for the end of the
// text.
int CZCEngine::PlaceCaret(const std::wstring &s, bool css)
{
    if (css) {
        // ExpandCss writes ": ;" for a declaration without a value. In "color: ;" the match is at
        // 5 and the caret goes to 7, between the space and the semicolon.
        const size_t at = s.find(L": ;");
        return at == std::wstring::npos ? -1 : int(at) + 2;
    }
    // The order sets the precedence: the middle of an empty comment, then an empty line, then
    // empty quotes if they come before the first closing tag, then the place before that tag. In
    // "<p></p>" this is offset 3.
    size_t at = s.find(L"<!--  --");
    if (at != std::wstring::npos)
        return int(at) + 5;
    at = s.find(L"\n\n");
    if (at != std::wstring::npos)
        return int(at) + 1;
    const size_t quotes = s.find(L"\"\"");
    const size_t closing = s.find(L"</");
    if (quotes != std::wstring::npos && (closing == std::wstring::npos || quotes < closing))
        return int(quotes) + 1;
    if (closing != std::wstring::npos)
        return int(closing);
    return -1;
}

std::wstring CZCEngine::GetIndentation(const std::wstring &lineText, int column, int tabWidth, bool spaces)
{
    if (column <= 0)
        return std::wstring();
    const int width1 = std::max(1, tabWidth);
    int width = 0;
    // All characters before the column count, not only blanks, so later lines align with the start
    // of the abbreviation. A tab counts as the full tab width wherever it stands. With tab width
    // 4, two tabs and two letters make 10 columns, written as two tabs and two spaces.
    for (int i = 0; i < column && i < int(lineText.size()); ++i)
        width += lineText[size_t(i)] == L'\t' ? width1 : 1;
    if (spaces || width < width1)
        return std::wstring(size_t(width), L' ');
    return std::wstring(size_t(width / width1), L'\t') + std::wstring(size_t(width % width1), L' ');
}

// --- CSS ----------------------------------------------------------------------------------

std::wstring CZCEngine::ExpandCss(const std::vector<SZCCssItem> &items, const std::wstring &indent) const
{
    // This table fixes the order of the prefixed lines, whatever the order of the letters in the
    // marker.
    static const std::pair<wchar_t, const wchar_t *> kPrefixes[] = {
        {L'w', L"-webkit-"}, {L'm', L"-moz-"}, {L's', L"-ms-"}, {L'o', L"-o-"}};
    std::wstring out;
    for (const SZCCssItem &item : items) {
        if (!out.empty())
            out += L"\n" + indent;
        const auto found = cssEntries.find(item.abbreviation);
        if (found == cssEntries.end())
            continue;
        const SZCCssEntry &entry = found->second;
        std::wstring decl;
        // Entries starting with "@" are whole blocks: they take no colon or values, and the
        // two-character sequences for line break and tab in the data become real ones.
        if (!entry.full.empty() && entry.full[0] == L'@') {
            decl = ReplaceAll(ReplaceAll(entry.full, L"\\n", L"\n"), L"\\t", L"\t");
        } else {
            decl = entry.full + L":";
            std::wstring pattern = entry.val;
            std::vector<std::wstring> values = item.values;
            // The first value that names one of the entry's parameters selects the pattern and is
            // removed, so the values left over fill the placeholders from number 1. The loop has
            // to stop there, because erase invalidates its iterator.
            for (auto value = values.begin(); value != values.end(); ++value) {
                const auto param = entry.params.find(*value);
                if (param != entry.params.end()) {
                    pattern = param->second;
                    values.erase(value);
                    break;
                }
            }
            std::wstring valueText = BuildCssValue(values, pattern);
            // The single space produces the ": ;" that PlaceCaret searches for.
            if (valueText.empty())
                valueText = L" ";
            decl += valueText + L";";
        }
        out += decl;
        if (item.prefixMarker.empty())
            continue;
        // A bare "-" asks for the entry's own prefix letters, or for all four if it lists none.
        // Otherwise the marker's letters choose: "wm" adds a "-webkit-" and a "-moz-" line after
        // the plain declaration.
        std::wstring letters = item.prefixMarker;
        if (letters == L"-")
            letters = entry.vp.empty() ? L"wmso" : entry.vp;
        for (const auto &prefix : kPrefixes) {
            if (letters.find(prefix.first) != std::wstring::npos)
                out += L"\n" + indent + prefix.second + decl;
        }
    }
    return out;
}

std::wstring CZCEngine::BuildCssValue(std::vector<std::wstring> values, const std::wstring &pattern) const
{
    std::wstring result;
    // Without a pattern the values are simply listed, with a space before each: "10" and "a" give
    // " 10px auto".
    if (pattern.empty()) {
        for (const std::wstring &value : values)
            result += L" " + ExpandCssValue(value);
        return result;
    }
    // Placeholders "${n:default}", one at a time from the start.
    result = pattern;
    // The search restarts at the beginning after a replacement, so an inserted text that itself
    // contains a placeholder is expanded too. The limit ends the loop if that never settles.
    for (int guard = 0; guard < 1000; ++guard) {
        const size_t open = result.find(L"${");
        if (open == std::wstring::npos)
            break;
        // A placeholder without a colon ends the expansion, and the rest of the pattern stays as
        // written.
        const size_t colon = result.find_first_of(L":}", open + 2);
        if (colon == std::wstring::npos || result[colon] != L':')
            break;
        const size_t close = result.find(L'}', colon + 1);
        if (close == std::wstring::npos)
            break;
        const std::wstring number = result.substr(open + 2, colon - open - 2);
        const std::wstring fallback = result.substr(colon + 1, close - colon - 1);
        const int n = ParseDecimal(number);
        std::wstring value;
        // Placeholder numbers start at 1; one without a matching value takes its default. The
        // pattern "${1:0} ${2:0}" with the single value "10" gives "10px 0".
        if (n >= 1 && n <= int(values.size())) {
            value = ExpandCssValue(values[size_t(n - 1)]);
            // A default without "#" means that the pattern supplies the sign itself. For
            // "#${1:000}" the value "#f" expands to "#ffffff" and loses its sign, so the result
            // does not have two.
            if (!value.empty() && value[0] == L'#' && !fallback.empty() && fallback[0] != L'#')
                value.erase(0, 1);
        } else {
            value = fallback;
        }
        result.replace(open, close + 1 - open, value);
    }
    return result;
}

std::wstring CZCEngine::ExpandCssValue(const std::wstring &v) const
{
    if (v.empty())
        return v;
    // Keywords are tried first, so a lone "a" becomes "auto" before the rules for colours and
    // numbers apply.
    const auto keyword = cssKeywords.find(v);
    if (keyword != cssKeywords.end())
        return keyword->second;
    if (v[0] == L'#') {
        // The size includes the "#". One digit is repeated six times, two are repeated three
        // times, and three are doubled one by one: "#ab" gives "#ababab" and "#abc" gives
        // "#aabbcc". Other lengths stay as typed.
        switch (v.size()) {
        case 2:
            return L"#" + std::wstring(6, v[1]);
        case 3:
            return L"#" + v.substr(1) + v.substr(1) + v.substr(1);
        case 4:
            return std::wstring{L'#', v[1], v[1], v[2], v[2], v[3], v[3]};
        default:
            return v;
        }
    }
    if (v[0] != L'-' && !IsDigit(v[0]))
        return v;
    // Starts at 1 because the first character is already known to be a minus or a digit.
    size_t i = 1;
    while (i < v.size() && (IsDigit(v[i]) || v[i] == L'.'))
        ++i;
    if (i < v.size()) {
        // A lone unit letter stands for a unit; a typed unit stays as it is.
        const std::wstring unit = v.substr(i);
        const std::wstring number = v.substr(0, i);
        if (unit == L"p")
            return number + L"%";
        if (unit == L"e")
            return number + L"em";
        if (unit == L"x")
            return number + L"ex";
        return v;
    }
    // A bare number gets its unit from its form: "10" becomes "10px" and "1.5" becomes "1.5em".
    return v + (v.find(L'.') == std::wstring::npos ? L"px" : L"em");
}

} // namespace Expando
} // namespace TE
