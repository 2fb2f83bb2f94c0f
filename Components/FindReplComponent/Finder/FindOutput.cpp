#include "FindOutput.h"

#include <algorithm>

namespace TE {
namespace Find {

namespace {
constexpr size_t kMaxShown = 500;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}
} // namespace

FindString ShownText(const FindString &text)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.substr(b, std::min(e - b, kMaxShown));
}

CFindOutputStatus::CFindOutputStatus(CFindOutputStatusFileGroup *group, const FindString &lineText, int offset,
                                     int column, int line, bool replace)
    : m_pGroup(group)
    , m_offset(offset)
    , m_column(column)
    , m_line(line)
{
    const size_t kept = std::min(lineText.size(), kMaxHitLineText);
    m_text.reserve(group->GetName().size() + kept + 32);
    m_text = group->GetName();
    m_text += L'(';
    m_text += std::to_wstring(line + 1);
    if (replace) {
        m_text += L',';
        m_text += std::to_wstring(column);
    }
    m_text += L"):";
    m_text.append(lineText, 0, kept);
}

void CFindOutputStatus::MoveTo(int offset, int column, int line)
{
    m_offset = offset;
    m_column = column;
    m_line = line;
}

void CFindOutputMgr::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_sink = std::move(sink);
}

void CFindOutputMgr::AddText(const FindString &text)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_texts.push_back(text);
    m_hitOfText.push_back(nullptr);
    if (m_sink)
        m_sink(text);
    m_nextLine += static_cast<int>(std::count(text.begin(), text.end(), L'\n')) + 1;
}

void CFindOutputMgr::AddResult(const FindString &name, const FindString &lineText, int offset, STextPoint point,
                               bool replace)
{
    std::lock_guard<std::mutex> lock(m_guard);
    // Hits of one file come one after another: the group of the last hit is tried first.
    CFindOutputStatusFileGroup *group = m_pLastGroup;
    if (!group || group->GetName() != name) {
        auto found = m_groupByName.find(name);
        if (found != m_groupByName.end()) {
            group = found->second;
        } else {
            m_groups.push_back(std::make_unique<CFindOutputStatusFileGroup>(name));
            group = m_groups.back().get();
            m_groupByName.emplace(name, group);
        }
        m_pLastGroup = group;
    }
    auto *hit = new CFindOutputStatus(group, lineText, offset, point.x, point.y, replace);
    group->Add(hit);
    m_lineMap.emplace_hint(m_lineMap.end(), m_nextLine, hit);
    // A hit's line is kept once, by the hit.
    m_texts.emplace_back();
    m_hitOfText.push_back(hit);
    if (m_sink)
        m_sink(hit->GetText());
    ++m_nextLine;
}

void CFindOutputMgr::Clear()
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_nextLine = 0;
    m_pLastGroup = nullptr;
    m_lineMap.clear();
    m_groupByName.clear();
    m_groups.clear();
    m_texts.clear();
    m_hitOfText.clear();
}

bool CFindOutputMgr::GetHit(int outputLine, SHitPlace &place) const
{
    std::lock_guard<std::mutex> lock(m_guard);
    auto found = m_lineMap.find(outputLine);
    if (found == m_lineMap.end())
        return false;
    const CFindOutputStatus *hit = found->second;
    place = SHitPlace{hit->GetGroup()->GetName(), hit->GetOffset(), hit->GetColumn(), hit->GetLine()};
    return true;
}

void CFindOutputMgr::MoveHits(const FindString &name,
                              const std::function<void(int &offset, int &column, int &line)> &move)
{
    std::lock_guard<std::mutex> lock(m_guard);
    // File names differ by case here, as the groups do.
    for (const auto &group : m_groups) {
        if (group->GetName() != name)
            continue;
        for (const auto &hit : group->GetHits()) {
            int offset = hit->GetOffset(), column = hit->GetColumn(), line = hit->GetLine();
            move(offset, column, line);
            hit->MoveTo(offset, column, line);
        }
    }
}

int CFindOutputMgr::GetNextLine() const
{
    std::lock_guard<std::mutex> lock(m_guard);
    return m_nextLine;
}

std::vector<FindString> CFindOutputMgr::GetTexts() const
{
    std::lock_guard<std::mutex> lock(m_guard);
    std::vector<FindString> texts = m_texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (m_hitOfText[i])
            texts[i] = m_hitOfText[i]->GetText();
    }
    return texts;
}

} // namespace Find
} // namespace TE
