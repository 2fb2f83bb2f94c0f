// Savvo documents in the plug-in test kit, on the real parser and editor buffer: the
// unpaired brackets of a tag painted in the "Editor:Invalid code" background and painted
// back once paired, no marks for valid tags, and the pair the document's highlight
// manager answers around a position.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IHighlightManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPreferences.h"

#include <QtTest>

using TE::Base::CTextPoint;

// Lets the point type be stored in a QVariant, which the "at" column of pairAroundPosition_data
// needs.
Q_DECLARE_METATYPE(TE::Base::CTextPoint)

class tst_SavvoMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unpairedBraceMarked();
    void validTagsUnmarked_data();
    void validTagsUnmarked();
    void pairAroundPosition_data();
    void pairAroundPosition();
    void piecesOnceWhenOfferedAgain();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // Background of the character at the position.
    std::uint32_t Back(CTesselDoc *document, const CTextPoint &at) const
    {
        return document->GetBuffer()->GetCharData(at.x, at.y).m_nBkColor;
    }
    // The background that marks are painted in, or 0 if the preference does not exist. Tests
    // compare with it both ways, so a 0 here would make the "not marked" checks meaningless.
    std::uint32_t InvalidBack() const
    {
        TE::SDK::IPreferenceVariable *invalid = Kit()->App()->GetASManager()->FindVariable(L"Editor:Invalid code");
        return invalid ? std::uint32_t(invalid->GetColor(0, 0).nSecond) : 0;
    }
    // The ranges the document's highlight manager answers, "x,y-x,y ...".
    QString Pair(CTesselDoc *document, const CTextPoint &at) const
    {
        return m_fixture.HighlightsAt(document, at).join(QLatin1Char(' '));
    }

    // Shared by all tests: started once in initTestCase and stopped in cleanupTestCase. Each test
    // therefore closes the documents it opened.
    CFrameworkPluginFixture m_fixture;
};

void tst_SavvoMarks::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libSavvo.so"), L"Savvo Plugin", L"Savov", {}, QString()}),
             qPrintable(m_fixture.Error()));
    // The handler has to be active before the first document is opened, as the tests rely on its
    // marks.
    m_fixture.Handler(0)->Activate(true);
    QVERIFY(m_fixture.Handler(0)->IsActive());
    // Rules out the fallback value of InvalidBack before any test depends on it.
    QVERIFY(InvalidBack() != 0);
}

void tst_SavvoMarks::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_SavvoMarks::unpairedBraceMarked()
{
    CTesselDoc *document = Kit()->Open(QStringLiteral("marks.tpl"), QStringLiteral("<p>{foo a=1</p>\n<b>x</b>\n"));
    // The document must be parsed before the pending pass is run, because the marks follow from
    // the parsed brackets.
    QVERIFY(document && Kit()->Parsed(document));
    Kit()->RunPendingPass(document);
    // The "{" alone is marked; the text after it is not.
    QTRY_COMPARE(Back(document, CTextPoint(3, 0)), InvalidBack());
    // Checked after the wait above has seen the mark, so the neighbours on both sides are looked
    // at once painting has taken place.
    QVERIFY(Back(document, CTextPoint(4, 0)) != InvalidBack());
    QVERIFY(Back(document, CTextPoint(2, 0)) != InvalidBack());
    // Closing the tag pairs the brace: painted back.
    Kit()->Type(document, CTextPoint(10, 0), QStringLiteral("}"));
    Kit()->RunPendingPass(document);
    // Typing at column 10 put the closer in front of the 1, which gives {foo a=}1. The brace at
    // column 3 now has a partner.
    QTRY_VERIFY(Back(document, CTextPoint(3, 0)) != InvalidBack());
    // Opened again: marked again, once.
    Kit()->Replace(document, CTextPoint(10, 0), CTextPoint(11, 0), QString());
    Kit()->RunPendingPass(document);
    // Taking out the character at 10 restores the first text, so the mark has to return as well.
    QTRY_COMPARE(Back(document, CTextPoint(3, 0)), InvalidBack());
    Kit()->Close(document);
}

void tst_SavvoMarks::validTagsUnmarked_data()
{
    QTest::addColumn<QString>("text");
    // In this row and the next the closer's region begins before the brace itself, at the 1 or the
    // >. It must still count as the partner of the opener.
    QTest::newRow("value before the closer") << "<p>{foo bar=1}</p>";
    QTest::newRow("comparison before the closer") << "<p>{if $a > 5}x{/if}</p>";
    QTest::newRow("method call") << "<p>{$u->m($x, 'a')}</p>";
}

void tst_SavvoMarks::validTagsUnmarked()
{
    QFETCH(QString, text);
    CTesselDoc *document = Kit()->Open(QStringLiteral("valid.tpl"), text + QLatin1Char('\n'));
    QVERIFY(document && Kit()->Parsed(document));
    Kit()->RunPendingPass(document);
    // Every column of the only line is checked, and the column number is the failure message.
    for (int x = 0; x < text.size(); ++x)
        QVERIFY2(Back(document, CTextPoint(x, 0)) != InvalidBack(), qPrintable(QString::number(x)));
    Kit()->Close(document);
}

void tst_SavvoMarks::pairAroundPosition_data()
{
    QTest::addColumn<CTextPoint>("at");
    QTest::addColumn<QString>("pair");
    // The layer's own handler answers first: the element around the tag.
    QTest::newRow("on the opener's start") << CTextPoint(3, 0) << "0,0-3,0 18,0-22,0";
    // In the text of pairAroundPosition the opener is at column 3 and the closer at 17, so any
    // place between them that lies in no inner bracket answers these two.
    QTest::newRow("inside the tag") << CTextPoint(6, 0) << "3,0-4,0 17,0-18,0";
    QTest::newRow("just before the closer") << CTextPoint(17, 0) << "3,0-4,0 17,0-18,0";
    // Column 16 lies between the round brackets at 15 and 16. The innermost pair wins over the
    // braces around it.
    QTest::newRow("inside the call") << CTextPoint(16, 0) << "15,0-16,0 16,0-17,0";
}

void tst_SavvoMarks::pairAroundPosition()
{
    QFETCH(CTextPoint, at);
    QFETCH(QString, pair);
    CTesselDoc *document = Kit()->Open(QStringLiteral("pairs.tpl"), QStringLiteral("<p>{foo a=$b->m()}</p>\n"));
    QVERIFY(document && Kit()->Parsed(document));
    Kit()->RunPendingPass(document);
    QCOMPARE(Pair(document, at), pair);
    Kit()->Close(document);
}

void tst_SavvoMarks::piecesOnceWhenOfferedAgain()
{
    CTesselDoc *tpl = Kit()->Open(QStringLiteral("again.tpl"), QStringLiteral("<p>{foo</p>\n"));
    CTesselDoc *html = Kit()->Open(QStringLiteral("again.html"), QStringLiteral("<p>{$a}</p>\n"));
    QVERIFY(tpl && html);
    // Offering documents again must not attach the Savvo pieces a second time. Three rounds under
    // both factory names would show up as a count above one.
    for (int round = 0; round < 3; ++round) {
        Kit()->Parser()->GetDocManager()->ReofferDocuments(L"HTMLGRDocFactory");
        Kit()->Parser()->GetDocManager()->ReofferDocuments(L"HTML + SavvoGRDocFactory");
    }
    for (CTesselDoc *document : {tpl, html}) {
        // Both file types are checked, since a .tpl and an .html document must each end up with
        // exactly one parser and one validator.
        const TE::SyntaxParser::GRDocumentPtr parsed = Kit()->Parsed(document);
        QCOMPARE(int(parsed->GetComponents(L"CSavvoSemanticParser").size()), 1);
        QCOMPARE(int(parsed->GetComponents(L"CSavvoCodeValidator").size()), 1);
        auto manager = boost::dynamic_pointer_cast<TE::SyntaxParser::IHighlightManager>(
            parsed->GetComponent(L"IHighlightManager"));
        QVERIFY(manager);
        // The layer's own handler and the Savvo one.
        QCOMPARE(int(manager->GetHandlers().size()), 2);
    }
    Kit()->RunPendingPass(tpl);
    // The counts alone do not show that the pieces still work, so the unclosed brace must also be
    // painted after all the offers.
    QTRY_COMPARE(Back(tpl, CTextPoint(3, 0)), InvalidBack());
    Kit()->Close(tpl);
    Kit()->Close(html);
}

TESSEL_PLUGIN_KIT_MAIN(tst_SavvoMarks)
#include "tst_savvomarks.moc"
