#pragma once
// What the bytes of a file say about their encoding when nothing else does: a byte-order
// mark, a Unicode form without one (told by where its zero bytes stand), or the charset
// a statistical detector finds most likely.

#include <QByteArray>

#include <vector>

class QTextCodec;

namespace TE {
namespace Encoding {

// Whether the bytes begin with the byte-order mark of a Unicode form.
bool StartsWithByteOrderMark(const QByteArray &bytes);

// Whether every byte is below 0x80.
bool IsAscii(const char *data, qint64 size);
inline bool IsAscii(const QByteArray &bytes)
{
    return IsAscii(bytes.constData(), bytes.size());
}

// How many bytes are above 0x7F.
qint64 CountHighBytes(const char *data, qint64 size);

// How bytes read as UTF-8: ASCII only; UTF-8 holding at least one character beyond
// ASCII (other encodings rarely produce that by chance); UTF-8 with a few damaged
// sequences (many more characters beyond ASCII read right than not, which a byte
// encoding does not give by chance); or not UTF-8.
enum class EUtf8 {
    Ascii,
    Valid,
    Mostly,
    Other,
};
// One pass over the bytes, which stops as soon as the answer is certain.
EUtf8 ReadAsUtf8(const QByteArray &bytes);

inline bool IsMultiByteUtf8(const QByteArray &bytes)
{
    return ReadAsUtf8(bytes) == EUtf8::Valid;
}
inline bool IsMostlyUtf8(const QByteArray &bytes)
{
    return ReadAsUtf8(bytes) == EUtf8::Mostly;
}

// The MIB number of the Unicode form that bytes without a mark are in: 1019 UTF-32LE,
// 1018 UTF-32BE, 1014 UTF-16LE, 1013 UTF-16BE; 0 when they do not look like one.
int UnmarkedUnicodeMib(const QByteArray &bytes);

// Whether the bytes are ISO-2022-JP: seven-bit bytes holding its escape sequences.
bool IsIso2022Jp(const QByteArray &bytes);

// What the start of a file's bytes shows it to be. Binary: a known signature (images,
// archives, programs, fonts, message catalogues, databases, audio and video), zero bytes
// in a pattern that no UTF-16 or UTF-32 text has, or a share of control bytes that no
// text has. A text in UTF-16 or UTF-32 (with or without a mark), one stray zero byte in
// a text, and the C1 bytes of windows-1252 do not make a file binary.
enum class EContent {
    Text,
    Binary,
    // A binary file that holds other files (zip, gzip, bzip2, xz, 7z).
    Archive,
};

// How many bytes of a file the classification reads.
constexpr int kContentProbe = 32768;

// The classification of a file that starts with these bytes (the rest is not read).
EContent ClassifyContent(const char *data, qint64 size);
inline EContent ClassifyContent(const QByteArray &bytes)
{
    return ClassifyContent(bytes.constData(), bytes.size());
}
inline bool IsBinaryContent(const QByteArray &bytes)
{
    return ClassifyContent(bytes) != EContent::Text;
}
// The name of the format whose signature the bytes start with; null for none.
const char *BinarySignature(const char *data, qint64 size);

// The charset name the detector finds most likely for bytes that are not UTF-8, with
// the Western European family narrowed by the bytes; empty when it finds none. The
// detector reads the first block and then only the blocks that hold bytes beyond ASCII
// (or escapes): kDetectorFirst bytes of them, and kDetectorCheck after those, each alone; when
// both give the same Cyrillic or East Asian encoding, that is the answer. Else it reads
// from the start again, up to kDetectorProbe bytes; when it is unsure after those (or
// finds a Western European encoding), it reads the first kDetectorSample bytes again,
// every block.
constexpr int kDetectorBlock = 4096;
constexpr int kDetectorFirst = 8 * 1024;
constexpr int kDetectorCheck = 4 * 1024;
constexpr int kDetectorProbe = 64 * 1024;
constexpr int kDetectorSample = 1024 * 1024;
QByteArray GuessCharsetName(const QByteArray &bytes);

// Every name GuessCharsetName gives bytes without a byte-order mark, zero bytes or escape
// sequences (ESC, "~{"), which are all that the detector's ISO-2022 forms, HZ and Unicode
// forms but UTF-8 are told by.
const std::vector<QByteArray> &GuessedCharsetNames();

// The codec of a name, as QTextCodec::codecForName gives it; null for an empty or unknown
// name. That lookup goes through every codec's aliases under a lock that all threads
// share: each thread keeps the few names it has met.
QTextCodec *CodecNamed(const QByteArray &name);

} // namespace Encoding
} // namespace TE
