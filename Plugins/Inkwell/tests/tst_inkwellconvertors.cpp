// The template-tag convertors of the theme preview: every registered name's default
// output in one table, then the argument readers, the calls whose arguments change the
// output, the sample date against php's own date(), the includes on real files.

#include "Plugins/Inkwell/Components/WPFuncConvertor.h"
#include "Plugins/Inkwell/Components/WPListConvertors.h"
#include "Plugins/Inkwell/Components/WPTagConvertors.h"

#include "PluginLib/tests/CreatorTestHelpers.h"
#include "Plugins/Inkwell/tests/WPFolderEngine.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace CreatorTest;
using namespace TE::Inkwell;

namespace {

// Checks the sample HTML of the theme preview's template-tag convertors by handing them argument
// texts directly, with no PHP parsing involved. A name and its raw arguments are wrapped into a
// call, the convertor is looked up in a map built by the test, and its output is compared. The
// larger checks are tables: a slot ending in _data fills the rows that the slot of the same name
// fetches. One table of default outputs serves two tests, the output check and the check of the
// registered names. The theme engine given to the map supplies folder, base URL and included
// files; a null engine leaves the convertors without these.
SWPFuncCall Call(const QString &name, const QStringList &args)
{
    SWPFuncCall call;
    call.name = W(name);
    // Arguments go in as PHP source text with their quotes, in call order, since telling a quoted
    // string from a bare word is part of what is tested.
    for (const QString &arg : args)
        call.args.push_back(W(arg));
    return call;
}

QString Convert(const CWPConvertorMap &map, const QString &name, const QStringList &args)
{
    CWPFuncConvertor *convertor = map.Find(W(name));
    return convertor ? Q(convertor->Convert(Call(name, args))) : QStringLiteral("<none>");
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here; a slot ending in _data is
// not a test itself but is run first to fill the table of its namesake.
class tst_InkwellConvertors : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void registry();
    void arguments_data();
    void arguments();
    void stringArg_data();
    void stringArg();
    void flags_data();
    void flags();
    void queryArgs_data();
    void queryArgs();
    void formatDateAgainstPhp();
    void includes();
    void resolveIncludePath();
    void listTags_data();
    void listTags();
    void listTagsKeepNoState();
    void renderers();
};

// Every registered name with what a call without arguments gives.
QVector<QPair<QString, QString>> DefaultOutputs()
{
    // The anchor shared by most rows; arg() puts the label in place of %1 and returns a new
    // string, so the template can be reused.
    const QString a = QStringLiteral("<a href=\"\">%1</a>");
    const auto li = [](const QString &text) { return "<li>" + text + "</li>"; };
    // One arg() call fills both %1 places, as QString::arg replaces each occurrence of the
    // lowest-numbered marker.
    const auto cat = [](const QString &name) {
        return QStringLiteral("<a href=\"\" title=\"iew all posts filed under %1\">%1</a>")
            .arg(name);
    };
    const auto page = [](const QString &title) {
        return QStringLiteral("<a href=\"\" title=\"%1\">%1</a>").arg(title);
    };
    // Indents by three non-breaking spaces for each level: depth 0 gives none, depth 2 gives six.
    const auto option = [](int depth, const QString &text) {
        return "<option >" + QStringLiteral("&nbsp;&nbsp;&nbsp;").repeated(depth) + text
               + "</option>";
    };
    const auto comment = [](const QString &text) {
        return "<li><img alt='' src='' height='32' width='32'/><p>" + text
               + "</p><p><cite>Comment by <a href=''>CommentAuthor</a>January 01, 2009 @ <a "
                 "href=''>1:43 pm</a></cite></p></li>";
    };
    const QString archive = QStringLiteral("<li><a href='' name='%1 2009'>%1 2009</a></li>");
    // The default list names authors 1, 2 and 4; Author3 appears when hide_empty=0 is given, as a
    // row of listTags_data shows.
    const QString author
        = QStringLiteral("<li><a href=\"\" title=\"Posts byAuthor%1\" >Author%1</a></li>");
    // A child list is nested inside the li of its parent, before that li is closed. The chain goes
    // Root_Category1, Child_Category1, Child_Category11, Child_Category111; the second and third
    // child and root follow as siblings at their own levels.
    const QString categoryTree
        = "<li>" + cat("Root_Category1") + "<ul><li>" + cat("Child_Category1") + "<ul><li>"
          + cat("Child_Category11") + "<ul>" + li(cat("Child_Category111")) + "</ul></li></ul></li>"
          + li(cat("Child_Category2")) + li(cat("Child_Category3")) + "</ul></li>"
          + li(cat("Root_Category2")) + li(cat("Root_Category3"));
    // The sample pages form the same tree as the categories. This text is used twice below, by
    // wp_list_pages and wp_page_menu, which differ only in what they wrap around it by default.
    const QString pageTree = "<li>" + page("Root_Page1") + "<ul><li>" + page("Child_Page1")
                             + "<ul><li>" + page("Child_Page11") + "<ul>"
                             + li(page("Child_Page111")) + "</ul></li></ul></li>"
                             + li(page("Child_Page2")) + li(page("Child_Page3")) + "</ul></li>"
                             + li(page("Root_Page2")) + li(page("Root_Page3"));
    // Filled by two chained arg() calls, the lowest marker first: arg(1).arg(12) gives Tag1 at
    // 12pt.
    const QString tag = QStringLiteral("<a href=\"\" style='font-size: %2pt'>Tag%1</a>");
    // The number goes in first and the list second, so the HTML of the list lands in %2 after the
    // heading is complete.
    const QString bookmarks
        = QStringLiteral("<li class=\"linkcat\"><h2>Category%1</h2><ul>%2</ul></li>");
    // Builds the items of one category from bookmark numbers. A bookmark may belong to several
    // categories: 1 and 4 are each passed twice below.
    const auto marks = [&](std::initializer_list<int> numbers) {
        QString out;
        for (int n : numbers)
            out += li(a.arg(QStringLiteral("Bookmark%1").arg(n)));
        return out;
    };
    // The registry test compares these names with the registered ones, so a newly registered name
    // needs a row here. The header, sidebar, footer and include rows expect empty text because
    // they are converted without a path and over an empty theme folder.
    const struct
    {
        const char *name;
        QString output;
    } rows[] = {
        {"bloginfo", ""},
        {"cancel_comment_reply_link", a.arg("Click here to cancel reply")},
        {"category_description", "TheCategory Description"},
        {"comment_author", "Comment Author Name"},
        {"comment_author_email", "comment.author@blog.example"},
        {"comment_author_email_link", a.arg("comment.author@blog.example")},
        {"comment_author_IP", "127.0.0.1"},
        {"comment_author_link", a.arg("Comment Author Name")},
        {"comment_author_rss", "Comment Author Name(RSS)"},
        {"comment_author_url", "http://comment-author.example"},
        {"comment_author_url_link", a.arg("comment-author.example")},
        {"comment_date", "January 5, 2009"},
        {"comment_excerpt", "This is the excerpt of a comment's text"},
        {"comment_form_title", "Leave a Reply"},
        {"comment_ID", "10"},
        {"comment_link_rss", "The URL to an entry's comments formatted for RSS"},
        {"comment_reply_link", a.arg("Reply")},
        {"comment_text", "This is the text of a comment"},
        {"comment_text_rss", "The text of a comment formatted for RSS"},
        {"comment_time", "09:30:15"},
        {"comment_type", "Comment"},
        {"comments_link", "This is the URL to a post's comments"},
        {"comments_number", "10 Comments"},
        {"comments_popup_link", a.arg("10 Comments")},
        {"comments_rss_link", a.arg("Comments RSS")},
        {"edit_post_link", a.arg("Edit This")},
        {"edit_comment_link", a.arg("Edit This")},
        {"get_header", ""},
        {"get_sidebar", ""},
        {"get_footer", ""},
        {"get_search_form",
         "<form method=\"get\" id=\"searchform\" action=\"\"><label class=\"hidden\" "
         "for=\"s\">Search "
         "for:</label><div><input type=\"text\" value=\"\" name=\"s\" id=\"s\"/><input "
         "type=\"submit\" id=\"searchsubmit\" value=\"Search\"/></div></form>"},
        {"include", ""},
        {"include_once", ""},
        {"require", ""},
        {"require_once", ""},
        {"next_comments_link", a.arg("Newer Comments >>")},
        {"next_post_link", a.arg("Title of the Next Post") + " &raquo"},
        {"next_posts_link", a.arg("Next Page >>")},
        {"paginate_comments_links",
         a.arg("1") + a.arg("2") + a.arg("3") + a.arg("Next") + a.arg("&raquo;")},
        {"permalink_comments_rss", "The permalink to the post to which a comment belongs"},
        {"permalink_single_rss", "The permalink to the current post(RSS)"},
        {"posts_nav_link", a.arg("<< Previous Page") + " - " + a.arg("Next Page >>")},
        {"previous_comments_link", a.arg("<< Older Comments")},
        {"previous_post_link", "&laquo; " + a.arg("Title of the Previous Post")},
        {"previous_posts_link", a.arg("<< Previous Page")},
        {"single_cat_title", "TheCategory"},
        {"single_month_title", "January2009"},
        {"single_post_title", "Single Post Title"},
        {"single_tag_title", "Tag1"},
        {"sticky_class", "sticky_post_class"},
        {"the_author", "Author's 'Public' Name"},
        {"the_author_aim", "Author's AIM"},
        {"the_author_description", "Author Description"},
        {"the_author_email", "author@blog.example"},
        {"the_author_firstname", "Author's Firstname"},
        {"the_author_ID", "Author's ID"},
        {"the_author_lastname", "Author's Lastname"},
        {"the_author_link", a.arg("Author's Website")},
        {"the_author_login", "Author's Login"},
        {"the_author_nickname", "Author's Nickname"},
        {"the_author_posts", "20"},
        {"the_author_posts_link", a.arg("Author's Posts")},
        {"the_author_url", "http://author.example"},
        {"the_author_yim", "Author's YIM"},
        {"the_category",
         "<a href=\"\" title=\"View all posts in Root_Category1\" "
         "rel=\"category\">Root_Category1</a>"},
        {"the_category_rss", "<category><![CDATA[TheCategoryRss]]></category>"},
        {"the_content", "This is the content of the current post"},
        {"the_content_rss", "This is the content of the current post formatted for RSS"},
        {"the_date", "January 5, 2009"},
        {"the_date_xml", "2009-01-05"},
        {"the_excerpt", "This is the excerpt of the current post"},
        {"the_excerpt_rss", "This is the excerpt of the current post formatted for RSS"},
        {"the_ID", "111"},
        {"the_meta",
         "<ul class='post-meta'><li><span class='post-meta-key'>meta_key1:</span> meta_value1</li>"
         "<li><span class='post-meta-key'>meta_key2:</span> meta_value2</li></ul>"},
        {"the_modified_author", "Last Modified Author's 'Public' Name"},
        {"the_permalink", "The permalink to the current post"},
        {"the_tags", "Tags: " + a.arg("Tag1") + ", " + a.arg("Tag2")},
        {"the_time", "9:09"},
        {"the_modified_time", "9:09"},
        {"the_title", "Current Post Title"},
        {"the_title_attribute", "Current Post Title"},
        {"the_title_rss", "RSS Title"},
        {"trackback_url", "The trackback URL for the current post"},
        {"wp_loginout", a.arg("Log out")},
        {"wp_register", "<li>" + a.arg("Register") + "</li>"},
        {"wp_title", ">>Hello world!"},
        {"wp_dropdown_categories",
         "<select name='cat' id='cat'>" + option(0, "Root_Category1") + option(1, "Child_Category1")
             + option(2, "Child_Category11") + option(3, "Child_Category111")
             + option(1, "Child_Category2") + option(1, "Child_Category3")
             + option(0, "Root_Category2") + option(0, "Root_Category3") + "</select>"},
        {"wp_dropdown_pages",
         "<select name=\"page_id\" id=\"page_id\">" + option(0, "Root_Page1")
             + option(1, "Child_Page1") + option(2, "Child_Page11") + option(3, "Child_Page111")
             + option(1, "Child_Page2") + option(1, "Child_Page3") + option(0, "Root_Page2")
             + option(0, "Root_Page3") + "</select>"},
        {"wp_get_archives",
         archive.arg("January") + archive.arg("February") + archive.arg("March")
             + archive.arg("April")},
        {"wp_link_pages", "<p>Pages:" + a.arg("1") + a.arg("2") + a.arg("3") + a.arg("4") + "</p>"},
        {"wp_list_authors", author.arg(1) + author.arg(2) + author.arg(4)},
        {"wp_list_bookmarks",
         bookmarks.arg(1).arg(marks({1, 2, 3})) + bookmarks.arg(2).arg(marks({4, 5}))
             + bookmarks.arg(3).arg(marks({1, 4, 6}))},
        {"wp_list_categories", "Categories<ul>" + categoryTree + "</ul>"},
        {"wp_list_comments",
         "<h2> Comments:</h2><ol>" + comment("Comment 1(comment)") + comment("Comment 2(comment)")
             + comment("Comment 3(comment)") + comment("Comment 4(trackback)")
             + comment("Comment 5(trackback)") + comment("Comment 6(pingback)")
             + comment("Comment 7(pingback)") + "</ol>"},
        {"wp_list_pages", "<li>Pages<ul>" + pageTree + "</ul></li>"},
        {"wp_page_menu", "<div class=\"menu\"><ul>" + pageTree + "</ul></div>"},
        {"wp_tag_cloud",
         tag.arg(1).arg(12) + tag.arg(2).arg(8) + tag.arg(3).arg(16) + tag.arg(4).arg(18)
             + tag.arg(5).arg(10)},
    };
    QVector<QPair<QString, QString>> outputs;
    for (const auto &row : rows)
        outputs.append({QString::fromLatin1(row.name), row.output});
    return outputs;
}

void tst_InkwellConvertors::defaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("output");
    // The tag name doubles as the row title, so a failure report names the tag that changed.
    for (const auto &row : DefaultOutputs())
        QTest::newRow(qPrintable(row.first)) << row.first << row.second;
}

void tst_InkwellConvertors::defaults()
{
    QFETCH(QString, name);
    QFETCH(QString, output);
    // A fresh empty folder for each row: no theme file can be found in it, so get_search_form
    // gives its built-in form and get_header gives nothing.
    QTemporaryDir dir;
    CWPFolderEngine engine(dir.path());
    const CWPConvertorMap map(&engine);
    QCOMPARE(Convert(map, name, {}), output);
}

// Every name once, each convertor kind once: unknown and wrong-case names find nothing.
void tst_InkwellConvertors::registry()
{
    CWPFolderEngine engine(QStringLiteral("/nowhere"));
    const CWPConvertorMap map(&engine);
    // A second set of convertors, separate from those inside the map, so the names can be counted
    // at their source and then compared with what the map holds.
    const std::vector<std::shared_ptr<CWPFuncConvertor>> all = CreateFuncConvertors(&engine);
    size_t names = 0;
    QSet<QString> seen;
    for (const auto &convertor : all) {
        for (const std::wstring &name : convertor->GetFuncNames()) {
            ++names;
            // The name is passed as the failure message, since a bare false would not tell which
            // name two convertors claim.
            QVERIFY2(!seen.contains(Q(name)), qPrintable(Q(name)));
            seen.insert(Q(name));
        }
    }
    // A map keeps one entry for a name, so a smaller size here would mean that a registration had
    // been lost.
    QCOMPARE(map.GetNames().size(), names);
    // Fewer convertors than names, because some answer to several, such as the_time and
    // the_modified_time. Both counts have to be raised by hand when a convertor or a name is
    // added.
    QCOMPARE(int(all.size()), 90);
    QCOMPARE(int(names), 97);
    QStringList tabled;
    for (const auto &row : DefaultOutputs())
        tabled << row.first;
    // Both lists are sorted so that neither the order of the table nor that of the map matters; a
    // missing name and a surplus one both fail the comparison.
    tabled.sort();
    QStringList registered;
    for (const std::wstring &name : map.GetNames())
        registered << Q(name);
    registered.sort();
    QCOMPARE(registered, tabled);
    QVERIFY(map.Find(L"the_title"));
    // Compares pointers: the two names must lead to the same convertor object, not just to equal
    // output.
    QVERIFY(map.Find(L"the_modified_time") == map.Find(L"the_time"));
    // PHP itself ignores case in function names, but this lookup does not.
    QVERIFY(!map.Find(L"The_Title"));
    QVERIFY(!map.Find(L"no_such_tag"));
    QVERIFY(!map.Find(L""));
}

void tst_InkwellConvertors::arguments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");

    QTest::newRow("title wrapped")
        << "the_title" << QStringList{"'<h2>'", "'</h2>'"} << "<h2>Current Post Title</h2>";
    // The third argument is the echo flag; when it is off the wrapping texts vanish too, not just
    // the title.
    QTest::newRow("title echo false")
        << "the_title" << QStringList{"'<h2>'", "'</h2>'", "false"} << "";
    QTest::newRow("title echo 0") << "the_title" << QStringList{"''", "''", "0"} << "";
    // The flag is read without regard to case, so TRUE keeps the output.
    QTest::newRow("title echo TRUE")
        << "the_title" << QStringList{"''", "''", "TRUE"} << "Current Post Title";
    // The sample count is 10, so the third text, the one for many comments, is chosen and its %
    // becomes 10.
    QTest::newRow("comments number three")
        << "comments_number" << QStringList{"'No'", "'One'", "'% people'"} << "10 people";
    // With the third text missing, the two given ones are not used as a substitute; the default
    // "10 Comments" comes out.
    QTest::newRow("comments number two")
        << "comments_number" << QStringList{"'No'", "'One'"} << "10 Comments";
    // Each % is replaced, not just the first: "%/%" becomes "10/10".
    QTest::newRow("popup every %")
        << "comments_popup_link" << QStringList{"'a'", "'b'", "'%/%'"} << "<a href=\"\">10/10</a>";
    // With 'right' the separator moves behind the title; without it, or with 'left', it stands in
    // front.
    QTest::newRow("wp_title right")
        << "wp_title" << QStringList{"'|'", "true", "'right'"} << "Hello world!|";
    // An empty separator counts as not given, so the default ">>" is used.
    QTest::newRow("wp_title empty separator")
        << "wp_title" << QStringList{"''"} << ">>Hello world!";
    // The second argument decides on output, and here the quoted word false switches it off just
    // as a bare one would.
    QTest::newRow("wp_title quoted false") << "wp_title" << QStringList{"'-'", "'false'"} << "";
    QTest::newRow("wp_title left")
        << "wp_title" << QStringList{"'-'", "1", "'left'"} << "-Hello world!";
    QTest::newRow("next post %title")
        << "next_post_link" << QStringList{"'%link'", "'%title'"} << "%title";
    QTest::newRow("previous post %title")
        << "previous_post_link" << QStringList{"'%link'", "'%title'"} << "<a href=\"\">%title</a>";
    // Each %link in the format is replaced by the link text, so "%link|%link" with 'x' gives
    // "x|x".
    QTest::newRow("next post twice")
        << "next_post_link" << QStringList{"'%link|%link'", "'x'"} << "x|x";
    // The tags do not read their second argument alike. For single_tag_title 0 still prints and
    // FALSE does not; the next rows pin the behaviour of the others.
    QTest::newRow("tag title 0") << "single_tag_title" << QStringList{"'Tag: '", "0"}
                                 << "Tag: Tag1";
    QTest::newRow("tag title FALSE") << "single_tag_title" << QStringList{"'Tag: '", "FALSE"} << "";
    // For single_post_title 0 does switch the output off, unlike for single_tag_title above.
    QTest::newRow("post title 0") << "single_post_title" << QStringList{"'Post: '", "0"} << "";
    QTest::newRow("post title true")
        << "single_post_title" << QStringList{"'Post: '", "true"} << "Post: Single Post Title";
    // The prefix is written twice, before the month and between month and year. With no prefix the
    // same rule gives "January2009", as in the default table.
    QTest::newRow("month title") << "single_month_title" << QStringList{"'-'"} << "-January-2009";
    QTest::newRow("month title 'false'")
        << "single_month_title" << QStringList{"'-'", "'false'"} << "";
    // A bare false has no effect on single_cat_title: the prefix and title still come out.
    QTest::newRow("cat title") << "single_cat_title" << QStringList{"'Cat: '", "false"}
                               << "Cat: TheCategory";
    // The label arrives as a whole translation call, and its first string is taken as the text.
    QTest::newRow("edit link translated")
        << "edit_post_link" << QStringList{"__('Edit')", "'<p>'", "'</p>'"}
        << "<p><a href=\"\">Edit</a></p>";
    QTest::newRow("bloginfo name") << "bloginfo" << QStringList{"'name'"} << "Weblog Name";
    // The key is compared with its case, so 'Name' is unknown and gives empty text.
    QTest::newRow("bloginfo Name") << "bloginfo" << QStringList{"'Name'"} << "";
    QTest::newRow("bloginfo description")
        << "bloginfo" << QStringList{"\"description\""} << "Weblog Description";
    QTest::newRow("bloginfo direction") << "bloginfo" << QStringList{"'text_direction'"} << "ltr";
    QTest::newRow("bloginfo stylesheet") << "bloginfo" << QStringList{"'stylesheet_url'"}
                                         << "file:///site/wp-content/themes/demo/style.css";
    QTest::newRow("bloginfo template") << "bloginfo" << QStringList{"'template_directory'"}
                                       << "file:///site/wp-content/themes/demo";
    // The fourth argument is the echo flag; it is recognised although it is quoted and in
    // capitals.
    QTest::newRow("date FALSE") << "the_date" << QStringList{"'Y'", "'<b>'", "'</b>'", "'FALSE'"}
                                << "";
    QTest::newRow("date wrapped") << "the_date" << QStringList{"'Y'", "'<b>'", "'</b>'"}
                                  << "<b>2009</b>";
    QTest::newRow("time format") << "the_time" << QStringList{"'g:i A'"} << "9:30 AM";
    // A lower-case y is not among the letters filled in, so it stays: 'd.m.y' gives "05.01.y".
    QTest::newRow("comment date") << "comment_date" << QStringList{"'d.m.y'"} << "05.01.y";
    // This tag takes its options as one query string, unlike the_title, which takes them as
    // separate arguments.
    QTest::newRow("title attribute")
        << "the_title_attribute" << QStringList{"'before=<b>&after=</b>'"}
        << "<b>Current Post Title</b>";
    QTest::newRow("title attribute echo 0")
        << "the_title_attribute" << QStringList{"'echo=0&before=x'"} << "";
    // Options given as an array are not read, so echo stays at its default and the plain title
    // appears.
    QTest::newRow("title attribute array")
        << "the_title_attribute" << QStringList{"array('echo' => 0)"} << "Current Post Title";
    QTest::newRow("trackback false") << "trackback_url" << QStringList{"false"} << "";
    QTest::newRow("trackback true")
        << "trackback_url" << QStringList{"true"} << "The trackback URL for the current post";
    // The arguments are the text before, the separator and the text after; the empty first one
    // replaces the default "Tags: ".
    QTest::newRow("tags") << "the_tags" << QStringList{"''", "' | '", "'.'"}
                          << "<a href=\"\">Tag1</a> | <a href=\"\">Tag2</a>.";
    // Two empty texts are honoured as given and remove the default li around the link. An empty
    // argument is thus not always the same as a missing one; compare the empty separator of
    // wp_title.
    QTest::newRow("register") << "wp_register" << QStringList{"''", "''"}
                              << "<a href=\"\">Register</a>";
    // The order is separator, label of the previous page, label of the next page.
    QTest::newRow("nav") << "posts_nav_link" << QStringList{"' | '", "'Back'", "'On'"}
                         << "<a href=\"\">Back</a> | <a href=\"\">On</a>";
    QTest::newRow("label given") << "next_posts_link" << QStringList{"__( 'Older', 'theme' )"}
                                 << "<a href=\"\">Older</a>";
    QTest::newRow("form title") << "comment_form_title" << QStringList{"\"Say\""} << "Say";
    // Arguments beyond those used must not disturb the result: the first text is printed and the
    // other two are left alone.
    QTest::newRow("surplus ignored") << "comment_type" << QStringList{"'x'", "'y'", "'z'"} << "x";
}

void tst_InkwellConvertors::arguments()
{
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    // This folder need not exist. The rows use it just to build the URLs of bloginfo, so the
    // expected texts can be fixed strings.
    CWPFolderEngine engine(QStringLiteral("/site/wp-content/themes/demo"));
    const CWPConvertorMap map(&engine);
    QCOMPARE(Convert(map, name, args), output);
}

void tst_InkwellConvertors::stringArg_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("text");

    QTest::newRow("single quoted") << "'Edit'"
                                   << "Edit";
    QTest::newRow("double quoted") << "\"Edit\""
                                   << "Edit";
    // For a translation call the first string is the result and the text domain after the comma is
    // dropped.
    QTest::newRow("translated") << "__( 'Read more', 'mytheme' )"
                                << "Read more";
    // An escaped quote does not end the string, yet its backslash remains in the result: scanning
    // respects escapes but does not resolve them.
    QTest::newRow("translated escaped quote") << "__('it\\'s', 'd')"
                                              << "it\\'s";
    // A variable cannot be evaluated, so its source text up to the comma is returned.
    QTest::newRow("translated variable") << "__($x, 'd')"
                                         << "$x";
    // Text cut off before the closing quote still gives what was there, so a half-typed call shows
    // its label.
    QTest::newRow("translated unclosed") << "__('open"
                                         << "open";
    QTest::newRow("translated empty") << "__()"
                                      << "";
    QTest::newRow("translation opened only") << "__("
                                             << "";
    QTest::newRow("translated double quotes") << "__(\"Say \\\"hi\\\"\", 'd')"
                                              << "Say \\\"hi\\\"";
    QTest::newRow("variable") << "$label"
                              << "$label";
    // A single character is both first and last, so taking off both quotes must not run past the
    // end of the text.
    QTest::newRow("lone quote") << "'"
                                << "";
    QTest::newRow("empty quotes") << "''"
                                  << "";
    // The opening and closing quote need not be of the same kind; one is taken off at each end.
    QTest::newRow("mixed quotes") << "'a\""
                                  << "a";
    QTest::newRow("inner quotes stay") << "'say \"hi\"'"
                                       << "say \"hi\"";
    // Backslash and n stay two characters; no escape is turned into a line break.
    QTest::newRow("no unescape") << "'a\\nb'"
                                 << "a\\nb";
    // Blanks outside the quotes go first, otherwise the quotes would not be found at the ends.
    QTest::newRow("blanks") << "  'x'  "
                            << "x";
    QTest::newRow("number") << "42"
                            << "42";
}

void tst_InkwellConvertors::stringArg()
{
    QFETCH(QString, argument);
    QFETCH(QString, text);
    QCOMPARE(Q(CWPFuncConvertor::GetStringArg(W(argument))), text);
}

void tst_InkwellConvertors::flags_data()
{
    // Accepted as true are the word true in either case shown and the number 1, with blanks around
    // them ignored; the other rows must all give false.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("flag");

    QTest::newRow("true") << "true" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("blanks") << " 1 " << true;
    // The reader works on the raw text and does not take quotes off, so a quoted word is not a
    // true flag.
    QTest::newRow("quoted true") << "'true'" << false;
    QTest::newRow("yes") << "yes" << false;
    QTest::newRow("0") << "0" << false;
    // This is not PHP's notion of truth, where 2 would count as true.
    QTest::newRow("2") << "2" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_InkwellConvertors::flags()
{
    QFETCH(QString, value);
    QFETCH(bool, flag);
    QCOMPARE(IsTrue(W(value)), flag);
}

void tst_InkwellConvertors::queryArgs_data()
{
    QTest::addColumn<QString>("argument");
    // Expected pairs are written as key=value joined by semicolons, in the order in which the
    // container is walked, not the order of the argument.
    QTest::addColumn<QString>("pairs");

    // Keys are matched without case and the first value wins, so TYPE=yearly is dropped. Blanks
    // around the & are trimmed, and the value keeps its capital: type=Monthly. The limit pair
    // comes first although it was written second.
    QTest::newRow("repeated key keeps first") << "'type=Monthly & limit=2&TYPE=yearly'"
                                              << "limit=2;type=Monthly";
    QTest::newRow("double quoted") << "\"a=1\""
                                   << "a=1";
    // A text that does not start with a quote is not taken as a query string, which also rules out
    // arrays and variables in the next rows.
    QTest::newRow("unquoted") << "a=1"
                              << "";
    QTest::newRow("array") << "array('a' => 1)"
                           << "";
    QTest::newRow("variable") << "$args"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
    // A last key with no = is kept with an empty value, not dropped.
    QTest::newRow("key without value") << "'a=1&flag'"
                                       << "a=1;flag=";
    // A key runs up to the next =, so an & met before it belongs to the key: the result is one
    // pair, "a&b" with 1.
    QTest::newRow("& before =") << "'a&b=1'"
                                << "a&b=1";
    // The leading = stays in the pair. The test writes one = of its own between key and value, so
    // the text shows two.
    QTest::newRow("empty key") << "'=x&b=2'"
                               << "==x;b=2";
    QTest::newRow("empty value") << "'title_li='"
                                 << "title_li=";
    // Values are taken literally: neither %20 nor + becomes a blank.
    QTest::newRow("no decoding") << "'a=x%20y+z'"
                                 << "a=x%20y+z";
    // A missing closing quote does not lose the pair, nor does it cost the last character of the
    // value.
    QTest::newRow("unclosed") << "'a=1"
                              << "a=1";
}

void tst_InkwellConvertors::queryArgs()
{
    QFETCH(QString, argument);
    QFETCH(QString, pairs);
    WPQueryArgs args;
    ParseQueryArgs(W(argument), args);
    QStringList got;
    // Walks the container as it is, without sorting, so the expected texts also pin its order.
    for (const auto &pair : args)
        got << Q(pair.first) + "=" + Q(pair.second);
    QCOMPARE(got.join(';'), pairs);
}

// Formats drawn from the letters filled in and punctuation, each compared with php's
// date() of the same moment.
void tst_InkwellConvertors::formatDateAgainstPhp()
{
    // The letters that FormatDate is expected to fill in as php does. The backslash is left out
    // because php treats it as an escape and FormatDate does not, and so is y, which php would
    // fill in and FormatDate leaves alone.
    const QString letters = QStringLiteral("dDjlNSFMmnYaAgGhHis ,.:-/");
    // The fixed seed gives the same formats on each run, so a failure can be repeated.
    QRandomGenerator random(81);
    QJsonArray formats;
    for (int i = 0; i < 60; ++i) {
        QString format;
        // bounded(12) gives 0 to 11, so a format has 1 to 12 characters and is never empty; the
        // empty format is checked separately at the end.
        const int length = 1 + random.bounded(12);
        for (int c = 0; c < length; ++c)
            format += letters.at(random.bounded(letters.size()));
        formats.append(format);
    }
    // Two common formats are added by hand, since random drawing does not guarantee them.
    formats.append(QStringLiteral("D, d M Y H:i:s"));
    formats.append(QStringLiteral("F j, Y"));
    // All formats go to a single php process as a JSON array in its first argument, and the
    // results return as an array in the same order. The moment is January 5, 2009, 09:30:15; the
    // time zone is set to UTC so that the machine's own setting has no influence.
    const QByteArray out
        = Php({QStringLiteral("-r"),
               QStringLiteral(
                   "date_default_timezone_set('UTC'); $t = mktime(9, 30, 15, 1, 5, 2009);"
                   "echo json_encode(array_map(function ($f) use ($t) { return date($f, $t); },"
                   " json_decode($argv[1])));"),
               QString::fromUtf8(QJsonDocument(formats).toJson(QJsonDocument::Compact))});
    const QJsonArray expected = QJsonDocument::fromJson(out).array();
    // If php fails to run or prints something other than JSON, the parsed array is empty; this
    // stops the test here with a clear size mismatch.
    QCOMPARE(expected.size(), formats.size());

    const CTheTimeConvertor convertor;
    for (int i = 0; i < formats.size(); ++i)
        QCOMPARE(Q(convertor.FormatDate(W(formats.at(i).toString()))), expected.at(i).toString());
    // Written out by hand as well, so one full date is pinned without relying on php.
    QCOMPARE(Q(convertor.FormatDate(L"D, d M Y H:i:s")),
             QStringLiteral("Mon, 05 Jan 2009 09:30:15"));
    // An empty format gives empty text here and does not fall back to a default format.
    QCOMPARE(Q(convertor.FormatDate(L"")), QString());
    // No escapes: the backslash stays and the letter after it is filled in.
    QCOMPARE(Q(convertor.FormatDate(L"\\Y")), QStringLiteral("\\2009"));
}

// get_header and the like on real theme folders, the default theme beside them, the
// search form and PHP includes found upwards.
void tst_InkwellConvertors::includes()
{
    QTemporaryDir dir;
    const QString themes = dir.path() + "/wp-content/themes";
    // The layout gives each lookup its own case: t1 has a footer and a search form but no header,
    // the default theme has a header and a footer, and the sidebar lies above both.
    QVERIFY(WriteFileAt(themes + "/t1/index.php", QByteArray("<?php get_header(); ?>")));
    QVERIFY(WriteFileAt(themes + "/t1/footer.php", QByteArray("own footer")));
    QVERIFY(WriteFileAt(themes + "/t1/searchform.php", QByteArray("own form")));
    QVERIFY(WriteFileAt(themes + "/default/header.php", QByteArray("default header")));
    QVERIFY(WriteFileAt(themes + "/default/footer.php", QByteArray("default footer")));
    QVERIFY(WriteFileAt(themes + "/sidebar.php", QByteArray("shared sidebar")));

    CWPFolderEngine engine(themes + "/t1");
    const CWPConvertorMap map(&engine);
    // With no header.php in t1 the one of the default theme beside it is taken; the next line
    // checks the path handed to the engine.
    QCOMPARE(Convert(map, "get_header", {}), QStringLiteral("[default header]"));
    QCOMPARE(engine.included.last(), themes + "/default/header.php");
    // Both themes have a footer, and the theme's own must win. The argument changes nothing.
    QCOMPARE(Convert(map, "get_footer", {"'ignored'"}), QStringLiteral("[own footer]"));
    // The sidebar in the themes folder is not found, because this tag looks in the theme and the
    // default theme and does not climb as an include does.
    QCOMPARE(Convert(map, "get_sidebar", {}), QString());
    QCOMPARE(Convert(map, "get_search_form", {}), QStringLiteral("[own form]"));
    QCOMPARE(Convert(map, "include", {"'sidebar.php'"}), QStringLiteral("[shared sidebar]"));
    // The path here has no PHP quotes around it and is resolved all the same.
    QCOMPARE(Convert(map, "require_once", {"sidebar.php"}), QStringLiteral("[shared sidebar]"));
    QCOMPARE(Convert(map, "include", {"'missing.php'"}), QString());
    // A variable is not evaluated, so its text names no existing file and nothing is included.
    QCOMPARE(Convert(map, "include", {"$file"}), QString());
    // Five calls found a file: header, footer, search form and two includes. The other three must
    // not have reached the engine, which would have written "[]" even for a file it could not
    // open.
    QCOMPARE(engine.included.size(), 5);

    // Theme folder t2 does not exist and the default theme has no sidebar, so both places fail
    // without an error.
    CWPFolderEngine bare(dir.path() + "/wp-content/themes/t2");
    const CWPConvertorMap bareMap(&bare);
    QCOMPARE(Convert(bareMap, "get_sidebar", {}), QString());

    // Without a conversion behind them they give nothing.
    const CWPConvertorMap alone(nullptr);
    QCOMPARE(Convert(alone, "get_header", {}), QString());
    QCOMPARE(Convert(alone, "bloginfo", {"'stylesheet_url'"}), QString());
    // The search form is the exception: with no engine to find searchform.php it still has its
    // built-in form.
    QVERIFY(Convert(alone, "get_search_form", {}).startsWith("<form method=\"get\""));
}

void tst_InkwellConvertors::resolveIncludePath()
{
    QTemporaryDir dir;
    const QString theme = dir.path() + "/themes/t1";
    QVERIFY(WriteFileAt(theme + "/parts/a.php", QByteArray("a")));
    QVERIFY(WriteFileAt(dir.path() + "/themes/up.php", QByteArray("up")));
    // A directory whose name looks like a PHP file, to show that a path must lead to a file to be
    // accepted.
    QVERIFY(QDir().mkpath(theme + "/folder.php"));
    // The temporary folder may be reached through a symbolic link, and the resolved paths come
    // back in canonical form, so the expected ones are built on the canonical folder.
    const QString canonical = QFileInfo(dir.path()).canonicalFilePath();

    QCOMPARE(Q(ResolveIncludePath(W(theme), L"parts/a.php")), canonical + "/themes/t1/parts/a.php");
    // A slash at the end of the folder and one at the start of the path are tolerated; the path is
    // not taken as absolute.
    QCOMPARE(Q(ResolveIncludePath(W(theme + "/"), L"/parts/a.php")),
             canonical + "/themes/t1/parts/a.php");
    // Not in the theme itself, so the search goes on in the folder above.
    QCOMPARE(Q(ResolveIncludePath(W(theme), L"up.php")), canonical + "/themes/up.php");
    QCOMPARE(Q(ResolveIncludePath(W(theme), L"nowhere.php")), QString());
    QCOMPARE(Q(ResolveIncludePath(W(theme), L"folder.php")), QString());
    // A backslash is not accepted as a separator, although parts/a.php exists.
    QCOMPARE(Q(ResolveIncludePath(W(theme), L"parts\\a.php")), QString());
    // With no folder to start from, or no path to look for, the answer is empty and not some
    // folder on the way.
    QCOMPARE(Q(ResolveIncludePath(L"", L"a.php")), QString());
    QCOMPARE(Q(ResolveIncludePath(W(theme), L"")), QString());
    // A trailing slash is cut and a path without one is left unchanged, so both spellings compare
    // equal.
    QCOMPARE(Q(NormalizePath(L"/a/b/")), QStringLiteral("/a/b"));
    QCOMPARE(Q(NormalizePath(L"/a/b")), QStringLiteral("/a/b"));
    QCOMPARE(Q(ToUpper(L"am")), QStringLiteral("AM"));
}

// One call of a list tag and one check of what it wrote: "=" exactly, "^" starts with,
// "$" ends with, "~" holds, "!" does not hold.
void tst_InkwellConvertors::listTags_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("text");

    const auto row
        = [](const char *title,
             const QString &name,
             const QString &query,
             const QString &check,
             const QString &text) { QTest::newRow(title) << name << query << check << text; };
    const auto cat = [](const QString &name) {
        return QStringLiteral("<a href=\"\" title=\"iew all posts filed under %1\">%1</a>")
            .arg(name);
    };
    // The li is left open on purpose: a row adds either the child list or the closing tag, as a
    // child list belongs inside its parent's li.
    const auto page = [](const QString &title) {
        return QStringLiteral("<li><a href=\"\" title=\"%1\">%1</a>").arg(title);
    };
    const auto mark = [](const QString &name) {
        return QStringLiteral("<li><a href=\"\">%1</a></li>").arg(name);
    };
    const auto comment = [](const QString &text) {
        return "<li><img alt='' src='' height='32' width='32'/><p>" + text
               + "</p><p><cite>Comment by <a href=''>CommentAuthor</a>January 01, 2009 @ <a "
                 "href=''>1:43 pm</a></cite></p></li>";
    };
    // The label is %1 although it stands last in the text, so the arg() calls run in the order
    // name, size, unit.
    const auto tag = [](const QString &name, int size, const QString &unit = QStringLiteral("pt")) {
        return QStringLiteral("<a href=\"\" style='font-size: %2%3'>%1</a>")
            .arg(name)
            .arg(size)
            .arg(unit);
    };
    // The third marker is the place after the link, for the post count or empty text. All three
    // are filled by one arg() call, so inserted text is not searched for markers again.
    const QString author = QStringLiteral("<li><a href=\"\" title=\"Posts by%1\" >%2</a>%3</li>");
    // The four sample months, reused by the rows whose limit or type must have no effect.
    const QString months = "<li><a href='' name='January 2009'>January 2009</a></li>"
                           "<li><a href='' name='February 2009'>February 2009</a></li>"
                           "<li><a href='' name='March 2009'>March 2009</a></li>"
                           "<li><a href='' name='April 2009'>April 2009</a></li>";

    // Archives.
    row("archives option",
        "wp_get_archives",
        "'type=yearly&limit=2&format=option&show_post_count=1'",
        "=",
        "<option value=''> 2006&nbsp;(10) </option><option value=''> 2007&nbsp;(10) </option>");
    // Single posts carry no count even when show_post_count is on, unlike the yearly archives
    // above.
    row("archives postbypost",
        "wp_get_archives",
        "'type=postbypost&show_post_count=true'",
        "=",
        "<li><a href='' name='Post 1'>Post 1</a></li><li><a href='' name='Post 2'>Post 2</a></li>"
        "<li><a href='' name='Post 3'>Post 3</a></li><li><a href='' name='Post 4'>Post 4</a></li>");
    // A limit that is no number, is negative or exceeds the four samples counts as no limit; these
    // three rows cover one case each.
    row("archives limit abc", "wp_get_archives", "'limit=abc'", "=", months);
    row("archives limit -1", "wp_get_archives", "'limit=-1'", "=", months);
    row("archives limit 9", "wp_get_archives", "'limit=9'", "=", months);
    row("archives default", "wp_get_archives", "", "=", months);
    // The link format ignores the before text and leaves a blank behind each element, the last one
    // included.
    row("archives link",
        "wp_get_archives",
        "'format=link&limit=2&before=x'",
        "=",
        "<link rel='archives' title='January 2009' href='' /> "
        "<link rel='archives' title='February 2009' href='' /> ");
    // Format and type are matched without case. The custom format puts the before and after texts
    // where the li would be, and the count sits inside the anchor.
    row("archives custom daily",
        "wp_get_archives",
        "'format=Custom&before=[&after=]&type=DAILY&limit=1&show_post_count=1'",
        "=",
        "[<a href='' name='January 1, 2009'>January 1, 2009&nbsp;(10)</a>]");
    // A week is labelled by its first and last day, joined by a dash entity: January 2 to January
    // 8.
    row("archives weekly",
        "wp_get_archives",
        "'type=weekly&limit=1'",
        "=",
        "<li><a href='' name='January 2, 2009&#8211;January 8, 2009'>January 2, "
        "2009&#8211;January 8, 2009</a></li>");
    row("archives array", "wp_get_archives", "array('type' => 'yearly')", "=", months);

    // Page links.
    row("link pages echo 0", "wp_link_pages", "'echo=0'", "=", "");
    // Next and previous links replace the page numbers, again whatever the case of the value.
    row("link pages NEXT",
        "wp_link_pages",
        "'next_or_number=NEXT'",
        "=",
        "<p>Pages:<a href=\"\">Previous page</a><a href=\"\">Next page</a></p>");
    // The % in the pattern becomes the page number, once for each of the four sample pages.
    row("link pages Page %",
        "wp_link_pages",
        "'pagelink=Page %'",
        "=",
        "<p>Pages:<a href=\"\">Page 1</a><a href=\"\">Page 2</a><a href=\"\">Page 3</a><a "
        "href=\"\">Page 4</a></p>");
    // Empty before and after texts remove the default paragraph and its "Pages:" label, while
    // link_before and link_after go inside the anchors. The previous link always comes before the
    // next one, whatever the order of the options.
    row("link pages own",
        "wp_link_pages",
        "'before=&after=&link_before=<b>&link_after=</b>&next_or_number=next&nextpagelink=N&"
        "previouspagelink=P'",
        "=",
        "<a href=\"\"><b>P</b></a><a href=\"\"><b>N</b></a>");

    // Authors.
    row("authors echo 0 stops reading",
        "wp_list_authors",
        "'echo=0&exclude_admin=0'",
        "=",
        author.arg("Author1", "Author1", "") + author.arg("Author2", "Author2", "")
            + author.arg("Author4", "Author4", ""));
    // Author3 now appears, but as plain text: it gets neither a link nor a count, even with
    // optioncount on.
    row("authors not hiding empty",
        "wp_list_authors",
        "'hide_empty=0&optioncount=1'",
        "=",
        author.arg("Author1", "Author1", "(5)") + author.arg("Author2", "Author2", "(8)")
            + "<li>Author3</li>" + author.arg("Author4", "Author4", "(1)"));
    // The administrator comes first once no longer excluded, and show_fullname swaps the link text
    // while the title of Author1 keeps the short name.
    row("authors admin full names",
        "wp_list_authors",
        "'exclude_admin=0&show_fullname=1&optioncount=1'",
        "^",
        "<li><a href=\"\" title=\"Posts by Admin\"/>FAdmin SAdmin</a>(3)</li>"
            + author.arg("Author1", "FirstName1 SecondName1", "(5)"));
    row("authors feed",
        "wp_list_authors",
        "'feed=RSS'",
        "~",
        "Author1</a>(<a href=\"\" title=\"RSS\">RSS</a>)</li>");
    // Given an image, the feed link loses its parentheses, and the feed name moves into the alt
    // and title texts.
    row("authors feed image",
        "wp_list_authors",
        "'feed=RSS&feed_image=i.png'",
        "~",
        "Author1</a><a href=\"\" title=\"RSS\"><img src=\"i.png\" alt=\"RSS\" title=\"RSS\" "
        "/></a></li>");
    // An image without a feed name still makes a link, with no title or alt text.
    row("authors image alone",
        "wp_list_authors",
        "'feed_image=i.png'",
        "~",
        "Author1</a><a href=\"\"><img src=\"i.png\" /></a></li>");

    // Bookmarks.
    row("bookmarks plain",
        "wp_list_bookmarks",
        "'categorize=0&title_li='",
        "=",
        mark("Bookmark1") + mark("Bookmark2") + mark("Bookmark3") + mark("Bookmark4")
            + mark("Bookmark5") + mark("Bookmark6"));
    // Without categories there is one list under the title "Bookmarks". The empty before text
    // removes the li of each item, and after is written behind the link.
    row("bookmarks titled",
        "wp_list_bookmarks",
        "'categorize=0&before=&after=<br/>'",
        "^",
        "<li class=\"linkcat\">Bookmarks<ul><a href=\"\">Bookmark1</a><br/>");
    // Replaces the closing tag of the whole category block, not that of the single bookmarks.
    row("bookmarks category_after",
        "wp_list_bookmarks",
        "'category_after=</div>'",
        "^",
        "<li class=\"linkcat\"><h2>Category1</h2><ul>" + mark("Bookmark1") + mark("Bookmark2")
            + mark("Bookmark3") + "</ul></div><li class=\"linkcat\"><h2>Category2</h2>");
    // Bookmarks 1 and 4 were already listed under other categories and must be repeated here.
    row("bookmarks shared names",
        "wp_list_bookmarks",
        "",
        "$",
        "<h2>Category3</h2><ul>" + mark("Bookmark1") + mark("Bookmark4") + mark("Bookmark6")
            + "</ul></li>");
    row("bookmarks echo 0", "wp_list_bookmarks", "'echo=0'", "=", "");

    // Categories.
    row("categories depth 1",
        "wp_list_categories",
        "'depth=1'",
        "=",
        "Categories<ul><li>" + cat("Root_Category1") + "</li><li>" + cat("Root_Category2")
            + "</li><li>" + cat("Root_Category3") + "</li></ul>");
    row("categories tree",
        "wp_list_categories",
        "",
        "^",
        "Categories<ul><li>" + cat("Root_Category1") + "<ul><li>" + cat("Child_Category1")
            + "<ul><li>" + cat("Child_Category11") + "<ul><li>" + cat("Child_Category111")
            + "</li></ul></li></ul></li><li>" + cat("Child_Category2") + "</li><li>"
            + cat("Child_Category3") + "</li></ul></li><li>" + cat("Root_Category2"));
    // A depth of -1 lists the whole tree on one level, children directly behind their parent. The
    // empty title removes the heading but keeps the ul.
    row("categories depth -1 flat",
        "wp_list_categories",
        "'depth=-1&title_li='",
        "=",
        "<ul><li>" + cat("Root_Category1") + "</li><li>" + cat("Child_Category1") + "</li><li>"
            + cat("Child_Category11") + "</li><li>" + cat("Child_Category111") + "</li><li>"
            + cat("Child_Category2") + "</li><li>" + cat("Child_Category3") + "</li><li>"
            + cat("Root_Category2") + "</li><li>" + cat("Root_Category3") + "</li></ul>");
    // Switching the hierarchy off has the same effect on nesting: the child follows as a sibling,
    // after the parent's li is closed.
    row("categories not hierarchical",
        "wp_list_categories",
        "'hierarchical=0'",
        "~",
        cat("Root_Category1") + "</li><li>" + cat("Child_Category1") + "</li>");
    // With this style each entry ends in a line break. The two rows after it check that no list
    // markup is left, the second with the value in capitals.
    row("categories style none br",
        "wp_list_categories",
        "'style=none'",
        "^",
        cat("Root_Category1") + "<br />" + cat("Child_Category1") + "<br />");
    row("categories style none no li", "wp_list_categories", "'style=none'", "!", "<li>");
    row("categories style none no ul", "wp_list_categories", "'style=NONE'", "!", "<ul>");
    row("categories count",
        "wp_list_categories",
        "'show_count=1'",
        "~",
        cat("Root_Category2") + "(7)</li>");
    row("categories echo false", "wp_list_categories", "'echo=false'", "=", "");
    // The entry for all categories is put before the first one, as a list item of its own.
    row("categories leading entry",
        "wp_list_categories",
        "'show_option_all=All&depth=1&title_li=T'",
        "^",
        "T<ul><li><a href=\"\">All</a></li><li>" + cat("Root_Category1"));
    // In the style without a list the leading entry has neither an li nor a line break behind it.
    row("categories leading entry none",
        "wp_list_categories",
        "'show_option_all=All&style=none'",
        "^",
        "<a href=\"\">All</a>" + cat("Root_Category1"));
    row("categories feed",
        "wp_list_categories",
        "'feed=F&depth=1'",
        "~",
        cat("Root_Category3") + "(<a href=\"\" title=\"F\">F</a>)</li>");

    // Category drop-down.
    row("dropdown count",
        "wp_dropdown_categories",
        "'show_count=1'",
        "~",
        "<option >Root_Category2&nbsp;&nbsp;(7)</option>");
    // The count stands behind two non-breaking spaces here, while the list form attaches it
    // directly to the link.
    row("dropdown indent",
        "wp_dropdown_categories",
        "",
        "^",
        "<select name='cat' id='cat'><option >Root_Category1</option><option "
        ">&nbsp;&nbsp;&nbsp;Child_Category1</option><option "
        ">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Child_Category11</option><option "
        ">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Child_Category111</option>");
    // Depth 1 leaves the three roots. The leading entry is written as "<option>", without the
    // blank that the category entries have in their tag.
    row("dropdown flat depth 1",
        "wp_dropdown_categories",
        "'depth=1&show_option_all=Any'",
        "=",
        "<select name='cat' id='cat'><option>Any</option><option >Root_Category1</option><option "
        ">Root_Category2</option><option >Root_Category3</option></select>");
    row("dropdown echo 0", "wp_dropdown_categories", "'echo=0'", "=", "");

    // Pages.
    row("pages modified",
        "wp_list_pages",
        "'show_date=modified'",
        "^",
        "<li>Pages<ul>" + page("Root_Page1") + "April 1, 2009<ul>");
    // A value other than modified selects the creation date, January 1, while modified gives April
    // 1. The date stands between the link and the child list.
    row("pages date",
        "wp_list_pages",
        "'show_date=yes'",
        "^",
        "<li>Pages<ul>" + page("Root_Page1") + "January 1, 2009<ul>");
    row("pages depth 1",
        "wp_list_pages",
        "'depth=1'",
        "=",
        "<li>Pages<ul>" + page("Root_Page1") + "</li>" + page("Root_Page2") + "</li>"
            + page("Root_Page3") + "</li></ul></li>");
    // The word NULL as a title is treated like an empty one: the outer li and ul around the pages
    // are dropped.
    row("pages title NULL", "wp_list_pages", "'title_li=NULL'", "^", page("Root_Page1") + "<ul>");
    row("pages title empty", "wp_list_pages", "'title_li='", "^", page("Root_Page1") + "<ul>");
    row("pages link text",
        "wp_list_pages",
        "'title_li=&depth=1&link_before=<i>&link_after=</i>'",
        "^",
        "<li><a href=\"\" title=\"Root_Page1\"><i>Root_Page1</i></a></li>");
    // The array is not read, so its empty title does not count and the default wrapper stays.
    row("pages array", "wp_list_pages", "array('title_li' => '')", "^", "<li>Pages<ul>");
    row("page menu home",
        "wp_page_menu",
        "'show_home=1&menu_class=nav'",
        "^",
        "<div class=\"nav\"><ul><li><a href=\"\">Home</a></li>" + page("Root_Page1"));
    // The page menu ignores title_li, since it has its own div around the list, but it does follow
    // depth.
    row("page menu default",
        "wp_page_menu",
        "'title_li=X&depth=1'",
        "=",
        "<div class=\"menu\"><ul>" + page("Root_Page1") + "</li>" + page("Root_Page2") + "</li>"
            + page("Root_Page3") + "</li></ul></div>");
    row("page drop-down",
        "wp_dropdown_pages",
        "",
        "^",
        "<select name=\"page_id\" id=\"page_id\"><option >Root_Page1</option><option "
        ">&nbsp;&nbsp;&nbsp;Child_Page1</option>");
    // The given name is used for both the name and the id attribute, and the entry for no choice
    // comes before the pages.
    row("page drop-down own",
        "wp_dropdown_pages",
        "'name=p&show_option_none=None&depth=1'",
        "=",
        "<select name=\"p\" id=\"p\"><option >None</option><option >Root_Page1</option><option "
        ">Root_Page2</option><option >Root_Page3</option></select>");

    // Comments.
    row("comments pings",
        "wp_list_comments",
        "'type=pings'",
        "=",
        "<h2> Comments:</h2><ol>" + comment("Comment 4(trackback)")
            + comment("Comment 5(trackback)") + comment("Comment 6(pingback)")
            + comment("Comment 7(pingback)") + "</ol>");
    // The type is matched without case and leaves the three plain comments; pings in the row above
    // stands for trackbacks and pingbacks together.
    row("comments Comment",
        "wp_list_comments",
        "'type=Comment'",
        "=",
        "<h2> Comments:</h2><ol>" + comment("Comment 1(comment)") + comment("Comment 2(comment)")
            + comment("Comment 3(comment)") + "</ol>");
    row("comments all",
        "wp_list_comments",
        "",
        "$",
        comment("Comment 3(comment)") + comment("Comment 4(trackback)")
            + comment("Comment 5(trackback)") + comment("Comment 6(pingback)")
            + comment("Comment 7(pingback)") + "</ol>");
    // The two spellings are one key and the first value holds, so pingbacks are listed and not
    // comments.
    row("comments repeated key",
        "wp_list_comments",
        "'type=pingback&TYPE=comment'",
        "=",
        "<h2> Comments:</h2><ol>" + comment("Comment 6(pingback)") + comment("Comment 7(pingback)")
            + "</ol>");

    // Tag cloud.
    row("cloud array", "wp_tag_cloud", "'format=array'", "=", "");
    // Sorting comes before cutting: the two most used tags remain, not the first two of the sample
    // list.
    row("cloud count desc",
        "wp_tag_cloud",
        "'number=2&orderby=count&order=DESC'",
        "=",
        tag("Tag4", 18) + tag("Tag3", 16));
    row("cloud default",
        "wp_tag_cloud",
        "",
        "=",
        tag("Tag1", 12) + tag("Tag2", 8) + tag("Tag3", 16) + tag("Tag4", 18) + tag("Tag5", 10));
    // Without an order given, the cut takes the first two tags by name.
    row("cloud list",
        "wp_tag_cloud",
        "'format=list&number=2'",
        "=",
        "<ul><li>" + tag("Tag1", 12) + "</li><li>" + tag("Tag2", 8) + "</li></ul>");
    // The random order is the same on each call, which makes an exact comparison possible: 3, 5,
    // 2.
    row("cloud random",
        "wp_tag_cloud",
        "'order=RAND&number=3'",
        "=",
        tag("Tag3", 16) + tag("Tag5", 10) + tag("Tag2", 8));
    // Marks the limit of the negative numbers: -1000 and -5000 give nothing, whereas -999 further
    // down gives all tags.
    row("cloud none", "wp_tag_cloud", "'number=-1000'", "=", "");
    row("cloud none below", "wp_tag_cloud", "'number=-5000'", "=", "");
    // Zero means no limit, so all five tags come out, the largest first.
    row("cloud 0 all",
        "wp_tag_cloud",
        "'number=0&orderby=count&order=desc'",
        "=",
        tag("Tag4", 18) + tag("Tag3", 16) + tag("Tag1", 12) + tag("Tag5", 10) + tag("Tag2", 8));
    row("cloud abc all",
        "wp_tag_cloud",
        "'number=abc&format=list'",
        "$",
        tag("Tag5", 10) + "</li></ul>");
    // Ordering by count runs upwards unless desc is given, as the rising sizes show.
    row("cloud negative all",
        "wp_tag_cloud",
        "'number=-999&orderby=count'",
        "=",
        tag("Tag2", 8) + tag("Tag5", 10) + tag("Tag1", 12) + tag("Tag3", 16) + tag("Tag4", 18));
    // (30 - 8) / (6 - 1) rounds down to 4.
    row("cloud step",
        "wp_tag_cloud",
        "'largest=30&number=2&orderby=count&order=desc'",
        "=",
        tag("Tag4", 28) + tag("Tag3", 24));
    // The step is (20 - 10) / (6 - 1) = 2 and Tag1 lies two steps above the smallest size: 10 + 2
    // * 2 = 14. The unit is appended as given.
    row("cloud sizes",
        "wp_tag_cloud",
        "'smallest=10&largest=20&unit=px&number=1'",
        "=",
        tag("Tag1", 14, "px"));
}

void tst_InkwellConvertors::listTags()
{
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(QString, check);
    QFETCH(QString, text);
    // No engine is needed, as the list tags work on built-in sample data and touch no theme file.
    const CWPConvertorMap map(nullptr);
    // An empty query stands for a call with no argument at all, not for one empty argument.
    const QString out = Convert(map, name, query.isEmpty() ? QStringList() : QStringList{query});
    // Partial checks print the whole output on failure, since QVERIFY2 would otherwise not show
    // what was compared. The last branch handles "!", and a mistyped mark would end up there too.
    if (check == "=")
        QCOMPARE(out, text);
    else if (check == "^")
        QVERIFY2(out.startsWith(text), qPrintable(out));
    else if (check == "$")
        QVERIFY2(out.endsWith(text), qPrintable(out));
    else if (check == "~")
        QVERIFY2(out.contains(text), qPrintable(out));
    else
        QVERIFY2(!out.contains(text), qPrintable(out));
}

// The options of one call are gone at the next.
void tst_InkwellConvertors::listTagsKeepNoState()
{
    // One map for the whole test, so the three calls of a tag go to the same convertor object; a
    // new map for each call would hide options left behind.
    const CWPConvertorMap map(nullptr);
    const QStringList tags{"wp_get_archives",
                           "wp_link_pages",
                           "wp_list_authors",
                           "wp_list_bookmarks",
                           "wp_list_categories",
                           "wp_dropdown_categories",
                           "wp_list_pages",
                           "wp_page_menu",
                           "wp_dropdown_pages",
                           "wp_list_comments",
                           "wp_tag_cloud"};
    for (const QString &name : tags) {
        const QString fresh = Convert(map, name, {});
        // The result is dropped; the call is made just to set options. One query string serves all
        // the tags, with at least one option that each of them reads.
        Convert(map,
                name,
                {"'type=yearly&limit=1&echo=0&depth=1&title_li=&format=list&show_count=1&"
                 "exclude_admin=0&categorize=0&name=x&show_home=1&number=1&style=none'"});
        QCOMPARE(Convert(map, name, {}), fresh);
        // Guards the comparison above: two empty outputs would be equal without proving anything.
        QVERIFY2(!fresh.isEmpty(), qPrintable(name));
    }
}

// The renderers on their own: empty lists give nothing, a subtree renders from the node
// given.
void tst_InkwellConvertors::renderers()
{
    CWPListBookmarksConvertor bookmarks;
    // The options live in the convertor and have to be read before rendering; RenderBookmarks then
    // uses them for the names it is given.
    bookmarks.ParseArgs(
        Call("wp_list_bookmarks", {"'before=<p>&after=</p>&link_before=[&link_after=]'"}));
    QCOMPARE(Q(bookmarks.RenderBookmarks({})), QString());
    // Equal names are both rendered, with no merging. The before and after texts go around the
    // anchor, link_before and link_after inside it.
    QCOMPARE(Q(bookmarks.RenderBookmarks({L"B", L"B"})),
             QStringLiteral("<p><a href=\"\">[B]</a></p><p><a href=\"\">[B]</a></p>"));
    QCOMPARE(Q(RenderComments({})), QString());

    CWPListCategoriesConvertor categories;
    categories.ParseArgs(Call("wp_list_categories", {"'show_count=1'"}));
    // A node without children, so no ul may follow the link.
    WPCategoryNode node;
    node.record = {L"Lone", L"4"};
    // Starts with a letter already in it to show that rendering appends to the text and does not
    // replace it.
    std::wstring out = L"x";
    categories.RenderCategory(out, node, 1);
    QCOMPARE(Q(out),
             QStringLiteral(
                 "x<li><a href=\"\" title=\"iew all posts filed under Lone\">Lone</a>(4)</li>"));

    // Two levels below the option's last one render nothing.
    categories.ParseArgs(Call("wp_list_categories", {"'depth=2'"}));
    // Needed because rendering appends: the text of the previous check would otherwise still be
    // there and hide an empty result.
    out.clear();
    categories.RenderCategory(out, node, 3);
    QCOMPARE(Q(out), QString());

    CWPListDropdownPagesConvertor pages;
    // With the hierarchy off the options are not indented, although the node is rendered at level
    // 2 below.
    pages.ParseArgs(Call("wp_dropdown_pages", {"'hierarchical=0'"}));
    WPPageNode page;
    page.record = {L"P", L"January 1, 2009", L"April 1, 2009"};
    // Adds a child, which must be rendered along with its parent even though just the parent is
    // passed.
    page.Add({L"Q", L"", L""});
    out.clear();
    pages.RenderPageOption(out, page, 2);
    QCOMPARE(Q(out), QStringLiteral("<option >P</option><option >Q</option>"));
}

// Runs without a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(tst_InkwellConvertors)
#include "tst_inkwellconvertors.moc"
