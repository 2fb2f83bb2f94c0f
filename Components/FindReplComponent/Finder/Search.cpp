#include "Search.h"

#include <QChar>
#include <QString>

#include <boost/regex.hpp>

#include <algorithm>
#include <iterator>
#include <locale>
#include <map>
#include <memory>
#include <mutex>

namespace TE {
namespace Find {

CSearchInterrupted::CSearchInterrupted(bool timedOut, int limitMs)
    : std::runtime_error(timedOut ? "The regular expression ran past its time limit of " + std::to_string(limitMs) + " ms"
                                  : std::string("The search was stopped"))
    , m_timedOut(timedOut)
    , m_limitMs(limitMs)
{}

CMatchLimit::CMatchLimit(int timeLimitMs, const std::atomic<int> *stopRequests)
    : m_pStopRequests(stopRequests)
    , m_limitMs(timeLimitMs > 0 ? timeLimitMs : 0)
{
    Start();
}

void CMatchLimit::Start()
{
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limitMs);
}

bool CMatchLimit::StopRequested() const
{
    return m_stop.load(std::memory_order_relaxed)
        || (m_pStopRequests && m_pStopRequests->load(std::memory_order_relaxed) != 0);
}

void CMatchLimit::Check() const
{
    if (StopRequested())
        throw CSearchInterrupted(false, m_limitMs);
    if (m_limitMs > 0 && std::chrono::steady_clock::now() >= m_deadline)
        throw CSearchInterrupted(true, m_limitMs);
}

namespace {
thread_local const CMatchLimit *t_pLimit = nullptr;
}

CMatchLimitScope::CMatchLimitScope(const CMatchLimit *limit)
    : m_pBefore(t_pLimit)
{
    t_pLimit = limit;
}

CMatchLimitScope::~CMatchLimitScope()
{
    t_pLimit = m_pBefore;
}

bool CSearchResults::IsEmpty() const
{
    return std::all_of(hits.begin(), hits.end(), [](const SHit &h) { return h.start == h.end; });
}

bool IsWordChar(wchar_t c)
{
    const QChar q(static_cast<ushort>(c));
    return c == L'_' || q.isLetterOrNumber();
}

FindString WStringToLower(const FindString &text)
{
    FindString lower(text);
    for (auto &c : lower)
        c = static_cast<wchar_t>(QChar::toLower(static_cast<ushort>(c)));
    return lower;
}

FindString FromUtf8(const std::string &text)
{
    const QString q = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    return FindString(q.utf16(), q.utf16() + q.size());
}

std::string ToUtf8(const FindString &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned c = static_cast<unsigned>(text[i]) & 0xFFFF;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const unsigned low = static_cast<unsigned>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a lone surrogate
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

namespace {

bool WholeWordAt(const FindString &text, size_t i, size_t m)
{
    if (i >= 1 && IsWordChar(text[i - 1]))
        return false;
    if (i + m < text.size() && IsWordChar(text[i + m]))
        return false;
    return true;
}

void PlainSearch(CSearchResults &results, const FindString &findText, const FindString &text, int start,
                 int flags, const FindString *replaceWith)
{
    if (findText.empty())
        return;
    const bool backwards = (flags & FF_BACKWARDS) != 0;
    const bool caseless = (flags & FF_MATCH_CASE) == 0;
    FindString what;
    FindString where;
    const FindString *pWhat = &findText;
    const FindString *pWhere = &text;
    const int length = static_cast<int>(text.size());
    if (backwards) {
        what.assign(findText.rbegin(), findText.rend());
        where.assign(text.rbegin(), text.rend());
        pWhat = &what;
        pWhere = &where;
        start = findText.size() > 1 ? length - start - 1 : length - start;
        if (start < 0)
            start = 0;
    }
    if (caseless) {
        what = WStringToLower(*pWhat);
        where = WStringToLower(*pWhere);
        pWhat = &what;
        pWhere = &where;
    }
    if (start > length)
        return;
    const size_t m = pWhat->size();
    size_t i = pWhere->find(*pWhat, static_cast<size_t>(start));
    if (flags & FF_WHOLE_WORD) {
        while (i != FindString::npos && !WholeWordAt(*pWhere, i, m))
            i = pWhere->find(*pWhat, i + 1);
    }
    if (i == FindString::npos)
        return;
    SHit hit{static_cast<int>(i), static_cast<int>(i + m)};
    if (backwards)
        hit = SHit{length - hit.end, length - hit.start};
    results.hits.push_back(hit);
    if (replaceWith)
        results.replacement = *replaceWith;
}

using Regex = boost::basic_regex<wchar_t>;

// Word characters and case of every script, as the plain search sees them.
const std::locale &UnicodeLocale()
{
    static const std::locale locale = [] {
        for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            try {
                return std::locale(name);
            } catch (const std::exception &) {
            }
        }
        return std::locale::classic();
    }();
    return locale;
}

Regex MakeRegex(const FindString &pattern, Regex::flag_type syntax)
{
    Regex re;
    re.imbue(UnicodeLocale());
    re.assign(pattern, syntax);
    return re;
}

// Compiled expressions are kept per pattern and options; a search runs the same one
// over many texts.
std::shared_ptr<const Regex> Compile(const FindString &pattern, int flags)
{
    static std::mutex guard;
    static std::map<std::pair<FindString, int>, std::shared_ptr<const Regex>> cache;
    const int key = flags & (FF_MATCH_CASE | FF_WHOLE_WORD);
    std::lock_guard<std::mutex> lock(guard);
    auto found = cache.find({pattern, key});
    if (found != cache.end())
        return found->second;
    Regex::flag_type syntax = boost::regex_constants::perl;
    if (!(flags & FF_MATCH_CASE))
        syntax |= boost::regex_constants::icase;
    std::shared_ptr<Regex> re;
    try {
        // Compiled alone first, so that a pattern cannot close the group around it.
        Regex alone = MakeRegex(pattern, syntax);
        if (flags & FF_WHOLE_WORD)
            re = std::make_shared<Regex>(MakeRegex(L"(?<!\\w)(?:" + pattern + L")(?!\\w)", syntax));
        else
            re = std::make_shared<Regex>(std::move(alone));
    } catch (const std::exception &e) {
        throw CBadExpression(e.what());
    }
    if (cache.size() > 64)
        cache.clear();
    cache[{pattern, key}] = re;
    return re;
}

using Iter = FindString::const_iterator;

// The matcher's steps under a limit: every step of the matcher moves an iterator, so an
// iterator that counts its moves lets the limit be looked at every few thousand steps.
struct SStepCount
{
    long left = 0;
    const CMatchLimit *limit = nullptr;
    bool ended = false;

    void Refill()
    {
        left = 4096;
        if (ended)
            return;
        try {
            limit->Check();
        } catch (...) {
            // Once: the matcher's own unwinding moves iterators too.
            ended = true;
            throw;
        }
    }
};

class CCountingIter
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = wchar_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const wchar_t *;
    using reference = const wchar_t &;

    CCountingIter() = default;
    CCountingIter(const wchar_t *at, SStepCount *count)
        : m_at(at)
        , m_pCount(count)
    {}
    reference operator*() const { return *m_at; }
    pointer operator->() const { return m_at; }
    reference operator[](difference_type n) const { return m_at[n]; }
    CCountingIter &operator++()
    {
        ++m_at;
        Step();
        return *this;
    }
    CCountingIter operator++(int)
    {
        CCountingIter before = *this;
        ++*this;
        return before;
    }
    CCountingIter &operator--()
    {
        --m_at;
        Step();
        return *this;
    }
    CCountingIter operator--(int)
    {
        CCountingIter before = *this;
        --*this;
        return before;
    }
    CCountingIter &operator+=(difference_type n)
    {
        m_at += n;
        Step();
        return *this;
    }
    CCountingIter &operator-=(difference_type n)
    {
        m_at -= n;
        Step();
        return *this;
    }
    friend CCountingIter operator+(CCountingIter it, difference_type n) { return it += n; }
    friend CCountingIter operator+(difference_type n, CCountingIter it) { return it += n; }
    friend CCountingIter operator-(CCountingIter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const CCountingIter &a, const CCountingIter &b) { return a.m_at - b.m_at; }
    friend bool operator==(const CCountingIter &a, const CCountingIter &b) { return a.m_at == b.m_at; }
    friend bool operator!=(const CCountingIter &a, const CCountingIter &b) { return a.m_at != b.m_at; }
    friend bool operator<(const CCountingIter &a, const CCountingIter &b) { return a.m_at < b.m_at; }
    friend bool operator>(const CCountingIter &a, const CCountingIter &b) { return a.m_at > b.m_at; }
    friend bool operator<=(const CCountingIter &a, const CCountingIter &b) { return a.m_at <= b.m_at; }
    friend bool operator>=(const CCountingIter &a, const CCountingIter &b) { return a.m_at >= b.m_at; }

private:
    void Step()
    {
        if (__builtin_expect(--m_pCount->left <= 0, 0))
            m_pCount->Refill();
    }
    const wchar_t *m_at = nullptr;
    SStepCount *m_pCount = nullptr;
};

template <class It>
bool RegexFrom(const Regex &re, It begin, It from, It end, boost::match_results<It> &m)
{
    auto flags = boost::match_not_dot_newline | boost::match_not_null;
    if (from != begin)
        flags |= boost::match_prev_avail;
    // The text before start is there for look-behind, "^" and "\b".
    try {
        return boost::regex_search(from, end, m, re, flags, begin);
    } catch (const CSearchInterrupted &) {
        throw;
    } catch (const std::runtime_error &e) {
        // Too much backtracking or too deep a recursion for this text.
        throw CRegexFailed(e.what());
    }
}

template <class It>
void RegexSearchIn(CSearchResults &results, const Regex &re, It begin, It end, int start, int flags,
                   const FindString *replaceWith)
{
    const int length = static_cast<int>(end - begin);
    boost::match_results<It> m;
    bool found = false;
    if (flags & FF_BACKWARDS) {
        // The last match of a left-to-right scan that ends at or before start.
        boost::match_results<It> scan;
        int pos = 0;
        while (pos <= length && RegexFrom(re, begin, begin + pos, end, scan)) {
            const int s = static_cast<int>(scan[0].first - begin);
            const int e = static_cast<int>(scan[0].second - begin);
            if (e > start)
                break;
            m = scan;
            found = true;
            pos = e > s ? e : s + 1;
        }
    } else {
        found = RegexFrom(re, begin, begin + start, end, m);
    }
    if (!found)
        return;
    results.hits.push_back(SHit{static_cast<int>(m[0].first - begin), static_cast<int>(m[0].second - begin)});
    if (replaceWith)
        results.replacement = m.format(*replaceWith);
}

void RegexSearch(CSearchResults &results, const FindString &findText, const FindString &text, int start,
                 int flags, const FindString *replaceWith)
{
    if (findText.empty())
        return;
    const auto re = Compile(findText, flags);
    const int length = static_cast<int>(text.size());
    if (start < 0)
        start = 0;
    if (start > length)
        return;
    if (const CMatchLimit *limit = t_pLimit) {
        limit->Check();
        SStepCount count;
        count.left = 4096;
        count.limit = limit;
        const wchar_t *data = text.data();
        RegexSearchIn(results, *re, CCountingIter(data, &count), CCountingIter(data + length, &count), start, flags,
                      replaceWith);
        return;
    }
    RegexSearchIn(results, *re, text.begin(), text.end(), start, flags, replaceWith);
}

} // namespace

void Search(CSearchResults &results, const FindString &findText, const FindString &text, int start,
            int flags, const FindString *replaceWith)
{
    results.hits.clear();
    results.replacement.clear();
    if (flags & FF_REGEX)
        RegexSearch(results, findText, text, start, flags, replaceWith);
    else
        PlainSearch(results, findText, text, start, flags, replaceWith);
}

} // namespace Find
} // namespace TE
