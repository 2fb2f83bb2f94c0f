#pragma once
// The bytes of a text encoding that holds every ASCII character as its own byte and uses no
// ASCII byte for line breaks inside other characters (windows-125x, ISO-8859-x, KOI8-R/U,
// Shift_JIS, EUC-KR, EUC-JP, GB18030, GBK, Big5): what its byte sequences decode to, read
// once from the codec itself, so that a search of a file's bytes finds the characters, lines
// and columns its decoded text has.

#include "Search.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class QTextCodec;

namespace TE {
namespace Find {

// Past the ASCII bytes from p, sixteen at a time while sixteen are left before end: the
// first byte above 0x7F, or where fewer than sixteen are left.
inline const unsigned char *SkipAscii(const unsigned char *p, const unsigned char *end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        if (high)
            return p + __builtin_ctz(static_cast<unsigned>(high));
        p += 16;
    }
#endif
    return p;
}

// Whether the codec of that name is one of the multi-byte forms read here (Shift_JIS, EUC-KR,
// EUC-JP, GB18030, GBK, Big5, windows-949...).
bool IsMultiByteForm(const QByteArray &name);
// GB18030's four-byte forms that start with first and second (0x81..0x84 and 0x30..0x39: the
// basic plane's), one after another.
QByteArray Gb18030FourByteForms(int first, int second);
// EUC-JP's three-byte forms 0x8F, second (0xA1..0xFE), 0xA1..0xFE, one after another.
QByteArray EucJpThreeByteForms(int second);

class CByteCodePage
{
public:
    // The code page of codec, or null when its files must be decoded to be searched. Made
    // once per codec, for every thread.
    static const CByteCodePage *Of(QTextCodec *codec);

    QTextCodec *Codec() const { return m_pCodec; }
    // Every byte is one character of one UTF-16 unit.
    bool SingleByte() const { return m_singleByte; }
    // Every ASCII byte is the character of the same value (not so for a few control characters
    // in some forms; printable ones and line breaks always are).
    bool AsciiAsItself() const { return m_asciiAsItself; }

    enum class EEncode {
        Encoded,   // bytes holds the text in the only form its characters have
        Absent,    // a character of the text is in no text of this code page
        Ambiguous, // a character has no form, or more than one: the text must be decoded
    };
    // The bytes of text (UTF-16 units) in this code page.
    EEncode Encode(const FindString &text, std::string &bytes) const;

    // For a search without case in a single-byte code page: the byte of each character of
    // text lowered (the least byte that lowers to it), and fold, which takes every byte to
    // the byte of its lowered character; Absent when a lowered character is in no text.
    EEncode EncodeLowered(const FindString &text, std::string &bytes) const;
    const uint8_t *Fold() const { return m_fold; }
    // Single-byte code pages: the UTF-16 unit each byte decodes to (null for other forms).
    const unsigned short *Units() const { return m_singleByte ? m_units : nullptr; }

    // Walks the characters from p, which starts one, up to to: fewer grows by how many
    // fewer UTF-16 units than bytes they decode to. Returns where the walk ended: to, or past
    // it when to is inside a character, or the start of a byte sequence that is no character
    // of this code page (valid false); end bounds the last character.
    const unsigned char *Walk(const unsigned char *p,
                              const unsigned char *to,
                              const unsigned char *end,
                              int64_t &fewer,
                              bool &valid) const;

private:
    explicit CByteCodePage(QTextCodec *codec);
    bool Build(bool multiByte);
    // The length of the character of more than two bytes at p (0: none), with its units.
    int LongForm(const unsigned char *p, const unsigned char *end, unsigned &units) const;

    enum EKind : uint8_t {
        K_NONE,   // starts no character
        K_SINGLE, // a character of its own, one unit
        K_LEAD,   // starts a character of two or more bytes
    };
    enum class ELong {
        None,
        FourBytes,  // GB18030: lead, 0x30..0x39, 0x81..0xFE, 0x30..0x39
        ThreeBytes, // EUC-JP: 0x8F, then two bytes 0xA1..0xFE
    };

    QTextCodec *m_pCodec;
    bool m_singleByte = false;
    bool m_asciiAsItself = false;
    ELong m_long = ELong::None;
    uint8_t m_kind[256] = {};
    // By lead << 8 | next byte: the units of that pair's character, 0 when it is none.
    std::vector<uint8_t> m_pairUnits;
    // The units of the long forms: GB18030's four bytes below 0x85 (the basic plane), EUC-JP's
    // three bytes by second << 8 | third.
    std::vector<uint8_t> m_longUnits;
    // By UTF-16 unit (the first of a pair): how many byte sequences of one or two bytes (or
    // EUC-JP's three) decode to it, up to 2.
    std::vector<uint8_t> m_forms;
    // Single-byte code pages: each byte's character lowered, and the least byte of the same
    // lowered character.
    ushort m_units[256] = {};
    ushort m_lowered[256] = {};
    uint8_t m_fold[256] = {};
    bool m_supplementaryFour = false; // GB18030's four bytes from 0x90 read as the planes above
};

} // namespace Find
} // namespace TE
