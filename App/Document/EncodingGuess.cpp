#include "App/Document/EncodingGuess.h"

#include <QTextCodec>

#include <uchardet/uchardet.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>

namespace TE {
namespace Encoding {

namespace {

quint32 Unit(const QByteArray &bytes, int at, int size, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i) {
        const int index = bigEndian ? at + i : at + size - 1 - i;
        value = (value << 8) | static_cast<unsigned char>(bytes.at(index));
    }
    return value;
}

// Control characters that no text holds: C0 but tab, line feed, form feed and carriage
// return; DEL and C1.
bool IsForeignControl(quint32 cp)
{
    return (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0C && cp != 0x0D)
           || (cp >= 0x7F && cp <= 0x9F);
}

// Whether a character belongs to the blocks real text is written in: letters of the
// alphabets, syllabaries and ideographs, punctuation and symbols. Private use,
// non-characters and rare historic scripts do not count.
bool IsTextCharacter(quint32 cp)
{
    static const std::pair<quint32, quint32> blocks[] = {
        {0x0009, 0x000D},
        {0x0020, 0x007E},
        {0x00A0, 0x06FF},
        {0x0900, 0x0EFF},
        {0x10A0, 0x11FF},
        {0x1E00, 0x2BFF},
        {0x2E80, 0x9FFF},
        {0xAC00, 0xD7A3},
        {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},
        {0xFF00, 0xFFEF},
        {0x1F000, 0x1FAFF},
        {0x20000, 0x2FA1F},
    };
    for (const auto &block : blocks) {
        if (cp >= block.first && cp <= block.second)
            return true;
    }
    return false;
}

// Whether the characters of a Unicode form read as text: no control character that text
// never holds (one stray zero aside, as in a byte encoding's text), no damaged surrogate
// pair, no non-character, and at least nine in ten of them in the blocks of real text
// (withScripts).
struct SCharacterCheck
{
    int characters = 0;
    int inScripts = 0;
    int zeros = 0;
    bool broken = false;

    void Add(quint32 cp)
    {
        if (cp == 0 && ++zeros == 1)
            return;
        ++characters;
        if (IsForeignControl(cp) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)
            || (cp & 0xFFFE) == 0xFFFE)
            broken = true;
        inScripts += IsTextCharacter(cp) ? 1 : 0;
    }
    bool IsText(bool withScripts) const
    {
        return !broken && (!withScripts || inScripts * 10 >= characters * 9);
    }
};

bool Utf32IsText(const char *data, int size, bool bigEndian, bool withScripts)
{
    if (size % 4)
        return false;
    const QByteArray bytes = QByteArray::fromRawData(data, size);
    SCharacterCheck check;
    for (int at = 0; at < size && !check.broken; at += 4)
        check.Add(Unit(bytes, at, 4, bigEndian));
    return check.IsText(withScripts);
}

// A probe cut from a longer file may end inside a surrogate pair: that half does not count.
bool Utf16IsText(const char *data, int size, bool bigEndian, bool withScripts)
{
    if (size % 2)
        return false;
    const QByteArray bytes = QByteArray::fromRawData(data, size);
    SCharacterCheck check;
    for (int at = 0; at < size && !check.broken; at += 2) {
        quint32 unit = Unit(bytes, at, 2, bigEndian);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (at + 2 >= size)
                break;
            const quint32 low = Unit(bytes, at + 2, 2, bigEndian);
            if (low < 0xDC00 || low > 0xDFFF) {
                check.broken = true;
                break;
            }
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        check.Add(unit);
    }
    return check.IsText(withScripts);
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
    return zeros * 2 < units && Utf32IsText(bytes.constData(), bytes.size(), bigEndian, true);
}

// Text in UTF-16 keeps its high bytes in a few blocks (ASCII and one script) while its
// low bytes spread; text in a byte encoding read as UTF-16 spreads both alike. Its units
// must read as text as well: a binary file's even and odd zero bytes can make such a
// spread too. Both byte orders are told from one reading: the high bytes of one are the
// low bytes of the other. 1014 for UTF-16LE, 1013 for UTF-16BE, 0 for neither.
int LooksUtf16Mib(const QByteArray &bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2)
        return 0;
    const int units = bytes.size() / 2;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    // Units from 1 to 0xFF: little-endian ones have a zero odd byte, big-endian ones a zero
    // even byte. They are counted first, sixteen bytes at a time: most binary files are told
    // by these counts alone.
    int latinLittle = 0;
    int latinBig = 0;
    int zeros = 0;
    unsigned any = 0;
    int at = 0;
#if defined(__SSE2__)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lowBytes = _mm_set1_epi16(0x00FF);
        __m128i seen = zero;
        while (bytes.size() - at >= 16) {
            // Counts per lane stay below 2^15 in a round.
            __m128i little = zero, big = zero, empty = zero;
            for (int round = 0; round < 16384 && bytes.size() - at >= 16; ++round, at += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at));
                const __m128i evenZero = _mm_cmpeq_epi16(_mm_and_si128(v, lowBytes), zero);
                const __m128i oddZero = _mm_cmpeq_epi16(_mm_srli_epi16(v, 8), zero);
                little = _mm_sub_epi16(little, _mm_andnot_si128(evenZero, oddZero));
                big = _mm_sub_epi16(big, _mm_andnot_si128(oddZero, evenZero));
                empty = _mm_sub_epi16(empty, _mm_cmpeq_epi16(v, zero));
                seen = _mm_or_si128(seen, v);
            }
            const __m128i ones = _mm_set1_epi16(1);
            auto sum = [&](__m128i lanes) {
                alignas(16) int32_t parts[4];
                _mm_store_si128(reinterpret_cast<__m128i *>(parts), _mm_madd_epi16(lanes, ones));
                return parts[0] + parts[1] + parts[2] + parts[3];
            };
            latinLittle += sum(little);
            latinBig += sum(big);
            zeros += sum(empty);
        }
        alignas(16) unsigned char seenBytes[16];
        _mm_store_si128(reinterpret_cast<__m128i *>(seenBytes), seen);
        for (const unsigned char c : seenBytes)
            any |= c;
    }
#endif
    for (; at < bytes.size(); at += 2) {
        const unsigned even = b[at];
        const unsigned odd = b[at + 1];
        latinLittle += (odd == 0) & (even != 0);
        latinBig += (even == 0) & (odd != 0);
        zeros += (even | odd) == 0;
        any |= even | odd;
    }
    if (zeros * 2 >= units || (latinLittle == 0 && latinBig == 0))
        return 0;
    bool evens[256] = {};
    bool odds[256] = {};
    for (int unit = 0; unit < bytes.size(); unit += 2) {
        evens[b[unit]] = true;
        odds[b[unit + 1]] = true;
    }
    const int evenCount = int(std::count(std::begin(evens), std::end(evens), true));
    const int oddCount = int(std::count(std::begin(odds), std::end(odds), true));
    const bool sevenBit = any < 0x80;
    const auto looks = [&](int latin, int highs, int lows, bool bigEndian) {
        if (latin == 0 || highs >= lows)
            return false;
        // Seven-bit bytes are mostly ASCII text with stray zero bytes, unless the high bytes
        // stay in very few blocks (ASCII with one alphabet such as Cyrillic).
        if (sevenBit && highs > 4)
            return false;
        return Utf16IsText(bytes.constData(), bytes.size(), bigEndian, true);
    };
    if (looks(latinLittle, oddCount, evenCount, false))
        return 1014;
    if (looks(latinBig, evenCount, oddCount, true))
        return 1013;
    return 0;
}

bool IsWesternGuess(const QByteArray &name)
{
    return name == "ISO-8859-1" || name == "WINDOWS-1252";
}

// The answers of the detector that a short sample gives as surely as a long one, when
// two samples agree: the Cyrillic code pages and the multi-byte forms of East Asia,
// whose letters beyond ASCII fill every block of their texts.
bool IsEarlyGuess(const QByteArray &name)
{
    static const char *const names[] = {"WINDOWS-1251",
                                        "KOI8-R",
                                        "IBM866",
                                        "ISO-8859-5",
                                        "MAC-CYRILLIC",
                                        "SHIFT_JIS",
                                        "EUC-JP",
                                        "EUC-KR",
                                        "UHC",
                                        "GB18030",
                                        "BIG5",
                                        "EUC-TW"};
    return std::any_of(
        std::begin(names), std::end(names), [&](const char *early) { return name == early; });
}

} // namespace

bool StartsWithByteOrderMark(const QByteArray &bytes)
{
    return bytes.size() > 1 && QTextCodec::codecForUtfText(bytes, nullptr) != nullptr;
}

bool IsAscii(const char *data, qint64 size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
#if defined(__SSE2__)
    for (; end - p >= 64; p += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))))
            return false;
    }
#endif
    unsigned char any = 0;
    for (; p < end; ++p)
        any |= *p;
    return any < 0x80;
}

qint64 CountHighBytes(const char *data, qint64 size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    qint64 count = 0;
#if defined(__SSE2__)
    // Each byte lane counts its high bytes (up to 255 of them), then the lanes are summed.
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i lanes = zero;
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(v, zero));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; p < end; ++p)
        count += *p >> 7;
    return count;
}

EUtf8 ReadAsUtf8(const QByteArray &bytes)
{
    if (IsAscii(bytes))
        return EUtf8::Ascii;
    static QTextCodec *const utf8 = QTextCodec::codecForMib(106);
    // Read a slice at a time: the state carries a sequence cut at a slice's end on. The
    // slices grow, so that bytes in another encoding are told after a short first one.
    constexpr int kFirstSlice = 1 << 12;
    constexpr int kSlice = 1 << 16;
    QTextCodec::ConverterState state;
    qint64 beyondAscii = 0;
    // Every character beyond ASCII that reads right takes two bytes above 0x7F at least (a
    // pair of surrogates, two units, takes four): the bytes above 0x7F not yet read bound
    // what is still to come. They are counted once a fault is met (-1 before).
    qint64 highLeft = -1;
    int slice = kFirstSlice;
    for (int at = 0; at < bytes.size(); at += slice, slice = std::min(slice * 2, kSlice)) {
        const int length = std::min(slice, bytes.size() - at);
        const char *read = bytes.constData() + at;
        // ASCII with no sequence cut before it reads as itself: nothing beyond ASCII, no fault.
        if (state.remainingChars != 0 || !IsAscii(read, length)) {
            const QString text = utf8->toUnicode(read, length, &state);
            beyondAscii += std::count_if(
                text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
        }
        if (state.invalidChars == 0)
            continue;
        if (highLeft < 0)
            highLeft = CountHighBytes(read + length, bytes.size() - at - length);
        else
            highLeft -= CountHighBytes(read, length);
        // Every damaged sequence reads as one U+FFFD, which counts beyond ASCII too; what
        // is left (and a cut sequence, whose bytes are all above 0x7F) gives at most one
        // more character per two of its bytes above 0x7F.
        const qint64 readRight = beyondAscii - state.invalidChars;
        const qint64 left = highLeft + state.remainingChars;
        if (readRight + (left + 1) / 2 < 8 * qint64(state.invalidChars))
            return EUtf8::Other;
    }
    if (state.invalidChars == 0)
        return EUtf8::Valid;
    return beyondAscii - state.invalidChars >= 8 * qint64(state.invalidChars) ? EUtf8::Mostly
                                                                              : EUtf8::Other;
}

int UnmarkedUnicodeMib(const QByteArray &bytes)
{
    if (LooksUtf32(bytes, false))
        return 1019;
    if (LooksUtf32(bytes, true))
        return 1018;
    return LooksUtf16Mib(bytes);
}

bool IsIso2022Jp(const QByteArray &bytes)
{
    // The escapes that switch to JIS X 0208 (1978, 1983) or JIS X 0212, or to JIS X 0201
    // Roman; a text in it switches at least once.
    static const char *const escapes[] = {"\x1B$@", "\x1B$B", "\x1B$(D", "\x1B(J", "\x1B(I"};
    if (!std::memchr(bytes.constData(), 0x1B, size_t(bytes.size()))
        || !IsAscii(bytes.constData(), bytes.size())
        || std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        return false;
    return std::any_of(std::begin(escapes), std::end(escapes), [&](const char *escape) {
        return bytes.contains(escape);
    });
}

const char *BinarySignature(const char *data, qint64 size)
{
    const auto *b = reinterpret_cast<const unsigned char *>(data);
    const auto at = [&](qint64 offset, const char *mark, qint64 length) {
        return size >= offset + length && std::memcmp(data + offset, mark, size_t(length)) == 0;
    };
    const auto is = [&](const char *mark, qint64 length) { return at(0, mark, length); };
    // Signatures of printable bytes come with binary fields right after them (sizes, flags,
    // checksums), so that a text that happens to begin with the same letters stays a text.
    const auto binaryFields = [&] {
        for (qint64 i = 0; i < std::min<qint64>(size, 64); ++i) {
            if (b[i] == 0 || b[i] >= 0x80 || IsForeignControl(b[i]))
                return true;
        }
        return false;
    };
    if (is("\x89PNG\r\n\x1A\n", 8))
        return "PNG";
    if ((is("GIF87a", 6) || is("GIF89a", 6)) && size >= 13 && binaryFields())
        return "GIF";
    if (is("\xFF\xD8\xFF", 3))
        return "JPEG";
    if (is("RIFF", 4) && (at(8, "WEBP", 4) || at(8, "WAVE", 4) || at(8, "AVI ", 4))
        && binaryFields())
        return "RIFF";
    if (is("FORM", 4) && (at(8, "AIFF", 4) || at(8, "AIFC", 4)) && binaryFields())
        return "AIFF";
    if (is(".snd\0\0", 6))
        return "AU";
    if ((is("\0\0\1\0", 4) || is("\0\0\2\0", 4)) && size >= 6 && (b[4] | b[5]))
        return "ICO";
    if (is("%PDF-", 5))
        return "PDF";
    if (is("PK\3\4", 4) || is("PK\5\6", 4) || is("PK\7\x8", 4))
        return "zip";
    if (is("\x1F\x8B\x08", 3))
        return "gzip";
    if (is("BZh", 3) && size >= 10 && b[3] >= '1' && b[3] <= '9'
        && (at(4, "\x31\x41\x59\x26\x53\x59", 6) || at(4, "\x17\x72\x45\x38\x50\x90", 6))
        && binaryFields())
        return "bzip2";
    if (is("\xFD"
           "7zXZ\0",
           6))
        return "xz";
    if (is("7z\xBC\xAF\x27\x1C", 6))
        return "7z";
    if (is("\x7F"
           "ELF",
           4))
        return "ELF";
    if (is("\xFE\xED\xFA\xCE", 4) || is("\xFE\xED\xFA\xCF", 4) || is("\xCE\xFA\xED\xFE", 4)
        || is("\xCF\xFA\xED\xFE", 4) || is("\xCA\xFE\xBA\xBE", 4))
        return "Mach-O";
    if (is("MZ", 2) && size >= 64) {
        const qint64 pe = qint64(b[0x3C]) | qint64(b[0x3D]) << 8 | qint64(b[0x3E]) << 16
                          | qint64(b[0x3F]) << 24;
        if (at(pe, "PE\0\0", 4))
            return "PE";
    }
    if ((is("wOFF", 4) || is("wOF2", 4))
        && (at(4, "\0\1\0\0", 4) || at(4, "OTTO", 4) || at(4, "true", 4)))
        return "WOFF";
    // A font's table count follows its version: far below 256 tables.
    if ((is("\0\1\0\0", 4) || is("OTTO", 4) || is("true", 4)) && size >= 12 && b[4] == 0
        && b[5] > 0)
        return "TrueType";
    if (is("ttcf\0", 5))
        return "TrueType";
    if (is("\xDE\x12\x04\x95", 4) || is("\x95\x04\x12\xDE", 4))
        return "MO";
    if (is("SQLite format 3\0", 16))
        return "SQLite";
    if (is("OggS\0", 5))
        return "Ogg";
    if (is("ID3", 3) && size >= 10 && b[3] >= 2 && b[3] <= 4 && b[4] == 0)
        return "MP3";
    // An MPEG audio frame: the sync bits, a version and a layer (not layer I without a
    // checksum, whose FF FE and FF FF are the marks of UTF-16LE and nothing).
    if (size >= 4 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1
        && (b[1] & 0x06) != 0 && b[1] < 0xFE && (b[2] & 0xF0) != 0xF0)
        return "MP3";
    if (at(4, "ftyp", 4) && b[0] == 0)
        return "MP4";
    return nullptr;
}

EContent ClassifyContent(const char *data, qint64 size)
{
    const int probe = int(std::min<qint64>(size, kContentProbe));
    if (probe <= 0)
        return EContent::Text;
    if (const char *signature = BinarySignature(data, probe)) {
        static const char *const archives[] = {"zip", "gzip", "bzip2", "xz", "7z"};
        for (const char *archive : archives) {
            if (std::strcmp(signature, archive) == 0)
                return EContent::Archive;
        }
        return EContent::Binary;
    }
    const QByteArray bytes = QByteArray::fromRawData(data, probe);
    // A Unicode form with its mark: its characters must read as text, in any script. A
    // probe cut from a longer file is cut to whole units.
    const auto marked = [&](const char *mark, int length, int unit, bool bigEndian) {
        if (!bytes.startsWith(QByteArray::fromRawData(mark, length)))
            return -1;
        const int body = (probe - length) / unit * unit;
        const bool text = unit == 4 ? Utf32IsText(data + length, body, bigEndian, false)
                                    : Utf16IsText(data + length, body, bigEndian, false);
        return text ? 1 : 0;
    };
    for (const auto &form : {std::make_tuple("\xFF\xFE\0\0", 4, 4, false),
                             std::make_tuple("\0\0\xFE\xFF", 4, 4, true),
                             std::make_tuple("\xFF\xFE", 2, 2, false),
                             std::make_tuple("\xFE\xFF", 2, 2, true)}) {
        const int text
            = marked(std::get<0>(form), std::get<1>(form), std::get<2>(form), std::get<3>(form));
        if (text >= 0)
            return text ? EContent::Text : EContent::Binary;
    }
    const auto *b = reinterpret_cast<const unsigned char *>(data);
    int zeros = 0;
    int controls = 0;
    int i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: byte counters summed before they can overflow.
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_set1_epi8(0x1F);
        const __m128i eight = _mm_set1_epi8(0x08);
        const __m128i five = _mm_set1_epi8(0x05);
        const __m128i escape = _mm_set1_epi8(0x1B);
        const __m128i del = _mm_set1_epi8(0x7F);
        while (probe - i >= 16) {
            __m128i nZero = zero, nControl = zero;
            for (int k = 0; k < 255 && probe - i >= 16; ++k, i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
                const __m128i isZero = _mm_cmpeq_epi8(v, zero);
                // Below 0x20, but not 0x08..0x0D, escape or zero; or DEL.
                const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, top), v);
                const __m128i shifted = _mm_sub_epi8(v, eight);
                const __m128i allowed
                    = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(shifted, five), shifted),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, escape), isZero));
                const __m128i control
                    = _mm_or_si128(_mm_andnot_si128(allowed, low), _mm_cmpeq_epi8(v, del));
                nZero = _mm_sub_epi8(nZero, isZero);
                nControl = _mm_sub_epi8(nControl, control);
            }
            const __m128i sumZero = _mm_sad_epu8(nZero, zero);
            const __m128i sumControl = _mm_sad_epu8(nControl, zero);
            zeros += _mm_cvtsi128_si32(sumZero) + _mm_extract_epi16(sumZero, 4);
            controls += _mm_cvtsi128_si32(sumControl) + _mm_extract_epi16(sumControl, 4);
        }
    }
#endif
    for (; i < probe; ++i) {
        const unsigned char c = b[i];
        if (c == 0)
            ++zeros;
        // Backspace (overstrike in formatted manuals), escape (terminal colours,
        // ISO-2022) and the C1 bytes (letters in windows-1252) occur in text.
        else if ((c < 0x20 && c != 0x08 && c != 0x09 && c != 0x0A && c != 0x0B && c != 0x0C
                  && c != 0x0D && c != 0x1B)
                 || c == 0x7F)
            ++controls;
    }
    // Zero bytes stand in a text only in its UTF-16 and UTF-32 forms, whose units also make
    // control bytes; text holds hardly any of these, binary data of any kind about one
    // byte in ten.
    const bool controlShare = controls + zeros >= 4 && (controls + zeros) * 32 > probe;
    if (zeros > 1 || controlShare) {
        // A probe cut from a longer file is cut to whole units of both forms.
        const int whole = probe == size ? probe : probe / 4 * 4;
        return UnmarkedUnicodeMib(QByteArray::fromRawData(data, whole)) ? EContent::Text
                                                                        : EContent::Binary;
    }
    return EContent::Text;
}

QTextCodec *CodecNamed(const QByteArray &name)
{
    thread_local std::map<QByteArray, QTextCodec *> named;
    auto known = named.find(name);
    if (known == named.end())
        known
            = named.emplace(name, name.isEmpty() ? nullptr : QTextCodec::codecForName(name)).first;
    return known->second;
}

QByteArray GuessCharsetName(const QByteArray &bytes)
{
    // Each thread keeps its detectors: making one builds every prober it has. The second
    // reads the check below, so that the first keeps what it has read.
    using Detector = std::unique_ptr<uchardet, void (*)(uchardet_t)>;
    thread_local Detector detector(uchardet_new(), uchardet_delete);
    thread_local Detector checker(uchardet_new(), uchardet_delete);
    if (!detector || !checker || bytes.isEmpty())
        return QByteArray();
    struct SReset
    {
        uchardet_t detector;
        ~SReset() { uchardet_reset(detector); }
    } resetOnReturn{detector.get()}, resetCheckerOnReturn{checker.get()};
    // A detector with where its feeding goes on (at) and what it was fed since its last reset.
    struct SFeed
    {
        uchardet_t detector;
        int at = 0;
        int fed = 0;
    };
    // What is only ASCII tells the detector nothing it does not learn from the blocks
    // around the other bytes; where those stand past the bound, they are still read.
    // Feeding goes on from at, the bound counting from what was fed since the last reset.
    // Returns whether the bytes were read to their end (-1 when the detector failed).
    const auto feed = [&bytes](SFeed &into, int bound, bool everyBlock) {
        for (; into.at < bytes.size() && into.fed < bound; into.at += kDetectorBlock) {
            const int length = std::min(kDetectorBlock, bytes.size() - into.at);
            const char *block = bytes.constData() + into.at;
            if (!everyBlock && into.at > 0 && IsAscii(block, length)
                && !std::memchr(block, 0x1B, size_t(length)))
                continue;
            if (uchardet_handle_data(into.detector, block, size_t(length)) != 0)
                return -1;
            into.fed += length;
        }
        uchardet_data_end(into.detector);
        return into.at >= bytes.size() ? 1 : 0;
    };
    const auto restart = [](SFeed &feeding, int from) {
        uchardet_reset(feeding.detector);
        feeding.at = from;
        feeding.fed = 0;
    };
    const auto answer = [](const SFeed &feeding) {
        return QByteArray(uchardet_get_charset(feeding.detector)).toUpper();
    };
    // A detector still unsure of a long text reads it again, once, as far as it ever
    // did: all of its first kDetectorSample bytes. So does one that tells the Western
    // European encodings apart, which takes many more of their few letters beyond ASCII.
    const auto unsure = [](const QByteArray &name) {
        return name.isEmpty() || IsWesternGuess(name) || name == "ISO-8859-15";
    };
    // The detector reads slowly: a text whose first kDetectorFirst bytes beyond ASCII and
    // the kDetectorCheck bytes after them, each read alone, give the same answer of a
    // script that fills its blocks is taken at that. Any other is read as far as the probe,
    // from its start.
    SFeed main{detector.get()};
    int whole = feed(main, kDetectorFirst, false);
    QByteArray name = answer(main);
    if (whole == 0) {
        const QByteArray early = name;
        bool agreed = false;
        if (IsEarlyGuess(early)) {
            SFeed check{checker.get(), main.at};
            const int checked = feed(check, kDetectorCheck, false);
            agreed = checked >= 0 && answer(check) == early;
            if (agreed)
                return early;
        }
        // The probe reads on where the first read ended: its blocks are the same. Asking
        // for an answer changes nothing the detector makes of more bytes, unless it ends
        // its reading, as it does for ASCII with escapes. An answer that gives no name
        // leaves the one before it: an answer the same as the first one may be that one,
        // which tells the rest apart only where both would not go on to the sample.
        bool again = early == "ASCII";
        if (!again) {
            whole = feed(main, kDetectorProbe, false);
            name = answer(main);
            again
                = whole >= 0 && !early.isEmpty() && name == early && (whole != 0 || !unsure(early));
        }
        if (again) {
            restart(main, 0);
            whole = feed(main, kDetectorProbe, false);
            name = answer(main);
        }
    }
    if (whole < 0)
        return QByteArray();
    if (!whole && unsure(name)) {
        restart(main, 0);
        if (feed(main, kDetectorSample, true) < 0)
            return QByteArray();
        name = answer(main);
    }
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

const std::vector<QByteArray> &GuessedCharsetNames()
{
    // The detector's single-byte code pages and multi-byte forms, its answers for ASCII and
    // for ASCII with no-break spaces, and the Western European names narrowed above.
    static const std::vector<QByteArray> names{
        "ASCII",        "BIG5",         "EUC-JP",       "EUC-KR",       "EUC-TW",
        "GB18030",      "IBM852",       "IBM855",       "IBM866",       "ISO-8859-1",
        "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",
        "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",   "ISO-8859-10",  "ISO-8859-11",
        "ISO-8859-13",  "ISO-8859-15",  "ISO-8859-16",  "KOI8-R",       "MAC-CENTRALEUROPE",
        "MAC-CYRILLIC", "SHIFT_JIS",    "TIS-620",      "UHC",          "UTF-8",
        "VISCII",       "WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1252", "WINDOWS-1253",
        "WINDOWS-1254", "WINDOWS-1255", "WINDOWS-1256", "WINDOWS-1257", "WINDOWS-1258"};
    return names;
}

} // namespace Encoding
} // namespace TE
