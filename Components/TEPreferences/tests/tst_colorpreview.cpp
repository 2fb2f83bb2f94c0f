// The colour preview drawn into an image: sample rows, font flags carried from item to
// item, the area background, the small editor, and what a click names.

#include "Components/TEPreferences/ColorSchemes/ColorPreview.h"
#include "Components/TEPreferences/tests/PreferencesSession.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace TE::SDK;

namespace {

// Declares colours that differ from each other where the tests look for them, so that a pixel
// tells which variable painted it: the editor background is 0x123456, its text red, the line
// numbers' background green and the active line yellow. The PHP items are black on white, which
// lets ink be counted against white.
struct SRun : SPrefSession<>
{
    explicit SRun(const QString &file)
        : SPrefSession<>(file)
    {
        manager->AddStringVariable(L"editor_fontname", nullptr, L"DejaVu Sans Mono", L"Font");
        manager->AddIntVariable(L"editor_fontsize", nullptr, 10, L"Size");
        back = manager->AddColorVariable(L"Background", L"Editor", Color(-1, 0x123456, 1), 1);
        text = manager->AddColorVariable(L"Default font color", L"Editor", Color(0xFF0000, -1, 2), 2);
        numbers = manager->AddColorVariable(L"Line numbers", L"Editor", Color(0x000000, 0x00FF00, 0), 3);
        active = manager->AddColorVariable(L"Active Line", L"Editor", Color(-1, 0xFFFF00, 1), 1);
        keyword = manager->AddColorVariable(L"Keyword", L"PHP", Color(0x000000, 0xFFFFFF, 0), 3);
        keywordFont = manager->AddIntVariable(L"PHP:Keyword_fnt", nullptr, 1, L"");
        // Plain has no _fnt variable while Normal has one with the value 0. That difference is
        // what boldStaysUntilOtherFlags depends on.
        plain = manager->AddColorVariable(L"Plain", L"PHP", Color(0x000000, 0xFFFFFF, 0), 3);
        normal = manager->AddColorVariable(L"Normal", L"PHP", Color(0x000000, 0xFFFFFF, 0), 3);
        normalFont = manager->AddIntVariable(L"PHP:Normal_fnt", nullptr, 0, L"");
    }

    // Builds a sample run by looking variables up under their full names, group:item for the
    // colour and group:item_fnt for the font flags. The item has to be declared before this is
    // called.
    CSampleRun Run(const wchar_t *item, const QString &sample, const wchar_t *group = L"PHP")
    {
        CSampleRun run;
        run.pColor = manager->FindVariable(std::wstring(group) + L":" + item);
        run.pFont = manager->FindVariable(std::wstring(group) + L":" + item + L"_fnt");
        run.sText = sample.toStdWString();
        return run;
    }

    IPreferenceVariable *back, *text, *numbers, *active, *keyword, *keywordFont, *plain, *normal, *normalFont;
};

QImage Render(CColorPreview &preview, QSize size = QSize())
{
    // Without a size the preview gets its minimum size, but at least 200 x 120, so there is free
    // space around short samples to check the background in.
    preview.resize(size.isValid() ? size : preview.minimumSize().expandedTo(QSize(200, 120)));
    QImage image(preview.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // render() paints at once and works on a widget that was not shown, so these tests need no
    // window.
    preview.render(&image);
    return image;
}

// Pixels in the rectangle that are not the background colour.
int Ink(const QImage &image, const QRect &rect, QRgb background)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. The mask removes alpha, so colours can be given as plain 0xRRGGBB.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                ++count;
    return count;
}

bool HasColor(const QImage &image, const QRect &rect, QRgb color)
{
    // Looks for an exact match. Smoothed glyph edges are blends and do not count, so at least one
    // pixel must carry the full colour.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                return true;
    return false;
}

} // namespace

class tst_colorpreview : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row too, so edits made in one row cannot reach the next through the
    // settings file.
    void init() { QVERIFY(m_dir.Renew()); }
    void cleanup() { m_dir.Drop(); }

    void twoLineSampleLaysOutTwoRows();
    void boldStaysUntilOtherFlags();
    void areaBackground_data();
    void areaBackground();
    void transparentForegroundAndUndeclaredItem();
    void smallEditor();
    void editorClicks_data();
    void editorClicks();
    void sampleClicks();
    void missingFontVariablesThrow();

private:
    CSettingsFolder m_dir;
};

void tst_colorpreview::twoLineSampleLaysOutTwoRows()
{
    SRun run(m_dir.File());
    // The flags default to 1, which is bold. They are cleared so that the metrics of the preview
    // font, used below, apply to the drawn text.
    run.keywordFont->SetInt(0, 0, 1);
    CColorPreview preview(run.manager.get());
    preview.AddGroup({run.Run(L"Keyword", "ab\nabcdef")}, L"PHP");
    preview.SetCurrentGroup(L"PHP");
    const QFontMetrics metrics(preview.GetPreviewFont());
    const int h = metrics.height();
    // 10 pixels of margin above and one line height for each of the two rows.
    QCOMPARE(preview.minimumSize().height(), 10 + 2 * h);
    const int longer = 10 + metrics.horizontalAdvance(QStringLiteral("abcdef"));
    // The line break may have a width of its own in the metrics, so the first row is measured with
    // it and the wider row counts.
    QCOMPARE(preview.minimumSize().width(), std::max(longer, 10 + metrics.horizontalAdvance(QStringLiteral("ab\n"))));
    QVERIFY(preview.minimumSize().width() >= longer);

    const QImage image = Render(preview);
    const std::vector<CPreviewItem *> items = preview.CurrentItems();
    // One item per character, the line break included: 2 + 1 + 6 = 9. Item 2 is the break, item 3
    // the first letter of the second row and item 8 the f.
    QCOMPARE(int(items.size()), 9);
    // "f" is drawn on the second row, right of where the first row ends.
    QCOMPARE(items[8]->rect.top(), 10 + h);
    QCOMPARE(items[3]->rect.left(), 10);
    // Compared with the line break, the last item of the first row.
    QVERIFY(items[8]->rect.left() > items[2]->rect.left());
    QVERIFY(Ink(image, items[8]->rect, 0xFFFFFF) > 0);
    // A strip four pixels high just below the second row holds nothing but the editor background,
    // so no third row was painted.
    QCOMPARE(Ink(image, QRect(0, 10 + 2 * h + 2, image.width(), 4), 0x123456), 0);
}

void tst_colorpreview::boldStaysUntilOtherFlags()
{
    SRun run(m_dir.File());
    CColorPreview preview(run.manager.get());
    // Bold keyword, then an item without flags of its own, then one with flags 0.
    preview.AddGroup({run.Run(L"Keyword", "W"), run.Run(L"Plain", "W"), run.Run(L"Normal", "W")}, L"PHP");
    preview.SetCurrentGroup(L"PHP");
    const QImage image = Render(preview);
    const std::vector<CPreviewItem *> items = preview.CurrentItems();
    // Plain takes over the 1 of the keyword before it; Normal brings its own 0 and ends the bold.
    QCOMPARE(items[0]->nFlags, 1);
    QCOMPARE(items[1]->nFlags, 1);
    QCOMPARE(items[2]->nFlags, 0);
    const int bold = Ink(image, items[0]->rect, 0xFFFFFF);
    // The same letter on the same white background, so equal ink means equal weight.
    QCOMPARE(Ink(image, items[1]->rect, 0xFFFFFF), bold);
    QVERIFY2(Ink(image, items[2]->rect, 0xFFFFFF) < bold, "the regular W has less ink");

    // An edit of the flags shows at the next refresh.
    run.keywordFont->SetInt(0, 0, 1);
    // The item pointers taken above are used again after this call, so Refresh has to keep the
    // items and update them in place.
    preview.Refresh();
    Render(preview);
    // Plain again follows Keyword, whose flags are now 0.
    QCOMPARE(items[1]->nFlags, 0);
}

void tst_colorpreview::areaBackground_data()
{
    QTest::addColumn<int>("areaFlags");
    QTest::addColumn<bool>("declared");
    QTest::addColumn<QRgb>("expected");
    // The Area colour paints behind the samples through its second value. When it is not declared,
    // or that value is transparent, the editor background shows instead.
    QTest::newRow("no area: editor background") << 0 << false << QRgb(0x123456);
    QTest::newRow("transparent area") << int(SPrefColor::SecondTransparent) << true << QRgb(0x123456);
    QTest::newRow("own area") << 0 << true << QRgb(0x00FF80);
}

void tst_colorpreview::areaBackground()
{
    QFETCH(int, areaFlags);
    QFETCH(bool, declared);
    QFETCH(QRgb, expected);
    SRun run(m_dir.File());
    // Declared before the preview is made, as a real language would have declared it by then.
    if (declared)
        run.manager->AddColorVariable(L"Area", L"PHP", Color(0, 0x00FF80, areaFlags), 3);
    CColorPreview preview(run.manager.get());
    preview.AddGroup({run.Run(L"Keyword", "x")}, L"PHP");
    preview.SetCurrentGroup(L"PHP");
    const QImage image = Render(preview);
    // Both points lie near the corners, away from the text: (2, 2) falls inside the 10 pixel
    // margin. Together they show that the colour fills the widget and not just the part behind the
    // rows.
    QCOMPARE(image.pixel(2, 2) & 0xFFFFFF, expected);
    QCOMPARE(image.pixel(image.width() - 2, image.height() - 2) & 0xFFFFFF, expected);
}

void tst_colorpreview::transparentForegroundAndUndeclaredItem()
{
    SRun run(m_dir.File());
    // The first value is the letter's colour and the second its background, so the M has no colour
    // of its own on a green ground.
    run.keyword->SetColor(Color(0, 0x00FF00, SPrefColor::FirstTransparent), 0, 1);
    CColorPreview preview(run.manager.get());
    // Only the text is set; this run names no colour and no font variable.
    CSampleRun undeclared;
    undeclared.sText = L"M";
    preview.AddGroup({run.Run(L"Keyword", "M"), undeclared}, L"PHP");
    preview.SetCurrentGroup(L"PHP");
    const QImage image = Render(preview);
    const std::vector<CPreviewItem *> items = preview.CurrentItems();
    // Drawn in the area background: nothing but its own background and the area colour.
    QVERIFY(HasColor(image, items[0]->rect, 0x00FF00));
    // 0x123456 inside the item's rectangle can come from the letter alone, as the item's own
    // background is green.
    QVERIFY(HasColor(image, items[0]->rect, 0x123456));
    // The undeclared item: the editor's text colour on the area background.
    QVERIFY(HasColor(image, items[1]->rect, 0xFF0000));
    // The green of the item before must not carry over, unlike the font flags.
    QVERIFY(!HasColor(image, items[1]->rect, 0x00FF00));
    QVERIFY(HasColor(image, items[1]->rect.adjusted(0, 0, 0, 0), 0x123456));
}

void tst_colorpreview::smallEditor()
{
    SRun run(m_dir.File());
    CColorPreview preview(run.manager.get());
    // No AddGroup is called here, so the font is loaded directly.
    preview.LoadFont();
    preview.SetCurrentGroup(L"Editor");
    QImage image = Render(preview, QSize(300, 200));
    const int h = QFontMetrics(preview.GetPreviewFont()).height();
    // The active line is the third row, two line heights below the margin.
    QCOMPARE(preview.GetActiveLineRect().top(), 10 + 2 * h);
    QCOMPARE(image.pixel(299, 199) & 0xFFFFFF, QRgb(0x123456));
    // Close to the right edge and halfway down the third row: the active line's colour runs across
    // the full width.
    QCOMPARE(image.pixel(298, 10 + 2 * h + h / 2) & 0xFFFFFF, QRgb(0xFFFF00));
    QVERIFY(HasColor(image, preview.GetLineNumbersRect(), 0x00FF00));
    // The first row, starting where the text begins to the right of the line numbers; red is the
    // default font colour.
    QVERIFY(HasColor(image, QRect(preview.GetActiveLineRect().left(), 10, 60, h), 0xFF0000));

    // A new background repaints the small editor.
    run.back->SetColor(Color(-1, 0x654321, 1), 0, 1);
    // The new colour is an edit value, so this shows that the preview draws edits before they are
    // committed.
    preview.Refresh();
    image = Render(preview, QSize(300, 200));
    QCOMPARE(image.pixel(299, 199) & 0xFFFFFF, QRgb(0x654321));
}

void tst_colorpreview::editorClicks_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("expected");
    QTest::newRow("active line") << "active" << "Editor:Active Line";
    QTest::newRow("line numbers") << "numbers" << "Editor:Line numbers";
    // Neither the gap nor the empty space below belongs to an item of its own, so both name the
    // background.
    QTest::newRow("gap between numbers and text") << "gap" << "Editor:Background";
    QTest::newRow("below everything") << "below" << "Editor:Background";
}

void tst_colorpreview::editorClicks()
{
    QFETCH(QString, where);
    QFETCH(QString, expected);
    SRun run(m_dir.File());
    CColorPreview preview(run.manager.get());
    preview.LoadFont();
    preview.SetCurrentGroup(L"Editor");
    // The points are worked out from the rectangles for this size, so the preview is sized and
    // painted before they are read.
    Render(preview, QSize(300, 200));
    const QRect numbers = preview.GetLineNumbersRect();
    const QRect active = preview.GetActiveLineRect();
    QPoint point;
    if (where == "active")
        point = active.center();
    else if (where == "numbers")
        point = numbers.center();
    else if (where == "gap")
        point = QPoint(numbers.right() + 2, numbers.top() + 2);
    else
        point = QPoint(150, 195);
    QStringList clicked;
    // The slot accepts null, so a click on an undeclared item is recorded instead of crashing the
    // test.
    preview.sigItemClicked.connect([&clicked](IPreferenceVariable *v) { clicked << (v ? Q(v->GetName()) : "null"); });
    QTest::mouseClick(&preview, Qt::RightButton, {}, point);
    // The right button names nothing; the same point with the left button then gives exactly one
    // name.
    QCOMPARE(clicked, QStringList{});
    QTest::mouseClick(&preview, Qt::LeftButton, {}, point);
    QCOMPARE(clicked, QStringList{expected});
}

void tst_colorpreview::sampleClicks()
{
    SRun run(m_dir.File());
    CColorPreview preview(run.manager.get());
    CSampleRun undeclared;
    undeclared.sText = L"z";
    // The items by index: 0 and 1 are a and b, 2 is c, 3 the line break, 4 is d and 5 the
    // undeclared z, which follows d on the second row.
    preview.AddGroup({run.Run(L"Keyword", "ab"), run.Run(L"Plain", "c\nd"), undeclared}, L"PHP");
    preview.SetCurrentGroup(L"PHP");
    Render(preview);
    const std::vector<CPreviewItem *> items = preview.CurrentItems();
    QStringList clicked;
    preview.sigItemClicked.connect([&clicked](IPreferenceVariable *v) { clicked << (v ? Q(v->GetName()) : "null"); });
    QTest::mouseClick(&preview, Qt::LeftButton, {}, items[1]->rect.center());
    QTest::mouseClick(&preview, Qt::LeftButton, {}, items[2]->rect.center());
    QTest::mouseClick(&preview, Qt::LeftButton, {}, items[5]->rect.center());
    // A click on the undeclared item does send the signal, with null. That differs from a click
    // beside the text, which sends none.
    QCOMPARE(clicked, (QStringList{"PHP:Keyword", "PHP:Plain", "null"}));
    clicked.clear();
    // Left of the text, below the rows, right of the short second row: nothing.
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(4, items[0]->rect.center().y()));
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(12, items[4]->rect.bottom() + 5));
    // Three pixels past the z, the end of the second row.
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(items[5]->rect.right() + 3, items[5]->rect.center().y()));
    QCOMPARE(clicked, QStringList{});
}

void tst_colorpreview::missingFontVariablesThrow()
{
    // The plain session declares no variables, so LoadFont stops at the first one it needs, the
    // font name.
    SPrefSession<> session(m_dir.File());
    CColorPreview preview(session.manager.get());
    try {
        preview.LoadFont();
        QFAIL("no exception");
    } catch (const TE::Base::CWorkError &error) {
        QCOMPARE(QString::fromStdString(error.GetMessage()), QStringLiteral("Internal exception: m_pFontName"));
    }
    // With the name declared, the next failure is the font size, which shows that the two are
    // checked in this order.
    session.manager->AddStringVariable(L"editor_fontname", nullptr, L"Monospace", L"Font");
    try {
        // The group has no runs, so the exception comes from loading the font and not from a
        // sample.
        preview.AddGroup({}, L"PHP");
        QFAIL("no exception");
    } catch (const TE::Base::CWorkError &error) {
        QCOMPARE(QString::fromStdString(error.GetMessage()), QStringLiteral("Internal exception: m_pFontSize"));
    }
}

TESSEL_TEST_APP_MAIN(tst_colorpreview)

#include "tst_colorpreview.moc"
