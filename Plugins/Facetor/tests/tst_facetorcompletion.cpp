// Facetor's completion: the three data files' reading rules on the holders, and the code
// and markup handlers of the real plug-in (loaded by the plug-in kit with small data
// files of the test's) asked at carets in real views of JavaScript, TypeScript and HTML
// documents.

#include "Components/AJSACItemsGetter.h"

#include "App/App/PluginManager.h"
#include "App/tests/kit/PluginTestKit.h"
#include "JavaScript/JsDataFile.h"
#include "Linter/CAComponent.h"
#include "Linter/HtmlSyntaxChecker.h"

#include "Interface/IACManager.h"
#include "Interface/IPlugin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using TE::Base::CTextPoint;
using TE::Facetor::CAJSACItemsGetter;
using TE::Facetor::CAJSApiDescriptionKeeper;

namespace {

// Marks the caret in the test texts. It is exchanged for "^", the mark OpenWithCaret is given,
// before a document is opened.
const QChar kCaret(0x2038); // ‸

QStringList Texts(const TE::SyntaxParser::ACItems &items)
{
    QStringList texts;
    for (const TE::SyntaxParser::ACItemPtr &item : items)
        texts << QString::fromStdWString(item->GetText());
    return texts;
}

QStringList Texts(const std::vector<std::wstring> &names)
{
    QStringList texts;
    for (const std::wstring &name : names)
        texts << QString::fromStdWString(name);
    return texts;
}

// The answer of a query on the holders, as texts.
QStringList
Ask(const CAJSACItemsGetter &items, const CAJSApiDescriptionKeeper &keeper, const QString &query)
{
    // A query is "what:argument", split at the first colon: "methods:a" asks for the methods of
    // "a". Both "static" and "methods:" give an empty argument, which for methods and members
    // means the plain names.
    const QString what = query.section(QLatin1Char(':'), 0, 0);
    const std::wstring argument = query.section(QLatin1Char(':'), 1).toStdWString();
    TE::SyntaxParser::ACItems found;
    if (what == QLatin1String("methods")) {
        items.AddMethodItems(found, argument);
    } else if (what == QLatin1String("members")) {
        items.AddMemberItems(found, argument);
    } else if (what == QLatin1String("static")) {
        // Functions are added before values, so "copy" comes before "version" in the answer even
        // when the file lists the value first.
        items.AddStaticFunctionItems(found);
        items.AddStaticValueItems(found);
    } else if (what == QLatin1String("values")) {
        items.AddAttributeValueItems(found, argument);
    } else if (what == QLatin1String("elements")) {
        items.AddElementItems(found, argument, L"", L"", L"");
    } else if (what == QLatin1String("filters")) {
        items.AddElementItems(found, argument, L"", L"", L"filter");
    } else if (what == QLatin1String("tagattrs")) {
        // Looks at the last entry only. The text "no entry" keeps an empty table apart from an
        // entry that has no tag attributes.
        return items.Html().Entries().empty() ? QStringList{QStringLiteral("no entry")}
                                              : Texts(items.Html().Entries().back().tagAttributes);
    } else if (what == QLatin1String("tags")) {
        return Texts(items.Html().GetCustomTags());
    } else if (what == QLatin1String("attributes")) {
        return Texts(items.Html().GetCustomAttributes());
    } else if (what == QLatin1String("find")) {
        QStringList entries;
        for (const TE::Facetor::CAJSApiEntry &entry : keeper.FindByName(argument)) {
            QStringList params;
            for (const TE::Facetor::CAJSApiVersion &version : entry.signatures) {
                for (const TE::Facetor::CAJSApiParam &param : version.params)
                    params << QString::fromStdWString(param.name);
            }
            // One line per entry: name, value, type and kind, then description, usage and return
            // text in square brackets, then the parameters of all signatures in round ones. The
            // texts go into a single arg() call, so a "%1" inside one of them would not be taken
            // for a place marker.
            entries << QStringLiteral("%1 %2 %3 %4 [%5] [%6] [%7] (%8)")
                           .arg(QString::fromStdWString(entry.name),
                                QString::fromStdWString(entry.value),
                                QString::fromStdWString(entry.type),
                                entry.isFunction ? QStringLiteral("function")
                                                 : QStringLiteral("variable"),
                                QString::fromStdWString(entry.description),
                                QString::fromStdWString(entry.usage),
                                QString::fromStdWString(entry.returns),
                                params.join(QLatin1Char(',')));
        }
        return entries;
    }
    return Texts(found);
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    // WriteOnly replaces earlier contents, and the file is closed when the object leaves scope, so
    // a reader can open it as soon as this returns.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// One plug-in installation and one kit serve all the tests. Qt Test runs initTestCase first,
// cleanupTestCase last and the test slots between them in order of declaration, and each slot
// ending in _data fills the rows for the slot it is named after. A new test that needs the
// installed data file as it was copied belongs before toTheHtmlChecker.
class tst_FacetorCompletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loaders_data();
    void loaders();
    void contexts_data();
    void contexts();
    void markup_data();
    void markup();
    void carets_data();
    void carets();
    void choosing_data();
    void choosing();
    void toTheHtmlChecker();

private:
    // The handler's answer at the caret (‸) of the text in a new file of that name:
    // whether it filled, and the items.
    bool
    Ask(const QString &name, const QString &text, const std::wstring &handler, QStringList &items);

    // Declared before the kit, so the folder the plug-in was installed from is removed only after
    // the kit is gone.
    QTemporaryDir m_install;
    std::unique_ptr<CPluginTestKit> m_pKit;
    // Raised for each document opened, so that two rows with the same name never share a file: the
    // third "a.js" might be "7-a.js".
    int m_nFile = 0;
};

void tst_FacetorCompletion::initTestCase()
{
    // A failed check here leaves the function, and Qt Test then skips the test slots, so they can
    // rely on a started kit and an active plug-in.
    QVERIFY(m_install.isValid());
    // The real plug-in beside the test's own data folder.
    const QString library
        = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libFacetor.so");
    QVERIFY(QFile::copy(library, m_install.filePath(QStringLiteral("libFacetor.so"))));
    QVERIFY(QDir().mkpath(m_install.filePath(QStringLiteral("FacetorData"))));
    for (const char *file : {"ajsac.xml", "ajsdirective.xml", "ajsapidescr.xml"})
        QVERIFY(QFile::copy(
            QStringLiteral(TESSEL_FACETOR_TEST_DATA "/FacetorData/") + QLatin1String(file),
            m_install.filePath(QStringLiteral("FacetorData/")) + QLatin1String(file)));
    // The markup loader throws without "ICAComponent" and toTheHtmlChecker reads that component,
    // so the linter has to be part of the kit.
    CPluginTestKit::SOptions options;
    options.linter = true;
    options.help = true;
    options.project = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    QVERIFY(m_pKit->InstallPlugin(m_install.filePath(QStringLiteral("libFacetor.so"))));
    QVERIFY(m_pKit->Start());
    TE::SDK::IPlugin *plugin = m_pKit->Plugins()->GetPlugin(L"Facetor Plugin");
    QVERIFY(plugin);
    TE::SDK::IPluginActivateHandler *row = plugin->GetActivateHandlers().at(0);
    // The row may already be active after the start, so it is switched on only when needed. The
    // check that follows covers both cases.
    if (!row->IsActive())
        row->Activate(true);
    QVERIFY(row->IsActive());
}

void tst_FacetorCompletion::cleanupTestCase()
{
    // Takes the kit down while the installation folder still exists, without waiting for the test
    // object's destruction.
    m_pKit.reset();
}

// Each row gives a file name, which selects the reader, the XML to put inside a root element, a
// query for the free Ask function and the texts it should answer.
void tst_FacetorCompletion::loaders_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    const QString ac = QStringLiteral("ajsac");
    const QString directive = QStringLiteral("ajsdirective");
    const QString descr = QStringLiteral("ajsapidescr");

    // Only the object's own name and its dot are removed: "a." goes from "a.b.c" and "b.c" stays
    // whole.
    QTest::newRow("a.b.c after $a.") << ac << "<method name='a.b.c'/>"
                                     << "methods:a" << QStringList{"b.c"};
    QTest::newRow("plain texts after $ alone") << ac << "<method name='a'/><method name='a.b.c'/>"
                                               << "methods:" << QStringList{"a", "a.b.c"};
    // "Provider." starts at index 1 of "xProvider.y", which keeps that text out of the plain list.
    // In "Provider.x" it starts at index 0, so the text is offered.
    QTest::newRow("xProvider.y not after $ alone")
        << ac << "<member name='xProvider.y'/><member name='Provider.x'/><member name='m'/>"
        << "members:" << QStringList{"Provider.x", "m"};
    QTest::newRow("xProvider.y after $xProvider.")
        << ac << "<member name='xProvider.y'/><member name='x.z'/>"
        << "members:xProvider" << QStringList{"y"};
    QTest::newRow("statics, duplicates kept")
        << ac << "<staticv name='version'/><staticf name='copy'/><staticf name='copy'/>"
        << "static" << QStringList{"copy", "copy", "version"};
    // An element without a name is not skipped: it gives an item whose text is empty.
    QTest::newRow("no name: an empty text") << ac << "<staticf/>"
                                            << "static" << QStringList{""};
    // The third element breaks off inside its attribute. Elements are taken as they are read, so
    // the two before it are kept.
    QTest::newRow("malformed: what came before stays")
        << ac << "<staticf name='a'/><staticf name='b'/><staticf name="
        << "static" << QStringList{"a", "b"};
    // The loaders slot writes no file for this name, so the reader is given a path that does not
    // exist and the holder stays empty.
    QTest::newRow("missing file") << QStringLiteral("missing") << ""
                                  << "static" << QStringList{};

    // A bar at the end adds no empty piece, while two bars in a row, as in the next row, do leave
    // one between them.
    QTest::newRow("tagattr a|b|") << directive << "<element name='e'/><tagattr val='a|b|'/>"
                                  << "tagattrs" << QStringList{"a", "b"};
    QTest::newRow("tagattr a||b") << directive << "<element name='e'/><tagattr val='a||b'/>"
                                  << "tagattrs" << QStringList{"a", "", "b"};
    // With no entry to belong to, the attribute is dropped. It is not saved for the entry that
    // follows.
    QTest::newRow("tagattr before any entry")
        << directive << "<tagattr val='a'/><element name='e'/>"
        << "tagattrs" << QStringList{};
    QTest::newRow("global x") << directive << "<global name='g' val='x'/>"
                              << "values:g" << QStringList{"x"};
    // An empty value adds nothing to the list, where one might expect a single empty text.
    QTest::newRow("global empty") << directive << "<global name='g' val=''/>"
                                  << "values:g" << QStringList{};
    // The second "m" starts no new list but makes the first one current again, so "2" joins "1"
    // there and does not go to "o".
    QTest::newRow("second attr keeps its values and is current")
        << directive
        << "<element name='e'/><attr name='m'/><val name='1'/><attr name='o'/><attr name='m'/><val "
           "name='2'/>"
        << "values:m" << QStringList{"1", "2"};
    // A global clears the list already kept under its name before adding its values. Here it has
    // none to add, so "1" is gone and nothing replaces it.
    QTest::newRow("global of that name empties it")
        << directive
        << "<element name='e'/><attr name='m'/><val name='1'/><global name='m' val=''/>"
        << "values:m" << QStringList{};
    QTest::newRow("values of an exact name only")
        << directive << "<global name='ng-model' val='a'/>"
        << "values:NG-MODEL" << QStringList{};
    // Both entries name their attribute twice, to show the difference: names in the entry called
    // "tag" become custom tags and keep their duplicates, names elsewhere become custom attributes
    // and are kept once.
    const QString customs
        = QStringLiteral("<element name='tag'><attr name='v'/><attr name='v'/></element>"
                         "<element name='e'><attr name='w'/><attr name='w'/></element>");
    QTest::newRow("attr in the tag entry: a tag each time")
        << directive << customs << "tags" << QStringList{"v", "v"};
    QTest::newRow("attr elsewhere: an attribute once")
        << directive << customs << "attributes" << QStringList{"w"};
    QTest::newRow("attr before any entry: attribute and its list")
        << directive << "<attr name='w'/><val name='1'/>"
        << "values:w" << QStringList{"1"};
    // Whether a name is a tag or an attribute is settled when it is read. The "tag" entry opens
    // only afterwards, so "w" remains an attribute.
    QTest::newRow("attr before any entry counts as custom")
        << directive << "<attr name='w'/><element name='tag'/>"
        << "attributes" << QStringList{"w"};
    // For "div" the entries "d" and "a" match, the second through its tag "any", while "f" and "s"
    // do not. With the extra "filter" only "f" is used, whatever tag is asked for, and the "any"
    // entry is left out too.
    const QString entries = QStringLiteral(
        "<element name='d'><tag name='div'/><attr name='d1'/></element>"
        "<element name='a'><tag name='any'/><attr name='a1'/><attr name='a2'/></element>"
        "<element name='f'><tag name='filter'/><attr name='currency'/></element>"
        "<element name='s'><tag name='span'/><attr name='s1'/></element>");
    QTest::newRow("entries of the tag and any, in file order")
        << directive << entries << "elements:div" << QStringList{"d1", "a1", "a2"};
    QTest::newRow("in a filter expression the filter entries only")
        << directive << entries << "filters:div" << QStringList{"currency"};

    // Both entries are found under the key "get", yet each keeps its name as written. The first
    // has no type, which is why two spaces stand before "function".
    QTest::newRow("names differing in case, file order")
        << descr
        << "<function name='Get' value='a.Get'/><variable name='get' value='b.get' "
           "type='property'/>"
        << "find:get"
        << QStringList{"Get a.Get  function [] [] [] ()",
                       "get b.get property variable [] [] [] ()"};
    // The XML reader turns "&amp;lt;" into "&lt;", and the keeper then decodes that to "<" in
    // description, parameters and usage. The return text skips the second step and stays
    // "&lt;T&gt;". The description before the first function belongs to no entry and is ignored.
    QTest::newRow("desc, param, usage decoded; return as written")
        << descr
        << "<desc value='x'/><function name='f' value='v' type='method'>"
           "<desc value='&amp;lt;b&amp;gt;d'/><param value='p: Array.&amp;lt;T&amp;gt;'/><param "
           "value='q'/>"
           "<usage value='f(&amp;lt;p&amp;gt;)'/><return value='&amp;lt;T&amp;gt;'/></function>"
        << "find:f"
        << QStringList{"f v method function [<b>d] [f(<p>)] [&lt;T&gt;] (p: Array.<T>,q)"};
    // The lookup does not lower its argument, so callers have to. The tooltip's parsers do this
    // with LowerTipText before they return a name.
    QTest::newRow("lower-case key only") << descr << "<function name='Get'/>"
                                         << "find:Get" << QStringList{};
}

void tst_FacetorCompletion::loaders()
{
    QFETCH(QString, file);
    QFETCH(QString, xml);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file + QStringLiteral(".xml"));
    if (file != QLatin1String("missing"))
        QVERIFY(WriteFile(path, "<?xml version=\"1.0\"?>\n<data>" + xml.toUtf8() + "</data>"));
    // Fresh holders for each row, so nothing read for one row can show up in another.
    CAJSACItemsGetter items;
    CAJSApiDescriptionKeeper keeper;
    // Reading by path goes round Load, so the holders need no application here. The markup data is
    // read into the getter inside items, which is where the queries look for it.
    if (file == QLatin1String("ajsdirective"))
        TE::PluginLib::ReadDataFileAt(path, &items.Html());
    else if (file == QLatin1String("ajsapidescr"))
        TE::PluginLib::ReadDataFileAt(path, &keeper);
    else
        TE::PluginLib::ReadDataFileAt(path, &items);
    // The leading "::" is needed: inside the class the plain name means the member Ask, which
    // hides the free function.
    QCOMPARE(::Ask(items, keeper, query), expected);
}

bool tst_FacetorCompletion::Ask(const QString &name,
                                const QString &text,
                                const std::wstring &handlerName,
                                QStringList &items)
{
    // The mark is exchanged at its own position, so the text on both sides stays as the row gives
    // it. Each text passed in must contain one mark.
    QString written = text;
    const int caretAt = written.indexOf(kCaret);
    written.remove(caretAt, 1);
    written.insert(caretAt, QLatin1Char('^'));
    CTextPoint caret;
    // The number goes in front, so the name keeps its extension, as in "3-a.ts", and rows can
    // choose the document's language by it.
    CTesselDoc *document = m_pKit->OpenWithCaret(
        m_pKit->WorkDir() + QStringLiteral("/%1-%2").arg(++m_nFile).arg(name), written, &caret);
    if (!document) {
        // The reason is put among the items because the callers compare these first, so a failed
        // row shows it in its message.
        items << QStringLiteral("not opened");
        return false;
    }
    const TE::SyntaxParser::ACHandlerPtr handler = m_pKit->CompletionHandler(document, handlerName);
    bool filled = false;
    if (!handler) {
        items << QStringLiteral("no handler");
    } else {
        // GetItems is asked only after FillItems has answered true. Otherwise the list stays
        // empty, which is what the rows with false expect.
        filled = handler->FillItems(caret);
        TE::SyntaxParser::ACItems found;
        if (filled)
            handler->GetItems(found, caret.x, caret.y);
        items = Texts(found);
    }
    m_pKit->Close(document);
    return filled;
}

void tst_FacetorCompletion::contexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QStringList>("expected");
    // These lists follow the test's own ajsac.xml, so a change there has to be repeated here. The
    // "http" list is what remains of the texts in "top" that begin with "http." once that is
    // removed: "http.get" gives "get", while plain "http" has no dot and drops out.
    const QStringList statics{"module", "copy", "version"};
    const QStringList top{"a", "http.get", "http.post", "http", "http.defaults", "Provider.z"};
    const QStringList http{"get", "post", "defaults"};
    const QStringList filters{"first", "odd", "not", "has"};
    const QStringList framework{"angular"};
    const QString js = QStringLiteral("a.js");

    // The typed "mo" does not narrow the answer: the handler offers the whole list for the place
    // where the caret stands.
    QTest::newRow("angular.") << js << "angular.mo‸" << true << statics;
    QTest::newRow("angular. in TypeScript")
        << QStringLiteral("a.ts") << "let m = angular.mo‸;" << true << statics;
    QTest::newRow("angular. in a page's script")
        << QStringLiteral("a.html") << "<script>\nangular.‸\n</script>" << true << statics;
    // True with no items means that the handler recognised the place but has nothing to offer,
    // unlike the false of "a first dot".
    QTest::newRow("angular.module.") << js << "angular.module.‸" << true << QStringList{};
    QTest::newRow("$") << js << "x = $‸" << true << top;
    QTest::newRow("$http.") << js << "$http.g‸" << true << http;
    QTest::newRow("$http .") << js << "$http .g‸" << true << http;
    QTest::newRow("after =") << js << "x = an‸" << true << framework;
    QTest::newRow("after :") << js << "var o = {a: an‸};" << true << framework;
    QTest::newRow("at the text's start") << js << "‸x = 1;" << true << framework;
    QTest::newRow("a first dot") << js << "  .‸" << false << QStringList{};
    QTest::newRow("$.") << js << "$.‸" << true << QStringList{};
    QTest::newRow("selector filter of $") << js << "$('div:fi‸')" << true << filters;
    QTest::newRow("selector filter of angular") << js << "angular('x:‸')" << true << filters;
    QTest::newRow("selector without :") << js << "$('div fi‸')" << true << QStringList{};
    QTest::newRow("argument of angular.module")
        << js << "angular.module('‸')" << true << QStringList{};
    QTest::newRow("argument of $.get") << js << "$.get('‸')" << true << QStringList{};
    QTest::newRow("a string of another call") << js << "f('‸')" << false << QStringList{};
    // The caret stands at column 1006: three characters for the call's start, a thousand letters,
    // then ":fi". The selector's beginning must still be found from there.
    QTest::newRow("selector past column 1000")
        << js << QStringLiteral("$('%1:fi‸')").arg(QString(1000, QLatin1Char('d'))) << true
        << filters;
    // The quote on the first line is never closed, and thirty more lines follow before "$http.".
    // The caret must still count as code and not as the inside of a string.
    QString open = QStringLiteral("x = 'open");
    for (int line = 0; line < 30; ++line)
        open += QStringLiteral("\n  and on");
    QTest::newRow("a string left open over many lines")
        << js << open + QStringLiteral("\n$http.‸") << true << http;
    QTest::newRow("CSS") << QStringLiteral("a.css") << "a { angular.‸ }" << false << QStringList{};
}

void tst_FacetorCompletion::contexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, filled);
    QFETCH(QStringList, expected);
    QStringList items;
    const bool answered = Ask(name, text, L"CAJSACHandler", items);
    // Items are compared before the flag, since a difference in the lists says more about what
    // went wrong, including a document that did not open.
    QCOMPARE(items, expected);
    QCOMPARE(answered, filled);
}

void tst_FacetorCompletion::markup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QStringList>("expected");
    const QString html = QStringLiteral("a.html");
    const QStringList filters{"currency", "date"};

    // The first two names are offered for every tag asked about here, and the last one belongs to
    // the tag itself. The span row below has the same two and a last name of its own.
    QTest::newRow("in a start tag")
        << html << "<div ‸" << true << QStringList{"ng-click", "ng-model", "ng-div-only"};
    QTest::newRow("in a complete start tag") << html << "<p><span ‸></span></p>" << true
                                             << QStringList{"ng-click", "ng-model", "ng-span-only"};
    // No tag name has been typed after the "<", and the attributes offered are those of the
    // surrounding div.
    QTest::newRow("after < in a div's content")
        << html << "<div>x <‸</div>" << true << QStringList{"ng-click", "ng-model", "ng-div-only"};
    QTest::newRow("right before <") << html << "<div ‸<p>x</p>" << false << QStringList{};
    QTest::newRow("in a value") << html << "<div ng-model=\"‸\"></div>" << true
                                << QStringList{"$ctrl", "$root"};
    QTest::newRow("filter") << html << "<p>{{ price | ‸}}</p>" << true << filters;
    QTest::newRow("filter of a dotted name")
        << html << "<p>{{ item.price | ‸}}</p>" << true << filters;
    // The filters are offered right after the bar and its blank. Once letters of a name follow,
    // the handler answers false.
    QTest::newRow("filter being typed")
        << html << "<p>{{ price | cur‸}}</p>" << false << QStringList{};
    QTest::newRow("single brace") << html << "<p>{ price | ‸}</p>" << false << QStringList{};
    QTest::newRow("CSS") << html << "<style>\na { col‸ }\n</style>" << false << QStringList{};
    QTest::newRow("PHP") << QStringLiteral("a.php") << "<p><?php echo 1;‸ ?></p>" << false
                         << QStringList{};
    QTest::newRow("at the text's start") << html << "‸<div></div>" << false << QStringList{};
}

void tst_FacetorCompletion::markup()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, filled);
    QFETCH(QStringList, expected);
    QStringList items;
    const bool answered = Ask(name, text, L"CAJSMHtmlACHandler", items);
    QCOMPARE(items, expected);
    QCOMPARE(answered, filled);
}

void tst_FacetorCompletion::carets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("line");
    QTest::newRow("script, past the last line") << "a.js"
                                                << "$http.g" << 0 << 5;
    QTest::newRow("script, past the line's end") << "a.js"
                                                 << "x = 1;\ny" << 40 << 0;
    QTest::newRow("script, before the line's start") << "a.js"
                                                     << "$('a:b')" << -5 << 0;
    QTest::newRow("script, before the start") << "a.js"
                                              << "$http.g" << -1 << -1;
    QTest::newRow("page, past the last line") << "a.html"
                                              << "<p>{{ a | }}</p>" << 0 << 5;
    QTest::newRow("page, past the line's end") << "a.html"
                                               << "<p>{{ a | }}</p>" << 40 << 0;
    QTest::newRow("page, before the line's start") << "a.html"
                                                   << "<div id=x></div>" << -5 << 0;
    QTest::newRow("page, before the start") << "a.html"
                                            << "<div " << -1 << -1;
}

// Carets off the text: no items, no failure.
void tst_FacetorCompletion::carets()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, line);
    CTextPoint caret;
    // The mark at the front is there only because the kit's opening call takes a marked text. The
    // handlers are asked at the row's column and line instead.
    CTesselDoc *document = m_pKit->OpenWithCaret(
        m_pKit->WorkDir() + QStringLiteral("/%1-%2").arg(++m_nFile).arg(name),
        QLatin1Char('^') + text,
        &caret);
    QVERIFY(document);
    for (const std::wstring &handlerName :
         {std::wstring(L"CAJSACHandler"), std::wstring(L"CAJSMHtmlACHandler")}) {
        const TE::SyntaxParser::ACHandlerPtr handler
            = m_pKit->CompletionHandler(document, handlerName);
        QVERIFY(handler);
        TE::SyntaxParser::ACItems found;
        if (handler->FillItems(column, line))
            handler->GetItems(found, column, line);
        // Only the plain-name list may come from a caret beyond the text.
        QVERIFY2(found.size() <= 1, qPrintable(Texts(found).join(QLatin1Char(' '))));
    }
    m_pKit->Close(document);
}

void tst_FacetorCompletion::choosing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("chosen");
    // A function item brings its own brackets, so "module" is inserted as "module()".
    QTest::newRow("a function") << "a.js"
                                << "angular.mo‸"
                                << "module"
                                << "angular.module()";
    // With a bracket already after the word, none are added. The whole word "copy" is replaced,
    // including the "py" behind the caret.
    QTest::newRow("a function before (") << "a.js"
                                         << "angular.co‸py(x)"
                                         << "module"
                                         << "angular.module(x)";
    QTest::newRow("a value") << "a.js"
                             << "angular.‸"
                             << "version"
                             << "angular.version";
    QTest::newRow("a member with its dot") << "a.js"
                                           << "$http.de‸"
                                           << "defaults"
                                           << "$http.defaults";
    // Only the "o" after the colon counts as the word here, so the "p:" in front of it stays.
    QTest::newRow("a filter value") << "a.js"
                                    << "$('p:o‸')"
                                    << "odd"
                                    << "$('p:odd')";
    // The caret stands before the word, and all of "ng-cl-x" is replaced. Were "-" not part of the
    // word, "-cl-x" would be left behind.
    QTest::newRow("in a hyphenated word") << "a.html"
                                          << "<div ‸ng-cl-x></div>"
                                          << "ng-model"
                                          << "<div ng-model></div>";
    QTest::newRow("a page's filter") << "a.html"
                                     << "<p>{{ p | ‸}}</p>"
                                     << "currency"
                                     << "<p>{{ p | currency}}</p>";
}

// The chosen item replaces the word at the caret, "-" included, and one undo takes it back.
void tst_FacetorCompletion::choosing()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, item);
    QFETCH(QString, chosen);
    QString written = text;
    written.replace(kCaret, QLatin1Char('^'));
    CTextPoint caret;
    CTesselDoc *document = m_pKit->OpenWithCaret(
        m_pKit->WorkDir() + QStringLiteral("/%1-%2").arg(++m_nFile).arg(name), written, &caret);
    QVERIFY(document);
    QString after;
    CTextPoint afterCaret;
    // Gives back the text after the undo, while the text after the choice arrives through the
    // pointer, so one call serves both comparisons.
    const QString undone = m_pKit->ChooseThenUndo(document, caret, item, &after, &afterCaret);
    // Closed before the comparisons, because a failing QCOMPARE leaves the function at once and
    // the document would stay open for the rows that follow.
    m_pKit->Close(document);
    QCOMPARE(after, chosen);
    QCOMPARE(undone, QString(text).remove(kCaret));
}

// The markup data's custom tags and attributes reach the code analyzer's HTML checker as
// the plug-in loads; a malformed file tells it nothing, a missing one fails nothing.
// (Last: it rewrites the installed data file.)
void tst_FacetorCompletion::toTheHtmlChecker()
{
    auto *analyzer = dynamic_cast<TE::Linter::CCAComponent *>(
        m_pKit->App()->GetComponent(L"ICAComponent").get());
    QVERIFY(analyzer);
    const TE::Linter::CHtmlCustomItemsKeeper *keeper = analyzer->GetCustomItemsKeeper();
    // These names come from the installed markup file. "ng-view" is known as a tag only, and
    // "ng-clack" is a near miss that must not be accepted for resembling "ng-click".
    QVERIFY(keeper->IsCustomAttribute(L"ng-click"));
    QVERIFY(keeper->IsCustomAttribute(L"currency"));
    QVERIFY(keeper->IsCustomTag(L"ng-view"));
    QVERIFY(!keeper->IsCustomAttribute(L"ng-view"));
    QVERIFY(!keeper->IsCustomAttribute(L"ng-clack"));

    // Load looks for its data under the application's path, so the file is changed there and not
    // in the folder the plug-in was installed from.
    const QString installed = QString::fromStdWString(m_pKit->App()->GetAppPath())
                              + QStringLiteral("/Plugins/FacetorData/ajsdirective.xml");
    QVERIFY(QFile::exists(installed));
    QVERIFY(QFile::remove(installed));
    // The text ends inside an element, after one complete tag name and one complete attribute name
    // have been read.
    QVERIFY(WriteFile(installed,
                      "<ajsdirective><element name='tag'><attr name='ng-broken-tag'/></element>"
                      "<element name='e'><attr name='ng-broken'/><attr"));
    TE::Facetor::CAJSMHtmlACItemsGetter malformed;
    malformed.Load(m_pKit->App(), nullptr);
    // The getter did take in the attribute before the error, so its absence from the checker shows
    // that Load withheld it, not that nothing was read.
    QCOMPARE(Texts(malformed.GetCustomAttributes()), QStringList{"ng-broken"});
    QVERIFY(!keeper->IsCustomAttribute(L"ng-broken"));
    QVERIFY(!keeper->IsCustomTag(L"ng-broken-tag"));

    QVERIFY(QFile::remove(installed));
    TE::Facetor::CAJSMHtmlACItemsGetter missing;
    // Must return normally: an exception for the missing file would fail the test here.
    missing.Load(m_pKit->App(), nullptr);
    QVERIFY(missing.GetCustomAttributes().empty());

    // A well-formed file at the same path does reach the checker, which shows that the refusals
    // above came from the broken text and not from the path or the separate getter. The keeper
    // fetched at the start sees the new name too.
    QVERIFY(WriteFile(
        installed,
        "<ajsdirective><element name='e'><attr name='ng-late'/></element></ajsdirective>"));
    TE::Facetor::CAJSMHtmlACItemsGetter late;
    late.Load(m_pKit->App(), nullptr);
    QVERIFY(keeper->IsCustomAttribute(L"ng-late"));
}

// The .moc file has to be included below because the Q_OBJECT class is declared in this source
// file and not in a header.
TESSEL_PLUGIN_KIT_MAIN(tst_FacetorCompletion)
#include "tst_facetorcompletion.moc"
