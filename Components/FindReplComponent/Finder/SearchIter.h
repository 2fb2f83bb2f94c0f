#pragma once
// Find and replace next and previous in the current document, and the search state that
// tells a continued search from a new one.

#include "FindData.h"
#include "Search.h"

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
        if (m_tracking)
            m_bufferChanged = true;
    }
    void OnSelectionChanged()
    {
        if (!m_ownSelectionChange)
            m_selectionChanged = true;
    }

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
};

// The text of the current document as find next sees it: the whole text with lines joined
// by "\n", its selection, and replacement of the selection.
class ISearchTarget
{
public:
    virtual ~ISearchTarget() = default;
    virtual FindString GetText() = 0;
    // Offsets, start not after end.
    virtual void GetSelection(int &start, int &end) = 0;
    virtual void Select(int start, int end) = 0;
    // Replaces the selection; afterwards the selection is empty at the end of the insert.
    virtual void Replace(const FindString &text) = 0;
};

// A text held in memory; the state hears of its selection changes and edits.
class CTextTarget : public ISearchTarget
{
public:
    explicit CTextTarget(CSearchState &state, FindString text = FindString());
    FindString GetText() override { return m_text; }
    void GetSelection(int &start, int &end) override;
    void Select(int start, int end) override;
    void Replace(const FindString &text) override;
    // As the user would: moving the caret, or typing.
    void MoveCaret(int pos);
    void SetText(const FindString &text);

private:
    CSearchState &m_state;
    FindString m_text;
    int m_anchor = 0;
    int m_caret = 0;
};

class CIterSearcher
{
public:
    // message receives "Initial point of the search has been reached." or "Specified text
    // hasn't been found" when a search comes back to its initial point.
    CIterSearcher(CFindData &data, CSearchState &state, std::function<void(const QString &)> message);

    void FindNext(ISearchTarget &target);
    void FindPrevious(ISearchTarget &target);
    // Replaces the current hit and selects the next one.
    void ReplaceNext(ISearchTarget &target);
    void ReplacePrevious(ISearchTarget &target);
    int GetTotalHits() const { return m_total; }

private:
    void Run(ISearchTarget &target, bool backwards, bool replace);
    void ReplaceCurrent(ISearchTarget &target, const FindString &text);
    void Finish();

    CFindData &m_data;
    CSearchState &m_state;
    std::function<void(const QString &)> m_message;
    bool m_needsStart = true;
    bool m_wrapped = false;
    bool m_lastBackwards = false;
    int m_initial = 0;
    int m_flags = 0;
    FindString m_find;
    FindString m_replace;
    int m_total = 0;
    int m_hitsInText = 0;
};

} // namespace Find
} // namespace TE
