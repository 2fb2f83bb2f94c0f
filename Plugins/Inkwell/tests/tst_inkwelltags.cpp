// Inkwell template tags in-process through the plug-in test kit, on the real parser and
// project model: the completion data of wpac.xml, the argument parser and the theme
// block collector on real passes, completion inside tag arguments through the document's
// completion manager, and which documents the plug-in equips.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Plugins/Inkwell/Components/WPACDataLoader.h"
#include "Plugins/Inkwell/Components/WPFuncArgsParser.h"
#include "Plugins/Inkwell/Components/WPThemePhpParser.h"

#include "App/App/PluginManager.h"
#include "App/Document/TesselDoc.h"
#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/IViewEdit.h"
#include "Outside/Parser/GRDocManager.h"

#include <boost/make_shared.hpp>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using TE::Base::CTextPoint;
using TE::Inkwell::CWPACDataLoader;
using TE::Inkwell::CWPFuncArgsParser;
using TE::Inkwell::CWPThemeBlockCache;
using TE::Inkwell::CWPThemePhpParser;
using TE::Inkwell::WPPhpBlocks;
using TE::SyntaxParser::ACItemPtr;
using TE::SyntaxParser::ACItems;
using TE::SyntaxParser::GRDocumentPtr;

namespace {

// CTextPoint holds the column in x and the line in y, both counted from 0, so "(48,0)" is column
// 48 of the first line.
QString Point(const CTextPoint &p)
{
    return QStringLiteral("(%1,%2)").arg(p.x).arg(p.y);
}

// "name(arg|arg)" for a call, "'text'" for a literal; a block as
// "(c,l)-(c,l) t<inTag>: items".
QString Describe(const WPPhpBlocks &blocks)
{
    QStringList out;
    for (const auto &block : blocks) {
        QStringList items;
        for (const auto &item : block.items) {
            // Kind 1 is a call and fills item.call; for any other kind the text is printed, which
            // is how the image paths of the collector rows appear.
            if (item.kind == 1) {
                QStringList args;
                for (const std::wstring &arg : item.call.args)
                    args << QString::fromStdWString(arg);
                items << QString::fromStdWString(item.call.name) + QLatin1Char('(') + args.join(QLatin1Char('|'))
                             + QLatin1Char(')');
            } else {
                items << QLatin1Char('\'') + QString::fromStdWString(item.text) + QLatin1Char('\'');
            }
        }
        // A block without items still prints its range and ends in "t0: " with the trailing space.
        // The rows for unfinished calls rely on that to tell an empty block from no block at all,
        // which gives an empty string.
        out << QStringLiteral("%1-%2 t%3: %4")
                   .arg(Point(block.begin), Point(block.end))
                   .arg(block.inTag)
                   .arg(items.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral("; "));
}

// Searches the components registered under the interface name and returns the first that really is
// a completion manager. The result is borrowed from the document and is null when there is none,
// which Equipment() counts as no handlers.
TE::SyntaxParser::IACManager *Completion(const GRDocumentPtr &document)
{
    for (const auto &component : document->GetComponents(L"IACManager")) {
        if (auto *manager = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get()))
            return manager;
    }
    return nullptr;
}

// The plug-in's items: "type:text".
QStringList WPItems(const ACItems &items)
{
    // Other providers can answer the same request, so items outside the group "WP" and null items
    // are dropped. The order stays as delivered, which makes the comparisons with Typed() depend
    // on order as well.
    QStringList out;
    for (const ACItemPtr &item : items) {
        if (item && item->GetGroup() == L"WP")
            out << QString::fromStdWString(item->GetType() + L":" + item->GetText());
    }
    return out;
}

// Builds an expected list in the form WPItems() prints: type "ParamValue" with the text "1"
// becomes "ParamValue:1".
QStringList Typed(const QString &type, const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts)
        out << type + QLatin1Char(':') + text;
    return out;
}

} // namespace

// The tests work in two ways. The context and collector tests put a parser or collector of their
// own into an opened document and ask it directly; the completion, equipping and site tests switch
// the plug-in itself on and look at what it adds. The plug-in's state and the opened documents are
// shared between rows, so cleanup() has to put both back.
class tst_InkwellTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void dataLoader_data();
    void dataLoader();
    void context_data();
    void context();
    void contextAfterLineAbove();
    void completion_data();
    void completion();
    void nameThenValues();
    void wordReplacedWhole();
    void collector_data();
    void collector();
    void collectorAfterTyping();
    void equipping();
    void siteDocuments();

private:
    // Activate(true) and Activate(false) on this handler switch the plug-in on and off without a
    // site being opened; siteDocuments() is the test that goes through a project instead.
    TE::SDK::IPluginActivateHandler *Row() const { return m_fixture.Handler(0); }
    // The path hangs on TESSEL_BIN_DIR. With the variable unset the file is not found, the loader
    // stays empty and initTestCase() stops the run.
    QString ShippedData() const
    {
        return qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/InkwellData/wpac.xml");
    }
    // A document of the work folder (below its sub-folders too), opened from disk.
    CTesselDoc *OpenAt(const QString &relative, const QString &text);
    // The names of the plug-in's per-document objects the document holds, in a fixed order.
    QString Equipment(const GRDocumentPtr &document) const;
    // Reads the expected values from the shipped data instead of repeating them here, so a change
    // of wpac.xml does not break the completion rows.
    QStringList DepthValues() const;
    // A collector of the test's own into the document, filling the cache, and a whole pass.
    void Collect(const GRDocumentPtr &parsed, CWPThemeBlockCache &cache) const
    {
        // The document was parsed on opening, before this collector existed, so the cache gets
        // nothing until the pass below. The collector is given the address of the cache, which
        // therefore has to outlive it: callers remove the component before their local cache goes.
        parsed->AddComponent(boost::make_shared<CWPThemePhpParser>(m_pKit->Parser()->GetRegionKinds(), &cache));
        parsed->Parse(1);
    }
    QStringList PageParams() const;

    CFrameworkPluginFixture m_fixture;
    // Borrowed from m_fixture: set once it has started and not to be used after Stop().
    CPluginTestKit *m_pKit = nullptr;
    // The test's own copy of the shipped data. It supplies the function names for the parsers made
    // here and the expected completion lists.
    CWPACDataLoader m_data;
    // Documents opened by the running row, entered by OpenAt() and closed through the kit in
    // cleanup(); the pointers own nothing.
    std::vector<CTesselDoc *> m_opened;
};

void tst_InkwellTags::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libInkwell.so"), L"Inkwell Plugin", L"Inkwell", {L"Inkwell"}, QString()}),
             qPrintable(m_fixture.Error()));
    m_pKit = m_fixture.Kit();
    m_data.LoadFile(ShippedData().toStdWString());
    // LoadFile() is not asked for a result, and a missing file simply leaves the lists empty (see
    // the row "missing file"), so this check is what proves that the shipped data was read.
    QVERIFY(!m_data.GetFunctionNames().empty());
}

void tst_InkwellTags::cleanupTestCase()
{
    m_fixture.Stop();
}

// Qt Test calls this after each data row. Rows write and open the same file name again, such as
// context.php, so the previous document must be closed first. After Reset() the plug-in is off
// again, which equipping() expects at its start.
void tst_InkwellTags::cleanup()
{
    for (CTesselDoc *document : m_opened)
        m_pKit->Close(document);
    m_opened.clear();
    m_fixture.Reset();
}

// Writes the text as UTF-8 and opens the file, returning null when either step fails, so callers
// check the pointer before use. An opened document is noted for cleanup().
CTesselDoc *tst_InkwellTags::OpenAt(const QString &relative, const QString &text)
{
    const QString path = m_pKit->WorkDir() + QLatin1Char('/') + relative;
    if (!writeAll(path, text.toUtf8()))
        return nullptr;
    CTesselDoc *document = m_pKit->OpenFile(path);
    if (document)
        m_opened.push_back(document);
    return document;
}

// Gives three counts, not names: argument parsers, theme collectors and completion handlers. "1 1
// 1" is a fully equipped document, "0 1 0" has the collector alone, and a component added twice
// would show as 2.
QString tst_InkwellTags::Equipment(const GRDocumentPtr &document) const
{
    QStringList names;
    for (const wchar_t *name : {L"CWPFuncArgsParser", L"CWPThemePhpParser"})
        names << QString::number(document->GetComponents(name).size());
    int handlers = 0;
    // The completion handler is no component of the document itself but is registered with its
    // completion manager, so it is counted there; without a manager the count stays 0.
    if (auto *completion = Completion(document)) {
        // The && binds before the ?:, so a null handler adds 0 and its name is not asked for.
        for (const auto &handler : completion->GetHandlers())
            handlers += handler && handler->GetName() == L"CWPFuncArgsACHandler" ? 1 : 0;
    }
    names << QString::number(handlers);
    return names.join(QLatin1Char(' '));
}

// Looks up the values of "depth" in the data order. A missing function makes at() throw, while a
// missing parameter gives an empty list.
QStringList tst_InkwellTags::DepthValues() const
{
    for (const auto &param : m_data.GetQueryFunctions().at(L"wp_list_pages").params) {
        if (param.name == L"depth") {
            QStringList values;
            for (const std::wstring &value : param.values)
                values << QString::fromStdWString(value);
            return values;
        }
    }
    return {};
}

// The names keep the order of the data, and completion is expected to list them in that same
// order.
QStringList tst_InkwellTags::PageParams() const
{
    QStringList names;
    for (const auto &param : m_data.GetQueryFunctions().at(L"wp_list_pages").params)
        names << QString::fromStdWString(param.name);
    return names;
}

// --- the data --------------------------------------------------------------------------

void tst_InkwellTags::dataLoader_data()
{
    // A null text means that no file is written at all, which is how the row "missing file"
    // differs from an empty file.
    QTest::addColumn<QString>("xml");
    // names; query functions as name[param=v,v;param]; plain functions likewise.
    QTest::addColumn<QString>("wanted");

    // Both entries stay in the list of names, but their parameters are gathered under one query
    // function: a comes from the first element and b from the second.
    QTest::newRow("one name twice")
        << "<r><func name='f'><param name='a'><value name='1'/></param></func>"
           "<func name='f'><param name='b'/></func></r>"
        << "f,f | f[a=1;b] | ";
    // The attribute value is compared with its case: "True" leaves g a query function, while
    // "true" in the next row makes bloginfo a plain word list.
    QTest::newRow("True is a query")
        << "<r><func name='g' nonquery='True'><param name='x'/></func></r>" << "g | g[x] | ";
    QTest::newRow("true is a word list")
        << "<r><func name='bloginfo' nonquery='true'><param name='name'/><param name='url'/></func></r>"
        << "bloginfo |  | bloginfo[name;url]";
    // A param needs a func before it and a value needs a param of the current func. The param
    // ahead of f and both values fail this and vanish, as does the unknown element, leaving f with
    // p.
    QTest::newRow("out of order skipped")
        << "<r><param name='lost'/><value name='lost'/><func name='f'><value name='lost'/>"
           "<param name='p'/></func><other name='x'/></r>"
        << "f | f[p] | ";
    // The loader goes by the order of the start tags: p belongs to f although f is closed already,
    // and v goes to p from inside another element.
    QTest::newRow("nesting does not matter")
        << "<r><func name='f'/><param name='p'/><x><value name='v'/></x></r>" << "f | f[p=v] | ";
    QTest::newRow("missing file") << QString() << " |  | ";
    // The text breaks off inside a value tag. What came before the break is kept, so b is present
    // without a value and a still has its 1.
    QTest::newRow("cut file")
        << "<r><func name='f'><param name='a'><value name='1'/></param><param name='b'><value na"
        << "f | f[a=1;b] | ";
}

void tst_InkwellTags::dataLoader()
{
    QFETCH(QString, xml);
    QFETCH(QString, wanted);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wpac.xml"));
    // The test is for null and not for empty, so a row could still write an empty file.
    if (!xml.isNull())
        QVERIFY(writeAll(path, xml.toUtf8()));
    CWPACDataLoader data;
    data.LoadFile(path.toStdWString());
    QStringList names;
    for (const std::wstring &name : data.GetFunctionNames())
        names << QString::fromStdWString(name);
    // Prints a function as name[param=v,v;param]; a parameter without values shows its bare name,
    // so f with a=1 and b gives "f[a=1;b]".
    const auto describe = [](const std::wstring &name, const std::vector<TE::Inkwell::SWPParam> &params) {
        QStringList out;
        for (const auto &param : params) {
            QStringList values;
            for (const std::wstring &value : param.values)
                values << QString::fromStdWString(value);
            out << QString::fromStdWString(param.name) + (values.isEmpty() ? QString() : QLatin1Char('=') + values.join(QLatin1Char(',')));
        }
        return QString::fromStdWString(name) + QLatin1Char('[') + out.join(QLatin1Char(';')) + QLatin1Char(']');
    };
    QStringList query;
    for (const auto &entry : data.GetQueryFunctions())
        query << describe(entry.first, entry.second.params);
    // The list of names holds both kinds of function and may repeat one. Query functions have no
    // plain parameters and are passed over, and the contains() check keeps a repeated name from
    // being printed twice.
    QStringList plain;
    for (const std::wstring &name : data.GetFunctionNames()) {
        const auto params = data.GetPlainParams(name);
        if (!params.empty() && !plain.contains(describe(name, params)))
            plain << describe(name, params);
    }
    // The separators are written even around empty parts, so a loader that read nothing gives " |
    // | " exactly.
    QCOMPARE(names.join(QLatin1Char(',')) + QStringLiteral(" | ") + query.join(QLatin1Char(' ')) + QStringLiteral(" | ")
                 + plain.join(QLatin1Char(' ')),
             wanted);
}

// --- the argument parser ---------------------------------------------------------------

void tst_InkwellTags::context_data()
{
    QTest::addColumn<QString>("text");
    // The caret right after the first occurrence of this text (after "@" when it has one:
    // the caret where "@" stands, which is taken out).
    QTest::addColumn<QString>("caret");
    // Function and parameter joined by a slash. "wp_list_pages/" means the caret is in the
    // argument but at no parameter yet, and "/" alone means it is in no recorded argument.
    QTest::addColumn<QString>("wanted");

    const QString pages = QStringLiteral("<?php wp_list_pages('depth=1&title_li='); ?>\n");
    QTest::newRow("after depth=") << pages << "depth=" << "wp_list_pages/depth";
    // The caret behind the last character of a value still belongs to that parameter; the next "&"
    // ends it, as the following row shows.
    QTest::newRow("value's end") << pages << "depth=1" << "wp_list_pages/depth";
    QTest::newRow("after &") << pages << "&" << "wp_list_pages/";
    QTest::newRow("after title_li=") << pages << "title_li=" << "wp_list_pages/title_li";
    // A blank between the name and "=" leaves the parameter unrecognised, though the function is
    // still found.
    QTest::newRow("space before =") << "<?php wp_list_pages('depth =1'); ?>" << "=" << "wp_list_pages/";
    // PHP itself ignores case in function names, but the parser compares them with the known names
    // exactly.
    QTest::newRow("other case") << "<?php WP_LIST_PAGES('depth=1'); ?>" << "depth=" << "/";
    // The query string has to be the first argument; behind a variable it is not recorded.
    QTest::newRow("variable first") << "<?php wp_list_pages($x, 'depth=1'); ?>" << "depth=" << "/";
    QTest::newRow("unknown function") << "<?php my_pages('depth=1'); ?>" << "depth=" << "/";
    QTest::newRow("second block")
        << "<?php wp_list_pages('depth=1'); ?>\n<p>text</p>\n<?php wp_tag_cloud('unit=pt&number=4'); ?>\n"
        << "number=" << "wp_tag_cloud/number";
    // An argument may run over a line break. The three rows cover a caret on either line and a
    // parameter that starts in column 0 of the second one.
    QTest::newRow("two lines, second")
        << "<?php wp_list_pages('depth=1&\n  title_li=x&echo=0'); ?>\n" << "echo=" << "wp_list_pages/echo";
    QTest::newRow("two lines, first")
        << "<?php wp_list_pages('depth=1&\n  title_li=x&echo=0'); ?>\n" << "depth=" << "wp_list_pages/depth";
    QTest::newRow("two lines, start of second")
        << "<?php wp_list_pages('depth=1&\ntitle_li=x'); ?>\n" << "title_li=" << "wp_list_pages/title_li";
    QTest::newRow("outside the string") << pages << "wp_list" << "/";
    // While a call is being typed its string has no closing quote yet, so an open string must
    // still give a context up to the end of the text.
    QTest::newRow("unterminated string") << "<?php wp_list_pages('depth=1&echo=" << "echo=" << "wp_list_pages/echo";
}

void tst_InkwellTags::context()
{
    QFETCH(QString, text);
    QFETCH(QString, caret);
    QFETCH(QString, wanted);
    CTesselDoc *document = OpenAt(QStringLiteral("context.php"), text);
    QVERIFY(document);
    const GRDocumentPtr parsed = m_pKit->Parsed(document);
    QVERIFY(parsed);
    // The parser reacts to the functions named here and to no others, which is why my_pages in the
    // rows gives "/".
    const auto parser = boost::make_shared<CWPFuncArgsParser>(m_pKit->Parser()->GetRegionKinds(), m_data.GetFunctionNames());
    parsed->AddComponent(parser);
    // Opening the document has already used up its first pass, so the newly added parser sees the
    // text only through this one.
    parsed->Parse(1);
    const CWPFuncArgsParser::SContext found = parser->GetContext(PointAfter(text, caret));
    QCOMPARE(QString::fromStdWString(found.function + L"/" + found.param), wanted);
    parsed->RemoveComponent(L"CWPFuncArgsParser");
}

// Checks that recorded arguments follow edits without a whole pass in between: moved by a line
// inserted above, read again when their own text changes, and joined by a new call further down.
void tst_InkwellTags::contextAfterLineAbove()
{
    const QString text = QStringLiteral("<?php\nwp_list_pages('depth=1&title_li=');\n");
    CTesselDoc *document = OpenAt(QStringLiteral("above.php"), text);
    QVERIFY(document);
    const GRDocumentPtr parsed = m_pKit->Parsed(document);
    const auto parser = boost::make_shared<CWPFuncArgsParser>(m_pKit->Parser()->GetRegionKinds(), m_data.GetFunctionNames());
    parsed->AddComponent(parser);
    parsed->Parse(1);
    // A line put in above, then "&echo=" typed inside the argument: passes of their own.
    m_pKit->Replace(document, CTextPoint(5, 0), CTextPoint(5, 0), QStringLiteral("\n$a = 1;"));
    // The edit only leaves a pass waiting; positions in the parser are not compared before it has
    // run.
    m_pKit->RunPendingPass(document);
    QString now = m_pKit->Text(document);
    QCOMPARE(now, QStringLiteral("<?php\n$a = 1;\nwp_list_pages('depth=1&title_li=');\n"));
    // The caret is worked out from the new text: the end of "depth=" has gone from (21,1) to
    // (21,2), so the record must have moved down with its line.
    CWPFuncArgsParser::SContext found = parser->GetContext(PointAfter(now, QStringLiteral("depth=")));
    QCOMPARE(QString::fromStdWString(found.function + L"/" + found.param), QStringLiteral("wp_list_pages/depth"));
    found = parser->GetContext(PointAfter(now, QStringLiteral("title_li=")));
    QCOMPARE(QString::fromStdWString(found.function + L"/" + found.param), QStringLiteral("wp_list_pages/title_li"));
    // Inside the argument: "&echo=" put at its end reads the argument again.
    const CTextPoint end = PointAfter(now, QStringLiteral("title_li="));
    m_pKit->Replace(document, end, end, QStringLiteral("&echo="));
    m_pKit->RunPendingPass(document);
    now = m_pKit->Text(document);
    found = parser->GetContext(PointAfter(now, QStringLiteral("echo=")));
    QCOMPARE(QString::fromStdWString(found.function + L"/" + found.param), QStringLiteral("wp_list_pages/echo"));
    found = parser->GetContext(PointAfter(now, QStringLiteral("depth=")));
    QCOMPARE(QString::fromStdWString(found.function + L"/" + found.param), QStringLiteral("wp_list_pages/depth"));
    // A call put in below: recorded by the typing pass.
    m_pKit->Replace(document, CTextPoint(0, 3), CTextPoint(0, 3), QStringLiteral("wp_tag_cloud('unit=pt');\n"));
    m_pKit->RunPendingPass(document);
    now = m_pKit->Text(document);
    found = parser->GetContext(PointAfter(now, QStringLiteral("unit=")));
    QCOMPARE(QString::fromStdWString(found.function + L"/" + found.param), QStringLiteral("wp_tag_cloud/unit"));
    // Two calls, two records: reading the first argument again replaced its record and left no old
    // copy behind.
    QCOMPARE(int(parser->GetRecords().size()), 2);
    found = parser->GetContext(PointAfter(now, QStringLiteral("echo=")));
    QCOMPARE(QString::fromStdWString(found.function + L"/" + found.param), QStringLiteral("wp_list_pages/echo"));
    parsed->RemoveComponent(L"CWPFuncArgsParser");
}

// --- completion through the layer --------------------------------------------------------

void tst_InkwellTags::completion_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caret");
    QTest::addColumn<QString>("typed");
    // The single words "values" and "names" stand for whole lists, which completion() fills in
    // from the shipped data.
    QTest::addColumn<QStringList>("wanted");

    const QString pages = QStringLiteral("<?php wp_list_pages('depth=1&title_li='); ?>\n");
    QTest::newRow("values of depth") << true << pages << "depth=" << "" << QStringList{QStringLiteral("values")};
    // The "&" is typed here and opens the list by itself; rows with an empty key ask for
    // completion without a typed character.
    QTest::newRow("names after &") << true << pages << "&" << "&" << QStringList{QStringLiteral("names")};
    QTest::newRow("names at the start") << true << pages << "('" << "" << QStringList{QStringLiteral("names")};
    // Same caret as in the first row, which gets the values on request; typing "=" must not open
    // the list.
    QTest::newRow("= is no trigger") << true << pages << "depth=" << "=" << QStringList();
    // bloginfo is a word list in the data, so its words come as type "Base" and not as parameter
    // names.
    QTest::newRow("bloginfo words")
        << true << "<?php bloginfo(''); ?>\n" << "bloginfo('" << ""
        << Typed(QStringLiteral("Base"),
                 {"name", "description", "wpurl", "url", "admin_email", "charset", "version", "html_type",
                  "text_direction", "language", "stylesheet_url", "stylesheet_directory", "template_url",
                  "template_directory", "pingback_url", "atom_url", "rdf_url", "rss_url", "rss2_url",
                  "comments_atom_url", "comments_rss2_url"});
    // The caret stands before the blank, between the parenthesis and the quote, and therefore
    // outside the string.
    QTest::newRow("bloginfo outside its string") << true << "<?php bloginfo( ''); ?>\n" << "bloginfo(" << ""
                                                 << QStringList();
    QTest::newRow("outside a string") << true << pages << "wp_list" << "" << QStringList();
    QTest::newRow("in HTML") << true << "<p>wp_list_pages('depth=1')</p>\n" << "depth=" << "" << QStringList();
    QTest::newRow("off, no site") << false << pages << "depth=" << "" << QStringList();
}

void tst_InkwellTags::completion()
{
    QFETCH(bool, on);
    QFETCH(QString, text);
    QFETCH(QString, caret);
    QFETCH(QString, typed);
    QFETCH(QStringList, wanted);
    if (wanted == QStringList{QStringLiteral("values")})
        wanted = Typed(QStringLiteral("ParamValue"), DepthValues());
    else if (wanted == QStringList{QStringLiteral("names")})
        wanted = Typed(QStringLiteral("ParamName"), PageParams());
    // Switched before the document is opened, so the document gets its handler, or none, on
    // opening.
    Row()->Activate(on);
    CTesselDoc *document = OpenAt(QStringLiteral("complete.php"), text);
    QVERIFY(document);
    const std::wstring key = typed.toStdWString();
    // A null key asks for completion without a typed character. The key string is a named variable
    // because c_str() has to stay valid during the call.
    const ACItems items = m_pKit->Completion(document, PointAfter(text, caret), typed.isEmpty() ? nullptr : key.c_str());
    QCOMPARE(WPItems(items), wanted);
}

void tst_InkwellTags::nameThenValues()
{
    Row()->Activate(true);
    const QString text = QStringLiteral("<?php wp_list_pages('title_li=&'); ?>\n");
    CTesselDoc *document = OpenAt(QStringLiteral("choose.php"), text);
    QVERIFY(document);
    const CTextPoint at = PointAfter(text, QStringLiteral("&"));
    // Complete() is given no position, so the document is made the active one and its caret is put
    // where the list was asked for.
    m_pKit->Activate(document);
    m_pKit->View(document)->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    ACItemPtr depth;
    for (const ACItemPtr &item : m_pKit->Completion(document, at, L"&")) {
        // The group is checked as well as the text, because another provider might also offer an
        // item called "depth".
        if (item->GetGroup() == L"WP" && item->GetText() == L"depth")
            depth = item;
    }
    QVERIFY(depth);
    depth->Complete();
    QCOMPARE(m_pKit->Text(document), QStringLiteral("<?php wp_list_pages('title_li=&depth='); ?>\n"));
    const CTextPoint caret = m_pKit->View(document)->GetPositioning()->GetCaret()->GetDocCaret();
    // The caret must end up behind the inserted "=", at column 37 after starting at 31; the values
    // are then asked for at that place.
    QCOMPARE(caret, PointAfter(m_pKit->Text(document), QStringLiteral("depth=")));
    const ACItems after = Completion(m_pKit->Parsed(document))->CollectItemsAfter(depth, caret);
    QCOMPARE(WPItems(after), Typed(QStringLiteral("ParamValue"), DepthValues()));
    // A value is nobody's to follow up.
    QVERIFY(WPItems(Completion(m_pKit->Parsed(document))->CollectItemsAfter(after.front(), caret)).isEmpty());
}

// With the caret after "&dep" the whole of "dep-th" is replaced, including the hyphen and the part
// behind the caret. A single undo then has to bring the old text back, so the replacement must be
// one step.
void tst_InkwellTags::wordReplacedWhole()
{
    Row()->Activate(true);
    const QString text = QStringLiteral("<?php wp_list_pages('echo=0&dep-th'); ?>\n");
    CTesselDoc *document = OpenAt(QStringLiteral("replace.php"), text);
    QVERIFY(document);
    QVERIFY(m_pKit->ChooseItem(document, PointAfter(text, QStringLiteral("&dep")), QStringLiteral("depth")));
    QCOMPARE(m_pKit->Text(document), QStringLiteral("<?php wp_list_pages('echo=0&depth='); ?>\n"));
    m_pKit->Undo(document);
    QCOMPARE(m_pKit->Text(document), text);
}

// --- the collector -----------------------------------------------------------------------

void tst_InkwellTags::collector_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("wanted");

    // The range runs from "<?php" to behind "?>", 48 columns here, and string arguments keep their
    // quotes.
    QTest::newRow("two calls") << "<?php get_header(); the_title('<b>', '</b>'); ?>"
                               << "(0,0)-(48,0) t0: get_header() the_title('<b>'|'</b>')";
    // A nested call stays one argument as written; its own parentheses do not end the outer call.
    QTest::newRow("nested call") << "<?php wp_list_pages(array('depth' => 1)); ?>"
                                 << "(0,0)-(44,0) t0: wp_list_pages(array('depth' => 1))";
    // Of a joined path the last string is taken, and unlike call arguments it loses its quotes.
    QTest::newRow("include") << "<?php include 'a.php' . 'b.php'; ?>" << "(0,0)-(35,0) t0: include(b.php)";
    QTest::newRow("in a tag") << "<a class=\"<?php the_ID(); ?>\">x</a>" << "(10,0)-(28,0) t1: the_ID()";
    // The range covers just the path, columns 13 to 26. From themes/t1 two folders up is
    // wp-content, so the image is found under wp-content/i.
    QTest::newRow("image two folders up") << "<p><img src=\"../../i/x.png\"></p>"
                                          << "(13,0)-(26,0) t1: 'file://WORK/site/wp-content/i/x.png'";
    // PHP and path form one block over the whole value, columns 10 to 39, and the path is taken
    // from behind the "?>".
    QTest::newRow("PHP inside the value")
        << "<img src=\"<?php echo 1; ?>../../i/x.png\">" << "(10,0)-(39,0) t1: 'file://WORK/site/wp-content/i/x.png'";
    // An image is recorded when its file exists; neither a missing file nor a folder of that name
    // gives a block.
    QTest::newRow("missing file") << "<img src=\"../../i/none.png\">" << "";
    QTest::newRow("a folder") << "<img src=\"../../i\">" << "";
    QTest::newRow("no ) before ?>") << "<?php the_title( ?>" << "(0,0)-(19,0) t0: ";
    QTest::newRow("two blocks") << "<?php get_header(); ?>\n<div>\n<?php get_footer(); ?>\n"
                                << "(0,0)-(22,0) t0: get_header(); (0,2)-(22,2) t0: get_footer()";
    // Without "?>" the block shrinks to the five columns of "<?php" and carries no call.
    QTest::newRow("unterminated call") << "<?php the_title('a'" << "(0,0)-(5,0) t0: ";
}

void tst_InkwellTags::collector()
{
    QFETCH(QString, text);
    QFETCH(QString, wanted);
    const QString site = m_pKit->WorkDir() + QStringLiteral("/site/wp-content");
    // Creates the image that the rows refer to as WORK/site/wp-content/i/x.png.
    QVERIFY(writeAll(site + QStringLiteral("/i/x.png"), "png"));
    CTesselDoc *document = OpenAt(QStringLiteral("site/wp-content/themes/t1/index.php"), text);
    QVERIFY(document);
    const GRDocumentPtr parsed = m_pKit->Parsed(document);
    CWPThemeBlockCache cache;
    Collect(parsed, cache);
    const QString path = site + QStringLiteral("/themes/t1/index.php");
    // Checked apart from the blocks, because rows that expect no blocks could not otherwise tell a
    // collected file from one that was never collected.
    QVERIFY(cache.Has(path.toStdWString()));
    QCOMPARE(Describe(cache.Lookup(path.toStdWString())),
             QString(wanted).replace(QStringLiteral("WORK"), QDir::cleanPath(m_pKit->WorkDir())));
    // The same file by a path through another folder.
    const QString other = site + QStringLiteral("/themes/t2/../t1/index.php");
    // The folder t2 is not created here, so the cache has to resolve the ".." in the path text
    // itself.
    QCOMPARE(Describe(cache.Lookup(other.toStdWString())), Describe(cache.Lookup(path.toStdWString())));
    // The cache is a local variable while the document stays open until cleanup(), so the
    // collector must leave the document first.
    parsed->RemoveComponent(L"CWPThemePhpParser");
}

void tst_InkwellTags::collectorAfterTyping()
{
    // Many blocks: each keeps its calls after a keystroke above them all.
    QString text = QStringLiteral("<html>\n");
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("<p><?php the_title('<b>', '</b>'); ?></p>\n");
    CTesselDoc *document = OpenAt(QStringLiteral("theme/many.php"), text);
    QVERIFY(document);
    const GRDocumentPtr parsed = m_pKit->Parsed(document);
    CWPThemeBlockCache cache;
    Collect(parsed, cache);
    const std::wstring path = parsed->GetFilePath();
    const WPPhpBlocks before = cache.Lookup(path);
    QCOMPARE(int(before.size()), 5000);
    QCOMPARE(before[4999].begin, CTextPoint(3, 5000));
    QCOMPARE(before[4999].items.size(), size_t(1));
    QVERIFY(!cache.IsMoved(path));
    m_pKit->Type(document, CTextPoint(0, 1), QStringLiteral("x"));
    m_pKit->RunPendingPass(document);
    const WPPhpBlocks after = cache.Lookup(path);
    QCOMPARE(int(after.size()), 5000);
    // The first line moved one column, the others stayed.
    QCOMPARE(after[0].begin, CTextPoint(4, 1));
    QCOMPARE(after[0].items.at(0).call.start, CTextPoint(10, 1));
    QCOMPARE(after[1].begin, CTextPoint(3, 2));
    QCOMPARE(after[4999].items.at(0).call.args, before[4999].items.at(0).call.args);
    // A line break above: every block one line down.
    m_pKit->Replace(document, CTextPoint(0, 0), CTextPoint(0, 0), QStringLiteral("\n"));
    m_pKit->RunPendingPass(document);
    const WPPhpBlocks down = cache.Lookup(path);
    QCOMPARE(int(down.size()), 5000);
    // Marks blocks whose positions were carried along by edits since the last whole pass; the pass
    // at the end clears it.
    QVERIFY(cache.IsMoved(path));
    QCOMPARE(down[4999].begin, CTextPoint(3, 5001));
    // What was handed out before stays as it was.
    QCOMPARE(before[0].begin, CTextPoint(3, 1));
    // A whole pass reads the same as the moved blocks.
    parsed->Parse(1);
    QVERIFY(cache.Lookup(path) == down);
    QVERIFY(!cache.IsMoved(path));
    parsed->RemoveComponent(L"CWPThemePhpParser");
}

// --- the document manager ----------------------------------------------------------------

void tst_InkwellTags::equipping()
{
    // All three files share a folder path containing "php", so what counts is the kind of document
    // and not the path: the style sheet and the HTML page must stay bare.
    CTesselDoc *php = OpenAt(QStringLiteral("srv/php/site/index.php"), QStringLiteral("<?php echo 1;\n"));
    CTesselDoc *css = OpenAt(QStringLiteral("srv/php/site/style.css"), QStringLiteral("p { color: red; }\n"));
    CTesselDoc *html = OpenAt(QStringLiteral("srv/php/site/page.html"), QStringLiteral("<p>x</p>\n"));
    QVERIFY(php && css && html);
    const GRDocumentPtr parsed = m_pKit->Parsed(php);
    // Off, no site: nothing.
    QCOMPARE(Equipment(parsed), QStringLiteral("0 0 0"));
    Row()->Activate(true);
    // Switching on also equips documents that were open already.
    QCOMPARE(Equipment(parsed), QStringLiteral("1 1 1"));
    QCOMPARE(Equipment(m_pKit->Parsed(css)), QStringLiteral("0 0 0"));
    QCOMPARE(Equipment(m_pKit->Parsed(html)), QStringLiteral("0 0 0"));
    // A document opened while on.
    CTesselDoc *later = OpenAt(QStringLiteral("later.php"), QStringLiteral("<?php bloginfo('');\n"));
    QCOMPARE(Equipment(m_pKit->Parsed(later)), QStringLiteral("1 1 1"));
    // On again: one set.
    Row()->Activate(false);
    QCOMPARE(Equipment(parsed), QStringLiteral("0 0 0"));
    QCOMPARE(Equipment(m_pKit->Parsed(later)), QStringLiteral("0 0 0"));
    Row()->Activate(true);
    Row()->Activate(true);
    QCOMPARE(Equipment(parsed), QStringLiteral("1 1 1"));
    // Passes after switching off call nothing removed (the sanitizers watch this).
    Row()->Activate(false);
    m_pKit->Type(php, CTextPoint(0, 1), QStringLiteral("x"));
    m_pKit->RunPendingPass(php);
    parsed->Parse(1);
    QCOMPARE(Equipment(parsed), QStringLiteral("0 0 0"));
}

void tst_InkwellTags::siteDocuments()
{
    const QString site = m_pKit->WorkDir() + QStringLiteral("/wpsite");
    // The folder tree has to exist before the project is opened. No handler is activated in this
    // test: opening such a site is what switches the plug-in on.
    QVERIFY(QDir().mkpath(site + QStringLiteral("/wp-content/themes/t1")));
    QVERIFY(m_pKit->OpenProject(site));
    CTesselDoc *shown
        = OpenAt(QStringLiteral("wpsite/wp-content/themes/t1/index.php"), QStringLiteral("<?php wp_list_pages('');\n"));
    QVERIFY(shown);
    QCOMPARE(Equipment(m_pKit->Parsed(shown)), QStringLiteral("1 1 1"));
    // A project file the parser passes without an editor: the collector alone.
    const std::wstring header = (site + QStringLiteral("/wp-content/themes/t1/header.php")).toStdWString();
    auto *documents = dynamic_cast<TE::SyntaxParser::CGRDocManager *>(m_pKit->Parser()->GetDocManager());
    QVERIFY(documents);
    // The text is handed over directly; header.php is never written to disk.
    const GRDocumentPtr withoutEditor = documents->PassProjectFile(header, L"<?php get_header(); ?>\n");
    QVERIFY(withoutEditor);
    QVERIFY(!withoutEditor->HasEditor());
    // The argument parser and the completion handler serve typing, so a document without an editor
    // gets neither.
    QCOMPARE(Equipment(withoutEditor), QStringLiteral("0 1 0"));
    // Closing the site switches the plug-in off: nothing stays.
    m_pKit->CloseProject();
    QCOMPARE(Equipment(m_pKit->Parsed(shown)), QStringLiteral("0 0 0"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_InkwellTags)
#include "tst_inkwelltags.moc"
