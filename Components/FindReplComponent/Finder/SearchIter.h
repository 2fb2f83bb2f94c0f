#pragma once
// Find and replace next and previous over the texts of a request, and the search state that
// tells a continued search from a new one.

#include "FindData.h"
#include "FindText.h"
#include "Search.h"
#include "SearchParams.h"

#include <functional>

namespace TE {
namespace Find {

// Whether pressing Find Next again continues the search or starts a new one.
class CSearchState
{
public:
    bool IsStarted() const { return m_started; }
    void MarkStarted() { m_started = m_ownSelectionChange = true; }
    void ClearStarted() { m_started = false; }
    void ClearOwnSelection() { m_ownSelectionChange = false; }
    void StartTracking() { m_tracking = true, m_bufferChanged = m_selectionChanged = false; }
    void StopTracking() { m_tracking = m_bufferChanged = false; }
    bool TakeSelectionChanged() { return Take(m_selectionChanged); }
    bool TakeBufferChanged() { return Take(m_bufferChanged); }
    // Edits and selection changes of the view.
    void OnBufferChanged()
    {
        ++m_changes;
        if (m_tracking)
            m_bufferChanged = true;
    }
    void OnSelectionChanged()
    {
        ++m_changes;
        if (!m_ownSelectionChange)
            m_selectionChanged = true;
    }
    // Counts every edit and selection change, the search's own included.
    unsigned GetChanges() const { return m_changes; }

private:
    static bool Take(bool &flag)
    {
        const bool was = flag;
        flag = false;
        return was;
    }
    bool m_started = false;
    bool m_ownSelectionChange = false;
    bool m_bufferChanged = false;
    bool m_selectionChanged = false;
    bool m_tracking = false;
    unsigned m_changes = 0;
};

// A text held in memory, searched alone; the state hears of its selection changes and edits.
class CTextTarget : public CFindText, public ISearchTexts
{
public:
    explicit CTextTarget(CSearchState &state, FindString text = FindString());
    void Select(int start, int end) override;
    void Replace(const FindString &text) override;
    // As the user would: moving the caret, or typing.
    void MoveCaret(int pos);
    void Type(const FindString &text);

    void Init(const CFindData &) override {}
    CFindText &GetCurrentText() override { return *this; }
    bool Next() override { return false; }
    void Reload() override {}

private:
    CSearchState &m_state;
};

// Where a run of find or replace next and previous began; shared by the searchers of one
// direction so that finding and replacing continue the same run.
struct SRunPoint
{
    int initial = 0;
    bool wrapped = false;
    bool needsStart = true;
};

// A searcher over the texts of a request: it wraps around at the end of a text, moves to the
// next text when it comes back to the point where it began in one, and lets its subclasses
// decide what to do with a hit.
class CFindBase
{
public:
    CFindBase(CSearchParams &params, CFindData &data, CSearchState &state, SRunPoint &point);
    virtual ~CFindBase() = default;
    CFindBase(const CFindBase &) = delete;
    CFindBase &operator=(const CFindBase &) = delete;

    void Run(ISearchTexts &texts);
    // Receives the lines that tell of a run ended by an error; none when not set.
    void SetErrorOutput(const std::function<void(const FindString &)> *output) { m_pErrorOutput = output; }
    // Where the searches of a run are made (results, find text, text, start, flags, the
    // replacement to format or null); Search itself when not set. A search that ends early
    // raises CSearchInterrupted, which ends the run (OnInterrupted).
    using SearchRunner =
        std::function<void(CSearchResults &, const FindString &, const FindString &, int, int, const FindString *)>;
    void SetSearchRunner(const SearchRunner *runner) { m_pRunner = runner; }

protected:
    // Takes the start offset, and the initial point when a new run begins.
    bool Begin(ISearchTexts &texts, int &pos);
    // Leaves the current text; true when no name is left.
    bool NextText(ISearchTexts &texts);
    virtual bool IsPastInitialPoint(int pos) const = 0;
    // Where to go on when a search from pos found nothing; size: the text's length.
    virtual int Wrap(int pos, int size) = 0;
    virtual void Finish() = 0;
    // True stops the run.
    virtual bool OnFound(CFindText &target, const CSearchResults &results) = 0;
    virtual int GetStartPos(CFindText &target) = 0;
    virtual bool IsBackwards() const = 0;
    // A search stopped or past its time ended the run.
    virtual void OnInterrupted(const CSearchInterrupted &why, const ISearchTexts &texts);

    // One search through the runner, or Search itself.
    void RunSearch(CSearchResults &results, const FindString &find, const FindString &text, int start, int flags,
                   const FindString *replaceWith = nullptr) const;

    CSearchParams &m_params;
    CFindData &m_data;
    CSearchState &m_state;
    SRunPoint &m_point;

private:
    void WriteError(const FindString &first, const std::string &what, const ISearchTexts &texts) const;

    const std::function<void(const FindString &)> *m_pErrorOutput = nullptr;
    const SearchRunner *m_pRunner = nullptr;
};

// Find next and find previous: a hit is selected and ends the run; coming back to the initial
// point ends it with a message.
class CFindIterBase : public CFindBase
{
public:
    CFindIterBase(CSearchParams &params, CFindData &data, CSearchState &state, SRunPoint &point,
                  std::function<void(const QString &)> &message);

protected:
    void Finish() override;
    bool OnFound(CFindText &target, const CSearchResults &results) override;
    // A stop ends the run quietly; a search past its time limit says so.
    void OnInterrupted(const CSearchInterrupted &why, const ISearchTexts &texts) override;

private:
    std::function<void(const QString &)> &m_message;
};

class CFindNext : public CFindIterBase
{
public:
    using CFindIterBase::CFindIterBase;

protected:
    bool IsPastInitialPoint(int pos) const override { return m_point.wrapped && pos >= m_point.initial; }
    int Wrap(int pos, int size) override;
    int GetStartPos(CFindText &target) override;
    bool IsBackwards() const override { return false; }
};

class CFindPrev : public CFindIterBase
{
public:
    using CFindIterBase::CFindIterBase;

protected:
    bool IsPastInitialPoint(int pos) const override { return m_point.wrapped && pos <= m_point.initial; }
    int Wrap(int pos, int size) override;
    int GetStartPos(CFindText &target) override;
    bool IsBackwards() const override { return true; }
};

// Replaces the current hit before the start offset is taken; search makes the search of a
// regular expression's replacement.
void ReplaceCurrentHit(const CSearchParams &params, CSearchState &state, CFindText &target,
                       const std::function<void(CSearchResults &, const FindString &, const FindString &, int, int,
                                                const FindString *)> &search);

class CReplaceNext : public CFindNext
{
public:
    using CFindNext::CFindNext;

protected:
    int GetStartPos(CFindText &target) override;
};

class CReplacePrev : public CFindPrev
{
public:
    using CFindPrev::CFindPrev;

protected:
    int GetStartPos(CFindText &target) override;
};

// The next and previous operations: prepares the searcher of the asked kind and runs it.
class CIterSearcher
{
public:
    // message receives "Initial point of the search has been reached." or "Specified text
    // hasn't been found" when a search comes back to its initial point.
    CIterSearcher(CFindData &data, CSearchState &state, std::function<void(const QString &)> message);

    void FindNext(ISearchTexts &texts);
    void FindPrevious(ISearchTexts &texts);
    // Replaces the current hit and selects the next one.
    void ReplaceNext(ISearchTexts &texts);
    void ReplacePrevious(ISearchTexts &texts);
    int GetTotalHits() const { return m_params.totalHits; }
    // Receives, line by line, what a run ended by an error writes to the search results.
    void SetErrorOutput(std::function<void(const FindString &)> output) { m_error = std::move(output); }
    // Where the runs make their searches (see CFindBase::SetSearchRunner).
    void SetSearchRunner(CFindBase::SearchRunner runner) { m_runner = std::move(runner); }

private:
    void PrepareStep(bool backwards, ISearchTexts &texts);
    static void EndReplace(ISearchTexts &texts);

    CFindData &m_data;
    CSearchState &m_state;
    std::function<void(const QString &)> m_message;
    std::function<void(const FindString &)> m_error;
    CFindBase::SearchRunner m_runner;
    CSearchParams m_params;
    SRunPoint m_point;
    bool m_lastBackwards = false;
    CFindNext m_findNext;
    CFindPrev m_findPrev;
    CReplaceNext m_replaceNext;
    CReplacePrev m_replacePrev;
};

} // namespace Find
} // namespace TE
