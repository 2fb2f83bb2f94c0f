/*
 * Tells whether a line differs from its text at attach time or at the last save. Copies are made
 * lazily: a line's record in the buffer receives its old text only when an edit touches the line,
 * and a cleared bit in m_nTrackedTexts means that no copy is held. Removals are caught before the
 * text goes, insertions after it is in, and both pass the old text to Keep. The queries compare
 * the current text with the kept copy, or with a fallback when there is none. Saving drops the
 * saved copies, so tracking against the save starts anew.
 */
#include "App/View/LineTracker.h"

#include "App/View/LineTrackerViewItem.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"

#include <algorithm>

using TE::Base::SDocLineInfo;
using TE::Editor::CTextIterator;

// Connections are added to those already held, so Detach has to come before another Attach. With a
// null document or edit nothing is connected. The slots capture this and must not outlive the
// tracker.
void CLineTracker::Attach(TE::SDK::IStandartDocument *document, TE::Editor::IViewEdit *edit)
{
    m_pDocument = document;
    m_pEdit = edit;
    if (!document || !edit)
        return;
    edit->GetScreenItems()->AddItem(new CLineTrackerViewItem(this), TE::Editor::IScreenItems::LineTracker);
    m_connections.emplace_back(
        document->sigDocSaved.connect([this](TE::SDK::IDocument *saved) { OnDocumentSaved(saved); }));
    TE::Editor::IDocBuffer *buffer = Buffer();
    // Lines about to lose text keep what they had; inserted text is seen once it is in,
    // where the line it went into can still be put together from its two ends.
    m_connections.emplace_back(buffer->sigTextInsertedCount.connect([](const CTextIterator &, int) {}));
    m_connections.emplace_back(
        buffer->sigTextInserted.connect([this](const CTextIterator &start, const CTextIterator &end) {
            TE::Editor::IDocBuffer *buffer = Buffer();
            if (!buffer)
                return;
            const TE::CTextPoint from = start.GetPos();
            const TE::CTextPoint to = end.GetPos();
            // Whole lines put before a line push its record down: that line is unchanged.
            const bool wholeLines = from.x == 0 && to.x == 0 && to.y > from.y;
            int fresh = from.y + 1;
            if (wholeLines) {
                fresh = from.y;
            } else {
                // Rebuilds the line as it was before the insertion. Putting "X\nY" into "abcd" at
                // column 2 leaves "abX" and "Ycd", with the end at column 1: "ab" plus "cd" gives
                // "abcd" again. The tail is capped at the line's length because substr throws
                // beyond it.
                const std::wstring first = buffer->GetLineText(from.y);
                const std::wstring last = to.y == from.y ? first : buffer->GetLineText(to.y);
                const size_t tail = std::min(size_t(std::max(to.x, 0)), last.size());
                Keep(from.y, first.substr(0, size_t(std::max(from.x, 0))) + last.substr(tail));
            }
            // New lines had no text at attach and none at the last save.
            const int lastFresh = wholeLines ? to.y - 1 : to.y;
            for (int line = fresh; line <= lastFresh; ++line) {
                SDocLineInfo &info = buffer->GetLineInfo(line);
                info.m_sInitialText.clear();
                info.m_sSavedText.clear();
                // Both bits are set with empty texts so that a later Keep does not take the new
                // line's text for an old one.
                info.m_nTrackedTexts = InitialTaken | SavedTaken;
            }
        }));
    m_connections.emplace_back(
        buffer->sigTextRemoving.connect([this](const CTextIterator &start, const CTextIterator &end) {
            TE::Editor::IDocBuffer *buffer = Buffer();
            if (!buffer)
                return;
            const int last = std::min(end.GetPos().y, buffer->GetLinesCount() - 1);
            for (int line = std::max(start.GetPos().y, 0); line <= last; ++line) {
                const SDocLineInfo *info = buffer->FindLineInfo(line);
                const int taken = info ? info->m_nTrackedTexts : 0;
                // Keep would leave taken texts alone anyway; this test spares fetching the line
                // when both are held.
                if ((taken & (InitialTaken | SavedTaken)) != (InitialTaken | SavedTaken))
                    Keep(line, buffer->GetLineText(line));
            }
        }));
    // Every line's current text is its initial text: records drop what they held.
    ForEachRecord([](SDocLineInfo &info, int) {
        info.m_sInitialText = std::wstring();
        // Only the initial bit is cleared; a saved text already in the record stays.
        info.m_nTrackedTexts &= ~InitialTaken;
    });
}

// The records stay in the buffer. With m_pEdit null, Buffer returns null and both queries answer
// false.
void CLineTracker::Detach()
{
    m_connections.clear();
    m_pEdit = nullptr;
    m_pDocument = nullptr;
}

TE::Editor::IDocBuffer *CLineTracker::Buffer() const
{
    return m_pEdit ? m_pEdit->GetDocBuffer() : nullptr;
}

template<typename F> void CLineTracker::ForEachRecord(F &&f)
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    if (!buffer)
        return;
    const int lines = buffer->GetLinesCount();
    for (int line = 0; line < lines; ++line) {
        // Lines without a record hold no copies, so there is nothing to update for them.
        if (buffer->FindLineInfo(line))
            f(buffer->GetLineInfo(line), line);
    }
}

// The first text kept wins until its bit is cleared, and the two bits work separately. A line
// loaded as "a", changed to "b", saved and changed to "c" ends with "a" as initial and "b" as
// saved text.
void CLineTracker::Keep(int line, const std::wstring &text)
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    if (!buffer || line < 0 || line >= buffer->GetLinesCount())
        return;
    SDocLineInfo &info = buffer->GetLineInfo(line);
    if (!(info.m_nTrackedTexts & InitialTaken)) {
        info.m_sInitialText = text;
        info.m_nTrackedTexts |= InitialTaken;
    }
    if (!(info.m_nTrackedTexts & SavedTaken)) {
        // Before the first save there is no saved text, so an empty one is stored; SavedText falls
        // back by the same rule.
        info.m_sSavedText = m_bSaved ? text : std::wstring();
        info.m_nTrackedTexts |= SavedTaken;
    }
}

// Needs an attached buffer and a valid line, which the calling query checks first.
std::wstring CLineTracker::InitialText(int line) const
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    const SDocLineInfo *info = buffer->FindLineInfo(line);
    if (info && (info->m_nTrackedTexts & InitialTaken))
        return info->m_sInitialText;
    return buffer->GetLineText(line);
}

std::wstring CLineTracker::SavedText(int line) const
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    const SDocLineInfo *info = buffer->FindLineInfo(line);
    if (info && (info->m_nTrackedTexts & SavedTaken))
        return info->m_sSavedText;
    return m_bSaved ? buffer->GetLineText(line) : std::wstring();
}

// Compares texts, not edits: a line changed and then typed back counts as unchanged.
bool CLineTracker::IsChangedSinceLoad(int line)
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    if (!buffer || line < 0 || line >= buffer->GetLinesCount())
        return false;
    return buffer->GetLineText(line) != InitialText(line);
}

// While m_bSaved is false, only an empty line can match.
bool CLineTracker::IsUnchangedSinceSave(int line)
{
    TE::Editor::IDocBuffer *buffer = Buffer();
    if (!buffer || line < 0 || line >= buffer->GetLinesCount())
        return false;
    return buffer->GetLineText(line) == SavedText(line);
}

void CLineTracker::OnDocumentSaved(TE::SDK::IDocument *)
{
    if (!Buffer())
        return;
    TE::Editor::IDocBuffer *buffer = Buffer();
    // Only lines with a text of their own can differ from their initial text.
    ForEachRecord([buffer](SDocLineInfo &info, int line) {
        if (info.m_nTrackedTexts & InitialTaken) {
            // Lines inserted since attach have an empty initial text, so they get no flags here.
            if (!info.m_sInitialText.empty() && buffer->GetLineText(line) != info.m_sInitialText) {
                info.m_nChangeFlag2 = 1;
                info.m_nChangeFlag1 = 0;
            }
        }
        // Every line's saved text is its current text.
        info.m_sSavedText = std::wstring();
        // The initial bit stays, so comparison with the attach-time text goes on across saves.
        info.m_nTrackedTexts &= ~SavedTaken;
    });
    // Also covers lines without a record: SavedText now falls back to their current text.
    m_bSaved = true;
}
