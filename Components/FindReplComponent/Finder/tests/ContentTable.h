#pragma once
// Real binary files, made here by the programs and libraries that make them, and text files
// that look odd (wide forms, a zero byte, C1 bytes, nothing at all). Every file holds the
// word "needle" in its bytes, so a search that reads a binary file as text would find it.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTextCodec>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace ContentTable {

struct SFile
{
    QString name;
    QByteArray bytes;
    bool binary = false;
    // For a text file: the codec its body is in, and its byte-order mark.
    QByteArray codec;
    QByteArray bom;
};

// Writes a file under a name given as bytes (Qt's own classes take names as text).
inline bool WriteRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

inline QByteArray Run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(30000))
        return QByteArray();
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

inline QByteArray Png()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(200, 10, 30, 128));
    image.setText(QStringLiteral("Comment"), QStringLiteral("needle"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Qt reads GIF but does not write it: a one-pixel GIF89a with a comment, as the format
// describes it (the reading test shows Qt takes it).
inline QByteArray Gif()
{
    QByteArray gif("GIF89a", 6);
    gif += QByteArray("\x01\x00\x01\x00\x80\x00\x00", 7);      // 1x1, a colour table of two
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);          // black, white
    gif += QByteArray("\x21\xFE\x06", 3) + "needle" + QByteArray(1, '\0'); // comment
    gif += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);   // the image
    gif += QByteArray("\x02\x02\x44\x01\x00", 5);              // its LZW data
    gif += ';';
    return gif;
}

inline QByteArray Zip()
{
    QBuffer buffer;
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    QuaZipFile entry(&zip);
    // Stored, not deflated: the entry's text stands in the archive as it is.
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("needle.txt")), nullptr, 0, 0, 0))
        return QByteArray();
    entry.write("a needle in an archive\n");
    entry.close();
    zip.close();
    return buffer.data();
}

// gzip keeps the file's name in its header.
inline QByteArray Gzip(const QString &folder)
{
    const QString path = folder + QStringLiteral("/needle.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    for (int i = 0; i < 200; ++i)
        file.write("a needle in a compressed file, line after line\n");
    file.close();
    return Run(QStringLiteral("gzip"), {QStringLiteral("-c"), path});
}

// /bin/true with the word after its end, where a program's loader never looks.
inline QByteArray Elf()
{
    QFile file(QStringLiteral("/bin/true"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll() + "needle\n";
}

inline QByteArray Ttf()
{
    QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll() + "needle\n";
}

inline QByteArray Mo()
{
    return Run(QStringLiteral("msgfmt"), {QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-")},
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "msgid \"needle\"\nmsgstr \"Nadel\"\n");
}

inline std::vector<SFile> Binaries(const QString &folder)
{
    return {
        {QStringLiteral("image.png"), Png(), true, {}, {}},
        {QStringLiteral("anim.gif"), Gif(), true, {}, {}},
        {QStringLiteral("bundle.zip"), Zip(), true, {}, {}},
        {QStringLiteral("notes.txt.gz"), Gzip(folder), true, {}, {}},
        {QStringLiteral("true.bin"), Elf(), true, {}, {}},
        {QStringLiteral("DejaVuSans.ttf"), Ttf(), true, {}, {}},
        {QStringLiteral("messages.mo"), Mo(), true, {}, {}},
    };
}

// The lines of a text: the word on every line but the last.
inline QString Lines(const QString &script)
{
    QString text;
    for (int i = 0; i < 6; ++i)
        text += script.arg(i) + QStringLiteral(" needle ") + script.arg(i + 1) + QLatin1Char('\n');
    return text + script.arg(9) + QLatin1Char('\n');
}

inline SFile Wide(const QString &name, const QString &text, const char *codec, const QByteArray &bom)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString body = text;
    QTextCodec *c = QTextCodec::codecForName(codec);
    return {name, bom + c->fromUnicode(body.constData(), body.size(), &state), false, codec, bom};
}

inline std::vector<SFile> OddTexts()
{
    const QString scripts[][2] = {
        {QStringLiteral("latin"), QStringLiteral("Grüße aus Köln, café crème %1")},
        {QStringLiteral("cyrillic"), QStringLiteral("Привет, мир! Съешь же ещё %1")},
        {QStringLiteral("japanese"), QStringLiteral("日本語のテキストです、東京 %1")},
    };
    std::vector<SFile> files;
    for (const auto &script : scripts) {
        const QString text = Lines(script[1]);
        files.push_back(Wide(QStringLiteral("utf16le-bom-%1.txt").arg(script[0]), text, "UTF-16LE", "\xFF\xFE"));
        files.push_back(Wide(QStringLiteral("utf16be-bom-%1.txt").arg(script[0]), text, "UTF-16BE", "\xFE\xFF"));
        files.push_back(Wide(QStringLiteral("utf16le-%1.txt").arg(script[0]), text, "UTF-16LE", QByteArray()));
        files.push_back(Wide(QStringLiteral("utf16be-%1.txt").arg(script[0]), text, "UTF-16BE", QByteArray()));
    }
    files.push_back(Wide(QStringLiteral("utf32le-bom.txt"), Lines(scripts[1][1]), "UTF-32LE",
                         QByteArray("\xFF\xFE\0\0", 4)));
    files.push_back(Wide(QStringLiteral("utf32be.txt"), Lines(scripts[0][1]), "UTF-32BE", QByteArray()));
    files.push_back({QStringLiteral("utf8-bom.txt"),
                     QByteArray("\xEF\xBB\xBF") + Lines(scripts[0][1]).toUtf8(), false, "UTF-8",
                     QByteArray("\xEF\xBB\xBF")});
    files.push_back({QStringLiteral("one-zero.txt"),
                     QByteArray("first needle line\nwith a zero byte \0 and a needle\nlast line\n", 60), false,
                     "UTF-8", {}});
    // Every C1 byte that windows-1252 gives a character.
    QByteArray c1;
    for (int b = 0x80; b <= 0x9F; ++b) {
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            c1 += char(b);
    }
    files.push_back({QStringLiteral("cp1252.txt"),
                     "Le caf\xE9 et la cr\xE8me br\xFBl\xE9" "e, needle, co\xFBtent 5 \x80 \x96 voil\xE0.\n"
                     "\x93Tr\xE8s bien\x94, dit-il\x85 needle \x97 \xE0 bient\xF4t.\n"
                         + c1 + " needle\nla derni\xE8re ligne\n",
                     false, "windows-1252", {}});
    files.push_back({QStringLiteral("empty.txt"), QByteArray(), false, "UTF-8", {}});
    return files;
}

} // namespace ContentTable
