// Tokens and token comparers.

#include "TestKit.h"

#include <QtTest>

#include <memory>

using namespace TestKit;

// Storing a CTextPoint in a QVariant, as the test table does for the start and end columns of
// endPosition, needs this declaration. It stands at global scope, outside the anonymous namespace,
// because the macro specializes a Qt template.
Q_DECLARE_METATYPE(TE::CTextPoint)

namespace {

// The comparers the table names, over one keyword map.
std::unique_ptr<CTokenComparer> MakeComparer(const QString &name, const CKeywordMap *keywords)
{
    // Empty text works as a wildcard in Compare: the kind alone decides, so this comparer takes a
    // Delimiter "*" but not a Word "*".
    if (name == QLatin1String("delimiter"))
        return std::make_unique<CTokenComparer>(Delimiter, L"");
    if (name == QLatin1String("slash"))
        return std::make_unique<CTokenComparer>(Delimiter, L"/");
    if (name == QLatin1String("Class"))
        return std::make_unique<CTokenComparer>(Identifier, L"Class");
    if (name == QLatin1String("slash-no-space"))
        return std::make_unique<CTokenComparerNoSpace>(Delimiter, L"/");
    if (name == QLatin1String("space"))
        return std::make_unique<CSpaceTokenComparer>();
    if (name == QLatin1String("all"))
        return std::make_unique<CAllTokenComparer>();
    if (name == QLatin1String("keyword"))
        return std::make_unique<CKeywordComparer>(keywords);
    if (name == QLatin1String("keyword-no-map"))
        return std::make_unique<CKeywordComparer>(nullptr);
    // An unknown name gives null, so a misspelt table row fails at QVERIFY(tested) in
    // comparerMatches instead of being dereferenced.
    return nullptr;
}

} // namespace

// QtTest runs the private slots in order, and a slot with a twin named _data runs once for each
// row the twin adds.
class TestTokens : public QObject
{
    Q_OBJECT

private slots:
    void comparerMatches_data();
    void comparerMatches();
    void comparerFromTokenCopiesKindAndText();
    void isEqualNeedsSameKindAndText();
    void identTokenCuts_data();
    void identTokenCuts();
    void refusedBeginKeepsPositions();
    void endPosition_data();
    void endPosition();
};

// The first column picks the comparer by its name in MakeComparer, the next three build the token,
// and the last is the expected answer. Names and types here must agree with the QFETCH lines in
// comparerMatches, which look the columns up at run time.
void TestTokens::comparerMatches_data()
{
    QTest::addColumn<QString>("comparer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("spaces");
    QTest::addColumn<bool>("matches");

    QTest::newRow("empty text takes any text of the kind") << "delimiter" << int(Delimiter) << "*" << 0 << true;
    QTest::newRow("empty text still wants the kind") << "delimiter" << int(Word) << "*" << 0 << false;
    QTest::newRow("slash takes a slash") << "slash" << int(Delimiter) << "/" << 0 << true;
    QTest::newRow("slash refuses a star") << "slash" << int(Delimiter) << "*" << 0 << false;
    QTest::newRow("slash refuses a word slash") << "slash" << int(Word) << "/" << 0 << false;
    QTest::newRow("text is case-sensitive") << "Class" << int(Identifier) << "class" << 0 << false;
    QTest::newRow("exact text matches") << "Class" << int(Identifier) << "Class" << 0 << true;
    QTest::newRow("longer text is another text") << "Class" << int(Identifier) << "Classes" << 0 << false;
    // The token differs from the next row's only in its spaces count, 1 against 0, so the refusal
    // can come from nothing but the space before the slash.
    QTest::newRow("no-space refuses a spaced slash") << "slash-no-space" << int(Delimiter) << "/" << 1 << false;
    QTest::newRow("no-space takes a glued slash") << "slash-no-space" << int(Delimiter) << "/" << 0 << true;
    QTest::newRow("no-space still compares text") << "slash-no-space" << int(Delimiter) << "*" << 0 << false;
    QTest::newRow("space takes a spaced word") << "space" << int(Identifier) << "x" << 2 << true;
    // The kind is enough here: a Space token matches with a count of 0, while the row above
    // matches an Identifier through its count of 2.
    QTest::newRow("space takes a Space token") << "space" << int(Space) << " " << 0 << true;
    QTest::newRow("space refuses a glued delimiter") << "space" << int(Delimiter) << ";" << 0 << false;
    QTest::newRow("all takes a line end") << "all" << int(LineEnd) << "\n" << 0 << true;
    QTest::newRow("keyword as identifier") << "keyword" << int(Identifier) << "func" << 0 << true;
    QTest::newRow("keyword as word") << "keyword" << int(Word) << "func" << 0 << true;
    // A keyword is found by text alone, so neither the Delimiter kind nor the space before it
    // matters.
    QTest::newRow("keyword of any kind") << "keyword" << int(Delimiter) << "func" << 1 << true;
    QTest::newRow("keyword prefix is no keyword") << "keyword" << int(Identifier) << "fun" << 0 << false;
    QTest::newRow("keyword case counts") << "keyword" << int(Identifier) << "FUNC" << 0 << false;
    // The map does hold "nokind", but with a null kind, and such an entry must count as no
    // keyword.
    QTest::newRow("keyword without a kind") << "keyword" << int(Identifier) << "nokind" << 0 << false;
    QTest::newRow("keyword without a map") << "keyword-no-map" << int(Identifier) << "func" << 0 << false;
}

void TestTokens::comparerMatches()
{
    QFETCH(QString, comparer);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, spaces);
    QFETCH(bool, matches);

    // The map stores the address of kinds.keyword and the keyword comparer is given the address of
    // the map. Locals are destroyed in reverse order, so declaring kinds, then keywords, then
    // tested keeps each one alive for its user.
    SKinds kinds;
    const CKeywordMap keywords{{L"func", &kinds.keyword}, {L"nokind", nullptr}};
    const auto tested = MakeComparer(comparer, &keywords);
    QVERIFY(tested);
    QCOMPARE(tested->Compare(Tok(kind, text.toStdWString(), 4, 1, spaces)), matches);
}

void TestTokens::comparerFromTokenCopiesKindAndText()
{
    const CTokenComparer quote(Tok(Delimiter, L"'", 3));
    QCOMPARE(quote.m_nType, int(Delimiter));
    QVERIFY(quote.Compare(Tok(Delimiter, L"'", 9, 2, 1)));
    QVERIFY(!quote.Compare(Tok(Delimiter, L"\"", 9)));
}

// IsEqual compares two comparers, not a comparer and a token. Empty text is therefore no wildcard
// here, and the extra space condition of CTokenComparerNoSpace does not make it unequal.
void TestTokens::isEqualNeedsSameKindAndText()
{
    const CTokenComparer slash(Delimiter, L"/");
    QVERIFY(slash.IsEqual(CTokenComparerNoSpace(Delimiter, L"/")));
    QVERIFY(!slash.IsEqual(CTokenComparer(Delimiter, L"")));
    QVERIFY(!slash.IsEqual(CTokenComparer(Word, L"/")));
}

void TestTokens::identTokenCuts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("cut"); // what Begin and Accept make of the input's start
    QTest::addColumn<bool>("begins");

    // When begins is false the test stops after Begin, so the empty cut in such a row is not
    // compared.
    QTest::newRow("digit cannot start") << "7ab" << "" << false;
    QTest::newRow("underscore starts, digit follows") << "_7 x" << "_7" << true;
    QTest::newRow("letters, digits and underscores") << "a1b_c2+d" << "a1b_c2" << true;
    QTest::newRow("cyrillic letters") << QString::fromUtf8("жук.") << QString::fromUtf8("жук") << true;
    QTest::newRow("stops at a hyphen") << "ab-c" << "ab" << true;
    // The NUL goes in as a QChar because a string literal converted to QString would end at its
    // first NUL.
    QTest::newRow("NUL is no letter") << QString(QChar(0)) + "a" << "" << false;
    QTest::newRow("NUL ends the name") << "ab" + QString(QChar(0)) << "ab" << true;
    QTest::newRow("line feed ends the name") << "ab\ncd" << "ab" << true;
}

// Plays the tokenizer's part: Begin is offered the first character, then Accept each later one
// until it refuses. With "ab-c", Begin takes a, Accept takes b and refuses the hyphen, which
// leaves "ab". Rows need a non-empty input, since at(0) is read unconditionally.
void TestTokens::identTokenCuts()
{
    QFETCH(QString, input);
    QFETCH(QString, cut);
    QFETCH(bool, begins);

    CIdentToken token;
    const wchar_t first = wchar_t(input.at(0).unicode());
    CToken *begun = token.Begin(CTextPoint(1, 0), first, CTextPoint(2, 0));
    QCOMPARE(begun != nullptr, begins);
    if (!begun)
        return;
    QCOMPARE(begun, static_cast<CToken *>(&token));
    for (int i = 1; i < input.size(); ++i) {
        const wchar_t c = wchar_t(input.at(i).unicode());
        if (!token.Accept(c))
            break;
        // The caller appends the accepted character. Begin has to store the first one itself and
        // Accept has to leave m_sText alone, or the text would not equal cut.
        token.m_sText.push_back(c);
    }
    QCOMPARE(QString::fromStdWString(token.m_sText), cut);
    QCOMPARE(token.GetType(), int(Identifier));
    QCOMPARE(token.m_ptSpaceStart, CTextPoint(1, 0));
    QCOMPARE(token.m_ptStart, CTextPoint(2, 0));
}

void TestTokens::refusedBeginKeepsPositions()
{
    CIdentToken token;
    QVERIFY(token.Begin(CTextPoint(0, 3), L'a', CTextPoint(1, 3)));
    QVERIFY(!token.Begin(CTextPoint(5, 5), L'9', CTextPoint(6, 5)));
    QVERIFY(token.m_sText.empty());
    QCOMPARE(token.m_ptStart, CTextPoint(1, 3));
    QCOMPARE(token.m_ptSpaceStart, CTextPoint(0, 3));
}

void TestTokens::endPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("start");
    QTest::addColumn<CTextPoint>("end");

    // Each line feed adds one to y and restarts x at 0, so the start column 5 is lost: y becomes 3
    // and x counts only "cd", which gives 2.
    QTest::newRow("across a line feed") << "ab\ncd" << CTextPoint(5, 2) << CTextPoint(2, 3);
    QTest::newRow("one character") << "x" << CTextPoint(0, 4) << CTextPoint(1, 4);
    QTest::newRow("a line end token") << "\n" << CTextPoint(7, 1) << CTextPoint(0, 2);
    QTest::newRow("two line feeds") << "a\n\nbc" << CTextPoint(3, 0) << CTextPoint(2, 2);
    QTest::newRow("empty text") << "" << CTextPoint(3, 3) << CTextPoint(3, 3);
}

void TestTokens::endPosition()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, start);
    QFETCH(CTextPoint, end);

    const CTestToken token = Tok(Word, text.toStdWString(), start.x, start.y);
    const CTextPoint got = token.GetEndPos();
    // Comparing x and y apart makes a failure show which coordinate is wrong.
    QCOMPARE(got.x, end.x);
    QCOMPARE(got.y, end.y);
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included after it because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTokens)
#include "tst_tokens.moc"
