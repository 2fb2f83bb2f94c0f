/*
 * Each time the connected document is parsed, the checker walks its HTML region tree and turns
 * every tag or attribute name it does not accept into an error for the errors manager. Before the
 * walk, TagContexts goes over the separate tag tree and notes for each start tag whether HTML,
 * SVG, MathML or nothing judges it. The two trees are matched by text position alone, so the
 * context list must be sorted. In the walk a tag name sets the context in which its attributes are
 * judged. Name sets and catalogues are fetched once, in the constructor, while the custom items
 * are asked for at each name.
 */
#include "Linter/HtmlSyntaxChecker.h"

#include "Interface/IApplication.h"
#include "Interface/IGRSemanticTree.h"
#include "Interface/IParserServices.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/Components/CCADocManager/CADocManager.h"

#include <QString>

#include <boost/pointer_cast.hpp>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <exception>
#include <vector>

namespace TE {
namespace Linter {

using Base::CTextPoint;
using SyntaxParser::CRegionTree;
using SyntaxParser::CTagTree;
using SyntaxParser::SRegionNode;

namespace {

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

// A text shorter than the head compares unequal, so no length test is needed before the call.
bool StartsWith(const std::wstring &text, const wchar_t *head)
{
    return text.compare(0, std::wcslen(head), head) == 0;
}

const wchar_t kIncludeTag[] = L"jdoc:include";

// The range is that of the name itself, with x as the column and y as the line.
SCAError ErrorAt(const SRegionNode &node, int code)
{
    SCAError error;
    error.nStartCol = node.m_ptStart.x;
    error.nStartLine = node.m_ptStart.y;
    error.nEndCol = node.m_ptEnd.x;
    error.nEndLine = node.m_ptEnd.y;
    error.nCode = code;
    error.nType = 1;
    return error;
}

// The comparison is exact, so callers pass names already in lower case. That is why SVG's
// foreignObject stands in a list below as "foreignobject".
bool IsOneOf(const std::wstring &name, std::initializer_list<const wchar_t *> names)
{
    return std::any_of(names.begin(), names.end(), [&name](const wchar_t *one) { return name == one; });
}

// HTML start tags that end an svg or math element the page left open: HTML again.
bool BreaksOutOfForeignContent(const std::wstring &tag)
{
    return IsOneOf(tag, {L"b",      L"big",     L"blockquote", L"body", L"br",     L"center", L"code", L"dd",
                         L"div",    L"dl",      L"dt",         L"em",   L"embed",  L"h1",     L"h2",   L"h3",
                         L"h4",     L"h5",      L"h6",         L"head", L"hr",     L"i",      L"img",  L"li",
                         L"listing", L"menu",   L"meta",       L"nobr", L"ol",     L"p",      L"pre",  L"ruby",
                         L"s",      L"small",   L"span",       L"strong", L"strike", L"sub",  L"sup",  L"table",
                         L"tt",     L"u",       L"ul",         L"var"});
}

// Elements whose text is not HTML: scripts, style sheets, raw and escapable raw text,
// templates of script frameworks.
bool HoldsNoHtml(const std::wstring &tag)
{
    return IsOneOf(tag, {L"script", L"style", L"template", L"textarea", L"title", L"xmp", L"iframe", L"noembed",
                         L"noframes", L"plaintext"});
}

// Changes A to Z only, one character for one, so an offset found in the result is also valid in
// the original text. NotHtmlCues relies on this; full Unicode lowering can change the length.
std::wstring AsciiLower(std::wstring text)
{
    for (wchar_t &c : text) {
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    }
    return text;
}

bool IsBlankChar(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// Where the text says that what follows is no HTML page: an XML declaration (written,
// or in the PHP code that prints it), or a PHP header() call that names a media type
// other than HTML. Offsets into the text, in order.
std::vector<size_t> NotHtmlCues(const std::wstring &text)
{
    std::vector<size_t> cues;
    for (size_t at = text.find(L"<?xml"); at != std::wstring::npos; at = text.find(L"<?xml", at + 1)) {
        // The blank after the five characters is required: "<?xml version" is a cue,
        // "<?xml-stylesheet" is not.
        if (at + 5 < text.size() && IsBlankChar(text[at + 5]))
            cues.push_back(at);
    }
    const std::wstring lower = AsciiLower(text);
    static const std::wstring kHeader = L"content-type";
    for (size_t at = lower.find(kHeader); at != std::wstring::npos; at = lower.find(kHeader, at + 1)) {
        // header( 'Content-Type: text/xml ...
        size_t back = at;
        // The name must directly follow a quote, so the words "content-type" in running text or in
        // a longer string are passed over.
        if (back == 0 || (lower[back - 1] != L'\'' && lower[back - 1] != L'"'))
            continue;
        --back;
        while (back > 0 && IsBlankChar(lower[back - 1]))
            --back;
        // "header(" has seven characters; testing back first keeps the subtraction from wrapping
        // below zero.
        if (back < 7 || lower.compare(back - 7, 7, L"header(") != 0)
            continue;
        size_t k = at + kHeader.size();
        while (k < lower.size() && IsBlankChar(lower[k]))
            ++k;
        if (k >= lower.size() || lower[k] != L':')
            continue;
        ++k;
        while (k < lower.size() && IsBlankChar(lower[k]))
            ++k;
        const size_t type = k;
        while (k < lower.size()
               && (std::iswalnum(lower[k]) || lower[k] == L'/' || lower[k] == L'+' || lower[k] == L'.' || lower[k] == L'-'))
            ++k;
        // A type the code computes ('Content-Type: ' . $type) says nothing.
        if (k > type && lower.find(L"html", type) >= k)
            cues.push_back(at);
    }
    // The two scans append one after the other, while TagContexts passes through the cues once,
    // going forward with the tags, so they must be merged into text order.
    std::sort(cues.begin(), cues.end());
    return cues;
}

// The point of an offset of the text (lines joined by "\n").
class CPointsOf
{
public:
    explicit CPointsOf(const std::wstring &text)
    {
        m_lineStarts.push_back(0);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\n')
                m_lineStarts.push_back(i + 1);
        }
    }
    CTextPoint operator()(size_t offset) const
    {
        const auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset) - 1;
        return CTextPoint(int(offset - *line), int(line - m_lineStarts.begin()));
    }

private:
    // Offset of the first character of each line, ascending.
    std::vector<size_t> m_lineStarts;
};

// The namespace an xmlns attribute names, written after the attribute's name: 0 none
// or not known from here (a value PHP prints), 1 HTML, SVG or MathML, 2 another
// language's.
int NamespaceAfter(SyntaxParser::IGRDocument &document, const SRegionNode &attribute)
{
    std::wstring text;
    // Reads at most 400 columns on the attribute's own line. When no "=" comes next in that
    // stretch, the answer is 0 and the tag is judged as usual.
    document.GetText(attribute.m_ptEnd, CTextPoint(attribute.m_ptEnd.x + 400, attribute.m_ptEnd.y), text);
    size_t k = 0;
    while (k < text.size() && IsBlankChar(text[k]))
        ++k;
    if (k >= text.size() || text[k] != L'=')
        return 0;
    ++k;
    while (k < text.size() && IsBlankChar(text[k]))
        ++k;
    // Zero marks an unquoted value, which ends at a blank or at ">" instead of at a closing quote.
    const wchar_t quote = k < text.size() && (text[k] == L'"' || text[k] == L'\'') ? text[k] : 0;
    if (quote)
        ++k;
    const size_t from = k;
    while (k < text.size() && (quote ? text[k] != quote : !IsBlankChar(text[k]) && text[k] != L'>'))
        ++k;
    const std::wstring value = text.substr(from, k - from);
    // A "<" in the value means code prints it, as in xmlns="<?php echo $ns ?>", so the namespace
    // cannot be read here.
    if (value.find(L'<') != std::wstring::npos)
        return 0;
    if (value == L"http://www.w3.org/1999/xhtml" || value == L"http://www.w3.org/2000/svg"
        || value == L"http://www.w3.org/1998/Math/MathML")
        return 1;
    return 2;
}

// A name inside a template's expression written in a tag ("<input {{ data.attr }}>"
// of Underscore, Handlebars or Vue): no attribute of the page as it stands.
bool InTemplateExpression(SyntaxParser::IGRDocument &document, const SRegionNode &name)
{
    // Looks back at most 200 columns on the same line. For attr in "<input {{ data.attr }}>" the
    // text before is "<input {{ data."; dropping "data." and the blank leaves "{{" at the end, so
    // the name is skipped. Just one word may stand between the braces and the name: in "{{ a b c
    // }}" the names a and b are recognised, c is not.
    std::wstring before;
    document.GetText(CTextPoint(std::max(0, name.m_ptStart.x - 200), name.m_ptStart.y), name.m_ptStart, before);
    size_t end = before.size();
    while (end > 0 && IsBlankChar(before[end - 1]))
        --end;
    // "{{ data.attr }}": the name may follow the object it belongs to.
    while (end > 0 && (std::iswalnum(before[end - 1]) || before[end - 1] == L'_' || before[end - 1] == L'$'
                       || before[end - 1] == L'.'))
        --end;
    while (end > 0 && IsBlankChar(before[end - 1]))
        --end;
    return end >= 2 && before[end - 1] == L'{' && before[end - 2] == L'{';
}

// One start tag and what judges its names. The list of these is the only link between the tag tree
// and the region tree.
struct STagContext
{
    CTextPoint start;
    CHtmlSyntaxChecker::EContext context;
};

// The context of every start tag of the document's HTML, by the position of its "<",
// in text order. Follows the elements as the parser nests them; without recursion.
std::vector<STagContext> TagContexts(SyntaxParser::IGRDocument &document, const CRegionTree &regions)
{
    using EContext = CHtmlSyntaxChecker::EContext;
    std::vector<STagContext> contexts;
    SyntaxParser::IStructureKeeper *keeper = document.GetStructureKeeper();
    CTagTree copy;
    // With no tag tree the list stays empty, and ContextAt then answers HTML for every name.
    if (!keeper || !keeper->GetTagTree(L"HTML", copy))
        return contexts;
    // Read through a const tree: the copy shares the parser's nodes.
    const CTagTree &tags = copy;

    std::wstring text;
    document.GetText(CTextPoint(0, 0), CTextPoint(INT_MAX, INT_MAX), text);
    const std::vector<size_t> cueOffsets = NotHtmlCues(text);
    std::vector<CTextPoint> cues;
    // The line index costs a pass over the whole text, so it is built only when there is a cue to
    // convert.
    if (!cueOffsets.empty()) {
        const CPointsOf points(text);
        for (size_t offset : cueOffsets)
            cues.push_back(points(offset));
    }
    text.clear();
    // Tags whose xmlns names another language (their names as written start there).
    std::vector<CTextPoint> foreignRoots;
    // Reads two levels, the root's children and the attributes directly under them. The positions
    // must come in text order, because the loop below steps through them with a cursor that never
    // goes back.
    for (int at = regions.GetFirstChild(regions.Root()); at != CRegionTree::npos; at = regions.GetNextSibling(at)) {
        for (int child = regions.GetFirstChild(at); child != CRegionTree::npos; child = regions.GetNextSibling(child)) {
            if (regions[child].m_nKind == SyntaxParser::RegionAttributeName
                && AsciiLower(regions[child].m_sText) == L"xmlns" && NamespaceAfter(document, regions[child]) == 2)
                foreignRoots.push_back(regions[at].m_ptStart);
        }
    }

    struct SState
    {
        EContext context = CHtmlSyntaxChecker::ContextHtml;
        // The children are HTML (an integration point of SVG or MathML).
        bool htmlChildren = false;
        // Nothing inside is HTML.
        bool noHtmlInside = false;
    };
    // One state per node, indexed like the tree. The size is fixed before the loop, which keeps
    // the reference to the current state valid throughout.
    std::vector<SState> states(size_t(tags.Size()));
    size_t cue = 0;
    size_t root = 0;
    int at = tags.GetFirstChild(tags.Root());
    // Parents must be visited before their children, since each node starts from its parent's
    // finished state.
    while (at != CTagTree::npos) {
        const SyntaxParser::STagNode &node = tags[at];
        const int parent = tags.GetParent(at);
        // A top-level element has no parent state and starts from the default, plain HTML.
        const SState up = parent <= tags.Root() ? SState() : states[size_t(parent)];
        SState &state = states[size_t(at)];
        const std::wstring name = Lower(node.m_sName);
        // This passes down to every descendant, whatever its name, so even an svg inside a
        // template stays unjudged.
        if (up.noHtmlInside) {
            state.context = CHtmlSyntaxChecker::ContextNotHtml;
            state.noHtmlInside = true;
        } else {
            // For svg, foreignObject, div: foreignObject is itself SVG but sets htmlChildren, so
            // the div starts from HTML again and not from its parent's context.
            const EContext base = up.htmlChildren ? CHtmlSyntaxChecker::ContextHtml : up.context;
            state.context = base;
            if (base == CHtmlSyntaxChecker::ContextHtml) {
                if (name == L"svg")
                    state.context = CHtmlSyntaxChecker::ContextSvg;
                else if (name == L"math")
                    state.context = CHtmlSyntaxChecker::ContextMathml;
            } else if (BreaksOutOfForeignContent(name)) {
                state.context = CHtmlSyntaxChecker::ContextHtml;
            } else if (base == CHtmlSyntaxChecker::ContextMathml && name == L"svg") {
                state.context = CHtmlSyntaxChecker::ContextSvg;
            }
            state.htmlChildren = (state.context == CHtmlSyntaxChecker::ContextSvg
                                  && IsOneOf(name, {L"foreignobject", L"desc", L"title"}))
                                 || (state.context == CHtmlSyntaxChecker::ContextMathml
                                     && IsOneOf(name, {L"mi", L"mo", L"mn", L"ms", L"mtext"}));
            // The context test matters for names that SVG shares with HTML: a title in HTML hides
            // its content, a title in svg does not. The element's own name is still judged, as the
            // flag acts only on its children.
            state.noHtmlInside = state.context == CHtmlSyntaxChecker::ContextHtml && HoldsNoHtml(name);
        }
        // Closing tags get a state but no entry in the list, and they use up no cue.
        if (node.m_nKind != SyntaxParser::STN_CLOSING_TAG) {
            // The first element after a cue is the root of what the file prints: XML
            // unless it is an XHTML page.
            bool printed = false;
            // One tag takes all the cues before it. A header() call for text/xml and an XML
            // declaration followed by an rss tag make that tag and its subtree unjudged; a sibling
            // after it is judged again unless another cue comes between.
            while (cue < cues.size() && !(node.m_ptStart < cues[cue])) {
                printed = true;
                ++cue;
            }
            // Drops roots that lie before this tag, so the cursor rests on the first one that can
            // still match.
            while (root < foreignRoots.size() && foreignRoots[root] < node.m_ptStart)
                ++root;
            // The name follows the "<" at once.
            const bool foreign = root < foreignRoots.size()
                                 && foreignRoots[root] == CTextPoint(node.m_ptStart.x + 1, node.m_ptStart.y);
            // After a cue an html element is still taken as a page, but an xmlns of another
            // language rules out even html.
            if ((printed && name != L"html") || foreign) {
                state.context = CHtmlSyntaxChecker::ContextNotHtml;
                state.noHtmlInside = true;
            }
            contexts.push_back({node.m_ptStart, state.context});
        }
        at = tags.Next(at);
    }
    // ContextAt does a binary search by position, so the list may not be left in tree order.
    std::stable_sort(contexts.begin(), contexts.end(),
                     [](const STagContext &a, const STagContext &b) { return a.start < b.start; });
    return contexts;
}

// The context of the tag whose name starts there: that of the last tag started before.
CHtmlSyntaxChecker::EContext ContextAt(const std::vector<STagContext> &contexts, const CTextPoint &name)
{
    // A name starts one column after its "<", so the entry before the first later tag is the
    // name's own tag.
    auto after = std::upper_bound(contexts.begin(), contexts.end(), name,
                                  [](const CTextPoint &point, const STagContext &tag) { return point < tag.start; });
    return after == contexts.begin() ? CHtmlSyntaxChecker::ContextHtml : (after - 1)->context;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Custom items

void CHtmlCustomItemsKeeper::AddCustomTags(const std::vector<std::wstring> &tags)
{
    // Names are stored in lower case and looked up the same way, so case does not matter; a name
    // added twice is held once.
    for (const std::wstring &tag : tags)
        m_tags.insert(Lower(tag));
}

void CHtmlCustomItemsKeeper::AddCustomAttributes(const std::vector<std::wstring> &attributes)
{
    for (const std::wstring &attribute : attributes)
        m_attributes.insert(Lower(attribute));
}

bool CHtmlCustomItemsKeeper::IsCustomTag(const std::wstring &name) const
{
    return m_tags.count(Lower(name)) != 0;
}

bool CHtmlCustomItemsKeeper::IsCustomAttribute(const std::wstring &name) const
{
    // With the relaxed flag on, a name is cut at its first dot and then at its first colon:
    // "v-on:click.prevent" becomes "v-on:click", then "v-on", and that is what must be in the set.
    std::wstring key = Lower(name);
    if (m_nFlag) {
        const size_t dot = key.find(L'.');
        if (dot != std::wstring::npos)
            key.resize(dot);
        const size_t colon = key.find(L':');
        if (colon != std::wstring::npos)
            key.resize(colon);
        // Names that begin with the separator, such as ":href", are cut to nothing and accepted
        // without a lookup.
        if (key.empty())
            return true;
    }
    return m_attributes.count(key) != 0;
}

// ---------------------------------------------------------------------------------------
// The checker

CHtmlSyntaxChecker::CHtmlSyntaxChecker(CCADocParser *owner,
                                       const SyntaxParser::GRDocumentPtr &document,
                                       SDK::IApplication *app,
                                       CCAErrorsManager *errors,
                                       CHtmlCustomItemsKeeper *keeper)
    : m_pApp(app)
    , m_pErrors(errors)
    , m_pKeeper(keeper)
    , m_pOwner(owner)
{
    // Stays null when there is no application or parser component, or when the lookup throws. Each
    // use below has a fallback that judges less rather than reporting everything.
    SyntaxParser::IGRServices *services = nullptr;
    try {
        auto parser = app ? app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent")
                          : boost::shared_ptr<SyntaxParser::IParserComponent>();
        services = parser ? parser->GetServices() : nullptr;
    } catch (const Base::CException &) {
        services = nullptr;
    }
    if (services)
        m_pAttributes = services->GetAttributeCatalogue();
    // The slot holds a bare pointer to this checker, so the connection must not outlive it; the
    // destructor cuts it.
    if (document)
        m_parsed = document->sigParsed.connect([this](SyntaxParser::IGRDocument *parsed) { OnParsed(parsed); });
    // Static, because the reference below may be bound to it when there are no services.
    static const SyntaxParser::GRNamedItems kNone;
    const SyntaxParser::GRNamedItems &tags = services ? services->GetHtmlTags() : kNone;
    // An empty catalogue would make every tag illegal, so tag checks are switched off instead.
    m_bCheckTags = !tags.empty();
    m_pKnownTags = SharedNameSet(tags, {kIncludeTag});
    m_includeAttributes = {L"type", L"name", L"title", L"style"};
    m_pSvgTags = SharedNameSet(services ? services->GetSvgTags() : kNone);
    m_pSvgAttributes = services ? services->GetSvgAttributeCatalogue() : nullptr;
    m_pMathmlTags = SharedNameSet(services ? services->GetMathmlTags() : kNone);
    m_pMathmlAttributes = services ? services->GetMathmlAttributeCatalogue() : nullptr;
}

CHtmlSyntaxChecker::~CHtmlSyntaxChecker()
{
    m_parsed.disconnect();
}

// The order decides the result. Custom tags are accepted in any context, and a filled SVG or
// MathML catalogue then settles the matter alone, so the hyphen rule at the end does not reach
// those elements. An empty one falls through to the HTML names.
bool CHtmlSyntaxChecker::IsAcceptedTag(const std::wstring &lower, EContext context) const
{
    if (context == ContextNotHtml || !m_bCheckTags || (m_pKeeper && m_pKeeper->IsCustomTag(lower)))
        return true;
    if (context == ContextSvg && !m_pSvgTags->empty())
        return m_pSvgTags->count(lower) != 0;
    if (context == ContextMathml && !m_pMathmlTags->empty())
        return m_pMathmlTags->count(lower) != 0;
    if (m_pKnownTags->count(lower))
        return true;
    // Custom elements: a name with a hyphen.
    return lower.find(L'-') != std::wstring::npos;
}

namespace {

// Expects the attribute name in lower case. A missing catalogue lists nothing, which lets the
// caller go on to its other rules.
bool Lists(const SyntaxParser::IGRAttributeCatalogue *catalogue, const std::wstring &tag, const std::wstring &lower)
{
    if (!catalogue)
        return false;
    for (const SyntaxParser::IGRNamedItem *item : catalogue->GetAttributes(tag)) {
        if (item->GetName() == lower)
            return true;
    }
    return false;
}

} // namespace

// A chain of reasons to accept; a name is illegal only when none applies. Unlike for tags, the SVG
// and MathML catalogues only add names here, and one they lack still goes through the general
// rules.
bool CHtmlSyntaxChecker::IsAcceptedAttribute(const std::wstring &tag, const std::wstring &name, EContext context) const
{
    if (context == ContextNotHtml)
        return true;
    if (tag == kIncludeTag && m_includeAttributes.count(name))
        return true;
    // Without the main catalogue nearly every attribute would look unknown, so none is reported.
    if (!m_pAttributes)
        return true;
    const std::wstring lower = Lower(name);
    // Namespace declarations; the HTML standard's xmlns and xml:lang of every element.
    if (StartsWith(lower, L"xmlns:") || (context == ContextHtml && (lower == L"xmlns" || lower == L"xml:lang")))
        return true;
    if (context == ContextSvg && Lists(m_pSvgAttributes, tag, lower))
        return true;
    if (context == ContextMathml && Lists(m_pMathmlAttributes, tag, lower))
        return true;
    // A custom element (a hyphen in a name the catalogue does not know) takes any
    // attribute it defines.
    const std::wstring lowerTag = Lower(tag);
    // A hyphenated tag that is in the catalogue does not get this freedom; its attributes are
    // judged like those of other elements.
    if (context == ContextHtml && lowerTag.find(L'-') != std::wstring::npos && !m_pKnownTags->count(lowerTag))
        return true;
    // The attributes the catalogue gives the name (those of HTML's and of SVG 2's
    // element of that name, and those of every element).
    if (Lists(m_pAttributes, tag, lower))
        return true;
    if (m_pKeeper && m_pKeeper->IsCustomAttribute(lower))
        return true;
    if (StartsWith(lower, L"data-") || StartsWith(lower, L"aria-"))
        return true;
    // Event handlers: "on" and the event's name.
    return lower.size() > 2 && StartsWith(lower, L"on") && std::iswalpha(lower[2]);
}

void CHtmlSyntaxChecker::OnParsed(SyntaxParser::IGRDocument *document)
{
    // Cleared before any early return, so GetErrors never shows the findings of an earlier parse.
    m_errors.clear();
    if (!document)
        return;
    try {
        SyntaxParser::IGRSemanticTree *semantic = document->GetSemanticTree();
        if (!semantic)
            return;
        semantic->BeginRead();
        // Ends the read on every way out of the block, including an exception from the walk.
        struct SEndRead
        {
            SyntaxParser::IGRSemanticTree *tree;
            ~SEndRead() { tree->EndRead(); }
        } endRead{semantic};
        const CRegionTree *tree = semantic->GetRegionTree(L"HTML");
        if (tree) {
            const std::vector<STagContext> contexts = TagContexts(*document, *tree);
            // Kept across steps: a tag's attributes are its children and are visited right after
            // it, so they find their own tag's context here.
            EContext context = ContextHtml;
            // Pre-order without recursion; an unknown tag's subtree is passed over.
            int at = tree->GetFirstChild(tree->Root());
            while (at != CRegionTree::npos) {
                const SRegionNode &node = (*tree)[at];
                bool enter = true;
                if (node.m_nKind == SyntaxParser::RegionTagName) {
                    context = ContextAt(contexts, node.m_ptStart);
                    if (!IsAcceptedTag(Lower(node.m_sText), context)) {
                        m_errors.push_back(ErrorAt(node, kIllegalTag));
                        // An unknown tag gives one error, not a further one for each of its
                        // attributes.
                        enter = false;
                    }
                } else if (node.m_nKind == SyntaxParser::RegionAttributeName) {
                    const int parent = tree->GetParent(at);
                    const std::wstring tag = parent == tree->Root() ? std::wstring() : (*tree)[parent].m_sText;
                    // An attribute without a tag is judged as HTML, because the kept context would
                    // belong to some earlier tag. The template test reads text from the document,
                    // so it runs last and only for names already refused.
                    if (!IsAcceptedAttribute(tag, node.m_sText, parent == tree->Root() ? ContextHtml : context)
                        && !InTemplateExpression(*document, node))
                        m_errors.push_back(ErrorAt(node, kIllegalAttribute));
                }
                int next = enter ? tree->GetFirstChild(at) : CRegionTree::npos;
                // When there is nothing to enter, climbs until some ancestor has a next sibling.
                // After the last attribute of one tag this moves to the tag that follows; on
                // reaching the root, next stays npos and the walk ends.
                for (int up = at; next == CRegionTree::npos && up != CRegionTree::npos && up != tree->Root();
                     up = tree->GetParent(up))
                    next = tree->GetNextSibling(up);
                at = next;
            }
        }
    } catch (const std::exception &) {
        // A pass that broke off reports nothing rather than part of its findings.
        m_errors.clear();
        return;
    }
    // A page without errors posts nothing, so this call does not remove rows posted for the file
    // earlier.
    if (m_errors.empty() || !m_pErrors)
        return;
    // In a background check the parsed document is a private copy, so the owner supplies the path
    // the errors are filed under.
    const std::wstring path = m_pOwner ? m_pOwner->GetFilePath() : document->GetPathName();
    m_pErrors->PostErrors(path, m_errors);
}

} // namespace Linter
} // namespace TE
