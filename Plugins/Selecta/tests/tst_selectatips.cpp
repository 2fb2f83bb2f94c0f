// Selecta's function tooltips in the plug-in test kit, on the real parser and editor
// buffer: the key the handler finds at carets (‸) of JavaScript documents, the HTML it
// writes for small fixture descriptions, the anchor and hot range it gives over the
// active view, and the tooltip the mouse gets through the program's tooltip manager
// with the shipped descriptions, none once the plug-in is off.

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "PluginLib/JavaScript/tests/JsTipKit.h"

#include "Components/JQApiDescriptionKeeper.h"
#include "Components/JQFunctionTTHandler.h"
#include "Components/SelectaComponent.h"

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKImpl.h"

#include <QtTest>

#include <memory>

using TE::Base::CTextPoint;
using TE::Selecta::CJQApiDescriptionKeeper;
using TE::Selecta::CJQFunctionTTHandler;

namespace {

// The keeper as the plug-in loads it, and one entry put under a key by hand: an entry
// whose name is empty cannot come from a file under any other key.
class CFixtureKeeper : public CJQApiDescriptionKeeper
{
public:
    // One key may hold several entries, and emptyNamesAddNothing relies on it: a nameless entry
    // already under "css" must not keep a named one from being added after it.
    void AddUnder(const std::wstring &key, const TE::Selecta::CJQApiEntry &entry)
    {
        m_entries.emplace(key, entry);
    }
};

// Every key the rows of the key table expect, each describing itself.
const char kKeys[] = "<r><function name='Selecta.each' type='function' descr='selecta.each'/>"
                     "<function name='Selecta.extend' type='function' descr='selecta.extend'/>"
                     "<function name='css' type='function' descr='css'/>"
                     "<selector name=':nth-child' type='selector' descr=':nth-child'/></r>";

} // namespace

// Lets CTextPoint be the type of a test data column and be read back with QFETCH. The macro has to
// stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(TE::Base::CTextPoint)

class tst_SelectaTips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keys_data();
    void keys();
    void texts_data();
    void texts();
    void emptyNamesAddNothing();
    void anchorAndRange_data();
    void anchorAndRange();
    void badInput_data();
    void badInput();
    void closedBetweenPrepareAndText();
    void mouseThroughTheProgram();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // The caller owns the keeper, while a handler gets only a plain pointer to it. Each test
    // therefore declares the keeper before the handler, so that it is destroyed after it.
    std::unique_ptr<CFixtureKeeper> Keeper(const QByteArray &xml)
    {
        return m_tips.Load(Kit(), xml);
    }
    // The text (‸ the caret) in a new JavaScript file, open and active.
    CTesselDoc *OpenAtCaret(const QString &text, CTextPoint &caret, const QString &suffix = "js")
    {
        return m_tips.OpenAtCaret(Kit(), text, caret, suffix);
    }

    // One started plug-in serves all the tests and rows, so whatever a test opens or switches it
    // has to close or switch back for those that follow.
    CFrameworkPluginFixture m_fixture;
    CJsKeeperTips<CFixtureKeeper> m_tips{QStringLiteral("SelectaData"),
                                         QStringLiteral("jqapidescr.xml")};
};

void tst_SelectaTips::initTestCase()
{
    // Checked before the plug-in is started, so that a fault in the tooltip data set-up is
    // reported as such and not as a failed start.
    QVERIFY(m_tips.IsValid());
    QVERIFY2(m_fixture.Start(
                 {QStringLiteral("libSelecta.so"), L"Selecta Plugin", L"Selecta", {}, QString()}),
             qPrintable(m_fixture.Error()));
    QVERIFY(m_fixture.Handler(0)->IsActive());
}

void tst_SelectaTips::cleanupTestCase()
{
    m_fixture.Stop();
}

// ---- The key at the caret ----

void tst_SelectaTips::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key"); // empty: none

    // "$" stands for the library's name and keys are in lower case, so "$.each(" gives
    // "selecta.each", the key of the fixture entry named 'Selecta.each'.
    QTest::newRow("$.each(") << "$.each(‸"
                             << "selecta.each";
    QTest::newRow("Selecta.each(a, ") << "Selecta.each(a, ‸"
                                      << "selecta.each";
    // The caret is on "list", a word without an entry, so the call around it decides.
    QTest::newRow("on a word inside $.each(") << "$.each(lis‸t, f)"
                                              << "selecta.each";
    QTest::newRow("$('p').css(") << "$('p').css(‸"
                                 << "css";
    QTest::newRow("$('p').find('a').css(") << "$('p').find('a').css(‸"
                                           << "css";
    // Going back from the caret, the ")" of b(x) has to be paired with its own "(" before the "("
    // of extend counts as the open one; otherwise the answer would be b.
    QTest::newRow("a closed group passed over") << "$.extend(a, b(x), ‸"
                                                << "selecta.extend";
    QTest::newRow("bracket three lines up") << "$.each(\n\n\nab‸"
                                            << "selecta.each";
    // With the bracket out of reach the word under the caret is judged alone, and css after
    // "$('p')." is a member of the library's object.
    QTest::newRow("bracket four lines up: the word only") << "$.each(\n\n\n\n$('p').c‸ss"
                                                          << "css";
    QTest::newRow("bracket four lines up, a plain word") << "$.each(\n\n\n\nab‸"
                                                         << "";
    // The colon is part of the key, so a selector cannot be mixed up with a method of the same
    // name.
    QTest::newRow("selector with its colon, as typed") << "$('li:nth-ch‸ild(2)')"
                                                       << ":nth-child";
    QTest::newRow("on the 2 of the selector") << "$('li:nth-child(‸2)')"
                                              << "";
    QTest::newRow("after the 2 of the selector") << "$('li:nth-child(2‸)')"
                                                 << "";
    // Nothing shows that x holds a library object, so the same "css(" that is found after
    // "$('p')." gives no key here.
    QTest::newRow("member of a plain variable") << "x.css(‸"
                                                << "";
    QTest::newRow("upper-case method") << "$('p').CS‸S"
                                       << "css";
    // The library's own name comes back as typed, not in lower case like the member keys. The
    // fixture has no entry for it, which is why keys() expects Prepare to fail on it.
    QTest::newRow("name at the first character") << "Sel‸ecta"
                                                 << "Selecta";
    QTest::newRow("caret at the first character") << "‸Selecta"
                                                  << "Selecta";
    QTest::newRow("a lone $") << "$‸"
                              << "Selecta";
    // The call's bracket is closed before the caret, so no call is open, and the caret is not on a
    // name either.
    QTest::newRow("inside a closed call") << "$.each(a)‸"
                                          << "";
    // In a page the same text counts only within a script element; the next row has it in plain
    // markup and expects nothing.
    QTest::newRow("script in a page") << "<script>\n$.each(‸\n</script>"
                                      << "selecta.each";
    QTest::newRow("markup of a page") << "<p>$.each(‸</p>"
                                      << "";
    // "ts:": a TypeScript file, its own string areas.
    QTest::newRow("TypeScript call") << "ts:$.each(‸"
                                     << "selecta.each";
    QTest::newRow("TypeScript selector") << "ts:$('li:nth-ch‸ild(2)')"
                                         << ":nth-child";
}

void tst_SelectaTips::keys()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    const auto keeper = Keeper(kKeys);
    QVERIFY(keeper);
    CTextPoint caret;
    // The row's text picks the file type: a leading "<" makes a page, a leading "ts:" a TypeScript
    // file, anything else a JavaScript file. The "ts:" mark is cut off before the text is opened,
    // so it does not shift the caret.
    QString suffix
        = text.startsWith(QLatin1Char('<')) ? QStringLiteral("html") : QStringLiteral("js");
    if (text.startsWith(QLatin1String("ts:"))) {
        text.remove(0, 3);
        suffix = QStringLiteral("ts");
    }
    CTesselDoc *document = OpenAtCaret(text, caret, suffix);
    QVERIFY(document);
    CJQFunctionTTHandler handler(Kit()->App(), keeper.get(), Kit()->Parsed(document));
    // Prepare looks up the key and tells whether there is something to show. The key can be read
    // afterwards even when the answer was no.
    const bool prepared = handler.Prepare(caret.x, caret.y);
    QCOMPARE(QString::fromStdWString(handler.GetFunctionName()), key);
    // Every key of the table is described, except the library's own name as typed.
    QCOMPARE(prepared, !key.isEmpty() && key != QLatin1String("Selecta"));
    // Each fixture description repeats its own key, so the text proves which entry was found, not
    // merely that one was.
    if (prepared)
        QVERIFY(QString::fromStdWString(handler.GetText()).contains("<br>    " + key + "<br>"));
    // The position asked for is kept whether or not a key was found.
    QCOMPARE(handler.GetColumn(), caret.x);
    QCOMPARE(handler.GetLine(), caret.y);
    // The rows share one kit, so each closes its document before the next opens one.
    Kit()->Close(document);
}

// ---- The text ----

void tst_SelectaTips::texts_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    const QString member = QStringLiteral("$('p').css‸");
    QTest::newRow("selector")
        << QByteArray("<r><selector name=':checked' type='selector' descr='Checked ones.'/></r>")
        << "$('input:chec‸ked')"
        << "<b>:checked</b> - selector<br><br><b>Decription</b><br>    Checked ones.<br>";
    // The element decides the word after the dash and the type decides the brackets: a selector of
    // type function reads ":eq()" but is still called a selector. An empty description leaves out
    // the whole description block.
    QTest::newRow("selector with the function flag")
        << QByteArray("<r><selector name=':eq' type='function' descr=''/></r>") << "$('li:e‸q(1)')"
        << "<b>:eq()</b> - selector<br>";
    // A return type stands before the name with two blanks in front of it; without one, as in the
    // next row, the blanks are left out too.
    QTest::newRow("function with a return type")
        << QByteArray(
               "<r><function name='css' type='function' return='String' descr='Style.'/></r>")
        << member << "  String <b>css()</b> - function<br><br><b>Decription</b><br>    Style.<br>";
    QTest::newRow("function without one")
        << QByteArray("<r><function name='css' type='function'/></r>") << member
        << "<b>css()</b> - function<br>";
    QTest::newRow("property")
        << QByteArray("<r><variable name='css' type='property' descr='A value.'/></r>") << member
        << "<b>css</b> - property<br><br><b>Decription</b><br>    A value.<br>";
    QTest::newRow("deprecation note")
        << QByteArray("<r><function name='css' type='function' deprecated='Gone in 1.9.'/></r>")
        << member << "<b>css()</b> - function<br><b>Gone in 1.9.</b><br>";
    // Each version element adds its own block in file order. The "version added" note appears only
    // where jqver is given, and the parameter heading only where there are parameters, so ".css()"
    // ends right after its note.
    QTest::newRow("two signatures")
        << QByteArray("<r><function name='css' type='function'>"
                      "<version jqver='1.0' name='.css( name )'>"
                      "<param name='name' type='String' descr='The property.'/></version>"
                      "<version name='.css( a, b )'><param name='a' type='String' descr='A.'/>"
                      "<param name='b' type='Number' descr='B.'/></version>"
                      "<version jqver='1.4' name='.css()'/></function></r>")
        << member
        << "<b>css()</b> - function<br>"
           "<br><b>.css( name )</b>    version added: 1.0<br>"
           "<br><b>Parameters</b><br>    <b>name</b>    String    The property.<br>"
           "<br><b>.css( a, b )</b><br>"
           "<br><b>Parameters</b><br>    <b>a</b>    String    A.<br>    <b>b</b>    Number    "
           "B.<br>"
           "<br><b>.css()</b>    version added: 1.4<br>";
    // Keys ignore case, so "css" and "CSS" meet under one key. Both are shown in the order of the
    // file, with two line breaks between them and each name written as its entry has it.
    QTest::newRow("two entries under one key")
        << QByteArray("<r><function name='css' type='function' descr='One.'/>"
                      "<variable name='CSS' type='property'/></r>")
        << member
        << "<b>css()</b> - function<br><br><b>Decription</b><br>    One.<br>"
           "<br><br><b>CSS</b> - property<br>";
    // The XML reader turns &lt;b&gt; into a tag, and the handler writes it out unescaped, so
    // descriptions can carry their own formatting.
    QTest::newRow("markup in the description kept")
        << QByteArray("<r><function name='css' type='function' descr='a &lt;b&gt; c'/></r>")
        << member << "<b>css()</b> - function<br><br><b>Decription</b><br>    a <b> c<br>";
}

void tst_SelectaTips::texts()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    QFETCH(QString, html);
    const auto keeper = Keeper(xml);
    QVERIFY(keeper);
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(text, caret);
    QVERIFY(document);
    CJQFunctionTTHandler handler(Kit()->App(), keeper.get(), Kit()->Parsed(document));
    // Prepare has to come first, since GetText writes the entries for the key it found.
    QVERIFY(handler.Prepare(caret.x, caret.y));
    // The whole string is compared, so a changed blank or line break in the layout fails here as
    // well.
    QCOMPARE(QString::fromStdWString(handler.GetText()), html);
    Kit()->Close(document);
}

void tst_SelectaTips::emptyNamesAddNothing()
{
    const auto keeper = Keeper("<r/>");
    QVERIFY(keeper);
    // The entry has a description and the function flag, so only its empty name can be what keeps
    // it from being shown.
    TE::Selecta::CJQApiEntry nameless;
    nameless.isFunction = 1;
    nameless.description = L"never shown";
    keeper->AddUnder(L"css", nameless);
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(QStringLiteral("$('p').css(‸"), caret);
    QVERIFY(document);
    CJQFunctionTTHandler handler(Kit()->App(), keeper.get(), Kit()->Parsed(document));
    // Only a nameless entry: nothing to show, so no tooltip.
    QVERIFY(!handler.Prepare(caret.x, caret.y));
    QCOMPARE(handler.GetText(), std::wstring());

    TE::Selecta::CJQApiEntry named;
    named.name = L"css";
    keeper->AddUnder(L"css", named);
    keeper->AddUnder(L"css", nameless);
    // The same handler is asked again without being rebuilt: Prepare looks into the keeper anew
    // and sees the entries added since. By now "css" holds a nameless entry, the named one and
    // another nameless one.
    QVERIFY(handler.Prepare(caret.x, caret.y));
    // The nameless entries leave no trace, not even the line breaks that separate two entries. The
    // named one has no function flag set, so it reads as a property without brackets.
    QCOMPARE(QString::fromStdWString(handler.GetText()),
             QStringLiteral("<b>css</b> - property<br>"));
    Kit()->Close(document);
}

// ---- Anchor and hot range over the active view ----

void tst_SelectaTips::anchorAndRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("end");

    QTest::newRow("inside a line") << "$('p').c‸ss" << CTextPoint(9, 0);
    QTest::newRow("across a line end") << "$('p').css‸\nx" << CTextPoint(0, 1);
    QTest::newRow("at the end of the text") << "$('p').css‸" << CTextPoint(10, 0);
}

void tst_SelectaTips::anchorAndRange()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, end);
    const auto keeper = Keeper("<r><function name='css' type='function'/></r>");
    QVERIFY(keeper);
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(text, caret);
    QVERIFY(document);
    CJQFunctionTTHandler handler(Kit()->App(), keeper.get(), Kit()->Parsed(document));
    CJsKeeperTips<CFixtureKeeper>::CheckAnchorAndRange(
        handler, L"CJQFunctionTTHandler", L"", L"css", caret, end);
    // A failed check inside the helper only returns from the helper, so the test has to ask for
    // itself whether to go on.
    if (QTest::currentTestFailed())
        return;
    Kit()->Close(document);
}

// ---- Bad input ----

void tst_SelectaTips::badInput_data()
{
    QTest::addColumn<QString>("text");
    // A row with a real position overrides the caret mark, which allows positions that no mark in
    // the text could express.
    QTest::addColumn<CTextPoint>("at"); // (-1, -1): the caret mark
    QTest::addColumn<QString>("key");

    QTest::newRow("empty document") << "" << CTextPoint(-1, -1) << "";
    QTest::newRow("start of the text") << "‸$.each(a)" << CTextPoint(-1, -1) << "";
    QTest::newRow("end of the text") << "$.each(a, b‸" << CTextPoint(-1, -1) << "selecta.each";
    QTest::newRow("past the end of the last line") << "$('p').css" << CTextPoint(40, 0) << "";
    QTest::newRow("below the last line") << "$('p').css" << CTextPoint(0, 5) << "";
    // The way back to an open bracket is limited in lines, not in characters, so a very long line
    // still finds its call.
    QTest::newRow("a bracket 10,000 characters back")
        << QStringLiteral("$.each(") + QString(10000, QLatin1Char('a')) + QStringLiteral(", b‸")
        << CTextPoint(-1, -1) << "selecta.each";
    // None of the brackets has a partner, so the search back runs to the start of the text with
    // all 10,000 still unpaired and has to end there without a key.
    QTest::newRow("10,000 closing brackets")
        << QString(10000, QLatin1Char(')')) + QStringLiteral("‸") << CTextPoint(-1, -1) << "";
}

void tst_SelectaTips::badInput()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, at);
    QFETCH(QString, key);
    const auto keeper = Keeper(kKeys);
    QVERIFY(keeper);
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(text, caret);
    QVERIFY(document);
    if (at.x >= 0)
        caret = at;
    CJQFunctionTTHandler handler(Kit()->App(), keeper.get(), Kit()->Parsed(document));
    // The expected keys in this table are all described in the fixture, so here, unlike in keys(),
    // a key and a successful Prepare always go together.
    QCOMPARE(handler.Prepare(caret.x, caret.y), !key.isEmpty());
    QCOMPARE(QString::fromStdWString(handler.GetFunctionName()), key);
    Kit()->Close(document);
}

void tst_SelectaTips::closedBetweenPrepareAndText()
{
    const auto keeper = Keeper(kKeys);
    QVERIFY(keeper);
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(QStringLiteral("$.each(‸"), caret);
    QVERIFY(document);
    // The handler is made while the document is open and is used on after it is closed, as when a
    // file is closed while its tooltip is still due.
    CJQFunctionTTHandler handler(Kit()->App(), keeper.get(), Kit()->Parsed(document));
    QVERIFY(handler.Prepare(caret.x, caret.y));
    Kit()->Close(document);
    // The text needs only the descriptions; the view and the document are gone, which
    // the layer hears as an error and shows nothing.
    QVERIFY(QString::fromStdWString(handler.GetText()).contains(QStringLiteral("selecta.each")));
    QVERIFY_EXCEPTION_THROWN(handler.GetPosition(), TE::Base::CException);
    QVERIFY_EXCEPTION_THROWN(handler.GetRange(), TE::Base::CException);
    bool answered = false;
    // After the close Prepare may either throw or answer no; only a yes is wrong, because nothing
    // is left to show a tooltip over.
    try {
        answered = handler.Prepare(caret.x, caret.y);
    } catch (const TE::Base::CException &) {
    }
    QVERIFY(!answered);
}

// ---- Through the program's tooltip manager, the shipped descriptions ----

void tst_SelectaTips::mouseThroughTheProgram()
{
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(QStringLiteral("var n = $('li').‸find('a');\n"), caret);
    QVERIFY(document);
    const TE::SyntaxParser::GRDocumentPtr parsed = Kit()->Parsed(document);
    const auto managers = parsed->GetComponents(L"IFunctionHelpTTManager");
    QVERIFY(!managers.empty());
    // Components are handed out by their common base type, and the list of handlers is reachable
    // only through the manager's own interface.
    auto *manager
        = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(managers.front().get());
    QVERIFY(manager);
    // Exactly one is wanted: none would mean the plug-in did not register its handler for the
    // document, two that it did so twice.
    int handlers = 0;
    for (const auto &handler : manager->GetHandlers())
        handlers += handler->GetName() == L"CJQFunctionTTHandler" ? 1 : 0;
    QCOMPARE(handlers, 1);

    // The caret mark is before "find" at column 16, so two further is the "n", well inside the
    // word.
    const CTextPoint onFind(caret.x + 2, caret.y);
    // "Selecta" in front of the bold name is the return type from the shipped description, laid
    // out as in the rows of texts_data.
    const QString shown = Kit()->ToolTipText(document, onFind);
    QVERIFY2(shown.startsWith(QStringLiteral("  Selecta <b>find()</b> - function<br>")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("<b>.find( selector )</b>")), qPrintable(shown));
    // On "var", a word of no library: none of ours.
    QCOMPARE(Kit()->ToolTipText(document, CTextPoint(1, 0)), QString());

    CTextPoint inSelector;
    CTesselDoc *selector = OpenAtCaret(QStringLiteral("$('input:chec‸ked').val();\n"), inSelector);
    QVERIFY(selector);
    QVERIFY2(Kit()
                 ->ToolTipText(selector, inSelector)
                 .startsWith(QStringLiteral("<b>:checked</b> - selector")),
             qPrintable(Kit()->ToolTipText(selector, inSelector)));
    CTextPoint inEach;
    // Unlike find, each is called on the library itself, so its entry carries the full name
    // "Selecta.each" and the tooltip shows it that way.
    CTesselDoc *each = OpenAtCaret(QStringLiteral("$.ea‸ch(list, f);\n"), inEach);
    QVERIFY(each);
    QVERIFY2(Kit()
                 ->ToolTipText(each, inEach)
                 .startsWith(QStringLiteral("  Object <b>Selecta.each()</b>")),
             qPrintable(Kit()->ToolTipText(each, inEach)));
    Kit()->Close(each);
    Kit()->Close(selector);
    // Two other documents were opened in the meantime, so the first is made active again before it
    // is asked for tooltips.
    Kit()->Activate(document);

    // Switching off has to reach a document that is already open, and switching on has to bring
    // the tooltip back without reopening it. It also leaves the plug-in active, as initTestCase
    // had it.
    m_fixture.Handler(0)->Activate(false);
    QCOMPARE(Kit()->ToolTipText(document, onFind), QString());
    m_fixture.Handler(0)->Activate(true);
    QVERIFY(Kit()->ToolTipText(document, onFind).contains(QStringLiteral("find()")));
    Kit()->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_SelectaTips)
#include "tst_selectatips.moc"
