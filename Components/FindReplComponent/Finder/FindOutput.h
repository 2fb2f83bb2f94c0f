#pragma once
// The search output: header and summary texts, and hit lines that remember their file and
// place. The lines go to a sink (the output window posts them to the user-interface
// thread); the manager's state is guarded, since find all adds from its worker thread.

#include "FindText.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TE {
namespace Find {

class CFindOutputStatusFileGroup;

// One hit line of find all: the file's name, "(", the line counted from 1, "):" and the line.
class CFindOutputStatus
{
public:
    CFindOutputStatus(CFindOutputStatusFileGroup *group, const FindString &lineText, int offset, int column,
                      int line);
    virtual ~CFindOutputStatus() = default;
    CFindOutputStatus(const CFindOutputStatus &) = delete;
    CFindOutputStatus &operator=(const CFindOutputStatus &) = delete;

    // The text of a find hit; lineText is cut to its first 500 characters.
    static FindString Format(const FindString &name, const FindString &lineText, int line);
    // A find hit made ahead on any thread, without its group; CFindOutputMgr::AddFindResult
    // gives it one.
    static std::unique_ptr<CFindOutputStatus> MakeFindHit(const FindString &name, const FindString &lineText,
                                                          int offset, int column, int line);

    const FindString &GetText() const { return m_text; }
    CFindOutputStatusFileGroup *GetGroup() const { return m_pGroup; }
    int GetOffset() const { return m_offset; }
    int GetColumn() const { return m_column; }
    int GetLine() const { return m_line; }
    // Where the hit moved to through an edit of its file.
    void MoveTo(int offset, int column, int line);

protected:
    friend class CFindOutputMgr;
    // A hit whose text is made already.
    struct SFormatted
    {
    };
    CFindOutputStatus(SFormatted, CFindOutputStatusFileGroup *group, FindString text, int offset, int column,
                      int line);

private:
    CFindOutputStatusFileGroup *m_pGroup;
    FindString m_text;
    int m_offset;
    int m_column;
    int m_line;
};

// One hit line of replace all: as a find hit with the column (counted from 0) after the line.
class CReplaceOutputStatus : public CFindOutputStatus
{
public:
    CReplaceOutputStatus(CFindOutputStatusFileGroup *group, const FindString &lineText, int offset, int column,
                         int line);
    static FindString Format(const FindString &name, const FindString &lineText, int column, int line);
};

class CFindOutputStatusFileGroup
{
public:
    explicit CFindOutputStatusFileGroup(FindString name) : m_name(std::move(name)) {}
    const FindString &GetName() const { return m_name; }
    void Add(CFindOutputStatus *hit) { m_hits.emplace_back(hit); }
    const std::vector<std::unique_ptr<CFindOutputStatus>> &GetHits() const { return m_hits; }

private:
    FindString m_name;
    std::vector<std::unique_ptr<CFindOutputStatus>> m_hits;
};

// The characters of a line that a hit line keeps.
constexpr size_t kMaxHitLineText = 500;

// What a window shows of a posted text: trimmed of white space at both ends and cut to 500
// characters.
FindString ShownText(const FindString &text);

// The name that stands for the selection of the active document.
extern const wchar_t *const kSelectionName;

class CFindOutputMgr
{
public:
    using Sink = std::function<void(const FindString &text)>;

    // The sink receives each posted text; it may be called from the worker thread.
    void SetSink(Sink sink);
    void AddText(const FindString &text);
    void AddResult(const FindString &name, const FindString &lineText, int offset, STextPoint point, bool replace);
    // A hit from CFindOutputStatus::MakeFindHit, made with the same name.
    void AddFindResult(const FindString &name, std::unique_ptr<CFindOutputStatus> hit);
    void Clear();
    // The title that hits in the selection's name are listed under; kept until changed.
    void SetSelectionTitle(const FindString &title);

    struct SHitPlace
    {
        FindString name;
        int offset = 0;
        int column = 0;
        int line = 0;
    };
    // The hit listed on an output line; false for header, summary and empty lines.
    bool GetHit(int outputLine, SHitPlace &place) const;
    int GetNextLine() const;
    // Moves every hit of the file named name through move, which gets and gives back
    // offset, column and line.
    void MoveHits(const FindString &name, const std::function<void(int &offset, int &column, int &line)> &move);
    // The texts as posted, in order.
    std::vector<FindString> GetTexts() const;

private:
    CFindOutputStatusFileGroup *GroupOf(const FindString &name);
    void Append(CFindOutputStatus *hit);

    mutable std::mutex m_guard;
    Sink m_sink;
    FindString m_selectionTitle;
    std::vector<std::unique_ptr<CFindOutputStatusFileGroup>> m_groups;
    std::map<FindString, CFindOutputStatusFileGroup *> m_groupByName;
    CFindOutputStatusFileGroup *m_pLastGroup = nullptr;
    // Output lines of hits, in increasing order, with their hits.
    std::vector<std::pair<int, CFindOutputStatus *>> m_lineMap;
    std::vector<FindString> m_texts;
    std::vector<const CFindOutputStatus *> m_hitOfText; // the hit of each text, if any
    int m_nextLine = 0;
};

} // namespace Find
} // namespace TE
