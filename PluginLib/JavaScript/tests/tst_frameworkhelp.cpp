// The help sources of Kinetra, Glowen, Spinal and Facetry in the plug-in test kit, on the
// real parser, editor and help manager: their topic rules over fixture help files (with
// Kinetra's and Glowen's real symbol models for the types of dotted contexts), the caret
// test in real documents, the file's grammar, links by title, the "Index" bar, reloading
// beside a caret's queries, a cut file, and the shipped help files.

#include "PluginLib/tests/FrameworkHelpFixture.h"

#include "Components/ATSDynHelpHandler.h"
#include "Components/BJSDynHelpHandler.h"
#include "Components/EJSDynHelpHandler.h"
#include "Components/RJSDynHelpHandler.h"

#include "Guidepost/DynHelpSearchCtrl.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IApplication.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"

#include <QAbstractItemModel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <atomic>
#include <thread>

using TE::Base::CTextPoint;
using TE::DynHelp::GuidepostHandlerPtr;

namespace {

// A help file of "name|dispname|location" topics, inside another element as well.
QByteArray HelpFile(const QStringList &topics)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<topics><group>\n";
    for (const QString &topic : topics) {
        // value() gives an empty string for a field that is not there. The fields go into the XML
        // unescaped, so a fixture string must hold no quote, "&" or "<", and a display name no
        // "|".
        const QStringList parts = topic.split(QLatin1Char('|'));
        xml += "<topic name=\"" + parts.value(0).toUtf8() + "\" dispname=\""
               + parts.value(1).toUtf8() + "\" location=\"" + parts.value(2).toUtf8() + "\"/>\n";
    }
    return xml + "</group></topics>\n";
}

// The symbol model the fallback walks: "React.Children" is a "ReactChildren"; "A.b" and
// "B.c" lead to each other; "Loop.self" to itself.
const QByteArray kModel
    = "<?xml version=\"1.0\"?>\n<classes>\n"
      "<class name=\"React\"><member name=\"Children\" type=\"ReactChildren\"/></class>\n"
      "<class name=\"A\"><member name=\"b\" type=\"B.c\"/></class>\n"
      "<class name=\"B\"><member name=\"c\" type=\"A.b\"/></class>\n"
      "<class name=\"Loop\"><member name=\"self\" type=\"Loop.self\"/></class>\n"
      "</classes>\n";

// The titles keep the order of the answer, so a comparison also checks the sequence. An empty
// answer gives "", which is how a data row says that nothing is expected.
QString Titles(const TE::DynHelp::HelpTopics &topics)
{
    QStringList titles;
    for (const auto &topic : topics)
        titles << QString::fromStdWString(topic.first);
    return titles.join(QLatin1Char('|'));
}

} // namespace

// One application kit serves the whole run: Qt Test calls initTestCase first and cleanupTestCase
// last, and each "_data" slot supplies the rows of the slot it is named after. The tests write
// their own help file and make new handlers, so no index carries over from one test to the next.
// Files on disk and opened documents do carry over.
class tst_FrameworkHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void topics_data();
    void topics();
    void served_data();
    void served();
    void noActiveView();
    void fileGrammar();
    void linksByTitle();
    void indexBar();
    void reloadBesideQueries();
    void cutFileWarnsOnce();
    void shippedFiles_data();
    void shippedFiles();

private:
    // A new handler of the plug-in, Kinetra's and Glowen's over the fixture model.
    GuidepostHandlerPtr Made(const QString &plugin)
    {
        // The handler comes back without an index, which Reload has to fill. The first two
        // handlers receive the address of a getter that is a member of this class, so the getter
        // outlives the handlers the tests hold as locals.
        TE::SDK::IApplication *app = m_kit->App();
        if (plugin == QLatin1String("Kinetra"))
            return boost::make_shared<TE::Kinetra::CRJSDynHelpHandler>(&m_react, app);
        if (plugin == QLatin1String("Glowen"))
            return boost::make_shared<TE::Glowen::CEJSDynHelpHandler>(&m_ember, app);
        if (plugin == QLatin1String("Spinal"))
            return boost::make_shared<TE::Spinal::CBJSDynHelpHandler>(app);
        // The last return takes whatever name the tests above did not match, as the else branch of
        // FileOf does. A new plug-in needs a branch in both, or its handler and its file will not
        // belong together.
        return boost::make_shared<TE::Facetry::CATSDynHelpHandler>(app);
    }
    static QString FileOf(const QString &plugin)
    {
        // The name comes from the handler's own Row(), so the fixture is written to the path the
        // handler declares, and a changed file name needs no change here.
        std::wstring file;
        if (plugin == QLatin1String("Kinetra"))
            file = TE::Kinetra::CRJSDynHelpHandler::Row().helpFile;
        else if (plugin == QLatin1String("Glowen"))
            file = TE::Glowen::CEJSDynHelpHandler::Row().helpFile;
        else if (plugin == QLatin1String("Spinal"))
            file = TE::Spinal::CBJSDynHelpHandler::Row().helpFile;
        else
            file = TE::Facetry::CATSDynHelpHandler::Row().helpFile;
        return QString::fromStdWString(file);
    }
    bool Write(const QString &plugin, const QByteArray &bytes)
    {
        // The application path and the file name are joined without a separator, so one of the two
        // has to supply it. The tests write the same few files again and again with other
        // contents.
        return CreatorTest::WriteFileAt(
            QString::fromStdWString(m_kit->App()->GetAppPath()) + FileOf(plugin), bytes);
    }
    // Writes the file the handler reads and returns a new handler, loaded.
    GuidepostHandlerPtr Loaded(const QString &plugin, const QByteArray &file)
    {
        // An empty pointer means that the fixture could not be written, which topics() checks
        // before it asks anything.
        if (!Write(plugin, file))
            return {};
        GuidepostHandlerPtr handler = Made(plugin);
        // Reload runs on the calling thread here, so the index can be queried as soon as this
        // returns. The tests about threads call Write and Made themselves instead.
        handler->Reload(m_kit->App());
        return handler;
    }
    // Opens the text (its caret at "|") as the active document.
    CTesselDoc *OpenAt(const QString &name, QString text)
    {
        // The caret mark is taken out before the document is opened, since "var |a = 1;" has to
        // reach the editor as "var a = 1;". The text is a by-value parameter for that reason.
        const CTextPoint caret = TakeCaret(text);
        CTesselDoc *document = m_kit->Open(name, text);
        if (!document)
            return nullptr;
        // FindSymbolAtCaret takes no argument and works on the active view, so the document has to
        // be active before a handler is asked.
        m_kit->Activate(document);
        // Both ends of the selection are the same point, which leaves a plain caret with nothing
        // selected.
        m_kit->View(document)->GetPositioning()->GetCaret()->SetDocSelection(caret, caret);
        // Documents stay open from row to row until CloseAll, so the rows give their documents
        // distinct names, such as t1.html to t4.ts.
        m_opened.push_back(document);
        return document;
    }
    void CloseAll()
    {
        // The list is emptied after closing, so a second call finds nothing to close and no
        // pointer to a closed document remains.
        for (CTesselDoc *document : m_opened)
            m_kit->Close(document);
        m_opened.clear();
    }

    // Built in initTestCase rather than in a constructor, because its checks need a running test
    // to report to, and released in cleanupTestCase.
    std::unique_ptr<CPluginTestKit> m_kit;
    // Both getters are loaded once from the same model file and then shared by the handlers that
    // Made returns.
    TE::Kinetra::CRJSACItemsGetter m_react;
    TE::Glowen::CEJSACItemsGetter m_ember;
    // Plain pointers to documents that are closed through the kit. They must be gone from here
    // before the kit is released.
    std::vector<CTesselDoc *> m_opened;
};

void tst_FrameworkHelp::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.help = true;
    // The plug-ins follow the project model's framework folders.
    options.project = true;
    // The order matters: the kit is made with its options, the plug-ins are installed, and then
    // Start runs, so that they are in place when the program starts.
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    // The plug-ins themselves beside the handlers made here, as the program loads them.
    for (const char *plugin : {"Kinetra", "Glowen", "Spinal", "Facetry"})
        QVERIFY(m_kit->InstallPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                                     + QStringLiteral("/Plugins/lib") + QLatin1String(plugin)
                                     + QStringLiteral(".so")));
    // The symbol model is written after this, into the kit's work folder, since the getters made
    // here are fed by hand and not by the program.
    QVERIFY(m_kit->Start());
    const QString model = m_kit->WorkDir() + QStringLiteral("/model.xml");
    QVERIFY(CreatorTest::WriteFileAt(model, kModel));
    m_react.LoadFile(model);
    m_ember.LoadFile(model);
    // Proves that the model was read. Without it, the rows that expect no topic for "A.b" and
    // "Loop.self" would pass even with no types loaded at all.
    QCOMPARE(m_react.GetMemberType(L"React.Children"), std::wstring(L"ReactChildren"));
}

void tst_FrameworkHelp::cleanupTestCase()
{
    // The documents belong to the kit's application, so they are closed while the kit still
    // exists.
    CloseAll();
    m_kit.reset();
}

void tst_FrameworkHelp::topics_data()
{
    // The word is given in lower case, as the topics' keys are, while the expected titles keep the
    // spelling of the display name and end with " : " and the plug-in's name.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QString>("document"); // "name=text" with "|" at the caret; empty: none
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("expected"); // titles in order, joined by "|"

    // Three topics share the key "render". With the qualifier "Component", the bare "render" and
    // "Component.render" fit and "Other.render" does not.
    const QStringList render{"render|render|https://r/plain",
                             "render|Component.render|https://r/member",
                             "render|Other.render|https://r/other"};
    QTest::newRow("Kinetra: the bare name, then the class's member")
        << "Kinetra" << render << ""
        << "render"
        << "Component"
        << "render : Kinetra|Component.render : Kinetra";
    // After "Component.setState" the first topic goes on with a blank, so it is the same member
    // with its parameters. In "Component.setStateSync" the name itself goes on, so it is another
    // member and must be left out.
    const QStringList setState{"setstate|Component.setState (updater)|https://r/set",
                               "setstate|Component.setStateSync|https://r/sync"};
    QTest::newRow("Kinetra: a parameter list after a blank")
        << "Kinetra" << setState << ""
        << "setstate"
        << "component"
        << "Component.setState (updater) : Kinetra";
    // With the row before it, which passes "component", this shows that the qualifier is compared
    // without regard to case.
    QTest::newRow("Kinetra: the qualifier in capitals") << "Kinetra" << setState << ""
                                                        << "setstate"
                                                        << "COMPONENT"
                                                        << "Component.setState (updater) : Kinetra";
    // With nothing to narrow the search, even "Other.render" is returned, and the titles come in
    // the order of the file.
    QTest::newRow("Kinetra: no qualifier, every topic of the word")
        << "Kinetra" << render << ""
        << "render"
        << ""
        << "render : Kinetra|Component.render : Kinetra|Other.render : Kinetra";
    // No display name is "React.Children.map". The model gives "React.Children" the type
    // "ReactChildren", and the search repeated with that type finds "ReactChildren.map".
    const QStringList children{"map|ReactChildren.map|https://r/map", "x|Z.x|https://r/zx"};
    QTest::newRow("Kinetra: a dotted qualifier without topics, through its type")
        << "Kinetra" << children << ""
        << "map"
        << "React.Children"
        << "ReactChildren.map : Kinetra";
    // The types go from A.b to B.c and back to A.b, and no topic of "x" belongs to either. The
    // search has to notice the return, or the test would hang; "Z.x" must not be offered in its
    // place.
    QTest::newRow("Kinetra: types that lead back end the search") << "Kinetra" << children << ""
                                                                  << "x"
                                                                  << "A.b"
                                                                  << "";
    // The shortest such circle: the type of "Loop.self" is "Loop.self" again, so following it
    // makes no progress.
    QTest::newRow("Kinetra: a type that is its own name ends it") << "Kinetra" << children << ""
                                                                  << "x"
                                                                  << "Loop.self"
                                                                  << "";
    // The qualifier has a type, but no topic is filed under the word "none", so a second qualifier
    // cannot help.
    QTest::newRow("Kinetra: a word without topics, through the type") << "Kinetra" << children << ""
                                                                      << "none"
                                                                      << "React.Children"
                                                                      << "";

    // "create" has two topics that differ in their class, which lets the rows tell the choice of
    // the first topic from a choice by qualifier.
    const QStringList create{"create|Ember.Object.create|https://e/object",
                             "create|Ember.Component.create|https://e/component",
                             "extend|Ember.Object.extend|https://e/extend",
                             "get|Ember.get|https://e/get",
                             "map|ReactChildren.map|https://e/map"};
    // "Ember.Component.create" would fit the qualifier exactly, yet the first topic in the file is
    // the answer. The order of the topics in the help file therefore decides what is shown.
    QTest::newRow("Glowen: \"create\" with a qualifier, its first topic")
        << "Glowen" << create << ""
        << "create"
        << "Ember.Component"
        << "Ember.Object.create : Glowen";
    // "x" names nothing in the file. For this word it matters that a qualifier is there, not what
    // it says.
    QTest::newRow("Glowen: \"extend\" with any qualifier") << "Glowen" << create << ""
                                                           << "extend"
                                                           << "x"
                                                           << "Ember.Object.extend : Glowen";
    QTest::newRow("Glowen: \"create\" without a qualifier, every topic")
        << "Glowen" << create << ""
        << "create"
        << ""
        << "Ember.Object.create : Glowen|Ember.Component.create : Glowen";
    QTest::newRow("Glowen: other words by the member rule") << "Glowen" << create << ""
                                                            << "get"
                                                            << "Ember"
                                                            << "Ember.get : Glowen";
    // The second handler gets its types from its own getter, m_ember, and has the same step from
    // "React.Children" to "ReactChildren".
    QTest::newRow("Glowen: other words through the type") << "Glowen" << create << ""
                                                          << "map"
                                                          << "React.Children"
                                                          << "ReactChildren.map : Glowen";

    // "extend" exists for two classes, and "save" both as a member and as a bare name, so each
    // rule has a wrong topic it could pick.
    const QStringList backbone{"extend|Backbone.View.extend|https://b/view",
                               "extend|Backbone.Model.extend|https://b/model",
                               "save|Backbone.Model.save|https://b/save",
                               "save|save|https://b/plain"};
    QTest::newRow("Spinal: the namespace's class") << "Spinal" << backbone << ""
                                                   << "extend"
                                                   << "Backbone.View"
                                                   << "Backbone.View.extend : Spinal";
    // The first part of the qualifier is replaced, so "app.View" is looked up as "Backbone.View".
    // The rest has to match, which keeps "Backbone.Model.extend" out.
    QTest::newRow("Spinal: another first name stands for the namespace")
        << "Spinal" << backbone << ""
        << "extend"
        << "app.View"
        << "Backbone.View.extend : Spinal";
    // "Backbone" alone names no class, so "Backbone.Model.save" is passed over and the topic shown
    // as plain "save" is taken.
    QTest::newRow("Spinal: the namespace itself, the bare name") << "Spinal" << backbone << ""
                                                                 << "save"
                                                                 << "Backbone"
                                                                 << "save : Spinal";
    QTest::newRow("Spinal: a qualifier without a dot, nothing") << "Spinal" << backbone << ""
                                                                << "extend"
                                                                << "View"
                                                                << "";
    // This differs from Kinetra and Glowen, where an empty qualifier returns all topics of the
    // word.
    QTest::newRow("Spinal: no qualifier, nothing") << "Spinal" << backbone << ""
                                                   << "extend"
                                                   << ""
                                                   << "";

    // The four topics share one key and differ in the form of the display name: bare, member,
    // "directive" and "attribute". A page takes the last two and a script the first two.
    const QStringList angular{"ngif|ngIf|https://a/plain",
                              "ngif|NgIf.ngIf|https://a/member",
                              "ngif|ngIf directive|https://a/directive",
                              "ngif|ngIf attribute|https://a/attribute"};
    QTest::newRow("Facetry: in HTML, the directive and attribute")
        << "Facetry" << angular << "t1.html=<div *ng|If=\"x\"></div>"
        << "ngif"
        << ""
        << "ngIf directive : Facetry|ngIf attribute : Facetry";
    // Word, qualifier and file are the same as in the "t3.ts" row below; the document alone
    // changes the answer.
    QTest::newRow("Facetry: in HTML, the qualifier not used")
        << "Facetry" << angular << "t2.html=<div *ng|If=\"x\"></div>"
        << "ngif"
        << "NgIf"
        << "ngIf directive : Facetry|ngIf attribute : Facetry";
    QTest::newRow("Facetry: in a script, the member rule")
        << "Facetry" << angular << "t3.ts=x.ng|If = 1;"
        << "ngif"
        << "NgIf"
        << "ngIf : Facetry|NgIf.ngIf : Facetry";
    QTest::newRow("Facetry: in a script, no type lookup")
        << "Facetry" << angular << "t4.ts=x.ng|If = 1;"
        << "map"
        << "React.Children"
        << "";

    // The file spells the name "SetState" once and "setstate" once. Both are found under
    // "setstate", in file order, while the display names stay as written.
    const QStringList cases{"SetState|First|https://c/1", "setstate|Second|https://c/2"};
    QTest::newRow("names in any case share one key") << "Kinetra" << cases << ""
                                                     << "setstate"
                                                     << ""
                                                     << "First : Kinetra|Second : Kinetra";
}

void tst_FrameworkHelp::topics()
{
    QFETCH(QString, plugin);
    QFETCH(QStringList, file);
    QFETCH(QString, document);
    QFETCH(QString, word);
    QFETCH(QString, qualifier);
    QFETCH(QString, expected);

    const GuidepostHandlerPtr help = Loaded(plugin, HelpFile(file));
    QVERIFY(help);
    // Rows without a document go straight to GetTopics, so the rule is tested without any caret.
    if (!document.isEmpty()) {
        // The first "=" separates name and text. section() from field 1 on keeps later ones, so
        // "t1.html=<div *ng|If="x"></div>" yields "t1.html" and the whole element with its
        // attribute.
        QVERIFY(OpenAt(document.section(QLatin1Char('='), 0, 0),
                       document.section(QLatin1Char('='), 1)));
        // This has to come before GetTopics: the word and qualifier passed there do not say
        // whether the caret is in a page or a script, and the Facetry rule depends on it.
        QVERIFY(help->FindSymbolAtCaret());
    }
    TE::DynHelp::HelpTopics topics;
    // Title and link arrive as a pair, first and second, and the order of the pairs is part of
    // what is checked.
    help->GetTopics(word.toStdWString(), topics, qualifier.toStdWString());
    QCOMPARE(Titles(topics), expected);
    // Each topic carries its entry's link.
    for (const auto &topic : topics)
        QVERIFY(QString::fromStdWString(topic.second).startsWith(QLatin1String("https://")));
}

void tst_FrameworkHelp::served_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("served");

    for (const char *name : {"Kinetra", "Glowen", "Spinal", "Facetry"}) {
        // A page's HTML is the one place where the four handlers differ: Facetry serves it and the
        // other three do not.
        const bool facetry = QByteArray(name) == "Facetry";
        // The lower-case plug-in name starts each document's name, as in "kinetra1.js", so the 24
        // rows open 24 different documents.
        const QString n = QString::fromLatin1(name).toLower();
        QTest::addRow("%s: a .js file", name) << name << n + "1.js=var |a = 1;" << true;
        QTest::addRow("%s: a .ts file", name) << name << n + "2.ts=let |a = 1;" << true;
        QTest::addRow("%s: a page's <script>", name)
            << name << n + "3.html=<p>x</p><script>var |a;</script>" << true;
        QTest::addRow("%s: a page's CSS", name)
            << name << n + "4.html=<style>p { co|lor: red }</style>" << false;
        QTest::addRow("%s: a page's HTML", name)
            << name << n + "5.html=<p t|itle=\"a\">x</p>" << facetry;
        QTest::addRow("%s: a PHP file", name) << name << n + "6.php=<?php $|a = 1;" << false;
    }
}

void tst_FrameworkHelp::served()
{
    QFETCH(QString, plugin);
    QFETCH(QString, document);
    QFETCH(bool, served);

    // Made is enough here: whether a handler serves the caret's place does not depend on a loaded
    // index.
    const GuidepostHandlerPtr help = Made(plugin);
    QVERIFY(
        OpenAt(document.section(QLatin1Char('='), 0, 0), document.section(QLatin1Char('='), 1)));
    QCOMPARE(help->FindSymbolAtCaret(), served);
}

void tst_FrameworkHelp::noActiveView()
{
    // Earlier rows leave their documents open, and one of them would still be the active view.
    CloseAll();
    for (const char *plugin : {"Kinetra", "Glowen", "Spinal", "Facetry"}) {
        const GuidepostHandlerPtr help = Loaded(QLatin1String(plugin), HelpFile({"a|A|https://a"}));
        // Without a view nothing is served, and the handler's state stays sound.
        QVERIFY(!help->FindSymbolAtCaret());
        TE::DynHelp::HelpTopics topics;
        // The qualifier "Backbone" suits all four handlers: Spinal gives a bare name for its
        // namespace and nothing for an empty qualifier, and the others return the bare name "A"
        // beside any qualifier. The question follows a failed caret test on purpose.
        help->GetTopics(L"a", topics, L"Backbone");
        QCOMPARE(topics.size(), std::size_t(1));
    }
}

void tst_FrameworkHelp::fileGrammar()
{
    // Topics at any depth; a 'Topic' element, text and other elements ignored; a topic
    // without attributes filed under "" with an empty link.
    const QByteArray file
        = "<?xml version=\"1.0\"?>\n<help>\n"
          "<topic name=\"Render\" dispname=\"Component.render\" "
          "location=\"https://r/1\">text</topic>\n"
          "<Topic name=\"render\" dispname=\"Ignored\" location=\"https://r/x\"/>\n"
          "<section><deeper><topic name=\"render\" dispname=\"render\" location=\"https://r/2\"/>"
          "</deeper></section>\n"
          "<topic/>\n"
          "<topic name=\"nolink\" dispname=\"No link\"/>\n"
          "<item name=\"render\" dispname=\"Item\" location=\"https://r/y\"/>\n"
          "</help>\n";
    const GuidepostHandlerPtr help = Loaded(QStringLiteral("Kinetra"), file);
    // An entry reads key=title|link. The keys are in lower case and sorted, so the empty one comes
    // first although it stands late in the file, while the two "render" topics keep their file
    // order. "Render" and "render" share a key, but the element name "Topic" is not accepted for
    // "topic".
    QCOMPARE(CFrameworkHelpFixture::Entries(*help),
             (QStringList{"=|",
                          "nolink=No link|",
                          "render=Component.render|https://r/1",
                          "render=render|https://r/2"}));
    TE::DynHelp::HelpTopics topics;
    help->GetTopics(L"", topics, L"");
    // The title is the empty display name followed by the suffix " : Kinetra", and the link after
    // "=" is empty. The topic is still returned.
    QCOMPARE(CFrameworkHelpFixture::Join(topics), QStringLiteral(" : Kinetra="));
    // Cleared so that the next comparison sees the answer for "nolink" by itself.
    topics.clear();
    help->GetTopics(L"nolink", topics, L"");
    QCOMPARE(CFrameworkHelpFixture::Join(topics), QStringLiteral("No link : Kinetra="));
    // A missing file leaves the index empty.
    QVERIFY(QFile::remove(QString::fromStdWString(m_kit->App()->GetAppPath())
                          + FileOf(QStringLiteral("Kinetra"))));
    // A new handler is used, so an empty index cannot be confused with the topics that the first
    // one loaded.
    const GuidepostHandlerPtr none = Made(QStringLiteral("Kinetra"));
    none->Reload(m_kit->App());
    QVERIFY(none->GetIndex().empty());
    // A question for a link with no topics loaded is answered with an empty string.
    QCOMPARE(none->GetHelpLink(L"render", L"render : Kinetra"), std::wstring());
}

void tst_FrameworkHelp::linksByTitle()
{
    // Both topics have the key "setstate", and the display name "set" is also the beginning of
    // "setState". The shorter one stands first in the file, so taking the first match would open
    // the wrong page.
    const GuidepostHandlerPtr help
        = Loaded(QStringLiteral("Kinetra"),
                 HelpFile({"setstate|set|https://r/set", "setstate|setState|https://r/setstate"}));
    // Each "Index" line opens its own entry's page: the longest display name that begins
    // the line, so "setState : Kinetra" is not sent to the page of "set".
    QCOMPARE(help->GetHelpLink(L"setstate", L"setState : Kinetra"),
             std::wstring(L"https://r/setstate"));
    // The word is found in another case too, and this line begins with "set" but not with
    // "setState".
    QCOMPARE(help->GetHelpLink(L"SetState", L"set : Kinetra"), std::wstring(L"https://r/set"));
    // The key exists, but neither display name begins the line, so there is no link rather than
    // that of some other topic.
    QCOMPARE(help->GetHelpLink(L"setstate", L"other : Kinetra"), std::wstring());
    QCOMPARE(help->GetTitleSuffix(), std::wstring(L" : Kinetra"));
}

void tst_FrameworkHelp::indexBar()
{
    // "||" splits into three empty fields and so makes a topic whose name, display name and link
    // are all empty.
    const GuidepostHandlerPtr help = Loaded(
        QStringLiteral("Spinal"), HelpFile({"save|Backbone.Model.save|https://b/save", "||"}));
    TE::DynHelp::CDynHelpSearchCtrl panel;
    panel.AddHandlerIndex(help);
    // The rows are read from the list's model, so the panel does not have to be shown.
    QAbstractItemModel *rows = panel.GetList()->model();
    QStringList shown;
    for (int i = 0; i < rows->rowCount(); ++i)
        shown << rows->index(i, 0).data().toString();
    // The nameless, shown-as-nothing topic is a line of its own.
    QCOMPARE(shown, (QStringList{" : Spinal", "Backbone.Model.save : Spinal"}));
    // Adding the index also puts the plug-in's name into the filter box.
    QVERIFY(panel.GetFilterBox()->findText(QStringLiteral("Spinal")) >= 0);
}

void tst_FrameworkHelp::reloadBesideQueries()
{
    QStringList file;
    // Each display name is "Component.render", a blank and a number, so all 400 fit the qualifier
    // "Component" in the way a parameter list does. Both "%1" marks take the same number.
    for (int i = 0; i < 400; ++i)
        file << QStringLiteral("render|Component.render %1|https://r/%1").arg(i);
    // The file is written but not loaded, so the first questions can meet a handler that has no
    // index yet.
    QVERIFY(Write(QStringLiteral("Kinetra"), HelpFile(file)));
    const GuidepostHandlerPtr help = Made(QStringLiteral("Kinetra"));
    // The help manager's loader thread reloads while the caret's refreshes ask: each
    // answer is nothing (before the first load) or every topic, never a part.
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 20; ++i)
            help->Reload(m_kit->App());
        // Set after the last of the 20 reloads, so the loop below keeps asking for as long as
        // reloading goes on.
        done = true;
    });
    int asked = 0;
    std::size_t part = 0;
    // The second condition guarantees at least one question even if the loader has finished before
    // this loop begins.
    while (!done || asked == 0) {
        TE::DynHelp::HelpTopics topics;
        help->GetTopics(L"render", topics, L"Component");
        // Sizes 0 and 400 are whole answers; 137, say, would mean that a question saw an index
        // half filled. The size is kept and the loop left, because a failing QCOMPARE returns at
        // once, and destroying a std::thread that was not joined ends the program.
        if (!topics.empty() && topics.size() != 400) {
            part = topics.size();
            break;
        }
        ++asked;
    }
    // Joined before any check, so that a failure leaves no thread behind.
    loader.join();
    QCOMPARE(part, std::size_t(0));
    // Twenty loads of 400 topics leave 400 and not 8000, so a reload replaces the index and does
    // not add to it.
    QCOMPARE(help->GetIndex().size(), std::size_t(400));
}

void tst_FrameworkHelp::cutFileWarnsOnce()
{
    QStringList messages;
    // Takes the place of the message box, which would otherwise wait for a user. Each call is
    // recorded as "title: text" and answered with Ok.
    TE::Base::SetMessageBoxAnswerer([&messages](const QString &title, const QString &text, int) {
        messages << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
    QByteArray file = HelpFile({"first|React.first|https://1",
                                "second|React.second|https://2",
                                "third|React.third|https://3"});
    // The first "third" is in the last topic's name attribute, so the file ends with <topic
    // name="thi. The two topics before it are complete, and the error comes after them.
    file.truncate(file.indexOf("third") + 3);
    QVERIFY(Write(QStringLiteral("Kinetra"), file));
    const GuidepostHandlerPtr help = Made(QStringLiteral("Kinetra"));
    // Loaded on a thread of its own, as the help manager loads: the box comes on this one.
    std::thread loader([this, help] { help->Reload(m_kit->App()); });
    loader.join();
    // The macro runs the event loop while it waits, which lets a box requested on the loader's
    // thread arrive on this one.
    QTRY_COMPARE(messages.size(), 1);
    // The beginning is enough to compare, since what follows is the parser's own wording.
    QVERIFY2(messages.first().startsWith(QStringLiteral("Warning: Xml exception: ")),
             qPrintable(messages.first()));
    TE::DynHelp::HelpTopics topics;
    // What was read before the error is kept, so "second" is answered with its title and link.
    help->GetTopics(L"second", topics, L"React");
    QCOMPARE(CFrameworkHelpFixture::Join(topics),
             QStringLiteral("React.second : Kinetra=https://2"));
    // An empty file is malformed too: one more box, no topics.
    QVERIFY(Write(QStringLiteral("Spinal"), QByteArray()));
    // Another plug-in is used, so its empty file is separate from the cut one above.
    const GuidepostHandlerPtr empty = Made(QStringLiteral("Spinal"));
    empty->Reload(m_kit->App());
    QTRY_COMPARE(messages.size(), 2);
    QVERIFY(empty->GetIndex().empty());
    // QTRY_COMPARE returns as soon as the count is 2. The extra 200 ms give a third, unwanted box
    // time to appear before the count is compared again.
    QTest::qWait(200);
    QCOMPARE(messages.size(), 2);
    // The answerer refers to the local list of messages, so it is removed before that list goes
    // out of scope.
    TE::Base::SetMessageBoxAnswerer(nullptr);
}

void tst_FrameworkHelp::shippedFiles_data()
{
    // The title is one that must be among the answers, not the whole answer, because the real
    // files may hold more topics for a word.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("title");
    QTest::newRow("Kinetra") << "Kinetra"
                             << "usestate"
                             << "React"
                             << ""
                             << "React.useState : Kinetra";
    QTest::newRow("Kinetra, a parameter list") << "Kinetra"
                                               << "setstate"
                                               << "Component"
                                               << ""
                                               << "Component.setState (state, callback) : Kinetra";
    QTest::newRow("Glowen") << "Glowen"
                            << "create"
                            << "Ember.Component"
                            << ""
                            << "Ember.Object.create : Glowen";
    QTest::newRow("Spinal") << "Spinal"
                            << "extend"
                            << "Backbone.View"
                            << ""
                            << "Backbone.View.extend : Spinal";
    // The row needs a document: the "directive" title is chosen for a caret in a page's HTML,
    // which the handler learns from FindSymbolAtCaret.
    QTest::newRow("Facetry") << "Facetry"
                             << "ngif"
                             << ""
                             << "s.html=<div *ng|If=\"x\"></div>"
                             << "ngIf directive : Facetry";
}

void tst_FrameworkHelp::shippedFiles()
{
    QFETCH(QString, plugin);
    QFETCH(QString, word);
    QFETCH(QString, qualifier);
    QFETCH(QString, document);
    QFETCH(QString, title);
    // The file is read from the source tree, and its text is later written to the place where the
    // handler under test reads it.
    const QString path
        = qEnvironmentVariable("TESSEL_SOURCE_DIR") + QLatin1Char('/') + FileOf(plugin);
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // Also fails when xmllint cannot be started, so the tool has to be installed where the tests
    // run.
    QVERIFY(lint.waitForFinished(60000));
    QCOMPARE(lint.exitCode(), 0);
    // Output on the error channel counts as a failure even with exit code 0, so warnings are
    // caught too.
    QVERIFY2(lint.readAllStandardError().isEmpty(), qPrintable(path));
    QFile xml(path);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xml.readAll());
    int locations = 0;
    const QRegularExpression location(QStringLiteral("location=\"([^\"]*)\""));
    for (auto it = location.globalMatch(text); it.hasNext(); ++locations) {
        // Strict mode makes QUrl reject a malformed address that its default mode would try to
        // correct, such as one with a bare space.
        const QUrl url(it.next().captured(1), QUrl::StrictMode);
        QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty(),
                 qPrintable(url.toString()));
    }
    // Guards the loop above, which would pass without checking anything if the pattern matched
    // nothing.
    QVERIFY(locations > 20);
    // A topic without a location makes the two counts differ. The blank in "<topic " keeps the
    // root element <topics> out of the count.
    QCOMPARE(text.count(QStringLiteral("<topic ")), locations);

    // The file the plug-in ships answers the word at the caret.
    const GuidepostHandlerPtr help = Loaded(plugin, text.toUtf8());
    if (!document.isEmpty()) {
        QVERIFY(OpenAt(document.section(QLatin1Char('='), 0, 0),
                       document.section(QLatin1Char('='), 1)));
        QVERIFY(help->FindSymbolAtCaret());
    }
    TE::DynHelp::HelpTopics topics;
    help->GetTopics(word.toStdWString(), topics, qualifier.toStdWString());
    QVERIFY2(Titles(topics).split(QLatin1Char('|')).contains(title), qPrintable(Titles(topics)));
}

// The class with Q_OBJECT is declared in this .cpp file, so the code that moc generates for it is
// included below, after the declaration it refers to.
TESSEL_PLUGIN_KIT_MAIN(tst_FrameworkHelp)
#include "tst_frameworkhelp.moc"
