// The region maker and the states-system base.

#include "TestKit.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TestKit;

// Feeds tokens made by Tok to a region maker and reads the closed regions back from a recording
// sink as texts such as "Base 2,1-6,1": kind, then column and line of the start, then of the end.
// Tokens go either to the current region or to a second, temporary one, and a region reaches the
// sink when CloseRegions or SetRegion gives it a kind. The later tests turn to the states system:
// how a keyword file fills its two maps, and how a reset or another region maker reaches the
// states and rules. The sink is declared before the maker that sends to it, so it outlives that
// maker.
Q_DECLARE_METATYPE(TE::CTextPoint)

class TestRegionMaker : public QObject
{
    Q_OBJECT

private slots:
    void adjacentTokensMakeOneRegion();
    // Qt Test runs the slot ending in _data first, then calls the test of the same name once for
    // each row it added.
    void regionStartsAtSpaceWhenAsked_data();
    void regionStartsAtSpaceWhenAsked();
    void nullKindsKeepRegionsOpen();
    void onlyTemporaryRegionCloses();
    void temporaryRegionClosesAfterCurrent();
    void setRegionHandsOverCopy();
    void setRegionWithoutRegionDoesNothing();
    void slideMovesHeldPart();
    void mergeGivesHeldPartBack();
    void slideWithoutCurrentRegionOpensOne();
    void resetDropsOpenRegions();
    void resetToRange();
    void sinkOpeningRegionWhileClosingAsserts();
    void lastEndKeepsFurthest();
    void keywordFileFillsBothMaps();
    void badKeywordFileLeavesMapsEmpty_data();
    void badKeywordFileLeavesMapsEmpty();
    void missingRelativeKeywordFile();
    void resetRewindsRulesAndDropsRegions();
    void regionMakerArrivingTwiceBuildsRulesOnce();
};

void TestRegionMaker::adjacentTokensMakeOneRegion()
{
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    maker.AppendToken(Tok(Identifier, L"abc", 2, 1));
    // The first token covers columns 2 to 5 and this one begins at 5, so the single region grows
    // to end at 6.
    maker.AppendToken(Tok(Delimiter, L"(", 5, 1));
    // The context is given at closing, not with the tokens, and is stamped on the region sent to
    // the sink.
    maker.CloseRegions(&kinds.base, nullptr, 7);
    QCOMPARE(sink.Texts(), QStringList{"Base 2,1-6,1"});
    QCOMPARE(sink.regions[0].m_nContext, 7);
    QCOMPARE(sink.regions[0].m_nValid, 10);
    QVERIFY(!maker.GetRegion());
}

void TestRegionMaker::regionStartsAtSpaceWhenAsked_data()
{
    QTest::addColumn<bool>("startAtSpace");
    QTest::addColumn<QString>("region");
    // The text begins at column 5 behind two columns of space, so a region that takes the space in
    // starts at 5 - 2 = 3.
    QTest::newRow("at the space") << true << "Base 3,0-6,0";
    QTest::newRow("at the text") << false << "Base 5,0-6,0";
}

void TestRegionMaker::regionStartsAtSpaceWhenAsked()
{
    QFETCH(bool, startAtSpace);
    QFETCH(QString, region);
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, startAtSpace);
    maker.AppendToken(Tok(Identifier, L"x", 5, 0, 2));
    // The start is settled when the token opens the region, so it can be asked for before the
    // region is closed.
    QCOMPARE(maker.GetRegionStart(), startAtSpace ? CTextPoint(3, 0) : CTextPoint(5, 0));
    maker.CloseRegions(&kinds.base, nullptr, 0);
    QCOMPARE(sink.Texts(), QStringList{region});
}

// A null kind means that a region is not decided yet: CloseRegions leaves it open for later tokens
// instead of sending it to the sink without a kind.
void TestRegionMaker::nullKindsKeepRegionsOpen()
{
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    maker.AppendToken(Tok(Identifier, L"a", 0));
    maker.AppendTempToken(Tok(Delimiter, L"*", 1));
    maker.CloseRegions(nullptr, nullptr, 3);
    QVERIFY(sink.regions.empty());
    QVERIFY(maker.GetRegion());
    QVERIFY(maker.GetTempRegion());
    QVERIFY(!maker.GetRegion()->m_pKind);
}

void TestRegionMaker::onlyTemporaryRegionCloses()
{
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    maker.AppendTempToken(Tok(Delimiter, L"}", 4, 2));
    // There is no current region, so the first kind goes unused and the temporary region takes the
    // second.
    maker.CloseRegions(&kinds.base, &kinds.other, 1);
    QCOMPARE(sink.Texts(), QStringList{"Other 4,2-5,2"});
    QVERIFY(!maker.GetTempRegion());
}

void TestRegionMaker::temporaryRegionClosesAfterCurrent()
{
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    maker.AppendToken(Tok(Identifier, L"text", 0));
    // A line end finishes at column 0 of the next line, not one column further on, so this region
    // ends at 0,1.
    maker.AppendTempToken(Tok(LineEnd, L"\n", 4));
    maker.CloseRegions(&kinds.comment, &kinds.base, 2);
    // The current region is sent before the temporary one, which here is also their order in the
    // text.
    QCOMPARE(sink.Texts(), (QStringList{"Comment 0,0-4,0", "Base 4,0-0,1"}));
    QCOMPARE(sink.regions[1].m_nContext, 2);
    QCOMPARE(maker.GetLastEnd(), CTextPoint(0, 1));
}

// SetRegion closes the current region with the first kind, then sends another region over the same
// range with the second. The temporary region takes no part and stays open, unlike in
// CloseRegions.
void TestRegionMaker::setRegionHandsOverCopy()
{
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    maker.AppendToken(Tok(Identifier, L"name", 3, 1));
    maker.AppendTempToken(Tok(Delimiter, L"*", 7, 1));
    maker.SetRegion(&kinds.keyword, &kinds.other, 5);
    QCOMPARE(sink.Texts(), (QStringList{"Keyword 3,1-7,1", "Other 3,1-7,1"}));
    QCOMPARE(sink.regions[0].m_nContext, 5);
    // The copy has context 0; the context passed to SetRegion goes to the first of the two regions
    // alone.
    QCOMPARE(sink.regions[1].m_nContext, 0);
    QVERIFY(!maker.GetRegion());
    QVERIFY(maker.GetTempRegion());
}

void TestRegionMaker::setRegionWithoutRegionDoesNothing()
{
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    // With no current region there is no range to send, so both kinds are ignored.
    maker.SetRegion(&kinds.keyword, &kinds.other, 5);
    maker.AppendToken(Tok(Identifier, L"a", 0));
    // A null first kind leaves the open region alone, and the second kind does not lead to a copy
    // on its own.
    maker.SetRegion(nullptr, &kinds.other, 5);
    QVERIFY(sink.regions.empty());
    QVERIFY(maker.GetRegion());
}

void TestRegionMaker::slideMovesHeldPart()
{
    CRegionMaker maker(nullptr, false);
    maker.AppendToken(Tok(Identifier, L"comment", 1));
    maker.AppendTempToken(Tok(Delimiter, L"*", 8));
    // An argument of 1 slides the held part on by one column. Its start goes from 8 to 9 and the
    // current region, which ended at 8, is stretched to 9, so no gap opens between them.
    maker.SlideOrMerge(1);
    QCOMPARE(maker.GetTempRegion()->m_ptStart, CTextPoint(9, 0));
    QCOMPARE(maker.GetRegion()->m_ptEnd, CTextPoint(9, 0));
    // The held part never ends before it starts.
    QCOMPARE(maker.GetTempRegion()->m_ptEnd, CTextPoint(9, 0));
}

void TestRegionMaker::mergeGivesHeldPartBack()
{
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    maker.AppendToken(Tok(Identifier, L"ab", 0));
    maker.AppendTempToken(Tok(Delimiter, L"*", 2));
    // An argument of 0 merges: the temporary region disappears and its columns 2 to 3 join the
    // current region, which then covers 0 to 3.
    maker.SlideOrMerge(0);
    QVERIFY(!maker.GetTempRegion());
    maker.CloseRegions(&kinds.comment, &kinds.other, 0);
    QCOMPARE(sink.Texts(), QStringList{"Comment 0,0-3,0"});
}

void TestRegionMaker::slideWithoutCurrentRegionOpensOne()
{
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    maker.SlideOrMerge(1); // nothing open: nothing happens
    QVERIFY(!maker.GetRegion() && !maker.GetTempRegion());
    maker.AppendTempToken(Tok(Delimiter, L"*", 4));
    // There is no current region to merge into, so the held part becomes the current region itself
    // and is closed below with the first kind.
    maker.SlideOrMerge(0);
    maker.CloseRegions(&kinds.comment, nullptr, 0);
    QCOMPARE(sink.Texts(), QStringList{"Comment 4,0-5,0"});
}

void TestRegionMaker::resetDropsOpenRegions()
{
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    maker.AppendToken(Tok(Identifier, L"a", 3, 2));
    maker.AppendTempToken(Tok(Delimiter, L"*", 4, 2));
    // The open regions are dropped, not closed, so the sink hears nothing. A null range puts both
    // the region start and the last end back to 0,0.
    maker.Reset(nullptr);
    QVERIFY(!maker.GetRegion() && !maker.GetTempRegion());
    QVERIFY(sink.regions.empty());
    QCOMPARE(maker.GetLastEnd(), CTextPoint(0, 0));
    QCOMPARE(maker.GetRegionStart(), CTextPoint(0, 0));
}

void TestRegionMaker::resetToRange()
{
    CRegionMaker maker(nullptr, false);
    maker.AppendToken(Tok(Identifier, L"a", 3, 2));
    // The range lends its two points: the start answers GetRegionStart and the end answers
    // GetLastEnd. Its null kind and zero context play no part in what is checked.
    const SRegion range(CTextPoint(1, 4), CTextPoint(6, 5), nullptr, 0);
    maker.Reset(&range);
    QCOMPARE(maker.GetRegionStart(), CTextPoint(1, 4));
    QCOMPARE(maker.GetLastEnd(), CTextPoint(6, 5));
}

void TestRegionMaker::sinkOpeningRegionWhileClosingAsserts()
{
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    // This runs inside CloseRegions, while the region just closed is being delivered, and opens a
    // new current region behind the maker's back.
    sink.onRegion = [&maker](const SRegion &) { maker.AppendToken(Tok(Word, L"x", 9)); };
    maker.AppendToken(Tok(Word, L"a", 0));
    try {
        maker.CloseRegions(&kinds.base, nullptr, 0);
        QFAIL("no assertion");
    } catch (const TE::Base::CCriticalError &e) {
        // The condition says that a region just closed must not have been replaced by a new one
        // once the sink returns. Here the current region has been, so the first half fails.
        QCOMPARE(QString::fromStdWString(e.GetText()),
                 "Critical error: (!pReg || !m_pRegion) && (!pTempReg || !m_pTempRegion)");
        // This is the line of the assertion in the region maker's source, so the number has to
        // follow when code above that assertion grows or shrinks.
        QCOMPARE(e.GetLine(), 110);
    }
    // The region was delivered before the assertion failed, so the exception does not take it
    // back.
    QCOMPARE(sink.regions.size(), size_t(1));
}

void TestRegionMaker::lastEndKeepsFurthest()
{
    SKinds kinds;
    // A null sink is accepted: regions can still be closed, and the positions are still kept.
    CRegionMaker maker(nullptr, false);
    maker.AppendToken(Tok(Word, L"abcdef", 0, 3));
    maker.AppendTempToken(Tok(Word, L"x", 0, 1)); // an earlier position
    maker.CloseRegions(&kinds.base, &kinds.other, 0);
    // The temporary region ends at 1,1 and the current one at 6,3. The last end is the furthest
    // point reached, not the end of the region handled last.
    QCOMPARE(maker.GetLastEnd(), CTextPoint(6, 3));
}

void TestRegionMaker::keywordFileFillsBothMaps()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keywords.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "Func" and "func" are two entries in the exact map but fall together in the lower-case one.
    // The empty name and the element that is not a keyword add nothing to either.
    file.write("<root><keyword name=\"Func\"/><keyword name=\"func\"/>"
               "<keyword name=\"\"/><keyword name=\"Type\"/><other name=\"no\"/></root>");
    // Closing writes the buffered text to disk, so the loader finds the whole file.
    file.close();

    SKinds kinds;
    CTestStatesSystem system;
    system.LoadKeywordFile(path.toStdWString(), &kinds.keyword);
    const CKeywordMap expected{{L"Func", &kinds.keyword},
                               {L"Type", &kinds.keyword},
                               {L"func", &kinds.keyword}};
    QVERIFY(system.GetKeywords() == expected);
    const CKeywordMap lower{{L"func", &kinds.keyword}, {L"type", &kinds.keyword}};
    QVERIFY(system.GetLowerKeywords() == lower);
}

void TestRegionMaker::badKeywordFileLeavesMapsEmpty_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing file") << QByteArray();
    // The length is given because the data starts with a zero byte. Read as a plain C string it
    // would be empty, and the row would repeat the missing-file case.
    QTest::newRow("not XML") << QByteArray("\0\1binary<<", 10);
    // The keyword element is complete before the error comes, so this row shows that names read up
    // to that point are not kept.
    QTest::newRow("unclosed root") << QByteArray("<root><keyword name=\"a\"/>");
}

void TestRegionMaker::badKeywordFileLeavesMapsEmpty()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("keywords.xml");
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    SKinds kinds;
    CTestStatesSystem system;
    // A file that cannot be read or parsed is no exception for the caller; the result is simply
    // two empty maps.
    system.LoadKeywordFile(path.toStdWString(), &kinds.keyword);
    QVERIFY(system.GetKeywords().empty());
    QVERIFY(system.GetLowerKeywords().empty());
}

void TestRegionMaker::missingRelativeKeywordFile()
{
    SKinds kinds;
    CTestStatesSystem system;
    // This call takes a relative path, where LoadKeywordFile is given a full one. Finding nothing
    // there is just as quiet.
    system.LoadKeywords(L"Plugins/NoSuchData/keywords.xml", &kinds.keyword);
    QVERIFY(system.GetKeywords().empty());
}

void TestRegionMaker::resetRewindsRulesAndDropsRegions()
{
    SKinds kinds;
    CRegionRecorder sink;
    CRegionMaker maker(&sink, false);
    CTestStatesSystem system;
    CComposeRuleOut *compose = nullptr;
    CTestState *parent = system.Add([](CTestState *state, CRegionMaker *m) {
        state->AddRule(new CSimpleRule(new CAllTokenComparer, state, m), -1);
    });
    // The function is run when the region maker arrives, not here, so compose stays null until
    // SetRegionMaker below.
    system.Add([&](CTestState *state, CRegionMaker *m) {
        state->m_pParent = parent;
        compose = (new CComposeRuleOut(state, m))
                      ->AddRegionId(&kinds.comment)
                      ->AddComparer(new CTokenComparer(Delimiter, L"*"))
                      ->AddComparer(new CTokenComparer(Delimiter, L"/"));
        state->AddRule(compose, -1);
        state->AddRule(new CSimpleRule(new CAllTokenComparer, state, m), -1);
    });
    system.SetRegionMaker(&maker);
    CState *comment = system.GetStates()[1].get();
    comment->Process(Tok(Word, L"a", 0));
    // The star meets the first comparer, so the rule moves on to index 1 and waits for the slash.
    comment->Process(Tok(Delimiter, L"*", 1));
    QCOMPARE(compose->m_itCurrent, size_t(1));

    // The reset has to reach both the rule's position and the maker's regions. If the position
    // survived, the slash below would complete the pair and lead to the parent.
    system.Reset(nullptr, nullptr);
    QCOMPARE(compose->m_itCurrent, size_t(0));
    QVERIFY(!maker.GetRegion() && !maker.GetTempRegion());
    // A "/" alone is no longer the end of "*/".
    QCOMPARE(comment->Process(Tok(Delimiter, L"/", 2)), comment);
    QVERIFY(sink.regions.empty());
}

void TestRegionMaker::regionMakerArrivingTwiceBuildsRulesOnce()
{
    SKinds kinds;
    CRegionRecorder first;
    CRegionRecorder second;
    CRegionMaker firstMaker(&first, false);
    CTestStatesSystem system;
    CTestState *state = system.Add([&](CTestState *s, CRegionMaker *m) {
        // Running this function a second time would add a second rule, which is what the count
        // below would show.
        s->AddRule((new CSimpleRule(new CAllTokenComparer, s, m))->AddRegionId(&kinds.base), -1);
    });
    system.SetRegionMaker(&firstMaker);
    {
        CRegionMaker secondMaker(&second, false);
        // The rule was built with the first maker, so the new one has to be put into existing
        // rules without building them again.
        system.SetRegionMaker(&secondMaker);
        QCOMPARE(state->GetRulesCount(), 1);
        state->Process(Tok(Word, L"a", 0));
        // The second maker dies at the end of this block, so the rules must let go of it before
        // then.
        system.SetRegionMaker(nullptr);
    }
    QVERIFY(first.regions.empty());
    QCOMPARE(second.Texts(), QStringList{"Base 0,0-1,0"});
    // Without a region maker the rules still steer, they only build no regions.
    QCOMPARE(state->Process(Tok(Word, L"b", 1)), static_cast<CState *>(state));
}

// The main made here runs without a GUI. The moc output is included below because the class with
// Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestRegionMaker)
#include "tst_regionmaker.moc"
