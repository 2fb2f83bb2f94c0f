#include "SearchIter.h"

#include "FindText.h"

#include <QCoreApplication>

#include <algorithm>

namespace TE {
namespace Find {

CTextTarget::CTextTarget(CSearchState &state, FindString text)
    : m_state(state)
    , m_text(std::move(text))
{}

void CTextTarget::GetSelection(int &start, int &end)
{
    start = std::min(m_anchor, m_caret);
    end = std::max(m_anchor, m_caret);
}

void CTextTarget::Select(int start, int end)
{
    m_anchor = start;
    m_caret = end;
    m_state.OnSelectionChanged();
}

void CTextTarget::Replace(const FindString &text)
{
    int s, e;
    GetSelection(s, e);
    m_text.replace(static_cast<size_t>(s), static_cast<size_t>(e - s), text);
    m_state.OnBufferChanged();
    Select(s + static_cast<int>(text.size()), s + static_cast<int>(text.size()));
}

void CTextTarget::MoveCaret(int pos)
{
    Select(pos, pos);
}

void CTextTarget::SetText(const FindString &text)
{
    m_text = text;
    m_state.OnBufferChanged();
    MoveCaret(std::min(m_caret, static_cast<int>(text.size())));
}

CFindBase::CFindBase(CSearchParams &params, CFindData &data, CSearchState &state, SRunPoint &point)
    : m_params(params)
    , m_data(data)
    , m_state(state)
    , m_point(point)
{}

bool CFindBase::Begin(ISearchTarget &target, int &pos)
{
    pos = GetStartPos(target);
    if (m_point.needsStart) {
        m_point.initial = pos;
        m_point.wrapped = m_point.needsStart = false;
    }
    m_state.MarkStarted();
    return true;
}

void CFindBase::Run(ISearchTarget &target)
{
    try {
        int pos = 0;
        if (!Begin(target, pos))
            return;
        const FindString text = target.GetText();
        const int size = static_cast<int>(text.size());
        CSearchResults found;
        for (;;) {
            if (IsPastInitialPoint(pos)) {
                Finish();
                return;
            }
            Search(found, FromQString(m_data.GetFindText()), text, pos, m_data.GetFlags());
            if (found.IsEmpty()) {
                pos = Wrap(pos, size);
                continue;
            }
            const SHit &hit = found.First();
            const int k = IsBackwards() ? hit.end : hit.start;
            if (IsPastInitialPoint(k)) {
                pos = k;
                continue;
            }
            if (OnFound(target, found))
                return;
        }
    } catch (const std::exception &) {
        Finish();
    }
}

CFindIterBase::CFindIterBase(CSearchParams &params, CFindData &data, CSearchState &state, SRunPoint &point,
                             std::function<void(const QString &)> &message)
    : CFindBase(params, data, state, point)
    , m_message(message)
{}

void CFindIterBase::Finish()
{
    m_state.ClearStarted();
    if (m_message) {
        m_message(m_params.totalHits > 0
                      ? QCoreApplication::translate("Finder", "Initial point of the search has been reached.")
                      : QCoreApplication::translate("Finder", "Specified text hasn't been found"));
    }
}

bool CFindIterBase::OnFound(ISearchTarget &target, const CSearchResults &results)
{
    target.Select(results.First().start, results.First().end);
    m_state.ClearOwnSelection();
    ++m_params.totalHits;
    ++m_params.hitsInText;
    return true;
}

int CFindNext::Wrap(int pos, int size)
{
    (void)pos, (void)size;
    if (m_point.wrapped)
        return m_point.initial;
    m_point.wrapped = true;
    return 0;
}

int CFindNext::GetStartPos(ISearchTarget &target)
{
    int s, e;
    target.GetSelection(s, e);
    return e;
}

int CFindPrev::Wrap(int pos, int size)
{
    (void)pos;
    if (m_point.wrapped)
        return m_point.initial;
    m_point.wrapped = true;
    return size;
}

int CFindPrev::GetStartPos(ISearchTarget &target)
{
    int s, e;
    target.GetSelection(s, e);
    return s;
}

void ReplaceCurrentHit(const CSearchParams &params, CSearchState &state, ISearchTarget &target)
{
    // The replacement's own selection change does not start a new search.
    state.MarkStarted();
    const FindString text = target.GetText();
    int s, e;
    target.GetSelection(s, e);
    if (s == e)
        return;
    if (params.flags & FF_REGEX) {
        // The replacement formats the real match, with the text around it in view.
        CSearchResults found;
        Search(found, params.findText, text, s, params.flags & ~FF_BACKWARDS, &params.replaceText);
        if (!found.IsEmpty() && found.First().start == s && found.First().end == e)
            target.Replace(found.replacement);
        return;
    }
    if (params.hitsInText == 0) {
        const QString selected = ToQString(text.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)));
        const Qt::CaseSensitivity cs = (params.flags & FF_MATCH_CASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (selected.compare(ToQString(params.findText), cs) != 0)
            return;
    }
    target.Replace(params.replaceText);
}

int CReplaceNext::GetStartPos(ISearchTarget &target)
{
    ReplaceCurrentHit(m_params, m_state, target);
    return CFindNext::GetStartPos(target);
}

int CReplacePrev::GetStartPos(ISearchTarget &target)
{
    ReplaceCurrentHit(m_params, m_state, target);
    return CFindPrev::GetStartPos(target);
}

CIterSearcher::CIterSearcher(CFindData &data, CSearchState &state, std::function<void(const QString &)> message)
    : m_data(data)
    , m_state(state)
    , m_message(std::move(message))
    , m_findNext(m_params, data, state, m_point, m_message)
    , m_findPrev(m_params, data, state, m_point, m_message)
    , m_replaceNext(m_params, data, state, m_point, m_message)
    , m_replacePrev(m_params, data, state, m_point, m_message)
{}

void CIterSearcher::PrepareStep(bool backwards)
{
    int flags = m_data.GetFlags();
    flags = backwards ? (flags | FF_BACKWARDS) : (flags & ~FF_BACKWARDS);
    // Switching direction changes the flags, and so starts a new search.
    if (backwards != m_lastBackwards)
        m_state.ClearStarted();
    m_lastBackwards = backwards;
    m_data.SetFlags(flags);
    const bool moved = m_state.TakeSelectionChanged();
    if (!m_state.IsStarted() || moved) {
        m_point.needsStart = true;
        m_params.Init(m_data);
    }
    m_state.TakeBufferChanged();
}

void CIterSearcher::FindNext(ISearchTarget &target)
{
    PrepareStep(false);
    m_findNext.Run(target);
}

void CIterSearcher::FindPrevious(ISearchTarget &target)
{
    PrepareStep(true);
    m_findPrev.Run(target);
}

void CIterSearcher::ReplaceNext(ISearchTarget &target)
{
    PrepareStep(false);
    m_replaceNext.Run(target);
}

void CIterSearcher::ReplacePrevious(ISearchTarget &target)
{
    PrepareStep(true);
    m_replacePrev.Run(target);
}

} // namespace Find
} // namespace TE
