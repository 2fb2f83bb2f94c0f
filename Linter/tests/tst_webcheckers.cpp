// The HTML, CSS and QSS checkers over documents parsed by the real parser with the
// catalogues it ships: which names are reported, where, in what order; the plug-ins'
// custom items; missing catalogues; and real HTML pages that must pass clean.

#include "App/App/DocManager.h"
#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Interface/IParserComponent.h"
#include "Lib/GRBase/reader.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/HtmlSyntaxChecker.h"
#include "Linter/StyleSyntaxCheckers.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Parser/ParserComponent.h"
#include "Outside/Parser/ParserServices.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <memory>

using namespace TE::Linter;
using TE::SyntaxParser::CParserComponent;
using TE::SyntaxParser::GRDocumentPtr;

namespace {

// The cast is unchecked, so the program's one application object has to be a CTestApp.
CTestApp *testApp()
{
    return static_cast<CTestApp *>(QCoreApplication::instance());
}

// The text an error covers (single-line errors only), after its code.
QString Describe(const QString &text, const SCAError &error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString covered;
    // An error over several lines, or on a line past the text, leaves the covered text empty and
    // gives just the code and a colon, such as "2001:".
    if (error.nStartLine == error.nEndLine && error.nStartLine < lines.size())
        covered = lines[error.nStartLine].mid(error.nStartCol, error.nEndCol - error.nStartCol);
    // The covered text goes in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("%1:%2").arg(error.nCode).arg(covered);
}

} // namespace

// Runs the checkers on short texts and compares the errors with the ones listed in the data rows.
// Qt Test calls the slots in the order of declaration and feeds a slot from the one of the same
// name ending in _data. The parser, the registry and the keeper of custom names are shared by the
// tests, so a test that changes one of them has to put it back or leave names that later rows do
// not use.
class tst_webcheckers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void html_data();
    void html();
    void hostileHtml_data();
    void hostileHtml();
    void customAttributes_data();
    void customAttributes();
    void customAttributeHolders();
    void styleSheets_data();
    void styleSheets();
    void missingCatalogues();
    void debianHtmlPagesPassClean();

private:
    // Parses the text as the factory's document with the checkers attached; answers
    // every error found, HTML checker first.
    QStringList Check(const QString &factory, const QString &text);

    // Declared first and so destroyed last: the folder with the settings file is still there while
    // the other members go.
    QTemporaryDir m_dir;
    CTERegistryManager m_store;
    // Owned here, while the application holds a plain pointer to it that cleanupTestCase clears.
    std::unique_ptr<TE::SDK::CASManager> m_pPrefs;
    boost::shared_ptr<CParserComponent> m_pParser;
    CCAErrorsManager m_errors;
    // One keeper serves the whole run. The names customAttributes adds are not taken out again, so
    // "v-on", "transition" and "router-view2" stay known in the tests after it.
    CHtmlCustomItemsKeeper m_keeper;
};

void tst_webcheckers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The settings go to an ini file in the temporary folder, which keeps the run apart from the
    // settings of an installed program.
    m_store.Init(testApp(),
                 L"Software\\Tessel\\TesselIDE\\",
                 new QSettings(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
    // The registry is in place before the preferences manager and the components are built on the
    // application.
    testApp()->SetRegistry(&m_store);
    m_pPrefs = std::make_unique<TE::SDK::CASManager>(testApp());
    testApp()->m_pASManager = m_pPrefs.get();
    testApp()->AddComponent(boost::make_shared<TE::Editor::CEditor>());
    m_pParser = boost::make_shared<CParserComponent>();
    testApp()->AddComponent(m_pParser);
    m_pParser->InitComponent(testApp());
    m_errors.SetApplication(testApp());
}

void tst_webcheckers::cleanupTestCase()
{
    // Drops this class's reference to the parser, then clears the application's plain pointer
    // before m_pPrefs is destroyed with the test object.
    m_pParser.reset();
    testApp()->m_pASManager = nullptr;
}

// Builds a document from the text in memory, attaches the checkers, parses and then reads their
// error lists. The checkers are made before Parse and read after it, with no call to them in
// between. They live as long as this call, so one text's errors do not reach the next.
QStringList tst_webcheckers::Check(const QString &factory, const QString &text)
{
    // The text comes from the reader. The path "page" is just a name for the document, as no such
    // file is written here.
    auto reader = boost::make_shared<TE::SyntaxParser::CSimpleReader>(text.toStdWString());
    GRDocumentPtr document = m_pParser->GetDocManager()->CreateDocument(
        reader, m_dir.filePath(QStringLiteral("page")).toStdWString(), factory.toStdWString());
    // A factory that gives no document shows up as a readable difference in the comparison instead
    // of a null pointer used below.
    if (!document)
        return {QStringLiteral("no document")};
    std::unique_ptr<CHtmlSyntaxChecker> html;
    std::unique_ptr<CCssSyntaxChecker> css;
    std::unique_ptr<CQSSSyntaxChecker> qss;
    // QSS has a checker of its own. The other factories get the HTML and the CSS checker together,
    // because a page may hold style elements; a plain CSS document therefore has an HTML checker
    // attached too.
    if (factory == QLatin1String("QSSGRDocFactory")) {
        qss = std::make_unique<CQSSSyntaxChecker>(nullptr, document, testApp(), &m_errors);
    } else {
        html = std::make_unique<CHtmlSyntaxChecker>(nullptr, document, testApp(), &m_errors, &m_keeper);
        css = std::make_unique<CCssSyntaxChecker>(nullptr, document, testApp(), &m_errors);
    }
    // A document may have no HTML part, as a style sheet would, and then there is no flag to set.
    if (auto *part = document->GetLanguagePart(L"HTML"))
        part->SetFlag(1);
    document->Parse(1);
    QStringList found;
    // Errors come grouped by checker and not by place in the text: those of HTML first, then CSS,
    // then QSS. Expected lists in the data rows have to follow that order.
    for (const CAErrors *errors : {html ? &html->GetErrors() : nullptr, css ? &css->GetErrors() : nullptr,
                                   qss ? &qss->GetErrors() : nullptr}) {
        // The conditional mixes a list with a temporary one, so it gives a copy, which the range
        // loop keeps alive until it ends. A checker that was not made counts as an empty list.
        for (const SCAError &error : errors ? *errors : CAErrors())
            found << Describe(text, error);
    }
    return found;
}

void tst_webcheckers::html_data()
{
    // Expected entries are the code and the name as written in the text: 2001 stands before an
    // unknown tag, 2002 before an unknown attribute of a known tag.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("errors");
    // DIV and data-Role pass whatever their case. The attribute baz is not expected, since the
    // attributes of an unknown tag are not reported beside the tag itself.
    QTest::newRow("unknown tag and attribute")
        << QStringLiteral("<DIV data-Role=x foo=1><bar baz=1></bar></DIV>")
        << QStringList{QStringLiteral("2002:foo"), QStringLiteral("2001:bar")};
    QTest::newRow("include tag")
        << QStringLiteral("<jdoc:include type=\"modules\" name=\"top\" style=\"xhtml\" />") << QStringList();
    // This tag's attributes are compared with their case: "type" passes in the row above and
    // "Type" does not, unlike the "Type" of INPUT further down.
    QTest::newRow("include tag, attribute in capitals")
        << QStringLiteral("<jdoc:include Type=\"modules\" />") << QStringList{QStringLiteral("2002:Type")};
    // A hyphen in the tag's name makes it a custom element, and its attribute size passes without
    // being looked up.
    QTest::newRow("custom element, aria, events")
        << QStringLiteral("<my-widget aria-label=x size=3><p onclick=\"f()\" role=note>") << QStringList();
    QTest::newRow("svg") << QStringLiteral("<svg viewBox=\"0 0 1 1\"><path d=\"\"/></svg>") << QStringList();
    // The prefix counts at the start of the name alone: "xdata-y" contains "data-" and is still
    // reported.
    QTest::newRow("almost data")
        << QStringLiteral("<p xdata-y=1 data-x=2>") << QStringList{QStringLiteral("2002:xdata-y")};
    // Attributes are checked against their own tag: HREF is fine on A, while href on img is an
    // error. Capitals make no difference here.
    QTest::newRow("attributes of the tag as written")
        << QStringLiteral("<A HREF=x><INPUT Type=text Maxlength=3><img src=a href=b>")
        << QStringList{QStringLiteral("2002:href")};
    // The text starts with "<?php", so html() takes the PHP factory for this row.
    QTest::newRow("in php") << QStringLiteral("<?php echo 1; ?><blink2 x=1><b>")
                            << QStringList{QStringLiteral("2001:blink2")};

    // Names inside svg and math are those of SVG and MathML.
    QTest::newRow("svg with xmlns")
        << QStringLiteral("<div class=\"about__image\">\n"
                          "<svg width=\"48\" height=\"48\" viewBox=\"0 0 48 48\" fill=\"none\" "
                          "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "aria-hidden=\"true\" focusable=\"false\" xml:space=\"preserve\">\n"
                          "<rect width=\"48\" height=\"48\" rx=\"4\" fill=\"#1E1E1E\"/>\n"
                          "<path fill-rule=\"evenodd\" clip-rule=\"evenodd\" d=\"M29.25 18.75v2.5\"/>\n"
                          "<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\"><stop offset=\"0\"/></linearGradient>\n"
                          "<use xlink:href=\"#g\" transform=\"scale(2)\"/>\n"
                          "</svg></div>")
        << QStringList();
    // The attribute xlink:href passes on "use" in the row above and is reported on "path", so SVG
    // attributes too belong to their element.
    QTest::newRow("svg: SVG's names only")
        << QStringLiteral("<svg viewBox=\"0 0 1 1\"><path dd=\"1\" xlink:href=\"#a\"/><rectt/><circle r=\"1\"/></svg>")
        << QStringList{QStringLiteral("2002:dd"), QStringLiteral("2002:xlink:href"), QStringLiteral("2001:rectt")};
    // The three equal entries are, in order, the div inside foreignObject, the g after
    // foreignObject has closed and the p after the svg. The inner svg must not end the outer one,
    // and the last g, outside any svg, brings no error.
    QTest::newRow("svg: HTML inside foreignObject and after it")
        << QStringLiteral("<svg><foreignObject width=\"9\"><div class=\"x\" clas=\"y\"><svg><g/></svg></div>"
                          "</foreignObject><g clas=\"z\"/></svg><p clas=\"w\"><g></g>")
        << QStringList{QStringLiteral("2002:clas"), QStringLiteral("2002:clas"), QStringLiteral("2002:clas")};
    // One letter apart: mfrac is a MathML name and mfrak is not.
    QTest::newRow("math")
        << QStringLiteral("<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\">"
                          "<mrow><mi mathvariant=\"bold\">x</mi><mo stretchy=\"false\">=</mo>"
                          "<mfrac linethickness=\"0\"><mn>1</mn><mn>2</mn></mfrac><mfrak/></mrow></math>")
        << QStringList{QStringLiteral("2001:mfrak")};
    // Inside mtext the names are HTML's, so class passes on span and clas does not. After mtext
    // closes MathML's names hold again, and mi is reported for "nonsense".
    QTest::newRow("math: HTML inside its tokens")
        << QStringLiteral("<math><mtext><span class=\"a\" clas=\"b\">t</span></mtext><mi nonsense=\"1\">x</mi></math>")
        << QStringList{QStringLiteral("2002:clas"), QStringLiteral("2002:nonsense")};
    // What a PHP file prints that is no HTML page.
    QTest::newRow("RSD XML output")
        << QStringLiteral("<?php\nif ( isset( $_GET['rsd'] ) ) {\n"
                          "\theader( 'Content-Type: text/xml; charset=' . get_option( 'blog_charset' ), true );\n"
                          "\techo '<?xml version=\"1.0\" encoding=\"' . get_option( 'blog_charset' ) . '\"?' . '>';\n"
                          "\t?>\n<rsd version=\"1.0\" xmlns=\"http://archipelago.phrasewise.com/rsd\">\n"
                          "\t<service>\n\t\t<engineName>WordPress</engineName>\n"
                          "\t\t<homePageLink><?php bloginfo_rss( 'url' ); ?></homePageLink>\n"
                          "\t\t<apis>\n\t\t\t<api name=\"WordPress\" blogID=\"1\" preferred=\"true\" "
                          "apiLink=\"<?php echo site_url( 'xmlrpc.php', 'rpc' ); ?>\" />\n"
                          "\t\t</apis>\n\t</service>\n</rsd>\n\t<?php\n\texit;\n}\n?>\n<dvi>")
        << QStringList{QStringLiteral("2001:dvi")};
    // The second header call names text/html, and the page is checked again from there: p is known
    // and dvi is not.
    QTest::newRow("feed: a media type in the header alone")
        << QStringLiteral("<?php header(\"Content-Type: application/rss+xml\"); ?>\n<rss version=\"2.0\">"
                          "<channel><title>t</title><item><guid isPermaLink=\"false\">1</guid></item></channel></rss>\n"
                          "<?php header('Content-Type: text/html'); ?>\n<p><dvi></dvi></p>")
        << QStringList{QStringLiteral("2001:dvi")};
    // The text starts with "<?xml" and not "<?php", so the HTML factory reads it. The root opml is
    // not html, which exempts the document to its end.
    QTest::newRow("xml declaration before another language")
        << QStringLiteral("<?xml version=\"1.0\"?>\n<opml version=\"1.0\"><head><title>x</title></head>"
                          "<body><outline text=\"a\" xmlUrl=\"b\"/></body></opml>")
        << QStringList();
    // The same declaration before an html root exempts nothing, so dvi is reported.
    QTest::newRow("xml declaration before XHTML")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\"><body><dvi/></body></html>")
        << QStringList{QStringLiteral("2001:dvi")};
    // The xmlns value, here in single quotes, exempts feed and what is inside it, while the dvi
    // after the closing tag is checked as HTML.
    QTest::newRow("an element of another namespace")
        << QStringLiteral("<div><feed xmlns='http://www.w3.org/2005/Atom'><entry><author><name>a</name></author>"
                          "</entry></feed><dvi></dvi></div>")
        << QStringList{QStringLiteral("2001:dvi")};
    // Three dvi tags stand inside a script, a template and a textarea and bring no error. The
    // single entry belongs to the last one, which is outside them.
    QTest::newRow("text of script, style, template and textarea")
        << QStringLiteral("<script>document.write('<p foo=\"1\"></p><blink2>');</script>\n"
                          "<script type=\"text/template\"><dvi clas=1></dvi></script>\n"
                          "<template><x-y v-if=\"a\"><dvi></dvi></x-y></template>\n"
                          "<textarea name=\"t\"><dvi clas=1></dvi></textarea>\n<dvi>")
        << QStringList{QStringLiteral("2001:dvi")};
    // The PHP block touches the attribute after it. That attribute must still be read as one:
    // class passes on body and clas is reported on p.
    QTest::newRow("PHP between a tag's name and an attribute")
        << QStringLiteral("<body <?php echo $admin_body_id; ?>class=\"wp-admin\"><p <?php echo $x; ?>clas=\"a\">")
        << QStringList{QStringLiteral("2002:clas")};
    // Words between two or three braces are not attribute names, yet an attribute after such an
    // expression is still checked.
    QTest::newRow("template expressions in a tag")
        << QStringLiteral("<input class=\"hex\" {{ defaultValueAttr }} /><button {{{ data.describedByAttr }}}>"
                          "<p {{x}} clas=\"a\">")
        << QStringList{QStringLiteral("2002:clas")};
    QTest::newRow("custom elements, data and aria")
        << QStringLiteral("<my-widget some-prop=\"1\" data-x=\"1\" aria-label=\"x\"><p data-role=\"x\" aria-hidden=\"true\">"
                          "<wp-block-a data-b=\"1\"></wp-block-a></p></my-widget>")
        << QStringList();
    QTest::newRow("real errors") << QStringLiteral("<div clas=\"\"><dvi></dvi></div>")
                                 << QStringList{QStringLiteral("2002:clas"), QStringLiteral("2001:dvi")};
}

void tst_webcheckers::html()
{
    QFETCH(QString, text);
    QFETCH(QStringList, errors);
    // The first five characters choose the factory, so a row meant for PHP has to begin with
    // "<?php".
    const QString factory = text.startsWith(QLatin1String("<?php")) ? QStringLiteral("PHPGRDocFactory")
                                                                    : QStringLiteral("HTMLGRDocFactory");
    // The whole list is compared, so order and repeated entries count.
    QCOMPARE(Check(factory, text), errors);
}

// Hostile pages end in a report, never in a crash or a hang: deep foreign content,
// cues and attributes cut at the end of the text, NUL bytes, endless names.
void tst_webcheckers::hostileHtml_data()
{
    QTest::addColumn<QString>("text");
    // The errors a pass may report at most (exactly these when all are given).
    QTest::addColumn<QStringList>("errors");
    // Repeating "<svg><g>" this often opens 100000 elements, and 150000 in the foreignObject row.
    // Work that called itself once per level would go as deep.
    const int deep = 50000;
    // Nothing known has this name, neither in HTML nor in SVG or MathML, so the row's last tag
    // must be reported from whatever depth it stands at.
    const QStringList dvi{QStringLiteral("2001:dvi")};
    QTest::newRow("deep svg") << QStringLiteral("<svg><g>").repeated(deep) + QStringLiteral("<dvi>") << dvi;
    QTest::newRow("deep math") << QStringLiteral("<math><mrow>").repeated(deep) + QStringLiteral("<dvi>") << dvi;
    QTest::newRow("deep foreignObject")
        << QStringLiteral("<svg><foreignObject><div>").repeated(deep) + QStringLiteral("<dvi>") << dvi;
    // A tag cut off by the next "<", or by the end of the text, still counts as a tag, and the
    // known ones bring no error.
    QTest::newRow("unclosed everything") << QStringLiteral("<svg <math <p <script <template <textarea <dvi") << dvi;
    QTest::newRow("xmlns cut") << QStringLiteral("<svg xmlns=") << QStringList();
    // The namespace is PHP code and so not known from the text. It exempts nothing, and feed is
    // reported too, unlike the feed with a literal namespace in html_data.
    QTest::newRow("xmlns of PHP") << QStringLiteral("<feed xmlns=\"<?php echo $ns; ?>\"><dvi>")
                                  << QStringList{QStringLiteral("2001:feed"), QStringLiteral("2001:dvi")};
    QTest::newRow("declaration cut") << QStringLiteral("<p><?xml") << QStringList();
    QTest::newRow("header cut") << QStringLiteral("<?php header('Content-Type:") << QStringList();
    // A header call with no media type after the colon leaves the page HTML.
    QTest::newRow("header without a type") << QStringLiteral("<?php header( 'Content-Type: ' ); ?><dvi>") << dvi;
    // The first element after the 20000 declarations is html, so the page is checked as HTML.
    QTest::newRow("many cues") << QStringLiteral("<?xml a?>\n").repeated(20000) + QStringLiteral("<html><dvi>") << dvi;
    // One arg call replaces the three "%1" marks, which puts a NUL byte into an attribute and two
    // tag names. The "?" asks just for a bound on the number of errors.
    QTest::newRow("nul bytes") << QStringLiteral("<p a%1=1><svg%1><dvi%1>").arg(QChar(0)) << QStringList{QStringLiteral("?")};
    QTest::newRow("endless names") << QStringLiteral("<svg><") + QString(200000, QLatin1Char('a')) + QStringLiteral(" ")
                                          + QString(200000, QLatin1Char('b')) + QStringLiteral("=1>")
                                   << QStringList{QStringLiteral("?")};
}

void tst_webcheckers::hostileHtml()
{
    QFETCH(QString, text);
    QFETCH(QStringList, errors);
    // The texts run through both factories, whatever they start with. A failed check returns from
    // the test, so the PHP run does not follow a failed HTML run.
    for (const QString &factory : {QStringLiteral("HTMLGRDocFactory"), QStringLiteral("PHPGRDocFactory")}) {
        const QStringList found = Check(factory, text);
        // With "?" the names are not compared: up to three errors are accepted. The check macros
        // expand to single statements, which is why they can stand in this if and else without
        // braces.
        if (errors.contains(QStringLiteral("?")))
            QVERIFY2(found.size() <= 3, qPrintable(factory + QLatin1Char(' ') + found.mid(0, 5).join(QLatin1Char(' '))));
        else
            QCOMPARE(found, errors);
    }
}

void tst_webcheckers::customAttributes_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QStringList>("errors");
    // With the flag raised, names that start with a colon or continue a custom name after a colon
    // or a dot pass.
    QTest::newRow("flag 1") << 1 << QStringList();
    // With the flag down just the exact custom names pass: "v-on" itself is accepted in both rows,
    // while its longer forms and ":href" are reported. The last entry reads as code 2002, a colon
    // and the name ":href".
    QTest::newRow("flag 0") << 0
                            << QStringList{QStringLiteral("2002:v-on:click"), QStringLiteral("2002:v-on.native"),
                                           QStringLiteral("2002::href")};
}

void tst_webcheckers::customAttributes()
{
    QFETCH(int, flag);
    QFETCH(QStringList, errors);
    IHtmlCustomItemsKeeper &keeper = m_keeper;
    // Added as "V-On" and used as "v-on" in the text: custom names are compared without regard to
    // case, as the TRANSITION check below shows for tags.
    keeper.AddCustomAttributes({L"V-On"});
    keeper.AddCustomTags({L"Router-View2", L"transition"});
    keeper.SetFlag(flag);
    const QStringList found = Check(QStringLiteral("HTMLGRDocFactory"),
                                    QStringLiteral("<transition><a v-on:click=\"go\" v-on.native=\"x\" :href=\"u\" v-on=1></a>"));
    QCOMPARE(found, errors);
    QVERIFY(m_keeper.IsCustomTag(L"TRANSITION"));
    // No added name matches ".prop", so the flag alone decides.
    QCOMPARE(m_keeper.IsCustomAttribute(L".prop"), flag != 0);
    // Lowers the flag for the tests that follow. In the row with flag 0 this is a second clearing,
    // which customAttributeHolders shows to be harmless.
    keeper.SetFlag(0);
}

void tst_webcheckers::customAttributeHolders()
{
    // Two plug-ins relax the names; the first to go leaves them relaxed for the other.
    IHtmlCustomItemsKeeper &keeper = m_keeper;
    // The flag behaves like a count of holders: two settings and one clearing leave one holder, so
    // ":href" is still accepted. The second clearing brings it to none.
    keeper.SetFlag(1);
    keeper.SetFlag(1);
    keeper.SetFlag(0);
    QVERIFY(m_keeper.IsCustomAttribute(L":href"));
    keeper.SetFlag(0);
    QVERIFY(!m_keeper.IsCustomAttribute(L":href"));
    // A clearing too many does not outlast the next setting.
    keeper.SetFlag(0);
    // The extra clearing above has to stop at zero. If it went to minus one, this setting would
    // give zero and ":href" would be refused on the next line.
    keeper.SetFlag(1);
    QVERIFY(m_keeper.IsCustomAttribute(L":href"));
    keeper.SetFlag(0);
    QVERIFY(!m_keeper.IsCustomAttribute(L":href"));
}

void tst_webcheckers::styleSheets_data()
{
    // Codes 2501 and 2502 stand for a CSS selector and property, 3001 to 3004 for a QSS property,
    // class, state and sub-control.
    QTest::addColumn<QString>("factory");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("errors");
    const QString css = QStringLiteral("CSSGRDocFactory");
    const QString qss = QStringLiteral("QSSGRDocFactory");
    // Capitals and vendor prefixes pass, whatever follows the prefix.
    QTest::newRow("css properties")
        << css << QStringLiteral("div { COLOR: red; -webkit-x: 1; -moz-anything: 2; colr: 3 }")
        << QStringList{QStringLiteral("2502:colr")};
    // The words from and to inside @keyframes are not element names, and size is accepted in
    // @page.
    QTest::newRow("css selectors")
        << css << QStringLiteral("@keyframes k { from { color: red } to { color: blue } }\ndiv, foo { }\n@page { size: A4 }")
        << QStringList{QStringLiteral("2501:foo")};
    // Within a rule the properties are reported before the selector: colr comes before foo, though
    // foo stands first in the text.
    QTest::newRow("errors inside a rule first")
        << css << QStringLiteral("foo { colr: red }\np { x-y: 1 }")
        << QStringList{QStringLiteral("2502:colr"), QStringLiteral("2501:foo"), QStringLiteral("2502:x-y")};
    // The style element is checked as CSS, while the style attribute with its bare "x" brings no
    // error.
    QTest::newRow("css in html")
        << QStringLiteral("HTMLGRDocFactory") << QStringLiteral("<style>p { colr: 1 }</style><p style=\"x\">")
        << QStringList{QStringLiteral("2502:colr")};
    QTest::newRow("unparsable css") << css << QStringLiteral("}}{{ colr: ; @@@ {\n: ;") << QStringList{QStringLiteral("2502:colr")};
    // Class names are compared with their case and property names without it. MyWidget passes, as
    // does a property that starts with "qproperty-".
    QTest::newRow("qss classes")
        << qss << QStringLiteral("QPushbutton { color: red }\nQPushButton, MyWidget { Color: red; Colr: 1; qproperty-alignment: AlignLeft }")
        << QStringList{QStringLiteral("3002:QPushbutton"), QStringLiteral("3001:Colr")};
    // The covered text includes its colons: "3004:::drop-dwn" is code 3004, a colon and
    // "::drop-dwn", and "3003::HOVR" is code 3003, a colon and ":HOVR".
    QTest::newRow("qss states and sub-controls")
        << qss << QStringLiteral("QComboBox::drop-down:hover { }\nQComboBox::drop-dwn:HOVR { }")
        << QStringList{QStringLiteral("3004:::drop-dwn"), QStringLiteral("3003::HOVR")};
    QTest::newRow("unparsable qss") << qss << QStringLiteral("{{ ::: } QFoo") << QStringList{QStringLiteral("3002:QFoo")};

    // Every value form CSS allows.
    QTest::newRow("css value over two lines")
        << css << QStringLiteral("a:focus {\n\tbox-shadow: 0 0 0 1px #4f94d4,\n\t\t0 0 2px 1px red;\n}\n"
                                 "@media screen {\n\ta:hover,\n\tb {\n\t\tcolor: red\n\t}\n\t.x {\n"
                                 "\t\tbox-shadow: 0 0 0 1px #4f94d4,\n\t\t\t0 0 2px 1px red;\n"
                                 "\t\tfont-family: \"A\",\n\t\t\tserif;\n\t\tdisplay:inline-block\n\t}\n}\n"
                                 ".y {\n\tpadding:.625rem;\n\tbox-shadow:3px 3px 8px 3px rgba(200,200,200,0.5)\n}\n")
        << QStringList();
    // The semicolon, colon and comma inside url() belong to the value. If "image/png;base64" ended
    // it, the rest would be read as a property. The colr after the second one shows that checking
    // resumes.
    QTest::newRow("css data uri")
        << css << QStringLiteral("div { background: url(data:image/png;base64,iVBORw0KGgo=) no-repeat; color: red }\n"
                                 "p{background-image:url(data:image/svg+xml;charset=utf-8,%3Csvg%3E);colr:1}")
        << QStringList{QStringLiteral("2502:colr")};
    // Names with two leading hyphens, and known properties after a star or an underscore, are
    // accepted.
    QTest::newRow("css commas, important, custom properties, hacks")
        << css << QStringLiteral(":root { --main-gap: 4px; --x:\n  1px; }\n"
                                 "div { margin: var(--main-gap, 2px) !important; font: 12px/1.5 \"A\", serif; *zoom: 1; _height: 1px }")
        << QStringList();
    QTest::newRow("css at-rules")
        << css << QStringLiteral("@charset \"utf-8\";\n@import url(\"a.css\") screen;\n@font-face {\n"
                                 "\tfont-family: x;\n\tsrc: url(\"a.eot?#iefix\") format(\"embedded-opentype\"),\n"
                                 "\t\turl(\"data:application/x-font-woff;charset=utf-8;base64,d09GR\") format(\"woff\");\n}\n"
                                 "@supports (display: grid) { div { display: grid } }\n"
                                 "@keyframes k { from { opacity: 0 } 50% { opacity: .5 } to { opacity: 1 } }")
        << QStringList();
    // The value of colr runs over two lines and "blue" is not a property. Hyphenated selectors
    // pass as custom elements, with or without ":after", while submit is reported.
    QTest::newRow("css real errors")
        << css << QStringLiteral("div {\n\tcolr: red,\n\t\tblue;\n}\ninput,\nsubmit, my-widget, x-y:after { color: red }")
        << QStringList{QStringLiteral("2502:colr"), QStringLiteral("2501:submit")};
    // Every selector form of Qt's documentation.
    QTest::newRow("qss sub-controls with states")
        << qss << QStringLiteral(" QRadioButton::indicator::unchecked {\n     image: url(:/images/radiobutton_unchecked.png);\n }\n"
                                 " QRadioButton::indicator:unchecked:hover { }\n"
                                 " QComboBox:!editable, QComboBox::drop-down:editable {\n"
                                 "      background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,\n"
                                 "                                  stop: 0 #E1E1E1, stop: 1.0 #D3D3D3);\n }\n"
                                 " QTreeView::branch:has-siblings:!adjoins-item { border-image: url(vline.png) 0; }\n"
                                 " QDockWidget {\n     titlebar-close-icon: url(close.png);\n }\n"
                                 " QTableView QTableCornerButton::section { background: red; }\n"
                                 " QMessageBox { dialog-cancel-icon: url(cancel.png),\n      url(grayed_cancel.png) disabled; }\n")
        << QStringList();
    // In QSS the sub-control in the selector comes before the property of its rule, the reverse of
    // the CSS order. The "!" is part of the text the state error covers.
    QTest::newRow("qss real errors")
        << qss << QStringLiteral("QRadioButton::indicatr { colr: red }\nQComboBox:!editble { }")
        << QStringList{QStringLiteral("3004:::indicatr"), QStringLiteral("3001:colr"), QStringLiteral("3003::!editble")};
}

void tst_webcheckers::styleSheets()
{
    QFETCH(QString, factory);
    QFETCH(QString, text);
    QFETCH(QStringList, errors);
    QCOMPARE(Check(factory, text), errors);
}

void tst_webcheckers::missingCatalogues()
{
    // The cast gives null when the parser's services are of another class, and the check ends the
    // test there.
    auto *services = dynamic_cast<TE::SyntaxParser::CParserServices *>(m_pParser->GetServices());
    QVERIFY(services);
    QTemporaryDir empty;
    // With an empty folder no names are known. The checkers must then stay silent instead of
    // reporting every name they meet.
    services->LoadCatalogues(empty.path());
    const QStringList html = Check(QStringLiteral("HTMLGRDocFactory"),
                                   QStringLiteral("<bar foo=1><style>bar { colr: 1 }</style>"));
    const QStringList qss = Check(QStringLiteral("QSSGRDocFactory"),
                                  QStringLiteral("QPushbutton::x:y { colr: 1 }"));
    // The catalogues come back before the results are compared: a failed comparison leaves the
    // function at once, and later tests would then run without them.
    services->LoadCatalogues(TE::SyntaxParser::CWebCatalogue::BuiltInFolder());
    QCOMPARE(html, QStringList());
    QCOMPARE(qss, QStringList());
    // Shows that the catalogues are in use again, since bar passed without them.
    QCOMPARE(Check(QStringLiteral("HTMLGRDocFactory"), QStringLiteral("<bar>")), QStringList{QStringLiteral("2001:bar")});
}

// The HTML documentation of the Debian package the parser tests fetch is valid HTML:
// nothing in it may be reported.
void tst_webcheckers::debianHtmlPagesPassClean()
{
    const QString corpus = qEnvironmentVariable("TESSEL_PHP_CORPUS");
    if (corpus.isEmpty())
        QSKIP("TESSEL_PHP_CORPUS is not set");
    // Counts the pages, because a wrong or empty folder would otherwise pass with nothing checked.
    int pages = 0;
    QDirIterator it(corpus, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList errors = Check(QStringLiteral("HTMLGRDocFactory"), QString::fromUtf8(file.readAll()));
        // The test ends at the first page with an error and names the page with up to ten of its
        // errors.
        QVERIFY2(errors.isEmpty(), qPrintable(path + QLatin1String(": ") + errors.mid(0, 10).join(QLatin1Char(' '))));
        ++pages;
    }
    QVERIFY2(pages >= 20, qPrintable(QString::number(pages)));
}

// The moc file is included below because a class with Q_OBJECT is declared in this source file and
// not in a header.
TESSEL_TEST_APP_MAIN(tst_webcheckers)
#include "tst_webcheckers.moc"
