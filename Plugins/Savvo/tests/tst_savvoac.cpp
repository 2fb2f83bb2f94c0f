// Savvo completion and function tooltips in the plug-in test kit, on the real parser,
// editor buffer and project model: which of the five contexts answers at the caret and
// what it lists, what the items write into the view, and the signature of the PHP
// function that implements a tag.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Interface/IACManager.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"

#include <QtTest>

using TE::Base::CTextPoint;
using TE::SyntaxParser::ACItemPtr;
using TE::SyntaxParser::ACItems;

namespace {

// The project: a class with a property and a method, an object of it handed to the
// engine, a registered function named like one of the engine's, and two template
// functions implemented in PHP.
const QStringList kProject = {
    "lib/Cart.php=<?php\nclass Cart\n{\n    public $total = 0;\n    public function pay($amount)\n    {\n    }\n}\n",
    "lib/plugins.php=<?php\nfunction savvo_function_x($params, $engine)\n{\n}\n"
    "function savvo_function_($params)\n{\n}\n"
    "function savvo_function_foo($a, $b)\n{\n}\n",
    "index.php=<?php\n$savvo = new Savvo();\n$cart = new Cart();\n$savvo->assign('obj', $cart);\n"
    "$name = 'Shop';\n$savvo->assign('title', $name);\n$savvo->register_function('mailto', 'my_mailto');\n"
    "$savvo->register_function('shout', 'my_shout');\n",
};

} // namespace

// The tests share one running plug-in and one open project with its parsed PHP files, both set up
// in initTestCase(). Each test opens templates of its own, asks the Savvo handlers about the caret
// and closes the document again. Qt Test runs the slots in the order declared, and
// tooltipLastDeclaration() has to stay behind tooltip(): it puts a second savvo_function_foo into
// the project, while tooltip() expects the signature with $a and $b.
class tst_SavvoAC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void contexts_data();
    void contexts();
    void functionsInOrder();
    void onlyFirstHandlerFills();
    void nameInDataAndRegisteredTwice();
    void itemsGroupAndTypes();
    void parameterCompletes_data();
    void parameterCompletes();
    void variableAfterDollar();
    void functionReplacesWordOneUndo();
    void tooltip_data();
    void tooltip();
    void tooltipLastDeclaration();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // A template of the project with the text; the caret is where "^" stood.
    CTesselDoc *Template(const QString &text, CTextPoint *caret)
    {
        // The counter gives each template a path of its own, t1.tpl, t2.tpl and so on, so no test
        // meets the text of an earlier one.
        return Kit()->OpenWithCaret(m_sProject + QStringLiteral("/t%1.tpl").arg(++m_nDocuments), text, caret);
    }
    TE::SyntaxParser::ACHandlerPtr Savvo(CTesselDoc *document) const
    {
        return Kit()->CompletionHandler(document, L"CSavvoSemanticACHandler");
    }
    // What the Savvo handler lists at the caret: "Type: a b c", or "" for nothing.
    QString Listed(CTesselDoc *document, const CTextPoint &caret, ACItems *out = nullptr) const
    {
        const TE::SyntaxParser::ACHandlerPtr handler = Savvo(document);
        // A missing handler gives a text that no row expects. It can't pass for an empty list,
        // which is the right answer in several contexts.
        if (!handler)
            return QStringLiteral("no handler");
        ACItems items;
        handler->GetItems(items, caret.x, caret.y);
        if (out)
            *out = items;
        if (items.empty())
            return QString();
        QStringList texts;
        for (const ACItemPtr &item : items)
            texts << QString::fromStdWString(item->GetText());
        // Only the first item's type goes into the text. For "{$obj->" the result is
        // "ObjectMember: total pay()" although pay() itself is an ObjectFunc, so a test that cares
        // about each type reads the items through the out parameter.
        return QString::fromStdWString(items.front()->GetType()) + QStringLiteral(": ") + texts.join(QLatin1Char(' '));
    }
    TE::SyntaxParser::FunctionTTHandlerPtr Tips(CTesselDoc *document) const
    {
        // The handler is looked up by name in the components that are tooltip managers. An empty
        // pointer means that none has it, so callers check the result before they use it.
        for (const auto &component : Kit()->Parsed(document)->GetComponents(L"IFunctionHelpTTManager")) {
            if (auto *manager = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(component.get())) {
                for (const auto &handler : manager->GetHandlers()) {
                    if (handler->GetName() == L"CSavvoFunctionTTHandler")
                        return handler;
                }
            }
        }
        return {};
    }

    CFrameworkPluginFixture m_fixture;
    QString m_sProject;
    int m_nDocuments = 0;
};

void tst_SavvoAC::initTestCase()
{
    // A failed check leaves initTestCase() at once, and Qt Test then runs none of the tests. They
    // can therefore rely on the active plug-in and the parsed project.
    QVERIFY2(m_fixture.Start({QStringLiteral("libSavvo.so"), L"Savvo Plugin", L"Savov", {}, QString()}),
             qPrintable(m_fixture.Error()));
    m_fixture.Handler(0)->Activate(true);
    QVERIFY(m_fixture.Handler(0)->IsActive());
    m_sProject = m_fixture.Folder(kProject);
    QVERIFY(Kit()->OpenProject(m_sProject));
    // The project's PHP files parsed: the template function and what index.php assigns.
    CTextPoint caret;
    CTesselDoc *probe = Template(QStringLiteral("<p>{$obj->^</p>\n"), &caret);
    QVERIFY(probe);
    // The PHP files may still be unparsed after OpenProject(), so the list is asked for again for
    // up to 30 seconds. "total" needs two files: index.php assigns $cart to obj, and lib/Cart.php
    // declares the property.
    QTRY_VERIFY_WITH_TIMEOUT(Listed(probe, caret).contains(QLatin1String("total")), 30000);
    Kit()->Close(probe);
    probe = Template(QStringLiteral("<p>{^</p>\n"), &caret);
    QVERIFY(probe);
    // This probe waits for lib/plugins.php, where x is the rest of savvo_function_x. The blank
    // after x demands that at least one more name follows.
    QTRY_VERIFY_WITH_TIMEOUT(Listed(probe, caret).startsWith(QLatin1String("Function: x ")), 30000);
    Kit()->Close(probe);
}

void tst_SavvoAC::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_SavvoAC::contexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("listed");
    QTest::newRow("in a function name") << "<p>{fo^o}</p>" << "Function";
    QTest::newRow("after a modifier bar") << "<p>{$a|^\n" << "Modifier: capitalize";
    QTest::newRow("in a modifier") << "<p>{$a|up^per}</p>" << "Modifier: capitalize";
    // The bar has to stand directly before the caret or the begun word; a single blank between
    // them ends the modifier context.
    QTest::newRow("blank after the bar") << "<p>{$a| ^\n" << "";
    QTest::newRow("object members") << "<p>{$obj->^</p>" << "ObjectMember: total pay()";
    // The handler does not filter by the begun word: after "to" it still lists pay().
    QTest::newRow("object members, word begun") << "<p>{$obj->to^}</p>" << "ObjectMember: total pay()";
    QTest::newRow("unassigned object") << "<p>{$nobody->^</p>" << "";
    QTest::newRow("special variable") << "<p>{$savvo.^</p>" << "ObjectMember: config get post session";
    QTest::newRow("special variable's config") << "<p>{$savvo.config.^</p>" << "ObjectMember: vars sections";
    QTest::newRow("parameters after the blank") << "<p>{foreach ^}</p>" << "Parameter: from item key name";
    QTest::newRow("parameters of an unknown function") << "<p>{foo ^}</p>" << "";
    // Parameters are offered only when the tag is closed behind the caret. The same text with "}"
    // lists four of them in the row for the blank.
    QTest::newRow("no closing brace") << "<p>{foreach ^\n" << "";
    // Variables are listed outside a tag as well: savvo first, then the names in the order in
    // which index.php assigns them.
    QTest::newRow("dollar outside a tag") << "<p>$^</p>" << "Variable: savvo obj title";
    QTest::newRow("variable in a tag") << "<p>{$ti^}</p>" << "Variable: savvo obj title";
    QTest::newRow("brace on the line before") << "<p>{\n  ^</p>" << "";
}

void tst_SavvoAC::contexts()
{
    QFETCH(QString, text);
    QFETCH(QString, listed);
    CTextPoint caret;
    CTesselDoc *document = Template(text, &caret);
    QVERIFY(document);
    const QString got = Listed(document, caret);
    // These lists are checked by their beginning only, so entries further down may change:
    // "Modifier: capitalize" accepts any modifiers after the first. The other rows, the empty ones
    // included, must match exactly.
    if (listed == QLatin1String("Function") || listed.startsWith(QLatin1String("Modifier"))
        || listed.startsWith(QLatin1String("ObjectMember: config")))
        QVERIFY2(got.startsWith(listed), qPrintable(got));
    else
        QCOMPARE(got, listed);
    Kit()->Close(document);
}

void tst_SavvoAC::functionsInOrder()
{
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("<p>{^</p>\n"), &caret);
    QVERIFY(document);
    const QString got = Listed(document, caret);
    QVERIFY2(got.startsWith(QLatin1String("Function: ")), qPrintable(got));
    // "Function: " has 10 characters, so mid(10) leaves just the names. split() keeps empty parts,
    // so an item without a name would appear as an empty string, which the last check of this test
    // looks for.
    QStringList texts = got.mid(10).split(QLatin1Char(' '));
    // The project's savvo_function_x first ("savvo_function_" alone gives nothing)...
    QCOMPARE(texts.value(0), QStringLiteral("x"));
    QCOMPARE(texts.value(1), QStringLiteral("foo"));
    // ... the registered names last, in their order ...
    QCOMPARE(texts.mid(texts.size() - 2), QStringList({"mailto", "shout"}));
    // ... and between them the data file's functions in name order.
    const QStringList data = texts.mid(2, texts.size() - 4);
    // Two names in front and two behind are cut off, which leaves the data file's share. Asking
    // for two known names keeps the sort check below from passing on an empty list.
    QVERIFY(data.contains(QStringLiteral("foreach")) && data.contains(QStringLiteral("html_options")));
    QStringList sorted = data;
    sorted.sort();
    QCOMPARE(data, sorted);
    QVERIFY(!texts.contains(QString()));
    Kit()->Close(document);
}

void tst_SavvoAC::onlyFirstHandlerFills()
{
    // "{" before the caret and a "$" word: the function context answers alone.
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("<p>{ ^</p>\n"), &caret);
    QVERIFY(document);
    ACItems items;
    Listed(document, caret, &items);
    QVERIFY(!items.empty());
    // A single item of another type would mean that a second context had added to the list.
    for (const ACItemPtr &item : items)
        QCOMPARE(QString::fromStdWString(item->GetType()), QStringLiteral("Function"));
    Kit()->Close(document);
}

void tst_SavvoAC::nameInDataAndRegisteredTwice()
{
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("<p>{^</p>\n"), &caret);
    QVERIFY(document);
    ACItems items;
    Listed(document, caret, &items);
    int mailto = 0;
    for (const ACItemPtr &item : items)
        mailto += item->GetText() == L"mailto" ? 1 : 0;
    // One mailto comes from the data file and one from the register_function() call in index.php.
    // The handler does not merge them.
    QCOMPARE(mailto, 2);
    Kit()->Close(document);
}

void tst_SavvoAC::itemsGroupAndTypes()
{
    // Each case joins a template text and the expected type with "=". section() splits at the
    // first one, so a template text here must not contain "=" itself.
    const QStringList cases = {"<p>{^</p>=Function", "<p>{$a|^\n=Modifier", "<p>{$obj->^</p>=ObjectMember",
                               "<p>{foreach ^}</p>=Parameter", "<p>$^</p>=Variable"};
    for (const QString &entry : cases) {
        CTextPoint caret;
        CTesselDoc *document = Template(entry.section(QLatin1Char('='), 0, 0), &caret);
        QVERIFY(document);
        ACItems items;
        Listed(document, caret, &items);
        QVERIFY2(!items.empty(), qPrintable(entry));
        for (const ACItemPtr &item : items) {
            QCOMPARE(QString::fromStdWString(item->GetGroup()), QStringLiteral("Savvo"));
            const QString type = QString::fromStdWString(item->GetType());
            // The object's list mixes two types: the property total is an ObjectMember like its
            // case says, the method pay() an ObjectFunc.
            const QString expected = item->GetText() == L"pay()" ? QStringLiteral("ObjectFunc")
                                                                   : entry.section(QLatin1Char('='), 1);
            QCOMPARE(type, expected);
            QVERIFY(item->GetToolTip().empty());
            QVERIFY(item->IsEqual(item));
        }
        // The method filters by its name, shown with its parentheses.
        for (const ACItemPtr &item : items) {
            if (item->GetText() == L"pay()")
                QCOMPARE(QString::fromStdWString(item->GetDescriptionRef()), QStringLiteral("pay"));
            // Variables filter with the "$" the list's word takes in.
            if (item->GetType() == L"Variable")
                QCOMPARE(item->GetDescriptionRef(), L"$" + item->GetText());
        }
        Kit()->Close(document);
    }
}

void tst_SavvoAC::parameterCompletes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // The item adds "=" to its name and leaves the closing brace alone.
    QTest::newRow("after the blank") << "<p>{foreach ^}</p>\n" << "<p>{foreach from=}</p>\n";
    // Here "=" already stands behind the word, so only "fr" becomes "from" and no second "=" is
    // written.
    QTest::newRow("equals follows") << "<p>{foreach fr^=$a}</p>\n" << "<p>{foreach from=$a}</p>\n";
}

void tst_SavvoAC::parameterCompletes()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    CTextPoint caret;
    CTesselDoc *document = Template(text, &caret);
    QVERIFY(document);
    ACItems items;
    Listed(document, caret, &items);
    bool done = false;
    for (const ACItemPtr &item : items) {
        if (item->GetText() == L"from") {
            // The item writes into the view by itself, without the completion list. The loop ends
            // here because a further match would write into the text a second time.
            item->Complete();
            done = true;
            break;
        }
    }
    QVERIFY(done);
    QCOMPARE(Kit()->Text(document), result);
    Kit()->Close(document);
}

void tst_SavvoAC::variableAfterDollar()
{
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("<p>{$ti^}</p>\n"), &caret);
    QVERIFY(document);
    // Only "ti" is replaced and the typed "$" stays. The item's text is "title" while its filter
    // text is "$title"; writing the latter would double the dollar.
    QVERIFY(Kit()->ChooseItem(document, caret, QStringLiteral("title")));
    QCOMPARE(Kit()->Text(document), QStringLiteral("<p>{$title}</p>\n"));
    Kit()->Close(document);
    document = Template(QStringLiteral("<p>$^</p>\n"), &caret);
    QVERIFY(document);
    QVERIFY(Kit()->ChooseItem(document, caret, QStringLiteral("savvo")));
    QCOMPARE(Kit()->Text(document), QStringLiteral("<p>$savvo</p>\n"));
    Kit()->Close(document);
}

void tst_SavvoAC::functionReplacesWordOneUndo()
{
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("<p>{for^ea $a}</p>\n"), &caret);
    QVERIFY(document);
    QString chosen;
    CTextPoint after;
    // The word is replaced on both sides of the caret, "for" before it and "ea" behind it.
    // ChooseThenUndo() returns the text after the undo, which must equal the starting text, so
    // deleting the old word and inserting the new one have to form one undo step.
    QCOMPARE(Kit()->ChooseThenUndo(document, caret, QStringLiteral("foreach"), &chosen, &after),
             QStringLiteral("<p>{forea $a}</p>\n"));
    QCOMPARE(chosen, QStringLiteral("<p>{foreach $a}</p>\n"));
    // The name starts at column 4 and "foreach" has 7 characters, so the caret ends up right
    // behind it at column 11.
    QCOMPARE(after, CTextPoint(11, 0));
    Kit()->Close(document);
}

void tst_SavvoAC::tooltip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("onlyArguments");
    QTest::addColumn<QString>("tip");
    // Where the tooltip is anchored: the name's start, or its end reached as arguments.
    QTest::addColumn<int>("anchor");
    const QString head = QStringLiteral("function savvo_function_foo (");
    // Columns count from 0: "<p>{" takes 0 to 3, so foo starts at 4 and ends at 7.
    QTest::newRow("on the name") << "<p>{f^oo a=1}</p>" << false << head + "$a, $b)<br>" << 4;
    // The position right behind the name already counts as the arguments, so the first parameter
    // is bold.
    QTest::newRow("at the name's end") << "<p>{foo^ a=1}</p>" << false << head + "<b>$a</b>, $b)<br>" << 7;
    // On the name there is no current argument, so a request for arguments alone is refused. The
    // -1 is never compared, since rows without a tip skip the position checks.
    QTest::newRow("only arguments, on the name") << "<p>{f^oo a=1}</p>" << true << "" << -1;
    QTest::newRow("only arguments, at the end") << "<p>{foo^ a=1}</p>" << true << head + "<b>$a</b>, $b)<br>" << 7;
    // The engine knows foreach, but no PHP function savvo_function_foreach exists in the project,
    // so there is no signature to show.
    QTest::newRow("no implementation") << "<p>{fore^ach from=$a}</p>" << false << "" << -1;
    QTest::newRow("outside a tag") << "<p>t^ext</p>" << false << "" << -1;
}

void tst_SavvoAC::tooltip()
{
    QFETCH(QString, text);
    QFETCH(bool, onlyArguments);
    QFETCH(QString, tip);
    QFETCH(int, anchor);
    CTextPoint caret;
    CTesselDoc *document = Template(text, &caret);
    QVERIFY(document);
    const TE::SyntaxParser::FunctionTTHandlerPtr tips = Tips(document);
    QVERIFY(tips);
    const bool prepared = tips->Prepare(caret.x, caret.y, onlyArguments);
    QCOMPARE(prepared, !tip.isEmpty());
    if (prepared) {
        // Only the beginning is compared; the text after "<br>" is free as long as nothing in it
        // is bold. Together the two checks make sure that no parameter but the expected one is
        // highlighted.
        QCOMPARE(QString::fromStdWString(tips->GetText()).left(tip.size()), tip);
        QVERIFY(!QString::fromStdWString(tips->GetText()).mid(tip.size()).contains(QLatin1String("<b>")));
        QCOMPARE(tips->GetStartPos().GetDocIterator().GetPos(), CTextPoint(anchor, 0));
        // The anchor belongs to the name, the hot range to the caret: for "f^oo" they start at 4
        // and 5.
        QCOMPARE(tips->GetHotRange().GetStart().GetDocIterator().GetPos(), caret);
    } else {
        QCOMPARE(QString::fromStdWString(tips->GetText()), QString());
    }
    Kit()->Close(document);
}

void tst_SavvoAC::tooltipLastDeclaration()
{
    // A second declaration of the same function, in a file listed after the first: its
    // signature alone.
    const QString extra = m_sProject + QStringLiteral("/lib/zmore.php");
    QFile file(extra);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?php\nfunction savvo_function_foo($only)\n{\n}\n");
    file.close();
    CTesselDoc *php = Kit()->OpenFile(extra);
    QVERIFY(php && Kit()->Parsed(php));
    Kit()->RunPendingPass(php);
    CTextPoint caret;
    CTesselDoc *document = Template(QStringLiteral("<p>{f^oo}</p>\n"), &caret);
    QVERIFY(document);
    const TE::SyntaxParser::FunctionTTHandlerPtr tips = Tips(document);
    QVERIFY(tips);
    // The project may take in the new declaration with a delay, so Prepare() is repeated together
    // with the text check until the new signature appears or the time runs out.
    QTRY_VERIFY(tips->Prepare(caret.x, caret.y, false)
                && QString::fromStdWString(tips->GetText()).contains(QLatin1String("($only)<br>")));
    // The earlier signature must be replaced, not listed beside the new one.
    QVERIFY(!QString::fromStdWString(tips->GetText()).contains(QLatin1String("$b")));
    Kit()->Close(document);
    Kit()->Close(php);
    QFile::remove(extra);
}

// The class has Q_OBJECT in a .cpp file, so the .moc file has to be included below, after the
// class is complete.
TESSEL_PLUGIN_KIT_MAIN(tst_SavvoAC)
#include "tst_savvoac.moc"
