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

CIterSearcher::CIterSearcher(CFindData &data, CSearchState &state, std::function<void(const QString &)> message)
    : m_data(data)
    , m_state(state)
    , m_message(std::move(message))
{}

void CIterSearcher::FindNext(ISearchTarget &target)
{
    Run(target, false, false);
}

void CIterSearcher::FindPrevious(ISearchTarget &target)
{
    Run(target, true, false);
}

void CIterSearcher::ReplaceNext(ISearchTarget &target)
{
    Run(target, false, true);
}

void CIterSearcher::ReplacePrevious(ISearchTarget &target)
{
    Run(target, true, true);
}

void CIterSearcher::Finish()
{
    m_state.ClearStarted();
    if (m_message) {
        m_message(m_total > 0 ? QCoreApplication::translate("Finder", "Initial point of the search has been reached.")
                              : QCoreApplication::translate("Finder", "Specified text hasn't been found"));
    }
}

void CIterSearcher::ReplaceCurrent(ISearchTarget &target, const FindString &text)
{
    int s, e;
    target.GetSelection(s, e);
    if (s == e)
        return;
    if (m_flags & FF_REGEX) {
        // The replacement formats the real match, with the text around it in view.
        CSearchResults found;
        Search(found, m_find, text, s, m_flags & ~FF_BACKWARDS, &m_replace);
        if (!found.IsEmpty() && found.First().start == s && found.First().end == e)
            target.Replace(found.replacement);
        return;
    }
    if (m_hitsInText == 0) {
        const QString selected = ToQString(text.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)));
        const Qt::CaseSensitivity cs = (m_flags & FF_MATCH_CASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (selected.compare(ToQString(m_find), cs) != 0)
            return;
    }
    target.Replace(m_replace);
}

void CIterSearcher::Run(ISearchTarget &target, bool backwards, bool replace)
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
        m_needsStart = true;
        m_flags = flags;
        m_find = FromQString(m_data.GetFindText());
        m_replace = FromQString(m_data.GetReplaceText());
        m_total = m_hitsInText = 0;
    }
    m_state.TakeBufferChanged();
    try {
        if (replace) {
            // The replacement's own selection change does not start a new search.
            m_state.MarkStarted();
            ReplaceCurrent(target, target.GetText());
        }
        FindString text = target.GetText();
        const int size = static_cast<int>(text.size());
        int s, e;
        target.GetSelection(s, e);
        int pos = backwards ? s : e;
        if (m_needsStart) {
            m_initial = pos;
            m_wrapped = m_needsStart = false;
        }
        m_state.MarkStarted();
        auto past = [&](int p) { return m_wrapped && (backwards ? p <= m_initial : p >= m_initial); };
        CSearchResults found;
        for (;;) {
            if (past(pos)) {
                Finish();
                return;
            }
            Search(found, FromQString(m_data.GetFindText()), text, pos, m_data.GetFlags());
            if (found.IsEmpty()) {
                if (!m_wrapped) {
                    m_wrapped = true;
                    pos = backwards ? size : 0;
                } else {
                    pos = m_initial;
                }
                continue;
            }
            const SHit hit = found.First();
            const int k = backwards ? hit.end : hit.start;
            if (past(k)) {
                pos = k;
                continue;
            }
            target.Select(hit.start, hit.end);
            m_state.ClearOwnSelection();
            ++m_total;
            ++m_hitsInText;
            return;
        }
    } catch (const std::exception &) {
        Finish();
    }
}

} // namespace Find
} // namespace TE
