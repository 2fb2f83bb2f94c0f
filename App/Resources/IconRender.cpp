// Build-time tool: renders every <key>.svg of a folder into <key>.ico (16, 24 and 32 px
// images in one file) and writes the .qrc that compiles them in as
// ":/res/interfaceicons/<key>.ico".
//
// Usage: TesselIconRender <svg folder> <ico folder> <qrc file>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 24, 32};
constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;

// One image taken out of a single-image file. The offset is left out because it depends on how
// many images the joined file has and how large they are.
struct SIcoImage
{
    QByteArray entry; // the directory entry without its offset field (12 bytes)
    QByteArray data;
};

// Does not return, so the callers go on after their checks without an else or a return.
void Fail(const QString &message)
{
    std::fprintf(stderr, "TesselIconRender: %s\n", qPrintable(message));
    std::exit(1);
}

QImage Render(QSvgRenderer &renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is fitted to the full square, so an SVG that is not square gets stretched.
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Qt's ICO writer puts one image into a file; the images of one file are taken apart
// here and joined into a file with all sizes.
SIcoImage WriteIco(const QImage &image, const QString &what)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(image))
        Fail(what + QStringLiteral(": ") + writer.errorString());
    const QByteArray ico = buffer.data();
    // The size check comes first, so that the image count at byte 4 and the entry fields below can
    // be read within the data.
    if (ico.size() < kHeaderSize + kEntrySize
        || qFromLittleEndian<quint16>(ico.constData() + 4) != 1)
        Fail(what + QStringLiteral(": unexpected ICO layout"));
    const char *entry = ico.constData() + kHeaderSize;
    const quint32 length = qFromLittleEndian<quint32>(entry + 8);
    const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
    // Added in 64 bits, since two large 32-bit values could wrap round and pass the check.
    if (quint64(offset) + length > quint64(ico.size()))
        Fail(what + QStringLiteral(": unexpected ICO layout"));
    return {QByteArray(entry, 12), ico.mid(int(offset), int(length))};
}

// Builds the header, then all directory entries, then the image data in the same order, which the
// offsets depend on.
QByteArray JoinIco(const std::vector<SIcoImage> &images)
{
    QByteArray out(kHeaderSize, '\0');
    qToLittleEndian<quint16>(1, out.data() + 2);
    qToLittleEndian<quint16>(quint16(images.size()), out.data() + 4);
    // The first image follows the whole directory: with three images at 6 + 3 * 16 = 54. If that
    // image has 1000 bytes, the second starts at 1054.
    quint32 offset = quint32(kHeaderSize + kEntrySize * images.size());
    for (const SIcoImage &image : images) {
        QByteArray entry = image.entry;
        // Makes room for the four offset bytes, which the next line fills in.
        entry.resize(kEntrySize);
        qToLittleEndian<quint32>(offset, entry.data() + 12);
        out += entry;
        offset += quint32(image.data.size());
    }
    for (const SIcoImage &image : images)
        out += image.data;
    return out;
}

// Leaves an unchanged file alone so that its time stamp does not change.
void WriteIfChanged(const QString &path, const QByteArray &content)
{
    QFile current(path);
    // A file that does not exist yet fails to open and is therefore written.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return;
    current.close();
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()
        || !file.commit())
        Fail(path + QStringLiteral(": ") + file.errorString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        Fail(QStringLiteral("usage: TesselIconRender <svg folder> <ico folder> <qrc file>"));
    const QDir sources(args.at(1));
    const QString icoFolder = args.at(2);
    const QString qrcPath = args.at(3);
    if (!QDir().mkpath(icoFolder))
        Fail(icoFolder + QStringLiteral(": cannot create the folder"));

    // Sorting by name gives the .qrc the same order on each run; otherwise WriteIfChanged could
    // see a difference without any change to the icons.
    const QFileInfoList svgs = sources.entryInfoList({QStringLiteral("*.svg")},
                                                     QDir::Files,
                                                     QDir::Name);
    if (svgs.isEmpty())
        Fail(args.at(1) + QStringLiteral(": no icons"));

    // File paths in a .qrc are read relative to the folder it lies in, not to the working
    // directory.
    const QString relative = QFileInfo(qrcPath).absoluteDir().relativeFilePath(icoFolder);
    QString qrc;
    QTextStream stream(&qrc);
    stream << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/res/interfaceicons\">\n";
    for (const QFileInfo &svg : svgs) {
        QSvgRenderer renderer(svg.filePath());
        if (!renderer.isValid())
            Fail(svg.filePath() + QStringLiteral(": not a valid SVG"));
        std::vector<SIcoImage> images;
        for (int size : kSizes)
            images.push_back(WriteIco(Render(renderer, size), svg.filePath()));
        // Only the last suffix is dropped: a.b.svg becomes a.b.ico.
        const QString name = svg.completeBaseName() + QStringLiteral(".ico");
        WriteIfChanged(icoFolder + QLatin1Char('/') + name, JoinIco(images));
        stream << "    <file alias=\"" << name << "\">" << relative << '/' << name << "</file>\n";
    }
    stream << "</qresource>\n</RCC>\n";
    stream.flush();
    // Written after all the icons, so a failure on one of them ends the program with the previous
    // .qrc still in place.
    WriteIfChanged(qrcPath, qrc.toUtf8());
    return 0;
}
