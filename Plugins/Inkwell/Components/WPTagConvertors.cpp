/*
 * Turns calls of theme template functions into the HTML of one made-up site. CreateFuncConvertors
 * builds the set of convertors; each names its functions through GetFuncNames and answers a call
 * with Convert. The simplest take their text from kFixedOutputs, while others build it from the
 * call's arguments, with a default for an argument the call lacks. Four convertors also take the
 * theme engine, for its base address and theme folder or to have further files converted into
 * their output. Text is returned rather than printed, so a call whose flag argument switches
 * printing off yields an empty text.
 */
#include "WPTagConvertors.h"

#include "WPListConvertors.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace TE {
namespace Inkwell {

namespace {

// The made-up site's addresses: hosts of the reserved ".example" domain.
const wchar_t kCommentAuthorEmail[] = L"comment.author@blog.example";
// The row for comment_author_url in kFixedOutputs spells this host out again, so the two must
// change together.
const wchar_t kCommentAuthorHost[] = L"comment-author.example";

const std::wstring kAnchor = L"<a href=\"\">";
const std::wstring kAnchorEnd = L"</a>";

// The link's address is left empty. The label goes in unescaped, so tags and entities in it stay
// markup.
std::wstring Anchor(const std::wstring &text)
{
    return kAnchor + text + kAnchorEnd;
}

// Looks for the word anywhere in the argument as written, in any letter case, so FALSE and a
// quoted 'false' both match.
bool ContainsFalse(const std::wstring &value)
{
    return ToLower(value).find(L"false") != std::wstring::npos;
}

// Both pointers refer to literals or constants that live as long as the program, so a row owns
// nothing.
struct SFixedOutput
{
    const wchar_t *name;
    const wchar_t *output;
};

// Outputs that do not depend on the call's arguments. Names must match exactly, letter case
// included, as in the_ID and comment_author_IP. The first match wins, so a second row of the same
// name would never be reached.
const SFixedOutput kFixedOutputs[] = {
    {L"category_description", L"TheCategory Description"},
    {L"comment_author", L"Comment Author Name"},
    {L"comment_author_email", kCommentAuthorEmail},
    {L"comment_author_IP", L"127.0.0.1"},
    {L"comment_author_rss", L"Comment Author Name(RSS)"},
    {L"comment_author_url", L"http://comment-author.example"},
    {L"comment_excerpt", L"This is the excerpt of a comment's text"},
    {L"comment_ID", L"10"},
    {L"comment_link_rss", L"The URL to an entry's comments formatted for RSS"},
    {L"comment_reply_link", L"<a href=\"\">Reply</a>"},
    {L"comment_text", L"This is the text of a comment"},
    {L"comment_text_rss", L"The text of a comment formatted for RSS"},
    {L"comments_link", L"This is the URL to a post's comments"},
    {L"paginate_comments_links",
     L"<a href=\"\">1</a><a href=\"\">2</a><a href=\"\">3</a><a href=\"\">Next</a><a "
     L"href=\"\">&raquo;</a>"},
    {L"permalink_comments_rss", L"The permalink to the post to which a comment belongs"},
    {L"permalink_single_rss", L"The permalink to the current post(RSS)"},
    {L"sticky_class", L"sticky_post_class"},
    {L"the_author", L"Author's 'Public' Name"},
    {L"the_author_aim", L"Author's AIM"},
    {L"the_author_description", L"Author Description"},
    {L"the_author_email", L"author@blog.example"},
    {L"the_author_firstname", L"Author's Firstname"},
    {L"the_author_ID", L"Author's ID"},
    {L"the_author_lastname", L"Author's Lastname"},
    {L"the_author_link", L"<a href=\"\">Author's Website</a>"},
    {L"the_author_login", L"Author's Login"},
    {L"the_author_nickname", L"Author's Nickname"},
    {L"the_author_posts", L"20"},
    {L"the_author_posts_link", L"<a href=\"\">Author's Posts</a>"},
    {L"the_author_url", L"http://author.example"},
    {L"the_author_yim", L"Author's YIM"},
    {L"the_category",
     L"<a href=\"\" title=\"View all posts in Root_Category1\" "
     L"rel=\"category\">Root_Category1</a>"},
    {L"the_category_rss", L"<category><![CDATA[TheCategoryRss]]></category>"},
    {L"the_content", L"This is the content of the current post"},
    {L"the_content_rss", L"This is the content of the current post formatted for RSS"},
    {L"the_date_xml", L"2009-01-05"},
    {L"the_excerpt", L"This is the excerpt of the current post"},
    {L"the_excerpt_rss", L"This is the excerpt of the current post formatted for RSS"},
    {L"the_ID", L"111"},
    {L"the_meta",
     L"<ul class='post-meta'><li><span class='post-meta-key'>meta_key1:</span> meta_value1</li>"
     L"<li><span class='post-meta-key'>meta_key2:</span> meta_value2</li></ul>"},
    {L"the_modified_author", L"Last Modified Author's 'Public' Name"},
    {L"the_permalink", L"The permalink to the current post"},
    {L"the_title_rss", L"RSS Title"},
    {L"wp_loginout", L"<a href=\"\">Log out</a>"},
};

} // namespace

std::wstring ReplaceAll(std::wstring text, const std::wstring &what, const std::wstring &with)
{
    // An empty search text is found at every position, so the loop below would insert without end.
    if (what.empty())
        return text;
    size_t at = 0;
    while ((at = text.find(what, at)) != std::wstring::npos) {
        text.replace(at, what.size(), with);
        // Steps over the inserted text. Replacing "%" by "%%" in "a%b" thus gives "a%%b"; going on
        // from the same position would find the new "%" again and never finish.
        at += with.size();
    }
    return text;
}

// The output is looked up once, at construction. A name without a row in kFixedOutputs raises no
// error but leaves the output empty, so a new fixed convertor needs its row as well.
CWPFixedConvertor::CWPFixedConvertor(const std::wstring &name)
    : m_sName(name)
    , m_sOutput(FixedOutput(name))
{}

std::wstring CWPFixedConvertor::FixedOutput(const std::wstring &name)
{
    for (const SFixedOutput &fixed : kFixedOutputs)
        if (name == fixed.name)
            return fixed.output;
    return std::wstring();
}

// The fallback serves only for an argument the call does not have; one that is present is used
// even when its text is empty. The index counts from 0.
std::wstring
CWPNamedConvertor::TextArg(const SWPFuncCall &call, size_t index, const std::wstring &fallback)
{
    return index < call.args.size() ? GetStringArg(call.args[index]) : fallback;
}

std::wstring CWPLabelLinkConvertor::Convert(const SWPFuncCall &call)
{
    return Anchor(TextArg(call, 0, m_sDefault));
}

// Argument 0 is the label, 1 the text before the link and 2 the text after it: ('Mail', '[', ']')
// gives "[", a link labelled Mail, then "]". The outer texts are empty by default.
std::wstring CWPWrappedLinkConvertor::Convert(const SWPFuncCall &call)
{
    return TextArg(call, 1, std::wstring()) + Anchor(TextArg(call, 0, m_sDefault))
           + TextArg(call, 2, std::wstring());
}

// The address is passed as the default label, so a call without arguments shows the address itself
// as the link's text.
CCommentAuthorEmailLinkConvertor::CCommentAuthorEmailLinkConvertor()
    : CWPWrappedLinkConvertor({L"comment_author_email_link"}, kCommentAuthorEmail)
{}

CCommentAuthorUrlLinkConvertor::CCommentAuthorUrlLinkConvertor()
    : CWPWrappedLinkConvertor({L"comment_author_url_link"}, kCommentAuthorHost)
{}

namespace {

// The same rule as CWPNamedConvertor::TextArg, but as a free function, so that helpers such as
// CommentsCount, which belong to no class, can use it too.
std::wstring
Text(const SWPFuncCall &call, size_t index, const std::wstring &fallback = std::wstring())
{
    return index < call.args.size() ? CWPFuncConvertor::GetStringArg(call.args[index]) : fallback;
}

// A flag argument read as written; true when the call has none.
bool FlagOrTrue(const SWPFuncCall &call, size_t index)
{
    return index >= call.args.size() || IsTrue(call.args[index]);
}

// A missing argument does not count as false, so a plain call still gives its output.
bool ContainsFalseAt(const SWPFuncCall &call, size_t index)
{
    return index < call.args.size() && ContainsFalse(call.args[index]);
}

// The made-up post has ten comments, so only argument 2, the wording for several, is read. The
// default "% Comments" becomes "10 Comments", and a wording without "%" comes back unchanged.
std::wstring CommentsCount(const SWPFuncCall &call)
{
    return ReplaceAll(Text(call, 2, L"% Comments"), L"%", L"10");
}

} // namespace

std::vector<std::wstring> CCommentsNumberConvertor::GetFuncNames() const
{
    return {L"comments_number"};
}
std::wstring CCommentsNumberConvertor::Convert(const SWPFuncCall &call)
{
    return CommentsCount(call);
}

std::vector<std::wstring> CCommentsPopupLinkConvertor::GetFuncNames() const
{
    return {L"comments_popup_link"};
}
// Shares CommentsCount with comments_number, so both functions report the same number of comments.
std::wstring CCommentsPopupLinkConvertor::Convert(const SWPFuncCall &call)
{
    return Anchor(CommentsCount(call));
}

std::vector<std::wstring> CNextPostLinkConvertor::GetFuncNames() const
{
    return {L"next_post_link"};
}
std::wstring CNextPostLinkConvertor::Convert(const SWPFuncCall &call)
{
    return ReplaceAll(
        Text(call, 0, L"%link &raquo"), L"%link", Text(call, 1, Anchor(L"Title of the Next Post")));
}

std::vector<std::wstring> CPreviousPostLinkConvertor::GetFuncNames() const
{
    return {L"previous_post_link"};
}
// Argument 0 is a pattern and argument 1 the title, which is made a link before it takes the place
// of "%link". The defaults give "&laquo; " and a link labelled "Title of the Previous Post"; a
// pattern without "%link" comes back with no link in it.
std::wstring CPreviousPostLinkConvertor::Convert(const SWPFuncCall &call)
{
    return ReplaceAll(Text(call, 0, L"&laquo; %link"),
                      L"%link",
                      Anchor(Text(call, 1, L"Title of the Previous Post")));
}

std::vector<std::wstring> CPostsNavLinkConvertor::GetFuncNames() const
{
    return {L"posts_nav_link"};
}
// The arguments are not in output order: 0 is the separator, 1 the label to its left and 2 the
// label to its right. A call with only ' | ' gives the previous link, " | " and the next link.
std::wstring CPostsNavLinkConvertor::Convert(const SWPFuncCall &call)
{
    return Anchor(Text(call, 1, L"<< Previous Page")) + Text(call, 0, L" - ")
           + Anchor(Text(call, 2, L"Next Page >>"));
}

std::vector<std::wstring> CSingleCatTitleConvertor::GetFuncNames() const
{
    return {L"single_cat_title"};
}
std::wstring CSingleCatTitleConvertor::Convert(const SWPFuncCall &call)
{
    return Text(call, 0) + L"TheCategory";
}

std::vector<std::wstring> CSingleMonthTitleConvertor::GetFuncNames() const
{
    return {L"single_month_title"};
}
std::wstring CSingleMonthTitleConvertor::Convert(const SWPFuncCall &call)
{
    if (ContainsFalseAt(call, 1))
        return std::wstring();
    // The prefix goes before the month and again before the year, so it is also the gap between
    // them: " " gives " January 2009", while no argument gives "January2009".
    const std::wstring prefix = Text(call, 0);
    return prefix + L"January" + prefix + L"2009";
}

std::vector<std::wstring> CSinglePostTitleConvertor::GetFuncNames() const
{
    return {L"single_post_title"};
}
// Argument 1 is the flag; argument 0, the prefix, is used only when the flag lets the title
// through.
std::wstring CSinglePostTitleConvertor::Convert(const SWPFuncCall &call)
{
    return FlagOrTrue(call, 1) ? Text(call, 0) + L"Single Post Title" : std::wstring();
}

std::vector<std::wstring> CSingleTagTitleConvertor::GetFuncNames() const
{
    return {L"single_tag_title"};
}
// The flag goes through ContainsFalseAt here, not FlagOrTrue as in CSinglePostTitleConvertor, so
// the output is dropped only when the argument contains the word false.
std::wstring CSingleTagTitleConvertor::Convert(const SWPFuncCall &call)
{
    return ContainsFalseAt(call, 1) ? std::wstring() : Text(call, 0) + L"Tag1";
}

std::vector<std::wstring> CTheTagsConvertor::GetFuncNames() const
{
    return {L"the_tags"};
}
// Arguments 0, 1 and 2 go before, between and after two fixed tags. A call without arguments gives
// "Tags: Tag1, Tag2" with each tag a link.
std::wstring CTheTagsConvertor::Convert(const SWPFuncCall &call)
{
    return Text(call, 0, L"Tags: ") + Anchor(L"Tag1") + Text(call, 1, L", ") + Anchor(L"Tag2")
           + Text(call, 2);
}

std::vector<std::wstring> CTheTitleConvertor::GetFuncNames() const
{
    return {L"the_title"};
}
// Arguments 0 and 1 surround the title and argument 2 is the flag: ('<h2>', '</h2>') gives
// "<h2>Current Post Title</h2>", because a missing flag counts as true.
std::wstring CTheTitleConvertor::Convert(const SWPFuncCall &call)
{
    return FlagOrTrue(call, 2) ? Text(call, 0) + L"Current Post Title" + Text(call, 1)
                               : std::wstring();
}

std::vector<std::wstring> CTheTitleAttributeConvertor::GetFuncNames() const
{
    return {L"the_title_attribute"};
}
std::wstring CTheTitleAttributeConvertor::Convert(const SWPFuncCall &call)
{
    // The settings come as named values inside argument 0, not by position; further arguments are
    // not read, and a call without arguments leaves the set empty.
    WPQueryArgs args;
    if (!call.args.empty())
        ParseQueryArgs(call.args.front(), args);
    const auto echo = args.find(L"echo");
    // A missing echo setting counts as true. The test against end() must come first, since the end
    // iterator may not be dereferenced.
    if (echo != args.end() && !IsTrue(echo->second))
        return std::wstring();
    // Indexing adds an empty text for a name that is not there, which makes before and after
    // optional and is why args cannot be const.
    return args[L"before"] + L"Current Post Title" + args[L"after"];
}

std::vector<std::wstring> CTrackbackUrlConvertor::GetFuncNames() const
{
    return {L"trackback_url"};
}
std::wstring CTrackbackUrlConvertor::Convert(const SWPFuncCall &call)
{
    return FlagOrTrue(call, 0) ? L"The trackback URL for the current post" : std::wstring();
}

std::vector<std::wstring> CWPRegisterConvertor::GetFuncNames() const
{
    return {L"wp_register"};
}
// The defaults make a list item. Each side is replaced on its own, so two empty strings leave the
// bare link.
std::wstring CWPRegisterConvertor::Convert(const SWPFuncCall &call)
{
    return Text(call, 0, L"<li>") + Anchor(L"Register") + Text(call, 1, L"</li>");
}

std::vector<std::wstring> CWPTitleConvertor::GetFuncNames() const
{
    return {L"wp_title"};
}
std::wstring CWPTitleConvertor::Convert(const SWPFuncCall &call)
{
    std::wstring separator = Text(call, 0);
    // The text is tested, not the number of arguments, so a separator passed as an empty string
    // becomes ">>" too.
    if (separator.empty())
        separator = L">>";
    if (!FlagOrTrue(call, 1))
        return std::wstring();
    // The word may stand anywhere in argument 2. With the default separator it gives "Hello
    // world!>>" instead of ">>Hello world!".
    if (Text(call, 2).find(L"right") != std::wstring::npos)
        return L"Hello world!" + separator;
    return separator + L"Hello world!";
}

// True means that a file was there and was handed to the engine, whatever its conversion gave, so
// callers fall back for a missing file but not for an empty result. Without an engine, or when the
// path is a folder, output is left untouched.
bool CWPEngineConvertor::IncludeIfExists(std::wstring &output, const std::wstring &path) const
{
    const QFileInfo file(QString::fromStdWString(path));
    if (!m_pEngine || !file.exists() || file.isDir())
        return false;
    // The path is made absolute and its ".." parts are folded: "themes/mine/../default/header.php"
    // reaches the engine as an absolute path ending in "themes/default/header.php".
    m_pEngine->ConvertInclude(output, QDir::cleanPath(file.absoluteFilePath()).toStdWString());
    return true;
}

// Only argument 0 is read, and it must match a listed name exactly. Any other name gives an empty
// text, as does a call without arguments or a missing engine.
std::wstring CWPBloginfoConvertor::Convert(const SWPFuncCall &call)
{
    if (call.args.empty() || !m_pEngine)
        return std::wstring();
    const std::wstring show = GetStringArg(call.args.front());
    if (show == L"stylesheet_url")
        return m_pEngine->GetBaseUrl() + L"/style.css";
    if (show == L"name")
        return L"Weblog Name";
    if (show == L"description")
        return L"Weblog Description";
    // These names share the bare base address, with no slash added at its end; a theme appends its
    // own path to it.
    if (show == L"stylesheet_directory" || show == L"template_url" || show == L"template_directory")
        return m_pEngine->GetBaseUrl();
    if (show == L"text_direction")
        return L"ltr";
    return std::wstring();
}

std::vector<std::wstring> CWPIncludesConvertor::GetFuncNames() const
{
    return {L"get_header", L"get_sidebar", L"get_footer"};
}
std::wstring CWPIncludesConvertor::Convert(const SWPFuncCall &call)
{
    // The function's name picks the file. A name added to GetFuncNames needs a branch here as
    // well, or file stays empty and the call gives nothing.
    std::wstring file;
    if (call.name == L"get_header")
        file = L"/header.php";
    else if (call.name == L"get_sidebar")
        file = L"/sidebar.php";
    else if (call.name == L"get_footer")
        file = L"/footer.php";
    if (file.empty() || !m_pEngine)
        return std::wstring();
    const std::wstring folder = m_pEngine->GetThemeFolder();
    std::wstring output;
    // The theme's own file comes first; failing that, the file of the same name in the "default"
    // folder beside the theme is tried. When neither exists, output stays empty.
    if (!IncludeIfExists(output, folder + file))
        IncludeIfExists(output, folder + L"/../default" + file);
    return output;
}

// A theme's searchform.php replaces the built-in form even when it converts to an empty text.
// Unlike the header, sidebar and footer, no "default" folder is tried, and the built-in form needs
// no engine.
std::wstring CWPSearchFormConvertor::Convert(const SWPFuncCall &)
{
    std::wstring output;
    if (m_pEngine && IncludeIfExists(output, m_pEngine->GetThemeFolder() + L"/searchform.php"))
        return output;
    return L"<form method=\"get\" id=\"searchform\" action=\"\"><label class=\"hidden\" for=\"s\">"
           L"Search for:</label><div><input type=\"text\" value=\"\" name=\"s\" id=\"s\"/>"
           L"<input type=\"submit\" id=\"searchsubmit\" value=\"Search\"/></div></form>";
}

std::vector<std::wstring> CPhpIncludesConvertor::GetFuncNames() const
{
    return {L"include", L"include_once", L"require", L"require_once"};
}
std::wstring CPhpIncludesConvertor::Convert(const SWPFuncCall &call)
{
    if (call.args.empty() || !m_pEngine)
        return std::wstring();
    // include('x.php') arrives quoted, the keyword form (include 'x.php';) as the string's
    // text: both name the same file.
    const std::wstring path
        = ResolveIncludePath(m_pEngine->GetThemeFolder(), GetStringArg(call.args.front()));
    std::wstring output;
    // An empty path gives an empty output. The file's existence is not checked here before the
    // engine is called, as IncludeIfExists does.
    if (!path.empty())
        m_pEngine->ConvertInclude(output, path);
    return output;
}

CTheTimeConvertor::CTheTimeConvertor(std::vector<std::wstring> names, std::wstring format)
    : CWPNamedConvertor(std::move(names), std::move(format))
{}

// Argument 0 is the date format; a call without one uses the convertor's default format.
std::wstring CTheTimeConvertor::Convert(const SWPFuncCall &call)
{
    return FormatDate(TextArg(call, 0, m_sDefault));
}

// Walks the format character by character and puts a field of m_date in place of each known
// letter. With day "5", month "1" and year "2009", "d/m/Y" gives "05/01/2009" and "j.n.Y" gives
// "5.1.2009".
std::wstring CTheTimeConvertor::FormatDate(const std::wstring &format) const
{
    // The fields are texts, so padding goes by length: "5" becomes "05" and "12" stays as it is.
    const auto padded
        = [](const std::wstring &field) { return field.size() < 2 ? L"0" + field : field; };
    std::wstring out;
    for (const wchar_t c : format) {
        switch (c) {
        case L'd':
            out += padded(m_date.day);
            break;
        case L'j':
            out += m_date.day;
            break;
        case L'D':
            out += m_date.shortWeekday;
            break;
        case L'l':
            out += m_date.weekdayName;
            break;
        case L'N':
            out += m_date.weekday;
            break;
        case L'S':
            out += m_date.suffix;
            break;
        case L'F':
            out += m_date.monthName;
            break;
        case L'M':
            out += m_date.shortMonth;
            break;
        case L'm':
            out += padded(m_date.month);
            break;
        case L'n':
            out += m_date.month;
            break;
        case L'Y':
            out += m_date.year;
            break;
        case L'a':
            // Both "a" and "A" read the same field, and the case is set here, so the case it is
            // stored in does not matter.
            out += ToLower(m_date.meridiem);
            break;
        case L'A':
            out += ToUpper(m_date.meridiem);
            break;
        case L'g':
            out += m_date.hour12;
            break;
        case L'G':
            out += m_date.hour24;
            break;
        case L'h':
            out += padded(m_date.hour12);
            break;
        case L'H':
            out += padded(m_date.hour24);
            break;
        case L'i':
            out += padded(m_date.minutes);
            break;
        case L's':
            out += m_date.seconds;
            break;
        default:
            // Separators, blanks and letters without a case of their own are copied unchanged.
            out += c;
            break;
        }
    }
    return out;
}

// Argument 0 is the format, 1 and 2 the texts before and after the date, and 3 the flag, which is
// tested first because it drops the surrounding texts along with the date.
std::wstring CTheDateConvertor::Convert(const SWPFuncCall &call)
{
    if (ContainsFalseAt(call, 3))
        return std::wstring();
    return Text(call, 1) + FormatDate(Text(call, 0, m_sDefault)) + Text(call, 2);
}

namespace {

// Passes any further arguments on to T's constructor, so one helper serves convertors with and
// without an engine. T must derive from CWPFuncConvertor for the pointer to fit the vector.
template<class T, class... Args>
void Add(std::vector<std::shared_ptr<CWPFuncConvertor>> &all, Args &&...args)
{
    all.push_back(std::make_shared<T>(std::forward<Args>(args)...));
}

} // namespace

// Each call makes a fresh set, owned through the returned pointers. The engine is passed on as a
// bare pointer and is not owned, so it must outlive the convertors that use it. A convertor class
// left out here is missing from the set, even if it is complete otherwise.
std::vector<std::shared_ptr<CWPFuncConvertor>> CreateFuncConvertors(IWPThemeEngine *engine)
{
    std::vector<std::shared_ptr<CWPFuncConvertor>> all;
    Add<CWPBloginfoConvertor>(all, engine);
    Add<CCancelCommentReplyLinkConvertor>(all);
    Add<CCategoryDescriptionConvertor>(all);
    Add<CCommentAuthorConvertor>(all);
    Add<CCommentAuthorEmailConvertor>(all);
    Add<CCommentAuthorEmailLinkConvertor>(all);
    Add<CCommentAuthorIPConvertor>(all);
    Add<CCommentAuthorLinkConvertor>(all);
    Add<CCommentAuthorRssConvertor>(all);
    Add<CCommentAuthorUrlConvertor>(all);
    Add<CCommentAuthorUrlLinkConvertor>(all);
    Add<CCommentDateConvertor>(all);
    Add<CCommentExcerptConvertor>(all);
    Add<CCommentFormTitleConvertor>(all);
    Add<CCommentIDConvertor>(all);
    Add<CCommentLinkRssConvertor>(all);
    Add<CCommentReplyLinkConvertor>(all);
    Add<CCommentTextConvertor>(all);
    Add<CCommentTextRssConvertor>(all);
    Add<CCommentTimeConvertor>(all);
    Add<CCommentTypeConvertor>(all);
    Add<CCommentsLinkConvertor>(all);
    Add<CCommentsNumberConvertor>(all);
    Add<CCommentsPopupLinkConvertor>(all);
    Add<CCommentsRssLinkConvertor>(all);
    Add<CEditPostLinkConvertor>(all);
    // With a null engine, the two include convertors give empty texts and the search form falls
    // back to its built-in HTML.
    Add<CWPIncludesConvertor>(all, engine);
    Add<CWPSearchFormConvertor>(all, engine);
    Add<CPhpIncludesConvertor>(all, engine);
    Add<CNextCommentsLinkConvertor>(all);
    Add<CNextPostLinkConvertor>(all);
    Add<CNextPostsLinkConvertor>(all);
    Add<CPaginateCommentsLinksConvertor>(all);
    Add<CPermalinkCommentsRssConvertor>(all);
    Add<CPermalinkSingleRssConvertor>(all);
    Add<CPostsNavLinkConvertor>(all);
    Add<CPreviousCommentsLinkConvertor>(all);
    Add<CPreviousPostLinkConvertor>(all);
    Add<CPreviousPostsLinkConvertor>(all);
    Add<CSingleCatTitleConvertor>(all);
    Add<CSingleMonthTitleConvertor>(all);
    Add<CSinglePostTitleConvertor>(all);
    Add<CSingleTagTitleConvertor>(all);
    Add<CStickyClassConvertor>(all);
    Add<CTheAuthorConvertor>(all);
    Add<CTheAuthorAimConvertor>(all);
    Add<CTheAuthorDescriptionConvertor>(all);
    Add<CTheAuthorEmailConvertor>(all);
    Add<CTheAuthorFirstnameConvertor>(all);
    Add<CTheAuthorIDConvertor>(all);
    Add<CTheAuthorLastnameConvertor>(all);
    Add<CTheAuthorLinkConvertor>(all);
    Add<CTheAuthorLoginConvertor>(all);
    Add<CTheAuthorNicknameConvertor>(all);
    Add<CTheAuthorPostsConvertor>(all);
    Add<CTheAuthorPostsLinkConvertor>(all);
    Add<CTheAuthorUrlConvertor>(all);
    Add<CTheAuthorYimConvertor>(all);
    Add<CTheCategoryConvertor>(all);
    Add<CTheCategoryRssConvertor>(all);
    Add<CTheContentConvertor>(all);
    Add<CTheContentRssConvertor>(all);
    Add<CTheDateConvertor>(all);
    Add<CTheDateXmlConvertor>(all);
    Add<CTheExcerptConvertor>(all);
    Add<CTheExcerptRssConvertor>(all);
    Add<CTheIDConvertor>(all);
    Add<CTheMetaConvertor>(all);
    Add<CTheModifiedAuthorConvertor>(all);
    Add<CThePermalinkConvertor>(all);
    Add<CTheTagsConvertor>(all);
    Add<CTheTimeConvertor>(all);
    Add<CTheTitleConvertor>(all);
    Add<CTheTitleAttributeConvertor>(all);
    Add<CTheTitleRssConvertor>(all);
    Add<CTrackbackUrlConvertor>(all);
    Add<CWPLoginoutConvertor>(all);
    Add<CWPRegisterConvertor>(all);
    Add<CWPTitleConvertor>(all);
    // Adds the list convertors to the same vector, so callers receive a single set.
    AddListConvertors(all);
    return all;
}

} // namespace Inkwell
} // namespace TE
