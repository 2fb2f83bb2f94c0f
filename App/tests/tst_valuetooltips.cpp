// The colour and character tooltips' drawers: what they ask for and what they paint.
#include "Components/ToolTip/ValueToolTips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

// Calls the tooltip drawers directly, with handlers that supply the colour or text, and shows no
// tooltip. The colour drawer is checked by its hex text, by pixels of an image it paints through
// PaintColour(), and by its size; the symbol drawer is checked by size alone. Expected sizes come
// from font metrics taken here, so they follow the machine's font.
class tst_valuetooltips : public QObject
{
    Q_OBJECT

private slots:
    void colourHex_data();
    void colourHex();
    void colourPaintsSwatchAndSample();
    void colourSize();
    void symbolSize();
};

void tst_valuetooltips::colourHex_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QString>("hex");
    // The input is 0xAARRGGBB; an alpha of 0 adds no digits to the text.
    QTest::newRow("no alpha") << 0x0000FF00u << "#00FF00";
    QTest::newRow("alpha 128") << 0x8000FF00u << "#00FF0080";
    QTest::newRow("red below 16") << 0x000A0B0Cu << "#0A0B0C";
    QTest::newRow("lower case made upper") << 0x00ff8800u << "#FF8800";
    // The alpha moves from the front to the end and keeps its leading zero: 05 123456 becomes
    // #12345605.
    QTest::newRow("alpha below 16") << 0x05123456u << "#12345605";
}

void tst_valuetooltips::colourHex()
{
    QFETCH(uint, colour);
    QFETCH(QString, hex);
    QCOMPARE(CColorTTDrawer::HexText(colour), hex);
}

namespace {

QImage PaintColour(uint32_t colour)
{
    CColorTTHandler handler(nullptr);
    handler.SetColor(colour, L"#ff8800");
    auto *drawer = new CColorTTDrawer(&handler);
    const QSize size = drawer->GetSize(QApplication::font());
    QImage image(size, QImage::Format_ARGB32);
    // Any spot the drawer leaves unpainted stays black and cannot pass for the expected colour.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is returned.
        QPainter painter(&image);
        painter.setFont(QApplication::font());
        drawer->Draw(&painter, QRect(QPoint(0, 0), size));
    }
    drawer->Release();
    return image;
}

} // namespace

void tst_valuetooltips::colourPaintsSwatchAndSample()
{
    // The swatch on the left always shows the colour at full opacity; the sample on the
    // right lies under the colour at its alpha, so half alpha lets the white through.
    const QImage opaque = PaintColour(0x00FF8800u);
    const QPoint swatch(opaque.width() / 4, 2);
    const QPoint sample(opaque.width() - 3, 2);
    QCOMPARE(opaque.pixelColor(swatch), QColor(0xFF, 0x88, 0x00));
    QCOMPARE(opaque.pixelColor(sample), QColor(0xFF, 0x88, 0x00));

    const QImage half = PaintColour(0x80008800u);
    QCOMPARE(half.pixelColor(swatch), QColor(0x00, 0x88, 0x00));
    const QColor through = half.pixelColor(sample);
    // Alpha 128 over white leaves red at about 255 * 127 / 255 = 127.
    QVERIFY2(through.red() > 100 && through.red() < 160, qPrintable(through.name()));
    // Green comes to about 136 * 0.5 + 255 * 0.5 = 195; over black it would be only about 68.
    QVERIFY2(through.green() > 180, qPrintable(through.name()));
}

void tst_valuetooltips::colourSize()
{
    CColorTTHandler handler(nullptr);
    CColorTTDrawer drawer(&handler);
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    QCOMPARE(drawer.GetSize(font),
             QSize(metrics.horizontalAdvance("AAAAAAA0XFFFFFFAAAAAAA"), 6 * metrics.height()));
}

void tst_valuetooltips::symbolSize()
{
    CSpecSymbolTTHandler handler(nullptr);
    auto *drawer = new CSpecSymbolTTDrawer(&handler);
    const QFont font = QApplication::font();
    // No text has been set yet, and blanks alone, as below, also ask for no room.
    QCOMPARE(drawer->GetSize(font), QSize(0, 0));
    handler.SetText(L"  ");
    QCOMPARE(drawer->GetSize(font), QSize(0, 0));

    // Tags are dropped and the entity is decoded, so only the character U+00A9 is measured.
    handler.SetText(L"<b>&copy;</b>");
    QFont big = font;
    // The drawer measures at 32 points, whatever the size of the font it is given.
    big.setPointSize(32);
    const QSize glyph = QFontMetrics(big).size(0, QString(QChar(0xA9)));
    QCOMPARE(drawer->GetSize(font), QSize(3 * glyph.width(), 2 * glyph.height()));
    drawer->Release();
}

QTEST_MAIN(tst_valuetooltips)
#include "tst_valuetooltips.moc"
