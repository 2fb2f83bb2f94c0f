#pragma once
// One search for a find text in one text, plain or as a regular expression.

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace Find {

enum EFindFlags
{
    FF_WHOLE_WORD = 1,
    FF_MATCH_CASE = 2,
    FF_BACKWARDS = 4,
    FF_REGEX = 8,
    FF_OPEN_REPLACED = 0x10,
    FF_SUBFOLDERS = 0x20,
};

enum EFindScope
{
    FS_CURRENT_DOC = 0,
    FS_OPEN_DOCS = 1,
    FS_SELECTION = 2,
    FS_FOLDERS = 3,
    FS_PROJECT = 4,
};

// Texts hold one UTF-16 code unit per wchar_t, so offsets are UTF-16 offsets.
using FindString = std::wstring;

struct SHit
{
    int start = 0;
    int end = 0;
};

class CSearchResults
{
public:
    std::vector<SHit> hits;
    // With a replacement asked for: the replacement of the first hit.
    FindString replacement;

    // No hit, or only empty ones.
    bool IsEmpty() const;
    const SHit &First() const { return hits.front(); }
};

// Raised for a pattern that does not compile.
class CBadExpression : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Raised when the regular-expression engine gives up on a text (its bound on the work of
// one match, or its memory for backtracking, is exhausted).
class CRegexFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A regular-expression search ended before its end: asked to stop, or past its time.
class CSearchInterrupted : public std::runtime_error
{
public:
    CSearchInterrupted(bool timedOut, int limitMs);
    bool TimedOut() const { return m_timedOut; }
    int LimitMs() const { return m_limitMs; }

private:
    bool m_timedOut;
    int m_limitMs;
};

// What ends regular-expression searches early: a stop asked for from any thread, a count of
// stop requests the limit watches, or a time limit from Start. The matcher looks at it
// every 16,384 of its moves through the text (wide text and bytes alike), so that no
// expression holds its thread for long after a stop or past its time. It applies to the
// searches of the thread it is set on (CMatchLimitScope); the searches of one text share it.
class CMatchLimit
{
public:
    // timeLimitMs 0: no time limit. stopRequests: a count other code raises to stop.
    explicit CMatchLimit(int timeLimitMs = 0, const std::atomic<int> *stopRequests = nullptr);
    // The time limit counts from now.
    void Start();
    void RequestStop() { m_stop.store(true); }
    bool StopRequested() const;
    int GetTimeLimitMs() const { return m_limitMs; }
    // Raises CSearchInterrupted once the search must end.
    void Check() const;

private:
    std::atomic<bool> m_stop{false};
    const std::atomic<int> *m_pStopRequests;
    int m_limitMs;
    std::chrono::steady_clock::time_point m_deadline;
};

// Puts a limit on the regular-expression searches of the calling thread while it lives
// (none for a null limit), and counts the matcher's moves under it.
class CMatchLimitScope
{
public:
    explicit CMatchLimitScope(const CMatchLimit *limit);
    ~CMatchLimitScope();
    CMatchLimitScope(const CMatchLimitScope &) = delete;
    CMatchLimitScope &operator=(const CMatchLimitScope &) = delete;

    // For the searches themselves: Begin at the start of each (a stop ends it at once), Step
    // for every n moves of the matcher.
    void Begin();
    void Step(long n)
    {
        if (__builtin_expect((m_left -= n) <= 0, 0))
            Refill();
    }

private:
    static constexpr long kStepsPerCheck = 1 << 14;
    void Refill();

    const CMatchLimit *m_pLimit;
    CMatchLimitScope *m_pBefore;
    long m_left = kStepsPerCheck;
    // The limit has ended a search: the matcher's unwinding after it is not ended again.
    bool m_ended = false;
};

// The time limit of one text's regular-expression search, in milliseconds, unless set
// otherwise (the setting "MatchTimeLimitMs" under "FindReplace"; 0 for none).
constexpr int kDefaultMatchTimeLimitMs = 10000;

// Searches text from start. With replaceWith, also formats the replacement of the hit
// (for a regular expression through the real match, else the text itself).
void Search(CSearchResults &results, const FindString &findText, const FindString &text, int start,
            int flags, const FindString *replaceWith = nullptr);

// How a text held as bytes is read for a regular-expression search.
enum class EByteText {
    Ascii,    // every byte is one character of the same value
    Utf8,     // valid UTF-8, read as the UTF-16 units it decodes to
    CodePage, // a single-byte code page: every byte is the one unit the table gives it
};

enum class EByteMatch
{
    Found,
    None,
    // The match begins or ends between the two units of a character beyond the BMP: the
    // text must be decoded to be searched.
    SplitsCharacter,
};

// The next match at or after from in the bytes [begin, end), as Search would give it with
// the same flags (no FF_BACKWARDS) on the decoded text: the same expression over the same
// characters. begin is where the text starts (for look-behind); matchStart and matchEnd are
// byte places. pageUnits: for a code page, the unit of each byte. Raises what Search raises.
EByteMatch RegexSearchBytes(const FindString &pattern,
                            int flags,
                            EByteText kind,
                            const unsigned char *begin,
                            const unsigned char *end,
                            const unsigned char *from,
                            const unsigned char *&matchStart,
                            const unsigned char *&matchEnd,
                            const unsigned short *pageUnits = nullptr);

// The ASCII text every match of a regular expression begins with (empty when none is
// known): a text without it has no match.
std::string RegexLiteralPrefix(const FindString &pattern, int flags);

// Lower-case copy, one UTF-16 unit at a time (lengths and offsets never change).
FindString WStringToLower(const FindString &text);

// A word character for whole-word matching: a Unicode letter or number, or "_".
bool IsWordChar(wchar_t c);

// Conversion between Qt-free UTF-16 texts and UTF-8.
FindString FromUtf8(const std::string &text);
std::string ToUtf8(const FindString &text);

} // namespace Find
} // namespace TE
