/*
 * Records the string arguments of known template tags while regions stream by, and answers which
 * tag and parameter hold a position. OnRegion is a small state machine: name, then "(", then the
 * parts of the string. Begin chooses between a full pass, which writes into m_records, and a
 * typing pass, which shifts the old records, drops those in a window of lines and collects
 * replacements in m_fresh. End merges the two, so GetContext should be asked after End.
 * SplitQueryString supplies the name and value ranges that GetContext compares with the caret.
 */
#include "WPFuncArgsParser.h"

#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/SRegion.h"

#include <QChar>

#include <algorithm>

namespace TE {
namespace Inkwell {

using Base::CTextPoint;
using SyntaxParser::IRegionKinds;
using SyntaxParser::SDocChange;
using SyntaxParser::SRegion;
using PluginLib::MovedByEdit;

namespace {

bool IsNameChar(wchar_t c)
{
    return c == L'_' || QChar(static_cast<uint>(c)).isLetterOrNumber();
}

bool Holds(const CTextPoint &begin, const CTextPoint &end, const CTextPoint &pos)
{
    // Both ends count as inside, so a caret right after the last character of a value still
    // belongs to it. Written with "<" alone.
    return !(pos < begin) && !(end < pos);
}

} // namespace

std::wstring WPTrimmed(const std::wstring &text)
{
    return QString::fromStdWString(text).trimmed().toStdWString();
}

// State 0 looks for a name, 1 has just read one, 2 is inside a value. With "type=monthly&limit=5"
// starting at column 10, "type" spans 10 to 14 and its value 15 to 22, "limit" spans 23 to 28 and
// its value 29 to 30. A name without "=" directly after it gives no pair.
std::vector<SWPQueryParam> SplitQueryString(const std::wstring &text, const CTextPoint &start)
{
    std::vector<SWPQueryParam> params;
    SWPQueryParam current;
    int state = 0;
    CTextPoint at = start;
    size_t i = 0;
    while (i < text.size()) {
        const CTextPoint tokenStart = at;
        std::wstring token;
        if (IsNameChar(text[i])) {
            // The whole run is one token, so a name can never be followed by another name token in
            // state 1.
            const size_t from = i;
            while (i < text.size() && IsNameChar(text[i]))
                ++i;
            token = text.substr(from, i - from);
            at.x += int(i - from);
        } else if (text[i] == L'\r' || text[i] == L'\n') {
            // A line end ("\r\n" is one): the next line counts from its column 0.
            token = text[i];
            i += text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n' ? 2 : 1;
            at = CTextPoint(0, at.y + 1);
        } else {
            token = text[i++];
            ++at.x;
        }
        const bool word = IsNameChar(token[0]);
        switch (state) {
        case 0:
            if (word) {
                current = SWPQueryParam{token, tokenStart, at, {}, {}};
                state = 1;
            }
            break;
        case 1:
            if (token == L"=") {
                // The value starts out empty just after "=", so "a=" at the end of the text still
                // yields a pair with a valid range.
                current.valueBegin = current.valueEnd = at;
                // The position is already past "=", one column beyond the end of the name.
                current.nameEnd = CTextPoint(std::max(0, at.x - 1), at.y);
                params.push_back(current);
                state = 2;
            } else {
                state = 0;
            }
            break;
        default:
            if (token == L"&") {
                params.back().valueEnd = tokenStart;
                state = 0;
            } else {
                // Anything but "&" extends the value, a further "=" and line ends included:
                // "a=b=c" is one pair.
                params.back().valueEnd = at;
            }
            break;
        }
    }
    return params;
}

CWPFuncArgsParser::CWPFuncArgsParser(IRegionKinds *kinds, const std::vector<std::wstring> &functions)
    : CStateRegionHandlerBase(L"CWPFuncArgsParser")
    , m_pKinds(kinds)
    , m_functions(functions.begin(), functions.end())
{}

void CWPFuncArgsParser::BeginPass()
{
    m_nState = 0;
    m_sLastName.clear();
    m_records.clear();
    // Outside window mode OnRegion appends to m_records directly, which is why they are cleared
    // here.
    m_bWindow = false;
    m_fresh.clear();
}

int CWPFuncArgsParser::RecordAt(const CTextPoint &pos) const
{
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (Holds(m_records[i].begin, m_records[i].end, pos))
            return int(i);
    }
    return -1;
}

bool CWPFuncArgsParser::Begin(const SDocChange &change, const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    m_bWindow = false;
    m_fresh.clear();
    // When the base answers true, no records are moved and no window is set.
    if (CStateRegionHandlerBase::Begin(change, reader))
        return true;
    // A typing pass: every record moves with the edit.
    for (SWPArgRecord &record : m_records) {
        record.begin = MovedByEdit(record.begin, change);
        record.end = MovedByEdit(record.end, change);
        for (SWPQueryParam &param : record.params) {
            param.nameBegin = MovedByEdit(param.nameBegin, change);
            param.nameEnd = MovedByEdit(param.nameEnd, change);
            param.valueBegin = MovedByEdit(param.valueBegin, change);
            param.valueEnd = MovedByEdit(param.valueEnd, change);
        }
    }
    // The lines the edit left, widened to the whole of every argument on them, are read
    // again; their records go.
    m_nWindowFirst = change.m_ptFirst.y;
    m_nWindowLast = change.m_nKind == SDocChange::Insertion ? change.m_ptSecond.y : change.m_ptFirst.y;
    for (bool widened = true; widened;) {
        widened = false;
        for (const SWPArgRecord &record : m_records) {
            if (record.begin.y <= m_nWindowLast && record.end.y >= m_nWindowFirst
                && (record.begin.y < m_nWindowFirst || record.end.y > m_nWindowLast)) {
                m_nWindowFirst = std::min(m_nWindowFirst, record.begin.y);
                m_nWindowLast = std::max(m_nWindowLast, record.end.y);
                widened = true;
            }
        }
    }
    // After the widening a record lies wholly inside or wholly outside the window, so none is half
    // replaced.
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [this](const SWPArgRecord &record) {
                                       return record.begin.y <= m_nWindowLast && record.end.y >= m_nWindowFirst;
                                   }),
                    m_records.end());
    m_bWindow = true;
    // The window is read from a neutral state; what an earlier pass ended in must not leak into
    // it.
    m_nState = 0;
    return true;
}

void CWPFuncArgsParser::End()
{
    if (!m_bWindow)
        return;
    m_bWindow = false;
    // Fresh records are appended after the kept ones, so sorting by start restores document order.
    m_records.insert(m_records.end(), m_fresh.begin(), m_fresh.end());
    m_fresh.clear();
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const SWPArgRecord &a, const SWPArgRecord &b) { return a.begin < b.begin; });
}

bool CWPFuncArgsParser::Is(const SRegion &region, int role) const
{
    // Without a kinds registry or a region kind no role matches, and OnRegion then records
    // nothing.
    return m_pKinds && region.m_pKind && m_pKinds->IsRole(region.m_pKind, IRegionKinds::EPhpRole(role));
}

int CWPFuncArgsParser::OnRegion(const SRegion &region)
{
    // Regions starting outside the window are passed over without touching the state; their
    // records were kept in Begin and would otherwise be doubled.
    if (m_bWindow && (region.m_ptStart.y < m_nWindowFirst || region.m_ptStart.y > m_nWindowLast))
        return 0;
    std::vector<SWPArgRecord> &records = m_bWindow ? m_fresh : m_records;
    switch (m_nState) {
    case 0:
        if (Is(region, IRegionKinds::PhpCalledFunctionName)) {
            m_sLastName = WPTrimmed(TextOf(region));
            if (m_functions.count(m_sLastName))
                m_nState = 1;
        }
        break;
    case 1:
        // The bracket must be the very next region handed in, otherwise the name is forgotten.
        m_nState = Is(region, IRegionKinds::PhpOpenBracket) && TextOf(region) == L"(" ? 2 : 0;
        break;
    default:
        if (Is(region, IRegionKinds::PhpOpenQuote)) {
            // The record opens empty and its end moves on with the string and the closing quote.
            // For '' no string region is needed: the record has no pairs, and GetContext gives the
            // function with an empty param.
            records.push_back(SWPArgRecord{m_sLastName, region.m_ptEnd, region.m_ptEnd, {}});
        } else if (Is(region, IRegionKinds::PhpString) && !records.empty()) {
            records.back().params = SplitQueryString(TextOf(region), region.m_ptStart);
            records.back().end = region.m_ptEnd;
        } else if (Is(region, IRegionKinds::PhpCloseQuote) && !records.empty()) {
            records.back().end = region.m_ptEnd;
        } else {
            // The first region that is no part of the string ends the call, so arguments after a
            // comma are not recorded.
            m_nState = 0;
        }
        break;
    }
    return 0;
}

CWPFuncArgsParser::SContext CWPFuncArgsParser::GetContext(const CTextPoint &pos) const
{
    SContext context;
    const int index = RecordAt(pos);
    if (index < 0)
        return context;
    const SWPArgRecord &record = m_records[size_t(index)];
    context.function = record.function;
    for (const SWPQueryParam &param : record.params) {
        // The first pair whose value holds the position wins; on a name, param stays empty.
        if (Holds(param.valueBegin, param.valueEnd, pos)) {
            context.param = param.name;
            break;
        }
    }
    return context;
}

} // namespace Inkwell
} // namespace TE
