// The "topic" help handlers of the JavaScript library plug-ins and of Twig in the plug-in
// test kit, on the real parser, editor and help manager with the Twig plug-in loaded:
// their topic rules over fixture help files, the caret tests in real documents, the
// location rule, links by title, reloading, a cut file, and the shipped help files
// checked by xmllint.

#include "PluginLib/tests/FrameworkHelpFixture.h"

#include "Guidepost/GuidepostManager.h"
#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"
#include "PluginLib/JavaScript/JsHelpHandlers.h"

#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::JavaScript;
using TE::Base::CTextPoint;

namespace {

using TE::DynHelp::GuidepostHandlerPtr;

// A handler and the help file it reads below the application folder.
struct SHandler
{
    GuidepostHandlerPtr handler;
    // Joined straight onto GetAppPath() when a fixture is written or removed, with no separator
    // put in between.
    QString file;
};

// The row is read through the concrete type before the pointer becomes a GuidepostHandlerPtr. The
// file name thus comes from the handler itself, and a fixture lands where the handler's own row
// points.
template<typename T> SHandler Made(TE::SDK::IApplication *app)
{
    const boost::shared_ptr<T> handler = boost::make_shared<T>(app);
    return {handler, QString::fromStdWString(handler->GetRow().helpFile)};
}

// A help file of "name|dispname|location" topics, each inside another element as well.
QByteArray HelpFile(const QStringList &topics)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<help><group>\n";
    for (const QString &topic : topics) {
        const QStringList parts = topic.split(QLatin1Char('|'));
        xml += "<topic name=\"" + parts.value(0).toUtf8() + "\" dispname=\""
               + parts.value(1).toUtf8() + "\" location=\"" + parts.value(2).toUtf8()
               + "\" other=\"x\">text</topic>\n";
    }
    return xml + "</group></help>\n";
}

} // namespace

// One kit serves the whole run: QtTest calls initTestCase() first and cleanupTestCase() last. The
// JavaScript handlers are made anew by each call of Handler(), while Twig's is one shared object
// that carries its loaded topics from test to test.
class tst_TopicHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void topics_data();
    void topics();
    void served_data();
    void served();
    void twigCaret_data();
    void twigCaret();
    void linksByTitle();
    void reloadKeepsCount();
    void cutFileWarnsOnce();
    void shippedFilesAreWellFormed_data();
    void shippedFilesAreWellFormed();

private:
    // A new handler of the plug-in; Twig's is the one its plug-in registered.
    SHandler Handler(const QString &name) const
    {
        TE::SDK::IApplication *app = m_kit->App();
        if (name == QLatin1String("Selecta"))
            return Made<CJQDynHelpHandler>(app);
        if (name == QLatin1String("SelectaUI"))
            return Made<CJQUIDynHelpHandler>(app);
        if (name == QLatin1String("Panora"))
            return Made<CVJSDynHelpHandler>(app);
        if (name == QLatin1String("Facetor"))
            return Made<CAJSDynHelpHandler>(app);
        if (name == QLatin1String("Cometel"))
            return Made<CMJSDynHelpHandler>(app);
        // Reached by any name not matched above, so "Twig" itself is never compared. Both lists
        // are searched, since the registered handler may stand in either.
        TE::DynHelp::CGuidepostManager *help = m_kit->HelpManager();
        for (const auto *list : {&help->GetParkedHandlers(), &help->GetActiveHandlers()}) {
            for (const GuidepostHandlerPtr &handler : *list) {
                // The path is written out here rather than asked of the handler. It has to name
                // the file the plug-in reads, or Loaded() would write a fixture that the reload
                // never sees.
                if (handler->GetClassName() == L"CTwigGuidepost")
                    return {handler, QStringLiteral("Plugins/TwigData/twighelp.xml")};
            }
        }
        // An empty handler means the plug-in registered none; Loaded() passes that on as null,
        // which the tests check with QVERIFY.
        return {};
    }
    // Writes the fixture file the handler reads and returns the handler, loaded.
    GuidepostHandlerPtr Loaded(const QString &name, const QByteArray &file)
    {
        // The fixture has to be on disk before Reload() reads it. It replaces what an earlier row
        // wrote to the same path, so a test that needs certain topics must load its own and not
        // count on those left behind.
        const SHandler made = Handler(name);
        if (!made.handler
            || !CreatorTest::WriteFileAt(
                QString::fromStdWString(m_kit->App()->GetAppPath()) + made.file, file))
            return {};
        made.handler->Reload(m_kit->App());
        return made.handler;
    }
    // Opens the text (its caret at "|") as the active document.
    CTesselDoc *OpenAt(const QString &name, QString text)
    {
        // The caret is taken from the local copy of the text first, and that copy is what gets
        // opened.
        const CTextPoint caret = TakeCaret(text);
        CTesselDoc *document = m_kit->Open(name, text);
        if (!document)
            return nullptr;
        // FindSymbolAtCaret() is given no document, so the one under test must be active and its
        // caret set before a test asks. These documents are not closed by the tests; the rows give
        // them different names.
        m_kit->Activate(document);
        // The same point as start and end makes an empty selection, a bare caret.
        m_kit->View(document)->GetPositioning()->GetCaret()->SetDocSelection(caret, caret);
        return document;
    }

    std::unique_ptr<CPluginTestKit> m_kit;
};

void tst_TopicHelp::initTestCase()
{
    // The options go in through the constructor, so help has to be switched on before the kit is
    // made.
    CPluginTestKit::SOptions options;
    options.help = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    // The plug-in is installed before Start(), which must answer true here. The path hangs on
    // TESSEL_BIN_DIR: unset, it would shrink to "/Plugins/libTwig.so" and the install would be
    // looked for at the root.
    QVERIFY(m_kit->InstallPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                                 + QStringLiteral("/Plugins/libTwig.so")));
    QVERIFY(m_kit->Start());
    m_kit->App()->GetRegistryManager()->SetValue(
        L"Plugins", L"CometelDocsAddress", L"https://docs.test/meteor/");
}

void tst_TopicHelp::cleanupTestCase()
{
    m_kit.reset();
}

void tst_TopicHelp::topics_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QString>("document"); // "name=text" with "|" at the caret; empty: none
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    // The found topics as one string: display name, " : ", handler name, "=" and link, with "|"
    // between topics. Empty when nothing is found.
    QTest::addColumn<QString>("expected");

    // Four topics under one name, differing in display name, so the rows show which of them a
    // context lets through.
    const QStringList selecta{"each|Selecta.each|https://s/each",
                              "each|each|https://s/bare",
                              "each|.each()|https://s/m",
                              "each|Selecta.each x|https://s/x"};
    // "Each" finds the topics named "each", so case does not matter here. The context "Selecta"
    // keeps "Selecta.each" and "Selecta.each x" and drops the bare "each" and ".each()".
    QTest::newRow("Selecta: with a context, the context's member")
        << "Selecta" << selecta << ""
        << "Each"
        << "Selecta"
        << "Selecta.each : Selecta=https://s/each|Selecta.each x : Selecta=https://s/x";
    QTest::newRow("Selecta: without a context, every candidate")
        << "Selecta" << selecta << ""
        << "each"
        << ""
        << "Selecta.each : Selecta=https://s/each|each : Selecta=https://s/bare|.each() : "
           "Selecta=https://s/m|"
           "Selecta.each x : Selecta=https://s/x";
    const QStringList ui{"state|.state()|https://u/state",
                         "ui-state-active|ui-state-active|https://u/active"};
    // The symbol passed is "state", which has a topic of its own; the expected answer shows that
    // the whole word in the string wins over it.
    QTest::newRow("SelectaUI: the word of the string at the caret")
        << "SelectaUI" << ui << "a.js=$(x).addClass(\"ui-st|ate-active\");"
        << "state"
        << ""
        << "ui-state-active : SelectaUI=https://u/active";
    // The blank ends the word, giving "@ui-state-active-". Trimming takes the "@" and the last "-"
    // off, while the hyphens inside stay, which leaves the topic name "ui-state-active".
    QTest::newRow("SelectaUI: the word trimmed to letters, digits and \"_\" at its ends")
        << "SelectaUI" << ui << "g.js=$(x).on(\"@ui-st|ate-active- x\");"
        << "state"
        << ""
        << "ui-state-active : SelectaUI=https://u/active";
    QTest::newRow("SelectaUI: outside a string, the symbol")
        << "SelectaUI" << ui << "b.js=var st|ate = 1;"
        << "state"
        << ""
        << ".state() : SelectaUI=https://u/state";

    const QStringList facetor{"foreach|forEach|https://f/bare",
                              "foreach|angular.forEach|https://f/a",
                              "foreach|other.forEach|https://f/o",
                              "foreach|angular.forEach (list)|https://f/l"};
    // Three of the four pass: "forEach" equals the symbol apart from case, and two begin with
    // "angular.forEach". "other.forEach" belongs to another context.
    QTest::newRow("Facetor: with a context, the symbol itself and the context's member")
        << "Facetor" << facetor << ""
        << "foreach"
        << "angular"
        << "forEach : Facetor=https://f/bare|angular.forEach : Facetor=https://f/a|"
           "angular.forEach (list) : Facetor=https://f/l";
    // The topic is named "foreach" and this handler looks the symbol up as given, unlike Selecta
    // and Twig, whose rows find lower-case names from "Each" and "DATE".
    QTest::newRow("Facetor: a symbol in capitals finds nothing") << "Facetor" << facetor << ""
                                                                 << "forEach"
                                                                 << ""
                                                                 << "";

    const QStringList panora{"v-on|v-on directive|https://p/v-on",
                             "v-on|v-on notes|https://p/notes",
                             "$watch|vm.$watch|https://p/watch",
                             "nexttick|Vue.nextTick|https://p/vue",
                             "nexttick|vm.nextTick|https://p/vm",
                             "nexttick|other.nextTick|https://p/other"};
    // "v-on:click" is cut at the colon to "v-on". Two topics have that name, but only the one
    // shown as "v-on directive" is expected, not "v-on notes".
    QTest::newRow("Panora: in HTML, the directive before its argument")
        << "Panora" << panora << "c.html=<button v-on:cl|ick=\"go\">x</button>"
        << "v-on:click"
        << ""
        << "v-on directive : Panora=https://p/v-on";
    // No topic is named "watch", so the lookup falls back to "$watch".
    QTest::newRow("Panora: no topics, those of \"$\" and the symbol")
        << "Panora" << panora << "d.js=vm.wat|ch('a', f);"
        << "watch"
        << ""
        << "vm.$watch : Panora=https://p/watch";
    // With "Vue" as context both "Vue.nextTick" and "vm.nextTick" are kept and "other.nextTick"
    // goes; the next row has the context "x" and keeps all three.
    QTest::newRow("Panora: the context \"Vue\" drops \"vm.\"")
        << "Panora" << panora << "e.js=Vue.nextT|ick(f);"
        << "nexttick"
        << "Vue"
        << "Vue.nextTick : Panora=https://p/vue|vm.nextTick : Panora=https://p/vm";
    QTest::newRow("Panora: another context keeps every candidate")
        << "Panora" << panora << "f.js=x.nextT|ick(f);"
        << "nexttick"
        << "x"
        << "Vue.nextTick : Panora=https://p/vue|vm.nextTick : Panora=https://p/vm|"
           "other.nextTick : Panora=https://p/other";

    // One location is a bare path and two have a scheme, https and http; only the path gets the
    // registry's address in front.
    const QStringList cometel{
        "x|Meteor.x|api/x", "y|Meteor.y|https://h/x", "z|Meteor.z|http://h/z"};
    QTest::newRow("Cometel: a path is a page of the documentation site")
        << "Cometel" << cometel << ""
        << "x"
        << ""
        << "Meteor.x : Cometel=https://docs.test/meteor/api/x";
    QTest::newRow("Cometel: a location with a scheme stands") << "Cometel" << cometel << ""
                                                              << "y"
                                                              << "Meteor"
                                                              << "Meteor.y : Cometel=https://h/x";
    QTest::newRow("Cometel: an http location stands") << "Cometel" << cometel << ""
                                                      << "z"
                                                      << ""
                                                      << "Meteor.z : Cometel=http://h/z";

    // Twig's lookup takes "DATE" for "date", and a context that matches neither display name
    // filters nothing out.
    const QStringList twig{"date|date filter|https://t/f", "date|date function|https://t/fn"};
    QTest::newRow("Twig: two topics of one name, in file order")
        << "Twig" << twig << ""
        << "DATE"
        << "ignored"
        << "date filter : Twig=https://t/f|date function : Twig=https://t/fn";
}

void tst_TopicHelp::topics()
{
    QFETCH(QString, handler);
    QFETCH(QStringList, file);
    QFETCH(QString, document);
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, expected);

    GuidepostHandlerPtr help = Loaded(handler, HelpFile(file));
    QVERIFY(help);
    if (!document.isEmpty()) {
        // Only the first "=" parts name from text, so the text may hold more of them: "b.js=var
        // st|ate = 1;" gives "b.js" and "var st|ate = 1;".
        CTesselDoc *opened = OpenAt(document.section(QLatin1Char('='), 0, 0),
                                    document.section(QLatin1Char('='), 1));
        QVERIFY(opened);
        // Has to come before GetTopics(), which receives only the symbol and context: what a row
        // expects from the string or markup around the caret depends on this position.
        QVERIFY(help->FindSymbolAtCaret());
    }
    TE::DynHelp::HelpTopics topics;
    help->GetTopics(symbol.toStdWString(), topics, context.toStdWString());
    QCOMPARE(CFrameworkHelpFixture::Join(topics), expected);
}

void tst_TopicHelp::served_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("served");

    const QString html = QStringLiteral("h%1.html=<p t|itle=\"a\">x</p>");
    const QString script = QStringLiteral("s%1.js=var |a = 1;");
    // Counts over both kinds of row, so the file names run s1.js, h2.html, s3.js and so on without
    // a repeat.
    int n = 0;
    for (const char *name : {"Selecta", "SelectaUI", "Panora", "Facetor", "Cometel"}) {
        // Panora and Facetor also answer inside HTML markup; the other three are expected to
        // refuse it. The name is wrapped in a QByteArray to compare its characters, not the
        // pointer.
        const bool inHtml = QByteArray(name) == "Panora" || QByteArray(name) == "Facetor";
        QTest::addRow("%s: JavaScript", name) << name << script.arg(++n) << true;
        QTest::addRow("%s: HTML", name) << name << html.arg(++n) << inHtml;
    }
    QTest::newRow("Facetor: script in HTML") << "Facetor"
                                             << "i.html=<script>var |a;</script>" << true;
    QTest::newRow("Selecta: a PHP file") << "Selecta"
                                         << "j.php=<?php $|a = 1;" << false;
}

void tst_TopicHelp::served()
{
    QFETCH(QString, handler);
    QFETCH(QString, document);
    QFETCH(bool, served);

    // No help file is loaded: whether a handler serves a place depends on the caret alone, not on
    // its topics.
    const SHandler help = Handler(handler);
    QVERIFY(
        OpenAt(document.section(QLatin1Char('='), 0, 0), document.section(QLatin1Char('='), 1)));
    QCOMPARE(help.handler->FindSymbolAtCaret(), served);
}

void tst_TopicHelp::twigCaret_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inTwig");

    QTest::newRow("HTML of a Twig file") << "a.twig"
                                         << "<p>te|xt {{ name }}</p>" << false;
    QTest::newRow("inside {{ }}") << "b.twig"
                                  << "<p>{{ na|me }}</p>" << true;
    QTest::newRow("on the closing }}") << "c.twig"
                                       << "<p>{{ name |}}</p>" << true;
    // The end of the tag is inclusive. In "<p>{{ name }}" the braces close at column 13, and a
    // caret there still counts as Twig; the next row puts it at column 14, which does not.
    QTest::newRow("after the closing }}") << "d.twig"
                                          << "<p>{{ name }}|</p>" << true;
    QTest::newRow("past the tag") << "e.twig"
                                  << "<p>{{ name }}<|/p>" << false;
    // Braces alone are not enough: in a PHP file the same text within a string is not Twig.
    QTest::newRow("a PHP file") << "f.php"
                                << "<?php echo '{{ na|me }}';" << false;
}

void tst_TopicHelp::twigCaret()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, inTwig);

    const GuidepostHandlerPtr help = Handler(QStringLiteral("Twig")).handler;
    QVERIFY(help);
    QVERIFY(OpenAt(name, text));
    QCOMPARE(help->FindSymbolAtCaret(), inTwig);
}

void tst_TopicHelp::linksByTitle()
{
    // "Selecta.each" is also the beginning of "Selecta.each x", so a lookup by prefix could return
    // the wrong link.
    const QStringList file{"each|Selecta.each|https://s/each",
                           "each|Selecta.each x|https://s/x",
                           "each|.each()|https://s/m"};
    GuidepostHandlerPtr help = Loaded(QStringLiteral("Selecta"), HelpFile(file));
    QVERIFY(help);
    TE::DynHelp::HelpTopics topics;
    help->GetTopics(L"each", topics, L"");
    QStringList links;
    for (const TE::DynHelp::HelpTopic &topic : topics)
        links << QString::fromStdWString(help->GetHelpLink(L"each", topic.first));
    // Each title gives its own topic's link, also where another's display name begins it.
    QCOMPARE(links, QStringList({"https://s/each", "https://s/x", "https://s/m"}));
    // An unknown title under a known symbol gives an empty link, and so does a known title under a
    // symbol without topics.
    QCOMPARE(help->GetHelpLink(L"each", L"nothing : Selecta"), std::wstring());
    QCOMPARE(help->GetHelpLink(L"other", L"Selecta.each : Selecta"), std::wstring());
}

void tst_TopicHelp::reloadKeepsCount()
{
    // The repeated "a" counts as an entry of its own, hence 3 and not 2. Were Reload() to add to
    // the old index, the two further calls would bring it to 9.
    GuidepostHandlerPtr help = Loaded(
        QStringLiteral("Facetor"), HelpFile({"a|A|https://a", "b|B|https://b", "a|A|https://a"}));
    QVERIFY(help);
    QCOMPARE(help->GetIndex().size(), std::size_t(3));
    help->Reload(m_kit->App());
    help->Reload(m_kit->App());
    QCOMPARE(help->GetIndex().size(), std::size_t(3));
}

void tst_TopicHelp::cutFileWarnsOnce()
{
    QStringList messages;
    // Stands in for the message box: it records title and text and answers Ok, so no box waits for
    // a click.
    TE::Base::SetMessageBoxAnswerer([&messages](const QString &title, const QString &text, int) {
        messages << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
    QByteArray file
        = HelpFile({"first|First|https://1", "second|Second|https://2", "third|Third|https://3"});
    // Cuts within the third topic's name, leaving the file to end in "<topic name=\"thi". The
    // first two topics are complete before the break.
    file.truncate(file.indexOf("third") + 3);
    // Loaded on a thread of its own, as the help manager loads: the box comes on this one.
    const SHandler help0 = Handler(QStringLiteral("Cometel"));
    QVERIFY(CreatorTest::WriteFileAt(
        QString::fromStdWString(m_kit->App()->GetAppPath()) + help0.file, file));
    const GuidepostHandlerPtr help = help0.handler;
    // The lambda holds its own copy of the shared pointer. Loaded() is not used here because it
    // would reload on the calling thread.
    QThread *loader = QThread::create([this, help] { help->Reload(m_kit->App()); });
    loader->start();
    // This wait runs no event loop, so Reload() has to finish without waiting for the box to be
    // answered on this thread; otherwise the time would run out.
    QVERIFY(loader->wait(60000));
    delete loader;
    // Runs the event loop until the message handed over by the loader arrives.
    QTRY_COMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("Warning: Xml exception: ")),
             qPrintable(messages.first()));
    // What was read before the break stays usable: the second topic is found though the file
    // failed to parse to its end.
    TE::DynHelp::HelpTopics topics;
    help->GetTopics(L"second", topics, L"");
    QCOMPARE(CFrameworkHelpFixture::Join(topics), QStringLiteral("Second : Cometel=https://2"));
    // Gives a second message time to turn up before the count is checked again.
    QTest::qWait(200);
    QCOMPARE(messages.size(), 1);
    // The answerer refers to the local list, so it is taken out before that list goes.
    TE::Base::SetMessageBoxAnswerer(nullptr);

    // A missing file: no topics, no message.
    const SHandler none = Handler(QStringLiteral("Panora"));
    // An earlier Panora row may have left its fixture here. The result is ignored, as a file that
    // was never there serves just as well.
    QFile::remove(QString::fromStdWString(m_kit->App()->GetAppPath()) + none.file);
    none.handler->Reload(m_kit->App());
    QVERIFY(none.handler->GetIndex().empty());
}

void tst_TopicHelp::shippedFilesAreWellFormed_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file : {"SelectaData/jqhelp.xml",
                             "SelectaData/jquihelp.xml",
                             "PanoraData/vjshelp.xml",
                             "FacetorData/ajshelp.xml",
                             "CometelData/mjshelp.xml",
                             "TwigData/twighelp.xml"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void tst_TopicHelp::shippedFilesAreWellFormed()
{
    QFETCH(QString, file);
    // Taken from the source tree, not from the application folder where Loaded() puts its
    // fixtures.
    const QString path
        = qEnvironmentVariable("TESSEL_SOURCE_DIR") + QStringLiteral("/Plugins/") + file;
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // Also false when xmllint cannot be started, so the tool must be installed for this test to
    // pass.
    QVERIFY(lint.waitForFinished(60000));
    QCOMPARE(lint.exitCode(), 0);
    // Checked besides the exit code, since xmllint can print a warning and still return 0.
    QVERIFY2(lint.readAllStandardError().isEmpty(), qPrintable(path));
    // And each has topics the handlers read.
    QFile xml(path);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    // A well-formed file could still be empty of topics. The count matches the literal text, so
    // "name" must be the first attribute after a single space, and at least 11 such topics are
    // needed.
    QVERIFY(xml.readAll().count("<topic name=\"") > 10);
}

TESSEL_PLUGIN_KIT_MAIN(tst_TopicHelp)
#include "tst_topichelp.moc"
