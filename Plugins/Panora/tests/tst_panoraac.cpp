// Panora's completion in the plug-in test kit, on the real parser, editor buffer and code
// analyzer, with the data the plug-in ships: what its JavaScript and HTML handlers list
// at the caret, what the items write into the view, and the HTML checker accepting Vue's
// tags and attributes once the plug-in is loaded.

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "PluginLib/JavaScript/tests/HtmlCheckerErrors.h"

#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using TE::Base::CTextPoint;
using TE::SyntaxParser::ACItemPtr;
using TE::SyntaxParser::ACItems;

namespace {

// The order counts, since the lists are compared as joined text and itemsGroupAndType picks
// entries by position. A "()" marks the items of type "VJSMember", as Listed writes them.
const QStringList kStatics{"extend()",
                           "nextTick()",
                           "set()",
                           "delete()",
                           "directive()",
                           "filter()",
                           "component()",
                           "use()",
                           "mixin()",
                           "compile()",
                           "observable()",
                           "util",
                           "version",
                           "config"};
const QStringList kConfig{"silent",
                          "optionMergeStrategies",
                          "devtools",
                          "productionTip",
                          "performance",
                          "errorHandler()",
                          "warnHandler()",
                          "ignoredElements",
                          "keyCodes",
                          "async"};
const QStringList kTags{"component", "keep-alive", "slot", "transition", "transition-group"};
const QStringList kDirectives{"v-bind",
                              "v-cloak",
                              "v-else",
                              "v-else-if",
                              "v-for",
                              "v-html",
                              "v-if",
                              "v-model",
                              "v-on",
                              "v-once",
                              "v-pre",
                              "v-show",
                              "v-slot",
                              "v-text"};
// Expected alone after a plain ":" and behind the events after "v-on:".
const QStringList kBindable{"class",
                            "false-value",
                            "is",
                            "key",
                            "name",
                            "ref",
                            "slot",
                            "style",
                            "true-value",
                            "type",
                            "value"};

// The names of the elements of a shipped data file, in file order ("option",
// "event"); with type, only those of that type.
QStringList DataNames(const QString &file, const QString &element, const QString &type = QString())
{
    // The expectations come from the shipped file itself, so entries added to the data need no
    // change here.
    QFile data(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/PanoraData/")
               + file);
    // The marker makes a missing file show up as a mismatch instead of as an empty expectation.
    if (!data.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    QStringList names;
    QXmlStreamReader reader(&data);
    while (!reader.atEnd()) {
        // When no type is passed, the empty default equals the value of a missing attribute, so
        // elements that do carry a type are left out. The read has to stand first in the
        // condition, since name and attributes belong to the token just read.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element
            && reader.attributes().value(QStringLiteral("type")) == type)
            names << reader.attributes().value(QStringLiteral("name")).toString();
    }
    return names;
}

} // namespace

// One loaded plug-in serves the whole run, and Qt Test calls the slots in the order they are
// declared. That is why the test that switches the handlers off comes last and switches them on
// again.
class tst_PanoraAC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void code_data();
    void code();
    void html_data();
    void html();
    void itemsGroupAndType();
    void completion_data();
    void completion();
    void checkerAcceptsVue();
    void offWithoutHandlers();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // What the handler of that name lists at the caret ("^" in text), in a new file of
    // that extension; "<declined>" when it does not serve the caret.
    QStringList Listed(const QString &extension,
                       const QString &text,
                       const std::wstring &handlerName,
                       ACItems *out = nullptr)
    {
        // Each call opens a file with a fresh number, "t1.js", "t2.html" and so on, so no test
        // meets the text of another.
        CTextPoint caret;
        CTesselDoc *document = Kit()->OpenWithCaret(
            Kit()->WorkDir() + QStringLiteral("/t%1.").arg(++m_nDocuments) + extension,
            text,
            &caret);
        if (!document)
            return {QStringLiteral("<not opened>")};
        const TE::SyntaxParser::ACHandlerPtr handler
            = Kit()->CompletionHandler(document, handlerName);
        QStringList texts;
        // No handler, a declined caret and an accepted caret without items give three different
        // results, so a test can tell them apart.
        if (!handler) {
            texts << QStringLiteral("<no handler>");
        } else if (!handler->FillItems(caret.x, caret.y)) {
            // FillItems has to come before GetItems, because it reads the context that the HTML
            // handler's list is built from.
            texts << QStringLiteral("<declined>");
        } else {
            ACItems items;
            handler->GetItems(items, caret.x, caret.y);
            for (const ACItemPtr &item : items)
                texts << QString::fromStdWString(item->GetText())
                             + (item->GetType() == L"VJSMember" ? QStringLiteral("()") : QString());
            // The caller's list is filled only when the caret was served; otherwise it stays as it
            // was.
            if (out)
                *out = items;
        }
        Kit()->Close(document);
        return texts;
    }
    // The HTML checker's errors in the text, each "code:covered text".
    QStringList HtmlErrors(const QString &text) const;

    CFrameworkPluginFixture m_fixture;
    // Shared by Listed and completion(), whose files differ in their first letter as well.
    int m_nDocuments = 0;
};

void tst_PanoraAC::initTestCase()
{
    // The linter is asked for before the start, for the tests that query the HTML checker.
    m_fixture.UseLinter();
    QVERIFY2(m_fixture.Start(
                 {QStringLiteral("libPanora.so"), L"Panora Plugin", L"Panora", {}, QString()}),
             qPrintable(m_fixture.Error()));
    // The completion tests need an active handler; offWithoutHandlers shows that none is found
    // otherwise.
    m_fixture.Handler(0)->Activate(true);
    QVERIFY(m_fixture.Handler(0)->IsActive());
}

void tst_PanoraAC::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_PanoraAC::code_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    // The file keeps its own order while the handler lists options by name, hence the sort. "Vue"
    // is added after sorting because classes follow the options.
    QStringList topLevel = DataNames(QStringLiteral("vjsac.xml"), QStringLiteral("option"));
    std::sort(topLevel.begin(), topLevel.end());
    topLevel << QStringLiteral("Vue");
    // What a variable made with new Vue offers. "$createElement" has no "()" because its item is
    // not of the function type.
    const QStringList instance{"$data",       "$props",         "$parent",       "$root",
                               "$children",   "$options",       "$emit",         "$el",
                               "$refs",       "$slots",         "$scopedSlots",  "$isServer",
                               "$ssrContext", "$vnode",         "$attrs",        "$listeners",
                               "$mount()",    "$forceUpdate()", "$destroy()",    "$set()",
                               "$delete()",   "$watch()",       "$on()",         "$once()",
                               "$off()",      "$nextTick()",    "$createElement"};

    // The typed "ne" does not narrow the list: the handler returns the full set of static members.
    QTest::newRow("Vue.ne") << "js"
                            << "Vue.ne^" << kStatics;
    // The name "vm" gets Vue's static members without any declaration in the text.
    QTest::newRow("vm.ne") << "js"
                           << "vm.ne^" << kStatics;
    // A blank between the name and the dot does not break the chain.
    QTest::newRow("Vue .ne") << "js"
                             << "Vue .ne^" << kStatics;
    QTest::newRow("Vue. in TypeScript") << "ts"
                                        << "let v = Vue.^" << kStatics;
    QTest::newRow("Vue.config.") << "js"
                                 << "Vue.config.^" << kConfig;
    // One name beyond an object is still an accepted caret, only with nothing to list.
    QTest::newRow("Vue.config.x.") << "js"
                                   << "Vue.config.x.^" << QStringList{};
    QTest::newRow("no dot: options, then classes") << "js"
                                                   << "ne^" << topLevel;
    // The declared type leads to the instance members here, not to the static ones.
    QTest::newRow("a variable made with new Vue") << "js"
                                                  << "var app = new Vue({});\napp.^" << instance;
    // A variable known to be of another type is declined, while the undeclared name in the next
    // row is accepted with an empty list.
    QTest::newRow("a variable of another type")
        << "js"
        << "var x = new Foo();\nx.^" << QStringList{"<declined>"};
    QTest::newRow("an undeclared name") << "js"
                                        << "y.^" << QStringList{};
    // The dot is too far above the caret to count as its owner, so "ne" is completed like a name
    // standing alone.
    QTest::newRow("eleven lines up") << "js"
                                     << "Vue.\n\n\n\n\n\n\n\n\n\n\nne^" << topLevel;
    // Only the text before the caret matters; the "Vue." behind it does not turn this into a
    // member list.
    QTest::newRow("the text's start") << "js"
                                      << "^Vue." << topLevel;
    // An empty file has no code area yet.
    QTest::newRow("an empty file") << "js"
                                   << "^" << QStringList{"<declined>"};
    QString chain;
    // Builds "n0.n1." up to "n999.", so that the caret follows the last dot of a very long chain.
    // With or without "Vue." in front, the handler must come through with an empty list.
    for (int i = 0; i < 1000; ++i)
        chain += QStringLiteral("n%1.").arg(i);
    QTest::newRow("a chain of 1,000 names") << "js" << chain + QStringLiteral("^") << QStringList{};
    QTest::newRow("Vue's chain of 1,000 names")
        << "js" << QStringLiteral("Vue.") + chain + QStringLiteral("^") << QStringList{};
    // The language at the caret decides, not the file's extension: a script block in an HTML file
    // is completed like a script file.
    QTest::newRow("a script in HTML") << "html"
                                      << "<script>\nVue.ne^\n</script>" << kStatics;
    QTest::newRow("HTML outside a script") << "html"
                                           << "<p>Vue.^</p>" << QStringList{"<declined>"};
}

void tst_PanoraAC::code()
{
    QFETCH(QString, extension);
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    // Joining the lists makes a failure print both in full, and it compares the order along with
    // the names.
    QCOMPARE(Listed(extension, text, L"CVJSACHandler").join(QLatin1Char(' ')),
             items.join(QLatin1Char(' ')));
}

void tst_PanoraAC::html_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    // Read from the data in file order, which is the order the handler must list them in.
    const QStringList events
        = DataNames(QStringLiteral("vjsdirective.xml"), QStringLiteral("event"));
    // The props of the transition tag, which must come before the events when "@" is typed in it.
    const QStringList transitionProps{"name",
                                      "appear",
                                      "css",
                                      "mode",
                                      "type",
                                      "duration",
                                      "enter-class",
                                      "enter-active-class",
                                      "enter-to-class",
                                      "appear-class",
                                      "appear-active-class",
                                      "appear-to-class",
                                      "leave-class",
                                      "leave-active-class",
                                      "leave-to-class"};

    QTest::newRow("<") << "<p>\n<^\n</p>" << kTags;
    // Blanks after "<" still leave the caret at the place for a tag name.
    QTest::newRow("< and a blank") << "<p>\n< ^\n</p>" << kTags;
    // The tag's own props come first; a plain div, as in the rows below, has none to add.
    QTest::newRow("in keep-alive's start tag: its props, then the directives")
        << "<keep-alive ^></keep-alive>" << QStringList{"include", "exclude", "max"} + kDirectives;
    QTest::newRow("@ in transition: its props, then the events")
        << "<transition @^></transition>" << transitionProps + events;
    QTest::newRow(":") << "<div :^></div>" << kBindable;
    QTest::newRow("v-on:: its events, then the bindable attributes")
        << "<div v-on:^></div>" << events + kBindable;
    // A half-typed name brings the full list of directives, as narrowing is not the handler's
    // part.
    QTest::newRow("typing a directive's name") << "<div v-o^></div>" << kDirectives;
    // The caret in a value is accepted but gets no items, unlike the declined rows that follow.
    QTest::newRow("in an attribute's value") << "<div v-if=\"^\"></div>" << QStringList{};
    QTest::newRow("right before <") << "<p>\n^<div></div>\n</p>" << QStringList{"<declined>"};
    // Inside a script the language is no longer HTML, so this handler leaves the caret to the
    // JavaScript one.
    QTest::newRow("in a script") << "<script>\nvar a = ^\n</script>" << QStringList{"<declined>"};
    // Carets outside a tag, at either end of the text, are declined.
    QTest::newRow("the text's start") << "^<p></p>" << QStringList{"<declined>"};
    QTest::newRow("the text's end") << "<p></p>^" << QStringList{"<declined>"};
}

void tst_PanoraAC::html()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(Listed(QStringLiteral("html"), text, L"CVJSMHtmlACHandler").join(QLatin1Char(' ')),
             items.join(QLatin1Char(' ')));
}

void tst_PanoraAC::itemsGroupAndType()
{
    ACItems items;
    // Only the items are of interest here, so the returned texts are dropped.
    Listed(QStringLiteral("js"), QStringLiteral("Vue.^"), L"CVJSACHandler", &items);
    // The size is checked first because the index 1 and back() further down need a filled list.
    QVERIFY(items.size() == size_t(kStatics.size()));
    for (const ACItemPtr &item : items) {
        QCOMPARE(QString::fromStdWString(item->GetGroup()), QStringLiteral("VJS"));
        QVERIFY(!item->GetIcon().isNull());
        // The description reference is the item's text in lower case, so "nextTick" has
        // "nexttick".
        QCOMPARE(item->GetDescriptionRef(),
                 QString::fromStdWString(item->GetText()).toLower().toStdWString());
    }
    // Position 1 is "nextTick", a function, and the last one is "config", a plain member, so both
    // item types are covered.
    QCOMPARE(QString::fromStdWString(items[1]->GetType()), QStringLiteral("VJSMember"));
    QCOMPARE(QString::fromStdWString(items.back()->GetType()), QStringLiteral("Base"));
}

void tst_PanoraAC::completion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("chosen");
    // The typed "ne" is replaced, not continued: the result is "Vue.nextTick()".
    QTest::newRow("a function inserts name()") << "Vue.ne^"
                                               << "nextTick"
                                               << "Vue.nextTick()";
    // An opening parenthesis already behind the caret keeps the item from adding a second pair.
    QTest::newRow("no () before a (") << "Vue.ne^(cb)"
                                      << "nextTick"
                                      << "Vue.nextTick(cb)";
    QTest::newRow("a member inserts its name") << "Vue.co^"
                                               << "config"
                                               << "Vue.config";
    // The word around the caret is "nex-y", hyphen included. It is replaced up to the blank, which
    // leaves " z" in place.
    QTest::newRow("the whole hyphenated word is replaced") << "Vue.ne^x-y z"
                                                           << "nextTick"
                                                           << "Vue.nextTick() z";
}

void tst_PanoraAC::completion()
{
    QFETCH(QString, text);
    QFETCH(QString, item);
    QFETCH(QString, chosen);
    CTextPoint caret;
    CTesselDoc *document = Kit()->OpenWithCaret(
        Kit()->WorkDir() + QStringLiteral("/c%1.js").arg(++m_nDocuments), text, &caret);
    QVERIFY(document);
    // Receives the text as it stood after the choice and before the undo, while the call itself
    // returns the text after the undo.
    QString after;
    CTextPoint caretAfter;
    // One undo step puts the text back.
    QCOMPARE(Kit()->ChooseThenUndo(document, caret, item, &after, &caretAfter),
             QString(text).remove(QLatin1Char('^')));
    // Checked after the undo comparison, so a failure here concerns what was inserted and not the
    // undo.
    QCOMPARE(after, chosen);
    Kit()->Close(document);
}

QStringList tst_PanoraAC::HtmlErrors(const QString &text) const
{
    return HtmlCheckerErrors(Kit(), text);
}

void tst_PanoraAC::checkerAcceptsVue()
{
    // A component tag, a directive and the "@" short form must pass together without a single
    // error.
    QCOMPARE(
        HtmlErrors(QStringLiteral("<keep-alive><p v-if=\"a\" @click=\"go\">x</p></keep-alive>")),
        QStringList());
    // Covers the rest: a prop of a component tag and an event written in full after "v-on:".
    QCOMPARE(
        HtmlErrors(QStringLiteral(
            "<transition-group move-class=\"m\"><p v-on:dblclick=\"f\">x</p></transition-group>")),
        QStringList());
    // Names the data does not hold stay errors.
    QVERIFY(!HtmlErrors(QStringLiteral("<frobnicate>x</frobnicate>")).isEmpty());
}

void tst_PanoraAC::offWithoutHandlers()
{
    m_fixture.Handler(0)->Activate(false);
    // With the handler inactive, the document has no completion handler of that name at all, which
    // is more than a declined caret.
    QCOMPARE(Listed(QStringLiteral("js"), QStringLiteral("Vue.^"), L"CVJSACHandler"),
             QStringList{"<no handler>"});
    // The names went to the checker when the data was loaded: off, the tags and plain
    // attributes stay accepted.
    QCOMPARE(
        HtmlErrors(QStringLiteral("<keep-alive><p v-if=\"a\" @click=\"go\">x</p></keep-alive>")),
        QStringList());
    // Switching on again must bring back the same list, which shows that the data outlives the
    // inactive state.
    m_fixture.Handler(0)->Activate(true);
    QCOMPARE(Listed(QStringLiteral("js"), QStringLiteral("Vue.^"), L"CVJSACHandler"), kStatics);
}

// Supplies the program's entry point. The moc output is included below because the class with
// Q_OBJECT is declared in a source file and not in a header.
TESSEL_PLUGIN_KIT_MAIN(tst_PanoraAC)

#include "tst_panoraac.moc"
