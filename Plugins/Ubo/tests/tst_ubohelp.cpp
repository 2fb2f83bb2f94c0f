// Ubo's dynamic help in-process on the real parser and project model of the plug-in
// kit: the index grammar of both editions over a fixture index, the topics through the
// class at the caret and its parents, the language at the caret, a malformed index.

#include "PluginLib/tests/FrameworkHelpFixture.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IViewEdit.h"
#include "Plugins/Ubo/Components/UboDynHelpHandler.h"

#include <QFile>
#include <QtTest>

using namespace TE::Ubo;
using TE::DynHelp::HelpTopics;

namespace {

// The project's classes: Button extends Widget.
const char kClasses[] = "<?php\n"
                        "class Widget {}\n"
                        "class Button extends Widget {}\n"
                        "class Other {}\n";

// The order and the names matter to the tests. The orphan stands before any class and so has none.
// Widget and WidgetX share a beginning and a topic name, which shows whether class names are
// compared whole. WidgetX's topic has no dispname, and the method and namespace elements are there
// to be passed over. Each location starts with "l/", which occurs nowhere else, so one replacement
// gives the second edition's index.
const char kIndex[]
    = "<?xml version=\"1.0\"?>\n"
      "<ubohelp>\n"
      "  <topic name=\"orphan\" dispname=\"Orphan topic\" location=\"l/orphan\"/>\n"
      "  <class name=\"Widget\" dispname=\"ignored name\" location=\"l/Widget\">\n"
      "    <topic name=\"render\" dispname=\"draws the widget\" location=\"l/Widget/render\"/>\n"
      "    <method name=\"paint\" dispname=\"paint\" location=\"l/Widget/paint\"/>\n"
      "  </class>\n"
      "  <namespace name=\"app\" location=\"l/app\"/>\n"
      "  <class name=\"WidgetX\" location=\"l/WidgetX\">\n"
      "    <topic name=\"render\" location=\"l/WidgetX/render\"/>\n"
      "  </class>\n"
      "  <class name=\"Other\" location=\"l/Other\">\n"
      "    <topic name=\"run\" dispname=\"runs it\" location=\"l/Other/run\"/>\n"
      "  </class>\n"
      "</ubohelp>\n";

} // namespace

// One fixture serves all the tests: it is started once, and the two index files written then are
// what the handlers load. Handlers are made anew in the tests, but the files are shared, so a test
// that changes them has to put them back. Both editions go through the same checks and differ in
// class name, title suffix and index file.
class tst_UboHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void indexOfBothEditions();
    void topics_data();
    void topics();
    void languageAtTheCaret_data();
    void languageAtTheCaret();
    void malformedIndexWarnsInBothEditions();

private:
    QString DataFile(const QString &name) const { return m_fixture.DataFile(name); }
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // The handler type chooses the edition, so the same symbol and class can be looked up in both
    // indexes.
    template<typename THandler> HelpTopics Search(const QString &symbol, const QString &context)
    {
        return m_fixture.Search<THandler>(symbol, context, true);
    }
    // Gives one text per result: title, "=" and location for each topic, with "|" between topics.
    // An empty text means nothing was found.
    static QString Join(const HelpTopics &topics) { return CFrameworkHelpFixture::Join(topics); }

    CFrameworkHelpFixture m_fixture;
};

void tst_UboHelp::initTestCase()
{
    // When a check in initTestCase fails, Qt Test runs none of the test functions, so they can
    // rely on the project and both index files.
    QVERIFY2(m_fixture.Start({QStringLiteral("UboData"), kClasses, L"Button", {}}),
             qPrintable(m_fixture.Error()));
    QVERIFY(m_fixture.WriteData(QStringLiteral("ubohelp1.xml"), kIndex));
    // The same entries with other locations: a link beginning with "l2/" can only have come from
    // the second file.
    QVERIFY(m_fixture.WriteData(QStringLiteral("ubohelp2.xml"),
                                QByteArray(kIndex).replace("l/", "l2/")));
}

void tst_UboHelp::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_UboHelp::init()
{
    // Qt Test calls this before each test function and each data row, ahead of the checks on
    // Messages() made there.
    m_fixture.RecordMessages();
}

void tst_UboHelp::indexOfBothEditions()
{
    CUboDynHelpHandler1 one(Kit()->App());
    CUboDynHelpHandler2 two(Kit()->App());
    QCOMPARE(QString::fromStdWString(one.GetClassName()), QStringLiteral("CUboDynHelpHandler1"));
    QCOMPARE(QString::fromStdWString(two.GetClassName()), QStringLiteral("CUboDynHelpHandler2"));
    QCOMPARE(QString::fromStdWString(one.GetTitleSuffix()), QStringLiteral(" : Ubo1"));
    QCOMPARE(QString::fromStdWString(two.GetTitleSuffix()), QStringLiteral(" : Ubo2"));
    // The list's type is spelled out because &one and &two are pointers to different classes, from
    // which no common type would be deduced.
    for (TE::DynHelp::CFrameworkHelpHandler *handler :
         std::initializer_list<TE::DynHelp::CFrameworkHelpHandler *>{&one, &two}) {
        handler->Reload(Kit()->App());
        QStringList entries;
        for (const auto &entry : handler->GetIndex())
            entries << QString::fromStdWString(entry.first) + QLatin1Char('=')
                           + QString::fromStdWString(entry.second.display);
        // Three classes and four topics make seven entries. The keys are in lower case and sorted,
        // and "render" is there twice, so a key is not unique. A class shows its name and not its
        // dispname; a topic without a dispname keeps the space after its name.
        QCOMPARE(entries, (QStringList{"orphan=::orphan Orphan topic", "other=Other class",
                                       "render=Widget::render draws the widget", "render=WidgetX::render ",
                                       "run=Other::run runs it", "widget=Widget class", "widgetx=WidgetX class"}));
        // The class the index ended in stays the context; loading again starts afresh.
        QCOMPARE(QString::fromStdWString(handler->GetIndexContext()), QStringLiteral("Other"));
        handler->Reload(Kit()->App());
        // As equal keys can stand side by side, loading without clearing first would give
        // fourteen.
        QCOMPARE(handler->GetIndex().size(), size_t(7));
    }
    // The title picks the entry: "render" alone would also fit WidgetX.
    QCOMPARE(QString::fromStdWString(two.GetHelpLink(L"render", L"Widget::render draws the widget : Ubo2")),
             QStringLiteral("l2/Widget/render"));
    QVERIFY(m_fixture.Messages().isEmpty());
}

void tst_UboHelp::topics_data()
{
    // The expected texts are written for the first edition; topics() derives the second edition's
    // from them.
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");

    // The leading "::" marks a topic found through the class at the caret or its parent. Once
    // there is such a match, WidgetX's topic of the same name is left out.
    QTest::newRow("through the class") << "render" << "Widget"
                                       << "::Widget::render draws the widget : Ubo1=l/Widget/render";
    QTest::newRow("symbol in another case") << "Render" << "widget"
                                            << "::Widget::render draws the widget : Ubo1=l/Widget/render";
    QTest::newRow("class name is whole") << "render" << "WidgetX" << "::WidgetX::render  : Ubo1=l/WidgetX/render";
    // Button has no entry in the index; the way to Widget comes from the project's classes, where
    // Button extends it.
    QTest::newRow("through the parent") << "render" << "Button"
                                        << "::Widget::render draws the widget : Ubo1=l/Widget/render";
    QTest::newRow("no class") << "render" << ""
                              << "Widget::render draws the widget : Ubo1=l/Widget/render|"
                                 "WidgetX::render  : Ubo1=l/WidgetX/render";
    // Widget has no "run", so the search falls back to the topics of other classes, shown without
    // the leading "::".
    QTest::newRow("another class") << "run" << "Widget" << "Other::run runs it : Ubo1=l/Other/run";
    QTest::newRow("before any class") << "orphan" << "" << "::orphan Orphan topic : Ubo1=l/orphan";
    QTest::newRow("before any class, in a class") << "orphan" << "Widget" << "::orphan Orphan topic : Ubo1=l/orphan";
    // No namespace step: the whole symbol is looked up.
    QTest::newRow("namespaced symbol") << "app\\render" << "" << "";
    // The index does have "paint" under Widget, but as a method element, which makes no entry.
    QTest::newRow("elements passed over") << "paint" << "Widget" << "";
    QTest::newRow("namespace passed over") << "app" << "" << "";
}

void tst_UboHelp::topics()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    QCOMPARE(Join(Search<CUboDynHelpHandler1>(symbol, context)), topics);
    QString two = topics;
    // One replacement changes both the title's suffix and the start of the location, for each
    // topic in the list. An empty expectation stays empty.
    two.replace(QStringLiteral(" : Ubo1=l/"), QStringLiteral(" : Ubo2=l2/"));
    QCOMPARE(Join(Search<CUboDynHelpHandler2>(symbol, context)), two);
    QVERIFY(m_fixture.Messages().isEmpty());
}

void tst_UboHelp::languageAtTheCaret_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("php");
    QTest::newRow("inside the PHP block") << "$x" << true;
    QTest::newRow("in the page's HTML") << "title" << false;
    QTest::newRow("after the PHP block") << "tail" << false;
}

void tst_UboHelp::languageAtTheCaret()
{
    QFETCH(QString, marker);
    QFETCH(bool, php);
    // A page with HTML on both sides of the PHP block, so that HTML is tried both before any PHP
    // and after it.
    const QString text = QStringLiteral("<html><title>t</title>\n<?php $x = 1; ?>\n<p>tail</p></html>\n");
    CTesselDoc *document = Kit()->Open(QStringLiteral("page.php"), text);
    QVERIFY(document);
    QVERIFY(Kit()->Parsed(document));
    // FindSymbolAtCaret is given no document, so the page has to be the active one, with its caret
    // set, before the handlers are asked.
    Kit()->Activate(document);
    const TE::CTextPoint at = PointOf(text, marker, 1);
    Kit()->View(document)->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    CUboDynHelpHandler1 one(Kit()->App());
    CUboDynHelpHandler2 two(Kit()->App());
    // Asks again for up to 30 seconds until the answer fits. The second handler is asked once, as
    // the waiting is over by then.
    QTRY_COMPARE_WITH_TIMEOUT(one.FindSymbolAtCaret(), php, 30000);
    QCOMPARE(two.FindSymbolAtCaret(), php);
    // The parsed document's own answer at the caret.
    QCOMPARE(Kit()->Parsed(document)->GetRegionAt(at).GetLanguage() == L"PHP", php);
    Kit()->Close(document);
}

void tst_UboHelp::malformedIndexWarnsInBothEditions()
{
    QByteArray cut(kIndex);
    // What is left holds the orphan, Widget and Widget's "render", the three entries expected
    // below. The tag added then breaks off before its value, so the fault comes after them.
    cut.truncate(cut.indexOf("<namespace"));
    cut.append("<class name=");
    QVERIFY(m_fixture.WriteData(QStringLiteral("ubohelp1.xml"), cut));
    QVERIFY(m_fixture.WriteData(QStringLiteral("ubohelp2.xml"), cut));
    CUboDynHelpHandler1 one(Kit()->App());
    CUboDynHelpHandler2 two(Kit()->App());
    one.Reload(Kit()->App());
    two.Reload(Kit()->App());
    QCOMPARE(m_fixture.Messages().size(), 2);
    // "Warning: " is nine characters long, so a longer text means that something follows it.
    for (const QString &warning : m_fixture.Messages())
        QVERIFY2(warning.startsWith(QStringLiteral("Warning: ")) && warning.size() > 9, qPrintable(warning));
    // The entries before the fault stay.
    QCOMPARE(one.GetIndex().size(), size_t(3));
    QCOMPARE(two.GetIndex().size(), size_t(3));
    // A missing file: empty, no message.
    QVERIFY(QFile::remove(DataFile(QStringLiteral("ubohelp1.xml"))));
    // Loading again also drops the three entries from the cut file; the count of messages stays at
    // two.
    one.Reload(Kit()->App());
    QCOMPARE(one.GetIndex().size(), size_t(0));
    QCOMPARE(m_fixture.Messages().size(), 2);

    // Puts the full indexes back, since the files belong to the shared fixture and other tests
    // expect them.
    QVERIFY(m_fixture.WriteData(QStringLiteral("ubohelp1.xml"), kIndex));
    QVERIFY(m_fixture.WriteData(QStringLiteral("ubohelp2.xml"),
                                QByteArray(kIndex).replace("l/", "l2/")));
}

TESSEL_PLUGIN_KIT_MAIN(tst_UboHelp)
#include "tst_ubohelp.moc"
