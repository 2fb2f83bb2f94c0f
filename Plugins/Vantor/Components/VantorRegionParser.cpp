#include "Plugins/Vantor/Components/VantorRegionParser.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace TE {
namespace Vantor {

using Base::CTextPoint;
using SyntaxParser::SDocChange;
using SyntaxParser::SRegion;

// The regions of every pass as spans of text: a quoted string from its opening quote to
// its closing one (what lies between, interpolations included, is the string's), every
// other region as it is. Spans lie in document order.
class CVantorRegionParserBase::CRegionMap : public SyntaxParser::IStateRegionHandler
{
public:
    struct SSpan
    {
        CTextPoint start;
        CTextPoint end;
        bool comment = false;
    };

    explicit CRegionMap(SyntaxParser::IRegionKinds *kinds)
        : m_pKinds(kinds)
    {}

    void Clear()
    {
        m_spans.clear();
        m_bKnown = false;
    }
    // False until a pass has been seen.
    bool IsKnown() const { return m_bKnown; }
    const std::vector<SSpan> &Spans() const { return m_spans; }

    void SetReader(const boost::shared_ptr<SyntaxParser::IReader> &) override {}
    bool Begin(const SDocChange &, const boost::shared_ptr<SyntaxParser::IReader> &) override
    {
        m_spans.clear();
        m_nQuotes = 0;
        m_bKnown = true;
        return true;
    }
    void End() override
    {
        // A string that is never closed runs to the end.
        if (m_nQuotes > 0)
            m_spans.push_back(SSpan{m_quoteStart, kAfterAll, false});
        m_nQuotes = 0;
    }
    void Complete() override {}
    int OnRegion(const SRegion &region) override
    {
        using Kinds = SyntaxParser::IRegionKinds;
        if (!region.m_pKind || !m_pKinds || !(region.m_ptStart < region.m_ptEnd))
            return 0;
        if (m_pKinds->IsRole(region.m_pKind, Kinds::PhpOpenQuote)) {
            if (m_nQuotes++ == 0)
                m_quoteStart = region.m_ptStart;
        } else if (m_pKinds->IsRole(region.m_pKind, Kinds::PhpCloseQuote)) {
            if (m_nQuotes > 0 && --m_nQuotes == 0)
                m_spans.push_back(SSpan{m_quoteStart, region.m_ptEnd, false});
        } else if (m_nQuotes == 0) {
            m_spans.push_back(SSpan{region.m_ptStart,
                                    region.m_ptEnd,
                                    m_pKinds->IsRole(region.m_pKind, Kinds::PhpComment)});
        }
        return 0;
    }
    std::wstring GetName() override { return L"CVantorRegionMap"; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }

private:
    SyntaxParser::IRegionKinds *m_pKinds;
    std::vector<SSpan> m_spans;
    CTextPoint m_quoteStart;
    int m_nQuotes = 0;
    bool m_bKnown = false;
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
    if (change.m_nKind == SDocChange::WholeDocument || NeedsFullPass(change)) {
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
        if (!m_pRegionMap)
            m_pRegionMap = std::make_unique<CRegionMap>(m_pKinds);
        m_pRegionMap->Clear();
        parser->AddRegionHandler(m_pRegionMap.get());
        m_pParser = parser;
    }
    KeepReader(reader);
}

void CVantorRegionParserBase::AttachTo(SyntaxParser::IGRDocument *document)
{
    if (document)
        Attach(document->GetParser(), document->GetReader());
}

void CVantorRegionParserBase::Detach()
{
    if (const boost::shared_ptr<SyntaxParser::IParser> parser = m_pParser.lock()) {
        parser->RemoveRegionHandler(this);
        if (m_pRegionMap)
            parser->RemoveRegionHandler(m_pRegionMap.get());
    }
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
    try {
        return reader->GetText(from, to);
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
    if (!m_pRegionMap || !m_pRegionMap->IsKnown())
        return false;
    using SSpan = CRegionMap::SSpan;
    const std::vector<SSpan> &spans = m_pRegionMap->Spans();
    const CTextPoint first = change.m_ptFirst;
    // The spans that start before the position, the last of them first to look at.
    auto startingBefore = [&spans](const CTextPoint &point) {
        return std::size_t(
            std::lower_bound(spans.begin(),
                             spans.end(),
                             point,
                             [](const SSpan &span, const CTextPoint &p) { return span.start < p; })
            - spans.begin());
    };
    auto endsAt = [&spans, &startingBefore](const CTextPoint &point) {
        for (std::size_t i = startingBefore(point); i-- > 0;) {
            if (spans[i].end == point)
                return true;
            if (spans[i].end < point && spans[i].start.y < point.y)
                break;
        }
        return false;
    };
    auto startsAt = [&spans, &startingBefore](const CTextPoint &point) {
        const std::size_t i = startingBefore(point);
        return i < spans.size() && spans[i].start == point;
    };
    // The character at the position of the new text; 0 at a line's end or out of it.
    auto charAt = [this](const CTextPoint &point) {
        const std::wstring text = Text(point, CTextPoint(point.x + 1, point.y));
        return text.empty() ? L'\0' : text[0];
    };

    if (change.m_nKind == SDocChange::Insertion) {
        // The span the position lies strictly inside, if any.
        const SSpan *inside = nullptr;
        for (std::size_t i = startingBefore(first); i-- > 0;) {
            if (first < spans[i].end) {
                inside = &spans[i];
                break;
            }
            if (spans[i].start.y < first.y)
                break;
        }
        if (inside)
            return inside->comment && IsCommentSafeText(change.m_sText);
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
        if (first < spans[i].end)
            return false;
        if (spans[i].start.y < first.y)
            break;
    }
    // A line break taken out after a comment on the line joins the next line to it.
    if (first.y != second.y) {
        for (std::size_t i = startingBefore(first); i-- > 0 && spans[i].start.y >= first.y - 1;) {
            if (spans[i].comment && spans[i].end.y == first.y)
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
