#pragma once
// The convertors of the list tags, whose one argument is a query string
// ('type=monthly&limit=2'), and the made-up site they list: authors, bookmarks, a tree of
// categories, a tree of pages, comments, tags, the page numbers of a paged post. Every
// Convert puts the options back to their defaults before it reads the call's.

#include "Plugins/Inkwell/Components/WPFuncConvertor.h"

#include <memory>

namespace TE {
namespace Inkwell {

struct SWPAuthor
{
    std::wstring name;
    std::wstring firstName;
    std::wstring lastName;
    std::wstring posts;
};

struct SWPCategory
{
    std::wstring name;
    std::wstring posts;
};

struct SWPPage
{
    std::wstring title;
    std::wstring date;
    std::wstring modified;
};

struct SWPTag
{
    std::wstring name;
    int posts = 0;
};

// A node of a sample tree; the tree's root is invisible, its children the top level.
template<class T> struct SWPTreeNode
{
    T record;
    SWPTreeNode *parent = nullptr;
    std::vector<std::unique_ptr<SWPTreeNode>> children;

    SWPTreeNode *Add(T child)
    {
        children.push_back(std::make_unique<SWPTreeNode>());
        children.back()->record = std::move(child);
        children.back()->parent = this;
        return children.back().get();
    }
};

using WPCategoryNode = SWPTreeNode<SWPCategory>;
using WPPageNode = SWPTreeNode<SWPPage>;

// What the list convertors share: reading the query string, the feed link.
class CWPQueryConvertor : public CWPFuncConvertor
{
protected:
    // The first argument's parameters; none without one.
    static WPQueryArgs ReadQuery(const SWPFuncCall &call);
    static std::wstring
    Text(const WPQueryArgs &args, const wchar_t *key, const std::wstring &fallback);
    static std::wstring
    Lower(const WPQueryArgs &args, const wchar_t *key, const std::wstring &fallback);
    static bool Flag(const WPQueryArgs &args, const wchar_t *key, bool fallback);
    static int Int(const WPQueryArgs &args, const wchar_t *key, int fallback);
    // False when echo is given and not true.
    static bool Echoes(const WPQueryArgs &args);
    static std::wstring FeedLink(const std::wstring &feed, const std::wstring &feedImage);
};

class CWPGetArchivesConvertor : public CWPQueryConvertor
{
public:
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_get_archives"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
};

class CWPLinkPagesConvertor : public CWPQueryConvertor
{
public:
    CWPLinkPagesConvertor();
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_link_pages"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
    void ParseArgs(const SWPFuncCall &call);

private:
    std::vector<std::wstring> m_pages;
    bool m_bEcho = true;
    std::wstring m_sBefore, m_sAfter, m_sLinkBefore, m_sLinkAfter, m_sNextOrNumber;
    std::wstring m_sNextPageLink, m_sPreviousPageLink, m_sPageLink;
};

class CWPListAuthorsConvertor : public CWPQueryConvertor
{
public:
    CWPListAuthorsConvertor();
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_list_authors"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
    void ParseArgs(const SWPFuncCall &call);

private:
    std::vector<SWPAuthor> m_authors;
    bool m_bOptionCount = false, m_bExcludeAdmin = true, m_bShowFullname = false,
         m_bHideEmpty = true;
    std::wstring m_sFeed, m_sFeedImage;
};

class CWPListBookmarksConvertor : public CWPQueryConvertor
{
public:
    CWPListBookmarksConvertor();
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_list_bookmarks"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
    void ParseArgs(const SWPFuncCall &call);
    std::wstring RenderBookmarks(const std::vector<std::wstring> &names) const;

private:
    std::vector<std::vector<std::wstring>> m_categories;
    std::vector<std::wstring> m_all;
    bool m_bEcho = true, m_bCategorize = true;
    std::wstring m_sCategoryBefore, m_sCategoryAfter, m_sTitleLi, m_sTitleBefore, m_sTitleAfter;
    std::wstring m_sBefore, m_sAfter, m_sLinkBefore, m_sLinkAfter;
};

class CWPListCategoriesConvertor : public CWPQueryConvertor
{
public:
    CWPListCategoriesConvertor();
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_list_categories"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
    void ParseArgs(const SWPFuncCall &call);
    void RenderCategory(std::wstring &output, const WPCategoryNode &node, int depth) const;

protected:
    WPCategoryNode m_root;
    bool m_bEcho = true, m_bShowCount = false, m_bHierarchical = true;
    // The leading entry (show_option_all), the text of a link to every category.
    std::wstring m_sAll, m_sStyle, m_sFeedLink, m_sTitleLi;
    int m_nDepth = 0;
};

class CWPDropdownCategoriesConvertor : public CWPListCategoriesConvertor
{
public:
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_dropdown_categories"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
    void RenderCategoryOption(std::wstring &output, const WPCategoryNode &node, int depth) const;
};

class CWPListPagesConvertor : public CWPQueryConvertor
{
public:
    CWPListPagesConvertor();
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_list_pages"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
    // The pages' options; returns the parameters for the subclasses' own keys.
    WPQueryArgs ParseArgs(const SWPFuncCall &call);
    void RenderPage(std::wstring &output, const WPPageNode &node, int depth) const;

protected:
    std::wstring RenderPages() const;

    WPPageNode m_root;
    bool m_bHierarchical = true;
    std::wstring m_sLinkBefore, m_sLinkAfter, m_sTitleLi, m_sShowDate;
    int m_nDepth = 0;
};

class CWPListPagesMenuConvertor : public CWPListPagesConvertor
{
public:
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_page_menu"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
};

class CWPListDropdownPagesConvertor : public CWPListPagesConvertor
{
public:
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_dropdown_pages"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
    void RenderPageOption(std::wstring &output, const WPPageNode &node, int depth) const;
};

std::wstring RenderComments(const std::vector<std::wstring> &comments);

class CWpListCommentsConvertor : public CWPQueryConvertor
{
public:
    CWpListCommentsConvertor();
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_list_comments"}; }
    std::wstring Convert(const SWPFuncCall &call) override;

private:
    std::vector<std::wstring> m_comments, m_trackbacks, m_pingbacks;
};

class CWpTagCloudConvertor : public CWPQueryConvertor
{
public:
    CWpTagCloudConvertor();
    std::vector<std::wstring> GetFuncNames() const override { return {L"wp_tag_cloud"}; }
    std::wstring Convert(const SWPFuncCall &call) override;
    void ParseArgs(const SWPFuncCall &call);
    // One tag: its font size is smallest + (its count - the lowest count) * step.
    std::wstring RenderTag(const SWPTag &tag, int step) const;

private:
    std::vector<SWPTag> m_byName, m_byCount;
    std::vector<size_t> m_random;
    int m_nLowest = 0, m_nHighest = 0;
    int m_nSmallest = 8, m_nLargest = 22, m_nNumber = 0;
    std::wstring m_sUnit, m_sFormat, m_sOrderBy, m_sOrder;
};

// Adds one convertor of each list tag.
void AddListConvertors(std::vector<std::shared_ptr<CWPFuncConvertor>> &all);

} // namespace Inkwell
} // namespace TE
