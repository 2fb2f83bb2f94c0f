/*
 * Learns from a QTextCodec which byte sequences of an encoding are one character and how many
 * UTF-16 units each reads as, so that raw bytes can be measured without decoding them. Of hands
 * out one shared page per codec, and Build fills its tables by decoding candidate sequences and
 * noting what comes back. After that the tables are only read: Walk steps over a file's bytes with
 * them, and Encode and EncodeLowered turn find text into bytes. Encode leans on Walk and on the
 * counts in m_forms to refuse a character that may have more than one form.
 */
#include "CodePage.h"

#include <QString>
#include <QTextCodec>
#include <QVector>

#include <map>
#include <memory>
#include <mutex>

namespace TE {
namespace Find {

namespace {

enum class EFamily {
    None,
    SingleByte,
    MultiByte,
};

// The encodings read here by name: single-byte code pages, and the multi-byte forms whose
// characters are told by their own bytes (no shift states). Others are decoded.
EFamily FamilyOf(const QByteArray &name)
{
    // Codec names are compared in upper case, so "Shift_JIS" matches "SHIFT_JIS" below.
    const QByteArray n = name.toUpper();
    if (n.startsWith("WINDOWS-125") || n.startsWith("ISO-8859-") || n == "KOI8-R" || n == "KOI8-U")
        return EFamily::SingleByte;
    static const char *const multi[] = {"SHIFT_JIS",
                                        "EUC-KR",
                                        "EUC-JP",
                                        "GB18030",
                                        "GBK",
                                        "GB2312",
                                        "BIG5",
                                        "BIG5-HKSCS",
                                        "WINDOWS-949"};
    for (const char *m : multi) {
        if (n == m)
            return EFamily::MultiByte;
    }
    return EFamily::None;
}

// The units of one character followed by "\n" and "A" as the codec decodes them alone:
// 1 or 2 (a surrogate pair), 0 when the bytes are not one character that leaves the bytes
// after it as they are.
unsigned UnitsOf(QTextCodec *codec, const char *bytes, int n, QChar &first)
{
    // The longest forms tried have four bytes, which with the two marker bytes makes six.
    char buffer[8];
    for (int i = 0; i < n; ++i)
        buffer[i] = bytes[i];
    // The marker shows whether the bytes reach beyond themselves. Shift_JIS 0x81 before "A" (0x41)
    // forms one character with it, so the "A" is gone from the result and the answer is 0.
    buffer[n] = 'A';
    buffer[n + 1] = '\n';
    const QString d = codec->toUnicode(buffer, n + 2);
    if (d.size() == 3 && d[1] == QLatin1Char('A') && d[2] == QLatin1Char('\n')
        && !d[0].isSurrogate()) {
        first = d[0];
        return 1;
    }
    if (d.size() == 4 && d[2] == QLatin1Char('A') && d[3] == QLatin1Char('\n')
        && d[0].isHighSurrogate() && d[1].isLowSurrogate()) {
        first = d[0];
        return 2;
    }
    return 0;
}

// UnitsOf for many byte sequences of the same length n (forms holds them one after another),
// decoded in one go when the codec leaves every "A\n" after them in place, else one by one.
void UnitsOfMany(QTextCodec *codec,
                 const QByteArray &forms,
                 int n,
                 std::vector<unsigned> &units,
                 std::vector<QChar> &firsts)
{
    const int count = forms.size() / n;
    units.assign(static_cast<size_t>(count), 0);
    firsts.assign(static_cast<size_t>(count), QChar());
    QByteArray joined;
    joined.reserve(count * (n + 2));
    for (int i = 0; i < count; ++i) {
        joined.append(forms.constData() + i * n, n);
        joined.append("A\n", 2);
    }
    const QString d = codec->toUnicode(joined);
    // A form that swallows its "\n", or reads as one, changes the number of pieces. Pieces could
    // then no longer be matched to forms by index, so the whole batch is read again one by one.
    const QVector<QStringRef> pieces = d.splitRef(QLatin1Char('\n'));
    if (pieces.size() == count + 1 && pieces.last().isEmpty()) {
        for (int i = 0; i < count; ++i) {
            const QStringRef &piece = pieces[i];
            // The form took the "A" or changed it, so its units stay 0.
            if (piece.isEmpty() || piece.at(piece.size() - 1) != QLatin1Char('A'))
                continue;
            if (piece.size() == 2 && !piece.at(0).isSurrogate())
                units[static_cast<size_t>(i)] = 1;
            else if (piece.size() == 3 && piece.at(0).isHighSurrogate()
                     && piece.at(1).isLowSurrogate())
                units[static_cast<size_t>(i)] = 2;
            // This is set even where units stayed 0, so a caller must look at units before it uses
            // firsts.
            firsts[static_cast<size_t>(i)] = piece.at(0);
        }
        return;
    }
    for (int i = 0; i < count; ++i)
        units[static_cast<size_t>(i)]
            = UnitsOf(codec, forms.constData() + i * n, n, firsts[static_cast<size_t>(i)]);
}

} // namespace

bool IsMultiByteForm(const QByteArray &name)
{
    return FamilyOf(name) == EFamily::MultiByte;
}

// The 126 * 10 forms come with the fourth byte running fastest, so form i has third byte 0x81 + i
// / 10 and fourth byte 0x30 + i % 10. Build and LongForm index m_longUnits in this same order; a
// change here must be made there too.
QByteArray Gb18030FourByteForms(int first, int second)
{
    QByteArray forms;
    for (int b3 = 0x81; b3 <= 0xFE; ++b3) {
        for (int b4 = 0x30; b4 <= 0x39; ++b4) {
            const char form[4] = {static_cast<char>(first),
                                  static_cast<char>(second),
                                  static_cast<char>(b3),
                                  static_cast<char>(b4)};
            forms.append(form, 4);
        }
    }
    return forms;
}

// Form i ends in byte 0xA1 + i, which Build relies on when it stores the results.
QByteArray EucJpThreeByteForms(int second)
{
    QByteArray forms;
    for (int b3 = 0xA1; b3 <= 0xFE; ++b3) {
        const char form[3] = {'\x8F', static_cast<char>(second), static_cast<char>(b3)};
        forms.append(form, 3);
    }
    return forms;
}

CByteCodePage::CByteCodePage(QTextCodec *codec)
    : m_pCodec(codec)
{}

const CByteCodePage *CByteCodePage::Of(QTextCodec *codec)
{
    if (!codec)
        return nullptr;
    // The guard covers the lookup alone: a multi-byte form takes milliseconds to build, and
    // threads that need other code pages build theirs meanwhile.
    struct SSlot
    {
        std::once_flag built;
        // Stays null when the codec is of no family read here or Build refuses it. That outcome is
        // kept, so later calls get null without building again.
        std::unique_ptr<CByteCodePage> page;
    };
    static std::mutex guard;
    // Entries are never removed and each slot is allocated on its own, so a slot pointer stays
    // good after the guard is released, even while other threads add codecs.
    static std::map<QTextCodec *, std::unique_ptr<SSlot>> pages;
    SSlot *slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(guard);
        std::unique_ptr<SSlot> &entry = pages[codec];
        if (!entry)
            entry = std::make_unique<SSlot>();
        slot = entry.get();
    }
    // Threads that ask for the same codec wait here until the first has built it, so none sees a
    // half-filled page.
    std::call_once(slot->built, [slot, codec] {
        std::unique_ptr<CByteCodePage> page(new CByteCodePage(codec));
        const EFamily family = FamilyOf(codec->name());
        if (family != EFamily::None && page->Build(family == EFamily::MultiByte))
            slot->page = std::move(page);
    });
    return slot->page.get();
}

// Fills the tables, or returns false when the codec breaks a rule the searches rest on. It must
// run once on a new page, before any other method, since the counts in m_forms add up.
bool CByteCodePage::Build(bool multiByte)
{
    const QByteArray name = m_pCodec->name().toUpper();
    if (name == "GB18030")
        m_long = ELong::FourBytes;
    else if (name == "EUC-JP")
        m_long = ELong::ThreeBytes;
    const bool gbFamily = name.startsWith("GB");
    // Indexed by lead << 8 | trail, so the pair 0x81 0x40 is at 0x8140. 0 means that the pair is
    // no character.
    m_pairUnits.assign(65536, 0);
    // How many byte forms give a character, by its first UTF-16 unit. Characters beyond the basic
    // plane are counted under their high surrogate, which many of them share.
    m_forms.assign(65536, 0);
    auto count = [this](QChar c) {
        uint8_t &n = m_forms[c.unicode()];
        // Encode needs to tell only none, one and several apart, so the count stops at 2 and
        // cannot wrap round.
        if (n < 2)
            ++n;
    };
    QChar first;
    std::vector<unsigned> units;
    std::vector<QChar> firsts;
    // ASCII bytes are one character each; line breaks and printable characters as themselves
    // (some forms move a few control characters).
    m_asciiAsItself = true;
    for (int b = 1; b < 0x80; ++b) {
        const char byte = static_cast<char>(b);
        if (UnitsOf(m_pCodec, &byte, 1, first) != 1)
            return false;
        if (first.unicode() != b) {
            if (b == '\n' || b == '\r' || (b >= 0x20 && b < 0x7F))
                return false;
            m_asciiAsItself = false;
        }
        m_kind[b] = K_SINGLE;
        count(first);
    }
    m_singleByte = true;
    for (int b = 0x80; b < 0x100; ++b) {
        const char lead = static_cast<char>(b);
        QChar alone;
        // In a multi-byte form a byte that reads as no character alone may take the bytes
        // after it: such a byte is no character here.
        const bool single
            = UnitsOf(m_pCodec, &lead, 1, alone) == 1 && !(multiByte && alone.unicode() == 0xFFFD);
        int pairs = 0;
        const bool longLead = m_long == ELong::ThreeBytes && b == 0x8F;
        if (multiByte && !longLead) {
            // Line breaks are never part of a character here; GB18030's four-byte forms are
            // told by their second byte.
            QByteArray forms;
            // The skipped values leave gaps, so the trail of form i has to be remembered.
            std::vector<int> trails;
            for (int t = 1; t < 0x100; ++t) {
                if (t == '\n' || t == '\r' || (gbFamily && t >= 0x30 && t <= 0x39))
                    continue;
                forms.append(lead);
                forms.append(static_cast<char>(t));
                trails.push_back(t);
            }
            UnitsOfMany(m_pCodec, forms, 2, units, firsts);
            for (size_t i = 0; i < trails.size(); ++i) {
                // A byte that does not belong to the lead is read as a character of its own, which
                // makes the piece too long or of the wrong shape, and its units are 0.
                if (units[i]) {
                    m_pairUnits[static_cast<size_t>(b << 8 | trails[i])]
                        = static_cast<uint8_t>(units[i]);
                    count(firsts[i]);
                    ++pairs;
                }
            }
        }
        // One pair is enough to make a byte a lead, even if it also reads alone. In GB18030 a byte
        // that does not read alone is a lead without any pair, as it may begin four-byte forms
        // only. Shift_JIS 0xB1, a half-width katakana, has no pairs and becomes a single.
        if (pairs || longLead || (m_long == ELong::FourBytes && !single)) {
            m_kind[b] = K_LEAD;
            m_singleByte = false;
        } else if (single) {
            m_kind[b] = K_SINGLE;
            count(alone);
        } else {
            // A byte that is neither gets no kind here. One such byte or one lead is enough to end
            // the single-byte treatment, which needs every byte to be a character.
            m_singleByte = false;
        }
    }
    if (m_long == ELong::FourBytes) {
        // The basic plane's four-byte forms, each read; those of the planes above follow one
        // rule, checked at both ends.
        m_longUnits.assign(4 * 10 * 126 * 10, 0);
        for (int b1 = 0x81; b1 <= 0x84; ++b1) {
            for (int b2 = 0x30; b2 <= 0x39; ++b2) {
                UnitsOfMany(m_pCodec, Gb18030FourByteForms(b1, b2), 4, units, firsts);
                // The first two bytes choose a block of 1260 entries: 0x82 0x31 gives (1 * 10 + 1)
                // * 1260 = 13860.
                const size_t base
                    = static_cast<size_t>(((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 * 10);
                for (size_t i = 0; i < units.size(); ++i) {
                    if (units[i] == 1) {
                        m_longUnits[base + i] = 1;
                        count(firsts[i]);
                    }
                }
            }
        }
        // The first and last four-byte forms above the basic plane must read as U+10000 and
        // U+10FFFF. If not, LongForm accepts none of that range. These forms are not counted in
        // m_forms, which Encode allows for.
        const QString low = m_pCodec->toUnicode("\x90\x30\x81\x30\xE3\x32\x9A\x35");
        m_supplementaryFour = low.size() == 4 && QChar::surrogateToUcs4(low[0], low[1]) == 0x10000
                              && QChar::surrogateToUcs4(low[2], low[3]) == 0x10FFFF;
    } else if (m_long == ELong::ThreeBytes) {
        m_longUnits.assign(65536, 0);
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            UnitsOfMany(m_pCodec, EucJpThreeByteForms(b2), 3, units, firsts);
            for (size_t i = 0; i < units.size(); ++i) {
                if (units[i] == 1) {
                    // The first byte is always 0x8F, so the index needs the other two alone.
                    m_longUnits[static_cast<size_t>(b2 << 8 | static_cast<int>(0xA1 + i))] = 1;
                    count(firsts[i]);
                }
            }
        }
    }
    if (m_singleByte) {
        // Each byte decodes alone, whatever stands before it.
        QByteArray all;
        QString expected;
        for (int b = 1; b < 0x100; ++b) {
            all.append(static_cast<char>(b));
            expected.append(m_pCodec->toUnicode(all.constData() + all.size() - 1, 1));
        }
        // A codec that carries state from one byte to the next would give a different text here,
        // and the page is refused.
        if (m_pCodec->toUnicode(all) != expected)
            return false;
        // Lowered one unit at a time, as a search without case lowers the decoded text.
        m_lowered[0] = 0;
        for (int b = 1; b < 0x100; ++b) {
            // The bytes began at 1, so byte b is at b - 1.
            m_units[b] = expected[b - 1].unicode();
            m_lowered[b] = QChar::toLower(m_units[b]);
        }
        // Each byte folds to the lowest byte with the same lowered character. "A" (0x41) and "a"
        // (0x61) both lower to "a", so both fold to 0x41. The search ends at b itself at the
        // latest.
        for (int b = 0; b < 0x100; ++b) {
            int least = 0;
            while (m_lowered[least] != m_lowered[b])
                ++least;
            m_fold[b] = static_cast<uint8_t>(least);
        }
    }
    return true;
}

// Returns the length in bytes of the three- or four-byte character at p, with its UTF-16 units in
// units, or 0 when there is none or it is cut off by end.
int CByteCodePage::LongForm(const unsigned char *p, const unsigned char *end, unsigned &units) const
{
    units = 0;
    if (m_long == ELong::FourBytes) {
        if (end - p < 4 || p[1] < 0x30 || p[1] > 0x39 || p[2] < 0x81 || p[2] > 0xFE || p[3] < 0x30
            || p[3] > 0x39)
            return 0;
        if (p[0] <= 0x84) {
            // 0x82 0x31 0x82 0x33 gives ((1 * 10 + 1) * 126 + 1) * 10 + 3 = 13873, which is
            // Build's block start 13860 plus form 13.
            units = m_longUnits[static_cast<size_t>(
                (((p[0] - 0x81) * 10 + (p[1] - 0x30)) * 126 + (p[2] - 0x81)) * 10 + (p[3] - 0x30))];
            return units ? 4 : 0;
        }
        if (m_supplementaryFour && p[0] >= 0x90 && p[0] <= 0xE3) {
            // The forms count upwards from U+10000. The last, 0xE3 0x32 0x9A 0x35, gives 1048575
            // (0xFFFFF); the next one would be past U+10FFFF and is refused by the test below.
            const long linear = (((p[0] - 0x90) * 10L + (p[1] - 0x30)) * 126 + (p[2] - 0x81)) * 10
                                + (p[3] - 0x30);
            if (linear < 0x100000) {
                units = 2;
                return 4;
            }
        }
        return 0;
    }
    if (m_long == ELong::ThreeBytes && p[0] == 0x8F && end - p >= 3) {
        units = m_longUnits[static_cast<size_t>(p[1] << 8 | p[2])];
        return units ? 3 : 0;
    }
    return 0;
}

// Steps over whole characters from p, which must be the start of one, until it reaches to. A
// character that begins before to may end after it, up to end, so the result can lie up to three
// bytes beyond to. The bytes passed minus their UTF-16 units are added to fewer, which is not
// reset, so a caller can sum several runs. When bytes are no character, valid is false and the
// result points at them.
const unsigned char *CByteCodePage::Walk(const unsigned char *p,
                                         const unsigned char *to,
                                         const unsigned char *end,
                                         int64_t &fewer,
                                         bool &valid) const
{
    valid = true;
    while (p < to) {
        // A trail byte may have an ASCII value, but it is passed together with its lead below.
        // Starting inside a character would lose that.
        p = SkipAscii(p, to);
        if (p == to)
            break;
        const unsigned b = *p;
        const uint8_t kind = m_kind[b];
        if (kind == K_SINGLE) {
            ++p;
            continue;
        }
        if (kind == K_LEAD) {
            if (end - p >= 2) {
                if (const unsigned units = m_pairUnits[static_cast<size_t>(b << 8 | p[1])]) {
                    // A pair that reads as one unit adds 1, one that reads as a surrogate pair
                    // adds 0.
                    fewer += 2 - static_cast<int64_t>(units);
                    p += 2;
                    continue;
                }
            }
            unsigned units = 0;
            if (const int n = LongForm(p, end, units)) {
                // Four bytes add 3 for a basic plane character and 2 for a surrogate pair;
                // EUC-JP's three bytes add 2.
                fewer += n - static_cast<int64_t>(units);
                p += n;
                continue;
            }
        }
        valid = false;
        return p;
    }
    return p;
}

// Gives for each character the lowest byte that lowers to it, which is the byte m_fold gives, so
// the result compares with folded bytes. In windows-1252 both forms of "é" become 0xC9. With
// Absent the missing characters are left out of bytes, which is then no needle.
CByteCodePage::EEncode CByteCodePage::EncodeLowered(const FindString &text,
                                                    std::string &bytes) const
{
    bytes.clear();
    if (!m_singleByte)
        return EEncode::Ambiguous;
    bool absent = false;
    for (const wchar_t unit : text) {
        const ushort lowered = QChar::toLower(static_cast<ushort>(unit));
        int b = 1;
        while (b < 0x100 && m_lowered[b] != lowered)
            ++b;
        if (b == 0x100)
            absent = true;
        else
            bytes.push_back(static_cast<char>(b));
    }
    return absent ? EEncode::Absent : EEncode::Encoded;
}

// Encoded means that bytes is the one way to write the text. Absent means that some character is
// in no text of this code page. Ambiguous means that the bytes cannot settle the matter. Only with
// Encoded is bytes complete.
CByteCodePage::EEncode CByteCodePage::Encode(const FindString &text, std::string &bytes) const
{
    bytes.clear();
    bool absent = false;
    for (size_t i = 0; i < text.size();) {
        const size_t n
            = (i + 1 < text.size() && QChar::isHighSurrogate(static_cast<uint>(text[i]))) ? 2 : 1;
        QChar units[2];
        for (size_t k = 0; k < n; ++k)
            units[k] = QChar(static_cast<ushort>(text[i + k]));
        const QString character(units, static_cast<int>(n));
        const unsigned first = units[0].unicode();
        i += n;
        // Build refused any page where these do not read as themselves.
        if (n == 1 && first >= 0x20 && first < 0x7F) {
            bytes.push_back(static_cast<char>(first));
            continue;
        }
        // A new state for each character keeps invalidChars to that character alone, and
        // IgnoreHeader keeps a byte-order mark out of the form.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QByteArray form
            = m_pCodec->fromUnicode(character.constData(), character.size(), &state);
        // Reading the form back catches a codec that writes a substitute without reporting it.
        if (state.invalidChars != 0 || form.isEmpty() || m_pCodec->toUnicode(form) != character) {
            // Every byte of a single-byte code page reads as one character: one that none
            // gives is in no text.
            if (m_singleByte && n == 1 && m_forms[first] == 0) {
                absent = true;
                continue;
            }
            return EEncode::Ambiguous;
        }
        // The form must be the only one: one of two forms would miss the other's hits.
        const auto *begin = reinterpret_cast<const unsigned char *>(form.constData());
        const auto *end = begin + form.size();
        int64_t fewer = 0;
        bool valid = false;
        // The tables must see the form as Walk will see it in a file: valid to its end and with
        // the same number of units. Two bytes for one unit give 2 - 1 = 1.
        if (Walk(begin, end, end, fewer, valid) != end || !valid
            || static_cast<int64_t>(form.size()) - fewer != static_cast<int64_t>(n))
            return EEncode::Ambiguous;
        // The planes above GB18030's basic plane have their four-byte forms alone.
        const bool above = m_long == ELong::FourBytes && form.size() == 4 && n == 2;
        // Forms above the basic plane were not counted, so 0 is right for them; any other count
        // means that a shorter form shares the high surrogate. Elsewhere a count of 2 may come
        // from different characters with one high surrogate, which is refused as well.
        if (m_forms[first] != (above ? 0 : 1))
            return EEncode::Ambiguous;
        bytes.append(form.constData(), static_cast<size_t>(form.size()));
    }
    return absent ? EEncode::Absent : EEncode::Encoded;
}

} // namespace Find
} // namespace TE
