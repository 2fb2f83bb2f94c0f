// Invalid-code marks on a real editor buffer (a plain-text document of the plug-in kit,
// which no parser colours): painted, not marked twice, painted back before the next
// edit, forgotten when the buffer's colours are reset, ranges across line ends and past
// the text, and a buffer that goes away first.

#include "App/tests/kit/PluginTestKit.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IEditorBuffer.h"
#include "PluginLib/Language/InvalidMarks.h"

#include <QtTest>

using TE::CTextPoint;
using TE::Editor::kNoColor;
using TE::PluginLib::CInvalidMarks;
using TE::PluginLib::SMarkColors;

namespace {

const SMarkColors kInvalid{0x112233, 0xFFC8C8};
const SMarkColors kBase{0x000000, 0xFFFFFF};

} // namespace

class tst_InvalidMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void paintedAndBackBeforeTheNextEdit();
    void markedOnce();
    void forgottenOnReset();
    void acrossLinesAndPastTheEnd();
    void emptyRangeAndNoBuffer();
    void invalidCodeColors();

private:
    TE::Editor::IEditorBuffer *Buffer() const { return m_pDocument->GetBuffer(); }
    // "text/back" of each character from..to on one line, joined by " ".
    QString Colors(int line, int from, int to) const
    {
        QStringList cells;
        for (int x = from; x < to; ++x) {
            const TE::Editor::SDocCharData data = Buffer()->GetCharData(x, line);
            auto hex = [](std::uint32_t c) { return c == kNoColor ? QStringLiteral("-") : QString::number(c, 16); };
            cells << hex(data.m_nColor) + QLatin1Char('/') + hex(data.m_nBkColor);
        }
        return cells.join(QLatin1Char(' '));
    }

    std::unique_ptr<CPluginTestKit> m_pKit;
    CTesselDoc *m_pDocument = nullptr;
};

void tst_InvalidMarks::initTestCase()
{
    m_pKit = std::make_unique<CPluginTestKit>();
    QVERIFY(m_pKit->IsValid());
    // No plug-in to load: Start answers false, the documents work all the same.
    m_pKit->Start();
}

void tst_InvalidMarks::cleanupTestCase()
{
    m_pKit.reset();
}

void tst_InvalidMarks::init()
{
    static int n = 0;
    m_pDocument = m_pKit->Open(QStringLiteral("marks%1.txt").arg(++n), QStringLiteral("ab{cd\nxy}z\n"));
    QVERIFY(m_pDocument);
}

void tst_InvalidMarks::cleanup()
{
    if (m_pDocument)
        m_pKit->Close(m_pDocument);
    m_pDocument = nullptr;
}

void tst_InvalidMarks::paintedAndBackBeforeTheNextEdit()
{
    CInvalidMarks marks;
    marks.Attach(Buffer());
    QVERIFY(marks.Mark(CTextPoint(2, 0), CTextPoint(3, 0), kInvalid, kBase));
    QCOMPARE(Colors(0, 0, 5), QStringLiteral("-/- -/- 112233/ffc8c8 -/- -/-"));
    // Typing elsewhere: painted back before the text changes.
    m_pKit->Type(m_pDocument, CTextPoint(0, 1), QStringLiteral("q"));
    QCOMPARE(Colors(0, 0, 5), QStringLiteral("-/- -/- 0/ffffff -/- -/-"));
    QVERIFY(marks.GetMarks().empty());
    // Nothing left to paint back at the edit after.
    m_pKit->Type(m_pDocument, CTextPoint(0, 1), QStringLiteral("q"));
    QCOMPARE(Colors(0, 0, 5), QStringLiteral("-/- -/- 0/ffffff -/- -/-"));
}

void tst_InvalidMarks::markedOnce()
{
    CInvalidMarks marks;
    marks.Attach(Buffer());
    QVERIFY(marks.Mark(CTextPoint(2, 0), CTextPoint(3, 0), kInvalid, kBase));
    QVERIFY(!marks.Mark(CTextPoint(2, 0), CTextPoint(3, 0), kInvalid, kBase));
    QVERIFY(marks.Mark(CTextPoint(2, 1), CTextPoint(3, 1), kInvalid, kBase));
    QCOMPARE(int(marks.GetMarks().size()), 2);
}

void tst_InvalidMarks::forgottenOnReset()
{
    CInvalidMarks marks;
    marks.Attach(Buffer());
    QVERIFY(marks.Mark(CTextPoint(2, 0), CTextPoint(3, 0), kInvalid, kBase));
    Buffer()->GetColouring()->ClearAll();
    QVERIFY(marks.GetMarks().empty());
    // Another painter's colours stay where the mark was.
    CInvalidMarks::PaintRange(Buffer(), CTextPoint(2, 0), CTextPoint(3, 0), SMarkColors{0x445566, 0x778899});
    m_pKit->Type(m_pDocument, CTextPoint(0, 1), QStringLiteral("q"));
    QCOMPARE(Colors(0, 2, 3), QStringLiteral("445566/778899"));
}

void tst_InvalidMarks::acrossLinesAndPastTheEnd()
{
    CInvalidMarks marks;
    marks.Attach(Buffer());
    // From "d" over the line end to "x", "y" not.
    QVERIFY(marks.Mark(CTextPoint(4, 0), CTextPoint(1, 1), kInvalid, kBase));
    QCOMPARE(Colors(0, 3, 5), QStringLiteral("-/- 112233/ffc8c8"));
    QCOMPARE(Colors(1, 0, 2), QStringLiteral("112233/ffc8c8 -/-"));
    // A range left over from a longer text: what is there is painted, nothing throws.
    QVERIFY(marks.Mark(CTextPoint(3, 1), CTextPoint(9, 7), kInvalid, kBase));
    QCOMPARE(Colors(1, 2, 4), QStringLiteral("-/- 112233/ffc8c8"));
    QVERIFY(marks.Mark(CTextPoint(0, 40), CTextPoint(2, 40), kInvalid, kBase));
    m_pKit->Type(m_pDocument, CTextPoint(0, 0), QStringLiteral("q"));
    QVERIFY(marks.GetMarks().empty());
}

void tst_InvalidMarks::emptyRangeAndNoBuffer()
{
    CInvalidMarks marks;
    QVERIFY(!marks.Mark(CTextPoint(2, 0), CTextPoint(3, 0), kInvalid, kBase));
    marks.Attach(Buffer());
    QVERIFY(!marks.Mark(CTextPoint(2, 0), CTextPoint(2, 0), kInvalid, kBase));
    QVERIFY(!marks.Mark(CTextPoint(3, 0), CTextPoint(2, 0), kInvalid, kBase));
    QVERIFY(marks.Mark(CTextPoint(2, 0), CTextPoint(3, 0), kInvalid, kBase));
    // The document closes first: the marks stop following its buffer.
    m_pKit->Close(m_pDocument);
    m_pDocument = nullptr;
    QVERIFY(!marks.IsAttached());
    marks.PaintBack();
    QVERIFY(!marks.Mark(CTextPoint(2, 0), CTextPoint(3, 0), kInvalid, kBase));
}

void tst_InvalidMarks::invalidCodeColors()
{
    // The editor's default: no text colour of its own, a light red background.
    const SMarkColors colors = CInvalidMarks::InvalidCodeColors(m_pKit->App());
    QCOMPARE(colors.text, kNoColor);
    QCOMPARE(colors.back, std::uint32_t(0xFFC8C8));
    QVERIFY(CInvalidMarks::InvalidCodeColors(nullptr) == SMarkColors());
}

TESSEL_PLUGIN_KIT_MAIN(tst_InvalidMarks)
#include "tst_invalidmarks.moc"
