/*
 * Recolours stretches of a text buffer for a while and later puts colours back. Attach has to come
 * first, because Mark refuses to work until the style signals are connected. One loop, PaintRange,
 * serves both directions: Mark calls it with the new colours, PaintBack with those stored in each
 * mark. The buffer's signals end the marks through PaintBack or Forget, and both leave the list
 * empty.
 */
#include "Language/InvalidMarks.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"

#include <algorithm>

namespace TE {
namespace PluginLib {

using Base::CTextPoint;

void CInvalidMarks::Attach(Editor::IDocBuffer *buffer)
{
    // Dropping the old connections and marks first keeps one buffer's positions from being painted
    // into another. A null buffer therefore just detaches.
    Detach();
    if (!buffer)
        return;
    m_pBuffer = buffer;
    m_styleChanging = buffer->sigStyleChanging.connect([this] { PaintBack(); });
    m_stylesReset = buffer->sigStylesReset.connect([this] { Forget(); });
}

void CInvalidMarks::Detach()
{
    m_styleChanging.disconnect();
    m_stylesReset.disconnect();
    m_pBuffer = nullptr;
    m_marks.clear();
}

bool CInvalidMarks::Mark(const CTextPoint &start,
                         const CTextPoint &end,
                         const SMarkColors &paint,
                         const SMarkColors &restore)
{
    // The buffer is known alive only while its signals are connected.
    if (!IsAttached() || !(start < end))
        return false;
    // Only a match of both ends counts as known, so overlapping ranges with different ends are
    // kept as separate marks.
    const bool known = std::any_of(m_marks.begin(), m_marks.end(), [&](const SInvalidMark &mark) {
        return mark.start == start && mark.end == end;
    });
    if (known)
        return false;
    m_marks.push_back({start, end, restore});
    PaintRange(m_pBuffer, start, end, paint);
    return true;
}

void CInvalidMarks::PaintBack()
{
    // A buffer that is gone took its signals with it, so the pointer is not touched then, though
    // the marks are still dropped.
    if (IsAttached()) {
        for (const SInvalidMark &mark : m_marks)
            PaintRange(m_pBuffer, mark.start, mark.end, mark.restore);
    }
    m_marks.clear();
}

void CInvalidMarks::PaintRange(Editor::IDocBuffer *buffer,
                               const CTextPoint &start,
                               const CTextPoint &end,
                               const SMarkColors &colors)
{
    if (!buffer || buffer->GetLinesCount() <= 0 || start.y < 0 || start.x < 0)
        return;
    const int lines = buffer->GetLinesCount();
    // A start column equal to the line length stands for the line end and is allowed: in a line of
    // 5 characters, 5 passes and 6 is refused.
    if (start.y >= lines || start.x > buffer->GetLineLength(start.y))
        return;
    Editor::CTextIterator it = buffer->CreateIterator(start);
    while (it.GetPos() < end) {
        auto ref = *it;
        Editor::SDocCharData data = ref.Get();
        data.m_nBkColor = colors.back;
        data.m_nColor = colors.text;
        ref = data;
        // Checked before stepping on, so an end position beyond the text cannot drive the iterator
        // past it.
        if (it.IsEnd())
            break;
        ++it;
    }
}

SMarkColors CInvalidMarks::ColorsAt(Editor::IDocBuffer *buffer, const CTextPoint &pos)
{
    if (!buffer || pos.y < 0 || pos.x < 0 || pos.y >= buffer->GetLinesCount()
        || pos.x > buffer->GetLineLength(pos.y))
        return SMarkColors();
    Editor::CTextIterator it = buffer->CreateIterator(pos);
    if (it.IsEnd())
        return SMarkColors();
    const Editor::SDocCharData data = (*it).Get();
    return SMarkColors{data.m_nColor, data.m_nBkColor};
}

SMarkColors CInvalidMarks::InvalidCodeColors(SDK::IApplication *app)
{
    SMarkColors colors;
    SDK::IASManager *preferences = app ? app->GetASManager() : nullptr;
    SDK::IPreferenceVariable *variable = preferences ? preferences->FindVariable(L"Editor:Invalid code") : nullptr;
    if (variable) {
        const SDK::SPrefColor color = variable->GetColor(0, 0);
        // A transparent colour leaves the view's own.
        const bool noText = color.nFirst < 0 || (color.nFlags & SDK::SPrefColor::FirstTransparent);
        // Each colour is settled on its own: nFirst of -1 gives kNoColor for the text, while
        // nSecond of 255 without its flag still becomes the background.
        const bool noBack = color.nSecond < 0 || (color.nFlags & SDK::SPrefColor::SecondTransparent);
        colors.text = noText ? Editor::kNoColor : std::uint32_t(color.nFirst);
        colors.back = noBack ? Editor::kNoColor : std::uint32_t(color.nSecond);
    }
    return colors;
}

} // namespace PluginLib
} // namespace TE
