// Facetor's function tooltips in the plug-in test kit, on the real parser and editor
// buffer: the key the handler finds at carets (‸) of scripts and pages, the HTML it
// writes for small fixture descriptions, the anchor and hot range over the active view,
// and the tooltip the mouse gets through the program's tooltip manager with the shipped
// descriptions, none once the plug-in is off.

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "PluginLib/JavaScript/tests/JsTipKit.h"

#include "Components/AJSACItemsGetter.h"
#include "Components/AJSFunctionTTHandler.h"

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IViewEdit.h"

#include <QtTest>

#include <memory>

using TE::Base::CTextPoint;
using TE::Facetor::CAJSApiDescriptionKeeper;
using TE::Facetor::CAJSFunctionTTHandler;

namespace {

// The keeper as the plug-in loads it, and one entry put under a key by hand: an entry
// whose name is empty cannot come from a file under any other key.
class CFixtureKeeper : public CAJSApiDescriptionKeeper
{
public:
    // Adds beside entries already under the key and does not replace them: emptyNamesAddNothing
    // puts three under "module" and still finds the second.
    void AddUnder(const std::wstring &key, const TE::Facetor::CAJSApiEntry &entry)
    {
        m_entries.emplace(key, entry);
    }
};

// Every key the rows of the key table expect, each describing itself.
const char kKeys[] = "<r><function name='compile' value='$compile' type='service'>"
                     "<desc value='compile'/></function>"
                     "<function name='module' value='angular.module' type='function'>"
                     "<desc value='module'/></function>"
                     "<variable name='angular' value='angular' type='object'>"
                     "<desc value='angular'/></variable>"
                     "<variable name='ng-click' value='ngClick' type='directive'>"
                     "<desc value='ng-click'/></variable>"
                     "<function name='currency' value='currency' type='filter'>"
                     "<desc value='currency'/></function></r>";

} // namespace

// QTest::addColumn and QFETCH carry values as QVariant, which needs the type declared to the
// meta-type system. The macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(TE::Base::CTextPoint)

class tst_FacetorTips : public QObject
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
    // Qt Test runs the slots in the order of declaration, so the one test that switches the
    // plug-in off comes after all those that rely on it being on.
    void mouseThroughTheProgram();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // The caller owns the keeper and has to keep it alive as long as a handler uses it, because
    // handlers get only the raw pointer. A null result means the load failed, so callers check it
    // first.
    std::unique_ptr<CFixtureKeeper> Keeper(const QByteArray &xml)
    {
        return m_tips.Load(Kit(), xml);
    }
    // The text (‸ the caret) in a new file, a page when it begins with "<", else a
    // script; open and active.
    CTesselDoc *OpenAtCaret(const QString &text, CTextPoint &caret)
    {
        return m_tips.OpenAtCaret(Kit(), text, caret);
    }

    CFrameworkPluginFixture m_fixture;
    // Built on CFixtureKeeper rather than its base so that Load returns a type with AddUnder.
    CJsKeeperTips<CFixtureKeeper> m_tips{QStringLiteral("FacetorData"),
                                         QStringLiteral("ajsapidescr.xml")};
};

// Everything here has to succeed before the tests run, since they share this one started fixture.
// The linter is requested before Start.
void tst_FacetorTips::initTestCase()
{
    QVERIFY(m_tips.IsValid());
    m_fixture.UseLinter();
    QVERIFY2(m_fixture.Start(
                 {QStringLiteral("libFacetor.so"), L"Facetor Plugin", L"Facetor", {}, QString()}),
             qPrintable(m_fixture.Error()));
    // The plug-in may already be active after Start, so it is switched on only when needed; the
    // check that follows holds in both cases.
    if (!m_fixture.Handler(0)->IsActive())
        m_fixture.Handler(0)->Activate(true);
    QVERIFY(m_fixture.Handler(0)->IsActive());
}

void tst_FacetorTips::cleanupTestCase()
{
    m_fixture.Stop();
}

// ---- The key at the caret ----

void tst_FacetorTips::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key"); // empty: none

    // The "$" is not part of the key: the fixture stores this service under the name compile and
    // keeps "$compile" as its value.
    QTest::newRow("a service after $") << "$comp‸ile"
                                       << "compile";
    QTest::newRow("a member written with $") << "obj.$wat‸ch"
                                             << "";
    QTest::newRow("a function of angular") << "angular.mod‸ule"
                                           << "module";
    // The key is looked up in lower case, whatever the case in the text.
    QTest::newRow("in upper case") << "angular.MOD‸ULE"
                                   << "module";
    // Only the word right before the last dot has to be angular; what stands further left does not
    // matter.
    QTest::newRow("through a dotted chain") << "a.angular.mod‸ule"
                                            << "module";
    // The fixture does hold the key module, so this row shows that the object before the dot
    // decides.
    QTest::newRow("a member of anything else") << "x.mod‸ule"
                                               << "";
    QTest::newRow("a lone $") << "$‸"
                              << "angular";
    QTest::newRow("the library's name") << "angul‸ar"
                                        << "angular";
    // Here too the key exists, but without "angular." in front the word may be any name of the
    // user's.
    QTest::newRow("a plain word") << "modu‸le"
                                  << "";
    // The handler itself finds nothing between the brackets. In the program, the layer above it
    // asks again at the end of the word module.
    QTest::newRow("between a call's brackets") << "angular.module(‸)"
                                               << "";
    QTest::newRow("inside the arguments, off a word") << "angular.module(a, ‸ b)"
                                                      << "";
    QTest::newRow("inside the arguments, on a word") << "angular.module(na‸me)"
                                                     << "";
    // With nothing to the left of the caret, the word to its right still counts.
    QTest::newRow("at the first character") << "‸angular"
                                            << "angular";
    // Unlike the "$" of a service, the "ng-" prefix stays in the key; ngClick is only the value
    // shown.
    QTest::newRow("a directive attribute") << "<div ng-cl‸ick=\"go()\"></div>"
                                           << "ng-click";
    QTest::newRow("a directive attribute in capitals") << "<div ng-CL‸ICK></div>"
                                                       << "ng-click";
    // The prefix without a name after it is no directive.
    QTest::newRow("ng- alone") << "<div ng-‸></div>"
                               << "";
    // In a page, a word counts as a filter when it follows a bar inside double braces; the rows
    // below vary one part of that at a time.
    QTest::newRow("a filter") << "<p>{{ n | curr‸ency }}</p>"
                              << "currency";
    // Neither a dot in the expression nor missing spaces around the bar may hide the filter.
    QTest::newRow("a filter of a dotted name") << "<p>{{ a.b|curr‸ency }}</p>"
                                               << "currency";
    QTest::newRow("a bar outside braces") << "<p>n | curr‸ency</p>"
                                          << "";
    // Pins that only the filter after the first bar gets a key.
    QTest::newRow("a second filter") << "<p>{{ n | date | curr‸ency }}</p>"
                                     << "";
    QTest::newRow("a word of the page") << "<p>curr‸ency</p>"
                                        << "";
    QTest::newRow("a script in a page") << "<script>\n$comp‸ile\n</script>"
                                        << "compile";
}

void tst_FacetorTips::keys()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    const auto keeper = Keeper(kKeys);
    QVERIFY(keeper);
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(text, caret);
    QVERIFY(document);
    // Declared after the keeper and so destroyed before it, which keeps the raw pointer valid for
    // the handler's whole life.
    CAJSFunctionTTHandler handler(keeper.get(), Kit()->Parsed(document));
    const bool prepared = handler.Prepare(caret.x, caret.y);
    QCOMPARE(QString::fromStdWString(handler.GetFunctionName()), key);
    // Prepare's return value and the key have to agree: it succeeds exactly when a key was found.
    QCOMPARE(prepared, !key.isEmpty());
    // Each entry in kKeys has its own key as description, so the text proves that the right entry
    // was fetched. For module, the heading and two breaks are followed by "module" and one more
    // break.
    if (prepared)
        QVERIFY(QString::fromStdWString(handler.GetText()).contains("<br><br>" + key + "<br>"));
    Kit()->Close(document);
}

// ---- The text ----

void tst_FacetorTips::texts_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    // The description is escaped twice in the XML: reading the file undoes one level, and the
    // plain angle brackets expected in the result show that the second is undone as well. The
    // parts come in a fixed order, each under its heading, with values indented by four spaces.
    QTest::newRow("a function with all its parts")
        << QByteArray("<r><function name='module' value='angular.module' type='function'>"
                      "<desc value='Makes a &amp;lt;module&amp;gt;.'/>"
                      "<usage value='angular.module(name, requires)'/>"
                      "<param value='name: string'/><param value='requires: Array='/>"
                      "<return value='module'/></function></r>")
        << "angular.mod‸ule"
        << "<b>angular.module()</b> - function<br><br>Makes a <module>.<br>"
           "<br><b>Usage</b><br>    angular.module(name, requires)<br>"
           "<br><b>Arguments</b><br>    name: string<br>    requires: Array=<br>"
           "<br><b>Returns</b><br>    module";
    // A service gets call brackets after its value, like a function. With no description, its
    // empty line still adds a break, which makes three in a row.
    QTest::newRow("a service") << QByteArray(
        "<r><function name='compile' value='$compile' type='service'/></r>")
                               << "$comp‸ile"
                               << "<b>$compile()</b> - service<br><br><br>";
    // Beginning with "function" is enough for the brackets; the type is then printed in full.
    QTest::newRow("a type beginning with function")
        << QByteArray("<r><function name='copy' value='angular.copy' type='functional'/></r>")
        << "angular.co‸py"
        << "<b>angular.copy()</b> - functional<br><br><br>";
    // A filter is also a function element in the XML, yet its type brings no brackets.
    QTest::newRow("another function type")
        << QByteArray("<r><function name='currency' value='currency' type='filter'>"
                      "<desc value='Formats money.'/></function></r>")
        << "<p>{{ n | curr‸ency }}</p>"
        << "<b>currency</b> - filter<br><br>Formats money.<br>";
    // The variable element puts the word "variable" in front and never brackets. The lookup goes
    // by the name, version, while the dotted value is what gets printed.
    QTest::newRow("a variable")
        << QByteArray("<r><variable name='version' value='angular.version' type='object'>"
                      "<desc value='The version.'/></variable></r>")
        << "angular.vers‸ion"
        << "variable <b>angular.version</b> - object<br><br>The version.<br>";
    // Names are folded to lower case when stored, so module and Module meet under one key. Both
    // are shown in file order, with two extra breaks between them.
    QTest::newRow("two entries under one key")
        << QByteArray("<r><function name='module' value='angular.module' type='function'/>"
                      "<variable name='Module' value='angular.Module' type='type'/></r>")
        << "angular.mod‸ule"
        << "<b>angular.module()</b> - function<br><br><br>"
           "<br><br>variable <b>angular.Module</b> - type<br><br><br>";
}

void tst_FacetorTips::texts()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    QFETCH(QString, html);
    const auto keeper = Keeper(xml);
    QVERIFY(keeper);
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(text, caret);
    QVERIFY(document);
    CAJSFunctionTTHandler handler(keeper.get(), Kit()->Parsed(document));
    // Has to come before GetText, as it settles which key the text is written for.
    QVERIFY(handler.Prepare(caret.x, caret.y));
    QCOMPARE(QString::fromStdWString(handler.GetText()), html);
    Kit()->Close(document);
}

void tst_FacetorTips::emptyNamesAddNothing()
{
    const auto keeper = Keeper("<r/>");
    QVERIFY(keeper);
    TE::Facetor::CAJSApiEntry nameless;
    // The value is filled in so that only the empty name can be the reason the entry is left out.
    nameless.value = L"never shown";
    keeper->AddUnder(L"module", nameless);
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(QStringLiteral("angular.mod‸ule"), caret);
    QVERIFY(document);
    CAJSFunctionTTHandler handler(keeper.get(), Kit()->Parsed(document));
    // The key is found at the caret, but its only entry yields no text, so Prepare fails.
    QVERIFY(!handler.Prepare(caret.x, caret.y));
    QCOMPARE(handler.GetText(), std::wstring());

    TE::Facetor::CAJSApiEntry named;
    named.name = L"module";
    named.value = L"angular.module";
    named.type = L"object";
    keeper->AddUnder(L"module", named);
    keeper->AddUnder(L"module", nameless);
    // The same handler is asked again and sees the entries added since it was built. Of the three
    // now under the key only the named one may appear, with no separator left over from the
    // nameless ones before and after it.
    QVERIFY(handler.Prepare(caret.x, caret.y));
    QCOMPARE(QString::fromStdWString(handler.GetText()),
             QStringLiteral("variable <b>angular.module</b> - object<br><br><br>"));
    Kit()->Close(document);
}

// ---- Anchor and hot range over the active view ----

void tst_FacetorTips::anchorAndRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("end");

    // The caret is at column 11, after "angular.mod", and the range ends one character further on,
    // at 12.
    QTest::newRow("inside a line") << "angular.mod‸ule" << CTextPoint(12, 0);
    QTest::newRow("across a line end") << "angular.module‸\n" << CTextPoint(0, 1);
    // Nothing follows the caret, so the end stays at column 14.
    QTest::newRow("at the end of the text") << "angular.module‸" << CTextPoint(14, 0);
}

void tst_FacetorTips::anchorAndRange()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, end);
    const auto keeper = Keeper(kKeys);
    QVERIFY(keeper);
    CTextPoint caret;
    CTesselDoc *document = OpenAtCaret(text, caret);
    QVERIFY(document);
    CAJSFunctionTTHandler handler(keeper.get(), Kit()->Parsed(document));
    CJsKeeperTips<CFixtureKeeper>::CheckAnchorAndRange(
        handler, L"CAJSFunctionTTHandler", L"angular", L"module", caret, end);
    // A failed check inside the helper returns only from the helper, so the test has to ask for
    // the failure itself and stop.
    if (QTest::currentTestFailed())
        return;
    Kit()->Close(document);
}

// ---- Through the program's tooltip manager, the shipped descriptions ----

void tst_FacetorTips::mouseThroughTheProgram()
{
    CTextPoint caret;
    CTesselDoc *script
        = OpenAtCaret(QStringLiteral("var app = angular.‸module('app', []);\n"), caret);
    QVERIFY(script);
    // The caret stands before module at column 18; two further on, column 20, is its "d", well
    // inside the word.
    const CTextPoint onModule(caret.x + 2, caret.y);
    const QString shown = Kit()->ToolTipText(script, onModule);
    QVERIFY2(shown.contains(QStringLiteral("<b>angular.module()</b> - function<br><br>")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("<b>Usage</b><br>    angular.module(")),
             qPrintable(shown));

    CTextPoint onService;
    CTesselDoc *service = OpenAtCaret(QStringLiteral("$comp‸ile(element)(scope);\n"), onService);
    QVERIFY(service);
    QVERIFY2(Kit()
                 ->ToolTipText(service, onService)
                 .startsWith(QStringLiteral("<b>$compile()</b> - service")),
             qPrintable(Kit()->ToolTipText(service, onService)));
    // The script stays open, because the last checks ask for its tooltip again.
    Kit()->Close(service);

    CTextPoint inPage;
    CTesselDoc *page
        = OpenAtCaret(QStringLiteral("<button ng-c‸lick=\"go()\">Go</button>\n"), inPage);
    QVERIFY(page);
    // The key ng-click is found in the page, while the tooltip shows the entry's value, ngClick.
    QVERIFY2(Kit()->ToolTipText(page, inPage).contains(QStringLiteral("ngClick")),
             qPrintable(Kit()->ToolTipText(page, inPage)));

    // The same point that gave a tooltip above has to give none while the plug-in is off, and give
    // it again once it is back on, without the document being reopened.
    m_fixture.Handler(0)->Activate(false);
    QCOMPARE(Kit()->ToolTipText(script, onModule), QString());
    m_fixture.Handler(0)->Activate(true);
    QVERIFY(Kit()->ToolTipText(script, onModule).contains(QStringLiteral("angular.module()")));
    Kit()->Close(page);
    Kit()->Close(script);
}

TESSEL_PLUGIN_KIT_MAIN(tst_FacetorTips)
#include "tst_facetortips.moc"
