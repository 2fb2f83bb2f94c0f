#include "Outside/Parser/ParseDriver.h"

#include "Outside/Parser/Chunks.h"

#include "Outside/Parser/StatesRegistry.h"

#include "Lib/Exceptions.h"
#include "Lib/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include <boost/make_shared.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TE {
namespace SyntaxParser {

namespace {

// memcpy and memmove with a count that may be 0, where an empty store has no buffer yet.
inline void CopyBytes(void *to, const void *from, size_t count)
{
    if (count)
        std::memcpy(to, from, count);
}

inline void MoveBytes(void *to, const void *from, size_t count)
{
    if (count)
        std::memmove(to, from, count);
}

// Puts a region the lexing had open at a line start back into the region maker.
class CFixedToken : public CToken
{
public:
    CFixedToken(const CTextPoint &start, const CTextPoint &end)
        : m_ptEnd(end)
    {
        m_ptStart = start;
        m_ptSpaceStart = start;
    }
    bool Accept(wchar_t) override { return false; }
    int GetType() const override { return Space; }
    CTextPoint GetEndPos() const override { return m_ptEnd; }

private:
    CTextPoint m_ptEnd;
};

// A point that no stored point equals: the text it pointed into was replaced.
constexpr CTextPoint kGone(-7, -7);

// Between positions from the text start and positions counted from a line.
template<typename Region> void MoveLines(Region &region, int lines)
{
    region.m_ptStart.y += lines;
    region.m_ptEnd.y += lines;
}

bool StartsBefore(const SRegion &a, const SRegion &b)
{
    return a.m_ptStart < b.m_ptStart;
}

#if defined(__SSE2__)
// Sixteen characters of four bytes each, four to a register.
struct SSixteenUnits
{
    __m128i a, b, c, d;
    explicit SSixteenUnits(const wchar_t *text)
    {
        const auto *in = reinterpret_cast<const __m128i *>(text);
        a = _mm_loadu_si128(in);
        b = _mm_loadu_si128(in + 1);
        c = _mm_loadu_si128(in + 2);
        d = _mm_loadu_si128(in + 3);
    }
    // Whether none of them is above 0xFF.
    bool AllBytes() const
    {
        const __m128i high = _mm_set1_epi32(~0xFF);
        const __m128i above
            = _mm_or_si128(_mm_or_si128(_mm_and_si128(a, high), _mm_and_si128(b, high)),
                           _mm_or_si128(_mm_and_si128(c, high), _mm_and_si128(d, high)));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(above, _mm_setzero_si128())) == 0xFFFF;
    }
    // Their bytes, for characters none of which is above 0xFF.
    __m128i Bytes() const
    {
        return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    }
};
#endif

// Copies text[from..) to to[0..) as bytes up to the next line feed, which it gives the
// index of (size when there is none), or up to the first character above 0xFF, whose
// index it gives with wide set. It may write a few bytes more.
size_t
NarrowToLineFeed(unsigned char *to, const wchar_t *text, size_t from, size_t size, bool &wide)
{
    const size_t start = from;
    wide = false;
#if defined(__SSE2__)
    // Sixteen characters a step: the copying and both searches are one pass.
    if (sizeof(wchar_t) == 4) {
        const __m128i lf = _mm_set1_epi32(L'\n');
        const __m128i high = _mm_set1_epi32(~0xFF);
        const __m128i zero = _mm_setzero_si128();
        for (; from + 16 <= size; from += 16) {
            const SSixteenUnits units(text + from);
            const __m128i isLf = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi32(units.a, lf), _mm_cmpeq_epi32(units.b, lf)),
                _mm_or_si128(_mm_cmpeq_epi32(units.c, lf), _mm_cmpeq_epi32(units.d, lf)));
            const __m128i bytes = units.Bytes();
            // Stored whole also when the stop is in this block: the bytes after it are
            // among the few more it may write.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + (from - start)), bytes);
            const bool wider = !units.AllBytes();
            if (_mm_movemask_epi8(isLf) || wider) {
                if (!wider) {
                    // Mostly: every character of the block is a byte, so the first
                    // line feed is the first byte 10 of those stored.
                    const int feeds = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
                    return from + size_t(__builtin_ctz(unsigned(feeds)));
                }
                // The first line feed or character above 0xFF of the block, found in
                // its lanes' masks (four bits a character).
                const __m128i ones = _mm_set1_epi32(-1);
                const auto stopsOf = [&](__m128i chars) {
                    const __m128i wider
                        = _mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(chars, high), zero), ones);
                    return uint64_t(uint32_t(
                        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(chars, lf), wider))));
                };
                const uint64_t stops = stopsOf(units.a) | stopsOf(units.b) << 16
                                       | stopsOf(units.c) << 32 | stopsOf(units.d) << 48;
                const size_t at = from + size_t(__builtin_ctzll(stops) >> 2);
                wide = text[at] != L'\n';
                return at;
            }
        }
        // Then four at a time up to the block that holds the stop.
        for (; from + 4 <= size; from += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, lf))
                | (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(a, high), zero)) ^ 0xFFFF))
                break;
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, a), zero);
            const int four = _mm_cvtsi128_si32(bytes);
            std::memcpy(to + (from - start), &four, 4);
        }
    }
#endif
    for (; from < size; ++from) {
        const wchar_t c = text[from];
        if (c == L'\n')
            return from;
        if (uint32_t(c) > 0xFF) {
            wide = true;
            return from;
        }
        to[from - start] = static_cast<unsigned char>(c);
    }
    return size;
}

// The line feeds of the text, sixteen characters a step.
size_t CountLineFeeds(const std::wstring &text)
{
    const wchar_t *chars = text.data();
    const size_t size = text.size();
    size_t count = 0;
    size_t at = 0;
#if defined(__SSE2__)
    if (sizeof(wchar_t) == 4) {
        const __m128i lf = _mm_set1_epi32(L'\n');
        while (at + 16 <= size) {
            // Each lane counts down by one for a line feed; lanes hold at most 2^31 steps.
            __m128i lanes = _mm_setzero_si128();
            const size_t end = std::min(size - (size - at) % 16, at + (size_t(1) << 30));
            for (; at < end; at += 16) {
                const auto *in = reinterpret_cast<const __m128i *>(chars + at);
                const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(in), lf);
                const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(in + 1), lf);
                const __m128i c = _mm_cmpeq_epi32(_mm_loadu_si128(in + 2), lf);
                const __m128i d = _mm_cmpeq_epi32(_mm_loadu_si128(in + 3), lf);
                lanes
                    = _mm_add_epi32(lanes, _mm_add_epi32(_mm_add_epi32(a, b), _mm_add_epi32(c, d)));
            }
            alignas(16) int32_t sums[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(sums), lanes);
            for (const int32_t sum : sums)
                count += size_t(-int64_t(sum));
        }
    }
#endif
    for (; at < size; ++at)
        count += chars[at] == L'\n' ? 1 : 0;
    return count;
}

// Bytes past the end of the store and of the widened line that Widen may read and write.
constexpr size_t kWidenPad = 16;

// Widens count bytes to characters. It may read and write kWidenPad more.
void Widen(wchar_t *to, const unsigned char *from, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    if (sizeof(wchar_t) == 4) {
        const __m128i zero = _mm_setzero_si128();
        for (; i < count; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
            const __m128i low = _mm_unpacklo_epi8(bytes, zero);
            const __m128i high = _mm_unpackhi_epi8(bytes, zero);
            auto *out = reinterpret_cast<__m128i *>(to + i);
            _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
            _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
            _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
        }
    }
#endif
    for (; i < count; ++i)
        to[i] = wchar_t(from[i]);
}

// The driver keeps its text as UTF-16 units, one a wchar_t, so that its columns are the
// editor's: a character beyond U+FFFF is stored as its two surrogates.
bool HasSupplementary(const std::wstring &text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return uint32_t(c) > 0xFFFF; });
}

std::wstring ToUnits(const std::wstring &text)
{
    std::wstring units;
    units.reserve(text.size() + 16);
    for (wchar_t c : text) {
        const uint32_t code = uint32_t(c);
        if (code > 0xFFFF && code <= 0x10FFFF) {
            units += wchar_t(0xD800 + ((code - 0x10000) >> 10));
            units += wchar_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += c;
        }
    }
    return units;
}

bool AllNarrow(const std::wstring &text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return uint32_t(c) <= 0xFF; });
}

constexpr size_t kWideAlign = alignof(wchar_t);
// Longer lines are stored as characters: the tokenizer reads them where they are.
constexpr size_t kLongLine = 65536;
// A text much smaller than the store (an emptied copy, a file reloaded shorter) gives
// the room back down to this many bytes.
constexpr size_t kKeptRoom = 1024;

size_t AlignWide(size_t offset)
{
    return (offset + kWideAlign - 1) / kWideAlign * kWideAlign;
}

// Joins the surrogate pairs of the stored text into one wchar_t each.
void JoinSurrogates(std::wstring &text)
{
    size_t to = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t high = uint32_t(text[i]);
        if (high >= 0xD800 && high <= 0xDBFF && i + 1 < text.size()) {
            const uint32_t low = uint32_t(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text[to++] = wchar_t(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        text[to++] = text[i];
    }
    text.resize(to);
}

// The same for what the reader gives: half a character read alone comes as the
// replacement character, as the walking reader gives it.
void JoinForReader(std::wstring &text)
{
    JoinSurrogates(text);
    for (wchar_t &c : text) {
        if (uint32_t(c) >= 0xD800 && uint32_t(c) <= 0xDFFF)
            c = wchar_t(0xFFFD);
    }
}

} // namespace

CDocReader::CDocReader(std::function<std::wstring()> source)
    : m_source(std::move(source))
{}

CDocReader::CDocReader(Store store)
    : m_store(std::move(store))
{}

void CDocReader::Invalidate()
{
    if (m_eMode == Copy)
        m_reader.SetText(std::wstring());
    m_eMode = Stale;
    m_pDriver = nullptr;
}

void CDocReader::SetSource(std::function<std::wstring()> source)
{
    m_source = std::move(source);
    m_store = nullptr;
    if (m_eMode == Direct)
        Invalidate();
}

void CDocReader::SetStore(Store store)
{
    m_store = std::move(store);
    m_source = nullptr;
    Invalidate();
}

const CParseDriver *CDocReader::Live() const
{
    // A driver changed behind the reader's back is read afresh, never out of step.
    if (m_eMode == Direct && m_pDriver->GetRevision() == m_nRevision)
        return m_pDriver;
    if (m_eMode == Copy)
        return nullptr;
    m_x = -1;
    m_y = 0;
    if (m_store) {
        // The store may apply edits first: it may invalidate the reader on the way.
        const CParseDriver *driver = m_store();
        const int last = driver ? driver->GetLinesCount() - 1 : -1;
        if (driver && last >= 0
            && !driver->Holds(
                CTextPoint(0, 0), CTextPoint(driver->GetLineLength(last), last), L'\r')) {
            m_eMode = Direct;
            m_pDriver = driver;
            m_nRevision = driver->GetRevision();
            return driver;
        }
        m_eMode = Copy;
        m_pDriver = nullptr;
        m_reader.SetText(driver ? driver->GetUnits() : std::wstring());
        return nullptr;
    }
    m_eMode = Copy;
    m_reader.SetText(m_source ? m_source() : std::wstring());
    return nullptr;
}

CSimpleReader &CDocReader::Current() const
{
    return m_reader;
}

int CDocReader::LineLength(const CParseDriver &driver, int line) const
{
    // Every line but the last ends with its line feed.
    return driver.GetLineLength(line) + (line + 1 < driver.GetLinesCount() ? 1 : 0);
}

wchar_t CDocReader::CharAt(const CParseDriver &driver, int x, int y) const
{
    if (y < 0 || y >= driver.GetLinesCount() || x < 0 || x >= LineLength(driver, y))
        throw CCriticalError(L"The reader does not stand on a character");
    return driver.GetCharAt(CTextPoint(x, y));
}

void CDocReader::Reset()
{
    if (!Live())
        return Current().Reset();
    m_x = -1;
    m_y = 0;
}

bool CDocReader::Next()
{
    const CParseDriver *driver = Live();
    if (!driver)
        return Current().Next();
    return StepForward(
        m_x, m_y, driver->GetLinesCount(), [&](int line) { return LineLength(*driver, line); });
}

bool CDocReader::Prev()
{
    const CParseDriver *driver = Live();
    if (!driver)
        return Current().Prev();
    return StepBack(
        m_x, m_y, driver->GetLinesCount(), [&](int line) { return LineLength(*driver, line); });
}

wchar_t CDocReader::GetChar() const
{
    const CParseDriver *driver = Live();
    return driver ? CharAt(*driver, m_x, m_y) : Current().GetChar();
}

CTextPoint CDocReader::GetPos() const
{
    return Live() ? CTextPoint(m_x, m_y) : Current().GetPos();
}

namespace {

void CheckReadable(const CParseDriver &driver, const CTextPoint &pos, int length)
{
    if (pos.y < 0 || pos.y >= driver.GetLinesCount())
        throw CCriticalError(L"Line " + std::to_wstring(pos.y) + L" is outside the text");
    if (pos.x < 0 || pos.x > length)
        throw CCriticalError(L"Column " + std::to_wstring(pos.x) + L" is outside line "
                             + std::to_wstring(pos.y));
}

// The same place in the driver's terms: just past a line feed is the next line's start.
CTextPoint InStore(const CParseDriver &driver, const CTextPoint &pos)
{
    return pos.x > driver.GetLineLength(pos.y) ? CTextPoint(0, pos.y + 1) : pos;
}

} // namespace

void CDocReader::SetPos(const CTextPoint &pos)
{
    const CParseDriver *driver = Live();
    if (!driver)
        return Current().SetPos(pos);
    CheckReadable(*driver,
                  pos,
                  pos.y >= 0 && pos.y < driver->GetLinesCount() ? LineLength(*driver, pos.y) : 0);
    if (pos.x > 0) {
        m_x = pos.x - 1;
        m_y = pos.y;
    } else if (pos.y > 0) {
        m_x = LineLength(*driver, pos.y - 1) - 1;
        m_y = pos.y - 1;
    } else {
        m_x = -1;
        m_y = 0;
    }
}

std::wstring CDocReader::GetWholeText() const
{
    if (m_eMode == Copy)
        return m_reader.GetWholeText();
    // Read straight from the source: a walking copy of a large text costs several times
    // its size, while most readers only want the text. The walking reader drops
    // carriage returns; so does this.
    if (m_eMode == Stale && !m_store) {
        std::wstring text = m_source ? m_source() : std::wstring();
        text.erase(std::remove(text.begin(), text.end(), L'\r'), text.end());
        return text;
    }
    if (const CParseDriver *driver = Live())
        return driver->GetUnits();
    return m_reader.GetWholeText();
}

std::wstring CDocReader::GetText(const CTextPoint &start, const CTextPoint &end) const
{
    const CParseDriver *driver = Live();
    if (!driver)
        return Current().GetText(start, end);
    if (end < start)
        throw CCriticalError();
    const auto length = [&](const CTextPoint &pos) {
        return pos.y >= 0 && pos.y < driver->GetLinesCount() ? LineLength(*driver, pos.y) : 0;
    };
    CheckReadable(*driver, start, length(start));
    CheckReadable(*driver, end, length(end));
    // A character beyond U+FFFF comes whole, as the walking reader gives a range.
    std::wstring text = driver->GetText(InStore(*driver, start), InStore(*driver, end));
    JoinForReader(text);
    return text;
}

int CDocReader::GetLinesCount() const
{
    const CParseDriver *driver = Live();
    return driver ? driver->GetLinesCount() : Current().GetLinesCount();
}

int CDocReader::GetLineLength(int line) const
{
    const CParseDriver *driver = Live();
    if (!driver)
        return Current().GetLineLength(line);
    if (line < 0 || line >= driver->GetLinesCount())
        throw CCriticalError(L"Line " + std::to_wstring(line) + L" is outside the text");
    return LineLength(*driver, line);
}

void CDocReader::SetText(const std::wstring &text)
{
    m_eMode = Copy;
    m_pDriver = nullptr;
    m_reader.SetText(text);
}

std::wstring CDocReader::GetFirstTextLine() const
{
    const CParseDriver *driver = Live();
    if (!driver)
        return Current().GetFirstTextLine();
    const int count = driver->GetLinesCount();
    for (int y = 0; y < count; ++y) {
        const int length = driver->GetLineLength(y);
        for (int x = 0; x < length; ++x) {
            const wchar_t c = driver->GetCharAt(CTextPoint(x, y));
            if (c != L' ' && c != L'\t') {
                std::wstring line = driver->GetText(CTextPoint(0, y), CTextPoint(0, y + 1));
                if (y + 1 == count)
                    line = driver->GetText(CTextPoint(0, y), CTextPoint(length, y));
                JoinForReader(line);
                return line;
            }
        }
    }
    std::wstring last = driver->GetText(CTextPoint(0, count - 1),
                                        CTextPoint(driver->GetLineLength(count - 1), count - 1));
    JoinForReader(last);
    return last;
}

CTextPoint CDocReader::GetEndPos() const
{
    const CParseDriver *driver = Live();
    if (!driver)
        return Current().GetEndPos();
    const int last = driver->GetLinesCount() - 1;
    return CTextPoint(LineLength(*driver, last), last);
}

class CParseDriver::CSink : public IStateRegionHandler
{
public:
    explicit CSink(CParseDriver &driver)
        : m_driver(driver)
    {}
    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &) override { return true; }
    void End() override {}
    void Complete() override {}
    // Called for every region: the store's growth and the record's making in here.
    __attribute__((flatten)) int OnRegion(const SRegion &region) override
    {
        if (m_driver.m_pCollect)
            m_driver.m_pCollect->push_back(m_driver.Keep(region, m_driver.m_nCollectLine));
        return 0;
    }
    std::wstring GetName() override { return L"CParseDriver"; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }

private:
    CParseDriver &m_driver;
};

bool CParseDriver::SCheckpoint::operator==(const SCheckpoint &o) const
{
    if (state != o.state || context != o.context || hasRegion != o.hasRegion
        || hasTempRegion != o.hasTempRegion)
        return false;
    if (languages != o.languages) {
        const bool none = !languages || languages->snapshots.empty();
        const bool otherNone = !o.languages || o.languages->snapshots.empty();
        if (none || otherNone ? none != otherNone : languages->snapshots != o.languages->snapshots)
            return false;
    }
    if (hasRegion && !(region.start == o.region.start && region.end == o.region.end))
        return false;
    return !hasTempRegion
           || (tempRegion.start == o.tempRegion.start && tempRegion.end == o.tempRegion.end);
}

CParseDriver::CParseDriver()
    : m_pSink(std::make_unique<CSink>(*this))
    , m_maker(m_pSink.get(), false)
    , m_pOwnReader(boost::make_shared<CDocReader>(CDocReader::Store([this]() { return this; })))
{
    m_pReader = m_pOwnReader;
    m_aLines.Gather().push_back(NewLine([] { return size_t(1); }));
    CheckpointOf(*m_aLines.front());
    // A document has a few languages.
    m_aSystems.reserve(kMaxEntries + 1);
    m_aLangSystems.reserve(kMaxEntries + 1);
    m_aEmbedded.reserve(kMaxEntries);
}

CParseDriver::LinePtr CParseDriver::TakeLine(size_t wanted)
{
    static_assert(std::is_trivially_destructible<SLine>::value, "lines are not destroyed");
    if (!m_aFreeLines.empty()) {
        LinePtr line = m_aFreeLines.back();
        m_aFreeLines.pop_back();
        return line;
    }
    if (m_nSlotsLeft == 0) {
        const size_t size = std::max<size_t>(wanted, 1);
        m_aLineBlocks.emplace_back(new SLineSlot[size]);
        m_pNextSlot = m_aLineBlocks.back().get();
        m_nSlotsLeft = size;
    }
    --m_nSlotsLeft;
    return new (m_pNextSlot++) SLine();
}

void CParseDriver::FreeLine(LinePtr line)
{
    m_nLiveChars -= BytesOf(*line);
    m_nLiveRegions -= RegionCountOf(*line);
    DropCheckpoint(*line);
    if (!m_inLinePoints.empty())
        m_inLinePoints.erase(line);
    if (line->shortLength == kLongLength || line->fewRegions == kManyRegions)
        m_bigLines.erase(line);
    *line = SLine();
    m_aFreeLines.push_back(line);
}

CParseDriver::SCheckpoint &CParseDriver::CheckpointOf(SLine &line)
{
    if (line.checkpoint == kNoCheckpoint) {
        if (!m_aFreeCheckpoints.empty()) {
            line.checkpoint = m_aFreeCheckpoints.back();
            m_aFreeCheckpoints.pop_back();
        } else {
            line.checkpoint = uint32_t(m_aCheckpoints.size());
            // Kept to the size after a whole text (see KeepRoomForEdits): edits grow it
            // by a little, not by as much again.
            if (m_aCheckpoints.size() == m_aCheckpoints.capacity())
                m_aCheckpoints.reserve(m_aCheckpoints.size() + m_aCheckpoints.size() / 8 + 16);
            m_aCheckpoints.emplace_back();
        }
    }
    return m_aCheckpoints[line.checkpoint];
}

void CParseDriver::DropCheckpoint(SLine &line)
{
    if (line.checkpoint == kNoCheckpoint)
        return;
    m_aCheckpoints[line.checkpoint] = SCheckpoint();
    m_aFreeCheckpoints.push_back(line.checkpoint);
    line.checkpoint = kNoCheckpoint;
}

void CParseDriver::FreeLines(std::vector<LinePtr> &lines)
{
    for (LinePtr line : lines)
        FreeLine(line);
    lines.clear();
}

CParseDriver::~CParseDriver()
{
    // A handler may keep the reader of a pass: it keeps the text, not the driver.
    if (m_pOwnReader.use_count() > (m_pReader == m_pOwnReader ? 2 : 1)) {
        m_pOwnReader->SetStore(nullptr);
        m_pOwnReader->SetText(GetUnits());
    }
    // States refer to each other across languages: none may run while others go.
    m_pCollect = nullptr;
    m_aEmbedded.clear();
    while (!m_aSystems.empty())
        m_aSystems.pop_back();
}

void CParseDriver::SetStatesSystem(CStatesSystemBase *system)
{
    if (!system)
        return;
    std::unique_ptr<CStatesSystemBase> owned(system);
    ++m_nRevision;
    // Known again after the next lexing that reaches the end.
    m_pEndState = nullptr;
    owned->SetTokenSource(&m_tokenizer);
    owned->SetRegionMaker(&m_maker);
    if (!m_aSystems.empty())
        owned->SetHostSystem(m_aSystems.front().get());
    m_aLangSystems.push_back(dynamic_cast<CLangSystem *>(owned.get()));
    m_bAllLang = m_bAllLang && m_aLangSystems.back();
    if (!m_aSystems.empty())
        m_aEmbedded.push_back(owned.get());
    m_aSystems.push_back(std::move(owned));
    // The kept answers are dropped once, when the lexing next starts.
    m_bFlagsStale = true;
    m_pFlagEntry = m_pFlags ? m_pFlags.get() : NoEntry();
    m_bFixedEntries = m_aEmbedded.size() <= size_t(kMaxEntries)
                      && std::all_of(m_aLangSystems.begin() + 1,
                                     m_aLangSystems.end(),
                                     [](const CLangSystem *lang) { return lang != nullptr; });
}

void CParseDriver::SetReader(const boost::shared_ptr<IReader> &reader)
{
    m_pReader = reader ? reader : boost::shared_ptr<IReader>(m_pOwnReader);
}

void CParseDriver::AddRegionHandler(IStateRegionHandler *handler)
{
    if (handler
        && std::find(m_aHandlers.begin(), m_aHandlers.end(), handler) == m_aHandlers.end()) {
        m_aHandlers.push_back(handler);
        m_aNewHandlers.push_back(handler);
    }
}

void CParseDriver::RemoveRegionHandler(IStateRegionHandler *handler)
{
    const auto found = std::find(m_aHandlers.begin(), m_aHandlers.end(), handler);
    if (found == m_aHandlers.end())
        return;
    m_aHandlers.erase(found);
    m_aNewHandlers.erase(std::remove(m_aNewHandlers.begin(), m_aNewHandlers.end(), handler),
                         m_aNewHandlers.end());
    // It may go away as soon as this returns: the passes under way call it no more.
    const std::wstring *name = nullptr;
    for (SPass *pass : m_aPasses) {
        for (SPassHandler &entry : pass->handlers) {
            if (entry.handler == handler && !entry.out) {
                entry.out = true;
                name = &entry.name;
            }
        }
    }
    if (name)
        Base::Trace(QStringLiteral("region handler %1 removed during a pass: its further calls in "
                                   "the pass are skipped")
                        .arg(QString::fromStdWString(*name)));
}

std::vector<CParseDriver::LinePtr>
CParseDriver::Split(const std::wstring &text, bool *supplementary, size_t feeds)
{
    // Room for the text as bytes and a first edit; a line with wider characters makes
    // more. A whole text's lines of bytes then fit as the store is kept after it: it
    // need not be made again to its size.
    MakeRoom(text.size() - std::min(feeds, text.size()) + kEditRoom);
    std::vector<LinePtr> lines;
    // Room for lines of forty characters on average (code's are mostly shorter): the
    // list grows when they are.
    lines.reserve(text.size() / 40 + 16);
    size_t from = 0;
    // A new block holds the lines the rest of the text has at the lines' length so far,
    // but no more than there are already: a text that starts with short lines does not
    // make room for many more than it has.
    auto newLine = [&]() {
        return NewLine([&]() {
            const size_t made = lines.size();
            const size_t estimate
                = from > 0 ? (text.size() - from) / std::max<size_t>(from / (made + 1), 1) : 0;
            return std::max<size_t>(std::min(estimate + estimate / 16 + 4, made), 16);
        });
    };
#if defined(__SSE2__)
    alignas(16) unsigned char held[32] = {};
#endif
    for (;;) {
#if defined(__SSE2__)
        if (sizeof(wchar_t) == 4) {
            // Lines of bytes, sixteen characters a step over the whole text: the lines
            // that end in a step end there, the bytes after each line feed stored again
            // where the next line starts (from a copy of the step's bytes), so no step
            // is read twice. A character above 0xFF or a line longer than kLongLine, and
            // the last characters of the text, go the way of one line at a time below.
            // The line's bytes lie one after another, so the character at goes to
            // m_nChars + (at - from).
            const wchar_t *chars = text.data();
            const __m128i lf = _mm_set1_epi8('\n');
            size_t at = from;
            while (at + 16 <= text.size() && at + 16 - from <= kLongLine) {
                const SSixteenUnits units(chars + at);
                if (!units.AllBytes())
                    break;
                const __m128i bytes = units.Bytes();
                _mm_storeu_si128(
                    reinterpret_cast<__m128i *>(m_pChars.get() + m_nChars + (at - from)), bytes);
                unsigned feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
                if (feeds)
                    _mm_store_si128(reinterpret_cast<__m128i *>(held), bytes);
                while (feeds) {
                    const unsigned i = unsigned(__builtin_ctz(feeds));
                    feeds &= feeds - 1;
                    LinePtr line = newLine();
                    const size_t length = at + i - from;
                    line->offset = m_nChars;
                    SetLength(*line, length);
                    line->hasLineEnd = true;
                    m_nChars += length;
                    m_nLiveChars += length;
                    lines.push_back(line);
                    from = at + i + 1;
                    // The rest of the step at the next line's start; the bytes stored
                    // beyond it are written over by what follows.
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(m_pChars.get() + m_nChars),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(held + i + 1)));
                }
                at += 16;
            }
        }
#endif
        bool wide = false;
        size_t lf
            = NarrowToLineFeed(m_pChars.get() + m_nChars, text.data(), from, text.size(), wide);
        LinePtr line = newLine();
        // A long line is lexed in place, not widened a copy at a time.
        wide = wide || lf - from > kLongLine;
        size_t bytes;
        if (wide) {
            // The whole line as characters.
            lf = size_t(std::find(text.begin() + ptrdiff_t(lf), text.end(), L'\n') - text.begin());
            const size_t length = lf - from;
            const size_t rest = text.size() - lf;
            const size_t offset = AlignWide(m_nChars);
            GrowStore(offset + length * sizeof(wchar_t) + rest);
            CopyBytes(m_pChars.get() + offset, text.data() + from, length * sizeof(wchar_t));
            // Only a line of characters may hold one beyond U+FFFF: the caller splits
            // the text as units again then.
            if (supplementary && !*supplementary)
                *supplementary = std::any_of(text.begin() + ptrdiff_t(from),
                                             text.begin() + ptrdiff_t(lf),
                                             [](wchar_t c) { return uint32_t(c) > 0xFFFF; });
            line->wide = true;
            line->offset = offset;
            SetLength(*line, length);
            bytes = length * sizeof(wchar_t);
        } else {
            line->offset = m_nChars;
            SetLength(*line, lf - from);
            bytes = lf - from;
        }
        // The line's bytes as it holds them, not read back from its record.
        m_nChars = line->offset + bytes;
        m_nLiveChars += bytes;
        lines.push_back(line);
        if (lf == text.size())
            break;
        line->hasLineEnd = true;
        from = lf + 1;
    }
    return lines;
}

void CParseDriver::GrowStore(size_t size)
{
    if (size <= m_nCharsRoom)
        return;
    const size_t room = size + size / 4 + 64;
    std::unique_ptr<unsigned char[]> chars(new unsigned char[room + kWidenPad]);
    CopyBytes(chars.get(), m_pChars.get(), m_nChars);
    m_pChars.swap(chars);
    m_nCharsRoom = room;
}

const wchar_t *CParseDriver::LexTextOf(const SLine &line)
{
    if (line.wide)
        return reinterpret_cast<const wchar_t *>(m_pChars.get() + line.offset);
    if (!m_pLexText || m_nLexRoom < LengthOf(line)) {
        m_nLexRoom = std::max({size_t(LengthOf(line)), m_nLexRoom * 2, size_t(64)});
        m_pLexText.reset(new wchar_t[m_nLexRoom + kWidenPad]);
    }
    Widen(m_pLexText.get(), m_pChars.get() + line.offset, LengthOf(line));
    return m_pLexText.get();
}

void CParseDriver::AppendText(const SLine &line, std::wstring &text) const
{
    TakeTextBack();
    const size_t at = text.size();
    text.resize(at + LengthOf(line));
    if (line.wide)
        CopyBytes(&text[at], m_pChars.get() + line.offset, LengthOf(line) * sizeof(wchar_t));
    else
        std::copy(
            m_pChars.get() + line.offset, m_pChars.get() + line.offset + LengthOf(line), &text[at]);
}

namespace {

// Asked once a line: no guard of a function's static on the way.
const std::wstring kLineFeed(L"\n");
const std::wstring kNoLineEnd;

} // namespace

const std::wstring &CParseDriver::LineEndOf(const SLine &line)
{
    return line.hasLineEnd ? kLineFeed : kNoLineEnd;
}

void CParseDriver::MakeRoom(size_t extra)
{
    if (m_nChars + extra <= m_nCharsRoom)
        return;
    // Room for edits to come: the store is rebuilt (and the replaced text dropped) only
    // when that is used up, so typing into a large text seldom waits for it.
    size_t size = 0;
    for (LinePtr line : m_aLines)
        size = (line->wide ? AlignWide(size) : size) + BytesOf(*line);
    const size_t live = size + extra;
    const size_t room = live + (m_bRoomForEdits ? live / 64 + kEditRoom : 0);
    std::unique_ptr<unsigned char[]> chars(new unsigned char[room + kWidenPad]);
    size = 0;
    for (LinePtr line : m_aLines) {
        if (line->wide)
            size = AlignWide(size);
        CopyBytes(chars.get() + size, m_pChars.get() + line->offset, BytesOf(*line));
        line->offset = size;
        size += BytesOf(*line);
    }
    m_pChars.swap(chars);
    m_nChars = size;
    m_nCharsRoom = room;
}

uint32_t CParseDriver::NewStyleNumber(ISynRegion *kind, int context)
{
    // Asked when the slots miss; a document has a few dozen styles, read in one sweep
    // (a tree of them would cost every small document more than its text).
    const std::pair<ISynRegion *, int> style(kind, context);
    const auto found = std::find(m_aStyles.begin() + 1, m_aStyles.end(), style);
    if (found != m_aStyles.end())
        return uint32_t(found - m_aStyles.begin());
    m_aStyles.push_back(style);
    return uint32_t(m_aStyles.size() - 1);
}

void CParseDriver::CompactWideRegions()
{
    if (m_aWideRegions.size() <= 2 * m_nWideKept + kRegionSlack)
        return;
    std::vector<SWideRegion> kept;
    auto move = [&](SKeptRegion &region) {
        if (region.Style() != kWide)
            return;
        kept.push_back(m_aWideRegions[region.StartX()]);
        region = SKeptRegion::Make(uint32_t(kept.size() - 1), 0, kWide);
    };
    for (LinePtr line : m_aLines) {
        SKeptRegion *regions = RegionsOf(*line);
        for (size_t i = 0; i < RegionCountOf(*line); ++i)
            move(regions[i]);
    }
    for (SKeptRegion &region : m_aFinal)
        move(region);
    m_aWideRegions.swap(kept);
    m_nWideKept = m_aWideRegions.size();
}

void CParseDriver::StoreRegions(SLine &line, const std::vector<SKeptRegion> &regions)
{
    // A line re-lexed to no more regions than it had keeps its place.
    if (regions.size() <= RegionCountOf(line)) {
        m_nLiveRegions -= RegionCountOf(line) - regions.size();
        SetRegionCount(line, regions.size());
        std::copy(regions.begin(), regions.end(), RegionsOf(line));
        return;
    }
    m_nLiveRegions -= RegionCountOf(line);
    SetRegionCount(line, 0);
    const size_t size = m_aRegionStore.size() + regions.size();
    if (size > m_aRegionStore.capacity()) {
        if (!m_bRoomForEdits) {
            // A whole text's lexing stores one line after another (the store is cut to
            // size after).
            m_aRegionStore.reserve(std::max(size, 2 * m_aRegionStore.size()));
        } else {
            // An edit makes the store afresh without the regions of the lines lexed
            // again since, with room for as many again as it stores now: a line break
            // typed into a long line stores its two halves in one go.
            const size_t live = m_nLiveRegions + regions.size();
            std::vector<SKeptRegion> store;
            store.reserve(live + std::max(regions.size(), live / 32) + kRegionSlack);
            for (LinePtr other : m_aLines) {
                const size_t at = store.size();
                store.insert(
                    store.end(), RegionsOf(*other), RegionsOf(*other) + RegionCountOf(*other));
                other->regionsAt = at;
            }
            m_aRegionStore.swap(store);
        }
    }
    line.regionsAt = m_aRegionStore.size();
    SetRegionCount(line, regions.size());
    m_aRegionStore.insert(m_aRegionStore.end(), regions.begin(), regions.end());
    m_nLiveRegions += regions.size();
}

void CParseDriver::ReplaceInLine(
    SLine &line, size_t from, size_t to, const std::wstring &text, bool keepRegions)
{
    const size_t length = LengthOf(line) - (to - from) + text.size();
    if (!line.wide && (length > kLongLine || !AllNarrow(text))) {
        // A byte line takes a wider character or grows long: the line is stored again
        // as characters.
        std::wstring whole;
        AppendText(line, whole);
        whole.replace(from, to - from, text);
        MakeRoom(kWideAlign + whole.size() * sizeof(wchar_t));
        line.offset = AlignWide(m_nChars);
        CopyBytes(m_pChars.get() + line.offset, whole.data(), whole.size() * sizeof(wchar_t));
        m_nLiveChars -= BytesOf(line);
        line.wide = true;
        SetLength(line, length);
        m_nLiveChars += BytesOf(line);
        m_nChars = line.offset + BytesOf(line);
        if (!keepRegions)
            DropRegions(line);
        return;
    }
    const size_t unit = line.wide ? sizeof(wchar_t) : 1;
    // The line changes in place when it ends the store and what it grows by fits;
    // else it moves to the end of the store first (and stays there for the next edit).
    auto inPlace = [&]() {
        return line.offset + LengthOf(line) * unit == m_nChars
               && line.offset + length * unit <= m_nCharsRoom;
    };
    if (!inPlace()) {
        // A rebuilt store may end with the line.
        MakeRoom(kWideAlign + std::max<size_t>(length, LengthOf(line)) * unit);
        if (!inPlace()) {
            const size_t offset = line.wide ? AlignWide(m_nChars) : m_nChars;
            CopyBytes(m_pChars.get() + offset, m_pChars.get() + line.offset, LengthOf(line) * unit);
            line.offset = offset;
            m_nChars = offset + LengthOf(line) * unit;
        }
    }
    unsigned char *chars = m_pChars.get() + line.offset;
    if (to != from + text.size())
        MoveBytes(
            chars + (from + text.size()) * unit, chars + to * unit, (LengthOf(line) - to) * unit);
    if (line.wide)
        CopyBytes(chars + from * unit, text.data(), text.size() * unit);
    else
        std::transform(text.begin(), text.end(), chars + from, [](wchar_t c) {
            return static_cast<unsigned char>(c);
        });
    m_nChars = line.offset + length * unit;
    m_nLiveChars = m_nLiveChars - LengthOf(line) * unit + length * unit;
    SetLength(line, length);
    // Its regions are lexed again; when they end the store they make room there.
    if (!keepRegions)
        DropRegions(line);
}

void CParseDriver::DropRegions(SLine &line)
{
    if (line.regionsAt + RegionCountOf(line) == m_aRegionStore.size())
        m_aRegionStore.resize(line.regionsAt);
    m_nLiveRegions -= RegionCountOf(line);
    SetRegionCount(line, 0);
}

void CParseDriver::KeepRoomForEdits()
{
    // After a whole text the stores hold what it needs and little more: an edit grows
    // them by a little where it has to (most edits fit in what a line gives back).
    m_bRoomForEdits = true;
    m_nWideKept = m_aWideRegions.size();
    auto fit = [](auto &store, size_t slack) {
        using Store = std::decay_t<decltype(store)>;
        if (store.capacity() > store.size() + slack) {
            Store fitted;
            fitted.reserve(store.size() + slack);
            fitted.assign(store.begin(), store.end());
            store.swap(fitted);
        }
    };
    // Sharing the checkpoints makes their store afresh at its size, and lines that lie
    // one after another need no list: those two are fitted only when that does not
    // happen.
    if (m_bSharedCheckpoints)
        fit(m_aCheckpoints, 0);
    fit(m_aWideRegions, m_aWideRegions.size() / 64);
    fit(m_aStyles, 0);
    if (m_nCharsRoom > m_nChars + m_nChars / 64 + 2 * kEditRoom) {
        // The text's bytes where the lines have them, and room for a first edit.
        m_bRoomForEdits = false;
        m_nCharsRoom = 0;
        MakeRoom(kEditRoom);
        m_bRoomForEdits = true;
    }
    PackForReading();
    if (!m_aLines.Spread())
        fit(m_aLines.Gather(), 16);
    // An edit in a long line changes its regions where they are.
    if (!m_bPacked)
        fit(m_aRegionStore, RegionRoom(m_aRegionStore.size()));
    // Made again by the next lexing (the styles' numbers stay as they are).
    DropLexCaches();
}

void CParseDriver::PackRegions()
{
    if (m_bPacked)
        return;
    // Each line stands alone: a long text is packed in stretches side by side, each
    // written where its words would start were every region to fit one, in one pass
    // over the regions; the lines that keep records leave their room free, given back
    // after.
    const size_t lines = m_aLines.size();
    const size_t chunks = ChunkCount(lines, kLinesAStretch);
    if (chunks == 1 && PackInOrder())
        return;
    std::vector<size_t> starts(chunks + 1, 0);
    RunInChunks(lines, chunks, [&](size_t chunk, size_t first, size_t last) {
        size_t count = 0;
        for (size_t y = first; y < last; ++y)
            count += RegionCountOf(*m_aLines[y]);
        starts[chunk + 1] = count;
    });
    for (size_t chunk = 0; chunk < chunks; ++chunk)
        starts[chunk + 1] += starts[chunk];
    const size_t total = starts[chunks];
    if (total == 0)
        return;
    std::unique_ptr<uint32_t[]> packed(new uint32_t[total]);
    // Where each line's regions go, set on the lines once packing is worth it.
    std::vector<uint32_t> places(lines);
    struct SStretch
    {
        size_t words = 0;
        std::vector<SKeptRegion> records;
    };
    std::vector<SStretch> stretches(chunks);
    RunInChunks(lines, chunks, [&](size_t chunk, size_t first, size_t last) {
        uint32_t *to = packed.get() + starts[chunk];
        size_t words = 0;
        std::vector<SKeptRegion> records;
        for (size_t y = first; y < last; ++y) {
            SLine &line = *m_aLines[y];
            const SKeptRegion *regions = RegionsOf(line);
            const size_t count = RegionCountOf(line);
            // Written before it is known whether all fit: the room is the line's own.
            uint32_t *at = to + words;
            bool fits = true;
            for (size_t i = 0; i < count; ++i)
                fits &= PackedWord(regions[i], at[i]);
            line.fullRegions = !fits;
            if (fits) {
                places[y] = uint32_t(starts[chunk] + words);
                words += count;
            } else {
                places[y] = uint32_t(records.size());
                records.insert(records.end(), regions, regions + count);
            }
        }
        stretches[chunk].words = words;
        stretches[chunk].records.swap(records);
    });
    // Each stretch's words after those of the stretches before, the records likewise.
    std::vector<size_t> wordsAt(chunks);
    std::vector<size_t> recordsAt(chunks);
    size_t words = 0;
    size_t records = 0;
    for (const SStretch &stretch : stretches) {
        words += stretch.words;
        records += stretch.records.size();
    }
    // Mostly long lines (a minified file, one line of data): their records stay where
    // they are, and an edit in them copies none.
    if (words == 0 || records > words)
        return;
    words = 0;
    records = 0;
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
        wordsAt[chunk] = words;
        recordsAt[chunk] = records;
        if (words != starts[chunk] && stretches[chunk].words > 0)
            std::memmove(packed.get() + words,
                         packed.get() + starts[chunk],
                         stretches[chunk].words * sizeof(uint32_t));
        words += stretches[chunk].words;
        records += stretches[chunk].records.size();
    }
    RunInChunks(lines, chunks, [&](size_t chunk, size_t first, size_t last) {
        const size_t back = starts[chunk] - wordsAt[chunk];
        for (size_t y = first; y < last; ++y) {
            SLine &line = *m_aLines[y];
            line.regionsAt
                = uint32_t(line.fullRegions ? places[y] + recordsAt[chunk] : places[y] - back);
        }
    });
    if (total - words > words / 8 + 64) {
        std::unique_ptr<uint32_t[]> fitted(new uint32_t[std::max<size_t>(words, 1)]);
        std::copy(packed.get(), packed.get() + words, fitted.get());
        packed.swap(fitted);
    }
    std::vector<SKeptRegion> rest;
    if (chunks == 1) {
        rest.swap(stretches.front().records);
        if (rest.capacity() > rest.size() + rest.size() / 8 + 16)
            rest.shrink_to_fit();
    } else {
        rest.reserve(records);
        for (const SStretch &stretch : stretches)
            rest.insert(rest.end(), stretch.records.begin(), stretch.records.end());
    }
    m_aRegionStore.swap(rest);
    m_pPackedRegions.swap(packed);
    m_bPacked = true;
}

bool CParseDriver::PackInOrder()
{
    // After a whole text the store holds the lines' records one line after another,
    // from its start: where every region fits a word, each word goes where its record
    // was, and the lines keep their places. The records are packed in one run over the
    // store, the lines looked at once.
    const size_t lines = m_aLines.size();
    const size_t total = m_aRegionStore.size();
    size_t at = 0;
    for (size_t y = 0; y < lines; ++y) {
        const SLine &line = *m_aLines[y];
        // A line beyond the columns a word holds mostly has a region that fits none
        // (one starts beyond them or reaches past them): it goes the other way, with
        // no room made for words first. So does a line still marked as keeping its
        // records (none is, once they are unpacked).
        if (line.regionsAt != at || LengthOf(line) >= kPackedColumns || line.fullRegions)
            return false;
        at += RegionCountOf(line);
    }
    if (at != total || total == 0)
        return false;
    std::unique_ptr<uint32_t[]> packed(new uint32_t[total]);
    const SKeptRegion *records = m_aRegionStore.data();
    uint32_t *words = packed.get();
    bool fits = true;
    size_t i = 0;
#if defined(__SSE2__)
    // Four records a step, as PackedWord makes their words: each record's low half (the
    // start column) and high half (the length, the style above it) in lanes of their own.
    static_assert(sizeof(SKeptRegion) == 8, "two records a vector");
    {
        const __m128i lowBits = _mm_set1_epi32(0xFFFF);
        const __m128i wideStyle = _mm_set1_epi32(int(kWide));
        const __m128i packedWide = _mm_set1_epi32(int(kPackedWide));
        // What does not fit, as in PackedWord: in the start column, in the high half.
        const __m128i narrowLow = _mm_set1_epi32(int(~(kPackedColumns - 1)));
        const __m128i narrowHigh = _mm_set1_epi32(int(0xFF000000u | (0xFFFFu & ~(kPackedLength - 1))));
        const __m128i wideLow = _mm_set1_epi32(int(0xFF000000u));
        __m128i misfit = _mm_setzero_si128();
        for (; i + 4 <= total; i += 4) {
            const __m128 a = _mm_castsi128_ps(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(records + i)));
            const __m128 b = _mm_castsi128_ps(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(records + i + 2)));
            const __m128i low = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i high = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m128i style = _mm_srli_epi32(high, 16);
            const __m128i word = _mm_or_si128(
                _mm_or_si128(low, _mm_slli_epi32(_mm_and_si128(high, lowBits), 14)),
                _mm_slli_epi32(style, 24));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(words + i), word);
            const __m128i wide = _mm_cmpeq_epi32(style, wideStyle);
            const __m128i narrowOut = _mm_or_si128(_mm_and_si128(low, narrowLow),
                                                   _mm_and_si128(high, narrowHigh));
            const __m128i wideOut = _mm_or_si128(_mm_and_si128(low, wideLow),
                                                 _mm_and_si128(high, lowBits));
            misfit = _mm_or_si128(misfit,
                                  _mm_or_si128(_mm_and_si128(wide, wideOut),
                                               _mm_andnot_si128(wide, narrowOut)));
            misfit = _mm_or_si128(misfit, _mm_cmpeq_epi32(style, packedWide));
        }
        fits = _mm_movemask_epi8(_mm_cmpeq_epi32(misfit, _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    for (; i < total; ++i)
        fits &= PackedWord(records[i], words[i]);
    if (!fits)
        return false;
    std::vector<SKeptRegion>().swap(m_aRegionStore);
    m_pPackedRegions.swap(packed);
    m_bPacked = true;
    return true;
}

void CParseDriver::UnpackRegions()
{
    if (!m_bPacked)
        return;
    const size_t lines = m_aLines.size();
    std::vector<size_t> starts(ChunkCount(lines, kLinesAStretch));
    RunInChunks(lines, starts.size(), [&](size_t chunk, size_t first, size_t last) {
        size_t count = 0;
        for (size_t y = first; y < last; ++y)
            count += RegionCountOf(*m_aLines[y]);
        starts[chunk] = count;
    });
    size_t count = 0;
    for (size_t &start : starts) {
        const size_t at = count;
        count += start;
        start = at;
    }
    std::vector<SKeptRegion> store;
    store.reserve(count + RegionRoom(count));
    store.resize(count);
    RunInChunks(lines, starts.size(), [&](size_t chunk, size_t first, size_t last) {
        size_t at = starts[chunk];
        for (size_t y = first; y < last; ++y) {
            SLine &line = *m_aLines[y];
            const SLineRegions regions = ReadRegions(line);
            SKeptRegion *to = store.data() + at;
            if (regions.packed) {
                for (size_t i = 0; i < RegionCountOf(line); ++i)
                    to[i] = regions[i];
            } else {
                std::copy(regions.records, regions.records + RegionCountOf(line), to);
            }
            line.regionsAt = uint32_t(at);
            line.fullRegions = 0;
            line.byteRegions = 0;
            at += RegionCountOf(line);
        }
    });
    m_aRegionStore.swap(store);
    m_pPackedRegions.reset();
    m_pRegionBytes.reset();
    m_bPacked = false;
}

void CParseDriver::PackAsBytes()
{
    if (!m_bPacked || m_pRegionBytes)
        return;
    const size_t lines = m_aLines.size();
    // Where each line's bytes start; kNoBytes for a line that keeps its words or records.
    // Counted first, so that each store is made once at its size (what a growing one
    // leaves between the blocks still held would stay resident).
    constexpr uint32_t kNoBytes = ~uint32_t(0);
    std::vector<uint32_t> places(lines, kNoBytes);
    size_t size = 0;
    size_t words = 0;
    size_t records = 0;
    uint8_t scratch[kMostRegionBytes];
    // The bytes of the line's regions at to (counted only, without to); false when one
    // does not fit.
    auto code = [this, &scratch](const SLine &line, uint8_t *to, size_t &made) {
        const SLineRegions own = ReadRegions(line);
        const size_t count = RegionCountOf(line);
        uint32_t lastEnd = 0;
        // Bytes are read one after another: only a line whose regions start in the order
        // they are kept (the walk in document order reads it so) is kept as bytes.
        int lastX = 0;
        made = 0;
        for (size_t i = 0; i < count; ++i) {
            const SKeptRegion region = own[i];
            const size_t length = ToBytes(region, lastEnd, to ? to + made : scratch);
            if (length == 0)
                return false;
            made += length;
            int x = lastX;
            if (region.Style() != kWide)
                x = int(region.StartX());
            else if (m_aWideRegions[region.StartX()].start.y == 0)
                x = m_aWideRegions[region.StartX()].start.x;
            if (x < lastX)
                return false;
            lastX = x;
        }
        return true;
    };
    for (size_t y = 0; y < lines; ++y) {
        const SLine &line = *m_aLines[y];
        const size_t count = RegionCountOf(line);
        size_t made = 0;
        if (count == 0 || !code(line, nullptr, made) || size + made >= kNoBytes) {
            (line.fullRegions ? records : words) += count;
            continue;
        }
        places[y] = uint32_t(size);
        size += made;
    }
    if (size == 0)
        return;
    // The words and records of the other lines, in their order.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    std::unique_ptr<uint32_t[]> keptWords(words > 0 ? new uint32_t[words] : nullptr);
    std::vector<SKeptRegion> keptRecords;
    keptRecords.reserve(records);
    size_t at = 0;
    for (size_t y = 0; y < lines; ++y) {
        SLine &line = *m_aLines[y];
        if (places[y] != kNoBytes) {
            size_t made = 0;
            code(line, bytes.get() + places[y], made);
            line.fullRegions = 0;
            line.byteRegions = 1;
            line.regionsAt = places[y];
            continue;
        }
        const size_t count = RegionCountOf(line);
        if (line.fullRegions) {
            const SKeptRegion *own = RegionsOf(line);
            line.regionsAt = uint32_t(keptRecords.size());
            keptRecords.insert(keptRecords.end(), own, own + count);
            continue;
        }
        if (count > 0)
            std::copy(m_pPackedRegions.get() + line.regionsAt,
                      m_pPackedRegions.get() + line.regionsAt + count,
                      keptWords.get() + at);
        line.regionsAt = uint32_t(at);
        at += count;
    }
    m_pPackedRegions.swap(keptWords);
    m_aRegionStore.swap(keptRecords);
    m_pRegionBytes.swap(bytes);
}

namespace {

// A checkpoint's fields as they are, to find equal ones.
template<typename Checkpoint> bool SameFields(const Checkpoint &a, const Checkpoint &b)
{
    return a.state == b.state && a.languages == b.languages && a.context == b.context
           && a.hasRegion == b.hasRegion && a.hasTempRegion == b.hasTempRegion
           && a.region.start == b.region.start && a.region.end == b.region.end
           && a.tempRegion.start == b.tempRegion.start && a.tempRegion.end == b.tempRegion.end;
}

template<typename Checkpoint> uint64_t HashOfFields(const Checkpoint &c)
{
    uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(c.state))
                    ^ uint64_t(reinterpret_cast<uintptr_t>(c.languages)) * 0x9E3779B97F4A7C15u;
    for (int value : {c.context,
                      int(c.hasRegion) << 1 | int(c.hasTempRegion),
                      c.region.start.x,
                      c.region.start.y,
                      c.region.end.x,
                      c.region.end.y})
        hash = (hash ^ uint64_t(uint32_t(value))) * 0x100000001B3u;
    return hash ^ hash >> 29;
}

} // namespace

void CParseDriver::ShareCheckpoints()
{
    if (m_bSharedCheckpoints)
        return;
    // The equal ones found through a table of indices (open addressing), at most half
    // full.
    size_t tableSize = 16;
    while (tableSize < 2 * m_aCheckpoints.size())
        tableSize *= 2;
    std::vector<uint32_t> table(tableSize, kNoCheckpoint);
    // Made before any line is moved over to it: nothing throws half way.
    std::vector<SCheckpoint> shared;
    shared.reserve(m_aCheckpoints.size());
    for (LinePtr line : m_aLines) {
        if (line->checkpoint == kNoCheckpoint)
            continue;
        const SCheckpoint &checkpoint = m_aCheckpoints[line->checkpoint];
        size_t slot = size_t(HashOfFields(checkpoint)) & (tableSize - 1);
        while (table[slot] != kNoCheckpoint && !SameFields(shared[table[slot]], checkpoint))
            slot = (slot + 1) & (tableSize - 1);
        if (table[slot] == kNoCheckpoint) {
            table[slot] = uint32_t(shared.size());
            shared.push_back(checkpoint);
        }
        line->checkpoint = table[slot];
    }
    shared.shrink_to_fit();
    m_aCheckpoints.swap(shared);
    m_aFreeCheckpoints = std::vector<uint32_t>();
    m_bSharedCheckpoints = true;
}

void CParseDriver::UnshareCheckpoints()
{
    if (!m_bSharedCheckpoints)
        return;
    size_t count = 0;
    for (LinePtr line : m_aLines)
        count += line->checkpoint != kNoCheckpoint ? 1 : 0;
    std::vector<SCheckpoint> own;
    // Room as CheckpointOf makes it.
    own.reserve(count + count / 8 + 16);
    for (LinePtr line : m_aLines) {
        if (line->checkpoint == kNoCheckpoint)
            continue;
        own.push_back(m_aCheckpoints[line->checkpoint]);
        line->checkpoint = uint32_t(own.size() - 1);
    }
    m_aCheckpoints.swap(own);
    m_bSharedCheckpoints = false;
}

void CParseDriver::GiveBackRoom()
{
    // Every line is free: the blocks they came from go, and the store starts small.
    m_aFreeLines = std::vector<LinePtr>();
    m_aLineBlocks = std::vector<std::unique_ptr<SLineSlot[]>>();
    m_pNextSlot = nullptr;
    m_nSlotsLeft = 0;
    m_bigLines = std::unordered_map<const SLine *, SBigLine>();
    m_pChars.reset(new unsigned char[kKeptRoom + kWidenPad]);
    m_nCharsRoom = kKeptRoom;
    m_aRegionStore = std::vector<SKeptRegion>();
    m_pPackedRegions.reset();
    m_pRegionBytes.reset();
    m_aWideRegions = std::vector<SWideRegion>();
    m_aCheckpoints = std::vector<SCheckpoint>();
    m_aFreeCheckpoints = std::vector<uint32_t>();
    m_bSharedCheckpoints = false;
    m_aFinal = std::vector<SKeptRegion>();
    m_aLines.Gather() = std::vector<LinePtr>();
    m_pLexText.reset();
    m_nLexRoom = 0;
    m_order = SOrder();
    m_aAreas = std::vector<SLanguageArea>();
    m_nAreasRevision = ~uint64_t(0);
}

void CParseDriver::TakeText(const std::wstring &text)
{
    if (text.size() > kMaxUnits / 2
        && text.size() + size_t(std::count_if(text.begin(), text.end(), [](wchar_t c) {
               return uint32_t(c) > 0xFFFF;
           })) > kMaxUnits)
        throw std::length_error("The text is too large to parse");
    ++m_nRevision;
    m_bRoomForEdits = false;
    m_pOwnReader->Invalidate();
    FreeLines(m_aLines.Gather());
    m_inLinePoints.clear();
    m_aCheckpoints.clear();
    m_aFreeCheckpoints.clear();
    m_bSharedCheckpoints = false;
    m_scratch = SCheckpoint();
    m_pLastSnapshots = nullptr;
    m_pPrevSnapshots = nullptr;
    m_aLangSets.clear();
    m_langSetIndex.clear();
    m_nLangSetsKept = 0;
    m_nChars = 0;
    m_nLiveChars = 0;
    // The lines are gone: the text they held with them.
    m_bTextGiven = false;
    m_aRegionStore.clear();
    m_pPackedRegions.reset();
    m_pRegionBytes.reset();
    m_bPacked = false;
    m_aWideRegions.clear();
    m_nWideKept = 0;
    if (m_nCharsRoom > 2 * text.size() + kKeptRoom)
        GiveBackRoom();
    // As many lines as the text has line feeds, from one block (counted in a fraction
    // of the lexing's time): no room is left over for lines the text does not have.
    const size_t lines = CountLineFeeds(text) + 1;
    if (lines > 16) {
        // Every line is free: the text's lines come from a block of their own, one
        // after another (found from the first while no edit came).
        std::unique_ptr<SLineSlot[]> block(new SLineSlot[lines]);
        m_aFreeLines = std::vector<LinePtr>();
        m_aLineBlocks.clear();
        m_pNextSlot = nullptr;
        m_nSlotsLeft = 0;
        m_aLineBlocks.push_back(std::move(block));
        m_pNextSlot = m_aLineBlocks.back().get();
        m_nSlotsLeft = lines;
    }
    // Room for about as many regions as code has (one every six characters: a region
    // a token of PHP), so the store seldom grows while the whole text is lexed.
    m_aRegionStore.reserve(text.size() / 6 + 16);
    m_nLiveRegions = 0;
    bool supplementary = false;
    std::vector<LinePtr> &list = m_aLines.Gather();
    list = Split(text, &supplementary, lines - 1);
    if (supplementary) {
        // Mostly not: the lines are made again from the text's UTF-16 units.
        FreeLines(list);
        m_nChars = 0;
        m_nLiveChars = 0;
        list = Split(ToUnits(text));
    }
    // The text as the lines hold it: the lexing that follows reads it in place.
    m_pSource = supplementary ? nullptr : text.data();
    if (list.capacity() > list.size() + list.size() / 8 + 16)
        list.shrink_to_fit();
    // About one line start in every few dozen characters keeps a checkpoint.
    m_aCheckpoints.reserve(text.size() / 96 + 4);
}

void CParseDriver::SetText(const std::wstring &text)
{
    TakeText(text);
    Reparse();
}

void CParseDriver::LoadText(const std::wstring &text)
{
    TakeText(text);
    // Whatever edits come before the pass, it is over the whole text.
    m_passChange = SDocChange();
    m_nPassEdits = 1;
    CheckpointOf(*m_aLines.front()) = SCheckpoint();
    Lex(0, int(m_aLines.size()));
    KeepRoomForEdits();
    MarkChanged(0, int(m_aLines.size()) - 1);
}

void CParseDriver::MarkChanged(int first, int last)
{
    if (m_nChangedFirst < 0 || first < m_nChangedFirst)
        m_nChangedFirst = first;
    if (last > m_nChangedLast)
        m_nChangedLast = last;
    const int lastLine = int(m_aLines.size()) - 1;
    m_nChangedFirst = std::min(m_nChangedFirst, lastLine);
    m_nChangedLast = std::min(m_nChangedLast, lastLine);
}

bool CParseDriver::GetChangedLines(int &first, int &last) const
{
    first = m_nChangedFirst;
    last = m_nChangedLast;
    return m_nChangedFirst >= 0;
}

std::vector<CStatesSystemBase *> CParseDriver::GetSystems() const
{
    std::vector<CStatesSystemBase *> systems;
    for (const auto &system : m_aSystems)
        systems.push_back(system.get());
    return systems;
}

void CParseDriver::SetText(const IReader &reader)
{
    SetText(reader.GetWholeText());
}

std::wstring CParseDriver::GetText() const
{
    std::wstring text = GetUnits();
    JoinSurrogates(text);
    return text;
}

std::wstring CParseDriver::GetUnits() const
{
    TakeTextBack();
    size_t size = 0;
    for (const LinePtr &line : m_aLines)
        size += LengthOf(*line) + 1;
    std::wstring text;
    text.reserve(size);
    for (const LinePtr &line : m_aLines) {
        AppendText(*line, text);
        if (line->hasLineEnd)
            text += L'\n';
    }
    return text;
}

void CParseDriver::SetTextSource(std::function<std::wstring()> source)
{
    TakeTextBack();
    m_textSource = std::move(source);
}

bool CParseDriver::EndsAt(const SLine &line, const std::wstring &text, size_t end)
{
    if (end > text.size())
        return false;
    return line.hasLineEnd ? end < text.size() && text[end] == L'\n' : end == text.size();
}

bool CParseDriver::IsHeldText(const std::wstring &text) const
{
    size_t from = 0;
    for (const LinePtr &line : m_aLines) {
        const size_t end = from + LengthOf(*line);
        if (!EndsAt(*line, text, end))
            return false;
        const wchar_t *chars = text.data() + from;
        const unsigned char *stored = m_pChars.get() + line->offset;
        if (line->wide) {
            if (std::memcmp(stored, chars, LengthOf(*line) * sizeof(wchar_t)) != 0)
                return false;
        } else if (!std::equal(
                       chars, chars + LengthOf(*line), stored, [](wchar_t c, unsigned char b) {
                           return uint32_t(c) == b;
                       })) {
            return false;
        }
        from = end + 1;
    }
    // Nothing after the last line.
    return from == text.size() + 1;
}

bool CParseDriver::RefillStore(const std::wstring &text) const
{
    // The lines first: nothing changes unless the text fits every one of them.
    size_t from = 0;
    size_t size = 0;
    for (const LinePtr &line : m_aLines) {
        const size_t end = from + LengthOf(*line);
        if (!EndsAt(*line, text, end))
            return false;
        const auto begin = text.begin() + ptrdiff_t(from);
        const auto stop = text.begin() + ptrdiff_t(end);
        if (line->wide ? std::find(begin, stop, L'\n') != stop
                       : !std::all_of(begin, stop, [](wchar_t c) {
                             return uint32_t(c) <= 0xFF && c != L'\n';
                         }))
            return false;
        size = (line->wide ? AlignWide(size) : size) + BytesOf(*line);
        from = end + 1;
    }
    if (from != text.size() + 1)
        return false;
    // As a whole text leaves it: room for a first edit.
    const size_t room = size + kEditRoom;
    std::unique_ptr<unsigned char[]> chars(new unsigned char[room + kWidenPad]);
    size = 0;
    from = 0;
    for (const LinePtr &line : m_aLines) {
        if (line->wide) {
            size = AlignWide(size);
            CopyBytes(chars.get() + size, text.data() + from, LengthOf(*line) * sizeof(wchar_t));
        } else {
            std::transform(text.data() + from,
                           text.data() + from + LengthOf(*line),
                           chars.get() + size,
                           [](wchar_t c) { return static_cast<unsigned char>(c); });
        }
        line->offset = size;
        size += BytesOf(*line);
        from += LengthOf(*line) + 1;
    }
    m_pChars.swap(chars);
    m_nChars = size;
    m_nCharsRoom = room;
    return true;
}

bool CParseDriver::GiveBackText(const std::wstring &current)
{
    if (m_bTextGiven)
        return true;
    // Not while a pass reads it or a whole text is still to be lexed from the text given.
    if (!CanGiveBackText() || !m_aPasses.empty() || m_pSource)
        return false;
    if (m_nTextTakes != m_nTextTakesSeen) {
        m_nTextTakesSeen = m_nTextTakes;
        return false;
    }
    if (!IsHeldText(HasSupplementary(current) ? ToUnits(current) : current))
        return false;
    m_pChars.reset();
    m_nChars = 0;
    m_nCharsRoom = 0;
    m_pLexText.reset();
    m_nLexRoom = 0;
    m_bTextGiven = true;
    // Read, not edited, for now: the regions too are kept as small as they go.
    PackAsBytes();
    return true;
}

void CParseDriver::RetakeText() const
{
    const std::wstring text = m_textSource ? m_textSource() : std::wstring();
    const bool fits = RefillStore(HasSupplementary(text) ? ToUnits(text) : text);
    m_bTextGiven = false;
    ++m_nTextTakes;
    if (!fits) {
        // The owner changed its text without telling: what was lexed is not this text.
        Base::Trace(
            QStringLiteral("parse: the text taken back does not fit its lines; lexed afresh"));
        const_cast<CParseDriver *>(this)->LoadText(text);
    }
    if (m_onTextTaken)
        m_onTextTaken();
}

void CParseDriver::Reparse()
{
    TakeTextBack();
    UnpackForEdits();
    CheckpointOf(*m_aLines.front()) = SCheckpoint();
    Lex(0, int(m_aLines.size()));
    KeepRoomForEdits();
    MarkChanged(0, int(m_aLines.size()) - 1);
    SDocChange change;
    change.m_nKind = SDocChange::WholeDocument;
    RunHandlers(change);
}

uint64_t CParseDriver::SystemBitOf(const CState *state) const
{
    const CStatesSystemBase *own = state ? state->GetStatesSystem() : nullptr;
    for (size_t i = 0; i < m_aSystems.size(); ++i) {
        if (m_aSystems[i].get() == own)
            return uint64_t(1) << std::min<size_t>(i, 63);
    }
    return ~uint64_t(0);
}

void CParseDriver::DropUnusedLangSets()
{
    for (const SCheckpoint &checkpoint : m_aCheckpoints) {
        if (checkpoint.languages)
            checkpoint.languages->kept = true;
    }
    for (const auto &line : m_inLinePoints) {
        for (const SInLinePoint &point : line.second) {
            if (point.state.languages)
                point.state.languages->kept = true;
        }
    }
    for (const std::vector<SInLinePoint> *points : {&m_aNewPoints, &m_aOldPoints}) {
        for (const SInLinePoint &point : *points) {
            if (point.state.languages)
                point.state.languages->kept = true;
        }
    }
    for (const SLangSet *set : {m_scratch.languages, m_pLastSnapshots, m_pPrevSnapshots}) {
        if (set)
            set->kept = true;
    }
    size_t kept = 0;
    for (std::unique_ptr<SLangSet> &set : m_aLangSets) {
        if (!set->kept)
            continue;
        set->kept = false;
        std::swap(m_aLangSets[kept++], set);
    }
    m_aLangSets.resize(kept);
    m_nLangSetsKept = kept;
    m_langSetIndex.clear();
    for (const std::unique_ptr<SLangSet> &set : m_aLangSets)
        m_langSetIndex.emplace(set->hash, set.get());
}

size_t CParseDriver::HashOf(const std::vector<SLangSnapshot> &snapshots)
{
    size_t hash = snapshots.size();
    auto mix = [&hash](size_t value) { hash = (hash ^ value) * 0x100000001B3u + (hash >> 29); };
    const std::hash<std::wstring> text;
    for (const SLangSnapshot &snapshot : snapshots) {
        mix(reinterpret_cast<uintptr_t>(snapshot.pending));
        mix(reinterpret_cast<uintptr_t>(snapshot.returnState));
        mix(text(snapshot.extra));
        mix(snapshot.line != nullptr);
        if (snapshot.line) {
            for (std::intptr_t value : snapshot.line->values)
                mix(size_t(value));
            mix(text(snapshot.line->text));
        }
    }
    return hash;
}

const CParseDriver::SLangSet *CParseDriver::InternLanguages()
{
    if (!m_pSpareSet)
        m_pSpareSet = std::make_unique<SLangSet>();
    SLangSet &set = *m_pSpareSet;
    const size_t count = m_aSystems.size();
    set.snapshots.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (const CLangSystem *lang = m_aLangSystems[i])
            set.snapshots[i] = lang->Save();
        else
            set.snapshots[i] = SaveOther(i);
    }
    set.hash = HashOf(set.snapshots);
    const auto found = m_langSetIndex.equal_range(set.hash);
    for (auto it = found.first; it != found.second; ++it) {
        if (it->second->snapshots == set.snapshots)
            return it->second;
    }
    if (m_aLangSets.size() > 2 * m_nLangSetsKept + 256)
        DropUnusedLangSets();
    const SLangSet *kept = m_pSpareSet.get();
    m_langSetIndex.emplace(set.hash, kept);
    m_aLangSets.push_back(std::move(m_pSpareSet));
    return kept;
}

bool CParseDriver::LanguagesMatch(const SLangSet *set, uint64_t which) const
{
    const size_t count = m_aSystems.size();
    if (!set || set->snapshots.size() != count)
        return false;
    // From the first system asked about.
    for (size_t i = which ? size_t(__builtin_ctzll(which)) : count; i < count; ++i) {
        if (!(which & (uint64_t(1) << std::min<size_t>(i, 63))))
            continue;
        const SLangSnapshot &saved = set->snapshots[i];
        const CLangSystem *lang = m_aLangSystems[i];
        if (!(lang ? lang->Matches(saved) : OtherMatches(i, saved)))
            return false;
    }
    return true;
}

void CParseDriver::Save(CState *current, int line, SCheckpoint &checkpoint)
{
    checkpoint.state = current;
    checkpoint.context = current ? current->m_nContext : 0;
    // Most lines end as the one before: the languages are compared in place, and only
    // those whose states ran since (the others are as they were then).
    // A language on the library may also change when another's states run (the
    // embedding calls re-link its states): all of them are compared then.
    bool same = LanguagesMatch(m_pLastSnapshots, m_bAllLang ? m_nTouched : ~uint64_t(0));
    m_nTouched = 0;
    // Lines often go back and forth between two (in and out of a block, say).
    if (!same && LanguagesMatch(m_pPrevSnapshots, ~uint64_t(0))) {
        same = true;
        std::swap(m_pLastSnapshots, m_pPrevSnapshots);
    }
    if (!same) {
        m_pPrevSnapshots = m_pLastSnapshots;
        m_pLastSnapshots = InternLanguages();
    }
    checkpoint.languages = m_pLastSnapshots;
    checkpoint.hasRegion = false;
    checkpoint.hasTempRegion = false;
    if (const SRegion *region = m_maker.GetRegion()) {
        checkpoint.hasRegion = true;
        checkpoint.region = {CTextPoint(region->m_ptStart.x, region->m_ptStart.y - line),
                             CTextPoint(region->m_ptEnd.x, region->m_ptEnd.y - line)};
    }
    if (const SRegion *region = m_maker.GetTempRegion()) {
        checkpoint.hasTempRegion = true;
        checkpoint.tempRegion = {CTextPoint(region->m_ptStart.x, region->m_ptStart.y - line),
                                 CTextPoint(region->m_ptEnd.x, region->m_ptEnd.y - line)};
    }
}

CState *CParseDriver::Restore(const SCheckpoint &checkpoint, int line)
{
    SRegion before;
    return Restore(checkpoint, line, LastRegionBefore(line, before) ? &before : nullptr);
}

CState *CParseDriver::Restore(const SCheckpoint &checkpoint, int line, const SRegion *before)
{
    CState *state = checkpoint.state;
    if (!state && !m_aSystems.empty())
        state = m_aSystems.front()->GetStartState();
    ResetSystems(state, before);
    const size_t saved = checkpoint.languages ? checkpoint.languages->snapshots.size() : 0;
    for (size_t i = 0; i < m_aSystems.size() && i < saved; ++i) {
        const SLangSnapshot &snapshot = checkpoint.languages->snapshots[i];
        if (CLangSystem *lang = m_aLangSystems[i])
            lang->Restore(snapshot);
        else if (snapshot.line)
            m_aSystems[i]->RestoreLineState(*snapshot.line);
    }
    if (checkpoint.hasRegion) {
        const SSpan &region = checkpoint.region;
        m_maker.AppendToken(CFixedToken(CTextPoint(region.start.x, region.start.y + line),
                                        CTextPoint(region.end.x, region.end.y + line)));
    }
    if (checkpoint.hasTempRegion) {
        const SSpan &region = checkpoint.tempRegion;
        m_maker.AppendTempToken(CFixedToken(CTextPoint(region.start.x, region.start.y + line),
                                            CTextPoint(region.end.x, region.end.y + line)));
    }
    if (state) {
        state->m_nContext = checkpoint.context;
        // As after the token before: the state hands its recognizers for the next one.
        m_tokenizer.DropRecognizers();
        state->OnActivate();
    }
    return state;
}

bool CParseDriver::SavesInLine() const
{
    if (!m_bAllLang || m_aSystems.empty())
        return false;
    return std::all_of(m_aLangSystems.begin(), m_aLangSystems.end(), [](const CLangSystem *lang) {
        return lang && lang->SavesInLine();
    });
}

bool CParseDriver::SaveInLine(
    CState *current, int line, uint32_t x, uint32_t regions, SInLinePoint &point)
{
    point.local.clear();
    for (const CLangSystem *lang : m_aLangSystems) {
        if (!lang->SaveInLine(point.local))
            return false;
    }
    // A token may have run states of several languages: all are compared.
    m_nTouched = ~uint64_t(0);
    Save(current, line, point.state);
    point.x = x;
    point.regions = regions;
    point.reach = uint32_t(std::min<size_t>(m_tokenizer.Reach(), UINT32_MAX));
    return true;
}

CState *CParseDriver::RestoreInLine(const SInLinePoint &point, int line)
{
    SRegion before;
    bool hasBefore = point.regions > 0;
    if (hasBefore)
        before = Expand(RegionsOf(*m_aLines[size_t(line)])[point.regions - 1], line);
    else
        hasBefore = LastRegionBefore(line, before);
    CState *state = Restore(point.state, line, hasBefore ? &before : nullptr);
    size_t at = 0;
    for (CLangSystem *lang : m_aLangSystems)
        lang->RestoreInLine(point.local, at);
    return state;
}

CTextPoint CParseDriver::Shifted(const CTextPoint &p, const SInLineEdit &edit)
{
    if (p.y > 0)
        return p;
    if (p.y < edit.fromY || (p.y == edit.fromY && p.x < int(edit.from)))
        return CTextPoint(p.x, p.y - edit.lines);
    if (p.y < 0 || p.x < int(edit.to))
        return kGone;
    return CTextPoint(p.x + edit.delta, 0);
}

CParseDriver::SKeptRegion CParseDriver::Shifted(const SKeptRegion &kept, const SInLineEdit &edit)
{
    // Mostly a token after the edit on the line: only its column moves.
    if (kept.Style() != kWide && kept.StartX() >= edit.to)
        return SKeptRegion::Make(
            uint32_t(int64_t(kept.StartX()) + edit.delta), kept.Length(), kept.Style());
    SWideRegion region = Unpack(kept);
    return KeepAt(Shifted(region.start, edit), Shifted(region.end, edit), region.style);
}

bool CParseDriver::PrepareInLineEdit(const CTextPoint &first,
                                     const CTextPoint &second,
                                     const CTextPoint &newEnd,
                                     SInLineEdit &edit)
{
    SLine &line = *m_aLines[size_t(first.y)];
    SLine &last = *m_aLines[size_t(second.y)];
    const auto found = m_inLinePoints.find(&line);
    if (found == m_inLinePoints.end() || !SavesInLine())
        return false;
    std::vector<SInLinePoint> &points = found->second;
    size_t restart = points.size();
    for (size_t i = 0;
         i < points.size() && size_t(points[i].reach) + kInLineReachMargin <= size_t(first.x);
         ++i)
        restart = i;
    if (restart == points.size())
        return false;
    edit.restart = restart;
    edit.from = uint32_t(first.x);
    edit.fromY = first.y - second.y;
    edit.to = uint32_t(second.x);
    edit.after = uint32_t(newEnd.x);
    edit.delta = newEnd.x - second.x;
    edit.lines = newEnd.y - second.y;
    edit.lastLine = newEnd.y;
    edit.inPlace = first.y == second.y && newEnd.y == first.y;
    // The first line's points up to the restart stay; the last line's after the
    // replaced text move with the text (to the last of the lines the edit makes); those
    // between are made again.
    m_aOldPoints.swap(points);
    m_inLinePoints.erase(found);
    size_t after = restart + 1;
    if (&last == &line) {
        while (after < m_aOldPoints.size() && m_aOldPoints[after].x < edit.to)
            ++after;
        m_aOldPoints.erase(m_aOldPoints.begin() + std::ptrdiff_t(restart) + 1,
                           m_aOldPoints.begin() + std::ptrdiff_t(after));
    } else {
        m_aOldPoints.erase(m_aOldPoints.begin() + std::ptrdiff_t(restart) + 1, m_aOldPoints.end());
        const auto lastFound = m_inLinePoints.find(&last);
        if (lastFound != m_inLinePoints.end()) {
            for (SInLinePoint &point : lastFound->second) {
                if (point.x >= edit.to)
                    m_aOldPoints.push_back(std::move(point));
            }
            m_inLinePoints.erase(lastFound);
        }
    }
    for (size_t i = restart + 1; i < m_aOldPoints.size(); ++i) {
        SInLinePoint &point = m_aOldPoints[i];
        point.x = uint32_t(int(point.x) + edit.delta);
        point.reach = uint32_t(int(point.reach) + edit.delta);
        SCheckpoint &state = point.state;
        if (state.hasRegion) {
            state.region.start = Shifted(state.region.start, edit);
            state.region.end = Shifted(state.region.end, edit);
        }
        if (state.hasTempRegion) {
            state.tempRegion.start = Shifted(state.tempRegion.start, edit);
            state.tempRegion.end = Shifted(state.tempRegion.end, edit);
        }
    }
    if (!edit.inPlace) {
        // The lines go: the first new line takes the regions before the restart, the
        // last one what comes back in step from a copy of the old last line's.
        const SKeptRegion *regions = RegionsOf(line);
        m_aOldPrefix.assign(regions, regions + m_aOldPoints[restart].regions);
        m_aOldRegions.assign(RegionsOf(last), RegionsOf(last) + RegionCountOf(last));
    }
    return true;
}

void CParseDriver::SpliceRegions(SLine &line,
                                 size_t from,
                                 size_t to,
                                 const std::vector<SKeptRegion> &fresh)
{
    const size_t count = RegionCountOf(line);
    const size_t total = count - (to - from) + fresh.size();
    const bool ends = line.regionsAt + count == m_aRegionStore.size();
    if (total <= count || ends) {
        // In place: the regions after the replaced ones move up or down.
        if (total > count)
            m_aRegionStore.resize(line.regionsAt + total);
        SKeptRegion *regions = RegionsOf(line);
        MoveBytes(regions + from + fresh.size(), regions + to, (count - to) * sizeof(SKeptRegion));
        CopyBytes(regions + from, fresh.data(), fresh.size() * sizeof(SKeptRegion));
        if (ends && total < count)
            m_aRegionStore.resize(line.regionsAt + total);
        m_nLiveRegions = m_nLiveRegions - count + total;
        SetRegionCount(line, uint32_t(total));
        return;
    }
    std::vector<SKeptRegion> whole;
    whole.reserve(total);
    const SKeptRegion *regions = RegionsOf(line);
    whole.insert(whole.end(), regions, regions + from);
    whole.insert(whole.end(), fresh.begin(), fresh.end());
    whole.insert(whole.end(), regions + to, regions + count);
    StoreRegions(line, whole);
}

void CParseDriver::ResetSystems(CState *state, const SRegion *range)
{
    for (const auto &system : m_aSystems)
        system->Reset(state, range);
    m_maker.Reset(range);
    m_nTouched = ~uint64_t(0);
}

bool CParseDriver::LastRegionBefore(int line, SRegion &region) const
{
    for (int k = std::min(line, int(m_aLines.size())) - 1; k >= 0; --k) {
        const SLine &stored = *m_aLines[size_t(k)];
        if (RegionCountOf(stored) == 0)
            continue;
        region = Expand(ReadRegions(stored)[RegionCountOf(stored) - 1], k);
        return true;
    }
    return false;
}

bool CParseDriver::AtRest(const SCheckpoint &checkpoint) const
{
    if (m_bAllLang)
        return true;
    const CState *state = checkpoint.state;
    if (!state)
        return true;
    const CStatesSystemBase *own = state->GetStatesSystem();
    const SLangSet *languages = checkpoint.languages;
    for (size_t i = 0; i < m_aSystems.size(); ++i) {
        // A language that saved what it keeps restarts anywhere.
        if (m_aLangSystems[i]
            || (languages && i < languages->snapshots.size() && languages->snapshots[i].line))
            continue;
        const CStatesSystemBase *system = m_aSystems[i].get();
        if (i == 0 ? state != m_aSystems[i]->GetStartState() : own == system)
            return false;
    }
    return true;
}

int CParseDriver::RestLine(int line) const
{
    while (line > 0 && !(HasCheckpoint(line) && AtRest(StartOf(line))))
        --line;
    return line;
}

SLangSnapshot CParseDriver::SaveOther(size_t system) const
{
    SLangSnapshot snapshot;
    SLineState state;
    if (m_aSystems[system]->SaveLineState(state))
        snapshot.line = std::make_shared<const SLineState>(std::move(state));
    return snapshot;
}

bool CParseDriver::OtherMatches(size_t system, const SLangSnapshot &saved) const
{
    // Asked at every line start: nothing is made for it.
    SLineState state;
    if (!m_aSystems[system]->SaveLineState(state))
        return !saved.line && saved == SLangSnapshot();
    return saved.line && *saved.line == state && saved.pending == nullptr
           && saved.returnState == nullptr && saved.extra.empty();
}

CState *CParseDriver::ResumeAfterError(CState *failed) const
{
    CState *host = m_aSystems.front()->GetStartState();
    if (!failed)
        return host;
    const CStatesSystemBase *own = failed->GetStatesSystem();
    if (own == m_aSystems.front().get())
        return host;
    for (size_t i = 1; i < m_aSystems.size(); ++i) {
        if (m_aSystems[i].get() != own)
            continue;
        if (const CLangSystem *lang = m_aLangSystems[i]) {
            CState *back = lang->m_pReturn;
            return back && back->GetStatesSystem() != own ? back : host;
        }
    }
    // A language on the library leaves to its parents and, at the top, to the state
    // it was entered from (a template's tag state has the host state as its parent).
    CState *state = failed;
    for (int depth = 0; state && depth < 64; ++depth) {
        if (state->GetStatesSystem() != own) {
            const bool known
                = std::any_of(m_aSystems.begin(), m_aSystems.end(), [state](const auto &system) {
                      return system.get() == state->GetStatesSystem();
                  });
            return known ? state : host;
        }
        CState *next = state->m_pParent ? state->m_pParent : state->m_pReturnState;
        if (next == state)
            break;
        state = next;
    }
    return host;
}

void CParseDriver::ClearEntries()
{
    // Only NewEntry fills a slot: a driver that has lexed nothing since has none to
    // clear (every new document's first lexing).
    if (m_nFlagsUsed > 0) {
        for (size_t slot = 0; slot < kFlagSlots; ++slot)
            m_pFlags[slot] = SFlagEntry();
    }
    m_pFlagEntry = m_pFlags ? m_pFlags.get() : NoEntry();
    m_nFlagsUsed = 0;
}

CParseDriver::SFlagEntry *CParseDriver::NoEntry()
{
    // Never written: the entries are looked up in m_pFlags, and none matches a state.
    static SFlagEntry none;
    return &none;
}

CParseDriver::SFlagEntry &CParseDriver::NewEntry(SFlagEntry &slot, CState *state)
{
    // A type check and the embedded languages' questions per token cost more than the
    // rest of a step: states are few, the answers are kept.
    SFlagEntry *at = &slot;
    if (m_nFlagsUsed + 1 >= kFlagSlots) {
        // More states than slots: start over (the search always ends at a free slot).
        ClearEntries();
        at = &m_pFlags[SlotOf(state)];
    }
    ++m_nFlagsUsed;
    SFlagEntry &entry = *at;
    auto *lang = dynamic_cast<CLangState *>(state);
    entry.state = state;
    entry.system = SystemBitOf(state);
    entry.flag = lang ? lang->m_nEmbedFlag : 0;
    entry.marks = lang != nullptr;
    entry.entries = 0;
    entry.hasRun = false;
    if (m_bFixedEntries) {
        CStatesSystemBase *own = state->GetStatesSystem();
        for (CStatesSystemBase *system : m_aEmbedded) {
            if (system == own)
                continue;
            CState *offered = system->GetEmbeddedState(state, entry.flag);
            if (!offered || offered == state)
                continue;
            const auto *offeredLang = dynamic_cast<const CLangState *>(offered);
            entry.first[entry.entries] = offeredLang ? offeredLang->m_cEnterFirst : 0;
            entry.entry[entry.entries++] = offered;
        }
        entry.hasRun = lang && lang->m_pRunStops;
        if (entry.hasRun) {
            entry.run = *lang->m_pRunStops;
            for (int i = 0; i < entry.entries; ++i) {
                // A language that may start at any token leaves no text to join.
                entry.hasRun = entry.hasRun && entry.first[i] != 0;
                entry.run.Add(entry.first[i]);
            }
        }
    }
    entry.alone = m_bFixedEntries && entry.entries == 0;
    entry.runs = entry.hasRun ? &entry.run : nullptr;
    entry.direct = nullptr;
    if (entry.alone && lang && lang->m_bDirect) {
        // The direct lexing passes through states where templates may not open (the
        // strings): no other language may start there either.
        bool alone = true;
        for (CStatesSystemBase *system : m_aEmbedded) {
            if (system != state->GetStatesSystem() && system->GetEmbeddedState(state, 1))
                alone = false;
        }
        entry.direct = alone ? lang->Lang() : nullptr;
    }
    m_pFlagEntry = &entry;
    return entry;
}

CState *CParseDriver::OfferedEntry(const SFlagEntry &seen, CState *current, const CToken &token)
{
    if (m_bFixedEntries) {
        for (int i = 0; i < seen.entries; ++i) {
            CState *offered = seen.entry[i];
            const wchar_t first = seen.first[i];
            if (first && (token.m_sText.empty() || token.m_sText[0] != first))
                continue;
            if (offered->CanEnter(token))
                return offered;
        }
        return nullptr;
    }
    CStatesSystemBase *own = current->GetStatesSystem();
    for (CStatesSystemBase *system : m_aEmbedded) {
        if (system == own)
            continue;
        CState *offered = system->GetEmbeddedState(current, seen.flag);
        if (offered && offered != current && offered->CanEnter(token))
            return offered;
    }
    return nullptr;
}

CState *CParseDriver::Step(CState *current, const CToken &token)
{
    if (m_aEmbedded.empty()) {
        m_nTouched = ~uint64_t(0);
        m_pProcessing = current;
        return current->Process(token);
    }
    const SFlagEntry &seen = EntryOf(current);
    m_nTouched |= seen.system;
    CState *entry = OfferedEntry(seen, current, token);
    // A built-in language entered on any token (a style or script element's content)
    // is asked in turn: a template tag may open at the same token ("<style>{{ a }}").
    for (int depth = 0; entry && depth <= kMaxEntries; ++depth) {
        // What the current language has pending is its own: it closes first.
        current->Finish();
        m_nTouched |= SystemBitOf(entry);
        entry->OnActivate();
        entry->OnEnter(current);
        current = entry;
        const SFlagEntry &inner = EntryOf(current);
        entry = inner.marks && !inner.alone ? OfferedEntry(inner, current, token) : nullptr;
    }
    m_pProcessing = current;
    return current->Process(token);
}

void CParseDriver::LexDirect(const SFlagEntry &seen)
{
    SDirectRegion regions[kDirectRoom];
    SDirectLex lex;
    lex.state = const_cast<CState *>(seen.state);
    lex.line = m_nCollectLine;
    const std::wstring_view line = m_tokenizer.LineText();
    lex.text = line.data();
    lex.size = line.size();
    lex.pos = m_tokenizer.Position();
    lex.regions = regions;
    lex.room = kDirectRoom;
    lex.lineEnd = m_tokenizer.HasLineEnd();
    const size_t from = lex.pos;
    seen.direct->LexDirect(lex);
    if (lex.pos == from && !lex.endTaken)
        return;
    m_nTouched |= seen.system;
    // The records are made on the stack and appended in one piece: a store grown first
    // would clear the room it adds before they are written over it.
    SKeptRegion kept[kDirectRoom];
    for (size_t i = 0; i < lex.count; ++i) {
        const SDirectRegion &region = regions[i];
        const uint32_t style = StyleNumber(region.kind, 0);
        if (region.length <= UINT16_MAX && style < kWide)
            kept[i] = SKeptRegion::Make(region.x, uint16_t(region.length), uint16_t(style));
        else
            kept[i] = KeepAt(
                CTextPoint(int(region.x), 0), CTextPoint(int(region.x + region.length), 0), style);
    }
    m_pCollect->insert(m_pCollect->end(), kept, kept + lex.count);
    if (lex.endTaken)
        m_tokenizer.EndLine();
    else
        m_tokenizer.GoTo(lex.pos);
}

void CParseDriver::Lex(int first, int stopFrom, int keepBefore, const SInLineEdit *edit)
{
    // Right after TakeText the whole text is lexed from the text given, which holds
    // every line as characters: no line is widened from the store.
    const wchar_t *source = first == 0 && !edit ? m_pSource : nullptr;
    m_pSource = nullptr;
    TakeTextBack();
    ++m_nRevision;
    m_nRelexed = 0;
    m_nRelexedChars = 0;
    m_nLastDiffering = first;
    if (m_aSystems.empty())
        return;
    MakeLexCaches();
    if (m_bFlagsStale) {
        ClearEntries();
        m_bFlagsStale = false;
    }
    CState *current = edit ? RestoreInLine(m_aOldPoints[edit->restart], first)
                           : Restore(CheckpointOf(*m_aLines[size_t(first)]), first);
    const size_t spacing = CheckpointSpacing();
    size_t sinceKept = 0;
    const int count = int(m_aLines.size());
    const bool inLine = SavesInLine();
    size_t sourceAt = 0;
    for (int k = first; k < count; ++k) {
        SLine &line = *m_aLines[size_t(k)];
        const wchar_t *lineText = source ? source + sourceAt : LexTextOf(line);
        // The line keeps its text while it is lexed.
        const size_t length = LengthOf(line);
        sourceAt += length + (line.hasLineEnd ? 1 : 0);
        // The edit's line goes on from a point within it, the regions before that kept;
        // the lexing may come back in step on the edit's last line (the same one when
        // the edit made no line break).
        const bool resuming = edit && k == first;
        const bool meetLine = edit && k == edit->lastLine;
        // Their regions are collected apart.
        const bool apart = resuming || meetLine;
        // A line before the edit closes the regions it closed before (its text and the
        // state it starts in are the same); one after it is compared with what it had.
        const bool kept = k < keepBefore;
        const bool compared = k > stopFrom;
        if (!kept && !compared && !apart && RegionCountOf(line) > 0
            && line.regionsAt + RegionCountOf(line) == m_aRegionStore.size())
            DropRegions(line);
        // A line without stored regions gets its regions straight into the store when
        // that holds few left-overs (so no rebuild is due): mostly the whole-text lexing.
        bool direct = !kept && !compared && !apart && RegionCountOf(line) == 0
                      && m_aRegionStore.size() <= 2 * m_nLiveRegions + kRegionSlack;
        if (direct) {
            line.regionsAt = m_aRegionStore.size();
            m_pCollect = &m_aRegionStore;
        } else {
            m_aLineRegions.clear();
            m_pCollect = &m_aLineRegions;
        }
        m_nCollectLine = k;
        m_tokenizer.SetLine(lineText, length, k, line.hasLineEnd ? kLineFeed : kNoLineEnd);
        ++m_nRelexed;
        m_nRelexedChars += length;
        // Points within the line: every so many characters, and where the edit's
        // line may be back in step, at the old points after the edit.
        const bool points = inLine && length >= kInLineFrom;
        m_aNewPoints.clear();
        size_t nextPoint = kInLineSpacing;
        // The regions collected apart while the lexing may still come back in step.
        bool meeting = meetLine;
        size_t prefix = 0;
        size_t nextOld = SIZE_MAX;
        size_t oldAt = 0;
        if (resuming) {
            const SInLinePoint &restart = m_aOldPoints[edit->restart];
            m_tokenizer.GoTo(restart.x);
            m_nRelexedChars -= std::min<size_t>(restart.x, length);
            prefix = restart.regions;
            nextPoint = restart.x + kInLineSpacing;
        }
        if (meetLine) {
            oldAt = edit->restart + 1;
            while (oldAt < m_aOldPoints.size() && m_aOldPoints[oldAt].x < edit->after)
                ++oldAt;
            nextOld = oldAt < m_aOldPoints.size() ? m_aOldPoints[oldAt].x : SIZE_MAX;
        }
        for (;;) {
            // What the current state may switch to and whether it takes runs of text;
            // mostly the state of the token before.
            const SFlagEntry *seen = nullptr;
            if (current) {
                seen = m_pFlagEntry;
                if (seen->state != current)
                    seen = &EntryOf(current);
            }
            // The common tokens of a state its language reads itself, but where the
            // lexing keeps points within the line or may come back in step there.
            if (seen && seen->direct && m_bDirectLexing && !points && !meeting
                && m_tokenizer.CanStop())
                LexDirect(*seen);
            const CToken *token
                = seen ? m_tokenizer.Next(seen->runs, seen->marks) : m_tokenizer.Next();
            if (!token)
                break;
            CState *failed = current;
            try {
                if (current) {
                    // Mostly no embedded language can start here.
                    if (seen->alone) {
                        m_nTouched |= seen->system;
                        current = current->Process(*token);
                    } else {
                        m_pProcessing = current;
                        current = Step(current, *token);
                    }
                }
            } catch (const Base::CException &) {
                failed = seen && !seen->alone ? m_pProcessing : failed;
                current = nullptr;
            }
            if (!current) {
                // A token no state takes: keep what closed, go on at the next line in
                // the language that embedded the failing one (the host's start for
                // the host's own states).
                ++m_nStatesErrors;
                current = ResumeAfterError(failed);
                SRegion before;
                bool hasBefore = m_pCollect->size() > (direct ? line.regionsAt : 0);
                if (hasBefore) {
                    before = Expand(m_pCollect->back(), k);
                } else {
                    hasBefore = LastRegionBefore(k, before);
                }
                // The built-in languages keep where they go back to (the language
                // that embedded them); only what was open is dropped.
                m_aErrorKept.clear();
                for (const CLangSystem *lang : m_aLangSystems)
                    m_aErrorKept.push_back(lang ? lang->Save() : SLangSnapshot());
                ResetSystems(current, hasBefore ? &before : nullptr);
                for (size_t i = 0; i < m_aLangSystems.size(); ++i) {
                    if (CLangSystem *lang = m_aLangSystems[i]) {
                        m_aErrorKept[i].pending = nullptr;
                        lang->Restore(m_aErrorKept[i]);
                    }
                }
                if (token->GetType() != LineEnd)
                    m_tokenizer.SkipLine();
                m_tokenizer.DropRecognizers();
                if (current)
                    current->OnActivate();
            }
            if (meeting && m_aLineRegions.size() + 16 >= kInLineScratch) {
                // Not back in step soon: the rest of the line is lexed as a whole line
                // is, its regions straight into the store after those kept.
                meeting = false;
                nextOld = SIZE_MAX;
                const size_t at = line.regionsAt;
                const bool ends = at + RegionCountOf(line) == m_aRegionStore.size();
                m_nLiveRegions -= RegionCountOf(line);
                SetRegionCount(line, 0);
                if (ends) {
                    m_aRegionStore.resize(at + prefix);
                } else {
                    line.regionsAt = uint32_t(m_aRegionStore.size());
                    for (size_t i = 0; i < prefix; ++i) {
                        const SKeptRegion region = m_aRegionStore[at + i];
                        m_aRegionStore.push_back(region);
                    }
                }
                m_aRegionStore.insert(
                    m_aRegionStore.end(), m_aLineRegions.begin(), m_aLineRegions.end());
                m_aLineRegions.clear();
                m_pCollect = &m_aRegionStore;
                direct = true;
                prefix = 0;
            }
            if (!points || !current)
                continue;
            const size_t pos = m_tokenizer.Position();
            if ((pos < nextPoint && pos < nextOld) || !m_tokenizer.CanStop())
                continue;
            while (oldAt < m_aOldPoints.size() && m_aOldPoints[oldAt].x < pos)
                ++oldAt;
            const bool compare
                = meeting && oldAt < m_aOldPoints.size() && m_aOldPoints[oldAt].x == pos;
            if (!compare && pos < nextPoint) {
                nextOld = oldAt < m_aOldPoints.size() ? m_aOldPoints[oldAt].x : SIZE_MAX;
                continue;
            }
            const size_t closed
                = direct ? m_aRegionStore.size() - line.regionsAt : m_aLineRegions.size();
            m_aNewPoints.emplace_back();
            if (!SaveInLine(
                    current, k, uint32_t(pos), uint32_t(prefix + closed), m_aNewPoints.back())) {
                m_aNewPoints.pop_back();
                continue;
            }
            nextPoint = pos + kInLineSpacing;
            if (!compare)
                continue;
            const SInLinePoint &old = m_aOldPoints[oldAt];
            const SInLinePoint &now = m_aNewPoints.back();
            // The edit's first line lies before: its regions count from this line.
            if (!(now.state == old.state && now.local == old.local)) {
                ++oldAt;
                nextOld = oldAt < m_aOldPoints.size() ? m_aOldPoints[oldAt].x : SIZE_MAX;
                continue;
            }
            // Back in step within the line: the rest of it lexes as it did, its
            // regions but moved by the edit.
            m_aNewPoints.pop_back();
            m_nRelexedChars -= length - pos;
            const size_t tail = old.regions;
            const size_t fresh = prefix + m_aLineRegions.size();
            if (edit->inPlace) {
                SKeptRegion *regions = RegionsOf(line);
                for (size_t i = tail; i < RegionCountOf(line); ++i)
                    regions[i] = Shifted(regions[i], *edit);
                SpliceRegions(line, prefix, tail, m_aLineRegions);
            } else {
                for (size_t i = tail; i < m_aOldRegions.size(); ++i)
                    m_aLineRegions.push_back(Shifted(m_aOldRegions[i], *edit));
                SpliceRegions(line, prefix, RegionCountOf(line), m_aLineRegions);
                std::vector<SKeptRegion>().swap(m_aOldRegions);
            }
            // The line's points: those up to the restart (when it is the edit's first
            // new line too), the new ones, and the old ones from here on (their regions counted
            // anew), in place.
            for (size_t i = oldAt; i < m_aOldPoints.size(); ++i)
                m_aOldPoints[i].regions = uint32_t(m_aOldPoints[i].regions - tail + fresh);
            const size_t keptBefore = resuming ? edit->restart + 1 : 0;
            const auto newFrom = m_aOldPoints.begin() + std::ptrdiff_t(keptBefore);
            const size_t replaced = oldAt - keptBefore;
            const size_t common = std::min(replaced, m_aNewPoints.size());
            std::move(m_aNewPoints.begin(), m_aNewPoints.begin() + std::ptrdiff_t(common), newFrom);
            if (replaced > common)
                m_aOldPoints.erase(newFrom + std::ptrdiff_t(common),
                                   newFrom + std::ptrdiff_t(replaced));
            else
                m_aOldPoints.insert(
                    newFrom + std::ptrdiff_t(common),
                    std::make_move_iterator(m_aNewPoints.begin() + std::ptrdiff_t(common)),
                    std::make_move_iterator(m_aNewPoints.end()));
            m_inLinePoints[&line].swap(m_aOldPoints);
            m_aNewPoints.clear();
            m_aOldPoints.clear();
            m_nLastDiffering = k;
            m_pCollect = nullptr;
            m_tokenizer.SetLine(nullptr, 0, std::wstring());
            ReleaseScratch();
            return;
        }
        if (resuming && !meetLine) {
            // The edit's first line: its points up to the restart, then the new ones;
            // the later ones wait for its last line.
            m_aNewPoints.insert(m_aNewPoints.begin(),
                                m_aOldPoints.begin(),
                                m_aOldPoints.begin() + std::ptrdiff_t(edit->restart) + 1);
        } else if (resuming) {
            // The edit's effect reaches the line end: all after the point is new.
            m_aOldPoints.erase(m_aOldPoints.begin() + std::ptrdiff_t(edit->restart) + 1,
                               m_aOldPoints.end());
            m_aOldPoints.insert(m_aOldPoints.end(),
                                std::make_move_iterator(m_aNewPoints.begin()),
                                std::make_move_iterator(m_aNewPoints.end()));
            m_aNewPoints.swap(m_aOldPoints);
            m_aOldPoints.clear();
        } else if (meetLine) {
            m_aOldPoints.clear();
            std::vector<SKeptRegion>().swap(m_aOldRegions);
        }
        if (!m_aNewPoints.empty())
            m_inLinePoints[&line] = std::move(m_aNewPoints);
        else if (!m_inLinePoints.empty())
            m_inLinePoints.erase(&line);
        m_aNewPoints.clear();
        if (apart && !direct) {
            SpliceRegions(line, prefix, RegionCountOf(line), m_aLineRegions);
            m_nLastDiffering = k;
        } else if (direct) {
            SetRegionCount(line, m_aRegionStore.size() - line.regionsAt);
            m_nLiveRegions += RegionCountOf(line);
            m_nLastDiffering = k;
        } else if (!kept) {
            if (!compared || m_aLineRegions.size() != RegionCountOf(line)
                || !std::equal(m_aLineRegions.begin(),
                               m_aLineRegions.end(),
                               RegionsOf(line),
                               [this](const SKeptRegion &a, const SKeptRegion &b) {
                                   return SameRegion(a, b);
                               })) {
                StoreRegions(line, m_aLineRegions);
                m_nLastDiffering = k;
            }
        }
        if (k + 1 < count) {
            // A language left for another one's state may have changed that one too.
            if (current) {
                const SFlagEntry &ending
                    = m_pFlagEntry->state == current ? *m_pFlagEntry : m_pFlags[SlotOf(current)];
                m_nTouched |= ending.state == current ? ending.system : SystemBitOf(current);
            }
            sinceKept += length + 1;
            SLine &nextLine = *m_aLines[size_t(k) + 1];
            if (k < stopFrom || nextLine.checkpoint == kNoCheckpoint) {
                // Nothing to compare with (yet): a checkpoint is kept where enough
                // text lies behind the one before.
                if (sinceKept >= spacing) {
                    Save(current, k + 1, CheckpointOf(nextLine));
                    sinceKept = 0;
                } else {
                    DropCheckpoint(nextLine);
                }
                continue;
            }
            SCheckpoint &next = m_aCheckpoints[nextLine.checkpoint];
            Save(current, k + 1, m_scratch);
            sinceKept = 0;
            if (m_scratch == next && AtRest(m_scratch)) {
                m_pCollect = nullptr;
                m_tokenizer.SetLine(nullptr, 0, std::wstring());
                ReleaseScratch();
                return;
            }
            std::swap(next, m_scratch);
        }
    }
    // The regions closed by the end of the text belong to the last line.
    m_nLastDiffering = count - 1;
    m_pEndState = current;
    m_aFinal.clear();
    m_pCollect = &m_aFinal;
    m_nCollectLine = 0;
    try {
        if (current)
            current->Finish();
    } catch (const Base::CException &) {
        ++m_nStatesErrors;
    }
    m_pCollect = nullptr;
    m_tokenizer.SetLine(nullptr, 0, std::wstring());
    ReleaseScratch();
}

void CParseDriver::ReleaseScratch()
{
    // A long line's regions passed through here: the room is not kept for short ones.
    constexpr size_t kKept = 4096;
    if (m_aLineRegions.capacity() > kKept)
        std::vector<SKeptRegion>().swap(m_aLineRegions);
    // Made again for the next lexing, which mostly is of a line or two.
    m_pLexText.reset();
    m_nLexRoom = 0;
    m_pSpareSet.reset();
}

void CParseDriver::Replace(const CTextPoint &first,
                           const CTextPoint &second,
                           const std::wstring &text)
{
    RunPass(ReplaceText(first, second, text));
}

bool CParseDriver::SplitInPlace(const CTextPoint &first,
                                const CTextPoint &second,
                                const std::wstring &text,
                                std::vector<LinePtr> &fresh,
                                std::wstring &headText,
                                std::wstring &tailText)
{
    // The first new line is the first line's head, the last one the last line's tail:
    // both keep their text where it is (a long line is not copied for a line break);
    // what the edit puts after the head and before the tail is added to them after.
    SLine *head = m_aLines[size_t(first.y)];
    SLine *tail = m_aLines[size_t(second.y)];
    const size_t headUnit = head->wide ? sizeof(wchar_t) : 1;
    const size_t tailUnit = tail->wide ? sizeof(wchar_t) : 1;
    const size_t tailLength = LengthOf(*tail) - size_t(second.x);
    const size_t firstFeed = text.find(L'\n');
    if (firstFeed == std::wstring::npos) {
        // Joined: the two pieces follow each other in the store as one line would.
        const bool joins = first.y < second.y && head->wide == tail->wide
                           && head->offset + size_t(first.x) * headUnit
                                  == tail->offset + size_t(second.x) * tailUnit
                           && (head->wide || size_t(first.x) + tailLength <= kLongLine);
        if (!joins)
            return false;
        LinePtr line = NewLine([] { return size_t(1); });
        line->offset = head->offset;
        line->wide = head->wide;
        SetLength(*line, uint32_t(size_t(first.x) + tailLength));
        line->hasLineEnd = tail->hasLineEnd;
        fresh.push_back(line);
        headText = text;
        tailText.clear();
    } else {
        const size_t lastFeed = text.rfind(L'\n');
        // The lines between, made while the replaced lines are still whole (making
        // room moves them about).
        std::vector<LinePtr> middle;
        if (lastFeed > firstFeed) {
            middle = Split(text.substr(firstFeed + 1, lastFeed - firstFeed));
            FreeLine(middle.back());
            middle.pop_back();
        }
        head = m_aLines[size_t(first.y)];
        tail = m_aLines[size_t(second.y)];
        LinePtr front = NewLine([] { return size_t(2); });
        front->offset = head->offset;
        front->wide = head->wide;
        SetLength(*front, uint32_t(first.x));
        front->hasLineEnd = true;
        LinePtr back = NewLine([] { return size_t(1); });
        back->offset = tail->offset + size_t(second.x) * tailUnit;
        back->wide = tail->wide;
        SetLength(*back, uint32_t(tailLength));
        back->hasLineEnd = tail->hasLineEnd;
        fresh.push_back(front);
        fresh.insert(fresh.end(), middle.begin(), middle.end());
        fresh.push_back(back);
        headText = text.substr(0, firstFeed);
        tailText = text.substr(lastFeed + 1);
    }
    // The lines between were counted as they were made.
    m_nLiveChars += BytesOf(*fresh.front()) + (fresh.size() > 1 ? BytesOf(*fresh.back()) : 0);
    // The replaced lines' text is the pieces' now: freeing them gives back none of it.
    for (int y = first.y; y <= second.y; ++y) {
        SLine &replaced = *m_aLines[size_t(y)];
        m_nLiveChars -= BytesOf(replaced);
        SetLength(replaced, 0);
    }
    return true;
}

SDocChange CParseDriver::ReplaceText(const CTextPoint &firstIn,
                                     const CTextPoint &secondIn,
                                     const std::wstring &textIn)
{
    std::wstring units;
    if (HasSupplementary(textIn))
        units = ToUnits(textIn);
    const std::wstring &text = units.empty() ? textIn : units;
    // Every unit takes a byte of the store at least.
    if (m_nLiveChars + text.size() > kMaxUnits)
        throw std::length_error("The text is too large to parse");
    // The edit is made to the text it was made to.
    TakeTextBack();
    ++m_nRevision;
    auto clamp = [this](CTextPoint p) {
        const int lines = int(m_aLines.size());
        if (p.y < 0)
            return CTextPoint(0, 0);
        if (p.y >= lines)
            return CTextPoint(int(LengthOf(*m_aLines.back())), lines - 1);
        p.x = std::max(0, std::min(p.x, int(LengthOf(*m_aLines[size_t(p.y)]))));
        return p;
    };
    m_pOwnReader->Invalidate();
    // The region stores are cut to size after a whole text (and the regions packed):
    // an edit makes a little room first, so that what it stores does not grow them by
    // as much again.
    UnpackForEdits();
    auto keepRoom = [](auto &store, size_t slack) {
        if (store.capacity() - store.size() < slack)
            store.reserve(store.size() + store.size() / 32 + 2 * slack);
    };
    keepRoom(m_aRegionStore, std::min(kRegionSlack, RegionRoom(m_aRegionStore.size())));
    keepRoom(m_aWideRegions, std::min(kRegionSlack, RegionRoom(m_aWideRegions.size())));
    CTextPoint first = clamp(firstIn);
    CTextPoint second = clamp(secondIn);
    if (second < first)
        std::swap(first, second);

    // An edit within one line changes that line's text where it is: a long line is
    // not copied about for a character.
    const bool inLine = first.y == second.y && text.find(L'\n') == std::wstring::npos;
    // Where the inserted text ends, in the new text.
    CTextPoint newEnd = first;
    for (wchar_t c : text) {
        if (c == L'\n') {
            ++newEnd.y;
            newEnd.x = 0;
        } else {
            ++newEnd.x;
        }
    }
    // A long line that keeps points within it is lexed again from the last one before
    // the edit that the lexing had not yet looked beyond.
    SInLineEdit inLineEdit;
    const bool fromPoint
        = !m_inLinePoints.empty() && PrepareInLineEdit(first, second, newEnd, inLineEdit);
    std::vector<LinePtr> fresh;
    // What a replacement made of the replaced lines' pieces adds to its first and last
    // lines once they are in the list.
    std::wstring headText;
    std::wstring tailText;
    if (inLine) {
        ReplaceInLine(
            *m_aLines[size_t(first.y)], size_t(first.x), size_t(second.x), text, fromPoint);
    } else if (!SplitInPlace(first, second, text, fresh, headText, tailText)) {
        // The replaced lines' text with the edit made, put together in one piece.
        const bool hadLineEnd = m_aLines[size_t(second.y)]->hasLineEnd;
        std::wstring replaced;
        replaced.reserve(size_t(first.x) + text.size() + LengthOf(*m_aLines[size_t(second.y)])
                         - size_t(second.x) + 1);
        AppendText(CTextPoint(0, first.y), first, replaced);
        replaced += text;
        AppendText(second,
                   hadLineEnd ? CTextPoint(0, second.y + 1)
                              : CTextPoint(int(LengthOf(*m_aLines[size_t(second.y)])), second.y),
                   replaced);
        // Their text is in the new piece now: a store made afresh for it need not keep
        // theirs (of a long line, as much again).
        for (int y = first.y; y <= second.y; ++y) {
            SLine &replacedLine = *m_aLines[size_t(y)];
            m_nLiveChars -= BytesOf(replacedLine);
            SetLength(replacedLine, 0);
        }
        // Lines that long are stored as characters: room for them now, where the store
        // may be made afresh without the replaced text, not piecemeal in Split.
        bool longLine = false;
        for (size_t from = 0; !longLine && replaced.size() - from > kLongLine;) {
            const size_t lf = replaced.find(L'\n', from);
            longLine = (lf == std::wstring::npos ? replaced.size() : lf) - from > kLongLine;
            from = lf == std::wstring::npos ? replaced.size() : lf + 1;
        }
        if (longLine)
            MakeRoom(kWideAlign + replaced.size() * sizeof(wchar_t));
        fresh = Split(replaced);
        if (hadLineEnd && fresh.size() > 1) {
            FreeLine(fresh.back());
            fresh.pop_back();
        }
    }
    if (!inLine) {
        fresh.front()->checkpoint = m_aLines[size_t(first.y)]->checkpoint;
        m_aLines[size_t(first.y)]->checkpoint = kNoCheckpoint;
    }

    const int freshCount = inLine ? 1 : int(fresh.size());
    const int oldCount = second.y - first.y + 1;
    const int delta = freshCount - oldCount;
    auto shift = [&](CTextPoint &p) {
        if (p < first)
            return;
        if (p < second) {
            p = kGone;
            return;
        }
        if (p.y == second.y)
            p = CTextPoint(p.x - second.x + newEnd.x, newEnd.y);
        else
            p.y += delta;
    };
    // Later lines keep their positions, which count from their own line, but for those
    // that reach back to the replaced lines or before: regions still open at the start
    // of the line after them, and those of the lines they stay open over.
    auto reachesBack = [&](const CTextPoint &start, const CTextPoint &end, int line) {
        return std::min(start.y, end.y) + line <= second.y;
    };
    auto shiftSpan = [&](CTextPoint &start, CTextPoint &end, int line) {
        if (!reachesBack(start, end, line))
            return;
        start.y += line;
        end.y += line;
        shift(start);
        shift(end);
        start.y -= line + delta;
        end.y -= line + delta;
    };
    // A line start without a checkpoint does not tell what is open there: its regions
    // are looked at all the same, up to a line start that tells nothing reaches back.
    for (size_t y = size_t(second.y) + 1; y < m_aLines.size(); ++y) {
        const int line = int(y);
        if (m_aLines[y]->checkpoint != kNoCheckpoint) {
            SCheckpoint &start = m_aCheckpoints[m_aLines[y]->checkpoint];
            const SSpan &region = start.region;
            const SSpan &temp = start.tempRegion;
            const bool open = (start.hasRegion && reachesBack(region.start, region.end, line))
                              || (start.hasTempRegion && reachesBack(temp.start, temp.end, line));
            if (!open)
                break;
            if (start.hasRegion)
                shiftSpan(start.region.start, start.region.end, line);
            if (start.hasTempRegion)
                shiftSpan(start.tempRegion.start, start.tempRegion.end, line);
        }
        SKeptRegion *regions = RegionsOf(*m_aLines[y]);
        for (size_t i = 0; i < RegionCountOf(*m_aLines[y]); ++i) {
            SWideRegion region = Unpack(regions[i]);
            if (!reachesBack(region.start, region.end, line))
                continue;
            shiftSpan(region.start, region.end, line);
            regions[i] = KeepAt(region.start, region.end, region.style);
        }
    }
    for (SKeptRegion &kept : m_aFinal) {
        SWideRegion region = Unpack(kept);
        shift(region.start);
        shift(region.end);
        kept = KeepAt(region.start, region.end, region.style);
    }

    if (!inLine) {
        const int common = std::min(freshCount, oldCount);
        for (int y = first.y; y <= second.y; ++y)
            FreeLine(m_aLines[size_t(y)]);
        std::vector<LinePtr> &list = m_aLines.Gather();
        std::copy(fresh.begin(), fresh.begin() + common, list.begin() + first.y);
        if (freshCount < oldCount)
            list.erase(list.begin() + first.y + common, list.begin() + second.y + 1);
        else if (freshCount > oldCount) {
            // The list of a large text grows by a little, not by as much again.
            const size_t lines = m_aLines.size() + size_t(freshCount - oldCount);
            if (lines > list.capacity())
                list.reserve(lines + lines / 32 + 64);
            list.insert(list.begin() + first.y + common, fresh.begin() + common, fresh.end());
        }
    }
    if (!tailText.empty())
        ReplaceInLine(*m_aLines[size_t(first.y + freshCount - 1)], 0, 0, tailText, true);
    if (!headText.empty())
        ReplaceInLine(*m_aLines[size_t(first.y)], size_t(first.x), size_t(first.x), headText, true);
    // Lines changed before keep their place unless they lay after the replaced ones.
    if (m_nChangedFirst > second.y)
        m_nChangedFirst = std::max(first.y, m_nChangedFirst + delta);
    if (m_nChangedLast > second.y)
        m_nChangedLast = std::max(first.y, m_nChangedLast + delta);
    else if (m_nChangedLast >= first.y)
        m_nChangedLast = std::max(m_nChangedLast, first.y + freshCount - 1);
    // A language on the library restarts where it is at rest: what it keeps besides
    // its state is not in the checkpoints.
    if (fromPoint && !inLine) {
        // The edit's first line keeps the regions before the restart.
        StoreRegions(*m_aLines[size_t(first.y)], m_aOldPrefix);
        std::vector<SKeptRegion>().swap(m_aOldPrefix);
    }
    if (fromPoint)
        Lex(first.y, first.y + freshCount - 1, first.y, &inLineEdit);
    else
        Lex(RestLine(first.y), first.y + freshCount - 1, first.y);
    CompactWideRegions();
    MarkChanged(first.y, std::max(first.y, m_nLastDiffering));

    // A replacement is no insertion and no deletion: its pass is a whole-document one.
    SDocChange change;
    if (text.empty() || first == second) {
        change.m_ptFirst = first;
        change.m_sText = text;
        change.m_nKind = text.empty() ? SDocChange::Deletion : SDocChange::Insertion;
        change.m_ptSecond = text.empty() ? second : newEnd;
    }
    if (text.empty() && first == second)
        return change;
    // Only a pass behind exactly one insertion or deletion tells what it was.
    m_passChange = m_nPassEdits++ == 0 ? change : SDocChange();
    return change;
}

std::vector<SRegion> CParseDriver::GetRegions() const
{
    return RegionsOfLines(0, int(m_aLines.size()) - 1);
}

namespace {

void Describe(std::wostringstream &out, const CTextPoint &point)
{
    out << L'(' << point.x << L',' << point.y << L')';
}

} // namespace

std::wstring CParseDriver::DescribeLexing() const
{
    std::wostringstream out;
    auto describe = [&out](const SCheckpoint &checkpoint) {
        out << static_cast<const void *>(checkpoint.state) << L' ' << checkpoint.context;
        if (checkpoint.hasRegion) {
            out << L" region ";
            Describe(out, checkpoint.region.start);
            Describe(out, checkpoint.region.end);
        }
        if (checkpoint.hasTempRegion) {
            out << L" temp ";
            Describe(out, checkpoint.tempRegion.start);
            Describe(out, checkpoint.tempRegion.end);
        }
        if (checkpoint.languages) {
            for (const SLangSnapshot &snapshot : checkpoint.languages->snapshots) {
                out << L" [" << static_cast<const void *>(snapshot.pending) << L' '
                    << static_cast<const void *>(snapshot.returnState) << L' ' << snapshot.extra;
                if (snapshot.line) {
                    out << L" line";
                    for (std::intptr_t value : snapshot.line->values)
                        out << L' ' << value;
                    out << L' ' << snapshot.line->text;
                }
                out << L']';
            }
        }
    };
    for (size_t k = 0; k < m_aLines.size(); ++k) {
        const SLine &line = *m_aLines[k];
        if (line.checkpoint != kNoCheckpoint) {
            out << k << L": ";
            describe(m_aCheckpoints[line.checkpoint]);
            out << L'\n';
        }
        const auto points = m_inLinePoints.find(&line);
        if (points == m_inLinePoints.end())
            continue;
        for (const SInLinePoint &point : points->second) {
            out << k << L" at " << point.x << L' ' << point.regions << L' ' << point.reach << L": ";
            describe(point.state);
            out << L" local";
            for (wchar_t c : point.local)
                out << L' ' << unsigned(c);
            out << L'\n';
        }
    }
    out << L"end " << static_cast<const void *>(m_pEndState) << L'\n';
    return out.str();
}

std::vector<SRegion> CParseDriver::GetLineRegions(int line) const
{
    std::vector<SRegion> regions;
    if (line < 0 || line >= int(m_aLines.size()))
        return regions;
    const SLine &stored = *m_aLines[size_t(line)];
    regions.reserve(RegionCountOf(stored));
    const SLineRegions own = ReadRegions(stored);
    for (size_t i = 0; i < RegionCountOf(stored); ++i)
        regions.push_back(Expand(own[i], line));
    return regions;
}

const CParseDriver::SOrder &CParseDriver::Order() const
{
    ++m_nOrderAsks;
    if (m_order.revision == m_nRevision)
        return m_order;
    // The lexing keeps a region with the line it closed on, and nearly every one is a
    // token that starts there too, in the order of the line. Only regions that start
    // on another line (and those the end of the text closed) need to be put in their
    // place, and the lines whose own regions are out of order (one closing around
    // others) sorted apart.
    m_order.late.clear();
    m_order.unsorted.clear();
    // The style-sheet kinds are one each for CSS, QSS, SCSS and LESS, named in CSS: where
    // no CSS is spoken they belong to the language around them, the host's at the start.
    const std::vector<std::wstring> languages = GetLanguages();
    const bool css = std::find(languages.begin(), languages.end(), L"CSS") != languages.end();
    IStatesRegistry &registry = CStatesRegistry::Get();
    m_order.names.clear();
    m_order.classes.assign(m_aStyles.size(), SOrder::SStyle());
    for (size_t style = 1; style < m_aStyles.size(); ++style) {
        const ISynRegion *kind = m_aStyles[style].first;
        if (!kind)
            continue;
        const std::wstring group = kind->GetGroup();
        auto found = std::find(m_order.names.begin(), m_order.names.end(), group);
        SOrder::SStyle &info = m_order.classes[style];
        info.language = int(found - m_order.names.begin());
        if (found == m_order.names.end())
            m_order.names.push_back(group);
        bool shared = false;
        for (int k = 0; !css && k < IStatesRegistry::CssKindCount && !shared; ++k)
            shared = registry.GetCssKind(IStatesRegistry::ECssKind(k)) == kind;
        info.neutral = shared && !languages.empty();
    }
    m_order.host = -1;
    if (!languages.empty()) {
        auto found = std::find(m_order.names.begin(), m_order.names.end(), languages.front());
        m_order.host = int(found - m_order.names.begin());
        if (found == m_order.names.end())
            m_order.names.push_back(languages.front());
    }
    m_order.styleBits.resize(m_aStyles.size());
    for (size_t style = 0; style < m_aStyles.size(); ++style) {
        const SOrder::SStyle &info = m_order.classes[style];
        m_order.styleBits[style]
            = info.neutral ? SOrder::LanguageBit(-1) : SOrder::LanguageBit(info.language);
    }
    const size_t lines = m_aLines.size();
    // Every line's entries are written below.
    m_order.languages.resize(lines);
    // Each line stands alone: a long text is read in stretches side by side.
    struct SStretch
    {
        std::vector<SLate> late;
        std::vector<uint32_t> unsorted;
    };
    std::vector<SStretch> stretches(ChunkCount(lines, kLinesAStretch));
    RunInChunks(lines, stretches.size(), [&](size_t chunk, size_t first, size_t last) {
        std::vector<SLate> &late = chunk == 0 ? m_order.late : stretches[chunk].late;
        std::vector<uint32_t> &unsorted = chunk == 0 ? m_order.unsorted : stretches[chunk].unsorted;
        // Read through plain pointers: the loop over every region is the index's cost.
        const uint64_t *styleBits = m_order.styleBits.data();
        uint16_t *languagesOf = m_order.languages.data();
        for (size_t y = first; y < last; ++y) {
            const SLine &stored = *m_aLines[y];
            const SLineRegions own = ReadRegions(stored);
            const size_t count = RegionCountOf(stored);
            uint32_t lastX = 0;
            bool outOfOrder = false;
            uint64_t styles = 0;
            for (size_t i = 0; i < count; ++i) {
                const SKeptRegion region = own[i];
                uint32_t x = region.StartX();
                uint32_t style = region.Style();
                if (style == kWide) {
                    const SWideRegion &wide = m_aWideRegions[x];
                    if (wide.start.y != 0) {
                        late.push_back(
                            {StartOf(region, int(y)), uint64_t(y) << 32 | i, region, int(y)});
                        continue;
                    }
                    x = uint32_t(wide.start.x);
                    style = wide.style;
                }
                styles |= styleBits[style];
                outOfOrder |= x < lastX;
                lastX = x;
            }
            languagesOf[y] = uint16_t(styles);
            if (outOfOrder)
                unsorted.push_back(uint32_t(y));
        }
    });
    for (size_t chunk = 1; chunk < stretches.size(); ++chunk) {
        m_order.late.insert(
            m_order.late.end(), stretches[chunk].late.begin(), stretches[chunk].late.end());
        m_order.unsorted.insert(m_order.unsorted.end(),
                                stretches[chunk].unsorted.begin(),
                                stretches[chunk].unsorted.end());
    }
    for (size_t i = 0; i < m_aFinal.size(); ++i)
        m_order.late.push_back(
            {StartOf(m_aFinal[i], 0), uint64_t(lines) << 32 | i, m_aFinal[i], 0});
    std::sort(m_order.late.begin(), m_order.late.end(), [](const SLate &a, const SLate &b) {
        return a.start < b.start || (!(b.start < a.start) && a.order < b.order);
    });
    m_order.revision = m_nRevision;
    if (m_onWalkIndexMade)
        m_onWalkIndexMade();
    return m_order;
}

bool CParseDriver::ReleaseUnusedWalkIndex()
{
    if (m_order.revision == ~uint64_t(0))
        return true;
    if (m_nOrderAsks != m_nOrderAsksSeen) {
        m_nOrderAsksSeen = m_nOrderAsks;
        return false;
    }
    m_order = SOrder();
    // The areas are made from it, and asked for as often.
    m_aAreas = std::vector<SLanguageArea>();
    m_nAreasRevision = ~uint64_t(0);
    return true;
}

void CParseDriver::ForEachOrderedRegion(const std::function<bool(const ISynRegion *)> &take,
                                        const std::function<void(const SRegion &)> &fn,
                                        bool dropEmpty) const
{
    VisitOrderedRegions(take, fn, dropEmpty);
}

size_t CParseDriver::GetOrderStretches() const
{
    return ChunkCount(m_aLines.size(), kLinesAStretch);
}

std::vector<SRegion>
CParseDriver::GetOrderedRegions(const std::function<bool(const ISynRegion *)> &take,
                                bool dropEmpty) const
{
    std::vector<SRegion> regions;
    ForEachOrderedRegion(
        take, [&regions](const SRegion &region) { regions.push_back(region); }, dropEmpty);
    // Callers keep the list (a semantic layer's records): not the room it grew by.
    if (regions.capacity() > regions.size() + regions.size() / 4 + 64)
        regions.shrink_to_fit();
    return regions;
}

std::vector<SRegion>
CParseDriver::GetOrderedRegions(const std::function<bool(const ISynRegion *)> &take,
                                bool dropEmpty,
                                size_t first,
                                size_t last) const
{
    std::vector<SRegion> regions;
    last = std::min(last, m_aLines.size());
    if (first >= last)
        return regions;
    std::vector<char> taken(m_aStyles.size());
    for (size_t style = 0; style < m_aStyles.size(); ++style)
        taken[style] = take(m_aStyles[style].first) ? 1 : 0;
    const char *takes = taken.data();
    // The last lines take the regions the end of the text closed too.
    WalkStretch(
        Order(),
        [takes](uint32_t style) { return takes[style] != 0; },
        [&](const SKeptRegion &kept, int line) {
            const SRegion region = Expand(kept, line);
            if (!dropEmpty || region.m_ptStart < region.m_ptEnd)
                regions.push_back(region);
        },
        [](size_t) { return false; },
        first,
        last,
        last == m_aLines.size());
    return regions;
}

template<typename Piece>
bool CParseDriver::ForEachPiece(const CTextPoint &from, const CTextPoint &to, Piece &&piece) const
{
    if (m_aLines.empty() || !(from < to))
        return true;
    const int last = int(m_aLines.size()) - 1;
    for (int y = std::max(0, from.y); y <= std::min(to.y, last); ++y) {
        const SLine &line = *m_aLines[size_t(y)];
        const size_t a
            = y == from.y ? size_t(std::max(0, std::min(from.x, int(LengthOf(line))))) : 0;
        const size_t b
            = y == to.y ? size_t(std::max(0, std::min(to.x, int(LengthOf(line))))) : LengthOf(line);
        if (!piece(line, a, b, y < to.y && line.hasLineEnd))
            return false;
    }
    return true;
}

void CParseDriver::AppendText(const CTextPoint &from,
                              const CTextPoint &to,
                              std::wstring &text) const
{
    TakeTextBack();
    ForEachPiece(from, to, [&](const SLine &line, size_t a, size_t b, bool lineFeed) {
        if (b > a) {
            const size_t at = text.size();
            text.resize(at + (b - a));
            if (line.wide)
                CopyBytes(&text[at],
                          m_pChars.get() + line.offset + a * sizeof(wchar_t),
                          (b - a) * sizeof(wchar_t));
            else
                std::copy(
                    m_pChars.get() + line.offset + a, m_pChars.get() + line.offset + b, &text[at]);
        }
        if (lineFeed)
            text += L'\n';
        return true;
    });
}

bool CParseDriver::Holds(const CTextPoint &from, const CTextPoint &to, wchar_t c) const
{
    TakeTextBack();
    return !ForEachPiece(from, to, [&](const SLine &line, size_t a, size_t b, bool lineFeed) {
        if (b > a) {
            if (line.wide) {
                const wchar_t *chars
                    = reinterpret_cast<const wchar_t *>(m_pChars.get() + line.offset);
                if (std::find(chars + a, chars + b, c) != chars + b)
                    return false;
            } else if (uint32_t(c) <= 0xFF
                       && std::memchr(m_pChars.get() + line.offset + a, int(c), b - a)) {
                return false;
            }
        }
        return !(c == L'\n' && lineFeed);
    });
}

std::vector<SLanguageArea> CParseDriver::GetAreas() const
{
    ++m_nOrderAsks;
    if (m_nAreasRevision != m_nRevision) {
        MakeAreas();
        m_nAreasRevision = m_nRevision;
    }
    return m_aAreas;
}

std::vector<SLanguageArea> CParseDriver::GetAreasOver(const CTextPoint &from,
                                                      const CTextPoint &to,
                                                      const std::wstring &language,
                                                      bool &others) const
{
    ++m_nOrderAsks;
    if (m_nAreasRevision != m_nRevision) {
        MakeAreas();
        m_nAreasRevision = m_nRevision;
    }
    std::vector<SLanguageArea> over;
    others = false;
    for (const SLanguageArea &area : m_aAreas) {
        others = others || area.language != language;
        if (area.start < to && from < area.end)
            over.push_back(area);
    }
    return over;
}

CTextPoint CParseDriver::OwnRegionsEnd(size_t line) const
{
    const SLine &stored = *m_aLines[line];
    const SLineRegions own = ReadRegions(stored);
    const size_t count = RegionCountOf(stored);
    // The regions on the line end on it; the wide ones may end further.
    int endX = -1;
    CTextPoint wideEnd(-1, -1);
    for (size_t i = 0; i < count; ++i) {
        const SKeptRegion region = own[i];
        const uint32_t style = region.Style();
        if (style != kWide) {
            const uint32_t length = region.Length();
            if (length > 0 && m_aStyles[style].first)
                endX = std::max(endX, int(region.StartX() + length));
            continue;
        }
        const SWideRegion &wide = m_aWideRegions[region.StartX()];
        const CTextPoint end(wide.end.x, wide.end.y + int(line));
        if (wide.start.y == 0 && wide.start < wide.end && m_aStyles[wide.style].first
            && wideEnd < end)
            wideEnd = end;
    }
    return std::max(endX < 0 ? CTextPoint(-1, -1) : CTextPoint(endX, int(line)), wideEnd);
}

void CParseDriver::MakeAreas() const
{
    const SOrder &order = Order();
    const std::vector<SOrder::SStyle> &styles = order.classes;
    const std::vector<std::wstring> &names = order.names;
    const int host = order.host;
    // Per language, the languages a line may have and still lie wholly in an area of
    // that language.
    std::vector<uint64_t> within(names.size());
    for (size_t language = 0; language < names.size(); ++language) {
        within[language] = SOrder::LanguageBit(-1);
        if (int(language) < SOrder::kNeutralBit - 1)
            within[language] |= SOrder::LanguageBit(int(language));
    }
    struct SArea
    {
        int language;
        CTextPoint start;
        CTextPoint end;
    };
    std::vector<SArea> areas;
    WalkInOrder([&](uint32_t style) { return styles[style].language >= 0; },
                [&](const SKeptRegion &kept, int line) {
                    if (kept.Style() != kWide && !areas.empty()) {
                        // Most regions: a token on its line in the language of the area.
                        const SOrder::SStyle &style = styles[kept.Style()];
                        if (kept.Length() > 0
                            && (style.language == areas.back().language || style.neutral)) {
                            const CTextPoint end(int(kept.StartX() + kept.Length()), line);
                            if (areas.back().end < end)
                                areas.back().end = end;
                            return;
                        }
                    }
                    const SWideRegion region = Unpack(kept);
                    const CTextPoint start(region.start.x, region.start.y + line);
                    const CTextPoint end(region.end.x, region.end.y + line);
                    if (!(start < end))
                        return;
                    const SOrder::SStyle &style = styles[region.style];
                    int language = style.language;
                    if (style.neutral)
                        language = areas.empty() ? host : areas.back().language;
                    if (!areas.empty() && areas.back().language == language) {
                        if (areas.back().end < end)
                            areas.back().end = end;
                        return;
                    }
                    areas.push_back({language, start, end});
                },
                [&](size_t line) {
                    // A line wholly in the language of the area only moves its end.
                    if (areas.empty()
                        || (order.languages[line] & ~within[size_t(areas.back().language)]))
                        return false;
                    const CTextPoint end = OwnRegionsEnd(line);
                    if (areas.back().end < end)
                        areas.back().end = end;
                    return true;
                });
    // Blanks and line ends after the last token still belong to the last language.
    if (!areas.empty() && !m_aLines.empty()) {
        const CTextPoint end(int(LengthOf(*m_aLines.back())), int(m_aLines.size()) - 1);
        if (areas.back().end < end)
            areas.back().end = end;
    }
    m_aAreas.clear();
    m_aAreas.reserve(areas.size());
    for (const SArea &area : areas)
        m_aAreas.push_back({names[size_t(area.language)], area.start, area.end});
}

std::wstring CParseDriver::GetLanguageAt(const CTextPoint &pos) const
{
    ++m_nOrderAsks;
    if (m_nAreasRevision != m_nRevision) {
        MakeAreas();
        m_nAreasRevision = m_nRevision;
    }
    // Read where they are kept: a long text has many.
    for (const SLanguageArea &area : m_aAreas) {
        if (!(pos < area.start) && pos < area.end)
            return area.language;
    }
    // Past the last character nothing holds the position: what comes there is lexed in
    // the state the text ends in.
    if (m_pEndState && !m_aLines.empty()
        && !(pos < CTextPoint(int(LengthOf(*m_aLines.back())), int(m_aLines.size()) - 1))) {
        if (CStatesSystemBase *system = m_pEndState->GetStatesSystem()) {
            std::wstring language = system->GetLanguageName();
            if (!language.empty())
                return language;
        }
    }
    return m_aSystems.empty() ? std::wstring() : m_aSystems.front()->GetLanguageName();
}

std::vector<std::wstring> CParseDriver::GetLanguages() const
{
    std::vector<std::wstring> languages;
    for (const auto &system : m_aSystems) {
        const std::wstring name = system->GetLanguageName();
        if (!name.empty() && std::find(languages.begin(), languages.end(), name) == languages.end())
            languages.push_back(name);
    }
    return languages;
}

void CParseDriver::RunHandlers(const SDocChange &change)
{
    RunPass(change);
}

// The list's growth and the regions' making in here: a whole text's regions are many.
__attribute__((flatten)) std::vector<SRegion> CParseDriver::RegionsOfLines(int firstLine,
                                                                           int lastLine) const
{
    firstLine = std::max(0, firstLine);
    lastLine = std::min(lastLine, int(m_aLines.size()) - 1);
    const bool withFinal = lastLine >= int(m_aLines.size()) - 1;
    size_t count = withFinal ? m_aFinal.size() : 0;
    for (int line = firstLine; line <= lastLine; ++line)
        count += RegionCountOf(*m_aLines[size_t(line)]);
    std::vector<SRegion> regions;
    regions.reserve(count);
    const std::pair<ISynRegion *, int> *styles = m_aStyles.data();
    for (int line = firstLine; line <= lastLine; ++line) {
        const SLine &stored = *m_aLines[size_t(line)];
        const size_t lineCount = RegionCountOf(stored);
        if (lineCount == 0)
            continue;
        if (m_bPacked && stored.byteRegions) {
            const SLineRegions own = ReadRegions(stored);
            for (size_t i = 0; i < lineCount; ++i)
                regions.push_back(Expand(own[i], line));
            continue;
        }
        if (m_bPacked && !stored.fullRegions) {
            // Mostly, after a whole text: the words read as they lie.
            const uint32_t *words = m_pPackedRegions.get() + stored.regionsAt;
            for (size_t i = 0; i < lineCount; ++i) {
                const uint32_t word = words[i];
                const uint32_t style = word >> 24;
                if (style == kPackedWide) {
                    regions.push_back(Expand(FromWord(word), line));
                    continue;
                }
                const int startX = int(word & (kPackedColumns - 1));
                const int endX = startX + int((word >> 14) & (kPackedLength - 1));
                regions.emplace_back(CTextPoint(startX, line),
                                     CTextPoint(endX, line),
                                     styles[style].first,
                                     styles[style].second);
            }
            continue;
        }
        const SKeptRegion *own = m_aRegionStore.data() + stored.regionsAt;
        for (size_t i = 0; i < lineCount; ++i) {
            // Mostly a region within the line: made in place.
            const SKeptRegion kept = own[i];
            if (kept.Style() == kWide) {
                regions.push_back(Expand(kept, line));
                continue;
            }
            const auto &style = styles[kept.Style()];
            regions.emplace_back(CTextPoint(int(kept.StartX()), line),
                                 CTextPoint(int(kept.StartX() + kept.Length()), line),
                                 style.first,
                                 style.second);
        }
    }
    if (withFinal) {
        for (const SKeptRegion &region : m_aFinal)
            regions.push_back(Expand(region, 0));
    }
    return regions;
}

namespace {

bool IsColorizer(IStateRegionHandler *handler)
{
    return dynamic_cast<CColorizer *>(handler) != nullptr;
}

} // namespace

void CParseDriver::RunPass(const SDocChange &change)
{
    RunPass(change, change.m_nKind == SDocChange::WholeDocument);
}

void CParseDriver::RunEditsPass()
{
    const SDocChange change = m_passChange;
    RunPass(change, false);
}

void CParseDriver::RunPass(const SDocChange &change, bool wholeText)
{
    int firstLine = 0;
    int lastLine = 0;
    const bool changed = GetChangedLines(firstLine, lastLine);
    ForgetChangedLines();
    m_lastColoured = SColouredLines();
    if (m_aHandlers.empty()) {
        m_aNewHandlers.clear();
        m_passChange = SDocChange();
        m_nPassEdits = 0;
        return;
    }
    // What the pass's walks in document order needed is not kept after it: the next
    // change makes it again anyway, and a large text's is a few bytes a line.
    struct SRelease
    {
        const CParseDriver &driver;
        ~SRelease() { driver.m_order = SOrder(); }
    } release{*this};
    if (wholeText) {
        Deliver(change, nullptr);
        return;
    }
    // Colourisers need only what was re-lexed: the rest of the text keeps its colours,
    // which move with it.
    m_lastColoured.whole = false;
    Deliver(change, [this, changed, firstLine, lastLine]() {
        if (!changed)
            return std::vector<SRegion>();
        std::vector<SRegion> regions = RegionsOfLines(firstLine, lastLine);
        // A region kept with these lines may start or end on others.
        int first = firstLine;
        int last = lastLine;
        for (const SRegion &region : regions) {
            first = std::min(first, region.m_ptStart.y);
            last = std::max(last, region.m_ptEnd.y);
        }
        if (m_lastColoured.first < 0 || first < m_lastColoured.first)
            m_lastColoured.first = first;
        m_lastColoured.last = std::max(m_lastColoured.last, last);
        return regions;
    });
}

bool CParseDriver::RunColourPass(int firstLine, int lastLine)
{
    if (!std::all_of(m_aHandlers.begin(), m_aHandlers.end(), IsColorizer))
        return false;
    if (m_aHandlers.empty())
        return true;
    // The slices together paint the whole text, also for a colouriser new to it.
    Deliver(
        SDocChange(),
        [this, firstLine, lastLine]() { return RegionsOfLines(firstLine, lastLine); },
        true);
    return true;
}

template<typename Call>
void CParseDriver::Guarded(SPassHandler &entry, const char *step, Call &&call)
{
    if (entry.out)
        return;
    QString message;
    try {
        call();
        return;
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("unknown exception");
    }
    // The others go on; this one may have lost its footing and is not called again
    // before the next pass.
    entry.out = true;
    Base::Trace(
        QStringLiteral("region handler %1 failed in %2 (%3): skipped for the rest of the pass")
            .arg(QString::fromStdWString(entry.name), QLatin1String(step), message));
}

void CParseDriver::Deliver(const SDocChange &change,
                           const std::function<std::vector<SRegion>()> &partial,
                           bool freshPartial)
{
    // Edits made from here on are the next pass's.
    m_passChange = SDocChange();
    m_nPassEdits = 0;
    SPass pass;
    pass.handlers.reserve(m_aHandlers.size());
    for (IStateRegionHandler *handler : m_aHandlers) {
        SPassHandler entry;
        entry.handler = handler;
        try {
            entry.name = handler->GetName();
        } catch (...) {
        }
        pass.handlers.push_back(std::move(entry));
    }
    // Those registered since the last pass have nothing to adjust yet.
    std::vector<IStateRegionHandler *> fresh;
    fresh.swap(m_aNewHandlers);
    const SDocChange whole;
    // A handler's call may remove handlers (they are marked out) or run a pass of its own.
    struct SRunning
    {
        std::vector<SPass *> &passes;
        ~SRunning() { passes.pop_back(); }
    } running{m_aPasses};
    m_aPasses.push_back(&pass);

    // Colourisers take the partial regions (unless new here and not freshPartial); every
    // other handler that takes part the whole document's.
    std::vector<SPassHandler *> partialTakers;
    std::vector<SPassHandler *> wholeTakers;
    for (SPassHandler &entry : pass.handlers) {
        const bool isNew = std::find(fresh.begin(), fresh.end(), entry.handler) != fresh.end();
        Guarded(entry, "Begin", [&]() {
            entry.taking = entry.handler->Begin(isNew ? whole : change, m_pReader);
        });
        if (!entry.taking || entry.out)
            continue;
        const bool colorizer = IsColorizer(entry.handler);
        const bool takesPartial = partial && (freshPartial || !isNew) && colorizer;
        (takesPartial ? partialTakers : wholeTakers).push_back(&entry);
        if (colorizer && !takesPartial)
            m_lastColoured.whole = true;
    }
    // A pass run from inside another one: what the outer one painted is not known here.
    if (m_aPasses.size() > 1)
        m_lastColoured.whole = true;
    const auto dropOut = [](std::vector<SPassHandler *> &active) {
        active.erase(std::remove_if(active.begin(),
                                    active.end(),
                                    [](const SPassHandler *entry) { return entry->out; }),
                     active.end());
    };
    // Regions are made only for handlers still in the pass (a call may have taken one out).
    const auto feed = [&dropOut](std::vector<SPassHandler *> &active, const auto &makeRegions) {
        dropOut(active);
        if (active.empty())
            return;
        std::vector<SRegion> regions = makeRegions();
        // The lexing closes regions mostly in the order they start.
        if (!std::is_sorted(regions.begin(), regions.end(), StartsBefore))
            std::stable_sort(regions.begin(), regions.end(), StartsBefore);
        for (const SRegion &region : regions) {
            bool dropped = false;
            for (SPassHandler *entry : active) {
                Guarded(*entry, "OnRegion", [&]() { entry->handler->OnRegion(region); });
                dropped = dropped || entry->out;
            }
            if (dropped) {
                dropOut(active);
                if (active.empty())
                    break;
            }
        }
    };
    feed(partialTakers, partial);
    feed(wholeTakers,
         [this]() { return GetOrderedRegions([](const ISynRegion *) { return true; }, false); });
    for (SPassHandler &entry : pass.handlers)
        Guarded(entry, "End", [&]() { entry.handler->End(); });
    for (SPassHandler &entry : pass.handlers)
        Guarded(entry, "Complete", [&]() { entry.handler->Complete(); });
}

} // namespace SyntaxParser
} // namespace TE
