/*
 * Numbers the lines of a search's output, hands their texts on as they come and remembers which
 * line belongs to which hit. The adding methods lock m_guard, store an entry under m_nextLine,
 * pass the text to a sink and then move the number on. Records therefore stand in ascending line
 * order, which the binary search in GetHit and the merge in GetTexts depend on. File names are
 * stored once and hits refer to them by index. Sinks run while the lock is held, so they must not
 * call a method that locks it again.
 */
#include "FindOutput.h"

#include <algorithm>

namespace TE {
namespace Find {

namespace {
constexpr size_t kMaxShown = 500;

// A fixed set that does not depend on the locale; a no-break space, for one, is not trimmed.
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
    // Text of nothing but blanks leaves b equal to e and gives an empty string. The cut counts
    // from the first character kept.
    return text.substr(b, std::min(e - b, kMaxShown));
}

const wchar_t *const kSelectionName = L"****SFN****";

namespace {

// Decimal digits without the wide printf, which costs more than the rest of a hit line.
void AppendNumber(FindString &text, long long value)
{
    // Enough room: an unsigned 64-bit number has at most 20 digits, and the sign does not go in
    // here.
    wchar_t digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negated as unsigned, since the smallest long long has no positive counterpart and negating
    // it directly would overflow.
    unsigned long long rest = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Runs at least once so that 0 gives "0". Digits come out lowest first, 120 as 0, 2, 1, and
    // are added from the back.
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (negative)
        text += L'-';
    while (n)
        text += digits[--n];
}

void AppendHitText(FindString &text, const FindString &name, const FindString &lineText, int line, const int *column)
{
    const size_t kept = std::min(lineText.size(), kMaxHitLineText);
    text.reserve(name.size() + kept + 24);
    text = name;
    text += L'(';
    // Widened before adding 1, so the largest int does not overflow.
    AppendNumber(text, static_cast<long long>(line) + 1);
    if (column) {
        text += L',';
        AppendNumber(text, *column);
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

void CFindOutputStatus::FormatInto(FindString &text, const FindString &name, const FindString &lineText, int line)
{
    AppendHitText(text, name, lineText, line, nullptr);
}

FindString CReplaceOutputStatus::Format(const FindString &name, const FindString &lineText, int column, int line)
{
    FindString text;
    AppendHitText(text, name, lineText, line, &column);
    return text;
}

void CFindOutputMgr::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_sink = std::move(sink);
}

void CFindOutputMgr::SetByteSink(Encoder encode, ByteSink sink)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_encode = std::move(encode);
    m_byteSink = std::move(sink);
}

void CFindOutputMgr::SetLineReader(LineReaderMaker makeReader)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_makeReader = std::move(makeReader);
}

void CFindOutputMgr::Post(const FindString &text)
{
    // Works on the shared m_bytes, so the caller must hold m_guard. The byte sink gets a pointer
    // into that buffer, which the next post overwrites; a sink that needs the bytes longer has to
    // copy them.
    if (m_encode && m_byteSink) {
        m_bytes.clear();
        m_encode(text, m_bytes);
        m_byteSink(m_bytes.data(), m_bytes.size());
    } else if (m_sink) {
        m_sink(text);
    }
}

void CFindOutputMgr::AddText(const FindString &text)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_texts.emplace_back(m_nextLine, text);
    Post(text);
    // A text can take several output lines: "a\nb" takes two, so the next entry is numbered two
    // higher. Counting differently from the window would make GetHit answer for the wrong line.
    m_nextLine += static_cast<int>(std::count(text.begin(), text.end(), L'\n')) + 1;
}

uint32_t CFindOutputMgr::GroupOf(const FindString &name)
{
    // Hits of one file come one after another: the group of the last hit is tried first.
    if (m_lastGroup < m_groups.size() && m_groups[m_lastGroup] == name)
        return m_lastGroup;
    auto found = m_groupByName.find(name);
    if (found != m_groupByName.end()) {
        m_lastGroup = found->second;
    } else {
        // The new index is the current size. Names are not removed singly, so an index held by a
        // hit stays valid until Clear.
        m_lastGroup = static_cast<uint32_t>(m_groups.size());
        m_groups.push_back(name);
        m_groupByName.emplace(name, m_lastGroup);
    }
    return m_lastGroup;
}

void CFindOutputMgr::AddResult(const FindString &name, const FindString &lineText, int offset, STextPoint point,
                               bool replace, int length)
{
    std::lock_guard<std::mutex> lock(m_guard);
    // Hits in the selection are grouped under the title, so MoveHits finds them by the title and
    // not by kSelectionName. AddFindHit makes no such exchange and takes the name as given.
    const FindString &shownName = (name == kSelectionName && !m_selectionTitle.empty()) ? m_selectionTitle : name;
    const uint32_t group = GroupOf(shownName);
    // point.y is stored twice: MoveHits may change the first as the file is edited, while the
    // second stays the line whose text GetTexts reads.
    m_hits.push_back(SHitRecord{m_nextLine, group, offset, point.x, point.y, point.y, length, replace ? 1u : 0u});
    m_hitText.clear();
    AppendHitText(m_hitText, m_groups[group], lineText, point.y, replace ? &point.x : nullptr);
    Post(m_hitText);
    ++m_nextLine;
}

void CFindOutputMgr::AddFindHit(const FindString &name, const FindString &text, int offset, STextPoint point,
                                int length)
{
    std::lock_guard<std::mutex> lock(m_guard);
    const uint32_t group = GroupOf(name);
    m_hits.push_back(SHitRecord{m_nextLine, group, offset, point.x, point.y, point.y, length, 0u});
    Post(text);
    ++m_nextLine;
}

void CFindOutputMgr::AddEncodedFindHit(const FindString &name,
                                       const char *bytes,
                                       size_t size,
                                       int offset,
                                       STextPoint point,
                                       int length)
{
    std::lock_guard<std::mutex> lock(m_guard);
    const uint32_t group = GroupOf(name);
    m_hits.push_back(SHitRecord{m_nextLine, group, offset, point.x, point.y, point.y, length, 0u});
    // The text exists only as bytes here, so the plain sink is not used instead. Without a byte
    // sink the hit is still recorded and numbered.
    if (m_byteSink)
        m_byteSink(bytes, size);
    ++m_nextLine;
}

void CFindOutputMgr::SetSelectionTitle(const FindString &title)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_selectionTitle = title;
}

void CFindOutputMgr::Clear()
{
    std::lock_guard<std::mutex> lock(m_guard);
    // Numbering starts again at 0, so hits and texts must go together with it. Sinks, line reader
    // and selection title stay.
    m_nextLine = 0;
    m_lastGroup = UINT32_MAX;
    m_groupByName.clear();
    m_groups.clear();
    // The storage goes too: a large output must not stay with the program.
    std::deque<SHitRecord>().swap(m_hits);
    m_texts.clear();
    FindString().swap(m_hitText);
    std::string().swap(m_bytes);
}

bool CFindOutputMgr::GetHit(int outputLine, SHitPlace &place) const
{
    std::lock_guard<std::mutex> lock(m_guard);
    auto found = std::lower_bound(m_hits.begin(), m_hits.end(), outputLine,
                                  [](const SHitRecord &hit, int line) { return hit.outputLine < line; });
    if (found == m_hits.end() || found->outputLine != outputLine)
        return false;
    place = SHitPlace{m_groups[found->group], found->offset, found->column, found->line, found->length};
    return true;
}

size_t CFindOutputMgr::GetHitCount() const
{
    std::lock_guard<std::mutex> lock(m_guard);
    return m_hits.size();
}

void CFindOutputMgr::MoveHits(const FindString &name,
                              const std::function<void(int &offset, int &column, int &line)> &move)
{
    std::lock_guard<std::mutex> lock(m_guard);
    // File names differ by case here, as the groups do.
    auto found = m_groupByName.find(name);
    if (found == m_groupByName.end())
        return;
    for (SHitRecord &hit : m_hits) {
        // move runs under the lock and so must not call back into the manager. Hits of other files
        // are passed over.
        if (hit.group == found->second)
            move(hit.offset, hit.column, hit.line);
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
    std::vector<FindString> texts;
    texts.reserve(m_texts.size() + m_hits.size());
    size_t t = 0;
    FindString lineText;
    // One reader serves the whole pass, so it can keep a file between neighbouring hits. None is
    // made when there are no hits.
    const LineReader reader = m_makeReader && !m_hits.empty() ? m_makeReader() : LineReader();
    for (const SHitRecord &hit : m_hits) {
        for (; t < m_texts.size() && m_texts[t].first < hit.outputLine; ++t)
            texts.push_back(m_texts[t].second);
        lineText.clear();
        // A line that cannot be read still yields its entry, with name and place and nothing after
        // the colon.
        if (reader && !reader(m_groups[hit.group], hit.shownLine, lineText))
            lineText.clear();
        texts.emplace_back();
        AppendHitText(texts.back(), m_groups[hit.group], lineText, hit.shownLine, hit.replace ? &hit.column : nullptr);
    }
    for (; t < m_texts.size(); ++t)
        texts.push_back(m_texts[t].second);
    return texts;
}

} // namespace Find
} // namespace TE
