// Completion and function signatures of PHP documents on the real parser: the request
// protocol with recording handlers, libraries, the layer's own names and class members,
// qualifiers, open calls and the PHP catalogue against the installed php.

#include "Interface/IACManager.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Outside/Parser/ACItems.h"
#include "Outside/Parser/ACLibraries.h"
#include "Outside/Parser/ACManager.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/FunctionTips.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/JsCompletion.h"
#include "Outside/Parser/MarkupCompletion.h"
#include "Outside/Parser/ParserComponent.h"
#include "Outside/Parser/PhpCompletion.h"
#include "Outside/Parser/ProjectIndexer.h"
#include "Outside/Parser/Scopes.h"
#include "Outside/Parser/SymbolIndex.h"
#include "Interface/IGRStructure.h"
#include "Outside/Parser/SelectorTable.h"
#include "Interface/IScopes.h"

#include <QProcess>
#include <QTemporaryDir>
#include "ParserTestText.h"

#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

// Converts the layer's wide strings so that QCOMPARE can compare them with QString literals and
// print both sides when a check fails.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// Turns a marker into a caret position, column first and line second, both counted from zero. For
// "<?php\n$f->" with marker "$f->" and offset 4, the index is 6 + 4 = 10, one line break lies
// before it and the line starts at 6, so the result is (4, 1). The first occurrence counts, and
// the marker must be in the text: indexOf gives -1 for a missing one, and the position would then
// be meaningless.
CTextPoint At(const QString &text, const QString &marker, int offset = 0)
{
    const int at = text.indexOf(marker) + offset;
    const int line = text.left(at).count(QLatin1Char('\n'));
    // The search starts one character before the position, so that a caret standing right at a
    // line break still belongs to the line which that break ends. Position 0 is handled apart
    // because lastIndexOf takes -1 to mean the last character of the text.
    const int lineStart = at > 0 ? text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1 : 0;
    return CTextPoint(at - lineStart, line);
}

// The end of the marker's first occurrence.
CTextPoint After(const QString &text, const QString &marker)
{
    return At(text, marker, marker.size());
}

// A handler that writes every call it gets into a shared log and answers as told.
class CRecordingHandler final : public IACHandler
{
public:
    // The log is borrowed, so it has to outlive the handler; several handlers share one log, which
    // is how the tests see the order of calls between them. The triggers are a set of single
    // characters, and fills is the answer that FillItems gives.
    CRecordingHandler(const QString &name, QStringList *log, const QString &triggers, bool fills)
        : m_name(name)
        , m_log(log)
        , m_triggers(triggers)
        , m_bFills(fills)
    {}

    // Logs before answering, so that a refused character leaves a trace too. Only the first
    // character of the string is looked at.
    bool IsTriggerChar(const wchar_t *c) override
    {
        Log(QStringLiteral("IsTriggerChar(%1)").arg(QChar(c[0])));
        return m_triggers.contains(QChar(c[0]));
    }
    // The answer comes from a switch that the test sets, not from the item's text, so a test can
    // make two handlers claim the same item. An empty item pointer is never claimed.
    bool IsMyItem(const ACItemPtr &item) override
    {
        Log(QStringLiteral("IsMyItem"));
        return m_mine && item;
    }
    bool FillItems(int, int) override
    {
        Log(QStringLiteral("FillItems"));
        // Thrown only after the call was logged, so the log shows that the handler was reached and
        // the missing later calls show that it was dropped.
        if (m_bThrows)
            throw TE::Base::CWorkError("broken handler", __LINE__, __FILE__);
        return m_bFills;
    }
    // The item's text ends in "_typed" where GetItems gives "_asked" and GetItemsFor gives
    // "_next", so the text of an offered item tells which route produced it.
    void GetItemsForChar(ACItems &items, const CTextPoint &, wchar_t typed) override
    {
        Log(QStringLiteral("GetItemsForChar(%1)").arg(QChar(typed)));
        items.push_back(Item(QStringLiteral("typed")));
    }
    void GetItems(ACItems &items, int, int) override
    {
        Log(QStringLiteral("GetItems"));
        // Items with distinct texts come first, as many as the test asks for; the default of 0
        // adds none.
        for (int i = 0; i < m_nMany; ++i)
            items.push_back(Item(QStringLiteral("many%1").arg(i)));
        // The same text is given twice on purpose: a request must offer it once, which protocol()
        // checks.
        items.push_back(Item(QStringLiteral("asked")));
        items.push_back(Item(QStringLiteral("asked")));
    }
    void GetItemsFor(ACItems &items, int, int, const ACItemPtr &) override
    {
        Log(QStringLiteral("GetItemsFor"));
        items.push_back(Item(QStringLiteral("next")));
    }
    void GetObjectItems(ACItems &, const std::wstring &name, int, int) override
    {
        if (m_bLogObjects)
            Log(QStringLiteral("GetObjectItems(%1)").arg(Q(name)));
    }
    // Only the first letter is the handler's name for the manager, while the log uses the full
    // one. Handlers "B1" and "B2" are therefore both "B" when one is removed by name, yet remain
    // distinguishable in the log.
    std::wstring GetName() override { return m_name.left(1).toStdWString(); }

    // Public so that a test can also build the item that was supposedly chosen, as removeHandler()
    // does for CollectItemsAfter.
    ACItemPtr Item(const QString &suffix)
    {
        return CItemMaker().CreateItem((m_name + QLatin1Char('_') + suffix).toStdWString(), QIcon());
    }

    // Switches that a test may change between two requests to the same handler. Their defaults
    // describe a plain handler that claims no item, does not throw and adds no bulk items.
    bool m_mine = false;
    bool m_bThrows = false;
    // Off by default, so that the exact call lists in protocol() and removeHandler() hold only the
    // request protocol; javaScriptTriggers() turns it on to see which class name is passed.
    bool m_bLogObjects = false;
    int m_nMany = 0;

private:
    void Log(const QString &call) { m_log->append(m_name + QLatin1Char('.') + call); }

    QString m_name;
    QStringList *m_log;
    QString m_triggers;
    bool m_bFills;
};

// Keeps the order of the items, so callers that care only about the set sort the result
// themselves.
QStringList Texts(const ACItems &items)
{
    QStringList texts;
    for (const ACItemPtr &item : items)
        texts << Q(item->GetText());
    return texts;
}

// Filters through the manager's own Filter instead of comparing here, so the tests see the
// matching and the order that it yields. The checks below rely on it ignoring case: "BA" finds
// "bar" and "baz".
QStringList Matching(const ACItems &items, const QString &prefix)
{
    return Texts(CACManager::Filter(items, prefix.toStdWString()));
}

// A tooltip handler that writes the positions it is asked at and prepares at none.
class CPositionsTip final : public IFunctionToolTipHandler
{
public:
    bool PrepareByName(const std::wstring &, const std::wstring &) override { return false; }
    bool Prepare(int column, int line, bool) override
    {
        // The position is recorded as "column,line". Refusing afterwards makes the manager go on
        // to its next position, so the list ends up holding the full sequence it tries.
        m_asked << QStringLiteral("%1,%2").arg(column).arg(line);
        return false;
    }
    std::vector<std::wstring> GetOwnerNames(const CTextPoint &) override { return {}; }
    std::wstring GetText() override { return {}; }
    // Asked only after a true Prepare.
    TE::Editor::CViewIterator GetStartPos() override { throw std::logic_error("not prepared"); }
    TE::Editor::CViewTextRange GetHotRange() override { throw std::logic_error("not prepared"); }
    std::wstring GetName() override { return L"CPositionsTip"; }
    QStringList m_asked;
};

} // namespace

// The tests share one parser component, created once, while documents are made per test. What a
// test activates or connects on the component would be seen by the tests after it, so libraries
// are deactivated and signal connections cut before a test ends.
class TestCompletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void protocol_data();
    void protocol();
    void removeHandler();
    void libraries();
    void classMembers();
    void classProperties();
    void ownNames();
    void qualifiers_data();
    void qualifiers();
    void openCalls_data();
    void openCalls();
    void functionSignature();
    void callNameAsked_data();
    void callNameAsked();
    void manyItems();
    void catalogueCoversPhp();
    void pythonScopes();
    void javaScriptScopes();
    void javaScriptMembers_data();
    void javaScriptMembers();
    void javaScriptTriggers();
    void javaScriptLibraries();
    void javaScriptClassRecords();
    void markupNames_data();
    void markupNames();
    void htmlPlaceFromNearLines_data();
    void htmlPlaceFromNearLines();
    void registeredSymbols();
    void cssSelectors_data();
    void cssSelectors();
    void projectSelectors();

private:
    boost::shared_ptr<CGRDocument> Parsed(const QString &text, const std::wstring &path = L"/tmp/test.php",
                                          const std::wstring &language = L"PHP");
    IACManager *Manager(IGRDocument &document);

    std::unique_ptr<CParserComponent> m_pParser;
    QString m_catalogue;
};

// Qt Test runs this once before the other tests and runs none of them if a check here fails. The
// environment variable TESSEL_BIN_DIR has to name the directory that holds
// Data/Completion/php.xml; without the catalogue the tests on built-in functions and classes could
// not pass.
void TestCompletion::initTestCase()
{
    m_pParser = std::make_unique<CParserComponent>();
    m_catalogue = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Data/Completion/php.xml");
    QVERIFY2(QFile::exists(m_catalogue), qPrintable(m_catalogue));
    m_pParser->GetPhpCompletion().SetCataloguePath(m_catalogue.toStdWString());
}

// Builds a parsed document in the order it needs: the language goes into the driver first, then
// the text is set, then it is parsed. The path also matters, since the symbol index files the
// declarations under it. A language name that matches no built-in one installs nothing, so the
// name has to be spelled exactly.
boost::shared_ptr<CGRDocument> TestCompletion::Parsed(const QString &text, const std::wstring &path,
                                                     const std::wstring &language)
{
    // The null argument stands for the editor document. Tests work on the parser's side alone,
    // which is why HasHandlers() stays false in removeHandler().
    auto document = boost::make_shared<CGRDocument>(nullptr, path);
    for (const SBuiltInLanguage &builtIn : BuiltInLanguages()) {
        if (std::wstring(builtIn.language) == language) {
            builtIn.install(document->GetDriver());
            break;
        }
    }
    document->SetSourceText(text.toStdWString());
    document->Parse(1);
    // The index learns the document's declarations as the program's indexer does.
    m_pParser->GetSymbolIndex().SetFile(path, ScanPhpDeclarations(reinterpret_cast<const char16_t *>(text.utf16()),
                                                                 size_t(text.size())));
    return document;
}

// Gives a borrowed pointer, so the caller has to keep the document alive while using it. The cast
// yields null if the component does not implement the interface, which protocol() checks before
// going on.
IACManager *TestCompletion::Manager(IGRDocument &document)
{
    return dynamic_cast<IACManager *>(document.GetComponent(L"IACManager").get());
}

void TestCompletion::protocol_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("offered");

    // A triggers on ">", B on nothing and has no items, C fills; "-" asks everyone and
    // opens nothing, ">" after "-" opens the request (A's answer and the layer's "->").
    QTest::newRow("typed -") << "-"
                             << QStringList{"A.IsTriggerChar(-)", "B.IsTriggerChar(-)", "C.IsTriggerChar(-)"}
                             << QStringList();
    // One trigger opens the request for everyone. The three are asked about the character before
    // any is asked to fill; then C gives items although it did not trigger, and B is dropped
    // because its FillItems answers false.
    QTest::newRow("typed >") << ">"
                             << QStringList{"A.IsTriggerChar(>)", "B.IsTriggerChar(>)", "C.IsTriggerChar(>)",
                                            "A.FillItems", "A.GetItemsForChar(>)", "B.FillItems", "C.FillItems",
                                            "C.GetItemsForChar(>)"}
                             << QStringList{"A_typed", "C_typed"};
    // An empty text stands for a request without a character. The trigger question is then left
    // out, and the handlers that fill are asked through GetItems instead of GetItemsForChar.
    QTest::newRow("explicit") << ""
                              << QStringList{"A.FillItems", "A.GetItems", "B.FillItems", "C.FillItems", "C.GetItems"}
                              << QStringList{"A_asked", "C_asked"};
}

void TestCompletion::protocol()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, offered);

    // The variable has no known class, so the layer adds no members of its own and the offered
    // list can be compared exactly with what the handlers gave.
    const QString text = QStringLiteral("<?php\n$unknown->");
    auto document = Parsed(text);
    IACManager *manager = Manager(*document);
    QVERIFY(manager);
    QStringList log;
    manager->AddHandler(boost::make_shared<CRecordingHandler>(QStringLiteral("A"), &log, QStringLiteral(">"), true));
    manager->AddHandler(boost::make_shared<CRecordingHandler>(QStringLiteral("B"), &log, QString(), false));
    manager->AddHandler(boost::make_shared<CRecordingHandler>(QStringLiteral("C"), &log, QString(), true));
    // A two-element array, so that the character is followed by a terminating zero as in a string.
    const wchar_t character[2] = {typed.isEmpty() ? L'\0' : wchar_t(typed.at(0).unicode()), 0};
    // The caret stands where it would be right after typing: for "-" that is column 9, between "-"
    // and ">", and for the other two rows column 10, after the whole arrow.
    const CTextPoint caret = typed == QLatin1String("-") ? At(text, QStringLiteral(">")) : After(text, QStringLiteral("->"));
    // A null pointer, not a pointer to an empty string, is what marks the explicit request.
    const ACItems items = manager->CollectItems(caret, typed.isEmpty() ? nullptr : character);
    QCOMPARE(log, calls);
    // Duplicates are dropped ("C_asked" came twice).
    QCOMPARE(Texts(items), offered);
}

// Follows one set of handlers through removal, the request after a chosen item and the explicit
// request. The log is cleared before each step, so each comparison covers the calls of that step
// alone.
void TestCompletion::removeHandler()
{
    auto document = Parsed(QStringLiteral("<?php\n"));
    IACManager *manager = Manager(*document);
    QVERIFY(!document->HasHandlers());
    QStringList log;
    auto first = boost::make_shared<CRecordingHandler>(QStringLiteral("B1"), &log, QString(), true);
    auto second = boost::make_shared<CRecordingHandler>(QStringLiteral("B2"), &log, QString(), true);
    auto other = boost::make_shared<CRecordingHandler>(QStringLiteral("X"), &log, QString(), true);
    manager->AddHandler(first);
    manager->AddHandler(second);
    manager->AddHandler(other);
    // B1 and B2 both answer to "B", and the check below expects B2 to stay: one call removes one
    // handler, the first added. The unknown name on the next line must change nothing.
    manager->RemoveHandler(L"B");
    manager->RemoveHandler(L"nobody");
    QCOMPARE(manager->GetHandlers(), (std::vector<ACHandlerPtr>{second, other}));
    // A document of no editor document is no place for code-intelligence handlers,
    // whatever was added to it.
    QVERIFY(!document->HasHandlers());

    // After a completion only the handlers whose item it is are asked for what follows;
    // the throwing one is skipped and the others still answer.
    second->m_mine = true;
    other->m_mine = true;
    // This acts only inside FillItems, which the request after a completion does not call. X
    // therefore still answers the next two requests and throws only in the last one.
    other->m_bThrows = true;
    log.clear();
    const ACItems next = manager->CollectItemsAfter(second->Item(QStringLiteral("chosen")), CTextPoint(0, 1));
    QCOMPARE(log, (QStringList{"B2.IsMyItem", "B2.GetItemsFor", "X.IsMyItem", "X.GetItemsFor"}));
    QCOMPARE(Texts(next), (QStringList{"B2_next", "X_next"}));
    log.clear();
    // Now B2 is asked whether the item is its own but not what follows, although the item was made
    // by B2: the handler's answer decides, not the origin of the item.
    second->m_mine = false;
    const ACItems others = manager->CollectItemsAfter(second->Item(QStringLiteral("chosen")), CTextPoint(0, 1));
    QCOMPARE(log, (QStringList{"B2.IsMyItem", "X.IsMyItem", "X.GetItemsFor"}));
    QCOMPARE(Texts(others), QStringList{"X_next"});
    log.clear();
    other->m_mine = false;
    QVERIFY(manager->CollectItemsAfter(second->Item(QStringLiteral("chosen")), CTextPoint(0, 1)).empty());
    QCOMPARE(log, (QStringList{"B2.IsMyItem", "X.IsMyItem"}));

    // A handler that throws while filling is left out; the request goes on.
    log.clear();
    // X appears in the log with FillItems and without GetItems, since the exception ends its part.
    // B2 was asked before it and its items stay. The result also holds the layer's own names, so
    // the checks filter by the handler's prefix instead of comparing the whole list.
    const ACItems asked = manager->CollectItems(CTextPoint(0, 1), nullptr);
    QCOMPARE(log, (QStringList{"B2.FillItems", "B2.GetItems", "X.FillItems"}));
    QVERIFY(Matching(asked, QStringLiteral("b2_")).contains(QStringLiteral("B2_asked")));
    QVERIFY(Matching(asked, QStringLiteral("x_")).isEmpty());
}

// Checks the libraries twice: first on a CACLibraries of its own, where the reported lines can be
// captured, then through the shared component and a document, where only the offered names are
// visible.
void TestCompletion::libraries()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("vantor.xml"));
    const QString bad = dir.filePath(QStringLiteral("broken.xml"));
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A function with a signature and a class with a method. The expected lists below hold
    // "vantor_hook" and "VantorNode" but not "save", as a member is no name of its own at the top
    // level.
    file.write("<?xml version='1.0'?><library name='Vantor6'>"
               "<item kind='function' name='vantor_hook' signature='vantor_hook(string $name)'/>"
               "<item kind='class' name='VantorNode'><item kind='method' name='save'/></item></library>");
    file.close();
    QFile broken(bad);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("<library name='X'><item kind='function' name='a'>\n<item name=''/></item>");
    broken.close();

    QStringList reported;
    // The callback keeps a reference to the list, which is declared first and so outlives the
    // libraries object.
    CACLibraries libraries([&reported](const std::wstring &line) { reported << Q(line); });
    // Adding only makes the library known under its name; the empty list below shows that its
    // items come with activation.
    libraries.AddLibrary(L"Vantor6", good.toStdWString());
    ACItems items;
    libraries.AppendItems(items);
    QVERIFY(items.empty());
    libraries.ActivateLibrary(L"Vantor6", QIcon());
    libraries.AppendItems(items);
    QCOMPARE(Texts(items), (QStringList{"vantor_hook", "VantorNode"}));
    QCOMPARE(Q(items.front()->GetToolTip()), QStringLiteral("vantor_hook(string $name)"));
    libraries.DeactivateLibrary(L"Vantor6");
    // Emptied first, so that the next check sees only what this call appends and not the two items
    // from before.
    items.clear();
    libraries.AppendItems(items);
    QVERIFY(items.empty());
    QVERIFY(reported.isEmpty());

    // Malformed and missing files: one clear line each, no items.
    libraries.AddLibrary(L"Broken", bad.toStdWString());
    libraries.ActivateLibrary(L"Broken", QIcon());
    libraries.AddLibrary(L"Missing", dir.filePath(QStringLiteral("none.xml")).toStdWString());
    libraries.ActivateLibrary(L"Missing", QIcon());
    libraries.AppendItems(items);
    QVERIFY(items.empty());
    // One line for each of the two faulty libraries and in their order. The well-formed one
    // reported nothing, which was checked before they were added.
    QCOMPARE(reported.size(), 2);
    QVERIFY2(reported[0].startsWith(QStringLiteral("Completion library \"Broken\" (") + bad + QStringLiteral(") line 2:")),
             qPrintable(reported[0]));
    QVERIFY2(reported[1].contains(QStringLiteral("cannot be read")), qPrintable(reported[1]));

    // Through the parser component, in a document.
    IACLibraries *shared = m_pParser->GetACLibraries();
    shared->AddLibrary(L"Vantor6", good.toStdWString());
    const QString text = QStringLiteral("<?php\nvan");
    auto document = Parsed(text);
    QVERIFY(Matching(Manager(*document)->CollectItems(After(text, QStringLiteral("van")), nullptr), "van").isEmpty());
    shared->ActivateLibrary(L"Vantor6", QIcon());
    QCOMPARE(Matching(Manager(*document)->CollectItems(After(text, QStringLiteral("van")), nullptr), "van"),
             (QStringList{"vantor_hook", "VantorNode"}));
    // Needed beyond the check below: the component lives on, and an active library would put its
    // names into the requests of later tests.
    shared->DeactivateLibrary(L"Vantor6");
    QVERIFY(Matching(Manager(*document)->CollectItems(After(text, QStringLiteral("van")), nullptr), "van").isEmpty());
}

// Asks for members at places where the class is found in different ways: from the enclosing class,
// from its base, from an assignment with new, from a parameter's type and from the catalogue.
void TestCompletion::classMembers()
{
    const QString text = QStringLiteral("<?php\nclass Base {\n  function qux() {}\n  const LIMIT = 3;\n}\n"
                                        "class Foo extends Base {\n  function bar($a, $b = 2) {}\n"
                                        "  function baz() {\n    $this->\n    self::\n    parent::\n  }\n}\n"
                                        "$f = new Foo;\n$f->\nfunction g(Base $p) { $p-> }\n$o = new ArrayObject([]);\n$o->\n");
    auto document = Parsed(text);
    IACManager *manager = Manager(*document);
    // The typed character is only the last one of "->"; the manager sees the "-" before it in the
    // document's text.
    const wchar_t arrow[2] = {L'>', 0};
    const ACItems members = manager->CollectItems(After(text, QStringLiteral("$this->")), arrow);
    QStringList names = Texts(members);
    // Sorted because the check is on the set of members, not on the order in which classes are
    // walked. "qux" comes from Base, and the constant LIMIT is missing since it is not reached
    // with "->".
    names.sort();
    QCOMPARE(names, (QStringList{"bar", "baz", "qux"}));
    QCOMPARE(Matching(members, QStringLiteral("ba")), (QStringList{"bar", "baz"}));
    QCOMPARE(Matching(members, QStringLiteral("BA")), (QStringList{"bar", "baz"}));
    QCOMPARE(Q(CACManager::Filter(members, L"bar").front()->GetToolTip()), QStringLiteral("bar($a, $b = 2)"));

    const wchar_t colon[2] = {L':', 0};
    QStringList statics = Texts(manager->CollectItems(After(text, QStringLiteral("self::")), colon));
    statics.sort();
    // After "::" the constants join, and methods that are not static are offered too. QStringList
    // sorts by character code, which puts upper-case "LIMIT" before the lower-case names.
    QCOMPARE(statics, (QStringList{"LIMIT", "bar", "baz", "qux"}));
    QStringList parents = Texts(manager->CollectItems(After(text, QStringLiteral("parent::")), colon));
    parents.sort();
    // Only what Base declares: "bar" and "baz" of Foo itself are left out.
    QCOMPARE(parents, (QStringList{"LIMIT", "qux"}));
    QStringList variable = Texts(manager->CollectItems(After(text, QStringLiteral("$f->")), arrow));
    variable.sort();
    QCOMPARE(variable, (QStringList{"bar", "baz", "qux"}));
    // The parameter is declared as Base, so the class comes from its type although nothing is
    // assigned to it.
    QCOMPARE(Texts(manager->CollectItems(After(text, QStringLiteral("$p->")), arrow)), QStringList{"qux"});
    // A built-in class from the catalogue, with its bases' methods.
    const QStringList builtIn = Texts(manager->CollectItems(After(text, QStringLiteral("$o->")), arrow));
    QVERIFY(builtIn.contains(QStringLiteral("getArrayCopy")));
    QVERIFY(builtIn.contains(QStringLiteral("getIterator")));

    // Plug-ins add members of a class they know.
    auto connection = m_pParser->GetPhpServices()->GetClassMemberProvider()->sigCollectClassMembers.connect(
        [](ACItems &items, const std::wstring &cls) {
            if (cls == L"Foo")
                items.push_back(CItemMaker().CreateItem(L"magic", QIcon()));
        });
    QVERIFY(Texts(manager->CollectItems(After(text, QStringLiteral("$f->")), arrow)).contains(QStringLiteral("magic")));
    // Cut again at once, since the provider belongs to the shared component and "magic" would turn
    // up in later requests on a class Foo.
    connection.disconnect();
    // A plug-in tells the class of $this.
    auto thisClass = m_pParser->sigThisClassRequest.connect([](std::wstring &cls) { cls = L"Base"; });
    QCOMPARE(Texts(manager->CollectItems(After(text, QStringLiteral("$this->")), arrow)), QStringList{"qux"});
    thisClass.disconnect();
}

// Properties come with the methods: instance ones after "->" (promoted ones too, any
// visibility inside the class), static ones with their "$" after "::".
void TestCompletion::classProperties()
{
    const QString text = QStringLiteral(
        "<?php\nclass Base { protected $shared; public static $count = 0; const LIMIT = 3; function qux() {} }\n"
        "class Item extends Base {\n  private $title;\n  private static ?int $made = null;\n"
        "  public function __construct(private int $id, $plain) {}\n"
        "  function show() {\n    $this->\n    self::\n    static::\n  }\n}\n$i = new Item;\n$i->\n");
    auto document = Parsed(text);
    IACManager *manager = Manager(*document);
    const wchar_t arrow[2] = {L'>', 0};
    const wchar_t colon[2] = {L':', 0};
    // "id" is here because its visibility word makes it a promoted property; "plain" has none and
    // stays a mere parameter. The names come without "$", and the static "$count" and "$made" and
    // the constant LIMIT are absent.
    const QStringList instance{"__construct", "id", "qux", "shared", "show", "title"};
    // Static properties keep their "$", as PHP writes them after "::". By character code "$" sorts
    // before capitals, and capitals before "_" and small letters, which gives this order.
    const QStringList statics{"$count", "$made", "LIMIT", "__construct", "qux", "show"};
    // Takes the list by value, so it can sort a temporary and return it.
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    QCOMPARE(sorted(Texts(manager->CollectItems(After(text, QStringLiteral("$this->")), arrow))), instance);
    QCOMPARE(sorted(Texts(manager->CollectItems(After(text, QStringLiteral("self::")), colon))), statics);
    QCOMPARE(sorted(Texts(manager->CollectItems(After(text, QStringLiteral("static::")), colon))), statics);
    // This caret is after the end of the class, and the same list is expected as for "$this->",
    // with the private and protected names in it.
    QCOMPARE(sorted(Texts(manager->CollectItems(After(text, QStringLiteral("$i->")), arrow))), instance);
}

void TestCompletion::ownNames()
{
    const QString text = QStringLiteral("<?php\nfunction str_mine($x) {}\n$value = 1;\n$va\nstr_\n// str_\n");
    auto document = Parsed(text);
    IACManager *manager = Manager(*document);
    // The line break in the marker picks the line that starts with "str_"; without it the first
    // match would be inside "function str_mine".
    const ACItems names = manager->CollectItems(After(text, QStringLiteral("\nstr_")), nullptr);
    const QStringList str = Matching(names, QStringLiteral("str_"));
    QVERIFY(str.contains(QStringLiteral("str_replace")));
    QVERIFY(str.contains(QStringLiteral("str_mine")));
    // Checked by count because contains() would also be satisfied by a name offered twice.
    QCOMPARE(str.count(QStringLiteral("str_replace")), 1);
    QVERIFY(Matching(names, QStringLiteral("arrayob")).contains(QStringLiteral("ArrayObject")));
    QVERIFY(Matching(names, QStringLiteral("php_eol")).contains(QStringLiteral("PHP_EOL")));
    // Sorted by their lower-case text.
    QStringList sorted = str;
    // Filter has to return the names in this order already: the copy is sorted by lower-case text
    // and compared with the untouched list.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    QCOMPARE(str, sorted);
    QCOMPARE(Matching(manager->CollectItems(After(text, QStringLiteral("$va")), nullptr), QStringLiteral("$va")),
             QStringList{"$value"});
    // Nothing of the layer's own inside a comment.
    QVERIFY(Matching(manager->CollectItems(After(text, QStringLiteral("// str_")), nullptr), "str_").isEmpty());
}

// Each row gives a text, a marker that ends with the called name, and the classes expected for the
// call. An empty list means that no class is known, be it an unknown variable or a call without a
// target.
void TestCompletion::qualifiers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QString>("path");
    const QString code = QStringLiteral("<?php\nclass Foo { function bar() { $this->bar(); } }\n$f = new Foo;\n$f->bar();\n"
                                        "$g->bar();\nFoo::bar();\nbar();\n");
    const QString php = QStringLiteral("/tmp/test.php");
    QTest::newRow("variable made with new") << code << "$f->bar" << QStringList{"Foo"} << php;
    QTest::newRow("unknown variable") << code << "$g->bar" << QStringList() << php;
    QTest::newRow("$this in the class") << code << "$this->bar" << QStringList{"Foo"} << php;
    QTest::newRow("static call") << code << "Foo::bar" << QStringList{"Foo"} << php;
    // The leading line break picks the plain call at the start of a line; "bar" alone would be
    // found first in the declaration inside the class.
    QTest::newRow("plain function") << code << "\nbar" << QStringList() << php;

    // JavaScript: the class the layer resolves, else a dotted expression as written.
    const QString js = QStringLiteral("/tmp/test.js");
    const QString react = QStringLiteral("React.Component.setState({});\nReact.useState(0);\n"
                                         "var m = new Backbone.Model();\n"
                                         "m.save();\nBackbone.View.extend({});\nplain();\n");
    // Nothing in the text declares React, so the whole expression before the last dot is the
    // answer, "React.Component", and not just the name next to it.
    QTest::newRow("JS: a dotted expression")
        << react << "Component.setState" << QStringList{"React.Component"} << js;
    QTest::newRow("JS: a name") << react << "React.useState" << QStringList{"React"} << js;
    // Here the variable resolves: the answer is the class it was made with, not "m" as written.
    QTest::newRow("JS: made with new") << react << "m.save" << QStringList{"Backbone.Model"} << js;
    QTest::newRow("JS: a namespace's class")
        << react << "View.extend" << QStringList{"Backbone.View"} << js;
    QTest::newRow("JS: no target") << react << "\nplain" << QStringList() << js;
}

void TestCompletion::qualifiers()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(QStringList, classes);
    QFETCH(QString, path);
    const bool script = path.endsWith(QLatin1String(".js"));
    auto document = Parsed(text, path.toStdWString(), script ? L"JS" : L"PHP");
    auto *help = dynamic_cast<IFunctionHelpTTManager *>(document->GetComponent(L"IFunctionHelpTTManager").get());
    QVERIFY(help);
    QStringList found;
    // The position is one character before the marker's end, so it falls inside the called name.
    // For "$f->bar" the offset is 6, between "a" and "r".
    for (const std::wstring &cls : help->GetQualifiers(At(text, marker, marker.size() - 1)))
        found << Q(cls);
    QCOMPARE(found, classes);
}

// Each text ends at the caret. The argument is counted from zero, and -1 stands for no open call,
// in which case the name and target columns are not compared.
void TestCompletion::openCalls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("argument");
    QTest::newRow("first argument") << "<?php str_replace(" << "str_replace" << "" << 0;
    QTest::newRow("second argument") << "<?php str_replace($a, " << "str_replace" << "" << 1;
    // Four commas stand in the text, but the ones inside the two strings do not count, which
    // leaves two and argument 2. The bracket in the second string opens nothing either.
    QTest::newRow("comma in a string") << "<?php f('a,b', \"c,(\" , " << "f" << "" << 2;
    // Commas inside "[...]" and "array(...)" belong to the arrays; only the two after them
    // separate arguments of f.
    QTest::newRow("comma in an array") << "<?php f([1, 2], array(3, 4), " << "f" << "" << 2;
    // The innermost call still open wins: g is closed again, h is not, and h has no comma yet, so
    // the answer is 0 although f is at its second argument.
    QTest::newRow("nested call") << "<?php f(g(1, 2), h(" << "h" << "" << 0;
    QTest::newRow("closed call") << "<?php f(1); " << "" << "" << -1;
    QTest::newRow("method") << "<?php $this->m(1, " << "m" << "$this" << 1;
    QTest::newRow("static") << "<?php Foo::m(" << "m" << "Foo" << 0;
    // A "new" expression is reported as a call of "__construct" with the class as target, so it
    // can be looked up like a method.
    QTest::newRow("constructor") << "<?php new Foo(1, " << "__construct" << "Foo" << 1;
    // The brackets in both comments are skipped; otherwise the first would close the call. Two
    // commas remain, which gives argument 2.
    QTest::newRow("comment") << "<?php f(1, /* ) */ 2, // )\n" << "f" << "" << 2;
    QTest::newRow("in a string") << "<?php f(' " << "" << "" << -1;
    // The bracket of a declaration or of a control word like "if" holds no call arguments, so
    // neither this row nor the next finds a call.
    QTest::newRow("declaration") << "<?php function f($a, " << "" << "" << -1;
    QTest::newRow("control") << "<?php if ($a, " << "" << "" << -1;
    QTest::newRow("outside PHP") << "<?php ?> f(" << "" << "" << -1;
    // The semicolon ends the statement, and with it a call whose bracket was never closed, so a
    // half-typed line does not claim the code after it.
    QTest::newRow("statement ended") << "<?php f(1; g" << "" << "" << -1;
}

void TestCompletion::openCalls()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(int, argument);
    SPhpCall call;
    const bool found = FindOpenPhpCall(text.toStdWString(), call);
    // Whether a call is found has to agree with the row's argument, -1 meaning none. The fields of
    // call are compared only after a find, as nothing is expected of them otherwise.
    QCOMPARE(found, argument >= 0);
    if (!found)
        return;
    QCOMPARE(Q(call.name), name);
    QCOMPARE(Q(call.target), target);
    QCOMPARE(call.argument, argument);
}

// Goes from a caret to the finished tooltip text. The flag passed to FindHandler tells the two
// uses apart: true for the caret inside the arguments, where the current parameter is set in bold,
// and false for the mouse over a name.
void TestCompletion::functionSignature()
{
    const QString text = QStringLiteral("<?php\nstr_replace(\nstr_replace($a, \nmine(1, 2, 3, \nfunction mine($a, ...$rest) {}\n"
                                        "$x = 1;\n");
    auto document = Parsed(text);
    auto *help = dynamic_cast<IFunctionHelpTTManager *>(document->GetComponent(L"IFunctionHelpTTManager").get());
    QVERIFY(help);
    FunctionTTHandlerPtr handler = help->FindHandler(After(text, QStringLiteral("str_replace(")), true);
    QVERIFY(handler);
    // The text is markup, which is why the by-reference "&" of the last parameter appears as an
    // entity and the current parameter stands between bold tags.
    QCOMPARE(Q(handler->GetText()),
             QStringLiteral("str_replace(<b>array|string $search</b>, array|string $replace, array|string $subject, "
                            "&amp;$count = NULL): array|string"));
    handler = help->FindHandler(After(text, QStringLiteral("str_replace($a, ")), true);
    QVERIFY(handler);
    QVERIFY(Q(handler->GetText()).contains(QStringLiteral("<b>array|string $replace</b>")));
    // A project function; past its last parameter the variadic one stays marked.
    handler = help->FindHandler(After(text, QStringLiteral("mine(1, 2, 3, ")), true);
    QVERIFY(handler);
    QCOMPARE(Q(handler->GetText()), QStringLiteral("mine($a, <b>...$rest</b>)"));
    // Outside any call: nothing.
    QVERIFY(!help->FindHandler(After(text, QStringLiteral("$x = 1;")), true));
    // On the name (the mouse), without the arguments.
    handler = help->FindHandler(At(text, QStringLiteral("str_replace("), 3), false);
    QVERIFY(handler);
    QVERIFY(!Q(handler->GetText()).contains(QStringLiteral("<b>")));
}

// The expected positions are written as "column,line", in the order in which the handler is asked.
void TestCompletion::callNameAsked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("asked");
    // The caret at the end of each text; the handler is asked there, then at the end of
    // the name of the call the caret is in.
    QTest::newRow("outer call") << "x;\nf(a, g(b), " << QStringList{"11,1", "1,1"};
    QTest::newRow("inner call") << "f(g(" << QStringList{"4,0", "3,0"};
    // The blank is stepped over: the name "foo" ends at column 3, not at the bracket in column 4.
    QTest::newRow("blank before the bracket") << "foo (a" << QStringList{"6,0", "3,0"};
    QTest::newRow("over lines") << "f(a,\n  b, " << QStringList{"5,1", "1,0"};
    QTest::newRow("outside any call") << "f(a); x" << QStringList{"7,0"};
    // A bracket without a name before it is mere grouping, so there is no second position to ask
    // at.
    QTest::newRow("no name before the bracket") << "x = (a, " << QStringList{"8,0"};
    QTest::newRow("empty text") << "" << QStringList{"0,0"};
}

void TestCompletion::callNameAsked()
{
    QFETCH(QString, text);
    QFETCH(QStringList, asked);
    auto document = Parsed(text, L"/tmp/calls.js", L"JS");
    auto *help = dynamic_cast<IFunctionHelpTTManager *>(document->GetComponent(L"IFunctionHelpTTManager").get());
    QVERIFY(help);
    auto tip = boost::make_shared<CPositionsTip>();
    help->AddHandler(tip);
    // Splitting gives one more line than there are line breaks, and a single empty line for an
    // empty text, so the caret comes out as (0, 0) there without a special case.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const CTextPoint caret(int(lines.last().size()), int(lines.size()) - 1);
    // The tooltip handler refuses everywhere, so no handler is found and the manager runs through
    // its positions to the end, which is what the next check compares.
    QVERIFY(!help->FindHandler(caret, true));
    QCOMPARE(tip->m_asked, asked);
    // The mouse asks once, where it points.
    tip->m_asked.clear();
    QVERIFY(!help->FindHandler(caret, false));
    QCOMPARE(tip->m_asked.size(), 1);
}

// Passes a very large list through the removal of duplicates.
void TestCompletion::manyItems()
{
    const QString text = QStringLiteral("<?php\n");
    auto document = Parsed(text);
    IACManager *manager = Manager(*document);
    QStringList log;
    auto handler = boost::make_shared<CRecordingHandler>(QStringLiteral("M"), &log, QString(), true);
    handler->m_nMany = 50000;
    manager->AddHandler(handler);
    // Speed is the benchmarks' business; dropping duplicates pair by pair over this many
    // items would run past the test's time limit.
    const ACItems items = manager->CollectItems(CTextPoint(0, 1), nullptr);
    // Among the numbers 0 to 49999, the prefix matches 4999 itself and 49990 to 49999, which makes
    // 1 + 10 = 11. The lower-case prefix matches the upper-case "M_" as well.
    QCOMPARE(Matching(items, QStringLiteral("m_many4999")).size(), 11);
    manager->RemoveHandler(L"M");
}

// Compares the catalogue with the php program found on the machine, so that program must be in the
// search path, and its set of loaded extensions decides which functions are asked for.
void TestCompletion::catalogueCoversPhp()
{
    QProcess php;
    php.start(QStringLiteral("php"),
              {QStringLiteral("-r"), QStringLiteral("echo implode(\"\\n\", get_defined_functions()['internal']);")});
    QVERIFY(php.waitForFinished(60000));
    QCOMPARE(php.exitCode(), 0);
    const QStringList functions = QString::fromUtf8(php.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Guards against passing on nothing: with an empty or cut output the loop below would find no
    // missing function.
    QVERIFY(functions.size() > 500);
    CACLibrary catalogue;
    std::wstring error;
    QVERIFY2(catalogue.Load(m_catalogue.toStdWString(), error), qPrintable(Q(error)));
    QStringList missing;
    for (const QString &name : functions) {
        const SLibraryEntry *entry = catalogue.FindFunction(name.toStdWString());
        // A function known by name but without a signature counts as missing too, since there
        // would be nothing to show as its tooltip.
        if (!entry || entry->signature.empty())
            missing << name;
    }
    // Names at most the first 20 missing functions, so that a failure stays readable.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.mid(0, 20).join(QLatin1Char(' '))));
}

namespace {

// Walks from the given scope outwards, so the innermost name comes first and the file's scope
// last. An empty pointer gives an empty list.
QStringList Chain(const ScopePtr &scope)
{
    QStringList names;
    for (ScopePtr at = scope; at; at = at->GetParent())
        names << Q(at->GetName());
    return names;
}

QStringList SymbolNames(const std::vector<SScopeSymbol> &symbols)
{
    QStringList names;
    for (const SScopeSymbol &symbol : symbols)
        names << Q(symbol.name);
    return names;
}

} // namespace

void TestCompletion::pythonScopes()
{
    const QString text = QStringLiteral("from os.path import join\nimport sys as system\n\nclass A:\n"
                                        "    limit = 3\n    def m(self, a, b=2, *rest):\n        x = 1\n"
                                        "        return x\n\n    def n(self):\n        pass\n\ny = join('a', 'b')\n");
    auto document = Parsed(text, L"/tmp/test.py", L"Python");
    auto *table = dynamic_cast<IScopeTable *>(m_pParser->GetSymbolStore()->GetTable(8));
    QVERIFY(table);
    // The caret is in the body of m, right after "x = ", so m is the innermost scope although its
    // class and the file enclose it as well.
    const ScopePtr inM = table->GetScopeAt(*document, After(text, QStringLiteral("x = ")));
    QCOMPARE(Chain(inM), (QStringList{"m", "A", "__GLOBAL__"}));
    // Parameters come first in their order, then the local variable. The default value of b and
    // the star of rest are not part of the names.
    QCOMPARE(SymbolNames(table->GetScopeSymbols(inM)), (QStringList{"self", "a", "b", "rest", "x"}));
    SScopeSymbol symbol;
    std::vector<std::wstring> enclosing;
    QVERIFY(table->Resolve(inM, L"x", symbol, enclosing));
    QCOMPARE(Q(symbol.valueText), QStringLiteral("1"));
    QStringList names;
    for (const std::wstring &name : enclosing)
        names << Q(name);
    QCOMPARE(names, (QStringList{"m", "A", "__GLOBAL__"}));
    // An imported name resolves inside its module.
    QVERIFY(table->Resolve(inM, L"join", symbol, enclosing));
    names.clear();
    for (const std::wstring &name : enclosing)
        names << Q(name);
    // "from os.path import join" makes the modules the enclosing names, innermost first: "path",
    // then "os", then the file.
    QCOMPARE(names, (QStringList{"path", "os", "__GLOBAL__"}));
    QVERIFY(table->Resolve(inM, L"system", symbol, enclosing));
    // For "import sys as system" the symbol goes by its alias, and the real module is kept as its
    // type.
    QCOMPARE(Q(symbol.typeName), QStringLiteral("sys"));
    QVERIFY(!table->Resolve(inM, L"nothing", symbol, enclosing));
    // After the class's body: the file's scope.
    const ScopePtr top = table->GetScopeAt(*document, After(text, QStringLiteral("y = ")));
    QCOMPARE(Chain(top), QStringList{"__GLOBAL__"});
    // Names of the file's own level only: "limit" and the methods belong to A. The import is
    // listed under its alias.
    QCOMPARE(SymbolNames(top->GetSymbols()), (QStringList{"join", "system", "A", "y"}));
    QCOMPARE(Chain(table->GetScopeAt(*document, After(text, QStringLiteral("pass")))),
             (QStringList{"n", "A", "__GLOBAL__"}));
    // Named by its enclosing symbols.
    SEnclosingSymbol a;
    a.m_sName = L"A";
    SEnclosingSymbol n;
    n.m_sName = L"n";
    // The path is given from the outermost symbol to the innermost, the opposite of the order in
    // which Chain lists the result.
    const ScopePtr named = table->GetScope(*document, {a, n});
    QCOMPARE(Chain(named), (QStringList{"n", "A", "__GLOBAL__"}));
}

void TestCompletion::javaScriptScopes()
{
    const QString text = QStringLiteral("var top = 1;\nfunction outer(a, b = [1, 2], ...more) {\n"
                                        "  var v = new Date(), w = 'x';\n  let { p } = a;\n  const k = 2;\n"
                                        "  const inner = (c, d) => {\n    let e;\n  };\n  if (a) { let f = 3; }\n"
                                        "  return k;\n}\nclass C { method(q) { return q; } }\n");
    auto document = Parsed(text, L"/tmp/test.js", L"JS");
    auto *table = dynamic_cast<IScopeTable *>(m_pParser->GetSymbolStore()->GetTable(1));
    QVERIFY(table);
    const ScopePtr outer = table->GetScopeAt(*document, After(text, QStringLiteral("return ")));
    QCOMPARE(Chain(outer), (QStringList{"outer", "__GLOBAL__"}));
    // The names follow the order of the text. "f" is declared in the block of an if and still
    // counts for the function, while "e", "c" and "d" belong to the inner arrow function and are
    // left out.
    QCOMPARE(SymbolNames(outer->GetSymbols()), (QStringList{"a", "b", "more", "v", "w", "k", "inner", "f"}));
    const std::vector<SScopeSymbol> symbols = outer->GetSymbols();
    // Index 3 is "v", after the three parameters. Its type is read from the "new" expression, and
    // the value is kept as written; the next symbol keeps the quotes of its string in the same
    // way.
    QCOMPARE(Q(symbols[3].typeName), QStringLiteral("Date"));
    QCOMPARE(Q(symbols[3].valueText), QStringLiteral("new Date()"));
    QCOMPARE(Q(symbols[4].valueText), QStringLiteral("'x'"));
    const ScopePtr inner = table->GetScopeAt(*document, After(text, QStringLiteral("let e")));
    QCOMPARE(Chain(inner), (QStringList{"inner", "outer", "__GLOBAL__"}));
    QCOMPARE(SymbolNames(inner->GetSymbols()), (QStringList{"c", "d", "e"}));
    const ScopePtr method = table->GetScopeAt(*document, After(text, QStringLiteral("return q")));
    // Unlike in Python, the class is no link in the chain here: the method's parent is the file's
    // scope.
    QCOMPARE(Chain(method), (QStringList{"method", "__GLOBAL__"}));
    QCOMPARE(SymbolNames(table->GetScopeAt(*document, CTextPoint(0, 0))->GetSymbols()),
             (QStringList{"top", "outer", "C"}));

    // JavaScript inside HTML: only the script's text counts.
    const QString page = QStringLiteral("<p>function no(x) {</p>\n<script>\nfunction yes(y) { var z; }\n</script>\n");
    auto html = Parsed(page, L"/tmp/test.html", L"HTML");
    const ScopePtr yes = table->GetScopeAt(*html, After(page, QStringLiteral("var ")));
    QCOMPARE(Chain(yes), (QStringList{"yes", "__GLOBAL__"}));
    QCOMPARE(SymbolNames(yes->GetSymbols()), (QStringList{"y", "z"}));
}

namespace {

// Classes, objects and literals of one script; "@" marks each caret.
const char *const kScript = "class Base {\n  qux() {}\n  static make() {}\n}\n"
                            "class Foo extends Base {\n  constructor(n) { super(); this.size = n; }\n"
                            "  bar(a, b) { return a; }\n  get baz() { return 1; }\n  static create() {}\n"
                            "  #hidden = 1;\n  limit = 3\n  m() { this.@1; super.@2; }\n}\n"
                            "const f = new Foo(2);\nf.@3\nFoo.@4\n"
                            "const o = {\n  alpha: 1,\n  beta() {},\n  'gamma': 2,\n  nested: { no: 1 },\n};\no.@5\n"
                            "const list = [1];\nlist.@6\nlet n = 1.@7\nfunction g(p) { var local = 1; lo@8 }\n";

} // namespace

void TestCompletion::javaScriptMembers_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QStringList>("expected");
    // The constructor, the private "#hidden" and the static "create" are left out. "size" is known
    // only from the assignment to "this.size" in the constructor, and "qux" comes from Base.
    QTest::newRow("this: own and base members") << "@1" << QStringList{"bar", "baz", "limit", "m", "qux", "size"};
    QTest::newRow("super: the base's") << "@2" << QStringList{"qux"};
    QTest::newRow("object of a class") << "@3" << QStringList{"bar", "baz", "limit", "m", "qux", "size"};
    QTest::newRow("class: statics with the base's") << "@4" << QStringList{"create", "make"};
    // The quoted key is offered without its quotes, and "no" is missing because it is a key of the
    // nested object, not of "o".
    QTest::newRow("object literal: its own keys") << "@5" << QStringList{"alpha", "beta", "gamma", "nested"};
    QTest::newRow("unknown class: nothing") << "@6" << QStringList{};
    // The dot after "1" is part of a number, so it asks for no members.
    QTest::newRow("a number: nothing") << "@7" << QStringList{};
}

void TestCompletion::javaScriptMembers()
{
    QFETCH(QString, marker);
    QFETCH(QStringList, expected);
    QString text = QString::fromLatin1(kScript);
    // Other markers out first, so they shift no column.
    text.remove(QRegularExpression(QStringLiteral("@\\d(?<!") + marker + QStringLiteral(")")));
    // Taken before the marker itself goes. The caret is the marker's start, so removing it does
    // not move the position.
    const CTextPoint caret = At(text, marker);
    text.remove(marker);
    auto document = Parsed(text, L"/tmp/members.js", L"JS");
    QStringList names = Texts(Manager(*document)->CollectItems(caret, nullptr));
    names.sort();
    QCOMPARE(names, expected);
}

void TestCompletion::javaScriptTriggers()
{
    // Adds a comment and a string that both hold "f.", an object whose members are offered in
    // code.
    QString text = QString::fromLatin1(kScript) + QStringLiteral("// f.@9\nvar s = 'f.@10';\n");
    // The four positions are taken while the markers are still in the text. That works because no
    // two of these carets share a line, and removing markers changes no line numbers.
    const CTextPoint object = At(text, QStringLiteral("@3"));
    const CTextPoint comment = At(text, QStringLiteral("@9"));
    const CTextPoint quoted = At(text, QStringLiteral("@10"));
    const CTextPoint word = At(text, QStringLiteral("@8"));
    text.remove(QRegularExpression(QStringLiteral("@\\d+")));
    auto document = Parsed(text, L"/tmp/triggers.js", L"JS");
    IACManager *manager = Manager(*document);
    const wchar_t dot[2] = {L'.', 0};
    QVERIFY(Texts(manager->CollectItems(object, dot)).contains(QStringLiteral("bar")));
    // The dot alone does not open a request: in a comment or a string the place is no code, and
    // the list stays empty.
    QVERIFY(manager->CollectItems(comment, dot).empty());
    QVERIFY(manager->CollectItems(quoted, dot).empty());
    // Names of the scopes at the caret, on the explicit request only.
    const ACItems names = manager->CollectItems(word, nullptr);
    QCOMPARE(Matching(names, QStringLiteral("lo")), QStringList{"local"});
    QVERIFY(Matching(names, QStringLiteral("")).contains(QStringLiteral("Foo")));
    QVERIFY(Matching(names, QStringLiteral("")).contains(QStringLiteral("p")));
    const wchar_t letter[2] = {L'o', 0};
    // A letter is no trigger, so typing inside a word offers nothing at a place where the explicit
    // request just gave names.
    QVERIFY(manager->CollectItems(word, letter).empty());

    // A handler is asked for the members of the class found.
    QStringList log;
    // This handler neither triggers nor fills, yet it is still told the class. The question for an
    // object's members does not depend on those two answers.
    auto handler = boost::make_shared<CRecordingHandler>(QStringLiteral("H"), &log, QString(), false);
    handler->m_bLogObjects = true;
    manager->AddHandler(handler);
    manager->CollectItems(object, dot);
    QVERIFY2(log.contains(QStringLiteral("H.GetObjectItems(Foo)")), qPrintable(log.join(QLatin1Char(' '))));
    manager->RemoveHandler(L"H");

    // JavaScript in HTML: the script's classes.
    const QString page = QStringLiteral("<p>class No { x() {} }</p>\n<script>\nclass Yes { y() {} }\n"
                                        "var v = new Yes();\nv.\n</script>\n");
    auto html = Parsed(page, L"/tmp/page.html", L"HTML");
    // An exact comparison: the text of the paragraph looks like a class "No" with a method "x",
    // but it is outside the script and adds nothing.
    QCOMPARE(Texts(Manager(*html)->CollectItems(After(page, QStringLiteral("v.")), dot)), QStringList{"y"});
}

void TestCompletion::javaScriptLibraries()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kesmic.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The base "Node" is written after the class that names it, so bases have to be looked up when
    // asked for and not in the order of reading. "Mathy" has no static member at all, unlike
    // "Widget".
    file.write("<?xml version='1.0'?><library name='Kesmic 3'>"
               "<item kind='class' name='Widget' bases='Node'>"
               "<item kind='method' name='render' signature='render(target)'/>"
               "<item kind='method' name='create' static='1'/></item>"
               "<item kind='class' name='Node'><item kind='property' name='parent'/></item>"
               "<item kind='class' name='Mathy'><item kind='method' name='floor'/><item kind='constant' name='PI'/></item>"
               "<item kind='function' name='kesmic'/></library>");
    file.close();
    const QString text = QStringLiteral("var w = new Widget();\nw.\nWidget.\nMathy.\nclass Mine extends Widget { m() { this. } }\nkes");
    auto document = Parsed(text, L"/tmp/library.js", L"JS");
    IACManager *manager = Manager(*document);
    const wchar_t dot[2] = {L'.', 0};
    IACLibraries *libraries = m_pParser->GetACLibraries();
    libraries->AddLibrary(L"Kesmic 3", path.toStdWString());
    // The library is known but not active, so the class of "w" has no members to offer.
    QVERIFY(manager->CollectItems(After(text, QStringLiteral("w.")), dot).empty());
    libraries->ActivateLibrary(L"Kesmic 3", QIcon());
    // Makes a new request on each call and captures by reference, so the result reflects the
    // libraries active at that moment.
    auto sorted = [&](const QString &marker) {
        QStringList names = Texts(manager->CollectItems(After(text, marker), dot));
        names.sort();
        return names;
    };
    // An object gets the members that are not static, its own "render" and the inherited "parent".
    // The static "create" is offered only after the class name, as the next checks show.
    QCOMPARE(sorted(QStringLiteral("w.")), (QStringList{"parent", "render"}));
    QCOMPARE(Q(CACManager::Filter(manager->CollectItems(After(text, QStringLiteral("w.")), dot), L"ren")
                   .front()
                   ->GetToolTip()),
             QStringLiteral("render(target)"));
    QCOMPARE(sorted(QStringLiteral("Widget.")), QStringList{"create"});
    // An object without statics offers all it has through its name.
    QCOMPARE(sorted(QStringLiteral("Mathy.")), (QStringList{"PI", "floor"}));
    // A class of the document extending a library class.
    QCOMPARE(sorted(QStringLiteral("this.")), (QStringList{"m", "parent", "render"}));
    // Top-level names stay names: not offered after ".".
    QVERIFY(Matching(manager->CollectItems(After(text, QStringLiteral("\nkes")), nullptr), "kes").contains("kesmic"));
    // The last check shows that the members go away again, and the shared component is left as
    // later tests expect it.
    libraries->DeactivateLibrary(L"Kesmic 3");
    QVERIFY(manager->CollectItems(After(text, QStringLiteral("w.")), dot).empty());
}

void TestCompletion::javaScriptClassRecords()
{
    const QString text = QStringLiteral("class Shape {}\nclass Circle extends Shape { area() {} }\n"
                                        "const Ring = class extends Circle {};\nclass Plain { }\n");
    auto document = Parsed(text, L"/tmp/records.js", L"JS");
    CACLibraries libraries([](const std::wstring &) {});
    // A completion object outside the parser component, fed by a callback that lists its
    // documents. The lambda holds a copy of the shared pointer and so keeps the document alive.
    CJsCompletion completion(libraries, [document]() { return std::vector<GRDocumentPtr>{document}; });
    struct SCase
    {
        const wchar_t *name;
        bool known;
        QStringList bases;
    };
    // A class without bases and an unknown class both give an empty list, so the returned flag is
    // what tells "Plain" from "Nowhere". "Ring" is a class expression and goes by the name of the
    // constant that holds it.
    const SCase cases[] = {{L"Circle", true, {"Shape"}},
                           {L"Ring", true, {"Circle"}},
                           {L"Plain", true, {}},
                           {L"Shape", true, {}},
                           {L"Nowhere", false, {}}};
    for (const SCase &c : cases) {
        std::vector<std::wstring> bases;
        QCOMPARE(completion.FindClassBases(c.name, bases), c.known);
        QStringList got;
        for (const std::wstring &base : bases)
            got << Q(base);
        QCOMPARE(got, c.bases);
    }
    // The parser component answers class records: table 0 PHP, table 1 JavaScript.
    auto *records = dynamic_cast<IClassRecords *>(m_pParser.get());
    QVERIFY(records);
    std::vector<std::wstring> bases;
    QVERIFY(records->FindClassBases(0, L"ArrayObject", bases));
    QVERIFY(std::find(bases.begin(), bases.end(), L"IteratorAggregate") != bases.end());
    bases.clear();
    QVERIFY(!records->FindClassBases(1, L"Nowhere", bases));
    QVERIFY(bases.empty());

    // Members, accessors, fields and "this.x =" of a class, without private ones.
    const std::vector<SJsClass> classes = BuildJsClasses(
        L"class A {\n  static #s = 1;\n  static count = 0\n  get size() { this.cache = 1; return 0; }\n"
        L"  async *gen() {}\n  'quoted'() {}\n  static {\n    A.count = 1;\n  }\n  run(x, y = 2) { if (this.size == 1) {} }\n}\n"
        L"a.class = 1;\n");
    // One class only: the word "class" in "a.class = 1" is a property name and starts no second
    // one.
    QCOMPARE(int(classes.size()), 1);
    QStringList members;
    // Written compactly so that one comparison covers the kind as well: "/s" marks a static member
    // and "()" a method.
    for (const SJsClass::SMember &member : classes.front().members)
        members << Q(member.name) + (member.isStatic ? "/s" : "") + (member.isMethod ? "()" : "");
    // "cache" follows "size()" because it is assigned in that getter's body. The quoted method,
    // the private field and the static block add nothing, and "this.size == 1" is a comparison,
    // not an assignment, so it makes no field.
    QCOMPARE(members, (QStringList{"count/s", "size()", "cache", "gen()", "run()"}));
    QCOMPARE(Q(classes.front().members.back().parameters), QStringLiteral("x, y = 2"));
}

void TestCompletion::markupNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    // The names expected, in order, among those matching the word; empty: no items.
    QTest::addColumn<QStringList>("expected");
    // A row names only the first matches it expects; further ones may follow. Rows without
    // expected names check places where nothing matching the word may come, such as text, quoted
    // values and comments.
    QTest::newRow("html tag") << "HTML" << "<p>\n<tab" << "tab" << QStringList{"table"};
    QTest::newRow("html closing tag") << "HTML" << "<table></tab" << "tab" << QStringList{"table"};
    QTest::newRow("html attribute") << "HTML" << "<table\n  class=\"x\" bor" << "bor" << QStringList{"border"};
    // The "|" sets the caret inside the text, so that lines follow an unfinished tag. In rows
    // without it the text ends at the caret.
    QTest::newRow("html attribute, tag left open") << "HTML" << "<p>\n<table bor|\n</p>\n" << "bor"
                                                   << QStringList{"border"};
    QTest::newRow("html attribute with -") << "HTML" << "<form data-x=1 accept-" << "accept-"
                                           << QStringList{"accept-charset"};
    QTest::newRow("html quoted value") << "HTML" << "<a href=\"tab" << "tab" << QStringList{};
    QTest::newRow("html text") << "HTML" << "<p>tab" << "tab" << QStringList{};
    QTest::newRow("html declaration") << "HTML" << "<!DOC" << "DOC" << QStringList{};
    QTest::newRow("css property") << "CSS" << "a {\n  color: red;\n  backgro" << "backgro"
                                  << QStringList{"background", "background-attachment"};
    QTest::newRow("css property with -") << "CSS" << "a { border-top-l" << "border-top-l"
                                         << QStringList{"border-top-left-radius"};
    QTest::newRow("css value") << "CSS" << "a { color: re" << "re" << QStringList{};
    QTest::newRow("css selector") << "CSS" << "a { color: red }\ndi" << "di" << QStringList{};
    QTest::newRow("css in @media") << "CSS" << "@media print {\n  a { outl" << "outl"
                                   << QStringList{"outline", "outline-color"};
    // The braces of "@media" hold rules, not declarations, so its first word is a selector. The
    // row before it is one brace deeper and gets properties.
    QTest::newRow("css rule in @media") << "CSS" << "@media print {\n  di" << "di" << QStringList{};
    QTest::newRow("css comment") << "CSS" << "a { /* col" << "col" << QStringList{};
    QTest::newRow("qss class") << "QSS" << "QPushB" << "QPushB" << QStringList{"QPushButton"};
    QTest::newRow("qss pseudo-state") << "QSS" << "QPushButton:hov" << "hov" << QStringList{"hover"};
    QTest::newRow("qss sub-control") << "QSS" << "QComboBox::drop" << "drop" << QStringList{"drop-down"};
    QTest::newRow("qss property") << "QSS" << "QLabel { backg" << "backg"
                                  << QStringList{"background", "background-attachment"};
}

void TestCompletion::markupNames()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QStringList, expected);
    const std::wstring extension = language == "HTML" ? L"html" : language == "CSS" ? L"css" : L"qss";
    // The caret at "|", else at the end of the text.
    const int bar = text.indexOf(QLatin1Char('|'));
    // The part before the caret; the caret's line and column are counted from it, because the text
    // itself goes on after the caret in some rows.
    const QString head = bar < 0 ? text : text.left(bar);
    text.remove(QLatin1Char('|'));
    auto document = Parsed(text, L"/tmp/names." + extension, language.toStdWString());
    const CTextPoint caret(int(head.size() - head.lastIndexOf(QLatin1Char('\n')) - 1), int(head.count(QLatin1Char('\n'))));
    const ACItems items = Manager(*document)->CollectItems(caret, nullptr);
    const QStringList matching = Matching(items, word);
    if (expected.isEmpty()) {
        QVERIFY2(matching.isEmpty(), qPrintable(matching.mid(0, 5).join(QLatin1Char(' '))));
        return;
    }
    // Compares only the leading matches, and so also makes sure that there is a first item for the
    // check that follows.
    QCOMPARE(matching.mid(0, expected.size()), expected);
    // Every item replaces the whole word, "-" included.
    auto *item = dynamic_cast<CACTextItem *>(CACManager::Filter(items, word.toStdWString()).front().get());
    QVERIFY(item);
    // The start of the word must lie the word's full length before the caret. In "<form data-x=1
    // accept-" the caret is at 22 and "accept-" has 7 characters, so the word starts at 15, with
    // its "-" included.
    QCOMPARE(WordStartBefore(head.section(QLatin1Char('\n'), -1).toStdWString(), caret, false, true).x,
             caret.x - int(word.size()));
}

void TestCompletion::htmlPlaceFromNearLines_data()
{
    // Tags and plain lines far around each place: the place is read from a few lines.
    const QString filler = ParserTest::TaggedLines(400);
    const QString plain = ParserTest::PlainLines(2000);
    // One text serves the whole table. Its openings, such as a comment, a tag, a script and a PHP
    // block, are separated from the markers by long runs of plain lines, so a place near a marker
    // depends on something far above it.
    const QString text = filler + QStringLiteral("<!-- opened far above\n") + plain
                         + QStringLiteral("COMMENTDEEP <tab -->\n") + filler
                         + QStringLiteral("<a href=\"ATTRVALUE <tab\" title='T' \n") + plain
                         + QStringLiteral("   ATTRDEEP cla\n>a</a>\n<table\n") + plain + QStringLiteral("TAGDEEP bor\n") + filler
                         + QStringLiteral("<script>\nvar s = \"<tab SCRIPTSTRING\"; if (a <b) SCRIPTCODE\n") + plain
                         + QStringLiteral("</script>\n") + filler + QStringLiteral("<?php\n/* PHPBLOCK <tab\n") + plain
                         + QStringLiteral("*/ $a = \"<div PHPSTRING\"; if ($a < $b) PHPCODE\n?>\n<div \U0001F600 clas")
                         + QStringLiteral("\n<p>{$name|upper} <TEMPLATE {* <tab *} <di\n") + filler;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    // Whether a tag or attribute name is among the places.
    QTest::addColumn<bool>("named");
    const std::pair<const char *, bool> markers[] = {
        {"COMMENTDEEP", true},  {"opened far", true}, {"plain words, line 1000", false}, {"ATTRVALUE", true},
        {"ATTRDEEP", true},     {"TAGDEEP", true},    {"SCRIPTSTRING", true},            {"SCRIPTCODE", true},
        {"PHPBLOCK", false},    {"PHPSTRING", false}, {"PHPCODE", false},                {"\U0001F600", true},
        {"TEMPLATE", true},     {"c399", true},       {"c0\"", true}};
    // Decoded as UTF-8 because one of the markers is not an ASCII character.
    for (const auto &[marker, named] : markers)
        QTest::newRow(marker) << text << QString::fromUtf8(marker) << named;
}

// Compares the quick reading of a place from nearby lines with a full reading from the start of
// the text. The full one serves as the reference, so no expected places have to be written down.
void TestCompletion::htmlPlaceFromNearLines()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(bool, named);
    auto document = Parsed(text, L"/tmp/near.php");
    // The HTML part of the PHP document. Carets of the document are applied to it directly, so it
    // has to keep the same lines and columns.
    const std::wstring html = LanguageText(*document, L"HTML");
    // Puts the kind, the tag and the prefix into one string, so that a single comparison covers
    // the three and a failure shows them together.
    auto describe = [](const SMarkupPlace &place) {
        return QStringLiteral("%1 <%2> [%3]").arg(int(place.kind)).arg(Q(place.tag), Q(place.prefix));
    };
    // Every column of the marker's line and the lines on each side, against the place
    // read from the text's start.
    const CTextPoint place = At(text, marker);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QSet<QString> kinds;
    // Clamped to the text, as a marker may stand on the first line, as one from the leading filler
    // does.
    for (int y = std::max(0, place.y - 1); y <= std::min(int(lines.size()) - 1, place.y + 1); ++y) {
        // Includes the position after the last character, where a caret can stand as well.
        for (int x = 0; x <= lines[y].size(); ++x) {
            const CTextPoint caret(x, y);
            const SMarkupPlace whole = AnalyzeHtmlPlace(html.substr(0, TextOffset(html, caret)));
            // Keeps the first character of the description, which is the leading digit of the
            // kind's number.
            kinds.insert(describe(whole).left(1));
            QCOMPARE(describe(MarkupPlaceAt(*document, L"HTML", caret)), describe(whole));
        }
    }
    // Not only "no place" is compared.
    QCOMPARE(kinds.size() > 1, named);
}

void TestCompletion::registeredSymbols()
{
    auto *table = dynamic_cast<IScopeTable *>(m_pParser->GetSymbolStore()->GetTable(1));
    QVERIFY(table);
    SScopeSymbol dollar;
    dollar.name = L"$";
    dollar.kind = SScopeSymbol::Function;
    dollar.typeName = L"Selecta";
    // The returned handle stands for this batch of symbols, and ListEntries gives back the entries
    // of that batch.
    const int handle = table->RegisterSymbols({dollar});
    const std::vector<SymbolEntryPtr> entries = table->ListEntries(handle);
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(Q(entries[0]->GetName()), QStringLiteral("$"));
    QCOMPARE(Q(entries[0]->GetType().GetS1()), QStringLiteral("Selecta"));
    // A handle that was not given out yields an empty list, not an error.
    QVERIFY(table->ListEntries(handle + 100).empty());
}

void TestCompletion::cssSelectors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("selectors");
    // Selectors come in the order of the text and keep their leading "#", "." or colons. The
    // element names "a" and "p" are not listed.
    QTest::newRow("rule") << "#main .item a:hover, p::before { color: red; }"
                          << QStringList{"#main", ".item", ":hover", "::before"};
    // "#fff", ".5em" and ".png" look like an id and classes but stand in declaration values, so
    // they must not be taken.
    QTest::newRow("declarations are no selectors") << "p { color: #fff; margin: .5em; background: url(a.png); }"
                                                   << QStringList();
    QTest::newRow("comments and strings") << "/* .no */ a[title='.no'] .yes {}" << QStringList{".yes"};
    QTest::newRow("media rule") << "@media screen and (min-width: 2em) { .inside { x: 1 } }" << QStringList{".inside"};
    // A block may hold declarations and rules side by side: "color: red" gives no selector, while
    // "&:hover" and ".inner" after it do.
    QTest::newRow("nested rule") << ".outer { color: red; &:hover { x: 1 } .inner { y: 2 } }"
                                 << QStringList{".outer", ":hover", ".inner"};
    // A class name cannot start with a digit, so ".5x" is skipped even in the place of a selector,
    // while the digit inside ".a1" is fine.
    QTest::newRow("numbers") << ".a1 { width: 1.5em } .5x {}" << QStringList{".a1"};
}

void TestCompletion::cssSelectors()
{
    QFETCH(QString, text);
    QFETCH(QStringList, selectors);
    QStringList found;
    for (const SCssSelector &selector : ScanCssSelectors(text.toStdWString()))
        found << Q(selector.name);
    QCOMPARE(found, selectors);
}

void TestCompletion::projectSelectors()
{
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("site.css"));
    QFile file(sheet);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("body {}\n#header .nav { x: 1 }\n");
    file.close();
    const QString open = dir.filePath(QStringLiteral("open.scss"));
    // The table gets its input from two callbacks, one for the project's paths and one for unsaved
    // texts by path. Both capture by reference, so the paths are declared before the table. The
    // .php path leads to no file and must simply add nothing.
    CSelectorTable table([&]() { return std::vector<std::wstring>{sheet.toStdWString(), L"/nowhere/a.php"}; },
                         [&]() { return std::map<std::wstring, std::wstring>{{open.toStdWString(), L".unsaved {}"}}; });
    QStringList names;
    for (const SymbolEntryPtr &entry : table.GetSymbolsOfKind(nullptr))
        names << Q(entry->GetName());
    // ".unsaved" is known from the unsaved text alone, since open.scss was never written to disk.
    // "body" is an element name and is not listed.
    QCOMPARE(names, (QStringList{"#header", ".nav", ".unsaved"}));
    const std::vector<SymbolEntryPtr> header = table.Find(L"#header");
    QCOMPARE(header.size(), size_t(1));
    QCOMPARE(header[0]->GetInfo().GetN1(), 1);
    // Lines count from zero: "#header" is on the second line of the sheet.
    QCOMPARE(header[0]->GetPlace().startLine, 1);
    QCOMPARE(Q(header[0]->GetPlace().file), sheet);
}

QTEST_MAIN(TestCompletion)
#include "tst_completion.moc"
