// Draws the program's pictures: the splash and about pictures, the OK and quit button
// images, the wizard's buttons, footer and side-bar markers. Run by hand when a picture
// changes (cmake --build build --target TesselArtwork); the results are kept in the
// tree: App/Resources/artwork/ (compiled into the program) and Data/Wizard/.
//
//   TesselArtworkRender <artwork folder> <Data/Wizard folder>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>

namespace {

const QColor kNavy(0x1A, 0x3C, 0x63);
const QColor kSky(0xCC, 0xEB, 0xFF);
const QColor kPale(0x90, 0xAE, 0xD0);
const QColor kYellow(0xFF, 0xEA, 0x00);

// Corners lie at 30, 90 and so on up to 330 degrees, so the shape stands on a point with vertical
// left and right sides. It is radius times the square root of 3 wide and twice the radius high,
// which the tiling in Splash relies on.
QPolygonF Hexagon(QPointF centre, qreal radius)
{
    QPolygonF polygon;
    for (int i = 0; i < 6; ++i) {
        const qreal angle = qDegreesToRadians(60.0 * i + 30.0);
        polygon << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return polygon;
}

// The splash picture at scale s (1 small, about 2.17 large): a navy field tiled with
// hexagons on the right, the name at the top left, a light panel where the dialog draws
// its version, web and mail lines.
QImage Splash(int width, int height, qreal s)
{
    // A new QImage holds undefined pixels; the gradient below covers the whole area, so none of
    // them remain.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient field(0, 0, width, height);
    field.setColorAt(0, kNavy.lighter(130));
    field.setColorAt(1, kNavy.darker(160));
    p.fillRect(image.rect(), field);

    const qreal radius = 22 * s;
    // Spacing of a gapless honeycomb: neighbours are one hexagon width apart and rows one and a
    // half radii. At scale 1 that is about 38.1 and 33 pixels for a radius of 22.
    const qreal dx = radius * qSqrt(3.0);
    const qreal dy = radius * 1.5;
    // Starting at -1 and running one radius past the edge fills the borders with cut-off hexagons.
    for (int row = -1; row * dy < height + radius; ++row) {
        for (int col = -1; col * dx < width + radius; ++col) {
            // Every other row is shifted by half a width so that the rows interlock. Row -1 is
            // shifted too, since -1 % 2 is -1 and thus not zero.
            const QPointF centre(col * dx + (row % 2 ? dx / 2 : 0) + width * 0.45, row * dy);
            // Keeps the left half free for the name and the panel; only hexagons centred there are
            // dropped, so some still reach slightly across the middle.
            if (centre.x() < width * 0.5)
                continue;
            // A fixed pattern instead of random shades, so each run draws the same picture. Row 2,
            // column 3 gives 53 % 5 = 3 and so an alpha of 96; the range is 30 to 118.
            const int shade = (row * 7 + col * 13) % 5;
            QColor fill = kPale;
            fill.setAlpha(30 + shade * 22);
            p.setPen(QPen(kSky, 1.2 * s));
            p.setBrush(fill);
            // Drawing at 92 percent of the radius leaves a gap between neighbours, about 3 pixels
            // at scale 1.
            p.drawPolygon(Hexagon(centre, radius * 0.92));
        }
    }
    QRadialGradient glow(QPointF(width * 0.78, height * 0.45), width * 0.35);
    glow.setColorAt(0, QColor(255, 234, 0, 70));
    // The same yellow with zero alpha, so only the opacity fades. Beyond the radius the last stop
    // goes on, which leaves the rest of the picture unchanged although the whole area is filled.
    glow.setColorAt(1, QColor(255, 234, 0, 0));
    p.fillRect(image.rect(), glow);

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setBold(true);
    // Pixel sizes keep the text in proportion to the picture whatever the screen resolution; the
    // large picture gets int(112.68) = 112.
    name.setPixelSize(int(52 * s));
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRectF(24 * s, 22 * s, 300 * s, 64 * s), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tessel"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(int(13 * s));
    p.setFont(line);
    p.setPen(kYellow);
    p.drawText(QRectF(27 * s, 82 * s, 320 * s, 20 * s), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("an IDE for the web"));

    // The panel under the dialog's own text rows (rows from 127, 13 pixels each).
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0xF8, 0xFC));
    // At scale 1 the panel runs from 118 to 190, starting 9 pixels above the first text row.
    // Moving the dialog's rows means moving this too.
    p.drawRoundedRect(QRectF(16 * s, 118 * s, 260 * s, 72 * s), 6 * s, 6 * s);
    p.setBrush(kYellow);
    p.drawRect(QRectF(0, height - 6 * s, width, 6 * s));
    return image;
}

// A flat button picture with a caption; look is 0 normal, 1 hover, 2 pressed.
QImage Button(QSize size, const QString &caption, int look, qreal fontPixels, QColor base = kNavy)
{
    QImage image(size, QImage::Format_ARGB32);
    // The corners outside the rounded rectangle are never painted, so they must be cleared to
    // transparent first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = base;
    if (look == 1)
        fill = base.lighter(140);
    else if (look == 2)
        fill = base.darker(140);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, fill.lighter(115));
    gradient.setColorAt(1, fill.darker(110));
    p.setBrush(gradient);
    p.setPen(QPen(look == 1 ? kYellow : kSky, 1));
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps its straight
    // edges sharp and inside the image.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(fontPixels));
    p.setFont(font);
    p.setPen(look == 1 ? kYellow : Qt::white);
    // The pressed caption sits one pixel lower, so the button seems to move when pushed.
    p.drawText(QRectF(QPointF(0, look == 2 ? 1 : 0), QSizeF(size)), Qt::AlignCenter, caption);
    return image;
}

QImage Marker(bool current)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(kNavy);
    QPainter p(&image);
    // Without smoothing the marker has exactly two colours, which suits the palette image that Gif
    // makes of it.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(current ? kYellow : kPale);
    p.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(9, 6), QPointF(3, 10)}));
    return image;
}

QImage Footer()
{
    QImage image(560, 40, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, image.width(), 0);
    gradient.setColorAt(0, kNavy);
    gradient.setColorAt(1, Qt::white);
    p.fillRect(image.rect(), gradient);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(kSky, 1));
        p.setBrush(Qt::NoBrush);
        // Centres run from x 24 to 174. A radius of 12 makes each hexagon about 21 pixels wide, so
        // they stay apart at a step of 30.
        p.drawPolygon(Hexagon(QPointF(24 + i * 30, 20), 12));
    }
    return image;
}

// GIF (89a) without compression gains: 9-bit codes of the palette indexes, with a
// clear code before the code table would need a tenth bit.
QByteArray Gif(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QVector<QRgb> colours = image.colorTable();
    // The header announces 256 colours, so the table is padded to that size; a shorter one would
    // shift everything after it for a reader. No pixel refers to the added entries.
    colours.resize(256);
    QByteArray out("GIF89a");
    // GIF stores 16-bit numbers low byte first: a width of 12 becomes 0C 00.
    const auto word = [&out](int value) {
        out.append(char(value & 0xFF));
        out.append(char((value >> 8) & 0xFF));
    };
    word(image.width());
    word(image.height());
    out.append(char(0xF7)); // global table of 256 colours
    out.append(char(0));
    out.append(char(0));
    for (QRgb colour : colours) {
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    out.append(char(0x2C));
    word(0);
    word(0);
    word(image.width());
    word(image.height());
    out.append(char(0));
    out.append(char(8)); // minimum code size

    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Codes are packed from the lowest bit up, and up to 7 bits wait for the next code. A first
    // code of 256 gives byte 00 and leaves a single 1 bit; a following code 5 then gives byte 0B
    // and leaves two bits.
    const auto putCode = [&](int code) {
        bits |= quint32(code) << count;
        count += 9;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    int sinceClear = 0;
    putCode(256);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // A decoder adds a table entry for each code after the first since a clear. After 254
            // pixels it has 253 new entries, 258 to 510, so the next code is still read with nine
            // bits.
            if (sinceClear == 254) {
                putCode(256);
                sinceClear = 0;
            }
            putCode(line[x]);
            ++sinceClear;
        }
    }
    putCode(257);
    // The last bits are written as a byte padded with zeros.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // GIF data comes in blocks of at most 255 bytes, each led by its length, and an empty block
    // ends them. A 12 by 12 marker needs 146 codes, or 165 bytes, and so fits into one.
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

bool Save(const QImage &image, const QString &path, const char *format, int quality = -1)
{
    if (image.save(path, format, quality))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

bool SaveBytes(const QByteArray &bytes, const QString &path)
{
    QFile file(path);
    // A short write counts as a failure, just like a file that cannot be opened.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text needs the font system, which Qt sets up only with a GUI application object.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: TesselArtworkRender <artwork folder> <Data/Wizard folder>\n");
        return 2;
    }
    const QString art = args.at(1) + QLatin1Char('/');
    const QString wizardData = args.at(2) + QLatin1Char('/');
    // Creates the artwork folder as well, as the parent. The result is not looked at: a folder
    // that could not be made shows up when the first picture in it is saved.
    QDir().mkpath(art + QStringLiteral("Wizard"));
    QDir().mkpath(wizardData);

    // The && chains stop at the first failure, so the later pictures are not written and one
    // message is printed. The large scale is the ratio of the widths, and 287 times it gives the
    // height of 622.
    bool ok = Save(Splash(515, 287, 1.0), art + QStringLiteral("splash_ide_small.png"), "PNG")
              && Save(Splash(1116, 622, 1116.0 / 515.0), art + QStringLiteral("splash_ide.png"), "PNG");
    const char *looks[] = {"Normal", "Act", "Push"};
    for (int look = 0; look < 3; ++look) {
        ok = ok && Save(Button(QSize(48, 34), QStringLiteral("OK"), look, 13), art + QStringLiteral("Ok%1.bmp").arg(looks[look]), "BMP")
             && Save(Button(QSize(96, 68), QStringLiteral("OK"), look, 26),
                     art + QStringLiteral("Ok%1Big.png").arg(looks[look]), "PNG");
        // The quit button has no normal picture; only Act and Push are made.
        if (look > 0)
            ok = ok && Save(Button(QSize(53, 33), QStringLiteral("Quit"), look, 12, QColor(0x7A, 0x1F, 0x1F)),
                            art + QStringLiteral("Quit%1.bmp").arg(looks[look]), "BMP");
    }
    const char *wizardButtons[][2] = {{"cancel", "Cancel"}, {"previous", "< Previous"}, {"next", "Next >"},
                                      {"finish", "Finish"}, {"browse", "Browse..."}};
    const char *suffixes[] = {"", "_h", "_p"};
    for (const auto &button : wizardButtons) {
        for (int look = 0; look < 3; ++look)
            ok = ok && Save(Button(QSize(112, 30), QString::fromLatin1(button[1]), look, 13),
                            art + QStringLiteral("Wizard/%1%2.png").arg(button[0], suffixes[look]), "PNG");
    }
    ok = ok && Save(Footer(), wizardData + QStringLiteral("footer.jpg"), "JPG", 90)
         && SaveBytes(Gif(Marker(false)), wizardData + QStringLiteral("m.gif"))
         && SaveBytes(Gif(Marker(true)), wizardData + QStringLiteral("ms.gif"));
    return ok ? 0 : 1;
}
