// The backward PHP parser over the backward reader, as the plug-ins build it: the text
// that ends at the caret (the caret line, or it with up to two lines above).
#include "Lib/GRBase/reader.h"
#include "PluginLib/PhpACBackParser.h"
#include "PluginLib/SymbolEntry.h"

#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::SyntaxParser;

namespace {

// The reader starts at the end of the text and moves towards its start, so the last character
// stands right before the caret.
BackReaderPtr Reader(const QString &text)
{
    return boost::make_shared<CBackSimpleReader>(text.toStdWString());
}

// The kind is printed as its number. In the rows below 0 marks a plain or indexed name, 1 a called
// name and 2 a link that is no name, such as an argument list. The order is the parser's own,
// nearest to the caret first.
QString Links(const ChainLinks &links)
{
    QStringList parts;
    for (const SChainLink &link : links)
        parts << QString::fromStdWString(link.text) + QLatin1Char(':') + QString::number(link.kind);
    return parts.join(QLatin1Char('|'));
}

QString Names(const std::vector<std::wstring> &names)
{
    QStringList parts;
    for (const std::wstring &name : names)
        parts << QString::fromStdWString(name);
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The table tests run one parser operation per row and compare its result as text; the later slots
// check the single steps, the parser's marker and the copying of symbol entries. Parsing moves the
// reader, so each operation gets a fresh one, while a parser object may serve several calls.
class tst_PhpBackParser : public QObject
{
    Q_OBJECT

private slots:
    void chains_data();
    void chains();
    void caretReaders_data();
    void caretReaders();
    void stepsLeaveTheReaderOnTheirAnswer();
    void aliveWhileUsed();
    void symbolEntryCopyIsMarked();
};

// operation: "names" GetNameChain, "calls" GetCallChain, "args" GetCallChainWithArguments,
// "access" GetAccessChain, "expr" ParseBackward. Chains read "text:kind|...", nearest first.
void tst_PhpBackParser::chains_data()
{
    // wordChars and nameChars are passed on by the "names" operation alone; the other rows leave
    // them empty.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("wordChars");
    QTest::addColumn<QString>("nameChars");
    QTest::addColumn<QString>("expected");

    const QString arrow = QStringLiteral("->");
    // The unfinished "ba" after the last separator is not part of the result. With "$" only among
    // the word characters the dollar is passed over but not kept; the next row adds it to the name
    // characters and gets "$this".
    QTest::newRow("names: object chain") << "names" << "$this->foo->ba" << arrow << "$" << "" << "foo|this";
    QTest::newRow("names: $ as a name character") << "names" << "$this->foo->ba" << arrow << "$" << "$" << "foo|$this";
    QTest::newRow("names: path alias") << "names" << "application.models.Us" << "." << "$" << "" << "models|application";
    // The nearest operand, b(), is no plain name, so nothing is returned, although $a stands
    // further left.
    QTest::newRow("names: a call ends it") << "names" << "$a->b()->c" << arrow << "" << "" << "";
    // The names collected before the bracket are kept here, unlike in the call chains, where a
    // mismatch drops the links already found.
    QTest::newRow("names: a bracket ends it") << "names" << "f(bar.baz.Us" << "." << "$" << "" << "baz|bar";
    QTest::newRow("names: right after the separator") << "names" << "$this->foo->" << arrow << "$" << "" << "foo|this";
    QTest::newRow("names: no separator") << "names" << "$this" << arrow << "$" << "" << "";

    // Read backwards: "ba" and "->" are passed, "()" makes getFoo a call (1), and after the next
    // "->" comes obj as a plain name (0), without its dollar.
    QTest::newRow("calls: call then variable") << "calls" << "$obj->getFoo()->ba" << arrow << "" << "" << "getFoo:1|obj:0";
    QTest::newRow("calls: index is a plain name") << "calls" << "$a[1]->b" << arrow << "" << "" << "a:0";
    // Nesting has to be counted. Stopping at the nearest "[" would end inside the index and name b
    // instead of a.
    QTest::newRow("calls: nested brackets one group") << "calls" << "$a[b[1]]->c" << arrow << "" << "" << "a:0";
    QTest::newRow("calls: nested calls one group") << "calls" << "$o->f(g(1), h())->x" << arrow << "" << "" << "f:1|o:0";
    QTest::newRow("calls: right after the separator") << "calls" << "$obj->" << arrow << "" << "" << "obj:0";
    // Blanks and tabs around a separator are passed over, but a line feed there ends the chain
    // with no result, as two rows below show.
    QTest::newRow("calls: blanks around the separator") << "calls" << "$obj \t-> ba" << arrow << "" << "" << "obj:0";
    QTest::newRow("calls: static separator") << "calls" << "Foo::ba" << "::" << "" << "" << "Foo:0";
    QTest::newRow("calls: line feed before the separator") << "calls" << "$obj\n->ba" << arrow << "" << "" << "";
    QTest::newRow("calls: line feed after the separator") << "calls" << "$obj->\nba" << arrow << "" << "" << "";
    // The line feed before $obj ends the chain, so the statements above add no links.
    QTest::newRow("calls: lines above the caret line") << "calls" << "$a = 1;\r\n$b = 2;\r\n$obj->ba" << arrow << ""
                                                      << "" << "obj:0";
    // Inside brackets a line feed is crossed, in contrast to one beside the separator.
    QTest::newRow("calls: brackets across lines") << "calls" << "$o->f(1,\n2)->x" << arrow << "" << "" << "f:1|o:0";
    QTest::newRow("calls: operand at the text start") << "calls" << "x->ba" << arrow << "" << "" << "x:0";
    QTest::newRow("calls: separator at the text start") << "calls" << "->ba" << arrow << "" << "" << "";
    // The last ")" pairs with "(" only after the inner one is matched, and here the text runs out
    // first, so the result is empty.
    QTest::newRow("calls: unbalanced bracket") << "calls" << "$o->f(1))->x" << arrow << "" << "" << "";
    QTest::newRow("calls: a string before the separator") << "calls" << "'a'->x" << arrow << "" << "" << "";
    // b is found first, but the separator before it has no operand on its left, and that discards
    // b as well.
    QTest::newRow("calls: links before a mismatch dropped") << "calls" << "$a->->b->c" << arrow << "" << "" << "";
    QTest::newRow("calls: letters of other scripts") << "calls" << QString::fromUtf8("$стол->ба") << arrow << ""
                                                     << "" << QString::fromUtf8("стол:0");
    QTest::newRow("calls: empty text") << "calls" << "" << arrow << "" << "" << "";

    // The arguments replace the called name: getTable does not appear. Their text keeps the
    // opening bracket and loses the closing one, just as CollectBrackets delivers it.
    QTest::newRow("args: arguments of a call") << "args" << "$x->getTable('users')-> " << arrow << "" << ""
                                               << "('users':2|x:0";
    // With a word such as new before it, the call is reported by name with kind 1, and its
    // arguments are not.
    QTest::newRow("args: a call after a word keeps its name") << "args" << "$m = new Foo()->" << arrow << "" << ""
                                                              << "Foo:1";
    QTest::newRow("args: plain names") << "args" << "$a->b->c" << arrow << "" << "" << "b:0|a:0";

    // The colon yields one link with an empty text and kind 2, and the chain ends there, so Foo is
    // not reported.
    QTest::newRow("access: colon before the separator") << "access" << "Foo::->x" << arrow << "" << "" << ":2";
    // The bracket nearest the separator sets the kind: the index makes b a 0, while the call in
    // the next row makes it a 1.
    QTest::newRow("access: index after a call") << "access" << "$a->b()[0]->c" << arrow << "" << "" << "b:0|a:0";
    QTest::newRow("access: call") << "access" << "$a->b()->c" << arrow << "" << "" << "b:1|a:0";

    QTest::newRow("expr: from the variable") << "expr" << "  $this->foo()->" << arrow << "" << "" << "$this->foo()";
    // Without a dollar, the expression starts right after the nearest non-blank character to its
    // left, here "=", so the blank is part of the result.
    QTest::newRow("expr: after the first non-blank") << "expr" << "x = foo->" << arrow << "" << "" << " foo";
    QTest::newRow("expr: the word being typed left out") << "expr" << "$a->b->ba" << arrow << "" << "" << "$a->b";
    QTest::newRow("expr: brackets across lines") << "expr" << "$o->f(1,\n2)->" << arrow << "" << ""
                                                 << "$o->f(1,\n2)";
    // No character stands before foo to mark where the expression starts, so the result is empty;
    // a leading dollar would mark it.
    QTest::newRow("expr: reaches the text start") << "expr" << "foo->" << arrow << "" << "" << "";
    QTest::newRow("expr: line feed before the operand") << "expr" << "$obj\n->ba" << arrow << "" << "" << "";
    QTest::newRow("expr: no separator") << "expr" << "$this" << arrow << "" << "" << "";
}

void tst_PhpBackParser::chains()
{
    QFETCH(QString, operation);
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, wordChars);
    QFETCH(QString, nameChars);
    QFETCH(QString, expected);

    CPhpACBackParser parser;
    const std::wstring sep = separator.toStdWString();
    const BackReaderPtr reader = Reader(text);
    QString got;
    // The last branch takes "expr" and also an operation name that matches none of the others, so
    // a misspelled row would run ParseBackward.
    if (operation == QLatin1String("names"))
        got = Names(parser.GetNameChain(reader, sep, wordChars.toStdWString(), nameChars.toStdWString()));
    else if (operation == QLatin1String("calls"))
        got = Links(parser.GetCallChain(reader, sep));
    else if (operation == QLatin1String("args"))
        got = Links(parser.GetCallChainWithArguments(reader, sep));
    else if (operation == QLatin1String("access"))
        got = Links(parser.GetAccessChain(reader, sep));
    else
        got = QString::fromStdWString(parser.ParseBackward(reader, sep));
    QCOMPARE(got, expected);
}

// Over a document's forward reader, as the plug-ins take the text before the caret.
void tst_PhpBackParser::caretReaders_data()
{
    QTest::addColumn<int>("caretX");
    QTest::addColumn<int>("caretY");
    QTest::addColumn<int>("linesAbove");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("expression");
    // Lines: 0 "<?php", 1 "$o->f(1,", 2 "2)->x;", 3 "$obj->getFoo()->ba = 1;".
    QTest::newRow("caret line alone") << 18 << 3 << 0 << "getFoo:1|obj:0" << "$obj->getFoo()";
    QTest::newRow("with two lines above") << 18 << 3 << 2 << "getFoo:1|obj:0" << "$obj->getFoo()";
    QTest::newRow("inside the word typed") << 9 << 3 << 2 << "obj:0" << "$obj";
    QTest::newRow("a call opened above, line alone") << 4 << 2 << 0 << "" << "";
    // The document ends its lines with "\r\n", but the expression holds a single "\n": the caret
    // reader joins lines that way.
    QTest::newRow("a call opened above, one line more") << 4 << 2 << 1 << "f:1|o:0" << "$o->f(1,\n2)";
    // A count beyond the start of the document is cut to the lines there are, with the same result
    // as above.
    QTest::newRow("more lines asked than there are") << 4 << 2 << 5 << "f:1|o:0" << "$o->f(1,\n2)";
}

void tst_PhpBackParser::caretReaders()
{
    QFETCH(int, caretX);
    QFETCH(int, caretY);
    QFETCH(int, linesAbove);
    QFETCH(QString, calls);
    QFETCH(QString, expression);
    const CSimpleReader document(L"<?php\r\n$o->f(1,\r\n2)->x;\r\n$obj->getFoo()->ba = 1;\r\n");
    CPhpACBackParser parser;
    const TE::Base::CTextPoint caret(caretX, caretY);
    // A second caret reader is made for ParseBackward below, since this call has already moved the
    // first one.
    QCOMPARE(Links(parser.GetCallChain(MakeCaretReader(document, caret, linesAbove), L"->")), calls);
    QCOMPARE(QString::fromStdWString(parser.ParseBackward(MakeCaretReader(document, caret, linesAbove), L"->")),
             expression);
}

void tst_PhpBackParser::stepsLeaveTheReaderOnTheirAnswer()
{
    CPhpACBackParser parser;
    // Counted from 0, the outer "[" is at 2, the outer "]" at 7, and the blank and tab at 8 and 9.
    // Each step must stop on the character it returns or matches, not one past it, because the
    // next step starts from there.
    auto reader = Reader(QStringLiteral("$a[x[1]] \t"));
    QCOMPARE(parser.SkipBlanks(*reader), wchar_t(L']'));
    QCOMPARE(reader->GetPos(), TE::Base::CTextPoint(7, 0));
    QVERIFY(parser.SkipBrackets(*reader, L']'));
    QCOMPARE(reader->GetChar(), wchar_t(L'['));
    QCOMPARE(reader->GetPos(), TE::Base::CTextPoint(2, 0));

    reader = Reader(QStringLiteral("$t->f(a(1), 'x')"));
    QCOMPARE(parser.SkipBlanks(*reader), wchar_t(L')'));
    std::wstring collected;
    // The text comes out in forward order although it is read backwards. The inner (1) does not
    // end the collection, and the closing bracket is left out.
    QVERIFY(parser.CollectBrackets(*reader, L')', collected));
    QCOMPARE(QString::fromStdWString(collected), QStringLiteral("(a(1), 'x'"));

    reader = Reader(QStringLiteral("(x"));
    QCOMPARE(parser.SkipBlanks(*reader), wchar_t(L'x'));
    // An empty separator consumes nothing, so the reader stays on "x".
    QCOMPARE(parser.SkipSeparator(*reader, std::wstring()), wchar_t(L'x'));
    QVERIFY(!parser.SkipBrackets(*reader, L']')); // "(" opens no "]": the text runs out
}

void tst_PhpBackParser::aliveWhileUsed()
{
    CPhpACBackParser parser;
    QCOMPARE(parser.m_nValid, 10);
}

// Copy construction and assignment both set nCopy to 1 whatever the source holds, carry the other
// checked fields over, and leave the source's own nCopy alone.
void tst_PhpBackParser::symbolEntryCopyIsMarked()
{
    SSymbolEntry source;
    source.name = L"render";
    source.n1 = 1;
    source.n6 = 6;
    source.info.S3 = L"public function";
    source.info.L2 = {L"$a", L"$b = 1"};
    source.info.Pos = TE::Base::CTextPoint(4, 2);
    source.info.N6 = 9;
    source.n7 = 7;
    source.n8 = 8;
    // Starting from 0 proves that the 1 in the copy comes from the copying itself.
    source.nCopy = 0;

    const SSymbolEntry copy(source);
    QCOMPARE(copy.nCopy, 1);
    QCOMPARE(source.nCopy, 0);
    QCOMPARE(QString::fromStdWString(copy.name), QStringLiteral("render"));
    QCOMPARE(copy.n1, 1);
    QCOMPARE(copy.n6, 6);
    QCOMPARE(copy.n7, 7);
    QCOMPARE(copy.n8, 8);
    QCOMPARE(QString::fromStdWString(copy.info.GetS3()), QStringLiteral("public function"));
    QCOMPARE(copy.info.GetL2().size(), size_t(2));
    QCOMPARE(copy.info.GetPos(), TE::Base::CTextPoint(4, 2));
    QCOMPARE(copy.info.GetN6(), 9);

    std::vector<SSymbolEntry> kept;
    // push_back of a named object copies it, so entries stored in a vector carry the mark too.
    kept.push_back(source);
    QCOMPARE(kept.front().nCopy, 1);

    SSymbolEntry assigned;
    // With 5 in the source, taking the value over would give 5 and counting up would give 6; only
    // setting the mark gives 1.
    source.nCopy = 5;
    assigned = source;
    QCOMPARE(assigned.nCopy, 1);
    QCOMPARE(assigned.n8, 8);
}

QTEST_GUILESS_MAIN(tst_PhpBackParser)
#include "tst_phpbackparser.moc"
