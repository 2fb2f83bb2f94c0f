#pragma once
// The search output: header and summary texts, and hit lines that remember their file and
// place. The lines go to a sink (the output window posts them to the user-interface
// thread); the manager's state is guarded, since find all adds from its worker thread.

#include "FindText.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TE {
namespace Find {

// The texts of hit lines: the file's name, "(", the line counted from 1, for a replacement
// "," and the column counted from 0, "):" and the line's text cut to its first 500
// characters.
struct CFindOutputStatus
{
    static FindString Format(const FindString &name, const FindString &lineText, int line);
    // The same into text, which keeps its storage from hit to hit.
    static void FormatInto(FindString &text, const FindString &name, const FindString &lineText, int line);
};

struct CReplaceOutputStatus
{
    static FindString Format(const FindString &name, const FindString &lineText, int column, int line);
};

// The characters of a line that a hit line keeps.
constexpr size_t kMaxHitLineText = 500;

// What a window shows of a posted text: trimmed of white space at both ends and cut to 500
// characters.
FindString ShownText(const FindString &text);

// The name that stands for the selection of the active document.
extern const wchar_t *const kSelectionName;

// Keeps the lines of a search's output: plain texts as they are, and each hit as its file,
// place and length only; the text of a hit's line is made when the hit is added and given
// to the sink, and read again from its file when it is asked for later.
class CFindOutputMgr
{
public:
    using Sink = std::function<void(const FindString &text)>;
    // The text of a line (counted from 0) of a named text, with its "\n" when it has one;
    // false when the text cannot be read. A reader is made for each reading of the output
    // and may keep what it read until it goes.
    using LineReader = std::function<bool(const FindString &name, int line, FindString &text)>;
    using LineReaderMaker = std::function<LineReader()>;

    // The sink receives each posted text; it may be called from the worker thread.
    void SetSink(Sink sink);
    // Instead of the sink: every posted text is turned into bytes by encode and given to
    // sink. Find all encodes the lines of its hits on the threads that search the files
    // (encode must be safe to call from any thread), so that the thread listing the hits only
    // hands the bytes on. Set before a run starts.
    using Encoder = std::function<void(const FindString &text, std::string &bytes)>;
    using ByteSink = std::function<void(const char *bytes, size_t size)>;
    void SetByteSink(Encoder encode, ByteSink sink);
    // The encoder of the byte sink; empty without one.
    const Encoder &GetEncoder() const { return m_encode; }
    void SetLineReader(LineReaderMaker makeReader);
    void AddText(const FindString &text);
    void AddResult(const FindString &name, const FindString &lineText, int offset, STextPoint point, bool replace,
                   int length = 0);
    // A find hit whose line text is made already (CFindOutputStatus::Format with the same
    // name).
    void AddFindHit(const FindString &name, const FindString &text, int offset, STextPoint point, int length);
    // The same with the line's text encoded already (GetEncoder()), for the byte sink.
    void AddEncodedFindHit(const FindString &name,
                           const char *bytes,
                           size_t size,
                           int offset,
                           STextPoint point,
                           int length);
    void Clear();
    // The title that hits in the selection's name are listed under; kept until changed.
    void SetSelectionTitle(const FindString &title);

    struct SHitPlace
    {
        FindString name;
        int offset = 0;
        int column = 0;
        int line = 0;
        int length = 0;
    };
    // The hit listed on an output line; false for header, summary and empty lines.
    bool GetHit(int outputLine, SHitPlace &place) const;
    int GetNextLine() const;
    size_t GetHitCount() const;
    // Moves every hit of the file named name through move, which gets and gives back
    // offset, column and line.
    void MoveHits(const FindString &name, const std::function<void(int &offset, int &column, int &line)> &move);
    // The texts as posted, in order; the lines of hits are read again from their texts.
    std::vector<FindString> GetTexts() const;

private:
    // One hit: 28 bytes, whatever its line holds.
    struct SHitRecord
    {
        int outputLine;
        uint32_t group;
        int offset;
        int column;
        int line;
        int shownLine; // the line the hit was found on, whose text it shows
        int length : 31;
        unsigned replace : 1;
    };
    uint32_t GroupOf(const FindString &name);
    void Post(const FindString &text);

    mutable std::mutex m_guard;
    Sink m_sink;
    Encoder m_encode;
    ByteSink m_byteSink;
    std::string m_bytes; // the last posted text in bytes, kept from text to text
    LineReaderMaker m_makeReader;
    FindString m_selectionTitle;
    std::vector<FindString> m_groups;
    std::map<FindString, uint32_t> m_groupByName;
    uint32_t m_lastGroup = UINT32_MAX;
    // In the order of their output lines.
    std::deque<SHitRecord> m_hits;
    std::vector<std::pair<int, FindString>> m_texts;
    int m_nextLine = 0;
    // The text made for a hit, kept from hit to hit.
    FindString m_hitText;
};

} // namespace Find
} // namespace TE
