// The Vantor completion items and the hooks data, built into the test and completed in
// a real view of the plug-in test kit (real editor and parser): each class's stretch of
// text replaced, the text written and the caret, one undo step each; the hooks file read
// per version, with its faults; the hook stub; where the hooks handler offers its list.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"

#include "Plugins/Vantor/Components/VantorACItems.h"
#include "Plugins/Vantor/Components/VantorHooksAC.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IApplication.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <functional>

using TE::Base::CTextPoint;
using namespace TE::Vantor;

// Lets a text point travel in a QVariant, which addColumn and QFETCH need for the anchor and caret
// columns. The macro specializes a Qt template, so it has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(CTextPoint)

namespace {

using MakeItem = std::function<TE::SyntaxParser::ACItemPtr(TE::SDK::IApplication *, const std::wstring &)>;

// Turns an item class into a value that a data row can hold: the class is fixed here, the
// application and the text follow in completesInTheView. It fits the classes built from
// application, text and icon; the hook item takes a hook record as well and is therefore built
// directly in its own tests.
template<typename T>
MakeItem Maker()
{
    return [](TE::SDK::IApplication *app, const std::wstring &text) {
        return TE::SyntaxParser::ACItemPtr(boost::make_shared<T>(app, text, QIcon()));
    };
}

// Builds the expected stub. %2 stands in two places and both get the hook's name; the
// three-argument arg() fills the places in one pass, so a percent sign inside an argument is not
// taken for another place. There is no line end after the closing brace, so what followed the
// caret continues right behind it.
QString HookStubText(const QString &module, const QString &name, const QString &signature)
{
    return QStringLiteral("/**\n* Implementation of hook_%2().\n*/\nfunction %1_%2%3 {\n  \n}")
        .arg(module, name, signature);
}

} // namespace

// Has to come after the unnamed namespace closes, since the specialization belongs at global
// scope, and before completesInTheView_data uses the type as a column.
Q_DECLARE_METATYPE(MakeItem)

class tst_VantorItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void completesInTheView_data();
    void completesInTheView();
    void kindsAndGroup();
    void equalOnlyInTheSameCase();
    void noActiveViewChangesNothing();

    void hooksPerVersion_data();
    void hooksPerVersion();
    void malformedFileWarnsOnceAndKeepsWhatWasRead();
    void missingFileLeavesDefineAndFunction();
    void hookStubReplacesTheSelection();
    void hookToolTip();
    void hooksOnlyAtTheOuterLevel_data();
    void hooksOnlyAtTheOuterLevel();

private:
    // A document holding text whose view shows a selection from anchor to caret.
    CTesselDoc *Show(const QString &text, const CTextPoint &anchor, const CTextPoint &caret);
    // Returns the path of a new file holding the xml. The file lives in m_dir and so goes away
    // with the test object.
    QString WriteHooks(const QByteArray &xml);

    // Shared by the whole run: made in initTestCase, released in cleanupTestCase. The tests open
    // and close their own documents in it.
    std::unique_ptr<CPluginTestKit> m_pKit;
    QTemporaryDir m_dir;
    // Counts documents and hooks files together. It is raised before each use, so no two of them
    // in a run share a name, even when a failed test left its document open.
    int m_nDocuments = 0;
};

void tst_VantorItems::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pKit = std::make_unique<CPluginTestKit>();
    QVERIFY(m_pKit->IsValid());
}

void tst_VantorItems::cleanupTestCase()
{
    m_pKit.reset();
}

// Points are column first, then line, both from 0: CTextPoint(3, 1) is behind the third character
// of the second line. The anchor may lie behind the caret, which gives a backward selection; equal
// points give a plain caret. Returns null when the document can't be opened, so callers check
// before use.
CTesselDoc *tst_VantorItems::Show(const QString &text, const CTextPoint &anchor, const CTextPoint &caret)
{
    CTesselDoc *document = m_pKit->Open(QStringLiteral("doc%1.php").arg(++m_nDocuments), text);
    if (!document)
        return nullptr;
    // The items write into the application's active view, not into a document handed to them.
    // Without this step Complete() would change nothing here, as noActiveViewChangesNothing shows.
    m_pKit->Activate(document);
    m_pKit->View(document)->GetPositioning()->GetCaret()->SetDocSelection(anchor, caret);
    return document;
}

QString tst_VantorItems::WriteHooks(const QByteArray &xml)
{
    const QString path = m_dir.path() + QStringLiteral("/hooks%1.xml").arg(++m_nDocuments);
    writeAll(path, xml);
    return path;
}

// One row for each case of a class's rule: which stretch around the caret gives way, what is
// written, and where the caret lands. The expected caret is counted in the text after completion,
// on the same line, since none of these items writes a line end.
void tst_VantorItems::completesInTheView_data()
{
    QTest::addColumn<MakeItem>("make");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("anchor");
    QTest::addColumn<CTextPoint>("caret");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<CTextPoint>("caretAfter");

    const MakeItem simple = Maker<CSimpleACItem>();
    const MakeItem function = Maker<CFunctionACItem>();
    const MakeItem field = Maker<CVantorFiledACItem>();
    const MakeItem attribute = Maker<CVantorFormAttributeACItem>();
    const MakeItem type = Maker<CVantorFormTypeACItem>();
    const MakeItem param = Maker<CVantorMenuParamACItem>();
    const MakeItem callback = Maker<CVantorMenuCallbackACItem>();
    const MakeItem menuType = Maker<CVantorMenuTypeACItem>();

    // Identifier rule.
    QTest::newRow("at the start of the text") << simple << "foo" << "bar baz" << CTextPoint(0, 0) << CTextPoint(0, 0)
                                              << "foobar baz" << CTextPoint(3, 0);
    // The caret touches the start of "cd", not its inside, so nothing is replaced: "foo" goes in
    // at column 3 and the caret ends at 3 + 3 = 6.
    QTest::newRow("after a blank between two words")
        << simple << "foo" << "ab cd" << CTextPoint(3, 0) << CTextPoint(3, 0) << "ab foocd" << CTextPoint(6, 0);
    QTest::newRow("column 0 before a word")
        << simple << "foo" << "x\nword" << CTextPoint(0, 1) << CTextPoint(0, 1) << "x\nfooword" << CTextPoint(3, 1);
    QTest::newRow("typed prefix") << simple << "function" << "<?php\nfunc" << CTextPoint(4, 1) << CTextPoint(4, 1)
                                  << "<?php\nfunction" << CTextPoint(8, 1);
    // Column 4 lies between "c" and "x", so the whole word from column 3 to 6 gives way, including
    // the part behind the caret. The semicolon is no part of it and stays.
    QTest::newRow("inside a word") << simple << "foo" << "ab cxd;" << CTextPoint(4, 0) << CTextPoint(4, 0)
                                   << "ab foo;" << CTextPoint(6, 0);
    // The function item adds its parentheses and leaves the caret between them: "define(" is 7
    // characters long, hence column 7 and not 8.
    QTest::newRow("define between its parentheses")
        << function << "define" << "<?php\ndef" << CTextPoint(3, 1) << CTextPoint(3, 1) << "<?php\ndefine()"
        << CTextPoint(7, 1);

    // Quoted-name rule.
    QTest::newRow("field over a double-quoted name")
        << field << "name" << "$f[\"na\"];" << CTextPoint(6, 0) << CTextPoint(6, 0) << "$f['name' => ];"
        << CTextPoint(13, 0);
    // Anchor 6 and caret 3 both lie inside words, and the stretch grows to the words' outer ends,
    // columns 2 to 7. The new text is 6 characters of quoted name and 4 of arrow with blanks, so
    // the caret lands at 2 + 10 = 12.
    QTest::newRow("field over a backward selection")
        << field << "name" << "x ab cd y" << CTextPoint(6, 0) << CTextPoint(3, 0) << "x 'name' =>  y" << CTextPoint(12, 0);
    // The search for the opening quote must not run into the line above: the quote in front of "a"
    // stays, and the one in column 0 of the caret's line is replaced.
    QTest::newRow("field stays on its line")
        << field << "name" << "'a\n'ti" << CTextPoint(3, 1) << CTextPoint(3, 1) << "'a\n'name' => " << CTextPoint(10, 1);
    QTest::newRow("menu parameter") << param << "title" << "array('ti" << CTextPoint(9, 0) << CTextPoint(9, 0)
                                    << "array('title' => " << CTextPoint(17, 0);
    // A callback is a value, so it is written with quotes and a comma instead of an arrow: 3 + 9 +
    // 1 = 13.
    QTest::newRow("menu callback") << callback << "page_cb" << "=> 'pa" << CTextPoint(6, 0) << CTextPoint(6, 0)
                                   << "=> 'page_cb'," << CTextPoint(13, 0);
    // A menu type is a PHP constant and gets neither quotes nor comma.
    QTest::newRow("menu type") << menuType << "MENU_CALLBACK" << "=> MENU_" << CTextPoint(8, 0) << CTextPoint(8, 0)
                               << "=> MENU_CALLBACK" << CTextPoint(16, 0);
    QTest::newRow("menu item over a backward selection")
        << param << "title" << "(ab cd)" << CTextPoint(5, 0) << CTextPoint(2, 0) << "('title' => )" << CTextPoint(12, 0);

    // Attribute rule.
    QTest::newRow("attribute after a quote and a hash")
        << attribute << "title" << "array('#ti)" << CTextPoint(10, 0) << CTextPoint(10, 0) << "array('#title' => )"
        << CTextPoint(18, 0);
    // The stretch runs from the quote in column 4 to the equals sign in column 7, although the
    // caret at 6 stands in front of "t". The sign itself stays behind the new text; the caret is
    // at 4 + 8 + 4 = 16.
    QTest::newRow("attribute up to the equals sign")
        << attribute << "title" << "f(, '#t='" << CTextPoint(6, 0) << CTextPoint(6, 0) << "f(, '#title' => ='"
        << CTextPoint(16, 0);
    QTest::newRow("attribute over a backward selection")
        << attribute << "size" << "(ab,cd)" << CTextPoint(5, 0) << CTextPoint(2, 0) << "('#size' => )" << CTextPoint(12, 0);

    // Type rule.
    QTest::newRow("type after the type key")
        << type << "textfield" << "'#type' => 'text" << CTextPoint(16, 0) << CTextPoint(16, 0)
        << "'#type' => 'textfield'," << CTextPoint(23, 0);
    // With no blank behind the arrow, the stretch starts directly after ">" at column 2 and ends
    // before the comma at 5. Eight characters of quoted type and the item's own comma put the
    // caret at 11.
    QTest::newRow("type after the arrow without a blank")
        << type << "select" << "=>'se, 1" << CTextPoint(5, 0) << CTextPoint(5, 0) << "=>'select',, 1" << CTextPoint(11, 0);
    QTest::newRow("type over a backward selection")
        << type << "radio" << ">ab,cd)" << CTextPoint(5, 0) << CTextPoint(2, 0) << ">'radio',)" << CTextPoint(9, 0);
}

// Runs once per row. The caret and the anchor are both compared with the same point, so a
// completion that leaves its text selected fails although the text is right. Undo is called a
// single time, so an item that edits in two steps fails too.
void tst_VantorItems::completesInTheView()
{
    QFETCH(MakeItem, make);
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(CTextPoint, anchor);
    QFETCH(CTextPoint, caret);
    QFETCH(QString, expected);
    QFETCH(CTextPoint, caretAfter);

    CTesselDoc *document = Show(text, anchor, caret);
    QVERIFY(document);
    make(m_pKit->App(), item.toStdWString())->Complete();
    QCOMPARE(m_pKit->Text(document), expected);
    TE::Editor::ICaret *view = m_pKit->View(document)->GetPositioning()->GetCaret();
    QCOMPARE(view->GetDocCaret(), caretAfter);
    QCOMPARE(view->GetDocAnchor(), caretAfter);
    // One undo step restores the text.
    m_pKit->Undo(document);
    QCOMPARE(m_pKit->Text(document), text);
    m_pKit->Close(document);
}

// The kind strings and the group are what the rest of the program can tell the items apart by, so
// they are pinned literally. The simple, function and hook items share the kind "Hook"; the other
// six classes have a kind of their own.
void tst_VantorItems::kindsAndGroup()
{
    TE::SDK::IApplication *app = m_pKit->App();
    // The fields are name, description and signature, in that order; hookToolTip shows the same
    // order with all three filled.
    const SHookInfo hook{L"menu", L"", L"()"};
    const std::vector<std::pair<TE::SyntaxParser::ACItemPtr, QString>> items{
        {boost::make_shared<CSimpleACItem>(app, L"a", QIcon()), "Hook"},
        {boost::make_shared<CFunctionACItem>(app, L"a", QIcon()), "Hook"},
        {boost::make_shared<CVantorHookACItem>(app, L"m", QIcon(), hook), "Hook"},
        {boost::make_shared<CVantorFiledACItem>(app, L"a", QIcon()), "FieldParameter"},
        {boost::make_shared<CVantorFormAttributeACItem>(app, L"a", QIcon()), "FormAttribute"},
        {boost::make_shared<CVantorFormTypeACItem>(app, L"a", QIcon()), "FormType"},
        {boost::make_shared<CVantorMenuParamACItem>(app, L"a", QIcon()), "MenuParameter"},
        {boost::make_shared<CVantorMenuCallbackACItem>(app, L"a", QIcon()), "MenuCallback"},
        {boost::make_shared<CVantorMenuTypeACItem>(app, L"a", QIcon()), "MenuType"},
    };
    for (const auto &[item, kind] : items) {
        QCOMPARE(QString::fromStdWString(item->GetType()), kind);
        QCOMPARE(QString::fromStdWString(item->GetGroup()), QStringLiteral("Vantor"));
    }
    // The shown text keeps its case while the description is its lower-case form: "Page Title"
    // gives "page title".
    auto mixed = boost::make_shared<CVantorMenuParamACItem>(app, L"Page Title", QIcon());
    QCOMPARE(QString::fromStdWString(mixed->GetText()), QStringLiteral("Page Title"));
    QCOMPARE(QString::fromStdWString(mixed->GetDescriptionRef()), QStringLiteral("page title"));
    QCOMPARE(QString::fromStdWString(mixed->GetToolTip()), QString());
}

// Equality looks at the text with its case and not at the class: "menu" and "Menu" differ, while a
// simple item and a field item that both say "menu" are equal. It is asked in both directions,
// since an order-dependent answer would pass a one-sided check.
void tst_VantorItems::equalOnlyInTheSameCase()
{
    TE::SDK::IApplication *app = m_pKit->App();
    auto lower = boost::make_shared<CSimpleACItem>(app, L"menu", QIcon());
    auto upper = boost::make_shared<CSimpleACItem>(app, L"Menu", QIcon());
    auto other = boost::make_shared<CVantorFiledACItem>(app, L"menu", QIcon());
    QVERIFY(!lower->IsEqual(upper));
    QVERIFY(!upper->IsEqual(lower));
    QVERIFY(lower->IsEqual(other));
    QVERIFY(other->IsEqual(lower));
}

void tst_VantorItems::noActiveViewChangesNothing()
{
    CTesselDoc *document = Show(QStringLiteral("ab"), CTextPoint(2, 0), CTextPoint(2, 0));
    QVERIFY(document);
    // Takes the active view away while the document stays open, so there is a text that a stray
    // write could reach. The next Show() activates a view again.
    static_cast<CPluginKitApp *>(qApp)->m_pActiveEdit = nullptr;
    TE::SDK::IApplication *app = m_pKit->App();
    boost::make_shared<CSimpleACItem>(app, L"abc", QIcon())->Complete();
    boost::make_shared<CVantorFiledACItem>(app, L"abc", QIcon())->Complete();
    boost::make_shared<CVantorHookACItem>(app, L"m", QIcon(), SHookInfo{L"menu", L"", L"()"})->Complete();
    QCOMPARE(m_pKit->Text(document), QStringLiteral("ab"));
    m_pKit->Close(document);
}

// Versions 5, 6 and 7 have lists of their own. Version 8, anything newer and the unknown version
// -1 share one list, which also takes in hooks that stand before the first version element; that
// is where "help" comes from.
void tst_VantorItems::hooksPerVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("hooks");
    QTest::newRow("5") << 5 << QStringList{"menu", "block"};
    QTest::newRow("6") << 6 << QStringList{"menu", "init", "perm"};
    QTest::newRow("7") << 7 << QStringList{"menu", "init", "form_alter"};
    QTest::newRow("8") << 8 << QStringList{"help", "menu", "cron"};
    QTest::newRow("9") << 9 << QStringList{"help", "menu", "cron"};
    QTest::newRow("unknown") << -1 << QStringList{"help", "menu", "cron"};
}

// The xml mixes both forms of a version element: one that encloses its hooks (5, 7) and an empty
// one that the hooks follow (6, 8). In both the hooks belong to the version element opened last,
// in file order, and elements of another name, such as "other", are passed over.
void tst_VantorItems::hooksPerVersion()
{
    QFETCH(int, version);
    QFETCH(QStringList, hooks);
    // The first hook comes before any version element; version 8 has no element of its
    // own around its hooks and version 7's ends before version 8 starts.
    const QString path = WriteHooks("<root>\n"
                                    "<hook name=\"help\" description=\"Help.\" signature=\"($path)\"/>\n"
                                    "<vantor5><hook name=\"menu\" signature=\"($may_cache)\"/>"
                                    "<hook name=\"block\"/></vantor5>\n"
                                    "<vantor6/><hook name=\"menu\"/><hook name=\"init\"/><hook name=\"perm\"/>\n"
                                    "<vantor7><hook name=\"menu\"/><hook name=\"init\"/><hook name=\"form_alter\"/>"
                                    "</vantor7>\n"
                                    "<vantor8/><hook name=\"menu\"/><other name=\"x\"/><hook name=\"cron\"/>\n"
                                    "</root>\n");
    CVantorACDataLoader loader;
    loader.LoadFile(m_pKit->App(), path.toStdWString());
    QStringList names;
    for (const SHookInfo &hook : loader.GetHooks(version))
        names << QString::fromStdWString(hook.name);
    QCOMPARE(names, hooks);
    if (version == 5) {
        // An attribute that the file leaves out is read as an empty string: "menu" has no
        // description here and "block" has no signature.
        const SHookInfo &menu = loader.GetHooks(5).front();
        QCOMPARE(QString::fromStdWString(menu.signature), QStringLiteral("($may_cache)"));
        QCOMPARE(QString::fromStdWString(menu.description), QString());
        QCOMPARE(QString::fromStdWString(loader.GetHooks(5).back().signature), QString());
    }
}

// The file breaks off inside the third hook. The two complete hooks before it stay usable, and the
// user sees one warning instead of one for each hook.
void tst_VantorItems::malformedFileWarnsOnceAndKeepsWhatWasRead()
{
    const QString path = WriteHooks("<root><vantor7><hook name=\"menu\"/><hook name=\"init\"/>"
                                    "<hook name=\"broken\" </vantor7></root>");
    QStringList boxes;
    TE::Base::SetMessageBoxAnswerer([&boxes](const QString &title, const QString &text, int) {
        boxes << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
    CVantorACDataLoader loader;
    loader.LoadFile(m_pKit->App(), path.toStdWString());
    // Taken back before the checks: a failing check returns at once, and the answerer would then
    // keep a reference to the local list "boxes".
    TE::Base::SetMessageBoxAnswerer({});
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.front().startsWith(QLatin1String("Warning|Xml exception: ")), qPrintable(boxes.front()));
    QCOMPARE(int(loader.GetHooks(7).size()), 2);
    QCOMPARE(QString::fromStdWString(loader.GetHooks(7)[1].name), QStringLiteral("init"));
}

// With no hooks read for any version, the handler still offers "define" and "function", in this
// order, because these two do not come from the file.
void tst_VantorItems::missingFileLeavesDefineAndFunction()
{
    CVantorACDataLoader loader;
    loader.LoadFile(m_pKit->App(), (m_dir.path() + QStringLiteral("/none.xml")).toStdWString());
    for (int version : {5, 6, 7, 8, -1})
        QVERIFY(loader.GetHooks(version).empty());
    CVantorHooksACHandler handler(&loader, m_pKit->App(), L"mymod");
    TE::SyntaxParser::ACItems items;
    handler.GetItems(items, 0, 0);
    QStringList texts;
    for (const auto &item : items)
        texts << QString::fromStdWString(item->GetText());
    QCOMPARE(texts, (QStringList{"define", "function"}));
    QCOMPARE(QString::fromStdWString(handler.GetName()), QStringLiteral("CVantorHooksACHandler"));
    QVERIFY(!handler.IsTriggerChar(L"("));
    QVERIFY(!handler.IsMyItem(items.front()));
}

void tst_VantorItems::hookStubReplacesTheSelection()
{
    const QString before = QStringLiteral("<?php\n");
    const QString text = before + QStringLiteral("old\n");
    for (bool selected : {false, true}) {
        CTesselDoc *document = Show(text, CTextPoint(0, 1), CTextPoint(selected ? 3 : 0, 1));
        QVERIFY(document);
        CVantorHookACItem(m_pKit->App(), L"mymod", QIcon(), SHookInfo{L"menu", L"Define menu items.", L"()"})
            .Complete();
        const QString stub = HookStubText(QStringLiteral("mymod"), QStringLiteral("menu"), QStringLiteral("()"));
        QCOMPARE(stub, QStringLiteral("/**\n* Implementation of hook_menu().\n*/\nfunction mymod_menu() {\n  \n}"));
        QCOMPARE(m_pKit->Text(document), before + stub + (selected ? QStringLiteral("\n") : QStringLiteral("old\n")));
        // On the body line, after its two blanks.
        QCOMPARE(m_pKit->View(document)->GetPositioning()->GetCaret()->GetDocCaret(), CTextPoint(2, 5));
        m_pKit->Undo(document);
        QCOMPARE(m_pKit->Text(document), text);
        m_pKit->Close(document);
    }
}

// The tooltip is name and signature, a line break, then the description; the break stays when
// there is no description. The item's text is the hook's own name without the module, and its
// completion text is empty.
void tst_VantorItems::hookToolTip()
{
    TE::SDK::IApplication *app = m_pKit->App();
    CVantorHookACItem described(app, L"m", QIcon(), SHookInfo{L"menu", L"Define menu items.", L"($a)"});
    QCOMPARE(QString::fromStdWString(described.GetToolTip()), QStringLiteral("menu($a)<br>Define menu items."));
    CVantorHookACItem bare(app, L"m", QIcon(), SHookInfo{L"init", L"", L"()"});
    QCOMPARE(QString::fromStdWString(bare.GetToolTip()), QStringLiteral("init()<br>"));
    QCOMPARE(QString::fromStdWString(bare.GetText()), QStringLiteral("init"));
    QCOMPARE(QString::fromStdWString(bare.GetCompletionText()), QString());
    QCOMPARE(QString::fromStdWString(CFunctionACItem(app, L"define", QIcon()).GetToolTip()), QString());
}

void tst_VantorItems::hooksOnlyAtTheOuterLevel_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("offered");
    QTest::newRow("outer level") << "@top" << true;
    QTest::newRow("after a function") << "@after" << true;
    QTest::newRow("function body") << "@body" << false;
    QTest::newRow("class body") << "@class" << false;
    QTest::newRow("if block") << "@if" << false;
    QTest::newRow("html") << "@html" << false;
}

// The markers are looked up first and removed afterwards. This works because a line holds at most
// one marker: removing the others moves no column on the marker's line, and no line end is
// removed. "@body", for example, gives (2, 4) before and after.
void tst_VantorItems::hooksOnlyAtTheOuterLevel()
{
    QFETCH(QString, marker);
    QFETCH(bool, offered);
    QString text = QStringLiteral("<p>@html</p>\n<?php\n@top\nfunction f() {\n  @body\n}\n"
                                  "class C {\n  @class\n}\nif ($a) {\n  @if\n}\n@after\n");
    const CTextPoint at = PointOf(text, marker);
    text.replace(QRegularExpression(QStringLiteral("@[a-z]+")), QString());
    CTesselDoc *document = Show(text, at, at);
    QVERIFY(document);
    // Nothing is loaded into it, so the answer of FillItems depends on the place alone and not on
    // the hooks of a version.
    CVantorACDataLoader loader;
    CVantorHooksACHandler handler(&loader, m_pKit->App(), L"mymod");
    QCOMPARE(handler.FillItems(at.x, at.y), offered);
    m_pKit->Close(document);
}

// Supplies the main function. The application it creates has to be a CPluginKitApp, since
// noActiveViewChangesNothing casts qApp to that type.
TESSEL_PLUGIN_KIT_MAIN(tst_VantorItems)
#include "tst_vantoritems.moc"
