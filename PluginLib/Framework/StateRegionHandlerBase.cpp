/*
 * Connects a plug-in's region handler to a document's parser and gives it the text behind regions.
 * InitComponent leads to Attach, which registers the handler and keeps the reader; Begin then
 * admits whole-document passes only, and Text reads ranges through ReadRange. JoinVariables holds
 * a "$" region back in m_sigil until the next region shows whether it belongs to a name.
 * MovedByEdit and TrimBlanks are free functions that need none of this state.
 */
#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/reader.h"

#include <algorithm>
#include <cstdint>

namespace TE {
namespace PluginLib {

using Base::CTextPoint;
using SyntaxParser::SDocChange;

CTextPoint MovedByEdit(const CTextPoint &point, const SDocChange &change)
{
    const CTextPoint &first = change.m_ptFirst;
    const CTextPoint &second = change.m_ptSecond;
    if (change.m_nKind == SDocChange::Insertion) {
        if (point < first)
            return point;
        // On the insertion's first line the column shifts too. Inserting from (4,2) to (3,5),
        // given as (x,y), moves (10,2) to (3+10-4,5) = (9,5), while (10,7) only changes line and
        // becomes (10,10).
        if (point.y == first.y)
            return CTextPoint(second.x + point.x - first.x, second.y);
        return CTextPoint(point.x, point.y + second.y - first.y);
    }
    if (change.m_nKind == SDocChange::Deletion) {
        if (!(first < point))
            return point;
        // A point inside the deleted range, or exactly at its end, lands on the start.
        if (!(second < point))
            return first;
        // Text after the end of the deletion joins its first line. Deleting (4,2) to (3,5) moves
        // (10,5) to (4+10-3,2) = (11,2).
        if (point.y == second.y)
            return CTextPoint(first.x + point.x - second.x, first.y);
        return CTextPoint(point.x, point.y - (second.y - first.y));
    }
    return point;
}

namespace {

bool IsHighSurrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-16 units, one a wchar_t, as the readers give text: a character a wchar_t, a
// surrogate without its other half U+FFFD.
std::wstring CharactersOf(std::wstring units)
{
    auto surrogate = [](wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; };
    auto at = std::find_if(units.begin(), units.end(), surrogate);
    if (at == units.end())
        return units;
    // The text is rewritten in place: the write position never overtakes the read position,
    // because a pair takes two units and yields one character.
    std::wstring::iterator to = at;
    for (auto from = at; from != units.end(); ++from) {
        const wchar_t unit = *from;
        // The end is tested before from[1] is looked at. The pair D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        if (IsHighSurrogate(unit) && from + 1 != units.end() && IsLowSurrogate(from[1])) {
            *to++ = wchar_t(0x10000 + ((uint32_t(unit) - 0xD800) << 10)
                            + (uint32_t(from[1]) - 0xDC00));
            ++from;
        } else {
            *to++ = surrogate(unit) ? wchar_t(0xFFFD) : unit;
        }
    }
    units.erase(to, units.end());
    return units;
}

} // namespace

std::wstring ReadRange(SyntaxParser::IGRDocument *document,
                       const SyntaxParser::IReader &reader,
                       const CTextPoint &from,
                       const CTextPoint &to)
{
    // Reader identity is compared by address, so another reader over the same document takes the
    // path below.
    if (document && document->GetReader().get() == &reader) {
        std::wstring text;
        document->GetText(from, to, text);
        return CharactersOf(text);
    }
    return reader.GetText(from, to);
}

CStateRegionHandlerBase::CStateRegionHandlerBase(const std::wstring &name)
    : m_sName(name)
{}

CStateRegionHandlerBase::~CStateRegionHandlerBase()
{
    // The parser was given a plain pointer to this object, so it has to be withdrawn before the
    // object goes.
    Detach();
}

void CStateRegionHandlerBase::SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    // A null reader leaves the earlier one in place.
    if (reader)
        m_pReader = reader;
}

bool CStateRegionHandlerBase::Begin(const SDocChange &change,
                                    const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    SetReader(reader);
    if (change.m_nKind != SDocChange::WholeDocument)
        return false;
    // A "$" left waiting by the previous pass must not join the first name of this one.
    m_bSigil = false;
    BeginPass();
    return true;
}

void CStateRegionHandlerBase::InitComponent(SyntaxParser::IGRDocument *document)
{
    m_pDocument = document;
    if (document)
        Attach(document->GetParser(), document->GetReader());
}

void CStateRegionHandlerBase::Attach(const boost::shared_ptr<SyntaxParser::IParser> &parser,
                                     const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    // Already being with this parser skips registration, but the reader is still renewed below.
    if (parser && parser != m_pParser.lock()) {
        Detach();
        parser->AddRegionHandler(this);
        m_pParser = parser;
    }
    SetReader(reader);
}

void CStateRegionHandlerBase::Detach()
{
    if (const boost::shared_ptr<SyntaxParser::IParser> parser = m_pParser.lock())
        parser->RemoveRegionHandler(this);
    m_pParser.reset();
}

std::wstring CStateRegionHandlerBase::Text(const CTextPoint &from, const CTextPoint &to) const
{
    if (!m_pReader)
        return {};
    // The document is known alive while the parser it registered with is.
    SyntaxParser::IGRDocument *document = m_pParser.expired() ? nullptr : m_pDocument;
    // These two exception types turn into empty text, so callers cannot tell an unreadable range
    // from an empty one; other exceptions pass through.
    try {
        return ReadRange(document, *m_pReader, from, to);
    } catch (const SyntaxParser::CCriticalError &) {
    } catch (const Base::CException &) {
    }
    return {};
}

std::wstring CStateRegionHandlerBase::TextOf(const SyntaxParser::SRegion &region) const
{
    return Text(region.m_ptStart, region.m_ptEnd);
}

std::wstring TrimBlanks(const std::wstring &text)
{
    auto blank = [](wchar_t c) {
        return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
    };
    // The end is trimmed first and then bounds the start, so text made only of blanks gives an
    // empty string.
    size_t end = text.size();
    while (end > 0 && blank(text[end - 1]))
        --end;
    size_t start = 0;
    while (start < end && blank(text[start]))
        ++start;
    return text.substr(start, end - start);
}

std::wstring CStateRegionHandlerBase::TrimmedTextOf(const SyntaxParser::SRegion &region) const
{
    return TrimBlanks(TextOf(region));
}

void CStateRegionHandlerBase::JoinVariables(const SyntaxParser::SRegion &region,
                                            SyntaxParser::IRegionKinds *kinds,
                                            const RegionStep &step)
{
    using SyntaxParser::IRegionKinds;
    // Without kinds or a region kind each role test is false, and the region goes on as an
    // ordinary one.
    const auto is = [&](IRegionKinds::EPhpRole role) {
        return kinds && region.m_pKind && kinds->IsRole(region.m_pKind, role);
    };
    if (is(IRegionKinds::PhpVariablePrefix)) {
        // In "$$a" the first "$" is handed on alone here, and the second waits and joins "a".
        FlushVariable(step);
        m_sigil = region;
        m_bSigil = true;
        return;
    }
    if (m_bSigil) {
        m_bSigil = false;
        // The name must start exactly where the "$" ends; otherwise both are handed on separately,
        // "$" first, to keep text order.
        if (is(IRegionKinds::PhpVariableName) && region.m_ptStart == m_sigil.m_ptEnd) {
            step(region, m_sigil.m_ptStart);
            return;
        }
        step(m_sigil, m_sigil.m_ptStart);
    }
    step(region, region.m_ptStart);
}

// Needed after the last region, since a trailing "$" has no following region to release it.
void CStateRegionHandlerBase::FlushVariable(const RegionStep &step)
{
    if (!m_bSigil)
        return;
    m_bSigil = false;
    step(m_sigil, m_sigil.m_ptStart);
}

} // namespace PluginLib
} // namespace TE
