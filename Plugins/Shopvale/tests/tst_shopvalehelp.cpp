// The store's dynamic help in-process on the real parser, views and help manager of the
// plug-in kit: the topics of a symbol, with and without a qualifier and with the caret
// in a PHP string (one table), the text at the caret, the caret's language, loading
// twice, a malformed or missing index, the row switching the handler, and the shipped
// index.

#include "PluginLib/tests/FrameworkHelpFixture.h"

#include "Guidepost/GuidepostManager.h"
#include "Interface/IPlugin.h"
#include "Interface/IViewEdit.h"
#include "Plugins/Shopvale/Components/ShopvaleDynHelpHandler.h"

#include <QFile>
#include <QtTest>

using TE::Base::CTextPoint;
using TE::DynHelp::HelpTopics;
using TE::Shopvale::CShopvaleDynHelpHandler;

namespace {

// Each entry tests one rule of the index: four topics share the name "info" once its case is
// dropped, "catalog_item.information" begins like another title, the topic in the group has no
// location, and the class element must be passed over.
const char kIndex[] = "<?xml version=\"1.0\"?>\n"
                      "<root>\n"
                      "  <topic name=\"catalog_item\" dispname=\"catalog_item\" location=\"r/ci\"/>\n"
                      "  <topic name=\"catalog_item.info\" dispname=\"catalog_item.info\" location=\"a/ci.info\"/>\n"
                      "  <topic name=\"info\" dispname=\"catalog_item.info\" location=\"m/ci.info\"/>\n"
                      "  <topic name=\"info\" dispname=\"sales_order.info\" location=\"m/so.info\"/>\n"
                      "  <topic name=\"Info\" dispname=\"Catalog_Item.INFO (id)\" location=\"m/ci.info.id\"/>\n"
                      "  <topic name=\"info\" dispname=\"catalog_item.information\" location=\"m/ci.information\"/>\n"
                      "  <group><topic name=\"list\" dispname=\"catalog_item.list\"/></group>\n"
                      "  <class name=\"info\" dispname=\"ignored\" location=\"x\"/>\n"
                      "</root>\n";

} // namespace

// The tests work on the plug-in's data file on disk: init() writes it, a handler reads it on
// Reload(), and each test makes its own handler, so no index is carried from one test to another.
class tst_ShopvaleHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void index();
    void topics_data();
    void topics();
    void wordAtCaret_data();
    void wordAtCaret();
    void caretLanguage();
    void malformedIndexWarnsOnce();
    void missingIndex();
    void rowSwitchesTheHandler();
    void shippedIndex();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // A PHP document holding text, "|" the caret (a second "|" the selection's end),
    // active in its view.
    CTesselDoc *OpenActive(QString text)
    {
        // Taking a mark also removes it from the text. The second one is therefore looked for in a
        // text without the first, and both positions are right for the text that is opened.
        const CTextPoint caret = TakeCaret(text);
        const bool selection = text.contains(QLatin1Char('|'));
        const CTextPoint end = selection ? TakeCaret(text) : caret;
        // The counter gives each document a file name of its own.
        CTesselDoc *document = Kit()->Open(QStringLiteral("help%1.php").arg(++m_documents), text);
        // The handler asks for the language and the word at the caret, so a document that could
        // not be parsed is of no use, and the caller gets a null pointer to check.
        if (!document || !Kit()->Parsed(document))
            return nullptr;
        Kit()->Activate(document);
        // Two equal points make a plain caret, two different ones a selection.
        Kit()->View(document)->GetPositioning()->GetCaret()->SetDocSelection(caret, end);
        return document;
    }

    CFrameworkHelpFixture m_fixture;
    int m_documents = 0;
};

void tst_ShopvaleHelp::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("ShopvaleData"), "<?php\nclass StoreClient {}\n", L"StoreClient",
                              QStringLiteral("libShopvale.so")}),
             qPrintable(m_fixture.Error()));
    // Keeps the shipped index before init() overwrites it with the small one. shippedIndex() puts
    // this copy back. QFile::copy() does not replace an existing file, so a leftover copy fails
    // here.
    QVERIFY(QFile::copy(m_fixture.DataFile(QStringLiteral("shopvalehelp.xml")),
                        m_fixture.DataFile(QStringLiteral("shipped.xml"))));
}

void tst_ShopvaleHelp::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_ShopvaleHelp::init()
{
    m_fixture.RecordMessages();
    // Written anew for each row because some tests break, remove or replace the file.
    QVERIFY(m_fixture.WriteData(QStringLiteral("shopvalehelp.xml"), kIndex));
}

void tst_ShopvaleHelp::index()
{
    CShopvaleDynHelpHandler handler(Kit()->App());
    handler.Reload(Kit()->App());
    // Written as name=title|location, in file order. "Info" comes out as "info", so names are
    // stored in lower case while titles keep theirs. The topic without a location ends in a bare
    // "|".
    const QStringList entries{"catalog_item=catalog_item|r/ci",
                              "catalog_item.info=catalog_item.info|a/ci.info",
                              "info=catalog_item.info|m/ci.info",
                              "info=sales_order.info|m/so.info",
                              "info=Catalog_Item.INFO (id)|m/ci.info.id",
                              "info=catalog_item.information|m/ci.information",
                              "list=catalog_item.list|"};
    QCOMPARE(CFrameworkHelpFixture::Entries(handler), entries);
    // A second load gives the same index, not every topic twice.
    handler.Reload(Kit()->App());
    QCOMPARE(CFrameworkHelpFixture::Entries(handler), entries);
    QCOMPARE(QString::fromStdWString(handler.GetClassName()), QStringLiteral("CShopvaleDynHelpHandler"));
    QCOMPARE(QString::fromStdWString(handler.GetTitleSuffix()), QStringLiteral(" : Shopvale"));
    // Four topics are named "info", so the title, with its suffix, decides which location is
    // returned.
    QCOMPARE(QString::fromStdWString(handler.GetHelpLink(L"info", L"sales_order.info : Shopvale")),
             QStringLiteral("m/so.info"));
    QVERIFY(m_fixture.Messages().isEmpty());
}

void tst_ShopvaleHelp::topics_data()
{
    // caret: the active document, "|" the caret; empty for no active document.
    QTest::addColumn<QString>("caret");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("topics");

    // The caret stands on code and not in a string, so here the symbol and the qualifier alone
    // decide.
    const QString code = QStringLiteral("<?php\n$x = inf|o;\n");
    QTest::newRow("plain symbol, every topic of its name in file order")
        << code << "info" << ""
        << "catalog_item.info : Shopvale|sales_order.info : Shopvale|Catalog_Item.INFO (id) : Shopvale|"
           "catalog_item.information : Shopvale";
    // The index holds its names in lower case and the symbol is compared as it stands, so "Info"
    // finds nothing, although the file has a topic written that way.
    QTest::newRow("the symbol as written") << code << "Info" << "" << "";
    QTest::newRow("resource qualifier")
        << code << "info" << "catalog_item"
        << "::catalog_item.info : Shopvale|::Catalog_Item.INFO (id) : Shopvale";
    QTest::newRow("qualifier in capitals")
        << code << "info" << "Sales_Order" << "::sales_order.info : Shopvale";
    QTest::newRow("qualifier of no topic") << code << "info" << "cart" << "";
    // This one qualifier names no resource, so it does not narrow the topics. The row after next
    // shows that it counts only in this spelling.
    QTest::newRow("SoapClient takes every topic")
        << code << "info" << "SoapClient"
        << "::catalog_item.info : Shopvale|::sales_order.info : Shopvale|::Catalog_Item.INFO (id) : Shopvale|"
           "::catalog_item.information : Shopvale";
    QTest::newRow("soapclient is another qualifier") << code << "info" << "soapclient" << "";
    // The string supplies the resource that the symbol lacks: its text "catalog_item.info" leaves
    // one of the four topics, and the title with " (id)" is not taken either.
    QTest::newRow("caret on the method in a string")
        << "<?php\n$c->call($s, 'catalog_item.in|fo');\n" << "info" << "" << "catalog_item.info : Shopvale";
    // The text at the caret ends with the word under it: on the resource, the resource.
    QTest::newRow("caret on the resource in a string")
        << "<?php\n$c->call($s, 'catalog_i|tem.info');\n" << "catalog_item" << "" << "catalog_item : Shopvale";
    // The text at the caret goes before the symbol: the answer is the topic of the resource, not
    // one of "info".
    QTest::newRow("caret on the resource, the method as symbol")
        << "<?php\n$c->call($s, 'catalog_i|tem.info');\n" << "info" << "" << "catalog_item : Shopvale";
    QTest::newRow("string text in capitals") << "<?php\n$c->call($s, 'CATALOG_ITEM.IN|FO');\n" << "info" << ""
                                             << "catalog_item.info : Shopvale";
    // Without a dot the string adds nothing to the symbol, so the result is that of the plain
    // symbol.
    QTest::newRow("string holding the symbol alone")
        << "<?php\n$c->call($s, 'in|fo');\n" << "info" << ""
        << "catalog_item.info : Shopvale|sales_order.info : Shopvale|Catalog_Item.INFO (id) : Shopvale|"
           "catalog_item.information : Shopvale";
    QTest::newRow("string text of no topic") << "<?php\n$c->call($s, 'cart.to|tals');\n" << "totals" << "" << "";
    QTest::newRow("no active document") << "" << "info" << ""
                                        << "catalog_item.info : Shopvale|sales_order.info : Shopvale|"
                                           "Catalog_Item.INFO (id) : Shopvale|catalog_item.information : Shopvale";
}

void tst_ShopvaleHelp::topics()
{
    QFETCH(QString, caret);
    QFETCH(QString, symbol);
    QFETCH(QString, qualifier);
    QFETCH(QString, topics);
    // The row without a text must run with no document open, which is why each of the others
    // closes its own at the end.
    CTesselDoc *document = caret.isEmpty() ? nullptr : OpenActive(caret);
    QVERIFY(caret.isEmpty() || document);
    const HelpTopics found = m_fixture.Search<CShopvaleDynHelpHandler>(symbol, qualifier);
    QCOMPARE(JoinTopicTitles(found), topics);
    if (document)
        Kit()->Close(document);
}

void tst_ShopvaleHelp::wordAtCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    // The word runs from the start of the dotted name to the end of the part under the caret. In
    // the next row the caret is on the first part, so ".info" is left off.
    QTest::newRow("method part") << "<?php\n$c->call($s, 'catalog_item.in|fo');\n" << "catalog_item.info";
    QTest::newRow("resource part") << "<?php\n$c->call($s, 'catalog|_item.info');\n" << "catalog_item";
    QTest::newRow("after the dot") << "<?php\n$c->call($s, 'catalog_item.|info');\n" << "catalog_item.info";
    // Dots at either end do not belong to the name: "..item.." gives "item".
    QTest::newRow("dots at the ends") << "<?php\n$c->call($s, '..item|..');\n" << "item";
    // A selection is returned as it stands, even when it cuts through words or, as in the next
    // row, crosses a line.
    QTest::newRow("selection") << "<?php\n$c->call($s, 'catalog_|item.in|fo');\n" << "item.in";
    QTest::newRow("selection over lines") << "<?php\n$a = |1;\n$b|" << "1;\n$b";
    QTest::newRow("nothing at the caret") << "<?php\n$c = ( | );\n" << "";
}

void tst_ShopvaleHelp::wordAtCaret()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    CTesselDoc *document = OpenActive(text);
    QVERIFY(document);
    // No Reload() here: the word comes from the document and needs no index.
    CShopvaleDynHelpHandler handler(Kit()->App());
    QCOMPARE(QString::fromStdWString(handler.GetWordAtCaret()), word);
    Kit()->Close(document);
}

void tst_ShopvaleHelp::caretLanguage()
{
    CShopvaleDynHelpHandler handler(Kit()->App());
    handler.Reload(Kit()->App());
    CTesselDoc *document = OpenActive(QStringLiteral("<p>'catalog_item.in|fo'</p>\n<?php\n$c = 1;\n"));
    QVERIFY(document);
    // The quoted text is the same as in the PHP rows but stands in HTML, where the handler must
    // not answer. The caret then moves into the PHP part of the same document, so its place is the
    // one thing that changes.
    QVERIFY(!handler.FindSymbolAtCaret());
    Kit()->View(document)->GetPositioning()->GetCaret()->SetDocSelection(CTextPoint(1, 2), CTextPoint(1, 2));
    QVERIFY(handler.FindSymbolAtCaret());
    Kit()->Close(document);
}

void tst_ShopvaleHelp::malformedIndexWarnsOnce()
{
    QVERIFY(m_fixture.WriteData(QStringLiteral("shopvalehelp.xml"),
                                "<root><topic name='info' dispname='catalog_item.info' location='i'/><topic name=\"x"));
    CShopvaleDynHelpHandler handler(Kit()->App());
    handler.Reload(Kit()->App());
    // The topic read before the break is kept, and the broken file is reported in a single
    // warning.
    QCOMPARE(CFrameworkHelpFixture::Entries(handler), QStringList{"info=catalog_item.info|i"});
    QCOMPARE(m_fixture.Messages().size(), 1);
    QVERIFY(m_fixture.Messages().front().startsWith(QStringLiteral("Warning: ")));
}

void tst_ShopvaleHelp::missingIndex()
{
    QVERIFY(QFile::remove(m_fixture.DataFile(QStringLiteral("shopvalehelp.xml"))));
    CShopvaleDynHelpHandler handler(Kit()->App());
    handler.Reload(Kit()->App());
    // A missing file counts as an empty index: no topics and, unlike a malformed one, no message.
    QVERIFY(handler.GetIndex().empty());
    HelpTopics topics;
    handler.GetTopics(L"info", topics, L"");
    QVERIFY(topics.empty());
    QVERIFY(m_fixture.Messages().isEmpty());
}

void tst_ShopvaleHelp::rowSwitchesTheHandler()
{
    TE::SDK::IPlugin *plugin = Kit()->Plugins()->GetPlugin(L"Shopvale Plugin");
    QVERIFY(plugin);
    TE::DynHelp::CGuidepostManager *help = Kit()->HelpManager();
    QVERIFY(help);
    // The help manager keeps a handler in one of two lists, active or parked. Both are checked
    // after each switch, so a handler that is in both or in neither is noticed.
    const auto names = [help](bool active) {
        return HelpHandlerNames(active ? help->GetActiveHandlers() : help->GetParkedHandlers(), QStringLiteral("CShopvale"));
    };
    // The handler starts parked, as the plug-in's row is off until it is switched on.
    QCOMPARE(names(true), QStringList{});
    QCOMPARE(names(false), QStringList{"CShopvaleDynHelpHandler"});
    plugin->GetActivateHandlers().at(0)->Activate(true);
    QCOMPARE(names(true), QStringList{"CShopvaleDynHelpHandler"});
    QCOMPARE(names(false), QStringList{});
    // Switching off also restores the starting state for the tests that follow.
    plugin->GetActivateHandlers().at(0)->Activate(false);
    QCOMPARE(names(true), QStringList{});
    QCOMPARE(names(false), QStringList{"CShopvaleDynHelpHandler"});
}

void tst_ShopvaleHelp::shippedIndex()
{
    QFile shipped(m_fixture.DataFile(QStringLiteral("shipped.xml")));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // init() has just written the small index, so the real one is put back before a handler loads
    // it.
    QVERIFY(m_fixture.WriteData(QStringLiteral("shopvalehelp.xml"), shipped.readAll()));
    CShopvaleDynHelpHandler handler(Kit()->App());
    handler.Reload(Kit()->App());
    QVERIFY(m_fixture.Messages().isEmpty());
    HelpTopics topics;
    // The full dotted name is itself a topic name, so it is found without a qualifier. With the
    // method and its resource given apart, the title is the one that lists the parameters.
    handler.GetTopics(L"catalog_item.info", topics, L"");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("catalog_item.info : Shopvale"));
    topics.clear();
    handler.GetTopics(L"info", topics, L"catalog_item");
    QCOMPARE(JoinTopicTitles(topics), QStringLiteral("::catalog_item.info (id, store) : Shopvale"));
    topics.clear();
    handler.GetTopics(L"info", topics, L"SoapClient");
    // The count belongs to the shipped data and changes when another topic named "info" is added
    // to it.
    QCOMPARE(int(topics.size()), 2);
    // Every entry has its online page.
    for (const auto &entry : handler.GetIndex())
        QVERIFY2(!CShopvaleDynHelpHandler::FindMappedString(entry.second, L"online").empty(),
                 qPrintable(QString::fromStdWString(entry.first)));
}

TESSEL_PLUGIN_KIT_MAIN(tst_ShopvaleHelp)
#include "tst_shopvalehelp.moc"
