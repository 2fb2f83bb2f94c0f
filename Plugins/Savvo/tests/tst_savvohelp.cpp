// Savvo's dynamic help as the loaded plug-in hands it to the help manager, on the real
// parser, editor buffer and project model of the plug-in kit: the flat topic index, the
// topics of the word, of an engine plug-in function's template function and of the tag
// around the caret, the links below the documentation address, where the help applies,
// reloads and a cut index, and the switch moving the handler.

#include "PluginLib/tests/FrameworkHelpFixture.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"

#include <QFile>
#include <QtTest>

using TE::DynHelp::GuidepostHandlerPtr;
using TE::DynHelp::HelpTopics;

namespace {

const wchar_t kClass[] = L"CSavvoDynHelpHandler";
const char kDocs[] = "https://www.savvo-templates.org/docs/en/";

// The entries cover the cases the index has to keep apart: names that differ only in case, one
// name given twice, a topic without display text, a topic inside a group, and an element that is
// no topic. Nine of them end up in the index; the "function" element does not.
const char kIndex[]
    = "<?xml version=\"1.0\"?>\n"
      "<savvohelp>\n"
      "  <topic name=\"foreach\" dispname=\"foreach\" location=\"f/foreach\"/>\n"
      "  <topic name=\"Foreach\" dispname=\"foreach (block)\" location=\"f/foreach-block\"/>\n"
      "  <topic name=\"item\" dispname=\"item (attribute)\" location=\"a/item\"/>\n"
      "  <topic name=\"mailto\" dispname=\"mailto\" location=\"f/mailto\"/>\n"
      "  <topic name=\"mailto\" dispname=\"mailto again\" location=\"f/mailto2\"/>\n"
      "  <topic name=\"savvo_function_mailto\" dispname=\"savvo_function_mailto\" location=\"p/mailto\"/>\n"
      "  <topic name=\"upper\" dispname=\"upper\" location=\"m/upper\"/>\n"
      "  <topic name=\"blank\" location=\"b/blank\"/>\n"
      "  <group>\n"
      "    <topic name=\"nested\" dispname=\"nested\" location=\"n/nested\"/>\n"
      "  </group>\n"
      "  <function name=\"passed\" dispname=\"passed over\" location=\"x\"/>\n"
      "</savvohelp>\n";

QString Docs(const char *location)
{
    return QString::fromLatin1(kDocs) + QString::fromLatin1(location);
}

} // namespace

class tst_SavvoHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each test function, data rows included, so that the messages a test counts are
    // its own.
    void init();

    void index();
    void topics_data();
    void topics();
    void helpLinks();
    void whereTheHelpApplies_data();
    void whereTheHelpApplies();
    void reloadsAndCutIndex();
    void switchMovesTheHandler();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    GuidepostHandlerPtr Handler() const { return m_fixture.Handler(kClass); }
    // A template of the project with the text, the caret where "^" stood.
    CTesselDoc *OpenAt(const QString &name, QString text)
    {
        // The point is taken while the marker is still in the text. Nothing before the marker
        // moves when it is removed, so the point stays right. Since every "^" is removed, a text
        // can use that character only as the marker.
        const TE::CTextPoint at = PointOf(text, QStringLiteral("^"));
        text.remove(QLatin1Char('^'));
        const QString path = m_sProject + QLatin1Char('/') + name;
        // The text goes to disk first because the document is opened from its path. A failure here
        // or while opening returns null, which each caller checks before going on.
        if (!CreatorTest::WriteFileAt(path, text.toUtf8()))
            return nullptr;
        CTesselDoc *document = Kit()->OpenFile(path);
        if (!document || !Kit()->Parsed(document))
            return nullptr;
        Kit()->RunPendingPass(document);
        Kit()->Activate(document);
        // Both ends of the selection are the same point, so the caret is set and nothing is
        // selected.
        Kit()->View(document)->GetPositioning()->GetCaret()->SetDocSelection(at, at);
        return document;
    }
    // Joins the answer into one string, "title=address" with "|" between topics, so a comparison
    // covers order and number too.
    QString Topics(const QString &symbol, const QString &context = QString()) const
    {
        return CFrameworkHelpFixture::Join(CFrameworkHelpFixture::Query(*Handler(), symbol, context));
    }

    CFrameworkHelpFixture m_fixture;
    QString m_sProject;
};

// The order matters: the handler can already be fetched once the kit has started, but the index
// file is written only afterwards, so an explicit reload has to bring it in. The plug-in is
// switched on last and stays on for the test functions, which share this one fixture.
void tst_SavvoHelp::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("SavvoData"), "<?php\nclass Page {}\n", L"Page",
                              QStringLiteral("libSavvo.so")}),
             qPrintable(m_fixture.Error()));
    m_sProject = Kit()->WorkDir() + QStringLiteral("/app");
    QVERIFY(m_fixture.WriteData(QStringLiteral("savvohlp.xml"), kIndex));
    QVERIFY(Handler());
    Handler()->Reload(Kit()->App());
    QVERIFY(m_fixture.SwitchPlugin(L"Savvo Plugin", true));
}

void tst_SavvoHelp::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_SavvoHelp::init()
{
    m_fixture.RecordMessages();
}

void tst_SavvoHelp::index()
{
    // Entries are ordered by their name in lower case, and equal names keep the order of the file.
    // So "Foreach" is listed under "foreach" as the second entry, and "mailto" comes before
    // "mailto again". A topic without display text shows nothing between "=" and "|".
    QCOMPARE(CFrameworkHelpFixture::Entries(*Handler()),
             (QStringList{"blank=|b/blank",
                          "foreach=foreach|f/foreach",
                          "foreach=foreach (block)|f/foreach-block",
                          "item=item (attribute)|a/item",
                          "mailto=mailto|f/mailto",
                          "mailto=mailto again|f/mailto2",
                          "nested=nested|n/nested",
                          "savvo_function_mailto=savvo_function_mailto|p/mailto",
                          "upper=upper|m/upper"}));
    QCOMPARE(QString::fromStdWString(Handler()->GetTitleSuffix()), QStringLiteral(" : Savvo"));
    QVERIFY(m_fixture.Messages().isEmpty());
}

// The text places the caret and the symbol is passed separately, so a row can ask for one word
// while the caret stands in the tag of another.
void tst_SavvoHelp::topics_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");
    // Both entries differ only in the case of their name, so a lookup of "foreach" gives the two
    // in index order.
    const QString foreachTopics
        = "foreach : Savvo=" + Docs("f/foreach") + "|foreach (block) : Savvo=" + Docs("f/foreach-block");
    QTest::newRow("a word in any case, every entry")
        << "<p>FORE^ACH</p>\n" << "FOREACH" << "" << foreachTopics;
    QTest::newRow("a context: nothing") << "<p>fore^ach</p>\n" << "foreach" << "Page" << "";
    // The name splits into the type word "function" and the template function "mailto". The index
    // holds two "mailto" entries, yet only the first, f/mailto, follows the topic of the full
    // name; f/mailto2 is left out.
    QTest::newRow("a plug-in function: its own, then the first of its template function")
        << "<?php savvo_function_ma^ilto(); ?>\n" << "savvo_function_mailto" << ""
        << "savvo_function_mailto : Savvo=" + Docs("p/mailto") + "|mailto : Savvo=" + Docs("f/mailto");
    // There is no entry for the full name here, so only the one for "upper" is left.
    QTest::newRow("a modifier plug-in") << "<?php savvo_modifier_up^per(); ?>\n" << "savvo_modifier_upper" << ""
                                        << "upper : Savvo=" + Docs("m/upper");
    QTest::newRow("no type word") << "<?php savvo_x^(); ?>\n" << "savvo_x" << "" << "";
    // The symbol asked for is "item" while the caret stands in the closing foreach tag: one topic
    // for the word comes first, then the two for the tag.
    QTest::newRow("in a closing tag: the word's, then the tag's")
        << "{foreach from=$list item=item}{$item}{/fore^ach}\n" << "item" << ""
        << "item (attribute) : Savvo=" + Docs("a/item") + "|" + foreachTopics;
    // The word and the tag lead to the same two topics, which must not be listed twice.
    QTest::newRow("in a tag of the word itself: once")
        << "{fore^ach from=$list item=x}{$x}{/foreach}\n" << "foreach" << "" << foreachTopics;
    QTest::newRow("in a tag, a word without topics")
        << "{foreach from=$li^st item=x}{$x}{/foreach}\n" << "list" << "" << foreachTopics;
    // The caret is between the opening and the closing tag but inside neither, so foreach adds
    // nothing.
    QTest::newRow("outside every tag") << "{foreach from=$list item=x}<p>it^em</p>{/foreach}\n" << "item" << ""
                                       << "item (attribute) : Savvo=" + Docs("a/item");
    QTest::newRow("wherever a topic stands") << "<p>nes^ted</p>\n" << "nested" << ""
                                             << "nested : Savvo=" + Docs("n/nested");
}

void tst_SavvoHelp::topics()
{
    QFETCH(QString, text);
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    CTesselDoc *document = OpenAt(QStringLiteral("page.tpl"), text);
    QVERIFY(document);
    // The question is put again until the answer matches or 30 seconds have passed, so an answer
    // that is not ready at once does not fail the row.
    QTRY_COMPARE_WITH_TIMEOUT(Topics(symbol, context), topics, 30000);
    Kit()->Close(document);
}

void tst_SavvoHelp::helpLinks()
{
    CTesselDoc *document = OpenAt(QStringLiteral("links.tpl"), QStringLiteral("<p>mail^to</p>\n"));
    QVERIFY(document);
    HelpTopics topics;
    // The assignment inside the macro is repeated with each try, so the loop below works on the
    // answer that had both "mailto" entries.
    QTRY_COMPARE_WITH_TIMEOUT(
        int((topics = CFrameworkHelpFixture::Query(*Handler(), QStringLiteral("mailto"), {})).size()), 2, 30000);
    // Opening a topic asks for the address that came with it.
    for (const auto &topic : topics)
        QCOMPARE(Handler()->GetHelpLink(L"mailto", topic.first), topic.second);
    // Word and title are compared without regard to case, and the title picks between the two
    // "mailto" entries: "Mailto Again" leads to f/mailto2, not to f/mailto.
    QCOMPARE(QString::fromStdWString(Handler()->GetHelpLink(L"MAILTO", L"Mailto Again : Savvo")), Docs("f/mailto2"));
    // A title that fits no entry of the word gives an empty address, even though the word itself
    // is in the index.
    QCOMPARE(QString::fromStdWString(Handler()->GetHelpLink(L"mailto", L"a mailto")), QString());
    // An entry without display text matches every title.
    QCOMPARE(QString::fromStdWString(Handler()->GetHelpLink(L"blank", L"whatever : Savvo")), Docs("b/blank"));
    // Another documentation address from the settings.
    TE::SDK::ITERegistryManager *settings = Kit()->App()->GetRegistryManager();
    // No reload follows, so the new address has to take effect with the next link asked for. The
    // location "m/upper" is put directly behind it, which is why the address ends in a slash.
    settings->SetValue(L"Savvo", L"DocsAddress", L"http://127.0.0.1:8000/manual/");
    QCOMPARE(QString::fromStdWString(Handler()->GetHelpLink(L"upper", L"upper : Savvo")),
             QStringLiteral("http://127.0.0.1:8000/manual/m/upper"));
    // The settings belong to the shared kit and would otherwise carry the local address into the
    // test functions that follow.
    settings->SetValue(L"Savvo", L"DocsAddress", L"");
    Kit()->Close(document);
}

void tst_SavvoHelp::whereTheHelpApplies_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("applies");
    QTest::newRow("the template's HTML") << "<p>te^xt</p>{$x}\n" << true;
    QTest::newRow("the template's PHP") << "<p>{$x}</p><?php ec^ho 1; ?>\n" << true;
    QTest::newRow("inside a tag") << "<p>{fore^ach from=$list item=x}{/foreach}</p>\n" << true;
    QTest::newRow("inside a variable tag") << "<p>{$ti^tle}</p>\n" << true;
    // The page does hold a Savvo tag, but the caret is in CSS, so the result depends on the place
    // of the caret and not on the document alone.
    QTest::newRow("a style sheet outside the tags") << "<style>p { col^or: red; }</style>{$x}\n" << false;
}

void tst_SavvoHelp::whereTheHelpApplies()
{
    QFETCH(QString, text);
    QFETCH(bool, applies);
    CTesselDoc *document = OpenAt(QStringLiteral("where.tpl"), text);
    QVERIFY(document);
    QTRY_COMPARE_WITH_TIMEOUT(Handler()->FindSymbolAtCaret(), applies, 30000);
    Kit()->Close(document);
}

void tst_SavvoHelp::reloadsAndCutIndex()
{
    CTesselDoc *document = OpenAt(QStringLiteral("reload.tpl"), QStringLiteral("<p>fore^ach</p>\n"));
    QVERIFY(document);
    // Opening answers the kit's own questions; the boxes are noted from here on.
    m_fixture.RecordMessages();
    Handler()->Reload(Kit()->App());
    // The second reload must replace the entries and not add to them: the index still has 9, not
    // 18, and "foreach" still gives two topics.
    Handler()->Reload(Kit()->App());
    QCOMPARE(int(Handler()->GetIndex().size()), 9);
    QCOMPARE(CFrameworkHelpFixture::Query(*Handler(), QStringLiteral("foreach"), {}).size(), size_t(2));

    // Cutting before the first "mailto" topic leaves "foreach", "Foreach" and "item", and the
    // appended start of a tag makes the XML end in the middle of an element. Reading therefore
    // yields three entries and then an error.
    QByteArray cut(kIndex);
    cut.truncate(cut.indexOf("<topic name=\"mailto\""));
    cut.append("<topic name=");
    QVERIFY(m_fixture.WriteData(QStringLiteral("savvohlp.xml"), cut));
    Handler()->Reload(Kit()->App());
    // The cut file is reported once, as a warning, and what was read before the damage is still
    // used.
    QCOMPARE(m_fixture.Messages().size(), 1);
    QVERIFY2(m_fixture.Messages().front().startsWith(QStringLiteral("Warning: ")),
             qPrintable(m_fixture.Messages().front()));
    // The entries before the cut, once.
    QCOMPARE(int(Handler()->GetIndex().size()), 3);
    QCOMPARE(CFrameworkHelpFixture::Query(*Handler(), QStringLiteral("foreach"), {}).size(), size_t(2));

    // A file that is gone counts differently from a damaged one: the index becomes empty and the
    // number of messages stays at one, so nothing new is reported.
    QVERIFY(QFile::remove(m_fixture.DataFile(QStringLiteral("savvohlp.xml"))));
    Handler()->Reload(Kit()->App());
    QVERIFY(Handler()->GetIndex().empty());
    QCOMPARE(m_fixture.Messages().size(), 1);

    // The data file and the handler are shared, so the full index is put back for whatever runs
    // next.
    QVERIFY(m_fixture.WriteData(QStringLiteral("savvohlp.xml"), kIndex));
    Handler()->Reload(Kit()->App());
    Kit()->Close(document);
}

// The handler has to be in exactly one of the two lists at a time, so both are checked after the
// switch goes off. The test starts from the state set up at the beginning, switched on, and
// returns to it.
void tst_SavvoHelp::switchMovesTheHandler()
{
    const QString prefix = QStringLiteral("CSavvo");
    QCOMPARE(m_fixture.HandlerNames(true, prefix), QStringList{"CSavvoDynHelpHandler"});
    QCOMPARE(m_fixture.HandlerNames(false, prefix), QStringList());
    QVERIFY(m_fixture.SwitchPlugin(L"Savvo Plugin", false));
    QCOMPARE(m_fixture.HandlerNames(true, prefix), QStringList());
    QCOMPARE(m_fixture.HandlerNames(false, prefix), QStringList{"CSavvoDynHelpHandler"});
    QVERIFY(m_fixture.SwitchPlugin(L"Savvo Plugin", true));
    QCOMPARE(m_fixture.HandlerNames(true, prefix), QStringList{"CSavvoDynHelpHandler"});
}

TESSEL_PLUGIN_KIT_MAIN(tst_SavvoHelp)
#include "tst_savvohelp.moc"
