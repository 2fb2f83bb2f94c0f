#include "ByteSearch.h"

#include "CodePage.h"
#include "FileList.h"
#include "FindOutput.h"

#include "App/Document/EncodingGuess.h"
#include "nativedlg/TextFile.h"

#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TE {
namespace Find {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        p = SkipAscii(p, end);
        if (p == end)
            break;
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        auto follows = [&](int n) {
            if (end - p <= n)
                return false;
            for (int k = 1; k <= n; ++k) {
                if ((p[k] & 0xC0) != 0x80)
                    return false;
            }
            return true;
        };
        if (c < 0xC2) // a continuation byte, or a lead of an overlong form
            return false;
        if (c < 0xE0) {
            if (!follows(1))
                return false;
            p += 2;
        } else if (c < 0xF0) {
            if (!follows(2) || (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))
                return false;
            p += 3;
        } else if (c < 0xF5) {
            if (!follows(3) || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

#if defined(__SSE2__)
// The sum of the sixteen byte counters.
inline size_t Sum(__m128i counters)
{
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
}
#endif

template <bool withCR>
void Count(const unsigned char *p, const unsigned char *end, SByteCounts &c)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time into byte counters, summed before they can overflow. A
    // comparison gives -1 where it holds, so subtracting it counts.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const __m128i belowLead = _mm_set1_epi8(-64); // 0x80..0xBF are below 0xC0 as signed bytes
    const __m128i aboveF0 = _mm_set1_epi8(-17);   // 0xF0..0xFF are above 0xEF and below 0
    const ptrdiff_t step = withCR ? 17 : 16;      // the "\r\n" check reads one byte further
    while (end - p >= step) {
        __m128i nLf = zero, nCr = zero, nCrLf = zero, nCont = zero, nLead = zero;
        for (int i = 0; i < 255 && end - p >= step; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            nLf = _mm_sub_epi8(nLf, _mm_cmpeq_epi8(v, lf));
            if (withCR) {
                const __m128i isCr = _mm_cmpeq_epi8(v, cr);
                const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
                nCr = _mm_sub_epi8(nCr, isCr);
                nCrLf = _mm_sub_epi8(nCrLf, _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lf)));
            }
            if (_mm_movemask_epi8(v)) {
                c.high = true;
                nCont = _mm_sub_epi8(nCont, _mm_cmplt_epi8(v, belowLead));
                nLead = _mm_sub_epi8(nLead, _mm_and_si128(_mm_cmpgt_epi8(v, aboveF0), _mm_cmplt_epi8(v, zero)));
            }
        }
        c.lf += Sum(nLf);
        if (withCR) {
            c.cr += Sum(nCr);
            c.crlf += Sum(nCrLf);
        }
        c.continuation += Sum(nCont);
        c.fourByteLead += Sum(nLead);
    }
#endif
    for (; p < end; ++p) {
        const unsigned b = *p;
        if (b == '\n') {
            ++c.lf;
        } else if (withCR && b == '\r') {
            ++c.cr;
            if (p + 1 < end && p[1] == '\n')
                ++c.crlf;
        } else if (b >= 0x80) {
            c.high = true;
            if (b < 0xC0)
                ++c.continuation;
            else if (b >= 0xF0)
                ++c.fourByteLead;
        }
    }
}

// The first place of needle in [from, end): sixteen places at a time are tested for the
// needle's first and last bytes, and only those that hold both are compared whole.
const unsigned char *FindNeedle(const unsigned char *from, const unsigned char *end, const std::string &needle)
{
    const size_t m = needle.size();
    if (m == 0 || static_cast<size_t>(end - from) < m)
        return nullptr;
    const auto *n = reinterpret_cast<const unsigned char *>(needle.data());
    if (m == 1)
        return static_cast<const unsigned char *>(std::memchr(from, n[0], static_cast<size_t>(end - from)));
    const unsigned char *p = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(n[0]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(n[m - 1]));
    while (static_cast<size_t>(end - p) >= m - 1 + 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(p + bit + 1, n + 1, m - 2) == 0)
                return p + bit;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    return static_cast<const unsigned char *>(memmem(p, static_cast<size_t>(end - p), n, m));
}

// Gives a helper's buffer back once the search of a file that grew it large is over.
struct STrimLarge
{
    std::vector<unsigned char> &buffer;
    ~STrimLarge()
    {
        if (buffer.capacity() > (size_t(1) << 22))
            std::vector<unsigned char>().swap(buffer);
    }
};

// out[i] = fold[p[i]].
void FoldBytes(const unsigned char *__restrict p,
               size_t n,
               const uint8_t *__restrict fold,
               unsigned char *__restrict out)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        out[i] = fold[p[i]];
        out[i + 1] = fold[p[i + 1]];
        out[i + 2] = fold[p[i + 2]];
        out[i + 3] = fold[p[i + 3]];
    }
    for (; i < n; ++i)
        out[i] = fold[p[i]];
}

// Whether fold takes each ASCII letter to its capital, every other ASCII byte to itself and
// every byte above 0x7F to a byte above 0x7F.
bool FoldsAsciiToCapitals(const uint8_t *fold)
{
    for (int b = 0; b < 0x100; ++b) {
        const bool lower = b >= 'a' && b <= 'z';
        if (b < 0x80 ? fold[b] != (lower ? b - 0x20 : b) : fold[b] < 0x80)
            return false;
    }
    return true;
}

// ASCII letters of [p, p + n) as capitals into out, every other byte as it is.
void CapitalizeAscii(const unsigned char *p, size_t n, unsigned char *out)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Bytes above 0x7F are below 'a' as signed bytes.
    const __m128i beforeA = _mm_set1_epi8('a' - 1);
    const __m128i afterZ = _mm_set1_epi8('z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(v, beforeA), _mm_cmplt_epi8(v, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         _mm_sub_epi8(v, _mm_and_si128(lower, caseBit)));
    }
#endif
    for (; i < n; ++i)
        out[i] = static_cast<unsigned char>(p[i] >= 'a' && p[i] <= 'z' ? p[i] - 0x20 : p[i]);
}

bool Ascii(const unsigned char *p, const unsigned char *end)
{
    return TE::Encoding::IsAscii(reinterpret_cast<const char *>(p), end - p);
}

// The multi-byte forms whose characters are one to four bytes told by the bytes themselves
// (no shift states), and the long forms among them.
enum class EMultiByte { None, Pairs, EucJp, Gb18030 };
EMultiByte MultiByteOf(QTextCodec *codec)
{
    const QByteArray name = codec->name().toUpper();
    if (!IsMultiByteForm(name))
        return EMultiByte::None;
    if (name == "EUC-JP")
        return EMultiByte::EucJp;
    return name == "GB18030" ? EMultiByte::Gb18030 : EMultiByte::Pairs;
}

// Adds to byChar (one list per unit of text) each form of n bytes in joined (one after
// another) that codec reads, followed by a line break, as that unit alone; false when a form
// reads as more than one character with one of text's among them, unless those are what its
// bytes read as one by one (alone holds what each byte reads as, once the forms of one byte
// are taken).
bool TakeForms(QTextCodec *codec,
               const QByteArray &joined,
               int n,
               const FindString &text,
               std::vector<QString> &alone,
               std::vector<std::vector<std::string>> &byChar)
{
    QByteArray lines;
    lines.reserve(joined.size() / n * (n + 1));
    for (int at = 0; at < joined.size(); at += n) {
        lines.append(joined.constData() + at, n);
        lines.append('\n');
    }
    const QString decoded = codec->toUnicode(lines);
    const int count = joined.size() / n;
    std::vector<bool> inText(0x10000);
    for (const wchar_t unit : text)
        inText[static_cast<unsigned>(unit)] = true;
    // Line breaks are never part of a character in these forms; else each is read alone.
    const bool kept = decoded.count(QLatin1Char('\n')) == count;
    int from = 0;
    for (int i = 0; i < count; ++i) {
        const char *form = joined.constData() + i * n;
        QString read;
        QStringRef part;
        if (kept) {
            const int to = decoded.indexOf(QLatin1Char('\n'), from);
            part = QStringRef(&decoded, from, to - from);
            from = to + 1;
        } else {
            read = codec->toUnicode(QByteArray(form, n) + '\n');
            if (!read.endsWith(QLatin1Char('\n')))
                return false;
            part = QStringRef(&read, 0, read.size() - 1);
        }
        if (n == 1)
            alone[static_cast<unsigned char>(form[0])] = part.toString();
        if (std::none_of(part.begin(), part.end(), [&](QChar c) { return inText[c.unicode()]; }))
            continue;
        bool apart = false;
        for (size_t k = 0; k < text.size(); ++k) {
            const QChar unit(static_cast<ushort>(text[k]));
            if (apart || !part.contains(unit))
                continue;
            if (part.size() == 1) {
                byChar[k].emplace_back(form, static_cast<size_t>(n));
                continue;
            }
            QString bytes;
            for (int b = 0; b < n; ++b)
                bytes += alone[static_cast<unsigned char>(form[b])];
            if (n == 1 || part != bytes)
                return false;
            apart = true;
        }
    }
    return true;
}

// The forms of text in codec, added to forms; false when they cannot be told.
bool AddForms(const FindString &text, QTextCodec *codec, std::vector<std::string> &forms)
{
    if (codec->mibEnum() == 106) {
        forms.push_back(ToUtf8(text));
        return true;
    }
    for (const wchar_t unit : text) {
        if (static_cast<unsigned>(unit) > 0xFFFF || QChar::isSurrogate(static_cast<uint>(unit)))
            return false;
    }
    std::vector<std::vector<std::string>> byChar(text.size());
    std::vector<QString> alone(256);
    QByteArray joined;
    for (int b = 1; b < 256; ++b)
        joined.append(static_cast<char>(b));
    // A code page read a byte at a time gives each byte the same character alone as among
    // the others.
    const QString whole = codec->toUnicode(joined);
    bool singleByte = whole.size() == joined.size();
    for (int b = 1; b < 256 && singleByte; ++b) {
        const QString one = codec->toUnicode(joined.constData() + b - 1, 1);
        singleByte = one.size() == 1 && one[0] == whole[b - 1];
    }
    const EMultiByte multi = singleByte ? EMultiByte::None : MultiByteOf(codec);
    if (!singleByte && multi == EMultiByte::None)
        return false;
    if (!TakeForms(codec, joined, 1, text, alone, byChar))
        return false;
    if (multi != EMultiByte::None) {
        QByteArray pairs;
        for (int lead = 0x80; lead < 0x100; ++lead) {
            for (int trail = 1; trail < 0x100; ++trail) {
                if (trail == '\n' || trail == '\r')
                    continue;
                pairs.append(static_cast<char>(lead));
                pairs.append(static_cast<char>(trail));
            }
        }
        if (!TakeForms(codec, pairs, 2, text, alone, byChar))
            return false;
        QByteArray longer;
        if (multi == EMultiByte::EucJp) {
            for (int b2 = 0xA1; b2 <= 0xFE; ++b2)
                longer += EucJpThreeByteForms(b2);
            if (!TakeForms(codec, longer, 3, text, alone, byChar))
                return false;
        } else if (multi == EMultiByte::Gb18030) {
            // The basic plane's four-byte forms (all below 0x85); those from 0x90 are of the
            // planes above.
            for (int b1 = 0x81; b1 <= 0x84; ++b1) {
                for (int b2 = 0x30; b2 <= 0x39; ++b2)
                    longer += Gb18030FourByteForms(b1, b2);
            }
            if (!TakeForms(codec, longer, 4, text, alone, byChar))
                return false;
        }
    }
    // Every way of writing the text, when there are few.
    std::vector<std::string> ways{std::string()};
    for (const std::vector<std::string> &options : byChar) {
        if (options.empty())
            return true; // in no text of this codec
        if (ways.size() * options.size() > 64)
            return false;
        std::vector<std::string> longerWays;
        for (const std::string &way : ways) {
            for (const std::string &option : options)
                longerWays.push_back(way + option);
        }
        ways = std::move(longerWays);
    }
    forms.insert(forms.end(), ways.begin(), ways.end());
    return true;
}

} // namespace

CNeedleForms::CNeedleForms(const FindString &text, std::function<std::vector<QByteArray>()> names)
{
    // Made when the first file asks, on its thread: a tree of ASCII and UTF-8 files never
    // needs them, and opening the codecs takes longer than searching many a tree.
    m_forms
        = std::async(std::launch::deferred, [text, names] {
              static QTextCodec *const cp1252 = QTextCodec::codecForName("windows-1252");
              std::vector<QTextCodec *> codecs{cp1252};
              for (const QByteArray &name : names()) {
                  QTextCodec *codec = TE::Encoding::CodecNamed(name);
                  codecs.push_back(codec ? codec : cp1252);
              }
              std::sort(codecs.begin(), codecs.end());
              codecs.erase(std::unique(codecs.begin(), codecs.end()), codecs.end());
              SForms made;
              if (!cp1252)
                  return made;
              // Each codec on a thread of its own.
              std::vector<std::future<SForms>> parts;
              for (QTextCodec *codec : codecs) {
                  parts.push_back(std::async(std::launch::async, [&text, codec] {
                      SForms part;
                      part.known = AddForms(text, codec, part.forms);
                      return part;
                  }));
              }
              made.known = true;
              for (std::future<SForms> &part : parts) {
                  SForms got = part.get();
                  made.known = made.known && got.known;
                  made.forms.insert(made.forms.end(), got.forms.begin(), got.forms.end());
              }
              std::sort(made.forms.begin(), made.forms.end());
              made.forms.erase(std::unique(made.forms.begin(), made.forms.end()), made.forms.end());
              return made;
          }).share();
}

bool CNeedleForms::MayHold(const unsigned char *begin, const unsigned char *end) const
{
    const SForms &made = m_forms.get();
    const size_t size = static_cast<size_t>(end - begin);
    if (!made.known || std::memchr(begin, 0x1B, size) || memmem(begin, size, "~{", 2))
        return true;
    return std::any_of(made.forms.begin(), made.forms.end(), [&](const std::string &form) {
        return FindNeedle(begin, end, form) != nullptr;
    });
}

SByteCounts CountBytes(const unsigned char *begin, const unsigned char *end, bool withCR)
{
    SByteCounts counts;
    if (withCR)
        Count<true>(begin, end, counts);
    else
        Count<false>(begin, end, counts);
    return counts;
}

bool ByteSearchable(const FindString &findText)
{
    if (findText.empty())
        return false;
    for (size_t i = 0; i < findText.size(); ++i) {
        const unsigned c = static_cast<unsigned>(findText[i]);
        if (c == 0 || c == L'\n' || c == L'\r' || c > 0xFFFF)
            return false;
        // Characters beyond the basic plane stand as pairs of surrogates; a lone one is in
        // no decoded text.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == findText.size() || static_cast<unsigned>(findText[i + 1]) < 0xDC00
                || static_cast<unsigned>(findText[i + 1]) > 0xDFFF)
                return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

EByteSearch SearchFileBytes(const QString &name,
                            const std::string &needle,
                            qint64 maxSize,
                            std::vector<SFileHit> &hits,
                            const FileEncodingDetector &detect,
                            long maxHits)
{
    SByteQuery query;
    query.needle = needle;
    return SearchFileBytes(name, query, maxSize, hits, detect, maxHits);
}

EByteSearch SearchFileBytes(const QString &name,
                            const SByteQuery &query,
                            qint64 maxSize,
                            std::vector<SFileHit> &hits,
                            const FileEncodingDetector &detect,
                            long maxHits,
                            std::optional<QByteArray> *detected)
{
    if (detected)
        detected->reset();
    const bool utf8Only = static_cast<bool>(detect);
    hits.clear();
    const QByteArray native = EncodeFileName(name);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return EByteSearch::CannotRead; // searched as an empty text
    struct SClose
    {
        int fd;
        ~SClose() { ::close(fd); }
    } closeOnReturn{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return EByteSearch::NeedsText;
    if (maxSize >= 0 && info.st_size > maxSize)
        return EByteSearch::TooLarge;
    if (info.st_size > kMaxSearchedFileSize * 2)
        return EByteSearch::NeedsText;
    const size_t size = static_cast<size_t>(info.st_size);
    // One buffer per helper thread, kept from file to file unless a large file grew it: a
    // buffer given back and taken again costs every thread of the process a flush of its
    // address translations. It grows only to what is read: a binary file's start alone.
    thread_local std::vector<unsigned char> buffer;
    STrimLarge trimOnReturn{buffer};
    // The room is reserved in powers of two and cleared only as far as a file reaches: pages
    // are taken for the bytes files need, and taken by this clearing rather than in the read,
    // where the system takes them under a lock all threads of the process share.
    auto room = [&](size_t bytes) {
        if (buffer.size() < bytes) {
            if (buffer.capacity() < bytes) {
                size_t grown = size_t(1) << 16;
                while (grown < bytes)
                    grown *= 2;
                buffer.reserve(grown);
            }
            buffer.resize(bytes);
        }
    };
    // Reads on to target bytes; false on an error. A regular file gives less than asked
    // only at its end.
    size_t got = 0;
    bool atEnd = false;
    auto readTo = [&](size_t target) {
        while (got < target && !atEnd) {
            const size_t wanted = target - got;
            const ssize_t n = ::read(fd, buffer.data() + got, wanted);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            got += static_cast<size_t>(n);
            atEnd = n == 0 || static_cast<size_t>(n) < wanted;
        }
        return true;
    };
    // The classification reads only the start: a binary file is not read further. A file
    // no longer than the start is read whole at once, with the byte that tells it grew.
    const size_t probe = std::min(size, static_cast<size_t>(TE::Encoding::kContentProbe));
    const size_t first = probe < size ? probe : size + 1;
    room(first);
    if (!readTo(first))
        return EByteSearch::CannotRead;
    if (got < probe || (probe == size && got != size))
        return EByteSearch::NeedsText;
    const unsigned char *begin = buffer.data();
    const unsigned char *end = begin + size;
    auto startsWith = [&](const char *mark, size_t n) { return size >= n && std::memcmp(begin, mark, n) == 0; };
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2))
        return EByteSearch::NeedsText;
    switch (TE::Encoding::ClassifyContent(reinterpret_cast<const char *>(begin), static_cast<qint64>(size))) {
    case TE::Encoding::EContent::Text: break;
    case TE::Encoding::EContent::Binary: return EByteSearch::Binary;
    case TE::Encoding::EContent::Archive: return EByteSearch::Archive;
    }
    // One byte more than the size tells a file that grew since.
    room(size + 1);
    if (!readTo(size + 1))
        return EByteSearch::CannotRead;
    if (got != size)
        return EByteSearch::NeedsText;
    begin = buffer.data();
    end = begin + size;
    // A text with zero bytes is in a wide form; escapes switch ISO-2022-JP to characters made
    // of ASCII bytes.
    if (std::memchr(begin, 0, size) || (utf8Only && std::memchr(begin, 0x1B, size)))
        return EByteSearch::NeedsText;
    const bool bom = startsWith("\xEF\xBB\xBF", 3);
    const unsigned char *text = begin + (bom ? 3 : 0);
    const std::string &needle = query.needle;
    // A regular expression runs over the characters the bytes decode to: ASCII bytes as
    // they are, valid UTF-8 through its units. Line breaks other than "\n" would read
    // differently once made uniform.
    const bool regex = query.IsRegex();
    EByteText kind = EByteText::Ascii;
    int utf8 = -1;
    // As the find text's bytes, a regular expression's first characters stand in the bytes of
    // every encoding read here wherever they stand in the decoded text.
    if (regex && !query.prefix.empty() && !FindNeedle(text, end, query.prefix))
        return EByteSearch::Searched;
    // The encoding a file in neither ASCII nor UTF-8 is read in, told once: the one detect
    // names, else windows-1252.
    static QTextCodec *const cp1252 = QTextCodec::codecForName("windows-1252");
    QTextCodec *fileCodec = nullptr;
    auto told = [&] {
        if (fileCodec)
            return fileCodec;
        fileCodec = cp1252;
        if (detect) {
            const QByteArray found
                = detect(QByteArray::fromRawData(reinterpret_cast<const char *>(begin),
                                                 static_cast<int>(size)),
                         name);
            if (detected)
                *detected = found;
            if (QTextCodec *named = TE::Encoding::CodecNamed(found))
                fileCodec = named;
        }
        return fileCodec;
    };
    const CByteCodePage *page = nullptr;
    if (regex) {
        if (std::memchr(text, '\r', static_cast<size_t>(end - text)))
            return EByteSearch::NeedsText;
        if (!Ascii(text, end)) {
            if (ValidUtf8(text, end)) {
                kind = EByteText::Utf8;
                utf8 = 1;
            } else {
                // A single-byte code page that holds ASCII as itself is read a unit per
                // byte; other encodings are decoded.
                if (bom)
                    return EByteSearch::NeedsText;
                page = CByteCodePage::Of(told());
                if (!page || !page->Units() || !page->AsciiAsItself())
                    return EByteSearch::NeedsText;
                kind = EByteText::CodePage;
                utf8 = 0;
            }
        }
    }
    // Characters beyond ASCII are searched as their UTF-8 bytes in valid UTF-8 texts; other
    // texts hold them in other bytes, or none. So do control characters, which a few
    // encodings move to other bytes: the file's encoding is told before those are searched.
    const bool caseless = query.caseless && !regex;
    const bool wideNeedle
        = !regex && !caseless && std::any_of(needle.begin(), needle.end(), [](char c) {
              const auto b = static_cast<unsigned char>(c);
              return b < 0x20 || b >= 0x7F;
          });
    // A file in neither ASCII nor UTF-8 is read in the code page its decoded text would be in,
    // and needle is searched in that code page's bytes (the same bytes for ASCII).
    std::string pageNeedle;
    const std::string *searched = &needle;
    enum class EPage { Taken, Absent, NeedsText };
    auto takePage = [&] {
        if (regex || bom)
            return EPage::NeedsText;
        page = CByteCodePage::Of(told());
        if (!page)
            return EPage::NeedsText;
        switch (caseless ? page->EncodeLowered(FromUtf8(needle), pageNeedle)
                         : page->Encode(FromUtf8(needle), pageNeedle)) {
        case CByteCodePage::EEncode::Encoded:
            break;
        case CByteCodePage::EEncode::Absent:
            return EPage::Absent;
        case CByteCodePage::EEncode::Ambiguous:
            return EPage::NeedsText;
        }
        // Every character of a multi-byte form is checked once, so that each hit's place and
        // line can be told by walking characters.
        if (!page->SingleByte()) {
            int64_t fewer = 0;
            bool valid = false;
            if (page->Walk(text, end, end, fewer, valid) != end || !valid)
                return EPage::NeedsText;
        }
        searched = &pageNeedle;
        return EPage::Taken;
    };
    if (wideNeedle) {
        if (ValidUtf8(text, end)) {
            utf8 = 1;
        } else {
            utf8 = 0;
            // The detector is not asked where no encoding it can name holds the needle.
            if (!bom && query.forms && !query.forms->MayHold(text, end))
                return EByteSearch::Searched;
            const EPage taken = takePage();
            if (taken != EPage::Taken)
                return taken == EPage::Absent ? EByteSearch::Searched : EByteSearch::NeedsText;
        }
    }
    // Without case, the bytes are searched folded, each byte as the byte of its character
    // lowered: ASCII files through windows-1252 (which reads ASCII as itself), single-byte code
    // pages through their own, UTF-8 for an ASCII needle as ASCII. Other needles in UTF-8, and
    // multi-byte forms, are decoded.
    thread_local std::vector<unsigned char> folded;
    STrimLarge trimFoldedOnReturn{folded};
    if (caseless) {
        const CByteCodePage *latin = CByteCodePage::Of(cp1252);
        if (!latin)
            return EByteSearch::NeedsText;
        const size_t length = static_cast<size_t>(end - text);
        if (folded.size() < length)
            folded.resize(length);
        auto foldWith
            = [&](const CByteCodePage *by) { FoldBytes(text, length, by->Fold(), folded.data()); };
        // windows-1252 folds ASCII letters to their capitals and keeps every other byte below
        // or above 0x80: for ASCII the fold is sixteen bytes at a time, and the run of ASCII
        // below is told by it in any text.
        static const bool latinFoldsAscii = FoldsAsciiToCapitals(latin->Fold());
        if (latinFoldsAscii)
            CapitalizeAscii(text, length, folded.data());
        else
            foldWith(latin);
        // Every hit holds the needle's printable ASCII as those bytes in either case, in every
        // encoding read here (no other character lowers to one of them but the Kelvin sign to
        // "k"): a file without the longest run of them has no hit, whatever its encoding.
        const FindString lowered = WStringToLower(FromUtf8(needle));
        FindString run, longest;
        for (const wchar_t c : lowered) {
            if (c >= 0x20 && c < 0x7F && c != L'k') {
                run += c;
                if (run.size() > longest.size())
                    longest = run;
            } else {
                run.clear();
            }
        }
        std::string runBytes;
        if (!longest.empty()
            && latin->EncodeLowered(longest, runBytes) == CByteCodePage::EEncode::Encoded
            && !FindNeedle(folded.data(), folded.data() + length, runBytes))
            return EByteSearch::Searched;
        if (bom)
            return EByteSearch::NeedsText;
        // In valid UTF-8 the bytes below 0x80 are ASCII characters and no other character
        // holds them: an ASCII needle is searched in the ASCII bytes folded, as in an ASCII
        // file, unless the text holds the Kelvin sign where the needle has a "k".
        const bool asciiNeedle = std::all_of(needle.begin(), needle.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        });
        const auto kelvinMatters = [&] {
            return needle.find_first_of("kK") != std::string::npos
                   && memmem(text, static_cast<size_t>(end - text), "\xE2\x84\xAA", 3);
        };
        const bool ascii = Ascii(text, end);
        const bool validUtf8 = !ascii && ValidUtf8(text, end);
        if (ascii || (validUtf8 && asciiNeedle && !kelvinMatters())) {
            utf8 = 1;
            page = latin;
            switch (page->EncodeLowered(FromUtf8(needle), pageNeedle)) {
            case CByteCodePage::EEncode::Encoded:
                break;
            case CByteCodePage::EEncode::Absent:
                return EByteSearch::Searched;
            case CByteCodePage::EEncode::Ambiguous:
                return EByteSearch::NeedsText;
            }
            searched = &pageNeedle;
        } else {
            if (validUtf8)
                return EByteSearch::NeedsText;
            utf8 = 0;
            const EPage taken = takePage();
            if (taken != EPage::Taken)
                return taken == EPage::Absent ? EByteSearch::Searched : EByteSearch::NeedsText;
            if (page != latin || latinFoldsAscii)
                foldWith(page);
        }
    }
    bool split = false;
    const unsigned char *hitEnd = nullptr;
    auto next = [&](const unsigned char *from) -> const unsigned char * {
        if (caseless) {
            const unsigned char *base = folded.data();
            const unsigned char *found
                = FindNeedle(base + (from - text), base + (end - text), *searched);
            found = found ? text + (found - base) : nullptr;
            hitEnd = found ? found + searched->size() : nullptr;
            return found;
        }
        if (!regex) {
            const unsigned char *found = FindNeedle(from, end, *searched);
            hitEnd = found ? found + searched->size() : nullptr;
            return found;
        }
        const unsigned char *s = nullptr;
        switch (RegexSearchBytes(query.pattern,
                                 query.flags,
                                 kind,
                                 text,
                                 end,
                                 from,
                                 s,
                                 hitEnd,
                                 page ? page->Units() : nullptr)) {
        case EByteMatch::Found:
            return s;
        case EByteMatch::None:
            return nullptr;
        case EByteMatch::SplitsCharacter:
            split = true;
            return nullptr;
        }
        return nullptr;
    };
    const unsigned char *hit = next(text);
    if (split)
        return EByteSearch::NeedsText;
    if (!hit)
        return EByteSearch::Searched;
    if (query.wholeWord && !regex)
        return EByteSearch::NeedsText;

    // Whether the file is UTF-8 (else windows-1252) matters only once a byte above 0x7F is
    // counted or shown.
    auto isUtf8 = [&] {
        if (utf8 < 0)
            utf8 = ValidUtf8(text, end) ? 1 : 0;
        return utf8 == 1;
    };
    if (!isUtf8() && !page && (utf8Only || !bom)) {
        const EPage taken = takePage();
        if (taken != EPage::Taken)
            return taken == EPage::Absent ? EByteSearch::Searched : EByteSearch::NeedsText;
        // An ASCII needle has the same bytes in every code page read here.
        if (pageNeedle != needle)
            return EByteSearch::NeedsText;
    }
    const bool multiByte = page && !page->SingleByte();
    int needleUnits = static_cast<int>(caseless ? FromUtf8(needle).size() : needle.size());
    if (wideNeedle) {
        const auto *n = reinterpret_cast<const unsigned char *>(needle.data());
        const SByteCounts inNeedle = CountBytes(n, n + needle.size(), false);
        needleUnits
            -= static_cast<int>(inNeedle.continuation) - static_cast<int>(inNeedle.fourByteLead);
    }
    const bool hasCR = std::memchr(text, '\r', static_cast<size_t>(end - text)) != nullptr;
    // The text before pos is counted: its UTF-16 units with each line break as one, and the
    // line pos is on with where it starts.
    const unsigned char *pos = text;
    int64_t units = 0;
    int line = 0;
    const unsigned char *lineStart = text;
    int64_t lineStartUnits = 0;
    // Counts [pos, to) and moves pos there; false when the file must be decoded first (a byte
    // above 0x7F in a file with a UTF-8 mark that is not UTF-8).
    // In a multi-byte form, a place inside a character sets inside and leaves pos as it was.
    bool inside = false;
    auto advance = [&](const unsigned char *to) {
        const SByteCounts counts = CountBytes(pos, to, hasCR);
        int64_t n = (to - pos) - static_cast<int64_t>(counts.crlf);
        if (counts.high) {
            if (isUtf8()) {
                n -= static_cast<int64_t>(counts.continuation) - static_cast<int64_t>(counts.fourByteLead);
            } else if (multiByte) {
                int64_t fewer = 0;
                bool valid = false;
                if (page->Walk(pos, to, end, fewer, valid) != to) {
                    inside = valid;
                    return valid;
                }
                n -= fewer;
            } else if (bom) {
                return false;
            }
        }
        units += n;
        line += static_cast<int>(counts.lf + counts.cr - counts.crlf);
        pos = to;
        return true;
    };
    const unsigned char *lastLineStart = nullptr;
    for (; hit && (maxHits < 0 || static_cast<long>(hits.size()) < maxHits); hit = next(hitEnd)) {
        // The hit's length in UTF-16 units.
        int length = regex ? static_cast<int>(hitEnd - hit) : needleUnits;
        if (regex && kind == EByteText::Utf8) {
            const SByteCounts inHit = CountBytes(hit, hitEnd, false);
            length -= static_cast<int>(inHit.continuation) - static_cast<int>(inHit.fourByteLead);
        }
        // A hit never starts inside "\r\n" or inside a character, so neither is split here.
        const size_t span = static_cast<size_t>(hit - pos);
        const unsigned char *lastBreak = static_cast<const unsigned char *>(memrchr(pos, '\n', span));
        if (hasCR) {
            const unsigned char *from = lastBreak ? lastBreak + 1 : pos;
            if (auto *lastCr = static_cast<const unsigned char *>(memrchr(from, '\r', static_cast<size_t>(hit - from))))
                lastBreak = lastCr;
        }
        if (lastBreak) {
            if (!advance(lastBreak + 1))
                return EByteSearch::NeedsText;
            lineStart = pos;
            lineStartUnits = units;
        }
        if (!advance(hit))
            return EByteSearch::NeedsText;
        if (inside) {
            // The needle's bytes end one character and start the next: no hit.
            inside = false;
            hitEnd = hit + 1;
            continue;
        }
        const int column = static_cast<int>(units - lineStartUnits);
        if (lineStart == lastLineStart) {
            // Another hit on the same line: its text is that of the hit before.
            hits.push_back(SFileHit{static_cast<int>(lineStartUnits) + column, FindString(), STextPoint{column, line}, true,
                                    length});
            continue;
        }

        // The line's bytes, enough for the kept characters.
        // (A character is at most four bytes; a multi-byte form's line is cut after a whole
        // character's worth more, so that a character cut at the end stays beyond the kept ones.)
        const unsigned char *limit = lineStart
                                     + std::min(static_cast<size_t>(end - lineStart),
                                                kMaxHitLineText * 4 + (multiByte ? 4 : 0));
        const unsigned char *lineEnd = static_cast<const unsigned char *>(std::memchr(lineStart, '\n', static_cast<size_t>(limit - lineStart)));
        if (!lineEnd)
            lineEnd = limit;
        if (hasCR) {
            if (auto *cr = static_cast<const unsigned char *>(std::memchr(lineStart, '\r', static_cast<size_t>(lineEnd - lineStart))))
                lineEnd = cr;
        }
        FindString lineText;
        {
            const size_t kept = std::min(static_cast<size_t>(lineEnd - lineStart), kMaxHitLineText + 1);
            if (Ascii(lineStart, lineStart + kept) && (!page || page->AsciiAsItself())) {
                lineText.assign(lineStart, lineStart + kept);
            } else {
                if (!isUtf8() && bom)
                    return EByteSearch::NeedsText;
                const auto *raw = reinterpret_cast<const char *>(lineStart);
                const int length = static_cast<int>(lineEnd - lineStart);
                lineText = FromQString(
                    utf8 == 1 ? QString::fromUtf8(raw, length)
                              : (page ? page->Codec() : cp1252)->toUnicode(raw, length));
            }
            if (lineText.size() > kMaxHitLineText)
                lineText.resize(kMaxHitLineText);
            lastLineStart = lineStart;
        }
        if (lineText.size() < kMaxHitLineText && lineEnd < end && (*lineEnd == '\n' || *lineEnd == '\r'))
            lineText += L'\n';
        hits.push_back(
            SFileHit{static_cast<int>(lineStartUnits) + column, std::move(lineText), STextPoint{column, line}, false, length});
    }
    if (split)
        return EByteSearch::NeedsText;
    return EByteSearch::Searched;
}

} // namespace Find
} // namespace TE
