/*
 * Renders fixed sample HTML for calls of list template tags, choosing markup and entries by the
 * options in the call's query string. A Convert first turns the first argument into a key-to-text
 * map through ReadQuery, picks options out of it with Text, Lower, Flag and Int, then builds the
 * output by plain concatenation. Where a class has a ParseArgs, it stores the options in members
 * that the Render methods read, so it must run before them. Categories and pages are trees walked
 * recursively from depth 1, and their drop-down variants inherit both the tree and the option
 * reading. The sample records are set in the constructors and only read afterwards.
 */
#include "WPListConvertors.h"

#include "WPTagConvertors.h"

#include "Interface/IPreferences.h"

#include <algorithm>

namespace TE {
namespace Inkwell {

namespace {

// Only the opening tag: whoever appends it also writes the closing </a>.
const std::wstring kAnchor = L"<a href=\"\">";

// A drop-down option's indentation: a group of blanks per level below the top, when the
// list is a tree.
std::wstring OptionIndent(bool hierarchical, int depthOption, int depth)
{
    std::wstring out;
    // Level 1 gets no blanks and level 3 gets two groups, from i = 1 and 2. A negative depth
    // option asks for a flat list, so it switches the indentation off even when hierarchical is
    // set.
    if (hierarchical && depthOption >= 0)
        for (int i = 1; i < depth; ++i)
            out += L"&nbsp;&nbsp;&nbsp;";
    return out;
}

// Whether a node at depth lies below the depth option's last level (0 or less: none).
bool BeyondDepth(int depthOption, int depth)
{
    // With depth=2, levels 1 and 2 pass and level 3 is cut. Since 0 and negative values cut
    // nothing, callers test the sign separately to tell nested from flat.
    return depthOption > 0 && depthOption < depth;
}

} // namespace

// Arguments after the first are ignored. A call without arguments gives an empty map, so each
// option then takes its fallback.
WPQueryArgs CWPQueryConvertor::ReadQuery(const SWPFuncCall &call)
{
    WPQueryArgs args;
    if (!call.args.empty())
        ParseQueryArgs(call.args.front(), args);
    return args;
}

// The fallback stands in for a missing key only: a key present with an empty value returns the
// empty text, which is how a call can blank out a default such as title_li.
std::wstring
CWPQueryConvertor::Text(const WPQueryArgs &args, const wchar_t *key, const std::wstring &fallback)
{
    const auto it = args.find(key);
    return it == args.end() ? fallback : it->second;
}

// Only the given value is lowered, not the fallback. Callers compare the result with lower-case
// literals, so fallbacks have to be written in lower case too.
std::wstring
CWPQueryConvertor::Lower(const WPQueryArgs &args, const wchar_t *key, const std::wstring &fallback)
{
    const auto it = args.find(key);
    return it == args.end() ? fallback : ToLower(it->second);
}

bool CWPQueryConvertor::Flag(const WPQueryArgs &args, const wchar_t *key, bool fallback)
{
    const auto it = args.find(key);
    return it == args.end() ? fallback : IsTrue(it->second);
}

int CWPQueryConvertor::Int(const WPQueryArgs &args, const wchar_t *key, int fallback)
{
    const auto it = args.find(key);
    return it == args.end() ? fallback : SDK::WStringToInt(it->second, 10);
}

bool CWPQueryConvertor::Echoes(const WPQueryArgs &args)
{
    return Flag(args, L"echo", true);
}

// Callers append the result to each entry without a test, so having neither a feed nor an image
// must give an empty string.
std::wstring CWPQueryConvertor::FeedLink(const std::wstring &feed, const std::wstring &feedImage)
{
    if (!feed.empty()) {
        // The feed name serves as the link's title and, without an image, as its text in
        // parentheses: feed=RSS gives (<a href="" title="RSS">RSS</a>). With an image, the name
        // moves into the alt and title of the picture and the parentheses go.
        std::wstring link = L"<a href=\"\" title=\"" + feed + L"\">";
        if (feedImage.empty())
            return L"(" + link + feed + L"</a>)";
        return link + L"<img src=\"" + feedImage + L"\" alt=\"" + feed + L"\" title=\"" + feed
               + L"\" /></a>";
    }
    if (!feedImage.empty())
        return kAnchor + L"<img src=\"" + feedImage + L"\" /></a>";
    return std::wstring();
}

// Keeps its options in locals, so unlike most convertors here it carries nothing from one call to
// the next. It does not look at echo.
std::wstring CWPGetArchivesConvertor::Convert(const SWPFuncCall &call)
{
    const WPQueryArgs args = ReadQuery(call);
    const std::wstring type = Lower(args, L"type", L"monthly");
    const int limit = Int(args, L"limit", 0);
    const std::wstring format = Lower(args, L"format", L"html");
    const std::wstring before = Text(args, L"before", std::wstring());
    const std::wstring after = Text(args, L"after", std::wstring());
    bool showCount = Flag(args, L"show_post_count", false);

    // An unknown type falls to the last branch and is listed like monthly, the default.
    std::vector<std::wstring> entries;
    if (type == L"yearly") {
        entries = {L"2006", L"2007", L"2008", L"2009"};
    } else if (type == L"daily") {
        entries = {L"January 1, 2009", L"January 2, 2009", L"January 3, 2009", L"January 4, 2009"};
    } else if (type == L"weekly") {
        entries = {L"January 2, 2009&#8211;January 8, 2009",
                   L"January 9, 2009&#8211;January 15, 2009",
                   L"January 16, 2009&#8211;January 22, 2009",
                   L"January 23, 2009&#8211;January 29, 2009"};
    } else if (type == L"postbypost") {
        entries = {L"Post 1", L"Post 2", L"Post 3", L"Post 4"};
        // Single posts have no post count of their own, so show_post_count is overruled for this
        // type.
        showCount = false;
    } else {
        entries = {L"January 2009", L"February 2009", L"March 2009", L"April 2009"};
    }
    // One made-up count serves every entry. It is empty when counts are off, so the formats below
    // can append it unconditionally.
    const std::wstring count = showCount ? L"&nbsp;(10)" : L"";

    std::wstring out;
    int written = 0;
    for (const std::wstring &entry : entries) {
        // Zero means no limit. A negative limit never equals the count written, so it also lists
        // everything; limit=2 stops before the third entry.
        if (limit != 0 && written == limit)
            break;
        ++written;
        // The link format leaves out before and after and puts the count inside the title. Unknown
        // formats are written as html list items.
        if (format == L"link")
            out += L"<link rel='archives' title='" + entry + count + L"' href='' /> ";
        else if (format == L"option")
            out += L"<option value=''>" + before + L" " + entry + count + L" " + after
                   + L"</option>";
        else if (format == L"custom")
            out += before + L"<a href='' name='" + entry + L"'>" + entry + count + L"</a>" + after;
        else
            out += L"<li>" + before + L"<a href='' name='" + entry + L"'>" + entry + count + L"</a>"
                   + after + L"</li>";
    }
    return out;
}

CWPLinkPagesConvertor::CWPLinkPagesConvertor()
    : m_pages{L"1", L"2", L"3", L"4"}
{}

// Assigns every option on each call, given or not. The object outlives the call, so an option
// added to the class but not assigned here would keep the value of the preceding call.
void CWPLinkPagesConvertor::ParseArgs(const SWPFuncCall &call)
{
    const WPQueryArgs args = ReadQuery(call);
    m_bEcho = Flag(args, L"echo", true);
    m_sBefore = Text(args, L"before", L"<p>Pages:");
    m_sAfter = Text(args, L"after", L"</p>");
    m_sLinkBefore = Text(args, L"link_before", std::wstring());
    m_sLinkAfter = Text(args, L"link_after", std::wstring());
    m_sNextOrNumber = Lower(args, L"next_or_number", L"number");
    m_sNextPageLink = Text(args, L"nextpagelink", L"Next page");
    m_sPreviousPageLink = Text(args, L"previouspagelink", L"Previous page");
    m_sPageLink = Text(args, L"pagelink", L"%");
}

std::wstring CWPLinkPagesConvertor::Convert(const SWPFuncCall &call)
{
    ParseArgs(call);
    if (!m_bEcho)
        return std::wstring();
    // link_before and link_after go inside the anchor, around the text, while before and after
    // enclose the whole row of links once.
    const auto link = [this](const std::wstring &text) {
        return kAnchor + m_sLinkBefore + text + m_sLinkAfter + L"</a>";
    };
    std::wstring out = m_sBefore;
    // In next mode the page numbers play no part: one previous and one next link are written, in
    // that order. Any other value gives the numbers.
    if (m_sNextOrNumber == L"next") {
        out += link(m_sPreviousPageLink) + link(m_sNextPageLink);
    } else {
        // Each % in pagelink becomes the page number, so pagelink=Page % gives the links Page 1 to
        // Page 4.
        for (const std::wstring &page : m_pages)
            out += link(ReplaceAll(m_sPageLink, L"%", page));
    }
    return out + m_sAfter;
}

// The post counts are text and are compared as such. The author with "0" is there to show the
// effect of hide_empty.
CWPListAuthorsConvertor::CWPListAuthorsConvertor()
    : m_authors{{L"Author1", L"FirstName1", L"SecondName1", L"5"},
                {L"Author2", L"FirstName2", L"SecondName2", L"8"},
                {L"Author3", L"FirstName3", L"SecondName3", L"0"},
                {L"Author4", L"FirstName4", L"SecondName4", L"1"}}
{}

void CWPListAuthorsConvertor::ParseArgs(const SWPFuncCall &call)
{
    WPQueryArgs args = ReadQuery(call);
    // A false echo ends the reading: the list is still written, with the defaults.
    if (!Echoes(args))
        args.clear();
    m_bOptionCount = Flag(args, L"optioncount", false);
    m_bExcludeAdmin = Flag(args, L"exclude_admin", true);
    m_bShowFullname = Flag(args, L"show_fullname", false);
    m_bHideEmpty = Flag(args, L"hide_empty", true);
    m_sFeed = Text(args, L"feed", std::wstring());
    m_sFeedImage = Text(args, L"feed_image", std::wstring());
}

std::wstring CWPListAuthorsConvertor::Convert(const SWPFuncCall &call)
{
    ParseArgs(call);
    // Built once, as the same feed link follows each author who has posts and the admin entry.
    const std::wstring feed = FeedLink(m_sFeed, m_sFeedImage);
    std::wstring out;
    // The administrator is not among m_authors but a separate entry written ahead of them, with
    // its own fixed count. exclude_admin is on by default, so it normally stays out.
    if (!m_bExcludeAdmin)
        out += L"<li><a href=\"\" title=\"Posts by Admin\"/>"
               + std::wstring(m_bShowFullname ? L"FAdmin SAdmin" : L"Admin") + L"</a>" + feed
               + (m_bOptionCount ? L"(3)" : L"") + L"</li>";
    for (const SWPAuthor &author : m_authors) {
        // show_fullname changes only the visible text; the link's title keeps the short name.
        const std::wstring shown
            = m_bShowFullname ? author.firstName + L" " + author.lastName : author.name;
        // An author without posts gets neither link, feed nor count, just the name, and that only
        // with hide_empty off. By default the list therefore holds Author1, Author2 and Author4.
        if (author.posts != L"0")
            out += L"<li><a href=\"\" title=\"Posts by" + author.name + L"\" >" + shown + L"</a>"
                   + feed + (m_bOptionCount ? L"(" + author.posts + L")" : std::wstring())
                   + L"</li>";
        else if (!m_bHideEmpty)
            out += L"<li>" + shown + L"</li>";
    }
    return out;
}

// The categories overlap on purpose of the sample data: Bookmark1 and Bookmark4 each stand in two
// of them and so show up twice when categorized. m_all names each bookmark once for the flat list,
// so a bookmark added to a category has to be added there as well.
CWPListBookmarksConvertor::CWPListBookmarksConvertor()
    : m_categories{{L"Bookmark1", L"Bookmark2", L"Bookmark3"},
                   {L"Bookmark4", L"Bookmark5"},
                   {L"Bookmark1", L"Bookmark4", L"Bookmark6"}}
    , m_all{L"Bookmark1", L"Bookmark2", L"Bookmark3", L"Bookmark4", L"Bookmark5", L"Bookmark6"}
{}

void CWPListBookmarksConvertor::ParseArgs(const SWPFuncCall &call)
{
    const WPQueryArgs args = ReadQuery(call);
    m_bEcho = Echoes(args);
    m_bCategorize = Flag(args, L"categorize", true);
    m_sCategoryBefore = Text(args, L"category_before", L"<li class=\"linkcat\">");
    m_sCategoryAfter = Text(args, L"category_after", L"</li>");
    m_sTitleLi = Text(args, L"title_li", L"Bookmarks");
    m_sTitleBefore = Text(args, L"title_before", L"<h2>");
    m_sTitleAfter = Text(args, L"title_after", L"</h2>");
    m_sBefore = Text(args, L"before", L"<li>");
    m_sAfter = Text(args, L"after", L"</li>");
    m_sLinkBefore = Text(args, L"link_before", std::wstring());
    m_sLinkAfter = Text(args, L"link_after", std::wstring());
}

// Shared by both layouts of Convert. It writes only the items, leaving the enclosing <ul> to the
// caller, which lets the flat list come out bare.
std::wstring
CWPListBookmarksConvertor::RenderBookmarks(const std::vector<std::wstring> &names) const
{
    std::wstring out;
    for (const std::wstring &name : names)
        out += m_sBefore + kAnchor + m_sLinkBefore + name + m_sLinkAfter + L"</a>" + m_sAfter;
    return out;
}

std::wstring CWPListBookmarksConvertor::Convert(const SWPFuncCall &call)
{
    ParseArgs(call);
    if (!m_bEcho)
        return std::wstring();
    std::wstring out;
    // Each category becomes a block with its own heading and list, numbered from 1: index 0 gives
    // Category1. title_before and title_after apply only here, title_li only to the flat list
    // below.
    if (m_bCategorize) {
        for (size_t i = 0; i < m_categories.size(); ++i)
            out += m_sCategoryBefore + m_sTitleBefore + L"Category" + std::to_wstring(i + 1)
                   + m_sTitleAfter + L"<ul>" + RenderBookmarks(m_categories[i]) + L"</ul>"
                   + m_sCategoryAfter;
        return out;
    }
    const std::wstring list = RenderBookmarks(m_all);
    // An empty title drops the heading and also the <ul> and the category wrapping, leaving just
    // the items for a list the template has opened itself.
    if (m_sTitleLi.empty())
        return list;
    return m_sCategoryBefore + m_sTitleLi + L"<ul>" + list + L"</ul>" + m_sCategoryAfter;
}

// Add returns the new node, so chained calls go one level deeper each time: Child_Category111 ends
// up at level 4. The pointers kept here stay valid while siblings are added, because each node is
// allocated separately and the vector holds only its owner.
CWPListCategoriesConvertor::CWPListCategoriesConvertor()
{
    WPCategoryNode *root1 = m_root.Add({L"Root_Category1", L"5"});
    WPCategoryNode *child1 = root1->Add({L"Child_Category1", L"2"});
    child1->Add({L"Child_Category11", L"1"})->Add({L"Child_Category111", L"1"});
    root1->Add({L"Child_Category2", L"3"});
    root1->Add({L"Child_Category3", L"0"});
    m_root.Add({L"Root_Category2", L"7"});
    m_root.Add({L"Root_Category3", L"2"});
}

// Also serves the drop-down subclass, which acts on echo, show_option_all, show_count,
// hierarchical and depth. The feed options are joined into one ready link here, since every
// category carries the same one.
void CWPListCategoriesConvertor::ParseArgs(const SWPFuncCall &call)
{
    const WPQueryArgs args = ReadQuery(call);
    m_bEcho = Echoes(args);
    m_sAll = Text(args, L"show_option_all", std::wstring());
    m_sStyle = Lower(args, L"style", L"list");
    m_bShowCount = Flag(args, L"show_count", false);
    m_sFeedLink
        = FeedLink(Text(args, L"feed", std::wstring()), Text(args, L"feed_image", std::wstring()));
    m_bHierarchical = Flag(args, L"hierarchical", true);
    m_sTitleLi = Text(args, L"title_li", L"Categories");
    m_nDepth = Int(args, L"depth", 0);
}

// Appends the node and its visible descendants to output. Top-level nodes are passed with depth 1;
// the invisible root is never passed itself.
void CWPListCategoriesConvertor::RenderCategory(std::wstring &output,
                                                const WPCategoryNode &node,
                                                int depth) const
{
    if (BeyondDepth(m_nDepth, depth))
        return;
    // The children are rendered first, into a string of their own, because the markup of the
    // parent depends on whether any survive the depth cut. With depth=1 the string stays empty and
    // Root_Category1 gets no empty <ul>.
    std::wstring children;
    for (const auto &child : node.children)
        RenderCategory(children, *child, depth + 1);
    const SWPCategory &category = node.record;
    std::wstring link = L"<a href=\"\" title=\"iew all posts filed under " + category.name + L"\">"
                        + category.name + L"</a>" + m_sFeedLink;
    if (m_bShowCount)
        link += L"(" + category.posts + L")";
    // Style none separates the links by line breaks and ignores the hierarchy.
    if (m_sStyle == L"none")
        output += link + L"<br />" + children;
    else if (m_bHierarchical && m_nDepth >= 0 && !children.empty())
        output += L"<li>" + link + L"<ul>" + children + L"</ul></li>";
    else
        output += L"<li>" + link + L"</li>" + children;
}

std::wstring CWPListCategoriesConvertor::Convert(const SWPFuncCall &call)
{
    ParseArgs(call);
    if (!m_bEcho)
        return std::wstring();
    const bool none = m_sStyle == L"none";
    std::wstring out;
    // The leading entry must match the style: a bare link for none, a list item otherwise. It goes
    // in before the categories are appended to the same string.
    if (!m_sAll.empty())
        out = none ? kAnchor + m_sAll + L"</a>" : L"<li>" + kAnchor + m_sAll + L"</a></li>";
    for (const auto &child : m_root.children)
        RenderCategory(out, *child, 1);
    // Style none has neither title nor list around it, so title_li has no effect there.
    if (none)
        return out;
    return m_sTitleLi + L"<ul>" + out + L"</ul>";
}

// Unlike RenderCategory, this can write straight to output, since options do not nest: the node
// comes first, then its children, and only the indentation shows the level.
void CWPDropdownCategoriesConvertor::RenderCategoryOption(std::wstring &output,
                                                          const WPCategoryNode &node,
                                                          int depth) const
{
    if (BeyondDepth(m_nDepth, depth))
        return;
    output += L"<option >" + OptionIndent(m_bHierarchical, m_nDepth, depth) + node.record.name;
    if (m_bShowCount)
        output += L"&nbsp;&nbsp;(" + node.record.posts + L")";
    output += L"</option>";
    for (const auto &child : node.children)
        RenderCategoryOption(output, *child, depth + 1);
}

// ParseArgs is the inherited one and fills the members RenderCategoryOption reads. When echo is
// off, even the empty select is left out.
std::wstring CWPDropdownCategoriesConvertor::Convert(const SWPFuncCall &call)
{
    ParseArgs(call);
    if (!m_bEcho)
        return std::wstring();
    std::wstring options;
    if (!m_sAll.empty())
        options = L"<option>" + m_sAll + L"</option>";
    for (const auto &child : m_root.children)
        RenderCategoryOption(options, *child, 1);
    return L"<select name='cat' id='cat'>" + options + L"</select>";
}

// Built like the category tree, four levels deep at its longest branch. Each record holds title,
// date and modification date, in that order.
CWPListPagesConvertor::CWPListPagesConvertor()
{
    WPPageNode *root1 = m_root.Add({L"Root_Page1", L"January 1, 2009", L"April 1, 2009"});
    WPPageNode *child1 = root1->Add({L"Child_Page1", L"January 1, 2009", L"April 1, 2009"});
    child1->Add({L"Child_Page11", L"January 5, 2009", L"April 5, 2009"})
        ->Add({L"Child_Page111", L"January 6, 2009", L"April 6, 2009"});
    root1->Add({L"Child_Page2", L"January 2, 2009", L"April 2, 2009"});
    root1->Add({L"Child_Page3", L"January 2, 2009", L"April 2, 2009"});
    m_root.Add({L"Root_Page2", L"January 8, 2009", L"April 8, 2009"});
    m_root.Add({L"Root_Page3", L"January 10, 2009", L"April 10, 2009"});
}

// Stores the options common to all page convertors and hands back the map, so that a subclass can
// read its own keys without parsing the call again. echo is not among the options read.
WPQueryArgs CWPListPagesConvertor::ParseArgs(const SWPFuncCall &call)
{
    WPQueryArgs args = ReadQuery(call);
    m_sLinkBefore = Text(args, L"link_before", std::wstring());
    m_sLinkAfter = Text(args, L"link_after", std::wstring());
    m_bHierarchical = Flag(args, L"hierarchical", true);
    m_sTitleLi = Text(args, L"title_li", L"Pages");
    m_sShowDate = Lower(args, L"show_date", std::wstring());
    m_nDepth = Int(args, L"depth", 0);
    return args;
}

void CWPListPagesConvertor::RenderPage(std::wstring &output,
                                       const WPPageNode &node,
                                       int depth) const
{
    if (BeyondDepth(m_nDepth, depth))
        return;
    // As with categories, the children come first so that a parent whose children were all cut by
    // depth gets no empty <ul>.
    std::wstring children;
    for (const auto &child : node.children)
        RenderPage(children, *child, depth + 1);
    const SWPPage &page = node.record;
    std::wstring item = L"<li><a href=\"\" title=\"" + page.title + L"\">" + m_sLinkBefore
                        + page.title + m_sLinkAfter + L"</a>";
    // Any non-empty show_date other than modified shows the creation date; without the option no
    // date is written.
    if (m_sShowDate == L"modified")
        item += page.modified;
    else if (!m_sShowDate.empty())
        item += page.date;
    // The item is still open at this point: the nested list goes inside it, whereas in the flat
    // case it is closed before the children follow.
    if (m_bHierarchical && m_nDepth >= 0 && !children.empty())
        output += item + L"<ul>" + children + L"</ul></li>";
    else
        output += item + L"</li>" + children;
}

// Relies on ParseArgs having run for the current call. It gives the items without a list around
// them, as each caller wraps them differently.
std::wstring CWPListPagesConvertor::RenderPages() const
{
    std::wstring items;
    for (const auto &child : m_root.children)
        RenderPage(items, *child, 1);
    return items;
}

std::wstring CWPListPagesConvertor::Convert(const SWPFuncCall &call)
{
    ParseArgs(call);
    const std::wstring items = RenderPages();
    // Both an empty title and the word null, in any case, mean no heading; the items are then
    // returned without the enclosing list.
    if (m_sTitleLi.empty() || ToLower(m_sTitleLi) == L"null")
        return items;
    return L"<li>" + m_sTitleLi + L"<ul>" + items + L"</ul></li>";
}

// ParseArgs has to come before RenderPages, as it sets depth and the link texts for it. title_li
// has no effect here, since the items always go into the menu's own list, after the optional Home
// entry.
std::wstring CWPListPagesMenuConvertor::Convert(const SWPFuncCall &call)
{
    const WPQueryArgs args = ParseArgs(call);
    return L"<div class=\"" + Text(args, L"menu_class", L"menu") + L"\"><ul>"
           + (Flag(args, L"show_home", false) ? L"<li><a href=\"\">Home</a></li>" : L"")
           + RenderPages() + L"</ul></div>";
}

void CWPListDropdownPagesConvertor::RenderPageOption(std::wstring &output,
                                                     const WPPageNode &node,
                                                     int depth) const
{
    if (BeyondDepth(m_nDepth, depth))
        return;
    output += L"<option >" + OptionIndent(m_bHierarchical, m_nDepth, depth) + node.record.title
              + L"</option>";
    for (const auto &child : node.children)
        RenderPageOption(output, *child, depth + 1);
}

std::wstring CWPListDropdownPagesConvertor::Convert(const SWPFuncCall &call)
{
    const WPQueryArgs args = ParseArgs(call);
    // One value fills both the name and the id of the select, so name=parent changes the two
    // together.
    const std::wstring name = Text(args, L"name", L"page_id");
    const std::wstring none = Text(args, L"show_option_none", std::wstring());
    std::wstring out = L"<select name=\"" + name + L"\" id=\"" + name + L"\">";
    // The entry for no choice precedes the pages and appears only when show_option_none has a
    // text.
    if (!none.empty())
        out += L"<option >" + none + L"</option>";
    for (const auto &child : m_root.children)
        RenderPageOption(out, *child, 1);
    return out + L"</select>";
}

// Gives the items only, so that Convert can join several kinds of comment in one list. Author and
// time are the same for each; only the text differs.
std::wstring RenderComments(const std::vector<std::wstring> &comments)
{
    std::wstring out;
    for (const std::wstring &text : comments)
        out += L"<li><img alt='' src='' height='32' width='32'/><p>" + text
               + L"</p><p><cite>Comment by <a href=''>CommentAuthor</a>January 01, 2009 @ "
                 L"<a href=''>1:43 pm</a></cite></p></li>";
    return out;
}

CWpListCommentsConvertor::CWpListCommentsConvertor()
    : m_comments{L"Comment 1(comment)", L"Comment 2(comment)", L"Comment 3(comment)"}
    , m_trackbacks{L"Comment 4(trackback)", L"Comment 5(trackback)"}
    , m_pingbacks{L"Comment 6(pingback)", L"Comment 7(pingback)"}
{}

std::wstring CWpListCommentsConvertor::Convert(const SWPFuncCall &call)
{
    // Unknown types are treated as all. The type pings covers trackbacks followed by pingbacks,
    // without the ordinary comments.
    const std::wstring type = Lower(ReadQuery(call), L"type", L"all");
    std::wstring items;
    if (type == L"comment")
        items = RenderComments(m_comments);
    else if (type == L"trackback")
        items = RenderComments(m_trackbacks);
    else if (type == L"pingback")
        items = RenderComments(m_pingbacks);
    else if (type == L"pings")
        items = RenderComments(m_trackbacks) + RenderComments(m_pingbacks);
    else
        items = RenderComments(m_comments) + RenderComments(m_trackbacks)
                + RenderComments(m_pingbacks);
    return L"<h2> Comments:</h2><ol>" + items + L"</ol>";
}

// Both vectors must hold the same tags, one sorted by name and one by rising count. m_random is a
// permutation of their indexes, so it must grow with them and stay below their size. Lowest and
// highest must match the counts and differ from each other, because Convert divides by their
// difference.
CWpTagCloudConvertor::CWpTagCloudConvertor()
    : m_byName{{L"Tag1", 3}, {L"Tag2", 1}, {L"Tag3", 5}, {L"Tag4", 6}, {L"Tag5", 2}}
    , m_byCount{{L"Tag2", 1}, {L"Tag5", 2}, {L"Tag1", 3}, {L"Tag3", 5}, {L"Tag4", 6}}
    , m_random{2, 4, 1, 3, 0}
    , m_nLowest(1)
    , m_nHighest(6)
{}

void CWpTagCloudConvertor::ParseArgs(const SWPFuncCall &call)
{
    const WPQueryArgs args = ReadQuery(call);
    m_nSmallest = Int(args, L"smallest", 8);
    m_nLargest = Int(args, L"largest", 22);
    m_sUnit = Text(args, L"unit", L"pt");
    m_nNumber = Int(args, L"number", 0);
    m_sFormat = Lower(args, L"format", L"flat");
    m_sOrderBy = Lower(args, L"orderby", L"name");
    m_sOrder = Lower(args, L"order", L"asc");
}

// With the defaults step is 2, so Tag4 with 6 posts gets 8 + (6 - 1) * 2 = 18pt and Tag2 with 1
// post gets the smallest size, 8pt.
std::wstring CWpTagCloudConvertor::RenderTag(const SWPTag &tag, int step) const
{
    const int size = m_nSmallest + (tag.posts - m_nLowest) * step;
    std::wstring out = L"<a href=\"\" style='font-size: " + std::to_wstring(size) + m_sUnit + L"'>"
                       + tag.name + L"</a>";
    return m_sFormat == L"list" ? L"<li>" + out + L"</li>" : out;
}

std::wstring CWpTagCloudConvertor::Convert(const SWPFuncCall &call)
{
    ParseArgs(call);
    // An array is a value for the PHP code rather than markup, so nothing is shown.
    if (m_sFormat == L"array")
        return std::wstring();
    // Points added per post above the lowest count, in integer division: (22 - 8) / (6 - 1) gives
    // 2. A range under 5 gives 0 and all tags the same size; a smallest above largest can make the
    // step negative, so frequent tags shrink.
    const int step = (m_nLargest - m_nSmallest) / (m_nHighest - m_nLowest);
    const std::vector<SWPTag> &source = m_sOrderBy == L"count" ? m_byCount : m_byName;

    // Pointers into the member vectors save copying the tags; they hold because nothing changes
    // those vectors during the call.
    std::vector<const SWPTag *> order;
    // The random order is a fixed one, so the same call renders the same each time: by name it
    // gives Tag3, Tag5, Tag2, Tag4, Tag1.
    if (m_sOrder == L"rand") {
        for (const size_t index : m_random)
            order.push_back(&source[index]);
    } else {
        for (const SWPTag &tag : source)
            order.push_back(&tag);
        if (m_sOrder == L"desc")
            std::reverse(order.begin(), order.end());
    }

    // A number below 1 means every tag, down to -999; from -1000 on, none.
    size_t count = order.size();
    // The cut comes after the ordering. orderby=count&order=desc&number=3 therefore leaves Tag4,
    // Tag3 and Tag1, while a number above five is held to the five there are.
    if (m_nNumber >= 1)
        count = std::min(count, size_t(m_nNumber));
    else if (m_nNumber <= -1000)
        count = 0;
    std::wstring tags;
    for (size_t i = 0; i < count; ++i)
        tags += RenderTag(*order[i], step);
    return m_sFormat == L"list" ? L"<ul>" + tags + L"</ul>" : tags;
}

// A new list convertor has to be appended here to join the others. Those with a ParseArgs keep
// their options in the shared object, so one object must not convert two calls at the same time.
void AddListConvertors(std::vector<std::shared_ptr<CWPFuncConvertor>> &all)
{
    all.push_back(std::make_shared<CWPDropdownCategoriesConvertor>());
    all.push_back(std::make_shared<CWPListDropdownPagesConvertor>());
    all.push_back(std::make_shared<CWPGetArchivesConvertor>());
    all.push_back(std::make_shared<CWPLinkPagesConvertor>());
    all.push_back(std::make_shared<CWPListAuthorsConvertor>());
    all.push_back(std::make_shared<CWPListBookmarksConvertor>());
    all.push_back(std::make_shared<CWPListCategoriesConvertor>());
    all.push_back(std::make_shared<CWpListCommentsConvertor>());
    all.push_back(std::make_shared<CWPListPagesConvertor>());
    all.push_back(std::make_shared<CWPListPagesMenuConvertor>());
    all.push_back(std::make_shared<CWpTagCloudConvertor>());
}

} // namespace Inkwell
} // namespace TE
