#include "Plugins/Vantor/Components/VantorRegionParser.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace TE {
namespace Vantor {

using Base::CTextPoint;
using SyntaxParser::SDocChange;
using SyntaxParser::SRegion;

// The regions of every pass as spans of text: a quoted string from its opening quote to
// its closing one (what lies between, interpolations included, is the string's), every
// other region as it is. Spans lie in document order.
//
// One map serves every Vantor parser registered with the same document parser: they all
// see the same regions. A pass drops the spans of the last one only when its first
// region (or its end) comes, so that the parsers' Begin, whatever their order, still
// judge the change by the regions before it.
//
// A document holds a span for nearly every token, so a span is kept in a byte or two: how
// far it starts after the span before it on its line ended (after the line's start for the
// first one) and its length, with the line found from a table of the first span of every
// line. Most tokens stand at most three columns after the one before and are shorter than
// 32 columns: one byte; others two. The few spans that run over a line, stand far from the
// last one or are long are kept aside in full. Every few spans an anchor tells where the
// first of them lies, where the span before ended and how many were kept aside before it,
// so that reading a span walks a few of them only.
class CVantorRegionParserBase::CRegionMap : public SyntaxParser::IStateRegionHandler
{
public:
    struct SSpan
    {
        CTextPoint start;
        CTextPoint end;
        bool comment = false;
    };

    CRegionMap(SyntaxParser::IRegionKinds *kinds,
               const boost::shared_ptr<SyntaxParser::IParser> &parser)
        : m_pKinds(kinds)
        , m_pParser(parser)
    {
        parser->AddRegionHandler(this);
    }
    ~CRegionMap() override
    {
        if (const boost::shared_ptr<SyntaxParser::IParser> parser = m_pParser.lock())
            parser->RemoveRegionHandler(this);
    }
    CRegionMap(const CRegionMap &) = delete;
    CRegionMap &operator=(const CRegionMap &) = delete;

    // The map of the parser's regions, made and registered with it when none is left.
    static std::shared_ptr<CRegionMap> Of(const boost::shared_ptr<SyntaxParser::IParser> &parser,
                                          SyntaxParser::IRegionKinds *kinds)
    {
        static std::mutex s_mutex;
        static std::vector<std::weak_ptr<CRegionMap>> s_maps;
        std::lock_guard<std::mutex> lock(s_mutex);
        s_maps.erase(
            std::remove_if(s_maps.begin(),
                           s_maps.end(),
                           [](const std::weak_ptr<CRegionMap> &map) { return map.expired(); }),
            s_maps.end());
        for (const std::weak_ptr<CRegionMap> &weak : s_maps) {
            const std::shared_ptr<CRegionMap> map = weak.lock();
            if (map && map->m_pKinds == kinds && map->m_pParser.lock() == parser)
                return map;
        }
        auto map = std::make_shared<CRegionMap>(kinds, parser);
        s_maps.push_back(map);
        return map;
    }

    // False until a pass has been seen (and for a pass whose regions came out of order).
    bool IsKnown() const { return m_bKnown; }
    std::size_t Count() const { return m_nSpans; }
    SSpan At(std::size_t index) const { return Decode(index, LineOf(index)); }
    // How many spans start before the position.
    std::size_t StartingBefore(const CTextPoint &point) const
    {
        if (point.y < 0)
            return 0;
        if (std::size_t(point.y) >= m_lineCount.size())
            return m_nSpans;
        std::size_t first = LineFirst(point.y);
        std::size_t last = first + LineCount(point.y);
        while (first < last) {
            const std::size_t middle = first + (last - first) / 2;
            if (Decode(middle, point.y).start.x < point.x)
                first = middle + 1;
            else
                last = middle;
        }
        return first;
    }

    void SetReader(const boost::shared_ptr<SyntaxParser::IReader> &) override {}
    bool Begin(const SDocChange &, const boost::shared_ptr<SyntaxParser::IReader> &) override
    {
        m_bRestart = true;
        return true;
    }
    void End() override
    {
        Restart();
        // A string that is never closed runs to the end.
        if (m_nQuotes > 0)
            Add(m_quoteStart, kAfterAll, false);
        m_nQuotes = 0;
        Fit(m_bytes);
        Fit(m_lineCount);
        Fit(m_many);
        Fit(m_lineBase);
        Fit(m_aside);
        Fit(m_anchors);
    }
    void Complete() override {}
    int OnRegion(const SRegion &region) override
    {
        using Kinds = SyntaxParser::IRegionKinds;
        Restart();
        if (!region.m_pKind || !m_pKinds || !(region.m_ptStart < region.m_ptEnd))
            return 0;
        if (m_pKinds->IsRole(region.m_pKind, Kinds::PhpOpenQuote)) {
            if (m_nQuotes++ == 0)
                m_quoteStart = region.m_ptStart;
        } else if (m_pKinds->IsRole(region.m_pKind, Kinds::PhpCloseQuote)) {
            if (m_nQuotes > 0 && --m_nQuotes == 0)
                Add(m_quoteStart, region.m_ptEnd, false);
        } else if (m_nQuotes == 0) {
            Add(region.m_ptStart,
                region.m_ptEnd,
                m_pKinds->IsRole(region.m_pKind, Kinds::PhpComment));
        }
        return 0;
    }
    std::wstring GetName() override { return L"CVantorRegionMap"; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }

private:
    // A span's bytes: either one, kWide clear, with the columns from where the last span
    // on the line ended (kShortGap at most) in the bits above kShortBits and its length
    // (kShortLength at most) below; or, kWide set, a first byte with kComment for a comment
    // and the gap (kAside for a span kept aside, with no second byte), then its length.
    struct SPacked
    {
        int gap = 0;
        int length = 0;
        bool aside = false;
        bool comment = false;
    };
    struct SAside
    {
        uint32_t startColumn;
        CTextPoint end;
    };
    // Before every kBlock-th span: where the span before it ended on its line (-1 when it
    // ran over the line), and how many spans before it are kept aside.
    struct SAnchor
    {
        int32_t lastEnd;
        uint32_t asides;
        // Where the span's bytes start.
        uint32_t offset;
    };
    static constexpr uint8_t kWide = 0x80u;
    static constexpr uint8_t kComment = 0x40u;
    static constexpr uint8_t kAside = 0x3Fu;
    static constexpr int kShortBits = 5;
    static constexpr int kShortGap = 3;
    static constexpr int kShortLength = 0x1F;
    static constexpr int kWideLength = 0xFF;
    static constexpr std::size_t kBlock = 32;
    static constexpr uint8_t kMany = 0xFFu;
    static constexpr std::size_t kLineBlock = 64;
    struct SMany
    {
        uint32_t line;
        uint32_t count;
    };

    // How many spans start on the line, which is one of the map's.
    std::size_t LineCount(int line) const
    {
        const uint8_t count = m_lineCount[std::size_t(line)];
        if (count < kMany)
            return count;
        const auto many = std::lower_bound(
            m_many.begin(), m_many.end(), uint32_t(line), [](const SMany &entry, uint32_t y) {
                return entry.line < y;
            });
        return many->count;
    }
    // The index of the line's first span (of the first after it when it has none).
    std::size_t LineFirst(int line) const
    {
        const std::size_t block = std::size_t(line) / kLineBlock;
        std::size_t first = m_lineBase[block];
        for (std::size_t y = block * kLineBlock; y < std::size_t(line); ++y)
            first += LineCount(int(y));
        return first;
    }
    // The line the span at index starts on.
    int LineOf(std::size_t index) const
    {
        const std::size_t block
            = std::size_t(std::upper_bound(m_lineBase.begin(), m_lineBase.end(), uint32_t(index))
                          - m_lineBase.begin())
              - 1;
        std::size_t y = block * kLineBlock;
        std::size_t first = m_lineBase[block];
        while (y + 1 < m_lineCount.size() && first + LineCount(int(y)) <= index) {
            first += LineCount(int(y));
            ++y;
        }
        return int(y);
    }

    // The span whose bytes start at offset; offset moves past them.
    SPacked Unpack(std::size_t &offset) const
    {
        SPacked packed;
        const uint8_t first = m_bytes[offset++];
        if (!(first & kWide)) {
            packed.gap = first >> kShortBits;
            packed.length = first & kShortLength;
            return packed;
        }
        packed.comment = (first & kComment) != 0;
        packed.gap = first & kAside;
        if (packed.gap == kAside)
            packed.aside = true;
        else
            packed.length = m_bytes[offset++];
        return packed;
    }

    // The span at index, which starts on line.
    SSpan Decode(std::size_t index, int line) const
    {
        const std::size_t block = index - index % kBlock;
        const SAnchor &anchor = m_anchors[index / kBlock];
        std::size_t asides = anchor.asides;
        std::size_t offset = anchor.offset;
        const std::size_t lineFirst = LineFirst(line);
        std::size_t from = block;
        for (; from < lineFirst; ++from)
            asides += Unpack(offset).aside ? 1 : 0;
        int lastEnd = block < lineFirst ? 0 : anchor.lastEnd;
        SSpan span;
        for (std::size_t i = from; i <= index; ++i) {
            const SPacked packed = Unpack(offset);
            if (packed.aside) {
                const SAside &aside = m_aside[asides++];
                span.start = CTextPoint(int(aside.startColumn), line);
                span.end = aside.end;
                lastEnd = aside.end.y == line ? aside.end.x : -1;
            } else {
                span.start = CTextPoint(lastEnd + packed.gap, line);
                span.end = CTextPoint(span.start.x + packed.length, line);
                lastEnd = span.end.x;
            }
            span.comment = packed.comment;
        }
        return span;
    }

    // The first region (or the end) of a pass: the spans of the last one go.
    void Restart()
    {
        if (!m_bRestart)
            return;
        m_bRestart = false;
        m_bytes.clear();
        m_nSpans = 0;
        m_lineCount.clear();
        m_many.clear();
        m_lineBase.clear();
        m_aside.clear();
        m_anchors.clear();
        m_lastStart = CTextPoint(0, 0);
        m_nLastEnd = 0;
        m_nQuotes = 0;
        m_bKnown = true;
    }
    void Add(const CTextPoint &start, const CTextPoint &end, bool comment)
    {
        if (start.x < 0 || start.y < 0 || start < m_lastStart) {
            // Not in document order: the map cannot answer for this pass.
            m_bKnown = false;
            return;
        }
        if (m_aside.size() >= UINT32_MAX || m_bytes.size() >= UINT32_MAX - 2) {
            // More than the anchors can count or point into: the map cannot answer for
            // this pass.
            m_bKnown = false;
            return;
        }
        if (start.y != m_lastStart.y || m_nSpans == 0)
            m_nLastEnd = 0;
        m_lastStart = start;
        while (m_lineCount.size() <= std::size_t(start.y)) {
            if (m_lineCount.size() % kLineBlock == 0)
                m_lineBase.push_back(uint32_t(m_nSpans));
            m_lineCount.push_back(0);
        }
        uint8_t &count = m_lineCount.back();
        if (count + 1 < kMany) {
            ++count;
        } else if (count + 1 == kMany) {
            count = kMany;
            m_many.push_back(SMany{uint32_t(start.y), uint32_t(kMany)});
        } else {
            ++m_many.back().count;
        }
        if (m_nSpans % kBlock == 0)
            m_anchors.push_back(
                SAnchor{m_nLastEnd, uint32_t(m_aside.size()), uint32_t(m_bytes.size())});
        ++m_nSpans;
        const int gap = m_nLastEnd >= 0 ? start.x - m_nLastEnd : -1;
        const int length = end.x - start.x;
        if (gap >= 0 && end.y == start.y && length >= 0) {
            if (!comment && gap <= kShortGap && length <= kShortLength) {
                m_bytes.push_back(uint8_t((gap << kShortBits) | length));
                m_nLastEnd = end.x;
                return;
            }
            if (gap < kAside && length <= kWideLength) {
                m_bytes.push_back(uint8_t(kWide | (comment ? kComment : 0u) | uint8_t(gap)));
                m_bytes.push_back(uint8_t(length));
                m_nLastEnd = end.x;
                return;
            }
        }
        m_bytes.push_back(uint8_t(kWide | (comment ? kComment : 0u) | kAside));
        m_aside.push_back(SAside{uint32_t(start.x), end});
        m_nLastEnd = end.y == start.y ? end.x : -1;
    }
    // Gives back what growing the vector left unused: a pass that needs more grows it
    // again for a moment.
    template<typename T> static void Fit(std::vector<T> &values)
    {
        if (values.capacity() > values.size())
            std::vector<T>(values.begin(), values.end()).swap(values);
    }

    SyntaxParser::IRegionKinds *m_pKinds;
    boost::weak_ptr<SyntaxParser::IParser> m_pParser;
    // The spans' bytes, m_nSpans of them.
    std::vector<uint8_t> m_bytes;
    std::size_t m_nSpans = 0;
    // How many spans start on each line, for the lines up to the last span's; kMany for
    // a line of that many or more, whose count m_many keeps.
    std::vector<uint8_t> m_lineCount;
    std::vector<SMany> m_many;
    // The index of the first span of every kLineBlock-th line.
    std::vector<uint32_t> m_lineBase;
    std::vector<SAside> m_aside;
    std::vector<SAnchor> m_anchors;
    CTextPoint m_lastStart;
    // Where the last span on m_lastStart's line ended; -1 when it ran over the line.
    int m_nLastEnd = 0;
    CTextPoint m_quoteStart;
    int m_nQuotes = 0;
    bool m_bKnown = false;
    bool m_bRestart = false;
};

namespace {

bool IsBlankText(const std::wstring &text, bool lineBreaks)
{
    for (wchar_t c : text) {
        if (!(c == L' ' || c == L'\t' || (lineBreaks && c == L'\n')))
            return false;
    }
    return !text.empty();
}

bool IsCommentSafeText(const std::wstring &text)
{
    for (wchar_t c : text) {
        if (!(c == L' ' || c == L'\t' || c == L'_' || QChar(c).isLetterOrNumber()))
            return false;
    }
    return !text.empty();
}

// Two characters that stay apart as tokens whatever stands between them.
bool KeepApart(wchar_t before, wchar_t after)
{
    static const std::wstring kPunctuation = L"()[]{},;";
    return kPunctuation.find(before) != std::wstring::npos
           || kPunctuation.find(after) != std::wstring::npos;
}

} // namespace

CVantorRegionParserBase::CVantorRegionParserBase(SDK::IApplication *app,
                                                 const std::wstring &name,
                                                 EReaderHold hold)
    : m_pApp(app)
    , m_sName(name)
    , m_hold(hold)
{
    m_pKinds = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
                   ->GetRegionKinds();
}

CVantorRegionParserBase::~CVantorRegionParserBase()
{
    Detach();
}

void CVantorRegionParserBase::KeepReader(const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    if (!reader)
        return;
    m_bReaderSet = true;
    if (m_hold == EReaderHold::Shared)
        m_pReader = reader;
    else
        m_weakReader = sweak_ptr<SyntaxParser::IReader>(reader);
}

void CVantorRegionParserBase::SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    KeepReader(reader);
}

boost::shared_ptr<SyntaxParser::IReader> CVantorRegionParserBase::GetReader() const
{
    if (m_hold == EReaderHold::Shared)
        return m_pReader;
    return m_weakReader.weak().lock();
}

bool CVantorRegionParserBase::Begin(const SDocChange &change,
                                    const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    KeepReader(reader);
    const bool full = change.m_nKind == SDocChange::WholeDocument || NeedsFullPass(change);
    m_bPassSeen = true;
    if (full) {
        ResetState();
        return true;
    }
    AdjustPositions(change);
    return false;
}

void CVantorRegionParserBase::InitComponent(SyntaxParser::IGRDocument *document)
{
    m_pDocument = document;
}

void CVantorRegionParserBase::Attach(const boost::shared_ptr<SyntaxParser::IParser> &parser,
                                     const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    if (parser) {
        Detach();
        parser->AddRegionHandler(this);
        // Registered after this parser when it is new, so that this Begin comes first.
        m_pRegionMap = CRegionMap::Of(parser, m_pKinds);
        m_bPassSeen = false;
        m_pParser = parser;
    }
    KeepReader(reader);
}

void CVantorRegionParserBase::AttachTo(SyntaxParser::IGRDocument *document)
{
    if (document) {
        m_pDocument = document;
        Attach(document->GetParser(), document->GetReader());
    }
}

void CVantorRegionParserBase::Detach()
{
    if (const boost::shared_ptr<SyntaxParser::IParser> parser = m_pParser.lock()) {
        parser->RemoveRegionHandler(this);
    }
    m_pRegionMap.reset();
    m_pParser.reset();
}

bool CVantorRegionParserBase::NeedsFullPass(const SDocChange &change) const
{
    const wchar_t first = change.m_sText.empty() ? L'\0' : change.m_sText[0];
    if (first == L'(')
        return true;
    bool inRecord = false;
    for (std::size_t i = 0; i < RecordCount() && !inRecord; ++i)
        inRecord = Within(change.m_ptFirst, RecordStart(i), RecordEnd(i));
    // Inside a record one character typed or deleted keeps the record as it is, so
    // that a definition survives while what stands in it is being typed (a key's first
    // quote, say); a ">" or "," may end an entry.
    if (inRecord)
        return first == L'>' || first == L',' || change.m_ptFirst.y != change.m_ptSecond.y
               || std::abs(change.m_ptSecond.x - change.m_ptFirst.x) >= 2;
    return !LeavesRegions(change);
}

void CVantorRegionParserBase::AdjustPositions(const SDocChange &change)
{
    const bool deletion = change.m_nKind == SDocChange::Deletion;
    if (deletion) {
        // [first, second): the removed text.
        auto removed = [&change](const CTextPoint &point) {
            return !(point < change.m_ptFirst) && point < change.m_ptSecond;
        };
        std::vector<bool> keep(RecordCount(), true);
        bool any = false;
        for (std::size_t i = 0; i < keep.size(); ++i) {
            if (removed(RecordStart(i)) || removed(RecordEnd(i))) {
                keep[i] = false;
                any = true;
            }
        }
        if (any)
            KeepRecords(keep);
    }

    const CTextPoint reference = deletion ? change.m_ptSecond : change.m_ptFirst;
    const int columnShift = deletion ? change.m_ptFirst.x - change.m_ptSecond.x
                                     : change.m_ptSecond.x - change.m_ptFirst.x;
    const int lineShift = deletion ? change.m_ptFirst.y - change.m_ptSecond.y
                                   : change.m_ptSecond.y - change.m_ptFirst.y;
    auto move = [&](CTextPoint &point) {
        if (point.y > reference.y) {
            point.y += lineShift;
        } else if (point.y == reference.y && point.x >= reference.x) {
            point.x += columnShift;
            point.y += lineShift;
        }
    };
    for (std::size_t i = 0; i < RecordCount(); ++i) {
        // Records lie in document order: none after this one is on the edited line.
        if (lineShift == 0 && RecordStart(i).y > reference.y)
            break;
        VisitPositions(i, move);
    }
}

std::wstring CVantorRegionParserBase::Text(const CTextPoint &from, const CTextPoint &to) const
{
    if (!m_bReaderSet)
        return std::wstring();
    const SyntaxParser::IReader *reader
        = m_hold == EReaderHold::Shared ? m_pReader.get() : m_weakReader.get();
    if (!reader)
        return std::wstring();
    // The document is known alive while the parser it registered with is.
    SyntaxParser::IGRDocument *document = m_pParser.expired() ? nullptr : m_pDocument;
    try {
        return PluginLib::ReadRange(document, *reader, from, to);
    } catch (const SyntaxParser::CCriticalError &) {
    } catch (const Base::CException &) {
    }
    return std::wstring();
}

std::wstring CVantorRegionParserBase::TextOf(const SRegion &region) const
{
    return Text(region.m_ptStart, region.m_ptEnd);
}

wchar_t CVantorRegionParserBase::LastCharOf(const SRegion &region) const
{
    const std::wstring text = Text(Before(region.m_ptEnd), region.m_ptEnd);
    return text.empty() ? L'\0' : text[0];
}

std::wstring CVantorRegionParserBase::LowerTextOf(const SRegion &region) const
{
    return QString::fromStdWString(TextOf(region)).toLower().toStdWString();
}

bool CVantorRegionParserBase::IsTextNoCase(const SRegion &region, const std::wstring &lower) const
{
    return QString::fromStdWString(TextOf(region)).toLower().toStdWString() == lower;
}

bool CVantorRegionParserBase::Is(const SRegion &region, EPhpRole role) const
{
    return region.m_pKind && m_pKinds && m_pKinds->IsRole(region.m_pKind, role);
}

bool CVantorRegionParserBase::IsOpen(const SRegion &region, wchar_t c) const
{
    return Is(region, SyntaxParser::IRegionKinds::PhpOpenBracket) && LastCharOf(region) == c;
}

bool CVantorRegionParserBase::IsClose(const SRegion &region, wchar_t c) const
{
    return Is(region, SyntaxParser::IRegionKinds::PhpCloseBracket) && LastCharOf(region) == c;
}

bool CVantorRegionParserBase::IsKeyword(const SRegion &region, const std::wstring &lower) const
{
    return Is(region, SyntaxParser::IRegionKinds::PhpKeyword) && IsTextNoCase(region, lower);
}

bool CVantorRegionParserBase::LeavesRegions(const SDocChange &change) const
{
    if (!m_pRegionMap || !m_bPassSeen || !m_pRegionMap->IsKnown())
        return false;
    using SSpan = CRegionMap::SSpan;
    const CRegionMap &map = *m_pRegionMap;
    const CTextPoint first = change.m_ptFirst;
    // The spans that start before the position, the last of them first to look at.
    auto startingBefore = [&map](const CTextPoint &point) { return map.StartingBefore(point); };
    auto endsAt = [&map, &startingBefore](const CTextPoint &point) {
        for (std::size_t i = startingBefore(point); i-- > 0;) {
            const SSpan span = map.At(i);
            if (span.end == point)
                return true;
            if (span.end < point && span.start.y < point.y)
                break;
        }
        return false;
    };
    auto startsAt = [&map, &startingBefore](const CTextPoint &point) {
        const std::size_t i = startingBefore(point);
        return i < map.Count() && map.At(i).start == point;
    };
    // The character at the position of the new text; 0 at a line's end or out of it.
    auto charAt = [this](const CTextPoint &point) {
        const std::wstring text = Text(point, CTextPoint(point.x + 1, point.y));
        return text.empty() ? L'\0' : text[0];
    };

    if (change.m_nKind == SDocChange::Insertion) {
        // The span the position lies strictly inside, if any.
        for (std::size_t i = startingBefore(first); i-- > 0;) {
            const SSpan span = map.At(i);
            if (first < span.end)
                return span.comment && IsCommentSafeText(change.m_sText);
            if (span.start.y < first.y)
                break;
        }
        if (!IsBlankText(change.m_sText, true))
            return false;
        // Put between two regions that touched: they must not have been one token.
        if (endsAt(first) && startsAt(first))
            return KeepApart(charAt(Before(first)), charAt(change.m_ptSecond));
        return true;
    }
    if (change.m_nKind != SDocChange::Deletion)
        return false;
    const CTextPoint second = change.m_ptSecond;
    for (std::size_t i = startingBefore(second); i-- > 0;) {
        const SSpan span = map.At(i);
        if (first < span.end)
            return false;
        if (span.start.y < first.y)
            break;
    }
    // A line break taken out after a comment on the line joins the next line to it.
    if (first.y != second.y) {
        for (std::size_t i = startingBefore(first); i-- > 0;) {
            const SSpan span = map.At(i);
            if (span.start.y < first.y - 1)
                break;
            if (span.comment && span.end.y == first.y)
                return false;
        }
    }
    // The regions on both sides brought together must stay two.
    if (endsAt(first) && startsAt(second))
        return KeepApart(charAt(Before(first)), charAt(first));
    return true;
}

} // namespace Vantor
} // namespace TE
