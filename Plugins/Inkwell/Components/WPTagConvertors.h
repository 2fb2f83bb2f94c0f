/*
 * Turns single WordPress template-tag calls into sample text or HTML, so that a theme page can be
 * shown without running PHP. Each class reports the function names it answers through GetFuncNames
 * and gives the output through Convert, from the arguments in an SWPFuncCall. The common behaviour
 * sits in a few base classes, and most derived classes only hand a name and a default to a base
 * constructor. Convertors that need other files of the theme go through an IWPThemeEngine pointer,
 * so their Convert can re-enter the theme conversion before it returns.
 */
#pragma once
// The convertors of the template tags whose arguments are positional: fixed texts, links
// with a label, titles, dates of the sample post, and the includes that pull in another
// file of the theme.

#include "Plugins/Inkwell/Components/WPFuncConvertor.h"

namespace TE {
namespace Inkwell {

// Every occurrence of what in text replaced by with, from the start, inserted text not
// scanned again.
std::wstring ReplaceAll(std::wstring text, const std::wstring &what, const std::wstring &with);

// Answers one name with a fixed text (the table in the source) and reads no argument.
class CWPFixedConvertor : public CWPFuncConvertor
{
public:
    // Derived classes pass their tag name as a literal. A name that the table lacks gives an empty
    // text, and a block made up of nothing but such calls ends up as the placeholder in
    // CWPThemeConvertor.
    explicit CWPFixedConvertor(const std::wstring &name);

    // Hands out the name with the case it was constructed with; nothing is folded here.
    std::vector<std::wstring> GetFuncNames() const override { return {m_sName}; }
    // The parameter is unnamed because the call cannot change the result: the_content('More')
    // gives the same text as the_content().
    std::wstring Convert(const SWPFuncCall &) override { return m_sOutput; }

    // The table's text for the name; empty for a name not in it.
    static std::wstring FixedOutput(const std::wstring &name);

private:
    std::wstring m_sName;
    // Declared after m_sName, and members are initialised in declaration order, so the name is
    // ready when this text is set up.
    std::wstring m_sOutput;
};

// From here to CWPLoginoutConvertor each class only binds one tag name to the fixed-text base. The
// literal is the key to the table, so renaming one means renaming the table's entry too.
class CCategoryDescriptionConvertor : public CWPFixedConvertor
{
public:
    CCategoryDescriptionConvertor()
        : CWPFixedConvertor(L"category_description")
    {}
};
class CCommentAuthorConvertor : public CWPFixedConvertor
{
public:
    CCommentAuthorConvertor()
        : CWPFixedConvertor(L"comment_author")
    {}
};
class CCommentAuthorEmailConvertor : public CWPFixedConvertor
{
public:
    CCommentAuthorEmailConvertor()
        : CWPFixedConvertor(L"comment_author_email")
    {}
};
class CCommentAuthorIPConvertor : public CWPFixedConvertor
{
public:
    // WordPress spells this tag with a capital IP, and the literal has to match the table's key.
    CCommentAuthorIPConvertor()
        : CWPFixedConvertor(L"comment_author_IP")
    {}
};
class CCommentAuthorRssConvertor : public CWPFixedConvertor
{
public:
    CCommentAuthorRssConvertor()
        : CWPFixedConvertor(L"comment_author_rss")
    {}
};
// Gives the table's text alone. The variant that puts a before and an after around a link is
// CCommentAuthorUrlLinkConvertor below.
class CCommentAuthorUrlConvertor : public CWPFixedConvertor
{
public:
    CCommentAuthorUrlConvertor()
        : CWPFixedConvertor(L"comment_author_url")
    {}
};
class CCommentExcerptConvertor : public CWPFixedConvertor
{
public:
    CCommentExcerptConvertor()
        : CWPFixedConvertor(L"comment_excerpt")
    {}
};
class CCommentIDConvertor : public CWPFixedConvertor
{
public:
    CCommentIDConvertor()
        : CWPFixedConvertor(L"comment_ID")
    {}
};
class CCommentLinkRssConvertor : public CWPFixedConvertor
{
public:
    CCommentLinkRssConvertor()
        : CWPFixedConvertor(L"comment_link_rss")
    {}
};
class CCommentReplyLinkConvertor : public CWPFixedConvertor
{
public:
    CCommentReplyLinkConvertor()
        : CWPFixedConvertor(L"comment_reply_link")
    {}
};
class CCommentTextConvertor : public CWPFixedConvertor
{
public:
    CCommentTextConvertor()
        : CWPFixedConvertor(L"comment_text")
    {}
};
class CCommentTextRssConvertor : public CWPFixedConvertor
{
public:
    CCommentTextRssConvertor()
        : CWPFixedConvertor(L"comment_text_rss")
    {}
};
class CCommentsLinkConvertor : public CWPFixedConvertor
{
public:
    CCommentsLinkConvertor()
        : CWPFixedConvertor(L"comments_link")
    {}
};
class CPaginateCommentsLinksConvertor : public CWPFixedConvertor
{
public:
    // WordPress takes formatting options for this tag; they have no effect here, as the base reads
    // no argument.
    CPaginateCommentsLinksConvertor()
        : CWPFixedConvertor(L"paginate_comments_links")
    {}
};
class CPermalinkCommentsRssConvertor : public CWPFixedConvertor
{
public:
    CPermalinkCommentsRssConvertor()
        : CWPFixedConvertor(L"permalink_comments_rss")
    {}
};
class CPermalinkSingleRssConvertor : public CWPFixedConvertor
{
public:
    CPermalinkSingleRssConvertor()
        : CWPFixedConvertor(L"permalink_single_rss")
    {}
};
class CStickyClassConvertor : public CWPFixedConvertor
{
public:
    CStickyClassConvertor()
        : CWPFixedConvertor(L"sticky_class")
    {}
};
class CTheAuthorConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorConvertor()
        : CWPFixedConvertor(L"the_author")
    {}
};
class CTheAuthorAimConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorAimConvertor()
        : CWPFixedConvertor(L"the_author_aim")
    {}
};
class CTheAuthorDescriptionConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorDescriptionConvertor()
        : CWPFixedConvertor(L"the_author_description")
    {}
};
class CTheAuthorEmailConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorEmailConvertor()
        : CWPFixedConvertor(L"the_author_email")
    {}
};
class CTheAuthorFirstnameConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorFirstnameConvertor()
        : CWPFixedConvertor(L"the_author_firstname")
    {}
};
class CTheAuthorIDConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorIDConvertor()
        : CWPFixedConvertor(L"the_author_ID")
    {}
};
class CTheAuthorLastnameConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorLastnameConvertor()
        : CWPFixedConvertor(L"the_author_lastname")
    {}
};
class CTheAuthorLinkConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorLinkConvertor()
        : CWPFixedConvertor(L"the_author_link")
    {}
};
class CTheAuthorLoginConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorLoginConvertor()
        : CWPFixedConvertor(L"the_author_login")
    {}
};
class CTheAuthorNicknameConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorNicknameConvertor()
        : CWPFixedConvertor(L"the_author_nickname")
    {}
};
class CTheAuthorPostsConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorPostsConvertor()
        : CWPFixedConvertor(L"the_author_posts")
    {}
};
class CTheAuthorPostsLinkConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorPostsLinkConvertor()
        : CWPFixedConvertor(L"the_author_posts_link")
    {}
};
class CTheAuthorUrlConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorUrlConvertor()
        : CWPFixedConvertor(L"the_author_url")
    {}
};
class CTheAuthorYimConvertor : public CWPFixedConvertor
{
public:
    CTheAuthorYimConvertor()
        : CWPFixedConvertor(L"the_author_yim")
    {}
};
// A separator in the call is not applied: the_category(', ') gives the same text as
// the_category().
class CTheCategoryConvertor : public CWPFixedConvertor
{
public:
    CTheCategoryConvertor()
        : CWPFixedConvertor(L"the_category")
    {}
};
class CTheCategoryRssConvertor : public CWPFixedConvertor
{
public:
    CTheCategoryRssConvertor()
        : CWPFixedConvertor(L"the_category_rss")
    {}
};
class CTheContentConvertor : public CWPFixedConvertor
{
public:
    CTheContentConvertor()
        : CWPFixedConvertor(L"the_content")
    {}
};
class CTheContentRssConvertor : public CWPFixedConvertor
{
public:
    CTheContentRssConvertor()
        : CWPFixedConvertor(L"the_content_rss")
    {}
};
// Takes its text from the fixed table and not from SSampleDate below, so a change of the sample
// post's date has to be made in the table as well.
class CTheDateXmlConvertor : public CWPFixedConvertor
{
public:
    CTheDateXmlConvertor()
        : CWPFixedConvertor(L"the_date_xml")
    {}
};
class CTheExcerptConvertor : public CWPFixedConvertor
{
public:
    CTheExcerptConvertor()
        : CWPFixedConvertor(L"the_excerpt")
    {}
};
class CTheExcerptRssConvertor : public CWPFixedConvertor
{
public:
    CTheExcerptRssConvertor()
        : CWPFixedConvertor(L"the_excerpt_rss")
    {}
};
class CTheIDConvertor : public CWPFixedConvertor
{
public:
    CTheIDConvertor()
        : CWPFixedConvertor(L"the_ID")
    {}
};
class CTheMetaConvertor : public CWPFixedConvertor
{
public:
    CTheMetaConvertor()
        : CWPFixedConvertor(L"the_meta")
    {}
};
class CTheModifiedAuthorConvertor : public CWPFixedConvertor
{
public:
    CTheModifiedAuthorConvertor()
        : CWPFixedConvertor(L"the_modified_author")
    {}
};
// Themes commonly call this tag inside an href attribute, and ConvertBlock puts the text into the
// page without escaping it, so the table's text has to be usable in an attribute.
class CThePermalinkConvertor : public CWPFixedConvertor
{
public:
    CThePermalinkConvertor()
        : CWPFixedConvertor(L"the_permalink")
    {}
};
class CTheTitleRssConvertor : public CWPFixedConvertor
{
public:
    CTheTitleRssConvertor()
        : CWPFixedConvertor(L"the_title_rss")
    {}
};
class CWPLoginoutConvertor : public CWPFixedConvertor
{
public:
    CWPLoginoutConvertor()
        : CWPFixedConvertor(L"wp_loginout")
    {}
};

// Names and a default, shared by the small convertors below.
class CWPNamedConvertor : public CWPFuncConvertor
{
public:
    // One convertor can answer several names, as CEditPostLinkConvertor does with two; all of them
    // then share one default and one Convert.
    std::vector<std::wstring> GetFuncNames() const override { return m_names; }

protected:
    // Both arguments are taken by value and moved, so the derived constructors can pass braced
    // lists and literals. Being protected, it keeps the class usable only as a base.
    CWPNamedConvertor(std::vector<std::wstring> names, std::wstring fallback)
        : m_names(std::move(names))
        , m_sDefault(std::move(fallback))
    {}
    // The text of the argument at index, or fallback when the call has fewer.
    static std::wstring
    TextArg(const SWPFuncCall &call, size_t index, const std::wstring &fallback);

    std::vector<std::wstring> m_names;
    // What it means is up to the derived class: a text, a link label or, in CTheTimeConvertor, a
    // date format.
    std::wstring m_sDefault;
};

// The first argument's text (or the default) as it is.
class CWPTextConvertor : public CWPNamedConvertor
{
public:
    // comment_form_title('Reply') gives Reply, while comment_form_title() gives the default, Leave
    // a Reply. Later arguments are not read.
    std::wstring Convert(const SWPFuncCall &call) override { return TextArg(call, 0, m_sDefault); }

protected:
    using CWPNamedConvertor::CWPNamedConvertor;
};

// WordPress gives this tag a second text for replies to a particular comment. Only the first is
// read here, so the page shows the title of a new comment.
class CCommentFormTitleConvertor : public CWPTextConvertor
{
public:
    CCommentFormTitleConvertor()
        : CWPTextConvertor({L"comment_form_title"}, L"Leave a Reply")
    {}
};
// WordPress takes separate texts for comments, trackbacks and pingbacks, in that order. Reading
// only the first treats the sample comment as an ordinary one.
class CCommentTypeConvertor : public CWPTextConvertor
{
public:
    CCommentTypeConvertor()
        : CWPTextConvertor({L"comment_type"}, L"Comment")
    {}
};

// An anchor around the first argument's text (or the default label).
class CWPLabelLinkConvertor : public CWPNamedConvertor
{
public:
    // Shared by the six link classes below, which differ only in tag name and default label, so a
    // change here alters all of them.
    std::wstring Convert(const SWPFuncCall &call) override;

protected:
    using CWPNamedConvertor::CWPNamedConvertor;
};

class CCancelCommentReplyLinkConvertor : public CWPLabelLinkConvertor
{
public:
    CCancelCommentReplyLinkConvertor()
        : CWPLabelLinkConvertor({L"cancel_comment_reply_link"}, L"Click here to cancel reply")
    {}
};
class CCommentsRssLinkConvertor : public CWPLabelLinkConvertor
{
public:
    CCommentsRssLinkConvertor()
        : CWPLabelLinkConvertor({L"comments_rss_link"}, L"Comments RSS")
    {}
};
class CNextCommentsLinkConvertor : public CWPLabelLinkConvertor
{
public:
    CNextCommentsLinkConvertor()
        : CWPLabelLinkConvertor({L"next_comments_link"}, L"Newer Comments >>")
    {}
};
// One letter apart from CNextPostLinkConvertor: this tag leads to the next page of a list of
// posts, that one to a single neighbouring post and with its own reading of the arguments.
class CNextPostsLinkConvertor : public CWPLabelLinkConvertor
{
public:
    CNextPostsLinkConvertor()
        : CWPLabelLinkConvertor({L"next_posts_link"}, L"Next Page >>")
    {}
};
class CPreviousCommentsLinkConvertor : public CWPLabelLinkConvertor
{
public:
    CPreviousCommentsLinkConvertor()
        : CWPLabelLinkConvertor({L"previous_comments_link"}, L"<< Older Comments")
    {}
};
// The same pair of near-identical names as above: CPreviousPostLinkConvertor is the one for a
// single post.
class CPreviousPostsLinkConvertor : public CWPLabelLinkConvertor
{
public:
    CPreviousPostsLinkConvertor()
        : CWPLabelLinkConvertor({L"previous_posts_link"}, L"<< Previous Page")
    {}
};

// before + an anchor around the link text + after (arguments 1 to 3).
class CWPWrappedLinkConvertor : public CWPNamedConvertor
{
public:
    // The label comes first in the call although it ends up in the middle: edit_post_link('Edit',
    // '[', ']') gives an opening bracket, the anchor around Edit and a closing bracket.
    std::wstring Convert(const SWPFuncCall &call) override;

protected:
    using CWPNamedConvertor::CWPNamedConvertor;
};

class CCommentAuthorEmailLinkConvertor : public CWPWrappedLinkConvertor
{
public:
    // Only declared here, so its names and default label can change without touching this header.
    CCommentAuthorEmailLinkConvertor();
};
class CCommentAuthorLinkConvertor : public CWPWrappedLinkConvertor
{
public:
    CCommentAuthorLinkConvertor()
        : CWPWrappedLinkConvertor({L"comment_author_link"}, L"Comment Author Name")
    {}
};
class CCommentAuthorUrlLinkConvertor : public CWPWrappedLinkConvertor
{
public:
    CCommentAuthorUrlLinkConvertor();
};
class CEditPostLinkConvertor : public CWPWrappedLinkConvertor
{
public:
    // Both names share the default, so edit_comment_link() without arguments is labelled Edit This
    // as well.
    CEditPostLinkConvertor()
        : CWPWrappedLinkConvertor({L"edit_post_link", L"edit_comment_link"}, L"Edit This")
    {}
};

// The convertors below each read their arguments their own way.
#define INKWELL_CONVERTOR(Class)                                                                   \
    class Class : public CWPFuncConvertor                                                          \
    {                                                                                              \
    public:                                                                                        \
        std::vector<std::wstring> GetFuncNames() const override;                                   \
        std::wstring Convert(const SWPFuncCall &call) override;                                    \
    };

// Each line declares a class with two overrides and no data, so a tag added here needs both
// functions defined or the program does not link. The macro supplies the closing semicolon itself.
// These classes derive straight from CWPFuncConvertor and so have neither m_sDefault nor TextArg.
INKWELL_CONVERTOR(CCommentsNumberConvertor)
INKWELL_CONVERTOR(CCommentsPopupLinkConvertor)
INKWELL_CONVERTOR(CNextPostLinkConvertor)
INKWELL_CONVERTOR(CPreviousPostLinkConvertor)
INKWELL_CONVERTOR(CPostsNavLinkConvertor)
INKWELL_CONVERTOR(CSingleCatTitleConvertor)
INKWELL_CONVERTOR(CSingleMonthTitleConvertor)
INKWELL_CONVERTOR(CSinglePostTitleConvertor)
INKWELL_CONVERTOR(CSingleTagTitleConvertor)
INKWELL_CONVERTOR(CTheTagsConvertor)
INKWELL_CONVERTOR(CTheTitleConvertor)
INKWELL_CONVERTOR(CTheTitleAttributeConvertor)
INKWELL_CONVERTOR(CTrackbackUrlConvertor)
INKWELL_CONVERTOR(CWPRegisterConvertor)
INKWELL_CONVERTOR(CWPTitleConvertor)

#undef INKWELL_CONVERTOR

// A convertor that calls back into the theme conversion (null: gives nothing).
class CWPEngineConvertor : public CWPFuncConvertor
{
public:
    // CWPThemeConvertor passes its own address to its convertor map from its initialiser list,
    // before it is fully built. The pointer may therefore only be stored here; calling the engine
    // has to wait until Convert.
    explicit CWPEngineConvertor(IWPThemeEngine *engine)
        : m_pEngine(engine)
    {}

protected:
    // Appends what the conversion makes of the file when it exists; false when not.
    bool IncludeIfExists(std::wstring &output, const std::wstring &path) const;

    // Not owned, and it has to outlive the convertor. The theme folder and base address it reports
    // change with each ConvertTheme, so they should be asked for during Convert and not kept.
    IWPThemeEngine *m_pEngine;
};

class CWPBloginfoConvertor : public CWPEngineConvertor
{
public:
    using CWPEngineConvertor::CWPEngineConvertor;
    // Answers bloginfo only; get_bloginfo is not in the list.
    std::vector<std::wstring> GetFuncNames() const override { return {L"bloginfo"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
};

// get_header, get_sidebar, get_footer: the theme's file, or the default theme's beside it.
class CWPIncludesConvertor : public CWPEngineConvertor
{
public:
    using CWPEngineConvertor::CWPEngineConvertor;
    std::vector<std::wstring> GetFuncNames() const override;
    // The result holds the file's own HTML as well as its blocks' output, because ConvertInclude
    // copies both. A header file thus brings its opening html and head tags into the page.
    std::wstring Convert(const SWPFuncCall &call) override;
};

// The theme's searchform.php, or a plain search form.
class CWPSearchFormConvertor : public CWPEngineConvertor
{
public:
    using CWPEngineConvertor::CWPEngineConvertor;
    std::vector<std::wstring> GetFuncNames() const override { return {L"get_search_form"}; }
    // A searchform.php that itself calls get_search_form does not recurse: ConvertInclude finds
    // the path among the files in progress and adds nothing.
    std::wstring Convert(const SWPFuncCall &call) override;
};

// include, require and their _once forms, found from the theme folder upwards.
class CPhpIncludesConvertor : public CWPEngineConvertor
{
public:
    using CWPEngineConvertor::CWPEngineConvertor;
    std::vector<std::wstring> GetFuncNames() const override;
    // With a theme folder of /www/wp-content/themes/mine, that folder is tried before its parent
    // /www/wp-content/themes, so a theme's own file wins over one of the same name higher up.
    std::wstring Convert(const SWPFuncCall &call) override;
};

// the_time and the_modified_time: a PHP date format applied to the sample post's date,
// Monday 5 January 2009, 9:30:15 am.
class CTheTimeConvertor : public CWPNamedConvertor
{
public:
    CTheTimeConvertor()
        : CTheTimeConvertor({L"the_time", L"the_modified_time"}, L"G:H")
    {}

    // The first argument is the format: the_time('l, F jS') gives Monday, January 5th, with the
    // comma and the blanks copied. CTheDateConvertor overrides this to take more arguments.
    std::wstring Convert(const SWPFuncCall &call) override;
    // The letters dDjlNSFMmnYaAgGhHis are filled in; every other character is copied (no
    // escapes).
    std::wstring FormatDate(const std::wstring &format) const;

protected:
    // Lets the derived tags bring their own names and default format. The public constructor
    // delegates here, so both ways of building the object run the same code.
    CTheTimeConvertor(std::vector<std::wstring> names, std::wstring format);

    // Holds ready-made strings, with no calendar behind them, so the fields have to agree by hand.
    // Moving the day to 6 would also need weekday 2, Tue and Tuesday.
    struct SSampleDate
    {
        // Equal to hour24 only because the sample time is in the morning; three in the afternoon
        // would need 3 here, 15 there and pm as the meridiem.
        std::wstring hour12 = L"9";
        std::wstring hour24 = L"9";
        std::wstring minutes = L"30";
        std::wstring seconds = L"15";
        // Only the lower-case form is stored, although the format letters include A for the
        // upper-case one.
        std::wstring meridiem = L"am";
        std::wstring day = L"5";
        // Monday is 1, as in PHP's N, which counts up to 7 for Sunday.
        std::wstring weekday = L"1";
        // The English ending for the day above, as PHP's S gives it; a day of 1 would need st.
        std::wstring suffix = L"th";
        std::wstring month = L"1";
        std::wstring shortWeekday = L"Mon";
        std::wstring weekdayName = L"Monday";
        std::wstring shortMonth = L"Jan";
        std::wstring monthName = L"January";
        // Four digits, as PHP's Y prints it; there is no separate field for the two-digit y.
        std::wstring year = L"2009";
    };
    // Each object has its own copy with the same values, so post and comment dates on a page agree
    // with each other.
    SSampleDate m_date;
};

// the_date(format, before, after, echo).
class CTheDateConvertor : public CTheTimeConvertor
{
public:
    // With the sample date the default format gives January 5, 2009.
    CTheDateConvertor()
        : CTheTimeConvertor({L"the_date"}, L"F j, Y")
    {}
    // Overridden because the date stands between two more arguments: the_date('Y', '[', ']') gives
    // [2009].
    std::wstring Convert(const SWPFuncCall &call) override;
};

// Derives from CTheTimeConvertor and not from CTheDateConvertor, so its call takes a format but no
// before and after.
class CCommentDateConvertor : public CTheTimeConvertor
{
public:
    CCommentDateConvertor()
        : CTheTimeConvertor({L"comment_date"}, L"F j, Y")
    {}
};

// Shows the time of the sample post, as there is no separate date for comments. The colons in its
// default are not format letters and are copied.
class CCommentTimeConvertor : public CTheTimeConvertor
{
public:
    CCommentTimeConvertor()
        : CTheTimeConvertor({L"comment_time"}, L"H:i:s")
    {}
};

} // namespace Inkwell
} // namespace TE
