/*
 * Finds plain text or a regular expression in a string of UTF-16 units, and expressions directly
 * in raw ASCII, UTF-8 or single-byte code page bytes. Search clears the results and hands over to
 * PlainSearch or RegexSearch; RegexSearchBytes wraps the bytes in iterators that yield UTF-16
 * units, so one compiled expression serves every kind of text. Both regex paths meet in
 * RegexSearchFrom, which turns engine failures into CRegexFailed. A time limit or stop works only
 * through a CMatchLimitScope set up beforehand on the searching thread: the iterators count their
 * moves against it and CSearchInterrupted is thrown from inside the match.
 */
#include "Search.h"

#include <QChar>
#include <QString>

#include <boost/regex.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <locale>
#include <map>
#include <memory>
#include <mutex>

namespace TE {
namespace Find {

// The limit is named in the message only for a time-out; a stop still carries it in m_limitMs. The
// base is std::runtime_error, so a handler for runtime errors in general must let this type pass
// first, as RegexSearchFrom does.
CSearchInterrupted::CSearchInterrupted(bool timedOut, int limitMs)
    : std::runtime_error(timedOut ? "The regular expression ran past its time limit of " + std::to_string(limitMs) + " ms"
                                  : std::string("The search was stopped"))
    , m_timedOut(timedOut)
    , m_limitMs(limitMs)
{}

// A zero or negative time limit is stored as 0, which Check reads as no time limit. The stop
// counter is optional and only observed through the pointer, so it must outlive this object.
CMatchLimit::CMatchLimit(int timeLimitMs, const std::atomic<int> *stopRequests)
    : m_pStopRequests(stopRequests)
    , m_limitMs(timeLimitMs > 0 ? timeLimitMs : 0)
{
    Start();
}

// Counts the full limit from now. The constructor calls it already, so a later call is needed only
// to give the next piece of work fresh time.
void CMatchLimit::Start()
{
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limitMs);
}

// Either source stops the search: the object's own flag, or a nonzero value in the shared counter.
// Relaxed loads are enough because the values only say "stop" and no other data is read on the
// strength of them.
bool CMatchLimit::StopRequested() const
{
    return m_stop.load(std::memory_order_relaxed)
        || (m_pStopRequests && m_pStopRequests->load(std::memory_order_relaxed) != 0);
}

// Returns normally while the search may go on and throws otherwise. The stop is tested before the
// clock, so a search that was stopped and is also late is reported as stopped, not as timed out.
void CMatchLimit::Check() const
{
    if (StopRequested())
        throw CSearchInterrupted(false, m_limitMs);
    if (m_limitMs > 0 && std::chrono::steady_clock::now() >= m_deadline)
        throw CSearchInterrupted(true, m_limitMs);
}

namespace {
// The innermost active scope of this thread, or null for unlimited matching. Because it is per
// thread, a scope on one thread does nothing for searches on another; each helper thread needs its
// own.
thread_local CMatchLimitScope *t_pScope = nullptr;
}

// Remembers the scope that was active before, so scopes can nest. A null limit switches limiting
// off for the inner block; since t_pScope then stays null, code that finds a scope there can use
// its m_pLimit without a null check.
CMatchLimitScope::CMatchLimitScope(const CMatchLimit *limit)
    : m_pLimit(limit)
    , m_pBefore(t_pScope)
{
    t_pScope = limit ? this : nullptr;
}

// Puts the outer scope back. This holds only if scopes end in reverse order of creation and on the
// thread that made them, as local variables do.
CMatchLimitScope::~CMatchLimitScope()
{
    t_pScope = m_pBefore;
}

// Called once before each regex search. m_ended is left over from an earlier search that Refill
// interrupted.
void CMatchLimitScope::Begin()
{
    // A stop is seen at once; the clock is read as the matcher moves.
    if (m_ended || m_pLimit->StopRequested()) {
        // Checking is switched on again for the new search. If the deadline has not been moved by
        // Start since the interruption, Check throws here at once, before any matching.
        m_ended = false;
        m_pLimit->Check();
    }
}

// Renews the allowance of moves and looks at the limit. Its exception passes out through the
// iterator move that led here, and so through the regex engine.
void CMatchLimitScope::Refill()
{
    m_left = kStepsPerCheck;
    // The interruption has already been thrown; a second throw from an iterator moved while the
    // first is unwinding would end the program.
    if (m_ended)
        return;
    try {
        m_pLimit->Check();
    } catch (...) {
        // Once: the matcher's own unwinding moves iterators too.
        m_ended = true;
        throw;
    }
}

// True without hits, since all_of holds for an empty range, and also when every hit has zero
// length.
bool CSearchResults::IsEmpty() const
{
    return std::all_of(hits.begin(), hits.end(), [](const SHit &h) { return h.start == h.end; });
}

// Judges one UTF-16 unit by itself. A surrogate is neither letter nor number, so a letter beyond
// the BMP counts as a word boundary here.
bool IsWordChar(wchar_t c)
{
    const QChar q(static_cast<ushort>(c));
    return c == L'_' || q.isLetterOrNumber();
}

// Lowers unit by unit, so the result has the same length as the input. PlainSearch depends on
// this: it finds positions in the lowered copy and reports them as positions in the original text.
FindString WStringToLower(const FindString &text)
{
    FindString lower(text);
    for (auto &c : lower)
        c = static_cast<wchar_t>(QChar::toLower(static_cast<ushort>(c)));
    return lower;
}

// Copies Qt's UTF-16 units one to one, so a character beyond the BMP takes two elements even where
// wchar_t has 32 bits. The other functions expect this form.
FindString FromUtf8(const std::string &text)
{
    const QString q = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    return FindString(q.utf16(), q.utf16() + q.size());
}

// Joins surrogate pairs and writes one to four bytes per character. D83D DE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
std::string ToUtf8(const FindString &text)
{
    std::string out;
    // A lower bound only: every unit outside a pair gives at least one byte, and non-ASCII text
    // makes the string grow.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned c = static_cast<unsigned>(text[i]) & 0xFFFF;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // The bound on i + 1 keeps a high surrogate at the very end from reading past the text; it
        // then falls through to the replacement character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const unsigned low = static_cast<unsigned>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                // The low surrogate is used up here, otherwise the loop would meet it again as a
                // lone one.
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
        // The last continuation byte is common to the two-, three- and four-byte forms; the
        // branches above write only what comes before it.
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

namespace {

// Tests the units next to [i, i + m); the ends of the text count as boundaries. The test is
// symmetric, so PlainSearch can use it on reversed text too.
bool WholeWordAt(const FindString &text, size_t i, size_t m)
{
    if (i >= 1 && IsWordChar(text[i - 1]))
        return false;
    if (i + m < text.size() && IsWordChar(text[i + m]))
        return false;
    return true;
}

// Adds at most one hit. A backward search is a forward search for the reversed needle in the
// reversed text, with the found range mapped back at the end.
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
    // Positions are mirrored: what lies at p from the left lies at length - p from the right, so
    // start must be converted before searching. With start at the end of the text and a longer
    // needle the result is -1, which is raised to 0.
    if (backwards) {
        what.assign(findText.rbegin(), findText.rend());
        where.assign(text.rbegin(), text.rend());
        pWhat = &what;
        pWhere = &where;
        start = findText.size() > 1 ? length - start - 1 : length - start;
        if (start < 0)
            start = 0;
    }
    // Lowering works on whichever strings the pointers name at this point, so it must come after
    // the reversal.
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
    // Going on at i + 1 rather than behind the rejected hit also tries overlapping places.
    if (flags & FF_WHOLE_WORD) {
        while (i != FindString::npos && !WholeWordAt(*pWhere, i, m))
            i = pWhere->find(*pWhat, i + 1);
    }
    if (i == FindString::npos)
        return;
    SHit hit{static_cast<int>(i), static_cast<int>(i + m)};
    // Mirroring swaps the two ends. In a text of 10, a reversed hit [2, 5) becomes [5, 8).
    if (backwards)
        hit = SHit{length - hit.end, length - hit.start};
    results.hits.push_back(hit);
    // Taken over literally; only the regex search expands references to groups.
    if (replaceWith)
        results.replacement = *replaceWith;
}

using Regex = boost::basic_regex<wchar_t>;

// Word characters and case of every script, as the plain search sees them.
const std::locale &UnicodeLocale()
{
    // Built once, on first use. std::locale throws for a name the system does not have, so the
    // names are tried in turn and the classic locale is the last resort.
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
    // The locale must be set before the pattern is assigned: imbue discards any expression already
    // compiled.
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
    // Only these two options change the compiled form. Leaving out the rest lets forward and
    // backward searches share one entry.
    const int key = flags & (FF_MATCH_CASE | FF_WHOLE_WORD);
    // Held while compiling as well, so threads asking for the same new pattern do not compile it
    // twice; the others wait.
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
        // For example "a)(b" fails on its own, yet would be accepted inside the group. The group
        // also makes both boundaries apply to every branch of "cat|dog", and as it does not
        // capture, the numbers of the pattern's own groups stay the same.
        if (flags & FF_WHOLE_WORD)
            re = std::make_shared<Regex>(MakeRegex(L"(?<!\\w)(?:" + pattern + L")(?!\\w)", syntax));
        else
            re = std::make_shared<Regex>(std::move(alone));
    } catch (const std::exception &e) {
        // Thrown before anything is stored, so a bad pattern is compiled, and reported, again at
        // each call.
        throw CBadExpression(e.what());
    }
    // A simple bound instead of tracking use. Searches still running keep their expression through
    // their own shared_ptr.
    if (cache.size() > 64)
        cache.clear();
    cache[{pattern, key}] = re;
    return re;
}

} // namespace

namespace {

// An iterator over the text that counts the matcher's moves and looks at the limit every
// so many of them: the matcher moves through the text for all its work, backtracking
// included, so a match that runs long or is stopped is caught wherever it spends its time.
template <class Base>
class CTimedIter
{
public:
    using iterator_category = typename std::iterator_traits<Base>::iterator_category;
    using value_type = typename std::iterator_traits<Base>::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = typename std::iterator_traits<Base>::pointer;
    using reference = typename std::iterator_traits<Base>::reference;

    // Has no scope, so it can be assigned to and compared but must not be moved: Step would go
    // through a null pointer.
    CTimedIter() = default;
    CTimedIter(Base base, CMatchLimitScope *scope)
        : m_base(base)
        , m_pScope(scope)
    {}
    // Gives the plain position back once matching is done, free of the scope.
    Base base() const { return m_base; }

    reference operator*() const { return *m_base; }
    reference operator[](difference_type n) const { return m_base[n]; }
    CTimedIter &operator++()
    {
        ++m_base;
        Step(1);
        return *this;
    }
    CTimedIter operator++(int)
    {
        CTimedIter old = *this;
        ++*this;
        return old;
    }
    CTimedIter &operator--()
    {
        --m_base;
        Step(1);
        return *this;
    }
    CTimedIter operator--(int)
    {
        CTimedIter old = *this;
        --*this;
        return old;
    }
    // A jump costs as many steps as the units it passes. This and the other random-access
    // operations are instantiated only where used, which lets the class wrap CUtf8Units, a
    // bidirectional iterator without them.
    CTimedIter &operator+=(difference_type n)
    {
        m_base += n;
        Step(n < 0 ? -n : n);
        return *this;
    }
    CTimedIter &operator-=(difference_type n) { return *this += -n; }
    friend CTimedIter operator+(CTimedIter it, difference_type n) { return it += n; }
    friend CTimedIter operator+(difference_type n, CTimedIter it) { return it += n; }
    friend CTimedIter operator-(CTimedIter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const CTimedIter &a, const CTimedIter &b) { return a.m_base - b.m_base; }
    friend bool operator==(const CTimedIter &a, const CTimedIter &b) { return a.m_base == b.m_base; }
    friend bool operator!=(const CTimedIter &a, const CTimedIter &b) { return a.m_base != b.m_base; }
    friend bool operator<(const CTimedIter &a, const CTimedIter &b) { return a.m_base < b.m_base; }
    friend bool operator>(const CTimedIter &a, const CTimedIter &b) { return a.m_base > b.m_base; }
    friend bool operator<=(const CTimedIter &a, const CTimedIter &b) { return a.m_base <= b.m_base; }
    friend bool operator>=(const CTimedIter &a, const CTimedIter &b) { return a.m_base >= b.m_base; }

private:
    void Step(difference_type n) { m_pScope->Step(static_cast<long>(n)); }

    Base m_base{};
    CMatchLimitScope *m_pScope = nullptr;
};

using Iter = FindString::const_iterator;

// The search of [from, end) with the engine's own failures as CRegexFailed; continuous
// tries only from itself. The text before from is there for look-behind, "^" and "\b".
template <class It>
bool RegexSearchFrom(const Regex &re, It begin, It from, It end, boost::match_results<It> &m, bool continuous = false)
{
    // A dot does not match a line break, and empty matches are refused, so a pattern such as "x*"
    // finds nothing where there is no x.
    auto flags = boost::match_not_dot_newline | boost::match_not_null;
    // Tells the engine it may look at the unit before from. At begin there is none, and the flag
    // would make it read in front of the text.
    if (from != begin)
        flags |= boost::match_prev_avail;
    if (continuous)
        flags |= boost::match_continuous;
    try {
        return boost::regex_search(from, end, m, re, flags, begin);
    } catch (const CSearchInterrupted &) {
        // Must stand before the next handler: CSearchInterrupted is a runtime_error too and would
        // be reported as an engine failure.
        throw;
    } catch (const std::runtime_error &e) {
        // Too much backtracking or too deep a recursion for this text.
        throw CRegexFailed(e.what());
    }
}

template <class It>
bool RegexFrom(const Regex &re, It begin, It end, std::ptrdiff_t start, boost::match_results<It> &m)
{
    return RegexSearchFrom(re, begin, begin + start, end, m);
}

// Adds at most one hit, with offsets counted from begin. The match itself is kept, not just its
// range, because the replacement may refer to its groups.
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
        while (pos <= length && RegexFrom(re, begin, end, pos, scan)) {
            const int s = static_cast<int>(scan[0].first - begin);
            const int e = static_cast<int>(scan[0].second - begin);
            // Matches come in rising order, so no later one can end in time. With "\d+" in "a1 b22
            // c3" and start 6, the scan sees [1, 2), [4, 6) and [8, 9); the last ends past 6, so
            // [4, 6) is the result.
            if (e > start)
                break;
            m = scan;
            found = true;
            // Always moves on by at least one unit, so the loop ends.
            pos = e > s ? e : s + 1;
        }
    } else {
        found = RegexFrom(re, begin, end, start, m);
    }
    if (!found)
        return;
    results.hits.push_back(SHit{static_cast<int>(m[0].first - begin), static_cast<int>(m[0].second - begin)});
    // Expands Boost's default Perl-style format, such as $1 or $&, from the match.
    if (replaceWith)
        results.replacement = m.format(*replaceWith);
}

void RegexSearch(CSearchResults &results, const FindString &findText, const FindString &text, int start,
                 int flags, const FindString *replaceWith)
{
    if (findText.empty())
        return;
    // Compiled before start is examined, so a bad pattern throws CBadExpression even when start
    // lies behind the text.
    const auto re = Compile(findText, flags);
    const int length = static_cast<int>(text.size());
    if (start < 0)
        start = 0;
    if (start > length)
        return;
    // The counting iterators are used only under a limit; without one the matcher runs on the bare
    // string iterators.
    if (CMatchLimitScope *limit = t_pScope) {
        limit->Begin();
        using Timed = CTimedIter<Iter>;
        RegexSearchIn(results, *re, Timed(text.begin(), limit), Timed(text.end(), limit), start, flags, replaceWith);
    } else {
        RegexSearchIn(results, *re, text.begin(), text.end(), start, flags, replaceWith);
    }
}

// The UTF-16 units of valid UTF-8 bytes, in both directions: a character beyond the BMP
// gives its two surrogates, the iterator standing on the second one with low set.
class CUtf8Units
{
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = wchar_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const wchar_t *;
    using reference = wchar_t;

    // The iterator does not validate: it relies on well-formed bytes and on being constructed at
    // the first byte of a character, or at the end.
    CUtf8Units() = default;
    explicit CUtf8Units(const unsigned char *p, bool low = false)
        : m_p(p)
        , m_low(low)
    {}
    const unsigned char *Bytes() const { return m_p; }
    bool Low() const { return m_low; }

    wchar_t operator*() const
    {
        const unsigned c = m_p[0];
        if (c < 0x80)
            return static_cast<wchar_t>(c);
        if (c < 0xE0)
            return static_cast<wchar_t>(((c & 0x1F) << 6) | (m_p[1] & 0x3F));
        if (c < 0xF0)
            return static_cast<wchar_t>(((c & 0x0F) << 12) | ((m_p[1] & 0x3F) << 6) | (m_p[2] & 0x3F));
        // With 0x10000 taken off, the upper ten bits go to the high surrogate and the lower ten to
        // the low one. F0 9F 98 80 gives 0xF600, hence D83D and, with m_low set, DE00.
        const unsigned cp =
            (((c & 0x07) << 18) | ((m_p[1] & 0x3F) << 12) | ((m_p[2] & 0x3F) << 6) | (m_p[3] & 0x3F)) - 0x10000;
        return static_cast<wchar_t>(m_low ? 0xDC00 + (cp & 0x3FF) : 0xD800 + (cp >> 10));
    }
    // The lead byte tells the length. A four-byte character takes two steps: the first only sets
    // m_low, the second passes the bytes.
    CUtf8Units &operator++()
    {
        const unsigned c = m_p[0];
        if (c < 0x80)
            ++m_p;
        else if (c < 0xE0)
            m_p += 2;
        else if (c < 0xF0)
            m_p += 3;
        else if (!m_low)
            m_low = true;
        else {
            m_p += 4;
            m_low = false;
        }
        return *this;
    }
    CUtf8Units operator++(int)
    {
        CUtf8Units old = *this;
        ++*this;
        return old;
    }
    // The mirror of ++: from a low surrogate it goes to the high one on the same bytes. Otherwise
    // it skips back over continuation bytes (10xxxxxx) to the lead byte, and enters a four-byte
    // character at its low surrogate.
    CUtf8Units &operator--()
    {
        if (m_low) {
            m_low = false;
            return *this;
        }
        --m_p;
        while ((*m_p & 0xC0) == 0x80)
            --m_p;
        m_low = *m_p >= 0xF0;
        return *this;
    }
    CUtf8Units operator--(int)
    {
        CUtf8Units old = *this;
        --*this;
        return old;
    }
    // Both surrogates share one byte position, so m_low has to be compared as well.
    friend bool operator==(const CUtf8Units &a, const CUtf8Units &b) { return a.m_p == b.m_p && a.m_low == b.m_low; }
    friend bool operator!=(const CUtf8Units &a, const CUtf8Units &b) { return !(a == b); }

private:
    const unsigned char *m_p = nullptr;
    bool m_low = false;
};

// The UTF-16 units of the bytes of a single-byte code page, one unit per byte.
class CCodePageUnits
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = wchar_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const wchar_t *;
    using reference = wchar_t;

    CCodePageUnits() = default;
    // The table is indexed by the byte value, so it needs 256 entries, and it must live as long as
    // the iterators.
    CCodePageUnits(const unsigned char *p, const unsigned short *units)
        : m_p(p)
        , m_pUnits(units)
    {}
    const unsigned char *Bytes() const { return m_p; }

    wchar_t operator*() const { return static_cast<wchar_t>(m_pUnits[*m_p]); }
    wchar_t operator[](difference_type n) const { return static_cast<wchar_t>(m_pUnits[m_p[n]]); }
    CCodePageUnits &operator++()
    {
        ++m_p;
        return *this;
    }
    CCodePageUnits operator++(int)
    {
        CCodePageUnits old = *this;
        ++m_p;
        return old;
    }
    CCodePageUnits &operator--()
    {
        --m_p;
        return *this;
    }
    CCodePageUnits operator--(int)
    {
        CCodePageUnits old = *this;
        --m_p;
        return old;
    }
    CCodePageUnits &operator+=(difference_type n)
    {
        m_p += n;
        return *this;
    }
    CCodePageUnits &operator-=(difference_type n)
    {
        m_p -= n;
        return *this;
    }
    friend CCodePageUnits operator+(CCodePageUnits it, difference_type n) { return it += n; }
    friend CCodePageUnits operator+(difference_type n, CCodePageUnits it) { return it += n; }
    friend CCodePageUnits operator-(CCodePageUnits it, difference_type n) { return it -= n; }
    friend difference_type operator-(const CCodePageUnits &a, const CCodePageUnits &b)
    {
        return a.m_p - b.m_p;
    }
    // Comparisons look at the position only; both sides are expected to walk the same text with
    // the same table.
    friend bool operator==(const CCodePageUnits &a, const CCodePageUnits &b)
    {
        return a.m_p == b.m_p;
    }
    friend bool operator!=(const CCodePageUnits &a, const CCodePageUnits &b)
    {
        return a.m_p != b.m_p;
    }
    friend bool operator<(const CCodePageUnits &a, const CCodePageUnits &b)
    {
        return a.m_p < b.m_p;
    }
    friend bool operator>(const CCodePageUnits &a, const CCodePageUnits &b)
    {
        return a.m_p > b.m_p;
    }
    friend bool operator<=(const CCodePageUnits &a, const CCodePageUnits &b)
    {
        return a.m_p <= b.m_p;
    }
    friend bool operator>=(const CCodePageUnits &a, const CCodePageUnits &b)
    {
        return a.m_p >= b.m_p;
    }

private:
    const unsigned char *m_p = nullptr;
    const unsigned short *m_pUnits = nullptr;
};

template <class It>
bool RegexNextIn(const Regex &re, It begin, It end, It from, It &matchStart, It &matchEnd)
{
    boost::match_results<It> m;
    if (!RegexSearchFrom(re, begin, from, end, m))
        return false;
    matchStart = m[0].first;
    matchEnd = m[0].second;
    return true;
}

// Sets matchStart and matchEnd only on success. Under a limit the search runs on counting
// iterators and the ends are unwrapped afterwards.
template <class It>
bool RegexNext(const Regex &re, It begin, It end, It from, It &matchStart, It &matchEnd)
{
    if (CMatchLimitScope *limit = t_pScope) {
        using Timed = CTimedIter<It>;
        Timed s, e;
        if (!RegexNextIn(re, Timed(begin, limit), Timed(end, limit), Timed(from, limit), s, e))
            return false;
        matchStart = s.base();
        matchEnd = e.base();
        return true;
    }
    return RegexNextIn(re, begin, end, from, matchStart, matchEnd);
}

// The ASCII text every match of pattern begins with, read conservatively: plain characters
// and escaped punctuation from the pattern's start, up to the first character that is
// anything else; a quantifier takes back the character before it. Nothing for patterns
// that may change case or matching inside (groups with options, alternations, \G).
std::string LiteralPrefix(const FindString &pattern, int flags)
{
    std::string prefix;
    // Without FF_MATCH_CASE a match may begin in another case than the pattern, so its bytes
    // cannot be sought literally. FF_WHOLE_WORD does no harm: its look-around takes up no text.
    if (!(flags & FF_MATCH_CASE) || pattern.find(L'|') != FindString::npos || pattern.find(L"(?") != FindString::npos ||
        pattern.find(L"\\G") != FindString::npos)
        return prefix;
    static const wchar_t kMeta[] = L".[](){}*+?|^$\\";
    for (size_t i = 0; i < pattern.size();) {
        wchar_t c = pattern[i];
        size_t width = 1;
        if (c == L'\\') {
            if (i + 1 >= pattern.size())
                break;
            c = pattern[i + 1];
            // Only punctuation stands for itself after a backslash.
            if (c >= 0x80 || std::iswalnum(static_cast<wint_t>(c)) || c <= 0x20)
                break;
            width = 2;
        } else if (std::wcschr(kMeta, c) || c >= 0x80 || c < 0x20) {
            break;
        }
        const size_t after = i + width;
        // A character that may be missing or is counted ends the prefix without being part of it.
        // "\$5\.00*" gives "$5.0": the second 0 is followed by a star and left out.
        if (after < pattern.size() && (pattern[after] == L'*' || pattern[after] == L'?' || pattern[after] == L'{' ||
                                       pattern[after] == L'+')) {
            // "ab+" begins with "ab", "ab*" only with "a".
            if (pattern[after] == L'+')
                prefix.push_back(static_cast<char>(c));
            break;
        }
        prefix.push_back(static_cast<char>(c));
        i = after;
    }
    return prefix;
}

// An expression with its literal prefix; an empty prefix means every position must be tried by the
// engine.
struct SCompiledForBytes
{
    std::shared_ptr<const Regex> re;
    std::string prefix;
};

// Remembers the last pattern of this thread, so repeated calls need neither the lock nor the map
// in Compile. The reference stays good until the same thread asks for another pattern or other
// options, which overwrites the entry.
const SCompiledForBytes &CompileForBytes(const FindString &pattern, int flags)
{
    // One per thread: the helpers of a run search with the same pattern.
    thread_local FindString lastPattern;
    thread_local int lastFlags = -1;
    thread_local SCompiledForBytes compiled;
    const int key = flags & (FF_MATCH_CASE | FF_WHOLE_WORD);
    if (!compiled.re || lastFlags != key || lastPattern != pattern) {
        // If Compile throws, nothing has been changed yet and the previous entry still fits its
        // stored pattern and options.
        compiled.re = Compile(pattern, flags);
        compiled.prefix = LiteralPrefix(pattern, flags);
        lastPattern = pattern;
        lastFlags = key;
    }
    return compiled;
}

// The first match at or after from, trying only the places where the literal prefix
// stands: each is matched there alone, as the search would match at it.
template <class It, class ToIt>
bool RegexNextAtPrefix(const Regex &re, const std::string &prefix, const unsigned char *begin, const unsigned char *end,
                       const unsigned char *from, ToIt toIt, It &matchStart, It &matchEnd)
{
    const auto *n = reinterpret_cast<const unsigned char *>(prefix.data());
    const size_t m = prefix.size();
    // The prefix must not be empty. With "ab+c" and prefix "ab" in "abxabbc", the try at 0 fails,
    // the search goes on from 1, finds "ab" at 3 and matches [3, 7).
    for (const unsigned char *p = from; static_cast<size_t>(end - p) >= m; ++p) {
        p = static_cast<const unsigned char *>(memmem(p, static_cast<size_t>(end - p), n, m));
        if (!p)
            return false;
        boost::match_results<It> found;
        // The true begin is passed along so that look-behind and "\b" see the text before p. As
        // the prefix is ASCII, p is the first byte of a character in UTF-8 too, as toIt needs.
        if (RegexSearchFrom(re, toIt(begin), toIt(p), toIt(end), found, true)) {
            matchStart = found[0].first;
            matchEnd = found[0].second;
            return true;
        }
    }
    return false;
}

// Chooses between the jump from prefix to prefix and the ordinary search. toIt turns a byte
// position into the iterator for the text's encoding; under a limit it is wrapped once more to
// count moves.
template <class It, class ToIt>
bool RegexNextBytes(const Regex &re, const std::string &prefix, const unsigned char *begin, const unsigned char *end,
                    const unsigned char *from, ToIt toIt, It &matchStart, It &matchEnd)
{
    if (!prefix.empty()) {
        if (CMatchLimitScope *limit = t_pScope) {
            using Timed = CTimedIter<It>;
            Timed s, e;
            auto toTimed = [&](const unsigned char *p) { return Timed(toIt(p), limit); };
            if (!RegexNextAtPrefix(re, prefix, begin, end, from, toTimed, s, e))
                return false;
            matchStart = s.base();
            matchEnd = e.base();
            return true;
        }
        return RegexNextAtPrefix(re, prefix, begin, end, from, toIt, matchStart, matchEnd);
    }
    return RegexNext(re, toIt(begin), toIt(end), toIt(from), matchStart, matchEnd);
}

} // namespace

std::string RegexLiteralPrefix(const FindString &pattern, int flags)
{
    return LiteralPrefix(pattern, flags);
}

// Searches the bytes from "from" on without converting the text first; begin may lie earlier to
// give context. matchStart and matchEnd are written only for Found. May throw CSearchInterrupted,
// CBadExpression or CRegexFailed.
EByteMatch RegexSearchBytes(const FindString &pattern,
                            int flags,
                            EByteText kind,
                            const unsigned char *begin,
                            const unsigned char *end,
                            const unsigned char *from,
                            const unsigned char *&matchStart,
                            const unsigned char *&matchEnd,
                            const unsigned short *pageUnits)
{
    // Nothing is lost by refusing from == end, as empty matches are not accepted anyway.
    if (pattern.empty() || from >= end)
        return EByteMatch::None;
    if (CMatchLimitScope *limit = t_pScope)
        limit->Begin();
    const SCompiledForBytes &compiled = CompileForBytes(pattern, flags);
    const Regex &re = *compiled.re;
    if (kind == EByteText::Ascii) {
        // Each byte is taken as its own unit, so no iterator class is needed.
        auto same = [](const unsigned char *p) { return p; };
        return RegexNextBytes(re, compiled.prefix, begin, end, from, same, matchStart, matchEnd) ? EByteMatch::Found
                                                                                                : EByteMatch::None;
    }
    if (kind == EByteText::CodePage) {
        // Without a table the bytes have no meaning as characters, so this counts as no match.
        if (!pageUnits)
            return EByteMatch::None;
        CCodePageUnits s, e;
        auto inPage = [pageUnits](const unsigned char *p) { return CCodePageUnits(p, pageUnits); };
        if (!RegexNextBytes(re, compiled.prefix, begin, end, from, inPage, s, e))
            return EByteMatch::None;
        matchStart = s.Bytes();
        matchEnd = e.Bytes();
        return EByteMatch::Found;
    }
    CUtf8Units s, e;
    auto inUtf8 = [](const unsigned char *p) { return CUtf8Units(p); };
    if (!RegexNextBytes(re, compiled.prefix, begin, end, from, inUtf8, s, e))
        return EByteMatch::None;
    // A match can begin or end between the surrogates of one character, for which no byte position
    // exists. A single "." on F0 9F 98 80 takes only the high surrogate, so its end has m_low set.
    if (s.Low() || e.Low())
        return EByteMatch::SplitsCharacter;
    matchStart = s.Bytes();
    matchEnd = e.Bytes();
    return EByteMatch::Found;
}

// Cleared first, so that nothing of an earlier search remains when there is no match or the regex
// search throws.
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
