// The store's API names in PHP strings, in-process through the plug-in test kit on the
// real parser, editor views and tooltip manager: the API data file as records (one
// table), the methods completion offers after a resource's dot (one table), choosing one
// over a word, the tooltips over names (one table), and which documents get the two
// handlers as stores open and close and the row switches (one table).

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "Plugins/Shopvale/Components/ShopvaleACItems.h"
#include "Plugins/Shopvale/Components/ShopvaleDocManager.h"

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IViewEdit.h"
#include "Lib/GRBase/reader.h"

#include <QtTest>

#include <boost/make_shared.hpp>

using TE::Base::CTextPoint;
using namespace TE::Shopvale;

namespace {

// "name|alias|descr: method(params)=return/descr; ..." of each record, in order.
QStringList Records(const CShopvaleACItemsGetter &getter)
{
    // Empty parts keep their separators, so a class without alias or description whose method f
    // has no info reads "a||: f()=/". A class stored twice gives two strings, which lets the rows
    // see repeated records.
    QStringList records;
    for (const SApiClass &resource : getter.GetClasses()) {
        QStringList methods;
        for (const SApiFunction &function : resource.functions) {
            QStringList params;
            for (const SApiParam &param : function.params)
                params << QString::fromStdWString(param.name);
            methods << QString::fromStdWString(function.name) + QLatin1Char('(') + params.join(QLatin1Char(','))
                           + QStringLiteral(")=") + QString::fromStdWString(function.returnText) + QLatin1Char('/')
                           + QString::fromStdWString(function.descr);
        }
        records << QString::fromStdWString(resource.name + L"|" + resource.alias + L"|" + resource.descr)
                       + QStringLiteral(": ") + methods.join(QStringLiteral("; "));
    }
    return records;
}

// A completion handler of another plug-in that carries the Shopvale handler's name.
class CNamedACHandler : public TE::SyntaxParser::IACHandler
{
public:
    bool IsTriggerChar(const wchar_t *) override { return false; }
    bool IsMyItem(const TE::SyntaxParser::ACItemPtr &) override { return false; }
    bool FillItems(int, int) override { return false; }
    void GetItemsForChar(TE::SyntaxParser::ACItems &, const CTextPoint &, wchar_t) override {}
    void GetItems(TE::SyntaxParser::ACItems &, int, int) override {}
    void GetItemsFor(TE::SyntaxParser::ACItems &, int, int, const TE::SyntaxParser::ACItemPtr &) override {}
    // The name is all this class shares with the plug-in's handler. Handlers() counts by name, and
    // equipping() uses this one to show that switching off also removes by name and not by type.
    std::wstring GetName() override { return L"CShopvaleACHandler"; }
};

} // namespace

// One started plug-in serves all the tests: initTestCase starts it, init resets the fixture before
// each test function and each data row, and cleanupTestCase stops it. Tests that need the plug-in
// on must therefore switch it on themselves. Each slot ending in _data supplies the rows for the
// slot of the same name without the suffix.
class tst_ShopvaleCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void dataFile_data();
    void dataFile();
    void trailingChain_data();
    void trailingChain();
    void completion_data();
    void completion();
    void completionOffWithProjectHandlers();
    void choosingReplacesTheWord();
    void toolTips_data();
    void toolTips();
    void equipping_data();
    void equipping();
    void storeEvents();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPluginActivateHandler *Row() const { return m_fixture.Handler(0); }
    // A PHP document holding text, "|" marking the caret (taken out).
    CTesselDoc *Open(QString &text, CTextPoint &caret)
    {
        // The caret mark has to go before the document is opened, or the parser would see it.
        // Since text is changed in place, the caller is left with exactly what the document holds
        // and can compare against it later.
        caret = TakeCaret(text);
        // The running number gives each document its own file name, even within one test.
        CTesselDoc *document = Kit()->Open(QStringLiteral("code%1.php").arg(++m_documents), text);
        // A document that opened but has no parsed form also counts as a failure, so callers have
        // a single null check to make.
        return document && Kit()->Parsed(document) ? document : nullptr;
    }
    // The texts of the store's items among what completion offers at the caret.
    QStringList Offered(CTesselDoc *document, const CTextPoint &caret, const wchar_t *typed) const
    {
        QStringList texts;
        for (const TE::SyntaxParser::ACItemPtr &item : Kit()->Completion(document, caret, typed)) {
            // Completion may bring items from other handlers too. Filtering by group lets a row
            // expect an empty list even when something else is offered at that place.
            if (item->GetGroup() == L"Shopvale")
                texts << QString::fromStdWString(item->GetText());
        }
        return texts;
    }
    // The name of the tooltip handler that answers for the position, or none.
    QString AnsweringToolTip(CTesselDoc *document, const CTextPoint &at) const
    {
        for (const auto &component : Kit()->Parsed(document)->GetComponents(L"IFunctionHelpTTManager")) {
            if (auto *manager = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(component.get())) {
                const TE::SyntaxParser::FunctionTTHandlerPtr handler = manager->FindHandler(at, false);
                // The first tooltip manager found decides, whether or not it has a handler for the
                // position. An empty string therefore means either no answer or no manager.
                return handler ? QString::fromStdWString(handler->GetName()) : QString();
            }
        }
        return QString();
    }
    // How many handlers of the Shopvale kinds the document's managers hold: "AC+TT".
    QString Handlers(CTesselDoc *document) const
    {
        return Handlers(Kit()->Parsed(document));
    }
    static QString Handlers(const TE::SyntaxParser::GRDocumentPtr &parsed)
    {
        int completion = 0;
        int tips = 0;
        // A document without a parsed form gives "none", which matches no expected "n+n" string,
        // so the comparison fails with a readable value instead of a null access in the loops
        // below.
        if (!parsed)
            return QStringLiteral("none");
        for (const auto &component : parsed->GetComponents(L"IACManager")) {
            if (auto *manager = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get())) {
                // Each handler is counted, not just its presence noted, so one added twice shows
                // up as "2+..." instead of passing unseen.
                for (const auto &handler : manager->GetHandlers())
                    completion += handler->GetName() == L"CShopvaleACHandler" ? 1 : 0;
            }
        }
        for (const auto &component : parsed->GetComponents(L"IFunctionHelpTTManager")) {
            if (auto *manager = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(component.get())) {
                for (const auto &handler : manager->GetHandlers())
                    tips += handler->GetName() == L"CShopvaleTTHandler" ? 1 : 0;
            }
        }
        return QStringLiteral("%1+%2").arg(completion).arg(tips);
    }

    CFrameworkPluginFixture m_fixture;
    QTemporaryDir m_dir;
    // Not reset between tests, so the file names keep rising through the whole run.
    int m_documents = 0;
};

void tst_ShopvaleCode::initTestCase()
{
    // When this check fails in initTestCase, Qt Test runs none of the test functions, so they need
    // not ask whether the plug-in was loaded.
    QVERIFY2(m_fixture.Start({QStringLiteral("libShopvale.so"), L"Shopvale Plugin", L"Shopvale", {L"Shopvale"}, {}}),
             qPrintable(m_fixture.Error()));
    QVERIFY(m_dir.isValid());
}

void tst_ShopvaleCode::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_ShopvaleCode::init()
{
    m_fixture.Reset();
}

void tst_ShopvaleCode::dataFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("records");

    // Supplies the declaration and the root element, so the rows show only what differs. The cut
    // file and the row that is not XML bypass it because they need a broken document.
    const auto wrap = [](const char *body) { return QByteArray("<?xml version='1.0'?><api>") + body + "</api>"; };
    QTest::newRow("resources and methods in file order")
        << wrap("<class name='b' alias='bb' descr='B'><function name='one'><info return='r' descr='d1'/>"
                "<param name='x'/><param name='y'/></function><function name='two'/></class>"
                "<class name='a'><function name='three'><param name='z'/></function></class>")
        << QStringList{"b|bb|B: one(x,y)=r/d1; two()=/", "a||: three(z)=/"};
    // The second element starts from the record already kept for "a" and adds to it: the alias
    // stays "al", "other" is dropped, and the new record lists f and g. The first record remains,
    // so the getter ends up with two entries named "a".
    QTest::newRow("a class of the same name continues and is appended again")
        << wrap("<class name='a' alias='al'><function name='f'/></class><class name='a' alias='other'>"
                "<function name='g'/></class>")
        << QStringList{"a|al|: f()=/", "a|al|: f()=/; g()=/"};
    QTest::newRow("info and param outside a method are ignored")
        << wrap("<class name='a'><info descr='lost'/><param name='lost'/><function name='f'>"
                "<info descr='kept'/></function><param name='late'/><info descr='late'/></class>")
        << QStringList{"a||: f()=/kept"};
    // The class without a name opens no record, so its method g is lost just like f, which stands
    // outside any class. Only h, inside the named class, is kept.
    QTest::newRow("a method before any named class is ignored")
        << wrap("<function name='f'><param name='p'/></function><class><function name='g'/></class>"
                "<class name='a'><function name='h'/></class>")
        << QStringList{"a||: h()=/"};
    QTest::newRow("other elements and text count for nothing")
        << wrap("<group><class name='a'>text<note/><function name='f'><param name='p'>x</param></function>"
                "</class></group>")
        << QStringList{"a||: f(p)=/"};
    // Class "b" has its method but never reaches its end tag, so no record appears for it. "a" was
    // closed before the break and stays: a record is kept only once its class ends.
    QTest::newRow("a cut file keeps what came before")
        << QByteArray("<api><class name='a'><function name='f'/></class><class name='b'><function name='g'/>")
        << QStringList{"a||: f()=/"};
    // The declaration names no encoding, so the bytes are read as UTF-8, the XML default. Both the
    // class names and the method name have to come through unchanged.
    QTest::newRow("names in other scripts") << wrap("<class name='товар' alias='商品'><function name='信息'/></class>")
                                            << QStringList{"товар|商品|: 信息()=/"};
    QTest::newRow("not xml at all") << QByteArray("\x01\x02<<<") << QStringList{};
}

void tst_ShopvaleCode::dataFile()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, records);
    // Every row writes to the same path, so each getter must be loaded after its own write.
    const QString path = m_dir.filePath(QStringLiteral("api.xml"));
    QVERIFY(CreatorTest::WriteFileAt(path, xml));
    CShopvaleACItemsGetter getter;
    getter.LoadFile(path.toStdWString(), QIcon());
    QCOMPARE(Records(getter), records);

    // A file that does not exist is to leave the getter empty, without an exception that would end
    // the test.
    CShopvaleACItemsGetter missing;
    missing.LoadFile(m_dir.filePath(QStringLiteral("none.xml")).toStdWString(), QIcon());
    QVERIFY(missing.GetClasses().empty());
}

void tst_ShopvaleCode::trailingChain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chain");
    QTest::newRow("after a quote") << "$c->call('catalog_item" << "catalog_item";
    QTest::newRow("dotted") << "x('a.catalog_item" << "a.catalog_item";
    // A line break ends the name just as a quote does; the chain does not reach back across it.
    QTest::newRow("over a line break") << "'\ncatalog_item" << "catalog_item";
    // A name counts only with some character before it. Here it starts at the very first character
    // of the text, so the chain is empty, while the same name after a quote is found.
    QTest::newRow("from the window's first character") << "catalog_item" << "";
    QTest::newRow("nothing before the end") << "call('" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letters of other scripts") << "x('товар" << "товар";
}

void tst_ShopvaleCode::trailingChain()
{
    QFETCH(QString, text);
    QFETCH(QString, chain);
    QCOMPARE(QString::fromStdWString(CShopvaleACItemsGetter::TrailingChain(text.toStdWString())), chain);
}

void tst_ShopvaleCode::completion_data()
{
    // text: the document, "|" the caret; key: the character just typed, or "" for the
    // explicit request (Ctrl+Space).
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("items");

    // The lists are compared in order, so these names must stand as the methods do in the API data
    // file, not alphabetically.
    const QStringList catalog{"info", "list", "create", "update", "delete"};
    QTest::newRow("resource") << "<?php\n$c->call($s, 'catalog_item.|');\n" << "." << catalog;
    QTest::newRow("alias, double quotes") << "<?php\n$c->call($s, \"item.|\");\n" << "." << catalog;
    // The text ends inside the string. Completion has to work here because this is the usual state
    // while someone is still typing the call.
    QTest::newRow("string never closes") << "<?php\n$c->call($s, 'sales_order.|" << "."
                                         << QStringList{"info", "list", "addComment", "cancel"};
    // Completion compares the resource name exactly, unlike the tooltips, which find "Item" and
    // "order.CANCEL" whatever their case.
    QTest::newRow("other letter case") << "<?php\n$c->call($s, 'Catalog_item.|');\n" << "." << QStringList{};
    QTest::newRow("outside a string") << "<?php\n$c = catalog_item.|;\n" << "." << QStringList{};
    QTest::newRow("in HTML") << "<p>'catalog_item.|'</p>\n<?php\n" << "." << QStringList{};
    QTest::newRow("right after the quote") << "<?php\n$c->call($s, '.|');\n" << "." << QStringList{};
    // The letters already typed do not narrow the list: with "in" before the caret all five
    // methods are still offered, not just "info".
    QTest::newRow("method begun, explicit request")
        << "<?php\n$c->call($s, 'catalog_item.in|');\n" << "" << catalog;
    // The whole chain before the last dot has to be the resource. "a.catalog_item" is not one,
    // even though its last part is.
    QTest::newRow("two names before the dot") << "<?php\n$c->call($s, 'a.catalog_item.|');\n" << "."
                                              << QStringList{};
    QTest::newRow("another key") << "<?php\n$c->call($s, 'catalog_item|');\n" << "," << QStringList{};
    QTest::newRow("resource on a line above")
        << "<?php\n$c->call($s, 'cart.\n\n|');\n" << "" << QStringList{"create", "totals", "order"};
    // This row and the next fix how far back the search for the dot goes. With ten line breaks the
    // dot is ten lines above the caret and the cart methods appear; with eleven it is out of reach
    // and the list is empty.
    QTest::newRow("dot ten lines above") << "<?php\n$c = 'cart." + QString("\n").repeated(10) + "|';\n" << ""
                                         << QStringList{"create", "totals", "order"};
    QTest::newRow("dot eleven lines above") << "<?php\n$c = 'cart." + QString("\n").repeated(11) + "|';\n" << ""
                                            << QStringList{};
    // Twelve lines holding only dots come before "store.". The dot nearest the caret has to win,
    // and the earlier ones must neither be taken for it nor join the chain.
    QTest::newRow("window of dots") << "<?php\n$c = '" + QString(".\n").repeated(12) + "store.|';\n" << "."
                                    << QStringList{"list"};
    QTest::newRow("name in another script") << "<?php\n$c->call($s, 'товар.|');\n" << "." << QStringList{};
}

void tst_ShopvaleCode::completion()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QStringList, items);
    // Switched on before the document is opened, so the handlers are attached on opening. The
    // reset before each row means this cannot be done once for all.
    Row()->Activate(true);
    CTextPoint caret;
    CTesselDoc *document = Open(text, caret);
    QVERIFY(document);
    // Many rows expect an empty list, which a document without handlers would give as well. This
    // check makes sure that an empty result comes from the handler.
    QCOMPARE(Handlers(document), QStringLiteral("1+1"));
    const std::wstring typed = key.toStdWString();
    // A null pointer stands for the explicit request; an empty key has to be turned into one,
    // because c_str() of an empty string is not null.
    QCOMPARE(Offered(document, caret, typed.empty() ? nullptr : typed.c_str()), items);
    Kit()->Close(document);
}

void tst_ShopvaleCode::completionOffWithProjectHandlers()
{
    // A store switches the plug-in on; the row off takes it down, but a document opened
    // in the store still gets the handlers, which then offer nothing.
    QVERIFY(Kit()->OpenProject(m_fixture.Folder({QStringLiteral("bin/shopvale")})));
    // Opening the store alone must have switched the plug-in on. Without this check the
    // Activate(false) that follows might change nothing, and the test would pass for the wrong
    // reason.
    QVERIFY(Row()->IsActive());
    Row()->Activate(false);
    QString text = QStringLiteral("<?php\n$c->call($s, 'catalog_item.|');\n");
    CTextPoint caret;
    CTesselDoc *document = Open(text, caret);
    QVERIFY(document);
    // The handlers are attached although the plug-in is off. The empty results below then show
    // that they check its state on each request, not just when they are created.
    QCOMPARE(Handlers(document), QStringLiteral("1+1"));
    QCOMPARE(Offered(document, caret, L"."), QStringList{});
    QCOMPARE(Offered(document, caret, nullptr), QStringList{});
    QCOMPARE(Kit()->ToolTipText(document, PointOf(text, QStringLiteral("catalog_item"))), QString());
    Row()->Activate(true);
    // The same document and the same handlers answer once the row is on again, with nothing
    // reopened. Two items are enough to show it; completion() checks the full lists.
    QCOMPARE(Offered(document, caret, L".").mid(0, 2), (QStringList{"info", "list"}));
    Kit()->Close(document);
}

void tst_ShopvaleCode::choosingReplacesTheWord()
{
    Row()->Activate(true);
    // The caret stands inside "list_x2", with "li" before it and "st_x2" after. Choosing an item
    // has to replace both halves, up to the quote, and leave the resource and the dot alone;
    // inserting at the caret would leave "st_x2" behind.
    QString text = QStringLiteral("<?php\n$c->call($s, 'catalog_item.li|st_x2', 7);\n");
    CTextPoint caret;
    CTesselDoc *document = Open(text, caret);
    QVERIFY(document);
    QVERIFY(Kit()->ChooseItem(document, caret, QStringLiteral("info")));
    QCOMPARE(Kit()->Text(document), QStringLiteral("<?php\n$c->call($s, 'catalog_item.info', 7);\n"));
    TE::Editor::ICaret *view = Kit()->View(document)->GetPositioning()->GetCaret();
    QCOMPARE(view->GetDocCaret(), PointAfter(Kit()->Text(document), QStringLiteral(".info")));
    // A single undo has to bring back the whole original text, so removing the old word and
    // inserting the new one must form one step.
    Kit()->Undo(document);
    QCOMPARE(Kit()->Text(document), text);

    const TE::SyntaxParser::ACItems items = Kit()->Completion(document, caret);
    QVERIFY(!items.empty());
    // The front item is checked, so the store's methods are expected ahead of whatever else
    // completion offers here.
    QCOMPARE(QString::fromStdWString(items.front()->GetGroup()), QStringLiteral("Shopvale"));
    QCOMPARE(QString::fromStdWString(items.front()->GetType()), QStringLiteral("Base"));
    QVERIFY(!items.front()->GetIcon().isNull());
    Kit()->Close(document);
}

void tst_ShopvaleCode::toolTips_data()
{
    // text: the document, "|" before the character the mouse rests on.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");

    // The expected texts come from the shipped API data, so a change to these entries there has to
    // be followed here.
    QTest::newRow("resource") << "<?php\n$c->call($s, '|catalog_item');\n"
                              << "catalog_item resource<br><br>Alias: item";
    QTest::newRow("resource, end of its name") << "<?php\n$c->call($s, 'catalog_ite|m.info');\n"
                                               << "catalog_item resource<br><br>Alias: item";
    // The alias finds the resource whatever its case, and the heading repeats the word as typed:
    // "Item resource", not "catalog_item resource".
    QTest::newRow("alias in capitals") << "<?php\n$c->call($s, 'It|em');\n" << "Item resource<br><br>Alias: item";
    QTest::newRow("inside the method") << "<?php\n$c->call($s, 'catalog_item.in|fo', array(1));\n"
                                       << "info (id, store)<br>Returns the item";
    // The resource is found by its alias "order" and the method by "cancel". The tip keeps the
    // capitals from the document but takes parameters and description from the data.
    QTest::newRow("method through the alias, capitals") << "<?php\n$c->call($s, \"order.CAN|CEL\");\n"
                                                        << "CANCEL (orderIncrementId)<br>Cancels the order";
    QTest::newRow("resource without alias") << "<?php\n$c->call($s, 'ca|rt');\n" << "cart resource";
    QTest::newRow("method without parameters") << "<?php\n$c->call($s, 'store.l|ist');\n"
                                               << "list ()<br>Returns the store views";
    // The chain runs back from the word under the mouse, so it is "catalog_item.info.list". It
    // splits at the first dot, and no method is called "info.list", so no tip is shown.
    QTest::newRow("three names") << "<?php\n$c->call($s, 'catalog_item.info.l|ist');\n" << "";
    QTest::newRow("unknown name") << "<?php\n$c->call($s, 'nowh|ere');\n" << "";
    QTest::newRow("unknown method") << "<?php\n$c->call($s, 'cart.fl|y');\n" << "";
    QTest::newRow("outside a string") << "<?php\n$x = catalog|_item;\n" << "";
    QTest::newRow("in HTML") << "<p>'catalog|_item'</p>\n<?php\n" << "";
}

void tst_ShopvaleCode::toolTips()
{
    QFETCH(QString, text);
    QFETCH(QString, tip);
    Row()->Activate(true);
    CTextPoint mouse;
    CTesselDoc *document = Open(text, mouse);
    QVERIFY(document);
    QCOMPARE(Kit()->ToolTipText(document, mouse), tip);
    // Without a text the handler does not take the place: no empty tooltip.
    QCOMPARE(AnsweringToolTip(document, mouse) == QLatin1String("CShopvaleTTHandler"), !tip.isEmpty());
    // The document stays open with the mouse at the same place, so the tip must vanish because of
    // the switch alone.
    Row()->Activate(false);
    QCOMPARE(Kit()->ToolTipText(document, mouse), QString());
    Kit()->Close(document);
}

void tst_ShopvaleCode::equipping_data()
{
    // steps, comma-separated: "store" (a store opened), "other" (another project
    // opened), "close", "on", "off". After them: "AC+TT" of a PHP document open from
    // the start, of one opened after the steps, of a style sheet open from the start
    // and of a document parsed without a view.
    QTest::addColumn<QString>("steps");
    // Four "AC+TT" pairs in one string, in the order given above, so a failing row shows the state
    // of all four documents at once.
    QTest::addColumn<QString>("handlers");

    QTest::newRow("nothing") << "" << "0+0 0+0 0+0 0+0";
    QTest::newRow("store opened") << "store" << "1+1 1+1 0+0 0+0";
    QTest::newRow("another project") << "other" << "0+0 0+0 0+0 0+0";
    QTest::newRow("row on") << "on" << "1+1 1+1 0+0 0+0";
    // Switching on twice must not attach a second pair; doubled handlers would read "2+2".
    QTest::newRow("row on twice") << "on,on" << "1+1 1+1 0+0 0+0";
    QTest::newRow("store, then row on again") << "store,on" << "1+1 1+1 0+0 0+0";
    QTest::newRow("row off") << "on,off" << "0+0 0+0 0+0 0+0";
    QTest::newRow("row off twice") << "on,off,off" << "0+0 0+0 0+0 0+0";
    QTest::newRow("off, on again") << "on,off,on" << "1+1 1+1 0+0 0+0";
    // The two PHP documents differ on purpose: switching off strips the one already open, while
    // one opened afterwards is equipped because the store project is still open. Closing the
    // store, as in the next row, leaves both without handlers.
    QTest::newRow("store, row off: the store still equips") << "store,off" << "0+0 1+1 0+0 0+0";
    QTest::newRow("store closed") << "store,close" << "0+0 0+0 0+0 0+0";
}

void tst_ShopvaleCode::equipping()
{
    QFETCH(QString, steps);
    QFETCH(QString, handlers);
    // Two PHP blocks with HTML between them. A document still gets one pair of handlers, not one
    // for each block.
    QString php = QStringLiteral("<?php\n$a = 'x';\n?>\n<p>one</p>\n<?php $b = 'y'; ?>\n");
    CTextPoint caret;
    // Opened before any step runs, so it can get its handlers only from a later pass over the open
    // documents, while the late one gets them on opening.
    CTesselDoc *early = Open(php, caret);
    CTesselDoc *html = Kit()->Open(QStringLiteral("style%1.css").arg(++m_documents), QStringLiteral("p { color: red; }\n"));
    QVERIFY(early && html);
    // The row "nothing" has an empty string; without SkipEmptyParts it would give one empty step,
    // which would fall through to the last branch and call Activate(false).
    for (const QString &step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("store"))
            QVERIFY(Kit()->OpenProject(m_fixture.Folder({QStringLiteral("app/code/Shopvale/")})));
        else if (step == QLatin1String("other"))
            QVERIFY(Kit()->OpenProject(m_fixture.Folder({QStringLiteral("app/code/Other/")})));
        else if (step == QLatin1String("close"))
            Kit()->CloseProject();
        else
            Row()->Activate(step == QLatin1String("on"));
    }
    QString text = php;
    CTesselDoc *late = Open(text, caret);
    QVERIFY(late);
    // Parsed straight from text, so the document has no view. Every row expects "0+0" for it, even
    // with the plug-in on, although its language is PHP.
    const TE::SyntaxParser::GRDocumentPtr hidden = Kit()->Parser()->GetDocManager()->ParseText(
        boost::make_shared<TE::SyntaxParser::CSimpleReader>(php.toStdWString()), L"PHP");
    QCOMPARE(QStringList({Handlers(early), Handlers(late), Handlers(html), Handlers(hidden)}).join(QLatin1Char(' ')),
             handlers);

    // Switching off takes the names out of every document, also those not in PHP.
    if (Row()->IsActive()) {
        // The style sheet gets no handlers from the plug-in, so one is planted. The count of "1+0"
        // proves that it arrived; otherwise the "0+0" after switching off would prove nothing.
        TE::PluginLib::CFrameworkDocManager::AddCompletionHandler(Kit()->Parsed(html),
                                                                  boost::make_shared<CNamedACHandler>());
        QCOMPARE(Handlers(html), QStringLiteral("1+0"));
        Row()->Activate(false);
        QCOMPARE(QStringList({Handlers(early), Handlers(late), Handlers(html)}).join(QLatin1Char(' ')),
                 QStringLiteral("0+0 0+0 0+0"));
    }
    Kit()->Close(late);
    Kit()->Close(html);
    Kit()->Close(early);
}

void tst_ShopvaleCode::storeEvents()
{
    // A manager of its own beside the plug-in's: what it tells of each project.
    CShopvaleDocManager manager(Kit()->App(), QIcon());
    // The slots hold this list by reference. It is declared after the manager and so destroyed
    // before it, which means the manager must send neither signal while it is being destroyed.
    QStringList events;
    manager.sigProjectDetected.connect([&events]() { events << QStringLiteral("detected"); });
    manager.sigProjectClosed.connect([&events]() { events << QStringLiteral("closed"); });
    QVERIFY(Kit()->OpenProject(m_fixture.Folder({QStringLiteral("bin/shopvale")})));
    QCOMPARE(events, QStringList{"detected"});
    Kit()->CloseProject();
    QCOMPARE(events, (QStringList{"detected", "closed"}));
    // A project that is not a store must add no event on opening or on closing. The total of four
    // compared below shows that the closing signal is paired with a detection and not sent for
    // each closed project.
    QVERIFY(Kit()->OpenProject(m_fixture.Folder({QStringLiteral("bin/other")})));
    Kit()->CloseProject();
    QVERIFY(Kit()->OpenProject(m_fixture.Folder({QStringLiteral("lib/internal/Shopvale/")})));
    Kit()->CloseProject();
    QCOMPARE(events, (QStringList{"detected", "closed", "detected", "closed"}));
    // Its data is the shipped file.
    QVERIFY(manager.GetItemsGetter().GetClasses().size() >= 2);
    // Records keep the order of the file, so the first one tells that the right file was loaded.
    QCOMPARE(QString::fromStdWString(manager.GetItemsGetter().GetClasses().front().name),
             QStringLiteral("catalog_item"));
}

// The moc file is included after this because the class with Q_OBJECT is declared in a .cpp file;
// without it the meta-object code would be missing and the test would not link.
TESSEL_PLUGIN_KIT_MAIN(tst_ShopvaleCode)
#include "tst_shopvalecode.moc"
