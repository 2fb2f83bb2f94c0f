#include "Outside/Parser/ParseDriver.h"

#include <algorithm>

namespace TE {
namespace SyntaxParser {

namespace {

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

bool SameRegion(const SRegion &a, const SRegion &b)
{
    return a.m_ptStart == b.m_ptStart && a.m_ptEnd == b.m_ptEnd && a.m_pKind == b.m_pKind
           && a.m_nContext == b.m_nContext;
}

} // namespace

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
    int OnRegion(const SRegion &region) override
    {
        if (m_driver.m_pCollect)
            m_driver.m_pCollect->push_back(region);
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
    if (state != o.state || context != o.context || languages != o.languages
        || hasRegion != o.hasRegion || hasTempRegion != o.hasTempRegion)
        return false;
    if (hasRegion && !SameRegion(region, o.region))
        return false;
    return !hasTempRegion || SameRegion(tempRegion, o.tempRegion);
}

CParseDriver::CParseDriver()
    : m_pSink(std::make_unique<CSink>(*this))
    , m_maker(m_pSink.get(), false)
{
    m_aLines.resize(1);
}

CParseDriver::~CParseDriver()
{
    // States refer to each other across languages: none may run while others go.
    m_pCollect = nullptr;
    while (!m_aSystems.empty())
        m_aSystems.pop_back();
}

void CParseDriver::SetStatesSystem(CStatesSystemBase *system)
{
    if (!system)
        return;
    std::unique_ptr<CStatesSystemBase> owned(system);
    owned->SetTokenSource(&m_tokenizer);
    owned->SetRegionMaker(&m_maker);
    if (!m_aSystems.empty())
        owned->SetHostSystem(m_aSystems.front().get());
    m_aSystems.push_back(std::move(owned));
}

void CParseDriver::AddRegionHandler(IStateRegionHandler *handler)
{
    if (handler && std::find(m_aHandlers.begin(), m_aHandlers.end(), handler) == m_aHandlers.end())
        m_aHandlers.push_back(handler);
}

void CParseDriver::RemoveRegionHandler(IStateRegionHandler *handler)
{
    m_aHandlers.erase(std::remove(m_aHandlers.begin(), m_aHandlers.end(), handler),
                      m_aHandlers.end());
}

std::vector<CParseDriver::SLine> CParseDriver::Split(const std::wstring &text)
{
    std::vector<SLine> lines;
    size_t from = 0;
    for (;;) {
        const size_t lf = text.find(L'\n', from);
        SLine line;
        if (lf == std::wstring::npos) {
            line.text = text.substr(from);
            lines.push_back(std::move(line));
            break;
        }
        line.text = text.substr(from, lf - from);
        line.lineEnd = L"\n";
        lines.push_back(std::move(line));
        from = lf + 1;
    }
    return lines;
}

void CParseDriver::SetText(const std::wstring &text)
{
    m_aLines = Split(text);
    Reparse();
}

void CParseDriver::SetText(const IReader &reader)
{
    SetText(reader.GetWholeText());
}

std::wstring CParseDriver::GetText() const
{
    std::wstring text;
    for (const SLine &line : m_aLines)
        text += line.text + line.lineEnd;
    return text;
}

void CParseDriver::Reparse()
{
    m_aLines.front().start = SCheckpoint();
    Lex(0, int(m_aLines.size()));
    SDocChange change;
    change.m_nKind = SDocChange::WholeDocument;
    RunHandlers(change);
}

void CParseDriver::ResetAll()
{
    for (const auto &system : m_aSystems)
        system->Reset(nullptr, nullptr);
    m_maker.Reset(nullptr);
}

CParseDriver::SCheckpoint CParseDriver::Save(CState *current) const
{
    SCheckpoint checkpoint;
    checkpoint.state = current;
    checkpoint.context = current ? current->m_nContext : 0;
    for (const auto &system : m_aSystems) {
        if (auto *lang = dynamic_cast<const CLangSystem *>(system.get()))
            checkpoint.languages.push_back(lang->Save());
        else
            checkpoint.languages.emplace_back();
    }
    if (const SRegion *region = m_maker.GetRegion()) {
        checkpoint.hasRegion = true;
        checkpoint.region = *region;
    }
    if (const SRegion *region = m_maker.GetTempRegion()) {
        checkpoint.hasTempRegion = true;
        checkpoint.tempRegion = *region;
    }
    return checkpoint;
}

CState *CParseDriver::Restore(const SCheckpoint &checkpoint)
{
    ResetAll();
    for (size_t i = 0; i < m_aSystems.size() && i < checkpoint.languages.size(); ++i) {
        if (auto *lang = dynamic_cast<CLangSystem *>(m_aSystems[i].get()))
            lang->Restore(checkpoint.languages[i]);
    }
    if (checkpoint.hasRegion)
        m_maker.AppendToken(CFixedToken(checkpoint.region.m_ptStart, checkpoint.region.m_ptEnd));
    if (checkpoint.hasTempRegion)
        m_maker.AppendTempToken(
            CFixedToken(checkpoint.tempRegion.m_ptStart, checkpoint.tempRegion.m_ptEnd));
    CState *state = checkpoint.state;
    if (!state && !m_aSystems.empty())
        state = m_aSystems.front()->GetStartState();
    if (state)
        state->m_nContext = checkpoint.context;
    return state;
}

CState *CParseDriver::Step(CState *current, const CToken &token)
{
    CStatesSystemBase *own = current->GetStatesSystem();
    auto *lang = dynamic_cast<CLangState *>(current);
    const int flag = lang ? lang->m_nEmbedFlag : 0;
    for (size_t i = 1; i < m_aSystems.size(); ++i) {
        CStatesSystemBase *system = m_aSystems[i].get();
        if (system == own)
            continue;
        CState *entry = system->GetEmbeddedState(current, flag);
        if (entry && entry != current && entry->CanEnter(token)) {
            // What the current language has pending is its own: it closes first.
            current->Finish();
            entry->OnActivate();
            entry->OnEnter(current);
            current = entry;
            break;
        }
    }
    return current->Process(token);
}

void CParseDriver::Lex(int first, int stopFrom)
{
    m_nRelexed = 0;
    if (m_aSystems.empty())
        return;
    CState *host = m_aSystems.front()->GetStartState();
    CState *current = Restore(m_aLines[size_t(first)].start);
    const int count = int(m_aLines.size());
    for (int k = first; k < count; ++k) {
        SLine &line = m_aLines[size_t(k)];
        line.regions.clear();
        m_pCollect = &line.regions;
        m_tokenizer.SetLine(&line.text, k, line.lineEnd);
        ++m_nRelexed;
        while (const CToken *token = m_tokenizer.Next()) {
            try {
                current = current ? Step(current, *token) : nullptr;
            } catch (const Base::CException &) {
                current = nullptr;
            }
            if (!current) {
                // A token no state takes: keep what closed, go on in the host at the
                // next line.
                ++m_nStatesErrors;
                ResetAll();
                current = host;
                if (token->GetType() != LineEnd)
                    m_tokenizer.SkipLine();
            }
        }
        if (k + 1 < count) {
            SCheckpoint checkpoint = Save(current);
            const bool inStep = k >= stopFrom && checkpoint == m_aLines[size_t(k) + 1].start;
            if (inStep) {
                m_pCollect = nullptr;
                m_tokenizer.SetLine(nullptr, 0, std::wstring());
                return;
            }
            m_aLines[size_t(k) + 1].start = std::move(checkpoint);
        }
    }
    m_aFinal.clear();
    m_pCollect = &m_aFinal;
    try {
        if (current)
            current->Finish();
    } catch (const Base::CException &) {
        ++m_nStatesErrors;
    }
    m_pCollect = nullptr;
    m_tokenizer.SetLine(nullptr, 0, std::wstring());
}

void CParseDriver::Replace(const CTextPoint &firstIn, const CTextPoint &secondIn, const std::wstring &text)
{
    auto clamp = [this](CTextPoint p) {
        const int lines = int(m_aLines.size());
        if (p.y < 0)
            return CTextPoint(0, 0);
        if (p.y >= lines)
            return CTextPoint(int(m_aLines.back().text.size()), lines - 1);
        p.x = std::max(0, std::min(p.x, int(m_aLines[size_t(p.y)].text.size())));
        return p;
    };
    CTextPoint first = clamp(firstIn);
    CTextPoint second = clamp(secondIn);
    if (second < first)
        std::swap(first, second);

    std::wstring segment;
    size_t toOffset = 0;
    for (int y = first.y; y <= second.y; ++y) {
        if (y == second.y)
            toOffset = segment.size() + size_t(second.x);
        segment += m_aLines[size_t(y)].text + m_aLines[size_t(y)].lineEnd;
    }
    const bool hadLineEnd = !m_aLines[size_t(second.y)].lineEnd.empty();
    const std::wstring replaced = segment.substr(0, size_t(first.x)) + text + segment.substr(toOffset);
    std::vector<SLine> fresh = Split(replaced);
    if (hadLineEnd && fresh.size() > 1)
        fresh.pop_back();
    fresh.front().start = m_aLines[size_t(first.y)].start;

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
    const int delta = int(fresh.size()) - (second.y - first.y + 1);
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
    auto shiftRegion = [&](SRegion &region) {
        shift(region.m_ptStart);
        shift(region.m_ptEnd);
    };
    for (size_t y = size_t(second.y) + 1; y < m_aLines.size(); ++y) {
        SLine &line = m_aLines[y];
        for (SRegion &region : line.regions)
            shiftRegion(region);
        if (line.start.hasRegion)
            shiftRegion(line.start.region);
        if (line.start.hasTempRegion)
            shiftRegion(line.start.tempRegion);
    }
    for (SRegion &region : m_aFinal)
        shiftRegion(region);

    const int freshCount = int(fresh.size());
    m_aLines.erase(m_aLines.begin() + first.y, m_aLines.begin() + second.y + 1);
    m_aLines.insert(m_aLines.begin() + first.y,
                    std::make_move_iterator(fresh.begin()),
                    std::make_move_iterator(fresh.end()));
    Lex(first.y, first.y + freshCount - 1);

    SDocChange change;
    change.m_ptFirst = first;
    change.m_sText = text;
    if (text.empty()) {
        change.m_nKind = SDocChange::Deletion;
        change.m_ptSecond = second;
    } else {
        change.m_nKind = SDocChange::Insertion;
        change.m_ptSecond = newEnd;
    }
    RunHandlers(change);
}

std::vector<SRegion> CParseDriver::GetRegions() const
{
    std::vector<SRegion> regions;
    for (const SLine &line : m_aLines)
        regions.insert(regions.end(), line.regions.begin(), line.regions.end());
    regions.insert(regions.end(), m_aFinal.begin(), m_aFinal.end());
    return regions;
}

const std::vector<SRegion> &CParseDriver::GetLineRegions(int line) const
{
    static const std::vector<SRegion> none;
    if (line < 0 || line >= int(m_aLines.size()))
        return none;
    return m_aLines[size_t(line)].regions;
}

std::vector<SLanguageArea> CParseDriver::GetAreas() const
{
    std::vector<SRegion> regions = GetRegions();
    std::stable_sort(regions.begin(), regions.end(), [](const SRegion &a, const SRegion &b) {
        return a.m_ptStart < b.m_ptStart;
    });
    std::vector<SLanguageArea> areas;
    for (const SRegion &region : regions) {
        if (!region.m_pKind || !(region.m_ptStart < region.m_ptEnd))
            continue;
        const std::wstring language = region.m_pKind->GetGroup();
        if (!areas.empty() && areas.back().language == language) {
            if (areas.back().end < region.m_ptEnd)
                areas.back().end = region.m_ptEnd;
            continue;
        }
        areas.push_back({language, region.m_ptStart, region.m_ptEnd});
    }
    return areas;
}

std::wstring CParseDriver::GetLanguageAt(const CTextPoint &pos) const
{
    for (const SLanguageArea &area : GetAreas()) {
        if (!(pos < area.start) && pos < area.end)
            return area.language;
    }
    if (!m_aSystems.empty()) {
        if (auto *lang = dynamic_cast<const CLangSystem *>(m_aSystems.front().get()))
            return lang->GetLanguage();
    }
    return std::wstring();
}

void CParseDriver::RunHandlers(const SDocChange &change)
{
    if (m_aHandlers.empty())
        return;
    std::vector<SRegion> regions = GetRegions();
    std::stable_sort(regions.begin(), regions.end(), [](const SRegion &a, const SRegion &b) {
        return a.m_ptStart < b.m_ptStart;
    });
    std::vector<IStateRegionHandler *> active;
    for (IStateRegionHandler *handler : std::vector<IStateRegionHandler *>(m_aHandlers)) {
        if (handler->Begin(change, boost::shared_ptr<IReader>()))
            active.push_back(handler);
    }
    for (const SRegion &region : regions) {
        for (IStateRegionHandler *handler : active) {
            // A handler removed meanwhile gets nothing more.
            if (std::find(m_aHandlers.begin(), m_aHandlers.end(), handler) != m_aHandlers.end())
                handler->OnRegion(region);
        }
    }
    for (IStateRegionHandler *handler : std::vector<IStateRegionHandler *>(m_aHandlers))
        handler->End();
    for (IStateRegionHandler *handler : std::vector<IStateRegionHandler *>(m_aHandlers))
        handler->Complete();
}

} // namespace SyntaxParser
} // namespace TE
