#include "Plugins/Vantor/Components/VantorRegionParser.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"

#include <QString>

#include <cstdlib>

namespace TE {
namespace Vantor {

using Base::CTextPoint;
using SyntaxParser::SDocChange;
using SyntaxParser::SRegion;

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
    if (const boost::shared_ptr<SyntaxParser::IParser> parser = m_pParser.lock())
        parser->RemoveRegionHandler(this);
    m_pParser.reset();
}

bool CVantorRegionParserBase::NeedsFullPass(const SDocChange &change) const
{
    const wchar_t first = change.m_sText.empty() ? L'\0' : change.m_sText[0];
    if (first == L'(')
        return true;
    if (first != L'>' && first != L',' && change.m_ptFirst.y == change.m_ptSecond.y
        && std::abs(change.m_ptSecond.x - change.m_ptFirst.x) < 2)
        return false;
    for (std::size_t i = 0; i < RecordCount(); ++i) {
        if (Within(change.m_ptFirst, RecordStart(i), RecordEnd(i)))
            return true;
    }
    return false;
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

} // namespace Vantor
} // namespace TE
