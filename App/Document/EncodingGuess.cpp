#include "App/Document/EncodingGuess.h"

#include <QTextCodec>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <bitset>
#include <memory>

namespace TE {
namespace Encoding {

namespace {

// The detector has seen enough of a text long before this.
constexpr int kDetectorSample = 1 << 20;

quint32 Unit(const QByteArray &bytes, int at, int size, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i) {
        const int index = bigEndian ? at + i : at + size - 1 - i;
        value = (value << 8) | static_cast<unsigned char>(bytes.at(index));
    }
    return value;
}

bool LooksUtf32(const QByteArray &bytes, bool bigEndian)
{
    if (bytes.size() < 4 || bytes.size() % 4)
        return false;
    const int units = bytes.size() / 4;
    int zeros = 0;
    for (int at = 0; at < bytes.size(); at += 4) {
        const quint32 cp = Unit(bytes, at, 4, bigEndian);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        zeros += cp == 0 ? 1 : 0;
    }
    // Characters, not a run of zero bytes.
    return zeros * 2 < units;
}

// Text in UTF-16 keeps its high bytes in a few blocks (ASCII and one script) while its
// low bytes spread; text in a byte encoding read as UTF-16 spreads both alike.
bool LooksUtf16(const QByteArray &bytes, bool bigEndian)
{
    if (bytes.size() < 2 || bytes.size() % 2)
        return false;
    const int units = bytes.size() / 2;
    std::bitset<256> highs;
    std::bitset<256> lows;
    int latin = 0;
    int zeros = 0;
    bool sevenBit = true;
    // A damaged surrogate pair does not decide: the document reads it as U+FFFD and asks
    // before saving.
    for (int at = 0; at < bytes.size(); at += 2) {
        const quint32 unit = Unit(bytes, at, 2, bigEndian);
        highs.set(unit >> 8);
        lows.set(unit & 0xFF);
        latin += unit > 0 && unit <= 0xFF ? 1 : 0;
        zeros += unit == 0 ? 1 : 0;
        sevenBit = sevenBit && (unit & 0x8080) == 0;
    }
    if (latin == 0 || zeros * 2 >= units || highs.count() >= lows.count())
        return false;
    // Seven-bit bytes are mostly ASCII text with stray zero bytes, unless the high bytes
    // stay in very few blocks (ASCII with one alphabet such as Cyrillic).
    return !sevenBit || highs.count() <= 4;
}

bool IsWesternGuess(const QByteArray &name)
{
    return name == "ISO-8859-1" || name == "WINDOWS-1252";
}

} // namespace

bool StartsWithByteOrderMark(const QByteArray &bytes)
{
    return bytes.size() > 1 && QTextCodec::codecForUtfText(bytes, nullptr) != nullptr;
}

bool IsMultiByteUtf8(const QByteArray &bytes)
{
    const bool ascii = std::all_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0;
}

bool IsMostlyUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text
        = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    const int beyondAscii
        = int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; }));
    // Every damaged sequence reads as one U+FFFD, which counts beyond ASCII too.
    const int readRight = beyondAscii - state.invalidChars;
    return state.invalidChars > 0 && readRight >= 8 * state.invalidChars;
}

int UnmarkedUnicodeMib(const QByteArray &bytes)
{
    if (LooksUtf32(bytes, false))
        return 1019;
    if (LooksUtf32(bytes, true))
        return 1018;
    if (LooksUtf16(bytes, false))
        return 1014;
    if (LooksUtf16(bytes, true))
        return 1013;
    return 0;
}

QByteArray GuessCharsetName(const QByteArray &bytes)
{
    std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector || bytes.isEmpty())
        return QByteArray();
    const size_t length = size_t(std::min(bytes.size(), kDetectorSample));
    if (uchardet_handle_data(detector.get(), bytes.constData(), length) != 0)
        return QByteArray();
    uchardet_data_end(detector.get());
    QByteArray name = QByteArray(uchardet_get_charset(detector.get())).toUpper();
    if (IsWesternGuess(name)) {
        // C1 controls do not occur in text: those bytes are windows-1252's letters. The
        // currency sign is rare where the euro sign of ISO-8859-15 is common.
        const auto has = [&bytes](auto test) {
            return std::any_of(bytes.begin(), bytes.end(), [&](char c) {
                return test(static_cast<unsigned char>(c));
            });
        };
        if (has([](unsigned char c) { return c >= 0x80 && c <= 0x9F; }))
            name = "WINDOWS-1252";
        else if (has([](unsigned char c) { return c == 0xA4; }))
            name = "ISO-8859-15";
        else
            name = "ISO-8859-1";
    }
    return name;
}

} // namespace Encoding
} // namespace TE
