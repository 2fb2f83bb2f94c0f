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

const wchar_t *const kSelectionName = L"****SFN****";

namespace {

void AppendHitText(FindString &text, const FindString &name, const FindString &lineText, int line, const int *column)
{
    const size_t kept = std::min(lineText.size(), kMaxHitLineText);
    text.reserve(name.size() + kept + 24);
    text = name;
    text += L'(';
    text += std::to_wstring(line + 1);
    if (column) {
        text += L',';
        text += std::to_wstring(*column);
    }
    text += L"):";
    text.append(lineText, 0, kept);
}

} // namespace

FindString CFindOutputStatus::Format(const FindString &name, const FindString &lineText, int line)
{
    FindString text;
    AppendHitText(text, name, lineText, line, nullptr);
    return text;
}

FindString CReplaceOutputStatus::Format(const FindString &name, const FindString &lineText, int column, int line)
{
    FindString text;
    AppendHitText(text, name, lineText, line, &column);
    return text;
}

CFindOutputStatus::CFindOutputStatus(CFindOutputStatusFileGroup *group, const FindString &lineText, int offset,
                                     int column, int line)
    : CFindOutputStatus(SFormatted(), group, Format(group->GetName(), lineText, line), offset, column, line)
{
}

CFindOutputStatus::CFindOutputStatus(SFormatted, CFindOutputStatusFileGroup *group, FindString text, int offset,
                                     int column, int line)
    : m_pGroup(group)
    , m_text(std::move(text))
    , m_offset(offset)
    , m_column(column)
    , m_line(line)
{
}

std::unique_ptr<CFindOutputStatus> CFindOutputStatus::MakeFindHit(const FindString &name, const FindString &lineText,
                                                                  int offset, int column, int line)
{
    return std::unique_ptr<CFindOutputStatus>(
        new CFindOutputStatus(SFormatted(), nullptr, Format(name, lineText, line), offset, column, line));
}

CReplaceOutputStatus::CReplaceOutputStatus(CFindOutputStatusFileGroup *group, const FindString &lineText, int offset,
                                           int column, int line)
    : CFindOutputStatus(SFormatted(), group, Format(group->GetName(), lineText, column, line), offset, column, line)
{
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

CFindOutputStatusFileGroup *CFindOutputMgr::GroupOf(const FindString &name)
{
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
    return group;
}

void CFindOutputMgr::Append(CFindOutputStatus *hit)
{
    hit->GetGroup()->Add(hit);
    m_lineMap.emplace_back(m_nextLine, hit);
    // A hit's line is kept once, by the hit.
    m_texts.emplace_back();
    m_hitOfText.push_back(hit);
    if (m_sink)
        m_sink(hit->GetText());
    ++m_nextLine;
}

void CFindOutputMgr::AddResult(const FindString &name, const FindString &lineText, int offset, STextPoint point,
                               bool replace)
{
    std::lock_guard<std::mutex> lock(m_guard);
    const FindString &shownName = (name == kSelectionName && !m_selectionTitle.empty()) ? m_selectionTitle : name;
    CFindOutputStatusFileGroup *group = GroupOf(shownName);
    if (replace)
        Append(new CReplaceOutputStatus(group, lineText, offset, point.x, point.y));
    else
        Append(new CFindOutputStatus(group, lineText, offset, point.x, point.y));
}

void CFindOutputMgr::AddFindResult(const FindString &name, std::unique_ptr<CFindOutputStatus> hit)
{
    std::lock_guard<std::mutex> lock(m_guard);
    hit->m_pGroup = GroupOf(name);
    Append(hit.release());
}

void CFindOutputMgr::SetSelectionTitle(const FindString &title)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_selectionTitle = title;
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
    auto found = std::lower_bound(m_lineMap.begin(), m_lineMap.end(), outputLine,
                                  [](const std::pair<int, CFindOutputStatus *> &entry, int line) { return entry.first < line; });
    if (found == m_lineMap.end() || found->first != outputLine)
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
