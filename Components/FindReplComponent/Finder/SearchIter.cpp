/*
 * Steps through the hits of a find text, one press at a time, and can replace the current hit on
 * the way. Each public call of CIterSearcher first runs PrepareStep, which decides between a new
 * search and a continued one, and then hands the texts to one of four searchers. CFindBase::Run
 * drives them all: it takes a start offset, searches, wraps once, and moves to the next text on
 * coming back to the initial point. The searchers share one CSearchParams and one SRunPoint, while
 * CSearchState tells the search's own selection changes from the user's.
 */
#include "SearchIter.h"

#include "FindText.h"

#include <QCoreApplication>

#include <algorithm>

namespace TE {
namespace Find {

CTextTarget::CTextTarget(CSearchState &state, FindString text)
    : m_state(state)
{
    // Called on the base class, so filling in the first text does not reach m_state as an edit.
    CFindText::SetText(std::move(text));
}

void CTextTarget::Select(int start, int end)
{
    CFindText::Select(start, end);
    m_state.OnSelectionChanged();
}

void CTextTarget::Replace(const FindString &text)
{
    CFindText::Replace(text);
    m_state.OnBufferChanged();
}

void CTextTarget::MoveCaret(int pos)
{
    Select(pos, pos);
}

void CTextTarget::Type(const FindString &text)
{
    CFindText::SetText(text);
    m_state.OnBufferChanged();
    // The caret stays inside a text that got shorter: an m_selEnd of 12 in a text of 5 units gives
    // 5.
    MoveCaret(std::min(m_selEnd, GetSize()));
}

CFindBase::CFindBase(CSearchParams &params, CFindData &data, CSearchState &state, SRunPoint &point)
    : m_params(params)
    , m_data(data)
    , m_state(state)
    , m_point(point)
{}

bool CFindBase::Begin(ISearchTexts &texts, int &pos)
{
    // For the replace searchers this call also replaces the current hit, so the initial point
    // below is an offset in the text after the replacement.
    pos = GetStartPos(texts.GetCurrentText());
    if (m_point.needsStart) {
        m_point.initial = pos;
        m_point.wrapped = m_point.needsStart = false;
    }
    // Must come before a hit is selected: it flags the coming selection change as the search's
    // own, so the next press continues instead of starting anew.
    m_state.MarkStarted();
    return true;
}

bool CFindBase::NextText(ISearchTexts &texts)
{
    try {
        texts.GetCurrentText().EndReplace();
    } catch (const CNoBuffer &) {
    }
    // At zero, ReplaceCurrentHit compares a plain-text selection with the find text before
    // replacing it, so a selection already present in the next text is not replaced blindly.
    m_params.hitsInText = 0;
    // The first text is counted only when it is left. With two texts the count goes 0, 1, 2 on
    // leaving the first and stays 2 on leaving the second.
    if (m_params.textsSearched == 0)
        m_params.textsSearched = 1;
    if (!texts.Next())
        return true;
    ++m_params.textsSearched;
    return false;
}

void CFindBase::Run(ISearchTexts &texts)
{
    try {
        int pos = 0;
        if (!Begin(texts, pos))
            return;
        CSearchResults found;
        for (;;) {
            if (IsPastInitialPoint(pos)) {
                if (NextText(texts)) {
                    Finish();
                    return;
                }
                // Each text gets its own initial point and its own wrap.
                m_point.needsStart = true;
                if (!Begin(texts, pos))
                    return;
                continue;
            }
            CFindText &text = texts.GetCurrentText();
            // The flags carry the direction PrepareStep stored in m_data; it has to agree with
            // IsBackwards, which picks the end of the hit compared below.
            RunSearch(found, FromQString(m_data.GetFindText()), text.GetText(), pos, m_data.GetFlags());
            if (found.IsEmpty()) {
                pos = Wrap(pos, text.GetSize());
                continue;
            }
            const SHit &hit = found.First();
            const int k = IsBackwards() ? hit.end : hit.start;
            // After the wrap, a hit at or beyond the initial point belongs to the part already
            // covered. Going forward from 10, a hit at 4 is taken, while one at 10 sends the loop
            // to the next text.
            if (IsPastInitialPoint(k)) {
                pos = k;
                continue;
            }
            if (OnFound(text, found))
                return;
            if (!Begin(texts, pos))
                return;
        }
    } catch (const CNoBuffer &) {
        // No text to search: the run ends with its message.
        Finish();
    } catch (const CSearchInterrupted &why) {
        // This handler has to precede the one for std::exception, a base of CSearchInterrupted, or
        // a stop would be reported as an error.
        OnInterrupted(why, texts);
    } catch (const std::exception &e) {
        WriteError(L"Error!!!!", e.what(), texts);
        Finish();
    } catch (...) {
        WriteError(L"Undefined Error!!!!", std::string(), texts);
        Finish();
    }
}

void CFindBase::RunSearch(CSearchResults &results, const FindString &find, const FindString &text, int start,
                          int flags, const FindString *replaceWith) const
{
    // Both tests are needed: the pointer may be null, and calling an empty std::function throws.
    if (m_pRunner && *m_pRunner)
        (*m_pRunner)(results, find, text, start, flags, replaceWith);
    else
        Search(results, find, text, start, flags, replaceWith);
}

void CFindBase::OnInterrupted(const CSearchInterrupted &, const ISearchTexts &)
{
    m_state.ClearStarted();
}

void CFindBase::WriteError(const FindString &first, const std::string &what, const ISearchTexts &texts) const
{
    if (!m_pErrorOutput || !*m_pErrorOutput)
        return;
    (*m_pErrorOutput)(first);
    if (!what.empty())
        (*m_pErrorOutput)(FromUtf8(what));
    (*m_pErrorOutput)(L"Last file: " + FromQString(texts.GetCurrentName()));
}

CFindIterBase::CFindIterBase(CSearchParams &params, CFindData &data, CSearchState &state, SRunPoint &point,
                             std::function<void(const QString &)> &message)
    : CFindBase(params, data, state, point)
    , m_message(message)
{}

void CFindIterBase::Finish()
{
    // The next press then starts a new search with a fresh initial point.
    m_state.ClearStarted();
    if (m_message) {
        m_message(m_params.totalHits > 0
                      ? QCoreApplication::translate("Finder", "Initial point of the search has been reached.")
                      : QCoreApplication::translate("Finder", "Specified text hasn't been found"));
    }
}

void CFindIterBase::OnInterrupted(const CSearchInterrupted &why, const ISearchTexts &texts)
{
    CFindBase::OnInterrupted(why, texts);
    if (why.TimedOut() && m_message) {
        m_message(QCoreApplication::translate("Finder", "The search in %1 was stopped after %2 ms: the regular expression "
                                                        "takes too long on this text.")
                      .arg(texts.GetCurrentName())
                      .arg(why.LimitMs()));
    }
}

bool CFindIterBase::OnFound(CFindText &target, const CSearchResults &results)
{
    target.Select(results.First().start, results.First().end);
    // Only after Select, so that this selection change is not taken for the user's, while later
    // ones are.
    m_state.ClearOwnSelection();
    ++m_params.totalHits;
    ++m_params.hitsInText;
    return true;
}

// With an initial point of 10, the first failure goes on from 0 and the second returns 10, which
// ends this text. With an initial point of 0, the first wrap already ends it.
int CFindNext::Wrap(int pos, int size)
{
    (void)pos, (void)size;
    if (m_point.wrapped)
        return m_point.initial;
    m_point.wrapped = true;
    return 0;
}

int CFindNext::GetStartPos(CFindText &target)
{
    int s, e;
    target.GetSelection(s, e);
    return e;
}

// Mirrors CFindNext: the first failure goes on from the end of the text, the second returns the
// initial point.
int CFindPrev::Wrap(int pos, int size)
{
    (void)pos;
    if (m_point.wrapped)
        return m_point.initial;
    m_point.wrapped = true;
    return size;
}

int CFindPrev::GetStartPos(CFindText &target)
{
    int s, e;
    target.GetSelection(s, e);
    return s;
}

void ReplaceCurrentHit(const CSearchParams &params, CSearchState &state, CFindText &target,
                       const std::function<void(CSearchResults &, const FindString &, const FindString &, int, int,
                                                const FindString *)> &search)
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
        // The search runs forward from the selection's start even for a backward step, and only a
        // hit covering exactly the selection is replaced: for 5 to 8, a hit from 5 to 9 changes
        // nothing.
        search(found, params.findText, text, s, params.flags & ~FF_BACKWARDS, &params.replaceText);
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

// Replacing here lets Begin do it before the start offset is read from the resulting selection. A
// CSearchInterrupted raised by this search still reaches the handler in Run.
int CReplaceNext::GetStartPos(CFindText &target)
{
    ReplaceCurrentHit(m_params, m_state, target,
                      [this](CSearchResults &results, const FindString &find, const FindString &text, int start,
                             int flags, const FindString *replaceWith) {
                          RunSearch(results, find, text, start, flags, replaceWith);
                      });
    return CFindNext::GetStartPos(target);
}

int CReplacePrev::GetStartPos(CFindText &target)
{
    ReplaceCurrentHit(m_params, m_state, target,
                      [this](CSearchResults &results, const FindString &find, const FindString &text, int start,
                             int flags, const FindString *replaceWith) {
                          RunSearch(results, find, text, start, flags, replaceWith);
                      });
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
{
    // The searchers keep pointers to the members, so an output or runner set later takes effect
    // without passing it on again.
    for (CFindBase *run : {static_cast<CFindBase *>(&m_findNext), static_cast<CFindBase *>(&m_findPrev),
                           static_cast<CFindBase *>(&m_replaceNext), static_cast<CFindBase *>(&m_replacePrev)}) {
        run->SetErrorOutput(&m_error);
        run->SetSearchRunner(&m_runner);
    }
}

void CIterSearcher::PrepareStep(bool backwards, ISearchTexts &texts)
{
    int flags = m_data.GetFlags();
    flags = backwards ? (flags | FF_BACKWARDS) : (flags & ~FF_BACKWARDS);
    // Switching direction changes the flags, and so starts a new search.
    if (backwards != m_lastBackwards)
        m_state.ClearStarted();
    m_lastBackwards = backwards;
    m_data.SetFlags(flags);
    // Taken before the test, not inside it, so the flag is cleared even when the search was not
    // started; a leftover would restart the next press.
    const bool moved = m_state.TakeSelectionChanged();
    if (!m_state.IsStarted() || moved) {
        m_point.needsStart = true;
        m_params.Init(m_data);
        m_state.TakeBufferChanged();
        texts.Init(m_data);
    } else if (m_state.TakeBufferChanged()) {
        // A fresh source for the edited text.
        texts.Reload();
    }
}

void CIterSearcher::FindNext(ISearchTexts &texts)
{
    PrepareStep(false, texts);
    m_findNext.Run(texts);
}

void CIterSearcher::FindPrevious(ISearchTexts &texts)
{
    PrepareStep(true, texts);
    m_findPrev.Run(texts);
}

void CIterSearcher::ReplaceNext(ISearchTexts &texts)
{
    PrepareStep(false, texts);
    m_replaceNext.Run(texts);
    EndReplace(texts);
}

void CIterSearcher::ReplacePrevious(ISearchTexts &texts)
{
    PrepareStep(true, texts);
    m_replacePrev.Run(texts);
    EndReplace(texts);
}

// Closes the replacement in the text the run ended on; NextText does the same for texts left
// during the run.
void CIterSearcher::EndReplace(ISearchTexts &texts)
{
    try {
        texts.GetCurrentText().EndReplace();
    } catch (const CNoBuffer &) {
    }
}

} // namespace Find
} // namespace TE
